#pragma once
// Power 79 of hero index 13: a charged blast. While the input is held the hero gathers charge
// with a pulsing glow at node 1 of its model; on release a marker of the release animation
// strikes the first enemy found and blasts what stands around. Its instance keeps power 7's
// layout, since power 7 strikes through this power's blast on its own instances.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"
#include "title/powers/power_classes_11_14.h"

namespace powers {

struct Power79Instance {
  PowerInstance base;    // +0
  int32_t phase;         // +48: 0 charging, 1 released
  uint32_t blastMarker;  // +52
  int32_t pulse;         // +56, -51..50
  float chargeShown;     // +60
  int32_t loopSound;     // +64, -1 none
  int32_t startSound;    // +68, -1 none
  int32_t loopDelay;     // +72
  uint32_t animation;    // +76
  uint8_t blastDone;     // +80
  uint8_t pad81[3];
  float chargeMax;       // +84
  float chargeRate;      // +88
  float charge;          // +92

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void ChargeStep(X86Context& c, uint32_t self);
  static void ReleaseStep(X86Context& c, uint32_t self);
  // The glow at node 1 of the owner's model, with particles drawn into it and `level` bursts.
  static void EmitCharge(X86Context& c, uint32_t self, float level);
  // Strikes what stands around the owner near the height of its node 1, but `exclude`;
  // true when it struck something.
  static uint8_t Blast(X86Context& c, uint32_t self, uint32_t exclude);
};
static_assert(sizeof(Power79Instance) == 96 && offsetof(Power79Instance, blastDone) == 80 &&
              offsetof(Power79Instance, charge) == 92);


inline constexpr uint32_t kPower79Descriptor = 0x1C1874;  // its table
inline constexpr uint32_t kPower79BlastAt = 0xCCDDD;
inline constexpr uint32_t kPower79InstanceConstructAt = dispatch::TitleEntry(29, 0x760);
inline constexpr uint32_t kPower79InstanceDestructAt = dispatch::TitleEntry(29, 0x761);
inline constexpr uint32_t kPower79InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x762);
inline constexpr uint32_t kPower79InstanceUpdateAt = dispatch::TitleEntry(29, 0x763);
inline constexpr uint32_t kPower79ChargeStepAt = dispatch::TitleEntry(29, 0x764);
inline constexpr uint32_t kPower79ReleaseStepAt = 0xCD27C;
inline constexpr uint32_t kPower79EmitChargeAt = 0xCCB2B;

// The particle templates: the burst (also the blast component's) and the inward stream.
inline constexpr uint32_t kPower79BurstDef = 0x44F238, kPower79InwardDef = 0x44F290;

// The owner's auxiliary object and the vector of it this power sets.
inline constexpr uint32_t kPower79OwnerAuxObject = 1140, kPower79AuxVector = 928;

// Stand-ins for the image's names (variant form first in each pair), the glow's texture word
// and constants.
GUEST_STAND_IN_TEXTS(kPower79Names, 29, 0xEC100, 32, "p79_charge_alt", "p79_charge", "p79_release_alt",
                     "p79_release", "p79_start", "p79_loop", "p79_blast");
// Found in the image: the alternate charge name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower79Names, 0, InInstanceConstructor(kPower79Descriptor, 2, guest::CallArgument(0, 0x9B782, 1, 1).Of(1)));
// Found in the image: the charge name the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower79Names, 1, InInstanceConstructor(kPower79Descriptor, 2, guest::CallArgument(0, 0x9B782, 1, 2).Of(1)));
// Found in the image: the start sound the instance's constructor finds (FindPackItem).
GUEST_LOCATE(kPower79Names, 4, InInstanceConstructor(kPower79Descriptor, 2, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_UNLOCATED_DATA(kPower79GlowTextureWord, 29, 0xEC200, 4);
GUEST_STAND_IN_VALUE(float, kPower79ChargeBlend, 29, 0xEC008, 0.125f);
// Found in the image: the blend the instance's constructor hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower79ChargeBlend, 0, InInstanceConstructor(kPower79Descriptor, 2, guest::CallArgumentWord(0, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower79ReleaseBlend, 29, 0xEC00C, 0.25f);  // also the blast marker's time
GUEST_STAND_IN_VALUE(float, kPower79SecondMarker, 29, 0xEC010, 0.75f);
// Found in the image: the word Power79Instance::ReleaseStep hands AnimationPlayer::AddMarker.
GUEST_LOCATE(kPower79SecondMarker, 0, guest::CallArgumentWord(0xCD27C, 0x153A3, 1, 1).Of(1).Within(0.0, 100.0));
GUEST_STAND_IN_VALUE(float, kPower79RateFactor, 29, 0xEC014, 0.5f);
// Found in the image: the one float constant the instance's constructor multiplies by, the charge
// rate's factor (the blend it hands on is read as a float too).
GUEST_LOCATE(kPower79RateFactor, 0,
             InInstanceConstructor(kPower79Descriptor, 2, guest::FloatRead(0, 1).For(guest::kMultiplied).Of(1).Within(0.0, 1000.0)));
GUEST_STAND_IN_VALUE(float, kPower79ProgressCap, 29, 0xEC018, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower79LoopThreshold, 29, 0xEC01C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower79AimRange, 29, 0xEC020, 160.0f);
GUEST_STAND_IN_VALUE(float, kPower79StrikeReachFactor, 29, 0xEC024, 3.0f);
GUEST_STAND_IN_VALUE(float, kPower79StrikeRange, 29, 0xEC028, 40.0f);
// Found in the image: the word Power79Instance::ReleaseStep hands HeroCharacter::CollectTargetsInRange.
GUEST_LOCATE(kPower79StrikeRange, 0, guest::CallArgumentWord(0xCD27C, 0x7E4F0, 1, 3).Of(1).Within(0.0, 1.0e5));
GUEST_STAND_IN_VALUE(float, kPower79BurstRadiusFactor, 29, 0xEC02C, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower79BurstWidth, 29, 0xEC030, 12.0f);
// Found in the image: the word Power79Instance::ReleaseStep hands AttachTypedComponentE.
GUEST_LOCATE(kPower79BurstWidth, 0, guest::CallArgumentWord(0xCD27C, 0x33E11, 1, 3).Of(1).Within(-1.0e4, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower79RumblePerLevel, 29, 0xEC034, 0.125f);
GUEST_STAND_IN_VALUE(float, kPower79RumblePerCharge, 29, 0xEC038, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower79RumbleBase, 29, 0xEC03C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower79AuxA, 29, 0xEC040, 6.0f);
GUEST_STAND_IN_VALUE(float, kPower79AuxB, 29, 0xEC044, 9.0f);
GUEST_STAND_IN_VALUE(float, kPower79EndProgress, 29, 0xEC048, 0.875f);
GUEST_STAND_IN_VALUE(float, kPower79GlowDepth, 29, 0xEC04C, 4.0f);
// Found in the image: the word Power79Instance::EmitCharge hands QueueSprite.
GUEST_LOCATE(kPower79GlowDepth, 0, guest::CallArgumentWord(0xCCB2B, 0x606D9, 1, 3).Of(1).Within(-1.0e4, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower79GlowSizeA, 29, 0xEC050, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower79GlowSizeB, 29, 0xEC054, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower79InwardSpeed, 29, 0xEC058, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower79InwardLead, 29, 0xEC05C, 8.0f);
GUEST_STAND_IN_VALUE(float, kPower79BurstCountBase, 29, 0xEC060, 5.0f);
GUEST_STAND_IN_VALUE(float, kPower79BurstCountOffset, 29, 0xEC064, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower79BurstSpread, 29, 0xEC068, 16.0f);
GUEST_STAND_IN_VALUE(float, kPower79BurstSpeed, 29, 0xEC06C, 1.5f);

// Stand-ins for the image's constants of the blast.
GUEST_STAND_IN_VALUE(float, kPower79BoxFactor, 29, 0xEC000, 1.5f);
// Found in the image: the factor of the blast's box, the one float the blast multiplies on every way
// through it (the middle's factor is multiplied only for each object the query finds).
GUEST_LOCATE(kPower79BoxFactor, 0, guest::FloatRead(kPower79BlastAt, 1).For(guest::kMultiplied).OnEveryPath().OfDistinct(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower79MiddleFactor, 29, 0xEC004, 0.5f);

}  // namespace powers
