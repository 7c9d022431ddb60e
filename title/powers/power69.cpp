// Power 69: the multi-throw of hero 12.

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

constexpr Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)> kP69Length;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP69Atan2Angle16;

// Two sorts of number sit side by side here. The ones named Slot are indexes into an object's
// virtual table, used through PowerCallSlot or PowerVirtual, while 164, 168, 88, 8 and 12 are byte
// offsets added to an address.
constexpr uint32_t kP69AnimationPlayer = 164;
constexpr uint32_t kP69TrackCount = 168;
constexpr uint32_t kP69PositionSlot = 1;
constexpr uint32_t kP69SetHeadingSlot = 2;
constexpr uint32_t kP69HeadingSlot = 3;
constexpr uint32_t kP69RiderSlot = 35;
constexpr uint32_t kP69RiderAnswerSlot = 4;
constexpr uint32_t kP69EffectMotionSlot = 34;
constexpr uint32_t kP69MotionVelocitySlot = 4;
constexpr uint32_t kP69MotionDirectionSlot = 5;
constexpr uint32_t kP69EffectKind = 88;
constexpr uint32_t kP69KindRecord = 8;
constexpr uint32_t kP69KindFlags = 12;
constexpr uint32_t kP69EffectSize = 208;
constexpr int32_t kP69HandNode = 19;
constexpr int32_t kP69ProjectileKind = 55;

Power69Instance& P69(uint32_t self) { return memory::Ref<Power69Instance>(self); }
// Starts an animation on the owner and returns its length, which callers add to GameTick to get
// endTick. With out set, the call is also given the address of the instance's animation field;
// otherwise it gets 0.
int32_t P69Play(X86Context& c, uint32_t self, uint32_t name, int32_t mode, float blend, uint32_t flags, bool out) {
  return kPlayOwnerAnimationByName(c, PowerInstanceOwner(self), 0, name, mode, blend, flags,
                                out ? self + offsetof(Power69Instance, animation) : 0);
}

// The order is the slot order: the deleting destructor must stay at slot 0 and Update at slot 3,
// with base routines filling the slots between and after.
const dispatch::OwnedVtable kPower69InstanceTable(
    "Power69Instance", {&guest::Thunk<&Power69Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power69Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// Looks for a target ahead, tilts the throw toward it and turns the hero to it.
void P69Aim(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8), d = frame.Alloc(12), v = frame.Alloc(12),
                 hand = frame.Alloc(12);
  // The extra bits are ORed onto the current 64-bit mask, so exclusions already in force stay. The
  // push here needs the pop after the loop, so nothing between them may return early.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x820200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f from = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP69PositionSlot));
  // The heading is a 16-bit angle, sign-extended before the cast: 0x1000 stays as it is, while
  // 0x9000 becomes 0xFFFF9000.
  const uint32_t heading = uint32_t(int32_t(int16_t(PowerCallSlot(c, owner, kP69HeadingSlot))));
  // Category 0x2 is asked only when 0x10 left the list empty, so a hit in the first category wins
  // whatever the second would find.
  for (uint32_t category : {0x10u, 0x2u}) {
    world::kCastRayAtObjectsDefault(c, from.x, from.y, from.z, heading, kPower69AimRadius(), kPower69AimSector(), 0,
                                category, list, 0, 0.0f, 0);
    if (memory::Load32(list) != 0) break;
  }
  core::kPopQueryExcludeMask(c);
  // Cleared on each aiming step, so losing the target, or having it too close, gives a level throw
  // instead of keeping the last pitch.
  P69(self).aimPitch = 0.0f;
  if (memory::Load32(list) != 0) {
    // Only the first node of the list counts; the object it refers to is at its +12.
    const uint32_t target = memory::Load32(memory::Load32(list) + 12);
    const Vec3f t = memory::Ref<Vec3f>(PowerCallSlot(c, target, kP69PositionSlot));
    const Vec3f o = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP69PositionSlot));
    memory::Ref<Vec3f>(d) = PowerDifference(c, t, o);
    // Below the minimum distance the pitch stays 0, but the turn further down still happens
    // because d is already set.
    if (mainloop::kVec2fNorm(c, d) >= double(kPower69MinAimDistance())) {
      components::kGetNodeWorldPosition(c, owner, kP69HandNode, hand);
      Vec3f raised = t;
      raised.z = float(fpu::Round(c, double(t.z) + double(kPower69TargetHeight())));
      memory::Ref<Vec3f>(v) = PowerDifference(c, raised, memory::Ref<Vec3f>(hand));
      const double length = kP69Length(c, v);
      // The pitch is the height difference over the full length, the sine of the elevation. From a
      // hand at (11, 21, 6) to a raised target at (13, 24, 5) the difference is (2, 3, -1), its
      // length about 3.742 and the pitch about -0.267.
      P69(self).aimPitch = float(fpu::Round(c, double(memory::Ref<Vec3f>(v).z) / length));
    }
    const Vec3f dd = memory::Ref<Vec3f>(d);
    const int32_t angle = kP69Atan2Angle16(c, dd.y, dd.x);
    const uint32_t rider = PowerCallSlot(c, owner, kP69RiderSlot);
    // The zero check must come first, since the second call goes through the rider's own table.
    // Only the low byte of the answer counts.
    const bool quick = rider != 0 && (PowerCallSlot(c, rider, kP69RiderAnswerSlot) & 0xFF) != 0;
    const int32_t current = int16_t(PowerCallSlot(c, owner, kP69HeadingSlot));
    // The quick case takes its rate from kPower69Blend, which is also an animation blend here, so
    // changing that constant changes the turning too.
    const int32_t turned = math::kTurnTowardsAngle16(c, current, angle, quick ? kPower69Blend() : kPower69TurnRate(),
                                                  -1.0f, -1.0f);
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(owner, kP69SetHeadingSlot), owner,
                                                      int32_t(int16_t(turned)));
  }
  // Runs whether or not anything was hit, so it must stay outside the block above.
  math::kReleaseLinks(c, list);
}

void P69UpdateWindUp(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  // The hold starts one tick before the wind-up's end: begun at tick 100 with length 20, endTick
  // is 120 and the switch comes at 119.
  if (state::GameTick >= P69(self).endTick - 1) {
    const int32_t length = P69Play(c, self, kPower69Hold, 1, kPower69HoldBlend(), 0x803, true);
    P69(self).endTick = state::GameTick + length;
    const uint32_t overlay = PowerPackItem(c, owner, kPower69Overlay);
    if (overlay != 0) animation::kAnimationPlayerPushBlended(c, owner + kP69AnimationPlayer, overlay, kPower69Blend(), 0x3801);
    // The count is a signed byte, read after the push so that a count changed by it is seen. A
    // count of 3 passes 1.
    components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP69TrackCount))) - 2,
                                   kPower69Blend(), 0);
    P69(self).phase = 1;
  }
  // Also runs in the update that has just switched to phase 1. That is the last aim: the later
  // phases never call it, so every throw uses the pitch left here.
  P69Aim(c, self);
}

void P69UpdateHoldRelease(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  // Nothing limits the hold. The endTick set when it began is not consulted, and only the release
  // moves the power on.
  if (hero::kIsInputReleased(c, owner + kHeroPowerUseState) == 0) return;
  PowerResetAnimChannel(c, owner);
  // Makes the first throw due at once. Update picks its step before this one runs, so a release at
  // tick 200 throws in the next update, at 201.
  P69(self).endTick = state::GameTick;
  P69(self).base.kind = 8;
  P69(self).phase = 2;
}

// Launches one projectile, then starts the throwing animation whose length sets the time of the
// next throw.
void P69Throw(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  PowerPlayPackSound(c, owner, kPower69ThrowSound);
  const uint32_t a = PowerPackItem(c, owner, kPower69ProjectileA);
  const uint32_t b = PowerPackPicture(c, owner, kPower69ProjectileB);
  guest::StackFrame frame(c);
  const uint32_t hand = frame.Alloc(12), direction = frame.Alloc(12), velocity = frame.Alloc(12);
  components::kGetNodeWorldPosition(c, owner, kP69HandNode, hand);
  camera::kDirectionFromAngle16(c, owner, direction);
  // Must follow the direction call, which fills the whole vector; the heading supplies x and y,
  // the stored aim supplies z.
  memory::Ref<Vec3f>(direction).z = P69(self).aimPitch;
  const uint32_t block = core::kOperatorNew(c, kP69EffectSize);
  // If the allocation fails, only the projectile is skipped. The animation, endTick and throwsLeft
  // below still advance, so the series cannot stall.
  if (block != 0) {
    const uint32_t effect = effects::kEffectObjectConstruct(c, block, owner, hand, -1, direction, a, b, kP69ProjectileKind,
                                             kPower69ProjectileName);
    const uint32_t motion = PowerCallSlot(c, effect, kP69EffectMotionSlot);
    const uint32_t along = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, PowerVirtual(motion, kP69MotionDirectionSlot), motion, direction);
    memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(along), double(kPower69ProjectileSpeed()));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, kP69MotionVelocitySlot),
                                                                motion, effect, velocity);
    const uint32_t kind = memory::Load32(effect + kP69EffectKind);
    memory::StoreF32(memory::Load32(kind + kP69KindRecord), kPower69ProjectileSpeed());
    // The routine takes a 32-bit word, so the float is passed as its bit pattern, not converted to
    // an integer.
    world::kEffectSetLinkedWord(c, effect, std::bit_cast<uint32_t>(kScaledValue(c, self)));
    const uint64_t state = core::kGetStateMask(c, effect);
    // Sets bit 35 of the 64-bit mask and keeps the rest: 0x300000005 becomes 0xB00000005.
    core::kSetStateMask(c, effect, uint32_t(state), uint32_t(state >> 32) | 0x8);
    const uint32_t stats = P69(self).base.descriptor + offsetof(PowerDescriptor, stats);
    const double roll = kRandomFloat(c, self);
    // The comparison is strict: with a stat of 0.5, a roll of 0.25 sets bit 0 of the flags and a
    // roll of 0.5 does not.
    if (roll < double(kStatTableGetNamed11(c, stats, mainloop::kEffectivePowerLevel(c, P69(self).base.level))))
      memory::Store8(kind + kP69KindFlags, memory::Load8(kind + kP69KindFlags) | 1);
  }
  // Tested before the decrement, so a count of 1 means this is the last throw. Of three throws,
  // the first two take the quick form and the third takes mode 0 with the longer blend.
  const int32_t length = P69(self).throwsLeft > 1 ? P69Play(c, self, kPower69Throw, 1, kPower69QuickBlend(), 0x806, false)
                                                  : P69Play(c, self, kPower69Throw, 0, kPower69Blend(), 0x802, false);
  P69(self).endTick = state::GameTick + length;
  P69(self).throwsLeft -= 1;
}

void P69UpdateThrows(X86Context& c, uint32_t self) {
  // Entered in the update after the last throw, not when its animation ends. endTick is left alone
  // because phase 3 waits for it: a last throw at 241 with length 20 gives phase 3 at 242 and the
  // end at 261.
  if (P69(self).throwsLeft <= 0) {
    PowerResetAnimChannel(c, PowerInstanceOwner(self));
    P69(self).phase = 3;
    return;
  }
  if (state::GameTick >= P69(self).endTick) P69Throw(c, self);
}

// Shared with power 71: the power ends with the last animation. Every step holds the hero
// still: its smoothed stick magnitude (the value the movement step blends toward, +2036) and
// its running speed (+892) are cleared.
void P69FinishOnAnimationEnd(X86Context& c, uint32_t self) {
  memory::StoreF32(P69(self).base.owner + kPowerHeroStickBlend, 0.0f);
  memory::StoreF32(P69(self).base.owner + kPowerHeroRunningSpeed, 0.0f);
  // The power ends only in an update that runs on endTick itself.
  if (state::GameTick != P69(self).endTick) return;
  P69(self).base.kind = 0;
  kPowerInstanceEnd(c, self);
}

}  // namespace

uint32_t Power69Instance::Vtable() { return kPower69InstanceTable.address(); }

// Here self is the descriptor, handed on as the constructor's last argument. Construct takes the
// same values in another order, so check both lists when changing either. A failed allocation
// returns 0 with nothing started.
uint32_t Power69CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power69Instance));
  if (at == 0) return 0;
  return Power69Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower69Vtable, kDescriptorStartSlot, Power69CreateInstance::Call, Thiscall);

// The unnamed heading and position are not used; they stay to keep the argument list in step with
// the caller.
uint32_t Power69Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  // Comes after the base constructor so that this class's table is the one left in place, and with
  // it the Update above the base's.
  P69(self).base.vtable = Vtable();
  P69(self).phase = 0;
  P69(self).endTick = 0;
  // Must precede the wind-up call, which is given this field's address; clearing it later would
  // wipe what was written.
  P69(self).animation = 0;
  P69(self).aimPitch = 0.0f;
  P69(self).throwsLeft = 1;
  const int32_t length = P69Play(c, self, kPower69WindUp, 1, kPower69Blend(), 0x806, true);
  P69(self).endTick = state::GameTick + length;
  const uint32_t stats = descriptor + offsetof(PowerDescriptor, stats);
  // The fraction is dropped: 3.7 gives 3 throws, 0.5 gives 0 and -2.0 gives -2. Update ends the
  // power at once for the last two.
  P69(self).throwsLeft = fpu::Truncate(kStatTableGetNamed05(c, stats, mainloop::kEffectivePowerLevel(c, level)));
  PowerPlayPackSound(c, owner, kPower69WindUpSound);
  return self;
}
GUEST_ROUTINE(kPower69InstanceConstructAt, Power69Instance::Construct, Thiscall);

// Puts this class's table back, resets the hero's animation channel while the owner can still be
// read from the instance, and leaves the base destructor for last.
void Power69Instance::Destruct(X86Context& c, uint32_t self) {
  P69(self).base.vtable = Vtable();
  PowerResetAnimChannel(c, PowerInstanceOwner(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower69InstanceDestructAt, Power69Instance::Destruct, Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. The returned address must not be
// read when it was.
uint32_t Power69Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower69InstanceDeletingDestructorAt, Power69Instance::DeletingDestructor, Thiscall);

// Neither the anchor nor the heading is used; the position and heading are asked of the owner
// instead.
void Power69Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  // Read once, so a step that changes the phase takes effect in the next update and no two steps
  // run in one. The count check below covers phases 0 and 1 only, since in phase 2 a count of 0 is
  // the normal way to finish.
  const int32_t phase = P69(self).phase;
  // A level whose stat gives no throw has nothing to wind up for: it ends at its first step.
  if ((phase == 0 || phase == 1) && P69(self).throwsLeft < 1) {
    PowerResetAnimChannel(c, PowerInstanceOwner(self));
    P69(self).base.kind = 0;
    kPowerInstanceEnd(c, self);
    return;
  }
  switch (phase) {
    case 0: P69UpdateWindUp(c, self); break;
    case 1: P69UpdateHoldRelease(c, self); break;
    case 2: P69UpdateThrows(c, self); break;
    case 3: P69FinishOnAnimationEnd(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(kPower69InstanceUpdateAt, Power69Instance::Update, Thiscall);

}  // namespace powers
