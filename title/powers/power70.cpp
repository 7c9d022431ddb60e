// Power 70: the grappling beam of hero 12.

#include "title/powers/power70.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/core/object_queries.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kInstanceConstructAt, Thiscall,
                uint32_t(uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor, uint8_t start)>
    kP70InstanceConstruct;
constexpr Entry<kInstanceDestructAt, Thiscall, void(uint32_t self)> kP70InstanceDestruct;
constexpr Entry<kInstanceEndAt, Thiscall, void(uint32_t self)> kP70End;
constexpr Entry<kPowerBeamConstructAt, Thiscall,
                uint32_t(uint32_t self, int32_t count, float mass, float length, float stiffness, float damping)>
    kP70BeamConstruct;
constexpr Entry<kPowerBeamReleaseBufferAt, Thiscall, void(uint32_t self)> kP70BeamReleaseBuffer;
constexpr Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kP70HandleInit;
constexpr Entry<0x528A8, Cdecl, void(uint32_t handle)> kP70ReleaseLinks;
constexpr Entry<0x9B782, Cdecl,
                int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out)>
    kP70PlayOwnerAnimation;
constexpr Entry<0x53968, Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)> kP70FindPackItem;
constexpr Entry<kEffectivePowerLevelAt, Cdecl, int32_t(int32_t level)> kP70EffectiveLevel;
constexpr Entry<0x69B92, Thiscall, float(uint32_t self, int32_t level)> kP70GetNamed00;
constexpr Entry<0x590FF, Cdecl, void(uint32_t mask)> kP70PushQueryExcludeMask;
constexpr Entry<0x59128, Cdecl, void()> kP70PopQueryExcludeMask;
constexpr Entry<0xE5AB8, Cdecl,
                void(float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t maskLow,
                     uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor, uint32_t frontOnly)>
    kP70CastRayAtObjectsDefault;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP70GetStateMask;
constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kP70HandleGet;
constexpr Entry<0xD0246, Cdecl, void(uint32_t handle, uint32_t object)> kP70HandleSet;
constexpr Entry<0x22C54, Thiscall, double(uint32_t v)> kP70Length;
constexpr Entry<0x606D9, Cdecl,
                void(float x, float y, float z, float a4, float size, int32_t red, int32_t green, int32_t blue,
                     int32_t alpha, uint32_t sprite, int32_t w1, int32_t w2)>
    kP70QueueSprite;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP70OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP70OperatorDelete;

constexpr uint32_t kP70Pack = 608;
// The sprite texture word that the line sprites use.
constexpr uint32_t kP70SpriteWord = 0x2C2FD8;
// The unit constant; the beam's sprites are one unit apart.
constexpr guest::ImageConstant<float, 0x1B3D70> kP70Unit;

constexpr uint64_t kP70Leaving = 0x800000;

Power70Instance& P70(uint32_t self) { return memory::Ref<Power70Instance>(self); }
uint32_t P70Field(uint32_t self, size_t offset) { return self + uint32_t(offset); }
uint32_t P70Pack(uint32_t owner) { return memory::Load32(memory::Load32(owner + kP70Pack)); }
uint32_t P70TargetHandle(uint32_t self) { return P70Field(self, offsetof(Power70Instance, target)); }
// The target, or 0 while the handle is empty.
uint32_t P70Target(X86Context& c, uint32_t self) {
  const uint32_t t = kP70HandleGet(c, P70TargetHandle(self));
  return t == core::kNullGameObject ? 0 : t;
}
Vec3f P70PositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(PowerCallSlot(c, object, core::kSlotPosition));
}

const dispatch::OwnedVtable kPower70InstanceTable(
    "Power70Instance", {&guest::Thunk<&Power70Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power70Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

}  // namespace

uint32_t Power70Instance::Vtable() { return kPower70InstanceTable.address(); }

uint32_t Power70CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = kP70OperatorNew(c, sizeof(Power70Instance));
  if (at == 0) return 0;
  return Power70Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower70Vtable, kDescriptorStartSlot, Power70CreateInstance::Call, Thiscall);

uint32_t Power70Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kP70InstanceConstruct(c, self, level, owner, descriptor, 1);
  P70(self).base.vtable = Vtable();
  P70(self).phase = 0;
  kP70BeamConstruct(c, P70Field(self, offsetof(Power70Instance, beam)), kPower70BeamPoints, kPower70BeamMass(),
                    kPower70BeamLength(), kPower70BeamStiffness(), kPower70BeamDamping());
  P70(self).endTick = 0;
  P70(self).animation = 0;
  P70(self).hookModel = 0;
  P70(self).hookModelSecond = 0;
  kP70HandleInit(c, P70Field(self, offsetof(Power70Instance, target)));
  P70(self).trail = 0;
  const int32_t length = kP70PlayOwnerAnimation(c, owner, 0, kPower70CastAnimation, 1, kPower70Blend(), 0x806,
                                                P70Field(self, offsetof(Power70Instance, animation)));
  P70(self).endTick = state::GameTick + length;
  P70(self).hookModel = kP70FindPackItem(c, P70Pack(owner), kPower70HookModel, 1);
  P70(self).hookModelSecond = kP70FindPackItem(c, P70Pack(owner), kPower70HookModelSecond, 1);
  return self;
}
GUEST_ROUTINE(kPower70InstanceConstructAt, Power70Instance::Construct, Thiscall);

void Power70Instance::Destruct(X86Context& c, uint32_t self) {
  P70(self).base.vtable = Vtable();
  kP70ReleaseLinks(c, P70Field(self, offsetof(Power70Instance, target)));
  kP70BeamReleaseBuffer(c, P70Field(self, offsetof(Power70Instance, beam)));
  kP70InstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower70InstanceDestructAt, Power70Instance::Destruct, Thiscall);

uint32_t Power70Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) kP70OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower70InstanceDeletingDestructorAt, Power70Instance::DeletingDestructor, Thiscall);

void Power70Instance::EndWhenDue(X86Context& c, uint32_t self) {
  if (state::GameTick >= P70(self).endTick) kP70End(c, self);
}
GUEST_ROUTINE(kPower70EndWhenDueAt, Power70Instance::EndWhenDue, Thiscall);

// Keeps a target that is still there; otherwise looks ahead for one, preferring a hero.
void Power70Instance::AcquireTarget(X86Context& c, uint32_t self) {
  const uint32_t held = P70Target(c, self);
  if (held != 0 && !(kP70GetStateMask(c, held) & kP70Leaving)) return;
  const uint32_t owner = P70(self).base.owner;
  const double radius = fpu::Round(
      c, double(kP70GetNamed00(c, P70(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, stats)),
                               kP70EffectiveLevel(c, P70(self).base.level))) *
             double(kPower70SearchFactor()));
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8);
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x800300);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x2C);
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  kP70PushQueryExcludeMask(c, mask);
  const Vec3f at = P70PositionOf(c, owner);
  const uint32_t heading = PowerCallSlot(c, owner, core::kSlotHeading) & 0xFFFF;
  kP70CastRayAtObjectsDefault(c, at.x, at.y, at.z, heading, float(radius), kPower70SearchSector(), 0, 0x12, list, 0,
                              0.0f, 0);
  kP70PopQueryExcludeMask(c);
  kP70HandleSet(c, P70TargetHandle(self), 0);
  uint32_t first = 0, chosen = 0;
  for (uint32_t n = memory::Load32(list); n != 0; n = memory::Load32(n)) {
    const uint32_t o = memory::Load32(n + 12);
    if (first == 0) first = o;
    if (uint32_t(kP70GetStateMask(c, o) >> 32) & 0x10) {
      chosen = o;
      break;
    }
  }
  if (chosen == 0) chosen = first;
  if (chosen != 0) kP70HandleSet(c, P70TargetHandle(self), chosen);
  kP70ReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower70AcquireTargetAt, Power70Instance::AcquireTarget, Thiscall);

// The target's position raised by a share of its height; the origin without a target.
uint32_t Power70Instance::TargetAimPoint(X86Context& c, uint32_t self, uint32_t out) {
  const uint32_t target = P70Target(c, self);
  if (target == 0) {
    memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 0.0f};
    return out;
  }
  Vec3f p = P70PositionOf(c, target);
  const double h = PowerCallSlotFloat(c, target, core::kSlotHeight);
  p.z = float(fpu::Round(c, double(p.z) + fpu::Round(c, h * double(kPower70AimHeight()))));
  memory::Ref<Vec3f>(out) = p;
  return out;
}
GUEST_ROUTINE(kPower70TargetAimPointAt, Power70Instance::TargetAimPoint, Thiscall);

// A sprite at every whole unit of each segment, from its start.
void Power70Instance::DrawBeamSprites(X86Context& c, uint32_t self) {
  const PowerBeam& beam = P70(self).beam;
  guest::StackFrame frame(c);
  const uint32_t edge = frame.Alloc(12);
  for (int32_t i = 0; i < beam.count - 1; ++i) {
    const Vec3f a = memory::Ref<StrandPoint>(beam.points + 24u * uint32_t(i)).position;
    const Vec3f b = memory::Ref<StrandPoint>(beam.points + 24u * uint32_t(i + 1)).position;
    const Vec3f e = PowerDifference(c, b, a);
    memory::Ref<Vec3f>(edge) = e;
    const double len = float(kP70Length(c, edge));
    if (!(len > 0.0)) continue;
    const uint32_t sprite = memory::Load32(kP70SpriteWord);
    for (double t = 0.0; t < len; t = float(fpu::Round(c, t + double(kP70Unit())))) {
      const double q = fpu::Round(c, t / len);
      kP70QueueSprite(c, float(fpu::Round(c, double(a.x) + fpu::Round(c, double(e.x) * q))),
                      float(fpu::Round(c, double(a.y) + fpu::Round(c, double(e.y) * q))),
                      float(fpu::Round(c, double(a.z) + fpu::Round(c, double(e.z) * q))), 0.0f,
                      kPower70SpriteSize(), 24, 8, 48, 128, sprite, 0, 0);
    }
  }
}
GUEST_ROUTINE(kPower70DrawBeamSpritesAt, Power70Instance::DrawBeamSprites, Thiscall);

void Power70Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  switch (P70(self).phase) {
    case 3:
      EndWhenDue(c, self);
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kPower70InstanceUpdateAt, Power70Instance::Update, Thiscall);

}  // namespace powers
