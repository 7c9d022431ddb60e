// Power 32: the held combo of hero 3. Each phase plays one animation and strikes at its
// pending marker; the combo renews its marker from the shared cycle of strike times at every
// strike and its trails at every loop of its animation.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power32.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The variant byte goes in CL and the time comes back in XMM0, the same convention the routine is
// registered with further down. The two declarations have to change together.
constexpr Entry<kPower32InstanceNextStrikeTimeAt, guest::Conv<guest::kResultXmm0, guest::Reg::Cl>,
                float(uint8_t variant)>
    kP32NextStrikeTime;

constexpr uint32_t kP32KeyName = 0x1BF360, kP32NameB = 0x1BF4A0, kP32NameC = 0x1BF4B0;
constexpr uint32_t kP32OpeningAlt = 0x1BF37C, kP32Opening = 0x1BF368;
constexpr uint32_t kP32ComboAlt = 0x1BF3A8, kP32Combo = 0x1BF394;
constexpr uint32_t kP32FinishAlt = 0x1BF3D8, kP32Finish = 0x1BF3C0;
constexpr uint32_t kP32StartSound = 0x1E436C, kP32HeldSound = 0x1E4370;
// Both tables hold six floats. The default one ends just before 0x1BF410 and the alternate one
// just before 0x1BF430, where the finish mark sits, so a longer cycle would read the finish mark
// as a strike time.
constexpr uint32_t kP32StrikeTimes = 0x1BF3F8, kP32StrikeTimesAlt = 0x1BF418;
// This word is also entry 0 of the default strike table, so the animation rate and that strike
// time cannot be changed separately.
constexpr guest::ImageConstant<float, 0x1BF3F8> kP32Rate;
constexpr guest::ImageConstant<float, 0x1BF414> kP32OpeningMarkAlt;
// This word is also entry 1 of the alternate strike table, 0x1BF418 + 4 * 1.
constexpr guest::ImageConstant<float, 0x1BF41C> kP32OpeningMark;
constexpr guest::ImageConstant<float, 0x1BF430> kP32FinishMark;
constexpr guest::ImageConstant<float, 0x1B49C0> kP32TrailWidth;
constexpr guest::ImageConstant<float, 0x1B4A24> kP32TrailC;
constexpr guest::ImageConstant<float, 0x1B4990> kP32TrailPoint;
constexpr guest::ImageConstant<float, 0x1B4B34> kP32ReachScale;
constexpr guest::ImageConstant<float, 0x1B478C> kP32RayRange;
constexpr guest::ImageConstant<float, 0x1B3D70> kP32One;

constexpr int32_t kP32StrikeTimeCount = 6;
// Added to the animation's length, so a pair of trails outlives one loop by 15 ticks and overlaps
// the next pair.
constexpr uint32_t kP32TrailLife = 15;
constexpr uint32_t kP32TrailLength = 1000;
constexpr uint32_t kP32ComboKind = 0x8000001;
constexpr uint32_t kP32FinishKind = 0x20001;
constexpr uint32_t kP32PositionSlot = 1;
constexpr uint32_t kP32HeadingSlot = 3;
constexpr uint32_t kP32RadiusSlot = 5;
constexpr uint32_t kP32ValuePairSlot = 40;
constexpr uint32_t kP32ValueSlot = 9;
constexpr uint32_t kP32AnimationPlayer = 164;

Power32Instance& P32(uint32_t self) { return memory::Ref<Power32Instance>(self); }
uint32_t P32AnimationOut(uint32_t self) { return self + offsetof(Power32Instance, animation); }
// The pending marker was reached (and is consumed).
bool P32MarkerFires(X86Context& c, uint32_t self) {
  // A zero handle short-circuits the test, so the player is never asked about a marker that was
  // not placed. The player answers 0 for a reached marker, hence the comparison with 0.
  const Power32Instance& p = P32(self);
  return p.marker != 0 &&
         animation::kAnimationPlayerTestMarker(c, PowerInstanceOwner(self) + kP32AnimationPlayer, p.animation, p.marker, 1) == 0;
}
// Places a marker on the animation stored in the instance, so that field must already hold the new
// animation. A call also advances the shared strike counter, so it must be made once per marker
// and not just to look at the time.
uint32_t P32NextMarker(X86Context& c, uint32_t self) {
  const float time = kP32NextStrikeTime(c, memory::Load8(PowerInstanceOwner(self) + kHeroVariant));
  return animation::kAnimationClipAddMarker(c, P32(self).animation, time, 3);
}
// Slot 40 of the object yields a second object, whose slot 9 returns the float. Strike reads it
// before and after the damage to learn whether the hit changed anything.
double P32Value(X86Context& c, uint32_t object) {
  const uint32_t pair = PowerCallSlot(c, object, kP32ValuePairSlot);
  return PowerCallSlotFloat(c, pair, kP32ValueSlot);
}

}  // namespace

uint32_t Power32::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 32, 3, kP32KeyName, kP32NameB, kP32NameC);
  PowerDescriptor& d = Descriptor(self);
  // The table and flags are written after the base constructor has run, so they replace whatever
  // it left there.
  d.vtable = kPower32Vtable;
  d.flags[0] = 1;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 1;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower32ConstructAt, Power32::Construct, guest::Thiscall);

// A failed allocation returns 0 and constructs nothing. Heading and position are handed on, but
// the instance constructor ignores both.
uint32_t Power32::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power32Instance));
  if (at == 0) return 0;
  return Power32Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower32CreateInstanceAt, Power32::CreateInstance, guest::Thiscall);

uint32_t Power32Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power32Instance& p = P32(self);
  p.base.vtable = kPower32InstanceVtable;
  p.heldSound = -1;
  p.phase = 0;
  p.marker = 0;
  p.animation = 0;
  // The call writes the new animation through its last argument, and the marker and trail steps
  // below read it back from the instance, so it must come first. With GameTick at 1000 and 20
  // frames, endTick becomes 1020.
  const int32_t frames =
      kPlayOwnerAnimationByName(c, hero, kP32OpeningAlt, kP32Opening, 1, kP32Rate(), 0x802, P32AnimationOut(self));
  P32(self).endTick = state::GameTick + frames;
  const float mark = memory::Load8(hero + kHeroVariant) != 0 ? kP32OpeningMarkAlt() : kP32OpeningMark();
  P32(self).marker = animation::kAnimationClipAddMarker(c, P32(self).animation, mark, 3);
  AttachTrails(c, self, 0);
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP32StartSound)), hero, 1.0f);
  P32(self).base.kind = 7;
  return self;
}
GUEST_ROUTINE(kPower32InstanceConstructAt, Power32Instance::Construct, guest::Thiscall);

// The held sound is stopped here too: a use ended from outside during the combo would
// otherwise leave it playing.
uint32_t Power32Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P32(self).base.vtable = kPower32InstanceVtable;
  // The value is -1 for a use that ended during the opening, before a sound was held, and for one
  // whose finishing strike has already stopped the sound.
  if (P32(self).heldSound != -1) {
    script::kStopSound(c, P32(self).heldSound);
    P32(self).heldSound = -1;
  }
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower32InstanceDeletingDestructorAt, Power32Instance::DeletingDestructor, guest::Thiscall);

// The four trailing arguments are ignored. The phase is read once on entry, so a change made by a
// handler takes effect at the next update.
void Power32Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P32(self).phase) {
    case 0: UpdateOpening(c, self); break;
    case 1: UpdateCombo(c, self); break;
    case 2: UpdateFinish(c, self); break;
    default:
      PowerEnd(c, self);
      break;
  }
}
GUEST_ROUTINE(kPower32InstanceUpdateAt, Power32Instance::Update, guest::Thiscall);

void Power32Instance::UpdateOpening(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  // The switch comes one tick before the animation's end: with endTick 1020 the combo starts at
  // 1019, and its own 20 frames then set endTick to 1039.
  if (state::GameTick >= P32(self).endTick - 1) {
    const int32_t frames =
        kPlayOwnerAnimationByName(c, hero, kP32ComboAlt, kP32Combo, 1, kP32Rate(), 0x803, P32AnimationOut(self));
    P32(self).endTick = state::GameTick + frames;
    AttachTrails(c, self, 0);
    // The cycle carries on from the previous use, so the first combo strike can fall at any of the
    // six times.
    P32(self).marker = P32NextMarker(c, self);
    const int32_t sound = script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP32HeldSound)), hero, 1.0f);
    P32(self).heldSound = sound;
    script::kHoldSound(c, sound);
    P32(self).phase = 1;
  }
  // Tested after the switch, so on the handover tick this looks at the combo's marker, and an
  // opening marker not reached by then is dropped.
  if (P32MarkerFires(c, self)) Strike(c, self, 0);
}
GUEST_ROUTINE(kPower32InstanceUpdateOpeningAt, Power32Instance::UpdateOpening, guest::Thiscall);

void Power32Instance::UpdateCombo(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  if (P32MarkerFires(c, self)) {
    P32(self).marker = P32NextMarker(c, self);
    Strike(c, self, 0);
  }
  // endTick stays fixed during the combo and anchors the loops. With length 20 and endTick 1039
  // the trails are renewed at 1039, 1059 and 1079. From 1020 to 1038 the difference is negative
  // but not a multiple of 20, so the remainder is not 0 and nothing is renewed.
  const int32_t n = int32_t(animation::kAnimationLength(c, P32(self).animation));
  // A loop of the combo animation renews the trails (a zero length counts as no loop).
  if (n != 0 && (state::GameTick - P32(self).endTick) % n == 0) AttachTrails(c, self, 0);
  // Energy is drained before the input is looked at, so the tick of release is still paid for.
  // Running out leads to the same finish as letting go.
  const bool exhausted = kDrainEnergy(c, self, 0) == 0;
  if (exhausted || hero::kIsInputReleased(c, hero + kHeroPowerUseState)) {
    // The pending marker belongs to the combo animation, so it is cleared while the animation
    // field still names that one; the next call overwrites the field.
    if (P32(self).marker != 0) animation::kAnimationClipClearMarker(c, P32(self).animation, P32(self).marker);
    const int32_t frames =
        kPlayOwnerAnimationByName(c, hero, kP32FinishAlt, kP32Finish, 0, kP32Rate(), 0x802, P32AnimationOut(self));
    P32(self).endTick = state::GameTick + frames;
    AttachTrails(c, self, 1);
    P32(self).marker = animation::kAnimationClipAddMarker(c, P32(self).animation, kP32FinishMark(), 3);
    P32(self).phase = 2;
  }
}
GUEST_ROUTINE(kPower32InstanceUpdateComboAt, Power32Instance::UpdateCombo, guest::Thiscall);

void Power32Instance::UpdateFinish(X86Context& c, uint32_t self) {
  if (P32MarkerFires(c, self)) {
    // Zeroing the handle keeps later ticks from testing it again, so the finishing strike lands
    // once.
    P32(self).marker = 0;
    script::kStopSound(c, P32(self).heldSound);
    P32(self).heldSound = -1;
    Strike(c, self, 1);
  }
  // Checked after the marker, so a strike due on the last tick still lands. With endTick 1045 the
  // power ends at 1044. Nothing of the instance is touched after PowerEnd.
  if (state::GameTick >= P32(self).endTick - 1) PowerEnd(c, self);
}
GUEST_ROUTINE(kPower32InstanceUpdateFinishAt, Power32Instance::UpdateFinish, guest::Thiscall);

float Power32Instance::NextStrikeTime(uint8_t variant) {
  // The entry is read before the counter moves: counter 5 returns the sixth time and wraps to 0.
  // Both variants advance the same counter. It is not range checked before the load, so it must be
  // kept within 0 to 5. With the alternate table and counter 2 the load is at 0x1BF420.
  const int32_t k = Power32StrikeCounter;
  const float time = memory::LoadF32((variant != 0 ? kP32StrikeTimesAlt : kP32StrikeTimes) + 4 * uint32_t(k));
  Power32StrikeCounter = k + 1 >= kP32StrikeTimeCount ? 0 : k + 1;
  return time;
}
GUEST_ROUTINE(kPower32InstanceNextStrikeTimeAt, Power32Instance::NextStrikeTime,
              guest::Conv<guest::kResultXmm0, guest::Reg::Cl>);

void Power32Instance::AttachTrails(X86Context& c, uint32_t self, int32_t finish) {
  const uint32_t hero = PowerInstanceOwner(self);
  // An animation of length 20 gives trails that live 35 ticks.
  const uint32_t life = uint32_t(int32_t(animation::kAnimationLength(c, P32(self).animation))) + kP32TrailLife;
  // A row is a chain of three nodes, giving two trails that meet at the middle one: 17-7 and 7-3
  // for the opening and combo, 16-6 and 6-2 for the finish.
  const uint32_t nodes[2][3] = {{17, 7, 3}, {16, 6, 2}};
  const uint32_t* n = nodes[finish != 0 ? 1 : 0];
  for (int i = 0; i < 2; ++i) {
    components::kAttachTrailComponentMode3(c, hero, life, n[i], n[i + 1], kP32TrailLength, kP32TrailWidth(), 128, 128, 50, 8,
                         kP32TrailC(), kP32TrailPoint());
  }
}
GUEST_ROUTINE(kPower32InstanceAttachTrailsAt, Power32Instance::AttachTrails, guest::Thiscall);

void Power32Instance::Strike(X86Context& c, uint32_t self, int32_t finish) {
  const uint32_t hero = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  // The pop near the end must match this push. An early return between them would leave the mask
  // in place for later queries.
  core::kPushQueryExcludeMask(c, mask);
  // Cleared first, so a ray that hits nothing leaves an empty list.
  memory::Store32(list, 0);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP32PositionSlot));
  const uint32_t heading = PowerCallSlot(c, hero, kP32HeadingSlot);
  const double reach = fpu::Round(c, PowerCallSlotFloat(c, hero, kP32RadiusSlot) * double(kP32ReachScale()));
  world::kCastRayAtObjectsDefault(c, at.x, at.y, at.z, heading, float(reach), kP32RayRange(), 0, 0, list, 0, 0.0f, 1);
  // The two damage bounds are worked out once for the whole strike: a, and a times one plus the
  // stat. With a at 10 and the stat at 0.5 they are 10 and 15.
  const double a = kScaledValue(c, self);
  const double g = kStatTableGetNamed06(c, P32(self).base.descriptor + offsetof(PowerDescriptor, stats),
                                        mainloop::kEffectivePowerLevel(c, P32(self).base.level));
  const double b = fpu::Round(c, a * fpu::Round(c, double(kP32One()) + g));
  if (memory::Load32(list) != 0) {
    const uint32_t kind = finish != 0 ? kP32FinishKind : kP32ComboKind;
    // A node keeps the next node at offset 0 and the struck object at offset 12.
    for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
      const uint32_t o = memory::Load32(node + 12);
      // This runs before the value is sampled, so a change it makes is not mistaken for the effect
      // of the damage.
      mainloop::kTryHeroPowerProc(c, o, hero, P32(self).base.descriptor + offsetof(PowerDescriptor, keyName));
      const double before = P32Value(c, o);
      mainloop::kApplyDamage(c, o, hero, float(a), float(b), kind, 0, 0, 0, 0);
      // The burst is spawned at the hero, once for each struck object whose value changed; an
      // object the damage left as it was adds none.
      if (P32Value(c, o) != before) components::kSpawnBurstAtObject(c, hero, finish != 0 ? 2 : 3, finish != 0 ? 2 : 0, 0);
    }
  }
  core::kPopQueryExcludeMask(c);
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower32InstanceStrikeAt, Power32Instance::Strike, guest::Thiscall);

}  // namespace powers
