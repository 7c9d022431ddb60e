#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kScriptEmptyObject = 0x1DF280;

}  // namespace

void RunScriptProperties(X86Context& c, uint32_t object, uint32_t raw) {
  CurrentScriptObject = object;
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kScriptTextBuffer);
  for (int32_t n = 0;; ++n) {
    const uint32_t value = kFindProperty(c, object, kScriptPropertyKey, n);
    if (value == 0) break;
    uint32_t text = value;
    if (raw == 0) {
      // The property text comes from level or saved data: the formatted copy is cut at the
      // buffer's end rather than run past it.
      crt::kSnprintf(c, buffer, kScriptTextBuffer, kScriptPropertyFormat, value);
      memory::Store8(buffer + kScriptTextBuffer - 1, 0);
      text = buffer;
    }
    const uint32_t shared = memory::Load32(kGetSharedScriptSlot(c));
    const uint32_t script = shared ? shared : kScriptEmptyObject;
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(script, 4), script, text);
  }
  CurrentScriptObject = 0;
}
GUEST_ROUTINE(0x5DD5F, RunScriptProperties, Cdecl);

}  // namespace core
