/*
 * Checks how a grid node object acquires and gives up its record. The fixture replaces the base
 * constructor, the allocator and the record setup with fakes that write their arguments to a
 * shared call log. The tests compare that log with an expected sequence, so both the arguments and
 * the order of calls are pinned down.
 */
#include "title/world/grid_node_object.h"

#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class GridNodeObjectTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The constructor passes these addresses as lookup keys, so the planted names are what the
    // property strings in the tests must use.
    PlantString(0x1B7AC4, "first");
    PlantString(0x1B7ABC, "second");
    PlantString(0x1B7AB4, "third");
    PlantString(0x1B3D88, "radius");
    FakeBase();
    self = MakeObject(96, {0, 0, 0});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        EXPECT_EQ(o, self);
          Log("game object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
          return self;
        });
    // Returns whatever the allocation member holds, which lets a test switch to a failing
    // allocator by setting it to 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      Log("alloc " + std::to_string(size));
      return allocation;
    });
    // The record setup is only logged and nothing is written at the record's address, so an
    // arbitrary number can serve as the record.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
        0x1C964, [this](uint32_t n, float x, float y, float z, float r, float v, int16_t a, int16_t b, int16_t cc,
                        uint32_t u, uint8_t kind) {
          Log("set " + HzHex(n) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzNum(r) + " " + HzNum(v) +
              " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " + HzHex(u) + " " +
              std::to_string(kind));
          return n;
        });
  }
  uint32_t self = 0, allocation = 0x6100;
};

TEST_F(GridNodeObjectTest, ConstructsWithItsRecord) {
  // A marker value in the word after node; finding it intact later shows that the constructor
  // doesn't write there.
  memory::Store32(self + 92, 0x6B6B6B6B);
  // Clears the log before each construction, so positions in it count from the base constructor's
  // entry.
  const auto build = [&](const std::vector<std::string>& props) {
    calls.clear();
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(0xFE198, self, 1.0f, 2.0f, 3.0f,
                                                                             Properties(props));
  };
  // Covers a plain value, a negative one, one too large for 16 bits and a fractional radius.
  EXPECT_EQ(build({"first=7", "second=-2", "third=40000", "radius=6.5"}), self);
  EXPECT_EQ(memory::Load32(self), 0x1C6EBCu);
  EXPECT_EQ(memory::Ref<GridNodeObject>(self).node, 0x6100u);
  EXPECT_EQ(memory::Load32(self + 92), 0x6B6B6B6Bu);
  // The third value is kept to 16 bits.
  EXPECT_EQ(calls, (std::vector<std::string>{"game object 1C6F6C 1,2,3 0", "alloc 60",
                                             "set 6100 1,2,3 6.5 0 7 -2 -25536 7F 0",
                                             "mask " + HzHex(self) + " 200 0"}));
  // Absent properties still make the record; a failed allocation leaves none.
  build({});
  // Entry 2 is the record setup, after the base constructor and the allocation. Radius and all
  // three values fall back to 0.
  EXPECT_EQ(calls[2], "set 6100 1,2,3 0 0 0 0 0 7F 0");
  allocation = 0;
  // With no memory, node must be 0 and the setup must not be called at all.
  build({"first=1"});
  EXPECT_EQ(memory::Ref<GridNodeObject>(self).node, 0u);
  EXPECT_EQ(Count("set"), 0);
}

TEST_F(GridNodeObjectTest, TeardownReleasesTheRecord) {
  Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [this](uint32_t n) {
    Log("unlink " + HzHex(n));
    return 0u;
  });
  Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t n) { Log("free " + HzHex(n)); });
  // Logs the object's table word at the moment the base destructor runs, which shows that Destroy
  // stored its own table beforehand.
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("~game object " + HzHex(memory::Load32(o))); });
  memory::Ref<GridNodeObject>(self).node = 0x6200;
  Call<Thiscall, void(uint32_t)>(0x102E72, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"unlink 6200", "free 6200", "~game object 1C6EBC"}));
  // Without a record, both the unlink and the free are skipped and only the base destructor
  // remains.
  memory::Ref<GridNodeObject>(self).node = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x102E72, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~game object 1C6EBC"}));
}

}  // namespace
}  // namespace world
