// Power 40 of hero 1: a charged strike in three animations. Each animation starts once the hero's
// animation player reports the one before it finished. From the second on, sprites gather at the
// hero's hand; a marker of the third casts along the hero's facing and strikes what it meets, and
// the hero gets a component at its hand. Once the third has finished after the strike, the power
// ends.

#include "title/powers/power40.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kP40KeyName = 0x1BB5DC, kP40NameC = 0x1BFC9C;
constexpr uint32_t kP40FirstAnimation = 0x1BFCC4, kP40FirstAnimationAlt = 0x1BFCD8;
constexpr uint32_t kP40SecondAnimation = 0x1BFD30, kP40SecondAnimationAlt = 0x1BFD44;
constexpr uint32_t kP40ThirdAnimation = 0x1BFCF0, kP40ThirdAnimationAlt = 0x1BFD04;
constexpr uint32_t kP40SecondSound = 0x1BFD1C;
// An address, not the value itself: the word stored there is what strikeMarker holds when no
// marker is pending, so it has to be loaded before comparing.
constexpr uint32_t kP40NoMarker = 0x1B4940;
constexpr uint32_t kP40SpriteItem = 0x2C2FD8;
constexpr uint32_t kP40SectionParticles = 0x44DEA8, kP40HandComponentParticles = 0x44DF00;
// These floats are read from the guest image at each use, hence the call parentheses. kP40Blend
// serves three purposes: the first animation's blend, a term of the strike marker's time, and the
// share of an object's height at which its centre is taken. Changing it affects all three.
constexpr guest::ImageConstant<float, 0x1B4990> kP40Blend;
constexpr guest::ImageConstant<float, 0x1B4A24> kP40ThirdBlend;
constexpr guest::ImageConstant<float, 0x1B479C> kP40StepSeconds;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP40HandDrop;
constexpr guest::ImageConstant<float, 0x1B8438> kP40SpriteSize;
constexpr guest::ImageConstant<float, 0x1B4994> kP40ReachScale;
constexpr guest::ImageConstant<float, 0x1B47FC> kP40Level;
constexpr guest::ImageConstant<float, 0x1B3D70> kP40One;
constexpr guest::ImageConstant<float, 0x1B4A64> kP40SectionPush;

// Both are offsets from the hero. The flags byte lies six bytes into the animation player, and its
// top bit means finished.
constexpr uint32_t kP40AnimationPlayer = 164, kP40AnimationFlags = 170;
constexpr uint8_t kP40AnimationFinished = 0x80;
constexpr uint32_t kP40PositionSlot = 1, kP40HeadingSlot = 3, kP40HeightSlot = 7, kP40RenderPartSlot = 38,
                   kP40PartModelSlot = 1;
constexpr uint32_t kP40AnimationMode = 2054;
constexpr int32_t kP40HandNode = 9, kP40Sprites = 10;
constexpr uint32_t kP40CastCategories = 16;
// Tested against the upper half of the 64-bit state mask, so 0xC stands for bits 34 and 35 of the
// whole mask.
constexpr uint32_t kP40SkippedHigh = 0xC;
// The two kinds differ in the single bit 0x800.
constexpr uint32_t kP40Kind = 0x8010080, kP40CriticalKind = 0x8010880;
constexpr uint32_t kP40ModelSectionIndex = 226;
constexpr int32_t kP40CompositeEffect = 16;

Power40Instance& P40(uint32_t self) { return memory::Ref<Power40Instance>(self); }
bool P40Finished(uint32_t hero) { return (memory::Load8(hero + kP40AnimationFlags) & kP40AnimationFinished) != 0; }
// Looks in the owner's pack and takes the alternative name when the hero's variant byte is not
// zero. The result can be 0, and the callers must handle that.
uint32_t P40Animation(X86Context& c, uint32_t hero, uint32_t name, uint32_t alt) {
  return core::FindExpectedAnimation(c, "powers", PowerOwnerPack(hero), memory::Load8(hero + kHeroVariant) != 0 ? alt : name);
}
// Two virtual steps: the object gives its render part, and the part gives the model. The callers
// that loop over sections or attach damage treat a model of 0 as having no sections.
uint32_t P40Model(X86Context& c, uint32_t object) {
  const uint32_t part = PowerCallSlot(c, object, kP40RenderPartSlot);
  return PowerCallSlot(c, part, kP40PartModelSlot);
}
int32_t P40EffectiveLevel(X86Context& c, uint32_t self) { return mainloop::kEffectivePowerLevel(c, P40(self).base.level); }
// The stat at the effective level times a scale, worked out afresh on each call. The ray and the
// hand component both use it, so they cover the same distance.
double P40Reach(X86Context& c, uint32_t self) {
  return fpu::Round(
      c, double(kStatTableGetNamed02(c, PowerInstanceStats(self), P40EffectiveLevel(c, self))) * kP40ReachScale());
}

// The world point of the hero's hand node.
Vec3f P40HandPoint(X86Context& c, uint32_t hero) {
  guest::StackFrame frame(c);
  // The model routine writes its result through a guest address, so the vector has to live on the
  // guest stack. It is returned by value, before the frame closes.
  auto p = frame.New<Vec3f>();
  const uint32_t model = P40Model(c, hero);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP40PositionSlot));
  const int32_t heading = int32_t(PowerCallSlot(c, hero, kP40HeadingSlot));
  // Passing the hero's animation player makes the node follow the current pose rather than just
  // the hero's position.
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, hero + kP40AnimationPlayer, kP40HandNode,
                             p.address, 0, 1.0f);
  return *p;
}

void P40Sparkle(X86Context& c, uint32_t self, const Vec3f& p) {
  for (int32_t k = 0; k < kP40Sprites; ++k) {
    // Opened inside the loop so each pass gives its guest stack space back.
    guest::StackFrame frame(c);
    auto r = frame.New<Vec3f>();
    kRandomInUnitSphere(c, self, r.address);
    // Each sprite sits at the given point plus a random offset from the unit sphere. The sums are
    // made in double and rounded before they are stored as floats.
    const Vec3f q = {float(fpu::Round(c, double(p.x) + r->x)), float(fpu::Round(c, double(p.y) + r->y)),
                     float(fpu::Round(c, double(p.z) + r->z))};
    audio::kQueueSprite(c, q.x, q.y, q.z, 0.0f, kP40SpriteSize(), 133, 56, 156, 60, memory::Load32(kP40SpriteItem), 0,
                    2);
  }
}

void P40StrikeSections(X86Context& c, uint32_t o, uint32_t model) {
  // An object without a model gets a count of 0, so the loop is skipped and no particles are
  // emitted.
  const int32_t n = model != 0 ? core::kModelSectionEnd(c, model) : 0;
  Vec3f centre = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP40PositionSlot));
  const double height = PowerCallSlotFloat(c, o, kP40HeightSlot);
  // Raises the reference point from the object's position by a share of its height, so the
  // particles fly outwards from the body.
  centre.z = float(fpu::Round(c, double(centre.z) + fpu::Round(c, double(kP40Blend()) * height)));
  for (int32_t k = 0; k < n; ++k) {
    guest::StackFrame frame(c);
    auto q = frame.New<Vec3f>();
    auto d = frame.New<Vec3f>();
    auto normal = frame.New<Vec3f>();
    auto v = frame.New<Vec3f>();
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP40PositionSlot));
    const int32_t heading = int32_t(PowerCallSlot(c, o, kP40HeadingSlot));
    core::kModelSectionPointPlaced(c, model, 0, at.x, at.y, at.z, heading, k, q.address, 0, 0, 1.0f);
    *d = PowerDifference(c, *q, centre);
    math::kVec3fNormalize(c, d.address, normal.address);
    const int32_t h = int32_t(PowerCallSlot(c, o, kP40HeadingSlot));
    // A level direction built from the 16-bit heading, in which 0x4000 is a quarter turn and gives
    // (0, 1, 0).
    const Vec3f facing = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
    *v = PowerAddScaled(c, *d, facing, kP40SectionPush());
    // Emits at the section's own point, with a velocity made of the offset from the centre plus a
    // push along the object's facing.
    script::kEmit(c, kP40SectionParticles, q.address, v.address, 0.0f);
  }
}

}  // namespace

uint32_t Power40::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 40, 1, kP40KeyName, 0, kP40NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower40Vtable;
  // Written after the base constructor so that its values are replaced. The sixth flag is not
  // touched here.
  d.flags[0] = 0;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 1;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower40ConstructAt, Power40::Construct, guest::Thiscall);

uint32_t Power40::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power40Instance));
  // Without memory no instance is constructed and no animation starts.
  if (at == 0) return 0;
  return Power40Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower40CreateInstanceAt, Power40::CreateInstance, guest::Thiscall);

uint32_t Power40Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P40(self).base.vtable = kPower40InstanceVtable;
  P40(self).firstLength = 0;
  // The group reference is made ready before the power can end, because the deleting destructor
  // looks at its created field.
  components::kParticleGroupRefConstruct(c, self + offsetof(Power40Instance, group));
  P40(self).strikeMarker = 0;
  P40(self).animation = 0;

  const uint32_t first = P40Animation(c, hero, kP40FirstAnimation, kP40FirstAnimationAlt);
  P40(self).animation = first;
  // With no first animation the length stays 0 and nothing is pushed. The use still goes on, and
  // Update waits for the finished bit of whatever the player holds.
  if (first != 0) {
    animation::kAnimationPlayerPushBlended(c, hero + kP40AnimationPlayer, first, kP40Blend(), kP40AnimationMode);
    P40(self).firstLength = fpu::Truncate(double(animation::kAnimationLength(c, first)));
  }
  // Replaces the 0 stored above with the "no marker" value that Update compares against.
  P40(self).strikeMarker = memory::Load32(kP40NoMarker);
  P40(self).secondStarted = 0;
  P40(self).thirdStarted = 0;
  P40(self).struck = 0;
  return self;
}
GUEST_ROUTINE(kPower40InstanceConstructAt, Power40Instance::Construct, guest::Thiscall);

// The particle group goes back with the instance however the power ends, so that a power ended
// from outside keeps none of the sixteen groups.
uint32_t Power40Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P40(self).base.vtable = kPower40InstanceVtable;
  // Update makes the group once the second stage begins, so a power ended earlier has nothing to
  // release. This comes before the base destructor, while the instance is still whole.
  if (P40(self).group.created != 0) kParticleGroupRefRelease(c, self + offsetof(Power40Instance, group));
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower40InstanceDeletingDestructorAt, Power40Instance::DeletingDestructor, guest::Thiscall);

// Moves through the stages by the flags secondStarted, thirdStarted and struck. One call may pass
// through several stages: the finished bit is read again after the second animation is pushed, and
// if that animation is missing nothing was pushed, so the third stage can start in the same
// update.
void Power40Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P40(self).base.owner;
  const uint32_t none = memory::Load32(kP40NoMarker);
  if (P40(self).secondStarted == 0 && P40Finished(hero)) {
    const uint32_t second = P40Animation(c, hero, kP40SecondAnimation, kP40SecondAnimationAlt);
    P40(self).animation = second;
    // A missing second animation skips the push, but the sound is still played and the stage still
    // counts as started, so the power cannot get stuck here.
    if (second != 0) animation::kAnimationPlayerPushBlended(c, hero + kP40AnimationPlayer, second, 0.0f, kP40AnimationMode);
    const uint32_t sound = core::FindExpectedSample(c, "powers", PowerOwnerPack(hero), kP40SecondSound);
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP40PositionSlot));
    audio::kPlaySoundAtAt6C759(c, sound, at.x, at.y, at.z, 1.0f);
    P40(self).secondStarted = 1;
  }

  // Taken before the third animation can start in this call, so the sprites and the hand component
  // share one point.
  Vec3f p = P40HandPoint(c, hero);
  if (P40(self).secondStarted != 0 && P40(self).struck == 0) {
    // Made once, on the first update of this stage; the created field keeps later updates from
    // making another.
    if (P40(self).group.created == 0) {
      P40(self).group.group = components::kCreateParticleGroup(c);
      P40(self).group.created = 1;
    }
    // Lowers the shared point itself, so the component attached after the strike gets the lowered
    // position too.
    p.z = float(fpu::Round(c, double(p.z) - kP40HandDrop()));
    P40Sparkle(c, self, p);
  }

  if (P40(self).thirdStarted != 0) {
    // Both conditions are needed. If the animation has finished while the marker is still pending,
    // control goes on to the marker test below, so the strike is not lost.
    if (P40Finished(hero) && P40(self).strikeMarker == none) {
      kParticleGroupRefRelease(c, self + offsetof(Power40Instance, group));
      // The end slot can delete the instance, so the return must follow at once and self must not
      // be read again.
      guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
      return;
    }
  } else {
    if (!P40Finished(hero)) return;
    const uint32_t third = P40Animation(c, hero, kP40ThirdAnimation, kP40ThirdAnimationAlt);
    P40(self).animation = third;
    if (third != 0) {
      animation::kAnimationPlayerPlay(c, hero + kP40AnimationPlayer, third, kP40ThirdBlend(), kP40ThirdBlend(), kP40AnimationMode);
      // The length is cut to a whole number n before use. For n = 20 the marker is set at
      // kP40StepSeconds times (kP40Blend plus 20 times kP40ThirdBlend).
      const int32_t n = fpu::Truncate(double(animation::kAnimationLength(c, third)));
      const double t = fpu::Round(c, double(kP40Blend()) + fpu::Round(c, double(kP40ThirdBlend()) * n));
      P40(self).strikeMarker = animation::kAnimationClipAddMarker(c, third, float(fpu::Round(c, double(kP40StepSeconds()) * t)), 1);
    } else {
      // A missing third animation has no length and its marker is due at once: the strike
      // comes now and the power ends on its next update.
      P40(self).strikeMarker = none + 1;
    }
    P40(self).thirdStarted = 1;
  }

  const uint32_t marker = P40(self).strikeMarker;
  // No strike is pending: it has already been made, and the power is waiting for the third
  // animation to finish.
  if (marker == none) return;
  const uint32_t clip = P40(self).animation;
  // A nonzero answer leaves the strike to a later update. A clip of 0 skips the test, which is how
  // a missing third animation strikes at once.
  if (clip != 0 && animation::kAnimationPlayerTestMarker(c, hero + kP40AnimationPlayer, clip, marker, 1) != 0) return;
  Strike(c, self);
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  *at = p;
  components::kAttachTypedComponentE(c, hero, at.address, float(P40Reach(c, self)), kP40HandDrop(), 500, 0,
                            kP40HandComponentParticles, 0);
  // Clearing the marker prevents a second strike and opens the way to the end condition above;
  // struck stops the sprites.
  P40(self).strikeMarker = none;
  P40(self).struck = 1;
}
GUEST_ROUTINE(kPower40InstanceUpdateAt, Power40Instance::Update, guest::Thiscall);

void Power40Instance::Strike(X86Context& c, uint32_t self) {
  const uint32_t hero = P40(self).base.owner;
  guest::StackFrame frame(c);
  // A guest word that receives the head of the list of objects the ray met; 0 means it met
  // nothing.
  const uint32_t met = frame.Alloc(4);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP40PositionSlot));
  const uint32_t heading = PowerCallSlot(c, hero, kP40HeadingSlot);
  components::kCastRayAtObjects(c, at.x, at.y, at.z, heading, float(P40Reach(c, self)), kP40Level(), 0, kP40CastCategories,
                       met, 0, 0.0f, 0, 0, 0);
  if (memory::Load32(met) != 0) {
    uint32_t kind = kP40Kind;
    // One roll for the whole strike, made only when something was met, so all objects struck share
    // the same kind. The comparison is strict: with a chance of 0.25, a roll of 0.2 is critical
    // and 0.25 is not.
    const float r = kRandomFloat(c, self);
    if (r < kStatTableGetNamed11(c, PowerInstanceStats(self), P40EffectiveLevel(c, self))) kind = kP40CriticalKind;
    // A node holds the next node at offset 0 and its object at offset 12.
    for (uint32_t node = memory::Load32(met); node != 0; node = memory::Load32(node)) {
      const uint32_t o = memory::Load32(node + 12);
      // An object with either of the two skipped state bits gets no damage, no proc and no effect,
      // but the walk goes on to the next.
      if ((uint32_t(core::kGetStateMask(c, o) >> 32) & kP40SkippedHigh) != 0) continue;
      const uint32_t model = P40Model(c, o);
      // The segment component is attached before the damage is dealt, and just to models whose
      // section index is not 0.
      if (model != 0 && memory::Load16(model + kP40ModelSectionIndex) != 0)
        components::kAttachSegmentDamageComponent(c, o, 0.0f, 180, hero, 255, 100, 120);
      const float s = kScaledValue(c, self);
      // The second amount is the first scaled by kP40One plus a stat. If kP40One reads 1 and the
      // stat 0.5, a value of 10 is passed as 10 and 15.
      const double factor = fpu::Round(
          c, double(kP40One()) + kStatTableGetNamed06(c, PowerInstanceStats(self), P40EffectiveLevel(c, self)));
      mainloop::kApplyDamage(c, o, hero, s, float(fpu::Round(c, double(s) * factor)), kind, 0, 0, 0, 0);
      mainloop::kTryHeroPowerProc(c, o, hero, P40(self).base.descriptor + offsetof(PowerDescriptor, keyName));
      P40StrikeSections(c, o, model);
      // Asked again after the damage and proc calls, so the effect appears where the object is
      // now.
      const Vec3f op = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP40PositionSlot));
      components::kSpawnCompositeEffect(c, kP40CompositeEffect, op.x, op.y, op.z, 0.0f, 0.0f, 0.0f);
    }
  }
  // Runs whether or not anything was met. It has to follow the loop, which still reads the nodes,
  // and precede the end of the frame that holds the list head.
  math::kReleaseLinks(c, met);
}
GUEST_ROUTINE(kPower40StrikeAt, Power40Instance::Strike, guest::Thiscall);

}  // namespace powers
