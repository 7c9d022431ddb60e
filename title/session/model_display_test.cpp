/*
 * Runs the display drawing routine and the two nesting routines by guest address and checks them
 * through what they call and what they leave in guest memory. The fixture plants the constants,
 * view position and flags they read. It replaces the guest routines they call with fakes that
 * append a line to one shared log, so a test can compare the order of a whole frame. The fakes
 * also check arguments as they arrive, such as the matrix address the translate fake recorded. The
 * nesting counter starts at 5, so a raise shows as 15.
 */
#include "title/session/model_display.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace session {
namespace {

using guest::Cdecl;

class ModelDisplayTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B8A88, 6.5f);
    // The reset test expects this value at 0x1DEAB8. Since it is not 1, it shows that the reset
    // copies the planted constant.
    PlantF32(0x1B3D70, 0.75f);
    memory::Ref<math::Vec3f>(0x44668C) = {10.0f, 20.0f, 30.0f};
    memory::Store8(0x1DFFBC, 1);
    memory::Store32(0x2C2EF8, kPack);
    memory::Store32(0x2CCD20, 5);
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x3769C, [this](uint32_t m, float x, float y, float z) {
      Log("translate " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)));
      // Kept so that the rotate and draw fakes can check that they are handed this same matrix.
      matrix = m;
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t axis, int32_t angle) {
      EXPECT_EQ(m, matrix);
      Log("rotate " + std::to_string(axis) + " " + std::to_string(angle));
      return m;
    });
    Fake<Cdecl, void()>(0x55EE5, [this] {
      EXPECT_EQ(memory::Load8(0x3165FC), 1);
      Log("draw flag");
    });
    Fake<Cdecl, void(uint32_t)>(0x50C0B, [this](uint32_t r) {
      EXPECT_EQ(memory::Load32(0x2CCD20), 15u);  // the nesting is raised before
      Log("colour offsets " + std::to_string(r));
    });
    Fake<Cdecl, void()>(0x50C3A, [this] { Log("colour state"); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x52B70, [this](uint32_t pack, uint32_t ext, int32_t n) {
      EXPECT_EQ(pack, kPack);
      finds.push_back({ext, n});
      // Models an extension list of limited length: indices below the count give an entry, the
      // rest give 0, which is the miss that ends the walk.
      const int32_t have = ext == 0x1B4B10 ? firstCount : ext == 0x1B4B0C ? secondCount : 0;
      if (n >= have) return 0u;
      const uint32_t e = Alloc(12);
      // The model address sits at +4 of the entry. Its base tells the lists apart and its low
      // digits give the index, so "draw A001 B001" means entry 1 of both.
      memory::Store32(e + 4, (ext == 0x1B4B10 ? 0xA000 : 0xB000) + uint32_t(n));
      return e;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t word, float x, float y, float z, uint32_t mode, uint32_t m,
                        uint32_t pose, uint32_t lo, uint32_t hi) {
          EXPECT_EQ(x, 6.5f);
          EXPECT_EQ(y, 0.0f);
          EXPECT_EQ(z, 0.0f);
          EXPECT_EQ(mode, 0u);
          EXPECT_EQ(m, matrix);
          EXPECT_EQ(pose, 0u);
          EXPECT_EQ(lo, 0xFFFFFFFFu);
          EXPECT_EQ(hi, 0xFFFFFFFFu);
          char text[64];
          std::snprintf(text, sizeof text, "draw %X %X", model, word);
          Log(text);
          return 0u;
        });
    Fake<Cdecl, uint32_t()>(0x55F14, [this] {
      Log("reset model state");
      return 0u;
    });
    Fake<Cdecl, void()>(0x51491, [this] {
      // Lowers the nesting by ten when it is above 9, so a frame that raised 5 to 15 ends at 5
      // again.
      if (int32_t(memory::Load32(0x2CCD20)) > 9) memory::Store32(0x2CCD20, memory::Load32(0x2CCD20) - 10);
      Log("load draw settings");
    });
  }
  void Log(const std::string& s) { calls.push_back(s); }

  static constexpr uint32_t kPack = 0x7A000;
  uint32_t matrix = 0;
  int32_t firstCount = 3, secondCount = 2;
  std::vector<std::string> calls;
  std::vector<std::pair<uint32_t, int32_t>> finds;
};

// With three entries in one list and two in the other, two pairs are drawn. The log also fixes the
// order of the state calls before and after them.
TEST_F(ModelDisplayTest, TheShorterListOfTheTwoExtensionsEndsTheWalk) {
  memory::Store8(0x2C2F65, 0);
  Call<Cdecl, void()>(0x46052);
  EXPECT_EQ(calls, (std::vector<std::string>{"translate 10 20 30", "draw flag", "colour offsets " + std::to_string(0x1DE5B8),
                                             "colour state", "draw A000 B000", "draw A001 B001", "reset model state",
                                             "load draw settings"}));
  EXPECT_NE(matrix, 0u);
  // The walk asks for nothing after the first miss, whichever list runs out.
  using Finds = std::vector<std::pair<uint32_t, int32_t>>;
  EXPECT_EQ(finds, (Finds{{0x1B4B10, 0}, {0x1B4B0C, 0}, {0x1B4B10, 1}, {0x1B4B0C, 1}, {0x1B4B10, 2}, {0x1B4B0C, 2}}));
  firstCount = 1;
  secondCount = 4;
  finds.clear();
  calls.clear();
  Call<Cdecl, void()>(0x46052);
  // The first list misses at index 1, so the second is not asked for that index even though it has
  // four entries.
  EXPECT_EQ(finds, (Finds{{0x1B4B10, 0}, {0x1B4B0C, 0}, {0x1B4B10, 1}}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "draw A000 B000"), 1);
}

TEST_F(ModelDisplayTest, TheDisplayTurnsThreeUnitsPerTickWhenAsked) {
  memory::Store8(0x2C2F65, 1);
  struct Case {
    int32_t tick, angle;
  };
  // Only the low 16 bits of the tick count, taken as signed: 70000 - 65536 = 4464, which is
  // tripled, and 65536 gives 0.
  for (const Case& k : {Case{0, 0}, Case{100, 300}, Case{70000, 3 * 4464}, Case{-5, -15}, Case{65536, 0}}) {
    calls.clear();
    memory::Store32(0x2AFD58, uint32_t(k.tick));
    Call<Cdecl, void()>(0x46052);
    // Stops the test before calls[1] is read from a log that is too short.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "rotate 2 " + std::to_string(k.angle)) << k.tick;
  }
}

TEST_F(ModelDisplayTest, NothingIsDrawnWithoutAPackOrWhileDrawingIsOff) {
  memory::Store8(0x1DFFBC, 0);
  Call<Cdecl, void()>(0x46052);
  // Drawing is switched on again so that the second call is stopped by the empty pack alone.
  memory::Store8(0x1DFFBC, 1);
  memory::Store32(0x2C2EF8, 0);
  Call<Cdecl, void()>(0x46052);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load32(0x2CCD20), 5u);
}

TEST_F(ModelDisplayTest, TheDrawNestingIsRaisedByTenAndResetToZero) {
  Call<Cdecl, void()>(0x50C74);
  EXPECT_EQ(memory::Load32(0x2CCD20), 15u);
  // Both cells get values that differ from the expected ones, so the checks below pass only if the
  // reset writes them.
  memory::StoreF32(0x1DEAB8, 9.0f);
  memory::Store8(0x1DEAB4, 0);
  Call<Cdecl, void()>(0x50F89);
  EXPECT_EQ(memory::Load32(0x2CCD20), 0u);
  EXPECT_EQ(memory::LoadF32(0x1DEAB8), 0.75f);
  EXPECT_EQ(memory::Load8(0x1DEAB4), 1);
}

}  // namespace
}  // namespace session
