// The front end's buffer set on first use: handed back as its storage holds it, and the stand-in
// says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/frontend/front_end_buffer_set.h"

namespace frontend {
namespace {

class FrontEndStandInsTest : public testing_guest::StandInTest {};

TEST_F(FrontEndStandInsTest, TheBufferSetIsHandedBackAsItIs) {
  memory::Store32(kFrontEndBufferSet + 8, 0x7700);
  for (int twice = 0; twice < 2; ++twice) EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(0x14416B)), 0x4680FCu);
  EXPECT_EQ(memory::Load32(kFrontEndBufferSet + 8), 0x7700u);
  EXPECT_EQ(StandInLines("FrontEndBufferSetInstance"), 1u);
}

}  // namespace
}  // namespace frontend
