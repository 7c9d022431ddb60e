/*
 * Calls the guest routine at 0x79E63 and checks the calls it makes and the vertices it writes.
 * SetUp plants float constants in guest memory and puts fakes in place of guest routines; most of
 * them append a line to drawLog, so comparing that vector checks arguments and order together. A
 * test makes a mesh with Surface, sets the ripple globals, heights or random state it needs, and
 * runs Draw, which empties the log first. Splash calls are collected in a separate vector, because
 * they are compared after several draws.
 */
#include "title/scene/ripple_drawing.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/object_system.h"
#include "title/math/random.h"
#include "title/math/vector.h"
#include "title/scene/level_geometry.h"
#include "title/scene/ripples.h"
#include "title/scene/test_draw_log.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using math::Vec3f;
using testing_level::Floats;
using testing_level::LevelBuilder;
using testing_level::Num;

constexpr uint32_t kRippleDrawAt = 0x79E63;
using RippleDrawConv = guest::Conv<0, guest::Reg::Eax>;

class RippleDrawingTest : public testing_level::DrawLogTest {
 protected:
  void SetUp() override {
    DrawLogTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4E84, 0.5f);
    PlantF32(0x1B58B4, 1.0f / 32.0f);
    PlantF32(0x1B4A0C, 0.25f);
    PlantF32(0x1B8454, 0.5f);
    PlantF32(0x1BBDA0, 0.125f);
    PlantF32(0x1B3D70, 1.0f);
    // 700 and 6 come back as the last two arguments of the splash's disturb call. 8 and 3 set the
    // height of the upper particle: floor 33 + draw 0.5 x 8 + 3 = 40.
    PlantF32(0x1BBD9C, 700.0f);
    PlantF32(0x1B49E0, 6.0f);
    PlantF32(0x1B49C8, 8.0f);
    PlantF32(0x1B3E48, 3.0f);
    auto put = [this](std::string line) { drawLog.push_back(std::move(line)); };
    Fake<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t)>(0x77221, [put](uint32_t r) {
      put("touch " + std::to_string(r));
      return r;
    });
    // Hands out the one record without touching any list or link, so a link found set after a draw
    // was stored by the drawing routine itself.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x77280, [this, put](uint32_t lv, uint32_t owner) {
      put("acquire " + std::to_string(lv) + " " + std::to_string(owner));
      return record;
    });
    // Logs the record read back through the links, which shows whether the link was already stored
    // when the blend ran.
    Fake<guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>, void(uint32_t, uint32_t)>(
        0x772E5, [put](uint32_t links, uint32_t lv) {
          put("blend " + std::to_string(links) + " " + std::to_string(lv) + " " + std::to_string(Links(links).ripple));
        });
    Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [put](uint32_t reg, float a, float b, float cc,
                                                                           float d) {
      put("data4f " + std::to_string(reg) + ": " + Num(a) + " " + Num(b) + " " + Num(cc) + " " + Num(d));
    });
    // Ignores its inputs and writes 100 to 115, so the later "constants 1" line proves that this
    // very product was uploaded.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x381EE, [put](uint32_t out, uint32_t a, uint32_t b) {
      put("multiply " + Floats(a, 12) + " by " + std::to_string(b));
      for (uint32_t k = 0; k < 16; ++k) memory::StoreF32(out + 4 * k, 100.0f + float(k));
      return out;
    });
    // Really computes the row vector times the 4 x 3 matrix, because the slot constants depend on
    // the result. With the camera at (40, 41, 42) and a matrix that swaps x and y, the first
    // component is 41 + 21 = 62.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [put](uint32_t out, uint32_t m, uint32_t in) {
      put("transform " + Floats(m, 12) + " of " + std::to_string(in));
      const float* a = &memory::Ref<float>(m);
      const Vec3f p = memory::Ref<Vec3f>(in);
      memory::Ref<Vec3f>(out) = {p.x * a[0] + p.y * a[3] + p.z * a[6] + a[9], p.x * a[1] + p.y * a[4] + p.z * a[7] + a[10],
                                 p.x * a[2] + p.y * a[5] + p.z * a[8] + a[11]};
      return out;
    });
    // Zero unless a test allocates a second holder, and with zero the first test expects texture
    // stage 0 alone to be set up.
    Fake<Cdecl, uint32_t()>(0x140050, [this] { return secondHolder; });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this, put](uint32_t b, uint32_t flags) {
      put("lock " + std::to_string(b) + " " + std::to_string(flags));
      return vertices;
    });
    level.MeshTable(2);
    record = Alloc(4260);
    Ripple(record).vertexBuffer = 0x9400;
    // Room for 1056 vertices where 961 are written; the 0xEE fill lets a test see that nothing was
    // stored just past the last one.
    vertices = Alloc(1056 * 20);
    memory::FillGuest(vertices, 0xEE, 1056 * 20);
    holder = Alloc(20);
    memory::Store32(holder + 8, 0x5100), memory::Store32(holder + 16, 0x5200);
    RippleTextureHolder = holder;
    RippleIndexBuffer = 0x9500;
    // The pool address is a mere non-zero number here: acquiring and touching are faked, so no
    // record is reached through it. The count of 2 is the smallest that lets a surface get a
    // record.
    RipplePool = 0x3300000, RippleCount = 2;
    for (uint32_t k = 0; k < 3; ++k) memory::StoreF32(0x44668C + 4 * k, 40.0f + float(k));
  }
  // A surface 123.9 by 100 units with fractional corners, so the expected numbers show how size
  // and origin are rounded. The z of 40 is in quarter units and becomes 10 in the matrices.
  uint32_t Surface(uint16_t flags = 0) {
    MeshRecord r{};
    r.flags = uint16_t(kMeshRipple | flags);
    r.minX = 10.3f, r.maxX = 134.2f, r.minY = -20.7f, r.maxY = 79.3f, r.minZ = 4.0f, r.z = 40;
    return level.MeshAddress(level.AddMesh(r, level.Reserve(144)));
  }
  // The stack pointer must be back at its starting value after the call, so a routine that leaves
  // the stack unbalanced fails in whichever test calls it.
  void Draw(uint32_t mesh) {
    drawLog.clear();
    Call<RippleDrawConv, void(uint32_t, uint32_t)>(kRippleDrawAt, mesh, level.base());
    EXPECT_EQ(c.esp, kStackTop);
  }
  // The five floats of one 20-byte vertex: two positions along the grid, the height, then the two
  // slope values.
  std::vector<float> Vertex(uint32_t i) {
    std::vector<float> v(5);
    for (uint32_t k = 0; k < 5; ++k) v[k] = memory::LoadF32(vertices + 20 * i + 4 * k);
    return v;
  }

  uint32_t record = 0, vertices = 0, holder = 0, secondHolder = 0;
  LevelBuilder level{*this, false};
};

TEST_F(RippleDrawingTest, SurfaceIsDrawnFromItsHeightGridThroughItsOwnFrame) {
  const uint32_t mesh = Surface();
  Links(Mesh(mesh).content).ripple = record;
  // Colour bytes are taken lowest first and halved: 0x10, 0x20, 0x30 and alpha 0x66 give 8 16 24
  // 51. The variant values differ on purpose, so using them for a plain surface would show in the
  // log.
  RippleColour = 0x00302010, RippleAlpha = 0x66, RippleWaveScale = 0.75f;
  RippleColourVariant = 0x00FFFFFF, RippleAlphaVariant = 1, RippleWaveScaleVariant = 9.0f;
  Ripple(record).heights[1][1] = 8, Ripple(record).heights[1][0] = 2, Ripple(record).heights[0][1] = -4;
  Ripple(record).heights[3][6] = 5;
  Draw(mesh);
  // cell = floor(134.2 - 10.3 + 0.5) / 32 = 3.875; tx = floor(10.8) = 10, ty = floor(-20.2) = -21,
  // tz = 40 x 0.25 = 10.
  EXPECT_EQ(drawLog, (std::vector<std::string>{
                         "touch " + std::to_string(record),
                         "data4f 2: 8 16 24 51",
                         "multiply 0 1 0 1 0 0 0 0 0.75 10 -21 10 by " + std::to_string(0x446768),
                         "constants 1: 100 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115",
                         "program 7",
                         "shader 6",
                         "stage 0 20736 20992",
                         "stage state 0 0 1",
                         "stage state 0 1 1",
                         "transform 0 1 0 1 0 0 0 0 1 21 -10 -10 of " + std::to_string(0x44668C),
                         "slot constants 1: 62 30 32 1",  // (camera y + 21, camera x - 10, camera z - 10)
                         "slot constants 2: 0.25 0.25 0.25 0.25",
                         "lock 37888 48",
                         "rs 59 1",
                         "rs 62 770",
                         "rs 63 771",
                         "rs 74 32774",
                         "rs 64 0",
                         "stream 0 37888 20",
                         "indices 38144 0",
                         "draw 6 2038 53261",
                         "rs 59 0",
                         "shader 1",
                         "stage 0 0 0",
                         "stage 1 0 0",
                         "stage 2 0 0",
                         "stage 3 0 0",
                     }));
  EXPECT_EQ(deviceReads, 3);
  // Vertex (row j, column k) from h(j + 1, k + 1) and its neighbours at (j + 1, k) and (j, k + 1).
  EXPECT_EQ(Vertex(0), (std::vector<float>{0, 0, 4, 0.5f - 6 * 0.125f, 0.5f - 12 * 0.125f}));
  EXPECT_EQ(Vertex(2 * 31 + 5), (std::vector<float>{5 * 3.875f, 2 * 3.875f, 2.5f, 0.5f - 5 * 0.125f, 0.5f - 5 * 0.125f}));
  // The cell next to the raised one is flat itself, yet its first slope sees the neighbour's 5,
  // while the neighbour on the other axis is 0 and leaves 0.5.
  EXPECT_EQ(Vertex(2 * 31 + 6), (std::vector<float>{6 * 3.875f, 2 * 3.875f, 0, 0.5f + 5 * 0.125f, 0.5f}));
  EXPECT_EQ(Vertex(960), (std::vector<float>{30 * 3.875f, 30 * 3.875f, 0, 0.5f, 0.5f}));
  EXPECT_EQ(memory::Load32(vertices + 20 * 961), 0xEEEEEEEEu);  // 961 written
}

TEST_F(RippleDrawingTest, VariantColoursAndASecondTextureHolder) {
  const uint32_t mesh = Surface(kMeshRippleVariant);
  Links(Mesh(mesh).content).ripple = record;
  RippleColour = 0x00302010, RippleAlpha = 0x66, RippleWaveScale = 0.75f;
  // Halving 0x02, 0x04, 0x06 and alpha 10 gives 1 2 3 5, and the scale 9 lands in the matrix where
  // the plain surface had 0.75.
  RippleColourVariant = 0x00060402, RippleAlphaVariant = 10, RippleWaveScaleVariant = 9.0f;
  secondHolder = Alloc(20);
  memory::Store32(secondHolder + 8, 0x5300), memory::Store32(secondHolder + 16, 0x5400);
  Draw(mesh);
  EXPECT_EQ(drawLog[1], "data4f 2: 1 2 3 5");
  EXPECT_EQ(drawLog[2], "multiply 0 1 0 1 0 0 0 0 9 10 -21 10 by " + std::to_string(0x446768));
  // Entries 6 to 11 are the texture setup: the three lines for stage 0 are followed by the same
  // three for stage 1, filled from offsets 8 and 16 of the second holder.
  EXPECT_EQ(std::vector<std::string>(drawLog.begin() + 6, drawLog.begin() + 12),
            (std::vector<std::string>{"stage 0 20736 20992", "stage state 0 0 1", "stage state 0 1 1",
                                      "stage 1 21248 21504", "stage state 1 0 1", "stage state 1 1 1"}));
}

TEST_F(RippleDrawingTest, ASurfaceWithoutARecordAcquiresOneAndBlendsItFirst) {
  const uint32_t mesh = Surface();
  const uint32_t links = Mesh(mesh).content;
  Draw(mesh);
  // No touch line comes first: a record that has just been acquired goes straight on to the blend.
  EXPECT_EQ(drawLog[0], "acquire " + std::to_string(level.base()) + " " + std::to_string(mesh));
  EXPECT_EQ(drawLog[1], "blend " + std::to_string(links) + " " + std::to_string(level.base()) + " " +
                            std::to_string(record));
  EXPECT_EQ(Links(links).ripple, record);
  // A pool of fewer than two records cannot hand one out: nothing is drawn.
  Links(links).ripple = 0;
  RippleCount = 1;
  Draw(mesh);
  // Even the acquire line is missing, so the drawing routine checks the count itself and gives up
  // before calling anything that logs.
  EXPECT_TRUE(drawLog.empty());
  EXPECT_EQ(Links(links).ripple, 0u);
}

TEST_F(RippleDrawingTest, SplashesStepTheSequenceOnlyWhileOnAndFallOnTheDiagonal) {
  const uint32_t mesh = Surface();
  Links(Mesh(mesh).content).ripple = record;
  std::vector<float> draws = {0.25f, 0.5f};
  // Steps the shared sequence as a real draw would but returns scripted numbers: 0.25 places the
  // splash, 0.5 sets the upper particle's height.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [&] {
    math::RandomState = math::RandomState * 1664525u + 1013904223u;
    const float r = draws.front();
    draws.erase(draws.begin());
    return r;
  });
  std::vector<std::string> splash;
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float, float)>(
      0x77C62, [&](uint32_t lv, float x, float y, float z, float s, float r) {
        splash.push_back("disturb " + std::to_string(lv) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(s) +
                         " " + Num(r));
        return 1;
      });
  // The fixed floor of 33 differs from the surface's z of 4, so the particles' heights show that
  // they start from the floor found and not from the surface.
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [&](uint32_t, float x, float y, float z, float r) {
    splash.push_back("floor " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r));
    return 33.0;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float a) {
    splash.push_back("emit " + std::to_string(def) + " " + Floats(p, 3) + " " + Floats(v, 3) + " " + Num(a));
  });
  // A seed whose next step lands on a multiple of 300 in its upper half, and one that does not.
  uint32_t hit = 1, miss = 1;
  while (((hit * 1664525u + 1013904223u) >> 16) % 300 != 0) ++hit;
  while (((miss * 1664525u + 1013904223u) >> 16) % 300 == 0) ++miss;
  math::RandomState = hit;
  core::NavOptions = 0;
  Draw(mesh);
  EXPECT_EQ(math::RandomState.Get(), hit);  // splashes off: not stepped
  core::NavOptions = 0x10;
  overlay = 1;
  Draw(mesh);
  EXPECT_EQ(math::RandomState.Get(), hit);  // behind an overlay: not stepped
  overlay = 0;
  math::RandomState = miss;
  Draw(mesh);
  // A miss costs exactly one step of the sequence: the odds are tested on that step and no further
  // draw follows.
  EXPECT_EQ(math::RandomState.Get(), miss * 1664525u + 1013904223u);
  EXPECT_TRUE(splash.empty());
  math::RandomState = hit;
  Draw(mesh);
  // x = 10.3 + 0.25 x 123.9, y = -20.7 + 0.25 x 100: one draw for both.
  const float x = 10.3f + 0.25f * (134.2f - 10.3f), y = -20.7f + 0.25f * (79.3f - -20.7f);
  // About x = 41.275 and y = 4.3. The disturbance comes first, then the floor query, whose result
  // the two particles need.
  EXPECT_EQ(splash, (std::vector<std::string>{
                        "disturb " + std::to_string(level.base()) + " " + Num(x) + " " + Num(y) + " 4 700 6",
                        "floor " + Num(x) + " " + Num(y) + " 4 6",
                        "emit " + std::to_string(0x448F98) + " " + Num(x) + " " + Num(y) + " 33 0 0 0 0",
                        "emit " + std::to_string(0x448F40) + " " + Num(x) + " " + Num(y) + " 40 0 0 0 0",
                    }));  // 33 + 0.5 x 8 + 3
  // Both scripted numbers were used, so a splash takes two draws after the step that tests the
  // odds.
  EXPECT_TRUE(draws.empty());
}

}  // namespace
}  // namespace scene
