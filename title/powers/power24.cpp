// Power 24 of hero 1: the aimed launch. One animation plays on the hero; until its marker, ten
// sprites a step gather at the hero's hand, swelling and then shrinking; at the marker the hero
// picks a target and turns to it, and an effect object of kind 43 flies from the hand at the
// target (or along the facing when there is none, or it is too far above or below), carrying the
// power's value, the hero's side and, by chance, a critical hit. The power ends with the
// animation.

#include "title/powers/power24.h"

#include <bit>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/effects/effect_objects.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP24KeyName = 0x1BB5FC, kP24NameB = 0x1BFFC8, kP24NameC = 0x1BFFDC;
// These two are addresses of words that hold the clip names, so Construct loads through them.
// kP24StartSound below is handed to the lookup as it stands.
constexpr uint32_t kP24AnimationAlt = 0x1E4790, kP24Animation = 0x1E478C;
constexpr uint32_t kP24StartSound = 0x1BFFEC;
constexpr uint32_t kP24SpriteItem = 0x2C2FD8;
constexpr uint32_t kP24ObjectName = 0x1BFFDC;
constexpr guest::ImageConstant<float, 0x1B49C0> kP24Blend;
constexpr guest::ImageConstant<float, 0x1BEF50> kP24LaunchTime;
constexpr guest::ImageConstant<float, 0x1C001C> kP24SpriteRate;
constexpr guest::ImageConstant<float, 0x1B3D70> kP24SpriteBend;
constexpr guest::ImageConstant<float, 0x1B4944> kP24SpriteEnd;
constexpr guest::ImageConstant<float, 0x1B8438> kP24SpriteSize;
constexpr guest::ImageConstant<float, 0x1BE18C> kP24SearchRange;
constexpr guest::ImageConstant<float, 0x1B4948> kP24Scale;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP24LeastSpeed;
constexpr guest::ImageConstant<float, 0x1B7EFC> kP24HeightLimit;
constexpr guest::ImageConstant<float, 0x1B4990> kP24AimHeight;
constexpr guest::ImageConstant<float, 0x1B49E0> kP24ObjectValue;

constexpr uint32_t kP24AnimationPlayer = 164;
constexpr uint32_t kP24AnimationFlags = 0x806;
constexpr int32_t kP24HandNode = 9, kP24Sprites = 10, kP24Kind = 43;
constexpr uint32_t kP24EffectSize = 208;
constexpr uint32_t kP24RadiusSlot = 5, kP24HeightSlot = 7, kP24MotionSlot = 34, kP24ObjectValueSlot = 4,
                   kP24VelocitySetSlot = 4, kP24VelocityGetSlot = 5;
// Both are bit sets. The side bits are bits 1 to 4 of the high half of the 64-bit state mask, and
// the sweep bits are 1 and 3 of sweepMaskB.
constexpr uint32_t kP24SideBits = 0x1E, kP24SweepBits = 10;
constexpr uint32_t kP24KindFlags = 13;
constexpr uint8_t kP24Critical = 1;
// Stands for the launch marker when the animation is missing: the marker is then due at once.
constexpr uint32_t kP24DueMarker = 1;

Power24Instance& P24(uint32_t self) { return memory::Ref<Power24Instance>(self); }
Vec3f P24HandPoint(X86Context& c, uint32_t hero) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  core::kGetNodePoint(c, p.address, hero, kP24HandNode);
  return *p;
}

// The sprites' size depends only on the ticks since the power started, so the swelling needs no
// stored state. Update must stop calling this once launched is set.
void P24Sprites(X86Context& c, uint32_t self, uint32_t hero) {
  const double x = fpu::Round(c, double(state::GameTick - P24(self).base.startTick) * double(kP24SpriteRate()));
  // Size rises with x up to the bend, then falls as the end value minus x. With a rate of 0.125, a
  // bend of 1, an end of 2.5 and a size factor of 6, tick 4 gives 3, tick 12 gives 6 and tick 24
  // gives -3. Nothing clamps the value at zero.
  const double v = x <= double(kP24SpriteBend()) ? x : fpu::Round(c, double(kP24SpriteEnd()) - x);
  const float size = float(fpu::Round(c, v * double(kP24SpriteSize())));
  const Vec3f p = P24HandPoint(c, hero);
  for (int32_t k = 0; k < kP24Sprites; ++k) {
    guest::StackFrame frame(c);
    auto r = frame.New<Vec3f>();
    // Each sprite takes its own random offset, while the hand point is read once per step and
    // shared by all ten.
    kRandomInUnitSphere(c, self, r.address);
    const Vec3f q = {float(fpu::Round(c, double(p.x) + r->x)), float(fpu::Round(c, double(p.y) + r->y)),
                     float(fpu::Round(c, double(p.z) + r->z))};
    audio::kQueueSprite(c, q.x, q.y, q.z, 0.0f, size, 133, 56, 156, 60, memory::Load32(kP24SpriteItem), 0, 2);
  }
}

// The launch direction: at the target's aim point when there is a target within the height
// limit, else along the hero's facing.
Vec3f P24Direction(X86Context& c, uint32_t hero, uint32_t target, const Vec3f& from) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  if (target != 0) {
    const Vec3f t = PowerObjectPosition(c, target);
    const Vec3f h = PowerObjectPosition(c, hero);
    // The limit is inclusive and counts both ways: with a limit of 4 and the hero at 30, targets
    // from 26 to 34 are aimed at. The test uses the target's own position, not the raised aim
    // point.
    if (std::fabs(fpu::Round(c, double(t.z) - h.z)) <= double(kP24HeightLimit())) {
      // The aim point lies a fraction of the target's height above its position; a fraction of
      // 0.25 and a height of 8 raise it by 2.
      const double rise = fpu::Round(c, double(kP24AimHeight()) * PowerCallSlotFloat(c, target, kP24HeightSlot));
      const Vec3f aim = {t.x, t.y, float(fpu::Round(c, double(t.z) + rise))};
      auto normal = frame.New<Vec3f>();
      *d = PowerDifference(c, aim, from);
      // The result is taken from d, so this relies on the call normalizing its first argument in
      // place. The second buffer only receives the copy that the call writes.
      math::kVec3fNormalize(c, d.address, normal.address);
      return *d;
    }
  }
  camera::kDirectionFromAngle16(c, hero, d.address);
  return *d;
}

// Runs on a freshly constructed object, whose motion member already has a velocity. That velocity
// is scaled here, not replaced, so the direction given to the constructor is kept.
void P24SetUp(X86Context& c, uint32_t self, uint32_t hero, uint32_t e, double speed) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  auto w = frame.New<Vec3f>();
  const uint32_t motion = PowerCallSlot(c, e, kP24MotionSlot);
  // The getter returns the address of its result, and the velocity is read from there instead of
  // assuming that it is v.
  const uint32_t got = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(motion, kP24VelocityGetSlot), motion, v.address);
  *w = PowerScaled(c, PowerScaled(c, memory::Ref<Vec3f>(got), speed), kP24Scale());
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, kP24VelocitySetSlot), motion, e,
                                                              w.address);

  // The linked word is an integer slot, so the float goes in as its bit pattern; a numeric
  // conversion would change what a reader gets back.
  world::kEffectSetLinkedWord(c, e, std::bit_cast<uint32_t>(kScaledValue(c, self)));
  const uint64_t mask = core::kGetStateMask(c, e);
  // Only the side bits are taken from the hero, and they are added to the object's own mask. A
  // hero word of 0x35 gives 0x14, which turns an object word of 0x100 into 0x114; the low half is
  // written back unchanged.
  const uint32_t side = uint32_t(core::kGetStateMask(c, hero) >> 32) & kP24SideBits;
  core::kSetStateMask(c, e, uint32_t(mask), uint32_t(mask >> 32) | side);
  memory::Ref<effects::EffectObject>(e).sweepMaskB |= kP24SweepBits;
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(e, kP24ObjectValueSlot), e, kP24ObjectValue());

  const float r = kRandomFloat(c, self);
  const uint32_t stats = P24(self).base.descriptor + offsetof(PowerDescriptor, stats);
  // The comparison is strict: a chance of 0.5 wins against a draw of 0.25 but not against a draw
  // of 0.5.
  if (kStatTableGetNamed11(c, stats, mainloop::kEffectivePowerLevel(c, P24(self).base.level)) > r) {
    // The kind field holds an address, and the flag byte lies 13 bytes into what it points at, not
    // in the effect object itself.
    const uint32_t flags = memory::Ref<effects::EffectObject>(e).kind + kP24KindFlags;
    memory::Store8(flags, memory::Load8(flags) | kP24Critical);
  }
}

void P24Launch(X86Context& c, uint32_t self, uint32_t hero) {
  // Both fields are set before anything can fail, so a launch given up for lack of memory is not
  // tried again on the next update.
  P24(self).launched = 1;
  P24(self).marker = 0;
  const float radius = float(PowerCallSlotFloat(c, hero, kP24RadiusSlot));
  const uint32_t target = kFindTargetInRange(c, hero, radius, kP24SearchRange(), kP24Scale(), 0, 1, 0, 16, 0);
  const uint32_t stats = P24(self).base.descriptor + offsetof(PowerDescriptor, stats);
  double speed = kStatTableGetNamed01(c, stats, mainloop::kEffectivePowerLevel(c, P24(self).base.level));
  // The speed from the stat table has a floor: with a least speed of 0.5, a stat of 0.25 launches
  // at 0.5.
  if (double(kP24LeastSpeed()) > speed) speed = kP24LeastSpeed();
  const Vec3f p = P24HandPoint(c, hero);
  const Vec3f d = P24Direction(c, hero, target, p);
  const uint32_t block = core::kOperatorNew(c, kP24EffectSize);
  // Without the memory there is no object to set up: the launch is given up.
  if (block == 0) return;
  const uint32_t e = components::kEffectObjectConstructAt(c, block, hero, p.x, p.y, p.z, d.x, d.y, d.z, kP24Kind, kP24ObjectName);
  P24SetUp(c, self, hero, e, speed);
}

}  // namespace

// The shared constructor runs first, so that the vtable and flags stored afterwards are the ones
// that stay.
uint32_t Power24::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 24, 1, kP24KeyName, kP24NameB, kP24NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower24Vtable;
  d.flags[0] = 0;
  d.flags[1] = 1;
  d.flags[2] = 0;
  d.flags[3] = 0;
  return self;
}
GUEST_ROUTINE(kPower24ConstructAt, Power24::Construct, guest::Thiscall);

uint32_t Power24::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power24Instance));
  if (at == 0) return 0;
  // Construct takes its arguments in nearly the reverse order of this routine; heading and
  // position are both plain words, so the compiler would not notice a swap.
  return Power24Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower24CreateInstanceAt, Power24::CreateInstance, guest::Thiscall);

// The two unnamed words are the heading and the position. They are unused, but they must stay in
// the list because the caller passes them on the guest stack.
uint32_t Power24Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P24(self).base.vtable = kPower24InstanceVtable;
  // A non-zero variant byte in the hero selects the alternative clip.
  const uint32_t name = memory::Load32(memory::Load8(hero + kHeroVariant) != 0 ? kP24AnimationAlt : kP24Animation);
  const uint32_t clip = core::FindExpectedAnimation(c, "powers", PowerOwnerPack(hero), name);
  int32_t length = 0;  // a missing animation is not pushed and has no length
  if (clip != 0) {
    animation::kAnimationPlayerPushBlended(c, hero + kP24AnimationPlayer, clip, kP24Blend(), kP24AnimationFlags);
    length = fpu::Truncate(double(animation::kAnimationLength(c, clip)));
  }
  // The end time is the current tick plus the whole ticks of the clip: 2000 and a length of 20
  // give 2020. Without a clip it is the current tick, so the first update ends the power.
  P24(self).base.word36 = uint32_t(state::GameTick + length);

  const uint32_t start = core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), kP24StartSound);
  const Vec3f at = PowerObjectPosition(c, hero);
  audio::kPlaySoundAtAt6C759(c, start, at.x, at.y, at.z, 1.0f);

  P24(self).animation = clip;
  // The marker has to be non-zero here, since Update reads 0 as already handled and would then
  // never launch.
  P24(self).marker = clip != 0 ? animation::kAnimationClipAddMarker(c, clip, kP24LaunchTime(), 3) : kP24DueMarker;
  P24(self).launched = 0;
  return self;
}
GUEST_ROUTINE(kPower24InstanceConstructAt, Power24Instance::Construct, guest::Thiscall);

uint32_t Power24Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  // The vtable is set back to this class before the base destructor runs. Memory is freed only
  // when bit 0 of flags is set, and the returned address may then no longer be used.
  P24(self).base.vtable = kPower24InstanceVtable;
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower24InstanceDeletingDestructorAt, Power24Instance::DeletingDestructor, guest::Thiscall);

void Power24Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P24(self).base.owner;
  // Drawn before the marker is tested, so the step that launches still shows one last set of
  // sprites.
  if (P24(self).launched == 0) P24Sprites(c, self, hero);
  if (P24(self).marker != 0) {
    const uint32_t clip = P24(self).animation;
    // A test result of 0 means that the marker has been reached. A missing clip is checked first,
    // so the player is never asked about clip 0.
    if (clip == 0 || animation::kAnimationPlayerTestMarker(c, hero + kP24AnimationPlayer, clip, P24(self).marker, 1) == 0)
      P24Launch(c, self, hero);
  }
  // Comes after the launch, so a marker and an end time falling in the same step still launch. It
  // stays the last statement because the end call may dispose of the instance.
  if (state::GameTick >= int32_t(P24(self).base.word36))
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower24InstanceUpdateAt, Power24Instance::Update, guest::Thiscall);

}  // namespace powers
