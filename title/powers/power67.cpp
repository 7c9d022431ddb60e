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

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x9B782, Cdecl,
                int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out)>
    kP67PlayOwnerAnimation;
constexpr Entry<0x153A3, Cdecl, uint32_t(uint32_t clip, float time, int32_t kind)> kP67AddMarker;
constexpr Entry<0x15473, Cdecl, uint32_t(uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume)>
    kP67TestMarker;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP67OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP67OperatorDelete;
constexpr Entry<0x6C5E6, Cdecl, int32_t(uint32_t sound, uint32_t emitter, float volume)> kP67PlaySound;
constexpr Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kP67HandleInit;
constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kP67HandleGet;
constexpr Entry<0xD0246, Cdecl, void(uint32_t handle, uint32_t object)> kP67HandleSet;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kP67ReleaseLinks;
constexpr Entry<0x1467B, Thiscall, uint32_t(uint32_t block)> kP67ClearBlock48;
constexpr Entry<0x36D00, Cdecl, uint32_t(uint32_t m)> kP67SetIdentity;
constexpr Entry<0x36E94, Cdecl, uint32_t(uint32_t m, float x, float y, float z)> kP67TranslateLocal;
constexpr Entry<0x3836A, Cdecl, uint32_t(uint32_t m, int32_t mode, int32_t angle)> kP67RotateX;
constexpr Entry<0x5A2E5, Cdecl, uint32_t(uint32_t result, uint32_t object, int32_t node)> kP67GetWorldMatrix;
constexpr Entry<0x382AE, Cdecl, uint32_t(uint32_t out, uint32_t a, uint32_t b)> kP67Multiply;
constexpr Entry<0x37252, Cdecl, uint32_t(uint32_t out, uint32_t matrix, uint32_t point)> kP67TransformPoint;
constexpr Entry<0x569E5, Cdecl, void(uint32_t model, uint32_t pose, int32_t node, uint32_t outPoint, uint32_t outDir)>
    kP67ModelNodeMatrix;
constexpr Entry<0x5EA1D, Cdecl,
                int32_t(uint32_t mode, int32_t parameter, float width, uint32_t word, uint32_t red, uint32_t green,
                        uint32_t blue, uint32_t alpha)>
    kP67CreateTrail;
constexpr Entry<0x610A2, Cdecl,
                void(int32_t trail, float ax, float ay, float az, float bx, float by, float bz, float width)>
    kP67AddTrailPoint;
constexpr Entry<0x179A0, Thiscall, uint32_t(uint32_t object, uint32_t out)> kP67DirectionFromAngle16;
constexpr Entry<0xE6E4B, Thiscall,
                uint32_t(uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy, float dz,
                         int32_t kind, uint32_t name)>
    kP67EffectObjectAt;
constexpr Entry<0xE654F, Thiscall, void(uint32_t self, uint32_t word)> kP67SetLinkedWord;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP67GetStateMask;
constexpr Entry<0x5D91F, Thiscall, void(uint32_t object, uint32_t low, uint32_t high)> kP67SetStateMask;
constexpr Entry<0x590FF, Cdecl, void(uint32_t mask)> kP67PushQueryExcludeMask;
constexpr Entry<0x59128, Cdecl, void()> kP67PopQueryExcludeMask;
constexpr Entry<0xE5AB8, Cdecl,
                void(float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t maskLow,
                     uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor, uint32_t frontOnly)>
    kP67CastRayAtObjectsDefault;
constexpr Entry<0x49D83, Thiscall, double(uint32_t v)> kP67PlanarNorm;
constexpr Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)> kP67Length;
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP67Atan2Angle16;
constexpr Entry<0x39034, Cdecl, int32_t(int32_t current, int32_t target, float rate, float minStep, float maxStep)>
    kP67TurnTowardsAngle16;
constexpr Entry<0x55F93, Cdecl, int32_t(uint32_t model)> kP67ModelSectionEnd;
constexpr Entry<0x5635C, Cdecl,
                void(uint32_t model, uint32_t out, int32_t n, uint32_t matrix, uint32_t outSize, float scale)>
    kP67ModelSectionPoint;
constexpr Entry<0x60571, Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float extra)> kP67Emit;
constexpr Entry<0x4617F, Cdecl, int32_t()> kP67GetOverlayState;
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kP67Normalize;
constexpr Entry<math::kMatrix43SetAxisRotationAt, Cdecl, uint32_t(uint32_t m, uint32_t axis, int32_t angle)>
    kP67SetAxisRotation;
constexpr Entry<0x5779D, Cdecl,
                uint32_t(uint32_t model, uint32_t texture, float x, float y, float z, uint32_t unused, uint32_t world,
                         uint32_t pose, uint32_t maskLow, uint32_t maskHigh)>
    kP67DrawModel;
constexpr Entry<0x56B65, Cdecl, void(int32_t level)> kP67SetModelDrawLevel;
constexpr Entry<0x55F14, Cdecl, uint32_t()> kP67ResetModelDrawState;

constexpr guest::ImageConstant<float, 0x1B3D70> kP67Unit;

constexpr uint32_t kP67AnimationPlayer = 164;
constexpr uint32_t kP67SetHeadingSlot = 2, kP67HeadingSlot = 3;
constexpr uint32_t kP67RiderSlot = 35, kP67RiderAnswerSlot = 4;
constexpr uint32_t kP67RenderSlot = 38, kP67RenderHoldSlot = 8;
constexpr uint32_t kP67EffectMotionSlot = 34, kP67MotionVelocitySlot = 4, kP67MotionDirectionSlot = 5;
constexpr uint32_t kP67EffectKind = 88, kP67EffectLife = 180;
constexpr uint32_t kP67KindRecord = 8, kP67KindFlags = 12, kP67KindSound = 20;
constexpr int32_t kP67ProjectileKind = 57;
constexpr int16_t kP67ProjectileLife = 60;
constexpr uint32_t kP67EffectSize = 208;
// What the hand's render part is told when the held object leaves it and when it is back.
constexpr int32_t kP67HandEmpty = 8, kP67HandHolding = 0;

Power67Instance& P67(uint32_t self) { return memory::Ref<Power67Instance>(self); }
uint32_t P67Field(uint32_t self, size_t offset) { return self + uint32_t(offset); }
uint32_t P67Hold(uint32_t self) { return P67Field(self, offsetof(Power67Instance, holdMatrix)); }
Vec3f P67HoldPoint(uint32_t self) { return memory::Ref<Vec3f>(P67Hold(self) + 36); }
uint32_t P67Projectile(X86Context& c, uint32_t self) {
  const uint32_t p = kP67HandleGet(c, P67Field(self, offsetof(Power67Instance, projectile)));
  return p == core::kNullGameObject ? 0 : p;
}
void P67TellHand(X86Context& c, uint32_t owner, int32_t word) {
  const uint32_t render = PowerCallSlot(c, owner, kP67RenderSlot);
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(render, kP67RenderHoldSlot), render, word);
}
void P67DrawHeld(X86Context& c, uint32_t self) {
  const Vec3f at = P67HoldPoint(self);
  kP67DrawModel(c, P67(self).model, P67(self).modelSecond, at.x, at.y, at.z, 1, P67Hold(self), 0, 0xFFFFFFFFu,
                0xFFFFFFFFu);
}

const dispatch::OwnedVtable kPower67InstanceTable(
    "Power67Instance", {&guest::Thunk<&Power67Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power67Instance::Update, Thiscall>,
                        &guest::Thunk<&Power67Instance::Draw, Thiscall>});

// Launches the projectile from the hold along the owner's facing, tilted by the aim.
void P67Release(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  Power67Instance::HoldMatrix(c, self, P67Hold(self));
  const Vec3f from = P67HoldPoint(self);
  guest::StackFrame frame(c);
  const uint32_t direction = frame.Alloc(12), velocity = frame.Alloc(12);
  kP67DirectionFromAngle16(c, owner, direction);
  memory::Ref<Vec3f>(direction).z = P67(self).aimPitch;
  const Vec3f d = memory::Ref<Vec3f>(direction);
  const uint32_t block = kP67OperatorNew(c, kP67EffectSize);
  uint32_t effect = 0;
  if (block != 0) {
    effect = kP67EffectObjectAt(c, block, owner, from.x, from.y, from.z, d.x, d.y, d.z, kP67ProjectileKind,
                                kPower67ProjectileName);
    const uint32_t motion = PowerCallSlot(c, effect, kP67EffectMotionSlot);
    const uint32_t along = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, PowerVirtual(motion, kP67MotionDirectionSlot), motion, direction);
    memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(along), double(kPower67ProjectileSpeed()));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, kP67MotionVelocitySlot),
                                                                motion, effect, velocity);
    const uint32_t kind = memory::Load32(effect + kP67EffectKind);
    memory::StoreF32(memory::Load32(kind + kP67KindRecord), kPower67ProjectileSpeed());
    kP67SetLinkedWord(c, effect, std::bit_cast<uint32_t>(kPowerInstanceScaledValue(c, self)));
    const uint64_t state = kP67GetStateMask(c, effect);
    kP67SetStateMask(c, effect, uint32_t(state), uint32_t(state >> 32) | 0x8);
    memory::Store32(kind + kP67KindSound, uint32_t(P67(self).sound));
    memory::Store16(effect + kP67EffectLife, uint16_t(kP67ProjectileLife));
  }
  P67(self).trail = kP67CreateTrail(c, 3, 500, kPower67TrailSeconds(), 2, 55, 255, 0, 100);
  Power67Instance::AddTrailPoints(c, self);
  Power67Instance::AddTrailPoints(c, self);
  if (effect != 0) {
    const uint32_t kind = memory::Load32(effect + kP67EffectKind);
    const uint32_t stats = P67(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, stats));
    const double roll = kPowerInstanceRandomFloat(c, self);
    if (roll < double(kStatTableGetNamed11(c, stats, kPowerEffectiveLevel(c, P67(self).base.level))))
      memory::Store8(kind + kP67KindFlags, memory::Load8(kind + kP67KindFlags) | 1);
  }
  P67TellHand(c, owner, kP67HandEmpty);
  if (effect != 0) kP67HandleSet(c, P67Field(self, offsetof(Power67Instance, projectile)), effect);
  P67(self).releaseMarker = 0;
  P67(self).phase = 1;
}

// Looks for a target ahead (heroes first), tilts the throw toward it and turns the owner to it.
void P67Aim(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8), d = frame.Alloc(12), v = frame.Alloc(12),
                 hold = frame.Alloc(48);
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x820200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  kP67PushQueryExcludeMask(c, mask);
  const Vec3f from = PowerObjectPosition(c, owner);
  const uint32_t heading = uint32_t(int32_t(int16_t(PowerCallSlot(c, owner, kP67HeadingSlot))));
  for (uint32_t category : {0x10u, 0x2u}) {
    kP67CastRayAtObjectsDefault(c, from.x, from.y, from.z, heading, kPower67AimRadius(), kPower67AimSector(), 0,
                                category, list, 0, 0.0f, 0);
    if (memory::Load32(list) != 0) break;
  }
  kP67PopQueryExcludeMask(c);
  if (memory::Load32(list) != 0) {
    const uint32_t target = memory::Load32(memory::Load32(list) + 12);
    const Vec3f t = PowerObjectPosition(c, target);
    memory::Ref<Vec3f>(d) = PowerDifference(c, t, PowerObjectPosition(c, owner));
    if (kP67PlanarNorm(c, d) >= double(kPower67MinAimDistance())) {
      Power67Instance::HoldMatrix(c, self, hold);
      Vec3f raised = t;
      raised.z = float(fpu::Round(c, double(t.z) + double(kPower67TargetHeight())));
      memory::Ref<Vec3f>(v) = PowerDifference(c, raised, memory::Ref<Vec3f>(hold + 36));
      const double length = kP67Length(c, v);
      P67(self).aimPitch = float(fpu::Round(c, double(memory::Ref<Vec3f>(v).z) / length));
    }
    const Vec3f dd = memory::Ref<Vec3f>(d);
    const int32_t angle = kP67Atan2Angle16(c, dd.y, dd.x);
    const uint32_t rider = PowerCallSlot(c, owner, kP67RiderSlot);
    const bool quick = rider != 0 && (PowerCallSlot(c, rider, kP67RiderAnswerSlot) & 0xFF) != 0;
    const int32_t current = int16_t(PowerCallSlot(c, owner, kP67HeadingSlot));
    const int32_t turned = kP67TurnTowardsAngle16(
        c, current, angle, quick ? kPower67QuickTurnRate() : kPower67TurnRate(), -1.0f, -1.0f);
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(owner, kP67SetHeadingSlot), owner,
                                                      int32_t(int16_t(turned)));
  }
  kP67ReleaseLinks(c, list);
}

}  // namespace

uint32_t Power67Instance::Vtable() { return kPower67InstanceTable.address(); }

uint32_t Power67CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = kP67OperatorNew(c, sizeof(Power67Instance));
  if (at == 0) return 0;
  return Power67Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower67Vtable, kDescriptorStartSlot, Power67CreateInstance::Call, Thiscall);

uint32_t Power67Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power67Instance& p = P67(self);
  p.base.vtable = Vtable();
  p.phase = 0;
  p.endTick = 0;
  p.releaseMarker = 0;
  p.animation = 0;
  p.model = 0;
  p.modelSecond = 0;
  kP67HandleInit(c, P67Field(self, offsetof(Power67Instance, projectile)));
  kP67ClearBlock48(c, P67Hold(self));
  P67(self).trail = -1;
  P67(self).sound = -1;
  P67(self).fade = 0.0f;
  const int32_t length =
      kP67PlayOwnerAnimation(c, owner, kPower67AlternateAnimation, kPower67Animation, 0, kPower67Blend(), 0x802,
                             P67Field(self, offsetof(Power67Instance, animation)));
  P67(self).endTick = state::GameTick + length;
  P67(self).releaseMarker = kP67AddMarker(c, P67(self).animation, kPower67ReleaseTime(), 3);
  P67(self).model = PowerPackItem(c, owner, kPower67Model);
  P67(self).modelSecond = PowerPackItem(c, owner, kPower67ModelSecond);
  P67(self).sound = kP67PlaySound(c, PowerPackItem(c, owner, kPower67Sound), owner, 1.0f);
  P67(self).aimPitch = 0.0f;
  return self;
}
GUEST_ROUTINE(kPower67InstanceConstructAt, Power67Instance::Construct, Thiscall);

void Power67Instance::Destruct(X86Context& c, uint32_t self) {
  P67(self).base.vtable = Vtable();
  kP67ReleaseLinks(c, P67Field(self, offsetof(Power67Instance, projectile)));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower67InstanceDestructAt, Power67Instance::Destruct, Thiscall);

uint32_t Power67Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) kP67OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower67InstanceDeletingDestructorAt, Power67Instance::DeletingDestructor, Thiscall);

// The held object in the owner's hand: offset in the hand, turned about x, in the owner's frame.
uint32_t Power67Instance::HoldMatrix(X86Context& c, uint32_t self, uint32_t out) {
  guest::StackFrame frame(c);
  const uint32_t local = frame.Alloc(48), world = frame.Alloc(48);
  kP67SetIdentity(c, local);
  kP67TranslateLocal(c, local, kPower67HoldX(), kPower67HoldY(), 0.0f);
  kP67RotateX(c, local, 2, kPower67HoldTurn);
  kP67GetWorldMatrix(c, world, PowerInstanceOwner(self), 1);
  kP67Multiply(c, out, local, world);
  return out;
}
GUEST_ROUTINE(kPower67HoldMatrixAt, Power67Instance::HoldMatrix, Thiscall);

// The trail's next pair: nodes 0 and 1 of the model where the hold puts it.
void Power67Instance::AddTrailPoints(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t node = frame.Alloc(12), a = frame.Alloc(12), b = frame.Alloc(12);
  kP67ModelNodeMatrix(c, P67(self).model, 0, 0, node, 0);
  kP67TransformPoint(c, a, P67Hold(self), node);
  kP67ModelNodeMatrix(c, P67(self).model, 0, 1, node, 0);
  kP67TransformPoint(c, b, P67Hold(self), node);
  const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
  kP67AddTrailPoint(c, P67(self).trail, p.x, p.y, p.z, q.x, q.y, q.z, kPower67TrailWidth());
}
GUEST_ROUTINE(kPower67AddTrailPointsAt, Power67Instance::AddTrailPoints, Thiscall);

// Phase 0: the release at the animation's marker, and the aim on every step.
void Power67Instance::UpdateAim(X86Context& c, uint32_t self) {
  const uint32_t owner = PowerInstanceOwner(self);
  if (P67(self).releaseMarker != 0 &&
      kP67TestMarker(c, owner + kP67AnimationPlayer, P67(self).animation, P67(self).releaseMarker, 1) == 0)
    P67Release(c, self);
  P67Aim(c, self);
}
GUEST_ROUTINE(kPower67UpdateAimAt, Power67Instance::UpdateAim, Thiscall);

// Phase 1: the trail follows the projectile; the owner may move again a step before the
// animation's end, and the model comes back to the hand once the projectile is gone.
void Power67Instance::UpdateFlight(X86Context& c, uint32_t self) {
  AddTrailPoints(c, self);
  if (P67(self).endTick == state::GameTick + 1) {
    P67(self).endTick = 0;
    P67(self).base.kind = 0;
  }
  if (P67Projectile(c, self) == 0) {
    HoldMatrix(c, self, P67Hold(self));
    P67(self).phase = 2;
  }
}
GUEST_ROUTINE(kPower67UpdateFlightAt, Power67Instance::UpdateFlight, Thiscall);

// Phase 2: the model in the hand gives off the dissolve's particles from each of its points.
void Power67Instance::UpdateDissolve(X86Context& c, uint32_t self) {
  HoldMatrix(c, self, P67Hold(self));
  P67(self).fade = float(fpu::Round(c, double(P67(self).fade) + double(kPower67FadeStep())));
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), size = frame.Alloc(4);
  const uint32_t model = P67(self).model;
  for (int32_t i = 0; i < kP67ModelSectionEnd(c, model); ++i) {
    kP67ModelSectionPoint(c, model, point, i, P67Hold(self), size, 1.0f);
    kP67Emit(c, kPower67DissolveTemplate, point, kPower67DissolveVelocity, 0.0f);
  }
  if (P67(self).fade >= kP67Unit()) {
    P67TellHand(c, PowerInstanceOwner(self), kP67HandHolding);
    P67(self).phase = 3;
  }
}
GUEST_ROUTINE(kPower67UpdateDissolveAt, Power67Instance::UpdateDissolve, Thiscall);

void Power67Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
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
    memory::Ref<Vec3f>(P67Hold(self) + 36) = PowerObjectPosition(c, projectile);
    if (kP67GetOverlayState(c) == 0) {
      guest::StackFrame frame(c);
      const uint32_t axis = frame.Alloc(12), turn = frame.Alloc(48);
      memory::Ref<Vec3f>(axis) = {kP67Unit(), 0.0f, kP67Unit()};
      kP67Normalize(c, axis, axis);
      kP67SetAxisRotation(c, turn, axis, kPower67Spin);
      kP67Multiply(c, P67Hold(self), turn, P67Hold(self));
    }
    P67DrawHeld(c, self);
  }
  if (P67(self).phase == 2) {
    const double left = fpu::Round(c, double(kP67Unit()) - double(P67(self).fade));
    kP67SetModelDrawLevel(c, fpu::Truncate(fpu::Round(c, left * double(kPower67FadeLevels()))));
    P67DrawHeld(c, self);
    kP67ResetModelDrawState(c);
  }
}
GUEST_ROUTINE(kPower67InstanceDrawAt, Power67Instance::Draw, Thiscall);

}  // namespace powers
