// The rush of heroes 5, 7 and 8. Seizing depends on drawing: GrabInFront tests the space
// between the two hand points that Draw works out each frame, so when drawing is skipped (or
// runs at another rate than the updates) the seize test uses stale or empty points.

#include <cmath>
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power18.h"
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
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP18Atan2Angle16;

// Names and items of the image.
constexpr uint32_t kP18KeyName = 0x1BB434, kP18NameB = 0x1BEE0C, kP18NameC = 0x1BEE10;
constexpr uint32_t kP18Model = 0x1BEE70, kP18ModelSecond = 0x1BEE60;
constexpr uint32_t kP18RunAnimation = 0x1BEE4C, kP18SeizeAnimation = 0x1BEE80;
constexpr uint32_t kP18StartSound = 0x1E4108, kP18LoopSound = 0x1E410C, kP18EndSound = 0x1E4110;
constexpr uint32_t kP18StreamTemplate = 0x44D340, kP18SparkTemplate = 0x2C1EA0;
constexpr uint32_t kP18SpinTranslation = 0x2AFA3C;
constexpr uint32_t kP18PlayerCount = 0x2C2F8C;
constexpr guest::ImageConstant<float, 0x1B3D70> kP18One;
constexpr guest::ImageConstant<float, 0x1B5920> kP18EffectC;
constexpr guest::ImageConstant<float, 0x1B58D8> kP18EffectRadius;
constexpr guest::ImageConstant<float, 0x1B8490> kP18EffectNode;
constexpr guest::ImageConstant<float, 0x1B47B0> kP18AnimationBlend;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP18RumbleDuration;
constexpr guest::ImageConstant<float, 0x1BEDD4> kP18K1;
constexpr guest::ImageConstant<float, 0x1BEDCC> kP18K2;
// Some of these words serve more than one purpose: the step rate is also a radius in GrabInFront,
// and the probe wedge is the second hand's sign in BuildSpinMatrix. Changing an image value
// changes all its uses.
constexpr guest::ImageConstant<float, 0x1B4944> kP18SpeedCap;
constexpr guest::ImageConstant<float, 0x1B4948> kP18StepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B4A24> kP18SeizedSpeed;
constexpr guest::ImageConstant<float, 0x1B4990> kP18Half;
constexpr guest::ImageConstant<float, 0x1B49C8> kP18ProbeRadius;
constexpr guest::ImageConstant<float, 0x1B47FC> kP18ProbeWedge;
constexpr guest::ImageConstant<float, 0x1B3E48> kP18HeightSlack;
constexpr guest::ImageConstant<float, 0x1BEE48> kP18NoseReach;
constexpr guest::ImageConstant<float, 0x1BD134> kP18AngleToDegrees;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP18StreamLift;
constexpr guest::ImageConstant<float, 0x1B58E8> kP18DamageScale;
constexpr guest::ImageConstant<float, 0x1B49F4> kP18ImpactSize;
constexpr guest::ImageConstant<float, 0x1B4A20> kP18RumbleStrength;
constexpr guest::ImageConstant<float, 0x1BEDDC> kP18SizeScale;
constexpr guest::ImageConstant<float, 0x1B7F50> kP18EffectLift;
constexpr guest::ImageConstant<float, 0x1BEDD0> kP18SeizedSpin;
constexpr guest::ImageConstant<float, 0x1BDD80> kP18DegreesToRadians;
constexpr guest::ImageConstant<double, 0x1BEE20> kP18Tilt;
constexpr guest::ImageConstant<float, 0x1BEDC8> kP18SpinOffset;
constexpr guest::ImageConstant<float, 0x1BEE28> kP18StreamDensity;
constexpr guest::ImageConstant<float, 0x1B4B34> kP18SparkSpeed;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP18SparkLift;
// The same image words under the roles the particle stream gives them.
constexpr guest::ImageConstant<float, 0x1B4944> kP18Two;
constexpr guest::ImageConstant<float, 0x1B49F4> kP18StreamFloor;

constexpr uint32_t kP18HeldBit = 0x20000000;
constexpr uint32_t kP18AnimationPlayer = 164;
constexpr uint32_t kP18PlayerIndex = 872;
constexpr uint32_t kP18Companion = 2044;
constexpr uint32_t kP18EffectGridNode = 88;
constexpr uint32_t kP18EffectPosition = 136;
// The first two are tested against the game tick, the last two against the instance's own count of
// updates. Because 60 is a multiple of 10, a critical roll falls on every sixth damage tick.
constexpr int32_t kP18DamageEvery = 10;
constexpr int32_t kP18CriticalEvery = 60;
constexpr int32_t kP18ReleaseFrom = 31;
constexpr int32_t kP18ChargeFrom = 60;

Power18Instance& P18(uint32_t self) { return memory::Ref<Power18Instance>(self); }
void P18PushAnimation(X86Context& c, uint32_t hero, uint32_t name) {
  const uint32_t anim = PowerPackItem(c, hero, name);
  if (anim != 0) animation::kAnimationPlayerPushBlended(c, hero + kP18AnimationPlayer, anim, kP18AnimationBlend(), 2051);
}
// Returns a copy. GrabInFront depends on that, as it moves the hero and later needs the place it
// started from.
Vec3f P18Position(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(PowerCallSlot(c, object, 1)); }
void P18SetPosition(X86Context& c, uint32_t object, uint32_t point) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(object, 0), object, point);
}
void P18SetRadius(X86Context& c, uint32_t object, float r) {
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(object, 4), object, r);
}
// a + (b - a) x t, one coordinate.
double P18Between(const X86Context& c, double a, double b, double t) {
  // Each operation is rounded on its own and in this order; folding the expression could change
  // the last bits of the result.
  return fpu::Round(c, a + fpu::Round(c, fpu::Round(c, b - a) * t));
}
// A point of the unit ball from the title's global generator: 2r - 1 per axis, drawn again
// while outside.
Vec3f P18GlobalBallPoint(X86Context& c) {
  // Draws of 0.75, 0.5 and 0.25 give (0.5, 0, -0.5) with a squared length of 0.5 and are kept; 1,
  // 1, 1 gives 3 and is thrown away, costing three more numbers of the shared generator. A point
  // exactly on the surface is kept.
  double x, y, z;
  do {
    x = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP18Two())) - double(kP18One()));
    y = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP18Two())) - double(kP18One()));
    z = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kP18Two())) - double(kP18One()));
  } while (fpu::Round(c, fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)) + fpu::Round(c, z * z)) >
           double(kP18One()));
  return {float(x), float(y), float(z)};
}

}  // namespace

// Refreshes the heading and the unit facing from the owner's slot 3. The writes go to raw offsets,
// the heading as 16 bits at +64 and the vector at +52 to +60, so an instance handed in must have
// that layout. The facing stays level because z is set to 0.
void PowerAimAlongOwnerFacing(X86Context& c, uint32_t self) {
  const uint32_t owner = Instance(self).owner;
  const uint16_t h = uint16_t(PowerCallSlot(c, owner, 3));
  memory::Store16(self + 64, h);
  const float x = float(math::kCosAngle16(c, int16_t(h)));
  memory::StoreF32(self + 52, x);
  const float y = float(math::kSinAngle16(c, int16_t(h)));
  memory::StoreF32(self + 56, y);
  memory::StoreF32(self + 60, 0.0f);
  guest::StackFrame frame(c);
  math::kVec3fNormalize(c, self + 52, frame.Alloc(12));
}
GUEST_ROUTINE(kPowerAimAlongOwnerFacingAt, PowerAimAlongOwnerFacing, guest::Thiscall);

// Same rejection as in P18GlobalBallPoint, but the numbers are drawn through self instead of from
// the global generator.
void RandomPointInUnitBall(X86Context& c, uint32_t self, uint32_t out) {
  const double one = kP18One();
  double x, y, z;
  do {
    x = fpu::Round(c, fpu::Round(c, double(kRandomFloat(c, self)) * 2.0) - 1.0);
    y = fpu::Round(c, fpu::Round(c, double(kRandomFloat(c, self)) * 2.0) - 1.0);
    z = fpu::Round(c, fpu::Round(c, double(kRandomFloat(c, self)) * 2.0) - 1.0);
  } while (fpu::Round(c, fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)) + fpu::Round(c, z * z)) > one);
  memory::Ref<Vec3f>(out) = {float(x), float(y), float(z)};
}
GUEST_ROUTINE(kRandomPointInUnitBallAt, RandomPointInUnitBall, guest::Thiscall);

uint32_t Power18::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex) {
  kPowerDescriptorConstruct(c, self, id, heroIndex, kP18KeyName, kP18NameB, kP18NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower18Vtable;
  d.flags[0] = 0;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower18ConstructAt, Power18::Construct, guest::Thiscall);

uint32_t Power18::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  // A failed allocation gives the caller 0 and no instance is built. The constructor takes its
  // arguments in another order than this routine, heading first and descriptor last.
  const uint32_t at = core::kOperatorNew(c, sizeof(Power18Instance));
  if (at == 0) return 0;
  return Power18Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower18CreateInstanceAt, Power18::CreateInstance, guest::Thiscall);

// The unnamed argument is the position, which goes unused; the lights start at the hero's own
// position. The base part has to be built first, because startTick is read from it below.
uint32_t Power18Instance::Construct(X86Context& c, uint32_t self, int32_t heading, uint32_t, int32_t level,
                                    uint32_t hero, uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power18Instance& p = P18(self);
  p.base.vtable = kPower18InstanceVtable;
  // Zero marks a group that does not exist yet. Draw makes all three the first time it runs past
  // actTick, and Destruct skips zeros, so an instance that was never drawn has no group to
  // destroy.
  p.groups[0] = p.groups[1] = p.groups[2] = 0;
  p.model = p.modelSecond = p.word88 = 0;
  for (uint8_t& b : p.cleared92) b = 0;
  p.spread = 0.0f;
  p.pointA = p.pointB = {0.0f, 0.0f, 0.0f};
  p.updates = 0;
  // A delay of five ticks shared by Update and Draw: started at 1000, the hero runs and the models
  // appear from 1005.
  p.actTick = p.base.startTick + 5;
  p.loopSound = -1;
  math::kObjectHandleInit(c, self + offsetof(Power18Instance, seized));

  const float ec = kP18EffectC();
  for (uint32_t field : {uint32_t(offsetof(Power18Instance, effectA)), uint32_t(offsetof(Power18Instance, effectB))}) {
    const Vec3f at = P18Position(c, hero);
    script::kEffectLightConstruct(c, self + field, at.x, at.y, at.z, 0.0f, ec, 0.0f, ec, 0.0f, ec, 0.0f, ec, kP18EffectRadius(),
                      kP18EffectRadius(), 1.0f, kP18EffectNode(), 0, 0);
  }

  P18(self).heading = uint16_t(heading);
  P18(self).lastFacing = uint16_t(heading);
  P18(self).groupsPending = 1;
  P18(self).seizing = 0;
  P18(self).wasSeizing = 0;
  P18(self).base.kind = 7;
  P18(self).word148 = 300;
  P18(self).base.word36 = uint32_t(state::GameTick + 300);

  P18(self).model = PowerPackItem(c, hero, kP18Model);
  P18(self).modelSecond = PowerPackPicture(c, hero, kP18ModelSecond);
  P18PushAnimation(c, hero, kP18RunAnimation);
  PowerAimAlongOwnerFacing(c, self);
  const uint64_t mask = core::kGetStateMask(c, hero);
  core::kSetStateMask(c, hero, uint32_t(mask) | kP18HeldBit, uint32_t(mask >> 32));
  const uint32_t start = PowerPackSample(c, hero, memory::Load32(kP18StartSound));
  script::kPlaySound(c, start, hero, 1.0f);

  P18(self).updates = 0;
  // Keeps both lights out of the cell grid while the hand points are unknown. Draw links each one
  // in once it has a place for it.
  core::kUnlinkListNode(c, self + offsetof(Power18Instance, effectA) + kP18EffectGridNode);
  core::kUnlinkListNode(c, self + offsetof(Power18Instance, effectB) + kP18EffectGridNode);
  return self;
}
GUEST_ROUTINE(kPower18InstanceConstructAt, Power18Instance::Construct, guest::Thiscall);

// Undoes what Construct set up: the held bit is cleared while the rest of the mask is written back
// as read, then the lights and the handle go in reverse order of building. The base part goes
// last, since the owner is read from the instance above.
void Power18Instance::Destruct(X86Context& c, uint32_t self) {
  P18(self).base.vtable = kPower18InstanceVtable;
  for (uint32_t g : P18(self).groups)
    if (g != 0) effects::kDestroyParticleGroup(c, g);
  const uint32_t hero = PowerInstanceOwner(self);
  const uint64_t mask = core::kGetStateMask(c, hero);
  core::kSetStateMask(c, hero, uint32_t(mask) & ~kP18HeldBit, uint32_t(mask >> 32));
  script::kStopSound(c, P18(self).loopSound);
  const uint32_t end = PowerPackSample(c, hero, memory::Load32(kP18EndSound));
  script::kPlaySound(c, end, hero, 1.0f);
  effects::kEffectLightDestroy(c, self + offsetof(Power18Instance, effectB));
  effects::kEffectLightDestroy(c, self + offsetof(Power18Instance, effectA));
  math::kReleaseLinks(c, self + offsetof(Power18Instance, seized));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower18InstanceDestructAt, Power18Instance::Destruct, guest::Thiscall);

uint32_t Power18Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well. The address returned after that is just a value
  // and must not be followed.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower18InstanceDeletingDestructorAt, Power18Instance::DeletingDestructor, guest::Thiscall);

// Aims, moves, then looks for something to seize. The order matters: the move uses the fresh
// facing, and the grab measures from where the hero now stands. MoveOwner still sees the seizing
// flag and handle of the previous update, so a grab changes the speed one update later. Before
// actTick this part is skipped, but the update is still counted.
void Power18Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t facing) {
  const int32_t level = PowerInstanceLevel(c, self);
  const uint32_t hero = PowerInstanceOwner(self);
  PowerCallSlot(c, memory::Load32(hero + kP18Companion), 1);
  if (state::GameTick >= P18(self).actTick) {
    // Starts the loop once and then keeps its handle. A start that itself answers -1 is tried
    // again on the next update.
    if (P18(self).loopSound == -1) {
      const uint32_t loop = PowerPackSample(c, hero, memory::Load32(kP18LoopSound));
      P18(self).loopSound = script::kPlaySound(c, loop, hero, 1.0f);
      script::kHoldSound(c, P18(self).loopSound);
    }
    PowerAimAlongOwnerFacing(c, self);
    MoveOwner(c, self);
    const int32_t player = int32_t(memory::Load32(hero + kP18PlayerIndex));
    if (!platform::kIsPlayerSlotAiDriven(c, player))
      platform::kRequestRumbleTimed(c, camera::kGetPlayerPort(c, player), kP18RumbleDuration(), kP18AnimationBlend());
    const double k1 = kP18K1();
    // Worked out afresh from the level each time, so the extra factor applied while seizing does
    // not build up. With k1 at 0.5, k2 at 2 and level 3 the spread is ((3 - 1) x 0.5 + 2) x 0.5 =
    // 1.5, and 0.75 while seizing.
    const double grow = fpu::Round(c, fpu::Round(c, double(level - 1) * k1) + double(kP18K2()));
    P18(self).spread = float(fpu::Round(c, grow * k1));
    if (GrabInFront(c, self) == 1) {
      P18(self).seizing = 1;
      // Pushed on a change of state and not on each update, so a lasting grab does not push the
      // animation again and again.
      if (P18(self).wasSeizing == 0) P18PushAnimation(c, hero, kP18SeizeAnimation);
      P18(self).spread = float(fpu::Round(c, double(P18(self).spread) * k1));
    } else {
      P18(self).seizing = 0;
      if (P18(self).wasSeizing == 1) P18PushAnimation(c, hero, kP18RunAnimation);
    }
    P18(self).wasSeizing = P18(self).seizing;
  }
  const int32_t n = ++P18(self).updates;
  P18(self).lastFacing = uint16_t(facing);
  // Update 60 notes the tick for the energy charge and returns, so a release is not looked at in
  // this one update and the first drain comes with update 61.
  if (n == kP18ChargeFrom) {
    P18(self).base.lastChargeTick = state::GameTick;
    return;
  }
  // A release is ignored for the first 30 updates, so a short tap still gives a rush of that
  // length. From update 31 a release ends it; past 60 it also ends when the energy cannot be
  // drained.
  if (n < kP18ReleaseFrom) return;
  if (hero::kIsInputReleased(c, hero + kHeroPowerUseState) != 0) {
    // The end slot may free the instance, so nothing may touch self after it.
    PowerCallSlot(c, self, kInstanceEndSlot);
  } else if (n >= kP18ChargeFrom && kDrainEnergy(c, self, 0) == 0) {
    PowerCallSlot(c, self, kInstanceEndSlot);
  }
}
GUEST_ROUTINE(kPower18InstanceUpdateAt, Power18Instance::Update, guest::Thiscall);

// The stat value is held down to the cap before scaling: with a cap of 2, a value of 3 counts as
// 2. The outcome of the collision move is not looked at, so the answer is 1 even when the hero was
// blocked.
uint32_t Power18Instance::MoveOwner(X86Context& c, uint32_t self) {
  const double v = kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  const double cap = kP18SpeedCap();
  const double speed = fpu::Round(c, (v > cap ? cap : v) * double(kP18K1()));
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), mask = frame.Alloc(4);
  Vec3f step = PowerScaled(c, PowerScaled(c, P18(self).facing, speed), double(kP18StepsPerSecond()));
  if (P18(self).seizing) {
    double f = kP18SeizedSpeed();
    const uint32_t seized = core::kObjectHandleGet(c, self + offsetof(Power18Instance, seized));
    // A seized object with bit 0x800000 clear and a slot 9 answer of 2 stops the hero altogether;
    // otherwise the step is scaled by the seized speed.
    if ((core::kGetStateMask(c, seized) & 0x800000) == 0 && PowerCallSlot(c, seized, 9) == 2) f = 0.0;
    step = PowerScaled(c, step, f);
  }
  memory::Ref<Vec3f>(d) = step;
  memory::Store32(mask, 0);
  const uint32_t hero = PowerInstanceOwner(self);
  // The constraint works on the step in d, so it has to come before the move that uses it.
  if (int32_t(memory::Load32(kP18PlayerCount)) >= 2) hero::kConstrainToViewPlanes(c, hero, d, mask);
  core::kMoveWithCollision(c, hero, d, 0, 0, 0, 0);
  return 1;
}
GUEST_ROUTINE(kPower18InstanceMoveOwnerAt, Power18Instance::MoveOwner, guest::Thiscall);

// Uses the hero itself as the probe: it is set down between its place and its hands, tested
// against what the ray found, and put back at the end. An early return after the first
// P18SetPosition would leave it displaced and resized. The answer is 1 with the object in the
// seized handle, or 0 with the handle cleared.
uint8_t Power18Instance::GrabInFront(X86Context& c, uint32_t self) {
  const uint32_t hero = PowerInstanceOwner(self);
  const uint32_t handle = self + offsetof(Power18Instance, seized);
  math::kObjectHandleSet(c, handle, 0);
  uint8_t result = 0;
  const float r0 = float(PowerCallSlotFloat(c, hero, 5));
  guest::StackFrame frame(c);
  const uint32_t p0 = frame.Alloc(12), o = frame.Alloc(12), n = frame.Alloc(12), list = frame.Alloc(4),
                 planar = frame.Alloc(8), h = frame.Alloc(12), push = frame.Alloc(12);
  memory::Ref<Vec3f>(p0) = P18Position(c, hero);
  const Vec3f P0 = memory::Ref<Vec3f>(p0);
  const double half = kP18Half();
  const Vec3f a = P18(self).pointA, b = P18(self).pointB;
  const double height = PowerCallSlotFloat(c, hero, 7);
  // m lies between the hand points at part of the hero's height, and o between m and the hero.
  // With a factor of 0.5, hands at x 100 and 104 and the hero at 90 give m.x 102 and o.x 96.
  const Vec3f m = {float(P18Between(c, a.x, b.x, half)), float(P18Between(c, a.y, b.y, half)),
                   float(fpu::Round(c, double(P0.z) + fpu::Round(c, half * height)))};
  memory::Ref<Vec3f>(o) = {float(P18Between(c, m.x, P0.x, half)), float(P18Between(c, m.y, P0.y, half)),
                           float(P18Between(c, m.z, P0.z, half))};
  const Vec3f O = memory::Ref<Vec3f>(o);
  const uint32_t heading = PowerCallSlot(c, hero, 3);
  // Level distance from the midpoint to one hand: hands 8 apart give a reach of 4, so the spread
  // set by Update also changes how far the search extends.
  memory::StoreF32(planar, float(fpu::Round(c, double(b.x) - m.x)));
  memory::StoreF32(planar + 4, float(fpu::Round(c, double(b.y) - m.y)));
  const float reach = float(mainloop::kVec2fNorm(c, planar));
  memory::Store32(list, 0);
  world::kCastRayAtObjectsDefault(c, O.x, O.y, O.z, heading, kP18ProbeRadius(), kP18ProbeWedge(), 0, 0, list, 0, reach, 0);
  P18SetPosition(c, hero, o);
  P18SetRadius(c, hero, kP18ProbeRadius());

  uint32_t seized = 0;
  // The first object that passes ends the walk, so the order of the list decides among several.
  for (uint32_t node = memory::Load32(list); node != 0 && seized == 0; node = memory::Load32(node)) {
    const uint32_t x = memory::Load32(node + 12);
    if (x == 0) continue;
    if (((core::kGetStateMask(c, x) >> 32) & 0xC) != 0) continue;
    // Height overlap: the object's foot may be no higher than the hero's top plus the slack, and
    // the hero's foot no higher than the object's top. With hz 0, a height of 70 and a slack of
    // 10, an object at 80 stays and one at 81 is passed over.
    const double xz = memory::LoadF32(x + 64), hz = memory::LoadF32(hero + 64);
    const double heroTop =
        fpu::Round(c, fpu::Round(c, hz + PowerCallSlotFloat(c, hero, 7)) + double(kP18HeightSlack()));
    if (xz > heroTop) continue;
    if (hz > fpu::Round(c, xz + PowerCallSlotFloat(c, x, 7))) continue;
    const bool contact = core::kTestObjectContactFull(c, hero, x) != 0;
    memory::Ref<Vec3f>(n) = PowerAddScaled(c, P0, P18(self).facing, double(kP18NoseReach()));
    const Vec3f N = memory::Ref<Vec3f>(n);
    P18SetPosition(c, hero, n);
    P18SetRadius(c, hero, kP18StepsPerSecond());
    const int32_t angle = kP18Atan2Angle16(c, float(fpu::Round(c, double(memory::LoadF32(x + 60)) - N.y)),
                                           float(fpu::Round(c, double(memory::LoadF32(x + 56)) - N.x)));
    // Narrowing to 16 bits takes the shorter way round: angle 0x1000 against heading 0xF000 gives
    // 0x2000, an eighth of a turn, rather than nearly a full one.
    const int32_t d = std::abs(int32_t(int16_t(angle - int32_t(heading))));
    // The degrees are truncated before the comparison, so 100.9 still passes and 101 does not.
    if (contact && fpu::Truncate(fpu::Round(c, double(d) * double(kP18AngleToDegrees()))) <= 100) seized = x;
  }

  if (seized != 0) {
    const uint32_t x = seized;
    math::kObjectHandleSet(c, handle, x);
    result = 1;
    memory::Ref<Vec3f>(h) = {float(P18Between(c, a.x, b.x, half)), float(P18Between(c, a.y, b.y, half)),
                             float(P18Between(c, a.z, b.z, half))};
    const Vec3f H = memory::Ref<Vec3f>(h);
    // Objects with bit 0x1000 are held without being moved. For others the vector from the object
    // to the point between the hands goes to the motion object from slot 34.
    if ((core::kGetStateMask(c, x) & 0x1000) == 0) {
      memory::Ref<Vec3f>(push) = PowerDifference(c, H, P18Position(c, x));
      const uint32_t motion = PowerCallSlot(c, x, 34);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, 4), motion, x, push);
    }
    const int32_t tick = state::GameTick;
    // Counts on the game tick and not on the time since the seizing: an object seized at 1007 is
    // first hurt at 1010.
    if (tick % kP18DamageEvery == 0) {
      const Vec3f f = P18(self).facing;
      EmitParticleStream(c, self, H.x, H.y, float(fpu::Round(c, double(H.z) + double(kP18StreamLift()))), f.x, f.y,
                         f.z, 1.0f);
      const float amount = float(fpu::Round(c, double(kScaledValue(c, self)) * double(kP18DamageScale())));
      // The chance roll adds 0x100 and the critical roll 0x800, so both together give 0x4000901.
      uint32_t kind = 0x4000001;
      if (mainloop::kRollHeroPowerChance(c, hero, P18(self).base.descriptor + offsetof(PowerDescriptor, keyName)) != 0)
        kind = 0x4000101;
      if (tick % kP18CriticalEvery == 0) {
        const double r = kRandomFloat(c, self);
        if (r < double(kStatTableGetNamed11(c, PowerInstanceStats(self), PowerInstanceLevel(c, self)))) kind |= 0x800;
      }
      mainloop::kApplyDamage(c, x, hero, amount, amount, kind, 0, 0, 0, 0);
      effects::kSpawnImpactEffectBetween(c, PowerCallSlot(c, x, 1), kP18ImpactSize(), hero, x, 0);
      const int32_t player = int32_t(memory::Load32(hero + kP18PlayerIndex));
      if (!platform::kIsPlayerSlotAiDriven(c, player)) platform::kRequestRumble(c, camera::kGetPlayerPort(c, player), kP18RumbleStrength());
    }
  }
  P18SetPosition(c, hero, p0);
  P18SetRadius(c, hero, r0);
  math::kReleaseLinks(c, list);
  return result;
}
GUEST_ROUTINE(kPower18InstanceGrabInFrontAt, Power18Instance::GrabInFront, guest::Thiscall);

// Works out the hand points first, then draws a spinning model and places a light at each.
// Returning before actTick leaves the points at the zeros Construct wrote.
void Power18Instance::Draw(X86Context& c, uint32_t self) {
  const int32_t level = PowerInstanceLevel(c, self);
  const int32_t tick = state::GameTick;
  if (tick < P18(self).actTick) return;
  if (P18(self).groupsPending) {
    for (uint32_t& g : P18(self).groups) g = components::kCreateParticleGroup(c);
    P18(self).groupsPending = 0;
  }
  double size =
      fpu::Round(c, double(kP18SizeScale()) * double(kStatTableGetNamed13(c, PowerInstanceStats(self), level)));
  // The models grow in, measured from startTick and not from actTick: started at 1000, tick 1005
  // draws 5/35 of the size and tick 1035 the whole.
  const int32_t full = P18(self).actTick + 30;
  if (tick < full) {
    const int32_t start = P18(self).base.startTick;
    size = fpu::Round(c, size * fpu::Round(c, double(tick - start) / double(full - start)));
  }

  const uint32_t hero = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t nodes = frame.Alloc(48), tmp = frame.Alloc(12), frameM = frame.Alloc(48), spin = frame.Alloc(48),
                 world = frame.Alloc(48), up = frame.Alloc(12);
  {
    const uint32_t part = PowerCallSlot(c, hero, 38);
    const uint32_t model = PowerCallSlot(c, part, 1);
    const Vec3f at = P18Position(c, hero);
    const int32_t heading = int32_t(PowerCallSlot(c, hero, 3));
    // Stored 12 bytes apart in this order, so hand nodes 0 and 1 sit at offsets 0 and 12 and their
    // elbows, nodes 4 and 5, at 24 and 36.
    const int32_t which[4] = {0, 1, 4, 5};
    for (int i = 0; i < 4; ++i)
      core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, hero + kP18AnimationPlayer, which[i],
                                 nodes + 12 * uint32_t(i), 0, 1.0f);
  }
  // 30 at level 1 and 5 more per level: level 3 gives 32 + 8 = 40.
  const double reach = fpu::Round(c, double(level + 29) + double((level - 1) * 4));
  auto handPoint = [&](uint32_t hand, uint32_t elbow) {
    memory::Ref<Vec3f>(tmp) = PowerDifference(c, memory::Ref<Vec3f>(nodes + hand), memory::Ref<Vec3f>(nodes + elbow));
    math::kVec3fNormalize(c, tmp, frame.Alloc(12));
    return PowerAddScaled(c, memory::Ref<Vec3f>(nodes + hand), memory::Ref<Vec3f>(tmp), reach);
  };
  Vec3f a = handPoint(0, 24), b = handPoint(12, 36);

  // The hero's frame: forward, right and up.
  const int32_t h = int32_t(PowerCallSlot(c, hero, 3));
  // The rows are right at +0, forward at +12 and up at +24. At heading 0 forward is (1, 0, 0),
  // right (0, -1, 0) and up (0, 0, 1). Right must be normalised before up is crossed from it. The
  // translation stays zero because the model's place goes to the draw call separately.
  Vec3f& fwd = memory::Ref<Vec3f>(frameM + 12);
  fwd = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
  math::kVec3fNormalize(c, frameM + 12, frame.Alloc(12));
  memory::Ref<Vec3f>(up) = {0.0f, 0.0f, 1.0f};
  math::kVec3fCross(c, frameM, frameM + 12, up);
  math::kVec3fNormalize(c, frameM, frame.Alloc(12));
  math::kVec3fCross(c, frameM + 24, frameM, frameM + 12);
  math::kVec3fNormalize(c, frameM + 24, frame.Alloc(12));
  memory::Ref<Vec3f>(frameM + 36) = {0.0f, 0.0f, 0.0f};
  const Vec3f right = memory::Ref<Vec3f>(frameM);
  const double spread = P18(self).spread;
  // The hands are shifted along right and raised one unit per level above the first. They are
  // stored after both changes, so the grab works with the points as drawn.
  a = PowerAddScaled(c, a, right, -spread);
  b = PowerAddScaled(c, b, right, spread);
  a.z = float(fpu::Round(c, double(a.z) + double(level - 1)));
  b.z = float(fpu::Round(c, double(b.z) + double(level - 1)));
  P18(self).pointA = a;
  P18(self).pointB = b;

  core::kSetModelDrawLevel(c, 96);
  for (int side = 0; side < 2; ++side) {
    const Vec3f at = side == 0 ? a : b;
    BuildSpinMatrix(c, self, spin, side, kP18SpinTranslation);
    math::kMatrix43Multiply(c, world, spin, frameM);
    // The scale touches the nine axis values and leaves the translation from the spin matrix at
    // full length while the model grows.
    math::kMatrix33Scale(c, world, float(size));
    core::kDrawModel(c, P18(self).model, P18(self).modelSecond, at.x, at.y, at.z, 3, world, 0, 0xFFFFFFFFu,
                  0xFFFFFFFFu);
  }

  const double lift = kP18EffectLift();
  for (int i = 0; i < 2; ++i) {
    const uint32_t effect = self + (i == 0 ? offsetof(Power18Instance, effectA) : offsetof(Power18Instance, effectB));
    const uint32_t node = effect + kP18EffectGridNode;
    // A zero at +4 is taken to mean that the node is outside the grid, so a linked light is not
    // inserted twice. The move follows the write of the new position, which it needs to file the
    // node in the right cell.
    if (memory::Load32(node + 4) == 0) core::kCellGridInsert(c, node);
    const Vec3f at = i == 0 ? a : b;
    memory::Ref<Vec3f>(effect + kP18EffectPosition) = {at.x, at.y, float(fpu::Round(c, double(at.z) + lift))};
    core::kCellGridMove(c, node);
  }
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(kPower18InstanceDrawAt, Power18Instance::Draw, guest::Thiscall);

// Combines a turn about z that follows the tick, a fixed tilt about x and a fixed turn about z.
// The side's sign enters the first and the last, so with a wedge of -1 the two hands turn opposite
// ways.
void Power18Instance::BuildSpinMatrix(X86Context& c, uint32_t self, uint32_t out, int32_t side, uint32_t translation) {
  const double s = side == 0 ? double(kP18One()) : double(kP18ProbeWedge());
  const double v = kStatTableGetNamed01(c, PowerInstanceStats(self), PowerInstanceLevel(c, self));
  // An angle in degrees that starts over after 360 ticks: on side 0, with k2 x v at 2, tick 725
  // gives 5 x 2 = 10.
  double a = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(kP18K2()) * s) * double(state::GameTick % 360)) * v);
  if (P18(self).seizing) a = fpu::Round(c, a * double(kP18SeizedSpin()));
  const double toRadians = kP18DegreesToRadians();
  // The rotations take the C runtime's double cosine and sine.
  auto aboutZ = [&](uint32_t m, double angle) {
    const double co = std::cos(angle), si = std::sin(angle);
    const float r[9] = {float(co), float(-si), 0.0f, float(si), float(co), 0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 9; ++i) memory::StoreF32(m + 4 * uint32_t(i), r[i]);
  };
  guest::StackFrame frame(c);
  const uint32_t r1 = frame.Alloc(36), r2 = frame.Alloc(36), r3 = frame.Alloc(36), m = frame.Alloc(36),
                 result = frame.Alloc(48);
  aboutZ(r1, fpu::Round(c, toRadians * a));
  {
    // The tilt goes to cosine and sine as it stands, so it is in radians, unlike the other two
    // angles, which are converted from degrees.
    const double t = kP18Tilt(), co = std::cos(t), si = std::sin(t);
    const float r[9] = {1.0f, 0.0f, 0.0f, 0.0f, float(co), float(-si), 0.0f, float(si), float(co)};
    for (int i = 0; i < 9; ++i) memory::StoreF32(r2 + 4 * uint32_t(i), r[i]);
  }
  aboutZ(r3, fpu::Round(c, toRadians * fpu::Round(c, double(kP18SpinOffset()) * s)));
  math::kMatrix33Multiply(c, m, r1, r2);
  // m is both input and output here, so the multiply must cope with writing over its own operand.
  math::kMatrix33Multiply(c, m, m, r3);
  const Vec3f t = memory::Ref<Vec3f>(translation);
  math::kSetAxesAndTranslation(c, result, m, t.x, t.y, t.z);
  memory::MoveInGuest(out, result, 48);
}
GUEST_ROUTINE(kPower18InstanceBuildSpinMatrixAt, Power18Instance::BuildSpinMatrix, guest::Thiscall);

// Emits bursts around a point. The pass count is the scale cubed times the density, raised to the
// floor if lower, and a fraction counts as a full pass because the loop runs while counter is
// below n: a scale of 1.5 with density 2 gives 6.75 and so 7 passes. Zero or less emits nothing.
void Power18Instance::EmitParticleStream(X86Context& c, uint32_t, float px, float py, float pz, float dx, float dy,
                                         float dz, float scale) {
  double n = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(scale) * scale) * scale) * double(kP18StreamDensity()));
  if (double(kP18StreamFloor()) > n) n = kP18StreamFloor();
  if (n <= 0.0) return;
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(12), w = frame.Alloc(12), q2 = frame.Alloc(12), w2 = frame.Alloc(12);
  const Vec3f p = {px, py, pz}, d = {dx, dy, dz};
  for (double counter = 0.0; counter < n; counter = fpu::Round(c, counter + 1.0)) {
    // Offset, velocity and spark offset come from one shared generator, so changing the order of
    // these draws changes which numbers each receives.
    const Vec3f r1 = P18GlobalBallPoint(c);
    memory::Ref<Vec3f>(q) = PowerAddScaled(c, p, r1, scale);
    const Vec3f r2 = P18GlobalBallPoint(c);
    memory::Ref<Vec3f>(w) = PowerScaled(c, r2, double(kP18Two()));
    script::kEmit(c, kP18StreamTemplate, q, w, 0.0f);
    const Vec3f r3 = P18GlobalBallPoint(c);
    memory::Ref<Vec3f>(q2) = PowerAddScaled(c, memory::Ref<Vec3f>(q), r3, double(kP18StreamFloor()));
    // Subtracting d throws the sparks against the direction passed in, and their height is then
    // scaled on its own. Three go out this way and three the exact opposite, so a pass emits one
    // stream particle and six sparks.
    Vec3f s = PowerScaled(c, PowerDifference(c, memory::Ref<Vec3f>(w), d), double(kP18SparkSpeed()));
    s.z = float(fpu::Round(c, double(s.z) * double(kP18SparkLift())));
    memory::Ref<Vec3f>(w2) = s;
    for (int i = 0; i < 3; ++i) script::kEmit(c, kP18SparkTemplate, q2, w2, 0.0f);
    memory::Ref<Vec3f>(w2) = {-s.x, -s.y, -s.z};
    for (int i = 0; i < 3; ++i) script::kEmit(c, kP18SparkTemplate, q2, w2, 0.0f);
  }
}
GUEST_ROUTINE(kPower18InstanceEmitParticleStreamAt, Power18Instance::EmitParticleStream, guest::Thiscall);

}  // namespace powers
