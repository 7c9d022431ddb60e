#pragma once
// PickupObject: the base of the collectable items. It rests on the floor (or at its own
// height above it) and bobs, can be thrown up when dropped, waits out a pickup delay and is
// offered to each living player's hero that touches it (the item class's slot 44 decides).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/entries.h"

namespace world {

inline constexpr uint32_t kPickupObjectVtable = 0x1C197C;
inline constexpr uint32_t kPickupObjectSize = 168;

struct PickupObject {
  core::GameObject base;  // +0
  uint8_t active;         // +88  the last activation test
  uint8_t pad89[7];       // +89
  uint8_t renderPart[48]; // +96  MemberA; slot 38
  uint8_t inFlight;       // +144 1 while thrown up
  uint8_t pad145[3];      // +145
  float baseHeight;       // +148 placement height
  float restHeight;       // +152 bobbing centre and landing height
  float speed;            // +156 vertical speed in flight
  int32_t delay;          // +160 update steps before the touch test begins
  uint16_t bobPhase;      // +164
  uint16_t pad166;        // +166

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Launch(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void Fall(X86Context& c, uint32_t self);
  static void Bob(X86Context& c, uint32_t self);
};
static_assert(sizeof(PickupObject) == kPickupObjectSize);
static_assert(offsetof(PickupObject, active) == 88 && offsetof(PickupObject, renderPart) == 96 &&
              offsetof(PickupObject, inFlight) == 144 && offsetof(PickupObject, baseHeight) == 148 &&
              offsetof(PickupObject, restHeight) == 152 && offsetof(PickupObject, speed) == 156 &&
              offsetof(PickupObject, delay) == 160 && offsetof(PickupObject, bobPhase) == 164);

inline PickupObject& PickupObjectAt(uint32_t self) { return memory::Ref<PickupObject>(self); }

// The base's operations as the item classes call them.
inline constexpr guest::Entry<0xCD8DF, guest::Thiscall, uint32_t(uint32_t self, uint32_t name, float x, float y, float z)>
    kPickupConstruct;
inline constexpr guest::Entry<0xCD5FB, guest::Thiscall, void(uint32_t self)> kPickupDestroy;
inline constexpr guest::Entry<0xCDADC, guest::Thiscall, void(uint32_t self)> kPickupUpdate;

// The living players' heroes that touch pickups: the count, the list of their slot numbers
// and each PlayerSlot's hero word.
inline constexpr uint32_t kPickupHeroWord = 0x44A88C;
inline constexpr uint32_t kPickupHeroStride = 184;
inline uint32_t PickupHeroOfSlot(uint32_t slot) { return memory::Load32(kPickupHeroWord + kPickupHeroStride * slot); }

}  // namespace world
