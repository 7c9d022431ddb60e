/*
 * Runs the body's guest entry points by address through Call, with the routines they depend on
 * replaced by fakes that write text lines. The fixture plants the constants and the vtable, and
 * Build constructs an object in a block filled with 0xCD. The tests then update, draw or destroy
 * that object and compare guest memory and the order of the logged lines. The update tests set the
 * node positions by hand, because those are otherwise filled by the draw pass, which has its own
 * test. The destruction and draw tests add fakes that log into local vectors, kept apart from the
 * fixture's list.
 */
#include "title/world/floating_body_with_models.h"

#include <string>
#include <vector>

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class FloatingModelsTest : public WorldTest {
 protected:
  void SetUp() override {
    // Must run first: the vtable loop below reads objectTable, which this class does not set up
    // itself.
    WorldTest::SetUp();
    PlantString(0x1C352C, "lights.pak");
    // These values come back in the sprite lines of the update test: 10 and 3.5 as the fourth and
    // fifth arguments, 0x61A as the tenth.
    PlantF32(0x1B49F4, 10.0f);
    PlantF32(0x1C0450, 3.5f);
    PlantF32(0x1B3D70, 1.0f);
    PlantU32(0x2AFAC8, 0x61A);
    // The constructor stores the address of this vtable in the object, so its slots are filled
    // from the common object table for virtual calls made later.
    for (uint32_t i = 0; i < 42; ++i)
      PlantU32(kFloatingBodyWithModelsVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // Replaces the base constructor. It stores the position from the arguments, which is where the
    // node lines of the draw test get their 1 2 3.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
        0xDC2A8, [this](uint32_t self, uint32_t name, float x, float y, float z, int32_t h, uint32_t props) {
          Log("body " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(h)) + " " +
              Hex(props));
          AdoptObject(self);
          Game(self).position = {x, y, z};
          return self;
        });
    // Returns its own argument, as a guest constructor does, and hands the part to the fixture so
    // that Part() can be used on it.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t p) {
      Log("part " + Hex(p));
      AdoptPart(p);
      return p;
    });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t p) { Log("~part " + Hex(p)); });
    // The result keeps the low 16 bits of the item address, so a loaded item can be recognised in
    // the field it ends up in: 0x1C353C gives 0x1353C.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("packitem " + memory::ReadGuestCString(pack, 32) + " " + Hex(item) + " " + std::to_string(load));
      return 0x10000u + (item & 0xFFFF);
    });
    Fake<Thiscall, void(uint32_t)>(0xDDB80, [this](uint32_t o) { Log("body.update " + Hex(o)); });
    // All twelve arguments are logged, so an expected line pins position, colour and mode
    // together: "255 50 50 40" is the red glow, "50 50 255 40" the blue one.
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                     int32_t)>(0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g,
                                               int32_t b, int32_t a, uint32_t t, int32_t rot, int32_t mode) {
      Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(d) + " " + Num(s) + " " + std::to_string(r) +
          " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " + Hex(t) + " " +
          std::to_string(rot) + " " + std::to_string(mode));
    });
  }
  // Constructs the object with fixed arguments that the construction test finds again in the base
  // constructor's line. The 0xCD fill makes any word the constructor leaves alone recognisable.
  uint32_t Build() {
    const uint32_t self = Alloc(688);
    memory::FillGuest(self, 0xCD, 688);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
                  0xDD0A2, self, 0x4E4Du, 1.0f, 2.0f, 3.0f, 0x1234, 0x5050u)),
              self);
    return self;
  }
  FloatingBodyWithModels& M(uint32_t self) { return memory::Ref<FloatingBodyWithModels>(self); }
  // Guest address of extra part k, following the 48-byte stride in the struct: k = 2 gives self +
  // 600.
  uint32_t Extra(uint32_t self, uint32_t k) { return self + 504 + 48 * k; }
  void Update(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xDDD17, self); }
};

// The counters start at 50, 25 and 0, which sets the first two parts half a period of 50 apart.
TEST_F(FloatingModelsTest, ConstructionLoadsTheThreeParts) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kFloatingBodyWithModelsVtable);
  EXPECT_EQ(M(self).blink[0], 50);
  EXPECT_EQ(M(self).blink[1], 25);
  EXPECT_EQ(M(self).blink[2], 0);
  EXPECT_EQ(M(self).nodeFive.x, 0.0f);
  EXPECT_EQ(M(self).nodeFour.z, 0.0f);
  // The constructor leaves this word alone, so it still holds the fill pattern.
  EXPECT_EQ(memory::Load32(self + 684), 0xCDCDCDCDu);
  // Item addresses in part order: the first list ends up in model, the second in secondItem. Two
  // items for three parts make the six pack loads counted below.
  const uint32_t firsts[3] = {0x1C353C, 0x1C3514, 0x1C34F8}, seconds[3] = {0x1C3520, 0x1C3508, 0x1C34E8};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(Part(Extra(self, k)).model, 0x10000u + (firsts[k] & 0xFFFF)) << k;
    EXPECT_EQ(Part(Extra(self, k)).secondItem, 0x10000u + (seconds[k] & 0xFFFF)) << k;
  }
  // The base constructor has to come before any part is built or item loaded.
  EXPECT_EQ(calls.front(), "body 4E4D 1 2 3 1234 5050");
  EXPECT_EQ(Count("packitem lights.pak"), 6);
  EXPECT_EQ(Count("part "), 3);
}

TEST_F(FloatingModelsTest, TheFirstTwoAlternateWithGlowsAndTheThirdIsLitThirtyOfFifty) {
  const uint32_t self = Build();
  // Group 0 is the undamaged state, in which the counters advance.
  PartOf(self).group = 0;
  M(self).nodeFive = {1.0f, 2.0f, 3.0f};
  M(self).nodeFour = {4.0f, 5.0f, 6.0f};
  calls.clear();
  // The first counter passes 50, so its part is lit, glows, and is then darkened and restarted at
  // 0 within the same step. The second reaches 26 and lights up; the third, at 1, makes no colour
  // call.
  Update(self);  // 51, 26, 1
  const std::string first = Hex(Extra(self, 0)), second = Hex(Extra(self, 1));
  EXPECT_EQ(calls, (std::vector<std::string>{"body.update " + Hex(self), "part.colourA " + first + " FFFFFF",
                                             "sprite 1 2 3 10 3.5 255 50 50 40 61A 0 2", "part.colourA " + first + " 0",
                                             "part.colourA " + second + " FFFFFF",
                                             "sprite 4 5 6 10 3.5 50 50 255 40 61A 0 2"}));
  EXPECT_EQ(M(self).blink[0], 0);
  EXPECT_EQ(M(self).blink[1], 26);
  EXPECT_EQ(Part(Extra(self, 0)).colourA, 0u);
  EXPECT_EQ(Part(Extra(self, 1)).colourA, 0xFFFFFFu);
  // The third part: dark through step 19, lit from 20, dark again and restarted at 50.
  for (int n = 2; n <= 50; ++n) {
    // The update above already took the third counter to 1, so after this call it has counted to
    // n. It is lit for n = 20 to 49, which makes the 30 steps, and n = 50 restarts it.
    Update(self);
    EXPECT_EQ(Part(Extra(self, 2)).colourA, n >= 20 && n < 50 ? 0xFFFFFFu : 0u) << n;
  }
  EXPECT_EQ(M(self).blink[2], 0);
  // While attached no glow is queued.
  Mem(Obj(self).attachment).attached = true;
  calls.clear();
  // 30 lies in the lit range of the first part, as its colour below confirms, so the absence of a
  // sprite comes from the attachment and not from a dark phase.
  M(self).blink[0] = 30;
  Update(self);
  EXPECT_EQ(Count("sprite"), 0);
  EXPECT_EQ(Part(Extra(self, 0)).colourA, 0xFFFFFFu);
}

// With group 2 the counters are not stepped, yet the rest of the update still acts on the values
// they hold.
TEST_F(FloatingModelsTest, ADamagedBodyStopsTheCountersButTheirStatesStillApply) {
  const uint32_t self = Build();
  PartOf(self).group = 2;
  M(self).blink[0] = 25;
  M(self).blink[1] = 10;
  // 50 is the restart value: it goes back to 0 even though nothing was counted in this step.
  M(self).blink[2] = 50;
  Update(self);
  EXPECT_EQ(M(self).blink[0], 25);
  EXPECT_EQ(M(self).blink[1], 10);
  EXPECT_EQ(M(self).blink[2], 0);
  // At 25 and 10 exactly one of the two glowing parts is in its lit phase.
  EXPECT_EQ(Count("sprite"), 1);
}

TEST_F(FloatingModelsTest, DestructionUndoesThePartsInReverseOrder) {
  const uint32_t self = Build();
  std::vector<std::string> log;
  // Logs the vtable word as it stands when the base destructor runs. 1C3314 is neither the planted
  // 1234 nor the class's own 1C33D4, so the word has been replaced by then.
  Fake<Thiscall, void(uint32_t)>(0xD9E96, [&](uint32_t o) { log.push_back("base " + Hex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back("free " + Hex(o)); });
  calls.clear();
  memory::Store32(self, 0x1234);
  // Flag 1 asks for the block to be freed as well, which must follow the base destructor. The
  // address is still returned.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDD1DE, self, 1)), self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~part " + Hex(Extra(self, 2)), "~part " + Hex(Extra(self, 1)),
                                             "~part " + Hex(Extra(self, 0))}));
  EXPECT_EQ(log, (std::vector<std::string>{"base 1C3314", "free " + Hex(self)}));
}

TEST_F(FloatingModelsTest, DrawPlacesTheExtraModelsOnlyWhileUndamaged) {
  const uint32_t self = Build();
  std::vector<std::string> draws;
  Fake<Thiscall, void(uint32_t)>(0xDD58E, [&](uint32_t o) { draws.push_back("body " + Hex(o)); });
  // The body's matrix, handed on as a copy to the node points and the draws.
  for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(self + 284 + 4 * k, float(k + 2));
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [&](uint32_t model, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t out,
                   uint32_t dir, float s) {
        EXPECT_NE(pose, self + 284);
        // Remembers the address of the first matrix passed in. Later calls must use that same
        // copy, never the object's own matrix at +284.
        if (matrix == 0) matrix = pose;
        EXPECT_EQ(pose, matrix);
        draws.push_back("node " + Hex(model) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(h)) +
                        " " + Num(memory::LoadF32(pose)) + ".." + Num(memory::LoadF32(pose + 44)) + " " +
                        std::to_string(node) + " " + Hex(out - self) + " " + Hex(dir) + " " + Num(s));
        // The node number becomes x, so nodeFive.x = 5 and nodeFour.x = 4 show that each result
        // reached its own field.
        memory::Ref<Vec3f>(out) = {float(node), 7.0f, 8.0f};
      });
  // Reads four 16-bit words. For colourA 0x80302010 they are the three low bytes 0x10, 0x20 and
  // 0x30, giving 16 32 48, and then 0: the top byte is not passed on.
  Fake<Cdecl, void(uint32_t)>(0x5131D, [&](uint32_t v) {
    draws.push_back("offsets " + std::to_string(memory::Load16(v)) + " " + std::to_string(memory::Load16(v + 2)) + " " +
                    std::to_string(memory::Load16(v + 4)) + " " + std::to_string(memory::Load16(v + 6)));
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t m, uint32_t w, float x, float y, float z, uint32_t mode, uint32_t mat, uint32_t pose,
                   uint32_t lo, uint32_t hi) {
        EXPECT_EQ(mat, matrix);
        // The float at byte 36 is logged because the draw overwrites it with the node's x: the
        // expected lines show 5 there, no longer 11.
        draws.push_back("draw " + Hex(m) + " " + Hex(w) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
                        std::to_string(mode) + " " + Num(memory::LoadF32(mat)) + " " + Num(memory::LoadF32(mat + 36)) +
                        " " + Hex(pose) + " " + Hex(lo) + " " + Hex(hi));
        return 0u;
      });
  // Reset and settings are expected once, after the last of the three draws, not after each model.
  Fake<Cdecl, uint32_t()>(0x55F14, [&] {
    draws.push_back("reset");
    return 0u;
  });
  Fake<Cdecl, void()>(0x51491, [&] { draws.push_back("settings"); });
  // With any damage group set, here 1, nothing but the body itself is drawn.
  PartOf(self).group = 1;
  Call<Thiscall, void(uint32_t)>(0xDD90D, self);
  EXPECT_EQ(draws, (std::vector<std::string>{"body " + Hex(self)}));
  draws.clear();
  PartOf(self).group = 0;
  PartOf(self).model = 0xB0D;
  PartOf(self).colourA = 0x80302010;
  Obj(self).heading = 0x2000;
  // A value planted in the second part alone; it must appear as the second argument of that part's
  // draw, while the other two show 1.
  Part(Extra(self, 1)).drawWord = 0x77;
  Call<Thiscall, void(uint32_t)>(0xDD90D, self);
  EXPECT_EQ(M(self).nodeFive.x, 5.0f);
  EXPECT_EQ(M(self).nodeFour.x, 4.0f);
  const std::string m0 = Hex(Part(Extra(self, 0)).model), m1 = Hex(Part(Extra(self, 1)).model),
                    m2 = Hex(Part(Extra(self, 2)).model);
  // The nodes are written to +660 (node 5) and +672 (node 4).
  EXPECT_EQ(draws, (std::vector<std::string>{"body " + Hex(self), "node B0D 1 2 3 2000 2..13 5 294 0 1",
                                             "node B0D 1 2 3 2000 2..13 4 2A0 0 1", "offsets 16 32 48 0",
                                             "draw " + m0 + " 1 5 7 8 1 2 5 0 FFFFFFFF FFFFFFFF", "offsets 16 32 48 0",
                                             "draw " + m1 + " 77 5 7 8 1 2 5 0 FFFFFFFF FFFFFFFF", "offsets 16 32 48 0",
                                             "draw " + m2 + " 1 5 7 8 1 2 5 0 FFFFFFFF FFFFFFFF", "reset", "settings"}));
}

}  // namespace
}  // namespace world
