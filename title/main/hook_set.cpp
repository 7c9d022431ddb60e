// The per-frame step of a set of script hooks: armed entries count down, the set's handler
// (virtual slot 1) sees every armed entry each frame, and finished entries leave gaps that
// the live ones close up.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/entries.h"

namespace mainloop {
namespace {

constexpr uint32_t kHookSetEntries = 22;

uint32_t HookCountdown(uint32_t set, uint32_t i) { return set + 8 + 4 * i; }
uint32_t HookReference(uint32_t set, uint32_t i) { return set + 96 + 20 * i; }

}  // namespace

void ScriptHookSetUpdate(X86Context& c, uint32_t set) {
  bool finished = false;
  memory::Store8(set + 4, 0);
  for (uint32_t i = 0; i < kHookSetEntries; ++i) {
    memory::Store8(set + 4, uint8_t(i));
    const int32_t countdown = int32_t(memory::Load32(HookCountdown(set, i)));
    const uint32_t handler = memory::Load32(memory::Load32(set) + 4);
    if (countdown >= 2) {
      memory::Store32(HookCountdown(set, i), uint32_t(countdown - 1));
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(c, handler, set, HookReference(set, i), 0u);
    } else if (countdown == 0 || countdown == 1) {
      const uint32_t next =
          guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(c, handler, set, HookReference(set, i), 1u);
      memory::Store32(HookCountdown(set, i), next);
      if (int32_t(next) == -1) finished = true;
    }
  }
  memory::Store8(set + 4, 0);
  if (!finished) return;
  int32_t free = -1;
  for (uint32_t i = 0; i < kHookSetEntries; ++i) {
    const int32_t countdown = int32_t(memory::Load32(HookCountdown(set, i)));
    if (countdown == -1) {
      free = int32_t(i);
    } else if (countdown >= 0 && free != -1) {
      memory::Store32(HookCountdown(set, uint32_t(free)), uint32_t(countdown));
      script::kScriptRefDerivedAssign(c, HookReference(set, uint32_t(free)), HookReference(set, i));
      memory::Store32(HookCountdown(set, i), 0xFFFFFFFFu);
      free = int32_t(i);
    }
  }
}
GUEST_ROUTINE(0x1FD49, ScriptHookSetUpdate, guest::Thiscall);

}  // namespace mainloop
