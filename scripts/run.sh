#!/bin/bash
# Sets up the machine, builds the Windows program and runs it (under Wine on Linux).
# The program keeps its settings, logs, crash dumps and hard-disk folder next to itself,
# in build/windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/halvern-ccache}"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target halvern
exe="$top/build/windows/halvern.exe"
# From the build tree, so that Wine keeps its prefix there (build/windows/wineprefix).
cd "$top/build/windows"
# A new prefix is set up once, to the end, before the program first starts on it.
if [ ! -d wineprefix ]; then
  "$top/cmake/wine-run.sh" wineboot --init >/dev/null 2>&1
  WINEPREFIX="$PWD/wineprefix" wineserver -w
fi
if [ -z "${DISPLAY:-}" ]; then
  # No screen: nobody could click a message box away, so its text goes to the log only.
  export HVN_NONINTERACTIVE="${HVN_NONINTERACTIVE:-1}"
  exec xvfb-run -a "$top/cmake/wine-run.sh" "$exe" "$@"
fi
exec "$top/cmake/wine-run.sh" "$exe" "$@"
