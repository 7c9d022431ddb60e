// The camera's per-frame update: who may steer it, the hand-over to the following camera,
// the placement that turns an eye point and a direction (or the yaw and pitch) into the
// scene's view matrices with the screen shake, and the free and idle camera modes.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/camera/view_state.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/object_queries.h"
#include "title/math/angles.h"
#include "title/math/constants.h"
#include "title/math/matrix.h"
#include "title/physics/rigid_body.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"

namespace camera {

using math::CosAngle16;
using math::Matrix43;
using math::SinAngle16;
using math::Vec3f;
using math::kHalf;
using math::kSmallThreshold;
using math::kTwo;
using physics::kBoxInertiaFactor;

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::Entry<0x19DD9, Thiscall, void(uint32_t self)> kUpdateFollow;
// The shared generator's float draw comes back in XMM0, the x87 stack left alone.

// Words other families keep; read here only.
constexpr uint32_t kCameraResetByte = 0x2C4AAA;
// A nonzero value in this word, or in any of the three that follow, takes steering away from the
// players for the frame.
constexpr uint32_t kOverlayPendingWord = 0x2C44F0;
constexpr uint32_t kHoldTimerWord = 0x2C44F4;
constexpr uint32_t kStreamingWaitWord = 0x2AE0D4;
constexpr uint32_t kControlBlockedByte = 0x2C4AA9;
// Also written here: each shaken placement takes 0.5 off it.
constexpr uint32_t kShakeAmplitude = 0x2C2FB4;
// Flags at +0, then floats for side at +4, forward at +8, yaw rate at +12 and pitch rate at +16.
constexpr uint32_t kFreeCameraRecord = 0x334D78;
constexpr uint32_t kLowInputFlags = 0x0D;
constexpr uint32_t kLowInputFloats = 0x18;

// Intermediate results pass through this one by one, so the nesting of the calls is part of the
// arithmetic; merging or reordering steps can change the last bits.
double UR(const X86Context& c, double v) { return fpu::Round(c, v); }
ViewState& UView(uint32_t v) { return memory::Ref<ViewState>(v); }

// Rounded half away from zero; a value outside the integer range gives 0.
int32_t RoundHalfAway(double v) {
  const double r = std::round(v);
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return int32_t(r);
}

// Whatever m held is discarded. The pitch offset is added modulo 65536, so pitch 10000 turns by
// 26339 about axis 0; the yaw turn about axis 2 has to come second, as swapping the two gives
// another orientation.
void BuildFromAngles(X86Context& c, uint32_t m, const ViewState& v) {
  math::kMatrix43SetIdentity(c, m);
  math::kRotateAboutAxis(c, m, 0, int32_t(uint16_t(v.pitch + 0x3FD3)));
  math::kRotateAboutAxis(c, m, 2, int32_t(v.yaw));
}

Vec3f Eye() { return memory::Ref<Vec3f>(core::kCameraPosition); }
// Column k of the scene's view matrix (three rows of three floats).
Vec3f ViewColumn(int k) {
  const uint32_t m = core::kSceneViewMatrix;
  return {memory::LoadF32(m + 4 * k), memory::LoadF32(m + 12 + 4 * k), memory::LoadF32(m + 24 + 4 * k)};
}

// Passes no direction, so the placement takes its orientation from yaw and pitch; the free modes
// therefore turn first and move afterwards.
void MoveEye(X86Context& c, uint32_t self, double mx, double my, double mz) {
  const Vec3f e = Eye();
  kViewStatePlaceCamera(c, self, float(UR(c, e.x + mx)), float(UR(c, e.y + my)), float(UR(c, e.z + mz)), 0);
}

// Narrowing to 16 bits makes the angles wrap: yaw 32760 plus 10 becomes -32766, the same heading
// as 32770.
void TurnFree(const X86Context& c, ViewState& v, double yawDelta, double pitchDelta) {
  v.pitch = int16_t(RoundHalfAway(UR(c, double(v.pitch) + pitchDelta)));
  v.yaw = int16_t(RoundHalfAway(UR(c, double(v.yaw) + yawDelta)));
}

void UpdateFreeRecord(X86Context& c, uint32_t self) {
  const uint32_t r = kFreeCameraRecord;
  const double side = memory::LoadF32(r + 4), forward = memory::LoadF32(r + 8);
  ViewState& v = UView(self);
  TurnFree(c, v, UR(c, memory::LoadF32(r + 12) * double(kFreeTurnRate())), -UR(c, memory::LoadF32(r + 16) * double(kFreePitchRate())));
  // The matrix still belongs to the last placement, so the step follows the previous orientation,
  // while the turn just made shows once MoveEye places the camera.
  const Vec3f right = ViewColumn(0), ahead = ViewColumn(2);
  const double mx = UR(c, UR(c, UR(c, right.x * side) * core::kOverlapMargin()) - UR(c, UR(c, ahead.x * forward) * kBoxInertiaFactor()));
  const double my = UR(c, UR(c, UR(c, right.y * side) * core::kOverlapMargin()) - UR(c, UR(c, ahead.y * forward) * kBoxInertiaFactor()));
  const uint32_t flags = memory::Load32(r);
  // Height changes by these two flags alone, whatever the camera's tilt, and 0x200 wins when both
  // are set.
  const double mz = (flags & 0x200) ? double(kFreeUpStep()) : (flags & 0x100) ? double(kFreeDownStep()) : 0.0;
  MoveEye(c, self, mx, my, mz);
}

void UpdateFreeLowBlock(X86Context& c, uint32_t self, int32_t mode) {
  // The block sits at the bottom of guest memory; its reads stay loads.
  const uint32_t b = kLowInputFloats;
  const double side = memory::LoadF32(b), forward = memory::LoadF32(b + 4);
  const double yawRate = memory::LoadF32(b + 8), pitchRate = memory::LoadF32(b + 12);
  ViewState& v = UView(self);
  if (mode == 8) {
    // The far preset's distance doubles as this mode's turn rate, so changing that constant
    // changes both.
    const double k = kViewFarDistance();
    TurnFree(c, v, UR(c, yawRate * k), UR(c, pitchRate * k));
  } else if (mode == 9) {
    TurnFree(c, v, UR(c, yawRate * double(kFreeTurnRate())), -UR(c, pitchRate * double(kFreePitchRate())));
  } else {
    TurnFree(c, v, UR(c, yawRate * double(kFreeYawRate10())), UR(c, pitchRate * double(kFreeTurnRate())));
  }
  if (mode == 8) {
    // With this bit set the forward input raises or lowers the eye, and the side input is ignored.
    if (memory::Load8(kLowInputFlags) & 4) {
      MoveEye(c, self, 0, 0, UR(c, forward * double(kFreeRiseSpeed())));
      return;
    }
    guest::StackFrame frame(c);
    const uint32_t r = frame.Alloc(12), f = frame.Alloc(12);
    const Vec3f right = ViewColumn(0), ahead = ViewColumn(2);
    // Dropping z and normalising again keeps the movement level and its speed the same however
    // steeply the camera looks. The vectors live in the guest frame because the normalise routine
    // takes guest addresses.
    memory::Ref<Vec3f>(r) = {right.x, right.y, 0};
    memory::Ref<Vec3f>(f) = {ahead.x, ahead.y, 0};
    math::kVec3Normalize(c, r);
    math::kVec3Normalize(c, f);
    const Vec3f rn = memory::Ref<Vec3f>(r), fn = memory::Ref<Vec3f>(f);
    const double k = kFreeFlatSpeed();
    MoveEye(c, self, UR(c, UR(c, UR(c, side * rn.x) - UR(c, forward * fn.x)) * k), UR(c, UR(c, UR(c, side * rn.y) - UR(c, forward * fn.y)) * k),
            UR(c, UR(c, UR(c, side * rn.z) - UR(c, forward * fn.z)) * k));
    return;
  }
  const Vec3f right = ViewColumn(0), ahead = ViewColumn(2);
  // Unlike mode 7, modes 9 and 10 also apply this to z, so moving forward while tilted changes the
  // height.
  auto axis = [&](double rc, double fc) {
    return UR(c, UR(c, UR(c, side * rc) * core::kOverlapMargin()) - UR(c, UR(c, forward * fc) * kBoxInertiaFactor()));
  };
  MoveEye(c, self, axis(right.x, ahead.x), axis(right.y, ahead.y), axis(right.z, ahead.z));
}

// Everything derives from the game tick, so nothing accumulates between frames. Yaw gains 20 a
// tick and wraps after about 3277 ticks, while pitch swings around 7000 and the radius around
// kIdleRadius at rates of their own.
void UpdateIdleOrbit(X86Context& c, uint32_t self) {
  const int32_t g = state::GameTick;
  ViewState& v = UView(self);
  const double s = SinAngle16(c, g * 40);
  v.pitch = int16_t(7000 - fpu::Truncate(UR(c, s * double(kIdlePitchSwing()))));
  v.yaw = int16_t(g * 20);
  // This first placement is there to rebuild the view matrix from the new angles; without it the
  // column read next would be last frame's. The eye is then set back from the origin along that
  // column, and the second placement uses it.
  kViewStatePlaceCamera(c, self, 0.0f, 0.0f, 0.0f, 0);
  const Vec3f f = ViewColumn(2);
  const double r = UR(c, double(kIdleRadius()) + UR(c, double(kIdleRadiusSwing()) * CosAngle16(c, g * 60)));
  const Vec3f eye = {float(UR(c, -double(f.x) * r)), float(UR(c, -double(f.y) * r)), float(UR(c, -double(f.z) * r))};
  memory::Ref<Vec3f>(core::kCameraPosition) = eye;
  kViewStatePlaceCamera(c, self, eye.x, eye.y, eye.z, 0);
}

}  // namespace

// direction is the guest address of three floats, or 0 to use the record's yaw and pitch. It is
// copied into the matrix as it is, so it needs unit length, and it must not be vertical, since its
// cross product with (0, 0, 1) would then be zero.
void ViewStatePlaceCamera(X86Context& c, uint32_t self, float x, float y, float z, uint32_t direction) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(sizeof(Matrix43)), eye = frame.Alloc(12);
  memory::FillGuest(m, 0, sizeof(Matrix43));
  memory::Ref<Vec3f>(eye) = {x, y, z};
  if (direction) {
    const uint32_t up = frame.Alloc(12), right = frame.Alloc(12), upAxis = frame.Alloc(12);
    memory::Ref<Vec3f>(up) = {0.0f, 0.0f, 1.0f};
    math::kVec3fCross(c, right, direction, up);
    math::kVec3Normalize(c, right);
    math::kVec3fCross(c, upAxis, direction, right);
    math::kVec3Normalize(c, upAxis);
    const Vec3f r = memory::Ref<Vec3f>(right), u = memory::Ref<Vec3f>(upAxis), f = memory::Ref<Vec3f>(direction);
    Matrix43& mm = memory::Ref<Matrix43>(m);
    // Right, up axis and direction fill columns 0, 1 and 2, so each row holds one world
    // coordinate.
    mm.m[0][0] = r.x, mm.m[0][1] = u.x, mm.m[0][2] = f.x;
    mm.m[1][0] = r.y, mm.m[1][1] = u.y, mm.m[1][2] = f.y;
    mm.m[2][0] = r.z, mm.m[2][1] = u.z, mm.m[2][2] = f.z;
  } else {
    BuildFromAngles(c, m, UView(self));
  }
  const double amplitude = memory::LoadF32(kShakeAmplitude);
  if (amplitude > kSmallThreshold() && core::kGetOverlayState(c) == 0) {
    double a = amplitude;
    // Outside the following camera the shake has half the strength; the stored amplitude is not
    // halved.
    if (UView(self).mode != 1) a = UR(c, a * double(kHalf()));
    // From here the matrix comes from yaw and pitch even when a direction was passed, and it is
    // also the one handed on to the view build.
    BuildFromAngles(c, m, UView(self));
    // Centres the draw on zero: a draw of 0.75 at amplitude 4 gives 0.25 x 4 x 2 = 2 units along
    // column 1, and a draw of 0.25 gives -2.
    const double k = UR(c, UR(c, UR(c, double(kRandomFloat(c)) - 0.5) * a) * double(kTwo()));
    const Matrix43& mm = memory::Ref<Matrix43>(m);
    Vec3f& e = memory::Ref<Vec3f>(eye);
    e.x = float(UR(c, e.x + UR(c, k * mm.m[0][1])));
    e.y = float(UR(c, e.y + UR(c, k * mm.m[1][1])));
    e.z = float(UR(c, e.z + UR(c, k * mm.m[2][1])));
    // The fade counts placements and not time: an amplitude of 4 stands at 2 after four shaken
    // ones, and the idle orbit, which places twice a frame, uses it up twice as fast.
    memory::StoreF32(kShakeAmplitude, float(UR(c, memory::LoadF32(kShakeAmplitude) - 0.5)));
  }
  kBuildViewMatrices(c, eye, m);
}
GUEST_ROUTINE(0x17C2E, ViewStatePlaceCamera, Thiscall);

void UpdateViewState(X86Context& c, uint32_t self) {
  // Leaves before anything is written, so the reset byte and playerControl keep their values while
  // the gate is set.
  if (state::ClearColourGate != 0) return;
  memory::Store8(kCameraResetByte, 0);
  // The in-game byte is the front end's session (its menus and attract camera), which the front
  // end ends before the first level of play: the players steer the camera in play, with that
  // session over. The camera's own reset reads the byte the same way: while it is set the reset
  // starts the idle orbit (mode 11), which no player steers, and otherwise the follow (mode 1),
  // which the players steer.
  const bool control = core::kGetOverlayState(c) == 0 && core::FloorObjectWord != 0 &&
                       memory::Load32(kOverlayPendingWord) == 0 && memory::Load32(kStreamingWaitWord) == 0 &&
                       memory::Load32(kHoldTimerWord) == 0 && memory::Load8(kControlBlockedByte) == 0 &&
                       kFirstLivingHeroHasFlag(c) == 0 && kIsInGame(c) == 0;
  // Settled before any mode runs, so the steps below see this frame's answer.
  UView(self).playerControl = control ? 1 : 0;
  // A pending hand-over runs the following camera in any mode, and the mode's own step waits until
  // handOver is 0.
  if (UView(self).mode == 1 || UView(self).handOver != 0) {
    kUpdateFollow(c, self);
    // Both fields are read again because the follow step may have changed them. The value 2 is
    // still nonzero, so the next frame comes back to the follow step unless something clears it.
    if (UView(self).handOver == 1 && UView(self).mode != 1) UView(self).handOver = 2;
    return;
  }
  const int32_t mode = UView(self).mode;
  switch (mode) {
    case 2: UpdateAtCameraPoint(c, self); break;
    case 3: UpdateAtCameraPointAxes(c, self); break;
    case 4:
      // The second flight flag picks the leg of the move: the outbound step runs while it is 0,
      // the other step afterwards.
      if (UView(self).flightFlags[1] == 0) {
        UpdateFlightOutbound(c, self);
      } else {
        ViewStateUpdateFlight(c, self);
      }
      break;
    case 5: UpdateTurnAround(c, self); break;
    case 6: UpdateTrackObject(c, self); break;
    case 7: UpdateFreeRecord(c, self); break;
    case 8:
    case 9:
    case 10: UpdateFreeLowBlock(c, self, mode); break;
    case 11: UpdateIdleOrbit(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(0x1AF77, UpdateViewState, Thiscall);

}  // namespace camera
