/*
 * Checks the data registry from both ends. The declarations below go through the real macros and
 * register before a test runs; the fixture's tests then read them back from guest memory, look
 * them up in the registry and run the conflict check over the whole program's list. The last test
 * needs no guest memory: it gives DataConflicts small lists built by hand, one for each kind of
 * problem and a few that are sound.
 */
#include "host/runtime/globals.h"

#include <gmock/gmock.h>

#include <map>
#include <string>

#include "host/testing/guest_test.h"

namespace globals_test {

using testing_guest::GuestTest;
using ::testing::HasSubstr;

// Declarations in the last block of the unlocated region, which no title subsystem uses.
constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 1;
// The block starts at 0xCBF00000 (0xC0000000 + 0xBF * 0x100000). The offsets below must not
// overlap, since a later test expects the full registry to have no conflicts.
GUEST_UNLOCATED_GLOBAL(uint32_t, TestHandle, kBlock, 0x00, 0xFFFFFFFFu);
GUEST_UNLOCATED_GLOBAL(uint16_t, TestCounter, kBlock, 0x04, 0);
GUEST_STAND_IN_VALUE(float, kTestScale, kBlock, 0x08, 0.25f);
GUEST_UNLOCATED_DATA(kTestBuffer, kBlock, 0x10, 32);
// Covers 0x18..0x1B of the block, bytes that kTestBuffer also claims. The macro records
// kTestBuffer as the enclosing record, which keeps the pair from counting as a conflict.
GUEST_FIELD(uint32_t, TestBufferWord, kTestBuffer, 8);
GUEST_STAND_IN_TEXT(kTestFormat, kBlock, 0x30, "%s.pak");
// Three texts 8 bytes apart take 24 bytes, 0x40..0x57.
GUEST_STAND_IN_TEXTS(kTestNames, kBlock, 0x40, 8, "one", "two", "three");
GUEST_FIXED_VALUE(uint32_t, kTestFixedCount, kBlock, 0x60, 12u, "the test's own count");
GUEST_STAND_IN_TEXT(kTestStandInName, kBlock, 0x64, "menu");
GUEST_STAND_IN_TEXTS(kTestStandInNames, kBlock, 0x70, 4, "ab", "cd");

static_assert(guest::UnlocatedData(0, 0) == guest::kUnlocatedDataBase);
// Block 8 starts 8 * 0x100000 = 0x800000 bytes into the region.
static_assert(guest::UnlocatedData(8, 0x40) == 0xC0800040);
static_assert(guest::kUnlocatedDataEnd == 0xCC000000);
static_assert(TestBufferWord.kAddress == kTestBuffer + 8);

class GlobalsTest : public GuestTest {};

TEST_F(GlobalsTest, UnlocatedDataIsWrittenAtEveryReset) {
  // Nothing in this body writes before these reads, so they depend on the fixture having written
  // the data already.
  EXPECT_EQ(TestHandle, 0xFFFFFFFFu);
  EXPECT_EQ(TestCounter, 0);
  EXPECT_EQ(kTestScale(), 0.25f);
  EXPECT_EQ(memory::ReadGuestCString(kTestFormat, 64), "%s.pak");
  EXPECT_EQ(memory::ReadGuestCString(kTestNames + 0, 64), "one");
  EXPECT_EQ(memory::ReadGuestCString(kTestNames + 8, 64), "two");
  EXPECT_EQ(memory::ReadGuestCString(kTestNames + 16, 64), "three");
  EXPECT_EQ(kTestFixedCount(), 12u);
  EXPECT_EQ(memory::ReadGuestCString(kTestStandInName, 64), "menu");
  EXPECT_EQ(memory::ReadGuestCString(kTestStandInNames + 4, 64), "cd");
  // Both words get values unlike their start values, so that the checks after the reset can tell a
  // rewrite from memory left alone.
  TestHandle = 7;
  TestBufferWord = 9;
  // Reads through the buffer's plain address to show that the field is a view of the same bytes,
  // not storage of its own.
  EXPECT_EQ(memory::Load32(kTestBuffer + 8), 9u);

  memory::Reset(guest::kUnlocatedDataBase, guest::kUnlocatedDataEnd - guest::kUnlocatedDataBase);
  guest::WriteUnlocatedData();
  EXPECT_EQ(TestHandle, 0xFFFFFFFFu);
  // Neither the field nor its buffer has start bytes, so the zero fill alone gives this value.
  EXPECT_EQ(TestBufferWord, 0u);
}

TEST_F(GlobalsTest, DeclarationsAreListedWithTheirSize) {
  bool handle = false, names = false;
  for (const guest::DataDeclaration& d : guest::DataDeclarations()) {
    // Made into a string to compare the characters; two const char pointers would compare by
    // address.
    if (std::string(d.name) == "TestHandle")
      handle = d.address == TestHandle.kAddress && d.size == 4 && d.kind == guest::DataKind::kGlobal;
    if (std::string(d.name) == "kTestNames") names = d.address == kTestNames && d.size == 24 && d.kind == guest::DataKind::kImage;
  }
  EXPECT_TRUE(handle);
  EXPECT_TRUE(names);
  // Each unlocated value of the image says whether this program fixes it or it stands in.
  std::map<std::string, guest::ValueOrigin> origins;
  // Keyed by name, so a later declaration of the same name would replace an earlier one. A name
  // that is absent reads as kUnmarked below and fails its check.
  for (const guest::DataDeclaration& d : guest::DataDeclarations()) origins[d.name] = d.origin;
  EXPECT_EQ(origins["kTestFixedCount"], guest::ValueOrigin::kFixed);
  EXPECT_EQ(origins["kTestStandInName"], guest::ValueOrigin::kStandIn);
  EXPECT_EQ(origins["kTestStandInNames"], guest::ValueOrigin::kStandIn);
  EXPECT_EQ(origins["kTestScale"], guest::ValueOrigin::kStandIn);
  // Covers every declaration linked into this test program, so a clash between two unrelated
  // headers fails here too.
  EXPECT_THAT(guest::DataConflicts(guest::DataDeclarations()), ::testing::IsEmpty());
}

// Ranges that only touch are sound: in "apart", A ends at a + 4, just where B starts. In "field
// past the record", the field ends at a + 18 and the record at a + 16, so the name matches but the
// range does not.
TEST(DataConflicts, FindsSharedBytesAndStrayDeclarations) {
  using guest::DataKind;
  constexpr uint32_t a = 0x01000000;  // an ordinary guest address
  const uint32_t u = guest::UnlocatedData(3, 0x100);
  struct Case {
    const char* what;
    std::vector<guest::DataDeclaration> list;
    const char* problem;  // null: sound
  } cases[] = {
      {"apart", {{"A", a, 4}, {"B", a + 4, 4}}, nullptr},
      {"overlap", {{"A", a, 8}, {"B", a + 4, 4}}, "B (01000004..01000007)"},
      {"image record", {{"Table", a, 16, DataKind::kImage}, {"Word", a + 12, 4}}, "shares image bytes with"},
      {"field of the record", {{"Record", a, 16}, {"Field", a + 12, 4, DataKind::kGlobal, "Record"}}, nullptr},
      {"qualified record name", {{"Record", a, 16}, {"Field", a, 1, DataKind::kGlobal, "core::Record"}}, nullptr},
      {"field past the record", {{"Record", a, 16}, {"Field", a + 14, 4, DataKind::kGlobal, "Record"}}, "not inside"},
      {"field of another record", {{"Record", a, 16}, {"Other", a + 16, 4}, {"Field", a + 16, 4, DataKind::kGlobal, "Record"}}, "not inside"},
      {"empty", {{"A", a, 0}}, "is empty"},
      {"past the address space", {{"A", 0xFFFFFFFE, 4}}, "runs out"},
      {"out of the runtime's region", {{"A", guest::kUnlocatedDataEnd - 2, 4}}, "runs out"},
      {"unlocated neighbours", {{"A", u, 4}, {"B", u + 2, 2}}, "shares bytes with"},
  };
  // A faulty list may give more than one problem, so it is enough that one of them contains the
  // text. "field of another record" gives two: Field is not inside Record, and it shares its bytes
  // with Other.
  for (const Case& k : cases) {
    auto problems = guest::DataConflicts(k.list);
    if (!k.problem)
      EXPECT_THAT(problems, ::testing::IsEmpty()) << k.what;
    else
      EXPECT_THAT(problems, ::testing::Contains(HasSubstr(k.problem))) << k.what;
  }
}

}  // namespace globals_test
