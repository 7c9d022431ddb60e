#pragma once
// A fixture for the object script commands: the spatial fixture, script texts resolved as
// plain guest texts (module 0) into 256-character strings with the fixed suffix dropped when
// it does not fit, the C runtime's text comparisons, the percent constants, and argument
// blocks built in guest memory.

#include <strings.h>

#include <cstring>
#include <string>

#include "title/script/entries.h"
#include "title/world/test_spatial.h"

namespace world::world_testing {

// Commands are called with module 0: their text arguments are then plain guest texts.
class CommandTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(script::kFixedString256CtorAt,
                                                           [](uint32_t self, uint32_t module, uint32_t text) {
                                                             EXPECT_EQ(module, 0u);
                                                             memory::WriteGuestCString(
                                                                 self, memory::ReadGuestCString(text, 255), 256);
                                                             return self;
                                                           });
    Fake<Thiscall, void(uint32_t, uint32_t)>(script::kFixedString256AppendAt, [](uint32_t self, uint32_t text) {
      const std::string a = memory::ReadGuestCString(self, 255), b = memory::ReadGuestCString(text, 256);
      if (a.size() + b.size() <= 255) memory::WriteGuestCString(self, a + b, 256);
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      return int32_t(strcasecmp(memory::ReadGuestCString(a, 300).c_str(), memory::ReadGuestCString(b, 300).c_str()));
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x1630B0, [](uint32_t a, uint32_t b) {
      return int32_t(std::strcmp(memory::ReadGuestCString(a, 300).c_str(), memory::ReadGuestCString(b, 300).c_str()));
    });
    PlantF32(0x1B58D8, 100.0f);
    PlantF32(0x1B4790, 0.01f);
    PlantF32(0x1B3D70, 1.0f);
  }
  template <class... A>
  uint32_t Command(uint32_t at, A... args) {
    const uint32_t words[] = {0xCC, uint32_t(args)...};
    block = Alloc(uint32_t(sizeof words));
    for (uint32_t i = 0; i < sizeof words / 4; ++i) memory::Store32(block + 4 * i, words[i]);
    return Call<Cdecl, uint32_t(uint32_t, uint32_t)>(at, 0u, block);
  }
  uint32_t block = 0;
};

}  // namespace world::world_testing
