#pragma once
// The Direct3D 8 layer: host overrides of the title's device, state, draw and present
// entry points, and the device state they keep. Every entry takes the GPU mutex.
//
// The title's Direct3D 8 library keeps part of its state in guest memory and the title
// writes it directly: the render-state table, the texture-stage array and the index-data
// word. The layer keeps them up to date in its own setters and reads them at every draw.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "host/gpu/backend.h"
#include "host/gpu/pacing.h"
#include "host/gpu/render_thread.h"
#include "host/runtime/context.h"

namespace d3d {

// The library's index-data word: the data address of the bound index buffer.
inline constexpr uint32_t kIndexDataWord = 0x18C8F4;
// The library's texture-stage array: four stages of 32 words.
inline constexpr uint32_t kTextureStageArray = 0x18C900;
// The library's render-state table, one word per render state 0..165. The image's own
// place for it is not known to us, so the runtime keeps it at the top of its owned guest
// region, where nothing of the image lives; translated code reaches it through this name.
inline constexpr uint32_t kRenderStateTable = 0xFCFF0000;
inline constexpr uint32_t kRenderStateTableCount = 166;
// Vertex-program memory: 136 instruction slots of four words.
inline constexpr uint32_t kProgramSlots = 136;
inline constexpr uint32_t kMaxScissors = 8;
inline constexpr uint32_t kPixelConstantCount = 16;
// Bounds of what one draw may copy out of guest memory.
inline constexpr uint32_t kMaxDrawVertices = 1u << 20;
inline constexpr uint32_t kMaxStride = 1024;

// HRESULTs the entry points answer with.
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kInvalidCall = 0x8876086C;

// Settings and shell services the layer reads; the shell fills them at start-up, tests
// fill their own.
struct DisplaySettings {
  int fps_cap = 60;
  bool vsync = true;
  int render_percent = 100;
};
struct HostServices {
  std::function<DisplaySettings()> settings;
  std::function<void()> first_frame;         // ends the splash
  std::function<bool()> handover_pending;
  std::function<void()> complete_handover;
  // Makes the back end the device runs on; empty: the Direct3D 12 one on Windows (on the
  // window below, at the render percent below, with the overlay on every present), none
  // elsewhere.
  std::function<std::unique_ptr<gpu::Backend>()> make_backend;
  void* window = nullptr;  // HWND of the main window
  // Tells the player of a fault they can mend (a message box); empty: the log alone says it.
  std::function<void(const std::string& text)> tell_player;
  std::function<int()> render_percent;
  std::function<void(gpu::Context&)> overlay;  // the ImGui frame
  // Guest memory for resources and headers (empty: the kernel's contiguous memory for
  // resource data and its pool for headers); free gives an allocation back.
  std::function<uint32_t(uint32_t size, uint32_t alignment)> allocate;
  std::function<void(uint32_t address)> free;
  // The clock and sleep frame pacing uses.
  gpu::FramePacer::Clock clock;
  gpu::FramePacer::Sleep sleep;
};
void SetHostServices(HostServices services);
// What the device uses when no services were set: the shell's, which hvn_gpu_shell installs
// here (the program links it).
void SetDefaultServices(std::function<HostServices()> factory);
// The back end the device runs on when the services name none.
std::unique_ptr<gpu::Backend> MakeDefaultBackend(const HostServices& services);
HostServices& Services();

// The GPU mutex: the Direct3D 8 layer and back-end calls on guest threads.
std::recursive_mutex& GpuMutex();

// The device as the layer keeps it on the title's side.
struct Stream {
  uint32_t buffer = 0;
  uint32_t stride = 0;
};
struct Device {
  uint32_t device_word = 0;  // guest record the title gets as its device
  uint32_t width = 640, height = 480;
  std::array<uint32_t, 2> back_buffers{};
  uint32_t back_index = 0;
  uint32_t depth_surface = 0;
  uint32_t render_target = 0, depth_target = 0;
  uint32_t constant_mode = 0;
  std::array<Stream, gpu::kVertexInputCount> streams{};
  uint32_t index_buffer = 0, base_vertex = 0;
  std::array<uint32_t, gpu::kTextureStageCount> textures{}, palettes{};
  uint32_t scissor_count = 0;
  bool scissor_exclusive = false;
  std::array<std::array<int32_t, 4>, kMaxScissors> scissors{};
  std::array<uint32_t, kProgramSlots * 4> program_memory{};
  std::array<std::array<float, 4>, kPixelConstantCount> pixel_constants{};
  uint32_t frame_count = 0;
  uint32_t push_buffer_size = 0, push_buffer_kickoff = 0;
  bool gamma_pending = false;
  std::array<uint8_t, 768> gamma{};

  // Immediate mode.
  bool in_begin = false;
  uint32_t immediate_primitive = 0;
  uint32_t immediate_mask = 0;  // registers written since Begin
  uint32_t constant_mask = 0;   // registers given a value outside Begin/End
  std::array<std::array<float, 4>, gpu::kVertexInputCount> attributes{};
  std::vector<float> immediate;  // 16 x 4 floats a vertex

  // The state the layer has recorded (title-side mirror of the render thread's).
  gpu::StateBlock state;
  std::array<uint32_t, kRenderStateTableCount> recorded_rs{};
  std::array<std::array<uint32_t, 32>, gpu::kTextureStageCount> recorded_tss{};
  bool tables_recorded = false;
  bool shaders_dirty = true, textures_dirty = true, targets_dirty = true, scissors_dirty = true;
  std::array<gpu::Threaded::StageTexture, gpu::kTextureStageCount> recorded_textures{};

  // Data addresses that have been render targets: a lock of one reads the GPU's image back.
  std::vector<uint32_t> target_data;

  std::unique_ptr<gpu::Threaded> renderer;
  std::unique_ptr<gpu::FramePacer> pacer;
  // A draw's arguments, kept from draw to draw: each draw sets what it hands over.
  gpu::DrawArgs draw_args;
};
// The one device; null before CreateDevice.
Device* CurrentDevice();
// Ends the device and its render thread (tests, between cases).
void DestroyDevice();

// The entry points, as C++ (the guest bindings call these).
uint32_t CreateDevice(uint32_t adapter, uint32_t type, uint32_t window, uint32_t flags,
                      uint32_t parameters, uint32_t deviceWord);
uint32_t GetBackBuffer(int32_t index);
uint32_t GetRenderTarget();
uint32_t GetDepthStencilSurface();
void SetRenderTarget(uint32_t target, uint32_t depth);
void SetConstantMode(uint32_t mode);
void Clear(uint32_t count, uint32_t rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);
uint32_t Swap(uint32_t flags);
// (flags, 768-byte ramp: red, green, blue): the ramp goes to the back end with the next
// Swap; with kGammaImmediate it is applied at once and the frame on screen shown again.
inline constexpr uint32_t kGammaImmediate = 2;
void SetGammaRamp(uint32_t flags, uint32_t ramp);
void SetScissors(uint32_t count, uint32_t exclusive, uint32_t rects);
void GetScissors(uint32_t countOut, uint32_t exclusiveOut, uint32_t rectsOut);
void SetStreamSource(uint32_t stream, uint32_t buffer, uint32_t stride);
void SetIndices(uint32_t buffer, uint32_t baseVertex);
void DrawVertices(uint32_t primitive, uint32_t first, uint32_t count);
void DrawIndexedVertices(uint32_t primitive, uint32_t count, uint32_t indices);
void Begin(uint32_t primitive);
void End();
void SetVertexData4f(uint32_t reg, float x, float y, float z, float w);
void SetTexture(uint32_t stage, uint32_t texture);
void SetPalette(uint32_t stage, uint32_t palette);
void SetVertexShaderConstant1(uint32_t reg, uint32_t data);
void SetVertexShaderConstant4(uint32_t reg, uint32_t data);
void SetVertexConstants(uint32_t reg, uint32_t data, uint32_t registers);
void SetPixelShaderConstant(uint32_t reg, uint32_t data, uint32_t count);
void WriteRegisterImage(uint32_t method, uint32_t value);
void SetRenderState(uint32_t state, uint32_t value);  // states 136..165 (and 149, the z bias)
void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);  // types 22..30
// The library's per-state setters (state 149, the z bias, has none: SetZBias sets it).
inline void SetRenderState136(uint32_t value) { SetRenderState(136, value); }
inline void SetRenderState137(uint32_t value) { SetRenderState(137, value); }
inline void SetRenderState138(uint32_t value) { SetRenderState(138, value); }
inline void SetRenderState139(uint32_t value) { SetRenderState(139, value); }
inline void SetRenderState140(uint32_t value) { SetRenderState(140, value); }
inline void SetRenderState141(uint32_t value) { SetRenderState(141, value); }
inline void SetRenderState142(uint32_t value) { SetRenderState(142, value); }
inline void SetRenderState143(uint32_t value) { SetRenderState(143, value); }
inline void SetRenderState144(uint32_t value) { SetRenderState(144, value); }
inline void SetRenderState145(uint32_t value) { SetRenderState(145, value); }
inline void SetRenderState146(uint32_t value) { SetRenderState(146, value); }
inline void SetRenderState147(uint32_t value) { SetRenderState(147, value); }
inline void SetRenderState148(uint32_t value) { SetRenderState(148, value); }
inline void SetRenderState150(uint32_t value) { SetRenderState(150, value); }
inline void SetRenderState151(uint32_t value) { SetRenderState(151, value); }
inline void SetRenderState152(uint32_t value) { SetRenderState(152, value); }
inline void SetRenderState153(uint32_t value) { SetRenderState(153, value); }
inline void SetRenderState154(uint32_t value) { SetRenderState(154, value); }
inline void SetRenderState155(uint32_t value) { SetRenderState(155, value); }
inline void SetRenderState156(uint32_t value) { SetRenderState(156, value); }
inline void SetRenderState157(uint32_t value) { SetRenderState(157, value); }
inline void SetRenderState158(uint32_t value) { SetRenderState(158, value); }
inline void SetRenderState159(uint32_t value) { SetRenderState(159, value); }
inline void SetRenderState160(uint32_t value) { SetRenderState(160, value); }
inline void SetRenderState161(uint32_t value) { SetRenderState(161, value); }
inline void SetRenderState162(uint32_t value) { SetRenderState(162, value); }
inline void SetRenderState163(uint32_t value) { SetRenderState(163, value); }
inline void SetRenderState164(uint32_t value) { SetRenderState(164, value); }
inline void SetRenderState165(uint32_t value) { SetRenderState(165, value); }
inline void SetTextureStageState22To27(uint32_t stage, uint32_t type, uint32_t value) {
  if (type >= 22 && type <= 27) SetTextureStageState(stage, type, value);
}
inline void SetTextureStageState28(uint32_t stage, uint32_t value) { SetTextureStageState(stage, 28, value); }
inline void SetTextureStageState29(uint32_t stage, uint32_t value) { SetTextureStageState(stage, 29, value); }
inline void SetTextureStageState30(uint32_t stage, uint32_t value) { SetTextureStageState(stage, 30, value); }
void UploadVertexProgram(uint32_t program, uint32_t slot);
void SelectVertexShaderDirect(uint32_t attributes, uint32_t slot);
void SetPixelShaderProgram(uint32_t definition);
void BlockUntilNotBusy(uint32_t resource);
// The GPU's contents of a render-target surface written back to guest memory before the
// title reads it through a lock (no-op for other resources).
void PrepareLock(uint32_t resource);
void SetPushBufferSize(uint32_t size, uint32_t kickoff);
// Vertical blanks since the device was created, at 60 a second.
uint32_t VerticalBlankCount();

// Reference counting of resource headers (bits 0..15 of the common word). The last
// release of a header our library created gives its memory back. Both return the new count.
uint32_t AddRefResource(uint32_t resource);
uint32_t ReleaseResource(uint32_t resource);

// Guest memory for the library's resources (contiguous, as the console's graphics reads
// it) and for their headers.
uint32_t AllocateGuest(uint32_t size, uint32_t alignment);
uint32_t AllocateRecord(uint32_t size);
void FreeGuest(uint32_t address);

}  // namespace d3d
