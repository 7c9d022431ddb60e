/*
 * Calls both strike routines through their guest entry points, on planted objects whose virtual
 * tables lead to fakes. The fakes record damage, impact and ray calls in the fixture's vectors,
 * and the fixture's fields decide what they answer. A test sets those fields, strikes, then
 * compares the records and the player slot. Records, health and slot values carry over between
 * strikes of one test, so indices such as damage[1] depend on the order of the strikes.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// One call of the damage service in argument order; a, b and d are the three words both routines
// pass as zero.
struct StrikeDamage {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t kind, a, b, d, last;
};
// The point is stored by value because the address given to the effect lies in the routine's own
// stack frame.
struct StrikeImpactCall {
  float x, y, z, size;
  int32_t variant, zero, surface;
  float spread;
  uint32_t flags;
};
// One ray: its start, its vector, the limit and the kind word.
struct StrikeRay {
  float sx, sy, sz, mx, my, mz, limit;
  uint32_t kind;
};

// Builds a table of 41 entries, just enough for slot 40, the highest one used. Slots not listed
// stay zero.
std::vector<uint32_t> StrikeSlots(std::initializer_list<std::pair<uint32_t, uint32_t>> set) {
  std::vector<uint32_t> v(41, 0);
  for (auto [k, a] : set) v[k] = a;
  return v;
}

class HeroStrikesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    target = Alloc(128);
    holder = Alloc(16);
    carryHolder = Alloc(16);
    // Only the hero has slot 36, and only the target has slots 11, 13 and 40. A call on the wrong
    // object would therefore find a zero address.
    PlantU32(hero, Table(StrikeSlots({{1, 0x0F7001}, {7, 0x0F7007}, {36, 0x0F7036}})));
    PlantU32(target, Table(StrikeSlots({{1, 0x0F7001}, {7, 0x0F7007}, {11, 0x0F7011}, {13, 0x0F7013}, {40, 0x0F7040}})));
    // Slot 7 gives the whole value and slot 9 the current one.
    PlantU32(holder, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0x0F7107, 0, 0x0F7109}));
    PlantU32(carryHolder, MakeVtable({0, 0, 0x0F7202}));
    Hero(hero).player = 1;
    // The three bits below 0x8 are set, which shows that they do not block a blow.
    Hero(hero).base.stateMaskLow = 0x7;
    // A quarter turn. The cosine and sine fakes answer 9 for other angles, so a misread heading
    // would move the impact point visibly.
    memory::Store16(hero + 4, 0x4000);
    // Hero at (10, 20, 1) and target at (13, 24, 2), so the horizontal difference is (3, 4).
    PlantF32(hero + 8, 10.0f), PlantF32(hero + 12, 20.0f), PlantF32(hero + 16, 1.0f);
    PlantF32(target + 8, 13.0f), PlantF32(target + 12, 24.0f), PlantF32(target + 16, 2.0f);
    // Neither 3 nor 11, so the impact variant stays 1 unless a test changes the index.
    PlayerSlotOf(1).heroIndex = 6;
    PlayerSlotOf(1).damageMin = 10;
    PlayerSlotOf(1).damageMax = 15;
    // The constants are small binary fractions or whole numbers, so the expected floats can be
    // compared exactly.
    PlantF32(0x1B49F4, 0.25f);
    PlantF32(0x1B4A6C, 3.0f);
    PlantF32(0x1B4A58, 1.5f);
    PlantF32(0x1B4FD4, 0.75f);
    PlantF32(0x1B7F50, 2.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantU32(0x2AFD54, 0x0E5000);
    // The position lies eight bytes into the object, where the coordinates were planted above.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t o) { return o + 8; });
    // Different heights for hero and target, so swapping them would show in the second ray.
    Fake<Thiscall, double(uint32_t)>(0x0F7007, [this](uint32_t o) { return o == hero ? 4.0 : 6.0; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7036, [this](uint32_t o) {
      EXPECT_EQ(o, hero);  // the hero's carry holder
      return carryHolder;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7202, [this](uint32_t o) {
      EXPECT_EQ(o, carryHolder);
      return carryHandle;
    });
    // The target's impact variant (slot 13) and kind (slot 11), neither with an argument.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7013, [this](uint32_t o) { return asked.push_back(o), 0x70u; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7011, [this](uint32_t o) { return asked.push_back(o), 0x75u; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7040, [this](uint32_t o) {
      EXPECT_EQ(o, target);  // the target's vital statistics
      return holder;
    });
    Fake<Thiscall, double(uint32_t)>(0x0F7107, [this](uint32_t o) {
      EXPECT_EQ(o, holder);
      return 40.0;
    });
    // Reads the live field, so the second reading in a strike sees what the damage fake did in
    // between.
    Fake<Thiscall, double(uint32_t)>(0x0F7109, [this](uint32_t o) {
      EXPECT_EQ(o, holder);
      return health;
    });
    // The health change and the return value are controlled separately. That allows a service that
    // reports a hit without changing health, and one that changes health without reporting a hit.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t x, uint32_t y, uint32_t z, uint32_t l) {
          damage.push_back({t, a, lo, hi, k, x, y, z, l});
          if (landing) health -= 1.0;
          return applied;
        });
    Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, float, uint32_t)>(
        0x722EA, [this](uint32_t p, float size, int32_t v, int32_t z, int32_t s, float spread, uint32_t flags) {
          // The point must be read during the call, while the routine's frame still holds it.
          impacts.push_back({memory::LoadF32(p), memory::LoadF32(p + 4), memory::LoadF32(p + 8), size, v, z, s, spread, flags});
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C42B, [this](uint32_t r) {
      EXPECT_EQ(r, 0x2ADF14u);
      return oneBlow;
    });
    Fake<Cdecl, double()>(0x47011, [] { return 2.0; });
    Fake<Cdecl, int32_t()>(0x4A93B, [this] { return option; });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x4000 ? 0.0 : 9.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x4000 ? 1.0 : 9.0; });
    // The ray is recorded first, so the n-th ray takes the n-th entry of rayHits. Rays beyond the
    // list answer -1, a miss, which makes an empty list a clear view.
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
        0x78091, [this](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float f, uint32_t k) {
          EXPECT_EQ(level, 0x0E5000u);
          rays.push_back({sx, sy, sz, mx, my, mz, f, k});
          return rays.size() <= rayHits.size() ? rayHits[rays.size() - 1] : -1.0;
        });
  }
  // Writes the slots into guest memory one word each and returns the address to plant as an
  // object's first word.
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t vt = Alloc(4 * uint32_t(slots.size()));
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    return vt;
  }
  // The routine returns a byte, so only the low eight bits of the result are compared.
  uint32_t Strike(float scale, uint32_t kind, uint32_t last = 0x0E7000) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(kStrikeTargetAt, hero, target, scale,
                                                                                   kind, last) & 0xFF;
  }

  uint32_t hero = 0, target = 0, holder = 0, carryHolder = 0, carryHandle = 0;
  uint32_t applied = 1, oneBlow = 0;
  int32_t option = -1;
  bool landing = true;
  double health = 30.0;
  std::vector<double> rayHits;
  std::vector<StrikeDamage> damage;
  std::vector<StrikeImpactCall> impacts;
  std::vector<uint32_t> asked;  // the objects asked for their impact variant, then kind
  std::vector<StrikeRay> rays;
};

TEST_F(HeroStrikesTest, APlainBlowUsesTheRangeAndPlacesTheImpactInFrontOfTheHero) {
  EXPECT_EQ(Strike(0.0f, 0x2), 1u);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].target, target);
  EXPECT_EQ(damage[0].attacker, hero);
  EXPECT_EQ(damage[0].minimum, 10.0f);
  EXPECT_EQ(damage[0].maximum, 15.0f);
  // 0x2 has no directed bit, so it gains 0x4000001.
  EXPECT_EQ(damage[0].kind, 0x4000003u);
  EXPECT_EQ(damage[0].a | damage[0].b | damage[0].d, 0u);
  EXPECT_EQ(damage[0].last, 0x0E7000u);
  ASSERT_EQ(impacts.size(), 1u);
  // heading a quarter turn: (cos, sin) = (0, 1), reach 3, height 1.5
  EXPECT_EQ(impacts[0].x, 10.0f);
  // 20 + 1 x 3, while x keeps its 10 because the cosine is 0.
  EXPECT_EQ(impacts[0].y, 23.0f);
  EXPECT_EQ(impacts[0].z, 2.5f);
  EXPECT_EQ(impacts[0].size, 0.75f);
  EXPECT_EQ(impacts[0].variant, 1);
  EXPECT_EQ(impacts[0].zero, 0);
  EXPECT_EQ(impacts[0].surface, 0x75);
  EXPECT_EQ(asked, (std::vector<uint32_t>{target, target}));
  EXPECT_EQ(impacts[0].spread, 0.0f);
  EXPECT_EQ(impacts[0].flags, 2u);
  EXPECT_EQ(PlayerSlotOf(1).damageMin, 10);
  EXPECT_EQ(PlayerSlotOf(1).damageMax, 15);
  // the line of sight went from the raised hero towards the target, and was clear
  ASSERT_EQ(rays.size(), 1u);
  // The hero's z of 1 raised by the eye height of 2; the target at z 2 then lies 1 below the
  // start.
  EXPECT_EQ(rays[0].sz, 3.0f);
  EXPECT_EQ(rays[0].mx, 3.0f);
  EXPECT_EQ(rays[0].my, 4.0f);
  EXPECT_EQ(rays[0].mz, -1.0f);
  EXPECT_EQ(rays[0].limit, 1.0f);

  landing = false;  // the damage step ran but the health stayed
  EXPECT_EQ(Strike(0.0f, 0x00100000), 0u);
  EXPECT_EQ(damage[1].kind, 0x00100001u);
  // The effect appears although the strike returned 0.
  EXPECT_EQ(impacts.size(), 2u);
  applied = 0;  // no damage step: no impact
  landing = true;
  // The fake still lowers the health here, so the 0 comes from the service's answer and not from
  // the health comparison.
  EXPECT_EQ(Strike(0.0f, 0), 0u);
  EXPECT_EQ(impacts.size(), 2u);
}

TEST_F(HeroStrikesTest, AHeroInStateBitEightNeverDamages) {
  // Replaces the whole mask, leaving just the blocking bit.
  Hero(hero).base.stateMaskLow = 0x8;
  EXPECT_EQ(Strike(0.0f, 0), 0u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(kStrikeWithDamageAt, hero, target,
                                                                                          1.0f, 2.0f, 0, 0) & 0xFF),
            0u);
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(impacts.empty());
  // No ray was cast either, so the state check comes before the line of sight.
  EXPECT_TRUE(rays.empty());
}

TEST_F(HeroStrikesTest, ABlockedLineOfSightEndsAPlainBlow) {
  // Both rays hit. The second answers exactly 0.0, the smallest value that counts as a hit.
  rayHits = {0.5, 0.0};
  EXPECT_EQ(Strike(0.0f, 0), 0u);
  EXPECT_TRUE(damage.empty());
  ASSERT_EQ(rays.size(), 2u);
  // second ray: from the same start along the difference of the raised points (z + height x 1)
  EXPECT_EQ(rays[1].sz, 3.0f);
  EXPECT_EQ(rays[1].mx, 3.0f);
  EXPECT_EQ(rays[1].my, 4.0f);
  EXPECT_EQ(rays[1].mz, (2.0f + 6.0f) - (1.0f + 4.0f));
  // Clearing the record also restarts the position in rayHits.
  rays.clear();
  // The first ray is blocked and the second is clear, so the blow goes through.
  rayHits = {0.5, -1.0};
  EXPECT_EQ(Strike(0.0f, 0), 1u);
  EXPECT_EQ(rays.size(), 2u);
}

TEST_F(HeroStrikesTest, AScaledBlowRewritesTheRangeAndTheOneBlowOptionEvensIt) {
  // A negative bound tests rounding away from zero on that side.
  PlayerSlotOf(1).damageMin = -3;
  EXPECT_EQ(Strike(1.5f, 0), 1u);
  // A nonzero scale skips the line of sight altogether.
  EXPECT_TRUE(rays.empty());
  EXPECT_EQ(PlayerSlotOf(1).damageMin, -5);  // -4.5 - 0.5
  EXPECT_EQ(PlayerSlotOf(1).damageMax, 23);  // 22.5 + 0.5
  EXPECT_EQ(damage[0].minimum, -5.0f);
  EXPECT_EQ(damage[0].maximum, 23.0f);

  oneBlow = 1;
  PlayerSlotOf(1).oneBlowWord = 11;
  // With this bias the blow is 20.75, which tells truncation to 20 from rounding to 21.
  PlantF32(0x1B49F4, 0.75f);
  // A scale of zero would keep the -5 to 23 left by the previous strike, but the option overwrites
  // both bounds.
  EXPECT_EQ(Strike(0.0f, 0), 1u);
  // whole value 40 / scale 2 + 0.75 = 20.75 -> 20
  EXPECT_EQ(damage[1].minimum, 20.0f);
  EXPECT_EQ(damage[1].maximum, 20.0f);
  EXPECT_EQ(PlayerSlotOf(1).oneBlowWord, 20);
}

TEST_F(HeroStrikesTest, ImpactVariantsAndTheCarriedSwingsSound) {
  struct Case {
    int32_t heroIndex, option, carry, variant;
  };
  // Each special hero is tried with and without something carried, and index 3 also with another
  // option number. No case uses carry mode 1, because the sound path needs fakes that are
  // installed only further down.
  for (const Case& k : {Case{3, 11, 0, 20}, Case{3, 11, 2, 1}, Case{3, 10, 0, 1}, Case{11, -1, 0, 21}, Case{11, -1, 4, 1},
                        Case{12, 11, 0, 1}}) {
    impacts.clear();
    PlayerSlotOf(1).heroIndex = k.heroIndex;
    option = k.option;
    Hero(hero).carryMode = k.carry;
    Strike(0.0f, 0);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].variant, k.variant) << k.heroIndex << " " << k.carry;
  }

  // Mode 1 leads into the sound path: holder, handle, node, then the carried object at node + 12.
  Hero(hero).carryMode = 1;
  const uint32_t node = Alloc(16);
  carryHandle = Alloc(4);
  PlantU32(carryHandle, node);
  PlantU32(node + 12, 0x0E8000);
  PlantU32(0x2AFA28, 7);
  const uint32_t state = 7u * 0x19660Du + 0x3C6EF35Fu;
  // Only the name the generator will pick is planted. From state 7 that is index 3, twelve bytes
  // into the table.
  PlantU32(0x1E37CC + 4 * ((state >> 16) % 5), 0x0E9000);
  std::vector<std::string> sounds;
  // Accepts a single object address and the expected pair of types; anything else casts to 0.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x162571, [](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
        return o == 0x0E8000 && from == 0x1DCEC4 && to == 0x1E37B0 ? o : 0u;
      });
  // Stands for the lookup beneath FindExpectedSample, which passes the sound pack, the chosen name
  // and a load word of 1.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, 0x1B47DCu);
    EXPECT_EQ(item, 0x0E9000u);
    EXPECT_EQ(load, 1u);
    return 0x0EA000u;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&](uint32_t item, float x, float y, float z, float v) {
    sounds.push_back(std::to_string(item) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                     std::to_string(z) + " " + std::to_string(v));
    return 0;
  });
  Strike(0.0f, 0);
  // The generator advanced exactly one step and was stored back.
  EXPECT_EQ(memory::Load32(0x2AFA28), state);
  // The sound plays at the impact point (10, 23, 2.5) with a volume of 1.
  EXPECT_EQ(sounds, (std::vector<std::string>{std::to_string(0x0EA000) + " 10 23 2.500000 1.000000"}));
  PlantU32(node + 12, 0x0E8004);  // not a carried object of that class: silent
  Strike(0.0f, 0);
  EXPECT_EQ(sounds.size(), 1u);
}

// Exercises the routine that takes its range as arguments, with the option off and on, then with
// unchanged health and with no hit.
TEST_F(HeroStrikesTest, StrikeWithDamageTakesItsOwnRange) {
  const auto strike = [&](float lo, float hi, uint32_t flags) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(kStrikeWithDamageAt, hero, target,
                                                                                         lo, hi, flags, 0x0E7700) & 0xFF;
  };
  EXPECT_EQ(strike(2.5f, 7.5f, 0x10000000), 1u);
  EXPECT_EQ(damage[0].minimum, 2.5f);
  EXPECT_EQ(damage[0].maximum, 7.5f);
  // 0x10000000 is a directed bit, so only bit 0 is added.
  EXPECT_EQ(damage[0].kind, 0x10000001u);
  EXPECT_EQ(damage[0].last, 0x0E7700u);
  // This routine casts no rays.
  EXPECT_TRUE(rays.empty());
  EXPECT_EQ(impacts.size(), 1u);
  EXPECT_EQ(impacts[0].flags, 2u);
  oneBlow = 1;
  EXPECT_EQ(strike(2.5f, 7.5f, 0x00200000), 1u);
  EXPECT_EQ(damage[1].minimum, 20.25f);  // the whole value is not truncated here
  EXPECT_EQ(damage[1].maximum, 20.25f);
  // Bit 21 is not in the directed mask, so bit 26 is added along with bit 0.
  EXPECT_EQ(damage[1].kind, 0x04200001u);
  landing = false;
  EXPECT_EQ(strike(1.0f, 1.0f, 0), 0u);
  applied = 0;
  EXPECT_EQ(strike(1.0f, 1.0f, 0), 0u);
  // Two blows that landed and one that left health unchanged; the last, without a hit, adds none.
  EXPECT_EQ(impacts.size(), 3u);
}

}  // namespace
}  // namespace hero
