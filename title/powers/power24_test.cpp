/*
 * Runs the power's descriptor, instance constructor, update and destructor through their guest
 * addresses, with the routines they call replaced by fakes. The fakes check the arguments that are
 * fixed and record the others in the fixture's vectors, which each test then compares. A test
 * creates an instance, sets markerDue or the game tick, and calls Update to reach the sprite,
 * launch or end step. Constants and stats are planted in guest memory, so the expected numbers
 * follow from the values in SetUp and not from the real image.
 */
#include "title/powers/power24.h"

#include <bit>
#include <cmath>
#include <tuple>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// A vector of floats can be compared with EXPECT_EQ in one go and is printed in full on a
// mismatch.
std::vector<float> P24V(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One recorded call of the effect object's constructor; block is the memory it was given, which
// later fakes use to check that they act on the same object.
struct P24Launch {
  uint32_t block, creator;
  std::vector<float> at, direction;
  int32_t kind;
  uint32_t name;
};

class Power24Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The planted values are exact binary fractions or whole numbers, so the products and sums in
    // the tests can be compared for equality without a tolerance.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{{0x1B49C0, 0.375f},
                                                                       {0x1BEF50, 0.625f},
                                                                       {0x1C001C, 0.125f},
                                                                       {0x1B3D70, 1.0f},
                                                                       {0x1B4944, 2.5f},
                                                                       {0x1B8438, 6.0f},
                                                                       {0x1BE18C, 14.0f},
                                                                       {0x1B4948, 2.0f},
                                                                       {0x1B4FD4, 0.5f},
                                                                       {0x1B7EFC, 4.0f},
                                                                       {0x1B4990, 0.25f},
                                                                       {0x1B49E0, 0.75f}})
      PlantF32(at, v);
    // The two name words differ, so a test can tell from the pushed clip which of them was read.
    PlantU32(0x1E4790, 0x5A0);
    PlantU32(0x1E478C, 0x5A1);
    PlantU32(0x2C2FD8, 0x7E57);
    // Update ends the power through the instance's own vtable, so the slot there needs an entry to
    // land on.
    PlantU32(kPower24InstanceVtable + 4, PowerTestEntry(50));
    memory::StoreF32(hero + power_testing::kObjRadius, 1.25f);
    // 0x35 has bits both inside and outside the side bits 0x1E, so copying the whole word instead
    // of the masked 0x14 would be caught.
    memory::Store32(hero + power_testing::kObjStateHigh, 0x35);
    // The first stat is the launch speed, the second the chance of a critical hit.
    SetStat(0x932C4, 1.5f);
    SetStat(0x93454, 0.5f);
    // The base constructor's start time.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        0x6A792, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t) {
          // The instance code reads level, owner, descriptor and start tick back from the base, so
          // this fake has to fill them in as well.
          HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(self);
          b.level = level;
          b.owner = owner;
          b.descriptor = d;
          b.startTick = state::GameTick;
          return self;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      EXPECT_EQ(pack, 0x9ACCu);
      // Shared by animation and sample lookups. The added 0x100000 keeps a found item distinct
      // from its name, so passing the name on by mistake fails a comparison.
      return item == missing ? 0u : item + 0x100000;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(blend, 0.375f);
          EXPECT_EQ(flags, 0x806u);
          pushed.push_back(clip);
          return 0u;
        });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_FALSE(pushed.empty());
      // The guard is needed besides the expectation, because EXPECT_FALSE does not stop the fake
      // and back() on an empty vector is undefined.
      if (!pushed.empty()) EXPECT_EQ(clip, pushed.back()) << "the length of the animation just started";
      return 20.0f;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      EXPECT_EQ(clip, pushed.back());
      EXPECT_EQ(t, 0.625f);
      EXPECT_EQ(kind, 3);
      ++markersAdded;
      return 0x20001u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
          tests.push_back({player, clip, handle, consume});
          // Zero stands for a marker that has been reached; the 2 is just some non-zero answer.
          return markerDue ? 0u : 2u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 9);
      memory::Ref<Vec3f>(out) = {1.0f, 2.0f, 3.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [this](uint32_t, uint32_t out) {
      const float k = float(++draws);
      // Only x changes with the draw, which shows in the results that each sprite used a draw of
      // its own.
      memory::Ref<Vec3f>(out) = {0.125f * k, -0.25f, 0.5f};
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                     int32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, int32_t r, int32_t g,
                                               int32_t b, int32_t alpha, uint32_t item, int32_t w1, int32_t w2) {
      EXPECT_EQ(a, 0.0f);
      EXPECT_EQ(std::vector<int32_t>({r, g, b, alpha, w1, w2}), std::vector<int32_t>({133, 56, 156, 60, 0, 2}));
      EXPECT_EQ(item, 0x7E57u);
      sprites.push_back({x, y, z, size});
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x9B82B, [this](uint32_t owner, float a, float b, float cc, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                        uint32_t g) {
          EXPECT_EQ(owner, hero);
          searches.push_back({a, b, cc, float(d), float(turn), float(e), float(f), float(g)});
          return target;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      // This facing is not of unit length, so a test would notice if the launch normalized it on
      // the way.
      memory::Ref<Vec3f>(out) = {0.5f, 0.25f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t result) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // Normalizes in place and also writes the copy, since the launch code reads its direction
      // from the first argument.
      d = {d.x / n, d.y / n, d.z / n};
      memory::Ref<Vec3f>(result) = d;
      return result;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
        0xE6E4B, [this](uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy, float dz,
                        int32_t kind, uint32_t name) {
          launches.push_back({self, creator, {x, y, z}, {dx, dy, dz}, kind, name});
          // The block comes without the real constructor's contents, so the fake plants what the
          // set-up step reads: the vtable, the kind address, both mask halves and the sweep mask.
          // The sweep value 0x21 shares no bits with the added 10, giving 0x2B.
          memory::Store32(self, effectTable);
          memory::Store32(self + 88, kindObject);
          memory::Store32(self + power_testing::kObjStateLow, 0x1234);
          memory::Store32(self + power_testing::kObjStateHigh, 0x100);
          memory::Store32(self + 196, 0x21);
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [this](uint32_t e, uint32_t word) {
      EXPECT_EQ(e, launches.back().block);
      linked.push_back(std::bit_cast<float>(word));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t e, uint32_t low, uint32_t high) {
      EXPECT_EQ(e, launches.back().block);
      masks.push_back({low, high});
    });
    kindObject = Alloc(40);
    memory::Store8(kindObject + 13, 0x40);
    motion = Alloc(8);
    // Slot 4 is the velocity setter and slot 5 the getter. The other slots are zero because the
    // launch does not call them.
    memory::Store32(motion, MakeVtable({0, 0, 0, 0, PowerTestEntry(92), PowerTestEntry(93)}));
    // Forty entries, so that slot 34, the one that returns the motion member, lies inside the
    // table.
    effectTable = Alloc(4 * 40);
    memory::Store32(effectTable + 4 * 4, PowerTestEntry(90));
    memory::Store32(effectTable + 4 * 34, PowerTestEntry(91));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(90), [this](uint32_t, float v) { objectValues.push_back(v); });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(91), [this](uint32_t o) {
      EXPECT_EQ(memory::Load32(o), effectTable) << "asked of a launched object";
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(93), [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, 2.0f, 3.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(92), [this](uint32_t, uint32_t e, uint32_t v) {
      EXPECT_EQ(e, launches.back().block);
      velocities.push_back(P24V(memory::Ref<Vec3f>(v)));
    });
  }
  uint32_t Create() {
    // The last two words are a position and a heading that the instance ignores, so any values do.
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB9901, descriptor, 3, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB9952, p, 1, 2, 3, 4); }
  // A target at (1, 2, z) whose height is 8.
  uint32_t Target(float z) {
    // x and y equal those of the faked hand point, so an aimed launch points straight up and its
    // direction is exactly (0, 0, 1).
    const uint32_t t = MakeObject(1.0f, 2.0f, z);
    memory::StoreF32(t + power_testing::kObjHeight, 8.0f);
    return t;
  }
  Power24Instance& P(uint32_t at) { return memory::Ref<Power24Instance>(at); }

  // missing holds the name that the lookup reports as not found; 0 means that every lookup
  // succeeds.
  uint32_t missing = 0, target = 0, kindObject = 0, motion = 0, effectTable = 0;
  bool markerDue = false;
  int32_t markersAdded = 0, draws = 0;
  std::vector<uint32_t> pushed;
  std::vector<float> linked, objectValues;
  std::vector<std::vector<uint32_t>> tests, masks;
  std::vector<std::vector<float>> sprites, searches, velocities;
  std::vector<P24Launch> launches;
};

TEST_F(Power24Test, DescriptorAndConstructionPushTheAnimationAndRegisterTheMarker) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB97DC, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 24u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 1);
  EXPECT_EQ(Descriptor(descriptor).vtable, 0x1BFFA4u);
  const uint8_t flags[6] = {0, 1, 0, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 60u);
  EXPECT_EQ(P(p).base.vtable, 0x1C0004u);
  EXPECT_EQ(pushed, std::vector<uint32_t>{0x5A1 + 0x100000});
  // The start tick 2000 plus the faked length of 20.
  EXPECT_EQ(P(p).base.word36, 2020u);
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(soundsAt[0].item, 0x1BFFECu + 0x100000);
  EXPECT_EQ(std::vector<float>({soundsAt[0].x, soundsAt[0].y, soundsAt[0].z, soundsAt[0].volume}),
            std::vector<float>({10.0f, 20.0f, 30.0f, 1.0f}));
  EXPECT_EQ(P(p).animation, 0x5A1u + 0x100000);
  EXPECT_EQ(P(p).marker, 0x20001u);
  EXPECT_EQ(P(p).launched, 0);

  // Sets the hero's variant byte, so the second instance must take the alternative clip name.
  memory::Store8(hero + 978, 1);
  Create();
  EXPECT_EQ(pushed.back(), 0x5A0u + 0x100000);
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

TEST_F(Power24Test, SpritesSwellAndShrinkPastZeroUntilTheLaunch) {
  const uint32_t p = Create();
  // At 0.125 a tick, 4 ticks give 0.5 and 8 give exactly 1, which still counts as rising. 12 ticks
  // give 1.5 and fall back to 2.5 - 1.5 = 1, and 24 give 3 and so -0.5, a negative size.
  for (const auto& [tick, size] : std::vector<std::pair<int32_t, float>>{
           {2004, 0.5f * 6}, {2008, 1.0f * 6}, {2012, (2.5f - 1.5f) * 6}, {2024, (2.5f - 3.0f) * 6}}) {
    SCOPED_TRACE(tick);
    sprites.clear();
    // The offsets grow with the draw count, so it starts again for each tick to keep the expected
    // positions the same.
    draws = 0;
    state::GameTick = tick;
    Update(p);
    ASSERT_EQ(sprites.size(), 10u);
    for (int k = 0; k < 10; ++k)
      EXPECT_EQ(sprites[size_t(k)], (std::vector<float>{1.0f + 0.125f * float(k + 1), 1.75f, 3.5f, size})) << k;
  }
  EXPECT_EQ(tests.back(), (std::vector<uint32_t>{hero + 164, 0x5A1 + 0x100000, 0x20001, 1}));
  EXPECT_TRUE(launches.empty());
  // The marker was never reached: the power ends at its end time without a launch.
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  // The faked end call leaves the instance alive, so the test destroys it itself; flag 1 asks for
  // the memory to be freed too.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB9930, p, 1);
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

TEST_F(Power24Test, TheLaunchAimsAtATargetWithinTheHeightLimitElseAlongTheFacing) {
  // The hero stands at height 30; the target's aim point is a quarter of its height 8 up.
  for (const auto& [z, aimed] : std::vector<std::pair<float, bool>>{
           {31.0f, true}, {34.0f, true}, {26.0f, true}, {34.5f, false}, {25.5f, false}, {40.0f, false}}) {
    SCOPED_TRACE(z);
    target = Target(z);
    launches.clear();
    searches.clear();
    // Supplies the random draw that the launch compares with the critical chance; it is set again
    // before each launch.
    instanceFloats = {0.5f};
    const uint32_t p = Create();
    markerDue = true;
    Update(p);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(searches, (std::vector<std::vector<float>>{{1.25f, 14.0f, 2.0f, 0.0f, 1.0f, 0.0f, 16.0f, 0.0f}}));
    EXPECT_EQ(launches[0].at, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(launches[0].direction,
              (aimed ? std::vector<float>{0.0f, 0.0f, 1.0f} : std::vector<float>{0.5f, 0.25f, 0.0f}));
  }
  target = 0;
  launches.clear();
  instanceFloats = {0.5f};
  markerDue = true;
  Update(Create());
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].direction, (std::vector<float>{0.5f, 0.25f, 0.0f}));
}

TEST_F(Power24Test, TheLaunchedObjectCarriesSpeedValueSideAndByChanceACriticalHit) {
  // The chance stays at 0.5 throughout, so the draw alone decides the critical hit, while stat
  // changes only the speed. A stat of 1.5 gives the factor 1.5 * 2 = 3; a stat of 0.25 becomes 0.5
  // and gives 1.
  for (const auto& [stat, draw, speedFactor, critical] : std::vector<std::tuple<float, float, float, bool>>{
           {1.5f, 0.5f, 3.0f, false},     // stat equal to the draw: no critical hit
           {0.25f, 0.25f, 1.0f, true}}) {  // the speed is raised to 0.5
    SCOPED_TRACE(stat);
    SetStat(0x932C4, stat);
    instanceFloats = {draw};
    // Both cases share one kind object, so its flags are put back before each launch. The bit 0x40
    // shows that the critical flag is added without clearing others.
    memory::Store8(kindObject + 13, 0x40);
    launches.clear();
    velocities.clear();
    const uint32_t p = Create();
    markerDue = true;
    Update(p);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(allocated.back(), 208u);
    EXPECT_EQ(launches[0].creator, hero);
    EXPECT_EQ(launches[0].kind, 43);
    EXPECT_EQ(launches[0].name, 0x1BFFDCu);
    // The motion member's velocity (1, 2, 3) times the speed times 2.
    EXPECT_EQ(velocities, (std::vector<std::vector<float>>{{speedFactor, 2 * speedFactor, 3 * speedFactor}}));
    EXPECT_EQ(linked.back(), 8.0f);
    // The low half is unchanged and the high half becomes 0x114.
    EXPECT_EQ(masks.back(), (std::vector<uint32_t>{0x1234, 0x100 | (0x35 & 0x1E)}));
    EXPECT_EQ(memory::Load32(launches[0].block + 196), 0x2Bu);
    EXPECT_EQ(objectValues.back(), 0.75f);
    EXPECT_EQ(memory::Load8(kindObject + 13), critical ? 0x41 : 0x40);
    EXPECT_EQ(P(p).launched, 1);
    EXPECT_EQ(P(p).marker, 0u);

    // Launched: the sprites and the marker test stop; the power ends at its end time.
    sprites.clear();
    const size_t tested = tests.size();
    Update(p);
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(tests.size(), tested);
    EXPECT_EQ(launches.size(), 1u);
  }
}

TEST_F(Power24Test, AfterAFailedAllocationTheLaunchIsGivenUp) {
  const uint32_t p = Create();
  markerDue = true;
  // Set only after Create, so the instance itself exists and just the effect object's allocation
  // fails.
  failAllocations = true;
  Update(p);
  EXPECT_EQ(allocated.back(), 208u);
  EXPECT_TRUE(launches.empty());
  EXPECT_TRUE(velocities.empty());
  EXPECT_TRUE(masks.empty());
  EXPECT_TRUE(linked.empty());
  // The failed launch still counts as done, so the later update only ends the power.
  EXPECT_EQ(P(p).launched, 1);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2020;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power24Test, AMissingAnimationIsNotPushedAndTheLaunchComesAtOnce) {
  missing = 0x5A1;
  instanceFloats = {0.5f};
  const uint32_t p = Create();
  EXPECT_TRUE(pushed.empty());
  EXPECT_EQ(markersAdded, 0);
  EXPECT_EQ(P(p).base.word36, 2000u);
  // The end time equals the creation tick, so this single update draws the sprites, launches and
  // ends the power, in that order.
  state::GameTick = 2001;
  Update(p);
  // With no clip the launch is decided before the animation player is asked.
  EXPECT_TRUE(tests.empty());
  EXPECT_EQ(sprites.size(), 10u);
  EXPECT_EQ(launches.size(), 1u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
