// NpcType09's hidden state: out of sight, out of reach and out of the world index while its
// summoned circle sends the waves, with a short gathering effect where it stands just before it
// comes back.

#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/characters/summon_circle.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/members/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Thiscall;

// The circle's own definition name, which makes the spawn hook build one.
constexpr uint32_t kN9HiddenCircleName = 0x1C4660;
constexpr uint32_t kN9HiddenOutOfIndex = 0x200, kN9HiddenHighBit = 0x20;
constexpr int32_t kN9HiddenEffectFrames = 59;
constexpr int32_t kN9HiddenEffectCountdown = 120;

inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t extra)>
    kN9HiddenInvokeEventHook;

NpcType09HiddenState& N9Hidden(uint32_t self) { return memory::Ref<NpcType09HiddenState>(self); }

}  // namespace

void NpcType09HiddenState::Enter(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  N9(owner).hidden = 1;
  N9(owner).ignoreHits = 1;
  N9(owner).holdDecisions = 0;
  members::kSetTargetObject(c, owner + offsetof(NpcType09, moveGoal), 0);
  // The model needs no word of its own: drawing stops on `hidden`.
  CharChangeMask(c, owner, kN9HiddenOutOfIndex, 0, kN9HiddenHighBit, 0);
  N9Hidden(self).effectSpawned = 0;
}
GUEST_ROUTINE(kNpcType09HiddenEnterAt, NpcType09HiddenState::Enter, Thiscall);

void NpcType09HiddenState::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  if (N9Hidden(self).effectSpawned == 0 && N9Hidden(self).duration <= kN9HiddenEffectFrames) {
    N9Hidden(self).effectSpawned = 1;
    guest::StackFrame frame(c);
    auto p = frame.New<math::Vec3f>();
    *p = N10Position(c, owner);
    const int32_t angle = int32_t(uint16_t(math::kRandomNext(c)));
    CharSlot<void(uint32_t, uint32_t)>(c, owner, kCharSlotSetPosition, p.address);
    CharSlot<void(uint32_t, int32_t)>(c, owner, kCharSlotSetHeading, angle);
    const math::Vec3f at = *p;
    const uint32_t circle = kN9HiddenInvokeEventHook(c, kN9HiddenCircleName, at.x, at.y, at.z, angle + 0x4000, 0);
    if (circle != 0) {
      SummonCircle& s = memory::Ref<SummonCircle>(circle);
      s.mode = kSummonGather;
      s.spawnCount = 0;
      s.countdown = kN9HiddenEffectCountdown;
      s.phaseSummon = 0;
    }
  }
  const int32_t left = N9Hidden(self).duration;
  N9Hidden(self).duration = left - 1;
  if (left <= 1) N9Request(owner, 0);
}
GUEST_ROUTINE(kNpcType09HiddenUpdateAt, NpcType09HiddenState::Update, Thiscall);

void NpcType09HiddenState::Exit(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  script::kPlaySound(c, core::FindExpectedSample(c, "characters", kN9SoundPackName, kN9ReappearSound), owner, 1.0f);
  N9(owner).hidden = 0;
  N9(owner).ignoreHits = 0;
  CharChangeMask(c, owner, 0, kN9HiddenOutOfIndex, 0, kN9HiddenHighBit);
}
GUEST_ROUTINE(kNpcType09HiddenExitAt, NpcType09HiddenState::Exit, Thiscall);

}  // namespace characters
