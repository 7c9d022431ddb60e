/*
 * Turns a hero into another form for a limited number of ticks and then puts the hero back.
 * AttachHeroTransform lengthens a running transform or builds a new one, and Construct saves the
 * hero's models, resource record and values before the form replaces them. Update follows a
 * timeline counted from startTick: growth, the swap in ApplyForm on tick 10, then the fades and
 * the timed end in TransformTail. Destroy restores from the saved fields, so they must be filled
 * even for a silent transform. An update that returns 0 has deleted the component, and self must
 * not be used after it.
 */
#include "title/powers/hero_transform_component.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/math/vector.h"
#include "title/powers/power_components.h"
#include "title/powers/power_cues.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

constexpr guest::Entry<0x93633, guest::Cdecl, void(uint32_t begin, uint32_t end, int32_t value)> kTransformFillRange;

constexpr guest::ImageConstant<float, 0x1B3D70> kTransformOne;
constexpr guest::ImageConstant<float, 0x1B58D8> kTransformWeakFactor;
constexpr guest::ImageConstant<float, 0x1B4790> kTransformFactorWeight;
constexpr guest::ImageConstant<float, 0x1B4FF8> kTransformCooldown;
constexpr guest::ImageConstant<float, 0x1B4A24> kTransformBlend;  // also the grow span and the floor distance
constexpr guest::ImageConstant<float, 0x1B4990> kTransformHalf;
constexpr guest::ImageConstant<float, 0x1BD5D4> kTransformLandingScale;
constexpr guest::ImageConstant<float, 0x1B58D4> kTransformDurationSteps;
constexpr guest::ImageConstant<float, 0x1B5920> kTransformAlphaSpan;
constexpr guest::Global<int32_t, 0x44B610> kTransformRefusedTick;
constexpr guest::Global<uint32_t, 0x2AFD54> kTransformLevelWord;

constexpr uint32_t kTransformValueAt = 8;  // the value record's running amount
constexpr uint32_t kTransformStartSound = 0x1BD8F8, kTransformStartAnimation = 0x1BD8E8,
                   kTransformEndSound = 0x1BD968;  // image texts
constexpr uint32_t kTransformPackFormat = 0x1B47CC, kTransformModelBFormat = 0x1B9A64,
                   kTransformModelAFormat = 0x1BBD84;
// The table is indexed from 1, so the word for item j sits at 4 * j and word 0 is not read.
constexpr uint32_t kTransformItemNames = 0x1E0020;  // image words, names of items 1..106
constexpr uint32_t kTransformBurst = 0x44BBA8, kTransformStill = 0x2AFA3C;
// The hero's parameter component and its float that the form holds at zero.
constexpr uint32_t kTransformParamTypeId = 0x1DDC3C, kTransformParamField = 52;
constexpr uint32_t kTransformStartCue = 0x21C4394A, kTransformOpaque = 0xFF000000, kTransformRgb = 0x00FFFFFF;
constexpr uint32_t kTransformStateGone = 0x800000, kTransformModifierBindings = 0x2C43B8;
constexpr uint32_t kTransformStatsRecords = 0x449C68, kTransformStatsSize = 1452;
constexpr uint32_t kTransformOwnPower = 39, kTransformDescriptorId = 772, kTransformPadPressed = 16;
// Step counts are in game ticks, except the button count, which is in calls of Update.
constexpr int32_t kTransformRecordItems = 106, kTransformSwapSteps = 10, kTransformFadeSteps = 8,
                  kTransformGrowSteps = 8, kTransformButtonUpdates = 8, kTransformLastFade = 120,
                  kTransformFloorKind = 7, kTransformStartAnimationFlags = 4, kTransformEndAnimationFlags = 3;
// 76 is 8 * 9 + 4, the item half of pair 9 in the record that ApplyForm fills.
constexpr uint32_t kTransformRecordAnimation = 76;
// Hero fields.
constexpr uint32_t kTransformHeroOpaque = 104, kTransformHeroPlayer = 164, kTransformHeroRecord = 608,
                   kTransformHeroSlot = 872, kTransformHeroVariant = 978, kTransformHeroTransformed = 984,
                   kTransformHeroWord1140 = 1140, kTransformHeroUseState = 1732, kTransformHeroCue = 2044;
// Hero slots, render part slots.
constexpr uint32_t kTransformPositionSlot = 1, kTransformHeadingSlot = 3, kTransformSetASlot = 4,
                   kTransformGetASlot = 5, kTransformSetBSlot = 6, kTransformGetBSlot = 7, kTransformScaleSlot = 14,
                   kTransformModelPartSlot = 35, kTransformRenderPartSlot = 38, kTransformListValueSlot = 12;
constexpr uint32_t kTransformPoseOwnerSlot = 7, kTransformPoseSlot = 10;
constexpr uint32_t kTransformGetModelASlot = 1, kTransformSetModelASlot = 2, kTransformGetModelBSlot = 3,
                   kTransformSetModelBSlot = 4, kTransformGetTintSlot = 9, kTransformSetTintSlot = 10;

// The reference points into guest memory, so writes through it are seen at once by guest routines
// given the same address.
HeroTransformComponent& Transform(uint32_t self) { return memory::Ref<HeroTransformComponent>(self); }
uint32_t TransformHero(uint32_t self) { return Transform(self).hero; }
int32_t TransformPlayer(uint32_t hero) { return int32_t(memory::Load32(hero + kTransformHeroSlot)); }

uint32_t TransformSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
double TransformFloatSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
void TransformSetSlot(X86Context& c, uint32_t object, uint32_t slot, uint32_t value) {
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(object, slot), object, value);
}
void TransformSetFloatSlot(X86Context& c, uint32_t object, uint32_t slot, float value) {
  guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(object, slot), object, value);
}
uint32_t TransformPart(X86Context& c, uint32_t self) {
  return TransformSlot(c, TransformHero(self), kTransformRenderPartSlot);
}
void TransformTint(X86Context& c, uint32_t self, uint32_t colour) {
  TransformSetSlot(c, TransformPart(c, self), kTransformSetTintSlot, colour);
}
// The first word of the record is the pack. ApplyForm writes from byte 8 onwards, so this still
// yields the hero's own pack while the form is on.
uint32_t TransformPack(uint32_t hero) { return memory::Load32(memory::Load32(hero + kTransformHeroRecord)); }
void TransformSetListValue(X86Context& c, uint32_t hero, float value) {
  TransformSetFloatSlot(c, PowerComponentListOf(c, hero), kTransformListValueSlot, value);
}
uint32_t TransformStats(uint32_t hero) {
  // Records lie back to back, one for each player slot: slot 2 starts 2904 bytes after the first.
  return kTransformStatsRecords + kTransformStatsSize * uint32_t(TransformPlayer(hero));
}
// The look and the record the component saved go back on the hero: the form's model B stays
// until the caller puts the saved model A back itself.
void TransformRestoreSaved(X86Context& c, uint32_t self) {
  // Both a finished and a silent transform come through here, so it relies only on fields that
  // Construct has already filled.
  const uint32_t hero = TransformHero(self);
  TransformSetFloatSlot(c, hero, kTransformSetBSlot, Transform(self).savedValueB);
  TransformSetFloatSlot(c, hero, kTransformSetASlot, Transform(self).savedValueA);
  // The copy covers all 856 bytes, which undoes each name and item pair that ApplyForm wrote. Code
  // that wants the hero's own items from the record has to run after it.
  memory::MoveInGuest(memory::Load32(hero + kTransformHeroRecord), self + uint32_t(offsetof(HeroTransformComponent,
                                                                                          savedRecord)),
                      kHeroTransformRecordSize);
  const uint32_t part = TransformPart(c, self);
  TransformSetSlot(c, part, kTransformSetModelBSlot, Transform(self).savedItemB);
}

// One particle at every section of the hero's present model, moving away from the hero's
// middle, or standing still.
void TransformBurst(X86Context& c, uint32_t self, bool still) {
  const uint32_t hero = TransformHero(self);
  // The model is asked for on each call, so a burst before a model change shows the old shape and
  // one after it shows the new.
  const uint32_t model = TransformSlot(c, TransformSlot(c, hero, kTransformRenderPartSlot), kTransformGetModelASlot);
  const int32_t n = core::kModelSectionEnd(c, model);
  Vec3f centre = memory::Ref<Vec3f>(TransformSlot(c, hero, kTransformPositionSlot));
  const double h = TransformFloatSlot(c, hero, kTransformGetBSlot);
  // The position is lifted by a fraction of the hero's slot 7 value, so the outward directions
  // start from a raised point and not from the position itself.
  centre.z = float(fpu::Round(c, centre.z + fpu::Round(c, h * kTransformHalf())));
  guest::StackFrame frame(c);
  // These live in the guest stack frame because the routines below take guest addresses for their
  // results.
  auto p = frame.New<Vec3f>();
  auto second = frame.New<Vec3f>();
  auto d = frame.New<Vec3f>();
  auto outward = frame.New<Vec3f>();
  // Position, heading and pose are fetched again for each section; a model without sections emits
  // nothing.
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t posed = TransformSlot(c, TransformSlot(c, hero, kTransformModelPartSlot), kTransformPoseOwnerSlot);
    const uint32_t player = TransformSlot(c, posed, kTransformPoseSlot);
    const Vec3f at = memory::Ref<Vec3f>(TransformSlot(c, hero, kTransformPositionSlot));
    const int32_t heading = int32_t(TransformSlot(c, hero, kTransformHeadingSlot));
    // The hero's own scale is not asked for: the sections are placed at the neutral scale.
    core::kModelSectionPointPlaced(c, model, player, at.x, at.y, at.z, heading, i, p.address, second.address, 0,
                                   1.0f);
    uint32_t velocity = kTransformStill;
    if (!still) {
      *d = {float(fpu::Round(c, double(p->x) - centre.x)), float(fpu::Round(c, double(p->y) - centre.y)),
            float(fpu::Round(c, double(p->z) - centre.z))};
      // Only the direction is kept: a section offset by (3, 0, 4) moves along (0.6, 0, 0.8), so
      // far sections start no faster than near ones.
      math::kVec3fNormalize(c, d.address, outward.address);
      velocity = outward.address;
    }
    script::kEmit(c, kTransformBurst, p.address, velocity, 0.0f);
  }
}

// A form name through one of the image's formats, cut to the buffer's 63 characters and its
// terminator: the formats set no bound of their own.
void TransformFormat(X86Context& c, uint32_t buffer, uint32_t format, uint32_t name) {
  const int32_t n = crt::kSnprintf(c, buffer, kHeroTransformFormNameSize, format, name);
  // A result of 63 fits with its terminator; 64 does not, and a negative result means the
  // formatting failed. Both fall through to the forced terminator.
  if (n >= 0 && uint32_t(n) < kHeroTransformFormNameSize) return;
  memory::Store8(buffer + kHeroTransformFormNameSize - 1, 0);
  // One flag serves all names and all heroes, so only the first cut is reported.
  static bool logged = false;
  if (!logged)
    log::Print(log::kError, "powers: a transform form name does not fit in %u bytes; it is cut",
               unsigned(kHeroTransformFormNameSize));
  logged = true;
}

// Signed tick arithmetic that wraps as the title's does.
int32_t TransformTickAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t TransformTickSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
// trunc((T - from) / span x the image's alpha span).
uint32_t TransformAlpha(X86Context& c, int32_t t, int32_t from, int32_t span) {
  // The division is done in double, since integers would give 0 for the whole fade: 4 ticks into a
  // span of 8 is 0.5, half of the alpha span. Each result is rounded by itself, and merging the
  // steps could change the last bits.
  const double f = fpu::Round(c, double(TransformTickSub(t, from)) / double(span));
  return uint32_t(fpu::Truncate(fpu::Round(c, f * kTransformAlphaSpan())));
}

// The fades, the cue and the end by time, run at the end of every update that goes on.
uint8_t TransformTail(X86Context& c, uint32_t self, uint32_t colour) {
  // With a start at 100, the swap is at 110 and the first fade runs up to 118. The product l is
  // subtracted, so the end lies after the swap only when l is negative: -600 puts the end at 710
  // and the last fade at 590. All of it is worked out again on each update, which is how a longer
  // duration takes effect on a running transform.
  const int32_t t = state::GameTick;
  const int32_t s = Transform(self).startTick;
  const int32_t a = TransformTickAdd(s, kTransformSwapSteps);
  const int32_t b = TransformTickAdd(a, kTransformFadeSteps);
  const int32_t l = fpu::Truncate(fpu::Round(c, double(Transform(self).duration) * kTransformDurationSteps()));
  const int32_t e = TransformTickSub(a, l);
  const int32_t lastFade = TransformTickSub(e, kTransformLastFade);
  if (a <= t && t < b) {
    const uint32_t alpha = TransformAlpha(c, t, a, b - a);
    // The complement makes this fade run downwards: alpha 0 gives a top byte of 255, and alpha 64
    // gives 191. The shift keeps only the low eight bits.
    TransformTint(c, self, (colour & kTransformRgb) | (~alpha << 24));
  }
  // The hero's cue is updated up to the end of the first fade and again once the last fade has
  // begun. Between them the tint is held at zero alpha instead, replacing the opaque tint that
  // Update set earlier in the same step.
  if (t < b || t > lastFade) {
    const uint32_t cue = memory::Load32(TransformHero(self) + kTransformHeroCue);
    if (cue) guest::CallAt<guest::Thiscall, uint8_t(uint32_t)>(c, PowerObjectSlot(cue, kPowerCueUpdateSlot), cue);
  } else {
    TransformTint(c, self, colour & kTransformRgb);
  }
  // The mirror of the first fade: alpha is used as it is, so the tint climbs from zero over 8
  // ticks. After that the opaque tint from Update stands until the end.
  if (lastFade <= t && t < TransformTickAdd(lastFade, kTransformFadeSteps)) {
    const uint32_t alpha = TransformAlpha(c, t, lastFade, kTransformFadeSteps);
    TransformTint(c, self, (colour & kTransformRgb) | (alpha << 24));
  }
  // The match is exact, so the timed end happens on the update whose tick equals e. The component
  // is gone after the delete, and 0 tells the caller so.
  if (t != e) return 1;
  DeletePowerComponent(c, self);
  return 0;
}

}  // namespace

// A hero that already carries a transform keeps it for longer.
uint8_t AttachHeroTransform(X86Context& c, uint32_t hero, uint32_t formName, uint32_t a3, float duration, float add,
                            float factor, float listValue) {
  const uint32_t running = FindPowerComponent(c, hero, kHeroTransformTypeId);
  if (running) {
    // Only the duration grows: 10 with 5 more becomes 15. The start tick, form, add, factor and
    // list value of the running transform stay, and the new arguments for them are dropped.
    Transform(running).duration = float(fpu::Round(c, double(Transform(running).duration) + duration));
    return 1;
  }
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(HeroTransformComponent)));
  if (at == 0) return 0;
  HeroTransformComponent::Construct(c, at, hero, formName, a3, duration, listValue);
  // Construct takes neither the add nor the factor, so both are set before the component joins the
  // hero's list, where its value methods can be reached.
  Transform(at).addValue = add;
  HeroTransformComponent::SetFactor(c, at, factor);
  // A refused component is deleted, which undoes the changes Construct has made to the hero.
  return AddPowerComponentOrDelete(c, hero, at) ? 1 : 0;
}
GUEST_ROUTINE(kAttachHeroTransformAt, AttachHeroTransform, guest::Cdecl);

uint32_t HeroTransformComponent::Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t formName,
                                           uint32_t a3, float duration, float listValue) {
  // The base part is built first and this class's vtable stored after it, as in a C++ constructor.
  components::kRegisteredObjectConstruct(c, self, hero);
  HeroTransformComponent& t = Transform(self);
  t.vtable = kHeroTransformVtable;
  t.hero = hero;
  t.startTick = state::GameTick;
  t.formName = formName;
  t.a3 = a3;
  t.duration = duration;
  t.updates = 0;
  t.silent = 0;
  t.waitingForFloor = 0;
  const uint32_t pack = self + uint32_t(offsetof(HeroTransformComponent, packName));
  kTransformFillRange(c, pack, pack + kHeroTransformFormNameSize - 1, 0);
  // Destroy sets this back to 0, also for a silent transform.
  members::kSetFlags(c, hero + kTransformHeroUseState, 1);
  const uint32_t part = TransformSlot(c, hero, kTransformRenderPartSlot);
  // Everything Destroy puts back is saved from here on, ahead of the cooldown test, because a
  // silent transform is destroyed too. It also covers a deletion before the swap step, when
  // ApplyForm has not yet saved anything.
  Transform(self).savedItemA = TransformSlot(c, part, kTransformGetModelASlot);
  Transform(self).savedItemB = TransformSlot(c, part, kTransformGetModelBSlot);
  memory::MoveInGuest(self + uint32_t(offsetof(HeroTransformComponent, savedRecord)),
                      memory::Load32(hero + kTransformHeroRecord), kHeroTransformRecordSize);
  // The old byte must be read before the 1 is stored, or Destroy would leave the hero marked as
  // transformed.
  Transform(self).savedTransformed = memory::Load8(hero + kTransformHeroTransformed);
  memory::Store8(hero + kTransformHeroTransformed, 1);
  Transform(self).savedValueB = float(TransformFloatSlot(c, hero, kTransformGetBSlot));
  Transform(self).savedValueA = float(TransformFloatSlot(c, hero, kTransformGetASlot));

  // Within the cooldown after the power-use state ended a transform, this one stays silent.
  const float cooldown = kTransformCooldown();
  const float since = float(TransformTickSub(state::GameTick, kTransformRefusedTick));
  // Silent means fewer ticks have passed than the cooldown: with a cooldown of 100 and a refusal
  // at tick 500, tick 599 is silent and tick 600 is not. A NaN cooldown silences nothing. A silent
  // component gets no sound, cue colour, animation or list value, and its first update deletes it.
  if (!(std::isnan(cooldown) || cooldown <= since)) {
    Transform(self).silent = 1;
    return self;
  }
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", TransformPack(hero), kTransformStartSound), hero, 1.0f);
  const uint32_t cue = memory::Load32(hero + kTransformHeroCue);
  if (cue) kSetColour(c, cue, kTransformStartCue);
  const uint32_t item = core::FindExpectedAnimation(c, "powers", TransformPack(hero), kTransformStartAnimation);
  // The start animation is skipped when the pack has no such item or when the hero's variant byte
  // is set.
  if (item && memory::Load8(hero + kTransformHeroVariant) == 0)
    animation::kAnimationPlayerPushBlended(c, hero + kTransformHeroPlayer, item, kTransformBlend(), kTransformStartAnimationFlags);
  TransformSetListValue(c, hero, listValue);
  // A hero need not carry this component. The zero stored here is replaced by kTransformOne in
  // Destroy.
  const uint32_t param = FindPowerComponent(c, hero, kTransformParamTypeId);
  if (param) memory::StoreF32(param + kTransformParamField, 0.0f);
  return self;
}
GUEST_ROUTINE(0x946D6, HeroTransformComponent::Construct, guest::Thiscall);

uint8_t HeroTransformComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  // This comes before any other step, so a silent transform never reaches the timeline or the
  // swap.
  if (Transform(self).silent) {
    DeletePowerComponent(c, self);
    return 0;
  }
  const uint32_t hero = TransformHero(self);
  // ApplyForm raises this flag, so the floor is first queried on the update after the swap and
  // then on each one until it is near enough.
  if (Transform(self).waitingForFloor) {
    const Vec3f at = memory::Ref<Vec3f>(TransformSlot(c, hero, kTransformPositionSlot));
    const float radius = float(TransformFloatSlot(c, hero, kTransformGetASlot));
    const double d = core::kQueryFloorPatches(c, kTransformLevelWord, at.x, at.y, at.z, radius, kTransformFloorKind);
    if (d < double(kTransformBlend())) {
      // The flag is cleared before scaling so that slot 5's value is multiplied once only;
      // repeating it would compound the factor with each update.
      Transform(self).waitingForFloor = 0;
      const double v = TransformFloatSlot(c, hero, kTransformGetASlot);
      TransformSetFloatSlot(c, hero, kTransformSetASlot, float(fpu::Round(c, v * kTransformLandingScale())));
    }
  }

  // Another equipped power's button, with the modifier held, ends the form.
  Transform(self).updates += 1;
  // The first seven updates ignore the buttons, so the press that started the form cannot end it
  // at once.
  if (Transform(self).updates >= kTransformButtonUpdates) {
    const int32_t player = TransformPlayer(hero);
    const uint32_t pad = components::kGetPlayerPad(c, player);
    // Without the modifier the count is 0 and the loop below does nothing.
    const int32_t count =
        hero::kIsPadButtonDown(c, pad, memory::Load32(kTransformModifierBindings + 4 * uint32_t(player)))
            ? script::kCountEquippedPowers(c, player)
            : 0;
    // The equipped entries are walked as the hero's own power input walks them: 0 to count - 1.
    for (int32_t e = 0; e < count; ++e) {
      const uint32_t descriptor = hero::kGetEquippedPowerDescriptor(c, player, e);
      // The transform's own power is passed over, so its button does not end the form.
      if (memory::Load32(descriptor + kTransformDescriptorId) == kTransformOwnPower) continue;
      if (memory::Load32(pad + kTransformPadPressed) & uint32_t(hero::kGetPowerButton(c, player, e))) {
        DeletePowerComponent(c, self);
        return 0;
      }
    }
  }

  // Read once before this update tints anything. Later steps change only the alpha byte and take
  // red, green and blue from this value.
  const uint32_t colour = TransformSlot(c, TransformPart(c, self), kTransformGetTintSlot);
  // The hero has entered the gone state, so the look is put back here at once, without waiting for
  // the timed end. Model A goes first because TransformRestoreSaved leaves it to its caller.
  if (uint32_t(core::kGetStateMask(c, hero)) & kTransformStateGone) {
    TransformSetSlot(c, TransformPart(c, self), kTransformSetModelASlot, Transform(self).savedItemA);
    TransformRestoreSaved(c, self);
    hero::kResetHeroAnimationTracks(c, TransformPlayer(hero));
    // Read after the restore, so the item comes from the hero's own record and not from the
    // form's.
    const uint32_t item = memory::Load32(memory::Load32(hero + kTransformHeroRecord) + kTransformRecordAnimation);
    if (item) animation::kAnimationPlayerPushBlended(c, hero + kTransformHeroPlayer, item, kTransformHalf(), kTransformEndAnimationFlags);
    TransformTint(c, self, kTransformOpaque | colour);
    DeletePowerComponent(c, self);
    return 0;
  }

  const int32_t t = state::GameTick;
  const int32_t s = Transform(self).startTick;
  const int32_t a = TransformTickAdd(s, kTransformSwapSteps);
  // From the swap tick on, each update starts from an opaque tint; TransformTail then lowers the
  // alpha where a fade or the hidden stretch applies.
  if (t >= a) {
    TransformTint(c, self, kTransformOpaque | colour);
    memory::Store8(hero + kTransformHeroOpaque, 1);
  }
  // On the start tick this zero alpha stands. On ticks 1 to 7 the growth step below tints the hero
  // opaque again.
  if (t < TransformTickAdd(s, kTransformGrowSteps) && t <= a) TransformTint(c, self, colour & kTransformRgb);
  if (s < t && t < a) {
    // The scale rises in a straight line from kTransformOne: 5 ticks after the start it has gained
    // half of the blend constant. The start and swap ticks are left out, and ApplyForm sets the
    // scale back to 1.
    const double grown = fpu::Round(c, fpu::Round(c, double(TransformTickSub(t, s)) / double(kTransformSwapSteps)) *
                                           kTransformBlend());
    TransformSetFloatSlot(c, hero, kTransformScaleSlot, float(fpu::Round(c, grown + kTransformOne())));
    TransformTint(c, self, kTransformOpaque | colour);
    memory::Store8(hero + kTransformHeroOpaque, 1);
  }
  // The standing burst must come before ApplyForm, while the hero's own model is still on.
  // ApplyForm runs TransformTail itself, so returning here keeps the tail to one run per update.
  if (t == a) {
    TransformBurst(c, self, true);
    return ApplyForm(c, self, colour);
  }
  return TransformTail(c, self, colour);
}
GUEST_ROUTINE(0x94915, HeroTransformComponent::Update, guest::Thiscall);

// The swap step: the form's pack, models and items replace the hero's, between two bursts.
uint8_t HeroTransformComponent::ApplyForm(X86Context& c, uint32_t self, uint32_t colour) {
  const uint32_t hero = TransformHero(self);
  const uint32_t part = TransformPart(c, self);
  // Saved again, replacing what Construct took, so that a model changed during the growth ticks is
  // the one that comes back.
  Transform(self).savedItemA = TransformSlot(c, part, kTransformGetModelASlot);
  Transform(self).savedItemB = TransformSlot(c, part, kTransformGetModelBSlot);
  const uint32_t pack = self + uint32_t(offsetof(HeroTransformComponent, packName));
  const uint32_t name = Transform(self).formName;
  // The pack name is kept in the component, while the two model names are needed only for their
  // lookups and live in the stack frame.
  TransformFormat(c, pack, kTransformPackFormat, name);
  guest::StackFrame frame(c);
  const uint32_t nameB = frame.Alloc(kHeroTransformFormNameSize);
  TransformFormat(c, nameB, kTransformModelBFormat, name);
  TransformSetSlot(c, TransformPart(c, self), kTransformSetModelBSlot, core::FindExpectedPicture(c, "powers", pack, nameB));
  TransformTint(c, self, kTransformOpaque | colour);
  const uint32_t nameA = frame.Alloc(kHeroTransformFormNameSize);
  TransformFormat(c, nameA, kTransformModelAFormat, name);
  TransformSetSlot(c, TransformPart(c, self), kTransformSetModelASlot, core::FindExpectedModel(c, "powers", pack, nameA));
  // These also replace the values from Construct, and are taken before the landing step scales
  // slot 5's value.
  Transform(self).savedValueB = float(TransformFloatSlot(c, hero, kTransformGetBSlot));
  Transform(self).savedValueA = float(TransformFloatSlot(c, hero, kTransformGetASlot));
  Transform(self).waitingForFloor = 1;
  // Undoes the growth of the preceding ticks, so the form appears at neutral scale.
  TransformSetFloatSlot(c, hero, kTransformScaleSlot, 1.0f);
  TransformTint(c, self, kTransformOpaque | colour);
  // The hero's whole list of names is looked up in the form's pack, which holds the ones the
  // form has: a name it lacks gives a null item as the form would have it.
  const uint32_t record = memory::Load32(hero + kTransformHeroRecord);
  // Each pair is a name followed by its item. Item 1 fills bytes 8 to 15 and item 106 bytes 848 to
  // 855, which ends exactly at the record's 856 bytes. Pair 0, with the pack in its first word, is
  // left alone.
  for (int32_t j = 1; j <= kTransformRecordItems; ++j) {
    const uint32_t itemName = memory::Load32(kTransformItemNames + 4 * uint32_t(j));
    memory::Store32(record + 8 * uint32_t(j), itemName);
    memory::Store32(record + 8 * uint32_t(j) + 4, core::kFindPackItem(c, pack, itemName, 1));
  }
  // The tracks are reset only once the record holds the form's items.
  hero::kResetHeroAnimationTracks(c, TransformPlayer(hero));
  hero::kResetValueLists(c, TransformStats(hero));
  // The model is now the form's, so these particles leave from its sections, moving outwards.
  TransformBurst(c, self, false);
  return TransformTail(c, self, colour);
}
GUEST_ROUTINE(0x94D9F, HeroTransformComponent::ApplyForm, guest::Thiscall);

void HeroTransformComponent::Destroy(X86Context& c, uint32_t self) {
  // The vtable is set back to this class's own, as a C++ destructor does before its body runs.
  Transform(self).vtable = kHeroTransformVtable;
  const uint32_t hero = TransformHero(self);
  // A silent transform changed less, so the steps guarded by this flag are skipped for it; saved
  // state, list value and use state are put back in both cases.
  const bool full = Transform(self).silent == 0;
  if (full) {
    const uint32_t param = FindPowerComponent(c, hero, kTransformParamTypeId);
    if (param) memory::StoreF32(param + kTransformParamField, kTransformOne());
  }
  hero::kResetValueLists(c, TransformStats(hero));
  TransformSetListValue(c, hero, 1.0f);
  memory::Store8(hero + kTransformHeroTransformed, Transform(self).savedTransformed);
  const uint32_t colour = TransformSlot(c, TransformPart(c, self), kTransformGetTintSlot);
  const uint32_t item = core::FindExpectedSample(c, "powers", components::kGetHeroAssetName(c, 1), kTransformEndSound);
  if (full) {
    script::kPlaySound(c, item, hero, 1.0f);
    // This burst leaves from the model still on the hero, so it has to come before model A is put
    // back. The burst near the end shows the restored one.
    TransformBurst(c, self, false);
    TransformSetSlot(c, TransformPart(c, self), kTransformSetModelASlot, Transform(self).savedItemA);
  }
  TransformRestoreSaved(c, self);
  if (full) {
    hero::kResetHeroAnimationTracks(c, TransformPlayer(hero));
    // The colour was read before the restore; the fades may have left its alpha low, so full alpha
    // is forced.
    TransformTint(c, self, kTransformOpaque | colour);
  }
  members::kSetFlags(c, hero + kTransformHeroUseState, 0);
  if (memory::Load32(hero + kTransformHeroWord1140) != 0) memory::Store8(hero + kTransformHeroOpaque, 0);
  if (full) TransformBurst(c, self, false);
  // The base part goes last, because the steps above still read the hero and the saved fields from
  // self.
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x951BC, HeroTransformComponent::Destroy, guest::Thiscall);

uint32_t HeroTransformComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed as well. The address is returned in either case and must
  // not be followed after a free.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x987D2, HeroTransformComponent::DeletingDestructor, guest::Thiscall);

// A factor below one is weakened further; one or more is kept as given.
void HeroTransformComponent::SetFactor(X86Context& c, uint32_t self, float f) {
  // A NaN factor fails the comparison and is kept as given.
  Transform(self).factor = f < kTransformOne() ? float(fpu::Round(c, double(f) * kTransformWeakFactor())) : f;
}
GUEST_ROUTINE(0x95636, HeroTransformComponent::SetFactor, guest::Thiscall);

uint32_t HeroTransformComponent::AddToValue(X86Context& c, uint32_t self, uint32_t record) {
  const double v = memory::LoadF32(record + kTransformValueAt);
  // The record is changed in place: an amount of 10 with an add of 5 becomes 15. The same address
  // is returned.
  memory::StoreF32(record + kTransformValueAt, float(fpu::Round(c, v + Transform(self).addValue)));
  return record;
}
GUEST_ROUTINE(0x9565C, HeroTransformComponent::AddToValue, guest::Thiscall);

uint32_t HeroTransformComponent::ScaleValue(X86Context& c, uint32_t self, uint32_t record) {
  // The multiplier is factor * weight + kTransformOne, so a factor of 0 leaves kTransformOne alone
  // as the scale. Product and sum are rounded separately, and folding them into one step could
  // change the result's last bits.
  const double scale = fpu::Round(
      c, fpu::Round(c, double(Transform(self).factor) * kTransformFactorWeight()) + kTransformOne());
  const double v = memory::LoadF32(record + kTransformValueAt);
  memory::StoreF32(record + kTransformValueAt, float(fpu::Round(c, v * scale)));
  return record;
}
GUEST_ROUTINE(0x987EE, HeroTransformComponent::ScaleValue, guest::Thiscall);

}  // namespace powers
