/*
 * Checks the construction and deletion of a handle value object by recording every faked call in
 * order. The fakes compare the addresses they get with the object's expected member offsets and
 * log a different text on a mismatch, so a wrong offset shows up as a wrong log entry. The
 * construction test also supplies a small virtual table for the value pair, through which the
 * constructor's slot calls come back into the log.
 */
#include "title/world/handle_value_object.h"

#include <cstring>

#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class HandleValueObjectTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    FakeBase();
    // 128 bytes is the full object, including the pair at +96.
    self = MakeObject(128, {0, 0, 0});
  }
  uint32_t self = 0;
};

TEST_F(HandleValueObjectTest, ConstructsWithTargetAndValue) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        EXPECT_EQ(o, self);
        Log("game object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
        return self;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
    Log(h == self + 88 ? "handle init" : "handle elsewhere");
    return h;
  });
  // Stands in for the pair's constructor by storing a table with only slots 8 and 10 filled, the
  // two the constructor calls. Each stub also checks that it is called on the pair itself.
  Fake<Thiscall, uint32_t(uint32_t)>(0xD747A, [this](uint32_t m) {
    Log(m == self + 96 ? "member g" : "member g elsewhere");
    memory::Store32(m, Table({{8, Stub<void(uint32_t, float)>([this, m](uint32_t s, float v) {
                                 EXPECT_EQ(s, m);
                                 Log("maximum " + HzNum(v));
                               })},
                              {10, Stub<void(uint32_t, float)>([this, m](uint32_t s, float v) {
                                 EXPECT_EQ(s, m);
                                 Log("current " + HzNum(v));
                               })}}));
    return m;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [this](uint32_t o, uint32_t v) {
    EXPECT_EQ(o, self);
    float f;
    // Turns the word back into a float, so the log shows 7.5 only if the constructor passed the
    // bits unchanged.
    std::memcpy(&f, &v, 4);
    Log("reach " + HzNum(f));
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
    Log("handle set " + std::string(h == self + 88 ? "" : "elsewhere ") + HzHex(t));
  });
  // Bits in both halves before construction: the low half must come back as 0x55 and the high half
  // as 3 | 8 = 0xB.
  memory::Ref<core::GameObject>(self).stateMaskHigh = 0x3;
  memory::Ref<core::GameObject>(self).stateMaskLow = 0x55;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, float, float, uint32_t, uint32_t)>(
                0x102E9A, self, 1.0f, 2.0f, 3.0f, 7.5f, 42.0f, 0x6060, 0x7777)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C77BCu);
  // The order matters as much as the values: both members are initialised before they are used,
  // and the target is set last.
  EXPECT_EQ(calls, (std::vector<std::string>{"game object 1C786C 1,2,3 6060", "handle init", "member g", "reach 7.5",
                                             "list 10 " + HzHex(self), "mask " + HzHex(self) + " 55 B", "maximum 42",
                                             "current 42", "handle set 7777"}));
}

TEST_F(HandleValueObjectTest, DeletingDestructorReleasesTheHandle) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
    Log(h == self + 88 ? "release handle" : "release elsewhere");
    return 0u;
  });
  // Reads the table word during the base destructor's call, before any free.
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("~game object " + HzHex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log(o == self ? "delete" : "delete other"); });
  // Runs with bit 0 set and clear; the object survives the first pass because the delete is only
  // logged.
  for (uint32_t flags : {1u, 0u}) {
    // A wrong table word on purpose, so that 1C77BC in the log can only come from the destructor's
    // own store.
    memory::Store32(self, 0x1234);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x102F2C, self, flags)), self);
    std::vector<std::string> want = {"release handle", "~game object 1C77BC"};
    // Deletion is expected last, after the base destructor, and only for flags of 1.
    if (flags) want.push_back("delete");
    EXPECT_EQ(calls, want);
  }
}

}  // namespace
}  // namespace world
