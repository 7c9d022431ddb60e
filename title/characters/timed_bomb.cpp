// TimedBomb's per-frame update (blink, component and model step, phase step) and its landed
// step.

#include "title/characters/timed_bomb.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type10_calls.h"

namespace characters {
namespace {

using guest::Thiscall;

constexpr guest::Entry<0x1040F4, Thiscall, void(uint32_t self, uint32_t record, float rate)> kBombPartAdvance;
constexpr guest::Entry<0x103C39, Thiscall, uint32_t(uint32_t self, uint32_t out)> kBombGetVector;
constexpr guest::Entry<0x103C4C, Thiscall, void(uint32_t self, uint32_t owner, uint32_t vector)> kBombSetVector;
constexpr guest::Entry<0x103CA9, Thiscall, double(uint32_t self)> kBombFallAmount;
constexpr guest::Entry<0x5C83C, guest::Cdecl,
                       uint32_t(uint32_t object, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                                uint32_t contactOut, uint32_t quiet)>
    kBombMoveWithCollision;
constexpr guest::Entry<0x53968, guest::Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kBombFindPackItem;
constexpr guest::Entry<0x1455F, guest::Cdecl, uint32_t(uint32_t player, uint32_t item, float blend, uint32_t flags)>
    kBombPushBlended;
constexpr guest::Entry<0x48E4A, guest::Cdecl,
                       uint32_t(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind,
                                uint32_t a, uint32_t b, uint32_t cc, uint32_t d)>
    kBombApplyDamage;
constexpr guest::Entry<0x40A70, guest::Cdecl,
                       void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kBombSpawnEffectBurst;
constexpr guest::Entry<0x5AA98, guest::Cdecl, void(uint32_t object)> kBombRetire;
constexpr guest::Entry<kTimedBombArmedStepAt, Thiscall, void(uint32_t self)> kBombArmedStep;
constexpr uint32_t kBombListStep = 7;
// The armed countdown: 180 updates.
constexpr uint32_t kBombArmedState = 2 | (180u << kBombCountdownShift);

uint32_t& BombState(uint32_t self) { return memory::Ref<TimedBomb>(self).bombState; }

// One update of the blink: when the frames run out they reload from the period (1 for a
// period of 0), the period shrinks by the decay and the light toggles.
void BombBlinkStep(X86Context& c, uint32_t self) {
  uint32_t s = BombState(self);
  const uint32_t frames = ((s >> kBombBlinkFramesShift) - 1) & 0x1F;
  s = (s & ~(0x1Fu << kBombBlinkFramesShift)) | (frames << kBombBlinkFramesShift);
  if (frames == 0) {
    const uint32_t period = (s >> kBombBlinkPeriodShift) & 0x1F;
    const uint32_t reload = period != 0 ? period : 1;
    const double next = fpu::Round(c, double(kBombBlinkDecay()) * double(period));
    const uint32_t shrunk = uint32_t(int64_t(next)) & 0x1F;
    s = (s & ~(0x1Fu << kBombBlinkFramesShift)) | (reload << kBombBlinkFramesShift);
    s = (s & ~(0x1Fu << kBombBlinkPeriodShift)) | (shrunk << kBombBlinkPeriodShift);
    s ^= kBombBlinkOn;
  }
  BombState(self) = s;
}

}  // namespace

void TimedBomb::UpdateFrame(X86Context& c, uint32_t self) {
  BombBlinkStep(c, self);
  {
    guest::StackFrame frame(c);
    auto record = frame.New<FrameStepRecord>();
    *record = {};
    record->object = self;
    record->factor = 1.0f;
    CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotComponents), kBombListStep, record.address);
    kBombPartAdvance(c, self + offsetof(TimedBomb, model) + offsetof(members::AnimatedPartHolder, part),
                     record.address, 1.0f);
  }
  switch (BombState(self) & kBombPhaseMask) {
    case 0: FlyStep(c, self); break;
    case 1: LandedStep(self); break;
    case 2: kBombArmedStep(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kTimedBombUpdateFrameAt, TimedBomb::UpdateFrame, Thiscall);

void TimedBomb::FlyStep(X86Context& c, uint32_t self) {
  const uint32_t motion = self + offsetof(TimedBomb, motion);
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  auto hit = frame.New<uint32_t>();
  kBombGetVector(c, motion, v.address);
  v->z = float(fpu::Round(c, double(v->z) + kBombFallAmount(c, motion)));
  *hit = 0;
  const uint32_t flags = kBombMoveWithCollision(c, self, v.address, self, 0, hit.address, 0);
  kBombSetVector(c, motion, self, v.address);
  if (flags & 4) {
    const uint32_t item = kBombFindPackItem(c, kBombPack, kBombLandingItem, 1);
    kBombPushBlended(c, self + offsetof(TimedBomb, model) + offsetof(members::AnimatedPartHolder, part) +
                            members::kAnimatedPartPlayer,
                     item, kBombLandingBlend(), 0x806);
    BombState(self) = (BombState(self) & ~(kBombPhaseMask | kBombCountdownMask)) | 1 | (1u << kBombCountdownShift);
  } else if (flags & 3) {
    if (*hit != 0)
      kBombApplyDamage(c, *hit, self, kBombDamage(), kBombDamage(), 0x08000000, 0, 0, 0, 0);
    const math::Vec3f at = memory::Ref<TimedBomb>(self).base.position;
    kBombSpawnEffectBurst(c, at.x, at.y, at.z, kBombEffectSize(), 0, 0, 0, 0.0f);
    kBombRetire(c, self);
  }
}
GUEST_ROUTINE(kTimedBombFlyStepAt, TimedBomb::FlyStep, Thiscall);

void TimedBomb::LandedStep(uint32_t self) {
  uint32_t s = BombState(self);
  const uint32_t count = (((s & kBombCountdownMask) >> kBombCountdownShift) - 1) & 0xFFFF;
  s = (s & ~kBombCountdownMask) | (count << kBombCountdownShift);
  if (count == 0) s = (s & ~(kBombPhaseMask | kBombCountdownMask)) | kBombArmedState;
  BombState(self) = s;
}
GUEST_ROUTINE(kTimedBombLandedStepAt, TimedBomb::LandedStep, Thiscall);

}  // namespace characters
