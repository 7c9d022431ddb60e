/*
 * Calls the light constant routines by their guest addresses and compares the registers, packed
 * colours and command-buffer bytes they leave with numbers worked out by hand. The fixture plants
 * a distinct value in almost every input, so an expected number also tells which field it came
 * from. Constant uploads go to a recorder and the floor light level comes from a fake. Point
 * lights enter through the real cell grid, so these tests also depend on its insertion and query
 * code.
 */
#include "title/core/light_constants.h"

#include "host/testing/guest_test.h"
#include "title/core/lighting.h"
#include "title/core/test_lighting.h"

namespace core {
namespace {

using math::Vec3f;

// Going through the address instead of the C++ name also exercises the binding and calling
// convention of each routine. The floor cell address is the exception: SetUp puts a fake there.
constexpr uint32_t kApplyPointAt = 0x51C95;
constexpr uint32_t kApplyBoxAt = 0x52440;
constexpr uint32_t kClearAt = 0x50E31;
constexpr uint32_t kFlatAt = 0x50EE5;
constexpr uint32_t kColourAtAt = 0x51A55;
constexpr uint32_t kEncodeAt = 0x50F4D;
constexpr uint32_t kEmitUnlitAt = 0x521D1;
constexpr uint32_t kEmitAtAt = 0x5228C;
constexpr uint32_t kFloorCellAt = 0x7863F;

// Holds the planted lighting state shared by the tests. Each test changes only the globals it is
// about, and the expected values of the others follow from SetUp.
class LightConstantsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kOne.kAddress, 1.0f);
    PlantF32(0x1B4990, 0.5f);   // the half that ends registers -87, +95 and 15
    PlantF32(0x1B4E84, 0.25f);  // the constant-colour scale
    testing_lighting::PlantIdentityCamera();
    testing_lighting::InstallMath(*this, constants);
    // The fake level of 0.5 halves whatever it scales, and the recorded first argument shows which
    // object word was passed and whether the floor was asked at all.
    Fake<guest::Cdecl, float(uint32_t, float, float, float)>(kFloorCellAt, [this](uint32_t o, float, float, float) {
      floorCalls.push_back(o);
      return 0.5f;
    });
    // Different powers of two per axis make a missing or swapped axis scale visible: a unit vector
    // along z comes out as 4, along y as 2.
    for (int j = 0; j < 3; ++j) memory::StoreF32(kLightAxisScales + 4 * j, float(1 << j));  // 1, 2, 4
    DrawColourState& d = ColourState();
    d.scale0 = 1.0f;
    d.scale1 = 0.5f;
    d.scale2 = 2.0f;
    for (int k = 0; k < 4; ++k) {
      d.fill[k] = int16_t(10 + k);
      d.colourA[k] = int16_t(20 + k);
      d.colourB[k] = int16_t(30 + k);
    }
    DrawSettings& s = Settings();
    // The settings and the separate view-space copies get four different directions on purpose.
    // The point-light constants and the light blocks read different ones, and equal vectors would
    // hide a mix-up.
    s.fillDirection = {0, 1, 0};
    s.viewDirection = {0, 0, 1};
    memory::Ref<Vec3f>(kMainLightViewDir) = {1, 0, 0};
    memory::Ref<Vec3f>(kFillLightViewDir) = {0, 0, -1};
    for (int k = 0; k < 4; ++k) {
      s.baseA[k] = uint8_t(40 + k);
      s.baseB[k] = uint8_t(50 + k);
    }
  }
  // Builds a light and links it into the grid through CellGrid::Insert. The position must be set
  // before that call because the cell is worked out from it. The one radius serves both the point
  // query and the box query.
  uint32_t NewLight(Vec3f at, float radius, float falloff, std::array<int16_t, 3> colour, uint8_t flag = 1) {
    uint32_t l = Alloc(sizeof(PointLight));
    PointLight& p = memory::Ref<PointLight>(l);
    p.position = at;
    p.radius = radius;
    p.boxRadius = radius;
    p.falloff = falloff;
    p.flag = flag;
    for (int k = 0; k < 3; ++k) p.colour[k] = colour[k];
    Call<guest::Cdecl, void(uint32_t)>(0x51991, l);
    return l;
  }
  // Drops the recorded uploads first, so Wrote and the call list speak of this call alone.
  void ApplyPoint(float x, float y, float z) {
    constants = {};
    Call<guest::Cdecl, void(uint32_t, float, float, float)>(kApplyPointAt, 0u, x, y, z);
  }
  // Matches the first register of an upload only. A write of three registers from -95 is found
  // under -95, not under -94 or -93.
  bool Wrote(int32_t reg) const {
    for (auto& [r, n] : constants.calls)
      if (r == reg) return true;
    return false;
  }
  // Column k of the direction matrix (registers -95..-93).
  Vec3f Column(int k) {
    // The matrix is stored by rows, one register per axis, so a light's direction is gathered from
    // the same lane of three registers. Columns 0 and 1 belong to the point lights, 2 to the fill
    // and 3 to the main light.
    return {constants.At(-95).at(k), constants.At(-94).at(k), constants.At(-93).at(k)};
  }
  testing_lighting::Constants constants;
  std::vector<uint32_t> floorCalls;
};

void ExpectVec(const Vec3f& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(LightConstantsTest, WithoutLightsOnlyTheDirectionalTermsAreWritten) {
  ApplyPoint(0, 0, 0);
  EXPECT_FALSE(Wrote(-92));
  EXPECT_FALSE(Wrote(-91));
  ExpectVec(Column(0), 0, 0, 0);
  ExpectVec(Column(1), 0, 0, 0);
  ExpectVec(Column(2), 0, 2, 0);  // the settings' fill direction times the axis scales
  ExpectVec(Column(3), 1, 0, 0);  // the main light
  // The first three are twice the planted baseB values 50, 51 and 52; the fourth is colourA's 23.
  EXPECT_EQ(constants.At(-90), (std::vector<float>{100, 102, 104, 23}));
  EXPECT_EQ(constants.At(-89), (std::vector<float>{20, 21, 22, 23}));
  // colourB times the constant-colour scale: 30 x 0.25 = 7.5, 31 x 0.25 = 7.75, 32 x 0.25 = 8.
  EXPECT_EQ(constants.At(-88), (std::vector<float>{7.5f, 7.75f, 8, 1}));
  // Pairs of first register and register count. Comparing the whole list fixes the order and also
  // rules out extra uploads.
  std::vector<std::pair<int32_t, uint32_t>> order = {{-90, 1}, {-89, 1}, {-95, 3}, {-88, 1}};
  EXPECT_EQ(constants.calls, order);
}

TEST_F(LightConstantsTest, TheTwoLightsDeepestInsideTheirRadiusAreUsed) {
  uint32_t a = NewLight({5, 0, 0}, 10, 0.02f, {100, 200, 30});  // d2 - r2 = -75, a = 1.5 -> 1
  uint32_t b = NewLight({0, 8, 0}, 10, 0.01f, {10, 10, 10});    // -36, a = 0.36
  NewLight({0, 0, 9}, 9.5f, 1.0f, {1, 1, 1});                  // -9.25: third
  (void)a;
  (void)b;
  ApplyPoint(0, 0, 0);
  // The attenuation is held at 1, so only the component scales 1, 0.5 and 2 act: 100 x 1, 200 x
  // 0.5, 30 x 2.
  EXPECT_EQ(constants.At(-92), (std::vector<float>{100, 100, 60, 1}));
  const std::vector<float> second = constants.At(-91);
  EXPECT_FLOAT_EQ(second[0], 10 * 0.36f);
  EXPECT_FLOAT_EQ(second[1], 5 * 0.36f);
  EXPECT_FLOAT_EQ(second[2], 20 * 0.36f);
  // Unit directions towards the lights, times the axis scales: x keeps 1, y becomes 2.
  ExpectVec(Column(0), 1, 0, 0);
  ExpectVec(Column(1), 0, 2, 0);
}

TEST_F(LightConstantsTest, APointOnTheLightAndALightOutOfRange) {
  NewLight({0, 0, 0.5f}, 10, 0.02f, {100, 100, 100});  // d2 below one: straight up
  // The grid query compares axis by axis, so 9 < 10 on each axis lets this light in although its
  // squared distance 243 exceeds 100. It therefore takes a slot and a direction but adds no
  // colour.
  NewLight({9, 9, 9}, 10, 0.02f, {50, 50, 50});        // in its cube, outside its sphere
  ApplyPoint(0, 0, 0);
  ExpectVec(Column(0), 0, 0, 4);
  EXPECT_EQ(constants.At(-91), (std::vector<float>{0, 0, 0, 1}));  // a slot, no colour
  const float n = 1 / std::sqrt(243.0f);
  ExpectVec(Column(1), 9 * n, 18 * n, 36 * n);
}

TEST_F(LightConstantsTest, SwitchesForPointLights) {
  uint32_t l = NewLight({5, 0, 0}, 10, 0.02f, {100, 100, 100});
  PointLightsOff = 1;
  ApplyPoint(0, 0, 0);
  EXPECT_FALSE(Wrote(-92));
  PointLightsOff = 0;

  // The copy carries the first light's links, but no list points to it, so a grid query cannot
  // return it. The changed red value of 7 shows that the forced pointer was used.
  uint32_t forced = Alloc(sizeof(PointLight));
  memory::Ref<PointLight>(forced) = memory::Ref<PointLight>(l);
  memory::Ref<PointLight>(forced).colour[0] = 7;
  ForcedLight0 = forced;
  ForcedLight1 = 0;
  ForcedLights = 1;
  ApplyPoint(0, 0, 0);
  EXPECT_EQ(constants.At(-92)[0], 7.0f);
  EXPECT_FALSE(Wrote(-91));
  // The forced pair holds for one call: the routine clears the switch, and the next call goes back
  // to the grid's light with its 100.
  EXPECT_EQ(ForcedLights.Get(), 0u);
  ApplyPoint(0, 0, 0);
  EXPECT_EQ(constants.At(-92)[0], 100.0f);

  LightsOff = 1;
  ApplyPoint(0, 0, 0);
  EXPECT_EQ(constants.At(-92), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(constants.At(-90), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(LightConstantsTest, TheFloorLevelScalesColourA) {
  FloorLightingOn = 1;
  FloorObjectWord = 0x5000;
  ApplyPoint(1, 2, 3);
  // colourA 20 to 23 times the fake level 0.5. The halves survive because the result stays in
  // floats.
  EXPECT_EQ(constants.At(-89), (std::vector<float>{10, 10.5f, 11, 11.5f}));
  EXPECT_EQ(floorCalls, (std::vector<uint32_t>{0x5000}));
  // In layer 1 the floor level no longer acts, though floor lighting is still on. The settings
  // word then doubles the colour once its flag is set.
  LightLayer = 1;
  ApplyPoint(1, 2, 3);
  EXPECT_EQ(constants.At(-89), (std::vector<float>{20, 21, 22, 23}));
  DrawSettingsWordSet = 1;
  DrawSettingsWord = 2.0f;
  ApplyPoint(1, 2, 3);
  EXPECT_EQ(constants.At(-89), (std::vector<float>{40, 42, 44, 46}));
}

TEST_F(LightConstantsTest, ClearAndFlatConstants) {
  Call<guest::Cdecl, void()>(kClearAt);
  EXPECT_EQ(constants.At(-93), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(constants.At(-89), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(constants.At(-88), (std::vector<float>{7.5f, 7.75f, 8, 1}));
  Call<guest::Cdecl, void(uint32_t, int32_t)>(kFlatAt, 0u, 40);
  EXPECT_EQ(constants.At(10), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(constants.At(14), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(constants.At(15), (std::vector<float>{10, 10, 10, 0.5f}));  // 40 x 0.25, then the half
}

TEST_F(LightConstantsTest, LightColourAtAddsLightsAboveThePointAndTheSetColours) {
  NewLight({0, 0, 5}, 10, 0.01f, {100, 50, 0});     // cosine 1, a = 0.75
  NewLight({0, 0, -5}, 10, 0.01f, {1000, 1000, 0});  // below: cosine -1, nothing
  NewLight({0, 0, 5}, 10, 0.01f, {1000, 1000, 0}, 0);  // flag clear: ignored
  // The z component becomes the 0.5 weight on baseA in the sums below. It is set directly, so the
  // direction is deliberately not of unit length.
  Settings().direction = {0, 0, 0.5f};
  uint32_t packed = Call<guest::Cdecl, uint32_t(float, float, float)>(kColourAtAt, 0.0f, 0.0f, 0.0f);
  // c_j = s_j + 0.5 x baseA_j + baseB_j: 75 + 20 + 50, 37.5 + 20.5 + 51, 0 + 21 + 52
  EXPECT_EQ(packed, (145u) | (109u << 8) | (73u << 16));
  FloorObjectWord = 0x5000;
  packed = Call<guest::Cdecl, uint32_t(float, float, float)>(kColourAtAt, 0.0f, 0.0f, 0.0f);
  // The weight falls from 0.5 to 0.25, so the sums are 75 + 10 + 50 = 135, 37.5 + 10.25 + 51 =
  // 98.75 and 0 + 10.5 + 52 = 62.5. Packing drops the fractions.
  EXPECT_EQ(packed, 135u | (98u << 8) | (62u << 16));  // k halved by the floor
  NewLight({0, 0, 5}, 10, 0.01f, {400, 0, 0});  // a = 0.75 again: 300 more in the first component
  packed = Call<guest::Cdecl, uint32_t(float, float, float)>(kColourAtAt, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(packed, 255u | (98u << 8) | (62u << 16));  // 435 held at the colour maximum
}

TEST_F(LightConstantsTest, CommandWordsAndLightBlocks) {
  uint32_t buffer = Alloc(256), wp = Alloc(4);
  memory::Store32(wp, buffer);
  c.ecx = wp;
  Call<guest::Conv<guest::kCalleePops, guest::Reg::Ecx>,
       void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kEncodeAt, wp, 0u, 4u, 3u, 0u, 1u,
                                                                                   1u);
  EXPECT_EQ(memory::Load32(buffer), 0x6C03C000u);
  EXPECT_EQ(memory::Load32(wp), buffer + 4);
  // The callee removes its own stack arguments, so the stack pointer must be back at the top.
  EXPECT_EQ(c.esp, kStackTop);

  // Each emit advances the stored write pointer, so it is set back before each block to keep the
  // offsets below relative to the buffer start.
  memory::Store32(wp, buffer);
  Call<guest::Cdecl, void(uint32_t)>(kEmitUnlitAt, wp);
  // The 104 bytes are a command word, three rows of four floats from 4, a marker at 52, a second
  // command word at 56, five colour entries of four shorts from 60, and a marker at 100.
  EXPECT_EQ(memory::Load32(wp), buffer + kLightBlockBytes);
  EXPECT_EQ(memory::Load32(buffer), 0x6C03C000u);
  EXPECT_EQ(memory::Load32(buffer + 52), kLightBlockMarker1);
  EXPECT_EQ(memory::Load32(buffer + 56), 0x6D058000u);
  EXPECT_EQ(memory::Load32(buffer + 100), kLightBlockMarker2);
  EXPECT_EQ(memory::Load16(buffer + 92), 20);  // colour A as the set
  EXPECT_EQ(memory::Load16(buffer + 60), 0);

  memory::Store32(wp, buffer);
  FloorObjectWord = 0;
  Call<guest::Cdecl, void(uint32_t, float, float, float, float)>(kEmitAtAt, wp, 1.0f, 2.0f, 3.0f, 3.0f);
  // Rows start at 4, 20 and 36, with fill and main in lanes 2 and 3. Here the fill comes from the
  // separate view-space copy and the main light from the settings, the reverse of the point-light
  // constants, and no axis scale is applied.
  EXPECT_EQ(memory::LoadF32(buffer + 4 + 8), 0.0f);     // x row: fill column
  EXPECT_EQ(memory::LoadF32(buffer + 4 + 12), 0.0f);    // x row: main column (view direction x)
  EXPECT_EQ(memory::LoadF32(buffer + 4 + 40), -1.0f);   // z row: fill
  EXPECT_EQ(memory::LoadF32(buffer + 4 + 44), 1.0f);    // z row: the settings' view direction
  EXPECT_EQ(memory::Load16(buffer + 76), 10);           // entry 2: the fill colour
  EXPECT_EQ(memory::Load16(buffer + 84), 60);           // entry 3: colour A x 3 (level one)
  EXPECT_EQ(memory::Load16(buffer + 90), 69);
  EXPECT_EQ(memory::Load16(buffer + 92), 30);           // colour B as the set
  // With a zero object word the floor is not asked and the level counts as one. With the word set,
  // the same entry becomes 20 x 3 x 0.5 = 30.
  EXPECT_TRUE(floorCalls.empty());
  FloorObjectWord = 0x5000;
  memory::Store32(wp, buffer);
  Call<guest::Cdecl, void(uint32_t, float, float, float, float)>(kEmitAtAt, wp, 1.0f, 2.0f, 3.0f, 3.0f);
  EXPECT_EQ(memory::Load16(buffer + 84), 30);
}

TEST_F(LightConstantsTest, BoxLightsFillSlotsFromBothEnds) {
  // The box fields can be filled in after the light is linked because the grid position depends on
  // the position alone.
  auto boxLight = [&](Vec3f at, float b44, int16_t colour) {
    uint32_t l = NewLight(at, 8, 0, {0, 0, 0});
    PointLight& p = memory::Ref<PointLight>(l);
    p.box44 = b44;
    p.box40 = 0.25f;
    for (int k = 0; k < 4; ++k) p.boxColour[k] = int16_t(colour + k);
    return l;
  };
  boxLight({2, 0, 0}, 0.0f, 100);   // nearest: low slot 0
  boxLight({0, 4, 0}, 1.0f, 200);   // second: high slot 3
  uint32_t record = Alloc(64);
  // Low corner, then high corner. Both lights have radius 8 and so reach this box.
  const float bounds[6] = {-1, -1, -1, 1, 1, 1};
  memory::CopyToGuest(record + 8, bounds, sizeof bounds);
  // This byte chooses how positions are turned: 1 uses the swap and negate bits, 0 the two scaled
  // shorts tested further down.
  memory::Store8(record + 36, 1);
  memory::Store16(record + 54, 4 | 1);  // swap x and y, negate the first
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kApplyBoxAt, 0u, record)), 1u);
  EXPECT_EQ(constants.At(11), (std::vector<float>{100, 101, 102, 103}));
  EXPECT_EQ(constants.At(14), (std::vector<float>{200, 201, 202, 203}));
  EXPECT_EQ(constants.At(12), (std::vector<float>{0, 0, 0, 0}));
  // Registers 5 to 10 hold one value per slot, so lane k goes with colour register 11 + k. Lanes 0
  // and 3 are in use here and 1 and 2 are empty.
  EXPECT_EQ(constants.At(5), (std::vector<float>{7, 1, 1, 7}));
  // The second light's y of 4, negated and scaled by 0.5, gives -2. The first light's y of zero
  // becomes negative zero.
  EXPECT_EQ(constants.At(6), (std::vector<float>{-0.0f, 0, 0, -2}));  // a = y, negated
  EXPECT_EQ(constants.At(7), (std::vector<float>{1, 0, 0, 0}));       // b = x
  EXPECT_EQ(constants.At(9), (std::vector<float>{192, 0, 0, 192}));  // 8 x 8 x 3
  // box40 times the planted scale: 0.25 x 10 = 2.5.
  EXPECT_EQ(constants.At(10), (std::vector<float>{2.5f, 0, 0, 2.5f}));
  EXPECT_EQ(constants.At(-87), (std::vector<float>{0, 1, 0.125f, 0.5f}));
  EXPECT_EQ(constants.At(15), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(constants.calls.front(), (std::pair<int32_t, uint32_t>{-87, 1}));

  // A turned record: x' = (C x + S y) p, y' = (C y - S x) p with C = S = 0.5.
  memory::Store8(record + 36, 0);
  // 8192 / 16384 = 0.5 for both shorts.
  memory::Store16(record + 54, 8192);
  memory::Store16(record + 56, 8192);
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kApplyBoxAt, 0u, record);
  EXPECT_EQ(constants.At(6)[0], 0.5f);   // (0.5 x 2 + 0) x 0.5
  EXPECT_EQ(constants.At(7)[0], -0.5f);  // (0 - 0.5 x 2) x 0.5

  uint32_t empty = Alloc(64);
  // No light reaches this box. The recorder is not cleared, so the ones in register 5 show that it
  // is rewritten over the earlier sevens even when nothing is found.
  const float far[6] = {5000, 5000, 0, 5001, 5001, 1};
  memory::CopyToGuest(empty + 8, far, sizeof far);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kApplyBoxAt, 0u, empty)), 0u);
  EXPECT_EQ(constants.At(5), (std::vector<float>{1, 1, 1, 1}));
}

}  // namespace
}  // namespace core
