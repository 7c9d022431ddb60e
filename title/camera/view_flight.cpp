// Scripted camera moves: a flight to a named object and back, a turn around a point and a
// move that closes in on an object. The Start routines save the camera and set up the move;
// the return leg of the flight runs here too. Each move ends back in the following camera.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/camera/view_state.h"
#include "title/core/game_object.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/math/angles.h"
#include "title/math/constants.h"
#include "title/math/noise.h"
#include "title/physics/rigid_body.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"

namespace camera {

using math::Atan2Angle16;
using math::CosAngle16;
using math::HermiteInterpolate;
using math::HermiteInterpolateVec3;
using math::SinAngle16;
using math::TurnTowardsAngle16;
using math::Vec3f;
using math::kSmallThreshold;
using physics::kBoxInertiaFactor;

namespace {

using guest::Cdecl;
using guest::Thiscall;

// Reads the result as unsigned, unlike camera::kGetPlayerPort at the same address. The caller
// casts it back to int32_t, so the port reaches kGetPadState with its bits unchanged.
constexpr guest::Entry<0x7ED93, Cdecl, uint32_t(int32_t player)> kFlightGetPlayerPort;
// The image's screen-pass routine is a jump into the platform layer's SetupScreenPass; call
// that directly.
constexpr uint32_t kFlightSlotCollisionHeight = 7;

// The players whose heroes exist (four player numbers) and their count, kept by the session.
constexpr uint32_t kFlightPlayerList = 0x2C2F84;
constexpr uint32_t kFlightPlayerCount = 0x2C2F94;
// Four 32-bit entries fill the list exactly up to the count: 0x2C2F84 + 4 * 4 = 0x2C2F94. A fifth
// entry would read the count itself as a player.
constexpr int32_t kFlightPlayerListSize = 4;

// Results are rounded after nearly each single operation, so the grouping of the calls is part of
// the arithmetic. Folding two steps into one rounding can change the last bits.
double FlightRound(const X86Context& c, double v) { return fpu::Round(c, v); }
// Gives a reference into guest memory, not a copy, so what a called guest routine writes to the
// view is seen through it.
ViewState& FView(uint32_t v) { return memory::Ref<ViewState>(v); }

// Frames a move of `duration` seconds takes, as its step per update.
float FlightStepFor(const X86Context& c, float duration) {
  // Truncates to whole frames: 2 seconds at a scale of 30 give 60 frames and a step of 1/60, while
  // 0.05 seconds give 1.5, hence one frame. The division needs at least one frame.
  const int32_t n = fpu::Truncate(FlightRound(c, double(duration) * double(core::kPushScale())));
  return float(FlightRound(c, 1.0 / double(n)));
}

// A skip button held by any listed player; each such player's rumble is stopped.
bool FlightSkipRequested(X86Context& c) {
  int32_t count = memory::Load32(kFlightPlayerCount);
  // Only the upper end needs a limit, since a count of zero or less leaves the loop unrun and
  // reports no skip.
  if (count > kFlightPlayerListSize) count = kFlightPlayerListSize;
  bool skip = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t player = int32_t(memory::Load32(kFlightPlayerList + 4 * i));
    const uint32_t pad = kGetPadState(c, int32_t(kFlightGetPlayerPort(c, player)));
    if (memory::Load8(pad + 13) & 0x10) {
      // The call takes no port and the loop does not stop at the first hit, so two players holding
      // the button cause two calls.
      kStopAllRumble(c);
      skip = true;
    }
  }
  return skip;
}

// Scripted moves end in the following camera after putting the camera back.
void FlightBackToFollow(X86Context& c, uint32_t self) {
  // Mode 1 is set last, so it stands whatever the restore and the countdown have written to the
  // view.
  kViewStateRestoreSnapshot(c, self);
  kStartFrameCountdown(c, 10, 0);
  kViewStateSetMode(c, self, 1, 0);
}

// Compares axis by axis, which makes a box and not a sphere: an offset of 0.9 on all three axes is
// near, one of exactly 1.0 on a single axis is not.
bool FlightNear(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return std::fabs(FlightRound(c, double(a.x) - b.x)) < 1.0 && std::fabs(FlightRound(c, double(a.y) - b.y)) < 1.0 &&
         std::fabs(FlightRound(c, double(a.z) - b.z)) < 1.0;
}

// Expects the caller to have written the new eye to kCameraPosition, and yaw and pitch to the
// view, which is why no direction is passed.
void FlightPlaceAtEye(X86Context& c, uint32_t self) {
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  kViewStatePlaceCamera(c, self, eye.x, eye.y, eye.z, 0);
}

// Advances the ramp of a turn or track towards 1.0 and returns its eased value.
float FlightRamp(X86Context& c, ViewState& v) {
  // The stored ramp grows evenly and only the returned value is eased. Turn and track use the
  // eased value for the pitch and the even one for distance or position, so the two reach 1.0
  // together but differ on the way.
  double r = FlightRound(c, double(v.ramp) + double(core::kMoveDisplacementScale()));
  if (r > 1.0) r = 1.0;
  v.ramp = float(r);
  return float(HermiteInterpolate(c, v.ramp, 0.0f, 1.0f, 0.0f, 0.0f));
}

}  // namespace

// The scripted moves' bars over the top and bottom of a low display.
void DrawLetterboxBars(X86Context& c) {
  // A display of 720 lines or more gets no bars. At 480 lines, if 80 units come to 40 pixels, the
  // bars cover rows 0 to 40 and 440 to 480.
  if (core::kGetDisplayHeight(c) > 719) return;
  const int32_t w = core::kGetDisplayWidth(c), h = core::kGetDisplayHeight(c);
  const int32_t y = kScreenYFromUnitArg(c, 80);
  kSetupScreenPass(c, 0, 0, w, y, 7, 0x80000000u);
  kSetupScreenPass(c, 0, h - y, w, h, 7, 0x80000000u);
}

// Runs one update of the way out: move along the curve, place the camera, look for a skip, then
// test for arrival and count the hold. The hold ends either in the return leg, still in mode 4, or
// in the following camera. The camera is placed before those tests, so the ending update has drawn
// its bars and moved the eye too.
void UpdateFlightOutbound(X86Context& c, uint32_t self) {
  ViewState& v = FView(self);
  double t = FlightRound(c, double(v.moveT) + v.moveStep);
  // Holding t at 1.0 keeps the eye on flightEnd for as long as the hold lasts; without it the
  // curve would be evaluated beyond its end.
  if (t > 1.0) t = 1.0;
  v.moveT = float(t);
  HermiteInterpolateVec3(float(t), self + offsetof(ViewState, flightStart), self + offsetof(ViewState, flightEnd),
                         self + offsetof(ViewState, startTangent), self + offsetof(ViewState, endTangent),
                         core::kCameraPosition);
  const float s = float(HermiteInterpolate(c, float(t), 0.0f, 1.0f, 0.0f, 0.0f));
  ViewState& w = FView(self);
  w.yaw = int16_t(TurnTowardsAngle16(w.startYaw, w.targetYaw, s, -1.0f, -1.0f));
  w.pitch = int16_t(TurnTowardsAngle16(w.startPitch, w.targetPitch, s, -1.0f, -1.0f));
  FlightPlaceAtEye(c, self);
  DrawLetterboxBars(c);
  // The flag is tested first, so a flight that may not be skipped neither reads the pads nor stops
  // any rumble.
  if (FView(self).flightFlags[0] && FlightSkipRequested(c)) {
    FView(self).skipWord = 0xFFFF;
    FlightBackToFollow(c, self);
    return;
  }
  // Arrival is judged by position and not by moveT, so the hold can begin shortly before the curve
  // is finished.
  if (!FlightNear(c, memory::Ref<Vec3f>(core::kCameraPosition), FView(self).flightEnd)) return;
  ViewState& x = FView(self);
  // Reports arrival as soon as the hold begins, not when the move ends.
  x.skipWord = 1;
  // In a flight the ramp is the hold clock and is not limited to 1.0. With 0.5 added per update
  // and a hold of 3.0, the sixth update only equals the hold and the seventh ends it.
  x.ramp = float(FlightRound(c, double(x.ramp) + double(core::kMoveDisplacementScale())));
  if (!(x.ramp > x.holdTime)) return;
  if (x.flightFlags[2]) {
    // The return leg runs its own moveT from 0 to 1 with the ends swapped. flightFlags[1] marks
    // that leg; the mode stays as it is.
    x.moveT = 0;
    x.skipWord = 0;
    x.flightFlags[1] = 1;
    return;
  }
  FlightBackToFollow(c, self);
}

// Runs one update of the orbit. A point on a raised circle gives only the direction to the centre;
// the camera's distance is blended separately from the preset's distance to the radius. Yaw comes
// from that direction and pitch from the ramp. The update that takes moveT past 1.0 ends the move
// without placing the camera from here.
void UpdateTurnAround(X86Context& c, uint32_t self) {
  ViewState& v = FView(self);
  v.moveT = float(FlightRound(c, double(v.moveT) + v.moveStep));
  if (v.moveT > 1.0f) {
    FlightBackToFollow(c, self);
    return;
  }
  const float s = FlightRamp(c, v);
  v.pitch = int16_t(TurnTowardsAngle16(v.startPitch, v.targetPitch, s, -1.0f, -1.0f));
  const double r = v.radius, cs = CosAngle16(c, v.orbitHeading), sn = SinAngle16(c, v.orbitHeading);
  // The point lies one radius out and a little over one radius up, by the share kSmallThreshold
  // adds. With that at 0, radius 10 and heading 0 it is (10, 0, 10) from the centre, so the camera
  // looks down at 45 degrees.
  const Vec3f o = {float(FlightRound(c, v.centre.x + FlightRound(c, cs * r))), float(FlightRound(c, v.centre.y + FlightRound(c, sn * r))),
                   float(FlightRound(c, v.centre.z + FlightRound(c, FlightRound(c, r * double(kSmallThreshold())) + r)))};
  // Stepped after its use, so this update still shows the old heading. The 16-bit value wraps
  // round: a step of 0x4000 closes the circle in four updates.
  v.orbitHeading = int16_t(v.orbitHeading + v.orbitStep);
  // The normalise routine works on guest addresses, so the vector has to be in guest memory and
  // not in a C++ local.
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  memory::Ref<Vec3f>(d) = {float(FlightRound(c, double(v.centre.x) - o.x)), float(FlightRound(c, double(v.centre.y) - o.y)),
                           float(FlightRound(c, double(v.centre.z) - o.z))};
  math::kVec3fNormalize(c, d, d);
  const Vec3f dir = memory::Ref<Vec3f>(d);
  ViewState& w = FView(self);
  // With x as the first argument the yaw is 0 when looking along +y.
  w.yaw = int16_t(Atan2Angle16(c, dir.x, dir.y));
  // The preset is restored from saves too; keep its index inside the three presets.
  const int32_t preset = w.preset < 0 ? 0 : w.preset > 2 ? 2 : w.preset;
  const double p = w.presetDistance[preset];
  // Goes from the preset's distance at ramp 0 to the radius at ramp 1: from 30 to 10, halfway
  // gives 20.
  const double dist = FlightRound(c, p + FlightRound(c, FlightRound(c, double(w.radius) - p) * w.ramp));
  memory::Ref<Vec3f>(core::kCameraPosition) = {float(FlightRound(c, w.centre.x - FlightRound(c, dir.x * dist))),
                                               float(FlightRound(c, w.centre.y - FlightRound(c, dir.y * dist))),
                                               float(FlightRound(c, w.centre.z - FlightRound(c, dir.z * dist)))};
  FlightPlaceAtEye(c, self);
  DrawLetterboxBars(c);
}

// Runs one update of the move towards a point ahead of the tracked object. The fields it shares
// with the turn mean other things here: centre is the eye at the start, orbitHeading the yaw at
// the start, orbitStep the extra height and radius the distance ahead. The goal is worked out anew
// each time, so a moving object is followed.
void UpdateTrackObject(X86Context& c, uint32_t self) {
  ViewState& v = FView(self);
  v.moveT = float(FlightRound(c, double(v.moveT) + v.moveStep));
  // A trackedObject of 0 ends the move just as running out of time does. Any other value must
  // still be a live object, since its virtual slots are called below.
  if (v.moveT > 1.0f || v.trackedObject == 0) {
    FlightBackToFollow(c, self);
    return;
  }
  const float s = FlightRamp(c, v);
  v.pitch = int16_t(TurnTowardsAngle16(v.startPitch, v.targetPitch, s, -1.0f, -1.0f));
  const uint32_t object = v.trackedObject;
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, 1), object);
  // A copy, so that the lift and the offset below do not move the object itself.
  Vec3f target = memory::Ref<Vec3f>(at);
  const double collision = guest::CallAt<Thiscall, double(uint32_t)>(
      c, core::VirtualSlot(object, kFlightSlotCollisionHeight), object);
  // Height plus half the collision height: 5 + 0.5 * 4 = 7, which raises a target at z 30 to 37.
  const double lift = FlightRound(c, double(FView(self).orbitStep) + FlightRound(c, 0.5 * collision));
  target.z = float(FlightRound(c, target.z + lift));
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  kDirectionFromAngle16(c, object, d);
  const Vec3f dir = memory::Ref<Vec3f>(d);
  const double distance = FView(self).radius;
  target = {float(FlightRound(c, target.x + FlightRound(c, dir.x * distance))),
            float(FlightRound(c, target.y + FlightRound(c, dir.y * distance))),
            float(FlightRound(c, target.z + FlightRound(c, dir.z * distance)))};
  const int16_t h = int16_t(Atan2Angle16(c, dir.y, dir.x));
  ViewState& w = FView(self);
  // The difference is taken in 32 bits and not wrapped, and at ramp 1 the start yaw cancels out:
  // 0x100 + (0 - 0x100 + 0x3FFF) = 0x3FFF.
  const double turn = FlightRound(c, double(int32_t(h) - int32_t(w.orbitHeading) + 0x3FFF) * w.ramp);
  w.yaw = int16_t(fpu::Truncate(FlightRound(c, double(w.orbitHeading) + turn)));
  memory::Ref<Vec3f>(core::kCameraPosition) = {
      float(FlightRound(c, w.centre.x + FlightRound(c, FlightRound(c, double(target.x) - w.centre.x) * w.ramp))),
      float(FlightRound(c, w.centre.y + FlightRound(c, FlightRound(c, double(target.y) - w.centre.y) * w.ramp))),
      float(FlightRound(c, w.centre.z + FlightRound(c, FlightRound(c, double(target.z) - w.centre.z) * w.ramp)))};
  FlightPlaceAtEye(c, self);
  DrawLetterboxBars(c);
}

namespace {

// The focus countdown of the camera-point modes: false when there is nothing to look at.
bool PointFocusReady(X86Context& c, uint32_t self) {
  ViewState& v = FView(self);
  // The focus is written straight into the view, where both camera-point steps read it after this
  // returns true.
  if (v.snapCountdown == 0) return kViewStateComputeFocus(c, self, self + uint32_t(offsetof(ViewState, focus))) != 0;
  // The byte is read as signed. A positive count runs down to 0, after which the focus is looked
  // for again; a negative one is left alone, so the focus stays fixed.
  if (int8_t(v.snapCountdown) > 0) --v.snapCountdown;
  return true;
}

// The selected point; the index comes from scripts, so it stays inside the pool.
uint32_t SelectedPointAddress(uint32_t self) {
  uint32_t i = FView(self).selectedPoint;
  // The comparison is unsigned, so a negative index counts as too large and also falls back to
  // point 0.
  if (i >= uint32_t(kCameraPointCount)) i = 0;
  return self + uint32_t(offsetof(ViewState, points)) + i * uint32_t(sizeof(CameraPoint));
}

}  // namespace

// Puts the eye exactly on the selected point, with no easing, and turns it to the focus. Without a
// focus it returns early and the camera stays where it was.
void UpdateAtCameraPoint(X86Context& c, uint32_t self) {
  if (!PointFocusReady(c, self)) return;
  const Vec3f p = memory::Ref<CameraPoint>(SelectedPointAddress(self)).position, f = FView(self).focus;
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  memory::Ref<Vec3f>(d) = {float(FlightRound(c, double(f.x) - p.x)), float(FlightRound(c, double(f.y) - p.y)),
                           float(FlightRound(c, double(f.z) - p.z))};
  math::kVec3Normalize(c, d);
  const Vec3f dir = memory::Ref<Vec3f>(d);
  FView(self).yaw = int16_t(Atan2Angle16(c, dir.x, dir.y));
  memory::Ref<Vec3f>(core::kCameraPosition) = p;
  // The direction is passed along because this step sets the yaw but not the pitch.
  kViewStatePlaceCamera(c, self, p.x, p.y, p.z, d);
}

// Slides the goal q from the selected point along those of its three axes that are switched on,
// according to where the focus is, and eases the eye towards it. Yaw and pitch are worked out from
// q, with the pitch kept inside the point's limits.
void UpdateAtCameraPointAxes(X86Context& c, uint32_t self) {
  if (!PointFocusReady(c, self)) return;
  const uint32_t point = SelectedPointAddress(self);
  const CameraPoint cp = memory::Ref<CameraPoint>(point);
  guest::StackFrame frame(c);
  const uint32_t axes = frame.Alloc(36), d = frame.Alloc(12);
  // This order is a contract with the point's data: bit i of axisBits and axisValue[i] belong to
  // side for 0, ahead for 1 and up for 2.
  const uint32_t side = axes, ahead = axes + 12, up = axes + 24;
  memory::Ref<Vec3f>(ahead) = {float(CosAngle16(c, cp.angle)), float(SinAngle16(c, cp.angle)), 0.0f};
  math::kVec3Normalize(c, ahead);
  memory::Ref<Vec3f>(up) = {0.0f, 0.0f, 1.0f};
  math::kVec3fCross(c, side, ahead, up);
  math::kVec3Normalize(c, side);
  const uint32_t focus = self + uint32_t(offsetof(ViewState, focus));
  Vec3f q = cp.position;
  for (int i = 0; i < 3; ++i) {
    if (!(cp.axisBits & (1u << i))) continue;
    const uint32_t axis = axes + 12 * uint32_t(i);
    // Measured from the point's own position and not from q, so a shift along one axis does not
    // alter the amount for the next.
    const double k = FlightRound(c, math::kDotOfDifference(c, point, axis, focus) -
                                 FlightRound(c, double(cp.axisValue[i]) * double(kBoxInertiaFactor())));
    const Vec3f a = memory::Ref<Vec3f>(axis);
    q = {float(FlightRound(c, q.x + FlightRound(c, a.x * k))), float(FlightRound(c, q.y + FlightRound(c, a.y * k))),
         float(FlightRound(c, q.z + FlightRound(c, a.z * k)))};
  }
  const Vec3f f = FView(self).focus;
  memory::Ref<Vec3f>(d) = {float(FlightRound(c, double(f.x) - q.x)), float(FlightRound(c, double(f.y) - q.y)),
                           float(FlightRound(c, double(f.z) - q.z))};
  // The length has to be kept from this call, because d holds the unit vector afterwards.
  const double length = math::kVec3Normalize(c, d);
  const Vec3f dir = memory::Ref<Vec3f>(d);
  ViewState& v = FView(self);
  v.yaw = int16_t(Atan2Angle16(c, dir.x, dir.y));
  // The cosine of the angle from the vertical: 1 with q straight above the focus, 0 with both at
  // the same height.
  const double x = FlightRound(c, FlightRound(c, double(q.z) - f.z) / length);
  const double a = std::acos(x);
  const double cc = kPointPitchScale();
  double pitch = FlightRound(c, cc - FlightRound(c, FlightRound(c, double(kPointPitchFactor()) *
                                                          FlightRound(c, double(kPointPitchAngleFactor()) * a)) *
                                              cc));
  // Limited before the cast to 16 bits. The upper limit is applied last, so it wins if the two
  // cross.
  if (pitch < cp.lowestPitch) pitch = cp.lowestPitch;
  if (pitch > cp.highestPitch) pitch = cp.highestPitch;
  v.pitch = int16_t(fpu::Truncate(pitch));
  const Vec3f e = memory::Ref<Vec3f>(core::kCameraPosition);
  // Each update covers this share of the remaining gap: at a share of 0.25, a gap of 8 becomes 6
  // and then 4.5.
  const double ease = kFollowEase();
  const Vec3f eye = {float(FlightRound(c, e.x + FlightRound(c, FlightRound(c, double(q.x) - e.x) * ease))),
                     float(FlightRound(c, e.y + FlightRound(c, FlightRound(c, double(q.y) - e.y) * ease))),
                     float(FlightRound(c, e.z + FlightRound(c, FlightRound(c, double(q.z) - e.z) * ease)))};
  memory::Ref<Vec3f>(core::kCameraPosition) = eye;
  kViewStatePlaceCamera(c, self, eye.x, eye.y, eye.z, 0);
}

// Sets up a flight to the first object found under the name. If there is none it returns before
// the snapshot, so the view and any running mode stay untouched.
void ViewStateStartFlyToObject(X86Context& c, uint32_t self, uint32_t name, float speed, float hold, float height,
                               uint32_t returnFlag, uint32_t skipFlag) {
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(8);
  // Cleared first, so that a search that writes nothing reads as not found. The eight bytes match
  // the capacity of two passed below.
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  core::kFindObjectsByName(c, name, list, 2);
  const uint32_t object = memory::Load32(list);
  if (object == 0) return;
  kViewStateSaveSnapshot(c, self);
  ViewState& v = FView(self);
  v.startYaw = v.yaw;
  const uint16_t heading =
      guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotHeading), object);
  // Wraps in 16 bits: 0x6000 becomes 0x2000, and 0x1000 becomes -0x3000.
  v.targetYaw = int16_t(heading - 0x4000);
  v.holdTime = hold;
  v.startTangent = {0.0f, -1.0f, 0.0f};
  v.endTangent = {0.0f, 1.0f, 0.0f};
  v.startPitch = v.pitch;
  v.targetPitch = v.presetPitch[0];
  v.flightFlags[0] = uint8_t(skipFlag);
  v.flightStart = memory::Ref<Vec3f>(core::kCameraPosition);
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, 1), object);
  const Vec3f p = memory::Ref<Vec3f>(at);
  FView(self).flightEnd = {p.x, p.y, float(FlightRound(c, double(p.z) + height))};
  ViewState& w = FView(self);
  w.skipWord = 0;
  w.moveT = 0;
  // A speed of 0.25 with a scale of 0.5 gives 0.125 per update, so the curve takes eight updates.
  w.moveStep = float(FlightRound(c, double(speed) * double(core::kMoveDisplacementScale())));
  w.ramp = 0;
  w.flightFlags[1] = 0;
  w.flightFlags[2] = uint8_t(returnFlag);
  w.mode = 4;
}
// Ties the function to the address that kViewStateStartFlyToObject names; address, convention and
// arguments have to stay the same in both places.
GUEST_ROUTINE(0x1983E, ViewStateStartFlyToObject, Thiscall);

// Sets up the orbit. The snapshot comes first because the moves overwrite yaw and pitch in the
// view and the camera position.
void ViewStateStartTurnAround(X86Context& c, uint32_t self, uint32_t centre, float duration, float radius,
                              int32_t yawStep) {
  kViewStateSaveSnapshot(c, self);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  const Vec3f at = memory::Ref<Vec3f>(centre);
  FView(self).centre = at;
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  memory::Ref<Vec3f>(d) = {float(FlightRound(c, double(at.x) - eye.x)), float(FlightRound(c, double(at.y) - eye.y)),
                           float(FlightRound(c, double(at.z) - eye.z))};
  math::kVec3fNormalize(c, d, d);
  const Vec3f dir = memory::Ref<Vec3f>(d);
  ViewState& v = FView(self);
  // From an eye at the origin to a centre at (0, 10, 0) the angle is 0, so the orbit starts at
  // 0x4000.
  v.orbitHeading = int16_t(Atan2Angle16(c, dir.x, dir.y) + 0x4000);
  v.moveStep = FlightStepFor(c, duration);
  v.startPitch = v.pitch;
  v.skipWord = 0;
  v.flightFlags[1] = 0;
  v.flightFlags[2] = 0;
  v.moveT = 0;
  v.ramp = 0;
  v.targetPitch = 8191;
  v.radius = radius;
  v.orbitStep = yawStep;
  v.mode = 5;
}
GUEST_ROUTINE(0x19991, ViewStateStartTurnAround, Thiscall);

void ViewStateStartTrackObject(X86Context& c, uint32_t self, uint32_t object, float distance, int32_t height,
                               float duration, uint32_t targetPitch, uint32_t restoreYaw) {
  if (object == 0) return;
  kViewStateSaveSnapshot(c, self);
  ViewState& v = FView(self);
  // Written after the snapshot, so the caller's yaw stands there instead of the current one.
  v.snapshotYaw = int16_t(restoreYaw);
  v.trackedObject = object;
  v.centre = memory::Ref<Vec3f>(core::kCameraPosition);
  v.skipWord = 0;
  v.orbitStep = height;
  v.orbitHeading = v.yaw;
  const float step = FlightStepFor(c, duration);
  v.startPitch = v.pitch;
  v.targetPitch = int16_t(targetPitch);
  v.radius = distance;
  v.moveT = 0;
  v.moveStep = step;
  v.ramp = 0;
  v.flightFlags[1] = 0;
  v.flightFlags[2] = 0;
  v.mode = 6;
}
GUEST_ROUTINE(0x19A9B, ViewStateStartTrackObject, Thiscall);

// Runs one update of the flight's way back. It uses the same curve as the way out with ends,
// tangents and angles swapped, and has no hold: coming near flightStart ends the move at once.
void ViewStateUpdateFlight(X86Context& c, uint32_t self) {
  ViewState& v = FView(self);
  double t = FlightRound(c, double(v.moveT) + v.moveStep);
  if (t > 1.0) t = 1.0;
  v.moveT = float(t);
  HermiteInterpolateVec3(float(t), self + offsetof(ViewState, flightEnd), self + offsetof(ViewState, flightStart),
                         self + offsetof(ViewState, endTangent), self + offsetof(ViewState, startTangent),
                         core::kCameraPosition);
  const float s = float(HermiteInterpolate(c, float(t), 0.0f, 1.0f, 0.0f, 0.0f));
  ViewState& w = FView(self);
  w.yaw = int16_t(TurnTowardsAngle16(w.targetYaw, w.startYaw, s, -1.0f, -1.0f));
  w.pitch = int16_t(TurnTowardsAngle16(w.targetPitch, w.startPitch, s, -1.0f, -1.0f));
  FlightPlaceAtEye(c, self);
  DrawLetterboxBars(c);
  // Cleared on each update, which removes the arrival reported on the way out until the return is
  // finished or skipped.
  FView(self).skipWord = 0;
  if (FView(self).flightFlags[0] && FlightSkipRequested(c)) {
    FView(self).skipWord = 0xFFFF;
    // Unlike FlightBackToFollow, both endings of this leg start no frame countdown.
    kViewStateRestoreSnapshot(c, self);
    kViewStateSetMode(c, self, 1, 0);
    return;
  }
  if (FlightNear(c, memory::Ref<Vec3f>(core::kCameraPosition), FView(self).flightStart)) {
    kViewStateRestoreSnapshot(c, self);
    kViewStateSetMode(c, self, 1, 0);
    // Written last, so neither call above can replace it.
    FView(self).skipWord = 1;
  }
}
GUEST_ROUTINE(0x1A8D8, ViewStateUpdateFlight, Thiscall);

}  // namespace camera
