#include "title/members/action_controller.h"

#include "title/members/animated_part.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class AnimatedPartTest : public MembersTest {};

TEST_F(AnimatedPartTest, ModeBitsPickThePlayFlags) {
  std::vector<uint32_t> pushed;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
      0x143F9, [&](uint32_t player, uint32_t item, uint32_t flags, float wIn, float, float wOut, float, float) {
        pushed.insert(pushed.end(), {player, item, flags, uint32_t(wIn), uint32_t(wOut)});
      });
  const uint32_t p = Filled(284);
  memory::Ref<AnimatedPart>(p).trackCount = 2;
  memory::Ref<AnimatedPart>(p).capacity = 8;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x104180, p, 0x10000u, 0x7A00u, 0x61u);
  EXPECT_EQ(pushed, (std::vector<uint32_t>{p + 4, 0x7A00, 0x04, 1, 1}));
  pushed.clear();
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x104180, p, 0x120u, 0x7B00u, 0u);
  EXPECT_EQ(pushed, (std::vector<uint32_t>{p + 4, 0x7B00, 0x920, 1, 1}));
  // A full player starts nothing.
  pushed.clear();
  memory::Ref<AnimatedPart>(p).trackCount = 8;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x104180, p, 0u, 0x7B00u, 0x80u);
  EXPECT_TRUE(pushed.empty());
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(AnimatedPartTest, PlayModeFromTheFlagWord) {
  const uint32_t p = Filled(284);
  struct Case {
    uint16_t flags;
    uint32_t mode;
  };
  for (const Case& k : {Case{0x8038, 8}, Case{0x0038, 0x8000}, Case{0x0030, 8}, Case{0x0008, 16}, Case{0x0018, 32}}) {
    memory::Ref<AnimatedPart>(p).playFlags = k.flags;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1042B7, p)), k.mode) << k.flags;
  }
}

class ActionControllerTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    a = Filled(56);
    const uint32_t request = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
        [this](uint32_t, uint32_t o, uint32_t code) { requests.push_back({o, code}); });
    const uint32_t active = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t self) { return self + 8; });
    memory::Store32(a, MakeVtable({0, 0, 0, 0, 0, request, 0, 0, 0, active}));
    memory::Store32(a + 16, 0x7FFFFFFF);
    memory::Store32(a + 36, 0x7FFFFFFF);
  }
  uint32_t a = 0;
  std::vector<std::pair<uint32_t, uint32_t>> requests;
};

TEST_F(ActionControllerTest, HitsRequestAReaction) {
  const uint32_t victim = MakeOwner({}), attacker = MakeOwner({});
  const uint32_t h = Filled(36);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, h, victim);
  struct Case {
    uint32_t flags;
    bool attacked;
    int32_t code;  // -1: none
  };
  for (const Case& k : {Case{0x24000000, true, 16}, Case{0x40000000, true, -1}, Case{0x14000000, true, 15},
                        Case{0x0C000000, true, 14}, Case{0x04000000, true, 13}, Case{0x24000000, false, 13},
                        Case{0x20000000, false, -1}, Case{0x83FFFFFF, true, -1}}) {
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, h + 4, k.attacked ? attacker : 0u);
    memory::Store32(h + 16, k.flags);
    requests.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x104925, a, h);
    if (k.code < 0) {
      EXPECT_TRUE(requests.empty()) << std::hex << k.flags;
    } else {
      ASSERT_EQ(requests.size(), 1u) << std::hex << k.flags;
      EXPECT_EQ(requests[0], std::make_pair(victim, uint32_t(k.code)));
    }
  }
}

TEST_F(ActionControllerTest, QueueIgnoredInModeEighteen) {
  std::vector<std::pair<uint32_t, uint32_t>> assigned;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6773, [&](uint32_t self, uint32_t source) {
    assigned.push_back({self, source});
    return self;
  });
  const uint32_t part = Alloc(8);
  memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t) { return 0xABCD1234u; })}));
  memory::Store32(a + 4, part);
  memory::Store8(a + 24, 18);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104991, a, 0x6000u);
  EXPECT_TRUE(assigned.empty());
  EXPECT_EQ(memory::Load16(a + 40), 0xAAAA);
  memory::Store8(a + 24, 17);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104991, a, 0x6000u);
  ASSERT_EQ(assigned.size(), 1u);
  EXPECT_EQ(assigned[0], std::make_pair(a + 28, 0x6000u));
  EXPECT_EQ(memory::Load16(a + 40), 0x1234);
}

}  // namespace
}  // namespace members
