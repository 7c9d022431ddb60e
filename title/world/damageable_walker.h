#pragma once
// DamageableWalker: a placed object that walks under a scripted walker controller and has hit
// points with a flag word. Hits mark its state mask as they do a damageable prop's and are
// passed on to the controller; its saved state keeps the animation it was playing, and a
// walker saved in its final animation comes back finished.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/hit_point_members.h"
#include "title/world/walker_controllers.h"

namespace world {

inline constexpr uint32_t kDamageableWalkerVtable = 0x1C2B54;
inline constexpr uint32_t kDamageableWalkerSize = 816;

struct DamageableWalker {
  core::GameObject base;                // +0
  ScriptedWalkerController controller;  // +88  slot 35
  uint8_t renderPart[48];               // +656 MemberA; slot 38
  uint8_t scripts[64];                  // +704 ScriptRefPair
  MemberG hitPoints;                    // +768 slot 40
  uint8_t ownedObjects[12];             // +800 OwnedObjectList
  uint32_t pad812;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // DamageableWalker::DamageableWalker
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
static_assert(sizeof(DamageableWalker) == kDamageableWalkerSize);
static_assert(offsetof(DamageableWalker, controller) == 88 && offsetof(DamageableWalker, renderPart) == 656 &&
              offsetof(DamageableWalker, scripts) == 704 && offsetof(DamageableWalker, hitPoints) == 768 &&
              offsetof(DamageableWalker, ownedObjects) == 800);

// State bits (low word): named after one of the two keys; restored in the final animation.
inline constexpr uint32_t kWalkerNamedBit = 0x2000;
inline constexpr uint32_t kWalkerRestoredFinished = 0x2A00200;
// The animation a walker ends in.
inline constexpr uint32_t kWalkerFinalAnimation = 18;

}  // namespace world
