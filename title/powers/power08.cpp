// Power 8: the widening fan blast. A wind-up animation, then from five ticks before its end a
// fan opens from node 8 of the hero's model, reaches its full size in 24 ticks, damages the
// objects inside it on every twentieth tick and scatters particles across it, until the held
// power is released after 100 ticks or its energy runs out.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/powers/power08.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The three words after facing are guest addresses of the two edges and the normal. The routine
// leaves the head of a linked list at out, which the caller has to release.
constexpr Entry<kCollectTargetsInFanAt, Cdecl,
                void(uint32_t owner, uint32_t facing, uint32_t w0, uint32_t w1, uint32_t w2, float radius, float angle,
                     uint32_t h, uint32_t i, uint32_t out)>
    kP8CollectTargetsInFan;

// Names, sounds and templates of the image.
constexpr uint32_t kP8KeyName = 0x1BDE9C, kP8NameB = 0x1BDF60, kP8NameC = 0x1BDF78;
constexpr uint32_t kP8WindUpAlt = 0x1BDEA4, kP8WindUp = 0x1BDED4;
constexpr uint32_t kP8SecondAlt = 0x1BDEBC, kP8Second = 0x1BDEE8;
constexpr uint32_t kP8Overlay = 0x1BDEFC;
// Each of these is the address of a word that points to the name, so it is loaded once before the
// lookup. The animation names above are passed as they are.
constexpr uint32_t kP8StartSound = 0x1E3C40, kP8HeldSound = 0x1E3C44, kP8EndSound = 0x1E3C48;
constexpr uint32_t kP8SparkA = 0x44C4A8, kP8SparkB = 0x44C500, kP8SparkC = 0x44C5B0, kP8SparkD = 0x44C558;
constexpr uint32_t kP8PuffSlow = 0x44C660, kP8PuffFast = 0x44C6B8;
constexpr uint32_t kP8DefaultDirection = 0x2AFA3C;
constexpr uint32_t kP8LevelStructure = 0x2AFD54;
constexpr guest::ImageConstant<float, 0x1B49C0> kP8AnimationBlend;
constexpr guest::ImageConstant<float, 0x1B4A24> kP8OverlayBlend;
constexpr guest::ImageConstant<float, 0x1B80A8> kP8BaseReach;
constexpr guest::ImageConstant<float, 0x1B4948> kP8StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B49E0> kP8AnglePerLevel;
constexpr guest::ImageConstant<float, 0x1B4A58> kP8AngleBase;
constexpr guest::ImageConstant<float, 0x1B3D70> kP8One;
constexpr guest::ImageConstant<float, 0x1BDF88> kP8AimReach;
constexpr guest::ImageConstant<float, 0x1B58D8> kP8AimRange;
constexpr guest::ImageConstant<float, 0x1B478C> kP8SpeedScale;
constexpr guest::ImageConstant<float, 0x1B4990> kP8Half;
constexpr guest::ImageConstant<float, 0x1B4944> kP8Spread;
constexpr guest::ImageConstant<float, 0x1B47B0> kP8EdgeChance;
constexpr guest::ImageConstant<float, 0x1BDF34> kP8PuffReach;
constexpr guest::ImageConstant<float, 0x1B83D0> kP8FastPuffChance;
constexpr guest::ImageConstant<float, 0x1B49C8> kP8ExtraSparks;
constexpr guest::ImageConstant<float, 0x1B9604> kP8DustChance;
constexpr guest::ImageConstant<float, 0x1BDF30> kP8SparkChanceA;
constexpr guest::ImageConstant<float, 0x1B4A20> kP8SparkChanceB;
constexpr guest::ImageConstant<float, 0x1BD194> kP8SparkChanceC;
constexpr guest::ImageConstant<float, 0x1B58D0> kP8SparkChanceD;
constexpr guest::ImageConstant<float, 0x1B4B34> kP8DustStep;
constexpr guest::ImageConstant<float, 0x1B49D8> kP8DustJitter;
// The same image words under the roles the particle steps give them.
constexpr guest::ImageConstant<float, 0x1B49E0> kP8FloorProbe;
// Shares its word with kP8AngleBase, as kP8FloorProbe does with kP8AnglePerLevel, so changing
// either word in the image alters the fan's angle as well.
constexpr guest::ImageConstant<float, 0x1B4A58> kP8FarSpark;

// Tested in the state mask for two purposes: an owner without the bit gets no instance, and a
// target with it takes no damage.
constexpr uint32_t kP8PlayerHeroBit = 0x100000;
constexpr int32_t kP8DamageEvery = 20;
constexpr int32_t kP8MinimumTicks = 100;
constexpr uint32_t kP8FanSlot = 6;
constexpr uint32_t kP8HitSlot = 7;
constexpr uint32_t kP8OwnerPositionSlot = 1;
constexpr uint32_t kP8OwnerHeadingSlot = 3;
constexpr uint32_t kP8OwnerRenderPartSlot = 38;
constexpr uint32_t kP8RenderPartModelSlot = 1;
constexpr uint32_t kP8ComponentListSlot = 41;
constexpr uint32_t kP8FindComponentSlot = 2;
constexpr uint32_t kP8AnimChannelType = 0x1DDF4C;
constexpr uint32_t kP8AnimationPlayer = 164;
constexpr uint32_t kP8ChannelByte = 168;
constexpr uint32_t kP8RenderObject = 1140;
constexpr uint32_t kP8RenderMatrix = 784;
constexpr uint32_t kP8RenderDirection = 928;
constexpr uint32_t kP8TargetList = 432;

// The reference points into guest memory, so writes through it change the instance itself. Most
// uses fetch it anew instead of keeping it across guest calls.
Power08Instance& P8(uint32_t self) { return memory::Ref<Power08Instance>(self); }

// An item of the owner's pack.
int32_t P8PlaySoundNamedAt(X86Context& c, uint32_t owner, uint32_t word) {
  const uint32_t sound = PowerPackSample(c, owner, memory::Load32(word));
  return sound != 0 ? script::kPlaySound(c, sound, owner, 1.0f) : -1;
}

// The fan's opening angle at the level.
double P8FanAngle(X86Context& c, int32_t level) {
  const double a = fpu::Round(c, double(level) * double(kP8AnglePerLevel()));
  return fpu::Round(c, fpu::Round(c, a + double(kP8AngleBase())) - double(kP8One()));
}

// The normal's jitter: (half - a draw) x spread x scale.
double P8Jitter(X86Context& c, uint32_t self, double scale) {
  const double r = PowerInstanceRandom(c, self);
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, double(kP8Half()) - r) * double(kP8Spread())) * scale);
}

}  // namespace

uint32_t Power08::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 8, 0, kP8KeyName, kP8NameB, kP8NameC);
  PowerDescriptor& d = Descriptor(self);
  // The vtable and flags are written after the shared constructor has run, so these values are the
  // ones that stand. Flags 0 to 4 are set here; the rest stay as that constructor leaves them.
  d.vtable = kPower08Vtable;
  d.flags[0] = 1;
  d.flags[1] = 1;
  d.flags[2] = 0;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower08ConstructAt, Power08::Construct, guest::Thiscall);

uint32_t Power08::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  // The owner is checked before memory is taken, so a refusal has nothing to free. A caller sees 0
  // both for a refused owner and for a failed allocation.
  if ((core::kGetStateMask(c, owner) & kP8PlayerHeroBit) == 0) return 0;
  const uint32_t at = core::kOperatorNew(c, sizeof(Power08Instance));
  if (at == 0) return 0;
  // The last two arguments change places on the way, which has no effect here because the
  // constructor ignores both.
  return Power08Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower08CreateInstanceAt, Power08::CreateInstance, guest::Thiscall);

uint32_t Power08::FindAimTarget(X86Context& c, uint32_t, uint32_t owner) {
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  // The mask must be popped again on the way out, or later queries would go on leaving out these
  // objects. That is why the target is kept in a local and returned after the clean-up.
  core::kPushQueryExcludeMask(c, mask);
  const uint32_t t = kFindTargetInRange(c, owner, 0.0f, kP8AimReach(), kP8AimRange(),
                                             memory::Load8(owner + kHeroVariant), 1, 0, 16, 0);
  // Empties the owner's target list after the search; the found target is already held in t.
  math::kReleaseLinks(c, owner + kP8TargetList);
  core::kPopQueryExcludeMask(c);
  return t;
}
GUEST_ROUTINE(kPower08FindAimTargetAt, Power08::FindAimTarget, guest::Thiscall);

uint32_t Power08Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power08Instance& p = P8(self);
  p.base.vtable = kPower08InstanceVtable;
  p.origin = {};
  p.facing = p.edgeA = p.edgeB = p.normal = {};
  p.heldSound = -1;
  p.owner = owner;
  const int32_t len = kPlayOwnerAnimationByName(c, owner, kP8WindUpAlt, kP8WindUp, 1, kP8AnimationBlend(), 0x806, 0);
  const int32_t t = state::GameTick;
  // The three ticks hang on the length of the wind-up. Started at tick 400 with a length of 30,
  // the fan opens at 425, the second animation starts at 430 and the fan is full at 449. The
  // opening thus takes 24 ticks whatever the length.
  P8(self).windUpEndTick = t + len;
  P8(self).startTick = t + len - 5;
  P8(self).fullSpreadTick = t + len + 19;
  P8(self).base.kind = 7;
  return self;
}
GUEST_ROUTINE(kPower08InstanceConstructAt, Power08Instance::Construct, guest::Thiscall);

// Undoes what Update did to the owner: the render object's direction goes back to the default, the
// animation channel is reset and the held sound stops. The shared destructor runs last, after the
// fields needed here have been read.
void Power08Instance::Destruct(X86Context& c, uint32_t self) {
  P8(self).base.vtable = kPower08InstanceVtable;
  const uint32_t owner = P8(self).owner;
  const uint32_t x = memory::Load32(owner + kP8RenderObject);
  // The same two conditions guard the write in Update, so the default is put back just for owners
  // whose direction the fan could have changed.
  if (memory::Load8(owner + kHeroVariant) == 0 && x != 0)
    memory::MoveInGuest(x + kP8RenderDirection, kP8DefaultDirection, 12);
  const uint32_t list = PowerCallSlot(c, owner, kP8ComponentListSlot);
  const uint32_t channel = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(list, kP8FindComponentSlot), list, kP8AnimChannelType);
  if (channel != 0) components::kAnimChannelComponentReset(c, channel);
  // Reached with -1 when the power ends before the held sound began, or when the pack had no
  // sample for it.
  script::kStopSound(c, P8(self).heldSound);
  P8(self).heldSound = -1;
  P8PlaySoundNamedAt(c, owner, kP8EndSound);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower08InstanceDestructAt, Power08Instance::Destruct, guest::Thiscall);

uint32_t Power08Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of the flags asks for the memory to be freed. The returned address is then a mere value
  // and must not be followed.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower08InstanceDeletingDestructorAt, Power08Instance::DeletingDestructor, guest::Thiscall);

void Power08Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t owner = P8(self).owner;
  const bool variant = memory::Load8(owner + kHeroVariant) != 0;
  // The test is for equality, so this block runs on one tick and depends on Update being called on
  // it. By then the fan has been open for five ticks.
  if (state::GameTick == P8(self).windUpEndTick) {
    kPlayOwnerAnimationByName(c, owner, kP8SecondAlt, kP8Second, 1, kP8AnimationBlend(), 0x806, 0);
    P8PlaySoundNamedAt(c, owner, kP8StartSound);
    const uint32_t held = PowerPackSample(c, owner, memory::Load32(kP8HeldSound));
    if (held != 0) {
      // The handle is stored for the destructor, which is what finally stops this sound.
      P8(self).heldSound = script::kPlaySound(c, held, owner, 1.0f);
      script::kHoldSound(c, P8(self).heldSound);
    }
    if (!variant) {
      const uint32_t overlay = PowerPackItem(c, owner, kP8Overlay);
      // The overlay is optional, while the channel component below is attached even if the pack
      // lacks it. The channel byte is read as signed: 0xFF counts as -1 and gives -3, where an
      // unsigned reading would give 253.
      if (overlay != 0) animation::kAnimationPlayerPushBlended(c, owner + kP8AnimationPlayer, overlay, kP8OverlayBlend(), 0x3801);
      components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP8ChannelByte))) - 2,
                                    kP8OverlayBlend(), 0);
    }
  }
  // Before the opening tick the sustain step at the end is skipped too, so letting go during this
  // part of the wind-up does not end the power here.
  if (state::GameTick < P8(self).startTick) return;

  const uint32_t part = PowerCallSlot(c, owner, kP8OwnerRenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP8RenderPartModelSlot);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP8OwnerPositionSlot));
  // Keeps the low 16 bits as a signed angle, so 0xC000 becomes -16384.
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP8OwnerHeadingSlot));
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP8AnimationPlayer, 8,
                            self + offsetof(Power08Instance, origin), 0, 1.0f);
  // The origin must be placed before this and the effects come after, because they read the
  // spread, radius, edges and normal that this step leaves in the instance. The call goes through
  // the vtable, and its result, the opening progress from 0 to 1, becomes the spread.
  P8(self).spread = guest::CallAt<Thiscall, float(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, PowerVirtual(self, kP8FanSlot), self, self + offsetof(Power08Instance, origin),
      self + offsetof(Power08Instance, facing), self + offsetof(Power08Instance, edgeA),
      self + offsetof(Power08Instance, edgeB));
  EmitEffects(c, self);

  const uint32_t x = memory::Load32(owner + kP8RenderObject);
  if (!variant && x != 0) {
    guest::StackFrame frame(c);
    const uint32_t v = frame.Alloc(12), m = frame.Alloc(48), out = frame.Alloc(12);
    camera::kDirectionFromAngle16(c, owner, v);
    // The reversed facing is turned into the render object's own space: the transpose of a
    // rotation is its inverse. The matrix is copied to the frame first, so the object's own one
    // stays as it is.
    memory::Ref<Vec3f>(v) = {-memory::Ref<Vec3f>(v).x, -memory::Ref<Vec3f>(v).y, -memory::Ref<Vec3f>(v).z};
    memory::MoveInGuest(m, x + kP8RenderMatrix, 48);
    math::kMatrix33Transpose(c, m, m);
    math::kTransformVector(c, out, m, v);
    memory::MoveInGuest(x + kP8RenderDirection, out, 12);
  }

  // Counts game ticks, not ticks since the opening. A fan that opened at 425 first hurts at 440,
  // when 15 of 24 ticks have passed and its radius is 0.625 of the full reach.
  if (state::GameTick % kP8DamageEvery == 0) {
    const double angle = P8FanAngle(c, PowerInstanceLevel(c, self));
    guest::StackFrame frame(c);
    const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4);
    memory::Store32(mask, memory::Load32(core::kQueryExcludeMask));
    // Adds one bit to the mask in force instead of replacing it, so what was already excluded
    // stays excluded. The mask is popped before the hits, which then run under the former one.
    memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
    core::kPushQueryExcludeMask(c, mask);
    kP8CollectTargetsInFan(c, owner, self + offsetof(Power08Instance, facing), self + offsetof(Power08Instance, edgeA),
                           self + offsetof(Power08Instance, edgeB), self + offsetof(Power08Instance, normal),
                           P8(self).radius, float(angle), 0, 18, list);
    core::kPopQueryExcludeMask(c);
    // The next link is read after the hit, so the nodes have to stay intact until the whole list
    // is released below.
    for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
      guest::CallAt<Thiscall, void(uint32_t, int32_t, uint32_t)>(c, PowerVirtual(self, kP8HitSlot), self, 2,
                                                                  memory::Load32(node + 12));
    }
    math::kReleaseLinks(c, list);
  }
  // Nothing reads the instance after this call, which decides whether the power goes on; new
  // per-tick work belongs above it.
  kUpdateSustained(c, self, kP8MinimumTicks);
}
GUEST_ROUTINE(kPower08InstanceUpdateAt, Power08Instance::Update, guest::Thiscall);

// Recomputes the whole fan for the current tick and returns the progress. It writes facing and
// edges through the addresses it is given but reads them back from the instance, so a caller has
// to pass the instance's own fields, as Update does.
float Power08Instance::UpdateFan(X86Context& c, uint32_t self, uint32_t, uint32_t facing, uint32_t edgeA,
                                 uint32_t edgeB) {
  Power08Instance& p = P8(self);
  const int32_t tick = state::GameTick;
  // Twelve ticks after the opening gives 12 / 24 = 0.5, and from the full tick on the value stays
  // at one. Update does not call this before the start tick, so the quotient is not negative
  // there.
  const double progress =
      tick < p.fullSpreadTick
          ? fpu::Round(c, double(tick - p.startTick) / double(p.fullSpreadTick - p.startTick))
          : double(kP8One());
  const int32_t level = PowerInstanceLevel(c, self);
  // Level 1 gets the base reach alone, and each further level adds the same amount.
  const double reach =
      fpu::Round(c, fpu::Round(c, double(level - 1) * double(kP8StepsPerSecond())) + double(kP8BaseReach()));
  P8(self).radius = float(fpu::Round(c, reach * progress));
  camera::kDirectionFromAngle16(c, P8(self).owner, facing);
  kMakeFanEdges(c, float(P8FanAngle(c, level)), facing, edgeA, edgeB);
  const Vec3f a = P8(self).edgeA, f = P8(self).facing;
  auto cross = [&](double p1, double q1, double p2, double q2) {
    return float(fpu::Round(c, fpu::Round(c, p1 * q1) - fpu::Round(c, p2 * q2)));
  };
  // The cross product of edge A and the facing stands upright on the fan. Its length depends on
  // the angle between them, so it is normalized: edge (0.5, 0.87, 0) with facing (0, 1, 0) gives
  // (0, 0, 0.5), which becomes (0, 0, 1).
  P8(self).normal = {cross(a.y, f.z, a.z, f.y), cross(a.z, f.x, a.x, f.z), cross(a.x, f.y, a.y, f.x)};
  guest::StackFrame frame(c);
  math::kVec3fNormalize(c, self + offsetof(Power08Instance, normal), frame.Alloc(12));
  return float(progress);
}
GUEST_ROUTINE(kPower08InstanceUpdateFanAt, Power08Instance::UpdateFan, guest::Thiscall);
// The same body answers at a second guest address, so a change to it affects callers of both.
GUEST_ROUTINE(kPower08InstanceUpdateFanSecondAt, Power08Instance::UpdateFan, guest::Thiscall);

void Power08Instance::HitTarget(X86Context& c, uint32_t self, int32_t, uint32_t target) {
  if (target == 0 || (core::kGetStateMask(c, target) & kP8PlayerHeroBit) != 0) return;
  const uint32_t descriptor = P8(self).base.descriptor;
  const uint32_t stats = descriptor + offsetof(PowerDescriptor, stats);
  const double low = kScaledValue(c, self);
  const double high = fpu::Round(c, low + double(kStatTableGetNamed06(c, stats, PowerInstanceLevel(c, self))));
  const double chance = kStatTableGetNamed09(c, stats, PowerInstanceLevel(c, self));
  const uint32_t kind = PowerInstanceRandom(c, self) < chance ? 0x50080u : 0x10080u;
  // The proc is tried before the damage is applied, so it meets the target as it was before this
  // hit.
  mainloop::kTryHeroPowerProc(c, target, P8(self).owner, descriptor + offsetof(PowerDescriptor, keyName));
  mainloop::kApplyDamage(c, target, P8(self).owner, float(low), float(high), kind, 0, 0, 0, 0);
}
GUEST_ROUTINE(kPower08InstanceHitTargetAt, Power08Instance::HitTarget, guest::Thiscall);

// Fills both buffers: a velocity along the facing and a point inside the part of the fan opened so
// far. The draws come in a fixed order, speed, mix of edges, distance, jitter; reordering them
// would give other points from the same random sequence.
void Power08Instance::RandomPointInFan(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity) {
  const double t = fpu::Round(c, PowerInstanceRandom(c, self) * double(kP8SpeedScale()));
  // The speed factor never falls below one: a product of 0.4 becomes 1, while 2.5 stays.
  const double s = t >= 1.0 ? t : double(kP8One());
  memory::Ref<Vec3f>(velocity) = PowerScaled(c, P8(self).facing, s);
  const double a = PowerInstanceRandom(c, self);
  const double r = PowerInstanceRandom(c, self);
  const double u = fpu::Round(c, r * double(P8(self).spread));
  // The distance u is shared out between the two edges. With a = 0.25, r = 0.5 and a spread of 1,
  // u is 0.5, edge A weighs 0.125 and edge B 0.375. While the fan opens, the spread and the radius
  // both shrink the distance.
  const double ua = fpu::Round(c, u * a);
  const double ub = fpu::Round(c, u * fpu::Round(c, double(kP8One()) - a));
  const Power08Instance& p = P8(self);
  auto along = [&](float ea, float eb) {
    return fpu::Round(c, fpu::Round(c, fpu::Round(c, ua * ea) + fpu::Round(c, ub * eb)) * double(p.radius));
  };
  Vec3f q = {float(fpu::Round(c, double(p.origin.x) + along(p.edgeA.x, p.edgeB.x))),
             float(fpu::Round(c, double(p.origin.y) + along(p.edgeA.y, p.edgeB.y))),
             float(fpu::Round(c, double(p.origin.z) + along(p.edgeA.z, p.edgeB.z)))};
  // The jitter grows with u, so the cloud is thin at the origin and thicker further out.
  const double j = P8Jitter(c, self, fpu::Round(c, u * double(kP8StepsPerSecond())));
  memory::Ref<Vec3f>(point) = PowerAddScaled(c, q, P8(self).normal, j);
}
GUEST_ROUTINE(kPower08InstanceRandomPointInFanAt, Power08Instance::RandomPointInFan, guest::Thiscall);

// Draws once for each of four templates, so a call may emit none or up to four. The point and
// velocity belong to the caller and are replaced after each emission, so the next spark appears
// elsewhere; a caller that needs its own values again must refill them.
void Power08Instance::EmitSparks(X86Context& c, uint32_t self, uint32_t point, uint32_t velocity) {
  struct Chance {
    float chance;
    uint32_t templateAt;
    bool farOnly;
  };
  const Chance chances[4] = {{kP8SparkChanceA(), kP8SparkA, false},
                             {kP8SparkChanceB(), kP8SparkB, false},
                             {kP8SparkChanceC(), kP8SparkC, true},
                             {kP8SparkChanceD(), kP8SparkD, false}};
  for (const Chance& k : chances) {
    if (!(PowerInstanceRandom(c, self) < double(k.chance))) continue;
    if (k.farOnly) {
      guest::StackFrame frame(c);
      const uint32_t d = frame.Alloc(12);
      const Vec3f& q = memory::Ref<Vec3f>(point);
      const Vec3f& o = P8(self).origin;
      memory::Ref<Vec3f>(d) = {float(fpu::Round(c, double(q.x) - o.x)), float(fpu::Round(c, double(q.y) - o.y)),
                               float(fpu::Round(c, double(q.z) - o.z))};
      // The third template is kept for points further from the origin than this limit. Its chance
      // has been drawn by then, so a rejected point still uses up a draw.
      if (!(core::kVec3fLength(c, d) > double(kP8FarSpark()))) continue;
    }
    script::kEmit(c, k.templateAt, point, velocity, 0.0f);
    RandomPointInFan(c, self, point, velocity);
  }
}
GUEST_ROUTINE(kPower08InstanceEmitSparksAt, Power08Instance::EmitSparks, guest::Thiscall);

void Power08Instance::EmitEffects(X86Context& c, uint32_t self) {
  const int32_t n = 30 * PowerInstanceLevel(c, self);
  const double w = fpu::Round(c, double(P8(self).spread) * double(kP8StepsPerSecond()));
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), velocity = frame.Alloc(12), slow = frame.Alloc(12),
                 offset = frame.Alloc(12), dir = frame.Alloc(12);
  RandomPointInFan(c, self, point, velocity);

  // While the fan is opening, some ticks mark its rim with sparks at the tips of both edges and of
  // the middle. Once it is full the first test fails and no random number is drawn.
  if (double(P8(self).spread) < double(kP8One()) && PowerInstanceRandom(c, self) < double(kP8EdgeChance())) {
    for (uint32_t field : {uint32_t(offsetof(Power08Instance, edgeA)), uint32_t(offsetof(Power08Instance, facing)),
                           uint32_t(offsetof(Power08Instance, edgeB))}) {
      const Vec3f edge = PowerAddScaled(c, P8(self).origin, memory::Ref<Vec3f>(self + field), P8(self).radius);
      const double j = P8Jitter(c, self, w);
      memory::Ref<Vec3f>(point) = PowerAddScaled(c, edge, P8(self).normal, j);
      EmitSparks(c, self, point, velocity);
    }
  }

  // The constant that serves as the rim's chance is used here as a slowing factor, so changing it
  // affects both. The velocity is the one the rim sparks left behind, if they ran.
  memory::Ref<Vec3f>(slow) = PowerScaled(c, memory::Ref<Vec3f>(velocity), double(kP8EdgeChance()));
  for (int i = 0; i < 4; ++i) {
    kRandomInUnitSphere(c, self, offset);
    const double s = fpu::Round(c, double(kP8PuffReach()) * PowerInstanceRandom(c, self));
    const Vec3f o = PowerScaled(c, memory::Ref<Vec3f>(offset), s);
    Vec3f q = PowerAddScaled(c, P8(self).origin, o, 1.0);
    const Vec3f& f = P8(self).facing;
    const double dot = fpu::Round(
        c, fpu::Round(c, fpu::Round(c, double(o.x) * f.x) + fpu::Round(c, double(o.y) * f.y)) +
               fpu::Round(c, double(o.z) * f.z));
    // A negative product means the puff lies behind the origin. Subtracting the scaled offset
    // moves it forward: with a factor of 2, an offset of (0, -3, 0) ends up as (0, 3, 0).
    if (dot < 0.0) {
      const Vec3f back = PowerScaled(c, o, double(kP8Spread()));
      q = {float(fpu::Round(c, double(q.x) - back.x)), float(fpu::Round(c, double(q.y) - back.y)),
           float(fpu::Round(c, double(q.z) - back.z))};
    }
    memory::Ref<Vec3f>(point) = q;
    if (PowerInstanceRandom(c, self) < double(kP8FastPuffChance()))
      script::kEmit(c, kP8PuffFast, point, velocity, 0.0f);
    else
      script::kEmit(c, kP8PuffSlow, point, slow, 0.0f);
  }

  const double extra =
      fpu::Round(c, fpu::Round(c, PowerInstanceRandom(c, self) * double(kP8ExtraSparks())) * P8(self).spread);
  // Counts attempts, not sparks, since EmitSparks draws its own chances in each round. Level 2
  // makes 60 attempts from the first tick on; only the extra part grows with the spread.
  const int32_t count = n + fpu::Truncate(extra);
  for (int32_t i = 0; i < count; ++i) {
    RandomPointInFan(c, self, point, velocity);
    EmitSparks(c, self, point, velocity);
  }

  if (memory::Load8(P8(self).owner + kHeroVariant) == 0 && PowerInstanceRandom(c, self) < double(kP8DustChance())) {
    RandomPointInFan(c, self, point, velocity);
    Vec3f& q = memory::Ref<Vec3f>(point);
    const double floor = core::kFloorHeightAtSimple(c, memory::Load32(kP8LevelStructure), q.x, q.y, q.z, kP8FloorProbe());
    // The point is set a fixed height above the floor beneath it, so the trail starts at the
    // ground even if the fan is high up.
    memory::Ref<Vec3f>(point).z = float(fpu::Round(c, floor + double(kP8Spread())));
    memory::Ref<Vec3f>(dir) = PowerScaled(c, P8(self).facing, double(kP8SpeedScale()));
    EmitDustTrail(c, P8(self).owner, point, dir);
  }
}
GUEST_ROUTINE(kPower08InstanceEmitEffectsAt, Power08Instance::EmitEffects, guest::Thiscall);

// Lays a short row of particles along the floor. It walks the caller's point forward and leaves it
// changed, while the direction is normalized in a copy. The first parameter is not used.
void EmitDustTrail(X86Context& c, uint32_t, uint32_t point, uint32_t direction) {
  const double r0 = camera::kRandomFloat(c);
  // The count is cut down to a whole number: a draw of 0.5 with a factor of 1.5 gives 2.25 and so
  // two particles.
  const int32_t count =
      fpu::Truncate(fpu::Round(c, fpu::Round(c, r0 + double(kP8One())) * double(kP8DustStep())));
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), v = frame.Alloc(12);
  memory::Ref<Vec3f>(d) = memory::Ref<Vec3f>(direction);
  math::kVec3fNormalize(c, d, frame.Alloc(12));
  for (int32_t i = 0; i < count; ++i) {
    const double r = camera::kRandomFloat(c);
    const double s = fpu::Round(c, double(kP8One()) - fpu::Round(c, r * double(kP8Half())));
    memory::Ref<Vec3f>(v) = PowerScaled(c, memory::Ref<Vec3f>(d), s);
    const Vec3f q = memory::Ref<Vec3f>(point);
    const double floor = core::kFloorHeightAtSimple(c, memory::Load32(kP8LevelStructure), q.x, q.y, q.z, kP8FloorProbe());
    memory::Ref<Vec3f>(point).z = float(fpu::Round(c, floor + double(kP8Spread())));
    // The template is chosen from the point, so the height must be corrected to the floor first.
    script::kEmit(c, components::kChooseImpactParticleTemplate(c, point), point, v, 0.0f);
    const double step = fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP8DustStep()));
    double x, y, z;
    // Draws again until the triple lies in the unit ball, which avoids favouring the corners of
    // the cube: (0.9, 0.9, 0) has a squared length of 1.62 and is thrown away.
    do {
      x = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP8Spread())) - double(kP8One()));
      y = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP8Spread())) - double(kP8One()));
      z = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP8Spread())) - double(kP8One()));
    } while (fpu::Round(c, fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)) + fpu::Round(c, z * z)) >
             double(kP8One()));
    const Vec3f moved = PowerAddScaled(c, memory::Ref<Vec3f>(point), memory::Ref<Vec3f>(d), step);
    const Vec3f ball = {float(x), float(y), float(z)};
    // The next round starts from this shifted point, so the sideways jitter adds up along the row,
    // while the height is taken from the floor again before the next particle.
    memory::Ref<Vec3f>(point) = PowerAddScaled(c, moved, ball, double(kP8DustJitter()));
  }
}
GUEST_ROUTINE(kEmitDustTrailAt, EmitDustTrail, guest::Cdecl);

}  // namespace powers
