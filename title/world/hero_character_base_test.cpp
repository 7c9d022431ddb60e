/*
 * Runs the hero character's base routines at their guest addresses, with the routines they call
 * replaced by fakes and the data they read planted in guest memory. A fixture builds an object as
 * a plain block of bytes, a test stores fields at byte offsets and makes the call, and the result
 * is read back the same way. Fakes append to a shared call log, so a test can check the order of
 * side effects as well as the final fields. The log has to be emptied after the object is built,
 * or setup calls end up in the comparison.
 */
#include "title/world/hero_character_base.h"

#include <map>

#include "title/core/object_system.h"
#include "title/state/frame.h"
#include "title/world/test_hero_character.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::HeroTest;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Fixture for the definition lookup. It stands in for the key routine and the database, so a test
// picks the database's answer and sees the exact keys it was asked for.
class HeroCharacterBaseTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Each key gets a token in place of a real one: 0x50000 plus the number of keys seen so far.
    // The first becomes 0x50000 and the third 0x50002, which lets the database stub show which key
    // arrived in which argument.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      memory::Store32(record, 0x50000 + uint32_t(keys.size()));
      keys.push_back(memory::ReadGuestCString(key, 100));
      return record;
    });
    const uint32_t table = Alloc(4 * 8);
    // Byte 16 is slot 4 with four-byte slots, the one the lookup calls. The stub receives pointers
    // to the keys, so it loads the tokens while the call is running.
    memory::Store32(table + 16, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                                    [this](uint32_t, uint32_t t, uint32_t b, uint32_t a, uint32_t one) {
                                      asked = {memory::Load32(t), memory::Load32(b), memory::Load32(a), one};
                                      return answer;
                                    }));
    const uint32_t db = Alloc(8);
    memory::Store32(db, table);
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    PlantU32(0x1E54AC + 4 * 3, AllocString("speed"));
    object = Alloc(868);
    record = Alloc(16);
    memory::Store32(object + 608, record);
  }
  int32_t Lookup(int32_t index, uint32_t key) {
    // Tokens are numbered from the length of this list, so without the clear a second lookup would
    // start at 0x50003.
    keys.clear();
    return Call<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(0xDF18C, object, index, key);
  }
  uint32_t object = 0, record = 0, answer = 0;
  std::vector<std::string> keys;
  std::vector<uint32_t> asked;
};

// The three keys (the index's column key, the given key, "~~" and the pack name) are looked
// up in that order and passed to the database last first; a number entry gives its float
// truncated, anything else -1.
TEST_F(HeroCharacterBaseTest, LookupDefinitionNumberAsksTheDatabase) {
  memory::Store32(record, AllocString("forest_pack"));
  const uint32_t key = AllocString("run");
  const uint32_t entry = Alloc(8);
  memory::Store32(entry, 1);
  // -7.75 tells truncation toward zero from rounding down, which would give -8.
  memory::StoreF32(entry + 4, -7.75f);
  answer = entry;
  EXPECT_EQ(Lookup(3, key), -7);
  EXPECT_EQ(keys, (std::vector<std::string>{"speed", "run", "~~forest_pack"}));
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x50002, 0x50001, 0x50000, 1}));
  memory::StoreF32(entry + 4, 12.5f);
  EXPECT_EQ(Lookup(3, key), 12);
  // The float 12.5 is still in the entry, so the -1 comes from the entry's type word alone.
  memory::Store32(entry, 2);
  EXPECT_EQ(Lookup(3, key), -1);
  answer = 0;
  EXPECT_EQ(Lookup(3, key), -1);
  EXPECT_EQ(c.esp, kStackTop);
}

// A pack name longer than the text holds is cut to 61 characters, keeping the terminator
// inside the 64 bytes.
TEST_F(HeroCharacterBaseTest, LongPackNamesAreCutToTheText) {
  // The two characters of "~~", 61 of the name and the terminator make exactly 64 bytes.
  memory::Store32(record, AllocString(std::string(80, 'p')));
  Lookup(3, AllocString("run"));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[2], "~~" + std::string(61, 'p'));
}


// Fixture for the constructor and destructor. Member constructors log their offset from the
// object, and property reads are answered from the maps ints and texts.
class HeroConstructionTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B59A0, 0.375f);  // turn rate
    PlantF32(0x1B4798, 640.0f);  // search radius
    // The constructor installs its own table at 0x1BA19C, so the test's slots are copied there.
    // Without the copy, a call through that table would not reach the fixture's slots.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(0x1BA19C + 4 * i, memory::Load32(objectTable + 4 * i));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          core::GameObject& g = memory::Ref<core::GameObject>(self);
          // The base leaves its own table word and state bits behind. The constructor is expected
          // to replace the first and add 0x80000 to the second, giving 0x90000 with the high word
          // still 2.
          g.vtable = 0x1B9F3C;
          g.name = name;
          g.properties = props;
          g.position = {x, y, z + 1.5f};  // the base's own placement: the height reference reads it back
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          return self;
        });
    // Makes a fake member constructor that logs the member's offset, so expectations don't depend
    // on where the object was allocated. The label is captured by copy because the temporary
    // string is gone by the time the fake runs.
    auto logged = [this](const std::string& what) {
      return [this, what](uint32_t m) {
        Log(what + " " + Hex(m - self));
        return m;
      };
    };
    Fake<Thiscall, uint32_t(uint32_t)>(0xDF6DA, logged("player"));
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
      Log("handle " + Hex(h - self));
      memory::Store32(h, 0);
      return h;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, logged("partA"));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDF7F1, [this](uint32_t d, uint32_t owner) {
      Log("driver " + Hex(d - self) + " " + std::to_string(owner == self));
      return d;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x108702, logged("owned"));
    Fake<Thiscall, uint32_t(uint32_t)>(0x105890, logged("motion"));
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x59E7A, [this](uint32_t record, uint32_t names) {
      Log("items " + Hex(record) + " " + Hex(names));
    });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) { Log("clear " + Hex(p - self)); });
    Fake<Cdecl, void(uint32_t)>(0xCE528, [this](uint32_t o) { Log("disable " + std::to_string(o == self)); });
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t, uint32_t key, int32_t) {
      // A key not in the map reads as 0, whatever the caller passed as the third argument.
      return ints.count(key) ? ints[key] : 0;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t, uint32_t key, int32_t) {
      // Logged before the answer is chosen, so failed searches show up too and reveal where the
      // constructor stopped looking.
      Log("find " + Hex(key));
      return texts.count(key) ? texts[key] : 0u;
    });
  }
  uint32_t Construct(float health = 80.0f) {
    // self is assigned before the call because the fakes subtract it from the addresses they log.
    self = Alloc(868);
    // With 0xCD in every byte, a field the constructor leaves unwritten fails a check for 0
    // instead of passing by luck.
    memory::FillGuest(self, 0xCD, 868);
    TrackObject(self);
    calls.clear();
    // The heading is passed as 0xFFFF9234 to show that only its low 16 bits, 0x9234, reach the
    // object.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, float, uint32_t,
                                       uint32_t)>(0xDF818, self, 0x3A100, 3.0f, -4.0f, 5.0f, 0xFFFF9234u, 0x3A200,
                                                  health, 0x3A300, 0x3A400)),
              self);
    // A thiscall routine pops its own stack arguments, so a wrong argument count would leave the
    // stack pointer off its starting value.
    EXPECT_EQ(c.esp, kStackTop);
    return self;
  }
  float F(uint32_t o) { return memory::LoadF32(self + o); }
  uint32_t self = 0;
  std::map<uint32_t, int32_t> ints;
  std::map<uint32_t, uint32_t> texts;
};

TEST_F(HeroConstructionTest, ConstructorLaysOutTheFieldsAndMembers) {
  PlantU8(0x2C2F07, 0x41);
  state::GameTick = 0x1234567;
  Construct();
  // The base runs first, then the members in rising offset order, and only then the remaining
  // steps. With no texts set, the last four searches all fail, so each of the keys is tried.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "base 3A100 3 -4 5 3A300", "player A4", "handle 1B0", "handle 1B4", "handle 204",
                       "partA 268", "driver 298 1", "owned 340", "motion 34C", "items 3A200 3A400", "clear A4",
                       "mask " + Hex(self) + " 90000 2", "find 1C3974", "find 1C396C", "find 1C3964", "find 1C395C"}));
  EXPECT_EQ(memory::Load32(self), 0x1BA19Cu);
  EXPECT_EQ(memory::Load32(self + 88), 0x1BA15Cu);
  EXPECT_EQ(memory::Load16(self + 4), 0x9234);
  EXPECT_EQ(memory::Load16(self + 520), 0x9234);
  EXPECT_EQ(F(96), 6.5f);  // the position after the base placed it
  EXPECT_EQ(memory::Load8(self + 104), 0);
  // The rows stored as 0 over the marker bytes, each at its own width.
  for (uint32_t at : {92u, 100u, 108u, 120u, 476u, 508u, 524u, 528u, 532u, 536u}) {
    EXPECT_EQ(memory::Load32(self + at), 0u) << at;
  }
  for (uint32_t at : {132u, 160u, 492u, 514u}) EXPECT_EQ(memory::Load16(self + at), 0u) << at;
  EXPECT_EQ(F(124), 0.0f);
  EXPECT_EQ(F(128), 0.0f);
  EXPECT_EQ(memory::Load16(self + 112), 0xFFFF);
  EXPECT_EQ(memory::Load8(self + 114), 255);
  EXPECT_EQ(F(116), 0.375f);
  // These three copies hold the position as passed in, with z 5.0. Only the height at 96 uses the
  // 6.5 the base produced.
  for (uint32_t at : {136u, 148u, 588u}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(F(at), 3.0f);
    EXPECT_EQ(F(at + 4), -4.0f);
    EXPECT_EQ(F(at + 8), 5.0f);
  }
  EXPECT_EQ(memory::Load16(self + 428), 0);
  EXPECT_EQ(memory::Load32(self + 464), 0u);
  EXPECT_EQ(memory::Load32(self + 468), 0u);
  EXPECT_EQ(memory::Load8(self + 472), 9);
  EXPECT_EQ(memory::Load8(self + 473), 4);
  EXPECT_EQ(F(480), 80.0f);
  EXPECT_EQ(F(484), 80.0f);
  EXPECT_EQ(memory::Load16(self + 488), 1);
  EXPECT_EQ(memory::Load16(self + 490), 8);
  EXPECT_EQ(F(496), 1.0f);
  EXPECT_EQ(memory::Load16(self + 500), 1);
  EXPECT_EQ(memory::Load32(self + 504), 0x1234567u);
  // The object takes the counter's value before the increment: it gets 0x41 and the counter moves
  // on to 0x42.
  EXPECT_EQ(memory::Load8(self + 512), 0x41);
  EXPECT_EQ(memory::Load8(0x2C2F07), 0x42);
  EXPECT_EQ(memory::Load8(self + 513), 0);
  EXPECT_EQ(memory::Load32(self + 576), 0u);
  EXPECT_EQ(memory::Load16(self + 580), 300);
  EXPECT_EQ(memory::Load16(self + 582), 500);
  EXPECT_EQ(memory::Load16(self + 584), 0x4000);
  EXPECT_EQ(F(600), 640.0f);
  EXPECT_EQ(memory::Load16(self + 604), 600);
  EXPECT_EQ(memory::Load32(self + 608), 0x3A200u);
}

// The stagger byte counts every construction and wraps: the 257th object shares the first's.
TEST_F(HeroConstructionTest, TheStaggerByteWrapsAfter256Objects) {
  // Starting near the top makes the wrap happen early: the first object gets 0xFE, the second
  // 0xFF, the third 0. After 257 constructions the counter has moved on by 257, which is 1 in a
  // byte, so it reads 0xFF.
  PlantU8(0x2C2F07, 0xFE);
  const uint32_t first = Construct();
  for (int i = 1; i < 256; ++i) Construct();
  const uint32_t last = Construct();
  EXPECT_EQ(memory::Load8(first + 512), 0xFE);
  EXPECT_EQ(memory::Load8(last + 512), 0xFE);
  EXPECT_EQ(memory::Load8(0x2C2F07), 0xFF);
}

// Covers what the constructor takes from the properties. A nonzero passive value sets bit 0 of
// byte 513, and a nonzero disabled value sets bit 3 and calls the disable routine. A text under
// 0x1C3974 is stored at 576 and adds state bit 0x8000000. Any of the three mark keys sets flag
// 0x80000, and the search ends at the first one found.
TEST_F(HeroConstructionTest, PropertiesMarkPassiveDisabledTextAndFlags) {
  struct Case {
    int32_t passive, disabled;
    uint32_t text, markKey;
    uint8_t byte513;
    uint32_t stateLow, flags;
    std::vector<std::string> finds;
  } cases[] = {
      {0, 0, 0, 0, 0, 0x90000, 0, {"find 1C3974", "find 1C396C", "find 1C3964", "find 1C395C"}},
      {7, 0, 0, 0x1C396C, 1, 0x90000, 0x80000, {"find 1C3974", "find 1C396C"}},
      {0, 1, 0x3B000, 0x1C3964, 8, 0x8090000, 0x80000, {"find 1C3974", "find 1C396C", "find 1C3964"}},
      {-1, 2, 0, 0x1C395C, 9, 0x90000, 0x80000, {"find 1C3974", "find 1C396C", "find 1C3964", "find 1C395C"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.byte513);
    // The maps outlive Construct, so each row replaces or clears them to keep the previous row's
    // properties out.
    ints = {{0x1C3980, k.passive}, {0x1BA3C8, k.disabled}};
    texts.clear();
    if (k.text) texts[0x1C3974] = k.text;
    if (k.markKey) texts[k.markKey] = 0x3B100;
    Construct();
    EXPECT_EQ(memory::Load8(self + 513), k.byte513);
    EXPECT_EQ(memory::Load32(self + 576), k.text);
    EXPECT_EQ(Game(self).stateMaskLow, k.stateLow);
    EXPECT_EQ(memory::Load32(self + 464), k.flags);
    EXPECT_EQ(Matching("find"), k.finds);
    EXPECT_EQ(Count("disable 1"), k.disabled ? 1 : 0);
  }
}

// Members are torn down in exactly the reverse of their construction order, with the base last.
TEST_F(HeroConstructionTest, DestructorTearsDownInOrder) {
  Construct();
  Fake<Thiscall, void(uint32_t)>(0x1039B8, [this](uint32_t m) { Log("~motion " + Hex(m - self)); });
  Fake<Thiscall, void(uint32_t)>(0x10871C, [this](uint32_t m) { Log("~owned " + Hex(m - self)); });
  Fake<Thiscall, void(uint32_t)>(0xDED13, [this](uint32_t m) { Log("~driver " + Hex(m - self)); });
  Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t m) { Log("~partA " + Hex(m - self)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
    Log("release " + Hex(h - self));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t)>(0x146F7, [this](uint32_t p) { Log("reset " + Hex(p - self)); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("~base " + std::to_string(o == self)); });
  // Both table words are spoiled first, so finding the right values afterwards proves the
  // destructor writes them itself.
  memory::Store32(self, 0x1111);
  memory::Store32(self + 88, 0x2222);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xDED2D, self);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load32(self), 0x1BA19Cu);
  EXPECT_EQ(memory::Load32(self + 88), 0x1BA15Cu);
  EXPECT_EQ(calls, (std::vector<std::string>{"~motion 34C", "~owned 340", "~driver 298", "~partA 268", "release 204",
                                             "release 1B4", "release 1B0", "reset A4", "~base 1"}));
}


class HeroStateTest : public WorldTest {
 protected:
  uint32_t Hero(float health, float maximum, uint32_t flags, uint8_t passive, uint32_t group) {
    const uint32_t o = MakeObject(868).address;
    memory::StoreF32(o + 480, health);
    memory::StoreF32(o + 484, maximum);
    memory::Store32(o + 464, flags);
    memory::Store8(o + 513, passive);
    PartOf(o).group = group;
    return o;
  }
};

// The record is three words: group, health as a fraction of the maximum, and packed bits. Flag
// 0x8000 becomes bit 0x1, 0x200000 becomes 0x2, 0x2000 becomes 0x4, 0x4000 becomes 0x8, and bit 0
// of the passive byte becomes 0x20. The other flags in these rows are dropped, so 0x2000 | 0x40000
// with passive 0xFF packs to 0x24.
TEST_F(HeroStateTest, SaveStatePacksTheGroupHealthAndKeptFlags) {
  struct Case {
    float health, maximum;
    uint32_t flags;
    uint8_t passive;
    float fraction;
    uint32_t bits;
  } cases[] = {{80.0f, 80.0f, 0, 0, 1.0f, 0},
               {20.0f, 80.0f, 0x8000, 0xFE, 0.25f, 0x1},
               {30.0f, 40.0f, 0x200000 | 0x1, 0x01, 0.75f, 0x22},
               {10.0f, 40.0f, 0x2000 | 0x40000, 0xFF, 0.25f, 0x24},
               {10.0f, 40.0f, 0x4000 | 0x10000, 0, 0.25f, 0x8},
               {40.0f, 40.0f, 0x20E000, 0x09, 1.0f, 0x2F}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    const uint32_t o = Hero(k.health, k.maximum, k.flags, k.passive, 0x5A17);
    const uint32_t out = Alloc(12);
    memory::FillGuest(out, 0xEE, 12);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDF003, o, out)), 12u);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(out), 0x5A17u);
    EXPECT_EQ(memory::LoadF32(out + 4), k.fraction);
    EXPECT_EQ(memory::Load32(out + 8), k.bits);
  }
}

// Saved flags are added, never cleared; the passive bit follows the save either way; a saved
// fraction of 1.0 restores the maximum.
TEST_F(HeroStateTest, RestoreStateAddsFlagsAndScalesTheMaximum) {
  // For instance, flags 0x100 with saved bits 0x4 give 0x2100, and a fraction of 0.25 of the
  // maximum 64 gives health 16. The passive byte changes only in bit 0: 0x08 with saved bit 0x20
  // becomes 0x09, and 0x01 without it becomes 0x00.
  struct Case {
    uint32_t flags, bits;
    uint8_t passive;
    float fraction;
    uint32_t wantFlags;
    uint8_t wantPassive;
    float wantHealth;
  } cases[] = {{0x10, 0x1, 0xFE, 1.0f, 0x8010, 0xFE, 64.0f},
               {0x2000, 0x2, 0xFE, 0.5f, 0x202000, 0xFE, 32.0f},
               {0x100, 0x4, 0x01, 0.25f, 0x2100, 0x00, 16.0f},
               {0x0, 0x8, 0x00, 0.75f, 0x4000, 0x00, 48.0f},
               {0x20E000, 0x0, 0x08, 0.0f, 0x20E000, 0x08, 0.0f},
               {0x1, 0x20, 0x08, 1.0f, 0x1, 0x09, 64.0f},
               {0x1, 0x2F, 0x00, 1.0f, 0x20E001, 0x01, 64.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bits);
    const uint32_t o = Hero(5.0f, 64.0f, k.flags, k.passive, 0x1111);
    const uint32_t in = Alloc(12);
    memory::Store32(in, 0x7B3C);
    memory::StoreF32(in + 4, k.fraction);
    memory::Store32(in + 8, k.bits);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDF0A9, o, in)), 12u);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(PartOf(o).group, 0x7B3Cu);
    EXPECT_EQ(memory::LoadF32(o + 480), k.wantHealth);
    EXPECT_EQ(memory::Load32(o + 464), k.wantFlags);
    EXPECT_EQ(memory::Load8(o + 513), k.wantPassive);
  }
}


// Fixture for the remaining operations. It adds a case-insensitive compare and a property search
// keyed by object and key together, so two objects can carry different texts for the same key.
class HeroOperationsTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      return int32_t(strcasecmp(memory::ReadGuestCString(a, 64).c_str(), memory::ReadGuestCString(b, 64).c_str()));
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t o, uint32_t key, int32_t n) {
      Log("find " + Hex(o) + " " + Hex(key) + " " + std::to_string(n));
      auto it = texts.find({o, key});
      return it == texts.end() ? 0u : it->second;
    });
  }
  uint32_t Named(const std::string& name, uint32_t low = 0x90000) {
    const uint32_t o = MakeHero();
    // An empty name stands for a null name pointer, not a pointer to empty text.
    Game(o).name = name.empty() ? 0 : AllocString(name);
    Game(o).stateMaskLow = low;
    return o;
  }
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> texts;
};

// Ally returns the group bits both high words share, leaving out bit 0, so 0x6 and 0x2 give 0x2.
// Hostile is 1 when no such bit is shared. Both need the other object to carry 0x80000 or 0x100000
// and neither 0x800000 nor 0x8. When both objects carry 0x100000 and the byte at 0x2C3018 is set,
// they are neither hostile nor allied even with a shared group.
TEST_F(HeroOperationsTest, HostileAndAllyFollowStateAndGroupBits) {
  struct Case {
    const char* what;
    uint32_t selfLow, selfHigh, low, high;
    uint8_t separate;
    uint8_t hostile;
    uint32_t ally;
  } cases[] = {
      {"shared group", 0x10, 0x6, 0x80000, 0x2, 0, 0, 0x2},
      {"other group", 0x10, 0x4, 0x100000, 0x8, 0, 1, 0},
      {"not living", 0x10, 0x4, 0x10, 0x8, 0, 0, 0},
      {"gone 0x800000", 0x10, 0x6, 0x880000, 0x2, 0, 0, 0},
      {"gone 0x8", 0x10, 0x4, 0x100008, 0x8, 0, 0, 0},
      {"group bit 0 ignored", 0x10, 0x1, 0x80000, 0x1, 0, 1, 0},
      {"both marked, kept apart", 0x100000, 0x12, 0x100000, 0x10, 1, 0, 0},
      {"both marked, byte clear", 0x100000, 0x12, 0x100000, 0x10, 0, 0, 0x10},
      {"only one marked", 0x10, 0x12, 0x100000, 0x10, 1, 0, 0x10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlantU8(0x2C3018, k.separate);
    const uint32_t self = MakeHero(), other = MakeHero();
    Game(self).stateMaskLow = k.selfLow;
    Game(self).stateMaskHigh = k.selfHigh;
    Game(other).stateMaskLow = k.low;
    Game(other).stateMaskHigh = k.high;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xDEED8, self, other)), k.hostile);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDEF42, self, other)), k.ally);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // The object shares group bit 0x8 with itself, yet both questions answer 0 for itself, as they
  // do for a null object.
  const uint32_t self = MakeHero();
  Game(self).stateMaskLow = 0x180000;
  Game(self).stateMaskHigh = 0x8;
  for (uint32_t other : {0u, self}) {
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xDEED8, self, other)), 0);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDEF42, self, other)), 0u);
  }
}

TEST_F(HeroOperationsTest, SmallOperationsStoreAndReadTheirFields) {
  const uint32_t self = MakeHero();
  memory::Store32(self + 428, 0xABCD0000);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDEDAE, self, 0x12340014u);
  EXPECT_EQ(memory::Load32(self + 428), 0xABCD0014u);
  // 0x7FFFF is cut to its low 16 bits and converted as unsigned: 0xFFFF gives 65535, where a
  // signed reading would give -1.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDF163, self, 0x7FFFFu);
  EXPECT_EQ(memory::LoadF32(self + 600), 65535.0f);
  memory::StoreF32(self + 600, 212.5f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t)>(0xDF15C, self)), 212.5f);
  // 2.5 * 3.3 is 8.25, which truncates to 8. The negative product, -8.25, truncates to -8 and not
  // down to -9.
  PlantF32(0x1DE544, 2.5f);
  PlantF32(0x1B47B0, 3.3f);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0xDF177, self)), 8);
  PlantF32(0x1B47B0, -3.3f);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0xDF177, self)), -8);
  EXPECT_EQ(c.esp, kStackTop);

  // Contact with a marked object sets status bit 1 and keeps the others.
  const uint32_t other = MakeHero();
  memory::Store32(self + 468, 0x101);
  Game(other).stateMaskLow = 0x10;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDEFD6, self, 0xCCCCCCCCu, other);
  EXPECT_EQ(memory::Load32(self + 468), 0x101u);
  Game(other).stateMaskLow = 0x100010;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDEFD6, self, 0xCCCCCCCCu, other);
  EXPECT_EQ(memory::Load32(self + 468), 0x103u);
  EXPECT_EQ(c.esp, kStackTop);
}

// The word is cleared only when the object has its text at 576, the chosen player's hero is set,
// and neither 0x2000 nor 0x4000 is in the flags. The 0x8000 row shows that this flag doesn't block
// it.
TEST_F(HeroOperationsTest, ClearWordForHeroNeedsTextHeroAndClearKeptBits) {
  struct Case {
    uint32_t text, hero, flags;
    int32_t player;
    uint16_t want;
  } cases[] = {{0x3C000, 0x3C100, 0x1, 1, 0},      {0, 0x3C100, 0, 1, 0xBEEF},        {0x3C000, 0, 0, 1, 0xBEEF},
               {0x3C000, 0x3C100, 0x2000, 1, 0xBEEF}, {0x3C000, 0x3C100, 0x4000, 0, 0xBEEF}, {0x3C000, 0x3C100, 0x8000, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    const uint32_t self = MakeHero();
    memory::Store32(self + 576, k.text);
    memory::Store32(self + 464, k.flags);
    // Player records are 184 bytes apart. The other player's entry holds a nonnull hero, so
    // reading the wrong record would clear the word in the row where the chosen hero is null.
    PlantU32(0x44A88C + 184 * uint32_t(k.player), k.hero);
    PlantU32(0x44A88C + 184 * uint32_t(1 - k.player), 0x3C200);
    const uint32_t out = Alloc(4);
    memory::Store32(out, 0x5555BEEF);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xE1136, self, out, k.player)), 0u);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load16(out), k.want);
    EXPECT_EQ(memory::Load16(out + 2), 0x5555);
  }
}

// Kind 2 goes to a listed name, to "paired" with value_a or value_b, or to "other" with value_c.
// Anything else falls back to flag bit 0, which gives kind 1, or to kind 0. An object without
// 0x80000 is kind 0 whatever its name or flag. The kind value follows from the kind: 0, 4 and 10
// for kinds 0, 1 and 2.
TEST_F(HeroOperationsTest, ClassifyCharacterKindAndKindValue) {
  PlantString(0x1C3814, "first");
  PlantString(0x1C3770, "last_listed");
  PlantString(0x1C3764, "paired");
  PlantString(0x1C375C, "value_a");
  PlantString(0x1C3754, "value_b");
  PlantString(0x1C374C, "other");
  PlantString(0x1C3744, "value_c");
  PlantString(0x1C3738, "tail_a");
  PlantString(0x1C372C, "tail_b");
  // Each of these listed names gets a text made from its address's low byte, so 0x1C3794 holds
  // "L94", which the row "l94" then matches.
  for (uint32_t a : {0x1C3808u, 0x1C37F8u, 0x1C37ECu, 0x1C37E4u, 0x1C37D8u, 0x1C37CCu, 0x1C37BCu, 0x1C37B0u, 0x1C37A0u,
                     0x1C3794u, 0x1C3788u, 0x1C377Cu})
    PlantString(a, "L" + Hex(a & 0xFF));
  struct Case {
    std::string name, value;
    uint32_t low, flags;
    int32_t kind, kindValue;
  } cases[] = {
      {"FIRST", "", 0x90000, 0, 2, 10},
      {"Last_Listed", "", 0x80000, 0, 2, 10},
      {"l94", "", 0x80000, 1, 2, 10},
      {"first", "", 0x10000, 1, 0, 0},  // no character bit
      {"paired", "VALUE_A", 0x80000, 0, 2, 10},
      {"paired", "value_b", 0x80000, 0, 2, 10},
      {"paired", "value_c", 0x80000, 1, 1, 4},
      {"paired", "", 0x80000, 0, 0, 0},
      {"other", "value_c", 0x80000, 0, 2, 10},
      {"other", "value_a", 0x80000, 0, 0, 0},
      {"tail_a", "", 0x80000, 0, 2, 10},
      {"TAIL_B", "", 0x80000, 0, 2, 10},
      {"anyone", "", 0x80000, 0x1001, 1, 4},
      {"anyone", "", 0x80000, 0x1000, 0, 0},
      {"", "", 0x80000, 0x3, 1, 4},  // no name: the object's own bit
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " " + k.value);
    const uint32_t o = Named(k.name, k.low);
    memory::Store32(o + 464, k.flags);
    if (!k.value.empty()) texts[{o, 0x1BA3C0}] = AllocString(k.value);
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0xDF22C, o)), k.kind);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0xE11C1, o)), k.kindValue);
  }
}

// A name maps to one music text, given by its address. "pair" needs va or vb and "pair2" needs vc,
// so "pair" with vc finds none. The end routine makes its call for channel 2 only when the
// object's kind has music.
TEST_F(HeroOperationsTest, KindMusicAndItsEnd) {
  const std::pair<uint32_t, std::string> names[] = {{0x1C3770, "m0"}, {0x1C3764, "pair"}, {0x1C374C, "pair2"},
                                                    {0x1C3738, "m4"}, {0x1C38E0, "m5"},   {0x1C38BC, "m6"},
                                                    {0x1C3894, "m7"}, {0x1C3788, "m8"},   {0x1C3854, "m9"},
                                                    {0x1C372C, "m10"}};
  for (const auto& [a, t] : names) PlantString(a, t);
  PlantString(0x1C375C, "va");
  PlantString(0x1C3754, "vb");
  PlantString(0x1C3744, "vc");
  std::vector<std::string> channels;
  Fake<Cdecl, void(uint32_t)>(0x6AE3C, [&](uint32_t ch) { channels.push_back(std::to_string(ch)); });
  struct Case {
    std::string name, value;
    uint32_t music;
  } cases[] = {{"M0", "", 0x1C3940},     {"pair", "VA", 0x1C392C}, {"pair", "vb", 0x1C3918}, {"pair", "vc", 0},
               {"pair2", "vc", 0x1C3904}, {"pair2", "", 0},        {"m4", "", 0x1C38EC},     {"m5", "", 0x1C38CC},
               {"m6", "", 0x1C38A0},      {"m7", "", 0x1C3878},    {"m8", "", 0x1C3860},     {"m9", "", 0x1C383C},
               {"m10", "", 0x1C3820},     {"nobody", "", 0},       {"", "", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " " + k.value);
    const uint32_t o = Named(k.name);
    if (!k.value.empty()) texts[{o, 0x1BA3C0}] = AllocString(k.value);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xDF460, o)), k.music);
    channels.clear();
    Call<Cdecl, void(uint32_t)>(0xDF5FF, o);
    EXPECT_EQ(channels, k.music ? std::vector<std::string>{"2"} : std::vector<std::string>{});
    EXPECT_EQ(c.esp, kStackTop);
  }
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xDF460, 0u)), 0u);
}

// Death clears the kept and waypoint flags, runs the death script with this object as the
// script's object, retires a revived object, and ends its kind's music.
TEST_F(HeroOperationsTest, OnDeathRunsTheScriptAndRetiresRevivedObjects) {
  PlantString(0x1C3770, "boss");
  const uint32_t script = Alloc(8);
  memory::Store32(script, SlotTable({{4, S<uint32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t text) {
                                        Log("script " + Hex(s) + " " + memory::ReadGuestCString(text, 32) + " " +
                                            Hex(core::CurrentScriptObject));
                                        return 0u;
                                      })}}));
  // The routine gets the address of this word, not the script itself, so the test swaps scripts by
  // storing into it.
  const uint32_t slot = Alloc(4);
  Fake<Cdecl, uint32_t()>(0x50AAD, [slot] { return slot; });
  Fake<Cdecl, void(uint32_t)>(0x1603A, [this](uint32_t p) { Log("applyLast " + Hex(p)); });
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  Fake<Cdecl, void(uint32_t)>(0x6AE3C, [this](uint32_t ch) { Log("music " + std::to_string(ch)); });
  // With a null slot the run goes to the object at 0x1DF280, as the revive test also checks, so
  // that one gets the same table.
  PlantU32(0x1DF280, memory::Load32(script));
  for (bool revived : {false, true}) {
    SCOPED_TRACE(revived);
    // The two states differ only in 0x200000, which is what makes the routine retire the object.
    const uint32_t o = Named("boss", revived ? 0x290010 : 0x90010);
    // Starting from all ones shows exactly which flags go: 0xFFFD9FFF is every bit but 0x20000,
    // 0x4000 and 0x2000.
    memory::Store32(o + 464, 0xFFFFFFFF);
    texts[{o, 0x1C39BC}] = AllocString("on_death");
    memory::Store32(slot, revived ? script : 0);
    // A stale value, to show that the global ends at 0 and isn't put back to what it was.
    core::CurrentScriptObject = 0x7777;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xE1925, o);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(o + 464), 0xFFFD9FFFu);
    EXPECT_EQ(core::CurrentScriptObject, 0u);
    const std::string run = "script " + Hex(revived ? script : 0x1DF280) + " on_death " + Hex(o);
    // The script runs before the mask changes. Only then is 0x4000000 added, the member at 164
    // handled and the object retired, with the music ended last.
    if (revived) {
      EXPECT_EQ(calls, (std::vector<std::string>{"find " + Hex(o) + " 1C39BC 0", run,
                                                 "mask " + Hex(o) + " 4290010 2", "applyLast " + Hex(o + 164),
                                                 "retire " + Hex(o), "music 2"}));
    } else {
      EXPECT_EQ(Count("retire"), 0);
      EXPECT_EQ(Count("music 2"), 1);
    }
  }
}

// Revival raises health to the maximum, adds flag 0x200000 and clears state bits 0x800000 and
// 0x200, so 0xA00A10 becomes 0x200810. The optional effect adds two colours and a sound between
// the list change and the mode change, and the revive script runs last in both cases.
TEST_F(HeroOperationsTest, ReviveRestoresHealthAndListStateWithOptionalEffect) {
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
    Log("item " + Hex(pack) + " " + Hex(item) + " " + std::to_string(load));
    return 0x3D000u;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
    Log("sound " + Hex(s) + " " + Hex(e) + " " + Num(v));
    return 1;
  });
  const uint32_t slot = Alloc(4);
  Fake<Cdecl, uint32_t()>(0x50AAD, [slot] { return slot; });
  const uint32_t empty = 0x1DF280;
  PlantU32(empty, SlotTable({{4, S<uint32_t(uint32_t, uint32_t)>([this, empty](uint32_t s, uint32_t text) {
                                EXPECT_EQ(s, empty);
                                Log("script " + memory::ReadGuestCString(text, 32));
                                return 0u;
                              })}}));
  for (uint8_t effect : {0, 1}) {
    SCOPED_TRACE(int(effect));
    const uint32_t o = Named("someone", 0xA00A10);
    memory::Store32(o + 464, 0x1);
    memory::StoreF32(o + 480, -3.0f);
    memory::StoreF32(o + 484, 75.0f);
    texts[{o, 0x1C39C8}] = AllocString("revived");
    calls.clear();
    // Only the low byte of the effect argument counts. The upper bytes are set in both rounds, so
    // a routine testing the full word would show the effect even when it is 0.
    Call<Thiscall, void(uint32_t, uint32_t)>(0xE19BB, o, 0xFFFFFF00u | effect);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::LoadF32(o + 480), 75.0f);
    EXPECT_EQ(memory::Load32(o + 464), 0x200001u);
    std::vector<std::string> want = {"mask " + Hex(o) + " 200810 2", "list10 " + Hex(o)};
    if (effect)
      want.insert(want.end(), {"part.colourA " + Hex(o) + " 32FF8000", "part.colourB " + Hex(o) + " 96FF8000",
                               "item 1B47DC 1C39D8 1",
                               "sound 3D000 " + Hex(o) + " 1"});
    want.insert(want.end(), {"mode " + Hex(o) + " 0", "find " + Hex(o) + " 1C39C8 0", "script revived"});
    EXPECT_EQ(calls, want);
  }
}

}  // namespace
}  // namespace world
