/*
 * Checks the frame-list parser and the two handle comparisons by calling them at their guest
 * entries, so the binding and calling convention are exercised along with the logic. Inputs are
 * planted in guest memory and results read back from it.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_combat.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class FrameListsTest : public testing_guest::GuestTest {
 protected:
  std::vector<int16_t> Parse(const std::string& text, uint32_t* count) {
    const uint32_t frames = Alloc(32);
    // The 0x77 fill makes untouched slots read as 0x7777, so a write past the last value shows up.
    PlantBytes(frames, std::vector<uint8_t>(32, 0x77));
    *count = Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kParseFrameListAt, frames, AllocString(text)) & 0xFF;
    std::vector<int16_t> v;
    // Ten slots are read although eight at most are written, which exposes an overrun.
    for (uint32_t i = 0; i < 10; ++i) v.push_back(int16_t(memory::Load16(frames + 2 * i)));
    return v;
  }
};

TEST_F(FrameListsTest, ParsesCommaSeparatedNumbersAfterTheTag) {
  constexpr int16_t u = 0x7777;
  struct Case {
    std::string text;
    uint32_t count;
    std::vector<int16_t> values;
  };
  // An empty item counts as 0, so "t5," gives two values, and 70000 is stored as its low 16 bits,
  // 4464.
  const std::vector<Case> cases = {
      {"tf10,f22,35", 3, {10, 22, 35, u}},
      {"t12", 1, {12, u}},
      {"t1,,3", 3, {1, 0, 3, u}},
      {"x", 1, {0, u}},
      {"t5,", 2, {5, 0, u}},
      {"t 7, 8,-9", 3, {7, 8, -9, u}},
      {"t70000", 1, {int16_t(70000 & 0xFFFF), u}},
      {"t1,2,3,4,5,6,7,8,9", 8, {1, 2, 3, 4, 5, 6, 7, 8, u, u}},
      {"", 0, {u}},
  };
  for (const Case& k : cases) {
    uint32_t count = 0;
    const std::vector<int16_t> v = Parse(k.text, &count);
    EXPECT_EQ(count, k.count) << k.text;
    EXPECT_EQ(std::vector<int16_t>(v.begin(), v.begin() + k.values.size()), k.values) << k.text;
  }
}

TEST_F(FrameListsTest, ALongTextIsReadToItsFirst127Characters) {
  // The tag, 122 blanks, "1" and the comma fill 125 characters, leaving room for "23".
  std::string text = "t" + std::string(122, ' ') + "1,2345";  // the copy ends inside the second number
  uint32_t count = 0;
  const std::vector<int16_t> v = Parse(text, &count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 23);
}

TEST_F(FrameListsTest, HandleTestsCompareTheRawTargetWords) {
  const uint32_t a = Alloc(4), b = Alloc(4), n1 = Alloc(16), n2 = Alloc(16), n3 = Alloc(16);
  // The first two nodes differ in address but share a target word, so comparing node addresses
  // would fail.
  PlantU32(n1 + 12, 0x0E1000), PlantU32(n2 + 12, 0x0E1000), PlantU32(n3 + 12, 0x0E2000);
  struct Case {
    uint32_t a, b, same, differs;
  };
  for (const Case& k : {Case{0, 0, 0, 0}, Case{n1, 0, 0, 1}, Case{0, n1, 0, 1}, Case{n1, n2, 1, 0}, Case{n1, n3, 0, 1},
                        Case{n1, n1, 1, 0}}) {
    PlantU32(a, k.a), PlantU32(b, k.b);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSameTargetAsAt, a, b) & 0xFF), k.same) << k.a << " " << k.b;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kDiffersFromHandleAt, a, b) & 0xFF), k.differs) << k.a << " " << k.b;
  }
}

}  // namespace
}  // namespace hero
