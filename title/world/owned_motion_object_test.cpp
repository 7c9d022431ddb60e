/*
 * Checks what the constructor leaves in the state mask, the owner handle and the table, and in
 * which order it makes its calls. The base constructor is faked to plant known mask bits, so the
 * tests can tell bits that were kept from bits that were added. Build runs the constructor with or
 * without an owner and returns the new object for inspection.
 */
#include "title/world/owned_motion_object.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class OwnedMotionObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B4994, 0.75f);
    // The class's own table: only its slot 4 is called, with the table still in force.
    PlantU32(kOwnedMotionObjectVtable + 4 * 4, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t o, float r) {
               // Logs the table word as it is during the call, which shows that the class's own
               // table was stored before the radius was set.
               Log("radius " + Hex(memory::Load32(o)) + " " + Num(r));
             }));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          // Start values for the mask: the constructor must keep them and add its own bits, so the
          // low word becomes 0x10000 | 0x44000200 = 0x44010200.
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 0x40000002;
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x105890, [this](uint32_t m) {
      Log("ctor.motion " + Hex(m));
      return m;
    });
  }
  uint32_t Build(uint32_t owner) {
    const uint32_t self = Alloc(120);
    // Dirties everything behind the base, from +88 to +119, so a handle that reads 0 later was
    // really initialised.
    memory::FillGuest(self + 88, 0xCD, 32);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(0xE6DAE, self, 1.0f, -2.0f, 3.0f,
                                                                                  owner)),
              self);
    return self;
  }
};

TEST_F(OwnedMotionObjectTest, WithoutAnOwnerTheHighWordAndHandleStay) {
  const uint32_t self = Build(0);
  EXPECT_EQ(memory::Load32(self), kOwnedMotionObjectVtable);
  EXPECT_EQ(Game(self).stateMaskLow, 0x44010200u);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x40000002u);
  EXPECT_EQ(memory::Load32(self + 88), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"base 0 1 -2 3 0", "ctor.motion " + Hex(self + 92),
                                             "mask " + Hex(self) + " 44010200 40000002",
                                             "radius " + Hex(kOwnedMotionObjectVtable) + " 0.75"}));
}

TEST_F(OwnedMotionObjectTest, TheOwnersSideBitsAndOnlyThoseArePassedOn) {
  const uint32_t owner = MakeObject().address;
  // The high word is 0xFFFFFFEB. Masked with 0x1E it leaves 0x0A, and joined with the object's own
  // 0x40000002 it gives 0x4000000A.
  Game(owner).stateMaskHigh = 0xFFFFFFE1 | 0x0A;  // sides 2 and 8 among other bits
  Game(owner).stateMaskLow = 0xFFFFFFFF;
  const uint32_t self = Build(owner);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x40000002u | 0x0Au);
  // The owner's low word is all ones, so a single bit leaking from it would change this value.
  EXPECT_EQ(Game(self).stateMaskLow, 0x44010200u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, self + 88)), owner);
  // The radius is set before the owner is held.
  EXPECT_EQ(calls.back(), "radius " + Hex(kOwnedMotionObjectVtable) + " 0.75");
}

}  // namespace
}  // namespace world
