#pragma once
// What the virtual tables of the world-object classes hold from their bases. A class over
// WorldObject keeps the base's damage entry (29) unless it replaces it, and the base's member
// accessors (34 motion, 37 attachment, 38 render part, 40 hit points), bound at the base's own
// entries; its component list (41) is the base's owned-object list at +180. A slot whose routine lives at a place of the image nothing names answers from the
// record: a member the class keeps at a fixed offset is its address there. Each table
// instantiates the stand-ins with itself as the template argument, so that each logs its own
// first run.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/context.h"
#include "title/core/entries.h"
#include "title/core/game_object.h"
#include "title/world/entries.h"
#include "title/world/world_table_slots.h"

namespace world {

inline constexpr uint32_t kTableSlotSetHeading = 2, kTableSlotDamage = 29, kTableSlotMotion = 34, kTableSlotModel = 35,
                          kTableSlotAttachment = 37, kTableSlotRenderPart = 38, kTableSlotHitPoints = 40,
                          kTableSlotComponents = 41;
// GroupObject's members: the render part at +88 and the component list at +136.
inline constexpr uint32_t kGroupRenderPartAt = 88, kGroupComponentsAt = 136;

// WorldObject's component list, the owned-object list it builds at +180.
inline constexpr uint32_t kWorldComponentsAt = 180;
template <uint32_t Table>
uint32_t WorldTableComponents(uint32_t self) {
  return self + kWorldComponentsAt;
}
// Slot 2: the heading goes through the base's indexed setter, which keeps the world index current.
template <uint32_t Table>
void WorldTableSetHeading(X86Context& c, uint32_t self, int32_t heading) {
  core::kSetIndexedShort4(c, self, uint32_t(heading));
}

// The render part and the component list of a class over GroupObject.
template <uint32_t Table>
uint32_t GroupTableRenderPart(uint32_t self) {
  return self + kGroupRenderPartAt;
}
template <uint32_t Table>
uint32_t GroupTableComponents(uint32_t self) {
  return self + kGroupComponentsAt;
}

// The deleting destructor of a class with no known routine of its own for it: the
// destructor the class runs (the base's, for a class with none of its own), then the block goes
// back when flag bit 0 asks.
template <uint32_t Table>
uint32_t GroupTableDelete(X86Context& c, uint32_t self, uint32_t flags) {
  kGroupObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

}  // namespace world

// The WorldObject base's damage entry and member accessors.
#define HVN_WORLD_OBJECT_DAMAGE_SLOT                                                                     \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self, uint32_t record)>(::world::kTableSlotDamage,      \
                                                                         "WorldObject::LivingObjectStep", \
                                                                         0xDBD5E)
#define HVN_WORLD_OBJECT_MEMBER_SLOTS                                                                              \
  ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(::world::kTableSlotMotion, "WorldObject::Motion",       \
                                                            0xD9E88),                                              \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(::world::kTableSlotAttachment,                     \
                                                                "WorldObject::Attachment", 0xD9ED0),              \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(::world::kTableSlotRenderPart,                     \
                                                                "WorldObject::RenderPart", 0xCD614),              \
      ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(::world::kTableSlotHitPoints,                      \
                                                                "WorldObject::HitPoints", 0xD9E8F)

// One slot of a table, with the contract every game object's table has there.
#define HVN_WORLD_SLOT_DELETE(name, ...)                                                            \
  ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(::core::kSlotDelete, name, \
                                                                            ##__VA_ARGS__)
#define HVN_WORLD_SLOT_UPDATE(name, ...) \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self)>(::core::kSlotUpdate, name, ##__VA_ARGS__)
#define HVN_WORLD_SLOT_DRAW(name, ...) \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self)>(::core::kSlotDraw, name, ##__VA_ARGS__)
#define HVN_WORLD_SLOT_CONTACT(name, ...)                                                                \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self, uint32_t code, uint32_t other)>(::core::kSlotContact, \
                                                                                       name, ##__VA_ARGS__)
#define HVN_WORLD_SLOT_DAMAGE(name, ...)                                                                        \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self, uint32_t record)>(::world::kTableSlotDamage, name, \
                                                                         ##__VA_ARGS__)
#define HVN_WORLD_SLOT_MEMBER(slot, name, ...) \
  ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(slot, name, ##__VA_ARGS__)
#define HVN_WORLD_SLOT_MOVE_TO(name) \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self, uint32_t position)>(::core::kSlotMoveTo, name " slot 0 (move to)")
#define HVN_WORLD_SLOT_SET_HEADING(name)                                                           \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self, int32_t heading)>(::world::kTableSlotSetHeading, \
                                                                        name " slot 2 (set heading)")
#define HVN_WORLD_SLOT_SET_RADIUS(name)                                                        \
  ::guest::Slot<::guest::Thiscall, void(uint32_t self, float radius)>(::core::kSlotSetRadius, \
                                                                     name " slot 4 (set radius)")
#define HVN_WORLD_SLOT_SCALE(name) \
  ::guest::Slot<::guest::Thiscall, double(uint32_t self)>(::core::kSlotScale, name " slot 15 (scale)")
#define HVN_WORLD_SLOT_POSITION(name) \
  ::guest::Slot<::guest::Thiscall, uint32_t(uint32_t self)>(::core::kSlotPosition, name " slot 1 (position)")
#define HVN_WORLD_SLOT_HEADING(name) \
  ::guest::Slot<::guest::Thiscall, uint16_t(uint32_t self)>(::core::kSlotHeading, name " slot 3 (heading)")
#define HVN_WORLD_SLOT_RADIUS(name) \
  ::guest::Slot<::guest::Thiscall, double(uint32_t self)>(::core::kSlotRadius, name " slot 5 (radius)")
#define HVN_WORLD_SLOT_HEIGHT(name) \
  ::guest::Slot<::guest::Thiscall, double(uint32_t self)>(::core::kSlotHeight, name " slot 7 (height)")
