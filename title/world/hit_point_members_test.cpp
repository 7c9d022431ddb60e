/*
 * Calls the hit-point member and strike record entries by address on guest memory filled with
 * 0xAA, then reads the fields back. The fill shows both sides of each contract: which bytes an
 * entry writes and which it must leave alone. Several tests also check that the stack pointer is
 * back at its start, which catches an entry that pops the wrong number of argument bytes.
 */
#include "title/world/hit_point_members.h"

#include "title/world/object_handles.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class HitPointMembersTest : public WorldTest {
 protected:
  // A byte still equal to 0xAA after a call was not written by it.
  uint32_t Filled(uint32_t size) {
    const uint32_t at = Alloc(size);
    memory::FillGuest(at, 0xAA, size);
    return at;
  }
};

TEST_F(HitPointMembersTest, StrikeRecordHoldsTheStriker) {
  const uint32_t striker = MakeObject().address;
  // Runs once with a real striker and once with none, as a strike need not have one.
  for (uint32_t who : {striker, 0u}) {
    const uint32_t r = Filled(20);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD7450, r, 0x1234560u, 0x35u, who)),
              r);
    EXPECT_EQ(c.esp, kStackTop);
    const RefRecord& rec = memory::Ref<RefRecord>(r);
    EXPECT_EQ(rec.object, 0x1234560u);
    EXPECT_EQ(rec.flags, 0x35u);
    EXPECT_EQ(HandleTarget(r + 8), who);
    EXPECT_EQ(rec.result, 0u);
    EXPECT_EQ(rec.byte16, 1);
    // The padding after byte16 keeps the fill, so the constructor stores a single byte there and
    // not a word.
    EXPECT_EQ(rec.pad[0], 0xAA);
  }
}

TEST_F(HitPointMembersTest, MemberGConstructionAndReset) {
  PlantF32(0x1B4B2C, 37.5f);
  const uint32_t m = Filled(32);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD747A, m)), m);
  const MemberG& g = memory::Ref<MemberG>(m);
  EXPECT_EQ(g.vtable, 0x1C2CC4u);
  EXPECT_EQ(g.maximum, 37.5f);
  EXPECT_EQ(g.word8, 0);
  EXPECT_EQ(g.word12, 0xAAAAAAAAu);
  EXPECT_EQ(g.flagsLow, 0u);
  EXPECT_EQ(g.flagsHigh, 0u);
  EXPECT_EQ(g.current, 0.0f);
  EXPECT_EQ(g.word28, 0u);

  // Filling again wipes the table word the constructor stored; finding 0xAA there after Reset
  // shows that Reset does not install it.
  memory::FillGuest(m, 0xAA, 32);
  Call<Thiscall, void(uint32_t)>(0xD74A9, m);
  EXPECT_EQ(g.vtable, 0xAAAAAAAAu);
  EXPECT_EQ(g.word12, 0xAAAAAAAAu);
  EXPECT_EQ(g.maximum, 37.5f);
  EXPECT_EQ(g.word8, 0);
  EXPECT_EQ(g.pad10, 0xAAAA);
  EXPECT_EQ(g.flagsLow | g.flagsHigh | g.word28, 0u);
  EXPECT_EQ(g.current, 0.0f);
}

TEST_F(HitPointMembersTest, MemberGAccessors) {
  const uint32_t m = Filled(32);
  Call<Thiscall, void(uint32_t, float)>(0xD74D0, m, 12.5f);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xD74DE, m, 0x89ABCDEFu, 0x1u);
  Call<Thiscall, void(uint32_t, float)>(0xD74F6, m, 6.75f);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Ref<MemberG>(m).maximum, 12.5f);
  EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(0xD74EF, m)), 0x189ABCDEFull);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0xD7504, m)), 6.75);
  // Twelve bytes for an eight-byte result: the third word has to keep its fill.
  const uint32_t out = Filled(12);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD7508, m, out)), out);
  EXPECT_EQ(memory::Load64(out), 0u);
  EXPECT_EQ(memory::Load32(out + 8), 0xAAAAAAAAu);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(HitPointMembersTest, ValuePairAndFlagMemberEntries) {
  const uint32_t v = Filled(12);
  memory::StoreF32(v + 4, 3.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0xD67AC, v)), 3.5);
  Call<Thiscall, void(uint32_t, float)>(0xD67B0, v, 9.25f);
  EXPECT_EQ(memory::LoadF32(v + 8), 9.25f);
  // Setting the second float must not disturb the first.
  EXPECT_EQ(memory::LoadF32(v + 4), 3.5f);
  EXPECT_EQ((Call<Thiscall, uint64_t(uint32_t)>(0xD67C3, v)), 0u);
  Call<Thiscall, void(uint32_t)>(0xD679E, v);
  EXPECT_EQ(memory::LoadF32(v + 4), 0.0f);
  EXPECT_EQ(memory::LoadF32(v + 8), 0.0f);
  EXPECT_EQ(memory::Load32(v), 0xAAAAAAAAu);

  const uint32_t f = Filled(8);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xD67C8, f, 0x1234503u);
  EXPECT_EQ(memory::Load8(f + 4), 0x03);
  // The neighbouring byte is unchanged, so only the low byte of the 32-bit argument reaches
  // memory.
  EXPECT_EQ(memory::Load8(f + 5), 0xAA);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xD67D2, f)), 0x03);
  Call<Thiscall, void(uint32_t)>(0xD67BE, f);
  EXPECT_EQ(memory::Load8(f + 4), 0);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace world
