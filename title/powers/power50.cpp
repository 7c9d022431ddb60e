// Power 50 of hero 4: the dash between targets. The wind-up picks up to ten targets ahead of
// the hero that the floor does not hide; each strike step dashes to the next living target
// (short of it), strikes it with one of five animations and waits; with a single target the
// strikes alternate with random hops. At the end the hero is put back where the use began.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/hero/view_planes.h"
#include "title/powers/power50.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// These three names are passed on as addresses. The names on the next line are addresses of words
// that hold the name, so they go through Load32 first.
constexpr uint32_t kP50KeyName = 0x1BB4B8, kP50NameB = 0x1C01B8, kP50NameC = 0x1C01C8;
// kP50StrikeNames is the first of five words 4 bytes apart, 0x1E4864 to 0x1E4874. The wind-up word
// follows directly at 0x1E4878, so index 5 would already play the wind-up.
constexpr uint32_t kP50DashSoundName = 0x1E487C, kP50WindUpName = 0x1E4878, kP50StrikeNames = 0x1E4864;
constexpr uint32_t kP50DashTrail = 0x44E190;
constexpr uint32_t kP50FloorPatches = 0x2AFD54, kP50PlayerCount = 0x2C2F8C;
// The one character of the first type that the factory built; never a target.
constexpr uint32_t kP50SpareCharacter = 0x453A3C;
// Each constant carries only an address; calling it reads the float there.
constexpr guest::ImageConstant<float, 0x1B4994> kP50RangeScale;
constexpr guest::ImageConstant<float, 0x1C0118> kP50LeastRange;
constexpr guest::ImageConstant<float, 0x1B47FC> kP50Level;
constexpr guest::ImageConstant<float, 0x1B3E48> kP50EyeHeight;
constexpr guest::ImageConstant<float, 0x1B4990> kP50AimFraction;
constexpr guest::ImageConstant<float, 0x1B58D0> kP50Blend;
constexpr guest::ImageConstant<float, 0x1B4948> kP50StepScale;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP50TrailWidth;
constexpr guest::ImageConstant<float, 0x1B4984> kP50FullTurn;
constexpr guest::ImageConstant<float, 0x1B7B44> kP50RadiansToAngle;
constexpr guest::ImageConstant<float, 0x1B4944> kP50Spread;
constexpr guest::ImageConstant<float, 0x1B3D70> kP50Offset;
constexpr guest::ImageConstant<float, 0x1B4B3C> kP50HopLength;

struct P50Trail {
  uint32_t nodeA, nodeB, word, red, green, blue;
};
constexpr P50Trail kP50Trails[4] = {
    {4, 6, 2500, 64, 15, 15}, {5, 7, 2500, 64, 15, 15}, {6, 2, 1250, 102, 102, 0}, {7, 3, 1250, 102, 102, 0}};
// Goes into the low word of the shared query exclusion mask while WindUp casts; the high word is 0
// for that time.
constexpr uint32_t kP50MaskLow = 0x40820200;
// The two extra bits are not set in the base kind, so adding each at most once acts like an OR:
// 0x08000020 + 0x100 + 0x800 = 0x08000920.
constexpr uint32_t kP50Kind = 0x08000020, kP50ChanceBit = 0x100, kP50CriticalBit = 0x800;
constexpr uint32_t kP50Tint = 0x64323232;
// A wait of 19 puts the next step 20 updates after the strike, because the update that finds 0 is
// the one that acts. kP50MostTargets must equal the length of the targets array in the instance.
constexpr int32_t kP50StrikeWait = 19, kP50HopWait = 9, kP50MostTargets = 10, kP50TrailLife = 30;
// The first is tested on the upper half of the 64-bit state mask, once, when targets are picked.
// The second is tested on the lower half each time a strike looks for its target, so a target can
// drop out later.
constexpr uint32_t kP50HighExcluded = 0x80, kP50LowUnusable = 0x800000;
// Byte offset in the hero object, set only while a strike's dash is being moved.
constexpr uint32_t kP50DashFlag = 985;
// Indices into virtual tables, 4 bytes per slot. All are slots of game objects except
// kP50TintSlot, which belongs to the render part that slot 38 returns.
constexpr uint32_t kP50MoveSlot = 0, kP50PositionSlot = 1, kP50TurnSlot = 2, kP50HeadingSlot = 3, kP50RadiusSlot = 5,
                   kP50HeightSlot = 7, kP50RenderPartSlot = 38, kP50TintSlot = 10;
constexpr int32_t kP50WindUp = 0, kP50Striking = 1, kP50Finishing = 2;

Power50Instance& P50(uint32_t self) { return memory::Ref<Power50Instance>(self); }
// Gives the guest address of a handle, not its value, since the handle routines work on the
// address. Index 9 lies at +116.
uint32_t P50Handle(uint32_t self, int32_t i) { return self + offsetof(Power50Instance, targets) + 4 * uint32_t(i); }
uint32_t P50PositionOf(X86Context& c, uint32_t o) { return PowerCallSlot(c, o, kP50PositionSlot); }
Vec3f P50Position(X86Context& c, uint32_t o) { return memory::Ref<Vec3f>(P50PositionOf(c, o)); }
// The object a target handle names, or 0.
uint32_t P50Target(X86Context& c, uint32_t self, int32_t i) {
  // Callers may pass an index that is not valid yet, such as -1 before the first strike; it reads
  // as no target and touches no memory.
  if (i < 0 || i >= kP50MostTargets) return 0;
  if (components::kObjectHandleDiffers(c, P50Handle(self, i), 0) == 0) return 0;
  return core::kObjectHandleGet(c, P50Handle(self, i));
}

}  // namespace

// The base constructor runs first, and the vtable and the flags are then set over what it left.
uint32_t Power50::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 50, 4, kP50KeyName, kP50NameB, kP50NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower50Vtable;
  d.flags[3] = 1;
  d.flags[0] = d.flags[1] = d.flags[2] = d.flags[4] = d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower50ConstructAt, Power50::Construct, guest::Thiscall);

// Returns 0 when the allocation fails. The constructor takes the arguments in the reverse order,
// so heading and position come first there.
uint32_t Power50::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power50Instance));
  if (at == 0) return 0;
  return Power50Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower50CreateInstanceAt, Power50::CreateInstance, guest::Thiscall);

// Sets the state that the first updates rely on. The two unnamed arguments are the heading and the
// position, which are not used here.
uint32_t Power50Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power50Instance& p = P50(self);
  p.base.vtable = kPower50InstanceVtable;
  p.phase = kP50WindUp;
  // Zero tells WindUp that its one-time part has not run yet.
  p.windUpEnd = 0;
  p.wait = 0;
  p.mostStrikes = 0;
  p.targetCount = 0;
  p.strikes = 0;
  // NextTarget steps forward before it looks, so -1 makes the first strike start at target 0.
  p.current = -1;
  // With a single target a set hop means the last step was a hop, so the first step is a strike.
  p.hop = 1;
  // All ten handles are made ready, even those that stay empty, because Destruct destroys all ten.
  for (int32_t i = 0; i < kP50MostTargets; ++i) math::kObjectHandleInit(c, P50Handle(self, i));
  P50(self).lastDash = {};
  P50(self).animation = 0;
  // The return point is read from the hero itself, before any dash has moved it.
  P50(self).start = P50Position(c, hero);
  const uint32_t pack = PowerOwnerPack(hero);
  // Looked up once and kept, as each dash, each hop and the return play the same sample.
  P50(self).dashSound = core::FindExpectedSample(c, "powers", pack, memory::Load32(kP50DashSoundName));
  return self;
}
GUEST_ROUTINE(kPower50InstanceConstructAt, Power50Instance::Construct, guest::Thiscall);

// Undoes Construct backwards: own vtable, handles from the last to the first, then the base part.
void Power50Instance::Destruct(X86Context& c, uint32_t self) {
  P50(self).base.vtable = kPower50InstanceVtable;
  for (int32_t i = kP50MostTargets - 1; i >= 0; --i) math::kObjectHandleDestroy(c, P50Handle(self, i));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower50InstanceDestructAt, Power50Instance::Destruct, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then only a
// value and must not be read through.
uint32_t Power50Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower50InstanceDeletingDestructorAt, Power50Instance::DeletingDestructor, guest::Thiscall);

// Runs one phase per call, so a phase set by a step first takes effect on the next update. A phase
// outside 0 to 2 ends the power.
void Power50Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P50(self).phase) {
    case kP50WindUp:
      WindUp(c, self);
      break;
    case kP50Striking:
      StrikeStep(c, self);
      break;
    case kP50Finishing:
      Finish(c, self);
      break;
    default:
      PowerEnd(c, self);
      break;
  }
}
GUEST_ROUTINE(kPower50InstanceUpdateAt, Power50Instance::Update, guest::Thiscall);

// The first call picks the targets, starts the animation and sets windUpEnd. Later calls only turn
// the hero to the first target and compare the tick, so the targets are not picked again during
// the wind-up.
void Power50Instance::WindUp(X86Context& c, uint32_t self) {
  if (P50(self).targetCount != 0) FaceTarget(c, self, 0);
  if (P50(self).windUpEnd != 0) {
    if (state::GameTick >= P50(self).windUpEnd) P50(self).phase = kP50Striking;
    return;
  }
  const uint32_t hero = P50(self).base.owner;
  const uint32_t stats = P50(self).base.descriptor + offsetof(PowerDescriptor, stats);
  guest::StackFrame frame(c);
  // The called routines take guest addresses, so the list head and the vectors live in a guest
  // stack frame. The list head starts at 0, an empty list.
  const uint32_t list = frame.Alloc(4), d = frame.Alloc(12), n = frame.Alloc(12);
  memory::Store32(list, 0);

  // The exclusion mask is global and shared with other queries. It is saved here and restored
  // right after the cast; a return added in between would leave this power's mask in force.
  const uint32_t savedLow = memory::Load32(core::kQueryExcludeMask);
  const uint32_t savedHigh = memory::Load32(core::kQueryExcludeMask + 4);
  memory::Store32(core::kQueryExcludeMask, kP50MaskLow);
  memory::Store32(core::kQueryExcludeMask + 4, 0);
  // Stat for the effective level times the scale, but not below the least range. With a scale of 2
  // and a least range of 30, a stat of 20 gives 40 and a stat of 10 gives 30 instead of 20.
  double range = fpu::Round(
      c, double(kStatTableGetNamed00(c, stats, mainloop::kEffectivePowerLevel(c, P50(self).base.level))) * kP50RangeScale());
  if (kP50LeastRange() > range) range = kP50LeastRange();
  const Vec3f at = P50Position(c, hero);
  components::kCastRayAtObjects(c, at.x, at.y, at.z, PowerCallSlot(c, hero, kP50HeadingSlot), float(range), kP50Level(), 0, 16,
                       list, 0, 0.0f, 1, 0, 0);
  memory::Store32(core::kQueryExcludeMask, savedLow);
  memory::Store32(core::kQueryExcludeMask + 4, savedHigh);
  P50(self).mostStrikes =
      fpu::Truncate(double(kStatTableGetNamed05(c, stats, mainloop::kEffectivePowerLevel(c, P50(self).base.level))));

  Vec3f eye = P50Position(c, hero);
  eye.z = float(fpu::Round(c, double(eye.z) + kP50EyeHeight()));
  // In a list node the first word is the next node and the word at +12 is the object.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t t = memory::Load32(node + 12);
    // Aims at a fraction of the target's height, capped at the eye height. With fraction 0.5 and
    // eye height 6, a height of 4 is aimed at 2 above the base, a height of 20 at 6 and not 10.
    double lift = fpu::Round(c, double(kP50AimFraction()) * PowerCallSlotFloat(c, t, kP50HeightSlot));
    if (lift > kP50EyeHeight()) lift = kP50EyeHeight();
    Vec3f aim = P50Position(c, t);
    aim.z = float(fpu::Round(c, double(aim.z) + lift));
    memory::Ref<Vec3f>(d) = PowerDifference(c, aim, eye);
    memory::Ref<Vec3f>(n) = memory::Ref<Vec3f>(d);
    math::kVec3fNormalize(c, n, frame.Alloc(12));
    const Vec3f u = memory::Ref<Vec3f>(n);
    const float length = float(core::kVec3fLength(c, d));
    const double f = scene::kRaycastFloorPatches(c, memory::Load32(kP50FloorPatches), eye.x, eye.y, eye.z, u.x, u.y, u.z,
                                             length, 7);
    // The floor hides the target only if it is hit before the target's body begins. At distance 5
    // and radius 0.5 a hit at 4.5 hides it, while one at 4.6 or a negative result, no hit, does
    // not.
    const double clear = fpu::Round(c, double(float(core::kVec3fLength(c, d))) - PowerCallSlotFloat(c, t, kP50RadiusSlot));
    // The condition is negated as a whole, so a NaN floor distance also skips the target.
    if (!(f < 0.0 || f > clear)) continue;
    if (t == memory::Load32(kP50SpareCharacter)) continue;
    if ((uint32_t(core::kGetStateMask(c, t) >> 32) & kP50HighExcluded) != 0) continue;
    // Rejected objects never reach this line, so the handles fill without gaps from index 0 and in
    // list order. The count goes up after the store, and the break at ten keeps the index at 9 or
    // less.
    math::kObjectHandleSet(c, P50Handle(self, P50(self).targetCount), t);
    P50(self).targetCount += 1;
    if (P50(self).targetCount > kP50MostTargets - 1) break;
  }

  const uint32_t name = memory::Load32(kP50WindUpName);
  int32_t frames =
      kPlayOwnerAnimationByName(c, hero, name, name, 1, kP50Blend(), 0x802, self + offsetof(Power50Instance, animation));
  if (frames < 0) frames = 0;  // no animation: the wind-up is over at once
  // The phase still changes on a later update: even with 0 frames the next call is the one that
  // sees the tick reached.
  P50(self).windUpEnd = state::GameTick + frames;
  AttachLimbTrails(c, self);
  // The walk reads the nodes up to here. Its early exits are only continue and break, so the
  // release is reached on each path once the list is filled.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower50InstanceWindUpAt, Power50Instance::WindUp, guest::Thiscall);

// One update of the strike phase. It tests in this order: no targets at all, still waiting,
// strikes used up or no usable target, hop or strike. Only the last of these moves the hero.
void Power50Instance::StrikeStep(X86Context& c, uint32_t self) {
  const uint32_t hero = P50(self).base.owner;
  // The count does not shrink after the wind-up, so 0 means that nothing was picked. The cost is
  // given back, and with no strike made Finish leaves the hero where it is.
  if (P50(self).targetCount == 0) {
    P50(self).phase = kP50Finishing;
    kRefundEnergy(c, self);
    return;
  }
  if (P50(self).wait > 0) {
    FaceTarget(c, self, P50(self).current);
    // The wait drops by one per update, so the equality holds once per move. With a single target
    // hop is 0 after a strike and 1 after a random hop, which matches the full wait and draws the
    // trail on the first waiting update.
    if (P50(self).wait == (P50(self).hop != 0 ? kP50HopWait : kP50StrikeWait))
      components::kEmitEffectTrail(c, kP50DashTrail, hero, self + offsetof(Power50Instance, lastDash), P50PositionOf(c, hero));
    P50(self).wait -= 1;
    return;
  }
  AttachLimbTrails(c, self);
  // NextTarget moves current, so the order matters: once the strikes are used up it is not called
  // and current stays on the last target.
  if (P50(self).strikes >= P50(self).mostStrikes || NextTarget(c, self) == 0) {
    P50(self).phase = kP50Finishing;
    return;
  }
  // A hop sets the flag and leaves without counting as a strike; the next step clears the flag and
  // goes on to strike. More than one target skips this block.
  if (P50(self).targetCount == 1) {
    if (P50(self).hop == 0) {
      RandomHop(c, self);
      P50(self).wait = kP50HopWait;
      P50(self).hop = 1;
      return;
    }
    P50(self).hop = 0;
  }

  // NextTarget has just found this target present and usable, so it is not tested for 0 again.
  const uint32_t t = P50Target(c, self, P50(self).current);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  memory::Ref<Vec3f>(d) = PowerDifference(c, P50Position(c, t), P50Position(c, hero));
  const double length = double(float(core::kVec3fLength(c, d)));
  const Vec3f n = PowerScaled(c, memory::Ref<Vec3f>(d), fpu::Round(c, 1.0 / length));
  // Distance the hero may cover until the two bodies touch. Length 10 with radii 0.5 and 1.5 gives
  // 8, and a step scale of 0.5 makes the step 4. If the bodies overlap, the value is negative and
  // the step points away from the target.
  const double reach = fpu::Round(
      c, length - fpu::Round(c, PowerCallSlotFloat(c, t, kP50RadiusSlot) + PowerCallSlotFloat(c, hero, kP50RadiusSlot)));
  FaceTarget(c, self, P50(self).current);
  // Must be read before the move, as the trail drawn during the wait starts here.
  P50(self).lastDash = P50Position(c, hero);
  memory::Ref<Vec3f>(d) = PowerScaled(c, PowerScaled(c, n, reach), kP50StepScale());
  // The flag covers just this one call. RandomHop moves the hero without it, which is how the two
  // moves differ.
  memory::Store8(hero + kP50DashFlag, 1);
  const uint32_t m = core::kMoveWithCollision(c, hero, d, 0, 1, 0, 0);
  memory::Store8(hero + kP50DashFlag, 0);
  script::kPlaySound(c, P50(self).dashSound, hero, 1.0f);
  // Counted before the result of the move is looked at: a dash that returns 1 uses up a strike and
  // waits like the others, but plays no animation and does no damage.
  P50(self).strikes += 1;
  P50(self).wait = kP50StrikeWait;
  if (m == 1) return;

  const uint32_t descriptor = P50(self).base.descriptor;
  const uint32_t stats = descriptor + offsetof(PowerDescriptor, stats);
  const float s = kScaledValue(c, self);
  uint32_t kind = kP50Kind;
  if (mainloop::kRollHeroPowerChance(c, hero, descriptor + offsetof(PowerDescriptor, keyName)) != 0) kind += kP50ChanceBit;
  // Critical only if the stat is strictly above the draw: a stat of 0.5 passes with 0.25 and fails
  // with 0.5.
  if (kStatTableGetNamed11(c, stats, mainloop::kEffectivePowerLevel(c, P50(self).base.level)) >
      kRandomFloat(c, self))
    kind += kP50CriticalBit;
  // One step of a linear congruential generator; the 32-bit overflow is part of it. The choice
  // uses the high half because the low bits of such a generator repeat quickly. From state 1 the
  // next is 1015568748, its high half 15496, and 15496 % 5 picks animation 1.
  P50(self).base.random = P50(self).base.random * 1664525u + 1013904223u;
  const uint32_t k = (P50(self).base.random >> 16) % 5;
  kPlayOwnerAnimationByName(c, hero, memory::Load32(kP50StrikeNames), memory::Load32(kP50StrikeNames + 4 * k), 1,
                           kP50Blend(), 0x802, 0);
  mainloop::kApplyDamage(c, t, hero, s, s, kind, 0, 0, 0, 0);
  mainloop::kTryHeroPowerProc(c, t, hero, descriptor + offsetof(PowerDescriptor, keyName));
}
GUEST_ROUTINE(kPower50InstanceStrikeStepAt, Power50Instance::StrikeStep, guest::Thiscall);

// Moves current to the next usable target and returns 1, or returns 0 if there is none. With two
// targets, the second unusable and current 0, it tries 1, reaches 2, wraps to 0 and returns 1.
uint8_t Power50Instance::NextTarget(X86Context& c, uint32_t self) {
  Power50Instance& p = P50(self);
  if (p.targetCount == 0) return 0;
  bool wrapped = false;
  const auto wrap = [&] {
    // One wrap per call is the limit; without it a list of only unusable targets would loop for
    // ever.
    if (!wrapped && p.strikes < p.mostStrikes && p.current == p.targetCount) {
      p.current = 0;
      wrapped = true;
    }
  };
  p.current += 1;
  wrap();
  while (p.current >= 0 && p.current < p.targetCount) {
    const uint32_t t = P50Target(c, self, p.current);
    if (t != 0 && (uint32_t(core::kGetStateMask(c, t)) & kP50LowUnusable) == 0) return 1;
    p.current += 1;
    wrap();
  }
  return 0;
}
GUEST_ROUTINE(kPower50InstanceNextTargetAt, Power50Instance::NextTarget, guest::Thiscall);

// Turns the hero toward a target. An empty handle or an index out of range leaves the heading
// alone.
void Power50Instance::FaceTarget(X86Context& c, uint32_t self, int32_t index) {
  const uint32_t t = P50Target(c, self, index);
  if (t == 0) return;
  const uint32_t hero = P50(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t n = frame.Alloc(12);
  memory::Ref<Vec3f>(n) = PowerDifference(c, P50Position(c, t), P50Position(c, hero));
  math::kVec3fNormalize(c, n, frame.Alloc(12));
  const Vec3f u = memory::Ref<Vec3f>(n);
  // acos only covers half a turn, so the sign of y picks the side. Along -y acos gives 1.57, and
  // the full turn less that value is the angle; the factor then converts it and the fraction is
  // cut off.
  double a = std::acos(double(u.x));
  if (u.y < 0.0f) a = fpu::Round(c, double(kP50FullTurn()) - a);
  const int32_t heading = fpu::Truncate(fpu::Round(c, a * kP50RadiansToAngle()));
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(hero, kP50TurnSlot), hero, heading);
}
GUEST_ROUTINE(kPower50InstanceFaceTargetAt, Power50Instance::FaceTarget, guest::Thiscall);

void Power50Instance::RandomHop(X86Context& c, uint32_t self) {
  const uint32_t hero = P50(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12), mask = frame.Alloc(4);
  float r[3];
  // Three draws per hop, in the order x, y, z. Spread 2 and offset 1 map a draw of 0.75 to 0.5 and
  // a draw of 0.5 to 0. The z draw is dropped below but still uses up a number.
  for (float& x : r)
    x = float(fpu::Round(c, fpu::Round(c, double(kP50Spread()) * camera::kRandomFloat(c)) - kP50Offset()));
  memory::Ref<Vec3f>(v) = {r[0], r[1], r[2]};
  math::kVec3fNormalize(c, v, frame.Alloc(12));
  // Dropping z shortens the vector, so it is normalised again. From (0.5, 0, 0.8) only 0.53 would
  // remain in x, and the hop would be about half as long.
  memory::Ref<Vec3f>(v).z = 0.0f;
  math::kVec3fNormalize(c, v, frame.Alloc(12));
  memory::Ref<Vec3f>(v) = PowerScaled(c, PowerScaled(c, memory::Ref<Vec3f>(v), kP50HopLength()), kP50StepScale());
  memory::Store32(mask, 0);
  // Only with two or more players, and before the move, since v is the step that is moved.
  if (int32_t(memory::Load32(kP50PlayerCount)) >= 2) hero::kConstrainToViewPlanes(c, hero, v, mask);
  core::kMoveWithCollision(c, hero, v, 0, 1, 0, 0);
  script::kPlaySound(c, P50(self).dashSound, hero, 1.0f);
}
GUEST_ROUTINE(kPower50InstanceRandomHopAt, Power50Instance::RandomHop, guest::Thiscall);

void Power50Instance::AttachLimbTrails(X86Context& c, uint32_t self) {
  const uint32_t hero = P50(self).base.owner;
  for (const P50Trail& t : kP50Trails)
    components::kAttachTrailComponentMode3(c, hero, kP50TrailLife, t.nodeA, t.nodeB, t.word, kP50TrailWidth(), t.red, t.green, t.blue,
                         200, 1.0f, 1.0f);
}
GUEST_ROUTINE(kPower50InstanceAttachLimbTrailsAt, Power50Instance::AttachLimbTrails, guest::Thiscall);

// current stays at -1 until the first strike step looks for a target, so the hero is not tinted
// during the wind-up.
void Power50Instance::TintOwner(X86Context& c, uint32_t self) {
  if (P50(self).current == -1) return;
  const uint32_t part = PowerCallSlot(c, P50(self).base.owner, kP50RenderPartSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, kP50TintSlot), part, kP50Tint);
}
GUEST_ROUTINE(kPower50InstanceTintOwnerAt, Power50Instance::TintOwner, guest::Thiscall);

void Power50Instance::Finish(X86Context& c, uint32_t self) {
  const uint32_t hero = P50(self).base.owner;
  if (P50(self).strikes != 0) {
    AttachLimbTrails(c, self);
    const uint32_t start = self + offsetof(Power50Instance, start);
    // The trail goes from the present position to the start, so it must come before the hero is
    // put back; afterwards both ends would be the same point.
    components::kEmitEffectTrail(c, kP50DashTrail, hero, P50PositionOf(c, hero), start);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(hero, kP50MoveSlot), hero, start);
    script::kPlaySound(c, P50(self).dashSound, hero, 1.0f);
  }
  // Reached with or without strikes. It comes last because start, passed above by address, lies
  // inside the instance.
  PowerEnd(c, self);
}
GUEST_ROUTINE(kPower50InstanceFinishAt, Power50Instance::Finish, guest::Thiscall);

}  // namespace powers
