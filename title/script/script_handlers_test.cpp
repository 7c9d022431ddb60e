#include <strings.h>

#include <string>
#include <vector>

#include "title/math/test_math.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSetFlagAt = 0x13E26;
constexpr uint32_t kSelectAt = 0x13EC3;
constexpr uint32_t kScriptSetFlagAt = 0x13EE9;
constexpr uint32_t kGetHudValueAt = 0x13DF9;
constexpr uint32_t kAddCallbackAt = 0x13C46;
constexpr uint32_t kStricmpAt = 0x164A87;
constexpr uint32_t kFindByNameAt = 0x4F1F7;
constexpr uint32_t kAssignAt = 0x1125C;
constexpr uint32_t kNamesAt = 0x1B4818;
constexpr uint32_t kRegistry = 0x44F6D8;
constexpr uint32_t kCount = 0x44F61C;
constexpr uint32_t kHudList = 0x2C4B78;
constexpr uint32_t kHudName = 0x1B477C;

class ScriptHandlersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kStricmpAt, [](uint32_t a, uint32_t b) {
      return int32_t(strcasecmp(memory::ReadGuestCString(a, 64).c_str(), memory::ReadGuestCString(b, 64).c_str()));
    });
    const char* names[] = {"", "gate", "door", "lift", "bell"};
    for (uint32_t n = 1; n <= 4; ++n) PlantString(kNamesAt + 12 * n, names[n]);
    for (const char* t : {"GATE", "door", "gate", "lamp"}) AddTarget(t);
  }
  void AddTarget(const std::string& name) {
    const uint32_t object = Alloc(704);
    memory::Store32(object + 44, AllocString(name));
    memory::Store8(object + 700, 7);
    const uint32_t entry = Alloc(16);
    memory::Store32(entry + 12, object);
    const uint32_t count = memory::Load32(kCount);
    memory::Store32(kRegistry + 4 * count, entry);
    memory::Store32(kCount, count + 1);
    targets.push_back(object);
  }
  std::vector<uint8_t> Flags() {
    std::vector<uint8_t> f;
    for (uint32_t t : targets) f.push_back(memory::Load8(t + 700));
    return f;
  }
  uint8_t SetFlag(int32_t n, int32_t mode) { return Call<Cdecl, uint8_t(int32_t, int32_t)>(kSetFlagAt, n, mode); }
  uint32_t Block(std::vector<uint32_t> payload, uint32_t flags = 0) {
    const uint32_t b = Alloc(4 * uint32_t(payload.size() + 1));
    memory::Store32(b, uint32_t(4 * payload.size()) | flags);
    for (size_t i = 0; i < payload.size(); ++i) memory::Store32(b + 4 * uint32_t(i + 1), payload[i]);
    return b;
  }
  std::vector<uint32_t> targets;
};

TEST_F(ScriptHandlersTest, NamedTargetFlagsSwitchByNumberAndMode) {
  for (int32_t n : {0, 5, -1}) {  // 5 is the registry count + 1
    EXPECT_EQ(SetFlag(n, 1), 0) << n;
    EXPECT_EQ(Flags(), (std::vector<uint8_t>{7, 7, 7, 7})) << n;
  }
  EXPECT_EQ(SetFlag(1, 0), 1);  // only the first match changes
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 7, 7, 7}));
  EXPECT_EQ(SetFlag(4, 1), 1);  // a name no target has
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 7, 7, 7}));
  EXPECT_EQ(SetFlag(1, -1), 1);  // only the named ones stay flagged
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{1, 0, 1, 0}));
}

TEST_F(ScriptHandlersTest, FlagHandlersCheckTheirBlockSize) {
  const int32_t wrongSize = Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptSetFlagAt, 0u, Block({2}));
  EXPECT_EQ(wrongSize, -1);
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{7, 7, 7, 7}));
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptSetFlagAt, 0u, Block({2, 5}, 3))), 0);
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{7, 1, 7, 7}));
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kScriptSetFlagAt, 0u, Block({9, 0}))), -1);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kSelectAt, 0u, Block({2}))), 0);
  EXPECT_EQ(Flags(), (std::vector<uint8_t>{0, 1, 0, 0}));
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kSelectAt, 0u, Block({2, 0}))), -1);
}

TEST_F(ScriptHandlersTest, HudValueIsTheNamedElementsFloatTruncated) {
  const uint32_t element = Alloc(1616);
  memory::StoreF32(element + 1612, -7.9f);
  uint32_t found = element;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kFindByNameAt, [&](uint32_t list, uint32_t name) {
    EXPECT_EQ(list, kHudList);
    EXPECT_EQ(name, kHudName);
    return found;
  });
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kGetHudValueAt, 0u, Block({}, 3))), -7);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kGetHudValueAt, 0u, Block({1}))), -1);
  found = 0;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kGetHudValueAt, 0u, Block({}))), -1);
}

TEST_F(ScriptHandlersTest, CallbackTakesTheLowestFreeSlotAndAFullPoolDropsIt) {
  const uint32_t manager = Alloc(96 + 22 * 20);
  for (uint32_t k = 0; k < 22; ++k) memory::Store32(manager + 8 + 4 * k, k == 3 || k == 9 ? 0xFFFFFFFFu : 1u);
  std::vector<std::pair<uint32_t, uint32_t>> assigned;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAssignAt, [&](uint32_t self, uint32_t source) {
    assigned.push_back({self, source});
    return self;
  });
  const uint32_t ref = Alloc(20);
  for (int i = 0; i < 3; ++i) Call<Thiscall, void(uint32_t, uint32_t)>(kAddCallbackAt, manager, ref);
  ASSERT_EQ(assigned.size(), 2u);
  EXPECT_EQ(assigned[0].first, manager + 96 + 20 * 3);
  EXPECT_EQ(assigned[1].first, manager + 96 + 20 * 9);
  EXPECT_EQ(assigned[0].second, ref);
  EXPECT_EQ(memory::Load32(manager + 8 + 4 * 9), 1u);
}

// The effect's position is the referred record's three integers; the ten colour and radius words
// follow as floats, then 1.0, the second word scaled, 0 and 0. Without memory nothing is built.
TEST_F(ScriptHandlersTest, EffectRecordsBuildTheEffectAtTheRecordsPosition) {
  PlantF32(0x1B4790, 0.25f);
  const uint32_t record = Alloc(12);
  memory::Store32(record, uint32_t(-40)), memory::Store32(record + 4, 25), memory::Store32(record + 8, 7);
  std::vector<std::pair<uint32_t, int32_t>> asked;
  Fake<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(0x13C5FB, [&](uint32_t module, int32_t at, uint32_t out) {
    asked.emplace_back(module, at);
    memory::Store32(out, record);
    return 0;
  });
  uint32_t allocated = 0x7100;
  std::vector<uint32_t> sizes;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t n) {
    sizes.push_back(n);
    return allocated;
  });
  std::vector<std::vector<float>> built;
  std::vector<uint32_t> selves;
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float, float,
                          float, float, float, uint32_t, uint32_t)>(
      0x402CD, [&](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4, float a5,
                   float a6, float a7, float a8, float a9, float one, float scaled, uint32_t w0, uint32_t w1) {
        selves.push_back(self);
        built.push_back({x, y, z, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, one, scaled, float(w0), float(w1)});
        return self;
      });
  const uint32_t block = Block({0x30, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, uint32_t(-10)});
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x13D07, 0x6600u, block)), 0);
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, int32_t>>{{0x6600u, 0x30}}));
  EXPECT_EQ(sizes, std::vector<uint32_t>{200});
  EXPECT_EQ(selves, std::vector<uint32_t>{0x7100});
  EXPECT_EQ(built, (std::vector<std::vector<float>>{{-40, 25, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, -10, 1.0f, 2.5f, 0, 0}}));
  allocated = 0;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(0x13D07, 0x6600u, block)), 0);
  EXPECT_EQ(built.size(), 1u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace script
