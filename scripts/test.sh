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
    # Create the Wine prefix once, before tests start in parallel.
    [ -d build/windows/wineprefix ] || (cd build/windows && ../../cmake/wine-run.sh wineboot --init >/dev/null 2>&1)
    out=$(xvfb-run -a ctest --preset "$preset" -j "$jobs" 2>&1)
  else
    out=$(ctest --preset "$preset" -j "$jobs" 2>&1)
  fi
  rc=$?
  echo "$out"
  [ $rc -eq 0 ] || status=1
  summary+=("[$preset] $(echo "$out" | grep -E 'tests passed|tests failed' | tail -n 1)")
done

# The XBE parser under libFuzzer for a short while (clang-14; its own build tree).
fuzz_seconds="${HVN_FUZZ_SECONDS:-20}"
echo "== fuzz: XBE parser, ${fuzz_seconds} s"
fuzz_line="[fuzz] not run"
if cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
     -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHVN_FUZZ=ON >/dev/null &&
   cmake --build build/fuzz --target xbe_fuzz >/dev/null; then
  mkdir -p build/fuzz/corpus
  if out=$(cd build/fuzz && ./host/shell/xbe_fuzz -max_total_time="$fuzz_seconds" -print_final_stats=1 corpus 2>&1); then
    runs=$(echo "$out" | sed -n 's/^stat::number_of_executed_units: *//p')
    fuzz_line="[fuzz] XBE parser clean for ${fuzz_seconds} s (${runs:-?} inputs)"
  else
    echo "$out" | tail -n 40
    fuzz_line="[fuzz] XBE parser FAILED"
    status=1
  fi
else
  fuzz_line="[fuzz] build FAILED"
  status=1
fi

echo "== summary"
for line in "${summary[@]}"; do echo "$line"; done
echo "$fuzz_line"
exit $status
