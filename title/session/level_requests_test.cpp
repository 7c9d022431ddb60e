/*
 * Runs the level routines through their guest addresses and checks the bytes they leave in guest
 * memory and the calls they make. SetUp plants the strings and the group list, then puts fakes in
 * place of the outside routines; these answer from table, statusFlag and fadeLevel and record into
 * changes and calls. A test typically sets the two level names with Levels, makes the call and
 * reads the records. Both records grow through a test, so one with several steps indexes into
 * changes or clears calls in between.
 */
#include "title/session/level_requests.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;

// The level table as the test's text database holds it: (level, column) -> text.
class LevelRequestsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantString(0x1B4EC8, "levels");
    PlantString(0x1B8B74, "%d %d");
    PlantString(0x1B4A8C, "frontend");
    PlantString(0x1B8A8C, "grp_%s");
    PlantString(0x1B8A98, "default");
    // The position gives the entry variant: caves 0, forest 1, town 2. The closing 0 ends the
    // routines' loops.
    groups = {AllocString("caves"), AllocString("forest"), AllocString("town"), 0};
    for (size_t k = 0; k < groups.size(); ++k) PlantU32(0x1DE56C + 4 * uint32_t(k), groups[k]);
    // Both answers are nonzero and differ in the low byte alone, so code that tested the whole
    // value would find an entry everywhere.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1F040, [this](uint32_t k1, uint32_t k2, uint32_t k3) {
      EXPECT_EQ(k1, 0x1B4EC8u);
      return table.count({memory::ReadGuestCString(k2, 32), k3}) ? 0x301u : 0x300u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [this](uint32_t k1, uint32_t k2, uint32_t k3) {
      EXPECT_EQ(k1, 0x1B4EC8u);
      const auto it = table.find({memory::ReadGuestCString(k2, 32), k3});
      return it == table.end() ? 0u : AllocString(it->second);
    });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return statusFlag; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x1B090, [this](uint32_t a, uint32_t b, uint32_t name, uint32_t entry, uint32_t ta, uint32_t tb) {
          EXPECT_EQ(memory::Load8(0x2AE0D0), 0);  // the level-change byte follows the setter
          changes.push_back({a, b, memory::ReadGuestCString(name, 32), memory::ReadGuestCString(entry, 32),
                             ta ? memory::ReadGuestCString(ta, 32) : "(none)",
                             tb ? memory::ReadGuestCString(tb, 32) : "(none)"});
        });
    Fake<Cdecl, int32_t(int32_t)>(0x4B1BC, [this](int32_t step) {
      EXPECT_EQ(step, 4);
      return fadeLevel;
    });
    // The gamma, unregister, load and read-error fakes write to one list, so a single comparison
    // checks their order and that nothing else was recorded.
    Fake<Cdecl, void(int32_t)>(0x3A06C, [this](int32_t level) { calls.push_back("gamma " + std::to_string(level)); });
    Fake<Cdecl, void(uint32_t)>(0x3A95E, [this](uint32_t handler) {
      calls.push_back("unregister " + std::to_string(handler));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      calls.push_back("load " + memory::ReadGuestCString(name, 64));
      return 0x9000u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1FC62, [this](uint32_t force, uint32_t name) {
      calls.push_back("read error " + std::to_string(force) + " " + memory::ReadGuestCString(name, 64));
    });
  }

  // Holds copies of the texts, since the name handed over by CheckRequest lies in a stack frame
  // that is gone once the call returns.
  struct Change {
    uint32_t first, second;
    std::string name, entry, textA, textB;
  };
  // The two names are neighbours of 9 bytes each, 0x2C44D0 + 9 = 0x2C44D9, so a name has at most 8
  // characters and its zero.
  void Levels(const std::string& requested, const std::string& current) {
    memory::WriteGuestCString(0x2C44D0, requested, 9);
    memory::WriteGuestCString(0x2C44D9, current, 9);
  }
  uint8_t Process() { return Call<Cdecl, uint8_t()>(0x46DF1); }
  std::string Requested() const { return memory::ReadGuestCString(0x2C44D0, 9); }

  // The column half of the key is the address of the column's text, not the text itself. Text B is
  // absent for both levels and text A for lvl1, which gives the "(none)" results.
  std::map<std::pair<std::string, uint32_t>, std::string> table = {
      {{"lvl2", 0x1B8B7C}, "3 7"}, {{"lvl2", 0x1B8B60}, "north gate"}, {{"lvl2", 0x1B8B54}, "intro"},
      {{"lvl1", 0x1B8B7C}, "1 2"}, {{"lvl1", 0x1B8B60}, "south"},
  };
  std::vector<uint32_t> groups;
  uint8_t statusFlag = 0;
  int32_t fadeLevel = 0;
  std::vector<Change> changes;
  std::vector<std::string> calls;
};

TEST_F(LevelRequestsTest, ARequestStartsALevelChangeWithTheTablesValues) {
  Levels("lvl2", "lvl1");
  memory::Store8(0x2C3025, 1);
  // Starts at 0 so that the fake can check it is still 0 during the setup call, and the test that
  // it is 1 afterwards.
  memory::Store8(0x2AE0D0, 0);
  EXPECT_EQ(Process(), 1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, 3u);
  EXPECT_EQ(changes[0].second, 7u);
  EXPECT_EQ(changes[0].name, "lvl2");
  EXPECT_EQ(changes[0].entry, "north gate");
  EXPECT_EQ(changes[0].textA, "intro");
  EXPECT_EQ(changes[0].textB, "(none)");
  EXPECT_EQ(Requested(), "");
  EXPECT_EQ(memory::Load8(0x2AE0D0), 1);
  EXPECT_EQ(memory::Load8(0x2C3025), 0);
  // Text B alone: A goes as none, B as its text.
  table[{"lvl1", 0x1B8B4C}] = "outro";
  // The reload flag is 0 by now; the request passes because the two names differ.
  Levels("lvl1", "lvl2");
  memory::Store8(0x2AE0D0, 0);
  EXPECT_EQ(Process(), 1);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].first, 1u);
  EXPECT_EQ(changes[1].second, 2u);
  EXPECT_EQ(changes[1].entry, "south");
  EXPECT_EQ(changes[1].textA, "(none)");
  EXPECT_EQ(changes[1].textB, "outro");
}

TEST_F(LevelRequestsTest, TheCurrentLevelIsStartedAgainOnlyWithTheReloadFlag) {
  Levels("lvl1", "lvl1");
  EXPECT_EQ(Process(), 0);
  EXPECT_EQ(Requested(), "lvl1");
  EXPECT_TRUE(changes.empty());
  // The refused name is still pending, so setting the flag is enough and Levels is not called
  // again.
  memory::Store8(0x2C3025, 1);
  EXPECT_EQ(Process(), 1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].entry, "south");
  EXPECT_EQ(changes[0].textA, "(none)");
}

TEST_F(LevelRequestsTest, RequestsThatCannotStartStayPendingAndTheReloadFlagIsClearedAnyway) {
  struct Case {
    std::string requested, current;
    uint8_t status;
  };
  // Each case stops at a different check: no name, a busy save, a level without a start entry, and
  // a current level that takes no requests. The reload flag is set each time, so the same-name
  // check is never the cause.
  for (const Case& k : {Case{"", "lvl1", 0}, Case{"lvl2", "lvl1", 1}, Case{"lvl9", "lvl1", 0},
                        Case{"lvl2", "frontend", 0}}) {
    Levels(k.requested, k.current);
    statusFlag = k.status;
    memory::Store8(0x2C3025, 1);
    EXPECT_EQ(Process(), 0) << k.requested;
    EXPECT_EQ(Requested(), k.requested);
    EXPECT_EQ(memory::Load8(0x2C3025), 0);
  }
  EXPECT_TRUE(changes.empty());
}

TEST_F(LevelRequestsTest, ALevelChangePassesItsWordsOnAndRaisesTheChangeByte) {
  memory::Store8(0x2AE0D0, 0);
  // lvl5 is not in the table: this routine passes its arguments on without looking anything up.
  const uint32_t name = AllocString("lvl5"), entry = AllocString("e"), a = AllocString("a"), b = AllocString("b");
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x459AF, 11, 12, name, entry, a, b);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, 11u);
  EXPECT_EQ(changes[0].second, 12u);
  EXPECT_EQ(changes[0].name, "lvl5");
  EXPECT_EQ(changes[0].textB, "b");
  EXPECT_EQ(memory::Load8(0x2AE0D0), 1);
}

TEST_F(LevelRequestsTest, TheRestartFadesOutAsksForTheCurrentLevelAndWaitsForItToBeTaken) {
  Levels("", "lvl1");
  memory::Store8(0x2C2F42, 0);
  // 0x7C is one step of 4 short of 0x80, so the state must stay 0.
  fadeLevel = 0x7C;
  Call<Cdecl, void()>(0x45E98);
  EXPECT_EQ(memory::Load8(0x2C2F42), 0);
  fadeLevel = 0x80;
  Call<Cdecl, void()>(0x45E98);
  EXPECT_EQ(memory::Load8(0x2C2F42), 1);
  Call<Cdecl, void()>(0x45E98);
  EXPECT_EQ(memory::Load8(0x2C2F42), 2);
  EXPECT_EQ(Requested(), "lvl1");
  EXPECT_EQ(memory::Load8(0x2C4AA0), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"gamma 8"});
  // The name has not been taken yet, so this call changes nothing.
  Call<Cdecl, void()>(0x45E98);
  EXPECT_EQ(memory::Load8(0x2C4AA0), 1);
  // Stands in for CheckRequest, which empties the name when it takes a request.
  memory::Store8(0x2C44D0, 0);
  Call<Cdecl, void()>(0x45E98);
  EXPECT_EQ(memory::Load8(0x2C4AA0), 0);
  EXPECT_EQ(memory::Load8(0x2C2F42), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"gamma 8", "unregister " + std::to_string(0x45E98)}));
  calls.clear();
  // A value outside the three states must do nothing, not even unregister.
  memory::Store8(0x2C2F42, 3);
  Call<Cdecl, void()>(0x45E98);
  EXPECT_TRUE(calls.empty());
}

TEST_F(LevelRequestsTest, ALevelLoadsOnePackPerNamedGroupInTheListsOrder) {
  Levels("", "lvl1");
  Call<Cdecl, void()>(0x461AB);
  EXPECT_EQ(calls, std::vector<std::string>{"load default"});
  calls.clear();
  // The text names the groups in reverse, which shows that the list sets the load order.
  table[{"lvl1", 0x1B8AA4}] = "town forest caves";
  Call<Cdecl, void()>(0x461AB);
  EXPECT_EQ(calls, (std::vector<std::string>{"load grp_caves", "load grp_forest", "load grp_town"}));
  // A group the text does not name is not loaded.
  calls.clear();
  table[{"lvl1", 0x1B8AA4}] = "town caves";
  Call<Cdecl, void()>(0x461AB);
  EXPECT_EQ(calls, (std::vector<std::string>{"load grp_caves", "load grp_town"}));
}

TEST_F(LevelRequestsTest, APackNameThatDoesNotFitStopsAsAMissingPackDoes) {
  Levels("", "lvl1");
  table[{"lvl1", 0x1B8AA4}] = "forest" + std::string(40, 'x');
  // "grp_" and the 46-character name make 50 characters for a 32-byte buffer. The 31 that fit are
  // "grp_forest" and 21 of the x's, as expected below.
  groups = {AllocString("forest" + std::string(40, 'x')), 0};
  // Only the first two list entries are overwritten; the new 0 at index 1 keeps the old third name
  // out of reach.
  for (size_t k = 0; k < groups.size(); ++k) PlantU32(0x1DE56C + 4 * uint32_t(k), groups[k]);
  Call<Cdecl, void()>(0x461AB);
  // A single record means that the read error came without a load attempt.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "read error 1 grp_forest" + std::string(21, 'x'));
  EXPECT_TRUE(LogContains("does not fit"));
}

TEST_F(LevelRequestsTest, APlayersEntryVariantIsTheFirstGroupThatBeginsItsText) {
  Levels("", "lvl1");
  struct Case {
    std::string text;
    uint8_t variant;
  };
  // The empty text has an address of its own, so it does not fall back to the level's text and
  // ends at 8.
  for (const Case& k : {Case{"forest_b", 1}, Case{"caves", 0}, Case{"town", 2}, Case{"xforest", 8}, Case{"", 8}}) {
    // 0x55 is no valid result, so an 8 found afterwards was written by the call.
    memory::Store8(0x2C2F09, 0x55);
    Call<Cdecl, void(int32_t, uint32_t)>(0x46247, 1, AllocString(k.text));
    EXPECT_EQ(memory::Load8(0x2C2F09), k.variant) << k.text;
  }
  // Without a text the level's own group text is taken; without one the variant stays 8.
  memory::Store8(0x2C2F08, 0x55);
  Call<Cdecl, void(int32_t, uint32_t)>(0x46247, 0, 0);
  EXPECT_EQ(memory::Load8(0x2C2F08), 8);
  // "townhall" begins with "town", so the fallback gives index 2.
  table[{"lvl1", 0x1B8AA4}] = "townhall";
  Call<Cdecl, void(int32_t, uint32_t)>(0x46247, 0, 0);
  EXPECT_EQ(memory::Load8(0x2C2F08), 2);
}

}  // namespace
}  // namespace session
