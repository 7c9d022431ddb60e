/*
 * Checks the pickup split, the stored scales, the play-level factor, the float remainder and the
 * random bit by calling each routine through its guest address. The fixture plants the unit
 * constant and replaces the allocator and the pickup constructor with fakes, so a spawn leaves a
 * list of value and size pairs to compare. SetUp must run before a spawn, since the fakes it
 * installs fill that list. Tests that need other fakes or table values plant them before the call.
 */
#include "title/damage/damage_tuning.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/state/session.h"

namespace damage {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kTuningTestOne = 0x1B3D70;

class DamageTuningTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kTuningTestOne, 1.0f);
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 200u);
      ++allocations;
      // The count is raised before this test, so failAt is 1-based: 2 fails the second request,
      // and the initial -1 matches none.
      if (failAt == allocations) return 0u;
      return AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0xE212A, [this](uint32_t self, float x, float y, float z, int32_t value, uint32_t large) {
          EXPECT_EQ(x, 1.5f);
          EXPECT_EQ(y, -2.5f);
          EXPECT_EQ(z, 3.25f);
          pickups.push_back({value, large});
          return self;
        });
  }
  struct Pickup {
    int32_t value;
    uint32_t large;
    bool operator==(const Pickup&) const = default;
  };
  void Spawn(int32_t amount) {
    // Only the pickups are cleared; allocations keeps counting across calls in one test.
    pickups.clear();
    const uint32_t esp = c.esp;
    Call<Cdecl, void(float, float, float, int32_t)>(0x46D64, 1.5f, -2.5f, 3.25f, amount);
    EXPECT_EQ(c.esp, esp);
  }
  static std::vector<Pickup> Pickups(int small, int large) {
    std::vector<Pickup> p(size_t(small), Pickup{13, 0});
    p.insert(p.end(), size_t(large), Pickup{65, 1});
    return p;
  }

  std::vector<Pickup> pickups;
  int allocations = 0, failAt = -1;
};

TEST_F(DamageTuningTest, AmountsSplitIntoSmallPickupsOfThirteenAndLargeOfSixtyFive) {
  struct Case {
    int32_t amount;
    int small, large;
  };
  // The cases bracket the switch at 143: 142 / 13 gives 10 small, while 143 gives 11, and 11 - 5
  // leaves 6 small and 1 large. 260 gives 20, then 15, then 10, which is no longer above 10, so
  // the loop stops at 2 large.
  const Case cases[] = {{-40, 0, 0}, {0, 0, 0},   {12, 0, 0},   {13, 1, 0},   {25, 1, 0},
                        {142, 10, 0}, {143, 6, 1}, {208, 6, 2}, {260, 10, 2}, {1000, 6, 14}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.amount);
    Spawn(k.amount);
    EXPECT_EQ(pickups, Pickups(k.small, k.large));
  }
}

TEST_F(DamageTuningTest, AFailedAllocationSkipsOnlyThatPickup) {
  failAt = 2;
  Spawn(143);
  // 143 asks for 6 small and 1 large, 7 blocks in all; the second one fails, which leaves 5 small.
  EXPECT_EQ(allocations, 7);
  EXPECT_EQ(pickups, Pickups(5, 1));
}

TEST_F(DamageTuningTest, TheRemainderIsTheRuntimesOfBothFloats) {
  std::vector<float> seen;
  Fake<Cdecl, double(float, float)>(0x14302, [&](float a, float b) {
    seen = {a, b};
    return 1.25;
  });
  EXPECT_EQ((Call<Cdecl, double(float, float)>(0x45327, 7.5f, -2.0f)), 1.25);
  EXPECT_EQ(seen, (std::vector<float>{7.5f, -2.0f}));
}

TEST_F(DamageTuningTest, TheRandomBitIsTheLowBitOfOneDraw) {
  const uint32_t draws[] = {0x12345, 0x12344, 0xFFFF0001, 0};
  const uint32_t bits[] = {1, 0, 1, 0};
  for (int i = 0; i < 4; ++i) {
    int n = 0;
    Fake<Cdecl, uint32_t()>(0xE7AED, [&] {
      ++n;
      return draws[i];
    });
    EXPECT_EQ((Call<Cdecl, uint32_t()>(0x46C23)), bits[i]);
    EXPECT_EQ(n, 1);
  }
}

TEST_F(DamageTuningTest, TheScalesAreKeptAndTheAttackScaleIsTheInverse) {
  Call<Cdecl, void(float)>(0x47025, 2.5f);
  EXPECT_EQ(memory::LoadF32(0x1DE5AC), 2.5f);
  EXPECT_EQ((Call<Cdecl, double()>(0x4700A)), 2.5);
  Call<Cdecl, void(float)>(0x47034, 4.0f);
  EXPECT_EQ(memory::LoadF32(0x1DE5A8), 0.25f);
  EXPECT_EQ((Call<Cdecl, double()>(0x47011)), 0.25);
  Call<Cdecl, void(float)>(0x47034, 3.0f);
  EXPECT_EQ((Call<Cdecl, double()>(0x47011)), double(1.0f / 3.0f));  // a single-precision quotient
  // Replanting the unit as 2 shows that the present scale is read from this word at the call.
  PlantF32(kTuningTestOne, 2.0f);
  EXPECT_EQ((Call<Cdecl, double()>(0x46C34)), 2.0);
}

TEST_F(DamageTuningTest, ThePlayLevelFactorIndexesItsTable) {
  const float factors[] = {0.5f, 1.0f, 1.5f, 2.75f};
  for (uint32_t i = 0; i < 4; ++i) PlantF32(0x1B8B80 + 4 * i, factors[i]);
  for (int32_t level : {0, 3, 2}) {
    state::GameMode = level;
    EXPECT_EQ((Call<Cdecl, double()>(0x47018)), double(factors[level]));
  }
}

}  // namespace
}  // namespace damage
