#!/bin/bash
# Sets up the machine, builds both builds and runs every test.
# Ends with ctest's summary lines of the native and the Windows build.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

./scripts/setup.sh || exit 1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/halvern-ccache}"
jobs=$(nproc)

status=0
for preset in native windows; do
  echo "== configure and build: $preset"
  cmake --preset "$preset" >/dev/null || { status=1; continue; }
  cmake --build --preset "$preset" -j "$jobs" || { status=1; continue; }
done

# Direct3D 12 under Wine needs a display; audio needs a null ALSA device.
export ALSA_CONFIG_PATH="$top/scripts/alsa-null.conf"
summary=()
for preset in native windows; do
  [ -d "build/$preset" ] || continue
  echo "== test: $preset"
  if [ "$preset" = windows ]; then
    # Create the Wine prefix once, before tests start in parallel, and wait until Wine has
    # finished setting it up: a program started earlier may find no working Direct3D 12.
    if [ ! -d build/windows/wineprefix ]; then
      (cd build/windows && ../../cmake/wine-run.sh wineboot --init >/dev/null 2>&1 &&
         WINEPREFIX="$PWD/wineprefix" wineserver -w)
    fi
    out=$(xvfb-run -a ctest --preset "$preset" -j "$jobs" 2>&1)
  else
    out=$(ctest --preset "$preset" -j "$jobs" 2>&1)
  fi
  rc=$?
  echo "$out"
  [ $rc -eq 0 ] || status=1
  summary+=("[$preset] $(echo "$out" | grep -E 'tests passed|tests failed' | tail -n 1)")
done

# The XBE parser and the disc image reader under libFuzzer for a short while (clang-14,
# their own build tree; fuzz/run.sh runs them longer by hand).
fuzz_seconds="${HVN_FUZZ_SECONDS:-20}"
fuzz_lines=()
for target in xbe disc_image guest_path; do
  echo "== fuzz: $target, ${fuzz_seconds} s"
  if out=$(./fuzz/run.sh "$target" "$fuzz_seconds" 2>&1); then
    runs=$(echo "$out" | sed -n 's/^stat::number_of_executed_units: *//p')
    fuzz_lines+=("[fuzz] $target clean for ${fuzz_seconds} s (${runs:-?} inputs)")
  else
    echo "$out" | tail -n 40
    fuzz_lines+=("[fuzz] $target FAILED")
    status=1
  fi
done

echo "== summary"
for line in "${summary[@]}"; do echo "$line"; done
for line in "${fuzz_lines[@]}"; do echo "$line"; done
exit $status
