#pragma once
// Power 76 of hero index 13: a held beam. While the start animation plays the hero turns to the
// enemy it finds; then a beam grows from node 9 of its model along its facing, stops at the
// nearest object on its line, bends its far end to that object's height, damages it every 15
// ticks and strikes it once with a push. The instance keeps power 5's layout, since power 5
// damages its held target through this power's damage step.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/main/game_state.h"
#include "title/math/vector.h"
#include "title/powers/power05.h"
#include "title/powers/power_base.h"
#include "title/powers/power_classes_11_14.h"

namespace powers {

struct Power76Instance {
  PowerInstance base;            // +0, word36 the tick of construction and of every damage tick
  int32_t mainStartTick;         // +48, then the tick the beam began
  uint32_t target;               // +52, ObjectHandle
  uint8_t particleGroup[56];     // +56, ParticleGroupRef (+60 the group handle)
  int32_t sound;                 // +112, -1 none
  uint8_t started;               // +116
  uint8_t pad117[3];
  int32_t targetSteps;           // +120
  int32_t idleSteps;             // +124
  int32_t growth;                // +128, -9 at construction
  math::Vec3f beamOrigin;        // +132, node 9 of the owner's model
  math::Vec3f beamEnd;           // +144
  float endHeight;               // +156
  float reach;                   // +160, 0..1
  float targetHeight;            // +164
  float freeHeight;              // +168
  float startHeight;             // +172
  float maxReach;                // +176
  mainloop::GridNode floorQuad;  // +180, its position (+228) follows a point ahead of the origin
  math::Vec3f beamVector;        // +240
  math::Vec3f visibleBeam;       // +252
  uint8_t impactDone;            // +264
  uint8_t pad265[3];
  int32_t beamSteps;             // +268

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  static void Draw(X86Context& c, uint32_t self);
  // The step's particles: the group along the beam, the opening flash, and the sparks at the
  // far end once `ratio` (the growth's share, 0..1) has reached 1.
  static void EmitStepVisuals(X86Context& c, uint32_t self, float ratio);
  // Holds a looping sound on the target and damages it on every 15th tick.
  static void DamageTarget(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power76Instance) == sizeof(Power05Instance) &&
              offsetof(Power76Instance, target) == offsetof(Power05Instance, target) &&
              offsetof(Power76Instance, base.word36) == 36 && offsetof(Power76Instance, sound) == 112 &&
              offsetof(Power76Instance, growth) == 128 && offsetof(Power76Instance, beamOrigin) == 132 &&
              offsetof(Power76Instance, maxReach) == 176 && offsetof(Power76Instance, floorQuad) == 180 &&
              offsetof(Power76Instance, floorQuad.x) == 228 && offsetof(Power76Instance, beamVector) == 240 &&
              offsetof(Power76Instance, visibleBeam) == 252 && offsetof(Power76Instance, impactDone) == 264 &&
              offsetof(Power76Instance, beamSteps) == 268);

inline constexpr uint32_t kPower76Descriptor = 0x1C17CC;  // its table
inline constexpr uint32_t kPower76FindTargetForSlot = 6;

inline constexpr uint32_t kPower76InstanceConstructAt = 0xCB39B;
inline constexpr uint32_t kPower76InstanceDestructAt = 0xCB6F1;
inline constexpr uint32_t kPower76StepVisualsAt = 0xCB79A;
inline constexpr uint32_t kPower76DamageTargetAt = kDamageHeldTargetAt;
inline constexpr uint32_t kPower76InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x742);
inline constexpr uint32_t kPower76InstanceUpdateAt = dispatch::TitleEntry(29, 0x743);
inline constexpr uint32_t kPower76InstanceDrawAt = dispatch::TitleEntry(29, 0x750);

// The opening's templates A and B, the floor mark's C, and the sparks S1 to S3.
inline constexpr uint32_t kPower76OpeningA = 0x44EFD0, kPower76OpeningB = 0x44F080, kPower76Mark = 0x44F1E0;
inline constexpr uint32_t kPower76SparkA = 0x44F0D8, kPower76SparkB = 0x44F130, kPower76SparkC = 0x44F188;
// The start-up sizes of A and C.
inline constexpr guest::ImageConstant<float, 0x1B4FE8> kPower76OpeningASize0;
inline constexpr guest::ImageConstant<float, 0x1B4994> kPower76OpeningASize1;
inline constexpr guest::ImageConstant<float, 0x1B4A68> kPower76MarkSize;
// The damage step's factor of the scaled value.
inline constexpr guest::ImageConstant<float, 0x1B4A0C> kPower76DamageFactor;

// Stand-ins for the image's names (variant form first in each pair), the two sprite textures'
// words and constants.
GUEST_STAND_IN_TEXTS(kPower76Names, 29, 0xE8000, 32, "p76_start_alt", "p76_start", "p76_beam_alt", "p76_beam",
                     "p76_arm", "p76_close_alt", "p76_close", "p76_beam_snd", "p76_start_snd");
GUEST_STAND_IN_VALUE(float, kPower76Length, 29, 0xE8200, 256.0f);
GUEST_STAND_IN_VALUE(float, kPower76StartBlend, 29, 0xE8204, 0.125f);
// Found in the image: the word Power76Instance::Power76Instance hands AnimationPlayer::PushBlended.
GUEST_LOCATE(kPower76StartBlend, 0, guest::CallArgumentWord(0xCB39B, 0x1455F, 1, 2).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kPower76AimRange, 29, 0xE8208, 160.0f);
GUEST_STAND_IN_VALUE(float, kPower76BeamClipRate, 29, 0xE820C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower76BeamBlend, 29, 0xE8210, 0.2f);
GUEST_STAND_IN_VALUE(float, kPower76ChannelBlend, 29, 0xE8214, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower76StartVolume, 29, 0xE8218, 0.75f);
GUEST_STAND_IN_VALUE(float, kPower76QuadDrop, 29, 0xE821C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower76AimScale, 29, 0xE8220, 100.0f);
GUEST_STAND_IN_VALUE(float, kPower76AimBias, 29, 0xE8224, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower76AimUnit, 29, 0xE8228, 0.01f);
GUEST_STAND_IN_VALUE(float, kPower76FirstHit, 29, 0xE822C, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower76Margin, 29, 0xE8230, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower76RampRate, 29, 0xE8234, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower76StandOff, 29, 0xE8238, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower76ShareScale, 29, 0xE823C, 0.0078125f);
GUEST_STAND_IN_VALUE(float, kPower76LowestHeight, 29, 0xE8240, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower76Sag, 29, 0xE8244, 0.125f);
GUEST_STAND_IN_VALUE(float, kPower76GrowthSteps, 29, 0xE8248, 10.0f);
GUEST_STAND_IN_VALUE(float, kPower76IdleRate, 29, 0xE824C, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower76PushPerLevel, 29, 0xE8250, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower76ImpactLow, 29, 0xE8254, 5.0f);
GUEST_STAND_IN_VALUE(float, kPower76ImpactHigh, 29, 0xE8258, 10.0f);
GUEST_STAND_IN_VALUE(float, kPower76SweepRadius, 29, 0xE825C, 1.5f);
GUEST_STAND_IN_VALUE(float, kPower76LoseDistance, 29, 0xE8260, 8.0f);
GUEST_STAND_IN_VALUE(float, kPower76CloseBlend, 29, 0xE8264, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower76SeekRadiusFactor, 29, 0xE8268, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower76SeekRangeA, 29, 0xE826C, 192.0f);
GUEST_STAND_IN_VALUE(float, kPower76SeekRangeB, 29, 0xE8270, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower76LeastHold, 29, 0xE8274, 1.0f);
// Found in the image: the least hold DamageHeldTarget takes against the stat, the one float it compares
// (the hold's ticks and the damage's factor are multiplied, the 1.0 added).
GUEST_LOCATE(kPower76LeastHold, 0, guest::FloatRead(kPower76DamageTargetAt, 1).For(guest::kCompared).OfDistinct(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower76HoldTicks, 29, 0xE8278, 60.0f);

// Stand-ins of the visuals.
GUEST_UNLOCATED_DATA(kPower76GlowTextureWord, 29, 0xEA000, 4);
GUEST_UNLOCATED_DATA(kPower76FlashTextureWord, 29, 0xEA004, 4);
GUEST_STAND_IN_VALUE(float, kPower76OpeningBSize0, 29, 0xEA100, 6.0f);
// Found in the image: the word Power76Instance::Power76Instance hands DrawableDef::Reinit for template B.
GUEST_LOCATE(kPower76OpeningBSize0, 0, guest::CallArgumentWord(0xCB39B, 0x60126, 2, 9).InTheOrderTheyRun().Of(3).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower76OpeningBSize1, 29, 0xEA104, 3.0f);
// Found in the image: the word Power76Instance::Power76Instance hands DrawableDef::Reinit for template B.
GUEST_LOCATE(kPower76OpeningBSize1, 0, guest::CallArgumentWord(0xCB39B, 0x60126, 2, 10).InTheOrderTheyRun().Of(3).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower76QuadSize, 29, 0xEA108, 24.0f);
// Found in the image: the word Power76Instance::Power76Instance hands GridNode::Refresh.
GUEST_LOCATE(kPower76QuadSize, 0, guest::CallArgumentWord(0xCB39B, 0x75087, 1, 3).Of(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower76FlashAlpha, 29, 0xEA10C, 200.0f);
// Found in the image: the opening flash's full alpha, the float the beam's step visuals subtract from
// (m - t x m) and multiply into one product, beside which the random offsets' subtrahend is a factor of
// none.
GUEST_LOCATE(kPower76FlashAlpha, 0,
             guest::FloatRead(0xCB79A, 1).For(guest::kSubtracted).EveryUse().InProducts(1).OfDistinct(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower76FlashLead, 29, 0xEA110, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower76FlashDepth, 29, 0xEA114, 2.0f);
// Found in the image: the word the beam's step visuals hand QueueSprite.
GUEST_LOCATE(kPower76FlashDepth, 0, guest::CallArgumentWord(0xCB79A, 0x606D9, 1, 3).Of(1).Within(-1.0e4, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower76FlashSize, 29, 0xEA118, 32.0f);
// Found in the image: the word the beam's step visuals hand QueueSprite.
GUEST_LOCATE(kPower76FlashSize, 0, guest::CallArgumentWord(0xCB79A, 0x606D9, 1, 4).Of(1).Within(0.0, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower76OpeningSpeedA, 29, 0xEA11C, 3.0f);
GUEST_STAND_IN_VALUE(float, kPower76OpeningSpeedB, 29, 0xEA120, 1.5f);
GUEST_STAND_IN_VALUE(float, kPower76SparkBack, 29, 0xEA124, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower76SparkCount, 29, 0xEA128, 3.0f);
GUEST_STAND_IN_VALUE(float, kPower76SparkSpeed, 29, 0xEA12C, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower76SparkSpeedRare, 29, 0xEA130, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower76SparkRise, 29, 0xEA134, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower76OffsetScale, 29, 0xEA138, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower76OffsetBias, 29, 0xEA13C, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower76GlowSize, 29, 0xEA140, 12.0f);
GUEST_STAND_IN_VALUE(float, kPower76ViewMargin, 29, 0xEA144, 0.0f);
GUEST_STAND_IN_VALUE(float, kPower76VisibleStep, 29, 0xEA148, 0.25f);
GUEST_FIXED_VALUE(float, kPower76Zero, 29, 0xEA14C, 0.0f, "the game's own value: zero");
GUEST_STAND_IN_VALUE(float, kPower76ShimmerBase, 29, 0xEA150, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower76ShimmerBias, 29, 0xEA154, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower76CoreBase, 29, 0xEA158, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower76CoreSpread, 29, 0xEA15C, 0.5f);
GUEST_STAND_IN_VALUE(uint32_t, kPower76LineValue, 29, 0xEA160, 0);
GUEST_STAND_IN_VALUE(float, kPower76BeadDepth, 29, 0xEA164, 1.0f);
GUEST_STAND_IN_VALUE(float, kPower76BeadSize, 29, 0xEA168, 8.0f);
GUEST_STAND_IN_VALUE(float, kPower76BeadSpacing, 29, 0xEA16C, 16.0f);

}  // namespace powers
