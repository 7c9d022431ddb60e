// The rising scan's and the disintegration's updates.

#include "title/components/model_dissolve_components.h"

#include <cmath>
#include <unordered_map>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/attach.h"
#include "title/components/effect_support.h"
#include "title/components/owner_effect_calls.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr guest::ImageConstant<float, 0x1B591C> kScanFarthest;
constexpr guest::ImageConstant<float, 0x1B5920> kDissolveAlphaScale;
constexpr guest::ImageConstant<float, 0x1B5924> kScanFadeSpeed;
constexpr guest::ImageConstant<float, 0x1B4944> kScanSpread;
constexpr guest::ImageConstant<float, 0x1B5774> kDisintegrateSpeed;
constexpr guest::ImageConstant<float, 0x1B5778> kDisintegrateSpread;

constexpr uint32_t kDissolveZeroVector = 0x2AFA3C;
constexpr int32_t kScanOpaqueUpdates = 45;
constexpr int kScanSamples = 20;
constexpr int kScanParticles = 10;

// The nearest sampled point of each running scan. A scan whose samples all miss keeps the
// point of its last update (nothing else gives one); a new scan starts from (0, 0, 0).
std::unordered_map<uint32_t, Vec3f> g_scanPoints;

// The number of nodes to visit: callers use node numbers from 0 up to, but not including, this
// value.
int32_t ModelEndOf(X86Context& c, uint32_t object) {
  return core::kModelSectionEnd(c, FxSlot(c, FxSlot(c, object, kFxSlotRender), 1));
}

// Node m's point relative to the object, placed with the object's pose at the position that
// `place` gives (asked after the heading).
template <class Object, class Place>
Vec3f DissolveNodePoint(X86Context& c, Object object, int32_t m, Place place) {
  // `object` is a callable, asked again before each part is fetched instead of being held across
  // the calls. The frame holds two output vectors; the second is required by the call but not
  // used, and the first is copied out before the frame ends.
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  auto w = frame.New<Vec3f>();
  const uint32_t set = FxSlot(c, FxSlot(c, object(), kFxSlotModel), 7);
  const uint32_t render = FxSlot(c, object(), kFxSlotRender);
  const int32_t heading = FxSlotAngle(c, object(), kFxSlotHeading);
  const Vec3f at = place();
  const uint32_t pose = FxSlot(c, set, 10);
  const uint32_t model = FxSlot(c, render, 1);
  core::kModelSectionPointPlaced(c, model, pose, at.x, at.y, at.z, heading, m, v.address, w.address, 0, 1.0f);
  return *v;
}

// The render part's colour with a new alpha byte.
void SetAlpha(X86Context& c, uint32_t object, uint32_t alpha) {
  const uint32_t render = FxSlot(c, object, kFxSlotRender);
  const uint32_t colour = FxSlot(c, render, 9);
  // The shift leaves just alpha's low byte: colour 0x80FF8040 with alpha 0x40 becomes 0x40FF8040.
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, render, 10, (colour & 0xFFFFFF) | alpha << 24);
}

}  // namespace

// One step of the scan: set its height and the model's alpha, pick a node point near that height,
// and emit particles around it. With a duration of 60 it runs for elapsed 0 to 60, which is 61
// updates, and deletes itself at the end of the last. That last update still returns true, so the
// result doesn't tell whether the component survives.
bool HeroFlagsComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  auto owner = [&c, self] { return FxOwner(c, self); };
  const int32_t n = ModelEndOf(c, owner());
  // A model without nodes ends the scan here, before the remainder by n below, which needs n to be
  // positive.
  if (n <= 0) {
    g_scanPoints.erase(self);
    DeleteComponent(c, self);
    return false;
  }
  HeroFlagsComponent& s = memory::Ref<HeroFlagsComponent>(self);
  const double f = fpu::Round(c, double(s.elapsed) / double(s.duration));
  // The scan rises in proportion to time: at elapsed 30 of 60 it stands at half the owner's
  // height.
  s.height = float(fpu::Round(c, FxSlotFloat(c, owner(), kFxSlotHeight) * f));
  if (s.elapsed > kScanOpaqueUpdates) {
    // Counted from the end of the opaque period, so update 46 is the first to fade, by one step of
    // the fade speed.
    const double fade = fpu::Round(c, kScanFadeSpeed() * double(s.elapsed - kScanOpaqueUpdates));
    const double full = kDissolveAlphaScale();
    SetAlpha(c, owner(), uint32_t(fpu::Truncate(fpu::Round(c, full - fpu::Round(c, full * fade)))));
  } else {
    const uint32_t render = FxSlot(c, owner(), kFxSlotRender);
    CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, render, 10, FxSlot(c, render, 9) | 0xFF000000u);
  }

  // The map is keyed by the component's address, which a later scan may be given again, so the
  // first update overwrites whatever is stored there.
  if (s.elapsed == 0) g_scanPoints[self] = {0.0f, 0.0f, 0.0f};
  Vec3f best = g_scanPoints[self];
  double nearest = kScanFarthest();
  const Vec3f origin = memory::Ref<Vec3f>(kDissolveZeroVector);
  for (int i = 0; i < kScanSamples; ++i) {
    const int32_t m = runtime::RemainderSigned(c, int32_t(FxRandom16(c)), n);
    // Placing the node at the fixed origin instead of the owner's position keeps the point
    // relative to the owner, so its z can be compared with the scan height.
    const Vec3f v = DissolveNodePoint(c, owner, m, [&] { return origin; });
    const double d = std::fabs(fpu::Round(c, double(v.z) - memory::Ref<HeroFlagsComponent>(self).height));
    // The strict comparison keeps the earlier of two equally near samples and ignores those at or
    // beyond the farthest distance.
    if (d < nearest) nearest = d, best = v;
  }
  g_scanPoints[self] = best;

  const double spread = kScanSpread();
  for (int i = 0; i < kScanParticles; ++i) {
    const Vec3f u = FxRandomUnitVector(c);
    const Vec3f p = memory::Ref<Vec3f>(FxSlot(c, owner(), kFxSlotPosition));
    // The stored point is relative, so the owner's current position is added here; a point kept
    // from an earlier update therefore moves with the owner.
    EmitParticleStill(c, kRisingScanParticleTemplate, FxSum(c, FxAddScaled(c, best, u, spread), p));
  }
  HeroFlagsComponent& e = memory::Ref<HeroFlagsComponent>(self);
  e.elapsed = int32_t(uint32_t(e.elapsed) + 1);
  if (e.elapsed > e.duration) {
    // The entry is dropped before the component, as its key is the component's address.
    g_scanPoints.erase(self);
    DeleteComponent(c, self);
  }
  return true;
}
GUEST_ROUTINE(0x26EE7, HeroFlagsComponent::Update, Thiscall);

bool DisintegrateComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  auto target = [&c, self] { return core::kObjectHandleGet(c, self + offsetof(DisintegrateComponent, target)); };
  DisintegrateComponent& d = memory::Ref<DisintegrateComponent>(self);
  // Tested before the count is raised, so the sound plays on the first update and not again.
  if (d.elapsed == 0) {
    const uint32_t sound = core::FindExpectedSample(c, "components", kDisintegrateSoundPack, kDisintegrateSoundItem);
    const Vec3f p = memory::Ref<Vec3f>(FxSlot(c, target(), kFxSlotPosition));
    audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
  }
  // The count is raised first, unlike in the scan: a duration of 30 gives 30 visible updates, and
  // the 31st deletes the component and returns false.
  d.elapsed = int32_t(uint32_t(d.elapsed) + 1);
  if (d.elapsed > d.duration) {
    DeleteComponent(c, self);
    return false;
  }
  const double f = fpu::Round(c, double(d.elapsed) / double(d.duration));
  const int32_t n = ModelEndOf(c, target());
  // Without nodes there is nothing to draw, but the count has already been raised, so the
  // component still ends on time.
  if (n == 0) return true;
  // The alpha falls from 255 as the fade grows.
  SetAlpha(c, target(), ~uint32_t(fpu::Truncate(fpu::Round(c, kDissolveAlphaScale() * f))) & 0xFF);
  const double speed = kDisintegrateSpeed(), spread = kDisintegrateSpread();
  for (int32_t m = 0; m < n; ++m) {
    // Placed at the target's own position, so the result needs no position added before it is used
    // for a particle.
    const Vec3f v =
        DissolveNodePoint(c, target, m, [&] { return memory::Ref<Vec3f>(FxSlot(c, target(), kFxSlotPosition)); });
    // Velocity and offset come from two separate random draws, velocity first; swapping these
    // lines would change which draw feeds which.
    const Vec3f velocity = FxScaled(c, FxRandomPointInUnitSphere(c), speed);
    const Vec3f at = FxAddScaled(c, v, FxRandomPointInUnitSphere(c), spread);
    EmitParticle(c, memory::Ref<DisintegrateComponent>(self).particle, at, velocity);
  }
  return true;
}
GUEST_ROUTINE(0x2731C, DisintegrateComponent::Update, Thiscall);

}  // namespace components
