// NpcType04's update step and state machine: the checks before the state switch, the state
// entries, the attack choice by distance band, the low-health reaction, the in-place frame
// step, and its message and hit handlers.

#include "title/characters/npc_type04.h"
#include "title/characters/npc_type04_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Globals and tuning values of the class.
GUEST_GLOBAL(int32_t, NpcType04HitCounter, 0x4542B0);
// One global word, so it is shared by all objects of this type. EnterState6 raises it and puts it
// back to 1, not 0, after a diversion.
GUEST_GLOBAL(int32_t, NpcType04State6Repeats, 0x1E6738);

// These are guest addresses handed on as they are, not host strings. The Down script serves both
// state 3 and state 13.
constexpr uint32_t kN4ScriptDown = 0x1C892C;
constexpr uint32_t kN4ScriptRing = 0x1C89BC;
constexpr uint32_t kN4ScriptCharge = 0x1C8950;
constexpr uint32_t kN4ScriptThrow = 0x1C89D0;
constexpr uint32_t kN4ScriptGrab = 0x1C8964;
constexpr uint32_t kN4ScriptState5 = 0x1C89AC;
constexpr uint32_t kN4ScriptState5A = 0x1C8998;
constexpr uint32_t kN4ScriptState5B = 0x1C8984;
constexpr uint32_t kN4ScriptState5C = 0x1C8974;
constexpr uint32_t kN4ScriptState6 = 0x1C8B3C;
constexpr uint32_t kN4ScriptShove = 0x1C8B1C;
constexpr uint32_t kN4ScriptCounter = 0x1C8B74;
constexpr uint32_t kN4LowHealthPack = 0x1B47DC;
constexpr uint32_t kN4LowHealthItem = 0x1C8B08;
constexpr uint32_t kN4LowHealthEvent = 0x1C8AFC;
constexpr uint32_t kN4EmptyScript = 0x1DF280;
constexpr uint32_t kN4SecondHeroWord = 0x44A944;
// Bits 0, 1 and 7 survive; a kind byte of 0x86, for example, reaches the base reaction as 0x82.
constexpr uint32_t kN4HitKindsKept = 0x83;

constexpr uint32_t kN4SlotComponents = 41;
constexpr uint32_t kN4SlotMember36 = 36;

// The old state must be saved before it is overwritten. Entering the current state again makes
// previousState equal to state, and EnterState6 depends on that history.
void N4Enter(uint32_t self, int32_t state) {
  N4(self).stateFrames = 0;
  N4(self).previousState = N4(self).state;
  N4(self).state = state;
}
bool N4Out(X86Context& c, uint32_t object) { return (uint32_t(core::kGetStateMask(c, object)) & kStateOut) != 0; }
void N4AttachTrail(X86Context& c, uint32_t self) {
  components::kAttachTrailComponentMode3(c, self, 50, 1, 18, 1000, N3F<0x1B4A24>(), 50, 0, 101, 50, N3F<0x1BD178>(), N3F<0x1B58D0>());
}
// What reaches the base reaction: no push, and only the kind bits 0x83.
void N4PassHit(X86Context& c, uint32_t self, uint32_t record) {
  memory::Ref<math::Vec3f>(record + 20) = memory::Ref<math::Vec3f>(kN3ZeroVector);
  memory::Store8(record + 19, uint8_t(memory::Load8(record + 19) & kN4HitKindsKept));
  members::kTakeHit(c, self, record);
}
// Changes the record in place, so it has to run before N4PassHit hands the record on.
void N4ScaleAmount(const X86Context& c, uint32_t record, float k) {
  memory::StoreF32(record + 8, float(fpu::Round(c, double(memory::LoadF32(record + 8)) * k)));
}
// The cast to unsigned sends a negative state to default as well, so a value outside 0 to 13 runs
// nothing.
void N4RunState(X86Context& c, uint32_t self, uint32_t state) {
  switch (state) {
    case 0: NpcType04::RunState0(c, self); break;
    case 1: NpcType04::RunState1(c, self); break;
    case 2: NpcType04::RunState2(c, self); break;
    case 3: NpcType04::RunState3(c, self); break;
    case 4: NpcType04::RunState4(c, self); break;
    case 5: NpcType04::RunState5(c, self); break;
    case 6: NpcType04::RunState6(c, self); break;
    case 7: NpcType04::RunState7(c, self); break;
    case 8: NpcType04::RunState8(c, self); break;
    case 9: NpcType04::RunState9(c, self); break;
    case 10: NpcType04::RunState10(c, self); break;
    case 11: NpcType04::RunState11(c, self); break;
    case 12: NpcType04::RunState12(c, self); break;
    case 13: NpcType04::RunState13(c, self); break;
    default: break;
  }
}

}  // namespace

// Order matters: the checks may change the state first, then the state in force runs, then the
// frame step, then the glow. A state entered by a check runs in this same frame with stateFrames
// at 0; one entered from a state's own step first sees 1 on the next frame.
void NpcType04::Update(X86Context& c, uint32_t self) {
  CharSlot<void(uint32_t, float)>(c, CharMember(c, self, kN4SlotComponents), 12, 1.0f);
  N4(self).stateFrames += 1;
  bool defeated = N4Out(c, self);
  if (!defeated) {
    const double health = CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), 9);
    // Written as a negated test so that a NaN health counts as defeated, just as zero or less
    // does.
    defeated = !(health > 0.0);
  }
  // Without the state test the entry would repeat each frame, resetting stateFrames and expiring
  // the carried object again.
  if (defeated && N4(self).state != 12) EnterState12(c, self);
  if (CharacterHealthFraction(c, self) <= N3F<0x1B4A04>() && N4(self).lowHealthLatch == 0) {
    // Latched before the call, so the reaction does not repeat while health stays under the
    // threshold.
    N4(self).lowHealthLatch = 1;
    OnLowHealth(c, self);
  }
  // A hero word that is 0 counts as a hero still standing.
  const uint32_t hero0 = PlayerHero(0);
  if (hero0 != 0 && N4Out(c, hero0)) {
    const uint32_t hero1 = memory::Load32(kN4SecondHeroWord);
    if (hero1 != 0 && N4Out(c, hero1) && N4(self).state != 13) EnterState13(c, self);
  }
  // The latch, set by EnterState3, stops a new entry each frame while the target stays down.
  // States 7 and 8 are not interrupted, but the latch stays clear, so the reaction can still come
  // once they end.
  if (CharacterTargetInStates3To5(c, self) && N4(self).targetDownLatch == 0 && N4(self).state != 7 &&
      N4(self).state != 8) {
    EnterState3(c, self);
  }
  N4RunState(c, self, uint32_t(N4(self).state));
  // Read after the state has run, so a hold set or dropped by that state already counts for this
  // frame.
  if (N4(self).holdInPlace == 0) {
    members::kUpdateFrame(c, self);
  } else {
    StepFrameInPlace(c, self);
  }
  UpdateAttachedModel(c, self);
  // The glow moves by 2 a frame and is clamped to 0..255: 254 + 2 gives 256, stored as 255, and on
  // the way down 1 - 2 gives -1, stored as 0. A full fade takes 128 frames either way.
  if (N4(self).glowOn != 0) {
    N4(self).glowAlpha += 2;
    if (N4(self).glowAlpha >= 256) N4(self).glowAlpha = 255;
  } else {
    N4(self).glowAlpha -= 2;
    if (N4(self).glowAlpha < 0) N4(self).glowAlpha = 0;
  }
}
GUEST_ROUTINE(0x11AE51, NpcType04::Update, guest::Thiscall);

void NpcType04::EnterState1(X86Context& c, uint32_t self) {
  CharacterGoToPoint(c, self, N4Field(self, N4(self).approachPoint), N3F<0x1B4948>());
  NpcType04ApproachFrames = 0;
  N4Enter(self, 1);
}
GUEST_ROUTINE(0x118C00, NpcType04::EnterState1, guest::Thiscall);

void NpcType04::EnterState2(X86Context& c, uint32_t self) {
  N4Enter(self, 2);
  CharacterSetAIFlag400000(c, self);
}
GUEST_ROUTINE(0x118DE3, NpcType04::EnterState2, guest::Thiscall);

void NpcType04::EnterState3(X86Context& c, uint32_t self) {
  N4Enter(self, 3);
  N4(self).targetDownLatch = 1;
  // Only the switch is cleared, so Update fades the glow out instead of cutting it.
  N4(self).glowOn = 0;
  CharacterStartNamedScript(c, self, kN4ScriptDown);
}
GUEST_ROUTINE(0x118BC9, NpcType04::EnterState3, guest::Thiscall);

void NpcType04::EnterState4(X86Context& c, uint32_t self) {
  N4Enter(self, 4);
  const uint32_t target = CharacterGetTarget(c, self);
  const uint64_t mask = core::kGetStateMask(c, target);
  // This is bit 35 of the 64-bit mask, tested in its high half. The grab path returns early,
  // leaving the script rotation untouched and attaching no trail.
  if (((mask >> 32) & 0x8) != 0 && memory::Load8(target + 978) != 0) {
    CharacterStartNamedScript(c, self, kN4ScriptGrab);
    CharacterAIAddFlag10(c, self);
    return;
  }
  const uint32_t r = uint32_t(core::kNextRandom(c, self));
  // Steps the index by 1 or 2 modulo 3, so the same script is not picked twice running. From index
  // 2, an even r gives 3 % 3 = 0 and an odd r gives 4 % 3 = 1.
  N4(self).playerScriptIndex = int32_t(((r & 1) + uint32_t(N4(self).playerScriptIndex) + 1) % 3);
  CharacterStartPlayerScript(c, self, N4(self).playerScriptIndex);
  N4AttachTrail(c, self);
}
GUEST_ROUTINE(0x118E06, NpcType04::EnterState4, guest::Thiscall);

void NpcType04::EnterState5(X86Context& c, uint32_t self) {
  N4Enter(self, 5);
  CharacterSetAIFlag400000(c, self);
  if (kCharPercentChance(c, 30) != 0) {
    // The guard script is not started twice without the other branch in between. State 5 has
    // already been entered here, so EnterState4 records 5 as the previous state, and state5Repeat
    // stays set.
    if (N4(self).state5Repeat != 0) {
      EnterState4(c, self);
      return;
    }
    CharacterStartNamedScript(c, self, kN4ScriptState5);
    N4(self).state5Repeat = 1;
    return;
  }
  N4(self).state5Repeat = 0;
  // Arms one count: the next message with bit 0 set uses it up in HandleMessage. Until then
  // ReceiveDamage also scales the hits it passes on.
  N4(self).hitCounterArmed = 1;
  uint32_t script;
  int32_t frame;
  if (kCharPercentChance(c, 50) != 0) {
    script = kCharPercentChance(c, 50) != 0 ? kN4ScriptState5A : kN4ScriptState5B;
    frame = 35;
  } else {
    script = kN4ScriptState5C;
    frame = 40;
  }
  CharacterStartNamedScript(c, self, script);
  // The frame belongs to the script just chosen, 35 for the first two and 40 for the third, so
  // change both together.
  N4(self).state5ActFrame = frame;
}
GUEST_ROUTINE(0x118EC6, NpcType04::EnterState5, guest::Thiscall);

void NpcType04::EnterState6(X86Context& c, uint32_t self) {
  // Must be tested before N4Enter overwrites previousState. It holds the state before the current
  // one, so 6, 2, 6 counts as a repeat. With the counter at 0 the first repeat still enters state
  // 6; the next makes it 2 and goes to state 8 or 9 instead. From then on the counter rests at 1,
  // so each further repeat diverts at once.
  if (N4(self).previousState == 6) {
    NpcType04State6Repeats = NpcType04State6Repeats.Get() + 1;
    if (NpcType04State6Repeats.Get() == 2) {
      NpcType04State6Repeats = 1;
      if (kCharPercentChance(c, 50) != 0) {
        EnterState8(c, self);
      } else {
        EnterState9(c, self);
      }
      return;
    }
  }
  N4Enter(self, 6);
  CharacterStartNamedScript(c, self, kN4ScriptState6);
  // Counts real entries only; a diversion to state 8 or 9 returns before this.
  N4(self).state6Count += 1;
}
GUEST_ROUTINE(0x11A13C, NpcType04::EnterState6, guest::Thiscall);

void NpcType04::EnterState7(X86Context& c, uint32_t self) {
  N4Enter(self, 7);
  CharacterStartNamedScript(c, self, kN4ScriptRing);
  // Sets the colour only. glowOn keeps its value, unlike in states 8 and 9, which switch it on.
  N4(self).glowGreen = 0;
  N4(self).glowRed = 30;
  N4(self).glowBlue = 255;
}
GUEST_ROUTINE(0x118F9B, NpcType04::EnterState7, guest::Thiscall);

void NpcType04::EnterState8(X86Context& c, uint32_t self) {
  N4Enter(self, 8);
  CharacterStartNamedScript(c, self, kN4ScriptCharge);
  N4(self).glowGreen = 0;
  N4(self).nextPlan = 0;
  N4(self).pursuitArmed = 0;
  N4(self).glowOn = 1;
  N4(self).glowRed = 255;
  N4(self).glowBlue = 30;
  CharacterCheckPlayersInRange(c, self, N4CloseRange(), N3F<0x1B4788>());
}
GUEST_ROUTINE(0x118FE3, NpcType04::EnterState8, guest::Thiscall);

void NpcType04::EnterState9(X86Context& c, uint32_t self) {
  N4Enter(self, 9);
  N4(self).throwCount = 0;
  SetAmberGlow(self);
  N4(self).throwFrames = 0;
  N4(self).glowOn = 1;
  N4(self).nextPlan = 1;
  CharacterStartNamedScript(c, self, kN4ScriptThrow);
}
GUEST_ROUTINE(0x11905A, NpcType04::EnterState9, guest::Thiscall);

void NpcType04::EnterState11(X86Context& c, uint32_t self) {
  N4Enter(self, 11);
  N4(self).engageMode = 2;
  CharacterEngagePlayer(c, self, 3, 0);
  CharacterSetGoalValueA(c, self, N3F<0x1BD8E4>());
}
GUEST_ROUTINE(0x11A1A8, NpcType04::EnterState11, guest::Thiscall);

void NpcType04::EnterState12(X86Context& c, uint32_t self) {
  N4Enter(self, 12);
  // Zeroing the alpha as well as the switch removes the glow at once, with no fade.
  N4(self).glowAlpha = 0;
  N4(self).glowOn = 0;
  CharacterSetAIFlag400000(c, self);
  const uint32_t handle = N4Field(self, N4(self).carried);
  // A zero word means there is nothing to expire, so the handle is resolved only when it is set.
  // The links are released in both cases.
  if (memory::Load32(handle) != 0) world::kSpinningObjectExpire(c, core::kObjectHandleGet(c, handle));
  math::kReleaseLinks(c, N4Field(self, N4(self).carriedLinks));
}
GUEST_ROUTINE(0x1199F6, NpcType04::EnterState12, guest::Thiscall);

void NpcType04::EnterState13(X86Context& c, uint32_t self) {
  N4Enter(self, 13);
  N4(self).glowAlpha = 0;
  N4(self).glowOn = 0;
  CharacterSetAIFlag400000(c, self);
  CharacterSetTargetPlayer(c, self, -1);
  CharacterStartNamedScript(c, self, kN4ScriptDown);
}
GUEST_ROUTINE(0x118D51, NpcType04::EnterState13, guest::Thiscall);

// Each band includes its upper limit. In the middle band 70% go to state 6, 43% of the remaining
// 30% (12.9%) to state 9, and about 17.1% change nothing, so callers must allow for the state
// staying as it was.
void NpcType04::ChooseAttack(X86Context& c, uint32_t self) {
  const double d = CharacterDistanceToTarget(c, self);
  if (d <= N4CloseRange()) {
    EnterState4(c, self);
  } else if (d <= N4MidRange()) {
    if (kCharPercentChance(c, 70) != 0) {
      // A request only: EnterState6 may turn it into state 8 or 9.
      EnterState6(c, self);
    } else if (kCharPercentChance(c, 43) != 0) {
      EnterState9(c, self);
    }
  } else if (d <= N4FarRange()) {
    EnterState11(c, self);
  } else {
    CharacterTurnTowardsTarget(c, self);
    EnterState2(c, self);
  }
}
GUEST_ROUTINE(0x11A23B, NpcType04::ChooseAttack, guest::Thiscall);

void NpcType04::SetAmberGlow(uint32_t self) {
  N4(self).glowRed = 200;
  N4(self).glowGreen = 109;
  N4(self).glowBlue = 48;
}
GUEST_ROUTINE(0x118C6A, NpcType04::SetAmberGlow, guest::Thiscall);

void NpcType04::OnLowHealth(X86Context& c, uint32_t self) {
  const uint32_t item = core::FindExpectedSample(c, "characters", kN4LowHealthPack, kN4LowHealthItem);
  const math::Vec3f p = N3Position(c, self);
  audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
  uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
  // The call below goes through the object's table, so an empty slot needs a stand-by object.
  if (script == 0) script = kN4EmptyScript;
  CharSlot<void(uint32_t, uint32_t)>(c, script, 4, kN4LowHealthEvent);
}
GUEST_ROUTINE(0x119DC1, NpcType04::OnLowHealth, guest::Thiscall);

// Takes the place of the base frame step while holdInPlace is set. It builds a 32-byte record on
// the guest stack and passes that same record to the motion, the parts, the components and member
// 36, in that order.
void NpcType04::StepFrameInPlace(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(32);
  memory::FillGuest(record, 0, 32);
  memory::Store32(record, self);
  memory::Store32(record + 4, memory::Load32(0x1B3D70));
  // Sampled before the activation update, because the record reports the change in this bit and
  // not its value.
  const uint32_t before = uint32_t(core::kGetStateMask(c, self)) & 0x10;
  const uint32_t origin = CharMember(c, CharMember(c, self, kCharSlotParts), 12);
  double radius = CharSlot<double(uint32_t)>(c, origin, 9);
  const float minimum = N3F<0x1B4A94>();
  // Raises the radius to the minimum; the negated test also replaces a NaN.
  if (!(radius > minimum)) radius = minimum;
  core::kUpdateActivationByDistance(c, self, fpu::Truncate(radius));
  const uint32_t after = uint32_t(core::kGetStateMask(c, self)) & 0x10;
  // 1 means the bit was just set, 2 that it was just cleared, 0 no change.
  memory::Store32(record + 24, before == 0 && after != 0 ? 1u : before != 0 && after == 0 ? 2u : 0u);
  memory::StoreF32(record + 28, float(radius));
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN3SlotMotion), 1, record);
  world::kDimRenderPartColors(c, self);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotParts), 1, record);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN4SlotComponents), 7, record);
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN4SlotMember36), 5, record);
}
GUEST_ROUTINE(0x119E14, NpcType04::StepFrameInPlace, guest::Thiscall);

void NpcType04::HandleMessage(X86Context& c, uint32_t self, uint32_t word, uint32_t object) {
  if (N4(self).hitCounterArmed != 0 && (word & 1) != 0) {
    const int32_t before = NpcType04HitCounter.Get();
    NpcType04HitCounter = before + 1;
    N4(self).hitCounterArmed = 0;
    // The old value 4 means this is the fifth counted message, which triggers state 7 and restarts
    // the count. The counter is global, so counts from several objects of this type add up.
    if (before == 4) {
      EnterState7(c, self);
      NpcType04HitCounter = 0;
    }
  }
  // Read after the possible move to state 7, so the test below sees the new state. It shuts out
  // just states 5, 8, 9 and 10.
  const int32_t s = N4(self).state;
  if ((word & 2) != 0 && object != 0 && (CharMember(c, object, 19) & 0x8) != 0 &&
      (s > 10 || (s != 5 && s != 8 && s != 9 && s != 10))) {
    const float range = float(fpu::Round(c, double(N4CloseRange()) * N3F<0x1B4990>()));
    if (kN3QueryNearbyObjects(c, self, range, N3F<0x1C5820>(), N3F<0x1B4994>(), N3F<0x1B7F50>()) &&
        CharacterGetAIMode(c, self) != 19) {
      CharacterStartNamedScript(c, self, kN4ScriptShove);
      N4AttachTrail(c, self);
    }
  }
  // The base handler gets each message, whatever was done above.
  members::kPostEvent(c, self, word, object);
}
GUEST_ROUTINE(0x119F2E, NpcType04::HandleMessage, guest::Thiscall);

void NpcType04::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  // A hit taken on the first approach or in state 2 is used up as a trigger: an attack is chosen
  // and no damage is passed on.
  if (N4(self).firstApproach != 0 || N4(self).state == 2) {
    ChooseAttack(c, self);
    N4(self).firstApproach = 0;
    return;
  }
  // While the guard is up, a hit from a source with this mask bit and within 90 degrees of the
  // facing is scaled and passed on. Other hits fall through to the ordinary rules below.
  if (N4(self).state5Repeat != 0) {
    const uint32_t source = core::kObjectHandleGet(c, record + 4);
    if ((uint32_t(core::kGetStateMask(c, source)) & 0x100000) != 0 &&
        FacingAngleToPoint(c, self, CharMember(c, source, kCharSlotPosition)) <= 90) {
      CharChangeMask(c, self, 0x400000, 0, 0, 0);
      N4ScaleAmount(c, record, N3F<0x1B4990>());
      N4PassHit(c, self, record);
      // Asked after the hit was passed on, so the counter starts only if the guard script is still
      // running then.
      if (CharacterIsRunningNamedScript(c, self, kN4ScriptState5)) CharacterStartNamedScript(c, self, kN4ScriptCounter);
      return;
    }
  }
  if (N4(self).holdInPlace != 0) {
    // A held character passes nothing to the base reaction; the push is cleared in the caller's
    // own record.
    memory::Ref<math::Vec3f>(record + 20) = memory::Ref<math::Vec3f>(kN3ZeroVector);
    return;
  }
  if (N4(self).hitCounterArmed != 0) N4ScaleAmount(c, record, N3F<0x1B47B0>());
  N4PassHit(c, self, record);
}
GUEST_ROUTINE(0x11B028, NpcType04::ReceiveDamage, guest::Thiscall);

}  // namespace characters
