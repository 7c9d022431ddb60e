/*
 * Tears down the front end's buffer set: zeroes two of its words, then frees each nonzero buffer
 * and clears its slot, so a second run frees nothing.
 */
#include "title/frontend/front_end_buffer_set.h"

#include "host/runtime/memory.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {

void FrontEndBufferSet::Destruct(X86Context& c, uint32_t self) {
  FrontEndBufferSet& s = memory::Ref<FrontEndBufferSet>(self);
  s.word36 = 0;
  s.word40 = 0;
  for (uint32_t& buffer : s.buffers) {
    if (buffer == 0) continue;
    core::kMemFreeUncounted(c, buffer);
    buffer = 0;
  }
}
GUEST_ROUTINE(kFrontEndBufferSetDestructAt, FrontEndBufferSet::Destruct, guest::Thiscall);

}  // namespace frontend
