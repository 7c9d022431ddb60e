// Recording and replaying draws: 10,000 draws with state changes between them go through
// the Direct3D 8 overrides on the title's thread, and the render thread replays them on a
// back end that draws nothing. Reported as CPU time per draw on each thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "host/gpu/d3d8.h"
#include "host/gpu/null_backend.h"
#include "host/gpu/pacing.h"
#include "host/runtime/memory.h"

namespace {

constexpr uint32_t kDraws = 10000;
constexpr uint32_t kBase = 0x01000000;  // scratch guest memory for the bench's records

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Scene {
  uint32_t vb = 0, ib = 0, indices = 0, constants = 0;
  uint32_t textures[2] = {};
};

Scene Build() {
  d3d::HostServices s;
  s.make_backend = [] { return std::make_unique<gpu::NullBackend>(); };
  s.clock = [] { return 0.0; };
  s.sleep = [](double) {};
  d3d::SetHostServices(s);
  uint32_t at = kBase;
  auto alloc = [&](uint32_t n) {
    uint32_t a = at;
    at += (n + 15) & ~15u;
    memory::FillGuest(a, 0, n);
    return a;
  };
  uint32_t params = alloc(64), word = alloc(4);
  memory::Store32(params, 640), memory::Store32(params + 4, 480), memory::Store32(params + 8, 0x12);
  d3d::CreateDevice(0, 1, 0, 0x40, params, word);
  // A program with a position and a colour, like the title's sprite programs.
  uint32_t program = alloc(4 + 16 * 8);
  memory::Store16(program + 2, 8);
  memory::Store32(program + 4 + 7 * 16 + 12, 1);
  d3d::UploadVertexProgram(program, 0);
  uint32_t attributes = alloc(256);
  for (int r = 0; r < 16; ++r) memory::Store32(attributes + 16 * r + 8, 2);
  memory::Store32(attributes + 8, 0x42);
  memory::Store32(attributes + 16 + 4, 16), memory::Store32(attributes + 16 + 8, 0x40);
  d3d::SelectVertexShaderDirect(attributes, 0);
  Scene sc;
  uint32_t data = alloc(20 * 64);
  sc.vb = alloc(12);
  memory::Store32(sc.vb, 1), memory::Store32(sc.vb + 4, data);
  sc.indices = alloc(12);
  for (uint16_t i = 0; i < 6; ++i) memory::Store16(sc.indices + 2 * i, uint16_t(i < 3 ? i : i - 2));
  sc.constants = alloc(64);
  for (auto& t : sc.textures) {
    t = alloc(20);
    gpu::HeaderWords w = gpu::EncodeTextureFormat(64, 64, 1, 1, gpu::kFmtA8R8G8B8, false);
    memory::Store32(t, 1 | 4u << 16), memory::Store32(t + 4, alloc(64 * 64 * 4));
    memory::Store32(t + 12, w.format);
  }
  d3d::SetStreamSource(0, sc.vb, 20);
  return sc;
}

void BM_RecordAndReplay10000Draws(benchmark::State& state) {
  Scene sc = Build();
  d3d::Device* d = d3d::CurrentDevice();
  double title = 0;
  uint64_t draws = 0;
  const double replayBefore = d->renderer->replaySeconds();
  const uint64_t replayedBefore = d->renderer->replayedDraws();
  for (auto _ : state) {
    double t0 = ThreadCpuSeconds();
    for (uint32_t i = 0; i < kDraws; ++i) {
      // What a sprite or model draw changes: a blend state the title writes into the
      // library's table, a register, a texture, four constants.
      memory::Store32(d3d::kRenderStateTable + 4 * 118, i & 1);
      d3d::WriteRegisterImage(0x40000 + 0x304, i & 2);
      d3d::SetTexture(0, sc.textures[i & 1]);
      memory::StoreF32(sc.constants, float(i));
      d3d::SetVertexShaderConstant4(100, sc.constants);
      if (i & 4)
        d3d::DrawIndexedVertices(5, 6, sc.indices);
      else
        d3d::DrawVertices(6, 0, 4);
    }
    d3d::Swap(0);
    title += ThreadCpuSeconds() - t0;
    draws += kDraws;
    d->renderer->Flush();
  }
  state.counters["title_us_per_draw"] = title / double(draws) * 1e6;
  state.counters["render_us_per_draw"] = (d->renderer->replaySeconds() - replayBefore) /
                                         double(d->renderer->replayedDraws() - replayedBefore) * 1e6;
  d3d::DestroyDevice();
  d3d::SetHostServices({});
}
BENCHMARK(BM_RecordAndReplay10000Draws)->Unit(benchmark::kMillisecond);

// The frame pacer at a cap of 60 over 180 frames of a little work each: the title thread's CPU
// time per frame and the frame intervals' median and 99th percentile, for the pacer's precise
// sleep and for the shape it replaced (a system sleep to 1.5 ms before the slot, then a
// yield-spin), side by side in one run.
void SleepThenSpin(double seconds) {
  if (seconds <= 0) return;
  const double end = gpu::SteadySeconds() + seconds;
  if (seconds > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(seconds - 0.0015));
  while (gpu::SteadySeconds() < end) std::this_thread::yield();
}

template <void (*SleepFn)(double)>
void BM_PacedFrames60(benchmark::State& state) {
  constexpr int kFrames = 180;
  for (auto _ : state) {
    gpu::FramePacer pacer(gpu::SteadySeconds, SleepFn);
    std::vector<double> intervals;
    double last = -1;
    const double cpu0 = ThreadCpuSeconds();
    for (int i = 0; i <= kFrames; ++i) {
      const double workEnd = gpu::SteadySeconds() + 0.00005;  // the frame's own 50 us
      while (gpu::SteadySeconds() < workEnd) {
      }
      pacer.Pace(60);
      const double now = gpu::SteadySeconds();
      if (last >= 0) intervals.push_back(now - last);
      last = now;
    }
    const double cpu = ThreadCpuSeconds() - cpu0;
    std::sort(intervals.begin(), intervals.end());
    state.counters["cpu_ms_per_frame"] = cpu / kFrames * 1e3;
    state.counters["interval_p50_ms"] = intervals[intervals.size() / 2] * 1e3;
    state.counters["interval_p99_ms"] = intervals[intervals.size() * 99 / 100] * 1e3;
    state.counters["interval_max_ms"] = intervals.back() * 1e3;
  }
}
BENCHMARK(BM_PacedFrames60<gpu::PreciseSleep>)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacedFrames60<SleepThenSpin>)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
