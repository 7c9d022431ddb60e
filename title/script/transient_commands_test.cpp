/*
 * Runs the two commands through their guest addresses, with the game routines they call replaced
 * by fakes that read and fill the fixture's members. A case fills masks and types first, then
 * makes the call, and the fakes record what the command asked for in boxes, capacities and
 * retired. The maps are ordered by address, so the fake query lists objects in ascending order,
 * and the expected lists rely on that.
 */
#include <map>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/script/entries.h"
#include "title/script/script_image_test_support.h"
#include "title/script/transient_commands.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kQueryObjectsInBoxAt = 0x5AC73;
constexpr uint32_t kTypeIdOfObjectAt = 0x16213E;
constexpr uint32_t kTypeInfoEqualsAt = 0x161C40;

// Objects 0x100, 0x110, ... with the state masks and type records of the cases; the query
// fills at most capacity - 1 of them.
class RetireTransientsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Stands in for the box query: it writes object addresses to out, records the box and
    // capacity, and ends the list with a zero word.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        kQueryObjectsInBoxAt, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t cap) {
          boxes.push_back({x0, y0, z0, x1, y1, z1});
          capacities.push_back(cap);
          int32_t n = 0;
          for (const auto& [o, m] : masks) {
            // Stopping at cap - 1 keeps one word free for the terminator: with 512 words, the last
            // object goes to index 510 and the zero to index 511.
            if (n == cap - 1) break;
            memory::Store32(out + 4 * uint32_t(n++), o);
          }
          memory::Store32(out + 4 * uint32_t(n), 0);
          return out;
        });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) { return uint64_t(masks[o]); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    Fake<Cdecl, uint32_t(uint32_t)>(kTypeIdOfObjectAt, [this](uint32_t o) { return types[o]; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kTypeInfoEqualsAt, [](uint32_t a, uint32_t b) { return a == b ? 1u : 0u; });
  }
  std::map<uint32_t, uint32_t> masks, types;
  std::vector<std::vector<float>> boxes;
  std::vector<int32_t> capacities;
  std::vector<uint32_t> retired;
};

TEST_F(RetireTransientsTest, RetiresDeactivatedMarkedObjectsAndTransientClassesUnlessHeldBack) {
  // Both class records must be set before the call, because the command reads them anew for each
  // object it tests.
  memory::Store32(kTransientClassTypes, 0x9000);
  memory::Store32(kTransientClassTypes + 4, 0x9100);
  struct Case {
    uint32_t mask, type;
    // 0x880000 carries both marker bits and 0x980000 adds the held-back bit 0x100000, so only the
    // first is retired. Either marker bit alone is not enough, while a class match needs neither.
    bool retired;
  } cases[] = {
      {0x880000, 0, true},   {0x80000, 0, false},  {0x800000, 0, false},     {0x980000, 0, false},
      {0, 0x9000, true},     {0, 0x9100, true},    {0x100000, 0x9100, false}, {0, 0x9200, false},
  };
  std::vector<uint32_t> expected;
  uint32_t o = 0x100;
  for (const Case& k : cases) {
    masks[o] = k.mask;
    types[o] = k.type;
    if (k.retired) expected.push_back(o);
    o += 0x10;
  }
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kCmdRetireTransientsAt, 0u, 0u)), 0);
  EXPECT_EQ(retired, expected);
  EXPECT_EQ(capacities, (std::vector<int32_t>{512}));
  const float lo = kLevelCubeLow(), hi = kLevelCubeHigh();
  EXPECT_EQ(boxes, (std::vector<std::vector<float>>{{lo, lo, lo, hi, hi, hi}}));
}

TEST_F(RetireTransientsTest, StopsAt511AndUnknownClassesMatchNothing) {
  for (uint32_t i = 0; i < 600; ++i) {
    masks[0x1000 + 16 * i] = 0x880000;
    types[0x1000 + 16 * i] = 0;
  }
  // This object sorts first and takes one of the 511 list places, leaving 510 for marked objects.
  // Its type is 0, as are the unset class records, so it would be retired too if a record of 0
  // were allowed to match.
  masks[0x100] = 0;
  types[0x100] = 0;
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kCmdRetireTransientsAt, 0u, 0u)), 0);
  EXPECT_EQ(retired.size(), 510u);
}

TEST_F(RetireTransientsTest, SumsTheCountWordsOfTheCountedClassOnly) {
  using namespace testing_script;
  ScriptImageSpec s;
  s.code = {HALT, 0};
  s.data = {'c', 'o', 'i', 'n', 0, 0};
  const ScriptImage img = BuildScriptImage(*this, s);
  const uint32_t module = InitScriptModule(*this, img), args = Alloc(8);
  memory::Store32(args, 4);
  memory::Store32(args + 4, 0);
  const std::vector<uint32_t> coins = {0x200, 0x210, 0x220, 0x230};
  types = {{0x200, 0x9000}, {0x210, 0x9100}, {0x220, 0x9000}, {0x230, 0x9000}};
  const std::map<uint32_t, int32_t> counts = {{0x200, 5}, {0x210, 100}, {0x220, -2}, {0x230, 40}};
  // This fake captures the local lists by reference, so they must outlive both calls below.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [&](uint32_t name, uint32_t out, int32_t cap) {
    EXPECT_EQ(memory::ReadGuestCString(name, 16), "coin");
    EXPECT_EQ(cap, 512);
    uint32_t n = 0;
    for (uint32_t o : coins) memory::Store32(out + 4 * n++, o);
    memory::Store32(out + 4 * n, 0);
  });
  Fake<Cdecl, int32_t(uint32_t)>(kObjectCountValueAt, [&](uint32_t o) { return counts.at(o); });
  // With the record at 0 no object counts, though four are found. With 0x9000 the sum is 5 - 2 +
  // 40 = 43: the negative count is kept and the 100 of the other class is left out.
  memory::Store32(kCountedClassType, 0);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kCmdSumObjectsOfClassAt, module, args)), 0);
  memory::Store32(kCountedClassType, 0x9000);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kCmdSumObjectsOfClassAt, module, args)), 43);
}

}  // namespace
}  // namespace script
