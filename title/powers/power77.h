#pragma once
// Power 77 of hero index 13: a charging tackle. The hero turns to the enemy it found while its
// start animation plays, then dashes along an aim it can steer a little; the first object that
// node 1 of its model touches sets off a blast around the contact point. A blocked move, 180
// steps or the longest distance end the dash; the power ends 30 steps into the recovery.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/power_classes_11_14.h"

namespace powers {

struct Power77Instance {
  PowerInstance base;         // +0
  uint32_t hero;              // +48, the owner again
  uint32_t target;            // +52, ObjectHandle of the enemy found at the start
  int16_t aimHeading;         // +56
  int16_t prevAimHeading;     // +58
  math::Vec3f aimDir;         // +60
  float speed;                // +72
  int32_t dashStartTick;      // +76
  int32_t startAnimEndTick;   // +80, 0 without a start animation
  int32_t endTick;            // +84, 0 while no end is set
  float distance;             // +88
  math::Vec3f contactPoint;   // +92
  int32_t blastTick;          // +104
  uint32_t hits;              // +108, link list head
  float blastRadius;          // +112
  float blastRadiusMax;       // +116
  math::Vec3f lastHeroPos;    // +120
  float lastStep;             // +132
  uint8_t contact;            // +136
  uint8_t pad137[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t unused, int32_t level,
                            uint32_t owner, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t e0, uint32_t e1, uint32_t e2, uint32_t heading);
  // Aims along the owner's heading at the target's elevation, or follows a fraction of the
  // owner's turn since the last step.
  static void UpdateAim(X86Context& c, uint32_t self, uint8_t atTarget);
  // Aims at the target, then runs the dash animation.
  static void BeginDash(X86Context& c, uint32_t self);
  // Runs the recovery animation and sets the end 30 steps on; nothing without the animation.
  static void BeginRecovery(X86Context& c, uint32_t self);
  // Moves the owner one dash step; true when nothing blocked it.
  static uint8_t MoveHero(X86Context& c, uint32_t self);
  // Whether node 1 of the owner's model touches an object of the sweep; the first one touched
  // sets the contact.
  static uint8_t TestContact(X86Context& c, uint32_t self);
  // The blast around the contact point: on its first step it strikes what stands within its
  // radius; every step it grows.
  static void UpdateBlast(X86Context& c, uint32_t self);
  // Knocks an object aside now and then, and damages it.
  static void StrikeObject(X86Context& c, uint32_t self, uint32_t object);
  static void DealDamage(X86Context& c, uint32_t self, uint32_t object, float scale);
  // The dash's trail ahead of the owner and, now and then, a burst of ground particles.
  static void EmitTrail(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power77Instance) == 140 && offsetof(Power77Instance, target) == 52 &&
              offsetof(Power77Instance, aimDir) == 60 && offsetof(Power77Instance, speed) == 72 &&
              offsetof(Power77Instance, startAnimEndTick) == 80 && offsetof(Power77Instance, contactPoint) == 92 &&
              offsetof(Power77Instance, hits) == 108 && offsetof(Power77Instance, blastRadiusMax) == 116 &&
              offsetof(Power77Instance, lastHeroPos) == 120 && offsetof(Power77Instance, contact) == 136);

inline constexpr uint32_t kPower77Descriptor = 0x1C1740;  // its table
inline constexpr uint32_t kPower77FindTargetForSlot = 6;

inline constexpr uint32_t kPower77InstanceConstructAt = dispatch::TitleEntry(29, 0x730);
inline constexpr uint32_t kPower77InstanceDestructAt = dispatch::TitleEntry(29, 0x731);
inline constexpr uint32_t kPower77InstanceDeletingDestructorAt = dispatch::TitleEntry(29, 0x732);
inline constexpr uint32_t kPower77InstanceUpdateAt = 0xCA8BD;
// The dash's steps, each bound where it is built.
inline constexpr uint32_t kPower77BeginDashAt = dispatch::TitleEntry(29, 0x734);
inline constexpr uint32_t kPower77UpdateAimAt = dispatch::TitleEntry(29, 0x735);
inline constexpr uint32_t kPower77MoveHeroAt = dispatch::TitleEntry(29, 0x736);
inline constexpr uint32_t kPower77TestContactAt = dispatch::TitleEntry(29, 0x737);
inline constexpr uint32_t kPower77UpdateBlastAt = 0xCA67F;
inline constexpr uint32_t kPower77StrikeObjectAt = dispatch::TitleEntry(29, 0x739);
inline constexpr uint32_t kPower77DealDamageAt = dispatch::TitleEntry(29, 0x73A);
inline constexpr uint32_t kPower77BeginRecoveryAt = dispatch::TitleEntry(29, 0x73B);
inline constexpr uint32_t kPower77EmitTrailAt = 0xC9A15;

// The blast's effect template and the trail's.
inline constexpr uint32_t kPower77TrailDef = 0x44EDC0, kPower77BlastDef = 0x44EE70;

// Stand-ins for the image's names (the start animation's variant form first, then the sounds),
// the hero's starting record and constants.
GUEST_STAND_IN_TEXTS(kPower77Names, 29, 0xE6000, 32, "p77_start_alt", "p77_start", "p77_dash", "p77_recover",
                     "p77_close", "p77_start_snd", "p77_contact_snd", "p77_blast_snd");
// Found in the image: what Power77Instance::Update hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower77Names, 4, guest::CallArgument(0xCA8BD, 0x9B782, 1, 2).Of(1));
// Found in the image: the start sound, the last item the instance's constructor finds (FindPackItem).
GUEST_LOCATE(kPower77Names, 5, InInstanceConstructor(kPower77Descriptor, 3, guest::CallArgument(0, 0x53968, 1, 1).InTheOrderTheyRun().FromLast()));
GUEST_UNLOCATED_DATA(kPower77StartPosition, 29, 0xE6210, 12);
GUEST_STAND_IN_VALUE(float, kPower77InitialSpeed, 29, 0xE6300, 8.0f);
GUEST_STAND_IN_VALUE(float, kPower77RangeA, 29, 0xE6304, 0.0f);
// Found in the image: the first range the instance's constructor hands FindTargetInRange.
GUEST_LOCATE(kPower77RangeA, 0, InInstanceConstructor(kPower77Descriptor, 3, guest::CallArgumentWord(0, 0x9B82B, 1, 1).Of(1).Within(-100000.0, 100000.0)));
GUEST_STAND_IN_VALUE(float, kPower77RangeB, 29, 0xE6308, 160.0f);
// Found in the image: the second range the instance's constructor hands FindTargetInRange.
GUEST_LOCATE(kPower77RangeB, 0, InInstanceConstructor(kPower77Descriptor, 3, guest::CallArgumentWord(0, 0x9B82B, 1, 2).Of(1).Within(-100000.0, 100000.0)));
GUEST_STAND_IN_VALUE(float, kPower77RangeC, 29, 0xE630C, 0.0f);
// Found in the image: the third range the instance's constructor hands FindTargetInRange.
GUEST_LOCATE(kPower77RangeC, 0, InInstanceConstructor(kPower77Descriptor, 3, guest::CallArgumentWord(0, 0x9B82B, 1, 3).Of(1).Within(-100000.0, 100000.0)));
GUEST_STAND_IN_VALUE(float, kPower77Blend, 29, 0xE6310, 0.125f);
// Found in the image: the blend the instance's constructor hands AnimationPlayer::PushBlended.
GUEST_LOCATE(kPower77Blend, 0, InInstanceConstructor(kPower77Descriptor, 3, guest::CallArgumentWord(0, 0x1455F, 1, 2).Of(1).Within(0.0, 10.0)));
GUEST_STAND_IN_VALUE(float, kPower77CloseBlend, 29, 0xE6314, 0.25f);
// Found in the image: the word Power77Instance::Update hands PlayOwnerAnimationByName.
GUEST_LOCATE(kPower77CloseBlend, 0, guest::CallArgumentWord(0xCA8BD, 0x9B782, 1, 4).Of(1).Within(0.0, 10.0));
GUEST_STAND_IN_VALUE(float, kPower77BlastRadiusFactor, 29, 0xE6318, 10.0f);
GUEST_STAND_IN_VALUE(float, kPower77DistanceFactor, 29, 0xE631C, 10.0f);
GUEST_STAND_IN_VALUE(float, kPower77MinimumSpeed, 29, 0xE6324, 1.0f);
// The dash decay factor, which start-up computes once from a constant of the image.
GUEST_GLOBAL(float, Power77SpeedDecay, 0x44ED08);
GUEST_STAND_IN_VALUE(float, kPower77SteerFactor, 29, 0xE6328, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower77StepScale, 29, 0xE632C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower77SweepRadius, 29, 0xE6330, 6.0f);
GUEST_STAND_IN_VALUE(float, kPower77ContactHeightMargin, 29, 0xE6334, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower77ContactReach, 29, 0xE6338, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower77BlastSlowdown, 29, 0xE633C, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower77RumblePerHit, 29, 0xE6340, 0.125f);
GUEST_STAND_IN_VALUE(float, kPower77RumblePerLevel, 29, 0xE6344, 0.0625f);
GUEST_STAND_IN_VALUE(float, kPower77RumbleBase, 29, 0xE6348, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower77BlastSize, 29, 0xE634C, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower77BlastWidth, 29, 0xE6350, 12.0f);
// Found in the image: the word Power77Instance::UpdateBlast hands AttachTypedComponentE.
GUEST_LOCATE(kPower77BlastWidth, 0, guest::CallArgumentWord(0xCA67F, 0x33E11, 1, 3).Of(1).Within(-1.0e4, 1.0e4));
GUEST_STAND_IN_VALUE(float, kPower77BlastGrowth, 29, 0xE6354, 16.0f);
GUEST_STAND_IN_VALUE(float, kPower77StrikeSpread, 29, 0xE6358, 4096.0f);
GUEST_STAND_IN_VALUE(float, kPower77ShoveChance, 29, 0xE635C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower77ShoveDistance, 29, 0xE6360, 10.0f);
GUEST_STAND_IN_VALUE(float, kPower77TrailAim, 29, 0xE6364, 2.0f);
GUEST_UNREACHED(kPower77TrailAim, 0, "Power77Instance::EmitTrail (000C9A15)",
                "the trail scales the aim direction by its aim constant, by its drift constant and its steps by three "
                "more, each into the three components of a vector it goes on with; where each is read is its "
                "compiler's, and nothing its code does with this one tells it from the others");
GUEST_STAND_IN_VALUE(float, kPower77TrailStep, 29, 0xE6368, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower77TrailLead, 29, 0xE636C, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower77TrailRise, 29, 0xE6370, 0.25f);
GUEST_STAND_IN_VALUE(float, kPower77TrailRun, 29, 0xE6374, 0.5f);
GUEST_FIXED_VALUE(float, kPower77Zero, 29, 0xE6378, 0.0f, "the game's own value: zero");
GUEST_STAND_IN_VALUE(float, kPower77TrailDrift, 29, 0xE637C, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower77BurstChance, 29, 0xE6380, 0.5f);
GUEST_STAND_IN_VALUE(float, kPower77BurstLeastSpeed, 29, 0xE6384, 4.0f);
GUEST_STAND_IN_VALUE(float, kPower77BurstSlowSpeed, 29, 0xE6388, 2.0f);
GUEST_STAND_IN_VALUE(float, kPower77BurstMidSpeed, 29, 0xE638C, 6.0f);
GUEST_STAND_IN_VALUE(float, kPower77BurstSpread, 29, 0xE6390, 8.0f);

}  // namespace powers
