// Power 77: the charging tackle. The hero turns towards the enemy it found during its start
// animation; from 7 steps before the animation's end node 1 of its model is tested for contact;
// after the end the hero dashes, steered a little by the player, leaving a trail; the contact's
// blast grows until its limit; the recovery ends the power 30 steps after it begins.

#include "title/powers/power77.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Passing 0 as the object asks whether the handle holds anything at all, which is how both callers
// check for a target.
constexpr Entry<0x22BFB, Cdecl, bool(uint32_t handle, uint32_t object)> kP77HandleDiffers;

// The dash's steps.
constexpr Entry<kPower77MoveHeroAt, Thiscall, uint8_t(uint32_t self)> kP77MoveHero;
// Run by Update only while contact and endTick are both 0, so testing stops at the first contact
// or once recovery begins.
constexpr Entry<kPower77TestContactAt, Thiscall, uint8_t(uint32_t self)> kP77TestContact;
constexpr Entry<kPower77UpdateBlastAt, Thiscall, void(uint32_t self)> kP77UpdateBlast;
constexpr Entry<kPower77EmitTrailAt, Thiscall, void(uint32_t self)> kP77EmitTrail;

// The names lie 32 bytes apart from kPower77Names, so each constant depends on the order of that
// table.
constexpr uint32_t kP77StartAlt = kPower77Names, kP77Start = kPower77Names + 32, kP77Dash = kPower77Names + 64,
                   kP77Recovery = kPower77Names + 96, kP77Close = kPower77Names + 128,
                   kP77StartSound = kPower77Names + 160;
constexpr uint32_t kP77PlayerHeroBit = 0x100000;
// Virtual slots of game objects: the position slot is called on both hero and target, the heading
// and facing slots on the hero.
constexpr uint32_t kP77PositionSlot = 1, kP77SetHeadingSlot = 2, kP77HeadingSlot = 3, kP77FacePointSlot = 47;
// Byte offsets inside the hero object.
constexpr uint32_t kP77AnimationPlayer = 164, kP77CandidateList = 432;
// kP77LongestDash is counted from dashStartTick, which Construct sets at creation, so the steps of
// the start animation use up part of the 180.
constexpr int32_t kP77MoveMode = 7, kP77ContactLead = 7, kP77LongestDash = 180, kP77RecoveryTicks = 30;

Power77Instance& P77(uint32_t self) { return memory::Ref<Power77Instance>(self); }

const dispatch::OwnedVtable kPower77InstanceTable =
    PowerInstanceTable72To79("Power77Instance", &guest::Thunk<&Power77Instance::DeletingDestructor, Thiscall>,
                             &guest::Thunk<&Power77Instance::Update, Thiscall>);

// The first enemy of the hero's search, the mask's high word telling which kinds are left out.
uint32_t P77Search(X86Context& c, uint32_t owner, uint32_t high) {
  // The mask is 64 bits wide, low word first. It lives in this frame and is pushed for the one
  // search only; the pop has to follow on every path, or later queries would go on leaving out the
  // same kinds.
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x820200);
  memory::Store32(mask + 4, high);
  core::kPushQueryExcludeMask(c, mask);
  const uint32_t found = kFindTargetInRange(c, owner, kPower77RangeA(), kPower77RangeB(), kPower77RangeC(),
                                                 memory::Load8(owner + kHeroVariant), 1, 0xFFFFFFFF, 0xFFFFFFFF, 0);
  core::kPopQueryExcludeMask(c);
  return found;
}

// The unit vector (cos a, sin a, z) normalised.
Vec3f P77Along(X86Context& c, int32_t a, float z) {
  // The horizontal part has length 1 before normalising, so z acts as a slope: 0 leaves a level
  // unit vector, while 1 gives a 45 degree climb with z about 0.707. The result is read back from
  // v, which is normalised in place.
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  memory::Ref<Vec3f>(v) = {float(math::kCosAngle16(c, a)), float(math::kSinAngle16(c, a)), z};
  math::kVec3fNormalize(c, v, frame.Alloc(12));
  return memory::Ref<Vec3f>(v);
}

}  // namespace

uint32_t Power77::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  // Owners without this state bit get no instance; the check comes before the allocation, so
  // nothing has to be freed.
  if ((core::kGetStateMask(c, owner) & kP77PlayerHeroBit) == 0) return 0;
  const uint32_t at = core::kOperatorNew(c, sizeof(Power77Instance));
  if (at == 0) return 0;
  return Power77Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower77Descriptor, kDescriptorStartSlot, Power77::CreateInstance, Thiscall);

uint32_t Power77::FindTargetFor(X86Context& c, uint32_t, uint32_t hero) {
  // 0x2C leaves out more kinds than the 0x20 used by Construct, so this can return 0 for a hero
  // whose instance would still find a target.
  const uint32_t found = P77Search(c, hero, 0x2C);
  math::kReleaseLinks(c, hero + kP77CandidateList);
  return found;
}
GUEST_VIRTUAL(kPower77Descriptor, kPower77FindTargetForSlot, Power77::FindTargetFor, Thiscall);

// Builds the base first, then puts its own vtable over the one the base set. The position argument
// is ignored. Without a start animation startAnimEndTick stays 0, so Update goes straight to the
// steered dash and never calls BeginDash for a tick above 0.
uint32_t Power77Instance::Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t, int32_t level,
                                    uint32_t owner, uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P77(self).base.vtable = kPower77InstanceTable.address();
  P77(self).hero = owner;
  math::kObjectHandleInit(c, self + offsetof(Power77Instance, target));
  Power77Instance& p = P77(self);
  p.aimHeading = p.prevAimHeading = int16_t(heading);
  p.aimDir = {};
  p.speed = kPower77InitialSpeed();
  p.dashStartTick = state::GameTick;
  p.startAnimEndTick = 0;
  p.endTick = 0;
  p.distance = 0.0f;
  p.contactPoint = {};
  p.blastTick = 0;
  p.hits = 0;
  p.blastRadius = 0.0f;
  const double most = kStatTableGetNamed02(c, PowerInstanceStats(self), level);
  P77(self).blastRadiusMax = float(fpu::Round(c, most * double(kPower77BlastRadiusFactor())));
  memory::MoveInGuest(self + offsetof(Power77Instance, lastHeroPos), kPower77StartPosition, 12);
  P77(self).lastStep = 0.0f;
  P77(self).contact = 0;

  // The temporary handle lives in the stack frame, so its links must be released before the frame
  // goes; the target member keeps its own.
  if (const uint32_t found = P77Search(c, owner, 0x20)) {
    guest::StackFrame frame(c);
    const uint32_t handle = frame.Alloc(4);
    math::kInitFrom(c, handle, found);
    core::kObjectHandleAssignFrom(c, self + offsetof(Power77Instance, target), handle);
    math::kReleaseLinks(c, handle);
  }

  const uint32_t start = PowerPackItem(c, owner, memory::Load8(owner + kHeroVariant) != 0 ? kP77StartAlt : kP77Start);
  if (start != 0) {
    animation::kAnimationPlayerPushBlended(c, owner + kP77AnimationPlayer, start, kPower77Blend(), 0x806);
    // The length is cut to whole steps because Update compares ticks for equality: a length of
    // 24.8 at tick 1000 gives 1024.
    P77(self).startAnimEndTick = state::GameTick + fpu::Truncate(double(animation::kAnimationLength(c, start)));
    PowerPlayPackSound(c, owner, kP77StartSound);
    P77(self).base.kind = kP77MoveMode;
  }
  return self;
}
GUEST_ROUTINE(kPower77InstanceConstructAt, Power77Instance::Construct, Thiscall);

// Undoes Construct in reverse: the own vtable is put back, the links held by hits and target are
// released, and the base goes last because it may not be touched after that.
void Power77Instance::Destruct(X86Context& c, uint32_t self) {
  P77(self).base.vtable = kPower77InstanceTable.address();
  math::kReleaseLinks(c, self + offsetof(Power77Instance, hits));
  math::kReleaseLinks(c, self + offsetof(Power77Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower77InstanceDestructAt, Power77Instance::Destruct, Thiscall);

// Bit 0 of flags decides whether the memory is freed as well; the address is returned either way
// and is only a value once freed.
uint32_t Power77Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower77InstanceDeletingDestructorAt, Power77Instance::DeletingDestructor, Thiscall);

// Runs one step, with the phase worked out from the tick and endTick. With startAnimEndTick at
// 1000, steps up to 992 only turn the hero, 993 to 999 add contact test and trail, 1000 also
// begins the dash, and steering and movement start at 1001.
void Power77Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = P77(self).base.owner;
  const uint32_t handle = self + offsetof(Power77Instance, target);
  const int32_t now = state::GameTick;
  const int32_t e = P77(self).startAnimEndTick;
  if (now < e && kP77HandleDiffers(c, handle, 0)) {
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, core::kObjectHandleGet(c, handle), kP77PositionSlot));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        c, PowerVirtual(owner, kP77FacePointSlot), owner, 0, at.x, at.y, at.z);
  }
  // This is an equality test, so the dash begins on one step only. It comes before the contact
  // test and trail so that they already see the new aim.
  if (now == e) BeginDash(c, self);
  if (now < e - kP77ContactLead) return;
  if (P77(self).contact == 0 && P77(self).endTick == 0) kP77TestContact(c, self);
  if (now <= e) {
    kP77EmitTrail(c, self);
    return;
  }
  UpdateAim(c, self, 0);
  kP77EmitTrail(c, self);
  // The blast grows only after a contact and stops once the radius reaches its limit.
  if (P77(self).contact == 1 && P77(self).blastRadiusMax > P77(self).blastRadius) kP77UpdateBlast(c, self);
  // The decay is applied again on every recovery step, so the speed falls geometrically instead of
  // stopping at once.
  if (P77(self).endTick != 0)
    P77(self).speed = float(fpu::Round(c, double(P77(self).speed) * double(Power77SpeedDecay.Get())));
  // At or below the minimum speed the hero is no longer moved. A move that returns 0 starts the
  // recovery, but only while endTick is 0; otherwise each blocked step would push the end further
  // away.
  if (double(P77(self).speed) > double(kPower77MinimumSpeed())) {
    if (kP77MoveHero(c, self) == 0 && P77(self).endTick == 0) BeginRecovery(c, self);
  }
  // An endTick of 0 means the dash is still running. The limit on distance uses the effective
  // level, read afresh each step, whereas the blast limit was fixed from the raw level in
  // Construct.
  if (P77(self).endTick == 0) {
    const int32_t level = mainloop::kEffectivePowerLevel(c, P77(self).base.level);
    const double longest = fpu::Round(
        c, double(kStatTableGetNamed00(c, PowerInstanceStats(self), level)) * double(kPower77DistanceFactor()));
    if (now >= P77(self).dashStartTick + kP77LongestDash || double(P77(self).distance) > longest)
      BeginRecovery(c, self);
  } else if (now >= P77(self).endTick) {
    kPlayOwnerAnimationByName(c, owner, 0, kP77Close, 1, kPower77CloseBlend(), 0x806, 0);
    // Ending the instance is the last thing done, and self is not used afterwards.
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower77InstanceUpdateAt, Power77Instance::Update, Thiscall);

// Sets aimDir in one of two ways: at the target when the dash begins, or from the player's turning
// on later steps. A request to aim at the target falls back to steering when the handle is empty.
void Power77Instance::UpdateAim(X86Context& c, uint32_t self, uint8_t atTarget) {
  const uint32_t owner = P77(self).base.owner;
  const uint32_t handle = self + offsetof(Power77Instance, target);
  if (atTarget != 0 && kP77HandleDiffers(c, handle, 0)) {
    P77(self).aimHeading = int16_t(PowerCallSlot(c, owner, kP77HeadingSlot));
    guest::StackFrame frame(c);
    const uint32_t d = frame.Alloc(12);
    const Vec3f to = memory::Ref<Vec3f>(PowerCallSlot(c, core::kObjectHandleGet(c, handle), kP77PositionSlot));
    // Only the z of this direction is kept. The horizontal part comes from the hero's own heading,
    // which Update has been turning towards the target.
    memory::Ref<Vec3f>(d) = PowerDifference(c, to, memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP77PositionSlot)));
    math::kVec3fNormalize(c, d, frame.Alloc(12));
    P77(self).aimDir = P77Along(c, P77(self).aimHeading, memory::Ref<Vec3f>(d).z);
    return;
  }
  // The 16-bit subtraction wraps, giving the short way round: from 32000 to -32000 is a turn of
  // 1536, not -64000.
  const int16_t delta = int16_t(uint16_t(uint16_t(PowerCallSlot(c, owner, kP77HeadingSlot)) -
                                         uint16_t(P77(self).prevAimHeading)));
  const double rate = kStatTableGetNamed04(c, PowerInstanceStats(self), mainloop::kEffectivePowerLevel(c, P77(self).base.level));
  // Only a share of the player's turn is taken. With rate times factor at 0.25, a delta of 400
  // turns the aim by 100, and a delta of 3 truncates to 0.
  const int32_t turn =
      fpu::Truncate(fpu::Round(c, fpu::Round(c, double(delta) * rate) * double(kPower77SteerFactor())));
  P77(self).aimHeading = int16_t(uint16_t(P77(self).aimHeading + turn));
  P77(self).prevAimHeading = P77(self).aimHeading;
  // The reduced heading is written back to the hero, so the next delta holds just what was turned
  // since this step.
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(owner, kP77SetHeadingSlot), owner,
                                                   P77(self).aimHeading);
  // With z at 0 the steered dash is level; any slope towards the target lasts only until the first
  // steered step.
  P77(self).aimDir = P77Along(c, P77(self).aimHeading, 0.0f);
}
GUEST_ROUTINE(kPower77UpdateAimAt, Power77Instance::UpdateAim, Thiscall);

// The aim is set before the animation is looked up, so it is in place even when the pack has no
// dash animation.
void Power77Instance::BeginDash(X86Context& c, uint32_t self) {
  UpdateAim(c, self, 1);
  const uint32_t owner = P77(self).base.owner;
  if (const uint32_t dash = PowerPackItem(c, owner, kP77Dash))
    animation::kAnimationPlayerPushBlended(c, owner + kP77AnimationPlayer, dash, kPower77Blend(), 0x803);
}
GUEST_ROUTINE(kPower77BeginDashAt, Power77Instance::BeginDash, Thiscall);

void Power77Instance::BeginRecovery(X86Context& c, uint32_t self) {
  const uint32_t owner = P77(self).base.owner;
  const uint32_t recovery = PowerPackItem(c, owner, kP77Recovery);
  if (recovery == 0) return;
  animation::kAnimationPlayerPushBlended(c, owner + kP77AnimationPlayer, recovery, kPower77Blend(), 0x806);
  // A nonzero endTick switches Update to the recovery phase: begun at tick 1200, the power ends at
  // 1230.
  P77(self).endTick = state::GameTick + kP77RecoveryTicks;
}
GUEST_ROUTINE(kPower77BeginRecoveryAt, Power77Instance::BeginRecovery, Thiscall);

}  // namespace powers
