/*
 * Runs the object draw, the prepare step, the colour dimming and the per-frame update at their
 * guest addresses and checks which calls come out, in what order and with what numbers. The
 * fixture plants one object with known place, size, colours and constants, and puts fakes in place
 * of the routines the code calls. Fakes append lines to a shared log, while glow sprites and
 * tested sections go to lists of their own. What a fake returns or writes turns up in later lines,
 * so a test can follow data from one call to the next. Completed draws and updates fade the part's
 * colours, so repeated runs must plant them again or expect lower bytes.
 */
#include "title/world/object_frame.h"

#include <set>

#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::FakePart;
using world_testing::Num;
using world_testing::WorldTest;

// The fakes compare or log this address but never read through it, so no model data has to exist
// there.
constexpr uint32_t kModel = 0x7700000;
// With this value as the animation, the glow places sections through the matrix (0x5635C); the
// pose test plants another value and gets 0x560FF instead. The model draw is still handed the
// sentinel as its pose argument.
constexpr uint32_t kSentinel = 0x2ADB2C;

// The fakes read sections and shown when they are called, so a test can change them between two
// draws without installing anything again.
class ObjectFrameTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    object = MakeObject().address;
    Place(object, 10, 20, 5);
    Obj(object).height = 4;
    Obj(object).radius = 3;
    Obj(object).heading = 0x2222;
    Obj(object).scale = 1.5f;
    Game(object).drawRadius = 9;
    FakePart& p = PartOf(object);
    p.model = kModel;
    p.drawWord = 0x31;
    // Bytes run from the top: 0x80 sets the level, and 0x40, 0x20, 0x10 come out in reverse as
    // offsets 16, 32, 64. Four different bytes make a swapped channel visible.
    p.colourA = 0x80402010;
    p.floorHeight = 1;
    // Wider than 32 bits on purpose: it reaches the fakes as two words and is logged high word
    // first, as 1:23456789.
    p.groupMasks[1] = 0x123456789ull;
    Mem(poseObject).animation = kSentinel;
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1C1BD4, 50.0f);
    PlantF32(0x1B9C6C, 1.0f);
    PlantF32(0x1B589C, 2.0f);
    PlantF32(0x1B848C, 0.75f);
    PlantF32(0x1B4E84, 0.5f);
    PlantF32(0x1B4E60, 1.5f);
    PlantU32(0x2C2FD8, 0x5A5A);
    PlantU32(0x2AFD54, 0x5150000);
    memory::Ref<Vec3f>(0x2AFD78) = {0.5f, -0.25f, -2.0f};
    // The glow animates from the tick: 3 * 1024 = 0xC00 is the angle given to the sine, and 3 * 64
    // = 192 is the sprite rotation.
    state::GameTick = 3;
    // Fills the matrix with 1 to 12. A later log line showing 1 for its matrix therefore used this
    // computed one, while 42 marks the matrix a caller passed in.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      Log("matrix " + Hex(o));
      for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, float(i + 1));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [this](uint32_t m, uint32_t lo, uint32_t hi) {
      Log("bits " + Hex(m) + " " + Hex(hi) + ":" + Hex(lo));
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      EXPECT_EQ(model, kModel);
      return sections;
    });
    // Records each section asked about, hidden or not, so tested gives the exact sequence of
    // random picks.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x55FB8, [this](uint32_t model, uint32_t n) {
      EXPECT_EQ(model, kModel);
      tested.push_back(n);
      return uint8_t(shown.count(n) != 0);
    });
    // Puts the section number in x, which lets the queued sprite reveal the section it came from.
    // The extent of 0.5 feeds the sprite size.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x5635C, [this](uint32_t model, uint32_t out, int32_t n, uint32_t m, uint32_t extent, float scale) {
          Log("section " + Hex(model) + " " + std::to_string(n) + " " + Num(memory::LoadF32(m)) + " " + Num(scale));
          memory::Ref<Vec3f>(out) = {float(n), 0, 0};
          memory::StoreF32(extent, 0.5f);
        });
    // The matrix is logged as a bare address and not read, because the posed path passes 0 for it.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float y, float z, int32_t h, int32_t n, uint32_t out,
                        uint32_t extent, uint32_t matrix, float scale) {
          Log("placed " + Hex(model) + " " + Hex(pose) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(h) +
              " " + std::to_string(n) + " " + Hex(matrix) + " " + Num(scale));
          memory::Ref<Vec3f>(out) = {float(n), 1, 2};
          memory::StoreF32(extent, 0.25f);
        });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      Log("sin " + Hex(uint32_t(a)));
      return 0.25;
    });
    // Sprites stay out of the shared log, so the exact call lists hold whether or not a glow is
    // queued.
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t tex, int32_t rot, int32_t mode) {
          sprites.push_back(Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(depth) + " " + Num(size) + " " +
                            std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," +
                            std::to_string(a) + " " + Hex(tex) + " " + std::to_string(rot) + " " + std::to_string(mode));
        });
    Fake<Cdecl, void(float, float, float, float, float, uint32_t)>(
        0x57D0C, [this](float x, float y, float z, float f, float s, uint32_t w) {
          Log("blob " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(f) + " " + Num(s) + " " + Hex(w));
        });
    Fake<Cdecl, void(uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x57760, [this](uint32_t model, float f, float size, uint32_t w, uint32_t m, uint32_t lo, uint32_t hi,
                        uint32_t pose, uint32_t last) {
          Log("shadow " + Hex(model) + " " + Num(f) + " " + Num(size) + " " + Hex(w) + " " + Num(memory::LoadF32(m)) +
              " " + Hex(hi) + ":" + Hex(lo) + " " + Hex(pose) + " " + std::to_string(last));
        });
    // Reads the four 16-bit values during the call and logs their contents, not the address. The
    // draw calls this twice, and the second call with zeros takes the offsets back after the model
    // is drawn.
    Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
      Log("offsets " + std::to_string(memory::Load16(v)) + "," + std::to_string(memory::Load16(v + 2)) + "," +
          std::to_string(memory::Load16(v + 4)) + "," + std::to_string(memory::Load16(v + 6)));
    });
    // The returned 0.625 must reappear in the settings line, which ties the light sample to the
    // value the model is drawn with.
    Fake<Cdecl, double(uint32_t, float, float, float)>(0x7863F, [this](uint32_t level, float x, float y, float z) {
      Log("light " + Hex(level) + " " + Num(x) + " " + Num(y) + " " + Num(z));
      return 0.625;
    });
    Fake<Cdecl, void(float)>(0x50BD3, [this](float w) { Log("settings " + Num(w)); });
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t l) { Log("level " + std::to_string(l)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t word, float x, float y, float z, uint32_t mode, uint32_t m,
                        uint32_t pose, uint32_t lo, uint32_t hi) {
          Log("draw " + Hex(model) + " " + Hex(word) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(mode) +
              " " + Num(memory::LoadF32(m)) + " " + Hex(pose) + " " + Hex(hi) + ":" + Hex(lo));
          return 0u;
        });
    Fake<Cdecl, uint32_t()>(0x55F14, [this] {
      Log("resetModel");
      return 0u;
    });
    Fake<Cdecl, void()>(0x51491, [this] { Log("loadSettings"); });
  }
  // A matrix of 0 makes the draw compute its own. 0xD1 and 0x5E are the draw and shadow arguments,
  // chosen to be easy to find in the log.
  void Draw(uint32_t matrix = 0) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, object, matrix, 0xD1u, 0x5Eu);
  }
  // The whole draw with a model shadow, in order, and both colours faded by 2.
  std::vector<std::string> WholeDraw(const std::string& shadow) const {
    const std::string o = Hex(object);
    // The light is sampled at x = 10 - 3 * 0.5 = 8.5 and y = 20 + 3 * 0.25 = 20.75, at floor
    // height 1. The level is 0x80 * 0.75 = 96. The model is drawn at z = 5 + 4 / 2 = 7, half the
    // height above the object's place. In colourB the zero bytes stay zero instead of wrapping.
    return {"matrix " + o, shadow, "offsets 16,32,64,0", "light 5150000 8.5 20.75 1", "settings 0.625", "level 96",
            "draw 7700000 31 10 20 7 D1 1 2ADB2C 1:23456789", "resetModel", "loadSettings", "offsets 0,0,0,0",
            "part.colourA " + o + " 7E3E1E0E", "part.colourB " + o + " 0"};
  }
  uint32_t object = 0;
  int32_t sections = 0;
  std::set<uint32_t> shown;
  std::vector<uint32_t> tested;
  std::vector<std::string> sprites;
};

// Either value being 0 ends the draw before its first call. The fade is skipped as well, so
// colourA keeps its planted value.
TEST_F(ObjectFrameTest, NoModelOrNoDrawWordDrawsNothing) {
  PartOf(object).colourB = 0x11111111;
  for (auto [model, word] : {std::pair{0u, 1u}, {kModel, 0u}}) {
    PartOf(object).model = model;
    PartOf(object).drawWord = word;
    Draw();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(PartOf(object).colourA, 0x80402010u);
  }
}

// The whole draw with the model shadow, in order, and both colours faded by 2.
TEST_F(ObjectFrameTest, DrawsModelShadowLightAndLevelThenFades) {
  Draw();
  // The shadow line carries the floor height 1, the draw radius 9, the shadow argument, the
  // computed matrix, the group mask and the pose.
  EXPECT_EQ(calls, WholeDraw("shadow 7700000 1 9 5E 1 1:23456789 2ADB2C 0"));
  EXPECT_TRUE(sprites.empty());
}

TEST_F(ObjectFrameTest, GivenMatrixIsCopiedAndBlobShadowUsesTheRadius) {
  const uint32_t m = Alloc(48);
  memory::StoreF32(m, 42.0f);
  // Flag 2 swaps the model shadow for the blob, whose size is radius 3 * blobSize 1.5 = 4.5.
  PartOf(object).shadowFlags = 2;
  PartOf(object).blobSize = 1.5f;
  Draw(m);
  // No matrix of its own, the blob in the shadow's place, the given matrix drawn.
  const std::string o = Hex(object);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "blob 10 20 5 1 4.5 5E", "offsets 16,32,64,0", "light 5150000 8.5 20.75 1", "settings 0.625",
                       "level 96", "draw 7700000 31 10 20 7 D1 42 2ADB2C 1:23456789", "resetModel", "loadSettings",
                       "offsets 0,0,0,0", "part.colourA " + o + " 7E3E1E0E", "part.colourB " + o + " 0"}));
}

// No shadow with flag 1, at or above the height limit, or wholly below the floor.
TEST_F(ObjectFrameTest, ShadowLimits) {
  struct Case {
    uint8_t flags;
    float z;
    // With the floor at 1, the upper cut lies at z = 51, exactly 50 above it, and is exclusive.
    // The lower cut compares the object's top: -3 + height 4 = 1 still touches the floor, while
    // -3.01 leaves the top below it.
    bool shadow;
  } cases[] = {{1, 5, false}, {0, 50.99f, true}, {0, 51, false}, {0, -3, true}, {0, -3.01f, false}};
  for (const Case& k : cases) {
    calls.clear();
    PartOf(object).shadowFlags = k.flags;
    Place(object, 10, 20, k.z);
    Draw();
    EXPECT_EQ(Count("shadow"), k.shadow ? 1 : 0) << k.z;
  }
}

// An attached object's shadow stands on its parent's floor; the light still uses its own.
TEST_F(ObjectFrameTest, AttachedObjectUsesTheParentsFloorForTheShadow) {
  const uint32_t parent = MakeObject().address;
  PartOf(parent).floorHeight = -1;
  // Sets the handle at +4 of the attachment to the parent. The parent's floor of -1 then appears
  // in the shadow line, while the light line keeps the object's own 1.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, Obj(object).attachment + 4, parent);
  Mem(Obj(object).attachment).attached = true;
  calls.clear();
  Draw();
  EXPECT_EQ(calls, WholeDraw("shadow 7700000 -1 9 5E 1 1:23456789 2ADB2C 0"));
}

TEST_F(ObjectFrameTest, FlashIsOneFrameAndTintIsConstant) {
  // 0x410010 is the flash bit plus two unrelated bits. The draw must clear just the flash bit and
  // leave 0x10010.
  Game(object).stateMaskLow = 0x410010;
  PartOf(object).shadowFlags = 4;
  Draw();
  // The flash wins over the constant tint of flag 4 while both are set; the 200s show once the
  // flash is spent.
  EXPECT_EQ(Matching("offsets")[0], "offsets 255,255,255,0");
  EXPECT_EQ(Game(object).stateMaskLow, 0x10010u);
  calls.clear();
  Draw();
  EXPECT_EQ(Matching("offsets")[0], "offsets 200,200,200,0");
  calls.clear();
  PartOf(object).shadowFlags = 0;
  PartOf(object).colourA = 0xFF0A0B0C;
  Draw();
  EXPECT_EQ(Matching("offsets")[0], "offsets 12,11,10,0");
  // 0xFF * 0.75 = 191.25, cut to the whole number 191.
  EXPECT_TRUE(Called("level 191"));
}

// The glow's sections come from the fixed seed: 0xFCAE, then the generator's high words.
TEST_F(ObjectFrameTest, GlowQueuesAtMostFiftySpritesAndGivesTheGeneratorBack) {
  // Sixty visible sections exceed the limit of fifty, so the limit is what ends the loop.
  sections = 60;
  for (uint32_t i = 0; i < 60; ++i) shown.insert(i);
  PartOf(object).colourB = 0x04030201;
  // The glow runs the shared generator from its own seed. It must put this value back, or drawing
  // would disturb the random sequence other code draws from.
  math::RandomState = 0x13572468;
  Draw();
  EXPECT_EQ(uint32_t(math::RandomState), 0x13572468u);
  ASSERT_EQ(sprites.size(), 50u);
  std::vector<uint32_t> want;
  uint32_t state = 0xFCAE9A52, k = 0xFCAE;
  for (int i = 0; i < 50; ++i) {
    // The modulus is sections - 1, so the last section, 59, is never picked. The first pick uses
    // the seed's high word before any step: 0xFCAE = 64686, and 64686 % 59 = 22.
    want.push_back(k % 59);
    state = state * 1664525u + 1013904223u;
    k = state >> 16;
  }
  EXPECT_EQ(tested, want);
  // size = 1 + 0.5 + 2 * sin(3 * 1024); rotation 3 * 64
  EXPECT_EQ(sprites[0], std::to_string(0xFCAE % 59) + " 0 0 0.75 2 1,2,3,4 5A5A 192 7");
  EXPECT_TRUE(Called("sin C00"));
  EXPECT_TRUE(Called("bits 7700000 1:23456789"));
  EXPECT_EQ(Matching("section")[0], "section 7700000 " + std::to_string(0xFCAE % 59) + " 1 1");
}

// Hidden sections: every five misses count as one sprite, so the loop ends with none queued.
TEST_F(ObjectFrameTest, GlowOverHiddenSectionsEnds) {
  PartOf(object).colourB = 0x01;
  for (int32_t n : {3, 50, 80}) {
    sections = n;
    // The draw before this one faded the byte from 1 to 0, so it is planted again for each count.
    PartOf(object).colourB = 0x01;
    tested.clear();
    Draw();
    // The loop counts up to the smaller of the section count and 50: 3 sections give 15 tests,
    // while 50 and 80 both give 250.
    EXPECT_EQ(tested.size(), size_t(5 * std::min(n, 50)));
  }
  EXPECT_TRUE(sprites.empty());
}

// A posed model places each section through its pose, at the object's heading and scale.
TEST_F(ObjectFrameTest, GlowThroughThePose) {
  // Two sections give a modulus of 1, so each pick is section 0 and the same line appears twice.
  // The size is 1 + 0.25 + 2 * 0.25 = 1.75.
  sections = 2;
  shown = {0};
  Mem(poseObject).animation = 0x6600000;
  PartOf(object).colourB = 0x01;
  Draw();
  EXPECT_EQ(Matching("placed"), (std::vector<std::string>{"placed 7700000 6600000 10 20 5 2222 0 0 1.5",
                                                           "placed 7700000 6600000 10 20 5 2222 0 0 1.5"}));
  EXPECT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0], "0 1 2 0.75 1.75 1,0,0,0 5A5A 192 7");
}

// One section gives no modulus to draw with: no glow, and no divide error.
TEST_F(ObjectFrameTest, SingleSectionModelHasNoGlow) {
  PartOf(object).colourB = 0x01;
  // One section would make the modulus 0 and zero sections would make it negative, so both must
  // skip the glow yet still draw the model.
  for (int32_t n : {0, 1}) {
    sections = n;
    shown = {0};
    PartOf(object).colourB = 0x01;
    Draw();
  }
  EXPECT_TRUE(tested.empty());
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(Count("draw"), 2);
}

// Prepare runs the script and component steps before the draw, and lets the draw compute its
// matrix. Dimming alone takes 1 from each byte, against 2 in a whole draw, and stops at 0:
// 00FF0102 becomes 00FE0001.
TEST_F(ObjectFrameTest, PrepareThenDrawAndDim) {
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xD0B15, object, 0xD1u, 0x5Eu);
  const std::string o = Hex(object);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "script.prepare " + o + " " + o, "components.prepare " + o, "matrix " + o,
                       "shadow 7700000 1 9 5E 1 1:23456789 2ADB2C 0", "offsets 16,32,64,0", "light 5150000 8.5 20.75 1",
                       "settings 0.625", "level 96", "draw 7700000 31 10 20 7 D1 1 2ADB2C 1:23456789", "resetModel",
                       "loadSettings", "offsets 0,0,0,0", "part.colourA " + o + " 7E3E1E0E", "part.colourB " + o + " 0"}));
  calls.clear();
  PartOf(object).colourA = 0x80402010;
  PartOf(object).colourB = 0x00FF0102;
  Call<Cdecl, void(uint32_t)>(0xD0ADB, object);
  EXPECT_EQ(calls, (std::vector<std::string>{"part.colourA " + o + " 7F3F1F0F", "part.colourB " + o + " FE0001"}));
}

// Adds a step record and fakes for the move and the floor probes to the drawing fixture. The
// members log their step calls, which makes their order against the heading and the move
// checkable.
class ObjectUpdateTest : public ObjectFrameTest {
 protected:
  void SetUp() override {
    ObjectFrameTest::SetUp();
    PlantF32(0x1B4790, 0.25f);
    PlantF32(0x1B49E0, 2.0f);
    PlantF32(0x1B4A40, -1000.0f);
    step = Alloc(28);
    MotionStep& s = memory::Ref<MotionStep>(step);
    s.object = object;
    s.scale = 1;
    // Negative so that the heading has to wrap at 16 bits: 0x2222 - 0x3000 = 0xF222, and a second
    // update gives 0xC222.
    s.turn = -0x3000;
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
          // The four trailing arguments are logged as one sum, which the tests expect to be 0.
          Log("move " + Hex(o) + " " + Hex(d) + " " + std::to_string(a + b + cc + e));
          return 0u;
        });
    // ground is shared by this probe and floorAt, so setting it once steers whichever one the
    // contact mode selects.
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x79371, [this](uint32_t level, uint32_t o) {
      Log("ground " + Hex(level) + " " + Hex(o));
      return ground;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t l, float x, float y, float z, float r) {
      Log("floorAt " + Hex(l) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
      return ground;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [this](uint32_t l, float x, float y, float z, float r) {
      Log("simple " + Hex(l) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
      return 7.0;
    });
  }
  uint8_t Update() { return Call<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, object, step); }
  uint32_t step = 0;
  double ground = 3.0;
};

TEST_F(ObjectUpdateTest, FreeObjectTurnsAndMovesOnlyPastTheThreshold) {
  memory::Ref<MotionStep>(step).displacement = {0.3f, 0.3f, 0.2f};  // 0.22: only turns
  EXPECT_EQ(Update(), 0);
  const std::string o = Hex(object), s = o + " " + Hex(step);
  EXPECT_EQ(calls, (std::vector<std::string>{"motion.step " + s, "part.colourA " + o + " 7F3F1F0F",
                                             "part.colourB " + o + " 0", "memberE.step " + s, "components.step " + s,
                                             "setHeading " + o + " F222", "link.step " + s}));
  memory::Ref<MotionStep>(step).displacement = {0.3f, 0.3f, 0.3f};  // 0.27
  calls.clear();
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"motion.step " + s, "part.colourA " + o + " 7E3E1E0E",
                                             "part.colourB " + o + " 0", "memberE.step " + s, "components.step " + s,
                                             "setHeading " + o + " C222", "move " + o + " " + Hex(step + 8) + " 0",
                                             "link.step " + s}));
  memory::Ref<MotionStep>(step).displacement = {0.5f, 0.0f, 0.0f};  // exactly 0.25 does not exceed it
  calls.clear();
  Update();
  EXPECT_EQ(Count("move"), 0);
}

// The result is 1 when either flag is set, and still 1, not 2, when both are.
TEST_F(ObjectUpdateTest, ChangesFromMotionOrComponents) {
  for (auto [motion, components] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
    Mem(Obj(object).motion).motionChanged = uint8_t(motion);
    Mem(Obj(object).components).componentsChanged = uint8_t(components);
    EXPECT_EQ(Update(), 1);
  }
}

// An attached object keeps its heading and place; only its floor height follows.
TEST_F(ObjectUpdateTest, AttachedObjectRefreshesItsFloorHeight) {
  Mem(Obj(object).attachment).attached = true;
  // Far beyond the move threshold, so the absence of a heading and a move line comes from the
  // attachment alone.
  memory::Ref<MotionStep>(step).displacement = {5, 5, 5};
  Update();
  const std::string o = Hex(object), s = o + " " + Hex(step);
  // 0.5 x radius 3 is below the smallest radius 2.
  EXPECT_EQ(calls, (std::vector<std::string>{"motion.step " + s, "part.colourA " + o + " 7F3F1F0F",
                                             "part.colourB " + o + " 0", "memberE.step " + s, "components.step " + s,
                                             "floorAt 5150000 10 20 5 2", "part.floor " + o + " 3", "link.step " + s}));
  EXPECT_EQ(PartOf(object).floorHeight, 3.0f);
  Obj(object).radius = 6;  // 0.5 * 6 = 3 beats the smallest radius
  // Mode 1 asks the ground probe first. Its -1000.5 lies below the -1000 limit, so the simple
  // probe is asked too and its 7 replaces the height already stored.
  core::GroundContactMode = 1;
  ground = -1000.5;
  calls.clear();
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"motion.step " + s, "part.colourA " + o + " 7E3E1E0E",
                                             "part.colourB " + o + " 0", "memberE.step " + s, "components.step " + s,
                                             "ground 5150000 " + o, "part.floor " + o + " -1000.5",
                                             "simple 5150000 10 20 5 3", "part.floor " + o + " 7", "link.step " + s}));
  EXPECT_EQ(PartOf(object).floorHeight, 7.0f);
  ground = -1000.0;  // at the limit a floor was found
  Update();
  EXPECT_EQ(PartOf(object).floorHeight, -1000.0f);
}

}  // namespace
}  // namespace world
