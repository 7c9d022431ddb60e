/*
 * Builds, steps and deletes two components that count their own updates. Each attach function
 * checks the target, allocates, constructs in place and hands the object to
 * AddPowerComponentOrDelete, so the caller gets a yes or no and never owns it. One component
 * carries a whole PowerCue inside itself and drives it through the cue's table; the other waits,
 * then plays a sound and starts an effect on its target. Both delete themselves from inside
 * Update, after which self must not be touched.
 */
#include "title/powers/hero_highlight_cue.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/powers/power_components.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace powers {

namespace {

constexpr guest::ImageConstant<float, 0x1B49E8> kHighlightColourStart;
constexpr guest::ImageConstant<float, 0x1B4A0C> kHighlightRateScale;
constexpr uint32_t kHighlightStatePlayerHero = 0x100000, kHighlightColour = 0x05000000;
constexpr int32_t kHighlightTicks = 60;

constexpr uint32_t kTriggerBlockedTypeA = 0x1E3A0C, kTriggerBlockedTypeB = 0x1DD8E8;
constexpr uint32_t kTriggerSoundName = 0x1E3994;  // a word of the image holding the name
constexpr int32_t kTriggerSoundHero = 6;
constexpr uint32_t kTriggerListSpeedSlot = 12;

HeroHighlightCue& Highlight(uint32_t self) { return memory::Ref<HeroHighlightCue>(self); }
DelayedEffectTrigger& Trigger(uint32_t self) { return memory::Ref<DelayedEffectTrigger>(self); }

}  // namespace

// Replaces a running cue rather than extending it. The old one goes before the new one is
// allocated, so a failed allocation leaves the hero with none. A hero without the state bit gets 0
// and keeps what it has.
uint8_t AttachHeroHighlightCue(X86Context& c, uint32_t hero) {
  if (!(uint32_t(core::kGetStateMask(c, hero)) & kHighlightStatePlayerHero)) return 0;
  if (const uint32_t old = FindPowerComponent(c, hero, kHeroHighlightCueTypeId)) DeletePowerComponent(c, old);
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(HeroHighlightCue)));
  if (!at) return 0;
  HeroHighlightCue::Construct(c, at, hero);
  return AddPowerComponentOrDelete(c, hero, at) ? 1 : 0;
}
GUEST_ROUTINE(0x97137, AttachHeroHighlightCue, guest::Cdecl);

uint32_t HeroHighlightCue::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  components::kRegisteredObjectConstruct(c, self, owner);
  Highlight(self).vtable = kHeroHighlightCueVtable;
  // The 36 bytes cover colour and spare, offsets 20 to 55, and stop short of the cue at 56; the
  // size has to follow if those fields change.
  memory::FillGuest(self + uint32_t(offsetof(HeroHighlightCue, colour)), 0, 36);
  const uint32_t cue = self + uint32_t(offsetof(HeroHighlightCue, cue));
  PowerCue::Construct(c, cue, owner, kHighlightColour, 3, 10, 1.0f, 0, 1);
  HeroHighlightCue& h = Highlight(self);
  h.ticks = 0;
  h.colour[0] = h.colour[1] = h.colour[2] = kHighlightColourStart();
  h.duration = kHighlightTicks;
  // Fractions are cut off and nothing is masked, so each channel must lie in 0 to 255 or it spills
  // into its neighbours. Three channels of 200 would give 0x05C8C8C8.
  const uint32_t colour = kHighlightColour | uint32_t(int32_t(h.colour[2])) << 16 |
                          uint32_t(int32_t(h.colour[1])) << 8 | uint32_t(int32_t(h.colour[0]));
  PowerCue::SetColour(cue, colour);
  PowerCue::SetLevels(cue, 10, 20);
  PowerCue::SetRate(cue, float(fpu::Round(c, double(Highlight(self).cue.rate) * kHighlightRateScale())));
  return self;
}
GUEST_ROUTINE(0x96FE1, HeroHighlightCue::Construct, guest::Thiscall);

uint8_t HeroHighlightCue::Update(X86Context& c, uint32_t self, uint32_t) {
  Highlight(self).ticks += 1;
  const uint32_t cue = self + uint32_t(offsetof(HeroHighlightCue, cue));
  // The cue runs before the end test and before new levels are set, so it also runs on the last
  // update, and its first run still has the 10 and 20 from construction.
  guest::CallAt<guest::Thiscall, uint8_t(uint32_t)>(c, PowerObjectSlot(cue, kPowerCueUpdateSlot), cue);
  if (Highlight(self).ticks >= Highlight(self).duration) {
    DeletePowerComponent(c, self);
    return 0;
  }
  const int32_t remaining = Highlight(self).duration - Highlight(self).ticks;
  // With a duration of 60 this holds from the first update: 59 remaining gives levels 6 and 11,
  // and 1 remaining gives 64 and 69.
  if (remaining <= kHighlightTicks - 1) PowerCue::SetLevels(cue, 65 - remaining, 70 - remaining);
  return 1;
}
GUEST_ROUTINE(0x970EE, HeroHighlightCue::Update, guest::Thiscall);

void HeroHighlightCue::Destroy(X86Context& c, uint32_t self) {
  Highlight(self).vtable = kHeroHighlightCueVtable;
  // The embedded cue is torn down before the base, the reverse of construction.
  PowerCue::Destroy(c, self + uint32_t(offsetof(HeroHighlightCue, cue)));
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x970D5, HeroHighlightCue::Destroy, guest::Thiscall);

uint32_t HeroHighlightCue::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x9A2B1, HeroHighlightCue::DeletingDestructor, guest::Thiscall);

// Refuses a target that already has either of the two blocking components, but does not look for
// an earlier trigger.
uint8_t AttachDelayedEffectTrigger(X86Context& c, uint32_t target, int32_t delay, int32_t length, float value) {
  if (FindPowerComponent(c, target, kTriggerBlockedTypeA)) return 0;
  if (FindPowerComponent(c, target, kTriggerBlockedTypeB)) return 0;
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(DelayedEffectTrigger)));
  if (!at) return 0;
  DelayedEffectTrigger::Construct(c, at, target, delay, length, value);
  return AddPowerComponentOrDelete(c, target, at) ? 1 : 0;
}
GUEST_ROUTINE(0x97725, AttachDelayedEffectTrigger, guest::Cdecl);

uint32_t DelayedEffectTrigger::Construct(X86Context& c, uint32_t self, uint32_t target, int32_t delay,
                                         int32_t length, float value) {
  components::kRegisteredObjectConstruct(c, self, target);
  DelayedEffectTrigger& t = Trigger(self);
  t.vtable = kDelayedEffectTriggerVtable;
  t.target = target;
  t.steps = 0;
  t.delay = delay;
  t.endStep = delay + length;
  t.value = value;
  return self;
}
GUEST_ROUTINE(0x93B4C, DelayedEffectTrigger::Construct, guest::Thiscall);

// Both moments are equalities, the start tested first: a length of 0 starts the effect and
// never ends the trigger by its count.
uint8_t DelayedEffectTrigger::Update(X86Context& c, uint32_t self, uint32_t) {
  // Counted from 1: delay 5 and length 10 fire on the fifth update and delete on the fifteenth. A
  // delay of 0 is passed over, as the first count is 1.
  const int32_t n = Trigger(self).steps + 1;
  Trigger(self).steps = n;
  if (n == Trigger(self).delay) {
    const uint32_t item = core::FindExpectedSample(c, "powers", components::kGetHeroAssetName(c, kTriggerSoundHero),
                                                   memory::Load32(kTriggerSoundName));
    script::kPlaySound(c, item, core::kObjectHandleGet(c, self + uint32_t(offsetof(DelayedEffectTrigger, owner))), 1.0f);
    // The effect receives the end step, 15 for delay 5 and length 10, not the bare length.
    components::kAttachTypedComponentM(c, Trigger(self).target, Trigger(self).endStep, Trigger(self).value);
    const uint32_t owner = core::kObjectHandleGet(c, self + uint32_t(offsetof(DelayedEffectTrigger, owner)));
    const uint32_t list = PowerComponentListOf(c, owner);
    guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(list, kTriggerListSpeedSlot), list,
                                                          1.0f);
  } else if (n == Trigger(self).endStep) {
    DeletePowerComponent(c, self);
  }
  // Reached after the deletion too, so nothing here may read self.
  return 1;
}
GUEST_ROUTINE(0x93B89, DelayedEffectTrigger::Update, guest::Thiscall);

uint32_t DelayedEffectTrigger::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Trigger(self).vtable = kDelayedEffectTriggerVtable;
  components::kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x977B5, DelayedEffectTrigger::DeletingDestructor, guest::Thiscall);

}  // namespace powers
