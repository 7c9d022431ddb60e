// Cost of the software mixer: 64 playing voices, half Xbox ADPCM and half 16-bit PCM, all
// pitched, mixed for ten seconds of output in 480-frame blocks as the output thread asks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/audio/dsound.h"
#include "host/audio/mixer.h"
#include "host/runtime/memory.h"

namespace {

constexpr unsigned kBlock = 480;
constexpr unsigned kBlocksPerTenSeconds = 10 * 48000 / kBlock;
constexpr double kAudioSeconds = 10.0;
constexpr uint32_t kDescription = 0x00100000;
constexpr uint32_t kFormat = 0x00100100;
constexpr uint32_t kOut = 0x00100200;

uint32_t MakeBuffer(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytes) {
  uint16_t blockAlign = tag == dsound::kFormatAdpcm ? uint16_t(36 * channels) : uint16_t(2 * channels);
  memory::Store16(kFormat + 0, tag);
  memory::Store16(kFormat + 2, channels);
  memory::Store32(kFormat + 4, rate);
  memory::Store16(kFormat + 12, blockAlign);
  memory::Store16(kFormat + 14, tag == dsound::kFormatAdpcm ? 4 : 16);
  memory::Store32(kDescription + 4, 0);
  memory::Store32(kDescription + 8, bytes);
  memory::Store32(kDescription + 12, kFormat);
  memory::Store32(kDescription + 16, 0);
  dsound::CreateSoundBuffer(kDescription, kOut);
  return memory::Load32(kOut);
}

// 32 ADPCM voices at 22050 Hz and 32 16-bit PCM voices at 44100 Hz, mono or stereo, each
// with about a second of noise, looping, each at its own pitch.
void SetUpVoices(uint16_t channels) {
  memory::Reserve();
  dsound::ResetForTesting();
  dsound::SetThreadStarters([] {}, [] {});
  std::mt19937 random(1);
  for (int i = 0; i < 64; ++i) {
    bool adpcm = i % 2 == 0;
    uint32_t bytes = adpcm ? 345 * 36 * channels : 44100 * 2 * channels;
    uint32_t b = adpcm ? MakeBuffer(dsound::kFormatAdpcm, channels, 22050, bytes)
                       : MakeBuffer(dsound::kFormatPcm, channels, 44100, bytes);
    dsound::Voice* v = dsound::FindVoice(b);
    for (uint32_t at = 0; at < bytes; at += 4) memory::Store32(v->data + at, random());
    if (adpcm) {  // headers with step indices in range
      for (uint32_t block = 0; block < bytes; block += 36 * channels)
        for (uint32_t ch = 0; ch < channels; ++ch)
          memory::Store8(v->data + block + 4 * ch + 2, uint8_t(random() % 89));
    }
    dsound::SetVolume(b, -600);
    dsound::SetFrequency(b, (adpcm ? 22050 : 44100) * (80 + i % 41) / 100);
    dsound::PlayBuffer(b, 0, 0, 1);
  }
}

// Argument: channels per voice.
void BM_Mix64Voices(benchmark::State& state) {
  SetUpVoices(uint16_t(state.range(0)));
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (unsigned i = 0; i < kBlocksPerTenSeconds; ++i) {
      dsound::Mix(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // Rates are divided by the CPU time: audio seconds per CPU second, and its inverse.
  double audio = kAudioSeconds * double(state.iterations());
  state.counters["x_realtime"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
  state.counters["cpu_share"] =
      benchmark::Counter(audio, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix64Voices)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
