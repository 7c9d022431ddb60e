#pragma once
// gpu::Threaded: the renderer the Direct3D 8 layer talks to. On the title's threads it
// records every call into the current batch (copying what it reads from guest memory);
// a present submits the batch to the render thread "render", which replays the batches in
// order on the real back end. Operations that need an answer from the GPU submit the batch
// and wait for the render thread to run them.
//
// Lock order: the caller's GPU mutex, then the queue mutex. The render thread takes only
// the queue mutex, and never while it replays.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include "host/gpu/backend.h"
#include "host/gpu/commands.h"

namespace gpu {

class Threaded : public Backend {
 public:
  // Starts the render thread; inner is used only on it (Init runs there too).
  explicit Threaded(std::unique_ptr<Backend> inner);
  ~Threaded() override;  // finishes every submitted batch, then stops the thread

  // State deltas (title side).
  void SetStateWords(std::span<const std::pair<uint32_t, uint32_t>> pairs);
  void SetVertexConstants(uint32_t first, std::span<const float> values);  // 4 floats a register
  void SetShaders(uint32_t handle, std::shared_ptr<VertexShader> vs, std::shared_ptr<PixelShader> ps);
  // Header addresses of stages 0..3 with copies of their headers and palettes (256 entries
  // for a palettized texture, else empty).
  struct StageTexture {
    uint32_t header = 0;
    ResourceHeader copy{};
    std::vector<uint32_t> palette;
  };
  void SetTextures(const std::array<StageTexture, kTextureStageCount>& textures);
  void SetTargets(const TargetArgs& targets);
  void SetScissors(uint32_t count, bool exclusive, std::span<const std::array<int32_t, 4>> rects);

  // Backend. Draw copies the streams and indices of args; the state comes from the deltas
  // above, the target from SetTargets.
  bool Init(uint32_t width, uint32_t height) override;
  void Clear(const TargetArgs& target, const ClearArgs& args) override;
  void Draw(const TargetArgs& target, const DrawArgs& args) override;
  void CopyRects(const CopyArgs& args) override;
  void Present(const PresentArgs& args) override;  // submits; waits for the frame before
  bool ReadBack(const ResourceHeader& surface, ReadBackImage& out) override;
  void Lock(uint32_t header, const ResourceHeader& surface) override;
  bool TakeFinishedCopy(uint32_t dest) override;
  void ResyncAfterLock(uint32_t header, const ResourceHeader& surface) override;
  void Flush() override;  // submits and waits until everything has been replayed
  void SetGamma(const std::array<uint8_t, 768>& ramp) override;
  void ClearReport(uint32_t index) override;
  bool GetReport(uint32_t index, uint32_t& value) override;
  uint64_t NextSubmissionId() override;
  bool IsDone(uint64_t id) override;
  void Wait(uint64_t id) override;
  uint64_t LastWriter(uint32_t guestAddress) override;
  void WaitForResource(uint32_t guestAddress) override;

  // Submits the current batch (even if empty) and returns its id.
  uint64_t Submit();
  // Runs fn on the render thread with the back end after everything recorded so far, and
  // waits for it.
  void RunOnRenderThread(std::function<void(Backend&)> fn);
  // Records of the current batch so far (tests and benchmarks).
  const Batch& current() const { return *current_; }
  // The state as the render thread last replayed it (tests, after Flush).
  const StateBlock& replayed() const { return state_; }
  // CPU time the render thread spent replaying, in seconds, and draws replayed.
  double replaySeconds() const { return replaySeconds_; }
  uint64_t replayedDraws() const { return replayedDraws_; }

 private:
  void Run();
  void Replay(Batch& batch);
  void Enqueue(std::function<void(Backend&)> fn);

  std::unique_ptr<Backend> inner_;
  std::unique_ptr<Batch> current_;
  uint64_t nextId_ = 1;

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::unique_ptr<Batch>> queue_;
  std::vector<std::unique_ptr<Batch>> spare_;
  uint64_t completed_ = 0;
  uint64_t lastPresent_ = 0;
  bool stopping_ = false;
  std::thread thread_;

  // Render-thread state.
  StateBlock state_;
  TargetArgs target_;
  std::array<std::optional<TextureDesc>, kTextureStageCount> textures_{};
  std::array<std::vector<uint32_t>, kTextureStageCount> palettes_{};
  std::array<uint32_t, kTextureStageCount> textureHeaders_{};
  uint32_t scissorCount_ = 0;
  bool scissorExclusive_ = false;
  std::array<std::array<int32_t, 4>, 8> scissors_{};
  double replaySeconds_ = 0;
  uint64_t replayedDraws_ = 0;
};

}  // namespace gpu
