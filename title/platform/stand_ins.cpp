// Stand-ins for platform routines that other families call and whose bodies are not known here:
// each leaves its callers on their "nothing done" path and says so in the log the first time it
// runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

// The copy of the rendered screen that the screen-space particles draw over: none, so they are
// not drawn.
uint32_t QuadScreenCopy() { return 0; }
GUEST_STAND_IN(0x1424ED, QuadScreenCopy, guest::Cdecl);

// The search of the save devices for the title's save: nothing found.
uint8_t FindSaveOnDevices() { return 0; }
GUEST_STAND_IN(kFindSaveOnDevicesAt, FindSaveOnDevices, guest::Cdecl);

// The title's launch wrapper: no other image is launched, and the title goes on.
void LaunchTitle(uint32_t, int32_t) {}
GUEST_STAND_IN(kLaunchTitleAt, LaunchTitle, guest::Cdecl);

}  // namespace
}  // namespace platform
