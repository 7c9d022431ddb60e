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
// The blast burst of the effect routines.
inline constexpr uint32_t kEmitBlastAt = dispatch::TitleEntry(14, 0xB10);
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
// The puff burst of the effect routines.
inline constexpr uint32_t kSpawnPuffEffectAt = dispatch::TitleEntry(14, 0xB33);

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
