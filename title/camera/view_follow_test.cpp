/*
 * Checks the follow camera by calling routines at guest addresses on a ViewState allocated in
 * guest memory, then reading the record, the camera position or the hint words back. A test first
 * plants the tuning constants it depends on and replaces neighbouring routines with fakes, so the
 * expected numbers follow from values set in the test. The base fixture supplies one player with
 * one pad; one derived fixture gives two players a pad each, another fakes placement and focus
 * lookup so a whole follow update can run. Session and pause words are shared between tests, so
 * whatever a test or SetUp turns on has to be turned off again.
 */
#include <map>
#include <vector>

#include "title/animation/animation.h"
#include "title/camera/view_state.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/models.h"
#include "title/core/progress.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"
#include "title/math/test_math.h"

namespace camera {

using animation::kLevelExponentScale;
using math::Vec3f;
using math::kContactEps;
using math::kSmallThreshold;

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kUpdateYawAt = 0x18A71;

// Base fixture with a view at the middle preset, controlled from port 1. The planted factors are
// round numbers so that results can be worked out by hand, and a test may plant another value
// before its call.
class ViewFollowTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    PlantF32(kSmallThreshold.kAddress, 0.0f);
    PlantF32(0x1B4790, 0.2f);  // stick threshold
    PlantF32(kFollowTurnExponent.kAddress, 1.0f);
    PlantF32(kFollowTurnSpeed.kAddress, 1000.0f);
    PlantF32(kLevelExponentScale.kAddress, 0.5f);
    PlantF32(kFollowSpreadLimit.kAddress, 0.5f);
    // At 0 this factor takes nothing off the yaw speed in an update, so a test reads back the
    // speed it caused. The decay and pitch tests plant their own value.
    PlantF32(core::kModelDrawScaleFactor.kAddress, 0.0f);
    memory::StoreF32(0x2C2FAC, 1.0f);
    view = Alloc(sizeof(ViewState));
    V().preset = 1;
    V().port = 1;
    pad = Alloc(56);
    // The controlling port's pad.
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) {
      EXPECT_EQ(port, V().port);
      return pad;
    });
    // The result carries the port in its low digits: port 1 gives 0x7701, which the refused-turn
    // test looks for in the hint words.
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(0x4AA7C, [](int32_t port, int32_t) { return uint32_t(0x7700 + port); });
    SessionPlayerCount = 1;
  }
  // The player count and the invert word at 0x2C2EEC outlive the fixture, so they go back to zero
  // before the base class cleans up.
  void TearDown() override {
    SessionPlayerCount = 0;
    memory::Store32(0x2C2EEC, 0);
    GuestTest::TearDown();
  }
  // Looks the record up from its guest address on each use, so a test reads what the routine has
  // just written.
  ViewState& V() { return memory::Ref<ViewState>(view); }
  void UpdateYaw() { Call<Thiscall, void(uint32_t)>(kUpdateYawAt, view); }
  uint32_t view = 0, pad = 0;
};

// Players 3 and 5 are in play on ports 2 and 6 (player number + 1 or 3 on, so a swap of player
// and port shows); each port has a pad record of its own.
class ViewControllingPortTest : public ViewFollowTest {
 protected:
  // The base SetUp has to run first: the pad fake installed below takes the place of its
  // single-pad version, which would insist on V().port.
  void SetUp() override {
    ViewFollowTest::SetUp();
    PlantF32(kFollowStickDeadZone.kAddress, 0.25f);
    // Two consecutive words list the players in play, in order; player 3 is therefore the first
    // player and player 5 the later one.
    memory::Store32(0x2C2F74, 3);
    memory::Store32(0x2C2F78, 5);
    SessionPlayerCount = 2;
    pads[2] = Alloc(56);
    pads[6] = Alloc(56);
    // Records the order of the lookups. An unknown player gets port 99, which has no pad, so the
    // pad fake below reports it as a failure.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [this](int32_t player) {
      asked.push_back(player);
      return player == 3 ? 2 : player == 5 ? 6 : 99;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) {
      EXPECT_TRUE(pads.count(port)) << port;
      // A wrong port still receives a record of the right size, so the routine can finish and the
      // test fails by its expectation.
      return pads.count(port) ? pads[port] : Alloc(56);
    });
  }
  // Writes the right stick to offsets 32 and 36 and the button bits to 16. The left stick, at 24
  // and 28, is left alone.
  void Stick(int32_t port, float x, float y, uint32_t pressed = 0) {
    memory::StoreF32(pads[port] + 32, x);
    memory::StoreF32(pads[port] + 36, y);
    memory::Store32(pads[port] + 16, pressed);
  }
  int32_t Choose() { return Call<Thiscall, int32_t(uint32_t)>(0x177B5, view); }
  std::map<int32_t, uint32_t> pads;
  std::vector<int32_t> asked;
};

// Port 2 holds the camera while |x| reaches 0.5, |y| reaches the planted 0.25 or bit 0x4000 is
// pressed. The last case stays just under both limits and presses a different bit, so the 0.01 on
// port 6 is enough to take over.
TEST_F(ViewControllingPortTest, TheCurrentPortKeepsTheCameraWhileItsStickOrButtonIsUsed) {
  struct Case {
    float x, y;
    uint32_t pressed;
    int32_t port;  // 2 kept, 6 the other player's slight deflection wins
  } cases[] = {
      {0.5f, 0.0f, 0, 2},       // x at the half
      {-0.5f, 0.0f, 0, 2},
      {0.0f, -0.25f, 0, 2},     // y at its dead zone
      {0.0f, 0.0f, 0x4000, 2},  // the recentre button
      {0.49f, 0.24f, 0x8000, 6},
  };
  for (const Case& k : cases) {
    V().previousPort = 2;
    Stick(2, k.x, k.y, k.pressed);
    Stick(6, 0.01f, 0.0f);
    EXPECT_EQ(Choose(), k.port) << k.x << " " << k.y << " " << k.pressed;
  }
}

// Player 3's stick on port 2 is deflected further than player 5's on port 6, yet port 6 wins,
// because the first player is the fallback and is not compared. The recorded order 3, 5, 3, 5
// shows two passes over the list.
TEST_F(ViewControllingPortTest, OtherwiseTheMostDeflectedLaterPlayerTakesIt) {
  V().previousPort = 2;
  Stick(2, 0.1f, 0.1f);  // the first player's own deflection is not measured
  Stick(6, 0.1f, 0.05f);
  asked.clear();
  EXPECT_EQ(Choose(), 6);
  EXPECT_EQ(asked, (std::vector<int32_t>{3, 5, 3, 5}));
  Stick(6, 0.0f, 0.0f);
  EXPECT_EQ(Choose(), 2);  // nothing beats the best of 0
  Stick(6, 0.0f, 0.0f, 0x4000);
  // With no previous port there is nothing to keep, so the choice rests on the comparison between
  // players.
  V().previousPort = -1;
  EXPECT_EQ(Choose(), 6);  // the button alone counts a half
  SessionPlayerCount = 0;
  V().previousPort = 4;
  EXPECT_EQ(Choose(), 4);  // no player in play: the port stays
}

TEST_F(ViewFollowTest, TheSmallAccessorsReadAndWriteTheirFields) {
  V().yaw = -2;
  V().skipWord = 0xFFFF;
  V().preset = 2;
  V().focusPlayer = -1;
  // The accessor returns 16 bits, so the mask drops the upper half of the register; a yaw of -2
  // reads as 0xFFFE.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1756B, view)) & 0xFFFF, 0xFFFEu);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x17961, view)) & 0xFFFF, 0xFFFFu);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x175AD, view)), 2);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x175B1, view)), -1);  // sign-extended
  V().focusPlayer = 1;
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x175B1, view)), 1);
  Call<Thiscall, void(uint32_t, float)>(0x17361, view, 42.5f);
  EXPECT_EQ(V().ceiling, 42.5f);
  // The stack pointer is back where it began, so each routine has removed its own arguments,
  // including the float given to the ceiling setter.
  EXPECT_EQ(c.esp, kStackTop);
}

// A speed of 300 is cut to 274 before it is added, so yaw goes from 100 to 374. With the factor at
// 0.5, each update then takes off half the speed, cut to a whole number: 137 - 68 = 69, then 69 -
// 34 = 35.
TEST_F(ViewFollowTest, YawSpeedIsLimitedAndDecaysToZeroBelowTwenty) {
  V().yawSpeed = 300;
  V().yaw = 100;
  UpdateYaw();
  EXPECT_EQ(V().yawSpeed, 274);
  EXPECT_EQ(V().yaw, 374);
  PlantF32(core::kModelDrawScaleFactor.kAddress, 0.5f);
  std::vector<int32_t> speeds;
  for (int i = 0; i < 4; ++i) {
    UpdateYaw();
    speeds.push_back(V().yawSpeed);
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{137, 69, 35, 0}));  // 35 - 17 = 18 is below 20
}

// Stick 0.8 gives 800 x 0.5 = 400, which is capped at 274; -0.4 gives -200, and the invert word
// flips the sign. Stick 0.1 lies under the planted threshold of 0.2 and adds nothing.
TEST_F(ViewFollowTest, TheRightStickTurnsTheCamera) {
  struct Case {
    float stick;
    uint32_t invert;
    int32_t speed;
  };
  // n = 1000 x setting 1.0 x |x|^1, signed; speed = 0 + (n - 0) x 0.5, at most 274.
  for (const Case& k : {Case{0.8f, 0, 274}, {-0.4f, 0, -200}, {-0.4f, 1, 200}, {0.1f, 0, 0}}) {
    // Speed is eased from its old value and yaw accumulates, so both start at zero for the yaw to
    // equal the speed.
    V().yawSpeed = 0;
    V().yaw = 0;
    memory::Store32(0x2C2EEC, k.invert);
    memory::StoreF32(pad + 32, k.stick);
    UpdateYaw();
    EXPECT_EQ(V().yawSpeed, k.speed) << k.stick;
    EXPECT_EQ(V().yaw, k.speed);
  }
}

TEST_F(ViewFollowTest, ARefusedTurnShowsTheHintAndABlendFreezesTheYaw) {
  // Three players: no turn at all; two spread wider than the limit: the speed shrinks by the
  // turn exponent.
  PlantF32(kFollowTurnExponent.kAddress, 0.5f);
  struct Case {
    int32_t players;
    float spread;
    int32_t speed;
  };
  for (const Case& k : {Case{3, 0.0f, 40}, Case{2, 0.75f, 20}}) {
    SCOPED_TRACE(k.players);
    SessionPlayerCount = k.players;
    V().spread[2] = k.spread;
    V().yawSpeed = 40;
    V().yaw = 100;
    // Both hint words are cleared in each round, so a value found afterwards comes from this case
    // and not from the one before.
    memory::Store32(0x2C4480 + 32, 0);
    memory::Store32(0x2C4440 + 32, 0);
    memory::StoreF32(pad + 32, 0.8f);
    UpdateYaw();
    EXPECT_EQ(V().yawSpeed, k.speed);
    EXPECT_EQ(V().yaw, 100 + k.speed);
    EXPECT_EQ(memory::Load32(0x2C4480 + 32), 120u);
    EXPECT_EQ(memory::Load32(0x2C4440 + 32), 0x7701u);
  }

  // A nonzero blend rate means a preset change is in progress. The stick is still at 0.8 and the
  // speed at 20, yet the yaw stays at 7.
  V().blendRate = 0.25f;
  V().yaw = 7;
  UpdateYaw();
  EXPECT_EQ(V().yaw, 7);
}

// With the stick still, a single player's camera at preset 0 turns towards the back of the
// first player in play's hero: k = min(diff / 16384, 1), m = 400 x direction x k^2, scaled by
// the left stick's length and eased in by half.
TEST_F(ViewFollowTest, TheAutomaticTurnFollowsTheHerosBackByTheLeftStick) {
  PlantF32(kFollowAutoTurnScale.kAddress, 1.0f / 16384);
  PlantF32(kFollowAutoTurnSpeed.kAddress, 400.0f);
  PlantF32(kFollowAutoTurnEase.kAddress, 0.5f);
  // Turns the automatic turn on for this test; the word is put back to 0 at the end, along with
  // the player list entry.
  memory::Store32(0x2C2EF0, 1);
  memory::Store32(0x2C2F74, 2);
  const uint32_t hero = Alloc(16);
  // The hero pointer sits at 0x6C in a 184-byte player slot, and the slot is picked by player
  // number 2, not by position in the list.
  memory::Store32(state::kPlayerSlots + 184 * 2 + 0x6C, hero);
  struct Case {
    uint16_t facing, yaw;
    int32_t speed;
  };
  // Target 0x3FFF - facing, a quarter turn away either way.
  for (const Case& k : {Case{0x1000, 0x0FFF, 30}, Case{0x3000, 0x2FFF, -20}}) {
    // Facing 0x1000 gives target 0x2FFF, which is 8192 ahead of the yaw: k = 0.5, m = 100, and
    // stick length 0.5 makes it 50. Easing from 10 gives 10 + (50 - 10) x 0.5 = 30. The second
    // case mirrors this to -50 and ends at -20.
    SCOPED_TRACE(k.facing);
    memory::Store16(hero + 4, k.facing);
    V().preset = 0;
    V().blend = 1.0f;
    V().yaw = int16_t(k.yaw);
    V().yawSpeed = 10;
    memory::StoreF32(pad + 24, 0.0f);
    memory::StoreF32(pad + 28, 0.5f);
    UpdateYaw();
    EXPECT_EQ(V().yawSpeed, k.speed);
    EXPECT_EQ(uint16_t(V().yaw), uint16_t(k.yaw + k.speed));
  }
  memory::Store32(0x2C2EF0, 0);
  memory::Store32(0x2C2F74, 0);
}

// Far from the target the speed grows from 0 to 24 in one update. At 500 units away it is halved
// instead, from 99 to 50 and then to 25, and the turn ends by clearing turnDirection while some
// speed remains.
TEST_F(ViewFollowTest, RecentringSpeedsUpUntilCloseThenEases) {
  PlantF32(kFollowRecentreEase.kAddress, 0.5f);
  V().turnDirection = 1;
  V().yawTarget = 0x2000;
  UpdateYaw();
  EXPECT_EQ(V().yawSpeed, 24);
  V().yaw = 0x2000 - 500;
  V().yawSpeed = 99;
  UpdateYaw();
  EXPECT_EQ(V().yawSpeed, 50);  // 49.5 rounded half away from zero
  EXPECT_EQ(V().turnDirection, 1);
  UpdateYaw();
  EXPECT_EQ(V().yawSpeed, 25);
  EXPECT_EQ(V().turnDirection, 0);
}

// The vector is changed in place. x and y are held to the planted range of -2 to 3, while z comes
// out as 1, so the planted maximum is not what bounds it.
TEST_F(ViewFollowTest, OneLookPointStepIsLimited) {
  PlantF32(kFollowStepMin.kAddress, -2.0f);
  PlantF32(kFollowStepMax.kAddress, 3.0f);
  const uint32_t s = Alloc(12);
  memory::Ref<Vec3f>(s) = {-5.0f, 5.0f, 4.0f};
  Call<guest::Stdcall, void(uint32_t)>(0x178E9, s);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(s).x, -2.0f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(s).y, 3.0f);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(s).z, 1.0f);
  // While this word is nonzero the step passes through unchanged. It must return to 0, or the
  // limit would stay off for later tests.
  memory::Store32(0x2AE0D8, 1);
  memory::Ref<Vec3f>(s) = {-5.0f, 5.0f, 4.0f};
  Call<guest::Stdcall, void(uint32_t)>(0x178E9, s);
  EXPECT_FLOAT_EQ(memory::Ref<Vec3f>(s).x, -5.0f);
  memory::Store32(0x2AE0D8, 0);
}

TEST_F(ViewFollowTest, AZoomStepNeedsTheStickReleasedAndStopsAtTheOuterPresets) {
  PlantF32(kFollowStickDeadZone.kAddress, 0.3f);
  PlantF32(kFollowZoomOutStick.kAddress, -0.3f);
  PlantF32(kViewPresetBlendRate.kAddress, 0.25f);
  PlantF32(kSmallThreshold.kAddress, 0.0f);
  V().playerControl = 1;
  V().zoomReleased = 1;
  V().blend = 1.0f;
  struct Step {
    float stick;
    int32_t preset;
    int32_t released;
    uint32_t hint;
  };
  // Up from the middle steps out; holding does not step again; after a release, up at the
  // far preset shows the hint instead.
  for (const Step& k : {Step{0.9f, 2, 0, 0}, {0.9f, 2, 0, 0}, {0.0f, 2, 1, 0}, {0.9f, 2, 0, 120}}) {
    memory::StoreF32(pad + 36, k.stick);
    // Changing the preset starts a blend. Clearing the rate lets every step begin with none
    // running, so the stick alone decides the outcome.
    V().blendRate = 0;
    Call<Thiscall, void(uint32_t)>(0x18717, view);
    EXPECT_EQ(V().preset, k.preset) << k.stick;
    EXPECT_EQ(V().zoomReleased, k.released);
    EXPECT_EQ(memory::Load32(0x2C4480 + 32), k.hint);
  }
  // Still the middle preset: the refused step at the far end left the preset pair as it was.
  EXPECT_EQ(V().previousPreset, 1);
}

// With no focus player the target is 0xE000, or -8192 as a signed angle, the same heading the
// constructor passes to the reset. From yaw 0 that lies in the negative direction.
TEST_F(ViewFollowTest, TheRecentreButtonTurnsTowardsTheHerosBack) {
  PlantF32(kFollowStillStick.kAddress, 0.1f);
  memory::Store32(pad + 16, 0x8000);
  V().yaw = 0;
  V().focusPlayer = -1;
  Call<Thiscall, void(uint32_t)>(0x176AE, view);
  EXPECT_EQ(uint16_t(V().yawTarget), 0xE000);  // no hero: the default heading
  EXPECT_EQ(V().turnDirection, -1);

  // Both fields are zeroed so that finding them still zero shows the second call did nothing. Its
  // left stick, at 0.5, is over the planted still limit of 0.1.
  V().turnDirection = 0;
  V().yawTarget = 0;
  memory::StoreF32(pad + 24, 0.5f);  // the left stick moves: no recentring
  Call<Thiscall, void(uint32_t)>(0x176AE, view);
  EXPECT_EQ(V().turnDirection, 0);
  EXPECT_EQ(V().yawTarget, 0);
}

TEST_F(ViewFollowTest, ThePitchJumpsDuringAHandOverAndEasesOtherwise) {
  double floorDistance = 2.0;
  Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(0x17C2E, [](uint32_t, float, float, float, uint32_t) {});
  // Reports a level floor at a chosen fraction of the probe length: 2.0 lies beyond its end and
  // gives no lift, 0.5 is halfway along.
  Fake<Cdecl, double(uint32_t, float, uint32_t, uint32_t)>(
      0x49E29, [&](uint32_t, float, uint32_t normal, uint32_t) {
        memory::Ref<Vec3f>(normal) = {0.0f, 0.0f, 1.0f};
        return floorDistance;
      });
  PlantF32(core::kModelDrawScaleFactor.kAddress, 0.1f);
  PlantF32(kFollowPitchTop.kAddress, 20000.0f);
  PlantF32(kFollowPitchTopRate.kAddress, 1.0f);
  V().presetPitch[1] = 10000;
  V().blend = 1.0f;
  V().pitchLimit[1] = 500.0f;
  V().pitchLimit2[1] = -500.0f;
  struct Case {
    int32_t handOver;
    double floor;
    int32_t pitch;
    float lift;
  };
  // Eased: (10000 - 3000) x 0.1 = 700, limited to 500. A floor at half the probe lifts the
  // target by (17383 - 10000) x 0.5 to 13691.
  for (const Case& k : {Case{0, 2.0, 3500, 0.0f}, {1, 2.0, 10000, 0.0f}, {1, 0.5, 13691, 0.5f}}) {
    // Each case starts again from pitch 3000, since the eased result depends on it: 3000 + 500 =
    // 3500. With handOver set, the pitch goes straight to its target.
    V().handOver = k.handOver;
    V().pitch = 3000;
    V().lastPitch = 0;
    V().pitchSpeed = 0;
    floorDistance = k.floor;
    Call<Thiscall, void(uint32_t)>(0x1840D, view);
    EXPECT_EQ(V().pitch, k.pitch) << k.handOver << " " << k.floor;
    EXPECT_EQ(V().lastPitch, k.pitch);
    EXPECT_FLOAT_EQ(V().floorLift, k.lift);
  }
  EXPECT_EQ(V().pitchSpeed, 0.0f);
}

// Runs the whole follow update with a fixed view direction and a fixed focus at (1, 2, 0), so the
// eye position is simple arithmetic.
class ViewFollowUpdateTest : public ViewFollowTest {
 protected:
  void SetUp() override {
    ViewFollowTest::SetUp();
    PlantF32(kContactEps.kAddress, 1e-6f);
    // The update does its work only while this word is nonzero; the idle test clears it.
    memory::Store32(0x2C2F70, 1);
    // The placement leaves a view looking forward along y and down: third column (0, 0.6, -0.8).
    Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(0x17C2E, [this](uint32_t, float, float, float, uint32_t) {
      ++placements;
      const float m[12] = {1, 0, 0, 0, 0.8f, 0.6f, 0, 0.6f, -0.8f, 0, 0, 0};
      for (int i = 0; i < 12; ++i) memory::StoreF32(core::kSceneViewMatrix + 4 * i, m[i]);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x18E04, [this](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, 2.0f, 0.0f};
      return focusFound;
    });
    // The zoom and pitch steps are counted here, since tests above cover what they compute.
    zooms = CountCalls(0x18717);
    pitches = CountCalls(0x1840D);
    V().distance = 10.0f;
    // A negative ceiling sets no limit, so the eye may rise to z = 8. A full reset stores the same
    // value.
    V().ceiling = -1.0f;
    V().handOver = 1;
  }
  void TearDown() override {
    memory::Store32(0x2C2F70, 0);
    ViewFollowTest::TearDown();
  }
  void Follow() { Call<Thiscall, void(uint32_t)>(0x19DD9, view); }
  uint32_t focusFound = 1;
  int placements = 0;
  int* zooms = nullptr;
  int* pitches = nullptr;
};

TEST_F(ViewFollowUpdateTest, AHandOverSnapsToTheFocusAndPlacesTheEyeBehindIt) {
  Follow();
  EXPECT_FLOAT_EQ(V().look.x, 1.0f);
  EXPECT_FLOAT_EQ(V().look.y, 2.0f);
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  EXPECT_FLOAT_EQ(eye.x, 1.0f);
  EXPECT_FLOAT_EQ(eye.y, -4.0f);  // 2 - 0.6 x 10
  EXPECT_FLOAT_EQ(eye.z, 8.0f);   // 0 + 0.8 x 10
  EXPECT_EQ(*zooms, 1);
  EXPECT_EQ(*pitches, 1);
  EXPECT_EQ(placements, 2);
  EXPECT_EQ(V().handOver, 0);
}

// Unlimited, the eye would stand at z = 8. Reaching z = 4 from the focus takes 4 / 0.8 = 5 units
// along the ray instead of 10.
TEST_F(ViewFollowUpdateTest, ACeilingShortensTheEyeDistance) {
  V().ceiling = 4.0f;
  Follow();
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  EXPECT_NEAR(eye.y, -1.0f, 1e-5);  // the backward ray meets z = 4 after 5: 2 - 0.6 x 5
  EXPECT_NEAR(eye.z, 4.0f, 1e-5);
}

// An idle update drops the hand-over without placing anything. A missing focus keeps it pending,
// so the snap can still happen once a focus is found.
TEST_F(ViewFollowUpdateTest, AnIdleOrFocuslessCameraStaysPut) {
  memory::Store32(0x2C2F70, 0);
  Follow();
  EXPECT_EQ(V().handOver, 0);
  EXPECT_EQ(placements, 0);
  memory::Store32(0x2C2F70, 1);
  V().handOver = 1;
  focusFound = 0;
  Follow();
  EXPECT_EQ(placements, 0);
  EXPECT_EQ(V().handOver, 1);
}

TEST_F(ViewFollowUpdateTest, ThePausedCountPulseNeitherStartsNorDecays) {
  PlantF32(kFollowEase.kAddress, 0.5f);
  V().handOver = 0;
  V().playerControl = 1;
  // The stored count of 2 differs from the session's one player, and that difference starts the
  // pulse. Under pause both count and pulse must stay, so the change is still noticed afterwards.
  V().resetPlayerCount = 2;
  V().countPulse = 0.8f;
  V().snapCountdown = 1;
  state::PauseByte = 1;
  Follow();
  EXPECT_FLOAT_EQ(V().countPulse, 0.8f);
  EXPECT_EQ(V().resetPlayerCount, 2);
  state::PauseByte = 0;
  V().snapCountdown = 1;
  Follow();
  EXPECT_FLOAT_EQ(V().countPulse, 0.5f);  // started anew at 1.0 for the one player, then halved
  EXPECT_EQ(V().resetPlayerCount, 1);
  EXPECT_EQ(V().snapCountdown, 0);
}

}  // namespace
}  // namespace camera
