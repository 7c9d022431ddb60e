// Power 7: the charged strike. Charging grows a value up to stat 08 while a glow pulses at the
// hero's node 1; the release plays the strike animation, whose marker deals one hit scaled by the
// charge to the first target in front and strikes the objects around.

#include "title/powers/power07.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/animation/animation.h"
#include "title/math/vector.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x453C2, Cdecl, void(float strength, int32_t flag)> kP7RumbleAllPlayers;
// Strike passes the target it has just hit as excluded, so the sweep around the hero does not
// strike that one a second time.
constexpr Entry<kStrikeObjectsAroundAt, Thiscall, uint8_t(uint32_t self, uint32_t excluded)> kP7StrikeObjectsAround;

constexpr uint32_t kP7KeyName = 0x1BE464, kP7NameB = 0x1BE470, kP7NameC = 0x1BE484;
// These are addresses of guest words, not the names or sounds themselves. The word is loaded at
// each use.
constexpr uint32_t kP7ChargeAlt = 0x1E3DDC, kP7Charge = 0x1E3DD4, kP7StrikeAlt = 0x1E3DD8, kP7Strike = 0x1E3DD0;
constexpr uint32_t kP7StartSound = 0x1E3DE0, kP7LoopSound = 0x1E3DE4, kP7StrikeSound = 0x1E3DE8;
constexpr uint32_t kP7Glow = 0x44CD98, kP7Sparks = 0x44CD40;
constexpr uint32_t kP7Sprite = 0x2C2FD8;
// Several of the constants below serve more than one purpose. kP7StrikeBlend also places the first
// strike marker, kP7SpriteDepth also sets how far sparks spread, and kP7GlowSpeed, kP7RingScale
// and kP7SparkSpeed also feed the rumble. Changing one changes all its uses.
constexpr guest::ImageConstant<float, 0x1B49C0> kP7AnimationBlend;
constexpr guest::ImageConstant<float, 0x1B479C> kP7StepSeconds;
constexpr guest::ImageConstant<float, 0x1BE4B0> kP7LoopAfter;
constexpr guest::ImageConstant<float, 0x1B83D4> kP7AimReach;
constexpr guest::ImageConstant<float, 0x1BE3A4> kP7StrikeBlend;
constexpr guest::ImageConstant<float, 0x1B58D0> kP7PulseScaleA;
constexpr guest::ImageConstant<float, 0x1BE4AC> kP7PulseScaleB;
constexpr guest::ImageConstant<float, 0x1B49F4> kP7SpriteDepth;
constexpr guest::ImageConstant<float, 0x1B4788> kP7GlowSpeed;
constexpr guest::ImageConstant<float, 0x1B4FE0> kP7GlowLead;
constexpr guest::ImageConstant<float, 0x1B4A68> kP7SparkBase;
constexpr guest::ImageConstant<float, 0x1B4990> kP7Half;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP7SparkSpeed;
constexpr guest::ImageConstant<float, 0x1BE4B4> kP7AfterStrike;
constexpr guest::ImageConstant<float, 0x1B4B34> kP7HeightBand;
constexpr guest::ImageConstant<float, 0x1B49E8> kP7StrikeRange;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP7RingScale;
constexpr guest::ImageConstant<float, 0x1B8494> kP7RingWidth;
constexpr guest::ImageConstant<float, 0x1B83D0> kP7LeanY;
constexpr guest::ImageConstant<float, 0x1B49BC> kP7LeanZ;
constexpr guest::ImageConstant<float, 0x1B49D0> kP7EndProgress;

constexpr uint32_t kP7OwnerPositionSlot = 1;
constexpr uint32_t kP7OwnerHeadingSlot = 3;
constexpr uint32_t kP7OwnerSizeSlot = 5;
constexpr uint32_t kP7OwnerModelSlot = 35;
constexpr uint32_t kP7OwnerRenderPartSlot = 38;
constexpr uint32_t kP7RenderPartModelSlot = 1;
// Head of the hero's list of gathered targets. A node keeps its object at kP7NodeValue, and a head
// of 0 means nothing was found.
constexpr uint32_t kP7TargetList = 432;
constexpr uint32_t kP7NodeValue = 12;
constexpr uint32_t kP7RenderObject = 1140;
constexpr uint32_t kP7RenderDirection = 928;
constexpr uint32_t kP7AnimationPlayer = 164;
constexpr int32_t kP7PulseTop = 50;
constexpr int32_t kP7GlowParticles = 7;
constexpr int32_t kP7LoopAfterUpdates = 3;

Power07Instance& P7(uint32_t self) { return memory::Ref<Power07Instance>(self); }
// Stats are read at the effective level, which need not equal the level stored in the instance.
int32_t P7Level(X86Context& c, uint32_t self) { return mainloop::kEffectivePowerLevel(c, Instance(self).level); }

int32_t P7PlayNamed(X86Context& c, uint32_t owner, uint32_t word, float volume) {
  // A missing sample gives -1, the same value the instance uses for no sound playing, so callers
  // can store the result unchecked.
  const uint32_t sound = core::FindExpectedSample(c, "powers", PowerOwnerPack(owner), memory::Load32(word));
  return sound != 0 ? script::kPlaySound(c, sound, owner, volume) : -1;
}

// Progress of the owner's top animation track: its time over its clip's frame count.
double P7Progress(X86Context& c, uint32_t owner) {
  const uint32_t model = PowerCallSlot(c, owner, kP7OwnerModelSlot);
  const uint32_t holder = PowerCallSlot(c, model, 7);
  const uint32_t player = PowerCallSlot(c, holder, 10);
  const int32_t count = memory::Ref<animation::AnimationPlayer>(player).count;
  // Without a track there is no top one to read; count - 1 would be -1. Progress 0 keeps both the
  // loop sound and the end of the power waiting.
  if (count <= 0) return 0.0;
  const animation::AnimationTrack& t =
      memory::Ref<animation::AnimationTrack>(animation::AnimationPlayer::Track(player, count - 1));
  const int32_t frames = memory::Ref<animation::AnimationClip>(t.clip).frameCount;
  // A time of 15 in a clip of 60 frames gives 0.25. Results go through fpu::Round step by step
  // here and below, so merging or reordering steps can change the last bits.
  return fpu::Round(c, double(t.time) / double(frames));
}

// Both the normal end in Strike and the destructor call this, so an interrupted power does not
// leave the lean behind. Clearing it twice does no harm.
void P7ClearLean(uint32_t owner) {
  const uint32_t x = memory::Load32(owner + kP7RenderObject);
  if (x != 0) memory::Ref<Vec3f>(x + kP7RenderDirection) = {};
}

// The strike's gathering of targets in front of the hero.
void P7Collect(X86Context& c, uint32_t hero) {
  const float e = float(PowerCallSlotFloat(c, hero, kP7OwnerSizeSlot));
  uint32_t bits = 0;
  // The callee takes this float as a raw 32-bit word. The bits are copied because a cast would
  // convert the value: 2.0 has to arrive as 0x40000000, not as 2.
  std::memcpy(&bits, &e, 4);
  hero::kCollectTargetsInRange(c, hero, bits, float(fpu::Round(c, double(e) * double(kP7HeightBand()))),
                           memory::Load8(hero + kHeroVariant), kP7StrikeRange(), 0, 18, 0);
}

}  // namespace

uint32_t Power07::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 7, 0, kP7KeyName, kP7NameB, kP7NameC);
  PowerDescriptor& d = Descriptor(self);
  // Set after the shared constructor has run, so that the table of this power is the one that
  // stays.
  d.vtable = kPower07Vtable;
  d.flags[0] = 1;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 1;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower07ConstructAt, Power07::Construct, guest::Thiscall);

uint8_t Power07::TestFlag4(X86Context& c, uint32_t self, int32_t n) {
  // Zero is answered here and never reaches the shared test.
  return n == 0 ? 0 : kTestFlag4(c, self, n);
}
GUEST_ROUTINE(kPower07TestFlag4At, Power07::TestFlag4, guest::Thiscall);

uint32_t Power07::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power07Instance));
  // A failed allocation is reported as 0, before any constructor or animation has run.
  if (at == 0) return 0;
  return Power07Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower07CreateInstanceAt, Power07::CreateInstance, guest::Thiscall);

uint32_t Power07Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  Power07Instance& p = P7(self);
  // Has to be -1 from the start: Charge starts the loop sound only while it is -1, and Destruct
  // passes it to kStopSound.
  p.loopSound = -1;
  p.base.vtable = kPower07InstanceVtable;
  p.loopDelay = 0;
  p.pulse = 0;
  p.marker = 0;
  guest::StackFrame frame(c);
  // The callee writes its result through a guest address, so the slot must lie on the guest stack.
  // It is zeroed first, so animation becomes 0 if nothing is written.
  const uint32_t out = frame.Alloc(4);
  memory::Store32(out, 0);
  kPlayOwnerAnimationByName(c, owner, memory::Load32(kP7ChargeAlt), memory::Load32(kP7Charge), 1, kP7AnimationBlend(),
                           0x803, out);
  P7(self).animation = memory::Load32(out);
  P7(self).phase = 0;
  P7(self).base.kind = 3;
  P7(self).startSound = P7PlayNamed(c, owner, kP7StartSound, 1.0f);
  P7(self).struck = 0;
  const int32_t l = P7Level(c, self);
  const double most = kStatTableGetNamed08(c, PowerInstanceStats(self), l);
  P7(self).maxCharge = float(most);
  const double per = kStatTableGetNamed07(c, PowerInstanceStats(self), l);
  // Stat 07 is the time to a full charge, measured like kP7StepSeconds. With a maximum of 2, a
  // time of 4 and a step of 0.5, each update adds 0.5 x (2 / 4) = 0.25, and the charge is full
  // after 8 updates.
  P7(self).chargeStep = float(fpu::Round(c, double(kP7StepSeconds()) * fpu::Round(c, most / per)));
  P7(self).charge = 0.0f;
  return self;
}
GUEST_ROUTINE(kPower07InstanceConstructAt, Power07Instance::Construct, guest::Thiscall);

void Power07Instance::Destruct(X86Context& c, uint32_t self) {
  P7(self).base.vtable = kPower07InstanceVtable;
  script::kStopSound(c, P7(self).loopSound);
  // While the loop sound exists, the start sound is left to run out. Charge sets both to -1 on
  // release, so a destruction during the strike has no charging sound left to stop.
  if (P7(self).loopSound == -1) script::kStopSound(c, P7(self).startSound);
  P7ClearLean(Instance(self).owner);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower07InstanceDestructAt, Power07Instance::Destruct, guest::Thiscall);

uint32_t Power07Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well. The returned address is then only a value and
  // must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower07InstanceDeletingDestructorAt, Power07Instance::DeletingDestructor, guest::Thiscall);

void Power07Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // Charge moves the phase from 0 to 1, and nothing here moves it back. Any other value makes the
  // update do nothing.
  if (P7(self).phase == 0) {
    Charge(c, self);
  } else if (P7(self).phase == 1) {
    Strike(c, self);
  }
}
GUEST_ROUTINE(kPower07InstanceUpdateAt, Power07Instance::Update, guest::Thiscall);

void Power07Instance::Charge(X86Context& c, uint32_t self) {
  const uint32_t owner = Instance(self).owner;
  {
    Power07Instance& p = P7(self);
    // Clamped at the maximum, so holding the button longer adds no damage.
    p.charge = float(std::min(fpu::Round(c, double(p.charge) + p.chargeStep), double(p.maxCharge)));
  }
  const double progress = P7Progress(c, owner);
  if (P7(self).loopSound == -1 && progress > kP7LoopAfter()) {
    // The count must reach exactly 3, so the loop sound is tried once. If its sample is missing,
    // loopSound stays -1, the count runs on to 4 and there is no second try.
    if (++P7(self).loopDelay == kP7LoopAfterUpdates) {
      P7(self).loopSound = P7PlayNamed(c, owner, kP7LoopSound, 1.0f);
      script::kHoldSound(c, P7(self).loopSound);
    }
  }
  // What goes in as charge is the animation's progress, not the stored charge. The effects and
  // later the rumble follow progress, while damage follows the charge field.
  EmitCharge(c, self, float(progress));
  kFindTargetInRange(c, owner, 0.0f, kP7AimReach(), 0.0f, memory::Load8(owner + kHeroVariant), 1, uint32_t(-1),
                          uint32_t(-1), 0);
  // Charging goes on while energy can be drained and the button is held. The drain comes first, so
  // the update in which the button is released still pays; once energy runs out the strike starts
  // by itself.
  if (kDrainEnergy(c, self, 0) != 0 && hero::kIsInputReleased(c, owner + kHeroPowerUseState) == 0) return;

  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(4);
  memory::Store32(out, 0);
  kPlayOwnerAnimationByName(c, owner, memory::Load32(kP7StrikeAlt), memory::Load32(kP7Strike), 0, kP7StrikeBlend(),
                           0x806, out);
  P7(self).animation = memory::Load32(out);
  P7(self).marker = animation::kAnimationClipAddMarker(c, P7(self).animation, kP7StrikeBlend(), 3);
  // This test has to precede the two resets below, which overwrite the values it depends on.
  if (P7(self).loopSound == -1) script::kStopSound(c, P7(self).startSound);
  P7(self).startSound = -1;
  script::kStopSound(c, P7(self).loopSound);
  P7(self).loopSound = -1;
  P7PlayNamed(c, owner, kP7StrikeSound, 1.0f);
  // The strike begins with the next update. From here on the charge field no longer changes.
  P7(self).phase = 1;
}
GUEST_ROUTINE(kPower07InstanceChargeAt, Power07Instance::Charge, guest::Thiscall);

void Power07Instance::EmitCharge(X86Context& c, uint32_t self, float charge) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = Instance(self).owner;
  // Kept for Strike, which repeats the effects at this strength until the hit and uses it for the
  // rumble.
  P7(self).lastCharge = charge;
  guest::StackFrame frame(c);
  const uint32_t glow = frame.Alloc(12), u = frame.Alloc(12), at = frame.Alloc(12), velocity = frame.Alloc(12);
  {
    const uint32_t part = PowerCallSlot(c, owner, kP7OwnerRenderPartSlot);
    const uint32_t model = PowerCallSlot(c, part, kP7RenderPartModelSlot);
    const Vec3f pos = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP7OwnerPositionSlot));
    // Read as a signed 16-bit angle: 0xC000 becomes -16384.
    const int32_t heading = int16_t(PowerCallSlot(c, owner, kP7OwnerHeadingSlot));
    core::kModelNodePointPlaced(c, model, pos.x, pos.y, pos.z, heading, owner + kP7AnimationPlayer, 1, glow, 0, 1.0f);
  }
  const int32_t next = P7(self).pulse + 1;
  // After 50 the value jumps to ~50 = -51 and counts up again through 0. Its absolute value falls
  // from 51 to 0 and rises to 50, so the glow swells and shrinks smoothly over a cycle of 102
  // updates.
  P7(self).pulse = next <= kP7PulseTop ? next : ~P7(self).pulse;
  const Vec3f g = memory::Ref<Vec3f>(glow);
  const double size = R(R(double(std::abs(P7(self).pulse)) * double(kP7PulseScaleA())) * double(kP7PulseScaleB()));
  audio::kQueueSprite(c, g.x, g.y, g.z, kP7SpriteDepth(), float(size), 128, 128, 128, 128, memory::Load32(kP7Sprite), 0, 2);

  for (int32_t i = 0; i < kP7GlowParticles; ++i) {
    kRandomInUnitSphere(c, self, u);
    memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(u), kP7GlowSpeed());
    // With a positive lead the particle starts on the far side of the node from its velocity, so
    // it drifts in towards the glow instead of out of it.
    memory::Ref<Vec3f>(at) = PowerAddScaled(c, g, memory::Ref<Vec3f>(velocity), -double(kP7GlowLead()));
    script::kEmit(c, kP7Glow, at, velocity, 0.0f);
  }
  const int32_t level = P7Level(c, self);
  const double base = R(double(10 * level) + double(kP7SparkBase()));
  // The added half turns truncation into rounding. At level 2 with a base of 2.5 and progress 0.5,
  // (20 + 2.5) x 0.5 + 0.5 = 11.75 gives 11 sparks.
  const double count = R(R(base * charge) + double(kP7Half()));
  // Converting a double outside the int32 range is undefined in C++, so such a count becomes 0.
  // NaN fails both comparisons and ends up as 0 too.
  const int32_t n = count >= -2147483648.0 && count < 2147483648.0 ? int32_t(count) : 0;
  for (int32_t i = 0; i < n; ++i) {
    kRandomInUnitSphere(c, self, u);
    memory::Ref<Vec3f>(at) = PowerAddScaled(c, g, memory::Ref<Vec3f>(u), R(double(charge) * double(kP7SpriteDepth())));
    // A second draw makes the spark's velocity independent of where it starts.
    kRandomInUnitSphere(c, self, u);
    memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(u), kP7SparkSpeed());
    script::kEmit(c, kP7Sparks, at, velocity, 0.0f);
  }
}
GUEST_ROUTINE(kPower07InstanceEmitChargeAt, Power07Instance::EmitCharge, guest::Thiscall);

void Power07Instance::Strike(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = Instance(self).owner;
  const uint32_t player = owner + kP7AnimationPlayer;
  // An answer of 0 from the marker test is what lets the hit happen. If no marker could be added,
  // its value is 0 and the strike passes without a hit.
  if (P7(self).struck == 0 && P7(self).marker != 0 &&
      animation::kAnimationPlayerTestMarker(c, player, P7(self).animation, P7(self).marker, 1) == 0) {
    // The field is reused: from here it holds a later point of the same animation, at which the
    // second block below applies the lean.
    P7(self).marker = animation::kAnimationClipAddMarker(c, P7(self).animation, kP7AfterStrike(), 3);
    P7Collect(c, owner);
    const uint32_t node = memory::Load32(owner + kP7TargetList);
    const uint32_t target = node != 0 ? memory::Load32(node + kP7NodeValue) : 0;
    const int32_t level = P7Level(c, self);
    if (node != 0) {
      // A scaled value of 10 with a charge of 1.5 gives 10 x 2.5 = 25. With stat 06 at 0.2 the
      // upper bound is 1.2 x 25 = 30.
      const double d = R(double(kScaledValue(c, self)) * R(1.0 + double(P7(self).charge)));
      const double s6 = kStatTableGetNamed06(c, PowerInstanceStats(self), level);
      const double r = kRandomFloat(c, self);
      const uint32_t kind =
          double(kStatTableGetNamed11(c, PowerInstanceStats(self), level)) > r ? 0x50000820u : 0x50000020u;
      hero::kHeroCharacterStrikeWithDamage(c, owner, target, float(d), float(R(R(s6 + 1.0) * d)), kind, 0);
      mainloop::kTryHeroPowerProc(c, target, owner, Instance(self).descriptor + offsetof(PowerDescriptor, keyName));
    }
    // The sweep must stay on the left of the test. With the operands swapped, a hit on the first
    // target would skip it, and the objects around would go unharmed.
    if (kP7StrikeObjectsAround(c, self, target) != 0 || node != 0) {
      guest::StackFrame frame(c);
      const uint32_t matrix = frame.Alloc(48);
      core::kGetNodePoint(c, matrix, owner, 1);
      const double radius =
          R(double(kStatTableGetNamed02(c, PowerInstanceStats(self), level)) * double(kP7RingScale()));
      components::kAttachTypedComponentE(c, owner, matrix, float(radius), kP7RingWidth(), 500, 2, kP7Sparks, 0);
      // Level, progress and a fixed part add up. With constants of 0.5, 8 and 3, level 2 at
      // progress 0.5 gives 1 + 4 + 3 = 8.
      const double strength = R(R(R(double(level) * double(kP7GlowSpeed())) +
                                  R(double(P7(self).lastCharge) * double(kP7RingScale()))) +
                                double(kP7SparkSpeed()));
      kP7RumbleAllPlayers(c, float(strength), 0);
    }
    // Set even when nothing was in reach, so each use gets a single attempt.
    P7(self).struck = 1;
  }
  if (P7(self).struck != 0 && P7(self).marker != 0 &&
      animation::kAnimationPlayerTestMarker(c, player, P7(self).animation, P7(self).marker, 1) == 0) {
    const uint32_t x = memory::Load32(owner + kP7RenderObject);
    if (memory::Load8(owner + kHeroVariant) == 0 && x != 0)
      memory::Ref<Vec3f>(x + kP7RenderDirection) = {0.0f, kP7LeanY(), kP7LeanZ()};
  }
  if (P7(self).struck == 0) EmitCharge(c, self, P7(self).lastCharge);
  if (P7Progress(c, owner) > kP7EndProgress()) {
    P7ClearLean(owner);
    // Stays last, after the lean is cleared, because ending goes through the virtual table and
    // nothing here should read the instance afterwards.
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
  }
}
GUEST_ROUTINE(kPower07InstanceStrikeAt, Power07Instance::Strike, guest::Thiscall);

uint32_t Power07FirstTargetInRange(X86Context& c, uint32_t, uint32_t hero) {
  P7Collect(c, hero);
  const uint32_t node = memory::Load32(hero + kP7TargetList);
  // The object is read before the list is released, because the release gives up the nodes it is
  // read from.
  const uint32_t target = node != 0 ? memory::Load32(node + kP7NodeValue) : 0;
  math::kReleaseLinks(c, hero + kP7TargetList);
  return target;
}
GUEST_ROUTINE(kPower07FirstTargetInRangeAt, Power07FirstTargetInRange, guest::Thiscall);

}  // namespace powers
