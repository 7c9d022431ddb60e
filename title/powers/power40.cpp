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

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP40OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP40OperatorDelete;
constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kP40FindPackItem;
constexpr Entry<0x1455F, Cdecl, uint32_t(uint32_t player, uint32_t clip, float blend, uint32_t flags)>
    kP40PushBlended;
constexpr Entry<0x14484, Cdecl,
                uint32_t(uint32_t player, uint32_t clip, float blendIn, float blendOut, uint32_t flags)>
    kP40AnimationPlay;
constexpr Entry<0x1476A, guest::Conv<guest::kResultXmm0>, float(uint32_t clip)> kP40AnimationLength;
constexpr Entry<0x153A3, Cdecl, uint32_t(uint32_t clip, float time, int32_t kind)> kP40AddMarker;
constexpr Entry<0x15473, Cdecl, uint32_t(uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume)>
    kP40TestMarker;
constexpr Entry<0x6C759, Cdecl, int32_t(uint32_t sound, float x, float y, float z, float volume)> kP40PlaySoundAt;
constexpr Entry<0x56A71, Cdecl,
                void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                     uint32_t outPoint, uint32_t outDir, float scale)>
    kP40ModelNodeMatrixRotated;
constexpr Entry<0x2BEB9, Thiscall, uint32_t(uint32_t self)> kP40ParticleGroupRef;
constexpr Entry<kParticleGroupReleaseAt, Thiscall, void(uint32_t self)> kP40ParticleGroupRelease;
constexpr Entry<0x5E4A7, Cdecl, uint32_t()> kP40CreateParticleGroup;
constexpr Entry<0x606D9, Cdecl,
                void(float x, float y, float z, float a4, float size, int32_t red, int32_t green, int32_t blue,
                     int32_t alpha, uint32_t sprite, int32_t w1, int32_t w2)>
    kP40QueueSprite;
constexpr Entry<0x33E11, Cdecl,
                void(uint32_t owner, uint32_t point, float radius, float width, int32_t count, uint32_t word,
                     uint32_t def, uint32_t zero)>
    kP40AttachTypedComponentE;
constexpr Entry<0xE3573, Cdecl,
                void(float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t maskLow,
                     uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor, uint32_t sorted,
                     uint32_t frontOnly, uint32_t keep)>
    kP40CastRayAtObjects;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP40GetStateMask;
constexpr Entry<0x33278, Cdecl,
                bool(uint32_t owner, float damage, int32_t duration, uint32_t source, int32_t blue, int32_t green,
                     int32_t red)>
    kP40AttachSegmentDamageComponent;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t d)>
    kP40ApplyDamage;
constexpr Entry<0x71F66, Cdecl, void(uint32_t target, uint32_t hero, uint32_t power)> kP40TryHeroPowerProc;
constexpr Entry<0x55F93, Cdecl, int32_t(uint32_t model)> kP40ModelSectionEnd;
constexpr Entry<0x560FF, Cdecl,
                void(uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t n, uint32_t out,
                     uint32_t outSize, uint32_t outMatrix, float scale)>
    kP40SectionPoint;
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kP40Normalize;
constexpr Entry<0x3748B, Cdecl, double(int32_t angle)> kP40CosAngle16;
constexpr Entry<0x37520, Cdecl, double(int32_t angle)> kP40SinAngle16;
constexpr Entry<0x60571, Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)> kP40Emit;
constexpr Entry<0x41365, Cdecl, void(int32_t count, float x, float y, float z, float vx, float vy, float vz)>
    kP40SpawnCompositeEffect;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kP40ReleaseLinks;

constexpr uint32_t kP40KeyName = 0x1BB5DC, kP40NameC = 0x1BFC9C;
constexpr uint32_t kP40FirstAnimation = 0x1BFCC4, kP40FirstAnimationAlt = 0x1BFCD8;
constexpr uint32_t kP40SecondAnimation = 0x1BFD30, kP40SecondAnimationAlt = 0x1BFD44;
constexpr uint32_t kP40ThirdAnimation = 0x1BFCF0, kP40ThirdAnimationAlt = 0x1BFD04;
constexpr uint32_t kP40SecondSound = 0x1BFD1C;
constexpr uint32_t kP40NoMarker = 0x1B4940;
constexpr uint32_t kP40SpriteItem = 0x2C2FD8;
constexpr uint32_t kP40SectionParticles = 0x44DEA8, kP40HandComponentParticles = 0x44DF00;
constexpr guest::ImageConstant<float, 0x1B4990> kP40Blend;
constexpr guest::ImageConstant<float, 0x1B4A24> kP40ThirdBlend;
constexpr guest::ImageConstant<float, 0x1B479C> kP40StepSeconds;
constexpr guest::ImageConstant<float, 0x1B4FD4> kP40HandDrop;
constexpr guest::ImageConstant<float, 0x1B8438> kP40SpriteSize;
constexpr guest::ImageConstant<float, 0x1B4994> kP40ReachScale;
constexpr guest::ImageConstant<float, 0x1B47FC> kP40Level;
constexpr guest::ImageConstant<float, 0x1B3D70> kP40One;
constexpr guest::ImageConstant<float, 0x1B4A64> kP40SectionPush;

constexpr uint32_t kP40AnimationPlayer = 164, kP40AnimationFlags = 170;
constexpr uint8_t kP40AnimationFinished = 0x80;
constexpr uint32_t kP40PositionSlot = 1, kP40HeadingSlot = 3, kP40HeightSlot = 7, kP40RenderPartSlot = 38,
                   kP40PartModelSlot = 1;
constexpr uint32_t kP40AnimationMode = 2054;
constexpr int32_t kP40HandNode = 9, kP40Sprites = 10;
constexpr uint32_t kP40CastCategories = 16;
constexpr uint32_t kP40SkippedHigh = 0xC;
constexpr uint32_t kP40Kind = 0x8010080, kP40CriticalKind = 0x8010880;
constexpr uint32_t kP40ModelSectionIndex = 226;
constexpr int32_t kP40CompositeEffect = 16;

Power40Instance& P40(uint32_t self) { return memory::Ref<Power40Instance>(self); }
bool P40Finished(uint32_t hero) { return (memory::Load8(hero + kP40AnimationFlags) & kP40AnimationFinished) != 0; }
uint32_t P40Animation(X86Context& c, uint32_t hero, uint32_t name, uint32_t alt) {
  return kP40FindPackItem(c, PowerOwnerPack(hero), memory::Load8(hero + kHeroVariant) != 0 ? alt : name, 1);
}
uint32_t P40Model(X86Context& c, uint32_t object) {
  const uint32_t part = PowerCallSlot(c, object, kP40RenderPartSlot);
  return PowerCallSlot(c, part, kP40PartModelSlot);
}
int32_t P40EffectiveLevel(X86Context& c, uint32_t self) { return kPowerEffectiveLevel(c, P40(self).base.level); }
double P40Reach(X86Context& c, uint32_t self) {
  return fpu::Round(
      c, double(kStatTableGetNamed02(c, PowerInstanceStats(self), P40EffectiveLevel(c, self))) * kP40ReachScale());
}

// The world point of the hero's hand node.
Vec3f P40HandPoint(X86Context& c, uint32_t hero) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  const uint32_t model = P40Model(c, hero);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP40PositionSlot));
  const int32_t heading = int32_t(PowerCallSlot(c, hero, kP40HeadingSlot));
  kP40ModelNodeMatrixRotated(c, model, at.x, at.y, at.z, heading, hero + kP40AnimationPlayer, kP40HandNode,
                             p.address, 0, 1.0f);
  return *p;
}

void P40Sparkle(X86Context& c, uint32_t self, const Vec3f& p) {
  for (int32_t k = 0; k < kP40Sprites; ++k) {
    guest::StackFrame frame(c);
    auto r = frame.New<Vec3f>();
    kPowerInstanceRandomInUnitSphere(c, self, r.address);
    const Vec3f q = {float(fpu::Round(c, double(p.x) + r->x)), float(fpu::Round(c, double(p.y) + r->y)),
                     float(fpu::Round(c, double(p.z) + r->z))};
    kP40QueueSprite(c, q.x, q.y, q.z, 0.0f, kP40SpriteSize(), 133, 56, 156, 60, memory::Load32(kP40SpriteItem), 0,
                    2);
  }
}

void P40StrikeSections(X86Context& c, uint32_t o, uint32_t model) {
  const int32_t n = model != 0 ? kP40ModelSectionEnd(c, model) : 0;
  Vec3f centre = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP40PositionSlot));
  const double height = PowerCallSlotFloat(c, o, kP40HeightSlot);
  centre.z = float(fpu::Round(c, double(centre.z) + fpu::Round(c, double(kP40Blend()) * height)));
  for (int32_t k = 0; k < n; ++k) {
    guest::StackFrame frame(c);
    auto q = frame.New<Vec3f>();
    auto d = frame.New<Vec3f>();
    auto normal = frame.New<Vec3f>();
    auto v = frame.New<Vec3f>();
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP40PositionSlot));
    const int32_t heading = int32_t(PowerCallSlot(c, o, kP40HeadingSlot));
    kP40SectionPoint(c, model, 0, at.x, at.y, at.z, heading, k, q.address, 0, 0, 1.0f);
    *d = PowerDifference(c, *q, centre);
    kP40Normalize(c, d.address, normal.address);
    const int32_t h = int32_t(PowerCallSlot(c, o, kP40HeadingSlot));
    const Vec3f facing = {float(kP40CosAngle16(c, h)), float(kP40SinAngle16(c, h)), 0.0f};
    *v = PowerAddScaled(c, *d, facing, kP40SectionPush());
    kP40Emit(c, kP40SectionParticles, q.address, v.address, 0.0f);
  }
}

}  // namespace

uint32_t Power40::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 40, 1, kP40KeyName, 0, kP40NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower40Vtable;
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
  const uint32_t at = kP40OperatorNew(c, sizeof(Power40Instance));
  if (at == 0) return 0;
  return Power40Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower40CreateInstanceAt, Power40::CreateInstance, guest::Thiscall);

uint32_t Power40Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P40(self).base.vtable = kPower40InstanceVtable;
  P40(self).firstLength = 0;
  kP40ParticleGroupRef(c, self + offsetof(Power40Instance, group));
  P40(self).strikeMarker = 0;
  P40(self).animation = 0;

  const uint32_t first = P40Animation(c, hero, kP40FirstAnimation, kP40FirstAnimationAlt);
  P40(self).animation = first;
  if (first != 0) {
    kP40PushBlended(c, hero + kP40AnimationPlayer, first, kP40Blend(), kP40AnimationMode);
    P40(self).firstLength = fpu::Truncate(double(kP40AnimationLength(c, first)));
  }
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
  if (P40(self).group.created != 0) kP40ParticleGroupRelease(c, self + offsetof(Power40Instance, group));
  kPowerInstanceDestruct(c, self);
  if (flags & 1) kP40OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower40InstanceDeletingDestructorAt, Power40Instance::DeletingDestructor, guest::Thiscall);

void Power40Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P40(self).base.owner;
  const uint32_t none = memory::Load32(kP40NoMarker);
  if (P40(self).secondStarted == 0 && P40Finished(hero)) {
    const uint32_t second = P40Animation(c, hero, kP40SecondAnimation, kP40SecondAnimationAlt);
    P40(self).animation = second;
    if (second != 0) kP40PushBlended(c, hero + kP40AnimationPlayer, second, 0.0f, kP40AnimationMode);
    const uint32_t sound = kP40FindPackItem(c, PowerOwnerPack(hero), kP40SecondSound, 1);
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP40PositionSlot));
    kP40PlaySoundAt(c, sound, at.x, at.y, at.z, 1.0f);
    P40(self).secondStarted = 1;
  }

  Vec3f p = P40HandPoint(c, hero);
  if (P40(self).secondStarted != 0 && P40(self).struck == 0) {
    if (P40(self).group.created == 0) {
      P40(self).group.group = kP40CreateParticleGroup(c);
      P40(self).group.created = 1;
    }
    p.z = float(fpu::Round(c, double(p.z) - kP40HandDrop()));
    P40Sparkle(c, self, p);
  }

  if (P40(self).thirdStarted != 0) {
    if (P40Finished(hero) && P40(self).strikeMarker == none) {
      kP40ParticleGroupRelease(c, self + offsetof(Power40Instance, group));
      guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
      return;
    }
  } else {
    if (!P40Finished(hero)) return;
    const uint32_t third = P40Animation(c, hero, kP40ThirdAnimation, kP40ThirdAnimationAlt);
    P40(self).animation = third;
    if (third != 0) {
      kP40AnimationPlay(c, hero + kP40AnimationPlayer, third, kP40ThirdBlend(), kP40ThirdBlend(), kP40AnimationMode);
      const int32_t n = fpu::Truncate(double(kP40AnimationLength(c, third)));
      const double t = fpu::Round(c, double(kP40Blend()) + fpu::Round(c, double(kP40ThirdBlend()) * n));
      P40(self).strikeMarker = kP40AddMarker(c, third, float(fpu::Round(c, double(kP40StepSeconds()) * t)), 1);
    } else {
      // A missing third animation has no length and its marker is due at once: the strike
      // comes now and the power ends on its next update.
      P40(self).strikeMarker = none + 1;
    }
    P40(self).thirdStarted = 1;
  }

  const uint32_t marker = P40(self).strikeMarker;
  if (marker == none) return;
  const uint32_t clip = P40(self).animation;
  if (clip != 0 && kP40TestMarker(c, hero + kP40AnimationPlayer, clip, marker, 1) != 0) return;
  Strike(c, self);
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  *at = p;
  kP40AttachTypedComponentE(c, hero, at.address, float(P40Reach(c, self)), kP40HandDrop(), 500, 0,
                            kP40HandComponentParticles, 0);
  P40(self).strikeMarker = none;
  P40(self).struck = 1;
}
GUEST_ROUTINE(kPower40InstanceUpdateAt, Power40Instance::Update, guest::Thiscall);

void Power40Instance::Strike(X86Context& c, uint32_t self) {
  const uint32_t hero = P40(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t met = frame.Alloc(4);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP40PositionSlot));
  const uint32_t heading = PowerCallSlot(c, hero, kP40HeadingSlot);
  kP40CastRayAtObjects(c, at.x, at.y, at.z, heading, float(P40Reach(c, self)), kP40Level(), 0, kP40CastCategories,
                       met, 0, 0.0f, 0, 0, 0);
  if (memory::Load32(met) != 0) {
    uint32_t kind = kP40Kind;
    const float r = kPowerInstanceRandomFloat(c, self);
    if (r < kStatTableGetNamed11(c, PowerInstanceStats(self), P40EffectiveLevel(c, self))) kind = kP40CriticalKind;
    for (uint32_t node = memory::Load32(met); node != 0; node = memory::Load32(node)) {
      const uint32_t o = memory::Load32(node + 12);
      if ((uint32_t(kP40GetStateMask(c, o) >> 32) & kP40SkippedHigh) != 0) continue;
      const uint32_t model = P40Model(c, o);
      if (model != 0 && memory::Load16(model + kP40ModelSectionIndex) != 0)
        kP40AttachSegmentDamageComponent(c, o, 0.0f, 180, hero, 255, 100, 120);
      const float s = kPowerInstanceScaledValue(c, self);
      const double factor = fpu::Round(
          c, double(kP40One()) + kStatTableGetNamed06(c, PowerInstanceStats(self), P40EffectiveLevel(c, self)));
      kP40ApplyDamage(c, o, hero, s, float(fpu::Round(c, double(s) * factor)), kind, 0, 0, 0, 0);
      kP40TryHeroPowerProc(c, o, hero, P40(self).base.descriptor + offsetof(PowerDescriptor, keyName));
      P40StrikeSections(c, o, model);
      const Vec3f op = memory::Ref<Vec3f>(PowerCallSlot(c, o, kP40PositionSlot));
      kP40SpawnCompositeEffect(c, kP40CompositeEffect, op.x, op.y, op.z, 0.0f, 0.0f, 0.0f);
    }
  }
  kP40ReleaseLinks(c, met);
}
GUEST_ROUTINE(kPower40StrikeAt, Power40Instance::Strike, guest::Thiscall);

}  // namespace powers
