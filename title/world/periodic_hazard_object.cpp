// The periodic hazard: its three-state timer, the effects of each look and the damage pass.

#include "title/world/periodic_hazard_object.h"

#include "host/runtime/fpu.h"
#include "title/libs/entries.h"
#include "title/state/frame.h"
#include "title/world/plain_object_deletion.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xE2573, Cdecl, uint32_t(uint32_t out)> kHazardRandomUnitDirection;

constexpr uint32_t kHazardDamageKey = 0x1BAEB4;
constexpr uint32_t kHazardIdleKey = 0x1C43F0;
constexpr uint32_t kHazardIdleFormat = 0x1B86B8;
constexpr uint32_t kHazardFlagKey = 0x1C43F8;
constexpr uint32_t kHazardStyleKey = 0x1C43E4;

constexpr guest::ImageConstant<float, 0x1B3D48> kHazardNoDamage;
// Also serves as a particle rise in the ring effects, so a new default damage would change how the
// rings look.
constexpr guest::ImageConstant<float, 0x1B4A58> kHazardDefaultDamage;
constexpr guest::ImageConstant<float, 0x1B4788> kHazardDefaultIdle;
constexpr guest::ImageConstant<float, 0x1B479C> kHazardFrameStep;
constexpr guest::ImageConstant<float, 0x1C44B8> kHazardWarmUpLength;
constexpr guest::ImageConstant<float, 0x1C44B4> kHazardWarmUpInterval;
constexpr guest::ImageConstant<float, 0x1C44BC> kHazardBurstLength;
constexpr guest::ImageConstant<float, 0x1B4A20> kHazardBurstInterval;
constexpr guest::ImageConstant<float, 0x1B4990> kHazardCentre;
constexpr guest::ImageConstant<float, 0x1B49F4> kHazardJetRise;
constexpr guest::ImageConstant<float, 0x1B83D4> kHazardBurstRise;
constexpr guest::ImageConstant<float, 0x1B4FD4> kHazardBurstSpread;
constexpr guest::ImageConstant<float, 0x1B4B34> kHazardBurstRadius;
// Has two uses: the radius of the particle rings and, for a hazard without the ring style, the
// reach of the damage box.
constexpr guest::ImageConstant<float, 0x1B4A6C> kHazardRingRadius;
constexpr guest::ImageConstant<float, 0x1B4FF8> kHazardRingReach;
constexpr guest::ImageConstant<float, 0x1B4944> kHazardBoxUpward;
constexpr guest::ImageConstant<float, 0x1B49C0> kHazardDamageSpread;
constexpr guest::ImageConstant<float, 0x1B58D8> kHazardRingBurstRise;

constexpr uint32_t kHazardWarmUpJet = 0x44FA50;
constexpr uint32_t kHazardBurstJet = 0x44FAA8;
constexpr uint32_t kHazardRingFirst = 0x44FB00;
constexpr uint32_t kHazardRingSecond = 0x44FB58;
// Low and high halves of the 64-bit mask of objects that the damage query leaves out.
constexpr uint32_t kHazardExcludeLow = 0x800200;
constexpr uint32_t kHazardExcludeHigh = 0x20;
constexpr uint32_t kHazardCriticalKind = 0x4000000;

PeriodicHazardObject& Hazard(uint32_t self) { return memory::Ref<PeriodicHazardObject>(self); }

// One ring of particles: `count` points on a circle of the ring radius at the hazard's
// height, each emitted from both ring templates.
void HazardRing(X86Context& c, uint32_t self, int32_t count, float firstRise, float secondRise) {
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  auto p = frame.New<math::Vec3f>();
  auto v1 = frame.New<math::Vec3f>();
  auto v2 = frame.New<math::Vec3f>();
  // Each round asks for a new random direction, so the points fall at random places on the circle
  // and are not evenly spaced.
  for (int32_t i = 0; i < count; ++i) {
    kHazardRandomUnitDirection(c, d.address);
    const float r = kHazardRingRadius();
    math::Vec3f& dv = memory::Ref<math::Vec3f>(d.address);
    dv = {float(fpu::Round(c, double(dv.x) * r)), float(fpu::Round(c, double(dv.y) * r)),
          float(fpu::Round(c, double(dv.z) * r))};
    const math::Vec3f pos = WorldPosition(c, self);
    // Height comes straight from the position, so the scaled z of the direction has no effect on
    // the point.
    memory::Ref<math::Vec3f>(p.address) = {float(fpu::Round(c, double(pos.x) + dv.x)),
                                           float(fpu::Round(c, double(pos.y) + dv.y)), pos.z};
    memory::Ref<math::Vec3f>(v1.address) = {0.0f, 0.0f, firstRise};
    script::kEmit(c, kHazardRingFirst, p.address, v1.address, 0.0f);
    memory::Ref<math::Vec3f>(v2.address) = {0.0f, 0.0f, secondRise};
    script::kEmit(c, kHazardRingSecond, p.address, v2.address, 0.0f);
  }
}

// (r - centre) x factor for one draw of the object's generator.
float HazardSpread(X86Context& c, uint32_t self, double factor) {
  // Advances the object's generator once per call; subtracting the centre lets the result take
  // either sign.
  const double r = core::kNextRandomFloat(c, self);
  return float(fpu::Round(c, fpu::Round(c, r - kHazardCentre()) * factor));
}

void HazardWarmUpEffect(X86Context& c, uint32_t self) {
  if (Hazard(self).ringStyle) {
    HazardRing(c, self, 80, kHazardDefaultDamage(), kHazardDefaultDamage());
    return;
  }
  // The first draw ends up in y and the second in x, so the order of these two lines fixes which
  // random number steers which axis.
  const float a = HazardSpread(c, self, 2.0);
  const float b = HazardSpread(c, self, 2.0);
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  memory::Ref<math::Vec3f>(v.address) = {b, a, kHazardJetRise()};
  script::kEmit(c, kHazardWarmUpJet, WorldMember(c, self, kSlotPosition), v.address, 0.0f);
}

void HazardBurstEffect(X86Context& c, uint32_t self) {
  if (Hazard(self).ringStyle) {
    HazardRing(c, self, 40, kHazardRingBurstRise(), kHazardDefaultDamage());
    return;
  }
  // The spread draws come before the draw for the start point, and all of them go through the
  // object, so reordering them would change the effect for a given random sequence.
  const float a = HazardSpread(c, self, kHazardBurstSpread());
  const float b = HazardSpread(c, self, kHazardBurstSpread());
  guest::StackFrame frame(c);
  auto w = frame.New<math::Vec3f>();
  auto n = frame.New<math::Vec3f>();
  auto p = frame.New<math::Vec3f>();
  auto v = frame.New<math::Vec3f>();
  core::kRandomPointInUnitSphere(c, self, w.address);
  // Normalising moves the random point onto the unit sphere's surface, so the jet starts at the
  // full burst radius from the hazard instead of somewhere inside it.
  math::kVec3fNormalize(c, w.address, n.address);
  const math::Vec3f u = memory::Ref<math::Vec3f>(n.address);
  const float s = kHazardBurstRadius();
  const math::Vec3f pos = WorldPosition(c, self);
  memory::Ref<math::Vec3f>(p.address) = {float(fpu::Round(c, double(pos.x) + float(fpu::Round(c, double(u.x) * s)))),
                                         float(fpu::Round(c, double(pos.y) + float(fpu::Round(c, double(u.y) * s)))),
                                         float(fpu::Round(c, double(pos.z) + float(fpu::Round(c, double(u.z) * s))))};
  memory::Ref<math::Vec3f>(v.address) = {b, a, kHazardBurstRise()};
  script::kEmit(c, kHazardBurstJet, p.address, v.address, 0.0f);
}

// Finds the objects in a box around the hazard and damages each except the hazard itself, with one
// damage range shared by the whole pass.
void HazardDamagePass(X86Context& c, uint32_t self) {
  const float k = Hazard(self).ringStyle ? kHazardRingReach() : kHazardRingRadius();
  const math::Vec3f p = WorldPosition(c, self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  const uint32_t found = frame.Alloc(4 * kHazardQueryWords);
  memory::Store32(mask, kHazardExcludeLow);
  memory::Store32(mask + 4, kHazardExcludeHigh);
  // The exclude mask applies to the query between push and pop; the pop must follow on every path,
  // or later queries would inherit the mask.
  core::kPushQueryExcludeMask(c, mask);
  // The box reaches k to each side and below, but k times the upward factor above. If k were 4 and
  // the factor 2, a hazard at (10, 20, 30) would cover (6, 16, 26) to (14, 24, 38).
  core::kQueryObjectsInBox(c, float(fpu::Round(c, double(p.x) - k)), float(fpu::Round(c, double(p.y) - k)),
                           float(fpu::Round(c, double(p.z) - k)), float(fpu::Round(c, double(p.x) + k)),
                           float(fpu::Round(c, double(p.y) + k)),
                           float(fpu::Round(c, fpu::Round(c, double(k) * kHazardBoxUpward()) + p.z)), found,
                           kHazardQueryWords);
  core::kPopQueryExcludeMask(c);
  const float low = Hazard(self).damage;
  const double r = core::kNextRandomFloat(c, self);
  // Raises the upper bound by a random share of the lower one. If low were 10, r 0.5 and the
  // spread 0.4, high would be 12.
  const float high = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, r * kHazardDamageSpread()) * low) + low));
  for (int32_t i = 0; i < kHazardQueryWords; ++i) {
    const uint32_t object = memory::Load32(found + 4 * uint32_t(i));
    // A zero word ends the list early; a full buffer has no such end mark, so the loop limit is
    // needed as well.
    if (object == 0) break;
    if (object == self) continue;
    const uint32_t draw = math::kRandomNext(c) & 0xFFFF;
    // Remainders 0 to 19 select the critical kind, about one hit in five: a draw of 65510 leaves
    // 10 and qualifies, 65535 leaves 35 and does not. The draw is made anew for each object.
    const uint32_t kind = draw % 100 < 20 ? kHazardCriticalKind : 0;
    mainloop::kApplyDamage(c, object, self, low, high, kind, 0, 0, 0, 0);
  }
}

// timer += the frame step, stored as a float.
void HazardAdvance(X86Context& c, float& timer) { timer = float(fpu::Round(c, double(timer) + kHazardFrameStep())); }

}  // namespace

uint32_t PeriodicHazardObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t properties) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, properties);
  memory::Store32(self, kPeriodicHazardVtable);
  const uint64_t mask = core::kGetStateMask(c, self);
  // Adds bits to both halves of the 64-bit state mask and keeps those the base constructor set.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x4220200, uint32_t(mask >> 32) | 2);
  Hazard(self).damage = float(core::kGetPropertyInt(c, self, kHazardDamageKey, 0));
  // The default goes in first because sscanf writes directly into the field: a missing property,
  // or text that does not match, leaves the default standing.
  Hazard(self).idleTime = kHazardDefaultIdle();
  const uint32_t idle = core::kFindProperty(c, self, kHazardIdleKey, 0);
  if (idle != 0)
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSscanfAt, idle, kHazardIdleFormat,
                                                                self + offsetof(PeriodicHazardObject, idleTime));
  Hazard(self).flag108 = core::kGetPropertyInt(c, self, kHazardFlagKey, 0) != 0;
  // Damage equal to the no-damage constant is replaced by the default, so a property with that
  // value cannot be used to make a harmless hazard.
  if (Hazard(self).damage == kHazardNoDamage()) Hazard(self).damage = kHazardDefaultDamage();
  Hazard(self).ringStyle = core::kGetPropertyInt(c, self, kHazardStyleKey, 0) != 0;
  PeriodicHazardObject& h = Hazard(self);
  h.word88 = 0x100000;
  // effectTimer is not set here; leaving the idle state zeroes it before its first use.
  h.stateTimer = 0.0f;
  h.state = kHazardIdle;
  // The object joins the list after its timer and state are set, so whatever walks that list finds
  // the fields filled in.
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xE2DE6, PeriodicHazardObject::Construct, Thiscall);

// Runs the cycle idle, warm-up, burst and back to idle, with at most one change of state per call.
// Time is counted as a fixed step per call, so the lengths depend on how often this runs.
void PeriodicHazardObject::Update(X86Context& c, uint32_t self) {
  HazardAdvance(c, Hazard(self).stateTimer);
  switch (Hazard(self).state) {
    case kHazardIdle:
      if (Hazard(self).stateTimer > Hazard(self).idleTime) {
        // Restarting from zero drops any overshoot beyond the idle time. The comparison is strict,
        // so a timer exactly equal to the limit waits one more step.
        Hazard(self).stateTimer = 0.0f;
        Hazard(self).effectTimer = 0.0f;
        Hazard(self).state = kHazardWarmUp;
      }
      return;
    case kHazardWarmUp:
      if (Hazard(self).stateTimer > kHazardWarmUpLength()) {
        Hazard(self).stateTimer = 0.0f;
        Hazard(self).state = kHazardBurst;
        Hazard(self).effectTimer = 0.0f;
        // Returns without an effect; the first burst effect has to wait for its own interval.
        return;
      }
      HazardAdvance(c, Hazard(self).effectTimer);
      if (Hazard(self).effectTimer > kHazardWarmUpInterval()) {
        HazardWarmUpEffect(c, self);
        Hazard(self).effectTimer = 0.0f;
      }
      return;
    case kHazardBurst:
      if (Hazard(self).stateTimer > kHazardBurstLength()) {
        Hazard(self).state = kHazardIdle;
        // effectTimer may keep its old value here, since idle does not read it and clears it on
        // the way out.
        Hazard(self).stateTimer = 0.0f;
        return;
      }
      HazardAdvance(c, Hazard(self).effectTimer);
      if (Hazard(self).effectTimer > kHazardBurstInterval()) {
        HazardBurstEffect(c, self);
        // Damage needs two things at once: a burst effect due in this call and a game tick
        // divisible by 5. An effect at tick 10 does damage, one at tick 11 is only visual.
        if (state::GameTick % 5 == 0) HazardDamagePass(c, self);
        Hazard(self).effectTimer = 0.0f;
      }
      return;
    // An unknown state does nothing beyond the timer step made above.
    default:
      return;
  }
}
GUEST_ROUTINE(0xE5A63, PeriodicHazardObject::Update, Thiscall);

// Hands over this class's vtable and the flags; the hazard adds no teardown of its own.
uint32_t PeriodicHazardObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return DeletePlainObject(c, self, flags, kPeriodicHazardVtable);
}
GUEST_ROUTINE(0xE5A41, PeriodicHazardObject::DeletingDestructor, Thiscall);

}  // namespace world
