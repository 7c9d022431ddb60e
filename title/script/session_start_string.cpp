// The string routine a session start runs when its start-up string word is set. No routine of
// the title sets that word, so no string ever reaches it; it takes the two words and does
// nothing with them.

#include <cstdint>

#include "host/runtime/bind.h"

namespace script {

void RunSessionStartString(uint32_t text, uint32_t word) {
  (void)text;
  (void)word;
}
GUEST_ROUTINE(0x69464, RunSessionStartString, guest::Cdecl);

}  // namespace script
