/*
 * Drives the update, the counter, the fade and the draw by guest address on a fake world object.
 * The engine calls they make are replaced by fakes that log their arguments, so most checks
 * compare log lines and the rest read the object's or its part's fields. Constants read from the
 * guest image have to be planted before the routine that uses them runs.
 */
#include "title/world/world_object_update.h"

#include "title/world/object_frame.h"
#include "title/world/object_handles.h"
#include "title/world/test_world_object.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldObjectTest;

// Fixture with one object in self. A test sets changed to choose what the faked frame step reports
// to the update.
class WorldObjectUpdateTest : public WorldObjectTest {
 protected:
  void SetUp() override {
    WorldObjectTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    self = MakeFakeWorldObject();
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      Log("activation " + Hex(o) + " " + std::to_string(r));
      return true;
    });
    // Logs the step's contents while it is still on the guest stack. Displacement, turn and flags
    // are never set by the update, so they are expected to print as zeros.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t step) {
      const MotionStep& s = memory::Ref<MotionStep>(step);
      Log("frame " + Hex(o) + " " + Hex(s.object) + " " + Num(s.scale) + " " + Num(s.displacement.x) +
          Num(s.displacement.y) + Num(s.displacement.z) + " " + std::to_string(s.turn) + " " + std::to_string(s.flags));
      return changed;
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t handle, uint32_t object) {
      return uint8_t(HandleTarget(handle) != object);
    });
    // Logs the part's state at the moment of the render call, which shows what each pass was drawn
    // with and not just what was left afterwards.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xD0B15, [this](uint32_t o, uint32_t a, uint32_t b) {
      Log("render " + Hex(o) + " " + std::to_string(a) + " " + std::to_string(b) + " shadow=" +
          Hex(Part(PartAt(self)).shadowFlags) + " sel=" + (Part(PartAt(self)).explicitSelected ? "yes" : "no"));
    });
  }
  void Update() {
    Call<Thiscall, void(uint32_t)>(0xDB4D8, self);
    // The guest stack must be back at its top, so a frame left open by the update fails here.
    EXPECT_EQ(c.esp, kStackTop);
  }
  uint32_t self = 0;
  uint8_t changed = 0;
};

// An object that neither changed nor is attached goes to list state 0x80. Hanging drops the
// activation call, and either a change or an attachment prevents the list call.
TEST_F(WorldObjectUpdateTest, UpdateRunsTheFrameAndSettlesAnIdleObject) {
  Update();
  const std::string o = Hex(self);
  EXPECT_EQ(calls, (std::vector<std::string>{"activation " + o + " 600", "frame " + o + " " + o + " 1 000 0 0",
                                             "list80 " + o}));
  changed = 1;
  Mem(AttachmentAt(self)).hangs = true;
  calls.clear();
  Update();
  EXPECT_EQ(calls, std::vector<std::string>{"frame " + o + " " + o + " 1 000 0 0"});
  changed = 0;
  Mem(AttachmentAt(self)).attached = true;
  calls.clear();
  Update();
  EXPECT_EQ(Count("list80"), 0);
  W(self).destroyed = 1;
  Update();
  EXPECT_EQ(calls.back(), "retire " + o);
}

// Three placement hits on two stages: hits of a stage's points until the count is reached.
TEST_F(WorldObjectUpdateTest, PlacementHitsComeInTheFirstUpdate) {
  // 13 becomes the strength of each hit. The logging hit slot leaves the stage alone here, so all
  // three are sent.
  W(self).stagePoints = 13;
  W(self).selfHits = 3;
  Update();
  EXPECT_EQ(Matching("hit"), std::vector<std::string>(3, "hit " + Hex(self) + " 13"));
  EXPECT_EQ(W(self).selfHits, 0);
  // When each hit takes a stage the third is not sent.
  PlantU32(objectTable + 4 * 29, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t r) {
    EXPECT_EQ(o, self);
    Log("stage hit " + Num(memory::LoadF32(r + 8)));
    ++memory::Ref<WorldObject>(o).stage;
  }));
  W(self).selfHits = 3;
  calls.clear();
  Update();
  EXPECT_EQ(Count("stage hit 13"), 2);
  // The stage reached the count of 2 before the third hit, which stays counted.
  EXPECT_EQ(W(self).selfHits, 1);
  EXPECT_EQ(W(self).stage, 2);
}

// A large object with a parent: the counter climbs to 60 unattached and falls without limit.
TEST_F(WorldObjectUpdateTest, AttachCounter) {
  W(self).large = 1;
  Update();
  EXPECT_EQ(W(self).attachCounter, 0) << "no parent, no count";
  const uint32_t parent = MakeObject().address;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, AttachmentAt(self) + 4, parent);
  W(self).attachCounter = 58;
  // From 58 the count passes 59 and then holds at 60.
  for (int32_t want : {59, 60, 60}) {
    Update();
    EXPECT_EQ(W(self).attachCounter, want);
  }
  // The routine is called directly, so only the counter step runs and 0 falls to -1.
  Mem(AttachmentAt(self)).hangs = true;
  W(self).attachCounter = 0;
  Call<Thiscall, void(uint32_t)>(0xD9FD1, self);
  EXPECT_EQ(W(self).attachCounter, -1);
}

// G = counter * step * rate - max(|K * d| * weight, floor), d = |view word - 0x4000 - parent
// heading| as a 16-bit value; the colour's alpha rises to G.
TEST_F(WorldObjectUpdateTest, FadeWhileAttached) {
  // With these values each count adds 0.5 * 4 = 2 to the level and each angle unit takes off 0.01
  // * 2 = 0.02, but at least 5 is taken off.
  PlantF32(0x1B5894, 0.01f);
  PlantF32(0x1B4E10, 2.0f);
  PlantF32(0x1B4960, 5.0f);
  PlantF32(0x1B479C, 0.5f);
  PlantF32(0x1B49E8, 4.0f);
  const uint32_t parent = MakeObject().address;
  Obj(parent).heading = 0x1000;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, AttachmentAt(self) + 4, parent);
  uint16_t view = 0;
  Fake<Cdecl, uint16_t()>(0x57F76, [&] { return view; });
  auto fade = [&] { return Call<Thiscall, int32_t(uint32_t)>(0xDAAAB, self); };
  Part(PartAt(self)).colourA = 0x10203040;
  // A zero counter returns before the part is touched, so no colour call is logged.
  EXPECT_EQ(fade(), 0);
  EXPECT_EQ(Count("part.colourA"), 0);
  // Heading 0x1000 plus 0x4000 makes view 0x5000 the straight case. At 0x400 either side, 120 -
  // 20.48 = 99.52 truncates to 99, which is 0x63 in the alpha byte.
  struct Case {
    int32_t counter;
    uint16_t view;
    uint32_t colour;
    int32_t g;
    uint32_t want;
  } cases[] = {
      {60, 0x5000, 0x10203040, 115, 0x73203040},  // d = 0: 60 * 2 - 5
      {60, 0x5000, 0x80203040, 115, 0x80203040},  // the alpha already above G stays
      {60, 0x5400, 0x10203040, 99, 0x63203040},  // d = 0x400: |0.01 * 1024| * 2 = 20.48
      {60, 0x4C00, 0x10203040, 99, 0x63203040},  // d = -0x400 taken positive
      {2, 0x5000, 0x10203040, -1, 0x10203040},    // 4 - 5: no change
  };
  for (const Case& k : cases) {
    calls.clear();
    W(self).attachCounter = k.counter;
    view = k.view;
    Part(PartAt(self)).colourA = k.colour;
    EXPECT_EQ(fade(), k.g) << k.view;
    EXPECT_EQ(Part(PartAt(self)).colourA, k.want);
  }
}

// The first pass sees the part as it was, the second with shadow bit 0 and the chosen parts.
// Afterwards the group word 0x20 and the flags 4 come back, in that order.
TEST_F(WorldObjectUpdateTest, DrawsTheChosenLayerInASecondPass) {
  W(self).hasBreakableLayer = 1;
  W(self).partsMaskLow = 0x6;
  Part(PartAt(self)).shadowFlags = 0x4;
  Part(PartAt(self)).group = 0x20;
  Call<Thiscall, void(uint32_t)>(0xDABA7, self);
  const std::string o = Hex(self);
  EXPECT_EQ(calls, (std::vector<std::string>{"render " + o + " 3 3 shadow=4 sel=no", "part.shadow " + o + " 5",
                                             "part.select " + o + " 0:6", "render " + o + " 4 4 shadow=5 sel=yes",
                                             "part.group " + o + " 20", "part.shadow " + o + " 4"}));
  // A broken layer leaves just the first pass and no calls on the part.
  W(self).layerBroken = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xDABA7, self);
  EXPECT_EQ(calls, std::vector<std::string>{"render " + o + " 3 3 shadow=4 sel=no"});
  // A large attached object fades first.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, AttachmentAt(self) + 4, MakeObject().address);
  W(self).large = 1;
  W(self).attachCounter = 0;
  Mem(AttachmentAt(self)).attached = true;
  int fades = 0;
  // The fade is the one step of the draw that reads the view word, so counting these reads counts
  // the fades.
  Fake<Cdecl, uint16_t()>(0x57F76, [&] {
    ++fades;
    return uint16_t(0);
  });
  // The counter must be nonzero, or the fade would return before reading the view word.
  W(self).attachCounter = 5;
  Call<Thiscall, void(uint32_t)>(0xDABA7, self);
  EXPECT_EQ(fades, 1);
}

}  // namespace
}  // namespace world
