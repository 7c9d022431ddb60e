// Power 65: the charged lightning bolt of hero 11.

#include "title/powers/power65.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/entries.h"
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

constexpr Entry<kInstanceEndAt, Thiscall, void(uint32_t self)> kP65End;
constexpr Entry<0x9B782, Cdecl,
                int32_t(uint32_t owner, uint32_t altName, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out)>
    kP65PlayOwnerAnimation;
constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP65OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP65OperatorDelete;
constexpr Entry<0x5588D, Cdecl, uint32_t(uint32_t size)> kP65AllocWithTagA;
constexpr Entry<components::kSegmentEntryConstructAt, Thiscall,
                uint32_t(uint32_t self, uint32_t a, uint32_t b, int32_t lifetime, int32_t width, float paramA,
                         float paramB, int32_t blue, int32_t green, int32_t red, int32_t bands, uint32_t target)>
    kP65SegmentEntryConstruct;
constexpr Entry<components::kSegmentEntryUpdateAt, Thiscall, void(uint32_t self)> kP65SegmentEntryUpdate;
constexpr Entry<components::kSegmentEntryDeletingDestructorAt, Thiscall, uint32_t(uint32_t self, uint32_t flags)>
    kP65SegmentEntryDelete;
constexpr Entry<0xEED94, Cdecl, uint32_t()> kP65GetSegmentEffectManager;
constexpr Entry<0x2C04D, Thiscall,
                void(uint32_t self, uint32_t a, uint32_t b, int32_t lifetime, int32_t width, float paramA, float paramB,
                     int32_t blue, int32_t green, int32_t red, uint32_t target)>
    kP65AddSegment;
constexpr Entry<0x153A3, Cdecl, uint32_t(uint32_t clip, float time, int32_t kind)> kP65AddMarker;
constexpr Entry<0x15473, Cdecl, uint32_t(uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume)>
    kP65TestMarker;
constexpr Entry<0xCFBF0, Cdecl, void(uint32_t object, int32_t node, uint32_t out)> kP65NodeWorldPosition;
constexpr Entry<0x22EDD, Thiscall, uint32_t(uint32_t object, uint32_t out)> kP65SideDirectionFromAngle16;
constexpr Entry<0x179A0, Thiscall, uint32_t(uint32_t object, uint32_t out)> kP65DirectionFromAngle16;
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kP65Normalize;
constexpr Entry<0x40A70, Cdecl,
                void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kP65SpawnEffectBurst;
constexpr Entry<0x33278, Cdecl,
                bool(uint32_t owner, float damage, int32_t duration, uint32_t source, int32_t blue, int32_t green,
                     int32_t red)>
    kP65AttachSegmentDamageComponent;
constexpr Entry<0x590FF, Cdecl, void(uint32_t mask)> kP65PushQueryExcludeMask;
constexpr Entry<0x59128, Cdecl, void()> kP65PopQueryExcludeMask;
constexpr Entry<0xE5AB8, Cdecl,
                void(float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t maskLow,
                     uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor, uint32_t frontOnly)>
    kP65CastRayAtObjectsDefault;
constexpr Entry<0x528A8, Cdecl, void(uint32_t head)> kP65ReleaseLinks;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t d)>
    kP65ApplyDamage;

constexpr uint32_t kP65AnimationPlayer = 164;
constexpr uint32_t kP65PositionSlot = 1;
constexpr uint32_t kP65HeadingSlot = 3;
constexpr int32_t kP65HandNode = 19;
constexpr uint32_t kP65SegmentSize = 36;

Power65Instance& P65(uint32_t self) { return memory::Ref<Power65Instance>(self); }

double P65Scatter(X86Context& c, uint32_t self) {
  return fpu::Round(c, fpu::Round(c, double(kPowerInstanceRandomFloat(c, self)) * double(kPower65ScatterScale())) -
                           double(kPower65ScatterShift()));
}
void P65DeleteSegments(X86Context& c, uint32_t self) {
  for (int32_t i = 0; i < kPower65Segments; ++i) {
    const uint32_t s = P65(self).segments[i];
    if (s == 0) continue;
    kP65SegmentEntryDelete(c, s, 1);
    P65(self).segments[i] = 0;
  }
}

const dispatch::OwnedVtable kPower65InstanceTable(
    "Power65Instance", {&guest::Thunk<&Power65Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power65Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

void P65Fire(X86Context& c, uint32_t self, const Vec3f& hand) {
  const uint32_t owner = P65(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8);
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x800300);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x2C);
  kP65PushQueryExcludeMask(c, mask);
  const Vec3f from = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP65PositionSlot));
  const uint32_t heading = uint32_t(int32_t(int16_t(PowerCallSlot(c, owner, kP65HeadingSlot))));
  kP65CastRayAtObjectsDefault(c, from.x, from.y, from.z, heading, kPower65BoltRadius(), kPower65BoltSector(), 0, 0x12,
                              list, 0, 0.0f, 0);
  kP65PopQueryExcludeMask(c);
  const float damage = kPowerInstanceScaledValue(c, self);
  kP65SpawnEffectBurst(c, hand.x, hand.y, hand.z, kPower65BurstSize(), 0, kPower65BoltTemplateA,
                       kPower65BoltTemplateB, 0.0f);
  PowerPlayPackSound(c, owner, kPower65BoltSound);
  const uint32_t stats = P65(self).base.descriptor + offsetof(PowerDescriptor, stats);
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    const double roll = kPowerInstanceRandomFloat(c, self);
    const uint32_t flags = roll < double(kStatTableGetNamed11(c, stats, kPowerEffectiveLevel(c, P65(self).base.level)))
                               ? 0x20000800u
                               : 0x20000000u;
    kP65ApplyDamage(c, o, owner, damage, damage, flags, 0, 0, 0, 0);
    kP65AttachSegmentDamageComponent(c, o, 0.0f, 30, owner, 150, 120, 0);
  }
  P65DeleteSegments(c, self);
  P65(self).fireMarker = 0;
  kP65ReleaseLinks(c, list);
}

void P65Charge(X86Context& c, uint32_t self, const Vec3f& hand) {
  P65(self).chargeProgress = float(fpu::Round(c, double(P65(self).chargeProgress) + double(kPower65ChargeStep())));
  const double t = P65(self).chargeProgress;
  const double rest = fpu::Round(c, 1.0 - t);
  for (int32_t i = 0; i < kPower65Segments; ++i) {
    const uint32_t s = P65(self).segments[i];
    if (s == 0) continue;
    const Vec3f a = memory::Ref<Vec3f>(s + 4);
    memory::Ref<Vec3f>(s + 16) = PowerAddScaled(c, PowerScaled(c, a, rest), hand, t);
    kP65SegmentEntryUpdate(c, s);
  }
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), result = frame.Alloc(12), p1 = frame.Alloc(12), p2 = frame.Alloc(12);
  float v[3];
  for (float& x : v)
    x = float(fpu::Round(c, fpu::Round(c, double(kPowerRandomFloat(c)) * double(kPower65SparkScale())) - 1.0));
  memory::Ref<Vec3f>(d) = {v[0], v[1], v[2]};
  kP65Normalize(c, d, result);
  const double w = kPower65SparkLength();
  memory::Ref<Vec3f>(p1) = PowerAddScaled(c, hand, memory::Ref<Vec3f>(d), w);
  memory::Ref<Vec3f>(p2) = PowerDifference(c, hand, PowerScaled(c, memory::Ref<Vec3f>(d), w));
  kP65AddSegment(c, kP65GetSegmentEffectManager(c), p1, p2, 1, 60, kPower65SparkWidthA(), kPower65SparkWidthB(), 150,
                 120, 0, 0);
}

}  // namespace

uint32_t Power65Instance::Vtable() { return kPower65InstanceTable.address(); }

uint32_t Power65CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = kP65OperatorNew(c, sizeof(Power65Instance));
  if (at == 0) return 0;
  return Power65Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower65Vtable, kDescriptorStartSlot, Power65CreateInstance::Call, Thiscall);

uint32_t Power65Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t position, int32_t level,
                                    uint32_t owner, uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P65(self).base.vtable = Vtable();
  P65(self).endTick = 0;
  P65(self).animation = 0;
  P65(self).fireMarker = 0;
  P65(self).chargeMarker = 0;
  P65(self).chargeProgress = 0.0f;
  const int32_t length = kP65PlayOwnerAnimation(c, owner, kPower65AnimationAlt, kPower65Animation, 0, kPower65Blend(),
                                                0x802, self + offsetof(Power65Instance, animation));
  P65(self).endTick = state::GameTick + length;
  P65(self).fireMarker = kP65AddMarker(c, P65(self).animation, kPower65FireTime(), 3);
  P65(self).chargeMarker = kP65AddMarker(c, P65(self).animation, kPower65ChargeTime(), 3);
  guest::StackFrame frame(c);
  const uint32_t side = frame.Alloc(12), forward = frame.Alloc(12), point = frame.Alloc(12);
  kP65SideDirectionFromAngle16(c, owner, side);
  kP65DirectionFromAngle16(c, owner, forward);
  for (uint32_t& s : P65(self).segments) s = 0;
  // One segment per effective level; the table holds five.
  for (int32_t i = 0; i < kPowerEffectiveLevel(c, P65(self).base.level) && i < kPower65Segments; ++i) {
    Vec3f p = memory::Ref<Vec3f>(position);
    p.z = float(fpu::Round(c, double(p.z) + double(kPower65SegmentHeight())));
    const double u = P65Scatter(c, self);
    const double v = P65Scatter(c, self);
    const Vec3f offset = PowerAddScaled(c, PowerScaled(c, memory::Ref<Vec3f>(side), u), memory::Ref<Vec3f>(forward), v);
    memory::Ref<Vec3f>(point) = PowerAddScaled(c, p, offset, 1.0);
    const uint32_t entry = kP65AllocWithTagA(c, kP65SegmentSize);
    if (entry != 0)
      kP65SegmentEntryConstruct(c, entry, point, point, 16, 130, kPower65SegmentWidthA(), kPower65SegmentWidthB(), 150,
                                120, 0, 15, 0);
    P65(self).segments[i] = entry;
  }
  PowerPlayPackSound(c, owner, kPower65StartSound);
  return self;
}
GUEST_ROUTINE(kPower65InstanceConstructAt, Power65Instance::Construct, Thiscall);

uint32_t Power65Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P65(self).base.vtable = Vtable();
  P65DeleteSegments(c, self);
  kPowerInstanceDestruct(c, self);
  if (flags & 1) kP65OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower65InstanceDeletingDestructorAt, Power65Instance::DeletingDestructor, Thiscall);

void Power65Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  const uint32_t owner = P65(self).base.owner;
  const uint32_t player = owner + kP65AnimationPlayer;
  Vec3f hand;
  {
    guest::StackFrame frame(c);
    const uint32_t h = frame.Alloc(12);
    kP65NodeWorldPosition(c, owner, kP65HandNode, h);
    hand = memory::Ref<Vec3f>(h);
  }
  if (P65(self).fireMarker != 0 &&
      kP65TestMarker(c, player, P65(self).animation, P65(self).fireMarker, 1) == 0) {
    P65Fire(c, self, hand);
  } else {
    if (P65(self).chargeMarker != 0 &&
        kP65TestMarker(c, player, P65(self).animation, P65(self).chargeMarker, 1) == 0)
      P65(self).chargeMarker = 0;
    if (P65(self).chargeMarker == 0 && P65(self).fireMarker != 0) P65Charge(c, self, hand);
  }
  if (state::GameTick == P65(self).endTick) kP65End(c, self);
}
GUEST_ROUTINE(kPower65InstanceUpdateAt, Power65Instance::Update, Thiscall);

}  // namespace powers
