/*
 * Checks that power 39 hands the hero one component request per use and then ends by itself after
 * a fixed number of ticks. The fixture plants the names, tables and stats, and fakes the component
 * call and the allocator so that both leave records. Create goes through the descriptor's routine,
 * Update through the instance's, and time moves when a test writes the tick word.
 */
#include "title/powers/power39.h"

#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP39TestTick = 0x2AFD58;
constexpr uint32_t kP39Named01 = 0x1BD484, kP39Named14 = 0x1BD564;

class Power39Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP39TestTick, 500);
    PlantString(0x1BB5D4, "surge");
    PlantString(0x1BEE0C, "Surge");
    PlantString(0x1C0048, "the surge");
    // The planted slots let the cost lookup, the end and the deletion run their routines when they
    // are called through the tables.
    PlantU32(0x1C0024 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1C0060 + 4 * kInstanceDeleteSlot, kPower39InstanceDeletingDestructorAt);
    PlantU32(0x1C0060 + 4 * kInstanceEndSlot, kInstanceEndAt);
    Call<Thiscall, uint32_t(uint32_t)>(kPower39ConstructAt, kPower39Descriptor);
    // The stat key, with its terminator; the SetStat calls below use the same one.
    memory::CopyToGuest(kPower39Descriptor + 784, "p39", 4);
    Slot().level = 1;
    // The level override makes the effective level 4 whatever the level of the use.
    PlantU32(0x4176D8, 4);
    // Each stat has its own value, so two component arguments in swapped places would show up in
    // the test.
    SetStat("p39", kEnergyCostStat, 4, 5.0f);
    SetStat("p39", kP39Named01, 4, 7.0f);
    SetStat("p39", kP39Named14, 4, 9.0f);
    SetStat("p39", kNamed16Stat, 4, 11.0f);
    SetStat("p39", kValueBStat, 4, 13.0f);
    Fake<Cdecl, uint8_t(uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x70FEC, [](uint8_t, uint32_t, uint32_t, uint32_t) { return uint8_t(0); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float, float, float, float)>(
        kAttachTimedPowerComponentAt,
        [this](uint32_t h, uint32_t a, uint32_t b, float d, float x, float y, float g) {
          attaches.push_back({h, a, b, d, x, y, g});
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 56u);
      // The size check pins the 56-byte instance. The result is kept in made, which becomes 0 when
      // the allocation is told to fail.
      return made = noMemory ? 0u : AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    FakeActivation(made);
  }
  uint32_t made = 0;  // the last instance handed out
  uint32_t Create(int32_t level) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        kPower39CreateInstanceAt, kPower39Descriptor, level, hero, 0x0F1000, 0x1234);
  }
  void Update(uint32_t instance) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower39InstanceUpdateAt, instance, 1, 2,
                                                                            3, 4);
  }

  struct Attach {
    uint32_t hero, a, b;
    float duration, strength, strengthB, value;
  };
  std::vector<Attach> attaches;
  std::vector<uint32_t> freed;
  bool noMemory = false;
};

TEST_F(Power39Test, DescriptorNamesAndFlags) {
  const PowerDescriptor& d = Descriptor(kPower39Descriptor);
  EXPECT_EQ(d.vtable, 0x1C0024u);
  EXPECT_EQ(d.id, 39u);
  EXPECT_EQ(d.heroIndex, 1);
  EXPECT_EQ(memory::ReadGuestCString(kPower39Descriptor + 260, 20), "surge");
  EXPECT_EQ(memory::ReadGuestCString(kPower39Descriptor + 516, 20), "Surge");
  EXPECT_EQ(memory::ReadGuestCString(kPower39Descriptor + 4, 20), "the surge");
  const uint8_t flags[6] = {0, 0, 0, 0, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
}

TEST_F(Power39Test, EachUseHandsTheHeroTheComponentValues) {
  for (int use = 0; use < 2; ++use) {
    const uint32_t p = Create(2);
    ASSERT_NE(p, 0u);
    const Power39Instance& i = memory::Ref<Power39Instance>(p);
    EXPECT_EQ(i.base.vtable, 0x1C0060u);
    EXPECT_EQ(i.base.kind, 0);
    // Level 2 less one. The level override affects the stat lookups, not this field.
    EXPECT_EQ(i.levelIndex, 1);
    EXPECT_EQ(i.word52, 0);
    EXPECT_EQ(i.base.owner, hero);
  }
  // A second use asks for the same component again: the base lengthens the present one by d.
  ASSERT_EQ(attaches.size(), 2u);
  for (const Attach& a : attaches) {
    EXPECT_EQ(a.hero, hero);
    EXPECT_EQ(a.a, 0x1C0054u);
    EXPECT_EQ(a.b, 0x1BD8E8u);
    // The stats planted for level 4 in argument order: 9 as duration, 11 and 13 as strengths, 7 as
    // the last value.
    EXPECT_EQ(a.duration, 9.0f);
    EXPECT_EQ(a.strength, 11.0f);
    EXPECT_EQ(a.strengthB, 13.0f);
    EXPECT_EQ(a.value, 7.0f);
  }
  // A failed allocation must return 0 and leave the count at two, showing that no component was
  // attached for a power that does not exist.
  noMemory = true;
  EXPECT_EQ(Create(2), 0u);
  EXPECT_EQ(attaches.size(), 2u);
}

TEST_F(Power39Test, EndsOnTheUpdateSevenTicksAfterItsStart) {
  const uint32_t p = Create(3);
  // Replaces the base destructor. It checks that the class's own table is still in place and
  // pushes 0 as a mark, so the final list {0, p} proves that destruction came before the block was
  // freed.
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t self) {
    EXPECT_EQ(memory::Load32(self), 0x1C0060u);
    freed.push_back(0);
  });
  // Seven updates, from the start tick to six ticks after it, must leave the power running; tick
  // 507 is the first to end it.
  for (int32_t t = 500; t <= 506; ++t) {
    PlantU32(kP39TestTick, uint32_t(t));
    Update(p);
    EXPECT_TRUE(freed.empty()) << t;
  }
  PlantU32(kP39TestTick, 507);
  Update(p);
  EXPECT_EQ(freed, (std::vector<uint32_t>{0, p}));
}

}  // namespace
}  // namespace powers
