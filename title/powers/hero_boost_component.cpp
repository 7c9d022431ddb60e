// The hero's timed boost: it ramps the player slot's factor up over the first 30 steps, sets
// the hero's factor, scales the values passing through the hero's components, draws four
// trails, blinks the hero's cue, keeps the hero turned toward the nearest target in state 1
// and plays its start, loop and end sounds. Its destructor puts the hero's values back.

#include "host/runtime/fpu.h"
#include "title/core/model_drawing.h"
#include "title/powers/power_components.h"
#include "title/state/hero_table.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

namespace {

constexpr guest::ImageConstant<float, 0x1B3D70> kBoostNeutral;
constexpr guest::ImageConstant<float, 0x1B4990> kBoostValueFloor;
constexpr guest::ImageConstant<float, 0x1B58D8> kBoostTargetRange;
constexpr guest::ImageConstant<float, 0x1B58B4> kBoostRampPerStep;
constexpr guest::ImageConstant<float, 0x1B49C0> kBoostTrailWidth;
constexpr uint32_t kBoostSoundNames = 0x1E3988;  // start, loop and end item names
constexpr uint32_t kBoostTrailTypeId = 0x1DD940;
constexpr uint32_t kBoostStateGone = 0x800000;
// Steps 1 to 29 ramp, since the test is strict, and the last phase covers the final 60 steps. The
// steady phase between them needs a duration of at least 90: with 100 it is steps 30 to 40, with
// 80 it never comes and step 30 goes straight to the last phase.
constexpr int32_t kBoostRampSteps = 30, kBoostLastSteps = 60;
constexpr uint32_t kBoostWhite = 0x10FFFFFF, kBoostBlue = 0x104040FF;

// Hero fields.
constexpr uint32_t kBoostHeroPack = 608, kBoostHeroSlot = 872, kBoostHeroVariant = 978, kBoostHeroFactor = 1292,
                   kBoostHeroMirror = 1296, kBoostHeroState = 1872, kBoostHeroCue = 2044;
// Player slot fields.
constexpr uint32_t kBoostSlotMirror = 0x80, kBoostSlotFactor = 0x84;

uint32_t BoostPlayerSlot(uint32_t hero) {
  return state::kPlayerSlotBase + state::kPlayerSlotSize * memory::Load32(hero + kBoostHeroSlot);
}

struct BoostTrail {
  uint32_t nodeA, nodeB, length, red, green, blue, alpha;
};
constexpr BoostTrail kBoostTrails[] = {{4, 6, 1000, 64, 15, 15, 96},
                                       {5, 7, 1000, 64, 15, 15, 96},
                                       {6, 2, 250, 102, 102, 0, 96},
                                       {7, 3, 250, 102, 102, 0, 96}};

// The hero's cue; a hero left without one (its allocation failed) has nothing to blink.
void BoostSetCueColour(X86Context& c, uint32_t hero, uint32_t colour) {
  if (const uint32_t cue = memory::Load32(hero + kBoostHeroCue)) kSetColour(c, cue, colour);
}

}  // namespace

// A running boost is extended instead of joined by a second one. Only the duration argument counts
// then: it is added and the step count starts again, while the boost keeps its own factors and
// level. Answers 0 when the allocation fails or the add is refused.
uint8_t AttachHeroBoost(X86Context& c, uint32_t hero, uint32_t descriptor, uint8_t level, int32_t duration, float boost,
                        float heroFactor, float spare, uint32_t name, float valueFactor) {
  if (const uint32_t running = FindPowerComponent(c, hero, kHeroBoostTypeId)) {
    HeroBoostComponent& b = memory::Ref<HeroBoostComponent>(running);
    // Steps already taken are not subtracted: 200 steps with 40 used, extended by 150, run 350
    // more. The sum is unsigned so that an overflow wraps instead of being undefined.
    b.durationSteps = int32_t(uint32_t(b.durationSteps) + uint32_t(duration));
    // Zero makes the next Update attach fresh trails for the new duration and ramp again. Sounds
    // already played stay cleared, so they do not repeat.
    b.steps = 0;
    return 1;
  }
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(HeroBoostComponent)));
  if (!at) return 0;
  HeroBoostComponent::Construct(c, at, hero, descriptor, level, duration, boost, heroFactor, spare, name, valueFactor);
  return AddPowerComponentOrDelete(c, hero, at) ? 1 : 0;
}
GUEST_ROUTINE(0x974D2, AttachHeroBoost, guest::Cdecl);

// The hero's own factor applies at once, while the slot factor waits for the first Update. The
// unnamed float takes its place in the argument list but is not stored.
uint32_t HeroBoostComponent::Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t descriptor, uint8_t level,
                                       int32_t duration, float boost, float heroFactor, float, uint32_t name,
                                       float valueFactor) {
  kLeveledPowerComponentConstruct(c, self, hero, descriptor, level, duration, name);
  HeroBoostComponent& b = memory::Ref<HeroBoostComponent>(self);
  // Must follow the base constructor, which installs its own table.
  b.base.vtable = kHeroBoostVtable;
  b.loopSound = -1;
  b.boost = boost;
  b.durationSteps = duration;
  b.heroFactor = heroFactor;
  b.valueFactor = valueFactor;
  b.steps = 0;
  b.hero = hero;
  memory::StoreF32(hero + kBoostHeroFactor, heroFactor);
  const uint32_t pack = memory::Load32(memory::Load32(hero + kBoostHeroPack));
  uint32_t items[3];
  for (uint32_t k = 0; k < 3; ++k) items[k] = core::FindExpectedSample(c, "powers", pack, memory::Load32(kBoostSoundNames + 4 * k));
  HeroBoostComponent& d = memory::Ref<HeroBoostComponent>(self);
  d.startSound = items[0];
  d.loopItem = items[1];
  d.endSound = items[2];
  const float floor = kBoostValueFloor(), top = kBoostNeutral();
  // Clamps the raw value stored above. With limits of 0.5 and 1, 0.1 becomes 0.5, 4 becomes 1 and
  // 0.75 stays.
  float v = d.valueFactor < floor ? floor : d.valueFactor;
  d.valueFactor = v > top ? top : v;
  return self;
}
GUEST_ROUTINE(0x938ED, HeroBoostComponent::Construct, guest::Thiscall);

// Answers 1 whether or not the boost deleted itself.
uint8_t HeroBoostComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  // Comes before both exits below, so a boost of zero duration still puts up its trails on its
  // only update. The count is zero on the first update and again after a second attach.
  if (memory::Ref<HeroBoostComponent>(self).steps == 0) AttachTrails(c, self);
  const uint32_t hero = memory::Ref<HeroBoostComponent>(self).hero;
  if (uint32_t(core::kGetStateMask(c, hero)) & kBoostStateGone) {
    DeletePowerComponent(c, self);
    return 1;
  }
  HeroBoostComponent& b = memory::Ref<HeroBoostComponent>(self);
  const int32_t n = b.steps + 1;
  b.steps = n;
  // A duration of 100 gives 100 full steps; the 101st call ends the boost. Return right after the
  // deletion, because self is freed by then.
  if (n > b.durationSteps) {
    if (const uint32_t end = b.endSound) {
      script::kPlaySound(c, end, hero, 1.0f);
      memory::Ref<HeroBoostComponent>(self).endSound = 0;
    }
    DeletePowerComponent(c, self);
    return 1;
  }
  if (memory::Load32(hero + kBoostHeroState) == 1)
    kFindTargetInRange(c, hero, 0.0f, kBoostTargetRange(), 0.0f, memory::Load8(hero + kBoostHeroVariant), 1, 0,
                            16, 0);
  if (n < kBoostRampSteps) {
    if (const uint32_t start = memory::Ref<HeroBoostComponent>(self).startSound) {
      script::kPlaySound(c, start, hero, 1.0f);
      memory::Ref<HeroBoostComponent>(self).startSound = 0;
    }
    const double k = kBoostNeutral();
    // With a boost of 3, a neutral of 1 and 1/32 per step, step 29 gives 2 x 29/32 + 1 = 2.8125.
    // The later phases do not write the slot factor, so the ramp's last value is the one they run
    // with. Each intermediate is rounded on its own, so folding the expressions together may
    // change the stored bits.
    const double ramp = fpu::Round(c, double(n) * kBoostRampPerStep());
    const double span = fpu::Round(c, double(memory::Ref<HeroBoostComponent>(self).boost) - k);
    const double factor = fpu::Round(c, fpu::Round(c, span * ramp) + k);
    memory::StoreF32(BoostPlayerSlot(hero) + kBoostSlotFactor, float(factor));
    BoostSetCueColour(c, hero, n % 5 == 0 ? kBoostWhite : kBoostBlue);
  } else if (n <= memory::Ref<HeroBoostComponent>(self).durationSteps - kBoostLastSteps) {
    // Clearing loopItem makes this run once; the handle is kept so that the last phase can stop
    // the sound. The cue colour is not written in this phase and stays as step 29 left it.
    if (const uint32_t loop = memory::Ref<HeroBoostComponent>(self).loopItem) {
      const int32_t handle = script::kPlaySound(c, loop, hero, 1.0f);
      memory::Ref<HeroBoostComponent>(self).loopSound = handle;
      script::kHoldSound(c, handle);
      memory::Ref<HeroBoostComponent>(self).loopItem = 0;
    }
  } else {
    // -1 means nothing is held, either because the steady phase never came or because the sound
    // was stopped on an earlier step.
    if (const int32_t handle = memory::Ref<HeroBoostComponent>(self).loopSound; handle != -1) {
      script::kStopSound(c, handle);
      memory::Ref<HeroBoostComponent>(self).loopSound = -1;
    }
    BoostSetCueColour(c, hero, (n & 1) ? kBoostBlue : kBoostWhite);
  }
  return 1;
}
GUEST_ROUTINE(0x975B4, HeroBoostComponent::Update, guest::Thiscall);

void HeroBoostComponent::AttachTrails(X86Context& c, uint32_t self) {
  const uint32_t owner = core::kObjectHandleGet(c, self + uint32_t(offsetof(LeveledPowerComponent, owner)));
  // Clears the owner's existing trails of this type, so an extended boost does not stack a second
  // set. The list is searched afresh each time; the loop ends only because each deletion takes its
  // entry out.
  while (const uint32_t old = components::kFindByType(c, PowerComponentListOf(c, owner), kBoostTrailTypeId))
    DeletePowerComponent(c, old);
  for (const BoostTrail& t : kBoostTrails)
    components::kAttachTrailComponentMode3(c, owner, uint32_t(memory::Ref<HeroBoostComponent>(self).durationSteps), t.nodeA, t.nodeB,
                           t.length, kBoostTrailWidth(), t.red, t.green, t.blue, t.alpha, 1.0f, 1.0f);
}
GUEST_ROUTINE(0x939F1, HeroBoostComponent::AttachTrails, guest::Thiscall);

void HeroBoostComponent::UpdateCue(X86Context& c, uint32_t self) {
  const uint32_t cue = memory::Load32(memory::Ref<HeroBoostComponent>(self).hero + kBoostHeroCue);
  if (!cue) return;
  guest::CallAt<guest::Thiscall, uint8_t(uint32_t)>(c, PowerObjectSlot(cue, kPowerCueUpdateSlot), cue);
}
GUEST_ROUTINE(0x939CD, HeroBoostComponent::UpdateCue, guest::Thiscall);

// Scales the float at offset 8 in place, so passing the same record twice applies the factor
// twice: 10 at 0.75 becomes 7.5, then 5.625.
float HeroBoostComponent::AdjustValue(uint32_t self, uint32_t record) {
  const float v = memory::LoadF32(record + 8) * memory::Ref<HeroBoostComponent>(self).valueFactor;
  memory::StoreF32(record + 8, v);
  return v;
}
GUEST_ROUTINE(0x939DB, HeroBoostComponent::AdjustValue, guest::Thiscall);

// Writes the neutral value, not the one found when the boost began: a slot factor of 7 beforehand
// ends as 1 if neutral is 1.
void HeroBoostComponent::RestoreHero(uint32_t self) {
  memory::Store8(core::CurrentViewObject.Get() + 242, 0);
  const uint32_t hero = memory::Ref<HeroBoostComponent>(self).hero;
  const uint32_t slot = BoostPlayerSlot(hero);
  memory::StoreF32(slot + kBoostSlotFactor, kBoostNeutral());
  memory::StoreF32(hero + kBoostHeroFactor, kBoostNeutral());
  memory::StoreF32(hero + kBoostHeroMirror, memory::LoadF32(slot + kBoostSlotMirror));
}
GUEST_ROUTINE(0x93AFA, HeroBoostComponent::RestoreHero, guest::Thiscall);

// The held loop sound is stopped only by the update's last steps.
void HeroBoostComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<HeroBoostComponent>(self).base.vtable = kHeroBoostVtable;
  // This is the plain pointer, not the owner handle, so the hero's memory must still be valid when
  // the boost dies.
  const uint32_t hero = memory::Ref<HeroBoostComponent>(self).hero;
  memory::StoreF32(hero + kBoostHeroFactor, kBoostNeutral());
  memory::StoreF32(hero + kBoostHeroMirror, memory::LoadF32(BoostPlayerSlot(hero) + kBoostSlotMirror));
  RestoreHero(self);
  memory::Ref<HeroBoostComponent>(self).base.vtable = kLeveledPowerComponentVtable;
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x9756A, HeroBoostComponent::Destroy, guest::Thiscall);

uint32_t HeroBoostComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x9A2CD, HeroBoostComponent::DeletingDestructor, guest::Thiscall);

}  // namespace powers
