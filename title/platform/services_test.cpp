/*
 * Runs the platform services at their image addresses on a guest machine and checks what they
 * return, what they leave in guest memory and what they pass on. The routines a service calls are
 * replaced by fakes planted at fixed addresses, which supply chosen input, check arguments or
 * record calls, so a fake must be in place before the call that reaches it. Typed names such as
 * TheDisplayInfo and FrameStartStamp read or set the state that the services share, while raw
 * addresses pin where a word lies.
 */
#include "title/platform/services.h"

#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// Adds the two fakes that the tests of 0x1408DF install first: one answers the surface's size, the
// other catches the vertex constant.
class PlatformServicesTest : public testing_guest::GuestTest {
 protected:
  void FakeSurfaceDesc(uint32_t width, uint32_t height) {
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17F800, [width, height](uint32_t, uint32_t desc) {
      // Just the two size words are written, at bytes 20 and 24. The rest of the description keeps
      // whatever the caller had there.
      memory::Store32(desc + 20, width);
      memory::Store32(desc + 24, height);
    });
  }
  std::vector<float> constant;
  void FakeVertexConstant() {
    // This routine takes its arguments in registers, the constant's index in ecx and the data's
    // address in edx, so it needs its own convention rather than Stdcall.
    Fake<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
        0x17D4A0, [this](uint32_t reg, uint32_t data) {
          EXPECT_EQ(reg, 0u);
          // Clearing first leaves the latest write alone in the vector, so it holds four floats
          // however often the constant is set.
          constant.clear();
          for (uint32_t i = 0; i < 4; ++i) constant.push_back(memory::LoadF32(data + 4 * i));
        });
  }
};

TEST_F(PlatformServicesTest, NotifyCodesStampTheFrameOrReachTheSaveDevice) {
  Fake<Stdcall, uint32_t(uint32_t)>(libs::kQueryPerformanceCounterAt, [](uint32_t out) {
    memory::Store64(out, 0x123456789ull);
    return 1u;
  });
  std::vector<int32_t> requests;
  Fake<Cdecl, uint32_t(int32_t, uint32_t, uint32_t)>(kSaveDeviceRequestAt, [&](int32_t code, uint32_t a, uint32_t b) {
    requests.push_back(code);
    EXPECT_EQ(a | b, 0u);
    return 0u;
  });
  // The 7 is an arbitrary answer: seeing it come back from code 2 below shows that the
  // notification returns the reset's own result.
  Fake<Cdecl, uint32_t()>(kSaveDeviceResetSlotsAt, [] { return 7u; });
  // Code 7 comes first, while the stamp is still 0 and no request is recorded, to show that it
  // does neither of the things codes 5 and 6 do.
  Call<Cdecl, void(uint32_t)>(0x13FCC7, 7u);
  EXPECT_EQ(uint64_t(FrameStartStamp), 0u);
  EXPECT_TRUE(requests.empty());
  Call<Cdecl, void(uint32_t)>(0x13FCC7, 5u);
  EXPECT_EQ(uint64_t(FrameStartStamp), 0x123456789ull);
  Call<Cdecl, void(uint32_t)>(0x13FCC7, 6u);
  EXPECT_EQ(requests, std::vector<int32_t>{24});
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x13FCC7, 2u)), 7u);
}

TEST_F(PlatformServicesTest, PackedTimestampPutsMinuteHourDayMonthAndYearInTheirBits) {
  Fake<Stdcall, void(uint32_t)>(libs::kGetSystemTimeAt, [](uint32_t t) {
    // The order is SYSTEMTIME's: year, month, day of week, day, hour, minute, second, millisecond.
    // Weekday 1 and second 12 must not show in the result.
    const uint16_t fields[8] = {2004, 3, 1, 15, 9, 41, 12, 0};
    for (uint32_t i = 0; i < 8; ++i) memory::Store16(t + 2 * i, fields[i]);
  });
  // Minutes start at bit 0, hours at 6, the day at 11, the month at 16 and the year at 20. The
  // year therefore has twelve bits, and 2004 fits.
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetPackedTimestampAt)), 41u + 9 * 64 + (2004u * 512 + 3 * 32 + 15) * 2048);
}

TEST_F(PlatformServicesTest, LanguageIsNineWhateverTheConsoleSays) {
  for (uint32_t console : {0u, 1u, 9u, 17u}) {
    Fake<Stdcall, uint32_t()>(libs::kGetLanguageAt, [console] { return console; });
    EXPECT_EQ((Call<Cdecl, int32_t()>(0x13FE74)), 9);
  }
}

TEST_F(PlatformServicesTest, SupersampleFactorsFollowTheMultisampleType) {
  // A factor is 2 only when 0x2000 is set together with that axis's bit, 0x20 for x or 0x02 for y.
  // So 0x2021 gives 2 by 1, while 0x0021, lacking 0x2000, gives 1 by 1.
  struct Case {
    uint32_t type;
    int32_t x, y;
  } cases[] = {{0x2021, 2, 1}, {0x2012, 1, 2}, {0x0021, 1, 1}, {0x2000, 1, 1}, {0x2022, 2, 2},
               // each tested bit alone clear, with every other bit set beside it
               {~0x2000u, 1, 1}, {~0x20u, 1, 2}, {~0x02u, 2, 1}, {~0x22u, 1, 1}};
  FakeSurfaceDesc(1280, 960);
  FakeVertexConstant();
  DisplayModeIndex = 0;
  for (const Case& k : cases) {
    ThePresentParameters->multiSampleType = k.type;
    Call<Cdecl, void()>(0x1408DF);
    EXPECT_EQ(TheDisplayInfo->xFactor, k.x) << std::hex << k.type;
    EXPECT_EQ(TheDisplayInfo->yFactor, k.y) << std::hex << k.type;
    EXPECT_EQ(TheDisplayInfo->backBufferWidth, 1280);
    EXPECT_EQ(TheDisplayInfo->backBufferHeight, 960);
  }
}

TEST_F(PlatformServicesTest, DeviceInfoTakesTheChosenModeAndSetsTheViewportConstant) {
  FakeSurfaceDesc(640, 480);
  FakeVertexConstant();
  for (int32_t index = 0; index < 5; ++index) {
    DisplayModeIndex = index;
    const DisplayModeRecord mode = kDisplayModes().at(size_t(index));
    Call<Cdecl, void()>(0x1408DF);
    // The size must come from the mode table, not from the 640 by 480 surface that the fake
    // reports. The getters below are then held against this copy.
    const DisplayInfoRecord d = *TheDisplayInfo;
    EXPECT_EQ(d.width, int32_t(mode.width));
    EXPECT_EQ(d.height, int32_t(mode.height));
    EXPECT_EQ(d.widescreen, mode.widescreen != 0);
    EXPECT_EQ(d.progressive, mode.progressive != 0);
    EXPECT_EQ((Call<Cdecl, int32_t()>(0x13FCF9)), d.width);
    EXPECT_EQ((Call<Cdecl, int32_t()>(0x13FD02)), d.height);
    ASSERT_EQ(constant.size(), 4u);
    EXPECT_EQ(constant[0], float(mode.width) * kDisplayConstant());
    EXPECT_EQ(constant[1], float(mode.height) * kDisplayConstant());
    EXPECT_EQ(constant[2], 0.0f);
    EXPECT_EQ(constant[3], 1.0f);
  }
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140182)), 0x467128u);  // the image's display record
}

TEST_F(PlatformServicesTest, ScaleFactorsUseTheLargerSupersampleFactor) {
  TheDisplayInfo->width = 1280;
  TheDisplayInfo->height = 720;
  TheDisplayInfo->xFactor = 1;
  TheDisplayInfo->yFactor = 2;
  // Width 1280 selects the wide scale and 640, further down, the ordinary one. Both are multiplied
  // by the larger factor, here y's 2.
  EXPECT_EQ((Call<Cdecl, float()>(0x13FF58)), 2.0f * kWidePixelScale());
  // 0.375 is exact in binary, so the products can be compared for equality.
  PlantF32(0x1B4A44, 0.375f);
  EXPECT_EQ((Call<Cdecl, float()>(0x13FFA8)), 540.0f);  // 2 x 720 x 0.375
  TheDisplayInfo->xFactor = 3;
  // With x at 3 the larger factor changes axis: 3 x 720 x 0.375 = 810.
  EXPECT_EQ((Call<Cdecl, float()>(0x13FFA8)), 810.0f);
  TheDisplayInfo->xFactor = 1;
  TheDisplayInfo->width = 640;
  EXPECT_EQ((Call<Cdecl, float()>(0x13FF58)), 2.0f * kPixelScale());
  TheDisplayInfo->progressive = 1;
  EXPECT_EQ((Call<Cdecl, float()>(kGetProgressiveScaleAt)), kProgressiveFieldScale());
  TheDisplayInfo->progressive = 0;
  EXPECT_EQ((Call<Cdecl, float()>(kGetProgressiveScaleAt)), kInterlacedFieldScale());
}

TEST_F(PlatformServicesTest, SharedItemZeroFallsBackToTheDefaultItem) {
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, 0x1B7DFCu);  // the image's pack and item names
    EXPECT_EQ(item, 0x1B7DE4u);
    EXPECT_EQ(load, 1u);
    return 0x2000000u;
  });
  Call<Cdecl, void(uint32_t)>(0x140066, 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140060)), 0x2000000u);
  EXPECT_EQ(memory::Load32(0x467110), 0x2000000u);
  // Three different values go in before any is read back, so a setter or getter that used a
  // neighbour's word would show.
  Call<Cdecl, void(uint32_t)>(0x140066, 0x3000000u);
  Call<Cdecl, void(uint32_t)>(0x140056, 0x4000000u);
  Call<Cdecl, void(uint32_t)>(0x140046, 0x5000000u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140060)), 0x3000000u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetPlatformFontBAt)), 0x5000000u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x140050)), 0x4000000u);
  EXPECT_EQ(memory::Load32(0x467114), 0x5000000u);
  EXPECT_EQ(memory::Load32(0x467118), 0x4000000u);
}

TEST_F(PlatformServicesTest, TitleHeapIsOneBlockOfTheFixedSize) {
  Fake<Cdecl, uint32_t(uint32_t)>(libs::kMallocAt, [](uint32_t size) {
    // 0x1700000 bytes is 23 MiB. The same figure must come back through the size word and from
    // 0x13FCC1.
    EXPECT_EQ(size, 0x1700000u);
    return 0x3000000u;
  });
  const uint32_t sizeWord = Alloc(4);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x13FE96, sizeWord)), 0x3000000u);
  EXPECT_EQ(memory::Load32(sizeWord), 0x1700000u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x13FCBD)), 16u);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x13FCC1)), 0x1700000u);
}

TEST_F(PlatformServicesTest, ClocksCountFromStartUpAndFromTheFrameStart) {
  uint32_t tick = 5000;
  uint64_t counter = 0;
  // The tick and the counter are captured by reference, so the test moves time on by assigning to
  // them.
  Fake<Stdcall, uint32_t()>(libs::kGetTickCountAt, [&] { return tick; });
  Fake<Stdcall, uint32_t(uint32_t)>(libs::kQueryPerformanceFrequencyAt, [](uint32_t out) {
    memory::Store64(out, 733333333ull);
    return 1u;
  });
  Fake<Stdcall, uint32_t(uint32_t)>(libs::kQueryPerformanceCounterAt, [&](uint32_t out) {
    memory::Store64(out, counter);
    return 1u;
  });
  std::vector<std::string> calls;
  auto rec = [&calls](const char* name) { return [&calls, name](uint32_t, uint32_t) { calls.push_back(name); }; };
  Fake<Stdcall, void(uint32_t, uint32_t)>(kVideoKitSetMemoryFunctionsAt, rec("hooks"));
  Fake<Stdcall, void(uint32_t, uint32_t)>(kVideoKitLoadCodeSectionAt, [&](uint32_t a, uint32_t b) {
    EXPECT_EQ(a, 0x160u);
    EXPECT_EQ(b, 0u);
    calls.push_back("code");
  });
  Fake<Stdcall, void(uint32_t, uint32_t)>(kVideoKitSetFrameRateAt, [&](uint32_t a, uint32_t b) {
    EXPECT_EQ(a, 30000u);
    EXPECT_EQ(b, 1001u);
    // This label stands for the frame-rate call, 30000/1001 or about 29.97 frames a second.
    calls.push_back("functions");
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x192BB5, [&](uint32_t, uint32_t word, uint32_t) {
    // The device is handed back through the caller's word, and the sound-system fake expects that
    // same value, so creation has to come first.
    memory::Store32(word, 0x5000000);
    calls.push_back("dsound");
    return 0u;
  });
  Fake<Stdcall, void(uint32_t, uint32_t)>(kVideoKitSetSoundSystemAt, [&](uint32_t, uint32_t device) {
    EXPECT_EQ(device, 0x5000000u);
    calls.push_back("sound");
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(libs::kCreateEventAt,
                                                                  [](uint32_t, uint32_t manual, uint32_t, uint32_t) {
                                                                    // The second argument asks for a manual-reset event,
                                                                    // which stays signalled until it is reset.
                                                                    EXPECT_EQ(manual, 1u);
                                                                    return 0x40u;
                                                                  });
  Call<Cdecl, void()>(0x13FE7D);
  EXPECT_EQ(calls, (std::vector<std::string>{"hooks", "code", "functions", "dsound", "sound"}));
  EXPECT_EQ(uint32_t(StartTick), 5000u);
  EXPECT_EQ(uint32_t(MediaEventWord), 0x40u);
  tick = 5250;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x13FDD2)), 250u);

  // The low words wrap: a frame begun just below 2^32 measures from there.
  fpu::ScopedControlWord single(0x7F);
  // The counter's low word is 733333333 - 0x100. Subtracting 0xFFFFFF00 modulo 2^32 gives
  // 733333333, one second of ticks, whereas a full 64-bit difference would be 15 x 2^32 larger.
  FrameStartStamp = 0xFFFFFF00ull;
  counter = 0x1000000000ull + 733333333ull - 0x100;
  // Rounds to float twice, after the multiplication and after the division, to match the
  // single-precision control word set above.
  const float expected = float(double(float(733333333.0 * kTimeConstant())) / 733333333.0);
  EXPECT_EQ((Call<Cdecl, float()>(0x13FDDE)), expected);
}

TEST_F(PlatformServicesTest, MemoryScreenLaunchIsAskedForTheSaveDrive) {
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kLaunchNewImageAddress, [](uint32_t path, uint32_t data) {
    EXPECT_EQ(path, 0u);
    EXPECT_EQ(memory::Load32(data + 0), 2u);
    EXPECT_EQ(memory::Load32(data + 4), 0u);
    EXPECT_EQ(memory::Load32(data + 8), 0x55u);
    // The argument 10 arrives here as 12, and the launch's answer of 2 is returned to the caller.
    EXPECT_EQ(memory::Load32(data + 12), 12u);
    return 2u;
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kLaunchSystemMemoryScreenAt, 10u)), 2u);
}

// The device and surface queries answer their words; the sound level goes to the movie's tracks.
TEST_F(PlatformServicesTest, QueriesAnswerTheirWordsAndTheSoundLevelGoesToTheMovie) {
  RenderDeviceWord = 0x7A10;
  BackBufferSurfaceWord = 0x7B20;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(0x14017C)), 0x7A10u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kGetBackBufferSurfaceAt)), 0x7B20u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kReturnsOneAt)), 1u);
  std::vector<float> levels;
  Fake<guest::Cdecl, void(float)>(kSetMovieVolumeAt, [&](float v) { levels.push_back(v); });
  Call<guest::Cdecl, void(float)>(0x13FDB4, 0.375f);
  EXPECT_EQ(levels, std::vector<float>{0.375f});
  // The stack pointer is back at its top, so the calls above left nothing behind on the guest
  // stack.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace platform
