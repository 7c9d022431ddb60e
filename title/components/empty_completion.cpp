// The completion routine the pack reader hands to ReadFileEx: the reads are waited for through
// their records, so the routine has nothing to do.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

void EmptyCompletionRoutine(uint32_t error, uint32_t transferred, uint32_t overlapped) {
  (void)error;
  (void)transferred;
  (void)overlapped;
}
GUEST_ROUTINE(0xEFF60, EmptyCompletionRoutine, guest::Stdcall);

}  // namespace components
