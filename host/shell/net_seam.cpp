// Stand-in for the network's socket shutdown until it is part of the build (see the header).
#include "host/shell/service_seams.h"

namespace xnet {
void CloseAllSockets() {}
}  // namespace xnet
