#pragma once
// LinkedObjectDispenser, a world object with an animated model and a second base through which
// a slot spawner links objects to it. Each release plays its opening animations once, puts the
// first linked object down just in front of it facing outward, marks it, gives it a component
// and drops the link.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/world/world_object.h"

namespace world {

inline constexpr uint32_t kLinkedObjectDispenserVtable = 0x1C6DD4;
inline constexpr uint32_t kLinkedObjectDispenserTargetVtable = 0x1C6DC4;
inline constexpr uint32_t kDispenserTargetOffset = 248;

struct LinkedObjectDispenser {
  WorldObject base;        // +0
  uint32_t targetVtable;   // +248 SlotSpawnTarget part
  uint32_t linked;         // +252 LinkList: the objects spawned for this target
  uint32_t secondList;     // +256 LinkList
  uint8_t targetByte;      // +260
  uint8_t pad261[3];
  int32_t slot;            // +264 ObjectSlotTable slot, -1 = none
  uint8_t holder[444];     // +268 AnimatedPartHolder (slot 35)
  uint32_t propertyText;   // +712
  uint8_t opened;          // +716 the opening animations have played
  uint8_t pad717[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties, uint32_t heading);  // LinkedObjectDispenser::LinkedObjectDispenser
  static uint32_t GetPropertyText(uint32_t part);
  static uint32_t GetModel(uint32_t self);
  static void Destroy(X86Context& c, uint32_t self);  // LinkedObjectDispenser::~LinkedObjectDispenser
  static void Release(X86Context& c, uint32_t part);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(LinkedObjectDispenser) == 720 && offsetof(LinkedObjectDispenser, linked) == 252 &&
              offsetof(LinkedObjectDispenser, slot) == 264 && offsetof(LinkedObjectDispenser, holder) == 268 &&
              offsetof(LinkedObjectDispenser, propertyText) == 712 && offsetof(LinkedObjectDispenser, opened) == 716);

}  // namespace world
