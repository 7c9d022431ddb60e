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

}  // namespace
}  // namespace script
