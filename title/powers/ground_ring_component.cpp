// The expanding ground ring: for its duration the radius grows on an ease-out curve, and every
// update emits particles over an arc of the ring, each moving outward. One point in 128 also
// throws extra particles and, when the centre touched level geometry, a debris sound at most
// every six ticks. The centre is copied at creation and does not follow the owner.

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/powers/power_components.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

// These constants are read from guest memory by calling them, which is why the test plants a value
// at each address before it runs an update.
constexpr guest::ImageConstant<float, 0x1B3D70> kRingOne;
constexpr guest::ImageConstant<float, 0x1B4984> kRingPointsPerUnit;
constexpr guest::ImageConstant<float, 0x1B4990> kRingHalf;
constexpr guest::ImageConstant<float, 0x1B4A68> kRingExtraSpeed;
constexpr guest::ImageConstant<float, 0x1B4B2C> kRingTouchRadius;
constexpr guest::ImageConstant<float, 0x1B83D0> kRingDebrisVolume;
constexpr guest::ImageConstant<float, 0x1B4994> kRingDebrisDepth;
constexpr guest::ImageConstant<float, 0x1B80A4> kRingDebrisExtentA;
constexpr guest::ImageConstant<float, 0x1B83D4> kRingDebrisExtentB;
constexpr uint32_t kRingExtraParticle = 0x44B890;
constexpr uint32_t kRingDebrisPack = 0x1B47DC, kRingDebrisItemA = 0x1BD594, kRingDebrisItemB = 0x1BD5AC;
constexpr int32_t kRingMinimumStep = 100, kRingDebrisTicks = 6;

// The emitter takes guest addresses, so both host vectors are copied into a temporary guest stack
// frame. Those addresses hold good only until this function returns.
void RingEmitAt(X86Context& c, uint32_t def, const Vec3f& at, const Vec3f& velocity) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  *p = at;
  *v = velocity;
  script::kEmit(c, def, p.address, v.address, 0.0f);
}

}  // namespace

// Returns 0 both when the allocation fails and when the owner refuses the component. In the second
// case the helper also deletes the object, so nothing is left for the caller to free.
uint8_t AttachGroundRing(X86Context& c, uint32_t owner, uint32_t centre, float growth, uint32_t particle,
                         int32_t duration, uint8_t extra, uint16_t startAngle, uint16_t endAngle, int32_t stepFactor) {
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(GroundRingComponent)));
  if (!at) return 0;
  GroundRingComponent::Construct(c, at, owner, centre, growth, particle, duration, extra, startAngle, endAngle,
                                 stepFactor);
  return AddPowerComponentOrDelete(c, owner, at) ? 1 : 0;
}
GUEST_ROUTINE(0x971D9, AttachGroundRing, guest::Cdecl);

// The base constructor runs first, so the ring's own vtable is the one that remains in the object.
uint32_t GroundRingComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t centre, float growth,
                                        uint32_t particle, int32_t duration, uint8_t extra, uint16_t startAngle,
                                        uint16_t endAngle, int32_t stepFactor) {
  components::kRegisteredObjectConstruct(c, self, owner);
  GroundRingComponent& r = memory::Ref<GroundRingComponent>(self);
  r.vtable = kGroundRingVtable;
  r.centre = memory::Ref<Vec3f>(centre);
  r.growth = growth;
  r.particle = particle;
  r.extra = extra;
  r.duration = duration;
  r.startTick = uint32_t(state::GameTick);
  // Zero counts as a debris sound at tick 0, so the six-tick wait is already over once GameTick is
  // 6 or more.
  r.lastDebris = 0;
  r.startAngle = startAngle;
  r.endAngle = endAngle;
  r.stepFactor = stepFactor;
  guest::StackFrame frame(c);
  // The query needs room for its result, but only its return value is used. The answer is stored
  // once and not asked again during the ring's life.
  const uint32_t result = frame.Alloc(16);
  const Vec3f at = memory::Ref<GroundRingComponent>(self).centre;
  const uint32_t hit =
      components::kQueryLevelTreeSphere(c, memory::Load32(core::kCurrentLevel), at.x, at.y, at.z, kRingTouchRadius(), result);
  memory::Ref<GroundRingComponent>(self).touchesLevel = hit ? 1 : 0;
  return self;
}
GUEST_ROUTINE(0x9379A, GroundRingComponent::Construct, guest::Thiscall);

// The last step still draws the full ring before the component deletes itself.
uint8_t GroundRingComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  // A copy by value: the calls in the loop cannot change the timing or shape of this update.
  // lastDebris changes inside the loop and is therefore read from the live object instead.
  const GroundRingComponent r = memory::Ref<GroundRingComponent>(self);
  // Unsigned subtraction keeps the difference right when the tick counter wraps: 2 - 0xFFFFFFFE
  // gives 4.
  const int32_t elapsed = int32_t(uint32_t(state::GameTick) - r.startTick);
  const double k = kRingOne();
  const double t = fpu::Round(c, double(elapsed) / double(r.duration));
  const double left = fpu::Round(c, k - t);
  // With kRingOne at 1, growth 3 and half the time gone, ease is 1 - 0.25 = 0.75 and the radius 4
  // * 0.75 = 3. The final radius is 1 + growth, not growth.
  const double ease = fpu::Round(c, k - fpu::Round(c, left * left));
  const double radius = fpu::Round(c, fpu::Round(c, k + r.growth) * ease);
  const int32_t n = fpu::Truncate(fpu::Round(c, fpu::Round(c, radius * kRingPointsPerUnit()) + kRingHalf()));
  // Keeps the divisor below at 1 or more, even at radius 0.
  const int32_t d = n >= 2 ? n : 1;
  // The spacing comes from the end angle alone, not from the arc's width. With end 0xFFFE, d 4 and
  // stepFactor 4 it is 16383 * 4 * 2 = 131064, beyond the end, so only the start point is drawn.
  int32_t step = int32_t(uint32_t(int32_t(r.endAngle) / d) * uint32_t(r.stepFactor) * 2u);
  // A zero or negative step would keep the loop from reaching its end. The floor also limits an
  // update to 656 points, for an arc from 0 to 65535.
  if (step <= kRingMinimumStep) step = kRingMinimumStep;
  // Arcs do not wrap through zero: a start of 0xF000 with an end of 0x1000 emits nothing.
  if (r.endAngle > r.startAngle) {
    // The end is exclusive. The 32-bit counter can pass 65535 and stop, where a 16-bit one would
    // wrap round.
    for (int32_t a = r.startAngle; a < int32_t(r.endAngle); a += step) {
      const double co = math::kCosAngle16(c, a), s = math::kSinAngle16(c, a);
      const Vec3f point = {float(fpu::Round(c, r.centre.x + fpu::Round(c, radius * co))),
                           float(fpu::Round(c, r.centre.y + fpu::Round(c, radius * s))), r.centre.z};
      Vec3f dir = {float(co), float(s), 0.0f};
      RingEmitAt(c, r.particle, point, dir);
      // One number is drawn for each point, whatever extra and touchesLevel say. A second is drawn
      // only when a debris sound is due.
      if ((math::kRandomNext(c) & 127) != 0) continue;
      dir.x = float(fpu::Round(c, double(dir.x) * kRingExtraSpeed()));
      dir.y = float(fpu::Round(c, double(dir.y) * kRingExtraSpeed()));
      // extra gates only the added particle; the debris below depends on level contact and time.
      if (r.extra) RingEmitAt(c, kRingExtraParticle, point, dir);
      const GroundRingComponent& now = memory::Ref<GroundRingComponent>(self);
      if (now.touchesLevel && int32_t(uint32_t(state::GameTick) - now.lastDebris) >= kRingDebrisTicks) {
        const uint32_t name = (math::kRandomNext(c) & 1) ? kRingDebrisItemA : kRingDebrisItemB;
        const uint32_t item = core::FindExpectedSample(c, "powers", kRingDebrisPack, name);
        audio::kPlaySoundAtAt6C759(c, item, point.x, point.y, point.z, kRingDebrisVolume());
        scene::kDisturbRipplesAt(c, memory::Load32(core::kCurrentLevel), point.x, point.y,
                               float(fpu::Round(c, double(point.z) - kRingDebrisDepth())), kRingDebrisExtentA(),
                               kRingDebrisExtentB());
        memory::Ref<GroundRingComponent>(self).lastDebris = uint32_t(state::GameTick);
      }
    }
  }
  // Comes last because self may no longer be used after the deletion. A duration of 0 meets the
  // test at the first update.
  if (elapsed >= r.duration) DeletePowerComponent(c, self);
  return 1;
}
GUEST_ROUTINE(0x97266, GroundRingComponent::Update, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. The returned self is then only an
// address and must not be read.
uint32_t GroundRingComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Ref<GroundRingComponent>(self).vtable = kGroundRingVtable;
  components::kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x97244, GroundRingComponent::DeletingDestructor, guest::Thiscall);

}  // namespace powers
