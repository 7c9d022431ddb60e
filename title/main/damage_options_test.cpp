/*
 * Checks the damage options record and the impact effect reset by calling the routines through
 * their guest entries and reading guest memory afterwards. The options tests start from Fresh,
 * which fills the record with 0x5A before Init so that untouched bytes can be told from written
 * ones; Set then goes through the keyed entry point. The reset test plants its own table and
 * pointers instead.
 */
#include "title/main/damage_options.h"

#include <vector>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class DamageOptionsTest : public testing_guest::GuestTest {
 protected:
  uint32_t Fresh() {
    const uint32_t o = Alloc(kDamageOptionsFields + sizeof(DamageOptionsFields));
    memory::FillGuest(o, 0x5A, kDamageOptionsFields + sizeof(DamageOptionsFields));
    Call<Thiscall, void(uint32_t)>(kDamageOptionsInitAt, o);
    return o;
  }
  int32_t Set(uint32_t o, int32_t key, int32_t a, int32_t b, int32_t d) {
    return Call<Thiscall, int32_t(uint32_t, int32_t, int32_t, int32_t, int32_t)>(kDamageOptionsSetKeyedAt, o, key, a,
                                                                                  b, d);
  }
  const DamageOptionsFields& Fields(uint32_t o) { return memory::Ref<DamageOptionsFields>(o + kDamageOptionsFields); }
};

TEST_F(DamageOptionsTest, InitLeavesTheLeadingWordsAlone) {
  const uint32_t o = Fresh();
  for (uint32_t i = 0; i < kDamageOptionsFields; ++i) EXPECT_EQ(memory::Load8(o + i), 0x5A) << i;
  const DamageOptionsFields& f = Fields(o);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.groupA[i], 0);
    EXPECT_EQ(f.groupB[i], 0);
    EXPECT_EQ(f.entries[i].key, -1);
  }
  EXPECT_EQ(f.bytes[0], 255);
  EXPECT_EQ(f.bytes[1], 255);
}

// Callers that build the record as a local see its two bytes at +32/+33 and the first
// entry's key right after them.
TEST_F(DamageOptionsTest, TheBytesAndEntriesSitAtTheirRecordOffsets) {
  const uint32_t o = Fresh();
  EXPECT_EQ(memory::Load8(o + 32), 255);
  EXPECT_EQ(memory::Load8(o + 33), 255);
  // One entry is four 16-bit fields, 8 bytes, so the keys sit at +34, +42, +50 and +58.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(int16_t(memory::Load16(o + 34 + 8 * i)), -1) << i;
  // These 16 bytes are groupA and groupB, four 16-bit values each.
  for (uint32_t i = 16; i < 32; ++i) EXPECT_EQ(memory::Load8(o + i), 0) << i;
  EXPECT_EQ(Set(o, 21, 1, 1, 0), 1);
  EXPECT_EQ(memory::Load16(o + 34), 21);
  EXPECT_EQ(memory::Load16(o + 36), 1);
  EXPECT_EQ(memory::Load16(o + 38), 1);
  EXPECT_EQ(memory::Load16(o + 40), 0);
}

TEST_F(DamageOptionsTest, FourKeysFitAFifthIsRefusedAndARepeatReplacesInPlace) {
  const uint32_t o = Fresh();
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Set(o, 10 + k, k, 2 * k, 3 * k), 1);
  // The entries now hold keys 10 to 13, so 99 finds neither a match nor a free entry.
  EXPECT_EQ(Set(o, 99, 1, 1, 1), 0);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Fields(o).entries[k].key, 10 + k);
  // Key 12 was stored in the k = 2 round, so it sits at index 2 and its values 2, 4, 6 are
  // replaced.
  EXPECT_EQ(Set(o, 12, -7, 8, 9), 1);
  const DamageKeyedEntry& e = Fields(o).entries[2];
  EXPECT_EQ(e.first, -7);
  EXPECT_EQ(e.second, 8);
  EXPECT_EQ(e.third, 9);
  EXPECT_EQ(Fields(o).entries[1].first, 1);
  EXPECT_EQ(Fields(o).entries[3].third, 9);
  // A negative key compares sign-extended: 0xFFF0 stored matches -16.
  const uint32_t p = Fresh();
  EXPECT_EQ(Set(p, -16, 1, 2, 3), 1);
  EXPECT_EQ(Set(p, -16, 4, 5, 6), 1);
  EXPECT_EQ(Fields(p).entries[0].first, 4);
  // Had the second call missed the match, it would have taken this entry.
  EXPECT_EQ(Fields(p).entries[1].key, -1);
}

TEST_F(DamageOptionsTest, ResetClearsCountsAndFreesTheBlockOnce) {
  constexpr uint32_t kTable = 0x1DFDA0, kBlock = 0x437370, kCompanion = 0x437374;  // the image's words
  for (uint32_t i = 0; i < kImpactEffectEntries; ++i) {
    const uint32_t e = kTable + kImpactEffectEntrySize * i;
    // The first word and the byte at +7 get markers to prove that the reset writes only +4 to +6.
    memory::Store32(e, 0x11111111);
    memory::Store16(e + 4, 7);
    memory::Store8(e + 6, 3);
    memory::Store8(e + 7, 9);
  }
  const uint32_t block = Alloc(32);
  memory::Store32(kBlock, block);
  memory::Store32(kCompanion, 5);
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t p) { freed.push_back(p); });
  Call<Cdecl, void()>(0x7222C);
  // The pointer is already zero here, so this call must add nothing to freed.
  Call<Cdecl, void()>(0x7222C);
  EXPECT_EQ(freed, std::vector<uint32_t>{block});
  EXPECT_EQ(memory::Load32(kBlock), 0u);
  EXPECT_EQ(memory::Load32(kCompanion), 0u);
  for (uint32_t i = 0; i < kImpactEffectEntries; ++i) {
    const uint32_t e = kTable + kImpactEffectEntrySize * i;
    EXPECT_EQ(memory::Load32(e), 0x11111111u);
    EXPECT_EQ(memory::Load16(e + 4), 0);
    EXPECT_EQ(memory::Load8(e + 6), 0);
    EXPECT_EQ(memory::Load8(e + 7), 9);
  }
}

}  // namespace
}  // namespace mainloop
