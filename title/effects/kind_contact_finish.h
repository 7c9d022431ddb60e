#pragma once
// Kind contact and finish operations: the hit members of the kind classes' virtual tables
// (damage through ApplyDamage and status components on the target), the finishes that leave a
// burst and a sound and stop the kind object's looping sound, and two small operations on the
// owner and the kind object.

#include <cstdint>

#include "host/runtime/bind.h"

namespace effects {

// ApplyDamage's flags of the hit members.
inline constexpr uint32_t kHitFlagsLoopSound = 0x30;
inline constexpr uint32_t kHitFlagsKind = 0x08000080;
inline constexpr uint32_t kHitFlagsKindPower = 0x800;  // added when bit 8 of the kind's flag word is set
inline constexpr uint32_t kKindPowerHitsBit = 0x100;
inline constexpr uint32_t kHitTintColour = 0x2D00FF78;
inline constexpr uint32_t kHitStateValue = 0x15C4394A;
inline constexpr uint32_t kStateFlagsComponentType = 0x1DD888;
inline constexpr int32_t kTurnOwnerStep = 3000;

// Handle fields of the finishes' kind objects.
inline constexpr uint32_t kFinishSoundA = 20, kFinishTwoSounds = 24, kFinishSoundB = 84, kFinishSoundC = 88;

uint32_t HitSegmentOnly(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                        uint32_t stopOut);
uint32_t HitDamageTint(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                       uint32_t stopOut);
uint32_t HitDamageLoopSound(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                            uint32_t stopOut);
uint32_t HitDamageSegmentPlain(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                               uint32_t stopOut);
uint32_t HitDamagePlain(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                        uint32_t stopOut);
uint32_t HitStateFlags(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                       uint32_t stopOut);
uint32_t HitDamageFiltered(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                           uint32_t stopOut);
uint32_t HitDamageKindFlags(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                            uint32_t stopOut);
uint32_t HitDamageFlagOne(X86Context& c, uint32_t self, uint32_t attacker, uint32_t target, uint32_t amountOut,
                          uint32_t stopOut);
void FinishBurstSoundA(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void FinishBurstSoundC(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void FinishBurstTwoSounds(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void FinishBurstSoundB(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void FinishBurstOwnerSound(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectTurnOwner(X86Context& c, uint32_t self, uint32_t position, uint32_t direction);
void EffectMarkDone(uint32_t self, uint32_t position, uint32_t direction);

}  // namespace effects
