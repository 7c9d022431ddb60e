/*
 * Names the guest addresses at which component, effect, spawn point and model routines are bound,
 * and then declares typed views for calling them. In the first part an address is either a literal
 * or a value that dispatch::TitleEntry derives from two numbers. In the second part guest::Entry
 * joins an address with its calling convention and signature, and a call passes the context first
 * and the guest arguments after it. Nothing here holds state or runs by itself; it is all
 * constexpr, so an address can serve as a template argument. Many routines appear in both parts,
 * and where a view repeats a literal, both places must be changed together.
 */
#pragma once
// Guest entries of the object-component layer whose address in the image is not known:
// each stands at an unlocated entry of this role, where it is bound and where other
// families call it.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "title/core/model_corners.h"
#include "title/math/bits.h"
#include "title/math/random_cube.h"

namespace components {}  // namespace components

namespace components {

// The factory of kind objects (bound at 0xF25FF) reaches the constructor of each kind class
// here. Index: the class's row in the factory's table (kind_factory.cpp).
inline constexpr uint32_t kKindClassConstructorBase = 0x910;
// Adds the row to the base, so row 3 gives the entry numbered 0x913. The row is not checked. Rows
// 0 to 239 fill 0x910 to 0x9FF; row 240 would give 0xA00, the number that
// kSegmentEffectManagerConstructAt uses with the same first argument.
inline constexpr uint32_t KindClassConstructorAt(uint32_t row) {
  return dispatch::TitleEntry(14, kKindClassConstructorBase + row);
}

}  // namespace components

namespace components {

// The segment-effect manager's routines, whose entries in the image are not known here.
inline constexpr uint32_t kSegmentEffectManagerConstructAt = dispatch::TitleEntry(14, 0xA00);
// This entry takes just two words and a lifetime, as kAddSegmentEffect shows. The longer form with
// width and colours is the manager's own routine at 0x2C04D, viewed as kAddSegment.
inline constexpr uint32_t kAddSegmentEffectAt = dispatch::TitleEntry(14, 0xA01);
// The start of the countdown has a derived entry, while its stop and its expiry test are viewed at
// 0xEEF6E and 0xEEF62. All three take the manager as self.
inline constexpr uint32_t kStartCountdownAt = dispatch::TitleEntry(14, 0xA02);
inline constexpr uint32_t kSegmentEntryConstructAt = dispatch::TitleEntry(14, 0xA03);
// The index goes from 0xA03 to 0xA05, and 0xA04 has no name here. Two names with the same pair of
// numbers would give one address, so a new entry needs a pair that is not in use.
inline constexpr uint32_t kNoticeDialogItemCallbackAt = dispatch::TitleEntry(14, 0xA05);

// The segment entry's update and deleting destructor (the hero powers' code holds them).
inline constexpr uint32_t kSegmentEntryUpdateAt = dispatch::TitleEntry(29, 0xA00);
// kAddSegmentEffectAt also has the index 0xA01. The first argument, 29 here and 14 there, is what
// tells the two apart, so compare both numbers and not the index alone.
inline constexpr uint32_t kSegmentEntryDeletingDestructorAt = dispatch::TitleEntry(29, 0xA01);

// HUD element setters: a prompt option's action routine and an element's screen position.
inline constexpr uint32_t kHudSetItemCallbackAt = 0x4D4EE;
// Both addresses of this block return as views near the end: 0x4D4EE as kSetOptionAction and this
// one as kSetPosition. The views repeat the literals and do not follow a change made here.
inline constexpr uint32_t kHudSetScreenPositionAt = 0x4CE8F;

}  // namespace components

namespace components {

// Effect routines whose entries in the image are not known here; each takes a position and one
// float so that it can also run as a delayed call.
inline constexpr uint32_t kSpawnEffectByIdAt = dispatch::TitleEntry(14, 0xA10);
// The float is the blast's scale. It sets the speed of the sparks and lowers the number of debris
// and smoke particles as it grows.
inline constexpr uint32_t kEmitBlastAt = dispatch::TitleEntry(14, 0xA11);
// Uses its float as the size of the puff, so a delayed call can carry the size along with the
// position.
inline constexpr uint32_t kSpawnPuffEffectSizedAt = dispatch::TitleEntry(14, 0xA12);
// Accepts the same two arguments as the sized puff but takes its size from the image. The float is
// there for the common shape of the call and has no effect.
inline constexpr uint32_t kSpawnPuffEffectFixedAt = dispatch::TitleEntry(14, 0xA13);
inline constexpr uint32_t kEmitRingAt = dispatch::TitleEntry(14, 0xA14);
// Takes a count as well, between the position and the float, as kEmitScatter declares. Call it
// directly: the shape of position and one float has no room for the count.
inline constexpr uint32_t kEmitScatterAt = dispatch::TitleEntry(14, 0xA15);
// The strike queues this as its last delayed call, with a delay of 25. The float is not used, and
// the volume is 1 whatever is passed.
inline constexpr uint32_t kPlayCueSoundAtAt = dispatch::TitleEntry(14, 0xA16);
// The spray has no typed view in this header, unlike the puff below, which kSpawnPuffEffect
// declares at the same 0xEF112.
inline constexpr uint32_t kEmitConeSprayAt = 0xEEF9D;
inline constexpr uint32_t kSpawnPuffEffectAt = 0xEF112;
// An EntryAddress and not a plain number: it carries the convention and signature together with
// the address. It can still be compared with a uint32_t, which is how the strike's test recognises
// its queued pairs.
inline constexpr guest::EntryAddress<0xEF83F, guest::Cdecl, void(uint32_t position, float param)>
    kEmitRandomEffectPairAt;

// Random vectors of the effects code: the cube draw, whose entry is not known here, and the
// sphere draw on the object-seed generator (the effects code's own routine of that sampling).
inline constexpr uint32_t kRandomInUnitCubeAt = math::kRandomInUnitCubeAt;
// Not the same routine as kRandomInUnitSphereAt of effect_support.h, which is 0xE7B8F. A test that
// fakes one of the two leaves the other as it was, so fake the one that the tested routine really
// calls.
inline constexpr uint32_t kSeedRandomInUnitSphereAt = 0xE7C95;

}  // namespace components

namespace components {

// Viewed as kPositionedObjectConstruct, which takes the address of the position and a mode after
// self.
inline constexpr uint32_t kPositionedObjectConstructAt = 0xEEC81;
inline constexpr uint32_t kSpawnEffectObjectsAt = 0xEEA15;
// The plain number of 0xE6E4B. kEffectObjectConstructAt further down is a typed view of the same
// address although its name also ends in At, so use this one where a uint32_t is wanted.
inline constexpr uint32_t kEffectObjectAtAt = 0xE6E4B;

}  // namespace components

namespace components {

// An attach routine and the constructor of its component are separate entries. The attach takes
// the owner first and answers a bool; the matching constructor of this component is 0xA20 below.
inline constexpr uint32_t kAttachLoopSoundComponentAt = 0x32FFB;
inline constexpr uint32_t kAttachSegmentDamageComponentAt = 0x33278;
inline constexpr uint32_t kLoopSoundComponentConstructAt = dispatch::TitleEntry(14, 0xA20);
inline constexpr uint32_t kSegmentDamageComponentConstructAt = dispatch::TitleEntry(14, 0xA21);

}  // namespace components

namespace components {

// Kind classes: the operations whose entries are not known here.
inline constexpr uint32_t kKindObject52ConstructAt = 0xF1E6D;
inline constexpr uint32_t kKindObject52DeletingDestructorAt = 0xF1F83;
// Takes no arguments, as its view kKindRegistryClear shows, so a caller needs no registry address
// at hand.
inline constexpr uint32_t kKindRegistryClearAt = 0xEEF91;
// From here to kPlainKindFinishAt the indexes run from 0xAA0 to 0xAA7 without a gap, one for each
// of the eight operations.
inline constexpr uint32_t kKindShockCallbackAt = dispatch::TitleEntry(14, 0xAA0);
inline constexpr uint32_t kKindStartScaleAt = dispatch::TitleEntry(14, 0xAA1);
inline constexpr uint32_t kKindStartSlowAndScaleAt = dispatch::TitleEntry(14, 0xAA2);
inline constexpr uint32_t kKindDrawPulseSpriteAt = dispatch::TitleEntry(14, 0xAA3);
inline constexpr uint32_t kKindFinishHeroBlastAt = dispatch::TitleEntry(14, 0xAA4);
inline constexpr uint32_t kKindHitAreaComponentAt = dispatch::TitleEntry(14, 0xAA5);
inline constexpr uint32_t kPlainKindHitAt = dispatch::TitleEntry(14, 0xAA6);
inline constexpr uint32_t kPlainKindFinishAt = dispatch::TitleEntry(14, 0xAA7);

// Components that the kind classes attach.
inline constexpr uint32_t kAttachFollowTrailComponentAt = dispatch::TitleEntry(14, 0xA30);
inline constexpr uint32_t kAttachParticleRingComponentAt = 0x35079;
// The attach for A takes a duration in its second argument and the one for B a single byte named
// force, so a call written for one does not fit the other.
inline constexpr uint32_t kAttachTypedComponentAAt = 0x333A4;
inline constexpr uint32_t kAttachTypedComponentBAt = dispatch::TitleEntry(14, 0xA32);
// Literal and derived constructors stand side by side here: the follow trail and the particle ring
// have image addresses, the two typed components derived ones. Callers treat both kinds alike.
inline constexpr uint32_t kFollowTrailComponentConstructAt = 0x31922;
inline constexpr uint32_t kParticleRingComponentConstructAt = 0x31ACA;
inline constexpr uint32_t kTypedComponentAConstructAt = dispatch::TitleEntry(14, 0xA35);
inline constexpr uint32_t kTypedComponentBConstructAt = dispatch::TitleEntry(14, 0xA36);

}  // namespace components

namespace components {

// The follow trail's point pair, a routine of the component behaviours.
inline constexpr uint32_t kFollowTrailAppendPointAt = 0x299AD;
// Pack model objects and rigid bodies.
inline constexpr uint32_t kPackModelObjectAt = dispatch::TitleEntry(14, 0xB00);
inline constexpr uint32_t kPackModelObjectFromItemsAt = dispatch::TitleEntry(14, 0xB01);
// A fixed model can also be built from items already looked up. That constructor has no number in
// this block; it is viewed as pack_slots::kConstructFixed at 0xF4965.
inline constexpr uint32_t kPackModelObjectFixedByNameAt = dispatch::TitleEntry(14, 0xB02);
inline constexpr uint32_t kPackModelApplySpawnFlagsAt = dispatch::TitleEntry(14, 0xB03);
inline constexpr uint32_t kPackModelStartLifeTimerAt = dispatch::TitleEntry(14, 0xB04);
inline constexpr uint32_t kPackModelDestroyAt = dispatch::TitleEntry(14, 0xB05);
inline constexpr uint32_t kPackModelReturnsOneAt = dispatch::TitleEntry(14, 0xB06);
inline constexpr uint32_t kPackModelReturnsZeroAt = dispatch::TitleEntry(14, 0xB07);
// The rigid body's three entries, 0xB08 to 0xB0A, lie inside the pack model's run, which covers
// 0xB00 to 0xB07 and 0xB0B to 0xB0F.
inline constexpr uint32_t kRigidBodyIsMovingAt = dispatch::TitleEntry(14, 0xB08);
inline constexpr uint32_t kRigidBodyUpdateAt = dispatch::TitleEntry(14, 0xB09);
inline constexpr uint32_t kRigidBodyDrawAt = dispatch::TitleEntry(14, 0xB0A);
inline constexpr uint32_t kPackModelUpdateAt = dispatch::TitleEntry(14, 0xB0B);
inline constexpr uint32_t kPackModelDrawAt = dispatch::TitleEntry(14, 0xB0C);
inline constexpr uint32_t kPackModelWriteStateAt = dispatch::TitleEntry(14, 0xB0D);
inline constexpr uint32_t kPackModelReadStateAt = dispatch::TitleEntry(14, 0xB0E);
inline constexpr uint32_t kPackModelDeletingDestructorAt = dispatch::TitleEntry(14, 0xB0F);
// Burst spawners.
inline constexpr uint32_t kSpawnRingBurstAt = 0x2DD7D;
// Marker and value components.
inline constexpr uint32_t kAttachPairValueComponentAt = dispatch::TitleEntry(14, 0xB12);
// Trail components.
inline constexpr uint32_t kAttachTrailComponentAt = dispatch::TitleEntry(14, 0xB13);
inline constexpr uint32_t kAttachFixedTrailComponentAt = dispatch::TitleEntry(14, 0xB14);
// Has an image address among derived neighbours, so the trail indexes go from 0xB14 to 0xB16. Its
// view, kAttachRingTrailComponent, repeats the literal.
inline constexpr uint32_t kAttachRingTrailComponentAt = 0x33A58;
inline constexpr uint32_t kAttachDeferredTrailComponentAt = dispatch::TitleEntry(14, 0xB16);
// Tint component and the attached-damage operation.
inline constexpr uint32_t kTypedComponentLConstructAt = dispatch::TitleEntry(14, 0xB17);
inline constexpr uint32_t kTypedComponentLDestroyAt = dispatch::TitleEntry(14, 0xB18);
inline constexpr uint32_t kDamageWhileAttachedAt = dispatch::TitleEntry(14, 0xB19);
// Owner-override components.
inline constexpr uint32_t kAttachScriptHookComponentAt = 0x33313;
// The routines of this component are spread over several blocks: the constructor here, the update,
// the reapplication and the fade further down, and then the attach at 0x366B0 and the start at
// 0x23B5B. Look at all of them before changing one.
inline constexpr uint32_t kTypedComponentMConstructAt = 0x2D495;
// The model callback a script-hook component installs (ModelSettingsCallback): called with
// the game object and a flag.
inline constexpr guest::EntryAddress<0x23237, guest::Cdecl, uint32_t(uint32_t object, uint32_t flag)>
    kScriptHookCallbackAt;
// Debris burst component.
inline constexpr uint32_t kDebrisBurstDestroyAt = dispatch::TitleEntry(14, 0xB30);
// The debris component's area damage (FallingModelComponent::HitArea).
inline constexpr uint32_t kDebrisBurstDamageAreaAt = 0x24E37;
// Spark ball component.
inline constexpr uint32_t kSparkBallUpdateAt = dispatch::TitleEntry(14, 0xB32);

// Routines of other subsystems these families call: the string pool of the object records
// (InternString, LevelStringAt), a model part's corners, the highest set bit of a mask, and the
// lasting effect object of 1208 bytes, whose constructor is the hazard cloud's.
inline constexpr uint32_t kStringPoolInternAt = 0x59695;
inline constexpr uint32_t kStringPoolTextAt = 0x5970C;
// Takes its value from the core header instead of repeating the number, so the two names cannot
// drift apart. The line below does the same with the math header.
inline constexpr uint32_t kModelPartCornersAt = core::kModelPartCornersAt;
inline constexpr uint32_t kHighestSetBit64At = math::kHighestSetBit64At;
inline constexpr uint32_t kCreateAttachedEffectAt = 0x3BEF5;

// Refill and hero flag components.
inline constexpr uint32_t kAttachHeroFlagsComponentAt = 0x3423C;
// Attach and constructor are in the image, while the destroy and the deleting destructor have
// derived entries. The refill component's two follow at once, at 0xB84 and 0xB85, so check the
// name as well as the number.
inline constexpr uint32_t kHeroFlagsConstructAt = 0x2FC0A;
inline constexpr uint32_t kHeroFlagsComponentDestroyAt = dispatch::TitleEntry(14, 0xB82);
inline constexpr uint32_t kHeroFlagsDeletingDestructorAt = dispatch::TitleEntry(14, 0xB83);
inline constexpr uint32_t kRefillComponentDestroyAt = dispatch::TitleEntry(14, 0xB84);
inline constexpr uint32_t kRefillDeletingDestructorAt = dispatch::TitleEntry(14, 0xB85);
// Particle fountain component.
inline constexpr uint32_t kAttachParticleFountainComponentAt = 0x33B89;
inline constexpr uint32_t kParticleFountainConstructAt = 0x2E2CE;
// Destroy, deleting destructor and update take 0xB88 to 0xB8A. The attach and the constructor
// above them are literals.
inline constexpr uint32_t kParticleFountainDestroyAt = dispatch::TitleEntry(14, 0xB88);
inline constexpr uint32_t kParticleFountainDeletingDestructorAt = dispatch::TitleEntry(14, 0xB89);
inline constexpr uint32_t kParticleFountainUpdateAt = dispatch::TitleEntry(14, 0xB8A);
// The hero's routine that sets its three flag bytes (hero, value), of the hero's family.
inline constexpr uint32_t kSetHeroFlagBytesAt = dispatch::TitleEntry(25, 0xB80);

}  // namespace components

namespace components {

// Spawn points and the object slot table.
inline constexpr uint32_t kSpawnPointDestroyAt = dispatch::TitleEntry(14, 0xC00);
// Viewed as kPruneSpawned, and the spawn below it as kSpawnPointObjectSpawn. Both take the spawn
// point alone; the first answers a word, the second one byte.
inline constexpr uint32_t kSpawnPointPruneSpawnedAt = 0xF6ED2;
inline constexpr uint32_t kSpawnPointSpawnAt = 0xF7429;
inline constexpr uint32_t kSpawnPointWriteStateAt = dispatch::TitleEntry(14, 0xC03);
inline constexpr uint32_t kSpawnPointReadStateAt = dispatch::TitleEntry(14, 0xC04);
// The slot table's twenty entries run from 0xC10 to 0xC23. Seven of them have views further down,
// under names that begin with kObjectSlot and not with kSlotTable.
inline constexpr uint32_t kSlotTableIsOccupiedAt = dispatch::TitleEntry(14, 0xC10);
inline constexpr uint32_t kSlotTableFindByNameAt = dispatch::TitleEntry(14, 0xC11);
// Not the same as the entry above it: the view of 0xC11 answers a slot number, while this one is
// named for the object.
inline constexpr uint32_t kSlotTableFindObjectByNameAt = dispatch::TitleEntry(14, 0xC12);
inline constexpr uint32_t kSlotTableIsActiveAt = dispatch::TitleEntry(14, 0xC13);
inline constexpr uint32_t kSlotTableSetActiveAt = dispatch::TitleEntry(14, 0xC14);
inline constexpr uint32_t kSlotTableClearActiveAt = dispatch::TitleEntry(14, 0xC15);
// The live count, spawn count, spawn limit and countdown have a getter here and no setter. Group
// size, interval, wait-for-clear and size value have both.
inline constexpr uint32_t kSlotTableGetLiveCountAt = dispatch::TitleEntry(14, 0xC16);
inline constexpr uint32_t kSlotTableGetSpawnCountAt = dispatch::TitleEntry(14, 0xC17);
inline constexpr uint32_t kSlotTableGetSpawnLimitAt = dispatch::TitleEntry(14, 0xC18);
inline constexpr uint32_t kSlotTableGetGroupSizeAt = dispatch::TitleEntry(14, 0xC19);
inline constexpr uint32_t kSlotTableSetGroupSizeAt = dispatch::TitleEntry(14, 0xC1A);
inline constexpr uint32_t kSlotTableGetIntervalAt = dispatch::TitleEntry(14, 0xC1B);
inline constexpr uint32_t kSlotTableSetIntervalAt = dispatch::TitleEntry(14, 0xC1C);
inline constexpr uint32_t kSlotTableGetCountdownAt = dispatch::TitleEntry(14, 0xC1D);
inline constexpr uint32_t kSlotTableGetWaitForClearAt = dispatch::TitleEntry(14, 0xC1E);
inline constexpr uint32_t kSlotTableSetWaitForClearAt = dispatch::TitleEntry(14, 0xC1F);
inline constexpr uint32_t kSlotTableGetSizeValueAt = dispatch::TitleEntry(14, 0xC20);
inline constexpr uint32_t kSlotTableSetSizeValueAt = dispatch::TitleEntry(14, 0xC21);
inline constexpr uint32_t kSlotTableAttachListenerAt = dispatch::TitleEntry(14, 0xC22);
inline constexpr uint32_t kSlotTableRelinkObjectAt = dispatch::TitleEntry(14, 0xC23);

}  // namespace components

namespace components {

// Kind holder component.
inline constexpr uint32_t kAttachKindHolderComponentAt = 0x3404E;
inline constexpr uint32_t kKindHolderConstructAt = 0x2F89D;
inline constexpr uint32_t kKindHolderDestroyAt = dispatch::TitleEntry(14, 0xC32);

}  // namespace components

namespace components {

// State-bit, handle, script and value components.
inline constexpr uint32_t kAttachStateBitComponentAt = 0x34B41;
// The B form takes a mode byte after the owner, which the plain form at 0x34B41 does not have.
inline constexpr uint32_t kAttachStateBitComponentBAt = 0x34C26;
inline constexpr uint32_t kAttachMarkerComponentBAt = 0x355CB;
// Marker components B and C have image addresses, D and E derived ones in a later block. The
// marker without a letter is present as a view only, at 0x337A7.
inline constexpr uint32_t kAttachMarkerComponentCAt = 0x35738;
inline constexpr uint32_t kAttachTypedComponentIAt = 0x35653;
inline constexpr uint32_t kAttachFloatValueComponentAt = 0x34BB8;
inline constexpr uint32_t kAttachHandleByteComponentAt = dispatch::TitleEntry(14, 0xC41);
inline constexpr uint32_t kAttachPairedMoveComponentAt = dispatch::TitleEntry(14, 0xC42);
inline constexpr uint32_t kAttachBlockComponentAt = 0x34D16;
inline constexpr uint32_t kBlockComponentConstructAt = 0x318D0;
inline constexpr uint32_t kAttachScriptHandleComponentAt = 0x354F3;
inline constexpr uint32_t kAttachScriptComponentAt = 0x3555F;
// The update keeps the index 0xC46, apart from its attach at 0xC42. Related routines need not have
// neighbouring numbers, so find them by name.
inline constexpr uint32_t kPairedMoveUpdateAt = dispatch::TitleEntry(14, 0xC46);
inline constexpr uint32_t kKindObjectComponentConstructAt = 0x31EDF;

}  // namespace components

namespace components {

// Sound-name components.
inline constexpr uint32_t kAttachNamedSoundComponentAt = dispatch::TitleEntry(14, 0xC50);
inline constexpr uint32_t kPositionalSoundDestroyAt = dispatch::TitleEntry(14, 0xC51);
inline constexpr uint32_t kNamedSoundDestroyAt = dispatch::TitleEntry(14, 0xC52);

}  // namespace components

namespace components {

// Data holder components.
inline constexpr uint32_t kAttachTypedComponentDAt = 0x33D0F;
inline constexpr uint32_t kAttachTypedComponentEAt = 0x33E11;
inline constexpr uint32_t kAttachTypedComponentGAt = 0x34132;
inline constexpr uint32_t kAttachTypedComponentHAt = 0x34393;
// Its index 0x280 is far from the 0xC60s used around it. An index is a label that must be unique
// for its first argument, and its size or order means nothing.
inline constexpr uint32_t kTypedComponentGAnswersYesAt = dispatch::TitleEntry(14, 0x280);
inline constexpr uint32_t kAttachTemplatePulseComponentAt = 0x33D6D;
inline constexpr uint32_t kAttachAnchorPointsComponentAt = 0x33DC5;
inline constexpr uint32_t kAttachTypedComponentFAt = dispatch::TitleEntry(14, 0xC62);
inline constexpr uint32_t kAttachNameSetComponentAt = 0x33ED9;
inline constexpr uint32_t kAttachValueRecordComponentAt = 0x33FCD;
inline constexpr uint32_t kAttachTickStampComponentAt = 0x342E5;
inline constexpr uint32_t kAttachTemplateReinitComponentAt = 0x2FD4B;
inline constexpr uint32_t kAttachOwnerHandleComponentAt = 0x3441D;
inline constexpr uint32_t kAttachRangeComponentAt = dispatch::TitleEntry(14, 0xC68);
// Two entries serve the range component, an attach and an attach that sets, under neighbouring
// indexes. The names differ by three letters, so read them closely at a call.
inline constexpr uint32_t kAttachRangeComponentSetAt = dispatch::TitleEntry(14, 0xC69);
// The world objects' colour of a collectible's type number (their routine, not located).
inline constexpr uint32_t kGetTypeColourAt = dispatch::TitleEntry(19, 0xC00);

}  // namespace components

namespace components {

// Hero state flag components.
inline constexpr uint32_t kAttachHeroStateFlagComponentAAt = 0x3080D;
// Of the four state flag components only C and D have views in this header. A call to A or B needs
// a signature stated where it is made.
inline constexpr uint32_t kAttachHeroStateFlagComponentBAt = 0x3087E;
inline constexpr uint32_t kAttachHeroStateFlagComponentCAt = 0x308EF;
inline constexpr uint32_t kAttachHeroStateFlagComponentDAt = 0x309A5;

}  // namespace components

namespace components {

// Record array and the model record component.
inline constexpr uint32_t kRecordArrayPushBackAt = dispatch::TitleEntry(14, 0xC80);
// Growing and pushing have derived entries, while the routine that sets the capacity is the
// literal 0x2BDD1 below.
inline constexpr uint32_t kRecordArrayGrowAt = dispatch::TitleEntry(14, 0xC81);
inline constexpr uint32_t kAttachModelRecordComponentAt = 0x367D2;
inline constexpr uint32_t kModelRecordConstructAt = 0x31A21;
inline constexpr uint32_t kModelRecordDestroyAt = 0x31A43;
// The array's construction, destruction and reallocation, routines of the component
// behaviours.
inline constexpr uint32_t kRecordArrayConstructAt = 0x2BD73;
inline constexpr uint32_t kRecordArrayDestroyAt = 0x2BDA5;
inline constexpr uint32_t kRecordArrayDeletingDestructorAt = 0x2BDB5;
inline constexpr uint32_t kRecordArraySetCapacityAt = 0x2BDD1;

}  // namespace components

namespace components {

// State and marker components.
inline constexpr uint32_t kAttachTypedComponentJAt = 0x3596E;
// The three owner flag attaches have consecutive indexes, 0xC90 to 0xC92, and no views here, so a
// wrong letter would only show as a wrong address.
inline constexpr uint32_t kAttachOwnerFlagComponentAAt = dispatch::TitleEntry(14, 0xC90);
inline constexpr uint32_t kAttachOwnerFlagComponentBAt = dispatch::TitleEntry(14, 0xC91);
inline constexpr uint32_t kAttachOwnerFlagComponentCAt = dispatch::TitleEntry(14, 0xC92);
inline constexpr uint32_t kAttachTypedComponentKAt = 0x35C3B;
inline constexpr uint32_t kAttachDefinitionModeComponentAt = 0x35CCA;
inline constexpr uint32_t kAttachMarkerComponentDAt = dispatch::TitleEntry(14, 0xC95);
inline constexpr uint32_t kAttachMarkerComponentEAt = dispatch::TitleEntry(14, 0xC96);
inline constexpr uint32_t kAttachIntValueComponentAt = dispatch::TitleEntry(14, 0xC97);
inline constexpr uint32_t kAttachKindObjectComponentAt = dispatch::TitleEntry(14, 0xC98);

}  // namespace components

namespace components {

// Box sweep damage component.
inline constexpr uint32_t kAttachBoxSweepDamageComponentAt = dispatch::TitleEntry(14, 0xCA0);
// The constructor and the damage test follow the attach; the sweep's update has its index, 0xCD3,
// in a block of its own further down.
inline constexpr uint32_t kBoxSweepConstructAt = dispatch::TitleEntry(14, 0xCA1);
inline constexpr uint32_t kBoxSweepDamageInBoxAt = dispatch::TitleEntry(14, 0xCA2);

}  // namespace components

namespace components {

// One-shot burst components.
inline constexpr uint32_t kAttachBurstEffectComponentAt = 0x33085;
// The index 0xB90 appears twice in this block: here with 14 as the first argument and for the fade
// step with 15.
inline constexpr uint32_t kAttachBurstEffectComponentBAt = dispatch::TitleEntry(14, 0xB90);
inline constexpr uint32_t kBurstEffectComponentConstructAt = dispatch::TitleEntry(14, 0xB91);
// The two burst constructors have neighbouring indexes, 0xB91 for the first component and 0xB92
// for B, although the first one's attach is the literal 0x33085.
inline constexpr uint32_t kBurstEffectComponentBConstructAt = dispatch::TitleEntry(14, 0xB92);
// The timed appearance component's per-step operation and its re-application of the owner.
inline constexpr uint32_t kTypedComponentMUpdateAt = dispatch::TitleEntry(14, 0xB93);
inline constexpr uint32_t kTypedComponentMReapplyAt = dispatch::TitleEntry(14, 0xB94);
// The fading step it runs while ending, of the component behaviours.
inline constexpr uint32_t kTypedComponentMFadeStepAt = dispatch::TitleEntry(15, 0xB90);

}  // namespace components

namespace components {

// Build-up operations of the tint and timed appearance components.
inline constexpr uint32_t kAttachTypedComponentLAt = 0x36BD0;
// The typed view of this address takes a target, a number of ticks and a float. The related
// 0x357C0 is viewed apart as kAttachTypedComponentMOfCharacters.
inline constexpr uint32_t kAttachTypedComponentMAt = 0x366B0;
inline constexpr uint32_t kTypedComponentLRefreshAt = dispatch::TitleEntry(14, 0xCB1);
inline constexpr uint32_t kTypedComponentLUpdateAt = dispatch::TitleEntry(14, 0xCB2);
// The start of a new timed appearance component (RedefineComponent::Apply).
inline constexpr uint32_t kTypedComponentMStartAt = 0x23B5B;

}  // namespace components

namespace components {

// Model-sample, piece-scatter and script-start components.
inline constexpr uint32_t kAttachModelPointSampleComponentAt = dispatch::TitleEntry(14, 0xCC8);
inline constexpr uint32_t kModelPointSampleConstructAt = 0x328C9;
inline constexpr uint32_t kModelPointSampleAdjustHitAt = dispatch::TitleEntry(14, 0xCCA);
inline constexpr uint32_t kAttachPieceScatterComponentAt = dispatch::TitleEntry(14, 0xCCB);
inline constexpr uint32_t kPieceScatterConstructAt = dispatch::TitleEntry(14, 0xCCC);
inline constexpr uint32_t kAttachScriptStartComponentAt = dispatch::TitleEntry(14, 0xCCD);
inline constexpr uint32_t kScriptStartConstructAt = 0x32C39;
// The destroy of the point sample, whose constructor is the literal 0x328C9 above. The entries
// between them belong to the piece scatter and the script start.
inline constexpr uint32_t kModelPointSampleDestroyAt = dispatch::TitleEntry(14, 0xCCF);

}  // namespace components

namespace components {

// Beam chain component.
inline constexpr uint32_t kAttachBeamChainComponentAt = 0x36B02;
// The one derived entry of the beam chain; its attach, destroy, target search and update are
// literals.
inline constexpr uint32_t kBeamChainConstructAt = dispatch::TitleEntry(14, 0xCB4);
inline constexpr uint32_t kBeamChainDestroyAt = 0x31F50;
inline constexpr uint32_t kBeamChainCollectTargetsAt = 0x3201E;
inline constexpr uint32_t kBeamChainUpdateAt = 0x322EB;

}  // namespace components

namespace components {

// Model scatter component.
inline constexpr uint32_t kAttachModelScatterComponentAt = 0x353D3;
inline constexpr uint32_t kModelScatterConstructAt = 0x31C58;
inline constexpr uint32_t kModelScatterDestroyAt = dispatch::TitleEntry(14, 0xCD2);
// The hero's search of its attached objects (HeroCharacter::FindAttachedObjectOfType).
inline constexpr uint32_t kHeroFindHeldObjectOfTypeAt = 0x7E70B;

}  // namespace components

namespace components {

// The box sweep's per-step ring.
inline constexpr uint32_t kBoxSweepUpdateAt = dispatch::TitleEntry(14, 0xCD3);

}  // namespace components

namespace components {

// The model record component's drawing.
inline constexpr uint32_t kModelRecordDrawAt = dispatch::TitleEntry(14, 0xCD4);

}  // namespace components

namespace components {

// Per-hero state-15 components.
inline constexpr uint32_t kAttachGuardAnimationComponentAt = 0x30301;
inline constexpr uint32_t kAttachVariantSwapComponentAt = 0x30498;
inline constexpr uint32_t kAttachHeroParticleComponentAt = 0x3052C;
inline constexpr uint32_t kAttachHeroMarkComponentAt = 0x305D8;
inline constexpr uint32_t kAttachHeroTimerComponentAt = 0x306AA;
// The one derived entry of this block, between literals. It is the guard animation's hit, and that
// component's attach and constructor are 0x30301 and 0x302A8.
inline constexpr uint32_t kGuardAnimationHitAt = dispatch::TitleEntry(14, 0xCDA);
inline constexpr uint32_t kVariantSwapUpdateAt = 0x30412;
// The constructor of the item pair stands here, but its attach, 0x3077A, is in a later block.
inline constexpr uint32_t kHeroItemPairConstructAt = 0x30714;
inline constexpr uint32_t kGuardAnimationConstructAt = 0x302A8;
inline constexpr uint32_t kVariantSwapConstructAt = 0x3036B;
// The variant swap's sparks between two model nodes (the component behaviours' routine).
inline constexpr uint32_t kVariantSwapEmitNodeSparksAt = 0x27F0A;

}  // namespace components

namespace components {

// Hero trail burst component; its stop test is the component behaviours' routine (the idle
// watch's test of its owner).
inline constexpr uint32_t kAttachHeroTrailBurstComponentAt = dispatch::TitleEntry(14, 0xCDF);
inline constexpr uint32_t kHeroTrailBurstIsInterruptedAt = 0x28F5F;

}  // namespace components

namespace components {

// The hero's item pair attach, and the trails between the node pairs of a definition.
inline constexpr uint32_t kAttachHeroItemPairComponentAt = 0x3077A;
inline constexpr uint32_t kAttachNodePairTrailsAt = dispatch::TitleEntry(14, 0xD01);

}  // namespace components

namespace components {

// Attach operations that the object script commands and effect ids call, whose entries in the
// image are not known here.
inline constexpr uint32_t kAttachTypedComponentQAt = dispatch::TitleEntry(14, 0xF01);
inline constexpr uint32_t kAttachTypedComponentRAt = dispatch::TitleEntry(14, 0xF02);
// The index follows the letter, from 0xF01 for Q to 0xF0A for Z, so 0xF03, the place of S, has no
// name here. Keep to that rule when reading an index back to a name.
inline constexpr uint32_t kAttachTypedComponentTAt = dispatch::TitleEntry(14, 0xF04);
inline constexpr uint32_t kAttachTypedComponentUAt = dispatch::TitleEntry(14, 0xF05);
inline constexpr uint32_t kAttachTypedComponentVAt = dispatch::TitleEntry(14, 0xF06);
inline constexpr uint32_t kAttachTypedComponentWAt = dispatch::TitleEntry(14, 0xF07);
inline constexpr uint32_t kAttachTypedComponentXAt = dispatch::TitleEntry(14, 0xF08);
inline constexpr uint32_t kAttachTypedComponentYAt = dispatch::TitleEntry(14, 0xF09);
inline constexpr uint32_t kAttachTypedComponentZAt = dispatch::TitleEntry(14, 0xF0A);
// Effect routines of the effect ids.
inline constexpr uint32_t kEmitPointsWithSoundAtAt = dispatch::TitleEntry(14, 0xF0C);
// The trapping effect of the arena's traps: (object, two effect items, frames) -> true when added.
inline constexpr uint32_t kArenaAttachHeldEffectAt = dispatch::TitleEntry(14, 0xF40);

}  // namespace components

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace components {

// SegmentEffectManager::AddSecondary
inline constexpr guest::Entry<0xEEDBD, guest::Thiscall,
                              void(uint32_t self, int32_t delay, uint32_t keyA, uint32_t keyB,
                                   int32_t messageKind, uint32_t extraWord)>
    kAddSecondary;
// SegmentEffectManager::AddSegment
inline constexpr guest::Entry<0x2C04D, guest::Thiscall,
                              void(uint32_t self, uint32_t a, uint32_t b, int32_t lifetime, int32_t width,
                                   float paramA, float paramB, int32_t blue, int32_t green, int32_t red,
                                   uint32_t target)>
    kAddSegment;
// Built on the named constant and not on a repeated number, so the view follows if the entry
// moves. A call has the form kAddSegmentEffect(c, a, b, lifetime).
inline constexpr guest::Entry<kAddSegmentEffectAt, guest::Cdecl,
                              void(uint32_t a, uint32_t b, int32_t lifetime)>
    kAddSegmentEffect;
// The queue for delayed calls. The effects test fakes this address and reads the parameter called
// count as a delay, 25 for the strike's cue, and expects the last word to be 0. Self travels in
// ECX; the other seven arguments are 28 bytes of stack that the routine removes.
inline constexpr guest::Entry<0xE7DC5, guest::Thiscall,
                              void(uint32_t manager, uint32_t routine, int32_t count, float value, float x,
                                   float y, float z, uint32_t word)>
    kAddSlotEntry;
// The four changes are signed, so the signature allows a channel to be lowered as well as raised.
inline constexpr guest::Entry<0xCF5D6, guest::Cdecl,
                              void(uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3)>
    kAddToObjectColor;
// Takes two points as six floats, so neither needs an address in guest memory. The handle is
// signed, like that of kTrailHasRoom and kReleaseTrail; the trail pairs are a different family
// with unsigned handles.
inline constexpr guest::Entry<0x610A2, guest::Cdecl,
                              void(int32_t handle, float x, float y, float z, float x2, float y2, float z2,
                                   float value)>
    kAddTrailPoint;
inline constexpr guest::Entry<0x29B22, guest::Thiscall, void(uint32_t self)> kAnimChannelComponentReset;
// An x86 routine returns a bool in AL, so the upper three bytes of EAX are no part of the answer.
// The same holds for the attach views below that answer a bool or a uint8_t.
inline constexpr guest::Entry<0x33DC5, guest::Cdecl, bool(uint32_t owner)> kAttachAnchorPointsComponent;
// Returns nothing, so unlike the attach views that answer a bool it gives the caller no result to
// test.
inline constexpr guest::Entry<0x34FE3, guest::Cdecl,
                              void(uint32_t object, int32_t channel, float blend, uint32_t zero)>
    kAttachAnimChannelComponent;
// The duration is a float here, while kAttachSegmentDamageComponent and kAttachTypedComponentA
// take whole numbers under the same name. Check the type before copying a value between them.
inline constexpr guest::Entry<0x36B02, guest::Cdecl,
                              bool(uint32_t owner, float value, uint32_t handle, float range, float duration,
                                   int32_t limit)>
    kAttachBeamChainComponent;
inline constexpr guest::Entry<0x34D16, guest::Cdecl, bool(uint32_t owner)> kAttachBlockComponent;
inline constexpr guest::Entry<0x33085, guest::Cdecl,
                              bool(uint32_t owner, int32_t limit)>
    kAttachBurstEffectComponent;
inline constexpr guest::Entry<0x338CB, guest::Cdecl,
                              void(uint32_t, int32_t, float, uint32_t)>
    kAttachCarriedTrailComponent;
// The point is a single word, so a vector must lie in guest memory and be passed by its address.
// The fall step is a float by value.
inline constexpr guest::Entry<0x33C25, guest::Cdecl,
                              bool(uint32_t owner, int32_t delay, uint32_t point, float fallStep,
                                   uint8_t burstMode)>
    kAttachDebrisBurstComponent;
inline constexpr guest::Entry<0x35CCA, guest::Cdecl, bool(uint32_t owner)> kAttachDefinitionModeComponent;
// Ten arguments, each in its own four-byte stack slot although four of them are 16 bits wide, 40
// bytes in all. The words and floats alternate in pairs, so keep the order exactly when adding a
// call.
inline constexpr guest::Entry<0x300B2, guest::Cdecl,
                              bool(uint32_t owner, float level, float floatParam, uint16_t wordA,
                                   uint16_t wordB, float floatC, float floatD, uint16_t wordD, uint16_t wordE,
                                   float duration)>
    kAttachDualParamComponent;
// The value is a float. Its whole-number counterpart is kAttachIntValueComponent, which takes a
// raw word.
inline constexpr guest::Entry<0x34BB8, guest::Cdecl,
                              bool(uint32_t owner, float value)>
    kAttachFloatValueComponent;
// Object, two effect items and the number of frames, in that order. The two items have the same
// type, so exchanging them would still compile.
inline constexpr guest::Entry<kArenaAttachHeldEffectAt, guest::Cdecl,
                              bool(uint32_t, uint32_t, uint32_t, int32_t)>
    kAttachHeldEffectComponent;
// The level is a whole number here, while kAttachOwnerHandleComponent and kAttachTypedComponentG
// take a float under that name.
inline constexpr guest::Entry<0x3158C, guest::Cdecl,
                              bool(uint32_t owner, int32_t level)>
    kAttachHeroCueComponent;
inline constexpr guest::Entry<0x308EF, guest::Cdecl, bool(uint32_t owner)> kAttachHeroStateFlagComponentC;
inline constexpr guest::Entry<0x309A5, guest::Cdecl, bool(uint32_t owner)> kAttachHeroStateFlagComponentD;
inline constexpr guest::Entry<0xD6736, guest::Cdecl, void(uint32_t owner)> kAttachIndexedObjectEffects;
// The value goes in as a raw 32-bit word. The number 1 stays 0x00000001 here, while through a
// float parameter it would become 0x3F800000.
inline constexpr guest::Entry<kAttachIntValueComponentAt, guest::Cdecl,
                              bool(uint32_t owner, uint32_t value)>
    kAttachIntValueComponent;
inline constexpr guest::Entry<0x35E58, guest::Cdecl, void(uint32_t)> kAttachJetComponent;
// Six arguments with one float in the middle. The two values at the end are plain words of the
// same type, so only their order tells them apart.
inline constexpr guest::Entry<0x3404E, guest::Cdecl,
                              bool(uint32_t owner, int32_t mode, float param, uint32_t point, uint32_t valueA,
                                   uint32_t valueB)>
    kAttachKindHolderComponent;
// Owner, value and target are three words of one type, so the signature does not catch a wrong
// order.
inline constexpr guest::Entry<0x32FFB, guest::Cdecl,
                              bool(uint32_t owner, uint32_t value, uint32_t target)>
    kAttachLoopSoundComponent;
// This is the marker without a letter. B and C follow with the same shape and different addresses,
// and choosing the wrong one compiles.
inline constexpr guest::Entry<0x337A7, guest::Cdecl, bool(uint32_t owner)> kAttachMarkerComponent;
inline constexpr guest::Entry<0x355CB, guest::Cdecl, bool(uint32_t owner)> kAttachMarkerComponentB;
inline constexpr guest::Entry<0x35738, guest::Cdecl, bool(uint32_t owner)> kAttachMarkerComponentC;
inline constexpr guest::Entry<0x367D2, guest::Cdecl,
                              bool(uint32_t owner, uint32_t record)>
    kAttachModelRecordComponent;
inline constexpr guest::Entry<0x353D3, guest::Cdecl,
                              bool(uint32_t target, uint32_t value, float second, float third)>
    kAttachModelScatterComponent;
inline constexpr guest::Entry<0x33ED9, guest::Cdecl,
                              bool(uint32_t owner, uint32_t point)>
    kAttachNameSetComponent;
// Both names are passed as guest addresses. A host string has to be copied into guest memory
// before the call.
inline constexpr guest::Entry<kAttachNamedSoundComponentAt, guest::Cdecl,
                              bool(uint32_t owner, uint32_t packName, uint32_t soundName, uint8_t atOwner)>
    kAttachNamedSoundComponent;
inline constexpr guest::Entry<0x3441D, guest::Cdecl,
                              bool(uint32_t owner, float level)>
    kAttachOwnerHandleComponent;
// Starts with the same five parameters as kAttachDualParamComponent and then goes straight to the
// duration. Six arguments make 24 bytes, against 40 there.
inline constexpr guest::Entry<0x2FF16, guest::Cdecl,
                              bool(uint32_t owner, float level, float floatParam, uint16_t wordA,
                                   uint16_t wordB, float duration)>
    kAttachParamComponent;
// The last three floats are passed by value, unlike views with a single point word, which need an
// address.
inline constexpr guest::Entry<0x33B89, guest::Cdecl,
                              bool(uint32_t owner, uint32_t extraA, uint32_t extraB, uint32_t extraC, float x,
                                   float y, float z)>
    kAttachParticleFountainComponent;
// Begins with the same owner and two names as kAttachNamedSoundComponent. After that the seconds
// and flags alternate, with the position's address after the first seconds.
inline constexpr guest::Entry<0x35F35, guest::Cdecl,
                              bool(uint32_t owner, uint32_t packName, uint32_t soundName, float secondsA,
                                   uint32_t position, uint8_t flagA, float secondsB, uint8_t flagB)>
    kAttachPositionalSoundComponent;
inline constexpr guest::Entry<0x341A0, guest::Cdecl,
                              bool(uint32_t owner, uint8_t flag)>
    kAttachRefillComponent;
inline constexpr guest::Entry<0x33A58, guest::Cdecl,
                              bool(uint32_t owner, int32_t mode)>
    kAttachRingTrailComponent;
// Has the same signature as the script handle attach below, whose address is 0x354F3, so only the
// name separates the two at a call.
inline constexpr guest::Entry<0x3555F, guest::Cdecl,
                              bool(uint32_t owner, uint32_t script)>
    kAttachScriptComponent;
inline constexpr guest::Entry<0x354F3, guest::Cdecl,
                              bool(uint32_t owner, uint32_t script)>
    kAttachScriptHandleComponent;
// Owner and four plain words, the third of which holds state bits. The callback that such a
// component installs is kScriptHookCallbackAt.
inline constexpr guest::Entry<0x33313, guest::Cdecl,
                              bool(uint32_t owner, uint32_t extraArg, uint32_t stateBits, uint32_t value,
                                   uint32_t countSource)>
    kAttachScriptHookComponent;
// The colour comes in the order blue, green, red, after a duration in whole steps.
// kAttachTrailComponentMode3 takes red first, so a colour copied from one to the other would have
// red and blue exchanged.
inline constexpr guest::Entry<0x33278, guest::Cdecl,
                              bool(uint32_t owner, float damage, int32_t duration, uint32_t source,
                                   int32_t blue, int32_t green, int32_t red)>
    kAttachSegmentDamageComponent;
inline constexpr guest::Entry<0x33C84, guest::Cdecl, bool(uint32_t owner)> kAttachSlotTableComponent;
// Four floats follow the owner: the radius and then the offsets forward, sideways and in height. A
// point in x, y, z order does not fit them as it stands.
inline constexpr guest::Entry<0x33F46, guest::Cdecl,
                              bool(uint32_t owner, float radius, float forwardOffset, float sideOffset,
                                   float heightOffset)>
    kAttachSparkBallComponent;
// Thirteen arguments without names, 52 bytes of stack under cdecl. Only the types guide a caller
// here, and neighbours of the same type must be matched by position.
inline constexpr guest::Entry<0x33AE2, guest::Cdecl,
                              uint8_t(uint32_t, uint32_t, float, float, float, int32_t, float, float, float,
                                      float, uint32_t, uint32_t, uint32_t)>
    kAttachSpriteComponent;
inline constexpr guest::Entry<0x30D21, guest::Cdecl, void(uint32_t)> kAttachStandIdleComponent;
inline constexpr guest::Entry<0x34B41, guest::Cdecl, bool(uint32_t owner)> kAttachStateBitComponent;
// The mode is one byte but still fills a whole stack slot.
inline constexpr guest::Entry<0x34C26, guest::Cdecl,
                              bool(uint32_t owner, uint8_t mode)>
    kAttachStateBitComponentB;
// Period and kind are neighbouring signed numbers; the period comes first.
inline constexpr guest::Entry<0x33D6D, guest::Cdecl,
                              bool(uint32_t owner, uint32_t valueA, int32_t period, int32_t kind)>
    kAttachTemplatePulseComponent;
inline constexpr guest::Entry<0x2FD4B, guest::Cdecl,
                              bool(uint32_t owner, uint32_t source)>
    kAttachTemplateReinitComponent;
inline constexpr guest::Entry<0x342E5, guest::Cdecl,
                              bool(uint32_t owner, uint32_t valueA)>
    kAttachTickStampComponent;
// Red, green, blue, alpha, the reverse of the segment views' blue, green, red. The length is a
// whole-number word while both widths are floats.
inline constexpr guest::Entry<0x33914, guest::Cdecl,
                              bool(uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3, uint32_t length,
                                   float width, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                   float cValue, float pointWidth)>
    kAttachTrailComponentMode3;
inline constexpr guest::Entry<0x36784, guest::Cdecl, void(uint32_t, int32_t, uint32_t)> kAttachTrailForHero;
inline constexpr guest::Entry<0x333A4, guest::Cdecl,
                              bool(uint32_t owner, int32_t duration)>
    kAttachTypedComponentA;
// Built on the derived constant, so the view and the binding share one address. The second
// argument is one byte.
inline constexpr guest::Entry<kAttachTypedComponentBAt, guest::Cdecl,
                              bool(uint32_t owner, uint8_t force)>
    kAttachTypedComponentB;
// This view is the only name for 0x339CB in the header; there is no matching constant in the first
// part.
inline constexpr guest::Entry<0x339CB, guest::Cdecl,
                              bool(uint32_t owner, uint32_t first, float value, uint32_t second, uint32_t key)>
    kAttachTypedComponentC;
// Ends in two one-byte flags, each in its own stack slot, so six arguments take 24 bytes.
inline constexpr guest::Entry<0x33D0F, guest::Cdecl,
                              bool(uint32_t owner, uint32_t valueA, uint32_t point, uint32_t valueB,
                                   uint8_t flagA, uint8_t flagB)>
    kAttachTypedComponentD;
// Answers nothing, although most attach views here answer a bool. The last parameter is called
// zero, and the signature does not enforce that value.
inline constexpr guest::Entry<0x33E11, guest::Cdecl,
                              void(uint32_t owner, uint32_t point, float radius, float b, int32_t count,
                                   uint32_t word, uint32_t templateAt, uint32_t zero)>
    kAttachTypedComponentE;
inline constexpr guest::Entry<kAttachTypedComponentFAt, guest::Cdecl,
                              bool(uint32_t owner, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                                   uint32_t valueD)>
    kAttachTypedComponentF;
inline constexpr guest::Entry<0x34132, guest::Cdecl,
                              bool(uint32_t owner, float level)>
    kAttachTypedComponentG;
// Two plain words follow the owner, a value and then a choice. Both have the same type, so an
// exchange would go unnoticed.
inline constexpr guest::Entry<0x34393, guest::Cdecl,
                              bool(uint32_t owner, uint32_t valueA, uint32_t choice)>
    kAttachTypedComponentH;
inline constexpr guest::Entry<0x35653, guest::Cdecl,
                              bool(uint32_t owner, float value)>
    kAttachTypedComponentI;
// Three separate bytes and not one set of bits: each has its own parameter and stack slot.
inline constexpr guest::Entry<0x3596E, guest::Cdecl,
                              bool(uint32_t owner, uint8_t f1, uint8_t f2, uint8_t f3)>
    kAttachTypedComponentJ;
inline constexpr guest::Entry<0x35C3B, guest::Cdecl, bool(uint32_t owner)> kAttachTypedComponentK;
// The float comes before the whole number here and after it in kAttachTypedComponentM below.
// Arguments copied from one call to the other would land in the wrong slots.
inline constexpr guest::Entry<0x36BD0, guest::Cdecl,
                              bool(uint32_t owner, float f, int32_t steps, uint32_t v)>
    kAttachTypedComponentL;
inline constexpr guest::Entry<0x366B0, guest::Cdecl,
                              uint8_t(uint32_t target, int32_t ticks, float value)>
    kAttachTypedComponentM;
// Needs nothing besides its one word, where the general attach above also takes ticks and a value.
inline constexpr guest::Entry<0x357C0, guest::Cdecl, void(uint32_t)> kAttachTypedComponentMOfCharacters;
// Q, R, T and X take one word and return nothing, so their calls look alike and differ only in the
// name.
inline constexpr guest::Entry<kAttachTypedComponentQAt, guest::Cdecl, void(uint32_t)> kAttachTypedComponentQ;
inline constexpr guest::Entry<kAttachTypedComponentRAt, guest::Cdecl, void(uint32_t)> kAttachTypedComponentR;
inline constexpr guest::Entry<kAttachTypedComponentTAt, guest::Cdecl, void(uint32_t)> kAttachTypedComponentT;
// The second argument is a float for U and a raw word for V just below, so the two slots hold
// different bit patterns for the same number.
inline constexpr guest::Entry<kAttachTypedComponentUAt, guest::Cdecl,
                              void(uint32_t, float)>
    kAttachTypedComponentU;
inline constexpr guest::Entry<kAttachTypedComponentVAt, guest::Cdecl,
                              void(uint32_t, uint32_t)>
    kAttachTypedComponentV;
// W and Y share this shape, two signed numbers after the first word, while Z takes one.
inline constexpr guest::Entry<kAttachTypedComponentWAt, guest::Cdecl,
                              void(uint32_t, int32_t, int32_t)>
    kAttachTypedComponentW;
inline constexpr guest::Entry<kAttachTypedComponentXAt, guest::Cdecl, void(uint32_t)> kAttachTypedComponentX;
inline constexpr guest::Entry<kAttachTypedComponentYAt, guest::Cdecl,
                              void(uint32_t, int32_t, int32_t)>
    kAttachTypedComponentY;
inline constexpr guest::Entry<kAttachTypedComponentZAt, guest::Cdecl,
                              void(uint32_t, int32_t)>
    kAttachTypedComponentZ;
// One float and one byte stand between plain words. The three values are not neighbours: valueA
// precedes the level, valueB and valueC follow the flag.
inline constexpr guest::Entry<0x33FCD, guest::Cdecl,
                              bool(uint32_t owner, uint32_t valueA, float level, uint8_t flag,
                                   uint32_t valueB, uint32_t valueC)>
    kAttachValueRecordComponent;
// Opens work on a particle group and kEndParticleGroup closes it. Both take the group's handle, so
// keep the word that kCreateParticleGroup returned.
inline constexpr guest::Entry<0x5E506, guest::Cdecl, void(uint32_t handle)> kBeginParticleGroup;
// PowerBeam::BuildPoints
inline constexpr guest::Entry<0x67016, guest::Thiscall, void(uint32_t self, int32_t n)> kBuildPoints;
inline constexpr guest::Entry<0xCE33B, guest::Cdecl, void(uint32_t object)> kCallObjectHooks;
// Fourteen arguments, 56 bytes under cdecl. The mask is split into two words with the low one
// first: bit 40 of the whole mask is 0x100 in maskHigh and leaves maskLow at 0. The three switches
// at the end are full words.
inline constexpr guest::Entry<0xE3573, guest::Cdecl,
                              void(float x, float y, float z, uint32_t heading, float radius, float wedge,
                                   uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter,
                                   float corridor, uint32_t sorted, uint32_t frontOnly,
                                   uint32_t keepState800000)>
    kCastRayAtObjects;
inline constexpr guest::Entry<0x3FDB5, guest::Cdecl,
                              uint32_t(uint32_t position)>
    kChooseImpactParticleTemplate;
// RigidBodyObject::ConstructFromItems
inline constexpr guest::Entry<0xF5A9C, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, uint32_t item,
                                       uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                                       uint32_t spawnFlags, uint32_t, float scale)>
    kConstructFromItems;
// RigidBodyObject::ConstructFromPreset
inline constexpr guest::Entry<0xF5B3A, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int32_t heading,
                                       uint32_t item, uint32_t secondItem, uint32_t maskLow,
                                       uint32_t maskHigh, uint32_t spawnFlags, uint32_t, float scale)>
    kConstructFromPreset;
// RigidBodyObject::ConstructPreset
inline constexpr guest::Entry<0xF6C82, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int32_t mask)>
    kConstructPreset;
// RigidBodyObject::ConstructPresetB
inline constexpr guest::Entry<0xF6CCD, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int32_t mask)>
    kConstructPresetB;
// RigidBodyObject::ConstructUnposed
inline constexpr guest::Entry<0xF59FB, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, uint32_t packName,
                                       uint32_t itemName, uint32_t secondName, uint32_t maskLow,
                                       uint32_t maskHigh, uint32_t spawnFlags, uint32_t, float scale)>
    kConstructUnposed;
// The kind factory. It reaches the constructor of each class through the entry that
// KindClassConstructorAt gives for its table row, so a new class needs both a row and a bound
// constructor entry.
inline constexpr guest::Entry<0xF25FF, guest::Thiscall,
                              uint32_t(uint32_t, uint32_t owner, int32_t kind)>
    kCreateKindObject;
inline constexpr guest::Entry<0x5E4A7, guest::Cdecl, uint32_t()> kCreateParticleGroup;
// Position and properties are both single words, so each is handed over by guest address.
inline constexpr guest::Entry<0xF756F, guest::Cdecl,
                              uint32_t(uint32_t position, uint32_t properties)>
    kCreateSpawnPoint;
// Creates what kMoveTrailPair and kIsTrailPairActive work on, so keep the returned word. The first
// six floats are the two ends, which the effects test records while its fake answers 1.
inline constexpr guest::Entry<0x6121C, guest::Cdecl,
                              uint32_t(float ax, float ay, float az, float bx, float by, float bz,
                                       int32_t drawB, int32_t depth, float amplitude, float jitter,
                                       uint32_t colour)>
    kCreateTrailPair;
inline constexpr guest::Entry<0x22F17, guest::Cdecl, void()> kDeleteOrphanRegisteredObject;
// A view in spite of the At in its name; kEffectObjectAtAt is the plain number. Nine stack
// arguments, 36 bytes, follow self: creator, position, direction, kind and name.
inline constexpr guest::Entry<0xE6E4B, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t creator, float px, float py, float pz,
                                       float dx, float dy, float dz, int32_t kind, uint32_t name)>
    kEffectObjectConstructAt;
// Start and end are one word each, so this trail takes its two points by address, unlike
// kAddTrailPoint.
inline constexpr guest::Entry<0x28FDC, guest::Cdecl,
                              void(uint32_t def, uint32_t owner, uint32_t start, uint32_t end)>
    kEmitEffectTrail;
// The base position goes by value, while the template and the emitter record are single words. The
// three mirror and swap switches at the end are signed numbers, not bytes.
inline constexpr guest::Entry<0x618EF, guest::Cdecl,
                              void(float baseX, float baseY, float baseZ, uint32_t def, uint32_t record,
                                   int32_t time, int32_t orientation, int32_t mirrorX, int32_t mirrorY,
                                   int32_t swap)>
    kEmitFromEmitterRecord;
inline constexpr guest::Entry<kEmitPointsWithSoundAtAt, guest::Cdecl, void(uint32_t)> kEmitPointsWithSoundAt;
// The typed form of kEmitRandomEffectPairAt, for direct calls. Size times the pair density gives
// the number of points, cut to a whole number, so a product of 0.9 emits nothing.
inline constexpr guest::Entry<0xEF83F, guest::Cdecl,
                              void(uint32_t position, float size)>
    kEmitRandomEffectPair;
// A count of zero or less returns before any emission or random draw. With a count of 1 there are
// two sparks, and an echo for each of the two draws that is a multiple of ten.
inline constexpr guest::Entry<kEmitScatterAt, guest::Cdecl,
                              void(uint32_t position, int32_t count, float radius)>
    kEmitScatter;
inline constexpr guest::Entry<0x5E534, guest::Cdecl, void(uint32_t handle)> kEndParticleGroup;
// NpcType05::EnterState10
inline constexpr guest::Entry<0x11D093, guest::Thiscall, void(uint32_t self)> kEnterState10;
inline constexpr guest::Entry<0x10E966, guest::Cdecl,
                              int32_t(uint32_t object, uint32_t point)>
    kFacingAngleToPoint;
// HeroCharacter::FindAttachedObjectOfType
inline constexpr guest::Entry<0x7E70B, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t type)>
    kFindAttachedObjectOfType;
// OwnedObjectList::FindByType
inline constexpr guest::Entry<0x10538A, guest::Thiscall, uint32_t(uint32_t self, uint32_t type)> kFindByType;
// The result is written through the last argument, so the caller must supply guest memory for the
// whole matrix.
inline constexpr guest::Entry<0xCFB57, guest::Cdecl,
                              void(uint32_t object, uint32_t out)>
    kGetAttachedWorldMatrix;
// x86 returns a double on the floating-point stack and not in EAX. A view declared with a
// whole-number result would read an unrelated register and leave the value on that stack.
inline constexpr guest::Entry<0x47011, guest::Cdecl, double()> kGetAttackScale;
inline constexpr guest::Entry<0x22EB4, guest::Cdecl, double()> kGetByteSettingFraction;
inline constexpr guest::Entry<0x7CD9D, guest::Cdecl, uint32_t(int32_t i)> kGetHeroAssetName;
inline constexpr guest::Entry<0xEE9A2, guest::Cdecl, uint32_t()> kGetKindRegistry;
// Writes two results, a point and a direction, through separate addresses. Where only the position
// is needed, kGetNodeWorldPosition takes one.
inline constexpr guest::Entry<0xCFC81, guest::Cdecl,
                              void(uint32_t object, int32_t node, uint32_t outPoint, uint32_t outDirection)>
    kGetNodeWorldPoints;
inline constexpr guest::Entry<0xCFBF0, guest::Cdecl,
                              void(uint32_t object, int32_t node, uint32_t out)>
    kGetNodeWorldPosition;
// The index goes through as it is; the view makes no check that such a player exists.
inline constexpr guest::Entry<0x7ED9F, guest::Cdecl, uint32_t(int32_t i)> kGetPlayerPad;
inline constexpr guest::Entry<0x7D9A3, guest::Cdecl, double(int32_t i)> kGetPlayerSpeedScale;
inline constexpr guest::Entry<0xEED94, guest::Cdecl, uint32_t()> kGetSegmentEffectManager;
// DrawableDef::InitDefault
inline constexpr guest::Entry<0x601B3, guest::Thiscall, void(uint32_t self)> kInitDefault;
// SegmentEffectManager::IsCountdownExpired
inline constexpr guest::Entry<0xEEF62, guest::Thiscall, uint8_t(uint32_t self)> kIsCountdownExpired;
// The point is passed by address and the margin by value. As named, a nonzero answer means
// outside, so a test for visibility must negate it.
inline constexpr guest::Entry<0x7D77F, guest::Cdecl,
                              uint32_t(uint32_t point, float margin)>
    kIsOutsideViewPlanes;
// A question about a handle, which can be put before the other group routines use it.
inline constexpr guest::Entry<0x5E5C9, guest::Cdecl, uint8_t(uint32_t handle)> kIsParticleGroupValid;
inline constexpr guest::Entry<0x5F1F1, guest::Cdecl, bool(uint32_t pair)> kIsTrailPairActive;
inline constexpr guest::Entry<0x22E3F, guest::Cdecl, uint32_t(int32_t code)> kIsTypeCodeFiveSevenOrEight;
inline constexpr guest::Entry<0xEEF91, guest::Cdecl, void()> kKindRegistryClear;
// Has the same two parameters as kReadDefinitionControllerParams and kReadDefinitionProperties,
// object and name, so mixing up the three would still compile.
inline constexpr guest::Entry<0xCF475, guest::Cdecl,
                              void(uint32_t object, uint32_t name)>
    kLoadDefinitionResources;
inline constexpr guest::Entry<0xDF18C, guest::Cdecl,
                              int32_t(uint32_t object, int32_t index, uint32_t key)>
    kLookupDefinitionNumber;
inline constexpr guest::Entry<0x30208, guest::Cdecl, void(uint32_t, int32_t, float)> kMeleeHeroSixEffect;
// The constructor answers a word and the matching destroy below answers nothing. Storage is the
// caller's matter, since both receive self.
inline constexpr guest::Entry<0x105890, guest::Thiscall, uint32_t(uint32_t self)> kMemberBConstruct;
inline constexpr guest::Entry<0x1039B8, guest::Thiscall, void(uint32_t self)> kMemberBDestroy;
// Moves both ends at once, so the caller must pass the end that stays in place as well. Nine
// arguments, 36 bytes.
inline constexpr guest::Entry<0x5F22E, guest::Cdecl,
                              void(uint32_t handle, float ax, float ay, float az, float bx, float by,
                                   float bz, uint32_t alpha, int32_t drawB)>
    kMoveTrailPair;
// As named, the answer is nonzero when handle and object differ, so a match is zero. The handle
// comes first.
inline constexpr guest::Entry<0x22BFB, guest::Cdecl,
                              uint32_t(uint32_t handle, uint32_t object)>
    kObjectHandleDiffers;
// The blast test fakes this address with a constant 0.5. Other random views here have their own
// addresses and are not covered by that fake.
inline constexpr guest::Entry<0xD9E5F, guest::Cdecl, double()> kObjectRandomFloat;
// Takes a release byte besides the slot, while kObjectSlotSetActive takes a reset byte in the same
// position. The two bytes have different names, so do not carry a value over from one call to the
// other.
inline constexpr guest::Entry<kSlotTableClearActiveAt, guest::Cdecl,
                              void(int32_t slot, uint8_t release)>
    kObjectSlotClearActive;
// The slot number comes back signed, the same type that the other slot views take.
inline constexpr guest::Entry<kSlotTableFindByNameAt, guest::Cdecl,
                              int32_t(uint32_t name)>
    kObjectSlotFindByName;
inline constexpr guest::Entry<kSlotTableGetSpawnCountAt, guest::Cdecl,
                              uint32_t(int32_t slot)>
    kObjectSlotGetSpawnCount;
inline constexpr guest::Entry<kSlotTableGetSpawnLimitAt, guest::Cdecl,
                              uint32_t(int32_t slot)>
    kObjectSlotGetSpawnLimit;
// Activity and occupation are separate questions with separate entries, both answered as a word
// for a slot number.
inline constexpr guest::Entry<kSlotTableIsActiveAt, guest::Cdecl, uint32_t(int32_t slot)> kObjectSlotIsActive;
inline constexpr guest::Entry<kSlotTableIsOccupiedAt, guest::Cdecl,
                              uint32_t(int32_t slot)>
    kObjectSlotIsOccupied;
// Works without a slot number, like the order restore below it. These two are literals, while the
// views for a single slot rest on derived constants.
inline constexpr guest::Entry<0xF71C5, guest::Cdecl, void()> kObjectSlotReset;
inline constexpr guest::Entry<0xF7738, guest::Cdecl, void()> kObjectSlotRestoreOrder;
inline constexpr guest::Entry<kSlotTableSetActiveAt, guest::Cdecl,
                              void(int32_t slot, uint8_t reset)>
    kObjectSlotSetActive;
// Self is the list and the component is the single stack argument. The returned byte is the
// caller's one sign from this signature of how the addition went.
inline constexpr guest::Entry<0x1052A9, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t component)>
    kOwnedObjectListAdd;
// The thiscall form of beginning a group, on a reference object. kBeginParticleGroup takes the
// handle itself under cdecl, so the two cannot be exchanged.
inline constexpr guest::Entry<0x22DB7, guest::Thiscall, void(uint32_t self)> kParticleGroupRefBegin;
inline constexpr guest::Entry<0x2BEB9, guest::Thiscall, uint32_t(uint32_t self)> kParticleGroupRefConstruct;
inline constexpr guest::Entry<0x24ADB, guest::Cdecl,
                              uint32_t(uint32_t result, uint32_t object, uint32_t other, uint32_t key)>
    kPointInFrontOfObject;
inline constexpr guest::Entry<0xEEC81, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t position, int32_t mode)>
    kPositionedObjectConstruct;
// Takes the time step as a float beside the frame word, two stack arguments after self.
inline constexpr guest::Entry<0x67B52, guest::Thiscall,
                              void(uint32_t self, uint32_t frame, float dt)>
    kPowerBeamUpdate;
// Target and colour are words, low and high are signed, and the rate is a float. The two bytes at
// the end still fill a slot each, which makes 28 bytes after self.
inline constexpr guest::Entry<0x9C546, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t target, uint32_t colour, int32_t low,
                                       int32_t high, float rate, uint8_t bounceAtLow, uint8_t stopEnd)>
    kPowerCueConstruct;
// SpawnPointObject::PruneSpawned
inline constexpr guest::Entry<0xF6ED2, guest::Thiscall, uint32_t(uint32_t self)> kPruneSpawned;
inline constexpr guest::Entry<0x77BA4, guest::Cdecl,
                              uint32_t(uint32_t level, float x, float y, float z, float radius,
                                       uint32_t height)>
    kQueryLevelTreeSphere;
// The effects test copies 13 signed 16-bit words from the shape, so the record must hold at least
// 26 bytes. Offset and velocity are written to two separate guest vectors.
inline constexpr guest::Entry<0x5FC34, guest::Cdecl,
                              void(uint32_t shape, uint32_t positionOut, uint32_t velocityOut)>
    kRandomDirectionInCone;
// The bounds are floats but the answer is a double. The scatter test makes it answer the lower
// bound, which takes the spread out of the result.
inline constexpr guest::Entry<0x22E59, guest::Cdecl,
                              double(float minimum, float maximum)>
    kRandomFloatInRange;
inline constexpr guest::Entry<0x22E7E, guest::Cdecl, int32_t(int32_t lo, int32_t hi)> kRandomIntInRange;
inline constexpr guest::Entry<0x22D9F, guest::Cdecl, uint32_t(int32_t percent)> kRandomPercentChance;
// Another sphere draw at its own address, besides 0xE7B8F and 0xE7C95. Replacing one by another
// could change which random values later code receives, so keep the routine that each caller
// already uses.
inline constexpr guest::Entry<0x22C99, guest::Cdecl, uint32_t(uint32_t out)> kRandomPointInUnitSphere;
inline constexpr guest::Entry<0x22D2E, guest::Cdecl, uint32_t(uint32_t out)> kRandomUnitVector;
inline constexpr guest::Entry<0xCDCAC, guest::Cdecl,
                              void(uint32_t object, uint32_t name)>
    kReadDefinitionControllerParams;
inline constexpr guest::Entry<0xCDF6F, guest::Cdecl,
                              void(uint32_t object, uint32_t name)>
    kReadDefinitionProperties;
// Takes the owner at construction, and kRegisteredObjectDestroy needs only self. Run the two as a
// pair on the same storage.
inline constexpr guest::Entry<0x2C0BC, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t owner)>
    kRegisteredObjectConstruct;
inline constexpr guest::Entry<0x2C0F3, guest::Thiscall, void(uint32_t self)> kRegisteredObjectDestroy;
// Gives back the trail that kAddTrailPoint and kTrailHasRoom address by the same signed handle, so
// the handle should not be used after it.
inline constexpr guest::Entry<0x5EC39, guest::Cdecl, void(int32_t handle)> kReleaseTrail;
// HudList::RemoveByKey
inline constexpr guest::Entry<0x4EF37, guest::Thiscall, bool(uint32_t self, int32_t key)> kRemoveByKey;
// HeroCharacter::RequestState
inline constexpr guest::Entry<0x69B33, guest::Thiscall, uint32_t(uint32_t self, int32_t state)> kRequestState;
// The longest of the rigid body constructors here: 14 stack arguments, 56 bytes, that the routine
// removes. One word before the scale has no name but keeps its slot; leaving it out would move the
// scale into the wrong place.
inline constexpr guest::Entry<0xF5821, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int32_t heading,
                                       uint32_t model, uint32_t poseSource, uint32_t packName,
                                       uint32_t itemName, uint32_t secondName, uint32_t maskLow,
                                       uint32_t maskHigh, uint32_t spawnFlags, uint32_t, float scale)>
    kRigidBodyObjectConstruct;
// Has no unnamed word before the scale, unlike the constructor above, and takes ten stack
// arguments. It works on an object that already exists.
inline constexpr guest::Entry<0xF5CF6, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, uint32_t frame,
                                       uint32_t item, uint32_t secondItem, uint32_t maskLow,
                                       uint32_t maskHigh, uint32_t spawnFlags, float scale)>
    kRigidBodyObjectReinitialise;
inline constexpr guest::Entry<0xCE418, guest::Cdecl, void(uint32_t object)> kRunObjectSequence;
// The copy that carries a byte takes a mode besides its source. The one that carries a word,
// kScriptRefWithWordCopyConstruct, takes the source alone.
inline constexpr guest::Entry<0x22AF6, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t source, uint32_t mode)>
    kScriptRefWithByteCopyConstruct;
inline constexpr guest::Entry<0x22B1F, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t flags)>
    kScriptRefWithByteDeletingDestructor;
// Assigns to a reference that has already been constructed. For fresh storage use one of the two
// constructors below.
inline constexpr guest::Entry<0x22B9D, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t source)>
    kScriptRefWithWordAssign;
inline constexpr guest::Entry<0x22B41, guest::Thiscall, uint32_t(uint32_t self)> kScriptRefWithWordConstruct;
inline constexpr guest::Entry<0x22B5C, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t source)>
    kScriptRefWithWordCopyConstruct;
// The same arguments as kAddSegment with one more, bands, placed between red and the target. That
// makes 11 stack words, 44 bytes, against 40 there.
inline constexpr guest::Entry<kSegmentEntryConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t a, uint32_t b, int32_t lifetime, int32_t width,
                                       float paramA, float paramB, int32_t blue, int32_t green, int32_t red,
                                       int32_t bands, uint32_t target)>
    kSegmentEntryConstruct;
// The flags word decides what happens besides the destruction; by the usual 32-bit Windows
// convention bit 0 asks for the memory to be freed too.
inline constexpr guest::Entry<kSegmentEntryDeletingDestructorAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t flags)>
    kSegmentEntryDeletingDestructor;
inline constexpr guest::Entry<kSegmentEntryUpdateAt, guest::Thiscall,
                              void(uint32_t self)>
    kSegmentEntryUpdate;
// HudElement::SetFadeFrames
inline constexpr guest::Entry<0x4CF41, guest::Thiscall,
                              int32_t(uint32_t self, int32_t frames)>
    kSetFadeFrames;
// A cdecl routine, so the hero is an ordinary stack argument and not self in ECX. One value word
// serves the three flag bytes.
inline constexpr guest::Entry<kSetHeroFlagBytesAt, guest::Cdecl,
                              void(uint32_t hero, uint32_t value)>
    kSetHeroFlagBytes;
// HudElementC::SetOptionAction
inline constexpr guest::Entry<0x4D4EE, guest::Thiscall,
                              bool(uint32_t self, uint32_t action, int32_t index)>
    kSetOptionAction;
// The transform is a single word, so it must be laid out in guest memory before the call.
inline constexpr guest::Entry<0x5E564, guest::Cdecl,
                              void(uint32_t handle, uint32_t transform)>
    kSetParticleGroupTransform;
// HudElement::SetPosition
inline constexpr guest::Entry<0x4CE8F, guest::Thiscall,
                              void(uint32_t self, int32_t x, int32_t y)>
    kSetPosition;
// HudElementD::SetTextColour
inline constexpr guest::Entry<0x4DCC1, guest::Thiscall,
                              void(uint32_t self, int32_t c0, int32_t c1, int32_t c2)>
    kSetTextColour;
// RigidBodyObject::SetTrailMode
inline constexpr guest::Entry<0xF4910, guest::Thiscall, void(uint32_t self, uint8_t mode)> kSetTrailMode;
// ParticleGroupRef::SetTransformFromDirection
inline constexpr guest::Entry<0x22DEB, guest::Thiscall,
                              void(uint32_t self, uint32_t position, uint32_t direction)>
    kSetTransformFromDirection;
// The object is the self argument of a thiscall, although its parameter is not called self. The
// direction is written to the caller's vector at out.
inline constexpr guest::Entry<0x22EDD, guest::Thiscall,
                              uint32_t(uint32_t object, uint32_t out)>
    kSideDirectionFromAngle16;
// This burst names a node and a second object, while kSpawnBurstByMode below takes two plain words
// and puts the mode last.
inline constexpr guest::Entry<0x2E1A2, guest::Cdecl,
                              void(uint32_t object, int32_t node, int32_t mode, uint32_t other)>
    kSpawnBurstAtObject;
inline constexpr guest::Entry<0x2E276, guest::Cdecl,
                              void(uint32_t object, uint32_t a, uint32_t b, int32_t mode)>
    kSpawnBurstByMode;
inline constexpr guest::Entry<0x41365, guest::Cdecl,
                              void(int32_t kind, float x, float y, float z, float dx, float dy, float dz)>
    kSpawnCompositeEffect;
// The number is passed as a signed whole number. 1 to 5 start an effect; 0, 6 and -1 were tested
// to do nothing, so an unknown number is not an error.
inline constexpr guest::Entry<kSpawnEffectByIdAt, guest::Cdecl,
                              void(uint32_t position, int32_t number)>
    kSpawnEffectById;
inline constexpr guest::Entry<0xEEA15, guest::Thiscall,
                              void(uint32_t, uint32_t creator, uint32_t position, uint32_t direction,
                                   int32_t kind, uint32_t extra)>
    kSpawnEffectObjects;
// Count and steps are neighbouring whole numbers, count first: the plain puff passes 10 and 30.
// The last three floats are a velocity, in which the fixed puff sets only z.
inline constexpr guest::Entry<0x406BD, guest::Cdecl,
                              void(float x, float y, float z, float size, int32_t count, int32_t steps,
                                   uint32_t def, float vx, float vy, float vz)>
    kSpawnEffectPoints;
// Position and direction go by address, spread and size by value. The three words at the end are
// switches of one type and depend on their order.
inline constexpr guest::Entry<0x3FDEC, guest::Cdecl,
                              void(uint32_t position, uint32_t direction, float spread, float size,
                                   uint32_t backOff, uint32_t marked, uint32_t strong)>
    kSpawnEffectSequence;
// Takes two pairs of kind and variant. kSpawnImpactEffectAt below takes one pair and a burst word
// after the flags instead.
inline constexpr guest::Entry<0x722EA, guest::Cdecl,
                              void(uint32_t position, float size, int32_t kindA, int32_t variantA,
                                   int32_t kindB, int32_t variantB, uint32_t flags)>
    kSpawnImpactEffect;
inline constexpr guest::Entry<0x72769, guest::Cdecl,
                              void(uint32_t position, float size, int32_t kind, int32_t variant,
                                   uint32_t flags, uint32_t burst)>
    kSpawnImpactEffectAt;
// The position is passed as three floats while the matrix is a single word. The two masks at the
// end are separate parameters, named A and B and not low and high.
inline constexpr guest::Entry<0x3F8AA, guest::Cdecl,
                              void(uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                                   float scale, uint32_t matrix, uint32_t maskA, uint32_t maskB)>
    kSpawnModelSectionSparks;
inline constexpr guest::Entry<0xF7429, guest::Thiscall, uint8_t(uint32_t self)> kSpawnPointObjectSpawn;
inline constexpr guest::Entry<0x9CAAD, guest::Cdecl,
                              void(uint32_t position, uint32_t direction, float scale, uint32_t a, uint32_t b,
                                   uint32_t cc, uint32_t d, float e, float f)>
    kSpawnPowerObject;
// The float has no name here, but the routine expects it, so a call must still supply it.
inline constexpr guest::Entry<0xEF112, guest::Cdecl, void(uint32_t position, float)> kSpawnPuffEffect;
inline constexpr guest::Entry<0x2DF41, guest::Cdecl, void(uint32_t position, float scale)> kSpawnSphereBurst;
// SegmentEffectManager::StartCountdown
inline constexpr guest::Entry<kStartCountdownAt, guest::Thiscall,
                              void(uint32_t self, int16_t minutes, int16_t seconds)>
    kStartCountdown;
// PowerBeam::StartKind4
inline constexpr guest::Entry<0x65039, guest::Thiscall,
                              void(uint32_t self, float radius, int32_t loops, uint32_t direction)>
    kStartKind4;
// PowerBeam::StartKind6
inline constexpr guest::Entry<0x6490E, guest::Thiscall,
                              void(uint32_t self, int32_t repetitions, uint32_t points, int32_t pointCount)>
    kStartKind6;
// SegmentEffectManager::StopCountdown
inline constexpr guest::Entry<0xEEF6E, guest::Thiscall, void(uint32_t self)> kStopCountdown;
// The question to put before adding a point to a trail; it takes the same signed handle as
// kAddTrailPoint.
inline constexpr guest::Entry<0x5EBF1, guest::Cdecl, uint8_t(int32_t handle)> kTrailHasRoom;
// HeroCharacter::UpdateAnimation
inline constexpr guest::Entry<0x7DDC8, guest::Thiscall, uint16_t(uint32_t self, float dt)> kUpdateAnimation;
// RigidBodyObject::UpdateTransform
inline constexpr guest::Entry<0xF4689, guest::Thiscall,
                              void(uint32_t self, uint32_t spawnFlags)>
    kUpdateTransform;

}  // namespace components

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace pack_slots {

// PackModelObject::ActivateWithByte
inline constexpr guest::Entry<0xF3E24, guest::Thiscall, void(uint32_t self, uint8_t fade)> kActivateWithByte;
// PackModelObject::ConstructFixed
inline constexpr guest::Entry<0xF4965, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, uint32_t item,
                                       uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                                       uint32_t modelFlags, uint32_t frame)>
    kConstructFixed;
// The timer is a signed 16-bit number, so 32767 is the largest that arrives unchanged.
// kActivateWithByte above takes a fade byte in the same place and is a different routine.
inline constexpr guest::Entry<0xF3DF7, guest::Thiscall,
                              void(uint32_t self, int16_t timer)>
    kPackModelObjectActivate;

}  // namespace pack_slots
