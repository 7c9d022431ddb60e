#pragma once
// What the menus' command routines share: the yes and no answers they store in movie
// variables, and the routines themselves, each taking the timeline that sent the command, the
// command's name, the text after its comma (or null) and that text's number.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/state/hero_table.h"

namespace frontend {

// Each command routine compares the name it is given with its command names in order
// (strcmp, guest 0x1630B0, the name of the image's read-only data the one argument there);
// the routines are called by the front end's command dispatcher (guest 0x14F231), which makes
// 13 calls of the title's code: atoi of the argument, four prefix tests (strncmp, whose entry is
// not known, so each counts as a call) and the eight routines. A compiler lays the routines'
// calls out in an order of its own, so each is found by what does not move: the number of
// names it compares, which differs from routine to routine, or, for the game-state routine,
// whose commands may compare names of their own, as the routine run when the first prefix test
// (the call after atoi's) answers equal.
inline constexpr uint32_t kFrontEndCommandDispatcherAt = 0x14F231;
inline constexpr uint32_t kFrontEndDispatcherCalls = 13;
inline constexpr uint32_t kFrontEndFirstPrefixTest = 2;
inline constexpr uint32_t kCommandCompareAt = 0x1630B0;
constexpr guest::Locator kCommandNameCompare(uint32_t compare, uint32_t names) {
  return guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, compare, guest::kTheDataArgument)
      .InTheOrderTheyRun()
      .Of(names)
      .ThroughCallThatCalls(kCommandCompareAt, names, kFrontEndDispatcherCalls);
}

// Stand-ins for the image's answer texts: yes is the set text, no the title's empty text.
GUEST_STAND_IN_TEXT(kFrontEndSetText, 30, 0x38100, "1");
GUEST_FIXED_TEXT(kFrontEndEmptyText, 30, 0x38110, "", "the game's own value: the answer no is the title's empty text");

// A byte the menus set and the joining of a second player clears; the game's front-end state
// handling tests it with the option word.
GUEST_GLOBAL(uint8_t, FrontEndCommandFlag, 0x46BC50);

// Stand-ins for the image's command names of the option commands (in the order they are
// compared) and of the late-letter commands, and the late-letter commands' variable name and
// rumble strength.
GUEST_STAND_IN_TEXTS(kOptionCommandNames, 30, 0x2A000, 24, "Brightness", "OptionA", "MenuByte", "ExperienceShare",
                     "LineHeight", "SoundVolume", "Rumble", "Players", "MusicVolume", "OptionB", "FieldColor");
GUEST_LOCATE(kOptionCommandNames, 0, kCommandNameCompare(1, 11));
GUEST_LOCATE(kOptionCommandNames, 1, kCommandNameCompare(2, 11));
GUEST_LOCATE(kOptionCommandNames, 2, kCommandNameCompare(3, 11));
GUEST_LOCATE(kOptionCommandNames, 3, kCommandNameCompare(4, 11));
GUEST_LOCATE(kOptionCommandNames, 4, kCommandNameCompare(5, 11));
GUEST_LOCATE(kOptionCommandNames, 5, kCommandNameCompare(6, 11));
GUEST_LOCATE(kOptionCommandNames, 6, kCommandNameCompare(7, 11));
GUEST_LOCATE(kOptionCommandNames, 7, kCommandNameCompare(8, 11));
GUEST_LOCATE(kOptionCommandNames, 8, kCommandNameCompare(9, 11));
GUEST_LOCATE(kOptionCommandNames, 9, kCommandNameCompare(10, 11));
GUEST_LOCATE(kOptionCommandNames, 10, kCommandNameCompare(11, 11));
GUEST_NEEDED(kOptionCommandNames, guest::kEveryElement, "the option commands start nothing: the menus' options change nothing");
GUEST_STAND_IN_TEXTS(kLateLetterCommandNames, 30, 0x32000, 24, "VibrateTest", "WaitFlag", "WantScreenChange");
GUEST_VALUE_RULE(kLateLetterCommandNames, guest::FirstCharacterWithin('V', 127, "the dispatcher sends only names above U to this routine"));
GUEST_LOCATE(kLateLetterCommandNames, 0, kCommandNameCompare(1, 3));
GUEST_LOCATE(kLateLetterCommandNames, 1, kCommandNameCompare(2, 3));
GUEST_LOCATE(kLateLetterCommandNames, 2, kCommandNameCompare(3, 3));
GUEST_NEEDED(kLateLetterCommandNames, guest::kEveryElement,
             "the commands of first letters above U (the rumble test, the screen change) start nothing");
GUEST_STAND_IN_TEXT(kScreenChangeVariable, 30, 0x32100, "screenChanged");
// The late-letter routine's one variable: its go-to-screen command sets the screen-change
// variable to the set text, the routine's only call of SwfSpriteInstance::SetVariable (guest
// 0x14AF8A; the timeline in ecx, then the name, the value and the update byte).
GUEST_LOCATE(kScreenChangeVariable, 0,
             guest::CallArgument(kFrontEndCommandDispatcherAt, 0x14AF8A, 1, 0).Of(1).ThroughCallThatCalls(kCommandCompareAt, 3, kFrontEndDispatcherCalls));
GUEST_LOCATE(kFrontEndSetText, 0,
             guest::CallArgument(kFrontEndCommandDispatcherAt, 0x14AF8A, 1, 1).Of(1).ThroughCallThatCalls(kCommandCompareAt, 3, kFrontEndDispatcherCalls));
GUEST_STAND_IN_VALUE(float, kRumbleTestStrength, 30, 0x32120, 0.5f);

// Stand-ins for the image's middle-letter command names (in the order they are compared), their
// variables, the configuration byte they report, and the stage texts of the last command.
GUEST_STAND_IN_TEXTS(kMiddleLetterCommandNames, 30, 0x30000, 24, "Highlight", "InitPlayers", "IsSaving",
                     "HasPrefix", "IsVariantOpen", "IsConfigured", "NewAnswer", "LookForSave", "IsWide",
                     "MakeSaveStart", "LoadStart", "MemoryStatus", "NoticeOpen", "NextStage");
GUEST_VALUE_RULE(kMiddleLetterCommandNames, guest::FirstCharacterWithin('H', 'N', "the dispatcher sends only names from H to N to this routine"));
GUEST_LOCATE(kMiddleLetterCommandNames, 0, kCommandNameCompare(1, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 1, kCommandNameCompare(2, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 2, kCommandNameCompare(3, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 3, kCommandNameCompare(4, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 4, kCommandNameCompare(5, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 5, kCommandNameCompare(6, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 6, kCommandNameCompare(7, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 7, kCommandNameCompare(8, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 8, kCommandNameCompare(9, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 9, kCommandNameCompare(10, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 10, kCommandNameCompare(11, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 11, kCommandNameCompare(12, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 12, kCommandNameCompare(13, 14));
GUEST_LOCATE(kMiddleLetterCommandNames, 13, kCommandNameCompare(14, 14));
GUEST_NEEDED(kMiddleLetterCommandNames, guest::kEveryElement, "the commands of first letters H to N start nothing");
GUEST_STAND_IN_TEXTS(kMiddleLetterVariables, 30, 0x30200, 24, "saving", "hasPrefix", "variantOpen1",
                     "variantOpen2", "configured", "answer", "saveFound", "wide", "memoryStatus", "noticeOpen",
                     "stage");
GUEST_STAND_IN_VALUE(uint8_t, kFrontEndConfigurationByte, 30, 0x30400, 0);
GUEST_STAND_IN_TEXT(kStageFixedText, 30, 0x30410, "FINAL");
GUEST_STAND_IN_TEXT(kStageNamePrefix, 30, 0x30430, "STAGE ");
// The stage text the last command builds (32 bytes).
GUEST_UNLOCATED_DATA(kStageTextBuffer, 30, 0x30450, 32);
inline constexpr uint32_t kHighlightColour = 0xFFD9B500;

// Stand-ins for the image's game-flag command names, in the order they are compared.
GUEST_STAND_IN_TEXTS(kGameFlagCommandNames, 30, 0x2C000, 24, "UnlockAll", "FreeCamera", "GrantItems", "FillItems",
                     "Invincible", "FlagOne", "InfiniteEnergy", "HeroLevel", "PowerLevels");
GUEST_LOCATE(kGameFlagCommandNames, 0, kCommandNameCompare(1, 9));
GUEST_LOCATE(kGameFlagCommandNames, 1, kCommandNameCompare(2, 9));
GUEST_LOCATE(kGameFlagCommandNames, 2, kCommandNameCompare(3, 9));
GUEST_LOCATE(kGameFlagCommandNames, 3, kCommandNameCompare(4, 9));
GUEST_LOCATE(kGameFlagCommandNames, 4, kCommandNameCompare(5, 9));
GUEST_LOCATE(kGameFlagCommandNames, 5, kCommandNameCompare(6, 9));
GUEST_LOCATE(kGameFlagCommandNames, 6, kCommandNameCompare(7, 9));
GUEST_LOCATE(kGameFlagCommandNames, 7, kCommandNameCompare(8, 9));
GUEST_LOCATE(kGameFlagCommandNames, 8, kCommandNameCompare(9, 9));
GUEST_NEEDED(kGameFlagCommandNames, guest::kEveryElement, "the game-flag commands start nothing");

// Stand-ins for the image's label commands' names and texts: the table every label comes
// from, the label field, the six-row list (row-name format and one entry key a row), the
// options list (row-name and key formats, the second field, the on and off keys), the fixed
// page (child and key pairs: seven always, the fourth's key the one-player one when one
// player plays, two more with a save device), and the three fields of the last command.
GUEST_STAND_IN_TEXTS(kLabelCommandNames, 30, 0x3C000, 24, "LabelsMain", "LabelsOptions", "LabelsPause",
                     "LabelsPrompt");
GUEST_LOCATE(kLabelCommandNames, 0, kCommandNameCompare(1, 4));
GUEST_LOCATE(kLabelCommandNames, 1, kCommandNameCompare(2, 4));
GUEST_LOCATE(kLabelCommandNames, 2, kCommandNameCompare(3, 4));
GUEST_LOCATE(kLabelCommandNames, 3, kCommandNameCompare(4, 4));
GUEST_NEEDED(kLabelCommandNames, guest::kEveryElement, "the label commands start nothing: the menus' labels stay unwritten");
GUEST_STAND_IN_TEXT(kLabelTable, 30, 0x3C080, "MENU");
GUEST_STAND_IN_TEXT(kLabelField, 30, 0x3C0A0, "label");
GUEST_STAND_IN_TEXT(kLabelRowFormat, 30, 0x3C0C0, "row%d");
GUEST_STAND_IN_TEXTS(kLabelRowKeys, 30, 0x3C0E0, 32, "NEW_GAME", "LOAD_GAME", "OPTIONS", "EXTRAS", "CREDITS",
                     "QUIT");
GUEST_STAND_IN_TEXT(kLabelOptionRowFormat, 30, 0x3C1A0, "option%d");
GUEST_STAND_IN_TEXT(kLabelOptionKeyFormat, 30, 0x3C1C0, "OPTION_%d");
GUEST_STAND_IN_TEXT(kLabelValueField, 30, 0x3C1E0, "value");
GUEST_STAND_IN_TEXTS(kLabelOnOffKeys, 30, 0x3C200, 32, "ON", "OFF");
GUEST_STAND_IN_TEXTS(kLabelPagePairs, 30, 0x3C240, 32, "resume", "RESUME", "options", "OPTIONS", "controls",
                     "CONTROLS", "players", "TWO_PLAYERS", "help", "HELP", "quit", "QUIT", "title", "PAUSED",
                     "save", "SAVE", "load", "LOAD");
GUEST_STAND_IN_TEXT(kLabelOnePlayerKey, 30, 0x3C480, "ONE_PLAYER");
GUEST_STAND_IN_TEXT(kLabelFieldFormat, 30, 0x3C4A0, "prompt%d");
GUEST_STAND_IN_TEXTS(kLabelPromptKeys, 30, 0x3C4C0, 32, "YES", "NO", "BACK");

// The early-letter commands' own words: whether the missing-controller notice is up, the two
// numbers the save worker answers, the party option, the buffer numbers are formatted into,
// and the save worker's active byte.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndPadNoticeShown, 30, 0x2E000, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndSaveInfoA, 30, 0x2E004, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndSaveInfoB, 30, 0x2E008, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, GamePartyOption, 10, 0xF886C, 0);
GUEST_UNLOCATED_DATA(kFrontEndFormatBuffer, 30, 0x2E010, 32);
GUEST_UNLOCATED_GLOBAL(uint8_t, SaveWorkerActive, 11, 0xF8800, 0);
// The two message lines the game formats for a missing controller.
GUEST_UNLOCATED_DATA(kGamePadMessage, 16, 0xF8840, 2 * 64);
inline constexpr uint32_t kGamePadMessageBytes = 64;
// Stand-ins for the image's early-letter command names (in the order they are compared), their
// variables and fields, and their texts.
GUEST_STAND_IN_TEXTS(kEarlyLetterCommandNames, 30, 0x2E100, 24, "ControllerNotice", "ControllerNotice2",
                     "CaptureSettings", "ASlotState", "ChangePending", "AddItems", "ChooseVariant", "AddPick",
                     "DropPick", "DisplayPick", "ChooseSlot", "AddSecondPlayer", "DeviceList", "BusyWorker",
                     "DeviceScan", "DeviceStatus", "DisplayInfo", "DeviceCode3", "FetchInfoA", "FetchInfoB",
                     "CountDevices", "AddKeys", "ConnectedPad", "DeviceCode4", "DeviceCode5", "DeviceCode6",
                     "CountMarkers", "EnableParty", "BeginSecondOp", "EmptyQueue", "DismissNotice", "GoBack",
                     "GoSinglePlayer", "GoBack2", "ChooseSlotLater");
// Each letter-routed routine's names begin with the letters the dispatcher sends to it (a byte
// above 0x7F counts as a negative character, among the early ones).
GUEST_VALUE_RULE(kEarlyLetterCommandNames, guest::FirstCharacterWithin(-128, 'G', "the dispatcher sends only names up to G to this routine"));
GUEST_LOCATE(kEarlyLetterCommandNames, 0, kCommandNameCompare(1, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 1, kCommandNameCompare(2, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 2, kCommandNameCompare(3, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 3, kCommandNameCompare(4, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 4, kCommandNameCompare(5, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 5, kCommandNameCompare(6, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 6, kCommandNameCompare(7, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 7, kCommandNameCompare(8, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 8, kCommandNameCompare(9, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 9, kCommandNameCompare(10, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 10, kCommandNameCompare(11, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 11, kCommandNameCompare(12, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 12, kCommandNameCompare(13, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 13, kCommandNameCompare(14, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 14, kCommandNameCompare(15, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 15, kCommandNameCompare(16, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 16, kCommandNameCompare(17, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 17, kCommandNameCompare(18, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 18, kCommandNameCompare(19, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 19, kCommandNameCompare(20, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 20, kCommandNameCompare(21, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 21, kCommandNameCompare(22, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 22, kCommandNameCompare(23, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 23, kCommandNameCompare(24, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 24, kCommandNameCompare(25, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 25, kCommandNameCompare(26, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 26, kCommandNameCompare(27, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 27, kCommandNameCompare(28, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 28, kCommandNameCompare(29, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 29, kCommandNameCompare(30, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 30, kCommandNameCompare(31, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 31, kCommandNameCompare(32, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 32, kCommandNameCompare(33, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 33, kCommandNameCompare(34, 35));
GUEST_LOCATE(kEarlyLetterCommandNames, 34, kCommandNameCompare(35, 35));
GUEST_NEEDED(kEarlyLetterCommandNames, guest::kEveryElement, "the commands of first letters up to G start nothing");
enum EarlyLetterText : uint32_t {
  kEarlyPlayerVariable, kEarlyNoticeVariable, kEarlyReconnectVariable, kEarlySlotStateVariable,
  kEarlyPickVariable, kEarlyPickVariableFormat, kEarlyJoinVariable, kEarlyWorkerVariable, kEarlyMessageVariable,
  kEarlyOptionVariable1, kEarlyOptionVariable2, kEarlyIdleVariable, kEarlyErrorVariable, kEarlyCodeVariable,
  kEarlyInfoVariable, kEarlyFlaggedCountVariable, kEarlySavedCountVariable, kEarlyFirstPadVariable,
  kEarlySecondPadVariable, kEarlyMarkerVariable, kEarlyQueueVariable, kEarlyMessageField1, kEarlyMessageField2,
  kEarlyPairAField1, kEarlyPairAField2, kEarlyPairBField1, kEarlyPairBField2, kEarlySecondFixedText,
  kEarlyThirdFixedText, kEarlyFixedEntryKey, kEarlyNeutralText, kEarlyGeneralErrorText, kEarlyMessageA,
  kEarlyMessageB, kEarlyMessageB2, kEarlyMessageC, kEarlyMessageD, kEarlyMessageE, kEarlyOptionE1, kEarlyOptionE2,
  kEarlyOptionE3, kEarlyOptionE4, kEarlyMessageF, kEarlyArgumentText1, kEarlyArgumentText2, kEarlyWorkerOption1,
  kEarlyWorkerOption2, kEarlyWorkerOption3, kEarlySaveName, kEarlyEntryKeyPrefix, kEarlyTextCount,
};
GUEST_STAND_IN_TEXTS(kEarlyLetterTexts, 30, 0x2E500, 32, "player", "notice", "reconnect", "slotState", "pick",
                     "pick%d", "joined", "worker", "message", "option1", "option2", "idle", "error", "code", "infoA",
                     "flaggedCount", "savedCount", "pad1", "pad2", "markers", "queueEmpty", "message1", "message2",
                     "pairA1", "pairA2", "pairB1", "pairB2", "2", "3", "ITEM_FIXED", "...", "ERROR", "MSG_A",
                     "MSG_B", "MSG_B2", "MSG_C", "MSG_D", "MSG_E", "OPT_E1", "OPT_E2", "OPT_E3", "OPT_E4",
                     "MSG_F", "save", "load", "WORKER_1", "WORKER_2", "WORKER_3", "Halvern", "ITEM_");
// The tens of the entry keys, and the cases the save error codes 1 to 13 select (0: none,
// 1 to 6: cases a to f).
GUEST_STAND_IN_TEXTS(kEarlyTensTexts, 30, 0x2EB80, 8, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J");
struct EarlyErrorCases {
  uint8_t cases[13];
};
GUEST_STAND_IN_VALUE(EarlyErrorCases, kEarlyErrorCases, 30, 0x2EBE0,
                     (EarlyErrorCases{{1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6}}));

// The game-action commands' words: two launch words, a front-end word the menus set, the
// word the storage text request answers, the game's flag byte the menus switch, the second
// menu-player word, and the game's current record name, number text and counters they show.
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndLaunchWordA, 30, 0x3E800, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, FrontEndLaunchWordB, 30, 0x3E804, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndMenuWord, 30, 0x3E808, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, FrontEndStorageWord, 30, 0x3E80C, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameMenuFlagByte, 10, 0xF8871, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, GameSecondMenuPlayer, 10, 0xF8874, 0);
GUEST_UNLOCATED_DATA(kGameCurrentRecordName, 10, 0xF88A0, 32);
GUEST_UNLOCATED_DATA(kGameNumberText, 10, 0xF88C0, 16);
GUEST_UNLOCATED_DATA(kGameCounters, 10, 0xF88D0, 12);
// Stand-ins for the image's game-action command names (in the order they are compared) and
// texts: variables, fixed texts, label tables, field and arrow names, labels and the record the
// loading display shows.
GUEST_STAND_IN_TEXTS(kGameActionCommandNames, 30, 0x3E000, 24, "SetMenuFlag", "PlaySfx", "PlayMovie",
                     "StartLevel", "PreviousRecord", "PassNoOp", "RunLaunch", "UnsetMenuFlag", "RestoreSettings",
                     "ReleasePort", "OpenSavedGame", "Upgrade", "UpgradeCount", "UpgradeStat", "ShowVariants", "SetVariant",
                     "SetSwitch", "SetLabel", "ShowLoading", "QueryBusy", "SetMenuWord", "SetupPlayers",
                     "SetMenuPlayer", "SetFieldByte", "ScrollArrows", "ScrollUp", "ScrollDown", "StorageText",
                     "SetLabel2", "SetJoinLabel", "SummaryLabel", "ResetColour", "StartGame", "PowerEquip");
GUEST_VALUE_RULE(kGameActionCommandNames, guest::FirstCharacterWithin('O', 'U', "the dispatcher sends only names from O to U to this routine"));
GUEST_LOCATE(kGameActionCommandNames, 0, kCommandNameCompare(1, 34));
GUEST_LOCATE(kGameActionCommandNames, 1, kCommandNameCompare(2, 34));
GUEST_LOCATE(kGameActionCommandNames, 2, kCommandNameCompare(3, 34));
GUEST_LOCATE(kGameActionCommandNames, 3, kCommandNameCompare(4, 34));
GUEST_LOCATE(kGameActionCommandNames, 4, kCommandNameCompare(5, 34));
GUEST_LOCATE(kGameActionCommandNames, 5, kCommandNameCompare(6, 34));
GUEST_LOCATE(kGameActionCommandNames, 6, kCommandNameCompare(7, 34));
GUEST_LOCATE(kGameActionCommandNames, 7, kCommandNameCompare(8, 34));
GUEST_LOCATE(kGameActionCommandNames, 8, kCommandNameCompare(9, 34));
GUEST_LOCATE(kGameActionCommandNames, 9, kCommandNameCompare(10, 34));
GUEST_LOCATE(kGameActionCommandNames, 10, kCommandNameCompare(11, 34));
GUEST_LOCATE(kGameActionCommandNames, 11, kCommandNameCompare(12, 34));
GUEST_LOCATE(kGameActionCommandNames, 12, kCommandNameCompare(13, 34));
GUEST_LOCATE(kGameActionCommandNames, 13, kCommandNameCompare(14, 34));
GUEST_LOCATE(kGameActionCommandNames, 14, kCommandNameCompare(15, 34));
GUEST_LOCATE(kGameActionCommandNames, 15, kCommandNameCompare(16, 34));
GUEST_LOCATE(kGameActionCommandNames, 16, kCommandNameCompare(17, 34));
GUEST_LOCATE(kGameActionCommandNames, 17, kCommandNameCompare(18, 34));
GUEST_LOCATE(kGameActionCommandNames, 18, kCommandNameCompare(19, 34));
GUEST_LOCATE(kGameActionCommandNames, 19, kCommandNameCompare(20, 34));
GUEST_LOCATE(kGameActionCommandNames, 20, kCommandNameCompare(21, 34));
GUEST_LOCATE(kGameActionCommandNames, 21, kCommandNameCompare(22, 34));
GUEST_LOCATE(kGameActionCommandNames, 22, kCommandNameCompare(23, 34));
GUEST_LOCATE(kGameActionCommandNames, 23, kCommandNameCompare(24, 34));
GUEST_LOCATE(kGameActionCommandNames, 24, kCommandNameCompare(25, 34));
GUEST_LOCATE(kGameActionCommandNames, 25, kCommandNameCompare(26, 34));
GUEST_LOCATE(kGameActionCommandNames, 26, kCommandNameCompare(27, 34));
GUEST_LOCATE(kGameActionCommandNames, 27, kCommandNameCompare(28, 34));
GUEST_LOCATE(kGameActionCommandNames, 28, kCommandNameCompare(29, 34));
GUEST_LOCATE(kGameActionCommandNames, 29, kCommandNameCompare(30, 34));
GUEST_LOCATE(kGameActionCommandNames, 30, kCommandNameCompare(31, 34));
GUEST_LOCATE(kGameActionCommandNames, 31, kCommandNameCompare(32, 34));
GUEST_LOCATE(kGameActionCommandNames, 32, kCommandNameCompare(33, 34));
GUEST_LOCATE(kGameActionCommandNames, 33, kCommandNameCompare(34, 34));
GUEST_NEEDED(kGameActionCommandNames, guest::kEveryElement, "the commands of first letters O to U start nothing");
// The players' set-up, which the main menu's new game sends.
inline constexpr uint32_t kSetupPlayersCommand = 21;
GUEST_NEEDED(kGameActionCommandNames, kSetupPlayersCommand,
             "the main menu's new game sets up no players and starts no game");
enum GameActionText : uint32_t {
  kActionRecordVariable, kActionRecordPrefix, kActionCountVariable1, kActionCountVariable2, kActionVariantFormat,
  kActionBusyVariable, kActionLabelTable1, kActionLabelTable2, kActionUpArrow, kActionDownArrow,
  kActionShownLabel, kActionHiddenLabel, kActionSeparator, kActionSummaryField, kActionSummaryKey1,
  kActionSummaryKey2, kActionBlockedNumberText, kActionNextStatVariable, kActionAfterNextStatVariable,
  kActionUpgradeCountVariable, kActionStatValueVariable, kActionTextCount,
};
GUEST_STAND_IN_TEXTS(kGameActionTexts, 30, 0x3E400, 32, "record", "Record ", "count1", "count2", "variant%d",
                     "busy", "LABELS1", "LABELS2", "arrowUp", "arrowDown", "show", "hide", " ", "summary",
                     "SUMMARY_A", "SUMMARY_B", "11", "statNext", "statAfterNext", "upgradeCount", "statValue");
GUEST_UNLOCATED_DATA(kActionLoadingRecord, 30, 0x3E700, 32);
inline constexpr int32_t kActionBlockedHero = 3;

// Stand-ins for the image's game-state export command names (in the order they are compared)
// and texts: variable names, name formats, the graded-item prefixes, the fixed texts, and the
// factor and offset that turn the option values into whole numbers.
GUEST_STAND_IN_TEXTS(kGameStateCommandNames, 30, 0x3A000, 24, "NumberText", "Players", "Collected", "TextList",
                     "Heroes", "Flags", "PadRecords", "HeroByte", "SaveSlot", "ListPage", "StateByte", "HeroCount",
                     "TextRows", "RecordName", "Mode", "Counter", "Options", "Nothing", "Display", "PlayerCount",
                     "Ports", "SlotView", "SlotClear", "SlotFind", "LevelUp", "Counter2");
// The first twelve only: from the twelfth command on, a command's body may compare names of
// its own (the hero whose name matches a fixed key, the save devices' names), so the count of
// the compares after it is not fixed.
GUEST_LOCATE(kGameStateCommandNames, 0, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 1, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 1, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 2, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 2, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 3, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 3, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 4, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 4, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 5, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 5, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 6, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 6, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 7, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 7, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 8, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 8, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 9, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 9, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 10, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 10, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 11, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_LOCATE(kGameStateCommandNames, 11, guest::CallArgument(kFrontEndCommandDispatcherAt, kCommandCompareAt, 12, guest::kTheDataArgument).InTheOrderTheyRun().ThroughCallWhenZero(kFrontEndFirstPrefixTest, kFrontEndDispatcherCalls));
GUEST_NEEDED_ELEMENTS(kGameStateCommandNames, 0, 12, "the first twelve game-state commands start nothing: the menus show none of what they export");
enum GameStateText : uint32_t {
  kStateNumberVariable, kStateSlotFormat, kStateTotalVariable, kStateFlag1Variable, kStateFlag2Variable,
  kStateFlag4Variable, kStateFlag8Variable, kStateSaveSlotVariable, kStateRecordVariable, kStateRecordPrefix,
  kStateModeVariable, kStateBrightnessVariable, kStateSoundVariable, kStateMusicVariable, kStateShareVariable,
  kStateOptionAVariable, kStateRumbleVariable, kStateDisplayVariable, kStateWideVariable, kStateWideText,
  kStateNarrowText, kStatePlayersVariable, kStateAnySaveVariable, kStateCounterVariable, kStateTextCount,
};
GUEST_STAND_IN_TEXTS(kGameStateTexts, 30, 0x3A400, 32, "numberValue", "slot%d", "total", "flag1", "flag2", "flag4",
                     "flag8", "saveSlot", "recordName", "Record ", "mode", "brightness", "sound", "music", "share",
                     "optionA", "rumble", "display", "wide", "16:9", "4:3", "players", "anySave", "counter");
GUEST_STAND_IN_TEXTS(kGradedPrefixes, 30, 0x3A800, 16, "gold", "silv", "brnz", "iron", "wood", "ston");
GUEST_STAND_IN_TEXTS(kHeroStateFormats, 30, 0x3A900, 16, "hero%d", "heroOpen%d", "padRecords");
// Four game-state words naming heroes the menus show as available.
GUEST_UNLOCATED_DATA(kGameAvailableHeroes, 10, 0xF88E0, 16);
GUEST_STAND_IN_VALUE(float, kOptionDisplayFactor, 30, 0x3A880, 100.0f);
GUEST_STAND_IN_VALUE(float, kOptionDisplayOffset, 30, 0x3A884, 0.5f);

// The game-state words the player, list and view commands read: the game's start-name table
// (the list the list page shows and the start request takes entries of), a state byte, a
// condition byte and the stat a level step changes.
inline constexpr int32_t kGameStartNameCount = 48;
inline constexpr uint32_t kGameStartNameBytes = 16;
GUEST_UNLOCATED_DATA(kGameStartNames, 10, 0xF8900, kGameStartNameCount * kGameStartNameBytes);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameStateByte, 10, 0xF8C00, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, GameStateCondition, 10, 0xF8C01, 0);
// Stand-ins for the image's texts of the player, list and view commands.
enum GameStateViewText : uint32_t {
  kViewSetupVariable, kViewPartyVariable, kViewListIndexVariable, kViewListKey, kViewHeroFormat,
  kViewHeroCodeSuffix, kViewHeroCodeFormat, kViewHeroWordFormat, kViewPowerCountFormat, kViewPowerTextFormat,
  kViewStepFormat, kViewLastPlayerVariable, kViewTextListTable, kViewTextListRow, kViewListCountVariable,
  kViewListKeyFormat, kViewListTextFormat, kViewFrameOpen, kViewFrameClose, kViewScreenSetVariable,
  kViewHeroByteVariable, kViewPageRowFormat, kViewPageField, kViewPageTable, kViewStateByteVariable,
  kViewHeroCountTable, kViewHeroCountVariable, kViewVariantKey, kViewVariantVariable, kViewRowsTable,
  kViewRowsRow, kViewRowsFormat, kViewRowsField, kViewRowsOpen, kViewRowsClose, kViewCounterVariable,
  kViewConditionVariable, kViewConditionYes, kViewConditionNo, kViewPortFormat, kViewPortsFieldA,
  kViewPortsTextA, kViewPortsFieldB, kViewPortsTextB, kViewSaveNameA, kViewSaveNameB, kViewSlotStateField,
  kViewSlotUsedKey, kViewSlotFreeKey, kViewSlotNameField, kViewSlotPartFormat, kViewSlotPartKeyFormat,
  kViewSlotSpaceField, kViewSlotSpaceKey, kViewSlotTable, kViewSlotVariable, kViewSlotTextVariable,
  kViewSlotTextFormat, kViewSlotNamedVariable, kViewSaveFoundVariable, kViewLevelNowVariable,
  kViewPointsNowVariable, kViewLevelNextVariable, kViewPointsNextVariable, kViewTextCount,
};
GUEST_STAND_IN_TEXTS(kGameStateViewTexts, 30, 0x3AA00, 32, "setup", "party", "listIndex", "START", "player%d",
                     "Code", "%c", "heroWord%d", "powers%d", "power%d_%d", "step%d_%d_%d", "lastPlayer", "MOVIES",
                     "name", "listCount", "listKey%d", "listText%d", "[", "]", "screenSet", "heroByte", "item%d",
                     "label", "LEVELS", "stateByte", "HEROES", "heroCount", "Hero3", "variant", "ROWS", "text",
                     "row%d", "label", "<", ">", "counter1", "condition", "YES", "NO", "port%d", "portsA", "P1",
                     "portsB", "P2", "Halvern", "Halvern2", "slotState", "SLOT_USED", "SLOT_FREE", "slotName",
                     "slotPart%d", "HERO_%d", "slotSpace", "FREE_SPACE", "SAVES", "saveSlot", "slotText",
                     "SLOT %d", "slotNamed", "saveFound", "levelNow", "pointsNow", "levelNext", "pointsNext");

// The menus' hero record of an index (the index is not checked) and the UTF-16 text of an
// entry key in a table of the keyed lookup, or null when absent (game_state_commands.cpp).
state::HeroRecord& MenuHero(int32_t hero);
uint32_t MenuLabel(X86Context& c, uint32_t table, uint32_t key);

void RunGameStateCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunGameActionCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunEarlyLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunLabelCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunGameFlagCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunMiddleLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunOptionCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunLateLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);

}  // namespace frontend
