/*
 * Checks the descriptor base class through its guest entry points: construction, level override,
 * registry lookup, stat loading, energy cost and the activation test. Most tests set up one
 * descriptor with a planted stat table and player slot, then change one input at a time and
 * compare the answer. The fixture's fakes supply the hero's mask, the AI and free-energy answers
 * and the stat values, and record the voice lines and stat queries, so a test can also see what
 * was not asked.
 */
#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

class PowerDescriptorsTest : public PowersTest {
 protected:
  // Answers yes for the type codes 5, 7 and 8 alone, the group whose members may use each other's
  // powers.
  void SetUp() override {
    PowersTest::SetUp();
    Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t code) { return code == 5 || code == 7 || code == 8 ? 1u : 0u; });
  }
  // The id is fixed at 23; the three names follow in the constructor's order, key name first,
  // which is not their order in memory.
  uint32_t Construct(uint32_t at, int32_t heroIndex, uint32_t key, uint32_t b, uint32_t cName) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        kDescriptorConstructAt, at, 23, heroIndex, key, b, cName);
  }
  uint8_t CanActivate(uint32_t d, int32_t level) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(kDescriptorCanActivateAt, d, hero, level);
  }
  int32_t Effective(int32_t level) { return Call<Cdecl, int32_t(int32_t)>(kEffectivePowerLevelAt, level); }
};

TEST_F(PowerDescriptorsTest, ConstructorCopiesNamesAndClearsFlags) {
  const uint32_t d = Alloc(sizeof(PowerDescriptor));
  memory::FillGuest(d, 0xAB, sizeof(PowerDescriptor));
  // Longer than the field, so the copy must stop at 255 characters and still end in a zero.
  const std::string longName(300, 'x');
  EXPECT_EQ(Construct(d, -1, AllocString(longName), AllocString("second"), AllocString("third")), d);
  const PowerDescriptor& p = Descriptor(d);
  EXPECT_EQ(p.vtable, 0x1BA914u);
  EXPECT_EQ(p.id, 23u);
  EXPECT_EQ(p.heroIndex, -1);
  // The names lie at offsets 4, 260 and 516, with the constructor's last name argument in the
  // first field.
  EXPECT_EQ(memory::ReadGuestCString(d + 260, 400), std::string(255, 'x'));
  EXPECT_EQ(memory::ReadGuestCString(d + 516, 400), "second");
  EXPECT_EQ(memory::ReadGuestCString(d + 4, 400), "third");
  EXPECT_EQ(memory::Load8(d + 4 + 200), 0);  // strncpy pads its field
  EXPECT_EQ(p.stats.vtable, 0x1BD590u);
  EXPECT_EQ(p.stats.loaded, 0);
  EXPECT_EQ(p.stats.name[0], 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.flags[i], 0) << i;
  // Still the fill: clearing the flags must not reach this byte.
  EXPECT_EQ(memory::Load8(d + 866), 0xAB);

  // A null name leaves its own field as it was.
  const uint32_t e = Alloc(sizeof(PowerDescriptor));
  memory::FillGuest(e, 0xAB, sizeof(PowerDescriptor));
  Construct(e, 2, AllocString("key"), 0, AllocString("c"));
  EXPECT_EQ(memory::ReadGuestCString(e + 260, 10), "key");
  EXPECT_EQ(memory::ReadGuestCString(e + 4, 10), "c");
  EXPECT_EQ(memory::Load8(e + 516), 0xAB);
  // The last byte of the skipped field, 516 + 255: not even the closing zero is written for a null
  // name.
  EXPECT_EQ(memory::Load8(e + 771), 0xAB);
}

TEST_F(PowerDescriptorsTest, OverrideInOneToFiveReplacesTheLearnedLevel) {
  struct Case {
    int32_t override, learned, expected;
  };
  // Covers both ends of the accepted range, 1 and 5, and the nearest values outside it, 0 and 6.
  // An override of 1 also shows that the level can be lowered, from 4.
  for (const Case& k : {Case{3, 1, 3}, Case{1, 4, 1}, Case{5, 2, 5}, Case{0, 2, 2}, Case{6, 2, 2}, Case{-1, 4, 4}}) {
    PlantU32(0x4176D8, uint32_t(k.override));
    EXPECT_EQ(Effective(k.learned), k.expected) << k.override;
  }
}

TEST_F(PowerDescriptorsTest, RegistryAnswersOnlyItsIds) {
  // Entries 0 and 80 are planted too, so an id just outside the range would answer a non-zero
  // value if the routine looked it up.
  for (uint32_t id = 0; id <= 80; ++id) PlantU32(0x1DF2F8 + 4 * id, 0x5000 + id);
  for (int32_t id : {-1, 0, 80, 1000}) EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kPowerDescriptorByIdAt, id)), 0u) << id;
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kPowerDescriptorByIdAt, 1)), 0x5001u);
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kPowerDescriptorByIdAt, 79)), 0x5000u + 79);
}

TEST_F(PowerDescriptorsTest, LoadStatsNeedsAKeyName) {
  std::vector<std::string> loads;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(kStatTableLoadAt, [&](uint32_t self, uint32_t name) {
    loads.push_back(std::to_string(self) + " " + memory::ReadGuestCString(name, 20));
    return uint8_t(1);
  });
  const uint32_t d = Alloc(sizeof(PowerDescriptor));
  // An index wider than a byte, so the stats can be seen to receive only its low part, 0x0C. The
  // null key name leaves nothing to load, and the loader must not be called.
  Construct(d, 0x10C, 0, 0, 0);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kDescriptorLoadStatsAt, d)), 0);
  EXPECT_TRUE(loads.empty());
  Construct(d, 0x10C, AllocString("frost"), 0, 0);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kDescriptorLoadStatsAt, d)), 1);
  // The loader gets the stat table inside the descriptor, at offset 780, and the key name.
  EXPECT_EQ(loads, std::vector<std::string>{std::to_string(d + 780) + " frost"});
  EXPECT_EQ(Descriptor(d).stats.heroIndex, 0x0C);
}

TEST_F(PowerDescriptorsTest, EnergyCostGrowsWithTheHeroLevelAtTheEffectiveLevel) {
  const uint32_t d = MakeDescriptor(4, "frost", {0, 0, 0, 0});
  Descriptor(d).stats.energyGrowth = 0.25f;
  SetStat("frost", kEnergyCostStat, 2, 8.0f);
  SetStat("frost", kEnergyCostStat, 4, 20.0f);
  Slot().level = 3;  // 8 x (1 + 0.25 x 2)
  EXPECT_EQ((Call<Thiscall, float(uint32_t, int32_t, int32_t)>(kDescriptorEnergyCostAt, d, 2, 1)), 12.0f);
  // The override moves the lookup from power level 2 to 4, while the hero level stays at 3: 20 x
  // 1.5 = 30.
  PlantU32(0x4176D8, 4);
  EXPECT_EQ((Call<Thiscall, float(uint32_t, int32_t, int32_t)>(kDescriptorEnergyCostAt, d, 2, 1)), 30.0f);
  // Without growth the hero level drops out and the stat comes back unchanged.
  Descriptor(d).stats.energyGrowth = 0.0f;
  EXPECT_EQ((Call<Thiscall, float(uint32_t, int32_t, int32_t)>(kDescriptorEnergyCostAt, d, 2, 1)), 20.0f);
}

TEST_F(PowerDescriptorsTest, CanActivateAsksInItsOrder) {
  // One row of the activation table. A row states the whole input, so it does not depend on the
  // one before it; voices is the number of lines the refusal should play.
  struct Case {
    const char* name;
    int32_t ownHero, userHero, state, level;
    bool partner, freeEnergy;
    uint64_t mask;
    uint8_t block;
    float energy;
    uint8_t expected;
    size_t voices;
  };
  const Case cases[] = {
      {"own hero", 4, 4, 0, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"level 0", 4, 4, 0, 0, false, false, 0x100000, 0, 50.0f, 0, 0},
      {"no player bit", 4, 4, 0, 2, false, false, 0xFFFFFFFFFFEFFFFFull, 0, 50.0f, 0, 0},
      {"hero 7 with hero 5's power", 5, 7, 0, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"hero 5 with hero 8's power", 8, 5, 0, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"hero 6 with hero 5's power", 5, 6, 0, 2, false, false, 0x100000, 0, 50.0f, 0, 0},
      {"hero 5 with hero 6's power", 6, 5, 0, 2, false, false, 0x100000, 0, 50.0f, 0, 0},
      {"every hero", -1, 9, 0, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"blocked", 4, 4, 0, 2, false, false, 0x100000, 1, 50.0f, 0, 0},
      {"state 1", 4, 4, 1, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"state 2", 4, 4, 2, 2, false, false, 0x100000, 0, 50.0f, 0, 0},
      {"state 2 under the partner", 4, 4, 2, 2, true, false, 0x100000, 0, 50.0f, 1, 0},
      {"state 6", 4, 4, 6, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"state 7", 4, 4, 7, 2, false, false, 0x100000, 0, 50.0f, 0, 0},
      {"state 8", 4, 4, 8, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"state 16", 4, 4, 16, 2, false, false, 0x100000, 0, 50.0f, 0, 0},
      {"state 17", 4, 4, 17, 2, false, false, 0x100000, 0, 50.0f, 1, 0},
      {"state 40", 4, 4, 40, 2, false, false, 0x100000, 0, 50.0f, 0, 0},
      {"energy equal to the cost", 4, 4, 0, 2, false, false, 0x100000, 0, 12.0f, 1, 0},
      {"too little energy", 4, 4, 0, 2, false, false, 0x100000, 0, 11.5f, 0, 1},
      {"too little energy under the partner", 4, 4, 0, 2, true, false, 0x100000, 0, 11.5f, 0, 0},
      {"free energy", 4, 4, 0, 2, false, true, 0x100000, 0, 0.0f, 1, 0},
  };
  // The cost slot of the planted table holds the real cost routine, so the energy rows run the
  // true calculation.
  const uint32_t d = MakeDescriptor(4, "frost", {0, 0, 0, kDescriptorEnergyCostAt});
  SetStat("frost", kEnergyCostStat, 2, 12.0f);
  // At hero level 1 the growth adds nothing, so the cost is exactly 12 and the rows with 12.0 and
  // 11.5 energy sit on either side of the limit.
  Slot().level = 1;
  for (const Case& k : cases) {
    Descriptor(d).heroIndex = k.ownHero;
    Slot().heroIndex = k.userHero;
    Slot().energy = k.energy;
    Hero().currentState = k.state;
    Hero().flag987 = k.block;
    partner = k.partner;
    freeEnergy = k.freeEnergy;
    heroMask = k.mask;
    // Both lists are emptied for each row; otherwise a voice line or query from an earlier row
    // would be counted again.
    voices.clear();
    queries.clear();
    EXPECT_EQ(CanActivate(d, k.level), k.expected) << k.name;
    ASSERT_EQ(voices.size(), k.voices) << k.name;
    if (k.voices) EXPECT_EQ(voices[0], (std::pair<int32_t, int32_t>{1, 5}));
    if (k.freeEnergy) EXPECT_TRUE(queries.empty()) << "the cost is not even asked";
  }
}

TEST_F(PowerDescriptorsTest, FlagFourAndTheOwnerLock) {
  const uint32_t d = MakeDescriptor(4, "frost", {});
  Descriptor(d).flags[4] = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(kDescriptorTestFlag4At, d, 0)), 0);
  // Any non-zero force answers 1, not the value passed, and does so with the flag clear; a flag of
  // 9 likewise answers 1.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(kDescriptorTestFlag4At, d, 7)), 1);
  Descriptor(d).flags[4] = 9;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(kDescriptorTestFlag4At, d, 0)), 1);
  // Set to all ones so that the zero must be written by the routine and cannot be left over in the
  // register.
  c.eax = 0xFFFFFFFF;
  EXPECT_EQ((Call<Thiscall, int16_t(uint32_t, int32_t)>(kDescriptorOwnerLockAt, d, 3)), 0);
}

}  // namespace
}  // namespace powers
