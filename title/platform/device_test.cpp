/*
 * Runs the device code through its guest addresses, with fakes standing in for the graphics,
 * library and title routines it calls. The base fixture's fakes do nothing, return fixed values or
 * record their arguments in vectors that a test reads afterwards, and time moves only when a test
 * advances the counter. The creation fixture adds the fakes that device setup needs. A test that
 * wants more detail installs its own fake at the same address, which takes the place of the
 * fixture's.
 */
#include <array>
#include "title/platform/device.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/gpu/d3d8_entries.h"
#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// Covers what BeginScene and PresentFrame call. The recording fakes capture this, so the vectors
// fill in call order during a test.
class RenderDeviceTest : public testing_guest::GuestTest {
 protected:
  // The performance counter's value as the guest sees it. Frame adds to it before the call.
  uint64_t counter = 0;
  std::vector<uint32_t> clears;
  std::vector<float> brightness;
  std::vector<std::array<uint32_t, 5>> clearArguments;  // count, rectangles, flags, stencil, z x 100
  std::vector<std::vector<uint8_t>> ramps;
  // The right edge of each scissor rectangle, which is the back buffer width.
  std::vector<uint32_t> scissors;
  // Read at the time of the call, so a test can change it between calls.
  uint32_t videoFlags = 0;
  void SetUp() override {
    GuestTest::SetUp();
    // A fixed frequency, which SlowTicks repeats in its own sum; the two have to agree.
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kQueryPerformanceFrequencyAt, [](uint32_t out) {
      memory::Store64(out, 733333333ull);
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kQueryPerformanceCounterAt, [this](uint32_t out) {
      memory::Store64(out, counter);
      return 1u;
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0x17F240, [this](uint32_t count, uint32_t rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
          clears.push_back(colour);
          // The depth is scaled to a whole number so the entire call fits in one integer array:
          // 1.0 becomes 100.
          clearArguments.push_back({count, rects, flags, stencil, uint32_t(z * 100)});
        });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17F800, [](uint32_t, uint32_t) {});
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(0x17D4A0, [](uint32_t, uint32_t) {});
    Fake<Cdecl, void(float)>(kSetSceneBrightnessFactorAt, [this](float f) { brightness.push_back(f); });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17E960, [this](uint32_t, uint32_t, uint32_t r) {
      scissors.push_back(memory::Load32(r + 8));
    });
    Fake<Cdecl, void(int32_t)>(0x14082E, [](int32_t) {});
    Fake<Cdecl, void()>(kAdvanceFrameDelayAt, [] {});
    // A factor of 1.0 leaves the ramp exponent to the base and the brightness setting alone.
    Fake<Cdecl, float()>(kGammaFactorAt, [] { return 1.0f; });
    Fake<Cdecl, double(float, float)>(0x1436F, [](float a, float b) { return std::pow(double(a), double(b)); });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17DC90, [this](uint32_t flags, uint32_t ramp) {
      EXPECT_EQ(flags, 0u);
      // The ramp is on the guest stack and is released when PresentFrame returns, so its 768 bytes
      // are copied out here.
      std::vector<uint8_t> r(768);
      memory::CopyFromGuest(r.data(), ramp, 768);
      ramps.push_back(r);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [](uint32_t, uint32_t, uint32_t) {});
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [](uint32_t, uint32_t, uint32_t) {});
    Fake<Stdcall, uint32_t(uint32_t)>(d3d::kSwapAt, [](uint32_t) { return 0u; });
    Fake<Stdcall, uint32_t()>(libs::kGetVideoFlagsAt, [this] { return videoFlags; });
    Fake<Cdecl, void(float, float, float, float)>(kSetPerspectiveAt, [](float, float, float, float) {});
  }
  // One frame that took `ticks` counter ticks.
  void Frame(uint64_t ticks, uint32_t colour = 0) {
    // BeginScene sees exactly these ticks as its delta, except on the first frame, which is
    // measured from zero.
    counter += ticks;
    Call<Cdecl, void(uint32_t)>(0x142398, colour);
  }
  uint32_t CatchUp() { return Call<Cdecl, uint32_t()>(0x140162); }
  // Turns BeginScene's formula round: time is scale x ticks / frequency, so the threshold is
  // reached at frequency x threshold / scale ticks. The extra 1% keeps rounding from dropping a
  // frame below it.
  uint64_t SlowTicks() { return uint64_t(733333333.0 * (kSlowFrameThreshold() / kFrameTimeScale()) * 1.01); }
};

// Slow counts 1 to 6 divide evenly by three at 3 and 6, so those two frames take two steps and the
// others take one.
TEST_F(RenderDeviceTest, EveryThirdConsecutiveSlowFrameCatchesUp) {
  fpu::ScopedControlWord single(0x7F);
  std::vector<uint32_t> steps;
  for (int i = 0; i < 6; ++i) {
    Frame(SlowTicks());
    steps.push_back(1 + CatchUp());
  }
  EXPECT_EQ(steps, (std::vector<uint32_t>{1, 1, 2, 1, 1, 2}));
  // A quarter of the slow time is about 0.25 of the threshold. One such frame clears the count,
  // and a count of zero must not pass as a multiple of three.
  Frame(SlowTicks() / 4);
  EXPECT_EQ(SlowFrameCount, 0);
  EXPECT_EQ(CatchUp(), 0u);
}

TEST_F(RenderDeviceTest, FirstFrameIsMeasuredFromCounterZero) {
  fpu::ScopedControlWord single(0x7F);
  // A hundred seconds' worth of ticks are on the counter before the first frame. With no earlier
  // reading to subtract, they all count as frame time and the frame is slow, although Frame itself
  // adds none.
  counter = 733333333ull * 100;
  Frame(0);
  EXPECT_EQ(SlowFrameCount, 1);
}

// f = 1.0 unless lighting flag 0x80 is set; then g = (level + L1) x L2 within 0..1 and
// f = g x L3 + 1.0.
TEST_F(RenderDeviceTest, TheSceneBrightnessFollowsTheLightingLevelWithinItsLimits) {
  // Planted values that binary floats hold exactly, so the factors can be compared for equality.
  PlantF32(kSceneBrightnessOffset.kAddress, 0.5f);
  PlantF32(kSceneBrightnessScale.kAddress, 0.25f);
  PlantF32(kSceneBrightnessSlope.kAddress, 2.0f);
  struct Case {
    uint8_t flags;
    float level, factor;
  };
  // 0x7F has each bit but 0x80, so the level is ignored. Level 1.5 gives g = 2.0 x 0.25 = 0.5 and
  // a factor of 2.0. Level -4 gives -0.875, raised to 0, and a factor of 1.0. Level 9 gives 2.375,
  // cut to 1, and a factor of 3.0.
  for (const Case& k : {Case{0x7F, 1.5f, 1.0f}, Case{0x80, 1.5f, 2.0f}, Case{0x81, -4.0f, 1.0f},
                        Case{0x80, 9.0f, 3.0f}}) {
    SCOPED_TRACE(testing::Message() << int(k.flags) << " " << k.level);
    SceneLightingFlags = k.flags;
    SceneLightingLevel = k.level;
    // Each frame sends one factor, so clearing here leaves just this case's value to compare.
    brightness.clear();
    Frame(0);
    EXPECT_EQ(brightness, std::vector<float>{k.factor});
  }
  // Puts the globals back to zero so that the last case does not outlast the test.
  SceneLightingFlags = 0;
  SceneLightingLevel = 0.0f;
}

TEST_F(RenderDeviceTest, ClearColourIsTheArgumentsRgbUnlessAnOverlayIsActive) {
  // The low byte 0x11 ends up on top and the 0xAA is lost, which gives 0x112233. The next two
  // frames each turn on one of the conditions that force black.
  Frame(0, 0xAA332211u);
  state::FrameCountdown = 3;
  Frame(0, 0xAA332211u);
  state::FrameCountdown = 0;
  LoadingDisplayByte = 1;
  Frame(0, 0xAA332211u);
  EXPECT_EQ(clears, (std::vector<uint32_t>{0x112233u, 0u, 0u}));
  // The colour alone changes: a black frame is still a full clear with the same flags, depth and
  // stencil.
  EXPECT_EQ(clearArguments, (std::vector<std::array<uint32_t, 5>>(3, {0, 0, 0xF3, 0, 100})));
}

TEST_F(RenderDeviceTest, GammaHoldSendsZeroRampsThenTheComputedOne) {
  fpu::ScopedControlWord single(0x7F);
  state::GammaLevel = 3;
  // One present more than the hold lasts, so the last ramp is the computed one.
  for (int i = 0; i < 4; ++i) Call<Cdecl, void(uint32_t)>(0x1427C6, 0u);
  ASSERT_EQ(ramps.size(), 4u);
  // At level zero just the rounding term is left, and truncation takes it to 0 in all three
  // channels.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ramps[i], std::vector<uint8_t>(768, 0)) << i;
  EXPECT_EQ(state::GammaLevel, 0);
  // Indices 255, 511 and 767 are the brightest entries of the three 256-byte channel tables, which
  // receive the same value.
  EXPECT_GT(ramps[3][255], 0);
  EXPECT_EQ(ramps[3][255], ramps[3][511]);
  EXPECT_EQ(ramps[3][255], ramps[3][767]);
}

TEST_F(RenderDeviceTest, LayerSkipLeavesTheFirstFiveLayersOut) {
  std::vector<int32_t> runs;
  // The left coordinate is used as a label: each pass below is queued with its layer number there,
  // so the recorded list shows which layers ran and in what order.
  Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)>(
      kDrawRectRecordAt, [&runs](int32_t left, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) { runs.push_back(left); });
  // No BeginScene runs in this test, so the queue is emptied by hand.
  Call<Cdecl, void()>(kResetDrawQueueAt);
  for (int32_t layer = 0; layer < 8; ++layer)
    Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)>(kSetupScreenPassAt, layer, 0, 1, 1, layer, 0u);
  // Either skip word is enough on its own; the other one stays zero.
  LayerSkipWordB = 1;
  Call<Cdecl, void(uint32_t)>(0x1427C6, 0u);
  EXPECT_EQ(runs, (std::vector<int32_t>{5, 6, 7}));
  runs.clear();
  // The skip word is still set, so this shows the hold word winning. The same queue is replayed,
  // because presenting does not empty it.
  LayerSkipHoldWord = 1;
  Call<Cdecl, void(uint32_t)>(0x1427C6, 0u);
  EXPECT_EQ(runs, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(RenderDeviceTest, DisplayModeFlagsAndAvailability) {
  // After width and height, a record holds the progressive field and then the widescreen field.
  // The last case is 480 lines high but 720 wide, which shows that the 0x100 flag follows the
  // width.
  struct Case {
    DisplayModeRecord mode;
    uint32_t flags;
  } cases[] = {{{640, 480, 1, 1, 0}, 0x40 | 0x100 | 0x10}, {{640, 480, 0, 0, 0}, 0x20 | 0x100},
               {{1280, 720, 1, 1, 0}, 0x40 | 0x10}, {{720, 480, 0, 0, 0}, 0x20}};
  for (const Case& k : cases) {
    Call<Cdecl, void(DisplayModeRecord)>(kApplyDisplayModeAt, k.mode);
    EXPECT_EQ(ThePresentParameters->flags, k.flags) << k.mode.width;
    EXPECT_EQ(ThePresentParameters->backBufferWidth, k.mode.width);
  }
  // The 480 rows check the two demands separately: progressive with just 0x01 fails for want of
  // 0x08, widescreen with no flags fails for want of 0x01, and both together pass with 0x09.
  // Height 576 passes with no flags at all.
  struct Available {
    DisplayModeRecord mode;
    uint32_t videoFlags, available;
  } available[] = {{{1280, 720, 1, 1, 0}, 0x00, 0}, {{1280, 720, 1, 1, 0}, 0x02, 1}, {{1920, 1080, 0, 1, 0}, 0x02, 0},
                   {{1920, 1080, 0, 1, 0}, 0x04, 1}, {{640, 480, 1, 0, 0}, 0x01, 0}, {{640, 480, 1, 1, 0}, 0x09, 1},
                   {{640, 480, 0, 1, 0}, 0x00, 0}, {{640, 576, 1, 1, 0}, 0x00, 1}};
  for (const Available& k : available) {
    videoFlags = k.videoFlags;
    EXPECT_EQ((Call<Cdecl, uint32_t(DisplayModeRecord)>(kIsModeAvailableAt, k.mode)), k.available)
        << k.mode.height << " " << k.videoFlags;
  }
}

// The back buffer is described as a texture and drawn into the effect texture with one
// triangle, then drawing goes back to the back buffer and its depth.
TEST_F(RenderDeviceTest, DownsampleDrawsTheBackBufferIntoTheEffectTexture) {
  // Each fake adds a line, so one comparison checks the arguments and the order of the calls
  // together.
  std::vector<std::string> log;
  auto hex = [](uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return std::string(b);
  };
  BackBufferSurfaceWord = 0x7200;
  DepthSurfaceWord = 0x7280;
  EffectTexture = 0x7400;
  FullScreenTriangle = 0x7300;
  PlantU32(0x7204, 0x5100000);  // the back buffer's data word
  // The pixel shader fake should receive this word, since the function selects table entry 10.
  PlantU32(kPixelShaderTable + 4 * 10, 0x6A00);
  // Values that match no program or shader, so the cached setters see a change and pass the calls
  // on.
  CurrentVertexProgram = -1;
  CurrentPixelShader = -1;
  // A recognisable slot, which must come back in the log's program line.
  TheVertexPrograms->at(8).slot = 21;
  // 7 is neither 0 nor 1 and 9 is none of the stage values set, so a setter that wrote nothing
  // would show up in the checks at the end.
  for (uint32_t s : {118u, 119u, 59u, 60u, 64u, 143u, 144u}) PlantU32(d3d::kRenderStateTable + 4 * s, 7);
  for (uint32_t t : {4u, 3u, 5u, 0u, 1u}) PlantU32(d3d::kTextureStageArray + 4 * t, 9);
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kLockSurfaceRectAt, [&](uint32_t s, uint32_t locked, uint32_t rect, uint32_t flags) {
        log.push_back("lock " + hex(s) + " " + hex(rect) + " " + hex(flags));
        // The pitch is 2560, which is 640 pixels of 4 bytes. It has to reach the texture header
        // unchanged.
        memory::Store32(locked, 2560);
        memory::Store32(locked + 4, 0x5100000);
      });
  Fake<Stdcall, void(uint32_t, uint32_t)>(0x17F800, [&](uint32_t s, uint32_t desc) {
    log.push_back("desc " + hex(s));
    // Fills in the three fields the function reads: the format at 0, the width at 20 and the
    // height at 24.
    memory::Store32(desc + 0, 0x12);
    memory::Store32(desc + 20, 640);
    memory::Store32(desc + 24, 480);
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      libs::kSetTextureHeaderAt, [&](uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, uint32_t format,
                                     uint32_t pool, uint32_t header, uint32_t data, uint32_t pitch) {
        log.push_back("header " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(levels) + " " +
                      std::to_string(usage) + " " + hex(format) + " " + std::to_string(pool) + " " +
                      (header == kBackBufferAliasHeader ? "alias" : hex(header)) + " " + hex(data) + " " +
                      std::to_string(pitch));
        return header;
      });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kGetSurfaceLevelAt, [&](uint32_t t, uint32_t level) {
    log.push_back("level " + hex(t) + " " + std::to_string(level));
    // Different from the texture's own word, so the log tells the surface from the texture in the
    // target and release lines.
    return 0x7480u;
  });
  Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E000, [&](uint32_t target, uint32_t depth) {
    log.push_back("target " + hex(target) + " " + hex(depth));
  });
  Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [&](uint32_t r) {
    log.push_back("release " + hex(r));
    return 1u;
  });
  Fake<Stdcall, void(uint32_t, uint32_t)>(libs::kSelectVertexShaderDirectAt, [&](uint32_t attributes, uint32_t slot) {
    // The argument is the address of the program's attributes; dividing its distance from the
    // table start by the record size gives the program number.
    log.push_back("program " + std::to_string((attributes - TheVertexPrograms.kAddress) / sizeof(VertexProgramRecord)) +
                  " " + std::to_string(slot));
  });
  Fake<Stdcall, void(uint32_t)>(libs::kSetPixelShaderProgramAt, [&](uint32_t d) { log.push_back("pixel " + hex(d)); });
  // Register writes go unlogged. States set this way are checked through the render state table at
  // the end.
  Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(d3d::kWriteRegisterImageAt,
                                                                                [](uint32_t, uint32_t) {});
  // These two states have setters of their own, 4 bytes apart counting from state 136, so 143 is
  // found at an offset of 28.
  for (uint32_t s : {143u, 144u})
    Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState136At + 4 * (s - 136), [&log, s](uint32_t v) {
      log.push_back("state " + std::to_string(s) + " " + std::to_string(v));
    });
  Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E540, [&](uint32_t stage, uint32_t t) {
    log.push_back("texture " + std::to_string(stage) + " " + (t == kBackBufferAliasHeader ? "alias" : hex(t)));
  });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [&](uint32_t stream, uint32_t buffer, uint32_t stride) {
    log.push_back("stream " + std::to_string(stream) + " " + hex(buffer) + " " + std::to_string(stride));
  });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, [&](uint32_t p, uint32_t first, uint32_t n) {
    log.push_back("draw " + std::to_string(p) + " " + std::to_string(first) + " " + std::to_string(n));
  });
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kDownsampleBackBufferAt)), 0x7400u);
  // The depth word is 0 while the effect texture is the target, and the surface is released only
  // after it has been set. The back buffer and its depth return before state 143 goes back to 1.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "lock 7200 0 A0", "desc 7200", "header 640x480 1 0 12 0 alias 5100000 2560", "level 7400 0",
                     "target 7480 0", "release 7480", "program 8 21", "pixel 6A00", "state 144 0", "state 143 0",
                     "texture 0 alias", "stream 0 7300 36", "draw 5 0 3", "target 7200 7280", "state 143 1"}));
  // These four stay at 0 after the copy, while 59 is turned on again.
  for (uint32_t s : {118u, 119u, 60u, 64u}) EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * s), 0u) << s;
  EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * 59), 1u);
  struct Stage {
    uint32_t type, value;
  };
  for (const Stage& k : {Stage{0, 3}, Stage{1, 3}, Stage{3, 2}, Stage{4, 2}, Stage{5, 0}})
    EXPECT_EQ(memory::Load32(d3d::kTextureStageArray + 4 * k.type), k.value) << k.type;
  // Checks that the stack space taken for the lock and description results was given back.
  EXPECT_EQ(c.esp, kStackTop);
}

// Adds fakes for the calls that only CreateRenderDevice makes. The log holds just creation and the
// control word call, since their order is what matters.
class DeviceCreationTest : public RenderDeviceTest {
 protected:
  std::vector<std::string> log;
  // Program address and start slot of each upload, in load order.
  std::vector<std::pair<uint32_t, uint32_t>> uploads;
  void SetUp() override {
    RenderDeviceTest::SetUp();
    // Takes arguments of any number and type and returns nothing, so it fits each void signature
    // below.
    auto none = [](auto...) {};
    Fake<Stdcall, void()>(libs::kDeviceCheckStubAt, none);
    Fake<Stdcall, void(uint32_t, uint32_t)>(libs::kSetPushBufferSizeAt, none);
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        d3d::kCreateDeviceAt, [this](uint32_t, uint32_t, uint32_t, uint32_t flags, uint32_t params, uint32_t word) {
          EXPECT_EQ(flags, 0x40u);
          EXPECT_EQ(params, ThePresentParameters.kAddress);
          // Stores a device word the way creation would, so the test can check that it arrives in
          // the global.
          memory::Store32(word, 0x7000);
          log.push_back("create");
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(libs::kSetFloatControlWordAt, [this](uint32_t v, uint32_t m) {
      log.push_back("fpu " + std::to_string(v) + " " + std::to_string(m));
      return 0u;
    });
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(d3d::kWriteRegisterImageAt, none);
    // Covers states 136 to 164, which include 147 and 161 that device creation sets.
    for (uint32_t i = 0; i < 29; ++i) Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState136At + 4 * i, none);
    Fake<Stdcall, uint32_t()>(0x17E2F0, [] { return 0x7100u; });
    Fake<Stdcall, uint32_t(int32_t)>(d3d::kGetBackBufferAt, [](int32_t n) {
      EXPECT_EQ(n, 0);
      return 0x7200u;
    });
    Fake<Stdcall, void(uint32_t)>(d3d::kSetConstantModeAt, none);
    Fake<Stdcall, void(uint32_t, uint32_t)>(d3d::kUploadVertexProgramAt,
                                            [this](uint32_t p, uint32_t slot) { uploads.push_back({p, slot}); });
    Fake<Stdcall, void(uint32_t, uint32_t)>(libs::kSelectVertexShaderDirectAt, none);
    Fake<Stdcall, void(uint32_t)>(libs::kSetPixelShaderProgramAt, none);
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x181F50, none);
    // The field count is read from offset 4. With a baseline below 50, the stored baseline becomes
    // 50.
    Fake<Stdcall, void(uint32_t)>(libs::kGetDisplayFieldStatusAt, [](uint32_t s) { memory::Store32(s + 4, 50); });
    // The full-screen triangle: three 36-byte vertices, filled through a lock of its own buffer.
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, [](uint32_t size) {
      EXPECT_EQ(size, 108u);
      return 0x7300u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this](uint32_t buffer, uint32_t flags) {
      EXPECT_EQ(buffer, 0x7300u);
      EXPECT_EQ(flags, 0u);
      // Read through this when the lock happens, so it does not matter that the memory is
      // allocated further down in SetUp.
      return vertices;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kCreateTextureResourceAt, [](auto...) { return 0x7400u; });
    // Real guest memory of the buffer's size, so the test can read back the vertices that were
    // written.
    vertices = Alloc(108);
  }
  uint32_t vertices = 0;
};

TEST_F(DeviceCreationTest, NoAvailableModeFallsBackToModeZero) {
  using Table = DisplayModeTable;
  // Each row needs some video flag: 0x01 for widescreen 480, 0x08 for progressive 480, 0x02 for
  // 720 and 0x04 for 1080. With no flags set, the search falls through the whole table.
  const Table modes{{{640, 480, 0, 1, 0}, {640, 480, 1, 0, 0}, {1280, 720, 1, 1, 0}, {1280, 720, 1, 1, 0}, {1920, 1080, 0, 1, 0}}};
  memory::CopyToGuest(kDisplayModes.kAddress, &modes, sizeof modes);
  videoFlags = 0;
  Call<Cdecl, void()>(0x141D5D);
  EXPECT_EQ(DisplayModeIndex, 0);
  EXPECT_EQ(ThePresentParameters->backBufferWidth, 640u);
  // Mode 0 is 640 wide, which is under 641 and so selects 2.
  EXPECT_EQ(SupersampleSelector, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "fpu " + std::to_string(0x20000) + " " + std::to_string(0x30000)}));
  EXPECT_EQ(uint32_t(RenderDeviceWord), 0x7000u);
  EXPECT_EQ(uint32_t(BackBufferSurfaceWord), 0x7200u);
  EXPECT_EQ(uint32_t(DepthSurfaceWord), 0x7100u);
  EXPECT_EQ(VblankBaseline, 50u);
  EXPECT_EQ(uint32_t(FullScreenTriangle), 0x7300u);
  EXPECT_EQ(uint32_t(EffectTexture), 0x7400u);
  // The second vertex starts at byte 36 with its x, and the third at 72 with its y 4 bytes on.
  EXPECT_EQ(memory::LoadF32(vertices + 36), kTriangleExtentX());
  EXPECT_EQ(memory::LoadF32(vertices + 72 + 4), kTriangleExtentY());
  // Checks both ends of the ten slot values; the last one is at 4 x 9 = 36.
  EXPECT_EQ(memory::Load32(kVertexConstantSlots), uint32_t(-96));
  EXPECT_EQ(memory::Load32(kVertexConstantSlots + 36), 87u);
}

TEST_F(DeviceCreationTest, ProgramsAreLoadedBackToBackAndPixelShadersTableTheDefinitions) {
  // The image holds the programs back to back in the order 9, 2, 8, 5, ...: 9 of 3
  // instructions, 2 of 5, 8 of 10, 5 of 2, the rest empty. Program 8 is loaded first, program
  // 7 second with 20 instructions: 7 lands at slot 10, the third load (6) at 30.
  const uint16_t counts[12] = {3, 5, 10, 2, 0, 0, 0, 20, 0, 0, 0, 0};
  uint32_t at = kVertexProgramImages.kAddress;
  std::map<int32_t, uint32_t> placed;
  // Builds the image by the size rule that ProgramAddress walks, 4 header bytes and 16 per
  // instruction, and notes where each program number lands.
  for (uint32_t i = 0; i < 12; ++i) {
    memory::Store16(at, uint16_t(0x2078 + i));
    memory::Store16(at + 2, counts[i]);
    placed[kVertexProgramImageOrder[i]] = at;
    at += 4 + 16 * counts[i];
  }
  // Turns on all four flags that the mode check looks at, so a mode is found whatever the table
  // holds.
  videoFlags = 0x0F;
  Call<Cdecl, void()>(0x141D5D);
  ASSERT_GE(uploads.size(), 3u);
  EXPECT_EQ(uploads[0], std::make_pair(placed[8], 0u));
  EXPECT_EQ(uploads[1], std::make_pair(placed[7], 10u));
  EXPECT_EQ(uploads[2], std::make_pair(placed[6], 30u));
  // Program 8 is third in the image, after 52 bytes of program 9 and 84 bytes of program 2, so it
  // starts at offset 136.
  EXPECT_EQ(placed[8], kVertexProgramImages.kAddress + 4 + 16 * 3 + 4 + 16 * 5);
  EXPECT_EQ(TheVertexPrograms->at(2).program, placed[2]);
  // An empty program still takes its 4-byte header, so it has an address of its own.
  EXPECT_EQ(TheVertexPrograms->at(12).program, placed[12]);
  // Register 1 of program 7 follows a position of three floats, which puts it 12 bytes into the
  // vertex.
  EXPECT_EQ(TheVertexPrograms->at(7).attributes[1].offset, 12u);
  // The first and last table entries point at image positions 1 and 3, which a plain 0 to 13
  // numbering would fail.
  EXPECT_EQ(memory::Load32(kPixelShaderTable + 4 * 0), kPixelShaderDefinitions.kAddress + 240 * 1);
  EXPECT_EQ(memory::Load32(kPixelShaderTable + 4 * 13), kPixelShaderDefinitions.kAddress + 240 * 3);
}

// A count the block cannot hold loses the programs from there on, not memory past the block.
TEST_F(DeviceCreationTest, ProgramsPastTheBlockLoadEmpty) {
  // 65535 instructions would need 4 + 1048560 bytes. Program 9 does not fit, and stepping over it
  // takes the walk past the end, so the programs after it are not found either.
  memory::Store16(kVertexProgramImages.kAddress + 2, 0xFFFF);  // program 9, first in the block
  videoFlags = 0x0F;
  Call<Cdecl, void()>(0x141D5D);
  // Each of the twelve rows is still uploaded, with the empty program in place of its own.
  ASSERT_EQ(uploads.size(), 12u);
  for (const auto& [program, slot] : uploads) EXPECT_EQ(program, kEmptyVertexProgram) << slot;
}

// The colour target alone is cleared: no rectangles, flags 0xF0, colour 0, z 1.0, stencil 0.
TEST_F(RenderDeviceTest, ClearingTheColourTargetLeavesDepthAndStencil) {
  std::vector<std::string> calls;
  // Replaces the fixture's fake to record the full argument list as text. The flags appear in
  // decimal, so 0xF0 reads as 240.
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
      0x17F240, [&](uint32_t n, uint32_t rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
        calls.push_back(std::to_string(n) + " " + std::to_string(rects) + " " + std::to_string(flags) + " " +
                        std::to_string(colour) + " " + std::to_string(z) + " " + std::to_string(stencil));
      });
  Call<Cdecl, void()>(0x140F72);
  EXPECT_EQ(calls, std::vector<std::string>{"0 0 240 0 1.000000 0"});
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace platform
