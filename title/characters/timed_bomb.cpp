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
constexpr guest::Entry<kTimedBombFlyStepAt, Thiscall, void(uint32_t self)> kBombFlyStep;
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
    case 0: kBombFlyStep(c, self); break;
    case 1: LandedStep(self); break;
    case 2: kBombArmedStep(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kTimedBombUpdateFrameAt, TimedBomb::UpdateFrame, Thiscall);

void TimedBomb::LandedStep(uint32_t self) {
  uint32_t s = BombState(self);
  const uint32_t count = (((s & kBombCountdownMask) >> kBombCountdownShift) - 1) & 0xFFFF;
  s = (s & ~kBombCountdownMask) | (count << kBombCountdownShift);
  if (count == 0) s = (s & ~(kBombPhaseMask | kBombCountdownMask)) | kBombArmedState;
  BombState(self) = s;
}
GUEST_ROUTINE(kTimedBombLandedStepAt, TimedBomb::LandedStep, Thiscall);

}  // namespace characters
