// The push, the tint flash, the colour hold and the parameter component's rhythm.

#include "title/components/owner_push_tint_components.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/owner_effect_calls.h"
#include "title/state/frame.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;

namespace {

// The displacement is passed as a guest address, so the vector must lie in guest memory during the
// call.
constexpr guest::Entry<0x5C83C, Cdecl,
                       uint32_t(uint32_t object, uint32_t displacement, float third, uint32_t flag, uint32_t contact,
                                uint32_t quiet)>
    kPushMoveWithCollision;

constexpr guest::ImageConstant<float, 0x1B3D70> kPushWhole;
constexpr guest::ImageConstant<float, 0x1B4A20> kTintFlashRamp;
// The three channels' factors of each tint kind (lowest byte first).
constexpr uint32_t kTintFlashFactors[3][3] = {
    {0x1B5938, 0x1B5934, 0x1B3D48}, {0x1B3D48, 0x1B5930, 0x1B5938}, {0x1B592C, 0x1B5928, 0x1B5938}};

constexpr uint32_t kPushRestVelocity = 0x2AFA3C;
constexpr uint32_t kTintFlashAlpha = 0x28000000;
// Both limits are compared with a strict less-than after the colour is set, so a component started
// at tick 100 with a limit of 20 is still kept at tick 120 and goes at 121.
constexpr int32_t kTintFlashTicks = 20;
constexpr int32_t kColourHoldTicks = 4;
constexpr uint64_t kParamOwnerGone = 0x800000;

}  // namespace

bool PushComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  PushComponent& p = memory::Ref<PushComponent>(self);
  // Counting before the test means a duration of 4 gives three moves and a deletion on the fourth
  // update. With elapsed starting at 0, a duration of 1 or less ends at once, so the division
  // below never sees zero.
  p.elapsed = int32_t(uint32_t(p.elapsed) + 1);
  if (p.elapsed >= p.duration) {
    DeleteComponent(c, self);
    return false;
  }
  if (p.decay) {
    // Equal steps from the starting velocity towards the resting one.
    const double k = fpu::Round(c, kPushWhole() / double(p.duration));
    const math::Vec3f rest = memory::Ref<math::Vec3f>(kPushRestVelocity);
    // The step is taken from startVelocity, which stays unchanged; using the current velocity
    // would make the steps shrink. From 8 to 2 over 4 updates it runs 6.5, 5, 3.5 and ends one
    // step short of the resting value.
    p.velocity = FxAddScaled(c, p.velocity, FxDifference(c, rest, p.startVelocity), k);
  }
  kPushMoveWithCollision(c, FxOwner(c, self), self + offsetof(PushComponent, velocity), p.moveFloat, p.moveFlag, 0, 0);
  return true;
}
GUEST_ROUTINE(0x25891, PushComponent::Update, Thiscall);

// A channel past 255 runs into the next one: the three are ORed in unmasked.
bool TintFlashComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const TintFlashComponent& t = memory::Ref<TintFlashComponent>(self);
  // Subtracting as unsigned keeps the elapsed time right if the tick counter wraps.
  const double grown = fpu::Round(c, double(int32_t(uint32_t(state::GameTick.Get()) - uint32_t(t.startTick))) *
                                         kTintFlashRamp());
  // The cast turns a negative kind into a large number, so one comparison guards both ends of the
  // factor table used below.
  if (uint32_t(t.kind) > 2) {
    DeleteComponent(c, self);
    return false;
  }
  uint32_t part[3];
  for (int k = 0; k < 3; ++k)
    part[k] = uint32_t(fpu::Truncate(fpu::Round(c, grown * memory::LoadF32(kTintFlashFactors[t.kind][k]))));
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, FxSlot(c, FxOwner(c, self), kFxSlotRender), 12,
                                               kTintFlashAlpha | part[2] << 16 | part[1] << 8 | part[0]);
  if (int32_t(uint32_t(memory::Ref<TintFlashComponent>(self).startTick) + kTintFlashTicks) < state::GameTick.Get())
    DeleteComponent(c, self);
  // True is returned even when the component was deleted just above; false is kept for an update
  // that ended before acting on the owner.
  return true;
}
GUEST_ROUTINE(0x271DD, TintFlashComponent::Update, Thiscall);

bool ColourHoldComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const ColourHoldComponent& h = memory::Ref<ColourHoldComponent>(self);
  // The channels are ORed in without masks, so each must stay within 0 to 255.
  const uint32_t colour = uint32_t(h.channel[3]) << 24 | uint32_t(h.channel[2]) << 16 | uint32_t(h.channel[1]) << 8 |
                          uint32_t(h.channel[0]);
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, FxSlot(c, FxOwner(c, self), kFxSlotRender), 12, colour);
  if (int32_t(uint32_t(memory::Ref<ColourHoldComponent>(self).startTick) + kColourHoldTicks) < state::GameTick.Get())
    DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x272CB, ColourHoldComponent::Update, Thiscall);

bool ParamComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  // This test comes first, so the value object of such an owner is not touched.
  if (FxMask(c, FxOwner(c, self)) & kParamOwnerGone) {
    DeleteComponent(c, self);
    return false;
  }
  ParamComponent& p = memory::Ref<ParamComponent>(self);
  // An endTick of 0 means no time limit; otherwise the component ends on the tick itself, not the
  // one after.
  if (p.endTick != 0 && state::GameTick.Get() >= p.endTick) {
    DeleteComponent(c, self);
    return false;
  }
  // The old count is compared, so a period of 3 adds on every fourth update and a period of 0 on
  // each one.
  const int16_t was = int16_t(p.count);
  p.count = uint16_t(was + 1);
  if (was >= int16_t(p.wordB)) {
    p.count = 0;
    // Slot 9 reads the present value and slot 10 writes the sum back.
    const double now = FxSlotFloat(c, FxSlot(c, FxOwner(c, self), kFxSlotValue), 9);
    const double add = fpu::Round(c, double(p.level) * p.floatParam);
    CallObjectSlot<void(uint32_t, float)>(c, FxSlot(c, FxOwner(c, self), kFxSlotValue), 10,
                                          float(fpu::Round(c, now + add)));
  }
  return true;
}
GUEST_ROUTINE(0x275B0, ParamComponent::Update, Thiscall);

// The second argument is unused, but it must stay in the signature so that the callee pops it.
void ParamComponent::ResetCounter(uint32_t self, uint32_t) { memory::Ref<ParamComponent>(self).count = 0; }
GUEST_ROUTINE(0x275A8, ParamComponent::ResetCounter, Thiscall);

}  // namespace components
