// The start point marker's constructor decides, from the choice state that carries from
// marker to marker, whether this one places the start points.

#include "title/world/start_point_marker.h"

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/lighting.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/state/session.h"
#include "title/world/plain_object_deletion.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kMarkerOptionKey = 0x1C4004;
constexpr uint32_t kMarkerNameKey = 0x1BA3C0;
constexpr uint32_t kMarkerPriorityKey = 0x1C3FFC;
constexpr uint32_t kMarkerTurnKey = 0x1C3FF8;
// The entry name the level was entered by (a text of the session).
constexpr uint32_t kMarkerEntryName = 0x2C2F44;
constexpr guest::ImageConstant<float, 0x1C3FF4> kMarkerDegreesA;
constexpr guest::ImageConstant<float, 0x1B8B14> kMarkerDegreesB;
constexpr guest::ImageConstant<float, 0x1B3E48> kMarkerSideDistance;
// Bit 2 of the level flag byte: the start points keep the marker's height.
constexpr uint8_t kMarkerKeepHeightBit = 4;

// The conversion of the turn: truncation, 0 outside the 32-bit range.
int32_t MarkerTruncate(double v) {
  // Both bounds are exclusive, so -2147483648.5 still truncates to the lowest int32. A NaN fails
  // the comparisons and gives 0 too.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return int32_t(v);
}

}  // namespace

// Builds the base object first, then decides whether this marker takes over; one that does not
// returns as an ordinary object and writes no shared start data. The three choice tests run in
// rising rank, so a marker meeting several ends with the highest state.
uint32_t StartPointMarker::Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                     uint32_t properties) {
  core::kGameObjectConstruct(c, self, 0, x, y, z, properties);
  core::GameObject& g = memory::Ref<core::GameObject>(self);
  g.vtable = kStartPointMarkerVtable;
  g.rectAngle = uint16_t(heading);
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200200, uint32_t(mask >> 32));
  if (StartChoiceState == 3) return self;

  const uint32_t option = core::kFindProperty(c, self, kMarkerOptionKey, 0);
  const uint32_t name = core::kFindProperty(c, self, kMarkerNameKey, 0);
  bool use = false;
  // State 1 yields to a later marker with a nonzero priority; state 2 does not.
  if (StartChoiceState <= 0 || (StartChoiceState == 1 && core::kGetPropertyInt(c, self, kMarkerPriorityKey, 0) != 0)) {
    use = true;
    StartChoiceState = 1;
  }
  // A match here also replaces an earlier state 2 marker, so the last matching one holds until
  // state 3.
  if (option != 0 && crt::kStrcmp(c, option, state::kThirdLevelName) == 0) {
    use = true;
    StartChoiceState = 2;
  }
  if (name != 0 && crt::kStrcmp(c, name, kMarkerEntryName) == 0) {
    use = true;
    StartChoiceState = 3;
  }
  if (!use) return self;

  // The remainder keeps its sign: 450 becomes 90, -30 stays -30.
  const int32_t turn = core::kFindPropertyIntIn(c, memory::Ref<core::GameObject>(self).properties, kMarkerTurnKey, 0) % 360;
  const double degrees = fpu::Round(c, fpu::Round(c, double(turn) * kMarkerDegreesA()) * kMarkerDegreesB());
  // Narrowing wraps a negative turn into the 16-bit circle: -5460 becomes 0xEAAC.
  const uint16_t d = uint16_t(MarkerTruncate(degrees));
  const uint16_t h = uint16_t(heading);
  StartViewHeading = int16_t(uint16_t(0x4000 - uint16_t(d + h)));
  const float s = kMarkerSideDistance();
  for (uint32_t k = 0; k < 2; ++k) {
    // k = 0 gives heading + 0x4000 and k = 1 heading + 0xC000, the opposite side; heading 0x4000
    // yields 0x8000 and, after wrapping, 0.
    const int32_t a = int32_t(uint16_t(h + 0x8000 * k + 0x4000));
    const math::Vec3f p = WorldPosition(c, self);
    math::Vec3f point;
    point.x = float(fpu::Round(c, fpu::Round(c, math::kCosAngle16(c, a) * s) + p.x));
    point.y = float(fpu::Round(c, fpu::Round(c, math::kSinAngle16(c, a) * s) + p.y));
    point.z = z;
    // The floor height replaces the given z, which still goes into the lookup as its input height;
    // the side distance is passed as the radius.
    if ((core::LevelSpotFlags & kMarkerKeepHeightBit) == 0)
      point.z = float(core::kFloorHeightAtSimple(c, core::FloorObjectWord, point.x, point.y, point.z, s));
    memory::Ref<math::Vec3f>(k == 0 ? kStartPointOne : kStartPointTwo) = point;
    if (k == 0)
      StartHeadingOne = int16_t(h);
    else
      StartHeadingTwo = int16_t(h);
  }
  // Moving the marker must wait until both points are done, since the loop measures from its
  // current position.
  core::kSetPosition(c, self, kStartPointOne);
  StartHeight = memory::Ref<math::Vec3f>(kStartPointOne).z;
  return self;
}
GUEST_ROUTINE(0xE25CF, StartPointMarker::Construct, Thiscall);

uint32_t StartPointMarker::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return DeletePlainObject(c, self, flags, 0);
}
GUEST_VIRTUAL(kStartPointMarkerVtable, kSlotDelete, StartPointMarker::DeletingDestructor, Thiscall);

// Returns 4, the byte size of the float stored at out. The value is the marker's own z, not
// StartHeight.
uint32_t StartPointMarker::WriteHeight(X86Context& c, uint32_t self, uint32_t out) {
  memory::StoreF32(out, WorldPosition(c, self).z);
  return 4;
}
GUEST_ROUTINE(0xE2804, StartPointMarker::WriteHeight, Thiscall);

// Counterpart of WriteHeight: the float goes to the shared StartHeight, and the marker itself is
// not touched.
uint32_t StartPointMarker::ReadStartHeight(uint32_t, uint32_t in) {
  StartHeight = memory::LoadF32(in);
  return 4;
}
GUEST_ROUTINE(0xE282E, StartPointMarker::ReadStartHeight, Thiscall);

}  // namespace world
