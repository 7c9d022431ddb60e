/*
 * Carries out a title's Direct3D 8 calls on the host by keeping one Device up to date and passing
 * its draws, clears and presents to a gpu::Threaded renderer. Most setters only record a value and
 * mark it dirty or queue a slot and value pair; the next draw, Clear or Swap runs SyncState, which
 * also looks for words the guest wrote straight into its state tables, and hands the changes over
 * ahead of the command. Resources stay in guest memory as headers whose first word holds the
 * reference count and whose second holds the data address. The entries share GpuMutex, which is
 * recursive because they call one another. CreateDevice has to come first, since entries that need
 * a device return early without one.
 */
#include "host/gpu/d3d8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <map>
#include <unordered_map>

#include "host/gpu/commands.h"
#include "host/gpu/hvn_extension.h"
#include "host/gpu/null_backend.h"
#include "host/gpu/texture_cache.h"
#include "host/kernel/allocators.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "host/gpu/d3d8_entries.h"

namespace d3d {
namespace {

using gpu::ResourceHeader;

// Callbacks from the host. Optional ones are tested before they are called, and an empty one falls
// back to the built-in allocator, clock, back end or default settings.
HostServices g_services;
// Set once services are given explicitly, so that CreateDevice does not replace them with those of
// the default factory.
bool g_servicesSet = false;
// The factory lives inside a function so that it is built on first use; SetDefaultServices can
// then be called from another file's static initialiser, whatever order the globals are built in.
std::function<HostServices()>& DefaultServices() {
  static std::function<HostServices()> factory;
  return factory;
}
// Null until CreateDevice has built a whole device and again after DestroyDevice. The raw pointers
// the entries take from it are valid only while it is not replaced.
std::unique_ptr<Device> g_device;

// Packs red, green, blue, alpha floats into a word with alpha in the top byte. For example {1,
// 0.5, 0, 1} gives bytes 255, 128, 0, 255 and so 0xFFFF8000.
uint32_t FloatColor(const float* f) {
  auto byte = [](float v) -> uint32_t {
    // Written as a negated test so that NaN gives 0 along with zero and negative values;
    // converting NaN to an integer would be undefined.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint32_t(v * 255.0f + 0.5f);
  };
  return byte(f[3]) << 24 | byte(f[0]) << 16 | byte(f[1]) << 8 | byte(f[2]);
}

// 64-bit FNV-1a. Passing an earlier result as h continues that hash, so several blocks can be
// hashed as one run of bytes.
uint64_t Fnv(const void* data, size_t size, uint64_t h = 0xCBF29CE484222325ull) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// State words waiting for the next SyncState, in the order they were set. The list is not part of
// the Device, so CreateDevice can queue its defaults before the new device is the current one.
std::vector<std::pair<uint32_t, uint32_t>>& Pending() {
  static std::vector<std::pair<uint32_t, uint32_t>> pending;
  return pending;
}

// A slot set twice is listed twice, in order. The list has no lock of its own, so callers hold
// GpuMutex.
void Queue(uint32_t slot, uint32_t value) { Pending().emplace_back(slot, value); }

// Register-image methods whose start values the device sets.
constexpr uint32_t kMethodColourMask = 0x358, kMethodBlendSource = 0x344, kMethodBlendTarget = 0x348;
constexpr uint32_t kMethodBlendEquation = 0x350;

// Builds a surface header and its pixel memory in guest space and returns the header's address, or
// 0 when the header itself cannot be allocated. If the format does not decode, the header is still
// returned, with a data address of 0.
uint32_t MakeSurface(uint32_t width, uint32_t height, uint32_t code) {
  uint32_t header = AllocateRecord(sizeof(gpu::SurfaceHeader));
  if (!header) return 0;
  gpu::HeaderWords w = gpu::EncodeTextureFormat(width, height, 1, 1, code, false);
  ResourceHeader h{};
  // The low bits are the reference count, which starts at one; the type and the ownership flag sit
  // above it.
  h.common = 1 | uint32_t(gpu::ResourceType::kSurface) << gpu::kCommonTypeShift | gpu::kCommonDeviceOwned;
  h.format = w.format;
  h.size = w.size;
  // The byte size comes from decoding the header just encoded, so the allocation matches what a
  // later reader of that header works out.
  auto desc = gpu::DecodeResourceHeader(h);
  h.data = desc ? AllocateGuest(gpu::TextureByteSize(*desc), 4096) : 0;
  memory::CopyToGuest(header, &h, sizeof h);
  return header;
}

void AddRef(uint32_t resource) { AddRefResource(resource); }
void Release(uint32_t resource) { ReleaseResource(resource); }

// Address 0 gives an all-zero header, so an empty slot compares equal from one draw to the next.
ResourceHeader CopyHeader(uint32_t address) {
  ResourceHeader h{};
  if (address) memory::CopyFromGuest(&h, address, sizeof h);
  return h;
}

// Whether n bytes (a multiple of 4) at a and b are the same, compared 16 at a time in line.
[[gnu::always_inline]] inline bool SameBytes(const void* a, const void* b, size_t n) {
  const auto* p = static_cast<const uint8_t*>(a);
  const auto* q = static_cast<const uint8_t*>(b);
  // Differences are ORed together and tested once at the end, with no early exit, because the
  // usual answer is that nothing differs and every byte has to be read anyway.
  __m128i diff = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i))));
  uint32_t rest = 0;
  // The tail goes a word at a time, which is why n must be a multiple of 4: with n = 20 the loop
  // above takes 16 bytes and this one the last 4, and any other remainder would be read past its
  // end.
  for (; i < n; i += 4) {
    uint32_t x, y;
    std::memcpy(&x, p + i, 4);
    std::memcpy(&y, q + i, 4);
    rest |= x ^ y;
  }
  // Comparing the gathered differences with zero sets all the bits of each byte that never
  // differed, so 0xFFFF means all 16 byte columns matched.
  return rest == 0 && _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF;
}

// The words among the 16 at a and b that differ, as bits (bit k: word k).
[[gnu::always_inline]] inline uint32_t DifferingWords16(const uint8_t* a, const uint32_t* b) {
  uint32_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * k)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * k)));
    // The sign bits are 1 where a lane is equal, so they are inverted and cut to four bits. If
    // word 6 differs, it is lane 2 of the group k = 1, and bit 2 shifted by 4 sets bit 6.
    mask |= uint32_t(~_mm_movemask_ps(_mm_castsi128_ps(same)) & 0xF) << (4 * k);
  }
  return mask;
}

// Records the words of a guest table that differ from the recorded copy (every word when all
// is set), in the table's order. Most draws change a word or two of a table or none, so the
// table is compared with the copy 16 words at a time, and only the words that differ are taken.
template <size_t N, class Changed>
void SyncTable(uint32_t address, std::array<uint32_t, N>& recorded, bool all, Changed&& changed) {
  // The recorded copy is compared as one packed run of words, so the array may hold nothing else.
  static_assert(sizeof recorded == 4 * N);
  const uint8_t* guest = memory::Host(address);  // the tables lie well inside the space
  // The word is loaded once here and that one value is both recorded and reported, so the copy and
  // the renderer cannot disagree even if the guest writes the word after the comparison.
  auto take = [&](size_t i) {
    const uint32_t v = memory::Load32(address + uint32_t(4 * i));
    recorded[i] = v;
    changed(uint32_t(i), v);
  };
  if (all) {
    for (size_t i = 0; i < N; ++i) take(i);
    return;
  }
  size_t b = 0;
  // Clearing the lowest set bit each time visits the words in ascending order: a mask of 0x24
  // takes word b + 2 and then b + 5.
  for (; b + 16 <= N; b += 16)
    for (uint32_t mask = DifferingWords16(guest + 4 * b, recorded.data() + b); mask; mask &= mask - 1)
      take(b + size_t(__builtin_ctz(mask)));
  // Words left over when N is not a multiple of 16.
  for (; b < N; ++b)
    if (memory::Load32(address + uint32_t(4 * b)) != recorded[b]) take(b);
}

// Brings the recorded state up to date with the guest tables and the pending words.
void SyncState(Device& d) {
  // The comparison reads the table through a host pointer without a range check, so the range is
  // proved at compile time.
  static_assert(uint64_t(kRenderStateTable) + 4 * kRenderStateTableCount <= memory::kGuestSize);
  auto& pending = Pending();
  const bool all = !d.tables_recorded;  // the first sync records every word
  d.tables_recorded = true;
  // Words found here join the list after those the setters queued. SetRenderState and
  // SetTextureStageState also update the recorded copies, so their words are not found a second
  // time.
  SyncTable(kRenderStateTable, d.recorded_rs, all, [&](uint32_t i, uint32_t v) {
    d.state.render_states[i] = v;
    pending.emplace_back(gpu::kSlotRenderState + i, v);
  });
  // A stage has 32 words, 128 bytes, in the guest table and 32 slots in the list. Word 5 of stage
  // 2 is at byte 276 of the table and at slot offset 69.
  for (uint32_t s = 0; s < gpu::kTextureStageCount; ++s)
    SyncTable(kTextureStageArray + s * 128, d.recorded_tss[s], all, [&](uint32_t t, uint32_t v) {
      d.state.texture_stages[s][t] = v;
      pending.emplace_back(gpu::kSlotStageState + s * 32 + t, v);
    });
  // State goes to the renderer before the targets, and both before the caller's own command, so
  // that the command runs with them in force.
  d.renderer->SetStateWords(pending);
  pending.clear();
  // The headers are copied at this moment and not when the target was set, since the guest memory
  // behind an unchanged address may have changed, as it does when Swap trades the data words.
  if (d.targets_dirty) {
    gpu::TargetArgs t;
    t.color = d.render_target;
    t.depth = d.depth_target;
    t.color_header = CopyHeader(t.color);
    t.depth_header = CopyHeader(t.depth);
    d.renderer->SetTargets(t);
    d.targets_dirty = false;
  }
}

// Reads the target headers afresh for commands that carry their targets with them, as Clear and
// the draw in End do.
gpu::TargetArgs CurrentTargets(const Device& d) {
  gpu::TargetArgs t;
  t.color = d.render_target;
  t.depth = d.depth_target;
  t.color_header = CopyHeader(t.color);
  t.depth_header = CopyHeader(t.depth);
  return t;
}

// Whether each stage's texture header and palette in guest memory are the recorded copies,
// read as the copies below read them. False where that is not plainly so (a header or palette
// that runs off the address space): the copies then decide.
bool TexturesAsRecorded(const Device& d) {
  for (uint32_t s = 0; s < gpu::kTextureStageCount; ++s) {
    const gpu::Threaded::StageTexture& was = d.recorded_textures[s];
    if (was.header != d.textures[s]) return false;
    // An empty stage matches only if no palette is left in its record either.
    if (!d.textures[s]) {
      if (!was.palette.empty()) return false;
      continue;
    }
    // The range test has to come first, because SameBytes reads host memory directly and checks
    // nothing.
    if (!memory::Fits(d.textures[s], sizeof was.copy) || !SameBytes(memory::Host(d.textures[s]), &was.copy, sizeof was.copy))
      return false;
    // Bits 8 to 15 of the format word are the format code. A palette counts only for a P8 texture
    // on a stage that has one set; SyncDrawState uses the same condition when it copies.
    const bool paletted = ((was.copy.format >> 8) & 0xFF) == gpu::kFmtP8 && d.palettes[s];
    if (!paletted) {
      if (!was.palette.empty()) return false;
      continue;
    }
    // The palette's header keeps its data address at byte 4. The data is 256 entries of 4 bytes,
    // hence 1024.
    const uint32_t data = memory::Load32(d.palettes[s] + 4);
    // The size test also protects the comparison, which would otherwise read 1024 bytes from a
    // shorter or empty vector.
    if (was.palette.size() != 256 || !memory::Fits(data, 1024) || !SameBytes(memory::Host(data), was.palette.data(), 1024))
      return false;
  }
  return true;
}

// Hands the rectangles over once after each SetScissors. The span is limited to the array's size
// whatever the count says.
void SyncScissors(Device& d) {
  if (d.scissors_dirty) {
    d.renderer->SetScissors(d.scissor_count, d.scissor_exclusive,
                            std::span(d.scissors.data(), std::min(d.scissor_count, kMaxScissors)));
    d.scissors_dirty = false;
  }
}

// Brings everything a draw depends on to the renderer: state words and targets, then shaders,
// textures and scissors. It must run before each Draw, since the setters for these only record.
void SyncDrawState(Device& d) {
  SyncState(d);
  if (d.shaders_dirty) {
    d.renderer->SetShaders(d.state.vertex_shader_handle, d.state.vertex_shader, d.state.pixel_shader);
    d.shaders_dirty = false;
  }
  // Texture headers and palettes are compared at every draw: the title rewrites both in
  // place (streamed textures, palette pools). They are compared in guest memory with the
  // recorded copies, and copied out only when something differs.
  if (!d.textures_dirty && TexturesAsRecorded(d)) {
    SyncScissors(d);
    return;
  }
  // The recorded copies are brought up to date in place (a stage that did not change is
  // written with what it holds), and handed over when any differed.
  bool changed = d.textures_dirty;
  // Every stage is refreshed even after a difference is found, because the whole array is handed
  // over and becomes the reference for the next draw's comparison.
  for (uint32_t s = 0; s < gpu::kTextureStageCount; ++s) {
    gpu::Threaded::StageTexture& was = d.recorded_textures[s];
    const gpu::ResourceHeader copy = CopyHeader(d.textures[s]);
    if (was.header != d.textures[s] || std::memcmp(&was.copy, &copy, sizeof copy) != 0) changed = true;
    was.header = d.textures[s];
    was.copy = copy;
    if (d.textures[s] && ((copy.format >> 8) & 0xFF) == gpu::kFmtP8 && d.palettes[s]) {
      // Zeroed first so that entries the copy does not fill still have a defined value.
      std::array<uint32_t, 256> palette{};
      uint32_t data = memory::Load32(d.palettes[s] + 4);
      memory::CopyFromGuest(palette.data(), data, 1024);
      // The sizes differ when the stage had no palette before; testing them first also keeps
      // std::equal from reading beyond an empty vector.
      if (was.palette.size() != palette.size() || !std::equal(palette.begin(), palette.end(), was.palette.begin())) {
        changed = true;
        was.palette.assign(palette.begin(), palette.end());
      }
    } else if (!was.palette.empty()) {
      // The stage no longer uses a palette. Dropping the old one keeps the rule TexturesAsRecorded
      // relies on, that a record without a paletted texture has an empty palette.
      changed = true;
      was.palette.clear();
    }
  }
  // The flag started out as textures_dirty, so a dirty mark always leads here and is cleared.
  if (changed) {
    d.renderer->SetTextures(d.recorded_textures);
    for (uint32_t s = 0; s < gpu::kTextureStageCount; ++s) d.state.textures[s] = d.textures[s];
    d.textures_dirty = false;
  }
  SyncScissors(d);
}

// The streams a draw reads: those the vertex shader's inputs name, or stream 0.
uint32_t StreamMask(const Device& d) {
  // The low bit of the handle marks a program chosen through SelectVertexShaderDirect.
  if ((d.state.vertex_shader_handle & 1) && d.state.vertex_shader) {
    uint32_t mask = 0;
    // Inputs of type 0 and 2 read no stream; ShaderFor gives them stream -1. Inputs on streams 0
    // and 3 give the mask 9.
    for (const auto& in : d.state.vertex_shader->inputs)
      if (in.stream >= 0 && in.stream < int(gpu::kVertexInputCount) && in.type != 0 && in.type != 2)
        mask |= 1u << in.stream;
    return mask;
  }
  return 1;
}

// The recording takes a draw's targets from the last SetTargets, not from its arguments.
const gpu::TargetArgs kRecordedTargets{};

void DrawRange(Device& d, uint32_t primitive, uint32_t first, uint32_t count,
               std::span<const uint16_t> indices) {
  // Comes before the arguments are filled in, because StreamMask and the state pointer below must
  // see the state the draw will use.
  SyncDrawState(d);
  // The same arguments object serves draw after draw, so every field a previous draw may have
  // filled is set again here.
  gpu::DrawArgs& a = d.draw_args;
  a.state = &d.state;
  a.primitive = primitive;
  a.vertex_count = count;
  a.indices = indices;
  a.immediate_mask = 0;
  a.constant_mask = d.constant_mask;
  if (d.constant_mask) a.constants = d.attributes;  // read only where a register is given one
  uint32_t mask = StreamMask(d);
  for (uint32_t s = 0; s < gpu::kVertexInputCount; ++s) {
    const Stream& st = d.streams[s];
    // Cleared before the tests below, so that a stream left out of this draw does not keep the
    // span of an earlier one.
    a.streams[s] = {};
    // A stride past any vertex the title builds leaves the stream out rather than copying
    // megabytes a draw.
    if (!(mask & (1u << s)) || !st.buffer || st.stride > kMaxStride) continue;
    uint32_t stride = st.stride;
    uint32_t data = memory::Load32(st.buffer + 4);
    // Worked out in 64 bits: with first = 0x8000000 and a stride of 32 the product is 0x100000000,
    // which in 32 bits would wrap to 0 and pass the range test.
    uint64_t from = uint64_t(data) + uint64_t(first) * stride;
    uint64_t bytes = uint64_t(count) * stride;
    // A range that ends exactly at the end of guest memory is accepted. One that runs past it
    // leaves out this stream, and the draw still goes ahead.
    if (from + bytes > memory::kGuestSize) continue;
    auto span = memory::HostSpan(uint32_t(from), bytes);
    if (!span) continue;
    // The span starts at vertex first, so vertex 0 of the draw is the one at that position in the
    // buffer. For an indexed draw that is the base vertex.
    a.streams[s] = {*span, stride, true};
  }
  d.renderer->Draw(kRecordedTargets, a);
}

// Builds a shader from the program at slot and the attribute table, then returns the cached object
// with the same hash if there is one. Callers can therefore compare pointers to learn whether the
// shader changed.
std::shared_ptr<gpu::VertexShader> ShaderFor(uint32_t attributes, uint32_t slot, const Device& d) {
  static std::unordered_map<uint64_t, std::shared_ptr<gpu::VertexShader>> cache;
  auto vs = std::make_shared<gpu::VertexShader>();
  // Instructions are four words each. The program runs to the first one with the end flag, or to
  // the end of program memory if none has it.
  for (uint32_t s = slot; s < kProgramSlots; ++s) {
    const uint32_t* w = &d.program_memory[s * 4];
    vs->program.insert(vs->program.end(), w, w + 4);
    if (w[3] & 1) break;  // the last instruction of a program carries the end flag
  }
  for (uint32_t r = 0; r < gpu::kVertexInputCount; ++r) {
    uint32_t entry[4] = {};
    // Each register has a 16-byte entry: stream, offset, type and a fourth word that is not used.
    // With no table the entry stays zero, so the type is 0 and the register reads no stream.
    if (attributes) memory::CopyFromGuest(entry, attributes + 16 * r, 16);
    gpu::VertexInputRegister& in = vs->inputs[r];
    in.type = entry[2];
    in.offset = entry[1];
    in.stream = (entry[2] == 0 || entry[2] == 2) ? -1 : int32_t(entry[0]);
  }
  // The second hash continues the first, so one program used with two input layouts gives two
  // shaders.
  uint64_t h = Fnv(vs->program.data(), vs->program.size() * 4);
  h = Fnv(vs->inputs.data(), sizeof vs->inputs, h);
  auto& slotRef = cache[h];
  if (!slotRef) slotRef = vs;
  return slotRef;
}

}  // namespace

// Returns the new count, or 0 for a null resource.
uint32_t AddRefResource(uint32_t resource) {
  if (!resource) return 0;
  uint32_t common = memory::Load32(resource);
  // A count that fills its whole field stays there; one more would carry into the type and flag
  // bits above it.
  if ((common & gpu::kCommonRefMask) != gpu::kCommonRefMask) memory::Store32(resource, ++common);
  return common & gpu::kCommonRefMask;
}

// Drops one reference and returns what is left. Only resources flagged as library-owned are freed
// at zero; others keep their memory.
uint32_t ReleaseResource(uint32_t resource) {
  if (!resource) return 0;
  uint32_t common = memory::Load32(resource);
  // Stops a surplus release from borrowing out of the bits above the count.
  if ((common & gpu::kCommonRefMask) == 0) return 0;
  memory::Store32(resource, --common);
  uint32_t count = common & gpu::kCommonRefMask;
  if (count == 0 && (common & gpu::kCommonLibraryOwned)) {
    // A surface that is a level of a texture owns only its header and a reference.
    uint32_t parent = gpu::TypeOf(common) == gpu::ResourceType::kSurface ? memory::Load32(resource + 20) : 0;
    if (parent) {
      // The pixels belong to the parent texture, so its reference is given back and only this
      // surface's own header is freed below. The parent may in turn reach zero in this call.
      ReleaseResource(parent);
    } else {
      // Draws recorded before the release may still read the data on the render thread: they
      // run first, as the console's GPU finishes with a resource before its memory is reused.
      const uint32_t data = memory::Load32(resource + 4);
      {
        // The lock covers just the wait and is let go before the memory is freed. Entries that
        // release a resource already hold it, which the recursive mutex allows.
        std::lock_guard lock(GpuMutex());
        if (Device* d = CurrentDevice()) d->renderer->WaitForResource(data);
      }
      FreeGuest(data);
    }
    // The header goes last, since the parent and data addresses were read from it.
    FreeGuest(resource);
  }
  return count;
}

// The factory is only stored here. CreateDevice calls it, and only if no services were set by
// then.
void SetDefaultServices(std::function<HostServices()> factory) { DefaultServices() = std::move(factory); }

void SetHostServices(HostServices services) {
  g_services = std::move(services);
  g_servicesSet = true;
}
HostServices& Services() { return g_services; }

// Allocated once and never deleted, so it can still be locked while static objects are destroyed
// at exit. It is recursive because, for one, SetPixelShaderProgram calls WriteRegisterImage with
// the lock held.
std::recursive_mutex& GpuMutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

// For pixel and other bulk data. Without a host allocator the memory is contiguous and aligned to
// at least a page, even if less is asked for.
uint32_t AllocateGuest(uint32_t size, uint32_t alignment) {
  if (g_services.allocate) return g_services.allocate(size, alignment);
  return memory::AllocateContiguous(size, 0, 0xFFFFFFFF, std::max<uint32_t>(alignment, memory::kPageSize));
}

// For small records such as headers, taken from the pool with 16-byte alignment rather than
// spending whole pages.
uint32_t AllocateRecord(uint32_t size) {
  if (g_services.allocate) return g_services.allocate(size, 16);
  return memory::AllocatePool(size, 16);
}

// Undoes both AllocateGuest and AllocateRecord. Nothing records which one was used, so the address
// range tells pool from contiguous memory. The two host callbacks are tested separately, so a host
// that supplies allocate has to supply free as well.
void FreeGuest(uint32_t address) {
  if (!address) return;
  if (g_services.free) return g_services.free(address);
  if (address >= memory::kPoolBase && address < memory::kPoolEnd)
    memory::FreePool(address);
  else
    memory::FreeContiguous(address);
}

Device* CurrentDevice() { return g_device.get(); }

// The device, and its renderer with it, goes before the extension and hooks are cleared. Words
// still queued were meant for that device and are dropped, so a later one does not receive them.
void DestroyDevice() {
  std::lock_guard lock(GpuMutex());
  g_device.reset();
  Pending().clear();
  gpu::SetCurrentExtension(nullptr);
  gpu::SetCurrentShaderHooks(nullptr);
}

// Builds the device in a local object and makes it current only near the end, so CurrentDevice
// never returns a half-built one. Missing or odd parameters are replaced rather than refused, and
// the result is kOk.
uint32_t CreateDevice(uint32_t adapter, uint32_t type, uint32_t window, uint32_t flags,
                      uint32_t parameters, uint32_t deviceWord) {
  std::lock_guard lock(GpuMutex());
  if (!g_servicesSet && DefaultServices()) SetHostServices(DefaultServices()());
  auto d = std::make_unique<Device>();
  // The fields are read by byte offset: width at 0, height at 4, format at 8 and depth format at
  // 36. A null block reads as zeros, which the lines below turn into defaults.
  uint32_t width = parameters ? memory::Load32(parameters + 0) : 0;
  uint32_t height = parameters ? memory::Load32(parameters + 4) : 0;
  uint32_t format = parameters ? memory::Load32(parameters + 8) : 0;
  uint32_t depthFormat = parameters ? memory::Load32(parameters + 36) : 0;
  // If either side is zero both are replaced, so a request of 0 by 720 becomes 640 by 480.
  if (width == 0 || height == 0) width = 640, height = 480;
  width = std::min(width, 4096u), height = std::min(height, 4096u);
  d->width = width, d->height = height;
  // An unknown code or a depth format cannot serve as a colour buffer and becomes 32-bit linear
  // colour.
  if (gpu::FormatTable(format).kind == gpu::PixelKind::kUnknown || gpu::FormatTable(format).depth)
    format = gpu::kFmtLinA8R8G8B8;
  // Colour surfaces are kept pitch-linear; depth likewise.
  if (gpu::FormatTable(format).swizzled) format = gpu::kFmtLinA8R8G8B8;
  // Only a 16-bit depth format keeps its depth; anything else, zero included, gets 24 bits of
  // depth and 8 of stencil.
  depthFormat = gpu::FormatTable(depthFormat).kind == gpu::PixelKind::kDepth16 ? gpu::kFmtLinD16
                                                                                : gpu::kFmtLinD24S8;
  d->back_buffers[0] = MakeSurface(width, height, format);
  d->back_buffers[1] = MakeSurface(width, height, format);
  d->depth_surface = MakeSurface(width, height, depthFormat);
  d->render_target = d->back_buffers[0];
  d->depth_target = d->depth_surface;
  d->device_word = AllocateRecord(64);
  if (deviceWord) memory::Store32(deviceWord, d->device_word);
  std::unique_ptr<gpu::Backend> inner =
      g_services.make_backend ? g_services.make_backend() : MakeDefaultBackend(g_services);
  d->renderer = std::make_unique<gpu::Threaded>(std::move(inner));
  // Without a host clock the pacer is built with its own defaults, and the host's sleep callback
  // is not used.
  d->pacer = g_services.clock ? std::make_unique<gpu::FramePacer>(g_services.clock, g_services.sleep)
                              : std::make_unique<gpu::FramePacer>();
  // Makes the first SyncState take every word of the guest tables, including what was written
  // there before the device existed.
  d->tables_recorded = false;
  // The library's device starts drawing every colour channel, blending (when on) one times the
  // source plus zero times the target; a register image of zeros would write no channel at
  // all, so nothing drawn before the title sets the mask itself would show.
  const std::pair<uint32_t, uint32_t> defaults[] = {
      {kMethodColourMask, 0x01010101}, {kMethodBlendSource, 1}, {kMethodBlendTarget, 0}, {kMethodBlendEquation, 0x8006}};
  // The defaults are written to the new device directly, because WriteRegisterImage acts on the
  // current device and this one is not current yet.
  for (const auto& [method, value] : defaults) {
    d->state.SetRegister(method, value);
    // Methods are byte offsets and slots count words, so 0x358 becomes slot offset 0xD6.
    Queue(gpu::kSlotRegister + method / 4, value);
  }
  auto extension = std::make_shared<HvnParticleExtension>();
  gpu::SetCurrentExtension(extension);
  gpu::SetCurrentShaderHooks(extension->hooks());
  g_device = std::move(d);
  // A renderer that fails to start is only logged. The device stays current, so the title carries
  // on without a picture.
  if (!g_device->renderer->Init(width, height))
    log::Print(log::kError, "d3d: the renderer did not start; frames will not be shown");
  log::Print(log::kInfo, "d3d: device %ux%u created", width, height);
  return kOk;
}

// Index -1 gives the second surface, which after a Swap holds the image last presented; any other
// index gives the one being drawn. The caller receives a reference that it has to release.
uint32_t GetBackBuffer(int32_t index) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return 0;
  uint32_t s = d->back_buffers[index == -1 ? 1 : 0];
  AddRef(s);
  return s;
}

// The surface comes back with an added reference, which the caller has to release.
uint32_t GetRenderTarget() {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return 0;
  AddRef(d->render_target);
  return d->render_target;
}
GUEST_OVERRIDE(0x17E2D0, GetRenderTarget, guest::Stdcall);

// The result is 0 when no depth surface is bound; AddRef ignores that.
uint32_t GetDepthStencilSurface() {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return 0;
  AddRef(d->depth_target);
  return d->depth_target;
}
GUEST_OVERRIDE(0x17E2F0, GetDepthStencilSurface, guest::Stdcall);

// A null depth unbinds the depth surface, whereas a null target leaves the colour target as it is.
void SetRenderTarget(uint32_t target, uint32_t depth) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  if (target == 0) target = d->render_target;  // a null target keeps the current one
  // The new surface gains its reference before the old one loses its own. Setting the same surface
  // again changes no count.
  if (target != d->render_target) AddRef(target), Release(d->render_target);
  if (depth != d->depth_target) AddRef(depth), Release(d->depth_target);
  d->render_target = target;
  d->depth_target = depth;
  // Marked even when both surfaces are unchanged, so their headers are read again at the next
  // sync.
  d->targets_dirty = true;
  // Remembers the data address of each surface that has been a target, without duplicates.
  // PrepareLock uses the list to tell which locked resources the renderer may have drawn into.
  for (uint32_t t : {target, depth}) {
    uint32_t data = t ? memory::Load32(t + 4) : 0;
    if (data && std::find(d->target_data.begin(), d->target_data.end(), data) == d->target_data.end())
      d->target_data.push_back(data);
  }
}
GUEST_OVERRIDE(0x17E000, SetRenderTarget, guest::Stdcall);

void SetConstantMode(uint32_t mode) {
  std::lock_guard lock(GpuMutex());
  if (Device* d = CurrentDevice()) d->constant_mode = mode;
}

void Clear(uint32_t count, uint32_t rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  // Queued words and a changed target have to reach the renderer before the clear does.
  SyncState(*d);
  gpu::ClearArgs a;
  a.flags = flags;
  a.color = color;
  a.z = z;
  a.stencil = stencil;
  constexpr uint32_t kMaxClearRects = 64;
  if (rects && count) {
    // Rectangles are 16 bytes each and those past the first 64 are dropped. If the copy fails the
    // list is emptied, which passes the same arguments as a clear given no rectangles.
    a.rects.resize(std::min(count, kMaxClearRects));
    if (!memory::CopyFromGuest(a.rects.data(), rects, a.rects.size() * 16)) a.rects.clear();
  }
  d->renderer->Clear(CurrentTargets(*d), a);
}
GUEST_OVERRIDE(0x17F240, Clear, guest::Stdcall);

// Ends a frame: shows back buffer 0, waits for the frame cap, then rotates the buffers. Returns
// the number of frames so far, this one included.
uint32_t Swap(uint32_t flags) {
  Device* d = CurrentDevice();
  if (!d) return 0;
  if (d->frame_count == 0 && g_services.first_frame) g_services.first_frame();
  // The count is tested before this call raises it, so a handover is completed at the third Swap
  // at the earliest. Flush comes before complete_handover so that the recorded work is not still
  // waiting when the host takes over.
  if (g_services.handover_pending && g_services.handover_pending() && d->frame_count >= 2) {
    std::lock_guard lock(GpuMutex());
    d->renderer->Flush();
    if (g_services.complete_handover) g_services.complete_handover();
  }
  std::lock_guard lock(GpuMutex());
  ++d->frame_count;
  // A ramp set without the immediate flag is sent just ahead of the frame it should first appear
  // with.
  if (d->gamma_pending) {
    d->renderer->SetGamma(d->gamma);
    d->gamma_pending = false;
  }
  // Words set since the last draw go out before the present, as they were set before it.
  SyncState(*d);
  DisplaySettings settings = g_services.settings ? g_services.settings() : DisplaySettings{};
  gpu::PresentArgs p;
  p.surface = d->back_buffers[0];
  // The header is copied before the rotation below, so the present carries the address of the
  // memory that was drawn.
  p.header = CopyHeader(p.surface);
  p.vsync = settings.vsync;
  d->renderer->Present(p);
  d->pacer->Pace(settings.fps_cap);
  // Rotate the swap chain: the title keeps its back-buffer word, so the two headers trade
  // their memory.
  uint32_t a = memory::Load32(d->back_buffers[0] + 4), b = memory::Load32(d->back_buffers[1] + 4);
  // If headers 0 and 1 hold addresses A and B, they now hold B and A: the next frame is drawn into
  // B, while header 1 names the image just shown. GetBackBuffer(-1) and SetGammaRamp rely on this.
  memory::Store32(d->back_buffers[0] + 4, b);
  memory::Store32(d->back_buffers[1] + 4, a);
  d->back_index ^= 1;
  // The target's address is the same as before but its data word is not, so the renderer needs the
  // header again.
  d->targets_dirty = true;
  return d->frame_count;
}

void SetGammaRamp(uint32_t flags, uint32_t ramp) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || !ramp) return;
  if (!memory::CopyFromGuest(d->gamma.data(), ramp, 768)) return;
  if (!(flags & kGammaImmediate)) {
    d->gamma_pending = true;  // the next Swap shows it with the new frame
    return;
  }
  // At once: the back end takes the ramp now and the frame on screen is shown again through
  // it (the title blacks the picture out this way while it has no frame to present).
  d->renderer->SetGamma(d->gamma);
  // An earlier deferred ramp has been overwritten by this one, so the next Swap has nothing left
  // to send.
  d->gamma_pending = false;
  if (d->frame_count == 0) return;  // none of the title's frames is on screen yet
  DisplaySettings settings = g_services.settings ? g_services.settings() : DisplaySettings{};
  gpu::PresentArgs p;
  p.surface = d->back_buffers[1];  // Swap rotated the last presented image there
  p.header = CopyHeader(p.surface);
  p.vsync = settings.vsync;
  d->renderer->Present(p);
}
GUEST_OVERRIDE(0x17DC90, SetGammaRamp, guest::Stdcall);

// Records the rectangles for the next draw. Too many are cut to kMaxScissors, and a null list or a
// failed copy counts as no rectangles.
void SetScissors(uint32_t count, uint32_t exclusive, uint32_t rects) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  count = std::min(count, kMaxScissors);
  if (rects == 0) count = 0;
  // Emptied first so that entries past the new count do not keep old rectangles.
  d->scissors = {};
  if (count && !memory::CopyFromGuest(d->scissors.data(), rects, count * 16)) count = 0;
  d->scissor_count = count;
  d->scissor_exclusive = exclusive != 0;
  d->scissors_dirty = true;
}
GUEST_OVERRIDE(0x17E960, SetScissors, guest::Stdcall);

// Each output may be null and is then skipped. The count is the recorded one, which can be smaller
// than the title passed in.
void GetScissors(uint32_t countOut, uint32_t exclusiveOut, uint32_t rectsOut) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  if (countOut) memory::Store32(countOut, d->scissor_count);
  if (exclusiveOut) memory::Store32(exclusiveOut, d->scissor_exclusive);
  if (rectsOut) memory::CopyToGuest(rectsOut, d->scissors.data(), d->scissor_count * 16);
}

// Only the header's address and the stride are kept. DrawRange reads the data address from the
// header at each draw, so a buffer whose memory moves needs no new call. A null buffer unbinds the
// stream.
void SetStreamSource(uint32_t stream, uint32_t buffer, uint32_t stride) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || stream >= gpu::kVertexInputCount) return;
  Stream& s = d->streams[stream];
  if (s.buffer != buffer) AddRef(buffer), Release(s.buffer);
  s.buffer = buffer;
  s.stride = stride;
}
GUEST_OVERRIDE(0x17D6D0, SetStreamSource, guest::Stdcall);

void SetIndices(uint32_t buffer, uint32_t baseVertex) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  if (d->index_buffer != buffer) AddRef(buffer), Release(d->index_buffer);
  d->index_buffer = buffer;
  d->base_vertex = baseVertex;
  // The index data address is also published at a fixed guest word, or 0 with no buffer. The
  // host's indexed draw takes its index pointer as an argument and uses only the base vertex from
  // here.
  memory::Store32(kIndexDataWord, buffer ? memory::Load32(buffer + 4) : 0);
}
GUEST_OVERRIDE(0x17E780, SetIndices, guest::Stdcall);

void DrawVertices(uint32_t primitive, uint32_t first, uint32_t count) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || count == 0) return;
  DrawRange(*d, primitive, first, std::min(count, kMaxDrawVertices), {});
}
GUEST_OVERRIDE(0x17CDD0, DrawVertices, guest::Stdcall);

void DrawIndexedVertices(uint32_t primitive, uint32_t count, uint32_t indices) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || count == 0 || indices == 0) return;
  count = std::min(count, kMaxDrawVertices);
  // The whole index list has to lie in guest memory, otherwise the draw is dropped. The size is
  // computed in 64 bits.
  auto span = memory::HostSpan(indices, uint64_t(count) * 2);
  if (!span) return;
  std::span<const uint16_t> list(reinterpret_cast<const uint16_t*>(span->data()), count);
  // The highest index decides how many vertices the draw covers: indices 4, 2, 7 give 8 vertices,
  // counted from the base vertex.
  uint32_t top = 0;
  for (uint16_t i : list) top = std::max<uint32_t>(top, i);
  DrawRange(*d, primitive, d->base_vertex, top + 1, list);
}
GUEST_OVERRIDE(0x17CE70, DrawIndexedVertices, guest::Stdcall);

// Starts collecting vertices for End. Attribute values set earlier are kept and go into each
// vertex until they are replaced.
void Begin(uint32_t primitive) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  d->in_begin = true;
  d->immediate_primitive = primitive;
  d->immediate_mask = 0;
  d->immediate.clear();
}
GUEST_OVERRIDE(0x17D170, Begin, guest::Stdcall);

// Between Begin and End this builds vertices; outside them it sets a value that later draws use as
// a constant. Register 0 is the position and emits the vertex, so a vertex's other attributes have
// to be set before it.
void SetVertexData4f(uint32_t reg, float x, float y, float z, float w) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || reg >= gpu::kVertexInputCount) return;
  d->attributes[reg] = {x, y, z, w};
  if (!d->in_begin) {
    d->constant_mask |= 1u << reg;  // a constant attribute for the draws that follow
    return;
  }
  d->immediate_mask |= 1u << reg;
  if (reg != 0) return;
  // A position completes a vertex, with every attribute's current value.
  constexpr size_t kMaxImmediateFloats = 64 * 65536;
  // The limit of 4194304 floats is 65536 vertices of 64 floats; further vertices are dropped and
  // the rest still drawn.
  if (d->immediate.size() >= kMaxImmediateFloats) return;
  for (const auto& a : d->attributes) d->immediate.insert(d->immediate.end(), a.begin(), a.end());
}

void End() {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || !d->in_begin) return;
  d->in_begin = false;
  // Each vertex is 64 floats, four for each attribute register, as SetVertexData4f appends them.
  // Without a position no vertex was completed and nothing is drawn.
  uint32_t count = uint32_t(d->immediate.size() / 64);
  if (count == 0) return;
  SyncDrawState(*d);
  gpu::DrawArgs a;
  a.state = &d->state;
  a.primitive = d->immediate_primitive;
  a.vertex_count = count;
  a.immediate_mask = d->immediate_mask;
  // All attributes lie interleaved in stream 0 with a stride of 256 bytes, which is 64 floats; the
  // immediate mask tells which registers were given between Begin and End.
  a.streams[0] = {{reinterpret_cast<const uint8_t*>(d->immediate.data()), d->immediate.size() * 4}, 256, true};
  d->renderer->Draw(CurrentTargets(*d), a);
}
GUEST_OVERRIDE(0x17D1B0, End, guest::Stdcall);

void SetTexture(uint32_t stage, uint32_t texture) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || stage >= gpu::kTextureStageCount) return;
  if (d->textures[stage] != texture) AddRef(texture), Release(d->textures[stage]);
  d->textures[stage] = texture;
  // Marked even for the same texture, so the next draw hands the textures over without comparing
  // them first.
  d->textures_dirty = true;
}
GUEST_OVERRIDE(0x17E540, SetTexture, guest::Stdcall);

// Any palette can be set here, but SyncDrawState reads it only while the stage holds a P8 texture.
void SetPalette(uint32_t stage, uint32_t palette) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || stage >= gpu::kTextureStageCount) return;
  if (d->palettes[stage] != palette) AddRef(palette), Release(d->palettes[stage]);
  d->palettes[stage] = palette;
  d->textures_dirty = true;
}
GUEST_OVERRIDE(0x17E6F0, SetPalette, guest::Stdcall);

void SetVertexConstants(uint32_t reg, uint32_t data, uint32_t registers) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || reg >= gpu::kVertexConstantCount || data == 0) return;
  // The test above keeps reg below the limit, so the subtraction cannot wrap; registers past the
  // end are dropped.
  registers = std::min(registers, gpu::kVertexConstantCount - reg);
  if (registers == 0) return;
  // Copied to a local buffer first, so a failed copy leaves the recorded constants as they were.
  float values[gpu::kVertexConstantCount * 4];
  if (!memory::CopyFromGuest(values, data, registers * 16)) return;
  std::memcpy(&d->state.vertex_constants[reg], values, registers * 16);
  // Constants go to the renderer at once and do not wait in the pending list.
  d->renderer->SetVertexConstants(reg, std::span<const float>(values, registers * 4));
}

void SetVertexShaderConstant1(uint32_t reg, uint32_t data) { SetVertexConstants(reg, data, 1); }
// The two arguments arrive in ECX and EDX rather than on the stack.
GUEST_OVERRIDE(0x17D4A0, SetVertexShaderConstant1, guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>);

void SetVertexShaderConstant4(uint32_t reg, uint32_t data) { SetVertexConstants(reg, data, 4); }
GUEST_OVERRIDE(0x17D500, SetVertexShaderConstant4, guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>);

// Stores the constants and writes each one, packed to a colour, to every combiner factor that uses
// it. A shader set later replaces those factors with the words of its own definition.
void SetPixelShaderConstant(uint32_t reg, uint32_t data, uint32_t count) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || reg >= kPixelConstantCount || data == 0) return;
  count = std::min(count, kPixelConstantCount - reg);
  const gpu::PixelShader* ps = d->state.pixel_shader.get();
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t r = reg + i;
    // A copy that fails part way ends the call, with the registers before it already applied.
    if (!memory::CopyFromGuest(d->pixel_constants[r].data(), data + 16 * i, 16)) return;
    uint32_t color = FloatColor(d->pixel_constants[r].data());
    // The definition maps constant registers onto the combiner stages' two constants and
    // the final combiner's; without one, constant r is stage r's first (r < 8) or second.
    uint32_t c0 = ps ? ps->DefinitionWord(228) : 0x76543210u;
    uint32_t c1 = ps ? ps->DefinitionWord(232) : 0xFEDCBA98u;
    uint32_t fin = ps ? ps->DefinitionWord(236) : 0xFFFFFFFFu;
    // Digit s of each map names the constant register that feeds stage s. With the default maps
    // register 2 matches digit 2 of c0 and sets stage 2's first factor, while register 10 matches
    // digit 2 of c1 and sets its second. One register can feed several stages.
    for (uint32_t s = 0; s < 8; ++s) {
      if (((c0 >> (4 * s)) & 15) == r) WriteRegisterImage(gpu::kMethodCombinerFactor0 + 4 * s, color);
      if (((c1 >> (4 * s)) & 15) == r) WriteRegisterImage(gpu::kMethodCombinerFactor1 + 4 * s, color);
    }
    if ((fin & 15) == r) WriteRegisterImage(gpu::kMethodFinalFactor0, color);
    if (((fin >> 4) & 15) == r) WriteRegisterImage(gpu::kMethodFinalFactor1, color);
  }
}
GUEST_OVERRIDE(0x181F50, SetPixelShaderConstant, guest::Stdcall);

void WriteRegisterImage(uint32_t method, uint32_t value) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  d->state.SetRegister(method, value);
  // The mask drops the two low bits and everything above the 8 KB register range, so the slot
  // offset is at most 0x7FF.
  Queue(gpu::kSlotRegister + (method & 0x1FFC) / 4, value);
}

void SetRenderState(uint32_t state, uint32_t value) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (state >= kRenderStateTableCount) return;
  // The guest table is written even without a device; the first sync of a later device then picks
  // the value up.
  memory::Store32(kRenderStateTable + 4 * state, value);
  if (!d) return;
  // The recorded copy follows the table, otherwise SyncTable would see a difference and queue the
  // word again.
  d->recorded_rs[state] = value;
  d->state.render_states[state] = value;
  Queue(gpu::kSlotRenderState + state, value);
}

void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (stage >= gpu::kTextureStageCount || type >= 32) return;
  // As with render states, the table comes first and needs no device, and the recorded copy below
  // keeps the word from being queued twice.
  memory::Store32(kTextureStageArray + stage * 128 + type * 4, value);
  if (!d) return;
  d->recorded_tss[stage][type] = value;
  d->state.texture_stages[stage][type] = value;
  Queue(gpu::kSlotStageState + stage * 32 + type, value);
}

void UploadVertexProgram(uint32_t program, uint32_t slot) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || !program) return;
  // The program starts with a header whose 16-bit instruction count is at byte 2; the instructions
  // follow from byte 4, 16 bytes each.
  uint32_t count = memory::Load16(program + 2);
  // Testing slot first keeps the subtraction from wrapping, and comparing with the room left
  // avoids a sum that could overflow.
  if (slot >= kProgramSlots || count > kProgramSlots - slot) {
    log::Print(log::kError, "d3d: vertex program of %u instructions does not fit at slot %u", count, slot);
    return;
  }
  // A shader already selected holds its own copy of its instructions, so the upload takes effect
  // at the next SelectVertexShaderDirect.
  memory::CopyFromGuest(&d->program_memory[slot * 4], program + 4, count * 16);
}

void SelectVertexShaderDirect(uint32_t attributes, uint32_t slot) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || slot >= kProgramSlots) return;
  auto vs = ShaderFor(attributes, slot, *d);
  // The slot sits above the low byte and bit 0 marks a program, so slot 3 gives 0x301.
  uint32_t handle = slot << 8 | 1;
  // The pointer is compared as well as the handle, because a slot keeps its handle when a new
  // program is uploaded into it.
  if (vs != d->state.vertex_shader || handle != d->state.vertex_shader_handle) {
    d->state.vertex_shader = vs;
    d->state.vertex_shader_handle = handle;
    d->shaders_dirty = true;
  }
}

void SetPixelShaderProgram(uint32_t definition) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d) return;
  // Shaders by the hash of their handle and definition bytes; a frame sets the same few
  // definitions again and again, so the one last set at the handle is compared first and the
  // bytes are hashed only when they differ from it.
  static std::unordered_map<uint64_t, std::shared_ptr<gpu::PixelShader>> cache;
  static std::unordered_map<uint32_t, std::shared_ptr<gpu::PixelShader>> lastAtHandle;
  if (definition == 0) {
    // Removing a shader when none is set changes nothing and is not worth a new handover.
    if (d->state.pixel_shader) d->shaders_dirty = true;
    d->state.pixel_shader = nullptr;
    return;
  }
  std::array<uint8_t, gpu::kPixelShaderDefinitionSize> bytes;
  if (!memory::CopyFromGuest(bytes.data(), definition, bytes.size())) return;
  std::shared_ptr<gpu::PixelShader>& last = lastAtHandle[definition];
  if (!last || last->definition != bytes) {
    // The handle seeds the hash, so equal definitions at two addresses become two shaders, each
    // recording its own handle.
    auto& cached = cache[Fnv(bytes.data(), bytes.size(), definition)];
    if (!cached) {
      cached = std::make_shared<gpu::PixelShader>();
      cached->handle = definition;
      cached->definition = bytes;
    }
    last = cached;
  }
  const std::shared_ptr<gpu::PixelShader> ps = last;
  // The definition carries the combiner constants and the texture modes.
  for (uint32_t s = 0; s < 8; ++s) {
    // Written each time, even for the shader already set, because SetPixelShaderConstant may have
    // changed the factors since.
    WriteRegisterImage(gpu::kMethodCombinerFactor0 + 4 * s, ps->DefinitionWord(40 + 4 * s));
    WriteRegisterImage(gpu::kMethodCombinerFactor1 + 4 * s, ps->DefinitionWord(72 + 4 * s));
  }
  WriteRegisterImage(gpu::kMethodFinalFactor0, ps->DefinitionWord(172));
  WriteRegisterImage(gpu::kMethodFinalFactor1, ps->DefinitionWord(176));
  // Sent as a render state, so the guest table and the recorded copy stay in step with it.
  SetRenderState(gpu::kRsTextureModes, ps->DefinitionWord(216));
  if (ps != d->state.pixel_shader) d->shaders_dirty = true;
  d->state.pixel_shader = ps;
}

void BlockUntilNotBusy(uint32_t resource) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || !resource) return;
  // Resources are waited for by data address, as in ReleaseResource, not by the address of the
  // header.
  d->renderer->WaitForResource(memory::Load32(resource + 4));
}

// Gets a surface or texture ready for the title to read or write its memory; other resource types
// need nothing here.
void PrepareLock(uint32_t resource) {
  std::lock_guard lock(GpuMutex());
  Device* d = CurrentDevice();
  if (!d || !resource) return;
  gpu::ResourceHeader h = CopyHeader(resource);
  gpu::ResourceType t = gpu::TypeOf(h.common);
  if (t != gpu::ResourceType::kSurface && t != gpu::ResourceType::kTexture) return;
  // The title may write what it locked: the texture's next use uploads it again.
  gpu::NoteTextureChange(h.data);
  // Only memory the renderer may have drawn into has to go through its Lock.
  bool target = std::find(d->target_data.begin(), d->target_data.end(), h.data) != d->target_data.end();
  // The back buffers are tested by their present data addresses, since CreateDevice binds the
  // first one without SetRenderTarget and Swap moves the memory between them.
  for (uint32_t b : d->back_buffers) target = target || (b && memory::Load32(b + 4) == h.data);
  if (target) d->renderer->Lock(resource, h);
}

void SetPushBufferSize(uint32_t size, uint32_t kickoff) {
  std::lock_guard lock(GpuMutex());
  if (Device* d = CurrentDevice()) d->push_buffer_size = size, d->push_buffer_kickoff = kickoff;
}

// Derived from the clock at 60 a second rather than counted, so 2.5 seconds give 150. Going
// through a 64-bit integer lets the result wrap at 32 bits instead of overflowing the conversion.
uint32_t VerticalBlankCount() {
  double now = g_services.clock ? g_services.clock() : gpu::SteadySeconds();
  return uint32_t(int64_t(now * 60.0));
}


// Entries without a known guest address (d3d8_entries.h).
GUEST_OVERRIDE(kCreateDeviceAt, CreateDevice, guest::Stdcall);
GUEST_OVERRIDE(kGetBackBufferAt, GetBackBuffer, guest::Stdcall);
GUEST_OVERRIDE(kSetConstantModeAt, SetConstantMode, guest::Stdcall);
GUEST_OVERRIDE(kSwapAt, Swap, guest::Stdcall);
// This entry takes its method in ECX and its value in EDX, unlike the stack-passed ones around it.
GUEST_OVERRIDE(kWriteRegisterImageAt, WriteRegisterImage, guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>);
GUEST_OVERRIDE(kSetRenderState136At, SetRenderState136, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState137At, SetRenderState137, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState138At, SetRenderState138, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState139At, SetRenderState139, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState140At, SetRenderState140, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState141At, SetRenderState141, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState142At, SetRenderState142, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState143At, SetRenderState143, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState144At, SetRenderState144, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState145At, SetRenderState145, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState146At, SetRenderState146, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState147At, SetRenderState147, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState148At, SetRenderState148, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState150At, SetRenderState150, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState151At, SetRenderState151, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState152At, SetRenderState152, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState153At, SetRenderState153, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState154At, SetRenderState154, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState155At, SetRenderState155, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState156At, SetRenderState156, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState157At, SetRenderState157, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState158At, SetRenderState158, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState159At, SetRenderState159, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState160At, SetRenderState160, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState161At, SetRenderState161, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState162At, SetRenderState162, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState163At, SetRenderState163, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState164At, SetRenderState164, guest::Stdcall);
GUEST_OVERRIDE(kSetRenderState165At, SetRenderState165, guest::Stdcall);
GUEST_OVERRIDE(kSetTextureStageState22To27At, SetTextureStageState22To27, guest::Stdcall);
GUEST_OVERRIDE(kSetTextureStageState28At, SetTextureStageState28, guest::Stdcall);
GUEST_OVERRIDE(kSetTextureStageState29At, SetTextureStageState29, guest::Stdcall);
GUEST_OVERRIDE(kSetTextureStageState30At, SetTextureStageState30, guest::Stdcall);
GUEST_OVERRIDE(kUploadVertexProgramAt, UploadVertexProgram, guest::Stdcall);
GUEST_OVERRIDE(kBlockUntilNotBusyAt, BlockUntilNotBusy, guest::Stdcall);

}  // namespace d3d
