// The hero's locomotion step: the stick turns the hero and sets its running speed and the
// run cycle's blend, hazard volumes hurt it, the step goes through the collision system, two
// players are kept inside the shared view, and the player's floor flag follows the ground.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/hero/view_planes.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/hero/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The parameters are named y then x, but MoveStep passes the stick's x first, so the angle is
// counted from the stick's y axis.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kMoveAtan2Angle16;
constexpr Entry<0x57F76, Cdecl, uint16_t(int32_t player)> kMoveViewYaw;
constexpr Entry<0x8C2B4, Thiscall, void(uint32_t state)> kMoveKnockdownCheckEnd;
constexpr Entry<0x8C185, Thiscall, void(uint32_t state)> kMoveKnockbackLand;
constexpr Entry<0x8A0D8, Thiscall, void(uint32_t state)> kMoveHandleStateLand;

// Image floats, by the role they play here.
constexpr guest::ImageConstant<float, 0x1B3D70> kMoveMax;          // running maximum, also 1.0
// Serves three purposes: the speed change per step without hover, the smoothing factor of mode 0,
// and the stick magnitude below which input counts as none.
constexpr guest::ImageConstant<float, 0x1B4A24> kMoveSlowStep;     // small stick, acceleration
// Besides the speed change while hovering, this is the turning rate with a heavy lift and the
// speed under which a run counts as nearly stopped.
constexpr guest::ImageConstant<float, 0x1B4A20> kMoveFastStep;
// Also the turning factor of mode 8 and a term of the run blend, so changing it affects more than
// the stick test.
constexpr guest::ImageConstant<float, 0x1B4790> kMoveDeadZone;
constexpr guest::ImageConstant<float, 0x1B83D0> kMoveDefaultRate;
constexpr guest::ImageConstant<float, 0x1BD0C0> kMoveRateHeavyGrab;
constexpr guest::ImageConstant<float, 0x1B47B0> kMoveRateLightGrab;
constexpr guest::ImageConstant<float, 0x1BD0C4> kMoveRateLightLift;
constexpr guest::ImageConstant<float, 0x1BD0BC> kMoveAirRate;
// Also the smoothed magnitude that separates the two air-keep factors in Run.
constexpr guest::ImageConstant<float, 0x1B49C0> kMoveTurnInPlaceRate;
constexpr guest::ImageConstant<float, 0x1BD0C8> kMoveRateMode4;
constexpr guest::ImageConstant<float, 0x1BC258> kMoveRateMode7;
constexpr guest::ImageConstant<float, 0x1B5918> kMoveRateMode9;
constexpr guest::ImageConstant<float, 0x1B47FC> kMoveTurnLimit;
constexpr guest::ImageConstant<float, 0x1B4794> kMoveFixedSpeed;
// Zero switches hazard damage off: Hazards tests it before drawing a random number.
constexpr guest::ImageConstant<float, 0x446640> kMoveHazardDamage;
constexpr guest::ImageConstant<float, 0x1B59A0> kMoveHazardSpread;
constexpr guest::ImageConstant<float, 0x1B4994> kMoveHazardReach;
constexpr guest::ImageConstant<float, 0x1BD09C> kMoveT0;
constexpr guest::ImageConstant<float, 0x1B4A38> kMoveT1;
constexpr guest::ImageConstant<float, 0x1BD098> kMoveSlope0;
constexpr guest::ImageConstant<float, 0x1BD094> kMoveSlope1a;
constexpr guest::ImageConstant<float, 0x1BD090> kMoveSlope1b;
constexpr guest::ImageConstant<float, 0x1BD08C> kMoveSlope2a;
constexpr guest::ImageConstant<float, 0x1BD088> kMoveSlope2b;
constexpr guest::ImageConstant<float, 0x1BD084> kMoveBase2;
constexpr guest::ImageConstant<float, 0x1B4F10> kMoveSmoothDrop;
constexpr guest::ImageConstant<float, 0x1B49D8> kMoveBlendScale;
constexpr guest::ImageConstant<float, 0x1B4F08> kMoveCarryT1;
constexpr guest::ImageConstant<float, 0x1B4788> kMoveCarryBlendScale;
constexpr guest::ImageConstant<float, 0x1B49E8> kMoveForwardScale;
constexpr guest::ImageConstant<float, 0x1BD080> kMoveSideScale;
constexpr guest::ImageConstant<float, 0x1B8454> kMoveAirKeep;
constexpr guest::ImageConstant<float, 0x1BD07C> kMoveAirKeepSlow;
constexpr guest::ImageConstant<float, 0x1BD078> kMovePushFrom;
constexpr guest::ImageConstant<float, 0x1BD074> kMovePushTo;
constexpr guest::ImageConstant<float, 0x1B3D48> kMovePushSpeed;
constexpr guest::ImageConstant<float, 0x1B479C> kMovePredict;
constexpr guest::ImageConstant<float, 0x1B4948> kMovePushScale;
constexpr guest::ImageConstant<float, 0x1B4B2C> kMoveFloorRadius;

// The run cycle's +244/+252 weights start from a term the image derives from the smoothed
// magnitude; a full stick stands in for it.
constexpr float kMoveRunBlendStart = 1.0f;

constexpr uint32_t kMoveFrameCountdown = 0x2AE0D8;
// Global scratch vector: MoveStep fills it, hands it to the motion member and then normally to the
// collision mover.
constexpr uint32_t kMoveStepVector = 0x44A810;
constexpr uint32_t kMoveFixedVector = 0x2AFA3C;
constexpr uint32_t kMoveLevelWord = 0x2AFD54;
// The driven count decides whether the velocity is constrained before the move; the living count
// below decides whether the position may be put back after it.
constexpr uint32_t kMoveDrivenPlayers = 0x2C2F8C;
constexpr uint32_t kMoveLivingPlayers = 0x2C2F94;
constexpr uint32_t kMovePauseByte = 0x316AC2;
constexpr uint32_t kMoveBlockedByte = 0x316AC7;
constexpr uint32_t kMoveGenerator = 0x2AFA2C;
constexpr uint32_t kMoveHazardSoundFormat = 0x1BD0A0;
constexpr uint32_t kMoveSoundPack = 0x1B47DC;
constexpr uint32_t kMoveFloorCheckByte = 0x2C3011;
constexpr uint32_t kMoveLevelFlags = 0x2AFCDD;

// Slots are indices, not byte offsets: slot 34 sits at byte 136 of the table. Slots 0, 1, 34 and
// 41 belong to the hero, 2 and 13 to the component list from slot 41, and 4, 5 and 9 to the motion
// member from slot 34.
constexpr uint32_t kMoveRestoreSlot = 0;
constexpr uint32_t kMovePositionSlot = 1;
constexpr uint32_t kMoveMotionSlot = 34;
constexpr uint32_t kMoveComponentListSlot = 41;
constexpr uint32_t kMoveFindComponentSlot = 2;
constexpr uint32_t kMoveSpeedFactorSlot = 13;
constexpr uint32_t kMotionSetSlot = 4;
constexpr uint32_t kMotionGetSlot = 5;
constexpr uint32_t kMotionVerticalSlot = 9;

// It exceeds 0x4000 by 450 units, about 2.5 degrees, so swapping in kMoveQuarterTurn would shift
// the heading the stick steers to.
constexpr int32_t kMoveQuarterTurnOff = 16834;  // the title's own constant, not 0x4000
constexpr int32_t kMoveQuarterTurn = 0x4000;
constexpr int32_t kMoveHalfTurn = 0x8000;
constexpr uint32_t kMoveHazardBit = 8;
constexpr uint32_t kMoveHazardKind = 0x800018;
constexpr uint32_t kMoveFloorKind = 8;
constexpr uint8_t kMoveNoFloorFlagBit = 4;
constexpr uint8_t kMoveBumpFrames = 15;
// Covers result bits 1 and 2; either one counts as blocked. The bump bit is separate and may come
// alone or with them.
constexpr uint32_t kMoveBlockedBits = 3;
constexpr uint32_t kMoveBumpBit = 4;
constexpr uint32_t kMoveMaskBit8 = 8;
constexpr int32_t kMoveCarryingLift = 1;
constexpr int32_t kMoveCarryingGrab = 4;
// Pairs of hero index and attached object type; a match makes Run play the animation at kMoveMax.
constexpr uint32_t kMoveFastHeroAttachments[][2] = {{4, 0x1DE258}, {10, 0x1E3794}};
// This hero, when it carries the component below, is held to the view planes even when playing
// alone.
constexpr int32_t kMoveConstrainedHero = 4;
constexpr uint32_t kMoveConstrainedComponent = 0x1E3770;

// Fields of the hero used here only.
constexpr uint32_t kMovePush = 124;
constexpr uint32_t kMoveBlend180 = 180, kMoveBlend188 = 188, kMoveBlend196 = 196;
constexpr uint32_t kMoveBlendPairs[] = {212, 244, 276};  // each with the word 8 bytes on
constexpr uint32_t kMoveBlend260 = 260, kMoveBlend292 = 292;
constexpr uint32_t kMoveFlags468 = 468;
// Holds the tick at which the state began, compared with GameTick for the melee push.
constexpr uint32_t kMoveStateStart = 504;
constexpr uint32_t kMoveFreeVelocity = 532;
// Run keeps this between 0 and kMoveMax; the modes that stand still reset it to 0.
constexpr uint32_t kMoveSpeed = 892;
constexpr uint32_t kMoveStickIgnore = 904;
constexpr uint32_t kMoveBumpCountdown = 905;
constexpr uint32_t kMoveCollision = 924;

uint32_t MoveVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

uint32_t MoveSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, MoveVirtual(object, slot), object);
}

float MoveF(uint32_t self, uint32_t at) { return memory::LoadF32(self + at); }
// The two floats lie 8 bytes apart, and the word between them is left alone.
void MoveSetPair(uint32_t self, uint32_t at, float v) {
  memory::StoreF32(self + at, v);
  memory::StoreF32(self + at + 8, v);
}

// Run's animation test lists states 6, 8 and 9 but not 10, so replacing it with this helper would
// change state 10.
bool InAir(int32_t state) { return state == 6 || state == 8 || state == 9 || state == 10; }

// The turning rate of the running modes.
double DefaultRate(const HeroCharacter& h, double m) {
  // The order sets priority: being in the air overrides hover, and hover overrides a carried load.
  // Only the air rate scales with the stick.
  if (InAir(h.currentState)) return m * kMoveAirRate();
  if (h.hoverMode != 0) return kMoveDefaultRate();
  if (h.carryMode == kMoveCarryingGrab && h.loadSizeClass == 2) return kMoveRateHeavyGrab();
  if (h.carryMode == kMoveCarryingGrab && h.loadSizeClass == 1) return kMoveRateLightGrab();
  if (h.carryMode == kMoveCarryingLift && h.loadSizeClass == 2) return kMoveFastStep();
  if (h.carryMode == kMoveCarryingLift && h.loadSizeClass == 1) return kMoveRateLightLift();
  return kMoveDefaultRate();
}

// Returns false for modes without a turning rate, such as 3, and leaves the output untouched; the
// caller then skips the turn.
bool ModeRate(const HeroCharacter& h, int32_t mode, double m, double* rate) {
  switch (mode) {
    case 0:
    case 2:
    case 6: *rate = DefaultRate(h, m); return true;
    case 1:
    case 10: *rate = kMoveTurnInPlaceRate(); return true;
    case 4: *rate = kMoveRateMode4(); return true;
    case 7: *rate = m * kMoveRateMode7(); return true;
    case 8: *rate = m * kMoveDeadZone(); return true;
    case 9: *rate = kMoveRateMode9(); return true;
    default: return false;
  }
}

void Hazards(X86Context& c, uint32_t self, double m) {
  const uint32_t tick = uint32_t(state::GameTick.Get());
  const Vec3f at = Hero(self).base.position;
  const uint32_t level = memory::Load32(kMoveLevelWord);
  // The flag remembers between steps that the hero is inside a hazard. While it is set, damage and
  // the exit test run; while it is clear, only the entry test does.
  if (memory::Load32(self + kMoveFlags468) & kMoveHazardBit) {
    const float damage = kMoveHazardDamage();
    // Damage falls on ticks divisible by 16, such as 16, 32 and 48.
    if ((tick & 15) == 0 && damage != 0.0f) {
      const double r = core::kNextRandomFloat(c, self);
      // The random part ranges up to spread times damage. Round follows each operation, so
      // regrouping the product can change its low bits.
      const double most = fpu::Round(c, fpu::Round(c, double(kMoveHazardSpread()) * damage) * r);
      mainloop::kApplyDamage(c, self, self, damage, float(most), kMoveHazardKind, 0, 0, 0, 0);
    }
    // A moving hero is tested for leaving on each step, one at rest only every 16 ticks.
    if ((tick & 15) == 0 || !(kMoveDeadZone() > m)) {
      const float reach = kMoveHazardReach();
      // The query is centred one reach below the hero. A zero answer means nothing was disturbed
      // there, and the hazard flag is dropped.
      if (scene::kDisturbRipplesAt(c, level, at.x, at.y, float(fpu::Round(c, double(at.z) - reach)), reach,
                        kMoveFixedSpeed()) == 0) {
        memory::Store32(self + kMoveFlags468, memory::Load32(self + kMoveFlags468) & ~kMoveHazardBit);
      }
    }
  } else if ((tick & 3) == 0) {
    // Entry is looked for every fourth tick. Setting the flag moves later steps to the other
    // branch, so the sound plays once per entry.
    if (components::kQueryLevelTreeSphere(c, level, at.x, at.y, at.z, kMoveHazardReach(), 0) != 0) {
      memory::Store32(self + kMoveFlags468, memory::Load32(self + kMoveFlags468) | kMoveHazardBit);
      // One step of a linear congruential generator, wrapping modulo 2^32. The sample number
      // formatted below is the constant 1, so the draw affects only the generator's state.
      memory::Store32(kMoveGenerator, memory::Load32(kMoveGenerator) * 0x19660D + 0x3C6EF35F);
      guest::StackFrame frame(c);
      const uint32_t name = frame.Alloc(64);
      crt::kSprintf(c, name, kMoveHazardSoundFormat, 1);
      script::kPlaySound(c, core::FindExpectedSample(c, "hero", kMoveSoundPack, name), self, kMoveDefaultRate());
    }
  }
}

// The piecewise animation rate of the running modes.
double RunRate(const X86Context& c, double m) {
  // Three linear pieces. At m equal to t0 the middle piece gives exactly kMoveMax, since its
  // difference is 0; m equal to t1 still belongs to the middle piece.
  const double t0 = kMoveT0(), t1 = kMoveT1();
  if (m < t0) return fpu::Round(c, m * kMoveSlope0());
  if (!(m > t1)) {
    return fpu::Round(c, fpu::Round(c, fpu::Round(c, fpu::Round(c, m - t0) * kMoveSlope1a()) * kMoveSlope1b()) +
                             kMoveMax());
  }
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, fpu::Round(c, m - t1) * kMoveSlope2a()) * kMoveSlope2b()) +
                           kMoveBase2());
}

// The run cycle's two weight pairs: (1 + dead zone) and (start - top) times speed and scale.
void SetRunBlend(const X86Context& c, uint32_t self, double speed, double top, double scale) {
  // Both weights are multiplied by speed, so a hero at rest gets zero in both pairs.
  const double a = fpu::Round(c, fpu::Round(c, double(kMoveMax()) + kMoveDeadZone()) * speed);
  MoveSetPair(self, kMoveBlendPairs[0], float(fpu::Round(c, a * scale)));
  const double b = fpu::Round(c, fpu::Round(c, double(kMoveRunBlendStart) - top) * speed);
  MoveSetPair(self, kMoveBlendPairs[1], float(fpu::Round(c, b * scale)));
}

// Modes 0 and 6: speed, animation, run blend and the velocity along the stick.
uint16_t Run(X86Context& c, uint32_t self, int32_t mode, double m, const double d[2], double v[3]) {
  HeroCharacter& h = Hero(self);
  const double dead = kMoveDeadZone();
  const double rate = RunRate(c, m);
  const double step = h.hoverMode != 0 ? kMoveFastStep() : kMoveSlowStep();
  // In mode 6 a stick at or beyond the first threshold is tested directly; otherwise the animation
  // rate decides between speeding up and slowing down.
  const double test = mode == 6 && m >= kMoveT0() ? m : rate;
  double speed = memory::LoadF32(self + kMoveSpeed);
  if (test > dead) {
    speed = fpu::Round(c, speed + step);
    if (speed >= kMoveMax()) {
      speed = kMoveMax();
      // Cleared whenever the speed reaches its maximum, which includes the steps on which it is
      // held there.
      memory::StoreF32(self + kMoveBlend196, 0.0f);
    }
  } else {
    speed = fpu::Round(c, speed - step);
    if (speed < 0.0) speed = 0.0;
  }
  memory::StoreF32(self + kMoveSpeed, float(speed));
  const double old = h.stickMagnitude;
  double smoothed = mode == 0 ? fpu::Round(c, old + fpu::Round(c, fpu::Round(c, m - old) * kMoveSlowStep())) : m;

  double animationRate = rate;
  if (mode == 0) {
    // In these states, or when nearly stopped, the animation runs at its normal rate. The
    // attachment lookup is reached only on the other path.
    if (h.currentState == 6 || h.currentState == 8 || h.currentState == 9 ||
        (rate < dead && speed < kMoveFastStep())) {
      animationRate = 1.0;
    } else {
      const int32_t index = PlayerSlotOf(h.player).heroIndex;
      for (const auto& fast : kMoveFastHeroAttachments) {
        if (index == int32_t(fast[0]) && components::kFindAttachedObjectOfType(c, self, fast[1]) != 0) animationRate = kMoveMax();
      }
    }
  } else if (m < dead && speed < kMoveFastStep()) {
    animationRate = 1.0;
  }
  // Runs before the blend weights below are stored, so any weights it reads are those of the
  // previous step.
  const uint16_t events = components::kUpdateAnimation(c, self, float(animationRate));
  if (!(smoothed <= fpu::Round(c, old - kMoveSmoothDrop()))) smoothed = fpu::Round(c, old + kMoveFastStep());

  memory::StoreF32(self + kMoveBlend180, kMoveMax());
  memory::StoreF32(self + kMoveBlend188, kMoveMax());
  if (mode == 0) {
    SetRunBlend(c, self, speed, kMoveT1(), kMoveBlendScale());
  } else if (h.carryMode == kMoveCarryingGrab) {
    // Mode 6 uses the weighted blend only while carrying a grab; otherwise the animation rate goes
    // into the first pair and the second is zero.
    SetRunBlend(c, self, speed, kMoveCarryT1(), kMoveCarryBlendScale());
  } else {
    MoveSetPair(self, kMoveBlendPairs[0], float(rate));
    MoveSetPair(self, kMoveBlendPairs[1], 0.0f);
  }
  MoveSetPair(self, kMoveBlendPairs[2], 0.0f);
  // Copied as a raw word, so the float's bits are preserved.
  memory::Store32(self + kMoveBlend260, memory::Load32(self + kMoveBlend292));
  h.stickMagnitude = float(smoothed);

  // Along the stick, turned into the view.
  const int32_t yaw = int16_t(kMoveViewYaw(c, h.player));
  const double t = fpu::Round(c, d[0] * kMoveForwardScale());
  const double u = fpu::Round(c, d[1] * kMoveSideScale());
  // These terms turn the scaled components by the view yaw. At yaw 0 they are c1 = 1, c2 = 0, s1 =
  // 0 and s2 = 1, which leaves v as (t, u).
  const double c1 = -math::kCosAngle16(c, -kMoveHalfTurn - yaw), c2 = -math::kCosAngle16(c, -kMoveQuarterTurn - yaw);
  const double s1 = -math::kSinAngle16(c, -kMoveHalfTurn - yaw), s2 = -math::kSinAngle16(c, -kMoveQuarterTurn - yaw);
  v[0] = fpu::Round(c, fpu::Round(c, t * c1) + fpu::Round(c, u * c2));
  v[1] = fpu::Round(c, fpu::Round(c, t * s1) + fpu::Round(c, u * s2));
  v[2] = 0.0;
  if (mode == 0 && InAir(h.currentState)) {
    // The factor is the share given to the new direction; the rest comes from the previous step's
    // velocity. With 0.25, a quarter is new and three quarters are kept, so steering in the air
    // lags.
    const double a = smoothed < kMoveTurnInPlaceRate() ? kMoveAirKeepSlow() : kMoveAirKeep();
    const double rest = fpu::Round(c, double(kMoveMax()) - a);
    v[0] = fpu::Round(c, fpu::Round(c, v[0] * a) + fpu::Round(c, double(h.previousVelocity[0]) * rest));
    v[1] = fpu::Round(c, fpu::Round(c, v[1] * a) + fpu::Round(c, double(h.previousVelocity[1]) * rest));
  }
  // Stored before the component speed factor is applied; MoveStep multiplies by it when it fills
  // the free velocity.
  h.velocity[0] = float(v[0]);
  h.velocity[1] = float(v[1]);
  return events;
}

// Takes the state seen when the step began, and passes each handler the address of that state's
// own block inside the hero.
void ReactToStop(X86Context& c, uint32_t self, int32_t state) {
  if (state == 3) kMoveKnockdownCheckEnd(c, self + core::kHeroStates[3].offset);
  if (state == 4) kMoveKnockbackLand(c, self + core::kHeroStates[4].offset);
}

}  // namespace

// Moves the hero by one step and returns the animation events. Stick and heading come first, then
// hazards, the mode's velocity, the view limits, the collision move and the reactions to its
// result. The early returns skip all of that, including the update of previousVelocity.
uint16_t HeroCharacter::MoveStep(X86Context& c, uint32_t self, int32_t mode, uint32_t pad, uint32_t external) {
  HeroCharacter& h = Hero(self);
  if (h.oneShotHold != 0) {
    // Once the countdown reaches zero the hold is released and the same step goes on to move.
    if (memory::Load32(kMoveFrameCountdown) != 0) return 0;
    h.oneShotHold = 0;
  }
  if (h.animationCountdown > 0) {
    // The step that takes the count from 1 to 0 still only animates; movement resumes on the next
    // one.
    h.animationCountdown = int16_t(h.animationCountdown - 1);
    return components::kUpdateAnimation(c, self, 1.0f);
  }
  if (h.holdMovement != 0) return 0;

  // Copied by value, because the position is compared with the new one and partly restored after
  // the collision move.
  const Vec3f old = memory::Ref<Vec3f>(MoveSlot(c, self, kMovePositionSlot));
  const int32_t player = h.player;
  // Kept for the whole step, so the later branches go by the state at entry even if a call changes
  // currentState.
  const int32_t state = h.currentState;

  // Stick and steering.
  double m = 0.0;
  double d[2] = {0.0, 0.0};
  if (mode != 5) {
    // While the byte counts down, the stick is zeroed in the pad block itself, so later readers of
    // the block see no input either.
    if (memory::Load8(self + kMoveStickIgnore) != 0) {
      memory::Store8(self + kMoveStickIgnore, uint8_t(memory::Load8(self + kMoveStickIgnore) - 1));
      memory::StoreF32(pad + 24, 0.0f);
      memory::StoreF32(pad + 28, 0.0f);
    }
    const double s = components::kGetPlayerSpeedScale(c, player);
    const double x = memory::LoadF32(pad + 24), y = memory::LoadF32(pad + 28);
    const double sum = fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y));
    m = fpu::Round(c, fpu::Round(c, std::sqrt(sum)) * s);
    // The player's scale is also the upper limit. With scale 1.5, a stick of (0.6, 0.8) gives 1.5,
    // and (1, 1) would give about 2.12 and is cut to 1.5.
    if (m > s) m = s;
    if (m < kMoveSlowStep()) m = 0.0;
    const int32_t yaw = int16_t(kMoveViewYaw(c, player));
    const int32_t target = kMoveAtan2Angle16(c, float(x), float(y)) - yaw - kMoveQuarterTurnOff;
    double rate = 0.0;
    if (m > kMoveDeadZone() && ModeRate(h, mode, m, &rate)) {
      const float limit = kMoveTurnLimit();
      // The casts to int16_t wrap angles into the signed range: 40000 becomes -25536, the same
      // direction.
      Hero(self).base.rectAngle =
          uint16_t(math::kTurnTowardsAngle16(c, int16_t(Hero(self).base.rectAngle), int16_t(target), float(rate), limit, limit));
    }
    if (m > kMoveDeadZone()) {
      // Mode 2 and melee use a full-length direction, however lightly the stick is pushed.
      const double length = (mode == 2 || state == kStateMelee) ? double(kMoveMax()) : m;
      // Uses the heading after the turn, so movement follows where the hero now faces, not where
      // the stick points.
      const int32_t angle = int32_t(int16_t(Hero(self).base.rectAngle)) + yaw + kMoveQuarterTurn;
      d[0] = fpu::Round(c, math::kSinAngle16(c, angle) * length);
      d[1] = fpu::Round(c, math::kCosAngle16(c, angle) * length);
    }
  }

  // Also runs in mode 5, where m stays 0, so a hero moved from outside can still enter a hazard
  // and be hurt.
  Hazards(c, self, m);

  // Speed and animation by mode.
  uint16_t events = 0;
  double v[3] = {0.0, 0.0, 0.0};
  const int32_t heading = int16_t(Hero(self).base.rectAngle);
  switch (mode) {
    case 0:
    case 6: events = Run(c, self, mode, m, d, v); break;
    case 2: {
      const double speed = kMoveFixedSpeed();
      v[0] = fpu::Round(c, math::kCosAngle16(c, heading) * speed);
      v[1] = fpu::Round(c, math::kSinAngle16(c, heading) * speed);
      Hero(self).velocity[0] = float(v[0]);
      Hero(self).velocity[1] = float(v[1]);
      break;
    }
    // Adds no velocity but keeps the stored one, unlike the standing modes below, which clear it.
    case 3: break;
    case 5: {
      // A null external vector means no movement.
      if (external != 0) {
        const Vec3f e = memory::Ref<Vec3f>(external);
        v[0] = e.x, v[1] = e.y, v[2] = e.z;
      }
      Hero(self).velocity[0] = float(v[0]);
      Hero(self).velocity[1] = float(v[1]);
      if (state == 4 || state == kStateDefeated || state == 18) {
        events = components::kUpdateAnimation(c, self, 1.0f);
      } else if (state == 3 || state == 7) {
        // Only the stored velocity is cleared; v still carries the external movement into this
        // step.
        Hero(self).velocity[0] = Hero(self).velocity[1] = 0.0f;
        events = components::kUpdateAnimation(c, self, 1.0f);
      }
      break;
    }
    case 1:
    case 4:
    case 7:
    case 8:
    case 9:
    case 10:
      // Clearing the speed makes the next run accelerate from rest.
      memory::StoreF32(self + kMoveSpeed, 0.0f);
      for (const uint32_t at : kMoveBlendPairs) MoveSetPair(self, at, 0.0f);
      Hero(self).velocity[0] = Hero(self).velocity[1] = 0.0f;
      break;
    default: break;
  }

  // The push at the start of a melee swing.
  if (state == kStateMelee) {
    // The unsigned difference stays right when the tick wraps: a start of 0xFFFFFFFE and a tick of
    // 3 give 5.
    const double since = double(int32_t(uint32_t(state::GameTick.Get()) - memory::Load32(self + kMoveStateStart)));
    if (since >= kMovePushFrom() && since <= kMovePushTo()) {
      const double speed = kMovePushSpeed();
      // Replaces the mode's horizontal velocity for this step but leaves the stored velocity
      // alone.
      v[0] = fpu::Round(c, math::kCosAngle16(c, heading) * speed);
      v[1] = fpu::Round(c, math::kSinAngle16(c, heading) * speed);
    }
  }

  guest::StackFrame frame(c);
  const uint32_t list = MoveSlot(c, self, kMoveComponentListSlot);
  const double factor = guest::CallAt<Thiscall, double(uint32_t)>(c, MoveVirtual(list, kMoveSpeedFactorSlot), list);
  const uint32_t velocity = frame.Alloc(12);
  memory::Ref<Vec3f>(velocity) = {float(fpu::Round(c, v[0] * factor)), float(fpu::Round(c, v[1] * factor)),
                                  float(fpu::Round(c, v[2] * factor))};
  const uint32_t planeMask = frame.Alloc(4);
  // Must be zero beforehand, because the constraint may be skipped while the mask is still read
  // after the move.
  memory::Store32(planeMask, 0);
  const bool paused = memory::Load8(kMovePauseByte) != 0;
  // State 4 is exempt here, though the hero and component test below can still turn the constraint
  // on.
  bool constrain = int32_t(memory::Load32(kMoveDrivenPlayers)) > 1 && !paused && state != 4;
  if (!constrain && PlayerSlotOf(player).heroIndex == kMoveConstrainedHero) {
    constrain = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, MoveVirtual(list, kMoveFindComponentSlot),
                                                                     list, kMoveConstrainedComponent) != 0;
  }
  if (constrain) kConstrainToViewPlanes(c, self, velocity, planeMask);

  // The step vector: this step's velocity, the push, and the motion member's vertical part.
  const Vec3f vel = memory::Ref<Vec3f>(velocity);
  const double predict = kMovePredict();
  // The position expected from the constrained velocity, without the push; it is compared with the
  // actual one after the move.
  const double px = fpu::Round(c, double(old.x) + fpu::Round(c, vel.x * predict));
  const double py = fpu::Round(c, double(old.y) + fpu::Round(c, vel.y * predict));
  const double pushScale = kMovePushScale();
  Vec3f& step = memory::Ref<Vec3f>(kMoveStepVector);
  // The push joins after the view constraint, so it is not limited by it.
  step.x = float(fpu::Round(c, vel.x + fpu::Round(c, MoveF(self, kMovePush) * pushScale)));
  step.y = float(fpu::Round(c, vel.y + fpu::Round(c, MoveF(self, kMovePush + 4) * pushScale)));
  step.z = vel.z;
  const uint32_t motion = MoveSlot(c, self, kMoveMotionSlot);
  const uint32_t current = frame.Alloc(12);
  const uint32_t got =
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, MoveVirtual(motion, kMotionGetSlot), motion, current);
  const double rise = guest::CallAt<Thiscall, double(uint32_t)>(c, MoveVirtual(motion, kMotionVerticalSlot), motion);
  // The height is read through the returned address, not from the buffer passed in.
  const float vertical = float(fpu::Round(c, double(memory::LoadF32(got + 8)) + rise));
  // Mode 5 takes its vertical part from the motion member alone, so the external vector's z does
  // not reach the step.
  step.z = mode == 5 ? vertical : float(fpu::Round(c, double(vertical) + step.z));
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, MoveVirtual(motion, kMotionSetSlot), motion, self,
                                                              kMoveStepVector);
  // Fixed movement changes only what the collision mover gets; the motion member has already
  // received the step vector.
  const uint32_t displacement = Hero(self).fixedMovement != 0 ? kMoveFixedVector : kMoveStepVector;

  const uint32_t result = core::kMoveWithCollision(c, self, displacement, 0, 0, 0, 0);
  // A push lasts for one move and is cleared whatever the result.
  memory::StoreF32(self + kMovePush, 0.0f);
  memory::StoreF32(self + kMovePush + 4, 0.0f);
  if (result & kMoveBlockedBits) {
    memory::Store8(self + kMoveCollision, uint8_t(result));
    if ((result & 2) != 0 && (Hero(self).base.stateMaskLow & kMoveMaskBit8) == 0) memory::Store8(kMoveBlockedByte, 1);
    memory::StoreF32(self + kMoveFreeVelocity, 0.0f);
    memory::StoreF32(self + kMoveFreeVelocity + 4, 0.0f);
    ReactToStop(c, self, state);
  } else {
    memory::Store8(self + kMoveCollision, 0);
    // Built from the stored velocity and the speed factor, so neither the push nor the view
    // constraint appears in it.
    memory::StoreF32(self + kMoveFreeVelocity, float(fpu::Round(c, Hero(self).velocity[0] * factor)));
    memory::StoreF32(self + kMoveFreeVelocity + 4, float(fpu::Round(c, Hero(self).velocity[1] * factor)));
  }
  // Tested apart from the blocked bits, so a result of 5 runs both branches.
  if (result & kMoveBumpBit) {
    memory::Store8(self + kMoveBumpCountdown, kMoveBumpFrames);
    ReactToStop(c, self, state);
    if (state == 7) kMoveHandleStateLand(c, self + core::kHeroStates[7].offset);
    if (state == kStateDive) components::kRequestState(c, self, 11);
  } else if (memory::Load8(self + kMoveBumpCountdown) != 0) {
    // Falls only on steps without a bump; after the last bump it takes 15 such steps to reach
    // zero.
    memory::Store8(self + kMoveBumpCountdown, uint8_t(memory::Load8(self + kMoveBumpCountdown) - 1));
  }

  const Vec3f now = memory::Ref<Vec3f>(MoveSlot(c, self, kMovePositionSlot));
  if (memory::Load8(kMoveFloorCheckByte) != 0 && Hero(self).hoverMode != 0 &&
      (memory::Load8(kMoveLevelFlags) & kMoveNoFloorFlagBit) == 0) {
    const bool found = core::kQueryFloorPatches(c, memory::Load32(kMoveLevelWord), now.x, now.y, now.z,
                                              kMoveFloorRadius(), kMoveFloorKind) != 0.0;
    const bool flag = kGetPlayerFloorFlag(c, player) != 0;
    // The flag is written only when it differs from what was found, so an unchanged floor causes
    // no call.
    if (flag && !found) script::kSetPlayerFloorFlag(c, player, 0);
    if (!flag && found) script::kSetPlayerFloorFlag(c, player, 1);
  }

  // A position equal to the prediction needs no check; only a hero the mover left elsewhere is
  // tested against the planes.
  if (!core::kIsViewStateActive(c) && int32_t(memory::Load32(kMoveLivingPlayers)) > 1 && !paused &&
      (double(now.x) != px || double(now.y) != py)) {
    const uint32_t mask = memory::Load32(planeMask);
    for (int i = 0; i < kViewBoundPlaneCount; ++i) {
      if ((mask & (1u << i)) == 0) continue;
      const Vec3f n = memory::Ref<Vec3f>(kViewBoundNormals + 12 * uint32_t(i));
      const double dx = fpu::Round(c, double(now.x) - old.x), dy = fpu::Round(c, double(now.y) - old.y);
      const double dz = fpu::Round(c, double(now.z) - old.z);
      const double dot =
          fpu::Round(c, fpu::Round(c, fpu::Round(c, dx * n.x) + fpu::Round(c, dy * n.y)) + fpu::Round(c, dz * n.z));
      // A negative dot product means the hero moved against the plane's normal. With normal (1, 0,
      // 0) and x going from 5 to 3, it is -2 and the move is undone.
      if (dot < 0.0) {
        const uint32_t back = frame.Alloc(12);
        // Only x and y go back; the new height is kept, so rising or falling continues. One
        // restore undoes the whole horizontal move, so the loop can stop.
        memory::Ref<Vec3f>(back) = {old.x, old.y, now.z};
        guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, MoveVirtual(self, kMoveRestoreSlot), self, back);
        break;
      }
    }
  }

  // Saved last, so that an airborne Run on the next step blends with this step's velocity.
  Hero(self).previousVelocity[0] = Hero(self).velocity[0];
  Hero(self).previousVelocity[1] = Hero(self).velocity[1];
  return events;
}
GUEST_ROUTINE(kMoveStepAt, HeroCharacter::MoveStep, guest::Thiscall);

}  // namespace hero
