// The virtual tables in the image of the world-object classes built on WorldObject (and of the
// payload carrier, built on CompactWorldObject): each class's deleting destructor, per-step
// update, drawing, damage entry and the members it gives accessors for are its own routines where
// the program knows them (the slots every game object's table has for them), and the
// WorldObject base's damage entry and member accessors where the class keeps them. The two second
// bases' tables hold the slot the slot spawner calls on every target it links an object to
// (slot 1): the beam emitter's is its own, the dispenser's does nothing. What else the classes'
// routines, their creators and the components ask of them through their tables lives at places of
// the image nothing names and stands in from the record: the position (+56), the heading (+4) and
// the height (+12); the component list, WorldObject's owned-object list (+180; the payload
// carrier's base keeps it at +184); the animated object's and the beam emitter's move, and the
// animated object's radius and scale, that the characters and the emitter's own update set and
// read (the heading and the radius through the base's indexed setters; the float of the animated
// object's slot 14 is kept nowhere); the model member the sound object keeps (+252); the payload
// carrier's attachment (+136) and render part (+88); and the animated object's deleting
// destructor (its destructor, then the free).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/animated_object.h"
#include "title/world/animated_sound_object.h"
#include "title/world/beam_emitter_object.h"
#include "title/world/child_holding_object.h"
#include "title/world/derived_world_table_slots.h"
#include "title/world/entries.h"
#include "title/world/fading_world_object.h"
#include "title/world/flashing_overlay_object.h"
#include "title/world/linked_object_dispenser.h"
#include "title/world/payload_carrier_object.h"
#include "title/world/spinning_object.h"
#include "title/world/targeting_animated_object.h"

namespace world {
namespace {

using guest::Thiscall;

// These aliases hold the same addresses as the table constants used in the declarations below, so
// a host function registered under an alias lands in the table declared under the longer name. The
// beam emitter's target table has no alias because its one slot is given a routine address
// directly.
constexpr uint32_t kOverlayTable = kFlashingOverlayVtable, kSoundObjectTable = kAnimatedSoundVtable,
                   kSpinningTable = kSpinningObjectVtable, kFadingTable = kFadingWorldObjectVtable,
                   kDispenserTable = kLinkedObjectDispenserVtable,
                   kDispenserTargetTable = kLinkedObjectDispenserTargetVtable, kAnimatedTable = kAnimatedObjectVtable,
                   kBeamTable = kBeamEmitterObjectVtable, kPayloadTable = kPayloadCarrierObjectVtable,
                   kChildHolderTable = kChildHoldingObjectVtable, kTargetingTable = kTargetingObjectVtable;
// Slot 1 belongs to the small tables of the second bases, and slot 14 to the animated object's
// main table. An index means nothing without the table it is used with.
constexpr uint32_t kTargetLinkedSlot = 1, kAnimatedFloatSlot = 14;
// Byte offsets from the start of the object, used by the accessors below. The first belongs to the
// sound object and the other three to the payload carrier, so they must not be mixed: +136 in
// another class is unrelated data.
constexpr uint32_t kSoundObjectHolderAt = 252, kPayloadAttachmentAt = 136, kPayloadRenderPartAt = 88,
                   kPayloadComponentsAt = 184;

// In these declarations an entry with a hexadecimal address is bound to the routine at that
// address. An entry written with just a label gets its behaviour from a registration further down,
// so adding such an entry also means adding a registration for the same table and slot. Here that
// applies to the position, the height and the component list.
GUEST_IMAGE_VTABLE(kFlashingOverlayVtable, "FlashingOverlayObject", HVN_WORLD_SLOT_POSITION("FlashingOverlayObject"),
                   HVN_WORLD_SLOT_HEIGHT("FlashingOverlayObject"),
                   HVN_WORLD_SLOT_DELETE("FlashingOverlayObject::DeletingDestructor", 0x101073),
                   HVN_WORLD_SLOT_UPDATE("FlashingOverlayObject::Update", 0xFB1DB),
                   HVN_WORLD_SLOT_DRAW("FlashingOverlayObject::Draw", 0xFB0AF), HVN_WORLD_OBJECT_DAMAGE_SLOT,
                   HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "FlashingOverlayObject slot 41 (component list)"));
// The model slot has no routine address, so it is served by the accessor that returns the member
// at +252. Unlike the overlay's table, this one declares no height entry, and accordingly no
// height function is registered for it.
GUEST_IMAGE_VTABLE(kAnimatedSoundVtable, "AnimatedSoundObject", HVN_WORLD_SLOT_POSITION("AnimatedSoundObject"),
                   HVN_WORLD_SLOT_DELETE("AnimatedSoundObject::DeletingDestructor", 0x10108F),
                   HVN_WORLD_SLOT_UPDATE("AnimatedSoundObject::Update", 0x1010AB),
                   HVN_WORLD_SLOT_DRAW("AnimatedSoundObject::Draw", 0xFB3CC), HVN_WORLD_OBJECT_DAMAGE_SLOT,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotModel, "AnimatedSoundObject slot 35 (model member)"),
                   HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "AnimatedSoundObject slot 41 (component list)"));
// Damage is handled by the class's own routine here, so the entry names its address where the two
// tables above use the shared damage entry. Position, height and component list are the three
// slots filled by registration.
GUEST_IMAGE_VTABLE(kSpinningObjectVtable, "SpinningObject", HVN_WORLD_SLOT_POSITION("SpinningObject"),
                   HVN_WORLD_SLOT_HEIGHT("SpinningObject"),
                   HVN_WORLD_SLOT_DELETE("SpinningObject::DeletingDestructor", 0x10118C),
                   HVN_WORLD_SLOT_UPDATE("SpinningObject::Update", 0x1011F9),
                   HVN_WORLD_SLOT_DRAW("SpinningObject::Draw", 0xFB47C),
                   HVN_WORLD_SLOT_DAMAGE("SpinningObject::ReceiveDamage", 0xFB72B), HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "SpinningObject slot 41 (component list)"));
// No update entry is listed for this table, though drawing and damage have their own routines.
// Code that reaches the update through this table is therefore not covered by this declaration.
GUEST_IMAGE_VTABLE(kFadingWorldObjectVtable, "FadingWorldObject", HVN_WORLD_SLOT_POSITION("FadingWorldObject"),
                   HVN_WORLD_SLOT_HEIGHT("FadingWorldObject"),
                   HVN_WORLD_SLOT_DELETE("FadingWorldObject::DeletingDestructor", 0x1012B9),
                   HVN_WORLD_SLOT_DRAW("FadingWorldObject::Draw", 0xFB7C6),
                   HVN_WORLD_SLOT_DAMAGE("FadingWorldObject::ReceiveDamage", 0xFB793), HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "FadingWorldObject slot 41 (component list)"));
// The model accessor has a routine address here, so in contrast to the sound object it needs no
// registered function. Only position and component list do. The class has a second table, declared
// next, for its role as a spawn target.
GUEST_IMAGE_VTABLE(kLinkedObjectDispenserVtable, "LinkedObjectDispenser",
                   HVN_WORLD_SLOT_POSITION("LinkedObjectDispenser"),
                   HVN_WORLD_SLOT_DELETE("LinkedObjectDispenserDeletingDestructor", 0x102CE3),
                   HVN_WORLD_SLOT_UPDATE("LinkedObjectDispenser::Update", 0x102CFF), HVN_WORLD_OBJECT_DAMAGE_SLOT,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotModel, "LinkedObjectDispenser::GetModel", 0xFDF74),
                   HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "LinkedObjectDispenser slot 41 (component list)"));
// A call through this table passes the address of the second base inside the object, not the start
// of the object, which is why the parameter is called part. A function placed here must not use
// object offsets on it without adjusting first.
GUEST_IMAGE_VTABLE(kLinkedObjectDispenserTargetVtable, "LinkedObjectDispenser (spawn target)",
                   guest::Slot<Thiscall, void(uint32_t part)>(kTargetLinkedSlot,
                                                             "LinkedObjectDispenser spawn target slot 1 (linked)"));
// Position, height and drawing are not declared for this class. The component list is the one
// entry without an address, and so the only one that relies on a registration below.
GUEST_IMAGE_VTABLE(kChildHoldingObjectVtable, "ChildHoldingObject",
                   HVN_WORLD_SLOT_DELETE("ChildHoldingObjectDeletingDestructor", 0x102FCA),
                   HVN_WORLD_SLOT_UPDATE("ChildHoldingObject::Update", 0x10358C),
                   HVN_WORLD_SLOT_DAMAGE("ChildHoldingObject::ReceiveDamage", 0x103713), HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "ChildHoldingObject slot 41 (component list)"));
// This table depends most on registered functions: ten of its entries carry no address, from the
// move and the heading and radius pairs to the deleting destructor. Each setter must write the
// field its getter reads, so a change to one of a pair has to be matched in the other.
GUEST_IMAGE_VTABLE(kAnimatedObjectVtable, "AnimatedObject", HVN_WORLD_SLOT_MOVE_TO("AnimatedObject"),
                   HVN_WORLD_SLOT_POSITION("AnimatedObject"), HVN_WORLD_SLOT_SET_HEADING("AnimatedObject"),
                   HVN_WORLD_SLOT_HEADING("AnimatedObject"), HVN_WORLD_SLOT_SET_RADIUS("AnimatedObject"),
                   HVN_WORLD_SLOT_RADIUS("AnimatedObject"),
                   guest::Slot<Thiscall, void(uint32_t self, float value)>(kAnimatedFloatSlot,
                                                                          "AnimatedObject slot 14 (a float)"),
                   HVN_WORLD_SLOT_SCALE("AnimatedObject"),
                   HVN_WORLD_SLOT_DELETE("AnimatedObject slot 20 (deleting destructor)"),
                   HVN_WORLD_SLOT_UPDATE("AnimatedObject::Update", 0xFED30),
                   HVN_WORLD_SLOT_DRAW("AnimatedObject::Draw", 0xF869B),
                   HVN_WORLD_SLOT_DAMAGE("AnimatedObject::ReceiveDamage", 0xF87CA), HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "AnimatedObject slot 41 (component list)"));
// Although the name suggests a kind of animated object, this table stands alone: registrations
// made for the animated object's table do not reach it. Its position, height and component list
// are registered separately under its own address.
GUEST_IMAGE_VTABLE(kTargetingObjectVtable, "TargetingAnimatedObject",
                   HVN_WORLD_SLOT_POSITION("TargetingAnimatedObject"), HVN_WORLD_SLOT_HEIGHT("TargetingAnimatedObject"),
                   HVN_WORLD_SLOT_DELETE("TargetingAnimatedObject::DeletingDestructor", 0x10318C),
                   HVN_WORLD_SLOT_UPDATE("TargetingAnimatedObject::Update", 0xFEF93),
                   HVN_WORLD_SLOT_DRAW("TargetingAnimatedObject::Draw", 0xF9132),
                   HVN_WORLD_SLOT_DAMAGE("TargetingAnimatedObject::ReceiveDamage", 0xF91D7),
                   HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "TargetingAnimatedObject slot 41 (component list)"));
// The move, the heading pair, the position and the height are registered below, in two separate
// groups. The class's update, drawing, damage and deleting destructor are bound to their own
// addresses.
GUEST_IMAGE_VTABLE(kBeamEmitterObjectVtable, "BeamEmitterObject", HVN_WORLD_SLOT_MOVE_TO("BeamEmitterObject"),
                   HVN_WORLD_SLOT_POSITION("BeamEmitterObject"), HVN_WORLD_SLOT_SET_HEADING("BeamEmitterObject"),
                   HVN_WORLD_SLOT_HEADING("BeamEmitterObject"),
                   HVN_WORLD_SLOT_HEIGHT("BeamEmitterObject"),
                   HVN_WORLD_SLOT_DELETE("BeamEmitterObject::DeletingDestructor", 0x10338E),
                   HVN_WORLD_SLOT_UPDATE("BeamEmitterObject::Update", 0xFFCE6),
                   HVN_WORLD_SLOT_DRAW("BeamEmitterObject::Draw", 0xFABC8),
                   HVN_WORLD_SLOT_DAMAGE("BeamEmitterObject::ReceiveDamage", 0xFADD9), HVN_WORLD_OBJECT_MEMBER_SLOTS,
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "BeamEmitterObject slot 41 (component list)"));
// Same slot and signature as the dispenser's target table, but bound to a real routine, so linking
// an object through a beam emitter has an effect where the dispenser's does nothing. It also
// receives the address of the second base.
GUEST_IMAGE_VTABLE(kBeamEmitterTargetVtable, "BeamEmitterObject (spawn target)",
                   guest::Slot<Thiscall, void(uint32_t part)>(kTargetLinkedSlot,
                                                             "BeamEmitterObject::FreezeLinkedObject", 0xFAD7B));
// The member accessors are listed one by one instead of through the shared WorldObject group,
// because this class is built on CompactWorldObject and keeps its members at other offsets. The
// hit-point slot has a routine address; attachment, render part and component list are computed
// from the offsets above.
GUEST_IMAGE_VTABLE(kPayloadCarrierObjectVtable, "PayloadCarrierObject", HVN_WORLD_SLOT_POSITION("PayloadCarrierObject"),
                   HVN_WORLD_SLOT_HEIGHT("PayloadCarrierObject"),
                   HVN_WORLD_SLOT_DELETE("PayloadCarrierObject::DeletingDestructor", 0x1033AA),
                   HVN_WORLD_SLOT_UPDATE("PayloadCarrierObject::Update", 0xFAF38),
                   HVN_WORLD_SLOT_DRAW("PayloadCarrierObject::Draw", 0x100EF6),
                   HVN_WORLD_SLOT_DAMAGE("PayloadCarrierObject::TakeDamage", 0x101046),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotAttachment, "PayloadCarrierObject slot 37 (attachment)"),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotRenderPart, "PayloadCarrierObject slot 38 (render part)"),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotHitPoints, "PayloadCarrierObject::GetValuePair", 0x100ED1),
                   HVN_WORLD_SLOT_MEMBER(kTableSlotComponents, "PayloadCarrierObject slot 41 (component list)"));

// Returns the address of the embedded member, not a value loaded from it. For an object at 0x1000
// the result is 0x10FC, and nothing is read, so the call works even before the member is filled
// in.
uint32_t AnimatedSoundObjectHolderStandIn(uint32_t self) { return self + kSoundObjectHolderAt; }
// The empty body is the whole behaviour: a spawner can call slot 1 on any target without first
// asking which kind it is.
void LinkedObjectDispenserLinkedStandIn(uint32_t) {}
// Follows the usual contract of a deleting destructor: destroy first, then free only if bit 0 of
// the flags is set. Flags of 0 leave the storage to the caller, and flags of 1 release it. The
// order matters because the destructor still works on the object's memory.
uint32_t AnimatedObjectDeleteStandIn(X86Context& c, uint32_t self, uint32_t flags) {
  kAnimatedObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  // The address is returned in both cases. After a free it serves as a plain return value and no
  // longer refers to a live object.
  return self;
}
// The float the characters hand their props through slot 14 before they show them: kept nowhere.
void AnimatedObjectFloatStandIn(uint32_t, float) {}
// For a carrier at 0x1000 this gives 0x1088. The attachment is part of the carrier, so the pointer
// is valid only as long as the carrier is.
uint32_t PayloadCarrierAttachmentStandIn(uint32_t self) { return self + kPayloadAttachmentAt; }
// The render part starts at +88, ahead of the attachment, so the same carrier gives 0x1058.
uint32_t PayloadCarrierRenderPartStandIn(uint32_t self) { return self + kPayloadRenderPartAt; }
// The list sits at +184 here, four bytes after the +180 used by WorldObject classes. The shared
// component accessor would return an address inside the preceding field.
uint32_t PayloadCarrierComponentsStandIn(uint32_t self) { return self + kPayloadComponentsAt; }

}  // namespace

// Each registration joins a table, a slot index, a host function and its calling convention. The
// table is also the template argument, so every class gets its own instantiation of the shared
// accessor; keep the two mentions equal when copying a line.
GUEST_STAND_IN_VIRTUAL(kOverlayTable, core::kSlotPosition, core::SlotPosition<kOverlayTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kOverlayTable, core::kSlotHeight, core::SlotHeight<kOverlayTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSoundObjectTable, core::kSlotPosition, core::SlotPosition<kSoundObjectTable>, Thiscall);
// The sound object's model slot uses its own function because the member's offset is particular to
// this class.
GUEST_STAND_IN_VIRTUAL(kSoundObjectTable, kTableSlotModel, AnimatedSoundObjectHolderStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSpinningTable, core::kSlotPosition, core::SlotPosition<kSpinningTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSpinningTable, core::kSlotHeight, core::SlotHeight<kSpinningTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kFadingTable, core::kSlotPosition, core::SlotPosition<kFadingTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kFadingTable, core::kSlotHeight, core::SlotHeight<kFadingTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kDispenserTable, core::kSlotPosition, core::SlotPosition<kDispenserTable>, Thiscall);
// Registered on the second base's table, not on the dispenser's main one, where slot 1 would be a
// different entry.
GUEST_STAND_IN_VIRTUAL(kDispenserTargetTable, kTargetLinkedSlot, LinkedObjectDispenserLinkedStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, core::kSlotMoveTo, core::SlotMoveTo<kAnimatedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, core::kSlotPosition, core::SlotPosition<kAnimatedTable>, Thiscall);
// The heading setter comes from the world helpers while its getter, on the next line, comes from
// the core ones. Both must agree on where the heading is kept.
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, kTableSlotSetHeading, WorldTableSetHeading<kAnimatedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, core::kSlotHeading, core::SlotHeading<kAnimatedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, core::kSlotSetRadius, core::SlotSetRadius<kAnimatedTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, core::kSlotRadius, core::SlotRadius<kAnimatedTable>, Thiscall);
// Under thiscall the callee removes its stack arguments, so the function has to declare the float
// even though it ignores it; without it the guest stack would be off by four bytes after the call.
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, kAnimatedFloatSlot, AnimatedObjectFloatStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, core::kSlotScale, core::SlotScale<kAnimatedTable>, Thiscall);
// This is the only deleting destructor registered here; the other classes bind theirs to a routine
// address in the declarations.
GUEST_STAND_IN_VIRTUAL(kAnimatedTable, core::kSlotDelete, AnimatedObjectDeleteStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTargetingTable, core::kSlotPosition, core::SlotPosition<kTargetingTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTargetingTable, core::kSlotHeight, core::SlotHeight<kTargetingTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamTable, core::kSlotPosition, core::SlotPosition<kBeamTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamTable, core::kSlotHeight, core::SlotHeight<kBeamTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPayloadTable, core::kSlotPosition, core::SlotPosition<kPayloadTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPayloadTable, core::kSlotHeight, core::SlotHeight<kPayloadTable>, Thiscall);
// From here the carrier's three member slots use the dedicated functions with its own offsets,
// while its position and height above use the shared accessors.
GUEST_STAND_IN_VIRTUAL(kPayloadTable, kTableSlotAttachment, PayloadCarrierAttachmentStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPayloadTable, kTableSlotRenderPart, PayloadCarrierRenderPartStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPayloadTable, kTableSlotComponents, PayloadCarrierComponentsStandIn, Thiscall);
// Together with the position and height registered earlier, these complete the beam emitter's
// movement slots. The radius and scale slots of the animated object have no counterpart in this
// table.
GUEST_STAND_IN_VIRTUAL(kBeamTable, core::kSlotMoveTo, core::SlotMoveTo<kBeamTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamTable, kTableSlotSetHeading, WorldTableSetHeading<kBeamTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamTable, core::kSlotHeading, core::SlotHeading<kBeamTable>, Thiscall);

// Binds the shared component-list accessor to one table. The argument is used both as the table
// and as the template argument, so the two cannot drift apart. The payload carrier must stay out
// of this list, since its own function already serves that slot with a different offset.
#define HVN_WORLD_TABLE_COMPONENTS(table) \
  GUEST_STAND_IN_VIRTUAL(table, kTableSlotComponents, WorldTableComponents<table>, Thiscall)
HVN_WORLD_TABLE_COMPONENTS(kOverlayTable);
HVN_WORLD_TABLE_COMPONENTS(kSoundObjectTable);
HVN_WORLD_TABLE_COMPONENTS(kSpinningTable);
HVN_WORLD_TABLE_COMPONENTS(kFadingTable);
HVN_WORLD_TABLE_COMPONENTS(kDispenserTable);
// This is the child holder's sole registration, matching the single entry without an address in
// its declaration.
HVN_WORLD_TABLE_COMPONENTS(kChildHolderTable);
HVN_WORLD_TABLE_COMPONENTS(kAnimatedTable);
HVN_WORLD_TABLE_COMPONENTS(kTargetingTable);
HVN_WORLD_TABLE_COMPONENTS(kBeamTable);
#undef HVN_WORLD_TABLE_COMPONENTS

}  // namespace world
