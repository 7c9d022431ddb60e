// Power 28: the thrown projectile of hero 3. The running power plays the throw, keeps looking
// for a target until the launch tick, launches one projectile 21 ticks after its start and
// ends with the throw animation; only one projectile flies at a time.

#include "title/powers/power28.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/conversions.h"
#include "title/math/vector.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kP28HandleDiffers;
constexpr Entry<kPower28ProjectileConstructAt, Thiscall,
                uint32_t(uint32_t self, float px, float py, float pz, float dx, float dy, float dz, uint32_t word,
                         int32_t count, float damage, uint32_t owner, uint32_t handle)>
    kP28ProjectileConstruct;

constexpr guest::ImageConstant<float, 0x1BF518> kP28TrailWidth;
constexpr Entry<0x5A1CB, Thiscall, void(uint32_t self, float value)> kP28SetIndexedWord8;
constexpr guest::ImageConstant<float, 0x1B49C0> kP28TrailSeconds;
constexpr uint32_t kP28ModelName = 0x1BF6A0, kP28ModelSecondName = 0x1BF694;
// This address, like the catch and throw sounds below, holds a pointer to the name and is loaded
// before the lookup; the model names are passed directly.
constexpr uint32_t kP28FlightSound = 0x1E43B8;
constexpr uint32_t kP28RestVector = 0x2AFA3C;
constexpr Entry<0x9BE43, Cdecl,
                uint32_t(uint32_t mover, uint32_t position, uint32_t velocity, float x, float x2, uint8_t flag)>
    kP28FindTargetAhead;
// Used twice: as the share of the target's slot-7 value added to the aim height, and as the
// threshold for the random flight sparkles. A change affects both.
constexpr guest::ImageConstant<float, 0x1BF514> kP28Lift;
// Besides being the distance at which a returning projectile is caught, this is the upper limit of
// its speed on the last stretch.
constexpr guest::ImageConstant<float, 0x1BF500> kP28CatchReach;
constexpr guest::ImageConstant<float, 0x1BF504> kP28HoldReach;
// Also the distance from the hand at which a returning projectile stops curving in and heads
// straight for it.
constexpr guest::ImageConstant<float, 0x1B49E8> kP28NearSearch;
constexpr guest::ImageConstant<float, 0x1BF50C> kP28FarSearch;
constexpr guest::ImageConstant<float, 0x1B5928> kP28BesideOwner;
// Also the scatter of the hit sprites and one of the values given to each of them.
constexpr guest::ImageConstant<float, 0x1BF4F4> kP28SlowestReturn;
constexpr guest::ImageConstant<float, 0x1B49BC> kP28Drag;
constexpr guest::ImageConstant<float, 0x1BF4FC> kP28Steer;
constexpr guest::ImageConstant<float, 0x1B4948> kP28StepScale;
constexpr guest::ImageConstant<float, 0x1B4A68> kP28SparkleSpeed;
constexpr guest::ImageConstant<float, 0x1B3E48> kP28SparkleSpread;
constexpr guest::ImageConstant<float, 0x1B4A6C> kP28SparkSpeed;
constexpr guest::ImageConstant<float, 0x1BF520> kP28ModelScale;
constexpr guest::ImageConstant<float, 0x1B49F0> kP28SpriteA;
constexpr guest::ImageConstant<float, 0x1B58F4> kP28SpriteSize;
constexpr uint32_t kP28SpriteTexture = 0x2C2FD8;
constexpr uint32_t kP28SpritePack = 0x1B47DC, kP28SpriteItem = 0x1BF668;
constexpr uint32_t kP28HitSparks = 0x44D678, kP28FlightSparkle = 0x44D6D0;
constexpr uint32_t kP28CatchSound = 0x1E43BC;
constexpr uint32_t kP28HeroState = 1872, kP28AnimationFlag = 981;
constexpr int32_t kP28DyingState = 12, kP28Spin = 4500, kP28FloorLimit = 20;
constexpr uint32_t kP28SizeSlot = 5;
// An object with this bit in its state mask is not damaged and is dropped as a target; on the
// owner it ends the projectile.
constexpr uint32_t kP28GoingAwayBit = 0x800000;
constexpr uint32_t kP28HitKind = 0x8000480, kP28ChanceBit = 0x100, kP28CriticalBit = 0x800;
constexpr uint32_t kP28KeyName = 0x1BF4BC, kP28NameB = 0x1BF584, kP28NameC = 0x1BF598;
constexpr uint32_t kP28ThrowAlt = 0x1BF4D4, kP28Throw = 0x1BF4C4;
constexpr uint32_t kP28ThrowSound = 0x1E43B4;
constexpr guest::ImageConstant<float, 0x1B4A20> kP28ThrowBlend;
constexpr guest::ImageConstant<float, 0x1B4994> kP28RangeScale;
// Serves both as a search argument and as the projectile's own size, set in its constructor.
constexpr guest::ImageConstant<float, 0x1BF4E8> kP28SearchA;
constexpr guest::ImageConstant<float, 0x1BF4F0> kP28SearchC;
constexpr guest::ImageConstant<float, 0x1B4990> kP28Half;
constexpr guest::ImageConstant<float, 0x1BF65C> kP28DistanceScale;
constexpr guest::ImageConstant<float, 0x1BF6AC> kP28TurnScale;

constexpr int32_t kP28LaunchDelay = 21;
constexpr int32_t kP28OptionEleven = 11;
constexpr uint32_t kP28PositionSlot = 1;
constexpr uint32_t kP28HeadingSlot = 3;
constexpr uint32_t kP28RenderPartSlot = 38;
constexpr uint32_t kP28RenderModeSlot = 8;
constexpr uint32_t kP28AnimationPlayer = 164;

Power28Instance& P28(uint32_t self) { return memory::Ref<Power28Instance>(self); }
// The first target ahead, with the wide selection when the narrow one finds nothing.
uint32_t P28FindTarget(X86Context& c, uint32_t self) {
  const uint32_t hero = P28(self).base.owner;
  // Selection 16 is tried first, and 2 only if it finds nothing. Both use the same range: stat 00
  // at the effective level times kP28RangeScale.
  for (uint32_t selection : {16u, 2u}) {
    const double range = fpu::Round(
        c, double(kStatTableGetNamed00(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, P28(self).base.level))) *
               double(kP28RangeScale()));
    const uint32_t t =
        kFindTargetInRange(c, hero, kP28SearchA(), float(range), kP28SearchC(), 0, 0, 0, selection, 0);
    if (t != 0) return t;
  }
  return 0;
}
// A node's world point of the owner's model.
void P28NodePoint(X86Context& c, uint32_t owner, int32_t node, uint32_t out) {
  // out is a guest address with room for three floats. It is cleared first, so it never holds an
  // earlier point.
  memory::Ref<Vec3f>(out) = {};
  const uint32_t part = PowerCallSlot(c, owner, kP28RenderPartSlot);
  // Position, heading and animation player are read at the time of the call, so the point is valid
  // for this update only and callers ask for it again each time.
  const Vec3f at = PowerObjectPosition(c, owner);
  core::kModelNodePointPlaced(c, PowerCallSlot(c, part, 1), at.x, at.y, at.z,
                             int32_t(PowerCallSlot(c, owner, kP28HeadingSlot)), owner + kP28AnimationPlayer, node, out,
                             0, 1.0f);
}

}  // namespace

// The global is set by the projectile's constructor and cleared by its destructor, so it covers
// the flight and not the throw before it.
uint32_t IsPower28ProjectileActive() { return Power28LiveProjectile != 0 ? 1u : 0u; }
GUEST_ROUTINE(kIsPower28ProjectileActiveAt, IsPower28ProjectileActive, guest::Cdecl);

// The embedded members are torn down before the game object that contains them, so they are still
// intact when their own routines run.
void ProjectileBaseDestruct(X86Context& c, uint32_t self) {
  components::kMemberBDestroy(c, self + kProjectileBaseMember);
  math::kReleaseLinks(c, self + kProjectileBaseHandle);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kProjectileBaseDestructAt, ProjectileBaseDestruct, guest::Thiscall);

uint32_t ProjectileBaseGetMemberB(uint32_t self) { return self + kProjectileBaseMember; }
GUEST_ROUTINE(kProjectileBaseGetMemberBAt, ProjectileBaseGetMemberB, guest::Thiscall);

// Damages the target unless it is null, going away or the one damaged last. Only that last one is
// remembered: after A, a second A is ignored, but A, B, A damages A twice.
void Power28ProjectileDamageTarget(X86Context& c, uint32_t self, uint32_t target, float amount) {
  if (target == 0 || (uint32_t(core::kGetStateMask(c, target)) & kP28GoingAwayBit) != 0) return;
  if (effects::kObjectHandleRefersTo(c, target, self + kPower28ProjectileLastDamaged)) return;
  const uint32_t owner = core::kObjectHandleGet(c, self + kPower28ProjectileOwner);
  // Bits are added to a fixed base: with both rolls won, 0x8000480 becomes 0x8000D80.
  uint32_t kind = kP28HitKind;
  if (mainloop::kRollHeroPowerChance(c, owner, kP28KeyName)) kind |= kP28ChanceBit;
  // The proc is tried whether or not the chance roll above succeeded.
  mainloop::kTryHeroPowerProc(c, target, owner, kP28KeyName);
  // The chance is a global that the running power's constructor filled in, so it is still
  // available after that power has ended. The comparison is strict: a roll equal to the chance
  // does not count.
  if (double(Power28ExtraDamageChance) > core::kNextRandomFloat(c, self)) kind |= kP28CriticalBit;
  mainloop::kApplyDamage(c, target, owner, amount, amount, kind, 0, 0, 0, 0);
  // Stored after the damage call, so the check at the top compares with the previous victim and
  // not with this one.
  math::kObjectHandleSet(c, self + kPower28ProjectileLastDamaged, target);
}
GUEST_ROUTINE(kPower28ProjectileDamageTargetAt, Power28ProjectileDamageTarget, guest::Thiscall);

void Power28ProjectileDestruct(X86Context& c, uint32_t self) {
  memory::Store32(self, kPower28ProjectileVtable);
  // Opens the way for the next activation, which CanActivate refuses while this is set.
  Power28LiveProjectile = 0;
  // An empty owner handle means there is no model to reset. Otherwise the render mode that the
  // launch set to 1 or 2 goes back to 0; this must happen before the owner handle is released
  // below.
  if (!core::kObjectHandleIs(c, self + kPower28ProjectileOwner, 0)) {
    const uint32_t part = PowerCallSlot(c, core::kObjectHandleGet(c, self + kPower28ProjectileOwner), kP28RenderPartSlot);
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(part, kP28RenderModeSlot), part, 0);
  }
  // The catch step may have stopped the sound already and left -1 here, so a handle is not stopped
  // twice.
  if (int32_t(memory::Load32(self + kPower28ProjectileSound)) != -1) {
    script::kStopSound(c, int32_t(memory::Load32(self + kPower28ProjectileSound)));
    memory::Store32(self + kPower28ProjectileSound, uint32_t(-1));
  }
  components::kReleaseTrail(c, memory::Load32(self + kPower28ProjectileTrail));
  // The three handles are released in the reverse of the order in which the constructor set them
  // up, and the base part follows last.
  math::kReleaseLinks(c, self + kPower28ProjectileLastDamaged);
  math::kReleaseLinks(c, self + kPower28ProjectileTarget);
  math::kReleaseLinks(c, self + kPower28ProjectileOwner);
  ProjectileBaseDestruct(c, self);
}
GUEST_ROUTINE(kPower28ProjectileDestructAt, Power28ProjectileDestruct, guest::Thiscall);

uint32_t Power28ProjectileDeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Power28ProjectileDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower28ProjectileDeletingDestructorAt, Power28ProjectileDeletingDestructor, guest::Thiscall);

// Adds one cross-section to the trail. d points to a unit direction, and the two edge points lie
// to its left and right in the horizontal plane, each at the distance slot 5 returns.
void Power28ProjectileAddTrailStep(X86Context& c, uint32_t self, uint32_t d) {
  const double k = PowerCallSlotFloat(c, self, kP28SizeSlot);
  const Vec3f u = memory::Ref<Vec3f>(d);
  // A quarter turn in x and y: for direction (1, 0, 0) and k = 2 the side is (0, -2, 0), so the
  // edges are the position plus and minus that vector.
  const Vec3f side = {float(fpu::Round(c, double(u.y) * k)), float(fpu::Round(c, -double(u.x) * k)), 0.0f};
  const Vec3f p = PowerObjectPosition(c, self);
  const Vec3f a = PowerAddScaled(c, p, side, 1.0), b = PowerDifference(c, p, side);
  components::kAddTrailPoint(c, memory::Load32(self + kPower28ProjectileTrail), a.x, a.y, a.z, b.x, b.y, b.z, kP28TrailWidth());
}
GUEST_ROUTINE(kPower28ProjectileAddTrailStepAt, Power28ProjectileAddTrailStep, guest::Thiscall);

uint32_t Power28ProjectileConstruct(X86Context& c, uint32_t self, float px, float py, float pz, float dx, float dy,
                                    float dz, uint32_t word, int32_t count, float damage, uint32_t owner,
                                    uint32_t handle) {
  world::kOwnedMotionObjectConstruct(c, self, px, py, pz, 0);
  memory::Store32(self, kPower28ProjectileVtable);
  // The number of targets it may pick up in flight before it turns back; the update compares it
  // with the counter at +160.
  memory::Store32(self + 120, uint32_t(count));
  math::kInitFrom(c, self + kPower28ProjectileOwner, owner);
  memory::Ref<Vec3f>(self + kPower28ProjectileVelocity) = {};
  memory::Ref<float>(self + 140) = damage;
  memory::Store32(self + kPower28ProjectileModel, 0);
  memory::Store32(self + kPower28ProjectileModel + 4, 0);
  // The projectile gets its own target handle, since the power that launched it releases the one
  // passed in when it is destroyed.
  core::kCopyObjectHandle(c, self + kPower28ProjectileTarget, handle);
  // Cleared here are, among others, the count of picked targets at +160, the update counter at
  // +168 and the tick of the last lost target at +172.
  for (uint32_t at : {kPower28ProjectileTrail, 160u, 168u, 172u, 176u}) memory::Store32(self + at, 0);
  // Byte +164 says the projectile is on its way back, and byte +165 asks the next update for hit
  // sparks.
  memory::Store8(self + 164, 0);
  memory::Store8(self + 165, 0);
  memory::Store32(self + kPower28ProjectileSound, uint32_t(-1));
  // The owner's heading at launch is kept as the flight direction for times without a target, so
  // later turns of the owner do not bend the path.
  memory::Ref<int16_t>(self + 184) = int16_t(PowerCallSlot(c, owner, kP28HeadingSlot));
  // Zero means not caught yet; the catch stores the tick at which the object is to end.
  memory::Store32(self + 188, 0);
  memory::Ref<Vec3f>(self + 192) = memory::Ref<Vec3f>(kP28RestVector);
  math::kObjectHandleInit(c, self + kPower28ProjectileLastDamaged);
  memory::Store32(self + 208, 0);
  // From here until the destructor runs, the power cannot be activated again.
  Power28LiveProjectile = self;

  guest::StackFrame frame(c);
  const uint32_t position = frame.Alloc(12), direction = frame.Alloc(12), unit = frame.Alloc(12);
  memory::Ref<Vec3f>(position) = {px, py, pz};
  core::kSetPosition(c, self, position);
  core::kSetIndexedShort4(c, self, word);
  const float size = kP28SearchA();
  memory::Ref<float>(self + 12) = size;
  kP28SetIndexedWord8(c, self, size);
  const uint32_t pack = PowerOwnerPack(owner);
  memory::Store32(self + kPower28ProjectileModel, core::FindExpectedModel(c, "powers", pack, kP28ModelName));
  memory::Store32(self + kPower28ProjectileModel + 4, core::FindExpectedPicture(c, "powers", pack, kP28ModelSecondName));
  // The speed comes from a global that Power28Instance::Construct filled from the stat table, so
  // that constructor must have run first.
  const Vec3f velocity = PowerScaled(c, {dx, dy, dz}, double(float(Power28ProjectileSpeed)));
  memory::Ref<Vec3f>(self + kPower28ProjectileVelocity) = velocity;
  memory::Ref<Vec3f>(direction) = velocity;
  // The normalised vector is read back from direction, the first argument; unit is not used
  // afterwards.
  math::kVec3fNormalize(c, direction, unit);
  // The trail has to exist before the first step is added, because that step loads its handle from
  // the object.
  memory::Store32(self + kPower28ProjectileTrail,
                  uint32_t(effects::kCreateTrail(c, 3, 1000, kP28TrailSeconds(), 2, 200, 116, 53, 32)));
  Power28ProjectileAddTrailStep(c, self, direction);
  core::kEnterListState10(c, self);
  const int32_t sound =
      script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP28FlightSound)), owner, 1.0f);
  memory::Store32(self + kPower28ProjectileSound, uint32_t(sound));
  // The handle is held and stored so that the catch or the destructor can stop the sound.
  script::kHoldSound(c, sound);
  return self;
}
GUEST_ROUTINE(kPower28ProjectileConstructAt, Power28ProjectileConstruct, guest::Thiscall);

// One step of the flight: end it if the owner is gone, work out the aim, handle the catch, choose
// a target, steer, move and emit particles. Update counts at +168 and ticks in GameTick are
// separate clocks here.
void Power28ProjectileUpdate(X86Context& c, uint32_t self) {
  memory::Store32(self + 168, memory::Load32(self + 168) + 1);
  const uint32_t o = core::kObjectHandleGet(c, self + kPower28ProjectileOwner);
  if (int32_t(memory::Load32(o + kP28HeroState)) == kP28DyingState ||
      (uint32_t(core::kGetStateMask(c, o)) & kP28GoingAwayBit) != 0) {
    core::kGameObjectRetire(c, self);
    return;
  }
  if (memory::Load8(o + kP28AnimationFlag) != 0) components::kUpdateAnimation(c, o, 1.0f);
  const uint32_t targetHandle = self + kPower28ProjectileTarget, velocityAt = self + kPower28ProjectileVelocity;
  auto returning = [self] { return memory::Load8(self + 164); };
  Vec3f aim;
  if (const uint32_t t = core::kObjectHandleGet(c, targetHandle)) {
    Vec3f at = PowerObjectPosition(c, t);
    // The aim point is raised above the target's position by a share of the value its slot 7
    // returns.
    at.z = float(fpu::Round(c, double(at.z) + fpu::Round(c, PowerCallSlotFloat(c, t, 7) * double(kP28Lift()))));
    aim = PowerDifference(c, at, PowerObjectPosition(c, self));
  } else {
    aim = memory::Ref<Vec3f>(kP28RestVector);
  }
  const bool eleven = session::kParseGlobalNumberOption(c) == kP28OptionEleven;
  guest::StackFrame frame(c);
  const uint32_t catchAt = frame.Alloc(12), toCatchAt = frame.Alloc(12), unit = frame.Alloc(12),
                 scratch = frame.Alloc(12), u = frame.Alloc(12), v = frame.Alloc(12);
  // The catch point is node 9 of the owner's model, or node 0 when the option is 11.
  P28NodePoint(c, o, eleven ? 0 : 9, catchAt);
  const Vec3f toCatch = PowerDifference(c, memory::Ref<Vec3f>(catchAt), PowerObjectPosition(c, self));
  memory::Ref<Vec3f>(toCatchAt) = toCatch;
  const double dist = core::kVec3fLength(c, toCatchAt);
  // Since the counter is raised at the top, the 91st update is the first that can turn an
  // untargeted projectile back. With a target it keeps going.
  if (!returning() && int32_t(memory::Load32(self + 168)) > 90 && core::kObjectHandleIs(c, targetHandle, 0))
    memory::Store8(self + 164, 1);
  // A copy is normalised, because the velocity itself must keep its length. The trail step uses
  // the direction and position from before this update's steering and move.
  memory::Ref<Vec3f>(unit) = memory::Ref<Vec3f>(velocityAt);
  math::kVec3fNormalize(c, unit, scratch);
  Power28ProjectileAddTrailStep(c, self, unit);

  // The catch starts once, either when a returning projectile comes within reach or, whatever it
  // is doing, after more than 180 updates.
  if (memory::Load32(self + 188) == 0 &&
      (int32_t(memory::Load32(self + 168)) > 180 || (dist < double(kP28CatchReach()) && returning() == 1))) {
    const uint32_t pack = PowerOwnerPack(o);
    script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP28CatchSound)), o, 1.0f);
    script::kStopSound(c, int32_t(memory::Load32(self + kPower28ProjectileSound)));
    // Marks the sound as stopped so that the destructor leaves it alone.
    memory::Store32(self + kPower28ProjectileSound, uint32_t(-1));
    // Leaves up to three ticks in the hand: caught at tick 500, it ends at 503.
    memory::Store32(self + 188, uint32_t(state::GameTick + 3));
  }
  if (const int32_t caught = int32_t(memory::Load32(self + 188)); caught != 0) {
    bool end = state::GameTick >= caught;
    // Until that tick a projectile close enough is handed the catch point through its slot 0 and
    // skips the flight. One further away falls through and keeps flying. With option 11 the close
    // one ends at once.
    if (!end && dist < double(kP28HoldReach())) {
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(self, 0), self, catchAt);
      if (!eleven) return;
      end = true;
    }
    if (end) {
      const uint32_t part = PowerCallSlot(c, o, kP28RenderPartSlot);
      guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(part, kP28RenderModeSlot), part, 0);
      core::kGameObjectRetire(c, self);
      return;
    }
  }

  // Flight.
  const bool near = returning() || state::GameTick - int32_t(memory::Load32(self + 172)) <= 5;
  const float reach = near ? kP28NearSearch() : kP28FarSearch();
  const uint32_t ahead = kP28FindTargetAhead(c, self, PowerCallSlot(c, self, kP28PositionSlot), velocityAt, reach,
                                             reach, near ? 1 : 0);
  if (core::kObjectHandleIs(c, targetHandle, 0) && !returning()) {
    // The counter is compared before it is raised, so with a count of 2 it picks targets at 0, 1
    // and 2 and turns back at 3. A target handed over at launch is not counted.
    if (int32_t(memory::Load32(self + 160)) > int32_t(memory::Load32(self + 120))) {
      memory::Store8(self + 164, 1);
    } else if (ahead != 0) {
      math::kObjectHandleSet(c, targetHandle, ahead);
      memory::Store32(self + 160, memory::Load32(self + 160) + 1);
    }
  }
  // Read again because the block above may have just set it. aim was worked out earlier, so
  // steering towards a newly picked target begins with the next update.
  const uint32_t t = core::kObjectHandleGet(c, targetHandle);
  if (t != 0 && (uint32_t(core::kGetStateMask(c, t)) & kP28GoingAwayBit) != 0) {
    math::kObjectHandleSet(c, targetHandle, 0);
    // This tick opens the five-tick near search. The velocity is left as it is for this update.
    memory::Store32(self + 172, uint32_t(state::GameTick));
    memory::Store32(self + 176, 0);
  } else {
    Vec3f steer = aim;
    if (t == 0 && returning()) {
      if (dist > double(kP28NearSearch())) {
        // Far from the hand it steers for a point to the side of the owner, at right angles to the
        // line to the hand, so it comes back in a curve.
        memory::Ref<Vec3f>(u) = {toCatch.y, -toCatch.x, 0.0f};
        math::kVec3fNormalize(c, u, scratch);
        const Vec3f beside =
            PowerAddScaled(c, PowerObjectPosition(c, o), memory::Ref<Vec3f>(u), double(kP28BesideOwner()));
        steer = PowerDifference(c, beside, PowerObjectPosition(c, self));
      } else {
        const double cap = kP28CatchReach();
        // The speed falls with the distance but stays between kP28SlowestReturn and the cap. dist
        // was measured before toCatchAt is normalised in place below.
        double w = fpu::Round(c, fpu::Round(c, dist * double(kP28DistanceScale())) * cap);
        if (w > cap) w = cap;
        if (w < double(kP28SlowestReturn())) w = kP28SlowestReturn();
        math::kVec3fNormalize(c, toCatchAt, scratch);
        memory::Ref<Vec3f>(velocityAt) = PowerScaled(c, memory::Ref<Vec3f>(toCatchAt), w);
      }
    } else if (t == 0) {
      // With no target on the way out it holds the heading stored at launch.
      const int32_t h = memory::Ref<int16_t>(self + 184);
      steer = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
    }
    memory::Ref<Vec3f>(v) = steer;
    math::kVec3fNormalize(c, v, scratch);
    const double drag = math::kPowf(c, kP28Drag(), 1.0f);
    const Vec3f slowed = PowerScaled(c, memory::Ref<Vec3f>(velocityAt), drag);
    // Each update shrinks the old velocity by the drag and adds a fixed push towards the steer
    // direction, so turns are gradual and the speed levels off. If drag were 0.9 and the push 1,
    // it would settle at 1 / (1 - 0.9) = 10.
    memory::Ref<Vec3f>(velocityAt) = PowerAddScaled(c, slowed, memory::Ref<Vec3f>(v), double(kP28Steer()));
  }
  const int32_t heading = int16_t(PowerCallSlot(c, self, kP28HeadingSlot));
  // This only spins the object; the flight direction comes from the velocity and does not depend
  // on this heading.
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(self, 2), self, heading + kP28Spin);
  const Vec3f step = PowerScaled(c, memory::Ref<Vec3f>(velocityAt), double(kP28StepScale()));
  const uint32_t r = effects::kSweepObjectMove(c, self, step.x, step.y, step.z, 0, 0, 0);
  // Either of the two low result bits asks for sparks, which the block at the end of this update
  // emits.
  if ((r & 3) != 0) memory::Store8(self + 165, 1);
  if ((r & 1) != 0) {
    memory::Store32(self + 208, memory::Load32(self + 208) + 1);
    // Only consecutive updates with bit 0 count, as any other result clears the counter. On the
    // 21st in a row the object is handed the catch point, and the counter at +168 becomes 180; the
    // next update raises it to 181, which passes the limit and starts the catch.
    if (int32_t(memory::Load32(self + 208)) > kP28FloorLimit) {
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(self, 0), self, catchAt);
      memory::Store32(self + 168, 180);
    }
  } else {
    memory::Store32(self + 208, 0);
  }
  const uint32_t position = frame.Alloc(12), velocity = frame.Alloc(12);
  if (double(kP28Lift()) > core::kNextRandomFloat(c, self)) {
    // Masking with 3 gives 0 to 3 sparkles, so a won roll may still emit none.
    for (int32_t k = core::kNextRandom(c, self) & 3; k > 0; --k) {
      core::kRandomPointInUnitSphere(c, self, u);
      core::kRandomPointInUnitSphere(c, self, v);
      const double a = fpu::Round(c, core::kNextRandomFloat(c, self) * double(kP28SparkleSpeed()));
      const double b = fpu::Round(c, core::kNextRandomFloat(c, self) * double(kP28SparkleSpread()));
      const Vec3f du = memory::Ref<Vec3f>(u);
      // z is zero, so the sparkles drift sideways only; the hit sparks below use all three
      // components.
      memory::Ref<Vec3f>(velocity) = {float(fpu::Round(c, double(du.x) * a)), float(fpu::Round(c, double(du.y) * a)),
                                      0.0f};
      memory::Ref<Vec3f>(position) = PowerAddScaled(c, PowerObjectPosition(c, self), memory::Ref<Vec3f>(v), b);
      script::kEmit(c, kP28FlightSparkle, position, velocity, 0.0f);
    }
  }
  if (memory::Load8(self + 165) != 0) {
    // One or two sparks for each request. The flag may come from the sweep above or from
    // OnContact, and it is cleared afterwards so that one hit is shown once.
    for (int32_t k = 1 + (core::kNextRandom(c, self) & 1); k > 0; --k) {
      core::kRandomPointInUnitSphere(c, self, u);
      core::kRandomPointInUnitSphere(c, self, v);
      const double a = fpu::Round(c, core::kNextRandomFloat(c, self) * double(kP28SparkSpeed()));
      const double b = fpu::Round(c, core::kNextRandomFloat(c, self) * double(kP28RangeScale()));
      memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(u), a);
      memory::Ref<Vec3f>(position) = PowerAddScaled(c, PowerObjectPosition(c, self), memory::Ref<Vec3f>(v), b);
      script::kEmit(c, kP28HitSparks, position, velocity, 0.0f);
    }
    memory::Store8(self + 165, 0);
  }
}
GUEST_ROUTINE(kPower28ProjectileUpdateAt, Power28ProjectileUpdate, guest::Thiscall);

void Power28ProjectileOnContact(X86Context& c, uint32_t self, uint32_t, uint32_t other) {
  const uint32_t t = core::kObjectHandleGet(c, self + kPower28ProjectileTarget);
  // Touching anything other than the current target has no effect, and neither does touching
  // something while no target is set.
  if (t == 0 || other != t) return;
  const Vec3f p = PowerObjectPosition(c, self);
  guest::StackFrame frame(c);
  const uint32_t u = frame.Alloc(12);
  for (int32_t i = 0; i < 3; ++i) {
    Vec3f at = p;
    // The first sprite sits exactly at the projectile; the other two are scattered around it at
    // random.
    if (i != 0) {
      core::kRandomPointInUnitSphere(c, self, u);
      const double spread = fpu::Round(c, double(kP28SlowestReturn()) * core::kNextRandomFloat(c, self));
      at = PowerAddScaled(c, p, memory::Ref<Vec3f>(u), spread);
    }
    const int32_t phase = core::kNextRandom(c, self) % 30;
    const uint32_t item = core::FindExpectedPicture(c, "powers", kP28SpritePack, kP28SpriteItem);
    components::kAttachSpriteComponent(c, t, item, at.x, at.y, at.z, phase, 1.0f, kP28Steer(), kP28SlowestReturn(), 0.0f, 0x7FFF,
                     0x20C8C8C8, 0x10FFFFFF);
  }
  Power28ProjectileDamageTarget(c, self, t, memory::Ref<float>(self + 140));
  // The target is dropped even if the damage was refused as a repeat, so the next update can look
  // for another one.
  math::kObjectHandleSet(c, self + kPower28ProjectileTarget, 0);
  memory::Store32(self + 176, 0);
  // Starts the five-tick near search, which makes a jump to a close neighbour possible.
  memory::Store32(self + 172, uint32_t(state::GameTick));
  memory::Store8(self + 165, 1);
}
GUEST_ROUTINE(kPower28ProjectileOnContactAt, Power28ProjectileOnContact, guest::Thiscall);

void Power28ProjectileDraw(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  // The whole 48-byte matrix is cleared before it is filled, so no old stack contents reach the
  // draw call.
  for (uint32_t i = 0; i < 48; i += 4) memory::Store32(m + i, 0);
  components::kGetAttachedWorldMatrix(c, self, m);
  math::kMatrix33Scale(c, m, session::kParseGlobalNumberOption(c) == kP28OptionEleven ? 1.0f : kP28ModelScale());
  const uint32_t model = memory::Load32(self + kPower28ProjectileModel);
  const Vec3f p = PowerObjectPosition(c, self);
  // The constructor stores what the model lookup returned; with 0 there, a sprite is drawn in the
  // model's place.
  if (model == 0) {
    audio::kQueueSprite(c, p.x, p.y, p.z, kP28SpriteA(), kP28SpriteSize(), 160, 170, 200, 32,
                    memory::Load32(kP28SpriteTexture), 0, 0);
  } else {
    core::kDrawModel(c, model, memory::Load32(self + kPower28ProjectileModel + 4), p.x, p.y, p.z, 1, m, 0,
                  uint32_t(-1), uint32_t(-1));
  }
}
GUEST_ROUTINE(kPower28ProjectileDrawAt, Power28ProjectileDraw, guest::Thiscall);

uint32_t Power28::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 28, 3, kP28KeyName, kP28NameB, kP28NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower28Vtable;
  d.flags[0] = 0;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower28ConstructAt, Power28::Construct, guest::Thiscall);

uint8_t Power28::CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level) {
  // Tested before the general conditions, so a projectile in flight refuses the power whatever the
  // hero's state.
  if (Power28LiveProjectile != 0) return 0;
  return kCanActivate(c, self, hero, level);
}
GUEST_ROUTINE(kPower28CanActivateAt, Power28::CanActivate, guest::Thiscall);

uint32_t Power28::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power28Instance));
  if (at == 0) return 0;
  return Power28Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower28CreateInstanceAt, Power28::CreateInstance, guest::Thiscall);

uint32_t Power28Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  // The base constructor must come first: the target search below reads the owner and level from
  // the instance.
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P28(self).base.vtable = kPower28InstanceVtable;
  P28(self).launchTick = state::GameTick + kP28LaunchDelay;
  P28(self).idle = 0;
  // The handle has to be initialised as empty before kObjectHandleSet may link it to a target.
  math::kInitFrom(c, self + offsetof(Power28Instance, target), 0);
  const int32_t frames = kPlayOwnerAnimationByName(c, hero, kP28ThrowAlt, kP28Throw, 0, kP28ThrowBlend(), 0x802, 0);
  // The power ends with the animation. The projectile needs this end to lie after the launch tick,
  // because the update tests for the end first.
  P28(self).base.word36 = uint32_t(state::GameTick + frames);
  if (const uint32_t t = P28FindTarget(c, self)) math::kObjectHandleSet(c, self + offsetof(Power28Instance, target), t);
  const int32_t l = mainloop::kEffectivePowerLevel(c, level);
  // Speed and extra chance go into globals, not the instance: the projectile reads the speed when
  // it is built and the chance at each hit, when this power may have ended.
  Power28ProjectileSpeed = kStatTableGetNamed01(c, PowerInstanceStats(self), l);
  Power28ExtraDamageChance = kStatTableGetNamed11(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, level));
  return self;
}
GUEST_ROUTINE(kPower28InstanceConstructAt, Power28Instance::Construct, guest::Thiscall);

void Power28Instance::Destruct(X86Context& c, uint32_t self) {
  P28(self).base.vtable = kPower28InstanceVtable;
  // The link is undone while the instance is still whole, before the base part is destroyed.
  math::kReleaseLinks(c, self + offsetof(Power28Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower28InstanceDestructAt, Power28Instance::Destruct, guest::Thiscall);

uint32_t Power28Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower28InstanceDeletingDestructorAt, Power28Instance::DeletingDestructor, guest::Thiscall);

void Power28Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // The end is the tick reached or passed: with its throw animation missing the end tick lies
  // before the start, and an equality test would hold the hero in the power for good.
  if (state::GameTick >= int32_t(P28(self).base.word36)) {
    // Nothing in the instance is read after this call.
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
    return;
  }
  // A nonzero value skips the search and the launch, but the end test above still applies.
  if (P28(self).idle != 0) return;
  const uint32_t owner = P28(self).base.owner;
  const uint32_t handle = self + offsetof(Power28Instance, target);
  const bool eleven = session::kParseGlobalNumberOption(c) == kP28OptionEleven;
  guest::StackFrame frame(c);
  const uint32_t hand = frame.Alloc(12);
  P28NodePoint(c, owner, eleven ? 0 : 1, hand);
  // While no target is held, each update searches again, up to and including the launch tick. As
  // this comes before the launch, a target found on that very tick is still used.
  if (core::kObjectHandleIs(c, handle, 0) && P28(self).launchTick >= state::GameTick) {
    if (const uint32_t t = P28FindTarget(c, self)) math::kObjectHandleSet(c, handle, t);
  }
  // Equality lets the launch run on one tick only. A use started at tick 1000 launches at 1021.
  if (state::GameTick != P28(self).launchTick) return;

  // The launch.
  const double f = fpu::Round(c, double(kP28Half()) * fpu::Round(c, 1.0 + double(kRandomFloat(c, self))));
  const uint32_t part = PowerCallSlot(c, owner, kP28RenderPartSlot);
  // The mode stays changed while the projectile is out; the catch or the projectile's destructor
  // sets it back to 0.
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(part, kP28RenderModeSlot), part,
                                                   session::kParseGlobalNumberOption(c) == kP28OptionEleven ? 2 : 1);
  const uint32_t d = frame.Alloc(12), m = frame.Alloc(36), dir = frame.Alloc(12), out = frame.Alloc(12);
  double s;
  if (kP28HandleDiffers(c, handle, 0)) {
    memory::Ref<Vec3f>(d) =
        PowerDifference(c, PowerObjectPosition(c, core::kObjectHandleGet(c, handle)), PowerObjectPosition(c, owner));
    // The turn strength grows with the distance to the target and is capped at 1.
    s = fpu::Round(c, core::kVec3fLength(c, d) * double(kP28DistanceScale()));
    if (s > 1.0) s = 1.0;
  } else {
    const int32_t h = int16_t(PowerCallSlot(c, owner, kP28HeadingSlot));
    memory::Ref<Vec3f>(d) = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
    s = f;
  }
  // The throw is turned away from the direct line by a negative angle, wider for stronger s: a
  // product of 100.7 is cut to 100 and gives -102. Steering later bends the path back towards the
  // target.
  const int32_t a = -2 - core::TruncOrIndefinite(fpu::Round(c, s * double(kP28TurnScale())));
  for (uint32_t i = 0; i < 36; i += 4) memory::Store32(m + i, 0);
  math::kMatrix33SetRotationZ(c, m, a);
  math::kTransformVector(c, dir, m, d);
  // dir is normalised in place and read below as a pure direction, since the projectile's
  // constructor multiplies it by the speed; out is not read.
  math::kVec3fNormalize(c, dir, out);
  if (const uint32_t p = core::kOperatorNew(c, kPower28ProjectileSize)) {
    const int32_t level = PowerInstanceLevel(c, self);
    // The stat is cut to a whole number, so 2.9 allows the same number of pickups as 2.
    const int32_t count = int32_t(core::TruncInt64(kStatTableGetNamed05(c, PowerInstanceStats(self), level)));
    const double base = kScaledValue(c, self);
    const double spread = kStatTableGetNamed06(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
    // Rolled once per throw, so every hit of this projectile carries the same amount. A base of 40
    // with a spread of 10 and a roll of 0.5 gives 45.
    const double damage = fpu::Round(c, base + fpu::Round(c, spread * double(kRandomFloat(c, self))));
    const Vec3f h = memory::Ref<Vec3f>(hand), v = memory::Ref<Vec3f>(dir);
    kP28ProjectileConstruct(c, p, h.x, h.y, h.z, v.x, v.y, v.z, 0, count, float(damage), owner, handle);
  }
  // The throw sound belongs to the launch tick and does not depend on the allocation above.
  const uint32_t sound = core::FindExpectedSample(c, "powers", PowerOwnerPack(owner), memory::Load32(kP28ThrowSound));
  script::kPlaySound(c, sound, owner, 1.0f);
}
GUEST_ROUTINE(kPower28InstanceUpdateAt, Power28Instance::Update, guest::Thiscall);
// The launch block's own entry: reached only from the update, which runs it in line.
GUEST_ROUTINE(kPower28InstanceUpdateLaunchAt, Power28Instance::Update, guest::Thiscall);

}  // namespace powers
