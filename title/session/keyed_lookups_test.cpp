/*
 * Tests the three-key queries of the text database and the fixed-key hero stat against fakes. The
 * fakes for the key lookup, the database and the cast append to one shared call list, so a test
 * checks the answer together with the exact order of the calls behind it. The lookup fake writes
 * the key plus 0x100 into a record, and the database fakes read that word back, which shows that
 * records reach the database and not bare keys. The hero fixture adds a planted hero, player slot
 * and name on top of this.
 */
#include "title/session/keyed_lookups.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The float the stat falls back to. SetUp plants 1.0 here, and the default test plants another
// value to show that it is read at run time.
constexpr uint32_t kLookupsTestOne = 0x1B3D70;
constexpr uint32_t LookupsTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xD00 + k); }

class KeyedLookupsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kLookupsTestOne, 1.0f);
    // Key 1 gives the entry word 0x101. The five bytes written are the word and a 1 behind it.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      calls.push_back("lookup " + std::to_string(key));
      memory::Store32(record, key + 0x100);  // the entry word the singleton knows the key by
      memory::Store8(record + 4, 1);
      return record;
    });
    db = Alloc(16);
    // Slots 9, 10 and 14 answer the float, integer and existence queries. The other slots are 0.
    memory::Store32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, LookupsTestEntry(9), LookupsTestEntry(10), 0, 0, 0,
                                    LookupsTestEntry(14)}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] {
      calls.push_back("instance");
      return db;
    });
    Fake<Thiscall, double(uint32_t, uint32_t, uint32_t, uint32_t)>(LookupsTestEntry(9), [this](uint32_t self, uint32_t a,
                                                                                             uint32_t b, uint32_t cc) {
      Ask("float", self, a, b, cc);
      return floatAnswer;
    });
    Fake<Thiscall, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(LookupsTestEntry(10), [this](uint32_t self,
                                                                                              uint32_t a, uint32_t b,
                                                                                              uint32_t cc) {
      Ask("int", self, a, b, cc);
      return intAnswer;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(LookupsTestEntry(14), [this](uint32_t self,
                                                                                              uint32_t a, uint32_t b,
                                                                                              uint32_t cc) {
      Ask("has", self, a, b, cc);
      return hasAnswer;
    });
    // Loads 64 bits at +80 of the object, so the tests steer the result through the low word they
    // store there.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Load64(o + 80); });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t off, uint32_t from, uint32_t to, uint32_t check) {
          calls.push_back("cast");
          EXPECT_EQ(off, 0);
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(to, 0x1DD738u);
          EXPECT_EQ(check, 0u);
          return castOk ? o : 0u;
        });
  }
  // The database sees the records in key order; each holds its key's entry word.
  void Ask(const std::string& what, uint32_t self, uint32_t a, uint32_t b, uint32_t cc) {
    // The query must get the object that the instance call returned as its this pointer.
    EXPECT_EQ(self, db);
    calls.push_back(what + " " + std::to_string(memory::Load32(a)) + " " + std::to_string(memory::Load32(b)) + " " +
                    std::to_string(memory::Load32(cc)));
  }
  // Builds the line that Ask logs: the keys 1, 2 and 3 asked with "has" give "has 257 258 259".
  static std::string Keys(const char* what, uint32_t k1, uint32_t k2, uint32_t k3) {
    return std::string(what) + " " + std::to_string(k1 + 0x100) + " " + std::to_string(k2 + 0x100) + " " +
           std::to_string(k3 + 0x100);
  }
  static std::vector<std::string> Asked(const char* what, uint32_t k1, uint32_t k2, uint32_t k3) {
    return {"lookup " + std::to_string(k3), "lookup " + std::to_string(k2), "lookup " + std::to_string(k1), "instance",
            Keys(what, k1, k2, k3)};
  }

  std::vector<std::string> calls;
  uint32_t db = 0;
  double floatAnswer = 2.5;
  int32_t intAnswer = 77;
  uint8_t hasAnswer = 1;
  bool castOk = true;
};

TEST_F(KeyedLookupsTest, TheFloatAndIntegerQueriesLookUpTheKeysLastFirstAndAskInKeyOrder) {
  EXPECT_EQ((Call<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x45340, 0x5100u, 0x5200u, 0x5300u)), 2.5);
  EXPECT_EQ(calls, Asked("float", 0x5100, 0x5200, 0x5300));
  calls.clear();
  // Same path as the float query: only the last expected call differs.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, 0x6100u, 0x6200u, 0x6300u)), 77);
  EXPECT_EQ(calls, Asked("int", 0x6100, 0x6200, 0x6300));
  // A missing entry is the database's own answer.
  intAnswer = -1;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, 1u, 2u, 3u)), -1);
}

class HeroStatTest : public KeyedLookupsTest {
 protected:
  void SetUp() override {
    KeyedLookupsTest::SetUp();
    floatAnswer = 3.5;
    hero = Alloc(0x400);
    memory::Store32(hero + 80, 0x100000);
    // With 1 here the stat goes by the second player slot, 184 bytes after the first.
    memory::Store32(hero + 0x368, 1);
    PlantU32(0x44A820 + 184, 3);  // player 1 plays hero 3
    name = AllocString("sable");
    // Hero index 3 reads the pointer 12 bytes into the name table.
    PlantU32(0x1E020C + 4 * 3, name);
  }
  double Stat(uint32_t object) { return Call<Cdecl, double(uint32_t)>(0x46C4E, object); }
  uint32_t hero = 0, name = 0;
};

TEST_F(HeroStatTest, AHeroWithTheRowGetsItsStat) {
  EXPECT_EQ(Stat(hero), 3.5);
  std::vector<std::string> expected{"cast"};
  // The existence query and the float query each look up their three keys anew, so eleven calls
  // are expected: one cast and twice five.
  for (const std::string& s : Asked("has", 0x1B8B30, 0x1B8B44, name)) expected.push_back(s);
  for (const std::string& s : Asked("float", 0x1B8B30, 0x1B8B44, name)) expected.push_back(s);
  EXPECT_EQ(calls, expected);
}

TEST_F(HeroStatTest, EverythingElseGetsTheUnitDefault) {
  PlantF32(kLookupsTestOne, 1.25f);  // the default is read from the image
  // A null object gets the default before any call is made.
  EXPECT_EQ(Stat(0), 1.25);
  EXPECT_TRUE(calls.empty());
  // Sets each bit of the low word except 0x100000, so this one bit decides, and it does so before
  // the cast.
  memory::Store32(hero + 80, 0xFFEFFFFF);
  EXPECT_EQ(Stat(hero), 1.25);
  EXPECT_TRUE(calls.empty());
  memory::Store32(hero + 80, 0x100000);
  // A failed cast answers 0, and the database is then not asked at all.
  castOk = false;
  EXPECT_EQ(Stat(hero), 1.25);
  EXPECT_EQ(calls, std::vector<std::string>{"cast"});
  castOk = true;
  hasAnswer = 0;
  calls.clear();
  EXPECT_EQ(Stat(hero), 1.25);
  EXPECT_EQ(calls.back(), Keys("has", 0x1B8B30, 0x1B8B44, name));  // no float query follows
}

}  // namespace
}  // namespace session
