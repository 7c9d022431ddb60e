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
inline constexpr uint32_t KindClassConstructorAt(uint32_t row) {
  return dispatch::TitleEntry(14, kKindClassConstructorBase + row);
}

}  // namespace components

namespace components {

// The segment-effect manager's routines that no description places.
inline constexpr uint32_t kSegmentEffectManagerConstructAt = dispatch::TitleEntry(14, 0xA00);
inline constexpr uint32_t kAddSegmentEffectAt = dispatch::TitleEntry(14, 0xA01);
inline constexpr uint32_t kStartCountdownAt = dispatch::TitleEntry(14, 0xA02);
inline constexpr uint32_t kSegmentEntryConstructAt = dispatch::TitleEntry(14, 0xA03);
inline constexpr uint32_t kNoticeDialogItemCallbackAt = dispatch::TitleEntry(14, 0xA05);

// The segment entry's update and deleting destructor (the hero powers' code holds them).
inline constexpr uint32_t kSegmentEntryUpdateAt = dispatch::TitleEntry(29, 0xA00);
inline constexpr uint32_t kSegmentEntryDeletingDestructorAt = dispatch::TitleEntry(29, 0xA01);

// HUD element setters: a prompt option's action routine and an element's screen position.
inline constexpr uint32_t kHudSetItemCallbackAt = 0x4D4EE;
inline constexpr uint32_t kHudSetScreenPositionAt = 0x4CE8F;

}  // namespace components

namespace components {

// Effect routines that no description places; each takes a position and one float so that
// it can also run as a delayed call.
inline constexpr uint32_t kSpawnEffectByIdAt = dispatch::TitleEntry(14, 0xA10);
inline constexpr uint32_t kEmitBlastAt = dispatch::TitleEntry(14, 0xA11);
inline constexpr uint32_t kSpawnPuffEffectSizedAt = dispatch::TitleEntry(14, 0xA12);
inline constexpr uint32_t kSpawnPuffEffectFixedAt = dispatch::TitleEntry(14, 0xA13);
inline constexpr uint32_t kEmitRingAt = dispatch::TitleEntry(14, 0xA14);
inline constexpr uint32_t kEmitScatterAt = dispatch::TitleEntry(14, 0xA15);
inline constexpr uint32_t kPlayCueSoundAtAt = dispatch::TitleEntry(14, 0xA16);
inline constexpr uint32_t kEmitConeSprayAt = 0xEEF9D;
inline constexpr uint32_t kSpawnPuffEffectAt = 0xEF112;
inline constexpr guest::EntryAddress<0xEF83F, guest::Cdecl, void(uint32_t position, float param)>
    kEmitRandomEffectPairAt;

// Random vectors of the effects code: the cube draw, which no description places, and the
// sphere draw on the object-seed generator (the effects code's own routine of that sampling).
inline constexpr uint32_t kRandomInUnitCubeAt = math::kRandomInUnitCubeAt;
inline constexpr uint32_t kSeedRandomInUnitSphereAt = 0xE7C95;

}  // namespace components

namespace components {

inline constexpr uint32_t kPositionedObjectConstructAt = 0xEEC81;
inline constexpr uint32_t kSpawnEffectObjectsAt = 0xEEA15;
inline constexpr uint32_t kEffectObjectAtAt = 0xE6E4B;

}  // namespace components

namespace components {

inline constexpr uint32_t kAttachLoopSoundComponentAt = 0x32FFB;
inline constexpr uint32_t kAttachSegmentDamageComponentAt = 0x33278;
inline constexpr uint32_t kLoopSoundComponentConstructAt = dispatch::TitleEntry(14, 0xA20);
inline constexpr uint32_t kSegmentDamageComponentConstructAt = dispatch::TitleEntry(14, 0xA21);

}  // namespace components

namespace components {

// Kind classes: the operations that no description places.
inline constexpr uint32_t kKindObject52ConstructAt = 0xF1E6D;
inline constexpr uint32_t kKindObject52DeletingDestructorAt = 0xF1F83;
inline constexpr uint32_t kKindRegistryClearAt = 0xEEF91;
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
inline constexpr uint32_t kAttachTypedComponentAAt = 0x333A4;
inline constexpr uint32_t kAttachTypedComponentBAt = dispatch::TitleEntry(14, 0xA32);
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
inline constexpr uint32_t kPackModelObjectFixedByNameAt = dispatch::TitleEntry(14, 0xB02);
inline constexpr uint32_t kPackModelApplySpawnFlagsAt = dispatch::TitleEntry(14, 0xB03);
inline constexpr uint32_t kPackModelStartLifeTimerAt = dispatch::TitleEntry(14, 0xB04);
inline constexpr uint32_t kPackModelDestroyAt = dispatch::TitleEntry(14, 0xB05);
inline constexpr uint32_t kPackModelReturnsOneAt = dispatch::TitleEntry(14, 0xB06);
inline constexpr uint32_t kPackModelReturnsZeroAt = dispatch::TitleEntry(14, 0xB07);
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
inline constexpr uint32_t kAttachRingTrailComponentAt = 0x33A58;
inline constexpr uint32_t kAttachDeferredTrailComponentAt = dispatch::TitleEntry(14, 0xB16);
// Tint component and the attached-damage operation.
inline constexpr uint32_t kTypedComponentLConstructAt = dispatch::TitleEntry(14, 0xB17);
inline constexpr uint32_t kTypedComponentLDestroyAt = dispatch::TitleEntry(14, 0xB18);
inline constexpr uint32_t kDamageWhileAttachedAt = dispatch::TitleEntry(14, 0xB19);
// Owner-override components.
inline constexpr uint32_t kAttachScriptHookComponentAt = 0x33313;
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
inline constexpr uint32_t kModelPartCornersAt = core::kModelPartCornersAt;
inline constexpr uint32_t kHighestSetBit64At = math::kHighestSetBit64At;
inline constexpr uint32_t kCreateAttachedEffectAt = 0x3BEF5;

// Refill and hero flag components.
inline constexpr uint32_t kAttachHeroFlagsComponentAt = 0x3423C;
inline constexpr uint32_t kHeroFlagsConstructAt = 0x2FC0A;
inline constexpr uint32_t kHeroFlagsComponentDestroyAt = dispatch::TitleEntry(14, 0xB82);
inline constexpr uint32_t kHeroFlagsDeletingDestructorAt = dispatch::TitleEntry(14, 0xB83);
inline constexpr uint32_t kRefillComponentDestroyAt = dispatch::TitleEntry(14, 0xB84);
inline constexpr uint32_t kRefillDeletingDestructorAt = dispatch::TitleEntry(14, 0xB85);
// Particle fountain component.
inline constexpr uint32_t kAttachParticleFountainComponentAt = 0x33B89;
inline constexpr uint32_t kParticleFountainConstructAt = 0x2E2CE;
inline constexpr uint32_t kParticleFountainDestroyAt = dispatch::TitleEntry(14, 0xB88);
inline constexpr uint32_t kParticleFountainDeletingDestructorAt = dispatch::TitleEntry(14, 0xB89);
inline constexpr uint32_t kParticleFountainUpdateAt = dispatch::TitleEntry(14, 0xB8A);
// The hero's routine that sets its three flag bytes (hero, value), of the hero's family.
inline constexpr uint32_t kSetHeroFlagBytesAt = dispatch::TitleEntry(25, 0xB80);

}  // namespace components

namespace components {

// Spawn points and the object slot table.
inline constexpr uint32_t kSpawnPointDestroyAt = dispatch::TitleEntry(14, 0xC00);
inline constexpr uint32_t kSpawnPointPruneSpawnedAt = 0xF6ED2;
inline constexpr uint32_t kSpawnPointSpawnAt = 0xF7429;
inline constexpr uint32_t kSpawnPointWriteStateAt = dispatch::TitleEntry(14, 0xC03);
inline constexpr uint32_t kSpawnPointReadStateAt = dispatch::TitleEntry(14, 0xC04);
inline constexpr uint32_t kSlotTableIsOccupiedAt = dispatch::TitleEntry(14, 0xC10);
inline constexpr uint32_t kSlotTableFindByNameAt = dispatch::TitleEntry(14, 0xC11);
inline constexpr uint32_t kSlotTableFindObjectByNameAt = dispatch::TitleEntry(14, 0xC12);
inline constexpr uint32_t kSlotTableIsActiveAt = dispatch::TitleEntry(14, 0xC13);
inline constexpr uint32_t kSlotTableSetActiveAt = dispatch::TitleEntry(14, 0xC14);
inline constexpr uint32_t kSlotTableClearActiveAt = dispatch::TitleEntry(14, 0xC15);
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
inline constexpr uint32_t kAttachStateBitComponentBAt = 0x34C26;
inline constexpr uint32_t kAttachMarkerComponentBAt = 0x355CB;
inline constexpr uint32_t kAttachMarkerComponentCAt = 0x35738;
inline constexpr uint32_t kAttachTypedComponentIAt = 0x35653;
inline constexpr uint32_t kAttachFloatValueComponentAt = 0x34BB8;
inline constexpr uint32_t kAttachHandleByteComponentAt = dispatch::TitleEntry(14, 0xC41);
inline constexpr uint32_t kAttachPairedMoveComponentAt = dispatch::TitleEntry(14, 0xC42);
inline constexpr uint32_t kAttachBlockComponentAt = 0x34D16;
inline constexpr uint32_t kBlockComponentConstructAt = 0x318D0;
inline constexpr uint32_t kAttachScriptHandleComponentAt = 0x354F3;
inline constexpr uint32_t kAttachScriptComponentAt = 0x3555F;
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
inline constexpr uint32_t kAttachRangeComponentSetAt = dispatch::TitleEntry(14, 0xC69);
// The world objects' colour of a collectible's type number (their routine, not located).
inline constexpr uint32_t kGetTypeColourAt = dispatch::TitleEntry(19, 0xC00);

}  // namespace components

namespace components {

// Hero state flag components.
inline constexpr uint32_t kAttachHeroStateFlagComponentAAt = 0x3080D;
inline constexpr uint32_t kAttachHeroStateFlagComponentBAt = 0x3087E;
inline constexpr uint32_t kAttachHeroStateFlagComponentCAt = 0x308EF;
inline constexpr uint32_t kAttachHeroStateFlagComponentDAt = 0x309A5;

}  // namespace components

namespace components {

// Record array and the model record component.
inline constexpr uint32_t kRecordArrayPushBackAt = dispatch::TitleEntry(14, 0xC80);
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
inline constexpr uint32_t kBoxSweepConstructAt = dispatch::TitleEntry(14, 0xCA1);
inline constexpr uint32_t kBoxSweepDamageInBoxAt = dispatch::TitleEntry(14, 0xCA2);

}  // namespace components

namespace components {

// One-shot burst components.
inline constexpr uint32_t kAttachBurstEffectComponentAt = 0x33085;
inline constexpr uint32_t kAttachBurstEffectComponentBAt = dispatch::TitleEntry(14, 0xB90);
inline constexpr uint32_t kBurstEffectComponentConstructAt = dispatch::TitleEntry(14, 0xB91);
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
inline constexpr uint32_t kModelPointSampleDestroyAt = dispatch::TitleEntry(14, 0xCCF);

}  // namespace components

namespace components {

// Beam chain component.
inline constexpr uint32_t kAttachBeamChainComponentAt = 0x36B02;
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
inline constexpr uint32_t kGuardAnimationHitAt = dispatch::TitleEntry(14, 0xCDA);
inline constexpr uint32_t kVariantSwapUpdateAt = 0x30412;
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

// Attach operations that the object script commands and effect ids call and no description
// of this layer places.
inline constexpr uint32_t kAttachTypedComponentQAt = dispatch::TitleEntry(14, 0xF01);
inline constexpr uint32_t kAttachTypedComponentRAt = dispatch::TitleEntry(14, 0xF02);
inline constexpr uint32_t kAttachTypedComponentTAt = dispatch::TitleEntry(14, 0xF04);
inline constexpr uint32_t kAttachTypedComponentUAt = dispatch::TitleEntry(14, 0xF05);
inline constexpr uint32_t kAttachTypedComponentVAt = dispatch::TitleEntry(14, 0xF06);
inline constexpr uint32_t kAttachTypedComponentWAt = dispatch::TitleEntry(14, 0xF07);
inline constexpr uint32_t kAttachTypedComponentXAt = dispatch::TitleEntry(14, 0xF08);
inline constexpr uint32_t kAttachTypedComponentYAt = dispatch::TitleEntry(14, 0xF09);
inline constexpr uint32_t kAttachTypedComponentZAt = dispatch::TitleEntry(14, 0xF0A);
// Effect routines of the effect ids.
inline constexpr uint32_t kEmitPointsWithSoundAtAt = dispatch::TitleEntry(14, 0xF0C);
// The grab beam's impact burst at a point: (point, size); a burst of effect points and one of two
// sounds.
inline constexpr uint32_t kEmitImpactBurstAt = dispatch::TitleEntry(14, 0xF10);
// The trapping effect of the arena's traps: (object, two effect items, frames) -> true when added.
inline constexpr uint32_t kArenaAttachHeldEffectAt = dispatch::TitleEntry(14, 0xF40);

}  // namespace components
