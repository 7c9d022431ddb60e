/*
 * Runs a hero's dash strike as a component that Update drives through phases: a wind-up, then a
 * pursuit of the target or a straight dash without one, with a recovery after the pursuit's
 * strike. Deadlines are absolute game ticks kept in the component, and the meaning of timer and
 * strikeTick changes with the phase. A step may delete the component in the middle of an update,
 * so nothing may read its fields after that. While the component lives, its target carries a mark
 * in its AI flags, set by Construct and cleared by Destroy.
 */
#include "title/powers/dash_strike_component.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/powers/power_components.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

// Its result is compared with a sum of radii in the dash loops, so it serves as a length and not
// as a square.
constexpr guest::Entry<0x49D83, guest::Thiscall, float(uint32_t self)> kDashNorm2;

constexpr guest::ImageConstant<float, 0x1B4A24> kDashWindUpBlend;
// Serves three purposes: the width of the trails, the closing arguments of the wide ones, and the
// blend of the strike animation in Pursue. Changing it affects them all.
constexpr guest::ImageConstant<float, 0x1B49C0> kDashTrailWidth;
constexpr guest::ImageConstant<float, 0x1B4790> kDashStickOut;
constexpr guest::ImageConstant<float, 0x1B4984> kDashFullTurn;
constexpr guest::ImageConstant<float, 0x1B7B44> kDashToAngle16;
constexpr guest::ImageConstant<float, 0x1B4A54> kDashBlockReach;
constexpr guest::ImageConstant<float, 0x1B4948> kDashStepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B47FC> kDashMinusOne;
constexpr guest::ImageConstant<float, 0x1B3D70> kDashOne;
constexpr guest::ImageConstant<float, 0x1B4944> kDashTrailReach;
constexpr guest::ImageConstant<float, 0x1BD8D8> kDashBehindAngle;
constexpr guest::ImageConstant<float, 0x1B7F50> kDashForwardReach;
// These words hold the address of a name and must be loaded first, unlike kDashBlockerName, which
// is itself the address handed to the string comparison.
constexpr uint32_t kDashWindUpName = 0x1E39B0, kDashSoundName = 0x1E39B8;  // image words holding names
constexpr uint32_t kDashStrikeName = 0x1E39AC, kDashEndName = 0x1E39B4;
constexpr uint32_t kDashBlockerName = 0x1BDC30, kDashAfterImage = 0x44BCB0;
// The first and third masks apply to the low half of the 64-bit state, kDashBlockerHigh to the
// high half.
constexpr uint32_t kDashStateGone = 0x800000, kDashBlockerHigh = 0x200, kDashFineShape = 0x2000;
constexpr int32_t kDashBlockerCapacity = 32, kDashSoundGap = 21;
constexpr uint32_t kDashObjectName = 44;
constexpr uint32_t kDashModifierBinding = 0x2C43B8, kDashButton0Binding = 0x2C43F8, kDashButton1Binding = 0x2C43F0,
                   kDashButton2Binding = 0x2C43E8;
constexpr uint32_t kDashTint = 0x64323232;
constexpr uint32_t kDashHeroPackRecord = 608, kDashHeroAnimationPlayer = 164, kDashHeroPlayerSlot = 872;
constexpr uint32_t kDashPositionSlot = 1, kDashSetHeadingSlot = 2, kDashAiSlot = 35, kDashAiFlagsGetSlot = 4,
                   kDashAiFlagsSetSlot = 5, kDashRenderPartSlot = 38, kDashTintSlot = 10, kDashTurnTowardsSlot = 47;

DashStrikeComponent& Dash(uint32_t self) { return memory::Ref<DashStrikeComponent>(self); }
uint32_t DashSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
uint32_t DashHero(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + uint32_t(offsetof(DashStrikeComponent, owner)));
}
// Ask this before DashTarget: callers go straight on to make virtual calls on what DashTarget
// returns.
bool DashHasTarget(X86Context& c, uint32_t self) {
  return components::kObjectHandleDiffers(c, self + uint32_t(offsetof(DashStrikeComponent, target)), 0) != 0;
}
uint32_t DashTarget(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + uint32_t(offsetof(DashStrikeComponent, target)));
}
// Sets or clears bit 0 of the target's AI flags word.
void DashMarkTarget(X86Context& c, uint32_t self, bool on) {
  const uint32_t ai = DashSlot(c, DashTarget(c, self), kDashAiSlot);
  const uint32_t flags = DashSlot(c, ai, kDashAiFlagsGetSlot);
  // A read, change and write-back that leaves the other bits alone: 6 becomes 7 when marking and 6
  // again when clearing. The earlier state of bit 0 is not remembered.
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(ai, kDashAiFlagsSetSlot), ai,
                                                           on ? flags | 1u : flags & 0xFFFFFFFEu);
}
// Returns the animation's length, which callers add to the current tick to get a deadline.
int32_t DashPlay(X86Context& c, uint32_t hero, uint32_t nameWord, float blend) {
  const uint32_t name = memory::Load32(nameWord);
  return kPlayOwnerAnimationByName(c, hero, name, name, 1, blend, 0x802, 0);
}
uint32_t DashStateLow(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object)); }
double DashRadius(X86Context& c, uint32_t object) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(object, 5), object);
}
// Returns a copy, so a position read before a move still holds the starting point afterwards.
Vec3f DashPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(DashSlot(c, object, kDashPositionSlot)); }
// Keeps the low 16 bits and extends their sign: 0xC000 becomes -16384.
int32_t DashHeading(X86Context& c, uint32_t object) { return int32_t(int16_t(DashSlot(c, object, 3))); }

// The first object near the hero that carries the blocking name, or 0.
uint32_t DashFindBlocker(X86Context& c, uint32_t hero) {
  const Vec3f p = DashPosition(c, hero);
  const double k = kDashBlockReach();
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kDashBlockerCapacity);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - k)), float(fpu::Round(c, p.y - k)), float(fpu::Round(c, p.z - k)),
                         float(fpu::Round(c, p.x + k)), float(fpu::Round(c, p.y + k)), float(fpu::Round(c, p.z + k)),
                         list, kDashBlockerCapacity);
  // Popped directly after the query, ahead of the loop's early return, so that each path through
  // the function pops once.
  core::kPopQueryExcludeMask(c);
  for (int32_t i = 0; i < kDashBlockerCapacity; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    if (o == 0) break;
    // The state bit is tested first, so a name is loaded only from objects that carry it. The
    // comparison ignores case.
    if ((uint32_t(core::kGetStateMask(c, o) >> 32) & kDashBlockerHigh) &&
        crt::kStricmp(c, memory::Load32(o + kDashObjectName), kDashBlockerName) == 0)
      return o;
  }
  return 0;
}
// Pushes the hero out of the blocker it overlaps; true on a hit.
bool DashCollide(X86Context& c, uint32_t hero, uint32_t blocker) {
  guest::StackFrame frame(c);
  // Room for the two floats, x and y, that the overlap test writes; they are read only after a
  // hit.
  const uint32_t o = frame.Alloc(8);
  // The blocker's own state decides which test is used: its shapes if it has bit 0x2000, otherwise
  // its bounds.
  const uint32_t hit = (DashStateLow(c, blocker) & kDashFineShape) ? core::kObjectShapesOverlap(c, hero, blocker, o)
                                                                   : core::kObjectBoundsOverlap(c, hero, blocker, o);
  if (!hit) return false;
  auto push = frame.New<Vec3f>();
  *push = {float(fpu::Round(c, double(memory::LoadF32(o)) * kDashStepsPerSecond())),
           float(fpu::Round(c, double(memory::LoadF32(o + 4)) * kDashStepsPerSecond())), 0.0f};
  core::kMoveWithCollision(c, hero, push.address, 0, 0, 0, 0);
  return true;
}
void DashMove(X86Context& c, uint32_t hero, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = v;
  core::kMoveWithCollision(c, hero, d.address, hero, 1, 0, 0);
}
// The dash's step velocity and its horizontal length, from a displacement.
Vec3f DashStep(X86Context& c, const Vec3f& d, double& h) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  auto out = frame.New<Vec3f>();
  *v = d;
  // The length has to be taken before the next call, because the unit vector is read back from v
  // itself and the displacement is gone by then.
  h = kDashNorm2(c, v.address);
  math::kVec3fNormalize(c, v.address, out.address);
  const Vec3f n = *v;
  const double k = kDashStepsPerSecond();
  return {float(fpu::Round(c, n.x * k)), float(fpu::Round(c, n.y * k)), float(fpu::Round(c, n.z * k))};
}
void DashEmitTrail(X86Context& c, uint32_t hero, const Vec3f& from, const Vec3f& to) {
  guest::StackFrame frame(c);
  auto a = frame.New<Vec3f>();
  auto b = frame.New<Vec3f>();
  *a = from;
  *b = to;
  components::kEmitEffectTrail(c, kDashAfterImage, hero, a.address, b.address);
}
Vec3f DashSub(X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
}
Vec3f DashAddScaled(X86Context& c, const Vec3f& a, const Vec3f& b, double k) {
  // Each product and sum is rounded separately and in this order. Regrouping the terms could
  // change the last bits of the result.
  return {float(fpu::Round(c, a.x + fpu::Round(c, b.x * k))), float(fpu::Round(c, a.y + fpu::Round(c, b.y * k))),
          float(fpu::Round(c, a.z + fpu::Round(c, b.z * k)))};
}

// One 4-byte word per player. The button tables lie 8 bytes apart, so only players 0 and 1 stay
// inside their own table.
uint32_t DashBinding(uint32_t table, int32_t player) { return memory::Load32(table + 4 * uint32_t(player)); }
// The integer an x87 store gives for a value out of range or not a number.
int32_t DashTruncate(double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, also takes this
  // branch; converting it to an integer would be undefined. The lower bound is one below the
  // minimum because -2147483648.5 still truncates to a valid value.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

}  // namespace

// Answers 1 only when a new component has joined the hero. A dash already running, a failed
// allocation or a refused addition gives 0, and after a refusal the new address must not be used
// again.
uint8_t AttachDashStrike(X86Context& c, uint32_t hero, uint32_t target, int32_t level, int32_t strikeTick,
                         float bonus) {
  if (FindPowerComponent(c, hero, kDashStrikeTypeId)) return 0;
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(DashStrikeComponent)));
  if (!at) return 0;
  DashStrikeComponent::Construct(c, at, hero, target, level, strikeTick, bonus);
  return AddPowerComponentOrDelete(c, hero, at) ? 1 : 0;
}
GUEST_ROUTINE(0x99A5E, AttachDashStrike, guest::Cdecl);

uint32_t DashStrikeComponent::Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t target, int32_t,
                                        int32_t strikeTick, float bonus) {
  components::kRegisteredObjectConstruct(c, self, hero);
  // Stored after the base construction, so that this table is the one that remains.
  Dash(self).vtable = kDashStrikeVtable;
  // The target handle must exist before the check further down that asks whether there is a target
  // to mark.
  math::kInitFrom(c, self + uint32_t(offsetof(DashStrikeComponent, target)), target);
  {
    DashStrikeComponent& d = Dash(self);
    d.timer = 0;
    d.phase = 0;
    d.strikeTick = strikeTick;
    d.dashStart = {0.0f, 0.0f, 0.0f};
    d.dashAim = {0.0f, 0.0f, 0.0f};
    d.bonus = bonus;
  }
  // The record at hero + 608 is a pointer, and the first word behind it selects where the sample
  // is looked up; hence the double load.
  Dash(self).sound =
      core::FindExpectedSample(c, "powers", memory::Load32(memory::Load32(hero + kDashHeroPackRecord)), memory::Load32(kDashSoundName));
  if (DashHasTarget(c, self)) DashMarkTarget(c, self, true);
  Dash(self).lastSoundTick = 0;
  return self;
}
GUEST_ROUTINE(0x98D76, DashStrikeComponent::Construct, guest::Thiscall);

void DashStrikeComponent::Destroy(X86Context& c, uint32_t self) {
  Dash(self).vtable = kDashStrikeVtable;
  // The mark has to go while the handle still leads to the target; the next call releases that
  // link.
  if (DashHasTarget(c, self)) DashMarkTarget(c, self, false);
  math::kReleaseLinks(c, self + uint32_t(offsetof(DashStrikeComponent, target)));
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x98E3E, DashStrikeComponent::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then just a
// value and must not be followed.
uint32_t DashStrikeComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x9B382, DashStrikeComponent::DeletingDestructor, guest::Thiscall);

// A step may delete the component: it is then no longer its hero's dash component, and the
// update answers 0 like every other component that has gone, touching none of its fields.
uint8_t DashStrikeComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  // Fetched before the step, because the owner handle may be gone with the component afterwards.
  // The final check needs the hero and compares self only as an address.
  const uint32_t hero = DashHero(c, self);
  // Done in each update with a target, whatever the phase, and before the step runs.
  if (DashHasTarget(c, self)) {
    const Vec3f t = memory::Ref<Vec3f>(DashSlot(c, DashTarget(c, self), kDashPositionSlot));
    guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        c, PowerObjectSlot(hero, kDashTurnTowardsSlot), hero, 0, t.x, t.y, t.z);
  }
  switch (Dash(self).phase) {
    case 0: WindUp(c, self); break;
    case 1: Pursue(c, self); break;
    case 2: Recover(c, self); break;
    case 3: DashForward(c, self); break;
    default:
      DeletePowerComponent(c, self);
      return 0;
  }
  return FindPowerComponent(c, hero, kDashStrikeTypeId) == self ? 1 : 0;
}
GUEST_ROUTINE(0x999D3, DashStrikeComponent::Update, guest::Thiscall);

// A timer of 0 means the animation has not started. At tick 100 with a length of 30 the timer
// becomes 130, the updates in between do nothing, and at 130 the phase changes.
void DashStrikeComponent::WindUp(X86Context& c, uint32_t self) {
  if (Dash(self).timer == 0) {
    const int32_t length = DashPlay(c, DashHero(c, self), kDashWindUpName, kDashWindUpBlend());
    Dash(self).timer = int32_t(state::GameTick) + length;
    AttachTrails(c, self);
  } else if (int32_t(state::GameTick) >= Dash(self).timer) {
    // Must return to 0, because DashForward reads 0 as a dash still to be made.
    Dash(self).timer = 0;
    AttachTrails(c, self);
    // The target is checked at the end of the wind-up, so one lost on the way turns the pursuit
    // into a dash straight ahead.
    Dash(self).phase = DashHasTarget(c, self) ? 1 : 3;
  }
}
GUEST_ROUTINE(0x99968, DashStrikeComponent::WindUp, guest::Thiscall);

void DashStrikeComponent::Pursue(X86Context& c, uint32_t self) {
  // The deadline comes before the checks on hero, target and input, so the strike plays on time
  // even if one of them would have ended the dash in this update.
  if (int32_t(state::GameTick) >= Dash(self).strikeTick) {
    const int32_t length = DashPlay(c, DashHero(c, self), kDashStrikeName, kDashTrailWidth());
    Dash(self).phase = 2;
    // From here on the field holds the tick at which Recover ends, no longer the tick of the
    // strike.
    Dash(self).strikeTick = int32_t(state::GameTick) + length;
    return;
  }
  const uint32_t heroHandle = self + uint32_t(offsetof(DashStrikeComponent, owner));
  // The order matters: the empty hero handle is ruled out before the hero's state is read, the
  // target likewise, and the pad comes last because it is found through the hero.
  if (core::kObjectHandleIs(c, heroHandle, 0) || (DashStateLow(c, DashHero(c, self)) & kDashStateGone) ||
      !DashHasTarget(c, self) || (DashStateLow(c, DashTarget(c, self)) & kDashStateGone) || InputInterrupts(c, self)) {
    DeletePowerComponent(c, self);
    return;
  }
  const uint32_t hero = DashHero(c, self), target = DashTarget(c, self);
  const double r = std::max(DashRadius(c, hero), DashRadius(c, target));
  const Vec3f p = DashPosition(c, hero), t = DashPosition(c, target);
  Vec3f u;
  {
    guest::StackFrame frame(c);
    auto v = frame.New<Vec3f>();
    auto out = frame.New<Vec3f>();
    *v = DashSub(c, p, t);
    math::kVec3fNormalize(c, v.address, out.address);
    u = *v;
  }
  // The goal is the point at distance r from the target on the hero's side. With the target at 0,
  // the hero at 10 on the x axis and r = 2, u is (1, 0, 0), s is 2, and 8 units are left to cover.
  const Vec3f s = DashAddScaled(c, t, u, r);
  const Vec3f sp = DashSub(c, s, p);
  const double l =
      std::sqrt(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(sp.x) * sp.x) + fpu::Round(c, double(sp.y) * sp.y)) +
                                  fpu::Round(c, double(sp.z) * sp.z)));
  const int32_t hh = DashHeading(c, hero), th = DashHeading(c, target);
  // The cosine of the angle between the two headings: 1 when both face the same way, -1 when they
  // face each other.
  double cosine = fpu::Round(c, fpu::Round(c, math::kCosAngle16(c, hh) * math::kCosAngle16(c, th)) +
                                    fpu::Round(c, math::kSinAngle16(c, hh) * math::kSinAngle16(c, th)));
  // Rounding can leave the sum slightly outside -1 to 1, where acos would give NaN.
  cosine = std::min(std::max(cosine, double(kDashMinusOne())), double(kDashOne()));
  const double a = std::acos(cosine);
  // A goal no farther off than r counts as reached. With r = 2 and the hero 3 from the target, 1
  // unit is left and the approach is skipped.
  if (l > r) {
    const uint32_t blocker = DashFindBlocker(c, hero);
    double h = 0.0;
    const Vec3f v = DashStep(c, sp, h);
    if (h > 0.0) {
      double travelled = 0.0;
      // Progress is counted in hero radii and not measured: h = 10 and a radius of 3 add up to 3,
      // 6, 9, 12, so four moves. The loop relies on a radius above zero to finish.
      do {
        DashMove(c, hero, v);
        // The result is ignored: the hero is pushed out of the blocker and the pursuit goes on,
        // whereas DashForward stops at the first hit.
        if (blocker) DashCollide(c, hero, blocker);
        // The last tick is kept in the component, so the gap holds across updates as well: a sound
        // at tick 100 allows the next from 121.
        if (int32_t(state::GameTick) - Dash(self).lastSoundTick >= kDashSoundGap) {
          script::kPlaySound(c, Dash(self).sound, hero, 1.0f);
          Dash(self).lastSoundTick = int32_t(state::GameTick);
        }
        AttachTrails(c, self);
        // Drawn between the start and the goal worked out before the loop, not along the positions
        // actually reached.
        if (l > fpu::Round(c, r * kDashTrailReach())) DashEmitTrail(c, hero, p, s);
        travelled = fpu::Round(c, travelled + DashRadius(c, hero));
      } while (h > travelled);
    }
  }
  // A large angle means the headings differ too much, so the hero is taken to the target's back.
  // For a target at 0 with heading 0 and r = 2, q is -2 on the x axis.
  if (a > double(kDashBehindAngle())) {
    const Vec3f t2 = DashPosition(c, target);
    const Vec3f back{float(-math::kCosAngle16(c, th)), float(-math::kSinAngle16(c, th)), 0.0f};
    const Vec3f q = DashAddScaled(c, t2, back, r);
    const Vec3f d = DashSub(c, q, DashPosition(c, hero));
    const double k = kDashStepsPerSecond();
    // The displacement is scaled without being normalised, so this single move asks for the whole
    // offset, unlike the repeated steps above.
    DashMove(c, hero, {float(fpu::Round(c, d.x * k)), float(fpu::Round(c, d.y * k)), float(fpu::Round(c, d.z * k))});
    AttachTrails(c, self);
  }
  // Comes last because the moves above change the direction to the target.
  FaceTarget(c, self);
}
GUEST_ROUTINE(kDashStrikePursueAt, DashStrikeComponent::Pursue, guest::Thiscall);

// The timer tells three stages apart. At 0 the dash is made and the timer set to -1; the next
// update sees -1, plays the end animation and stores its end tick; later updates wait for that
// tick and delete the component. Input can end it at each stage.
void DashStrikeComponent::DashForward(X86Context& c, uint32_t self) {
  if (InputInterrupts(c, self)) {
    DeletePowerComponent(c, self);
    return;
  }
  const uint32_t hero = DashHero(c, self);
  if (Dash(self).timer == -1) {
    const int32_t length = DashPlay(c, hero, kDashEndName, 0.0f);
    Dash(self).timer = int32_t(state::GameTick) + length;
    // Replaces the planned aim with the point actually reached, so the trail stops where the hero
    // did even when a blocker cut the dash short.
    Dash(self).dashAim = DashPosition(c, hero);
    DashEmitTrail(c, hero, Dash(self).dashStart, Dash(self).dashAim);
    return;
  }
  if (Dash(self).timer != 0) {
    if (int32_t(state::GameTick) >= Dash(self).timer) DeletePowerComponent(c, self);
    return;
  }
  const int32_t heading = DashHeading(c, hero);
  // With z at 0 the dash stays level, whatever the height of the ground ahead.
  const Vec3f f{float(math::kCosAngle16(c, heading)), float(math::kSinAngle16(c, heading)), 0.0f};
  const Vec3f p = DashPosition(c, hero);
  Dash(self).dashStart = p;
  Dash(self).dashAim = DashAddScaled(c, p, f, kDashForwardReach());
  // Searched once, around the starting point, so the loop reacts to this one object and to no
  // blocker farther along the way.
  const uint32_t blocker = DashFindBlocker(c, hero);
  double h = 0.0;
  const Vec3f v = DashStep(c, DashSub(c, Dash(self).dashAim, Dash(self).dashStart), h);
  if (h > 0.0) {
    double travelled = 0.0;
    do {
      DashMove(c, hero, v);
      if (blocker && DashCollide(c, hero, blocker)) break;
      travelled = fpu::Round(c, travelled + DashRadius(c, hero));
    } while (h > travelled);
  }
  script::kPlaySound(c, Dash(self).sound, hero, 1.0f);
  Dash(self).timer = -1;
  AttachTrails(c, self);
}
GUEST_ROUTINE(kDashStrikeDashForwardAt, DashStrikeComponent::DashForward, guest::Thiscall);

void DashStrikeComponent::Recover(X86Context& c, uint32_t self) {
  // Holds the end of the strike animation here, as set by Pursue: a strike at tick 200 with a
  // length of 25 ends at 225.
  if (Dash(self).strikeTick == int32_t(state::GameTick)) {
    DeletePowerComponent(c, self);
  } else if (InputInterrupts(c, self)) {
    // Needed only when input cuts the animation short, and made before the deletion because the
    // hero is reached through the component.
    animation::kAnimationPlayerApplyLast(c, DashHero(c, self) + kDashHeroAnimationPlayer);
    DeletePowerComponent(c, self);
  }
}
GUEST_ROUTINE(0x95A1F, DashStrikeComponent::Recover, guest::Thiscall);

uint8_t DashStrikeComponent::InputInterrupts(X86Context& c, uint32_t self) {
  const int32_t player = int32_t(memory::Load32(DashHero(c, self) + kDashHeroPlayerSlot));
  const uint32_t pad = components::kGetPlayerPad(c, player);
  const uint32_t w12 = memory::Load32(pad + 12), w16 = memory::Load32(pad + 16), w20 = memory::Load32(pad + 20);
  const double sx = memory::LoadF32(pad + 24), sy = memory::LoadF32(pad + 28);
  // The sum of squares is compared without a root, so kDashStickOut is a squared distance: a stick
  // at 0.6 and 0.8 counts as 1.0.
  const bool stickOut = fpu::Round(c, fpu::Round(c, sx * sx) + fpu::Round(c, sy * sy)) >= double(kDashStickOut());
  switch (Dash(self).phase) {
    case 0: return 0;
    case 1: {
      if (stickOut) return 1;
      if (w16 == 0) return 0;
      // With the modifier down, even the two power buttons interrupt, so this comes before they
      // are masked out.
      if (hero::kIsPadButtonDown(c, pad, DashBinding(kDashModifierBinding, player))) return 1;
      const uint32_t powers = DashBinding(kDashButton0Binding, player) | DashBinding(kDashButton1Binding, player);
      // Pressing just the two power buttons does not interrupt. If they are bound to 0x10 and
      // 0x20, a word of 0x10 gives 0, while 0x14 leaves 0x4 and gives 1.
      return (w16 & ~powers) ? 1 : 0;
    }
    // A bit in one of the three words is enough, but the stick has no say in this phase.
    case 2: return (w12 || w16 || w20) ? 1 : 0;
    case 3: {
      const uint32_t b2 = DashBinding(kDashButton2Binding, player);
      // One binding counts here, in whichever of the three words it appears, besides the stick.
      return (stickOut || (w16 & b2) || (w12 & b2) || (w20 & b2)) ? 1 : 0;
    }
    default: return 1;
  }
}
GUEST_ROUTINE(0x9584D, DashStrikeComponent::InputInterrupts, guest::Thiscall);

void DashStrikeComponent::FaceTarget(X86Context& c, uint32_t self) {
  if (!DashHasTarget(c, self)) return;
  const uint32_t hero = DashHero(c, self);
  const Vec3f t = memory::Ref<Vec3f>(DashSlot(c, DashTarget(c, self), kDashPositionSlot));
  const Vec3f p = memory::Ref<Vec3f>(DashSlot(c, hero, kDashPositionSlot));
  const double dx = fpu::Round(c, double(t.x) - p.x), dy = fpu::Round(c, double(t.y) - p.y),
               dz = fpu::Round(c, double(t.z) - p.z);
  const double n = std::sqrt(fpu::Round(c, fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) +
                                               fpu::Round(c, dz * dz)));
  double a = std::acos(fpu::Round(c, dx / n));
  // acos covers half a turn only, so a target on the negative y side is mirrored into the other
  // half: with dx 0 and dy -1, a quarter turn becomes three quarters.
  if (fpu::Round(c, dy / n) < 0.0) a = fpu::Round(c, double(kDashFullTurn()) - a);
  // If hero and target share a position, n is 0 and the angle is NaN. DashTruncate turns that into
  // the smallest integer, whose low 16 bits are 0, so the heading becomes 0.
  const int32_t heading = DashTruncate(fpu::Round(c, a * kDashToAngle16()));
  guest::CallAt<guest::Thiscall, void(uint32_t, int32_t)>(c, PowerObjectSlot(hero, kDashSetHeadingSlot), hero,
                                                          int32_t(int16_t(heading)));
}
GUEST_ROUTINE(0x9593B, DashStrikeComponent::FaceTarget, guest::Thiscall);

void DashStrikeComponent::AttachTrails(X86Context& c, uint32_t self) {
  struct Trail {
    int32_t a, b, length;
    uint32_t r, g, bl, alpha;
    bool wide;
  };
  // The four rows share their width and differ in the two leading numbers, length and colour. The
  // wide flag only chooses the last two arguments, kDashTrailWidth instead of 1.0.
  static constexpr Trail kTrails[] = {{9, 6, 1000, 64, 15, 15, 185, false},
                                      {9, 7, 1000, 64, 15, 15, 185, false},
                                      {6, 2, 250, 65, 65, 0, 200, true},
                                      {7, 3, 250, 65, 65, 0, 200, true}};
  const uint32_t hero = DashHero(c, self);
  for (const Trail& t : kTrails) {
    const float last = t.wide ? kDashTrailWidth() : 1.0f;
    components::kAttachTrailComponentMode3(c, hero, 15, t.a, t.b, t.length, kDashTrailWidth(), t.r, t.g, t.bl, t.alpha, last, last);
  }
}
GUEST_ROUTINE(0x95A57, DashStrikeComponent::AttachTrails, guest::Thiscall);

void DashStrikeComponent::ApplyTint(X86Context& c, uint32_t self) {
  const uint32_t part = DashSlot(c, DashHero(c, self), kDashRenderPartSlot);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(part, kDashTintSlot), part, kDashTint);
}
GUEST_ROUTINE(0x9582C, DashStrikeComponent::ApplyTint, guest::Thiscall);

// Adds the bonus to the float at + 8 in place and hands back the same record: 10 with a bonus of
// 2.5 becomes 12.5. A second call on the same record would add it again.
uint32_t DashStrikeComponent::AdjustValue(X86Context& c, uint32_t self, uint32_t record) {
  memory::StoreF32(record + 8, float(fpu::Round(c, double(memory::LoadF32(record + 8)) + Dash(self).bonus)));
  return record;
}
GUEST_ROUTINE(0x95816, DashStrikeComponent::AdjustValue, guest::Thiscall);

}  // namespace powers
