#pragma once
// The hero's fighting: its blows, the hits it takes, its melee targets, the release of what it
// carries, its power input, its health, meter and timers.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kStrikeWithDamageAt = 0x8217F;
inline constexpr uint32_t kStrikeTargetAt = 0x81C17;
inline constexpr uint32_t kApplyPendingHitAt = 0x8453E;
inline constexpr uint32_t kApplyHealthLossAt = 0x7FF47;
inline constexpr uint32_t kAddMeterAt = 0x8003A;
inline constexpr uint32_t kTickTimersAt = 0x8010F;
inline constexpr uint32_t kPlayActionSoundAt = 0x7F496;
inline constexpr uint32_t kCollectMeleeTargetsAt = 0x826A7;
inline constexpr uint32_t kFindTargetInReachAt = 0x82540;
inline constexpr uint32_t kReleaseGrabbedCharacterAt = 0x82769;
inline constexpr uint32_t kThrowGrabbedCharacterAt = 0x8295F;
inline constexpr uint32_t kThrowCarriedObjectAt = 0x82C75;
inline constexpr uint32_t kDropCarriedObjectAt = 0x84DCB;
inline constexpr uint32_t kHandlePowerInputAt = 0x82374;
inline constexpr uint32_t kMeleeBeginAt = 0x86053;
inline constexpr uint32_t kHeroMoveStepAt = 0x80178;
inline constexpr uint32_t kParseFrameListAt = 0x85915;
inline constexpr uint32_t kSameTargetAsAt = 0x858C3;
inline constexpr uint32_t kDiffersFromHandleAt = 0x858E5;
// Operations of the hero's state tables that end a carry.
inline constexpr uint32_t kReleaseCarriedLoadAt = 0x8E917;
inline constexpr uint32_t kStepInPlaceUpdateAt = 0x8E969;
inline constexpr uint32_t kAllowsChangeExcept2And18At = 0x8E97C;
inline constexpr uint32_t kEnterEndingCarryAt = 0x8E993;
inline constexpr uint32_t kExitEndingCarryAt = 0x8EA35;

// HeroCharacter::StrikeWithDamage: a blow with a given damage range; 1 when it landed.
uint8_t HeroCharacterStrikeWithDamage(X86Context& c, uint32_t self, uint32_t target, float minimum, float maximum,
                                      uint32_t flags, uint32_t last);
// HeroCharacter::StrikeTarget: a blow with the player's damage range, scaled unless the scale is 0.
uint8_t HeroCharacterStrikeTarget(X86Context& c, uint32_t self, uint32_t target, float scale, uint32_t kindWord,
                                  uint32_t last);
// HeroCharacter::ApplyPendingHit: the hit recorded since the last step, once a step.
void HeroCharacterApplyPendingHit(X86Context& c, uint32_t self);
// HeroCharacter::CollectMeleeTargets, FindTargetInReach: the melee target list and the object
// that move k reaches (0 for none).
void HeroCharacterCollectMeleeTargets(X86Context& c, uint32_t self, float extra);
uint32_t HeroCharacterFindTargetInReach(X86Context& c, uint32_t self, int32_t k);
// HeroCharacter::ReleaseGrabbedCharacter (the word is not read), ThrowGrabbedCharacter: the
// grabbed character let go or thrown, replaced by a rigid body of its model.
void HeroCharacterReleaseGrabbedCharacter(X86Context& c, uint32_t self, uint32_t unused);
void HeroCharacterThrowGrabbedCharacter(X86Context& c, uint32_t self);
// HeroCharacter::ThrowCarriedObject (the first word is not read), DropCarriedObject.
void HeroCharacterThrowCarriedObject(X86Context& c, uint32_t self, float unused, float speed);
void HeroCharacterDropCarriedObject(X86Context& c, uint32_t self);
// HeroCharacter::HandlePowerInput: 1 when the pad asks for an equipped power that may start now.
uint8_t HeroCharacterHandlePowerInput(X86Context& c, uint32_t self, uint32_t pad);
// HeroCharacter::ApplyHealthLoss, AddMeter, TickTimers, PlayActionSound.
void HeroCharacterApplyHealthLoss(X86Context& c, uint32_t self, float loss);
void HeroCharacterAddMeter(X86Context& c, uint32_t self, int16_t amount);
void HeroCharacterTickTimers(X86Context& c, uint32_t self);
void HeroCharacterPlayActionSound(X86Context& c, uint32_t self, int32_t kind);

}  // namespace hero
