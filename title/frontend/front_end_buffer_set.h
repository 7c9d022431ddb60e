#pragma once
// The front end's static set of four buffers, given back when the set is destroyed.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"

namespace frontend {

struct FrontEndBufferSet {
  uint32_t word0;       // +0
  uint32_t word4;       // +4
  uint32_t buffers[4];  // +8..+20, each an uncounted allocation or 0
  uint32_t word24;      // +24
  uint32_t word28;      // +28
  uint32_t word32;      // +32
  uint32_t word36;      // +36
  uint32_t word40;      // +40

  // FrontEndBufferSet::~FrontEndBufferSet
  static void Destruct(X86Context& c, uint32_t self);
};
static_assert(sizeof(FrontEndBufferSet) == 44 && offsetof(FrontEndBufferSet, buffers) == 8 &&
              offsetof(FrontEndBufferSet, word36) == 36);

inline constexpr uint32_t kFrontEndBufferSet = 0x4680FC;
// FrontEndBufferSet::~FrontEndBufferSet (); start-up's exit list names it for the set above.
inline constexpr uint32_t kFrontEndBufferSetDestructAt = dispatch::TitleEntry(30, 0xF60);

}  // namespace frontend
