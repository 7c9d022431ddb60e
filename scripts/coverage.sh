#!/bin/bash
# Builds the native suite with clang's source-based coverage in a build folder of its own
# (build/coverage), runs every test, and lists the bound routines (GUEST_ROUTINE,
# GUEST_OVERRIDE, GUEST_VIRTUAL) that no test runs. Not a gate: it always ends 0 once the list
# is written, even where tests fail (their failures are listed).
#   scripts/coverage.sh [-jN] [ctest -R regex]
# Writes build/coverage/report/never-run.txt (one line a routine: address or table:slot, name,
# file:line of the binding), build/coverage/report/lines-never-run.txt (for each bound routine
# that tests do run, the lines of its body that none runs, one line each: file:line, the
# routine's address or table:slot, its name; then, with "-" for the binding, those of the
# functions in the bindings' files that no binding names, the bound routines' helpers) and
# build/coverage/report/summary.txt (llvm-cov's totals). A line counts as run as llvm-cov's
# line view counts it, summed over every program; lines that hold no statement of their own
# (blank, a comment, closing brackets) are left out, and a template's lines are those of all
# its instances together.
# A binding's routine is found by its name with its template arguments (numbers, constants of
# the sources, addresses of declared data, functions pointed to; an argument it cannot work out,
# such as an offsetof, matches any), and a binding that a macro of its file writes is found
# once for each use of the macro, with the names the use pastes; bindings it still cannot find
# are listed in build/coverage/report/unmatched.txt.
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
# Each program's functions, with how often each ran (summed over every program that holds it)
# and the first and last line of its body; and, for each source file of this tree, the lines
# that hold code in some program and those that some test ran, as llvm-cov's line view counts
# a line (the region entries that start on it and the region it starts in).
python3 - "$top" "$build/all.profdata" "$report/objects.txt" "$report/functions.tsv" \
  "$report/lines.tsv" <<'EOF'
import json, os, re, subprocess, sys
top, profile, objects, functions, lines = sys.argv[1:]
code, ran = {}, {}  # source file -> its lines that hold code / that a test ran
with open(functions, "w") as out:
    for obj in open(objects).read().split():
        export = subprocess.run(["llvm-cov-14", "export", "-format=text", "-skip-expansions",
                                 "-instr-profile=" + profile, obj], capture_output=True, text=True)
        if export.returncode != 0:
            print("llvm-cov export failed for %s: %s" % (obj, export.stderr.strip()), file=sys.stderr)
            continue
        for d in json.loads(export.stdout)["data"]:
            for f in d["functions"]:
                # A region: first line, column, last line, column, count, file, expanded file, kind.
                body = [r for r in f["regions"] if r[5] == 0 and r[7] == 0]
                print("%s\t%d\t%s\t%d\t%d" % (f["name"], f["count"],
                                              f["filenames"][0] if f["filenames"] else "",
                                              min((r[0] for r in body), default=0),
                                              max((r[2] for r in body), default=0)), file=out)
            for entry in d["files"]:
                path = os.path.realpath(entry["filename"])
                if not path.startswith(top + os.sep) or "/googletest/" in path:
                    continue
                has, hit = code.setdefault(path, set()), ran.setdefault(path, set())
                # A segment: line, column, count, has a count, starts a region, is a gap.
                segments = entry["segments"]
                wrapped, i = None, 0
                while i < len(segments):
                    line = segments[i][0]
                    starts = []
                    while i < len(segments) and segments[i][0] == line:
                        starts.append(segments[i])
                        i += 1
                    entries = [s for s in starts if s[3] and s[4] and not s[5]]
                    skipped = not starts[0][3] and starts[0][4]
                    if not skipped and (entries or (wrapped and wrapped[3])):
                        has.add(line)
                        if max([s[2] for s in entries] + [wrapped[2] if wrapped else 0]) > 0:
                            hit.add(line)
                    # The lines up to the next segment lie in the region this line's last one opens.
                    wrapped = starts[-1]
                    upto = segments[i][0] if i < len(segments) else line + 1
                    if wrapped[3]:
                        has.update(range(line + 1, upto))
                        if wrapped[2] > 0:
                            hit.update(range(line + 1, upto))
# The lines of code no test ran, leaving out those that hold no statement of their own (blank,
# a comment, closing brackets).
with open(lines, "w") as out:
    for path in sorted(code):
        unrun = code[path] - ran[path]
        if not unrun:
            continue
        text = open(path, encoding="utf-8", errors="replace").read().split("\n")
        keep = [n for n in sorted(unrun) if n <= len(text) and
                not re.fullmatch(r"[\s});\]]*(//.*)?", text[n - 1])]
        if keep:
            print("%s\t%s" % (path, ",".join(map(str, keep))), file=out)
EOF
llvm-cov-14 report -instr-profile="$build/all.profdata" $(sed -n '1p' "$report/objects.txt") \
  $(sed -n '2,$s/^/-object=/p' "$report/objects.txt") -ignore-filename-regex='(googletest|/usr/)' \
  2>/dev/null | tail -n 3 >"$report/summary.txt"

echo "== never run"
python3 - "$top" "$report/functions.tsv" "$report/lines.tsv" "$report/lines-never-run.txt" \
  >"$report/never-run.txt" 2>"$report/unmatched.txt" <<'EOF'
import os, re, subprocess, sys
top, table, line_table, lines_out = sys.argv[1:]

# Every function's demangled name, where it is defined and whether any test ran it.
mangled, spans = {}, {}
for line in open(table):
    name, count, path, first, last = line.rstrip("\n").split("\t")
    key = (name, os.path.realpath(path) if path else "")
    mangled[key] = max(mangled.get(key, 0), int(count))
    if int(first):
        spans.setdefault(key, set()).add((int(first), int(last)))
# File-local functions carry their file's name in front: "file.cpp:_ZL3Foov".
def symbol(name):
    head, _, tail = name.rpartition(":")
    return tail if head and tail.startswith("_Z") else name
names = sorted({n for n, _ in mangled})
out = subprocess.run(["c++filt"], input="\n".join(symbol(n) for n in names), capture_output=True,
                     text=True).stdout.split("\n")
demangled = dict(zip(names, out))


# Splits at sep where no bracket of <>, () or [] is open.
def split_top(text, sep):
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        ch = text[i]
        if ch in "<([":
            depth += 1
        elif ch in ">)]":
            depth -= 1
        elif depth == 0 and text.startswith(sep, i):
            parts.append(text[start:i])
            i += len(sep)
            start = i
            continue
        i += 1
    parts.append(text[start:])
    return parts


# A name's components: (base name, template arguments or None) for each part between "::".
def components(q):
    result = []
    for part in split_top(q.strip(), "::"):
        part = part.strip()
        lt = part.find("<")
        if lt > 0 and part.endswith(">"):
            result.append((part[:lt].strip(), [a.strip() for a in split_top(part[lt + 1:-1], ",")]))
        else:
            result.append((part, None))
    return result


# The qualified name of a demangled function, without its parameters and without the return
# type that the demangler writes in front of a template function's name.
def qualified(d):
    d = d.replace("(anonymous namespace)", "{anonymous}")
    depth, cut = 0, len(d)
    for i, ch in enumerate(d):
        if ch == "(" and depth == 0:
            cut = i
            break
        if ch in "<([":
            depth += 1
        elif ch in ">)]":
            depth -= 1
    q = d[:cut].strip()
    depth, space = 0, -1
    for i, ch in enumerate(q):
        if ch in "<([":
            depth += 1
        elif ch in ">)]":
            depth -= 1
        elif ch == " " and depth == 0:
            space = i
    return q[space + 1:] if space >= 0 else q


ran = {}  # (qualified name without parameters, file) -> ran
spanned = {}  # the same -> the lines its bodies span (those of every instance and overload)
for (name, path), count in mangled.items():
    k = (qualified(demangled.get(name, name)), path)
    ran[k] = ran.get(k, False) or count > 0
    for first, last in spans.get((name, path), ()):
        spanned.setdefault(k, set()).update(range(first, last + 1))
unrun = {}  # source file -> its lines of code no test ran
for line in open(line_table):
    path, numbers = line.rstrip("\n").split("\t")
    unrun[path] = {int(n) for n in numbers.split(",")}

by_name = {}
for (q, path), r in ran.items():
    comps = components(q)
    by_name.setdefault(comps[-1][0], []).append((comps, q, path, r))

INT = re.compile(r"-?(0[xX][0-9a-fA-F]+|\d+)[uUlL]*")


def to_int(text):
    text = text.strip()
    neg = text.startswith("-")
    digits = re.sub(r"[uUlL]+$", "", text.lstrip("-"))
    value = int(digits, 16) if digits.lower().startswith("0x") else int(digits)
    return -value if neg else value


# The leaf name of a function an argument points to: "&(ns::f(int))" or "&ns::f" gives "f".
def pointed(text):
    text = text.strip()[1:].strip()
    while text.startswith("(") and text.endswith(")"):
        text = text[1:-1].strip()
    text = qualified(text)
    return split_top(text, "::")[-1].split("<")[0].strip()


# A template argument as the demangler writes it: ("int", n), ("fn", leaf) or ("text", t).
def demangled_argument(text):
    a = text.strip()
    if a in ("true", "false"):
        return ("int", int(a == "true"))
    m = re.fullmatch(r"(?:\([\w:]+\))?(" + INT.pattern + ")", a)
    if m:
        return ("int", to_int(m.group(1)))
    if a.startswith("&"):
        return ("fn", pointed(a))
    return ("text", a)


# The constants the bindings' template arguments name: integer constants written as literals
# or sums of such, the addresses of declared data and image values ("name.kAddress").
constant_text = {}
declarations = [
    (re.compile(r"constexpr\s+(?:const\s+)?[\w:]+\s+(k\w+)\s*=\s*([^;{}]+);"), "{}"),
    (re.compile(r"constexpr\s+guest::(?:ImageConstant|Global)<[^,<>]+,\s*([^<>]+?)>\s+(k\w+)\s*;"), None),
    (re.compile(r"\bGUEST_(?:DATA|IMAGE_DATA)\(\s*(\w+)\s*,\s*([^,()]+),"), "{}"),
    (re.compile(r"\bGUEST_(?:GLOBAL|IMAGE_VALUE)\(\s*[^,]+,\s*(\w+)\s*,\s*([^,()]+)\)"), "{}.kAddress"),
]
for root in ("title", "host", "program"):
    for folder, _, files in os.walk(os.path.join(top, root)):
        for f in files:
            if not f.endswith((".h", ".cpp")):
                continue
            text = open(os.path.join(folder, f), encoding="utf-8", errors="replace").read()
            for pattern, form in declarations:
                for m in pattern.finditer(text):
                    if form is None:
                        name, value = m.group(2) + ".kAddress", m.group(1)
                    else:
                        name, value = form.format(m.group(1)), m.group(2)
                    constant_text.setdefault(name, set()).add(value.strip())
constants = {}


# The value of a constant, or None when it is not known or differs between declarations.
def constant(name, seen=()):
    if name in constants:
        return constants[name]
    values = set()
    for text in constant_text.get(name, ()):
        if name in seen:
            return None
        values.add(evaluate(text, seen + (name,)))
    value = values.pop() if len(values) == 1 else None
    constants[name] = value
    return value


# An integer expression of literals and known constants (sums, products, shifts, ors), or None.
def evaluate(text, seen=()):
    text = text.strip()
    if INT.fullmatch(text):
        return to_int(text)
    tokens = re.findall(r"[A-Za-z_][\w:.]*|0[xX][0-9a-fA-F]+[uUlL]*|\d+[uUlL]*|<<|>>|[-+*|&()~]|\S", text)
    expression = []
    for t in tokens:
        if re.fullmatch(r"[A-Za-z_][\w:.]*", t):
            v = constant(t.split("::")[-1], seen)
            if v is None:
                return None
            expression.append(str(v))
        elif INT.fullmatch(t):
            expression.append(str(to_int(t)))
        elif t in ("<<", ">>", "-", "+", "*", "|", "&", "(", ")", "~"):
            expression.append(t)
        else:
            return None
    try:
        return int(eval(" ".join(expression), {"__builtins__": {}}))
    except Exception:
        return None


# A template argument as a binding writes it, in the form of demangled_argument; None when it
# cannot be known here (it then matches any argument).
def binding_argument(text):
    a = text.strip()
    if a in ("true", "false"):
        return ("int", int(a == "true"))
    if a.startswith("&"):
        return ("fn", a[1:].strip().split("::")[-1].split("<")[0].strip())
    value = evaluate(a)
    return ("int", value) if value is not None else None


def arguments_match(want, have):
    if want is None:
        return True
    # A binding may leave the last arguments to their defaults.
    if have is None or len(want) > len(have):
        return False
    for w, h in zip(want, have):
        w = binding_argument(w)
        if w is not None and w != demangled_argument(h):
            return False
    return True


# The coverage entries a binding's function names: its components match the last components
# of the entry's name, template arguments included.
def candidates(fn):
    want = components(fn)
    found = []
    for comps, q, path, r in by_name.get(want[-1][0], []):
        if len(comps) < len(want):
            continue
        tail = comps[len(comps) - len(want):]
        if all(w[0] == h[0] and arguments_match(w[1], h[1]) for w, h in zip(want, tail)):
            found.append((q, path, r))
    return found


binding = re.compile(r"\bGUEST_(ROUTINE|OVERRIDE|VIRTUAL)\(", re.S)


# The arguments of a macro call whose "(" ends at `at`, split at the commas outside
# parentheses and angle brackets, and where the call ends.
def arguments(text, at, n=None):
    args, depth, start = [], 0, at
    for i in range(at, min(len(text), at + 4000)):
        ch = text[i]
        if ch in "(<":
            depth += 1
        elif ch in ")>":
            if depth == 0:
                args.append(text[start:i].strip())
                return args, i + 1
            depth -= 1
        elif ch == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
            if n is not None and len(args) == n:
                return args, i + 1
    return args, len(text)


# The #define blocks of a file: (start, end, name, parameters, body) for function-like macros.
def macros(text):
    found = []
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)(\(([^)]*)\))?", text, re.M):
        end = m.end()
        while True:
            nl = text.find("\n", end)
            if nl < 0:
                nl = len(text)
            if text[end:nl].rstrip().endswith("\\") and nl < len(text):
                end = nl + 1
                continue
            end = nl
            break
        params = [p.strip() for p in m.group(3).split(",")] if m.group(2) else None
        found.append((m.start(), end, m.group(1), params, text[m.end():end].replace("\\\n", "\n")))
    return found


# A macro body with its parameters replaced by the arguments and "##" pasted.
def expand(body, params, args):
    for p, a in zip(params, args):
        body = re.sub(r"\b%s\b" % re.escape(p), lambda _: a, body)
    return re.sub(r"\s*##\s*", "", body)


# The bindings of a text: (where, function, offset) for each.
def bindings_in(text):
    for m in binding.finditer(text):
        kind = m.group(1)
        count = 3 if kind == "VIRTUAL" else 2
        args, _ = arguments(text, m.end(), count)
        if len(args) < count:
            continue
        if kind == "VIRTUAL":
            yield "%s:%s" % (args[0], args[1]), args[2], m.start()
        else:
            yield args[0], args[1], m.start()


rows, unmatched, unrun_rows, listed = [], [], [], set()
bound, binding_files = set(), set()
for root in ("title", "host", "program"):
    for folder, _, files in os.walk(os.path.join(top, root)):
        for f in sorted(files):
            if not f.endswith(".cpp") or f.endswith("_test.cpp") or f.startswith("test_"):
                continue
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, top)
            real = os.path.realpath(path)
            text = open(path, encoding="utf-8", errors="replace").read()
            defines = macros(text)
            found = []
            # Bindings written out, outside any #define.
            for where, fn, at in bindings_in(text):
                if not any(start <= at < end for start, end, _, _, _ in defines):
                    found.append((where, fn, text.count("\n", 0, at) + 1))
            # Bindings a macro of the file makes, once for each use of the macro, at the use's line.
            for start, end, name, params, body in defines:
                if params is None or not binding.search(body):
                    continue
                for use in re.finditer(r"\b%s\s*\(" % re.escape(name), text):
                    if start <= use.start() < end or text[:use.start()].rstrip().endswith("define"):
                        continue
                    args, _ = arguments(text, use.end())
                    line = text.count("\n", 0, use.start()) + 1
                    for where, fn, _ in bindings_in(expand(body, params, args)):
                        found.append((where, fn, line))
            for where, fn, line in found:
                fn = fn.strip()
                while fn.startswith("(") and fn.endswith(")"):
                    fn = fn[1:-1].strip()
                fn = fn.lstrip("&").lstrip(":")
                cands = candidates(fn)
                if not cands:
                    unmatched.append("%s\t%s\t%s:%d" % (where, fn, rel, line))
                    continue
                # Prefer the definition in the binding's own file, then its folder.
                own = [c for c in cands if c[1] == real] or \
                      [c for c in cands if os.path.dirname(c[1]) == os.path.dirname(real)] or cands
                if not any(c[2] for c in own):
                    rows.append("%s\t%s\t%s:%d" % (where, fn, rel, line))
                    continue
                bound.update((q, path) for q, path, _ in own)
                binding_files.add(real)
                # A routine that ran: the lines of its body that none did, once for a body that
                # several bindings name.
                for q, path, _ in own:
                    for n in sorted(spanned.get((q, path), set()) & unrun.get(path, set())):
                        if (path, n) not in listed:
                            listed.add((path, n))
                            unrun_rows.append("%s:%d\t%s\t%s" % (os.path.relpath(path, top), n, where, fn))
# The functions of those files that no binding names (helpers of the bound routines): the
# lines none ran, with "-" for the binding.
for (q, path), numbers in sorted(spanned.items()):
    if path in binding_files and (q, path) not in bound:
        for n in sorted(numbers & unrun.get(path, set())):
            if (path, n) not in listed:
                listed.add((path, n))
                unrun_rows.append("%s:%d\t-\t%s" % (os.path.relpath(path, top), n, q))
print("\n".join(rows))
def place(row):
    where = row.split("\t")[0]
    return (where.rsplit(":", 1)[0], int(where.rsplit(":", 1)[1]))
with open(lines_out, "w") as out:
    out.write("".join(r + "\n" for r in sorted(unrun_rows, key=place)))
print("\n".join(unmatched), file=sys.stderr)
EOF
echo "$(grep -c . "$report/never-run.txt") bound routines no test runs: $report/never-run.txt"
lines_of() { awk -F'\t' "$1" "$report/lines-never-run.txt" | grep -c .; }
echo "$(lines_of '$2 != "-"') lines of $(awk -F'\t' '$2 != "-" {print $2 "\t" $3}' \
  "$report/lines-never-run.txt" | sort -u | grep -c .) bound routines that tests run, and $(lines_of '$2 == "-"')\
 lines of $(awk -F'\t' '$2 == "-" {print $1 "\t" $3}' "$report/lines-never-run.txt" | sed 's/:[0-9]*\t/\t/' |
  sort -u | grep -c .) functions of their files that no binding names, no test runs: $report/lines-never-run.txt"
echo "$(grep -c . "$report/unmatched.txt") bindings whose routine the coverage data does not name: $report/unmatched.txt"
cat "$report/summary.txt"
exit 0
