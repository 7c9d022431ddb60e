#!/bin/bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them.
#   fuzz/run.sh <disc_image|xbe|guest_path> [seconds]    (default 60; the test script gives each 20)
#   fuzz/run.sh build                                     (only builds them)
# The corpus grows in build/fuzz/<target>-corpus; a crash leaves its input in build/fuzz.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz/run.sh <disc_image|xbe|guest_path|build> [seconds]}
seconds=${2:-60}
build="$top/build/fuzz"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/halvern-ccache}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# HVN_FUZZ_BUILT=1: built already (the test script builds once and runs the targets side by side).
if [ "${HVN_FUZZ_BUILT:-0}" != 1 ]; then
  if [ ! -f "$build/build.ninja" ] || ! grep -q HalvernFuzz "$build/CMakeCache.txt" 2>/dev/null; then
    rm -rf "$build"
    cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
  fi
  cmake --build "$build" >/dev/null
fi
[ "$target" = build ] && exit 0
corpus="$build/$target-corpus"
mkdir -p "$corpus"
if [ "$target" = disc_image ] && [ -z "$(ls -A "$corpus")" ]; then
  "$build/disc_image_seeds" "$corpus"
fi
if [ "$target" = guest_path ] && [ -z "$(ls -A "$corpus")" ]; then
  # Paths through each device and each kind of link the target's folders hold; a first
  # byte 0x01 makes a drive link first.
  i=0
  for seed in 'U:\\save\\slot.sav' 'U:\\out\\secret.txt' 'U:\\in\\..\\secret.lnk' 'D:\\res\\out\\secret.txt' \
              '\\Device\\Harddisk0\\Partition4\\secret.txt' '\\??\\T:\\..\\..\\x' \
              '\001X:\n\\Device\\Harddisk0\\Partition1\\UDATA\nX:\\4D530004\\in\\slot.sav'; do
    printf "$seed" > "$corpus/seed$i"
    i=$((i + 1))
  done
fi
cd "$build"
"$build/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
exit "${PIPESTATUS[0]}"
