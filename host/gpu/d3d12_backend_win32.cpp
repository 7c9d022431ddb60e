/*
 * Draws a console's frames through Direct3D 12: colour and depth targets are found by the guest
 * address of their data, textures by a content key, and shaders and pipeline states by hashes of
 * the state that shaped them. Work is recorded into one command list that Open starts and Submit
 * closes, runs and numbers with the next fence value. Two slots of allocators and deferred
 * releases take turns, and Open waits for a slot's earlier submission before using it again. Draw
 * data and descriptors pass through linear rings that drain the GPU when they run out. Present
 * copies the finished target to the window through the gamma table. Init has to succeed first,
 * since drawing calls return at once while `ok` is false.
 */
#include "host/gpu/d3d12_backend.h"

#include <windows.h>
#include <d3d12.h>
#include <d3d12sdklayers.h>
#include <d3dcompiler.h>
#include <dxgi1_6.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "host/gpu/capture.h"
#include "host/gpu/draw_constants.h"
#include "host/gpu/draw_shader_args.h"
#include "host/gpu/pacing.h"
#include "host/gpu/shader_compilers.h"
#include "host/gpu/texture_cache.h"
#include "host/gpu/window_fit.h"
#include "host/runtime/memory.h"
#include "host/shaders/edge_fix.h"
#include "host/shaders/fixed_vertex.h"
#include "host/shaders/hash.h"
#include "host/shaders/keys.h"
#include "host/shaders/pixel_shader.h"
#include "host/shaders/vertex_program.h"
#include "host/shell/log.h"

namespace gpu {
namespace {

// The fields left at zero are the UNKNOWN page property and memory pool, which Direct3D 12
// requires for the default, upload and readback heap types.
D3D12_HEAP_PROPERTIES HeapProps(D3D12_HEAP_TYPE type) {
  D3D12_HEAP_PROPERTIES h{};
  h.Type = type;
  return h;
}

// Owning pointer to a COM object: a copy adds a reference and the destructor gives one back. With
// a copy constructor and assignment declared there are no move operations, so std::move on a Com,
// or on a Target or Texture that holds one, falls back to a copy and the source keeps its
// reference until it dies.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  Com& operator=(const Com& o) {
    if (o.p_) o.p_->AddRef();
    Reset();
    p_ = o.p_;
    return *this;
  }
  ~Com() { Reset(); }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  // For out parameters such as IID_PPV_ARGS. What was held is released before the call runs, so a
  // creation that fails leaves the Com empty rather than holding its old object. The callee's
  // reference is taken over without a further AddRef.
  T** Put() {
    Reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Also the number of command allocators, fence marks, deferred lists and swap chain buffers, and
// the first kFrames slots of the RTV heap belong to those buffers. The CPU can thus record one
// list while the GPU still runs the one before it.
constexpr uint32_t kFrames = 2;
// The RTV, DSV and static SRV heaps are CPU-only. Views are written there once and the SRVs are
// copied into the shader-visible ring for each draw.
constexpr uint32_t kRtvCount = 1024, kDsvCount = 256, kStaticSrvCount = 8192;
constexpr uint32_t kGpuSrvCount = 65536, kGpuSamplerCount = 2048;
// 64 << 20 is 67108864 bytes. A single upload larger than this cannot be served, and Upload
// returns null for it.
constexpr uint64_t kUploadBytes = 64ull << 20;
// Shared by the colour targets, textures, swap chain and read-backs. The copy code counts on its
// four bytes a pixel, and on a little-endian uint32_t reading as 0xAARRGGBB.
constexpr DXGI_FORMAT kColorFormat = DXGI_FORMAT_B8G8R8A8_UNORM;

// Blit of a render target to the swap chain through the gamma table.
const char kBlitHlsl[] =
    "Texture2D<float4> src : register(t0);\n"
    "Texture2D<float4> gam : register(t1);\n"
    "SamplerState smp : register(s0);\n"
    "struct V { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
    "V vs_main(uint id : SV_VertexID) {\n"
    "    V o;\n"
    "    o.uv = float2((id << 1) & 2, id & 2);\n"
    "    o.pos = float4(o.uv * float2(2, -2) + float2(-1, 1), 0, 1);\n"
    "    return o;\n"
    "}\n"
    "float4 ps_main(V i) : SV_Target {\n"
    "    float4 c = src.Sample(smp, i.uv);\n"
    "    float r = gam.Load(int3(int(c.r * 255.0 + 0.5), 0, 0)).r;\n"
    "    float g = gam.Load(int3(int(c.g * 255.0 + 0.5), 0, 0)).g;\n"
    "    float b = gam.Load(int3(int(c.b * 255.0 + 0.5), 0, 0)).b;\n"
    "    return float4(r, g, b, 1);\n"
    "}\n";

// The start's check of the device: the present's vertex step, and a pixel step that only samples
// the image (through the present's root signature, whose table holds it).
const char kSamplingCheckHlsl[] =
    "Texture2D<float4> src : register(t0);\n"
    "SamplerState smp : register(s0);\n"
    "struct V { float4 pos : SV_Position; float2 uv : TEXCOORD0; };\n"
    "V vs_main(uint id : SV_VertexID) {\n"
    "    V o;\n"
    "    o.uv = float2((id << 1) & 2, id & 2);\n"
    "    o.pos = float4(o.uv * float2(2, -2) + float2(-1, 1), 0, 1);\n"
    "    return o;\n"
    "}\n"
    "float4 ps_main(V i) : SV_Target { return src.Sample(smp, i.uv); }\n";

// What the player can do about a device that binds no descriptor tables.
const char kNoDescriptorTablesUnderWine[] =
    "under Wine, Direct3D 12 needs a Vulkan driver with descriptor indexing (VK_EXT_descriptor_indexing), which "
    "this one lacks (Mesa's software driver lavapipe has it from Mesa 23.2 on); scripts/run.sh chooses such a driver, "
    "or VK_ICD_FILENAMES names one";
const char kNoDescriptorTables[] =
    "a graphics driver whose Direct3D 12 binds descriptor tables is needed; updating the graphics driver may help";

// Whether the program runs under Wine, which announces itself through an export of its ntdll.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

using D3DCompileFn = HRESULT(WINAPI*)(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*,
                                      LPCSTR, LPCSTR, UINT, UINT, ID3DBlob**, ID3DBlob**);
using CompilerNameFn = const char*(WINAPI*)();

// Wraps a D3DCompile export in the callable that CompileHlslText works with. A null export gives
// an empty callable, which is how Compilers() tells that a library is missing.
HlslCompileFn ThroughD3DCompile(D3DCompileFn compile) {
  if (!compile) return {};
  return [compile](const std::string& text, const char* entry, const char* profile, std::vector<uint8_t>& bytecode,
                   std::string& messages) {
    Com<ID3DBlob> code, errors;
    HRESULT hr = compile(text.data(), text.size(), nullptr, nullptr, nullptr, entry, profile,
                         D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, code.Put(), errors.Put());
    // The messages are kept on success too, so warnings reach the caller. strnlen stops at the
    // terminator inside the blob, or at the blob's end when there is none, so that the string
    // carries no trailing zero.
    if (errors && errors->GetBufferSize() != 0)
      messages.assign(static_cast<const char*>(errors->GetBufferPointer()),
                      strnlen(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()));
    // A failure always leaves some text in messages: without any from the compiler, the HRESULT is
    // given as an unsigned decimal number.
    if (FAILED(hr) || !code) {
      if (messages.empty()) messages = "refused (" + std::to_string(unsigned(hr)) + ")";
      return false;
    }
    auto* p = static_cast<const uint8_t*>(code->GetBufferPointer());
    bytecode.assign(p, p + code->GetBufferSize());
    return true;
  };
}

// Null for a missing module as well as for a missing export, so callers can pass the result of a
// failed LoadLibrary straight in. The step through void* is there because a direct cast between
// unrelated function pointer types draws compiler warnings.
template <class Fn>
Fn Export(HMODULE m, const char* name) {
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// The system's compiler and the program's own beside the program, loaded once; under Wine
// (whose ntdll names itself) the program's own comes first.
const HlslCompilers& Compilers() {
  // A function-local static is initialised once even when several threads arrive together, so the
  // libraries are loaded and the log line is written a single time. The modules are not freed, as
  // the callables keep pointers into them.
  static const HlslCompilers compilers = [] {
    HlslCompilers c;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    c.ownFirst = ntdll && GetProcAddress(ntdll, "wine_get_version");
    c.system = ThroughD3DCompile(Export<D3DCompileFn>(LoadLibraryW(L"d3dcompiler_47.dll"), "D3DCompile"));
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when the path was cut short, so only a length
    // below MAX_PATH is a whole path. The erase then keeps everything up to and including the last
    // separator: C:\app\game.exe becomes C:\app\.
    std::wstring path(self, n < MAX_PATH ? n : 0);
    path.erase(path.find_last_of(L"\\/") + 1);
    for (const char* ch = kOwnHlslCompilerFile; *ch; ++ch) path += wchar_t(*ch);
    // With the altered search path, the compiler's own dependencies are looked for in its folder
    // rather than in the program's usual search order.
    HMODULE own = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    c.own = ThroughD3DCompile(Export<D3DCompileFn>(own, "D3DCompile"));
    // The name export is optional: without it the log gives the file name alone.
    auto name = Export<CompilerNameFn>(own, "HalvernHlslCompilerName");
    const std::string ownName = std::string(kOwnHlslCompilerFile) + (name ? std::string(" (") + name() + ")" : "");
    if (!c.system && !c.own)
      log::Print(log::kError, "d3d12: neither d3dcompiler_47.dll nor %s is there; nothing can be drawn",
                 kOwnHlslCompilerFile);
    else if (!c.own)
      log::Print(log::kInfo, "d3d12: %s is missing beside the program; shaders compile with the system's compiler only",
                 kOwnHlslCompilerFile);
    else if (c.ownFirst)
      log::Print(log::kInfo, "d3d12: under Wine, shaders compile with %s%s", ownName.c_str(),
                 c.system ? ", then the system's compiler" : "");
    else
      log::Print(log::kInfo, "d3d12: shaders compile with %s%s", c.system ? "the system's compiler, then " : "",
                 ownName.c_str());
    return c;
  }();
  return compilers;
}

// Translates OpenGL-style blend factor numbers, as held in the console's registers, to Direct3D
// 12. An unknown number becomes ONE, so an odd register value still gives a pipeline state the
// device accepts.
D3D12_BLEND Blend(uint32_t gl) {
  switch (gl) {
    case 0: return D3D12_BLEND_ZERO;
    case 1: return D3D12_BLEND_ONE;
    case 0x300: return D3D12_BLEND_SRC_COLOR;
    case 0x301: return D3D12_BLEND_INV_SRC_COLOR;
    case 0x302: return D3D12_BLEND_SRC_ALPHA;
    case 0x303: return D3D12_BLEND_INV_SRC_ALPHA;
    case 0x304: return D3D12_BLEND_DEST_ALPHA;
    case 0x305: return D3D12_BLEND_INV_DEST_ALPHA;
    case 0x306: return D3D12_BLEND_DEST_COLOR;
    case 0x307: return D3D12_BLEND_INV_DEST_COLOR;
    case 0x308: return D3D12_BLEND_SRC_ALPHA_SAT;
    case 0x8001: return D3D12_BLEND_BLEND_FACTOR;
    case 0x8002: return D3D12_BLEND_INV_BLEND_FACTOR;
    case 0x8003: return D3D12_BLEND_BLEND_FACTOR;
    case 0x8004: return D3D12_BLEND_INV_BLEND_FACTOR;
    default: return D3D12_BLEND_ONE;
  }
}
// Direct3D 12 refuses colour factors in the alpha half of a blend description. Since the registers
// hold a single factor for both halves, a colour factor is replaced by its alpha counterpart here:
// SRC_COLOR becomes SRC_ALPHA. Other factors are valid in both places and pass through.
D3D12_BLEND AlphaBlend(D3D12_BLEND b) {
  switch (b) {
    case D3D12_BLEND_SRC_COLOR: return D3D12_BLEND_SRC_ALPHA;
    case D3D12_BLEND_INV_SRC_COLOR: return D3D12_BLEND_INV_SRC_ALPHA;
    case D3D12_BLEND_DEST_COLOR: return D3D12_BLEND_DEST_ALPHA;
    case D3D12_BLEND_INV_DEST_COLOR: return D3D12_BLEND_INV_DEST_ALPHA;
    default: return b;
  }
}
// 0x800A subtracts the destination from the source and 0x800B the other way round. Plain addition,
// 0x8006 in OpenGL, has no case of its own and comes out of the default.
D3D12_BLEND_OP BlendOp(uint32_t gl) {
  switch (gl) {
    case 0x800A: return D3D12_BLEND_OP_SUBTRACT;
    case 0x800B: return D3D12_BLEND_OP_REV_SUBTRACT;
    case 0x8007: return D3D12_BLEND_OP_MIN;
    case 0x8008: return D3D12_BLEND_OP_MAX;
    default: return D3D12_BLEND_OP_ADD;
  }
}
D3D12_COMPARISON_FUNC Compare(uint32_t gl) {
  if (gl < 0x200 || gl > 0x207) return D3D12_COMPARISON_FUNC_ALWAYS;
  return D3D12_COMPARISON_FUNC(D3D12_COMPARISON_FUNC_NEVER + (gl - 0x200));
}
// 0x1E02 and 0x1E03 stop at the ends of the range while 0x8507 and 0x8508 wrap around. Direct3D 12
// names the wrapping pair plainly INCR and DECR, so the two pairs are easily swapped by mistake.
// KEEP covers 0x1E00 and anything unknown.
D3D12_STENCIL_OP StencilOp(uint32_t gl) {
  switch (gl) {
    case 0: return D3D12_STENCIL_OP_ZERO;
    case 0x1E01: return D3D12_STENCIL_OP_REPLACE;
    case 0x1E02: return D3D12_STENCIL_OP_INCR_SAT;
    case 0x1E03: return D3D12_STENCIL_OP_DECR_SAT;
    case 0x150A: return D3D12_STENCIL_OP_INVERT;
    case 0x8507: return D3D12_STENCIL_OP_INCR;
    case 0x8508: return D3D12_STENCIL_OP_DECR;
    default: return D3D12_STENCIL_OP_KEEP;
  }
}
// Texture stage address modes to Direct3D 12. Mode 1 is plain wrapping and shares the default with
// unknown values.
D3D12_TEXTURE_ADDRESS_MODE Address(uint32_t v) {
  switch (v) {
    case 2: return D3D12_TEXTURE_ADDRESS_MODE_MIRROR;
    case 3: return D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    case 4: return D3D12_TEXTURE_ADDRESS_MODE_BORDER;
    case 5: return D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE;
    default: return D3D12_TEXTURE_ADDRESS_MODE_WRAP;
  }
}

// Register-image methods of the fixed raster state.
constexpr uint32_t kMethodBlendEnable = 0x304, kMethodCullEnable = 0x308, kMethodDepthTestEnable = 0x30C;
constexpr uint32_t kMethodStencilEnable = 0x32C, kMethodBlendSrc = 0x344, kMethodBlendDst = 0x348;
constexpr uint32_t kMethodBlendEquation = 0x350, kMethodDepthFunc = 0x354, kMethodColorMask = 0x358;
constexpr uint32_t kMethodDepthMask = 0x35C, kMethodStencilMask = 0x360, kMethodStencilFunc = 0x364;
// The stencil reference is the one method of this list left out of the pipeline key: DrawImpl sets
// it on the command list, so changing it makes no new pipeline.
constexpr uint32_t kMethodStencilRef = 0x368, kMethodStencilFuncMask = 0x36C, kMethodStencilFail = 0x370;
constexpr uint32_t kMethodStencilZFail = 0x374, kMethodStencilZPass = 0x378, kMethodCullFace = 0x39C;
constexpr uint32_t kMethodFrontFace = 0x3A0;

// A surface the guest renders to, kept in Impl::targets under the guest address of its data. The
// image lives on the GPU at host size, the console size times the render scale, and reaches guest
// memory when Lock copies it there.
struct Target {
  Com<ID3D12Resource> res;
  bool depth = false;
  // Kept because the host stores every depth format as 24 bits: DrawImpl needs to know whether the
  // guest's was 16 bits to pick its depth scale.
  uint32_t guest_format = 0;
  uint32_t width = 0, height = 0;          // console pixels
  uint32_t host_width = 0, host_height = 0;
  // The state the resource will be in once everything recorded so far has run, not the one the GPU
  // has reached. To() is what keeps it right, so a barrier on a target should go through To().
  D3D12_RESOURCE_STATES state = D3D12_RESOURCE_STATE_COMMON;
  // Which of the two heaps the index belongs to follows from `depth`. It must not be carried over
  // when an address changes from colour to depth or back.
  uint32_t view = 0;                        // RTV or DSV index
  uint32_t srv = 0;                         // static SRV index
  // The fence value of the submission that last wrote the target, or 0 if nothing has.
  // WaitForResource compares it with the fence.
  uint64_t last_writer = 0;
};

// A texture decoded from guest memory. Between uses it rests in the pixel shader state, which both
// the draws and ReadBackTexture count on.
struct Texture {
  Com<ID3D12Resource> res;
  uint32_t srv = 0;
  // The frame of the last use; TextureFor drops entries that have gone long enough without one.
  uint64_t frame = 0;
};

}  // namespace

struct D3D12Backend::Impl {
  D3D12Options options;
  // Handed to the overlay callback, which works with the public class rather than with Impl.
  D3D12Backend* owner = nullptr;
  Com<IDXGIFactory4> factory;
  Com<ID3D12Device> device;
  Com<ID3D12CommandQueue> queue;
  Com<ID3D12CommandAllocator> allocators[kFrames];
  // The fence value that frees each slot's allocator. It is 0 until the slot's first submission,
  // and the fence starts at 0, so the first waits return at once.
  uint64_t allocator_fence[kFrames] = {};
  uint32_t frame_slot = 0;
  Com<ID3D12GraphicsCommandList> list;
  // True between Open and Submit. Commands may be recorded only then, and both functions do
  // nothing when the list is already in the wanted state, so they can be called freely.
  bool list_open = false;
  Com<ID3D12Fence> fence;
  HANDLE fence_event = nullptr;
  uint64_t fence_value = 0;  // last signalled
  Com<IDXGISwapChain3> swap_chain;
  Com<ID3D12Resource> swap_buffers[kFrames];
  bool tearing = false;
  uint32_t window_width = 0, window_height = 0;
  Com<ID3D12DescriptorHeap> rtv_heap, dsv_heap, static_srv_heap, gpu_srv_heap, gpu_sampler_heap;
  uint32_t rtv_size = 0, dsv_size = 0, srv_size = 0, sampler_size = 0;
  // RTV slots 0 and 1 belong to the swap chain's buffers, and static SRV 0 and 1 to the null
  // texture and the gamma table, hence the starting values. The two gpu_ counters are the ring
  // positions in the shader-visible heaps.
  uint32_t next_rtv = kFrames, next_dsv = 0, next_static_srv = 2, gpu_srv_next = 0, gpu_sampler_next = 0;
  Com<ID3D12RootSignature> root, blit_root;
  Com<ID3D12PipelineState> blit_pso;
  Com<ID3D12Resource> upload;
  // Stays mapped for the life of the backend, so uploads are plain memory writes.
  uint8_t* upload_ptr = nullptr;
  uint64_t upload_next = 0;
  Com<ID3D12Resource> gamma;
  // Matches the state CreateBlit makes the table in, so the first upload needs no barrier.
  D3D12_RESOURCE_STATES gamma_state = D3D12_RESOURCE_STATE_COPY_DEST;
  // Three ramps one after another: red at 0..255, green at 256..511, blue at 512..767.
  std::array<uint8_t, 768> gamma_ramp{};
  bool gamma_dirty = true;
  // References to elements of an unordered_map survive a rehash. TargetFor's callers rely on this
  // when they hold a colour and a depth target at the same time.
  std::unordered_map<uint32_t, Target> targets;
  std::unordered_map<uint64_t, Texture> textures;
  std::unordered_map<uint64_t, Com<ID3D12PipelineState>> pipelines;
  // The bytecode for each key, kept here so that a repeated draw need not build the shader text
  // again. An empty vector stands for a shader the compiler refused.
  std::unordered_map<uint64_t, std::shared_ptr<const std::vector<uint8_t>>> vertex_blobs, pixel_blobs;
  // References that keep resources alive for the GPU. Open drops a slot's list after it has waited
  // for that slot's earlier submission.
  std::vector<Com<ID3D12Resource>> deferred[kFrames];
  std::unordered_map<uint32_t, uint32_t> reports;
  uint64_t frame_number = 0;
  size_t rejected_said = 0;  // the count of refused shaders the log last gave
  std::unique_ptr<FrameCapture> capture;
  uint32_t capture_draws = 0;
  PerfStats perf;
  bool ok = false;
  uint32_t console_width = 640, console_height = 480;

  // Percent to factor, held between 0.25 and 4: 150 gives 1.5 and 1000 gives 4. Without the option
  // the scale is 1. TargetFor reads it when it creates a target, so a change does not resize those
  // already made.
  float Scale() const {
    int p = options.render_percent ? options.render_percent() : 100;
    return float(std::clamp(p, 25, 400)) / 100.0f;
  }
  // Descriptors lie at a device-specific stride, so the position is the heap's start plus the
  // index times the increment Init asked the device for. Dsv and StaticSrv work in the same way.
  D3D12_CPU_DESCRIPTOR_HANDLE Rtv(uint32_t i) const {
    auto h = rtv_heap->GetCPUDescriptorHandleForHeapStart();
    h.ptr += size_t(i) * rtv_size;
    return h;
  }
  D3D12_CPU_DESCRIPTOR_HANDLE Dsv(uint32_t i) const {
    auto h = dsv_heap->GetCPUDescriptorHandleForHeapStart();
    h.ptr += size_t(i) * dsv_size;
    return h;
  }
  D3D12_CPU_DESCRIPTOR_HANDLE StaticSrv(uint32_t i) const {
    auto h = static_srv_heap->GetCPUDescriptorHandleForHeapStart();
    h.ptr += size_t(i) * srv_size;
    return h;
  }

  void Barrier(ID3D12Resource* r, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    // Direct3D 12 rejects a transition between equal states, and this lets callers ask for a state
    // without checking. The list has to be open. All subresources move together, so a resource
    // must be in one state throughout.
    if (before == after) return;
    D3D12_RESOURCE_BARRIER b{};
    b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    b.Transition.pResource = r;
    b.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    b.Transition.StateBefore = before;
    b.Transition.StateAfter = after;
    list->ResourceBarrier(1, &b);
  }
  void To(Target& t, D3D12_RESOURCE_STATES s) {
    Barrier(t.res.get(), t.state, s);
    t.state = s;
  }

  // Blocks until the GPU has passed the given value. The event resets itself after a wait, so it
  // can serve the next one. A value that is never signalled would block for ever, which is why
  // Wait limits the ids it passes on.
  void WaitFence(uint64_t value) {
    if (fence->GetCompletedValue() >= value) return;
    fence->SetEventOnCompletion(value, fence_event);
    WaitForSingleObject(fence_event, INFINITE);
  }

  void Open() {
    if (list_open) return;
    // The order matters: the allocator holds the memory of the commands the GPU may still be
    // reading, and the deferred resources may be named by them, so both are touched only after the
    // slot's last submission has finished.
    WaitFence(allocator_fence[frame_slot]);
    for (auto& r : deferred[frame_slot]) r.Reset();
    deferred[frame_slot].clear();
    allocators[frame_slot]->Reset();
    list->Reset(allocators[frame_slot].get(), nullptr);
    // A reset list forgets its heaps, and descriptor tables can be set only from the heaps bound
    // at that moment. One heap of each of these two types can be bound at a time, so every table
    // comes from this pair.
    ID3D12DescriptorHeap* heaps[] = {gpu_srv_heap.get(), gpu_sampler_heap.get()};
    list->SetDescriptorHeaps(2, heaps);
    list_open = true;
  }

  // Closes and runs the open list; returns its fence value.
  uint64_t Submit() {
    // With nothing open there is nothing to run, and the last value signalled is still the right
    // one to wait for.
    if (!list_open) return fence_value;
    list->Close();
    ID3D12CommandList* lists[] = {list.get()};
    queue->ExecuteCommandLists(1, lists);
    queue->Signal(fence.get(), ++fence_value);
    // The slot just used is marked with its fence value before the turn passes to the other one:
    // with two slots, 0 is followed by 1 and 1 by 0. Recording can go on at once, unless that
    // other slot is still busy.
    allocator_fence[frame_slot] = fence_value;
    frame_slot = (frame_slot + 1) % kFrames;
    list_open = false;
    return fence_value;
  }
  void SubmitAndWait() { WaitFence(Submit()); }

  // Linear upload memory; when it runs out, the GPU is drained and it starts again.
  uint8_t* Upload(uint64_t size, uint64_t align, uint64_t* offset) {
    // Rounds up to the alignment, which must be a power of two: upload_next 300 with align 256
    // gives (300 + 255) & ~255 = 512.
    uint64_t at = (upload_next + align - 1) & ~(align - 1);
    // The GPU reads this memory when the list runs, not when it is recorded, so the start can be
    // overwritten only once everything submitted has finished. A new list is opened afterwards
    // because callers go on to record.
    if (at + size > kUploadBytes) {
      SubmitAndWait();
      Open();
      at = 0;
    }
    // Tested after the drain: `at` is 0 by now, so a request that still does not fit is larger
    // than the whole buffer. Nothing is reserved, and *offset is left as it was.
    if (size > kUploadBytes) return nullptr;
    upload_next = at + size;
    *offset = at;
    return upload_ptr + at;
  }
  // Copies data in and gives its GPU address, or 0 when it could not be placed. The default of 256
  // is the alignment Direct3D 12 demands of constant buffer views; vertices and indices need less
  // and pass 16.
  D3D12_GPU_VIRTUAL_ADDRESS UploadData(const void* data, uint64_t size, uint64_t align = 256) {
    uint64_t offset = 0;
    uint8_t* p = Upload(size, align, &offset);
    if (!p) return 0;
    std::memcpy(p, data, size);
    return upload->GetGPUVirtualAddress() + offset;
  }

  // Copies n descriptors into the shader-visible ring and returns the first's GPU handle.
  D3D12_GPU_DESCRIPTOR_HANDLE GpuSrvs(const D3D12_CPU_DESCRIPTOR_HANDLE* src, uint32_t n) {
    // The table must be contiguous, so a request that does not fit in the rest of the heap starts
    // again at 0 rather than being split. Submitted draws read their descriptors as they execute,
    // hence the wait before slots are overwritten.
    if (gpu_srv_next + n > kGpuSrvCount) {
      SubmitAndWait();
      Open();
      gpu_srv_next = 0;
    }
    auto cpu = gpu_srv_heap->GetCPUDescriptorHandleForHeapStart();
    auto gpu = gpu_srv_heap->GetGPUDescriptorHandleForHeapStart();
    cpu.ptr += size_t(gpu_srv_next) * srv_size;
    gpu.ptr += uint64_t(gpu_srv_next) * srv_size;
    for (uint32_t i = 0; i < n; ++i) {
      auto to = cpu;
      to.ptr += size_t(i) * srv_size;
      // The sources may lie anywhere in the CPU-only heaps, so they are copied one at a time.
      // Copying from a shader-visible heap is not allowed, which is why the lasting views are kept
      // apart from this ring.
      device->CopyDescriptorsSimple(1, to, src[i], D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    }
    gpu_srv_next += n;
    return gpu;
  }
  D3D12_GPU_DESCRIPTOR_HANDLE GpuSamplers(const D3D12_SAMPLER_DESC* descs, uint32_t n) {
    // The same ring scheme over the sampler heap, which is far smaller: 2048 is the most Direct3D
    // 12 allows for a shader-visible one. Samplers are written straight into the ring, with no
    // CPU-only copy kept.
    if (gpu_sampler_next + n > kGpuSamplerCount) {
      SubmitAndWait();
      Open();
      gpu_sampler_next = 0;
    }
    auto cpu = gpu_sampler_heap->GetCPUDescriptorHandleForHeapStart();
    auto gpu = gpu_sampler_heap->GetGPUDescriptorHandleForHeapStart();
    cpu.ptr += size_t(gpu_sampler_next) * sampler_size;
    gpu.ptr += uint64_t(gpu_sampler_next) * sampler_size;
    for (uint32_t i = 0; i < n; ++i) {
      auto to = cpu;
      to.ptr += size_t(i) * sampler_size;
      device->CreateSampler(&descs[i], to);
    }
    gpu_sampler_next += n;
    return gpu;
  }

  bool CreateRootSignatures();
  // A pipeline of the present's root signature over one colour target, of the vertex and pixel
  // steps `text` names vs_main and ps_main.
  bool CreateBlitPipeline(const char* text, Com<ID3D12PipelineState>& out);
  bool CreateBlit();
  // Whether a texture bound through a descriptor table is sampled as it is (below); false also when
  // the check itself cannot be made.
  bool SamplesThroughDescriptorTables();
  Target* TargetFor(const ResourceHeader& h);
  Texture* TextureFor(const TextureDesc& desc, std::span<const uint32_t> palette);
  // A colour image's read-back: CopyForRead records the copy of a resource in the copy-source
  // state into a buffer of its own; FinishRead takes the pixels once the list has run.
  struct PendingRead {
    // Left empty when the buffer could not be created; FinishRead takes that as a failure.
    Com<ID3D12Resource> buffer;
    uint32_t width = 0, height = 0, pitch = 0;
  };
  bool CopyForRead(ID3D12Resource* source, uint32_t width, uint32_t height, PendingRead& read);
  bool FinishRead(PendingRead& read, ReadBackImage& out);
  bool ReadTarget(Target& t, ReadBackImage& out);
  void DrawImpl(const TargetArgs& target, const DrawArgs& args);
  void PresentImpl(const PresentArgs& args);
};

namespace {

// Turns a root signature description into the blob the device wants. An invalid description is
// logged with the runtime's message and gives an empty Com.
Com<ID3DBlob> Serialize(const D3D12_ROOT_SIGNATURE_DESC& desc) {
  Com<ID3DBlob> blob, error;
  if (FAILED(D3D12SerializeRootSignature(&desc, D3D_ROOT_SIGNATURE_VERSION_1, blob.Put(), error.Put()))) {
    log::Print(log::kError, "d3d12: root signature: %s",
               error ? static_cast<const char*>(error->GetBufferPointer()) : "?");
    return {};
  }
  return blob;
}

}  // namespace

bool D3D12Backend::Impl::CreateRootSignatures() {
  // b0 VC, b1 DC, t0..t3, s0..s3.
  D3D12_DESCRIPTOR_RANGE srvRange{D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 4, 0, 0, 0};
  D3D12_DESCRIPTOR_RANGE samplerRange{D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, 4, 0, 0, 0};
  D3D12_ROOT_PARAMETER p[4]{};
  // The positions in this array are the root parameter numbers DrawImpl sets on the list: 0 and 1
  // for the constant buffers, 2 for the textures and 3 for the samplers. Samplers need a table of
  // their own because they live in a separate heap.
  p[0].ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
  p[0].Descriptor.ShaderRegister = 0;
  p[1].ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV;
  p[1].Descriptor.ShaderRegister = 1;
  p[2].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
  p[2].DescriptorTable = {1, &srvRange};
  p[3].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
  p[3].DescriptorTable = {1, &samplerRange};
  for (auto& q : p) q.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
  // The flag allows vertex buffers through an input layout. The blit's signature below goes
  // without it, as its vertex shader works from the vertex number alone.
  D3D12_ROOT_SIGNATURE_DESC desc{4, p, 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT};
  Com<ID3DBlob> blob = Serialize(desc);
  if (!blob || FAILED(device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                                  IID_PPV_ARGS(root.Put()))))
    return false;
  // The blit: t0 (image), t1 (gamma table), one static linear sampler.
  D3D12_DESCRIPTOR_RANGE blitRange{D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 2, 0, 0, 0};
  D3D12_ROOT_PARAMETER bp{};
  bp.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
  bp.DescriptorTable = {1, &blitRange};
  bp.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
  // The sampler is part of the signature, so the blit takes no slot in the sampler ring. Clamping
  // keeps the edge pixels from blending with the opposite side when the image is stretched.
  D3D12_STATIC_SAMPLER_DESC s{};
  s.Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
  s.AddressU = s.AddressV = s.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
  s.MaxLOD = D3D12_FLOAT32_MAX;
  s.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
  D3D12_ROOT_SIGNATURE_DESC bdesc{1, &bp, 1, &s, D3D12_ROOT_SIGNATURE_FLAG_NONE};
  blob = Serialize(bdesc);
  return blob && SUCCEEDED(device->CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                                       IID_PPV_ARGS(blit_root.Put())));
}

bool D3D12Backend::Impl::CreateBlitPipeline(const char* text, Com<ID3D12PipelineState>& out) {
  auto vs = CompileShaderCached(text, "vs_main", "vs_5_0");
  auto ps = CompileShaderCached(text, "ps_main", "ps_5_0");
  // CompileShaderCached hands back an empty vector, not a null pointer, for a refused text, and it
  // has logged the reason already.
  if (vs->empty() || ps->empty()) return false;
  D3D12_GRAPHICS_PIPELINE_STATE_DESC d{};
  d.pRootSignature = blit_root.get();
  d.VS = {vs->data(), vs->size()};
  d.PS = {ps->data(), ps->size()};
  // The description starts from zero, and a zero write mask or sample mask would let no pixel
  // through, so both are set although blending and multisampling are not used. Depth stays off by
  // the same zeroes.
  d.BlendState.RenderTarget[0].RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
  d.SampleMask = ~0u;
  d.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
  d.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;
  d.RasterizerState.DepthClipEnable = TRUE;
  d.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
  d.NumRenderTargets = 1;
  d.RTVFormats[0] = kColorFormat;
  d.SampleDesc.Count = 1;
  return SUCCEEDED(device->CreateGraphicsPipelineState(&d, IID_PPV_ARGS(out.Put())));
}

bool D3D12Backend::Impl::CreateBlit() {
  // The pipeline comes first: Init makes the swap chain only if blit_pso exists.
  if (!CreateBlitPipeline(kBlitHlsl, blit_pso)) return false;
  // The gamma table: 256 x 1 texels of the red, green and blue ramps.
  D3D12_HEAP_PROPERTIES heap = HeapProps(D3D12_HEAP_TYPE_DEFAULT);
  D3D12_RESOURCE_DESC r{};
  r.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  r.Width = 256, r.Height = 1, r.DepthOrArraySize = 1, r.MipLevels = 1;
  r.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  r.SampleDesc.Count = 1;
  if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &r, D3D12_RESOURCE_STATE_COPY_DEST,
                                             nullptr, IID_PPV_ARGS(gamma.Put()))))
    return false;
  device->CreateShaderResourceView(gamma.get(), nullptr, StaticSrv(1));
  // Starts as the identity, with entry i holding i in all three ramps, so colours pass unchanged
  // until SetGamma is called. Marking it dirty makes the first present upload it.
  for (int i = 0; i < 256; ++i) gamma_ramp[i] = gamma_ramp[256 + i] = gamma_ramp[512 + i] = uint8_t(i);
  gamma_dirty = true;
  return true;
}

bool D3D12Backend::Impl::SamplesThroughDescriptorTables() {
  // Four colours, one of each channel's own value, drawn over a target of the texture's size: each
  // pixel's centre samples its own texel's centre, so every pixel reads back as its texel.
  constexpr uint32_t kSide = 2;
  // Read as 0xAARRGGBB: the first texel has red 0x20, green 0x40 and blue 0xC0. Since the channels
  // differ, swapped ones would fail the comparison just as a black image does.
  constexpr uint32_t kTexels[kSide * kSide] = {0xFF2040C0, 0xFFC02040, 0xFF40C020, 0xFF806010};
  Com<ID3D12PipelineState> pso;
  if (!CreateBlitPipeline(kSamplingCheckHlsl, pso)) return false;
  // The texture, the target and the two views, all of the check's own.
  D3D12_HEAP_PROPERTIES heap = HeapProps(D3D12_HEAP_TYPE_DEFAULT);
  D3D12_RESOURCE_DESC r{};
  r.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  r.Width = kSide, r.Height = kSide, r.DepthOrArraySize = 1, r.MipLevels = 1;
  r.Format = kColorFormat;
  r.SampleDesc.Count = 1;
  Com<ID3D12Resource> texture, target;
  if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &r, D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
                                             IID_PPV_ARGS(texture.Put()))))
    return false;
  r.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
  // Creating a target with the clear colour it will be cleared to is the fast path on many
  // devices. This one is not cleared at all: the triangle covers it.
  const D3D12_CLEAR_VALUE clear{kColorFormat, {0, 0, 0, 0}};
  if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &r, D3D12_RESOURCE_STATE_RENDER_TARGET,
                                             &clear, IID_PPV_ARGS(target.Put()))))
    return false;
  Com<ID3D12DescriptorHeap> views, targets;
  // Not shader-visible, because GpuSrvs copies from this heap and a copy source has to be
  // CPU-only.
  D3D12_DESCRIPTOR_HEAP_DESC hd{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
  if (FAILED(device->CreateDescriptorHeap(&hd, IID_PPV_ARGS(views.Put())))) return false;
  hd.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
  if (FAILED(device->CreateDescriptorHeap(&hd, IID_PPV_ARGS(targets.Put())))) return false;
  const D3D12_CPU_DESCRIPTOR_HANDLE view = views->GetCPUDescriptorHandleForHeapStart();
  const D3D12_CPU_DESCRIPTOR_HANDLE rtv = targets->GetCPUDescriptorHandleForHeapStart();
  device->CreateShaderResourceView(texture.get(), nullptr, view);
  device->CreateRenderTargetView(target.get(), nullptr, rtv);

  Open();
  uint64_t offset = 0;
  // Direct3D 12 wants the rows of a texture copy 256 bytes apart and the data itself at a multiple
  // of 512. Two rows of 8 bytes therefore take 512 bytes, at 0 and 256.
  uint8_t* p = Upload(256 * kSide, 512, &offset);
  if (!p) return false;
  for (uint32_t y = 0; y < kSide; ++y) std::memcpy(p + 256 * y, &kTexels[kSide * y], 4 * kSide);
  D3D12_TEXTURE_COPY_LOCATION src{}, dst{};
  src.pResource = upload.get();
  src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
  src.PlacedFootprint = {offset, {kColorFormat, kSide, kSide, 1, 256}};
  dst.pResource = texture.get();
  dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
  list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
  Barrier(texture.get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
  // The table as the present binds it: the image, then the null texture where the gamma table goes.
  const D3D12_CPU_DESCRIPTOR_HANDLE table[2] = {view, StaticSrv(0)};
  const D3D12_GPU_DESCRIPTOR_HANDLE bound = GpuSrvs(table, 2);
  list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
  const D3D12_VIEWPORT vp{0, 0, float(kSide), float(kSide), 0, 1};
  const D3D12_RECT sc{0, 0, LONG(kSide), LONG(kSide)};
  list->RSSetViewports(1, &vp);
  list->RSSetScissorRects(1, &sc);
  list->SetGraphicsRootSignature(blit_root.get());
  list->SetPipelineState(pso.get());
  list->SetGraphicsRootDescriptorTable(0, bound);
  list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  // Pixel 0 has its centre at 0.5 of 2, so its coordinate is 0.25, and 0.25 * 2 = 0.5 is the
  // centre of texel 0. Linear filtering gives that texel full weight there, which is why an exact
  // comparison works.
  list->DrawInstanced(3, 1, 0, 0);
  Barrier(target.get(), D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
  PendingRead read;
  const bool copied = CopyForRead(target.get(), kSide, kSide, read);
  // Waiting serves two ends: the read-back buffer is filled only after the list has run, and the
  // check's own texture, target, pipeline and heaps are released on return, which must not happen
  // while the GPU uses them.
  SubmitAndWait();
  ReadBackImage image;
  if (!copied || !FinishRead(read, image) || image.pixels.size() != kSide * kSide) return false;
  return std::equal(image.pixels.begin(), image.pixels.end(), kTexels);
}

// Finds the host image for a guest surface, or makes one. An entry whose console size or kind no
// longer matches is replaced, and its pixels are not carried over. Null means the header does not
// decode, has no data address, or the resource could not be created. Nothing is recorded here, so
// no list needs to be open.
Target* D3D12Backend::Impl::TargetFor(const ResourceHeader& h) {
  auto desc = DecodeResourceHeader(h);
  if (!desc || h.data == 0) return nullptr;
  auto it = targets.find(h.data);
  const bool depth = FormatTable(desc->format).depth;
  // The host size is not compared, so a target keeps the scale it was made with.
  if (it != targets.end() && it->second.width == desc->width && it->second.height == desc->height &&
      it->second.depth == depth)
    return &it->second;
  Target t;
  t.depth = depth;
  t.guest_format = desc->format;
  t.width = desc->width, t.height = desc->height;
  // At 150 percent 640 x 480 becomes 960 x 720. The floor of 1 matters for tiny surfaces: a width
  // of 1 at 25 percent rounds to 0, which is no valid texture size.
  float scale = Scale();
  t.host_width = std::max(1u, uint32_t(std::lround(desc->width * scale)));
  t.host_height = std::max(1u, uint32_t(std::lround(desc->height * scale)));
  D3D12_HEAP_PROPERTIES heap = HeapProps(D3D12_HEAP_TYPE_DEFAULT);
  D3D12_RESOURCE_DESC r{};
  r.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  r.Width = t.host_width, r.Height = t.host_height, r.DepthOrArraySize = 1, r.MipLevels = 1;
  // Typeless, so that the same memory can have a depth-stencil view for drawing and a colour-like
  // view for sampling. The clear value and the views each have to name a typed format instead.
  r.Format = depth ? DXGI_FORMAT_R24G8_TYPELESS : kColorFormat;
  r.SampleDesc.Count = 1;
  r.Flags = depth ? D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL : D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
  D3D12_CLEAR_VALUE clear{};
  clear.Format = depth ? DXGI_FORMAT_D24_UNORM_S8_UINT : kColorFormat;
  // The usual clear depth, which lets such clears take the fast path. For a colour target this
  // writes into the union that also holds the clear colour.
  clear.DepthStencil.Depth = 1.0f;
  t.state = depth ? D3D12_RESOURCE_STATE_DEPTH_WRITE : D3D12_RESOURCE_STATE_RENDER_TARGET;
  if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &r, t.state, &clear,
                                             IID_PPV_ARGS(t.res.Put())))) {
    log::Print(log::kError, "d3d12: cannot create a %ux%u render target", t.host_width, t.host_height);
    return nullptr;
  }
  if (depth) {
    // A replaced target hands its slot on, so an address that changes size again and again does
    // not use up the heap. If the kind changed, the old index belongs to the other heap and a new
    // one is taken.
    t.view = it != targets.end() && it->second.depth ? it->second.view : next_dsv++ % kDsvCount;
    D3D12_DEPTH_STENCIL_VIEW_DESC v{};
    v.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    v.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
    device->CreateDepthStencilView(t.res.get(), &v, Dsv(t.view));
  } else {
    t.view = it != targets.end() && !it->second.depth ? it->second.view : next_rtv++;
    // Past the end the numbering goes round without touching the swap chain's slots: 1024 gives 2
    // + 1024 % 1022 = 4.
    if (t.view >= kRtvCount) t.view = kFrames + (t.view % (kRtvCount - kFrames));
    device->CreateRenderTargetView(t.res.get(), nullptr, Rtv(t.view));
  }
  t.srv = it != targets.end() ? it->second.srv : next_static_srv++ % kStaticSrvCount;
  D3D12_SHADER_RESOURCE_VIEW_DESC sv{};
  // Shows the 24 depth bits as a value from 0 to 1 in the red channel; the stencil bits are not
  // readable through this view.
  sv.Format = depth ? DXGI_FORMAT_R24_UNORM_X8_TYPELESS : kColorFormat;
  sv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
  sv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
  sv.Texture2D.MipLevels = 1;
  device->CreateShaderResourceView(t.res.get(), &sv, StaticSrv(t.srv));
  // The old resource goes to the deferred list instead of being released on the spot, so a later
  // Open lets it go.
  if (it != targets.end()) deferred[frame_slot].push_back(it->second.res);
  // Assigning into the map keeps the element's address: a pointer got earlier for this guest
  // address now shows the new target.
  Target& placed = targets[h.data] = std::move(t);
  return &placed;
}

// Gives the host texture for a description and palette, decoding and uploading it on the first
// use. The upload is recorded on the open list, so callers open it beforehand. Null means the
// description gave no key or the resource could not be created.
Texture* D3D12Backend::Impl::TextureFor(const TextureDesc& desc, std::span<const uint32_t> palette) {
  std::shared_ptr<Extension> ext = CurrentExtension();
  // The key takes in the palette and the current extension besides the description, so the same
  // texels under another palette become a texture of their own. Zero is kept for "cannot be used".
  uint64_t key = TextureKey(desc, palette, ext.get());
  if (key == 0) return nullptr;
  auto it = textures.find(key);
  if (it != textures.end()) {
    it->second.frame = frame_number;
    return &it->second;
  }
  std::vector<UploadImage> images = PrepareUpload(desc, palette, ext.get());
  if (capture && !images.empty() && !images[0].image.pixels.empty()) {
    char name[48];
    std::snprintf(name, sizeof name, "texture-%08X-%02X", desc.data, desc.format);
    // The slices of a volume are laid one below another in a single picture, hence the height
    // times the depth.
    capture->Image(name, images[0].image.width, images[0].image.height * images[0].image.depth,
                   images[0].image.pixels);
  }
  const uint32_t faces = desc.cube ? 6 : 1;
  Texture t;
  D3D12_HEAP_PROPERTIES heap = HeapProps(D3D12_HEAP_TYPE_DEFAULT);
  D3D12_RESOURCE_DESC r{};
  r.Dimension = desc.depth > 1 ? D3D12_RESOURCE_DIMENSION_TEXTURE3D : D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  r.Width = desc.width, r.Height = desc.height;
  // This one field means depth for a volume and array size otherwise; a cube map is an array of
  // six faces.
  r.DepthOrArraySize = uint16_t(desc.depth > 1 ? desc.depth : faces);
  r.MipLevels = uint16_t(desc.levels);
  r.Format = kColorFormat;
  r.SampleDesc.Count = 1;
  if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &r, D3D12_RESOURCE_STATE_COPY_DEST,
                                             nullptr, IID_PPV_ARGS(t.res.Put()))))
    return nullptr;
  for (const UploadImage& u : images) {
    if (u.image.pixels.empty()) continue;
    // Rows in the upload buffer start at multiples of 256: a row of 400 bytes takes (400 + 255) &
    // ~255 = 512. The source rows are packed, so they are copied one by one below.
    const uint32_t pitch = (u.image.pitch() + 255) & ~255u;
    const uint64_t bytes = uint64_t(pitch) * u.image.height * u.image.depth;
    uint64_t offset = 0;
    uint8_t* p = Upload(bytes, 512, &offset);
    if (!p) continue;
    for (uint32_t row = 0; row < u.image.height * u.image.depth; ++row)
      std::memcpy(p + uint64_t(row) * pitch, &u.image.pixels[size_t(row) * u.image.width], u.image.pitch());
    D3D12_TEXTURE_COPY_LOCATION src{}, dst{};
    src.pResource = upload.get();
    src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    src.PlacedFootprint.Offset = offset;
    src.PlacedFootprint.Footprint = {kColorFormat, u.image.width, u.image.height, u.image.depth, pitch};
    dst.pResource = t.res.get();
    dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    // Subresources run through all levels of one face before the next face: with 5 levels, level 2
    // of face 3 is 2 + 3 * 5 = 17.
    dst.SubresourceIndex = u.level + u.face * desc.levels;
    list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    perf.upload_bytes += bytes;
  }
  // One barrier after all the copies, for the whole texture. From here on it stays in this state,
  // apart from ReadBackTexture, which puts it back.
  Barrier(t.res.get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
  t.srv = next_static_srv++ % kStaticSrvCount;
  if (t.srv < 2) t.srv = next_static_srv++ ;
  D3D12_SHADER_RESOURCE_VIEW_DESC sv{};
  sv.Format = kColorFormat;
  sv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
  if (desc.depth > 1) {
    sv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
    sv.Texture3D.MipLevels = desc.levels;
  } else if (desc.cube) {
    sv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
    sv.TextureCube.MipLevels = desc.levels;
  } else {
    sv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    sv.Texture2D.MipLevels = desc.levels;
  }
  device->CreateShaderResourceView(t.res.get(), &sv, StaticSrv(t.srv));
  t.frame = frame_number;
  ++perf.textures_uploaded;
  // Textures unused for a while give their memory back.
  if (textures.size() > 4096) {
    for (auto i = textures.begin(); i != textures.end();) {
      if (i->second.frame + 120 < frame_number) {
        deferred[frame_slot].push_back(i->second.res);
        i = textures.erase(i);
      } else {
        ++i;
      }
    }
  }
  return &(textures[key] = std::move(t));
}

// The caller has put `source` in the copy-source state and has an open list. Only subresource 0 is
// copied, in the four-byte colour format. The data is not there until the list has run, so
// FinishRead has to come after a wait.
bool D3D12Backend::Impl::CopyForRead(ID3D12Resource* source, uint32_t width, uint32_t height, PendingRead& read) {
  read.width = width, read.height = height;
  // The padded row length is kept in `read`, as FinishRead has to skip the padding: a width of 100
  // has 400 bytes of pixels in rows of 512.
  read.pitch = (width * 4 + 255) & ~255u;
  D3D12_HEAP_PROPERTIES heap = HeapProps(D3D12_HEAP_TYPE_READBACK);
  D3D12_RESOURCE_DESC r{};
  r.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  r.Width = uint64_t(read.pitch) * height;
  r.Height = 1, r.DepthOrArraySize = 1, r.MipLevels = 1;
  r.SampleDesc.Count = 1;
  // Buffers accept no other layout, and a readback heap no other state than the copy destination.
  r.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &r, D3D12_RESOURCE_STATE_COPY_DEST,
                                             nullptr, IID_PPV_ARGS(read.buffer.Put()))))
    return false;
  D3D12_TEXTURE_COPY_LOCATION src{}, dst{};
  src.pResource = source;
  src.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
  dst.pResource = read.buffer.get();
  dst.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
  dst.PlacedFootprint.Footprint = {kColorFormat, width, height, 1, read.pitch};
  list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
  return true;
}

bool D3D12Backend::Impl::FinishRead(PendingRead& read, ReadBackImage& out) {
  if (!read.buffer) return false;
  uint8_t* p = nullptr;
  // Tells the runtime which bytes the CPU will read, so that caches are brought up to date for
  // them.
  D3D12_RANGE range{0, size_t(read.pitch) * read.height};
  if (FAILED(read.buffer->Map(0, &range, reinterpret_cast<void**>(&p)))) return false;
  out.width = read.width, out.height = read.height;
  // The result is packed: rows follow each other without the padding, so pixel (x, y) is at y *
  // width + x.
  out.pixels.resize(size_t(out.width) * out.height);
  for (uint32_t y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[size_t(y) * out.width], p + size_t(y) * read.pitch, out.width * 4);
  // An empty range says the CPU wrote nothing that the GPU would have to see.
  D3D12_RANGE none{0, 0};
  read.buffer->Unmap(0, &none);
  return true;
}

// Reads a colour target at its host size; depth targets are refused. This drains the GPU and
// leaves no list open, so whoever goes on recording has to call Open again.
bool D3D12Backend::Impl::ReadTarget(Target& t, ReadBackImage& out) {
  if (t.depth) return false;
  Open();
  To(t, D3D12_RESOURCE_STATE_COPY_SOURCE);
  PendingRead read;
  const bool copied = CopyForRead(t.res.get(), t.host_width, t.host_height, read);
  // Put back whether or not the copy could be recorded, so the tracked state and the real one stay
  // in step.
  To(t, D3D12_RESOURCE_STATE_RENDER_TARGET);
  SubmitAndWait();
  return copied && FinishRead(read, out);
}

// Everything that may submit the open list (texture uploads, constants, vertices, descriptor
// tables) is done first, and the targets, pipeline and arguments are set on the list last. A draw
// that cannot be made returns quietly along the way, before any of its own state has been set on
// the list.
void D3D12Backend::Impl::DrawImpl(const TargetArgs& target, const DrawArgs& a) {
  const StateBlock& s = *a.state;
  Target* rt = target.color ? TargetFor(target.color_header) : nullptr;
  Target* ds = target.depth ? TargetFor(target.depth_header) : nullptr;
  // A draw needs a colour target that really decodes as colour. Depth is optional: with ds null
  // the pipeline is built without it.
  if (!rt || rt->depth) return;
  Open();
  const bool program = s.RunsVertexProgram();
  VertexSetup setup = PrepareDrawVertices(a);
  const bool edge = DrawUsesEdgeFix(a, setup);
  // Host pixels per console pixel, taken from the target itself and not from Scale(), since the
  // option may have changed after the target was made.
  const float scale = float(rt->host_width) / float(rt->width);

  // The bound textures: render targets are sampled where they are, others go through the cache.
  StageTextureRecords records{};
  DrawConstantInputs in;
  D3D12_CPU_DESCRIPTOR_HANDLE srvs[kTextureStageCount];
  D3D12_SAMPLER_DESC samplers[kTextureStageCount]{};
  for (int n = 0; n < kTextureStageCount; ++n) {
    // Each stage starts with the null texture, so the table is complete even for stages that bind
    // nothing or whose texture cannot be made.
    srvs[n] = StaticSrv(0);
    D3D12_SAMPLER_DESC& sd = samplers[n];
    uint32_t mag = s.StageState(n, 3), min = s.StageState(n, 4), mip = s.StageState(n, 5);
    // One linear filter of the two is enough to make both linear. The mip setting then picks
    // blending between levels (2) or the nearest level, and 0 keeps sampling on the top level
    // through MaxLOD.
    bool linear = mag >= 2 || min >= 2;
    sd.AddressU = Address(s.StageState(n, 0));
    sd.AddressV = Address(s.StageState(n, 1));
    sd.AddressW = Address(s.StageState(n, 2));
    sd.MaxLOD = mip == 0 ? 0.0f : D3D12_FLOAT32_MAX;
    sd.MaxAnisotropy = 1;
    sd.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    sd.Filter = linear ? (mip == 2 ? D3D12_FILTER_MIN_MAG_MIP_LINEAR : D3D12_FILTER_MIN_MAG_LINEAR_MIP_POINT)
                       : D3D12_FILTER_MIN_MAG_MIP_POINT;
    if (!a.textures[n]) continue;
    const TextureDesc& d = *a.textures[n];
    StageTextureRecord& rec = records[n] = TextureRecord(d);
    // Depth textures are compared and not just read: the sampler tests the reference against the
    // stored depth and filters the results. This replaces the filter chosen above.
    if (rec.depth_class) {
      sd.Filter = D3D12_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT;
      sd.ComparisonFunc = D3D12_COMPARISON_FUNC_LESS_EQUAL;
    }
    StageConstantInfo& info = in.stages[n];
    info.bound = true;
    info.width = float(d.width), info.height = float(d.height);
    // A texture at the address of a known target is what the GPU drew there, so it is sampled
    // directly. The sizes have to match, as the memory may since have been given to something
    // else. The targets of this very draw are left out, because a resource cannot be written and
    // sampled at once; such a texture takes the cache's path.
    auto t = targets.find(d.data);
    if (t != targets.end() && t->second.width == d.width && t->second.height == d.height && &t->second != rt &&
        &t->second != ds) {
      Target& tex = t->second;
      // If the target is drawn to later, To() at that draw brings it back to the writable state.
      To(tex, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
      srvs[n] = StaticSrv(tex.srv);
      info.scale = float(tex.host_width) / float(tex.width);
      // How much finer the source is than the target being drawn. A source 1280 wide for 640
      // console pixels, drawn to a target of scale 1, gives 2. The 1.01 leaves room for rounded
      // host sizes, and the spread applies only when the target is smaller than the source in
      // console pixels, which is a reduction.
      float oversize = float(tex.host_width) / (float(tex.width) * scale);
      if (oversize > 1.01f && (rt->width < tex.width || rt->height < tex.height)) {
        rec.flags |= kSpreadSampling;
        info.spread = true;
        info.ratio = oversize;
      }
      continue;
    }
    if (Texture* tex = TextureFor(d, a.palettes[n])) srvs[n] = StaticSrv(tex->srv);
  }

  // Keys, texts and compiled shaders.
  DrawShaderArgs shaderArgs = BuildDrawShaderArgs(s, setup, records, edge);
  const uint64_t psKey = PixelShaderCacheKey(shaderArgs.pixel);
  const bool points = shaderArgs.points;
  // A vertex program is known by a hash of its code, the fixed vertex path by the handle and the
  // state it depends on. The input mask and layout belong to both keys, so the same program with
  // other inputs is another shader.
  uint64_t vsKey =
      program ? VertexProgramShaderKey(VertexProgramHash(*s.vertex_shader), setup.input_mask, setup.layout_word, edge)
              : FixedVertexShaderKey(s.vertex_shader_handle, setup.input_mask, setup.layout_word,
                                     setup.pretransformed, edge, shaderArgs.fixed);
  // The expanded form of a shader differs from the plain one, so points need a key of their own.
  if (points) vsKey = PointExpansionShaderKey(vsKey);
  auto& vsBlob = vertex_blobs[vsKey];
  // Builds the text only when a blob is missing, as the calls below sit behind that test. An
  // option can supply the texts instead of the generators.
  auto text = [&](bool vertex) {
    if (options.shader_texts) return options.shader_texts(vertex, shaderArgs);
    return vertex ? DrawVertexText(shaderArgs) : DrawPixelText(shaderArgs);
  };
  // The counter rises for each shader new to this backend, also when the process-wide cache had it
  // already. A refused shader is stored as an empty vector, so it is not null and is not tried
  // again.
  if (!vsBlob) vsBlob = CompileShaderCached(text(true), "main", "vs_5_0"), ++perf.shaders_compiled;
  auto& psBlob = pixel_blobs[psKey];
  if (!psBlob) psBlob = CompileShaderCached(text(false), "main", "ps_5_0"), ++perf.shaders_compiled;
  // Written before the test for empty bytecode, so a draw dropped for a refused shader still
  // appears in the capture, under its own number.
  if (capture) {
    capture->Line("draw %u: primitive %u, %u vertices, %u indices, target %08X, vs %016llx, ps %016llx%s",
                  capture_draws, a.primitive, a.vertex_count, uint32_t(a.indices.size()), target.color,
                  (unsigned long long)vsKey, (unsigned long long)psKey, edge ? ", edge fix" : "");
    DumpDrawShaders(capture->folder(), capture_draws, shaderArgs);
  }
  ++capture_draws;
  if (vsBlob->empty() || psBlob->empty()) return;

  // The pipeline state.
  auto reg = [&](uint32_t m) { return s.Register(m); };
  // Both the key of the pipeline and the source of its fields: the code below reads these entries
  // by position, so a change of order has to be made in both places. Anything that alters the
  // pipeline must be in here or in the elements hashed after it, or two different states would
  // share one pipeline.
  uint32_t raster[24] = {reg(kMethodBlendEnable), reg(kMethodBlendSrc), reg(kMethodBlendDst),
                         reg(kMethodBlendEquation), reg(kMethodColorMask), reg(kMethodDepthTestEnable),
                         reg(kMethodDepthFunc), reg(kMethodDepthMask), reg(kMethodStencilEnable),
                         reg(kMethodStencilMask), reg(kMethodStencilFunc), reg(kMethodStencilFuncMask),
                         reg(kMethodStencilFail), reg(kMethodStencilZFail), reg(kMethodStencilZPass),
                         reg(kMethodCullEnable), reg(kMethodCullFace), reg(kMethodFrontFace),
                         s.RenderState(149), ds != nullptr, setup.topology_class, 0, setup.input_mask, 0};
  // The shader keys seed the hash. The factor 31 keeps them from cancelling out when both keys are
  // equal, as a bare exclusive-or would.
  uint64_t psoKey = HashKey(raster, sizeof raster, vsKey ^ (psKey * 31));
  for (uint32_t i = 0; i < kVertexInputCount; ++i)
    if (setup.input_mask & (1u << i)) {
      // Formats and offsets are part of the pipeline's input layout. The stride is not: it goes
      // with the vertex buffer view, so it needs no place in the key.
      uint32_t e[3] = {i, setup.elements[i].host_format, setup.elements[i].offset};
      psoKey = HashKey(e, sizeof e, psoKey);
    }
  // The reference stays good while the pipeline is made. If that fails the entry stays empty, so
  // the next draw with this state tries again.
  Com<ID3D12PipelineState>& pso = pipelines[psoKey];
  if (!pso) {
    // Points are drawn a quad an instance: each reads its point's attributes.
    D3D12_INPUT_ELEMENT_DESC elements[kVertexInputCount];
    uint32_t count = 0;
    for (uint32_t i = 0; i < kVertexInputCount; ++i)
      if (setup.input_mask & (1u << i))
        elements[count++] = {"ATTR", i, DXGI_FORMAT(setup.elements[i].host_format), 0, setup.elements[i].offset,
                             points ? D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA
                                    : D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA,
                             points ? 1u : 0u};
    D3D12_GRAPHICS_PIPELINE_STATE_DESC d{};
    d.pRootSignature = root.get();
    d.VS = {vsBlob->data(), vsBlob->size()};
    d.PS = {psBlob->data(), psBlob->size()};
    auto& b = d.BlendState.RenderTarget[0];
    // The numbers index the raster array: 0 to 3 are the blend enable, source factor, destination
    // factor and equation.
    b.BlendEnable = raster[0] != 0;
    b.SrcBlend = Blend(raster[1]);
    b.DestBlend = Blend(raster[2]);
    b.BlendOp = BlendOp(raster[3]);
    b.SrcBlendAlpha = AlphaBlend(b.SrcBlend);
    b.DestBlendAlpha = AlphaBlend(b.DestBlend);
    b.BlendOpAlpha = b.BlendOp;
    // The colour mask holds one byte per channel: A, R, G, B from the top.
    uint32_t mask = raster[4];
    // The lowest bit of each byte decides: 0x01010101 writes all four channels, 0x00010101 leaves
    // alpha alone.
    b.RenderTargetWriteMask = uint8_t(((mask >> 16) & 1 ? D3D12_COLOR_WRITE_ENABLE_RED : 0) |
                                      ((mask >> 8) & 1 ? D3D12_COLOR_WRITE_ENABLE_GREEN : 0) |
                                      (mask & 1 ? D3D12_COLOR_WRITE_ENABLE_BLUE : 0) |
                                      ((mask >> 24) & 1 ? D3D12_COLOR_WRITE_ENABLE_ALPHA : 0));
    d.SampleMask = ~0u;
    d.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
    // A point's quad is never culled and always faces the front, as a point does.
    d.RasterizerState.CullMode = raster[15] == 0 || points ? D3D12_CULL_MODE_NONE
                                 : raster[16] == 0x404     ? D3D12_CULL_MODE_FRONT
                                                           : D3D12_CULL_MODE_BACK;
    // 0x901 is counter-clockwise in OpenGL's numbering, as 0x404 above is the front face. Other
    // values mean clockwise and back.
    d.RasterizerState.FrontCounterClockwise = raster[17] == 0x901 && !points;
    // The render state's bits are taken as a signed number, so a negative bias comes through
    // intact.
    d.RasterizerState.DepthBias = int32_t(raster[18]);
    d.RasterizerState.DepthClipEnable = TRUE;
    // Without a depth target the zeroed fields leave depth and stencil off and the depth format
    // unknown, which matches the missing view. The key holds whether there is one, so the two
    // cases do not mix.
    if (ds) {
      d.DepthStencilState.DepthEnable = raster[5] != 0;
      d.DepthStencilState.DepthFunc = Compare(raster[6]);
      d.DepthStencilState.DepthWriteMask = raster[7] ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
      d.DepthStencilState.StencilEnable = raster[8] != 0;
      d.DepthStencilState.StencilWriteMask = uint8_t(raster[9]);
      d.DepthStencilState.StencilReadMask = uint8_t(raster[11]);
      D3D12_DEPTH_STENCILOP_DESC op{StencilOp(raster[12]), StencilOp(raster[13]), StencilOp(raster[14]),
                                    Compare(raster[10])};
      // The registers hold one set of stencil operations, so both faces of a triangle get the
      // same.
      d.DepthStencilState.FrontFace = d.DepthStencilState.BackFace = op;
      d.DSVFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
    }
    d.InputLayout = {elements, count};
    // This is just the class, lines or triangles; the list sets the exact topology later, and it
    // has to be of the same class.
    d.PrimitiveTopologyType =
        setup.topology_class == 1 ? D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE : D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
    d.NumRenderTargets = 1;
    d.RTVFormats[0] = kColorFormat;
    d.SampleDesc.Count = 1;
    if (FAILED(device->CreateGraphicsPipelineState(&d, IID_PPV_ARGS(pso.Put())))) {
      log::Print(log::kError, "d3d12: pipeline state %016llx could not be made", (unsigned long long)psoKey);
      return;
    }
    ++perf.pipelines_made;
  }
  if (!pso) return;

  // Constants.
  std::shared_ptr<Extension> ext = CurrentExtension();
  if (ext) {
    // Called before the constants are asked for, so that they can reflect this draw's state.
    ext->PerDraw(s);
    in.extension = ext->DrawConstants();
  }
  in.target_width = float(rt->width), in.target_height = float(rt->height);
  // The largest value of the guest's depth format: 2^16 - 1 for 16-bit depth, 2^24 - 1 otherwise
  // and also when there is no depth target.
  in.depth_scale = ds && FormatTable(ds->guest_format).kind == PixelKind::kDepth16 ? 65535.0f : 16777215.0f;
  in.pixels_per_console_pixel = scale;
  in.points = points;
  in.program = program;
  in.pretransformed = setup.pretransformed;
  in.light_types = shaderArgs.fixed.light_types;
  DrawConstants dc;
  FillDrawConstants(s, in, dc);
  // Each draw gets its own copy, since the GPU reads the constants when the list runs and the
  // guest's registers may have changed by then.
  D3D12_GPU_VIRTUAL_ADDRESS vc = UploadData(s.vertex_constants.data(), sizeof s.vertex_constants);
  D3D12_GPU_VIRTUAL_ADDRESS dcAddress = UploadData(&dc, sizeof dc);

  // Geometry.
  uint32_t count = a.indices.empty() ? a.vertex_count : uint32_t(a.indices.size());
  // Primitives Direct3D 12 does not have come back as ones it has, possibly with indices made up
  // for the purpose. From here on prim.indexed decides how to draw, not the guest's indices.
  HostPrimitive prim = ExpandPrimitive(a.primitive, count, a.indices);
  if (setup.vertices.empty() || setup.stride == 0) return;
  // Points: an instance a point, in the order drawn (the indexed ones gathered), each a strip
  // of four vertices.
  uint32_t instances = 1;
  if (points) {
    // Instance data is stepped by instance number and cannot go through an index buffer, so
    // indexed points are first written out in drawing order.
    if (prim.indexed) {
      setup.vertices = GatherIndexedVertices(setup, prim.indices);
      setup.vertex_count = uint32_t(prim.indices.size());
    }
    // Limited to the vertices really there, so no instance reads past the buffer.
    instances = std::min(count, setup.vertex_count);
    // 5 is D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP. Its four vertices make the two triangles of one
    // point's quad.
    prim = {5, false, {}};
    if (instances == 0) return;
  }
  D3D12_VERTEX_BUFFER_VIEW vbv{UploadData(setup.vertices.data(), setup.vertices.size(), 16),
                               uint32_t(setup.vertices.size()), setup.stride};
  // An address of 0 means the upload found no room, and the draw is dropped rather than run with
  // missing data.
  if (!vbv.BufferLocation || !vc || !dcAddress) return;
  D3D12_INDEX_BUFFER_VIEW ibv{};
  if (prim.indexed) {
    if (prim.indices.empty()) return;
    // Indices are 16 bits wide, hence two bytes apiece: 36 indices take 72 bytes.
    ibv = {UploadData(prim.indices.data(), prim.indices.size() * 2, 16), uint32_t(prim.indices.size() * 2),
           DXGI_FORMAT_R16_UINT};
    if (!ibv.BufferLocation) return;
  }
  // The descriptor tables too, before anything of the draw is recorded: a ring that runs out
  // submits the open list and starts a new one, which would lose the targets, the pipeline
  // and the root arguments already set on the old one.
  const D3D12_GPU_DESCRIPTOR_HANDLE srvTable = GpuSrvs(srvs, kTextureStageCount);
  // If this ring runs out after the textures were placed, their table stays valid: the two rings
  // start again separately.
  const D3D12_GPU_DESCRIPTOR_HANDLE samplerTable = GpuSamplers(samplers, kTextureStageCount);

  // Done here and not at the top because one of these targets may last have been sampled, copied
  // or read back. A write needs the render target or depth-write state.
  To(*rt, D3D12_RESOURCE_STATE_RENDER_TARGET);
  if (ds) To(*ds, D3D12_RESOURCE_STATE_DEPTH_WRITE);
  auto rtv = Rtv(rt->view);
  auto dsv = ds ? Dsv(ds->view) : D3D12_CPU_DESCRIPTOR_HANDLE{};
  list->OMSetRenderTargets(1, &rtv, FALSE, ds ? &dsv : nullptr);
  // Changes without a new pipeline. The stencil buffer has 8 bits, so the rest of the register is
  // cut off.
  list->OMSetStencilRef(s.Register(kMethodStencilRef) & 0xFF);
  D3D12_VIEWPORT vp{0, 0, float(rt->host_width), float(rt->host_height), 0, 1};
  list->RSSetViewports(1, &vp);
  D3D12_RECT sc{0, 0, LONG(rt->host_width), LONG(rt->host_height)};
  // Only the first rectangle is used, from console to host pixels: at scale 1.5, 10..100 becomes
  // 15..150. Left and top are limited by the full target before right and bottom are changed, and
  // those are then kept at or beyond them, so the rectangle can be empty but not inverted. With
  // none given, or an exclusive list, the whole target stays open.
  if (a.scissor_count > 0 && !a.scissor_exclusive) {
    const auto& r = a.scissors[0];
    sc.left = std::clamp<LONG>(LONG(std::lround(r[0] * scale)), 0, sc.right);
    sc.top = std::clamp<LONG>(LONG(std::lround(r[1] * scale)), 0, sc.bottom);
    sc.right = std::clamp<LONG>(LONG(std::lround(r[2] * scale)), sc.left, sc.right);
    sc.bottom = std::clamp<LONG>(LONG(std::lround(r[3] * scale)), sc.top, sc.bottom);
  }
  list->RSSetScissorRects(1, &sc);
  list->SetGraphicsRootSignature(root.get());
  list->SetPipelineState(pso.get());
  list->SetGraphicsRootConstantBufferView(0, vc);
  list->SetGraphicsRootConstantBufferView(1, dcAddress);
  list->SetGraphicsRootDescriptorTable(2, srvTable);
  list->SetGraphicsRootDescriptorTable(3, samplerTable);
  // The expanded primitive's number is a D3D topology value already, so it is just cast.
  list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY(prim.topology));
  list->IASetVertexBuffers(0, 1, &vbv);
  if (prim.indexed) {
    list->IASetIndexBuffer(&ibv);
    list->DrawIndexedInstanced(uint32_t(prim.indices.size()), 1, 0, 0, 0);
  } else if (points) {
    list->DrawInstanced(4, instances, 0, 0);
  } else {
    // Limited to the vertices that were prepared, in case the draw asks for more.
    list->DrawInstanced(std::min(count, setup.vertex_count), 1, 0, 0);
  }
  // The open list has no number until it is submitted; Submit will give it fence_value + 1. This
  // has to come after the last step that could submit, or the number would belong to a later list.
  rt->last_writer = fence_value + 1;
  if (ds) ds->last_writer = fence_value + 1;
  ++perf.draws;
}

// Ends the frame: finishes or starts a capture, copies the target to the window and submits.
// Without a window, or when the header gives no colour target, the work is still submitted, so a
// headless run moves on in the same way.
void D3D12Backend::Impl::PresentImpl(const PresentArgs& args) {
  Open();
  Target* t = TargetFor(args.header);
  // The clock by which TextureFor judges a texture's age.
  ++frame_number;
  // Said at the frame after each new refusal, not on every frame: a shader the compiler refuses
  // stays refused, and a line a frame would bury the log.
  if (size_t rejected = RejectedShaderCount(); rejected != rejected_said) {
    rejected_said = rejected;
    if (rejected)
      log::Print(log::kError, "d3d12: %zu shaders rejected by the compiler; the draws that use them are skipped",
                 rejected);
  }
  ++perf.frames;
  if (capture) {
    // Every colour target as the frame left it, then the image presented.
    for (auto& [data, target] : targets) {
      ReadBackImage img;
      // Each read-back submits the list and waits, which is slow but happens only in a captured
      // frame. Open is called after every one, so the next step can record.
      if (&target != t && !target.depth && ReadTarget(target, img)) {
        char name[32];
        std::snprintf(name, sizeof name, "target-%08X", data);
        capture->Image(name, img.width, img.height, img.pixels);
      }
      Open();
    }
    if (t) {
      ReadBackImage img;
      if (ReadTarget(*t, img)) capture->Image("final", img.width, img.height, img.pixels);
      Open();
    }
    capture->Finish();
    capture.reset();
  }
  // exchange takes the request and clears it in one step, so one request gives one capture. It
  // also runs before the frame number is asked about, so no request is left over.
  if (FrameCaptureRequest().exchange(false) || CaptureFrameAfter(frame_number)) {
    // The request is taken here; the frame that follows is traced draw by draw and ends
    // with its final image at the next present.
    capture = std::make_unique<FrameCapture>();
    if (!capture->active()) capture.reset();
    capture_draws = 0;
  }
  if (swap_chain && t && !t->depth) {
    RECT client{};
    if (options.window && GetClientRect(static_cast<HWND>(options.window), &client)) {
      // A minimised window has an empty client area, and the swap chain cannot have a size of 0,
      // so 1 is the least.
      uint32_t w = uint32_t(std::max<LONG>(1, client.right - client.left));
      uint32_t h = uint32_t(std::max<LONG>(1, client.bottom - client.top));
      if (w != window_width || h != window_height) {
        // ResizeBuffers fails while anything still refers to the old buffers. So the GPU finishes
        // first, then the references go, and only then are the buffers resized and their views
        // written again to the same RTV slots.
        SubmitAndWait();
        for (auto& b : swap_buffers) b.Reset();
        swap_chain->ResizeBuffers(kFrames, w, h, kColorFormat, tearing ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0);
        for (uint32_t i = 0; i < kFrames; ++i) {
          swap_chain->GetBuffer(i, IID_PPV_ARGS(swap_buffers[i].Put()));
          device->CreateRenderTargetView(swap_buffers[i].get(), nullptr, Rtv(i));
        }
        window_width = w, window_height = h;
        Open();
      }
    }
    if (gamma_dirty) {
      uint8_t texels[256 * 4];
      for (int i = 0; i < 256; ++i)
        texels[4 * i] = gamma_ramp[i], texels[4 * i + 1] = gamma_ramp[256 + i], texels[4 * i + 2] = gamma_ramp[512 + i],
                   texels[4 * i + 3] = 255;
      uint64_t offset = 0;
      uint8_t* p = Upload(sizeof texels, 512, &offset);
      // If there is no room the table stays marked dirty and the next present tries again.
      if (p) {
        std::memcpy(p, texels, sizeof texels);
        // On the first upload the table is still in the copy state it was made in; later it comes
        // from the shader state. gamma_state tells which.
        Barrier(gamma.get(), gamma_state, D3D12_RESOURCE_STATE_COPY_DEST);
        D3D12_TEXTURE_COPY_LOCATION src{}, dst{};
        src.pResource = upload.get();
        src.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        // 256 texels of 4 bytes make a row of 1024, a multiple of 256 already, so no padding is
        // needed.
        src.PlacedFootprint = {offset, {DXGI_FORMAT_R8G8B8A8_UNORM, 256, 1, 1, 1024}};
        dst.pResource = gamma.get();
        dst.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        list->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
        Barrier(gamma.get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        gamma_state = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        gamma_dirty = false;
      }
    }
    // The table first: a ring that runs out submits the open list (see the draw).
    D3D12_CPU_DESCRIPTOR_HANDLE views[2] = {StaticSrv(t->srv), StaticSrv(1)};
    const D3D12_GPU_DESCRIPTOR_HANDLE viewTable = GpuSrvs(views, 2);
    // Asked for on every present, as the swap chain decides which buffer comes next.
    uint32_t index = swap_chain->GetCurrentBackBufferIndex();
    Barrier(swap_buffers[index].get(), D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
    To(*t, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    auto rtv = Rtv(index);
    list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    // The frame keeps its shape: scaled to fit the window and centred, black around it.
    const float black[4] = {0, 0, 0, 1};
    list->ClearRenderTargetView(rtv, black, 0, nullptr);
    // The console size gives the shape, so the render scale has no influence on it.
    const WindowRect fit = FitToWindow(t->width, t->height, window_width, window_height);
    D3D12_VIEWPORT vp{float(fit.x), float(fit.y), float(fit.width), float(fit.height), 0, 1};
    D3D12_RECT sc{LONG(fit.x), LONG(fit.y), LONG(fit.x + fit.width), LONG(fit.y + fit.height)};
    list->RSSetViewports(1, &vp);
    list->RSSetScissorRects(1, &sc);
    list->SetGraphicsRootSignature(blit_root.get());
    list->SetPipelineState(blit_pso.get());
    list->SetGraphicsRootDescriptorTable(0, viewTable);
    list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // One triangle covers the viewport: vertices 0, 1 and 2 get the positions (-1, 1), (3, 1) and
    // (-1, -3), and the parts outside are clipped. There is no diagonal seam and no vertex buffer.
    list->DrawInstanced(3, 1, 0, 0);
    // Dear ImGui draws over the whole window, in the window's own coordinates (its mouse
    // position is the window's too).
    D3D12_VIEWPORT whole{0, 0, float(window_width), float(window_height), 0, 1};
    D3D12_RECT wholeRect{0, 0, LONG(window_width), LONG(window_height)};
    list->RSSetViewports(1, &whole);
    list->RSSetScissorRects(1, &wholeRect);
    // The list is open here with the window's buffer bound and its viewport set, so the callback
    // can record its draws right away. The buffer leaves the render target state after it.
    if (options.overlay) options.overlay(*owner);
    // A check of what the window shows reads its image back just before the present.
    ID3D12Resource* buffer = swap_buffers[index].get();
    PendingRead read;
    if (options.window_image) {
      Barrier(buffer, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
      CopyForRead(buffer, window_width, window_height, read);
      Barrier(buffer, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PRESENT);
    } else {
      Barrier(buffer, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
    }
    // Back to the state targets usually rest in, so the next frame can draw to it.
    To(*t, D3D12_RESOURCE_STATE_RENDER_TARGET);
    if (options.window_image) {
      // The pixels can be fetched only after the list has run, so this path waits on each frame;
      // the usual one does not.
      SubmitAndWait();
      ReadBackImage image;
      if (FinishRead(read, image)) options.window_image(image);
    } else {
      Submit();
    }
    // Tearing is allowed only with a sync interval of 0 and a swap chain made with the matching
    // flag, so both are checked. Passing the flag otherwise makes Present fail.
    UINT flags = !args.vsync && tearing ? DXGI_PRESENT_ALLOW_TEARING : 0;
    HRESULT hr = swap_chain->Present(args.vsync ? 1 : 0, flags);
    if (FAILED(hr)) log::Print(log::kError, "d3d12: present failed (%08lX)", (unsigned long)hr);
  } else {
    Submit();
  }
  if (PerfStats::Enabled()) perf.MaybeReport(SteadySeconds());
}

namespace {

// Compiled shaders for the whole process, shared between backends. The mutex guards the map, the
// count and the source.
struct CompiledShaders {
  std::mutex mutex;
  std::unordered_map<uint64_t, std::shared_ptr<const std::vector<uint8_t>>> cache;
  size_t rejected = 0;
  ShaderBytecodeSource source;
};

// Made on first use, so it does not depend on the order in which static objects are set up.
CompiledShaders& Compiled() {
  static CompiledShaders compiled;
  return compiled;
}

}  // namespace

// Returns the bytecode for a text, entry and profile, compiling it at most once per key unless two
// threads meet on the same one. The result is never null; an empty vector means the text was
// refused, and that answer is cached too.
std::shared_ptr<const std::vector<uint8_t>> CompileShaderCached(const std::string& text, const char* entry,
                                                                const char* profile) {
  CompiledShaders& compiled = Compiled();
  const uint64_t key = CompiledShaderKey(profile, entry, text);
  ShaderBytecodeSource source;
  {
    // The lock covers the lookup and not the compile, which can take long and would hold up other
    // threads. The source is copied out so that it can be called without the lock.
    std::lock_guard lock(compiled.mutex);
    auto it = compiled.cache.find(key);
    if (it != compiled.cache.end()) return it->second;
    source = compiled.source;
  }
  auto blob = std::make_shared<std::vector<uint8_t>>();
  std::string message;
  if (source) {
    // A source that is set takes the place of the compilers altogether: they are not tried when it
    // has nothing for the key.
    if (!source(key, *blob)) message = "no bytecode was made for this text";
  } else if (CompileHlslText(Compilers(), text, entry, profile, *blob, message) == CompiledBy::kOwn &&
             !Compilers().ownFirst) {
    // Said once in a process, however many shaders it happens to.
    static std::once_flag said;
    std::call_once(said, [] {
      log::Print(log::kInfo, "d3d12: the system's compiler refused a shader; %s compiled it", kOwnHlslCompilerFile);
    });
  }
  std::lock_guard lock(compiled.mutex);
  // If another thread stored the same key in the meantime, its entry stays and is the one
  // returned. The count and the log lines follow `added`, so a refused shader is reported once and
  // not by each thread that compiled it.
  auto [it, added] = compiled.cache.emplace(key, std::move(blob));
  if (added && it->second->empty()) {
    ++compiled.rejected;
    log::Print(log::kError, "d3d12: %s compile failed: %s", profile, message.c_str());
    log::Print(log::kError, "%s", text.c_str());
  }
  return it->second;
}

size_t RejectedShaderCount() {
  std::lock_guard lock(Compiled().mutex);
  return Compiled().rejected;
}

void SetShaderBytecodeSourceForTests(ShaderBytecodeSource source) {
  CompiledShaders& compiled = Compiled();
  std::lock_guard lock(compiled.mutex);
  compiled.source = std::move(source);
  // Cleared with the count, or shaders compiled earlier would be found in the cache and the new
  // source not asked. A backend's own blob maps are not touched by this.
  compiled.cache.clear();
  compiled.rejected = 0;
}

// Creates no device: Init does that, so a failure can be reported by its return value.
D3D12Backend::D3D12Backend(D3D12Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->owner = this;
}

D3D12Backend::~D3D12Backend() {
  // The members are released right after this, and the GPU must no longer be using them. Without a
  // finished Init nothing has been submitted, and the fence may not exist.
  if (impl_->ok) impl_->SubmitAndWait();
  if (impl_->fence_event) CloseHandle(impl_->fence_event);
}

// Creates the device and everything that lasts as long as it. A missing device, queue, heap,
// upload buffer or root signature makes it return false with `ok` unset; a missing blit or swap
// chain is logged and the backend runs without a window.
bool D3D12Backend::Init(uint32_t width, uint32_t height) {
  Impl& m = *impl_;
  m.console_width = width, m.console_height = height;
  const char* debugVar = std::getenv("XBE_D3D12_DEBUG");
  // Set, not empty and not "0" turns it on.
  const bool debug = debugVar && *debugVar && std::string(debugVar) != "0";
  if (debug) {
    Com<ID3D12Debug> d;
    if (SUCCEEDED(D3D12GetDebugInterface(IID_PPV_ARGS(d.Put())))) {
      // Has to come before the device is created: turning the layer on afterwards removes a device
      // that already exists.
      d->EnableDebugLayer();
      log::Print(log::kInfo, "d3d12: debug layer on");
    } else {
      log::Print(log::kError, "d3d12: the debug layer is not installed");
    }
  }
  if (FAILED(CreateDXGIFactory2(debug ? DXGI_CREATE_FACTORY_DEBUG : 0, IID_PPV_ARGS(m.factory.Put())))) {
    log::Print(log::kError, "d3d12: no DXGI factory");
    return false;
  }
  // The default adapter first; if it has no Direct3D 12, the system's software renderer, which is
  // slow but complete.
  if (FAILED(D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(m.device.Put())))) {
    Com<IDXGIAdapter> warp;
    if (FAILED(m.factory->EnumWarpAdapter(IID_PPV_ARGS(warp.Put()))) ||
        FAILED(D3D12CreateDevice(warp.get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(m.device.Put())))) {
      log::Print(log::kError, "d3d12: no Direct3D 12 device could be created");
      return false;
    }
    log::Print(log::kInfo, "d3d12: using the software adapter");
  }
  D3D12_COMMAND_QUEUE_DESC q{};
  q.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
  if (FAILED(m.device->CreateCommandQueue(&q, IID_PPV_ARGS(m.queue.Put())))) return false;
  for (auto& a : m.allocators)
    if (FAILED(m.device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(a.Put())))) return false;
  if (FAILED(m.device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, m.allocators[0].get(), nullptr,
                                         IID_PPV_ARGS(m.list.Put()))))
    return false;
  // A new command list is born open, while Open resets it and expects it closed, as list_open
  // says.
  m.list->Close();
  if (FAILED(m.device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(m.fence.Put())))) return false;
  // Auto-reset and not signalled at first, as WaitFence needs it.
  m.fence_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // RTV and DSV heaps cannot be shader-visible. Of the other three, the static SRV heap is kept
  // CPU-only so that it can be the source of copies.
  auto heap = [&](D3D12_DESCRIPTOR_HEAP_TYPE type, uint32_t n, bool visible, Com<ID3D12DescriptorHeap>& out) {
    D3D12_DESCRIPTOR_HEAP_DESC d{type, n, visible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    return SUCCEEDED(m.device->CreateDescriptorHeap(&d, IID_PPV_ARGS(out.Put())));
  };
  if (!heap(D3D12_DESCRIPTOR_HEAP_TYPE_RTV, kRtvCount, false, m.rtv_heap) ||
      !heap(D3D12_DESCRIPTOR_HEAP_TYPE_DSV, kDsvCount, false, m.dsv_heap) ||
      !heap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kStaticSrvCount, false, m.static_srv_heap) ||
      !heap(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kGpuSrvCount, true, m.gpu_srv_heap) ||
      !heap(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, kGpuSamplerCount, true, m.gpu_sampler_heap))
    return false;
  // The stride of a descriptor differs between devices and between heap types, so it is asked for
  // each of them.
  m.rtv_size = m.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
  m.dsv_size = m.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_DSV);
  m.srv_size = m.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
  m.sampler_size = m.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
  // Static SRV 0 is the null texture of unbound stages.
  D3D12_SHADER_RESOURCE_VIEW_DESC nullView{};
  // With no resource to take them from, the format and dimension have to be spelled out. Reads
  // through such a view give zero.
  nullView.Format = kColorFormat;
  nullView.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
  nullView.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
  nullView.Texture2D.MipLevels = 1;
  m.device->CreateShaderResourceView(nullptr, &nullView, m.StaticSrv(0));
  D3D12_HEAP_PROPERTIES up = HeapProps(D3D12_HEAP_TYPE_UPLOAD);
  D3D12_RESOURCE_DESC r{};
  r.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  r.Width = kUploadBytes, r.Height = 1, r.DepthOrArraySize = 1, r.MipLevels = 1;
  r.SampleDesc.Count = 1;
  r.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  // Upload heaps have to be created in this state and stay in it, so the buffer needs no barriers.
  if (FAILED(m.device->CreateCommittedResource(&up, D3D12_HEAP_FLAG_NONE, &r, D3D12_RESOURCE_STATE_GENERIC_READ,
                                               nullptr, IID_PPV_ARGS(m.upload.Put()))))
    return false;
  // An empty read range: the CPU only writes here. The memory is write-combined, and reading it
  // back would be very slow.
  D3D12_RANGE none{0, 0};
  m.upload->Map(0, &none, reinterpret_cast<void**>(&m.upload_ptr));
  if (!m.CreateRootSignatures()) return false;
  if (!m.CreateBlit()) log::Print(log::kError, "d3d12: the present blit could not be made");
  if (m.options.window && m.blit_pso) {
    Com<IDXGIFactory5> f5;
    BOOL allow = FALSE;
    // An older system lacks the interface or the feature. `tearing` then stays false, and the swap
    // chain is made without the flag.
    if (SUCCEEDED(m.factory->QueryInterface(IID_PPV_ARGS(f5.Put()))) &&
        SUCCEEDED(f5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allow, sizeof allow)))
      m.tearing = allow != FALSE;
    HWND hwnd = static_cast<HWND>(m.options.window);
    RECT client{};
    GetClientRect(hwnd, &client);
    m.window_width = uint32_t(std::max<LONG>(1, client.right - client.left));
    m.window_height = uint32_t(std::max<LONG>(1, client.bottom - client.top));
    DXGI_SWAP_CHAIN_DESC1 sd{};
    sd.Width = m.window_width, sd.Height = m.window_height;
    sd.Format = kColorFormat;
    sd.SampleDesc.Count = 1;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = kFrames;
    sd.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    sd.Flags = m.tearing ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0;
    Com<IDXGISwapChain1> sc1;
    if (SUCCEEDED(m.factory->CreateSwapChainForHwnd(m.queue.get(), hwnd, &sd, nullptr, nullptr, sc1.Put())) &&
        SUCCEEDED(sc1->QueryInterface(IID_PPV_ARGS(m.swap_chain.Put())))) {
      // Stops DXGI from switching to full screen by itself on Alt+Enter.
      m.factory->MakeWindowAssociation(hwnd, DXGI_MWA_NO_ALT_ENTER);
      for (uint32_t i = 0; i < kFrames; ++i) {
        m.swap_chain->GetBuffer(i, IID_PPV_ARGS(m.swap_buffers[i].Put()));
        // Into slots 0 and 1, which the present reaches by the back buffer's index.
        m.device->CreateRenderTargetView(m.swap_buffers[i].get(), nullptr, m.Rtv(i));
      }
    } else {
      log::Print(log::kError, "d3d12: no swap chain for the window");
    }
  }
  // Set before the sampling check, so that the destructor waits for the GPU work the check
  // submits.
  m.ok = true;
  // Every textured draw and the present sample through descriptor tables: a device that cannot
  // would show a black frame for ever, so the start says so, once, and tells the player.
  if (m.options.check_sampling && !m.SamplesThroughDescriptorTables()) {
    const bool wine = UnderWine();
    log::Print(log::kError, "d3d12: this device cannot sample a texture bound through a descriptor table, so every "
               "textured draw comes out black: %s", wine ? kNoDescriptorTablesUnderWine : kNoDescriptorTables);
    log::Print(log::kInfo, "d3d12: device started without textures (%ux%u at %d%%%s)", width, height,
               int(m.Scale() * 100), m.tearing ? ", tearing allowed" : "");
    // Init still returns true after this: the device works apart from textures, and the caller can
    // go on.
    if (m.options.tell_player)
      m.options.tell_player(std::string("The graphics device cannot draw the game's textures, so the game would show "
                                        "nothing but black: ") + (wine ? kNoDescriptorTablesUnderWine : kNoDescriptorTables) +
                            ".");
    return true;
  }
  log::Print(log::kInfo, "d3d12: device ready (%ux%u at %d%%%s)", width, height, int(m.Scale() * 100),
             m.tearing ? ", tearing allowed" : "");
  return true;
}

void D3D12Backend::Clear(const TargetArgs& target, const ClearArgs& args) {
  Impl& m = *impl_;
  if (!m.ok) return;
  m.Open();
  ++m.perf.clears;
  if (m.capture) m.capture->Line("clear: target %08X, flags %X, colour %08X, z %g, stencil %u", target.color,
                                 args.flags, args.color, args.z, args.stencil);
  std::vector<D3D12_RECT> rects;
  // Fills `rects` for one target, in its own host pixels. It runs once for each target, as colour
  // and depth may have different scales. At a scale of 2, 10..20 becomes 20..40, and the clamps
  // keep a rectangle inside the target and its right and bottom from falling before its left and
  // top.
  auto scaled = [&](const Target& t) {
    rects.clear();
    float k = float(t.host_width) / float(t.width);
    for (const auto& r : args.rects) {
      D3D12_RECT d{LONG(std::lround(r[0] * k)), LONG(std::lround(r[1] * k)), LONG(std::lround(r[2] * k)),
                   LONG(std::lround(r[3] * k))};
      d.left = std::clamp<LONG>(d.left, 0, t.host_width), d.right = std::clamp<LONG>(d.right, d.left, t.host_width);
      d.top = std::clamp<LONG>(d.top, 0, t.host_height), d.bottom = std::clamp<LONG>(d.bottom, d.top, t.host_height);
      rects.push_back(d);
    }
  };
  // Bits 0xF0 ask for the colour clear, bit 1 for depth and bit 2 for stencil. Either half is
  // skipped when its header does not decode to a target of that kind.
  if ((args.flags & 0xF0) && target.color) {
    if (Target* t = m.TargetFor(target.color_header); t && !t->depth) {
      m.To(*t, D3D12_RESOURCE_STATE_RENDER_TARGET);
      float c[4];
      ColorToFloats(args.color, c);
      scaled(*t);
      // No rectangles means the whole target. Clears work on the view directly and need no
      // pipeline or bound target.
      m.list->ClearRenderTargetView(m.Rtv(t->view), c, UINT(rects.size()), rects.empty() ? nullptr : rects.data());
      t->last_writer = m.fence_value + 1;
    }
  }
  if ((args.flags & 3) && target.depth) {
    if (Target* t = m.TargetFor(target.depth_header); t && t->depth) {
      m.To(*t, D3D12_RESOURCE_STATE_DEPTH_WRITE);
      D3D12_CLEAR_FLAGS f = D3D12_CLEAR_FLAGS((args.flags & 1 ? D3D12_CLEAR_FLAG_DEPTH : 0) |
                                              (args.flags & 2 ? D3D12_CLEAR_FLAG_STENCIL : 0));
      scaled(*t);
      // Direct3D 12 accepts clear depths from 0 to 1 only.
      m.list->ClearDepthStencilView(m.Dsv(t->view), f, std::clamp(args.z, 0.0f, 1.0f), uint8_t(args.stencil),
                                    UINT(rects.size()), rects.empty() ? nullptr : rects.data());
      t->last_writer = m.fence_value + 1;
    }
  }
}

void D3D12Backend::Draw(const TargetArgs& target, const DrawArgs& args) {
  if (impl_->ok) impl_->DrawImpl(target, args);
}

void D3D12Backend::CopyRects(const CopyArgs& args) {
  Impl& m = *impl_;
  if (!m.ok) return;
  if (m.capture) m.capture->Line("copy: %08X to %08X", args.source, args.dest);
  Target* from = m.TargetFor(args.source_header);
  Target* to = m.TargetFor(args.dest_header);
  // CopyResource takes the whole image and demands equal sizes and formats and two different
  // resources, so any other pair is left alone. Two targets of the same console size can still
  // differ in host size if the render scale changed between them.
  if (!from || !to || from == to || from->depth != to->depth || from->host_width != to->host_width ||
      from->host_height != to->host_height)
    return;
  m.Open();
  m.To(*from, D3D12_RESOURCE_STATE_COPY_SOURCE);
  m.To(*to, D3D12_RESOURCE_STATE_COPY_DEST);
  m.list->CopyResource(to->res.get(), from->res.get());
  // Both go back to the state in which targets of their kind are written.
  D3D12_RESOURCE_STATES rest = from->depth ? D3D12_RESOURCE_STATE_DEPTH_WRITE : D3D12_RESOURCE_STATE_RENDER_TARGET;
  m.To(*from, rest);
  m.To(*to, rest);
  to->last_writer = m.fence_value + 1;
}

void D3D12Backend::Present(const PresentArgs& args) {
  if (impl_->ok) impl_->PresentImpl(args);
}

namespace {
// Nearest samples of a host-sized image at the console size.
void ToConsoleSize(ReadBackImage& img, uint32_t width, uint32_t height) {
  if (img.width == width && img.height == height) return;
  // Each pixel takes the source pixel at the same relative place, rounded down: from 960 to 640
  // wide, x = 2 reads 2 * 960 / 640 = 3.
  std::vector<uint32_t> out(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      out[size_t(y) * width + x] = img.pixels[size_t(y * img.height / height) * img.width + x * img.width / width];
  img.pixels = std::move(out);
  img.width = width, img.height = height;
}
}  // namespace

// Gives a surface's pixels at console size. One the GPU has drawn is read back from there;
// anything else, depth targets too, is decoded from guest memory. The lookup creates no target.
bool D3D12Backend::ReadBack(const ResourceHeader& surface, ReadBackImage& out) {
  Impl& m = *impl_;
  auto desc = DecodeResourceHeader(surface);
  if (!desc) return false;
  auto it = m.ok ? m.targets.find(surface.data) : m.targets.end();
  if (it != m.targets.end() && !it->second.depth) {
    if (!m.ReadTarget(it->second, out)) return false;
    ToConsoleSize(out, it->second.width, it->second.height);
    return true;
  }
  ArgbImage img = ConvertToArgb(*desc, 0, 0, {});
  if (img.pixels.empty()) return false;
  out.width = img.width, out.height = img.height;
  out.pixels = std::move(img.pixels);
  return true;
}

// Brings guest memory up to date before the guest's processor touches a surface: the target's
// pixels are read back, reduced to console size and written to the surface's address. Surfaces
// without a colour target are left as they are, as their memory already holds what there is.
void D3D12Backend::Lock(uint32_t header, const ResourceHeader& surface) {
  Impl& m = *impl_;
  auto desc = DecodeResourceHeader(surface);
  auto it = m.targets.find(surface.data);
  if (!desc || it == m.targets.end() || it->second.depth) return;
  ReadBackImage img;
  if (!m.ReadTarget(it->second, img)) return;
  ToConsoleSize(img, desc->width, desc->height);
  const FormatInfo& f = FormatTable(desc->format);
  if (f.bits != 32) return;  // the title locks only its 32-bit targets
  // A swizzled surface has its texels in an interleaved order and not in rows, so the image is
  // rearranged as a whole and has no pitch.
  if (f.swizzled) {
    std::vector<uint8_t> out(size_t(desc->width) * desc->height * 4);
    Swizzle({reinterpret_cast<const uint8_t*>(img.pixels.data()), out.size()}, desc->width * 4, out, desc->width,
            desc->height, 1, 4);
    memory::CopyToGuest(desc->data, out.data(), out.size());
    return;
  }
  // Row by row, because the guest's pitch may be larger than the width; the bytes between the rows
  // are not touched.
  for (uint32_t y = 0; y < desc->height; ++y)
    memory::CopyToGuest(desc->data + y * desc->pitch, &img.pixels[size_t(y) * desc->width], desc->width * 4);
}

// ReadTarget waits for the GPU itself, so no copy is ever left pending for the caller to collect.
bool D3D12Backend::TakeFinishedCopy(uint32_t dest) { return true; }

void D3D12Backend::ResyncAfterLock(uint32_t header, const ResourceHeader& surface) { NoteTextureChange(surface.data); }

void D3D12Backend::Flush() {
  if (impl_->ok) impl_->SubmitAndWait();
}

// The ramp is only stored here; the next present uploads it, as that is where the table is used.
// Several calls in a frame cost one upload.
void D3D12Backend::SetGamma(const std::array<uint8_t, 768>& ramp) {
  impl_->gamma_ramp = ramp;
  impl_->gamma_dirty = true;
}

void D3D12Backend::ClearReport(uint32_t index) { impl_->reports[index] = 0; }

// An index that was never cleared reads as 0, and the call always succeeds.
bool D3D12Backend::GetReport(uint32_t index, uint32_t& value) {
  auto it = impl_->reports.find(index);
  value = it == impl_->reports.end() ? 0 : it->second;
  return true;
}

// The number the open list will get when it is submitted, so work recorded now is done once this
// id is.
uint64_t D3D12Backend::NextSubmissionId() { return impl_->fence_value + 1; }

// Without a working device everything counts as done, so that no caller waits for ever.
bool D3D12Backend::IsDone(uint64_t id) { return !impl_->ok || impl_->fence->GetCompletedValue() >= id; }

void D3D12Backend::Wait(uint64_t id) {
  Impl& m = *impl_;
  if (!m.ok) return;
  // An id above the last signalled value belongs to the list still being recorded, which has to be
  // submitted before it can finish. The min then guards against ids beyond even that: with 7
  // signalled and 20 asked for, the submission makes it 8 and the wait is for 8.
  if (id > m.fence_value) m.Submit();
  m.WaitFence(std::min(id, m.fence_value));
}

// 0 for an address that is no target, or one nothing has written. Submissions are numbered from 1,
// so 0 is free for this.
uint64_t D3D12Backend::LastWriter(uint32_t guestAddress) {
  auto it = impl_->targets.find(guestAddress);
  return it == impl_->targets.end() ? 0 : it->second.last_writer;
}

void D3D12Backend::WaitForResource(uint32_t guestAddress) {
  uint64_t id = LastWriter(guestAddress);
  if (id && !IsDone(id)) Wait(id);
}

void* D3D12Backend::Device() { return impl_->device.get(); }
// Opens the list if need be, so the pointer can be recorded to at once. It should be asked for
// again after anything that submits.
void* D3D12Backend::CommandList() {
  impl_->Open();
  return impl_->list.get();
}
// For resources the caller keeps track of. A Target's recorded state is not updated here, so
// targets have to go through To().
void D3D12Backend::Transition(void* resource, uint32_t before, uint32_t after) {
  impl_->Open();
  impl_->Barrier(static_cast<ID3D12Resource*>(resource), D3D12_RESOURCE_STATES(before), D3D12_RESOURCE_STATES(after));
}
void D3D12Backend::DeferRelease(void* resource) {
  auto* r = static_cast<ID3D12Resource*>(resource);
  // The reference added here is owned by `held`, and the list takes another when it is pushed.
  // What stays behind is one reference of the list's own: the caller keeps his and can release it
  // at once.
  r->AddRef();
  Com<ID3D12Resource> held;
  *held.Put() = r;
  impl_->deferred[impl_->frame_slot].push_back(held);
}
// Reserves a run of slots in the shader-visible ring and returns the first one's index; filling
// them is up to the caller. They come from the same ring as the draws' tables, so they last until
// it next starts again.
uint32_t D3D12Backend::AllocateDescriptors(uint32_t count) {
  Impl& m = *impl_;
  if (m.gpu_srv_next + count > kGpuSrvCount) {
    m.SubmitAndWait();
    m.Open();
    m.gpu_srv_next = 0;
  }
  uint32_t at = m.gpu_srv_next;
  m.gpu_srv_next += count;
  return at;
}
void D3D12Backend::ResetState() {}
void* D3D12Backend::UploadResource(uint32_t bytes, void** mapped, uint64_t* offset) {
  // The list must be open because the caller will record a copy from the buffer. If the request is
  // larger than the whole upload buffer, *mapped becomes null and *offset is not written.
  impl_->Open();
  *mapped = impl_->Upload(bytes, 512, offset);
  return impl_->upload.get();
}
void D3D12Backend::Blit(void* source, void* dest) {
  impl_->Open();
  // A plain copy of the whole resource, with no shader or scaling: both must have the same size
  // and compatible formats, and already be in the copy states.
  impl_->list->CopyResource(static_cast<ID3D12Resource*>(dest), static_cast<ID3D12Resource*>(source));
}
bool D3D12Backend::CompileShader(const std::string& text, const char* entry, const char* profile,
                                 std::vector<uint8_t>& blob) {
  auto r = CompileShaderCached(text, entry, profile);
  // A copy, as the cached bytecode is shared and must not change.
  blob = *r;
  return !blob.empty();
}
bool D3D12Backend::Capturing() const { return impl_->capture != nullptr; }
float D3D12Backend::RenderScale() const { return impl_->Scale(); }
std::pair<uint32_t, uint32_t> D3D12Backend::WindowSize() const { return {impl_->window_width, impl_->window_height}; }
uint64_t D3D12Backend::FrameNumber() const { return impl_->frame_number; }
size_t D3D12Backend::PipelineCount() const { return impl_->pipelines.size(); }

// Reads a texture's top level as the GPU holds it, uploading it first if it is not in the cache.
// This waits for the GPU.
bool D3D12Backend::ReadBackTexture(const TextureDesc& desc, std::span<const uint32_t> palette, ReadBackImage& out) {
  Impl& m = *impl_;
  if (!m.ok) return false;
  m.Open();
  Texture* t = m.TextureFor(desc, palette);
  if (!t) return false;
  // TextureFor leaves its textures in the pixel shader state, whether found or new, so that is the
  // right starting point. It is restored before the list is submitted, also when the copy failed.
  m.Barrier(t->res.get(), D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE);
  Impl::PendingRead read;
  const bool copied = m.CopyForRead(t->res.get(), desc.width, desc.height, read);
  m.Barrier(t->res.get(), D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
  m.SubmitAndWait();
  return copied && m.FinishRead(read, out);
}

}  // namespace gpu
