// The save status record that the sequences, the HUD and the front end consult, and the
// unlock mask with the snapshot taken when an entry is unlocked.
#include "host/runtime/memory.h"
#include "title/core/model_drawing.h"
#include "title/libs/entries.h"
#include "title/platform/save_device.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int32_t kUnlockEntryCount = 16;  // one bit of the 16-bit mask each

// Reads the entry's two numbers; the second names the entry, and entry 7 counts as 6.
// Answers -1 when the text does not give two numbers.
int32_t UnlockEntryNumber(X86Context& c, uint32_t text) {
  guest::StackFrame frame(c);
  const uint32_t first = frame.Alloc(4);
  const uint32_t second = frame.Alloc(4);
  const int32_t read = guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, libs::kSscanfAt, text, kUnlockEntryFormat, first, second);
  if (read != 2) return -1;
  const int32_t n = int32_t(memory::Load32(second));
  return n == 7 ? 6 : n;
}

// A number outside the mask has no bit: it is never locked and never unlocked.
bool UnlockBitClear(int32_t n) { return n >= 0 && n < kUnlockEntryCount && (UnlockMask.Get() & (1u << n)) == 0; }

}  // namespace

uint32_t ClearSaveStatus() {
  SaveStatus& s = TheSaveStatus();
  s.currentSlot = -1;
  s.busy = 0;
  s.cleared = 0;
  s.device = 0;
  s.loadMode = 0;
  s.markedFound = 0;
  s.fallbackFlag = 0;
  s.clearedBytes[0] = s.clearedBytes[1] = s.clearedBytes[2] = 0;
  return 0;
}
GUEST_ROUTINE(kClearSaveStatusAt, ClearSaveStatus, guest::Cdecl);

void SetSaveSlot(int32_t slot) { TheSaveStatus().currentSlot = slot; }
GUEST_ROUTINE(kSetSaveSlotAt, SetSaveSlot, guest::Cdecl);

int32_t GetSaveSlot() { return TheSaveStatus().currentSlot; }
GUEST_ROUTINE(kGetSaveSlotAt, GetSaveSlot, guest::Cdecl);

uint8_t IsSaveBusy() { return TheSaveStatus().busy; }
GUEST_ROUTINE(kIsSaveBusyAt, IsSaveBusy, guest::Cdecl);

uint8_t IsLoadApplied() { return TheSaveStatus().loadApplied; }
GUEST_ROUTINE(kIsLoadAppliedAt, IsLoadApplied, guest::Cdecl);

void SetSaveStep(int8_t step) {
  SaveStatus& s = TheSaveStatus();
  if (step == s.step) return;
  s.previousStep = s.step;
  s.step = step;
}
GUEST_ROUTINE(kSetSaveStepAt, SetSaveStep, guest::Cdecl);

uint32_t GetSaveBuffer() { return kSaveBuffer; }
GUEST_ROUTINE(kGetSaveBufferAt, GetSaveBuffer, guest::Cdecl);

uint32_t WriteUnlockBlock(uint32_t address) {
  memory::MoveInGuest(address, kUnlockBlock, kUnlockBlockSize);
  const uint32_t mask = SaveAlignUp4(address + kUnlockBlockSize);
  memory::Store16(mask, UnlockMask.Get());
  return mask + 2 - address;
}
GUEST_ROUTINE(kWriteUnlockBlockAt, WriteUnlockBlock, guest::Cdecl);

uint32_t ReadUnlockBlock(uint32_t address) {
  memory::MoveInGuest(kUnlockBlock, address, kUnlockBlockSize);
  const uint32_t mask = SaveAlignUp4(address + kUnlockBlockSize);
  UnlockMask = memory::Load16(mask);
  return mask + 2 - address;
}
GUEST_ROUTINE(kReadUnlockBlockAt, ReadUnlockBlock, guest::Cdecl);

void ClearUnlockMask() { UnlockMask = 0; }
GUEST_ROUTINE(kClearUnlockMaskAt, ClearUnlockMask, guest::Cdecl);

// The snapshot of the profile when an entry is unlocked: the entry number, then the
// text-entry list, the view section, the player ports and the hero table, each at the
// next multiple of 4.
void SaveUnlockSnapshot(X86Context& c, int32_t entry) {
  memory::Store8(kUnlockBlock, uint8_t(entry));
  uint32_t at = kUnlockBlock + 4;
  at = SaveAlignUp4(at + kWriteRecord(c, at));
  at = SaveAlignUp4(at + camera::kViewStateWriteSaveRecord(c, core::CurrentViewObject.Get(), at));
  at = SaveAlignUp4(at + kWritePlayerPortRecord(c, at));
  kHeroSave(c, at);
}
GUEST_ROUTINE(kSaveUnlockSnapshotAt, SaveUnlockSnapshot, guest::Cdecl);

uint8_t IsUnlockLocked(X86Context& c, uint32_t text) {
  const int32_t n = UnlockEntryNumber(c, text);
  if (n == -1) return 0;
  return UnlockBitClear(n) ? 1 : 0;
}
GUEST_ROUTINE(kIsUnlockLockedAt, IsUnlockLocked, guest::Cdecl);

void UnlockEntry(X86Context& c, uint32_t text) {
  const int32_t n = UnlockEntryNumber(c, text);
  if (!UnlockBitClear(n)) return;
  SaveUnlockSnapshot(c, n);
  UnlockMask = uint16_t(UnlockMask.Get() | (1u << n));
}
GUEST_ROUTINE(kUnlockEntryAt, UnlockEntry, guest::Cdecl);

}  // namespace platform
