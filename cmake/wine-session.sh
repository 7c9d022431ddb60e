#!/bin/bash
# Runs a command (ctest) inside one Wine session of a build tree's prefix, started before it and
# ended after it.
#
# The first Windows program of a session starts the session's own processes (wineserver,
# services.exe, explorer.exe, ...), which outlive it and keep its standard output and error:
# ctest would wait for that pipe, counting the whole session against that one test and holding
# one of its parallel slots until the last test ends. Here the session starts first, with its
# output sent away, and a program that waits on input holds it open until the command is done,
# so every test's time is its own.
#
#     cmake/wine-session.sh build/windows ctest --preset windows -j 8
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$1" && pwd)
shift
export WINEPREFIX="$tree/wineprefix"
keeper=$(mktemp -u)
mkfifo "$keeper"
(cd "$tree" && wineserver -p && "$here/wine-run.sh" cmd <"$keeper" >/dev/null 2>&1) &
exec 3>"$keeper"  # cmd reads this until it is closed
(cd "$tree" && "$here/wine-run.sh" wineboot) </dev/null >/dev/null 2>&1
"$@"
status=$?
exec 3>&-
rm -f "$keeper"
wineserver -k 2>/dev/null
wait
exit $status
