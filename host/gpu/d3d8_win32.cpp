#include "host/gpu/d3d12_backend.h"
#include "host/gpu/d3d8.h"

namespace d3d {

std::unique_ptr<gpu::Backend> MakeDefaultBackend(const HostServices& services) {
  gpu::D3D12Options options;
  options.window = services.window;
  options.render_percent = services.render_percent;
  options.overlay = services.overlay;
  options.check_sampling = true;  // the device the program draws on, checked once
  options.tell_player = services.tell_player;
  return std::make_unique<gpu::D3D12Backend>(std::move(options));
}

}  // namespace d3d
