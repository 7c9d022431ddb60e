// Stand-ins for HUD routines that other families call and whose bodies are not known here: each
// leaves its callers on their "nothing done" path and says so in the log the first time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/main/hero_table.h"

namespace hud {
namespace {

// The sorted entry of a name in the text-entry list: nothing is entered.
void TextEntryListInsertSorted(uint32_t) {}
GUEST_STAND_IN(mainloop::kTextEntryListInsertSortedAt, TextEntryListInsertSorted, guest::Cdecl);

}  // namespace
}  // namespace hud
