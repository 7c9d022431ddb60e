#pragma once
// NpcType12, a game object with a render part and nothing else (the displayed-model type of
// the character factory), and HoveringObject on it: dropped above another object, it falls
// to its resting height, then bobs, turns and is picked up by the nearer hero that comes close.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kNpcType12Vtable = 0x1C5D4C;
inline constexpr uint32_t kNpcType12Size = 136;
inline constexpr uint32_t kHoveringObjectVtable = 0x1C5EEC;
inline constexpr uint32_t kHoveringObjectSize = 160;

struct NpcType12 {
  core::GameObject base;  // +0
  uint8_t render[48];     // +88 MemberA

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // NpcType12::NpcType12
  static void Destroy(X86Context& c, uint32_t self);  // NpcType12::~NpcType12
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(NpcType12) == kNpcType12Size && offsetof(NpcType12, render) == 88);

struct HoveringObject {
  NpcType12 base;     // +0
  float restX;        // +136
  float restY;        // +140
  float restHeight;   // +144
  float fallSpeed;    // +148
  uint8_t falling;    // +152
  uint8_t taken;      // +153
  uint8_t pad154[6];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // HoveringObject::HoveringObject
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  // The full word: 1 when the object's low state lacks 0x100000, else 0x100000 (callers read al).
  static uint32_t TestStateBit20(X86Context& c, uint32_t self, uint32_t object);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  // Slot 25: the hero that came close takes the object.
  static void PickUp(X86Context& c, uint32_t self, uint32_t unused, uint32_t hero);
};
static_assert(sizeof(HoveringObject) == kHoveringObjectSize && offsetof(HoveringObject, restX) == 136 &&
              offsetof(HoveringObject, fallSpeed) == 148 && offsetof(HoveringObject, falling) == 152 &&
              offsetof(HoveringObject, taken) == 153);

// A hovering object above `source` (0 gives 0).
uint32_t SpawnHoveringObject(X86Context& c, uint32_t source);

}  // namespace world
