// The walker controllers: construction, accessors and the two steps.

#include "title/world/walker_controllers.h"

#include <cstdlib>

#include "host/runtime/fpu.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Asks whether a handle refers to something other than the given object. The scripted step passes
// object 0, so a false answer means the handle holds no object and the goal's own point is used.
constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kWalkerHandleDiffers;

// Weight of the root movement when nothing fades it, and the value the falloff subtracts from.
constexpr guest::ImageConstant<float, 0x1B3D70> kWalkerUnit;
constexpr guest::ImageConstant<float, 0x1C2D00> kWalkerNoRootAngle;
// Between this angle and kWalkerNoRootAngle the weight is the unit minus angle times scale. With
// the tests' 1000, 3000, 0.00025 and unit 1, an angle of 1001 gives 0.74975, 3000 gives 0.25 and
// 3001 gives 0.
constexpr guest::ImageConstant<float, 0x1BDD54> kWalkerFalloffAngle;
constexpr guest::ImageConstant<float, 0x1B99C0> kWalkerFalloffScale;
// Height added to a led aim point per unit of the distance-over-lead quotient, whatever the
// target's own motion is.
constexpr guest::ImageConstant<float, 0x1B3D48> kWalkerLeadRise;
constexpr guest::ImageConstant<float, kTargetPointSentinel> kWalkerSentinel;

constexpr uint32_t kNullObject = 0x44F340;

// Animated part, animation state, actions and parameter slots.
constexpr uint32_t kPartAdvance = 1;
// These are table slots, so a number has meaning only together with its receiver: slot 5 plays an
// animation on the action member but reports the goal object on a goal member.
constexpr uint32_t kPartRootMovement = 7;
constexpr uint32_t kPartTurn = 8;
constexpr uint32_t kRecordStep = 1;
constexpr uint32_t kRecordKey = 9;
constexpr uint32_t kRecordSettled = 10;
// Called on the state reached through the walking object, not on the controller's own record.
constexpr uint32_t kRecordPlay = 5;
constexpr uint32_t kTargetIsSet = 2;
constexpr uint32_t kTargetSetFromObject = 3;
constexpr uint32_t kTargetPointSlot = 4;
constexpr uint32_t kParamsStep = 1;
constexpr uint32_t kParamsLead = 17;
constexpr uint32_t kActionsHit = 2;
constexpr uint32_t kActionsQueue = 3;
constexpr uint32_t kActionsPlay = 5;
constexpr uint32_t kActionsSettled = 10;
constexpr uint32_t kActionsMayTurn = 11;
// A slot of the controller's own table, so a table with another entry here changes which goal
// member WalkerController::Step and TakeHit work on.
constexpr uint32_t kControllerGoalSlot = 8;
constexpr uint32_t kMemberEState = 6;
constexpr uint32_t kComponentsRate = 13;
constexpr uint32_t kServiceForward = 11;

// The float rate of the step object's component list.
double WalkerRate(X86Context& c, uint32_t object) {
  // Both hops are virtual calls made afresh on each use, so a rate that changes during a step
  // affects the later uses and not the earlier ones.
  return WorldSlot<double(uint32_t)>(c, WorldMember(c, object, kSlotComponents), kComponentsRate);
}

// The answer is read as one byte: higher bits of the returned word do not count, and a nonzero
// byte is true.
bool WalkerAsk(X86Context& c, uint32_t member, uint32_t slot) {
  return WorldSlot<uint8_t(uint32_t)>(c, member, slot) != 0;
}

// The step's turn grows by the turn amount (a 16-bit value) times the rate, truncated.
void WalkerAddTurn(X86Context& c, uint32_t step, uint32_t amount, double rate) {
  MotionStep& s = memory::Ref<MotionStep>(step);
  // The low 16 bits are signed: 0xFFF0 is -16, which at rate 2 adds -32. Read as unsigned, a small
  // turn one way would become a large one the other way.
  const double scaled = fpu::Round(c, double(int16_t(amount)) * rate);
  s.turn = int16_t(s.turn + int16_t(fpu::Truncate(scaled)));
}

// The direction from the object's position to the point, as an Angle16 (low 32 bits).
int32_t WalkerDirection(X86Context& c, const math::Vec3f& from, const math::Vec3f& to) {
  // Height is left out, so the direction lies in the ground plane. Each difference is taken in
  // double and narrowed to float before the arctangent, which expects y first.
  const float dy = float(fpu::Round(c, double(to.y) - from.y));
  const float dx = float(fpu::Round(c, double(to.x) - from.x));
  return int32_t(math::kAtan2Angle16(c, dy, dx));
}

}  // namespace

// Builds the members in place inside guest storage at self and returns self. The owner is needed
// only for its position, which is fetched by a virtual call, so the owner's table must be in place
// already.
uint32_t WalkerController::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  memory::Store32(self, kWalkerControllerVtable);
  // The record receives the address of a part that is not built until the next call, so the part's
  // contents must not be relied on here.
  AnimStateRecord::Construct(self + offsetof(WalkerController, anim), self + offsetof(WalkerController, animatedPart));
  kAnimatedPartConstruct(c, self + offsetof(WalkerController, animatedPart));
  TargetPoint& t = memory::Ref<TargetPoint>(self + offsetof(WalkerController, target));
  t.vtable = kTargetPointVtable;
  // The sentinel in all three coordinates marks the target point as not set.
  t.point = {kWalkerSentinel(), kWalkerSentinel(), kWalkerSentinel()};
  kOriginSettingsConstruct(c, self + offsetof(WalkerController, params), WorldMember(c, owner, kSlotPosition));
  WalkerController& w = memory::Ref<WalkerController>(self);
  w.flags = 0;
  w.word356 = 0xFFFFFFFF;
  kTargetScriptSlotConstruct(c, self + offsetof(WalkerController, goal));
  return self;
}
GUEST_ROUTINE(0xD773A, WalkerController::Construct, Thiscall);

// Puts this class's table back first, so virtual calls made during teardown do not reach a derived
// table, then takes the members down in the reverse of the order Construct built them.
void WalkerController::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kWalkerControllerVtable);
  kTargetScriptSlotDestroy(c, self + offsetof(WalkerController, goal));
  kOriginSettingsDestroy(c, self + offsetof(WalkerController, params));
  // The target point and the animation record have no destructor call here; resetting their tables
  // is their whole teardown.
  memory::Store32(self + offsetof(WalkerController, target), kTargetPointVtable);
  kAnimatedPartDestroy(c, self + offsetof(WalkerController, animatedPart));
  memory::Store32(self + offsetof(WalkerController, anim), kAnimStateRecordVtable);
}
GUEST_ROUTINE(0xD6AA0, WalkerController::Destroy, Thiscall);

// Only bit 0 of flags asks for the storage to be freed. The address is returned in both cases, so
// after a free it must not be dereferenced.
uint32_t WalkerController::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0xD77AD, WalkerController::DeletingDestructor, Thiscall);

// Address arithmetic without a memory read: the result points inside the controller and lasts no
// longer than it does.
uint32_t WalkerController::AnimatedPartOf(uint32_t self) { return self + offsetof(WalkerController, animatedPart); }
GUEST_ROUTINE(0xD6ADA, WalkerController::AnimatedPartOf, Thiscall);
uint32_t WalkerController::TargetOf(uint32_t self) { return self + offsetof(WalkerController, target); }
GUEST_ROUTINE(0xD6ADE, WalkerController::TargetOf, Thiscall);
uint32_t WalkerController::ParamsOf(uint32_t self) { return self + offsetof(WalkerController, params); }
GUEST_ROUTINE(0xD6AE5, WalkerController::ParamsOf, Thiscall);
void WalkerController::ClearFlags(uint32_t self) {
  WalkerController& w = memory::Ref<WalkerController>(self);
  w.flags = 0;
  // Zero here, although Construct starts this word at 0xFFFFFFFF: clearing does not bring back the
  // freshly built state.
  w.word356 = 0;
}
GUEST_ROUTINE(0xD6AEC, WalkerController::ClearFlags, Thiscall);
// Bits add up until ClearFlags; there is no way here to drop a single one.
void WalkerController::AddFlags(uint32_t self, uint32_t bits) { memory::Ref<WalkerController>(self).flags |= bits; }
GUEST_ROUTINE(0xD6AFB, WalkerController::AddFlags, Thiscall);
uint32_t WalkerController::GetFlags(uint32_t self) { return memory::Ref<WalkerController>(self).flags; }
GUEST_ROUTINE(0xD6B08, WalkerController::GetFlags, Thiscall);

// Advances the members, then adds to the step's turn and displacement, and finally picks an
// animation if the record is settled. The step's existing values are kept as the base of the sums,
// so the caller must have set them.
void WalkerController::Step(X86Context& c, uint32_t self, uint32_t step) {
  const uint32_t object = memory::Ref<MotionStep>(step).object;
  const uint32_t record = self + offsetof(WalkerController, anim);
  const uint32_t part = self + offsetof(WalkerController, animatedPart);
  const uint32_t target = self + offsetof(WalkerController, target);
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(WalkerController, params), kParamsStep, step);
  WorldSlot<void(uint32_t, uint32_t, float)>(c, part, kPartAdvance, step, float(WalkerRate(c, object)));
  MotionStep& s = memory::Ref<MotionStep>(step);
  // The animation's own turn goes in unscaled, unlike the turn toward the goal, which is
  // multiplied by the rate below.
  s.turn = int16_t(s.turn + int16_t(WorldSlot<uint32_t(uint32_t)>(c, part, kPartTurn)));
  WorldSlot<void(uint32_t, uint32_t)>(c, record, kRecordStep, step);
  // Asked after the record has been stepped, so the goal member learns the state of this step and
  // not of the previous one.
  const uint8_t settled = WorldSlot<uint8_t(uint32_t)>(c, record, kRecordSettled);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self + offsetof(WalkerController, goal), kGoalAdvance, step,
                                                settled);

  // Fetched after the goal member advanced, because advancing may change the object it reports.
  const uint32_t goal = WorldMember(c, self, kControllerGoalSlot);
  const uint32_t goalObject = WorldMember(c, goal, kGoalObject);
  WorldSlot<void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, target, kTargetSetFromObject, step, goalObject,
                                                          WorldSlot<uint8_t(uint32_t)>(c, record, kRecordSettled));

  // The facing point: the target point or the goal point; without a goal the step starts
  // from the unit heading vector.
  guest::StackFrame frame(c);
  // The vector lives on the guest stack because kObjectTurnTowards takes a guest address; g refers
  // to the same storage, so writing g fills what facing.address points to.
  auto facing = frame.New<math::Vec3f>();
  math::Vec3f& g = memory::Ref<math::Vec3f>(facing.address);
  const int32_t heading = int32_t(WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading));
  const bool hasGoal = WalkerAsk(c, WorldMember(c, goal, kGoalObject), kGoalHasGoal);
  if (hasGoal) {
    // A target point that is set takes precedence over the goal's point.
    const uint32_t at = WalkerAsk(c, target, kTargetIsSet) ? WorldMember(c, target, kTargetPointSlot)
                                                           : WorldMember(c, WorldMember(c, goal, kGoalObject), kGoalPoint);
    g = memory::Ref<math::Vec3f>(at);
  } else {
    g = {float(math::kCosAngle16(c, heading)), float(math::kSinAngle16(c, heading)), 0.0f};
  }

  uint32_t turn = 0;
  const uint32_t goalFlags = WorldSlot<uint32_t(uint32_t)>(c, goal, kGoalFlags);
  // Walking turns toward the goal point itself, even when a target point is set, while steering
  // turns toward the facing point. With both flags walking wins; with neither, or without a goal,
  // the turn stays 0.
  if ((goalFlags & kGoalWalk) && WalkerAsk(c, WorldMember(c, goal, kGoalObject), kGoalHasGoal)) {
    turn = kObjectTurnTowards(c, object, WorldMember(c, WorldMember(c, goal, kGoalObject), kGoalPoint));
  } else if ((goalFlags & kGoalSteer) && WalkerAsk(c, WorldMember(c, goal, kGoalObject), kGoalHasGoal)) {
    turn = kObjectTurnTowards(c, object, facing.address);
  }
  WalkerAddTurn(c, step, turn, WalkerRate(c, object));

  // Root movement, faded out in the walking animation when the facing point lies off the heading.
  auto movement = frame.New<math::Vec3f>();
  const uint32_t key = WorldMember(c, record, kRecordKey);
  double k = kWalkerUnit();
  // Only an animation key whose byte at +16 is 2 has its root movement faded; others keep the full
  // weight.
  if (memory::Load8(key + 16) == 2) {
    const math::Vec3f position = WorldPosition(c, object);
    const int32_t d = std::abs(WalkerDirection(c, position, g) - heading);
    // Both comparisons are strict, so an angle exactly on a limit belongs to the gentler side: on
    // the outer limit it still gets the falloff weight, on the inner one the full weight.
    if (double(d) > kWalkerNoRootAngle()) {
      k = 0.0;
    } else if (double(d) > kWalkerFalloffAngle()) {
      k = fpu::Round(c, double(kWalkerUnit()) - fpu::Round(c, double(d) * kWalkerFalloffScale()));
    }
  }
  // Called even when the weight is 0. The movement is read through the returned address, which
  // need not be the buffer passed in.
  const uint32_t m = WorldSlot<uint32_t(uint32_t, uint32_t, int32_t)>(c, part, kPartRootMovement, movement.address,
                                                                        heading);
  const math::Vec3f root = memory::Ref<math::Vec3f>(m);
  math::Vec3f& disp = memory::Ref<MotionStep>(step).displacement;
  // Product and sum are rounded separately before narrowing to float; merging the operations could
  // change the last bits of the result.
  disp.x = float(fpu::Round(c, double(disp.x) + fpu::Round(c, double(root.x) * k)));
  disp.y = float(fpu::Round(c, double(disp.y) + fpu::Round(c, double(root.y) * k)));
  disp.z = float(fpu::Round(c, double(disp.z) + fpu::Round(c, double(root.z) * k)));

  // Until the record settles no new animation is chosen, so the one playing is left alone.
  if (!WalkerAsk(c, record, kRecordSettled)) return;
  int32_t n;
  // Standing wins over walking, and an unset target point gives the same animation 1. A set target
  // without the walk flag gives 2.
  if ((WorldSlot<uint32_t(uint32_t)>(c, goal, kGoalFlags) & kGoalStand) || !WalkerAsk(c, target, kTargetIsSet)) {
    n = 1;
  } else if (!(WorldSlot<uint32_t(uint32_t)>(c, goal, kGoalFlags) & kGoalWalk)) {
    n = 2;
  } else {
    // The cut to 16 bits takes the short way round: direction 0x10 with heading 0xFFF0 gives 0x20,
    // not -0xFFE0.
    const int16_t e = int16_t(WalkerDirection(c, WorldPosition(c, object), g) - heading);
    // Widened before taking the absolute value, so -0x8000 becomes 0x8000 instead of overflowing,
    // and falls in the last band.
    const int32_t a = std::abs(int32_t(e));
    // Below 0x2000 plays 5; from there up to but not including 0x6000 the sign picks 4 for
    // negative and 3 for positive; from 0x6000 on it is 6. An angle of 0 does not get as far as
    // the sign test.
    n = a < 0x2000 ? 5 : a < 0x6000 ? (e <= 0 ? 4 : 3) : 6;
  }
  const uint32_t state = WorldMember(c, WorldMember(c, object, kSlotMemberE), kMemberEState);
  WorldSlot<uint32_t(uint32_t, uint32_t, int32_t)>(c, state, kRecordPlay, object, n);
}
GUEST_ROUTINE(0xD77C9, WalkerController::Step, Thiscall);

// Unlike the walker, this builds the parameters last, after both goal members. Destroy mirrors
// this order, so a change here needs the same change there.
uint32_t ScriptedWalkerController::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  memory::Store32(self, kScriptedWalkerControllerVtable);
  kActionControllerConstruct(c, self + offsetof(ScriptedWalkerController, actions),
                          self + offsetof(ScriptedWalkerController, animatedPart));
  kAnimatedPartConstruct(c, self + offsetof(ScriptedWalkerController, animatedPart));
  kTargetScriptSlotConstruct(c, self + offsetof(ScriptedWalkerController, firstGoal));
  kTargetScriptSlotConstruct(c, self + offsetof(ScriptedWalkerController, secondGoal));
  kOriginSettingsConstruct(c, self + offsetof(ScriptedWalkerController, params), WorldMember(c, owner, kSlotPosition));
  ScriptedWalkerController& w = memory::Ref<ScriptedWalkerController>(self);
  w.flags = 0;
  w.currentGoal = 1;
  return self;
}
GUEST_ROUTINE(0xD6B9F, ScriptedWalkerController::Construct, Thiscall);

void ScriptedWalkerController::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kScriptedWalkerControllerVtable);
  kOriginSettingsDestroy(c, self + offsetof(ScriptedWalkerController, params));
  kTargetScriptSlotDestroy(c, self + offsetof(ScriptedWalkerController, secondGoal));
  kTargetScriptSlotDestroy(c, self + offsetof(ScriptedWalkerController, firstGoal));
  kAnimatedPartDestroy(c, self + offsetof(ScriptedWalkerController, animatedPart));
  kActionControllerDestroy(c, self + offsetof(ScriptedWalkerController, actions));
}
GUEST_ROUTINE(0xD6C26, ScriptedWalkerController::Destroy, Thiscall);

// Shares the flag rule of the walker's version: bit 0 frees the storage after the members are
// gone.
uint32_t ScriptedWalkerController::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0xD807C, ScriptedWalkerController::DeletingDestructor, Thiscall);

uint32_t ScriptedWalkerController::AnimatedPartOf(uint32_t self) {
  return self + offsetof(ScriptedWalkerController, animatedPart);
}
GUEST_ROUTINE(0xD6BFC, ScriptedWalkerController::AnimatedPartOf, Thiscall);
uint32_t ScriptedWalkerController::FirstGoalOf(uint32_t self) {
  return self + offsetof(ScriptedWalkerController, firstGoal);
}
GUEST_ROUTINE(0xD6C00, ScriptedWalkerController::FirstGoalOf, Thiscall);
uint32_t ScriptedWalkerController::SecondGoalOf(uint32_t self) {
  return self + offsetof(ScriptedWalkerController, secondGoal);
}
GUEST_ROUTINE(0xD6C07, ScriptedWalkerController::SecondGoalOf, Thiscall);
uint32_t ScriptedWalkerController::ParamsOf(uint32_t self) { return self + offsetof(ScriptedWalkerController, params); }
GUEST_ROUTINE(0xD6C1F, ScriptedWalkerController::ParamsOf, Thiscall);
// Besides the flags this makes the first goal member current again, the same state Construct
// leaves.
void ScriptedWalkerController::Clear(uint32_t self) {
  ScriptedWalkerController& w = memory::Ref<ScriptedWalkerController>(self);
  w.flags = 0;
  w.currentGoal = 1;
}
GUEST_ROUTINE(0xD6C61, ScriptedWalkerController::Clear, Thiscall);
void ScriptedWalkerController::AddFlags(uint32_t self, uint32_t bits) {
  memory::Ref<ScriptedWalkerController>(self).flags |= bits;
}
GUEST_ROUTINE(0xD6F5D, ScriptedWalkerController::AddFlags, Thiscall);
uint32_t ScriptedWalkerController::GetFlags(uint32_t self) { return memory::Ref<ScriptedWalkerController>(self).flags; }
GUEST_ROUTINE(0xD6F6A, ScriptedWalkerController::GetFlags, Thiscall);
// Only the exact value 2 selects the second goal member; 0, 1, 3 and the rest fall back to the
// first.
uint32_t ScriptedWalkerController::CurrentGoal(uint32_t self) {
  return memory::Ref<ScriptedWalkerController>(self).currentGoal == 2 ? SecondGoalOf(self) : FirstGoalOf(self);
}
GUEST_ROUTINE(0xD6F71, ScriptedWalkerController::CurrentGoal, Thiscall);

// The same record goes to the action member first and then to the current goal's object.
// Construct, Clear and the end of Step leave the goal byte at 1, so it is during a step that a hit
// can reach the second goal.
void ScriptedWalkerController::TakeHit(X86Context& c, uint32_t self, uint32_t record) {
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(ScriptedWalkerController, actions), kActionsHit, record);
  const uint32_t goal = WorldMember(c, self, kControllerGoalSlot);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, goal, kGoalObject), 2, record);
}
GUEST_ROUTINE(0xD6F30, ScriptedWalkerController::TakeHit, Thiscall);

void ScriptedWalkerController::QueueAction(X86Context& c, uint32_t self, uint32_t action) {
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(ScriptedWalkerController, actions), kActionsQueue, action);
}
GUEST_ROUTINE(0xD6F55, ScriptedWalkerController::QueueAction, Thiscall);

// Forwarded with its one word to the shared service member that the null object holds.
uint32_t ScriptedWalkerController::ForwardToService(X86Context& c, uint32_t, uint32_t argument) {
  // The controller's own address plays no part in the lookup, which is why its parameter has no
  // name.
  const uint32_t service = kGetGlobalService(c, kNullObject);
  return WorldSlot<uint32_t(uint32_t, uint32_t)>(c, service, kServiceForward, argument);
}
GUEST_ROUTINE(0xD6C0E, ScriptedWalkerController::ForwardToService, Thiscall);

// Advances the part, the actions and both goal members, then turns toward the goal that leads. The
// goal byte is shared state: it is switched before each goal member runs so that calls made back
// into the controller find the right one.
void ScriptedWalkerController::Step(X86Context& c, uint32_t self, uint32_t step) {
  ScriptedWalkerController& w = memory::Ref<ScriptedWalkerController>(self);
  const uint32_t object = memory::Ref<MotionStep>(step).object;
  const uint32_t actions = self + offsetof(ScriptedWalkerController, actions);
  const uint32_t first = FirstGoalOf(self);
  WorldSlot<void(uint32_t, uint32_t, float)>(c, AnimatedPartOf(self), kPartAdvance, step, float(WalkerRate(c, object)));
  WorldSlot<void(uint32_t, uint32_t)>(c, actions, kRecordStep, step);
  w.currentGoal = 1;
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, first, kGoalAdvance, step,
                                                WorldSlot<uint8_t(uint32_t)>(c, actions, kActionsSettled));
  w.currentGoal = 2;
  // Asked again, since advancing the first goal may have changed the answer. The second goal is
  // told it may go on only when the actions are settled and the first has no goal.
  const bool settled = WalkerAsk(c, actions, kActionsSettled);
  const bool firstIdle = !WalkerAsk(c, WorldMember(c, first, kGoalObject), kGoalHasGoal);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, SecondGoalOf(self), kGoalAdvance, step,
                                                uint32_t(settled && firstIdle));
  // Checked once more after the second goal ran, so a goal the first has gained meanwhile still
  // leads this step.
  if (WalkerAsk(c, WorldMember(c, first, kGoalObject), kGoalHasGoal)) w.currentGoal = 1;
  const uint32_t goal = CurrentGoal(self);
  const uint32_t goalObject = WorldMember(c, goal, kGoalObject);

  if (WalkerAsk(c, actions, kActionsMayTurn) && (WorldSlot<uint32_t(uint32_t)>(c, goal, kGoalFlags) & kGoalWalk) &&
      WalkerAsk(c, goalObject, kGoalHasGoal)) {
    const uint32_t handle = WorldMember(c, goalObject, kGoalHandle);
    uint32_t turn;
    // No object behind the handle: aim at the goal's fixed point.
    if (!kWalkerHandleDiffers(c, handle, 0)) {
      turn = kObjectTurnTowards(c, object, WorldMember(c, goalObject, kGoalPoint));
    } else {
      const uint32_t t = core::kObjectHandleGet(c, handle);
      guest::StackFrame frame(c);
      auto aim = frame.New<math::Vec3f>();
      math::Vec3f& p = memory::Ref<math::Vec3f>(aim.address);
      // A copy, so that leading the aim below does not move the target itself.
      p = WorldPosition(c, t);
      const double s = WorldSlot<double(uint32_t)>(c, self + offsetof(ScriptedWalkerController, params), kParamsLead);
      // Zero means no lead and also guards the division. A negative value passes and leads against
      // the motion.
      if (s != 0.0) {
        // Ground distance over the lead value: at distance 10 with lead 4, q is 2.5, and a motion
        // of 3 along y moves the aim 7.5.
        const double q = fpu::Round(c, core::kDistance2D(c, WorldMember(c, t, kSlotPosition),
                                                         WorldMember(c, object, kSlotPosition)) / s);
        auto motion = frame.New<math::Vec3f>();
        const uint32_t points = WorldMember(c, t, kSlotHitPoints);
        // The motion is asked for twice, y from the first answer and x from the second; one shared
        // call would change the result if the answers differ.
        const float my = memory::Ref<math::Vec3f>(WorldSlot<uint32_t(uint32_t, uint32_t)>(c, points, 13, motion.address)).y;
        p.y = float(fpu::Round(c, double(p.y) + fpu::Round(c, q * my)));
        const float mx = memory::Ref<math::Vec3f>(WorldSlot<uint32_t(uint32_t, uint32_t)>(c, points, 13, motion.address)).x;
        p.x = float(fpu::Round(c, double(p.x) + fpu::Round(c, q * mx)));
        p.z = float(fpu::Round(c, double(p.z) + fpu::Round(c, q * kWalkerLeadRise())));
      }
      turn = kObjectTurnTowards(c, object, aim.address);
    }
    WalkerAddTurn(c, step, turn, WalkerRate(c, object));
  }
  if (WalkerAsk(c, actions, kActionsSettled)) {
    WorldSlot<uint32_t(uint32_t, uint32_t, uint32_t)>(c, actions, kActionsPlay, object, 1);
  }
  // Leaves the first goal current between steps, even when the second one led this step.
  w.currentGoal = 1;
}
GUEST_ROUTINE(0xD6C70, ScriptedWalkerController::Step, Thiscall);

}  // namespace world
