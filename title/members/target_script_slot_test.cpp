#include "title/members/target_script_slot.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class TargetScriptSlotTest : public MembersTest {};

TEST_F(TargetScriptSlotTest, ResetAndModeGroups) {
  Fake<Thiscall, uint32_t(uint32_t)>(0x22B41, [](uint32_t self) {
    memory::Store32(self + 8, 0x7FFFFFFF);
    return self;
  });
  std::vector<uint32_t> assigned;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B9D, [&](uint32_t self, uint32_t source) {
    assigned.push_back(self);
    memory::Store32(self + 8, memory::Load32(source + 8));
    return self;
  });
  const uint32_t s = Filled(92);
  Call<Thiscall, void(uint32_t)>(0x104DCE, s);
  EXPECT_EQ(assigned, (std::vector<uint32_t>{s + 40, s + 60}));
  const TargetScriptSlot& t = memory::Ref<TargetScriptSlot>(s);
  EXPECT_EQ(t.countdown, -1);
  EXPECT_EQ(t.events, 0);
  EXPECT_EQ(t.word88, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104EB0, s)), 34u);
  EXPECT_EQ(memory::Load32(s + 4), 0xAAAAAAAAu);  // the MemberF is not touched
  struct Case {
    uint16_t before;
    uint32_t request;
    uint16_t after;
  };
  for (const Case& k : {Case{34, 4, 36}, Case{34, 0x10, 0x12}, Case{2, 3, 1}, Case{1, 3, 2}, Case{0x22, 0x100, 0x122},
                        Case{0x14, 0x30, 0x24}}) {
    memory::Ref<TargetScriptSlot>(s).mode = k.before;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x104E35, s, k.request);
    EXPECT_EQ(t.mode, k.after) << k.before << " " << k.request;
  }
  EXPECT_EQ(c.esp, kStackTop);
}

class MemberFTest : public MembersTest {};

TEST_F(MemberFTest, MoveFlagsPrecedence) {
  const uint32_t f = Filled(36);
  struct Case {
    uint32_t request;
    uint16_t stored;
  };
  for (const Case& k : {Case{0xB, 0x2}, Case{0x9, 0x1}, Case{0x8, 0x8}, Case{0xF0F, 0xF06}, Case{0x10003, 0x2}}) {
    Call<Thiscall, void(uint32_t, uint32_t)>(0x1047B1, f, k.request);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1047D7, f)), k.stored) << k.request;
  }
}

}  // namespace
}  // namespace members
