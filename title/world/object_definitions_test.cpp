/*
 * Checks the definition readers by planting cells in a fake text database and calling each reader
 * through its guest address. The fixture plants the table and column names, the suffixes and the
 * float constants, and replaces engine routines with fakes that log their arguments. The tests
 * then compare those log lines, or the part and object fields that result. Cells have to be set
 * before the call that reads them. A second fixture adds pack and script loading and also serves
 * the test that runs the readers together.
 */
#include "title/world/object_definitions.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using world_testing::Hex;
using world_testing::Num;
using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

// Gives a test one object named "Crate" at (10, 20, 30) with radius 6 and plants no cells, so a
// reader skips whatever the test does not add with Row or SetCell.
class ObjectDefinitionsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeTextDatabase();
    Key(0x1B4CC8, "objects");
    Key(0x1C1B18, "render");
    Key(0x1C1AF4, "control");
    Key(0x1BA3D0, "none");
    Key(0x1B4CD8, "pack");
    Key(0x1C1B48, "model");
    Key(0x1C1B40, "second");
    Key(0x1C1B84, "script");
    Key(0x1C1B50, "points");
    Key(0x1C1B2C, "blob");
    Key(0x1C1B0C, "tint");
    Key(0x1B9570, "%s%s");
    Key(0x1B9578, "_PK");
    Key(0x1B4B10, "_MD");
    Key(0x1B4B0C, "_SC");
    Key(0x1C1B7C, ".xpr");
    Key(0x1C1B74, ".scr");
    Key(0x1C1B68, "main");
    // With these constants the radius of 6 gives a floor search of 3, and controller distances are
    // multiplied by 4.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4994, 4.0f);
    PlantU32(0x2AFD54, 0x5150000);
    name = AllocString("Crate");
    object = MakeObject(96, name).address;
    Place(object, 10, 20, 30);
    Obj(object).radius = 6;
    // Two different results tell the model from the second item. The comparison is with lower-case
    // text, so a model name that was not lower-cased would get the wrong result.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      const std::string p = memory::ReadGuestCString(pack, 200), i = memory::ReadGuestCString(item, 200);
      Log("item " + p + " " + i + " " + std::to_string(load));
      return i == "crate_md" ? 0x7770000u : 0x8880000u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5D390, [this](uint32_t o, uint32_t model) {
      Log("bounds " + Hex(o) + " " + Hex(model));
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4,
                                                              [this](uint32_t level, float x, float y, float z, float r) {
      Log("floorAt " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
      return -2.5;
    });
  }
  void Row(uint32_t table, uint32_t column, const std::string& value) { SetCell(table, name, column, value); }
  uint32_t name = 0, object = 0;
};

TEST_F(ObjectDefinitionsTest, PropertiesLoadTheItemsBoundsFloorAndShadow) {
  Row(0x1B4CC8, 0x1B4CD8, "Crates");
  Row(0x1B4CC8, 0x1C1B48, "Crate");
  Row(0x1B4CC8, 0x1C1B40, "Lid");
  Row(0x1C1B18, 0x1C1B2C, "1.5");
  Row(0x1C1B18, 0x1C1B0C, "x");
  // A bit set beforehand shows that the flags are merged: 0x10 | 2 | 4 = 0x16. The tint cell holds
  // "x" because its presence alone counts.
  PartOf(object).shadowFlags = 0x10;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCDF6F, object, name);
  // The name buffers taken on the guest stack must be given back by the time the reader returns.
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(Matching("item"), (std::vector<std::string>{"item crates_pk crate_md 1", "item crates_pk lid_sc 1"}));
  EXPECT_EQ(PartOf(object).model, 0x7770000u);
  EXPECT_EQ(PartOf(object).secondItem, 0x8880000u);
  EXPECT_TRUE(Called("bounds " + Hex(object) + " 7770000"));
  EXPECT_TRUE(Called("floorAt 5150000 10 20 30 3"));
  EXPECT_EQ(PartOf(object).floorHeight, -2.5f);
  EXPECT_EQ(PartOf(object).shadowFlags, 0x16);
  EXPECT_EQ(PartOf(object).blobSize, 1.5f);
}

// Without the second item nothing is loaded and the bounds stay; the floor height is still
// set. A blob size of 0.0 sets neither the flag nor the size.
TEST_F(ObjectDefinitionsTest, PropertiesNeedAllThreeNames) {
  Row(0x1B4CC8, 0x1B4CD8, "Crates");
  Row(0x1B4CC8, 0x1C1B48, "Crate");
  Row(0x1C1B18, 0x1C1B2C, "0");
  // Differs from the cell's 0, so the last check can tell an untouched size from one that was set.
  PartOf(object).blobSize = 9;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCDF6F, object, name);
  EXPECT_EQ(Count("item"), 0);
  EXPECT_EQ(Count("bounds"), 0);
  EXPECT_EQ(Count("floorAt"), 1);
  EXPECT_EQ(PartOf(object).shadowFlags, 0);
  EXPECT_EQ(PartOf(object).blobSize, 9.0f);
}

// A formatted name longer than its buffer is refused as a whole: no item is loaded.
TEST_F(ObjectDefinitionsTest, PropertiesRefuseANameThatDoesNotFit) {
  Row(0x1B4CC8, 0x1B4CD8, "Crates");
  // 125 characters and the three of the suffix make 128, which leaves no byte for the closing
  // zero.
  Row(0x1B4CC8, 0x1C1B48, std::string(125, 'm'));
  Row(0x1B4CC8, 0x1C1B40, "Lid");
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCDF6F, object, name);
  EXPECT_EQ(Count("item"), 0);
  EXPECT_EQ(Count("bounds"), 0);
  EXPECT_EQ(Count("floorAt"), 1);
  EXPECT_TRUE(LogContains("does not fit"));
  // 124 characters and the suffix make 127: that still fits.
  Row(0x1B4CC8, 0x1C1B48, std::string(124, 'm'));
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCDF6F, object, name);
  // The first call logged no "item" line, so both lines come from the second.
  EXPECT_EQ(Count("item"), 2);
}

TEST_F(ObjectDefinitionsTest, BehaviourColumnsReachTheirSlotsAndSidesAccumulate) {
  Key(0x1B8B44, "f14");
  Key(0x1B3D88, "radius");
  Key(0x1BD2C4, "i8");
  Key(0x1C1BB4, "kind");
  Key(0x1C1BA8, "i12");
  Key(0x1C1BA0, "side");
  Key(0x1BD18C, "hero");
  Key(0x1C1B9C, "bee");
  Key(0x1C1B90, "sea");
  Row(0x1B4CC8, 0x1B8B44, "2.25");
  Row(0x1B4CC8, 0x1B3D88, "7.5");
  Row(0x1B4CC8, 0x1BD2C4, "-3");
  Row(0x1B4CC8, 0x1C1BB4, "metal");
  Row(0x1B4CC8, 0x1C1BA8, "11");
  std::vector<std::string> kinds;
  Fake<Cdecl, int32_t(uint32_t)>(0x72A7B, [&](uint32_t text) {
    kinds.push_back(memory::ReadGuestCString(text, 50));
    return 17;
  });
  // The mixed case shows that sides are compared without regard to it; the last text matches no
  // side and falls to kSideOther.
  const std::pair<const char*, uint32_t> sides[] = {{"HERO", 8}, {"Bee", 16}, {"sea", 4}, {"anything", 2}};
  for (auto [text, bit] : sides) {
    calls.clear();
    // The mask is set afresh for each side because the reader adds bits, and the sides would
    // otherwise pile up. The low word 0x12345 and the high bit 0x40 must survive.
    Game(object).stateMaskLow = 0x12345;
    Game(object).stateMaskHigh = 0x40;
    Row(0x1B4CC8, 0x1C1BA0, text);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xCF6E2, object, name);
    const std::string o = Hex(object);
    EXPECT_EQ(calls, (std::vector<std::string>{"slot14 " + o + " 2.25", "setRadius " + o + " 7.5", "slot8 " + o + " -3",
                                               "slot10 " + o + " 17", "slot12 " + o + " 11",
                                               "mask " + o + " 12345 " + Hex(0x40 | bit)}))
        << text;
  }
  EXPECT_EQ(kinds.back(), "metal");
  // A second side is added to the first.
  Row(0x1B4CC8, 0x1C1BA0, "hero");
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCF6E2, object, name);
  // The loop ended with 0x40 | 2 = 0x42; the hero bit 8 makes it 0x4A.
  EXPECT_EQ(Game(object).stateMaskHigh, 0x4Au);
}

TEST_F(ObjectDefinitionsTest, ValuePairStartsFull) {
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCE281, object, name);
  EXPECT_TRUE(calls.empty());
  Row(0x1B4CC8, 0x1C1B50, "45.5");
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCE281, object, name);
  EXPECT_EQ(calls, (std::vector<std::string>{"hitPoints.current " + Hex(object) + " 45.5",
                                             "hitPoints.max " + Hex(object) + " 45.5"}));
}

TEST_F(ObjectDefinitionsTest, ControllerParamsAreScaledAndTheViewAngleHalved) {
  const uint32_t columns[] = {0x1C1B00, 0x1C1AE4, 0x1C1AD8, 0x1C1ACC, 0x1C1ABC, 0x1C1AAC, 0x1C1A9C};
  for (uint32_t i = 0; i < 7; ++i) Key(columns[i], "c" + std::to_string(i));
  const char* values[] = {"1.5", "2", "90", "3.25", "0.5", "10", "65"};
  for (uint32_t i = 0; i < 7; ++i) SetCell(0x1C1AF4, name, columns[i], values[i]);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCDCAC, object, name);
  // Distances are multiplied by 4: 1.5 gives 6 and 3.25 gives 13. The angle is 90 * 182 = 16380,
  // halved to 8190. The 65 is passed on unscaled.
  EXPECT_EQ(calls, (std::vector<std::string>{"params.2 6", "params.4 8", "params.6 8190", "params.8 13", "params.12 2",
                                             "params.14 40", "params.18 65"}));
  calls.clear();
  // Emptying the cells leaves a single column, so a call for any other parameter would fail the
  // check.
  cells.clear();
  SetCell(0x1C1AF4, name, columns[2], "-90");
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCDCAC, object, name);
  EXPECT_EQ(calls, std::vector<std::string>{"params.6 -8190"});
}

// Adds fakes for loading packs and scripts, and a script slot whose method table logs the calls
// made on it.
class DefinitionResourcesTest : public ObjectDefinitionsTest {
 protected:
  void SetUp() override {
    ObjectDefinitionsTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t pack) {
      Log("load " + memory::ReadGuestCString(pack, 64));
      return 1u;
    });
    Fake<Cdecl, uint32_t()>(0x698E2, [] { return 0x6660000u; });
    // Table2 runs before scriptSlot has its value. That works because its stubs capture `this` and
    // read the field when they are called.
    scriptSlot = MakeMember(Table2());
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x697A1, [this](uint32_t m, uint32_t s, uint32_t p) {
      Log("script " + Hex(m) + " " + memory::ReadGuestCString(s, 80) + " [" + memory::ReadGuestCString(p, 40) + "]");
      return scriptSlot;
    });
  }
  // Entries 2 and 4 are the ones the reader calls, for the owner and the entry name; the others
  // stay 0.
  uint32_t Table2() {
    return MakeVtable({0, 0,
                       Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t o) {
                         EXPECT_EQ(s, scriptSlot);
                         Log("owner " + Hex(o));
                         return 0u;
                       }),
                       0,
                       Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t e) {
                         EXPECT_EQ(s, scriptSlot);
                         Log("entry " + memory::ReadGuestCString(e, 20));
                         return 0u;
                       })});
  }
  uint32_t scriptSlot = 0;
};

TEST_F(DefinitionResourcesTest, LoadsThePackAndStartsTheScript) {
  Row(0x1B4CC8, 0x1B4CD8, "Town");
  Row(0x1B4CC8, 0x1C1B84, "Crate.SCR");
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCF475, object, name);
  // The whole list is compared, so the order is checked too: pack before script, owner before
  // entry name.
  EXPECT_EQ(calls, (std::vector<std::string>{"load town.xpr", "script.pack " + Hex(object) + " town.xpr",
                                             "script 6660000 crate.scr [town.xpr]",
                                             "owner " + Hex(object), "entry main"}));
  EXPECT_EQ(memory::Load32(Obj(object).script + 4), scriptSlot);
}

// A name already holding its suffix gets none; without a pack the script loads with an empty
// pack name; the null object is passed on as 0.
TEST_F(DefinitionResourcesTest, SuffixOnlyWhenMissingAndTheNullObjectAsZero) {
  // The ".scr" inside "a.scrb" counts as the suffix, so nothing is appended.
  Row(0x1B4CC8, 0x1C1B84, "a.scrb");
  // Makes an object at the null object's own address, so that the reader passes 0 as the owner.
  const uint32_t null = AdoptObject(0x44F340).address;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCF475, null, name);
  EXPECT_EQ(calls, (std::vector<std::string>{"script 6660000 a.scrb []", "owner 0", "entry main"}));
}

TEST_F(DefinitionResourcesTest, NamesThatDoNotFitAreLeftOut) {
  Row(0x1B4CC8, 0x1B4CD8, std::string(28, 'p'));  // 28 + 4 = 32: one too many
  Row(0x1B4CC8, 0x1C1B84, std::string(60, 's'));  // 60 + 4 = 64: one too many
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCF475, object, name);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(LogContains("pack name"));
  EXPECT_TRUE(LogContains("script name"));
  // One character less in each: 27 + 4 = 31 and 59 + 4 = 63 both leave room for the closing zero.
  Row(0x1B4CC8, 0x1B4CD8, std::string(27, 'p'));
  Row(0x1B4CC8, 0x1C1B84, std::string(59, 's'));
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCF475, object, name);
  EXPECT_EQ(Count("load"), 1);
  // The space in "script " keeps the "script.pack" line out of the count.
  EXPECT_EQ(Count("script "), 1);
}

// The readers run in order (their first effects show it), each with the name read again;
// the floor is searched with the radius the object had before the behaviour's radius.
TEST_F(DefinitionResourcesTest, ApplyRunsTheReadersInOrderUnlessTheNameIsEmpty) {
  Key(0x1B3D88, "radius");
  Key(0x1C1B00, "near");
  Row(0x1B4CC8, 0x1B3D88, "7.5");
  Row(0x1B4CC8, 0x1C1B50, "45.5");
  SetCell(0x1C1AF4, name, 0x1C1B00, "1.5");
  Row(0x1B4CC8, 0x1B4CD8, "Town");
  // Logs the comparison and reports equality when the first text is "none".
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [this](uint32_t a, uint32_t b) {
    Log("stricmp " + memory::ReadGuestCString(a, 20) + " " + memory::ReadGuestCString(b, 20));
    return int32_t(memory::ReadGuestCString(a, 20) != "none");
  });
  Call<Cdecl, void(uint32_t)>(0xCF9B2, object);
  const std::string o = Hex(object);
  // The floor search logs 3, half of the old radius 6, although the definition sets 7.5 right
  // after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"stricmp Crate none", "floorAt 5150000 10 20 30 3", "part.floor " + o + " -2.5",
                                             "setRadius " + o + " 7.5", "hitPoints.current " + o + " 45.5",
                                             "hitPoints.max " + o + " 45.5", "params.2 6", "load town.xpr",
                                             "script.pack " + o + " town.xpr"}));
  calls.clear();
  Game(object).name = AllocString("none");
  Call<Cdecl, void(uint32_t)>(0xCF9B2, object);
  // Even a definition without cells would log a floor search, so this single line shows that no
  // reader ran.
  EXPECT_EQ(calls, std::vector<std::string>{"stricmp none none"});
}

}  // namespace
}  // namespace world
