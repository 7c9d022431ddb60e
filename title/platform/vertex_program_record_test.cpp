/*
 * Runs the record constructor on guest memory with a faked memset at 0x161D90. Each case fills a
 * fresh buffer with 0xCC, calls the constructor by its guest address and reads the result back, so
 * a word it failed to write, or wrote past the end, shows up.
 */
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class VertexProgramRecordTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The fake must really fill the memory as well as log the call, because the stream, offset and
    // unused checks below read the zeros it leaves.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t)>(0x161D90, [this](uint32_t at, int32_t value, uint32_t size) {
      memsets.emplace_back(at, value, size);
      memory::FillGuest(at, uint8_t(value), size);
      return at;
    });
  }
  std::vector<std::tuple<uint32_t, int32_t, uint32_t>> memsets;
};

// The start-up values (no program, not resident, count -1) and a loaded program's values.
TEST_F(VertexProgramRecordTest, ClearsTheAttributesToNoneAndKeepsTheThreeValues) {
  struct Case {
    uint32_t program;
    int32_t slot;
    uint32_t count;
  };
  for (const Case& k : {Case{0, -1, 0xFFFFFFFFu}, Case{0x1C2D40, 37, 19}}) {
    memsets.clear();
    // 16 attributes of 16 bytes make 256, and three words bring the record to 268; the extra 4
    // bytes are a guard that must stay 0xCC.
    const uint32_t record = AllocFilled(268 + 4);
    memory::FillGuest(record, 0xCC, 268 + 4);
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t)>(
        kVertexProgramRecordConstructAt, record, k.program, k.slot, k.count);
    EXPECT_EQ(r, record);
    ASSERT_EQ(memsets.size(), 1u);
    EXPECT_EQ(memsets[0], std::make_tuple(record, 0, 256u));
    const VertexProgramRecord& v = memory::Ref<VertexProgramRecord>(record);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(v.attributes[i].stream, 0u) << i;
      EXPECT_EQ(v.attributes[i].offset, 0u) << i;
      EXPECT_EQ(v.attributes[i].type, 2u) << i;  // none
      EXPECT_EQ(v.attributes[i].unused, 0u) << i;
    }
    EXPECT_EQ(memory::Load32(record + 256), k.program);
    EXPECT_EQ(int32_t(memory::Load32(record + 260)), k.slot);
    EXPECT_EQ(memory::Load32(record + 264), k.count);
    EXPECT_EQ(memory::Load32(record + 268), 0xCCCCCCCCu);  // nothing past the record
  }
}

}  // namespace
}  // namespace platform
