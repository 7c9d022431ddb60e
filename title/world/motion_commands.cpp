// Script commands that push an object along its heading, relink an object to what its link
// member holds and throw the held object, and measure gaps, heading offsets and elevations
// between two objects for the script's decisions. Angles are 16-bit turns; the angle results
// are scaled into the scripts' unit by constants of the image.
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/object_transforms.h"
#include "title/world/sector_tests.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using math::Vec3f;

// Called below with object 0, which turns the comparison into a test for whether the handle holds
// anything.
constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kMotionCmdHandleDiffers;

constexpr guest::ImageConstant<float, 0x1B3D48> kMotionCmdPushLift;
constexpr guest::ImageConstant<float, 0x1B47B0> kMotionCmdThrowLift;
constexpr guest::ImageConstant<float, 0x1B4990> kMotionCmdAimHeight;
constexpr guest::ImageConstant<float, 0x1BD138> kMotionCmdThrowSpeed;
constexpr guest::ImageConstant<float, 0x1BD134> kMotionCmdHeadingScale;
constexpr guest::ImageConstant<float, 0x1C1C40> kMotionCmdElevationScale;
constexpr guest::ImageConstant<float, 0x1B4A74> kMotionCmdElevationUnit;

// Angles count 0x10000 to a full turn, so this is 90 degrees.
constexpr int32_t kMotionCmdQuarterTurn = 0x4000;
// Motion member slots: set the velocity (owner, vector), write it out (vector).
constexpr uint32_t kMotionSetVelocity = 4, kMotionVelocity = 5;
// Link member slots.
constexpr uint32_t kLinkHandle = 2, kLinkAttach = 3, kLinkRelease = 4, kLinkActive = 6;

// The slot's 16-bit result is widened without a sign, giving 0 to 65535. Differences taken from it
// can be negative or exceed half a turn, and the callers wrap them as they need.
int32_t MotionCmdHeading(X86Context& c, uint32_t object) {
  return int32_t(WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading));
}
uint32_t LinkOf(X86Context& c, uint32_t object) { return WorldMember(c, object, kSlotLink); }
// Returns the handle, not the object in it; callers resolve it with kObjectHandleGet.
uint32_t LinkHandle(X86Context& c, uint32_t object) { return WorldMember(c, LinkOf(c, object), kLinkHandle); }
bool LinkActive(X86Context& c, uint32_t object) {
  // Any nonzero byte counts as active, so the answer must not be compared with 1.
  return WorldSlot<uint8_t(uint32_t)>(c, LinkOf(c, object), kLinkActive) != 0;
}
bool HandleHolds(X86Context& c, uint32_t handle) { return kMotionCmdHandleDiffers(c, handle, 0); }
// The slot belongs to the motion member, yet it also takes the owning object as its first
// argument. The vector is a guest address that must stay valid during the call.
void SetVelocity(X86Context& c, uint32_t object, uint32_t vector) {
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotMotion), kMotionSetVelocity, object,
                                                vector);
}
// The planar direction from a to b as a 16-bit angle.
int32_t DirectionTo(X86Context& c, uint32_t a, uint32_t b) {
  // Height plays no part. From (3, 4) to (3, 9) the differences are dy = 5 and dx = 0, which is a
  // quarter turn, 0x4000. The arctangent takes dy first.
  const Vec3f p = WorldPosition(c, a), q = WorldPosition(c, b);
  const float dy = float(fpu::Round(c, double(q.y) - p.y));
  const float dx = float(fpu::Round(c, double(q.x) - p.x));
  return int32_t(math::kAtan2Angle16(c, dy, dx));
}
// The product is truncated toward zero, not rounded to nearest: 53248 x 0.3 = 15974.4 gives 15974.
uint32_t ScaledAngle(X86Context& c, int32_t angle, double scale) {
  return uint32_t(WorldTruncate32(fpu::Round(c, double(angle) * scale)));
}

}  // namespace

// Adds a push to the object's present velocity. Arguments 2 to 4 are signed whole numbers: the
// amount along the heading, the amount a quarter turn below the heading, and the extra upward
// speed. A zero object is ignored, and the answer is 0 either way.
uint32_t ScriptCmdPushObject(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const double f = float(int32_t(CommandArg(block, 2)));
  const double g = float(int32_t(CommandArg(block, 3)));
  const double u = float(int32_t(CommandArg(block, 4)));
  const double k = kMotionCmdPushLift();
  // Every sine and cosine takes a fresh heading.
  const double cosH = math::kCosAngle16(c, MotionCmdHeading(c, object));
  // Subtracting a quarter turn gives the sideways axis. With heading 0 it points along negative y,
  // so a positive third argument pushes that way.
  const double cosSide = math::kCosAngle16(c, MotionCmdHeading(c, object) - kMotionCmdQuarterTurn);
  const double sinH = math::kSinAngle16(c, MotionCmdHeading(c, object));
  const double sinSide = math::kSinAngle16(c, MotionCmdHeading(c, object) - kMotionCmdQuarterTurn);
  const float vx = float(fpu::Round(c, fpu::Round(c, f * cosH) + fpu::Round(c, g * cosSide)));
  const float vy = float(fpu::Round(c, fpu::Round(c, f * sinH) + fpu::Round(c, g * sinSide)));
  // Both planar amounts also feed the vertical speed with their signs, so a backward push presses
  // down. With a lift of 0.5, f = -6, g = 4 and u = 7 this is 7 - 3 + 2 = 6.
  const float vz = float(fpu::Round(c, fpu::Round(c, u + fpu::Round(c, f * k)) + fpu::Round(c, g * k)));
  guest::StackFrame frame(c);
  // Guest calls take these vectors by guest address, so they live in a guest stack frame that
  // lasts until the function returns.
  const uint32_t scratch = frame.Alloc(12), sum = frame.Alloc(12);
  const uint32_t current =
      WorldSlot<uint32_t(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotMotion), kMotionVelocity, scratch);
  // Read through the address the slot returned, not through scratch directly, and copied before
  // the sum is written.
  const Vec3f v = memory::Ref<Vec3f>(current);
  memory::Ref<Vec3f>(sum) = {float(fpu::Round(c, double(v.x) + vx)), float(fpu::Round(c, double(v.y) + vy)),
                             float(fpu::Round(c, double(v.z) + vz))};
  // The slot replaces the velocity instead of adding to it, which is why the current one is read
  // and summed first.
  SetVelocity(c, object, sum);
  return 0;
}
GUEST_ROUTINE(0xD2E80, ScriptCmdPushObject, Cdecl);

// The gap can be negative when the objects overlap, and it is returned as the bits of a signed
// number: -2.75 becomes -2. A zero object gives 0, the same answer as a gap of less than one unit.
uint32_t ScriptCmdSurfaceDistance(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t a = CommandArg(block, 1), b = CommandArg(block, 2);
  if (a == 0 || b == 0) return 0;
  return uint32_t(WorldTruncate32(ObjectSurfaceDistance(c, a, b)));
}
GUEST_ROUTINE(0xD3525, ScriptCmdSurfaceDistance, Cdecl);

// A zero object answers 0 instead of reaching through a null table.
uint32_t ScriptCmdRelinkObject(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t handle = LinkHandle(c, object);
  // An active link is left alone and answers 0; 1 means that attach was called.
  if (LinkActive(c, object)) return 0;
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, LinkOf(c, object), kLinkAttach, object, core::kObjectHandleGet(c, handle));
  return 1;
}
GUEST_ROUTINE(0xD3556, ScriptCmdRelinkObject, Cdecl);

uint32_t ScriptCmdGetLinkedObject(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t handle = LinkHandle(c, object);
  // Both conditions are needed, because a handle can still hold an object while its link is
  // inactive. That is the state in which ScriptCmdRelinkObject attaches.
  if (!HandleHolds(c, handle) || !LinkActive(c, object)) return 0;
  return NullToZero(core::kObjectHandleGet(c, handle));
}
GUEST_ROUTINE(0xD35B5, ScriptCmdGetLinkedObject, Cdecl);

// Throws the held object at the thrower's target (aimed up its height), or along the heading
// with a fixed lift when there is none, and lets go of it.
uint32_t ScriptCmdThrowLinkedObject(X86Context& c, uint32_t, uint32_t block) {
  // The answer is 1 on every path, including a zero object or an empty link, so a script cannot
  // tell from it whether anything was thrown.
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 1;
  const uint32_t linkHandle = LinkHandle(c, object);
  if (!HandleHolds(c, linkHandle)) return 1;
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  // A reference into the guest frame at d, so the in-place normalisation below changes dir as
  // well.
  Vec3f& dir = memory::Ref<Vec3f>(d);
  const uint32_t targetHandle = TargetHandleOf(c, object);
  if (!HandleHolds(c, targetHandle)) {
    const int32_t h = MotionCmdHeading(c, object);
    dir.x = float(math::kCosAngle16(c, h));
    dir.y = float(math::kSinAngle16(c, h));
    // The planar part has length 1, so the lift sets only the steepness. With a lift of 0.75 the
    // vector is 1.25 long before it is normalised.
    dir.z = kMotionCmdThrowLift();
  } else {
    const uint32_t target = core::kObjectHandleGet(c, targetHandle);
    const Vec3f t = WorldPosition(c, target), p = WorldPosition(c, object);
    // The aim point is a share of the target's height above its position. With a share of 0.5, a
    // height of 4, z = 5 and a thrower at z = 1, the rise is 5 + 2 - 1 = 6.
    const double lift = fpu::Round(c, double(kMotionCmdAimHeight()) * WorldSlot<double(uint32_t)>(c, target, kSlotHeight));
    const float tz = float(fpu::Round(c, double(t.z) + lift));
    dir = {float(fpu::Round(c, double(t.x) - p.x)), float(fpu::Round(c, double(t.y) - p.y)),
           float(fpu::Round(c, double(tz) - p.z))};
  }
  // Normalising first makes the throw speed the same whatever the distance to the target; distance
  // affects only the direction.
  math::kVec3Normalize(c, d);
  const double speed = kMotionCmdThrowSpeed();
  dir = {float(fpu::Round(c, dir.x * speed)), float(fpu::Round(c, dir.y * speed)), float(fpu::Round(c, dir.z * speed))};
  // The held object is looked up and given its velocity before the link is told to release it.
  SetVelocity(c, core::kObjectHandleGet(c, linkHandle), d);
  WorldSlot<void(uint32_t, uint32_t)>(c, LinkOf(c, object), kLinkRelease, object);
  return 1;
}
GUEST_ROUTINE(0xD361D, ScriptCmdThrowLinkedObject, Cdecl);

uint32_t ScriptCmdHeadingOffsetTo(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t a = CommandArg(block, 1), b = CommandArg(block, 2);
  if (a == 0 || b == 0) return 0;
  const int32_t dir = DirectionTo(c, a, b);
  // The mask keeps the offset one-way, from 0 up to just under a full turn. With heading 0 and a
  // direction of 104 it is 65432, nearly a whole turn, not -104.
  const int32_t offset = int32_t(uint32_t(MotionCmdHeading(c, a) - dir) & 0xFFFF);
  return ScaledAngle(c, offset, kMotionCmdHeadingScale());
}
GUEST_ROUTINE(0xD37E3, ScriptCmdHeadingOffsetTo, Cdecl);

uint32_t ScriptCmdAbsHeadingOffsetTo(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t a = CommandArg(block, 1), b = CommandArg(block, 2);
  if (a == 0 || b == 0) return 0;
  const int32_t dir = DirectionTo(c, a, b);
  // Narrowing to 16 signed bits picks the shorter way round: heading 0x7000 and direction -0x4000
  // differ by 0x5000. Widening again before std::abs keeps -32768 in range, giving 32768.
  const int16_t d = int16_t(uint32_t(dir - MotionCmdHeading(c, a)));
  return ScaledAngle(c, std::abs(int32_t(d)), kMotionCmdHeadingScale());
}
GUEST_ROUTINE(0xD388A, ScriptCmdAbsHeadingOffsetTo, Cdecl);

uint32_t ScriptCmdElevationTo(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t a = CommandArg(block, 1), b = CommandArg(block, 2);
  if (a == 0 || b == 0) return 0;
  const float r = float(core::kDistance2D(c, WorldMember(c, a, kSlotPosition), WorldMember(c, b, kSlotPosition)));
  const Vec3f p = WorldPosition(c, a), q = WorldPosition(c, b);
  // Argument 3 raises the viewpoint of the first object only; the second is taken at its plain
  // position. A negative value lowers the viewpoint.
  const double eye = fpu::Round(c, double(p.z) + double(float(int32_t(CommandArg(block, 3)))));
  const float dz = float(fpu::Round(c, double(q.z) - eye));
  // The rise goes first and the planar distance second. The angle stays signed, so a target below
  // the viewpoint gives a negative result.
  const int32_t angle = int32_t(math::kAtan2Angle16(c, dz, r));
  const double scaled = fpu::Round(c, double(angle) * kMotionCmdElevationScale());
  // The two factors are applied one after the other with a rounding between them, so merging them
  // into one constant could change the truncated result.
  return uint32_t(WorldTruncate32(fpu::Round(c, scaled * kMotionCmdElevationUnit())));
}
GUEST_ROUTINE(0xD391D, ScriptCmdElevationTo, Cdecl);

// Argument order matters: closeness is measured to the second object, and the side is that of the
// first.
uint32_t ScriptCmdCountCloserSameSide(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t a = CommandArg(block, 1), b = CommandArg(block, 2);
  if (a == 0 || b == 0) return 0;
  return uint32_t(CountCloserSameSideObjects(c, a, b));
}
GUEST_ROUTINE(0xD39AC, ScriptCmdCountCloserSameSide, Cdecl);

}  // namespace world
