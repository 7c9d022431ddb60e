// The walker object: construction, its near test, the applied step with floor following and
// back-off, the return home, and strikes.

#include "title/world/walker_object.h"

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Update compares this result with r * r, so it is handled as a squared distance; kWalkerHomeNear
// is compared with it unsquared and so has to be on the same squared scale.
constexpr Entry<0xCFAD3, Cdecl, double(uint32_t object)> kWalkerDistanceToView;

constexpr guest::ImageConstant<float, 0x1B3D70> kWalkerObjectUnit;
constexpr guest::ImageConstant<float, 0x1BA3B8> kWalkerHomeNear;
constexpr guest::ImageConstant<float, 0x1B7F00> kWalkerNearMinimum;
constexpr guest::ImageConstant<float, 0x1B479C> kWalkerTimeStep;
constexpr guest::ImageConstant<float, 0x1B4A24> kWalkerBackOffStep;
constexpr guest::ImageConstant<float, 0x1B4944> kWalkerBackOffLimit;
constexpr guest::ImageConstant<float, 0x1B3D48> kWalkerBackOffRise;
constexpr guest::ImageConstant<float, 0x1B4994> kWalkerFloorRadius;
constexpr guest::ImageConstant<float, 0x1B4790> kWalkerFloorLift;
// Update tests the bit of value 4 in the byte at this address and drops the step's vertical part
// when it is set.
constexpr uint32_t kWalkerLevelFlags = 0x2AFCDD;

constexpr uint32_t kWalkerSlotNotice = 25;
constexpr uint32_t kWalkerSlotControllerParams = 12;
constexpr uint32_t kWalkerParamsNear = 9;
constexpr uint32_t kWalkerParamsHome = 11;
constexpr uint32_t kWalkerFlagSlot = 11;
constexpr uint32_t kWalkerOwnedDraw = 6;
constexpr uint32_t kWalkerOwnedStep = 7;
constexpr uint32_t kWalkerOwnedStrike = 10;

uint32_t WalkerOwned(uint32_t self) { return self + offsetof(WalkerObject, owned); }
uint32_t WalkerParams(X86Context& c, uint32_t self) {
  return WorldMember(c, WorldMember(c, self, kSlotMemberE), kWalkerSlotControllerParams);
}
// Only the low word gains bits; the high word is written back as read. Bits already set stay: a
// low word of 0x10 with 0x200000 added becomes 0x200010.
void WalkerAddState(X86Context& c, uint32_t self, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | bits, uint32_t(mask >> 32));
}
// True if at least one of the bits is set, not necessarily all of them, so pass a single bit for
// an exact test.
bool WalkerHasState(X86Context& c, uint32_t self, uint32_t bits) {
  return (uint32_t(core::kGetStateMask(c, self)) & bits) != 0;
}
// Only bit 0 of the returned byte counts as the request to go home.
bool WalkerSendHome(X86Context& c, uint32_t self) {
  return (WorldSlot<uint8_t(uint32_t)>(c, WalkerObject::ReturnHomeOf(self), kWalkerFlagSlot) & 1) != 0;
}

}  // namespace

uint32_t WalkerObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                 uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Stored once the base constructor has run, so this type's table is the one in place while the
  // members are built.
  memory::Store32(self, kWalkerObjectVtable);
  components::kMemberBConstruct(c, self + offsetof(WalkerObject, motion));
  WalkerController::Construct(c, ControllerOf(self), self);
  mainloop::kMemberAConstruct(c, self + offsetof(WalkerObject, part));
  kScriptRefPairConstruct(c, self + offsetof(WalkerObject, scripts));
  // This member is filled in by hand, with no constructor call. It needs its vtable because
  // WalkerSendHome calls through it on every Update.
  ResetFlagMember& home = memory::Ref<ResetFlagMember>(ReturnHomeOf(self));
  home.vtable = kResetFlagMemberVtable;
  home.flag = 0;
  effects::kOwnedObjectListConstruct(c, WalkerOwned(self));
  // The definition is applied only when every member is built, since it works on the whole object.
  mainloop::kApplyDefinition(c, self);
  WalkerAddState(c, self, kWalkerBuiltBits);
  core::kEnterListState40(c, self);
  return self;
}
GUEST_ROUTINE(0xD7C12, WalkerObject::Construct, Thiscall);

// Members go in the reverse order of Construct, with the base last. The return-home flag gets no
// teardown call of its own.
void WalkerObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kWalkerObjectVtable);
  effects::kOwnedObjectListDestroy(c, WalkerOwned(self));
  kScriptRefPairDestroy(c, self + offsetof(WalkerObject, scripts));
  mainloop::kMemberADestroy(c, self + offsetof(WalkerObject, part));
  WalkerController::Destroy(c, ControllerOf(self));
  components::kMemberBDestroy(c, self + offsetof(WalkerObject, motion));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xD6B0F, WalkerObject::Destroy, Thiscall);

uint32_t WalkerObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags asks for the storage to be freed as well. The address returned afterwards is
  // then only a value and must not be dereferenced.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xD7CA3, WalkerObject::DeletingDestructor, Thiscall);

uint32_t WalkerObject::ControllerOf(uint32_t self) { return self + offsetof(WalkerObject, controller); }
GUEST_ROUTINE(0xD6B51, WalkerObject::ControllerOf, Thiscall);
uint32_t WalkerObject::ReturnHomeOf(uint32_t self) { return self + offsetof(WalkerObject, returnHome); }
GUEST_ROUTINE(0xD6B55, WalkerObject::ReturnHomeOf, Thiscall);

void WalkerObject::Reset(X86Context& c, uint32_t self) {
  core::kGameObjectReset(c, self);
  // 0x200200 includes kWalkerSentHome, so after a reset a near viewer does not start the walker;
  // Update must first find it not near, which clears that bit.
  WalkerAddState(c, self, kWalkerResetBits);
  core::kEnterListState40(c, self);
}
GUEST_ROUTINE(0xD6B5C, WalkerObject::Reset, Thiscall);

void WalkerObject::Draw(X86Context& c, uint32_t self) {
  WorldSlot<void(uint32_t)>(c, WalkerOwned(self), kWalkerOwnedDraw);
  kWorldPrepareObjectRender(c, self, 1, 1);
}
GUEST_ROUTINE(0xD6B82, WalkerObject::Draw, Thiscall);

void WalkerObject::StruckBy(X86Context& c, uint32_t self, uint32_t flags, uint32_t striker) {
  guest::StackFrame frame(c);
  // The record lives in this call's stack frame. The owned objects and then the members get the
  // same address, and its striker link is released only after both have used it.
  auto strike = frame.New<RefRecord>();
  effects::kRefRecordConstruct(c, strike.address, self, flags, striker);
  WorldSlot<void(uint32_t, uint32_t)>(c, WalkerOwned(self), kWalkerOwnedStrike, strike.address);
  kBroadcastToMembers(c, self, strike.address);
  math::kReleaseLinks(c, strike.address + offsetof(RefRecord, striker));
}
GUEST_ROUTINE(0xD834B, WalkerObject::StruckBy, Thiscall);

void WalkerObject::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto stepAt = frame.New<MotionStep>();
  // s refers to the same guest memory whose address is handed out below, so what the callees write
  // there can be read back through s.
  MotionStep& s = memory::Ref<MotionStep>(stepAt.address);
  s = MotionStep{};
  s.object = self;
  s.scale = kWalkerObjectUnit();

  const double d = kWalkerDistanceToView(c, self);
  bool near;
  // An object wanted home, or already sent there, uses the fixed home limit; otherwise the limit
  // comes from the controller's parameters.
  if (WalkerSendHome(c, self) || WalkerHasState(c, self, kWalkerSentHome)) {
    near = d <= kWalkerHomeNear();
  } else {
    double r = WorldSlot<double(uint32_t)>(c, WalkerParams(c, self), kWalkerParamsNear);
    // Written as a negated comparison so that a NaN also falls back to the minimum. The radius is
    // then squared: 10 gives a limit of 100.
    if (!(r > kWalkerNearMinimum())) r = kWalkerNearMinimum();
    near = d <= fpu::Round(c, r * r);
  }
  if (!near) {
    if (WalkerHasState(c, self, kWalkerActive)) {
      core::kEnterListState40(c, self);
      s.flags |= 2;
    }
    // Clearing the bit while nobody is near lets the next approach start the walker, unless the
    // block at the end of Update sets it again.
    if (WalkerHasState(c, self, kWalkerSentHome)) {
      const uint64_t mask = core::kGetStateMask(c, self);
      core::kSetStateMask(c, self, uint32_t(mask) & ~kWalkerSentHome, uint32_t(mask >> 32));
    }
  } else if (!WalkerHasState(c, self, kWalkerSentHome) && !WalkerHasState(c, self, kWalkerActive)) {
    // Reached only when the object is neither sent home nor active, so flag 1 marks the update
    // that starts it.
    core::kEnterListState10(c, self);
    s.flags |= 1;
  }

  // The start and stop flags must be in the record before these calls, and turn and displacement
  // are read only after them.
  WorldSlot<uint8_t(uint32_t, uint32_t)>(c, self + offsetof(WalkerObject, motion), 1, stepAt.address);
  kDimRenderPartColors(c, self);
  WorldSlot<void(uint32_t, uint32_t)>(c, ControllerOf(self), 1, stepAt.address);
  WorldSlot<void(uint32_t, uint32_t)>(c, WalkerOwned(self), kWalkerOwnedStep, stepAt.address);

  if (WalkerHasState(c, self, kWalkerActive)) {
    const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
    // The sum wraps at 16 bits: heading 0x20 with a turn of 0xFFF0 gives 0x10.
    WorldSlot<void(uint32_t, int32_t)>(c, self, kSlotSetHeading, int32_t(uint16_t(heading + uint16_t(s.turn))));
    math::Vec3f dm;
    dm.x = float(fpu::Round(c, double(s.displacement.x) * kWalkerTimeStep()));
    dm.y = float(fpu::Round(c, double(s.displacement.y) * kWalkerTimeStep()));
    dm.z = float(fpu::Round(c, double(s.displacement.z) * kWalkerTimeStep()));
    if (memory::Load8(kWalkerLevelFlags) & 4) dm.z = 0.0f;
    const math::Vec3f p = WorldPosition(c, self);
    auto placeAt = frame.New<math::Vec3f>();
    math::Vec3f& t = memory::Ref<math::Vec3f>(placeAt.address);
    // x and y move ahead but z stays at the present height, so the first floor test compares the
    // ground ahead with where the object stands now. The vertical part is added later.
    t = {float(fpu::Round(c, double(p.x) + dm.x)), float(fpu::Round(c, double(p.y) + dm.y)), p.z};
    const uint32_t level = memory::Load32(core::kCurrentLevel);
    const double h = core::kFloorHeightAtSimple(c, level, t.x, t.y, t.z, float(WorldSlot<double(uint32_t)>(c, self, kSlotRadius)));
    if (double(t.z) < h) {
      // Higher ground ahead: back off along the step until a candidate stands on the floor.
      WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kWalkerSlotNotice, 1, 0);
      // k is the total share of the step taken back, and each candidate is worked out from t, not
      // from the candidate before. With dm.x = 8, a k of 0.25 would put x 2 behind t.x, and a k of
      // 1 would undo the horizontal move.
      double k = kWalkerBackOffStep();
      math::Vec3f candidate;
      for (;;) {
        candidate.x = float(fpu::Round(c, double(t.x) - fpu::Round(c, double(dm.x) * k)));
        candidate.y = float(fpu::Round(c, double(t.y) - fpu::Round(c, double(dm.y) * k)));
        candidate.z = float(fpu::Round(c, double(t.z) - fpu::Round(c, k * kWalkerBackOffRise())));
        const double floor = core::kFloorHeightAtSimple(c, level, candidate.x, candidate.y, candidate.z,
                                                float(WorldSlot<double(uint32_t)>(c, self, kSlotRadius)));
        if (double(candidate.z) >= floor) break;
        k = fpu::Round(c, k + kWalkerBackOffStep());
        // At the limit the last candidate is kept even though it is still below the floor; the
        // second floor test below then raises it.
        if (k >= kWalkerBackOffLimit()) break;
      }
      t = candidate;
    }
    t.z = float(fpu::Round(c, double(t.z) + dm.z));
    // This test runs for every active step, backed off or not, and uses a fixed radius instead of
    // the object's own.
    const double h2 = core::kFloorHeightAtSimple(c, level, t.x, t.y, t.z, kWalkerFloorRadius());
    if (double(t.z) < h2) {
      WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kWalkerSlotNotice, 4, 0);
      t.z = float(fpu::Round(c, h2 + kWalkerFloorLift()));
    }
    // The position is set once, from the final place, so rejected candidates never reach the
    // object.
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, placeAt.address);
  }

  // near still holds the answer from before the move. While the flag stays set and nobody is near,
  // this runs on each update.
  if (WalkerSendHome(c, self) && !near) {
    const uint32_t params = WalkerParams(c, self);
    components::kRunObjectSequence(c, self);
    mainloop::kApplyDefinition(c, self);
    WalkerAddState(c, self, kWalkerSentHome);
    // Placed last so that the home position overrides the one set by the step above.
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, WorldMember(c, params, kWalkerParamsHome));
  }
}
GUEST_ROUTINE(0xD7CBF, WalkerObject::Update, Thiscall);

}  // namespace world
