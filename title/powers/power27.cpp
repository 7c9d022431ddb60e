// Power 27 of hero 1: the held activation. The activation animation fades the hero in and
// makes it glow; for the whole use the hero's slot-41 object carries the power's stat, a
// looping sound is held and hero byte +984 is set. After the animation the hero is released;
// 60 updates later the costs begin and the power lasts while held and paid.

#include <limits>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power27.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP27KeyName = 0x1BB5E4, kP27NameB = 0x1BFF10, kP27NameC = 0x1BFF24;
// These two addresses hold pointers to the clip names and are loaded before use; the other name
// addresses are passed on as they stand.
constexpr uint32_t kP27AnimationAlt = 0x1E4748, kP27Animation = 0x1E4744;
constexpr uint32_t kP27StartSound = 0x1BFF30, kP27LoopSound = 0x1BFF60;
constexpr guest::ImageConstant<float, 0x1B49C0> kP27Blend;
constexpr guest::ImageConstant<float, 0x1B3D70> kP27One;
constexpr guest::ImageConstant<float, 0x1B5920> kP27FullAlpha;
constexpr guest::ImageConstant<float, 0x1B4944> kP27GlowEnd;
constexpr guest::ImageConstant<float, 0x1B8490> kP27GlowGrowth;
constexpr guest::ImageConstant<float, 0x1BFEC0> kP27GlowBase;
constexpr uint32_t kP27GlowColour = 0xDE7E0D0E;
constexpr uint32_t kP27AnimationFlags = 0x800;
constexpr int32_t kP27Grace = 60;

constexpr uint32_t kP27AnimationPlayer = 164;
// Byte 984 is saved and put back around a use, while 980 and 985 are set at the release and simply
// cleared at the end.
constexpr uint32_t kP27HeldByte = 984, kP27ReleasedA = 980, kP27ReleasedB = 985;
// Slot numbers are vtable indices. Slots 1, 38 and 41 are called on the hero, slot 12 on the
// object slot 41 returns, and slots 9 and 10 on the one slot 38 returns.
constexpr uint32_t kP27PositionSlot = 1, kP27RenderPartSlot = 38, kP27ValueObjectSlot = 41, kP27ValueSlot = 12,
                   kP27ColourGetSlot = 9, kP27ColourSetSlot = 10;

Power27Instance& P27(uint32_t self) { return memory::Ref<Power27Instance>(self); }
void P27SetValue(X86Context& c, uint32_t hero, float v) {
  const uint32_t o = PowerCallSlot(c, hero, kP27ValueObjectSlot);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(o, kP27ValueSlot), o, v);
}
// How far the activation has run, as a fraction; a missing animation (no length) counts as
// complete.
double P27Fraction(X86Context& c, uint32_t self) {
  // The subtraction is done in whole ticks before the conversion to float, so a large tick count
  // costs no precision. With start 2000, end 2020 and tick 2005 the result is 5 / 20 = 0.25; after
  // the end it keeps growing past 1.
  const float span = float(P27(self).base.word36 - uint32_t(P27(self).base.startTick));
  // Infinity spares the division by zero and suits both callers: the update clamps it to full
  // alpha, and the glow takes its base size.
  if (span == 0.0f) return std::numeric_limits<double>::infinity();
  const float done = float(state::GameTick - P27(self).base.startTick);
  return fpu::Round(c, double(done) / double(span));
}

}  // namespace

uint32_t Power27::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 27, 1, kP27KeyName, kP27NameB, kP27NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower27Vtable;
  d.flags[0] = 1;
  d.flags[1] = d.flags[2] = d.flags[3] = 0;
  // Flag 4 is not assigned here and keeps what the base constructor left in it.
  d.flags[5] = 1;
  return self;
}
GUEST_ROUTINE(kPower27ConstructAt, Power27::Construct, guest::Thiscall);

uint32_t Power27::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power27Instance));
  // Without memory no instance exists, and the hero has not been touched yet.
  if (at == 0) return 0;
  return Power27Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower27CreateInstanceAt, Power27::CreateInstance, guest::Thiscall);

uint32_t Power27Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  // The base constructor runs first because the vtable and kind set below must replace its own,
  // and because the fraction needs its start tick.
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P27(self).loopSound = -1;
  P27(self).base.vtable = kPower27InstanceVtable;
  P27(self).base.kind = 3;

  const uint32_t name = memory::Load32(memory::Load8(hero + kHeroVariant) != 0 ? kP27AnimationAlt : kP27Animation);
  const uint32_t clip = core::FindExpectedAnimation(c, "powers", PowerOwnerPack(hero), name);
  int32_t length = 0;  // a missing animation is not played and has no length
  if (clip != 0) {
    animation::kAnimationPlayerPlay(c, hero + kP27AnimationPlayer, clip, kP27Blend(), kP27Blend(), kP27AnimationFlags);
    length = fpu::Truncate(double(animation::kAnimationLength(c, clip)));
  }
  // The length is already cut to whole ticks, so 20.9 counts as 20. With length 0 the end is the
  // current tick, and an update in this same tick already releases the hero.
  P27(self).base.word36 = uint32_t(state::GameTick + length);

  const uint32_t start = core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), kP27StartSound);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP27PositionSlot));
  audio::kPlaySoundAtAt6C759(c, start, at.x, at.y, at.z, 1.0f);

  // The old byte must be read before the 1 is written, or the destructor would put back the 1.
  P27(self).savedByte = memory::Load8(hero + kP27HeldByte);
  memory::Store8(hero + kP27HeldByte, 1);
  P27SetValue(c, hero,
              kStatTableGetNamed01(c, descriptor + offsetof(PowerDescriptor, stats), mainloop::kEffectivePowerLevel(c, level)));
  P27(self).afterEnd = 0;
  return self;
}
GUEST_ROUTINE(kPower27InstanceConstructAt, Power27Instance::Construct, guest::Thiscall);

void Power27Instance::Destruct(X86Context& c, uint32_t self) {
  P27(self).base.vtable = kPower27InstanceVtable;
  const uint32_t hero = P27(self).base.owner;
  // 1.0 replaces the stat value that the constructor gave the slot-41 object; the earlier value is
  // not kept anywhere.
  P27SetValue(c, hero, 1.0f);
  memory::Store8(hero + kP27ReleasedA, 0);
  memory::Store8(hero + kP27ReleasedB, 0);
  // The handle is passed on as it is, which is -1 when the loop never started.
  script::kStopSound(c, P27(self).loopSound);
  memory::Store8(hero + kP27HeldByte, P27(self).savedByte);
  // The base part goes last, after the owner and the saved byte have been read from the instance.
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower27InstanceDestructAt, Power27Instance::Destruct, guest::Thiscall);

uint32_t Power27Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well. The returned address is then only a number and
  // must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower27InstanceDeletingDestructorAt, Power27Instance::DeletingDestructor, guest::Thiscall);

void Power27Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P27(self).base.owner;
  double v = P27Fraction(c, self);
  // The fraction exceeds 1 after the end and is infinite for a missing clip, so it is clamped
  // before it is turned into an integer alpha.
  if (v > double(kP27One())) v = kP27One();
  const uint32_t part = PowerCallSlot(c, hero, kP27RenderPartSlot);
  const uint32_t colour = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, PowerVirtual(part, kP27ColourGetSlot), part);
  const uint32_t alpha = uint32_t(fpu::Truncate(fpu::Round(c, v * double(kP27FullAlpha()))));
  // Only the top byte is replaced; the low three colour bytes go back as they were read.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, kP27ColourSetSlot), part,
                                                    (colour & 0xFFFFFF) | (alpha << 24));

  // A start that returns -1 leaves the field at -1, so the next update asks again. Any other
  // handle is held and kept until the destructor.
  if (P27(self).loopSound == -1) {
    P27(self).loopSound = script::kPlaySound(c, core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), kP27LoopSound), hero, 1.0f);
    script::kHoldSound(c, P27(self).loopSound);
  }
  const int32_t end = int32_t(P27(self).base.word36);
  // Equality makes the release a single step on the end tick, while the block below runs only on
  // later ticks.
  if (state::GameTick == end) {
    P27(self).base.kind = 0;
    memory::Store8(hero + kP27ReleasedA, 1);
    memory::Store8(hero + kP27ReleasedB, 1);
  }
  if (state::GameTick > end) {
    // This counts updates, not ticks. Update 60 only stamps the charge time, so charging is
    // measured from there, and update 61 is the first to call kUpdateSustained.
    P27(self).afterEnd += 1;
    if (P27(self).afterEnd == kP27Grace)
      P27(self).base.lastChargeTick = state::GameTick;
    else if (P27(self).afterEnd > kP27Grace)
      kUpdateSustained(c, self, kP27Grace);
  }
}
GUEST_ROUTINE(kPower27InstanceUpdateAt, Power27Instance::Update, guest::Thiscall);

void Power27Instance::QueueOwnerGlow(X86Context& c, uint32_t self) {
  const double t = P27Fraction(c, self);
  const double k = kP27GlowEnd();
  double v;
  // The strength climbs with t up to kP27One, then falls as k - t and is 0 beyond k. With One = 1
  // and k = 2, t = 0.25 gives 0.25, t = 1.5 gives 0.5 and t = 3.5 gives 0.
  if (t > k)
    v = 0.0;
  else if (t <= double(kP27One()))
    v = t;
  else
    v = fpu::Round(c, k - t);
  const float size = float(fpu::Round(c, fpu::Round(c, v * double(kP27GlowGrowth())) + kP27GlowBase()));
  kQueueSectionSprites(c, P27(self).base.owner, 0, kP27GlowColour, size, 0, 0);
}
GUEST_ROUTINE(kPower27QueueOwnerGlowAt, Power27Instance::QueueOwnerGlow, guest::Thiscall);

}  // namespace powers
