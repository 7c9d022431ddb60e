// Saving, loading and deleting a saved game: each a small step machine in a frame callback
// that, once per frame, waits for the worker, looks at the result byte and queues the next
// request of its sequence.
#include <string>

#include "host/runtime/memory.h"
#include "title/platform/save_device.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<kBuildSaveDataAt, Cdecl, void(uint8_t mark)> kSequenceBuildSaveData;

constexpr int32_t kSequenceOrder = 55;
constexpr uint32_t kSequenceMask = 2;
constexpr int16_t kSaveNoticeFrames = 120;
constexpr int32_t kIdentityGammaFrames = 20;
constexpr int8_t kSaveErrorStep = -1;
// Written to the two player slots, in this order, when a load runs with a nonzero mode.
constexpr uint32_t kLoadedHeroIndices[2] = {0, 2};

SaveStatus& Status() { return TheSaveStatus(); }

bool Pending(X86Context& c) { return SaveDeviceRequest(c, kSaveRequestPending, 0, 0) != 0; }
int32_t Result(X86Context& c) { return SaveDeviceRequest(c, kSaveRequestGetResult, 0, 0); }
void Queue(X86Context& c, int32_t code, int32_t a) { SaveDeviceRequest(c, code, a, 0); }

// The start that both save entries share.
void StartSaveSequence(X86Context& c) {
  SaveStatus& s = Status();
  s.shortfall = 0;
  // This value survives only if the step is already 0, because SetSaveStep returns early then. If
  // the last save stopped at step 5, the call below stores 5 here instead.
  s.previousStep = -1;
  SetSaveStep(0);
  // SaveStep turns a nonzero result into the error step, so an error left by an earlier request
  // would end this save before its first request.
  SaveDeviceRequest(c, kSaveRequestSetResult, 0, 0);
  SaveNoticeCountdown = kSaveNoticeFrames;
  core::kRegisterFrameCallback(c, kSaveStepAt, kSequenceOrder, kSaveStepName, kSequenceMask);
}

// Ends a load after success and failure alike. It leaves loadApplied and the result byte alone, so
// callers can still tell the two apart.
void FinishLoad(X86Context& c) {
  kUnregisterFrameCallback(c, kLoadStepAt);
  Status().busy = 0;
  Status().loadMode = 0;
}

void CopyLevelName(uint32_t to, uint32_t from) {
  // Reading stops one byte short of the field, which leaves room for the terminator in the copy.
  const std::string name = memory::ReadGuestCString(from, state::kLevelNameBytes - 1);
  memory::WriteGuestCString(to, name, state::kLevelNameBytes);
}

}  // namespace

void SaveStep(X86Context& c) {
  SaveStatus& s = Status();
  // The result is looked at only once the worker is idle, so it belongs to the request queued by
  // the previous step.
  if (Pending(c)) return;
  // A failure at any step lands here one frame later, and the switch below handles it in the same
  // call. SetSaveStep keeps the failed step in previousStep.
  if (Result(c) != 0) SetSaveStep(kSaveErrorStep);
  switch (s.step) {
    case kSaveErrorStep:
      if (Result(c) != 0) {
        if (s.currentSlot != -1) {
          // Only the space check is given the address of shortfall, so a positive count means too
          // little room and picks message 3 with the number of blocks. Other failures leave it at
          // 0 and show message 1.
          if (s.shortfall > 0) {
            SaveMessageNumber = s.shortfall;
            kShowSaveMessage(c, 3);
          } else {
            kShowSaveMessage(c, 1);
          }
        }
        kUnregisterFrameCallback(c, kSaveStepAt);
      }
      return;
    case 0:
      Queue(c, kSaveRequestDeviceList, 0);
      s.previousStep = 0;
      s.step = 1;
      return;
    case 1:
      // Without a chosen slot the sequence stops before it mounts or writes anything.
      if (s.currentSlot == -1) {
        kUnregisterFrameCallback(c, kSaveStepAt);
        return;
      }
      Queue(c, kSaveRequestMount, s.device);
      s.previousStep = 1;
      s.step = 2;
      return;
    case 2:
      Queue(c, kSaveRequestScan, 0);
      s.step = 3;
      return;
    case 3:
      // A slot that already holds a saved game needs no new space.
      if (s.currentSlot >= 0 && s.currentSlot < kSaveSlotCount && SaveSlotAt(s.currentSlot).empty)
        Queue(c, kSaveRequestSpaceOne, int32_t(kSaveStatus + offsetof(SaveStatus, shortfall)));
      s.step = 4;
      return;
    case 4:
      Queue(c, kSaveRequestWrite, s.currentSlot);
      s.step = 5;
      return;
    case 5:
      Queue(c, kSaveRequestUnmount, s.device);
      // The callback goes away while the unmount is still queued, so this sequence does not look
      // at the result of that request.
      kUnregisterFrameCallback(c, kSaveStepAt);
      return;
    default:
      return;
  }
}
GUEST_ROUTINE(kSaveStepAt, SaveStep, guest::Cdecl);

void LoadStep(X86Context& c) {
  SaveStatus& s = Status();
  // Drawn before the checks below, so the overlay also stays up in frames that only wait for the
  // worker.
  if (s.step <= 3) kDrawLoadingOverlay(c, 1);
  if (Result(c) != 0) {
    Result(c);
    Queue(c, kSaveRequestUnmount, s.device);
    FinishLoad(c);
    return;
  }
  if (Pending(c)) return;
  switch (s.step) {
    case 0:
      Queue(c, kSaveRequestMount, s.device);
      break;
    case 1:
      Queue(c, kSaveRequestRead, s.currentSlot);
      break;
    case 2:
      // Reached only after the read has finished with result 0, so a failed load leaves
      // loadApplied at the 0 that StartLoad stored.
      s.loadApplied = 1;
      LoadedGameFlag = 1;
      Queue(c, kSaveRequestUnmount, s.device);
      if (camera::kIsInGame(c) || FrontEndInMenuByte.Get()) {
        kFrontEndCancelScreen(c);
        state::OverlayState = 1;
      }
      break;
    case 3:
      if (s.loadMode == 0) {
        CopyLevelName(state::kRequestedLevelName, kSaveBuffer);
      } else {
        kResetSessionState(c);
        // The save is the player's file: the heroes it names are not trusted here.
        for (uint32_t k = 0; k < 2; ++k) memory::Store32(kPlayerSlotBase + kPlayerSlotStride * k, kLoadedHeroIndices[k]);
        uint32_t at = kSaveBuffer + kProgressRecordSize;
        // The list loader returns the size of its section, and the hero table starts at the next
        // multiple of 4. With a section of 132 bytes at offset 440, the table is read at 572.
        at = (at + kTextEntryListLoad(c, at) + 3) & ~3u;
        kHeroLoad(c, at);
        CopyLevelName(state::kRequestedLevelName, kNewGameLevelName);
        s.busy = 0;
      }
      s.step = 4;
      return;
    case 4:
      // Busy stays set for a mode 0 load until both counters reach 0; the other mode has already
      // cleared it in step 3.
      if (state::FrameCountdown.Get() == 0 && state::CountdownOverlay.Get() == 0) FinishLoad(c);
      return;
    default:
      return;
  }
  s.step = int8_t(s.step + 1);
}
GUEST_ROUTINE(kLoadStepAt, LoadStep, guest::Cdecl);

void DeleteStep(X86Context& c) {
  SaveStatus& s = Status();
  // An error does not end a delete: the callback stays registered and does nothing until the
  // result is set back to 0 elsewhere.
  if (Result(c) != 0) return;
  if (Pending(c)) return;
  switch (s.step) {
    case 0:
      Queue(c, kSaveRequestMount, s.device);
      s.step = 1;
      return;
    case 1:
      Queue(c, kSaveRequestDelete, s.currentSlot);
      s.step = 2;
      return;
    case 2:
      Queue(c, kSaveRequestUnmount, s.device);
      kUnregisterFrameCallback(c, kDeleteStepAt);
      return;
    default:
      return;
  }
}
GUEST_ROUTINE(kDeleteStepAt, DeleteStep, guest::Cdecl);

void BeginProgressSave(X86Context& c) {
  Status().markedFound = 1;
  SaveNoticeFlag = 1;
  // The save data is built even when no slot is chosen; only the write to the device depends on
  // the slot.
  kSequenceBuildSaveData(c, 1);
  if (Status().currentSlot != -1) StartSaveSequence(c);
}
GUEST_ROUTINE(kBeginProgressSaveAt, BeginProgressSave, guest::Cdecl);

void SaveProgressAndNotify(X86Context& c, uint8_t start) {
  kSequenceBuildSaveData(c, 0);
  if (start) StartSaveSequence(c);
}
GUEST_ROUTINE(kSaveProgressAndNotifyAt, SaveProgressAndNotify, guest::Cdecl);

int32_t StartLoad(X86Context& c, int32_t slot, uint8_t mode) {
  SaveStatus& s = Status();
  s.loadApplied = 0;
  s.busy = 1;
  // Set directly and not through SetSaveStep, so previousStep keeps its old value.
  s.step = 0;
  s.loadMode = mode;
  LoadedGameFlag = 0;
  if (camera::kIsInGame(c)) kSetIdentityGamma(c, kIdentityGammaFrames);
  s.device = 0;
  s.currentSlot = slot;
  core::kRegisterFrameCallback(c, kLoadStepAt, kSequenceOrder, kLoadStepName, kSequenceMask);
  // The answer is 1 in every case and says only that the load was started; loadApplied tells
  // whether the data was read.
  return 1;
}
GUEST_ROUTINE(kStartLoadAt, StartLoad, guest::Cdecl);

void StartDelete(X86Context& c, int32_t slot) {
  SaveStatus& s = Status();
  s.deleteFlag = 0;
  s.step = 0;
  s.device = 0;
  s.currentSlot = slot;
  core::kRegisterFrameCallback(c, kDeleteStepAt, kSequenceOrder, kDeleteStepName, kSequenceMask);
}
GUEST_ROUTINE(kStartDeleteAt, StartDelete, guest::Cdecl);

}  // namespace platform
