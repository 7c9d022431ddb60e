/*
 * Runs power 11's guest routines by address against planted guest memory and fakes, and checks the
 * hero's weakening from creation to end. Create calls the descriptor's factory, whose allocator
 * fake sets instance; Update then steps that instance while the tests change the tick, the fired
 * flag and the scaled value. Effects, sounds and end calls land in vectors that the assertions
 * read. Create has to run before Update or P(), since both work on the instance it leaves behind.
 */
#include "title/powers/power11.h"

#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"
#include "title/powers/weaken_effect.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP11TestTick = 0x2AFD58;
constexpr uint32_t kP11TestList = 0x0F6400;
constexpr uint32_t kP11TestFind = 0x0F6410;
constexpr uint32_t kP11TestAdd = 0x0F6420;

// Each test starts at tick 500 with an animation of 40 ticks, a marker handle of 0x10002 that has
// not fired, and a scaled value of 0.5, which lies below the cap of 0.6.
class Power11Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP11TestTick, 500);
    PlantString(0x1BE2FC, "p11");
    PlantString(0x1BE384, "Weaken");
    PlantString(0x1BE394, "weak");
    PlantU32(0x1BE360 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BE344 + 4 * 0, kPower11InstanceDeletingDestructorAt);
    PlantU32(0x1BE344 + 4 * 1, kInstanceEndAt);
    PlantF32(0x1BE33C, 0.4f);
    PlantF32(0x1B58D0, 0.3f);
    PlantF32(0x1B49DC, 0.6f);
    PlantF32(0x1B4948, 30.0f);
    PlantF32(0x1B58D4, 30.0f);
    PlantU32(0x1E3D84, 0x1E7000);
    descriptor = kPower11Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower11ConstructAt, descriptor);
    memory::CopyToGuest(descriptor + 784, "p11", 4);
    Slot().level = 3;
    SetStat("p11", kEnergyCostStat, 3, 6.0f);
    SetStat("p11", 0x1BD564, 3, 12.0f);  // stat 14: seconds
    memory::Ref<hero::HeroCharacter>(hero).flag987 = 0;

    // This table replaces the hero's own. Slot 41 is the one slot filled, so the component list is
    // reached through it and a call through another slot finds 0.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[41] = kP11TestList;
    memory::Store32(hero, Table(heroSlots));
    const uint32_t resources = Alloc(8);
    memory::Store32(resources, 0x6D00);
    memory::Store32(hero + 608, resources);
    list = Alloc(8);
    // Slot 1 of the list adds a component and slot 2 finds one by type.
    memory::Store32(list, Table({0, kP11TestAdd, kP11TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP11TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    // The type is checked but not used to search: the last component added is returned, so
    // clearing attached makes the effect look gone.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP11TestFind, [this](uint32_t, uint32_t type) {
      EXPECT_EQ(type, 0x1E3A98u);
      return attached.empty() ? 0u : attached.back();
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(kP11TestAdd, [this](uint32_t, uint32_t comp) {
      attached.push_back(comp);
      return uint8_t(1);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2C0BC, [](uint32_t self, uint32_t owner) {
      memory::Store32(self + 8, owner);
      return self;
    });
    // The clip handle goes out through the pointer, which must be the instance's field at +56,
    // while the return value is the length in ticks: 500 + 40 gives the end tick 540.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags, uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0x1BE308u);
          EXPECT_EQ(name, 0x1BE324u);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, 0.3f);
          EXPECT_EQ(flags, 0x802u);
          EXPECT_EQ(out, instance + 56);
          memory::Store32(out, 0x6E00);
          return length;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(clip, 0x6E00u);
      EXPECT_EQ(time, 0.4f);
      EXPECT_EQ(kind, 3);
      return marker;
    });
    // Zero means the marker has fired; 1 keeps the power waiting.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t m, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, 0x6E00u);
          EXPECT_EQ(m, marker);
          EXPECT_EQ(consume, 1u);
          return uint32_t(fired ? 0 : 1);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t) {
      EXPECT_EQ(pack, 0x6D00u);
      return soundThere ? name + 1 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t o, float v) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(v, 1.0f);
      sounds.push_back(s);
      return 1;
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t) { return scaled; });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) { ends.push_back(self); });
    FakeActivation(instance);
  }
  // The 0xAB fill makes a field that construction leaves unset show up in the checks. Only a
  // 64-byte block becomes instance, because the effect made at the marker goes through the same
  // allocator and must not replace it.
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      if (noMemory) return 0u;
      const uint32_t at = AllocFilled(size);
      memory::FillGuest(at, 0xAB, size);
      if (size == 64) instance = at;  // else the effect the marker attaches
      return at;
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower11CreateInstanceAt,
                                                                                    descriptor, 3, hero, 1, 2);
  }
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower11InstanceUpdateAt, instance, 1, 2,
                                                                           3, 4);
  }
  Power11Instance& P() { return memory::Ref<Power11Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, list = 0, marker = 0x10002;
  int32_t length = 40;
  float scaled = 0.5f;
  bool noMemory = false, fired = false, soundThere = true;
  std::vector<uint32_t> attached, sounds, ends;
};

TEST_F(Power11Test, DescriptorAndCreation) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BE360u);
  EXPECT_EQ(d.id, 11u);
  EXPECT_EQ(d.heroIndex, 0);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 50), "Weaken");
  const uint8_t flags[6] = {0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;

  noMemory = true;
  EXPECT_EQ(Create(), 0u);
  noMemory = false;
  ASSERT_EQ(Create(), instance);
  EXPECT_EQ(P().base.vtable, 0x1BE344u);
  EXPECT_EQ(P().phase, 0);
  EXPECT_EQ(P().marker, 0x10002u);
  EXPECT_EQ(P().animation, 0x6E00u);
  EXPECT_EQ(P().endTick, 540);
  EXPECT_EQ(sounds, std::vector<uint32_t>{0x1E7001});
  soundThere = false;
  Create();
  EXPECT_EQ(sounds.size(), 1u) << "a missing sound is skipped";
}

// The first use meets a scaled value of 0.75 and stores the cap 0.6; the second, at 0.25, stays
// under the cap and is stored as it is.
TEST_F(Power11Test, MarkerPutsTheCappedEffectOnTheHeroAndASecondUseRefreshesIt) {
  Create();
  Update();
  EXPECT_TRUE(attached.empty()) << "not before the marker";
  EXPECT_EQ(P().phase, 0);
  fired = true;
  scaled = 0.75f;  // above the cap
  Update();
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(P().marker, 0u);
  ASSERT_EQ(attached.size(), 1u);
  // A reference into guest memory, so the checks after the refresh read the new strength from the
  // same effect.
  const WeakenEffect& w = memory::Ref<WeakenEffect>(attached[0]);
  EXPECT_EQ(w.owner, hero);
  EXPECT_EQ(w.strength, 0.6f);
  EXPECT_EQ(w.endTick, 500 + 12 * 30) << "the duration is stat 14, uncapped";
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kPower11HasTimedEffectAt, 0x9999, hero)), 1);

  // The second use while the effect lives refreshes it.
  Create();
  scaled = 0.25f;
  Update();
  EXPECT_EQ(attached.size(), 1u);
  EXPECT_EQ(w.strength, 0.25f);
  attached.clear();
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kPower11HasTimedEffectAt, 0x9999, hero)), 0);
}

// The end tick itself counts as reached: 539 keeps the power alive and 540 ends it.
TEST_F(Power11Test, EndsWithTheAnimation) {
  fired = true;
  Create();
  Update();
  PlantU32(kP11TestTick, 539);
  Update();
  EXPECT_TRUE(ends.empty());
  PlantU32(kP11TestTick, 540);
  Update();
  EXPECT_EQ(ends, std::vector<uint32_t>{instance});
  // No animation: the end tick lies before the start and the power ends at once after the marker.
  ends.clear();
  // A length of -1 gives end tick 499. The first update only moves to phase 1, the second finds
  // tick 500 past the end, so one end call is recorded.
  length = -1;
  PlantU32(kP11TestTick, 500);
  Create();
  Update();
  Update();
  EXPECT_EQ(ends, std::vector<uint32_t>{instance});
  // A phase other than 0 and 1 ends the power.
  ends.clear();
  P().phase = 2;
  Update();
  EXPECT_EQ(ends, std::vector<uint32_t>{instance});
  // A marker of 0 waits.
  ends.clear();
  // fired is still true here, so the power stays in phase 0 because a zero handle is not taken as
  // fired, and not because the fake reports it as waiting.
  marker = 0;
  Create();
  Update();
  EXPECT_EQ(P().phase, 0);
  EXPECT_TRUE(ends.empty());
}

}  // namespace
}  // namespace powers
