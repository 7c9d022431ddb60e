/*
 * Runs the stat table routines through their guest addresses on one StatTableRef, with the calls
 * they make replaced by fakes. The Load tests need FakeDatabase first: its fakes answer from the
 * set of present stats and record which stats were asked for. The getter tests skip Load, write
 * the name and hero index into the object by hand, and check the recorded query or the returned
 * value.
 */
#include <set>
#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Holds the object under test and the state that the database fakes share with the test bodies.
class StatTablesTest : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    ref = Alloc(sizeof(StatTableRef));
    // The fill byte makes untouched fields visible: whatever still reads 0xAB afterwards was not
    // written by the routine.
    memory::FillGuest(ref, 0xAB, sizeof(StatTableRef));
  }
  // The text database of Load: key records from the keyed lookup, a has-value entry that
  // answers per (table, stat) and the float of the three names.
  void FakeDatabase() {
    // The first word of the fake database points to a table of 15 entries, just enough for slot 14
    // to be the last.
    db = Alloc(16);
    memory::Store32(db, Table(std::vector<uint32_t>(15, 0)));
    SetSlot(db, 14, 0x0F3000);
    // The name's address goes into the first word of the record, so the has-value fake can tell
    // which name each record stands for. The second word is filler.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t name) {
      memory::Store32(record, name);
      memory::Store32(record + 4, 0x77);
      return record;
    });
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    // Also checks that the table key was made from the object's own name field at ref + 4, not
    // from the string given to Load.
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x0F3000, [this](uint32_t self, uint32_t table, uint32_t stat, uint32_t category) {
          EXPECT_EQ(self, db);
          EXPECT_EQ(memory::Load32(category), 0x1BC544u);
          EXPECT_EQ(memory::Load32(table), ref + 4);
          asked.push_back(memory::Load32(stat));
          return uint8_t(present.count(memory::Load32(stat)) ? 1 : 0);
        });
    // The two growths get different values, so a swap of the fields would fail. Both are exact in
    // binary, which allows comparison with plain equality.
    Fake<Cdecl, float(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t table, uint32_t stat, uint32_t category) {
      EXPECT_EQ(table, ref + 4);
      EXPECT_EQ(category, 0x1BC544u);
      return stat == 0x1BD474 ? 0.125f : 0.375f;
    });
  }
  uint8_t Load(const std::string& name) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kStatTableLoadAt, ref, AllocString(name));
  }
  StatTableRef& R() { return memory::Ref<StatTableRef>(ref); }
  uint32_t ref = 0;
  uint32_t db = 0;
  // Stats in the order they were asked for. It is not cleared between loads, so a second Load
  // appends to it.
  std::vector<uint32_t> asked;
  // Stats the fake database claims to have. A test may change it between loads.
  std::set<uint32_t> present;
};

TEST_F(StatTablesTest, ConstructionAndDestructionKeepTheTable) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kStatTableConstructAt, ref)), ref);
  EXPECT_EQ(R().vtable, 0x1BD590u);
  EXPECT_EQ(R().loaded, 0);
  EXPECT_EQ(R().name[0], 0);
  // The second byte keeps the fill, which shows that construction ends the string without clearing
  // the field.
  EXPECT_EQ(uint8_t(R().name[1]), 0xAB);
  // A wrong method table is planted so that its restoration can be seen.
  R().vtable = 0x1234;
  Call<Thiscall, void(uint32_t)>(kStatTableDestructAt, ref);
  EXPECT_EQ(R().vtable, 0x1BD590u);

  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t block) { freed.push_back(block); });
  R().vtable = 0x1234;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kStatTableDeletingDestructorAt, ref, 0)), ref);
  EXPECT_EQ(R().vtable, 0x1BD590u);
  EXPECT_TRUE(freed.empty());
  // Flags 3 has bit 0 set along with another bit, so the free must depend on that bit and not on
  // equality with 1.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kStatTableDeletingDestructorAt, ref, 3);
  EXPECT_EQ(freed, std::vector<uint32_t>{ref});
}

TEST_F(StatTablesTest, LoadKeepsSixtyFourCharactersAndReadsBothGrowths) {
  FakeDatabase();
  present = {0x1BD474, 0x1BD4DC};
  const std::string n64(64, 'q');
  EXPECT_EQ(Load(n64), 1);
  EXPECT_EQ(memory::ReadGuestCString(ref + 4, 100), n64);
  EXPECT_EQ(R().nameEnd, 0);
  EXPECT_EQ(R().loaded, 1);
  EXPECT_EQ(R().energyGrowth, 0.125f);
  EXPECT_EQ(R().valueGrowth, 0.375f);
  // Checked before the later loads, which would add their own entries.
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x1BD474, 0x1BD4DC}));
  EXPECT_EQ(uint8_t(R().heroIndex), 0xAB);

  // The 65th character is dropped and the stored name equals the previous one.
  EXPECT_EQ(Load(n64 + "z"), 1);
  EXPECT_EQ(memory::ReadGuestCString(ref + 4, 100), n64);
  // A short name after a full one: the last byte of the field reads 0 only if the old characters
  // were cleared.
  EXPECT_EQ(Load("short"), 1);
  EXPECT_EQ(memory::ReadGuestCString(ref + 4, 100), "short");
  EXPECT_EQ(memory::Load8(ref + 4 + 63), 0);
}

TEST_F(StatTablesTest, MissingGrowthsReadZero) {
  FakeDatabase();
  present = {0x1BD4DC};
  Load("bolt");
  EXPECT_EQ(R().energyGrowth, 0.0f);
  EXPECT_EQ(R().valueGrowth, 0.375f);
  // The second load has to replace the 0.375 stored by the first with 0, not leave it standing.
  present = {};
  Load("bolt");
  EXPECT_EQ(R().valueGrowth, 0.0f);
}

TEST_F(StatTablesTest, EachGetterQueriesItsStatAtTheLevelKey) {
  struct Case {
    uint32_t at, stat;
  };
  // Pairs of routine address and stat name address. GetValueB is left to its own test because it
  // also rolls for a bonus.
  const Case cases[] = {{0x69B6A, 0x1BD46C}, {0x69B92, 0x1BD48C}, {0x932C4, 0x1BD484}, {0x932EC, 0x1BD494},
                        {0x93314, 0x1BD49C}, {0x9333C, 0x1BD4A4}, {0x93364, 0x1BD4B4}, {0x9338C, 0x1BD4D0},
                        {0x933B4, 0x1BD4EC}, {0x933DC, 0x1BD4F8}, {0x93404, 0x1BD504}, {0x9342C, 0x1BD510},
                        {0x93454, 0x1BD518}, {0x9347C, 0x1BD538}, {0x934A4, 0x1BD548}, {0x934CC, 0x1BD564},
                        {0x934F4, 0x1BD570}, {0x69BBA, 0x1BD4C0}, {0x69C46, 0x1BD57C},
                        {0x714D1, 0x1BD528}};
  Call<Thiscall, uint32_t(uint32_t)>(kStatTableConstructAt, ref);
  // Six bytes: the five letters and the terminator.
  memory::CopyToGuest(ref + 4, "spark", 6);
  R().heroIndex = 9;
  for (const Case& k : cases) {
    // The expected value is the low 12 bits of the stat's address, for example 0x46C = 1132 for
    // the energy cost. These differ between the cases, so a getter that reads another stat returns
    // a wrong number.
    SetStat("spark", k.stat, 4, float(k.stat & 0xFFF));
    queries.clear();
    EXPECT_EQ((Call<Thiscall, float(uint32_t, int32_t)>(k.at, ref, 4)), float(k.stat & 0xFFF)) << std::hex << k.at;
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].ref, ref);
    EXPECT_EQ(queries[0].mode, 0);
    EXPECT_EQ(queries[0].heroIndex, 9);
    EXPECT_EQ(queries[0].table, "spark");
    EXPECT_EQ(queries[0].stat, k.stat);
    EXPECT_EQ(queries[0].key, "level4");
  }
}

TEST_F(StatTablesTest, ValueBTakesTheBonusFactorWhenTheBonusApplies) {
  Call<Thiscall, uint32_t(uint32_t)>(kStatTableConstructAt, ref);
  memory::CopyToGuest(ref + 4, "spark", 6);
  R().heroIndex = 11;
  PlantF32(0x1B4788, 1.5f);
  SetStat("spark", kValueBStat, 2, 10.0f);
  // Captured by reference, so the same fake can grant the bonus and later refuse it.
  bool applies = true;
  std::vector<std::string> bonus;
  Fake<Cdecl, uint8_t(uint8_t, uint32_t, uint32_t, uint32_t)>(
      0x70FEC, [&](uint8_t heroIndex, uint32_t table, uint32_t stat, uint32_t key) {
        bonus.push_back(std::to_string(heroIndex) + " " + memory::ReadGuestCString(table, 20) + " " +
                        std::to_string(stat) + " " + memory::ReadGuestCString(key, 20));
        return uint8_t(applies ? 1 : 0);
      });
  EXPECT_EQ((Call<Thiscall, float(uint32_t, int32_t)>(kStatTableGetValueBAt, ref, 2)), 15.0f);
  // One entry means one roll per call, made with the same table, stat and level key as the value.
  EXPECT_EQ(bonus, std::vector<std::string>{"11 spark " + std::to_string(kValueBStat) + " level2"});
  applies = false;
  EXPECT_EQ((Call<Thiscall, float(uint32_t, int32_t)>(kStatTableGetValueBAt, ref, 2)), 10.0f);
}

}  // namespace
}  // namespace powers
