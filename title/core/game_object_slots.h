#pragma once
// The operations of a game object's virtual table whose bodies live in the player's image and
// that are known here only by what their callers rely on. Every class over GameObject answers
// them from the base record's fields unless it says otherwise: the position at +56, the heading
// at +4, the radius at +8, the height at +12 and the scale at +20. The tables that stand in with
// these (the base table and the hero's layers) instantiate them once each, with the table as the
// template argument, so that each stand-in logs its own first run.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/core/game_object.h"

namespace core {

// Slot 0: moves the object to the three floats given (the base's own move). The routines reach
// the base's setters through their entries, as the classes' own code does.
template <uint32_t Table>
void SlotMoveTo(X86Context& c, uint32_t self, uint32_t position) {
  kSetPosition(c, self, position);
}
// Slot 1: the address of the position.
template <uint32_t Table>
uint32_t SlotPosition(uint32_t self) {
  return self + uint32_t(offsetof(GameObject, position));
}
// Slot 3: the heading word.
template <uint32_t Table>
uint16_t SlotHeading(uint32_t self) {
  return memory::Load16(self + uint32_t(offsetof(GameObject, rectAngle)));
}
// Slot 4: sets the radius through the indexed setter (the world index depends on it).
template <uint32_t Table>
void SlotSetRadius(X86Context& c, uint32_t self, float radius) {
  kSetIndexedWord8(c, self, std::bit_cast<uint32_t>(radius));
}
// Slots 5, 7 and 15: the radius, the height and the scale.
template <uint32_t Table>
double SlotRadius(uint32_t self) {
  return memory::LoadF32(self + uint32_t(offsetof(GameObject, word8)));
}
template <uint32_t Table>
double SlotHeight(uint32_t self) {
  return memory::LoadF32(self + uint32_t(offsetof(GameObject, objectHeight)));
}
template <uint32_t Table>
double SlotScale(uint32_t self) {
  return memory::LoadF32(self + uint32_t(offsetof(GameObject, scaleDefault)));
}
// Slot 19: the blocker mask; no bits: the object blocks nothing and takes no part in the
// contact tests that read it.
template <uint32_t Table>
uint32_t SlotBlockerMask(uint32_t) {
  return 0;
}
// Slots 22, 23: the per-step update and the drawing, which do nothing for a plain object.
template <uint32_t Table>
void SlotUpdate(uint32_t) {}
template <uint32_t Table>
void SlotDraw(uint32_t) {}
// Slot 24: 0, the pair may collide.
template <uint32_t Table>
uint32_t SlotNoCollide(uint32_t, uint32_t) {
  return 0;
}
// Slot 25: a contact event, taken without effect.
template <uint32_t Table>
void SlotContact(uint32_t, uint32_t, uint32_t) {}
// Slot 27: the object's own state for its saved record: a plain object writes none, 0 bytes.
template <uint32_t Table>
uint32_t SlotWriteState(uint32_t, uint32_t) {
  return 0;
}
// Slot 26: the extra state after a restore; a plain object has none.
template <uint32_t Table>
void SlotLoadExtra(uint32_t, uint32_t) {}
// Slot 2: sets the heading word (+4) to the low 16 bits given, through the indexed setter (the
// world index keeps the collision rectangle it turns).
template <uint32_t Table>
void SlotSetHeading(X86Context& c, uint32_t self, uint32_t heading) {
  kSetIndexedShort4(c, self, uint32_t(uint16_t(heading)));
}
// Slot 9: the damage code takes its low byte as the knock-back selector (0 or 1) and the lift
// and the grab the whole word as the object's size class; 0 in all 32 bits, the plain factor and
// the smallest class.
template <uint32_t Table>
uint32_t SlotKnockBackSelector(uint32_t) {
  return 0;
}
// Slot 10: the impact kind a definition names, which a plain record has nowhere to keep.
template <uint32_t Table>
void SlotSetImpactKind(uint32_t, int32_t) {}
// Slots 11 and 13: the impact kind and variant an impact between two objects sounds and shows
// for each side. A plain record keeps no kind: slot 11 answers the kind a name that matches none
// of the impact kinds gets (3), slot 13 the first variant (0).
inline constexpr int32_t kUnnamedImpactKind = 3;
template <uint32_t Table>
int32_t SlotImpactKind(uint32_t) {
  return kUnnamedImpactKind;
}
template <uint32_t Table>
int32_t SlotImpactVariant(uint32_t) {
  return 0;
}
// Slots 8 and 12: the two integers an object's definition hands on (its behaviour columns), which
// a plain record has nowhere to keep.
template <uint32_t Table>
void SlotDefinitionValue8(uint32_t, int32_t) {}
template <uint32_t Table>
void SlotDefinitionValue12(uint32_t, int32_t) {}
// Slot 6: sets the height that slot 7 answers (+12); the world index keeps no copy of it.
template <uint32_t Table>
void SlotSetHeight(uint32_t self, float height) {
  memory::StoreF32(self + uint32_t(offsetof(GameObject, objectHeight)), height);
}
// Slot 30: the notice an object sends every object in a box around a point (two words, the
// radius and the point between them), taken without effect.
template <uint32_t Table>
void SlotAreaNotice(uint32_t, uint32_t, float, float, float, float, uint32_t) {}
// Slot 33: the operation a script asks of an object with one word, which a plain record has no
// use for.
template <uint32_t Table>
void SlotScriptOperation(uint32_t, uint32_t) {}
// Slot 14: sets the scale that slot 15 answers (+20).
template <uint32_t Table>
void SlotSetScale(uint32_t self, float scale) {
  memory::StoreF32(self + uint32_t(offsetof(GameObject, scaleDefault)), scale);
}
// Slot 21: the object's own reset, which a plain record has none of.
template <uint32_t Table>
void SlotReset(uint32_t) {}
// Slot 28: the outcome of a route the object asked for, taken without effect.
template <uint32_t Table>
void SlotRouteOutcome(uint32_t, uint32_t) {}
// Slot 29: a hit handed to the object: a plain record takes no damage.
template <uint32_t Table>
void SlotTakeHit(uint32_t, uint32_t) {}
// Slot 42: whether the object lets a hit of its own reach the target given: 0, no damage done.
template <uint32_t Table>
uint32_t SlotLetsDamage(uint32_t, uint32_t) {
  return 0;
}
// Slots 34, 36, 39 to 41 and 43 return a member the plain record does not hold: 0, none.
template <uint32_t Table>
uint32_t SlotNoMotionMember(uint32_t) {
  return 0;
}
template <uint32_t Table>
uint32_t SlotNoLinkMember(uint32_t) {
  return 0;
}
template <uint32_t Table>
uint32_t SlotNoScriptHolder(uint32_t) {
  return 0;
}
template <uint32_t Table>
uint32_t SlotNoValueObject(uint32_t) {
  return 0;
}
template <uint32_t Table>
uint32_t SlotNoComponentList(uint32_t) {
  return 0;
}
template <uint32_t Table>
uint32_t SlotNoSpawnListener(uint32_t) {
  return 0;
}
// Slot 37 likewise. (Slot 35, the animation member, is not a stand-in: each table names the
// null game object's accessor of the member there.)
template <uint32_t Table>
uint32_t SlotNoAttachmentMember(uint32_t) {
  return 0;
}
// Slot 38 is answered with a render part all the same: the one render part of every record
// without one of its own, of the render part's class (its table in the image) and holding
// nothing (no model, no parts, no colours), so that the drawing of the objects, which asks every
// visible object's render part for its model and colour, finds nothing to draw.
using EmptyRenderPartRecord = std::array<uint32_t, 12>;
GUEST_UNLOCATED_GLOBAL(EmptyRenderPartRecord, EmptyRenderPart, 8, 0xF8100, (EmptyRenderPartRecord{kRenderPartVtable}));
template <uint32_t Table>
uint32_t SlotEmptyRenderMember(uint32_t) {
  return EmptyRenderPart.kAddress;
}

}  // namespace core

// Binds the stand-ins above, for `table`, in every slot of the base game object's table but
// its deleting destructor (slot 20): the base's own table, and the tables of classes whose
// objects answer every one of those slots as the base does.
#define CORE_GAME_OBJECT_SLOT_STAND_INS(table) \
  GUEST_STAND_IN_VIRTUAL(table, 0, core::SlotMoveTo<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 1, core::SlotPosition<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 2, core::SlotSetHeading<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 3, core::SlotHeading<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 4, core::SlotSetRadius<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 5, core::SlotRadius<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 6, core::SlotSetHeight<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 7, core::SlotHeight<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 8, core::SlotDefinitionValue8<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 9, core::SlotKnockBackSelector<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 10, core::SlotSetImpactKind<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 11, core::SlotImpactKind<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 12, core::SlotDefinitionValue12<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 13, core::SlotImpactVariant<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 14, core::SlotSetScale<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 15, core::SlotScale<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 19, core::SlotBlockerMask<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 21, core::SlotReset<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 22, core::SlotUpdate<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 23, core::SlotDraw<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 24, core::SlotNoCollide<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 25, core::SlotContact<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 26, core::SlotLoadExtra<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 27, core::SlotWriteState<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 28, core::SlotRouteOutcome<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 29, core::SlotTakeHit<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 30, core::SlotAreaNotice<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 33, core::SlotScriptOperation<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 34, core::SlotNoMotionMember<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 36, core::SlotNoLinkMember<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 37, core::SlotNoAttachmentMember<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 38, core::SlotEmptyRenderMember<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 39, core::SlotNoScriptHolder<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 40, core::SlotNoValueObject<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 41, core::SlotNoComponentList<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 42, core::SlotLetsDamage<table>, guest::Thiscall); \
  GUEST_STAND_IN_VIRTUAL(table, 43, core::SlotNoSpawnListener<table>, guest::Thiscall)
