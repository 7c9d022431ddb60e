#pragma once
// The renderer interface the Direct3D 8 layer drives, the records it is driven with, and
// the per-title extension hooks.
//
// The layer calls a gpu::Threaded (render_thread.h), which records every call into a
// batch; the render thread replays the batch on the real renderer, gpu::D3D12Backend.

#include <array>
#include <atomic>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/gpu/resource.h"
#include "host/gpu/state.h"
#include "host/gpu/vertex.h"

namespace gpu {

class Extension;

// Arguments of a clear: rectangles in console pixels of the current target (none = all).
struct ClearArgs {
  uint32_t flags = 0;  // 0xF0 colour, 0x01 depth, 0x02 stencil
  uint32_t color = 0;  // 0xAARRGGBB
  float z = 1.0f;
  uint32_t stencil = 0;
  std::vector<std::array<int32_t, 4>> rects;  // left, top, right, bottom
};

// The render target and depth surface a clear or draw goes to, as recorded.
struct TargetArgs {
  uint32_t color = 0;  // guest surface header address (0 = none)
  uint32_t depth = 0;
  ResourceHeader color_header{};
  ResourceHeader depth_header{};
};

// One draw, with its vertices and indices copied out of guest memory.
struct DrawArgs {
  const StateBlock* state = nullptr;
  uint32_t primitive = 5;
  uint32_t vertex_count = 0;              // vertices in the streams
  std::array<StreamBytes, kVertexInputCount> streams{};
  std::span<const uint16_t> indices;      // empty: not indexed
  // Decoded headers of the textures of stages 0..3 and their palettes (format 11).
  std::array<std::optional<TextureDesc>, kTextureStageCount> textures{};
  std::array<std::span<const uint32_t>, kTextureStageCount> palettes{};
  std::array<uint32_t, kTextureStageCount> texture_headers{};
  // Immediate-mode draws: stream 0 holds 16 float4 registers a vertex, and bit r says
  // register r was written (the draw reads those registers instead of the shader's inputs).
  uint32_t immediate_mask = 0;
  // Attributes given a constant value outside Begin/End (bit r: register r), which feed
  // every vertex of the draw where no stream supplies that register.
  uint32_t constant_mask = 0;
  std::array<std::array<float, 4>, kVertexInputCount> constants{};
  uint32_t scissor_count = 0;
  std::array<std::array<int32_t, 4>, 8> scissors{};
  bool scissor_exclusive = false;
};

struct CopyArgs {
  uint32_t source = 0, dest = 0;  // surface header addresses
  ResourceHeader source_header{}, dest_header{};
};

struct PresentArgs {
  uint32_t surface = 0;  // the back buffer presented
  ResourceHeader header{};
  bool vsync = true;
};

// A surface read back from the GPU into 32-bit 0xAARRGGBB pixels.
struct ReadBackImage {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The renderer's nineteen operations, in this order.
class Backend {
 public:
  virtual ~Backend() = default;                                    // 0 destroy
  virtual bool Init(uint32_t width, uint32_t height) = 0;          // 1 init
  virtual void Clear(const TargetArgs& target, const ClearArgs& args) = 0;  // 2 clear
  virtual void Draw(const TargetArgs& target, const DrawArgs& args) = 0;    // 3 draw
  virtual void CopyRects(const CopyArgs& args) = 0;                // 4 copy rectangles
  virtual void Present(const PresentArgs& args) = 0;               // 5 present
  virtual bool ReadBack(const ResourceHeader& surface, ReadBackImage& out) = 0;  // 6 read back
  // 7 lock: the GPU's contents of a render target written back to its guest memory.
  virtual void Lock(uint32_t header, const ResourceHeader& surface) = 0;
  // 8 take a finished copy: whether an earlier copy into dest has completed.
  virtual bool TakeFinishedCopy(uint32_t dest) = 0;
  // 9 re-sync after a lock: the guest may have written the memory; upload it again.
  virtual void ResyncAfterLock(uint32_t header, const ResourceHeader& surface) = 0;
  virtual void Flush() = 0;                                        // 10 flush
  virtual void SetGamma(const std::array<uint8_t, 768>& ramp) = 0;  // 11 gamma table
  virtual void ClearReport(uint32_t index) = 0;                    // 12 clear a report value
  virtual bool GetReport(uint32_t index, uint32_t& value) = 0;     // 13 get a report
  virtual uint64_t NextSubmissionId() = 0;                         // 14
  virtual bool IsDone(uint64_t id) = 0;                            // 15
  virtual void Wait(uint64_t id) = 0;                              // 16
  virtual uint64_t LastWriter(uint32_t guestAddress) = 0;          // 17
  virtual void WaitForResource(uint32_t guestAddress) = 0;         // 18
};

// Per-title graphics extension: hooks the back end calls during draws and uploads.
struct TextureUpload {
  const TextureDesc* desc = nullptr;
  const FormatInfo* format = nullptr;
  uint32_t face = 0, level = 0;
  uint32_t* pixels = nullptr;  // 0xAARRGGBB
  uint32_t width = 0, height = 0;
  uint32_t pitch = 0;          // bytes
};

class Extension {
 public:
  virtual ~Extension() = default;
  // Computes the per-draw values from the state (before the draw constants are filled).
  virtual void PerDraw(const StateBlock& state) {}
  // XORed into every texture cache key, so a different salt uploads textures again.
  virtual uint64_t TextureKeySalt(const TextureDesc& desc) { return 0; }
  // Sees (and may change) every face and level of a texture before it goes to the GPU.
  virtual void TextureUploaded(const TextureUpload& upload) {}
  // The 16 bytes placed in the draw constants after wvp.
  virtual std::array<float, 4> DrawConstants() const { return {}; }
};

// The process-wide extension the back end calls (set by device creation; null: none).
void SetCurrentExtension(std::shared_ptr<Extension> extension);
std::shared_ptr<Extension> CurrentExtension();

// Set by the shell's capture hotkey or thread; the present that takes it captures a frame.
std::atomic<bool>& FrameCaptureRequest();
// Whether the frame after the given number of presented frames is one that XBE_CAPTURE_FRAME
// asks for: a comma-separated list of frame numbers, counting presented frames from 1 (a
// maintainer's way to capture a frame the title shows only once, such as its first picture).
bool CaptureFrameAfter(uint64_t presented);
// The list as read from the text (read from the environment once by CaptureFrameAfter).
std::vector<uint64_t> ParseCaptureFrames(const char* text);

}  // namespace gpu

namespace gpu {

// What the back end offers an extension during a draw (implemented by the Direct3D 12 back
// end; pointers are the Direct3D 12 interfaces, untyped so this header stays portable).
class Context {
 public:
  virtual ~Context() = default;
  virtual void* Device() = 0;       // ID3D12Device*
  virtual void* CommandList() = 0;  // ID3D12GraphicsCommandList*
  virtual void Transition(void* resource, uint32_t before, uint32_t after) = 0;
  virtual void DeferRelease(void* resource) = 0;  // released once the GPU is past this frame
  virtual uint32_t AllocateDescriptors(uint32_t count) = 0;  // index in the shader-visible heap
  virtual void ResetState() = 0;  // the draw state must be set again before the next draw
  virtual void* UploadResource(uint32_t bytes, void** mapped, uint64_t* offset) = 0;
  virtual void Blit(void* source, void* dest) = 0;
  virtual bool CompileShader(const std::string& text, const char* entry, const char* profile,
                             std::vector<uint8_t>& blob) = 0;
  virtual bool Capturing() const = 0;
  virtual float RenderScale() const = 0;
  virtual std::pair<uint32_t, uint32_t> WindowSize() const = 0;
  virtual uint64_t FrameNumber() const = 0;
};

}  // namespace gpu
