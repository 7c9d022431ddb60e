#pragma once
// The game session: the stretch between the session loop's start of a session and the
// front end's end of it, its state bytes and words, and its per-frame callback, which
// restores the saved settings once, runs the opening modal screens, loads the session pack
// on the first frame and keeps the background movie playing, with an idle timeout.

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/main/loading.h"

namespace mainloop {

inline constexpr uint32_t kStartGameSessionAt = 0x3E9D4;
inline constexpr uint32_t kEndGameSessionAt = 0x3E96D;
inline constexpr uint32_t kIsInGameAt = 0x3E619;
inline constexpr guest::EntryAddress<0x3E74D, guest::Cdecl, void()> kSessionFrameCallbackAt;
inline constexpr uint32_t kGetSessionKindAt = dispatch::TitleEntry(10, 0x810);
inline constexpr uint32_t kIsSessionMovieModeAt = dispatch::TitleEntry(10, 0x811);
inline constexpr uint32_t kSetSessionStayAt = dispatch::TitleEntry(10, 0x812);
inline constexpr uint32_t kPlaySessionMovieAt = dispatch::TitleEntry(10, 0x813);
inline constexpr uint32_t kEndSessionMovieAt = dispatch::TitleEntry(10, 0x814);
inline constexpr uint32_t kStepSaveSetupAt = dispatch::TitleEntry(10, 0x815);
inline constexpr uint32_t kApplyNewestSaveOptionsAt = dispatch::TitleEntry(10, 0x816);

// Routines of other subsystems that the session calls and that no known image address
// locates.
inline constexpr uint32_t kHandleModalScreenResultAt = dispatch::TitleEntry(10, 0x802);  // ()
inline constexpr uint32_t kFrontEndOpenAt = 0x148C2C;  // (flag)
inline constexpr uint32_t kRequestFrontEndScreenAt = dispatch::TitleEntry(30, 0x802);    // (screen)
inline constexpr uint32_t kApplySavedSettingsAt = 0x4709E;  // ReadOptionsFromProgress (settings)
inline constexpr uint32_t kCaptureSessionSettingsAt = 0x45AF8;
inline constexpr uint32_t kRestoreSessionSettingsAt = 0x48ABC;
inline constexpr uint32_t kSetMusicVolumeSettingsAt = 0x46FD9;  // (float)
inline constexpr uint32_t kRefreshMusicChannel2VolumeAt = 0x6CCBA;

struct SessionState {
  char movieName[20];
  int32_t idleFrames;
  int32_t countdown;
  int32_t sequenceLength;
  int32_t sequenceIndex;
  uint8_t kind;
  uint8_t restorePending;
  uint8_t movieMode;
  uint8_t idleArmed;
  uint8_t timedOutUnused;  // the timed-out byte is located on its own (SessionTimedOut)
  uint8_t stay;
  uint8_t starting;
  uint8_t sequencePending;
  uint8_t inGameUnused;  // the in-game byte is located on its own (SessionInGame)
  int8_t saveSetupStep;
};
static_assert(sizeof(SessionState) == 48 && offsetof(SessionState, kind) == 36 &&
              offsetof(SessionState, saveSetupStep) == 45);

GUEST_UNLOCATED_GLOBAL(SessionState, TheSessionState, 10, 0x80040, SessionState{});
GUEST_GLOBAL(uint8_t, SessionTimedOut, 0x2C1070);
GUEST_GLOBAL(uint8_t, SessionInGame, 0x2C1075);
// Title data that the first session clears: set in the image.
GUEST_UNLOCATED_GLOBAL(uint8_t, FirstStartByte, 10, 0x80070, 1);
// Words of other subsystems.
GUEST_UNLOCATED_GLOBAL(uint8_t, FrontEndStateByte, 30, 0x80001, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, SettingsCapturedByte, 16, 0x80010, 0);

// Texts and values of the image. The stand-ins name the two background movies, the level the
// session starts from and the ones it leaves to, the opening screens and the session pack.
GUEST_STAND_IN_TEXT(kSessionMovieMarked, 10, 0x80100, "attract2");
// Found in the image: what SessionFrameCallback hands strcpy.
GUEST_LOCATE(kSessionMovieMarked, 0, guest::CallArgument(0x3E74D, 0x161EB0, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kSessionMovieDefault, 10, 0x80110, "attract1");
GUEST_TABLE_ONLY(kSessionMovieDefault, 0,
                 "StartGameSession hands it or kSessionMovieMarked to one strcpy by the session's kind, and which "
                 "of the two its code takes first (or whether one conditional move chooses them) is its compiler's",
                 "the front end's session asks for its background movie by the stand-in's name, and without a movie "
                 "of that name on the disc none plays behind the menu");
GUEST_STAND_IN_TEXT(kSessionStartDestination, 10, 0x80120, "frontend");
GUEST_VALUE_RULE(kSessionStartDestination, guest::LengthWithin(0, 8, "a level name fits the 9-byte record of the requested level"));
// Found in the image: what StartGameSession hands strcpy last of the calls it makes whatever the
// session's kind (before it, a movie text for each kind, which a compiler may hand to one call or lay
// out after it).
GUEST_LOCATE(kSessionStartDestination, 0, guest::CallArgument(0x3E9D4, 0x161EB0, 1, 1).InTheOrderTheyRun().FromLast().OnEveryPath());
GUEST_STAND_IN_TEXT(kSessionTimeoutDestination, 10, 0x80130, "attract");
GUEST_VALUE_RULE(kSessionTimeoutDestination, guest::LengthWithin(0, 8, "a level name fits the 9-byte record of the requested level"));
// Found in the image: what EndGameSession hands strcpy in the branch that also sets the loading
// display's plain screen (which of the two branches the code holds first is its compiler's).
GUEST_LOCATE(kSessionTimeoutDestination, 0,
             guest::CallArgument(0x3E96D, 0x161EB0, 1, 1).Of(2).BesideStoreTo(guest::AddressOf(LoadingPlainScreen)));
GUEST_STAND_IN_TEXT(kSessionEndDestination, 10, 0x80140, "title");
GUEST_VALUE_RULE(kSessionEndDestination, guest::LengthWithin(0, 8, "a level name fits the 9-byte record of the requested level"));
// Found in the image: what EndGameSession hands strcpy in the other branch.
GUEST_LOCATE(kSessionEndDestination, 0,
             guest::CallArgument(0x3E96D, 0x161EB0, 1, 1).Of(2).ApartFromStoreTo(guest::AddressOf(LoadingPlainScreen)));
GUEST_STAND_IN_TEXT(kSessionCallbackName, 10, 0x80150, "session");
// Found in the image: what StartGameSession hands RegisterFrameCallback.
GUEST_LOCATE(kSessionCallbackName, 0, guest::CallArgument(0x3E9D4, 0x3A8CE, 1, 2).Of(1));
GUEST_STAND_IN_TEXT(kSessionPackName, 10, 0x80160, "frontend");
GUEST_VALUE_RULE(kSessionPackName, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
// Found in the image: what SessionFrameCallback hands LoadPackByName.
GUEST_LOCATE(kSessionPackName, 0, guest::CallArgument(0x3E74D, 0x53940, 1, 0).Of(1));
GUEST_STAND_IN_TEXTS(kSessionScreenNames, 10, 0x80170, 16, "legal", "logo", "intro");
using SessionScreenTable = std::array<uint32_t, 3>;
GUEST_STAND_IN_VALUE(SessionScreenTable, kSessionScreenTable, 10, 0x801A0,
                     (SessionScreenTable{kSessionScreenNames, kSessionScreenNames + 16, kSessionScreenNames + 32}));
// Found in the image: the one table SessionFrameCallback reads and hands the entry of to a call.
GUEST_LOCATE(kSessionScreenTable, 0, guest::TableAddress(0x3E74D, 1).For(guest::kHanded).Of(1));
GUEST_STAND_IN_VALUE(float, kSessionScreenVolume, 10, 0x801B0, 1.0f);
// Found in the image: what SessionFrameCallback hands SetModalScreenVolume.
GUEST_LOCATE(kSessionScreenVolume, 0, guest::CallArgumentWord(0x3E74D, 0x22005, 1, 0).Of(1).Within(0.0, 100.0));

inline constexpr int32_t kSessionIdleTimeoutFrames = 5400;
inline constexpr int32_t kSessionScreenCount = 3;

uint8_t IsInGame();

}  // namespace mainloop

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace mainloop {

inline constexpr guest::Entry<kRequestFrontEndScreenAt, guest::Cdecl,
                              void(int32_t screen)>
    kRequestFrontEndScreen;

}  // namespace mainloop
