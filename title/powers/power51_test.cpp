/*
 * Drives the power through its guest addresses, so the registered bindings and calling conventions
 * are exercised along with the logic. SetUp plants the constants, name pointers and stats that the
 * constructor reads, and replaces the animation, component and sound routines with fakes that
 * record their arguments. The tests then create an instance, step it with Update and compare the
 * records with the planted values. The frames member sets what the animation fake returns, so a
 * test must change it before Create.
 */
#include "title/powers/power51.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// One recorded call of the component routine, with its arguments in call order.
struct P51Attach {
  uint32_t object;
  int32_t level, duration;
  float value;
};

class Power51Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1B4A20, 0.375f);
    PlantF32(0x1B4948, 30.0f);
    // Four different values, so a swap of the two animation names or of the two sounds would show
    // up in the records.
    PlantU32(0x1E4618, 0x5A0);
    PlantU32(0x1E4614, 0x5A1);
    PlantU32(0x1E4620, 0x5B0);
    PlantU32(0x1E461C, 0x5B1);
    // Fills the table entry that Update calls at the end; its calls are collected in endCalls.
    PlantU32(kPower51InstanceVtable + 4, PowerTestEntry(50));
    // The first stat supplies the component's value, the second its duration in seconds.
    SetStat(0x932C4, 2.5f);
    SetStat(0x934CC, 1.7f);
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(blend, 0.375f);
          played.push_back({alt, name, uint32_t(mode), flags, out});
          return frames;
        });
    // The hero's component: nothing when it already carries one.
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, float)>(
        0x9B3BA, [this](uint32_t o, int32_t level, int32_t duration, float value) {
          calls.push_back({o, level, duration, value});
          // Every call is recorded, but only the first for an object attaches something, so calls
          // and Attached can differ in size.
          if (Attached(o).empty()) Attached(o).push_back(Alloc(220));
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      // Each use plays two sounds. With 0 or 1 sounds recorded one component call must have
      // happened, with 2 or 3 two calls, so the check fits at most two uses per test.
      EXPECT_EQ(calls.size(), sounds.size() < 2 ? 1u : 2u);  // after the component
      sounds.push_back(item);
      return 3;
    });
  }
  // The last two arguments are arbitrary, since the constructor ignores position and heading.
  uint32_t Create(int32_t level = 4) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB802B, descriptor, level, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB7EC0, p, 1, 2, 3, 4); }
  Power51Instance& P(uint32_t at) { return memory::Ref<Power51Instance>(at); }

  int32_t frames = 3;
  std::vector<std::vector<uint32_t>> played;
  std::vector<P51Attach> calls;
  std::vector<uint32_t> sounds;
};

TEST_F(Power51Test, ConstructionGivesTheHeroItsComponentAndHoldsTheMovementForTheAnimation) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB7E79, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 51u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 6);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower51Vtable);
  const uint8_t flags[6] = {1, 0, 1, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(allocated.back(), 56u);
  EXPECT_EQ(P(p).base.vtable, kPower51InstanceVtable);
  EXPECT_EQ(P(p).frames, 3);
  EXPECT_EQ(P(p).base.kind, 3);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A1, 0, 0x802, 0}}));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].object, hero);
  EXPECT_EQ(calls[0].level, 4);
  EXPECT_EQ(calls[0].duration, 51);  // 1.7 s at 30 a second
  EXPECT_EQ(calls[0].value, 2.5f);
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5B0 + 0x100000, 0x5B1 + 0x100000}));

  // Three updates equal the frame count and must not end the power; the fourth exceeds it.
  for (int k = 0; k < 3; ++k) Update(p);
  EXPECT_TRUE(endCalls.empty());
  EXPECT_EQ(P(p).base.kind, 3);
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_EQ(P(p).base.kind, 0);

  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB8009, p, 1);
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
  // With allocation failing, creation must return 0 without running the constructor.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

TEST_F(Power51Test, NegativeValueIsPassedAsZeroAndASecondUseAddsNoComponent) {
  SetStat(0x932C4, -1.25f);
  Create();
  Create();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].value, 0.0f);
  // Negative zero compares equal to 0.0f, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(calls[0].value));
  EXPECT_EQ(Attached(hero).size(), 1u);
  EXPECT_EQ(sounds.size(), 4u);
}

TEST_F(Power51Test, MissingAnimationEndsOnTheFirstUpdate) {
  // The update count reaches 1, which is already above -1.
  frames = -1;
  const uint32_t p = Create();
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
