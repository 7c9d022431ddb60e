// Power 72: the forward dash. While the start animation plays the strike nodes leave single
// particles; from 30 ticks after the use the nodes strike what they touch every tenth tick;
// after the start animation the hero runs along its facing until the dash's end tick or a
// blocked move, with particle groups and streaks following the nodes.

#include "title/powers/power72.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x7ED93, Cdecl, uint8_t(int32_t player)> kP72GetPlayerPort;

constexpr guest::ImageConstant<float, 0x1B3D70> kP72Unit;

// The three names lie 32 bytes apart, so each offset here must follow the order start, run, close.
constexpr uint32_t kP72Start = kPower72AnimationNames, kP72Run = kPower72AnimationNames + 32,
                   kP72Close = kPower72AnimationNames + 64;
// These are slot indices, not byte offsets: a table entry is four bytes wide, so slot 4 lies 16
// bytes into the object's table.
constexpr uint32_t kP72OwnerSetPositionSlot = 0, kP72OwnerPositionSlot = 1, kP72OwnerHeadingSlot = 3,
                   kP72OwnerSetRadiusSlot = 4, kP72OwnerRadiusSlot = 5, kP72OwnerRenderPartSlot = 38,
                   kP72RenderPartModelSlot = 1, kP72ImpactVariantSlot = 13, kP72SurfaceKindSlot = 11;
// The target's impact variant (slot 13) and kind (slot 11) take no argument; the kind is the one shown.
constexpr uint32_t kP72AnimationPlayer = 164, kP72PlayerNumber = 872, kP72KeyName = 260;
constexpr uint32_t kP72PlayerHeroBit = 0x100000;
constexpr int32_t kP72MoveMode = 7, kP72DashTicks = 120, kP72StrikeDelay = 30, kP72StrikeEvery = 10;

Power72Instance& P72(uint32_t self) { return memory::Ref<Power72Instance>(self); }
// The base keeps the end tick in an unsigned word. It is read back as signed so that it compares
// with GameTick and startAnimEndTick without mixing signs.
int32_t P72DashEnd(uint32_t self) { return int32_t(P72(self).base.word36); }

// The class supplies its own deleting destructor and Update. The other slots jump through the
// base's table, which is read at the time of the call.
const dispatch::OwnedVtable kPower72InstanceTable =
    PowerInstanceTable72To79("Power72Instance", &guest::Thunk<&Power72Instance::DeletingDestructor, Thiscall>,
                             &guest::Thunk<&Power72Instance::Update, Thiscall>);

// World positions of model nodes 2 and 3 of the owner.
void P72StrikeNodes(X86Context& c, uint32_t owner, uint32_t node2, uint32_t node3) {
  // node2 and node3 are guest addresses of vectors the caller owns. The points come from the
  // owner's position, heading and animation state at the time of the call, so a caller that has
  // just moved the hero gets the nodes at the new place.
  const uint32_t part = PowerCallSlot(c, owner, kP72OwnerRenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP72RenderPartModelSlot);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP72OwnerPositionSlot));
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP72OwnerHeadingSlot));
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP72AnimationPlayer, 2, node2, 0, 1.0f);
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP72AnimationPlayer, 3, node3, 0, 1.0f);
}

// L times: the group placed at the node, turned with the hero, gets a particle of the second
// and of the third template at points of the unit sphere.
void P72GroupBurst(X86Context& c, uint32_t self, uint32_t group, const Vec3f& node, int32_t level) {
  if (group == 0) return;  // all groups were taken: this one's effects are left out
  guest::StackFrame frame(c);
  // The matrix takes 48 bytes: twelve floats, four rows of three.
  const uint32_t m = frame.Alloc(48);
  auto a = frame.New<Vec3f>();
  auto b = frame.New<Vec3f>();
  auto still = frame.New<Vec3f>();
  *still = {};
  // The heading is the low 16 bits of the slot's result, sign-extended: 0xFFFF is read as -1.
  const int32_t heading = int16_t(PowerCallSlot(c, PowerInstanceOwner(self), kP72OwnerHeadingSlot));
  // The emit call takes no group, so the emits for this group must stay between the begin and end
  // calls.
  components::kBeginParticleGroup(c, group);
  // Level 3 gives three particles of each template. A level of zero or less emits none, but the
  // group is still begun and ended.
  for (int32_t i = 0; i < level; ++i) {
    // The random points are used without adding the node's position, so the group's transform
    // alone puts them around the node.
    math::kMatrix43SetRotationZ(c, m, node.x, node.y, node.z, heading);
    components::kSetParticleGroupTransform(c, group, m);
    kRandomInUnitSphere(c, self, a.address);
    script::kEmit(c, kPower72Templates[1], a.address, still.address, 0.0f);
    kRandomInUnitSphere(c, self, b.address);
    script::kEmit(c, kPower72Templates[2], b.address, still.address, 0.0f);
  }
  components::kEndParticleGroup(c, group);
}

// Streak particles from the previous node position toward the current one, fading over the dash.
void P72Streak(X86Context& c, uint32_t self, const Vec3f& previous, const Vec3f& current) {
  guest::StackFrame frame(c);
  auto delta = frame.New<Vec3f>();
  auto d = frame.New<Vec3f>();
  auto at = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  *delta = PowerDifference(c, current, previous);
  math::kVec3fNormalize(c, delta.address, d.address);
  // Update calls this only before the end tick. A blocked move, which pulls the end tick to the
  // current one, skips the streaks, so the divisor is never zero from that.
  const int32_t start = P72(self).base.startTick;
  // Each operation is rounded by itself. Folding several into one expression could change the last
  // bits of the result.
  const double part = fpu::Round(c, double(state::GameTick - start) / double(P72DashEnd(self) - start));
  // The fade is taken off the unit in proportion to the elapsed share. With start 2000, end 2120
  // and a fade of 0.5, tick 2060 gives a share of 0.5 and a velocity scale of 1 - 0.25 = 0.75.
  const double fade = fpu::Round(c, double(kP72Unit()) - fpu::Round(c, part * kPower72StreakFade()));
  const Vec3f dir = *d;
  *velocity = PowerScaled(c, dir, fade);
  const double unit = kP72Unit();
  // With a unit of 1, a length of 4 and a step of 0.5, k takes the values 1, 2 and 3, which puts
  // particles 0.5, 1 and 1.5 past the previous position. The count is fixed and does not follow
  // the distance the node covered.
  for (double k = unit; k < double(kPower72StreakLength()); k = fpu::Round(c, k + unit)) {
    *at = PowerAddScaled(c, previous, dir, fpu::Round(c, k * kPower72StreakStep()));
    script::kEmit(c, kPower72Templates[0], at.address, velocity.address, 0.0f);
    script::kEmit(c, kPower72Templates[3], at.address, velocity.address, 0.0f);
  }
  *at = current;
  // The current position gets two of the first template and none of the fourth, so with the values
  // above one streak emits five of the first and three of the fourth.
  script::kEmit(c, kPower72Templates[0], at.address, velocity.address, 0.0f);
  script::kEmit(c, kPower72Templates[0], at.address, velocity.address, 0.0f);
}

// A point of the unit ball from the title's shared generator.
Vec3f P72BallPoint(X86Context& c) {
  // Points are drawn in the cube from -1 to 1 and redrawn until one falls inside the ball, which
  // keeps them evenly spread. Draws of 0.9, 0.9, 0.9 become 0.8 each with a squared length of 1.92
  // and are thrown away. Each try takes three draws, so the number taken from the shared generator
  // varies.
  const double unit = kP72Unit();
  for (;;) {
    // Separate statements fix the order of the draws as x, y, z. Reordering them would give other
    // points for the same generator state.
    const double x = fpu::Round(c, fpu::Round(c, 2.0 * camera::kRandomFloat(c)) - unit);
    const double y = fpu::Round(c, fpu::Round(c, 2.0 * camera::kRandomFloat(c)) - unit);
    const double z = fpu::Round(c, fpu::Round(c, 2.0 * camera::kRandomFloat(c)) - unit);
    const double r = fpu::Round(c, fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)) + fpu::Round(c, z * z));
    // The squared length can be compared with the unit directly, since the square of 1 is 1 and no
    // root is needed.
    if (r <= unit) return {float(x), float(y), float(z)};
  }
}

}  // namespace

uint32_t Power72::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  // When the allocation fails, zero is returned and no constructor runs.
  const uint32_t at = core::kOperatorNew(c, sizeof(Power72Instance));
  if (at == 0) return 0;
  // Here self is the descriptor, which Construct takes last. Heading and position go ahead of
  // level and owner, so the order differs from this method's own.
  return Power72Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower72Descriptor, kDescriptorStartSlot, Power72::CreateInstance, Thiscall);

uint32_t Power72Instance::Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t, int32_t level,
                                    uint32_t owner, uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power72Instance& p = P72(self);
  // The class's table goes in after the base constructor has run, so that later virtual calls on
  // the instance reach this class's Update and destructor.
  p.base.vtable = kPower72InstanceTable.address();
  p.aimDir = p.prevNode2 = p.prevNode3 = {};
  p.groupA = p.groupB = 0;
  // Both headings keep the low 16 bits of the argument.
  p.aimHeading = p.aimHeadingStart = int16_t(heading);
  // The particle groups are not made here but on the tick the run starts. This flag makes sure
  // they are made once.
  p.groupsPending = 1;
  p.base.kind = kP72MoveMode;
  // This is the latest end of the dash: a use at tick 2000 ends at 2120. Update lowers it when a
  // move is blocked.
  p.base.word36 = uint32_t(state::GameTick + kP72DashTicks);
  // Zero stands for no start animation. Update tests for it before any dash movement, so the value
  // must stay zero when the item is not found.
  p.startAnimEndTick = 0;
  const uint32_t start = PowerPackItem(c, owner, kP72Start);
  if (start != 0) {
    animation::kAnimationPlayerPushBlended(c, owner + kP72AnimationPlayer, start, kPower72StartBlend(), 0x806);
    // The end tick counts from the base's start tick with the length cut to whole ticks: a start
    // at 2000 and a length of 20.9 give 2020.
    P72(self).startAnimEndTick =
        P72(self).base.startTick + fpu::Truncate(double(animation::kAnimationLength(c, start)));
    kPowerAimAlongOwnerFacing(c, self);
  }
  return self;
}
GUEST_ROUTINE(kPower72InstanceConstructAt, Power72Instance::Construct, Thiscall);

void Power72Instance::Destruct(X86Context& c, uint32_t self) {
  // The class's table is put back before the base destructor runs, mirroring the order in
  // Construct.
  P72(self).base.vtable = kPower72InstanceTable.address();
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower72InstanceDestructAt, Power72Instance::Destruct, Thiscall);

uint32_t Power72Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the storage to be freed as well. Without it the memory stays with the caller,
  // and the address is returned either way.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower72InstanceDeletingDestructorAt, Power72Instance::DeletingDestructor, Thiscall);

float Power72Instance::SpeedFactor(X86Context& c, uint32_t self) {
  const double s = kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  // A stat below 1 is raised to the unit, so it can speed the hero up but never slow it. With a
  // factor of 6, a stat of 0.5 gives 6 and a stat of 2 gives 12.
  const double rate = s < 1.0 ? double(kP72Unit()) : s;
  return float(fpu::Round(c, rate * kPower72SpeedFactor()));
}
GUEST_ROUTINE(kPower72InstanceSpeedFactorAt, Power72Instance::SpeedFactor, Thiscall);

uint8_t Power72Instance::MoveHero(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto step = frame.New<Vec3f>();
  // One call covers one tick's step. A speed of 6 and a scale of 0.5 move the hero 3 units along a
  // unit aim direction.
  const double scale = fpu::Round(c, double(SpeedFactor(c, self)) * kPower72MoveScale());
  *step = PowerScaled(c, P72(self).aimDir, scale);
  const uint32_t r = core::kMoveWithCollision(c, PowerInstanceOwner(self), step.address, 0, 0, 0, 0);
  // Bit 0 of the collision result means blocked. It is turned round here, so callers get 1 for a
  // move that went through and 0 for a blocked one.
  return (r & 1) == 0;
}
GUEST_ROUTINE(kPower72InstanceMoveHeroAt, Power72Instance::MoveHero, Thiscall);

void Power72Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = PowerInstanceOwner(self);
  // The aim is refreshed before anything else in the tick, because MoveHero and the spray in
  // Strike both read aimDir.
  kPowerAimAlongOwnerFacing(c, self);
  guest::StackFrame frame(c);
  auto node2 = frame.New<Vec3f>();
  auto node3 = frame.New<Vec3f>();
  auto still = frame.New<Vec3f>();
  *still = {};
  const int32_t now = state::GameTick;
  if (now < P72(self).startAnimEndTick) {
    P72StrikeNodes(c, owner, node2.address, node3.address);
    script::kEmit(c, kPower72Templates[0], node2.address, still.address, 0.0f);
    script::kEmit(c, kPower72Templates[0], node3.address, still.address, 0.0f);
    // The nodes are kept so that the first streak of the dash has a starting point. Nothing is
    // stored on the animation's end tick itself: with an end at 2020, the streak at 2021 starts
    // from the positions of 2019.
    P72(self).prevNode2 = *node2;
    P72(self).prevNode3 = *node3;
  }
  // The comparison is strict and Strike keeps only multiples of ten, so a use at 2000 first
  // strikes at 2040, not 2030. This does not depend on the animations, and it comes before the end
  // check, so the last tick can still strike.
  if (now > P72(self).base.startTick + kP72StrikeDelay) Strike(c, self);
  if (now == P72(self).startAnimEndTick) {
    const uint32_t run = PowerPackItem(c, owner, kP72Run);
    // This leaves for the current tick only. Later ticks still move the hero, but the groups were
    // never made, so their handles stay zero and the bursts are skipped.
    if (run == 0) return;
    animation::kAnimationPlayerPushBlended(c, owner + kP72AnimationPlayer, run, kPower72RunBlend(), 0x803);
    if (P72(self).groupsPending) {
      P72(self).groupA = int32_t(components::kCreateParticleGroup(c));
      P72(self).groupB = int32_t(components::kCreateParticleGroup(c));
      P72(self).groupsPending = 0;
    }
  }
  // Without a start animation there is no dash at all.
  if (P72(self).startAnimEndTick != 0 && P72(self).startAnimEndTick < now && now < P72DashEnd(self)) {
    if (!MoveHero(c, self)) {
      // Pulling the end tick to now makes the closing block below run in this same tick, with no
      // burst or streak for the blocked step.
      P72(self).base.word36 = uint32_t(now);
    } else {
      // The nodes are read after the move, so the bursts and the streaks' far ends lie at the
      // hero's new place.
      P72StrikeNodes(c, owner, node2.address, node3.address);
      const int32_t level = PowerInstanceLevel(c, self);
      P72GroupBurst(c, self, uint32_t(P72(self).groupA), *node2, level);
      P72GroupBurst(c, self, uint32_t(P72(self).groupB), *node3, level);
      P72Streak(c, self, P72(self).prevNode2, *node2);
      P72Streak(c, self, P72(self).prevNode3, *node3);
      // The stored positions are replaced after both streaks have used them. Each dash tick thus
      // begins its streaks where the last one left off.
      P72(self).prevNode2 = *node2;
      P72(self).prevNode3 = *node3;
    }
  }
  // Both ways out of the dash end here, the timeout and the blocked move. A group handle of zero
  // means none was made, so it is not destroyed.
  if (now >= P72DashEnd(self)) {
    if (P72(self).groupA != 0) effects::kDestroyParticleGroup(c, uint32_t(P72(self).groupA));
    if (P72(self).groupB != 0) effects::kDestroyParticleGroup(c, uint32_t(P72(self).groupB));
    const uint32_t close = PowerPackItem(c, owner, kP72Close);
    if (close != 0) animation::kAnimationPlayerPushBlended(c, owner + kP72AnimationPlayer, close, 1.0f, 0x802);
    // The power ends even when the closing animation is missing.
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower72InstanceUpdateAt, Power72Instance::Update, Thiscall);

void Power72Instance::Strike(X86Context& c, uint32_t self) {
  // The test is on the global tick, not on time since the use, so a power used at 2005 strikes on
  // 2040, 2050 and so on, just like one used at 2000.
  if (state::GameTick % kP72StrikeEvery != 0) return;
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto q = frame.New<Vec3f>();
  auto centre = frame.New<Vec3f>();
  auto saved = frame.New<Vec3f>();
  auto impact = frame.New<Vec3f>();
  auto forward = frame.New<Vec3f>();
  const uint32_t hits = frame.Alloc(4);
  // This word is the head of the hit list. It must be zero before the first cast, as both casts
  // hang their results on it.
  memory::Store32(hits, 0);
  P72StrikeNodes(c, owner, p.address, q.address);
  // Node 3 is cast from first, then node 2, into the same list. Nothing removes duplicates, so an
  // object found from both nodes is tested, and can be damaged, twice.
  for (const Vec3f* from : {&*q, &*p}) {
    const Vec3f at = *from;
    components::kCastRayAtObjects(c, at.x, at.y, at.z, 0, kPower72StrikeRadius(), kPower72NoSector(), 0, 0x12, hits, 0, 0.0f,
                         0, 0, 0);
  }
  const uint32_t name = P72(self).base.descriptor + kP72KeyName;
  // A list node holds the next node at offset 0 and the object at offset 12.
  for (uint32_t node = memory::Load32(hits); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    // Objects with the player hero bit are passed over before the owner is touched, so there is
    // nothing to put back for them.
    if (core::kGetStateMask(c, object) & kP72PlayerHeroBit) continue;
    // The owner itself serves as the contact probe: its radius and position are saved, changed for
    // the test and put back at the bottom of the loop. Any new way out of the body must go through
    // that restore, or the next object would save the probe's place as the hero's.
    const float radius = float(PowerCallSlotFloat(c, owner, kP72OwnerRadiusSlot));
    *saved = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP72OwnerPositionSlot));
    *centre = PowerAddScaled(c, *p, PowerDifference(c, *q, *p), kPower72ContactFraction());
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(owner, kP72OwnerSetPositionSlot), owner,
                                                      centre.address);
    const int32_t level = PowerInstanceLevel(c, self);
    // The reach grows by one step per level above the first: with a base of 3 and a step of 0.5,
    // level 1 gives 3 and level 5 gives 5.
    const float contact = float(fpu::Round(
        c, fpu::Round(c, double(level - 1) * kPower72ContactStep()) + double(kPower72ContactBase())));
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(owner, kP72OwnerSetRadiusSlot), owner, contact);
    if (core::kTestObjectContactFull(c, owner, object) != 0) {
      // The two factors are applied one after the other: a scaled value of 8 becomes 4 and then 3.
      // The same number is passed as both damage bounds, so the hit has no spread.
      const float damage =
          float(fpu::Round(c, fpu::Round(c, double(kScaledValue(c, self)) * kPower72DamageFactorA()) *
                                  kPower72DamageFactorB()));
      // A successful chance roll adds 0x100 to the flags. The proc call below is made whichever
      // way the roll went.
      uint32_t flags = mainloop::kRollHeroPowerChance(c, owner, name) ? 0x08000501 : 0x08000401;
      mainloop::kTryHeroPowerProc(c, object, owner, name);
      // The draw must be strictly below the level's stat. With both rolls won, the flags are
      // 0x08000D01.
      if (kRandomFloat(c, self) < kStatTableGetNamed11(c, PowerInstanceStats(self), level)) flags |= 0x800;
      mainloop::kApplyDamage(c, object, owner, damage, damage, flags, 0, 0, 0, 0);
      // The owner still stands at the probe point here, so the impact and the spray are placed
      // from there and not from the hero's real position.
      const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP72OwnerPositionSlot));
      camera::kDirectionFromAngle16(c, owner, forward.address);
      *impact = PowerAddScaled(c, at, *forward, kPower72ImpactForward());
      impact->z = float(fpu::Round(c, double(impact->z) + kPower72ImpactUp()));
      PowerCallSlot(c, object, kP72ImpactVariantSlot);
      const int32_t surface = int32_t(PowerCallSlot(c, object, kP72SurfaceKindSlot));
      components::kSpawnImpactEffect(c, impact.address, kPower72ImpactSize(), 0, 0, surface, 0, 1);
      Spray(c, self, PowerCallSlot(c, owner, kP72OwnerPositionSlot), self + offsetof(Power72Instance, aimDir), 1.0f);
      const int32_t player = int32_t(memory::Load32(owner + kP72PlayerNumber));
      // Rumble is sent only for a player slot that is not driven by the AI, and goes to the port
      // looked up from the player number.
      if (!platform::kIsPlayerSlotAiDriven(c, player))
        platform::kRequestRumble(c, kP72GetPlayerPort(c, player), kPower72RumbleStrength());
    }
    // The owner is put back whether or not the contact test succeeded.
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(owner, kP72OwnerSetPositionSlot), owner,
                                                      saved.address);
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(owner, kP72OwnerSetRadiusSlot), owner, radius);
  }
  // The list nodes are released once, after the last object has been handled.
  math::kReleaseLinks(c, hits);
}
GUEST_ROUTINE(kPower72InstanceStrikeAt, Power72Instance::Strike, Thiscall);

void Power72Instance::Spray(X86Context& c, uint32_t, uint32_t position, uint32_t direction, float size) {
  // The number of rounds grows with the cube of the size and is held to a minimum. With a factor
  // of 4 and a minimum of 6, size 1 wants 4 and gets 6, while size 2 gets 32.
  const double cube = fpu::Round(c, fpu::Round(c, double(size) * size) * size);
  const double wanted = fpu::Round(c, cube * kPower72SprayCountFactor());
  const double n = wanted < double(kPower72SprayMinimum()) ? double(kPower72SprayMinimum()) : wanted;
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  auto still = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  *still = {};
  const Vec3f origin = memory::Ref<Vec3f>(position);
  const Vec3f dir = memory::Ref<Vec3f>(direction);
  // A fractional count is rounded up by the comparison: 6.5 runs seven rounds.
  for (int32_t r = 0; double(r) < n; ++r) {
    *at = PowerAddScaled(c, origin, P72BallPoint(c), size);
    script::kEmit(c, kPower72Templates[4], at.address, still.address, 0.0f);
    const Vec3f w = P72BallPoint(c);
    for (const double sign : {1.0, -1.0}) {
      *velocity = PowerAddScaled(c, w, dir, sign);
      // The sparks leave from the hit position, not from the random point. Each round throws three
      // along the random vector plus the direction and three along it minus the direction, six in
      // all.
      for (int k = 0; k < 3; ++k) script::kEmit(c, kPower72SparkTemplate, position, velocity.address, 0.0f);
    }
  }
}
GUEST_ROUTINE(kPower72InstanceSprayAt, Power72Instance::Spray, Thiscall);

}  // namespace powers
