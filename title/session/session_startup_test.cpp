/*
 * Runs the session start-up at its guest address with the services it calls replaced by fakes that
 * write their names to one list. The order of that list is the main check; the rest plant wrong
 * values in guest memory first and look at what the start-up made of them. The tuning value comes
 * from a member the tests can change, so its conversion can be tried with several inputs.
 */
#include "title/session/session_startup.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t StartupTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE60 + k); }

class SessionStartupTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The scale is an image constant, so it has to be planted; 60 is the factor behind the
    // expected tuning values below.
    PlantF32(0x1B4948, 60.0f);
    const std::pair<uint32_t, const char*> plain[] = {
        {0x4AD3B, "hud textures"}, {0x642FF, "world index"}, {0x148B31, "front end"}, {0xE1B16, "nothing"},
        {0x67C16, "save status"},  {0x22086, "modal state"},
    };
    for (const auto& [address, name] : plain) {
      // The fake runs long after this loop has ended, so it captures its own copy of the name.
      std::string n = name;
      Fake<Cdecl, void()>(address, [this, n] { Log(n); });
    }
    Fake<Thiscall, uint32_t(uint32_t)>(0x1AB7B, [this](uint32_t self) {
      Log("view state " + std::to_string(self));
      return self;
    });
    // The three descriptors share one table. Its word at +4 is slot 1, the slot the reset calls,
    // and it leads to the fake below.
    const uint32_t table = Alloc(16);
    memory::Store32(table + 4, StartupTestEntry(0));
    for (uint32_t i = 0; i < 3; ++i) {
      descriptors[i] = Alloc(16);
      memory::Store32(descriptors[i], table);
    }
    Fake<Thiscall, void(uint32_t)>(StartupTestEntry(0), [this](uint32_t d) {
      for (uint32_t i = 0; i < 3; ++i)
        if (d == descriptors[i]) Log("descriptor " + std::to_string(i + 1));
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x6A089, [this](int32_t id) {
      // Ids 1 to 3 exist, 4 is missing, 5 exists again.
      return id >= 1 && id <= 3 ? descriptors[id - 1] : id == 5 ? descriptors[0] : 0u;
    });
    Fake<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, [this](int32_t code, int32_t a, int32_t b) {
      Log("save text " + std::to_string(code) + std::to_string(a) + std::to_string(b));
      return 0;
    });
    Fake<Cdecl, void(uint8_t)>(0x7139D, [this](uint8_t keep) { Log("init hero " + std::to_string(keep)); });
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t a, uint32_t b, uint32_t d) {
      EXPECT_EQ(a, 0x1B8A60u);
      EXPECT_EQ(b, 0x1B8A78u);
      EXPECT_EQ(d, 0x1B8A80u);
      Log("tuning");
      return tuning;
    });
  }
  void Log(const std::string& s) { calls.push_back(s); }

  uint32_t descriptors[3] = {};
  double tuning = 2.5;
  std::vector<std::string> calls;
};

TEST_F(SessionStartupTest, TheServicesStartInTheirOrder) {
  // Bit 0 is clear but another bit is set: the object must still be made, and the guard must end
  // as 0x81.
  memory::Store8(0x2C3E6C, 0x80);
  Call<Cdecl, void()>(0x45BAD);
  EXPECT_EQ(calls, (std::vector<std::string>{"view state " + std::to_string(0x2C3130), "descriptor 1", "descriptor 2",
                                             "descriptor 3", "hud textures", "world index", "front end",
                                             "save text 000", "nothing", "save status", "modal state", "init hero 0",
                                             "tuning"}));
  EXPECT_EQ(memory::Load8(0x2C3E6C), 0x81);
  EXPECT_EQ(memory::Load32(0x2C2FA4), 0x2C3130u);
  EXPECT_EQ(memory::Load16(0x1E0014), 150);  // 2.5 x 60
}

TEST_F(SessionStartupTest, TheViewObjectIsMadeOnlyOnce) {
  Call<Cdecl, void()>(0x45BAD);
  calls.clear();
  // The pointer is cleared but the guard is not, so the second run must store the address again
  // without constructing.
  memory::Store32(0x2C2FA4, 0);
  Call<Cdecl, void()>(0x45BAD);
  // The view state's entry would come first if the constructor had run again.
  EXPECT_EQ(calls.front(), "descriptor 1");
  EXPECT_EQ(calls.back(), "tuning");
  EXPECT_EQ(memory::Load32(0x2C2FA4), 0x2C3130u);
}

TEST_F(SessionStartupTest, TheFlagsTablesAndMasksAreSet) {
  const uint32_t words[] = {0x2C2F6C};
  const uint32_t bytes[] = {0x2C301A, 0x2C2F3E, 0x2C2EFC, 0x2ADB54};
  for (uint32_t w : words) memory::Store32(w, 0x5A5A5A5A);
  for (uint32_t b : bytes) memory::Store8(b, 0x5A);
  // The two tables of 16 bytes lie next to each other, so one fill of 32 bytes covers both and one
  // loop can check them.
  memory::FillGuest(0x2C4400, 0x5A, 32);
  Call<Cdecl, void()>(0x45BAD);
  for (uint32_t w : words) EXPECT_EQ(memory::Load32(w), 0u);
  for (uint32_t b : bytes) EXPECT_EQ(memory::Load8(b), 0);
  const uint32_t tables[8] = {0x7D, 0x1, 0x7C, 0x7E, 0x7C, 0x4, 0x7E, 0x8};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(memory::Load32(0x2C4400 + 4 * i), tables[i]) << i;
  EXPECT_EQ(memory::Load32(0x1DEFD4), 4u);
  EXPECT_EQ(memory::Load32(0x1DEFD8), 8u);
}

TEST_F(SessionStartupTest, TheTuningValueIsTruncatedTowardZeroToSixteenBits) {
  struct Case {
    double value;
    uint16_t stored;
  };
  // With the scale of 60 the products are 59.4, -59.4 and 66000. The first two lose their fraction
  // toward zero, and the last exceeds 16 bits, leaving 66000 - 65536 = 464, or 0x01D0.
  for (const Case& k : {Case{0.99, 59}, Case{-0.99, 0xFFC5}, Case{1100.0, 0x01D0}}) {
    tuning = k.value;
    Call<Cdecl, void()>(0x45BAD);
    EXPECT_EQ(memory::Load16(0x1E0014), k.stored) << k.value;
  }
}

}  // namespace
}  // namespace session
