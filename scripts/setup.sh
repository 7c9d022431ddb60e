#!/bin/bash
# Installs what a fresh Debian 12 machine lacks to build and test Halvern, and builds or
# fetches the dependencies that Debian 12 lacks into a cache outside the tree
# (scripts/setup-deps.sh): Dear ImGui, SDL3 and the x86 decoder Zydis (with Zycore) for
# MinGW-w64, vkd3d-shader natively and for MinGW-w64, and lavapipe from Debian 12's backports.
# Idempotent, and silent when everything is already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build ccache git pkg-config
  g++ googletest libgtest-dev libgmock-dev libbenchmark-dev libtomlplusplus-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64 xvfb xauth mesa-vulkan-drivers
  # vulkaninfo: scripts/run.sh asks it whether the machine's Vulkan driver can run the program.
  vulkan-tools
  # glslang's libraries for the shader tests; its CMake files also name its validator.
  glslang-dev glslang-tools clang-14 lld-14 libclang-rt-14-dev dpkg-dev
  bison flex
  # The x86 decoder that the locators of the game's data read the image's code with.
  libzydis-dev libzycore-dev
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

# Wine needs a UTF-8 locale for file names outside ASCII (cmake/wine-run.sh selects C.UTF-8
# when the environment has none). Debian ships C.UTF-8 with the C library; a system that
# lost it gets it made again.
has_utf8_locale() { locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; }
if ! has_utf8_locale; then
  echo "setup: making the C.UTF-8 locale"
  "${as_root[@]}" localedef -i C -f UTF-8 C.UTF-8 >/dev/null 2>&1 || true
fi

# Everything the build, the tests and the run script call, and the package that brings it.
# Checked after set-up, so that a machine where something did not install stops here with
# one line naming it, rather than in every test program that needs it.
needs=(
  cmake:cmake ninja:ninja-build ccache:ccache g++:g++ git:git
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-gcc-posix:gcc-mingw-w64-x86-64-posix
  wine:wine wineserver:wine xvfb-run:xvfb xauth:xauth
  clang++-14:clang-14 ld.lld-14:lld-14
  glslangValidator:glslang-tools vulkaninfo:vulkan-tools
)
files=(
  /usr/src/googletest/CMakeLists.txt:googletest
  /usr/include/toml++/toml.h:libtomlplusplus-dev
  /usr/include/glslang/Public/ShaderLang.h:glslang-dev
  /usr/x86_64-w64-mingw32/include/d3d12.h:mingw-w64-x86-64-dev
  /usr/include/Zydis/Zydis.h:libzydis-dev
  /usr/include/Zycore/Zycore.h:libzycore-dev
)
absent=()
for n in "${needs[@]}"; do
  command -v "${n%%:*}" >/dev/null 2>&1 || absent+=("${n%%:*} (package ${n#*:})")
done
for n in "${files[@]}"; do
  [ -e "${n%%:*}" ] || absent+=("${n%%:*} (package ${n#*:})")
done
ls /usr/share/vulkan/icd.d/lvp_icd*.json >/dev/null 2>&1 ||
  absent+=("the software Vulkan driver (package mesa-vulkan-drivers)")
deps="${HVN_DEPS_DIR:-$HOME/.cache/halvern-deps}"
lavapipe="$deps/lavapipe/lvp_icd.json"
[ -f "$lavapipe" ] ||
  absent+=("$lavapipe (the Vulkan driver of the Windows tests and of scripts/run.sh without a capable GPU: mesa-vulkan-drivers of bookworm-backports)")
vkd3d_mingw="$deps/vkd3d-shader-mingw/lib/libvkd3d-shader.a"
[ -f "$vkd3d_mingw" ] ||
  absent+=("$vkd3d_mingw (the program's shader compiler: vkd3d-shader of the wine source package, built for MinGW-w64)")
zydis_mingw="$deps/zydis-mingw/lib/libZydis.a"
[ -f "$zydis_mingw" ] && [ -f "$deps/zydis-mingw/lib/libZycore.a" ] ||
  absent+=("$zydis_mingw (the x86 decoder of the Windows build: Zydis and Zycore of their source packages, built for MinGW-w64)")
has_utf8_locale || absent+=("the C.UTF-8 locale (package libc-bin)")
if [ ${#absent[@]} -gt 0 ]; then
  echo "setup: missing after set-up: $(IFS=,; echo "${absent[*]}" | sed 's/,/, /g')" >&2
  exit 1
fi
