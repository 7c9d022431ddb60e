// Power 67: the thrown spinning projectile of hero 11.

#include "title/powers/power67.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/object_routines.h"
#include "title/core/game_object.h"
#include "title/core/object_queries.h"
#include "title/math/matrix.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Returns the length as a double, so P67Aim divides at that precision and rounds to float only
// once.
constexpr Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)> kP67Length;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP67Atan2Angle16;

// Serves as the value at which the fade is complete, as the amount the fade is subtracted from
// when drawing, and as the x and z of the spin axis before it is normalised.
constexpr guest::ImageConstant<float, 0x1B3D70> kP67Unit;

constexpr uint32_t kP67AnimationPlayer = 164;
// The names ending in Slot are indices into an object's method table, while the other offsets here
// are in bytes from the start of an object or record.
constexpr uint32_t kP67SetHeadingSlot = 2, kP67HeadingSlot = 3;
constexpr uint32_t kP67RiderSlot = 35, kP67RiderAnswerSlot = 4;
constexpr uint32_t kP67RenderSlot = 38, kP67RenderHoldSlot = 8;
constexpr uint32_t kP67EffectMotionSlot = 34, kP67MotionVelocitySlot = 4, kP67MotionDirectionSlot = 5;
constexpr uint32_t kP67EffectKind = 88, kP67EffectLife = 180;
constexpr uint32_t kP67KindRecord = 8, kP67KindFlags = 12, kP67KindSound = 20;
constexpr int32_t kP67ProjectileKind = 57;
constexpr int16_t kP67ProjectileLife = 60;
// Size of the block requested for the effect object. It must cover the fields written after
// construction, including the 16-bit life at +180.
constexpr uint32_t kP67EffectSize = 208;
// What the hand's render part is told when the held object leaves it and when it is back.
constexpr int32_t kP67HandEmpty = 8, kP67HandHolding = 0;

Power67Instance& P67(uint32_t self) { return memory::Ref<Power67Instance>(self); }
uint32_t P67Field(uint32_t self, size_t offset) { return self + uint32_t(offset); }
// The matrix has four rows of three floats, so the translation starts at byte 36. The draw, the
// trail and the release all read this one stored matrix, and whoever moves the model must update
// it first.
uint32_t P67Hold(uint32_t self) { return P67Field(self, offsetof(Power67Instance, holdMatrix)); }
Vec3f P67HoldPoint(uint32_t self) { return memory::Ref<Vec3f>(P67Hold(self) + 36); }
// An empty handle yields the shared null object and not 0. Turning that into 0 lets callers use a
// plain test for "no projectile".
uint32_t P67Projectile(X86Context& c, uint32_t self) {
  const uint32_t p = core::kObjectHandleGet(c, P67Field(self, offsetof(Power67Instance, projectile)));
  return p == core::kNullGameObject ? 0 : p;
}
void P67TellHand(X86Context& c, uint32_t owner, int32_t word) {
  const uint32_t render = PowerCallSlot(c, owner, kP67RenderSlot);
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(render, kP67RenderHoldSlot), render, word);
}
void P67DrawHeld(X86Context& c, uint32_t self) {
  const Vec3f at = P67HoldPoint(self);
  core::kDrawModel(c, P67(self).model, P67(self).modelSecond, at.x, at.y, at.z, 1, P67Hold(self), 0, 0xFFFFFFFFu,
                0xFFFFFFFFu);
}

// The order is the slot order: destructor, two slots shared with other hero powers, Update at slot
// 3 and Draw at slot 4. Moving an entry would send guest calls to the wrong routine.
const dispatch::OwnedVtable kPower67InstanceTable(
    "Power67Instance", {&guest::Thunk<&Power67Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power67Instance::Update, Thiscall>,
                        &guest::Thunk<&Power67Instance::Draw, Thiscall>});

// Launches the projectile from the hold along the owner's facing, tilted by the aim.
void P67Release(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  // First real content of the stored matrix, which Construct only cleared; P67Aim works on a
  // scratch copy. The start point and the first trail points below depend on it.
  Power67Instance::HoldMatrix(c, self, P67Hold(self));
  const Vec3f from = P67HoldPoint(self);
  guest::StackFrame frame(c);
  const uint32_t direction = frame.Alloc(12), velocity = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, owner, direction);
  // Only z is replaced, so a facing of (1, 0) with a pitch of 0.5 gives (1, 0, 0.5). The pitch is
  // the one left by the previous step's aim, or 0 if no target has set it.
  memory::Ref<Vec3f>(direction).z = P67(self).aimPitch;
  const Vec3f d = memory::Ref<Vec3f>(direction);
  const uint32_t block = core::kOperatorNew(c, kP67EffectSize);
  // Stays 0 when the allocation fails. The trail, the emptied hand and the phase change still
  // happen, and the next UpdateFlight then finds no projectile and goes on to the dissolve.
  uint32_t effect = 0;
  if (block != 0) {
    effect = components::kEffectObjectConstructAt(c, block, owner, from.x, from.y, from.z, d.x, d.y, d.z, kP67ProjectileKind,
                                kPower67ProjectileName);
    const uint32_t motion = PowerCallSlot(c, effect, kP67EffectMotionSlot);
    // The motion part answers with the address of a direction vector. That vector is scaled by the
    // speed and handed back to the same part as the velocity.
    const uint32_t along = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, PowerVirtual(motion, kP67MotionDirectionSlot), motion, direction);
    memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(along), double(kPower67ProjectileSpeed()));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, kP67MotionVelocitySlot),
                                                                motion, effect, velocity);
    const uint32_t kind = memory::Load32(effect + kP67EffectKind);
    memory::StoreF32(memory::Load32(kind + kP67KindRecord), kPower67ProjectileSpeed());
    world::kEffectSetLinkedWord(c, effect, std::bit_cast<uint32_t>(kScaledValue(c, self)));
    // The state is a 64-bit mask handled as two words. Reading it first keeps the other bits while
    // bit 3 of the high word, bit 35 overall, is added.
    const uint64_t state = core::kGetStateMask(c, effect);
    core::kSetStateMask(c, effect, uint32_t(state), uint32_t(state >> 32) | 0x8);
    // Passes on the handle of the sound started in Construct, so the projectile's record refers to
    // the sound already playing.
    memory::Store32(kind + kP67KindSound, uint32_t(P67(self).sound));
    memory::Store16(effect + kP67EffectLife, uint16_t(kP67ProjectileLife));
  }
  P67(self).trail = effects::kCreateTrail(c, 3, 500, kPower67TrailSeconds(), 2, 55, 255, 0, 100);
  // The matrix does not change between the two calls, so the trail starts with two pairs at the
  // same place.
  Power67Instance::AddTrailPoints(c, self);
  Power67Instance::AddTrailPoints(c, self);
  if (effect != 0) {
    const uint32_t kind = memory::Load32(effect + kP67EffectKind);
    const uint32_t stats = P67(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, stats));
    // The roll is made only for a projectile that exists. It must be strictly below the stat for
    // the effective level to set bit 0 of the flags; with a chance of 0.25, a roll of 0.25 does
    // not count.
    const double roll = kRandomFloat(c, self);
    if (roll < double(kStatTableGetNamed11(c, stats, mainloop::kEffectivePowerLevel(c, P67(self).base.level))))
      memory::Store8(kind + kP67KindFlags, memory::Load8(kind + kP67KindFlags) | 1);
  }
  P67TellHand(c, owner, kP67HandEmpty);
  // The handle is what UpdateFlight and Draw follow from now on. It is set before the phase
  // changes, so phase 1 does not mistake a live projectile for a vanished one.
  if (effect != 0) math::kObjectHandleSet(c, P67Field(self, offsetof(Power67Instance, projectile)), effect);
  P67(self).releaseMarker = 0;
  P67(self).phase = 1;
}

// Looks for a target ahead (heroes first), tilts the throw toward it and turns the owner to it.
void P67Aim(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8), d = frame.Alloc(12), v = frame.Alloc(12),
                 hold = frame.Alloc(48);
  // Adds this power's exclusions to those already in force. The push has to be matched by the pop
  // after the loop, or later queries would inherit the wider mask.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x820200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f from = PowerObjectPosition(c, owner);
  // Only the low 16 bits of the answer are the angle. They are sign-extended, so 0xC000 becomes
  // -16384 and is passed on as 0xFFFFC000.
  const uint32_t heading = uint32_t(int32_t(int16_t(PowerCallSlot(c, owner, kP67HeadingSlot))));
  // The second category is searched only if the first found nothing, so a target in the first wins
  // even when one in the second is nearer.
  for (uint32_t category : {0x10u, 0x2u}) {
    world::kCastRayAtObjectsDefault(c, from.x, from.y, from.z, heading, kPower67AimRadius(), kPower67AimSector(), 0,
                                category, list, 0, 0.0f, 0);
    if (memory::Load32(list) != 0) break;
  }
  core::kPopQueryExcludeMask(c);
  if (memory::Load32(list) != 0) {
    // Only the first link of the list is used; its object is at +12.
    const uint32_t target = memory::Load32(memory::Load32(list) + 12);
    const Vec3f t = PowerObjectPosition(c, target);
    memory::Ref<Vec3f>(d) = PowerDifference(c, t, PowerObjectPosition(c, owner));
    // The distance is measured in the ground plane. A target closer than the minimum leaves the
    // pitch as it was, but the owner still turns toward it below.
    if (mainloop::kVec2fNorm(c, d) >= double(kPower67MinAimDistance())) {
      Power67Instance::HoldMatrix(c, self, hold);
      Vec3f raised = t;
      raised.z = float(fpu::Round(c, double(t.z) + double(kPower67TargetHeight())));
      memory::Ref<Vec3f>(v) = PowerDifference(c, raised, memory::Ref<Vec3f>(hold + 36));
      // The pitch is the height difference divided by the full distance, which is the sine of the
      // elevation. From the hold to the raised target, an offset of (3, 0, 4) has length 5 and
      // gives 0.8.
      const double length = kP67Length(c, v);
      P67(self).aimPitch = float(fpu::Round(c, double(memory::Ref<Vec3f>(v).z) / length));
    }
    const Vec3f dd = memory::Ref<Vec3f>(d);
    const int32_t angle = kP67Atan2Angle16(c, dd.y, dd.x);
    const uint32_t rider = PowerCallSlot(c, owner, kP67RiderSlot);
    // Only the low byte of the rider's answer counts as its yes or no; the upper bytes are masked
    // off. Without a rider the ordinary turn rate applies.
    const bool quick = rider != 0 && (PowerCallSlot(c, rider, kP67RiderAnswerSlot) & 0xFF) != 0;
    const int32_t current = int16_t(PowerCallSlot(c, owner, kP67HeadingSlot));
    const int32_t turned = math::kTurnTowardsAngle16(
        c, current, angle, quick ? kPower67QuickTurnRate() : kPower67TurnRate(), -1.0f, -1.0f);
    // The result is cut back to 16 bits and sign-extended, so a turn past half a circle wraps
    // round to the other sign.
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(owner, kP67SetHeadingSlot), owner,
                                                      int32_t(int16_t(turned)));
  }
  // Runs on both paths. When nothing was found the list head is still the 0 stored at the start.
  math::kReleaseLinks(c, list);
}

}  // namespace

uint32_t Power67Instance::Vtable() { return kPower67InstanceTable.address(); }

uint32_t Power67CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  // A failed allocation returns 0 before anything is constructed, so no animation or sound starts.
  const uint32_t at = core::kOperatorNew(c, sizeof(Power67Instance));
  if (at == 0) return 0;
  return Power67Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower67Vtable, kDescriptorStartSlot, Power67CreateInstance::Call, Thiscall);

// The position and heading are accepted to fit the call but not used: the power takes its place
// from the owner's matrix and its direction from the owner's facing.
uint32_t Power67Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power67Instance& p = P67(self);
  // Must follow the base constructor, so that calls through the instance's table reach this
  // power's Update and Draw.
  p.base.vtable = Vtable();
  p.phase = 0;
  p.endTick = 0;
  p.releaseMarker = 0;
  p.animation = 0;
  p.model = 0;
  p.modelSecond = 0;
  math::kObjectHandleInit(c, P67Field(self, offsetof(Power67Instance, projectile)));
  math::kClearBlock48(c, P67Hold(self));
  // Trail and sound start at -1, meaning none yet. The sound is replaced further down, the trail
  // only at the release.
  P67(self).trail = -1;
  P67(self).sound = -1;
  P67(self).fade = 0.0f;
  // Returns the animation's length in ticks and writes the clip through the last argument. The
  // marker below needs that clip, so this call has to come first. Started at tick 500 with a
  // length of 40, the power has its end tick at 540.
  const int32_t length =
      kPlayOwnerAnimationByName(c, owner, kPower67AlternateAnimation, kPower67Animation, 0, kPower67Blend(), 0x802,
                             P67Field(self, offsetof(Power67Instance, animation)));
  P67(self).endTick = state::GameTick + length;
  P67(self).releaseMarker = animation::kAnimationClipAddMarker(c, P67(self).animation, kPower67ReleaseTime(), 3);
  P67(self).model = PowerPackItem(c, owner, kPower67Model);
  P67(self).modelSecond = PowerPackPicture(c, owner, kPower67ModelSecond);
  P67(self).sound = script::kPlaySound(c, PowerPackSample(c, owner, kPower67Sound), owner, 1.0f);
  P67(self).aimPitch = 0.0f;
  return self;
}
GUEST_ROUTINE(kPower67InstanceConstructAt, Power67Instance::Construct, Thiscall);

// Puts this class's table back, drops the link to the projectile and then runs the base. The
// projectile object itself is not deleted here, so it can outlive the power.
void Power67Instance::Destruct(X86Context& c, uint32_t self) {
  P67(self).base.vtable = Vtable();
  math::kReleaseLinks(c, P67Field(self, offsetof(Power67Instance, projectile)));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower67InstanceDestructAt, Power67Instance::Destruct, Thiscall);

uint32_t Power67Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower67InstanceDeletingDestructorAt, Power67Instance::DeletingDestructor, Thiscall);

// The held object in the owner's hand: offset in the hand, turned about x, in the owner's frame.
uint32_t Power67Instance::HoldMatrix(X86Context& c, uint32_t self, uint32_t out) {
  // The offset and turn are built in a local matrix, which is then multiplied by the owner's world
  // matrix, local first, so the offset is measured in the owner's frame. The result goes to the
  // caller's block: the stored matrix when the model is placed, a scratch one when only aiming.
  guest::StackFrame frame(c);
  const uint32_t local = frame.Alloc(48), world = frame.Alloc(48);
  math::kMatrix43SetIdentity(c, local);
  math::kMatrix43TranslateLocal(c, local, kPower67HoldX(), kPower67HoldY(), 0.0f);
  math::kRotateAboutAxis(c, local, 2, kPower67HoldTurn);
  core::kGetWorldMatrix(c, world, PowerInstanceOwner(self), 1);
  math::kMatrix43Multiply(c, out, local, world);
  return out;
}
GUEST_ROUTINE(kPower67HoldMatrixAt, Power67Instance::HoldMatrix, Thiscall);

// The trail's next pair: nodes 0 and 1 of the model where the hold puts it.
void Power67Instance::AddTrailPoints(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // One scratch point serves both nodes, so each must be transformed before the next is fetched.
  // The points use the stored matrix as it stands; nothing here refreshes it.
  const uint32_t node = frame.Alloc(12), a = frame.Alloc(12), b = frame.Alloc(12);
  core::kModelNodePoint(c, P67(self).model, 0, 0, node, 0);
  math::kTransformPoint(c, a, P67Hold(self), node);
  core::kModelNodePoint(c, P67(self).model, 0, 1, node, 0);
  math::kTransformPoint(c, b, P67Hold(self), node);
  const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
  components::kAddTrailPoint(c, P67(self).trail, p.x, p.y, p.z, q.x, q.y, q.z, kPower67TrailWidth());
}
GUEST_ROUTINE(kPower67AddTrailPointsAt, Power67Instance::AddTrailPoints, Thiscall);

// Phase 0: the release at the animation's marker, and the aim on every step.
void Power67Instance::UpdateAim(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  // The marker test answers 0 once the marker is reached. The release comes before the aim, so the
  // throw uses the pitch of the step before, and the owner makes one more turn in the step of the
  // release.
  if (P67(self).releaseMarker != 0 &&
      animation::kAnimationPlayerTestMarker(c, owner + kP67AnimationPlayer, P67(self).animation, P67(self).releaseMarker, 1) == 0)
    P67Release(c, self);
  P67Aim(c, self);
}
GUEST_ROUTINE(kPower67UpdateAimAt, Power67Instance::UpdateAim, Thiscall);

// Phase 1: the trail follows the projectile; the owner may move again a step before the
// animation's end, and the model comes back to the hand once the projectile is gone.
void Power67Instance::UpdateFlight(X86Context& c, uint32_t self) {
  // During the flight the matrix gets its position from Draw, so each new pair lies where the
  // model was last drawn.
  AddTrailPoints(c, self);
  // This is an equality test: with an end tick of 540 it holds only at tick 539.
  if (P67(self).endTick == state::GameTick + 1) {
    P67(self).endTick = 0;
    P67(self).base.kind = 0;
  }
  // Covers both a projectile that has vanished and one that was never created. The matrix is moved
  // back to the hand before the phase changes, so the first dissolve frame is not drawn at the old
  // flight position.
  if (P67Projectile(c, self) == 0) {
    HoldMatrix(c, self, P67Hold(self));
    P67(self).phase = 2;
  }
}
GUEST_ROUTINE(kPower67UpdateFlightAt, Power67Instance::UpdateFlight, Thiscall);

// Phase 2: the model in the hand gives off the dissolve's particles from each of its points.
void Power67Instance::UpdateDissolve(X86Context& c, uint32_t self) {
  // Recomputed on each step so that the model and its particles follow the owner's hand as it
  // moves.
  HoldMatrix(c, self, P67Hold(self));
  P67(self).fade = float(fpu::Round(c, double(P67(self).fade) + double(kPower67FadeStep())));
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), size = frame.Alloc(4);
  const uint32_t model = P67(self).model;
  // The end is asked for again on each pass. A model without points emits nothing, but the fade
  // still advances and the phase still completes.
  for (int32_t i = 0; i < core::kModelSectionEnd(c, model); ++i) {
    core::kModelSectionPoint(c, model, point, i, P67Hold(self), size, 1.0f);
    script::kEmit(c, kPower67DissolveTemplate, point, kPower67DissolveVelocity, 0.0f);
  }
  // The hand is told it holds the object in the same step that leaves phase 2. Draw stops drawing
  // the faded model at that point, so the two do not overlap.
  if (P67(self).fade >= kP67Unit()) {
    P67TellHand(c, PowerInstanceOwner(self), kP67HandHolding);
    P67(self).phase = 3;
  }
}
GUEST_ROUTINE(kPower67UpdateDissolveAt, Power67Instance::UpdateDissolve, Thiscall);

void Power67Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  // Phases run 0, 1, 2, 3, each set by the step before it, and a change made during a step takes
  // effect at the next Update. Phase 3 does no work of its own and only waits for the deadline.
  switch (P67(self).phase) {
    case 0:
      UpdateAim(c, self);
      break;
    case 1:
      UpdateFlight(c, self);
      break;
    case 2:
      UpdateDissolve(c, self);
      break;
    case 3:
      EndPowerAtDeadline(c, self);
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kPower67InstanceUpdateAt, Power67Instance::Update, Thiscall);

// The model spins at the flying projectile (held still under an overlay), and fades in the
// hand while it dissolves.
void Power67Instance::Draw(X86Context& c, uint32_t self) {
  const uint32_t projectile = P67Projectile(c, self);
  if (projectile != 0) {
    // Drawing changes the instance: the projectile's position is written into the stored matrix,
    // where the next UpdateFlight reads it for the trail. The rotation part is kept.
    memory::Ref<Vec3f>(P67Hold(self) + 36) = PowerObjectPosition(c, projectile);
    if (core::kGetOverlayState(c) == 0) {
      guest::StackFrame frame(c);
      const uint32_t axis = frame.Alloc(12), turn = frame.Alloc(48);
      // An axis halfway between x and z, about (0.707, 0, 0.707) once normalised.
      memory::Ref<Vec3f>(axis) = {kP67Unit(), 0.0f, kP67Unit()};
      math::kVec3fNormalize(c, axis, axis);
      math::kMatrix43SetAxisRotation(c, turn, axis, kPower67Spin);
      // The turn is multiplied onto the stored matrix, so the spin builds up by one step per draw.
      // It stands on the left and thus acts in the model's own space, leaving the position just
      // set unchanged.
      math::kMatrix43Multiply(c, P67Hold(self), turn, P67Hold(self));
    }
    P67DrawHeld(c, self);
  }
  if (P67(self).phase == 2) {
    const double left = fpu::Round(c, double(kP67Unit()) - double(P67(self).fade));
    // The level falls as the fade rises and is truncated to a whole number. With a unit of 1, a
    // fade of 0.3 and 16 levels, 0.7 * 16 = 11.2 gives 11.
    core::kSetModelDrawLevel(c, fpu::Truncate(fpu::Round(c, left * double(kPower67FadeLevels()))));
    P67DrawHeld(c, self);
    // Undoes the draw level, which would otherwise carry over to models drawn afterwards.
    core::kResetModelDrawState(c);
  }
}
GUEST_ROUTINE(kPower67InstanceDrawAt, Power67Instance::Draw, Thiscall);

}  // namespace powers
