// The effect object's table holds its own deleting destructor, update, draw, contact handler and
// render part accessor, each at the entry its description gives.
#include <cstdint>
#include <map>

#include <gtest/gtest.h>

#include "host/runtime/contracts.h"

namespace effects {
namespace {

TEST(EffectObjectSlotsTest, TheTableHoldsTheObjectsOwnRoutines) {
  std::map<uint32_t, uint32_t> declared = testing_guest::DeclaredSlots(0x1C4D74);
  const std::map<uint32_t, uint32_t> expected = {
      {20, 0xE761B}, {22, 0xE73DD}, {23, 0xE7244}, {25, 0xE7637}, {38, 0xE63C4}};
  EXPECT_EQ(declared, expected);
}

}  // namespace
}  // namespace effects
