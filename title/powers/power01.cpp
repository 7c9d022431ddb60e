// The shot of heroes 5, 7 and 8. A missing animation counts as one of length 0: its markers
// are all due on the first update, which also ends the power.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power01.h"
#include "title/powers/power18.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kRandomPointInUnitBallAt, Thiscall, void(uint32_t self, uint32_t out)> kP1RandomPointInUnitBall;

constexpr uint32_t kP1KeyName = 0x1BEE9C, kP1NameB = 0x1BEF14, kP1NameC = 0x1BEF28;
constexpr uint32_t kP1AnimationAlt = 0x1BEEB0, kP1Animation = 0x1BEEA4;
constexpr uint32_t kP1StartPack = 0x1B47DC, kP1StartSound = 0x1BEF38, kP1LaunchSound = 0x1E414C;
constexpr uint32_t kP1SpawnWord = 0x1BEF74;
constexpr uint32_t kP1StreamA = 0x44D3F0, kP1StreamB = 0x44D398;
// These constants are read from the image, so timing, reach and speed follow the loaded data and
// not numbers compiled in here.
constexpr guest::ImageConstant<float, 0x1B49C0> kP1Blend;
constexpr guest::ImageConstant<float, 0x1BEF50> kP1LaunchTime;
constexpr guest::ImageConstant<float, 0x1BEF4C> kP1OpenTime;
constexpr guest::ImageConstant<float, 0x1BEF48> kP1StreamEndTime;
constexpr guest::ImageConstant<float, 0x1BD138> kP1SearchReach;
constexpr guest::ImageConstant<float, 0x1B4948> kP1SearchWidth;
constexpr guest::ImageConstant<float, 0x1B4990> kP1AimHeight;
constexpr guest::ImageConstant<float, 0x1BEEC4> kP1StreamSpeed;
constexpr guest::ImageConstant<float, 0x1B3D48> kP1FacingThreshold;
constexpr guest::ImageConstant<float, 0x1B47FC> kP1FacingFactor;
constexpr guest::ImageConstant<float, 0x1BEEC0> kP1StreamSpread;
// The same image word as the blend, in its role for two thirds of the stream.
constexpr guest::ImageConstant<float, 0x1B49C0> kP1SlowFactor;
// The animation player is embedded in the hero object at this offset, so its address is the hero's
// plus 164, with no pointer to follow.
constexpr uint32_t kP1AnimationPlayer = 164;
constexpr uint32_t kP1AnimationFlags = 170;
constexpr uint32_t kP1PlayerHeroBit = 0x100000;
constexpr uint32_t kP1TintBase = 0x0A32E600;
constexpr int32_t kP1StreamParticles = 40;
constexpr int32_t kP1HandNode = 1;
constexpr int32_t kP1ShotKind = 54;

Power01Instance& P1(uint32_t self) { return memory::Ref<Power01Instance>(self); }
// The tint goes to the render part that the hero's slot 38 returns, not to the hero. Construct
// must store the tint field before the first call.
void P1ApplyTint(X86Context& c, uint32_t self) {
  const uint32_t hero = P1(self).base.owner;
  const uint32_t part = PowerCallSlot(c, hero, 38);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, 12), part, P1(self).tint);
}
// Whether a pending marker has been reached (and consumes it); every marker of a missing
// animation is due at once.
bool P1MarkerDue(X86Context& c, uint32_t self, uint32_t marker) {
  if (P1(self).animation == 0) return true;
  // The player's test answers 0 when the marker has been reached, hence the comparison that turns
  // it into true.
  return animation::kAnimationPlayerTestMarker(c, P1(self).base.owner + kP1AnimationPlayer, P1(self).animation, marker, 1) == 0;
}
// Normalises a copy in the guest frame, because the routine works on addresses. It also wants a
// second buffer, whose content is not used here.
Vec3f P1Unit(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  const uint32_t a = frame.Alloc(12);
  memory::Ref<Vec3f>(a) = v;
  math::kVec3fNormalize(c, a, frame.Alloc(12));
  return memory::Ref<Vec3f>(a);
}

// Plays the launch sound and spawns the shot at the hand. With a target the shot points from the
// hand to the target's position raised by a share of its height; without one it follows the hero's
// own heading.
void P1Launch(X86Context& c, uint32_t self, const Vec3f& hand) {
  const uint32_t hero = P1(self).base.owner;
  const uint32_t pack = PowerOwnerPack(hero);
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP1LaunchSound)), hero, 1.0f);
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), w = frame.Alloc(12);
  memory::Ref<Vec3f>(p) = hand;
  // The handle's first word is zero when nothing is targeted, so it is tested before the handle is
  // resolved.
  if (memory::Load32(self + offsetof(Power01Instance, target)) != 0) {
    const uint32_t t = core::kObjectHandleGet(c, self + offsetof(Power01Instance, target));
    Vec3f a = memory::Ref<Vec3f>(PowerCallSlot(c, t, 1));
    a.z = float(fpu::Round(c, double(a.z) + fpu::Round(c, PowerCallSlotFloat(c, t, 7) * double(kP1AimHeight()))));
    memory::Ref<Vec3f>(w) = P1Unit(c, PowerDifference(c, a, hand));
  } else {
    camera::kDirectionFromAngle16(c, hero, w);
  }
  // The spawn routine's binding gives back no object, so the shot's speed, damage and level
  // values cannot be handed to it here; see the class notes.
  components::kSpawnEffectObjects(c, components::kGetKindRegistry(c), hero, p, w, kP1ShotKind, kP1SpawnWord);
}

}  // namespace

uint32_t Power01::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex) {
  kPowerDescriptorConstruct(c, self, id, heroIndex, kP1KeyName, kP1NameB, kP1NameC);
  // Stored after the base constructor, so that the descriptor ends up with this class's table.
  Descriptor(self).vtable = kPower01Vtable;
  return self;
}
GUEST_ROUTINE(kPower01ConstructAt, Power01::Construct, guest::Thiscall);

uint32_t Power01::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  // Heroes without this state bit get no instance. The caller must accept 0 both for that and for
  // a failed allocation.
  if ((core::kGetStateMask(c, hero) & kP1PlayerHeroBit) == 0) return 0;
  const uint32_t at = core::kOperatorNew(c, sizeof(Power01Instance));
  if (at == 0) return 0;
  return Power01Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower01CreateInstanceAt, Power01::CreateInstance, guest::Thiscall);

// Sets up the base, the empty target handle, the animation with its three markers and the tint. A
// marker field is nonzero while its event is pending and 0 once it has happened; Update relies on
// that. Heading and position are accepted but not used.
uint32_t Power01Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P1(self).base.vtable = kPower01InstanceVtable;
  math::kObjectHandleInit(c, self + offsetof(Power01Instance, target));
  P1(self).animation = 0;
  // Receives the address of the animation field to fill in, which is why the field is cleared
  // first. A negative length is failure, and the field is cleared again so that zero is the single
  // sign of a missing animation.
  const int32_t length = kPlayOwnerAnimationByName(c, hero, kP1AnimationAlt, kP1Animation, 1, kP1Blend(), 0x806,
                                                  self + offsetof(Power01Instance, animation));
  if (length < 0) P1(self).animation = 0;
  if (P1(self).animation != 0) {
    P1(self).launchMarker = animation::kAnimationClipAddMarker(c, P1(self).animation, kP1LaunchTime(), 3);
    P1(self).openMarker = animation::kAnimationClipAddMarker(c, P1(self).animation, kP1OpenTime(), 3);
    P1(self).streamMarker = animation::kAnimationClipAddMarker(c, P1(self).animation, kP1StreamEndTime(), 3);
  } else {
    // No clip exists to hold markers, so 1 merely stands for pending; P1MarkerDue then reports
    // each of them as due without asking the player.
    P1(self).launchMarker = P1(self).openMarker = P1(self).streamMarker = 1;
  }
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", kP1StartPack, kP1StartSound), hero, 1.0f);
  const int32_t l = mainloop::kEffectivePowerLevel(c, P1(self).base.level);
  // Only the top byte depends on the level: level 3 adds 15 to 0x0A and gives 0x1932E600. From
  // level 50 on the byte would overflow and wrap (10 + 250 = 260).
  P1(self).tint = (uint32_t(5 * l) << 24) + kP1TintBase;
  P1ApplyTint(c, self);
  return self;
}
GUEST_ROUTINE(kPower01InstanceConstructAt, Power01Instance::Construct, guest::Thiscall);

void Power01Instance::Destruct(X86Context& c, uint32_t self) {
  P1(self).base.vtable = kPower01InstanceVtable;
  // The target handle is unlinked before the base destructor runs and before the memory can be
  // freed, so no link is left pointing into this instance.
  math::kReleaseLinks(c, self + offsetof(Power01Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower01InstanceDestructAt, Power01Instance::Destruct, guest::Thiscall);

uint32_t Power01Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower01InstanceDeletingDestructorAt, Power01Instance::DeletingDestructor, guest::Thiscall);

// Order matters here: tint, end check, target search, open marker, then launch and stream. The
// hand position and heading are worked out only once the power has opened, and they serve both the
// shot and the particles.
void Power01Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t heading) {
  const uint32_t hero = P1(self).base.owner;
  P1ApplyTint(c, self);
  // When this flag is set, the power ends through its virtual end slot and Update returns without
  // touching self again.
  if ((memory::Load8(hero + kP1AnimationFlags) & 0x80) != 0) {
    PowerCallSlot(c, self, kInstanceEndSlot);
    return;
  }
  const bool missing = P1(self).animation == 0;
  // Until the shot is away the target is looked for anew on each update, so the shot goes to the
  // latest one found. After launch the handle is left alone.
  if (P1(self).launchMarker != 0) {
    const float v = float(PowerCallSlotFloat(c, hero, 5));
    uint32_t t = kFindTargetInRange(c, hero, v, kP1SearchReach(), kP1SearchWidth(), 0, 1, 0, 16, 0);
    // A second search, different in one argument (2 for 16), runs only when the first finds
    // nothing, so results of the first take precedence.
    if (t == 0) t = kFindTargetInRange(c, hero, v, kP1SearchReach(), kP1SearchWidth(), 0, 1, 0, 2, 0);
    const uint32_t handle = self + offsetof(Power01Instance, target);
    const uint32_t current = memory::Load32(handle) != 0 ? core::kObjectHandleGet(c, handle) : 0;
    // The handle is set only on a change. A search without result passes 0 and so drops the
    // earlier target.
    if (t != current) math::kObjectHandleSet(c, handle, t);
  }
  if (P1(self).openMarker != 0) {
    // Holds back everything below, the launch included: even if the launch marker lies earlier in
    // the clip, the shot waits until this one has been reached.
    if (!P1MarkerDue(c, self, P1(self).openMarker)) return;
    P1(self).openMarker = 0;
  }
  guest::StackFrame frame(c);
  const uint32_t hand = frame.Alloc(12), u = frame.Alloc(12), q = frame.Alloc(12);
  memory::Ref<Vec3f>(hand) = {0.0f, 0.0f, 0.0f};
  {
    const uint32_t part = PowerCallSlot(c, hero, 38);
    const uint32_t model = PowerCallSlot(c, part, 1);
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, 1));
    // Places node 1 of the hero's model by the hero's position, heading and current animation,
    // which gives the hand's point in the world.
    core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, int32_t(PowerCallSlot(c, hero, 3)),
                              hero + kP1AnimationPlayer, kP1HandNode, hand, 0, 1.0f);
  }
  const Vec3f P = memory::Ref<Vec3f>(hand);
  // The heading is a 16-bit angle, so the upper half of the argument is dropped. D lies flat, with
  // z at 0.
  const int16_t h = int16_t(heading);
  const Vec3f D = P1Unit(c, {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f});
  if (P1(self).launchMarker != 0 && P1MarkerDue(c, self, P1(self).launchMarker)) {
    // Cleared before the launch, so a later update cannot fire a second shot or search for a
    // target again.
    P1(self).launchMarker = 0;
    P1Launch(c, self, P);
  }
  if (P1(self).streamMarker != 0 && P1MarkerDue(c, self, P1(self).streamMarker)) P1(self).streamMarker = 0;
  // With a missing animation the three markers fall due in one pass: the shot is launched, no
  // stream particle is emitted and the power ends here. With a clip this only stops the stream,
  // and the end comes through the flag tested above.
  if (P1(self).streamMarker == 0) {
    if (missing) PowerCallSlot(c, self, kInstanceEndSlot);
    return;
  }
  // Each update emits 40 particles from around the hand, in random directions and at random
  // speeds.
  for (int32_t i = 0; i < kP1StreamParticles; ++i) {
    kP1RandomPointInUnitBall(c, self, u);
    Vec3f w = P1Unit(c, memory::Ref<Vec3f>(u));
    w = PowerScaled(c, w, fpu::Round(c, double(kRandomFloat(c, self)) * double(kP1StreamSpeed())));
    const double dot = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(w.x) * D.x) + fpu::Round(c, double(w.y) * D.y)) +
                                         fpu::Round(c, double(w.z) * D.z));
    // Here w already carries its speed, so the dot product is the speed along the heading and not
    // a cosine. Only particles above the threshold are scaled.
    if (dot > double(kP1FacingThreshold())) w = PowerScaled(c, w, double(kP1FacingFactor()));
    kRandomInUnitSphere(c, self, q);
    const Vec3f r = P1Unit(c, memory::Ref<Vec3f>(q));
    // Start point: the hand plus a random direction times a random share of the spread. It
    // overwrites q, whose old content has already been copied into r.
    memory::Ref<Vec3f>(q) =
        PowerAddScaled(c, P, r, fpu::Round(c, double(kRandomFloat(c, self)) * double(kP1StreamSpread())));
    // A reference into the instance, so the advanced state is kept for the next particle and the
    // next update.
    uint32_t& state = P1(self).base.random;
    // A linear congruential step; the unsigned overflow is its modulus of 2^32. The choice below
    // uses the upper 16 bits because the low bits of such a generator repeat after short periods.
    state = state * 1664525u + 1013904223u;
    uint32_t templ = kP1StreamA;
    // About one particle in three stays in stream A at full speed: an upper half of 9 does, while
    // 10 and 11 are scaled and go to stream B.
    if ((state >> 16) % 3 != 0) {
      w = PowerScaled(c, w, double(kP1SlowFactor()));
      templ = kP1StreamB;
    }
    // The emit call takes addresses, so the final velocity is written back to u, which the next
    // round fills afresh.
    memory::Ref<Vec3f>(u) = w;
    script::kEmit(c, templ, q, u, 0.0f);
  }
}
GUEST_ROUTINE(kPower01InstanceUpdateAt, Power01Instance::Update, guest::Thiscall);

}  // namespace powers
