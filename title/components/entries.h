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

}  // namespace components
