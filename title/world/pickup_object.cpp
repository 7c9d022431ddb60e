// PickupObject: placement on the floor, the flight after a drop, bobbing, the pickup delay
// and the touch test against the living players' heroes.

#include "title/world/pickup_object.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/session/player_roster.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B49E0> kPickupFloorRadius;
constexpr guest::ImageConstant<float, 0x1B7EFC> kPickupSnapThreshold;
constexpr guest::ImageConstant<float, 0x1B7F50> kPickupRestOffset;
constexpr guest::ImageConstant<float, 0x1B3E48> kPickupRaisedOffset;
constexpr guest::ImageConstant<float, 0x1C18B4> kPickupLaunchSpeed;
// Taken off the speed once per step as it is; only the movement is scaled by the time step.
constexpr guest::ImageConstant<float, 0x1C1A98> kPickupGravity;
constexpr guest::ImageConstant<float, 0x1B479C> kPickupTimeStep;
constexpr guest::ImageConstant<float, 0x1B4FD4> kPickupBobAmplitude;
// Bit 2 of this byte places items at their own height, raised, without looking at the floor.
constexpr uint32_t kPickupPlacementFlags = 0x2AFCDD;
constexpr uint8_t kPickupRaisedPlacement = 4;

constexpr int32_t kPickupActivationRadius = 600;
constexpr int32_t kPickupLaunchDelay = 53;
// Angle units per step, with 65536 to a turn, so a bob takes about 73 steps. When the 16-bit phase
// wraps, 65536 x 900 is a whole number of turns and the wave runs on without a jump.
constexpr int32_t kPickupBobStep = 900;
constexpr uint32_t kPickupStateBit = 0x200;

// The slot takes a guest address, so the vector is built in a guest stack frame that lasts until
// the call returns.
void PickupMoveTo(X86Context& c, uint32_t self, float x, float y, float z) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  *p = {x, y, z};
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, p.address);
}

}  // namespace

uint32_t PickupObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z) {
  core::kGameObjectConstruct(c, self, name, x, y, z, 0);
  // Follows the base constructor so that this class's table is the one left in place; an item
  // class stores its own after this returns.
  memory::Store32(self, kPickupObjectVtable);
  mainloop::kMemberAConstruct(c, self + offsetof(PickupObject, renderPart));
  const uint64_t mask = core::kGetStateMask(c, self);
  // Adds one bit to the low half and passes the high half through, so the bits set by the base
  // survive.
  core::kSetStateMask(c, self, uint32_t(mask) | kPickupStateBit, uint32_t(mask >> 32));
  mainloop::kApplyDefinition(c, self);
  core::kEnterListState10(c, self);

  // Asked for even when the placement switch below makes the answer unused.
  const double h = core::kFloorHeightAt(c, memory::Load32(core::kCurrentLevel), x, y, z, kPickupFloorRadius());
  double placed;
  if (memory::Load8(kPickupPlacementFlags) & kPickupRaisedPlacement) {
    placed = fpu::Round(c, double(z) + kPickupRaisedOffset());
  } else {
    // The floor counts only when it is near, above or below. With a threshold of 5, a rest offset
    // of 1.5 and z = 10, a floor at 15 gives 16.5, but one at 15.5 is ignored and gives 11.5.
    const double ground = std::fabs(fpu::Round(c, h - z)) <= kPickupSnapThreshold() ? h : double(z);
    placed = fpu::Round(c, ground + kPickupRestOffset());
  }
  PickupObject& p = PickupObjectAt(self);
  p.baseHeight = p.restHeight = float(placed);
  {
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    *at = {p.base.position.x, p.base.position.y, float(placed)};
    core::kSetPosition(c, self, at.address);
  }
  // Steps the seed shared by all objects, wrapping at 32 bits, and takes the upper half as phase:
  // a seed of 1 becomes 0x3C88596C and the phase 0x3C88. Each construction changes what later
  // users of the seed get.
  core::ObjectSeedState = core::ObjectSeedState * 1664525u + 1013904223u;
  p.bobPhase = uint16_t(core::ObjectSeedState >> 16);
  p.delay = 0;
  p.inFlight = 0;
  return self;
}
GUEST_ROUTINE(0xCD8DF, PickupObject::Construct, guest::Thiscall);

// Undoes the constructor in reverse, member before base, with this class's table back in place
// first because an item class may have left its own there.
void PickupObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kPickupObjectVtable);
  mainloop::kMemberADestroy(c, self + offsetof(PickupObject, renderPart));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xCD5FB, PickupObject::Destroy, guest::Thiscall);

uint32_t PickupObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 asks for the memory to be freed. The address is returned either way and must not be
  // used after a free.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xCDA0F, PickupObject::DeletingDestructor, guest::Thiscall);

void PickupObject::Launch(uint32_t self) {
  PickupObject& p = PickupObjectAt(self);
  p.inFlight = 1;
  p.speed = kPickupLaunchSpeed();
  p.delay = kPickupLaunchDelay;
}
GUEST_ROUTINE(0xCD618, PickupObject::Launch, guest::Thiscall);

// With speed 2, gravity 0.5 and a time step of 1, an item at 13.5 moves to 15, 16, 16.5, 16.5, 16,
// 15, 13.5 and 11.5; the next step finds it below its rest height and puts it back at 13.5.
void PickupObject::Fall(X86Context& c, uint32_t self) {
  PickupObject& p = PickupObjectAt(self);
  if (!p.inFlight) return;
  const math::Vec3f at = WorldPosition(c, self);
  double height;
  // Must stay a strict comparison: a launch starts exactly at the rest height and would otherwise
  // land at once.
  if (at.z < p.restHeight) {
    p.speed = 0.0f;
    p.inFlight = 0;
    p.bobPhase = uint16_t(state::GameTick);
    height = p.restHeight;
  } else {
    p.speed = float(fpu::Round(c, double(p.speed) - kPickupGravity()));
    height = fpu::Round(c, at.z + fpu::Round(c, double(p.speed) * kPickupTimeStep()));
  }
  PickupMoveTo(c, self, at.x, at.y, float(height));
}
GUEST_ROUTINE(0xCDA2B, PickupObject::Fall, guest::Thiscall);

void PickupObject::Bob(X86Context& c, uint32_t self) {
  PickupObject& p = PickupObjectAt(self);
  if (p.inFlight) return;
  // The cast keeps the phase in 16 bits, so 65535 is followed by 0.
  p.bobPhase = uint16_t(p.bobPhase + 1);
  const double wave = math::kCosAngle16(c, int32_t(p.bobPhase) * kPickupBobStep);
  const double height = fpu::Round(c, p.restHeight + fpu::Round(c, kPickupBobAmplitude() * wave));
  const math::Vec3f at = WorldPosition(c, self);
  PickupMoveTo(c, self, at.x, at.y, float(height));
}
GUEST_ROUTINE(0xCD63A, PickupObject::Bob, guest::Thiscall);

void PickupObject::Update(X86Context& c, uint32_t self) {
  PickupObject& p = PickupObjectAt(self);
  p.active = core::kUpdateActivationByDistance(c, self, kPickupActivationRadius) ? 1 : 0;
  // Out of range everything stands still, the pickup delay included.
  if (!p.active) return;
  Fall(c, self);
  // On the step that lands, Fall has just cleared inFlight, so the first bob follows in the same
  // update.
  Bob(c, self);
  // Counts before testing: after a launch, 53 active updates return here and the 54th reaches the
  // heroes. A newly built item, with delay 0, is offered on its first one.
  if (--p.delay >= 0) return;
  for (int32_t i = 0; i < session::LivingPlayerCount; ++i) {
    const uint32_t hero = PickupHeroOfSlot(memory::Load32(session::kLivingPlayerList + 4 * uint32_t(i)));
    const uint32_t own = WorldMember(c, self, kSlotPosition);
    const double d = core::kDistance2D(c, own, WorldMember(c, hero, kSlotPosition));
    // Read in its own statement to fix the order of the two slot calls, which C++ leaves open
    // within one sum.
    const double heroRadius = WorldSlot<double(uint32_t)>(c, hero, kSlotRadius);
    const double reach = fpu::Round(c, heroRadius + WorldSlot<double(uint32_t)>(c, self, kSlotRadius));
    // The distance ignores height, and touching exactly at the reach is not enough. The item is
    // offered only within reach; a refusal moves on to the next hero, while the first taker ends
    // the loop so nobody else can collect it.
    if (d < reach && WorldSlot<uint8_t(uint32_t, uint32_t)>(c, self, kSlotCollect, hero)) {
      core::kGameObjectRetire(c, self);
      return;
    }
  }
}
GUEST_ROUTINE(0xCDADC, PickupObject::Update, guest::Thiscall);

}  // namespace world
