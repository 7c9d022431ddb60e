#!/bin/bash
# Installs what a fresh Debian 12 machine lacks to build and test Halvern, and builds the
# dependencies that Debian 12 lacks (Dear ImGui for MinGW-w64) into a cache outside the tree.
# Idempotent, and silent when everything is already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build ccache git pkg-config
  g++ googletest libgtest-dev libgmock-dev libbenchmark-dev libtomlplusplus-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64 xvfb xauth mesa-vulkan-drivers
  glslang-tools clang-14 libclang-rt-14-dev dpkg-dev
  bison flex
)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

"$top/scripts/setup-deps.sh"
