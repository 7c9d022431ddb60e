/*
 * Calls the power's routines at their fixed guest addresses, after planting the constants they
 * read and replacing routines they call with fakes. The fakes check their arguments and append to
 * a log, so comparing a log pins both the effects and their order. One fixture takes an instance
 * from creation through the charge to the end of its bolt; another starts from a hand-filled
 * instance to test the probe, the ember's placement and the drawing of the bolt. The ember's own
 * life is tested apart from the power. Many checks use literal offsets, so they depend on the
 * layout in the header.
 */
#include "title/powers/power45.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using namespace testing_powers;

class Power45Test : public PowersTest {};

// The key name is expected to come from the string at 0x1BB3F4: the word planted there has to
// reappear in the descriptor once the constructor has run. Of the six flag bytes, just the first
// is set.
TEST_F(Power45Test, DescriptorOfHeroSix) {
  PlantString(0x1BB3F4, "embers");
  Call<Thiscall, uint32_t(uint32_t)>(kPower45ConstructAt, kPower45Descriptor);
  const PowerDescriptor& d = Descriptor(kPower45Descriptor);
  EXPECT_EQ(d.vtable, 0x1BF6E0u);
  EXPECT_EQ(d.id, 45u);
  EXPECT_EQ(d.heroIndex, 6);
  EXPECT_STREQ(d.keyName, "embers");
  const uint8_t flags[6] = {1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
}

// Each method answers the address of its word, not the word's contents: the results step by four
// bytes from 0x1E5714, and nothing is planted there. The receiver is an arbitrary number, since
// the answer does not depend on an ember.
TEST_F(Power45Test, TheEmberDataWords) {
  const uint32_t entries[] = {0xB4CFE, 0xB4D08, 0xB4D12, 0xB4D1C, 0xB4D26};
  const uint32_t words[] = {0x1E5714, 0x1E5718, 0x1E571C, 0x1E5720, 0x1E5724};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(entries[i], 0x12345u)), words[i]) << i;
  }
}

// Strike has to pass three filters before it damages an object: the tick must be a multiple of
// twelve, the object must carry the right mask bits, and it must not be the ember itself. Of the
// four objects offered, one passes.
TEST_F(Power45Test, TheEmberStrikesEveryTwelveTicksWhatItMayHurt) {
  const uint32_t ember = Alloc(sizeof(Power45Ember));
  Power45Ember& e = memory::Ref<Power45Ember>(ember);
  e.centre = {10, 20, 30};
  e.size = 4.0f;
  e.damage = 7.5f;
  // The attacker is held as a handle, not as a plain object pointer. The fake resolver just loads
  // the handle's first word, so storing the hero there is enough to make the handle resolve to the
  // hero.
  memory::Store32(ember + 184, hero);
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  const uint32_t hurt = Alloc(16), spared = Alloc(16), unmarked = Alloc(16);
  // Bit 0x10 of the mask's upper half marks an object that can be hurt, and bit 0x200 of the lower
  // half exempts it again. The third object has a mask without the upper bit, so it is passed over
  // as well.
  masks[hurt] = uint64_t(0x10) << 32;
  masks[spared] = uint64_t(0x10) << 32 | 0x200;
  masks[unmarked] = 0x80000000u;
  masks[ember] = uint64_t(0x10) << 32;
  std::vector<float> box;
  std::vector<std::string> calls;
  Fake<guest::Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 64);
        box = {x0, y0, z0, x1, y1, z1};
        // The list ends with a zero word that the returned count of 4 leaves out. The ember is in
        // the list with the damage bit set, so its absence from the damage calls shows that Strike
        // leaves its own object out.
        const uint32_t list[] = {spared, ember, hurt, unmarked, 0};
        for (uint32_t i = 0; i < 5; ++i) memory::Store32(out + 4 * i, list[i]);
        return 4u;
      });
  Fake<guest::Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t o, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        // Or-ing the three values gives zero only if each of them is zero, so one check covers
        // them all. The lower and upper damage bounds below are equal, which leaves no spread in
        // the amount.
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        EXPECT_EQ(a, hero);
        EXPECT_EQ(lo, 7.5f);
        EXPECT_EQ(hi, 7.5f);
        EXPECT_EQ(kind, 0x806020u);
        calls.push_back("damage " + std::to_string(o));
      });
  Fake<guest::Cdecl, bool(uint32_t, int32_t, uint32_t)>(0x32FFB, [&](uint32_t o, int32_t d, uint32_t a) {
    EXPECT_EQ(d, 60);
    EXPECT_EQ(a, hero);
    calls.push_back("sound " + std::to_string(o));
    return true;
  });
  // 1008 is 84 x 12, while 1000, 1001 and 1007 leave remainders of 4, 5 and 11. The tick comes
  // from the global word at 0x2AFD58 rather than from the ember's age, so embers of different ages
  // strike on the same ticks.
  for (int32_t tick : {1000, 1001, 1007, 1008}) {
    memory::Store32(0x2AFD58, uint32_t(tick));
    Call<Thiscall, void(uint32_t)>(kPower45EmberStrikeAt, ember);
  }
  // only tick 1008 is a multiple of 12
  EXPECT_EQ(calls, (std::vector<std::string>{"damage " + std::to_string(hurt), "sound " + std::to_string(hurt)}));
  // The size is used as a half extent on each axis: centre 10, 20, 30 with size 4 gives 6 to 14,
  // 16 to 24 and 26 to 34.
  EXPECT_EQ(box, (std::vector<float>{6, 16, 26, 14, 24, 34}));
}

// Teardown runs from the last member to the base: the attacker handle at +184 is unlinked, then
// the glow at +124 leaves its grid, then the base object is destroyed. Members have to go first
// because the base destructor knows nothing of them.
TEST_F(Power45Test, TheEmberTearsDownItsAttackerGlowAndObject) {
  const uint32_t e = Alloc(192);
  std::vector<std::string> calls;
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { calls.push_back("links " + std::to_string(h - e)); });
  Fake<Thiscall, void(uint32_t)>(0x50E21, [&](uint32_t n) { calls.push_back("unlink " + std::to_string(n - e)); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) {
    // The ember's own vtable has to be back in place by the time the base destructor starts. The
    // test stores a different table beforehand, so a destructor that did not write it would be
    // noticed here.
    EXPECT_EQ(memory::Load32(o), 0x1BF78Cu);
    calls.push_back("object " + std::to_string(o - e));
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { calls.push_back("free " + std::to_string(b - e)); });
  // Bit 0 of the flags decides whether the memory is freed after destruction; the address is
  // returned in both cases. The foreign vtable is stored again on each pass, as the first pass
  // leaves the ember's own table behind.
  for (uint8_t flags : {0, 1}) {
    calls.clear();
    memory::Store32(e, 0x1BF300);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower45EmberDeletingDestructorAt, e, flags)), e);
    std::vector<std::string> expected = {"links 184", "unlink 124", "object 0"};
    if (flags) expected.push_back("free 0");
    EXPECT_EQ(calls, expected) << int(flags);
  }
}

// One update halfway through the ember's life checks its size, glow and sparks; a second with the
// age equal to the lifetime checks that it is retired. The planted 3 is the factor the size
// reaches at full age and the planted 2 scales the spark velocities.
TEST_F(Power45Test, TheEmberGrowsOverItsLifeThrowsSparksAndIsRetiredWhenItsTimeIsUp) {
  PlantF32(0x1B4A0C, 3.0f);
  PlantF32(0x1B49E0, 0.5f);
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B49F4, 0.5f);
  const uint32_t e = Alloc(192);
  Power45Ember& m = memory::Ref<Power45Ember>(e);
  m.centre = {1, 2, 3};
  m.baseSize = 10.0f;
  m.lifetime = 200;
  state::GameTick = 13;  // no strike this tick
  std::map<uint32_t, int> emits;
  std::vector<std::string> points;
  // The k-th point in the unit sphere is k x (0.5, 0.25, -0.125); the j-th fraction 0.25 x j.
  int points_drawn = 0, fractions_drawn = 0;
  // Successive draws differ, so a changed order of draws changes the expected positions. Each pass
  // takes two points, the odd one for the position and the even one for the velocity, which makes
  // eight points and four fractions over four passes.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, e);
    const float k = float(++points_drawn);
    memory::Ref<math::Vec3f>(out) = {0.5f * k, 0.25f * k, -0.125f * k};
    return out;
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&](uint32_t o) {
    EXPECT_EQ(o, e);
    return 0.25 * ++fractions_drawn;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    EXPECT_EQ(age, 0.0f);
    ++emits[def];
    const math::Vec3f a = memory::Ref<math::Vec3f>(p), b = memory::Ref<math::Vec3f>(v);
    // The vectors are compared as text with six decimals. This is reliable here because the inputs
    // are sums of powers of two, so the results are exact.
    points.push_back(std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.z) + " / " +
                     std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.z));
  });
  int retired = 0;
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [&](uint32_t o) { retired += o == e; });
  auto update = [&] { Call<Thiscall, void(uint32_t)>(kPower45EmberUpdateAt, e); };
  m.age = 100;
  update();
  // halfway from 10 to 3 x 10; glow radius size x 0.5
  EXPECT_EQ(m.size, 20.0f);
  // The glow record starts at +124 and keeps two radii, each followed by the inverse of its
  // square. Radius 10 gives 1 / 100 = 0.01, and both pairs have to be updated together or the
  // stored inverse no longer fits its radius.
  EXPECT_EQ(memory::LoadF32(e + 152), 10.0f);
  EXPECT_EQ(memory::LoadF32(e + 160), 10.0f);
  EXPECT_EQ(memory::LoadF32(e + 156), 0.01f);
  EXPECT_EQ(memory::LoadF32(e + 164), 0.01f);
  EXPECT_EQ(emits, (std::map<uint32_t, int>{{0x44D748, 4}, {0x44D7A0, 40}}));
  // size 20 gives four passes, each p = centre + u x 20 and v = u' x 2 with v.z = |v.z + f x 0.5|,
  // emitted once as the spark and ten times as the ember spark
  const std::string passes[] = {"11.000000 7.000000 0.500000 / 2.000000 1.000000 0.375000",
                                "31.000000 17.000000 -4.500000 / 4.000000 2.000000 0.750000",
                                "51.000000 27.000000 -9.500000 / 6.000000 3.000000 1.125000",
                                "71.000000 37.000000 -14.500000 / 8.000000 4.000000 1.500000"};
  // Four passes of eleven emissions give 44, so i / 11 picks the pass. In the first, the position
  // is (1, 2, 3) + (0.5, 0.25, -0.125) x 20 = (11, 7, 0.5). Its velocity is (1, 0.5, -0.25) x 2,
  // whose z of -0.5 plus 0.25 x 0.5 gives -0.375, made positive so that the spark flies upwards.
  ASSERT_EQ(points.size(), 44u);
  for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i], passes[i / 11]) << i;
  EXPECT_EQ(points_drawn, 8);
  EXPECT_EQ(fractions_drawn, 4);
  EXPECT_EQ(m.age, 101);
  EXPECT_EQ(retired, 0);
  // An age equal to the lifetime already counts as expired. The earlier update left the age at 101
  // of 200 and retired nothing, so the boundary is tested from both sides.
  m.age = 200;
  update();
  EXPECT_EQ(retired, 1);
}

// The ember is built in memory that was filled beforehand, so a field the constructor left alone
// would keep the fill and fail its check. The fakes return fixed random values, which makes the
// drawn size and lifetime exact.
TEST_F(Power45Test, ANewEmberTakesARandomSizeAndLifetimeItsGlowAndItsAttacker) {
  PlantF32(0x1B7F50, 0.5f);
  PlantF32(0x1B4948, 2.0f);
  PlantF32(0x1B6718, 0.75f);
  PlantF32(0x1B4FE8, 4.0f);
  PlantF32(0x1B49F4, 8.0f);
  const uint32_t e = AllocFilled(192), at = Alloc(12), owner = Alloc(16);
  memory::Ref<math::Vec3f>(at) = {1, 2, 3};
  std::vector<std::string> calls;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [&](uint32_t o, uint32_t name, float x, float y, float z, uint32_t) {
        EXPECT_EQ(name, 0u);
        calls.push_back("object " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
        return o;
      });
  Fake<Thiscall, void(uint32_t, float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x1C964, [&](uint32_t node, float x, float y, float z, float r, float v, int32_t red, int32_t green,
                   int32_t blue, int32_t, uint32_t type) {
        EXPECT_EQ(node, e + 124);
        // The glow sits 0.5 above the ember's point, hence z 3.5 for a point at z 3, with radius
        // 2. Its colour is passed as three whole numbers.
        EXPECT_EQ(std::vector<float>({x, y, z, r, v}), std::vector<float>({1, 2, 3.5f, 2, 0.75f}));
        EXPECT_EQ(std::vector<int32_t>({red, green, blue, int32_t(type)}), std::vector<int32_t>({190, 63, 12, 0}));
        calls.push_back("glow");
      });
  // The handle's constructor only clears it. The owner is attached later through 0xD0246, and the
  // expected call order below places that step last.
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [&](uint32_t h) {
    memory::Store32(h, 0);
    return h;
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&](uint32_t o) {
    EXPECT_EQ(o, e);
    return 0.25;
  });
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&](uint32_t o) {
    EXPECT_EQ(o, e);
    return 13;
  });
  // The constructor reads the mask, adds bits and writes it back: 0x11 becomes 0x40211, while the
  // upper half stays 7. Among the added bits is 0x200, the one that exempts an object from Strike,
  // so a burning ember does not hurt its neighbours.
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [&](uint32_t o) {
    EXPECT_EQ(o, e);
    return 0x0000000700000011ull;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t lo, uint32_t hi) {
    EXPECT_EQ(o, e);
    calls.push_back("mask " + std::to_string(lo) + " " + std::to_string(hi));
  });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [&](uint32_t o) { calls.push_back("list " + std::to_string(o == e)); });
  Fake<Cdecl, void(uint32_t)>(0x5DBEF, [&](uint32_t o) { calls.push_back("pending " + std::to_string(o == e)); });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [&](uint32_t h, uint32_t t) {
    EXPECT_EQ(h, e + 184);
    calls.push_back("attacker " + std::to_string(t == owner));
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float, uint32_t)>(kPower45EmberConstructAt, e, at, 3,
                                                                                     6.5f, owner)),
            e);
  EXPECT_EQ(calls, (std::vector<std::string>{"object 1.000000 2.000000 3.000000", "glow",
                                             "mask " + std::to_string(0x40211) + " 7", "list 1", "pending 1",
                                             "attacker 1"}));
  const Power45Ember& m = memory::Ref<Power45Ember>(e);
  EXPECT_EQ(memory::Load32(e), 0x1BF78Cu);
  EXPECT_EQ(std::vector<float>({m.centre.x, m.centre.y, m.centre.z}), std::vector<float>({1, 2, 3}));
  EXPECT_EQ(m.baseSize, 6.0f);  // 4 + 0.25 x 8
  EXPECT_EQ(m.size, 6.0f);
  EXPECT_EQ(m.damage, 6.5f);
  // The lifetime is a whole number of 60-tick steps on top of 180: the draw 13 leaves 3 when
  // divided by 5, giving 360 ticks. Remainders 0 to 4 span 180 to 420.
  EXPECT_EQ(m.lifetime, 3 * 60 + 180);  // 13 mod 5
  EXPECT_EQ(m.age, 0);
  EXPECT_EQ(m.level, 3);
}

// Sets up everything an instance touches from creation to the end of its charge: a descriptor with
// an energy cost, a hero with the virtual methods the power calls, and fakes for animation, sound,
// particles and targeting. Tests create an instance with Create and advance it one tick at a time
// with Update.
class Power45ChargeTest : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    Call<Thiscall, uint32_t(uint32_t)>(kPower45ConstructAt, kPower45Descriptor);
    // The costs below are filed under p45, so the descriptor needs that name. It is written after
    // the constructor has run, because the constructor fills in a key name itself; the four bytes
    // include the terminator.
    memory::CopyToGuest(kPower45Descriptor + 784, "p45", 4);
    PlantU32(0x1BF6E0 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    SetStat("p45", kEnergyCostStat, 3, 1.0f);
    SetStat("p45", kEnergyCostStat, 4, 1.0f);
    // Slot 5 of the instance's vtable is pointed at a logging fake, so the moment the charge hands
    // over to the bolt can be read from the log.
    PlantU32(0x1BF76C + 4 * 5, 0x0FE000);
    PlantU32(0x1E4444, 0x7751);
    PlantU32(0x1E4440, 0x7752);
    PlantF32(0x1B4948, 2.0f);
    PlantF32(0x1B4F14, 0.125f);
    Slot().level = 1;
    std::vector<uint32_t> slots(48, 0);
    // Slot 1 answers a pointer, slot 3 the facing angle, and slot 38 another object whose own slot
    // 1 is called in turn. The angle 0x2345 is also stored at hero + 4, so both sources agree on
    // the value later expected as the bolt's angle.
    slots[1] = 0x0FE010, slots[3] = 0x0FE020, slots[38] = 0x0FE030;
    memory::Store32(hero, Table(slots));
    memory::Store16(hero + 4, 0x2345);
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FE010, [](uint32_t o) { return o + 200; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FE020, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x2345u;
    });
    const uint32_t part = Alloc(16);
    memory::Store32(part, Table({0, 0x0FE040}));
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FE030, [this, part](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FE040, [part](uint32_t o) {
      EXPECT_EQ(o, part);
      return 0x6600u;
    });
    Fake<Thiscall, void(uint32_t)>(0x0FE000, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      log.push_back("slot 5");
    });
    FakeActivation(instance);
    // The returned 12 is the animation's length, which the constructor keeps as the length of the
    // charge phase. It differs from chargeTicks, and the charge is timed by the latter.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt, [this](uint32_t, uint32_t a, uint32_t, int32_t, float, uint32_t, uint32_t) {
          log.push_back("animation " + std::to_string(a));
          return 12;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float) {
      log.push_back("sound " + std::to_string(sound) + " " + std::to_string(emitter == hero));
      return 1;
    });
    Fake<Thiscall, void(uint32_t, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t)>(
        0x75087, [](uint32_t, float, float, float, float size, float, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t) {
          EXPECT_EQ(size, 2.0f);
        });
    // Answering zero means that no target was found, which forces the bolt's direction to come
    // from the hero's facing. That facing is the (0.6, 0.8, 0) supplied by the fake at 0x179A0.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, [](uint32_t, float, float, float, uint32_t, uint8_t turn, uint32_t, uint32_t f, uint32_t) {
          EXPECT_EQ(turn, 1);
          EXPECT_EQ(f, 16u);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          memory::Ref<math::Vec3f>(out) = {float(node), 0, 0};
        });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t record) { log.push_back("move " + std::to_string(record - instance)); });
    // The charge particle: its template at the hand or the second point, still, at the charge age.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      const math::Vec3f still = memory::Ref<math::Vec3f>(v);
      EXPECT_EQ(def, 0x44D7F8u);
      EXPECT_TRUE(still.x == 0.0f && still.y == 0.0f && still.z == 0.0f);
      EXPECT_EQ(age, 0.125f);
      ++emits;
      // Emissions are counted by where the position vector lies inside the instance, 80 for hand
      // and 92 for second. The routine therefore has to pass the address of the field itself; a
      // copied vector would be counted under another key.
      ++emitsAt[p - instance];
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.6f, 0.8f, 0};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t, uint32_t out) { return out; });
  }
  // The fake allocator sets instance before the constructor starts, so fakes that compare against
  // it already hold the right address. The requested size has to be 188, and the block is filled
  // beforehand so that fields left unset stand out.
  void Create(int32_t level) {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 188u);
      return instance = AllocFilled(size);
    });
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower45CreateInstanceAt,
                                                                             kPower45Descriptor, level, hero, 0, 0);
  }
  void Update() {
    // Position and facing arrive as a junk pattern. The expected results do not change with them,
    // which shows that the charge and bolt steps work from the instance and its owner instead of
    // these arguments.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower45InstanceUpdateAt, instance,
                                                                           0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC);
  }
  Power45Instance& P() { return memory::Ref<Power45Instance>(instance); }
  uint32_t instance = 0;
  int emits = 0;
  std::map<uint32_t, int> emitsAt;
  std::vector<std::string> log;
};

// Level 3 emits 5 particles a tick for 16 ticks, 80 in all. Level 4 emits 20 a tick for 30 ticks,
// 600 in all, split evenly between the two hand points. Both runs then make one more update to see
// the change of phase.
TEST_F(Power45ChargeTest, ChargeLengthAndParticlesByLevel) {
  struct Case {
    int32_t level, ticks, emitsPerTick;
    uint32_t animation;
  } cases[] = {{3, 16, 5, 0x1BF744}, {4, 30, 20, 0x1BF720}};
  for (const Case& k : cases) {
    log.clear();
    emits = 0;
    emitsAt.clear();
    Create(k.level);
    // What the constructor clears over the allocation's fill: the vectors, the glow's position
    // words and its two flag bytes, the phase and its count.
    for (uint32_t at = 68; at < 128; at += 4) EXPECT_EQ(memory::Load32(instance + at), 0u) << at;
    for (uint32_t at = 176; at < 188; at += 4) EXPECT_EQ(memory::Load32(instance + at), 0u) << at;
    EXPECT_EQ(memory::Load8(instance + 136), 0);
    EXPECT_EQ(memory::Load8(instance + 137), 0);
    EXPECT_EQ(P().phase, 0);
    EXPECT_EQ(P().count, 0);
    EXPECT_EQ(P().base.kind, 4);
    EXPECT_EQ(P().length, 12);
    EXPECT_EQ(P().chargeTicks, k.ticks);
    EXPECT_EQ(log, (std::vector<std::string>{"animation " + std::to_string(k.animation),
                                             "sound " + std::to_string(0x7751) + " 1"}));
    log.clear();
    // After exactly chargeTicks updates the phase is still 0. The change to the bolt happens on
    // the following update, so the charge phase takes 17 updates at level 3 and 31 at level 4.
    for (int32_t i = 1; i <= k.ticks; ++i) Update();
    EXPECT_EQ(P().phase, 0);
    EXPECT_EQ(emits, k.emitsPerTick * k.ticks);
    // below level 4 all at the hand; from 4 half at the hand, half at the second point
    EXPECT_EQ(emitsAt, k.level < 4 ? (std::map<uint32_t, int>{{80, 5 * k.ticks}})
                                   : (std::map<uint32_t, int>{{80, 10 * k.ticks}, {92, 10 * k.ticks}}));
    // the glow moved each tick; the charge sound ten ticks before the end, without an emitter
    std::vector<std::string> charge;
    for (int32_t i = 1; i <= k.ticks; ++i) {
      charge.push_back("move 128");
      // The sound falls on tick 6 of 16 at level 3 and on tick 20 of 30 at level 4. The trailing 0
      // in the entry says that the hero was not passed as its emitter, unlike the sound played at
      // creation.
      if (i + 10 == k.ticks) charge.push_back("sound " + std::to_string(0x7752) + " 0");
    }
    EXPECT_EQ(log, charge);
    // At the end of the charge the glow has doubled from radius 2 to 4. The inverse square has to
    // follow it: 1 / 16 = 0.0625.
    EXPECT_EQ(memory::LoadF32(instance + 156), 2.0f * (1.0f + 1.0f));
    EXPECT_EQ(memory::LoadF32(instance + 160), 0.0625f);
    log.clear();
    // This update still moves the glow, then calls slot 5 and resets the count for the new phase
    // of 45 ticks. The bolt's angle is taken from the hero at this moment.
    Update();
    EXPECT_EQ(P().phase, 1);
    EXPECT_EQ(P().count, 0);
    EXPECT_EQ(P().length, 45);
    EXPECT_EQ(P().boltAngle, 0x2345);
    EXPECT_EQ(log, (std::vector<std::string>{"move 128", "slot 5"}));
    // no target: along the hero's facing
    EXPECT_EQ(P().direction.x, 0.6f);
    EXPECT_EQ(P().direction.y, 0.8f);
  }
}

// The drawing, the hit test and the ember are replaced by fakes, which leaves the order inside one
// bolt tick and the reaction to a hit to be tested. The instance is put straight into phase 1
// instead of being charged first.
TEST_F(Power45ChargeTest, TheBoltRunsUntilItsHeadHitsThenSpraysAndLeavesAnEmber) {
  PlantF32(0x1B4FD4, 5.0f);
  PlantF32(0x1B4DF0, 1.5f);
  PlantF32(0x1B49DC, 0.5f);
  PlantU32(0x1E44A0, 0x7761);
  PlantU32(0x1E44A4, 0x7762);
  PlantU32(0x1BF76C + 4 * 1, 0x0FE050);
  Fake<Thiscall, void(uint32_t)>(0x0FE050, [this](uint32_t o) { log.push_back("end " + std::to_string(o == instance)); });
  uint32_t hit = 0;
  Fake<Thiscall, void(uint32_t, float)>(0xB4644, [this](uint32_t o, float t) {
    EXPECT_EQ(o, instance);
    log.push_back("bolt " + std::to_string(t));
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xB554E, [&](uint32_t o, uint32_t head) {
    EXPECT_EQ(o, instance);
    EXPECT_EQ(head, o + 116);
    // The glow's position lies 48 bytes into its record, at +176 of the instance. It has to hold
    // the head's coordinates before the hit test runs, and this check sits inside the fake because
    // that is the only point where the order shows.
    EXPECT_EQ(memory::Ref<math::Vec3f>(o + 128 + 48).x, 7.0f);  // the glow follows the head
    return hit;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xB5296, [this](uint32_t o, uint32_t point) {
    EXPECT_EQ(o, instance);
    log.push_back("ember " + std::to_string(point == o + 116));
  });
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, int32_t)>(
      0x3F247, [this](float x, float, float, float size, uint32_t v, uint32_t quiet, int32_t count) {
        EXPECT_EQ(v, 0x2AFA3Cu);
        EXPECT_EQ(quiet, 0u);
        log.push_back("spray " + std::to_string(x) + " " + std::to_string(size) + " " + std::to_string(count));
      });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t sound, float x, float y,
                                                                             float z, float volume) {
    EXPECT_EQ(std::vector<float>({x, y, z, volume}), std::vector<float>({7, 8, 9, 1}));
    log.push_back("sound at " + std::to_string(sound));
    return 1;
  });
  // Either bit of the hit result counts as an impact: 2 stands for an object and 1 for the floor.
  // Level 3 sprays once, at the head; level 4 sprays at boltPoint and at the head, with a smaller
  // size and fewer particles each, and plays a different sound.
  struct Case {
    int32_t level;
    uint32_t hits;
    std::vector<std::string> impact;
  } cases[] = {
      {3, 2, {"spray 7.000000 4.500000 20", "sound at " + std::to_string(0x7761), "ember 1"}},
      {4, 1,
       {"spray 3.000000 2.500000 15", "spray 7.000000 2.500000 15", "sound at " + std::to_string(0x7762),
        "ember 1"}},
  };
  for (const Case& k : cases) {
    Create(k.level);
    P().phase = 1;
    P().count = 0;
    P().length = 45;
    P().head = {7, 8, 9};
    P().boltPoint = {3, 4, 5};
    log.clear();
    // Two updates miss and the third hits, so the shares drawn are 1/45, 2/45 and 3/45. The bolt
    // is drawn before the test, which is why it still appears on the tick that hits.
    hit = 0;
    Update();
    Update();
    hit = k.hits;
    Update();
    // the glow follows the head after each swing, before the head is tested
    std::vector<std::string> expected = {"bolt 0.022222", "move 128", "bolt 0.044444", "move 128",
                                         "bolt 0.066667", "move 128"};
    expected.insert(expected.end(), k.impact.begin(), k.impact.end());
    EXPECT_EQ(log, expected) << k.level;
    log.clear();
    // The impact does not end the power within its own tick. The next update calls slot 1 of the
    // vtable and does nothing else: no further bolt, glow move or spray.
    Update();
    EXPECT_EQ(log, (std::vector<std::string>{"end 1"})) << k.level;
  }
  // without a hit the bolt ends after its 45 ticks
  Create(3);
  P().phase = 1;
  P().count = 0;
  P().length = 45;
  P().head = {7, 8, 9};
  hit = 0;
  log.clear();
  // Each update without a hit logs two entries, so 44 updates give 88. The 45th ends the power
  // without drawing, so the last share drawn is 44/45 = 0.977778 and the bolt does not reach 1.
  for (int32_t i = 0; i < 44; ++i) Update();
  ASSERT_EQ(log.size(), 88u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"bolt 0.977778", "move 128"}));
  log.clear();
  Update();
  EXPECT_EQ(log, (std::vector<std::string>{"end 1"}));
}

// The instance is filled by hand with just the fields these routines read, without running its
// constructor. The same fixture serves HitTest, SpawnEmber and DrawBolt, and a test replaces a
// fake where it needs other answers.
class Power45HitTest : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BB3F4, "p45");
    Call<Thiscall, uint32_t(uint32_t)>(kPower45ConstructAt, kPower45Descriptor);
    instance = Alloc(sizeof(Power45Instance));
    P().base.owner = hero;
    P().base.descriptor = kPower45Descriptor;
    P().boltAngle = 0x1234;
    P().head = {10, 20, 30};
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1B3E48, 3.0f);
    PlantU32(0x2AFD54, 0x7700);
    // These two words filter which objects an area query returns, and they are global. The values
    // 0x11 and 0x22 play the part of a caller's own filter, which the routines have to put back
    // after setting theirs.
    PlantU32(0x3189B0, 0x11);
    PlantU32(0x3189B4, 0x22);
    // A wrong angle answers 99 and throws the probe far off. With the right one the probe lies 4
    // units ahead of the head: 10 + 4 x 0.5 = 12 and 20 + 4 x 0.25 = 21, at an unchanged height of
    // 30.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x1234 ? 0.5 : 99.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x1234 ? 0.25 : 99.0; });
    const uint32_t probeTable = Table({0, 0x0FE110, 0, 0, 0, 0x0FE150});
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(
        0xE6DAE, [this, probeTable](uint32_t o, float x, float y, float z, uint32_t owner) {
          EXPECT_EQ(owner, hero);
          probe = o;
          memory::Store32(o, probeTable);
          memory::Ref<math::Vec3f>(o + 40) = {x, y, z};
          return o;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FE110, [](uint32_t o) { return o + 40; });
    Fake<Thiscall, float(uint32_t)>(0x0FE150, [this](uint32_t o) {
      EXPECT_EQ(o, probe);
      return 1.5f;
    });
    Fake<Thiscall, void(uint32_t)>(0xB2AB3, [this](uint32_t o) { log.push_back("probe gone " + std::to_string(o == probe)); });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return 9.5f;
    });
    Fake<Cdecl, int32_t(int32_t)>(kEffectivePowerLevelAt, [](int32_t l) { return l; });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return roll;
    });
    // This value is the chance the random roll is held against. A roll of 0.25 lies below 0.5 and
    // adds 0x800 to the damage kind; a roll of 0.75 adds nothing.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93454, [this](uint32_t stats, int32_t l) {
      EXPECT_EQ(stats, kPower45Descriptor + 780);
      EXPECT_EQ(l, P().base.level);
      return 0.5f;
    });
    // The floor is looked up at the probe's position with the probe's radius, not at the head. The
    // answer comes from a member, so a test can raise or lower the floor between calls.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x759E4, [this](uint32_t level, float x, float y, float z, float radius) {
          EXPECT_EQ(level, 0x7700u);
          EXPECT_EQ(std::vector<float>({x, y, z, radius}), std::vector<float>({12, 21, 30, 1.5f}));
          return floor;
        });
  }
  uint32_t HitTest() {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower45InstanceHitTestAt, instance, instance + 116);
  }
  Power45Instance& P() { return memory::Ref<Power45Instance>(instance); }
  uint32_t instance = 0, probe = 0;
  float roll = 0.75f;
  double floor = 29.0;
  std::vector<std::string> log;
};

// Four objects cover the paths through the loop: one that declines the hit, one tested by shape,
// one whose bounds miss and one whose bounds touch. The loop carries on after a hit, so a single
// call can damage several objects.
TEST_F(Power45HitTest, TouchedObjectsAreDamagedWithTheKindOfTheLevel) {
  const uint32_t ignoring = Alloc(16), shaped = Alloc(16), apart = Alloc(16), touching = Alloc(16);
  const uint32_t holderYes = Alloc(8), holderNo = Alloc(8);
  memory::Store32(holderYes, Table({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0FE209}));
  memory::Store32(holderNo, Table({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0FE219}));
  // Slot 37 of an object answers a second object, whose slot 9 says whether the hit is to be
  // ignored. A yes skips the object before any contact test, so it leaves no entry in the log.
  Fake<Thiscall, uint8_t(uint32_t)>(0x0FE209, [=](uint32_t o) { return uint8_t(o == holderYes); });
  Fake<Thiscall, uint8_t(uint32_t)>(0x0FE219, [=](uint32_t o) {
    EXPECT_EQ(o, holderNo);
    return uint8_t(0);
  });
  std::vector<uint32_t> slots(40, 0);
  slots[37] = 0x0FE237;
  const uint32_t objectTable = Table(slots);
  for (uint32_t o : {ignoring, shaped, apart, touching}) memory::Store32(o, objectTable);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0FE237, [=](uint32_t o) { return o == ignoring ? holderYes : holderNo; });
  // Bit 0x2000 selects the shape test; without it the simpler bounds test is used. The first
  // object carries the bit as well, which shows that the question of ignoring the hit is settled
  // earlier.
  masks[ignoring] = 0x2000;
  masks[shaped] = 0x2000;
  masks[apart] = 0x1000;
  masks[touching] = 0;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(0x5C0E7, [this](uint32_t a, uint32_t b, uint32_t) {
    log.push_back("shapes " + std::to_string(b));
    return uint8_t(a == probe);
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(0x59A95, [=, this](uint32_t a, uint32_t b, uint32_t) {
    log.push_back("bounds " + std::to_string(b));
    return uint8_t(a == probe && b == touching);
  });
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [=](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 30);
        EXPECT_EQ(memory::Load32(0x3189B0), 0x904200u);
        EXPECT_EQ(memory::Load32(0x3189B4), 0x28u);
        // The box reaches 3 units from the probe at (12, 21, 30) on each axis. The filter words
        // must already hold the routine's own values when the query runs.
        EXPECT_EQ(std::vector<float>({x0, y0, z0, x1, y1, z1}), std::vector<float>({9, 18, 27, 15, 24, 33}));
        const uint32_t list[] = {ignoring, shaped, apart, touching, 0};
        for (uint32_t i = 0; i < 5; ++i) memory::Store32(out + 4 * i, list[i]);
        return 4u;
      });
  std::vector<uint32_t> kinds;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t o, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        EXPECT_EQ(a, hero);
        EXPECT_EQ(std::vector<float>({lo, hi}), std::vector<float>({9.5f, 9.5f}));
        kinds.push_back(kind);
        log.push_back("damage " + std::to_string(o));
      });
  Fake<Cdecl, bool(uint32_t, int32_t, uint32_t)>(0x32FFB, [&](uint32_t o, int32_t d, uint32_t a) {
    EXPECT_EQ(d, 180);
    EXPECT_EQ(a, hero);
    log.push_back("hum " + std::to_string(o));
    return true;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [&](uint32_t o, uint32_t h, uint32_t power) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(power, kPower45Descriptor + 260);
    log.push_back("proc " + std::to_string(o));
  });
  // The kind starts from 0x20. Levels 1 and 2 add 0x4000000, levels 3 to 5 add 0x8000000, and
  // levels 0 and 6 add neither. A roll under the chance adds 0x800 on top, as in 0x4000020
  // becoming 0x4000820 at level 2.
  struct Case {
    int32_t level;
    float roll;
    uint32_t kind;
  } cases[] = {{0, 0.75f, 32},         {1, 0.75f, 0x4000020}, {2, 0.25f, 0x4000820}, {3, 0.75f, 0x8000020},
               {4, 0.75f, 0x8000020}, {5, 0.25f, 0x8000820}, {6, 0.75f, 32},        {6, 0.25f, 0x820}};
  for (const Case& k : cases) {
    P().base.level = k.level;
    roll = k.roll;
    log.clear();
    kinds.clear();
    // Only bit 1 is set, because the floor at 29 lies below the probe at 30. The two objects hit
    // do not change the result beyond that one bit.
    EXPECT_EQ(HitTest(), 2u) << k.level;
    const auto n = [](uint32_t o) { return std::to_string(o); };
    // For an object that is hit, damage comes first, then the hum, then the proc call with the
    // hero. The probe is destroyed after the whole list has been handled, since the contact tests
    // still need it.
    EXPECT_EQ(log, (std::vector<std::string>{"shapes " + n(shaped), "damage " + n(shaped), "hum " + n(shaped),
                                             "proc " + n(shaped), "bounds " + n(apart), "bounds " + n(touching),
                                             "damage " + n(touching), "hum " + n(touching), "proc " + n(touching),
                                             "probe gone 1"}))
        << k.level;
    EXPECT_EQ(kinds, (std::vector<uint32_t>{k.kind, k.kind})) << k.level;
    EXPECT_EQ(memory::Load32(0x3189B0), 0x11u);
    EXPECT_EQ(memory::Load32(0x3189B4), 0x22u);
  }
}

TEST_F(Power45HitTest, AProbeBelowTheFloorHitsWithoutAnObject) {
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [](float, float, float, float, float, float, uint32_t out, int32_t) {
        memory::Store32(out, 0);
        return 0u;
      });
  P().base.level = 3;
  // The probe's height of 30 is compared with the floor directly and strictly: 30.5 is a hit, an
  // equal 30.0 is not. The radius does not enter, as 29.0 is no hit although 30 - 1.5 = 28.5 lies
  // below it.
  for (const auto& [height, flags] : std::vector<std::pair<double, uint32_t>>{{30.5, 1}, {30.0, 0}, {29.0, 0}}) {
    floor = height;
    log.clear();
    EXPECT_EQ(HitTest(), flags) << height;
    EXPECT_EQ(log, (std::vector<std::string>{"probe gone 1"}));
  }
}

// The routine can stop at three points, and the log shows how far it got: nothing when the hero
// hovers or two embers lie near, just the floor lookup when the height is wrong, and the ring once
// the spot is accepted.
TEST_F(Power45HitTest, AnEmberIsSpawnedOnTheFloorUnlessTwoLieThereOrThePointIsTooHigh) {
  PlantF32(0x1B478C, 1.0f);
  PlantF32(0x1B4994, 0.75f);
  PlantF32(0x1B83D4, 2.0f);
  PlantF32(0x1B4FD4, 4.0f);
  const uint32_t standing = Alloc(12);
  std::vector<uint32_t> slots(48, 0);
  slots[1] = 0x0FE310;
  memory::Store32(hero, Table(slots));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0FE310, [=, this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return standing;
  });
  const uint32_t emberA = Alloc(16), emberB = Alloc(16), other = Alloc(16);
  std::vector<uint32_t> near;
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 30);
        EXPECT_EQ(memory::Load32(0x3189B0), 0x800000u);
        EXPECT_EQ(memory::Load32(0x3189B4), 0x20u);
        // The search box reaches 1 unit from the head on each axis. Only the depth of z is
        // checked, as the point's height changes from case to case.
        EXPECT_EQ(std::vector<float>({x0, y0, x1, y1}), std::vector<float>({9, 19, 11, 21}));
        EXPECT_EQ(z1 - z0, 2.0f);
        for (uint32_t i = 0; i < near.size(); ++i) memory::Store32(out + 4 * i, near[i]);
        memory::Store32(out + 4 * uint32_t(near.size()), 0);
        return uint32_t(near.size());
      });
  // A run-time type test that answers the object for an ember and zero for anything else. Other
  // objects in the list therefore do not count towards the limit of two.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x162571, [=](uint32_t o, int32_t delta, uint32_t from, uint32_t to, uint32_t ref) {
        EXPECT_EQ(std::vector<uint32_t>({uint32_t(delta), from, to, ref}),
                  std::vector<uint32_t>({0, 0x1DCEC4, 0x1E4488, 0}));
        return o == emberA || o == emberB ? o : 0u;
      });
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(
      0x759E4, [this](uint32_t level, float x, float y, float, float radius) {
        EXPECT_EQ(std::vector<float>({float(level), x, y, radius}), std::vector<float>({float(0x7700), 10, 20, 0.75f}));
        log.push_back("floor");
        return 5.0;
      });
  // The two draws scatter the ember around the head: 10 + 0.5 x 4 = 12 and 20 + 0.25 x 4 = 21. The
  // first draw has to go to x and the second to y.
  int draws = 0;
  Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [&](uint32_t o) {
    EXPECT_EQ(o, instance);
    return ++draws == 1 ? 0.5f : 0.25f;
  });
  Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueBAt, [this](uint32_t o) {
    EXPECT_EQ(o, instance);
    return 6.5f;
  });
  uint32_t block = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    EXPECT_EQ(size, 192u);
    return block;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float, uint32_t)>(
      0xB4BD5, [&](uint32_t o, uint32_t at, int32_t level, float damage, uint32_t owner) {
        const math::Vec3f v = memory::Ref<math::Vec3f>(at);
        EXPECT_EQ(o, block);
        EXPECT_EQ(std::vector<float>({v.x, v.y, v.z, float(level), damage}),
                  std::vector<float>({12, 21, 4.5f, 3, 6.5f}));
        EXPECT_EQ(owner, hero);
        log.push_back("ember");
        return o;
      });
  Fake<Cdecl, void(float, float, float, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
      0x3C4EE, [this](float x, float y, float z, uint32_t angle, float size, uint32_t a, uint32_t b, uint32_t cc) {
        EXPECT_EQ(std::vector<float>({x, y, z, size}), std::vector<float>({12, 21, 4.5f, 2.0f}));
        // The ring's angle is the upper sixteen bits of the instance's random state after one
        // step. The unsigned multiplication wraps at 32 bits, as the generator relies on.
        EXPECT_EQ(angle, (0x12345678u * 1664525u + 1013904223u) >> 16);
        EXPECT_EQ(std::vector<uint32_t>({a, b, cc}), std::vector<uint32_t>({0, 0, 0}));
        log.push_back("ring");
      });
  // The ground height is the lower of the floor, 5, and the hero's z. With the hero at 4.5, points
  // at 6.0 and 2.5 are 1.5 and 2.0 away and are accepted. A point at 6.5 over a hero at 4.0, or at
  // 7.5 with the hero at 8.0 and the floor at 5, is 2.5 away and is refused.
  struct Case {
    uint8_t hover;
    std::vector<uint32_t> near;
    float standing, pointZ;
    bool allocates;
    std::vector<std::string> log;
  } cases[] = {
      {0, {emberA, other}, 4.5f, 6.0f, true, {"floor", "ember", "ring"}},
      {0, {}, 4.5f, 2.5f, true, {"floor", "ember", "ring"}},
      {0, {emberA, other}, 4.5f, 6.0f, false, {"floor", "ring"}},
      {0, {emberA, other, emberB}, 4.5f, 6.0f, true, {}},
      {1, {}, 4.5f, 6.0f, true, {}},
      {0, {}, 4.0f, 6.5f, true, {"floor"}},
      {0, {}, 8.0f, 7.5f, true, {"floor"}},
  };
  for (const Case& k : cases) {
    memory::Store8(hero + 978, k.hover);
    memory::Ref<math::Vec3f>(standing) = {0, 0, k.standing};
    near = k.near;
    // A block of zero plays a failed allocation. The ember's constructor must then not be called,
    // while the ring is still thrown.
    block = k.allocates ? Alloc(192) : 0;
    P().base.level = 3;
    P().base.random = 0x12345678;
    P().head = {10, 20, k.pointZ};
    draws = 0;
    log.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(kPower45InstanceSpawnEmberAt, instance, instance + 116);
    EXPECT_EQ(log, k.log) << k.pointZ;
    // More than one log entry means that the ring was reached, and only the ring steps the stored
    // random state. The early exits leave it as it was, which keeps the later random sequence the
    // same.
    EXPECT_EQ(P().base.random, k.log.size() > 1 ? 0x12345678u * 1664525u + 1013904223u : 0x12345678u);
    // The filter has to be restored on the early exits too, so this is checked for each case and
    // not just after a spawned ember.
    EXPECT_EQ(memory::Load32(0x3189B0), 0x11u);
  }
}

// DrawBolt runs at half of the bolt's run, once with a single bolt and once with the pair drawn at
// level 4. The positions follow from planted constants, and the particles from numbered random
// draws.
TEST_F(Power45HitTest, TheBoltSwingsAtItsShareOfTheRunAndThrowsItsParticles) {
  PlantU32(0x2AFD58, 30);
  PlantF32(0x1B49F8, 10.0f);
  PlantF32(0x1B4A54, 20.0f);
  PlantF32(0x1B4B2C, 2.0f);
  PlantF32(0x1B4944, 0.5f);
  PlantF32(0x1B4FE8, 2.0f);
  PlantF32(0x1B4FD4, 0.5f);
  int32_t angle = 0;
  // The swing angle grows with the game tick and the level and is kept to sixteen bits. At tick
  // 30, level 3 gives 30 x 3000 = 90000, which wraps to 24464, and level 4 gives 30 x 4000 =
  // 120000, which wraps to 54464. Another angle would answer 99 and spoil the positions.
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) { return a == angle ? 0.5 : 99.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) { return a == angle ? 0.25 : 99.0; });
  float n = 0;
  Fake<Thiscall, void(uint32_t, uint32_t)>(kInstanceRandomInUnitSphereAt, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, instance);
    n += 1;
    memory::Ref<math::Vec3f>(out) = {n, 2 * n, -n};
  });
  std::vector<std::vector<float>> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    EXPECT_EQ(age, 0.0f);
    const math::Vec3f a = memory::Ref<math::Vec3f>(p);
    // The definition's address is stored as a float so that a row holds one type. Both addresses
    // are below 2^24, so the conversion is exact and they stay distinct.
    std::vector<float> e = {float(def), a.x, a.y, a.z};
    // A still particle is recognised by the shared vector's address and adds one marker, making a
    // row of five numbers. A moving one adds three, making seven, so the two kinds cannot compare
    // equal.
    if (v == 0x2AFA3C) {
      e.push_back(0.5f);  // the title's still vector
    } else {
      const math::Vec3f b = memory::Ref<math::Vec3f>(v);
      e.insert(e.end(), {b.x, b.y, b.z});
    }
    emits.push_back(e);
  });
  // At level 3 hand x 1 moves by 0.5 x 10 along the direction and 1 by the swing, giving 7; head
  // and boltPoint coincide. At level 4 the run is 0.5 x 20 and the swing (2, 1) has opposite
  // signs: the hand gives 1 + 10 + 2 = 13 and the second point -1 + 10 - 2 = 7. Twice the
  // emissions follow from the second bolt.
  struct Case {
    int32_t level, angle;
    math::Vec3f boltPoint, head;
    size_t emits;
    std::vector<std::vector<float>> first;
  } cases[] = {
      {3, 24464, {7, 2.5f, 3}, {7, 2.5f, 3}, 40,
       {{float(0x44D7F8), 14, 16.5f, -4, 0.5f},
        {float(0x44D850), 17.5f, 23.5f, -7.5f, 0, 4, -2},
        {float(0x44D7F8), 24.5f, 37.5f, -14.5f, 0.5f}}},
      {4, 54464, {13, 3, 3}, {7, -3, -3}, 80,
       {{float(0x44D7F8), 13.5f, 4, 2.5f, 0.5f},
        {float(0x44D850), 14, 5, 2, 22, 41, -20},
        {float(0x44D7F8), 8.5f, 0, -4.5f, 0.5f},
        {float(0x44D850), 9, 1, -5, 22, 47, -24}}},
  };
  for (const Case& k : cases) {
    P().base.level = k.level;
    P().hand = {1, 2, 3};
    P().second = {-1, -2, -3};
    P().direction = {1, 0, 0};
    angle = k.angle;
    n = 0;
    emits.clear();
    Call<Thiscall, void(uint32_t, float)>(kPower45InstanceDrawBoltAt, instance, 0.5f);
    const auto v = [](const math::Vec3f& a) { return std::vector<float>({a.x, a.y, a.z}); };
    EXPECT_EQ(v(P().boltPoint), v(k.boltPoint)) << k.level;
    EXPECT_EQ(v(P().head), v(k.head)) << k.level;
    ASSERT_EQ(emits.size(), k.emits) << k.level;
    EXPECT_EQ(std::vector<std::vector<float>>(emits.begin(), emits.begin() + long(k.first.size())), k.first) << k.level;
  }
}

}  // namespace
}  // namespace powers
