/*
 * Drives the power through its guest entry addresses, with routines it calls replaced by fakes
 * that record their arguments. SetUp plants the constants and fakes, Create and Update run the
 * instance, and the tests compare the recorded calls with hand-worked values. A test fills
 * candidates before the first Update, which searches; the second Update hands over the result, so
 * checks between the two see the chosen target.
 */
#include <bit>

#include "title/powers/power42.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

constexpr uint32_t kP42TestFlags = 148;  // the test object's slot 19 answer

struct P42Attach {
  uint32_t hero, target;
  int32_t level, time;
  float value;
};

class Power42Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1C02F8, 6.0f);
    PlantF32(0x1C02FC, 7.0f);
    PlantF32(0x1C036C, 100.0f);
    PlantF32(0x1B5AD4, 30.0f);
    PlantU32(kPower42InstanceVtable + 4, PowerTestEntry(50));
    memory::Store32(objectTable + 4 * 19, PowerTestEntry(61));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(61), [](uint32_t o) { return memory::Load32(o + kP42TestFlags); });
    memory::StoreF32(hero + power_testing::kObjRadius, 2.5f);
    memory::Store8(hero + 978, 1);
    SetStat(0x69BBA, 4.5f);
    SetStat(0x934CC, 1.1f);
    // Reads the value set above from stats_ and also checks which table the lookup was made on.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x69BBA, [this](uint32_t stats, int32_t) {
      EXPECT_EQ(stats, descriptor + 780) << "the power's table";
      return stats_[0x69BBA];
    });
    Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
        0x7E4F0, [this](uint32_t self, uint32_t a, float distance, uint8_t height, float range, uint32_t ma,
                        uint32_t mb, uint8_t require) {
          EXPECT_EQ(self, hero);
          collected.push_back({std::bit_cast<float>(a), distance, float(height), range, float(int32_t(ma)),
                               float(int32_t(mb)), float(require)});
          FillHits(hero + 432, candidates);
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, int32_t, int32_t, float)>(
        0x99A5E, [this](uint32_t h, uint32_t t, int32_t level, int32_t time, float value) {
          attached.push_back({h, t, level, time, value});
          return uint8_t(1);
        });
    Fake<Thiscall, void(uint32_t)>(0x69F07, [this](uint32_t self) { refunds.push_back(self); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      requested.push_back({h, uint32_t(s)});
      return 1u;
    });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xBBCF4, descriptor, 3, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xBBCD3, p, 1, 2, 3, 4); }
  // A candidate d away from the hero along x.
  uint32_t Candidate(float d, uint32_t high = 0x10, uint32_t flags = 0) {
    // The hero stands at (10, 20, 30), so d is the signed offset along x and d squared is the
    // compared distance.
    const uint32_t o = MakeObject(10.0f + d, 20.0f, 30.0f);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    memory::Store32(o + kP42TestFlags, flags);
    return o;
  }
  uint32_t Chosen(uint32_t p) { return memory::Load32(p + 56); }

  std::vector<uint32_t> candidates, refunds;
  std::vector<std::vector<float>> collected;
  std::vector<P42Attach> attached;
  std::vector<std::vector<uint32_t>> requested;
};

TEST_F(Power42Test, TheNearestSuitableCandidateIsLockedAndHandedToTheComponent) {
  Call<Thiscall, uint32_t(uint32_t)>(0xBB9D0, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 42u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 4);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower42Vtable);
  const uint8_t flags[6] = {1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  // One unit away, this would win on distance, but the object stored at that global address is
  // passed over.
  const uint32_t spare = Candidate(1.0f);
  PlantU32(0x453A3C, spare);
  const uint32_t nearest = Candidate(-3.0f), tie = Candidate(3.0f);
  // The first five are nearer than 3 units but each is ruled out: by bit 0x200, by slot answer 4,
  // by bit 0x80, by lacking 0x10, and by being the spare. Of the rest, at squared distances 25, 9,
  // 9 and 100, the first 9 wins, so an equal one later does not replace it.
  candidates = {Candidate(2.0f, 0x10 | 0x200), Candidate(2.0f, 0x10, 4), Candidate(2.0f, 0x10 | 0x80),
                Candidate(2.0f, 0), spare, Candidate(5.0f), nearest, tie, Candidate(10.0f)};
  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(allocated.back(), 60u);
  memory::Store32(p + 32, 1900);  // the start time
  Update(p);
  EXPECT_EQ(collected, (std::vector<std::vector<float>>{{2.5f, 6.0f, 1.0f, 7.0f, -1.0f, -1.0f, 0.0f}}));
  EXPECT_EQ(Chosen(p), nearest);
  EXPECT_TRUE(attached.empty());

  Update(p);
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(attached[0].hero, hero);
  EXPECT_EQ(attached[0].target, nearest);
  EXPECT_EQ(attached[0].level, 3);
  // The stat 1.1 times the planted 30 gives the 33 taken off the start time, leaving 1867.
  EXPECT_EQ(attached[0].time, 1900 - 33);
  EXPECT_EQ(attached[0].value, 4.5f);
  EXPECT_TRUE(refunds.empty());
  // Striking clears the handle, and the same update makes one request on the hero and ends the
  // power.
  EXPECT_EQ(Chosen(p), 0u);
  EXPECT_EQ(requested, (std::vector<std::vector<uint32_t>>{{hero, 0}}));
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});

  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xBBD23, p, 1);
  EXPECT_EQ(released.back(), p + 56);
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

TEST_F(Power42Test, ACandidateAtTheStartingBestIsNotTakenAndNoTargetRefundsOneCost) {
  candidates = {Candidate(10.0f)};  // exactly 100 away, squared
  const uint32_t p = Create();
  Update(p);
  EXPECT_EQ(Chosen(p), 0u);
  Update(p);
  ASSERT_EQ(attached.size(), 1u);
  // The hand-over still happens without a target, but with target, time and value at zero; the
  // level is kept and one refund is made.
  EXPECT_EQ(attached[0].target, 0u);
  EXPECT_EQ(attached[0].level, 3);
  EXPECT_EQ(attached[0].time, 0);
  EXPECT_EQ(attached[0].value, 0.0f);
  EXPECT_EQ(refunds, std::vector<uint32_t>{p});
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power42Test, ATargetThatTurnedUnusableBeforeTheStrikeCountsAsNone) {
  const uint32_t t = Candidate(1.0f);
  candidates = {t};
  const uint32_t p = Create();
  Update(p);
  EXPECT_EQ(Chosen(p), t);
  // This bit is set after the lock, so the strike has to test the target again instead of relying
  // on the search.
  memory::Store32(t + power_testing::kObjStateLow, 0x800000);
  Update(p);
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(attached[0].target, 0u);
  EXPECT_EQ(refunds, std::vector<uint32_t>{p});
}

TEST_F(Power42Test, AnEmptyListLeavesNoTargetAndOtherPhasesFinish) {
  const uint32_t p = Create();
  Update(p);
  EXPECT_EQ(Chosen(p), 0u);
  // An empty list still moves on to the strike phase; there is no second search.
  EXPECT_EQ(memory::Load32(p + 48), 1u);
  memory::Store32(p + 48, 7);
  Update(p);
  // Phase 7 matches neither search nor strike, so the update goes straight to finishing: one
  // request, one end call, no hand-over.
  EXPECT_TRUE(attached.empty());
  EXPECT_EQ(requested.size(), 1u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
