#pragma once
// Guest entries of the object-component layer whose address in the image is not known:
// each stands at an unlocated entry of this role, where it is bound and where other
// families call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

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

// Routines of other subsystems these families call whose entries are not known.
inline constexpr uint32_t kStringPoolInternAt = dispatch::TitleEntry(8, 0xB00);
inline constexpr uint32_t kStringPoolTextAt = dispatch::TitleEntry(8, 0xB01);
inline constexpr uint32_t kModelPartCornersAt = dispatch::TitleEntry(8, 0xB02);
inline constexpr uint32_t kHighestSetBit64At = dispatch::TitleEntry(9, 0xB00);
inline constexpr uint32_t kCreateAttachedEffectAt = dispatch::TitleEntry(10, 0xB00);

// Refill, hero flag, parameter and slot table components.
inline constexpr uint32_t kAttachHeroFlagsComponentAt = dispatch::TitleEntry(14, 0xB80);
inline constexpr uint32_t kHeroFlagsComponentDestroyAt = dispatch::TitleEntry(14, 0xB81);
inline constexpr uint32_t kRefillComponentDestroyAt = dispatch::TitleEntry(14, 0xB82);
inline constexpr uint32_t kParamGetWordAAt = dispatch::TitleEntry(14, 0xB83);
inline constexpr uint32_t kParamGetWordBAt = dispatch::TitleEntry(14, 0xB84);
inline constexpr uint32_t kParamSetWordAAt = dispatch::TitleEntry(14, 0xB85);
inline constexpr uint32_t kParamSetWordBAt = dispatch::TitleEntry(14, 0xB86);
inline constexpr uint32_t kParamCopyWordAToBAt = dispatch::TitleEntry(14, 0xB87);
inline constexpr uint32_t kParamGetFloatParamAt = dispatch::TitleEntry(14, 0xB88);
inline constexpr uint32_t kParamResetFloatParamAt = dispatch::TitleEntry(14, 0xB89);
inline constexpr uint32_t kDualParamDeletingDestructorAt = dispatch::TitleEntry(14, 0xB8A);
inline constexpr uint32_t kDualParamGetWordDAt = dispatch::TitleEntry(14, 0xB8B);
inline constexpr uint32_t kDualParamGetWordEAt = dispatch::TitleEntry(14, 0xB8C);
inline constexpr uint32_t kDualParamSetWordEAt = dispatch::TitleEntry(14, 0xB8D);
inline constexpr uint32_t kDualParamSetWordDAt = dispatch::TitleEntry(14, 0xB8E);
inline constexpr uint32_t kDualParamSetWordCAt = dispatch::TitleEntry(14, 0xB8F);
inline constexpr uint32_t kDualParamCopyWordDToEAt = dispatch::TitleEntry(14, 0xB90);
inline constexpr uint32_t kDualParamGetFloatCAt = dispatch::TitleEntry(14, 0xB91);
inline constexpr uint32_t kDualParamSetFloatDAt = dispatch::TitleEntry(14, 0xB92);
inline constexpr uint32_t kDualParamGetFloatDAt = dispatch::TitleEntry(14, 0xB93);
inline constexpr uint32_t kDualParamResetFloatDAt = dispatch::TitleEntry(14, 0xB94);
inline constexpr uint32_t kSlotTableDeletingDestructorAt = dispatch::TitleEntry(14, 0xB95);
inline constexpr uint32_t kParamDeletingDestructorAt = dispatch::TitleEntry(14, 0xB96);
inline constexpr uint32_t kHeroFlagsConstructAt = dispatch::TitleEntry(14, 0xB9B);
inline constexpr uint32_t kRefillDeletingDestructorAt = dispatch::TitleEntry(14, 0xB9C);
inline constexpr uint32_t kHeroFlagsDeletingDestructorAt = dispatch::TitleEntry(14, 0xB9D);
// The hero's routine that sets its three flag bytes (hero, value), of the hero's family.
inline constexpr uint32_t kSetHeroFlagBytesAt = dispatch::TitleEntry(25, 0xB80);

}  // namespace components
