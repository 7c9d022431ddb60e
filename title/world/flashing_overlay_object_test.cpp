/*
 * Runs the overlay object's constructor, update, draw and deleting destructor by address against
 * fakes for the base object and the drawing calls. The fakes write to the shared calls log, so a
 * test can check arguments and order together. Build makes an object that counts as shown, and
 * Step runs one update on it. The cycle tests either step through it from the start or place the
 * counter just before the update of interest.
 */
#include "title/world/flashing_overlay_object.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class FlashingOverlayTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The constructor points the object at kFlashingOverlayVtable, so that address needs working
    // entries. The base test table's 64 slots are copied there.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kFlashingOverlayVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // The effect constants have distinct values, so a swapped argument shows up in the logged
    // effect line.
    PlantF32(0x1BCFF8, 1.25f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B5920, 2.0f);
    PlantF32(0x1B58D8, 3.0f);
    PlantF32(0x1B4B28, 4.0f);
    PlantF32(0x1B49C8, 5.0f);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("world " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          // Stands in for the part of the base constructor these tests rely on. The effect and
          // draw tests expect the position 1 2 3 given here.
          Game(self).position = {x, y, z};
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0xD9E96, [this](uint32_t o) { Log("world.dtor " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0xDB4D8, [this](uint32_t o) {
      EXPECT_EQ(o, stepping);  // the world object's own update, of the overlay stepped
      Log("world.update");
    });
    Fake<Thiscall, void(uint32_t)>(0xDABA7, [this](uint32_t o) { Log("world.draw " + Hex(o)); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) {
      // The part must be adopted at once, because the constructor calls its slots for model and
      // picture right afterwards.
      AdoptPart(m);
      Log("ctor.part " + Hex(m));
      return m;
    });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t m) { Log("dtor.part " + Hex(m)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x1C6304u);  // the overlay's pack name
      EXPECT_EQ(load, 1u);
      // Returning the item name plus a fixed offset lets a test see which name was looked up:
      // 0x1C6310 comes back as 0x101C6310.
      return item + 0x10000000;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A88C, [this](uint32_t o) { Log("list20 " + Hex(o)); });
    // With failNew set the allocation gives 0, which exercises the path without an effect.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t n) { return failNew ? 0u : AllocFilled(n); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, float, float)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                        float a5, float a6, float a7, float a8, float a9, float a10, float a11, float a12, float a13) {
          std::string s = "effect " + Num(x) + " " + Num(y) + " " + Num(z);
          for (float v : {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13}) s += " " + Num(v);
          Log(s);
          return self;
        });
  }
  uint32_t Build() {
    const uint32_t self = Alloc(kFlashingOverlaySize);
    // Fills the counter and the padding after it with 0xCD, so a counter of 0 proves that the
    // constructor wrote it and not that fresh memory was zero.
    memory::FillGuest(self + 248, 0xCD, 8);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFB015, self, 0x1C0101,
                                                                                           1.0f, 2.0f, 3.0f, 0x77)),
              self);
    AdoptObject(self);
    // Stored again after AdoptObject, so that the overlay's table is the one in force during the
    // tests.
    memory::Store32(self, kFlashingOverlayVtable);
    // Group 0 makes the object count as shown, and height 4 with the planted lift of 0.5 raises
    // the effect by 2.
    PartOf(self).group = 0;
    Obj(self).height = 4.0f;
    return self;
  }
  FlashingOverlayObject& F(uint32_t self) { return memory::Ref<FlashingOverlayObject>(self); }
  void Step(uint32_t self) {
    // Must be set before the call, since the fake base update compares its object with stepping.
    stepping = self;
    Call<Thiscall, void(uint32_t)>(0xFB1DB, self);
  }
  uint32_t stepping = 0;
  bool failNew = false;
};

// Model and picture are looked up separately and must land in different fields of the overlay
// part.
TEST_F(FlashingOverlayTest, ConstructionLoadsTheOverlayModel) {
  const uint32_t self = Build();
  EXPECT_EQ(F(self).counter, 0);
  EXPECT_EQ(Part(self + 256).model, 0x101C6310u);
  EXPECT_EQ(Part(self + 256).secondItem, 0x101C62F8u);
  EXPECT_TRUE(Called("list20 " + Hex(self)));
  EXPECT_TRUE(Called("world 1C0101 1 2 3 77"));
}

TEST_F(FlashingOverlayTest, EffectAtUpdate90ThenEvery120WhiteUntil120) {
  const uint32_t self = Build();
  std::vector<int> effects;
  for (int u = 1; u <= 330; ++u) {
    calls.clear();
    Step(self);
    if (Count("effect ")) effects.push_back(u);
    // Maps the running update to its place in the cycle, from 1 to 120: update 120 gives 120, 121
    // gives 1 and 330 gives 90. That is why 330 updates are enough to see three effects.
    const int phase = (u - 1) % 120 + 1;
    if (phase >= 90 && phase < 120) ASSERT_EQ(Part(self + 256).colourA, 0x00FFFFFFu) << u;
    if (phase == 120) ASSERT_EQ(Part(self + 256).colourA, 0u) << u;
  }
  EXPECT_EQ(effects, (std::vector<int>{90, 210, 330}));
  calls.clear();
  // One step short of 90, so a single Step reaches the effect without running the cycle.
  F(self).counter = 89;
  Step(self);  // z = 3 + 0.5 x 4
  EXPECT_EQ(Matching("effect "), (std::vector<std::string>{"effect 1 2 5 2 3 3 4 2 3 3 0 5 5 1 0.5 0 0"}));
  failNew = true;
  F(self).counter = 89;
  // The colour is zeroed first, so finding white afterwards proves that this update set it even
  // though the allocation failed.
  Part(self + 256).colourA = 0;
  calls.clear();
  Step(self);
  EXPECT_EQ(Count("effect "), 0);
  EXPECT_EQ(Part(self + 256).colourA, 0x00FFFFFFu);
}

// Checks both reasons for not being shown in turn. The counter starts at 89, where one counted
// update would spawn an effect.
TEST_F(FlashingOverlayTest, HiddenOrAttachedKeepsItsCounter) {
  const uint32_t self = Build();
  F(self).counter = 89;
  PartOf(self).group = 1;
  Step(self);
  EXPECT_EQ(F(self).counter, 89);
  PartOf(self).group = 0;
  // Offset 4 of the attachment holds the parent handle, and a nonzero value there means attached.
  memory::Store32(Obj(self).attachment + 4, 0x1234);
  Step(self);
  Call<Thiscall, void(uint32_t)>(0xFB0AF, self);
  EXPECT_EQ(F(self).counter, 89);
  EXPECT_EQ(Count("effect "), 0);
}

TEST_F(FlashingOverlayTest, DrawScalesTheWorldMatrixAndColoursTheOverlay) {
  const uint32_t self = Build();
  // The matrix fakes log addresses and compute nothing, so this test fixes the order and the
  // operands of the calls, not the resulting matrix.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t, uint32_t m) { Log("attached " + Hex(m)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [this](uint32_t m) {
    Log("identity " + Hex(m));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [this](uint32_t m, float s) {
    Log("scale " + Hex(m) + " " + Num(s));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t o, uint32_t a, uint32_t b) {
    Log("multiply " + Hex(o) + " " + Hex(a) + " " + Hex(b));
    return o;
  });
  Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
    Log("offsets " + std::to_string(memory::Load16(v)) + " " + std::to_string(memory::Load16(v + 2)) + " " +
        std::to_string(memory::Load16(v + 4)) + " " + std::to_string(memory::Load16(v + 6)));
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x5779D, [this](uint32_t m, uint32_t s, float x, float y, float z, uint32_t f,
                                                uint32_t w, uint32_t p, uint32_t lo, uint32_t hi) {
    Log("draw " + Hex(m) + " " + Hex(s) + " " + Hex(f) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(w) +
        " " + Hex(p) + " " + Hex(lo) + " " + Hex(hi));
      return 0u;
  });
  Fake<Cdecl, uint32_t()>(0x55F14, [this] {
    Log("reset");
    return 0u;
  });
  Fake<Cdecl, void()>(0x51491, [this] { Log("load"); });
  Part(self + 256).colourA = 0x44332211;
  Part(self + 256).drawWord = 0x5EC;
  Part(self + 256).explicitSelected = true;
  // The mask 0x300000002 must arrive as two words, low 2 and high 3, which are the last two
  // numbers of the draw line.
  Part(self + 256).explicitMask = 0x300000002ull;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFB0AF, self);
  // Stops here on a wrong count, because the next lines index into the log.
  ASSERT_EQ(calls.size(), 9u);
  // The matrices live at addresses not known in advance, so they are read back from the log.
  // "attached " and "identity " are both nine characters long, hence the 9.
  const std::string w = calls[1].substr(9);
  const std::string m = calls[2].substr(9);
  EXPECT_EQ(calls, (std::vector<std::string>{"world.draw " + Hex(self), "attached " + w, "identity " + m, "scale " + m + " 1.25",
                                             "multiply " + w + " " + m + " " + w, "offsets 17 34 51 0",
                                             "draw 101C6310 5EC 0 1 2 3 " + w + " 0 2 3", "reset", "load"}));
}

TEST_F(FlashingOverlayTest, DeletingDestructorDestroysTheOverlay) {
  const uint32_t self = Build();
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x101073, self, 1)), self);
  // The overlay part goes before the base, and the memory is freed last.
  EXPECT_EQ(calls, (std::vector<std::string>{"dtor.part " + Hex(self + 256), "world.dtor " + Hex(self),
                                             "free " + Hex(self)}));
}

}  // namespace
}  // namespace world
