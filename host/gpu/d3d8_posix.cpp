#include "host/gpu/d3d8.h"
#include "host/gpu/null_backend.h"

namespace d3d {

// There is no Direct3D 12 outside Windows: the device runs and draws nothing.
std::unique_ptr<gpu::Backend> MakeDefaultBackend(const HostServices&) {
  return std::make_unique<gpu::NullBackend>();
}

}  // namespace d3d
