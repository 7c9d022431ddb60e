#pragma once
// The stack of draw contexts: which display list, and which of its entries, is being drawn at
// each level of sprite nesting, with that level's matrix and colour transform. The clip-mask
// cache is dropped whenever the stack moves.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/swf_records.h"

namespace frontend {

struct SwfDrawContext {
  uint32_t displayList;                // +0
  SwfMatrix matrix;                    // +4
  SwfColorTransform colorTransform;    // +28  only the eight terms are copied in and out
  uint32_t entry;                      // +64
};
static_assert(sizeof(SwfDrawContext) == 68 && offsetof(SwfDrawContext, colorTransform) == 28 &&
              offsetof(SwfDrawContext, entry) == 64);

inline constexpr uint32_t kSwfDrawContextCount = 128;
// The context records, bottom first.
GUEST_DATA(SwfDisplayRecords, 0x468168, kSwfDrawContextCount * sizeof(SwfDrawContext));

GUEST_UNLOCATED_GLOBAL(uint32_t, SwfCurrentContext, 30, 0x18000, SwfDisplayRecords);
GUEST_UNLOCATED_GLOBAL(uint32_t, SwfMaskContext, 30, 0x18004, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, SwfMaskDepth, 30, 0x18008, -1);

struct SwfDrawContextOps {
  static void Init();
  static void Reset(uint32_t list, uint32_t matrix, uint32_t transform);
  // False, with nothing changed, when every record is in use: the caller then draws nothing.
  static uint8_t Push(uint32_t list, uint32_t entry, uint32_t matrix, uint32_t transform);
  static void Pop(uint32_t unused, uint32_t matrix, uint32_t transform);
};

}  // namespace frontend
