// The timers' virtual tables in the image: each holds one slot (the next table's type word
// follows it), the class's own deleting destructor, the only virtual operation either has.
#include "host/runtime/bind.h"
#include "title/session/timer_objects.h"

namespace session {
namespace {

using Delete = uint32_t(uint32_t self, uint32_t flags);

GUEST_IMAGE_VTABLE(kNamedTimerVtable, "NamedTimer",
                   guest::Slot<guest::Thiscall, Delete>(0, "NamedTimer::DeletingDestructor", 0x646A4));
GUEST_IMAGE_VTABLE(kStopwatchVtable, "Stopwatch",
                   guest::Slot<guest::Thiscall, Delete>(0, "Stopwatch::DeletingDestructor", 0x64687));

}  // namespace
}  // namespace session
