#!/bin/bash
# Builds the dependencies that Debian 12 does not carry, from the source packages of
# Debian's next release, into a cache outside the tree (HVN_DEPS_DIR, by default
# ~/.cache/halvern-deps). Idempotent, and silent when everything is already there.
#
# - Dear ImGui with its Win32 and Direct3D 12 back ends, as a static library for
#   MinGW-w64: $deps/imgui/{include,lib/libimgui.a}
# - SDL3, gamepads only, as a static library for MinGW-w64: $deps/sdl3/{include,lib/libSDL3.a},
#   with its Windows.Gaming.Input back end, built against the WinRT headers of MinGW-w64 12:
#   $deps/mingw-w64-winrt/include (headers only, beside the system's, never over them)
# - vkd3d's HLSL compiler (from the Wine source package), natively, for the tests:
#   $deps/vkd3d-shader/{include,lib/libvkd3d-shader.a}; and for MinGW-w64, for the Windows
#   tests' shader compiler under Wine: $deps/vkd3d-shader-mingw/{include,lib/libvkd3d-shader.a}
# - Zydis and Zycore, the x86 decoder that the locators of the game's data read the image's
#   code with, as static libraries for MinGW-w64: $deps/zydis-mingw/{include,lib} (natively
#   the build uses Debian 12's libzydis-dev)
# - lavapipe, Mesa's software Vulkan driver, from the backports of Debian 12 (Mesa 25; Debian
#   12's own lacks descriptor indexing, which Wine's Direct3D 12 needs for every texture), for
#   the Windows tests: $deps/lavapipe/lvp_icd.json names its library
set -euo pipefail

deps="${HVN_DEPS_DIR:-$HOME/.cache/halvern-deps}"
next_release=trixie
backports=bookworm-backports
. "$(dirname "$0")/apt-sources.sh"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive

# A deb-src entry for the next release, derived from the machine's own apt sources (either
# form): the first Debian archive URI they list, its keyring, type deb-src and the next
# release's suite.
ensure_next_release_sources() {
  local ours=/etc/apt/sources.list.d/halvern-next-src.sources
  [ -f "$ours" ] && return 0
  local uri keyring
  IFS=$'\t' read -r uri keyring < <(debian_archive_entry) || {
    echo "setup: no Debian archive in the apt sources; cannot add the source entry for $next_release" >&2
    return 1
  }
  echo "setup: adding source packages of $next_release" >&2
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $next_release"
    echo "Components: main"
    [ -n "$keyring" ] && echo "Signed-By: $keyring"
  } | "${as_root[@]}" tee "$ours" >/dev/null
  "${as_root[@]}" apt-get update -qq
}

# Fetches and unpacks a source package into $deps/src/<package>; prints the folder.
fetch_source() {
  local package=$1 dir="$deps/src/$1"
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_next_release_sources
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "setup: fetching the source of $package" >&2
    (cd "$dir" && apt-get source -qq "$package" >/dev/null 2>&1) || {
      echo "setup: apt-get source $package failed" >&2
      return 1
    }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1
}

# Fetches the upstream tarball of a source package of the next release, checks it against
# the SHA-256 that the release's source index gives for it, and unpacks the given members
# into $deps/src/<package>; prints the unpacked folder. For packages whose Debian changes do
# not touch what we take from them.
fetch_upstream_tarball() {
  local package=$1 members=$2 dir="$deps/src/$1"
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_next_release_sources
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "setup: fetching the source of $package" >&2
    # The whole source package when the archive has it; only the tarball is needed.
    (cd "$dir" && apt-get source --download-only -qq "$package" >/dev/null 2>&1) || true
    local tarball
    tarball=$(find "$dir" -maxdepth 1 -type f -name "${package}_*.orig.tar.*" ! -name '*.asc' | head -n 1)
    if [ -z "$tarball" ]; then
      echo "setup: apt-get source $package gave no upstream tarball" >&2
      return 1
    fi
    local name want got
    name=$(basename "$tarball")
    want=$(apt-cache showsrc --only-source "$package" |
           awk -v f="$name" '/^Checksums-Sha256:/ {s=1; next} /^[^ ]/ {s=0} s && $3 == f {print $1; exit}')
    got=$(sha256sum "$tarball" | cut -d' ' -f1)
    if [ -z "$want" ] || [ "$want" != "$got" ]; then
      echo "setup: $name does not match the source index of $next_release" >&2
      return 1
    fi
    tar -xf "$tarball" -C "$dir" --wildcards "$members" || {
      echo "setup: unpacking $name failed" >&2
      return 1
    }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# The WinRT headers of MinGW-w64 12 (the Windows Runtime interfaces, generated from their
# IDL, and the few base headers of the runtime), which MinGW-w64 10 of Debian 12 lacks or has
# in older forms without Windows.Gaming.Input. Only these: the rest of 12's headers would not
# match the compiler's own runtime. The builds that use them search them before the
# compiler's own headers.
install_mingw_winrt_headers() {
  local out="$deps/mingw-w64-winrt"
  [ -f "$out/include/windows.gaming.input.h" ] && return 0
  local src
  src=$(fetch_upstream_tarball mingw-w64 '*/mingw-w64-headers/include/*')
  local inc="$src/mingw-w64-headers/include"
  [ -n "$src" ] && [ -f "$inc/windows.gaming.input.h" ] ||
    { echo "setup: no MinGW-w64 headers in $deps/src/mingw-w64" >&2; return 1; }
  echo "setup: installing the WinRT headers of $(basename "$src")"
  rm -rf "$out"
  mkdir -p "$out/include"
  cp "$inc"/windows.*.h "$inc"/windowscontracts.h "$inc"/inspectable.h "$inc"/eventtoken.h \
     "$inc"/asyncinfo.h "$inc"/hstring.h "$inc"/ivectorchangedeventargs.h "$inc"/activation.h \
     "$inc"/roapi.h "$inc"/winstring.h "$out/include/"
  basename "$src" >"$out/VERSION"
}

build_imgui() {
  local out="$deps/imgui"
  [ -f "$out/lib/libimgui.a" ] && [ -f "$out/include/imgui.h" ] && return 0
  local src
  src=$(fetch_source imgui)
  [ -n "$src" ] && [ -f "$src/imgui.h" ] || { echo "setup: no Dear ImGui sources in $deps/src/imgui" >&2; return 1; }
  echo "setup: building Dear ImGui ($(basename "$src")) for MinGW-w64"
  local work="$out.build"
  rm -rf "$work" "$out"
  mkdir -p "$work" "$out/lib" "$out/include"
  # MinGW-w64 10's d3d12.h lacks the function type the Direct3D 12 back end names.
  cat >"$work/mingw_d3d12_fix.h" <<'FIX'
#pragma once
#include <d3d12.h>
typedef HRESULT(WINAPI* PFN_D3D12_SERIALIZE_ROOT_SIGNATURE)(const D3D12_ROOT_SIGNATURE_DESC*,
                                                            D3D_ROOT_SIGNATURE_VERSION,
                                                            ID3DBlob**, ID3DBlob**);
FIX
  local cxx=x86_64-w64-mingw32-g++-posix
  local flags=(-std=c++17 -O2 -DNDEBUG -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DUNICODE -D_UNICODE
               -D_WIN32_WINNT=0x0A00 -I"$src" -I"$src/backends")
  local objs=() pids=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
           backends/imgui_impl_win32.cpp backends/imgui_impl_dx12.cpp; do
    local extra=()
    [ "$f" = backends/imgui_impl_dx12.cpp ] && extra=(-include "$work/mingw_d3d12_fix.h")
    local o="$work/$(basename "${f%.cpp}").o"
    "$cxx" "${flags[@]}" "${extra[@]}" -c "$src/$f" -o "$o" &
    pids+=($!)
    objs+=("$o")
  done
  local failed=0
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  [ $failed -eq 0 ] || { echo "setup: building Dear ImGui failed" >&2; return 1; }
  x86_64-w64-mingw32-ar rcs "$out/lib/libimgui.a" "${objs[@]}"
  cp "$src"/imconfig.h "$src"/imgui.h "$src"/imgui_internal.h "$src"/imstb_*.h "$out/include/"
  cp "$src"/backends/imgui_impl_win32.h "$src"/backends/imgui_impl_dx12.h "$out/include/"
  basename "$src" >"$out/VERSION"
  rm -rf "$work"
}

# SDL3 for the gamepads: the joystick and gamepad subsystems (Windows.Gaming.Input, HIDAPI,
# XInput) and what they need, everything else left out. The recipe's name is kept with the
# build; a cache built by another recipe is built again.
sdl3_recipe="gamepads, Windows.Gaming.Input with the MinGW-w64 12 WinRT headers"
build_sdl3() {
  local out="$deps/sdl3"
  [ -f "$out/lib/libSDL3.a" ] && [ -f "$out/include/SDL3/SDL.h" ] &&
    [ "$(cat "$out/RECIPE" 2>/dev/null)" = "$sdl3_recipe" ] && return 0
  local winrt="$deps/mingw-w64-winrt/include"
  [ -f "$winrt/windows.gaming.input.h" ] || { echo "setup: the WinRT headers are missing" >&2; return 1; }
  local src
  src=$(fetch_source libsdl3)
  [ -n "$src" ] && [ -f "$src/CMakeLists.txt" ] || { echo "setup: no SDL3 sources in $deps/src/libsdl3" >&2; return 1; }
  echo "setup: building SDL3 ($(basename "$src")) for MinGW-w64"
  local work="$out.build"
  rm -rf "$work" "$out"
  local off=()
  for o in SDL_SHARED SDL_TEST_LIBRARY SDL_TESTS SDL_EXAMPLES SDL_INSTALL_TESTS SDL_INSTALL_DOCS \
           SDL_VIDEO SDL_RENDER SDL_GPU SDL_AUDIO SDL_CAMERA SDL_DIALOG SDL_POWER SDL_HAPTIC SDL_TRAY \
           SDL_OPENGL SDL_OPENGLES SDL_VULKAN SDL_RENDER_D3D SDL_RENDER_D3D11 SDL_RENDER_D3D12 \
           SDL_RENDER_GPU SDL_RENDER_VULKAN SDL_DIRECTX SDL_WASAPI SDL_DISKAUDIO SDL_DUMMYAUDIO \
           SDL_CCACHE SDL_DEPS_SHARED SDL_LIBUDEV; do
    off+=("-D$o=OFF")
  done
  cmake -S "$src" -B "$work" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchain-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
    -DCMAKE_C_FLAGS="-isystem $winrt" -DCMAKE_CXX_FLAGS="-isystem $winrt" \
    -DSDL_STATIC=ON -DSDL_JOYSTICK=ON -DSDL_HIDAPI=ON -DSDL_SENSOR=ON \
    "${off[@]}" >"$work.log" 2>&1 || { tail -n 30 "$work.log" >&2; echo "setup: configuring SDL3 failed" >&2; return 1; }
  grep -q '^#define SDL_JOYSTICK_WGI 1' "$work"/include-config-*/build_config/SDL_build_config.h ||
    { echo "setup: SDL3 would be built without Windows.Gaming.Input" >&2; return 1; }
  cmake --build "$work" -j "$(nproc)" >>"$work.log" 2>&1 || { tail -n 30 "$work.log" >&2; echo "setup: building SDL3 failed" >&2; return 1; }
  cmake --install "$work" >>"$work.log" 2>&1 || { tail -n 30 "$work.log" >&2; echo "setup: installing SDL3 failed" >&2; return 1; }
  basename "$src" >"$out/VERSION"
  echo "$sdl3_recipe" >"$out/RECIPE"
  rm -rf "$work" "$work.log"
}

# vkd3d-shader, the HLSL compiler bundled in Wine's sources (libs/vkd3d), built alone as a
# static library: natively, for the tests that compile generated shader text to DXBC, and
# for MinGW-w64, for the Windows tests' stand-in for d3dcompiler_47.dll. Wine's copy expects
# Wine's headers; the few Windows types and the enums it takes from d3dcommon.idl and
# d3dx9shader.h are given here, the enums cut from those same files. For Windows the
# system's own windows.h stands behind the small one, as Wine's does behind Wine's build.
# Arguments: the output folder, the C compiler, the archiver, extra compiler flags.
build_vkd3d_shader_with() {
  local out=$1 cc=$2 archiver=$3
  shift 3
  [ -f "$out/lib/libvkd3d-shader.a" ] && [ -f "$out/include/vkd3d_shader.h" ] && return 0
  local wine
  wine=$(fetch_source wine)
  local src="$wine/libs/vkd3d"
  [ -n "$wine" ] && [ -f "$src/include/vkd3d_shader.h" ] || { echo "setup: no vkd3d sources in $deps/src/wine" >&2; return 1; }
  echo "setup: building vkd3d-shader ($(sed -n 's/.*PACKAGE_STRING "\(.*\)"/\1/p' "$src/config.h"), $(basename "$wine")) with $cc"
  local work="$out.build"
  rm -rf "$work" "$out"
  mkdir -p "$work/inc/wine" "$out/lib" "$out/include"
  cp "$src/config.h" "$work/inc/config.h"
  cat >>"$work/inc/config.h" <<'CONFIG'
#define HAVE_BUILTIN_CLZ 1
#define HAVE_BUILTIN_ADD_OVERFLOW 1
#define HAVE_SYNC_ADD_AND_FETCH 1
#define HAVE_SYNC_BOOL_COMPARE_AND_SWAP 1
#define HAVE_ATOMIC_EXCHANGE_N 1
CONFIG
  cat >"$work/inc/windows.h" <<'WINDOWS'
#pragma once
#ifdef _WIN32
#include_next <windows.h>
#else
#include <stddef.h>
#include <stdint.h>
typedef uint16_t WCHAR;
typedef int32_t HRESULT;
typedef uint32_t UINT;
typedef int INT;
typedef float FLOAT;
typedef struct _GUID { uint32_t Data1; uint16_t Data2; uint16_t Data3; uint8_t Data4[8]; } GUID;
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_ABORT ((HRESULT)0x80004004)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000e)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define DXGI_ERROR_NOT_FOUND ((HRESULT)0x887a0002)
#define DXGI_ERROR_MORE_DATA ((HRESULT)0x887a0003)
#define DXGI_ERROR_UNSUPPORTED ((HRESULT)0x887a0004)
#define CONTAINING_RECORD(address, type, field) ((type *)((char *)(address) - offsetof(type, field)))
#define max(a, b) (((a) > (b)) ? (a) : (b))
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
WINDOWS
  local pair
  for pair in d3dcommon.h:d3dcommon.idl d3dx9shader.h:d3dx9shader.h; do
    { echo '#pragma once'
      awk '/^typedef enum/ {on=1} on {print} on && /^}/ {on=0}' "$wine/include/${pair#*:}"
    } >"$work/inc/${pair%%:*}"
  done
  cp "$wine/include/wine/list.h" "$wine/include/wine/rbtree.h" "$work/inc/wine/"
  echo 'const char *const vkd3d_dbg_env_name = "VKD3D_SHADER_DEBUG";' >"$work/env_name.c"
  local g
  for g in hlsl preproc; do
    bison -d -o "$work/$g.tab.c" "$src/libs/vkd3d-shader/$g.y" 2>>"$work.log" &&
      flex -o "$work/$g.yy.c" "$src/libs/vkd3d-shader/$g.l" 2>>"$work.log" ||
      { cat "$work.log" >&2; echo "setup: generating the vkd3d-shader grammar failed" >&2; return 1; }
  done
  local sources=("$work"/*.c) f
  for f in debug memory utf8; do sources+=("$src/libs/vkd3d-common/$f.c"); done
  for f in checksum d3d_asm d3dbc dxbc dxil fx glsl hlsl hlsl_codegen hlsl_constant_ops ir msl \
           spirv tpf vkd3d_shader_main; do
    sources+=("$src/libs/vkd3d-shader/$f.c")
  done
  local objs=() pids=() s
  for s in "${sources[@]}"; do
    local o="$work/$(basename "${s%.c}").o"
    "$cc" -std=gnu99 -O2 "$@" -w -Werror=implicit-function-declaration -DLIBVKD3D_SHADER_SOURCE \
      -I"$work" -I"$work/inc" -I"$src/include" -I"$src/include/private" -I"$src/libs/vkd3d-shader" \
      -c "$s" -o "$o" 2>>"$work.log" &
    pids+=($!)
    objs+=("$o")
  done
  local failed=0
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  [ $failed -eq 0 ] || { tail -n 30 "$work.log" >&2; echo "setup: building vkd3d-shader with $cc failed" >&2; return 1; }
  "$archiver" rcs "$out/lib/libvkd3d-shader.a" "${objs[@]}"
  cp "$src/include/vkd3d_shader.h" "$src/include/vkd3d_types.h" "$out/include/"
  echo "$(basename "$wine") $(sed -n 's/.*PACKAGE_STRING "\(.*\)"/\1/p' "$src/config.h")" >"$out/VERSION"
  rm -rf "$work" "$work.log"
}

build_vkd3d_shader() { build_vkd3d_shader_with "$deps/vkd3d-shader" gcc ar -fPIC; }
build_vkd3d_shader_mingw() {
  build_vkd3d_shader_with "$deps/vkd3d-shader-mingw" x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ar
}

# Zydis with Zycore, its support library, each built by its own CMake project as a static
# library for MinGW-w64 and installed into one folder, Zydis against the Zycore there. The
# decoder alone: no formatter's tools, examples, tests or documents.
build_zydis_mingw() {
  local out="$deps/zydis-mingw"
  [ -f "$out/lib/libZydis.a" ] && [ -f "$out/lib/libZycore.a" ] && [ -f "$out/include/Zydis/Zydis.h" ] && return 0
  local zycore zydis
  zycore=$(fetch_source zycore-c)
  zydis=$(fetch_source zydis)
  [ -n "$zycore" ] && [ -f "$zycore/CMakeLists.txt" ] || { echo "setup: no Zycore sources in $deps/src/zycore-c" >&2; return 1; }
  [ -n "$zydis" ] && [ -f "$zydis/CMakeLists.txt" ] || { echo "setup: no Zydis sources in $deps/src/zydis" >&2; return 1; }
  echo "setup: building Zydis ($(basename "$zydis"), $(basename "$zycore")) for MinGW-w64"
  local work="$out.build" toolchain
  # (Zydis names Zycore's library by its bare name, not the target Zycore's package makes:
  # Zycore's headers are handed to its compiler directly.)
  toolchain="$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchain-mingw.cmake"
  rm -rf "$work" "$out"
  mkdir -p "$work"
  local common=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_PREFIX_PATH="$out")
  { cmake -S "$zycore" -B "$work/zycore" "${common[@]}" -DZYCORE_BUILD_SHARED_LIB=OFF \
      -DZYCORE_BUILD_EXAMPLES=OFF -DZYCORE_BUILD_TESTS=OFF &&
    cmake --build "$work/zycore" -j "$(nproc)" && cmake --install "$work/zycore" &&
    cmake -S "$zydis" -B "$work/zydis" "${common[@]}" -DZYAN_SYSTEM_ZYCORE=ON -DZycore_DIR="$out/lib/cmake/zycore" \
      -DCMAKE_C_FLAGS="-I$out/include" -DZYDIS_BUILD_SHARED_LIB=OFF -DZYDIS_BUILD_EXAMPLES=OFF \
      -DZYDIS_BUILD_TOOLS=OFF -DZYDIS_BUILD_MAN=OFF -DZYDIS_BUILD_DOXYGEN=OFF -DZYDIS_BUILD_TESTS=OFF &&
    cmake --build "$work/zydis" -j "$(nproc)" && cmake --install "$work/zydis"; } >"$work.log" 2>&1 ||
    { tail -n 30 "$work.log" >&2; echo "setup: building Zydis for MinGW-w64 failed" >&2; return 1; }
  [ -f "$out/lib/libZydis.a" ] && [ -f "$out/lib/libZycore.a" ] ||
    { echo "setup: the Zydis build left no static libraries in $out/lib" >&2; return 1; }
  echo "$(basename "$zydis") $(basename "$zycore")" >"$out/VERSION"
  rm -rf "$work" "$work.log"
}

# Lavapipe from the backports suite, fetched with an apt configuration of our own (its own
# source list, package lists and cache under $deps/lavapipe/apt) so that the machine's
# packages and apt state stay as they are, unpacked into $deps/lavapipe/root. Its ICD file
# is rewritten to name the unpacked library by its absolute path; the library runs on the
# machine's own libdrm and LLVM (those of Debian 12's mesa-vulkan-drivers).
fetch_lavapipe() {
  local out="$deps/lavapipe"
  local lib="$out/root/usr/lib/x86_64-linux-gnu/libvulkan_lvp.so"
  [ -f "$out/lvp_icd.json" ] && [ -f "$lib" ] && return 0
  local apt="$out/apt"
  rm -rf "$out"
  mkdir -p "$apt/sources.list.d" "$apt/preferences.d" "$apt/lists/partial" "$apt/cache/archives/partial" \
    "$apt/download"
  derived_entry deb "$backports" >"$apt/sources.list" || return 1
  cat >"$apt/apt.conf" <<CONF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::Etc::Preferences "$apt/preferences";
Dir::Etc::PreferencesParts "$apt/preferences.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
APT::Sandbox::User "root";
CONF
  echo "setup: fetching lavapipe from $backports"
  (export APT_CONFIG="$apt/apt.conf"
   apt-get update -qq >"$apt/log" 2>&1 &&
     cd "$apt/download" && apt-get download -qq "mesa-vulkan-drivers/$backports" >>"$apt/log" 2>&1) || {
    tail -n 20 "$apt/log" >&2
    echo "setup: fetching mesa-vulkan-drivers/$backports failed" >&2
    return 1
  }
  local deb
  deb=$(find "$apt/download" -maxdepth 1 -name 'mesa-vulkan-drivers_*.deb' | head -n 1)
  [ -n "$deb" ] && dpkg-deb -x "$deb" "$out/root" && [ -f "$lib" ] || {
    echo "setup: unpacking $(basename "${deb:-mesa-vulkan-drivers}") gave no lavapipe" >&2
    return 1
  }
  sed "s|\"library_path\": *\"[^\"]*\"|\"library_path\": \"$lib\"|" \
    "$out/root/usr/share/vulkan/icd.d/lvp_icd.json" >"$out/lvp_icd.json.new"
  grep -q "\"$lib\"" "$out/lvp_icd.json.new" || { echo "setup: lavapipe's ICD file names no library" >&2; return 1; }
  dpkg-deb -f "$deb" Version >"$out/VERSION"
  rm -rf "$apt/download" "$apt/cache"
  mv "$out/lvp_icd.json.new" "$out/lvp_icd.json"
}

build_imgui
install_mingw_winrt_headers
build_sdl3
build_vkd3d_shader
build_vkd3d_shader_mingw
build_zydis_mingw
fetch_lavapipe
