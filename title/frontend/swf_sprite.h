#pragma once
// The sprite character: owns one timeline and forwards the display list's calls to it.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace frontend {

// The front end's clock, set from the elapsed time at every update.
GUEST_UNLOCATED_GLOBAL(uint32_t, SwfCurrentTime, 30, 0x48000, 0);

struct SwfSpriteOps {
  static uint32_t Construct(X86Context& c, uint32_t self, uint16_t id, uint16_t frameCount);
  static uint32_t Clone(X86Context& c, uint32_t self, uint32_t source, uint32_t name);
  static uint32_t Name(uint32_t self);
  static void Tick(X86Context& c, uint32_t self);
  static uint32_t HandleEvent(X86Context& c, uint32_t self, int32_t event);
  static void Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform);
  static void ApplyAlpha(uint32_t self, uint32_t transform);
  static void Rewind(X86Context& c, uint32_t self);
  static void ClearDisplay(X86Context& c, uint32_t self);
  static void Release(X86Context& c, uint32_t self);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t Vtable();
};

}  // namespace frontend
