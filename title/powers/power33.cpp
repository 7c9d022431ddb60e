// The cage of heroes 5, 7 and 8. The walls belong to the world once built: each retires itself
// when its lifetime or strength is spent, or when its player has raised newer walls; the last
// wall to go stops the walls' shared sound. What the global mode byte at 0x2C301C stands for
// is not known; while it is set a wall also goes when its player's hero is gone or disabled.

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/player_slots.h"
#include "title/powers/power33.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x9B882, Thiscall, uint32_t(uint32_t self)> kP33TriggerConstruct;
constexpr Entry<0x9B8A7, Thiscall, uint8_t(uint32_t self, uint32_t code, uint32_t name, int32_t count)> kP33TriggerSet;
constexpr Entry<0x9B8A0, Thiscall, void(uint32_t self)> kP33TriggerDestruct;
// Takes y before x. Swapping them would mirror the angle and turn the walls.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP33Atan2Angle16;
constexpr Entry<kPerpendicularFromAngle16At, Cdecl, uint32_t(uint32_t out, int32_t angle)> kP33Perpendicular;
constexpr Entry<kCageWallDestructAt, Thiscall, void(uint32_t self)> kP33WallDestruct;
constexpr Entry<kPower33InstanceUpdatePhase0At, Thiscall, void(uint32_t self)> kP33UpdatePhase0;
constexpr Entry<kPower33InstanceUpdatePhase2At, Thiscall, void(uint32_t self)> kP33UpdatePhase2;

constexpr uint32_t kP33KeyName = 0x1BEA98, kP33NameB = 0x1BEC08, kP33NameC = 0x1BEC14;
constexpr uint32_t kP33WindUpAlt = 0x1BEAA0, kP33WindUp = 0x1BEAB4;
constexpr uint32_t kP33RaiseAlt = 0x1BEAC4, kP33Raise = 0x1BEAD8;
constexpr uint32_t kP33PhaseWindUp = 0x1BEC40, kP33PhaseBuilt = 0x1BEC38, kP33PhaseDone = 0x1BEBD8;
constexpr uint32_t kP33StartSound = 0x1E4010, kP33WallSound = 0x1E4014;
constexpr uint32_t kP33FaceTemplate = 0x44D1D8, kP33SparkTemplate = 0x44D230;
constexpr uint32_t kP33NoVelocity = 0x2AFA3C;
constexpr guest::Global<uint8_t, 0x2C301C> kP33ModeByte;
constexpr guest::ImageConstant<float, 0x1B49C0> kP33Blend;
constexpr guest::ImageConstant<float, 0x1B49E0> kP33AimA;
constexpr guest::ImageConstant<float, 0x1B9568> kP33AimB;
constexpr guest::ImageConstant<float, 0x1B4DEC> kP33AimC;
constexpr guest::ImageConstant<float, 0x1B4A24> kP33AheadReach;
// Besides capping the cage size, this scales the random spark components in EmitContactSparks, so
// changing it alters both.
constexpr guest::ImageConstant<float, 0x1B4944> kP33SizeCap;
constexpr guest::ImageConstant<float, 0x1B4B3C> kP33SizeScale;
constexpr guest::ImageConstant<float, 0x1B7AD0> kP33WallHeight;
constexpr guest::ImageConstant<float, 0x1B4990> kP33Half;
// Reads the same word as kP33AimA, the first range argument of the target search.
constexpr guest::ImageConstant<float, 0x1B49E0> kP33WallWord24;
constexpr guest::ImageConstant<float, 0x1B821C> kP33NormalScale;
constexpr guest::ImageConstant<float, 0x1B4A38> kP33SparkRise;
constexpr guest::ImageConstant<float, 0x1B3D70> kP33One;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP33SparkReach;
constexpr uint32_t kP33Companion = 2044;
constexpr uint32_t kP33PlayerIndex = 872;
constexpr uint32_t kP33HeroState = 1872;
// Emitted per wall and per tick, so a standing cage of four walls makes 500 emit calls a tick.
constexpr int32_t kP33FaceParticles = 125;
// The number of attempts, not of sparks: those that fall beyond the wall's ends are dropped.
constexpr int32_t kP33ContactSparks = 20;

Power33Instance& P33(uint32_t self) { return memory::Ref<Power33Instance>(self); }
CageWall& Wall(uint32_t self) { return memory::Ref<CageWall>(self); }
// Returns a copy, so the point stays the same when later calls move the object.
Vec3f P33Position(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(PowerCallSlot(c, object, 1)); }
uint32_t P33Phase(uint32_t self) { return self + offsetof(Power33Instance, phase); }
// The comparison is strict: a phase set at tick 100 with a delay of 20 passes at 121, not at 120.
bool P33DelayPassed(uint32_t self) {
  return state::GameTick - P33(self).phase.setTick > P33(self).phase.delay;
}
// Reads the 64-bit mask, changes the named bits in its two halves and writes it back, leaving the
// other bits as they were. With set false the same arguments name the bits to clear.
void P33AddStateBits(X86Context& c, uint32_t object, uint32_t low, uint32_t high, bool set) {
  const uint64_t m = core::kGetStateMask(c, object);
  const uint32_t l = set ? uint32_t(m) | low : uint32_t(m) & ~low;
  const uint32_t h = set ? uint32_t(m >> 32) | high : uint32_t(m >> 32) & ~high;
  core::kSetStateMask(c, object, l, h);
}
// The wall's ends: its centre plus and minus its direction times its half length.
void WallEnds(X86Context& c, uint32_t self, Vec3f& e, Vec3f& f, Vec3f& at, double& r) {
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, self, d);
  // Slot 5 gives half the wall's length. With the centre at x = 100, a direction along x and r =
  // 20, e lies at 120 and f at 80.
  r = PowerCallSlotFloat(c, self, 5);
  at = P33Position(c, self);
  e = PowerAddScaled(c, at, memory::Ref<Vec3f>(d), r);
  f = PowerAddScaled(c, at, memory::Ref<Vec3f>(d), -r);
}
// Height is left out, and the result stays squared: callers compare it with a squared half length
// and need no root.
double P33PlanarDistanceSq(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  const double dx = fpu::Round(c, double(b.x) - a.x), dy = fpu::Round(c, double(b.y) - a.y);
  return fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
}
// Every product and sum is rounded in turn, x and y first and then z; regrouping the terms could
// change the last bits of the result.
double P33Dot(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, double(a.x) * b.x) + fpu::Round(c, double(a.y) * b.y)) +
                           fpu::Round(c, double(a.z) * b.z));
}

}  // namespace

// The id and hero index come from the caller, so one routine can build the descriptor for several
// heroes. The table and flags are written after the base constructor so that they stand.
uint32_t Power33::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex) {
  kPowerDescriptorConstruct(c, self, id, heroIndex, kP33KeyName, kP33NameB, kP33NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower33Vtable;
  d.flags[0] = 0;
  d.flags[1] = 0;
  d.flags[2] = 1;
  d.flags[3] = 1;
  return self;
}
GUEST_ROUTINE(kPower33ConstructAt, Power33::Construct, guest::Thiscall);

// Returns 0 when the allocation fails. Heading and position reach the constructor, which ignores
// both.
uint32_t Power33::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power33Instance));
  if (at == 0) return 0;
  return Power33Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower33CreateInstanceAt, Power33::CreateInstance, guest::Thiscall);

uint32_t Power33Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P33(self).base.vtable = kPower33InstanceVtable;
  // The handles have to be initialised before anything looks at them: UpdateAimPoint reads this
  // one further down, and the destructor goes through this one and the five others.
  math::kObjectHandleInit(c, self + offsetof(Power33Instance, target));
  P33(self).aim = {0.0f, 0.0f, 0.0f};
  kP33TriggerConstruct(c, P33Phase(self));
  P33(self).endTick = 0;
  P33(self).word92 = 0;
  P33(self).byte96 = 0;
  for (uint32_t i = 0; i < 5; ++i) math::kObjectHandleInit(c, self + offsetof(Power33Instance, handles) + 4 * i);
  const int32_t length = kPlayOwnerAnimationByName(c, hero, kP33WindUpAlt, kP33WindUp, 1, kP33Blend(), 2054, 0);
  // A negative length means the wind-up did not start. endTick is then set to the current tick so
  // that the next update ends the power, and phase code 3 has no handler in Update. No aim point
  // is taken and no sound is played.
  if (length < 0) {
    P33(self).endTick = state::GameTick;
    kP33TriggerSet(c, P33Phase(self), 3, kP33PhaseDone, 99999);
    return self;
  }
  // The wind-up's length becomes the delay of phase 0. The aim point is filled at once, so it is
  // valid before the first update.
  kP33TriggerSet(c, P33Phase(self), 0, kP33PhaseWindUp, length);
  UpdateAimPoint(c, self);
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP33StartSound)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower33InstanceConstructAt, Power33Instance::Construct, guest::Thiscall);

// Takes things down in the reverse of the constructor's order: the five handles, the phase, the
// target, then the base.
void Power33Instance::Destruct(X86Context& c, uint32_t self) {
  P33(self).base.vtable = kPower33InstanceVtable;
  for (uint32_t i = 0; i < 5; ++i) math::kObjectHandleDestroy(c, self + offsetof(Power33Instance, handles) + 4 * i);
  kP33TriggerDestruct(c, P33Phase(self));
  math::kReleaseLinks(c, self + offsetof(Power33Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower33InstanceDestructAt, Power33Instance::Destruct, guest::Thiscall);

// Bit 0 of the flags decides whether the memory is freed as well; the address is returned either
// way.
uint32_t Power33Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower33InstanceDeletingDestructorAt, Power33Instance::DeletingDestructor, guest::Thiscall);

void Power33Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // An endTick of 0 means no end has been set. Once a set tick is reached the power ends and
  // returns before the aim or the phase is touched.
  if (P33(self).endTick != 0 && P33(self).endTick <= state::GameTick) {
    PowerCallSlot(c, self, kInstanceEndSlot);
    return;
  }
  PowerCallSlot(c, memory::Load32(P33(self).base.owner + kP33Companion), 1);
  // Refreshed ahead of the phase handlers, so phase 1 raises the walls around this tick's aim
  // point and not the previous one.
  UpdateAimPoint(c, self);
  switch (P33(self).phase.code) {
    case 0: kP33UpdatePhase0(c, self); break;
    case 1: UpdatePhase1(c, self); break;
    case 2: kP33UpdatePhase2(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kPower33InstanceUpdateAt, Power33Instance::Update, guest::Thiscall);

// Keeps aim on the target while the handle holds one and otherwise at a point ahead of the hero.
// The search runs only while the handle is empty, so a target once found is not swapped for a
// nearer one.
void Power33Instance::UpdateAimPoint(X86Context& c, uint32_t self) {
  const uint32_t hero = P33(self).base.owner;
  const uint32_t handle = self + offsetof(Power33Instance, target);
  if (memory::Load32(handle) == 0) {
    const uint32_t t = kFindTargetInRange(c, hero, kP33AimA(), kP33AimB(), kP33AimC(), 0, 1, 0, 16, 0);
    if (t != 0) math::kObjectHandleSet(c, handle, t);
  }
  // Checked again because the search above may just have filled the handle.
  if (memory::Load32(handle) == 0) {
    guest::StackFrame frame(c);
    const uint32_t d = frame.Alloc(12);
    const Vec3f at = P33Position(c, hero);
    camera::kDirectionFromAngle16(c, hero, d);
    P33(self).aim = PowerAddScaled(c, at, memory::Ref<Vec3f>(d), double(kP33AheadReach()));
  } else {
    P33(self).aim = P33Position(c, core::kObjectHandleGet(c, handle));
  }
}
GUEST_ROUTINE(kPower33InstanceUpdateAimPointAt, Power33Instance::UpdateAimPoint, guest::Thiscall);

// Writes width, depth and height to out and returns it. The stat is capped before it is scaled,
// and the result serves for both sides, so the base is a square; the height does not depend on the
// level.
uint32_t Power33Instance::GetCageSize(X86Context& c, uint32_t self, int32_t level, uint32_t out) {
  const double v = kStatTableGetNamed13(c, P33(self).base.descriptor + offsetof(PowerDescriptor, stats), level);
  const double cap = kP33SizeCap();
  // With a cap of 2, a stat of 3 gives 2 and a stat of 1.5 stays 1.5.
  const double m = cap <= v ? cap : v;
  const float side = float(fpu::Round(c, m * double(kP33SizeScale())));
  memory::Ref<Vec3f>(out) = {side, side, kP33WallHeight()};
  return out;
}
GUEST_ROUTINE(kPower33InstanceGetCageSizeAt, Power33Instance::GetCageSize, guest::Thiscall);

// Waits for the phase delay, then raises four walls around the aim point in a single tick. Sharing
// that tick matters: walls compare their creation tick with their player's newest one, so walls
// raised over several ticks would retire each other.
void Power33Instance::UpdatePhase1(X86Context& c, uint32_t self) {
  const uint32_t hero = P33(self).base.owner;
  const uint32_t stats = P33(self).base.descriptor + offsetof(PowerDescriptor, stats);
  const int32_t level = mainloop::kEffectivePowerLevel(c, P33(self).base.level);
  guest::StackFrame frame(c);
  const uint32_t size = frame.Alloc(12), d = frame.Alloc(12), p = frame.Alloc(12), point = frame.Alloc(12),
                 planar = frame.Alloc(8);
  GetCageSize(c, self, level, size);
  const Vec3f whz = memory::Ref<Vec3f>(size);
  // The fraction is dropped before the multiplication: 2.9 becomes 2 and gives 120 ticks, not 174.
  const int32_t lifetime = fpu::Truncate(kStatTableGetNamed14(c, stats, level)) * 60;
  const float strength = kStatTableGetNamed12(c, stats, level);

  const Vec3f at = P33Position(c, hero);
  const Vec3f aim = P33(self).aim;
  // The height difference is set to zero, so the cage turns to face the aim point in the plane but
  // never tilts.
  memory::Ref<Vec3f>(d) = {float(fpu::Round(c, double(aim.x) - at.x)), float(fpu::Round(c, double(aim.y) - at.y)),
                           0.0f};
  math::kVec3fNormalize(c, d, frame.Alloc(12));
  const Vec3f D = memory::Ref<Vec3f>(d);
  const int32_t angle = kP33Atan2Angle16(c, D.y, D.x);
  kP33Perpendicular(c, p, angle);
  math::kVec3fNormalize(c, p, frame.Alloc(12));
  const Vec3f P = memory::Ref<Vec3f>(p);
  // Until the delay has passed, nothing above has an effect outside this frame, so the work is
  // simply repeated at the next tick.
  if (!P33DelayPassed(self)) return;

  const double half = kP33Half();
  const double ch = fpu::Round(c, half * whz.y), cw = fpu::Round(c, half * whz.x);
  // The corners go around the square. With aim (100, 0), D along x, P along y and both half sides
  // 20, they are (80, -20), (80, 20), (120, 20) and (120, -20).
  const Vec3f corners[4] = {PowerAddScaled(c, PowerAddScaled(c, aim, P, -ch), D, -cw),
                            PowerAddScaled(c, PowerAddScaled(c, aim, P, ch), D, -cw),
                            PowerAddScaled(c, PowerAddScaled(c, aim, P, ch), D, cw),
                            PowerAddScaled(c, PowerAddScaled(c, aim, P, -ch), D, cw)};
  // Pairs of neighbouring corners, so the four segments close the square; a pair such as 0 and 2
  // would cut across it.
  const int segments[4][2] = {{0, 3}, {0, 1}, {2, 3}, {1, 2}};
  for (const auto& s : segments) {
    const Vec3f a = corners[s[0]];
    const Vec3f e = PowerDifference(c, corners[s[1]], a);
    const uint32_t wall = core::kOperatorNew(c, sizeof(CageWall));
    // A failed allocation leaves out this one wall and the others are still raised.
    if (wall == 0) continue;
    // A wall is placed by its centre, so this goes half way from the first corner to the second.
    // From (80, -20) to (120, -20) the centre is (100, -20) and the length 40.
    memory::Ref<Vec3f>(point) = PowerAddScaled(c, a, e, half);
    const int32_t heading = kP33Atan2Angle16(c, e.y, e.x);
    memory::StoreF32(planar, e.x);
    memory::StoreF32(planar + 4, e.y);
    const float length = float(mainloop::kVec2fNorm(c, planar));
    CageWall::Construct(c, wall, hero, point, heading, length, whz.z, lifetime, strength, 0, 0);
  }
  kPlayOwnerAnimationByName(c, hero, kP33RaiseAlt, kP33Raise, 1, kP33Blend(), 2050, 0);
  // Moving on to phase 2 is what keeps the walls from being raised again at the next tick.
  kP33TriggerSet(c, P33Phase(self), 2, kP33PhaseBuilt, 0);
}
GUEST_ROUTINE(kPower33InstanceUpdatePhase1At, Power33Instance::UpdatePhase1, guest::Thiscall);

uint32_t CageWall::Construct(X86Context& c, uint32_t self, uint32_t hero, uint32_t position, int32_t heading,
                             float length, float height, int32_t lifetime, float strength, uint32_t name,
                             uint32_t properties) {
  // Copied before the base constructor runs, because position points into the caller's memory.
  const Vec3f at = memory::Ref<Vec3f>(position);
  world::kExpendableObjectConstruct(c, self, name, at.x, at.y, at.z, properties);
  memory::Store32(self, kCageWallVtable);
  const int32_t now = state::GameTick;
  Wall(self).created = now;
  // Only the low 16 bits are kept, so a lifetime of 70000 would become 4464 ticks.
  Wall(self).lifetime = lifetime & 0xFFFF;
  Wall(self).strength = strength;
  Wall(self).normal = {0.0f, 0.0f, 0.0f};
  // Records the owner and stamps this tick as the newest for that player. Older walls of the same
  // player see the stamp differ from their own and retire at their next update.
  const int32_t player = int32_t(memory::Load32(hero + kP33PlayerIndex));
  if (player == 0) {
    Wall(self).player = 0;
    CageNewestTick0 = now;
  } else if (player == 1) {
    Wall(self).player = 1;
    CageNewestTick1 = now;
  }
  // The heading must be set before the direction is read back from the wall for the normal below.
  core::kSetIndexedShort4(c, self, uint32_t(heading));
  memory::StoreF32(self + 12, height);
  const float halfLength = float(fpu::Round(c, double(length) * double(kP33Half())));
  // The setter takes a plain word, so the float is passed as its bits; a numeric conversion would
  // store a different value.
  core::kSetIndexedWord8(c, self, std::bit_cast<uint32_t>(halfLength));
  memory::StoreF32(self + 24, kP33WallWord24());
  memory::Store32(self + 28, memory::Load32(self + 8));
  P33AddStateBits(c, self, 0x2000, 0x208, true);
  // The wall enters the world index only after its position, heading, size and state bits are in
  // place.
  core::kWorldIndexInsert(c, self);
  core::kEnterListState10(c, self);

  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), up = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, self, d);
  const double scale = fpu::Round(c, double(memory::LoadF32(self + 8)) * double(kP33NormalScale()));
  memory::Ref<Vec3f>(d) = PowerScaled(c, memory::Ref<Vec3f>(d), scale);
  memory::Ref<Vec3f>(up) = {0.0f, 0.0f, height};
  // The cross product is perpendicular to the wall's run and to the vertical, so the normal lies
  // flat. Normalising removes the length and height from it, leaving a unit vector that
  // EmitContactSparks can project with.
  math::kVec3fCross(c, self + offsetof(CageWall, normal), d, up);
  math::kVec3fNormalize(c, self + offsetof(CageWall, normal), frame.Alloc(12));

  const int32_t before = CageWallCount;
  CageWallCount = before + 1;
  // One sound serves a whole cage. The first cage sees counts 0 to 3 and starts it at 0; a second
  // cage raised while four walls still stand sees 4 to 7 and starts it at 4.
  if (before == 0 || before == 4) {
    const int32_t sound = script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP33WallSound)), self, 1.0f);
    CageWallSound = sound;
    script::kHoldSound(c, sound);
  }
  return self;
}
GUEST_ROUTINE(kCageWallConstructAt, CageWall::Construct, guest::Thiscall);

uint32_t CageWall::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  kP33WallDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kCageWallDeletingDestructorAt, CageWall::DeletingDestructor, guest::Thiscall);

void CageWall::Update(X86Context& c, uint32_t self) {
  if (kP33ModeByte != 0) {
    const uint32_t owner = hero::PlayerSlotOf(Wall(self).player).hero;
    if (owner == 0 || (core::kGetStateMask(c, owner) & 0x800000) != 0 ||
        int32_t(memory::Load32(owner + kP33HeroState)) == 12)
      core::kGameObjectRetire(c, self);
  }
  // Walls raised together share a creation tick and stay. If this wall was created at 500 and the
  // player raises others at 800, the stamp becomes 800 and this wall retires.
  const int32_t player = Wall(self).player;
  if ((player == 0 && CageNewestTick0 != Wall(self).created) ||
      (player == 1 && CageNewestTick1 != Wall(self).created)) {
    core::kGameObjectRetire(c, self);
    return;
  }
  // On ticks divisible by 200 this drops the state bit that OnContact sets, so a mark lasts at
  // most 200 ticks without a new contact.
  if (state::GameTick % 200 == 0) P33AddStateBits(c, self, 0, 0x100, false);
  // The old value is tested after the new one is stored: a wall with lifetime 1 gets through this
  // update and retires at the next. Strength is checked here too, so a wall worn down by hits goes
  // at its next update.
  const int32_t life = Wall(self).lifetime;
  Wall(self).lifetime = life - 1;
  if (life <= 0 || Wall(self).strength <= 0.0f) {
    core::kGameObjectRetire(c, self);
    return;
  }
  Vec3f e, f, at;
  double r;
  WallEnds(c, self, e, f, at, r);
  const Vec3f ef = PowerDifference(c, f, e);
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12);
  for (int32_t i = 0; i < kP33FaceParticles; ++i) {
    // Picks a point along the base, where 0 is end e and 1 is end f, then raises it by a random
    // share of the height. Both draws come from the wall's own generator, so their order is part
    // of the sequence.
    const double u = core::kNextRandomFloat(c, self);
    Vec3f q = PowerAddScaled(c, e, ef, u);
    const double h = PowerCallSlotFloat(c, self, 7);
    q.z = float(fpu::Round(c, double(q.z) + fpu::Round(c, h * core::kNextRandomFloat(c, self))));
    memory::Ref<Vec3f>(p) = q;
    script::kEmit(c, kP33FaceTemplate, p, kP33NoVelocity, 0.0f);
  }
}
GUEST_ROUTINE(kCageWallUpdateAt, CageWall::Update, guest::Thiscall);

void CageWall::EmitContactSparks(X86Context& c, uint32_t self, uint32_t other) {
  Vec3f e, f, at;
  double r;
  WallEnds(c, self, e, f, at, r);
  const Vec3f n = Wall(self).normal;
  const Vec3f q = P33Position(c, other);
  // The signed distance of the other object from the wall's plane. Taking that much of the normal
  // away puts s on the plane: with n (0, -1, 0), a wall at y = 0 and the object at (10, 5), k is
  // -5 and s is (10, 0).
  const double k = P33Dot(c, PowerDifference(c, q, e), n);
  Vec3f s = PowerAddScaled(c, q, n, -k);
  // Lifts the point by a share of the other object's height, so the sparks do not start at its
  // base.
  s.z = float(fpu::Round(c, double(s.z) + fpu::Round(c, PowerCallSlotFloat(c, other, 7) * double(kP33SparkRise()))));
  const double rr = fpu::Round(c, r * r);
  // The plane runs on past the wall, so a point at or beyond half the length from the centre is no
  // contact and gives no sparks.
  if (!(P33PlanarDistanceSq(c, at, s) < rr)) return;
  const double top = fpu::Round(c, double(at.z) + PowerCallSlotFloat(c, self, 7));
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12), point = frame.Alloc(12);
  for (int32_t i = 0; i < kP33ContactSparks; ++i) {
    float w[3];
    for (float& x : w)
      x = float(fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP33SizeCap())) - double(kP33One())));
    memory::Ref<Vec3f>(v) = {w[0], w[1], w[2]};
    math::kVec3fNormalize(c, v, frame.Alloc(12));
    Vec3f u = PowerScaled(c, memory::Ref<Vec3f>(v), double(kP33SparkReach()));
    // Removes the part of the offset that points along the normal, so the spark slides over the
    // wall's face and does not leave it.
    u = PowerAddScaled(c, u, n, -P33Dot(c, u, n));
    Vec3f t = PowerAddScaled(c, s, u, 1.0);
    // Keeps the spark between the wall's base and its top; one that lands outside is moved to the
    // edge, not dropped.
    if (double(t.z) > top) t.z = float(top);
    if (t.z < at.z) t.z = at.z;
    // Unlike the height, the length is not clamped: a spark beyond either end is skipped, so fewer
    // than 20 may appear.
    if (P33PlanarDistanceSq(c, at, t) < rr) {
      memory::Ref<Vec3f>(point) = t;
      script::kEmit(c, kP33SparkTemplate, point, kP33NoVelocity, 0.0f);
    }
  }
}
GUEST_ROUTINE(kCageWallEmitContactSparksAt, CageWall::EmitContactSparks, guest::Thiscall);

// Reacts only when bit 2 of the flags is set and there is another object. It then marks the wall
// with the state bit that Update clears periodically.
void CageWall::OnContact(X86Context& c, uint32_t self, uint32_t flags, uint32_t other) {
  if ((flags & 2) == 0 || other == 0) return;
  EmitContactSparks(c, self, other);
  P33AddStateBits(c, self, 0, 0x100, true);
}
GUEST_ROUTINE(kCageWallOnContactAt, CageWall::OnContact, guest::Thiscall);

uint8_t CageWall::TestOverlap(X86Context& c, uint32_t self, uint32_t other) {
  // Reads the bit on the other object, not on the wall, and comes before the shape test, so
  // objects without it cost no overlap work.
  if (((core::kGetStateMask(c, other) >> 32) & 0x100) == 0) return 0;
  guest::StackFrame frame(c);
  // Two zero words, so the shapes are compared where they stand.
  const uint32_t offset = frame.Alloc(8);
  memory::Store32(offset, 0);
  memory::Store32(offset + 4, 0);
  if (core::kObjectShapesOverlap(c, other, self, offset) == 0) return 0;
  // The test has a visible side effect: a positive answer also throws sparks, so asking twice in a
  // tick emits twice.
  EmitContactSparks(c, self, other);
  return 1;
}
GUEST_ROUTINE(kCageWallTestOverlapAt, CageWall::TestOverlap, guest::Thiscall);

void CageWall::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  // The wall is not retired here even when the strength falls to 0 or below; its next update sees
  // that and retires it.
  Wall(self).strength = float(fpu::Round(c, double(Wall(self).strength) - memory::LoadF32(hit + 8)));
  // A hit without an object handle still costs strength but gives no sparks, since there is no
  // position to project onto the wall.
  if (memory::Load32(hit + 4) != 0) EmitContactSparks(c, self, core::kObjectHandleGet(c, hit + 4));
}
GUEST_ROUTINE(kCageWallOnHitAt, CageWall::OnHit, guest::Thiscall);

void CageWall::QueueOutline(X86Context& c, uint32_t self) {
  Vec3f e, f, at;
  double r;
  WallEnds(c, self, e, f, at, r);
  const double h = PowerCallSlotFloat(c, self, 7);
  // The two upper corners are the ends raised by the wall's height from slot 7.
  const Vec3f eh = {e.x, e.y, float(fpu::Round(c, double(e.z) + h))};
  const Vec3f fh = {f.x, f.y, float(fpu::Round(c, double(f.z) + h))};
  auto line = [&](const Vec3f& a, const Vec3f& b) {
    effects::kQueueLine(c, a.x, a.y, a.z, b.x, b.y, b.z, 0, 255, 0, 128, 0, 255, 0, 128, 0);
  };
  // Bottom edge, top edge and the two uprights, which together close the wall's rectangle.
  line(e, f);
  line(eh, fh);
  line(e, eh);
  line(f, fh);
}
GUEST_ROUTINE(kCageWallQueueOutlineAt, CageWall::QueueOutline, guest::Thiscall);

}  // namespace powers
