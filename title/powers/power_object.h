#pragma once
// The short-lived animated model some powers put into the world: a game object with its own
// model and animation that moves by a fixed displacement each update, faces against it, and
// is retired once nothing draws it any more.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace powers {

struct PowerObject {
  uint32_t vtable;
  uint8_t base[84];            // the rest of the GameObject
  uint8_t colour[3];           // +88 colour offsets of the drawing
  uint8_t drawLevel;           // +91
  uint32_t pad92;
  uint8_t render[48];          // +96 MemberA
  uint8_t player[8];           // +144 AnimationPlayer (byte +146 set to 1)
  uint32_t animationItem;      // +152
  uint32_t pad156;
  float playerRateA;           // +160
  uint32_t pad164;
  float playerRateB;           // +168
  uint8_t pad172[8];
  uint16_t playerFlags;        // +180
  uint16_t pad182;
  math::Vec3f displacement;    // +184 added each update
  int32_t keepAlive;           // +196 tick of the last drawing; -1 before the first update
  uint32_t animationName;      // +200
  uint32_t pad204;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t position, uint32_t displacement, float parameter,
                            uint32_t animation, uint32_t model, uint32_t pack, uint32_t altItem, uint32_t altPack,
                            uint32_t w88);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
};
static_assert(sizeof(PowerObject) == 208 && offsetof(PowerObject, colour) == 88 &&
              offsetof(PowerObject, render) == 96 && offsetof(PowerObject, player) == 144 &&
              offsetof(PowerObject, animationItem) == 152 && offsetof(PowerObject, playerRateB) == 168 &&
              offsetof(PowerObject, playerFlags) == 180 && offsetof(PowerObject, displacement) == 184 &&
              offsetof(PowerObject, keepAlive) == 196 && offsetof(PowerObject, animationName) == 200);

inline constexpr uint32_t kPowerObjectVtable = 0x1BDD8C;
inline constexpr uint32_t kPowerObjectName = 0x1BDE54;
inline constexpr uint32_t kPowerObjectsSuppressed = 0x2C301C;  // byte: no objects are spawned while set

uint32_t SpawnPowerObject(X86Context& c, uint32_t position, uint32_t displacement, float parameter,
                          uint32_t animation, uint32_t model, uint32_t pack, uint32_t altItem, uint32_t altPack,
                          uint32_t w88);

}  // namespace powers
