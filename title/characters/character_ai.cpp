// The named scripts that drive a character, its behaviour mode, the target channel's flags,
// the goal values, the clock interval, one state bit, the health fraction and the effects of a
// character on the players near it or targeted by it.

#include <cstdint>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/shell/log.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/components/object_routines.h"
#include "title/math/vector.h"
#include "title/script/script_manager.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Steps in one unit of a clock interval: at 60, an interval of 0.5 is 30 steps.
constexpr guest::ImageConstant<float, 0x1B4948> kAiStepsPerUnit;
constexpr guest::ImageConstant<float, 0x1B3D48> kAiZero;
// The entry name of the player scripts; its character 12 is the player's digit.
constexpr uint32_t kAiPlayerScriptName = 0x1C83AC;
constexpr uint32_t kAiPlayerScriptDigit = 12;
// Address of a script object that is used like any other, so a character without a script still
// yields a name to look up.
constexpr uint32_t kAiEmptyScript = 0x1DF280;
// The mode a started script runs with.
constexpr uint32_t kAiScriptMode = 19;
// Set when a named script is started and cleared again by CharacterSetAIFlag400000.
constexpr uint32_t kAiBehaviourHold = 0x400000;

// Behaviour channel, target channel and goal channel slots.
constexpr uint32_t kBehaviourSetScript = 4;
constexpr uint32_t kBehaviourSlot5 = 5;
constexpr uint32_t kBehaviourSetFlags = 6;
constexpr uint32_t kBehaviourClearFlags = 7;
// Yields the address of the current script reference; the mode is the byte at offset 16 behind it.
constexpr uint32_t kBehaviourCurrent = 9;
constexpr uint32_t kTargetSetScript = 3;
constexpr uint32_t kTargetCurrent = 4;
constexpr uint32_t kTargetFlags = 6;
constexpr uint32_t kTargetSetFlags = 7;
constexpr uint32_t kTargetStatus = 8;
constexpr uint32_t kGoalValueA = 8;
constexpr uint32_t kGoalValueB = 12;
// Session-object slots.
constexpr uint32_t kSessionNotify = 8;
constexpr uint32_t kSessionPush2 = 9;
constexpr uint32_t kSessionPush = 12;

// Goes from the character to its parts object and from there to one channel. Callers look the
// channel up again for each use instead of keeping it across calls.
uint32_t AiChannel(X86Context& c, uint32_t character, uint32_t slot) {
  return CharMember(c, CharMember(c, character, kCharSlotParts), slot);
}

// Fills `ref` with the reference to entry `name` of the character's script.
void AiFindEntry(X86Context& c, uint32_t character, uint32_t name, uint32_t ref) {
  // The path is binding, then the word it points to, then the script, its name, the manager's slot
  // of that name and finally the entry. The caller owns the finished reference and must run
  // kScriptRefDtor on it.
  const uint32_t binding = CharMember(c, character, kCharSlotScriptBinding);
  const uint32_t word = CharMember(c, binding, 1);
  // No script, or an empty word: the empty script stands in.
  uint32_t script = word != 0 ? memory::Load32(word) : 0;
  // Catches both ways of having no script: a null word address, and a word that holds zero.
  if (script == 0) script = kAiEmptyScript;
  const uint32_t scriptName = CharMember(c, script, 5);
  const uint32_t manager = core::kScriptManagerInstance(c);
  const uint32_t slot = script::kScriptManagerFind(c, manager, scriptName);
  CharSlot<uint32_t(uint32_t, uint32_t, uint32_t)>(c, slot, 0, ref, name);
}

// Replaces the whole word. To change one bit, a caller has to read the flags with AiTargetFlags
// first and pass the rest back.
void AiSetTargetFlags(X86Context& c, uint32_t character, uint32_t flags) {
  const uint32_t channel = AiChannel(c, character, kPartsTarget);
  CharSlot<void(uint32_t, uint32_t)>(c, channel, kTargetSetFlags, flags);
}
uint32_t AiTargetFlags(X86Context& c, uint32_t character) {
  return CharMember(c, AiChannel(c, character, kPartsTarget), kTargetFlags);
}
void AiSetGoal(X86Context& c, uint32_t character, uint32_t slot, float v) {
  const uint32_t goal = AiChannel(c, character, kPartsGoal);
  CharSlot<void(uint32_t, float)>(c, goal, slot, v);
}

// A player slot counts while it is active and has a hero.
bool AiPlayerCounts(X86Context& c, uint32_t i) {
  // The hero test guards the callers, which go on to read the hero's position.
  return platform::kIsPlayerSlotAiDriven(c, int32_t(i)) != 0 && PlayerHero(i) != 0;
}
// `direction` is the address of a vector in the caller's stack frame, so it is valid for the
// length of this call and no longer than that frame.
void AiSessionPush(X86Context& c, uint32_t i, uint32_t slot, uint32_t direction, float strength) {
  const uint32_t session = PlayerSession(i);
  CharSlot<void(uint32_t, uint32_t, float)>(c, session, slot, direction, strength);
}
void AiSessionNotify(X86Context& c, uint32_t i) {
  const uint32_t session = PlayerSession(i);
  CharSlot<void(uint32_t, uint32_t)>(c, session, kSessionNotify, 0u);
}

// Pushes each counting player whose hero is nearer than `range`, along the offset from the
// character to the hero. The offset is not normalised: a hero 30 units off along y gives a y of
// 30, and `strength` is passed separately.
void AiCheckPlayers(X86Context& c, uint32_t character, float range, float strength, uint32_t sessionSlot) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (!AiPlayerCounts(c, i)) continue;
    // Strict and written as a negated test: a hero exactly at `range` is skipped, and so is a
    // comparison involving NaN.
    if (!(double(range) > DistanceToPlayerHero(c, character, int32_t(i)))) continue;
    // Opened inside the loop, so each player's vectors are released before the next player is
    // handled.
    guest::StackFrame frame(c);
    auto v = frame.New<math::Vec3f>();
    const math::Vec3f hero = memory::Ref<math::Vec3f>(CharMember(c, PlayerHero(i), kCharSlotPosition));
    const math::Vec3f own = memory::Ref<math::Vec3f>(CharMember(c, character, kCharSlotPosition));
    v->x = float(fpu::Round(double(hero.x) - own.x));
    v->y = float(fpu::Round(double(hero.y) - own.y));
    v->z = float(fpu::Round(double(hero.z) - own.z));
    // Leaves z out on purpose of the test below: an offset of (0, 0, 4) has no horizontal part and
    // counts as zero.
    const double planar = fpu::Round(fpu::Round(double(v->x) * v->x) + fpu::Round(double(v->y) * v->y));
    if (planar == double(kAiZero())) {
      // Straight above: a random horizontal direction instead of none.
      auto u = frame.New<math::Vec3f>();
      // The random vector has three dimensions and loses its z, so what is pushed can be shorter
      // than 1: (0.6, -0.48, 0.64) becomes (0.6, -0.48, 0).
      kRandomFloatUnitVector(c, u.address);
      v->x = u->x;
      v->y = u->y;
      v->z = 0.0f;
    }
    AiSessionPush(c, i, sessionSlot, v.address, strength);
  }
}

}  // namespace

// Finds the entry, copies it into a reference carrying the mode, and hands that to the behaviour
// channel. Both references live in this frame, and each is destroyed exactly once.
void CharacterStartNamedScript(X86Context& c, uint32_t character, uint32_t name) {
  guest::StackFrame frame(c);
  auto found = frame.New<script::ScriptRef>();
  auto local = frame.New<components::ScriptRefWithByte>();
  AiFindEntry(c, character, name, found.address);
  components::kScriptRefWithByteCopyConstruct(c, local.address, found.address, kAiScriptMode);
  script::kScriptRefDtor(c, found.address);
  const uint32_t behaviour = AiChannel(c, character, kPartsBehaviour);
  // The hold flag goes in before the script is handed over. The channel is then fetched again, so
  // the second call does not rely on a pointer obtained before the first.
  CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, kBehaviourSetFlags, character, kAiBehaviourHold);
  const uint32_t behaviour2 = AiChannel(c, character, kPartsBehaviour);
  CharSlot<void(uint32_t, uint32_t)>(c, behaviour2, kBehaviourSetScript, local.address);
  script::kScriptRefDtor(c, local.address);
}
GUEST_ROUTINE(0x10F20C, CharacterStartNamedScript, guest::Cdecl);

// Builds a reference the same way as starting a script does, but compares entry and target alone.
// The mode byte is ignored, which is why 0 can be passed for it even when the script runs with 19.
bool CharacterIsRunningNamedScript(X86Context& c, uint32_t character, uint32_t name) {
  guest::StackFrame frame(c);
  auto found = frame.New<script::ScriptRef>();
  auto local = frame.New<components::ScriptRefWithByte>();
  AiFindEntry(c, character, name, found.address);
  components::kScriptRefWithByteCopyConstruct(c, local.address, found.address, 0);
  script::kScriptRefDtor(c, found.address);
  const script::ScriptRef& current =
      memory::Ref<script::ScriptRef>(CharMember(c, AiChannel(c, character, kPartsBehaviour), kBehaviourCurrent));
  // Must be worked out before the destructor below, since it reads the local reference.
  const bool same = current.entry == local->ref.entry && current.target == local->ref.target;
  script::kScriptRefDtor(c, local.address);
  return same;
}
GUEST_ROUTINE(0x10F2B0, CharacterIsRunningNamedScript, guest::Cdecl);

// The target channel's counterpart of CharacterStartNamedScript; it sets no hold flag and its
// reference carries no mode.
void CharacterSetTargetScript(X86Context& c, uint32_t character, uint32_t name) {
  guest::StackFrame frame(c);
  auto found = frame.New<script::ScriptRef>();
  auto local = frame.New<components::ScriptRefWithWord>();
  AiFindEntry(c, character, name, found.address);
  components::kScriptRefWithWordCopyConstruct(c, local.address, found.address);
  script::kScriptRefDtor(c, found.address);
  const uint32_t channel = AiChannel(c, character, kPartsTarget);
  CharSlot<void(uint32_t, uint32_t)>(c, channel, kTargetSetScript, local.address);
  script::kScriptRefDtor(c, local.address);
}
GUEST_ROUTINE(0x10F343, CharacterSetTargetScript, guest::Cdecl);

bool CharacterIsTargetScript(X86Context& c, uint32_t character, uint32_t name) {
  guest::StackFrame frame(c);
  auto found = frame.New<script::ScriptRef>();
  auto local = frame.New<components::ScriptRefWithWord>();
  AiFindEntry(c, character, name, found.address);
  components::kScriptRefWithWordCopyConstruct(c, local.address, found.address);
  script::kScriptRefDtor(c, found.address);
  const uint32_t current = CharMember(c, AiChannel(c, character, kPartsTarget), kTargetCurrent);
  // Compares the words at offsets 4, 8 and 12. The first word and the halfword at 18 take no part,
  // so a difference there still counts as the same script.
  const bool same = memory::Load32(current + 4) == memory::Load32(local.address + 4) &&
                    memory::Load32(current + 8) == memory::Load32(local.address + 8) &&
                    memory::Load32(current + 12) == memory::Load32(local.address + 12);
  script::kScriptRefDtor(c, local.address);
  return same;
}
GUEST_ROUTINE(0x10F3C7, CharacterIsTargetScript, guest::Cdecl);

// `n` counts from 0: 0x31 is the digit 1, so player 0 gets "1" and player 1 gets "2". Beyond 8 the
// byte would no longer be a digit.
void CharacterStartPlayerScript(X86Context& c, uint32_t character, int32_t n) {
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(16);
  // Works on a copy, so the shared name is left unchanged. Exactly 14 bytes are taken, and the two
  // zero bytes after them end the string whatever follows in the source.
  memory::MoveInGuest(buffer, kAiPlayerScriptName, 14);
  memory::Store8(buffer + 14, 0);
  memory::Store8(buffer + 15, 0);
  memory::Store8(buffer + kAiPlayerScriptDigit, uint8_t(0x31 + n));
  CharacterStartNamedScript(c, character, buffer);
  // Comes after the start, so flag 0x10 is added to whatever target flags are set by then.
  CharacterAIAddFlag10(c, character);
}
GUEST_ROUTINE(0x10F458, CharacterStartPlayerScript, guest::Cdecl);

uint32_t CharacterGetAIMode(X86Context& c, uint32_t character) {
  return memory::Load8(CharMember(c, AiChannel(c, character, kPartsBehaviour), kBehaviourCurrent) + 16);
}
GUEST_ROUTINE(0x10EAD5, CharacterGetAIMode, guest::Cdecl);

// The mode is a single byte, and masking with 0xFE leaves zero for 0 and 1 alone.
bool CharacterAIModeBelow2(X86Context& c, uint32_t character) { return (CharacterGetAIMode(c, character) & 0xFE) == 0; }
GUEST_ROUTINE(0x10EAF3, CharacterAIModeBelow2, guest::Cdecl);

bool CharacterAIModeBelow7(X86Context& c, uint32_t character) { return CharacterGetAIMode(c, character) < 7; }
GUEST_ROUTINE(0x10EB0F, CharacterAIModeBelow7, guest::Cdecl);

// Undoes what CharacterStartPlayerScript set up: after the call to slot 5 it clears the hold flag
// on the behaviour channel, then flag 0x10 on the target channel.
void CharacterSetAIFlag400000(X86Context& c, uint32_t character) {
  const uint32_t behaviour = AiChannel(c, character, kPartsBehaviour);
  CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, kBehaviourSlot5, character, 1u);
  const uint32_t behaviour2 = AiChannel(c, character, kPartsBehaviour);
  CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour2, kBehaviourClearFlags, character, kAiBehaviourHold);
  CharacterAIClearFlag10(c, character);
}
GUEST_ROUTINE(0x10EB22, CharacterSetAIFlag400000, guest::Cdecl);

// Reads the flags and writes them back with one bit added, so the others are kept: 0x21 becomes
// 0x31.
void CharacterAIAddFlag10(X86Context& c, uint32_t character) {
  AiSetTargetFlags(c, character, AiTargetFlags(c, character) | 0x10);
}
GUEST_ROUTINE(0x10EA4F, CharacterAIAddFlag10, guest::Cdecl);

void CharacterAIClearFlag10(X86Context& c, uint32_t character) {
  AiSetTargetFlags(c, character, AiTargetFlags(c, character) & ~0x10u);
}
GUEST_ROUTINE(0x10EA92, CharacterAIClearFlag10, guest::Cdecl);

// Overwrites the word, so any other flag, including 0x10 from CharacterAIAddFlag10, is gone
// afterwards. The 0x24 variant does the same.
void CharacterSetTargetFlags22(X86Context& c, uint32_t character) { AiSetTargetFlags(c, character, 0x22); }
GUEST_ROUTINE(0x10EA15, CharacterSetTargetFlags22, guest::Cdecl);

void CharacterSetTargetFlags24(X86Context& c, uint32_t character) { AiSetTargetFlags(c, character, 0x24); }
GUEST_ROUTINE(0x10EA32, CharacterSetTargetFlags24, guest::Cdecl);

// The status is read as 16 bits, and the other bits have no influence on the answer.
bool CharacterTargetStatusBit100(X86Context& c, uint32_t character) {
  const uint32_t channel = AiChannel(c, character, kPartsTarget);
  return (CharSlot<uint16_t(uint32_t)>(c, channel, kTargetStatus) & 0x100) != 0;
}
GUEST_ROUTINE(0x10E9CB, CharacterTargetStatusBit100, guest::Cdecl);

void CharacterSetGoalValueA(X86Context& c, uint32_t character, float v) { AiSetGoal(c, character, kGoalValueA, v); }
GUEST_ROUTINE(0x10EB69, CharacterSetGoalValueA, guest::Cdecl);

void CharacterSetGoalValueB(X86Context& c, uint32_t character, float v) { AiSetGoal(c, character, kGoalValueB, v); }
GUEST_ROUTINE(0x10EB8C, CharacterSetGoalValueB, guest::Cdecl);

bool IsClockOnInterval(const X86Context& c, float interval) {
  (void)c;
  // Fractions of a step are cut off: at 60 steps per unit, 0.5 gives 30, while 0.01 gives 0.6 and
  // so 0.
  const int32_t n = fpu::Truncate(fpu::Round(double(interval) * kAiStepsPerUnit()));
  if (n == 0) {
    // An interval shorter than one step would divide by zero: it never fires.
    static bool logged = false;
    // The mark is static, so the message appears once per run and not once per call or per
    // interval.
    if (!logged) {
      logged = true;
      log::Print(log::kError, "characters: a clock interval of %g is shorter than one step; it never fires",
                 double(interval));
    }
    return false;
  }
  // True on multiples of `n`, including tick 0 and negative ones such as -30 for 30. The 64-bit
  // operands matter because the lowest 32-bit value divided by -1 would overflow.
  return int64_t(state::GameTick.Get()) % int64_t(n) == 0;
}
GUEST_ROUTINE(0x10EBC7, IsClockOnInterval, guest::Cdecl);

void SetStateMaskBit39(X86Context& c, uint32_t object, uint32_t flag) {
  const uint64_t m = core::kGetStateMask(c, object);
  uint32_t high = uint32_t(m >> 32);
  // Bit 39 of the whole mask is bit 7 of the high word, hence 0x80. Only the low byte of `flag`
  // counts, so 0x100 clears the bit.
  high = (flag & 0xFF) != 0 ? (high | 0x80) : (high & ~0x80u);
  core::kSetStateMask(c, object, uint32_t(m), high);
}
GUEST_ROUTINE(0x10EE4D, SetStateMaskBit39, guest::Cdecl);

// Slot 9 gives the current health and slot 7 the maximum: 30 of 120 gives 0.25. Nothing is
// clamped, and a maximum of zero yields infinity, or NaN when the health is zero too.
double CharacterHealthFraction(X86Context& c, uint32_t character) {
  const double current = CharSlot<double(uint32_t)>(c, CharMember(c, character, kCharSlotHealth), 9);
  const double maximum = CharSlot<double(uint32_t)>(c, CharMember(c, character, kCharSlotHealth), 7);
  return fpu::Round(current / maximum);
}
GUEST_ROUTINE(0x10EC5B, CharacterHealthFraction, guest::Cdecl);

// Distance plays no part: a counting player is notified when its hero is the character's current
// target.
void CharacterNotifyTargetedPlayers(X86Context& c, uint32_t character) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (AiPlayerCounts(c, i) && PlayerHero(i) == CharacterGetTarget(c, character)) AiSessionNotify(c, i);
  }
}
GUEST_ROUTINE(0x10ED16, CharacterNotifyTargetedPlayers, guest::Cdecl);

// The same strict range test as AiCheckPlayers, so a hero exactly at `range` is not notified.
void NotifyPlayersInRange(X86Context& c, uint32_t character, float range) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (AiPlayerCounts(c, i) && double(range) > DistanceToPlayerHero(c, character, int32_t(i))) AiSessionNotify(c, i);
  }
}
GUEST_ROUTINE(0x10F597, NotifyPlayersInRange, guest::Cdecl);

void CharacterCheckPlayersInRange(X86Context& c, uint32_t character, float range, float strength) {
  AiCheckPlayers(c, character, range, strength, kSessionPush);
}
GUEST_ROUTINE(0x10F5E6, CharacterCheckPlayersInRange, guest::Cdecl);

// Differs from CharacterCheckPlayersInRange just in the session slot it calls, 9 instead of 12.
void CharacterCheckPlayersInRange2(X86Context& c, uint32_t character, float range, float strength) {
  AiCheckPlayers(c, character, range, strength, kSessionPush2);
}
GUEST_ROUTINE(0x10F4A7, CharacterCheckPlayersInRange2, guest::Cdecl);

// Pushes the targeted hero at right angles to the line from the character, whatever the distance.
// With an offset of (30, 40) the direction is (40, -30) or (-40, 30), so its length is the
// horizontal distance and not 1.
void CharacterSendTargetHeroSideways(X86Context& c, uint32_t character, float strength) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (!AiPlayerCounts(c, i) || PlayerHero(i) != CharacterGetTarget(c, character)) continue;
    const math::Vec3f own = memory::Ref<math::Vec3f>(CharMember(c, character, kCharSlotPosition));
    const math::Vec3f hero = memory::Ref<math::Vec3f>(CharMember(c, PlayerHero(i), kCharSlotPosition));
    const float dx = float(fpu::Round(double(hero.x) - own.x));
    const float dy = float(fpu::Round(double(hero.y) - own.y));
    guest::StackFrame frame(c);
    auto v = frame.New<math::Vec3f>();
    // An even chance decides between the two sides; swapping x and y and negating one of them
    // gives the perpendicular, and z stays flat.
    if (kCharPercentChance(c, 50) != 0) {
      *v = {dy, -dx, 0.0f};
    } else {
      *v = {-dy, dx, 0.0f};
    }
    AiSessionPush(c, i, kSessionPush, v.address, strength);
  }
}
GUEST_ROUTINE(0x10ED68, CharacterSendTargetHeroSideways, guest::Cdecl);

}  // namespace characters
