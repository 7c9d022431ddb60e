/*
 * Runs power 36 through its entry points against a planted guest image in which the spawner,
 * sound, animation, trigonometry and allocator are fakes. The fixture plants image words and
 * strings, constructs the descriptor, then wires tables of fake slots for the hero, its companion,
 * the summoned object and that object's value pair. A test moves time by writing the tick word and
 * calling Update, then reads what the fakes recorded in spawns, steps, freed and the pair values.
 * Fakes check their own arguments, so a wrong call fails even when the recorded results look
 * right.
 */
#include "title/powers/power36.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// The first address is the tick word that the tests write to move time. The others are invented
// routine addresses: each goes into a planted slot table and has a fake registered at it.
constexpr uint32_t kP36TestTick = 0x2AFD58;
constexpr uint32_t kP36TestPosition = 0x0F6200;
constexpr uint32_t kP36TestHeading = 0x0F6204;
constexpr uint32_t kP36TestRadius = 0x0F6208;
constexpr uint32_t kP36TestCompanion = 0x0F620C;
constexpr uint32_t kP36TestObjectPosition = 0x0F6210;
constexpr uint32_t kP36TestPairs = 0x0F6214;
constexpr uint32_t kP36TestSetA = 0x0F6218;
constexpr uint32_t kP36TestGetA = 0x0F621C;
constexpr uint32_t kP36TestSetB = 0x0F6220;

class Power36Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    // Start tick of each use: with the default wind-up of 12, the summon is due at 2012.
    PlantU32(kP36TestTick, 2000);
    // These strings, like the other image words here, must be in place before the descriptor is
    // constructed, because the construct call receives no names. DescriptorAndWindUp finds them at
    // offsets 260, 516 and 4.
    PlantString(0x1BECC4, "summon");
    PlantString(0x1BECD0, "Summon");
    PlantString(0x1BECE8, "the summon");
    // 0x1BECA0 is the descriptor's table and 0x1BEC84 the instance's. A slot is four bytes wide,
    // so slot n lies at table + 4 * n; virtual calls go through these planted words.
    PlantU32(0x1BECA0 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BEC84 + 4 * kInstanceDeleteSlot, kPower36InstanceDeletingDestructorAt);
    PlantU32(0x1BEC84 + 4 * kInstanceEndSlot, kInstanceEndAt);
    PlantU32(0x1E4080, AllocString("whoosh"));
    // These image floats come back in the expectations: 0.4 is the animation rate, 3.0 multiplies
    // the hero's radius, 2.5 is both the lift of the effect and one of its arguments, and 0.125
    // and -1.0 are further effect arguments.
    PlantF32(0x1B4A20, 0.4f);
    PlantF32(0x1B4B34, 3.0f);
    PlantF32(0x1B478C, 2.5f);
    PlantF32(0x1B5920, 0.125f);
    PlantF32(0x1B47FC, -1.0f);
    // The descriptor's id and place are 38 although the routines are named for power 36; 8 is the
    // hero index.
    descriptor = PowerDescriptorAddress(38);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower36ConstructAt, descriptor, 38, 8);
    // Four bytes take in the terminating zero. SetStat uses the same key, so the stat lookups find
    // the values set below.
    memory::CopyToGuest(descriptor + 784, "p36", 4);
    Slot().level = 1;
    SetStat("p36", kEnergyCostStat, 4, 5.0f);
    SetStat("p36", 0x1BD538, 4, 42.0f);  // the twelfth named stat
    // Overrides the effective level, so the stats are planted for level 4 while Create asks for
    // level 2. The stat component fake expects 4, which catches a use of the raw level.
    PlantU32(0x4176D8, 4);

    std::vector<uint32_t> heroSlots(48, 0);
    // Slot numbers in the hero's table: 1 gives the position, 3 the heading, 5 the radius. The
    // remaining entries stay zero.
    heroSlots[1] = kP36TestPosition, heroSlots[3] = kP36TestHeading, heroSlots[5] = kP36TestRadius;
    memory::Store32(hero, Table(heroSlots));
    position = Alloc(12);
    memory::Ref<math::Vec3f>(position) = {100.0f, 200.0f, 7.0f};
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP36TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP36TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x4000u;
    });
    Fake<Thiscall, float(uint32_t)>(kP36TestRadius, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 4.0f;
    });
    const uint32_t companion = Alloc(4);
    memory::Store32(hero + 2044, companion);
    // The companion hangs off the hero at offset 2044, and its slot 1 leads to the counter.
    memory::Store32(companion, Table({0, kP36TestCompanion}));
    Fake<Thiscall, void(uint32_t)>(kP36TestCompanion, [this, companion](uint32_t o) {
      EXPECT_EQ(o, companion);
      ++companionCalls;
    });
    // The start sound: the name 0x1E4080 points to, from the hero's pack, played on the hero.
    const uint32_t pack = GiveHeroPack("pack36"), sound = AllocString("start");
    PlantU32(0x1E4080, sound);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [=](uint32_t from, uint32_t name, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(name, sound);
      EXPECT_EQ(load, 1u);
      // An arbitrary token rather than a sample; the play fake below must receive the same value,
      // which ties the lookup to the sound played.
      return 0x5150u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(item, 0x5150u);
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      ++sounds;
      return 1;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float rate, uint32_t flags, uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0x1BEC6Cu);
          EXPECT_EQ(name, 0x1BEC5Cu);
          EXPECT_EQ(mode, 0);
          EXPECT_EQ(rate, 0.4f);
          EXPECT_EQ(flags, 2050u);
          EXPECT_EQ(out, 0u);
          // The returned length sets when the summon is due: 12 gives 2000 + 12, and -1 leaves the
          // start tick unchanged.
          return windUp;
        });
    // Cosine and sine for the one heading in use: 0x4000 gives (0, 1), which points along y.
    // Another angle gives (1, 0), so a wrong heading would move the spawn along x and fail the
    // coordinate checks.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x4000 ? 0.0 : 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x4000 ? 1.0 : 0.0; });
    // The coordinates arrive as raw 32-bit words and are turned back into floats bit by bit; a
    // numeric conversion would give wrong values.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x59653, [this](uint32_t type, uint32_t x, uint32_t y, uint32_t z, uint32_t angle, uint32_t extra) {
          EXPECT_EQ(type, 0x1BECF8u);
          spawns.push_back({std::bit_cast<float>(x), std::bit_cast<float>(y), std::bit_cast<float>(z)});
          EXPECT_EQ(angle, 0x7FFFu);
          EXPECT_EQ(extra, 0u);
          return summoned;
        });
    // The handle is reduced to a plain word holding the object's address, so tests can read
    // kPower36Summon directly and compare it with the object.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });

    object = Alloc(96);
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP36TestObjectPosition, slots[40] = kP36TestPairs;
    memory::Store32(object, Table(slots));
    // The object's position lies inside the object at offset 56, where its position slot points.
    // The effect is expected 2.5 above it: 33 + 2.5 = 35.5.
    memory::Ref<math::Vec3f>(object + 56) = {11.0f, 22.0f, 33.0f};
    // The starting mask has extra bits in its upper word, so the test can see which ones the
    // summon clears: 0x1F must become 0x09, while the lower word stays 0x40.
    masks[object] = 0x0000001F00000040ull;
    pair = Alloc(8);
    std::vector<uint32_t> pairSlots(12, 0);
    // Slot 7 reads the first value, 8 sets it and 10 sets the second. The getter returns whatever
    // the setter stored last, or 0 before that.
    pairSlots[7] = kP36TestGetA, pairSlots[8] = kP36TestSetA, pairSlots[10] = kP36TestSetB;
    memory::Store32(pair, Table(pairSlots));
    Fake<Thiscall, uint32_t(uint32_t)>(kP36TestObjectPosition, [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return object + 56;
    });
    // The summoned object's value pair, each slot asked of the pair.
    Fake<Thiscall, uint32_t(uint32_t)>(kP36TestPairs, [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return pair;
    });
    Fake<Thiscall, void(uint32_t, float)>(kP36TestSetA, [this](uint32_t p, float v) {
      EXPECT_EQ(p, pair);
      pairA = v;
    });
    Fake<Thiscall, float(uint32_t)>(kP36TestGetA, [this](uint32_t p) {
      EXPECT_EQ(p, pair);
      return pairA;
    });
    Fake<Thiscall, void(uint32_t, float)>(kP36TestSetB, [this](uint32_t p, float v) {
      EXPECT_EQ(p, pair);
      pairB = v;
    });
    // The mask is passed as two 32-bit halves, low first, and joined again here.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      masks[o] = (uint64_t(high) << 32) | low;
    });
    // A call with some other object records "list?", so the comparison of steps fails instead of
    // passing unnoticed.
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { steps.push_back(o == object ? "list" : "list?"); });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(kAttachPowerStatComponentAt,
                                                   [this](uint32_t o, int32_t level, uint32_t stats) {
                                                     EXPECT_EQ(o, object);
                                                     EXPECT_EQ(level, 4);
                                                     EXPECT_EQ(stats, descriptor + 780);
                                                     steps.push_back("stats");
                                                   });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, uint32_t, uint32_t)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                        float a5, float a6, float a7, float a8, float a9, float a10, float a11, uint32_t target,
                        uint32_t flag) {
          EXPECT_EQ(x, 11.0f);
          EXPECT_EQ(y, 22.0f);
          EXPECT_EQ(z, 35.5f);
          // The twelve floats are compared as one vector, so a failure prints the whole set.
          EXPECT_EQ((std::vector<float>{a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11}),
                    (std::vector<float>{0, 0.125f, 0, 0.125f, 0, 0.125f, 0, 0.125f, 2.5f, 0, 1.0f, -1.0f}));
          EXPECT_EQ(target, object);
          EXPECT_EQ(flag, 0u);
          steps.push_back("effect");
          return self;
        });
    // Tells the two allocations apart by size: 48 bytes is the power instance, which is remembered
    // as the latest one, and 200 bytes is the effect. With effectMemory false the effect request
    // returns 0 and the effect step must be left out.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      if (size == 48) return instance = AllocFilled(size);
      EXPECT_EQ(size, 200u);
      return effectMemory ? Alloc(size) : 0u;
    });
    // Blocks are recorded but not released, so a test can still compare addresses after the power
    // has ended.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    FakeActivation(instance);
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) { EXPECT_EQ(o, instance); });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower36CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0);
  }
  void Update() {
    // The last four words are arbitrary; no expectation depends on them.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower36InstanceUpdateAt, instance, 1, 2,
                                                                            3, 4);
  }
  uint8_t Exists() {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>(kPower36SummonExistsAt, descriptor, 0xCCCC,
                                                                 0xDDDD);
  }

  // summoned is what the spawn fake returns. It starts at 0, meaning nothing spawned, and a test
  // sets it to object to get a summon.
  uint32_t descriptor = 0, instance = 0, position = 0, object = 0, pair = 0, summoned = 0;
  int32_t windUp = 12;
  int companionCalls = 0, sounds = 0;
  bool effectMemory = true;
  float pairA = 0, pairB = 0;
  std::vector<math::Vec3f> spawns;
  std::vector<std::string> steps;
  std::vector<uint32_t> freed;
};

TEST_F(Power36Test, DescriptorAndWindUp) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BECA0u);
  EXPECT_EQ(d.id, 38u);
  EXPECT_EQ(d.heroIndex, 8);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 20), "summon");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 20), "Summon");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 20), "the summon");
  const uint8_t flags[6] = {0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  ASSERT_NE(Create(), 0u);
  EXPECT_EQ(Instance(instance).vtable, 0x1BEC84u);
  // 2000 + 12, the tick on which the summon is due.
  EXPECT_EQ(Instance(instance).word36, 2012u);
  EXPECT_EQ(sounds, 1);
}

TEST_F(Power36Test, AUseSummonsOneObjectAheadOfTheHeroAndEnds) {
  EXPECT_EQ(Exists(), 0);
  summoned = object;
  Create();
  // One tick early: the companion has been called, but nothing may spawn yet. At 2012 exactly the
  // spawn must happen, so the due tick itself counts.
  PlantU32(kP36TestTick, 2011);
  Update();
  EXPECT_TRUE(spawns.empty());
  EXPECT_EQ(companionCalls, 1);
  PlantU32(kP36TestTick, 2012);
  Update();
  // Radius 4 x 3 along the heading 0x4000, at the hero's own height.
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].x, 100.0f);
  EXPECT_EQ(spawns[0].y, 212.0f);
  EXPECT_EQ(spawns[0].z, 7.0f);
  EXPECT_EQ(memory::Load32(kPower36Summon), object);
  EXPECT_EQ(masks[object], 0x0000000900000040ull);
  EXPECT_EQ(pairA, 42.0f);
  EXPECT_EQ(pairB, 42.0f);
  // Order matters here: the object is listed first, then gets its stat component, then the effect.
  EXPECT_EQ(steps, (std::vector<std::string>{"list", "stats", "effect"}));
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});

  EXPECT_EQ(Exists(), 1);
  // With this bit set in the lower mask word the object no longer counts as present, and the query
  // itself must also clear the stored handle.
  masks[object] |= 0x800000;
  EXPECT_EQ(Exists(), 0);
  EXPECT_EQ(memory::Load32(kPower36Summon), 0u);
}

// Covers the two ways a use can fall short: no wind-up animation, with no memory for the effect,
// and then no spawned object. The instance must be freed in both.
TEST_F(Power36Test, NoWindUpOrNothingSpawnedStillEndsOnTheFirstUpdate) {
  windUp = -1;
  Create();
  // A length of -1 adds nothing, so the due tick equals the start tick and the first update acts
  // without moving time.
  EXPECT_EQ(Instance(instance).word36, 2000u);
  effectMemory = false;
  summoned = object;
  Update();
  EXPECT_EQ(steps, (std::vector<std::string>{"list", "stats"}));
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});

  // Without a spawn hook the handle stays empty and the object steps are left out.
  freed.clear();
  steps.clear();
  summoned = 0;
  Create();
  Update();
  EXPECT_EQ(memory::Load32(kPower36Summon), 0u);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

}  // namespace
}  // namespace powers
