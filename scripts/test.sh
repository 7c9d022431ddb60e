#!/bin/bash
# Sets up the machine, builds both builds and runs every test.
# Ends with ctest's summary lines of the native and the Windows build, the fuzzers' lines and
# the wall and CPU time of each phase.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# Wall and CPU time (user and system, of every process waited for) of each phase, for the
# summary; scripts/build-benchmark.sh reads them.
timings=()
cpu_ticks() { awk '{print $16 + $17}' "/proc/$$/stat"; }
phase_start() { phase_wall=$(date +%s.%N); phase_cpu=$(cpu_ticks); }
phase_end() {
  timings+=("$(awk -v name="$1" -v w0="$phase_wall" -v w1="$(date +%s.%N)" -v c0="$phase_cpu" \
    -v c1="$(cpu_ticks)" -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf "[time] %s: %.0f s wall, %.0f s CPU", name, w1 - w0, (c1 - c0) / hz}')")
}

phase_start
./scripts/setup.sh || exit 1
phase_end setup
# The compiler cache lives outside the clone, and keys on paths relative to the clone's root
# (the presets set the same for a build by hand), so a clone in another folder hits it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/halvern-ccache}"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime}"
jobs=$(nproc)

status=0
for preset in native windows; do
  echo "== configure and build: $preset"
  phase_start
  cmake --preset "$preset" >/dev/null || { status=1; continue; }
  cmake --build --preset "$preset" -j "$jobs" || { status=1; continue; }
  phase_end "build $preset"
done

# Direct3D 12 under Wine needs a display; audio needs a null ALSA device.
export ALSA_CONFIG_PATH="$top/scripts/alsa-null.conf"
summary=()
for preset in native windows; do
  [ -d "build/$preset" ] || continue
  echo "== test: $preset"
  phase_start
  if [ "$preset" = windows ]; then
    # Create the Wine prefix once, before tests start in parallel, and wait until Wine has
    # finished setting it up: a program started earlier may find no working Direct3D 12.
    if [ ! -d build/windows/wineprefix ]; then
      (cd build/windows && ../../cmake/wine-run.sh wineboot --init >/dev/null 2>&1 &&
         WINEPREFIX="$PWD/wineprefix" wineserver -w)
    fi
    # One Wine session for all the tests, started first, so that no test waits for it.
    out=$(xvfb-run -a ./cmake/wine-session.sh build/windows ctest --preset "$preset" -j "$jobs" 2>&1)
  else
    out=$(ctest --preset "$preset" -j "$jobs" 2>&1)
  fi
  rc=$?
  phase_end "test $preset"
  echo "$out"
  [ $rc -eq 0 ] || status=1
  summary+=("[$preset] $(echo "$out" | grep -E 'tests passed|tests failed' | tail -n 1)")
done

# scripts/run.sh itself, once, as a player starts it: the synthetic disc (written by the
# native build's synthetic_disc_writer) in the program's `assets`, its game-data table named
# in HVN_GAME_DATA, no screen (so the script starts the program under xvfb-run with message
# boxes in the log). Once its log shows frames presented (XBE_PERF's report of frames per
# second), the diagnostic pad's command file (one line at a time, each taken once the program
# has emptied the file) takes it into the game as a player would: START and A on the menu, tried
# again until a frame capture (XBE_CAPTURE_DIR) shows a frame of the level, one that draws a
# point list (the hero's shadow), then the left stick held right. The line gives the frames a
# second of the report after that and the shaders the compilers refused up to there, which must
# be none; a guest trap on the way fails it. A build/windows/assets of the developer's own is
# left alone and the run skipped.
echo "== run.sh: the synthetic disc, into the level"
phase_start
run_line="[run.sh] not run"
assets="$top/build/windows/assets"
writer="$top/build/native/program/synthetic_disc_writer"
if [ -e "$assets" ]; then
  run_line="[run.sh] skipped: $assets holds a game of its own"
elif [ ! -x "$writer" ] || [ ! -f build/windows/halvern.exe ]; then
  run_line="[run.sh] FAILED: the builds made no $writer or halvern.exe"
  status=1
else
  run_tmp=$(mktemp -d)
  run_log="$top/build/windows/logs/halvern.log"
  run_pad="$run_tmp/pad.txt" run_captures="$run_tmp/captures"
  : >"$run_pad"
  mkdir -p "$run_captures"
  rm -f "$run_log"
  if "$writer" "$assets" "$run_tmp/game_data.toml"; then
    run_limit=120
    # In a session of its own, whose process group is the script's process id.
    (unset DISPLAY; export HVN_GAME_DATA="$run_tmp/game_data.toml" XBE_PERF=1 HVN_PAD_COMMAND_FILE="$run_pad" \
       XBE_CAPTURE_DIR="$run_captures"
     exec setsid ./scripts/run.sh >"$run_tmp/out" 2>&1) &
    run_pid=$!
    # The frames a second of the first report after the given number of reports, or nothing.
    run_fps() { grep -Eo 'perf: [0-9]+\.[0-9] fps' "$run_log" 2>/dev/null | awk -v n="$1" 'NR > n && $2 > 0 {print $2; exit}'; }
    run_reports() { grep -c 'perf: ' "$run_log" 2>/dev/null; }
    # One line for the pad; true once the program has taken it (within 10 s).
    run_send() {
      local k
      printf '%s\n' "$1" >"$run_pad"
      for ((k = 0; k < 100; ++k)); do
        [ -s "$run_pad" ] || return 0
        kill -0 "$run_pid" 2>/dev/null || return 1
        sleep 0.1
      done
      return 1
    }
    # Whether a frame captured now is one of the level: it draws a point list.
    run_in_level() {
      local k frame
      rm -rf "${run_captures:?}"/*
      run_send CAPTURE || return 1
      for ((k = 0; k < 150; ++k)); do
        frame=$(ls "$run_captures"/*/frame.txt 2>/dev/null | head -n 1)
        if [ -n "$frame" ]; then
          grep -q ': primitive 1,' "$frame"
          return
        fi
        sleep 0.1
      done
      return 1
    }
    frames="" level="" fps=""
    for ((i = 0; i < run_limit; ++i)); do
      sleep 1
      frames=$(run_fps 0)
      [ -n "$frames" ] && break
      kill -0 "$run_pid" 2>/dev/null || break
    done
    if [ -n "$frames" ]; then
      for ((attempt = 0; attempt < 3; ++attempt)); do
        run_send START && sleep 1 && run_send A || break
        for ((k = 0; k < 10; ++k)); do
          sleep 2
          if run_in_level; then level=1; break; fi
        done
        [ -n "$level" ] && break
      done
    fi
    if [ -n "$level" ]; then
      # The stick held right for three seconds (a press lasts 150 ms), then the next report.
      for ((k = 0; k < 30; ++k)); do run_send MOVE_RIGHT && sleep 0.1; done
      reports=$(run_reports)
      for ((k = 0; k < 15; ++k)); do
        sleep 1
        fps=$(run_fps "$reports")
        [ -n "$fps" ] && break
      done
    fi
    # The script's process group (xvfb-run, Xvfb, Wine's programs), then the prefix's server.
    run_group=$(ps -o pgid= -p "$run_pid" 2>/dev/null | tr -d ' ')
    if [ "$run_group" = "$run_pid" ]; then
      kill -TERM -- "-$run_group" 2>/dev/null
      sleep 2
      kill -KILL -- "-$run_group" 2>/dev/null
    fi
    wait "$run_pid" 2>/dev/null
    WINEPREFIX="$top/build/windows/wineprefix" wineserver -k 2>/dev/null
    driver=$(grep -m1 '^run: Vulkan driver' "$run_tmp/out")
    rejected=$(grep -cE 'compile failed' "$run_log" 2>/dev/null)
    trapped=$(grep -m1 'guest trap' "$run_log" 2>/dev/null)
    if [ -z "$frames" ]; then
      tail -n 40 "$run_tmp/out"
      tail -n 40 "$run_log" 2>/dev/null
      run_line="[run.sh] FAILED: no frames presented in ${run_limit} s"
      status=1
    elif [ -n "$trapped" ]; then
      grep -A8 -m1 'guest trap' "$run_log"
      run_line="[run.sh] FAILED: the game stopped: $trapped"
      status=1
    elif [ -z "$level" ]; then
      tail -n 40 "$run_log" 2>/dev/null
      run_line="[run.sh] FAILED: START and A on the menu reached no frame of the level (none drew the shadow's points)"
      status=1
    elif [ -z "$fps" ]; then
      tail -n 40 "$run_log" 2>/dev/null
      run_line="[run.sh] FAILED: no frames presented in the level"
      status=1
    elif [ "${rejected:-0}" != 0 ]; then
      grep -m5 -E 'rejected by the compiler|compile failed' "$run_log"
      run_line="[run.sh] FAILED: $rejected shaders rejected on the way into the level"
      status=1
    else
      run_line="[run.sh] frames presented in the level ($fps fps, the stick held), no shader rejected; ${driver#run: }"
    fi
  else
    run_line="[run.sh] FAILED: the synthetic disc could not be written"
    status=1
  fi
  rm -rf "$assets" "$run_tmp"
fi
phase_end run.sh
echo "$run_line"
summary+=("$run_line")

# The whole-program benchmark, made in the native tree (one more link: the title is built there
# already) and run once, briefly, as a check that it still boots the disc to the menu; its
# figures under the sanitizers mean nothing and nothing is asserted of them.
echo "== bench check: whole_program_bench"
phase_start
if [ -d build/native ] && bench_build=$(cmake --build --preset native -j "$jobs" --target whole_program_bench 2>&1); then
  bench_out=$(timeout 600 build/native/bench/whole_program_bench --runs 1 --seconds 1 2>&1)
  rc=$?
else
  bench_out=$(echo "${bench_build:-}" | tail -n 40; echo "the whole-program benchmark did not build")
  rc=1
fi
phase_end "bench check"
echo "$bench_out"
if [ $rc -eq 0 ]; then
  summary+=("[bench] whole_program_bench ran: $(echo "$bench_out" | grep '^median' | tail -n 1)")
else
  summary+=("[bench] whole_program_bench FAILED")
  status=1
fi

# The kernel's tests under ThreadSanitizer (GCC, a build tree of their own, only that test
# program built): the kernel's threads, waits and clock are where a data race would live.
echo "== tsan: kernel_tests"
phase_start
if tsan_build=$(cmake --preset tsan 2>&1 && cmake --build --preset tsan -j "$jobs" --target kernel_tests 2>&1); then
  tsan_out=$(ctest --preset tsan -R '^kernel_tests$' 2>&1)
  rc=$?
else
  tsan_out=$(echo "$tsan_build" | tail -n 40; echo "the tsan build failed")
  rc=1
fi
phase_end tsan
echo "$tsan_out"
[ $rc -eq 0 ] || status=1
summary+=("[tsan] $(echo "$tsan_out" | grep -E 'tests passed|tests failed|build failed' | tail -n 1)")

# The XBE parser, the disc image reader and the guest path mapping under libFuzzer for a short
# while each (clang-14, their own build tree, built once; the three run side by side; fuzz/run.sh
# runs one longer by hand).
fuzz_seconds="${HVN_FUZZ_SECONDS:-20}"
fuzz_targets=(xbe disc_image guest_path)
fuzz_lines=()
phase_start
echo "== fuzz: ${fuzz_targets[*]}, ${fuzz_seconds} s each"
fuzz_out=$(mktemp -d)
if ./fuzz/run.sh build >"$fuzz_out/build" 2>&1; then
  for target in "${fuzz_targets[@]}"; do
    HVN_FUZZ_BUILT=1 ./fuzz/run.sh "$target" "$fuzz_seconds" >"$fuzz_out/$target" 2>&1 &
    echo $! >"$fuzz_out/$target.pid"
  done
  for target in "${fuzz_targets[@]}"; do
    if wait "$(cat "$fuzz_out/$target.pid")"; then
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuzz_out/$target")
      fuzz_lines+=("[fuzz] $target clean for ${fuzz_seconds} s (${runs:-?} inputs)")
    else
      tail -n 40 "$fuzz_out/$target"
      fuzz_lines+=("[fuzz] $target FAILED")
      status=1
    fi
  done
else
  tail -n 40 "$fuzz_out/build"
  fuzz_lines+=("[fuzz] the fuzz targets did not build")
  status=1
fi
rm -rf "$fuzz_out"
phase_end fuzz

echo "== summary"
for line in "${summary[@]}"; do echo "$line"; done
for line in "${fuzz_lines[@]}"; do echo "$line"; done
for line in "${timings[@]}"; do echo "$line"; done
exit $status
