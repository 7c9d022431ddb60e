// The virtual tables in the image of the world-object classes built on GroupObject: each class's
// deleting destructor, per-step update, drawing and contact entry are its own routines where the
// program knows them (the slots every game object's table has for them). The rest of what
// their routines and their components ask of them through their tables lives at places of the
// image nothing names and stands in from the record: the position (+56), the render part (+88)
// and the component list (+136) GroupObject builds, the pusher's model member (its animated-part
// holder at +152), and for a class with no destructor of its own its deleting destructor
// (GroupObject's destructor, then the free). The active group object gives only its deleting
// destructor; its update, which the classes over it run as their base's, does nothing for a
// group object without components of its own behaviour (derived_world_table_slots.h).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/animated_hero_pusher.h"
#include "title/world/arc_link_object.h"
#include "title/world/cycling_spray_hazard.h"
#include "title/world/derived_world_table_slots.h"
#include "title/world/force_barrier.h"
#include "title/world/hero_stream_hazard.h"
#include "title/world/link_hub_object.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kActiveGroupTable = kActiveGroupObjectVtable, kBarrierTable = kForceBarrierVtable,
                   kSprayTable = kCyclingSprayHazardVtable, kStreamTable = kHeroStreamHazardVtable,
                   kPusherTable = kAnimatedHeroPusherVtable, kArcTable = kArcLinkObjectVtable;
constexpr uint32_t kPusherHolderAt = 152;

#define HVN_GROUP_TABLE_MEMBERS(name)                                                          \
  HVN_WORLD_SLOT_POSITION(name), HVN_WORLD_SLOT_MEMBER(kTableSlotRenderPart, name " slot 38 (render part)"), \
      HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, name " slot 41 (component list)")

GUEST_IMAGE_VTABLE(kActiveGroupObjectVtable, "ActiveGroupObject", HVN_GROUP_TABLE_MEMBERS("ActiveGroupObject"),
                   HVN_WORLD_SLOT_DELETE("ActiveGroupObject::DeletingDestructor", 0xFF720),
                   HVN_WORLD_SLOT_UPDATE("ActiveGroupObject slot 22 (update)"));
GUEST_IMAGE_VTABLE(kForceBarrierVtable, "ForceBarrier", HVN_GROUP_TABLE_MEMBERS("ForceBarrier"),
                   HVN_WORLD_SLOT_DELETE("ForceBarrier slot 20 (deleting destructor)"),
                   HVN_WORLD_SLOT_UPDATE("ForceBarrier::Update", 0xFCAFC),
                   HVN_WORLD_SLOT_DRAW("ForceBarrier::Draw", 0xFC6E8),
                   HVN_WORLD_SLOT_CONTACT("ForceBarrier::Touch", 0xFCDA8));
GUEST_IMAGE_VTABLE(kCyclingSprayHazardVtable, "CyclingSprayHazard", HVN_GROUP_TABLE_MEMBERS("CyclingSprayHazard"),
                   HVN_WORLD_SLOT_DELETE("CyclingSprayHazard slot 20 (deleting destructor)"),
                   HVN_WORLD_SLOT_UPDATE("CyclingSprayHazard::Update", 0xFCF0E));
GUEST_IMAGE_VTABLE(kHeroStreamHazardVtable, "HeroStreamHazard", HVN_GROUP_TABLE_MEMBERS("HeroStreamHazard"),
                   HVN_WORLD_SLOT_DELETE("HeroStreamHazard slot 20 (deleting destructor)"),
                   HVN_WORLD_SLOT_UPDATE("HeroStreamHazard::Update", 0xFD4E1));
GUEST_IMAGE_VTABLE(kAnimatedHeroPusherVtable, "AnimatedHeroPusher", HVN_GROUP_TABLE_MEMBERS("AnimatedHeroPusher"),
                   HVN_WORLD_SLOT_DELETE("AnimatedHeroPusherDeletingDestructor", 0x10243D),
                   HVN_WORLD_SLOT_UPDATE("AnimatedHeroPusher::Update", 0x102466),
                   HVN_WORLD_SLOT_CONTACT("AnimatedHeroPusher::OnTouch", 0xFDB96),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotModel, "AnimatedHeroPusher slot 35 (model member)"));
GUEST_IMAGE_VTABLE(kArcLinkObjectVtable, "ArcLinkObject", HVN_GROUP_TABLE_MEMBERS("ArcLinkObject"),
                   HVN_WORLD_SLOT_DELETE("ArcLinkObject::DeletingDestructor", 0x103545),
                   HVN_WORLD_SLOT_UPDATE("ArcLinkObject::Update", 0x101FF5),
                   HVN_WORLD_SLOT_DRAW("ArcLinkObject::Draw", 0x101E11));

#undef HVN_GROUP_TABLE_MEMBERS

uint32_t AnimatedHeroPusherHolderStandIn(uint32_t self) { return self + kPusherHolderAt; }

}  // namespace

#define HVN_GROUP_TABLE_STAND_INS(table)                                                               \
  GUEST_STAND_IN_VIRTUAL(table, core::kSlotPosition, core::SlotPosition<table>, Thiscall);             \
  GUEST_STAND_IN_VIRTUAL(table, kTableSlotRenderPart, GroupTableRenderPart<table>, Thiscall);          \
  GUEST_STAND_IN_VIRTUAL(table, kTableSlotComponents, GroupTableComponents<table>, Thiscall)

HVN_GROUP_TABLE_STAND_INS(kActiveGroupTable);
HVN_GROUP_TABLE_STAND_INS(kBarrierTable);
HVN_GROUP_TABLE_STAND_INS(kSprayTable);
HVN_GROUP_TABLE_STAND_INS(kStreamTable);
HVN_GROUP_TABLE_STAND_INS(kPusherTable);
HVN_GROUP_TABLE_STAND_INS(kArcTable);
GUEST_STAND_IN_VIRTUAL(kActiveGroupTable, core::kSlotUpdate, core::SlotUpdate<kActiveGroupTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBarrierTable, core::kSlotDelete, GroupTableDelete<kBarrierTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSprayTable, core::kSlotDelete, GroupTableDelete<kSprayTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kStreamTable, core::kSlotDelete, GroupTableDelete<kStreamTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPusherTable, kTableSlotModel, AnimatedHeroPusherHolderStandIn, Thiscall);

#undef HVN_GROUP_TABLE_STAND_INS

}  // namespace world
