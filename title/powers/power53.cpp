// Power 53 of hero 4: the seven-hit combo. The animation carries four limb trails; every
// update turns the hero towards a target; at each of up to seven markers a sweep in front of
// the hero damages what it finds and showers it with particles from the striking hand. The
// power ends after as many updates as the animation has frames.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power53.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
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

// Runs a combo whose hits are timed by markers on the animation clip. Creation allocates the
// instance, starts the animation and arms the first marker; each update then tests the one pending
// marker and, once it is reached, lands a hit and arms the next. The field hits links the steps:
// it picks the next time, the striking node and the damage kind, so it may only change after the
// hit has used it. Instances live in guest memory and are reached by address. A marker of 0 means
// that no hit can come.
constexpr uint32_t kP53KeyName = 0x1C00C4, kP53NameB = 0x1C00D0, kP53NameC = 0x1C00E0;
constexpr uint32_t kP53Animation = 0x1E4814, kP53FirstHitSound = 0x1E4818;
constexpr uint32_t kP53Particle = 0x44E138;
// Addresses of the seven hit times. They are not next to each other, so each one is listed.
constexpr uint32_t kP53TimeAt[7] = {0x1B83D0, 0x1B4A38, 0x1B59A0, 0x1C0110, 0x1C010C, 0x1C0108, 0x1C0104};
constexpr guest::ImageConstant<float, 0x1B4990> kP53TimeScale;
constexpr guest::ImageConstant<float, 0x1B4A20> kP53Blend;
constexpr guest::ImageConstant<float, 0x1B49C0> kP53TrailWidth;
constexpr guest::ImageConstant<float, 0x1B5904> kP53SearchRange;
constexpr guest::ImageConstant<float, 0x1B478C> kP53SweepWedge;
constexpr guest::ImageConstant<float, 0x1B4A58> kP53ParticleSpeed;

// A trail runs between two nodes of the hero's model; word is handed on unchanged to the routine
// that attaches it.
struct P53Trail {
  uint32_t nodeA, nodeB, word, red, green, blue, alpha;
};
// The pairs join up into two chains, 4-6-2 and 5-7-3, with one colour for the first link and
// another for the second.
constexpr P53Trail kP53Trails[4] = {{4, 6, 1000, 64, 15, 15, 96},
                                    {5, 7, 1000, 64, 15, 15, 96},
                                    {6, 2, 250, 102, 102, 0, 96},
                                    {7, 3, 250, 102, 102, 0, 96}};
// The striking node of hits 2 to 7.
constexpr int32_t kP53StrikeNode[6] = {1, 1, 0, 1, 0, 1};
// Low and high half of one 64-bit mask, stored as two words in that order.
constexpr uint32_t kP53MaskLow = 0x40900200, kP53MaskHigh = 0x28;
constexpr uint32_t kP53Kind = 0x08000020, kP53LastKind = 0x20000020;
constexpr int32_t kP53Particles = 50, kP53LastHit = 6;
constexpr uint32_t kP53AnimationPlayer = 164;
constexpr uint32_t kP53PositionSlot = 1, kP53HeadingSlot = 3, kP53RadiusSlot = 5, kP53RenderPartSlot = 38,
                   kP53ModelSlot = 1;

Power53Instance& P53(uint32_t self) { return memory::Ref<Power53Instance>(self); }

}  // namespace

// The vtable is written after the base constructor has run, so this power's table is the one that
// stays.
uint32_t Power53::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 53, 4, kP53KeyName, kP53NameB, kP53NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower53Vtable;
  d.flags[0] = d.flags[1] = d.flags[2] = d.flags[3] = d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower53ConstructAt, Power53::Construct, guest::Thiscall);

// Returns 0 when the allocation fails, without constructing anything. Position and heading swap
// places in the call to the instance constructor, so keep an eye on the order when changing either
// signature.
uint32_t Power53::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power53Instance));
  if (at == 0) return 0;
  return Power53Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower53CreateInstanceAt, Power53::CreateInstance, guest::Thiscall);

uint32_t Power53Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  for (int k = 0; k < 7; ++k) P53(self).times[k] = memory::LoadF32(kP53TimeAt[k]);
  // Must come before the first marker is added, because that already uses times[0]. The product is
  // formed in double and rounded through fpu::Round before it is stored as a float.
  for (float& t : P53(self).times) t = float(fpu::Round(c, double(t) * kP53TimeScale()));
  P53(self).base.vtable = kPower53InstanceVtable;
  P53(self).hits = 0;
  P53(self).updates = 0;
  P53(self).marker = 0;
  // Cleared before the play call, which receives this field's address for its result, so a value
  // of 0 afterwards reads as no clip.
  P53(self).animation = 0;
  const uint32_t name = memory::Load32(kP53Animation);
  P53(self).frames =
      kPlayOwnerAnimationByName(c, hero, name, name, 0, kP53Blend(), 0x802, self + offsetof(Power53Instance, animation));
  const uint32_t clip = P53(self).animation;
  if (clip != 0) {
    P53(self).marker = animation::kAnimationClipAddMarker(c, clip, P53(self).times[0], 3);
    // No animation, no trails: their life is the animation's.
    const uint32_t life = uint32_t(fpu::Truncate(double(animation::kAnimationLength(c, clip))));
    for (const P53Trail& t : kP53Trails)
      components::kAttachTrailComponentMode3(c, hero, life, t.nodeA, t.nodeB, t.word, kP53TrailWidth(), t.red, t.green, t.blue, t.alpha,
                           1.0f, 1.0f);
  }
  P53(self).base.kind = 4;
  return self;
}
GUEST_ROUTINE(kPower53InstanceConstructAt, Power53Instance::Construct, guest::Thiscall);

// Takes the last armed marker off the clip before the base destructor runs. A marker is only ever
// added when there is a clip, so a non-zero marker implies a valid animation field.
void Power53Instance::Destruct(X86Context& c, uint32_t self) {
  P53(self).base.vtable = kPower53InstanceVtable;
  if (P53(self).marker != 0) animation::kAnimationClipClearMarker(c, P53(self).animation, P53(self).marker);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower53InstanceDestructAt, Power53Instance::Destruct, guest::Thiscall);

uint32_t Power53Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of flags asks for the memory to be freed too; without it only the destructor runs. The
  // returned address may thus already be freed.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower53InstanceDeletingDestructorAt, Power53Instance::DeletingDestructor, guest::Thiscall);

void Power53Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P53(self).base.owner;
  kFindTargetInRange(c, hero, 0.0f, kP53SearchRange(), 0.0f, memory::Load8(hero + kHeroVariant), 1, 0, 16, 0);
  P53(self).updates += 1;
  // The count is raised first, so with 60 frames the updates 1 to 60 can hit and the 61st ends the
  // power. With 0 frames the very first update ends it. Nothing touches self after the end call.
  if (P53(self).updates > P53(self).frames) {
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
    return;
  }
  // A non-zero answer from the marker test means no hit in this update.
  if (P53(self).marker == 0 ||
      animation::kAnimationPlayerTestMarker(c, hero + kP53AnimationPlayer, P53(self).animation, P53(self).marker, 1) != 0)
    return;
  // Checked before the hit, while hits is still 0, so the sound plays for the first hit only.
  if (P53(self).hits == 0) {
    const uint32_t pack = PowerOwnerPack(hero);
    script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP53FirstHitSound)), hero, 1.0f);
  }
  Hit(c, self);
  // After the first hit times[1] is armed and hits becomes 1; after the sixth, times[6] is armed
  // and hits becomes 6. The seventh arms nothing, which keeps the index within the seven times.
  if (P53(self).hits <= 5) {
    P53(self).marker = animation::kAnimationClipAddMarker(c, P53(self).animation, P53(self).times[P53(self).hits + 1], 3);
    P53(self).hits += 1;
  }
}
GUEST_ROUTINE(kPower53InstanceUpdateAt, Power53Instance::Update, guest::Thiscall);

void Power53Instance::Hit(X86Context& c, uint32_t self) {
  const uint32_t hero = P53(self).base.owner;
  // The sweep reaches twice the hero's radius.
  const float r = float(fpu::Round(c, 2.0 * PowerCallSlotFloat(c, hero, kP53RadiusSlot)));
  // The called routines take guest addresses, so the mask, list head and vectors are placed on the
  // guest stack and not in host locals.
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4), v = frame.Alloc(12), velocity = frame.Alloc(12);
  memory::Store32(mask, kP53MaskLow);
  memory::Store32(mask + 4, kP53MaskHigh);
  // The exclusion mask holds for the sweep alone and is popped straight after it; each push needs
  // its pop.
  core::kPushQueryExcludeMask(c, mask);
  memory::Store32(list, 0);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP53PositionSlot));
  world::kCastRayAtObjectsDefault(c, at.x, at.y, at.z, PowerCallSlot(c, hero, kP53HeadingSlot), r, kP53SweepWedge(), 0,
                              30, list, 0, 0.0f, 1);
  core::kPopQueryExcludeMask(c);

  const int32_t hits = P53(self).hits;
  // Each link holds the next link at +0 and the object at +12. Links without an object are
  // skipped.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t target = memory::Load32(node + 12);
    if (target == 0) continue;
    // hits counts from 0, so the first hit uses node 0 and later ones read entry hits - 1: with
    // hits at 3, entry 2 gives node 0. The upper bound keeps the index inside the six entries.
    const int32_t strike = (hits == 0 || hits > kP53LastHit) ? 0 : kP53StrikeNode[hits - 1];
    memory::Ref<Vec3f>(v) = {};
    const uint32_t part = PowerCallSlot(c, hero, kP53RenderPartSlot);
    const uint32_t model = PowerCallSlot(c, part, kP53ModelSlot);
    const Vec3f h = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP53PositionSlot));
    core::kModelNodePointPlaced(c, model, h.x, h.y, h.z, int32_t(PowerCallSlot(c, hero, kP53HeadingSlot)),
                               hero + kP53AnimationPlayer, strike, v, 0, 1.0f);
    // All 50 particles start at the striking node's point v, each with its own random velocity
    // scaled by the particle speed.
    for (int32_t k = 0; k < kP53Particles; ++k) {
      kRandomInUnitSphere(c, self, velocity);
      memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(velocity), kP53ParticleSpeed());
      script::kEmit(c, kP53Particle, v, velocity, 0.0f);
    }
    const float s = kScaledValue(c, self);
    // The seventh hit carries its own damage kind; the other six share one.
    mainloop::kApplyDamage(c, target, hero, s, s, hits == kP53LastHit ? kP53LastKind : kP53Kind, 0, 0, 0, 0);
    mainloop::kTryHeroPowerProc(c, target, hero, P53(self).base.descriptor + offsetof(PowerDescriptor, keyName));
  }
  // The links are given back only after the loop, which still follows them.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower53InstanceHitAt, Power53Instance::Hit, guest::Thiscall);

}  // namespace powers
