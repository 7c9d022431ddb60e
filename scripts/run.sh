#!/bin/bash
# Sets up the machine, builds the Windows program and runs it (under Wine on Linux).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
./scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/halvern-ccache}"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target halvern
exe="$top/build/windows/halvern.exe"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$top/cmake/wine-run.sh" "$exe" "$@"
fi
exec "$top/cmake/wine-run.sh" "$exe" "$@"
