#include "title/hud/hud_messages.h"

#include "title/platform/save_device.h"
#include "title/script/entries.h"
#include "title/platform/entries.h"

namespace hud {
namespace {

using guest::Cdecl;

void ShowTimed(X86Context& c, uint32_t text) { script::kShowTimedText(c, text, kHudMessageFrames, -1, 0); }

}  // namespace

// The number's text; a number without a message shows nothing. The shortfall that message 3
// tells of is in the save message number already.
void ShowSaveMessage(X86Context& c, int32_t number) {
  const uint32_t key = number == 1 ? kSaveFailedKey : number == 3 ? kSaveNoSpaceKey : 0;
  if (key == 0) return;
  ShowTimed(c, platform::kLookupOrDefault(c, key));
}
GUEST_ROUTINE(platform::kShowSaveMessageAt, ShowSaveMessage, Cdecl);

// The HUD has no text placed in the world: the message is shown as timed text.
void ShowWorldMessage(X86Context& c, float x, float y, float z, uint32_t text) {
  (void)x;
  (void)y;
  (void)z;
  ShowTimed(c, text);
}
GUEST_ROUTINE(script::kShowWorldMessageAt, ShowWorldMessage, Cdecl);

}  // namespace hud
