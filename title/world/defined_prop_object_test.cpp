/*
 * Checks the prop's construction, teardown and per-step update by calling its routines through
 * their guest addresses and comparing the log of calls they make. The fixture replaces the
 * constructors, destructors, definition reader, list removal and free with fakes that append a
 * line to the shared log, so the order of the lines is the order of the calls. The update test
 * adds hand-made tables for the handle and motion members, because those are reached by slot and
 * not by fixed address.
 */
#include "title/world/defined_prop_object.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class DefinedPropObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // Besides logging, this fake stores what the constructor reads back afterwards: the name, used
    // for the definition lookup, and a starting state mask with bits in both words.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          Game(self).name = name;
          Game(self).stateMaskLow = 0x10010;
          Game(self).stateMaskHigh = 6;
          return self;
        });
    // Each entry pairs a routine address with its log label. The label is copied into the lambda
    // as a string, so the fake does not depend on the loop variable after the loop ends.
    for (auto [at, what] : {std::pair{0x1084DFu, "ctor.part"}, {0x105EDCu, "ctor.handles"}, {0x105890u, "ctor.motion"}})
      Fake<Thiscall, uint32_t(uint32_t)>(at, [this, what = std::string(what)](uint32_t m) {
        Log(what + " " + Hex(m));
        return m;
      });
    for (auto [at, what] : {std::pair{0x10513Au, "dtor.part"}, {0x105EFDu, "dtor.handles"}, {0x1039B8u, "dtor.motion"},
                            {0x5D7EAu, "dtor.base"}})
      Fake<Thiscall, void(uint32_t)>(at, [this, what = std::string(what)](uint32_t m) { Log(what + " " + Hex(m)); });
    // Logging the text behind the name pointer, not the pointer itself, proves that the name
    // stored in the object reached the definition reader.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCDF6F, [this](uint32_t o, uint32_t name) {
      Log("definition " + Hex(o) + " " + memory::ReadGuestCString(name, 32));
    });
    Fake<Cdecl, void(uint32_t)>(0x5A9AB, [this](uint32_t o) { Log("leave " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  }
};

// The expected mask is 0x10010 | 0x80002400 = 0x80012410 in the low word, with the high word 6
// carried through unchanged.
TEST_F(DefinedPropObjectTest, ConstructorBuildsTheMembersReadsTheDefinitionAndSetsTheBits) {
  // The block is prefilled with 0xCD bytes so that a word the constructor never writes can be
  // recognised at the end.
  const uint32_t self = AllocFilled(176);
  const uint32_t name = AllocString("crate");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float)>(0xE5BA2, self, name, 1.0f, 2.0f, 3.5f)),
            self);
  EXPECT_EQ(memory::Load32(self), kDefinedPropVtable);
  EXPECT_EQ(calls, (std::vector<std::string>{"base " + Hex(name) + " 1 2 3.5 0", "ctor.part " + Hex(self + 88),
                                             "ctor.handles " + Hex(self + 136), "ctor.motion " + Hex(self + 148),
                                             "definition " + Hex(self) + " crate",
                                             "mask " + Hex(self) + " 80012410 6"}));
  EXPECT_EQ(memory::Load32(self + 172), 0xCDCDCDCDu);  // the class leaves its last word alone
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE5B39, self)), self + 148);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE5B40, self)), self + 88);
}

TEST_F(DefinedPropObjectTest, DestructorRunsTheMembersBackwards) {
  const uint32_t self = Alloc(176);
  // A wrong table value is planted so that the later check can pass only if the destructor stores
  // the class's table itself.
  memory::Store32(self, 0x1234);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE5C0A, self, 1);
  EXPECT_EQ(memory::Load32(self), kDefinedPropVtable);
  EXPECT_EQ(calls, (std::vector<std::string>{"dtor.motion " + Hex(self + 148), "dtor.handles " + Hex(self + 136),
                                             "dtor.part " + Hex(self + 88), "dtor.base " + Hex(self),
                                             "free " + Hex(self)}));
  calls.clear();
  // The same address can be destroyed a second time because the faked destructors and free only
  // log and leave the memory readable. With bit 0 clear, no free may appear.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE5C0A, self, 0);
  EXPECT_FALSE(Called("free " + Hex(self)));
}

TEST_F(DefinedPropObjectTest, UpdateZeroesTheVelocityAndLeavesTheListsWhenFinished) {
  const uint32_t self = Alloc(176);
  world_testing::FakeObject& f = AdoptObject(self);
  // Four empty slots put the stub at index 4, the slot the update calls on the handle member.
  const uint32_t handlesTable = MakeVtable({0, 0, 0, 0,
                                            Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                                [this](uint32_t m, uint32_t o, uint32_t v) {
                                                  Log("handles.release " + Hex(m) + " " + Hex(o) + " " + Hex(v));
                                                })});
  memory::Store32(self + 136, handlesTable);
  const uint32_t motionTable = MakeVtable({0, 0, 0, 0,
                                           Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                               [this](uint32_t m, uint32_t o, uint32_t v) {
                                                 const math::Vec3f& w = memory::Ref<math::Vec3f>(v);
                                                 Log("velocity " + Hex(m) + " " + Hex(o) + " " + Num(w.x) + " " +
                                                     Num(w.y) + " " + Num(w.z));
                                               })});
  memory::Store32(f.motion, motionTable);
  // Both states run on the same object. The velocity line is expected in each, while the release
  // and leave lines come before it only when the attachment reports that it has finished.
  for (bool finished : {false, true}) {
    Mem(f.attachment).hangs = finished;
    calls.clear();
    // Planted garbage under the guest stack shows that the zero vector is written.
    memory::FillGuest(c.esp - 64, 0xCD, 64);
    Call<Thiscall, void(uint32_t)>(0xE5B44, self);
    std::vector<std::string> want;
    if (finished) want = {"handles.release " + Hex(self + 136) + " " + Hex(self) + " 0", "leave " + Hex(self)};
    want.push_back("velocity " + Hex(f.motion) + " " + Hex(self) + " 0 0 0");
    EXPECT_EQ(calls, want) << finished;
  }
}

}  // namespace
}  // namespace world
