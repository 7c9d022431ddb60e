// The native build has no system link: no sockets are ever opened, so there is nothing to
// close or to bind.
#include "host/net/net.h"

namespace xnet {

Services DefaultServices() { return {}; }
void SetServices(Services) {}
void CloseAllSockets() {}
void ResetForTests() {}
std::span<const EntryPoint> EntryPoints() { return {}; }

}  // namespace xnet
