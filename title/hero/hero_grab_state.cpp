// The grab: the grabbable character in front of the hero that it is strong enough for, the snap
// against it, the grab at the animation's moment and the hero standing again holding it.

#include "title/hero/hero_grab_state.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Takes the three keys by value, two words each, in the order table, row, column.
constexpr Entry<0x45381, Cdecl,
                int32_t(uint32_t k1a, uint32_t k1b, uint32_t k2a, uint32_t k2b, uint32_t k3a, uint32_t k3b)>
    kGrabGetIntByKeys;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kGrabAtan2Angle16;
constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kGrabRumbleAll;

// These values are fetched from their image addresses by the call, which is why each use has
// parentheses.
constexpr guest::ImageConstant<float, 0x1B83D4> kGrabRayLength;
constexpr guest::ImageConstant<float, 0x1B478C> kGrabRayWidth;
constexpr guest::ImageConstant<float, 0x1B4994> kGrabHeightReach;
constexpr guest::ImageConstant<float, 0x1B4948> kGrabTrialScale;
// Compared with a squared distance, so it is the square of the allowed gap. The height slack below
// is compared with a plain difference.
constexpr guest::ImageConstant<float, 0x1B3D70> kGrabArrivedSlack;
constexpr guest::ImageConstant<float, 0x1B49E0> kGrabHeightSlack;
constexpr guest::ImageConstant<float, 0x1B4944> kGrabSpeed;
constexpr guest::ImageConstant<float, 0x1B4FD4> kGrabMoveSlack;
constexpr guest::ImageConstant<float, 0x1B4788> kGrabRumble;
constexpr guest::ImageConstant<float, 0x1B49FC> kGrabFinishSpeed;
constexpr guest::ImageConstant<float, 0x1BD348> kGrabHeavyFinishSpeed;

constexpr uint32_t kGrabKeyTable = 0x1B4CC8, kGrabKeyGrabbable = 0x1BD34C, kGrabKeyStrength = 0x1BD2C4;
constexpr uint32_t kGrabSoundFormat = 0x1BD000;
constexpr uint32_t kGrabGenerator = 0x2AFA28;
// Offset of the hero byte whose bit 4 marks the moment that phases 1 and 3 of Update wait for.
constexpr uint32_t kGrabFlagsHigh = 171;
// An entry's offset is 4 + 8 * entry: 38 gives 308.
constexpr int32_t kGrabEntry = 38, kGrabHeavyEntry = 39, kGrabFinishEntry = 40;  // +308, +316, +324

GrabRecord& Grab(uint32_t self) { return memory::Ref<GrabRecord>(self); }
// Calls a virtual slot without arguments and returns the whole result register. The caller decides
// what it is: an address for slot 1, a heading cut to 16 bits for slot 3, a part for 36 to 38.
uint32_t GrabSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}
// The attachment part's busy test (slot 9) answers a byte: the rest of the result register is not
// its answer.
bool GrabPartBusy(X86Context& c, uint32_t part) {
  return guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(part, 9), part) != 0;
}
double GrabFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(object, slot), object);
}
// Copies the position out of guest memory, so a value taken before a move can still be used to put
// the hero back.
Vec3f GrabPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(GrabSlot(c, object, 1)); }
// The callee takes an address, so the position is first written to a guest stack frame that lasts
// for this call.
void GrabPlace(X86Context& c, uint32_t object, const Vec3f& p) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12);
  memory::Ref<Vec3f>(at) = p;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(object, 0), object, at);
}
// The handle holds a link node, with the object at offset 12. Callers must expect 0, both for an
// empty handle and for a node without an object.
uint32_t GrabTarget(uint32_t self) {
  const uint32_t node = memory::Load32(self + offsetof(GrabRecord, handle));
  return node != 0 ? memory::Load32(node + 12) : 0;
}

// Turns the three names into eight-byte keys and asks the database whether the entry exists before
// reading it. That keeps a missing entry apart from a stored 0; on false, the value is left
// untouched.
bool GrabEntry(X86Context& c, uint32_t name, uint32_t column, int32_t* value) {
  guest::StackFrame frame(c);
  const uint32_t col = frame.Alloc(8), row = frame.Alloc(8), table = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, col, column);
  script::kKeyedLookupSingletonLookup(c, row, name);
  script::kKeyedLookupSingletonLookup(c, table, kGrabKeyTable);
  const uint32_t db = core::kTextDatabaseInstance(c);
  if (guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, StateVirtual(db, 15), db, table,
                                                                               row, col) == 0) {
    return false;
  }
  *value = kGrabGetIntByKeys(c, memory::Load32(table), memory::Load32(table + 4), memory::Load32(row),
                             memory::Load32(row + 4), memory::Load32(col), memory::Load32(col + 4));
  return true;
}

// Tests the height band first, then the table entries, then the object's part. The grabbable entry
// must exist and be 1, while a missing strength entry sets no limit.
bool GrabAccepts(X86Context& c, uint32_t hero, uint32_t o) {
  const double k = kGrabHeightReach();
  const double hz = GrabPosition(c, hero).z, oz = GrabPosition(c, o).z;
  if (!(fpu::Round(c, oz - k) <= hz && hz <= fpu::Round(c, oz + k))) return false;
  const uint32_t name = memory::Load32(o + 44);
  int32_t value = 0;
  if (!GrabEntry(c, name, kGrabKeyGrabbable, &value) || value != 1) return false;
  // With a lift class of 1, a strength of 1 is accepted and 2 refused.
  if (GrabEntry(c, name, kGrabKeyStrength, &value) && value > int32_t(Hero(hero).liftClass)) return false;
  const uint32_t part = GrabSlot(c, o, 37);
  return (GrabSlot(c, part, 2) & 1) != 0 && !GrabPartBusy(c, part);
}

void GrabSound(X86Context& c, uint32_t hero) {
  // Unsigned arithmetic wraps at 32 bits. The new state is stored at once, so the generator
  // advances even when no sound follows.
  const uint32_t state = memory::Load32(kGrabGenerator) * 1664525u + 1013904223u;
  memory::Store32(kGrabGenerator, state);
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(32);
  // The upper half of the state picks variant 1, 2 or 3: an upper half of 5 gives 1 + 5 % 3 = 3.
  crt::kSprintf(c, name, kGrabSoundFormat, int32_t(1 + (state >> 16) % 3));
  if (memory::Load8(name) == 0) return;
  const uint32_t item =
      core::FindExpectedSample(c, "hero", memory::Load32(memory::Load32(hero + kHeroAnimationTableField)), name);
  if (item == 0) return;
  const Vec3f at = GrabPosition(c, hero);
  audio::kPlaySoundAtAt6C759(c, item, at.x, at.y, at.z, 1.0f);
}

// Tracks are 32 bytes apart and the signed count selects the last one: a count of 2 means the byte
// 64 past the count. The count is read at the call, so this has to run before another animation is
// pushed.
void ClearTopTrackBit(uint32_t hero) {
  const uint32_t top = hero + kHeroTrackCount + 32 * uint32_t(int8_t(memory::Load8(hero + kHeroTrackCount)));
  memory::Store8(top, uint8_t(memory::Load8(top) & ~4u));
}

}  // namespace

// Casts a ray from the given point along the heading and returns the first object in the list that
// GrabAccepts takes, or 0. The contact point and normal are written only on success and only if
// both addresses are nonzero.
uint32_t GrabState::FindGrabCandidate(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                      uint32_t contact, uint32_t normal) {
  const uint32_t hero = StateOwner(self);
  const uint32_t holder = GrabSlot(c, hero, 36);
  // No search is made in hover mode or while the hero's holder part answers nonzero in slot 6.
  if (guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(holder, 6), holder) != 0 ||
      Hero(hero).hoverMode != 0) {
    return 0;
  }
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4);
  // The head starts at zero so that a cast without hits leaves an empty list for the loop and the
  // release.
  memory::Store32(list, 0);
  world::kCastRayAtObjectsDefault(c, x, y, z, int32_t(int16_t(heading)), kGrabRayLength(), kGrabRayWidth(), 0, 0, list, 0, 0.0f, 1);
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    if (o == 0 || !GrabAccepts(c, hero, o)) continue;
    if (contact != 0 && normal != 0) {
      const Vec3f p = GrabPosition(c, o);
      // The normal points from the object to the search point, and the contact lies on it at the
      // object's radius. With the hero at x = 8, the object at x = 4 and a radius of 2, the normal
      // is 1 and the contact x = 6.
      memory::Ref<Vec3f>(normal) = {float(fpu::Round(c, double(x) - p.x)), float(fpu::Round(c, double(y) - p.y)),
                                    float(fpu::Round(c, double(z) - p.z))};
      math::kVec3Normalize(c, normal);
      const double r = GrabFloat(c, o, 5);
      const Vec3f b = memory::Ref<Vec3f>(normal);
      memory::Ref<Vec3f>(contact) = {float(fpu::Round(c, p.x + fpu::Round(c, b.x * r))),
                                     float(fpu::Round(c, p.y + fpu::Round(c, b.y * r))),
                                     float(fpu::Round(c, p.z + fpu::Round(c, b.z * r)))};
    }
    // Both ways out after the cast release the list. The object was read from its node before
    // this, so it can still be returned.
    math::kReleaseLinks(c, list);
    return o;
  }
  math::kReleaseLinks(c, list);
  return 0;
}
GUEST_ROUTINE(kGrabFindCandidateAt, GrabState::FindGrabCandidate, guest::Thiscall);

// Answers whether a candidate can really be reached by moving the hero there with collision and
// then putting it back. It returns the object or 0, and the hero's position is the same afterwards
// in either case.
uint32_t GrabState::FindReachableCandidate(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  guest::StackFrame frame(c);
  const uint32_t a = frame.New<Vec3f>().address, b = frame.New<Vec3f>().address;
  const Vec3f at = GrabPosition(c, hero);
  const uint32_t o = FindGrabCandidate(c, self, at.x, at.y, at.z, int16_t(GrabSlot(c, hero, 3)), a, b);
  if (o == 0 || Hero(hero).noCandidates != 0) return 0;
  // The standing spot against the character, and a trial move there.
  const double r = GrabFloat(c, hero, 5);
  const Vec3f av = memory::Ref<Vec3f>(a), bv = memory::Ref<Vec3f>(b);
  // The standing spot is one hero radius beyond the contact: contact 6 and radius 1 give x = 7.
  // Height comes from the contact alone. Each operation is rounded by itself, so regrouping the
  // terms can change the result.
  const Vec3f p = {float(fpu::Round(c, av.x + fpu::Round(c, bv.x * r))),
                   float(fpu::Round(c, av.y + fpu::Round(c, bv.y * r))), av.z};
  const Vec3f cpos = GrabPosition(c, hero);
  const uint32_t gap = frame.Alloc(12);
  memory::Ref<Vec3f>(gap) = {float(fpu::Round(c, double(p.x) - cpos.x)), float(fpu::Round(c, double(p.y) - cpos.y)),
                             0.0f};
  // The horizontal way must be shorter than two hero radii. From x = 8 to 7 the gap is 1, under
  // the limit of 2; from x = 10 it would be 3 and refused.
  if (!(mainloop::kVec2fNorm(c, gap) < fpu::Round(c, 2.0 * r))) return 0;
  const double scale = kGrabTrialScale();
  const uint32_t step = frame.Alloc(12);
  memory::Ref<Vec3f>(step) = {float(fpu::Round(c, fpu::Round(c, double(p.x) - cpos.x) * scale)),
                              float(fpu::Round(c, fpu::Round(c, double(p.y) - cpos.y) * scale)),
                              float(fpu::Round(c, fpu::Round(c, double(p.z) - cpos.z) * scale))};
  core::kMoveWithCollision(c, hero, step, 0, 0, 0, 1);
  const Vec3f e = GrabPosition(c, hero);
  // The end point has been copied, so the hero goes back before the result is judged, and neither
  // return leaves it displaced.
  GrabPlace(c, hero, cpos);
  const double dx = fpu::Round(c, double(e.x) - p.x), dy = fpu::Round(c, double(e.y) - p.y);
  // A wall or ledge that stops the trial shows up as distance left over, judged separately for the
  // plane and for height.
  if (fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) <= kGrabArrivedSlack() &&
      std::fabs(fpu::Round(c, double(e.z) - p.z)) <= kGrabHeightSlack()) {
    return o;
  }
  return 0;
}
GUEST_ROUTINE(kGrabFindReachableAt, GrabState::FindReachableCandidate, guest::Thiscall);

// A second guest entry that runs the whole search again from its start.
uint32_t GrabState::FindReachableCandidateContinued(X86Context& c, uint32_t self) {
  return FindReachableCandidate(c, self);
}
GUEST_ROUTINE(kGrabFindReachableRestAt, GrabState::FindReachableCandidateContinued, guest::Thiscall);

// Runs one phase per call: 0 finds and snaps, 1 waits for the grab moment, 2 plays the extra
// animation for size class 2, and 3 finishes. Any other phase value does nothing.
void GrabState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  GrabRecord& g = Grab(self);
  switch (g.phase) {
    case 0: {
      guest::StackFrame frame(c);
      const uint32_t a = frame.New<Vec3f>().address, b = frame.New<Vec3f>().address;
      const Vec3f at = GrabPosition(c, hero);
      const uint32_t o = FindGrabCandidate(c, self, at.x, at.y, at.z, int16_t(GrabSlot(c, hero, 3)), a, b);
      // The search is made anew here, so an earlier answer from FindReachableCandidate isn't
      // relied on. Without a free target the hero returns to its previous state.
      if (o == 0 || GrabPartBusy(c, GrabSlot(c, o, 37))) {
        components::kRequestState(c, hero, kPreviousStateRequest);
        return;
      }
      const double r = GrabFloat(c, hero, 5);
      const Vec3f av = memory::Ref<Vec3f>(a), bv = memory::Ref<Vec3f>(b);
      const Vec3f target = {float(fpu::Round(c, av.x + fpu::Round(c, bv.x * r))),
                            float(fpu::Round(c, av.y + fpu::Round(c, bv.y * r))), av.z};
      // The normal points from the object to the hero, so both parts are negated to face the
      // object.
      const int32_t face = kGrabAtan2Angle16(c, -bv.y, -bv.x);
      const Vec3f start = GrabPosition(c, hero);
      const double scale = kGrabTrialScale();
      const uint32_t step = frame.Alloc(12);
      memory::Ref<Vec3f>(step) = {float(fpu::Round(c, fpu::Round(c, double(target.x) - start.x) * scale)),
                                  float(fpu::Round(c, fpu::Round(c, double(target.y) - start.y) * scale)),
                                  float(fpu::Round(c, fpu::Round(c, double(target.z) - start.z) * scale))};
      // The same move as in the trial, but this time the hero stays where it ends unless the
      // arrival test fails.
      core::kMoveWithCollision(c, hero, step, 0, 0, 0, 0);
      const Vec3f e = GrabPosition(c, hero);
      const double dx = fpu::Round(c, double(e.x) - target.x), dy = fpu::Round(c, double(e.y) - target.y);
      if (!(fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) <= kGrabArrivedSlack() &&
            std::fabs(fpu::Round(c, double(e.z) - target.z)) <= kGrabHeightSlack())) {
        GrabPlace(c, hero, start);
        components::kRequestState(c, hero, kPreviousStateRequest);
        return;
      }
      // Turning waits until the arrival test has passed, so a failed snap keeps the old heading as
      // well as the old position.
      guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, StateVirtual(hero, 2), hero, face);
      core::kLinkPair(c, self + offsetof(GrabRecord, handle), o + 32, o);
      const Vec3f p = GrabPosition(c, o);
      // Keeps the object's place at the snap; phase 1 measures against it to see whether the
      // object has moved away.
      g.reached[0] = p.x, g.reached[1] = p.y, g.reached[2] = p.z;
      animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kGrabEntry), 0.0f, 0x806);
      const int32_t index = PlayerSlotOf(Hero(hero).player).heroIndex;
      uint32_t bit = 0;
      // Hero indices 11 and 12 add bit 1, index 3 does so only when the option is 11, and index 9
      // adds bit 2. The others skip the part's calls. Existing flags are kept by the OR.
      if (index == 11 || index == 12 || (index == 3 && session::kParseGlobalNumberOption(c) == 11)) bit = 1;
      if (index == 9) bit = 2;
      if (bit != 0) {
        const uint32_t part = GrabSlot(c, hero, 38);
        const uint32_t flags = GrabSlot(c, part, 7);
        guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(part, 8), part, flags | bit);
      }
      g.phase = 1;
      return;
    }
    case 1: {
      components::kUpdateAnimation(c, hero, kGrabSpeed());
      kMoveStep(c, hero, 5, pad, 0);
      // Until the animation sets this bit, each call only advances the animation and the movement.
      if ((memory::Load8(hero + kGrabFlagsHigh) & 4) == 0) return;
      const uint32_t t = GrabTarget(self);
      // The object may have gone or moved since phase 0. The null test comes first because the
      // distance needs a call on the object.
      bool usable = t != 0 && math::kVec3Distance(c, self + offsetof(GrabRecord, reached), GrabSlot(c, t, 1)) <
                                  kGrabMoveSlack();
      if (usable) {
        const uint32_t part = GrabSlot(c, t, 37);
        const uint32_t holder = GrabSlot(c, t, 36);
        // Repeats the part checks of GrabAccepts, which may no longer hold, and also requires that
        // the target's own holder answers zero in slot 6.
        usable = (GrabSlot(c, part, 2) & 1) != 0 && !GrabPartBusy(c, part) &&
                 guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, StateVirtual(holder, 6), holder) == 0;
      }
      if (!usable) {
        // Unlike a failure in phase 0, this asks for the default state and leaves the hero at the
        // snapped spot.
        components::kRequestState(c, hero, kStateDefault);
        return;
      }
      members::kShatterByHero(c, t);
      const uint32_t holder = GrabSlot(c, hero, 36);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, StateVirtual(holder, 3), holder, hero, t);
      kRequestSubState(c, hero, 4);
      // Stored in the record because phases 2 and 3 work from it and don't look at the target
      // again.
      g.sizeClass = int32_t(GrabSlot(c, t, 9));
      const int32_t index = PlayerSlotOf(Hero(hero).player).heroIndex;
      if (components::kIsTypeCodeFiveSevenOrEight(c, index) != 0) {
        components::kAttachHeroCueComponent(c, hero, g.sizeClass);
      } else if (index == 6) {
        components::kAttachJetComponent(c, hero);
      }
      GrabSound(c, hero);
      // Grows with the size class: class 0 gives one unit of rumble and class 2 gives three.
      kGrabRumbleAll(c, float(fpu::Round(c, fpu::Round(c, double(g.sizeClass) + 1.0) * kGrabRumble())), 0);
      ClearTopTrackBit(hero);
      // Only size class 2 passes through phase 2; the others start the finishing animation at
      // once.
      if (g.sizeClass == 2) {
        animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kGrabHeavyEntry), 0.0f, 0x803);
        g.phase = 2;
      } else {
        animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kGrabFinishEntry), 0.0f, 0x806);
        g.phase = 3;
      }
      return;
    }
    case 2: {
      const uint16_t events = components::kUpdateAnimation(c, hero, 1.0f);
      kMoveStep(c, hero, 5, pad, 0);
      // Event bit 0x10 ends the heavy animation and starts the same finishing animation the
      // lighter classes use.
      if (events & 0x10) {
        animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kGrabFinishEntry), 0.0f, 0x806);
        g.phase = 3;
      }
      return;
    }
    case 3: {
      // The size class also sets the finishing speed, so class 2 has its own here.
      components::kUpdateAnimation(c, hero, g.sizeClass == 2 ? kGrabHeavyFinishSpeed() : kGrabFinishSpeed());
      kMoveStep(c, hero, 5, pad, 0);
      if ((memory::Load8(hero + kGrabFlagsHigh) & 4) == 0) return;
      ClearTopTrackBit(hero);
      kSetMoveTracks(c, hero);
      components::kRequestState(c, hero, kStateDefault);
      // Hands the size class from this state's record to the hero itself, and the hit count starts
      // at zero for the new load.
      Hero(hero).loadSizeClass = g.sizeClass;
      Hero(hero).heavyHits = 0;
      return;
    }
    default: return;
  }
}
GUEST_ROUTINE(kGrabUpdateAt, GrabState::Update, guest::Thiscall);

}  // namespace hero
