// Power 71: the charged throw of hero 12.

#include "title/powers/power71.h"

#include "title/powers/power69.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/object_routines.h"
#include "title/core/object_queries.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Both entries call routines by guest address. The angle routine takes y before x, so callers pass
// the vector's components in that order.
constexpr Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)> kP71Length;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP71Atan2Angle16;

// The first two are byte offsets into the owner. The names ending in Slot are virtual table
// indexes, and slot 4 belongs to two different objects, the rider and the projectile's motion.
constexpr uint32_t kP71AnimationPlayer = 164;
constexpr uint32_t kP71TrackCount = 168;
constexpr uint32_t kP71PositionSlot = 1;
constexpr uint32_t kP71SetHeadingSlot = 2;
constexpr uint32_t kP71HeadingSlot = 3;
constexpr uint32_t kP71RiderSlot = 35;
constexpr uint32_t kP71RiderAnswerSlot = 4;
constexpr uint32_t kP71EffectMotionSlot = 34;
constexpr uint32_t kP71MotionVelocitySlot = 4;
constexpr uint32_t kP71MotionDirectionSlot = 5;
// Byte offsets again: the projectile holds its kind object's address at +88, and the kind object
// holds a record's address at +8. The size is what gets allocated before the effect constructor
// runs.
constexpr uint32_t kP71EffectKind = 88;
constexpr uint32_t kP71KindRecord = 8;
constexpr uint32_t kP71EffectSize = 208;
constexpr int32_t kP71HandNode = 19;
constexpr int32_t kP71ProjectileKind = 56;
// The kind object's two stat words.
constexpr uint32_t kP71KindFirstStat = 20;
constexpr uint32_t kP71KindSecondStat = 24;

Power71Instance& P71(uint32_t self) { return memory::Ref<Power71Instance>(self); }
// Returns the length in ticks, which callers add to GameTick to get endTick. With out set, the
// routine receives the address of the animation field; otherwise it receives 0 and the field keeps
// its earlier value.
int32_t P71Play(X86Context& c, uint32_t self, uint32_t name, int32_t mode, float blend, uint32_t flags, bool out) {
  return kPlayOwnerAnimationByName(c, PowerInstanceOwner(self), 0, name, mode, blend, flags,
                                out ? self + offsetof(Power71Instance, animation) : 0);
}

// Slots 0 and 3 are this power's own and the rest are the base routines. The order must match the
// slot numbers that callers index with.
const dispatch::OwnedVtable kPower71InstanceTable(
    "Power71Instance", {&guest::Thunk<&Power71Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power71Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// Looks for a target ahead, tilts the throw toward it and turns the hero to it.
void P71Aim(X86Context& c, uint32_t self) {
  // Runs on each wind-up step. It leaves two results: aimPitch, read later by the throw, and the
  // hero's new heading.
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8), d = frame.Alloc(12), v = frame.Alloc(12),
                 hand = frame.Alloc(12);
  // The pushed mask is the current one plus extra bits, so exclusions already in force stay. The
  // push must be matched by the pop after the loop, which is why the loop leaves with break and
  // not return.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x820200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f from = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP71PositionSlot));
  const uint32_t heading = uint32_t(int32_t(int16_t(PowerCallSlot(c, owner, kP71HeadingSlot))));
  // Category 0x10 is tried first, and 0x2 is searched only when the first query left the list
  // empty, so an object of the first category wins even if one of the second is nearer.
  for (uint32_t category : {0x10u, 0x2u}) {
    world::kCastRayAtObjectsDefault(c, from.x, from.y, from.z, heading, kPower71AimRadius(), kPower71AimSector(), 0,
                                category, list, 0, 0.0f, 0);
    if (memory::Load32(list) != 0) break;
  }
  core::kPopQueryExcludeMask(c);
  // Cleared before the target test, so a step without a target, or with one closer than the
  // minimum distance, leaves a level throw instead of an old pitch.
  P71(self).aimPitch = 0.0f;
  if (memory::Load32(list) != 0) {
    // The list's first word is its first link, and the link holds the object at +12.
    const uint32_t target = memory::Load32(memory::Load32(list) + 12);
    const Vec3f t = memory::Ref<Vec3f>(PowerCallSlot(c, target, kP71PositionSlot));
    const Vec3f o = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP71PositionSlot));
    memory::Ref<Vec3f>(d) = PowerDifference(c, t, o);
    // Measured from the hero on x and y alone. A target nearer than this still turns the hero
    // below, but the pitch stays 0.
    if (mainloop::kVec2fNorm(c, d) >= double(kPower71MinAimDistance())) {
      components::kGetNodeWorldPosition(c, owner, kP71HandNode, hand);
      Vec3f raised = t;
      raised.z = float(fpu::Round(c, double(t.z) + double(kPower71TargetHeight())));
      memory::Ref<Vec3f>(v) = PowerDifference(c, raised, memory::Ref<Vec3f>(hand));
      const double length = kP71Length(c, v);
      // The pitch is the height share of the hand-to-target vector, a sine and not an angle: a
      // vector of (3, 0, 4) has length 5 and gives 0.8.
      P71(self).aimPitch = float(fpu::Round(c, double(memory::Ref<Vec3f>(v).z) / length));
    }
    const Vec3f dd = memory::Ref<Vec3f>(d);
    const int32_t angle = kP71Atan2Angle16(c, dd.y, dd.x);
    const uint32_t rider = PowerCallSlot(c, owner, kP71RiderSlot);
    // The answer is a byte, so the upper bits of the returned word are masked off before the test.
    // When it is non-zero the blend constant serves as the turn rate.
    const bool quick = rider != 0 && (PowerCallSlot(c, rider, kP71RiderAnswerSlot) & 0xFF) != 0;
    const int32_t current = int16_t(PowerCallSlot(c, owner, kP71HeadingSlot));
    const int32_t turned = math::kTurnTowardsAngle16(c, current, angle, quick ? kPower71Blend() : kPower71TurnRate(),
                                                  -1.0f, -1.0f);
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(owner, kP71SetHeadingSlot), owner,
                                                      int32_t(int16_t(turned)));
  }
  // Reached with or without a target, so the links from the queries are released on both paths.
  math::kReleaseLinks(c, list);
}

void P71UpdateWindUp(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  // The hold starts one tick early: a wind-up begun at tick 100 with length 20 has endTick 120 and
  // changes over at 119.
  if (state::GameTick >= P71(self).endTick - 1) {
    const int32_t length = P71Play(c, self, kPower71Hold, 1, kPower71HoldBlend(), 0x803, true);
    P71(self).endTick = state::GameTick + length;
    const uint32_t overlay = PowerPackItem(c, owner, kPower71Overlay);
    if (overlay != 0) animation::kAnimationPlayerPushBlended(c, owner + kP71AnimationPlayer, overlay, kPower71Blend(), 0x3801);
    // The count is read after the overlay push as a signed byte, and the channel is that count
    // less 2, so 4 tracks give channel 2.
    components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP71TrackCount))) - 2,
                                   kPower71Blend(), 0);
    P71(self).phase = 1;
  }
  // Also runs on the step that changes the phase. That is the last aim, since the hold does not
  // call it, so the pitch used at release dates from here.
  P71Aim(c, self);
}

void P71UpdateHoldThrow(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  // The hold has no time limit: endTick is not consulted, and the phase lasts until the input is
  // released. A release during the wind-up takes effect on the first hold step.
  if (hero::kIsInputReleased(c, owner + kHeroPowerUseState) == 0) return;
  PowerPlayPackSound(c, owner, kPower71ThrowSound);
  const uint32_t a = PowerPackItem(c, owner, kPower69ProjectileA);
  const uint32_t b = PowerPackPicture(c, owner, kPower69ProjectileB);
  guest::StackFrame frame(c);
  const uint32_t hand = frame.Alloc(12), direction = frame.Alloc(12), velocity = frame.Alloc(12);
  components::kGetNodeWorldPosition(c, owner, kP71HandNode, hand);
  camera::kDirectionFromAngle16(c, owner, direction);
  // Only z is replaced and the vector is not normalised again: a facing of (0.6, 0.8, 0) with
  // pitch -0.125 becomes (0.6, 0.8, -0.125).
  memory::Ref<Vec3f>(direction).z = P71(self).aimPitch;
  const uint32_t block = core::kOperatorNew(c, kP71EffectSize);
  // A failed allocation skips the projectile alone. The throw animation and the phase change below
  // still happen, so the power can end.
  if (block != 0) {
    const uint32_t effect = effects::kEffectObjectConstruct(c, block, owner, hand, -1, direction, a, b, kP71ProjectileKind,
                                             kPower71ProjectileName);
    const uint32_t motion = PowerCallSlot(c, effect, kP71EffectMotionSlot);
    const uint32_t along = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, PowerVirtual(motion, kP71MotionDirectionSlot), motion, direction);
    memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(along), double(kPower71ProjectileSpeed()));
    // The motion object takes both the effect and the velocity, the latter being the direction it
    // returned times the projectile speed.
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, kP71MotionVelocitySlot),
                                                                motion, effect, velocity);
    const uint32_t kind = memory::Load32(effect + kP71EffectKind);
    memory::StoreF32(memory::Load32(kind + kP71KindRecord), kPower71ProjectileSpeed());
    world::kEffectSetLinkedWord(c, effect, 0);
    const uint64_t state = core::kGetStateMask(c, effect);
    // The mask is 64 bits in two words, so 0x8 in the high word is bit 35: 0x300000005 becomes
    // 0xB00000005.
    core::kSetStateMask(c, effect, uint32_t(state), uint32_t(state >> 32) | 0x8);
    const uint32_t stats = P71(self).base.descriptor + offsetof(PowerDescriptor, stats);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P71(self).base.level);
    memory::StoreF32(kind + kP71KindFirstStat, mainloop::kStatTableGetNamed17(c, stats, level));
    memory::StoreF32(kind + kP71KindSecondStat, float(fpu::Round(c, double(kStatTableGetNamed00(c, stats, level)) *
                                                                        double(kPower71SecondStatFactor()))));
  }
  const int32_t length = P71Play(c, self, kPower71Throw, 0, kPower71Blend(), 0x802, false);
  // Replaces the hold's end tick. The last phase compares against this value for equality.
  P71(self).endTick = state::GameTick + length;
  PowerResetAnimChannel(c, owner);
  P71(self).base.kind = 3;
  P71(self).phase = 2;
}

// The power ends with the throwing animation. Every step holds the hero still: its smoothed
// stick magnitude (+2036) and running speed (+892) are cleared.
void P71FinishOnAnimationEnd(X86Context& c, uint32_t self) {
  memory::StoreF32(P71(self).base.owner + kPowerHeroStickBlend, 0.0f);
  memory::StoreF32(P71(self).base.owner + kPowerHeroRunningSpeed, 0.0f);
  if (state::GameTick != P71(self).endTick) return;
  // The kind set at release is cleared before the instance is ended, and nothing touches self
  // after that call.
  P71(self).base.kind = 0;
  kPowerInstanceEnd(c, self);
}

}  // namespace

uint32_t Power71Instance::Vtable() { return kPower71InstanceTable.address(); }

// Returns 0 when the allocation fails. The constructor takes its arguments in another order, with
// heading and position first and the descriptor last.
uint32_t Power71CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power71Instance));
  if (at == 0) return 0;
  return Power71Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower71Vtable, kDescriptorStartSlot, Power71CreateInstance::Call, Thiscall);

// Heading and position are accepted for the signature but not used.
uint32_t Power71Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  // Must follow the base constructor, so that later virtual calls such as Update reach this
  // power's table.
  P71(self).base.vtable = Vtable();
  P71(self).phase = 0;
  P71(self).endTick = 0;
  // The fields are cleared before the wind-up starts because that call may write the animation
  // field through its out pointer; clearing afterwards would lose the value.
  P71(self).animation = 0;
  P71(self).aimPitch = 0.0f;
  const int32_t length = P71Play(c, self, kPower71WindUp, 1, kPower71Blend(), 0x806, true);
  P71(self).endTick = state::GameTick + length;
  PowerPlayPackSound(c, owner, kPower71WindUpSound);
  return self;
}
GUEST_ROUTINE(kPower71InstanceConstructAt, Power71Instance::Construct, Thiscall);

void Power71Instance::Destruct(X86Context& c, uint32_t self) {
  P71(self).base.vtable = Vtable();
  // The channel is reset here as well as at release, which covers a power destroyed while still
  // holding. It comes before the base destructor because it needs the owner.
  PowerResetAnimChannel(c, PowerInstanceOwner(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower71InstanceDestructAt, Power71Instance::Destruct, Thiscall);

// Bit 0 of flags decides whether the memory is freed. The returned address is then only a value
// and must not be read.
uint32_t Power71Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower71InstanceDeletingDestructorAt, Power71Instance::DeletingDestructor, Thiscall);

// The phase is read once per call, so a phase set by a handler first runs on the next update. The
// anchor and heading arguments are ignored.
void Power71Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  switch (P71(self).phase) {
    case 0: P71UpdateWindUp(c, self); break;
    case 1: P71UpdateHoldThrow(c, self); break;
    case 2: P71FinishOnAnimationEnd(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kPower71InstanceUpdateAt, Power71Instance::Update, Thiscall);

}  // namespace powers
