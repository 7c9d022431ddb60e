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

# The Vulkan driver Direct3D 12 draws on under Wine. Wine's Direct3D 12 binds textures only
# through descriptor indexing: the machine's own driver is used when a real GPU's driver has
# it, otherwise the lavapipe (software) that set-up fetched. A driver named by the caller
# (VK_ICD_FILENAMES) is kept.
deps="${HVN_DEPS_DIR:-$HOME/.cache/halvern-deps}"
lavapipe="$deps/lavapipe/lvp_icd.json"
if [ -n "${VK_ICD_FILENAMES:-}" ]; then
  echo "run: Vulkan driver $VK_ICD_FILENAMES, as VK_ICD_FILENAMES names it"
else
  # One line per device: its type, whether it has descriptor indexing, its name.
  devices=$(timeout 30 vulkaninfo 2>/dev/null | awk '
    /^GPU[0-9]+:/ { gpu = $1; order[++n] = gpu }
    /^[ \t]*deviceType *=/ && !(gpu in type) { type[gpu] = $NF }
    /^[ \t]*deviceName *=/ && !(gpu in name) { sub(/^[^=]*= */, ""); name[gpu] = $0 }
    /VK_EXT_descriptor_indexing/ { indexing[gpu] = 1 }
    END { for (i = 1; i <= n; ++i) { g = order[i]; print type[g], indexing[g] + 0, name[g] } }' || true)
  capable=$(echo "$devices" | awk '$1 != "" && $1 != "PHYSICAL_DEVICE_TYPE_CPU" && $2 == 1' | head -n 1)
  gpu=$(echo "$devices" | awk '$1 != "" && $1 != "PHYSICAL_DEVICE_TYPE_CPU"' | head -n 1)
  if [ -n "$capable" ]; then
    echo "run: Vulkan driver of the machine, for $(echo "$capable" | cut -d' ' -f3-): a GPU with descriptor indexing"
  elif [ -f "$lavapipe" ]; then
    if [ -n "$gpu" ]; then
      why="the machine's GPU ($(echo "$gpu" | cut -d' ' -f3-)) lacks descriptor indexing"
    elif [ -n "$devices" ]; then
      why="the machine has no GPU driver, only software ($(echo "$devices" | head -n 1 | cut -d' ' -f3-))"
    else
      why="vulkaninfo names no device"
    fi
    echo "run: Vulkan driver lavapipe of set-up ($lavapipe): $why"
    export VK_ICD_FILENAMES="$lavapipe"
    # On lavapipe a real shader-visible descriptor heap takes seconds to create.
    export VKD3D_CONFIG="${VKD3D_CONFIG:-virtual_heaps}"
  else
    echo "run: Vulkan driver of the machine, though no GPU with descriptor indexing was found and $lavapipe is missing: textures may not show"
  fi
fi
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
  # The screen's authority file in the build tree: left to itself xvfb-run makes a folder for it
  # in /tmp, which stays behind when the run is stopped from outside.
  exec xvfb-run -a -f "$PWD/xvfb-auth" "$top/cmake/wine-run.sh" "$exe" "$@"
fi
exec "$top/cmake/wine-run.sh" "$exe" "$@"
