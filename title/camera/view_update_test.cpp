/*
 * Runs the view's update and placement routines at their guest addresses on a ViewState held in
 * guest memory, with routines they call replaced by fakes. The fakes read the fixture's fields
 * when they are called, so a test picks a branch by setting a field, a global or the view's mode
 * and then calling Update or Place. The scene fake writes the eye and the view axes to the scene's
 * globals and appends the rotation to built. Tests read the outcome from those globals, from the
 * ViewState and from the two records, built and follows.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "title/camera/view_state.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/object_queries.h"
#include "title/math/constants.h"
#include "title/math/test_math.h"
#include "title/physics/rigid_body.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace camera {

using math::Matrix43;
using math::Vec3f;
using math::kSmallThreshold;
using physics::kBoxInertiaFactor;

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kViewUpdateUpdateAt = 0x1AF77;
constexpr uint32_t kPlaceAt = 0x17C2E;
constexpr uint32_t kShake = 0x2C2FB4;

class ViewUpdateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kSmallThreshold.kAddress, 0.01f);
    view = Alloc(sizeof(ViewState));
    // Mode 1 is the following camera, so by default an Update reaches the counted routine behind
    // follows.
    memory::Ref<ViewState>(view).mode = 1;
    core::FloorObjectWord = 1;
    follows = CountCalls(0x19DD9);
    Fake<Cdecl, int32_t()>(0x4617F, [this] { return overlay; });
    Fake<Cdecl, uint32_t()>(0x7E40A, [this] { return heroBusy; });
    Fake<Cdecl, uint8_t()>(0x3E619, [this] { return inGame; });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] { return random; });
    // The scene keeps the eye and takes the rotation's columns as its view axes.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x77EE3, [this](uint32_t eye, uint32_t rotation) {
      memory::Ref<Vec3f>(core::kCameraPosition) = memory::Ref<Vec3f>(eye);
      // 48 bytes are the twelve floats of a Matrix43. They stay in guest memory, where the free
      // cameras read their axes on a later Update.
      memory::MoveInGuest(core::kSceneViewMatrix, rotation, 48);
      built.push_back(memory::Ref<Matrix43>(rotation));
    });
  }
  ViewState& V() { return memory::Ref<ViewState>(view); }
  void Update() { Call<Thiscall, void(uint32_t)>(kViewUpdateUpdateAt, view); }
  // Passing 0 as direction makes the routine build the rotation from the view's yaw and pitch;
  // otherwise it is the guest address of the vector to look along.
  void Place(float x, float y, float z, uint32_t direction) {
    Call<Thiscall, void(uint32_t, float, float, float, uint32_t)>(kPlaceAt, view, x, y, z, direction);
  }
  Vec3f EyePoint() { return memory::Ref<Vec3f>(core::kCameraPosition); }
  uint32_t view = 0;
  int* follows = nullptr;
  int32_t overlay = 0;
  uint32_t heroBusy = 0;
  uint8_t inGame = 0;
  float random = 0.5f;
  std::vector<Matrix43> built;
};

TEST_F(ViewUpdateTest, AFrozenCameraChangesNothing) {
  state::ClearColourGate = 1;
  // 7 is neither 0 nor 1, the two values the steering test sees Update write, so a write would
  // show.
  V().playerControl = 7;
  Update();
  EXPECT_EQ(V().playerControl, 7);
  EXPECT_EQ(*follows, 0);
  state::ClearColourGate = 0;
}

TEST_F(ViewUpdateTest, PlayersSteerOnlyWhenNothingHoldsTheCamera) {
  // The first row is the one that allows steering, and each later row changes a single field of
  // it, so a 0 result is down to that field alone.
  struct Case {
    int32_t overlay;
    uint32_t level;
    uint32_t busy;
    uint8_t inGame;
    int32_t control;
  };
  // In play, after the front end's session (the in-game byte) has ended; not in the front end.
  for (const Case& k : {Case{0, 1, 0, 0, 1}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}}) {
    overlay = k.overlay, heroBusy = k.busy, inGame = k.inGame;
    core::FloorObjectWord = k.level;
    Update();
    EXPECT_EQ(V().playerControl, k.control) << k.overlay << k.level << k.busy << int(k.inGame);
  }
  // This byte blocks steering by itself: the other inputs go back to the first row's values below,
  // yet the control reads 0.
  memory::Store8(0x2C4AA9, 1);
  overlay = 0, heroBusy = 0, inGame = 0;
  core::FloorObjectWord = 1;
  Update();
  EXPECT_EQ(V().playerControl, 0);
  memory::Store8(0x2C4AA9, 0);
}

TEST_F(ViewUpdateTest, TheFollowingCameraRunsInModeOneAndWhileAHandOverIsPending) {
  Update();
  EXPECT_EQ(*follows, 1);
  // Mode 5 does not prevent the follow call while handOver is 1, and the same Update moves
  // handOver on to 2.
  V().mode = 5, V().handOver = 1;
  Update();
  EXPECT_EQ(*follows, 2);
  EXPECT_EQ(V().handOver, 2);
  // With no hand-over pending, mode 42 runs no camera: the count stays at 2, no rotation reaches
  // the scene and yaw keeps its 5.
  V().mode = 42, V().handOver = 0, V().yaw = 5;
  Update();
  EXPECT_EQ(*follows, 2);
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(V().yaw, 5);
}

TEST_F(ViewUpdateTest, ADirectionGivesTheCameraItsAxes) {
  const uint32_t f = Alloc(12);
  memory::Ref<Vec3f>(f) = {0.0f, 1.0f, 0.0f};
  Place(1.0f, 2.0f, 3.0f, f);
  ASSERT_EQ(built.size(), 1u);
  // The given direction (0, 1, 0) comes back as the third column, read down the rows; the first
  // column is (1, 0, 0) and the second (0, 0, -1).
  const float expected[4][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(built[0].m[r][k], expected[r][k]) << r << k;
  EXPECT_FLOAT_EQ(EyePoint().z, 3.0f);
}

TEST_F(ViewUpdateTest, TheShakeMovesTheEyeAndDecaysOnlyAboveTheThresholdWithoutAnOverlay) {
  struct Case {
    float amplitude;
    int32_t overlay;
    float after;
  };
  // One placement takes 2.0 down to 1.5, an overlay holds it at 2.0, and 0.01 equals the planted
  // threshold, so the last row pins the comparison as strict.
  for (const Case& k : {Case{2.0f, 0, 1.5f}, {2.0f, 1, 2.0f}, {0.01f, 0, 0.01f}}) {
    memory::StoreF32(kShake, k.amplitude);
    overlay = k.overlay;
    Place(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(memory::LoadF32(kShake), k.after);
  }
  // k = (0.75 - 0.5) x 2.0 x 2.0 = 1.0 along the second column: with yaw 0 and pitch
  // -0x3FD3 the rotation is the identity, so the eye moves by (0, 1, 0).
  V().pitch = -0x3FD3;
  // The fixture's default draw of 0.5 would give 0.5 - 0.5 = 0 and hide the movement, so the draw
  // has to differ from it.
  random = 0.75f;
  memory::StoreF32(kShake, 2.0f);
  overlay = 0;
  Place(0, 0, 0, 0);
  EXPECT_NEAR(EyePoint().x, 0.0f, 1e-6);
  EXPECT_NEAR(EyePoint().y, 1.0f, 1e-6);
  EXPECT_NEAR(EyePoint().z, 0.0f, 1e-6);
}

TEST_F(ViewUpdateTest, TheIdleOrbitLooksAtTheOriginFromItsRadius) {
  PlantF32(kIdleRadius.kAddress, 100.0f);
  PlantF32(kIdleRadiusSwing.kAddress, 20.0f);
  PlantF32(kIdlePitchSwing.kAddress, 1000.0f);
  V().mode = 11;
  // The radius swings by 60 angle units a tick, with 65536 to a turn. Tick 0 gives 100 + 20 = 120;
  // tick 273 gives 16380 units, just short of a quarter turn, and tick 4096 gives 3.75 turns, so
  // both come out near 100.
  for (int32_t tick : {0, 273, 4096}) {
    state::GameTick = tick;
    Update();
    // The casts compare modulo 65536: at tick 4096, 81920 wraps to 16384.
    EXPECT_EQ(uint16_t(V().yaw), uint16_t(tick * 20));
    const double r = 100.0 + 20.0 * std::cos(tick * 60 * 2 * std::numbers::pi / 65536);
    const Vec3f e = EyePoint();
    EXPECT_NEAR(std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z), r, 1e-3 * r) << tick;
    const Matrix43& m = built.back();
    // The eye sits one radius back along the third column, the look direction, so a line along
    // that column from the eye meets the origin.
    EXPECT_NEAR(e.x, -m.m[0][2] * r, 1e-3 * r);
    EXPECT_NEAR(e.y, -m.m[1][2] * r, 1e-3 * r);
    EXPECT_NEAR(e.z, -m.m[2][2] * r, 1e-3 * r);
  }
  state::GameTick = 0;
  Update();
  EXPECT_EQ(V().pitch, 7000);
}

TEST_F(ViewUpdateTest, FreeCamerasTurnAndMoveFromTheirInput) {
  PlantF32(kFreeTurnRate.kAddress, 100.0f);
  PlantF32(kFreePitchRate.kAddress, 10.0f);
  PlantF32(kFreeUpStep.kAddress, 4.0f);
  PlantF32(kFreeDownStep.kAddress, -4.0f);
  PlantF32(core::kOverlapMargin.kAddress, 1.0f);
  PlantF32(kBoxInertiaFactor.kAddress, 1.0f);
  V().mode = 7;
  // Bit 0x200 takes the up step of 4. The two floats below are the yaw and pitch inputs: 2.5 x 100
  // = 250, and 1.0 x 10 subtracted from 0 gives -10.
  memory::Store32(0x334D78, 0x200);
  memory::StoreF32(0x334D84, 2.5f);
  memory::StoreF32(0x334D88, 1.0f);
  Update();
  EXPECT_EQ(V().yaw, 250);
  EXPECT_EQ(V().pitch, -10);
  EXPECT_FLOAT_EQ(EyePoint().z, 4.0f);

  // Modes 8 to 10 read the block at the bottom of memory, which reads as zero here.
  for (int32_t mode : {8, 9, 10}) {
    V().mode = mode;
    // Zero input still builds one rotation per Update, while yaw and height stay as mode 7 left
    // them.
    const size_t before = built.size();
    Update();
    EXPECT_EQ(built.size(), before + 1) << mode;
    EXPECT_EQ(V().yaw, 250);
    EXPECT_FLOAT_EQ(EyePoint().z, 4.0f);
  }
}

// Each free camera turns by its own rates and moves along the view's axes from its input:
// mode 7 from the record at 0x334D78, modes 8 to 10 from the block at the bottom of memory.
TEST_F(ViewUpdateTest, FreeCamerasMoveAlongTheViewAxesByTheirOwnRules) {
  PlantF32(kFreeTurnRate.kAddress, 100.0f);
  PlantF32(kFreePitchRate.kAddress, 10.0f);
  PlantF32(kFreeYawRate10.kAddress, 20.0f);
  PlantF32(kViewFarDistance.kAddress, 10.0f);
  PlantF32(kFreeRiseSpeed.kAddress, 4.0f);
  PlantF32(kFreeFlatSpeed.kAddress, 0.5f);
  PlantF32(kFreeUpStep.kAddress, 6.0f);
  PlantF32(kFreeDownStep.kAddress, -4.0f);
  PlantF32(core::kOverlapMargin.kAddress, 0.5f);
  PlantF32(kBoxInertiaFactor.kAddress, 0.25f);
  // Sideways 2, forward 3, yaw rate 1.5, pitch rate -2.5 in both inputs.
  const float input[4] = {2.0f, 3.0f, 1.5f, -2.5f};
  // Both sources get the same four floats, so a difference between rows comes from the mode's rule
  // or its flags.
  for (uint32_t i = 0; i < 4; ++i) {
    memory::StoreF32(0x334D7C + 4 * i, input[i]);
    PlantLowF32(0x18 + 4 * i, input[i]);
  }
  struct Case {
    int32_t mode;
    uint32_t recordFlags;
    // 0xFB sets every bit but bit 2, so its row shows that the other bits do not make mode 8 rise.
    uint8_t blockFlags;
    // From yaw 100 and pitch 200, modes 7 and 9 give 100 + 1.5 x 100 = 250 and 200 + 2.5 x 10 =
    // 225. Modes 8 and 10 turn pitch the other way: 200 - 2.5 x 10 = 175 and 200 - 2.5 x 100 =
    // -50. Mode 10's yaw has its own rate: 100 + 1.5 x 20 = 130.
    int16_t yaw, pitch;
    Vec3f eye;
  };
  // The view's first column is (3, 4, 7) and its third (-8, 6, 5); flat, they normalise to
  // (0.6, 0.8, 0) and (-0.8, 0.6, 0). The eye starts at (10, 20, 30), yaw 100, pitch 200.
  const Case cases[] = {
      // 2 x 0.5 x (3, 4) - 3 x 0.25 x (-8, 6) = (9, -0.5); bit 0x100 steps down.
      {7, 0x100, 0, 250, 225, {19, 19.5f, 26}},
      {7, 0x300, 0, 250, 225, {19, 19.5f, 36}},  // 0x200 wins
      // (2 x (0.6, 0.8) - 3 x (-0.8, 0.6)) x 0.5 = (1.8, -0.1).
      {8, 0, 0xFB, 115, 175, {11.8f, 19.9f, 30}},
      {8, 0, 0x04, 115, 175, {10, 20, 42}},  // bit 2 rises by forward x 4
      // 2 x 0.5 x (3, 4, 7) - 3 x 0.25 x (-8, 6, 5) = (9, -0.5, 3.25).
      {9, 0, 0x04, 250, 225, {19, 19.5f, 33.25f}},
      {10, 0, 0x04, 130, -50, {19, 19.5f, 33.25f}},
  };
  for (const Case& k : cases) {
    const float matrix[12] = {3, 0, -8, 4, 0, 6, 7, 0, 5, 0, 0, 0};
    // Written again for each row because the scene fake overwrites the axes at every build. The
    // array runs by rows, so an axis is read down it: 3, 4, 7.
    for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(core::kSceneViewMatrix + 4 * i, matrix[i]);
    memory::Ref<Vec3f>(core::kCameraPosition) = {10, 20, 30};
    memory::Store32(0x334D78, k.recordFlags);
    PlantLowMemory(0x0D, {k.blockFlags});
    V().mode = k.mode, V().yaw = 100, V().pitch = 200;
    Update();
    EXPECT_EQ(V().yaw, k.yaw) << k.mode << " " << int(k.blockFlags);
    EXPECT_EQ(V().pitch, k.pitch) << k.mode << " " << int(k.blockFlags);
    EXPECT_NEAR(EyePoint().x, k.eye.x, 1e-5) << k.mode << " " << int(k.blockFlags);
    EXPECT_NEAR(EyePoint().y, k.eye.y, 1e-5) << k.mode << " " << int(k.blockFlags);
    EXPECT_NEAR(EyePoint().z, k.eye.z, 1e-5) << k.mode << " " << int(k.blockFlags);
  }
}

}  // namespace
}  // namespace camera
