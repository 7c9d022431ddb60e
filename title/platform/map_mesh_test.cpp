/*
 * Calls the automap's mesh, corner-alpha, map-draw and arrow routines at their guest addresses and
 * checks what they leave in memory and which graphics calls they make. A fixture fakes buffer
 * creation, locking and release over guest memory, so a test can read back the indices and
 * vertices a build wrote. The mesh routines share the grid size, the buffer globals and the
 * locked-vertices pointer, so the grid must be set before a build, and both builds must run before
 * the map draw. The two draw tests log each faked call as text and compare it with an expected
 * list, which makes the order of calls part of the contract.
 */
#include "title/platform/map_mesh.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/gpu/d3d8.h"
#include "host/gpu/d3d8_entries.h"
#include "host/testing/guest_test.h"
#include "title/core/automap.h"
#include "title/libs/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Stdcall;

// The Direct3D library's buffers faked with their contract: a resource header whose data word
// points at the buffer's bytes; a lock answers those bytes.
class MapMeshTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // One lambda serves both creation entries, so sizes records index and vertex buffers alike, in
    // the order they are made. The address it returns is the header's; the bytes are reached
    // through the word at offset 4.
    auto create = [this](uint32_t bytes) {
      const uint32_t header = Alloc(20);
      memory::Store32(header + 4, Alloc(bytes));
      sizes.push_back(bytes);
      return header;
    };
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CC60, create);
    Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, create);
    // The answer is the data address itself, with no copy, so whatever the routine writes stays
    // readable after the lock ends.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [this](uint32_t b, uint32_t flags) {
      lockFlags.push_back(flags);
      return memory::Load32(b + 4);
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [this](uint32_t r) {
      released.push_back(r);
      return 0u;
    });
    // Rounds up to a power of two by doubling from 1: 100 gives 128, 64 stays 64, and anything up
    // to 1 gives 1. Texture coordinates are divided by these rounded sizes, not by the map's own.
    Fake<Cdecl, int32_t(int32_t)>(0x140435, [](int32_t n) {
      int32_t p = 1;
      while (p < n) p <<= 1;
      return p;
    });
    map = Alloc(64);
    CurrentMapObject = map;
    memory::Store16(map, 100);  // width 100 -> 128
    memory::Store16(map + 2, 60);  // height 60 -> 64
  }
  void Grid(int32_t rows, int32_t columns) {
    core::AutomapRows = rows;
    core::AutomapColumns = columns;
  }
  // A grid row takes 432 bytes however many columns are in use, and a cell takes two bytes, so
  // cell (1, 2) lies at 432 + 4 = 436 from the grid's start.
  void Cell(int32_t r, int32_t col, uint8_t b0, uint8_t b1) {
    const uint32_t at = core::kAutomapGrid + 432 * uint32_t(r) + 2 * uint32_t(col);
    memory::Store8(at, b0);
    memory::Store8(at + 1, b1);
  }
  // Follows two pointers, from the global to the header and from the header to the bytes, then
  // steps 24 bytes a vertex. It reads the global anew at each call, so it follows a rebuilt
  // buffer, but it needs the vertex build to have run.
  MapVertex& Vertex(uint32_t i) {
    return memory::Ref<MapVertex>(memory::Load32(memory::Load32(core::kMapMeshVertexBuffer) + 4) + 24 * i);
  }
  std::vector<uint32_t> sizes, lockFlags, released;
  uint32_t map = 0;
};

TEST_F(MapMeshTest, IndexStripSnakesThroughTheRows) {
  Grid(2, 3);
  Call<Cdecl, void()>(0x13F159);
  // Each cell adds two top and two bottom indices: 2 x 3 x 4 = 24, at two bytes each 48 bytes.
  EXPECT_EQ(MapIndexCount, 24);
  EXPECT_EQ(sizes, std::vector<uint32_t>{48});
  // Neighbouring cells have their own vertices at the same place, such as 1 and 2, so the strip's
  // triangles between cells have no area. Running row 1 backward does the same at the turn: 11 and
  // 17 are both the right end of the line between the rows.
  const uint32_t data = memory::Load32(memory::Load32(core::kMapMeshIndexBuffer) + 4);
  std::vector<uint16_t> indices;
  for (uint32_t i = 0; i < 24; ++i) indices.push_back(memory::Load16(data + 2 * i));
  // g = 6: row 0 forward over runs 0 and 1, row 1 backward over runs 2 and 3.
  EXPECT_EQ(indices, (std::vector<uint16_t>{0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11,
                                            17, 23, 16, 22, 15, 21, 14, 20, 13, 19, 12, 18}));
  // A rebuild releases the old buffer first.
  const uint32_t old = memory::Load32(core::kMapMeshIndexBuffer);
  // The old address has to be read before this rebuild, which puts the new buffer in the same
  // global.
  Grid(1, 1);
  Call<Cdecl, void()>(0x13F159);
  // A single entry also shows that the first build, with no buffer yet, released nothing.
  EXPECT_EQ(released, std::vector<uint32_t>{old});
  EXPECT_EQ(MapIndexCount, 4);
}

TEST_F(MapMeshTest, VerticesPlaceEachCellAndOrientItsTile) {
  Grid(2, 3);
  // Positions are relative to this origin: x is (column - 1) tiles and y is (1 - row) tiles, so y
  // falls as rows go down and cell (0, 0) starts one tile left of and above zero.
  core::AutomapOriginX = 1.0f;
  core::AutomapOriginY = 1.0f;
  Cell(0, 0, 0x00, 0x00);
  Cell(1, 2, 0xA0 | 2, 0x03);  // bits 7 and 5: diagonal then left-right; atlas row 2, column 3
  Call<Cdecl, void()>(0x13F240);
  EXPECT_EQ(MapVertexCount, 24);
  EXPECT_EQ(sizes, std::vector<uint32_t>{24 * 24});
  EXPECT_EQ(lockFlags, std::vector<uint32_t>{0});
  const float t = kMapTileTexels(), o = kMapTexNearOffset(), h = kMapTexFarOffset();
  // Cell (0, 0): top run vertices 0 and 1, bottom run vertices 6 and 7.
  const MapVertex& tl = Vertex(0);
  EXPECT_EQ(tl.x, -1.0f * t);
  EXPECT_EQ(tl.y, 1.0f * t);
  EXPECT_EQ(tl.z, 1.0f);
  // A fresh mesh has zero alpha everywhere; the corner routine is what later raises it.
  EXPECT_EQ(tl.colour, 0u);
  EXPECT_EQ(Vertex(1).x, 0.0f);
  EXPECT_EQ(Vertex(6).y, 0.0f);
  // The near and far offsets are in texels inside a tile, so tile (0, 0) spans o to h, divided by
  // 128 across and by 64 down.
  EXPECT_EQ(tl.u, o / 128.0f);
  EXPECT_EQ(tl.v, o / 64.0f);
  EXPECT_EQ(Vertex(7).u, h / 128.0f);
  EXPECT_EQ(Vertex(7).v, h / 64.0f);
  // Cell (1, 2): top-left 12 + 4, top-right 17, bottom-left 22, bottom-right 23.
  const float nu = (3 * t + o) / 128.0f, fu = (3 * t + h) / 128.0f;
  const float nv = (2 * t + o) / 64.0f, fv = (2 * t + h) / 64.0f;
  // Unturned: TL (nu, nv), TR (fu, nv), BL (nu, fv), BR (fu, fv). After the diagonal TR and BL
  // swap, then the left-right swap: TL (nu, fv), TR (nu, nv), BL (fu, fv), BR (fu, nv).
  const std::pair<uint32_t, std::pair<float, float>> expect[] = {
      {16, {nu, fv}}, {17, {nu, nv}}, {22, {fu, fv}}, {23, {fu, nv}}};
  for (auto [i, uv] : expect) {
    EXPECT_EQ(Vertex(i).u, uv.first) << i;
    EXPECT_EQ(Vertex(i).v, uv.second) << i;
  }
  // Column 2 less origin 1 is one tile to the right, and row 1 is level with the origin, so y is
  // 0.
  EXPECT_EQ(Vertex(16).x, (2 - 1.0f) * t);
  EXPECT_EQ(Vertex(16).y, (1.0f - 1) * t);
}

TEST_F(MapMeshTest, CornerAlphaReachesTheCornersVertices) {
  Grid(3, 4);
  Call<Cdecl, void()>(0x13F240);
  // The arguments are column, row and alpha. The build's own lock does not count here: the corner
  // routine writes only while MapLockedVertices is set.
  Call<Cdecl, void(int32_t, int32_t, uint32_t)>(0x13F58D, 0, 0, 255u);  // not locked: nothing
  for (uint32_t i = 0; i < 48; ++i) EXPECT_EQ(Vertex(i).colour, 0u);
  Call<Cdecl, void()>(0x13F57A);
  EXPECT_EQ(lockFlags.back(), 0x30u);
  Call<Cdecl, void(int32_t, int32_t, uint32_t)>(0x13F58D, 0, 0, 255u);
  // Corner (0, 0) touches a single cell, so the other three candidates, d - 1, e and e - 1, fall
  // before the buffer and must be skipped. The alpha goes to the top byte over white.
  for (uint32_t i = 0; i < 48; ++i) EXPECT_EQ(Vertex(i).colour, i == 0 ? 0xFFFFFFFFu : 0u) << i;
  // Cleared by hand so that the next loop can expect zero everywhere but at its own corner.
  Vertex(0).colour = 0;
  Call<Cdecl, void(int32_t, int32_t, uint32_t)>(0x13F58D, 3, 2, 0x80u);
  // d = 4 * 4 * 2 + 6 = 38, e = 38 - 8 = 30: the four vertices around corner (2, 3).
  for (uint32_t i = 0; i < 48; ++i) {
    // These are the top left of cell (2, 3), the top right of (2, 2), the bottom left of (1, 3)
    // and the bottom right of (1, 2). All four share one position, so they need the same alpha for
    // a smooth fade.
    const bool corner = i == 38 || i == 37 || i == 30 || i == 29;
    EXPECT_EQ(Vertex(i).colour, corner ? 0x80FFFFFFu : 0u) << i;
  }
  Call<Cdecl, void()>(0x13F130);
  EXPECT_EQ(MapLockedVertices, 0u);
  // A corner past the last row reaches no vertex outside the buffer.
  Call<Cdecl, void()>(0x13F57A);
  // Column 4, row 3 gives d = 48 + 8 = 56 and e = 48. Of 56, 55, 48 and 47, just the last is below
  // the 48 vertices.
  Call<Cdecl, void(int32_t, int32_t, uint32_t)>(0x13F58D, 4, 3, 0x10u);
  EXPECT_EQ(Vertex(47).colour, 0x10FFFFFFu);  // e - 1 of the corner is the mesh's last vertex
}

TEST_F(MapMeshTest, DrawMapSetsTheTransformAndRestoresState) {
  Grid(1, 1);
  Call<Cdecl, void()>(0x13F159);
  Call<Cdecl, void()>(0x13F240);
  memory::Store32(d3d::kRenderStateTable + 4 * 152, 7);
  // The six states the draw saves, each with its own value to come back to.
  const std::pair<uint32_t, uint32_t> saved[] = {{61, 5}, {60, 6}, {59, 9}, {64, 11}, {143, 12}, {144, 13}};
  // The values all differ, so a state restored from another one's slot would show in the call
  // list.
  for (const auto& [state, value] : saved) memory::Store32(d3d::kRenderStateTable + 4 * state, value);
  memory::Store32(map + kTextureRecordHeader, 0x7A10);
  memory::Store32(map + kTextureRecordPalette, 0x7A20);
  std::vector<std::string> calls;
  std::vector<float> rows;
  Fake<Stdcall, void(uint32_t)>(d3d::kSetRenderState152At, [&](uint32_t v) { calls.push_back("152=" + std::to_string(v)); });
  // Reports one rectangle whose word at offset 8, its right edge, is 33. That number lets the log
  // tell the restored scissor from the 640 the draw sets for itself.
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(libs::kGetScissorsAt, [&](uint32_t n, uint32_t x, uint32_t r) {
    memory::Store32(n, 1);
    memory::Store32(x, 0);
    memory::Store32(r + 8, 33);
  });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17E960, [&](uint32_t n, uint32_t, uint32_t r) {
    calls.push_back("scissor " + std::to_string(n) + " " + std::to_string(memory::Load32(r + 8)));
  });
  Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 640; });
  Fake<Cdecl, int32_t()>(0x13FD02, [] { return 480; });
  // A quarter turn: the negated heading's cosine 0 and sine -1.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0 ? 1.0 : 0.0; });
  // Answers -1 for the negated quarter turn alone; a heading passed on without its sign change
  // would give 0 and spoil the matrix rows.
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == -0x4000 ? -1.0 : 0.0; });
  Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x1408A2, [&](int32_t slot, uint32_t d, uint32_t n) {
    calls.push_back("vconst " + std::to_string(slot) + " " + std::to_string(n));
    for (uint32_t i = 0; i < 12; ++i) rows.push_back(memory::LoadF32(d + 4 * i));
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [&](uint32_t s, uint32_t v) {
    calls.push_back("rs " + std::to_string(s) + "=" + std::to_string(v));
  });
  auto line = [](const char* what, std::initializer_list<uint32_t> words) {
    std::string s = what;
    for (uint32_t w : words) s += " " + std::to_string(w);
    return s;
  };
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [&](uint32_t stage, uint32_t state, uint32_t v) {
    calls.push_back(line("stage", {stage, state, v}));
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [&](uint32_t stage, uint32_t t, uint32_t p) {
    calls.push_back(line("texture", {stage, t, p}));
  });
  // The cast is needed because a braced list refuses the narrowing from a signed variable.
  Fake<Cdecl, void(int32_t)>(0x1407A4, [&](int32_t n) { calls.push_back(line("program", {uint32_t(n)})); });
  Fake<Cdecl, void(int32_t)>(0x14082E, [&](int32_t n) { calls.push_back(line("shader", {uint32_t(n)})); });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x181F50, [&](uint32_t reg, uint32_t d, uint32_t n) {
    std::string s = line("pconst", {reg, n});
    for (uint32_t i = 0; i < 4; ++i) s += " " + std::to_string(memory::LoadF32(d + 4 * i));
    calls.push_back(s);
  });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [&](uint32_t stream, uint32_t b, uint32_t stride) {
    calls.push_back(line("stream", {stream, b, stride}));
  });
  Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E780, [&](uint32_t b, uint32_t base) { calls.push_back(line("indices", {b, base})); });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CE70, [&](uint32_t p, uint32_t n, uint32_t) {
    calls.push_back("draw " + std::to_string(p) + " " + std::to_string(n));
  });
  Call<Cdecl, void(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, float, float, uint32_t)>(
      0x13F993, map, 300.0f, 200.0f, 2.0f, 0u, 0u, 0u, 1.0f, 0.5f, 0x4000u);
  // M = scale x rotation by -heading: (0, 2; -2, 0); P = (1 x kx, 0.5 x ky).
  const float px = kMapPointScaleX(), py = 0.5f * kMapPointScaleY();
  // The last column is the screen point less M x P. M x P is (2 py, -2 px), hence 300 - 2 py and
  // 200 + 2 px, which puts the map point P exactly at (300, 200).
  EXPECT_EQ(rows, (std::vector<float>{0, 2, 300.0f - 2 * py, 0, -2, 0, 200.0f + 2 * px, 0, 0, 0, 0, 1}));
  // The whole draw in its order: the mesh's own buffers, the map's tile texture, and the saved
  // states, the scissors and state 152 back at the end.
  const uint32_t vb = memory::Load32(core::kMapMeshVertexBuffer), ib = memory::Load32(core::kMapMeshIndexBuffer);
  const std::string one = std::to_string(1.0f);
  // States 147, 62 and 63 are set but not put back, so later drawing can't count on their former
  // values. State 152 encloses everything, cleared first and restored last.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "152=0", "scissor 1 640", "vconst 2 3", "program 10", "shader 13", "rs 147=0", "rs 143=0",
                       "rs 64=0", "rs 144=0", "rs 60=0", "rs 61=1", "rs 59=1", "rs 62=770", "rs 63=771",
                       "pconst 0 1 " + one + " " + one + " " + one + " " + one, line("stream", {0, vb, 24}),
                       line("indices", {ib, 0}), line("texture", {0, 0x7A10, 0x7A20}), "stage 0 4 2", "stage 0 3 2",
                       "stage 0 5 0", "stage 0 0 3", "stage 0 1 3", "stage 0 2 3", "draw 6 4", "rs 144=13", "rs 143=12",
                       "rs 64=11", "rs 61=5", "rs 60=6", "rs 59=9", "scissor 1 33", "152=7"}));
}

// The arrow turns its three corners by the negated heading about the screen point, draws its
// grey shadow shifted by the offset first, then itself in the scaled colour, and puts back the
// six render states it saved.
TEST_F(MapMeshTest, ArrowTurnsItsCornersAndDrawsItsShadowFirst) {
  memory::StoreF32(kMapArrowTipX.kAddress, 1.0f);
  memory::StoreF32(kMapArrowTipY.kAddress, -8.0f);
  memory::StoreF32(kMapArrowLeftX.kAddress, -5.0f);
  memory::StoreF32(kMapArrowLeftY.kAddress, 6.0f);
  memory::StoreF32(kMapArrowRightX.kAddress, 5.0f);
  memory::StoreF32(kMapArrowRightY.kAddress, 7.0f);
  memory::StoreF32(kMapArrowShadowOffset.kAddress, 2.0f);
  memory::StoreF32(kMapArrowShadowGrey.kAddress, 0.25f);
  memory::StoreF32(kMapArrowColourScale.kAddress, 0.5f);
  // Each value is the state's number read as hex, so the log shows it in decimal: state 61 comes
  // back as 97 and state 143 as 323.
  const uint32_t saved[6][2] = {{61, 0x61}, {60, 0x60}, {59, 0x59}, {64, 0x64}, {143, 0x143}, {144, 0x144}};
  for (const auto& s : saved) memory::Store32(d3d::kRenderStateTable + 4 * s[0], s[1]);
  std::vector<std::string> calls;
  std::vector<std::vector<float>> vertices;
  std::vector<std::pair<char, int32_t>> angles;
  // Gives 0.6 for every angle, with 0.8 for the sine, a true rotation with easy numbers. The
  // angles are logged apart, since the results can't reveal them.
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    angles.emplace_back('c', a);
    return 0.6;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    angles.emplace_back('s', a);
    return 0.8;
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [&](uint32_t s, uint32_t v) {
    calls.push_back("rs " + std::to_string(s) + "=" + std::to_string(v));
  });
  Fake<Cdecl, void(int32_t)>(0x1407A4, [&](int32_t n) { calls.push_back("program " + std::to_string(n)); });
  Fake<Cdecl, void(int32_t)>(0x14082E, [&](int32_t n) { calls.push_back("shader " + std::to_string(n)); });
  Fake<Stdcall, void(uint32_t)>(0x17D170, [&](uint32_t p) { calls.push_back("begin " + std::to_string(p)); });
  Fake<Stdcall, void()>(0x17D1B0, [&] { calls.push_back("end"); });
  Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [&](uint32_t r, float x, float y, float z,
                                                                          float w) {
    vertices.push_back({float(r), x, y, z, w});
  });
  // The heading has a bit above the low 16, so 0x14000 must act as 0x4000.
  Call<Cdecl, void(int32_t, int32_t, int32_t, uint32_t, float, float)>(0x13F609, 10, 20, 30, 0x14000u, 100.0f, 50.0f);
  EXPECT_EQ(c.esp, kStackTop);
  // The heading's low 16 bits, negated.
  EXPECT_EQ(angles, (std::vector<std::pair<char, int32_t>>{{'c', -0x4000}, {'s', -0x4000}}));
  // (x + lx·cos - ly·sin, y + lx·sin + ly·cos) for the tip (1, -8), left (-5, 6) and right (5, 7).
  const float corners[3][2] = {{107.0f, 46.0f}, {92.2f, 49.6f}, {97.4f, 58.2f}};
  // Two triangles, each with one colour in register 2 and three corners in register 0. This must
  // stop the test on failure, because the lines below index up to 7.
  ASSERT_EQ(vertices.size(), 8u);
  EXPECT_EQ(vertices[0], (std::vector<float>{2, 0.25f, 0.25f, 0.25f, 0.25f}));
  // The colour 10, 20, 30 is scaled by 0.5 while alpha stays 1; the shadow's grey fills its alpha
  // as well.
  EXPECT_EQ(vertices[4], (std::vector<float>{2, 5.0f, 10.0f, 15.0f, 1.0f}));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::vector<float>& shadow = vertices[1 + i];
    const std::vector<float>& arrow = vertices[5 + i];
    EXPECT_EQ(shadow[0], 0.0f);
    // The offset is added after the turn, so the shadow falls the same way on the screen whatever
    // the heading: the tip's is at (109, 48).
    EXPECT_NEAR(shadow[1], corners[i][0] + 2.0f, 1e-4f);
    EXPECT_NEAR(shadow[2], corners[i][1] + 2.0f, 1e-4f);
    EXPECT_EQ(arrow[0], 0.0f);
    EXPECT_NEAR(arrow[1], corners[i][0], 1e-4f);
    EXPECT_NEAR(arrow[2], corners[i][1], 1e-4f);
    for (const auto* v : {&shadow, &arrow}) {
      EXPECT_EQ((*v)[3], 0.0f);
      EXPECT_EQ((*v)[4], 1.0f);
    }
  }
  // One begin and end pair holds both triangles, whose vertex calls are logged separately. Shader
  // 1 is selected again after the states are back, while program 2 stays set.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "program 10", "shader 1", "rs 147=0", "rs 143=0", "rs 64=0", "rs 144=0", "rs 60=0",
                       "rs 61=16", "rs 59=1", "rs 62=770", "rs 63=771", "program 2", "shader 5", "begin 5", "end",
                       "rs 61=97", "rs 60=96", "rs 59=89", "rs 64=100", "rs 143=323", "rs 144=324", "shader 1"}));
}

}  // namespace
}  // namespace platform
