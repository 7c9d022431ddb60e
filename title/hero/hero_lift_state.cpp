// The lift: the hero snaps against the object, lifts it at the animation's grab moment, hands
// it to its carry holder, and stands again carrying it when the animation ends.

#include <cmath>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_lift_search.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Arguments run y first, then x, as with the C atan2. Callers here pass a negated direction, so
// the resulting heading points against that vector.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kLiftingAtan2Angle16;
constexpr Entry<0x45381, Cdecl,
                int32_t(uint32_t k1a, uint32_t k1b, uint32_t k2a, uint32_t k2b, uint32_t k3a, uint32_t k3b)>
    kLiftingGetIntByKeys;
constexpr Entry<0xDB750, Thiscall, void(uint32_t self, uint32_t flag)> kLiftingHeavyStart;
constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kLiftingRumbleAll;
constexpr Entry<0x7DA23, Thiscall, void(uint32_t hero, uint8_t keepFirst)> kLiftingClearTrackWeights;

constexpr guest::ImageConstant<float, 0x1B4948> kLiftingSnapScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kLiftingSnapSlack;
constexpr guest::ImageConstant<float, 0x1B49E0> kLiftingHeightSlack;
// Serves twice: as the playback rate of the lift animation in phase 1 and as the sideways distance
// in PlaceFirstClass. Changing it alters both.
constexpr guest::ImageConstant<float, 0x1B4944> kLiftingSpeed;
constexpr guest::ImageConstant<float, 0x1B4FD4> kLiftingMoveSlack;
constexpr guest::ImageConstant<float, 0x1B83D4> kLiftingTallObject;
constexpr guest::ImageConstant<float, 0x1B3E48> kLiftingTallDrop;
constexpr guest::ImageConstant<float, 0x1B84E0> kLiftingForward;
constexpr guest::ImageConstant<float, 0x1B4B2C> kLiftingHands;
constexpr guest::ImageConstant<float, 0x1B49F4> kLiftingShortRaise;
constexpr guest::ImageConstant<float, 0x1B4788> kLiftingRumble;
constexpr guest::ImageConstant<float, 0x1B4994> kLiftingRaise;
constexpr guest::ImageConstant<float, 0x1B4A68> kLiftingPostRaise;
constexpr guest::ImageConstant<float, 0x1B58D0> kLiftingCarryBlendIn;
constexpr guest::ImageConstant<float, 0x1B49C0> kLiftingCarryBlendOut;
constexpr guest::ImageConstant<float, 0x1B49FC> kLiftingFinishSpeed;
constexpr guest::ImageConstant<float, 0x1BD348> kLiftingHeavyFinishSpeed;

constexpr uint32_t kLiftingCastSource = 0x1DCEC4;
constexpr uint32_t kLiftingFirstClass = 0x1E385C, kLiftingSecondClass = 0x1E3878;
constexpr uint32_t kLiftingNameBeam = 0x1BD33C, kLiftingNameSide = 0x1BD32C, kLiftingNameShort = 0x1BD31C;
constexpr uint32_t kLiftingNamePartner = 0x1BD2B4;
constexpr uint32_t kLiftingNameTurnA = 0x1BD2F4, kLiftingNameUp = 0x1BD2E4, kLiftingNameHeavy = 0x1BD274;
constexpr uint32_t kLiftingNamePost = 0x1BD2D4;
constexpr uint32_t kLiftingKeyHeavyTable = 0x1BD310, kLiftingKeyHeavy = 0x1BD304;
constexpr uint32_t kLiftingSoundFormat = 0x1BD000;
constexpr uint32_t kLiftingGenerator = 0x2AFA28;
constexpr uint32_t kLiftingAnimationFlagsHigh = 171;
constexpr int32_t kLiftingLiftEntry = 32, kLiftingHeavyEntry = 33, kLiftingCarryEntry = 34;  // +260, +268, +276

LiftRecord& Lift(uint32_t self) { return memory::Ref<LiftRecord>(self); }

// Calls a virtual method that takes no arguments and returns the raw result register. The caller
// decides what it holds: slot 1 yields the address of a position, slot 3 a heading in the low 16
// bits, and slots 36 to 38 further objects.
uint32_t LiftingSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}
// The attachment part's busy test (slot 9) answers a byte: the rest of the result register is not
// its answer.
bool LiftingPartBusy(X86Context& c, uint32_t part) {
  return guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(part, 9), part) != 0;
}
// Slot 1 returns an address, and the vector is copied out of it, so a position taken before a move
// keeps its old value afterwards.
Vec3f LiftingPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(LiftingSlot(c, object, 1)); }
// The setter takes the position by guest address, so the vector is first copied into guest stack
// space that lasts only for this call.
void LiftingPlace(X86Context& c, uint32_t object, const Vec3f& p) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12);
  memory::Ref<Vec3f>(at) = p;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(object, 0), object, at);
}
void LiftingTurn(X86Context& c, uint32_t object, int32_t heading) {
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, StateVirtual(object, 2), object, heading);
}
bool NameIs(X86Context& c, uint32_t object, uint32_t name) {
  return crt::kStricmp(c, memory::Load32(object + 44), name) == 0;
}
// Follows the handle to its node and then to the object at +12. Zero comes back both for an empty
// handle and for a node that no longer names an object, so callers need a single test.
uint32_t LiftingHandleTarget(uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  return node != 0 ? memory::Load32(node + 12) : 0;
}
// Unit vector leading from the first point to the second. With flat set, z is zeroed before
// normalizing, so the horizontal part alone has length 1; otherwise a height difference shortens x
// and y.
Vec3f Direction(X86Context& c, const Vec3f& from, const Vec3f& to, bool flat) {
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  memory::Ref<Vec3f>(d) = {float(fpu::Round(c, double(to.x) - from.x)), float(fpu::Round(c, double(to.y) - from.y)),
                           flat ? 0.0f : float(fpu::Round(c, double(to.z) - from.z))};
  math::kVec3Normalize(c, d);
  return memory::Ref<Vec3f>(d);
}
// Moves one coordinate by distance k along direction component d, rounding after the product and
// again after the sum. With p = 10, d = 0.5 and k = 4 the result is 12.
float Along(const X86Context& c, float p, float d, double k) { return float(fpu::Round(c, p + fpu::Round(c, d * k))); }

// Phases 1 and 2 both leave through this animation, and each caller sets phase 3 right after it.
void PlayCarryStart(X86Context& c, uint32_t hero) {
  animation::kAnimationPlayerPlay(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kLiftingCarryEntry), kLiftingCarryBlendIn(),
             kLiftingCarryBlendOut(), 0x802);
}

// Phase 0. Either the hero reaches the standing point and phase becomes 1, or the previous state
// is requested and phase stays 0. The handle, the recorded position and the animation are set only
// on success.
void Snap(X86Context& c, uint32_t self, uint32_t hero) {
  guest::StackFrame frame(c);
  const uint32_t a = frame.New<Vec3f>().address, b = frame.New<Vec3f>().address;
  const Vec3f at = LiftingPosition(c, hero);
  const int32_t heading = int16_t(LiftingSlot(c, hero, 3));
  const uint32_t object = kFindLiftCandidate(c, self, at.x, at.y, at.z, heading, a, b);
  // The zero test must come first, because the busy test calls a virtual method on the object.
  if (object == 0 || LiftingPartBusy(c, LiftingSlot(c, object, 37))) {
    components::kRequestState(c, hero, kPreviousStateRequest);
    return;
  }
  const double r = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(hero, 5), hero);
  const Vec3f av = memory::Ref<Vec3f>(a), bv = memory::Ref<Vec3f>(b);
  // The standing point lies the hero's slot 5 distance from a along b, at a's height. With a =
  // (100, 50, 0), b = (1, 0, 0) and r = 30 it is (130, 50, 0), and the heading below points along
  // -x, back towards a.
  const Vec3f target = {Along(c, av.x, bv.x, r), Along(c, av.y, bv.y, r), av.z};
  const int32_t face = kLiftingAtan2Angle16(c, -bv.y, -bv.x);
  Lift(self).normal[0] = bv.x, Lift(self).normal[1] = bv.y, Lift(self).normal[2] = bv.z;
  // Kept so that a snap that falls short can put the hero back exactly where he stood.
  const Vec3f start = LiftingPosition(c, hero);
  const double scale = kLiftingSnapScale();
  const uint32_t step = frame.Alloc(12);
  memory::Ref<Vec3f>(step) = {float(fpu::Round(c, fpu::Round(c, double(target.x) - start.x) * scale)),
                              float(fpu::Round(c, fpu::Round(c, double(target.y) - start.y) * scale)),
                              float(fpu::Round(c, fpu::Round(c, double(target.z) - start.z) * scale))};
  core::kMoveWithCollision(c, hero, step, 0, 0, 0, 0);
  const Vec3f e = LiftingPosition(c, hero);
  const double dx = fpu::Round(c, double(e.x) - target.x), dy = fpu::Round(c, double(e.y) - target.y);
  // The horizontal test compares squared distance, so its slack is in squared units: misses of 3
  // and 4 give 25, not 5. Height is tested separately and unsquared.
  const bool arrived = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) <= kLiftingSnapSlack() &&
                       std::fabs(fpu::Round(c, double(e.z) - target.z)) <= kLiftingHeightSlack();
  if (!arrived) {
    LiftingPlace(c, hero, start);
    components::kRequestState(c, hero, kPreviousStateRequest);
    return;
  }
  // Turning waits until arrival is confirmed, so a failed snap changes no heading.
  LiftingTurn(c, hero, face);
  // The object is held through a handle rather than a plain address, since the grab comes in a
  // later update and has to find out whether the object still exists.
  core::kLinkPair(c, self + offsetof(LiftRecord, handle), object + 32, object);
  const Vec3f p = LiftingPosition(c, object);
  // Grab measures the object's distance from this point to notice that it was moved while the
  // animation played.
  Lift(self).reached[0] = p.x, Lift(self).reached[1] = p.y, Lift(self).reached[2] = p.z;
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kLiftingLiftEntry), 0.0f, 0x806);
  const int32_t index = PlayerSlotOf(Hero(hero).player).heroIndex;
  uint32_t bit = 0;
  // The session option is consulted only for index 3. Index 11 or 12 gives bit 1, index 9 gives
  // bit 2, and an index such as 5 gives 0 and leaves the part untouched.
  if (index == 11 || index == 12 || (index == 3 && session::kParseGlobalNumberOption(c) == 11)) bit = 1;
  if (index == 9) bit = 2;
  if (bit != 0) {
    const uint32_t part = LiftingSlot(c, hero, 38);
    const uint32_t flags = LiftingSlot(c, part, 7);
    // The current flags are read back and combined with the new bit, so bits set by others
    // survive.
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(part, 8), part, flags | bit);
  }
  Lift(self).phase = 1;
}

// Looks up the object's name as the row of a keyed table. Each key takes two words. If the
// database answers zero for the entry, the value is not read and the object counts as not heavy; a
// stored value other than 1 also gives false.
bool HeavyEntry(X86Context& c, uint32_t name) {
  guest::StackFrame frame(c);
  const uint32_t table = frame.Alloc(8), row = frame.Alloc(8), column = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, table, kLiftingKeyHeavyTable);
  script::kKeyedLookupSingletonLookup(c, row, name);
  script::kKeyedLookupSingletonLookup(c, column, kLiftingKeyHeavy);
  const uint32_t db = core::kTextDatabaseInstance(c);
  if (guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, StateVirtual(db, 15), db, column,
                                                                               row, table) == 0) {
    return false;
  }
  return kLiftingGetIntByKeys(c, memory::Load32(column), memory::Load32(column + 4), memory::Load32(row),
                              memory::Load32(row + 4), memory::Load32(table), memory::Load32(table + 4)) == 1;
}

// Places an object of the first liftable class in front of the hero.
void PlaceFirstClass(X86Context& c, uint32_t hero, uint32_t x) {
  // Taken before the object moves, so the offsets and the final heading all use the original line
  // from object to hero.
  const Vec3f d = Direction(c, LiftingPosition(c, x), LiftingPosition(c, hero), false);
  Vec3f p = LiftingPosition(c, x);
  const double tall = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(x, 7), x);
  // The comparison is strict: a height equal to the threshold takes the short branch.
  if (kLiftingTallObject() < tall) {
    p.z = float(fpu::Round(c, double(p.z) - kLiftingTallDrop()));
    // Name adjustments add up rather than replace each other: this one comes on top of the drop
    // above and the hands offset that follows.
    if (NameIs(c, x, kLiftingNameBeam)) {
      p = {Along(c, p.x, d.x, kLiftingForward()), Along(c, p.y, d.y, kLiftingForward()),
           Along(c, p.z, d.z, kLiftingForward())};
    }
    if (NameIs(c, x, kLiftingNameSide)) {
      const double k = kLiftingSpeed();
      // Shifts the object at a right angle to d, a quarter turn counterclockwise: for d = (1, 0)
      // only y grows, by k.
      p.x = float(fpu::Round(c, p.x - fpu::Round(c, d.y * k)));
      p.y = float(fpu::Round(c, p.y + fpu::Round(c, d.x * k)));
    }
    p = {Along(c, p.x, d.x, kLiftingHands()), Along(c, p.y, d.y, kLiftingHands()),
         Along(c, p.z, d.z, kLiftingHands())};
  } else {
    p.z = float(fpu::Round(c, double(p.z) + kLiftingShortRaise()));
    if (NameIs(c, x, kLiftingNameShort)) {
      p = {Along(c, p.x, d.x, kLiftingForward()), Along(c, p.y, d.y, kLiftingForward()),
           Along(c, p.z, d.z, kLiftingForward())};
    }
    // Takes back the raise applied at the top of this branch, so this name keeps its original
    // height.
    if (NameIs(c, x, kLiftingNamePartner)) p.z = float(fpu::Round(c, double(p.z) - kLiftingShortRaise()));
  }
  LiftingPlace(c, x, p);
  // Negating d turns the object away from the hero, the way the hero looks when facing it.
  LiftingTurn(c, x, kLiftingAtan2Angle16(c, -d.y, -d.x));
}

// At most one name applies. An object matching none of them keeps both its position and its
// heading.
void PlaceSecondClass(X86Context& c, uint32_t hero, uint32_t y) {
  const Vec3f h = LiftingPosition(c, hero), at = LiftingPosition(c, y);
  if (NameIs(c, y, kLiftingNameTurnA)) {
    const Vec3f d2 = Direction(c, at, h, true);
    const double k2 = kLiftingHands();
    // A right-angle shift opposite to the one in PlaceFirstClass: for d2 = (1, 0), y shrinks by
    // k2.
    const Vec3f q = {float(fpu::Round(c, at.x + fpu::Round(c, d2.y * k2))),
                     float(fpu::Round(c, at.y - fpu::Round(c, d2.x * k2))), at.z};
    LiftingPlace(c, y, q);
    LiftingTurn(c, y, kLiftingAtan2Angle16(c, -d2.y, -d2.x));
  } else if (NameIs(c, y, kLiftingNameUp)) {
    // The difference needs no normalizing, because the angle depends only on the ratio and signs
    // of the two components.
    const int32_t face = kLiftingAtan2Angle16(c, -float(fpu::Round(c, double(h.y) - at.y)),
                                              -float(fpu::Round(c, double(h.x) - at.x)));
    LiftingPlace(c, y, {at.x, at.y, float(fpu::Round(c, double(at.z) + kLiftingRaise()))});
    LiftingTurn(c, y, face);
  } else if (NameIs(c, y, kLiftingNameHeavy)) {
    LiftingTurn(c, y, int16_t(LiftingSlot(c, hero, 3)));
  } else if (NameIs(c, y, kLiftingNamePost)) {
    const Vec3f d2 = Direction(c, at, h, true);
    // Pulled towards the hero and raised, with the heading left as it was.
    LiftingPlace(c, y, {Along(c, at.x, d2.x, kLiftingRaise()), Along(c, at.y, d2.y, kLiftingRaise()),
                        float(fpu::Round(c, double(at.z) + kLiftingPostRaise()))});
  }
}

void LiftSound(X86Context& c, uint32_t hero) {
  // Linear congruential step in 32-bit arithmetic, where wrapping is intended. The state is stored
  // before the early returns, so it advances even when no sound plays.
  const uint32_t state = memory::Load32(kLiftingGenerator) * 1664525u + 1013904223u;
  memory::Store32(kLiftingGenerator, state);
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(32);
  // Picks variant 1 to 3 from the upper half of the state: an upper half of 5 leaves remainder 2
  // and gives 3. The formatted name and its terminator must fit the 32 bytes.
  crt::kSprintf(c, name, kLiftingSoundFormat, int32_t(1 + (state >> 16) % 3));
  if (memory::Load8(name) == 0) return;
  const uint32_t pack = memory::Load32(memory::Load32(hero + kHeroAnimationTableField));
  const uint32_t item = core::FindExpectedSample(c, "hero", pack, name);
  if (item == 0) return;
  const Vec3f at = LiftingPosition(c, hero);
  audio::kPlaySoundAtAt6C759(c, item, at.x, at.y, at.z, 1.0f);
}

// Runs at the animation's grab event. Updates have passed since Snap chose the object, so its
// existence, position and condition are checked again before anything is changed.
void Grab(X86Context& c, uint32_t self, uint32_t hero) {
  LiftRecord& l = Lift(self);
  const uint32_t t = LiftingHandleTarget(self + offsetof(LiftRecord, handle));
  bool usable = t != 0;
  if (usable) {
    guest::StackFrame frame(c);
    const uint32_t reached = self + offsetof(LiftRecord, reached);
    usable = math::kVec3Distance(c, reached, LiftingSlot(c, t, 1)) < kLiftingMoveSlack();
  }
  if (usable) {
    const uint32_t part = LiftingSlot(c, t, 37);
    const uint32_t low = uint32_t(core::kGetStateMask(c, t));
    const uint32_t holder = LiftingSlot(c, t, 36);
    // The target qualifies only if bit 0 of its part's flags is set, mask bit 0x100 and the
    // defeated bit are clear, the part is not busy, and the target's own holder answers zero.
    usable = (LiftingSlot(c, part, 2) & 1) != 0 && (low & 0x100) == 0 && (low & kDefeatedMaskBit) == 0 &&
             !LiftingPartBusy(c, part) &&
             guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(holder, 6), holder) == 0;
  }
  if (!usable) {
    // Goes to the default state, unlike Snap, which returns to the previous one.
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  const uint32_t x = crt::kDynamicCast(c, t, 0, kLiftingCastSource, kLiftingFirstClass, 0);
  // Bit 2 of the upper word is bit 34 of the full mask; when set, the object stays where it is.
  // The second class is tried independently of this cast.
  if (x != 0 && (uint32_t(core::kGetStateMask(c, x) >> 32) & 4) == 0) PlaceFirstClass(c, hero, x);
  // Both fields are filled for whichever class the object has, since Update later picks animations
  // and speeds from them.
  l.heavy = HeavyEntry(c, memory::Load32(t + 44)) ? 1 : 0;
  l.sizeClass = int32_t(LiftingSlot(c, t, 9));
  const uint32_t y = crt::kDynamicCast(c, t, 0, kLiftingCastSource, kLiftingSecondClass, 0);
  if (y != 0) {
    if (l.heavy) {
      kLiftingHeavyStart(c, y, 0);
      // Strength grows with size: class 0 gives one unit of kLiftingRumble, class 2 gives three.
      kLiftingRumbleAll(c, float(fpu::Round(c, fpu::Round(c, double(l.sizeClass) + 1.0) * kLiftingRumble())), 0);
    }
    PlaceSecondClass(c, hero, y);
  }
  const uint32_t holder = LiftingSlot(c, hero, 36);
  // The holder receives the object after placement, so it takes over the adjusted position and
  // heading.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, StateVirtual(holder, 3), holder, hero, t);
  kRequestSubState(c, hero, 1);
  const int32_t index = PlayerSlotOf(Hero(hero).player).heroIndex;
  if (components::kIsTypeCodeFiveSevenOrEight(c, index) != 0) {
    components::kAttachHeroCueComponent(c, hero, l.sizeClass);
    components::kAttachHeroCueComponent(c, t, l.sizeClass);
  } else if (index == 6) {
    components::kAttachJetComponent(c, hero);
  }
  LiftSound(c, hero);
}

}  // namespace

// Phase 0 snaps, 1 plays the lift, 2 is an extra animation for heavy or large objects, and 3
// settles into carrying. Phases only move forward, and the lift ends through a state request
// rather than a further phase.
void LiftState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  LiftRecord& l = Lift(self);
  switch (l.phase) {
    case 0: Snap(c, self, hero); return;
    case 1: {
      const uint16_t events = components::kUpdateAnimation(c, hero, kLiftingSpeed());
      kMoveStep(c, hero, 5, pad, 0);
      // Even when Grab gives up and requests the default state, the rest of this phase still runs
      // in the same update.
      if (events & 0x10) Grab(c, self, hero);
      const uint8_t high = memory::Load8(hero + kLiftingAnimationFlagsHigh);
      if (high & 4) {
        // The signed count selects a 32-byte track record: a count of 2 addresses the byte 64 past
        // the count. Only bit 2 there is cleared.
        const uint32_t top = hero + kHeroTrackCount + 32 * uint32_t(int8_t(memory::Load8(hero + kHeroTrackCount)));
        memory::Store8(top, uint8_t(memory::Load8(top) & ~4u));
        // Either condition is enough. An object that is not heavy and has size class 1 skips phase
        // 2.
        if (l.heavy != 0 || l.sizeClass == 2) {
          animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kLiftingHeavyEntry), 0.0f, 0x803);
          l.phase = 2;
        } else {
          PlayCarryStart(c, hero);
          l.phase = 3;
        }
      }
      return;
    }
    case 2: {
      const uint16_t events = components::kUpdateAnimation(c, hero, 1.0f);
      kMoveStep(c, hero, 5, pad, 0);
      // The same event bit that means grab in phase 1 here starts the carry animation.
      if (events & 0x10) {
        PlayCarryStart(c, hero);
        l.phase = 3;
      }
      return;
    }
    case 3: {
      const uint16_t events =
          components::kUpdateAnimation(c, hero, l.sizeClass == 2 ? kLiftingHeavyFinishSpeed() : kLiftingFinishSpeed());
      kMoveStep(c, hero, 5, pad, 0);
      if (events & 0x10) {
        const uint32_t t = LiftingHandleTarget(self + offsetof(LiftRecord, handle));
        // The handle is followed again because the object may have gone since the grab; zero skips
        // the cast and the release check.
        const uint32_t y = t != 0 ? crt::kDynamicCast(c, t, 0, kLiftingCastSource, kLiftingSecondClass, 0) : 0;
        if (y != 0 && LiftableObject::IsReleaseReady(y) == 1) world::kWorldObjectShatter(c, y, 1);
        kSetTurnTracks(c, hero);
        kHeroCharacterResetUpperTracks(c, hero);
      }
      // Tested separately from 0x10, so an update reporting both events resets the tracks first
      // and then ends the lift.
      if (events & 0x20) {
        components::kRequestState(c, hero, kStateDefault);
        // Written only when the lift completes; giving up in Snap or Grab leaves the hero's value
        // alone.
        Hero(hero).loadSizeClass = l.sizeClass;
      }
      return;
    }
    default: return;
  }
}
GUEST_ROUTINE(kLiftUpdateAt, LiftState::Update, guest::Thiscall);

// Passes 1 for keepFirst and leaves the lift record itself, including phase and handle, unchanged.
void LiftState::Exit(X86Context& c, uint32_t self) { kLiftingClearTrackWeights(c, StateOwner(self), 1); }
GUEST_ROUTINE(kLiftExitAt, LiftState::Exit, guest::Thiscall);

}  // namespace hero
