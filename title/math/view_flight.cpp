// Scripted camera moves: a flight to a named object and back, a turn around a point and a
// move that closes in on an object. The Start routines save the camera and set up the move;
// the return leg of the flight runs here too. Each move ends back in the following camera.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/math/angles.h"
#include "title/math/noise.h"
#include "title/math/view_state.h"

namespace math {

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::Entry<0x17C2E, Thiscall, void(uint32_t self, float x, float y, float z, uint32_t direction)>
    kFlightPlaceCamera;
constexpr guest::Entry<0x179D8, Thiscall, void(uint32_t self)> kFlightSaveSnapshot;
constexpr guest::Entry<0x19D65, Thiscall, void(uint32_t self)> kFlightRestoreSnapshot;
constexpr guest::Entry<0x17A3D, Thiscall, void(uint32_t self, int32_t mode, uint32_t name)> kFlightSetMode;
constexpr guest::Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kFlightNormalize;
constexpr guest::Entry<0x59409, Cdecl, void(uint32_t name, uint32_t out, int32_t capacity)> kFlightFindObjectsByName;
constexpr guest::Entry<0x7ED93, Cdecl, uint32_t(int32_t player)> kFlightGetPlayerPort;
constexpr guest::Entry<0x5DE0B, Cdecl, uint32_t(int32_t port)> kFlightGetRumbleState;
constexpr guest::Entry<0x5DE52, Cdecl, void()> kFlightStopAllRumble;

// The players whose heroes exist (four player numbers) and their count, kept by the session.
constexpr uint32_t kFlightPlayerList = 0x2C2F84;
constexpr uint32_t kFlightPlayerCount = 0x2C2F94;
constexpr int32_t kFlightPlayerListSize = 4;

// Applied to the result of one double operation at a time, before that result is truncated,
// compared or narrowed to float.
double FlightRound(double v) { return fpu::Round(v); }
ViewState& FView(uint32_t v) { return memory::Ref<ViewState>(v); }

// Frames a move of `duration` seconds takes, as its step per update.
float FlightStepFor(float duration) {
  // The fraction of a frame is dropped. If the scale were 30, a duration of 0.99 would give 29.7,
  // so n = 29 and a step of 1/29. The product has to reach 1 for the step to be finite.
  const int32_t n = fpu::Truncate(FlightRound(double(duration) * double(core::kPushScale())));
  return float(FlightRound(1.0 / double(n)));
}

// A skip button held by any listed player; each such player's rumble is stopped.
bool FlightSkipRequested(X86Context& c) {
  // The list holds four words and the count sits directly behind them (0x2C2F84 + 16 = 0x2C2F94),
  // so a larger count would make the loop read the count itself as a player. With a count of zero
  // or less the loop does not run and the answer is false.
  int32_t count = memory::Load32(kFlightPlayerCount);
  if (count > kFlightPlayerListSize) count = kFlightPlayerListSize;
  bool skip = false;
  // The loop goes on after a hit, so the stop call, which takes no player, runs once for each
  // listed player whose bit is set.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t player = int32_t(memory::Load32(kFlightPlayerList + 4 * i));
    const uint32_t pad = kFlightGetRumbleState(c, int32_t(kFlightGetPlayerPort(c, player)));
    if (memory::Load8(pad + 13) & 0x10) {
      kFlightStopAllRumble(c);
      skip = true;
    }
  }
  return skip;
}

}  // namespace

// The lookup comes before the snapshot, so an unknown name leaves the view state and its mode as
// they were. ViewStateUpdateFlight later restores the snapshot taken here.
void ViewStateStartFlyToObject(X86Context& c, uint32_t self, uint32_t name, float speed, float hold, float height,
                               uint32_t returnFlag, uint32_t skipFlag) {
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(8);
  // Both words are cleared first, so a lookup that writes nothing leaves 0, which the test below
  // takes as no object. Of the two slots, the first match is the one used.
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  kFlightFindObjectsByName(c, name, list, 2);
  const uint32_t object = memory::Load32(list);
  if (object == 0) return;
  kFlightSaveSnapshot(c, self);
  ViewState& v = FView(self);
  v.startYaw = v.yaw;
  const uint16_t heading =
      guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotHeading), object);
  // Angles are 16 bits with 0x10000 as a full turn, so this turns the heading back by a quarter
  // and wraps: 0x1000 becomes -0x3000.
  v.targetYaw = int16_t(heading - 0x4000);
  v.holdTime = hold;
  v.startTangent = {0.0f, -1.0f, 0.0f};
  v.endTangent = {0.0f, 1.0f, 0.0f};
  v.startPitch = v.pitch;
  v.targetPitch = v.presetPitch[0];
  // Decides whether ViewStateUpdateFlight looks at the pads at all.
  v.flightFlags[0] = uint8_t(skipFlag);
  v.flightStart = memory::Ref<Vec3f>(core::kCameraPosition);
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, 1), object);
  const Vec3f p = memory::Ref<Vec3f>(at);
  FView(self).flightEnd = {p.x, p.y, float(FlightRound(double(p.z) + height))};
  ViewState& w = FView(self);
  w.skipWord = 0;
  w.moveT = 0;
  // The step comes from a speed here, while the other two moves derive theirs from a duration
  // through FlightStepFor.
  w.moveStep = float(FlightRound(double(speed) * double(core::kMoveDisplacementScale())));
  w.ramp = 0;
  w.flightFlags[1] = 0;
  w.flightFlags[2] = uint8_t(returnFlag);
  w.mode = 4;
}
GUEST_ROUTINE(0x1983E, ViewStateStartFlyToObject, Thiscall);

void ViewStateStartTurnAround(X86Context& c, uint32_t self, uint32_t centre, float duration, float radius,
                              int32_t yawStep) {
  kFlightSaveSnapshot(c, self);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  const Vec3f at = memory::Ref<Vec3f>(centre);
  FView(self).centre = at;
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  memory::Ref<Vec3f>(d) = {float(FlightRound(double(at.x) - eye.x)), float(FlightRound(double(at.y) - eye.y)),
                           float(FlightRound(double(at.z) - eye.z))};
  // Normalises in place, as source and result are both d. The routine scales by an estimated
  // inverse root, so the length is only near 1, but x and y keep their ratio, which is what the
  // angle below depends on.
  kFlightNormalize(c, d, d);
  const Vec3f dir = memory::Ref<Vec3f>(d);
  ViewState& v = FView(self);
  // The direction runs from the camera to the centre. A quarter turn is added and the sum wraps to
  // 16 bits: 0x6000 + 0x4000 becomes -0x6000.
  v.orbitHeading = int16_t(Atan2Angle16(dir.x, dir.y) + 0x4000);
  v.moveStep = FlightStepFor(duration);
  v.startPitch = v.pitch;
  v.skipWord = 0;
  v.flightFlags[1] = 0;
  v.flightFlags[2] = 0;
  v.moveT = 0;
  v.ramp = 0;
  // One unit short of 0x2000, an eighth of a turn.
  v.targetPitch = 8191;
  v.radius = radius;
  v.orbitStep = yawStep;
  v.mode = 5;
}
GUEST_ROUTINE(0x19991, ViewStateStartTurnAround, Thiscall);

void ViewStateStartTrackObject(X86Context& c, uint32_t self, uint32_t object, float distance, int32_t height,
                               float duration, uint32_t targetPitch, uint32_t restoreYaw) {
  if (object == 0) return;
  kFlightSaveSnapshot(c, self);
  ViewState& v = FView(self);
  // Written after the save, so the caller's yaw replaces whatever the snapshot left in this field.
  v.snapshotYaw = int16_t(restoreYaw);
  v.trackedObject = object;
  // This move keeps the camera's starting position in centre and, below, the height in orbitStep
  // and the starting yaw in orbitHeading. ViewStateStartTurnAround fills the same fields with
  // other quantities, so their meaning depends on the mode.
  v.centre = memory::Ref<Vec3f>(core::kCameraPosition);
  v.skipWord = 0;
  v.orbitStep = height;
  v.orbitHeading = v.yaw;
  const float step = FlightStepFor(duration);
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

void ViewStateUpdateFlight(X86Context& c, uint32_t self) {
  ViewState& v = FView(self);
  double t = FlightRound(double(v.moveT) + v.moveStep);
  // Clamped so that the last step lands on the end of the curve: 0.98 + 0.05 gives 1, not 1.03.
  if (t > 1.0) t = 1.0;
  v.moveT = float(t);
  HermiteInterpolateVec3(float(t), self + offsetof(ViewState, flightEnd), self + offsetof(ViewState, flightStart),
                         self + offsetof(ViewState, endTangent), self + offsetof(ViewState, startTangent),
                         core::kCameraPosition);
  // Zero slopes at both ends ease the turn in and out: t = 0.25 gives about 0.156, t = 0.5 gives
  // 0.5.
  const float s = float(HermiteInterpolate(float(t), 0.0f, 1.0f, 0.0f, 0.0f));
  ViewState& w = FView(self);
  w.yaw = int16_t(TurnTowardsAngle16(w.targetYaw, w.startYaw, s, -1.0f, -1.0f));
  w.pitch = int16_t(TurnTowardsAngle16(w.targetPitch, w.startPitch, s, -1.0f, -1.0f));
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  kFlightPlaceCamera(c, self, eye.x, eye.y, eye.z, 0);
  // Cleared on each update, then set to 0xFFFF on a skip or 1 on arrival, so it tells how this
  // update ended.
  FView(self).skipWord = 0;
  if (FView(self).flightFlags[0] && FlightSkipRequested(c)) {
    FView(self).skipWord = 0xFFFF;
    kFlightRestoreSnapshot(c, self);
    kFlightSetMode(c, self, 1, 0);
    return;
  }
  // Read again because the test needs the position as it stands after kFlightPlaceCamera.
  const Vec3f now = memory::Ref<Vec3f>(core::kCameraPosition), start = FView(self).flightStart;
  auto near = [](float a, float b) { return std::fabs(FlightRound(double(a) - b)) < 1.0; };
  // Arrival is judged by position, not by t, and for each axis alone: 0.9 off on all three axes
  // passes, though the distance is about 1.56, while exactly 1 off on one axis does not.
  if (near(now.x, start.x) && near(now.y, start.y) && near(now.z, start.z)) {
    kFlightRestoreSnapshot(c, self);
    kFlightSetMode(c, self, 1, 0);
    FView(self).skipWord = 1;
  }
}
GUEST_ROUTINE(0x1A8D8, ViewStateUpdateFlight, Thiscall);

}  // namespace math
