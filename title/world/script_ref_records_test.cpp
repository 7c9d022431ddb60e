/*
 * Checks the construction, assignment and equality of the script reference records through their
 * guest addresses. The plain reference's constructor and assignment are faked, so the tests see
 * what the derived record adds: its own table, two 16-bit words and a mode byte. Records are built
 * on memory filled with 0xCD, and the expected values are read back by byte offset.
 */
#include "title/world/script_ref_records.h"

#include "title/script/entries.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::WorldTest;

// The plain reference's routines faked with their contract: the constructor leaves no
// target and no entry; assignment copies the target (the empty script object for none)
// and the entry.
class ScriptRefRecordsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t)>(script::kScriptRefCtorAt, [this](uint32_t r) {
      Log("ref.ctor " + Hex(r));
      memory::Store32(r, script::kScriptRefVtable);
      memory::Store32(r + 4, 0);
      memory::Store32(r + 8, 0x7FFFFFFF);
      return r;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(script::kScriptRefAssignAt, [this](uint32_t r, uint32_t o) {
      Log("ref.assign " + Hex(r) + " " + Hex(o));
      // A source without a target gives the address of the empty script object, so the copy's
      // target is never 0.
      memory::Store32(r + 4, memory::Load32(o + 4) ? memory::Load32(o + 4) : 0x1DF280);
      memory::Store32(r + 8, memory::Load32(o + 8));
      return r;
    });
  }
  uint32_t Fresh() {
    const uint32_t r = Alloc(24);
    memory::FillGuest(r, 0xCD, 24);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD0D37, r)), r);
    return r;
  }
  // Only the low byte of the result is compared, the part that holds a one-byte truth value.
  uint32_t Equals(uint32_t at, uint32_t a, uint32_t b) { return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(at, a, b) & 0xFF; }
};

TEST_F(ScriptRefRecordsTest, DefaultRecordsAreEmptyAndEqual) {
  const uint32_t a = Fresh(), b = Fresh();
  EXPECT_EQ(memory::Load32(a), kScriptRefWithByteVtable);
  EXPECT_EQ(memory::Load32(a + 4), 0u);
  EXPECT_EQ(memory::Load32(a + 8), 0x7FFFFFFFu);
  EXPECT_EQ(memory::Load32(a + 12), 0u);
  EXPECT_EQ(memory::Load8(a + 16), 0u);
  // The fill byte survives just past the mode byte, so the constructor writes one byte there and
  // not a whole word.
  EXPECT_EQ(memory::Load8(a + 17), 0xCDu);
  EXPECT_EQ(Equals(0xD0DDC, a, b), 1u);
  EXPECT_EQ(Equals(0xD150A, a, b), 1u);
}

TEST_F(ScriptRefRecordsTest, EqualityTestsTellTheFieldsApart) {
  // Each case changes one field of b. The target at +4 and the entry at +8 break both tests, the
  // words at +12 and +14 break only the triple test, and the mode at +16 breaks neither.
  struct Case {
    uint32_t offset, value;
    uint32_t refEquals, tripleEquals;
  } cases[] = {{4, 0x5100, 0, 0}, {8, 7, 0, 0}, {12, 0x0001, 1, 0}, {14, 0x0001, 1, 0}, {16, 0x13, 1, 1}};
  for (const Case& k : cases) {
    const uint32_t a = Fresh(), b = Fresh();
    for (uint32_t r : {a, b}) {
      memory::Store32(r + 4, 0x4400);
      memory::Store32(r + 8, 3);
    }
    if (k.offset == 16)
      memory::Store8(b + 16, uint8_t(k.value));
    else if (k.offset >= 12)
      memory::Store16(b + k.offset, uint16_t(k.value));
    else
      memory::Store32(b + k.offset, k.value);
    EXPECT_EQ(Equals(0xD0DDC, a, b), k.refEquals) << k.offset;
    EXPECT_EQ(Equals(0xD150A, a, b), k.tripleEquals) << k.offset;
  }
}

TEST_F(ScriptRefRecordsTest, AssignmentCopiesTheReferenceWordsAndModeByte) {
  const uint32_t source = Fresh(), target = Fresh();
  memory::Store32(source + 4, 0x4500);
  memory::Store32(source + 8, 9);
  memory::Store16(source + 12, 0x1234);
  memory::Store16(source + 14, 0x5678);
  memory::Store8(source + 16, 19);
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6773, target, source)), target);
  EXPECT_EQ(calls, std::vector<std::string>{"ref.assign " + Hex(target) + " " + Hex(source)});
  EXPECT_EQ(memory::Load32(target + 4), 0x4500u);
  EXPECT_EQ(memory::Load32(target + 8), 9u);
  // Guest memory is little-endian: the word at +14 becomes the upper half, so 0x1234 and 0x5678
  // read back as 0x56781234.
  EXPECT_EQ(memory::Load32(target + 12), 0x56781234u);
  EXPECT_EQ(memory::Load8(target + 16), 19u);
  // The target keeps the table from its construction.
  EXPECT_EQ(memory::Load32(target), kScriptRefWithByteVtable);
}

TEST_F(ScriptRefRecordsTest, WordDiffersAnswersBothWays) {
  const uint32_t w = Alloc(4);
  // The top bit is set so that the comparison with 5 fails only if the whole word is looked at.
  memory::Store32(w, 0x80000005);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0xD0DFA, w, 0x80000005u) & 0xFF), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0xD0DFA, w, 0x5u) & 0xFF), 1u);
}

}  // namespace
}  // namespace world
