#!/bin/bash
# Builds the native suite with clang's source-based coverage in a build folder of its own
# (build/coverage), runs every test, and lists the bound routines (GUEST_ROUTINE,
# GUEST_OVERRIDE, GUEST_VIRTUAL) that no test runs. Not a gate: it always ends 0 once the list
# is written, even where tests fail (their failures are listed).
#   scripts/coverage.sh [-jN] [ctest -R regex]
# Writes build/coverage/report/never-run.txt (one line a routine: address or table:slot, name,
# file:line of the binding) and build/coverage/report/summary.txt (llvm-cov's totals).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

jobs=$(nproc)
filter=""
for arg in "$@"; do
  case "$arg" in
    -j*) jobs=${arg#-j} ;;
    *) filter=$arg ;;
  esac
done

build="$top/build/coverage"
report="$build/report"
profiles="$build/profiles"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/halvern-ccache}"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

flags="-fprofile-instr-generate -fcoverage-mapping"
echo "== configure and build: $build"
cmake -S "$top" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O0" -DCMAKE_CXX_FLAGS_DEBUG="-O0" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  -DHVN_SANITIZE=OFF -DHVN_WARNINGS_AS_ERRORS=OFF >/dev/null || exit 1
cmake --build "$build" -j "$jobs" || exit 1

echo "== test"
rm -rf "$profiles" "$report"
mkdir -p "$profiles" "$report"
# One pool of profiles per program, merged as they are written (tests that start processes of
# their own, death tests included, write into the same pool).
export LLVM_PROFILE_FILE="$profiles/%4m.profraw"
export ALSA_CONFIG_PATH="$top/scripts/alsa-null.conf"
ctest_args=(--test-dir "$build" -j "$jobs")
[ -n "$filter" ] && ctest_args+=(-R "$filter")
ctest "${ctest_args[@]}" >"$report/ctest.txt" 2>&1
grep -E 'tests passed|tests failed|\(Failed\)|\(Timeout\)|Exception' "$report/ctest.txt"

echo "== merge"
llvm-profdata-14 merge -sparse -o "$build/all.profdata" "$profiles"/*.profraw || exit 1

# The programs ctest ran.
ctest --test-dir "$build" ${filter:+-R "$filter"} --show-only=json-v1 >"$report/tests.json"
python3 - "$report/tests.json" >"$report/objects.txt" <<'EOF'
import json, os, sys
seen = []
for t in json.load(open(sys.argv[1]))["tests"]:
    for word in t.get("command", []):
        if os.path.isfile(word) and os.access(word, os.X_OK) and not word.endswith((".sh", "cmake")):
            with open(word, "rb") as f:
                if f.read(4) == b"\x7fELF" and word not in seen:
                    seen.append(word)
print("\n".join(seen))
EOF

echo "== export"
: >"$report/functions.tsv"
while read -r object; do
  # Each program's functions, with how often each ran (summed over every program that holds it).
  llvm-cov-14 export -format=text -skip-expansions -instr-profile="$build/all.profdata" "$object" |
    python3 -c '
import json, sys
data = json.load(sys.stdin)
for d in data["data"]:
    for f in d["functions"]:
        print("%s\t%d\t%s" % (f["name"], f["count"], f["filenames"][0] if f["filenames"] else ""))
' >>"$report/functions.tsv"
done <"$report/objects.txt"
llvm-cov-14 report -instr-profile="$build/all.profdata" $(sed -n '1p' "$report/objects.txt") \
  $(sed -n '2,$s/^/-object=/p' "$report/objects.txt") -ignore-filename-regex='(googletest|/usr/)' \
  2>/dev/null | tail -n 3 >"$report/summary.txt"

echo "== never run"
python3 - "$top" "$report/functions.tsv" >"$report/never-run.txt" 2>"$report/unmatched.txt" <<'EOF'
import os, re, subprocess, sys
top, table = sys.argv[1], sys.argv[2]

# Every function's demangled name, where it is defined and whether any test ran it.
mangled = {}
for line in open(table):
    name, count, path = line.rstrip("\n").split("\t")
    key = (name, os.path.realpath(path) if path else "")
    mangled[key] = max(mangled.get(key, 0), int(count))
# File-local functions carry their file's name in front: "file.cpp:_ZL3Foov".
def symbol(name):
    head, _, tail = name.rpartition(":")
    return tail if head and tail.startswith("_Z") else name
names = sorted({n for n, _ in mangled})
out = subprocess.run(["c++filt"], input="\n".join(symbol(n) for n in names), capture_output=True,
                     text=True).stdout.split("\n")
demangled = dict(zip(names, out))
ran = {}  # (qualified name without parameters, file) -> ran
for (name, path), count in mangled.items():
    d = demangled.get(name, name).replace("(anonymous namespace)", "{anonymous}")
    depth, cut = 0, len(d)
    for i, ch in enumerate(d):
        if ch == "<": depth += 1
        elif ch == ">": depth -= 1
        elif ch == "(" and depth == 0:
            cut = i
            break
    q = d[:cut].strip()
    k = (q, path)
    ran[k] = ran.get(k, False) or count > 0

by_name = {}
for (q, path), r in ran.items():
    by_name.setdefault(q.split("::")[-1], []).append((q, path, r))

binding = re.compile(r"\bGUEST_(ROUTINE|OVERRIDE|VIRTUAL)\(", re.S)


# The first n arguments of a macro call whose "(" ends at `at`, split at the commas outside
# parentheses and angle brackets.
def arguments(text, at, n):
    args, depth, start = [], 0, at
    for i in range(at, min(len(text), at + 2000)):
        ch = text[i]
        if ch in "(<":
            depth += 1
        elif ch in ")>":
            if depth == 0:
                args.append(text[start:i].strip())
                break
            depth -= 1
        elif ch == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
            if len(args) == n:
                break
    return args
rows, unmatched = [], []
for root in ("title", "host", "program"):
    for folder, _, files in os.walk(os.path.join(top, root)):
        for f in sorted(files):
            if not f.endswith(".cpp") or f.endswith("_test.cpp") or f.startswith("test_"):
                continue
            path = os.path.join(folder, f)
            text = open(path, encoding="utf-8", errors="replace").read()
            for m in binding.finditer(text):
                kind = m.group(1)
                if text[:m.start()].rstrip().endswith("define"):
                    continue
                args = arguments(text, m.end(), 3 if kind == "VIRTUAL" else 2)
                if len(args) < (3 if kind == "VIRTUAL" else 2):
                    continue
                if kind == "VIRTUAL":
                    where, fn = "%s:%s" % (args[0], args[1]), args[2]
                else:
                    where, fn = args[0], args[1]
                fn = fn.strip().lstrip("&").lstrip(":")
                line = text.count("\n", 0, m.start()) + 1
                rel = os.path.relpath(path, top)
                leaf = fn.split("::")[-1]
                want = "::" + fn
                cands = [c for c in by_name.get(leaf, []) if ("::" + c[0]).endswith(want)]
                if not cands:
                    unmatched.append("%s\t%s\t%s:%d" % (where, fn, rel, line))
                    continue
                # Prefer the definition in the binding's own file, then its folder.
                real = os.path.realpath(path)
                own = [c for c in cands if c[1] == real] or \
                      [c for c in cands if os.path.dirname(c[1]) == os.path.dirname(real)] or cands
                if not any(c[2] for c in own):
                    rows.append("%s\t%s\t%s:%d" % (where, fn, rel, line))
print("\n".join(rows))
print("\n".join(unmatched), file=sys.stderr)
EOF
echo "$(grep -c . "$report/never-run.txt") bound routines no test runs: $report/never-run.txt"
echo "$(grep -c . "$report/unmatched.txt") bindings whose routine the coverage data does not name: $report/unmatched.txt"
cat "$report/summary.txt"
exit 0
