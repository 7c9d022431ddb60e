#include "title/members/simple_parts.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class SimplePartsTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t)>(0xDF6DA, [this](uint32_t p) {
      Log("tracks " + members_testing::Hex(p));
      return p;
    });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) { Log("clear " + members_testing::Hex(p)); });
    Fake<Thiscall, void(uint32_t)>(0x146F7, [this](uint32_t p) { Log("reset " + members_testing::Hex(p)); });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t p) { Log("free " + members_testing::Hex(p)); });
  }
};

TEST_F(SimplePartsTest, ConstructLinksTheControllerToItsPart) {
  const uint32_t p = Filled(300, 0x5C);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10849B, p)), p);
  const SimpleParts& s = memory::Ref<SimpleParts>(p);
  EXPECT_EQ(s.vtable, kSimplePartsVtable);
  EXPECT_EQ(s.part.vtable, kAnimatedPartVtable);
  EXPECT_EQ(s.controller.vtable, kSimpleControllerVtable);
  EXPECT_EQ(s.controller.part, p + 4);
  EXPECT_EQ(memory::Load8(p + 296), 0x5C);
  EXPECT_EQ(calls, (std::vector<std::string>{"tracks " + members_testing::Hex(p + 8),
                                             "clear " + members_testing::Hex(p + 8)}));
}

TEST_F(SimplePartsTest, DestroyKeepsTheControllerLink) {
  const uint32_t p = Filled(296, 0x5C);
  memory::Store32(p + 292, 0x4E1D0);
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    memory::Store32(p, 0x1111);
    memory::Store32(p + 288, 0x2222);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1084C3, p, flags)), p);
    EXPECT_EQ(memory::Load32(p), kSimplePartsVtable);
    EXPECT_EQ(memory::Load32(p + 288), kSimpleControllerVtable);
    EXPECT_EQ(memory::Load32(p + 4), kAnimatedPartVtable);
    EXPECT_EQ(memory::Load32(p + 292), 0x4E1D0u);
    std::vector<std::string> want{"reset " + members_testing::Hex(p + 8)};
    if (flags) want.push_back("free " + members_testing::Hex(p));
    EXPECT_EQ(calls, want) << flags;
  }
  const uint32_t k = Filled(8, 0x5C);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1074AC, k, 3u)), k);
  EXPECT_EQ(memory::Load32(k), kSimpleControllerVtable);
  EXPECT_EQ(memory::Load32(k + 4), 0x5C5C5C5Cu);
  EXPECT_EQ(calls.back(), "free " + members_testing::Hex(k));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105102, p)), kSimplePartsDefaultSettings);
}

TEST_F(SimplePartsTest, StepAdvancesThePartAtTheListRate) {
  const uint32_t list = Alloc(16);
  memory::Store32(list, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    Stub<Thiscall, double(uint32_t)>([list](uint32_t l) {
                                      EXPECT_EQ(l, list);
                                      return 0.625;
                                    })}));
  const uint32_t owner = MakeOwner({{41, list}});
  const uint32_t p = Filled(296, 0x5C);
  std::vector<std::tuple<uint32_t, uint32_t, float>> steps;
  memory::Store32(p + 4, MakeVtable({0, Stub<Thiscall, void(uint32_t, uint32_t, float)>(
                                            [&](uint32_t part, uint32_t record, float rate) {
                                              steps.emplace_back(part, record, rate);
                                            })}));
  const uint32_t record = Alloc(28);
  memory::Store32(record, owner);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x105108, p, record);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], std::make_tuple(p + 4, record, 0.625f));
}

}  // namespace
}  // namespace members
