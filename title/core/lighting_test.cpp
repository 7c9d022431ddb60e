/*
 * Calls the lighting routines at their guest addresses and checks what they leave in guest memory,
 * so calling conventions are tested along with results. The grid tests file lights by position and
 * read them back through the cell lists or the point and box queries. The settings tests follow a
 * light set from DrawSettings into the colour state and the light directions, through push, pop,
 * offsets and scaling. The last tests cover the frame constants, the start-up defaults and the
 * direction bytes. The tests share the fixture's planted constants and identity camera, and their
 * expected numbers depend on both.
 */
#include "title/core/lighting.h"

#include "host/testing/guest_test.h"
#include "title/core/test_lighting.h"

namespace core {
namespace {

using math::Vec3f;

// Guest entry addresses. The three unlink entries differ in how they take the node: kUnlinkCoreAt
// in eax, kUnlinkAt in ecx as a thiscall, kUnlinkListNodeAt on the stack.
constexpr uint32_t kUnlinkCoreAt = 0x50E02;
constexpr uint32_t kUnlinkAt = 0x50E21;
constexpr uint32_t kUnlinkListNodeAt = 0x50E28;
constexpr uint32_t kSetAt = 0x515BD;
constexpr uint32_t kPushAt = 0x51670;
constexpr uint32_t kPopAt = 0x516C5;
constexpr uint32_t kLoadAt = 0x51491;
constexpr uint32_t kSaveAt = 0x50D36;
constexpr uint32_t kGetDirectionAt = 0x50DE2;
constexpr uint32_t kGetOffsetsAt = 0x50B9F;
constexpr uint32_t kSetOffsetsAt = 0x5131D;
constexpr uint32_t kLightScaleAt = 0x51385;
constexpr uint32_t kMainLightAt = 0x50C7C;
constexpr uint32_t kFillLightAt = 0x50CD5;
constexpr uint32_t kSetWordAt = 0x50BD3;
constexpr uint32_t kResetWordAt = 0x50BE9;
constexpr uint32_t kFloorAt = 0x50C01;
constexpr uint32_t kIntensityAt = 0x50DF3;
constexpr uint32_t kDisablePointAt = 0x50D2E;
constexpr uint32_t kBeginAt = 0x516ED;
constexpr uint32_t kLightInitAt = 0x5192B;
constexpr uint32_t kInsertAt = 0x51991;
constexpr uint32_t kLightMoveAt = 0x519A1;
constexpr uint32_t kInsertInCellAt = 0x50FD5;
constexpr uint32_t kQueryPointAt = 0x50FFB;
constexpr uint32_t kQueryBoxAt = 0x51134;
constexpr uint32_t kDirectionBytesAt = 0x51A0F;

using SetSig = void(float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                    uint32_t, uint32_t);

// Holds the planted surroundings and the helpers that build lights, file them and turn guest-side
// results into values a test can compare.
class LightingTest : public testing_guest::GuestTest {
 protected:
  // The base set-up comes first because the rest writes into the guest memory it prepares. With
  // the identity camera a direction keeps its components in view space, which lets the tests
  // compare view vectors directly with their input.
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kOne.kAddress, 1.0f);
    PlantF32(0x1B4990, 0.5f);   // the half that ends registers -87, +95 and 15
    PlantF32(0x1B4E84, 0.25f);  // the constant-colour scale
    testing_lighting::PlantIdentityCamera();
    testing_lighting::InstallMath(*this, constants);
  }
  // Setting and pushing share one signature, so the entry address picks between them; kPushAt
  // makes this a push.
  void Set(float x, float y, float z, std::array<uint32_t, 4> a, std::array<uint32_t, 4> b, uint32_t kept,
           uint32_t at = kSetAt) {
    Call<guest::Cdecl, SetSig>(at, x, y, z, a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], kept);
  }
  // Makes a light without filing it. The box radius starts equal to the radius, so point and box
  // queries reach equally far until a test changes one of them.
  uint32_t NewLight(float x, float y, float z, float radius, uint8_t layer = 0) {
    uint32_t l = Alloc(sizeof(PointLight));
    PointLight& p = memory::Ref<PointLight>(l);
    p.position = {x, y, z};
    p.radius = radius;
    p.boxRadius = radius;
    p.layer = layer;
    return l;
  }
  void Insert(uint32_t l) { Call<guest::Cdecl, void(uint32_t)>(kInsertAt, l); }
  // The list head the light is filed under: a cell's (row, column), or (-1, -1) for overflow.
  std::pair<int, int> WhereIs(uint32_t light) {
    // A first node's prev is the address of its head word, so following prev ends at an address
    // inside the head words. The overflow head lies directly in front of the cells, which makes
    // both kinds one address range to test for.
    uint32_t p = memory::Ref<PointLight>(light).node.prev;
    // A prev of 0 means the light is in no list; (-2, -2) keeps that apart from overflow.
    if (p == 0) return {-2, -2};
    while (p >= kCellGridCells + 4 * 8100 || p < CellGridOverflow.kAddress) p = memory::Ref<ListNode>(p).prev;
    if (p == CellGridOverflow.kAddress) return {-1, -1};
    // Cells are stored row by row: word 4095 is 45 x 90 + 45, which gives row 45, column 45.
    int index = int(p - kCellGridCells) / 4;
    return {index / 90, index % 90};
  }
  // Returns the lights found, in the order written. The buffer is longer than the default capacity
  // and filled with a marker, so a test can look through lastOut for words written past the
  // capacity. Reading stops at the zero word that ends the result.
  std::vector<uint32_t> QueryPoint(float x, float y, float z, int32_t capacity = 32) {
    uint32_t out = Alloc(4 * 40);
    for (int i = 0; i < 40; ++i) memory::Store32(out + 4 * i, 0xEEEEEEEE);
    Call<guest::Cdecl, void(float, float, float, uint32_t, int32_t)>(kQueryPointAt, x, y, z, out, capacity);
    std::vector<uint32_t> found;
    for (int i = 0; memory::Load32(out + 4 * i) != 0; ++i) found.push_back(memory::Load32(out + 4 * i));
    lastOut = out;
    return found;
  }
  testing_lighting::Constants constants;
  uint32_t lastOut = 0;
};

// Row comes from y and column from x, each truncated to an integer before the origin is added. So
// -0.5 becomes 0 and lands in (0 + 11520) >> 8 = 45, and -11520.5 still lands in column 0, while
// -11521 gives -1 and goes to overflow. At the other end 11519.9 gives 23039 >> 8 = 89 and 11520
// gives 90, one past the grid.
TEST_F(LightingTest, LightsAreFiledByTruncatedPositionOrInTheOverflowList) {
  struct Case {
    float x, y;
    int row, column;  // -1: overflow
  } cases[] = {
      {0.0f, 0.0f, 45, 45},       {11519.9f, 0.0f, 45, 89}, {11520.0f, 0.0f, -1, -1}, {-11521.0f, 0.0f, -1, -1},
      {-11520.5f, 0.0f, 45, 0},   {-0.5f, -0.9f, 45, 45},   {300.0f, -300.0f, 43, 46}, {0.0f, 99999.0f, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    uint32_t l = NewLight(k.x, k.y, 0, 10);
    Insert(l);
    EXPECT_EQ(WhereIs(l), (std::pair<int, int>{k.row, k.column}));
  }
}

TEST_F(LightingTest, InsertRelinksMoveFollowsThePositionAndUnlinkClearsTheNode) {
  uint32_t a = NewLight(0, 0, 0, 10), b = NewLight(0, 0, 0, 10);
  Insert(a);
  Insert(b);
  // Position (0, 0) falls into cell (45, 45). New lights go to the front of the list, so b
  // precedes a.
  uint32_t head = kCellGridCells + 4 * (45 * 90 + 45);
  EXPECT_EQ(memory::Load32(head), b);
  EXPECT_EQ(memory::Ref<PointLight>(b).node.next, a);
  EXPECT_EQ(memory::Ref<PointLight>(a).node.prev, b);
  // Changing the position alone does not refile the light; the move call does. (1000 + 11520) >> 8
  // is 48, so a leaves b alone in the old cell.
  memory::Ref<PointLight>(a).position.x = 1000;
  Call<guest::Cdecl, void(uint32_t)>(kLightMoveAt, a);
  EXPECT_EQ(WhereIs(a), (std::pair<int, int>{45, 48}));
  EXPECT_EQ(memory::Ref<PointLight>(b).node.next, 0u);
  // The light is alone in its cell here, so linking it again without unlinking would make its next
  // point to itself and a walk would never end.
  Insert(a);  // insert unlinks first
  EXPECT_EQ(WhereIs(a), (std::pair<int, int>{45, 48}));

  // Moving a light that was never filed must not file it: its prev stays 0 and the cell for its
  // position keeps b as its first node.
  uint32_t never = NewLight(0, 0, 0, 10);
  Call<guest::Cdecl, void(uint32_t)>(kLightMoveAt, never);
  EXPECT_EQ(memory::Ref<ListNode>(never).prev, 0u);
  EXPECT_EQ(memory::Load32(head), b);

  c.eax = b;
  // b is the last light in the cell, so unlinking it must empty the head word as well as clear the
  // node's own prev.
  EXPECT_EQ((Call<guest::Regs<guest::Reg::Eax>, uint32_t(uint32_t)>(kUnlinkCoreAt, b)), b);
  EXPECT_EQ(memory::Load32(head), 0u);
  EXPECT_EQ(memory::Ref<ListNode>(b).prev, 0u);
  c.ecx = a;
  Call<guest::Thiscall, uint32_t(uint32_t)>(kUnlinkAt, a);
  EXPECT_EQ(memory::Ref<ListNode>(a).prev, 0u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kUnlinkListNodeAt, a)), a);  // not linked: stays so

  uint32_t d = NewLight(0, 0, 0, 10);
  c.ecx = d;
  c.eax = 3;
  c.edx = 7;
  // The light goes in ecx, the row in eax and the column in edx. The given cell decides alone: the
  // light's position would put it in (45, 45), yet it must end up in (3, 7).
  Call<guest::Regs<guest::Reg::Ecx, guest::Reg::Eax, guest::Reg::Edx>, uint32_t(uint32_t, int32_t, int32_t)>(
      kInsertInCellAt, d, 3, 7);
  EXPECT_EQ(WhereIs(d), (std::pair<int, int>{3, 7}));
}

// The far light shows the limit of the search. From x = 90 the search reaches 390, which is column
// 46, while x = 700 lies in column 47, so the light is missed although its radius of 2000 covers
// the point.
TEST_F(LightingTest, PointQueriesSearch300UnitsAroundAndHonourTheLayer) {
  uint32_t near = NewLight(100, 100, 0, 50);
  uint32_t overflow = NewLight(20000, 0, 0, 50000);  // contains the point, but in the overflow list
  uint32_t far = NewLight(700, 0, 0, 2000);          // contains the point, its cell is too far
  uint32_t layer1 = NewLight(100, 100, 0, 50, 1);
  uint32_t below = NewLight(100, 100, 200, 50);      // the point is outside its cube
  for (uint32_t l : {near, overflow, far, layer1, below}) Insert(l);
  EXPECT_EQ(QueryPoint(90, 90, 0), (std::vector<uint32_t>{near}));
  // With the layer at 1 the same point finds the layer 1 light and no longer the layer 0 one
  // beside it.
  LightLayer = 1;
  EXPECT_EQ(QueryPoint(90, 90, 0), (std::vector<uint32_t>{layer1}));
}

// The capacity counts the closing zero. With 32 words, 31 lights fill words 0 to 30 and word 31 is
// the zero; word 32 must keep its marker.
TEST_F(LightingTest, ACapacityOf32ReturnsAtMost31Lights) {
  std::vector<uint32_t> lights;
  for (int i = 0; i < 31; ++i) Insert(NewLight(0, 0, 0, 10));
  QueryPoint(0, 0, 0);
  EXPECT_EQ(memory::Load32(lastOut + 4 * 31), 0u);
  EXPECT_EQ(memory::Load32(lastOut + 4 * 32), 0xEEEEEEEEu);
  // The cell now holds 33 lights, more than fit, so the query has to stop early and still write
  // its zero. A capacity of 4 likewise gives three lights and leaves word 4 alone.
  Insert(NewLight(0, 0, 0, 10));
  Insert(NewLight(0, 0, 0, 10));
  EXPECT_EQ(QueryPoint(0, 0, 0).size(), 31u);
  EXPECT_EQ(memory::Load32(lastOut + 4 * 32), 0xEEEEEEEEu);
  EXPECT_EQ(QueryPoint(0, 0, 0, 4).size(), 3u);
  EXPECT_EQ(memory::Load32(lastOut + 4 * 4), 0xEEEEEEEEu);
}

// Both lights reach 1000 units, so they cover x = 12000 and x = -12000; a miss there can come only
// from the choice of cells. A range wholly outside must be dropped, since pulling both its ends
// back to the edge column would find the light.
TEST_F(LightingTest, QueriesOutsideTheGridSearchNoCell) {
  // Lights in column 89 ((11400 + 11520) >> 8) and column 0, each reaching 1000 units.
  const uint32_t east = NewLight(11400, 0, 0, 1000), west = NewLight(-11400, 0, 0, 1000);
  Insert(east);
  Insert(west);
  struct Case {
    float x0, x1;  // a point query at x0 when they are equal
    std::vector<uint32_t> found;
  } cases[] = {
      {11400, 11400, {east}},  // columns 88..90, the high end lowered to 89
      {12000, 12000, {}},      // columns 90..92: all past the grid
      {-11400, -11400, {west}},
      {-12000, -12000, {}},    // columns -4..-1: all before it
      {11500, 11600, {east}},
      {12000, 12100, {}},
      {-12100, -12000, {}},
  };
  for (const Case& k : cases) {
    std::vector<uint32_t> found;
    // Equal ends select the point query, different ends the box query over the same x range.
    if (k.x0 == k.x1) {
      found = QueryPoint(k.x0, 0, 0);
    } else {
      uint32_t out = Alloc(4 * 32);
      Call<guest::Cdecl, void(float, float, float, float, float, float, uint32_t, int32_t)>(kQueryBoxAt, k.x0, -5.0f,
                                                                                          -5.0f, k.x1, 5.0f, 5.0f,
                                                                                          out, 32);
      for (uint32_t i = 0; memory::Load32(out + 4 * i); ++i) found.push_back(memory::Load32(out + 4 * i));
    }
    EXPECT_EQ(found, k.found) << k.x0 << ".." << k.x1;
  }
}

// The box starts at x = 15, beyond the light's radius of 10 but within its box radius of 20, so
// finding it proves which radius is used. From x = 21 the box lies outside both.
TEST_F(LightingTest, BoxQueriesUseTheBoxRadiusAndSkipLightsWithoutOne) {
  uint32_t a = NewLight(0, 0, 0, 10);
  memory::Ref<PointLight>(a).boxRadius = 20;
  uint32_t none = NewLight(0, 0, 0, 10);
  memory::Ref<PointLight>(none).boxRadius = -1.0f;
  Insert(a);
  Insert(none);
  uint32_t out = Alloc(4 * 32);
  Call<guest::Cdecl, void(float, float, float, float, float, float, uint32_t, int32_t)>(kQueryBoxAt, 15.0f, -5.0f,
                                                                                      -5.0f, 30.0f, 5.0f, 5.0f,
                                                                                      out, 32);
  EXPECT_EQ(memory::Load32(out), a);
  EXPECT_EQ(memory::Load32(out + 4), 0u);
  Call<guest::Cdecl, void(float, float, float, float, float, float, uint32_t, int32_t)>(kQueryBoxAt, 21.0f, -5.0f,
                                                                                      -5.0f, 30.0f, 5.0f, 5.0f,
                                                                                      out, 32);
  EXPECT_EQ(memory::Load32(out), 0u);
}

TEST_F(LightingTest, SetNormalisesUpdatesTheViewVectorsAndLoadsTheColourState) {
  // Starts the layer at 12 so that the 2 expected below shows that setting a light adjusts the
  // layer too.
  LightLayer = 12;
  // The direction (0, 3, 4) has length 5 and normalises to (0, 0.6, 0.8). The colour argument
  // 0x1FF is wider than a byte, and only its low byte 0xFF is kept.
  Set(0, 3, 4, {10, 20, 30, 0x1FF}, {40, 50, 60, 70}, 0xABCD);
  const DrawSettings& s = Settings();
  EXPECT_FLOAT_EQ(s.direction.y, 0.6f);
  EXPECT_FLOAT_EQ(s.direction.z, 0.8f);
  EXPECT_EQ(s.baseA[3], 0xFF);
  EXPECT_EQ(s.effectiveB[2], 60);
  EXPECT_EQ(s.kept, 0xABCDu);
  EXPECT_FLOAT_EQ(s.viewDirection.y, 0.6f);
  // Fill: (-x, -y, z x 0.5) normalised: (0, -0.6, 0.4) / |...|.
  const float n = std::sqrt(0.36f + 0.16f);
  // n is about 0.721, so the fill direction is about (0, -0.832, 0.555).
  EXPECT_FLOAT_EQ(s.fillDirection.y, -0.6f / n);
  EXPECT_FLOAT_EQ(s.fillDirection.z, 0.4f / n);
  // The two separate view vectors must match those in the settings block, which shows that setting
  // the light also loads it.
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(kMainLightViewDir).z, 0.8f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(kFillLightViewDir).z, 0.4f / n);
  const DrawColourState& d = ColourState();
  EXPECT_EQ(d.colourA[3], 0xFF);
  EXPECT_EQ(d.colourB[0], 40);
  EXPECT_EQ(d.fill[0], 80);    // 40 x the colour-byte scale 2.0
  EXPECT_EQ(d.fill[1], 100);
  EXPECT_EQ(d.fill[3], 0xFF);  // the effective colour A's fourth byte
  EXPECT_EQ(d.scale0, 1.0f);
  EXPECT_EQ(LightLayer.Get(), 2);
  // Raises the three flags so that the load called on its own has something to clear.
  LightsOff = 1;
  PointLightsOff = 1;
  DrawSettingsWordSet = 1;
  Call<guest::Cdecl, void()>(kLoadAt);
  EXPECT_EQ(LightsOff.Get(), 0);
  EXPECT_EQ(PointLightsOff.Get(), 0);
  EXPECT_EQ(DrawSettingsWordSet.Get(), 0);
}

// LightLayer doubles as the push depth: 0 with nothing pushed, 1 while a set is saved. The kept
// word, 1, 2 or 3, tells which set is current.
TEST_F(LightingTest, OneLevelOfPushAndPop) {
  Set(1, 0, 0, {1, 2, 3, 4}, {5, 6, 7, 8}, 1);
  Call<guest::Cdecl, void()>(kPopAt);  // depth 0: nothing
  EXPECT_EQ(LightLayer.Get(), 0);
  // The push must save the current block before writing the new one, so the saved copy carries
  // kept = 1.
  Set(0, 1, 0, {9, 9, 9, 9}, {9, 9, 9, 9}, 2, kPushAt);
  EXPECT_EQ(LightLayer.Get(), 1);
  EXPECT_EQ(Settings().kept, 2u);
  EXPECT_EQ(memory::Ref<DrawSettings>(kSavedDrawSettings).kept, 1u);
  // A second push is ignored as a whole. If it saved again, the set with kept = 2 would replace
  // the original and the pop could not bring that back.
  Set(0, 0, 1, {7, 7, 7, 7}, {7, 7, 7, 7}, 3, kPushAt);  // already pushed: nothing
  EXPECT_EQ(Settings().kept, 2u);
  EXPECT_EQ(LightLayer.Get(), 1);
  Call<guest::Cdecl, void()>(kPopAt);
  EXPECT_EQ(LightLayer.Get(), 0);
  EXPECT_EQ(Settings().kept, 1u);
  EXPECT_EQ(Settings().baseA[1], 2);
  EXPECT_EQ(ColourState().colourA[0], 9);  // the colour state waits for the next load
}

// Offsets are added to colour B and the sums stop at 0: 32 - 100 gives 0, 5 + 0 gives 5, 6 + 10
// gives 16 and 7 - 7 gives 0.
TEST_F(LightingTest, ColourOffsetsAndScales) {
  Set(1, 0, 0, {10, 20, 30, 40}, {32, 5, 6, 7}, 0);
  uint32_t rec = Alloc(8);
  for (auto [k, v] : std::vector<std::pair<int, int16_t>>{{0, -100}, {1, 0}, {2, 10}, {3, -7}})
    memory::Store16(rec + 2 * k, uint16_t(v));
  Call<guest::Cdecl, void(uint32_t)>(kSetOffsetsAt, rec);
  const DrawColourState& d = ColourState();
  EXPECT_EQ(d.colourB[0], 0);
  EXPECT_EQ(d.colourB[1], 5);
  EXPECT_EQ(d.colourB[2], 16);
  EXPECT_EQ(d.colourB[3], 0);
  uint32_t out = Alloc(8);
  // Reading back returns 32 and 7, the colour from the light set, not the 0 and 0 that the offsets
  // left in the colour state.
  Call<guest::Cdecl, void(uint32_t)>(kGetOffsetsAt, out);
  EXPECT_EQ(memory::Load16(out), 32);
  EXPECT_EQ(memory::Load16(out + 6), 7);

  // Scales the first three components of colour A, 10, 20 and 30, to 5, 40 and 90; the fourth
  // stays 40. The factors are also kept in the colour state.
  Call<guest::Cdecl, void(float, float, float)>(kLightScaleAt, 0.5f, 2.0f, 3.0f);
  EXPECT_EQ(d.colourA[0], 5);
  EXPECT_EQ(d.colourA[1], 40);
  EXPECT_EQ(d.colourA[2], 90);
  EXPECT_EQ(d.colourA[3], 40);
  EXPECT_EQ(d.fill[0], 32);  // 32 x 2.0 = 64, halved
  EXPECT_EQ(d.scale0, 0.5f);
  EXPECT_EQ(d.scale1, 2.0f);
  EXPECT_EQ(d.scale2, 3.0f);

  uint32_t saved = Alloc(sizeof(DrawSettings));
  // The marker bytes show which fields the save leaves unwritten.
  memory::FillGuest(saved, 0xCC, sizeof(DrawSettings));
  Call<guest::Cdecl, void(uint32_t)>(kSaveAt, saved);
  const DrawSettings& o = memory::Ref<DrawSettings>(saved);
  EXPECT_EQ(o.direction.x, 1.0f);
  EXPECT_EQ(memory::Load8(saved + 12), 0xCC);  // the view vectors are not written
  EXPECT_EQ(o.baseB[0], 32);
  EXPECT_EQ(o.effectiveA[2], 30);
  uint32_t dir = Alloc(12);
  Call<guest::Cdecl, void(uint32_t)>(kGetDirectionAt, dir);
  EXPECT_EQ(memory::Ref<Vec3f>(dir).x, 1.0f);
}

// Each light takes its four 16-bit colour words from the record, the fourth included. The
// direction is stored with z negated and without normalising: z = 3 becomes -3 and z = -4 becomes
// 4, while y stays 2.
TEST_F(LightingTest, MainAndFillLightsTakeAColourAndATurnedDirection) {
  uint32_t rec = Alloc(8);
  for (int k = 0; k < 4; ++k) memory::Store16(rec + 2 * k, uint16_t(100 + k));
  Call<guest::Cdecl, void(float, float, float, uint32_t)>(kMainLightAt, 1.0f, 2.0f, 3.0f, rec);
  EXPECT_EQ(ColourState().colourA[3], 103);
  EXPECT_EQ(memory::Ref<Vec3f>(kMainLightViewDir).z, -3.0f);
  Call<guest::Cdecl, void(float, float, float, uint32_t)>(kFillLightAt, 1.0f, 2.0f, -4.0f, rec);
  EXPECT_EQ(ColourState().fill[0], 100);
  EXPECT_EQ(memory::Ref<Vec3f>(kFillLightViewDir).z, 4.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(kFillLightViewDir).y, 2.0f);
}

TEST_F(LightingTest, SmallSetters) {
  Call<guest::Cdecl, void(float)>(kSetWordAt, 0.75f);
  EXPECT_EQ(DrawSettingsWord.Get(), 0.75f);
  EXPECT_EQ(DrawSettingsWordSet.Get(), 1);
  // Lowered by hand, so the 1 checked after the reset can come only from the reset itself.
  DrawSettingsWordSet = 0;
  Call<guest::Cdecl, void()>(kResetWordAt);
  EXPECT_EQ(DrawSettingsWord.Get(), 1.0f);
  EXPECT_EQ(DrawSettingsWordSet.Get(), 1);
  // The argument has a bit set above its low byte, yet the flag must read 1.
  Call<guest::Cdecl, void(uint32_t)>(kFloorAt, 0x101u);
  EXPECT_EQ(FloorLightingOn.Get(), 1);
  Call<guest::Cdecl, void(float)>(kIntensityAt, 0.5f);
  EXPECT_EQ(LightIntensity.Get(), 0.5f);
  Call<guest::Cdecl, void()>(kDisablePointAt);
  EXPECT_EQ(PointLightsOff.Get(), 1);
}

// The intensity of 1.5 applies to both colours and to their fourth bytes: 100 becomes 150, 200
// would be 300 and stops at 255, and 40 becomes 60.
TEST_F(LightingTest, BeginLitFrameScalesTheColoursAndWritesTheFrameConstants) {
  Set(1, 0, 0, {100, 200, 0, 255}, {10, 20, 30, 40}, 0);
  LightIntensity = 1.5f;
  // Camera columns of lengths 2, 4 and 1.
  memory::StoreF32(kSceneCameraMatrix + 0, 2.0f);
  // Offsets 0 and 20 are the first two diagonal elements of the 4x4 matrix. The third column keeps
  // its length of 1 from the identity camera.
  memory::StoreF32(kSceneCameraMatrix + 20, 4.0f);
  Call<guest::Cdecl, void()>(kBeginAt);
  const DrawSettings& s = Settings();
  EXPECT_EQ(s.effectiveA[0], 150);
  EXPECT_EQ(s.effectiveA[1], 255);  // 300 saturates
  EXPECT_EQ(s.effectiveB[3], 60);
  EXPECT_EQ(ColourState().colourA[0], 150);  // loaded again after the scaling
  // An axis scale is 3.0 divided by the column's length, times 0.25: 0.375, 0.1875 and 0.75 for
  // lengths 2, 4 and 1.
  EXPECT_FLOAT_EQ(LightAxisScale(0), 3.0f / 2.0f * 0.25f);
  EXPECT_FLOAT_EQ(LightAxisScale(1), 3.0f / 4.0f * 0.25f);
  EXPECT_FLOAT_EQ(LightAxisScale(2), 3.0f * 0.25f);
  // Register 95 holds the axis scales multiplied once more, by the planted constant-colour scale
  // of 0.25, and ends with the planted half.
  EXPECT_EQ(constants.At(95), (std::vector<float>{0.375f * 0.25f, 0.1875f * 0.25f, 0.75f * 0.25f, 0.5f}));
  EXPECT_EQ(constants.At(-87), (std::vector<float>{0.0f, 1.0f, 0.125f, 0.5f}));

  // While pushed the intensity is one.
  LightLayer = 1;
  Call<guest::Cdecl, void()>(kBeginAt);
  EXPECT_EQ(s.effectiveA[0], 100);
}

TEST_F(LightingTest, InitLightingSetsTheDefaultsAndRegistersTheVectorUpdate) {
  std::vector<uint32_t> args;
  // Replaces the callback registration with a fake that records its four arguments, so the test
  // can check them without a real callback list.
  Fake<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x3A8CE, [&](uint32_t h, uint32_t order, uint32_t name, uint32_t mask) { args = {h, order, name, mask}; });
  Call<guest::Cdecl, void()>(kLightInitAt);
  // The handler 0x5128E is UpdateLightVectors, registered with order 12 and mask 0. The name is
  // compared by guest address, not by its text.
  EXPECT_EQ(args, (std::vector<uint32_t>{0x5128E, 12, kLightCallbackName, 0}));
  const DrawSettings& s = Settings();
  EXPECT_EQ(s.direction.z, 1.0f);
  EXPECT_EQ((std::vector<int>{s.baseA[0], s.baseA[1], s.baseA[2], s.baseA[3]}), (std::vector<int>{64, 70, 80, 0}));
  EXPECT_EQ((std::vector<int>{s.baseB[0], s.baseB[1], s.baseB[2], s.baseB[3]}), (std::vector<int>{32, 32, 32, 0}));
  EXPECT_EQ(s.kept, 128u);
}

// The buffer holds four entries of three bytes. The first three get only a zero third byte and
// keep the marker in their direction bytes; the fourth, at offset 9, describes the main light, and
// the returned 3 is its index.
TEST_F(LightingTest, OnlyTheMainLightIsReportedAsDirectionBytes) {
  Set(0.6f, -0.8f, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0);
  uint32_t entries = Alloc(12);
  memory::FillGuest(entries, 0x77, 12);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(float, float, float, uint32_t)>(kDirectionBytesAt, 1.0f, 2.0f, 3.0f,
                                                                         entries)),
            3u);
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(memory::Load8(entries + 3 * e), 0x77);
    EXPECT_EQ(memory::Load8(entries + 3 * e + 2), 0);
  }
  // Direction bytes are signed and scaled by 100: 0.6 gives 60 and -0.8 gives -80, hence the
  // int8_t casts.
  EXPECT_EQ(int8_t(memory::Load8(entries + 9)), 60);
  EXPECT_EQ(int8_t(memory::Load8(entries + 10)), -80);
  EXPECT_EQ(memory::Load8(entries + 11), 24);
}

}  // namespace
}  // namespace core
