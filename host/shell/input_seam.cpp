// Stand-in for the gamepads' start until they are part of the build (see the header).
#include "host/shell/log.h"
#include "host/shell/service_seams.h"

namespace input {
void Start() { log::Print(log::kInfo, "input: no gamepads in this build"); }
}  // namespace input
