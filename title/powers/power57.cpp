// Power 57 of hero 9: the steered marker with a fan of volleys.

#include "title/powers/power57.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/lighting.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Takes y before x, so the call in UpdateAiming passes w.y first.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kP57Atan2Angle16;
// Called on itself so that its arguments lie in its own slots, whose address it hands on.
constexpr Entry<kPower57MoveMarkerAt, Thiscall, uint32_t(uint32_t self, float dx, float dy, float dz)>
    kP57MoveMarker;

constexpr guest::ImageConstant<float, 0x1B58D0> kP57Blend;
constexpr guest::ImageConstant<float, 0x1B9AF0> kP57MarkerTime;
constexpr guest::ImageConstant<float, 0x1C070C> kP57FanMarkerTime;
constexpr guest::ImageConstant<float, 0x1B4944> kP57VolleySoundDelay;
constexpr guest::ImageConstant<float, 0x1C0814> kP57EndSoundDelay;
constexpr guest::ImageConstant<float, 0x1B49C8> kP57ForwardA;
constexpr guest::ImageConstant<float, 0x1B4948> kP57ForwardB;
constexpr guest::ImageConstant<float, 0x1B4790> kP57DeadZone;
constexpr guest::ImageConstant<float, 0x1B49E8> kP57SteerDistance;
constexpr guest::ImageConstant<float, 0x1B479C> kP57MoveScale;
constexpr guest::ImageConstant<float, 0x1B7F50> kP57SweepRadius;
constexpr guest::ImageConstant<float, 0x1B478C> kP57SweepStart;
constexpr guest::ImageConstant<float, 0x1C0710> kP57Speed;
constexpr guest::ImageConstant<float, 0x1B4994> kP57SizeFactor;
constexpr guest::ImageConstant<float, 0x1B49F4> kP57StrongDamage;
constexpr guest::ImageConstant<float, 0x1B83D4> kP57FloorRadius;
constexpr guest::ImageConstant<float, kPower57RowScale> kP57RowScaleValue;

// Byte offsets into the hero object, while the slot constants below are indices into virtual
// tables.
constexpr uint32_t kP57HeroAnimationPlayer = 164, kP57HeroPack = 608, kP57HeroPlayer = 872;
constexpr uint32_t kP57PositionSlot = 1, kP57SetHeadingSlot = 2, kP57InstanceSlot5 = 5;
constexpr uint32_t kP57MotionSlot = 34, kP57MotionApplySlot = 4, kP57MotionVelocitySlot = 5;
constexpr uint32_t kP57PadStickX = 24, kP57PadStickY = 28;
// The damage offset counts from the record that the kind object points to, not from the kind
// object itself. The two flag bytes are neighbours, so they must be written one byte at a time.
constexpr uint32_t kP57EffectWord184 = 184, kP57KindObject = 88, kP57KindRecord = 8, kP57KindRecordDamage = 8,
                   kP57KindFlagsA = 12, kP57KindFlags = 13, kP57KindPosition = 20, kP57KindSize = 32,
                   kP57KindStrong = 36;
constexpr uint32_t kP57EffectSize = 208;
// The two volley thresholds belong together. After the fourth volley the counter is 4, and the
// next showing of the fan swaps its models; the fifth volley raises the counter to 5 and is the
// first strong one.
constexpr int32_t kP57Segments = 5, kP57Node = 1, kP57Kind = 46, kP57SweepMode = 7, kP57StrongFrom = 5,
                  kP57NewModelsAt = 4, kP57LingerTicks = 135, kP57DrawLevel = 90, kP57HalfTurn = -0x8000;
// A full turn is 0x10000 in these angles, so a step of 546 takes about 120 updates to come round.
constexpr int16_t kP57Spread = 4000, kP57SpinStep = 546;
constexpr int16_t kP57ColourOffsets[4] = {45, 255, 14, 0};

Power57Instance& P57(uint32_t self) { return memory::Ref<Power57Instance>(self); }
// Two loads are needed: the hero holds the address of a word, and that word holds the pack.
uint32_t P57Pack(uint32_t self) { return memory::Load32(memory::Load32(PowerInstanceOwner(self) + kP57HeroPack)); }
uint32_t P57Fan(uint32_t self) { return self + uint32_t(offsetof(Power57Instance, fan)); }
uint32_t P57Position(uint32_t self) { return self + uint32_t(offsetof(Power57Instance, position)); }
uint32_t P57Animation(uint32_t self) { return self + uint32_t(offsetof(Power57Instance, animation)); }
uint32_t P57Stats(uint32_t self) { return P57(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, stats)); }
// The power's size stat at the effective level.
float P57Size(X86Context& c, uint32_t self) {
  // The effective level is asked for on each call rather than stored, so a change of level shows
  // in the next volley or drawing.
  return kStatTableGetNamed02(c, P57Stats(self), mainloop::kEffectivePowerLevel(c, P57(self).base.level));
}
// Expects the address of a word holding the name, not the name itself. FireVolley therefore looks
// up its second sound without this helper.
int32_t P57PlayNamed(X86Context& c, uint32_t self, uint32_t word) {
  return script::kPlaySound(c, core::FindExpectedSample(c, "powers", P57Pack(self), memory::Load32(word)), PowerInstanceOwner(self), 1.0f);
}
// The address of the animation field goes along with the call, so the started animation ends up in
// the instance for P57Mark to use. Callers add the returned length to GameTick to find when a
// phase is due.
int32_t P57Play(X86Context& c, uint32_t self, uint32_t word, uint32_t flags) {
  const uint32_t name = memory::Load32(word);
  return kPlayOwnerAnimationByName(c, PowerInstanceOwner(self), name, name, 1, kP57Blend(), flags, P57Animation(self));
}
// Without an animation there is nothing to mark: the marker stays 0.
uint32_t P57Mark(X86Context& c, uint32_t self, float time) {
  const uint32_t animation = P57(self).animation;
  return animation ? animation::kAnimationClipAddMarker(c, animation, time, 3) : 0;
}
// A result of 0 from the test counts as reached, and a marker of 0 means that none is waiting. The
// marker is not cleared here, so the caller has to clear or replace it.
bool P57MarkerReached(X86Context& c, uint32_t self) {
  return P57(self).marker != 0 && animation::kAnimationPlayerTestMarker(c, PowerInstanceOwner(self) + kP57HeroAnimationPlayer,
                                                 P57(self).animation, P57(self).marker, 1) == 0;
}
// The sum is cut back to 16 bits, so the angle wraps: 32760 + 546 = 33306 becomes -32230.
void P57Spin(uint32_t self) { P57(self).spin = int16_t(P57(self).spin + kP57SpinStep); }
void P57AttachTimedSound(X86Context& c, uint32_t self, uint32_t name, float delay) {
  components::kAttachPositionalSoundComponent(c, PowerInstanceOwner(self), kPower57TimedSoundPack, name, delay, P57Position(self), 0,
                                0.0f, 0);
}
// The guest routine works on guest addresses, so the vector is copied into a stack frame,
// normalized in place there and copied back out. The caller's vector stays as it was.
Vec3f P57Normalized(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto n = frame.New<Vec3f>();
  *n = v;
  math::kVec3fNormalize(c, n.address, n.address);
  return *n;
}

}  // namespace

uint32_t Power57::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 57, 9, kPower57KeyName, kPower57NameB, kPower57NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower57Vtable;
  d.flags[0] = 0;
  d.flags[1] = d.flags[2] = 1;
  d.flags[3] = d.flags[4] = d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower57ConstructAt, Power57::Construct, guest::Thiscall);

// Gives 0 when there is no memory for the instance, and nothing is constructed then.
uint32_t Power57::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power57Instance));
  if (at == 0) return 0;
  return Power57Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower57CreateInstanceAt, Power57::CreateInstance, guest::Thiscall);

// The position and heading arguments are not used: the marker starts from the hero's own position
// and is moved forward along the hero's facing.
uint32_t Power57Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power57Instance& p = P57(self);
  p.base.vtable = kPower57InstanceVtable;
  p.phase = 0;
  p.phaseTick = 0;
  p.marker = 0;
  // Clears the low six bits and leaves the top two as they were.
  p.flags &= 0xC0;
  kConstructAttached(c, P57Fan(self), hero, P57Pack(self), memory::Load32(kPower57ModelA),
                              memory::Load32(kPower57ModelB), kP57Node, kP57Segments, kP57Spread);
  p.position = {0.0f, 0.0f, 0.0f};
  // -1 stands for no held sound; UpdateAiming stores a handle once the start marker is reached and
  // puts -1 back after stopping it.
  p.heldSound = -1;
  p.spin = 0;
  // Cleared before P57Play, which is given the address of the animation field. If no animation is
  // started the field stays 0, and P57Mark then returns 0 too.
  p.animation = p.texture = p.model = 0;
  const int32_t length = P57Play(c, self, kPower57StartName, 0x806);
  p.phaseTick = state::GameTick + length;
  p.marker = P57Mark(c, self, kP57MarkerTime());
  p.fan.scale = kP57RowScaleValue();
  p.model = core::FindExpectedModel(c, "powers", P57Pack(self), kPower57MarkerModel);
  p.texture = core::FindExpectedPicture(c, "powers", P57Pack(self), kPower57MarkerTexture);
  p.position = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP57PositionSlot));
  guest::StackFrame frame(c);
  auto facing = frame.New<Vec3f>();
  camera::kDirectionFromAngle16(c, hero, facing.address);
  const double a = kP57ForwardA(), b = kP57ForwardB();
  const Vec3f f = *facing;
  // The move goes through the guest entry because MoveMarker needs its arguments in guest stack
  // slots. Each product is rounded by itself, so multiplying a and b together beforehand could
  // change the last bits of the result.
  kP57MoveMarker(c, self, float(fpu::Round(c, fpu::Round(c, f.x * a) * b)),
                 float(fpu::Round(c, fpu::Round(c, f.y * a) * b)), float(fpu::Round(c, fpu::Round(c, f.z * a) * b)));
  P57PlayNamed(c, self, kPower57Sound);
  // A negative tick means that no volley has been fired; FireVolley replaces it once.
  p.firstVolleyTick = -1;
  return self;
}
GUEST_ROUTINE(kPower57InstanceConstructAt, Power57Instance::Construct, guest::Thiscall);

void Power57Instance::Destruct(X86Context& c, uint32_t self) {
  P57(self).base.vtable = kPower57InstanceVtable;
  // The fan's links are released before the base destructor runs, the reverse of the order in
  // which the two were built.
  math::kReleaseLinks(c, P57Fan(self) + uint32_t(offsetof(AttachedEffect, owner)));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower57InstanceDestructAt, Power57Instance::Destruct, guest::Thiscall);

uint32_t Power57Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower57InstanceDeletingDestructorAt, Power57Instance::DeletingDestructor, guest::Thiscall);

// Runs the handler of the current phase. A phase outside 0 to 3 makes the instance delete itself
// through its virtual table, so self must not be touched after that call.
void Power57Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P57(self).phase) {
    case 0:
      UpdateAiming(c, self);
      break;
    case 1:
      UpdateFiring(c, self);
      break;
    case 2:
      UpdateRecovery(c, self);
      break;
    case 3:
      UpdateLinger(c, self);
      break;
    default:
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint8_t)>(c, PowerVirtual(self, kInstanceDeleteSlot), self, 1);
      break;
  }
}
GUEST_ROUTINE(kPower57InstanceUpdateAt, Power57Instance::Update, guest::Thiscall);

// The displacement is constrained in its own argument slots, whose address is handed on.
uint32_t Power57Instance::MoveMarker(X86Context& c, uint32_t self, float dx, float dy, float dz) {
  // On entry the return address lies at esp and the three floats start 4 bytes above it. The
  // address has to be taken before the StackFrame is opened, as esp may move then.
  const uint32_t d = c.esp + 4;
  memory::Ref<Vec3f>(d) = {dx, dy, dz};
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(4);
  // The clamp is given the address of the displacement, so the values read back below are the
  // constrained ones and not the arguments as passed.
  session::kClampMoveToView(c, P57Position(self), d, mask);
  const double scale = kP57MoveScale();
  const Vec3f m = memory::Ref<Vec3f>(d);
  const Vec3f v = {float(fpu::Round(c, m.x * scale)), float(fpu::Round(c, m.y * scale)),
                   float(fpu::Round(c, m.z * scale))};
  memory::Ref<Vec3f>(d) = v;
  // The sweep works on a copy of the position, and its result is stored into the instance
  // afterwards.
  auto q = frame.New<Vec3f>();
  *q = P57(self).position;
  const uint32_t t = frame.Alloc(4);
  memory::StoreF32(t, kP57SweepStart());
  const uint32_t hit = core::kSweepTestObjects(c, q.address, v.x, v.y, v.z, kP57SweepRadius(), kP57SweepMode, 0, t);
  P57(self).position = *q;
  return hit;
}
GUEST_ROUTINE(kPower57MoveMarkerAt, Power57Instance::MoveMarker, guest::Thiscall);

void Power57Instance::FireVolley(X86Context& c, uint32_t self) {
  Power57Instance& p = P57(self);
  const uint32_t hero = PowerInstanceOwner(self);
  P57AttachTimedSound(c, self, kPower57VolleyTimedSound, kP57VolleySoundDelay());
  // The counter has three bits and goes from 7 back to 0, so the eighth volley counts as 0 and is
  // not strong.
  const int32_t counter = (Power57VolleyCounter(p.flags) + 1) & 7;
  p.flags = uint8_t((p.flags & ~kPower57CounterMask) | (counter << kPower57CounterShift));
  P57PlayNamed(c, self, kPower57VolleySoundA);
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", P57Pack(self), kPower57VolleySoundB), hero, 1.0f);
  // Later volleys leave this tick alone, so UpdateLinger measures from the first one.
  if (p.firstVolleyTick < 0) p.firstVolleyTick = state::GameTick;
  for (int32_t i = 0; i < p.fan.count; ++i) {
    // Opened inside the loop so that its guest stack space is given back after each segment, also
    // when the segment is skipped.
    guest::StackFrame frame(c);
    auto at = frame.New<Vec3f>();
    auto direction = frame.New<Vec3f>();
    auto along = frame.New<Vec3f>();
    auto velocity = frame.New<Vec3f>();
    hero::kAttachedEffectTransformA(c, P57Fan(self), i, at.address, direction.address);
    // A volley object that gets no memory is left out; the others still fly.
    const uint32_t block = core::kOperatorNew(c, kP57EffectSize);
    if (block == 0) continue;
    const uint32_t effect = effects::kEffectObjectConstruct(c, block, hero, at.address, -1, direction.address, p.fan.model,
                                             p.fan.animation, kP57Kind, kPower57VolleyName);
    const uint32_t motion = PowerCallSlot(c, effect, kP57MotionSlot);
    // The velocity is read through the address that the call returns, not directly from along.
    const uint32_t v = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, PowerVirtual(motion, kP57MotionVelocitySlot), motion, along.address);
    *velocity = PowerScaled(c, memory::Ref<Vec3f>(v), double(kP57Speed()));
    const uint32_t again = PowerCallSlot(c, effect, kP57MotionSlot);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(again, kP57MotionApplySlot), again,
                                                                effect, velocity.address);
    const uint32_t kind = memory::Load32(effect + kP57KindObject);
    const uint32_t record = memory::Load32(kind + kP57KindRecord);
    memory::StoreF32(record, kP57Speed());
    // The float is handed over by its bit pattern; an ordinary conversion to an integer would lose
    // the value.
    world::kEffectSetLinkedWord(c, effect, std::bit_cast<uint32_t>(kScaledValue(c, self)));
    const uint64_t mask = core::kGetStateMask(c, effect);
    // The mask is 64 bits wide and passed in two halves, so the 8 in the upper half sets bit 35
    // and the other bits are kept.
    core::kSetStateMask(c, effect, uint32_t(mask), uint32_t(mask >> 32) | 8);
    const float roll = kRandomFloat(c, self);
    // Each object makes its own roll, and the flag is set when the roll is strictly below the
    // stat.
    if (roll < kStatTableGetNamed11(c, P57Stats(self), mainloop::kEffectivePowerLevel(c, p.base.level)))
      memory::Store8(kind + kP57KindFlags, memory::Load8(kind + kP57KindFlags) | 1);
    // Copied as a raw word, so the float's bits arrive unchanged.
    memory::Store32(effect + kP57EffectWord184, memory::Load32(kPower57RowScale));
    // The objects of a volley start at their own segments but share the marker's position here.
    memory::Ref<Vec3f>(kind + kP57KindPosition) = p.position;
    memory::StoreF32(kind + kP57KindSize, float(fpu::Round(c, double(P57Size(c, self)) *
                                                                  kP57SizeFactor())));
    // Holds for counters 5, 6 and 7. The damage bonus is added to what the record already
    // contains, so this must run once per object.
    if (counter >= kP57StrongFrom) {
      memory::Store8(kind + kP57KindFlagsA, memory::Load8(kind + kP57KindFlagsA) & ~1);
      memory::Store8(kind + kP57KindStrong, 1);
      memory::StoreF32(record + kP57KindRecordDamage,
                       float(fpu::Round(c, double(memory::LoadF32(record + kP57KindRecordDamage)) +
                                               kP57StrongDamage())));
    }
  }
}
GUEST_ROUTINE(kPower57FireVolleyAt, Power57Instance::FireVolley, guest::Thiscall);

void Power57Instance::UpdateAiming(X86Context& c, uint32_t self) {
  Power57Instance& p = P57(self);
  const uint32_t hero = PowerInstanceOwner(self);
  // Handled before the release test, so a held sound started in this update can still be stopped
  // if the input is already up.
  if (P57MarkerReached(c, self)) {
    p.marker = 0;
    p.flags |= kPower57FanShown | kPower57MarkerShown;
    p.heldSound = P57PlayNamed(c, self, kPower57HeldSound);
    script::kHoldSound(c, p.heldSound);
  }
  // Letting go early has no effect until the start animation's time is over; the release is then
  // taken at the first update that finds the input up.
  if (state::GameTick >= p.phaseTick && hero::kIsInputReleased(c, hero + kHeroPowerUseState) != 0) {
    const int32_t n = fpu::Truncate(kStatTableGetNamed05(c, P57Stats(self), mainloop::kEffectivePowerLevel(c, p.base.level)));
    if (n == 1) {
      p.phaseTick = state::GameTick;
    } else {
      const int32_t length = P57Play(c, self, kPower57StrikeName, 0x803);
      // The first volley is fired at once below, so n - 1 strikes remain. With n = 3 the phase
      // lasts two strike lengths, and with n = 1 it is due immediately.
      p.phaseTick = state::GameTick + (n - 1) * length;
      p.marker = P57Mark(c, self, kP57MarkerTime());
    }
    p.flags &= ~kPower57FanShown;
    FireVolley(c, self);
    script::kStopSound(c, p.heldSound);
    p.heldSound = -1;
    p.phase = 1;
    // Leaves before the steering, so the marker neither moves nor spins in the update that fires.
    return;
  }
  const uint32_t pad = components::kGetPlayerPad(c, int32_t(memory::Load32(hero + kP57HeroPlayer)));
  const double sx = memory::LoadF32(pad + kP57PadStickX), sy = memory::LoadF32(pad + kP57PadStickY);
  // The squared length of the stick is compared, so the dead zone constant is in squared units as
  // well.
  if (fpu::Round(c, fpu::Round(c, sx * sx) + fpu::Round(c, sy * sy)) > double(kP57DeadZone())) {
    // Both view axes get a height of 0 before normalizing, which keeps the steering level.
    const Vec3f a = P57Normalized(
        c, {memory::LoadF32(kPower57ViewAxisAX), memory::LoadF32(kPower57ViewAxisAY), 0.0f});
    const Vec3f b = P57Normalized(
        c, {memory::LoadF32(kPower57ViewAxisBX), memory::LoadF32(kPower57ViewAxisBY), 0.0f});
    // Normalizing the sum removes the stick's deflection, so past the dead zone the marker is
    // asked to move the same distance however far the stick is pushed.
    const Vec3f steer = P57Normalized(c, {float(fpu::Round(c, fpu::Round(c, a.x * sx) + fpu::Round(c, b.x * sy))),
                                          float(fpu::Round(c, fpu::Round(c, a.y * sx) + fpu::Round(c, b.y * sy))),
                                          float(fpu::Round(c, fpu::Round(c, a.z * sx) + fpu::Round(c, b.z * sy)))});
    const Vec3f v = PowerScaled(c, steer, double(kP57SteerDistance()));
    kP57MoveMarker(c, self, v.x, v.y, v.z);
    // Read after the marker has moved, so the hero turns towards the new marker position.
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP57PositionSlot));
    const Vec3f w = P57Normalized(c, PowerDifference(c, p.position, at));
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(hero, kP57SetHeadingSlot), hero,
                                                      kP57Atan2Angle16(c, w.y, w.x));
  }
  P57Spin(self);
}
GUEST_ROUTINE(kPower57UpdateAimingAt, Power57Instance::UpdateAiming, guest::Thiscall);

void Power57Instance::UpdateFiring(X86Context& c, uint32_t self) {
  Power57Instance& p = P57(self);
  // Due once the remaining strikes have run their time. The marker test below still runs in the
  // same update, although the phase is already 2.
  if (state::GameTick >= p.phaseTick) {
    const int32_t length = P57Play(c, self, kPower57EndName, 0x802);
    p.phaseTick = state::GameTick + length;
    P57AttachTimedSound(c, self, kPower57EndTimedSound, kP57EndSoundDelay());
    p.phase = 2;
  }
  if (P57MarkerReached(c, self)) {
    // Markers alternate between two jobs. The first one finds the fan hidden, shows it and sets a
    // second marker; that one fires the volley, hides the fan and sets the next marker for
    // showing.
    if (p.flags & kPower57FanShown) {
      p.flags &= ~kPower57FanShown;
      FireVolley(c, self);
      p.marker = P57Mark(c, self, kP57MarkerTime());
      P57PlayNamed(c, self, kPower57Sound);
    } else {
      p.flags |= kPower57FanShown;
      // Tested when the fan is shown, so the new models are in place before the fifth volley takes
      // its model and picture from the fan.
      if (Power57VolleyCounter(p.flags) == kP57NewModelsAt) {
        p.fan.model = core::FindExpectedModel(c, "powers", P57Pack(self), kPower57StrongModelA);
        p.fan.animation = core::FindExpectedPicture(c, "powers", P57Pack(self), kPower57StrongModelB);
      }
      p.marker = P57Mark(c, self, kP57FanMarkerTime());
    }
  }
  P57Spin(self);
}
GUEST_ROUTINE(kPower57UpdateFiringAt, Power57Instance::UpdateFiring, guest::Thiscall);

void Power57Instance::UpdateRecovery(X86Context& c, uint32_t self) {
  // Waits out the end animation, whose length was added to phaseTick in UpdateFiring.
  if (state::GameTick >= P57(self).phaseTick) P57(self).phase = 3;
  P57Spin(self);
}
GUEST_ROUTINE(kPower57UpdateRecoveryAt, Power57Instance::UpdateRecovery, guest::Thiscall);

void Power57Instance::UpdateLinger(X86Context& c, uint32_t self) {
  // Slot 5 is called just while the hero's use state still refers to this instance, and the test
  // is repeated on each update of this phase.
  if (members::kGetMember28(c, PowerInstanceOwner(self) + kHeroPowerUseState) == self)
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kP57InstanceSlot5), self);
  P57Spin(self);
  // Counted from the first volley and not from the start of this phase. With a first volley at
  // tick 1000 the marker stays until 1135, or goes at the first update here if that is later.
  if (state::GameTick - P57(self).firstVolleyTick >= kP57LingerTicks) {
    P57(self).flags &= ~kPower57MarkerShown;
    // Kept as the last step, so the instance is not read again after the end call.
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower57UpdateLingerAt, Power57Instance::UpdateLinger, guest::Thiscall);

void Power57Instance::Draw(X86Context& c, uint32_t self) {
  Power57Instance& p = P57(self);
  // The fan and the marker are shown independently: the fan flickers with the volleys while the
  // marker stays until UpdateLinger hides it.
  if (p.flags & kPower57FanShown) hero::kAttachedEffectTransformB(c, P57Fan(self));
  if ((p.flags & kPower57MarkerShown) == 0) return;
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
  // The marker time constant serves here as a scale, so changing it would alter the drawn size as
  // well as the animation timing.
  const double s = fpu::Round(
      c, fpu::Round(c, double(P57Size(c, self)) * kP57SizeFactor()) * kP57MarkerTime());
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), n = frame.Alloc(48), colours = frame.Alloc(8);
  memory::FillGuest(m, 0, 48);
  memory::FillGuest(n, 0, 48);
  math::kMatrix43SetIdentity(c, m);
  math::kSetRotationZScale(c, m, p.position.x, p.position.y, p.position.z, p.spin, float(s));
  math::kMatrix43SetIdentity(c, n);
  math::kRotateAboutAxis(c, n, 1, kP57HalfTurn);
  // The half turn is combined into m, the matrix that kDrawModel receives; n is not used
  // afterwards.
  math::kMatrix43Multiply(c, m, n, m);
  const double floor = core::kFloorHeightAt(c, core::FloorObjectWord, p.position.x, p.position.y, p.position.z,
                                         kP57FloorRadius());
  // Drawing changes the instance here. The matrix above was built with the earlier height, while
  // the new one goes to kDrawModel and into the next matrix.
  p.position.z = float(fpu::Round(c, floor + kP57SizeFactor()));
  // Four 16-bit values fill the 8 bytes allocated above.
  for (uint32_t k = 0; k < 4; ++k) memory::Store16(colours + 2 * k, uint16_t(kP57ColourOffsets[k]));
  core::kSetDrawColourOffsets(c, colours);
  core::kResetDrawColourState(c);
  core::kSetModelDrawLevel(c, kP57DrawLevel);
  core::kSetModelDrawFlag(c);
  // The drawing routine takes the position before the mode word, which it does not read.
  core::kDrawModel(c, p.model, p.texture, p.position.x, p.position.y, p.position.z, 4, m, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  // The same pair of calls opens and closes the drawing, so the colour, level and flag set in
  // between are followed by a fresh reset.
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(kPower57InstanceDrawAt, Power57Instance::Draw, guest::Thiscall);

}  // namespace powers
