/*
 * Drives the placed-model routines through their guest addresses, with fakes in place of the
 * engine calls. The fakes append a line of text to log, so a test can compare the calls, their
 * order and their arguments at once. Constants and format strings are planted in guest memory
 * first, and the LevelBuilder then supplies the mesh records. Item names missing from items make a
 * lookup fail, which is how the retry and still-model paths are reached.
 */
#include "title/scene/placed_models.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/test_missing_items.h"
#include "title/scene/level_geometry.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using testing_level::LevelBuilder;

// DrawMeshModel is called through its guest binding, so the passing of the mesh in ecx is tested
// too.
constexpr uint32_t kDrawModelAt = 0x7765F;

// The %g form drops trailing zeros: 10.0f prints as "10" and 0.75f as "0.75", which is how the
// expected lines are written.
std::string F(float v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", double(v));
  return s;
}

class PlacedModelsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The coordinate scale is 0.25 and the rotation scale 1/16384. Both are powers of two, so the
    // scaled values are exact and can be compared with EXPECT_EQ.
    PlantF32(0x1B4A0C, 0.25f);
    PlantF32(0x1B99C0, 1.0f / 16384.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1DFFB8, 0.75f);
    PlantString(0x1B47CC, "%s.pak");
    PlantString(0x1BBD84, "%s.mdl");
    PlantString(0x1B9A64, "%s.skn");
    PlantString(0x1BBD7C, "%s.ani");
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t word) {
      const std::string name = memory::ReadGuestCString(item, 100);
      log.push_back("find " + memory::ReadGuestCString(pack, 100) + " " + name + " " + std::to_string(word));
      // A name that is not listed falls through to 0, the value the code under test takes as not
      // found.
      for (auto& [n, a] : items)
        if (n == name) return a;
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        0x143F9, [this](uint32_t p, uint32_t clip, uint32_t flags, float a, float b, float cc, float d, float e) {
          log.push_back("push " + std::to_string(p) + " " + std::to_string(clip) + " " + std::to_string(flags) + " " +
                        F(a) + " " + F(b) + " " + F(cc) + " " + F(d) + " " + F(e));
          // PlayerFor reads the word at +8 straight after the push. If the fake did not store the
          // clip there, the walk would pass this slot and start the next free one as well.
          memory::Store8(p + 4, 1);
          memory::Store32(p + 8, clip);
          return 1u;
        });
    Fake<Cdecl, void(uint32_t)>(0x15FE5, [this](uint32_t p) { log.push_back("start " + std::to_string(p)); });
    Fake<Cdecl, void()>(0x50C74, [this] { log.push_back("nest"); });
    Fake<Cdecl, void(float, float, float)>(0x51385, [this](float r, float g, float b) {
      log.push_back("scale " + F(r) + " " + F(g) + " " + F(b));
    });
    Fake<Cdecl, void(uint32_t)>(0x50C0B, [this](uint32_t v) {
      log.push_back("tint " + std::to_string(memory::Load16(v)) + " " + std::to_string(memory::Load16(v + 2)) + " " +
                    std::to_string(memory::Load16(v + 4)) + " " + std::to_string(memory::Load16(v + 6)));
    });
    Fake<Cdecl, void(uint32_t)>(0x50E31, [this](uint32_t w) { log.push_back("clear " + std::to_string(w)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t m, uint32_t s, float x, float y, float z, uint32_t w, uint32_t mat, uint32_t p,
                        uint32_t lo, uint32_t hi) {
          // The matrix lives in DrawMeshModel's stack frame, so it has to be copied out while the
          // call is still running.
          std::memcpy(matrix, memory::Host(mat), 48);
          log.push_back("draw " + std::to_string(m) + " " + std::to_string(s) + " " + F(x) + " " + F(y) + " " + F(z) +
                        " " + std::to_string(w) + " " + std::to_string(p) + " " + std::to_string(lo) + " " +
                        std::to_string(hi));
          return 0u;
        });
    Fake<Cdecl, void()>(0x51491, [this] { log.push_back("load settings"); });
    Fake<Cdecl, void()>(0x50BE9, [this] { log.push_back("reset word"); });
    Fake<Cdecl, void(uint32_t, float, float, float)>(0x51C95, [this](uint32_t w, float x, float y, float z) {
      log.push_back("point lights " + std::to_string(w) + " " + F(x) + " " + F(y) + " " + F(z));
    });
    Fake<Cdecl, void(uint32_t)>(0x521D1, [this](uint32_t at) {
      // Logs the word stored at the address rather than the address, which would depend on the
      // stack layout.
      log.push_back("unlit " + std::to_string(memory::Load32(at)));
    });
    Fake<Cdecl, void(uint32_t, float, float, float, float)>(0x5228C, [this](uint32_t at, float x, float y, float z,
                                                                          float t) {
      log.push_back("light block " + std::to_string(memory::Load32(at)) + " " + F(x) + " " + F(y) + " " + F(z) + " " +
                    F(t));
    });
    level.MeshTable(4);
  }
  // Places the info record and a mesh pointing to it, and returns the mesh's guest address. The
  // info starts zeroed, so the first draw does the lookup. Both names must fit in 80 bytes with
  // their terminator, as strcpy does not check.
  uint32_t Model(const char* pack, const char* name, uint32_t flags, MeshRecord r = {}) {
    ModelMeshInfo i{};
    std::strcpy(i.packName, pack);
    std::strcpy(i.modelName, name);
    i.flags = flags;
    r.flags |= kMeshPlacedModel;
    return level.MeshAddress(level.AddMesh(r, level.PutRecord(i)));
  }
  ModelMeshInfo& Info(uint32_t mesh) { return memory::Ref<ModelMeshInfo>(Mesh(mesh).content); }
  // Clearing the log first makes log[0] the first call of this draw alone.
  void Draw(uint32_t mesh) {
    log.clear();
    Call<guest::Regs<guest::Reg::Ecx>, void(uint32_t)>(kDrawModelAt, mesh);
  }

  std::vector<std::string> log;
  // Item name and the address the fake lookup returns for it.
  std::vector<std::pair<std::string, uint32_t>> items;
  float matrix[12] = {};
  LevelBuilder level{*this, false};
};

TEST_F(PlacedModelsTest, FirstDrawLooksUpTheItemsByTheNameUpToItsUnderscore) {
  // The log prints addresses in decimal: 0x710 appears as 1808 and 0x720 as 1824.
  items = {{"tree.mdl", 0x710}, {"tree.skn", 0x720}};
  MeshRecord r{};
  // A texCos of 16384 scales to a cosine of 1, and the position (40, -8, 12) scales to (10, -2,
  // 3).
  r.x = 40, r.y = -8, r.z = 12, r.texCos = 16384;
  const uint32_t mesh = Model("forest", "tree_big_2", 0, r);
  Draw(mesh);
  EXPECT_EQ(log, (std::vector<std::string>{"find forest.pak tree.mdl 1", "find forest.pak tree.skn 1",
                                           "find forest.pak tree.ani 1", "nest", "scale 0.75 0.75 0.75",
                                           "draw 1808 1824 10 -2 3 0 0 4294967295 4294967295", "load settings",
                                           "light block 0 10 -2 3 0.75"}));
  EXPECT_EQ(Info(mesh).model, 0x710u);
  EXPECT_EQ(Info(mesh).animation, 0u);
  EXPECT_EQ(Info(mesh).flags, kModelNameCut);
  // The cut works on a copy, so the record keeps its full name.
  EXPECT_EQ(std::string(Info(mesh).modelName), "tree_big_2");
  Draw(mesh);  // found: no more lookups
  // The first draw's eight lines less its three lookups.
  EXPECT_EQ(log.size(), 5u);
  // A name without an underscore keeps its text and the flag stays clear; a missing model is
  // looked up again on the next draw.
  const uint32_t rock = Model("hills", "rock", 0);
  Draw(rock);
  EXPECT_EQ(log[0], "find hills.pak rock.mdl 1");
  EXPECT_EQ(Info(rock).flags, 0u);
  Draw(rock);
  EXPECT_EQ(log[0], "find hills.pak rock.mdl 1");
  // The stack pointer is back at its start, so the frames taken while drawing were released.
  EXPECT_EQ(c.esp, kStackTop);
  // A still model has no animation and says nothing of it; the missing model and its texture are
  // named once however often they are looked up again.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            (std::vector<std::string>{"error: scene: the pack hills.pak holds no model rock.mdl\n",
                                      "error: scene: the pack hills.pak holds no picture rock.skn\n"}));
}

TEST_F(PlacedModelsTest, PlacementMatrixFromRotationMirrorOrAxisBits) {
  items = {{"m.mdl", 0x710}};
  // Cosine 8192 and sine 4096 scale to 0.5 and 0.25. In the planar cases the cosine field carries
  // the axis bits, and the sine is not read.
  struct Case {
    uint16_t flags;
    int16_t cosine, sine;
    std::vector<float> axes;  // m[0..8]
  } cases[] = {
      {0, 8192, 4096, {0.5f, 0.25f, 0, -0.25f, 0.5f, 0, 0, 0, 1}},
      {kMeshMirrored, 8192, 4096, {0.5f, 0.25f, 0, 0.25f, -0.5f, 0, 0, 0, 1}},
      {kMeshPlanar, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {kMeshPlanar, 3, 0, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {kMeshPlanar, 4, 0, {0, 1, 0, 1, 0, 0, 0, 0, 1}},  // x and y exchanged: a mirror image
      {kMeshPlanar, 5, 0, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& k : cases) {
    MeshRecord r{};
    r.flags = k.flags, r.texCos = k.cosine, r.texSin = k.sine, r.x = 4, r.y = 8, r.z = -4;
    Draw(Model("p", "m", 0, r));
    EXPECT_EQ(std::vector<float>(matrix, matrix + 9), k.axes) << k.flags << " " << k.cosine;
    // The position (4, 8, -4) times 0.25, the same whichever way the axes were made.
    EXPECT_EQ(std::vector<float>(matrix + 9, matrix + 12), (std::vector<float>{1, 2, -1}));
  }
}

TEST_F(PlacedModelsTest, AnimatedModelsShareOnePlayerPerAnimation) {
  items = {{"fan.mdl", 0x710}, {"fan.ani", 0x730}, {"wheel.mdl", 0x740}, {"wheel.ani", 0x750}};
  const uint32_t busy = LevelAnimationAt(0);
  // The first slot is busy with another animation, so the walk has to pass it and take slot 1.
  memory::Store8(busy + 4, 1), memory::Store32(busy + 8, 0x999);
  // "fan_2" is cut to "fan", so a and b resolve to the same animation, 0x730.
  const uint32_t a = Model("p", "fan", 0), b = Model("p", "fan_2", 0), w = Model("p", "wheel", 0);
  Draw(a);
  const uint32_t player = LevelAnimationAt(1);
  EXPECT_EQ(Mesh(a).word4, player);
  // Indexes 0 to 2 are the three lookups; the push and the start come before the nest and scale
  // lines, which puts the draw at 7.
  EXPECT_EQ(log[3], "push " + std::to_string(player) + " 1840 1 1 0 1 0 0");
  EXPECT_EQ(log[4], "start " + std::to_string(player));
  EXPECT_EQ(log[7], "draw 1808 0 0 0 0 0 " + std::to_string(player) + " 4294967295 4294967295");
  Draw(b);
  EXPECT_EQ(Mesh(b).word4, player);  // found by its animation word, nothing started
  EXPECT_EQ(log[3], "nest");
  Draw(w);
  // Slots 0 and 1 are busy with other animations, which leaves slot 2 as the first free one.
  EXPECT_EQ(Mesh(w).word4, LevelAnimationAt(2));
  // A mesh that has its player keeps it: a later draw neither walks nor starts one.
  memory::Store32(LevelAnimationAt(1) + 8, 0x111);  // a walk would no longer find the fan here
  Draw(a);
  EXPECT_EQ(Mesh(a).word4, player);
  for (const std::string& line : log) {
    EXPECT_NE(line.rfind("push", 0), 0u) << line;
    EXPECT_NE(line.rfind("start", 0), 0u) << line;
  }
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "draw 1808 0 0 0 0 0 " + std::to_string(player) + " 4294967295 4294967295"),
            log.end());
  // With every player busy on other animations, the model is drawn unposed.
  for (int32_t k = 0; k < 64; ++k) memory::Store8(LevelAnimationAt(k) + 4, 1);
  const uint32_t late = Model("p", "fan", 0);
  // A nonzero model skips the lookup, so the animation 0x777 set by hand survives; no slot plays
  // it and none is free.
  Info(late).model = 0x710, Info(late).animation = 0x777;
  Draw(late);
  EXPECT_EQ(Mesh(late).word4, 0u);
}

TEST_F(PlacedModelsTest, AfterDrawStepByTheObjectsFlags) {
  items = {{"m.mdl", 0x710}};
  MeshRecord r{};
  r.texCos = 16384, r.x = 4, r.y = 8, r.z = 12;
  // The first case sets two flags to show that point lights win over unlit.
  struct Case {
    uint32_t flags;
    std::vector<std::string> tail;  // after "draw"
  } cases[] = {
      {kModelPointLights | kModelUnlit, {"load settings", "point lights 0 1 2 3", "load settings"}},
      {kModelUnlit, {"load settings", "unlit 0"}},
      {kModelFlatTint, {"load settings", "tint 255 255 255 0", "clear 0", "load settings"}},
      {kModelResetsDrawWord, {"load settings", "reset word", "light block 0 1 2 3 0.75"}},
  };
  for (const Case& k : cases) {
    const uint32_t mesh = Model("p", "m", k.flags, r);
    Draw(mesh);
    // The second draw has no lookup lines, so the log begins nest, scale, and a flat tint's first
    // line is log[2].
    Draw(mesh);
    std::vector<std::string> tail;
    bool after = false;
    for (const std::string& line : log) {
      // The push is tested before after is set, which keeps the draw line itself out of the tail.
      if (after) tail.push_back(line);
      if (line.rfind("draw", 0) == 0) after = true;
    }
    EXPECT_EQ(tail, k.tail) << k.flags;
    if (k.flags == kModelFlatTint) EXPECT_EQ(log[2], "tint 128 128 128 0");
  }
}

// A level animation record's destructor resets the animation player at its start.
TEST_F(PlacedModelsTest, TheRecordDestructorResetsItsAnimationPlayer) {
  std::vector<uint32_t> reset;
  Fake<guest::Thiscall, void(uint32_t)>(0x146F7, [&](uint32_t player) { reset.push_back(player); });
  const uint32_t record = LevelAnimationAt(5);
  Call<guest::Thiscall, void(uint32_t)>(0x7765A, record);
  // Records are 48 bytes apart, so the sixth lies 240 bytes past the first; the reset must receive
  // that address unchanged.
  EXPECT_EQ(reset, std::vector<uint32_t>{0x448FF0u + 5 * 48});
}

}  // namespace
}  // namespace scene
