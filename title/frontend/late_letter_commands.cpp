/*
 * Carries out one of three commands chosen by name: a rumble test, raising a front end flag, or a
 * change of screen. The name is compared with table entries 24 bytes apart, and a name that
 * matches none is noted as unanswered.
 */
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_texts.h"
#include "title/platform/entries.h"
#include "title/main/game_session.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

}  // namespace

void RunLateLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t, int32_t number) {
  if (SwfCompare(name, kLateLetterCommandNames) == 0) {
    // The test vibrates even while rumble is switched off.
    const uint32_t rumble = platform::VibrationOption;
    platform::VibrationOption = 1;
    platform::kRequestRumble(c, FrontEndActivePort, kRumbleTestStrength());
    // The saved setting goes back only after the request, which has to be made while the option
    // reads 1; the player's choice is thus kept.
    platform::VibrationOption = rumble;
  } else if (SwfCompare(name, kLateLetterCommandNames + 24) == 0) {
    FrontEndCommandFlag = 1;
  } else if (SwfCompare(name, kLateLetterCommandNames + 48) == 0) {
    // The variable is set on the timeline before the screen given by the command's number is
    // requested.
    kSetVariable(c, timeline, kScreenChangeVariable, kFrontEndSetText, 0);
    mainloop::kRequestFrontEndScreen(c, number);
  } else {
    NoteUnansweredCommand(name, CommandRoute::kLateLetter);
  }
}
GUEST_ROUTINE(kRunLateLetterCommandAt, RunLateLetterCommand, guest::Cdecl);

}  // namespace frontend
