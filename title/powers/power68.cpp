// Power 68: the strike combo of hero 12.

#include "title/powers/power68.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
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

constexpr Entry<kInstanceEndAt, Thiscall, void(uint32_t self)> kP68End;
constexpr Entry<0xA7BAD, Thiscall, uint32_t(uint32_t self)> kP68StrikeConstruct;
constexpr Entry<0x9B782, Cdecl,
                int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out)>
    kP68PlayOwnerAnimation;
constexpr Entry<0x153A3, Cdecl, uint32_t(uint32_t clip, float time, int32_t kind)> kP68AddMarker;
constexpr Entry<0x15473, Cdecl, uint32_t(uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume)>
    kP68TestMarker;
constexpr Entry<0x33914, Cdecl,
                bool(uint32_t owner, uint32_t lifetime, uint32_t nodeA, uint32_t nodeB, uint32_t length, float width,
                     uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, float a, float b)>
    kP68AttachTrailMode3;
constexpr Entry<0x6C5E6, Cdecl, int32_t(uint32_t sound, uint32_t emitter, float volume)> kP68PlaySound;
constexpr Entry<0x590FF, Cdecl, void(uint32_t mask)> kP68PushQueryExcludeMask;
constexpr Entry<0x59128, Cdecl, void()> kP68PopQueryExcludeMask;
constexpr Entry<0xE5AB8, Cdecl,
                void(float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t maskLow,
                     uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor, uint32_t frontOnly)>
    kP68CastRayAtObjectsDefault;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kP68ReleaseLinks;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP68GetStateMask;
constexpr Entry<0x71F66, Cdecl, void(uint32_t target, uint32_t hero, uint32_t power)> kP68TryHeroPowerProc;
constexpr Entry<0x72727, Cdecl, void(uint32_t position, float size, uint32_t a, uint32_t b, uint32_t flags)>
    kP68ImpactBetween;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t flags, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t push)>
    kP68ApplyDamage;
constexpr Entry<0x2E1A2, Cdecl, void(uint32_t object, int32_t node, int32_t mode, uint32_t other)> kP68BurstAtObject;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP68OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP68OperatorDelete;

constexpr guest::ImageConstant<float, 0x1B3D70> kP68Unit;

constexpr uint32_t kP68AnimationPlayer = 164;
constexpr uint32_t kP68PositionSlot = 1;
constexpr uint32_t kP68ComponentListSlot = 41;
constexpr uint32_t kP68FacePointSlot = 47;
constexpr uint32_t kP68RateSlot = 12;
constexpr int32_t kP68Levels = 6;

struct P68Trail {
  uint32_t a, b, length;
};
constexpr P68Trail kP68Trails[] = {{4, 6, 2500}, {5, 7, 2500}, {6, 2, 1250}, {7, 3, 1250}};

Power68Instance& P68(uint32_t self) { return memory::Ref<Power68Instance>(self); }
// The animation of a level; a level outside the table has none and starts nothing.
uint32_t P68AnimationName(int32_t level) {
  return level >= 0 && level < kP68Levels ? kPower68Animations + 32 * uint32_t(level) : 0;
}
void P68SetRate(X86Context& c, uint32_t owner, float factor) {
  const uint32_t list = PowerCallSlot(c, owner, kP68ComponentListSlot);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(list, kP68RateSlot), list, factor);
}
void P68SetNode(uint32_t self, uint32_t k, uint32_t node) {
  PowerStrike& s = P68(self).strikes[k];
  s.word = uint16_t((s.word & ~kPowerStrikeNodeBits) | node);
}

const dispatch::OwnedVtable kPower68InstanceTable(
    "Power68Instance", {&guest::Thunk<&Power68Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power68Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// The first hit whose high state word has bit 0x10, else the first hit.
uint32_t P68ChooseTarget(X86Context& c, uint32_t list) {
  uint32_t first = 0;
  for (uint32_t n = memory::Load32(list); n != 0; n = memory::Load32(n)) {
    const uint32_t o = memory::Load32(n + 12);
    if (first == 0) first = o;
    if (uint32_t(kP68GetStateMask(c, o) >> 32) & 0x10) return o;
  }
  return first;
}

void P68Strike(X86Context& c, uint32_t self, uint32_t target) {
  const uint32_t owner = PowerInstanceOwner(self);
  const int32_t next = P68(self).nextStrike + 1;
  P68(self).nextStrike = next;
  P68(self).strikeMarker =
      next < P68(self).strikeCount ? kP68AddMarker(c, P68(self).animation, P68(self).strikes[next].time, 3) : 0;
  const double minimum = kPowerInstanceScaledValue(c, self);
  const int32_t level = kPowerEffectiveLevel(c, P68(self).base.level);
  const double maximum = fpu::Round(
      c, minimum * fpu::Round(c, double(kP68Unit()) + kStatTableGetNamed06(c, PowerInstanceStats(self), level)));
  if (target == 0) return;
  kP68TryHeroPowerProc(c, target, owner, P68(self).base.descriptor + offsetof(PowerDescriptor, keyName));
  kP68ImpactBetween(c, PowerCallSlot(c, owner, kP68PositionSlot), kPower68ImpactSize(), owner, target, 0);
  const bool last = P68(self).strikeMarker == 0;
  uint32_t flags = last ? 0x08000001 : 0x04000001;
  const double roll = kPowerInstanceRandomFloat(c, self);
  if (roll < double(kStatTableGetNamed11(c, PowerInstanceStats(self), kPowerEffectiveLevel(c, P68(self).base.level))))
    flags |= 0x800;
  kP68ApplyDamage(c, target, owner, float(minimum), float(maximum), flags, 0, 0, 0, 0);
  kP68BurstAtObject(c, owner, P68(self).strikes[next - 1].word & kPowerStrikeNodeBits, last ? 2 : 0, target);
}

}  // namespace

uint32_t Power68Instance::Vtable() { return kPower68InstanceTable.address(); }

uint32_t Power68CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = kP68OperatorNew(c, sizeof(Power68Instance));
  if (at == 0) return 0;
  return Power68Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower68Vtable, kDescriptorStartSlot, Power68CreateInstance::Call, Thiscall);

uint32_t Power68Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P68(self).base.vtable = Vtable();
  for (uint32_t k = 0; k < kPowerStrikes; ++k)
    kP68StrikeConstruct(c, self + uint32_t(offsetof(Power68Instance, strikes)) + sizeof(PowerStrike) * k);
  P68(self).strikeCount = 0;
  P68(self).nextStrike = 0;
  P68(self).endTick = 0;
  P68(self).animation = 0;
  P68(self).strikeMarker = 0;
  const int32_t effective = kPowerEffectiveLevel(c, level);
  const uint32_t name = P68AnimationName(effective);
  const int32_t length = kP68PlayOwnerAnimation(c, owner, 0, name, 0, kPower68Blend(), 0x802,
                                                self + uint32_t(offsetof(Power68Instance, animation)));
  P68(self).endTick = state::GameTick + length;
  if (name != 0)
    P68(self).strikeCount =
        ReadPowerStrikeTimes(c, owner, kPower68KeyPrefix, kPower68KeyTable, name, kPower68FrameTime(),
                             self + uint32_t(offsetof(Power68Instance, strikes)));
  SetStrikeNodes(c, self);
  if (P68(self).strikeCount != 0)
    P68(self).strikeMarker =
        kP68AddMarker(c, P68(self).animation, P68(self).strikes[P68(self).nextStrike].time, 3);
  AttachTrails(c, self);
  P68(self).base.kind = 7;
  kP68PlaySound(c, PowerPackItem(c, owner, kPower68StartSound), owner, 1.0f);
  const float rate = kStatTableGetNamed01(c, PowerInstanceStats(self), effective);
  P68SetRate(c, owner, rate < kPower68RateCap() ? rate : kPower68RateCap());
  return self;
}
GUEST_ROUTINE(kPower68InstanceConstructAt, Power68Instance::Construct, Thiscall);

void Power68Instance::SetStrikeNodes(X86Context& c, uint32_t self) {
  for (uint32_t k = 0; k < kPowerStrikes; ++k) P68SetNode(self, k, 3);
  if (kPowerEffectiveLevel(c, P68(self).base.level) == 3) P68SetNode(self, 3, 2);
}
GUEST_ROUTINE(kPower68InstanceSetStrikeNodesAt, Power68Instance::SetStrikeNodes, Thiscall);

void Power68Instance::AttachTrails(X86Context& c, uint32_t self) {
  for (const P68Trail& t : kP68Trails)
    kP68AttachTrailMode3(c, PowerInstanceOwner(self), uint32_t(P68(self).endTick - state::GameTick), t.a, t.b, t.length,
                         kPower68TrailWidth(), 24, 8, 48, 200, 1.0f, kPower68TrailScale());
}
GUEST_ROUTINE(kPower68InstanceAttachTrailsAt, Power68Instance::AttachTrails, Thiscall);

void Power68Instance::Destruct(X86Context& c, uint32_t self) {
  P68(self).base.vtable = Vtable();
  P68SetRate(c, PowerInstanceOwner(self), 1.0f);
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower68InstanceDestructAt, Power68Instance::Destruct, Thiscall);

uint32_t Power68Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) kP68OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower68InstanceDeletingDestructorAt, Power68Instance::DeletingDestructor, Thiscall);

void Power68Instance::Update(X86Context& c, uint32_t self, Vec3f anchor, int32_t heading) {
  const uint32_t owner = PowerInstanceOwner(self);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8);
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x820200);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x20);
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  kP68PushQueryExcludeMask(c, mask);
  kP68CastRayAtObjectsDefault(c, anchor.x, anchor.y, anchor.z, uint32_t(heading), kPower68SearchRadius(),
                              kPower68SearchSector(), 0, 0x12, list, 0, 0.0f, 0);
  kP68PopQueryExcludeMask(c);
  const uint32_t target = P68ChooseTarget(c, list);
  if (target != 0) {
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, target, kP68PositionSlot));
    guest::CallAt<Thiscall, void(uint32_t, float, float, float, float)>(c, PowerVirtual(owner, kP68FacePointSlot),
                                                                         owner, 0.0f, at.x, at.y, at.z);
  }
  if (P68(self).strikeMarker != 0 &&
      kP68TestMarker(c, owner + kP68AnimationPlayer, P68(self).animation, P68(self).strikeMarker, 1) == 0)
    P68Strike(c, self, target);
  if (state::GameTick == P68(self).endTick) kP68End(c, self);
  kP68ReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower68InstanceUpdateAt, Power68Instance::Update, Thiscall);

}  // namespace powers
