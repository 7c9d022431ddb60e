/*
 * Checks that a failed pack lookup is logged once with its family, kind, pack and item, and that
 * the lookup's own result and arguments pass through unchanged. Fakes at the guest addresses of
 * the lookups record what was asked and find only the name "held", while Named picks the matching
 * lines out of the log. The record of names already logged is static and lasts as long as the
 * process, so tests that share a process also share it. A new test therefore needs a kind, pack
 * and item combination that no other test has used.
 */
#include "title/core/missing_items.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace core {
namespace {

using guest::Cdecl;

class MissingItemsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Replaces the lookup behind FindExpectedPackItem. Each question is noted before it is
    // answered, and any nonzero result counts as found.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t word) {
      asked.push_back("item " + Text(pack) + " " + Text(item) + " " + std::to_string(word));
      return Text(item) == "held" ? 0x6100u : 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t dir, uint32_t name, uint32_t word) {
      asked.push_back("entry " + std::to_string(dir) + " " + Text(name) + " " + std::to_string(word));
      // The result depends on the directory, so a hit also shows that the right one was passed on.
      return Text(name) == "held" ? dir + 4 : 0u;
    });
  }
  static std::string Text(uint32_t at) { return memory::ReadGuestCString(at, 64); }
  // The lines naming items the packs do not hold.
  std::vector<std::string> Named() const {
    std::vector<std::string> out;
    // Keeps only the lines about missing items and cuts whatever the log puts in front of "error:
    // ". A matching line has to contain that text, since substr throws when find returns npos.
    for (const std::string& line : LogLines())
      if (line.find(" holds no ") != std::string::npos) out.push_back(line.substr(line.find("error: ")));
    return out;
  }
  // The lookups in call order, hits and misses alike. It shows that a miss already logged is still
  // looked up again.
  std::vector<std::string> asked;
};

TEST_F(MissingItemsTest, AnItemAPackDoesNotHoldIsNamedOnceByKindPackAndName) {
  const uint32_t pack = AllocString("fe_menus"), other = AllocString("fe_start");
  const uint32_t held = AllocString("held"), movie = AllocString("fe_main.swf");
  EXPECT_EQ(FindExpectedPackItem(c, "front end", "movie", pack, held), 0x6100u);
  EXPECT_EQ(FindExpectedPackItem(c, "front end", "movie", pack, movie), 0u);
  // The same miss again adds no line, because insert finds the key "movie/fe_menus/fe_main.swf"
  // already in the set.
  EXPECT_EQ(FindExpectedPackItem(c, "front end", "movie", pack, movie), 0u);
  EXPECT_EQ(FindExpectedPackItem(c, "front end", "movie", other, movie), 0u);
  // This is logged because the kind differs, giving the key "sample/fe_menus/fe_main.swf". The
  // family is not part of the key, so a new family alone would add no line.
  EXPECT_EQ(FindExpectedPackItem(c, "sounds", "sample", pack, movie), 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"item fe_menus held 1", "item fe_menus fe_main.swf 1",
                                             "item fe_menus fe_main.swf 1", "item fe_start fe_main.swf 1",
                                             "item fe_menus fe_main.swf 1"}));
  EXPECT_EQ(Named(), (std::vector<std::string>{"error: front end: the pack fe_menus holds no movie fe_main.swf\n",
                                               "error: front end: the pack fe_start holds no movie fe_main.swf\n",
                                               "error: sounds: the pack fe_menus holds no sample fe_main.swf\n"}));
}

// The word the asker passes goes to the lookup as it is; the sample, picture, model and
// animation lookups name their kinds.
TEST_F(MissingItemsTest, TheKindsAndTheAskersWordGoToTheLookupAndTheLine) {
  const uint32_t pack = AllocString("arena"), held = AllocString("held"), wall = AllocString("wall.wav");
  EXPECT_EQ(FindExpectedSample(c, "characters", pack, wall, 2), 0u);
  // Without a word of its own the asker passes 1, which is what the fake records for this call.
  EXPECT_EQ(FindExpectedPicture(c, "objects", pack, wall), 0u);
  EXPECT_EQ(FindExpectedModel(c, "hero", pack, wall, 3), 0u);
  EXPECT_EQ(FindExpectedAnimation(c, "powers", pack, wall), 0u);
  EXPECT_EQ(FindExpectedSample(c, "characters", pack, held, 7), 0x6100u);
  EXPECT_EQ(FindExpectedModel(c, "hero", pack, held), 0x6100u);
  EXPECT_EQ(FindExpectedAnimation(c, "powers", pack, held, 5), 0x6100u);
  // An empty name is looked up as it is, and not named.
  EXPECT_EQ(FindExpectedPicture(c, "objects", pack, AllocString("")), 0u);
  // An empty name returns before the set is touched, so neither of the two empty lookups leaves a
  // key or a line.
  EXPECT_EQ(FindExpectedModel(c, "objects", pack, AllocString("")), 0u);
  // The two spaces in the last entries are the empty item name between the pack and the word.
  EXPECT_EQ(asked, (std::vector<std::string>{"item arena wall.wav 2", "item arena wall.wav 1", "item arena wall.wav 3",
                                             "item arena wall.wav 1", "item arena held 7", "item arena held 1",
                                             "item arena held 5", "item arena  1", "item arena  1"}));
  // Pack and item are the same in all four lines; the kind alone keeps their keys apart.
  EXPECT_EQ(Named(), (std::vector<std::string>{"error: characters: the pack arena holds no sample wall.wav\n",
                                               "error: objects: the pack arena holds no picture wall.wav\n",
                                               "error: hero: the pack arena holds no model wall.wav\n",
                                               "error: powers: the pack arena holds no animation wall.wav\n"}));
}

// A cached item is named with the pack and item names its record holds, once however often
// the miss is asked for again; a hit is not named.
TEST_F(MissingItemsTest, ACachedItemThePackDoesNotHoldIsNamedWithTheRecordsNames) {
  std::vector<uint32_t> records;
  uint32_t answer = 0;
  // The fake captures answer by reference, so the test can turn the same record from a miss into a
  // hit between calls.
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x539FA, [&](uint32_t self) {
    records.push_back(self);
    return answer;
  });
  const uint32_t record = Alloc(16);
  // The words at +4 and +8 are the addresses of the pack and item names, which are read only when
  // the getter returns 0.
  memory::Store32(record + 4, AllocString("effects"));
  memory::Store32(record + 8, AllocString("trail.tex"));
  EXPECT_EQ(GetExpectedCachedPackItem(c, "effects", "picture", record), 0u);
  EXPECT_EQ(GetExpectedCachedPackItem(c, "effects", "picture", record), 0u);
  answer = 0x6400;
  EXPECT_EQ(GetExpectedCachedPackItem(c, "effects", "picture", record), 0x6400u);
  // The getter is called each time, also after a logged miss, so an item that turns up later is
  // still returned.
  EXPECT_EQ(records, (std::vector<uint32_t>{record, record, record}));
  EXPECT_EQ(Named(), (std::vector<std::string>{"error: effects: the pack effects holds no picture trail.tex\n"}));
}

// A directory entry is named with the name of the loaded pack whose directory it is, or as
// its pack's when no loaded pack has that directory; no directory at all is not named.
TEST_F(MissingItemsTest, AnEntryADirectoryDoesNotHoldIsNamedWithItsPack) {
  // The fake writes directories in decimal: 0x5A00 appears as 23040 and 0x5C00 as 23552 in the
  // expected list.
  constexpr uint32_t kFirst = 0x5800, kSounds = 0x5A00, kUnlisted = 0x5C00;
  // The search stops at PackCount, so both entries must be counted for the second to be found.
  PackCount = 2;
  memory::WriteGuestCString(kPackTable, "fe_start", 16);
  PackTableEntry(0).data = kFirst;
  // Table entries are 44 bytes apart and start with the name, of which at most 16 bytes are read.
  memory::WriteGuestCString(kPackTable + 44, "fe_sounds", 16);
  PackTableEntry(1).data = kSounds;
  const uint32_t held = AllocString("held"), beep = AllocString("beep");
  EXPECT_EQ(FindExpectedDirectoryEntry(c, "front end", "sample", kSounds, held, 1), kSounds + 4);
  // The directory belongs to the second entry, so the search has to pass over fe_start to reach
  // the right name.
  EXPECT_EQ(FindExpectedDirectoryEntry(c, "front end", "sample", kSounds, beep, 0), 0u);
  // No entry has this directory, so the pack name stays empty. The key "sample//beep" differs from
  // "sample/fe_sounds/beep", and the miss gets a line of its own.
  EXPECT_EQ(FindExpectedDirectoryEntry(c, "front end", "sample", kUnlisted, beep, 1), 0u);
  // Directory 0 still goes to the lookup, but the function returns before it searches the table or
  // logs.
  EXPECT_EQ(FindExpectedDirectoryEntry(c, "front end", "sample", 0, beep, 1), 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"entry 23040 held 1", "entry 23040 beep 0", "entry 23552 beep 1",
                                             "entry 0 beep 1"}));
  EXPECT_EQ(Named(), (std::vector<std::string>{"error: front end: the pack fe_sounds holds no sample beep\n",
                                               "error: front end: its pack holds no sample beep\n"}));
}

}  // namespace
}  // namespace core
