/*
 * Keeps the game's progress in guest memory: a state word with its predecessor, a play clock, a
 * countdown and a packed list of named signed bytes. InitProgressState has to run first, since it
 * sets the state to -1, the value ReportOutcome and the countdown wait for, and registers
 * ProgressClockStep as a frame callback. From there the state moves to 3 when an outcome is
 * reported, or to 5 when a progress value changes with notify set. Both paths record the session
 * mode on the way. LoadLevelScripts stands apart and shares only LevelStartFlag with the rest.
 */
#include "title/core/missing_items.h"
#include "title/core/progress.h"

#include <algorithm>

#include "host/runtime/bind.h"
#include "host/shell/log.h"
#include "title/core/guest_text.h"
#include "title/core/model_drawing.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// (block, use filter): the level load lets an installed record filter see each record.
constexpr guest::EntryAddress<0x54CB7, guest::Cdecl, void()> kProgressClockStepAt;
constexpr guest::EntryAddress<0xE1B16, guest::Cdecl, void()> kDoNothingAt;
constexpr uint32_t kEmptyScriptObject = 0x1DF280;

void Store32(uint32_t a, int32_t v) { memory::Store32(a, uint32_t(v)); }

// Finds a name in the value list; returns the entry's address, or 0 with the list's end
// (the zero byte that ends it) in *end.
uint32_t FindValue(uint32_t name, uint32_t* end) {
  uint32_t entry = kProgressValues;
  const uint32_t limit = kProgressValues + kProgressValuesSize;
  while (entry < limit && memory::Load8(entry) != 0) {
    if (GuestStrcmp(entry, name) == 0) return entry;
    // Skips the name, its zero and the value byte: an entry named "big" takes 3 + 2 = 5 bytes.
    entry += GuestStrlen(entry) + 2;
  }
  *end = entry;
  return 0;
}

// The name, lower-cased into a frame buffer; 0 when it is longer than the title's names.
uint32_t LoweredName(X86Context& c, guest::StackFrame& frame, uint32_t name, uint32_t capacity) {
  // Reading one character past the limit tells a name of 127, which fits, from a longer one, which
  // is refused rather than cut to a name that could match another entry.
  std::string text = memory::ReadGuestCString(name, kMaxProgressName + 1);
  if (text.size() > kMaxProgressName) {
    log::Print(log::kDetail, "game: progress value name too long: %.40s...", text.c_str());
    return 0;
  }
  for (char& ch : text) ch = char(ToLower(uint8_t(ch)));
  const uint32_t buffer = frame.Alloc(capacity);
  memory::WriteGuestCString(buffer, text, capacity);
  return buffer;
}

// Appends at the list's end when the entry and the list's terminating zero still fit.
bool AppendIfRoom(uint32_t end, uint32_t name, int32_t value) {
  // Counts the name, its zero, the value byte and the closing zero: for a name of 20 characters
  // the last end that fits is 512 - 23 = 489 bytes into the list.
  if (end + GuestStrlen(name) + 3 > kProgressValues + kProgressValuesSize) {
    log::Print(log::kDetail, "game: progress values full, %s not added", GuestText(name).c_str());
    return false;
  }
  AppendProgressValue(end, name, value);
  return true;
}

uint32_t ProgressSharedScript(X86Context& c) {
  // The call gives the address of a slot, and the slot holds the object. An empty slot yields
  // kEmptyScriptObject, so RunSharedScriptEntry has an object to call through.
  const uint32_t script = memory::Load32(kGetSharedScriptSlot(c));
  return script ? script : kEmptyScriptObject;
}

// A script object runs a public function by its name through its virtual slot 4.
constexpr uint32_t kScriptRunByNameSlot = 4;

void RunSharedScriptEntry(X86Context& c, uint32_t entryName) {
  const uint32_t script = ProgressSharedScript(c);
  // The object's first word is the address of its function table; slot 4 lies 16 bytes into it.
  const uint32_t slot = memory::Load32(memory::Load32(script) + 4 * kScriptRunByNameSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, slot, script, entryName);
}

}  // namespace

int32_t GetProgressState() { return ProgressState; }
GUEST_ROUTINE(0x54AC8, GetProgressState, Cdecl);

void ArmProgressCountdown(X86Context& c) {
  if (ProgressState == 4 || ProgressState == 8) return;
  // A countdown of 1 is used up by the first clock step that meets its conditions. While a
  // callback of this name is found, the current count stays as it is.
  if (!kFindFrameCallbackByName(c, kCountdownCallbackName)) ProgressCountdown = 1;
}
GUEST_ROUTINE(0x54ACE, ArmProgressCountdown, Cdecl);

void SetProgressAux(int32_t value) { ProgressAux = value; }
GUEST_ROUTINE(0x54AF7, SetProgressAux, Cdecl);

void RecordProgressHistory() {
  if (PauseByte != 0) return;
  // Six events fit; later ones are not recorded rather than written over the next globals.
  if (HistoryLength >= 0 && HistoryLength < kProgressHistorySize) {
    // Only the low byte of the mode is kept, and it has to be stored before the mode can become 1
    // below.
    memory::Store8(kProgressHistory + uint32_t(int32_t(HistoryLength)), uint8_t(SessionMode.Get()));
    HistoryLength = int8_t(HistoryLength + 1);
  }
  if (memory::Load32(0x2C4504) == 0) {
    memory::Store8(0x3D5A88, 1);
    SessionMode = 1;
  }
}
GUEST_ROUTINE(0x54B01, RecordProgressHistory, Cdecl);

void SetProgressState(int32_t state, int32_t keep) {
  // Has to come before the new state is stored; with keep nonzero the older predecessor stays.
  if (keep == 0) PreviousProgressState = ProgressState.Get();
  Store32(0x31504C, 0);
  ProgressState = state;
}
GUEST_ROUTINE(0x54B3E, SetProgressState, Cdecl);

void AppendProgressValue(uint32_t place, uint32_t name, int32_t value) {
  const uint32_t n = GuestStrlen(name);
  // Writes n + 2 bytes in all. The caller checks the room, and the list's closing zero is not
  // written here.
  memory::MoveInGuest(place, name, n + 1);
  memory::Store8(place + n + 1, uint8_t(value));
}
GUEST_ROUTINE(0x54B60, AppendProgressValue, Cdecl);

void ResetProgressClock() {
  Store32(0x315040, -1);
  Store32(0x315044, 0);
  Store32(0x315048, 0);
  PlayClock = 0;
}
GUEST_ROUTINE(0x54B82, ResetProgressClock, Cdecl);

uint32_t Identity(uint32_t value) { return value; }
GUEST_ROUTINE(0x57F81, Identity, Cdecl);

void ReportOutcome(X86Context& c, int32_t outcome) {
  bool living = false;
  for (int32_t i = 0; i < PlayerCount && !living; ++i) {
    const uint32_t slot = kPlayerSlots + 184 * uint32_t(i);
    const uint32_t hero = memory::Load32(slot + 0x6C);
    if (hero == 0) continue;
    if (uint32_t(kGetStateMask(c, hero)) & 0x800000) continue;
    // One hero with health strictly above the threshold is enough and ends the loop; empty slots
    // and heroes with bit 0x800000 are passed over.
    living = memory::LoadF32(slot + 0x0C) > kLivingHealthThreshold();
  }
  if (!living || ProgressBlock != 0 || ProgressState != -1 || memory::Load32(0x315044) != 0) return;
  // RecordProgressHistory does nothing while paused, so an outcome let through here during a pause
  // leaves no history entry.
  if (PauseByte != 0 && kReturnsOne(c) == 0) return;
  RecordProgressHistory();
  ProgressOutcome = uint8_t(outcome);
  Store32(0x315028, 0);
  Store32(0x315034, 0);
  memory::Store8(0x314FD8, 0);
  kSendSessionMessage(c, outcome, 1, 0);
  SetProgressState(3, 0);
}
GUEST_ROUTINE(0x54B9B, ReportOutcome, Cdecl);

void EnterProgressState5() {
  if (ProgressBlock != 0) return;
  Store32(0x315028, 0);
  Store32(0x315040, 0);
  ProgressOutcome = uint8_t(Identity(0));
  RecordProgressHistory();
  SetProgressState(5, 0);
}
GUEST_ROUTINE(0x54C58, EnterProgressState5, Cdecl);

void ProgressClockStep(X86Context& c) {
  if (SessionMode == 0 || memory::Load32(0x2C4500) != 0 || memory::Load8(0x2C4519) != 0) {
    ClockSubCounter = ClockSubCounter + 1;
    if (ClockSubCounter == 61) {
      PlayClock = PlayClock + 1;
      ClockSubCounter = 0;
    }
  }
  ProgressStepCounter = ProgressStepCounter + 1;
  // While a condition fails the countdown stands still and keeps its count. A count of 99 drops
  // straight to 0, where 98 would go to 97.
  if (ProgressState == -1 && ProgressCountdown > 0 && memory::Load32(0x2C4504) == 0 &&
      memory::Load32(0x2AE0E8) == 0 && memory::Load32(0x2C44F0) == 0 &&
      !kIsStateNot123Or7(c, CurrentViewObject) && SessionMode == 0)
    ProgressCountdown = ProgressCountdown == 99 ? 0 : ProgressCountdown - 1;
}
GUEST_ROUTINE(0x54CB7, ProgressClockStep, Cdecl);

void SetProgressValue(X86Context& c, uint32_t name, int32_t value, int32_t notify) {
  value = std::clamp(value, -128, 127);
  guest::StackFrame frame(c);
  const uint32_t lowered = LoweredName(c, frame, name, 260);
  if (lowered == 0) return;
  uint32_t end = 0;
  bool changed = false;
  if (const uint32_t entry = FindValue(lowered, &end)) {
    const uint32_t at = entry + GuestStrlen(entry) + 1;
    if (int8_t(memory::Load8(at)) == value) return;
    memory::Store8(at, uint8_t(value));
    changed = true;
  } else {
    changed = AppendIfRoom(end, lowered, value);
  }
  // Neither an unchanged value nor one that found no room in the list notifies.
  if (changed && notify != 0) EnterProgressState5();
}
GUEST_ROUTINE(0x54D4C, SetProgressValue, Cdecl);

int32_t GetProgressValue(X86Context& c, uint32_t name) {
  guest::StackFrame frame(c);
  const uint32_t lowered = LoweredName(c, frame, name, 128);
  if (lowered == 0) return 0;
  uint32_t end = 0;
  if (const uint32_t entry = FindValue(lowered, &end)) return int8_t(memory::Load8(entry + GuestStrlen(entry) + 1));
  // Reading an unknown name adds it with 0, so lookups use up room too; with a full list the
  // answer is still 0.
  AppendIfRoom(end, lowered, 0);
  return 0;
}
GUEST_ROUTINE(0x54E11, GetProgressValue, Cdecl);

void InitProgressState(X86Context& c, int32_t block) {
  kResetOptionSettings(c, -1);
  for (uint32_t word : {0x315038u, 0x315054u, 0x315050u, 0x31502Cu, 0x31501Cu, 0x315024u, 0x315020u})
    Store32(word, -1);
  ProgressBlock = block;
  memory::Store16(LevelStartFlag.kAddress, 0);  // the level-start flag and the history length
  Store32(0x315030, 0);
  memory::Store8(0x314FE6, 0xFF);
  memory::Store16(0x314FD8, 0);
  ProgressCountdown = 0;
  memory::Store64(0x315008, 0x8000000000ull);
  memory::Store8(0x314FD4, 0);
  ProgressStepCounter = 0;
  memory::Store8(0x314A5C, 0);
  Store32(0x3161BC, 0);
  ResetProgressClock();
  kRegisterFrameCallback(c, kProgressClockStepAt, 20, kClockCallbackName, 0);
  kRegisterFrameCallback(c, kDoNothingAt, 20, kFrameCallbackName, 1);
  // Overrides the block argument, but only until the byte at 0x3161B9 is set, so later calls keep
  // what the caller passed.
  if (memory::Load8(0x2C301E) != 0 && memory::Load8(0x3161B9) == 0) ProgressBlock = 1;
  memory::Store8(0x3161B9, 1);
}
GUEST_ROUTINE(0x54EB5, InitProgressState, Cdecl);

void LoadLevelScripts(X86Context& c, uint32_t level) {
  guest::StackFrame frame(c);
  const uint32_t packName = frame.Alloc(80);
  memory::WriteGuestCString(packName, FormatGuest(kLevelPackFormat, {level}), 80);
  const uint32_t pack = kLoadPackByName(c, packName);
  // The script manager looks the script up by the pack's name.
  kScriptManagerLoad(c, kScriptManagerInstance(c), kLevelScriptName, packName);
  // The flag works once: the first load after it is set stores 3, the next one 0. The store comes
  // before the level's entries run.
  if (LevelStartFlag != 0) {
    LevelStartFlag = 0;
    memory::Store8(0x2C3010, 3);
  } else {
    memory::Store8(0x2C3010, 0);
  }
  // Runs before the objects are restored, the second entry after them. The byte is read again
  // there, so a change made in between counts.
  if (memory::Load8(0x3161B8) == 0) RunSharedScriptEntry(c, kLevelEntryName1);
  if (pack != 0) {
    // A level pack without an object table has no objects to load.
    if (const uint32_t entry = FindExpectedDirectoryEntry(c, "level", "object table", pack, kObjectTableName, 1))
      kRestoreObjectsFromBlock(c, memory::Load32(entry + 4), 1);
  }
  if (memory::Load8(0x3161B8) == 0) RunSharedScriptEntry(c, kLevelEntryName2);
}
GUEST_ROUTINE(0x54F98, LoadLevelScripts, Cdecl);

}  // namespace core
