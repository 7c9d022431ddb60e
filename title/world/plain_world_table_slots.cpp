// The virtual tables in the image of the world-object classes built straight on GameObject: each
// class's deleting destructor, per-step update and drawing are its own routines where the
// program knows them (the slots every game object's table has for them), as are the cycling
// variant object's motion member and component list. What else the classes' own routines and
// their creators ask of them through their tables lives at places of the image nothing names and
// stands in from the record (game_object_slots.h): the position, heading, radius and move; the
// particle column's radius, and the word and float its builder hands it (kept nowhere); the
// debris fragment's deleting destructor (it has no destructor of its own: the base's, then the
// free); the cycling variant object's model member (its animated-part holder at +156); and the
// hit-point member the handle value object builds at +96.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/area_particle_emitter.h"
#include "title/world/component_carrier.h"
#include "title/world/cycling_variant_object.h"
#include "title/world/debris.h"
#include "title/world/derived_world_table_slots.h"
#include "title/world/grid_node_object.h"
#include "title/world/handle_value_object.h"
#include "title/world/particle_column.h"
#include "title/world/pulse_ring_field.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kColumnTable = kParticleColumnVtable, kSpawnerTable = kDebrisSpawnerVtable,
                   kPieceTable = kDebrisPieceVtable, kFragmentTable = kDebrisFragmentVtable,
                   kRingFieldTable = kPulseRingFieldVtable, kAreaEmitterTable = kAreaParticleEmitterVtable,
                   kVariantTable = kCyclingVariantObjectVtable, kHandleValueTable = kHandleValueObjectVtable;
constexpr uint32_t kVariantHolderAt = 156, kHandleValuesAt = 96;
constexpr uint32_t kColumnWordSlot = 10, kColumnFloatSlot = 14;

GUEST_IMAGE_VTABLE(kParticleColumnVtable, "ParticleColumn", HVN_WORLD_SLOT_MOVE_TO("ParticleColumn"),
                   HVN_WORLD_SLOT_POSITION("ParticleColumn"), HVN_WORLD_SLOT_SET_RADIUS("ParticleColumn"),
                   guest::Slot<Thiscall, void(uint32_t self, int32_t value)>(kColumnWordSlot,
                                                                            "ParticleColumn slot 10 (a word)"),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(kColumnFloatSlot,
                                                                          "ParticleColumn slot 14 (a float)"),
                   HVN_WORLD_SLOT_DELETE("ParticleColumn::DeletingDestructor", 0xFF704),
                   HVN_WORLD_SLOT_UPDATE("ParticleColumn::Update", 0xFA57C));
GUEST_IMAGE_VTABLE(kDebrisSpawnerVtable, "DebrisSpawner", HVN_WORLD_SLOT_POSITION("DebrisSpawner"),
                   HVN_WORLD_SLOT_HEADING("DebrisSpawner"),
                   HVN_WORLD_SLOT_DELETE("DebrisSpawner::DeletingDestructor", 0x1012DB),
                   HVN_WORLD_SLOT_UPDATE("DebrisSpawner::Update", 0x1012FD));
GUEST_IMAGE_VTABLE(kDebrisPieceVtable, "DebrisPiece", HVN_WORLD_SLOT_MOVE_TO("DebrisPiece"),
                   HVN_WORLD_SLOT_POSITION("DebrisPiece"), HVN_WORLD_SLOT_HEADING("DebrisPiece"),
                   HVN_WORLD_SLOT_DELETE("DebrisPiece::DeletingDestructor", 0x1014D4),
                   HVN_WORLD_SLOT_UPDATE("DebrisPiece::Update", 0x1014F0),
                   HVN_WORLD_SLOT_DRAW("DebrisPiece::Draw", 0xFBE71));
GUEST_IMAGE_VTABLE(kDebrisFragmentVtable, "DebrisFragment", HVN_WORLD_SLOT_MOVE_TO("DebrisFragment"),
                   HVN_WORLD_SLOT_POSITION("DebrisFragment"),
                   HVN_WORLD_SLOT_DELETE("DebrisFragment slot 20 (deleting destructor)"),
                   HVN_WORLD_SLOT_UPDATE("DebrisFragment::Update", 0x101A9E),
                   HVN_WORLD_SLOT_DRAW("DebrisFragment::Draw", 0xFC400));
GUEST_IMAGE_VTABLE(kPulseRingFieldVtable, "PulseRingField", HVN_WORLD_SLOT_POSITION("PulseRingField"),
                   HVN_WORLD_SLOT_HEADING("PulseRingField"),
                   HVN_WORLD_SLOT_DELETE("PulseRingFieldDeletingDestructor", 0x1027D1),
                   HVN_WORLD_SLOT_UPDATE("PulseRingField::Update", 0x1027F7));
GUEST_IMAGE_VTABLE(kGridNodeObjectVtable, "GridNodeObject",
                   HVN_WORLD_SLOT_DELETE("GridNodeObjectDeletingDestructor", 0x103570));
GUEST_IMAGE_VTABLE(kAreaParticleEmitterVtable, "AreaParticleEmitter", HVN_WORLD_SLOT_POSITION("AreaParticleEmitter"),
                   HVN_WORLD_SLOT_RADIUS("AreaParticleEmitter"),
                   HVN_WORLD_SLOT_DELETE("AreaParticleEmitterDeletingDestructor", 0xFE6EE),
                   HVN_WORLD_SLOT_UPDATE("AreaParticleEmitter::Update", 0xFE47B));
GUEST_IMAGE_VTABLE(kComponentCarrierVtable, "ComponentCarrier",
                   HVN_WORLD_SLOT_DELETE("ComponentCarrierDeletingDestructor", 0x102F5A),
                   HVN_WORLD_SLOT_UPDATE("ComponentCarrier::Update", 0x102F76));
GUEST_IMAGE_VTABLE(kHandleValueObjectVtable, "HandleValueObject", HVN_WORLD_SLOT_MOVE_TO("HandleValueObject"),
                   HVN_WORLD_SLOT_DELETE("HandleValueObject::DeletingDestructor", 0x102F2C),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotHitPoints, "HandleValueObject slot 40 (value pair)"));
GUEST_IMAGE_VTABLE(kCyclingVariantObjectVtable, "CyclingVariantObject",
                   HVN_WORLD_SLOT_POSITION("CyclingVariantObject"),
                   HVN_WORLD_SLOT_DELETE("CyclingVariantObject::DeletingDestructor", 0x102BFD),
                   HVN_WORLD_SLOT_UPDATE("CyclingVariantObject::Update", 0x102C50),
                   HVN_WORLD_SLOT_DRAW("CyclingVariantObject::Draw", 0xFDDF9),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotMotion, "CyclingVariantObject::GetMemberB", 0x102BEF),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotModel, "CyclingVariantObject slot 35 (model member)"),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "CyclingVariantObject::GetComponentList",
                                         0x102BF6));

uint32_t CyclingVariantHolderStandIn(uint32_t self) { return self + kVariantHolderAt; }
// The hit-point member the handle value object builds at +96, which its creator reads and sets.
uint32_t HandleValueObjectValuesStandIn(uint32_t self) { return self + kHandleValuesAt; }
// The word and the float its builder hands the column through slots 10 and 14: kept nowhere.
void ParticleColumnWordStandIn(uint32_t, int32_t) {}
void ParticleColumnFloatStandIn(uint32_t, float) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kColumnTable, core::kSlotMoveTo, core::SlotMoveTo<kColumnTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kColumnTable, core::kSlotPosition, core::SlotPosition<kColumnTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kColumnTable, core::kSlotSetRadius, core::SlotSetRadius<kColumnTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kColumnTable, kColumnWordSlot, ParticleColumnWordStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kColumnTable, kColumnFloatSlot, ParticleColumnFloatStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSpawnerTable, core::kSlotPosition, core::SlotPosition<kSpawnerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSpawnerTable, core::kSlotHeading, core::SlotHeading<kSpawnerTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPieceTable, core::kSlotMoveTo, core::SlotMoveTo<kPieceTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPieceTable, core::kSlotPosition, core::SlotPosition<kPieceTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPieceTable, core::kSlotHeading, core::SlotHeading<kPieceTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kFragmentTable, core::kSlotMoveTo, core::SlotMoveTo<kFragmentTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kFragmentTable, core::kSlotPosition, core::SlotPosition<kFragmentTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kFragmentTable, core::kSlotDelete, TableGameObjectDelete<kFragmentTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingFieldTable, core::kSlotPosition, core::SlotPosition<kRingFieldTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingFieldTable, core::kSlotHeading, core::SlotHeading<kRingFieldTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAreaEmitterTable, core::kSlotPosition, core::SlotPosition<kAreaEmitterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAreaEmitterTable, core::kSlotRadius, core::SlotRadius<kAreaEmitterTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHandleValueTable, core::kSlotMoveTo, core::SlotMoveTo<kHandleValueTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHandleValueTable, kTableSlotHitPoints, HandleValueObjectValuesStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kVariantTable, core::kSlotPosition, core::SlotPosition<kVariantTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kVariantTable, kTableSlotModel, CyclingVariantHolderStandIn, Thiscall);

}  // namespace world
