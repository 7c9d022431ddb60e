// Steps of the player-following camera: the yaw speed from the right stick, the automatic
// turn behind a running hero and the recentring, and the limit on one look-point step.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/camera/view_state.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/models.h"
#include "title/core/progress.h"
#include "title/math/angles.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"
#include "title/math/handles_and_floats.h"
#include "title/math/noise.h"
#include "title/math/entries.h"
#include "title/camera/entries.h"

namespace camera {

using animation::kLevelExponentScale;
using math::HermiteInterpolate;
using math::Powf;
using math::TurnDirection16;
using math::Vec3f;
using math::kContactEps;
using math::kHalf;
using math::kMinusOne;
using math::kSmallThreshold;
using math::kTinyThreshold;
using math::kTwo;

namespace {

using guest::Cdecl;

// Calls between the steps go through guest addresses, not direct C++ calls. Apart from the first,
// these are the same addresses that GUEST_ROUTINE registers below, so an address and its
// registration must change together.
constexpr guest::Entry<0x17685, guest::Thiscall, uint32_t(uint32_t self)> kFollowClampBlend;
constexpr guest::Entry<0x177B5, guest::Thiscall, int32_t(uint32_t self)> kFollowChoosePort;
constexpr guest::Entry<0x176AE, guest::Thiscall, void(uint32_t self)> kFollowRecentre;
constexpr guest::Entry<0x18717, guest::Thiscall, void(uint32_t self)> kFollowZoom;
constexpr guest::Entry<0x18A71, guest::Thiscall, void(uint32_t self)> kFollowYaw;
constexpr guest::Entry<0x1840D, guest::Thiscall, void(uint32_t self)> kFollowPitch;
constexpr guest::Entry<0x178E9, guest::Stdcall, void(uint32_t step)> kFollowClampStep;

// Bit 2 of this byte switches off both the button recentring and the yaw step.
constexpr uint32_t kFollowOptionByte = 0x2AFCDF;
constexpr uint32_t kFollowAutoTurnWord = 0x2C2EF0;
constexpr uint32_t kFollowInvertWord = 0x2C2EEC;
constexpr uint32_t kFollowTurnSetting = 0x2C2FAC;
constexpr uint32_t kFollowPlayersInPlay = 0x2C2F74;
// While this word is nonzero the shared-screen zoom holds still, unless a snap or hand-over is
// pending, and the automatic turn is off.
constexpr uint32_t kFollowHoldTimerWord = 0x2C44F4;
// While this word is nonzero the look point jumps to the focus each update, and ClampViewStep lets
// a step through unlimited.
constexpr uint32_t kFollowFrameCountdown = 0x2AE0D8;
constexpr uint32_t kFollowTurnThreshold = 0x1B4790;  // the image float the effect scripts also scale by
constexpr uint32_t kFollowHintTimers = 0x2C4480;
constexpr uint32_t kFollowHintTexts = 0x2C4440;
constexpr uint32_t kFollowSlotSize = 184;
// Angles are 16-bit with 65536 units to a full turn, so 274 units is about 1.5 degrees per update.
constexpr int32_t kFollowMaxYawSpeed = 274;
constexpr uint32_t kFollowActiveWord = 0x2C2F70;
constexpr uint32_t kFollowButtonMasks = 0x2C43D0;
constexpr int kFollowListCapacity = 2;  // the lists of players hold two numbers

// Rounds one intermediate result with the guest context. The grouping of these calls is part of
// the result: merging or reordering them can change the low bits.
double FR(const X86Context& c, double v) { return fpu::Round(c, v); }
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN fails the range test and, like a
// value beyond int32, gives 0.
int32_t FollowRoundHalfAway(double v) {
  const double r = std::round(v);
  return (r >= -2147483648.0 && r <= 2147483647.0) ? int32_t(r) : 0;
}

// Each call restarts the port's timer at 120, so a hint asked for on every update stays up. Timers
// and texts are both spaced 32 bytes per port.
void ShowFollowHint(X86Context& c, int32_t port) {
  memory::Store32(kFollowHintTimers + 32 * uint32_t(port), 120);
  const uint32_t text = kCountPlayerFlagSlots(c, port, 0);
  memory::Store32(kFollowHintTexts + 32 * uint32_t(port), text);
}

// A session count of 3 still reads two list entries, and a negative one reads none.
int FollowPlayersInPlay() { return std::clamp(int32_t(SessionPlayerCount), 0, kFollowListCapacity); }

// Gives 0 when the player's slot holds no hero, so callers must test the result before reading
// through it.
uint32_t FollowHero(int32_t player) {
  return memory::Load32(state::kPlayerSlots + kFollowSlotSize * uint32_t(player) + 0x6C);
}

// The blended distance between the previous and the current preset.
void FollowBlendDistance(X86Context& c, uint32_t self) {
  // A blend of 0 gives the previous preset's distance and 1 the current one's: from 10 to 6 at
  // blend 0.25 gives 9. Both preset numbers index the table unclamped, so they must be valid
  // before this runs.
  const ViewState& v = memory::Ref<ViewState>(self);
  const uint32_t d = self + uint32_t(offsetof(ViewState, presetDistance));
  const double from = memory::LoadF32(d + 4 * uint32_t(v.previousPreset));
  const double to = memory::LoadF32(d + 4 * uint32_t(v.preset));
  kViewStateSetDistance(c, self, float(FR(c, from + FR(c, FR(c, to - from) * v.blend))));
}

}  // namespace

// The port in control keeps it while its player still gives camera input; otherwise the ports of
// the other listed players are compared by how strongly they are used.
int32_t ViewStateChooseControllingPort(X86Context& c, uint32_t self) {
  const int32_t current = memory::Ref<ViewState>(self).previousPort;
  const int count = FollowPlayersInPlay();
  for (int i = 0; i < count; ++i) {
    // The current port can keep control just while it belongs to a listed player, so a port whose
    // player has left falls through to the comparison.
    if (kGetPlayerPort(c, memory::Load32(kFollowPlayersInPlay + 4 * i)) != current) continue;
    const uint32_t pad = kGetPadState(c, current);
    if (std::fabs(memory::LoadF32(pad + 32)) >= kHalf() || std::fabs(memory::LoadF32(pad + 36)) >= kFollowStickDeadZone() ||
        (memory::Load32(pad + 16) & 0x4000) != 0)
      return current;
  }
  // With no players the list entry read next would be stale, so the current port stays.
  if (count == 0) return current;
  int32_t result = kGetPlayerPort(c, memory::Load32(kFollowPlayersInPlay));
  double best = 0;
  for (int i = 1; i < count; ++i) {
    const int32_t port = kGetPlayerPort(c, memory::Load32(kFollowPlayersInPlay + 4 * i));
    const uint32_t pad = kGetPadState(c, port);
    double v = FR(c, std::fabs(memory::LoadF32(pad + 32)) + std::fabs(memory::LoadF32(pad + 36)));
    // A held button counts as extra deflection, so a pad with a still stick and the button down
    // can still win.
    if (memory::Load32(pad + 16) & 0x4000) v = FR(c, v + double(kHalf()));
    if (v > best) best = v, result = port;
  }
  return result;
}
GUEST_ROUTINE(0x177B5, ViewStateChooseControllingPort, guest::Thiscall);

// Starts a turn to behind the hero but does not move the yaw itself: it sets yawTarget and
// turnDirection, and ViewStateUpdateYaw carries the turn out over later updates.
void ViewStateRecentreOnButton(X86Context& c, uint32_t self) {
  const ViewState& v = memory::Ref<ViewState>(self);
  // A turn already under way is not restarted, so holding the button does not shift its target.
  if ((memory::Load8(kFollowOptionByte) & 2) != 0 || v.multiPlayer != 0 || v.turnDirection != 0) return;
  const int32_t port = v.port;
  const uint32_t pad = kGetPadState(c, port);
  if ((memory::Load32(pad + 16) & 0x8000) == 0) return;
  const double lx = memory::LoadF32(pad + 24), ly = memory::LoadF32(pad + 28);
  // The squared length is compared, so the threshold is a square too: a stick at (0.3, 0.4) counts
  // as 0.25, not 0.5. The negated test also returns on NaN.
  if (!(FR(c, FR(c, lx * lx) + FR(c, ly * ly)) < kFollowStillStick())) return;
  uint32_t hero = FollowHero(port);
  const int8_t focus = memory::Ref<ViewState>(self).focusPlayer;
  // A focusPlayer of -1 means no player qualified and must not index the slots.
  if (hero == 0 && focus >= 0) hero = FollowHero(focus);
  // A hero heading of 0x1000 gives the target 0x3000. With no hero the fixed 0xE000 is used, which
  // becomes -0x2000 when stored as a signed 16-bit angle.
  const int32_t target = hero ? 0x4000 - int16_t(memory::Load16(hero + 4)) : 0xE000;
  ViewState& w = memory::Ref<ViewState>(self);
  w.yawTarget = int16_t(target);
  w.turnDirection = TurnDirection16(w.yaw, target, 0);
}
GUEST_ROUTINE(0x176AE, ViewStateRecentreOnButton, guest::Thiscall);

// Works in one of three ways: several players zoom by their spread, a running preset change is
// advanced, or else a stick push picks the next preset. Each sets the blend between two preset
// distances.
void ViewStateUpdateZoom(X86Context& c, uint32_t self) {
  const int32_t port = memory::Ref<ViewState>(self).port;
  const uint32_t pad = kGetPadState(c, port);
  const double stickY = memory::LoadF32(pad + 36);
  const double deadZone = kFollowStickDeadZone();
  const bool deflected = std::fabs(stickY) > deadZone;
  ViewState& v = memory::Ref<ViewState>(self);
  if (v.multiPlayer) {
    if (!(memory::Load32(kFollowHoldTimerWord) != 0 && v.snapCountdown == 0 && v.handOver == 0)) {
      // The shared view always blends between these two presets: blend 1 is the distance of preset
      // 1 and blend 0 that of preset 2.
      v.preset = 1;
      v.previousPreset = 2;
      // A spread 0.25 above kFollowAutoTurnEase gives w = 0.5 and so a blend of 0.5, halfway
      // between the two distances. At or below that value w is 0, which is preset 1 alone.
      const double w = std::min(FR(c, std::max(FR(c, double(v.spread[2]) - kFollowAutoTurnEase()), 0.0) * double(kTwo())), 1.0);
      double blend = FR(c, 1.0 - w);
      // Normally the blend closes a share of the gap per update; a hand-over or snap takes the new
      // value at once.
      if (v.handOver == 0 && v.snapCountdown == 0) blend = FR(c, v.blend + FR(c, FR(c, blend - v.blend) * kFollowEase()));
      v.blend = v.blendCopy = float(blend);
      const double d2 = v.presetDistance[2], d1 = v.presetDistance[1];
      kViewStateSetDistance(c, self, float(FR(c, d2 + FR(c, FR(c, d1 - d2) * float(blend)))));
      // The stick cannot zoom here, so pushing it just brings up the hint.
      if (deflected) ShowFollowHint(c, port);
    }
  } else if (v.blendRate != 0) {
    // A preset change sets blend to 0, so this runs on the first step of the change, before blend
    // is advanced.
    if (v.blend == 0) kLimitFadeLevel(c, 100);
    ViewState& w = memory::Ref<ViewState>(self);
    // Time runs slower as floorLift grows: a lift of 1 halves the rate.
    w.blendTime = float(FR(c, w.blendTime + FR(c, double(w.blendRate) * FR(c, 1.0 - FR(c, 0.5 * w.floorLift)))));
    const float eased = float(HermiteInterpolate(c, w.blendTime, 0.0f, 1.0f, 0.5f, 0.5f));
    memory::Ref<ViewState>(self).blend = eased;
    memory::Ref<ViewState>(self).blendCopy = eased;
    // Clearing the rate ends the change, and the next update can read the stick for a new preset
    // again.
    if (kFollowClampBlend(c, self) != 0) memory::Ref<ViewState>(self).blendRate = 0;
    FollowBlendDistance(c, self);
  } else if (v.presetLock == 0 && v.playerControl != 0 &&
             (memory::Load32(pad + 12) & memory::Load32(kFollowButtonMasks + 4 * uint32_t(port))) == 0) {
    if (v.countPulse != kSmallThreshold()) {
      // While countPulse fades from 1 to 0 the blend runs from blendCopy to 1: with blendCopy 0.2
      // and a pulse of 0.5 it is 0.6. blendCopy is left alone because it is the starting point.
      v.blend = float(FR(c, v.blendCopy + FR(c, FR(c, 1.0 - v.blendCopy) * FR(c, 1.0 - v.countPulse))));
      FollowBlendDistance(c, self);
    }
    ViewState& w = memory::Ref<ViewState>(self);
    // One push moves one preset; the stick must return to the dead zone before another push
    // counts.
    if (deflected && w.zoomReleased) {
      int32_t next = -1;
      bool refused = false;
      if (stickY > deadZone) {
        // Presets run from 0 to 2. A push past either end changes nothing and shows the hint.
        if (w.preset <= 1) next = w.preset + 1; else refused = true;
      } else if (stickY < kFollowZoomOutStick()) {
        if (w.preset >= 1) next = w.preset - 1; else refused = true;
      }
      if (next >= 0) {
        w.blendTime = 0;
        w.blend = 0;
        // A nonzero rate sends the following updates into the blend branch above, which moves from
        // previousPreset to preset.
        w.blendRate = kViewPresetBlendRate();
        w.previousPreset = w.preset;
        w.preset = next;
      } else if (refused) {
        ShowFollowHint(c, port);
      }
    }
  }
  // Written whichever branch ran, so a push held through a blend must be let go before it can pick
  // another preset.
  memory::Ref<ViewState>(self).zoomReleased = deflected ? 0 : 1;
}
GUEST_ROUTINE(0x18717, ViewStateUpdateZoom, guest::Thiscall);

// One update: refresh the focus, move the look point towards it, run the stick steps, then set the
// eye back from the look point along the view direction. handOver and snapCountdown replace the
// gradual move with a jump.
void ViewStateUpdateFollow(X86Context& c, uint32_t self) {
  const int32_t players = SessionPlayerCount;
  memory::Ref<ViewState>(self).multiPlayer = players >= 2 ? 1 : 0;
  guest::StackFrame frame(c);
  const uint32_t step = frame.Alloc(12);
  memory::Ref<Vec3f>(step) = {0.0f, 0.0f, 0.0f};
  if (memory::Load32(kFollowActiveWord) == 0) {
    memory::Ref<ViewState>(self).handOver = 0;
    return;
  }
  // Zero refreshes the focus on every update, a positive value keeps the old focus while it counts
  // down, and a negative value keeps it until something else changes the field.
  if (memory::Ref<ViewState>(self).focusRecheck == 0) {
    // This return leaves handOver set, so a pending hand-over waits until there is a focus.
    if (kViewStateComputeFocus(c, self, self + uint32_t(offsetof(ViewState, focus))) == 0) return;
  } else if (memory::Ref<ViewState>(self).focusRecheck > 0) {
    --memory::Ref<ViewState>(self).focusRecheck;
  }
  ViewState& v = memory::Ref<ViewState>(self);
  const bool paused = state::PauseByte != 0;
  // A change in the number of players starts the pulse at 1. Storing the new count makes this
  // happen once per change.
  if (v.playerControl && v.resetPlayerCount != uint8_t(players) && !paused) {
    v.countPulse = 1.0f;
    v.resetPlayerCount = uint8_t(players);
  }
  bool snap = v.handOver != 0;
  if (!snap) {
    if (v.countPulse != 0 && !paused) {
      v.countPulse = float(FR(c, v.countPulse - FR(c, double(v.countPulse) * kFollowEase())));
      // The pulse loses a fraction of itself each time and would only creep towards zero, so a
      // small remainder is cut off.
      if (v.countPulse < kContactEps()) v.countPulse = 0;
    }
    if (v.snapCountdown != 0 || memory::Load32(kFollowFrameCountdown) != 0) {
      snap = true;
    } else if (v.playerControl) {
      // Right after a change of players h is near 0 and the look point barely moves; it gathers
      // pace as the pulse fades.
      const double h = FR(c, 1.0 - v.countPulse);
      const double kxy = kFollowLookRate();
      const double kz = v.blendRate != 0 ? double(kFollowLookRiseBlending()) : double(kFollowLookRise());
      double sx = FR(c, FR(c, FR(c, double(v.focus.x) - v.look.x) * h) * kxy);
      double sy = FR(c, FR(c, FR(c, double(v.focus.y) - v.look.y) * h) * kxy);
      double sz = FR(c, FR(c, FR(c, double(v.focus.z) - v.look.z) * h) * kz);
      if (v.multiPlayer && v.noSpreadScaling == 0) {
        // The step shrinks as the heroes spread out, and stops altogether once either screen
        // spread reaches its limit.
        const double f = FR(c, std::max(FR(c, double(kFollowStickDeadZone()) - v.spread[0]), 0.0) *
                            std::max(FR(c, double(kFollowSpreadLimit()) - v.spread[1]), 0.0));
        double a[3];
        // The step is turned into view axes, scaled, and turned back by the transpose below. The
        // matrix is read as three rows of 12 bytes.
        for (int k = 0; k < 3; ++k) {
          const uint32_t col = core::kSceneViewMatrix + 4 * uint32_t(k);
          a[k] = FR(c, FR(c, FR(c, FR(c, sx * memory::LoadF32(col)) + FR(c, sy * memory::LoadF32(col + 12))) +
                       FR(c, sz * memory::LoadF32(col + 24))) * f);
        }
        double r[3] = {0, 0, 0};
        for (int row = 0; row < 3; ++row)
          for (int k = 0; k < 3; ++k)
            r[row] = FR(c, r[row] + FR(c, a[k] * memory::LoadF32(core::kSceneViewMatrix + 12 * uint32_t(row) + 4 * uint32_t(k))));
        sx = r[0], sy = r[1], sz = r[2];
      }
      memory::Ref<Vec3f>(step) = {float(sx), float(sy), float(sz)};
      // The limit works in place on guest memory, so the step must be stored before the call and
      // read back after it.
      kFollowClampStep(c, step);
      ViewState& w = memory::Ref<ViewState>(self);
      const Vec3f s3 = memory::Ref<Vec3f>(step);
      w.look = {float(FR(c, double(w.look.x) + s3.x)), float(FR(c, double(w.look.y) + s3.y)), float(FR(c, double(w.look.z) + s3.z))};
      // Must come before the port is chosen, since ViewStateChooseControllingPort reads
      // previousPort as the port now in control.
      w.previousPort = w.port;
      const int32_t port = kFollowChoosePort(c, self);
      memory::Ref<ViewState>(self).port = port;
      if (memory::Ref<ViewState>(self).playerControl) {
        // The order matters: recentring sets the turn that the yaw step carries out in the same
        // update, and the zoom step settles the preset and blend that yaw and pitch read.
        kFollowRecentre(c, self);
        kFollowZoom(c, self);
        kFollowYaw(c, self);
        kFollowPitch(c, self);
      }
    }
  }
  if (snap) {
    // A snap runs the zoom but skips the port choice, recentring and yaw; the pitch follows
    // further down for a hand-over.
    memory::Ref<ViewState>(self).look = memory::Ref<ViewState>(self).focus;
    kFollowZoom(c, self);
  }
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  kViewStatePlaceCamera(c, self, eye.x, eye.y, eye.z, 0);
  const uint32_t m = core::kSceneViewMatrix;
  // The third column of the view matrix, the direction along which view depth grows.
  const Vec3f ahead = {memory::LoadF32(m + 8), memory::LoadF32(m + 20), memory::LoadF32(m + 32)};
  double distance = memory::Ref<ViewState>(self).distance;
  const float ceiling = memory::Ref<ViewState>(self).ceiling;
  // A ceiling equal to kMinusOne means there is none.
  if (ceiling != kMinusOne()) {
    const uint32_t back = frame.Alloc(12), plane = frame.Alloc(12), down = frame.Alloc(12);
    memory::Ref<Vec3f>(back) = {-ahead.x, -ahead.y, -ahead.z};
    memory::Ref<Vec3f>(plane) = {0.0f, 0.0f, ceiling};
    memory::Ref<Vec3f>(down) = {0.0f, 0.0f, kMinusOne()};
    // A ray runs from the look point back towards the eye, and the eye stops where it meets the
    // ceiling. With the look point at height 2, a ceiling at 5 and ahead.z of -0.6, the ray meets
    // it at 5, so a distance of 8 is cut to 5.
    const double t = math::kRayPlaneIntersect(c, self + uint32_t(offsetof(ViewState, look)), back, plane, down);
    distance = std::min(t, distance);
  }
  const Vec3f look = memory::Ref<ViewState>(self).look;
  const Vec3f placed = {float(FR(c, look.x - FR(c, ahead.x * distance))), float(FR(c, look.y - FR(c, ahead.y * distance))),
                        float(FR(c, look.z - FR(c, ahead.z * distance)))};
  memory::Ref<Vec3f>(core::kCameraPosition) = placed;
  kViewStatePlaceCamera(c, self, placed.x, placed.y, placed.z, 0);
  // Must run before handOver is cleared below, because the flag makes the pitch step take its
  // target at once.
  if (memory::Ref<ViewState>(self).handOver != 0) kFollowPitch(c, self);
  ViewState& w = memory::Ref<ViewState>(self);
  w.handOver = 0;
  if (w.snapCountdown > 0) --w.snapCountdown;
}
GUEST_ROUTINE(0x19DD9, ViewStateUpdateFollow, guest::Thiscall);

// Eases the pitch towards the preset's angle, raised when the eye is near a path edge, and leaves
// that nearness in floorLift, which slows the zoom's preset change.
void ViewStateUpdatePitch(X86Context& c, uint32_t self) {
  const Vec3f eye = memory::Ref<Vec3f>(core::kCameraPosition);
  kViewStatePlaceCamera(c, self, eye.x, eye.y, eye.z, 0);
  guest::StackFrame frame(c);
  const uint32_t ahead = frame.Alloc(12), normal = frame.Alloc(12);
  const uint32_t view = core::kSceneViewMatrix;
  memory::Ref<Vec3f>(ahead) = {memory::LoadF32(view + 8), memory::LoadF32(view + 20), 0.0f};
  const Vec3f a0 = memory::Ref<Vec3f>(ahead);
  // Looking straight up or down leaves no ground direction, and normalizing a zero vector would
  // divide by zero.
  if (std::fabs(a0.x) > kTinyThreshold() || std::fabs(a0.y) > kTinyThreshold()) math::kVec3fNormalize(c, ahead, ahead);
  memory::Ref<Vec3f>(normal) = {0.0f, 0.0f, 0.0f};
  const double w = kNearestPathEdge(c, core::kCameraPosition, kFollowProbeRadius(), normal, kFollowProbeDirection);
  const Vec3f n = memory::Ref<Vec3f>(normal), a = memory::Ref<Vec3f>(ahead);
  const double dot = FR(c, FR(c, FR(c, double(n.x) * a.x) + FR(c, double(n.y) * a.y)) + FR(c, double(n.z) * a.z));
  // s is 1 when the view faces straight against the edge's normal and 0 when it is square to it or
  // faces along it.
  const double s = std::max(-dot, 0.0);
  const double q = std::min(FR(c, FR(c, 1.0 - s) + 0.5), 1.0);
  // A result outside 0 to 1 counts as no edge. With w = 0.25 and s = 1, q is 0.5 and f is 0.75 *
  // 0.5 = 0.375.
  const double f = (w >= 0.0 && w <= 1.0) ? FR(c, FR(c, 1.0 - w) * q) : 0.0;
  ViewState& v = memory::Ref<ViewState>(self);
  v.floorLift = float(f);
  double target = v.presetPitch[std::clamp(v.preset, 0, 2)];
  if (v.blend != 0) {
    const double from = v.presetPitch[std::clamp(v.previousPreset, 0, 2)];
    target = FR(c, from + FR(c, FR(c, target - from) * v.blend));
  }
  // The lift pulls the target towards 17383: from 4383 at f = 0.5 it becomes 10883. At f = 1 it
  // would pass a quarter turn, so the next line caps it at 16383.
  int32_t r = fpu::Truncate(FR(c, target + FR(c, FR(c, 17383.0 - target) * f)));
  r = std::min(r, 0x3FFF);
  // A falling target is averaged with the last pitch, so the view sinks gradually: 1000 and 800
  // give 900. A rising target is taken as it is.
  if (r < v.lastPitch) r = fpu::Truncate(FR(c, FR(c, FR(c, double(v.lastPitch) + r) + 1.0) * 0.5));
  int32_t pitch = v.pitch;
  if (v.handOver != 0) {
    v.pitchSpeed = 0;
    pitch = r;
  } else {
    const int preset = std::clamp(v.preset, 0, 2);
    // Half of the last speed carries over, which smooths starts and stops.
    double speed = FR(c, FR(c, double(r - v.pitch) * core::kModelDrawScaleFactor()) + FR(c, 0.5 * v.pitchSpeed));
    if (v.multiPlayer) {
      const double sp = v.spread[2];
      speed = FR(c, speed * FR(c, 0.5 - FR(c, FR(c, sp * sp) * sp)));
    }
    // Being near an edge widens the upper speed limit. The lower limit is applied afterwards, so
    // it wins if the two ever cross.
    speed = std::min(speed, FR(c, FR(c, FR(c, f * double(kFreeFlatSpeed())) + 1.0) * v.pitchLimit[preset]));
    speed = std::max(speed, double(v.pitchLimit2[preset]));
    // An upward speed is also held to a share of the room left below kFollowPitchTop, so the pitch
    // slows as it nears the top.
    if (speed > 0) speed = std::min(speed, FR(c, FR(c, double(kFollowPitchTop()) - v.pitch) * kFollowPitchTopRate()));
    v.pitchSpeed = float(speed);
    const int32_t before = v.pitch;
    pitch = before + fpu::Truncate(v.pitchSpeed);
    // A step that reaches or passes the target stops on it: from 100 towards 110 at speed 15 the
    // pitch becomes 110, not 115.
    if ((before < r && pitch >= r) || (before > r && pitch <= r)) {
      pitch = r;
      v.pitchSpeed = 0;
    }
  }
  v.lastPitch = int16_t(pitch);
  v.pitch = int16_t(pitch);
}
GUEST_ROUTINE(0x1840D, ViewStateUpdatePitch, guest::Thiscall);

// The yaw speed comes from the right stick, from the automatic turn behind a running hero, or from
// a recentring under way; it is then limited and added to the yaw. With none of them acting, the
// speed dies away.
void ViewStateUpdateYaw(X86Context& c, uint32_t self) {
  ViewState& v0 = memory::Ref<ViewState>(self);
  if ((memory::Load8(kFollowOptionByte) & 2) != 0 || v0.blendRate != kSmallThreshold()) return;
  const int32_t port = v0.port;
  const uint32_t pad = kGetPadState(c, port);
  const float rightX = memory::LoadF32(pad + 32);
  // The magnitude drives the thresholds and the curve; the stick's sign is put back further down.
  double x = std::fabs(rightX);
  ViewState& v = memory::Ref<ViewState>(self);
  if (v.preset == 0) x = FR(c, x * double(kFollowPreset0TurnScale()));
  const int32_t players = SessionPlayerCount;
  bool applied = false, refused = false;
  if (v.turnDirection == 0) {
    if (x > memory::LoadF32(kFollowTurnThreshold)) {
      applied = true;
      if (players > 2) {
        refused = true;
      } else if (players == 2 && v.spread[2] > kFollowSpreadLimit()) {
        v.yawSpeed = fpu::Truncate(FR(c, double(v.yawSpeed) * kFollowTurnExponent()));
        refused = true;
      } else {
        const double r = Powf(float(x), kFollowTurnExponent());
        double n = FR(c, FR(c, double(kFollowTurnSpeed()) * memory::LoadF32(kFollowTurnSetting)) * r);
        if (rightX < 0) n = -n;
        if (memory::Load32(kFollowInvertWord) != 0) n = -n;
        ViewState& w = memory::Ref<ViewState>(self);
        const double s = w.yawSpeed;
        // The speed covers a share of the gap to the wanted speed, so the turn builds up over
        // several updates.
        w.yawSpeed = int16_t(fpu::Truncate(FR(c, s + FR(c, FR(c, n - s) * kLevelExponentScale()))));
      }
    } else if (memory::Load32(kFollowAutoTurnWord) != 0 && v.preset == 0 && v.multiPlayer == 0 && v.blend == 1.0f &&
               memory::Load32(kFollowHoldTimerWord) == 0 && players > 0) {
      const uint32_t player = memory::Load32(kFollowPlayersInPlay);
      const uint32_t hero = memory::Load32(state::kPlayerSlots + kFollowSlotSize * player + 0x6C);
      if (hero != 0) {
        applied = true;
        // A hero heading of 0x1000 gives the target 0x2FFF.
        const int32_t target = 0x3FFF - int16_t(memory::Load16(hero + 4));
        guest::StackFrame frame(c);
        const uint32_t diff = frame.Alloc(4);
        const int32_t d = TurnDirection16(v.yaw, target, diff);
        // k grows with the angle still to turn and stops at 1; the power below makes small
        // differences turn the view very gently.
        const double k = std::min(FR(c, double(int32_t(memory::Load32(diff))) * kFollowAutoTurnScale()), 1.0);
        const int32_t m = fpu::Truncate(FR(c, FR(c, double(kFollowAutoTurnSpeed()) * d) * Powf(float(k), kTwo())));
        const double lx = memory::LoadF32(pad + 24), ly = memory::LoadF32(pad + 28);
        const double len = std::sqrt(FR(c, FR(c, lx * lx) + FR(c, ly * ly)));
        // Scaled by the left stick's length, so with that stick at rest the wanted speed is 0.
        const int32_t vv = fpu::Truncate(FR(c, m * len));
        ViewState& w = memory::Ref<ViewState>(self);
        const double s = w.yawSpeed;
        w.yawSpeed = fpu::Truncate(FR(c, s + FR(c, FR(c, vv - s) * kFollowAutoTurnEase())));
      }
    }
  } else {
    applied = true;
    guest::StackFrame frame(c);
    const uint32_t diff = frame.Alloc(4);
    TurnDirection16(v.yaw, v.yawTarget, diff);
    ViewState& w = memory::Ref<ViewState>(self);
    // Within 1000 units of the target, about 5.5 degrees, the turn slows down; farther away it
    // speeds up.
    if (int32_t(memory::Load32(diff)) < 1000) {
      w.yawSpeed = FollowRoundHalfAway(FR(c, double(w.yawSpeed) * kFollowRecentreEase()));
      if (w.yawSpeed < 50) w.turnDirection = 0;
    } else {
      // With a direction of 1, a turn from rest reaches the 274 limit on its twelfth update (12 *
      // 24 = 288, then clamped).
      w.yawSpeed += w.turnDirection * 24;
    }
  }
  ViewState& w = memory::Ref<ViewState>(self);
  w.yawSpeed = std::clamp(w.yawSpeed, -kFollowMaxYawSpeed, kFollowMaxYawSpeed);
  if (!applied && w.yawSpeed != 0) {
    w.yawSpeed -= fpu::Truncate(FR(c, double(w.yawSpeed) * core::kModelDrawScaleFactor()));
    // Truncation can make the reduction 0 for a small speed, which would leave the view drifting,
    // so speeds under 20 are stopped.
    if (std::abs(w.yawSpeed) < 20) w.yawSpeed = 0;
  }
  if (refused && x > 0.5) ShowFollowHint(c, port);
  ViewState& z = memory::Ref<ViewState>(self);
  // The sum wraps through 16 bits, as the angle does: 32700 + 100 becomes -32736.
  z.yaw = int16_t(uint16_t(z.yaw + z.yawSpeed));
}
GUEST_ROUTINE(0x18A71, ViewStateUpdateYaw, guest::Thiscall);

// Limits each axis of the step in place, so a long diagonal step can change direction as well as
// length. Height has its own fixed limit of 1 per update.
void ClampViewStep(uint32_t step) {
  if (memory::Load32(kFollowFrameCountdown) != 0) return;
  Vec3f& s = memory::Ref<Vec3f>(step);
  const float lo = kFollowStepMin(), hi = kFollowStepMax();
  s.x = std::clamp(s.x, lo, hi);
  s.y = std::clamp(s.y, lo, hi);
  s.z = std::clamp(s.z, -1.0f, 1.0f);
}
GUEST_ROUTINE(0x178E9, ClampViewStep, guest::Stdcall);

}  // namespace camera
