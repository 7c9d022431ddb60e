#include "title/world/hero_character_base.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class HeroCharacterBaseTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      memory::Store32(record, 0x50000 + uint32_t(keys.size()));
      keys.push_back(memory::ReadGuestCString(key, 100));
      return record;
    });
    const uint32_t table = Alloc(4 * 8);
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
  memory::StoreF32(entry + 4, -7.75f);
  answer = entry;
  EXPECT_EQ(Lookup(3, key), -7);
  EXPECT_EQ(keys, (std::vector<std::string>{"speed", "run", "~~forest_pack"}));
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x50002, 0x50001, 0x50000, 1}));
  memory::StoreF32(entry + 4, 12.5f);
  EXPECT_EQ(Lookup(3, key), 12);
  memory::Store32(entry, 2);
  EXPECT_EQ(Lookup(3, key), -1);
  answer = 0;
  EXPECT_EQ(Lookup(3, key), -1);
  EXPECT_EQ(c.esp, kStackTop);
}

// A pack name longer than the text holds is cut to 61 characters, keeping the terminator
// inside the 64 bytes.
TEST_F(HeroCharacterBaseTest, LongPackNamesAreCutToTheText) {
  memory::Store32(record, AllocString(std::string(80, 'p')));
  Lookup(3, AllocString("run"));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[2], "~~" + std::string(61, 'p'));
}

}  // namespace
}  // namespace world
