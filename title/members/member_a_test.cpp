/*
 * Calls MemberA's routines by their guest addresses, so the binding and the calling convention are
 * tested along with the results. Each test works on a 48-byte block prefilled with 0xAA, which
 * makes bytes that a routine leaves alone visible. The model's part mask routine is replaced by a
 * fake that records what it was asked, so the tests can tell a recomputed mask from a kept one.
 */
#include "title/members/member_a.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class MemberATest : public MembersTest {};

TEST_F(MemberATest, FreshMemberHasNoModelAndUnitFloat) {
  // Has to be planted before the constructor runs, as the routine reads its 1.0 from this address.
  PlantF32(0x1B3D70, 1.0f);
  const uint32_t a = Filled(48);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1084DF, a)), a);
  const MemberA& m = memory::Ref<MemberA>(a);
  EXPECT_EQ(m.vtable, kMemberAVtable);
  EXPECT_EQ(m.word4, 0xAAAAAAAAu);  // never written
  // OR-ing the words checks them together: one stray bit in any of them makes the result non-zero.
  EXPECT_EQ(m.maskLow | m.maskHigh | m.model | m.word20 | m.variantBits | m.word28 | m.word32, 0u);
  EXPECT_EQ(m.flag36, 0);
  // The flag is stored as one byte; a 32-bit store would have wiped this filler.
  EXPECT_EQ(m.pad37[0], 0xAA);
  EXPECT_EQ(m.float40, 0.0f);
  EXPECT_EQ(m.float44, 1.0f);
  EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(0x1051AA, a)), 0u);

  // Reset keeps the table word; the destructor only stores it.
  memory::FillGuest(a, 0x55, 48);
  // The new filler separates what Reset writes from what Construct had left, so the surviving
  // 0x55555555 proves the table word is untouched.
  Call<Thiscall, void(uint32_t)>(0x105141, a);
  EXPECT_EQ(m.vtable, 0x55555555u);
  EXPECT_EQ(m.float44, 1.0f);
  EXPECT_EQ(m.model | m.variantBits | m.word32, 0u);
  Call<Thiscall, void(uint32_t)>(0x10513A, a);
  EXPECT_EQ(m.vtable, kMemberAVtable);
  EXPECT_EQ(m.float44, 1.0f);
}

TEST_F(MemberATest, ModelAndVariantBitsDriveTheMask) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  // The low word carries the bits asked for, so the stored mask shows which call made it: bits 8
  // give 0x5008, bits 0 give 0x5000.
  Fake<Cdecl, uint64_t(uint32_t, uint32_t)>(0x55E51, [&](uint32_t model, uint32_t bits) {
    asked.push_back({model, bits});
    return (uint64_t(0x1234) << 32) | (0x5000 + bits);
  });
  const uint32_t a = Filled(48);
  Call<Thiscall, uint32_t(uint32_t)>(0x1084DF, a);
  const MemberA& m = memory::Ref<MemberA>(a);

  // Without a model the bits are not kept.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1051CA, a, 0x4u);
  EXPECT_EQ(m.variantBits, 0u);
  EXPECT_TRUE(asked.empty());

  Call<Thiscall, void(uint32_t, uint32_t)>(0x105171, a, 0x7100u);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(0x7100u, 0u));
  EXPECT_EQ(m.model, 0x7100u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1051CA, a, 0x8u);
  EXPECT_EQ(asked.back(), std::make_pair(0x7100u, 0x8u));
  EXPECT_EQ(m.variantBits, 0x8u);
  EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(0x1051AA, a)), 0x0000123400005008ull);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1051C6, a)), 0x8u);

  // A new model shows its plain mask and keeps the stored bits; no model clears the mask.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x105171, a, 0x7200u);
  EXPECT_EQ(asked.back(), std::make_pair(0x7200u, 0u));
  EXPECT_EQ(m.maskLow, 0x5000u);
  EXPECT_EQ(m.variantBits, 0x8u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x105171, a, 0u);
  // Still three calls, two for models and one for bits: clearing the model asks for no mask.
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(m.maskLow | m.maskHigh, 0u);
  EXPECT_EQ(m.variantBits, 0x8u);

  // An explicit mask drops the variant bits.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1051B1, a, 0x11u, 0x22u);
  EXPECT_EQ(m.variantBits, 0u);
  EXPECT_EQ(m.maskLow, 0x11u);
  EXPECT_EQ(m.maskHigh, 0x22u);
}

// The block is not constructed here, since each accessor touches just its own field.
TEST_F(MemberATest, AccessorsAndByteResultKeepsTheRestOfEax) {
  const uint32_t a = Filled(48);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1051A0, a, 0x13579BDFu);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x105234, a, 0x2468ACE0u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1051F6, a, 0x1234567Cu);
  Call<Thiscall, void(uint32_t, float)>(0x105204, a, 2.5f);
  Call<Thiscall, void(uint32_t, float)>(0x105216, a, -7.25f);
  // With Thiscall the callee pops its stack arguments, so a wrong argument count in a binding
  // would leave esp off the top.
  EXPECT_EQ(c.esp, kStackTop);
  const MemberA& m = memory::Ref<MemberA>(a);
  EXPECT_EQ(m.word20, 0x13579BDFu);
  EXPECT_EQ(m.word32, 0x2468ACE0u);
  EXPECT_EQ(m.flag36, 0x7C);
  EXPECT_EQ(m.pad37[0], 0xAA);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10519C, a)), 0x13579BDFu);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1051EE, a)), 0x2468ACE0u);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x105200, a)), 2.5);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x105212, a)), -7.25);
  // A byte result goes to al alone. The call is typed void so that eax can be read directly:
  // 0x11223344 with flag 0x7C becomes 0x1122337C.
  c.eax = 0x11223344;
  Call<Thiscall, void(uint32_t)>(0x1051F2, a);
  EXPECT_EQ(c.eax, 0x1122337Cu);
}

}  // namespace
}  // namespace members
