// The spoken lines of a player's hero. A line's name comes from its event code and a variant
// (a random one, or one by the parity of the tick); the hero's voice key picks the cue from
// the text database, and the cue is streamed on music channel 1. The last code played is
// not repeated while the hero's cooldown runs.

#include "title/hero/hero_voice.h"

#include <string>

#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/main/game_state.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kVoiceTextSlot = 7;
constexpr uint32_t kVoiceTableKey = 0x1BCF64;
constexpr uint32_t kVoiceKeys = 0x1E0284;  // a key text per hero index
constexpr uint32_t kVoiceCueSuffix = 0x1BAA54;
constexpr uint32_t kVoiceFixedLine = 0x1BCFA0;  // the text of code 20
constexpr uint32_t kVoiceChannel = 1;
constexpr uint32_t kVoiceCueFlags = 36;
constexpr uint32_t kVoiceNameBytes = 16;
constexpr uint32_t kVoiceCueBytes = 24;
constexpr int16_t kVoiceLongCooldownCode = 12;
constexpr int16_t kVoiceLongCooldown = 600;
constexpr int16_t kVoiceCooldown = 240;

// The hero's voice words.
struct HeroVoiceWords {
  int16_t cooldown;  // +972, update steps until the last code may play again
  int16_t lastCode;  // +974
};
constexpr uint32_t kHeroVoiceWords = 972;

// A kRandomN variant draws a number from 1 to N and steps the shared random state; kTickParity
// yields 1 or 2 without a draw; kFixed uses a stored text that has no number.
enum class VoiceVariant { kRandom3, kRandom6, kRandom4, kTickParity, kFixed };
struct VoiceLine {
  int16_t code;
  VoiceVariant variant;
  uint32_t format;  // takes the variant number
};
// A code absent from this table has no line and is ignored. The zero format of code 20 is not
// read, because FormatVoiceName returns for kFixed before it reaches the formatting call.
constexpr VoiceLine kVoiceLines[] = {
    {1, VoiceVariant::kRandom3, 0x1BCFB8},     {2, VoiceVariant::kRandom6, 0x1BCFC4},
    {3, VoiceVariant::kTickParity, 0x1BCFD0},  {4, VoiceVariant::kRandom3, 0x1BCFDC},
    {5, VoiceVariant::kRandom4, 0x1BCFEC},     {8, VoiceVariant::kTickParity, 0x1BCFA8},
    {12, VoiceVariant::kTickParity, 0x1BCF74}, {13, VoiceVariant::kTickParity, 0x1BCF80},
    {14, VoiceVariant::kTickParity, 0x1BCF8C}, {19, VoiceVariant::kTickParity, 0x1BCF98},
    {20, VoiceVariant::kFixed, 0},
};

// Returns a pointer into the constant table, or null for a code without a line. The caller tests
// this before formatting, so an unknown code leaves the random state untouched.
const VoiceLine* FindVoiceLine(int16_t code) {
  for (const VoiceLine& line : kVoiceLines) {
    if (line.code == code) return &line;
  }
  return nullptr;
}

// Steps the shared state with 32-bit wraparound and returns its upper 16 bits, since the low bits
// of such a generator repeat quickly. From state 0 the result is 1013904223 >> 16 = 15470, which
// under kRandom3 becomes 15470 % 3 + 1 = 3.
uint32_t NextVoiceDraw() {
  const uint32_t state = math::RandomState.Get() * 1664525u + 1013904223u;
  math::RandomState = state;
  return state >> 16;
}

void LogVoiceTruncation(const char* what) {
  // One flag serves both the line name and the cue name, so just the first cut of either kind is
  // logged.
  static bool logged = false;
  if (!logged) log::Print(log::kInfo, "hero voice: a %s did not fit its buffer and was cut", what);
  logged = true;
}

// The line's name, at most 15 characters and a terminator.
void FormatVoiceName(X86Context& c, uint32_t name, const VoiceLine& line) {
  if (line.variant == VoiceVariant::kFixed) {
    const std::string text = memory::ReadGuestCString(kVoiceFixedLine, kVoiceNameBytes);
    if (text.size() >= kVoiceNameBytes) LogVoiceTruncation("line name");
    memory::WriteGuestCString(name, text, kVoiceNameBytes);
    return;
  }
  int32_t v = 0;
  switch (line.variant) {
    case VoiceVariant::kRandom3: v = int32_t(NextVoiceDraw() % 3) + 1; break;
    case VoiceVariant::kRandom6: v = int32_t(NextVoiceDraw() % 6) + 1; break;
    case VoiceVariant::kRandom4: v = int32_t(NextVoiceDraw() & 3) + 1; break;
    // Tick 7 gives variant 2 and tick 8 gives variant 1.
    default: v = (state::GameTick.Get() & 1) + 1; break;
  }
  const int32_t n = guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t)>(
      c, libs::kSnprintfAt, name, kVoiceNameBytes, line.format, v);
  // A negative result or a length of 16 or more means that the text and its terminator did not
  // fit. The last byte is then zeroed, because the formatter may have filled the buffer without
  // ending the string.
  if (n < 0 || uint32_t(n) >= kVoiceNameBytes) {
    memory::Store8(name + kVoiceNameBytes - 1, 0);
    LogVoiceTruncation("line name");
  }
}

}  // namespace

void PlayHeroVoiceLine(X86Context& c, int32_t i, int32_t codeWord) {
  // Only the low 16 bits count: 0x10013 is treated as code 19.
  const int16_t code = int16_t(codeWord);
  // A set session gate silences the lines only while the pause byte is 0; a nonzero pause byte
  // lets them through.
  if (state::PauseByte.Get() == 0 && state::SessionGate.Get() != 0) return;
  const PlayerSlot& slot = PlayerSlotOf(i);
  // Written as a negated comparison so that a NaN health is turned away along with zero and
  // negative values.
  if (!(slot.health > 0.0f)) return;
  const uint32_t hero = slot.hero;
  HeroVoiceWords* words = hero != 0 ? &memory::Ref<HeroVoiceWords>(hero + kHeroVoiceWords) : nullptr;
  // Both conditions must hold. A different code plays at once, even in the middle of a cooldown,
  // and then takes over both words.
  if (words != nullptr && words->lastCode == code && words->cooldown > 0) return;
  const VoiceLine* line = FindVoiceLine(code);
  if (line == nullptr) return;
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kVoiceNameBytes);
  FormatVoiceName(c, name, *line);
  const uint32_t voiceKey = memory::Load32(kVoiceKeys + 4 * uint32_t(slot.heroIndex));
  const uint32_t records = frame.Alloc(3 * sizeof(mainloop::TextLookupRecord));
  const uint32_t keys[3] = {kVoiceTableKey, name, voiceKey};
  // The records are filled from the last to the first, 8 bytes apart. The find call below takes
  // them in the order table key, line name, voice key.
  for (uint32_t k = 3; k-- > 0;) script::kKeyedLookupSingletonLookup(c, records + 8 * k, keys[k]);
  const uint32_t text = frame.Alloc(4);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint8_t found = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(db) + 4 * kVoiceTextSlot), db, records, records + 8, records + 16, text);
  // A missing text leaves the last code and the cooldown as they were, although a random variant
  // has already stepped the generator.
  if (found == 0) return;
  std::string cue = memory::ReadGuestCString(memory::Load32(text), kVoiceCueBytes);
  cue += memory::ReadGuestCString(kVoiceCueSuffix, kVoiceCueBytes);
  // The limit of 24 includes the terminator, so at most 23 characters of text plus suffix survive.
  // An overlong text loses its suffix first.
  if (cue.size() >= kVoiceCueBytes) LogVoiceTruncation("cue name");
  const uint32_t cueName = frame.Alloc(kVoiceCueBytes);
  memory::WriteGuestCString(cueName, cue, kVoiceCueBytes);
  audio::kPlayListedMusic(c, kVoiceChannel, cueName, kVoiceCueFlags);
  // Reached only after the cue was handed to the player. Code 12 holds back its own repeat for 600
  // steps, the other codes for 240; a slot without a hero has nowhere to keep this and can repeat
  // freely.
  if (words != nullptr) {
    words->lastCode = code;
    words->cooldown = code == kVoiceLongCooldownCode ? kVoiceLongCooldown : kVoiceCooldown;
  }
}
GUEST_ROUTINE(kPlayHeroVoiceLineAt, PlayHeroVoiceLine, guest::Cdecl);

}  // namespace hero
