#include "title/script/string_block_registry.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/keyed_lookup.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kHashAt = 0x72C2C;
constexpr uint32_t kRegisterAt = 0x72CB6;
constexpr uint32_t kUnregisterAt = 0x72C64;
constexpr uint32_t kLookupOrDefaultAt = 0x72D08;

class StringBlockRegistryTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The C runtime's strlen, recording the strings it measured.
    Fake<Cdecl, uint32_t(uint32_t)>(0x162890, [this](uint32_t s) {
      measured.push_back(s);
      return uint32_t(memory::ReadGuestCString(s, 256).size());
    });
  }
  uint32_t Hash(uint32_t text, int32_t length) {
    const uint32_t h = Call<Cdecl, uint32_t(uint32_t, int32_t)>(kHashAt, text, length);
    EXPECT_EQ(c.esp, kStackTop);
    return h;
  }
  uint32_t Hash(const std::string& s) { return Hash(AllocString(s), int32_t(s.size())); }
  void Register(uint32_t block) {
    Call<Cdecl, void(uint32_t)>(kRegisterAt, block);
    EXPECT_EQ(c.esp, kStackTop);
  }
  void Unregister(uint32_t block) {
    Call<Cdecl, void(uint32_t)>(kUnregisterAt, block);
    EXPECT_EQ(c.esp, kStackTop);
  }
  static uint32_t Slot(uint32_t i) { return memory::Load32(StringBlockSet + 4 * i); }
  static uint32_t Used() {
    uint32_t n = 0;
    for (uint32_t i = 0; i < kStringBlockSlots; ++i) n += Slot(i) != 0;
    return n;
  }
  // A block of strings, each followed by `pad` non-zero 16-bit words past its even end and
  // then the zero word that ends its padding; a zero byte ends the block. Returns the
  // strings' addresses.
  std::vector<uint32_t> Block(uint32_t at, const std::vector<std::string>& strings, uint32_t pad) {
    std::vector<uint32_t> out;
    uint32_t s = at;
    for (const std::string& text : strings) {
      out.push_back(s);
      PlantString(s, text);
      uint32_t w = ((s + uint32_t(text.size())) & ~1u) + 2;
      for (uint32_t i = 0; i < pad; ++i, w += 2) PlantU16(w, uint16_t(0x4100 + i));
      PlantU16(w, 0);
      s = w + 2;
    }
    PlantU8(s, 0);
    return out;
  }

  std::vector<uint32_t> measured;
};

TEST_F(StringBlockRegistryTest, HashMatchesTheShortenedOneAtATimeForm) {
  struct Case {
    std::string text;
    int32_t length;
    uint32_t hash;
  };
  const std::vector<Case> cases = {
      {"abc", 3, 0x1F5B}, {"a", 1, 5186}, {"\xE9", 1, 2303},  // a top-bit character counts as -23
      {"abc", 0, 0},      {"abc", -4, 0},
      // The shift copies the sign: a top-bit character's sign bits reach the slot through the
      // next character's mixing.
      {"\xE9" "a", 2, 1496},
  };
  for (const Case& k : cases) EXPECT_EQ(Hash(AllocString(k.text), k.length), k.hash) << k.text << " " << k.length;
  // Only the given length is read.
  EXPECT_EQ(Hash(AllocString("abcdef"), 3), 0x1F5Bu);
}

TEST_F(StringBlockRegistryTest, RegisterWalksTheBlockAndStoresEachStringAtItsHash) {
  const uint32_t block = Alloc(256);
  // Odd and even lengths, with padding words before the zero word that ends each string.
  const std::vector<uint32_t> s = Block(block, {"abc", "a", "dnm", "xy"}, 2);
  Register(block);
  EXPECT_EQ(Slot(0x1F5B), s[0]);
  EXPECT_EQ(Slot(5186), s[1]);
  EXPECT_EQ(Slot(8191), s[2]);
  EXPECT_EQ(Slot(Hash("xy")), s[3]);
  EXPECT_EQ(Used(), 4u);
  EXPECT_EQ(measured, s);

  // The same strings again collide with themselves: each takes the next free slot, and the
  // probe past the last slot wraps to slot 0.
  const uint32_t again = Alloc(256);
  const std::vector<uint32_t> t = Block(again, {"abc", "dnm"}, 0);
  Register(again);
  EXPECT_EQ(Slot(0x1F5C), t[0]);
  EXPECT_EQ(Slot(0), t[1]);

  // Unregistering the first block empties only its own slots, by address.
  Unregister(block);
  EXPECT_EQ(Slot(0x1F5B), 0u);
  EXPECT_EQ(Slot(8191), 0u);
  EXPECT_EQ(Slot(5186), 0u);
  EXPECT_EQ(Slot(0x1F5C), t[0]);
  EXPECT_EQ(Slot(0), t[1]);
  EXPECT_EQ(Used(), 2u);
  Unregister(again);
  EXPECT_EQ(Used(), 0u);
  EXPECT_FALSE(LogContains("string blocks"));
}

TEST_F(StringBlockRegistryTest, ABlockThatStartsWithAZeroByteRegistersNothing) {
  const uint32_t block = Alloc(64);
  PlantString(block + 1, "abc");  // after the ending byte: never reached
  Register(block);
  EXPECT_EQ(Used(), 0u);
  EXPECT_TRUE(measured.empty());
}

TEST_F(StringBlockRegistryTest, AFullSetRefusesAndAnAbsentStringIsSkippedEachLogged) {
  for (uint32_t i = 0; i < kStringBlockSlots; ++i) PlantU32(StringBlockSet + 4 * i, 0x7000 + i);
  const uint32_t block = Alloc(64);
  Block(block, {"abc", "a"}, 1);
  Register(block);
  for (uint32_t i = 0; i < kStringBlockSlots; ++i) ASSERT_EQ(Slot(i), 0x7000 + i);
  EXPECT_TRUE(LogContains("the set is full"));

  PlantU32(StringBlockSet + 4 * 0x1F5B, 0);
  Unregister(block);  // neither string is in the set
  for (uint32_t i = 0; i < kStringBlockSlots; ++i)
    if (i != 0x1F5B) ASSERT_EQ(Slot(i), 0x7000 + i);
  EXPECT_TRUE(LogContains("is not in the set"));
}

TEST_F(StringBlockRegistryTest, LookupOrDefaultAsksTheStaticLookupAndNeverAnswersNull) {
  const uint32_t service = Alloc(16);
  const uint32_t table = Alloc(4 * kKeyedLookupSlotCount);
  memory::Store32(service, table);
  const uint32_t slotEntry = KeyedLookupSlotEntry(kSlotLookUpTextStatic);
  PlantU32(table + 4 * kSlotLookUpTextStatic, slotEntry);
  int instances = 0;
  Fake<Cdecl, uint32_t()>(0x113CA, [&] { return ++instances, service; });
  struct Asked {
    uint32_t self, key, table;
  };
  std::vector<Asked> asked;
  const uint32_t known = AllocString("known"), entry = Alloc(8);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(slotEntry, [&](uint32_t self, uint32_t key, uint32_t t) {
    asked.push_back({self, key, t});
    return key == known ? entry : 0u;
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kLookupOrDefaultAt, known)), entry);
  EXPECT_EQ(c.esp, kStackTop);
  const uint32_t unknown = AllocString("unknown");
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kLookupOrDefaultAt, unknown)), 0x1DFF44u);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(instances, 2);
  EXPECT_EQ(asked[0].self, service);
  EXPECT_EQ(asked[0].key, known);
  EXPECT_EQ(asked[1].key, unknown);
  EXPECT_EQ(asked[0].table, 0u);
  EXPECT_EQ(asked[1].table, 0u);
}

}  // namespace
}  // namespace script
