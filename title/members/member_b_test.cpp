#include "title/members/member_b.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class MemberBTest : public MembersTest {};

TEST_F(MemberBTest, ConstructionTakesTheFallProduct) {
  PlantF32(0x1DE2A4, -9.5f);
  PlantF32(0x1BD248, 0.25f);
  const uint32_t b = Filled(24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105890, b)), b);
  const MemberB& m = memory::Ref<MemberB>(b);
  EXPECT_EQ(m.vtable, kMemberBVtable);
  EXPECT_EQ(m.vector.x, 0.0f);
  EXPECT_EQ(m.vector.z, 0.0f);
  EXPECT_EQ(m.fall, -2.375f);
  EXPECT_EQ(m.flags, 0);
  EXPECT_EQ(m.pad21[0], 0xAA);
}

TEST_F(MemberBTest, SetVectorWakesOnlyAResterWithANonZeroVector) {
  FakeStateMask();
  std::vector<uint32_t> woken;
  Fake<Cdecl, void(uint32_t)>(0x5A845, [&](uint32_t o) {
    woken.push_back(o);
    Game(o).stateMaskLow = (Game(o).stateMaskLow & ~0xF0u) | 0x10;
  });
  const uint32_t b = Filled(24);
  const uint32_t v = Alloc(12);
  struct Case {
    uint32_t state;
    math::Vec3f vector;
    uint32_t after;
  };
  for (const Case& k : {Case{0x80, {0, 0, 0}, 0x80}, Case{0x80, {0, 0, 1}, 0x10}, Case{0x40, {0, 0, 1}, 0x40},
                        Case{0x20, {3, 0, 0}, 0x20}}) {
    const uint32_t owner = MakeOwner({});
    Game(owner).stateMaskLow = 0x10000 | k.state;
    memory::Ref<math::Vec3f>(v) = k.vector;
    woken.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x103C4C, b, owner, v);
    EXPECT_EQ(Game(owner).stateMaskLow & 0xF0, k.after);
    EXPECT_EQ(woken.size(), k.after != k.state ? 1u : 0u);
    EXPECT_EQ(memory::Ref<MemberB>(b).vector.z, k.vector.z);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MemberBTest, AddVectorFromAndAccessors) {
  const uint32_t b = Filled(24);
  memory::Ref<MemberB>(b).vector = {1.0f, 2.0f, 3.0f};
  const uint32_t r = Filled(36);
  memory::Ref<math::Vec3f>(r + 20) = {0.5f, -4.0f, 8.0f};
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103C05, b, r);
  const uint32_t out = Filled(12);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103C39, b, out)), out);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 1.5f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).y, -2.0f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).z, 11.0f);
  Call<Thiscall, void(uint32_t, float)>(0x103CAD, b, -0.75f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x103CA9, b)), -0.75);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103CBF, b, 0x306u);
  c.eax = 0xABCDEF00;
  Call<Thiscall, void(uint32_t)>(0x103CBB, b);
  EXPECT_EQ(c.eax, 0xABCDEF06u);
}

}  // namespace
}  // namespace members
