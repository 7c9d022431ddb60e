/*
 * Drives the power through its guest addresses, with the stat getters and the buff call replaced
 * by fakes that record what they are given. The fixture supplies the descriptor, the hero and the
 * lists of ended, destroyed and freed instances. One test follows a single use from construction
 * to deletion; the other checks the lower bound on the second strength and the durations of two
 * uses.
 */
#include <map>

#include "title/powers/power44.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// One recorded buff call. The fake fills it by position, so the fields must stay in the order of
// the call's arguments; level is widened from 8 bits.
struct P44Buff {
  uint32_t hero, descriptor;
  uint32_t level;
  int32_t duration;
  float a, b, word;
  uint32_t name;
  float cc;
};

class Power44Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1B4FC8, 0.5f);
    // Apply ends the power through the instance vtable, so this slot needs a callable entry before
    // the buff step runs.
    PlantU32(kPower44InstanceVtable + 4, PowerTestEntry(50));
    // Stats are keyed by the address of their getter. The fraction in 12.9 is there to show that
    // the duration is truncated.
    SetStat(0x934CC, 12.9f);
    SetStat(0x932C4, 1.5f);
    SetStat(0x9333C, 2.5f);
    SetStat(0x933DC, 3.5f);
    // These two getters are faked again to check the table address as well. They look the value up
    // at call time, so a later SetStat still takes effect.
    for (uint32_t k : {0x9333Cu, 0x933DCu})
      Fake<Thiscall, float(uint32_t, int32_t)>(k, [this, k](uint32_t stats, int32_t) {
        EXPECT_EQ(stats, descriptor + 780) << "the power's table";
        return stats_[k];
      });
    // The buff: a hero carrying one gets the duration added.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint8_t, int32_t, float, float, float, uint32_t, float)>(
        0x974D2, [this](uint32_t h, uint32_t d, uint8_t level, int32_t duration, float a, float b, float word,
                        uint32_t name, float cc) {
          buffs.push_back({h, d, level, duration, a, b, word, name, cc});
          // Adds up the durations per hero, which lets a test see the total over several uses.
          remaining[h] += duration;
          return uint8_t(1);
        });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xBAFA0, descriptor, 4, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xBB0ED, p, 1, 2, 3, 4); }
  Power44Instance& P(uint32_t at) { return memory::Ref<Power44Instance>(at); }

  std::vector<P44Buff> buffs;
  std::map<uint32_t, int32_t> remaining;
};

TEST_F(Power44Test, WaitsMoreThanThreeTicksThenAppliesTheBuffAndEnds) {
  Call<Thiscall, uint32_t(uint32_t)>(0xBAED5, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 44u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 4);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower44Vtable);
  const uint8_t flags[6] = {0, 0, 0, 0, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(allocated.back(), 76u);
  EXPECT_EQ(P(p).base.vtable, kPower44InstanceVtable);
  EXPECT_EQ(P(p).base.kind, 7);
  EXPECT_EQ(P(p).trigger.vtable, 0x1BDD7Cu);
  EXPECT_EQ(P(p).trigger.code, 1);
  EXPECT_EQ(P(p).trigger.b, 3u);
  EXPECT_EQ(P(p).trigger.a, 0x1BEC40u);

  // The trigger was set at tick 2000, so these are 1, 2 and 3 ticks after it and none may fire.
  for (const int32_t t : {2001, 2002, 2003}) {
    state::GameTick = t;
    Update(p);
    EXPECT_EQ(P(p).trigger.code, 1) << t;
  }
  state::GameTick = 2004;
  Update(p);
  EXPECT_EQ(P(p).trigger.code, 2);
  EXPECT_EQ(P(p).trigger.a, 0x1C0250u);
  EXPECT_EQ(P(p).trigger.b, 2u);
  EXPECT_EQ(P(p).base.kind, 0);
  EXPECT_TRUE(buffs.empty());

  // The tick is still 2004: the buff step has no delay of its own and needs just one more update.
  Update(p);
  ASSERT_EQ(buffs.size(), 1u);
  const P44Buff& b = buffs[0];
  EXPECT_EQ(b.hero, hero);
  EXPECT_EQ(b.descriptor, descriptor);
  EXPECT_EQ(b.level, 4u);
  EXPECT_EQ(b.duration, 12);
  EXPECT_EQ(std::vector<float>({b.a, b.b, b.word, b.cc}), std::vector<float>({1.5f, 2.5f, 0.0f, 3.5f}));
  EXPECT_EQ(b.name, 0x1C0264u);
  EXPECT_EQ(P(p).trigger.code, 3);
  EXPECT_EQ(P(p).trigger.b, 999999u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});

  // Done: further updates do nothing.
  Update(p);
  EXPECT_EQ(buffs.size(), 1u);
  // Flag 1 asks for the memory to be freed after the destructor, so both lists must name the
  // instance.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xBAFCF, p, 1);
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

TEST_F(Power44Test, AWeakSecondStrengthIsRaisedAndASecondUseAddsItsDuration) {
  SetStat(0x9333C, 0.25f);
  for (int use = 0; use < 2; ++use) {
    const uint32_t p = Create();
    // Four ticks is the smallest step that passes the strict three-tick wait. The first update
    // then moves the trigger on and the second gives the buff.
    state::GameTick = state::GameTick + 4;
    Update(p);
    Update(p);
  }
  ASSERT_EQ(buffs.size(), 2u);
  EXPECT_EQ(buffs[0].b, 0.5f);
  // Each use adds 12, the truncated 12.9, so two uses make 24.
  EXPECT_EQ(remaining[hero], 24);
}

}  // namespace
}  // namespace powers
