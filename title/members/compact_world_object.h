#pragma once
// CompactWorldObject, a light placed level object: a game object with a render part, a held-by
// member, a motion member, a value pair and a component list, but no world-object base. It
// starts resting, is drawn through its render part and can break into one piece per model part.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/members/member_a.h"
#include "title/members/member_b.h"
#include "title/members/member_d.h"
#include "title/members/owned_object_list.h"
#include "title/world/hit_point_members.h"

namespace members {

inline constexpr uint32_t kCompactWorldObjectVtable = 0x1C7E64;

struct CompactWorldObject {
  core::GameObject base;       // +0
  MemberA render;              // +88
  MemberD heldBy;              // +136
  MemberB motion;              // +148
  world::ValuePair value;      // +172
  OwnedObjectList components;  // +184
  uint8_t breakable;           // +196 BreakApart does nothing while it is 0
  uint8_t byte197;             // +197
  uint8_t pad198[2];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // CompactWorldObject::CompactWorldObject
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Draw(X86Context& c, uint32_t self);
  static uint8_t SharesGroupWith(X86Context& c, uint32_t self, uint32_t object);
  static void Update(X86Context& c, uint32_t self);
  static void BreakApart(X86Context& c, uint32_t self);
  static void TakeDamage(X86Context& c, uint32_t self, uint32_t record);
  static void HitEffect(X86Context& c, uint32_t self);
  static void Shatter(X86Context& c, uint32_t self, uint32_t mode, float amount, uint32_t attacker);
  static void ShatterByHero(X86Context& c, uint32_t self);
};
static_assert(sizeof(CompactWorldObject) == 200 && offsetof(CompactWorldObject, render) == 88 &&
              offsetof(CompactWorldObject, heldBy) == 136 && offsetof(CompactWorldObject, motion) == 148 &&
              offsetof(CompactWorldObject, value) == 172 && offsetof(CompactWorldObject, components) == 184 &&
              offsetof(CompactWorldObject, breakable) == 196 && offsetof(CompactWorldObject, byte197) == 197);

// The static pieces of a break: one per set bit of the render part's model mask, each placed
// with the object's own transform.
void CompactWorldObjectStaticPieces(X86Context& c, uint32_t self);

// Returns at once, removing its two stack arguments.
void IgnoreTwoArguments(uint32_t self, uint32_t a, uint32_t b);

}  // namespace members
