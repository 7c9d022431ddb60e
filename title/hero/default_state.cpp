// Hero state 0: the hero stands, walks and carries. The update reads the player's buttons and
// asks for the action states, drives the six carry modes (what the hero holds and how it lets
// go), moves the hero, fires its footsteps and voices a minute without input.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/animation/animation.h"
#include "title/hero/default_state.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// These floats are read from their image address when called, not compiled in, so a value planted
// there takes effect at once. The tests rely on this, for example with 0.2 for the dead zone.
constexpr guest::ImageConstant<float, 0x1B47F8> kStandDeadZone;
constexpr guest::ImageConstant<float, 0x1B4A20> kStandFootstepWeight;
constexpr guest::ImageConstant<float, 0x1B4B2C> kStandJumpRadius;
constexpr guest::ImageConstant<float, 0x1B58D8> kStandThrowSpeed;
constexpr guest::ImageConstant<float, 0x1B58D0> kStandBlendIn;
constexpr guest::ImageConstant<float, 0x1B4A24> kStandBlendOut;
constexpr guest::ImageConstant<float, 0x1B7F50> kStandLiftRise;
constexpr guest::ImageConstant<float, 0x1B4948> kStandFramesPerTick;
constexpr guest::ImageConstant<float, 0x1BD22C> kStandReleaseFade;
constexpr guest::ImageConstant<float, 0x1B4A68> kStandSetDownReach;
constexpr guest::ImageConstant<float, 0x1B4FEC> kStandFloorTolerance;
constexpr guest::ImageConstant<float, 0x1B83D4> kStandEyeHeight;
constexpr guest::ImageConstant<float, 0x1B3D48> kStandZero;
constexpr guest::ImageConstant<float, 0x1B47FC> kStandNoHit;
constexpr guest::ImageConstant<float, 0x1B4B34> kStandClearanceScale;
constexpr guest::ImageConstant<float, 0x1B59B0> kStandSetDownBlend;

constexpr uint32_t kStandIdleSeed = 0x2AFA2C;
constexpr uint32_t kStandInputBlock = 0x2AFCDF;
constexpr uint8_t kStandInputBlockBit = 0x10;
constexpr uint32_t kStandLevelWord = 0x2AFD54;
constexpr uint32_t kStandModifierBindings = 0x2C43B8;
// Each entry is the address of a table holding one button mask per player, four bytes apart:
// player 1's mask for b0 is at 0x2C43D8 + 4. The tables lie eight bytes apart, so a player number
// above 1 would read the next button's masks.
constexpr uint32_t kStandButtonBindings[5] = {0x2C43D8, 0x2C43E0, 0x2C43E8, 0x2C43F0, 0x2C43F8};
constexpr uint32_t kStandHeavyName = 0x1BD274;
constexpr uint32_t kStandIdleCounter = 956;
constexpr uint32_t kStandHoldRequest = 884;
constexpr uint32_t kStandJumpKind = 1444;
constexpr uint32_t kStandMeleeState = 1216;
constexpr uint32_t kStandPlayer = 164;
constexpr uint32_t kStandTrackCount = 168;
constexpr uint32_t kStandTracks = 172;
// Both weights are the field at +16 of a 32-byte track, counting tracks from 0: 172 + 32 + 16 =
// 220 and 172 + 64 + 16 = 252. They have to change together with kStandTracks.
constexpr uint32_t kStandSecondTrackWeight = 220;
constexpr uint32_t kStandThirdTrackWeight = 252;
constexpr uint32_t kStandAnimationTable = 608;
// These three are byte offsets into the animation table, not entry numbers.
constexpr uint32_t kStandOverHeadAnimation = 300;
constexpr uint32_t kStandSetDownAnimation = 276;
constexpr uint32_t kStandThrowAnimation = 380;
constexpr uint32_t kStandPositionSlot = 1;
constexpr uint32_t kStandHeadingSlot = 3;
constexpr uint32_t kStandRadiusSlot = 5;
constexpr uint32_t kStandHolderSlot = 36;
constexpr uint32_t kStandHolderHandleSlot = 2;
constexpr uint32_t kStandHolderSetPointSlot = 12;
constexpr uint32_t kStandHolderPointSlot = 13;
constexpr uint32_t kStandPushedBit = 0x4;  // bit 34
// This bit belongs to the low word of the object's state mask, while kStandPushedBit is tested in
// the high word.
constexpr uint32_t kStandOutOfIndexBit = 0x200;
constexpr uint32_t kStandPlayFlags = 0x802;
constexpr uint16_t kStandSetDownFlags = 0x2802;
constexpr int32_t kStandIdleSteps = 3600;
// The draw is an unsigned 32-bit number, and 0x19990000 of the 2^32 values are at or below this
// limit, which is just under one in ten.
constexpr uint32_t kStandIdleChance = 0x1998FFFF;
constexpr int32_t kStandIdleHero = 4;
constexpr int32_t kStandVoiceIdle = 2;
constexpr uint32_t kStandFloorKind = 8;
constexpr uint32_t kStandSetDownRayKind = 15;
constexpr uint16_t kStandActionEvent = 0x10;
constexpr uint16_t kStandEndEvent = 0x20;
constexpr uint16_t kStandFootEventLate = 0x4;
constexpr uint16_t kStandFootEventEarly = 0x1;
constexpr int32_t kStandSetDownTicks = 12;
constexpr int32_t kStandSetDownRelease = 2;

// Laid over guest memory through Stand(), so the field order and the size of 20 bytes are fixed.
// The two set-down fields hold game ticks, written when carry mode 3 is requested.
struct StandState {
  uint32_t vtable;
  uint32_t owner;
  int32_t setDownStart;  // +8
  int32_t setDownEnd;    // +12
  uint8_t flag;          // +16
  uint8_t pad[3];
};
static_assert(sizeof(StandState) == 20);

StandState& Stand(uint32_t self) { return memory::Ref<StandState>(self); }
uint32_t StandVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
// Passes nothing but the object, so it suits slots without further arguments. Slots that take
// more, or that return a double, go through guest::CallAt directly.
uint32_t StandCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StandVirtual(object, slot), object);
}
// The slot returns an address. The vector is copied out here, so the caller's value stays as it
// was even if the hero moves later in the update.
Vec3f StandPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(StandCall(c, object, kStandPositionSlot)); }
uint32_t StandBinding(int32_t b, int32_t player) { return memory::Load32(kStandButtonBindings[b] + 4 * uint32_t(player)); }
bool StandInputBlocked() { return (memory::Load8(kStandInputBlock) & kStandInputBlockBit) != 0; }
uint32_t StandAnimationAt(uint32_t hero, uint32_t offset) {
  return memory::Load32(memory::Load32(hero + kStandAnimationTable) + offset);
}

// The query has to answer exactly 0.0 for the jump to be allowed; a result such as 0.5 refuses it.
bool StandJumpFloorFree(X86Context& c, uint32_t hero) {
  const Vec3f p = StandPosition(c, hero);
  return core::kQueryFloorPatches(c, memory::Load32(kStandLevelWord), p.x, p.y, p.z, kStandJumpRadius(), kStandFloorKind) ==
         0.0;
}
void StandJump(X86Context& c, uint32_t hero) {
  components::kRequestState(c, hero, kStateJump);
  memory::Store8(hero + kStandJumpKind, 0);
}

// Picks one event bit by which track carries weight, then tests the step's events for it. The
// third track is asked first, so with both weights at 0.6 only 0x4 counts and an event of 0x1
// stays silent. A weight equal to the threshold does not count, and with neither track above it
// the bit stays 0 and no cue is fired.
void StandFootstep(X86Context& c, uint32_t hero, uint16_t ev) {
  const float threshold = kStandFootstepWeight();
  uint16_t bit = 0;
  if (memory::LoadF32(hero + kStandThirdTrackWeight) > threshold) {
    bit = kStandFootEventLate;
  } else if (memory::LoadF32(hero + kStandSecondTrackWeight) > threshold) {
    bit = kStandFootEventEarly;
  }
  if ((ev & bit) != 0) kEmitPositionCue(c, hero);
}

// Whether the place in front of the hero takes a set-down load, and if so the set-down starts.
void StandTrySetDown(X86Context& c, uint32_t self, uint32_t hero, uint32_t object) {
  // The heading is a signed 16-bit angle, so only the low half of the returned word is used.
  const int32_t h = int16_t(StandCall(c, hero, kStandHeadingSlot));
  double cs = math::kCosAngle16(c, h), sn = math::kSinAngle16(c, h);
  const double len = std::sqrt(cs * cs + sn * sn);
  // Brings the direction to unit length, so that the reach below is a true distance. A zero length
  // skips the division.
  if (len != 0.0) cs = fpu::Round(c, cs / len), sn = fpu::Round(c, sn / len);
  const Vec3f p = StandPosition(c, hero);
  const double reach = kStandSetDownReach();
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(12), column = frame.Alloc(4), row = frame.Alloc(4);
  // The spot lies one reach ahead at the hero's own height: from (1, 2, 3) with direction (0.6,
  // 0.8) and reach 2 it is (2.2, 3.6, 3).
  memory::Ref<Vec3f>(q) = Vec3f{float(fpu::Round(c, double(p.x) + fpu::Round(c, cs * reach))),
                                float(fpu::Round(c, double(p.y) + fpu::Round(c, sn * reach))), p.z};
  const int32_t cell = core::kNavPointToCell(c, q, column, row);
  if (core::kNavIsCellBlocked(c, cell, 1, -1)) return;
  const Vec3f qp = memory::Ref<Vec3f>(q);
  const double radius = guest::CallAt<Thiscall, double(uint32_t)>(c, StandVirtual(object, kStandRadiusSlot), object);
  const uint32_t level = memory::Load32(kStandLevelWord);
  const double f = core::kFloorHeightAt(c, level, qp.x, qp.y, p.z, float(radius));
  const double k = kStandFloorTolerance();
  // The hero's height must lie strictly inside the floor height plus or minus the tolerance. With
  // height 3 and tolerance 0.25, a floor at 3.1 passes (2.85 to 3.35) and one at 3.3 fails (3.05
  // to 3.55). Written as a negation, the test also refuses a NaN height.
  if (!(fpu::Round(c, f - k) < double(p.z) && double(p.z) < fpu::Round(c, f + k))) return;
  // The ray has to cover the load's far edge, so its length is reach plus radius: 2 + 0.5 = 2.5,
  // which gives a displacement of (1.5, 2.0) along (0.6, 0.8). It starts above the hero's position
  // by the eye height.
  const double s = fpu::Round(c, double(kStandSetDownReach()) + radius);
  const float hz = float(fpu::Round(c, double(p.z) + kStandEyeHeight()));
  if (scene::kRaycastFloorPatches(c, level, p.x, p.y, hz, float(fpu::Round(c, s * cs)), float(fpu::Round(c, s * sn)),
                                float(fpu::Round(c, s * double(kStandZero()))), 1.0f, kStandSetDownRayKind) !=
      double(kStandNoHit())) {
    return;
  }
  if (core::kQueryFloorPatches(c, level, qp.x, qp.y, p.z, float(fpu::Round(c, radius * double(kStandClearanceScale()))),
                              kStandSetDownRayKind) != 0.0) {
    return;
  }
  // A track pushed in place on the hero's player.
  const uint8_t n = memory::Load8(hero + kStandTrackCount);
  animation::AnimationTrack& t = memory::Ref<animation::AnimationTrack>(hero + kStandTracks + 32 * uint32_t(n));
  // The slot may still hold a sampler from an earlier track. The link is cut on both sides before
  // the slot is filled again, so the old sampler no longer names this track as its owner.
  if (t.sampler != 0) {
    memory::Ref<animation::ClipSampler>(t.sampler).owner = 0;
    t.sampler = 0;
  }
  t.clip = StandAnimationAt(hero, kStandSetDownAnimation);
  memory::Store32(hero + kStandTracks + 32 * uint32_t(n) + 8, 0);
  memory::Store32(hero + kStandTracks + 32 * uint32_t(n) + 16, 0);
  memory::Store32(hero + kStandTracks + 32 * uint32_t(n) + 24, 0);
  memory::StoreF32(hero + kStandTracks + 32 * uint32_t(n) + 12, kStandSetDownBlend());
  memory::StoreF32(hero + kStandTracks + 32 * uint32_t(n) + 20, kStandSetDownBlend());
  t.flags = kStandSetDownFlags;
  memory::Store8(hero + kStandTrackCount, uint8_t(n + 1));
  const core::GameObject& o = memory::Ref<core::GameObject>(object);
  // The call takes both mask words, so the high word is handed back unchanged while one bit of the
  // low word is cleared: 0x201 becomes 0x1.
  core::kSetStateMask(c, object, o.stateMaskLow & ~kStandOutOfIndexBit, o.stateMaskHigh);
  kRequestSubState(c, hero, 3);
  Stand(self).setDownStart = state::GameTick.Get();
  // Carry mode 3 compares the current tick with this end to decide when to let go.
  Stand(self).setDownEnd = state::GameTick.Get() + kStandSetDownTicks;
}

// Carry mode 0: the buttons ask for the action states. False when the update ends here.
bool StandEmptyHands(X86Context& c, uint32_t hero, uint32_t pad) {
  const int32_t player = Hero(hero).player;
  // While the modifier is held the buttons belong to the powers, so none of the tests below are
  // reached, whether or not a power started.
  if (kIsPadButtonDown(c, pad, memory::Load32(kStandModifierBindings + 4 * uint32_t(player))) != 0) {
    if (kHeroCharacterHandlePowerInput(c, hero, pad) != 0) components::kRequestState(c, hero, kStatePowerUse);
    return true;
  }
  const uint32_t pressed = memory::Load32(pad + 16);
  if ((pressed & StandBinding(4, player)) != 0 || (pressed & StandBinding(3, player)) != 0) {
    // A blocked attack still uses up the update's button test: a jump or pick-up pressed together
    // with it is ignored, and the hero just moves.
    if (StandInputBlocked()) return true;
    // With both attack buttons down, button 4 wins and gives kind 1; button 3 alone gives kind 2.
    kMeleeAttackStateBegin(c, hero + kStandMeleeState, (pressed & StandBinding(4, player)) != 0 ? 1 : 2, 1);
    return false;
  }
  // This button is read from the held word at pad + 12, unlike the others, which use the pressed
  // word at pad + 16. A hold request of 1 gets in without the button and without the input-block
  // test.
  if (int32_t(memory::Load32(hero + kStandHoldRequest)) == 1 ||
      ((memory::Load32(pad + 12) & StandBinding(0, player)) != 0 && !StandInputBlocked())) {
    if (kIsPlayerActionAllowed(c, player, Hero(hero).currentState)) {
      memory::Store8(hero + kStandTrackCount, 4);
      components::kRequestState(c, hero, 15);
    }
    return true;
  }
  if ((pressed & StandBinding(2, player)) != 0) {
    // A refused jump returns here, so button 1 is not looked at in the same update.
    if (!StandJumpFloorFree(c, hero)) return true;
    StandJump(c, hero);
    return false;
  }
  if ((pressed & StandBinding(1, player)) != 0) {
    const int32_t pick = kPickNearerTarget(c, hero);
    // Answers 1 and 2 choose states 13 and 14. With another answer nothing is requested and the
    // hero keeps moving.
    if (pick == 1 || pick == 2) {
      components::kRequestState(c, hero, pick == 1 ? 13 : 14);
      return false;
    }
  }
  return true;
}

}  // namespace

// A floor of exactly zero starts the jump, but the footstep is handled either way. The caller must
// return afterwards, or the footstep would be tested twice.
void DefaultStateUpdateRest(X86Context& c, uint32_t self, float floor, uint32_t ev) {
  const uint32_t hero = Stand(self).owner;
  if (floor == 0.0f) StandJump(c, hero);
  StandFootstep(c, hero, uint16_t(ev));
}
GUEST_ROUTINE(kDefaultStateUpdateRestAt, DefaultStateUpdateRest, guest::Thiscall);

void DefaultStatePlayIdleAction(X86Context& c, uint32_t self) {
  const uint32_t hero = Stand(self).owner;
  if (PlayerSlotOf(Hero(hero).player).heroIndex == kStandIdleHero) components::kAttachStandIdleComponent(c, hero);
}
GUEST_ROUTINE(kDefaultStatePlayIdleActionAt, DefaultStatePlayIdleAction, guest::Thiscall);

void DefaultStateUpdate(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = Stand(self).owner;
  const int32_t player = Hero(hero).player;
  // Counts up first and is cleared just below on input, so the count ends at 0 in an update with
  // input and at 1 after the first quiet one.
  memory::Store16(hero + kStandIdleCounter, uint16_t(memory::Load16(hero + kStandIdleCounter) + 1));
  const double x = memory::LoadF32(pad + 24), y = memory::LoadF32(pad + 28);
  // Stick length, for example 5 for (3, 4). It serves the dead zone here and is also handed to the
  // throws further down.
  const float m = float(fpu::Round(c, std::sqrt(fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)))));
  // Only newly pressed buttons and the stick count as input; a button that is merely held does not
  // restart the count. Input for an AI-driven slot does not restart it either.
  if ((m > kStandDeadZone() || memory::Load32(pad + 16) != 0) && !platform::kIsPlayerSlotAiDriven(c, player)) {
    memory::Store16(hero + kStandIdleCounter, 0);
  }
  if (Stand(self).flag != 0) Stand(self).flag = 0;
  // The comparison is strict: a count of 3600 still waits, and the next quiet update, 3601, goes
  // in.
  if (int16_t(memory::Load16(hero + kStandIdleCounter)) > kStandIdleSteps) {
    const uint32_t seed = memory::Load32(kStandIdleSeed) * 1664525u + 1013904223u;
    memory::Store32(kStandIdleSeed, seed);
    // The draw decides only about the idle action. The voice line and the restart of the count
    // follow in either case.
    if (seed <= kStandIdleChance) DefaultStatePlayIdleAction(c, self);
    script::kPlayHeroVoiceLine(c, player, kStandVoiceIdle);
    memory::Store16(hero + kStandIdleCounter, 0);
  }

  uint16_t ev = 0;
  // Mode and buttons are read once, so a sub-state requested inside the switch does not run a
  // second case in the same update.
  const int32_t mode = Hero(hero).carryMode;
  const uint32_t pressed = memory::Load32(pad + 16);
  switch (mode) {
    case 0:
      if (!StandEmptyHands(c, hero, pad)) return;
      ev = kMoveStep(c, hero, 0, pad, 0);
      break;
    case 1: {
      ev = kMoveStep(c, hero, 6, pad, 0);
      guest::StackFrame frame(c);
      const uint32_t handle = frame.Alloc(4);
      const uint32_t holder = StandCall(c, hero, kStandHolderSlot);
      // The handle is copied into the stack frame and stays linked until kReleaseLinks. Each way
      // out of this case, including the early return for the attack, has to release it before the
      // frame goes.
      core::kCopyObjectHandle(c, handle, StandCall(c, holder, kStandHolderHandleSlot));
      const uint32_t node = memory::Load32(handle);
      const uint32_t object = node != 0 ? memory::Load32(node + 12) : 0;
      // A pushed load cannot be dropped for a power, thrown, lifted or used in an attack. Jumping
      // is still allowed, and button 1 tries a set-down instead. Since the flag implies a non-null
      // object, StandTrySetDown gets a valid one.
      const bool blocked = object != 0 && (memory::Ref<core::GameObject>(object).stateMaskHigh & kStandPushedBit) != 0;
      if (kHeroCharacterHandlePowerInput(c, hero, pad) != 0) {
        if (!blocked) {
          kHeroCharacterDropCarriedObject(c, hero);
          components::kRequestState(c, hero, kStatePowerUse);
        }
      } else if ((pressed & StandBinding(0, player)) != 0) {
        if (!blocked) {
          kHeroCharacterThrowCarriedObject(c, hero, m, kStandThrowSpeed());
          kRequestSubState(c, hero, 0);
        }
      } else if ((pressed & StandBinding(1, player)) != 0) {
        if (!blocked) {
          animation::kAnimationPlayerPlay(c, hero + kStandPlayer, StandAnimationAt(hero, kStandOverHeadAnimation), kStandBlendIn(), kStandBlendOut(),
                     kStandPlayFlags);
          kRequestSubState(c, hero, 2);
        } else if (PlayerSlotOf(player).floorFlag != 0) {
          StandTrySetDown(c, self, hero, object);
        }
      } else if ((pressed & StandBinding(2, player)) != 0) {
        // Unlike the jump with empty hands, this one does not end the update, so the handle is
        // released and the footstep still tested.
        if (StandJumpFloorFree(c, hero)) StandJump(c, hero);
      } else if ((pressed & (StandBinding(3, player) | StandBinding(4, player))) != 0 && !blocked && !StandInputBlocked()) {
        kMeleeAttackStateBegin(c, hero + kStandMeleeState, 7, 1);
        math::kReleaseLinks(c, handle);
        return;
      }
      math::kReleaseLinks(c, handle);
      break;
    }
    case 2: {
      const uint32_t holder = StandCall(c, hero, kStandHolderSlot);
      const uint32_t handle = StandCall(c, holder, kStandHolderHandleSlot);
      const uint32_t node = memory::Load32(handle);
      const uint32_t object = node != 0 ? memory::Load32(node + 12) : 0;
      if (crt::kStricmp(c, memory::Load32(object + 44), kStandHeavyName) == 0) {
        const uint32_t clip = StandAnimationAt(hero, kStandThrowAnimation);
        // The rise is spread over the clip's whole frames. With 30 and a clip value of 0.5 that is
        // 15 frames, so a rise of 3 adds 0.2 to the hold point's height in each update.
        const double frames = fpu::Round(c, double(kStandFramesPerTick()) * memory::LoadF32(clip + 20));
        const double step = fpu::Round(c, double(kStandLiftRise()) / double(float(fpu::Truncate(frames))));
        guest::StackFrame frame(c);
        const uint32_t scratch = frame.Alloc(12);
        const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
            c, StandVirtual(holder, kStandHolderPointSlot), holder, scratch);
        const Vec3f point = memory::Ref<Vec3f>(at);
        guest::CallAt<Thiscall, void(uint32_t, float, float, float)>(c, StandVirtual(holder, kStandHolderSetPointSlot), holder,
                                                                    point.x, point.y, float(fpu::Round(c, point.z + step)));
      }
      // The events come from the animation here, and the result of the movement step is dropped.
      // The release below and the footstep at the end both depend on them.
      ev = components::kUpdateAnimation(c, hero, 1.0f);
      kMoveStep(c, hero, 5, pad, 0);
      // Both events can arrive in one update. The load is let go first, with a throw speed of
      // zero, and only then does the hero return to mode 0.
      if (ev & kStandActionEvent) kHeroCharacterThrowCarriedObject(c, hero, m, 0.0f);
      if (ev & kStandEndEvent) kRequestSubState(c, hero, 0);
      break;
    }
    case 3: {
      guest::StackFrame frame(c);
      const uint32_t a = frame.Alloc(12), b = frame.Alloc(12), yaw = frame.Alloc(4);
      // The player is advanced directly and its three outputs are not used. There is no movement
      // step in this mode, and the events stay 0, so no footstep sounds.
      animation::kAnimationPlayerUpdate(c, hero + kStandPlayer, 1.0f, a, b, yaw);
      // With the end at tick 112, tick 110 still waits and 111 lets go.
      if (state::GameTick.Get() > Stand(self).setDownEnd - kStandSetDownRelease) {
        // The set-down track was pushed last, so it is taken to be the top one, at count - 1. Its
        // flags are cleared and its two fade fields overwritten before the load is released.
        const uint8_t n = memory::Load8(hero + kStandTrackCount);
        const uint32_t top = hero + kStandTracks + 32 * uint32_t(uint8_t(n - 1));
        memory::Ref<animation::AnimationTrack>(top).flags = 0;
        memory::StoreF32(top + 12, kStandReleaseFade());
        memory::StoreF32(top + 20, kStandReleaseFade());
        kHeroCharacterThrowCarriedObject(c, hero, m, 0.0f);
        kRequestSubState(c, hero, 0);
      }
      break;
    }
    case 4:
      ev = kMoveStep(c, hero, 6, pad, 0);
      if (kHeroCharacterHandlePowerInput(c, hero, pad) != 0) {
        // The character is let go before the power state is requested, so the new state does not
        // start with the grab still on.
        kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
        components::kRequestState(c, hero, kStatePowerUse);
      } else if ((pressed & StandBinding(0, player)) != 0) {
        kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
      } else if ((pressed & StandBinding(2, player)) != 0) {
        const Vec3f p = StandPosition(c, hero);
        const double floor =
            core::kQueryFloorPatches(c, memory::Load32(kStandLevelWord), p.x, p.y, p.z, kStandJumpRadius(), kStandFloorKind);
        // The remaining steps run in this routine, footstep included, hence the return.
        DefaultStateUpdateRest(c, self, float(floor), ev);
        return;
      } else if ((pressed & StandBinding(1, player)) != 0) {
        animation::kAnimationPlayerPlay(c, hero + kStandPlayer, StandAnimationAt(hero, kStandThrowAnimation), kStandBlendIn(), kStandBlendOut(),
                   kStandPlayFlags);
        kRequestSubState(c, hero, 5);
      } else if ((pressed & (StandBinding(3, player) | StandBinding(4, player))) != 0 && !StandInputBlocked()) {
        kMeleeAttackStateBegin(c, hero + kStandMeleeState, 6, 1);
        return;
      }
      break;
    case 5:
      // Same order as mode 2: animation first, then movement, then the throw on the action event
      // and the return to mode 0 on the end event.
      ev = components::kUpdateAnimation(c, hero, 1.0f);
      kMoveStep(c, hero, 5, pad, 0);
      if (ev & kStandActionEvent) kHeroCharacterThrowGrabbedCharacter(c, hero);
      if (ev & kStandEndEvent) kRequestSubState(c, hero, 0);
      break;
    default:
      break;
  }
  StandFootstep(c, hero, ev);
}
GUEST_ROUTINE(kDefaultStateUpdateAt, DefaultStateUpdate, guest::Thiscall);

}  // namespace hero
