// NpcType05's arena: the fence on three sides of home that shocks a hero who crosses it and
// draws the arc that holds it, the rock fall on a hero who keeps away from the character, and
// the random direction its effects scatter along.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN5FenceArcTemplate = 0x454810, kN5FenceGlowTemplate = 0x4547B8;
constexpr uint32_t kN5FenceStill = 0x2AFA3C;
constexpr uint32_t kN5FenceShockSound = 0x1C8C44;
constexpr uint32_t kN5FenceHeightSlot = 7;
constexpr uint32_t kN5FenceMotionSlot = 34, kN5FenceMotionPush = 4;
// Calls that a full countdown lasts. The starting value also marks the moment of the shock, so
// other code can start an arc without a shock by storing a smaller number.
constexpr int32_t kN5FenceArmed = 90;
constexpr int32_t kN5FenceArcSteps = 20;
constexpr uint32_t kN5RockPack = 0x1B60B4, kN5RockModel = 0x1B60C4, kN5RockSecond = 0x1B60A4;
constexpr uint32_t kN5RockSize = 568;
constexpr uint32_t kN5RockBaseHeight = 0x446694;

GUEST_DATA(NpcType05FenceSouth, 0x454778, 12);
GUEST_DATA(NpcType05FenceWest, 0x454784, 12);
GUEST_DATA(NpcType05FenceEast, 0x454790, 12);
// Bit 1 stands for the east point, bit 2 for the west and bit 4 for the south.
GUEST_GLOBAL(uint8_t, NpcType05FenceBuilt, 0x45479C);

using N5FenceVec = math::Vec3f;

N5FenceVec& N5FenceAt(uint32_t at) { return memory::Ref<N5FenceVec>(at); }
N5FenceVec N5FencePosition(X86Context& c, uint32_t object) { return N5FenceAt(CharMember(c, object, kCharSlotPosition)); }
// The test for 0 must come first, since the state mask is asked of the hero itself.
bool N5FenceSkipped(X86Context& c, uint32_t hero) {
  return hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & kStateOut) != 0;
}

// The fence points, each worked out from home the first time it is needed.
void N5FenceBuild(X86Context& c, uint32_t self) {
  // The points and their bits live in guest globals, so the first home used fixes the fence for
  // every NpcType05, and a home changed later does not move it. With home at (1000, 1000) and w
  // 300, east is x 1300, west x 700 and south y 700.
  const N5FenceVec h = N5(self).home;
  const double w = N3F<0x1B4A54>();
  uint8_t built = NpcType05FenceBuilt.Get();
  if ((built & 1) == 0) {
    built |= 1;
    N5FenceAt(NpcType05FenceEast) = {float(fpu::Round(c, h.x + w)), h.y, h.z};
  }
  if ((built & 2) == 0) {
    built |= 2;
    N5FenceAt(NpcType05FenceWest) = {float(fpu::Round(c, h.x - w)), h.y, h.z};
  }
  if ((built & 4) == 0) {
    built |= 4;
    N5FenceAt(NpcType05FenceSouth) = {h.x, float(fpu::Round(c, h.y - w)), h.z};
  }
  NpcType05FenceBuilt = built;
}

// The point at an object's position raised by the fence's share of its height.
N5FenceVec N5FenceRaised(X86Context& c, uint32_t object) {
  N5FenceVec p = N5FencePosition(c, object);
  const double k = CharSlot<double(uint32_t)>(c, object, kN5FenceHeightSlot);
  p.z = float(fpu::Round(c, p.z + fpu::Round(c, N3F<0x1B4990>() * k)));
  return p;
}

// The hero is thrown back from the character, hurt and knocked down.
void N5FenceShock(X86Context& c, uint32_t self, uint32_t hero) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12), push = frame.Alloc(12);
  const N5FenceVec h = N5FencePosition(c, hero), p = N5FencePosition(c, self);
  // Unlike the drain beam's push, this one keeps the height difference, so a hero above the
  // character is also thrown upward.
  N5FenceAt(v) = {float(fpu::Round(c, h.x - p.x)), float(fpu::Round(c, h.y - p.y)), float(fpu::Round(c, h.z - p.z))};
  math::kVec3fNormalize(c, v, push);
  const double k = N3F<0x1B49F8>();
  const N5FenceVec n = N5FenceAt(push);
  // Scale before the calls below: the component and the hero's motion object are both given this
  // same vector.
  N5FenceAt(push) = {float(fpu::Round(c, n.x * k)), float(fpu::Round(c, n.y * k)), float(fpu::Round(c, n.z * k))};
  components::kAttachTypedComponentD(c, hero, 60, push, 0, 0, 0);
  mainloop::kApplyDamage(c, hero, self, N3F<0x1B58D8>(), N3F<0x1B58D8>(), 0, 0, 0, 0, 0);
  components::kRequestState(c, hero, 4);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, hero, kN5FenceMotionSlot), kN5FenceMotionPush, push);
  audio::kPlaySoundByName(c, kNpcType05Pack, kN5FenceShockSound, hero, 1.0f);
}

// The arc from the hero to the character: twenty steps along the segment, each point shaken
// about the line by an angle that turns with the tick.
void N5FenceArc(X86Context& c, uint32_t self, uint32_t hero) {
  const N5FenceVec a = N5FenceRaised(c, hero);
  const N5FenceVec b = N5FenceRaised(c, self);
  const double f = N3F<0x1B4990>();
  // A step is the whole segment times f, so the step count and f belong together: twenty steps end
  // exactly on the character when f is 0.05. The same constant raises both ends of the arc.
  const N5FenceVec step = {float(fpu::Round(c, fpu::Round(c, b.x - a.x) * f)),
                           float(fpu::Round(c, fpu::Round(c, b.y - a.y) * f)),
                           float(fpu::Round(c, fpu::Round(c, b.z - a.z) * f))};
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12);
  N5FenceVec walk = a;
  for (int32_t k = 0; k < kN5FenceArcSteps; ++k) {
    const double fraction = core::kNextRandomFloat(c, hero);
    // 600 a tick makes a full turn of 65536 in about 109 ticks. The product is taken unsigned so
    // that a large tick wraps instead of overflowing a signed integer.
    const double turn = fpu::Round(c, double(int32_t(600u * uint32_t(state::GameTick.Get()))) + fpu::Round(c, fraction * N3F<0x1BA3A8>()));
    const int32_t angle = fpu::Truncate(turn);
    const double s = float(math::kSinAngle16(c, angle));
    const double co = float(math::kCosAngle16(c, angle));
    const double across = N3F<0x1B4FE0>(), up = N3F<0x1B4DF0>();
    // The walk moves before it emits, so the first point is already one step away from the hero.
    // The shake goes into the emitted point and not into walk, so it does not build up along the
    // line.
    walk = {float(fpu::Round(c, walk.x + step.x)), float(fpu::Round(c, walk.y + step.y)),
            float(fpu::Round(c, walk.z + step.z))};
    N5FenceAt(at) = {float(fpu::Round(c, walk.x + fpu::Round(c, co * across))),
                     float(fpu::Round(c, walk.y + fpu::Round(c, s * across))),
                     float(fpu::Round(c, walk.z + fpu::Round(c, s * up)))};
    script::kEmit(c, kN5FenceArcTemplate, at, kN5FenceStill, 0.0f);
    script::kEmit(c, kN5FenceArcTemplate, at, kN5FenceStill, 0.0f);
    script::kEmit(c, kN5FenceGlowTemplate, at, kN5FenceStill, 0.0f);
    script::kEmit(c, kN5FenceGlowTemplate, at, kN5FenceStill, 0.0f);
  }
}

// Blasts around the hero, then the rocks that fall on it from above.
void N5RockfallOn(X86Context& c, uint32_t self, uint32_t hero) {
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), dir = frame.Alloc(12);
  // Two to five blasts.
  const int32_t n = int32_t(uint32_t(core::kNextRandom(c, self)) & 3) + 2;
  for (int32_t k = 0; k < n; ++k) {
    RandomUnitDirection(c, dir);
    const N5FenceVec h = N5FencePosition(c, hero), u = N5FenceAt(dir);
    const double r = N3F<0x1B4948>();
    N5FenceAt(point) = {float(fpu::Round(c, h.x + fpu::Round(c, u.x * r))),
                        float(fpu::Round(c, h.y + fpu::Round(c, u.y * r))),
                        float(fpu::Round(c, h.z + fpu::Round(c, u.z * r)))};
    // The first blast gets 60 to 65, the second 80 to 85 and the fifth 140 to 145, so the ranges
    // of different blasts do not overlap.
    const int32_t word = int32_t(uint16_t(core::kNextRandom(c, self)) % 6) + 60 + 20 * k;
    components::kAttachDebrisBurstComponent(c, self, word, point, N3F<0x1B49F4>(), 0);
  }
  // The timer restarts between -60 and -119. UpdateRockfall adds 1 a call and needs more than 60,
  // so the next fall is 121 to 180 counted calls away. Resetting it here also keeps the second
  // hero from getting a fall in the same call.
  N5(self).rockfallTimer = -int32_t(uint16_t(core::kNextRandom(c, self)) % 60) - 60;
  // Three rocks for each blast, so 6 to 15 in all.
  for (int32_t j = 0; j < 3 * n; ++j) {
    RandomUnitDirection(c, dir);
    const N5FenceVec h = N5FencePosition(c, hero), v = N5FenceAt(dir);
    const double spread = N3F<0x1B7F50>();
    const float x = float(fpu::Round(c, h.x + fpu::Round(c, v.x * spread)));
    const float y = float(fpu::Round(c, h.y + fpu::Round(c, v.y * spread)));
    // The height starts from a guest global, not from the hero, and changes by a fixed amount with
    // each rock, so the rocks do not share one height.
    const float z = float(fpu::Round(c, fpu::Round(c, double(j) * N3F<0x1B3E48>()) + memory::LoadF32(kN5RockBaseHeight)));
    // A rock that cannot be allocated is left out.
    uint32_t rock = core::kOperatorNew(c, kN5RockSize);
    if (rock == 0) continue;
    rock = components::kConstructUnposed(c, rock, x, y, z, kN5RockPack, kN5RockModel, kN5RockSecond, 1, 0, 0x8102, 0, 1.0f);
    pack_slots::kPackModelObjectActivate(c, rock, 0);
    pack_slots::kActivateWithByte(c, rock, 60);
    // Set one bit and leave the others in the byte as activation left them.
    memory::Store8(rock + 309, memory::Load8(rock + 309) | 4);
    memory::Store8(rock + 387, 1);
  }
}

}  // namespace

uint32_t RandomUnitDirection(X86Context& c, uint32_t out) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  float p[3];
  for (float& k : p) {
    // The product is stored in a float of its own so that it is rounded before the subtraction.
    // One draw is made for each component, in the order x, y, z.
    const float scaled = camera::kRandomFloat(c) * N3F<0x1B4944>();  // mulss, then subss
    k = scaled - N3F<0x1B3D70>();
  }
  *v = {p[0], p[1], p[2]};
  math::kVec3fNormalize(c, v.address, out);
  return out;
}
GUEST_ROUTINE(0x11B14E, RandomUnitDirection, guest::Cdecl);

void NpcType05::CheckFence(X86Context& c, uint32_t self) {
  // State 11 is the defeat; from then on the countdowns stand still and no arc is drawn.
  if (N5(self).state == 11) return;
  // Start from yes unless a sweep is active; a hero found outside then turns it to no. A hero that
  // is absent or out does not count against it.
  N5(self).allInside = N5(self).sweepActive == 0 ? 1 : 0;
  N5FenceBuild(c, self);
  const N5FenceVec e = N5FenceAt(NpcType05FenceEast), w = N5FenceAt(NpcType05FenceWest);
  const N5FenceVec s = N5FenceAt(NpcType05FenceSouth);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    if (N5FenceSkipped(c, hero)) continue;
    const N5FenceVec p = N5FencePosition(c, hero);
    // A hero exactly on a line is still inside, and the side towards larger y has no limit.
    if (!(p.x > e.x || p.x < w.x || p.y < s.y)) continue;
    N5(self).allInside = 0;
    // A running countdown is left alone, so a hero who stays outside is shocked once every 90
    // calls and not on each one. In state 9 the crossing still clears allInside but arms nothing.
    if (N5(self).state != 9 && N5(self).fenceCountdown[i] <= 0) N5(self).fenceCountdown[i] = kN5FenceArmed;
  }
  // This must follow the arming above: a countdown set to 90 in this call is shocked in this call.
  ShockFenceCrossers(c, self);
}
GUEST_ROUTINE(0x11E6B4, NpcType05::CheckFence, guest::Thiscall);

void NpcType05::ShockFenceCrossers(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 2; ++i) {
    const int32_t count = N5(self).fenceCountdown[i];
    // The count drops even for a hero that is absent or out, so such a hero loses that part of the
    // arc. It goes on below zero, which CheckFence treats as ready to arm.
    N5(self).fenceCountdown[i] = count - 1;
    const uint32_t hero = PlayerHero(i);
    if (count < 2 || N5FenceSkipped(c, hero)) continue;
    // True for a count of 90 alone. The arc is then drawn for counts 90 down to 2, which is 89
    // calls.
    if (count - 1 == kN5FenceArmed - 1) N5FenceShock(c, self, hero);
    N5FenceArc(c, self, hero);
  }
}
GUEST_ROUTINE(0x11B77E, NpcType05::ShockFenceCrossers, guest::Thiscall);

void NpcType05::UpdateRockfall(X86Context& c, uint32_t self) {
  if (N5(self).state == 10 || N5(self).state == 11) return;
  // Advanced once a call, outside the loop, so two heroes do not make it run twice as fast.
  N5(self).rockfallTimer += 1;
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    if (hero == 0) continue;
    const double d = DistanceToPlayerHero(c, self, int32_t(i));
    const double h = core::kDistance2D(c, CharMember(c, hero, kCharSlotPosition), N5Field(self, N5(self).home));
    const double t = N5(self).state == 9 ? N3F<0x1B7EFC>() : N3F<0x1B9568>();
    // The hero must be near home yet far from the character, with a different distance limit in
    // state 9. The timer is read again for each hero because N5RockfallOn resets it.
    if (h < N3F<0x1B7F00>() && d > t && !N5FenceSkipped(c, hero) && N5(self).rockfallTimer > 60) {
      N5RockfallOn(c, self, hero);
    }
  }
}
GUEST_ROUTINE(0x11B286, NpcType05::UpdateRockfall, guest::Thiscall);

}  // namespace characters
