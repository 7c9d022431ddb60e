#pragma once
// DamageableProp: a GameObject level entity with its own animated-part holder, a render
// part, a pair of hit points and a list of owned objects. Hits only set state-mask bits (a
// strong-hit bit and the destroyed group); whoever watches the mask acts on them.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/hit_point_members.h"

namespace world {

inline constexpr uint32_t kDamageablePropVtable = 0x1C2C0C;
inline constexpr uint32_t kDamageablePropSize = 456;

struct DamageableProp {
  core::GameObject base;       // +0
  uint8_t partHolder[296];     // +88  AnimatedPartHolder2: receives every step record
  uint8_t renderPart[48];      // +384 MemberA; slot 38
  ValuePair hitPoints;         // +432 slot 40
  uint8_t ownedObjects[12];    // +444 OwnedObjectList

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // DamageableProp::DamageableProp
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t RenderPart(uint32_t self);
  static uint32_t HitPoints(uint32_t self);
  static uint32_t OwnedObjects(uint32_t self);
  static void TakeHit(X86Context& c, uint32_t self, uint32_t record);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static uint32_t WriteState(X86Context& c, uint32_t self, uint32_t buffer);
  static uint32_t ReadState(X86Context& c, uint32_t self, uint32_t buffer);
};
static_assert(sizeof(DamageableProp) == kDamageablePropSize);
static_assert(offsetof(DamageableProp, partHolder) == 88 && offsetof(DamageableProp, renderPart) == 384 &&
              offsetof(DamageableProp, hitPoints) == 432 && offsetof(DamageableProp, ownedObjects) == 444);

// Moves the object into or out of the active list by its distance to the viewers (the
// controller's activation range, at least the least radius) and answers the step's
// activation flags: 1 when it became active, 2 when it stopped being active.
uint32_t UpdateActivationFlags(X86Context& c, uint32_t self);

// State bits (low word) the prop sets: on construction, on a strong hit, when used up.
inline constexpr uint32_t kPropStateBit = 0x1000;
inline constexpr uint32_t kPropStrongHit = 0x400000;
inline constexpr uint32_t kPropUsedUp = 0x2800200;

}  // namespace world
