#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_texts.h"
#include "title/platform/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5DF36, Cdecl, void(int32_t port, float strength)> kLateRequestRumble;
constexpr Entry<kSwfSetVariableAt, Thiscall, void(uint32_t self, uint32_t name, uint32_t value, uint8_t update)>
    kLateSetVariable;
constexpr Entry<kRequestFrontEndScreenAt, Cdecl, void(int32_t screen)> kLateRequestScreen;

}  // namespace

void RunLateLetterCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t, int32_t number) {
  if (SwfCompare(name, kLateLetterCommandNames) == 0) {
    // The test vibrates even while rumble is switched off.
    const uint32_t rumble = platform::VibrationOption;
    platform::VibrationOption = 1;
    kLateRequestRumble(c, FrontEndActivePort, kRumbleTestStrength());
    platform::VibrationOption = rumble;
  } else if (SwfCompare(name, kLateLetterCommandNames + 24) == 0) {
    FrontEndCommandFlag = 1;
  } else if (SwfCompare(name, kLateLetterCommandNames + 48) == 0) {
    kLateSetVariable(c, timeline, kScreenChangeVariable, kFrontEndSetText, 0);
    kLateRequestScreen(c, number);
  }
}
GUEST_ROUTINE(kRunLateLetterCommandAt, RunLateLetterCommand, guest::Cdecl);

}  // namespace frontend
