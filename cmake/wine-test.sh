#!/bin/sh
# Runs a Windows test program under Wine: ctest's emulator in the Windows build.
# Direct3D 12 draws on lavapipe, Mesa's software Vulkan driver, from the copy that
# scripts/setup.sh fetches from Debian 12's backports (Debian 12's own lacks the descriptor
# indexing that Wine's Direct3D 12 needs to bind any texture). With it Wine's vkd3d keeps its
# descriptor heaps virtual: creating a real shader-visible heap on it takes seconds.
# A driver named by the caller (VK_ICD_FILENAMES) is kept.
deps="${HVN_DEPS_DIR:-$HOME/.cache/halvern-deps}"
if [ -z "${VK_ICD_FILENAMES:-}" ] && [ -f "$deps/lavapipe/lvp_icd.json" ]; then
  export VK_ICD_FILENAMES="$deps/lavapipe/lvp_icd.json"
  export VKD3D_CONFIG="${VKD3D_CONFIG:-virtual_heaps}"
fi
# Shaders compile with the build's test-dlls/d3dcompiler_47.dll (vkd3d-shader, as the program's
# own compiler and the native tests compile them) rather than Wine's own, which refuses most
# generated texts. Wine looks for a library in the program's folder first, then in the system
# folder, where its own stands (and the path, after that, is never reached), so the test
# program's folder gets a link to it, put in place by renaming so that test programs starting
# beside each other never see it missing; the load order prefers it. The program tests copy it
# beside the copies of halvern.exe they start. Never in the build tree's top folder, which holds the
# program that scripts/run.sh starts, with its own compiler (halvern_hlsl.dll) beside it and
# Wine's in the system folder. The build tree is the current
# directory's nearest ancestor holding CMakeCache.txt, as for the prefix.
tree=$(pwd)
while [ "$tree" != "/" ] && [ ! -f "$tree/CMakeCache.txt" ]; do tree=$(dirname "$tree"); done
compiler="$tree/test-dlls/d3dcompiler_47.dll"
program_dir=$(cd "$(dirname "$1")" 2>/dev/null && pwd)
case "$program_dir" in
  "$tree"/*)
    if [ -f "$compiler" ]; then
      link="$program_dir/d3dcompiler_47.dll"
      if [ "$(readlink "$link" 2>/dev/null)" != "$compiler" ]; then
        ln -sf "$compiler" "$link.$$" && mv -f "$link.$$" "$link"
      fi
      export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};d3dcompiler_47=n,b"
    fi
    ;;
esac
exec "$(dirname "$0")/wine-run.sh" "$@"
