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

void RunGameFlagCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunMiddleLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunOptionCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);
void RunLateLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t argument, int32_t number);

}  // namespace frontend
