// MemberF's routines: construction and teardown, the target setters and readers, the rule
// flags, and the target rules (object rules, nearest player, waypoint pools, wandering).

#include "title/members/member_f.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/members/entries.h"
#include "title/members/member_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4954> kTargetRandomScale;
// Scales the rise of a wander point by its horizontal distance from the origin, so farther points
// also sit higher or lower in proportion.
constexpr guest::ImageConstant<float, 0x1B3D48> kTargetWanderLift;
constexpr guest::ImageConstant<float, 0x1B83D4> kTargetArrival;
constexpr guest::ImageConstant<int32_t, 0x1E0010> kTargetPlayerCount;
// Word i of the player table lies at this address plus 184 * i, so slot 2 is read from 0x44A9FC. A
// zero word is an empty slot.
constexpr uint32_t kTargetFirstHero = 0x44A88C;
constexpr uint32_t kTargetPlayerStride = 184;
// One generator state shared by every MemberF, so each draw changes what the next member gets.
GUEST_GLOBAL(uint32_t, TargetRandomState, 0x2AFA28);

// The world objects' target search: the masks of a relation, the nearest object in view and
// whether an object may be taken by its holder.
constexpr guest::Entry<0xCDBDC, Cdecl,
                       void(uint32_t owner, uint32_t code, uint32_t flags, uint32_t required, uint32_t excluded)>
    kTargetFilterMasks;
// A zero result makes UpdateObjectTarget drop the target. It is asked only when ruleFlags has bit
// 4.
constexpr guest::Entry<0xCF3A5, Cdecl, uint8_t(uint32_t target, uint32_t owner)> kTargetIsAllowed;
constexpr guest::Entry<0xD0282, Cdecl,
                       uint32_t(uint32_t owner, uint32_t flags, uint32_t requiredLow, uint32_t requiredHigh,
                                uint32_t excludedLow, uint32_t excludedHigh)>
    kTargetFind;

// The handle routines take the address of the handle field, not the value stored in it.
uint32_t TargetHandle(uint32_t self) { return self + offsetof(MemberF, target); }

// The owner's origin settings (slot 35, then its slot 12).
uint32_t TargetOriginSettings(X86Context& c, uint32_t owner) { return MemberOf(c, MemberOf(c, owner, kObjParts), 12); }

// Linear congruential step with 32-bit wraparound. The upper half is returned, so results run from
// 0 to 65535; from state 0 the first result is 15470.
uint32_t TargetRandomStep() {
  TargetRandomState = TargetRandomState * 1664525u + 1013904223u;
  return TargetRandomState >> 16;
}

// Rounds the product on its own, so sums built from it are rounded step by step. Merging the steps
// could change results that sit close to a range limit.
double Square(X86Context& c, double v) { return fpu::Round(c, v * v); }

}  // namespace

uint32_t MemberF::Construct(X86Context& c, uint32_t self) {
  memory::Store32(self, kMemberFVtable);
  // The handle is initialised here, while later changes go through kObjectHandleSet, which works
  // on a handle that is already set up.
  math::kObjectHandleInit(c, TargetHandle(self));
  MemberF& f = memory::Ref<MemberF>(self);
  f.point = {0.0f, 0.0f, 0.0f};
  // -1 makes FollowWaypointPool look for the nearest waypoint before it follows the path.
  f.poolIndex = -1;
  f.hasPoint = 0;
  f.code = 0;
  f.pool = 0;
  f.ruleFlags = 2;
  f.moveFlags = 2;
  return self;
}
GUEST_ROUTINE(0x106BF9, MemberF::Construct, Thiscall);

void MemberF::Destroy(X86Context& c, uint32_t self) {
  // Puts this class's own table back before teardown, as a C++ destructor does, so virtual calls
  // from here on resolve to MemberF.
  memory::Store32(self, kMemberFVtable);
  math::kReleaseLinks(c, TargetHandle(self));
}
GUEST_ROUTINE(0x106C3C, MemberF::Destroy, Thiscall);

// Restores the values Construct gives, but empties the live handle through kObjectHandleSet and
// leaves the vtable alone.
void MemberF::Reset(X86Context& c, uint32_t self) {
  math::kObjectHandleSet(c, TargetHandle(self), 0);
  MemberF& f = memory::Ref<MemberF>(self);
  f.pool = 0;
  f.poolIndex = -1;
  f.point = {0.0f, 0.0f, 0.0f};
  f.hasPoint = 0;
  f.code = 0;
  f.ruleFlags = 2;
  f.moveFlags = 2;
}
GUEST_ROUTINE(0x10451D, MemberF::Reset, Thiscall);

// A hit offers its attacker as the target when it is nearer than the current one.
void MemberF::OfferTarget(X86Context& c, uint32_t self, uint32_t record) {
  // Rule 1 is the only one under which a hit can change the target.
  if (memory::Ref<MemberF>(self).code != 1) return;
  const uint32_t a = core::kObjectHandleGet(c, record);
  const uint32_t b = core::kObjectHandleGet(c, record + 4);
  // The offer can only replace a target: with an empty handle, or with b already held, nothing
  // changes.
  if (kMembersHandleDiffers(c, TargetHandle(self), 0) == 0) return;
  if (kMembersHandleDiffers(c, TargetHandle(self), b) == 0) return;
  const uint64_t ma = core::kGetStateMask(c, a), mb = core::kGetStateMask(c, b);
  // Any of these bits in b's mask rules it out. In the high word, bits 2 and 4 count in every
  // case, but 8 and 0x10 count only if a has the same bit: with a at 8, a b with 8 is refused and
  // a b with 0x10 passes.
  if ((uint32_t(mb) & 0x40800000) != 0 || (uint32_t(mb >> 32) & ((uint32_t(ma >> 32) & 0x18) | 6)) != 0) return;
  const uint32_t t = core::kObjectHandleGet(c, TargetHandle(self));
  const float dab =
      float(mainloop::kDistance2DSquared(c, MemberOf(c, a, kObjPosition), MemberOf(c, b, kObjPosition)));
  const double dat = mainloop::kDistance2DSquared(c, MemberOf(c, a, kObjPosition), MemberOf(c, t, kObjPosition));
  // Both squared distances are measured from a, in the plane. With b at 9 and the current target
  // at 16, b takes over; on a tie the current target stays.
  if (dat > dab) math::kObjectHandleSet(c, TargetHandle(self), b);
}
GUEST_ROUTINE(0x104572, MemberF::OfferTarget, Thiscall);

uint32_t MemberF::HasTarget(X86Context& c, uint32_t self) {
  if (memory::Ref<MemberF>(self).hasPoint != 0) return 1;
  return kMembersHandleDiffers(c, TargetHandle(self), 0) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x10464A, MemberF::HasTarget, Thiscall);

// Code 0 switches off the search in UpdateObjectTarget, so a target set by hand is not replaced
// there, though its filters can still drop it. Clearing hasPoint matters because the readers
// prefer a point to the handle.
void MemberF::SetTargetObject(X86Context& c, uint32_t self, uint32_t object) {
  math::kObjectHandleSet(c, TargetHandle(self), object);
  MemberF& f = memory::Ref<MemberF>(self);
  f.code = 0;
  f.hasPoint = 0;
}
GUEST_ROUTINE(0x104668, MemberF::SetTargetObject, Thiscall);

uint32_t GetMember4Address(uint32_t self) { return self + 4; }
GUEST_ROUTINE(kGetMember4AddressAt, GetMember4Address, Thiscall);

// Copies the coordinates, so later changes to the caller's vector have no effect. The handle is
// emptied so that point and object are not both set.
void MemberF::SetTargetPoint(X86Context& c, uint32_t self, uint32_t point) {
  math::kObjectHandleSet(c, TargetHandle(self), 0);
  MemberF& f = memory::Ref<MemberF>(self);
  f.point = memory::Ref<math::Vec3f>(point);
  f.code = 0;
  f.hasPoint = 1;
}
GUEST_ROUTINE(0x10468A, MemberF::SetTargetPoint, Thiscall);

// Returns the address of a position, not a copy. Under rule 64 this is the end of the whole path
// rather than the waypoint now being approached. The object branch does not test for an empty
// handle, so HasTarget is the check to make first.
uint32_t MemberF::GetGoalPosition(X86Context& c, uint32_t self) {
  const MemberF& f = memory::Ref<MemberF>(self);
  if (f.hasPoint == 0) return MemberOf(c, core::kObjectHandleGet(c, TargetHandle(self)), kObjPosition);
  if (f.code == 64 && f.pool != 0) {
    const uint32_t d = session::kGetPath(c, session::kFindPathByName(c, memory::Ref<MemberF>(self).pool));
    // Address of the last 64-byte point record: with 5 points it is the base plus 256.
    if (d != 0) return memory::Load32(d + 20) + 64 * memory::Load32(d + 4) - 64;
  }
  return self + offsetof(MemberF, point);
}
GUEST_ROUTINE(0x1046B4, MemberF::GetGoalPosition, Thiscall);

// Differs from GetGoalPosition only on a path under rule 64: here the result is the current
// waypoint.
uint32_t MemberF::GetTargetPosition(X86Context& c, uint32_t self) {
  if (memory::Ref<MemberF>(self).hasPoint == 0) return MemberOf(c, core::kObjectHandleGet(c, TargetHandle(self)), kObjPosition);
  return self + offsetof(MemberF, point);
}
GUEST_ROUTINE(0x104702, MemberF::GetTargetPosition, Thiscall);

void MemberF::SetWaypointPool(X86Context& c, uint32_t self, uint32_t name) {
  math::kObjectHandleSet(c, TargetHandle(self), 0);
  MemberF& f = memory::Ref<MemberF>(self);
  f.moveFlags |= 0x8002;
  f.hasPoint = 0;
  // Rule 65, which starts the path again at its end, is kept if already chosen; any other rule
  // becomes 64, which stops there.
  if (f.code != 64 && f.code != 65) f.code = 64;
  const uint32_t d = session::kGetPath(c, session::kFindPathByName(c, name));
  MemberF& g = memory::Ref<MemberF>(self);
  if (d != 0) {
    // Stores the name word from the path's own record instead of the caller's argument. The index
    // of -1 makes the next FollowWaypointPool call start at the point nearest to the owner.
    g.pool = memory::Load32(d);
    g.poolIndex = -1;
  } else {
    // With no pool name FollowWaypointPool returns at once.
    g.pool = 0;
  }
}
GUEST_ROUTINE(0x10471D, MemberF::SetWaypointPool, Thiscall);

// On a MemberF this word is the waypoint pool name, 0 when there is none.
uint32_t GetMember28(uint32_t self) { return memory::Load32(self + 28); }
GUEST_ROUTINE(0x10476F, GetMember28, Thiscall);

void MemberF::SetTargetCode(X86Context& c, uint32_t self, uint32_t code) {
  // Setting the same rule again keeps the object already found; only a change of rule empties the
  // handle.
  if (code != memory::Ref<MemberF>(self).code) math::kObjectHandleSet(c, TargetHandle(self), 0);
  MemberF& f = memory::Ref<MemberF>(self);
  f.code = uint8_t(code);
  f.hasPoint = 0;
}
GUEST_ROUTINE(0x104773, MemberF::SetTargetCode, Thiscall);

uint8_t MemberF::GetTargetCode(uint32_t self) { return memory::Ref<MemberF>(self).code; }
GUEST_ROUTINE(0x10479C, MemberF::GetTargetCode, Thiscall);
// Keeps the low 16 bits as given, with no clean-up between bits. UpdateObjectTarget tests bits 4
// and 8 itself and passes the whole value to the filter and the search.
void MemberF::SetRuleFlags(uint32_t self, uint32_t flags) { memory::Ref<MemberF>(self).ruleFlags = uint16_t(flags); }
GUEST_ROUTINE(0x1047A0, MemberF::SetRuleFlags, Thiscall);
uint32_t MemberF::GetRuleFlags(uint32_t self) { return memory::Ref<MemberF>(self).ruleFlags; }
GUEST_ROUTINE(0x1047AC, MemberF::GetRuleFlags, Thiscall);

// Bit 1 wins over bit 0, which wins over bit 3.
void MemberF::SetMoveFlags(uint32_t self, uint32_t flags) {
  // Each test sees the result of the one before, so the order sets the priority: 0x800B has bits
  // 0, 1 and 3, and the first test leaves 0x8002. Bits above these are untouched.
  uint16_t f = uint16_t(flags);
  if (f & 2) f &= 0xFFF6;
  if (f & 1) f &= 0xFFF5;
  if (f & 8) f &= 0xFFFC;
  memory::Ref<MemberF>(self).moveFlags = f;
}
GUEST_ROUTINE(0x1047B1, MemberF::SetMoveFlags, Thiscall);

uint32_t MemberF::GetMoveFlags(uint32_t self) { return memory::Ref<MemberF>(self).moveFlags; }
GUEST_ROUTINE(0x1047D7, MemberF::GetMoveFlags, Thiscall);

void MemberF::WanderAroundOrigin(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t s = TargetOriginSettings(c, owner);
  // A chosen point stays until something clears hasPoint, so repeated calls do not pick a new one
  // each time.
  if (memory::Ref<MemberF>(self).hasPoint != 0) return;
  memory::Ref<MemberF>(self).point = memory::Ref<math::Vec3f>(MemberOf(c, s, 11));
  // The distance is drawn before the angle; swapping the draws would give other points from the
  // same state. The distance grows linearly with the draw, so points gather more densely near the
  // origin.
  const uint32_t r1 = TargetRandomStep();
  const double radius = MemberSlot<double(uint32_t)>(c, s, 9);
  const double d = fpu::Round(c, fpu::Round(c, double(r1) * kTargetRandomScale()) * radius);
  const uint32_t a = TargetRandomStep();
  const double cosA = math::kCosAngle16(c, a);
  MemberF& f = memory::Ref<MemberF>(self);
  f.point.x = float(fpu::Round(c, double(f.point.x) + fpu::Round(c, cosA * d)));
  const double sinA = math::kSinAngle16(c, a);
  MemberF& g = memory::Ref<MemberF>(self);
  g.point.y = float(fpu::Round(c, double(g.point.y) + fpu::Round(c, sinA * d)));
  // With d = 10, cosine 0.6 and sine 0.8, the point moves by 6 in x, 8 in y and 10 times the lift
  // factor in z.
  g.point.z = float(fpu::Round(c, double(g.point.z) + fpu::Round(c, d * kTargetWanderLift())));
  g.hasPoint = 1;
}
GUEST_ROUTINE(0x1047DC, MemberF::WanderAroundOrigin, Thiscall);

// Unlike WanderAroundOrigin, this overwrites a point that is already set. The handle keeps its
// object, but the readers return the point while hasPoint is set.
void MemberF::TargetOrigin(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t origin = MemberOf(c, TargetOriginSettings(c, owner), 11);
  MemberF& f = memory::Ref<MemberF>(self);
  f.point = memory::Ref<math::Vec3f>(origin);
  f.hasPoint = 1;
}
GUEST_ROUTINE(0x1048CF, MemberF::TargetOrigin, Thiscall);

// Tests the current target in stages, each of which may empty the handle, then searches again if
// it is empty. The state filter runs on every call; range, permission and search need a nonzero
// low byte in fullCheck.
void MemberF::UpdateObjectTarget(X86Context& c, uint32_t self, uint32_t owner, uint32_t fullCheck) {
  const uint32_t r = TargetOriginSettings(c, owner);
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, owner, kObjPosition));
  guest::StackFrame frame(c);
  // The four words must stay adjacent and in this order: the filter call fills two 8-byte masks,
  // which are read back as 64-bit values with the low word first.
  struct Masks {
    uint32_t requiredLow, requiredHigh, excludedLow, excludedHigh;
  };
  auto masks = frame.New<Masks>();
  const MemberF& f0 = memory::Ref<MemberF>(self);
  kTargetFilterMasks(c, owner, f0.code, f0.ruleFlags, masks.address, masks.address + 8);
  const uint64_t required = memory::Load64(masks.address), excluded = memory::Load64(masks.address + 8);
  const uint32_t handle = TargetHandle(self);
  if (kMembersHandleDiffers(c, handle, 0) != 0) {
    const uint64_t m = core::kGetStateMask(c, core::kObjectHandleGet(c, handle));
    // One excluded bit is enough to drop the target, while all required bits must be present:
    // required 3 against a state of 1 drops it.
    if ((m & excluded) != 0 || (m & required) != required) math::kObjectHandleSet(c, handle, 0);
  }
  if (uint8_t(fullCheck) == 0) return;
  const uint8_t code = memory::Ref<MemberF>(self).code;
  // The mask ignores bit 1, so rules 0 and 2 skip the range test and keep a target at any
  // distance.
  if (kMembersHandleDiffers(c, handle, 0) != 0 && (code & 0xFD) != 0) {
    const uint32_t t = core::kObjectHandleGet(c, handle);
    const math::Vec3f tp = memory::Ref<math::Vec3f>(MemberOf(c, t, kObjPosition));
    const double d2 =
        fpu::Round(c, Square(c, fpu::Round(c, double(p.x) - tp.x)) + Square(c, fpu::Round(c, double(p.y) - tp.y)));
    const double s = fpu::Round(c, MemberSlot<double(uint32_t)>(c, r, kObjSize) + MemberSlot<double(uint32_t)>(c, t, kObjSize));
    // Height is ignored. With a range of 10 and a target size of 2 the limit is 144, so a squared
    // distance of 150 loses the target.
    if (d2 > Square(c, s)) math::kObjectHandleSet(c, handle, 0);
  }
  if ((memory::Ref<MemberF>(self).ruleFlags & 4) && kMembersHandleDiffers(c, handle, 0) != 0 &&
      kTargetIsAllowed(c, core::kObjectHandleGet(c, handle), owner) == 0)
    math::kObjectHandleSet(c, handle, 0);
  if ((memory::Ref<MemberF>(self).ruleFlags & 8) == 0) {
    if (code == 0) return;
    // Without bit 8 the target is dropped when this sum is a multiple of 60, which forces a new
    // search just below. Adding the address spreads members over different ticks: self 0x1000 adds
    // 256, so tick 44 gives 300 and triggers it.
    const int32_t k = int32_t(uint32_t(state::GameTick) + (self >> 4));
    if (k % 60 == 0) math::kObjectHandleSet(c, handle, 0);
  }
  // Rule 0 can reach this line when bit 8 is set, so it is tested again to keep hand-set targets
  // out of the search.
  if (code != 0 && core::kObjectHandleIs(c, handle, 0) != 0) {
    const uint32_t found = kTargetFind(c, owner, memory::Ref<MemberF>(self).ruleFlags, uint32_t(required),
                                       uint32_t(required >> 32), uint32_t(excluded), uint32_t(excluded >> 32));
    math::kObjectHandleSet(c, handle, found);
  }
}
GUEST_ROUTINE(0x106C4D, MemberF::UpdateObjectTarget, Thiscall);

void MemberF::TargetPlayerInRange(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t r = TargetOriginSettings(c, owner);
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, owner, kObjPosition));
  // Emptied first, so the member ends without an object when no player is in range.
  math::kObjectHandleSet(c, TargetHandle(self), 0);
  const double r2 = Square(c, MemberSlot<double(uint32_t)>(c, r, kObjSize));
  for (int32_t i = 0; i < kTargetPlayerCount(); ++i) {
    const uint32_t hero = memory::Load32(kTargetFirstHero + kTargetPlayerStride * uint32_t(i));
    // Skips empty slots and players whose state has bit 0x800000.
    if (hero == 0 || (core::kGetStateMask(c, hero) & 0x800000) != 0) continue;
    const math::Vec3f h = memory::Ref<math::Vec3f>(MemberOf(c, hero, kObjPosition));
    const double size = MemberSlot<double(uint32_t)>(c, hero, kObjSize);
    const double d = fpu::Round(c, fpu::Round(c, Square(c, fpu::Round(c, double(p.x) - h.x)) +
                                                     Square(c, fpu::Round(c, double(p.y) - h.y))) -
                                       Square(c, size));
    // The limit r2 stays fixed during the loop, so a later player in range replaces an earlier
    // one. With range 10 and size 2, a player 10.1 away gives 102.01 - 4 = 98.01, below 100, and
    // is taken.
    if (d < r2) math::kObjectHandleSet(c, TargetHandle(self), hero);
  }
}
GUEST_ROUTINE(0x106E32, MemberF::TargetPlayerInRange, Thiscall);

void MemberF::FollowWaypointPool(X86Context& c, uint32_t self, uint32_t owner) {
  const uint32_t name = memory::Ref<MemberF>(self).pool;
  if (name == 0) return;
  guest::StackFrame frame(c);
  // The path calls need the position at a guest address, so it is copied into the frame.
  auto p = frame.New<math::Vec3f>();
  *p = memory::Ref<math::Vec3f>(MemberOf(c, owner, kObjPosition));
  const uint32_t descriptor = frame.Alloc(56);
  session::kPathFollowerInit(c, descriptor, name, p.address);
  const int32_t g = session::kFindPathByName(c, name);
  // The nearest-point search reads the path's index from the follower.
  memory::Store32(descriptor + 28, uint32_t(g));
  // The name matches no path, so the point is withdrawn and HasTarget falls back to the handle.
  if (g == -1) {
    memory::Ref<MemberF>(self).hasPoint = 0;
    return;
  }
  // Only a fresh start searches for the nearest point; afterwards the stored index carries
  // progress from call to call.
  if (memory::Ref<MemberF>(self).poolIndex == -1) {
    session::kFindNearestPoint(c, descriptor);
    memory::Ref<MemberF>(self).poolIndex = int16_t(memory::Load32(descriptor + 32));
  }
  const int32_t index = memory::Ref<MemberF>(self).poolIndex;
  const uint32_t s = session::kPathPointAt(c, g, index);
  if (s == 0) {
    memory::Ref<MemberF>(self).hasPoint = 0;
    return;
  }
  // Moves on to the following point only once the owner is closer than the arrival distance,
  // measured in the plane; until then it keeps heading for the current one.
  const uint32_t next = core::kDistance2D(c, p.address, s) < kTargetArrival() ? session::kPathPointAt(c, g, index + 1) : s;
  MemberF& f = memory::Ref<MemberF>(self);
  // The half-word at +60 is the point's own index. Getting 0 from an index above 0 means the path
  // has run out: rule 65 starts again from point 0 on the next call, while other rules keep the
  // last point as the target.
  if (index > 0 && memory::Load16(next + 60) == 0) {
    if (f.code == 65) f.poolIndex = 0;
    return;
  }
  // Takes the index from the chosen record, so poolIndex and point describe the same waypoint.
  f.poolIndex = int16_t(memory::Load16(next + 60));
  f.point = memory::Ref<math::Vec3f>(next);
  f.hasPoint = 1;
}
GUEST_ROUTINE(0x106F32, MemberF::FollowWaypointPool, Thiscall);

}  // namespace members
