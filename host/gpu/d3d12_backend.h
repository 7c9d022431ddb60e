#pragma once
// The Direct3D 12 back end (Windows only): device, flip-model swap chain (the frame fitted to
// the window's shape, window_fit.h), descriptor heaps, root signature, pipeline states, render
// targets at the render scale, the texture cache, read-back, the gamma table, fences and
// submission ids, frame captures and statistics.
// It runs on the render thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/backend.h"

namespace gpu {

struct D3D12Options {
  void* window = nullptr;     // HWND; null: no swap chain (tests render off screen)
  std::function<int()> render_percent;   // 100 when empty
  // Called on every present with the back end as context, after the frame is composed
  // (the shell builds and renders the ImGui frame here, under the UI mutex).
  std::function<void(Context&)> overlay;
  // Replaces the generated vertex (true) or pixel (false) text of every draw; for checks
  // on compilers that take only simple shaders. Empty: the generators' texts.
  std::function<std::string(bool vertex, const struct DrawShaderArgs& args)> shader_texts;
  // Checks once at start whether the device samples a texture bound through a descriptor table,
  // as every textured draw and the present do; one that cannot is named in the log instead of
  // "device ready", and the player is told through tell_player.
  bool check_sampling = false;
  std::function<void(const std::string& text)> tell_player;
  // Given the window's image of every present as it goes to the swap chain (read back just
  // before the present, with the frame fitted and Dear ImGui's frame drawn); for checks of
  // what the window shows. Empty: nothing is read back.
  std::function<void(const ReadBackImage& image)> window_image;
};

class D3D12Backend : public Backend, public Context {
 public:
  explicit D3D12Backend(D3D12Options options);
  ~D3D12Backend() override;

  bool Init(uint32_t width, uint32_t height) override;
  void Clear(const TargetArgs& target, const ClearArgs& args) override;
  void Draw(const TargetArgs& target, const DrawArgs& args) override;
  void CopyRects(const CopyArgs& args) override;
  void Present(const PresentArgs& args) override;
  bool ReadBack(const ResourceHeader& surface, ReadBackImage& out) override;
  void Lock(uint32_t header, const ResourceHeader& surface) override;
  bool TakeFinishedCopy(uint32_t dest) override;
  void ResyncAfterLock(uint32_t header, const ResourceHeader& surface) override;
  void Flush() override;
  void SetGamma(const std::array<uint8_t, 768>& ramp) override;
  void ClearReport(uint32_t index) override;
  bool GetReport(uint32_t index, uint32_t& value) override;
  uint64_t NextSubmissionId() override;
  bool IsDone(uint64_t id) override;
  void Wait(uint64_t id) override;
  uint64_t LastWriter(uint32_t guestAddress) override;
  void WaitForResource(uint32_t guestAddress) override;

  // Context.
  void* Device() override;
  void* CommandList() override;
  void Transition(void* resource, uint32_t before, uint32_t after) override;
  void DeferRelease(void* resource) override;
  uint32_t AllocateDescriptors(uint32_t count) override;
  void ResetState() override;
  void* UploadResource(uint32_t bytes, void** mapped, uint64_t* offset) override;
  void Blit(void* source, void* dest) override;
  bool CompileShader(const std::string& text, const char* entry, const char* profile,
                     std::vector<uint8_t>& blob) override;
  bool Capturing() const override;
  float RenderScale() const override;
  std::pair<uint32_t, uint32_t> WindowSize() const override;
  uint64_t FrameNumber() const override;

  // Uploads a texture through the cache and reads the GPU's copy back (tests).
  bool ReadBackTexture(const TextureDesc& desc, std::span<const uint32_t> palette, ReadBackImage& out);
  // Pipeline states and compiled shaders made so far (statistics, tests).
  size_t PipelineCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Compiles shader text with D3DCompile (loaded at run time from d3dcompiler_47.dll),
// cached by (profile, entry, text). A failure is logged with the text and cached as an
// empty result, a rejected shader.
std::shared_ptr<const std::vector<uint8_t>> CompileShaderCached(const std::string& text, const char* entry,
                                                                const char* profile);
// Shaders the compiler has rejected so far (each key once). While there are any, every
// presented frame logs their count.
size_t RejectedShaderCount();

// Tests: bytecode another compiler made, looked up by CompiledShaderKey(profile, entry,
// text). While a source is installed, CompileShaderCached takes its bytecode instead of
// calling D3DCompile, and a text it lacks counts as rejected. Installing or removing one
// empties the cache. The program never installs one.
using ShaderBytecodeSource = std::function<bool(uint64_t key, std::vector<uint8_t>& bytecode)>;
void SetShaderBytecodeSourceForTests(ShaderBytecodeSource source);

}  // namespace gpu
