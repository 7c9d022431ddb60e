// NpcType05's update step: the countdown element, the orbit point, the state switch and the
// routines that follow it; the state changes, the attack choice and the close-range states.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

// The image's table of the state switch and the case labels its entries name.
constexpr uint32_t kN5StateJumpTable = 0x120199;
constexpr uint32_t kN5StateCount = 12;
constexpr uint32_t kN5FirstCase = 0x12011A;
// Case labels lie 9 bytes apart, so division turns a label into a handler index: 0x12012C is 18
// past the first case and gives index 2, which is RunState4.
constexpr uint32_t kN5CaseStride = 9;

constexpr uint32_t kN5AvailableHeroes = 0x2C2F94;
constexpr uint32_t kN5TimerFormat = 0x1B4820;
constexpr uint32_t kN5TimerKey = 0x1C5170;
constexpr uint32_t kN5TimerName = 0x1C8F34;
constexpr uint32_t kN5WideTextBytes = 1024;
constexpr uint32_t kN5KeyedLookupSetText = 5;
constexpr uint32_t kN5DrainItemWord = 0x1E6764;
constexpr uint32_t kN5WaveTemplate = 0x454868;

constexpr uint32_t kN5ScriptIdle = 0x1C7E50;
constexpr uint32_t kN5ScriptDrain = 0x1C8EC0;
constexpr uint32_t kN5ScriptWave = 0x1C8D0C;
constexpr uint32_t kN5ScriptStagger = 0x1C8E0C;
constexpr uint32_t kN5ScriptStaggerCue = 0x1C8E20;
constexpr uint32_t kN5ScriptRoar = 0x1C8F08;
constexpr uint32_t kN5ScriptTauntA = 0x1C8F24;
constexpr uint32_t kN5ScriptTauntB = 0x1C8F14;
constexpr uint32_t kN5ScriptStrike = 0x1C8D30;

// The distance bands of the decisions.
float N5A() { return N3F<0x1E6790>(); }
float N5B() { return N3F<0x1E679C>(); }
float N5C() { return N3F<0x1E6794>(); }
float N5D() { return N3F<0x1E6798>(); }
float N5E() { return N3F<0x1B7F50>(); }

double N5Distance(X86Context& c, uint32_t self) { return DistanceToPlayerHero(c, self, 3); }
uint32_t N5R16(X86Context& c, uint32_t self) { return uint16_t(core::kNextRandom(c, self)); }
bool N5Chance(X86Context& c, int32_t p) { return kCharPercentChance(c, p) != 0; }

void N5SetCountdownText(X86Context& c, int32_t index, int32_t value) {
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(kN5WideTextBytes);
  kN5FormatWideText(c, text, kN5TimerFormat, float(value), 0, 0, 0, 0, 0, 0);
  const uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  CharSlot<void(uint32_t, int32_t, uint32_t)>(c, lookup, kN5KeyedLookupSetText, index, text);
}

void N5RunState(X86Context& c, uint32_t self, uint32_t state) {
  const uint32_t label = memory::Load32(kN5StateJumpTable + 4 * state);
  const uint32_t offset = label - kN5FirstCase;
  // A label that is not a whole number of strides from the first case gets the index ~0u and lands
  // in the default branch, which calls the label itself as a routine.
  const uint32_t k = offset % kN5CaseStride == 0 ? offset / kN5CaseStride : ~0u;
  switch (k) {
    case 0: NpcType05::RunState0(c, self); break;
    case 1: NpcType05::RunState2(c, self); break;
    case 2: NpcType05::RunState4(c, self); break;
    case 3: kN5RunState5(c, self); break;
    case 4: NpcType05::RunState7(c, self); break;
    case 5: kN5RunState6(c, self); break;
    case 6: kN5RunState8(c, self); break;
    case 7: kN5RunState9(c, self); break;
    case 8: NpcType05::RunState10(c, self); break;
    case 9: break;  // the states without a handler
    default: guest::CallAt<guest::Thiscall, void(uint32_t)>(c, label, self); break;
  }
}

}  // namespace

// Runs the common object update first, then steps the counters, and only then the state handler.
// Where an Enter method sets stateFrames to 0, the handler's first run sees 1; RunState0 relies on
// that for its opening frame.
void NpcType05::Update(X86Context& c, uint32_t self) {
  {
    guest::StackFrame frame(c);
    const uint32_t record = frame.Alloc(28);
    memory::FillGuest(record, 0, 28);
    memory::Store32(record, self);
    memory::Store32(record + 4, memory::Load32(0x1B3D70));
    mainloop::kUpdateObjectFrame(c, self, record);
  }
  NpcType05& n = N5(self);
  n.stateFrames += 1;
  n.updateCount += 1;
  n.tauntFrames += 1;
  n.framesSinceHold += 1;
  // Both texts are set before the element is made. If creation returns 0 the field stays 0, and
  // the next update tries again.
  if (N5(self).timerElement == 0) {
    N5SetCountdownText(c, 0, N5(self).timerMinutes);
    N5SetCountdownText(c, 1, N5(self).timerSeconds);
    const uint32_t element = script::kCreateHudElementD(c, kN5TimerKey, kN5TimerName, 20);
    N5(self).timerElement = element;
    // The element's set-up is left out when the HUD could not make one.
    if (element != 0) {
      script::kSetParamFloat(c, element, N3F<0x1B47FC>());
      memory::Store8(element + kN5HudElementShown, 1);
      components::kSetTextColour(c, element, 128, 128, 64);
    }
  }
  {
    // The angle follows the game tick and wraps at 16 bits: tick 524 gives 65500, while tick 525
    // gives 65625, which wraps to 89.
    const int32_t a = int32_t(uint16_t(uint32_t(state::GameTick.Get()) * 125u));
    const double s = float(math::kSinAngle16(c, a));
    const double k = float(math::kCosAngle16(c, a));
    const double r = N5(self).orbitRadius;
    const math::Vec3f home = N5(self).home;
    // RunState2 walks towards this point, so it has to be renewed before the state handler runs.
    N5(self).orbitPoint = {float(fpu::Round(c, home.x + fpu::Round(c, k * r))),
                           float(fpu::Round(c, home.y + fpu::Round(c, s * r))),
                           float(fpu::Round(c, home.z + fpu::Round(c, r * N3F<0x1B3D48>())))};
  }
  // With no hero available the character drops to state 0 once, so the idle script does not
  // restart on each update. The return skips the state handler, the timer and the other helpers,
  // while the counters above keep running.
  if (int32_t(memory::Load32(kN5AvailableHeroes)) <= 0) {
    if (N5(self).state != 0) {
      CharacterStartNamedScript(c, self, kN5ScriptIdle);
      CharacterSetTargetPlayer(c, self, -1);
      N5(self).state = 0;
      N5(self).stateFrames = 0;
    }
    return;
  }
  const uint32_t state = uint32_t(N5(self).state);
  if (state < kN5StateCount) N5RunState(c, self, state);
  kN5CheckFence(c, self);
  kN5DrawSweepMarkers(c, self);
  kN5UpdateTimer(c, self);
  kN5UpdateHold(c, self);
  kN5UpdateRockfall(c, self);
}
GUEST_ROUTINE(0x11FEDC, NpcType05::Update, guest::Thiscall);

// Once secondPhase is set, each request for state 2 becomes state 9 with a walk back to home.
void NpcType05::EnterState2(X86Context& c, uint32_t self, uint8_t flag) {
  if (N5(self).secondPhase != 0) {
    EnterState9(c, self, 0);
    return;
  }
  N5(self).state2Limit = int32_t(N5R16(c, self) % 240) + 120;
  CharacterSetAIFlag400000(c, self);
  N5(self).stateFrames = 0;
  N5(self).state = 2;
  if (flag == 0) {
    // Starting at 240 puts the state past RunState2's 150-frame mark, so its next run picks an
    // attack instead of taunting or circling.
    N5(self).stateFrames = 240;
    N5(self).state2Limit = 600;
  }
}
GUEST_ROUTINE(0x11BE26, NpcType05::EnterState2, guest::Thiscall);

void NpcType05::EnterState4(X86Context& c, uint32_t self) {
  (void)c;
  N5(self).stateFrames = 0;
  N5(self).comboCount = 0;
  N5(self).state = 4;
}
GUEST_ROUTINE(0x11BE89, NpcType05::EnterState4, guest::Thiscall);

void NpcType05::EnterState5(X86Context& c, uint32_t self, int32_t limit) {
  CharacterStartNamedScript(c, self, kN5ScriptDrain);
  N5(self).stateFrames = 0;
  N5(self).state = 5;
  // Short limits are raised to 300, so the 180 that RunState2 asks for becomes 300 as well.
  N5(self).drainLimit = limit < 300 ? 300 : limit;
  // A drainSound of -1 means that no sound is held; otherwise the held one is kept and no second
  // one starts.
  if (N5(self).drainSound == -1) {
    const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(kN5DrainItemWord));
    N5(self).drainSound = script::kPlaySound(c, item, self, 1.0f);
    script::kHoldSound(c, N5(self).drainSound);
  }
}
GUEST_ROUTINE(0x11F274, NpcType05::EnterState5, guest::Thiscall);

void NpcType05::EnterState6(X86Context& c, uint32_t self) {
  N5(self).state = 6;
  N5(self).waveAngle = 0;
  N5(self).waveRadius = 0.0f;
  N5(self).stateFrames = 0;
  // The 100 stands where RunState6 passes its faded alpha. Setting the template up again undoes
  // the fade that the previous wave left in it.
  kN5DrawableReinit(c, kN5WaveTemplate, 65, 65, 255, 40, 100, 200, 200, 0.0f, N3F<0x1B4A6C>(), N3F<0x1B4A70>(), 0.0f, 1,
                    1, 6, 0.0f);
  CharacterSetTargetPlayer(c, self, -1);
  CharacterStartNamedScript(c, self, kN5ScriptWave);
}
GUEST_ROUTINE(0x11BBED, NpcType05::EnterState6, guest::Thiscall);

void NpcType05::EnterState7(X86Context& c, uint32_t self, uint32_t unused) {
  (void)unused;
  N5(self).strikeCount = 0;
  CharacterEngagePlayerDirect(c, self, 3);
  N5(self).state = 7;
  // RunState7 strikes from frame 80, so starting at 30 allows the first strike after 50 updates,
  // while later ones, counted from 0, need 80.
  N5(self).stateFrames = 30;
}
GUEST_ROUTINE(0x11BF5A, NpcType05::EnterState7, guest::Thiscall);

void NpcType05::EnterState8(X86Context& c, uint32_t self) {
  CharacterSetTargetPlayer(c, self, 3);
  N5(self).stateFrames = 0;
  N5(self).state = 8;
  N5(self).blastDirection = {};
}
GUEST_ROUTINE(0x11B23F, NpcType05::EnterState8, guest::Thiscall);

// Walks to home, or to the spot where it already stands if useOwnPosition is set. Setting
// secondPhase makes EnterState2 lead back here from now on.
void NpcType05::EnterState9(X86Context& c, uint32_t self, uint8_t useOwnPosition) {
  CharacterSetAIFlag400000(c, self);
  N5(self).stateFrames = 0;
  N5(self).state = 9;
  const uint32_t point = useOwnPosition != 0 ? CharMember(c, self, kCharSlotPosition) : N5Field(self, N5(self).home);
  CharacterGoToPoint(c, self, point, N3F<0x1B58D8>());
  CharChangeMask(c, self, 0, 0, 0x80, 0);
  N5(self).secondPhase = 1;
}
GUEST_ROUTINE(0x11BC6D, NpcType05::EnterState9, guest::Thiscall);

void NpcType05::EnterState10(X86Context& c, uint32_t self) {
  CharacterStartNamedScript(c, self, kN5ScriptStagger);
  N5(self).stateFrames = 0;
  N5(self).state = 10;
}
GUEST_ROUTINE(0x11D093, NpcType05::EnterState10, guest::Thiscall);

void NpcType05::EnterState11(X86Context& c, uint32_t self) {
  CharacterSetAIFlag400000(c, self);
  N5(self).stateFrames = 0;
  N5(self).state = 11;
}
GUEST_ROUTINE(0x11C5B0, NpcType05::EnterState11, guest::Thiscall);

// Picks by distance: between N5C and N5D state 7, between N5E and N5C a seize or state 5, and at
// N5E or nearer state 6 or 5. At N5D or beyond, or at exactly N5C, nothing is picked and the state
// stays, so RunState0 asks again on its next run.
void NpcType05::ChooseAttack(X86Context& c, uint32_t self) {
  if (!CharacterAIModeBelow7(c, self) || N5(self).seizing != 0) return;
  CharacterEngagePlayerDirect(c, self, 3);
  const double d = N5Distance(c, self);
  if (N5C() < d && d < N5D()) {
    EnterState7(c, self, 0);
  } else if (d < N5C() && d > N5E()) {
    // A seize needs more than 600 updates since the last hold as well as the roll. The roll is
    // made first, even while the hold is too recent.
    if (N5Chance(c, 75) && N5(self).framesSinceHold >= 601) {
      kN5SeizeNearestHero(c, self);
    } else {
      EnterState5(c, self, 300);
    }
  } else if (d < N5C()) {
    if (N5Chance(c, 50)) {
      EnterState6(c, self);
    } else {
      EnterState5(c, self, 300);
    }
  }
}
GUEST_ROUTINE(0x11FD87, NpcType05::ChooseAttack, guest::Thiscall);

void NpcType05::RunState0(X86Context& c, uint32_t self) {
  const double d = N5Distance(c, self);
  if (N5(self).stateFrames == 1) {
    if (N5A() < d && d < N5B() && N5Chance(c, 75)) CharacterStartNamedScript(c, self, kN5ScriptRoar);
    return;
  }
  if (d < N5A()) {
    EnterState4(c, self);
  } else if (N5(self).stateFrames > 180 && d > N5A()) {
    ChooseAttack(c, self);
  } else {
    CharacterEngagePlayer(c, self, 3, 0);
  }
}
GUEST_ROUTINE(0x11FE47, NpcType05::RunState0, guest::Thiscall);

// Up to frame 149 the character taunts when close and circles when not; from frame 150 it picks an
// attack. If the first roll fails at exactly N5A or N5C, none is picked and the next run tries
// again.
void NpcType05::RunState2(X86Context& c, uint32_t self) {
  const double d = N5Distance(c, self);
  if (N5(self).stateFrames >= 150) {
    if (N5Chance(c, 40)) {
      EnterState8(c, self);
    } else if (d < N5A()) {
      EnterState6(c, self);
    } else if (N5A() < d && d < N5C()) {
      EnterState5(c, self, 180);
    } else if (d > N5C()) {
      if (N5Chance(c, 50)) {
        EnterState7(c, self, 0);
      } else {
        EnterState8(c, self);
      }
    }
    return;
  }
  // Update has already stepped this counter, so it grows by 2 per update in this state: from 0 it
  // reaches 92 and passes the limit of 90 on the 46th.
  N5(self).tauntFrames += 1;
  if (d < N5E()) {
    const uint32_t x = N5R16(c, self) % 3;
    if (N5(self).tauntFrames > 90) {
      if (x == 0) {
        N5(self).tauntFrames = 0;
        CharacterStartNamedScript(c, self, kN5ScriptTauntA);
      } else if (x == 1) {
        CharacterStartNamedScript(c, self, kN5ScriptTauntB);
        N5(self).tauntFrames = 0;
      } else {
        if (N5Chance(c, 50)) {
          CharacterStartNamedScript(c, self, kN5ScriptRoar);
        } else {
          EnterState6(c, self);
        }
        N5(self).tauntFrames = 0;
      }
    }
  } else {
    CharacterGoToPoint(c, self, N5Field(self, N5(self).orbitPoint), N3F<0x1B49F4>());
    if (N5(self).stateFrames == N5(self).state2Limit) kN5SeizeNearestHero(c, self);
  }
}
GUEST_ROUTINE(0x11FC1D, NpcType05::RunState2, guest::Thiscall);

void NpcType05::RunState4(X86Context& c, uint32_t self) {
  const double d = N5Distance(c, self);
  if (d > N5A()) {
    CharacterEngagePlayer(c, self, 3, 0);
  } else if (CharacterFacingAngleToTarget(c, self) <= 39 && N5(self).stateFrames >= 45) {
    // Adds 1 or 2 to the last index, modulo 3, so the same script does not come twice in a row:
    // after 2 the result is 0 or 1.
    const int32_t i = int32_t(((N5R16(c, self) & 1) + uint32_t(NpcType05LastComboScript.Get()) + 1) % 3);
    CharacterStartPlayerScript(c, self, i);
    N5(self).stateFrames = 0;
    N5(self).comboCount += 1;
    NpcType05LastComboScript = i;
    // The bar is drawn anew as 0, 1 or 2 after each script: one script ends the state about a
    // third of the time, two about two thirds, and three without fail.
    if (N5(self).comboCount > int32_t(N5R16(c, self) % 3)) EnterState2(c, self, 1);
  }
  // Frames count from the last script or from entry. A change made above has already reset
  // stateFrames, so it does not trigger this.
  if (N5(self).stateFrames >= 151) EnterState2(c, self, 1);
}
GUEST_ROUTINE(0x11BEA2, NpcType05::RunState4, guest::Thiscall);

void NpcType05::RunState7(X86Context& c, uint32_t self) {
  if (N5(self).stateFrames >= 80 && CharacterFacingAngleToTarget(c, self) <= 29) {
    CharacterStartNamedScript(c, self, kN5ScriptStrike);
    N5(self).strikeCount += 1;
    N5(self).stateFrames = 0;
    // The bar is 1, 2 or 3 strikes, drawn again each time, so the third strike leaves the state
    // for certain.
    if (N5(self).strikeCount >= int32_t(N5R16(c, self) % 3) + 1) {
      if (N5Chance(c, 50)) {
        EnterState4(c, self);
      } else {
        EnterState8(c, self);
      }
    }
  }
  if (N5(self).stateFrames >= 121) EnterState4(c, self);
}
GUEST_ROUTINE(0x11BF86, NpcType05::RunState7, guest::Thiscall);

void NpcType05::RunState10(X86Context& c, uint32_t self) {
  // Clearing the flag stops the cue from playing in a later stagger unless it is set again.
  if (N5(self).stateFrames == 15 && N5(self).state10Cue != 0) {
    CharacterStartNamedScript(c, self, kN5ScriptStaggerCue);
    N5(self).state10Cue = 0;
  }
  if (N5(self).stateFrames >= 136) {
    if (N5Chance(c, 33)) {
      EnterState2(c, self, 1);
    } else {
      EnterState4(c, self);
    }
  }
}
GUEST_ROUTINE(0x11D0B6, NpcType05::RunState10, guest::Thiscall);

}  // namespace characters
