/*
 * Exercises the camera record through its guest entry points, called by address, and checks the
 * fields and globals they leave behind. The fixture plants the image constants, allocates one
 * ViewState in guest memory and puts recorders in place of the routines the camera calls outward,
 * so a test sees which eye was placed and which texts were asked for. Tests begin with Construct,
 * which gives the mode, presets and empty point table that later steps build on; the heading test
 * needs no camera and works on a bare object. Expected numbers follow from the planted distances
 * 100, 200 and 500 and heights 10 and 30.
 */
#include "title/camera/view_state.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/math/test_math.h"

namespace camera {

using animation::kAnimFrameRate;

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kConstructAt = 0x1AB7B;
constexpr uint32_t kSetModeAt = 0x17A3D;
constexpr uint32_t kAddPointAt = 0x17390;
constexpr uint32_t kSetDistanceAt = 0x17AF9;

// One recorded call to the placement routine: the eye and the guest address of the direction,
// where 0 means the orientation comes from yaw and pitch.
struct PlacedCamera {
  float x, y, z;
  uint32_t direction;
};

class ViewStateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    // The span from near to far is 400, so distances in the tests give exact fractions: 300 lies
    // halfway, and 200 a quarter of the way out.
    PlantF32(kViewNearDistance.kAddress, 100.0f);
    PlantF32(kViewMiddleDistance.kAddress, 200.0f);
    PlantF32(kViewFarDistance.kAddress, 500.0f);
    PlantF32(kViewNearHeight.kAddress, 10.0f);
    // This one word serves as both the middle and the far height, which is why presetHeight[2] is
    // expected to be 30 although no far height is planted.
    PlantF32(kAnimFrameRate.kAddress, 30.0f);
    PlantF32(kViewPresetBlendRate.kAddress, 0.25f);
    view = Alloc(sizeof(ViewState));
    core::CurrentViewObject = view;
    // Placement is recorded and not carried out, so the scene's eye and view matrix keep whatever
    // a test stored in them.
    Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
        0x17C2E, [this](uint32_t, float x, float y, float z, uint32_t d) { placed.push_back({x, y, z, d}); });
    // Read through this at call time, so a test can change inGame and construct again without
    // registering a new fake.
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<Cdecl, void(int32_t)>(0x45550, [this](int32_t i) { texts.push_back(i); });
    Fake<Cdecl, void(uint32_t)>(0x4552A, [this](uint32_t) { ++overlays; });
    // Answers 0 for every key but the lowest pitch; a point added while lowest is 0 therefore
    // shows the defaults 9000 and 15000.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(
        0x59840, [this](uint32_t, uint32_t key, int32_t) { return key == kCameraLowestPitchKey ? lowest : 0; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      return strcasecmp(reinterpret_cast<const char*>(memory::GuestBase + a),
                        reinterpret_cast<const char*>(memory::GuestBase + b));
    });
    // Notes the array's start, element size and count without running anything on the elements.
    Fake<guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
        0x1480A, [this](uint32_t first, uint32_t size, int32_t count, uint32_t) {
          iterated = {first, size, uint32_t(count)};
        });
  }
  // Refers straight into guest memory, so a field written here is what the next guest call reads,
  // and the reverse.
  ViewState& V() { return memory::Ref<ViewState>(view); }
  void Construct() { Call<Thiscall, uint32_t(uint32_t)>(kConstructAt, view); }
  void SetMode(int32_t mode, uint32_t name = 0) { Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kSetModeAt, view, mode, name); }
  // Every added point has y 2 and z 3; x and the angle can be varied to tell entries apart.
  void AddPoint(const std::string& name, float x = 1, int32_t angle = 0) {
    Call<Thiscall, void(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(kAddPointAt, view, AllocString(name),
                                                                                      x, 2.0f, 3.0f, angle, 0);
  }
  uint32_t view = 0;
  uint8_t inGame = 0;
  int32_t lowest = 0;
  int overlays = 0;
  std::vector<PlacedCamera> placed;
  std::vector<int32_t> texts;
  std::vector<uint32_t> iterated;
};

TEST_F(ViewStateTest, ConstructionResetsToTheMiddlePresetAtYawE000) {
  // A nonzero fill makes a field that construction leaves untouched show up, where fresh memory
  // might hide it behind a zero.
  memory::FillGuest(view, 0x55, sizeof(ViewState));
  Construct();
  // 0xE000 read as a signed 16-bit value is -8192, so yaw and yawTarget are expected to hold the
  // same angle; the cast avoids comparing a negative number with 57344.
  EXPECT_EQ(uint16_t(V().yaw), 0xE000);
  EXPECT_EQ(V().yawTarget, -8192);
  EXPECT_EQ(V().pitch, 10000);
  EXPECT_EQ(V().lastPitch, 10000);
  EXPECT_EQ(V().preset, 1);
  EXPECT_EQ(V().previousPreset, 0);
  EXPECT_FLOAT_EQ(V().blend, 1.0f);
  EXPECT_EQ(V().mode, 1);
  EXPECT_EQ(V().pointCount, 0);
  EXPECT_EQ(V().focusPlayer, -1);
  EXPECT_EQ(V().handOver, 1);
  EXPECT_EQ(V().previousPort, -1);
  EXPECT_EQ(V().noSpreadScaling, 0);
  EXPECT_FLOAT_EQ(V().ceiling, -1.0f);
  EXPECT_EQ(V().presetPitch[0], 8000);
  EXPECT_EQ(V().presetPitch[2], 12000);
  EXPECT_FLOAT_EQ(V().distance, 200.0f);
  EXPECT_FLOAT_EQ(V().presetHeight[2], 30.0f);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].x, 0.0f);
  EXPECT_EQ(placed[0].direction, 0u);
  // 384 is the offset of points, 40 the size of a CameraPoint and 75 the table's capacity.
  EXPECT_EQ(iterated, (std::vector<uint32_t>{view + 384, 40, 75}));
  // The words the constructor zeroes and no reset writes: +0..+47 (the focus and look points
  // among them), the centre at +248..+256 and the snapshot eye, both tangents, the flight's
  // start and end at +324..+380.
  for (uint32_t at = 0; at < 48; at += 4) EXPECT_EQ(memory::Load32(view + at), 0u) << "+" << at;
  for (uint32_t at = 248; at <= 256; at += 4) EXPECT_EQ(memory::Load32(view + at), 0u) << "+" << at;
  for (uint32_t at = 324; at <= 380; at += 4) EXPECT_EQ(memory::Load32(view + at), 0u) << "+" << at;

  // With the in-game byte set, the same construction starts the idle orbit, mode 11, in place of
  // the following camera.
  inGame = 1;
  Construct();
  EXPECT_EQ(V().mode, 11);
}

TEST_F(ViewStateTest, SaveRecordRoundTripsAndClampsTheSavedPreset) {
  Construct();
  // Each byte gets its own value, so a copy that is shifted by a byte or cut short fails the
  // comparison.
  for (uint32_t k = 0; k < 12; ++k) memory::Store8(core::kCameraPosition + k, uint8_t(0xA0 + k));
  for (uint32_t k = 0; k < 52; ++k) memory::Store8(core::kSceneViewMatrix + k, uint8_t(k + 1));
  V().yaw = 1234;
  V().pitch = 9000;
  V().preset = 2;
  V().previousPreset = 0;
  V().blend = 0.5f;
  V().spread[2] = 7.0f;
  V().resetPlayerCount = 3;
  // 300 differs from the far preset's 500, which shows that the distance comes back from the
  // record and not from the preset.
  Call<Thiscall, void(uint32_t, float)>(kSetDistanceAt, view, 300.0f);
  const uint32_t buffer = Alloc(101);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x175B9, view, buffer)), 101u);
  EXPECT_EQ(memory::Load8(buffer + 100), 3);
  std::vector<uint8_t> saved(64);
  memory::CopyFromGuest(saved.data(), core::kCameraPosition, 12);

  memory::FillGuest(core::kCameraPosition, 0, 12);
  memory::FillGuest(core::kSceneViewMatrix, 0, 52);
  memory::FillGuest(view, 0, sizeof(ViewState));
  // The near and far presets are put back before loading because the expected normalised distance
  // and blended height are worked from them.
  V().presetDistance[0] = 100.0f, V().presetDistance[2] = 500.0f;
  V().presetHeight[0] = 10.0f, V().presetHeight[2] = 30.0f;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x17EC8, view, buffer)), 101u);
  for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(memory::Load8(core::kCameraPosition + k), 0xA0 + k);
  for (uint32_t k = 0; k < 52; ++k) EXPECT_EQ(memory::Load8(core::kSceneViewMatrix + k), k + 1) << k;
  EXPECT_EQ(V().yaw, 1234);
  EXPECT_EQ(V().pitch, 9000);
  EXPECT_EQ(V().preset, 2);
  EXPECT_EQ(V().previousPreset, 0);
  EXPECT_FLOAT_EQ(V().blend, 0.5f);
  EXPECT_FLOAT_EQ(V().spread[2], 7.0f);
  EXPECT_FLOAT_EQ(V().distance, 300.0f);
  EXPECT_FLOAT_EQ(V().normalisedDistance, 0.5f);  // 1 - (300 - 100) / (500 - 100)
  EXPECT_FLOAT_EQ(V().blendedHeight, 20.0f);      // (30 - 10) x 0.5 + 10
  EXPECT_EQ(V().resetPlayerCount, 3);

  // A damaged save cannot index past the three presets.
  for (auto [stored, expected] : {std::pair{7, 2}, {-3, 0}}) {
    // The record holds the preset at byte 80 and the previous preset at byte 84; a stored 7 loads
    // as 2 and a stored -3 as 0.
    memory::Store32(buffer + 80, uint32_t(stored));
    memory::Store32(buffer + 84, uint32_t(stored));
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x17EC8, view, buffer);
    EXPECT_EQ(V().preset, expected);
    EXPECT_EQ(V().previousPreset, expected);
  }
}

TEST_F(ViewStateTest, ModePredicates) {
  Construct();
  // Running from 0 to 12 steps past both ends of each range. The first two predicates disagree at
  // mode 7 alone; the third covers 7 to 10, the modes UpdateViewState sends to the free cameras.
  for (int32_t mode = 0; mode <= 12; ++mode) {
    V().mode = mode;
    const bool not123or7 = !(mode == 1 || mode == 2 || mode == 3 || mode == 7);
    EXPECT_EQ((Call<Thiscall, bool(uint32_t)>(0x17665, view)), not123or7) << mode;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x17969, view)), (mode < 1 || mode > 3) ? 1u : 0u) << mode;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x17982, view)), (mode >= 7 && mode <= 10) ? 1u : 0u) << mode;
  }
}

TEST_F(ViewStateTest, ModeSwitchMaintainsTheCaptionAndHoldBytes) {
  Construct();
  SetMode(9);
  EXPECT_EQ(ScriptedCameraCaption, 1);
  EXPECT_EQ(overlays, 1);
  SetMode(7);
  EXPECT_EQ(FreeCameraHold, 1);
  // A turn speed left over from before would keep the following camera turning, so the switch to
  // mode 1 has to clear it.
  V().yawSpeed = 300;
  SetMode(1);
  EXPECT_EQ(V().mode, 1);
  EXPECT_EQ(V().yawSpeed, 0);
  EXPECT_EQ(FreeCameraHold, 0);
  EXPECT_EQ(ScriptedCameraCaption, 0);
  EXPECT_EQ(texts, (std::vector<int32_t>{-1}));
  // A number without a mode of its own is stored as given; UpdateViewState then takes its default
  // case and does nothing for it.
  SetMode(42);
  EXPECT_EQ(V().mode, 42);
}

TEST_F(ViewStateTest, CameraPointsAreFoundByNameWithoutRegardToCase) {
  Construct();
  AddPoint("Gate", 5.0f, 77);
  // Set between the two additions, so Gate keeps the default 9000 and Tower takes 8000 from its
  // properties.
  lowest = 8000;
  AddPoint("Tower");
  const CameraPoint& gate = V().points[0];
  EXPECT_EQ(gate.lowestPitch, 9000);
  EXPECT_EQ(gate.highestPitch, 15000);
  EXPECT_EQ(gate.axisBits, 1);
  EXPECT_EQ(gate.angle, 77);
  EXPECT_FLOAT_EQ(gate.position.x, 5.0f);
  EXPECT_EQ(V().points[1].lowestPitch, 8000);

  SetMode(3, AllocString("TOWER"));
  EXPECT_EQ(V().selectedPoint, 1);
  EXPECT_EQ(V().mode, 3);
  SetMode(2, AllocString("nowhere"));
  EXPECT_EQ(V().selectedPoint, 2);  // the free entry after the last point

  // The arguments 0, 5, 1 stand for axes 0 to 2, and any nonzero one sets its bit: bits 1 and 2
  // give 6, while the 0 clears the bit that Gate had from being added.
  Call<Thiscall, void(uint32_t, uint32_t, int32_t, int32_t, int32_t)>(0x174B0, view, AllocString("gate"), 0, 5, 1);
  EXPECT_EQ(V().points[0].axisBits, 6);
  Call<Thiscall, void(uint32_t, uint32_t, int32_t, int32_t)>(0x1751B, view, AllocString("gate"), 9, 2);
  // Axis 3 lies past the three stored values, and the 9 written to axis 2 must survive the call.
  Call<Thiscall, void(uint32_t, uint32_t, int32_t, int32_t)>(0x1751B, view, AllocString("gate"), 8, 3);
  EXPECT_EQ(V().points[0].axisValue[2], 9);
  EXPECT_EQ(V().points[1].axisBits, 1);

  // A name that fills the field compares on its first 16 characters.
  AddPoint("ABCDEFGHIJKLMNOPQRS");
  SetMode(2, AllocString("abcdefghijklmnopXYZ"));
  EXPECT_EQ(V().selectedPoint, 2);
  // Fifteen characters are one short of the stored sixteen, so this is no match and the selection
  // goes to entry 3, the first free one.
  SetMode(2, AllocString("abcdefghijklmno"));
  EXPECT_EQ(V().selectedPoint, 3);
}

TEST_F(ViewStateTest, AFullPointTableIgnoresFurtherPointsAndUnknownNames) {
  Construct();
  for (int i = 0; i < 75; ++i) AddPoint("P" + std::to_string(i), float(i));
  // A 76th entry would start at 384 + 75 x 40 = 3384, which is pointCount itself with
  // selectedPoint right after it; the two checks below would catch such a write.
  AddPoint("extra", 99.0f);
  EXPECT_EQ(V().pointCount, 75);
  EXPECT_EQ(V().selectedPoint, 0);
  SetMode(2, AllocString("p74"));
  EXPECT_EQ(V().selectedPoint, 74);
  SetMode(1);
  // With the table full there is no free entry to select, so an unknown name changes neither the
  // mode nor the selection.
  SetMode(3, AllocString("missing"));
  EXPECT_EQ(V().mode, 1);
  EXPECT_EQ(V().selectedPoint, 74);
}

TEST_F(ViewStateTest, PresetsBlendUnlessLocked) {
  Construct();
  Call<Thiscall, void(uint32_t, int32_t)>(0x17570, view, 1);
  EXPECT_FLOAT_EQ(V().blend, 1.0f);  // already the current preset
  Call<Thiscall, void(uint32_t, int32_t)>(0x17570, view, 2);
  EXPECT_EQ(V().preset, 2);
  EXPECT_EQ(V().previousPreset, 1);
  EXPECT_FLOAT_EQ(V().blend, 0.0f);
  EXPECT_FLOAT_EQ(V().blendRate, 0.25f);

  Call<Thiscall, void(uint32_t)>(0x17B9A, view);
  EXPECT_EQ(V().presetLock, 1);
  EXPECT_EQ(V().preset, 1);
  EXPECT_EQ(V().previousPreset, 2);
  EXPECT_FLOAT_EQ(V().normalisedDistance, 0.75f);  // 1 - (200 - 100) / (500 - 100)
  EXPECT_FLOAT_EQ(V().blendedHeight, 30.0f);
  // The lock set by the call above makes this request for preset 0 have no effect.
  Call<Thiscall, void(uint32_t, int32_t)>(0x17570, view, 0);
  EXPECT_EQ(V().preset, 1);

  for (auto [d, expected] : {std::pair{100.0f, 1.0f}, {500.0f, 0.0f}}) {
    Call<Thiscall, void(uint32_t, float)>(kSetDistanceAt, view, d);
    EXPECT_FLOAT_EQ(V().normalisedDistance, expected);
  }

  // Preset 1 is current, so a pitch for preset 0 goes to its slot alone, while the next one, for
  // preset 1, also moves the camera's pitch.
  Call<Thiscall, int32_t(uint32_t, int32_t, int32_t)>(0x17372, view, 0, 7000);
  EXPECT_EQ(V().presetPitch[0], 7000);
  EXPECT_EQ(V().presetPitch[1], 10000);
  EXPECT_EQ(V().pitch, 10000);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, int32_t, int32_t)>(0x17372, view, 1, 9500)), 1);
  EXPECT_EQ(V().presetPitch[1], 9500);
  EXPECT_EQ(V().pitch, 9500);

  // A preset's distance lands in its own slot; only the current preset's moves the camera.
  Call<Thiscall, void(uint32_t, int32_t, float)>(0x17B72, view, 2, 450.0f);
  EXPECT_EQ(V().presetDistance[0], 100.0f);
  EXPECT_EQ(V().presetDistance[1], 200.0f);
  EXPECT_EQ(V().presetDistance[2], 450.0f);
  // 500 is what the distance loop above left behind; storing 450 for preset 2 must not disturb it.
  EXPECT_EQ(V().distance, 500.0f);
  Call<Thiscall, void(uint32_t, int32_t, float)>(0x17B72, view, 1, 250.0f);
  EXPECT_EQ(V().presetDistance[1], 250.0f);
  EXPECT_EQ(V().distance, 250.0f);

  // The result tells whether the blend had to be pulled back into 0 to 1, so 0.5 returns 0.
  for (auto [blend, clamped, changed] : {std::tuple{1.5f, 1.0f, 1u}, {-0.5f, 0.0f, 1u}, {0.5f, 0.5f, 0u}}) {
    V().blend = blend;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x17685, view)), changed);
    EXPECT_FLOAT_EQ(V().blend, clamped);
  }
}

TEST_F(ViewStateTest, SnapshotRestoresModePointAngleEyeAndDistance) {
  Construct();
  AddPoint("Gate");
  SetMode(2, AllocString("gate"));
  // Stored by hand, since the faked placement never writes the eye that the snapshot has to pick
  // up.
  memory::StoreF32(core::kCameraPosition, 4.0f);
  V().yaw = 111, V().pitch = 222;
  Call<Thiscall, void(uint32_t)>(0x179D8, view);
  SetMode(1);
  V().yaw = 0, V().pitch = 0;
  // Drops the placement made by construction, so the single entry expected below belongs to the
  // restore.
  placed.clear();
  Call<Thiscall, void(uint32_t)>(0x19D65, view);
  EXPECT_EQ(V().mode, 2);
  EXPECT_EQ(V().selectedPoint, 0);
  EXPECT_EQ(V().yaw, 111);
  EXPECT_EQ(V().pitch, 222);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FLOAT_EQ(placed[0].x, 4.0f);
  EXPECT_FLOAT_EQ(V().distance, 200.0f);
}

TEST_F(ViewStateTest, DirectionFromAngleReadsTheObjectsHeading) {
  const uint32_t object = Alloc(8), out = Alloc(12);
  for (auto [angle, x, y] : {std::tuple{0, 1.0f, 0.0f}, {0x4000, 0.0f, 1.0f}, {0x8000, -1.0f, 0.0f}}) {
    memory::Store16(object + 4, uint16_t(angle));
    // The 5 shows that z is overwritten with 0 and not merely left alone.
    memory::StoreF32(out + 8, 5.0f);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, object, out)), out);
    EXPECT_NEAR(memory::LoadF32(out), x, 1e-5);
    EXPECT_NEAR(memory::LoadF32(out + 4), y, 1e-5);
    EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
  }
}

}  // namespace
}  // namespace camera
