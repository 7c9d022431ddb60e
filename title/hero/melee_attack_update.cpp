// Hero state 1's step: it times the current attack, moves and turns the hero, resolves the hit
// on each hit frame, chains the next attack of the combo (the finishers included), hands the
// hero to other states and ends or cancels the attack.

#include <bit>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/melee_attack_state.h"
#include "title/hero/player_slots.h"
#include "title/hero/player_stats.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/scene/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// These entries pair a fixed guest address with a calling convention and a signature. The
// convention has to match the routine at that address, since Thiscall and Cdecl pass their first
// argument differently.
constexpr Entry<kSameTargetAsAt, Thiscall, uint8_t(uint32_t self, uint32_t other)> kComboSameTargetAs;
constexpr Entry<kPlayerStatsComputeLaunchVectorAt, Thiscall, void(uint32_t stats, uint32_t out, uint32_t target, int32_t k)>
    kComboLaunchVector;
constexpr Entry<kGetPlayerDurationStatAt, Cdecl, int32_t(int32_t i)> kComboDurationStat;
constexpr Entry<0x333A4, Cdecl, uint8_t(uint32_t object, int32_t duration)> kComboAttachTypedComponentA;
constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kComboRumbleAllPlayers;

// These floats are read from the guest image at the given address, so the numbers are not in this
// source. Calling the constant, as in kComboOne(), yields the value.
constexpr guest::ImageConstant<float, 0x1B3D70> kComboOne;
// Shared by unrelated steps: animation blend times, the hover height easing, the random damage
// spread and the floor limit for a jump. Pointing it at another address changes all of them
// together.
constexpr guest::ImageConstant<float, 0x1B4A24> kComboBlend;
// Taken off the animation length twice in Update: for the chain time of a finisher and for the
// cancel time while hoverMode is set.
constexpr guest::ImageConstant<float, 0x1B4944> kComboTwo;
constexpr guest::ImageConstant<float, 0x1B4FE8> kComboChainPlain;
constexpr guest::ImageConstant<float, 0x1B4FEC> kComboChainOther;
constexpr guest::ImageConstant<float, 0x1B4B34> kComboBufferTime;
constexpr guest::ImageConstant<float, 0x1B4FB4> kComboSteerDeadZone;
constexpr guest::ImageConstant<float, 0x1B47B0> kComboCancelFade;
constexpr guest::ImageConstant<float, 0x1BD1C8> kComboFinisherMarkerTime;
constexpr guest::ImageConstant<float, 0x1BD1C4> kComboSecondMarkerTime;
constexpr guest::ImageConstant<float, 0x1B5910> kComboMarkerStart;
constexpr guest::ImageConstant<float, 0x1BD204> kComboEffectPush;
constexpr guest::ImageConstant<float, 0x1B47FC> kComboUnset;
constexpr guest::ImageConstant<float, 0x1B6E8C> kComboPlainPush;
constexpr guest::ImageConstant<float, 0x1BD200> kComboGrabLift;
constexpr guest::ImageConstant<float, 0x1B5918> kComboPartnerMeter;
constexpr guest::ImageConstant<float, 0x1B4954> kComboDrawScale;
constexpr guest::ImageConstant<float, 0x1B4A68> kComboRumble;
constexpr guest::ImageConstant<float, 0x1B4A74> kComboThrustImpactRadius;
constexpr guest::ImageConstant<float, 0x1B4994> kComboThrustImpactSize;
// Lifts the wall ray above the hero's position and is also an argument of the sprite in
// ComboFinisherFlash.
constexpr guest::ImageConstant<float, 0x1B4A58> kComboWallHeight;
constexpr guest::ImageConstant<float, 0x1B7F50> kComboWallReach;
constexpr guest::ImageConstant<float, 0x1BBD94> kComboWallRadius;
constexpr guest::ImageConstant<float, 0x1B3D48> kComboZero;
constexpr guest::ImageConstant<float, 0x1B49F4> kComboWallImpactSize;
constexpr guest::ImageConstant<float, 0x1B58F4> kComboFlashSize;

constexpr uint32_t kComboPauseByte = 0x316AC2;
constexpr uint32_t kComboLockByte = 0x2AFCDD;
constexpr uint32_t kComboMarkerHandle = 0x44AF28;
constexpr uint32_t kComboMarkerRecordHandle = 0x44AAC4;
constexpr uint32_t kComboMarkerFloat = 0x44A99C;
constexpr uint32_t kComboMarkerFloatA = 0x44AAC8;
constexpr uint32_t kComboMarkerFloatB = 0x44AACC;
constexpr uint32_t kComboRandomState = 0x2AFA28;
constexpr uint32_t kComboOptionRecord = 0x2ADF14;
constexpr uint32_t kComboCreatedCharacter = 0x453A68;
constexpr uint32_t kComboLevelWord = 0x2AFD54;
constexpr uint32_t kComboSkipKeyA = 0x1B4CC8;
constexpr uint32_t kComboSkipKeyB = 0x1BA938;
constexpr uint32_t kComboStaggerType = 0x1DD8A4;
constexpr uint32_t kComboButtons[4] = {0x2C43F8, 0x2C43F0, 0x2C43E8, 0x2C43E0};  // A, B, jump, lift
// From here to kComboGroundHeight the values are byte offsets from the hero's guest address.
// kComboPlayer is passed on as an address, hero + 164, while most of the others are loaded from or
// stored to directly.
constexpr uint32_t kComboPlayer = 164;
constexpr uint32_t kComboTrackCount = 168;
constexpr uint32_t kComboTracks = 172;
constexpr uint32_t kComboTargetList = 432;
constexpr uint32_t kComboAnimationTable = 608;
constexpr uint32_t kComboHoldRequest = 884;
constexpr uint32_t kComboMeterMode = 966;
// Kept on the hero and not in the attack state, so the count of swings that hit runs on from one
// carried attack to the next.
constexpr uint32_t kComboSwingHits = 990;
constexpr uint32_t kComboJumpKind = 1444;
constexpr uint32_t kComboThrowVictim = 1464;
constexpr uint32_t kComboDiveWord = 1532;
constexpr uint32_t kComboGroundHeight = 1860;
// The Slot constants are virtual table indices, not byte offsets; ComboVirtual multiplies them by
// 4.
constexpr uint32_t kComboSetPositionSlot = 0;
constexpr uint32_t kComboPositionSlot = 1;
constexpr uint32_t kComboRadiusSlot = 5;
// Slots 9 and 11 of a game object take no argument: the size class and the impact kind.
constexpr uint32_t kComboSizeClassSlot = 9;
constexpr uint32_t kComboSurfaceKindSlot = 11;
constexpr uint32_t kComboGrabbableSlot = 19;
constexpr uint32_t kComboHolderSlot = 36;
constexpr uint32_t kComboHolderHandleSlot = 2;
constexpr uint32_t kComboComponentListSlot = 41;
constexpr uint32_t kComboFindComponentSlot = 2;
constexpr uint32_t kComboDbHasValueSlot = 14;
// Tested in stateMaskLow, whereas the small masks given to ComboHigh are tested in stateMaskHigh.
constexpr uint32_t kComboDefeatedBit = 0x800000;
constexpr uint32_t kComboPlayFlags = 0x802;
constexpr int32_t kComboCancelWait = 18;
constexpr int32_t kComboThrowState = 7;
constexpr int32_t kComboMaxSwingHits = 4;
constexpr int32_t kComboMaxRepeats = 4;

MeleeAttackState& Combo(uint32_t self) { return memory::Ref<MeleeAttackState>(self); }
// The object's first word is its table of routines and each slot is 4 bytes, so slot 5 is read at
// byte 20 of the table. The object must not be null.
uint32_t ComboVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t ComboCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, ComboVirtual(object, slot), object);
}
uint32_t ComboCall1(X86Context& c, uint32_t object, uint32_t slot, uint32_t a) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, ComboVirtual(object, slot), object, a);
}
Vec3f ComboPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(ComboCall(c, object, kComboPositionSlot)); }
// A handle's word points to a node that holds the object at +12. An empty handle gives 0, and so
// does a node whose object word is 0, so callers can get 0 in two ways.
uint32_t ComboHandleTarget(uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  return node != 0 ? memory::Load32(node + 12) : 0;
}
// The hero's table has 8-byte entries with the animation in the second word: index 54 is read at
// byte 436. A result of 0 means that the hero has no such animation. The index must not be
// negative.
uint32_t ComboAnimation(uint32_t hero, int32_t i) {
  return memory::Load32(memory::Load32(hero + kComboAnimationTable) + 8 * uint32_t(i) + 4);
}
uint32_t ComboAnimationWord(uint32_t hero, int32_t i) {
  return memory::Load32(memory::Load32(hero + kComboAnimationTable) + 8 * uint32_t(i));
}
uint32_t ComboTopClip(uint32_t hero) {
  // Tracks are 32 bytes each and the last one is on top. At least one track must exist, because a
  // count of 0 would turn n - 1 into 255.
  const uint8_t n = memory::Load8(hero + kComboTrackCount);
  return memory::Load32(hero + kComboTracks + 32 * uint32_t(uint8_t(n - 1)));
}
bool ComboHovering(uint32_t hero) { return Hero(hero).hoverMode != 0 && (Hero(hero).heroFlags & 1) != 0; }
// With hoverMode set, bit 0 of heroFlags separates the two cases: set is hovering, clear is
// grounded. With hoverMode 0 both tests are false, so this is not the test for an ordinary hero on
// foot.
bool ComboGrounded(uint32_t hero) { return Hero(hero).hoverMode != 0 && (Hero(hero).heroFlags & 1) == 0; }
int32_t ComboDefaultState(uint32_t hero) {
  if (Hero(hero).hoverMode == 0) return kStateDefault;
  return (Hero(hero).heroFlags & 1) != 0 ? kStateHover : kStateDive;
}
uint32_t ComboHigh(uint32_t object) { return memory::Ref<core::GameObject>(object).stateMaskHigh; }
// Turns animation frames into ticks and drops the fraction: 30 frames at speed 1.5 give 20 ticks,
// and 10 frames give 6. The speed must not be 0.
int32_t ComboTicks(const X86Context& c, double frames, float speed) {
  return fpu::Truncate(fpu::Round(c, frames / double(speed)));
}
uint32_t ComboTarget(uint32_t self) { return ComboHandleTarget(self + offsetof(MeleeAttackState, target)); }

// The surface kind an impact of the hero shows.
int32_t ComboImpactKind(X86Context& c, uint32_t hero) {
  const int32_t heroIndex = PlayerSlotOf(Hero(hero).player).heroIndex;
  // The two special kinds need a carryMode below 1; with anything carried, every hero shows kind
  // 1.
  const int32_t carry = Hero(hero).carryMode;
  if (heroIndex == 3 && session::kParseGlobalNumberOption(c) == 11 && carry < 1) return 20;
  if (heroIndex == 11 && carry < 1) return 21;
  return 1;
}

// The hit of one hit frame: target, amount, hit word, launch or grab, modifiers and the blow.
void ComboResolveHit(X86Context& c, uint32_t self) {
  const uint32_t hero = Combo(self).owner;
  const int32_t p = Hero(hero).player;
  const uint32_t stats = PlayerStatsAddress(p);
  const int32_t kind = Combo(self).kind;
  const int32_t carry = Hero(hero).carryMode;
  const uint32_t targetHandle = self + offsetof(MeleeAttackState, target);
  // With carryMode 1 or 4 the target is the first entry of a freshly collected list, and an empty
  // list empties the handle. Otherwise the reach of the current animation decides. Both paths keep
  // the list's head in firstNode, which the end of this function needs when the target is
  // defeated.
  if (carry == 1 || carry == 4) {
    kHeroCharacterCollectMeleeTargets(c, hero, 0.0f);
    Combo(self).firstNode = memory::Load32(hero + kComboTargetList);
    const uint32_t node = memory::Load32(hero + kComboTargetList);
    math::kObjectHandleSet(c, targetHandle, node != 0 ? memory::Load32(node + 12) : 0);
    if (Combo(self).thrust != 0) {
      const uint32_t holder = ComboCall(c, hero, kComboHolderSlot);
      const uint32_t held = core::kObjectHandleGet(c, ComboCall(c, holder, kComboHolderHandleSlot));
      // A thrust with a large enough held object shows an impact at the hero's position, using the
      // held object's surface kind. This happens before the target is tested, so it also appears
      // on a miss.
      if (guest::CallAt<Thiscall, double(uint32_t)>(c, ComboVirtual(held, kComboRadiusSlot), held) >
          double(kComboThrustImpactRadius())) {
        ComboCall(c, held, kComboSizeClassSlot);
        const int32_t surface = int32_t(ComboCall(c, held, kComboSurfaceKindSlot));
        components::kSpawnImpactEffectAt(c, ComboCall(c, hero, kComboPositionSlot), kComboThrustImpactSize(), surface, 0, 0, 0);
      }
    }
  } else {
    math::kObjectHandleSet(c, targetHandle, kHeroCharacterFindTargetInReach(c, hero, Combo(self).animationIndex));
    Combo(self).firstNode = memory::Load32(hero + kComboTargetList);
  }

  guest::StackFrame frame(c);
  if (Combo(self).target == 0) {
    // A swing into the air: a wall just ahead takes the impact.
    const Vec3f pos = ComboPosition(c, hero);
    const float sz = float(fpu::Round(c, double(pos.z) + kComboWallHeight()));
    const int32_t heading = int16_t(memory::Load16(hero + 4));
    // The ray has no vertical part: the heading, a signed 16-bit angle at hero + 4, is turned into
    // an x and y offset as long as the reach.
    const double k = kComboWallReach();
    const float vx = float(fpu::Round(c, math::kCosAngle16(c, heading) * k));
    const float vy = float(fpu::Round(c, math::kSinAngle16(c, heading) * k));
    const double f = scene::kRaycastFloorPatches(c, memory::Load32(kComboLevelWord), pos.x, pos.y, sz, vx, vy, 0.0f,
                                               kComboWallRadius(), 7);
    // The result is a fraction of the ray, and a value outside 0 to 1 means no wall. With 0.25 the
    // impact is placed a quarter of the way along the reach.
    if (f >= 0.0 && f < 1.0) {
      const uint32_t point = frame.Alloc(12);
      memory::Ref<Vec3f>(point) = Vec3f{float(fpu::Round(c, double(pos.x) + fpu::Round(c, f * vx))),
                                        float(fpu::Round(c, double(pos.y) + fpu::Round(c, f * vy))),
                                        float(fpu::Round(c, double(sz) + fpu::Round(c, f * double(kComboZero()))))};
      components::kSpawnImpactEffect(c, point, kComboWallImpactSize(), ComboImpactKind(c, hero), 0, 4, 0, 2);
    }
    // A miss breaks the run of repeated hits, so the next plain hit counts from the start.
    Combo(self).repeats = 0;
    return;
  }

  const uint32_t t = ComboTarget(self);
  const uint32_t knock = frame.Alloc(12);
  bool knockSet = false;
  const uint32_t dmg = frame.Alloc(4), roll = frame.Alloc(4);
  memory::Store16(dmg, 0);
  memory::StoreF32(roll, kComboUnset());
  uint32_t hit = 0x04000000;
  // For a target with this bit the level lookups are left out, so the damage stays at the 0 stored
  // above.
  const bool skip = (ComboHigh(t) & 0x4) != 0;
  bool repeat = false, stagger = false, multi = false;
  {
    const uint32_t a = frame.Alloc(8), b = frame.Alloc(8), d = frame.Alloc(8);
    script::kKeyedLookupSingletonLookup(c, a, kComboSkipKeyA);
    script::kKeyedLookupSingletonLookup(c, b, memory::Load32(t + 44));
    script::kKeyedLookupSingletonLookup(c, d, kComboSkipKeyB);
    const uint32_t db = core::kTextDatabaseInstance(c);
    // A value under these three keys, the middle one read from the target, sets the draw to 0.
    // This has to come before the switch, where kGetLevelStats receives the same address.
    if (guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, ComboVirtual(db, kComboDbHasValueSlot), db,
                                                                                 a, b, d) != 0) {
      memory::StoreF32(roll, 0.0f);
    }
  }
  PlayerSlotOf(p).damageMin = 0;
  PlayerSlotOf(p).damageMax = 0;
  if (kind != 1) kHeroCharacterPlayActionSound(c, hero, 1);

  // frameIndex counts from 0, so an attack with three hit frames has its last at index 2. The
  // launches and the grab wait for that frame; the earlier frames of a finisher are ordinary hits.
  const bool lastFrame = Combo(self).frameCount == Combo(self).frameIndex + 1;
  const auto launch = [&](int32_t a, uint32_t word) {
    // A target with bit 0x40 cannot be launched: it takes the 0x08000000 hit and knockSet stays
    // false, so the strike is given no vector.
    if ((ComboHigh(t) & 0x40) != 0) {
      hit = 0x08000000;
    } else {
      hit = word;
      kComboLaunchVector(c, stats, knock, t, a);
      knockSet = true;
    }
  };
  const auto levelStats = [&](int32_t nameKind) {
    if (!skip) kGetLevelStats(c, stats, dmg, roll, nameKind, kind);
  };
  const auto levelInt = [&](int32_t nameKind) {
    if (!skip) memory::Store16(dmg, uint16_t(kGetLevelIntStat(c, stats, nameKind, kind)));
  };
  const bool grabbable = (ComboCall(c, t, kComboGrabbableSlot) & 1) != 0 && (ComboHigh(t) & 0x14) != 0;
  switch (kind) {
    case 2:
      levelStats(1);
      hit = mainloop::kHasFlag1(c, kComboOptionRecord) != 0 ? 0x10000000 : 0x08000000;
      break;
    case 3:
      levelStats(2);
      // On earlier frames, and for a target on foot that is not grabbable, the word stays at its
      // initial 0x04000000.
      if (lastFrame) {
        if (Hero(hero).hoverMode != 0) {
          launch(0, 0x50000000);
        } else if (grabbable) {
          // grabbable accepts bit 0x4 or 0x10, but both 0x4 and 0x40 are turned away here. Only a
          // target with 0x10 and neither of the others is lifted.
          if ((ComboHigh(t) & 0x40) != 0 || (ComboHigh(t) & 0x4) != 0) {
            hit = 0x08000000;
          } else {
            // The lifted target is remembered in victim. ComboChain looks at it when the next
            // attack is kind 2 and then goes to the throw state instead of starting an attack.
            core::kObjectHandleAssignFrom(c, self + offsetof(MeleeAttackState, victim), targetHandle);
            const core::GameObject& o = memory::Ref<core::GameObject>(t);
            core::kSetStateMask(c, t, o.stateMaskLow | 0x200, o.stateMaskHigh);
            memory::Ref<Vec3f>(knock) = Vec3f{0.0f, 0.0f, kComboGrabLift()};
            knockSet = true;
            hit = 0x20000000;
          }
        }
      }
      break;
    case 4:
      levelStats(2);
      if (lastFrame) launch(1, 0x20000000);
      break;
    case 5:
      levelStats(3);
      if (lastFrame) launch(2, 0x10000000);
      break;
    case 6: {
      levelInt(1);
      multi = true;
      const uint32_t holder = ComboCall(c, hero, kComboHolderSlot);
      const uint32_t held = core::kObjectHandleGet(c, ComboCall(c, holder, kComboHolderHandleSlot));
      // The size class of the held object picks the word: below 1 gives 0x08000000, and 1 or more
      // gives 0x10000000.
      hit = int32_t(ComboCall(c, held, kComboSizeClassSlot)) < 1 ? 0x08000000 : 0x10000000;
      break;
    }
    case 7:
      levelInt(1);
      // Half as much damage again in whole numbers, so 25 becomes 37. Kind 7 is raised here,
      // before the meter factor, and kind 6 after it. With the meter active, 25 therefore ends as
      // 111 for kind 7 and 112 for kind 6.
      memory::Store16(dmg, uint16_t(int16_t(memory::Load16(dmg)) * 150 / 100));
      multi = true;
      hit = 0x10000000;
      break;
    default:
      levelStats(0);
      hit = 0x04000000;
      if (memory::Load8(hero + kComboMeterMode) != 0 || mainloop::kHasFlag1(c, kComboOptionRecord) != 0) {
        const Vec3f tp = ComboPosition(c, t);
        const Vec3f hp = ComboPosition(c, hero);
        // The push runs from the hero to the target with z at 0, so it stays horizontal. It is
        // normalized first so that its length depends on kComboPlainPush and not on the distance.
        memory::Ref<Vec3f>(knock) =
            Vec3f{float(fpu::Round(c, double(tp.x) - hp.x)), float(fpu::Round(c, double(tp.y) - hp.y)), 0.0f};
        math::kVec3Normalize(c, knock);
        const Vec3f n = memory::Ref<Vec3f>(knock);
        const double s = kComboPlainPush();
        memory::Ref<Vec3f>(knock) = Vec3f{float(fpu::Round(c, n.x * s)), float(fpu::Round(c, n.y * s)), float(fpu::Round(c, n.z * s))};
        knockSet = true;
      }
      if (grabbable) {
        const uint32_t previous = self + offsetof(MeleeAttackState, previousTarget);
        // The run restarts at 1 on a new target or when the attack before this one was not kind 1.
        // Otherwise it grows with each hit frame: 2, 3, 4, and the fifth hit exceeds
        // kComboMaxRepeats, sets repeat and empties the run.
        if (Combo(self).previousTarget == 0 || Combo(self).history[0] != 1 ||
            members::kObjectHandleDiffersFromHandle(c, previous, targetHandle) != 0) {
          core::kObjectHandleAssignFrom(c, previous, targetHandle);
          Combo(self).repeats = 1;
        } else if (++Combo(self).repeats > kComboMaxRepeats) {
          math::kObjectHandleSet(c, previous, 0);
          Combo(self).repeats = 0;
          repeat = true;
        }
      }
      break;
  }
  if (kind >= 2 && kind <= 7) Combo(self).repeats = 0;

  // Modifiers.
  stagger = kRollChance(c, stats) != 0;
  // Three things lead to the 0x800 bit: the chance roll, a completed run of repeats, or a
  // component of the stagger type on the target. The component list is searched only when the
  // first two fail.
  if (stagger || repeat) {
    hit |= 0x800;
    stagger = true;
  } else {
    const uint32_t list = ComboCall(c, t, kComboComponentListSlot);
    if (ComboCall1(c, list, kComboFindComponentSlot, kComboStaggerType) != 0) {
      hit |= 0x800;
      stagger = true;
    }
  }
  // Each hit frame struck in this mode triples the damage and costs a meter tier, so an attack
  // with several hit frames can pay more than once.
  if (memory::Load8(hero + kComboMeterMode) != 0) {
    hit |= 0x10000000;
    memory::Store16(dmg, uint16_t(int16_t(memory::Load16(dmg)) * 3));
    kHeroCharacterDropMeterTier(c, hero);
  }
  if (kind == 6) memory::Store16(dmg, uint16_t(int16_t(memory::Load16(dmg)) * 150 / 100));
  const int32_t amount = int16_t(memory::Load16(dmg));
  // The amount is not an argument of the strike calls below; it is left in the player's slot as a
  // range, which must be filled first. If the scaled random part is 0.25, an amount of 40 gives a
  // minimum of 40 and a maximum of 50.
  PlayerSlotOf(p).damageMin = amount;
  const double spread = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kComboBlend())) + 1.0);
  PlayerSlotOf(p).damageMax = fpu::Truncate(fpu::Round(c, spread * amount));
  // Clearing repeat here leaves the 0x800 bit and stagger as they were. It only keeps the typed
  // component from being attached to this target.
  if (kComboSameTargetAs(c, targetHandle, kComboCreatedCharacter) != 0) repeat = false;
  if (memory::LoadF32(roll) > -1.0f) {
    // This draw is computed from the tick alone and lies between 0 and 65535 before scaling. Two
    // hits on the same tick therefore get the same number, and the shared random state is not
    // advanced.
    const uint32_t r = (uint32_t(state::GameTick.Get()) * 0xAF490A95u + 0xD1CCF6E9u) >> 16;
    if (double(memory::LoadF32(roll)) > fpu::Round(c, double(r) * double(kComboDrawScale()))) hit |= 0x100;
  }

  // The blow.
  if (multi) {
    bool any = false;
    // A swing with something carried strikes each object in the hero's list, not just the chosen
    // target, and passes no knock vector.
    for (uint32_t node = memory::Load32(hero + kComboTargetList); node != 0; node = memory::Load32(node)) {
      const uint32_t o = memory::Load32(node + 12);
      if (o == 0) continue;
      any = true;
      kHeroCharacterStrikeTarget(c, hero, o, 0.0f, hit, 0);
      if (repeat) kComboAttachTypedComponentA(c, o, kComboDurationStat(c, p));
    }
    if (any && (kind == 6 || kind == 7)) {
      const uint8_t hits = uint8_t(memory::Load8(hero + kComboSwingHits) + 1);
      memory::Store8(hero + kComboSwingHits, hits);
      // The count goes up once per hit frame that reached something, however many objects it
      // struck. The fifth such frame makes the hero let go. The buffered attack is dropped as
      // well, because it was chosen for a hero who was still carrying.
      if (hits > kComboMaxSwingHits) {
        if (kind == 6) {
          kHeroCharacterReleaseGrabbedCharacter(c, hero, 1);
        } else {
          kHeroCharacterDropCarriedObject(c, hero);
        }
        memory::Store8(hero + kComboSwingHits, 0);
        Combo(self).buffered = 0;
      }
    }
  } else {
    const bool landed = kHeroCharacterStrikeTarget(c, hero, t, 0.0f, hit, knockSet ? knock : 0) != 0;
    // Meter is earned only outside the meter mode, from a target with bit 0x10, and when the
    // strike landed. The gain depends on the attack kind and is scaled by kComboPartnerMeter for
    // an AI-driven slot.
    if (memory::Load8(hero + kComboMeterMode) == 0 && (ComboHigh(t) & 0x10) != 0 && landed) {
      int32_t g = kGetGlobalIntStat(c, kind);
      const int32_t slot = PlayerSlotOf(0).hero == hero ? 0 : 1;
      if (platform::kIsPlayerSlotAiDriven(c, slot)) g = fpu::Truncate(fpu::Round(c, double(g) * double(kComboPartnerMeter())));
      kHeroCharacterAddMeter(c, hero, int16_t(g));
    }
    // Picks the burst style, first match first: the option flag gives 2, a stagger 3, then the
    // kind decides, and a plain hit stays at 0. Because of that order, a staggering finisher does
    // not rumble.
    if ((ComboHigh(t) & 0x4) == 0) {
      int32_t y = 0;
      if (mainloop::kHasFlag1(c, kComboOptionRecord) != 0) {
        y = 2;
      } else if (stagger) {
        y = 3;
      } else if (kind == 3 || kind == 4) {
        kComboRumbleAllPlayers(c, kComboRumble(), 1);
        y = 1;
      } else if (kind == 2) {
        y = 2;
      } else if (kind == 5) {
        kComboRumbleAllPlayers(c, kComboRumble(), 1);
        y = 2;
      }
      if (repeat) kComboAttachTypedComponentA(c, t, kComboDurationStat(c, p));
      if (landed) components::kSpawnBurstByMode(c, hero, t, ComboAnimationWord(hero, Combo(self).animationIndex), y);
    }
  }
  // A defeated target must not stay selected, or the next steps would keep turning the hero
  // towards it. firstNode is still needed for the release, so it is cleared afterwards.
  if ((memory::Ref<core::GameObject>(t).stateMaskLow & kComboDefeatedBit) != 0) {
    core::kReleaseLinkPair(c, Combo(self).firstNode);
    Combo(self).firstNode = 0;
    math::kObjectHandleSet(c, targetHandle, 0);
  }
}

// The flash of the kind-5 finisher of heroes 5, 7 and 8, at node 1 of the hero's model. The
// node is placed as the hero's own model transform places its nodes (no direction, scale 1).
void ComboFinisherFlash(X86Context& c, uint32_t self, int32_t t) {
  const uint32_t hero = Combo(self).owner;
  const uint32_t part = ComboCall(c, hero, 38);
  const uint32_t model = ComboCall(c, part, 1);
  const Vec3f pos = ComboPosition(c, hero);
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12);
  core::kModelNodePointPlaced(c, model, pos.x, pos.y, pos.z, int16_t(memory::Load16(hero + 4)), hero + kComboPlayer, 1, point, 0,
                          1.0f);
  const Vec3f q = memory::Ref<Vec3f>(point);
  // The colour word is split from its low byte upwards: 0x00C08040 is passed as 0x40, 0x80 and
  // 0xC0. Update calls this for t from 13 to 32, so the argument 128 - t falls from 115 to 96.
  const uint32_t colour = memory::Load32(memory::Load32(hero + 2044) + 8);
  audio::kQueueSprite(c, q.x, q.y, q.z, kComboWallHeight(), kComboFlashSize(), colour & 0xFF, (colour >> 8) & 0xFF,
                    (colour >> 16) & 0xFF, uint32_t(128 - t), memory::Load32(0x2C2FD8),
                    uint32_t(state::GameTick.Get()) * 64, 7);
}

// Hero 9's finisher: two markers on the finisher's animation, then the effect object.
void ComboFinisherMarkers(X86Context& c, uint32_t self) {
  const uint32_t hero = Combo(self).owner;
  // A small sequence spread over many ticks. ComboChain stores the first marker; when its test
  // gives 0, a second marker is added and the record word becomes 1. When that one gives 0 too,
  // both words are cleared and the effect is made. A handle of 0 means nothing is pending.
  const uint32_t m = memory::Load32(kComboMarkerHandle);
  if (m == 0) return;
  const uint32_t animation = ComboAnimation(hero, Hero(hero).hoverMode != 0 ? 105 : 64);
  if (animation::kAnimationPlayerTestMarker(c, hero + kComboPlayer, animation, m, 1) != 0) return;
  if (memory::Load32(kMeleeMarkerRecord) == 0) {
    memory::Store32(kComboMarkerHandle, animation::kAnimationClipAddMarker(c, animation, kComboSecondMarkerTime(), 3));
    memory::Store32(kMeleeMarkerRecord, 1);
    return;
  }
  memory::Store32(kComboMarkerHandle, 0);
  memory::Store32(kMeleeMarkerRecord, 0);
  const int32_t n = mainloop::kTextDatabaseGetIntByKeys(c, 0x1BBE44, memory::Load32(0x1E02C0 + 4 * uint32_t(memory::Load8(0x1DFA73))),
                                       memory::Load32(0x1E0230));
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(12), r = frame.Alloc(12);
  kAttachedEffectTransformA(c, kMeleeMarkerRecord, 0, q, r);
  // Dropping z before normalizing keeps the direction level and still of unit length.
  memory::StoreF32(r + 8, 0.0f);
  math::kVec3fNormalize(c, r, r);
  const uint32_t block = core::kOperatorNew(c, 208);
  // The marker words are already cleared at this point, so a failed allocation loses this effect
  // and is not tried again on the next tick.
  if (block == 0) return;
  const uint32_t effect = effects::kEffectObjectConstruct(c, block, hero, q, -1, r, memory::Load32(kComboMarkerFloatA),
                                             memory::Load32(kComboMarkerFloatB), 44, 0x1BD208);
  // The halving is done on whole numbers and the result is passed as the bits of a float: 25 is
  // handed over as 12.0f.
  world::kEffectSetLinkedWord(c, effect, std::bit_cast<uint32_t>(float(n / 2)));
  const uint32_t motion = ComboCall(c, effect, 34);
  const uint32_t out = frame.Alloc(12);
  // The effect's motion object gives its vector through slot 5; the vector is scaled and handed
  // back through slot 4.
  const uint32_t v = ComboCall1(c, motion, 5, out);
  const Vec3f w = memory::Ref<Vec3f>(v);
  const double k = kComboEffectPush();
  const uint32_t scaled = frame.Alloc(12);
  memory::Ref<Vec3f>(scaled) = Vec3f{float(fpu::Round(c, w.x * k)), float(fpu::Round(c, w.y * k)), float(fpu::Round(c, w.z * k))};
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, ComboVirtual(motion, 4), motion, effect, scaled);
}

// The next attack of the combo, from the buttons or the buffer.
void ComboChain(X86Context& c, uint32_t self, bool a, bool b) {
  // Works in a fixed order: record the finished attack, choose the next kind, try the throw, look
  // for a finisher, pick the animation, then set the timers and the target. The throw returns
  // before the timers are touched.
  const uint32_t hero = Combo(self).owner;
  MeleeAttackState& m = Combo(self);
  m.comboCount = int8_t(m.comboCount + 1);
  // The history is shifted from the oldest end so that nothing is overwritten early. Afterwards
  // history[0] is the attack just finished and the new kind is not in it yet.
  m.history[2] = m.history[1];
  m.history[1] = m.history[0];
  m.history[0] = m.kind;
  const int32_t carry = Hero(hero).carryMode;
  int32_t kind;
  // A fresh press wins over the buffer, and A over B when both are down. A carried object
  // overrides the button with kind 6 or 7 and holds comboCount at 1, which keeps the finisher
  // patterns below from matching.
  if (a || b) {
    if (carry == 4) {
      kind = 6, m.comboCount = 1;
    } else if (carry == 1) {
      kind = 7, m.comboCount = 1;
    } else {
      kind = a ? 1 : 2;
    }
  } else if (carry == 4) {
    m.comboCount = 1;
    // The buffered kind is used only if it still fits what is carried, since the hero may have
    // picked something up after the press. Otherwise the attack is kind 0, which is animated from
    // the same row as kind 2.
    kind = m.buffered == 6 ? 6 : 0;
  } else if (carry == 1) {
    m.comboCount = 1;
    kind = m.buffered == 7 ? 7 : 0;
  } else {
    kind = m.buffered;
  }
  m.kind = uint8_t(kind);
  m.buffered = 0;
  memory::StoreF32(hero + kComboHoldRequest, 0.0f);

  // Kind 2 after a grab becomes a throw: the victim is handed to the hero and the state changes. A
  // victim defeated in the meantime is forgotten, and the attack goes on as an ordinary kind 2.
  if (kind == 2 && (memory::Load8(kComboLockByte) & 0x10) == 0 && m.victim != 0) {
    const uint32_t victim = ComboHandleTarget(self + offsetof(MeleeAttackState, victim));
    if ((memory::Ref<core::GameObject>(victim).stateMaskLow & kComboDefeatedBit) == 0) {
      math::kObjectHandleSet(c, hero + kComboThrowVictim, victim);
      components::kRequestState(c, hero, kComboThrowState);
      return;
    }
    math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, victim), 0);
  }

  Combo(self).finisher = 0;
  const int32_t count = Combo(self).comboCount;
  const uint8_t* h = Combo(self).history;
  // Read from oldest to newest, the patterns are 2, 1, 1, 2 for kind 5, then 1, 2, 1 for kind 4
  // and 1, 1, 2 for kind 3. The exact count matters: the first sequence also ends in 1, 1, 2, but
  // its count of 4 keeps it from becoming kind 3.
  if (count == 4 && kind == 2 && h[0] == 1 && h[1] == 1 && h[2] == 2) {
    kind = 5;
  } else if (count == 3 && kind == 1 && h[0] == 2 && h[1] == 1) {
    kind = 4;
  } else if (count == 3 && kind == 2 && h[0] == 1 && h[1] == 1) {
    kind = 3;
  }
  Combo(self).kind = uint8_t(kind);
  const bool hover = Hero(hero).hoverMode != 0;
  int32_t i = 0, w = -1;
  if (kind >= 3 && kind <= 5) {
    Combo(self).finisher = 1;
    Combo(self).comboCount = 0;
    // Hovering uses 103 to 105, and the set on foot lies 41 lower: kind 3 plays 62 and kind 5
    // plays 64.
    i = (kind == 3 ? 103 : kind == 4 ? 104 : 105) - (hover ? 0 : 41);
    const uint32_t animation = ComboAnimation(hero, i);
    if (PlayerSlotOf(Hero(hero).player).heroIndex == 9 && animation != 0) {
      memory::Store32(kComboMarkerHandle, animation::kAnimationClipAddMarker(c, animation, kComboFinisherMarkerTime(), 3));
      const uint32_t node = memory::Load32(kComboMarkerRecordHandle);
      // Attached only when no earlier effect is still alive, so repeated finishers do not stack
      // it.
      if (node == 0 || memory::Load32(node + 12) == 0) {
        kAttachedEffectAttach(c, kMeleeMarkerRecord, hero, ComboAnimationWord(hero, 0), 0x1BD1E0, 0x1BD1F0, 1, 0, 5461);
        memory::StoreF32(kComboMarkerFloat, kComboMarkerStart());
      }
    }
  } else {
    MeleeAttackState::AdvanceStepIndex(c, self);
    if (kind == 1) {
      w = hover ? 95 : 54;
      // stepIndex counts from 1: step 2 on foot plays 54 + 2 - 1 = 55. w keeps the row's first
      // animation as the fallback for a step that the hero lacks.
      i = w + Combo(self).stepIndex - 1;
    } else if (kind == 6 || kind == 7) {
      // Carried swings pick one of three animations at random. The upper half of the generator's
      // state is used, and the new state is stored back for the next draw.
      const uint32_t g = memory::Load32(kComboRandomState) * 1664525u + 1013904223u;
      memory::Store32(kComboRandomState, g);
      const int32_t r = int32_t((g >> 16) % 3);
      i = r + (kind == 6 ? (hover ? 91 : 44) : (hover ? 79 : 25));
    } else {
      w = hover ? 99 : 58;
      i = w + Combo(self).stepIndex - 1;
    }
    if (kind == 7) {
      // The first of the three swings is the thrust; of the other two, the one at 26 or 80 has the
      // positive arc.
      if (i == 25 || i == 79) {
        Combo(self).thrust = 1;
      } else {
        Combo(self).thrust = 0;
        Combo(self).positiveArc = (i == 26 || i == 80) ? 1 : 0;
      }
    }
  }
  uint32_t animation = ComboAnimation(hero, i);
  if (animation == 0) {
    // When the step has no animation the combo begins again: the row's first animation is played
    // and comboCount returns to 0, so no finisher can build on the earlier attacks.
    Combo(self).stepIndex = 1;
    i = w;
    // The fallback of a finisher or a carried swing is no animation at all: the title's -1
    // would read the word in front of the table.
    animation = w >= 0 ? ComboAnimation(hero, w) : 0;
    Combo(self).comboCount = 0;
  }
  const int32_t tick = state::GameTick.Get();
  Combo(self).animationIndex = int8_t(i);
  // startTick and endTick are absolute ticks, while nextHitTick and duration count from startTick.
  // Time since the start is never negative, so -1 means that no hit is due.
  Combo(self).nextHitTick = -1;
  Combo(self).startTick = tick;
  Combo(self).frameIndex = 0;
  if (animation == 0) {
    // Nothing to play: the attack ends at the next tick.
    Combo(self).endTick = tick + 1;
    Combo(self).duration = -1;
  } else {
    const float length = animation::kAnimationLength(c, animation);
    Combo(self).endTick = tick + math::TruncateSingle(length);
    Combo(self).duration = ComboTicks(c, length, Combo(self).speed);
    const uint32_t stats = PlayerStatsAddress(Hero(hero).player);
    Combo(self).frameCount = int8_t(kGetValueList(c, stats, self + offsetof(MeleeAttackState, frames), i));
    // Only the first hit frame is set here, converted by speed: frame 12 at speed 1.5 is due 8
    // ticks after the start. An animation without hit frames leaves -1 in place.
    if (Combo(self).frameCount > 0) Combo(self).nextHitTick = ComboTicks(c, Combo(self).frames[0], Combo(self).speed);
    animation::kAnimationPlayerPlay(c, hero + kComboPlayer, animation, kComboBlend(), kComboBlend(), kComboPlayFlags);
    MeleeAttackState::PlayStartSound(c, self);
    MeleeAttackState::StartEffects(c, self, animation, i);
  }
  if (kind == 2) {
    MeleeAttackState::RefreshTargets(c, self);
    math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, target), 0);
  }
  kHeroCharacterCollectMeleeTargets(c, hero, 0.0f);
  // The first entry of the new list becomes the target, and an empty list empties the handle. This
  // must come before FaceTarget, which turns the hero for the new attack.
  const uint32_t node = memory::Load32(hero + kComboTargetList);
  math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, target), node != 0 ? memory::Load32(node + 12) : 0);
  MeleeAttackState::FaceTarget(c, self);
}

}  // namespace

// Runs once per step of the state. The phases are ordered: speed and animation are updated before
// timing is read, the hit is resolved before chaining is considered, and leaving the attack is
// tested last. Several branches hand over to another state or attack and return at once, because
// the rest would act on an attack that is over.
void MeleeAttackState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = Combo(self).owner;
  const int32_t p = Hero(hero).player;
  const uint32_t pressed = memory::Load32(pad + 16);
  // Each button has one mask word per player, 4 bytes apart, so player 1's mask for A is at
  // 0x2C43FC.
  const uint32_t bA = memory::Load32(kComboButtons[0] + 4 * uint32_t(p));
  const uint32_t bB = memory::Load32(kComboButtons[1] + 4 * uint32_t(p));
  const uint32_t bJ = memory::Load32(kComboButtons[2] + 4 * uint32_t(p));
  const uint32_t bL = memory::Load32(kComboButtons[3] + 4 * uint32_t(p));

  // A: the wait after a cancel.
  if (Combo(self).waiting != 0) {
    // A press of A or B ends the wait and falls through to the full step, so the same press can
    // start the next attack further down. Without one the hero can move until endTick and then
    // takes the default state.
    if ((pressed & (bA | bB)) != 0) {
      Combo(self).waiting = 0;
    } else {
      if (state::GameTick.Get() >= Combo(self).endTick) components::kRequestState(c, hero, ComboDefaultState(hero));
      kMoveStep(c, hero, 0, pad, 0);
      return;
    }
  }

  // B: preparation.
  SweepCarriedObject(c, self);
  RefreshTargets(c, self);
  Combo(self).speed = float(fpu::Round(c, double(Combo(self).baseSpeed) * MeleeSpeedFactor(c, hero)));
  if (ComboHovering(hero)) {
    // The ground height is refreshed on odd ticks only; the even ticks ease towards the last known
    // value.
    if ((state::GameTick.Get() & 1) != 0) kUpdateGroundHeight(c, hero);
    const Vec3f pos = ComboPosition(c, hero);
    // Moves the hero by a fixed share of the gap to the ground height, so the step gets smaller as
    // the gap closes. With a share of 0.5, a hero at 10 over a height of 6 would move to 8.
    const double d = fpu::Round(c, fpu::Round(c, double(pos.z) - memory::LoadF32(hero + kComboGroundHeight)) * double(kComboBlend()));
    guest::StackFrame frame(c);
    const uint32_t to = frame.Alloc(12);
    memory::Ref<Vec3f>(to) = Vec3f{pos.x, pos.y, float(fpu::Round(c, double(pos.z) - d))};
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, ComboVirtual(hero, kComboSetPositionSlot), hero, to);
  }
  // The animation advances at no less than kComboOne, but the thresholds further down use the
  // speed without this floor.
  components::kUpdateAnimation(c, hero, Combo(self).speed > kComboOne() ? Combo(self).speed : kComboOne());
  const int32_t t = state::GameTick.Get() - Combo(self).startTick;
  // The target may have been defeated since the last step, so it is checked again before the hero
  // is turned towards it.
  if (Combo(self).target != 0 && (memory::Ref<core::GameObject>(ComboTarget(self)).stateMaskLow & kComboDefeatedBit) != 0) {
    Combo(self).firstNode = 0;
    math::kObjectHandleSet(c, self + offsetof(MeleeAttackState, target), 0);
  }
  if (Combo(self).target != 0 && t < Combo(self).nextHitTick) FaceTarget(c, self);
  // Equality is essential: after the last hit frame nextHitTick keeps its value, and a test for
  // "at or after" would strike again on every later tick. While the pause byte is set, the hit
  // falls on the first tick of the attack instead.
  const bool hit = memory::Load8(kComboPauseByte) != 0 ? t == 0 : t == Combo(self).nextHitTick;
  const int32_t kind = Combo(self).kind;
  kMoveStep(c, hero, kind == 1 ? 9 : kind == 2 ? 10 : 4, pad, 0);

  // C: the finisher's flash, or the finisher markers of hero 9.
  const int32_t heroIndex = PlayerSlotOf(p).heroIndex;
  if (kind == 5 && components::kIsTypeCodeFiveSevenOrEight(c, heroIndex) != 0 && t >= 13 && t <= 32) {
    ComboFinisherFlash(c, self, t);
  } else if (heroIndex == 9) {
    ComboFinisherMarkers(c, self);
  }

  // D: the hit.
  if (hit) {
    ComboResolveHit(c, self);
    // A grounded hero leaves for the dive state after a single hit; any remaining hit frames are
    // given up.
    if (ComboGrounded(hero)) {
      components::kRequestState(c, hero, kStateDive);
      return;
    }
    if (Combo(self).frameIndex < Combo(self).frameCount - 1) {
      Combo(self).frameIndex = int8_t(Combo(self).frameIndex + 1);
      Combo(self).nextHitTick = Combo(self).frames[Combo(self).frameIndex & 7];
    }
  }

  // E: combo input.
  const uint32_t top = ComboTopClip(hero);
  const double ls = animation::kAnimationLength(c, top);
  // k converts animation time to ticks. If an attack's next hit is at 10, its chain window is 5
  // and the speed is 1.25, k is 0.8 and the chain opens once t is past 12.
  const double k = fpu::Round(c, 1.0 / double(Combo(self).speed));
  double chain;
  if (Combo(self).finisher != 0) {
    chain = fpu::Round(c, ls - double(kComboTwo()));
  } else {
    // Measured from the hit still due, so with several hit frames the chain time moves back each
    // time one frame hands over to the next.
    chain = fpu::Round(c, double(Combo(self).nextHitTick) + double(kind == 1 ? kComboChainPlain() : kComboChainOther()));
  }
  const double chainTime = fpu::Round(c, chain * k);
  const double bufferTime = fpu::Round(c, k * double(kComboBufferTime()));
  const double endTime = fpu::Round(c, ls * k);
  // On foot the cancel opens one frame after the chain, which gives a button press priority over
  // steering. While hoverMode is set it waits until close to the end of the animation.
  const double cancelTime = Hero(hero).hoverMode != 0 ? fpu::Round(c, fpu::Round(c, ls - double(kComboTwo())) * k)
                                                      : fpu::Round(c, fpu::Round(c, chain + 1.0) * k);
  bool a = (pressed & bA) != 0, b = (pressed & bB) != 0;
  if (ComboGrounded(hero)) {
    a = b = false;
    Combo(self).buffered = 0;
  }
  if (a || b || Combo(self).buffered != 0) {
    // Past the chain time a press or a buffered kind starts the next attack. Before it, a press is
    // stored only after bufferTime and only if nothing is stored yet, so the first press wins and
    // very early ones are dropped.
    if (double(t) > chainTime) {
      ComboChain(c, self, a, b);
      return;
    }
    if (Combo(self).buffered == 0 && double(t) > bufferTime) {
      const int32_t carry = Hero(hero).carryMode;
      Combo(self).buffered = carry == 4 ? 6 : carry == 1 ? 7 : a ? 1 : 2;
    }
  }

  // I: without a chain.
  const int32_t tick = state::GameTick.Get();
  if (ComboGrounded(hero) && tick >= Combo(self).endTick) components::kRequestState(c, hero, kStateDive);
  MeleeRefreshSpeed(c, self);
  const double sx = memory::LoadF32(pad + 24), sy = memory::LoadF32(pad + 28);
  // The stick's length is compared, so the dead zone is round. A finisher never counts as steered
  // and so cannot be cancelled by moving.
  const bool steering = Combo(self).finisher == 0 &&
                        std::sqrt(fpu::Round(c, fpu::Round(c, sx * sx) + fpu::Round(c, sy * sy))) > double(kComboSteerDeadZone());
  bool lift = Hero(hero).hoverMode == 0 && (pressed & bL) != 0;
  const int32_t carry = Hero(hero).carryMode;
  if (carry == 0 && kHeroCharacterHandlePowerInput(c, hero, pad) != 0) {
    components::kRequestState(c, hero, kStatePowerUse);
    return;
  }
  if ((memory::Load8(kComboLockByte) & 0x10) == 0 && (pressed & bJ) != 0) {
    if (Hero(hero).hoverMode != 0) {
      // The dive word is cleared only when the state change was accepted, which the low byte of
      // the result tells.
      if (kGetPlayerFloorFlag(c, p) != 0 && (components::kRequestState(c, hero, kStateDive) & 0xFF) != 0) {
        memory::StoreF32(hero + kComboDiveWord, 0.0f);
      }
    } else {
      const Vec3f pos = ComboPosition(c, hero);
      const float radius = float(guest::CallAt<Thiscall, double(uint32_t)>(c, ComboVirtual(hero, kComboRadiusSlot), hero));
      // On foot a jump needs the floor query to come out below kComboBlend; otherwise the press
      // does nothing.
      if (core::kQueryFloorPatches(c, memory::Load32(kComboLevelWord), pos.x, pos.y, pos.z, radius, 8) < double(kComboBlend())) {
        components::kRequestState(c, hero, kStateJump);
        memory::Store8(hero + kComboJumpKind, 0);
      }
    }
    // Returns even if no jump or dive came of it, so the tests for ending or cancelling are put
    // off to a later tick.
    return;
  }
  if (lift) {
    // Lift with something carried puts it aside: carryMode 1 plays animation 37 and asks for
    // substate 2, carryMode 4 plays 47 and asks for substate 5. Then the attack ends.
    if (carry == 1 || carry == 4) {
      animation::kAnimationPlayerPlay(c, hero + kComboPlayer, ComboAnimation(hero, carry == 1 ? 37 : 47), kComboBlend(), kComboBlend(),
                 kComboPlayFlags);
      kRequestSubState(c, hero, carry == 1 ? 2 : 5);
      components::kRequestState(c, hero, ComboDefaultState(hero));
      return;
    }
    if (carry != 0) {
      components::kRequestState(c, hero, ComboDefaultState(hero));
      return;
    }
    // With empty hands the nearer candidate decides between states 14 and 13. With neither, the
    // press is ignored and the attack goes on to the end tests.
    const int32_t pick = kPickNearerTarget(c, hero);
    if (pick == 2 || pick == 1) {
      components::kRequestState(c, hero, pick == 2 ? 14 : 13);
      return;
    }
    lift = false;
  }
  const bool finisher = Combo(self).finisher != 0;
  if (steering && !finisher && (double(t) > cancelTime || tick >= Combo(self).endTick)) {
    // cancel below
  } else {
    // A finisher runs until endTick, which is based on the unscaled animation length. Other
    // attacks run until endTime, which is shortened by speed.
    const bool running = finisher ? tick < Combo(self).endTick : double(t) < endTime;
    if (running) return;
    if (!steering) {
      components::kRequestState(c, hero, ComboDefaultState(hero));
      return;
    }
  }
  // Reached only while steering. If the attack's full time is already over there is nothing left
  // to cut short, so the hero goes straight to the default state.
  if (tick >= Combo(self).endTick) {
    components::kRequestState(c, hero, ComboDefaultState(hero));
    return;
  }
  Combo(self).waiting = 1;
  // endTick is reused as the end of the wait: a cancel on tick 500 holds the state until 518
  // unless A or B is pressed first.
  Combo(self).endTick = tick + kComboCancelWait;
  animation::kAnimationPlayerFadeOutTrack(c, hero + kComboPlayer, ComboTopClip(hero), kComboCancelFade());
}
GUEST_ROUTINE(kMeleeUpdateAt, MeleeAttackState::Update, guest::Thiscall);

}  // namespace hero
