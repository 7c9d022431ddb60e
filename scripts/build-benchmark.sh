#!/bin/bash
# Measures what CI pays for the build: a cold .ci/run (set-up, both builds, every test, the
# fuzzers) of a fresh clone of the committed tree, on two cores (taskset -c 0,1) with an empty
# compiler cache, and reports CPU-minutes per 1,000 lines of title code and the projection to
# a title twelve times today's size. Not a test: it takes about forty minutes.
#
# The cache is a folder of its own, made empty here and named in CCACHE_DIR, which the presets'
# compiler launcher (cmake/ccache.sh) and scripts/test.sh use over the shared
# ~/.cache/halvern-ccache. Its statistics are printed before the run (all zero) and after (every
# compile a miss but for the few a run repeats); a run that left it unused fails. The machine's
# load (uptime) is printed before and after too: the other cores' work slows the two measured.
#
#   scripts/build-benchmark.sh [--keep] [--cores LIST] [--scale N | --lines N]
#
# --lines N projects to a title of N lines (e.g. the whole title's expected size) instead of
# N times today's.
#
# CPU time (user and system) is what the build costs; wall time also depends on whatever else
# the machine runs at the time, so the report gives both. The title's share of the build is
# taken from the build logs (.ninja_log: the time of every step whose output lies under
# title/), which on two busy cores is each compile's own time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
keep=0
cores=0,1
scale=12
lines=0
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --cores) cores=$2; shift ;;
    --scale) scale=$2; shift ;;
    --lines) lines=$2; shift ;;
    *) echo "usage: $0 [--keep] [--cores LIST] [--scale N | --lines N]" >&2; exit 2 ;;
  esac
  shift
done

work=$(mktemp -d "${TMPDIR:-/tmp}/halvern-bench.XXXXXX")
cleanup() { [ $keep -eq 1 ] && echo "kept $work" || rm -rf "$work"; }
trap cleanup EXIT

git clone -q "$top" "$work/clone"
commit=$(git -C "$work/clone" rev-parse --short HEAD)
mkdir "$work/ccache"
# Lines of title code: every source and header under title/, tests included.
title_lines=$(git -C "$work/clone" ls-files 'title/*.cpp' 'title/*.h' | (cd "$work/clone" && xargs cat) | wc -l)
if [ "$lines" -gt 0 ]; then
  scale=$(awk -v a="$lines" -v b="$title_lines" 'BEGIN {printf "%.3f", a / b}')
fi

cache_stat() { CCACHE_DIR="$work/ccache" ccache --print-stats | awk -v k="$1" '$1 == k {print $2}'; }
echo "build benchmark: $commit, cores $cores, empty compiler cache, $title_lines lines of title code"
echo "load before: $(uptime)"
echo "compiler cache before the run ($work/ccache):"
CCACHE_DIR="$work/ccache" ccache --show-stats --verbose
start=$(date +%s)
set +e
(cd "$work/clone" && CCACHE_DIR="$work/ccache" taskset -c "$cores" ./.ci/run) >"$work/run.log" 2>&1
rc=$?
set -e
wall_total=$(($(date +%s) - start))
echo "load after: $(uptime)"
echo "compiler cache after the run:"
CCACHE_DIR="$work/ccache" ccache --show-stats --verbose
hits=$(($(cache_stat direct_cache_hit) + $(cache_stat preprocessed_cache_hit)))
misses=$(cache_stat cache_miss)
echo "compiler cache: $misses misses, $hits hits"
grep -E '^\[(native|windows|fuzz|time)\]' "$work/run.log" || true
if [ $rc -ne 0 ]; then
  echo "build benchmark: .ci/run failed ($rc); its log: $work/run.log" >&2
  keep=1
  exit 1
fi
if [ "$misses" -eq 0 ]; then
  echo "build benchmark: the builds did not use the empty compiler cache $work/ccache" >&2
  keep=1
  exit 1
fi

# Sum of step times under title/ against all steps, per build tree.
title_share() {
  awk 'NR > 1 { d = $2 - $1; all += d; if ($4 ~ /^title\//) t += d }
       END { printf "%.4f", (all > 0 ? t / all : 0) }' "$1/.ninja_log"
}
field() { sed -n "s/^\[time\] $1: \([0-9]*\) s wall, \([0-9]*\) s CPU$/\\$2/p" "$work/run.log"; }

awk -v lines="$title_lines" -v scale="$scale" -v wall="$wall_total" \
    -v bn_w="$(field 'build native' 1)" -v bn_c="$(field 'build native' 2)" \
    -v bw_w="$(field 'build windows' 1)" -v bw_c="$(field 'build windows' 2)" \
    -v sn="$(title_share "$work/clone/build/native")" -v sw="$(title_share "$work/clone/build/windows")" \
    -v cpu_all="$(awk '/^\[time\]/ {sub(/ s CPU/, ""); c += $NF} END {print c}' "$work/run.log")" '
BEGIN {
  kloc = lines / 1000
  build_cpu = bn_c + bw_c; build_wall = bn_w + bw_w
  title_cpu = bn_c * sn + bw_c * sw
  per_kloc = title_cpu / 60 / kloc
  # Extra title code compiles at the parallelism the builds reached.
  speed = build_cpu / build_wall
  extra_cpu = (scale - 1) * title_cpu
  printf "\ncold .ci/run: %.1f min wall, %.1f CPU-min (builds: %.1f min wall, %.1f CPU-min)\n", wall / 60, cpu_all / 60, build_wall / 60, build_cpu / 60
  printf "title code: %d lines; its share of the builds: native %.0f%%, windows %.0f%%: %.1f CPU-min\n", lines, sn * 100, sw * 100, title_cpu / 60
  printf "CPU-minutes per 1,000 lines of title code: %.2f (title steps only), %.2f (whole run)\n", per_kloc, cpu_all / 60 / kloc
  printf "projected at %.2f times the title code: %.0f CPU-min, %.0f min wall on these cores\n", scale, (cpu_all + extra_cpu) / 60, (wall + extra_cpu / speed) / 60
}'
