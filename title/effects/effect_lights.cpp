/*
 * Runs a coloured light that is both a game object and a node in the cell grid. Construct turns
 * start and end values into per-update steps, and Update adds those steps, writes the results into
 * the embedded grid node and moves that node. A handle to another object can take over the node's
 * centre, and its loss matters to lights that have no end tick. Update retires the object, and the
 * destructors then undo the handle, the grid link and the base in that order.
 */
#include "title/effects/effect_lights.h"

#include "host/runtime/fpu.h"
#include "title/effects/effect_spawner_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4948> kLightStepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B3D48> kLightNoDuration;
// Share of the whole start-to-end difference added per update when the light has no duration. At
// 0.25, a red going from 10 to 70 gains 15 an update.
constexpr guest::ImageConstant<float, 0x1B7B3C> kLightOpenStep;
constexpr guest::ImageConstant<float, 0x1B5920> kLightCeiling;
constexpr guest::ImageConstant<float, 0x1B83CC> kLightFloor;
constexpr guest::ImageConstant<float, 0x1B3D70> kLightOne;
constexpr guest::ImageConstant<float, 0x1B671C> kLightFollowHeight;

// Bit in the low half of the followed object's state mask; once it is set, Update empties the
// handle.
constexpr uint32_t kLightFollowedGone = 0x800000;

constexpr Entry<0x1C964, Thiscall,
                void(uint32_t self, float x, float y, float z, float radius, float value, int32_t red,
                     int32_t green, int32_t blue, int32_t unused, uint32_t type)>
    kLightGridNodeSet;

// Intermediate results pass through this rounding before the next operation, so regrouping an
// expression can change the bits that are stored.
double LRnd(const X86Context& c, double v) { return fpu::Round(c, v); }

// The title's conversion of a colour to an integer: truncation, 0 for a value that does not fit.
int32_t LightTruncate(double v) {
  // The lower bound is exclusive and one below the smallest integer, so -2147483648.5 still
  // truncates to a value that fits. The negated test also sends NaN to 0.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return fpu::Truncate(v);
}

// A NaN fails both comparisons and is returned unchanged; LightTruncate then makes it 0 for the
// node.
float Clamped(float v, float floor, float ceiling) {
  if (v < floor) return floor;
  if (v > ceiling) return ceiling;
  return v;
}

}  // namespace

uint32_t EffectLight::Construct(X86Context& c, uint32_t self, float x, float y, float z, float red, float green,
                                float blue, float alpha, float endRed, float endGreen, float endBlue, float endAlpha,
                                float radius, float endRadius, float nodeValue, float duration, uint32_t target,
                                uint32_t allowNegative) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, 0);
  Ptr<EffectLight> l = self;
  l->base.vtable = kEffectLightVtable;
  kLightGridNodeSet(c, self + offsetof(EffectLight, node), x, y, z, radius, nodeValue, fpu::Truncate(red),
                    fpu::Truncate(green), fpu::Truncate(blue), fpu::Truncate(alpha), 0);
  // The handle must be initialised even without a target, because Update and Destroy both read it.
  math::kObjectHandleInit(c, self + offsetof(EffectLight, target));
  if (target) math::kObjectHandleSet(c, self + offsetof(EffectLight, target), target);
  steps::AddLowStateBits(c, self, 0x200200u);
  // At 30 steps per second, 2 seconds give 60 steps and 0.01 seconds give 0, which is raised to 1
  // so that the division below has a usable divisor.
  int32_t steps = fpu::Truncate(LRnd(c, double(duration) * kLightStepsPerSecond()));
  if (steps < 1) steps = 1;
  double k;
  if (!(duration > kLightNoDuration())) {
    l->endTick = -1;
    k = kLightOpenStep();
  } else {
    l->endTick = state::GameTick + steps;
    k = LRnd(c, double(kLightOne()) / double(steps));
  }
  l->red = red;
  l->green = green;
  l->blue = blue;
  l->alpha = alpha;
  // The step is fixed here and Update does not look at the end value: a light with a duration
  // reaches it because it retires after the matching number of steps.
  l->redStep = float(LRnd(c, LRnd(c, double(endRed) - red) * k));
  l->greenStep = float(LRnd(c, LRnd(c, double(endGreen) - green) * k));
  l->blueStep = float(LRnd(c, LRnd(c, double(endBlue) - blue) * k));
  l->alphaStep = float(LRnd(c, LRnd(c, double(endAlpha) - alpha) * k));
  l->radius = radius;
  l->radiusStep = float(LRnd(c, LRnd(c, double(endRadius) - radius) * k));
  core::kEnterListState10(c, self);
  l->allowNegative = allowNegative;
  return self;
}
GUEST_ROUTINE(0x402CD, EffectLight::Construct, guest::Thiscall);

void EffectLight::Update(X86Context& c, uint32_t self) {
  Ptr<EffectLight> l = self;
  l->red = float(LRnd(c, double(l->red) + l->redStep));
  l->green = float(LRnd(c, double(l->green) + l->greenStep));
  l->blue = float(LRnd(c, double(l->blue) + l->blueStep));
  l->alpha = float(LRnd(c, double(l->alpha) + l->alphaStep));
  l->radius = float(LRnd(c, double(l->radius) + l->radiusStep));
  // The clamped colour is stored back, so a later step starts from the limit and not from the
  // overshoot.
  const float floor = l->allowNegative ? kLightFloor() : 0.0f;
  const float ceiling = kLightCeiling();
  l->red = Clamped(l->red, floor, ceiling);
  l->green = Clamped(l->green, floor, ceiling);
  l->blue = Clamped(l->blue, floor, ceiling);

  mainloop::GridNode& n = l->node;
  const int16_t red = int16_t(LightTruncate(l->red));
  const int16_t green = int16_t(LightTruncate(l->green));
  const int16_t blue = int16_t(LightTruncate(l->blue));
  n.first[0] = n.second[0] = red;
  n.first[1] = n.second[1] = green;
  n.first[2] = n.second[2] = blue;
  // The limits 0 to 127 apply to the node's copy. The float alpha keeps its full value, so a ramp
  // from 200 stays at 127 in the node until it drops below 128.
  int16_t intensity = int16_t(LightTruncate(l->alpha));
  if (intensity > 127) intensity = 127;
  if (intensity < 0) intensity = 0;
  n.firstTail = n.secondTail = intensity;
  n.radius = n.radiusAgain = l->radius;
  // Kept in the node beside the radius, so it has to be recomputed whenever the radius steps.
  const float inverse = float(LRnd(c, double(kLightOne()) / LRnd(c, double(l->radius) * l->radius)));
  n.inverseRadiusSquared = n.inverseRadiusSquaredAgain = inverse;

  const uint32_t handle = self + offsetof(EffectLight, target);
  bool followed = false;
  if (l->target) {
    const uint32_t object = core::kObjectHandleGet(c, handle);
    if (uint32_t(core::kGetStateMask(c, object)) & kLightFollowedGone) math::kObjectHandleSet(c, handle, 0);
    // Read again because the line above may have emptied the handle. In that case the node keeps
    // its last centre.
    if (l->target) {
      followed = true;
      const double h = LRnd(c, guest::CallAt<Thiscall, double(uint32_t)>(
                                   c, core::VirtualSlot(object, core::kSlotHeight), object) *
                                   double(kLightFollowHeight()));
      const math::Vec3f p = memory::Ref<math::Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(
          c, core::VirtualSlot(object, core::kSlotPosition), object));
      n.x = p.x;
      n.y = p.y;
      n.z = float(LRnd(c, double(p.z) + h));
    }
  }
  // Comes after the centre is written, so the grid works from this update's position.
  core::kCellGridMove(c, self + offsetof(EffectLight, node));
  const int32_t end = l->endTick;
  // An open light (end tick -1) lasts while it follows something and otherwise goes after one
  // update. A timed light goes at its end tick, followed or not.
  if ((!followed && end < 0) || (end > 0 && state::GameTick >= end)) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0x40474, EffectLight::Update, guest::Thiscall);

void EffectLight::Destroy(X86Context& c, uint32_t self) {
  // The handle and the grid node are linked into structures outside the object, so both must be
  // detached before the base is destroyed and the memory can be freed.
  math::kReleaseLinks(c, self + offsetof(EffectLight, target));
  core::kListNodeUnlink(c, self + offsetof(EffectLight, node));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x41345, EffectLight::Destroy, guest::Thiscall);

uint32_t EffectLight::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x41329, EffectLight::DeletingDestructor, guest::Thiscall);

}  // namespace effects
