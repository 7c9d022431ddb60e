// The effect classes' tables name each class's update (slot 22), draw (slot 23) and, for the
// light, deleting destructor (slot 20).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "host/runtime/contracts.h"

namespace effects {
namespace {

struct Table {
  const char* name;
  uint32_t table;
  std::map<uint32_t, uint32_t> entries;  // slot, entry
};

TEST(EffectClassesSlots, EachTableNamesItsClassesRoutines) {
  const Table tables[] = {
      {"GlowSpriteObject", 0x1B80B4, {{22, 0x3ED25}}},
      {"SpinningModelObject", 0x1B8264, {{22, 0x402BC}, {23, 0x41038}}},
      {"FloatingTextObject", 0x1B816C, {{22, 0x3EFFC}, {23, 0x3F03A}}},
      {"EffectLight", 0x1B831C, {{20, 0x41329}, {22, 0x40474}}},
  };
  for (const Table& k : tables) {
    SCOPED_TRACE(k.name);
    std::map<uint32_t, uint32_t> entries = testing_guest::DeclaredSlots(k.table);
    EXPECT_EQ(entries, k.entries);
  }
}

}  // namespace
}  // namespace effects
