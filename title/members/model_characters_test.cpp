/*
 * Runs two guest routines against faked callees and checks which calls they make, in what order,
 * and what address they return. The fixture plants the strings and floats the routines read, and
 * its fakes for the item lookup, the allocation and the final create call log or check their
 * arguments. The table test then makes one lookup or the allocation fail, so a row pins both the
 * result and the point where the routine stops.
 */
#include "title/members/model_characters.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

class ModelCharactersTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    PlantBytes(0x1BCF1C, {'a', '%', 'd', 0});
    PlantBytes(0x1BCF10, {'b', '%', 'd', 0});
    const uint32_t constants[] = {0x1B49E0, 0x1B4B2C, 0x1B4960, 0x1B7B0C, 0x1B4DF0, 0x1BCF38,
                                  0x1BCF34, 0x1B4F3C, 0x1B58F0, 0x1B857C, 0x1B4A60, 0x1BCEDC};
    // The values run from 1.5 to 12.5 with no repeats, so a float read from the wrong one of these
    // addresses shows up in the create checks.
    for (uint32_t i = 0; i < 12; ++i) PlantF32(constants[i], 1.5f + float(i));
    self = MakeOwner({}, 1176);
    SetSlot(self, 3, AskedOf<uint32_t>(self, [] { return 0x1C00u; }));
    Game(self).position = {7.0f, 8.0f, 9.0f};
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [this](uint32_t out, float x, float y, float z, int32_t a) {
          EXPECT_EQ(std::make_tuple(x, y, z, a), std::make_tuple(7.0f, 8.0f, 9.0f, 0x1C00));
          // Kept so that the create fake can check it receives this same buffer.
          matrix = out;
          return out;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("find " + Hex(pack) + " " + memory::ReadGuestCString(item, 16) + " " + std::to_string(load));
      // The address carries the item's first character: a16 gives 0x7100 + 0x61 = 0x7161 and b16
      // gives 0x7162, so swapped items would change the create line.
      return missing == memory::ReadGuestCString(item, 16) ? 0u : 0x7100u + memory::Load8(item);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      Log("alloc " + std::to_string(size));
      return noMemory ? 0u : 0x3F000u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float, float, float, float, uint32_t)>(
        0x1F081, [this](uint32_t block, uint32_t i1, uint32_t i2, uint32_t m, uint32_t p0, uint32_t p1, uint32_t p2,
                        uint32_t p3, uint32_t cols, uint32_t rows, float h, float v, float pull, float vel,
                        uint32_t wind) {
          EXPECT_EQ(m, matrix);
          auto vec = [](uint32_t a) {
            const math::Vec3f& f = memory::Ref<math::Vec3f>(a);
            return std::make_tuple(f.x, f.y, f.z);
          };
          EXPECT_EQ(vec(p0), std::make_tuple(1.5f, 2.5f, 3.5f));
          EXPECT_EQ(vec(p1), std::make_tuple(4.5f, 5.5f, 6.5f));
          EXPECT_EQ(vec(p2), std::make_tuple(4.5f, 5.5f, 6.5f));
          // The two vectors hold equal numbers but must still be separate objects.
          EXPECT_NE(p1, p2);
          EXPECT_EQ(vec(p3), std::make_tuple(0.0f, 7.5f, 8.5f));
          EXPECT_EQ(vec(wind), std::make_tuple(0.0f, 0.0f, 0.0f));
          EXPECT_EQ(std::make_tuple(cols, rows, h, v, pull, vel), std::make_tuple(16u, 16u, 9.5f, 10.5f, 11.5f, 12.5f));
          Log("create " + Hex(block) + " " + Hex(i1) + " " + Hex(i2));
          return block;
        });
  }
  uint32_t self = 0, matrix = 0;
  std::string missing;
  bool noMemory = false;
};

TEST_F(ModelCharactersTest, ModelIsMadeFromTwoItemsOfItsPack) {
  struct Case {
    uint32_t routine, pack;
    std::string missing;
    bool noMemory;
    uint32_t result;
    std::vector<std::string> want;
  };
  // The first two rows differ in routine and pack address only. The others fail the first lookup,
  // the second lookup and the allocation; the failing call is the last one logged and the result
  // is 0.
  const std::vector<Case> cases = {
      {0x10A0F8, 0x1C7F18, "", false, 0x3F000,
       {"find 1C7F18 a16 1", "find 1C7F18 b16 1", "alloc 1008", "create 3F000 7161 7162"}},
      {0x10A7AD, 0x1C7FF0, "", false, 0x3F000,
       {"find 1C7FF0 a16 1", "find 1C7FF0 b16 1", "alloc 1008", "create 3F000 7161 7162"}},
      {0x10A0F8, 0x1C7F18, "a16", false, 0, {"find 1C7F18 a16 1"}},
      {0x10A7AD, 0x1C7FF0, "b16", false, 0, {"find 1C7FF0 a16 1", "find 1C7FF0 b16 1"}},
      {0x10A0F8, 0x1C7F18, "", true, 0, {"find 1C7F18 a16 1", "find 1C7F18 b16 1", "alloc 1008"}},
  };
  for (const Case& k : cases) {
    missing = k.missing;
    noMemory = k.noMemory;
    // The log belongs to the fixture, so entries from the previous row would otherwise spoil the
    // comparison.
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(k.routine, self)), k.result) << Hex(k.routine) << k.missing;
    EXPECT_EQ(calls, k.want) << Hex(k.routine) << k.missing;
  }
}

}  // namespace
}  // namespace members
