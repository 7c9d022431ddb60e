// The vertex program record's constructor: no attributes (every entry's type is "none"), and
// the program, its resident slot and its instruction count as given.

#include "host/runtime/memory.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"

namespace platform {

uint32_t VertexProgramRecord::Construct(X86Context& c, uint32_t self, uint32_t program, int32_t slot,
                                        uint32_t count) {
  VertexProgramRecord& r = memory::Ref<VertexProgramRecord>(self);
  libs::kMemset(c, self, 0, sizeof(r.attributes));
  r.program = program;
  r.slot = slot;
  r.count = count;
  for (VertexAttribute& a : r.attributes) a.type = 2;
  return self;
}
GUEST_ROUTINE(kVertexProgramRecordConstructAt, VertexProgramRecord::Construct, guest::Thiscall);

}  // namespace platform
