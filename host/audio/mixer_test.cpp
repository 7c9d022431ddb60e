#include "host/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/audio/adpcm.h"

#include "host/audio/sound_test.h"

namespace dsound {
namespace {

constexpr uint32_t kMixerNoHeadroom = 0x2000;  // a factory flag that keeps headroom gain 1.0
constexpr double kPi = 3.14159265358979323846;

class MixerTest : public SoundTest {
 protected:
  // A mono 16-bit buffer at `rate` playing the title's samples in place.
  uint32_t MonoBuffer(const std::vector<int16_t>& samples, uint32_t rate = 48000,
                      uint32_t flags = kMixerNoHeadroom, uint32_t mixBins = 0) {
    uint32_t b = Buffer(flags, 0, Pcm16(1, rate), mixBins);
    EXPECT_EQ((Call<S, U(U, U, U)>(kSetBufferDataAt, b, Samples16(samples),
                                   uint32_t(2 * samples.size()))),
              kOk);
    return b;
  }
  void Play(uint32_t b, uint32_t flags) { Call<S, U(U, U, U, U)>(kPlayAt, b, 0, 0, flags); }
  void Frequency(uint32_t v, uint32_t hz) { Call<S, U(U, U)>(kSetFrequencyAt, v, hz); }
  static float S16(int s) { return float(s) / 32768.0f; }
  // Log lines so far that contain `text`: a mix's report adds one.
  size_t LogCount(const std::string& text) const {
    const auto lines = LogLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
};

TEST_F(MixerTest, PcmSineThroughPitchAndVolume) {
  std::vector<int16_t> sine(480);
  for (int n = 0; n < 480; ++n) sine[n] = int16_t(std::lround(16384 * std::sin(2 * kPi * n / 48)));
  uint32_t b = MonoBuffer(sine);
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetVolumeAt, b, -600)), kOk);
  EXPECT_EQ((Call<S, U(U, int32_t)>(kSetPitchAt, b, -4096)), kOk);  // 24000 Hz: half speed
  Play(b, 1);
  auto out = MixFrames(480);
  for (unsigned i = 0; i < 480; ++i) {
    // Both sides carry the mono voice; even frames land on source samples exactly.
    EXPECT_EQ(out[2 * i], out[2 * i + 1]);
    double expected = 0.501187 * 0.5 * std::sin(2 * kPi * i / 96.0);
    EXPECT_NEAR(out[2 * i], expected, 7e-4) << "frame " << i;  // linear interpolation error
    if (i % 2 == 0 && sine[i / 2] != 0) {
      EXPECT_NEAR(out[2 * i] / S16(sine[i / 2]), 0.501187, 1e-6);
    }
  }
  EXPECT_DOUBLE_EQ(V(b).position, 240.0);
}

TEST_F(MixerTest, StepFollowsFrequencyOrTheFormatRate) {
  std::vector<int16_t> ramp(2000);
  for (int n = 0; n < 2000; ++n) ramp[n] = int16_t(n * 10);
  uint32_t slow = MonoBuffer(ramp, 22050);
  Play(slow, 0);
  MixFrames(480);
  EXPECT_NEAR(V(slow).position, 480 * 0.459375, 1e-9);
  EXPECT_EQ((Call<S, U(U)>(kStopAt, slow)), kOk);

  uint32_t fast = MonoBuffer(ramp, 22050);
  Frequency(fast, 96000);  // two source frames per output frame, weight 0
  Play(fast, 0);
  auto out = MixFrames(480);
  for (unsigned i = 0; i < 480; ++i) ASSERT_EQ(out[2 * i], S16(ramp[2 * i])) << i;
}

TEST_F(MixerTest, NonLoopingBufferStopsAfterItsLastFrame) {
  std::vector<int16_t> s = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
  uint32_t b = MonoBuffer(s);
  Frequency(b, 24000);
  Play(b, 0);
  auto out = MixFrames(30);
  EXPECT_EQ(out[2 * 17], S16(1000 * 9 + 500));  // 8.5: between frames 8 and 9
  EXPECT_EQ(out[2 * 18], S16(10000));
  EXPECT_EQ(out[2 * 19], S16(10000));  // 9.5: the last frame against itself
  for (unsigned i = 20; i < 30; ++i) EXPECT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(V(b).playing, 0);
  EXPECT_EQ(V(b).position, 0.0);
}

TEST_F(MixerTest, LoopingBufferInterpolatesItsLastFrameAgainstTheLoopStart) {
  std::vector<int16_t> s = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
  uint32_t b = MonoBuffer(s);
  Frequency(b, 24000);
  Play(b, 1);
  auto out = MixFrames(22);
  EXPECT_EQ(out[2 * 19], S16(10000 + (1000 - 10000) / 2));
  EXPECT_EQ(out[2 * 20], S16(1000));
  EXPECT_EQ(V(b).playing, 1);
}

TEST_F(MixerTest, LoopWrapsByRemainderInOneStep) {
  std::vector<int16_t> s(100);
  for (int n = 0; n < 100; ++n) s[n] = int16_t(100 * n);
  uint32_t b = MonoBuffer(s);
  EXPECT_EQ((Call<S, U(U, U, U)>(kSetLoopRegionAt, b, 20, 40)), kOk);  // frames 10..29
  Play(b, 1);
  EXPECT_EQ((Call<S, U(U, U)>(kSetPositionAt, b, 150)), kOk);  // frame 75, 45 past the end
  auto out = MixFrames(1);
  // 10 + fmod(65, 20) = 15; a single subtraction would have left frame 55.
  EXPECT_EQ(out[0], S16(1500));
  EXPECT_DOUBLE_EQ(V(b).position, 16.0);
}

TEST_F(MixerTest, BinListsRouteChannelsAsTheExamplesSay) {
  auto bins = [&](std::initializer_list<std::pair<uint32_t, int32_t>> p) { return MixBins(p); };
  // Bin gains: g0 = 10^-0.3, g1 = 10^-0.6, g2 = 0.707, g4 = 10^-0.1, g5 = 10^-0.2.
  const float g0 = 0.5011872f, g1 = 0.2511886f, g2 = 0.707f, g4 = 0.7943282f, g5 = 0.6309573f;
  auto six = [&] { return bins({{0, -600}, {1, -1200}, {2, 0}, {3, -100}, {4, -200}, {5, -400}}); };
  struct Case {
    const char* name;
    uint16_t channels;
    uint32_t mixBins;
    std::array<float, 4> g;
  } cases[] = {
      {"mono, no bins", 1, 0, {1, 1, 0, 0}},
      {"stereo, no bins", 2, 0, {1, 0, 0, 1}},
      {"mono on 0..5", 1, six(), {g4, g2, 0, 0}},
      {"stereo on 0..5", 2, six(), {g4, g2, 0, g5}},
      {"mono on 12, 13", 1, bins({{12, -600}, {13, -1200}}), {g0, g0, 0, 0}},
      {"stereo on 0", 2, bins({{0, -600}}), {g0, 0, 0, 0}},
      {"mono on 3", 1, bins({{3, -600}}), {g0, g0, 0, 0}},
      {"stereo on 0, 1 silenced", 2, bins({{0, -10000}, {1, -1200}}), {0, 0, 0, g1}},
  };
  for (const Case& k : cases) {
    uint32_t b = Buffer(kMixerNoHeadroom, 64, Pcm16(k.channels, 48000), k.mixBins);
    auto g = VoiceGains(V(b));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(g[i], k.g[i], 1e-6) << k.name << " G[" << i << "]";
  }
}

TEST_F(MixerTest, VolumeAndHeadroomMultiplyEveryBinGain) {
  uint32_t b = Buffer(0, 64, Pcm16(1, 48000));  // factory headroom of 600
  Call<S, U(U, int32_t)>(kSetVolumeAt, b, -600);
  auto g = VoiceGains(V(b));
  EXPECT_NEAR(g[0], 0.5011872f * 0.5011872f, 1e-6);
  Call<S, U(U, U)>(kSetHeadroomAt, b, 10000);
  EXPECT_EQ(VoiceGains(V(b))[0], 0.0f);
}

TEST_F(MixerTest, SumsBeyondFullScaleAreClamped) {
  uint32_t a = MonoBuffer({30000, 30000, -30000, -30000});
  uint32_t b = MonoBuffer({30000, 30000, -30000, -30000});
  Play(a, 1);
  Play(b, 1);
  auto out = MixFrames(4);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[5], -1.0f);
}

TEST_F(MixerTest, PausedHeldAndStoppedBuffersKeepTheirPlace) {
  uint32_t b = MonoBuffer({1000, 2000, 3000, 4000, 5000, 6000});
  Play(b, 1);
  MixFrames(2);
  Call<S, U(U, U)>(kPauseAt, b, 1);
  EXPECT_EQ(MixFrames(2)[0], 0.0f);
  Call<S, U(U, U)>(kPauseAt, b, 2);
  EXPECT_EQ(MixFrames(2)[0], 0.0f);
  Call<S, U(U, U)>(kPauseAt, b, 0);
  EXPECT_EQ(MixFrames(1)[0], S16(3000));
  Call<S, U(U)>(kStopAt, b);
  EXPECT_EQ(MixFrames(1)[0], 0.0f);
  EXPECT_DOUBLE_EQ(V(b).position, 3.0);
}

TEST_F(MixerTest, AdpcmBufferReadsFrameSixtyFourFromTheNextHeader) {
  uint32_t b = Buffer(kMixerNoHeadroom, 72, Adpcm(1, 48000));
  uint32_t data = V(b).data;
  PlantU16(data, 1000);
  PlantU16(data + 36, 3000);
  Frequency(b, 24000);
  Play(b, 0);
  auto out = MixFrames(260);
  EXPECT_EQ(out[2 * 126], S16(1000));
  EXPECT_EQ(out[2 * 127], S16(2000));  // 63.5: halfway to the next block's header
  EXPECT_EQ(out[2 * 128], S16(3000));
  EXPECT_EQ(out[2 * 255], S16(3000));  // the last frame against itself
  EXPECT_EQ(out[2 * 256], 0.0f);       // 128 frames in two blocks, then stopped
  EXPECT_EQ(V(b).playing, 0);
}

TEST_F(MixerTest, TitleDataPastTheEndOfGuestMemoryIsCutThere) {
  uint32_t b = Buffer(kMixerNoHeadroom, 0, Pcm16(1, 48000));
  EXPECT_EQ((Call<S, U(U, U, U)>(kSetBufferDataAt, b, 0xFFFFFF00u, 0x1000)), kOk);
  EXPECT_EQ(V(b).dataSize, 0x100u);
  PlantU16(0xFFFFFFFEu, 0x4000);
  Play(b, 0);
  auto out = MixFrames(200);
  EXPECT_EQ(out[2 * 127], S16(0x4000));
  EXPECT_EQ(out[2 * 128], 0.0f);
  EXPECT_EQ(V(b).playing, 0);

  // Block align 1 makes a stereo read reach two bytes past the frame: at the top of
  // guest memory that byte reads as silence instead of running off the end.
  Voice v;
  v.channels = 2;
  v.blockAlign = 1;
  EXPECT_EQ(ReadSample(v, 0xFFFFFFFEu, 1, 1), 0.0f);
}

// The buffer path written out frame by frame as the formulas give it, with samples read
// straight from guest memory (ADPCM through the block decoder), to hold the mixer's fast
// paths to the same results bit for bit.
std::vector<float> ReferenceMix(const Voice& voice, double& position, bool& playing,
                                unsigned frames, float* peak = nullptr, bool threeD = false) {
  const uint32_t base = voice.data + voice.playStart;
  auto frameCount = [&](uint32_t bytes) {
    return voice.formatTag == kFormatAdpcm ? int64_t(bytes / (36 * voice.channels) * 64)
                                           : int64_t(bytes / voice.blockAlign);
  };
  int64_t restart = 0, end = frameCount(voice.playLength);
  if (voice.looping) {
    restart = frameCount(voice.loopStart);
    end = frameCount(voice.loopStart + voice.loopLength);
  }
  auto sample = [&](int64_t frame, uint32_t channel) -> float {
    channel = std::min<uint32_t>(channel, voice.channels - 1u);
    if (voice.formatTag == kFormatAdpcm) {
      std::array<int16_t, 65 * 8> block{};
      DecodeAdpcmBlock(base + uint32_t(frame / 64) * 36 * voice.channels, voice.channels, block);
      return float(block[(frame % 64) * std::min<uint32_t>(voice.channels, 8) + channel]) / 32768.0f;
    }
    uint32_t at = base + uint32_t(frame) * voice.blockAlign;
    if (voice.bitsPerSample == 8) return float(int(memory::Load8(at + channel)) - 128) / 128.0f;
    return float(int16_t(memory::Load16(at + 2 * channel))) / 32768.0f;
  };
  auto g = VoiceGains(voice);
  if (threeD) Apply3D(voice, Listener{}, g);
  const double step = double(voice.frequency ? voice.frequency : voice.sampleRate) / 48000.0;
  std::vector<float> out(2 * size_t(frames), 0.0f);
  for (unsigned i = 0; i < frames && playing; ++i) {
    double f = position;
    int64_t whole = int64_t(f);
    if (whole >= end) {
      if (!voice.looping || end <= restart) {
        position = 0.0;
        playing = false;
        break;
      }
      f = double(restart) + std::fmod(f - double(restart), double(end - restart));
      whole = int64_t(f);
    }
    int64_t next = whole + 1 >= end ? (voice.looping ? restart : whole) : whole + 1;
    float k = sample(whole, 0), j = sample(whole, 1), m = sample(next, 0), l = sample(next, 1);
    float t = float(f - double(whole));
    float s0 = k + (m - k) * t;
    float s1 = j + (l - j) * t;
    out[2 * i] += s0 * g[0] + s1 * g[2];
    out[2 * i + 1] += s0 * g[1] + s1 * g[3];
    if (peak) *peak = std::max({*peak, std::fabs(s0), std::fabs(s1)});
    position = f + step;
  }
  return out;
}

TEST_F(MixerTest, EveryLayoutMixesAsTheFrameByFrameFormulas) {
  struct Case {
    const char* name;
    uint16_t tag, channels, blockAlign, bits;
    uint32_t frequency;
    bool loop;
  } cases[] = {
      {"mono 16-bit", kFormatPcm, 1, 2, 16, 30011, true},
      {"stereo 16-bit", kFormatPcm, 2, 4, 16, 52999, true},
      {"stereo 16-bit, end", kFormatPcm, 2, 4, 16, 44100, false},
      {"three channels", kFormatPcm, 3, 6, 16, 37000, true},
      {"stereo 8-bit", kFormatPcm, 2, 2, 8, 22050, true},
      {"mono ADPCM", kFormatAdpcm, 1, 36, 4, 21000, true},
      {"stereo ADPCM", kFormatAdpcm, 2, 72, 4, 47000, true},
      {"stereo ADPCM, end", kFormatAdpcm, 2, 72, 4, 96000, false},
      {"six-channel ADPCM", kFormatAdpcm, 6, 216, 4, 33333, true},
      // Steps whose sum with any position in [64, 128) lies halfway between two doubles there,
      // so that it rounds to even, a position's last bit deciding.
      {"stereo 16-bit, halfway sums", kFormatPcm, 2, 4, 16, 47024, true},
      {"mono ADPCM, halfway sums", kFormatAdpcm, 1, 36, 4, 29024, true},
  };
  // Each case through the 128-bit steps and then the 256-bit ones (where the processor has
  // AVX2), the first block with the trace's report on, whose peak is the largest interpolated
  // sample times the loudest gain.
  struct Restore {
    ~Restore() { SetWideMixForTesting(true); }
  } restore;
  for (bool wide : {false, true}) {
    if (!SetWideMixForTesting(wide)) {
      std::printf("the processor has no AVX2: the 256-bit steps are not run\n");
      continue;
    }
    uint32_t seed = 12345;
    for (const Case& k : cases) {
      SCOPED_TRACE(wide ? "256-bit lanes" : "128-bit lanes");
      ResetForTesting();
      const uint32_t bytes = k.tag == kFormatAdpcm ? 36u * k.channels * 5 : k.blockAlign * 301u;
      uint32_t b = Buffer(0, bytes, Format(k.tag, k.channels, 48000, k.blockAlign, k.bits),
                          MixBins({{0, -100}, {1, -700}, {2, -300}, {4, -900}}));
      Voice& v = V(b);
      for (uint32_t at = 0; at < bytes; ++at) {
        seed = seed * 1664525u + 1013904223u;
        PlantU8(v.data + at, uint8_t(seed >> 24));
      }
      if (k.tag == kFormatAdpcm) {  // step indices in range, as an encoder writes them
        for (uint32_t at = 0; at < bytes; at += 36 * k.channels) {
          for (uint32_t ch = 0; ch < k.channels; ++ch) PlantU8(v.data + at + 4 * ch + 2, uint8_t(at % 89));
        }
      }
      Call<S, U(U, U, U)>(kSetLoopRegionAt, b, k.blockAlign * 3u, 0);
      if (k.tag == kFormatAdpcm) Call<S, U(U, U, U)>(kSetLoopRegionAt, b, 36u * k.channels, 0);
      Frequency(b, k.frequency);
      Play(b, k.loop ? 1 : 0);
      double reference = 0.0;
      bool playing = true;
      for (int call = 0; call < 4; ++call) {
        Voice snapshot = V(b);
        float peak = 0.0f;
        SetTraceForTesting(call == 0);
        auto expected = ReferenceMix(snapshot, reference, playing, 480, &peak);
        const auto g = VoiceGains(snapshot);
        char line[128];
        std::snprintf(line, sizeof line, "HVN effects buffers 1 playing 1 paused 0 sync 0 peak %.6f",
                      double(std::max({g[0], g[1], g[2], g[3]}) * peak));
        const size_t reports = LogCount(line);
        auto out = MixFrames(480);
        for (unsigned i = 0; i < 960; ++i) {
          ASSERT_EQ(out[i], expected[i]) << k.name << " call " << call << " float " << i;
        }
        ASSERT_EQ(V(b).playing, playing ? 1 : 0) << k.name;
        ASSERT_EQ(V(b).position, reference) << k.name;
        EXPECT_EQ(LogCount(line), reports + (call == 0)) << k.name << " call " << call << ": " << line;
      }
      EXPECT_EQ(playing, k.loop) << k.name;
    }
  }
}

TEST_F(MixerTest, TheEffectsPeakIsTheLoudestInterpolatedSampleOfEitherChannel) {
  // Channel 1 peaks at frame 20, inside a run of whole steps; channel 0 stays quiet.
  std::vector<int16_t> s(2 * 64);
  for (int n = 0; n < 64; ++n) {
    s[2 * n] = int16_t(1000 + n);
    s[2 * n + 1] = int16_t(n == 20 ? -24576 : 2000 + n);
  }
  const std::string peak = "HVN effects buffers 1 playing 1 paused 0 sync 0 peak 0.750000";
  for (bool wide : {false, true}) {
    if (!SetWideMixForTesting(wide)) continue;
    const size_t before = LogCount(peak);
    ResetForTesting();
    SetTraceForTesting(true);
    uint32_t b = Buffer(kMixerNoHeadroom, 0, Pcm16(2, 48000));
    EXPECT_EQ((Call<S, U(U, U, U)>(kSetBufferDataAt, b, Samples16(s), uint32_t(2 * s.size()))), kOk);
    Play(b, 1);
    auto out = MixFrames(48);
    EXPECT_EQ(out[2 * 20 + 1], S16(-24576)) << wide;
    EXPECT_EQ(LogCount(peak), before + 1) << wide;
  }
  SetWideMixForTesting(true);
}

// A test watching the mixer sees each voice it mixed and each block it handed on; the trace's
// output report covers every block since the last report, so a sound between two reports shows.
TEST_F(MixerTest, AWatcherSeesEachVoiceAndBlockAndTheOutputReportCoversTheBlocksSinceTheLast) {
  struct Watch : MixObserver {
    std::vector<MixedVoice> voices;
    std::vector<std::vector<float>> blocks;
    void VoiceMixed(const MixedVoice& v) override { voices.push_back(v); }
    void BlockMixed(const float* out, unsigned frames) override { blocks.emplace_back(out, out + 2 * size_t(frames)); }
  } watch;
  SetTraceForTesting(true);
  MixFrames(16);  // the first call reports at once, with nothing played yet
  EXPECT_EQ(LogCount("HVN audio output blocks 1 peak 0.000000"), 1u);
  SetMixObserverForTesting(&watch);
  std::vector<int16_t> s(24);
  for (int n = 0; n < 24; ++n) s[size_t(n)] = int16_t(n % 2 ? -2000 - 300 * n : 2000 + 300 * n);
  const uint32_t b = MonoBuffer(s, 24000, kMixerNoHeadroom, MixBins({{0, -600}, {1, -1200}}));
  Play(b, 0);
  const auto g = VoiceGains(V(b));
  const std::vector<float> first = MixFrames(32);  // half speed: source frames 0 to 16
  MixFrames(32);                                   // the other 8 frames, then the end
  MixFrames(32);                                   // nothing plays
  ASSERT_EQ(watch.voices.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const MixedVoice& m = watch.voices[k];
    EXPECT_EQ(m.object, b);
    EXPECT_EQ(m.data, V(b).data);
    EXPECT_EQ(m.from, k == 0 ? 0.0 : 16.0);
    EXPECT_EQ(m.to, k == 0 ? 16.0 : 0.0) << "the end takes the position back to the start";
    EXPECT_EQ(m.playing, k == 0);
    EXPECT_EQ(m.step, 0.5);
    EXPECT_EQ(m.gains, g);
  }
  EXPECT_NEAR(g[0], 0.501187, 1e-6);
  EXPECT_NEAR(g[1], 0.251189, 1e-6);
  ASSERT_EQ(watch.blocks.size(), 3u);
  EXPECT_EQ(watch.blocks[0], first);
  // The loudest sample went out in the second call; the report comes two calls later.
  NextReportTime() = std::chrono::steady_clock::now();
  MixFrames(8);
  char line[96];
  std::snprintf(line, sizeof line, "HVN audio output blocks 4 peak %.6f", double(-S16(s[23]) * g[0]));
  EXPECT_EQ(LogCount(line), 1u) << line;
  EXPECT_EQ(LogCount("HVN effects buffers 1 playing 0 paused 0 sync 0 peak 0.000000"), 1u) << "the effects' one call";
  SetMixObserverForTesting(nullptr);
  MixFrames(8);
  EXPECT_EQ(watch.blocks.size(), 4u) << "no watcher, no record";
}

class MixerStreamTest : public MixerTest {
 protected:
  uint32_t MonoStream(uint32_t callback = 0) {
    uint32_t s = Stream(kMixerNoHeadroom, 4, Pcm16(1, 48000), callback);
    Frequency(s, 60000);
    return s;
  }
  void Frequency(uint32_t s, uint32_t hz) { Call<S, U(U, U)>(kSetStreamFrequencyAt, s, hz); }
};

TEST_F(MixerStreamTest, PacketsCompleteInMidBlockAndPlayOnIntoTheNext) {
  auto event = std::make_shared<kernel::Event>(true, false);
  uint32_t handle = objects::CreateHandle(event);
  uint32_t s = MonoStream();
  auto a = Packet(Samples16({100, 200, 300, 400}), 8, handle);
  auto b = Packet(Samples16({500, 600, 700, 800}), 8);
  Submit(s, a);
  Submit(s, b);
  EXPECT_EQ(memory::Load32(a.status), kPending);
  EXPECT_EQ(memory::Load32(a.completedSize), 0u);

  auto out = MixFrames(8);  // step 1.25
  EXPECT_EQ(out[2 * 0], S16(100));
  EXPECT_EQ(out[2 * 2], S16(300 + 50));   // 2.5
  EXPECT_EQ(out[2 * 3], S16(400 + 75));   // 3.75: towards frame 0 of the next packet
  EXPECT_EQ(out[2 * 4], S16(600));        // 5.0: packet a done, 1.0 into b
  EXPECT_EQ(out[2 * 5], S16(700 + 25));   // 2.25
  EXPECT_EQ(out[2 * 6], S16(800));        // 3.5: the last packet's last frame against itself
  EXPECT_EQ(out[2 * 7], 0.0f);            // starved
  EXPECT_EQ(memory::Load32(a.status), 0u);
  EXPECT_EQ(memory::Load32(a.completedSize), 8u);
  EXPECT_EQ(memory::Load32(b.status), 0u);
  EXPECT_EQ(memory::Load32(b.completedSize), 8u);
  EXPECT_EQ(event->signalState(), 1);
  EXPECT_EQ(V(s).completed, 2u);
  EXPECT_EQ(V(s).position, 0.0);
  EXPECT_EQ(V(s).started, 1);  // no discontinuity: still started, waiting for data
}

TEST_F(MixerStreamTest, RunningDryAfterADiscontinuityReturnsToIdle) {
  uint32_t s = MonoStream();
  Submit(s, Packet(Samples16({100, 200}), 4));
  EXPECT_EQ((Call<S, U(U)>(kDiscontinuityAt, s)), kOk);
  EXPECT_EQ(V(s).discontinuity, 1);
  MixFrames(4);
  EXPECT_EQ(V(s).started, 0);
  EXPECT_EQ(V(s).discontinuity, 0);
  EXPECT_TRUE(V(s).packets.empty());
}

TEST_F(MixerStreamTest, CompletionsQueueCallbacksAndWakeTheCallbackThread) {
  constexpr uint32_t kCallback = 0x150000;
  uint32_t s = MonoStream(kCallback);
  Submit(s, Packet(Samples16({1, 2}), 4, 0x11));
  Submit(s, Packet(Samples16({3, 4}), 4, 0x22));
  MixFrames(8);
  auto& pending = PendingCallbacks();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].source, s);
  EXPECT_EQ(pending[0].callback, kCallback);
  EXPECT_EQ(pending[0].arg2, 0x11u);
  EXPECT_EQ(pending[0].arg3, 0u);
  EXPECT_EQ(pending[1].arg2, 0x22u);
}

TEST_F(MixerStreamTest, PacketsPastTheEndOfGuestMemoryPlayOnlyWhatIsInside) {
  uint32_t s = MonoStream();
  Frequency(s, 48000);
  PlantU16(0xFFFFFFFEu, 0x2000);
  auto p = Packet(0xFFFFFF00u, 0x1000);
  Submit(s, p);
  auto out = MixFrames(130);
  EXPECT_EQ(out[2 * 127], S16(0x2000));
  EXPECT_EQ(out[2 * 128], 0.0f);
  EXPECT_EQ(memory::Load32(p.status), 0u);
  EXPECT_EQ(memory::Load32(p.completedSize), 0x1000u);
}

// A voice so far off that its gains are almost nothing: their products with the samples fall
// below float's normal range, where a gain scaled in advance would round them differently.
TEST_F(MixerTest, GainsOfAFarVoiceMixAsTheFrameByFrameFormulas) {
  struct Restore {
    ~Restore() { SetWideMixForTesting(true); }
  } restore;
  for (bool wide : {false, true}) {
    if (!SetWideMixForTesting(wide)) continue;
    SCOPED_TRACE(wide ? "256-bit lanes" : "128-bit lanes");
    ResetForTesting();
    const uint32_t bytes = 4 * 301;
    uint32_t b = Buffer(0x10 /* 3D */, bytes, Format(kFormatPcm, 2, 48000, 4, 16));
    uint32_t seed = 777;
    for (uint32_t at = 0; at < bytes; ++at) {
      seed = seed * 1664525u + 1013904223u;
      PlantU8(V(b).data + at, uint8_t(seed >> 24));
    }
    uint32_t params = Alloc(64, 4);
    PlantF32(params + 4, 4.0f);     // 4 units to the right, relative to the listener
    PlantF32(params + 52, 3e-37f);  // the nearest distance: the gain is 3e-37 / 4
    PlantF32(params + 56, 1e9f);
    PlantU32(params + 60, 1);
    ASSERT_EQ(SetAll3DParameters(b, params, 0), kOk);
    Call<S, U(U, U, U)>(kSetLoopRegionAt, b, 0, 0);
    Frequency(b, 45007);
    Play(b, 1);
    auto g = VoiceGains(V(b));
    Apply3D(V(b), Listener{}, g);
    ASSERT_GT(g[3], 0.0f);  // channel 1 on the right
    ASSERT_LT(g[3], 0x1p-111f);
    double reference = 0.0;
    bool playing = true;
    Voice snapshot = V(b);
    auto expected = ReferenceMix(snapshot, reference, playing, 480, nullptr, true);
    auto out = MixFrames(480);
    unsigned belowNormal = 0;
    for (unsigned i = 0; i < 960; ++i) {
      ASSERT_EQ(out[i], expected[i]) << "float " << i;
      belowNormal += out[i] != 0.0f && std::fabs(out[i]) < 0x1p-126f;
    }
    EXPECT_GT(belowNormal, 50u);
  }
}

TEST_F(MixerTest, ThreeDVoicesFadeWithDistanceAndPanToTheirSide) {
  uint32_t b = MonoBuffer({16384, 16384, 16384, 16384}, 48000, 0x10 /* 3D */);
  uint32_t params = Alloc(64, 4);
  PlantF32(params + 4, 4.0f);  // 4 units to the right, already relative to the listener
  PlantF32(params + 52, 1.0f);
  PlantF32(params + 56, 1e9f);
  PlantU32(params + 60, 1);
  EXPECT_EQ(SetAll3DParameters(b, params, 0), kOk);
  Play(b, 1);
  auto out = MixFrames(1);
  EXPECT_EQ(out[0], 0.0f);         // pan 1: the left side is silent
  EXPECT_FLOAT_EQ(out[1], 0.125f);  // a = 1/4 on the right
  PlantU32(params + 60, 2);        // no 3D processing
  SetAll3DParameters(b, params, 0);
  out = MixFrames(1);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST_F(MixerStreamTest, TraceReportsEveryFourSeconds) {
  SetTraceForTesting(true);
  uint32_t s = MonoStream();
  Submit(s, Packet(Samples16({16384, 16384, 16384, 16384}), 8));
  uint32_t b = MonoBuffer({8192, 8192});
  Play(b, 1);
  constexpr uint32_t kChannel1 = 0x42AF00 + 840;
  PlantU32(kChannel1 + 64, s);
  PlantU8(kChannel1, 1);
  PlantU32(kChannel1 + 24, 5);
  PlantU32(kChannel1 + 28, 7);
  PlantU32(kChannel1 + 836, 2);
  PlantU8(kChannel1 + 100 + 4, 1);
  PlantU8(kChannel1 + 120 + 4, 2);
  PlantU8(kChannel1 + 140 + 4, 7);
  MixFrames(2);
  char line[256];
  std::snprintf(line, sizeof line,
                "HVN audio stream %08X fmt 1 ch 1 rate 48000 freq 60000 packets 1 submitted 1 "
                "completed 0 paused 0 sync 0 volume 1.0000 headroom 1.0000",
                s);
  EXPECT_TRUE(LogContains(line)) << line;
  EXPECT_TRUE(LogContains("HVN music engine channel 1 enabled 1 remaining 5 end 7 cues 2 slots 13/1/1/1"));
  std::snprintf(line, sizeof line,
                "HVN audio signal %08X peak 0.500000 gains 1.000000 1.000000 0.000000 0.000000 bins 0", s);
  EXPECT_TRUE(LogContains(line)) << line;
  EXPECT_TRUE(LogContains("HVN effects buffers 1 playing 1 paused 0 sync 0 peak 0.250000"));
  size_t lines = LogLines().size();
  MixFrames(2);
  EXPECT_EQ(LogLines().size(), lines);  // the next report is four seconds away
}

}  // namespace
}  // namespace dsound
