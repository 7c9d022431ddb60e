#pragma once
// The title's one camera: its state record, the zoom presets, the named camera points that
// level scripts define, the snapshot around scripted moves and the 101-byte save record.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/animation/animation.h"
#include "title/core/object_system.h"
#include "title/math/vector.h"
#include "title/state/session.h"

namespace camera {

#pragma pack(push, 1)
struct CameraPoint {
  math::Vec3f position;
  int16_t lowestPitch;   // 9000 unless the point's properties give one
  int16_t highestPitch;  // 15000 unless the point's properties give one
  int16_t angle;
  uint8_t axisValue[3];
  uint8_t axisBits;  // bit n: axis n is used
  char name[16];     // no terminator when the name fills the field
  uint8_t pad38[2];
};
static_assert(sizeof(CameraPoint) == 40);
static_assert(offsetof(CameraPoint, axisValue) == 18 && offsetof(CameraPoint, name) == 22);

inline constexpr int kCameraPointCount = 75;

struct ViewState {
  uint8_t zero0[24];
  math::Vec3f focus;
  math::Vec3f look;
  uint8_t pad48[4];
  int32_t mode;
  int32_t turnDirection;
  int32_t yawSpeed;
  int32_t port;
  int32_t previousPort;
  int32_t handOver;
  int32_t presetLock;
  int32_t preset;
  int32_t previousPreset;
  int32_t zoomReleased;
  int32_t playerControl;
  uint8_t pad96[4];
  int16_t yaw;
  int16_t pitch;
  int16_t presetPitch[3];
  int16_t lastPitch;
  uint8_t pad112[8];
  int16_t yawTarget;
  uint8_t pad122[2];
  float distance;
  float blend;
  float blendCopy;
  float pitchSpeed;
  float blendRate;
  float blendTime;
  float ceiling;
  uint8_t pad152[8];
  float presetDistance[3];
  float presetHeight[3];
  float countPulse;
  float spread[3];
  float normalisedDistance;
  float pitchLimit[3];
  float pitchLimit2[3];
  uint8_t pad228[8];
  float blendedHeight;
  uint8_t multiPlayer;
  int8_t focusPlayer;
  uint8_t byte242;
  uint8_t noSpreadScaling;
  int16_t orbitHeading;
  uint8_t pad246[2];
  math::Vec3f centre;
  int32_t orbitStep;
  float radius;
  uint32_t trackedObject;
  uint8_t flightFlags[3];
  uint8_t pad275;
  float floorLift;
  float moveT;
  float moveStep;
  float ramp;
  float holdTime;
  int16_t snapshotYaw;
  int16_t snapshotPitch;
  int16_t targetYaw;
  int16_t targetPitch;
  int16_t startYaw;
  int16_t startPitch;
  uint16_t skipWord;
  uint8_t pad310[2];
  float snapshotDistance;
  uint8_t snapshotMode;
  uint8_t snapshotPoint;
  int8_t focusRecheck;
  uint8_t snapCountdown;
  uint8_t resetPlayerCount;
  uint8_t pad321[3];
  math::Vec3f snapshotEye;
  math::Vec3f startTangent;
  math::Vec3f endTangent;
  math::Vec3f flightStart;
  math::Vec3f flightEnd;
  CameraPoint points[kCameraPointCount];
  uint8_t pointCount;
  uint8_t selectedPoint;
  uint8_t pad3386[2];
};
#pragma pack(pop)
static_assert(sizeof(ViewState) == 3388);
static_assert(offsetof(ViewState, mode) == 52 && offsetof(ViewState, playerControl) == 92);
static_assert(offsetof(ViewState, yaw) == 100 && offsetof(ViewState, lastPitch) == 110);
static_assert(offsetof(ViewState, yawTarget) == 120 && offsetof(ViewState, ceiling) == 148);
static_assert(offsetof(ViewState, presetDistance) == 160 && offsetof(ViewState, countPulse) == 184);
static_assert(offsetof(ViewState, pitchLimit2) == 216 && offsetof(ViewState, blendedHeight) == 236);
static_assert(offsetof(ViewState, orbitHeading) == 244 && offsetof(ViewState, centre) == 248);
static_assert(offsetof(ViewState, flightFlags) == 272 && offsetof(ViewState, holdTime) == 292);
static_assert(offsetof(ViewState, skipWord) == 308 && offsetof(ViewState, snapshotDistance) == 312);
static_assert(offsetof(ViewState, resetPlayerCount) == 320 && offsetof(ViewState, snapshotEye) == 324);
static_assert(offsetof(ViewState, flightEnd) == 372 && offsetof(ViewState, points) == 384);
static_assert(offsetof(ViewState, pointCount) == 3384 && offsetof(ViewState, selectedPoint) == 3385);

inline constexpr uint32_t kViewSaveRecordSize = 101;

// Preset distances and heights (the middle and far heights share the animation frame rate's
// word, kAnimFrameRate), the pitch-step limits and the blend rate of the image.
GUEST_IMAGE_VALUE(float, kViewNearDistance, 0x1B4A7C);
GUEST_IMAGE_VALUE(float, kViewMiddleDistance, 0x1B4A78);
GUEST_IMAGE_VALUE(float, kViewFarDistance, 0x1B49F8);
GUEST_IMAGE_VALUE(float, kViewNearHeight, 0x1B4A74);
GUEST_IMAGE_VALUE(float, kViewPitchLimit0, 0x1B4A70);
GUEST_IMAGE_VALUE(float, kViewPitchLimit1, 0x1B4A6C);
GUEST_IMAGE_VALUE(float, kViewPitchLimit2, 0x1B4A68);
GUEST_IMAGE_VALUE(float, kViewPitchSecondLimit0, 0x1B4A64);
GUEST_IMAGE_VALUE(float, kViewPitchSecondLimit12, 0x1B4A60);
GUEST_IMAGE_VALUE(float, kViewPresetBlendRate, 0x1B49B8);

// Keys of a camera point's pitch properties (image strings).
inline constexpr uint32_t kCameraLowestPitchKey = 0x1B49AC;
inline constexpr uint32_t kCameraHighestPitchKey = 0x1B49A0;

// Rates and steps of the free and idle cameras (image values).
using core::kFreeTurnRate;  // declared with the game objects' constants
GUEST_IMAGE_VALUE(float, kFreePitchRate, 0x1B49EC);
GUEST_IMAGE_VALUE(float, kFreeYawRate10, 0x1B49E4);
GUEST_IMAGE_VALUE(float, kFreeRiseSpeed, 0x1B49F0);
GUEST_IMAGE_VALUE(float, kFreeFlatSpeed, 0x1B49F4);
GUEST_IMAGE_VALUE(float, kFreeUpStep, 0x1B4A00);
GUEST_IMAGE_VALUE(float, kFreeDownStep, 0x1B49FC);
GUEST_IMAGE_VALUE(float, kIdlePitchSwing, 0x1B4A5C);
using core::kIdleRadius;  // declared with the game objects' constants
GUEST_IMAGE_VALUE(float, kIdleRadiusSwing, 0x1B4A58);

// Scale from the widest ground distance between two heroes to the hand-over spread (image).
GUEST_IMAGE_VALUE(float, kFocusSpreadScale, 0x1B4A44);

GUEST_GLOBAL(uint8_t, ScriptedCameraCaption, 0x2ADB54);
GUEST_GLOBAL(uint8_t, FreeCameraHold, 0x2ADB55);
using state::SessionPlayerCount;  // declared with the session's words

}  // namespace camera

namespace camera {

// Rates and limits of the following camera's turn and look-point step (image values).
GUEST_IMAGE_VALUE(float, kFollowPreset0TurnScale, 0x1B4A3C);
GUEST_IMAGE_VALUE(float, kFollowTurnExponent, 0x1B4A34);
GUEST_IMAGE_VALUE(float, kFollowTurnSpeed, 0x1B4A30);
GUEST_IMAGE_VALUE(float, kFollowAutoTurnScale, 0x1B4A2C);
GUEST_IMAGE_VALUE(float, kFollowAutoTurnSpeed, 0x1B4A28);
GUEST_IMAGE_VALUE(float, kFollowAutoTurnEase, 0x1B4A24);
GUEST_IMAGE_VALUE(float, kFollowRecentreEase, 0x1B49BC);
GUEST_IMAGE_VALUE(float, kFollowSpreadLimit, 0x1B4A38);
GUEST_IMAGE_VALUE(float, kFollowStepMin, 0x1B49D4);
GUEST_IMAGE_VALUE(float, kFollowStepMax, 0x1B49D8);

}  // namespace camera

namespace camera {

// Dead zones and rates of the following camera's zoom and port choice (image values).
GUEST_IMAGE_VALUE(float, kFollowStickDeadZone, 0x1B49D0);
GUEST_IMAGE_VALUE(float, kFollowStillStick, 0x1B49CC);
GUEST_IMAGE_VALUE(float, kFollowZoomOutStick, 0x1B4A1C);
GUEST_IMAGE_VALUE(float, kFollowEase, 0x1B4A20);

}  // namespace camera

namespace camera {

// The following camera's pitch step: floor probe radius and direction, pitch rate limits.
GUEST_IMAGE_VALUE(float, kFollowProbeRadius, 0x1B478C);
// The probe direction is three image floats whose last is the tiny threshold (kTinyThreshold).
inline constexpr uint32_t kFollowProbeDirection = 0x1B4A10;
GUEST_IMAGE_VALUE(float, kFollowPitchTop, 0x1B4A08);
GUEST_IMAGE_VALUE(float, kFollowPitchTopRate, 0x1B4A04);

}  // namespace camera

namespace camera {

// The following camera's look-point step rates (image values).
GUEST_IMAGE_VALUE(float, kFollowLookRate, 0x1B4A80);
GUEST_IMAGE_VALUE(float, kFollowLookRiseBlending, 0x1B4A84);
GUEST_IMAGE_VALUE(float, kFollowLookRise, 0x1B4A88);

// The scripted camera moves' per-frame steps (modes 4 to 6) and their letterbox bars.
void DrawLetterboxBars(X86Context& c);
// Modes 2 and 3: the camera stands at the selected camera point (3: moved along its axes).
void UpdateAtCameraPoint(X86Context& c, uint32_t self);
void UpdateAtCameraPointAxes(X86Context& c, uint32_t self);
// The camera-point pitch curve of mode 3.
GUEST_IMAGE_VALUE(float, kPointPitchScale, 0x1B4A50);
GUEST_IMAGE_VALUE(float, kPointPitchFactor, 0x1B4A48);
GUEST_IMAGE_VALUE(float, kPointPitchAngleFactor, 0x1B4A4C);
void UpdateFlightOutbound(X86Context& c, uint32_t self);
void ViewStateUpdateFlight(X86Context& c, uint32_t self);
void UpdateTurnAround(X86Context& c, uint32_t self);
void UpdateTrackObject(X86Context& c, uint32_t self);

}  // namespace camera
