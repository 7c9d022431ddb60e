/*
 * Runs the object commands against faked guest routines, so that each test sees which routine a
 * command reaches, with what arguments and for how many objects. The fixture's two name searches
 * answer to "crate" alone, and its state-mask getter and setter share one 64-bit value. A test
 * steers a command through the fixture's fields, such as the number of matches, and then reads
 * what the fakes recorded. Tests that need an object's own operations put fakes in the slots of a
 * vtable they build.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/object_queries.h"
#include "title/script/entries.h"
#include "title/script/script_image_test_support.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_script;

// The fakes are planted at these guest addresses, so a command is observed only if it calls
// through the same ones.
constexpr uint32_t kFindObjectByNameAt = 0x5946D;
constexpr uint32_t kFindObjectsByNameAt = 0x59409;
constexpr uint32_t kRetireAt = 0x5AA98;
constexpr uint32_t kGetStateMaskAt = 0x5A26A;
constexpr uint32_t kSetStateMaskAt = 0x5D91F;
constexpr uint32_t kPointOnCircleAt = 0x3C4EE;

// The list search and the single lookup give different objects: the list holds made-up addresses
// from 0x10000 up, while the single lookup returns the block allocated as first.
class ObjectCommandsTest : public ScriptCommandTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    SetUpModule(32);
    // "crate" names `objects` objects; the search fills at most capacity - 1 of them.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(kFindObjectsByNameAt, [this](uint32_t name, uint32_t out, int32_t cap) {
      // The mask is sampled during the search because the command puts the old one back before it
      // returns, when a test could no longer see it.
      searchMasks.push_back(memory::Load32(core::kQueryExcludeMask));
      // With 600 objects and a capacity of 512 this gives 511, which leaves the last entry for the
      // terminating zero.
      const int32_t n = memory::ReadGuestCString(name, 16) == "crate" ? std::min(objects, cap - 1) : 0;
      for (int32_t i = 0; i < n; ++i) memory::Store32(out + 4 * uint32_t(i), 0x10000 + 16 * uint32_t(i));
      memory::Store32(out + 4 * uint32_t(n), 0);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(kFindObjectByNameAt, [this](uint32_t name) {
      // The field is read at call time, so a test can set it to 0 to make the lookup miss.
      return memory::ReadGuestCString(name, 16) == "crate" ? first : 0u;
    });
    Fake<Cdecl, void(uint32_t)>(kRetireAt, [this](uint32_t o) { retired.push_back(o); });
    Fake<Thiscall, uint64_t(uint32_t)>(kGetStateMaskAt, [this](uint32_t o) {
      EXPECT_EQ(o, first);
      return mask;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSetStateMaskAt, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, first);
      mask = (uint64_t(high) << 32) | low;
      ++maskWrites;
    });
    first = Alloc(88);
  }
  // Runs a command with the name "crate" (or another) as its first argument.
  uint32_t first = 0;
  int32_t objects = 600;
  // The nonzero high word shows whether a command that changes low bits carries the upper half
  // over unchanged.
  uint64_t mask = 0x0000000500000010ull;
  int maskWrites = 0;
  std::vector<uint32_t> retired;
  std::vector<uint32_t> searchMasks;
};

// The 600 matches exceed both lists, so the counts reveal capacities of 512 and 25, each less one
// entry for the terminator.
TEST_F(ObjectCommandsTest, RetiringStopsAtTheListCapacity) {
  struct Case {
    uint32_t command;
    size_t retired;
  } cases[] = {{kCmdRetireObjectsAt, 511}, {kCmdRetireNamedObjectsAt, 24}};
  for (const Case& k : cases) {
    retired.clear();
    EXPECT_EQ(Command(k.command, "crate"), 0);
    EXPECT_EQ(retired.size(), k.retired);
  }
  retired.clear();
  EXPECT_EQ(Command(kCmdRetireObjectsAt, "nothing"), 0);
  EXPECT_TRUE(retired.empty());
}

// Disabling and enabling reach every object of the name, up to the list's 511, each through its
// own routine.
TEST_F(ObjectCommandsTest, DisablingAndEnablingReachEveryNamedObject) {
  std::vector<uint32_t> disabled, enabled;
  Fake<Cdecl, void(uint32_t)>(0xCE528, [&](uint32_t o) { disabled.push_back(o); });
  Fake<Cdecl, void(uint32_t)>(0xCE50B, [&](uint32_t o) { enabled.push_back(o); });
  objects = 3;
  EXPECT_EQ(Command(kCmdDisableObjectsAt, "crate"), 0);
  EXPECT_EQ(disabled, (std::vector<uint32_t>{0x10000, 0x10010, 0x10020}));
  EXPECT_TRUE(enabled.empty());
  objects = 600;
  EXPECT_EQ(Command(kCmdEnableObjectsAt, "crate"), 0);
  EXPECT_EQ(enabled.size(), 511u);
  // The last of 511 objects has index 510, so the list was filled in order without a gap.
  EXPECT_EQ(enabled.back(), 0x10000u + 16 * 510);
  // The count is still that of the first command: enabling did not go through the disabling
  // routine.
  EXPECT_EQ(disabled.size(), 3u);
  EXPECT_TRUE(retired.empty());
}

TEST_F(ObjectCommandsTest, CountingSeesAllButDeactivatedObjectsAndRestoresTheMask) {
  memory::Store32(core::kQueryExcludeMask, 0x12345678);
  memory::Store32(core::kQueryExcludeMask + 4, 0x9);
  objects = 300;
  // The 300 matches are cut to 127 by a list of 128 entries, so the result is capped and is not
  // the true total.
  EXPECT_EQ(Command(kCmdCountObjectsByNameAt, "crate"), 127);
  EXPECT_EQ(searchMasks, (std::vector<uint32_t>{0x800000}));
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask), 0x12345678u);
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask + 4), 0x9u);
}

// Starting from a low word of 0x10, hiding gives 0x210 and showing gives 0x10 again, with the high
// word 5 kept. The unknown name must cause no write, so the count stays at two.
TEST_F(ObjectCommandsTest, HidingSetsAndClearsBit200) {
  Command(kCmdSetObjectHiddenAt, "crate", {1});
  EXPECT_EQ(mask, 0x0000000500000210ull);
  Command(kCmdSetObjectHiddenAt, "crate", {0});
  EXPECT_EQ(mask, 0x0000000500000010ull);
  Command(kCmdSetObjectHiddenAt, "none", {1});
  EXPECT_EQ(maskWrites, 2);
}

// The command leaves the mask alone even for kind 14, while the helper called directly adds 0x4000
// for that kind (0x10 becomes 0x4010) and writes nothing for kind 13.
TEST_F(ObjectCommandsTest, TheKindFlagCommandChangesNothingAndTheHelperTestsKind14) {
  Command(kCmdSetObjectsKindFlagAt, "crate", {14, 1});
  EXPECT_EQ(maskWrites, 0);
  Call<Cdecl, void(uint32_t, int32_t, int32_t)>(kSetObjectStateBit4000ForKindAt, first, 14, 1);
  EXPECT_EQ(mask, 0x0000000500004010ull);
  Call<Cdecl, void(uint32_t, int32_t, int32_t)>(kSetObjectStateBit4000ForKindAt, first, 13, 0);
  EXPECT_EQ(maskWrites, 1);
}

TEST_F(ObjectCommandsTest, PlacingOnACircleUsesTheObjectPosition) {
  const uint32_t position = Alloc(12);
  memory::StoreF32(position, 1.0f);
  memory::StoreF32(position + 4, 2.0f);
  memory::StoreF32(position + 8, 3.0f);
  const uint32_t get = ScriptTestRoutine(8);
  Fake<Thiscall, uint32_t(uint32_t)>(get, [this, position](uint32_t o) {
    EXPECT_EQ(o, first);
    return position;
  });
  // The position operation sits in slot 1 of the object's vtable and returns the address of three
  // floats.
  memory::Store32(first, MakeVtable({0, get}));
  std::vector<float> seen;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, float)>(
      kPointOnCircleAt, [&](float x, float y, float z, float a, float r, int32_t n, int32_t mode, float b) {
        seen = {x, y, z, a, r, float(n), float(mode), b};
      });
  // Only the 5 comes from the script. It arrives as the fifth value, after the position and a
  // zero, and the command supplies 10, 2 and 0 itself.
  Command(kCmdPlaceOnCircleAroundObjectAt, "crate", {5});
  EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 0, 5, 10, 2, 0}));
}

TEST_F(ObjectCommandsTest, CopyPlacementMovesEveryTargetToTheSource) {
  const uint32_t position = Alloc(12);
  const uint32_t get = ScriptTestRoutine(8), moveTo = ScriptTestRoutine(9);
  Fake<Thiscall, uint32_t(uint32_t)>(get, [this, position](uint32_t o) {
    EXPECT_EQ(o, first);  // the source's position
    return position;
  });
  std::vector<uint32_t> moved;
  Fake<Thiscall, void(uint32_t, uint32_t)>(moveTo, [&](uint32_t o, uint32_t p) {
    EXPECT_EQ(p, position);
    // The halfword at +4 must already be copied from the source when the move runs, so the order
    // of the two steps is checked here.
    EXPECT_EQ(memory::Load16(o + 4), 0x1234);
    moved.push_back(o);
  });
  memory::Store32(first, MakeVtable({0, get}));
  memory::Store16(first + 4, 0x1234);
  objects = 3;
  const uint32_t vtable = MakeVtable({moveTo});
  // The targets are the search's made-up addresses, 16 bytes apart, which leaves room for the
  // vtable word and the halfword at +4.
  for (uint32_t i = 0; i < 3; ++i) memory::Store32(0x10000 + 16 * i, vtable);
  // Source "crate", targets "crate": the second name sits after the first in the data.
  for (uint32_t i = 0; i < 6; ++i) memory::Store32(img.data + 24 + 4 * i, i < 5 ? uint32_t("crate"[i]) : 0);
  // The 24 is the byte offset of the second name: script text takes a 32-bit cell per character,
  // so its five letters and zero fill bytes 24 to 47.
  Command(kCmdCopyPlacementAt, "crate", {24});
  EXPECT_EQ(moved, (std::vector<uint32_t>{0x10000, 0x10010, 0x10020}));
  moved.clear();
  // Without a source the command must move nothing, although the search would still find three
  // targets.
  first = 0;
  Command(kCmdCopyPlacementAt, "crate", {24});
  EXPECT_TRUE(moved.empty());
}

TEST_F(ObjectCommandsTest, AnyObjectPresentWalksUnderItsOwnMask) {
  memory::Store32(core::kQueryExcludeMask, 7);
  // Two visits must still give 1, which shows that the result is a yes or no and not a count.
  for (int visits : {0, 2}) {
    Fake<Cdecl, void(uint32_t)>(kForEachObjectAt, [&, visits](uint32_t callback) {
      EXPECT_EQ(memory::Load32(core::kQueryExcludeMask), 0x00900000u);
      EXPECT_EQ(memory::Load32(core::kQueryExcludeMask + 4), 0xEu);
      for (int i = 0; i < visits; ++i) Call<Cdecl, void(uint32_t)>(callback, 0x10000u);
    });
    EXPECT_EQ(Command(kCmdAnyObjectPresentAt, ""), visits > 0 ? 1 : 0);
    EXPECT_EQ(memory::Load32(core::kQueryExcludeMask), 7u);
  }
}

}  // namespace
}  // namespace script
