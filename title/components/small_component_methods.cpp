// Short component methods: counters, tints, a heading lock, a scale ramp, a knock-back filter,
// the visitor dispatch and the model-settings callback.

#include "title/components/small_component_methods.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/owner_effect_calls.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;

namespace {

constexpr uint32_t kSmallMethodsPlayerHeroBit = 0x100000;
// The damage event's flags byte that holds the knock-back selections, and its impulse z.
constexpr uint32_t kSmallMethodsEventFlagsTop = 0x13;
constexpr uint32_t kSmallMethodsEventImpulseZ = 0x1C;
// 0x83 keeps bits 0, 1 and 7 of the byte at 0x13. That is the top byte of the little-endian word
// at 0x10, hence bits 24, 25 and 31 of the word.
constexpr uint8_t kSmallMethodsKeptFlags = 0x83;

uint32_t SmallMethodsRender(X86Context& c, uint32_t self) {
  return FxSlot(c, FxOwner(c, self), kFxSlotRender);
}

// The table used is the visitor's; the component travels as the argument, and the visitor's answer
// goes back unchanged.
uint32_t AcceptVisitor(X86Context& c, uint32_t self, uint32_t visitor, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, visitor, slot, self);
}

}  // namespace

// The mask bit holds back only the heading call; the tint is sent either way.
uint32_t HeadingTintComponent::Draw(X86Context& c, uint32_t self) {
  if (!(uint32_t(FxMask(c, FxOwner(c, self))) & kSmallMethodsPlayerHeroBit))
    CallObjectSlot<void(uint32_t, uint32_t)>(c, FxOwner(c, self), kFxSlotSetHeading,
                                             uint32_t(memory::Ref<HeadingTintComponent>(self).heading));
  const HeadingTintComponent& h = memory::Ref<HeadingTintComponent>(self);
  // The words are shifted without masking, so each must stay within 0..255 or it would spill into
  // its neighbours. Words 0x11, 0x22, 0x33, 0x44 give 0x44332211.
  const uint32_t colour = uint32_t(h.colour[3]) << 24 | uint32_t(h.colour[2]) << 16 | uint32_t(h.colour[1]) << 8 |
                          uint32_t(h.colour[0]);
  return CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, SmallMethodsRender(c, self), 10, colour);
}
GUEST_ROUTINE(0x2317A, HeadingTintComponent::Draw, Thiscall);

// Keeps flag bits 24, 25 and 31 of the hit and drops its vertical push.
uint32_t KnockbackGuardComponent::OnDamageEvent(uint32_t, uint32_t event) {
  memory::Store8(event + kSmallMethodsEventFlagsTop,
                 memory::Load8(event + kSmallMethodsEventFlagsTop) & kSmallMethodsKeptFlags);
  // The event is changed in place: the floats at 0x14 and 0x18 stay, and the caller gets the same
  // address back.
  memory::StoreF32(event + kSmallMethodsEventImpulseZ, 0.0f);
  return event;
}
GUEST_ROUTINE(0x231E0, KnockbackGuardComponent::OnDamageEvent, Thiscall);

uint32_t RenderValueComponent::Draw(X86Context& c, uint32_t self) {
  return CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, SmallMethodsRender(c, self), 12,
                                                      memory::Ref<RenderValueComponent>(self).renderWord);
}
GUEST_ROUTINE(0x232CB, RenderValueComponent::Draw, Thiscall);

bool CountdownComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  CountdownComponent& d = memory::Ref<CountdownComponent>(self);
  const int32_t was = d.count;
  // Subtracting as unsigned makes the lowest value wrap round instead of overflowing a signed
  // number.
  d.count = int32_t(uint32_t(was) - 1);
  // The first test catches the count reaching 0, the second a count that began at 0 or below: 2
  // becomes 1 and lives, 1 becomes 0 and ends, 0 becomes -1 and ends. The deletion comes last
  // because d refers into the component.
  if (was == 1 || d.count < 0) DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x232EE, CountdownComponent::Update, Thiscall);

bool TickLimitComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  TickLimitComponent& t = memory::Ref<TickLimitComponent>(self);
  t.count = int32_t(uint32_t(t.count) + 1);
  // Ends only once the count has passed the limit: with limit 3 the third update leaves a
  // difference of 0 and the fourth gives 1.
  if (int32_t(uint32_t(t.count) - uint32_t(t.limit)) > 0) DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x24293, TickLimitComponent::Update, Thiscall);

// The life running out answers 0 without deleting: the component list ends it.
bool BlinkTintComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  BlinkTintComponent& b = memory::Ref<BlinkTintComponent>(self);
  // Counted down before any drawing, so a life of 4 gives three coloured updates and a fourth that
  // sends no colour and answers false.
  b.life = int32_t(uint32_t(b.life) - 1);
  if (b.life <= 0) return false;
  b.phase = int32_t(uint32_t(b.phase) + 1);
  uint32_t colour = 0;
  // With period 3 the phase runs 1, 2, 3: two updates send 0, the third sends white and starts
  // again from 0. Period 1 sends white on every update.
  if (b.phase >= b.period) {
    b.phase = 0;
    colour = 0xFFFFFF;
  }
  CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, SmallMethodsRender(c, self), 10, colour);
  return true;
}
GUEST_ROUTINE(0x242AA, BlinkTintComponent::Update, Thiscall);

bool ScaleRampComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const ScaleRampComponent& r = memory::Ref<ScaleRampComponent>(self);
  // The quotient, the span, the product and the sum are each rounded on their own; folding them
  // into one expression could change the last bits. The value uses elapsed before it is raised, so
  // from 2 to 10 with duration 4 the updates give 2, 4, 6, 8 and 10.
  const double part = fpu::Round(c, double(r.elapsed) / double(r.duration));
  const double span = fpu::Round(c, double(r.to) - double(r.from));
  const float v = float(fpu::Round(c, double(r.from) + fpu::Round(c, span * part)));
  // A mode other than 0 or 1 sends nothing, yet the ramp still counts and ends.
  if (r.mode == 0)
    CallObjectSlot<void(uint32_t, float)>(c, FxOwner(c, self), kFxSlotSetScale, v);
  else if (r.mode == 1)
    CallObjectSlot<void(uint32_t, float)>(c, FxSlot(c, FxOwner(c, self), kFxSlotList), 12, v);
  ScaleRampComponent& w = memory::Ref<ScaleRampComponent>(self);
  w.elapsed = int32_t(uint32_t(w.elapsed) + 1);
  // The end value goes out when elapsed equals duration, so the ramp takes duration + 1 updates
  // and is deleted after sending it.
  if (w.elapsed > w.duration) DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x24304, ScaleRampComponent::Update, Thiscall);

uint32_t AcceptVisitorSlot18(X86Context& c, uint32_t self, uint32_t visitor) { return AcceptVisitor(c, self, visitor, 18); }
GUEST_ROUTINE(0x23219, AcceptVisitorSlot18, Thiscall);
uint32_t AcceptVisitorSlot17(X86Context& c, uint32_t self, uint32_t visitor) { return AcceptVisitor(c, self, visitor, 17); }
GUEST_ROUTINE(0x23228, AcceptVisitorSlot17, Thiscall);
uint32_t AcceptVisitorSlot9(X86Context& c, uint32_t self, uint32_t visitor) { return AcceptVisitor(c, self, visitor, 9); }
GUEST_ROUTINE(0x23726, AcceptVisitorSlot9, Thiscall);
uint32_t AcceptVisitorSlot8(X86Context& c, uint32_t self, uint32_t visitor) { return AcceptVisitor(c, self, visitor, 8); }
GUEST_ROUTINE(0x23B4C, AcceptVisitorSlot8, Thiscall);
uint32_t AcceptVisitorSlot12(X86Context& c, uint32_t self, uint32_t visitor) { return AcceptVisitor(c, self, visitor, 12); }
GUEST_ROUTINE(0x23E52, AcceptVisitorSlot12, Thiscall);

// The model object is asked for afresh before each step, as the options may replace it.
uint32_t ModelSettingsCallback(X86Context& c, uint32_t object, uint32_t flag) {
  // A flag other than 0 changes nothing; the answer is 0 in both cases.
  if (flag != 0) return 0;
  auto options = [&]() { return FxSlot(c, FxSlot(c, object, kFxSlotModel), 8); };
  CallObjectSlot<void(uint32_t, uint32_t)>(c, FxSlot(c, options(), 5), 12, 2u);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, FxSlot(c, options(), 5), 14, 2u);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, FxSlot(c, options(), 5), 16, 0x8002u);
  // The last setting goes to the options object itself, while the three before it go to the object
  // behind its slot 5.
  CallObjectSlot<void(uint32_t, uint32_t)>(c, options(), 7, 34u);
  return 0;
}
GUEST_ROUTINE(0x23237, ModelSettingsCallback, Cdecl);

}  // namespace components
