#pragma once
// The shared drawing of an object through its render part and the shared per-frame update:
// every placed object, whatever its class, calls these from its own virtual operations.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace world {

// The step record UpdateObjectFrame hands to an object's members, built by its caller
// (usually on the stack). The members may fill in the displacement and the turn before the
// update applies them.
struct MotionStep {
  uint32_t object;           // +0
  float scale;               // +4   1.0 (the image's unit constant)
  math::Vec3f displacement;  // +8
  int16_t turn;              // +20  heading change, Angle16 units
  uint16_t pad22;            // +22
  uint32_t flags;            // +24  bit 0 became active this step, bit 1 stopped being active
};
static_assert(sizeof(MotionStep) == 28 && offsetof(MotionStep, displacement) == 8 &&
              offsetof(MotionStep, turn) == 20 && offsetof(MotionStep, flags) == 24);

// At most this many glow sprites per object and frame.
inline constexpr int32_t kGlowSpriteLimit = 50;
// The fixed seed that makes the glow choose the same sections in every frame.
inline constexpr uint32_t kGlowSeed = 0xFCAE9A52;
// A state bit (low word) that makes the next draw flash white once.
inline constexpr uint32_t kFlashBit = 0x400000;

void UpdateRenderPart(X86Context& c, uint32_t object, uint32_t matrix, uint32_t drawArgument, uint32_t shadowArgument);
void PrepareObjectRender(X86Context& c, uint32_t object, uint32_t drawArgument, uint32_t shadowArgument);
void DimRenderPartColors(X86Context& c, uint32_t object);
uint8_t UpdateObjectFrame(X86Context& c, uint32_t object, uint32_t step);

}  // namespace world
