/*
 * Drives the carrier's constructor, destructor, update and forward routines by their guest
 * addresses, with the routines they call replaced by fakes that add text to one log. The fixture
 * puts a stub table at offset 88, so calls into the component list show up in that log as well.
 * Tests compare the whole log, which checks the order of calls together with their arguments, and
 * clear it between phases.
 */
#include "title/world/component_carrier.h"

#include "title/world/object_frame.h"
#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class ComponentCarrierTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    FakeBase();
    self = MakeObject(104, {1.0f, 2.0f, 3.0f});
    // Slot 6 returns 0x5151, a value the forward test looks for in eax. Slot 7 reads the step
    // record while the call runs and logs its fields.
    memory::Store32(self + 88, Table({{6, Stub<uint32_t(uint32_t)>([this](uint32_t l) {
                                        Log(l == self + 88 ? "list forward" : "forward elsewhere");
                                        return 0x5151u;
                                      })},
                                      {7, Stub<void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                                        const MotionStep& s = memory::Ref<MotionStep>(r);
                                        Log(std::string(l == self + 88 ? "list" : "elsewhere") + " step " +
                                            (s.object == self ? "self " : "other ") + HzNum(s.scale) + " " +
                                            HzNum(s.displacement.x + s.displacement.y + s.displacement.z) + " " +
                                            std::to_string(s.turn) + " " + std::to_string(s.flags));
                                      })}}));
  }
  uint32_t self = 0;
};

TEST_F(ComponentCarrierTest, ConstructsAndTearsDown) {
  // The bit 0x10 set beforehand must survive: the expected low word 4000210 is 0x10 combined with
  // 0x4000200.
  memory::Ref<core::GameObject>(self).stateMaskLow = 0x10;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        EXPECT_EQ(o, self);
        Log("game object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
        return self;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x108702, [this](uint32_t l) {
    Log(l == self + 88 ? "list" : "list elsewhere");
    return l;
  });
  // 4,5,6 differs from the fixture's 1,2,3, so the logged coordinates can only have come from the
  // position argument.
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {4.0f, 5.0f, 6.0f};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFE654, self, position)), self);
  EXPECT_EQ(memory::Load32(self), 0x1C7034u);
  EXPECT_EQ(calls, (std::vector<std::string>{"game object 1BAEC4 4,5,6 0", "list", "mask " + HzHex(self) + " 4000210 20",
                                             "list 10 " + HzHex(self)}));
  calls.clear();
  Fake<Thiscall, void(uint32_t)>(0x10871C, [this](uint32_t l) { Log(l == self + 88 ? "~list" : "~elsewhere"); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) {
    Log("~game object " + HzHex(memory::Load32(o)) + (o == self ? "" : " elsewhere"));
  });
  // Spoils the table pointer first. The base destructor's fake then logs 1C7034 only if the
  // carrier's destructor stored its own table again before calling it.
  memory::Store32(self, 0x1234);
  Call<Thiscall, void(uint32_t)>(0xFE6A6, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~list", "~game object 1C7034"}));
}

TEST_F(ComponentCarrierTest, StepsItsComponentsWhenActive) {
  bool active = false;
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [&](uint32_t o, int32_t r) {
    Log("activation " + std::to_string(r) + (o == self ? "" : " other"));
    return active;
  });
  Call<Thiscall, void(uint32_t)>(0x102F76, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600"}));
  // The fake captured this flag by reference, so its next answer changes without installing it
  // again.
  active = true;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x102F76, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600", "list step self 1 0 0 0"}));
}

TEST_F(ComponentCarrierTest, ForwardContinuesInTheListsSlot) {
  // Entered as guest code enters it: this in ecx, the list's slot answers and pops.
  c.ecx = self;
  const uint32_t esp = c.esp;
  // Pushes a return address by hand. Getting esp back to its starting value shows that it was
  // popped exactly once.
  memory::Store32(c.esp - 4, 0xABCD);
  c.esp -= 4;
  dispatch::FindFunction(0xFE6BF)(c);
  EXPECT_EQ(calls, (std::vector<std::string>{"list forward"}));
  EXPECT_EQ(c.eax, 0x5151u);
  EXPECT_EQ(c.esp, esp);
}

}  // namespace
}  // namespace world
