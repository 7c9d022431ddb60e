#!/bin/bash
# Builds the disc image reader's fuzz target with clang and libFuzzer and runs it.
#   fuzz/run.sh [seconds]    (default 60; the native test run gives it 5)
# The corpus grows in build/fuzz/corpus; a crash leaves its input in build/fuzz.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$top/build/fuzz"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/halvern-ccache}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
fi
cmake --build "$build" >/dev/null
mkdir -p "$build/corpus"
[ -n "$(ls -A "$build/corpus")" ] || "$build/disc_image_seeds" "$build/corpus"
cd "$build"
"$build/disc_image_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus 2>&1 | tail -n 15
