/*
 * Turns renderer calls into compact records and plays them back on a second thread. Each recording
 * method adds a command to current_ and puts its variable data in the batch payload as offsets;
 * Submit moves the batch into queue_, Run takes it out, and Replay decodes it onto state that
 * lasts from batch to batch. A recording method and its case in Replay must agree on the layout of
 * args and payload. mutex_ guards queue_, spare_, completed_ and stopping_; current_ and nextId_
 * have no lock here, so callers must not record or submit concurrently.
 */
#include "host/gpu/render_thread.h"

#include <chrono>
#include <cstring>

#include "host/shell/log.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace gpu {

// Returns the offset of the copied bytes, not a pointer, since later growth can move the payload.
// An empty input gives the current end and copies nothing.
uint32_t Batch::Append(const void* data, size_t size) {
  uint32_t at = Reserve(size);
  if (size) std::memcpy(payload.data() + at, data, size);
  return at;
}

// Rounds the size up to a multiple of 4, so every offset handed out stays 4-byte aligned and
// Replay can read words in place: 5 bytes take 8, and the next block starts 8 further on. Any
// pointer into the payload taken before this call may dangle after it.
uint32_t Batch::Reserve(size_t size) {
  size_t at = payload.size();
  size_t padded = (size + 3) & ~size_t(3);
  // Growth at least doubles the capacity and leaves 64 KiB of slack, so a batch of many small
  // records reallocates rarely.
  if (payload.capacity() < at + padded) payload.reserve(std::max(payload.capacity() * 2, at + padded + 65536));
  payload.resize(at + padded);
  return uint32_t(at);
}

namespace {

void NameThisThread() {
#ifdef _WIN32
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Looked up at run time so that the program still starts where kernel32 lacks the function; the
  // thread then just stays unnamed.
  auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set) set(GetCurrentThread(), L"render");
#else
  pthread_setname_np(pthread_self(), "render");
#endif
}

// Copies the bits unchanged so that a float fits a 32-bit command argument: 1.0f travels as
// 0x3F800000 and BitsFloat restores it exactly.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace

Threaded::Threaded(std::unique_ptr<Backend> inner)
    : inner_(std::move(inner)), current_(std::make_unique<Batch>()) {
  // Started in the body rather than the initializer list because thread_ is declared before the
  // render-thread state; Run must not begin until those later members exist.
  thread_ = std::thread([this] { Run(); });
}

Threaded::~Threaded() {
  // Pushes out what is still being recorded and waits for it, so nothing is left in current_ when
  // the thread is told to stop.
  Flush();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the change cannot fall between the render thread's test of the
    // condition and its sleep, which would lose the wakeup and hang the join.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Threaded::Run() {
  NameThisThread();
  for (;;) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue after the wait means stopping_ is set. Testing the queue rather than the
      // flag lets batches that are still queued run before the thread ends.
      if (queue_.empty()) return;
      batch = std::move(queue_.front());
      queue_.pop_front();
    }
    auto start = std::chrono::steady_clock::now();
    // Runs without the mutex, so the title can go on submitting while a long batch is replayed.
    Replay(*batch);
    replaySeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Clearing comes before the batch is offered as a spare, because Submit makes a spare the
    // current batch as it is. The id is saved first for the publish below.
    uint64_t id = batch->id;
    batch->Clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // One thread replays in queue order, so this value only rises, and a single number answers
      // for all earlier batches too.
      completed_ = id;
      // Keeps up to four batches for reuse; a fifth is freed when the loop iteration ends.
      if (spare_.size() < 4) spare_.push_back(std::move(batch));
    }
    done_.notify_all();
  }
}

// Takes a used batch from spare_ in the same locked section that queues the old one, and allocates
// a new one only if there is none, outside the lock. Between the move and the assignment at the
// end current_ is null, so no other recording call may run meanwhile.
uint64_t Threaded::Submit() {
  std::unique_ptr<Batch> next;
  uint64_t id = nextId_++;
  current_->id = id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(current_));
    if (!spare_.empty()) {
      next = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  wake_.notify_all();
  current_ = next ? std::move(next) : std::make_unique<Batch>();
  return id;
}

// Ids start at 1 and completed_ at 0, so waiting for id 0 returns at once. The id must already be
// submitted, or nothing will ever wake the caller. It must not be called from the render thread,
// which raises completed_ only after its current replay returns.
void Threaded::Wait(uint64_t id) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return completed_ >= id; });
}

bool Threaded::IsDone(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return completed_ >= id;
}

// The id that the batch now being recorded will get when it is submitted.
uint64_t Threaded::NextSubmissionId() { return nextId_; }

// Stores a callable beside the commands and records its index, which keeps it in order with the
// draws and state around it. It runs later, so anything it captures by reference must live until
// the batch is replayed.
void Threaded::Enqueue(std::function<void(Backend&)> fn) {
  Command& c = current_->Add(CommandType::kCall);
  c.args[0] = uint32_t(current_->calls.size());
  current_->calls.push_back(std::move(fn));
}

// Blocks until the whole batch has been replayed, which is why callers can capture locals and
// output arguments by reference. Calling it from inside fn would deadlock, as the render thread
// would wait for itself.
void Threaded::RunOnRenderThread(std::function<void(Backend&)> fn) {
  Enqueue(std::move(fn));
  Wait(Submit());
}

void Threaded::Flush() {
  RunOnRenderThread([](Backend& b) { b.Flush(); });
}

// Flattens the pairs to slot, value, slot, value at 8 bytes a pair, so three pairs take 24 bytes
// and Replay gets the count back as payload_size / 8.
void Threaded::SetStateWords(std::span<const std::pair<uint32_t, uint32_t>> pairs) {
  if (pairs.empty()) return;
  Command& c = current_->Add(CommandType::kStateWords);
  c.payload_size = uint32_t(pairs.size() * 8);
  c.payload = current_->Reserve(c.payload_size);
  uint32_t* out = reinterpret_cast<uint32_t*>(current_->payload.data() + c.payload);
  for (const auto& [slot, value] : pairs) *out++ = slot, *out++ = value;
}

// The count is in registers of four floats: 8 values become 2 registers and 32 bytes, which Replay
// copies as count * 16.
void Threaded::SetVertexConstants(uint32_t first, std::span<const float> values) {
  Command& c = current_->Add(CommandType::kVertexConstants);
  c.args[0] = first;
  c.args[1] = uint32_t(values.size() / 4);
  c.payload_size = uint32_t(values.size() * 4);
  c.payload = c.payload_size ? current_->Append(values.data(), c.payload_size) : 0;
}

void Threaded::SetShaders(uint32_t handle, std::shared_ptr<VertexShader> vs, std::shared_ptr<PixelShader> ps) {
  Command& c = current_->Add(CommandType::kShaders);
  c.args[0] = handle;
  // Indexes are taken before the pushes below, so they name the slots about to be filled; ~0u
  // stands for no shader. The batch shares ownership, which keeps a shader alive until replay even
  // if the title drops it.
  c.args[1] = vs ? uint32_t(current_->vertex_shaders.size()) : ~0u;
  c.args[2] = ps ? uint32_t(current_->pixel_shaders.size()) : ~0u;
  if (vs) current_->vertex_shaders.push_back(std::move(vs));
  if (ps) current_->pixel_shaders.push_back(std::move(ps));
}

void Threaded::SetTextures(const std::array<StageTexture, kTextureStageCount>& textures) {
  Command& c = current_->Add(CommandType::kTextures);
  size_t size = 0;
  // Must add up exactly what the loop below writes for each stage: header address, header copy,
  // palette count, palette words. One reservation covers them all, so the out pointer stays valid
  // throughout.
  for (const auto& t : textures) size += 4 + sizeof(ResourceHeader) + 4 + t.palette.size() * 4;
  c.payload_size = uint32_t(size);
  c.payload = current_->Reserve(size);
  uint8_t* out = current_->payload.data() + c.payload;
  for (const auto& t : textures) {
    uint32_t count = uint32_t(t.palette.size());
    std::memcpy(out, &t.header, 4), out += 4;
    std::memcpy(out, &t.copy, sizeof t.copy), out += sizeof t.copy;
    std::memcpy(out, &count, 4), out += 4;
    if (count) std::memcpy(out, t.palette.data(), count * 4), out += count * 4;
  }
}

// Stores both headers back to back, colour then depth. Later clears and draws use them until the
// next SetTargets.
void Threaded::SetTargets(const TargetArgs& t) {
  Command& c = current_->Add(CommandType::kTargets);
  c.args[0] = t.color;
  c.args[1] = t.depth;
  c.payload_size = 2 * sizeof(ResourceHeader);
  c.payload = current_->Reserve(c.payload_size);
  std::memcpy(current_->payload.data() + c.payload, &t.color_header, sizeof(ResourceHeader));
  std::memcpy(current_->payload.data() + c.payload + sizeof(ResourceHeader), &t.depth_header,
              sizeof(ResourceHeader));
}

void Threaded::SetScissors(uint32_t count, bool exclusive, std::span<const std::array<int32_t, 4>> rects) {
  Command& c = current_->Add(CommandType::kScissors);
  // Limited to 8 because scissors_ holds eight rectangles and Replay copies payload_size bytes
  // into it; 10 rectangles are recorded as 8, or 128 bytes.
  c.args[0] = uint32_t(std::min<size_t>(rects.size(), 8));
  c.args[1] = exclusive;
  c.payload_size = c.args[0] * 16;
  c.payload = c.payload_size ? current_->Append(rects.data(), c.payload_size) : 0;
}

bool Threaded::Init(uint32_t width, uint32_t height) {
  bool ok = false;
  // The reference captures are sound because the caller blocks until this has run.
  RunOnRenderThread([&](Backend& b) { ok = b.Init(width, height); });
  return ok;
}

// The target argument is not recorded: Replay clears the target last given to SetTargets, so that
// call has to come first.
void Threaded::Clear(const TargetArgs& target, const ClearArgs& args) {
  Command& c = current_->Add(CommandType::kClear);
  c.args[0] = args.flags;
  c.args[1] = args.color;
  c.args[2] = FloatBits(args.z);
  c.args[3] = args.stencil;
  c.args[4] = uint32_t(args.rects.size());
  c.payload_size = uint32_t(args.rects.size() * 16);
  c.payload = c.payload_size ? current_->Append(args.rects.data(), c.payload_size) : 0;
}

// Packs a draw into one block: stream mask, a 12-byte table entry per bound stream, indices,
// stream bytes, then constants if there are any. With two streams of 10 and 16 bytes and three
// indices the block is 4 + 24 + 8 + 12 + 16 = 64 bytes; the indices start at 28 and the streams at
// 36 and 48.
void Threaded::Draw(const TargetArgs&, const DrawArgs& args) {
  uint32_t mask = 0;
  size_t bytes = 4;
  for (uint32_t s = 0; s < kVertexInputCount; ++s)
    if (args.streams[s].bound) mask |= 1u << s, bytes += 12 + ((args.streams[s].bytes.size() + 3) & ~size_t(3));
  bytes += (args.indices.size() * 2 + 3) & ~size_t(3);
  if (args.constant_mask) bytes += sizeof args.constants;
  Command& c = current_->Add(CommandType::kDraw);
  c.args[0] = args.primitive;
  c.args[1] = args.vertex_count;
  c.args[2] = uint32_t(args.indices.size());
  c.args[4] = args.immediate_mask;
  c.args[5] = args.constant_mask;
  // The size is complete before this single reservation, so base stays valid for all the copies
  // below.
  c.payload = current_->Reserve(bytes);
  c.payload_size = uint32_t(bytes);
  uint8_t* base = current_->payload.data();
  uint32_t at = c.payload;
  std::memcpy(base + at, &mask, 4), at += 4;
  // Table entries are filled in as the streams are placed, so one cursor stays in the table while
  // the other moves through the data.
  uint32_t tableAt = at;
  at += 12 * __builtin_popcount(mask);
  c.args[3] = at;  // indices
  if (!args.indices.empty()) std::memcpy(base + at, args.indices.data(), args.indices.size() * 2);
  at += uint32_t((args.indices.size() * 2 + 3) & ~size_t(3));
  for (uint32_t s = 0; s < kVertexInputCount; ++s) {
    if (!(mask & (1u << s))) continue;
    const StreamBytes& st = args.streams[s];
    // Offsets here and in args[3] and args[6] count from the start of the batch payload, not of
    // this command's block.
    uint32_t entry[3] = {at, uint32_t(st.bytes.size()), st.stride};
    std::memcpy(base + tableAt, entry, 12), tableAt += 12;
    if (!st.bytes.empty()) std::memcpy(base + at, st.bytes.data(), st.bytes.size());
    at += uint32_t((st.bytes.size() + 3) & ~size_t(3));
  }
  // Points just past the block when constant_mask is zero; Replay reads it only when the mask is
  // set.
  c.args[6] = at;
  if (args.constant_mask) std::memcpy(base + at, args.constants.data(), sizeof args.constants);
}

void Threaded::CopyRects(const CopyArgs& args) {
  Command& c = current_->Add(CommandType::kCopy);
  c.args[0] = args.source;
  c.args[1] = args.dest;
  c.payload_size = 2 * sizeof(ResourceHeader);
  c.payload = current_->Reserve(c.payload_size);
  std::memcpy(current_->payload.data() + c.payload, &args.source_header, sizeof(ResourceHeader));
  std::memcpy(current_->payload.data() + c.payload + sizeof(ResourceHeader), &args.dest_header,
              sizeof(ResourceHeader));
}

void Threaded::Present(const PresentArgs& args) {
  Command& c = current_->Add(CommandType::kPresent);
  c.args[0] = args.surface;
  c.args[1] = args.vsync;
  c.payload_size = sizeof(ResourceHeader);
  c.payload = current_->Append(&args.header, sizeof(ResourceHeader));
  // Submitted before the wait, so the render thread can start on this frame while the title is
  // held back for the previous one. The first present has no predecessor and does not wait.
  uint64_t id = Submit();
  // Let the title run one frame ahead of the GPU, no more.
  if (lastPresent_) Wait(lastPresent_);
  lastPresent_ = id;
}

bool Threaded::ReadBack(const ResourceHeader& surface, ReadBackImage& out) {
  bool ok = false;
  RunOnRenderThread([&](Backend& b) { ok = b.ReadBack(surface, out); });
  return ok;
}

void Threaded::Lock(uint32_t header, const ResourceHeader& surface) {
  RunOnRenderThread([&](Backend& b) { b.Lock(header, surface); });
}

bool Threaded::TakeFinishedCopy(uint32_t dest) {
  bool ok = false;
  RunOnRenderThread([&](Backend& b) { ok = b.TakeFinishedCopy(dest); });
  return ok;
}

void Threaded::ResyncAfterLock(uint32_t header, const ResourceHeader& surface) {
  // Captures by value, since this returns before the call runs and the caller's header may be gone
  // by then.
  Enqueue([header, surface](Backend& b) { b.ResyncAfterLock(header, surface); });
}

void Threaded::SetGamma(const std::array<uint8_t, 768>& ramp) {
  Command& c = current_->Add(CommandType::kGamma);
  c.payload_size = 768;
  c.payload = current_->Append(ramp.data(), 768);
}

void Threaded::ClearReport(uint32_t index) {
  // Not waited for, yet a later GetReport sees its effect because both go through the same ordered
  // batches.
  Enqueue([index](Backend& b) { b.ClearReport(index); });
}

bool Threaded::GetReport(uint32_t index, uint32_t& value) {
  bool ok = false;
  RunOnRenderThread([&](Backend& b) { ok = b.GetReport(index, value); });
  return ok;
}

uint64_t Threaded::LastWriter(uint32_t guestAddress) {
  // A batch that has not been replayed yet may still write it: the current one is the
  // latest candidate.
  uint64_t id = 0;
  RunOnRenderThread([&](Backend& b) { id = b.LastWriter(guestAddress); });
  return id;
}

void Threaded::WaitForResource(uint32_t guestAddress) {
  RunOnRenderThread([guestAddress](Backend& b) { b.WaitForResource(guestAddress); });
}

// Applies the commands in order to the members that hold state, so a batch need only carry what
// changed since the one before. Pointers into the payload hold for the whole loop because nothing
// is appended to the batch here.
void Threaded::Replay(Batch& batch) {
  const uint8_t* payload = batch.payload.data();
  auto words = [&](const Command& c) { return reinterpret_cast<const uint32_t*>(payload + c.payload); };
  for (const Command& c : batch.commands) {
    switch (c.type) {
      case CommandType::kStateWords: {
        const uint32_t* w = words(c);
        for (uint32_t i = 0; i < c.payload_size / 8; ++i) {
          uint32_t slot = w[2 * i], value = w[2 * i + 1];
          // Routes each slot by range: render states, stage states, register image, then the light
          // word. A slot outside these ranges is dropped.
          if (slot < kSlotStageState) {
            if (slot < uint32_t(kRenderStateCount)) state_.render_states[slot] = value;
          } else if (slot < kSlotStageState + kTextureStageCount * kTextureStageStateCount) {
            uint32_t k = slot - kSlotStageState;
            // Stage states lie stage after stage: k = kTextureStageStateCount + 3 is state 3 of
            // stage 1.
            state_.texture_stages[k / kTextureStageStateCount][k % kTextureStageStateCount] = value;
          } else if (slot >= kSlotRegister && slot < kSlotRegister + kRegisterImageWords) {
            state_.register_image[slot - kSlotRegister] = value;
          } else if (slot == kSlotLightEnable) {
            state_.light_enable = value;
          }
        }
        break;
      }
      case CommandType::kVertexConstants: {
        uint32_t first = c.args[0], count = c.args[1];
        // Compares count with the room left instead of adding first + count, which could wrap. An
        // update that does not fit is dropped whole.
        if (first < uint32_t(kVertexConstantCount) && count <= kVertexConstantCount - first)
          std::memcpy(&state_.vertex_constants[first], payload + c.payload, count * 16);
        break;
      }
      case CommandType::kShaders:
        state_.vertex_shader_handle = c.args[0];
        state_.vertex_shader = c.args[1] == ~0u ? nullptr : batch.vertex_shaders[c.args[1]];
        state_.pixel_shader = c.args[2] == ~0u ? nullptr : batch.pixel_shaders[c.args[2]];
        break;
      case CommandType::kTextures: {
        const uint8_t* p = payload + c.payload;
        for (int s = 0; s < kTextureStageCount; ++s) {
          uint32_t header, count;
          ResourceHeader copy;
          std::memcpy(&header, p, 4), p += 4;
          std::memcpy(&copy, p, sizeof copy), p += sizeof copy;
          std::memcpy(&count, p, 4), p += 4;
          palettes_[s].assign(reinterpret_cast<const uint32_t*>(p), reinterpret_cast<const uint32_t*>(p) + count);
          p += count * 4;
          state_.textures[s] = header;
          textureHeaders_[s] = header;
          // Decodes the copy made while recording, not guest memory, which the title may have
          // changed since. A zero address leaves the stage without a texture.
          textures_[s] = header ? DecodeResourceHeader(copy) : std::nullopt;
        }
        break;
      }
      case CommandType::kTargets:
        target_.color = c.args[0];
        target_.depth = c.args[1];
        std::memcpy(&target_.color_header, payload + c.payload, sizeof(ResourceHeader));
        std::memcpy(&target_.depth_header, payload + c.payload + sizeof(ResourceHeader), sizeof(ResourceHeader));
        break;
      case CommandType::kScissors:
        scissorCount_ = c.args[0];
        scissorExclusive_ = c.args[1] != 0;
        if (c.payload_size) std::memcpy(scissors_.data(), payload + c.payload, c.payload_size);
        break;
      case CommandType::kClear: {
        ClearArgs a;
        a.flags = c.args[0];
        a.color = c.args[1];
        a.z = BitsFloat(c.args[2]);
        a.stencil = c.args[3];
        a.rects.resize(c.args[4]);
        if (c.payload_size) std::memcpy(a.rects.data(), payload + c.payload, c.payload_size);
        inner_->Clear(target_, a);
        break;
      }
      case CommandType::kDraw: {
        DrawArgs a;
        // Points at the live state, which at this place in the order holds exactly the deltas
        // recorded before the draw.
        a.state = &state_;
        a.primitive = c.args[0];
        a.vertex_count = c.args[1];
        a.immediate_mask = c.args[4];
        a.constant_mask = c.args[5];
        if (a.constant_mask) std::memcpy(a.constants.data(), payload + c.args[6], sizeof a.constants);
        a.indices = {reinterpret_cast<const uint16_t*>(payload + c.args[3]), c.args[2]};
        uint32_t mask;
        std::memcpy(&mask, payload + c.payload, 4);
        // The table starts right after the mask word and has entries for bound streams only, so it
        // advances only for those.
        const uint32_t* table = words(c) + 1;
        for (uint32_t s = 0; s < kVertexInputCount; ++s) {
          if (!(mask & (1u << s))) continue;
          // The spans refer to the batch payload, as the indices do, and that is cleared once
          // Replay returns; a back end must not keep them longer.
          a.streams[s] = {{payload + table[0], table[1]}, table[2], true};
          table += 3;
        }
        for (int s = 0; s < kTextureStageCount; ++s) {
          a.textures[s] = textures_[s];
          a.palettes[s] = palettes_[s];
          a.texture_headers[s] = textureHeaders_[s];
        }
        a.scissor_count = scissorCount_;
        a.scissor_exclusive = scissorExclusive_;
        a.scissors = scissors_;
        inner_->Draw(target_, a);
        ++replayedDraws_;
        break;
      }
      case CommandType::kCopy: {
        CopyArgs a;
        a.source = c.args[0];
        a.dest = c.args[1];
        std::memcpy(&a.source_header, payload + c.payload, sizeof(ResourceHeader));
        std::memcpy(&a.dest_header, payload + c.payload + sizeof(ResourceHeader), sizeof(ResourceHeader));
        inner_->CopyRects(a);
        break;
      }
      case CommandType::kPresent: {
        PresentArgs a;
        a.surface = c.args[0];
        a.vsync = c.args[1] != 0;
        std::memcpy(&a.header, payload + c.payload, sizeof(ResourceHeader));
        inner_->Present(a);
        break;
      }
      case CommandType::kGamma: {
        std::array<uint8_t, 768> ramp;
        std::memcpy(ramp.data(), payload + c.payload, 768);
        inner_->SetGamma(ramp);
        break;
      }
      case CommandType::kCall:
        // Runs queued callables on the render thread with the real back end, after every command
        // recorded ahead of them.
        batch.calls[c.args[0]](*inner_);
        break;
    }
  }
}

}  // namespace gpu
