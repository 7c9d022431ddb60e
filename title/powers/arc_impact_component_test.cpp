/*
 * Runs the component's attach, construct, step, impact and draw routines at their guest addresses,
 * against planted constants and faked engine calls, and checks the fields they write and the calls
 * they make. SetUp plants the numbers shared by the tests and installs fakes that log into the
 * fixture's vectors, while the tests add the fakes and constants of their own phase. Most tests
 * start from Planted, which fills in a component without running the constructor, and then set
 * state, timer and steps to enter one phase directly. A test that runs several impacts must clear
 * the logs in between, because the box query expects exactly one mask to have been logged before
 * it.
 */
#include "title/powers/arc_impact_component.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;

// A vector of floats lets EXPECT_EQ compare the three components exactly and print them when they
// differ.
std::vector<float> Xyz(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One logged damage call. The push is stored by value because the routine receives it as a guest
// address, whose contents need not outlast the call.
struct ArcHit {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t kind;
  Vec3f push;
};

// The order of some calls is checked inside the fakes themselves: the ring compares its point with
// the last logged impact, and the box query counts the masks.
class ArcImpactTest : public PowerObjectsFixture {
 protected:
  // The base SetUp has to come first, since the objects, allocations and fakes below are built on
  // it.
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    // Slot 20, 80 bytes into the table, holds the deleting destructor, so a virtual delete of a
    // refused component runs the real routine.
    PlantU32(kArcImpactVtable + 4 * 20, 0x9AD2B);
    typeOfVtable[kArcImpactVtable] = kArcImpactTypeId;
    PlantF32(0x1B4994, 2.0f);   // radius and reach scale
    PlantF32(0x1B4788, 0.5f);   // rumble per level
    PlantF32(0x1B4A68, 0.25f);  // rumble base
    PlantF32(0x1B4A6C, 6.0f);   // impact size
    PlantF32(0x1B4A1C, 1.5f);   // ring radius scale
    PlantF32(0x1B4B34, 0.75f);  // ring width
    PlantF32(0x1B7AD0, 3.0f);   // box half height
    PlantF32(0x1B3D70, 1.0f);
    // The flight time is steps x 0.125, so the 4 steps used by the flight tests put the object
    // halfway, at t = 0.5.
    PlantF32(0x1B49B8, 0.125f);  // throw step
    PlantF32(0x1BA3A8, 40.0f);   // end of the swing and throw
    // Below 10 the object still swings; from 10 on, 10 included, it is thrown.
    PlantF32(0x1BDD48, 10.0f);   // end of the swing
    // The impact test finds this item as 0x1E3B71, because the pack lookup below adds one.
    PlantU32(0x1E39A8, 0x1E3B70);
    hero = MakeObject(1.0f, 2.0f, 3.0f);
    // The hero reaches its pack through a record at +608 whose first word is the pack.
    const uint32_t packRecord = Alloc(8);
    memory::Store32(packRecord, 0x9ACC);
    memory::Store32(hero + 608, packRecord);
    // Answering item + 1 tells an item that went through the lookup from its raw address: 0x1BDD24
    // has to arrive in the component as 0x1BDD25. A lookup in another pack gives 0 and fails the
    // same checks.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      return pack == 0x9ACC ? item + 1 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(item);
      return 5;
    });
    Fake<Cdecl, void(float, int32_t)>(0x453C2, [this](float s, int32_t) { rumbles.push_back(s); });
    // The point arrives as a guest address and is read during the call. The ring fake depends on
    // this entry having been logged first.
    Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x722EA, [this](uint32_t p, float size, int32_t ka, int32_t va, int32_t kb, int32_t, uint32_t) {
          impacts.push_back(memory::Ref<Vec3f>(p));
          EXPECT_EQ(size, 6.0f);
          EXPECT_EQ(ka, 1);
          EXPECT_EQ(va, 2);
          EXPECT_EQ(kb, 4);
        });
    // The ring has to be centred on the impact just logged, so it must come after the impact
    // effect; with no impact logged there would be no last entry to compare with.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x33E11, [this](uint32_t owner, uint32_t p, float radius, float width, int32_t count, uint32_t word,
                        uint32_t def, uint32_t) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(Xyz(memory::Ref<Vec3f>(p)), Xyz(impacts.back()));
          ringRadius = radius;
          EXPECT_EQ(width, 0.75f);
          EXPECT_EQ(count, 500);
          EXPECT_EQ(word, 0u);
          EXPECT_EQ(def, 0x44BC58u);
        });
    // The two 32-bit halves are joined into one 64-bit mask, low word first, so a test can compare
    // the mask as a single number.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back(uint64_t(memory::Load32(m)) | uint64_t(memory::Load32(m + 4)) << 32);
    });
    // Taking the mask off is logged as 0, so a complete query reads as the mask followed by 0.
    Fake<Cdecl, void()>(0x59128, [this] { masks.push_back(0); });
    // The query must run while its mask is set and not yet taken off, which is what one logged
    // entry means. The list ends with a 0 word, so at most capacity - 1 objects fit: a caller that
    // wants 64 objects has to offer room for 65.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          EXPECT_EQ(masks.size(), 1u);
          box = {x0, y0, z0, x1, y1, z1};
          int32_t n = 0;
          for (; n < int32_t(inBox.size()) && n < capacity - 1; ++n) memory::Store32(out + 4 * uint32_t(n), inBox[n]);
          memory::Store32(out + 4 * uint32_t(n), 0);
          return uint32_t(n);
        });
    // Logs each object apart from its damage, so a test can check that both happen for the same
    // objects in the same order.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t o, uint32_t h, uint32_t key) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(key, 0x1BB448u);
      procs.push_back(o);
    });
    // Normalises the vector in place and also copies it to the result, so a caller may use either.
    // There is no case for length zero: a test with knock-back must keep its targets off the
    // component's own position.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t result) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / len, d.y / len, d.z / len};
      memory::Ref<Vec3f>(result) = d;
      return result;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t o, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t push) {
    // Or-ing the two output addresses checks with one comparison that both are 0.
    EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs"; hits.push_back({o, a, lo, hi, kind, memory::Ref<Vec3f>(push)}); });
    // Both state words are replaced whole, so a caller that means to clear one bit has to pass the
    // other bits back in, and the test can see whether they survived.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, hero);
      memory::Store32(o + power_testing::kObjStateLow, low);
      memory::Store32(o + power_testing::kObjStateHigh, high);
    });
    // The argument is the embedded effect's address, that is the component's plus 144.
    Fake<Thiscall, void(uint32_t)>(0x41345, [this](uint32_t e) { releasedEffects.push_back(e); });
  }
  // A component in flight above (10, 20, 30), its back vector along +x.
  uint32_t Planted(int32_t level, uint8_t knock, uint8_t second) {
    // The worked results of the tests start from these numbers: radius 4 gives a box from 6 to 14
    // in x, and distance 50 gives a throw of 42 at low levels. State, timer, steps and thrown are
    // left to the tests.
    const uint32_t at = Alloc(sizeof(ArcImpactComponent));
    ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
    a.vtable = kArcImpactVtable;
    a.owner = hero;
    a.hero = hero;
    a.level = level;
    a.position = {10.0f, 20.0f, 30.0f};
    a.back = {1.0f, 0.0f, 0.0f};
    a.facing = {0.0f, 1.0f, 0.0f};
    a.radius = 4.0f;
    a.damage = 9.0f;
    a.value = 9.0f;
    a.distance = 50.0f;
    a.knockBack = knock;
    a.secondHit = second;
    a.knockStrength = 2.0f;
    return at;
  }
  uint8_t Attach(int32_t level) {
    // The stats address 0x5000 is never read, because the one test that attaches also replaces the
    // constructor.
    return Call<Cdecl, uint8_t(uint32_t, int32_t, uint32_t, float)>(0x9B4BD, hero, level, 0x5000, 40.0f);
  }
  // Answers 1 while the component lives on and 0 once the step has deleted it, after which the
  // address must not be used.
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t)>(0x9AD47, at); }
  void Impact(uint32_t at) { Call<Thiscall, void(uint32_t)>(0x98A66, at); }

  uint32_t hero = 0;
  std::vector<uint32_t> sounds, procs, inBox, releasedEffects;
  std::vector<float> rumbles, box;
  std::vector<Vec3f> impacts;
  // Has to be empty before each impact, or the box query's check for a single entry fails.
  std::vector<uint64_t> masks;
  std::vector<ArcHit> hits;
  float ringRadius = 0.0f;
};

// Covers the three outcomes of attaching: accepted, turned down because the hero already carries
// one, and constructed but refused when it is added.
TEST_F(ArcImpactTest, TheHeroCarriesOneAndARefusedOneIsDeleted) {
  // Writes just the vtable and the two hero words, so the test needs no stats, while the real
  // destructor can still find the hero whose state it changes.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, float)>(
      0x9A85D, [](uint32_t self, uint32_t h, int32_t, uint32_t, float) {
        memory::Store32(self, kArcImpactVtable);
        memory::Store32(self + 8, h);
        memory::Store32(self + 12, h);
        return self;
      });
  // Bit 0x20000000 is the one the destructor has to clear; 0x41 and the high word are there to
  // show that the other bits are kept.
  memory::Store32(hero + power_testing::kObjStateLow, 0x20000041);
  memory::Store32(hero + power_testing::kObjStateHigh, 0x7);
  ASSERT_EQ(Attach(2), 1);
  const uint32_t first = Attached(hero).back();
  EXPECT_EQ(allocated, std::vector<uint32_t>{448});
  // The second attach is turned down before it allocates anything, which is why the allocation
  // count below stays at 1.
  EXPECT_EQ(Attach(3), 0);
  EXPECT_EQ(Attached(hero), std::vector<uint32_t>{first});
  EXPECT_EQ(allocated.size(), 1u);

  // With the list emptied the check for an existing component passes, so this attach gets as far
  // as the add, which now refuses. The new component must then be destroyed and freed, or it would
  // leak.
  Attached(hero).clear();
  refuseAdds = true;
  EXPECT_EQ(Attach(3), 0);
  const uint32_t refused = addAttempts.back();
  EXPECT_EQ(freed, std::vector<uint32_t>{refused});
  EXPECT_EQ(releasedEffects, std::vector<uint32_t>{refused + 144});
  EXPECT_EQ(destroyedBases, std::vector<uint32_t>{refused});
  // The destructor takes the throwing bit off the hero and leaves the rest.
  EXPECT_EQ(memory::Load32(hero + power_testing::kObjStateLow), 0x41u);
  EXPECT_EQ(memory::Load32(hero + power_testing::kObjStateHigh), 0x7u);
}

// The constructor: the effect at the raised hero, the four pack items, the stats at the level,
// the hero's matrix without its translation, the two chance draws, the spin axis, the start at
// the raised hero, the back vector and the landing mark on the floor ahead.
TEST_F(ArcImpactTest, TheConstructorPlacesTheThrowAndItsLandingMark) {
  // The height is added to the hero's z: 3 + 4 = 7, the z expected for the effect, the position
  // and the start.
  PlantF32(hero + power_testing::kObjHeight, 4.0f);
  // Level 3 of the hero's player slot scales the value stat by 1 + 0.25 x 2, while the stats
  // themselves are asked for at the power's own level, 2.
  hero::Hero(hero).player = 1;
  hero::PlayerSlotOf(1).level = 3;
  const uint32_t stats = Alloc(96);
  memory::StoreF32(stats + 76, 0.25f);  // value growth
  PlantF32(0x1B4E60, 0.5f), PlantF32(0x1B4B3C, 1.5f), PlantF32(0x1B49E8, 2.5f), PlantF32(0x1B5918, 3.5f);
  PlantF32(0x1B8490, 4.5f);
  PlantF32(0x1B4954, 1.0f / 65536.0f), PlantF32(0x1B58D8, 3.0f), PlantF32(0x1B47FC, 0.75f), PlantF32(0x1BDD08, 0.625f);
  PlantF32(0x1B4948, 1.25f), PlantF32(0x1B5218, 0.375f);
  PlantU32(0x2AFD54, 0x0C4000);
  std::vector<std::string> effects;
  // All 17 floats are printed into one string, so a swapped or shifted argument shows up in a
  // single comparison.
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float, float,
                          float, float, float, float, float)>(
      0x402CD, [&](uint32_t e, float x, float y, float z, float a0, float a1, float a2, float a3, float a4, float a5,
                   float a6, float a7, float a8, float a9, float a10, float a11, float a12, float a13) {
        char b[256];
        std::snprintf(b, sizeof b, "%g %g %g | %g %g %g %g %g %g %g %g %g %g %g %g %g %g", x, y, z, a0, a1, a2, a3, a4,
                      a5, a6, a7, a8, a9, a10, a11, a12, a13);
        effects.push_back(b);
        return e;
      });
  std::vector<std::string> asked;
  // Each getter logs its name and level, so the test sees both the order of the requests and which
  // of them were left out.
  const auto stat = [&](uint32_t at, const char* name, float value) {
    Fake<Thiscall, float(uint32_t, int32_t)>(at, [&asked, stats, name, value](uint32_t t, int32_t level) {
      EXPECT_EQ(t, stats);
      asked.push_back(std::string(name) + " " + std::to_string(level));
      return value;
    });
  };
  stat(0x934A4, "13", 1.75f);
  stat(kStatTableGetNamed16At, "16", 8.0f);
  stat(0x69B92, "00", 5.0f);
  stat(0x932EC, "02", 6.0f);
  stat(0x93404, "09", 0.5f);
  stat(0x9342C, "10", 2.5f);
  stat(0x93454, "11", 0.25f);
  // Filling the matrix with 1 to 12 makes each element recognisable: the first nine must be copied
  // and the last three, the translation, cleared.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t o, uint32_t m) {
    EXPECT_EQ(o, hero);
    for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(m + 4 * k, float(k + 1));
  });
  // hovering or not, the draws differ: 0x7FFF (0.49998 < 0.5: knock-back) then 0x4000 (0.25, not below
  // 0.25: no second hit); 0x8000 (0.5: none) then 0x3FFF (below 0.25: a second hit)
  std::vector<uint32_t> draws;
  // Hands out the prepared draws in order. Two are prepared for each construction, and a third
  // draw would read an empty vector.
  Fake<Cdecl, uint32_t()>(0xE7AED, [&] {
    const uint32_t v = draws.front();
    draws.erase(draws.begin());
    return v;
  });
  // A forward vector of length 1 with unequal x and y, so that a mix-up of the two would show in
  // the facing, the back vector and the mark.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
    memory::Ref<Vec3f>(out) = {0.6f, 0.8f, 0.0f};
    return out;
  });
  std::vector<std::string> floors;
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [&](uint32_t tree, float x, float y, float z, float r) {
    char b[96];
    std::snprintf(b, sizeof b, "%x %g %g %g %g", tree, x, y, z, r);
    floors.push_back(b);
    return -2.0;
  });
  // Runs the constructor for a hero with the byte at +978 clear and then set; when it is set no
  // floor is looked up and the mark keeps the hero's z.
  for (const uint8_t noFloor : {0, 1}) {
    SCOPED_TRACE(int(noFloor));
    memory::Store8(hero + 978, noFloor);
    effects.clear(), asked.clear(), floors.clear();
    // The bits above the low 16 have to be ignored: 0x17FFF counts as 0x7FFF, or 0.49998, which is
    // below the knock-back chance of 0.5.
    draws = noFloor == 0 ? std::vector<uint32_t>{0x17FFF, 0x24000} : std::vector<uint32_t>{0x18000, 0x23FFF};
    const uint32_t at = Alloc(sizeof(ArcImpactComponent));
    // Filling the block with 0x5A first means a field that the constructor leaves unwritten cannot
    // pass for zero.
    memory::FillGuest(at, 0x5A, sizeof(ArcImpactComponent));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, float)>(0x9A85D, at, hero, 2, stats, 10.0f)),
              at);
    const ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
    EXPECT_EQ(a.vtable, kArcImpactVtable);
    EXPECT_EQ(a.owner, hero);
    EXPECT_EQ(a.hero, hero);
    EXPECT_EQ(a.level, 2);
    EXPECT_EQ(effects, std::vector<std::string>{"1 2 7 | 0 0.5 0 1.5 0 0.5 0 1.5 2.5 2.5 3.5 4.5 0 0"});
    EXPECT_EQ(a.model, 0x1BDD24u + 1);
    EXPECT_EQ(a.modelSecond, 0x1BDD34u + 1);
    EXPECT_EQ(memory::Load32(at + 416), 0x1BDD0Cu + 1);
    EXPECT_EQ(memory::Load32(at + 420), 0x1BDD18u + 1);
    EXPECT_EQ(a.scale, 1.75f);
    EXPECT_EQ(a.value, 12.0f);  // 8 x (1 + 0.25 x (3 - 1))
    EXPECT_EQ(a.damage, 12.0f);
    // Reach and radius are their stats times the planted scale of 2: 5 x 2 = 10 and 6 x 2 = 12.
    EXPECT_EQ(a.reach, 10.0f);
    EXPECT_EQ(a.radius, 12.0f);
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(a.heroMatrix[k], float(k + 1)) << k;
    EXPECT_EQ(a.heroMatrix[9], 0.0f);
    EXPECT_EQ(a.heroMatrix[10], 0.0f);
    EXPECT_EQ(a.heroMatrix[11], 0.0f);
    EXPECT_EQ(a.knockBack, noFloor == 0 ? 1 : 0);
    // The strength is the stat 2.5 times the planted 3. It is 0 without knock-back, and in that
    // case stat 10 is not even asked for, as the list below shows.
    EXPECT_EQ(a.knockStrength, noFloor == 0 ? 7.5f : 0.0f);
    EXPECT_EQ(a.secondHit, noFloor == 0 ? 0 : 1);
    const std::vector<std::string> withKnock{"13 2", "16 2", "00 2", "02 2", "09 2", "10 2", "11 2"},
        without{"13 2", "16 2", "00 2", "02 2", "09 2", "11 2"};
    EXPECT_EQ(asked, noFloor == 0 ? withKnock : without);
    EXPECT_EQ(Xyz(a.axis), Xyz(Vec3f{0.0f, 0.8f, 0.6f}));  // (0, 1, 0.75) normalised
    EXPECT_EQ(a.timer, 0.0f);
    EXPECT_EQ(a.rate, 0.625f);
    EXPECT_EQ(a.steps, 0);
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.words392[3], 0u);
    EXPECT_EQ(a.distance, 10.0f);
    EXPECT_EQ(Xyz(a.position), Xyz(Vec3f{1.0f, 2.0f, 7.0f}));
    EXPECT_EQ(Xyz(a.start), Xyz(Vec3f{1.0f, 2.0f, 7.0f}));
    EXPECT_EQ(Xyz(a.facing), Xyz(Vec3f{0.6f, 0.8f, 0.0f}));
    // (-0.6, -0.8, 0.75) normalised: length 1.25
    EXPECT_NEAR(a.back.x, -0.48f, 1e-6f);
    EXPECT_NEAR(a.back.y, -0.64f, 1e-6f);
    EXPECT_NEAR(a.back.z, 0.6f, 1e-6f);
    EXPECT_EQ(a.thrown, 0);
    EXPECT_EQ(a.markLevel, 0);
    // the mark: (1, 2, 3) + (0.6, 0.8, 0) x 10, on the floor there plus 0.375 unless the hero hovers
    EXPECT_EQ(a.mark.x, 7.0f);
    EXPECT_EQ(a.mark.y, 10.0f);
    if (noFloor == 0) {
      EXPECT_EQ(floors, std::vector<std::string>{"c4000 7 10 3 1.25"});
      EXPECT_EQ(a.mark.z, -1.625f);
    } else {
      EXPECT_TRUE(floors.empty());
      EXPECT_EQ(a.mark.z, 3.0f);
    }
    EXPECT_EQ(Xyz(a.velocity), Xyz(Vec3f{0.0f, 0.0f, 0.0f}));
  }
}

// Drawing: the thrown model along its back vector at its scale, then the landing mark spun by
// the tick, flipped about x, tinted and at its level.
TEST_F(ArcImpactTest, DrawShowsTheThrownModelAndTheLandingMark) {
  std::vector<std::string> calls;
  const auto log = [&](const std::string& s) { calls.push_back(s); };
  // Each matrix fake marks the first float of its result, here with 111, so the log of a draw call
  // tells which matrix it was given.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t out, float px, float py, float pz, float dx, float dy, float dz, float scale) {
        char b[128];
        std::snprintf(b, sizeof b, "direction %g %g %g %g %g %g %g", px, py, pz, dx, dy, dz, scale);
        log(b);
        memory::StoreF32(out, 111.0f);
        return out;
      });
  Fake<Cdecl, void(int32_t)>(0x56B65, [&](int32_t level) { log("level " + std::to_string(level)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m, uint32_t player,
                   int32_t low, int32_t high) {
        char b[160];
        std::snprintf(b, sizeof b, "draw %x %x %g %g %g %u m%g %u %d %d", model, second, x, y, z, mode,
                      memory::LoadF32(m), player, low, high);
        log(b);
        return 0u;
      });
  Fake<Cdecl, uint32_t()>(0x55F14, [&] { return log("reset"), 0u; });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
      0x3762E, [&](uint32_t out, float x, float y, float z, int32_t angle, float scale) {
        char b[96];
        std::snprintf(b, sizeof b, "spin %g %g %g %d %g", x, y, z, angle, scale);
        log(b);
        memory::StoreF32(out, 222.0f);
        return out;
      });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [&](uint32_t m) { return log("identity"), m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t order, int32_t angle) {
    log("rotate x " + std::to_string(order) + " " + std::to_string(angle));
    return m;
  });
  // Marking the product with 333 proves that the mark is drawn with the multiplied matrix and not
  // with the plain spin matrix, 222.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t) {
    log(std::string("multiply") + (out == a ? " in place" : ""));
    memory::StoreF32(out, 333.0f);
    return out;
  });
  Fake<Cdecl, void(uint32_t)>(0x5131D, [&](uint32_t v) {
    log("colours " + std::to_string(memory::Load16(v)) + " " + std::to_string(memory::Load16(v + 2)) + " " +
        std::to_string(memory::Load16(v + 4)) + " " + std::to_string(memory::Load16(v + 6)));
  });
  Fake<Cdecl, void()>(0x50C3A, [&] { log("clip"); });
  Fake<Cdecl, void()>(0x55EE5, [&] { log("flag"); });
  Fake<Cdecl, void()>(0x51491, [&] { log("settings"); });
  PlantF32(0x1B49E0, 1.5f);
  // The mark turns by 250 angle units a tick, so tick 7 gives the 1750 expected in the spin call.
  PlantU32(0x2AFD58, 7);
  const uint32_t at = Planted(2, 0, 0);
  ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
  a.scale = 0.5f;
  a.back = {0.0f, -1.0f, 0.25f};
  a.model = 0xA20, a.modelSecond = 0xA24;
  memory::Store32(at + 416, 0xA416), memory::Store32(at + 420, 0xA420);
  a.mark = {4.0f, 5.0f, 6.0f};
  // The mark's level must appear twice in the log: as the fourth colour word and as the level set
  // before the mark is drawn.
  a.markLevel = 37;
  Call<Thiscall, void(uint32_t)>(0x9568F, at);
  // Order matters here: the level has to be set before the draw it applies to and reset after it,
  // so the thrown model's 96 does not carry over to the mark, nor the mark's 37 to what is drawn
  // next.
  EXPECT_EQ(calls, (std::vector<std::string>{"direction 10 20 30 0 -1 0.25 0.5", "level 96",
                                             "draw a20 a24 10 20 30 1 m111 0 -1 -1", "reset",
                                             "spin 4 5 6 1750 1.5", "identity", "rotate x 1 -32768", "multiply in place",
                                             "colours 50 200 50 37", "clip", "level 37", "flag",
                                             "draw a420 a416 4 5 6 4 m333 0 -1 -1", "reset", "settings"}));
}

TEST_F(ArcImpactTest, TheImpactPointStepsBackByAtLeastThreeUnits) {
  struct Case {
    int32_t level;
    float x;  // 10 - k x 2
  };
  // k is the level but at least 3, so levels 1 to 3 all give 10 - 3 x 2 = 4 and level 5 gives 10 -
  // 5 x 2 = 0. The step runs against the back vector, which is +x here.
  for (const Case& k : {Case{1, 4.0f}, Case{2, 4.0f}, Case{3, 4.0f}, Case{4, 2.0f}, Case{5, 0.0f}}) {
    impacts.clear();
    rumbles.clear();
    masks.clear();
    Impact(Planted(k.level, 0, 0));
    ASSERT_EQ(impacts.size(), 1u) << k.level;
    EXPECT_EQ(impacts[0].x, k.x) << k.level;
    EXPECT_EQ(impacts[0].y, 20.0f);
    EXPECT_EQ(impacts[0].z, 30.0f);
    EXPECT_EQ(rumbles, std::vector<float>{0.5f * float(k.level) + 0.25f}) << k.level;
  }
  // Radius 4 times the planted ring scale 1.5.
  EXPECT_EQ(ringRadius, 6.0f);
  EXPECT_EQ(sounds.back(), 0x1E3B71u);
}

TEST_F(ArcImpactTest, HitKindAndPushFollowTheChanceFlags) {
  // Relative to the component at (10, 20, 30) the targets lie at (3, 4, 0) and (0, 0, 1), which
  // normalise to (0.6, 0.8, 0) and (0, 0, 1).
  const uint32_t a = MakeObject(13.0f, 24.0f, 30.0f), b = MakeObject(10.0f, 20.0f, 31.0f);
  inBox = {a, b};
  struct Case {
    uint8_t knock, second;
    uint32_t kind;
  };
  // Knock-back swaps bit 0x08000000 for 0x10000000, and a second hit adds 0x800 on its own, so the
  // two flags combine freely.
  for (const Case& k : {Case{0, 0, 0x08000060}, Case{1, 0, 0x10000060}, Case{0, 1, 0x08000860},
                        Case{1, 1, 0x10000860}}) {
    hits.clear();
    procs.clear();
    masks.clear();
    Impact(Planted(3, k.knock, k.second));
    EXPECT_EQ(masks, (std::vector<uint64_t>{0x2C00800200ull, 0}));
    // The box is centred on the component's own position, not on the stepped-back impact point: 10
    // and 20 plus or minus the radius 4, and 30 plus or minus the half height 3.
    EXPECT_EQ(box, (std::vector<float>{6.0f, 16.0f, 27.0f, 14.0f, 24.0f, 33.0f}));
    EXPECT_EQ(procs, (std::vector<uint32_t>{a, b}));
    ASSERT_EQ(hits.size(), 2u);
    for (const ArcHit& h : hits) {
      EXPECT_EQ(h.attacker, hero);
      EXPECT_EQ(h.minimum, 9.0f);
      EXPECT_EQ(h.maximum, 9.0f);
      EXPECT_EQ(h.kind, k.kind);
    }
    if (k.knock) {
      // The push is the unit direction from the component to the target times the strength 2:
      // (0.6, 0.8, 0) x 2 = (1.2, 1.6, 0).
      EXPECT_NEAR(hits[0].push.x, 1.2f, 1e-6f);
      EXPECT_NEAR(hits[0].push.y, 1.6f, 1e-6f);
      EXPECT_EQ(hits[0].push.z, 0.0f);
      EXPECT_EQ(Xyz(hits[1].push), Xyz(Vec3f{0.0f, 0.0f, 2.0f}));
    } else {
      EXPECT_EQ(Xyz(hits[0].push), Xyz(Vec3f{0.0f, 0.0f, 0.0f}));
      EXPECT_EQ(Xyz(hits[1].push), Xyz(Vec3f{0.0f, 0.0f, 0.0f}));
    }
  }
}

TEST_F(ArcImpactTest, OnlyTheFirstSixtyFourObjectsAreHit) {
  // Six more than the component takes. The hits must be the first 64 in the query's order, so the
  // last one is entry 63.
  for (int32_t i = 0; i < 70; ++i) inBox.push_back(MakeObject(float(i), 1.0f, 1.0f));
  Impact(Planted(2, 0, 0));
  ASSERT_EQ(hits.size(), 64u);
  EXPECT_EQ(hits.back().target, inBox[63]);
}

TEST_F(ArcImpactTest, TheThrowShortensTheDistanceByAtLeastFourUnits) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, void(uint32_t)>(0x519A1, [](uint32_t) {});
  struct Case {
    int32_t level;
    float reach;  // 50 - n x 2
  };
  // n is 4 up to level 3 and level + 1 above that: level 5 gives 50 - 6 x 2 = 38.
  for (const Case& k : {Case{1, 42.0f}, Case{3, 42.0f}, Case{4, 40.0f}, Case{5, 38.0f}}) {
    const uint32_t at = Planted(k.level, 0, 0);
    ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
    a.state = 1;
    a.timer = 12.0f;
    a.steps = 4;
    a.start = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Step(at), 1);
    EXPECT_EQ(Xyz(a.velocity), Xyz(Vec3f{0.0f, k.reach, 0.0f})) << k.level;
    // With t = 0.5 the object is halfway along: for a reach of 42 its y is 2 + 21 = 23.
    EXPECT_EQ(Xyz(a.position), Xyz(Vec3f{1.0f, 2.0f + k.reach * 0.5f, 3.0f})) << k.level;
    EXPECT_EQ(a.thrown, 1);
    // The step count stands still as long as the throw has not reached its end; the next test but
    // one shows it advancing after that.
    EXPECT_EQ(a.steps, 4);
    EXPECT_EQ(a.state, 1);
  }
}

// Below the swing's end the object circles the start: start + (facing cos a + side sin a) x radius,
// side = (-facing y, facing x, 0), a the timer's integer part; from the end on it is thrown.
TEST_F(ArcImpactTest, BelowTheSwingsEndTheObjectCirclesTheStart) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t, uint32_t) { return out; });
  Fake<Cdecl, void(uint32_t)>(0x519A1, [](uint32_t) {});
  std::vector<int32_t> cosines, sines;
  // Sine and cosine give fixed values, not those of the angle, so the position can be worked out
  // by hand. What is checked about the angle is that 3.75 reaches both as 3.
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) { return cosines.push_back(a), 0.5; });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) { return sines.push_back(a), 0.25; });
  PlantF32(0x1B4FEC, 4.0f);  // swing radius
  const uint32_t at = Planted(2, 0, 0);
  ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
  a.state = 1;
  a.timer = 3.75f;
  a.facing = {0.5f, -1.0f, 0.25f};
  a.start = {1.0f, 2.0f, 3.0f};
  // A velocity with recognisable numbers, to show that the swing leaves it untouched.
  a.velocity = {7.0f, 8.0f, 9.0f};
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(cosines, std::vector<int32_t>{3});
  EXPECT_EQ(sines, std::vector<int32_t>{3});
  // (0.5 x 0.5 + 1 x 0.25, -1 x 0.5 + 0.5 x 0.25, 0.25 x 0.5) x 4 = (2, -1.5, 0.5)
  EXPECT_EQ(Xyz(a.position), Xyz(Vec3f{3.0f, 0.5f, 3.5f}));
  EXPECT_EQ(Xyz(a.velocity), Xyz(Vec3f{7.0f, 8.0f, 9.0f}));
  EXPECT_EQ(a.thrown, 0);
  EXPECT_EQ(a.state, 1);

  // At the swing's end exactly the throw begins.
  cosines.clear();
  a.timer = 10.0f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_TRUE(cosines.empty());
  EXPECT_EQ(a.thrown, 1);
}

// The flight after the throw: at the phase end the rise starts with its rate and lift; the rise
// damps its rate until the timer falls below its end, then the fall starts above the floor at
// the landing point; the fall lands past its end or below the floor, with the impact.
TEST_F(ArcImpactTest, TheThrowRisesFallsAndLands) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t m) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t, int32_t) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t) { return out; });
  // This becomes the component's new back vector, +x, which the effect's place below is worked out
  // from.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t, uint32_t) {
    memory::Ref<Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    return out;
  });
  std::vector<uint32_t> moved;
  Fake<Cdecl, void(uint32_t)>(0x519A1, [&](uint32_t node) { moved.push_back(node); });
  std::vector<std::string> floors;
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [&](uint32_t tree, float x, float y, float z, float r) {
    char b[96];
    std::snprintf(b, sizeof b, "%x %g %g %g %g", tree, x, y, z, r);
    floors.push_back(b);
    return 5.0;
  });
  PlantU32(0x2AFD54, 0x0C5000);
  PlantF32(0x1BDD44, 3.0f), PlantF32(0x1BD5D8, 6.0f), PlantF32(0x1BBD90, 0.5f), PlantF32(0x1BDD4C, 2.0f);
  PlantF32(0x1BDD08, -0.25f), PlantF32(0x1B8434, -4.0f), PlantF32(0x1B49E0, 0.75f), PlantF32(0x1BDD58, 2.0f);
  PlantF32(0x1BDD54, 30.0f), PlantF32(0x1BDD50, 0.125f), PlantF32(0x1B7F50, 2.0f);
  PlantF32(0x2AFA3C, 0.0f), PlantF32(0x2AFA40, 0.0f), PlantF32(0x2AFA44, 0.0f);
  const uint32_t at = Planted(2, 0, 0);
  ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
  a.start = {1.0f, 2.0f, 3.0f};
  a.facing = {0.0f, 1.0f, 0.0f};
  a.distance = 50.0f;
  a.steps = 4;  // t = 4 x 0.125
  a.thrown = 1;
  // the throw ends: velocity (0, 42, 0) then the rise's lift 6
  a.state = 1;
  // Exactly at the end value 40 the throw is already over, and the rise begins within the same
  // step.
  a.timer = 40.0f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.state, 2);
  EXPECT_EQ(a.timer, 3.0f);  // 0 + the rise rate 3
  EXPECT_EQ(a.rate, 3.0f);
  EXPECT_EQ(Xyz(a.velocity), Xyz(Vec3f{0.0f, 42.0f, 6.0f}));
  EXPECT_EQ(a.steps, 5);
  // the effect object follows behind the position: position - back x 2
  EXPECT_EQ(Xyz(memory::Ref<Vec3f>(at + 280)), Xyz(Vec3f{a.position.x - 2.0f, a.position.y, a.position.z}));
  // Both addresses lie inside the embedded effect at +144: the node 88 bytes in and the position
  // 136 bytes in.
  EXPECT_EQ(moved, std::vector<uint32_t>{at + 232});
  // rising: the rate halves; the timer stays at its end (2 is not above 2)
  a.steps = 4;
  a.timer = 2.0f;
  a.rate = 3.0f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.state, 2);
  EXPECT_EQ(a.rate, 1.5f);
  EXPECT_EQ(Xyz(a.position), Xyz(Vec3f{1.0f, 23.0f, 6.0f}));  // start + (0, 42, 6) x 0.5
  EXPECT_TRUE(floors.empty());
  // the timer below the rise's end: the fall, its lift -4, the floor at start + velocity less 0.75
  a.steps = 4;
  a.timer = 1.5f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.state, 3);
  EXPECT_EQ(a.rate, -0.25f);
  EXPECT_EQ(a.velocity.z, -4.0f);
  // The floor is looked up at start plus the whole velocity, with the fall's lift already in it:
  // (1, 2 + 42, 3 - 4). The answer 5 less 0.75 gives the 4.25 below.
  EXPECT_EQ(floors, std::vector<std::string>{"c5000 1 44 -1 0.75"});
  EXPECT_EQ(a.floor, 4.25f);
  // The new rate is applied in the step that changes the phase: 1.5 - 0.25.
  EXPECT_EQ(a.timer, 1.25f);
  // falling down to the floor: the rate doubles and it flies on
  impacts.clear();
  a.steps = 0;  // t = 0: at the start, z 3
  a.floor = 3.0f;
  // The fall's end value itself does not land the object, nor does a position level with the
  // floor: z 3 on floor 3 flies on.
  a.timer = 30.0f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.state, 3);
  EXPECT_EQ(a.rate, -0.5f);
  EXPECT_TRUE(impacts.empty());
  // the floor above the position lands it
  a.steps = 0;
  a.floor = 3.5f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.state, 4);
  EXPECT_EQ(a.rate, 0.125f);
  // Landing restarts the timer from 0 and adds the new rate once.
  EXPECT_EQ(a.timer, 0.125f);
  EXPECT_EQ(Xyz(a.velocity), Xyz(Vec3f{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(impacts.size(), 1u);
  // and so does the timer past the fall's end
  a.state = 3;
  // A floor far below leaves the timer as the only reason to land.
  a.floor = -100.0f;
  a.timer = 30.5f;
  impacts.clear(), masks.clear();
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.state, 4);
  EXPECT_EQ(impacts.size(), 1u);
}

TEST_F(ArcImpactTest, TheLandedStepThatDeletesTheComponentAnswersZeroAndTouchesNothing) {
  PlantF32(0x1BA744, 2.0f);
  PlantF32(0x1B5920, 3.0f);
  // Overwrites the block when it is freed, so that a write by the step after the delete would be
  // visible.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t at) {
    freed.push_back(at);
    memory::FillGuest(at, 0xDD, sizeof(ArcImpactComponent));
  });
  const uint32_t at = Planted(2, 0, 0);
  ArcImpactComponent& a = memory::Ref<ArcImpactComponent>(at);
  a.state = 4;
  a.timer = 1.5f;
  a.rate = 0.5f;
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(a.markLevel, 9);
  EXPECT_EQ(a.timer, 2.0f);
  // Past the end value the step deletes the component instead of advancing it.
  a.timer = 41.0f;
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  // The timer's place still holds the fill, so the step did not go on to store timer + rate after
  // the delete.
  EXPECT_EQ(memory::Load32(at + 348), 0xDDDDDDDDu);
}

}  // namespace
}  // namespace powers
