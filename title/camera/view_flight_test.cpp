/*
 * Runs the scripted camera moves through their guest addresses on a view in guest memory, with
 * fakes at the addresses they call. The base fixture sets up easy constants, a fake display and an
 * object with position, heading and height; a derived fixture starts at the far end of a flight.
 * Start routines are checked by the fields they leave, steps by the resulting eye, angles, mode
 * and calls. A test that needs another answer puts its own fake at the same address after SetUp.
 */
#include <array>
#include <cmath>
#include <vector>

#include "title/camera/view_state.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/core/test_routines.h"
#include "title/math/test_math.h"

namespace camera {

using math::Vec3f;
using math::kSmallThreshold;

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kFlyAt = 0x1983E;
constexpr uint32_t kTurnAt = 0x19991;
constexpr uint32_t kTrackAt = 0x19A9B;
constexpr uint32_t kFlightAt = 0x1A8D8;

// Holds the view, the fake object and the records of what was called. The fakes capture the
// fixture itself, so a test can change displayHeight or the object's data between two updates and
// the next call sees it.
class ViewFlightTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    // Round values that keep the sums easy to follow: a speed of 0.25 becomes 0.125 per update,
    // and one second becomes 30 frames.
    PlantF32(core::kMoveDisplacementScale.kAddress, 0.5f);
    PlantF32(core::kPushScale.kAddress, 30.0f);
    view = Alloc(sizeof(ViewState));
    // Starts in the following mode, so a start routine that refuses its input can be seen to have
    // left the mode alone.
    V().mode = 1;
    saves = CountCalls(0x179D8);
    restores = CountCalls(0x19D65);
    // The camera is placed at the eye the step has just written.
    Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(0x17C2E, [this](uint32_t self, float x, float y,
                                                                                  float z, uint32_t direction) {
      ++placed;
      EXPECT_EQ(self, view);
      EXPECT_EQ(direction, 0u);
      EXPECT_EQ(x, Eye().x);
      EXPECT_EQ(y, Eye().y);
      EXPECT_EQ(z, Eye().z);
    });
    // Stores the mode as the real routine's callers expect and keeps the name, so that a test can
    // check both.
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x17A3D, [this](uint32_t, int32_t mode, uint32_t name) {
      V().mode = mode;
      modeName = name;
    });
    Fake<Cdecl, int32_t()>(0x13FD02, [this] { return displayHeight; });
    Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 640; });
    // Halves its argument, so the 80 units of a letterbox bar come to 40 pixels.
    Fake<Cdecl, int32_t(int32_t)>(0x68C68, [](int32_t v) { return v / 2; });
    Fake<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x72FF1, [this](int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode, uint32_t colour) {
          bars.push_back({l, t, r, b, mode, int32_t(colour)});
        });
    object = Alloc(64);
    // Slots 1, 3 and 7 answer position, heading and collision height. The other slots are 0, as
    // the moves under test do not call them.
    memory::Store32(object, MakeVtable({0, testing_core::TestRoutine(1), 0, testing_core::TestRoutine(3), 0, 0, 0,
                                         testing_core::TestRoutine(7)}));
    position = Alloc(12);
    memory::Ref<Vec3f>(position) = {10.0f, 20.0f, 30.0f};
    // The followed object's position, heading and height, each asked of that object.
    Fake<Thiscall, uint32_t(uint32_t)>(testing_core::TestRoutine(1), [this](uint32_t self) {
      EXPECT_EQ(self, object);
      return position;
    });
    Fake<Thiscall, uint16_t(uint32_t)>(testing_core::TestRoutine(3), [this](uint32_t self) {
      EXPECT_EQ(self, object);
      return uint16_t(0x6000);
    });
    Fake<Thiscall, double(uint32_t)>(testing_core::TestRoutine(7), [this](uint32_t self) {
      EXPECT_EQ(self, object);
      return 4.0;
    });
    Fake<Cdecl, void(int32_t, uint32_t)>(0x1FC2D, [this](int32_t count, uint32_t overlay) {
      countdowns.push_back(count);
      EXPECT_EQ(overlay, 0u);
    });
    // An overlay keeps the players from steering; the scripted modes run regardless.
    Fake<Cdecl, int32_t()>(0x4617F, [] { return 1; });
  }
  ViewState& V() { return memory::Ref<ViewState>(view); }
  Vec3f& Eye() { return memory::Ref<Vec3f>(core::kCameraPosition); }
  // modeName starts at a value no move passes, so reading 0 later proves that the mode was really
  // set with name 0.
  uint32_t view = 0, object = 0, position = 0, modeName = 0xDEAD;
  int *saves = nullptr, *restores = nullptr;
  int placed = 0;
  int32_t displayHeight = 720;
  std::vector<int32_t> countdowns;
  // Enters through the view's general update, so mode and flightFlags[1] decide which step runs.
  void Update() { Call<Thiscall, void(uint32_t)>(0x1AF77, view); }
  std::vector<std::array<int32_t, 6>> bars;
};

// Flies twice with the same arguments, first with no object found and then with one, so the first
// half shows that a failed search takes no snapshot and keeps the mode.
TEST_F(ViewFlightTest, AFlightSetsOutTowardsTheNamedObject) {
  // Captured by reference: changing it between the two flights changes what the search returns.
  uint32_t found = 0;
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [&](uint32_t, uint32_t out, int32_t capacity) {
    EXPECT_EQ(capacity, 2);
    memory::Store32(out, found);
  });
  const uint32_t name = AllocString("gate");
  auto fly = [&] {
    Call<Thiscall, void(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(kFlyAt, view, name, 0.25f, 3.0f,
                                                                                      4.0f, 1u, 1u);
  };
  fly();
  EXPECT_EQ(*saves, 0);
  EXPECT_EQ(V().mode, 1);

  found = object;
  V().yaw = 0x1234, V().pitch = 9000, V().presetPitch[0] = 11000;
  Eye() = {1.0f, 2.0f, 3.0f};
  fly();
  EXPECT_EQ(*saves, 1);
  EXPECT_EQ(V().mode, 4);
  EXPECT_EQ(V().startYaw, 0x1234);
  // The object's heading 0x6000 less a quarter turn of 0x4000.
  EXPECT_EQ(V().targetYaw, 0x2000);
  EXPECT_EQ(V().startPitch, 9000);
  EXPECT_EQ(V().targetPitch, 11000);
  EXPECT_FLOAT_EQ(V().holdTime, 3.0f);
  EXPECT_FLOAT_EQ(V().moveStep, 0.125f);
  EXPECT_FLOAT_EQ(V().startTangent.y, -1.0f);
  EXPECT_FLOAT_EQ(V().endTangent.y, 1.0f);
  EXPECT_FLOAT_EQ(V().flightStart.z, 3.0f);
  EXPECT_FLOAT_EQ(V().flightEnd.x, 10.0f);
  // The object's z of 30 plus the height of 4.
  EXPECT_FLOAT_EQ(V().flightEnd.z, 34.0f);
  EXPECT_EQ(V().flightFlags[0], 1);
  EXPECT_EQ(V().flightFlags[1], 0);
  EXPECT_EQ(V().flightFlags[2], 1);
  EXPECT_EQ(V().skipWord, 0);
}

// Two seconds at 30 frames make 60 steps, and a centre straight along +y gives angle 0 plus
// 0x4000. The eye is at the origin, so the direction has only a y part.
TEST_F(ViewFlightTest, ATurnStartsBesideTheCentreWithItsStepPerFrame) {
  const uint32_t centre = Alloc(12);
  memory::Ref<Vec3f>(centre) = {0.0f, 10.0f, 0.0f};
  Eye() = {0.0f, 0.0f, 0.0f};
  V().pitch = 12000;
  Call<Thiscall, void(uint32_t, uint32_t, float, float, int32_t)>(kTurnAt, view, centre, 2.0f, 50.0f, 300);
  EXPECT_EQ(*saves, 1);
  EXPECT_EQ(V().mode, 5);
  EXPECT_EQ(V().orbitHeading, 0x4000);
  EXPECT_FLOAT_EQ(V().centre.y, 10.0f);
  EXPECT_FLOAT_EQ(V().moveStep, 1.0f / 60.0f);
  EXPECT_EQ(V().startPitch, 12000);
  EXPECT_EQ(V().targetPitch, 8191);
  EXPECT_FLOAT_EQ(V().radius, 50.0f);
  EXPECT_EQ(V().orbitStep, 300);
}

// Tracks address 0 first, which must leave snapshot and mode alone, and then a real object.
TEST_F(ViewFlightTest, TrackingNeedsAnObjectAndKeepsTheYawToRestore) {
  auto track = [&](uint32_t target) {
    Call<Thiscall, void(uint32_t, uint32_t, float, int32_t, float, uint32_t, uint32_t)>(kTrackAt, view, target, 40.0f, 5,
                                                                                        1.0f, 7000u, 0x8000u);
  };
  track(0);
  EXPECT_EQ(*saves, 0);
  EXPECT_EQ(V().mode, 1);
  Eye() = {4.0f, 5.0f, 6.0f};
  V().yaw = 0x100, V().pitch = 9000;
  track(object);
  EXPECT_EQ(*saves, 1);
  EXPECT_EQ(V().mode, 6);
  EXPECT_EQ(V().trackedObject, object);
  // Compared as unsigned, because the field is a signed 16-bit value and would read as -32768.
  EXPECT_EQ(uint16_t(V().snapshotYaw), 0x8000);
  EXPECT_EQ(V().orbitHeading, 0x100);
  EXPECT_EQ(V().orbitStep, 5);
  EXPECT_FLOAT_EQ(V().centre.z, 6.0f);
  EXPECT_FLOAT_EQ(V().moveStep, 1.0f / 30.0f);
  EXPECT_EQ(V().targetPitch, 7000);
  EXPECT_FLOAT_EQ(V().radius, 40.0f);
}

// Puts the view where the way out leaves it: mode 4, the return leg marked and arrival reported.
// Step calls the return leg directly and not through the general update.
class ViewReturnLegTest : public ViewFlightTest {
 protected:
  void SetUp() override {
    ViewFlightTest::SetUp();
    V().mode = 4;
    V().flightFlags[1] = 1;
    V().flightStart = {0.0f, 0.0f, 0.0f};
    V().flightEnd = {100.0f, 0.0f, 0.0f};
    V().endTangent = {0.0f, 1.0f, 0.0f};
    V().startTangent = {0.0f, -1.0f, 0.0f};
    V().targetYaw = 0x2000, V().startYaw = 0;
    // Starts as arrived, so that the 0 expected after a step shows that the step cleared it.
    V().skipWord = 1;
  }
  void Step() { Call<Thiscall, void(uint32_t)>(kFlightAt, view); }
};

// At t 0.5 the eased value is 0.5 as well, which puts the eye at x 50 and the yaw halfway from
// 0x2000 to 0. The second step reaches the start and ends the leg.
TEST_F(ViewReturnLegTest, TheReturnLegEndsInTheFollowingCameraAtTheStart) {
  V().moveStep = 0.5f;
  Step();
  EXPECT_FLOAT_EQ(V().moveT, 0.5f);
  EXPECT_FLOAT_EQ(Eye().x, 50.0f);
  EXPECT_EQ(V().yaw, 0x1000);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(V().skipWord, 0);
  EXPECT_EQ(V().mode, 4);
  Step();
  EXPECT_FLOAT_EQ(V().moveT, 1.0f);
  EXPECT_FLOAT_EQ(Eye().x, 0.0f);
  EXPECT_EQ(*restores, 1);
  EXPECT_EQ(V().mode, 1);
  EXPECT_EQ(modeName, 0u);
  EXPECT_EQ(V().skipWord, 1);
}

// Lists one player, number 3, whose port is 7. The pad fake insists on port 7, so passing the
// player number straight on would fail. The first step runs with the button up, the second with it
// held.
TEST_F(ViewReturnLegTest, AHeldSkipButtonCutsBackAndStopsTheRumble) {
  V().moveStep = 0.25f;
  V().flightFlags[0] = 1;
  PlantU32(0x2C2F84, 3);
  PlantU32(0x2C2F94, 1);
  const uint32_t pad = Alloc(16);
  Fake<Cdecl, uint32_t(int32_t)>(0x7ED93, [](int32_t player) { return uint32_t(player + 4); });
  Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [pad](int32_t port) {
    EXPECT_EQ(port, 7);
    return pad;
  });
  int* stops = CountCalls(0x5DE52);
  Step();
  EXPECT_EQ(*stops, 0);
  EXPECT_EQ(V().mode, 4);
  PlantU8(pad + 13, 0x10);
  Step();
  EXPECT_EQ(*stops, 1);
  EXPECT_EQ(*restores, 1);
  EXPECT_EQ(V().mode, 1);
  EXPECT_EQ(V().skipWord, 0xFFFF);
}

// A step of 1.0 arrives in one update, and the ramp of 0.5 already exceeds the hold of 0.25, so
// flight, arrival and hand-over to the return leg all fall into the first update.
TEST_F(ViewReturnLegTest, TheOutboundLegHoldsAtTheObjectUnderLetterboxBars) {
  V().flightFlags[1] = 0;
  V().flightFlags[2] = 1;
  V().moveStep = 1.0f, V().moveT = 0, V().ramp = 0, V().holdTime = 0.25f;
  displayHeight = 480;
  Update();
  EXPECT_FLOAT_EQ(Eye().x, 100.0f);
  EXPECT_EQ(V().yaw, 0x2000);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], (std::array<int32_t, 6>{0, 0, 640, 40, 7, int32_t(0x80000000u)}));
  EXPECT_EQ(bars[1], (std::array<int32_t, 6>{0, 440, 640, 480, 7, int32_t(0x80000000u)}));
  EXPECT_EQ(V().flightFlags[1], 1);
  EXPECT_FLOAT_EQ(V().moveT, 0.0f);
  EXPECT_EQ(V().skipWord, 0);
  EXPECT_EQ(V().mode, 4);

  // Without a return leg the hold ends in the following camera, reported as arrived.
  V().flightFlags[1] = 0, V().flightFlags[2] = 0, V().ramp = 0;
  // At 720 lines no bars are drawn, so the count stays at the two from the first half. The
  // hand-over had set moveT back to 0, so this update flies the whole way again.
  displayHeight = 720;
  Update();
  EXPECT_EQ(bars.size(), 2u);
  EXPECT_EQ(*restores, 1);
  // The countdown of 10 shows that the move ended through the shared ending and not through the
  // return leg.
  EXPECT_EQ(countdowns, std::vector<int32_t>{10});
  EXPECT_EQ(V().mode, 1);
  EXPECT_EQ(V().skipWord, 1);
}

// The ramp goes from 0.5 to 1.0, so the distance is the full radius of 10 and not the preset's 30.
// The orbit point (10, 0, 10) then gives 10 / sqrt(2) = 7.07 on x and z.
TEST_F(ViewFlightTest, TheTurnCirclesTheCentreAtTheBlendedDistanceAndEnds) {
  PlantF32(kSmallThreshold.kAddress, 0.0f);
  // The exact reciprocal root stands in for the estimate.
  Fake<Cdecl, double(float)>(0x14616, [](float x) { return 1.0 / std::sqrt(double(x)); });
  V().mode = 5;
  V().centre = {0.0f, 0.0f, 0.0f};
  V().radius = 10.0f, V().orbitHeading = 0, V().orbitStep = 0x4000;
  V().ramp = 0.5f, V().moveT = 0, V().moveStep = 0.5f;
  V().startPitch = 9000, V().targetPitch = 8191;
  V().preset = 0, V().presetDistance[0] = 30.0f;
  Update();
  EXPECT_EQ(V().pitch, 8191);
  // Already stepped, although the eye checked below still lies at the old heading 0.
  EXPECT_EQ(V().orbitHeading, 0x4000);
  EXPECT_NEAR(Eye().x, 7.0710678f, 1e-4);
  EXPECT_NEAR(Eye().y, 0.0f, 1e-4);
  EXPECT_NEAR(Eye().z, 7.0710678f, 1e-4);
  EXPECT_EQ(placed, 1);
  // 0.75 plus the step of 0.5 passes 1.0, so the next update ends the move.
  V().moveT = 0.75f;
  Update();
  EXPECT_EQ(*restores, 1);
  EXPECT_EQ(countdowns, std::vector<int32_t>{10});
  EXPECT_EQ(V().mode, 1);
}

// The goal is 10 + 40 = 50 on x, 20 on y and 30 + 5 + 2 = 37 on z. The ramp reaches 1.0 in this
// update, so the eye is exactly there.
TEST_F(ViewFlightTest, TrackingClosesInOnThePointAheadOfTheObject) {
  // Sets the object's 16-bit angle to 0, which makes it face along +x.
  memory::Store16(object + 4, 0);
  V().mode = 6;
  V().trackedObject = object;
  V().centre = {0.0f, 0.0f, 0.0f};
  V().orbitStep = 5, V().radius = 40.0f, V().orbitHeading = 0x100;
  V().ramp = 0.5f, V().moveT = 0, V().moveStep = 0.25f;
  Update();
  EXPECT_NEAR(Eye().x, 50.0f, 1e-3);
  EXPECT_NEAR(Eye().y, 20.0f, 1e-3);
  EXPECT_NEAR(Eye().z, 37.0f, 1e-3);
  EXPECT_EQ(V().yaw, 0x3FFF);
  // The move still has time left, so only the missing object can end it here.
  V().trackedObject = 0;
  Update();
  EXPECT_EQ(*restores, 1);
  EXPECT_EQ(V().mode, 1);
}

// Goes through three cases: no focus, a focus found, and a running countdown that keeps the old
// focus.
TEST_F(ViewFlightTest, ACameraPointLooksAtTheFocusOnceThereIsOne) {
  uint32_t focusFound = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x18E04, [&](uint32_t self, uint32_t out) {
    // Offset 24 is the view's own focus field, so the focus must be written in place.
    EXPECT_EQ(out, self + 24);
    memory::Ref<Vec3f>(out) = {3.0f, 12.0f, 3.0f};
    return focusFound;
  });
  Vec3f direction{};
  // Takes the place of the fixture's fake, which accepts only a direction of 0; this mode passes a
  // vector.
  Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(0x17C2E, [&](uint32_t, float, float, float, uint32_t d) {
    ++placed;
    direction = memory::Ref<Vec3f>(d);
  });
  V().mode = 2;
  V().selectedPoint = 1;
  V().points[1].position = {3.0f, 2.0f, 3.0f};
  Eye() = {-1.0f, -1.0f, -1.0f};
  V().yaw = 5;
  Update();
  EXPECT_EQ(placed, 0);
  EXPECT_FLOAT_EQ(Eye().x, -1.0f);

  focusFound = 1;
  Update();
  EXPECT_EQ(placed, 1);
  EXPECT_FLOAT_EQ(Eye().x, 3.0f);
  EXPECT_FLOAT_EQ(direction.y, 1.0f);
  // From (3, 2, 3) to (3, 12, 3) the direction is (0, 1, 0), hence yaw 0. The yaw was 5 before, so
  // the 0 was really written.
  EXPECT_EQ(V().yaw, 0);

  // While the countdown runs the focus is kept and not looked for.
  focusFound = 0;
  // The search would now fail, so a second placement proves that the countdown bypassed it.
  V().snapCountdown = 2;
  Update();
  EXPECT_EQ(V().snapCountdown, 1);
  EXPECT_EQ(placed, 2);
}

}  // namespace
}  // namespace camera
