// Script commands with which an object attacks: launching effect objects from a model node
// toward its current target (with a lead for the target's motion, a cone or yaw and pitch
// limits, and a random spread), hurting the target when it stands in a sector in front of
// the object, and the sector services with the script's values converted and clamped. The
// target is looked up anew, through the tracker's chain, for each use.
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/main/game_state.h"
#include "title/math/vector.h"
#include "title/world/object_commands.h"
#include "title/world/sector_tests.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Compared with handle 0, this answers whether the object has a target at all.
constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kLaunchCmdHandleDiffers;
constexpr Entry<0xCE777, Cdecl,
                bool(uint32_t object, uint32_t apex, float minRange, float maxRange, int32_t heading,
                     int32_t halfAngle)>
    kLaunchCmdObjectInSector;
constexpr Entry<0xCFD57, Cdecl,
                void(uint32_t attacker, float amount, uint32_t kind, float range, float angleDegrees, float offset,
                     float height)>
    kLaunchCmdDamageObjectsInSector;
constexpr Entry<0xCFF9A, Cdecl,
                bool(uint32_t object, float range, float angleDegrees, float offset, float height)>
    kLaunchCmdTargetInReach;
constexpr Entry<0xD009D, Cdecl,
                bool(uint32_t object, float range, float angleDegrees, float offset, float height)>
    kLaunchCmdQueryNearby;

// Serves two unrelated uses: the upward lead per unit of flight time, and the threshold a tuned
// damage value must exceed. Changing it affects both.
constexpr guest::ImageConstant<float, 0x1B3D48> kLaunchCmdLeadLift;
constexpr guest::ImageConstant<float, 0x1B5918> kLaunchCmdAimHeight;
// Shared by the cone test, the centring of the random spread, the apex height and the impact
// point, so it can't be adjusted for one of them alone.
constexpr guest::ImageConstant<float, 0x1B4990> kLaunchCmdHalf;
constexpr guest::ImageConstant<float, 0x1B4994> kLaunchCmdReachScale;
constexpr guest::ImageConstant<float, 0x1C1BD0> kLaunchCmdDegreesToAngle;
constexpr guest::ImageConstant<float, 0x1B5904> kLaunchCmdSidelessAmount;
constexpr guest::ImageConstant<float, 0x1B49DC> kLaunchCmdImpactLift;
constexpr guest::ImageConstant<float, 0x1B58D8> kLaunchCmdReachMax;
constexpr guest::ImageConstant<float, 0x1B9568> kLaunchCmdAngleMax;

constexpr uint32_t kLaunchCmdKindKey = 0x1C1C44;
constexpr uint32_t kLaunchCmdDamageTable = 0x1B4CC8, kLaunchCmdDamageColumn = 0x1C1C64;
constexpr uint32_t kLaunchCmdParamsSlot = 12, kLaunchCmdLeadSpeed = 17;
constexpr uint32_t kLaunchCmdMotionVector = 13;  // of the target's slot-40 member
constexpr uint32_t kLaunchCmdDatabaseRow = 23;
// Side bits are tested in the high half of the state mask. The impact flag sits just above the
// five kind bits of the script's flags word, so one argument carries both.
constexpr uint32_t kLaunchCmdSideBits = 0x1E, kLaunchCmdImpactFlag = 0x20;
constexpr int32_t kLaunchCmdReachPercent = 100, kLaunchCmdFullTurnDegrees = 360, kLaunchCmdAngleUnits = 0xFFFF;
// A spread outside 1..89 degrees, 0 and negative values included, means no spread and takes no
// random draw.
constexpr int32_t kLaunchCmdSpreadMin = 1, kLaunchCmdSpreadMax = 89;

bool LaunchCmdHasTarget(X86Context& c, uint32_t object) {
  return kLaunchCmdHandleDiffers(c, TargetHandleOf(c, object), 0);
}
// Resolves the handle on each call, so two calls need not give the same object. Code that needs
// one target throughout must keep the returned address.
uint32_t LaunchCmdTarget(X86Context& c, uint32_t object) { return core::kObjectHandleGet(c, TargetHandleOf(c, object)); }
double LaunchCmdFloat(X86Context& c, uint32_t object, uint32_t slot) { return WorldSlot<double(uint32_t)>(c, object, slot); }
// Moves the low five bits to bits 26..30, so 3 becomes 0x0C000000. Higher flag bits, such as the
// impact flag 0x20, are masked off first.
uint32_t LaunchCmdKind(uint32_t flags) { return (flags & 0x1F) << 26; }
// The script word is read as signed, and a negative amount becomes 0 rather than a huge unsigned
// one.
float LaunchCmdAmount(uint32_t value) { return float(int32_t(value) < 0 ? 0 : int32_t(value)); }
// A script angle in degrees as an angle of the turn's 0xFFFF units.
int32_t LaunchCmdAngle(uint32_t degrees) {
  // The product wraps as unsigned and is then divided as signed, rounding toward zero: 90 degrees
  // gives 5898150 / 360 = 16383, and -90 gives -16383. From 32769 degrees up the product no longer
  // fits a signed 32-bit value.
  return int32_t(degrees * uint32_t(kLaunchCmdAngleUnits)) / kLaunchCmdFullTurnDegrees;  // idiv by a constant
}
int32_t LaunchCmdAtan2(X86Context& c, float y, float x) { return int32_t(math::kAtan2Angle16(c, y, x)); }
// |a - b| as a signed 16-bit difference below the limit read as signed 16 bits.
bool LaunchCmdWithin(int32_t a, int32_t b, int32_t limit) {
  // Cutting the difference to 16 bits measures the short way round: 100 against 65436 gives 200,
  // not 65336. The limit is cut too, so 180 degrees (32767) is the widest useful one; 200 degrees
  // becomes 36408, which reads as -29128 and admits nothing. A limit of 0 admits nothing either,
  // as the comparison is strict.
  return std::abs(int32_t(int16_t(uint32_t(a) - uint32_t(b)))) < int32_t(int16_t(limit));
}

// The vector from p0 to the target's aim point, led by the target's motion when the object
// has a launch speed.
void LaunchCmdAim(X86Context& c, uint32_t object, uint32_t p0, uint32_t out) {
  // Refers straight to the caller's guest vector, which holds the target's position first and
  // becomes a direction only at the end.
  Vec3f& aim = memory::Ref<Vec3f>(out);
  aim = WorldPosition(c, LaunchCmdTarget(c, object));
  const uint32_t params = WorldMember(c, WorldMember(c, object, kSlotMemberE), kLaunchCmdParamsSlot);
  const double s = WorldSlot<double(uint32_t)>(c, params, kLaunchCmdLeadSpeed);
  // Speed 0 means no lead and also keeps the division below from running. Otherwise flight time is
  // distance over speed: 100 at speed 50 gives t = 2, so a motion of (3, 4) moves the aim by (6,
  // 8).
  if (s != 0) {
    // The distance is horizontal, so a height difference doesn't lengthen the lead.
    const double d = core::kDistance2D(c, WorldMember(c, object, kSlotPosition),
                                          WorldMember(c, LaunchCmdTarget(c, object), kSlotPosition));
    const double t = fpu::Round(c, d / s);
    // Finds the target and its motion vector again for each component instead of keeping an
    // address between the two reads.
    const auto motion = [&] {
      const uint32_t member = WorldMember(c, LaunchCmdTarget(c, object), kSlotHitPoints);
      return WorldMember(c, member, kLaunchCmdMotionVector);
    };
    const float vx = memory::LoadF32(motion());
    const float vy = memory::LoadF32(motion() + 4);
    aim.x = float(fpu::Round(c, aim.x + fpu::Round(c, t * vx)));
    aim.y = float(fpu::Round(c, aim.y + fpu::Round(c, t * vy)));
    // The height lead grows with flight time by a constant; the target's own vertical motion is
    // not used.
    aim.z = float(fpu::Round(c, aim.z + fpu::Round(c, t * kLaunchCmdLeadLift())));
  }
  const Vec3f from = memory::Ref<Vec3f>(p0);
  aim.x = float(fpu::Round(c, double(aim.x) - from.x));
  aim.y = float(fpu::Round(c, double(aim.y) - from.y));
  const double height = LaunchCmdFloat(c, LaunchCmdTarget(c, object), kSlotHeight);
  // Raises the aim by a share of the target's height, then subtracts the launch point. Each step
  // is rounded on its own, so merging them into one expression can change the result.
  aim.z = float(fpu::Round(c, fpu::Round(c, aim.z + fpu::Round(c, height * kLaunchCmdAimHeight())) - from.z));
}

// Works on v in place. The second vector is scratch space taken from the caller's frame, and no
// caller reads it.
void LaunchCmdNormalize(X86Context& c, guest::StackFrame& frame, uint32_t v) {
  math::kVec3fNormalize(c, v, frame.New<Vec3f>().address);
}

// The kind's database word and the launch itself.
void LaunchCmdSpawn(X86Context& c, guest::StackFrame& frame, uint32_t object, uint32_t p0, uint32_t direction,
                    uint32_t kind) {
  // The lookup fills this record from the kind key. The database then combines it with the kind to
  // give the extra word passed to the launch, so the lookup must come first.
  auto rec = frame.New<mainloop::TextLookupRecord>();
  script::kKeyedLookupSingletonLookup(c, rec.address, kLaunchCmdKindKey);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint32_t extra = WorldSlot<uint32_t(uint32_t, uint32_t, uint32_t)>(c, db, kLaunchCmdDatabaseRow, rec.address, kind);
  components::kSpawnEffectObjects(c, components::kGetKindRegistry(c), object, p0, direction, int32_t(kind), extra);
}

// Reach 0..max of the image and angle 0..max of the image, converted as the sector services
// take them.
float LaunchCmdReach(X86Context& c, uint32_t value) {
  // Read as signed before clamping, so 0xFFFFFFFF counts as -1 and gives reach 0. The clamp is
  // applied to the script's value, before scaling.
  double r = double(int32_t(value));
  if (r < 0) r = 0;
  if (r > kLaunchCmdReachMax()) r = kLaunchCmdReachMax();
  return float(fpu::Round(c, r * kLaunchCmdReachScale()));
}
// Clamps like the reach but stays in degrees, which is what the sector services take.
float LaunchCmdSectorAngle(uint32_t value) {
  double a = double(int32_t(value));
  if (a < 0) a = 0;
  if (a > kLaunchCmdAngleMax()) a = kLaunchCmdAngleMax();
  return float(a);
}

}  // namespace

// Launches from a model node along the node's own direction, turned to the target only if the
// target lies within the cone. Having no target doesn't stop the launch; only a null object does.
uint32_t ScriptCmdLaunchAtTarget(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t kind = CommandArg(block, 2);
  guest::StackFrame frame(c);
  const uint32_t p0 = frame.New<Vec3f>().address, p1 = frame.New<Vec3f>().address;
  components::kGetNodeWorldPoints(c, object, int32_t(CommandArg(block, 3)), p0, p1);
  if (LaunchCmdHasTarget(c, object)) {
    const uint32_t aim = frame.New<Vec3f>().address;
    LaunchCmdAim(c, object, p0, aim);
    // For kinds 2 and 3 the computed aim is overwritten with the direction of the object's angle,
    // so they can follow the object's facing but not the target. The cone test still applies to
    // it.
    if (kind == 2 || kind == 3) camera::kDirectionFromAngle16(c, object, aim);
    // Both vectors must have unit length before the cone test: their squared distance is then 2 -
    // 2cos of the angle between them, 0 when parallel and 2 at a right angle, whatever the range.
    LaunchCmdNormalize(c, frame, aim);
    LaunchCmdNormalize(c, frame, p1);
    // The launch follows the target only inside the cone around the node's own direction.
    if (math::kVec3DistanceSquared(c, aim, p1) < kLaunchCmdHalf()) memory::Ref<Vec3f>(p1) = memory::Ref<Vec3f>(aim);
  }
  LaunchCmdSpawn(c, frame, object, p0, p1, kind);
  return 0;
}
GUEST_ROUTINE(0xD3B3D, ScriptCmdLaunchAtTarget, Cdecl);

// Unlike the cone version, this treats yaw and pitch separately: a target inside only one limit
// still steers that part, and the other keeps the starting direction.
uint32_t ScriptCmdLaunchAtTargetLimited(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t kind = CommandArg(block, 2);
  const int32_t node = int32_t(CommandArg(block, 3));
  guest::StackFrame frame(c);
  const uint32_t p0 = frame.New<Vec3f>().address, dirAt = frame.New<Vec3f>().address;
  // Bit 0 of argument 4 starts from the object's angle instead of the node's direction. The launch
  // point is the node in both cases.
  if (CommandArg(block, 4) & 1) {
    components::kGetNodeWorldPosition(c, object, node, p0);
    camera::kDirectionFromAngle16(c, object, dirAt);
  } else {
    components::kGetNodeWorldPoints(c, object, node, p0, dirAt);
  }
  if (LaunchCmdHasTarget(c, object)) {
    const uint32_t aimAt = frame.New<Vec3f>().address;
    LaunchCmdAim(c, object, p0, aimAt);
    // The aim is normalized before its components are copied, so that they fit beside those of the
    // starting direction.
    LaunchCmdNormalize(c, frame, aimAt);
    const int32_t yawLimit = LaunchCmdAngle(CommandArg(block, 5));
    const int32_t pitchLimit = LaunchCmdAngle(CommandArg(block, 6));
    Vec3f& dir = memory::Ref<Vec3f>(dirAt);
    const Vec3f& aim = memory::Ref<Vec3f>(aimAt);
    // Both yaws are taken before the direction is changed. Its x and y are then replaced together
    // or not at all.
    const int32_t ya = LaunchCmdAtan2(c, aim.y, aim.x), yd = LaunchCmdAtan2(c, dir.y, dir.x);
    if (LaunchCmdWithin(ya, yd, yawLimit)) {
      dir.x = aim.x;
      dir.y = aim.y;
    }
    const int32_t pa = LaunchCmdAtan2(c, aim.z, float(mainloop::kVec2fNorm(c, aimAt)));
    // Measured after the yaw step, so if yaw was accepted this pitch combines the aim's horizontal
    // length with the old z. Moving it above that step would change which targets pass.
    const int32_t pd = LaunchCmdAtan2(c, dir.z, float(mainloop::kVec2fNorm(c, dirAt)));
    if (LaunchCmdWithin(pa, pd, pitchLimit)) dir.z = aim.z;
    const int32_t spread = int32_t(CommandArg(block, 7));
    if (spread >= kLaunchCmdSpreadMin && spread <= kLaunchCmdSpreadMax) {
      // A spread of 30 gives w = 5461. The random value less the half constant is multiplied by w
      // and truncated, so w is the full width of the spread for a random value from 0 to 1 and a
      // constant of 0.5.
      const int32_t w = LaunchCmdAngle(uint32_t(spread));
      const double r = camera::kRandomFloat(c);
      const int32_t d = WorldTruncate32(fpu::Round(c, fpu::Round(c, r - kLaunchCmdHalf()) * w));
      // Wrapped to 16 bits, so a turn past either end of the range stays a valid angle.
      const int32_t yaw = int32_t(uint16_t(LaunchCmdAtan2(c, dir.y, dir.x) + d));
      // The horizontal part comes back with length 1 while z stays as it was: (0.6, 0, 0.8) with
      // no turn becomes (1, 0, 0.8).
      dir.x = float(math::kCosAngle16(c, yaw));
      dir.y = float(math::kSinAngle16(c, yaw));
    }
  }
  LaunchCmdSpawn(c, frame, object, p0, dirAt, kind);
  return 0;
}
GUEST_ROUTINE(0xD3DC3, ScriptCmdLaunchAtTargetLimited, Cdecl);

// Hurts the current target alone, once, if it stands in the sector. It ends without effect when
// there is no object, no target or no hit.
uint32_t ScriptCmdDamageTargetInSector(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0 || !LaunchCmdHasTarget(c, object)) return 0;
  guest::StackFrame frame(c);
  const uint32_t apex = frame.New<Vec3f>().address;
  memory::Ref<Vec3f>(apex) = WorldPosition(c, object);
  // Lifts the tip of the sector from the object's position by a share of its height.
  const double lift = fpu::Round(c, LaunchCmdFloat(c, object, kSlotHeight) * kLaunchCmdHalf());
  memory::Ref<Vec3f>(apex).z = float(fpu::Round(c, memory::Ref<Vec3f>(apex).z + lift));
  float amount = LaunchCmdAmount(CommandArg(block, 2));
  const uint32_t flags = CommandArg(block, 3);
  const uint32_t kind = LaunchCmdKind(flags);
  int32_t reachPercent = int32_t(CommandArg(block, 4));
  // Out-of-range values are clamped, not refused: -5 gives 0 and 150 gives 100.
  reachPercent = reachPercent < 0 ? 0 : reachPercent > kLaunchCmdReachPercent ? kLaunchCmdReachPercent : reachPercent;
  const float reach = float(fpu::Round(c, double(reachPercent) * kLaunchCmdReachScale()));
  int32_t halfDegrees = int32_t(CommandArg(block, 5));
  halfDegrees = halfDegrees < 0 ? 0 : halfDegrees > kLaunchCmdFullTurnDegrees ? kLaunchCmdFullTurnDegrees : halfDegrees;
  const int32_t half = WorldTruncate32(fpu::Round(c, double(halfDegrees) * kLaunchCmdDegreesToAngle()));

  // Resolved once and kept, so the sector test, the damage and the effect all concern the same
  // object.
  const uint32_t target = LaunchCmdTarget(c, object);
  // Both limits include the object's radius, so reach counts from its edge: radius 2 and reach 5
  // cover distances 2 to 7.
  const float minRange = float(LaunchCmdFloat(c, object, kSlotRadius));
  const float maxRange = float(fpu::Round(c, double(reach) + LaunchCmdFloat(c, object, kSlotRadius)));
  const int32_t heading = int32_t(WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading));
  if (!kLaunchCmdObjectInSector(c, target, apex, minRange, maxRange, heading, half)) return 0;

  const int32_t tuned =
      mainloop::kTextDatabaseGetIntByKeys(c, kLaunchCmdDamageTable, memory::Ref<core::GameObject>(object).name, kLaunchCmdDamageColumn);
  // A value tuned under the object's name replaces the script's amount, but only above the
  // threshold, so a low or zero entry leaves the script in charge.
  if (double(tuned) > kLaunchCmdLeadLift()) amount = float(tuned);
  // Must come after the tuned value: a target with none of the side bits takes this fixed amount
  // whatever the script or table says.
  if ((uint32_t(core::kGetStateMask(c, target) >> 32) & kLaunchCmdSideBits) == 0) amount = kLaunchCmdSidelessAmount();
  mainloop::kApplyDamage(c, target, object, amount, amount, kind, 0, 0, 0, 0);

  if (flags & kLaunchCmdImpactFlag) {
    const Vec3f o = WorldPosition(c, object), t = WorldPosition(c, target);
    const double k = kLaunchCmdHalf();
    const uint32_t point = frame.New<Vec3f>().address;
    Vec3f& p = memory::Ref<Vec3f>(point);
    p.x = float(fpu::Round(c, o.x + fpu::Round(c, fpu::Round(c, double(o.x) - t.x) * k)));
    p.y = float(fpu::Round(c, o.y + fpu::Round(c, fpu::Round(c, double(o.y) - t.y) * k)));
    p.z = float(fpu::Round(c, o.z + fpu::Round(c, fpu::Round(c, double(o.z) - t.z) * k)));
    // The extra lift is taken from the attacker's height, not the target's.
    const double raise = fpu::Round(c, double(kLaunchCmdImpactLift()) * LaunchCmdFloat(c, object, kSlotHeight));
    p.z = float(fpu::Round(c, p.z + raise));
    effects::kSpawnImpactEffectBetween(c, point, kLaunchCmdReachScale(), object, target, 0);
  }
  return 0;
}
GUEST_ROUTINE(0xD449D, ScriptCmdDamageTargetInSector, Cdecl);

// Needs no target: the service gets the object and the converted script values. The impact flag
// has no effect here, because the kind conversion drops it.
uint32_t ScriptCmdDamageObjectsInSector(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // Reach and angle are clamped, whereas the last two values are only converted as signed numbers,
  // so negative offsets and heights pass through.
  kLaunchCmdDamageObjectsInSector(c, object, LaunchCmdAmount(CommandArg(block, 2)), LaunchCmdKind(CommandArg(block, 3)),
                                  LaunchCmdReach(c, CommandArg(block, 4)), LaunchCmdSectorAngle(CommandArg(block, 5)),
                                  float(int32_t(CommandArg(block, 6))), float(int32_t(CommandArg(block, 7))));
  return 0;
}
GUEST_ROUTINE(0xD47B1, ScriptCmdDamageObjectsInSector, Cdecl);

// The answers of the two tests are not handed to the script.
uint32_t ScriptCmdCheckTargetInReach(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // Takes the same conversions as the damage command, with arguments starting at 2 since there is
  // no amount or kind.
  kLaunchCmdTargetInReach(c, object, LaunchCmdReach(c, CommandArg(block, 2)), LaunchCmdSectorAngle(CommandArg(block, 3)),
                          float(int32_t(CommandArg(block, 4))), float(int32_t(CommandArg(block, 5))));
  return 0;
}
GUEST_ROUTINE(0xD489B, ScriptCmdCheckTargetInReach, Cdecl);

// Argument layout and clamping match the reach check, so a script can use the same values for
// both. The return is 0 whatever the query finds.
uint32_t ScriptCmdCheckNearbyObjects(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  kLaunchCmdQueryNearby(c, object, LaunchCmdReach(c, CommandArg(block, 2)), LaunchCmdSectorAngle(CommandArg(block, 3)),
                        float(int32_t(CommandArg(block, 4))), float(int32_t(CommandArg(block, 5))));
  return 0;
}
GUEST_ROUTINE(0xD4927, ScriptCmdCheckNearbyObjects, Cdecl);

}  // namespace world
