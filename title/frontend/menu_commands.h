#pragma once
// What the menus' command routines share: the yes and no answers they store in movie
// variables, and the routines themselves, each taking the timeline that sent the command, the
// command's name, the text after its comma (or null) and that text's number.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace frontend {

// Stand-ins for the image's answer texts: yes is the set text, no the title's empty text.
GUEST_UNLOCATED_TEXT(kFrontEndSetText, 30, 0x38100, "1");
GUEST_UNLOCATED_TEXT(kFrontEndEmptyText, 30, 0x38110, "");

// A byte the menus set and the joining of a second player clears; the game's front-end state
// handling tests it with the option word.
GUEST_GLOBAL(uint8_t, FrontEndCommandFlag, 0x46BC50);

// Stand-ins for the image's command names of the option commands (in the order they are
// compared) and of the late-letter commands, and the late-letter commands' variable name and
// rumble strength.
GUEST_UNLOCATED_TEXTS(kOptionCommandNames, 30, 0x2A000, 24, "Brightness", "OptionA", "MenuByte", "ExperienceShare",
                      "LineHeight", "SoundVolume", "Rumble", "Players", "MusicVolume", "OptionB", "FieldColor");
GUEST_UNLOCATED_TEXTS(kLateLetterCommandNames, 30, 0x32000, 24, "VibrateTest", "WaitFlag", "ScreenChange");
GUEST_UNLOCATED_TEXT(kScreenChangeVariable, 30, 0x32100, "screenChanged");
GUEST_UNLOCATED_VALUE(float, kRumbleTestStrength, 30, 0x32120, 0.5f);

// Stand-ins for the image's middle-letter command names (in the order they are compared), their
// variables, the configuration byte they report, and the stage texts of the last command.
GUEST_UNLOCATED_TEXTS(kMiddleLetterCommandNames, 30, 0x30000, 24, "Highlight", "InitPlayers", "IsSaving",
                      "HasPrefix", "IsVariantOpen", "IsConfigured", "ResetAnswer", "LookForSave", "IsWide",
                      "SaveStart", "LoadStart", "MemoryStatus", "NoticeOpen", "NextStage");
GUEST_UNLOCATED_TEXTS(kMiddleLetterVariables, 30, 0x30200, 24, "saving", "hasPrefix", "variantOpen1",
                      "variantOpen2", "configured", "answer", "saveFound", "wide", "memoryStatus", "noticeOpen",
                      "stage");
GUEST_UNLOCATED_VALUE(uint8_t, kFrontEndConfigurationByte, 30, 0x30400, 0);
GUEST_UNLOCATED_TEXT(kStageFixedText, 30, 0x30410, "FINAL");
GUEST_UNLOCATED_TEXT(kStageNamePrefix, 30, 0x30430, "STAGE ");
// The stage text the last command builds (32 bytes).
GUEST_UNLOCATED_DATA(kStageTextBuffer, 30, 0x30450, 32);
inline constexpr uint32_t kHighlightColour = 0xFFD9B500;

// Stand-ins for the image's game-flag command names, in the order they are compared.
GUEST_UNLOCATED_TEXTS(kGameFlagCommandNames, 30, 0x2C000, 24, "UnlockAll", "FreeCamera", "GrantItems", "FillItems",
                      "Invincible", "FlagOne", "InfiniteEnergy", "HeroLevel", "PowerLevels");

// Stand-ins for the image's label commands' names and texts: the table every label comes
// from, the label field, the six-row list (row-name format and one entry key a row), the
// options list (row-name and key formats, the second field, the on and off keys), the fixed
// page (child and key pairs: seven always, the fourth's key the one-player one when one
// player plays, two more with a save device), and the three fields of the last command.
GUEST_UNLOCATED_TEXTS(kLabelCommandNames, 30, 0x3C000, 24, "LabelsMain", "LabelsOptions", "LabelsPause",
                      "LabelsPrompt");
GUEST_UNLOCATED_TEXT(kLabelTable, 30, 0x3C080, "MENU");
GUEST_UNLOCATED_TEXT(kLabelField, 30, 0x3C0A0, "label");
GUEST_UNLOCATED_TEXT(kLabelRowFormat, 30, 0x3C0C0, "row%d");
GUEST_UNLOCATED_TEXTS(kLabelRowKeys, 30, 0x3C0E0, 32, "NEW_GAME", "LOAD_GAME", "OPTIONS", "EXTRAS", "CREDITS",
                      "QUIT");
GUEST_UNLOCATED_TEXT(kLabelOptionRowFormat, 30, 0x3C1A0, "option%d");
GUEST_UNLOCATED_TEXT(kLabelOptionKeyFormat, 30, 0x3C1C0, "OPTION_%d");
GUEST_UNLOCATED_TEXT(kLabelValueField, 30, 0x3C1E0, "value");
GUEST_UNLOCATED_TEXTS(kLabelOnOffKeys, 30, 0x3C200, 32, "ON", "OFF");
GUEST_UNLOCATED_TEXTS(kLabelPagePairs, 30, 0x3C240, 32, "resume", "RESUME", "options", "OPTIONS", "controls",
                      "CONTROLS", "players", "TWO_PLAYERS", "help", "HELP", "quit", "QUIT", "title", "PAUSED",
                      "save", "SAVE", "load", "LOAD");
GUEST_UNLOCATED_TEXT(kLabelOnePlayerKey, 30, 0x3C480, "ONE_PLAYER");
GUEST_UNLOCATED_TEXT(kLabelFieldFormat, 30, 0x3C4A0, "prompt%d");
GUEST_UNLOCATED_TEXTS(kLabelPromptKeys, 30, 0x3C4C0, 32, "YES", "NO", "BACK");

void RunLabelCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunGameFlagCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunMiddleLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunOptionCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunLateLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);

}  // namespace frontend
