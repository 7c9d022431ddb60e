/*
 * Tests of the spawner step, the spawn target's destructors, the second generator, the random
 * direction and the address accessors, all called by entry address. The routines they call are
 * replaced by fakes that append to a log, so the order of calls is checked as well as the memory
 * left behind. The step is driven by a table in which each row loads the spawner's words, runs one
 * step and compares the log, flags and counters.
 */
#include "title/world/slot_spawning.h"

#include <cstdint>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The spawner is raw guest memory. The pruning fake reports the test's own alive number, and the
// spawn fake does the bookkeeping that the step leaves to its callee.
class SlotSpawningTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // 112 bytes reach exactly to the end of the spawner's fields, 88 + 24. The fill makes words
    // that were never set nonzero, so reliance on cleared memory would show.
    self = Alloc(112);
    memory::FillGuest(self, 0x5A, 112);
    // Returns the number uncut, so cutting it to three bits is left to the step.
    Fake<Thiscall, uint32_t(uint32_t)>(0xF6ED2, [this](uint32_t s) {
      EXPECT_EQ(s, self);
      calls.push_back("count");
      return alive;
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0xF7429, [this](uint32_t s) {
      EXPECT_EQ(s, self);
      calls.push_back("spawn");
      if (!spawnWorks) return uint8_t(0);
      // The step itself writes neither the total nor the increased alive count; it reads the count
      // back after the call to see whether the maximum is reached. A failed spawn changes neither.
      S().spawned = uint16_t(S().spawned + 1);
      S().counters = (S().counters & ~7u) | ((S().counters + 1) & 7u);
      return uint8_t(1);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      calls.push_back("list 10");
    });
    Fake<Cdecl, void(uint32_t)>(0x5A88C, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      calls.push_back("list 20");
    });
  }
  SlotSpawnerFields& S() { return memory::Ref<SlotSpawnerFields>(self + 88); }
  // Packs the flags as the step unpacks them: bits 5, maximum 3 and interval 5 give 5 + 24 + 320 =
  // 349.
  static uint32_t Flags(uint32_t bits, uint32_t maximum, uint32_t interval) { return bits | maximum << 3 | interval << 6; }
  static uint32_t Counters(uint32_t high, uint32_t timer, uint32_t live) { return high << 15 | timer << 3 | live; }
  // Clears the log first, so each comparison sees the calls of one step only.
  void Step() {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xF77EF, self);
  }

  uint32_t self = 0, alive = 0;
  bool spawnWorks = true;
  std::vector<std::string> calls;
};

TEST_F(SlotSpawningTest, SpawnerStepsByItsFlags) {
  struct Case {
    const char* what;
    uint32_t flags, counters;
    uint16_t spawned, limit;
    uint32_t alive;
    bool spawnWorks;
    std::vector<std::string> want;
    uint32_t flagsAfter, countersAfter;
  };
  // The value is 17 bits wide and so fills bits 15..31 exactly; a write that spilled out of the
  // timer or alive fields would change it.
  const uint32_t high = 0x1ABCD;  // bits 15..31 of the counters are not the step's
  // In the row with 9 alive, 9 is cut to 1, the spawn makes it 2, and that equals the maximum of
  // 2, so spawning ends. In the row where a wave is over, 8 is cut to 0 and the timer of 9 is
  // cleared, while the row below the maximum keeps its 9. Rows that stop at the active or limit
  // check expect an empty log and unchanged counters, because pruning comes after both.
  const std::vector<Case> cases = {
      {"inactive", Flags(0x6, 3, 5), Counters(high, 2, 1), 0, 0, 1, true, {}, Flags(0x6, 3, 5), Counters(high, 2, 1)},
      {"limit reached", Flags(0x7, 3, 5), Counters(high, 2, 1), 4, 4, 1, true, {}, Flags(0x6, 3, 5),
       Counters(high, 2, 1)},
      {"limit passed", Flags(0x1, 3, 5), Counters(high, 0, 1), 9, 4, 1, true, {}, Flags(0x0, 3, 5),
       Counters(high, 0, 1)},
      {"below the limit", Flags(0x5, 3, 5), Counters(high, 2, 1), 3, 4, 1, true, {"count"}, Flags(0x5, 3, 5),
       Counters(high, 1, 1)},
      {"timer runs", Flags(0x5, 3, 5), Counters(high, 0xFFF, 6), 0, 0, 2, true, {"count"}, Flags(0x5, 3, 5),
       Counters(high, 0xFFE, 2)},
      {"spawn, reload the interval", Flags(0x5, 3, 5), Counters(high, 0, 0), 0, 0, 1, true, {"count", "spawn"},
       Flags(0x5, 3, 5), Counters(high, 5, 2)},
      {"spawn reaches the maximum", Flags(0x5, 3, 4095), Counters(high, 0, 0), 0, 0, 2, true,
       {"count", "spawn", "list 20"}, Flags(0x1, 3, 4095), Counters(high, 4095, 3)},
      {"spawn fails", Flags(0x5, 3, 5), Counters(high, 0, 0), 0, 0, 2, false, {"count", "spawn"}, Flags(0x5, 3, 5),
       Counters(high, 0, 2)},
      {"interval 0 spawns again", Flags(0x5, 7, 0), Counters(high, 0, 0), 0, 0, 2, true, {"count", "spawn"},
       Flags(0x5, 7, 0), Counters(high, 0, 3)},
      {"alive counts modulo 8", Flags(0x5, 2, 1), Counters(high, 0, 0), 0, 0, 9, true, {"count", "spawn", "list 20"},
       Flags(0x1, 2, 1), Counters(high, 1, 2)},
      {"wave over", Flags(0x3, 3, 5), Counters(high, 9, 5), 0, 0, 8, true, {"count", "list 10"}, Flags(0x7, 3, 5),
       Counters(high, 0, 0)},
      {"wave alive", Flags(0x3, 3, 5), Counters(high, 9, 5), 0, 0, 1, true, {"count"}, Flags(0x3, 3, 5),
       Counters(high, 9, 1)},
      {"below the maximum", Flags(0x1, 3, 5), Counters(high, 9, 5), 0, 0, 2, true, {"count", "list 10"},
       Flags(0x5, 3, 5), Counters(high, 9, 2)},
      {"at the maximum", Flags(0x1, 3, 5), Counters(high, 9, 5), 0, 0, 3, true, {"count"}, Flags(0x1, 3, 5),
       Counters(high, 9, 3)},
      {"maximum 0 never starts", Flags(0x1, 0, 5), Counters(high, 0, 0), 0, 0, 0, true, {"count"}, Flags(0x1, 0, 5),
       Counters(high, 0, 0)},
  };
  // The fields and both fake settings are loaded anew for each row, so no row depends on the one
  // before.
  for (const Case& k : cases) {
    S().flags = k.flags;
    S().counters = k.counters;
    S().spawned = k.spawned;
    S().limit = k.limit;
    alive = k.alive;
    spawnWorks = k.spawnWorks;
    Step();
    EXPECT_EQ(calls, k.want) << k.what;
    EXPECT_EQ(S().flags, k.flagsAfter) << k.what;
    EXPECT_EQ(S().counters, k.countersAfter) << k.what;
  }
}

TEST_F(SlotSpawningTest, SpawnTargetReleasesBothLists) {
  std::vector<std::string> released;
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    // Logs the list's offset within the object and whether the class's table was already in place,
    // so "8 1" means the list at +8 was released after the table was stored.
    released.push_back(std::to_string(head - self) + " " + std::to_string(memory::Load32(self) == kSlotSpawnTargetVtable));
    return 0u;
  });
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t b) { released.push_back("free " + std::to_string(b == self)); });
  Call<Thiscall, void(uint32_t)>(0xF799A, self);
  EXPECT_EQ(released, (std::vector<std::string>{"8 1", "4 1"}));
  // The values 2 and 3 show that bit 1 has no effect and that bit 0 alone decides about freeing.
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    released.clear();
    // Spoils the table pointer left by the previous round, so the logged 1 can only come from this
    // call.
    memory::Store32(self, 0x1234);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF79B9, self, flags)), self);
    std::vector<std::string> want{"8 1", "4 1"};
    // The free must come last, after both lists have been released from the still valid object.
    if (flags & 1) want.push_back("free 1");
    EXPECT_EQ(released, want) << flags;
  }
}

// The first generator's word lies just before the second's and is planted with a marker, so
// stepping the wrong one would show.
TEST_F(SlotSpawningTest, SecondGeneratorGivesItsHighHalfTwice) {
  for (uint32_t seed : {0u, 1u, 0x2AFA2Cu, 0xFFFFFFFFu}) {
    PlantU32(0x2AFA2C, seed);
    PlantU32(0x2AFA28, 0x77777777);
    const uint32_t s = seed * 1664525u + 1013904223u;
    const uint32_t r = Call<Cdecl, uint32_t()>(0xF797E);
    EXPECT_EQ(r, (s & 0xFFFF0000u) | (s >> 16)) << seed;
    EXPECT_EQ(r >> 16, r & 0xFFFF);
    EXPECT_EQ(memory::Load32(0x2AFA2C), s);
    EXPECT_EQ(memory::Load32(0x2AFA28), 0x77777777u);  // the first generator is left alone
  }
  EXPECT_EQ(memory::Load32(0x2AFA2C), 0xFFFFFFFFu * 1664525u + 1013904223u);
}

// The fakes separate the two halves of the work: the draws are fixed, and the normaliser records
// its input and writes an unrelated result.
TEST_F(SlotSpawningTest, RandomDirectionNormalisesThreeDrawsTakenAsTheyCome) {
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B3D70, 1.0f);
  // These map to 0.5, -0.75 and 1. The squared length is 1.8125, outside the unit sphere, yet no
  // further draw is made.
  std::vector<float> draws = {0.75f, 0.125f, 1.0f};
  size_t next = 0;
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&]() { return draws[next++]; });
  std::vector<float> seen;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t v, uint32_t out) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
    seen = {p.x, p.y, p.z};
    // Not a normalised vector on purpose: finding 8 at out + 4 later proves that the normaliser's
    // output is what the caller receives.
    memory::Ref<math::Vec3f>(out) = {9.0f, 8.0f, 7.0f};
    return out;
  });
  const uint32_t out = Alloc(12);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xF7922, out)), out);
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, -0.75f, 1.0f}));
  EXPECT_EQ(memory::LoadF32(out + 4), 8.0f);
}

// The accessors only add to the address they are given, so a plain number serves as the object.
TEST_F(SlotSpawningTest, AddressAccessors) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xF79D5, 0x10000)), 0x10000u + 252);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xF79DC, 0x10000)), 0x10000u + 152);
}

}  // namespace
}  // namespace world
