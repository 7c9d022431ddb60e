// Short texts of the main loop: the message a level change shows (copied into the main loop's
// message buffer and handed to the HUD's timed text), the session text a script sets, and the
// follow-up of a finished modal screen.

#include "title/main/messages.h"

#include <string>

#include "host/runtime/memory.h"
#include "title/script/entries.h"
#include "title/script/session_words.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;

}  // namespace

// A longer text is cut to the buffer.
void ShowMessage(X86Context& c, uint32_t text) {
  if (text == 0) return;
  platform::kWStrCopyBounded(c, kMessageBuffer, text, int32_t(kMessageBufferUnits - 1));
  script::kShowTimedText(c, kMessageBuffer, kMessageFrames, -1, 0);
}
GUEST_ROUTINE(0x7208F, ShowMessage, Cdecl);

void SetSessionText(uint32_t text) {
  const std::string copy = memory::ReadGuestCString(text, script::kSessionTextSize - 1);
  memory::WriteGuestCString(script::kSessionText, copy, script::kSessionTextSize);
}
GUEST_ROUTINE(script::kSetSessionTextAt, SetSessionText, Cdecl);

// The pads were left as the screen's own polling saw them: the rumble stops and the
// controllers are read afresh before the game takes them again.
void HandleModalScreenResult(X86Context& c) {
  camera::kStopAllRumble(c);
  platform::kUpdateControllers(c);
}
GUEST_ROUTINE(kHandleModalScreenResultAt, HandleModalScreenResult, Cdecl);

}  // namespace mainloop
