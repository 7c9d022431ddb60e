#pragma once
// The menu scene over the game: the screen fades to black, both players' heroes are posed
// before a fixed camera, the front end opens, and the scene runs each frame until a leave
// fades out again, closes the front end and puts the heroes back.

#include <cstdint>

#include "host/runtime/context.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

// The scene's request, leave and setup bytes (a byte each).
GUEST_GLOBAL(uint8_t, MenuSceneEnter, 0x436D40);
GUEST_GLOBAL(uint8_t, MenuSceneLeave, 0x436D41);
GUEST_GLOBAL(uint8_t, MenuSceneSetupCounter, 0x436D42);
// Per player: the model section mask, the remembered scene animation, the two pack item
// words, the scene's animation record and the view angle.
// The controller port the scene's menu is entered with.
inline constexpr int32_t kMenuSceneFrontEndPort = 0;
inline constexpr uint32_t kMenuSceneSectionMasks = 0x436D18;  // 8 bytes a player
inline constexpr uint32_t kMenuSceneAnimationWords = 0x436D28;
inline constexpr uint32_t kMenuSceneItemWordsA = 0x436D30;
inline constexpr uint32_t kMenuSceneItemWordsB = 0x436D38;
inline constexpr uint32_t kMenuSceneAnimations = 0x436D48;  // 40 bytes a player
inline constexpr uint32_t kMenuSceneAnimationSize = 40;
inline constexpr uint32_t kMenuSceneAngles = 0x1DF4C4;      // 16-bit a player
inline constexpr uint16_t kMenuSceneAngle[2] = {0xB62C, 0xCE96};

// The players' scene records (the saved heading word).
GUEST_DATA(kMenuSceneRecords, 0x436D98, 2 * 20);
// Unlocated: the scene float and word the teardown clears, and the presentation's words and
// bytes the scene writes.
inline constexpr uint32_t kMenuSceneRecordSize = 20;
inline constexpr uint32_t kMenuSceneSavedWord = 16;
GUEST_UNLOCATED_GLOBAL(float, MenuSceneFloat, 12, 0x88530, 0.0f);
GUEST_UNLOCATED_GLOBAL(uint32_t, MenuSceneWord, 12, 0x88534, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, PresentationSceneWord, 16, 0x88010, 0);
GUEST_UNLOCATED_DATA(kPresentationSceneBytes, 16, 0x88014, 2);
GUEST_UNLOCATED_GLOBAL(uint8_t, PresentationTeardownByte, 16, 0x88016, 0);
GUEST_UNLOCATED_DATA(kPresentationLeaveBytes, 16, 0x88018, 2);
GUEST_UNLOCATED_GLOBAL(uint8_t, PresentationSinglePlayer, 16, 0x8801A, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, PresentationOverlayWord, 16, 0x8801C, 0);
// Steps the enter branch has waited for a missing hero since a leave was asked for.
GUEST_UNLOCATED_GLOBAL(int32_t, MenuSceneAbandonCount, 12, 0x8853C, 0);

// Texts and values of the image; the values stand in for the image's data.
GUEST_STAND_IN_TEXT(kMenuSceneSoundName, 12, 0x88540, "menu_open");
// Found in the image: what MenuSceneStep hands FindPackDirectoryEntry.
GUEST_LOCATE(kMenuSceneSoundName, 0, guest::CallArgument(0x6E3A4, 0x532E7, 1, 1).Of(1));
// The pack directory the scene's sound is looked up in (set by whoever loads that pack).
GUEST_UNLOCATED_GLOBAL(uint32_t, MenuSceneSoundDirectory, 12, 0x88538, 0);
GUEST_STAND_IN_VALUE(float, kMenuSceneVolume, 12, 0x88550, 1.0f);

inline constexpr int32_t kMenuSceneFadeStep = 32;
inline constexpr int32_t kMenuSceneFull = 128;
inline constexpr uint8_t kMenuSceneWaitFrames = 3;
inline constexpr uint8_t kMenuSceneLeaveNow = 255;
inline constexpr int32_t kMenuSceneCountdownFrames = 10;
// A leave asked for while the scene still waits for a missing hero abandons the setup after
// this many steps instead of waiting for ever.
inline constexpr int32_t kMenuSceneAbandonSteps = 8;

// The hero's fields the scene uses: the model record and the heading word it saves.
inline constexpr uint32_t kHeroModelRecord = 0x748;
inline constexpr uint32_t kHeroHeadingWord = 4;

bool MenuSceneStep(X86Context& c);
void EnsureTextTables(X86Context& c, bool immediately);

}  // namespace script
