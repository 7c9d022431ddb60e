/*
 * Runs one named command for a front-end timeline. The dispatcher at the end looks the name up in
 * a guest table, turns its position into a case number, and either calls a game service or one of
 * the helpers above it. Answers travel back as timeline variables and field texts, passed as guest
 * addresses of strings, with numbers going through one shared format buffer. Some commands depend
 * on earlier ones through global state, such as the pad notice flag, the chosen save slot and the
 * pending save result.
 */
#include <cstdio>
#include <string>

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_texts.h"
#include "title/hud/hud_callbacks.h"
#include "title/main/hero_table.h"
#include "title/platform/entries.h"
#include "title/platform/save_device.h"
#include "title/state/session.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/main/front_end_services.h"
#include "title/main/game_session.h"
#include "title/components/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Typed handles for routines reached by guest address; a call passes the context first and then
// the arguments declared here.
constexpr Entry<kHeroSetPendingChangeAt, Cdecl, void(int32_t hero, int32_t sub, int32_t pair, uint32_t codes)>
    kEarlySetPendingChange;
constexpr Entry<kHeroSetVariantAt, Cdecl, void(int32_t hero, int32_t variant)> kEarlySetVariant;
constexpr Entry<kSaveSelectSlotAt, Cdecl, void(int32_t slot)> kEarlySelectSlot;
constexpr Entry<kSaveStartSecondOperationAt, Cdecl, void(int32_t slot)> kEarlyStartSecondOperation;

// Both the stride of the guest text table and the size of the text buffers used here, so a built
// text has at most 31 characters plus its terminator.
constexpr uint32_t kEarlyTextBytes = 32;
constexpr int32_t kEarlyMaxSlot = 5;
constexpr uint8_t kEarlyJoinBit = 0x10;

// Turns a table index into a guest address: index 3 lies 96 bytes after the start.
uint32_t EarlyText(EarlyLetterText t) { return kEarlyLetterTexts + kEarlyTextBytes * uint32_t(t); }

// The value is the guest address of a text, not a number; numbers have to go through EarlyNumber.
void EarlySet(X86Context& c, uint32_t timeline, EarlyLetterText variable, uint32_t value) {
  kSetVariable(c, timeline, EarlyText(variable), value, 0);
}
// Passing an enumerator selects this overload. Without it the enumerator would convert silently to
// an integer and be taken for a guest address.
void EarlySet(X86Context& c, uint32_t timeline, EarlyLetterText variable, EarlyLetterText value) {
  EarlySet(c, timeline, variable, EarlyText(value));
}
// A no is written as the empty text instead of being left out, so a yes from an earlier call does
// not linger in the variable.
void EarlyAnswer(X86Context& c, uint32_t timeline, EarlyLetterText variable, bool yes) {
  EarlySet(c, timeline, variable, yes ? kFrontEndSetText : kFrontEndEmptyText);
}
std::string EarlyCount(int32_t n) {
  char text[kEarlyTextBytes];
  // The format string lives in guest memory and is read on each call. The size limit makes
  // snprintf cut a long result and still terminate it.
  std::snprintf(text, sizeof text, memory::ReadGuestCString(kSwfCountFormat, kEarlyTextBytes).c_str(), n);
  return text;
}
// A number in the count format, through the front end's format buffer.
void EarlyNumber(X86Context& c, uint32_t timeline, uint32_t variable, int32_t n) {
  // Each number overwrites the previous text in this buffer, so its address stands for the latest
  // number only.
  memory::WriteGuestCString(kFrontEndFormatBuffer, EarlyCount(n), kEarlyTextBytes);
  kSetVariable(c, timeline, variable, kFrontEndFormatBuffer, 0);
}
bool EarlyArgumentIs(uint32_t argument, EarlyLetterText text) {
  // The null test must come first: a command may arrive without an argument, and that matches no
  // text.
  return argument != 0 && SwfCompare(argument, EarlyText(text)) == 0;
}

// Meant to be called repeatedly while a pad is missing. The first call writes the notice and sets
// the shown flag; that call and the later ones then poll the pad and report whether it is back.
void EarlyControllerNotice(X86Context& c, uint32_t timeline, bool second, int32_t n) {
  if (GamePadMissing == 0) return;
  const int32_t player = hud::MissingPadPlayer;
  const uint32_t line1 = kGamePadMessage, line2 = kGamePadMessage + kGamePadMessageBytes;
  if (FrontEndPadNoticeShown == 0) {
    FrontEndPadNoticeShown = 1;
    if (!second) {
      // Players are numbered from 0 internally and from 1 on screen, so player 1 is shown as 2.
      EarlyNumber(c, timeline, EarlyText(kEarlyPlayerVariable), player + 1);
      EarlyAnswer(c, timeline, kEarlyNoticeVariable, true);
      kSetFieldText(c, timeline, EarlyText(kEarlyMessageField1), line1);
      kSetFieldText(c, timeline, EarlyText(kEarlyMessageField2), line2);
    } else {
      EarlyAnswer(c, timeline, kEarlyNoticeVariable, true);
      EarlyNumber(c, timeline, EarlyText(kEarlyPlayerVariable), player + 1);
      // With two players the missing player decides the field pair, and player 0 gets pair A. With
      // any other count the command's number decides: 2 gives pair A, anything else pair B.
      const bool pairA = state::PlayerCount == 2 ? player == 0 : n == 2;
      kSetFieldText(c, timeline, EarlyText(pairA ? kEarlyPairAField1 : kEarlyPairBField1), line1);
      kSetFieldText(c, timeline, EarlyText(pairA ? kEarlyPairAField2 : kEarlyPairBField2), line2);
    }
  }
  if (FrontEndPadNoticeShown != 1) return;
  const bool connected = memory::Ref<FrontEndPad>(components::kGetPlayerPad(c, player)).connected != 0;
  // The first form writes the variable only once the pad is back. The second writes it on every
  // poll, so it returns to empty if the pad drops out again.
  if (!second) {
    if (connected) EarlyAnswer(c, timeline, kEarlyReconnectVariable, true);
  } else {
    EarlyAnswer(c, timeline, kEarlyReconnectVariable, connected);
  }
}

void EarlySecondPlayer(X86Context& c, uint32_t timeline) {
  // The no goes out before the search, so a successful join writes the variable twice, with yes
  // last.
  EarlyAnswer(c, timeline, kEarlyJoinVariable, false);
  for (int32_t port = 0; port < 4; ++port) {
    if (port == FrontEndActivePort) continue;
    const uint32_t record = camera::kGetPadState(c, port);
    // A port qualifies only if its pad is connected and the join bit is set in its trigger byte; a
    // bit left in the record of an unconnected pad does not count.
    if (memory::Ref<FrontEndPad>(record).connected == 0 || (memory::Load8(record + kFrontEndPadTriggerByte) & kEarlyJoinBit) == 0) continue;
    // Moves the joining pad to port 1. The search ends here, so the lowest qualifying port wins
    // and no second swap can undo this one.
    platform::kSwapPadPorts(c, 1, port);
    EarlyAnswer(c, timeline, kEarlyJoinVariable, true);
    FrontEndCommandFlag = 0;
    return;
  }
}

void EarlySaveWorkerState(X86Context& c, uint32_t timeline, uint32_t argument) {
  // With no worker active nothing is written, and the variables keep their earlier values.
  if (SaveWorkerActive == 0) return;
  if (script::kSaveDeviceGetResultByte(c) != 0) {
    EarlyAnswer(c, timeline, kEarlyWorkerVariable, true);
    return;
  }
  EarlyAnswer(c, timeline, kEarlyWorkerVariable, false);
  // The argument selects the form of the failure text: two option lines with a neutral message, or
  // a single message that leaves the options alone.
  if (EarlyArgumentIs(argument, kEarlyArgumentText1)) {
    EarlySet(c, timeline, kEarlyMessageVariable, kEarlyNeutralText);
    EarlySet(c, timeline, kEarlyOptionVariable1, kEarlyWorkerOption1);
    EarlySet(c, timeline, kEarlyOptionVariable2, kEarlyWorkerOption2);
  } else {
    EarlySet(c, timeline, kEarlyMessageVariable, kEarlyWorkerOption3);
  }
}

// Has three outcomes: request 20 non-zero leaves both idle and error empty, no error sets idle,
// and an error sets the error variable, its code and the matching texts.
void EarlySaveStatus(X86Context& c, uint32_t timeline, uint32_t argument) {
  if (platform::kSaveDeviceRequest(c, 20, 0, 0) != 0) {
    EarlyAnswer(c, timeline, kEarlyIdleVariable, false);
    EarlyAnswer(c, timeline, kEarlyErrorVariable, false);
    return;
  }
  int32_t error = platform::kSaveDeviceRequest(c, 23, 0, 0);
  // A waiting notice result replaces the device's error, which has been fetched by then anyway. It
  // is cleared on use, so the next call reports the device again.
  if (FrontEndSaveNoticeResult != 0) {
    error = FrontEndSaveNoticeResult;
    FrontEndSaveNoticeResult = 0;
  }
  if (error == 0) {
    EarlyAnswer(c, timeline, kEarlyIdleVariable, true);
    EarlyAnswer(c, timeline, kEarlyErrorVariable, false);
    return;
  }
  EarlyNumber(c, timeline, EarlyText(kEarlyCodeVariable), error);
  EarlyAnswer(c, timeline, kEarlyIdleVariable, false);
  EarlyAnswer(c, timeline, kEarlyErrorVariable, true);
  // Both options are reset first because several cases below write one of them or neither;
  // otherwise texts of an earlier error would remain.
  EarlySet(c, timeline, kEarlyOptionVariable1, kEarlyNeutralText);
  EarlySet(c, timeline, kEarlyOptionVariable2, kEarlyNeutralText);
  if (error > 13) {
    EarlySet(c, timeline, kEarlyMessageVariable, kEarlyGeneralErrorText);
    return;
  }
  // The case table is indexed from error 1, so zero or less must not reach it. A negative error
  // has already had its code and error variable set and gets no message.
  if (error < 1) return;
  // Errors 1 to 13 read entries 0 to 12. Several errors can share a case, and an entry outside 1
  // to 6 adds no text.
  switch (kEarlyErrorCases().cases[error - 1]) {
    case 1:
      EarlySet(c, timeline, kEarlyMessageVariable, kEarlyMessageA);
      break;
    case 2:
      if (EarlyArgumentIs(argument, kEarlyArgumentText1) && FrontEndMode == 0) {
        EarlySet(c, timeline, kEarlyOptionVariable1, kEarlyMessageB);
        EarlySet(c, timeline, kEarlyOptionVariable2, kEarlyMessageB2);
      } else {
        EarlySet(c, timeline, kEarlyMessageVariable, kEarlyMessageB);
      }
      break;
    case 3:
      EarlySet(c, timeline, kEarlyMessageVariable, kEarlyMessageC);
      break;
    case 4:
      EarlySet(c, timeline, kEarlyMessageVariable, kEarlyMessageD);
      break;
    case 5:
      if (EarlyArgumentIs(argument, kEarlyArgumentText2)) {
        EarlySet(c, timeline, kEarlyMessageVariable, kEarlyMessageE);
      } else {
        // Both options depend on the same test, so they come as a pair: E1 with E2, or E3 with E4.
        const bool shown = FrontEndScreenOption > 0;
        EarlySet(c, timeline, kEarlyOptionVariable1, shown ? kEarlyOptionE1 : kEarlyOptionE3);
        EarlySet(c, timeline, kEarlyOptionVariable2, shown ? kEarlyOptionE2 : kEarlyOptionE4);
      }
      break;
    case 6:
      EarlySet(c, timeline, kEarlyOptionVariable1, kEarlyMessageF);
      break;
    default:
      break;
  }
}

void EarlyDeviceCount(X86Context& c, uint32_t timeline) {
  int32_t flagged = 0, saved = 0;
  for (int32_t k = 0; k < platform::kSaveSlotCount; ++k) {
    const platform::SaveSlot& slot = platform::SaveSlotAt(k);
    // The flag is tested first, which keeps the counts disjoint: a flagged slot whose name also
    // matches counts as flagged only. The name comparison takes a guest address, hence the 52-byte
    // step instead of the host reference.
    if (slot.reservedFlag != 0) {
      ++flagged;
    } else if (slot.name[0] != 0 && SwfCompareNoCase(platform::kSaveSlots + 52 * uint32_t(k), EarlyText(kEarlySaveName)) == 0) {
      ++saved;
    }
  }
  EarlyNumber(c, timeline, EarlyText(kEarlyFlaggedCountVariable), flagged);
  EarlyNumber(c, timeline, EarlyText(kEarlySavedCountVariable), saved);
}

// Builds four list keys from the numbers in the argument, each as prefix, tens text and last
// digit. The buffers are guest memory because the called routines take guest addresses.
void EarlyEntryKeys(X86Context& c, uint32_t argument) {
  guest::StackFrame frame(c);
  const uint32_t values = frame.Alloc(16);
  const uint32_t key = frame.Alloc(kEarlyTextBytes);
  kParseIntList(c, values, 4, argument);
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t v = int32_t(memory::Load32(values + 4 * i));
    // The tens table has ten texts; a number outside 0..99 takes none.
    const int32_t tens = v / 10;
    // Division truncates toward zero, so -4 has tens 0 and takes the first text, followed by
    // \"-4\". 120 has tens 12, outside the table, and keeps just its last digit 0.
    const std::string tensText = tens >= 0 && tens < 10 ? memory::ReadGuestCString(kEarlyTensTexts + 8 * uint32_t(tens), 8) : "";
    const std::string text = memory::ReadGuestCString(EarlyText(kEarlyEntryKeyPrefix), kEarlyTextBytes) + tensText +
                             EarlyCount(v % 10);
    memory::WriteGuestCString(key, text.substr(0, kEarlyTextBytes - 1), kEarlyTextBytes);
    // Position in the argument matters: the first three keys go in by sorted insert, the fourth by
    // the plain add.
    if (i < 3) {
      mainloop::kTextEntryListInsertSorted(c, key);
    } else {
      mainloop::kTextEntryListAdd(c, key);
    }
  }
}

}  // namespace

void RunEarlyLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number) {
  int command = -1;
  // Stops at the first match. Case numbers are the table position plus one, so reordering the
  // names would renumber every command below.
  for (int i = 0; i < 35 && command < 0; ++i) {
    if (SwfCompare(name, kEarlyLetterCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  // An unknown name is noted and then falls through to the empty default case.
  if (command < 0) NoteUnansweredCommand(name, CommandRoute::kEarlyLetter);
  guest::StackFrame frame(c);
  // Holds four 32-bit numbers, the largest count that a case below asks the parser for.
  const uint32_t values = frame.Alloc(16);
  switch (command) {
    case 1:
    case 2:
      EarlyControllerNotice(c, timeline, command == 2, number);
      break;
    case 3:
      mainloop::kCaptureSessionSettings(c);
      break;
    case 4: {
      // Options 1 and 3 answer only when a save slot is chosen, while option 2 answers either way.
      // Any other option gives the empty text.
      const int32_t option = FrontEndScreenOption;
      const bool noSlot = FrontEndSaveSlot == -1;
      uint32_t value = kFrontEndEmptyText;
      if (option == 3 && !noSlot) value = EarlyText(kEarlyThirdFixedText);
      if (option == 2) value = EarlyText(kEarlySecondFixedText);
      if (option == 1 && !noSlot) value = kFrontEndSetText;
      EarlySet(c, timeline, kEarlySlotStateVariable, value);
      break;
    }
    case 5: {
      kParseIntList(c, values, 4, argument);
      const int32_t code = int32_t(memory::Load32(values + 12));
      const uint32_t codes = frame.Alloc(4);
      // The last number is split into two bytes, tens plus one and units: 27 becomes 3 and 7. The
      // second and third numbers count from 1 in the argument and are lowered by one for the call.
      memory::Store8(codes, uint8_t(code / 10 + 1));
      memory::Store8(codes + 1, uint8_t(code % 10));
      kEarlySetPendingChange(c, int32_t(memory::Load32(values)), int32_t(memory::Load32(values + 4)) - 1,
                             int32_t(memory::Load32(values + 8)) - 1, codes);
      break;
    }
    case 6:
      for (int32_t i = 0; i < number; ++i) mainloop::kTextEntryListInsertSorted(c, EarlyText(kEarlyFixedEntryKey));
      break;
    case 7:
      kParseIntList(c, values, 2, argument);
      kEarlySetVariant(c, int32_t(memory::Load32(values)), int32_t(memory::Load32(values + 4)));
      break;
    case 8: {
      kParseIntList(c, values, 2, argument);
      const int32_t side = int32_t(memory::Load32(values));
      // Only the low bytes are compared, so a count of 0x102 is taken as 2. With a total of 8 a
      // side accepts a pick while it has fewer than 4.
      if (uint8_t(mainloop::kHeroSelectGetPickCount(c, side)) < uint8_t(mainloop::kHeroSelectGetPickTotal(c) / 2)) {
        mainloop::kHeroSelectAddPick(c, side, int32_t(memory::Load32(values + 4)));
      }
      break;
    }
    case 9: {
      const int32_t removed = mainloop::kHeroSelectRemovePick(c, number);
      // -1 means that nothing was removed, and the variable is then left untouched.
      if (removed == -1) break;
      uint32_t variable = EarlyText(kEarlyPickVariable);
      // With one player there is a single fixed variable; otherwise the name is formatted with the
      // side number, so each side has its own.
      if (state::PlayerCount != 1) {
        char text[kEarlyTextBytes];
        std::snprintf(text, sizeof text, memory::ReadGuestCString(EarlyText(kEarlyPickVariableFormat), kEarlyTextBytes).c_str(),
                      number);
        variable = frame.Alloc(kEarlyTextBytes);
        memory::WriteGuestCString(variable, text, kEarlyTextBytes);
      }
      EarlyNumber(c, timeline, variable, removed);
      break;
    }
    case 10:
      kParseIntList(c, values, 2, argument);
      mainloop::kHeroSelectPlaceModel(c, int32_t(memory::Load32(values)), int32_t(memory::Load32(values + 4)));
      break;
    case 11: {
      // A number above 5 is stored as -1, the value for no slot. Negative numbers pass through
      // unchanged.
      const int32_t slot = number <= kEarlyMaxSlot ? number : -1;
      FrontEndSaveSlot = slot;
      kEarlySelectSlot(c, slot);
      break;
    }
    case 12:
      EarlySecondPlayer(c, timeline);
      break;
    case 13:
      platform::kSaveDeviceRequest(c, 1, 0, 0);
      break;
    case 14:
      EarlySaveWorkerState(c, timeline, argument);
      break;
    case 15:
      platform::kSaveDeviceRequest(c, 17, 0, 0);
      break;
    case 16:
      EarlySaveStatus(c, timeline, argument);
      break;
    case 17:
      EarlyNumber(c, timeline, EarlyText(kEarlyInfoVariable), FrontEndSaveInfoA);
      break;
    case 18:
      platform::kSaveDeviceRequest(c, 2, 0, 0);
      break;
    case 19:
      // Hands over the guest address of the value rather than the value itself; the same holds for
      // the next case.
      platform::kSaveDeviceRequest(c, 7, int32_t(FrontEndSaveInfoA.kAddress), 0);
      break;
    case 20:
      platform::kSaveDeviceRequest(c, 8, int32_t(FrontEndSaveInfoB.kAddress), 0);
      break;
    case 21:
      EarlyDeviceCount(c, timeline);
      break;
    case 22:
      EarlyEntryKeys(c, argument);
      break;
    case 23:
      // Only 1 selects the second variable, but the connection is asked for the number as given.
      EarlyAnswer(c, timeline, number == 1 ? kEarlySecondPadVariable : kEarlyFirstPadVariable,
                  platform::kIsPadConnected(c, number) != 0);
      break;
    case 24:
      platform::kSaveDeviceRequest(c, 3, 0, 0);
      break;
    case 25:
      platform::kSaveDeviceRequest(c, 4, 0, 0);
      break;
    case 26:
      platform::kSaveDeviceRequest(c, 5, 0, 0);
      break;
    case 27:
      EarlyNumber(c, timeline, EarlyText(kEarlyMarkerVariable), mainloop::kGameFirstClearMarkerBit(c));
      break;
    case 28:
      GamePartyOption = number != 0 ? 1 : 0;
      break;
    case 29:
      if (number >= 0) kEarlyStartSecondOperation(c, number);
      break;
    case 30:
      EarlyAnswer(c, timeline, kEarlyQueueVariable, platform::kSaveDeviceRequest(c, 20, 0, 0) == 0);
      break;
    case 31:
      // Both flags are cleared together: while the shown flag stays set, a later missing pad would
      // get no notice text.
      GamePadMissing = 0;
      FrontEndPadNoticeShown = 0;
      break;
    case 32:
    case 34:
      mainloop::kRequestFrontEndScreen(c, -1);
      break;
    case 33:
      // The reset flag and the player count are set before the screen request, so they already
      // hold when it runs.
      FrontEndPendingReset = 1;
      state::PlayerCount = 1;
      mainloop::kRequestFrontEndScreen(c, -1);
      break;
    case 35:
      FrontEndSaveSlotChoice = number;
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kRunEarlyLetterCommandAt, RunEarlyLetterCommand, guest::Cdecl);

}  // namespace frontend
