/*
 * Calls the empty script object's eight virtual slots through its table in guest memory and checks
 * the neutral answer of each that returns one. SetUp plants the table before the object's pointer
 * to it, and Slot reads a routine's address from there.
 */
#include <gtest/gtest.h>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/script/script_manager.h"

namespace script {
namespace {

constexpr uint32_t kEmptyScriptTable = 0x1BA880;

class EmptyScriptTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // This must come before any use of Slot, which loads the routine addresses from the planted
    // table.
    dispatch::PlantVirtuals(kEmptyScriptTable);
    PlantU32(kEmptyScript, kEmptyScriptTable);
  }
  uint32_t Slot(uint32_t k) { return memory::Load32(kEmptyScriptTable + 4 * k); }
};

// The object that stands for no script answers as a script without a module: a reference
// to no entry on itself, runs that give 0, an empty name, not runnable.
TEST_F(EmptyScriptTest, AnswersAsAScriptWithNothingInIt) {
  const uint32_t ref = Alloc(12);
  // The entry word starts as a value other than kNoEntry, so the check below proves that the call
  // wrote it.
  memory::Store32(ref + 8, 0x1234);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(Slot(kSlotGetEntryRef), kEmptyScript, ref,
                                                                           AllocString("start"))),
            ref);
  EXPECT_EQ(memory::Load32(ref), kScriptRefVtable);
  EXPECT_EQ(memory::Load32(ref + 4), kEmptyScript);
  EXPECT_EQ(int32_t(memory::Load32(ref + 8)), kNoEntry);
  Call<guest::Thiscall, void(uint32_t, int32_t)>(Slot(kSlotPushInt), kEmptyScript, 7);
  Call<guest::Thiscall, void(uint32_t, uint32_t)>(Slot(kSlotPushString), kEmptyScript, AllocString("x"));
  EXPECT_EQ((Call<guest::Thiscall, int32_t(uint32_t, int32_t)>(Slot(kSlotRunEntry), kEmptyScript, 3)), 0);
  EXPECT_EQ((Call<guest::Thiscall, int32_t(uint32_t, uint32_t)>(Slot(kSlotRunByName), kEmptyScript,
                                                                AllocString("main"))),
            0);
  EXPECT_EQ(memory::ReadGuestCString(Call<guest::Thiscall, uint32_t(uint32_t)>(Slot(kSlotName), kEmptyScript), 8), "");
  // Only the low byte counts as the answer, hence the mask.
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(Slot(kSlotIsRunnable), kEmptyScript) & 0xFF), 0u);
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(Slot(kSlotIsRunnable), kEmptyScript) & 0xFF), 0u);
  // The object must survive its deleting destructor: self comes back and its table pointer stays
  // in place.
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(kSlotDeletingDtor), kEmptyScript, 1)),
            kEmptyScript);
  EXPECT_EQ(memory::Load32(kEmptyScript), kEmptyScriptTable);
}

}  // namespace
}  // namespace script
