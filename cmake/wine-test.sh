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
exec "$(dirname "$0")/wine-run.sh" "$@"
