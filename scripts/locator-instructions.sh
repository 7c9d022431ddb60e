#!/usr/bin/env bash
# The instructions each case of the locators' benchmark executes in one pass, counted by callgrind
# (the same whatever the machine's load), and for each kind its count at the largest size against
# its count at half of it.
#
#   scripts/locator-instructions.sh [BENCH] [REGEX]
#
# BENCH is the benchmark program (build/bench/bench/locators_bench by default); REGEX chooses the
# cases by name (shape/kind/size, all by default). Needs valgrind.
set -euo pipefail
bench=${1:-build/bench/bench/locators_bench}
pattern=${2:-}
command -v valgrind >/dev/null || { echo "locator-instructions: valgrind is not installed" >&2; exit 1; }
[[ -x $bench ]] || { echo "locator-instructions: no benchmark program at $bench (cmake --build --preset bench --target locators_bench)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A counts
order=()
while IFS= read -r name; do
  out="$work/callgrind.out"
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*OnePass*' --callgrind-out-file="$out" \
    "$bench" --one-pass "^${name}\$" >"$work/found" 2>"$work/log" ||
    { echo "locator-instructions: $name failed:" >&2; cat "$work/log" >&2; exit 1; }
  n=$(sed -n 's/^summary: //p' "$out")
  printf '%-70s %12s  %s\n' "$name" "$n" "$(cut -d' ' -f2- "$work/found")"
  counts[$name]=$n
  order+=("$name")
done < <("$bench" --list "$pattern")
# The ratio of each kind's largest size to half of it.
declare -A largest
for name in "${order[@]}"; do
  kind=${name%/*} size=${name##*/}
  if [[ -z ${largest[$kind]:-} || $size -gt ${largest[$kind]} ]]; then largest[$kind]=$size; fi
done
for name in "${order[@]}"; do
  kind=${name%/*} size=${name##*/}
  [[ $size == "${largest[$kind]}" ]] || continue
  half="$kind/$((size / 2))"
  [[ -n ${counts[$half]:-} ]] || continue
  awk -v k="$kind" -v a="${counts[$name]}" -v b="${counts[$half]}" -v s="$size" -v h="$((size / 2))" \
    'BEGIN { printf "ratio %s %d / %d: %.2f\n", k, s, h, a / b }'
done
