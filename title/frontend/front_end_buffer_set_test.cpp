/*
 * Runs the registered destructor over a set prefilled with 0xCC, with a fake in place of the
 * freeing routine, and checks what was freed and which words changed.
 */
#include "title/frontend/front_end_buffer_set.h"

#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class FrontEndBufferSetTest : public testing_guest::GuestTest {};

// Each buffer word alone, none and all: a set word is freed and cleared, a zero word is not
// passed on.
TEST_F(FrontEndBufferSetTest, FreesEachBufferThatIsSetAndClearsItsWords) {
  const uint32_t planted[4] = {0x2A1130, 0x2A2240, 0x2A3350, 0x2A4460};
  for (uint32_t mask : {0u, 1u, 2u, 4u, 8u, 0xFu}) {
    std::vector<uint32_t> freed;
    Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t block) { freed.push_back(block); });
    const uint32_t set = Alloc(44 + 4);
    // The fill tells an untouched word from a cleared one; the four extra bytes, at +44, catch a
    // write just past the set's end.
    memory::FillGuest(set, 0xCC, 44 + 4);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 4; ++i) {
      // Mask 4 plants only 0x2A3350, at +16; the other three slots hold 0.
      const uint32_t word = (mask >> i) & 1 ? planted[i] : 0;
      memory::Store32(set + 8 + 4 * i, word);
      if (word != 0) expected.push_back(word);
    }
    Call<Thiscall, void(uint32_t)>(kFrontEndBufferSetDestructAt, set);
    EXPECT_EQ(freed, expected) << mask;
    for (uint32_t at : {8u, 12u, 16u, 20u, 36u, 40u}) EXPECT_EQ(memory::Load32(set + at), 0u) << mask << " +" << at;
    for (uint32_t at : {0u, 4u, 24u, 28u, 32u, 44u}) {
      EXPECT_EQ(memory::Load32(set + at), 0xCCCCCCCCu) << mask << " +" << at;
    }
  }
}

}  // namespace
}  // namespace frontend
