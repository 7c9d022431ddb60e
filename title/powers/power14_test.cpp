/*
 * Drives power 14 through its bound guest addresses while the engine routines it calls are
 * replaced by fakes that check arguments and record what they receive. The fixture plants the
 * image's constants and strings, constructs the descriptor and gives the hero just enough tables
 * and resources. A test then sets the level's stats, creates an instance and runs an update,
 * steering the marker, the random draw and failing allocations through fixture fields. The
 * recording vectors grow from launch to launch, so a test has to clear those whose earlier entries
 * would get in the way.
 */
#include "title/powers/power14.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "title/math/vector.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP14TestTick = 0x2AFD58;
// Made-up addresses for the fakes, entered into the tables built below. Their spacing of 16 leaves
// room for a further fake at kP14TestPart + 4.
constexpr uint32_t kP14TestPosition = 0x0F6500;
constexpr uint32_t kP14TestHeading = 0x0F6510;
constexpr uint32_t kP14TestPart = 0x0F6520;
constexpr uint32_t kP14TestHeadingSet = 0x0F6530;
constexpr uint32_t kP14TestMotion = 0x0F6540;
constexpr uint32_t kP14TestMotionGet = 0x0F6550;
constexpr uint32_t kP14TestMotionSet = 0x0F6560;

// The fakes capture the fixture and read its fields when called, so a test can still change fired,
// draw or failEvery after SetUp.
class Power14Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP14TestTick, 300);
    // The descriptor's constructor loads this word, so it has to be planted before the call at
    // kPower14ConstructAt.
    PlantU32(0x1E3E2C, AllocString("p14"));
    PlantString(0x1BE524, "Fan");
    PlantString(0x1BE534, "fan");
    PlantU32(0x1BE500 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BE4E4 + 4 * 0, kPower14InstanceDeletingDestructorAt);
    PlantU32(0x1BE4E4 + 4 * 1, kInstanceEndAt);
    // The two name words get different values so that the animation fake can tell the alternative
    // name from the plain one and catch a swap.
    PlantU32(0x1E3E30, 0x1E8000);
    PlantU32(0x1E3E34, 0x1E8010);
    PlantF32(0x1B4A20, 0.3f);
    // A step of 0.5 keeps the marker times exact in a float: 22 * 0.5 = 11 and 10 * 0.5 = 5.
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1BE4B8, 5.0f);
    descriptor = kPower14Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower14ConstructAt, descriptor);
    // Four bytes take in the terminator. The string matches the key under which SetLevel files its
    // stats.
    memory::CopyToGuest(descriptor + 784, "p14", 4);
    memory::Ref<hero::HeroCharacter>(hero).flag987 = 0;
    SetLevel(3);

    // The table must reach slot 38, the highest that Update calls on the hero.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP14TestPosition, heroSlots[3] = kP14TestHeading, heroSlots[38] = kP14TestPart;
    memory::Store32(hero, Table(heroSlots));
    const uint32_t resources = Alloc(8);
    // The word at hero + 608 leads to this block, whose first word is the pack the asset fake
    // expects to be asked for.
    memory::Store32(resources, 0x6F00);
    memory::Store32(hero + 608, resources);
    const uint32_t position = Alloc(12);
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP14TestPosition, [this, position](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP14TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0u;
    });
    const uint32_t part = Alloc(8);
    // Slot 1 of the part returns the model, 0x6600, that the node fake checks.
    memory::Store32(part, Table({0, kP14TestPart + 4}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP14TestPart, [this, part](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP14TestPart + 4, [part](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x6600u;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float, float, float, int32_t, uint32_t player, int32_t node, uint32_t out,
                        uint32_t, float scale) {
          EXPECT_EQ(model, 0x6600u);
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(scale, 1.0f);
          EXPECT_EQ(node, 0);
          // The z of 3 comes back in the projectile's constructor fake, which shows that the
          // launch point was passed on.
          memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
        });
    // Heading 0: forward (1, 0), side (0, -1); a fan angle a gives (sin a, -cos a).
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0 ? 1.0 : 0.25; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a / 65536.0; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags, uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0x1E8010u);
          EXPECT_EQ(name, 0x1E8000u);
          EXPECT_EQ(mode, 0);
          EXPECT_EQ(blend, 0.3f);
          EXPECT_EQ(flags, 0x806u);
          // The clip reaches the instance through the out address, not the return value; the
          // marker fake then insists on 0x6E10.
          memory::Store32(out, 0x6E10);
          return 20;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(clip, 0x6E10u);
      EXPECT_EQ(kind, 3);
      markerTimes.push_back(time);
      return 0x20001u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [this](uint32_t p, uint32_t, uint32_t m,
                                                                                   uint32_t) {
      EXPECT_EQ(p, hero + 164);
      EXPECT_EQ(m, 0x20001u);
      // Zero stands for a marker that has been reached, so fired inverts into the result.
      return uint32_t(fired ? 0 : 1);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t name, uint32_t) {
      EXPECT_EQ(pack, 0x6F00u);
      // Returning the name plus one ties each asset to its name: the model at 0x1BE574 comes back
      // as 0x1BE575, and the later fakes can tell model, picture and sound apart.
      return name + 1;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float) {
      EXPECT_EQ(s, 0x1BE541u);
      // The sound must be tied to the projectile just built, so it has to be played after that
      // one's constructor and before the next.
      EXPECT_EQ(e, projectiles.back());
      return 1;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kP14TestHeadingSet, [this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, projectiles.back());
      headings.push_back(h);
    });
    motion = Alloc(8);
    // Slot 4 puts the vector and slot 5 gets it.
    memory::Store32(motion, Table({0, 0, 0, 0, kP14TestMotionSet, kP14TestMotionGet}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP14TestMotion, [this](uint32_t o) {
      EXPECT_EQ(o, projectiles.back());
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP14TestMotionGet, [this](uint32_t m, uint32_t out) {
      EXPECT_EQ(m, motion);
      // Powers of two scale without rounding, so the tests can compare the velocities exactly.
      memory::Ref<math::Vec3f>(out) = {0.5f, 0.25f, 0.125f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP14TestMotionSet, [this](uint32_t m, uint32_t e, uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(e, projectiles.back());
      velocities.push_back(memory::Ref<math::Vec3f>(v));
    });
    // Builds as much of a projectile as Update touches: a table with slots 2 and 34, and at +88 a
    // record whose word at +8 leads to the block receiving stats 01 and 04.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xE7010, [this](uint32_t self, uint32_t creator, uint32_t p, int32_t index, uint32_t dir, uint32_t x,
                        uint32_t y, int32_t kind, uint32_t name) {
          EXPECT_EQ(creator, hero);
          EXPECT_EQ(memory::Ref<math::Vec3f>(p).z, 3.0f);
          EXPECT_EQ(index, 0);
          EXPECT_EQ(x, 0x1BE575u);
          EXPECT_EQ(y, 0x1BE565u);
          EXPECT_EQ(kind, 49);
          EXPECT_EQ(name, 0x1BE554u);
          const math::Vec3f d = memory::Ref<math::Vec3f>(dir);
          // Undoes the linear sine: an x of 13809 / 65536 is recorded as 13809.
          angles.push_back(int32_t(std::lround(double(d.x) * 65536.0)));
          std::vector<uint32_t> slots(40, 0);
          slots[2] = kP14TestHeadingSet, slots[34] = kP14TestMotion;
          memory::Store32(self, Table(slots));
          const uint32_t record = Alloc(16), q = Alloc(16);
          memory::Store32(record + 8, q);
          memory::Store32(self + 88, record);
          // With the high word's low eight bits set, both the cleared and the kept bits show in
          // the mask that is written back.
          masks[self] = 0x1234ull | (uint64_t(0xFF) << 32);
          projectiles.push_back(self);
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [this](uint32_t e, uint32_t word) {
      EXPECT_EQ(e, projectiles.back());
      damages.push_back(std::bit_cast<float>(word));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, projectiles.back());
      setMasks.push_back({low, high});
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return 17.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return draw;
    });
    // Ending is merely recorded, so the instance stays usable for the rest of the test.
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) { ends.push_back(self); });
    FakeActivation(instance);
  }
  // Fills in the stats for one level. The defaults give five projectiles, a stat 01 above the
  // planted minimum of 5, and a stat 11 of 0.5 that beats the default draw of 0.25.
  void SetLevel(int32_t level, float count = 5.0f, float first = 8.0f) {
    Slot().level = level;
    SetStat("p14", kEnergyCostStat, level, 1.0f);
    SetStat("p14", 0x1BD4B4, level, count);  // stat 05
    SetStat("p14", 0x1BD484, level, first);  // stat 01
    SetStat("p14", 0x1BD4A4, level, 2.5f);   // stat 04
    SetStat("p14", 0x1BD518, level, 0.5f);   // stat 11
  }
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      // A request for 56 bytes is the instance, kept at once so that the fakes can compare against
      // it. Other sizes are projectiles and may be refused.
      if (size == 56) return instance = AllocFilled(size);
      // With failEvery at 0 nothing is refused or counted; at 2 the second, fourth and later even
      // requests return 0.
      return failEvery > 0 && ++allocations % failEvery == 0 ? 0u : AllocFilled(size);
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower14CreateInstanceAt,
                                                                                    descriptor, Slot().level, hero, 1, 2);
  }
  // Creates a new instance with a fresh marker, so repeated launches work although fired stays
  // true.
  void Launch() {
    Create();
    fired = true;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower14InstanceUpdateAt, instance, 1, 2,
                                                                           3, 4);
  }

  uint32_t descriptor = 0, instance = 0, motion = 0;
  bool fired = false;
  float draw = 0.25f;
  int failEvery = 0, allocations = 0;
  std::vector<float> markerTimes, damages;
  std::vector<int32_t> angles, headings;
  std::vector<uint32_t> projectiles, ends;
  std::vector<math::Vec3f> velocities;
  std::vector<std::pair<uint32_t, uint32_t>> setMasks;
};

TEST_F(Power14Test, DescriptorAndTheMarkerTimeByVariant) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BE500u);
  EXPECT_EQ(d.id, 14u);
  EXPECT_EQ(d.heroIndex, 2);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 50), "p14");
  // The sixth flag is not written by power 14's constructor; it checks what the shared one leaves.
  const uint8_t flags[6] = {0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  Create();
  EXPECT_EQ(memory::Ref<Power14Instance>(instance).base.vtable, 0x1BE4E4u);
  EXPECT_EQ(memory::Ref<Power14Instance>(instance).animation, 0x6E10u);
  EXPECT_EQ(memory::Ref<Power14Instance>(instance).marker, 0x20001u);
  // The byte at +978 is the hero's variant, which moves the marker from 22 steps to 10.
  memory::Store8(hero + 978, 1);
  Create();
  EXPECT_EQ(markerTimes, (std::vector<float>{11.0f, 5.0f}));
}

// Six projectiles are asked for, one more than the table has columns, so the last must fly
// straight at each level.
TEST_F(Power14Test, FanAnglesOfEveryLevel) {
  const std::vector<std::vector<int32_t>> expected = {
      {16122, 16122, 16122, 16122, 16122, 16122},  // level 1
      {13809, 18435, 16122, 16122, 16122, 16122},
      {16122, 11495, 20749, 16122, 16122, 16122},
      {14580, 17664, 11495, 20749, 16122, 16122},
      {16122, 13809, 18435, 9182, 23062, 16122}};
  for (int32_t level = 1; level <= 5; ++level) {
    SetLevel(level, 6.0f);
    angles.clear();
    Launch();
    EXPECT_EQ(angles, expected[size_t(level - 1)]) << level;
  }
  for (int32_t d = 6; d <= 7; ++d)
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Power14FanAngle(d, i), 16122);
}

TEST_F(Power14Test, EachProjectileCarriesItsStatsAndDamage) {
  // The count of 2.9 must be cut to 2, not rounded to 3.
  SetLevel(3, 2.9f, 3.0f);  // two projectiles; stat 01 below the least first stat
  Launch();
  ASSERT_EQ(projectiles.size(), 2u);
  for (uint32_t e : projectiles) {
    const uint32_t record = memory::Load32(e + 88), q = memory::Load32(record + 8);
    EXPECT_EQ(memory::LoadF32(q), 5.0f) << "the greater of stat 01 and the least";
    EXPECT_EQ(memory::LoadF32(q + 12), 2.5f);
    EXPECT_EQ(memory::Load8(e + 196) & 8, 8);
    EXPECT_EQ(memory::Load8(record + 13) & 1, 1) << "0.5 > 0.25: critical";
  }
  EXPECT_EQ(headings, (std::vector<int32_t>{-23246, -23246}));
  ASSERT_EQ(velocities.size(), 2u);
  // 0.5 * 3 = 1.5: the velocity uses the stat as set, although the stored value was raised to 5.
  EXPECT_EQ(velocities[0].x, 1.5f);
  EXPECT_EQ(velocities[0].z, 0.375f);
  EXPECT_EQ(damages, (std::vector<float>{17.0f, 17.0f}));
  // 0xFF without bits 1 to 4 is 0xE1, and setting bit 3 gives 0xE9.
  EXPECT_EQ(setMasks[0], (std::pair<uint32_t, uint32_t>{0x1234, 0xE9}));
  // A greater stat 01 is kept; no critical when the draw is not below stat 11.
  SetLevel(3, 1.0f, 8.0f);
  // A draw equal to stat 11 is the boundary case and must not count as a hit.
  draw = 0.5f;
  projectiles.clear();
  Launch();
  ASSERT_EQ(projectiles.size(), 1u);
  const uint32_t record = memory::Load32(projectiles[0] + 88);
  EXPECT_EQ(memory::LoadF32(memory::Load32(record + 8)), 8.0f);
  EXPECT_EQ(memory::Load8(record + 13) & 1, 0);
}

TEST_F(Power14Test, NothingLaunchedWithoutACountOrStorage) {
  SetLevel(3, 0.0f);
  Launch();
  EXPECT_TRUE(projectiles.empty());
  SetLevel(3, -2.0f);
  Launch();
  EXPECT_TRUE(projectiles.empty());
  SetLevel(3, 4.0f);
  // At level 3 the angles would be 16122, 11495, 20749 and 16122. The second and fourth find no
  // storage, and the third keeps its own angle instead of moving up.
  failEvery = 2;  // every second projectile finds no storage and is skipped
  Launch();
  EXPECT_EQ(angles, (std::vector<int32_t>{16122, 20749}));
}

TEST_F(Power14Test, EndsWhenTheOwnersAnimationFlagSetsAndTheVariantReturnsToStateTen) {
  Create();
  auto update = [&] {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower14InstanceUpdateAt, instance, 1, 2, 3,
                                                                           4);
  };
  update();
  EXPECT_TRUE(ends.empty());
  // The marker is still pending here, so this also shows that the end does not wait for the
  // launch.
  memory::Store8(hero + 170, 0x80);
  update();
  EXPECT_EQ(ends, std::vector<uint32_t>{instance});

  int32_t saved = 0;
  // The state is read at the moment the shared destructor is called, which proves that it was set
  // beforehand.
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t self) { saved = Instance(self).savedState; });
  for (uint8_t variant : {0, 1}) {
    memory::Store8(hero + 978, variant);
    // 6 is an arbitrary earlier state that must survive for variant 0. The deleting flag stays 0
    // because the second round uses the same instance.
    Instance(instance).savedState = 6;
    Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower14InstanceDeletingDestructorAt, instance, 0);
    EXPECT_EQ(saved, variant ? 10 : 6);
  }
}

}  // namespace
}  // namespace powers
