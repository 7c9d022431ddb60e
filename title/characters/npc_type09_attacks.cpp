// NpcType09's target search ahead and its close attacks: the three-hit combo, the lunge with
// its follow-up, and the sweep.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_attacks.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/core/link_pairs.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

// The second word of the eight-byte exclusion mask, shared by the three searches; they differ in
// the first word or in the size of the ray.
constexpr uint32_t kN9SearchExcludeHigh = 0x20;
constexpr uint32_t kN9MaxHits = 8;
constexpr uint32_t kN9LightKind = 0x4000001;
constexpr uint32_t kN9HeavyKind = 0x40000001;
constexpr uint32_t kN9SweepKind = 0x10000021;
// Tied to N9ComboTime, which knows three times. Raising this alone would make later hits reuse the
// last time, as any index from 2 upwards returns it.
constexpr int32_t kN9ComboHits = 3;

float N9ComboTime(int32_t i) {
  return i == 0 ? kN9ComboTime0() : i == 1 ? kN9ComboTime1() : kN9ComboTime2();
}

// The shared search: the first object on the ray ahead becomes the target (kept when none).
void N9AcquireTargetAhead(X86Context& c, uint32_t self, uint32_t owner, uint32_t excludeLow, float length,
                          float width) {
  // Gives scratch space on the guest stack, because the routines called here take guest addresses
  // and can't be handed host locals.
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, excludeLow);
  memory::Store32(mask + 4, kN9SearchExcludeHigh);
  // Must be matched by the pop after the cast; a return added between them would leave the
  // exclusions in force for later queries.
  core::kPushQueryExcludeMask(c, mask);
  const uint32_t list = frame.Alloc(4);
  math::kObjectHandleInit(c, list);
  const math::Vec3f p = N10Position(c, owner);
  world::kCastRayAtObjectsDefault(c, p.x, p.y, p.z, N10Heading(c, owner), length, width, 0, kN9MaxHits, list, 0, 0.0f, 1);
  core::kPopQueryExcludeMask(c);
  // Zero means the ray met nothing, and the old target then stays. The node's value has to be
  // taken before kReleaseLinks gives up the list.
  const uint32_t first = memory::Load32(list);
  if (first != 0) {
    math::kObjectHandleSet(c, self + offsetof(NpcType09Attack, target), memory::Ref<core::LinkNode>(first).value);
  }
  math::kReleaseLinks(c, list);
}

void N9AcquireA(X86Context& c, uint32_t self, uint32_t owner) {
  N9AcquireTargetAhead(c, self, owner, 0x820200, kN9SearchLengthA(), kN9SearchWidthA());
}
GUEST_ROUTINE(kNpcType09AcquireTargetAheadAAt, N9AcquireA, Cdecl);
// Differs from A in the mask alone: 0x820200 - 0x800200 = 0x20000, so A excludes one more bit.
void N9AcquireB(X86Context& c, uint32_t self, uint32_t owner) {
  N9AcquireTargetAhead(c, self, owner, 0x800200, kN9SearchLengthA(), kN9SearchWidthA());
}
GUEST_ROUTINE(kNpcType09AcquireTargetAheadBAt, N9AcquireB, Cdecl);
// Same mask as B, but with a length and width of its own; the combo and the lunge call this one on
// each update.
void N9AcquireC(X86Context& c, uint32_t self, uint32_t owner) {
  N9AcquireTargetAhead(c, self, owner, 0x800200, kN9SearchLengthC(), kN9SearchWidthC());
}
GUEST_ROUTINE(kNpcType09AcquireTargetAheadCAt, N9AcquireC, Cdecl);

}  // namespace

// Makes the file-local searches reachable from outside. Any letter other than 'A' or 'B' falls
// through to C.
void N9AttackAcquire(X86Context& c, uint32_t self, uint32_t owner, char copy) {
  if (copy == 'A') {
    N9AcquireA(c, self, owner);
  } else if (copy == 'B') {
    N9AcquireB(c, self, owner);
  } else {
    N9AcquireC(c, self, owner);
  }
}

// Returns 0 without a lookup when the handle is empty, so callers must test the result before
// using it as an object.
uint32_t N9AttackTarget(X86Context& c, uint32_t self) {
  const uint32_t handle = self + offsetof(NpcType09Attack, target);
  return memory::Load32(handle) == 0 ? 0 : core::kObjectHandleGet(c, handle);
}

// Turns the owner by up to one step of rate and reports the owner-to-target difference. Without a
// target it returns false and leaves *direction untouched, so the caller has to look at the result
// before trusting the vector.
bool N9AttackAim(X86Context& c, uint32_t self, uint32_t owner, float rate, math::Vec3f* direction) {
  const uint32_t target = N9AttackTarget(c, self);
  if (target == 0) return false;
  const math::Vec3f from = N10Position(c, owner);
  const math::Vec3f to = N10Position(c, target);
  const math::Vec3f d = {to.x - from.x, to.y - from.y, to.z - from.z};
  NpcType09::TurnTowardsDirection(c, owner, d.x, d.y, d.z, rate);
  if (direction != nullptr) *direction = d;
  return true;
}

// Replaces endTick on every call, so playing a second clip from inside an attack prolongs that
// attack by the new clip's length.
void N9AttackPlay(X86Context& c, uint32_t self, uint32_t owner, uint32_t item, float blendIn, float blendOut) {
  animation::kAnimationPlayerPlay(c, N10Player(c, owner), item, blendIn, blendOut, 0x800);
  memory::Ref<NpcType09Attack>(self).endTick = state::GameTick.Get() + int32_t(animation::kAnimationLength(c, item));
}

// The player's test yields 0 when the marker has fired, hence the comparison. Callers rule out
// marker 0 first, since that stands for no marker.
bool N9MarkerFired(X86Context& c, uint32_t owner, uint32_t item, uint32_t marker) {
  return animation::kAnimationPlayerTestMarker(c, N10Player(c, owner), item, marker, 1) == 0;
}

namespace {

// Measures on the ground plane: a difference of (3, 4, 10) gives 9 + 16 = 25, and the 10 in height
// plays no part. The limit is a square too, which spares a root, and a distance exactly at it is
// out of reach. Each step is rounded separately; merging them could change results close to the
// limit.
bool N9InReach(X86Context& c, const math::Vec3f& d) {
  const double sq = fpu::Round(c, fpu::Round(c, double(d.x) * double(d.x)) + fpu::Round(c, double(d.y) * double(d.y)));
  return sq < double(kN9ReachSq());
}

}  // namespace

// Combo.

void NpcType09ComboAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  // Drops the target of an earlier run; a search that finds nothing keeps the old one, which could
  // otherwise be hit again.
  math::kObjectHandleSet(c, self + offsetof(NpcType09Attack, target), 0);
  NpcType09ComboAttack& a = memory::Ref<NpcType09ComboAttack>(self);
  a.base.endTick = 0;
  a.hitIndex = 0;
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN9PackName, kN9ComboAnimation);
  memory::Ref<NpcType09ComboAttack>(self).animation = item;
  N9AttackPlay(c, self, owner, item, kN9ComboBlend(), kN9ComboBlend());
  const uint32_t marker = animation::kAnimationClipAddMarker(c, item, N9ComboTime(0), 3);
  NpcType09ComboAttack& b = memory::Ref<NpcType09ComboAttack>(self);
  b.marker = marker;
  // Goes from 0 to 1: the first marker is set, so the combo now waits for hit 1.
  b.hitIndex += 1;
}
GUEST_ROUTINE(kNpcType09ComboEnterAt, NpcType09ComboAttack::Enter, Thiscall);

// Searches, turns, then tests the marker, and returns 1 while the clip runs. Traced through:
// marker 1 fires with hitIndex 1 and deals light damage, marker 2 does the same with hitIndex 2,
// and marker 3 with hitIndex 3 deals heavy damage and leaves no marker.
uint8_t NpcType09ComboAttack::Update(X86Context& c, uint32_t self, uint32_t owner) {
  N9AcquireC(c, self, owner);
  math::Vec3f d{};
  const bool aimed = N9AttackAim(c, self, owner, kN9TurnRate(), &d);
  const NpcType09ComboAttack& a = memory::Ref<NpcType09ComboAttack>(self);
  if (a.marker != 0 && N9MarkerFired(c, owner, a.animation, a.marker)) {
    // aimed comes first because d stays zero without a target, and a zero distance would count as
    // within any positive reach.
    if (aimed && N9AttackTarget(c, self) != 0 && N9InReach(c, d)) {
      const bool heavy = memory::Ref<NpcType09ComboAttack>(self).hitIndex == kN9ComboHits;
      const float amount = heavy ? kN9HeavyDamage() : kN9LightDamage();
      mainloop::kApplyDamage(c, N9AttackTarget(c, self), owner, amount, amount, heavy ? kN9HeavyKind : kN9LightKind, 0, 0, 0,
                     0);
    }
    NpcType09ComboAttack& b = memory::Ref<NpcType09ComboAttack>(self);
    // Runs whether or not the hit landed, so a miss doesn't stop the combo. hitIndex is used
    // before it is raised: at 1 it picks the second time.
    if (b.hitIndex < kN9ComboHits) {
      const uint32_t marker = animation::kAnimationClipAddMarker(c, b.animation, N9ComboTime(b.hitIndex), 3);
      NpcType09ComboAttack& e = memory::Ref<NpcType09ComboAttack>(self);
      e.marker = marker;
      e.hitIndex += 1;
    } else {
      b.marker = 0;
    }
  }
  return state::GameTick.Get() < memory::Ref<NpcType09Attack>(self).endTick ? 1 : 0;
}
GUEST_ROUTINE(kNpcType09ComboUpdateAt, NpcType09ComboAttack::Update, Thiscall);

// Lunge.

void NpcType09LungeAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  math::kObjectHandleSet(c, self + offsetof(NpcType09Attack, target), 0);
  memory::Ref<NpcType09Attack>(self).endTick = 0;
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN9PackName, kN9LungeAnimation);
  memory::Ref<NpcType09LungeAttack>(self).animation = item;
  N9AttackPlay(c, self, owner, item, kN9LungeBlend(), kN9LungeBlend());
  const uint32_t marker = animation::kAnimationClipAddMarker(c, item, 1.0f, 3);
  memory::Ref<NpcType09LungeAttack>(self).marker = marker;
  // Cleared here because a run cut short after its hit would otherwise leave the flag set for the
  // next one.
  memory::Ref<NpcType09LungeAttack>(self).hitLanded = 0;
}
GUEST_ROUTINE(kNpcType09LungeEnterAt, NpcType09LungeAttack::Enter, Thiscall);

// Besides aiming and striking once, this carries the owner along with the animation. It returns 0
// only when a clip has ended and no follow-up is due.
uint8_t NpcType09LungeAttack::Update(X86Context& c, uint32_t self, uint32_t owner) {
  N9AcquireC(c, self, owner);
  math::Vec3f d{};
  const bool aimed = N9AttackAim(c, self, owner, kN9TurnRate(), &d);
  const NpcType09LungeAttack& a = memory::Ref<NpcType09LungeAttack>(self);
  if (a.marker != 0 && N9MarkerFired(c, owner, a.animation, a.marker)) {
    if (aimed && N9InReach(c, d)) {
      mainloop::kApplyDamage(c, N9AttackTarget(c, self), owner, kN9HeavyDamage(), kN9HeavyDamage(), kN9HeavyKind, 0, 0, 0, 0);
      memory::Ref<NpcType09LungeAttack>(self).hitLanded = 1;
    }
    // Cleared on a miss as well, so there is one chance to hit per lunge, and the follow-up clip
    // causes no damage from here.
    memory::Ref<NpcType09LungeAttack>(self).marker = 0;
  }
  {
    guest::StackFrame frame(c);
    auto motion = frame.New<math::Vec3f>();
    const uint32_t part = members::kGetAnimatedPart(c, CharMember(c, owner, kN10SlotModel));
    // The heading is read after N9AttackAim has turned the owner, so the step follows the new
    // direction. This runs on every update, during the follow-up too, and goes through the
    // collision move instead of writing the position.
    members::kGetMotion(c, part, motion.address, N10Heading(c, owner));
    core::kMoveWithCollision(c, owner, motion.address, 0, 0, 0, 0);
  }
  if (state::GameTick.Get() < memory::Ref<NpcType09Attack>(self).endTick) return 1;
  if (memory::Ref<NpcType09LungeAttack>(self).hitLanded == 0) return 0;
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN9PackName, kN9LungeFollowUpAnimation);
  N9AttackPlay(c, self, owner, item, kN9FollowUpBlend(), kN9FollowUpBlend());
  // Without this the follow-up would start over each time its clip ended, and the attack would
  // never return 0.
  memory::Ref<NpcType09LungeAttack>(self).hitLanded = 0;
  return 1;
}
GUEST_ROUTINE(kNpcType09LungeUpdateAt, NpcType09LungeAttack::Update, Thiscall);

// Sweep.

void NpcType09SweepAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN9PackName, kN9SweepAnimation);
  memory::Ref<NpcType09SweepAttack>(self).animation = item;
  N9AttackPlay(c, self, owner, item, kN9SweepBlend(), kN9SweepBlend());
  const uint32_t marker = animation::kAnimationClipAddMarker(c, item, kN9SweepOnTime(), 3);
  memory::Ref<NpcType09SweepAttack>(self).marker = marker;
  memory::Ref<NpcType09SweepAttack>(self).sweeping = 0;
  // The sweep's Update neither searches nor aims; the flag tells the rest of the NPC about the
  // sweep through the owner.
  N9(owner).noTurn = 1;
}
GUEST_ROUTINE(kNpcType09SweepEnterAt, NpcType09SweepAttack::Enter, Thiscall);

uint8_t NpcType09SweepAttack::Update(X86Context& c, uint32_t self, uint32_t owner) {
  const NpcType09SweepAttack& a = memory::Ref<NpcType09SweepAttack>(self);
  if (a.marker != 0 && N9MarkerFired(c, owner, a.animation, a.marker)) {
    NpcType09SweepAttack& b = memory::Ref<NpcType09SweepAttack>(self);
    // Cleared before the toggle. The first firing turns sweeping from 0 to 1 and stores the marker
    // for switching off; the second turns it back to 0 and leaves no marker, so there is no third.
    b.marker = 0;
    b.sweeping = b.sweeping == 0 ? 1 : 0;
    if (b.sweeping == 1) {
      const uint32_t marker = animation::kAnimationClipAddMarker(c, b.animation, kN9SweepOffTime(), 3);
      memory::Ref<NpcType09SweepAttack>(self).marker = marker;
    }
  }
  // Follows the toggle, so the ray is cast on the very update that switches the sweep on, and no
  // longer on the one that switches it off. An object that stays in the ray gets a damage call on
  // each update between: ten updates, ten calls.
  if (memory::Ref<NpcType09SweepAttack>(self).sweeping == 1) {
    guest::StackFrame frame(c);
    const uint32_t list = frame.Alloc(4);
    math::kObjectHandleInit(c, list);
    const math::Vec3f p = N10Position(c, owner);
    components::kCastRayAtObjects(c, p.x, p.y, p.z, N10Heading(c, owner), kN9SweepLength(), kN9SweepWidth(), 0, kN9MaxHits, list,
                        0, 0.0f, 1, 0, 0);
    for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
      const float amount = kN9SweepDamage();
      mainloop::kApplyDamage(c, memory::Ref<core::LinkNode>(node).value, owner, amount, amount, kN9SweepKind, 0, 0, 0, 0);
    }
    // Comes after the walk, as the loop still reads the next link from the nodes.
    math::kReleaseLinks(c, list);
  }
  // The clip's end decides, not the second marker, so the attack goes on without damage after
  // sweeping has returned to 0.
  return state::GameTick.Get() < memory::Ref<NpcType09Attack>(self).endTick ? 1 : 0;
}
GUEST_ROUTINE(kNpcType09SweepUpdateAt, NpcType09SweepAttack::Update, Thiscall);

}  // namespace characters
