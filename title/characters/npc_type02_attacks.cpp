// NpcType02's attack choice between attacks: a close-range player script when a hero stands
// close and is faced, else one of the attack states by phase, with picks that avoid repeating
// the previous one.

#include <cstdlib>

#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/core/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

// The timer rises before it is tested, so a stored 99 becomes 100 and acts in that same call.
constexpr int32_t kN2DecisionFrames = 100;
constexpr int32_t kN2PickFrames = 121;
constexpr int32_t kN2FacingLimit = 19;
// One bit per remembered pick, all in one guard byte, so each kind gets its own first draw.
constexpr uint8_t kN2GuardClose = 1, kN2GuardPhase2 = 2, kN2GuardPhase3 = 4;

// Only the low 16 bits count, taken unsigned, so the result is 0 to 99 and never negative: 110
// gives 10.
int32_t N2Pick(X86Context& c, uint32_t self) { return int32_t(uint16_t(core::kNextRandom(c, self))) % 100; }

// A pick redrawn once when it lies within `band` of the remembered one; the first pick of each
// kind is remembered as drawn, so it is always redrawn.
template <class G>
int32_t N2DrawPick(X86Context& c, uint32_t self, G remembered, uint8_t guard, int32_t band) {
  int32_t p = N2Pick(c, self);
  if ((NpcType02PickGuards.Get() & guard) == 0) {
    NpcType02PickGuards = uint8_t(NpcType02PickGuards.Get() | guard);
    remembered = p;
  }
  // The second draw is final: it is not compared again and may still lie inside the band. Storing
  // the result is left to the caller.
  if (std::abs(p - remembered.Get()) <= band) p = N2Pick(c, self);
  return p;
}

}  // namespace

void NpcType02::ChooseAttack(X86Context& c, uint32_t self, uint32_t) {
  if (kCharacterAIModeBelow2(c, self)) {
    kCharacterSetAIFlag400000(c, self);
    world::kCharacterEngagePlayer(c, self, 3, 0);
  }
  N2(self).decisionTimer += 1;
  const double dist = kCharacterDistanceToTarget(c, self);
  // Strict: a hero at exactly closeRange is handled by the far branch.
  if (N2(self).closeRange > dist) {
    if (N2(self).decisionTimer < kN2DecisionFrames) return;
    if (kCharacterFacingAngleToTarget(c, self) <= kN2FacingLimit) {
      const int32_t r = core::kNextRandom(c, self);
      N2(self).decisionTimer = 0;
      // Steps one or two places round the scripts 0 to 2, so the last one never comes twice
      // running: after 1, an even draw gives 2 and an odd one 0.
      const int32_t next = ((r & 1) + N2(self).lastCloseScript + 1) % 3;
      N2(self).lastCloseScript = next;
      N2(self).nextCloseScript = next;
      const uint32_t target = kCharacterGetTarget(c, self);
      // Bit 3 of the mask's high half. The null test must stay first, since the later terms read
      // through target.
      if (target != 0 && ((core::kGetStateMask(c, target) >> 32) & 0x8) != 0 && memory::Load8(target + 978) != 0) {
        // lastCloseScript keeps the rotation's value, so script 3 never enters the modulo step.
        N2(self).nextCloseScript = 3;
      }
      kCharacterStartPlayerScript(c, self, N2(self).nextCloseScript);
      return;
    }
    // Close but not faced: nothing on this path resets the timer.
    if (N2(self).decisionTimer < kN2PickFrames || N2(self).phase < 2) return;
    const int32_t p = N2DrawPick(c, self, NpcType02LastPickClose, kN2GuardClose, 49);
    if (p >= 61) EnterState4(c, self, 1);
    NpcType02LastPickClose = p;
    return;
  }
  if (N2(self).decisionTimer < kN2PickFrames) return;
  world::kCharacterEngagePlayer(c, self, 3, 0);
  const int32_t phase = N2(self).phase;
  if (phase == 1 && dist > N1F<0x1B49E8>()) {
    if (kCharPercentChance(c, 25) != 0) {
      EnterState3(self, 1);
    } else {
      // A failed roll costs a full new wait; a hero too near leaves the timer rising, so the test
      // repeats on the next call.
      N2(self).decisionTimer = 0;
    }
  }
  if (phase == 2) {
    const int32_t p = N2DrawPick(c, self, NpcType02LastPickPhase2, kN2GuardPhase2, 49);
    if (dist > N1F<0x1B5930>()) {
      if (p <= 29) {
        EnterState3(self, 1);
      } else if (p <= 59) {
        EnterState4(c, self, 1);
      } else {
        N2(self).decisionTimer = 0;
      }
    }
    // Stored even when the distance ruled out an attack, so the next draw still avoids it.
    NpcType02LastPickPhase2 = p;
  }
  if (phase >= 3) {
    // Phase 3 uses the narrower band of 29, so fewer picks are drawn again than in phase 2.
    const int32_t p = N2DrawPick(c, self, NpcType02LastPickPhase3, kN2GuardPhase3, 29);
    if (dist > N1F<0x1B5930>()) {
      if (p <= 19) {
        EnterState3(self, 1);
      } else if (p <= 39) {
        EnterState4(c, self, 1);
      } else if (p <= 59) {
        EnterState5(c, self, 1);
      } else {
        N2(self).decisionTimer = 0;
      }
    }
    NpcType02LastPickPhase3 = p;
  }
}
GUEST_ROUTINE(0x111872, NpcType02::ChooseAttack, guest::Thiscall);

}  // namespace characters
