/*
 * Runs fourteen script commands for a timeline. RunMiddleLetterCommand finds the command's number
 * by comparing the name with a guest table, and a switch does the work. Yes-or-no questions are
 * answered through MiddleAnswer, which sets a named variable on the same timeline. Commands 10 and
 * 11 share MiddleStartSaveOperation, which resets the notice state that command 13 reports.
 */
#include <string>

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/state/session.h"
#include "title/platform/entries.h"
#include "title/main/entries.h"
#include "title/main/front_end_services.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kHasFixedTextPrefixAt, Cdecl, uint8_t()> kMiddleHasFixedTextPrefix;
constexpr Entry<kHeroIsVariantUnlockedAt, Cdecl, uint8_t(int32_t hero, int32_t variant)> kMiddleIsVariantUnlocked;
constexpr Entry<kSaveStartOperationAt, Cdecl, void(int32_t slot, uint8_t mode)> kMiddleStartOperation;

constexpr int32_t kMiddleSaveRequestOldest = 20;
constexpr uint32_t kMiddleStageTextBytes = 32;

// The order must match the guest table of variable names, since each value is an index into it. An
// entry put in the middle would send later answers to the wrong variables.
enum MiddleVariable : uint32_t {
  kSavingVariable,
  kHasPrefixVariable,
  kVariantVariable1,
  kVariantVariable2,
  kConfiguredVariable,
  kAnswerVariable,
  kSaveFoundVariable,
  kWideVariable,
  kStatusVariable,
  kNoticeVariable,
  kStageVariable,
};

// Names lie 24 bytes apart, so kStatusVariable, value 8, is found 192 bytes into the table.
uint32_t MiddleVariableName(MiddleVariable v) { return kMiddleLetterVariables + 24 * uint32_t(v); }

void MiddleAnswer(X86Context& c, uint32_t timeline, MiddleVariable v, bool yes) {
  kSetVariable(c, timeline, MiddleVariableName(v), yes ? kFrontEndSetText : kFrontEndEmptyText, 0);
}

// The notice words are reset before the operation starts, so that anything it reports during the
// call is kept. With Done at 0, command 13 answers yes.
void MiddleStartSaveOperation(X86Context& c, int32_t slot, uint8_t mode) {
  FrontEndSaveNoticePending = 1;
  FrontEndSaveNoticeDone = 0;
  FrontEndSaveNoticeResult = 0;
  FrontEndSaveSlotChoice = slot;
  kMiddleStartOperation(c, slot, mode);
}

}  // namespace

void RunMiddleLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number) {
  int command = -1;
  // The search stops at the first match, and the case number is the index plus one: index 13 runs
  // case 14.
  for (int i = 0; i < 14 && command < 0; ++i) {
    if (SwfCompare(name, kMiddleLetterCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  // An unknown name is noted here and then reaches the default case, which changes nothing.
  if (command < 0) NoteUnansweredCommand(name, CommandRoute::kMiddleLetter);
  switch (command) {
    case 1: {
      // A command without an argument names no field.
      const uint32_t field = argument != 0 ? kFindTextField(c, timeline, argument, 0) : 0;
      if (field != 0) memory::Ref<SwfEditText>(field).currentColor = kHighlightColour;
      break;
    }
    case 2: {
      guest::StackFrame frame(c);
      const uint32_t values = frame.Alloc(8);
      kParseIntList(c, values, 2, argument);
      // The list counts from zero and the stored words from one: "0,1" gives one player and option
      // 2.
      state::PlayerCount = int32_t(memory::Load32(values)) + 1;
      GameSetupOption = int32_t(memory::Load32(values + 4)) + 1;
      break;
    }
    case 3:
      MiddleAnswer(c, timeline, kSavingVariable, platform::kSaveDeviceRequest(c, kMiddleSaveRequestOldest, 0, 0) != 0);
      break;
    case 4:
      MiddleAnswer(c, timeline, kHasPrefixVariable, kMiddleHasFixedTextPrefix(c) != 0);
      break;
    case 5: {
      guest::StackFrame frame(c);
      const uint32_t values = frame.Alloc(12);
      kParseIntList(c, values, 3, argument);
      // The list holds which variable to fill, then hero and variant. "1, 5, 2" asks about variant
      // 2 of hero 5 and fills the second variable, as would any first number but zero.
      const int32_t which = int32_t(memory::Load32(values));
      const bool open = kMiddleIsVariantUnlocked(c, int32_t(memory::Load32(values + 4)),
                                                 int32_t(memory::Load32(values + 8))) != 0;
      MiddleAnswer(c, timeline, which == 0 ? kVariantVariable1 : kVariantVariable2, open);
      break;
    }
    case 6:
      MiddleAnswer(c, timeline, kConfiguredVariable, kFrontEndConfigurationByte() != 0);
      break;
    case 7:
      MiddleAnswer(c, timeline, kAnswerVariable, false);
      break;
    case 8:
      if (platform::kFindSaveOnDevices(c) != 0) {
        MiddleAnswer(c, timeline, kSaveFoundVariable, true);
        mainloop::kGameResetSaveMarker(c);
      } else {
        MiddleAnswer(c, timeline, kSaveFoundVariable, false);
      }
      break;
    case 9:
      MiddleAnswer(c, timeline, kWideVariable, FrontEndWideScreen != 0);
      break;
    case 10:
      MiddleStartSaveOperation(c, number, 0);
      break;
    case 11:
      GameRestoreFlag = 1;
      MiddleStartSaveOperation(c, number, 1);
      break;
    case 12:
      MiddleAnswer(c, timeline, kStatusVariable, platform::kIsSaveBusy(c) != 0);
      break;
    case 13:
      MiddleAnswer(c, timeline, kNoticeVariable, FrontEndSaveNoticeDone == 0);
      break;
    case 14: {
      mainloop::kHeroSelectCommitStage(c);
      // The stage is committed before its name is asked for. At most 16 characters of the name are
      // read.
      const std::string stage = memory::ReadGuestCString(mainloop::kHeroSelectGetStageName(c), 16);
      if (stage.empty()) {
        kSetVariable(c, timeline, MiddleVariableName(kStageVariable), kStageFixedText, 1);
      } else {
        // The prefix and the name, cut to the buffer.
        const std::string text = memory::ReadGuestCString(kStageNamePrefix, kMiddleStageTextBytes) + stage;
        // One byte of the 32 is kept for the text's end. A 6-character prefix and a 16-character
        // name make 22, well under 31; a prefix longer than 15 would cost such a name its last
        // letters.
        memory::WriteGuestCString(kStageTextBuffer, text.substr(0, kMiddleStageTextBytes - 1), kMiddleStageTextBytes);
        kSetVariable(c, timeline, MiddleVariableName(kStageVariable), kStageTextBuffer, 1);
      }
      break;
    }
    default:
      break;
  }
}
GUEST_ROUTINE(kRunMiddleLetterCommandAt, RunMiddleLetterCommand, guest::Cdecl);

}  // namespace frontend
