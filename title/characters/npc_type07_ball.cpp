// NpcType07Ball, the moving form of the fight's ball: lying it passes through NpcType07; once
// picked up it bounces off walls and pylons, loses speed on the floor, becomes a ball field
// when it comes to rest or strikes NpcType07, and is replaced by a fresh ball when hit or on
// its fifth bounce.

#include "title/characters/npc_type07_ball.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type07_calls.h"
#include "title/math/handles_and_floats.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kNpcType07BallFieldConstructAt, Thiscall, uint32_t(uint32_t self, float x, float y, float z)>
    kN7BallFieldConstruct;

// CharChangeMask takes its masks as separate low and high words, so the two state constants go
// together as one argument set.
constexpr uint32_t kN7BallStateLow = 0x4000000, kN7BallStateHigh = 0x2;
constexpr uint32_t kN7BallMotionSlot = 34, kN7BallMotionLimitSlot = 8;
constexpr uint32_t kN7BallAttachmentSlot = 37, kN7BallAttachedSlot = 9, kN7BallHolderSlot = 5;
constexpr uint32_t kN7BallPlayFlags = 0x1001;
constexpr uint32_t kN7BallWall = 0x1, kN7BallObject = 0x2, kN7BallFloor = 0x4;
// The two limits are tested differently. wallBounces is raised first and then compared with >, so
// 4 lets four bounces pass and the fifth replaces the ball. floorBounces is compared with < before
// it is raised, so 3 gives three floor bounces and the fourth floor contact makes the field.
constexpr int32_t kN7BallMostBounces = 4, kN7BallFloorBounces = 3;

NpcType07Ball& N7Ball(uint32_t self) { return memory::Ref<NpcType07Ball>(self); }
// Reads the global afresh on each call. The result can be zero, so test it before dereferencing.
uint32_t N7BallBoss() { return memory::Load32(CurrentNpcType07.kAddress); }
Vec3f N7BallPosition(X86Context& c, uint32_t o) { return memory::Ref<Vec3f>(CharMember(c, o, kCharSlotPosition)); }
// Pylons are recognised by type name, ignoring case. The name is read straight from other, so
// other must not be null.
bool N7BallIsPylon(X86Context& c, uint32_t other) {
  return crt::kStricmp(c, memory::Ref<core::GameObject>(other).name, kShieldPylonTypeName) == 0;
}

// Handles a slot the ball does not override: the base table's entry is looked up at call time and
// jumped to, with slot 5 read at byte offset 20. No parameters are declared, so one template
// serves slots of differing signatures.
template <uint32_t Slot>
void N7BallForward(X86Context& c) {
  dispatch::JumpIndirect(c, memory::Load32(world::kAnimatedObjectVtable + 4 * Slot));
}
template <uint32_t Slot>
HostFunction N7BallSlot() {
  if constexpr (Slot == core::kSlotDelete) return &guest::Thunk<&NpcType07Ball::DeletingDestructor, Thiscall>;
  if constexpr (Slot == core::kSlotUpdate) return &guest::Thunk<&NpcType07Ball::UpdateFrame, Thiscall>;
  if constexpr (Slot == core::kSlotNoCollide) return &guest::Thunk<&NpcType07Ball::IgnoresContact, Thiscall>;
  if constexpr (Slot == core::kSlotContact) return &guest::Thunk<&NpcType07Ball::OnContact, Thiscall>;
  if constexpr (Slot == kCharSlotHit) return &guest::Thunk<&NpcType07Ball::OnHit, Thiscall>;
  return &N7BallForward<Slot>;
}
// The pack expands in ascending order, so a handler's place in the list is its slot number.
template <uint32_t... Slots>
dispatch::OwnedVtable N7BallTable(std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("NpcType07Ball", {N7BallSlot<Slots>()...});
}
const dispatch::OwnedVtable kNpcType07BallTable = N7BallTable(std::make_integer_sequence<uint32_t, 48>());

// Retires the ball and builds its successor: a ball or a field at the point.
void N7BallReplace(X86Context& c, uint32_t self, bool field, const Vec3f& at) {
  // A successor ball registers itself with the boss in Construct, taking over the boss's ball
  // pointer from this one.
  core::kGameObjectRetire(c, self);
  uint32_t next = core::kOperatorNew(c, field ? kNpcType07BallFieldSize : kNpcType07BallSize);
  if (next != 0) {
    if (field) kN7BallFieldConstruct(c, next, at.x, at.y, at.z);
    else NpcType07Ball::Construct(c, next, at.x, at.y, at.z);
  }
  // Set even when the allocation failed and no successor exists. Callers test this flag first, so
  // a ball is replaced at most once however many contacts or hits still arrive. The write also
  // relies on self remaining readable after the retire call.
  N7Ball(self).replaced = 1;
}
Vec3f N7BallSpawnPoint() { return {kNpcType07BallSpawnX(), kNpcType07BallSpawnY(), kNpcType07BallSpawnZ()}; }

}  // namespace

uint32_t NpcType07BallVtable() { return kNpcType07BallTable.address(); }

uint32_t NpcType07Ball::Construct(X86Context& c, uint32_t self, float x, float y, float z) {
  world::kConstructFromDefinition(c, self, kNpcType07BallDefinition, x, y, z, 0);
  NpcType07Ball& b = N7Ball(self);
  // -1 means no sound is held; Destroy tests for it before stopping the loop.
  b.loopSound = -1;
  b.wallBounces = 0;
  b.thrownByBoss = 0;
  b.replaced = 0;
  b.floorBounces = 0;
  // Must come after the base constructor, which works with the base class's own table.
  b.base.base.base.vtable = NpcType07BallVtable();
  b.pickedUp = 0;
  // Without a boss the ball is still built, just not linked. With one, clearing ballField while
  // setting ball records that the fight now has a ball and no field.
  if (const uint32_t boss = N7BallBoss()) {
    memory::Ref<NpcType07>(boss).ballField = 0;
    memory::Ref<NpcType07>(boss).ball = self;
  }
  CharChangeMask(c, self, kN7BallStateLow, 0, kN7BallStateHigh, 0);
  CharSlot<void(uint32_t, float)>(c, CharMember(c, self, kN7BallMotionSlot), kN7BallMotionLimitSlot,
                                  kNpcType07BallMotionLimit());
  {
    // Keeps x and y but forces z to the fixed height, so the caller's z does not survive: a ball
    // built at (10, 20, 3) starts at (10, 20, kNpcType07BallHeight()).
    guest::StackFrame frame(c);
    auto p = frame.New<Vec3f>();
    const Vec3f own = N7BallPosition(c, self);
    *p = {own.x, own.y, kNpcType07BallHeight()};
    core::kSetPosition(c, self, p.address);
  }
  world::kPlayAnimation(c, self, kNpcType07BallAnimation, kN7BallPlayFlags);
  N7Ball(self).base.drawModel = 0;
  components::kAttachSlotTableComponent(c, self);
  const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType07BallPack, kNpcType07BallLoopSound);
  N7Ball(self).loopSound = script::kPlaySound(c, item, self, 1.0f);
  script::kHoldSound(c, N7Ball(self).loopSound);
  return self;
}
GUEST_ROUTINE(kNpcType07BallConstructAt, NpcType07Ball::Construct, Thiscall);

// Puts the ball's own table back before teardown, then stops the loop sound while the object is
// still intact. The base destructor runs last. Memory is not freed here.
void NpcType07Ball::Destroy(X86Context& c, uint32_t self) {
  N7Ball(self).base.base.base.vtable = NpcType07BallVtable();
  if (N7Ball(self).loopSound != -1) script::kStopSound(c, N7Ball(self).loopSound);
  world::kAnimatedObjectDestroy(c, self);
}
GUEST_ROUTINE(kNpcType07BallDestroyAt, NpcType07Ball::Destroy, Thiscall);

// Bit 0 of flags decides whether the memory is freed too. The returned self is then only an
// address and must not be dereferenced.
uint32_t NpcType07Ball::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kNpcType07BallDeletingDestructorAt, NpcType07Ball::DeletingDestructor, Thiscall);

// Returns 1 to ignore the contact. A lying ball ignores the boss but not other objects; a
// picked-up ball ignores everything except the boss and pylons. Once the boss has held it, it
// ignores the boss as well.
uint8_t NpcType07Ball::IgnoresContact(X86Context& c, uint32_t self, uint32_t other) {
  const uint32_t boss = N7BallBoss();
  const bool isBoss = boss != 0 && other == boss;
  if (N7Ball(self).thrownByBoss && isBoss) return 1;
  const bool picked = N7Ball(self).pickedUp != 0;
  if ((!picked && isBoss) || (picked && !isBoss)) return N7BallIsPylon(c, other) ? 0 : 1;
  return 0;
}
GUEST_ROUTINE(kNpcType07BallIgnoresContactAt, NpcType07Ball::IgnoresContact, Thiscall);

void NpcType07Ball::OnContact(X86Context& c, uint32_t self, uint32_t flags, uint32_t other) {
  if (!N7Ball(self).pickedUp) return;
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  // The wall and pylon case is tested first and returns, so flags of 0x5 count as a wall bounce
  // and leave floorBounces alone. The null test on other must precede the name lookup.
  if ((flags & kN7BallWall) != 0 || ((flags & kN7BallObject) != 0 && other != 0 && N7BallIsPylon(c, other))) {
    const uint32_t motion = CharMember(c, self, kN7BallMotionSlot);
    members::kGetVector(c, motion, v.address);
    // Reverses both horizontal components and keeps z, so (3, -2, 5) becomes (-3, 2, 5): the ball
    // goes back the way it came, whatever the wall's angle.
    v->x = -v->x;
    v->y = -v->y;
    members::kSetVector(c, CharMember(c, self, kN7BallMotionSlot), self, v.address);
    N7Ball(self).wallBounces += 1;
    if (N7Ball(self).wallBounces > kN7BallMostBounces && !N7Ball(self).replaced)
      N7BallReplace(c, self, false, N7BallSpawnPoint());
    return;
  }
  const uint32_t boss = N7BallBoss();
  if ((flags & kN7BallFloor) != 0) {
    if (N7Ball(self).floorBounces < kN7BallFloorBounces) {
      // Scales all three components and flips z: with a damping of 0.5, (4, 2, -6) becomes (2, 1,
      // 3). Products are formed in double and rounded through fpu::Round before narrowing, so
      // plain float arithmetic could give different low bits.
      const double k = kNpcType07BallDamping();
      members::kGetVector(c, CharMember(c, self, kN7BallMotionSlot), v.address);
      *v = {float(fpu::Round(c, v->x * k)), float(fpu::Round(c, v->y * k)), float(fpu::Round(c, -double(v->z) * k))};
      members::kSetVector(c, CharMember(c, self, kN7BallMotionSlot), self, v.address);
      N7Ball(self).floorBounces += 1;
    } else if (!N7Ball(self).replaced) {
      N7BallReplace(c, self, true, N7BallPosition(c, self));
    }
  } else if ((flags & kN7BallObject) != 0 && boss != 0 && other == boss && !N7Ball(self).replaced) {
    // Reached only when the floor bit is clear. The field appears at the boss's position, not at
    // the ball's.
    N7BallReplace(c, self, true, N7BallPosition(c, boss));
  }
}
GUEST_ROUTINE(kNpcType07BallOnContactAt, NpcType07Ball::OnContact, Thiscall);

void NpcType07Ball::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  if (!N7Ball(self).pickedUp) return;
  // A hit whose source is the ball itself is dropped.
  if (core::kObjectHandleGet(c, hit + offsetof(math::HitRecord, source)) == self) return;
  if (!N7Ball(self).replaced) N7BallReplace(c, self, false, N7BallPosition(c, self));
}
GUEST_ROUTINE(kNpcType07BallOnHitAt, NpcType07Ball::OnHit, Thiscall);

void NpcType07Ball::UpdateFrame(X86Context& c, uint32_t self) {
  const uint32_t boss = N7BallBoss();
  // Only a lying ball in phase 2 is brought back to the spawn point; one already picked up may
  // leave these bounds.
  if (boss != 0 && memory::Ref<NpcType07>(boss).phase == 2 && !N7Ball(self).pickedUp) {
    const Vec3f p = N7BallPosition(c, self);
    if (p.x < kNpcType07ArenaMinX() || p.y > kNpcType07ArenaMaxY() || p.y < kNpcType07ArenaMinY()) {
      guest::StackFrame frame(c);
      auto at = frame.New<Vec3f>();
      *at = N7BallSpawnPoint();
      CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, at.address);
    }
  }
  const uint32_t attachment = CharMember(c, self, kN7BallAttachmentSlot);
  if (CharSlot<uint8_t(uint32_t)>(c, attachment, kN7BallAttachedSlot) != 0) {
    // Both flags are latches that only Construct clears, so the ball still counts as picked up
    // after release, and as the boss's throw once the boss has held it.
    N7Ball(self).pickedUp = 1;
    const uint32_t holder = core::kObjectHandleGet(c, CharMember(c, CharMember(c, self, kN7BallAttachmentSlot), kN7BallHolderSlot));
    if (holder == N7BallBoss()) N7Ball(self).thrownByBoss = 1;
  }
  world::kAnimatedObjectUpdate(c, self);
  {
    guest::StackFrame frame(c);
    auto step = frame.New<world::MotionStep>();
    step->object = self;
    step->scale = 1.0f;
    // A zero displacement and turn run the frame step without adding any movement of their own.
    step->displacement = {0.0f, 0.0f, 0.0f};
    step->turn = 0;
    step->pad22 = 0;
    step->flags = 0;
    mainloop::kUpdateObjectFrame(c, self, step.address);
  }
  world::WorldObject& w = N7Ball(self).base.base;
  // Turns each pending self hit into a hit record sent through the virtual hit slot. With selfHits
  // at 2 and stages remaining, two records go out and the count ends at 0; reaching stageCount
  // ends the loop early and leaves the rest pending.
  while (w.selfHits != 0 && w.stage != w.stageCount) {
    guest::StackFrame frame(c);
    const uint32_t record = frame.Alloc(sizeof(math::HitRecord));
    math::kHitRecordConstruct(c, record, self);
    memory::StoreF32(record + offsetof(math::HitRecord, strength), float(N7Ball(self).base.base.stagePoints));
    CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotHit, record);
    N7Ball(self).base.base.selfHits -= 1;
    // Each record is destroyed within its own pass, before the stack frame holding it is released.
    math::kHitRecordDestroy(c, record);
  }
}
GUEST_ROUTINE(kNpcType07BallUpdateFrameAt, NpcType07Ball::UpdateFrame, Thiscall);

}  // namespace characters
