// The game objects of the power layer with tables of their own in the image: each class's
// deleting destructor (slot 20), per-step update (22) and draw (23) where it gives them, at the
// slots the object passes and an object's deletion call on every game object. The fire-ball
// projectile also takes its contacts through slot 25, where the sweep reports them, and keeps its
// base's motion member accessor at slot 34. The slots the objects' own code calls on themselves
// hold routines of the image nothing names and stand in from the game object's record: the
// wall's position, radius (its half length) and height, which its update and its sparks read;
// the projectile's move, position, heading and its setter, and radius (the trail's half width),
// which its flight, its catch and its trail use; the spawned power object's and the swarm's
// move, position, radius setter and scale and their render parts.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object.h"
#include "title/core/game_object_slots.h"
#include "title/powers/power28.h"
#include "title/powers/power33.h"
#include "title/powers/power45.h"
#include "title/powers/power_object.h"

namespace powers {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kSwarmTable = 0x1BE5EC;
constexpr uint32_t kSwarmRenderPart = 120;
constexpr uint32_t kProjectileMotionSlot = 34;
constexpr uint32_t kObjectSetHeadingSlot = 2;
constexpr uint32_t kWallTable = kCageWallVtable, kProjectileTable = kPower28ProjectileVtable;

constexpr auto Delete(const char* name, uint32_t entry) {
  return Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(core::kSlotDelete, name, entry);
}
constexpr auto Update(const char* name, uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self)>(core::kSlotUpdate, name, entry);
}
constexpr auto Draw(const char* name, uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self)>(core::kSlotDraw, name, entry);
}
// The game object's own operations, as every object's table has them.
constexpr auto MoveTo(const char* name) {
  return Slot<Thiscall, void(uint32_t self, uint32_t position)>(core::kSlotMoveTo, name);
}
constexpr auto Position(const char* name) { return Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotPosition, name); }
constexpr auto SetHeading(const char* name) {
  return Slot<Thiscall, void(uint32_t self, uint32_t heading)>(kObjectSetHeadingSlot, name);
}
constexpr auto Heading(const char* name) { return Slot<Thiscall, uint16_t(uint32_t self)>(core::kSlotHeading, name); }
constexpr auto Radius(const char* name) { return Slot<Thiscall, double(uint32_t self)>(core::kSlotRadius, name); }
constexpr auto Height(const char* name) { return Slot<Thiscall, double(uint32_t self)>(core::kSlotHeight, name); }

// The render part the spawned object and the swarm ask of themselves.
constexpr auto RenderPart(const char* name) {
  return Slot<Thiscall, uint32_t(uint32_t self)>(core::kSlotRender, name);
}

GUEST_IMAGE_VTABLE(kPowerObjectVtable, "PowerObject", Delete("PowerObject::DeletingDestructor", 0x9CA91),
                   Update("PowerObject::Update", 0x9BCFA), Draw("PowerObject::Draw", 0x9BB90),
                   MoveTo("PowerObject slot 0 (move to)"),
                   Position("PowerObject slot 1 (position)"),
                   Slot<Thiscall, void(uint32_t self, float radius)>(core::kSlotSetRadius,
                                                                    "PowerObject slot 4 (set radius)"),
                   Slot<Thiscall, double(uint32_t self)>(core::kSlotScale, "PowerObject slot 15 (scale)"),
                   RenderPart("PowerObject slot 38 (render part)"));
GUEST_IMAGE_VTABLE(kSwarmTable, "Power54Swarm", Delete("Power54SwarmDeletingDestructor", 0xA5767),
                   Update("Power54SwarmUpdate", 0xA5446), Draw("Power54SwarmDraw", 0xA3AFE),
                   MoveTo("Power54Swarm slot 0 (move to)"), RenderPart("Power54Swarm slot 38 (render part)"));
GUEST_IMAGE_VTABLE(kCageWallVtable, "CageWall", Position("CageWall slot 1 (position)"),
                   Radius("CageWall slot 5 (half length)"), Height("CageWall slot 7 (height)"),
                   Delete("CageWall::DeletingDestructor", kCageWallDeletingDestructorAt),
                   Update("CageWall::Update", kCageWallUpdateAt));
GUEST_IMAGE_VTABLE(
    kPower28ProjectileVtable, "Power28Projectile", MoveTo("Power28Projectile slot 0 (move to)"),
    Position("Power28Projectile slot 1 (position)"), SetHeading("Power28Projectile slot 2 (set heading)"),
    Heading("Power28Projectile slot 3 (heading)"), Radius("Power28Projectile slot 5 (radius)"),
    Delete("Power28Projectile::DeletingDestructor", kPower28ProjectileDeletingDestructorAt),
    Update("Power28Projectile::Update", kPower28ProjectileUpdateAt),
    Draw("Power28Projectile::Draw", kPower28ProjectileDrawAt),
    Slot<Thiscall, void(uint32_t self, uint32_t kind, uint32_t other)>(
        core::kSlotContact, "Power28Projectile::OnContact", kPower28ProjectileOnContactAt),
    Slot<Thiscall, uint32_t(uint32_t self)>(kProjectileMotionSlot, "ProjectileBase::GetMemberB",
                                            kProjectileBaseGetMemberBAt));
GUEST_IMAGE_VTABLE(kPower45EmberVtable, "Power45Ember",
                   Delete("Power45Ember::DeletingDestructor", kPower45EmberDeletingDestructorAt),
                   Update("Power45Ember::Update", kPower45EmberUpdateAt));

// The render parts the two classes embed: the spawned object's at +96, the swarm's at +120.
uint32_t PowerObjectRenderPartStandIn(uint32_t self) { return self + uint32_t(offsetof(PowerObject, render)); }
uint32_t SwarmRenderPartStandIn(uint32_t self) { return self + kSwarmRenderPart; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kWallTable, core::kSlotPosition, core::SlotPosition<kWallTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kWallTable, core::kSlotRadius, core::SlotRadius<kWallTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kWallTable, core::kSlotHeight, core::SlotHeight<kWallTable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kProjectileTable, core::kSlotMoveTo, core::SlotMoveTo<kProjectileTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kProjectileTable, core::kSlotPosition, core::SlotPosition<kProjectileTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kProjectileTable, kObjectSetHeadingSlot, core::SlotSetHeading<kProjectileTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kProjectileTable, core::kSlotHeading, core::SlotHeading<kProjectileTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kProjectileTable, core::kSlotRadius, core::SlotRadius<kProjectileTable>, Thiscall);

GUEST_STAND_IN_VIRTUAL(kPowerObjectVtable, core::kSlotMoveTo, core::SlotMoveTo<kPowerObjectVtable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerObjectVtable, core::kSlotPosition, core::SlotPosition<kPowerObjectVtable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerObjectVtable, core::kSlotSetRadius, core::SlotSetRadius<kPowerObjectVtable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerObjectVtable, core::kSlotScale, core::SlotScale<kPowerObjectVtable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPowerObjectVtable, core::kSlotRender, PowerObjectRenderPartStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSwarmTable, core::kSlotMoveTo, core::SlotMoveTo<kSwarmTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSwarmTable, core::kSlotRender, SwarmRenderPartStandIn, Thiscall);

}  // namespace powers
