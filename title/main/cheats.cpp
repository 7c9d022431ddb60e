// The one cheat record of the game: flag bits that hero, damage and power code test, and the
// button words collected while the modifier button is held, matched against the code tables
// of the image.
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/missing_items.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"

namespace mainloop {

// Laid over 40 bytes of guest memory. The methods are static and take the record's guest address
// as `self`, because they are bound as Thiscall routines that guest code can call too.
struct CheatRecord {
  uint8_t flags;
  // Words entered since the last reset. MatchCode acts at 4 and at 8 and clears it at 8, so
  // collecting starts again from 0.
  uint8_t count;
  uint8_t pad[2];
  uint32_t words[8];
  // Index, 0 to 5, of the name last added by the ordered branch of AddNumberedEntries. It is
  // advanced before use and survives ResetCodeEntry, so a later call carries on where the last one
  // ended.
  int32_t rotation;

  static void SetFlag1(uint32_t self, uint32_t on);
  static void SetFlag2(X86Context& c, uint32_t self, uint32_t on);
  static void SetFlag4(uint32_t self, uint32_t on);
  static void SetFlag8(X86Context& c, uint32_t self);
  static void SetFlag20(X86Context& c, uint32_t self);
  static void ResetCodeEntry(uint32_t self);
  static uint32_t HasFlag4(uint32_t self);
  static uint32_t HasFlag1(uint32_t self);
  static uint32_t HasFlag2(uint32_t self);
  static uint32_t HasFlag8(uint32_t self);
  static uint32_t HasFlag10(uint32_t self);
  static uint32_t HasFlag40(uint32_t self);
  static uint32_t HasFlag20(uint32_t self);
  static void AddNumberedEntries(X86Context& c, uint32_t self, int32_t n);
  static void AddEntriesForAllNames(X86Context& c, uint32_t self, int32_t times, int32_t number);
  static void SetPowerLevels(X86Context& c, uint32_t self, int32_t level);
  static void AddFixedEntries(X86Context& c, uint32_t self, int32_t n);
  static void ApplyCode(X86Context& c, uint32_t self, uint32_t index);
  static void MatchCode(X86Context& c, uint32_t self);
  static void UpdateCodeEntry(X86Context& c, uint32_t self);
};
static_assert(sizeof(CheatRecord) == 40 && offsetof(CheatRecord, words) == 4 && offsetof(CheatRecord, rotation) == 36);

GUEST_DATA(kCheatRecord, 0x2ADF14, 40);
// This byte and the next make HasFlag4 and HasFlag2 answer 1 even when the record's own bit is
// clear; the setters do not touch them.
GUEST_GLOBAL(uint8_t, CheatFlag4Override, 0x2ADF10);
GUEST_GLOBAL(uint8_t, CheatFlag2Override, 0x2ADF11);
// One byte per marker. SetFlag8 writes eight of them and SetFlag20 the other fifteen, so the two
// together set all 23 with no overlap.
GUEST_DATA(kUnlockMarkers, 0x437358, 23);

namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x72079, Cdecl, void()> kCheatUnlockHeroRange;
constexpr Entry<0x507BB, Cdecl, uint32_t(uint32_t destination)> kCheatListSave;
constexpr Entry<0x22051, Cdecl, void()> kCheatMarkAllModalScreensSeen;
constexpr Entry<0x6C5E6, Cdecl, uint32_t(uint32_t sound, uint32_t emitter, float volume)> kCheatPlaySound;

constexpr uint32_t kPlayerSlots[2] = {0x44A820, 0x44A8D8};
// Eight codes of four 32-bit words, 16 bytes each: 128 bytes, which end where the three long codes
// of eight words begin.
constexpr uint32_t kShortCodes = 0x1B4B48;
constexpr uint32_t kLongCodes = 0x1B4BC8;
constexpr uint32_t kPermittedButtons = 0x1DD488;
constexpr uint32_t kEntryNames = 0x1DD470;
constexpr uint32_t kEntryFormat = 0x1B4C80;
constexpr uint32_t kFixedPrefix = 0x1B4C98;
constexpr uint32_t kFixedKey = 0x1B4C88;
constexpr uint32_t kHeroTableRecords = 0x1DF63C;
constexpr uint32_t kSoundPack = 0x1B47DC;
constexpr uint32_t kSoundItem = 0x1B4C9C;

CheatRecord& Cheats(uint32_t self) { return memory::Ref<CheatRecord>(self); }
// Turns a masked bit into exactly 1 or 0, so that 0x40 is answered as 1.
uint32_t Answer(bool b) { return b ? 1u : 0u; }

// The formatting call is given no buffer size, so the name, the number and the terminator must fit
// in the 20 bytes that the callers allocate.
void BuildEntry(X86Context& c, uint32_t buffer, uint32_t name, int32_t number) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, buffer, kEntryFormat,
                                                                       name, number);
}

// A linear congruential step that relies on 32-bit wraparound; from state 0 it gives 1013904223.
// The state lives in guest memory. Callers use the upper 16 bits, since the low bits of such a
// generator repeat after short periods.
uint32_t NextCheatRandom() {
  constexpr guest::Global<uint32_t, 0x2AFA28> state;
  const uint32_t r = state * 1664525u + 1013904223u;
  state = r;
  return r;
}

}  // namespace

void CheatRecord::SetFlag1(uint32_t self, uint32_t on) {
  CheatRecord& r = Cheats(self);
  r.flags = uint8_t(on != 0 ? r.flags | 0x01 : r.flags & ~0x01);
}
GUEST_ROUTINE(0x1C22C, CheatRecord::SetFlag1, guest::Thiscall);

// Clearing only drops the bit. Setting it also copies the float at +0x10 of each player slot over
// the one at +0x0C, once, at the moment of the call.
void CheatRecord::SetFlag2(X86Context& c, uint32_t self, uint32_t on) {
  if (on == 0) {
    Cheats(self).flags &= uint8_t(~0x02);
    return;
  }
  Cheats(self).flags |= 0x02;
  for (uint32_t slot : kPlayerSlots) {
    const uint32_t hero = memory::Load32(slot + 0x6C);
    // A slot without a hero is skipped before its state mask is asked for, and a hero whose mask
    // has 0x800000 keeps its present value.
    if (hero == 0) continue;
    if (uint32_t(core::kGetStateMask(c, hero)) & 0x800000u) continue;
    memory::StoreF32(slot + 0x0C, memory::LoadF32(slot + 0x10));
  }
}
GUEST_ROUTINE(0x1C23E, CheatRecord::SetFlag2, guest::Thiscall);

// Works like SetFlag2 on another pair of floats, +0x48 copied to +0x44, but for both slots
// unconditionally: neither the hero nor its state is looked at.
void CheatRecord::SetFlag4(uint32_t self, uint32_t on) {
  if (on == 0) {
    Cheats(self).flags &= uint8_t(~0x04);
    return;
  }
  Cheats(self).flags |= 0x04;
  for (uint32_t slot : kPlayerSlots) memory::StoreF32(slot + 0x44, memory::LoadF32(slot + 0x48));
}
GUEST_ROUTINE(0x1C2A5, CheatRecord::SetFlag4, guest::Thiscall);

void CheatRecord::SetFlag8(X86Context& c, uint32_t self) {
  kCheatUnlockHeroRange(c);
  Cheats(self).flags |= 0x08;
  for (uint32_t marker : {4, 11, 12, 16, 18, 19, 21, 22}) memory::Store8(kUnlockMarkers + marker, 1);
}
GUEST_ROUTINE(0x1C2D7, CheatRecord::SetFlag8, guest::Thiscall);

// The two tables run in parallel: step i unlocks variant pair i and sets marker i. Step 0, for
// example, unlocks (1, 1) and sets marker 1. An entry added to one table needs its partner in the
// other.
void CheatRecord::SetFlag20(X86Context& c, uint32_t self) {
  static constexpr int32_t kVariants[15][2] = {{1, 1}, {4, 1}, {5, 1}, {6, 1}, {1, 2}, {5, 2}, {0, 1}, {6, 2},
                                               {3, 1}, {4, 2}, {2, 1}, {3, 2}, {0, 2}, {2, 2}, {0, 3}};
  static constexpr int32_t kMarkers[15] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 13, 14, 15, 17, 20, -1};
  Cheats(self).flags |= 0x20;
  // Marker 0 belongs to no variant in the table, so it is set on its own.
  memory::Store8(kUnlockMarkers, 1);
  for (int i = 0; i < 15; ++i) {
    kUnlockHeroVariant(c, kVariants[i][0], kVariants[i][1]);
    // The last pair, (0, 3), has -1 here and so unlocks without setting a marker.
    if (kMarkers[i] >= 0) memory::Store8(kUnlockMarkers + uint32_t(kMarkers[i]), 1);
  }
}
GUEST_ROUTINE(0x1C31C, CheatRecord::SetFlag20, guest::Thiscall);

// Drops the words entered so far but keeps the flags and the rotation, so cheats already in force
// stay on.
void CheatRecord::ResetCodeEntry(uint32_t self) {
  CheatRecord& r = Cheats(self);
  for (uint32_t& w : r.words) w = 0;
  r.count = 0;
}
GUEST_ROUTINE(0x1C3FF, CheatRecord::ResetCodeEntry, guest::Thiscall);

uint32_t CheatRecord::HasFlag4(uint32_t self) { return Answer((Cheats(self).flags & 0x04) || CheatFlag4Override != 0); }
GUEST_ROUTINE(0x1C418, CheatRecord::HasFlag4, guest::Thiscall);
uint32_t CheatRecord::HasFlag1(uint32_t self) { return Answer(Cheats(self).flags & 0x01); }
GUEST_ROUTINE(0x1C42B, CheatRecord::HasFlag1, guest::Thiscall);
uint32_t CheatRecord::HasFlag2(uint32_t self) { return Answer((Cheats(self).flags & 0x02) || CheatFlag2Override != 0); }
GUEST_ROUTINE(0x1C432, CheatRecord::HasFlag2, guest::Thiscall);
uint32_t CheatRecord::HasFlag8(uint32_t self) { return Answer(Cheats(self).flags & 0x08); }
GUEST_ROUTINE(0x1C445, CheatRecord::HasFlag8, guest::Thiscall);
uint32_t CheatRecord::HasFlag10(uint32_t self) { return Answer(Cheats(self).flags & 0x10); }
GUEST_ROUTINE(0x1C450, CheatRecord::HasFlag10, guest::Thiscall);
uint32_t CheatRecord::HasFlag40(uint32_t self) { return Answer(Cheats(self).flags & 0x40); }
GUEST_ROUTINE(0x1C45B, CheatRecord::HasFlag40, guest::Thiscall);
uint32_t CheatRecord::HasFlag20(uint32_t self) { return Answer(Cheats(self).flags & 0x20); }
GUEST_ROUTINE(0x1C466, CheatRecord::HasFlag20, guest::Thiscall);

// Bit 0x10 in the first pad's state picks one of two ways to add n entries. With it, the list is
// cleared and refilled with names in turn, all numbered 7. Without it, random entries join the
// existing list and the hero table is written as well.
void CheatRecord::AddNumberedEntries(X86Context& c, uint32_t self, int32_t n) {
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(20);
  const uint32_t pad = camera::kGetPadState(c, 0);
  if (memory::Load8(pad + 12) & 0x10) {
    kTextEntryListClear(c);
    for (int32_t i = 0; i < n; ++i) {
      CheatRecord& r = Cheats(self);
      // Steps first, then wraps: from 0 with n = 3 the names used are 1, 2 and 3, and from 5 the
      // next is 0.
      r.rotation = (r.rotation + 1) % 6;
      BuildEntry(c, buffer, memory::Load32(kEntryNames + 4 * uint32_t(r.rotation)), 7);
      // A refused add plays a voice line and ends the call; the entries added before it remain.
      if (!kTextEntryListAdd(c, buffer)) {
        script::kPlayHeroVoiceLine(c, 0, 12);
        return;
      }
    }
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    // The first draw decides the number and the second the name, so swapping them would change the
    // results for a given state. An upper half of 13 gives 13 % 6 + 1 = 2, and numbers range from
    // 1 to 6.
    const uint32_t s1 = NextCheatRandom();
    const uint32_t s2 = NextCheatRandom();
    BuildEntry(c, buffer, memory::Load32(kEntryNames + 4 * ((s2 >> 16) % 6)), int32_t((s1 >> 16) % 6) + 1);
    if (!kTextEntryListAdd(c, buffer)) {
      script::kPlayHeroVoiceLine(c, 0, 12);
      break;
    }
  }
  // Reached even when an add was refused, because the loop above breaks instead of returning. The
  // records are 120 bytes apart and n goes into the word at +4 of each.
  for (uint32_t hero = 0; hero < 15; ++hero) memory::Store32(kHeroTableRecords + 120 * hero + 4, uint32_t(n));
}
GUEST_ROUTINE(0x1C471, CheatRecord::AddNumberedEntries, guest::Thiscall);

// Adds `times` copies for each of the six names, with the number held to 1 to 7. ApplyCode's call
// with 6 and 3 asks for 36 entries numbered 3. The first refused add abandons the remaining names
// too.
void CheatRecord::AddEntriesForAllNames(X86Context& c, uint32_t, int32_t times, int32_t number) {
  if (number < 1) number = 1;
  if (number > 7) number = 7;
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(20);
  for (uint32_t name = 0; name < 6; ++name) {
    memory::FillGuest(buffer, 0, 20);
    BuildEntry(c, buffer, memory::Load32(kEntryNames + 4 * name), number);
    for (int32_t k = 0; k < times; ++k)
      if (!kTextEntryListAdd(c, buffer)) {
        script::kPlayHeroVoiceLine(c, 0, 12);
        return;
      }
  }
}
GUEST_ROUTINE(0x1C59A, CheatRecord::AddEntriesForAllNames, guest::Thiscall);

// Sets bit 0x80, then gives all 15 heroes the same level; a level outside 0 to 5 is pulled to the
// nearer end.
void CheatRecord::SetPowerLevels(X86Context& c, uint32_t self, int32_t level) {
  Cheats(self).flags |= 0x80;
  if (level < 0) level = 0;
  if (level > 5) level = 5;
  for (int32_t hero = 0; hero < 15; ++hero) kHeroSetAllSubRecordCounts(c, hero, level);
}
GUEST_ROUTINE(0x1C626, CheatRecord::SetPowerLevels, guest::Thiscall);

// Adds up to n copies of the fixed entry without taking the amount held past 255. The current
// amount is first looked up in a saved copy of the list. Results of the adds are ignored, so no
// voice line is played here.
void CheatRecord::AddFixedEntries(X86Context& c, uint32_t, int32_t n) {
  guest::StackFrame frame(c);
  const uint32_t saved = frame.Alloc(128);
  const uint32_t count = kCheatListSave(c, saved);
  int32_t held = 0;
  // The 128-byte buffer holds 32 records of four bytes, a 16-bit id and then a 16-bit amount, so
  // the scan stops at 32 whatever count was returned.
  for (uint32_t i = 0; i < count && i < 32; ++i) {
    const uint32_t text = kTextEntryListDescribe(c, memory::Load16(saved + 4 * i));
    // Only the first three characters are compared, and the first hit supplies the amount; with no
    // hit it stays 0.
    if (crt::kStrncmp(c, text, kFixedPrefix, 3) == 0) {
      held = memory::Load16(saved + 4 * i + 2);
      break;
    }
  }
  // With 250 held and n = 20, 15 would be over, so 5 are added. With 255 or more held the loop
  // does not run.
  const int32_t over = held + n - 255;
  const int32_t excess = over > 0 ? over : 0;
  for (int32_t k = 0; k < n - excess; ++k) kTextEntryListAdd(c, kFixedKey);
}
GUEST_ROUTINE(0x1C653, CheatRecord::AddFixedEntries, guest::Thiscall);

// Indices 0 to 7 are the short codes and 8 to 10 the long ones, in table order, so the cases must
// keep step with the tables in the image. The sound is played for any index, but a sound that is
// not found does not undo the effect.
void CheatRecord::ApplyCode(X86Context& c, uint32_t self, uint32_t index) {
  switch (index) {
    case 0: Cheats(self).flags |= 0x10; break;
    case 1: SetFlag8(c, self); break;
    case 2: SetFlag20(c, self); break;
    case 3: Cheats(self).flags |= 0x40; break;
    case 4: AddFixedEntries(c, self, 20); break;
    case 5: AddEntriesForAllNames(c, self, 6, 3); break;
    case 6: SetPowerLevels(c, self, 5); break;
    case 7: kCheatMarkAllModalScreensSeen(c); break;
    case 8: Cheats(self).flags |= 0x01; break;
    case 9: SetFlag2(c, self, 1); break;
    case 10: SetFlag4(self, 1); break;
    default: break;
  }
  const uint32_t sound = core::FindExpectedPackItem(c, "cheats", "sample", kSoundPack, kSoundItem);
  if (sound != 0) kCheatPlaySound(c, sound, 0, 1.0f);
}
GUEST_ROUTINE(0x1C6CB, CheatRecord::ApplyCode, guest::Thiscall);

// Compares the entry only when it is exactly four or eight words long. Words must be equal and in
// the same order.
void CheatRecord::MatchCode(X86Context& c, uint32_t self) {
  auto matches = [&](uint32_t code, uint32_t words) {
    for (uint32_t k = 0; k < words; ++k)
      if (Cheats(self).words[k] != memory::Load32(code + 4 * k)) return false;
    return true;
  };
  // Copied because ResetCodeEntry zeroes the field while the loops below still run.
  const uint8_t count = Cheats(self).count;
  if (count == 4) {
    // Without a match at four, the words are kept so that they can grow into a long code. After a
    // match they are zeroed, so a long code that began with a short one could not be completed.
    for (uint32_t code = 0; code < 8; ++code)
      if (matches(kShortCodes + 16 * code, 4)) {
        ApplyCode(c, self, code);
        ResetCodeEntry(self);
      }
  } else if (count == 8) {
    for (uint32_t code = 0; code < 3; ++code)
      if (matches(kLongCodes + 32 * code, 8)) ApplyCode(c, self, 8 + code);
    // Resets whether or not a code matched; otherwise the count would move past 8 and no later
    // word could complete a code.
    ResetCodeEntry(self);
  }
}
GUEST_ROUTINE(0x1C784, CheatRecord::MatchCode, guest::Thiscall);

// All four ports feed the one record, so words from different pads join the same sequence in port
// order. A pad whose word at +4 is zero is passed over.
void CheatRecord::UpdateCodeEntry(X86Context& c, uint32_t self) {
  for (int32_t port = 0; port < 4; ++port) {
    const uint32_t r = camera::kGetPadState(c, port);
    if (memory::Load32(r + 4) == 0) continue;
    const uint32_t pressed = memory::Load32(r + 16);
    // Comes before the collecting step, so a new press of the modifier starts a fresh entry and a
    // permitted button arriving in the same update becomes its first word.
    if (pressed & 0x400) ResetCodeEntry(self);
    if (memory::Load32(r + 12) & 0x400) {
      // Everything outside the permitted mask is dropped. Two permitted buttons in one update form
      // a single combined word, not two words.
      const uint32_t d = memory::Load32(kPermittedButtons) & pressed;
      if (d != 0) {
        CheatRecord& rec = Cheats(self);
        if (rec.count < 8) rec.words[rec.count] = d;  // the entry never holds more than eight
        rec.count = uint8_t(rec.count + 1);
        // Called after each added word, so that the counts 4 and 8 are both seen as they are
        // reached.
        MatchCode(c, self);
      }
    }
  }
}
GUEST_ROUTINE(0x1C83C, CheatRecord::UpdateCodeEntry, guest::Thiscall);

}  // namespace mainloop
