// The camera's state record: construction and reset, the mode switch, the zoom presets and
// their blend, the named camera points, the snapshot around scripted moves, the save record
// and the small accessors other title code calls.

#include "title/camera/view_state.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/math/angles.h"
#include "title/math/constants.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"

namespace camera {

using animation::kAnimFrameRate;
using math::CosAngle16;
using math::SinAngle16;
using math::Vec3f;
using math::kMinusOne;

namespace {

using guest::Thiscall;

// Constructor for one array element; the iterator in ViewStateConstruct runs it for each camera
// point.
constexpr guest::EntryAddress<0x9376B, guest::Thiscall, uint32_t(uint32_t self)> kViewZeroVectorConstructor;

// Gives a reference into guest memory, so writes change the record itself.
ViewState& View(uint32_t v) { return memory::Ref<ViewState>(v); }
// Rounds one arithmetic step. The nesting in the callers fixes where rounding happens, so merging
// or reordering steps can change the last bits of a result.
double VR(const X86Context& c, double v) { return fpu::Round(c, v); }
// Does no range check: the caller has to keep i below kCameraPointCount.
uint32_t PointAddress(uint32_t self, int i) {
  return self + uint32_t(offsetof(ViewState, points) + sizeof(CameraPoint) * i);
}

// A point's name holds no terminator when it fills its 16 bytes: such names compare on
// their first 16 characters, the rest of the asked name being ignored.
bool CameraPointNameIs(X86Context& c, uint32_t self, int i, uint32_t name) {
  const uint32_t field = PointAddress(self, i) + uint32_t(offsetof(CameraPoint, name));
  guest::StackFrame frame(c);
  // The copies live on the guest stack because the compare routine takes guest addresses. The 17th
  // byte holds the terminator that a full 16-character name lacks.
  const uint32_t a = frame.Alloc(17), b = frame.Alloc(17);
  for (uint32_t k = 0; k < 16; ++k) {
    memory::Store8(a + k, memory::Load8(field + k));
    memory::Store8(b + k, memory::Load8(name + k));
    // Stops after copying the asked name's terminator, so nothing past its end is read. The names
    // still compare correctly: for a stored "door2" and an asked "door", byte 4 is '2' in one copy
    // and 0 in the other, so they differ.
    if (memory::Load8(name + k) == 0) break;
  }
  memory::Store8(a + 16, 0);
  memory::Store8(b + 16, 0);
  return crt::kStricmp(c, a, b) == 0;
}

// Returns the index of the first match, ignoring case, or -1. If two points share a name, the
// later one cannot be reached by name.
int FindCameraPoint(X86Context& c, uint32_t self, uint32_t name) {
  const int count = View(self).pointCount;
  for (int i = 0; i < count && i < kCameraPointCount; ++i)
    if (CameraPointNameIs(c, self, i, name)) return i;
  return -1;
}

}  // namespace

// Clears the record in guest memory, constructs the points, then lets the mode switch and a full
// reset fill in the working values. Returns self, as a constructor does.
uint32_t ViewStateConstruct(X86Context& c, uint32_t self) {
  ViewState& v = View(self);
  for (uint32_t k = 0; k < 48; k += 4) memory::Store32(self + k, 0);
  v.centre = {};
  v.snapshotEye = {};
  v.startTangent = {};
  v.endTangent = {};
  v.flightStart = {};
  v.flightEnd = {};
  crt::kVectorConstructorIterator(c, PointAddress(self, 0), uint32_t(sizeof(CameraPoint)), kCameraPointCount,
                                 kViewZeroVectorConstructor);
  // Mode 1 zeroes yawSpeed, which the reset below does not touch. The reset then chooses the mode
  // again, so this one may last only until that call.
  kViewStateSetMode(c, self, 1, 0);
  kViewStateReset(c, self, 1, 1, -8192);
  // Set here and not in the reset, so later resets keep whatever value it has been given.
  View(self).noSpreadScaling = 0;
  return self;
}
// Binds the function to its guest address and calling convention; the tests reach the accessors
// further down through such addresses.
GUEST_ROUTINE(0x1AB7B, ViewStateConstruct, Thiscall);

// Puts the camera into a starting state facing angle. With full set it also reloads the preset
// tables, unlocks the zoom, forgets the camera points and picks the mode; with select set it
// returns to the middle preset with no focus player. The tables have to be loaded first, because
// pitch and distance are read from them near the end.
void ViewStateReset(X86Context& c, uint32_t self, int32_t full, int32_t select, int32_t angle) {
  ViewState& v = View(self);
  if (full) {
    v.presetDistance[0] = kViewNearDistance();
    v.presetDistance[1] = kViewMiddleDistance();
    v.presetDistance[2] = kViewFarDistance();
    v.presetHeight[0] = kViewNearHeight();
    // The middle and far presets share one height, so a blend between those two leaves the height
    // as it is.
    v.presetHeight[1] = kAnimFrameRate();
    v.presetHeight[2] = kAnimFrameRate();
    v.pitchLimit[0] = kViewPitchLimit0();
    v.pitchLimit[1] = kViewPitchLimit1();
    v.pitchLimit[2] = kViewPitchLimit2();
    v.pitchLimit2[0] = kViewPitchSecondLimit0();
    v.pitchLimit2[1] = kViewPitchSecondLimit12();
    v.pitchLimit2[2] = kViewPitchSecondLimit12();
    v.presetPitch[0] = 8000;
    v.presetPitch[1] = 10000;
    v.presetPitch[2] = 12000;
    v.ceiling = kMinusOne();
    v.presetLock = 0;
    v.pointCount = 0;
    const int32_t mode = kIsInGame(c) ? 11 : 1;
    // Writes the mode directly, so the side effects of ViewStateSetMode, such as ending an
    // overlay, do not run.
    View(self).mode = mode;
  }
  ViewState& w = View(self);
  if (select) {
    w.previousPreset = 0;
    w.preset = 1;
    w.focusPlayer = -1;
  }
  w.previousPort = -1;
  w.turnDirection = 0;
  // The target equals the yaw set below and turnDirection is 0, so no turn is left pending.
  w.yawTarget = int16_t(angle);
  w.floorLift = 0;
  w.blend = 1.0f;
  w.blendTime = 0;
  w.pitchSpeed = 0;
  w.blendRate = 0;
  w.zoomReleased = 1;
  w.countPulse = 0;
  w.spread[0] = w.spread[1] = w.spread[2] = 0;
  w.focusRecheck = 0;
  w.snapCountdown = 0;
  w.flightFlags[0] = 0;
  w.holdTime = 0;
  w.byte242 = 0;
  const int32_t players = SessionPlayerCount;
  // Without a session the count comes from the ports to poll. It is kept in one byte, and the
  // follow update compares it with the current number of players.
  w.resetPlayerCount = uint8_t(players > 0 ? players : int32_t(state::ModalPortsToPoll));
  w.yaw = int16_t(angle);
  // The preset indexes the tables unchecked and must be 0 to 2. When select is 0 it is whatever
  // the record held before.
  const uint32_t preset = uint32_t(w.preset);
  const int16_t pitch = int16_t(memory::Load16(self + uint32_t(offsetof(ViewState, presetPitch)) + 2 * preset));
  w.lastPitch = pitch;
  w.pitch = pitch;
  // Comes after blend and the presets are set, since the height worked out inside depends on them.
  // With blend at 1 the previous preset no longer counts.
  kViewStateSetDistance(c, self, memory::LoadF32(self + uint32_t(offsetof(ViewState, presetDistance)) + 4 * preset));
  kViewStatePlaceCamera(c, self, 0.0f, 0.0f, 0.0f, 0);
  // Makes the next follow update jump to its focus and pitch instead of easing from the old view.
  View(self).handOver = 1;
  ScriptedCameraCaption = 0;
}
GUEST_ROUTINE(0x19B65, ViewStateReset, Thiscall);

// Switches the mode and does the work tied to entering it. The name is used in modes 2 and 3; a
// mode not listed here is just stored.
void ViewStateSetMode(X86Context& c, uint32_t self, int32_t mode, uint32_t name) {
  if (mode == 1) {
    ViewState& v = View(self);
    v.turnDirection = 0;
    v.yawSpeed = 0;
    v.pitchSpeed = 0;
    FreeCameraHold = 0;
    // The flag records that modes 8 to 10 began an overlay, so it is ended once and only if one
    // was begun. A switch from 8 to 2 leaves the flag set until mode 1 is entered.
    if (ScriptedCameraCaption) {
      ScriptedCameraCaption = 0;
      kEndOverlayAndRequestLevel(c, -1);
    }
  } else if (mode == 2 || mode == 3) {
    // A name no point has selects the free entry after the last point; with all points in
    // use there is none, and the request is ignored.
    const int found = name ? FindCameraPoint(c, self, name) : -1;
    const int count = View(self).pointCount;
    if (found < 0 && count >= kCameraPointCount) {
      log::Print(log::kError, "camera: no camera point is free for a mode %d request; ignored", int(mode));
      // Returns before the mode is stored, so the old mode and the selected point both stay in
      // force.
      return;
    }
    // With 3 points and an unknown name this selects entry 3, the one ViewStateAddCameraPoint
    // fills next.
    View(self).selectedPoint = uint8_t(found >= 0 ? found : count);
  } else if (mode == 7) {
    FreeCameraHold = 1;
  } else if (mode >= 8 && mode <= 10) {
    ScriptedCameraCaption = 1;
    kBeginOverlay(c, 0);
  }
  View(self).mode = mode;
}
GUEST_ROUTINE(0x17A3D, ViewStateSetMode, Thiscall);

bool IsStateNot123Or7(uint32_t self) {
  const int32_t mode = View(self).mode;
  return !(mode == 1 || mode == 2 || mode == 3 || mode == 7);
}
GUEST_ROUTINE(0x17665, IsStateNot123Or7, Thiscall);

// Differs from IsStateNot123Or7 at mode 7, which counts as outside here but not there.
uint32_t ViewStateIsModeOutside1To3(uint32_t self) {
  const int32_t mode = View(self).mode;
  return (mode < 1 || mode > 3) ? 1 : 0;
}
GUEST_ROUTINE(0x17969, ViewStateIsModeOutside1To3, Thiscall);

// Covers the modes for which ViewStateSetMode raises FreeCameraHold (7) or ScriptedCameraCaption
// (8 to 10).
uint32_t ViewStateIsMode7To10(uint32_t self) {
  const int32_t mode = View(self).mode;
  return (mode >= 7 && mode <= 10) ? 1 : 0;
}
GUEST_ROUTINE(0x17982, ViewStateIsMode7To10, Thiscall);

// Returns the yaw's bits unsigned, so -2 comes back as 0xFFFE.
uint16_t GetWord100(uint32_t self) { return uint16_t(View(self).yaw); }
GUEST_ROUTINE(0x1756B, GetWord100, Thiscall);

uint16_t ViewStateGetSkipWord(uint32_t self) { return View(self).skipWord; }
GUEST_ROUTINE(0x17961, ViewStateGetSkipWord, Thiscall);

int32_t ViewStateGetPreset(uint32_t self) { return View(self).preset; }
GUEST_ROUTINE(0x175AD, ViewStateGetPreset, Thiscall);

// A result of -1 means that no player is in focus, as after a reset with select.
int32_t ViewStateGetFocusPlayer(uint32_t self) { return View(self).focusPlayer; }
GUEST_ROUTINE(0x175B1, ViewStateGetFocusPlayer, Thiscall);

// Takes effect when the follow update next works out the eye distance. A full reset overwrites it
// with -1.
void ViewStateSetCeilingHeight(uint32_t self, float value) { View(self).ceiling = value; }
GUEST_ROUTINE(0x17361, ViewStateSetCeilingHeight, Thiscall);

// A change to the active preset moves the current pitch at once, without easing. The index is not
// checked and must be 0 to 2; it is also the return value.
int32_t ViewStateSetPresetPitch(uint32_t self, int32_t index, int32_t pitch) {
  memory::Store16(self + uint32_t(offsetof(ViewState, presetPitch)) + 2 * uint32_t(index), uint16_t(pitch));
  if (index == View(self).preset) View(self).pitch = int16_t(pitch);
  return index;
}
GUEST_ROUTINE(0x17372, ViewStateSetPresetPitch, Thiscall);

// For the active preset the distance and the values derived from it are updated at once. For
// another preset only the table changes, until ViewStateSetDistance next runs.
void ViewStateSetPresetDistance(X86Context& c, uint32_t self, int32_t index, float distance) {
  memory::StoreF32(self + uint32_t(offsetof(ViewState, presetDistance)) + 4 * uint32_t(index), distance);
  if (index == View(self).preset) kViewStateSetDistance(c, self, distance);
}
GUEST_ROUTINE(0x17B72, ViewStateSetPresetDistance, Thiscall);

void ViewStateSetDistance(X86Context& c, uint32_t self, float d) {
  ViewState& v = View(self);
  v.distance = d;
  const double d0 = v.presetDistance[0], d2 = v.presetDistance[2];
  // Gives 1 at the near preset and 0 at the far one: with 10 and 30, a distance of 15 gives 1 - 5
  // / 20 = 0.75. The result is not clamped, and the near and far distances must differ.
  v.normalisedDistance = float(VR(c, 1.0 - VR(c, VR(c, double(d) - d0) / VR(c, d2 - d0))));
  double b = v.blend;
  if (b > 1.0) b = 1.0;
  const uint32_t heights = self + uint32_t(offsetof(ViewState, presetHeight));
  const double hTo = memory::LoadF32(heights + 4 * uint32_t(v.preset));
  const double hFrom = memory::LoadF32(heights + 4 * uint32_t(v.previousPreset));
  // Moves from the previous preset's height to the current one by the blend: from 2 to 6 at 0.25
  // gives 3. A blend above 1 counts as 1, so the height does not overshoot.
  v.blendedHeight = float(VR(c, VR(c, VR(c, hTo - hFrom) * b) + hFrom));
}
GUEST_ROUTINE(0x17AF9, ViewStateSetDistance, Thiscall);

// Starts a blend from the current preset to the new one. Asking for the active preset changes
// nothing, so repeated calls do not restart a blend, and a locked zoom ignores the request.
void ViewStateSetPreset(uint32_t self, int32_t preset) {
  ViewState& v = View(self);
  if (v.presetLock != 0 || v.preset == preset) return;
  v.blend = 0;
  v.blendTime = 0;
  // Must come before the next line, or the blend would start from the new preset.
  v.previousPreset = v.preset;
  v.preset = preset;
  v.blendRate = kViewPresetBlendRate();
}
GUEST_ROUTINE(0x17570, ViewStateSetPreset, Thiscall);

// Forces the middle preset and holds it there until a full reset clears presetLock. The lock is
// tested first, so a second call does not overwrite previousPreset.
void ViewStateLockZoomPreset(X86Context& c, uint32_t self) {
  ViewState& v = View(self);
  if (v.presetLock != 0) return;
  const int32_t old = v.preset;
  v.presetLock = 1;
  v.previousPreset = old;
  v.preset = 1;
  // The blend starts out finished, so the middle preset applies at once.
  v.blend = 1.0f;
  v.blendTime = 0;
  const double d0 = v.presetDistance[0], d1 = v.presetDistance[1], d2 = v.presetDistance[2];
  v.normalisedDistance = float(VR(c, 1.0 - VR(c, VR(c, d1 - d0) / VR(c, d2 - d0))));
  v.blendRate = kViewPresetBlendRate();
  const double hOld = memory::LoadF32(self + uint32_t(offsetof(ViewState, presetHeight)) + 4 * uint32_t(old));
  // This is the blend formula at 1, so the old height cancels out and leaves the middle height,
  // apart from rounding.
  v.blendedHeight = float(VR(c, VR(c, double(v.presetHeight[1]) - hOld) + hOld));
}
GUEST_ROUTINE(0x17B9A, ViewStateLockZoomPreset, Thiscall);

// Returns 1 only if the blend had gone past an end and was pulled back. A step from 0.75 to
// exactly 1.0 returns 0; 1.05 is set to 1.0 and returns 1.
uint32_t ViewStateClampPresetBlend(uint32_t self) {
  ViewState& v = View(self);
  if (v.blend > 1.0f) {
    v.blend = 1.0f;
    return 1;
  }
  if (v.blend < 0.0f) {
    v.blend = 0.0f;
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(0x17685, ViewStateClampPresetBlend, Thiscall);

void ViewStateAddCameraPoint(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, int32_t angle,
                             uint32_t properties) {
  const int i = View(self).pointCount;
  if (i >= kCameraPointCount) {
    log::Print(log::kError, "camera: all %d camera points are in use; a further point is ignored", kCameraPointCount);
    return;
  }
  const uint32_t at = PointAddress(self, i);
  CameraPoint& p = memory::Ref<CameraPoint>(at);
  // Bit 0 alone, the same value ViewStateSetCameraPointAxes stores when only its first axis
  // argument is nonzero.
  p.axisBits = 1;
  p.axisValue[0] = p.axisValue[1] = p.axisValue[2] = 0;
  bool ended = false;
  for (uint32_t k = 0; k < 16; ++k) {  // strncpy: pads with zeros after the terminator
    const uint8_t ch = ended ? 0 : memory::Load8(name + k);
    ended = ended || ch == 0;
    memory::Store8(at + uint32_t(offsetof(CameraPoint, name)) + k, ch);
  }
  p.angle = int16_t(angle);
  p.position = {x, y, z};
  const int32_t lowest = core::kFindPropertyIntIn(c, properties, kCameraLowestPitchKey, 0);
  memory::Ref<CameraPoint>(at).lowestPitch = int16_t(lowest);
  const int32_t highest = core::kFindPropertyIntIn(c, properties, kCameraHighestPitchKey, 0);
  CameraPoint& q = memory::Ref<CameraPoint>(at);
  q.highestPitch = int16_t(highest);
  // Zero stands for a missing property, so a pitch given as 0 also takes the default.
  if (q.lowestPitch == 0) q.lowestPitch = 9000;
  if (q.highestPitch == 0) q.highestPitch = 15000;
  // The count goes up last, so a name search cannot find the point before it is filled in.
  View(self).pointCount = uint8_t(i + 1);
}
GUEST_ROUTINE(0x17390, ViewStateAddCameraPoint, Thiscall);

void ViewStateSetCameraPointAxes(X86Context& c, uint32_t self, uint32_t name, int32_t a, int32_t b, int32_t d) {
  const int i = FindCameraPoint(c, self, name);
  if (i < 0) return;
  // One bit per axis: nonzero a and d with b at zero give 1 + 4 = 5. An unknown name changes
  // nothing.
  View(self).points[i].axisBits = uint8_t((a != 0) + 2 * (b != 0) + 4 * (d != 0));
}
GUEST_ROUTINE(0x174B0, ViewStateSetCameraPointAxes, Thiscall);

void ViewStateSetCameraPointAxisValue(X86Context& c, uint32_t self, uint32_t name, int32_t value, int32_t axis) {
  const int i = FindCameraPoint(c, self, name);
  if (i < 0 || axis < 0 || axis > 2) return;
  // Keeps the low 8 bits of value. The axis bits are not changed, so they have to be set
  // separately.
  View(self).points[i].axisValue[axis] = uint8_t(value);
}
GUEST_ROUTINE(0x1751B, ViewStateSetCameraPointAxisValue, Thiscall);

// Holds one snapshot at a time; another save replaces it. The eye comes from the shared camera
// position, not from this record.
void ViewStateSaveSnapshot(uint32_t self) {
  ViewState& v = View(self);
  v.snapshotYaw = v.yaw;
  v.snapshotPitch = v.pitch;
  v.snapshotDistance = v.distance;
  v.snapshotMode = uint8_t(v.mode);
  v.snapshotPoint = v.selectedPoint;
  v.snapshotEye = memory::Ref<Vec3f>(core::kCameraPosition);
}
GUEST_ROUTINE(0x179D8, ViewStateSaveSnapshot, Thiscall);

void ViewStateRestoreSnapshot(X86Context& c, uint32_t self) {
  const ViewState& v = View(self);
  // Passes the saved point's name, because ViewStateSetMode selects points by name and not by
  // index. Modes other than 2 and 3 ignore it.
  const uint32_t name = PointAddress(self, v.snapshotPoint) + uint32_t(offsetof(CameraPoint, name));
  kViewStateSetMode(c, self, int8_t(v.snapshotMode), name);
  ViewState& w = View(self);
  w.yaw = w.snapshotYaw;
  w.pitch = w.snapshotPitch;
  kViewStatePlaceCamera(c, self, w.snapshotEye.x, w.snapshotEye.y, w.snapshotEye.z, 0);
  // Works out the height from the present preset and blend, which are not part of the snapshot.
  kViewStateSetDistance(c, self, View(self).snapshotDistance);
}
GUEST_ROUTINE(0x19D65, ViewStateRestoreSnapshot, Thiscall);

// Writes the eye at 0, the view matrix at 12, the angles at 76 and the zoom state from 80 on.
// ViewStateReadSaveRecord uses the same offsets, so the two must change together.
uint32_t ViewStateWriteSaveRecord(uint32_t self, uint32_t buffer) {
  const ViewState& v = View(self);
  memory::MoveInGuest(buffer, core::kCameraPosition, 12);
  // Source rows are 12 bytes apart but 16 bytes are copied, so each of the first three record rows
  // ends with the first float of the next row.
  for (uint32_t k = 0; k < 4; ++k) memory::MoveInGuest(buffer + 12 + 16 * k, core::kSceneViewMatrix + 12 * k, 16);
  memory::Store16(buffer + 76, uint16_t(v.yaw));
  memory::Store16(buffer + 78, uint16_t(v.pitch));
  memory::Store32(buffer + 80, uint32_t(v.preset));
  memory::Store32(buffer + 84, uint32_t(v.previousPreset));
  memory::StoreF32(buffer + 88, v.blend);
  memory::StoreF32(buffer + 92, v.spread[2]);
  memory::StoreF32(buffer + 96, v.distance);
  memory::Store8(buffer + 100, v.resetPlayerCount);
  return kViewSaveRecordSize;
}
GUEST_ROUTINE(0x175B9, ViewStateWriteSaveRecord, Thiscall);

uint32_t ViewStateReadSaveRecord(X86Context& c, uint32_t self, uint32_t buffer) {
  memory::MoveInGuest(core::kCameraPosition, buffer, 12);
  // The rows have to go in ascending order: each one spills 4 bytes into the next, which the
  // following copy then writes with its own first float.
  for (uint32_t k = 0; k < 4; ++k) memory::MoveInGuest(core::kSceneViewMatrix + 12 * k, buffer + 12 + 16 * k, 16);
  ViewState& v = View(self);
  v.yaw = int16_t(memory::Load16(buffer + 76));
  v.pitch = int16_t(memory::Load16(buffer + 78));
  // The presets index the preset tables: a damaged save must not reach past them.
  auto preset = [](int32_t p) {
    if (p < 0 || p > 2) log::Print(log::kError, "camera: saved zoom preset %d is out of range; clamped", int(p));
    return p < 0 ? 0 : p > 2 ? 2 : p;
  };
  v.preset = preset(int32_t(memory::Load32(buffer + 80)));
  v.previousPreset = preset(int32_t(memory::Load32(buffer + 84)));
  v.blend = memory::LoadF32(buffer + 88);
  v.spread[2] = memory::LoadF32(buffer + 92);
  // Runs after both presets and the blend are restored, since the blended height is derived from
  // them and is not saved itself.
  kViewStateSetDistance(c, self, memory::LoadF32(buffer + 96));
  View(self).resetPlayerCount = memory::Load8(buffer + 100);
  return kViewSaveRecordSize;
}
GUEST_ROUTINE(0x17EC8, ViewStateReadSaveRecord, Thiscall);

// Turns the 16-bit heading at offset 4 of the object into a unit vector in the horizontal plane;
// heading 0 gives (1, 0, 0). Returns the address of out.
uint32_t DirectionFromAngle16(X86Context& c, uint32_t object, uint32_t out) {
  const int16_t a = int16_t(memory::Load16(object + 4));
  Vec3f& v = memory::Ref<Vec3f>(out);
  v.x = float(CosAngle16(c, a));
  v.y = float(SinAngle16(c, a));
  v.z = 0;
  return out;
}
GUEST_ROUTINE(0x179A0, DirectionFromAngle16, Thiscall);

}  // namespace camera
