#pragma once
// Power 55 of hero 9, the aimed fan, and what hero 9's fan powers 55, 56, 58 and 59 share:
// the instance's fields, the aiming while the start animation plays, the hold with its second
// animation channel, the release animation and one launched effect object per fan segment.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/powers/attached_effect.h"
#include "title/powers/power_base.h"

namespace powers {

// The fields the fan powers share.
struct FanPowerInstance {
  PowerInstance base;   // +0; its +28 word: 1 from construction, 3 from the release, 0 at the end
  int32_t phase;        // +48: 0 aiming, 1 holding, 2 releasing, 3 ending
  int32_t phaseTick;    // +52, the GameTick at which the phase may advance
  uint32_t marker;      // +56, the arming marker of the start animation (0 none)
  uint8_t armed;        // +60, set by the marker, taken by the release
  uint8_t pad61[3];
  AttachedEffect fan;   // +64, its +20 word holds the aim slope as a float
  uint32_t animation;   // +384, the animation last started with an output
};
static_assert(sizeof(FanPowerInstance) == 388 && offsetof(FanPowerInstance, phase) == 48 &&
              offsetof(FanPowerInstance, armed) == 60 && offsetof(FanPowerInstance, fan) == 64 &&
              offsetof(FanPowerInstance, animation) == 384);

inline FanPowerInstance& FanPower(uint32_t self) { return memory::Ref<FanPowerInstance>(self); }
inline constexpr uint32_t kFanPowerAimSlope = 64 + 20;       // float, in the fan's +20 word
inline constexpr uint32_t kFanPowerFlags = 64 + 24;          // the fan's flag word
inline constexpr uint32_t kFanPowerFirstGroup = 64 + 28;     // the fan's first particle group record
inline constexpr uint32_t kFanPowerFlagParticles = 1, kFanPowerFlagBeams = 2;

// The title words that hold one item's names for a one-segment fan and for more segments.
struct FanPowerNamePair {
  uint32_t one, more;
};

// The phase routines of one fan class, for the shared dispatch.
struct FanPowerPhases {
  void (*aiming)(X86Context& c, uint32_t self);
  void (*holding)(X86Context& c, uint32_t self);
  void (*releasing)(X86Context& c, uint32_t self);
};

// What one volley object of a fan class is: kind number, name string, speed.
struct FanPowerVolley {
  int32_t kind;
  uint32_t name;
  uint32_t speed;  // address of the image float
};

// The shared steps. Each name word is read where the step reads it.
uint32_t FanPowerItem(X86Context& c, uint32_t hero, uint32_t nameWord);
uint32_t FanPowerName(uint32_t self, FanPowerNamePair names);
void FanPowerConstructBase(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t descriptor,
                           uint32_t vtable);
void FanPowerAttachFan(X86Context& c, uint32_t self, uint32_t modelA, uint32_t modelB, int32_t count);
void FanPowerPlayStart(X86Context& c, uint32_t self, uint32_t name, uint32_t markerTime);
bool FanPowerStillAiming(uint32_t self);
void FanPowerAim(X86Context& c, uint32_t self);
void FanPowerStartHold(X86Context& c, uint32_t self, uint32_t holdName, uint32_t channelWord);
void FanPowerResetChannel(X86Context& c, uint32_t hero);
void FanPowerPlayRelease(X86Context& c, uint32_t self, uint32_t releaseName);
// Starts the releasing phase's end when due and reports whether the volley is to be launched
// now (armed), disarming it.
bool FanPowerReleaseDue(uint32_t self);
// One volley object from segment i; its kind object, or 0 when no memory was given (the
// segment is then skipped).
uint32_t FanPowerLaunch(X86Context& c, uint32_t self, int32_t index, const FanPowerVolley& volley);
// A stat of the power's table at the effective level, asked anew each time.
enum class FanPowerStatName { kNamed02, kNamed05, kNamed11, kNamed14, kNamed1BD528 };
float FanPowerStat(X86Context& c, uint32_t self, FanPowerStatName stat);
void FanPowerUpdateFan(X86Context& c, uint32_t self);
void FanPowerUpdate(X86Context& c, uint32_t self, const FanPowerPhases& phases);
void FanPowerDestructBody(X86Context& c, uint32_t self, uint32_t vtable);
uint32_t FanPowerCreate(X86Context& c, uint32_t size);
void FanPowerFree(X86Context& c, uint32_t self, uint8_t flags);
// PlaySound of the item the word names in the hero's pack, on the hero at full volume.
int32_t FanPowerPlaySound(X86Context& c, uint32_t self, uint32_t nameWord);
bool FanPowerInputReleased(X86Context& c, uint32_t self);
float FanPowerScaledValueB(X86Context& c, uint32_t self);

// The stat getters the fan classes read (this = the descriptor's stat table).
inline constexpr uint32_t kFanPowerGetNamed02At = 0x932EC;
inline constexpr uint32_t kFanPowerGetNamed05At = 0x93364;
inline constexpr uint32_t kFanPowerGetNamed11At = 0x93454;
inline constexpr uint32_t kFanPowerGetNamed14At = 0x934CC;
inline constexpr uint32_t kFanPowerLookupNamed1BD528At = 0x714D1;

// Hero 9's fan classes share these image values.
inline constexpr guest::ImageConstant<float, 0x1B58D0> kFanPowerBlend;
inline constexpr guest::ImageConstant<float, 0x1B4A24> kFanPowerChannelBlend;
inline constexpr guest::ImageConstant<float, 0x1B4794> kFanPowerCastRadius;
inline constexpr guest::ImageConstant<float, 0x1B7AFC> kFanPowerCastWedge;
inline constexpr guest::ImageConstant<float, 0x1B7F50> kFanPowerMinimumDistance;
inline constexpr guest::ImageConstant<float, 0x1C0584> kFanPowerTargetHeight;
inline constexpr guest::ImageConstant<float, 0x1B4990> kFanPowerTurnRate;
inline constexpr guest::ImageConstant<float, 0x1B47FC> kFanPowerNoLimit;
inline constexpr uint32_t kFanPowerAnimChannelType = 0x1DDF4C;
// The values of the segment effect the fan's beams add across each segment are not known
// here; these stand in for the image's values.
GUEST_STAND_IN_VALUE(int32_t, kFanPowerBeamLifetime, 29, 0x2A000, 2);
GUEST_STAND_IN_VALUE(int32_t, kFanPowerBeamWidth, 29, 0x2A004, 100);
GUEST_STAND_IN_VALUE(float, kFanPowerBeamParamA, 29, 0x2A008, 1.0f);
GUEST_STAND_IN_VALUE(float, kFanPowerBeamParamB, 29, 0x2A00C, 1.0f);

struct Power55Instance {
  FanPowerInstance fan;

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t position, int32_t level,
                            uint32_t hero, uint32_t descriptor);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t a, uint32_t b, uint32_t d, uint32_t e);
  static void Draw(X86Context& c, uint32_t self);
  static void UpdateAiming(X86Context& c, uint32_t self);
  static void UpdateHolding(X86Context& c, uint32_t self);
  static void UpdateReleasing(X86Context& c, uint32_t self);
};
static_assert(sizeof(Power55Instance) == 388);

struct Power55 {
  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading);
};

inline constexpr uint32_t kPower55Vtable = 0x1C0548;
inline constexpr uint32_t kPower55InstanceVtable = 0x1C058C;
inline constexpr uint32_t kPower55KeyName = 0x1BB390, kPower55NameB = 0x1C056C, kPower55NameC = 0x1C057C;
inline constexpr uint32_t kPower55ModelA = 0x1E49F8, kPower55ModelB = 0x1E49FC;
inline constexpr FanPowerNamePair kPower55Start{0x1E49D0, 0x1E49DC}, kPower55Hold{0x1E49D4, 0x1E49E0},
    kPower55Release{0x1E49D8, 0x1E49E4}, kPower55Channel{0x1E49E8, 0x1E49EC};
inline constexpr uint32_t kPower55StartSound = 0x1E49F0, kPower55ReleaseSound = 0x1E49F4;
inline constexpr uint32_t kPower55VolleyName = 0x1C05A4;
inline constexpr guest::ImageConstant<float, 0x1B49FC> kPower55RowScale;
inline constexpr guest::ImageConstant<float, 0x1C0458> kPower55MarkerTime;
inline constexpr guest::ImageConstant<float, 0x1C045C> kPower55Speed;

inline constexpr uint32_t kPower55ConstructAt = 0xBD6CB;
inline constexpr uint32_t kPower55CreateInstanceAt = 0xBDE64;
inline constexpr uint32_t kPower55InstanceConstructAt = 0xBDCF3;
inline constexpr uint32_t kPower55InstanceUpdateAt = 0xBDE2C;
inline constexpr uint32_t kPower55InstanceDrawAt = 0xBD718;
inline constexpr uint32_t kPower55InstanceDeletingDestructorAt = 0xBDE10;
inline constexpr uint32_t kPower55InstanceDestructAt = 0xBDB17;
inline constexpr uint32_t kPower55UpdateAimingAt = 0xBD727;
inline constexpr uint32_t kPower55UpdateHoldingAt = 0xBDA50;
inline constexpr uint32_t kPower55UpdateReleasingAt = 0xBDB57;

}  // namespace powers
