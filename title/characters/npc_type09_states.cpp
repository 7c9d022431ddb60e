// NpcType09's idle, death, displace and approach states.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

// The limit is tested with a strict greater-than, so 59 stuck updates in a row are still tolerated
// and the 60th ends the approach.
constexpr int32_t kN9StuckLimit = 59;
// This is tested after the 64-bit state mask has been shifted right by 32, so 0x2 here means bit
// 33 of the full mask.
constexpr uint32_t kN9BumpHighBit = 0x2;

uint32_t N9Player(X86Context& c, uint32_t owner) { return N10Player(c, owner); }
uint32_t N9Item(X86Context& c, uint32_t name) { return core::FindExpectedAnimation(c, "characters", kN9PackName, name); }
// The animation length is added straight to the game tick, with its fraction cut off: a length of
// 45.7 started at tick 1000 ends at tick 1045.
int32_t N9EndTick(X86Context& c, uint32_t item) {
  const float length = animation::kAnimationLength(c, item);
  return state::GameTick.Get() + int32_t(length);
}

// Moves the owner by its animation's displacement for its present heading.
void N9RootMotion(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  // The displacement is handed over by address to both the motion query and the collision move, so
  // it has to live in the guest frame and not in a host local.
  auto d = frame.New<math::Vec3f>();
  const uint32_t part = members::kGetAnimatedPart(c, CharMember(c, owner, kN10SlotModel));
  members::kGetMotion(c, part, d.address, N10Heading(c, owner));
  core::kMoveWithCollision(c, owner, d.address, 0, 0, 0, 0);
}

}  // namespace

// Idle.

uint8_t NpcType09IdleState::IsFree(uint32_t self) {
  // The count is set when a one-shot starts and lowered once per Update, so zero means none is
  // running.
  return memory::Ref<NpcType09IdleState>(self).oneShotFrames <= 0 ? 1 : 0;
}
GUEST_ROUTINE(kNpcType09IdleIsFreeAt, NpcType09IdleState::IsFree, Thiscall);

// The name is copied into the state's own buffer and waits there for the next Enter. Setting it
// while idle is already running starts nothing by itself.
void NpcType09IdleState::SetPendingAnimation(uint32_t self, uint32_t name) {
  const uint32_t to = self + offsetof(NpcType09IdleState, pendingAnimation);
  if (name == 0) {
    // A zero first byte makes the buffer an empty string, which Enter takes as "nothing pending".
    memory::Store8(to, 0);
    return;
  }
  // At most 63 characters, always terminated.
  memory::WriteGuestCString(to, memory::ReadGuestCString(name, 63), 64);
}
GUEST_ROUTINE(kNpcType09IdleSetPendingAnimationAt, NpcType09IdleState::SetPendingAnimation, Thiscall);

void NpcType09IdleState::Enter(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  animation::kAnimationPlayerPushBlended(c, N9Player(c, owner), N9Item(c, kN9IdleAnimation), kN9Blend(), 0x803);
  const uint32_t pending = self + offsetof(NpcType09IdleState, pendingAnimation);
  if (memory::Load8(pending) != 0) {
    // The buffer's own address serves as the name. A name that finds no animation gives 0 and is
    // passed over, leaving just the idle animation.
    const uint32_t item = N9Item(c, pending);
    if (item != 0) {
      const float blend = kN9OneShotBlend();
      animation::kAnimationPlayerPlay(c, N9Player(c, owner), item, blend, blend, 0x800);
      // The length becomes a count of updates, rounded down: 30.9 is stored as 30, and IsFree
      // answers 1 after 30 updates. A length below 1 leaves the state free at once.
      memory::Ref<NpcType09IdleState>(self).oneShotFrames = int32_t(animation::kAnimationLength(c, item));
    }
  }
  // Cleared even when the lookup failed, so a request is tried once and does not come back on a
  // later Enter.
  memory::Store8(pending, 0);
}
GUEST_ROUTINE(kNpcType09IdleEnterAt, NpcType09IdleState::Enter, Thiscall);

// Enter writes the count only when it starts a one-shot. Without this reset, a one-shot cut short
// would leave its remainder behind and IsFree would keep answering 0.
void NpcType09IdleState::Exit(uint32_t self) { memory::Ref<NpcType09IdleState>(self).oneShotFrames = 0; }
GUEST_ROUTINE(kNpcType09IdleExitAt, NpcType09IdleState::Exit, Thiscall);

void NpcType09IdleState::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  guest::StackFrame frame(c);
  const uint32_t handle = frame.Alloc(4);
  // An empty link is recognised by its zero word, and the handle lookup is skipped for it.
  const uint32_t target = N9(owner).target == 0 ? 0 : core::kObjectHandleGet(c, owner + offsetof(NpcType09, target));
  // The local handle is initialised even without a target, because the test below reads it and the
  // release at the end runs on every path. An early return added in between would skip that
  // release.
  math::kObjectHandleInit(c, handle);
  if (target != 0) math::kObjectHandleSet(c, handle, target);
  if (memory::Load32(handle) != 0) {
    const math::Vec3f from = N10Position(c, owner);
    const math::Vec3f to = N10Position(c, core::kObjectHandleGet(c, handle));
    auto d = frame.New<math::Vec3f>();
    *d = {to.x - from.x, to.y - from.y, to.z - from.z};
    // With both positions equal the difference has no direction, so normalising and turning are
    // skipped for that update.
    if (d->x != 0.0f || d->y != 0.0f || d->z != 0.0f) {
      math::kVec3fNormalize(c, d.address, d.address);
      NpcType09::TurnTowardsDirection(c, owner, d->x, d->y, d->z, kN9TurnRate());
    }
  }
  NpcType09IdleState& s = memory::Ref<NpcType09IdleState>(self);
  // The guard stops the count at zero, so long idling cannot drive it negative.
  if (s.oneShotFrames > 0) --s.oneShotFrames;
  math::kReleaseLinks(c, handle);
}
GUEST_ROUTINE(kNpcType09IdleUpdateAt, NpcType09IdleState::Update, Thiscall);

// Death.

void NpcType09::DeathEnter(X86Context& c, uint32_t state) {
  const uint32_t owner = N9Owner(state);
  animation::kAnimationPlayerPushBlended(c, N9Player(c, owner), N9Item(c, kN9DeathAnimation), kN9Blend(), 6);
  // The next link is read after the call on the current node, so a node has to stay valid through
  // that call. An empty list has a zero head and the loop does not run.
  for (uint32_t node = NpcType09MinionList.Get(); node != 0; node = memory::Load32(node + kN9NodeNext)) {
    components::kAttachStateBitComponentB(c, memory::Load32(node + kN9NodeValue), 1);
  }
}
GUEST_ROUTINE(kNpcType09DeathEnterAt, NpcType09::DeathEnter, Thiscall);

// Displace.

void NpcType09DisplaceState::Enter(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  // The mode has to be in place before the state is entered, since it is read just here: 0 picks
  // animation A, any other value picks B.
  const int32_t mode = memory::Ref<NpcType09DisplaceState>(self).mode;
  const uint32_t item = N9Item(c, mode == 0 ? kN9DisplaceAnimationA : kN9DisplaceAnimationB);
  const float blend = kN9Blend();
  animation::kAnimationPlayerPlay(c, N9Player(c, owner), item, blend, blend, 0x800);
  // The end is taken from the same animation that was just played, so the state lasts as long as
  // whichever variant the mode chose.
  memory::Ref<NpcType09DisplaceState>(self).endTick = N9EndTick(c, item);
}
GUEST_ROUTINE(kNpcType09DisplaceEnterAt, NpcType09DisplaceState::Enter, Thiscall);

void NpcType09DisplaceState::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  // With an end tick of 1045, tick 1044 goes on and tick 1045 or later requests state 0. The
  // comparison is not for equality, so a skipped tick cannot miss the end. Root motion is still
  // applied in the update that makes the request.
  if (state::GameTick.Get() >= memory::Ref<NpcType09DisplaceState>(self).endTick) N9Request(owner, 0);
  N9RootMotion(c, owner);
}
GUEST_ROUTINE(kNpcType09DisplaceUpdateAt, NpcType09DisplaceState::Update, Thiscall);

// Approach.

void NpcType09ApproachState::StartAnimation(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  const int32_t mode = memory::Ref<NpcType09ApproachState>(self).mode;
  const uint32_t item = N9Item(c, mode == 0 ? kN9WalkAnimationA : kN9WalkAnimationB);
  animation::kAnimationPlayerPushBlended(c, N9Player(c, owner), item, kN9Blend(), 0x803);
}
GUEST_ROUTINE(kNpcType09ApproachStartAnimationAt, NpcType09ApproachState::StartAnimation, Thiscall);

// Setting the mode it already has returns early, so repeated calls do not restart the walk
// animation.
void NpcType09ApproachState::SetMode(X86Context& c, uint32_t self, int32_t mode) {
  NpcType09ApproachState& s = memory::Ref<NpcType09ApproachState>(self);
  if (s.mode == mode) return;
  // Stored before StartAnimation, which reads the mode from the state to choose the animation.
  s.mode = mode;
  // Outside the approach state only the value is kept; Enter then starts the matching animation.
  // Starting it here regardless would replace the animation of whatever state is running.
  if (N9(s.base.owner).stateMachine.current == kN9ApproachState) StartAnimation(c, self);
}
GUEST_ROUTINE(kNpcType09ApproachSetModeAt, NpcType09ApproachState::SetMode, Thiscall);

// Compares the present position with the one Update saved before moving. Only x and y count, so
// being set on the floor is not taken for progress.
void NpcType09ApproachState::CountStuck(X86Context& c, uint32_t self) {
  NpcType09ApproachState& s = memory::Ref<NpcType09ApproachState>(self);
  const math::Vec3f p = N10Position(c, s.base.owner);
  const float dx = p.x - s.lastPosition.x;
  const float dy = p.y - s.lastPosition.y;
  // Each product and the sum are rounded separately. Merging them into one expression can change
  // the low bits and so the outcome of the comparison below.
  const double moved = fpu::Round(c, fpu::Round(c, double(dx) * double(dx)) + fpu::Round(c, double(dy) * double(dy)));
  NpcType09ApproachState& t = memory::Ref<NpcType09ApproachState>(self);
  // Both sides are squared distances, which spares a square root. A move of (3, 4) is compared as
  // 25, and a value equal to the threshold counts as movement. One such update sets the count back
  // to zero.
  if (moved < double(kN9StuckDistanceSq())) {
    ++t.stuckFrames;
  } else {
    t.stuckFrames = 0;
  }
}
GUEST_ROUTINE(kNpcType09ApproachCountStuckAt, NpcType09ApproachState::CountStuck, Thiscall);

void NpcType09ApproachState::Enter(X86Context& c, uint32_t self) {
  StartAnimation(c, self);
  // The last position needs no reset here, because Update writes it before CountStuck reads it.
  memory::Ref<NpcType09ApproachState>(self).stuckFrames = 0;
}
GUEST_ROUTINE(kNpcType09ApproachEnterAt, NpcType09ApproachState::Enter, Thiscall);

void NpcType09ApproachState::Update(X86Context& c, uint32_t self) {
  const uint32_t owner = N9Owner(self);
  // Has to be saved before any movement: taken afterwards, the distance in CountStuck would be
  // zero and each update would count as stuck.
  memory::Ref<NpcType09ApproachState>(self).lastPosition = N10Position(c, owner);
  const uint32_t route = members::kGetMemberH(c, CharMember(c, owner, kN10SlotModel));
  if (members::kHasCurrentPoint(c, route) != 0) {
    guest::StackFrame frame(c);
    auto motion = frame.New<math::Vec3f>();
    auto goal = frame.New<math::Vec3f>();
    auto direction = frame.New<math::Vec3f>();
    auto step = frame.New<math::Vec3f>();
    const uint32_t hit = frame.Alloc(4);
    const uint32_t part = members::kGetAnimatedPart(c, CharMember(c, owner, kN10SlotModel));
    members::kGetMotion(c, part, motion.address, N10Heading(c, owner));
    const double scale = CharSlot<double(uint32_t)>(c, owner, core::kSlotScale);
    // The animation supplies only the length of the step, while its direction comes from the route
    // point. A motion of length 2 at scale 1.5 gives 3, and with direction (0.6, 0.8, 0) the step
    // is (1.8, 2.4, 0).
    const float length = float(fpu::Round(c, scale * math::kVec3Length(c, motion.address)));
    members::kGetCurrentPointVec3(c, route, goal.address);
    const math::Vec3f p = N10Position(c, owner);
    *direction = {goal->x - p.x, goal->y - p.y, goal->z - p.z};
    math::kVec3fNormalize(c, direction.address, direction.address);
    NpcType09::TurnTowardsDirection(c, owner, direction->x, direction->y, direction->z, kN9TurnRate());
    *step = {float(fpu::Round(c, double(direction->x) * double(length))),
             float(fpu::Round(c, double(direction->y) * double(length))),
             float(fpu::Round(c, double(direction->z) * double(length)))};
    // Cleared first, so that a zero read back after the move means nothing was bumped.
    memory::Store32(hit, 0);
    core::kMoveWithCollision(c, owner, step.address, 0, 0, hit, 0);
    const uint32_t bumped = memory::Load32(hit);
    if (bumped != 0 && ((core::kGetStateMask(c, bumped) >> 32) & kN9BumpHighBit) != 0) {
      // Bumping into an object with this bit turns the approach into an attack. The attack number
      // is stored along with the request, while the rest of this update still runs.
      N9(owner).attackState.requestedAttack = 1;
      N9Request(owner, kN9AttackState);
    }
    // The position is read again after the collision move, since that may differ from the intended
    // step. Its x and y are kept and only the height is replaced.
    auto ground = frame.New<math::Vec3f>();
    *ground = N10Position(c, owner);
    const double floor = CharSlot<double(uint32_t)>(c, CharMember(c, owner, kN10SlotRenderPart), kN10RenderFloorHeight);
    ground->z = float(floor);
    CharSlot<void(uint32_t, uint32_t)>(c, owner, kCharSlotSetPosition, ground.address);
  }
  // Runs without a route point too; nothing has moved then, so the count goes up.
  CountStuck(c, self);
  if (memory::Ref<NpcType09ApproachState>(self).stuckFrames > kN9StuckLimit) {
    N9(owner).attackState.requestedAttack = 1;
    N9Request(owner, kN9AttackState);
    members::kMemberHReset(c, route);
  }
  if (members::kHasCurrentPoint(c, route) == 0) N9Request(owner, 0);
}
GUEST_ROUTINE(kNpcType09ApproachUpdateAt, NpcType09ApproachState::Update, Thiscall);

}  // namespace characters
