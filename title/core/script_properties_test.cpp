/*
 * Runs RunScriptProperties by its guest address with the property lookup, the formatter and the
 * script object faked. SetUp wires the fakes to the fixture's fields, so a test fills `values`
 * with guest text addresses, calls the routine and reads from `ran` what the script object was
 * handed, in order.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/guest_text.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kRunAt = 0x5DD5F;
constexpr uint32_t ScriptSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x240 + n); }

class ScriptPropertiesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantString(kScriptPropertyKey, "script");
    PlantString(kScriptPropertyFormat, "run %s");
    // The title's snprintf for the one format used here.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kSnprintfAt, [](uint32_t buffer, uint32_t size, uint32_t format, uint32_t text) {
          EXPECT_EQ(GuestText(format), "run %s");
          const std::string out = "run " + GuestText(text);
          // The longer text comes to 304 characters with its prefix; size - 1 of them are kept,
          // which leaves room for the terminator.
          memory::WriteGuestCString(buffer, out.substr(0, size - 1), size);
          return int32_t(out.size());
        });
    script = Alloc(16);
    memory::Store32(script, MakeVtable({0, 0, 0, 0, ScriptSlot(4)}));
    sharedSlot = Alloc(4);
    memory::Store32(sharedSlot, script);
    Fake<Cdecl, uint32_t()>(0x50AAD, [this] { return sharedSlot; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(ScriptSlot(4), [this](uint32_t, uint32_t text) {
      // The object has to be current while the script runs; the test's last line checks that it is
      // cleared afterwards.
      EXPECT_EQ(CurrentScriptObject, object);
      ran.push_back(GuestText(text));
    });
    object = Alloc(88);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t, uint32_t key, int32_t n) {
      EXPECT_EQ(GuestText(key), "script");
      // The zero past the last value is what ends the routine's loop.
      return size_t(n) < values.size() ? values[size_t(n)] : 0u;
    });
  }

  uint32_t script = 0, sharedSlot = 0, object = 0;
  std::vector<uint32_t> values;
  std::vector<std::string> ran;
};

TEST_F(ScriptPropertiesTest, RunsEachScriptPropertyFormattedOrRaw) {
  values = {AllocString("open"), AllocString(std::string(300, 'x'))};
  Call<Cdecl, void(uint32_t, uint32_t)>(kRunAt, object, 0u);
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], "run open");
  EXPECT_EQ(ran[1].size(), 159u);  // a long text is cut at the buffer's end
  // The raw pass appends to the same list, so without this the front would still be "run open".
  ran.clear();
  Call<Cdecl, void(uint32_t, uint32_t)>(kRunAt, object, 1u);
  EXPECT_EQ(ran.front(), "open");
  EXPECT_EQ(CurrentScriptObject, 0u);
}

}  // namespace
}  // namespace core
