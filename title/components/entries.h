#pragma once
// Guest entries of the object-component layer whose address in the image is not known:
// each stands at an unlocated entry of this role, where it is bound and where other
// families call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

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

// HUD element setters of the game-session services that no description places.
inline constexpr uint32_t kHudSetItemCallbackAt = dispatch::TitleEntry(16, 0xA00);
inline constexpr uint32_t kHudSetScreenPositionAt = dispatch::TitleEntry(16, 0xA01);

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
inline constexpr uint32_t kEmitRandomEffectPairAt = 0xEF83F;

// Random vectors of the effects code: the cube draw, which no description places, and the
// sphere draw on the object-seed generator (the effects code's own routine of that sampling).
inline constexpr uint32_t kRandomInUnitCubeAt = dispatch::TitleEntry(17, 0xA00);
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
inline constexpr uint32_t kAttachParticleRingComponentAt = dispatch::TitleEntry(14, 0xA31);
inline constexpr uint32_t kAttachTypedComponentAAt = 0x333A4;
inline constexpr uint32_t kAttachTypedComponentBAt = dispatch::TitleEntry(14, 0xA32);
inline constexpr uint32_t kFollowTrailComponentConstructAt = dispatch::TitleEntry(14, 0xA33);
inline constexpr uint32_t kParticleRingComponentConstructAt = dispatch::TitleEntry(14, 0xA34);
inline constexpr uint32_t kTypedComponentAConstructAt = dispatch::TitleEntry(14, 0xA35);
inline constexpr uint32_t kTypedComponentBConstructAt = dispatch::TitleEntry(14, 0xA36);

}  // namespace components

namespace components {

// The follow trail's point pair, a component routine of the behaviour code that no description
// places; built here with the class.
inline constexpr uint32_t kFollowTrailAppendPointAt = dispatch::TitleEntry(15, 0xA00);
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
inline constexpr uint32_t kSpawnRingBurstAt = dispatch::TitleEntry(14, 0xB11);
// Marker and value components.
inline constexpr uint32_t kAttachPairValueComponentAt = dispatch::TitleEntry(14, 0xB12);
// Trail components.
inline constexpr uint32_t kAttachTrailComponentAt = dispatch::TitleEntry(14, 0xB13);
inline constexpr uint32_t kAttachFixedTrailComponentAt = dispatch::TitleEntry(14, 0xB14);
inline constexpr uint32_t kAttachRingTrailComponentAt = dispatch::TitleEntry(14, 0xB15);
inline constexpr uint32_t kAttachDeferredTrailComponentAt = dispatch::TitleEntry(14, 0xB16);
// Tint component and the attached-damage operation.
inline constexpr uint32_t kTypedComponentLConstructAt = dispatch::TitleEntry(14, 0xB17);
inline constexpr uint32_t kTypedComponentLDestroyAt = dispatch::TitleEntry(14, 0xB18);
inline constexpr uint32_t kDamageWhileAttachedAt = dispatch::TitleEntry(14, 0xB19);
// Owner-override components.
inline constexpr uint32_t kAttachScriptHookComponentAt = dispatch::TitleEntry(14, 0xB1A);
inline constexpr uint32_t kTypedComponentMConstructAt = dispatch::TitleEntry(14, 0xB1B);
// The model callback a script-hook component installs, of the component behaviours.
inline constexpr uint32_t kScriptHookCallbackAt = dispatch::TitleEntry(15, 0xB00);
// Parameter components.
inline constexpr uint32_t kAttachDualParamComponentAt = dispatch::TitleEntry(14, 0xB1C);
inline constexpr uint32_t kDualParamComponentConstructAt = dispatch::TitleEntry(14, 0xB1D);
inline constexpr uint32_t kParamGetWordAAt = dispatch::TitleEntry(14, 0xB1E);
inline constexpr uint32_t kParamGetWordBAt = dispatch::TitleEntry(14, 0xB1F);
inline constexpr uint32_t kParamSetWordAAt = dispatch::TitleEntry(14, 0xB20);
inline constexpr uint32_t kParamSetWordBAt = dispatch::TitleEntry(14, 0xB21);
inline constexpr uint32_t kParamCopyWordAToBAt = dispatch::TitleEntry(14, 0xB22);
inline constexpr uint32_t kParamGetFloatParamAt = dispatch::TitleEntry(14, 0xB23);
inline constexpr uint32_t kParamResetFloatParamAt = dispatch::TitleEntry(14, 0xB24);
inline constexpr uint32_t kDualGetWordDAt = dispatch::TitleEntry(14, 0xB25);
inline constexpr uint32_t kDualGetWordEAt = dispatch::TitleEntry(14, 0xB26);
inline constexpr uint32_t kDualSetWordEAt = dispatch::TitleEntry(14, 0xB27);
inline constexpr uint32_t kDualSetWordDAt = dispatch::TitleEntry(14, 0xB28);
inline constexpr uint32_t kDualSetWordCAt = dispatch::TitleEntry(14, 0xB29);
inline constexpr uint32_t kDualCopyWordDToEAt = dispatch::TitleEntry(14, 0xB2A);
inline constexpr uint32_t kDualGetFloatCAt = dispatch::TitleEntry(14, 0xB2B);
inline constexpr uint32_t kDualSetFloatDAt = dispatch::TitleEntry(14, 0xB2C);
inline constexpr uint32_t kDualGetFloatDAt = dispatch::TitleEntry(14, 0xB2D);
inline constexpr uint32_t kDualResetFloatDAt = dispatch::TitleEntry(14, 0xB2E);
// Debris burst component.
inline constexpr uint32_t kDebrisBurstUpdateAt = dispatch::TitleEntry(14, 0xB2F);
inline constexpr uint32_t kDebrisBurstDestroyAt = dispatch::TitleEntry(14, 0xB30);
// The debris component's area damage, of the component behaviours.
inline constexpr uint32_t kDebrisBurstDamageAreaAt = dispatch::TitleEntry(15, 0xB01);
// Spark ball component.
inline constexpr uint32_t kAttachSparkBallComponentAt = dispatch::TitleEntry(14, 0xB31);
inline constexpr uint32_t kSparkBallUpdateAt = dispatch::TitleEntry(14, 0xB32);

// Routines of other subsystems these families call whose entries are not known.
inline constexpr uint32_t kStringPoolInternAt = dispatch::TitleEntry(8, 0xB00);
inline constexpr uint32_t kStringPoolTextAt = dispatch::TitleEntry(8, 0xB01);
inline constexpr uint32_t kModelPartCornersAt = dispatch::TitleEntry(8, 0xB02);
inline constexpr uint32_t kHighestSetBit64At = dispatch::TitleEntry(9, 0xB00);
inline constexpr uint32_t kCreateAttachedEffectAt = dispatch::TitleEntry(10, 0xB00);

// Refill and hero flag components.
inline constexpr uint32_t kAttachHeroFlagsComponentAt = dispatch::TitleEntry(14, 0xB80);
inline constexpr uint32_t kHeroFlagsConstructAt = dispatch::TitleEntry(14, 0xB81);
inline constexpr uint32_t kHeroFlagsComponentDestroyAt = dispatch::TitleEntry(14, 0xB82);
inline constexpr uint32_t kHeroFlagsDeletingDestructorAt = dispatch::TitleEntry(14, 0xB83);
inline constexpr uint32_t kRefillComponentDestroyAt = dispatch::TitleEntry(14, 0xB84);
inline constexpr uint32_t kRefillDeletingDestructorAt = dispatch::TitleEntry(14, 0xB85);
// Particle fountain component.
inline constexpr uint32_t kAttachParticleFountainComponentAt = dispatch::TitleEntry(14, 0xB86);
inline constexpr uint32_t kParticleFountainConstructAt = dispatch::TitleEntry(14, 0xB87);
inline constexpr uint32_t kParticleFountainDestroyAt = dispatch::TitleEntry(14, 0xB88);
inline constexpr uint32_t kParticleFountainDeletingDestructorAt = dispatch::TitleEntry(14, 0xB89);
inline constexpr uint32_t kParticleFountainUpdateAt = dispatch::TitleEntry(14, 0xB8A);
// The hero's routine that sets its three flag bytes (hero, value), of the hero's family.
inline constexpr uint32_t kSetHeroFlagBytesAt = dispatch::TitleEntry(25, 0xB80);

}  // namespace components
