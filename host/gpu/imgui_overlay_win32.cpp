// Dear ImGui's frame on every present: the shell made the context and feeds it the window's
// messages; the back end builds and renders one frame into the swap chain's image, under
// the UI mutex. This title draws no window of its own in it.

#include <windows.h>
#include <d3d12.h>

#include <imgui.h>
#include <imgui_impl_dx12.h>
#include <imgui_impl_win32.h>

#include "host/gpu/d3d12_backend.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"

namespace gpu {

void RenderImGuiOverlay(Context& context) {
  static ID3D12DescriptorHeap* heap = nullptr;
  static bool failed = false;
  std::lock_guard lock(shell::UiMutex());
  if (failed || ImGui::GetCurrentContext() == nullptr) return;
  auto* device = static_cast<ID3D12Device*>(context.Device());
  auto* list = static_cast<ID3D12GraphicsCommandList*>(context.CommandList());
  if (!heap) {
    D3D12_DESCRIPTOR_HEAP_DESC d{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                 D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    if (FAILED(device->CreateDescriptorHeap(&d, IID_PPV_ARGS(&heap))) ||
        !ImGui_ImplDX12_Init(device, 2, DXGI_FORMAT_B8G8R8A8_UNORM, heap,
                             heap->GetCPUDescriptorHandleForHeapStart(),
                             heap->GetGPUDescriptorHandleForHeapStart())) {
      log::Print(log::kError, "d3d12: Dear ImGui could not start on the device");
      failed = true;
      return;
    }
  }
  ImGui_ImplDX12_NewFrame();
  ImGui_ImplWin32_NewFrame();
  ImGui::NewFrame();
  ImGui::Render();
  list->SetDescriptorHeaps(1, &heap);
  ImGui_ImplDX12_RenderDrawData(ImGui::GetDrawData(), list);
  context.ResetState();
}

}  // namespace gpu
