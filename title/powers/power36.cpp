// The summoning of heroes 5, 7 and 8. When the spawn hook yields nothing the handle stays
// empty and the summoning leaves the object steps out, ending the power all the same.

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power36.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x558BA, Cdecl, uint32_t(uint32_t size)> kP36OperatorNew;
constexpr Entry<0x558D4, Cdecl, void(uint32_t block)> kP36OperatorDelete;
constexpr Entry<0x6C5E6, Cdecl, int32_t(uint32_t sound, uint32_t emitter, float volume)> kP36PlaySound;
constexpr Entry<0x3748B, Cdecl, double(int32_t angle)> kP36CosAngle16;
constexpr Entry<0x37520, Cdecl, double(int32_t angle)> kP36SinAngle16;
constexpr Entry<0x59653, Cdecl,
                uint32_t(uint32_t type, uint32_t x, uint32_t y, uint32_t z, uint32_t value, uint32_t properties)>
    kP36InvokeEventHook;
constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kP36HandleGet;
constexpr Entry<0xD0246, Cdecl, void(uint32_t handle, uint32_t object)> kP36HandleSet;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP36GetStateMask;
constexpr Entry<0x5D91F, Thiscall, void(uint32_t self, uint32_t low, uint32_t high)> kP36SetStateMask;
constexpr Entry<0x5A845, Cdecl, void(uint32_t object)> kP36EnterListState10;
constexpr Entry<kAttachPowerStatComponentAt, Cdecl, void(uint32_t object, int32_t level, uint32_t stats)>
    kP36AttachPowerStatComponent;
constexpr Entry<0x402CD, Thiscall,
                uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                         float a5, float a6, float a7, float a8, float a9, float a10, float a11, uint32_t target,
                         uint32_t allowNegative)>
    kP36SpawnEffectAt;

constexpr uint32_t kP36KeyName = 0x1BECC4, kP36NameB = 0x1BECD0, kP36NameC = 0x1BECE8;
constexpr uint32_t kP36WindUpAlt = 0x1BEC6C, kP36WindUp = 0x1BEC5C;
constexpr uint32_t kP36Sound = 0x1E4080;
constexpr uint32_t kP36TypeName = 0x1BECF8;
constexpr guest::ImageConstant<float, 0x1B4A20> kP36WindUpRate;
constexpr guest::ImageConstant<float, 0x1B4B34> kP36ReachFactor;
constexpr guest::ImageConstant<float, 0x1B478C> kP36EffectLift;
constexpr guest::ImageConstant<float, 0x1B5920> kP36EffectC;
constexpr guest::ImageConstant<float, 0x1B47FC> kP36EffectD;
constexpr uint32_t kP36Companion = 2044;
constexpr uint32_t kP36ValuePairSlot = 40;
constexpr uint64_t kP36RetiredBit = 0x800000;

}  // namespace

uint32_t Power36::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex) {
  kPowerDescriptorConstruct(c, self, id, heroIndex, kP36KeyName, kP36NameB, kP36NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower36Vtable;
  for (int i = 0; i < 4; ++i) d.flags[i] = 0;
  d.flags[4] = 1;
  return self;
}
GUEST_ROUTINE(kPower36ConstructAt, Power36::Construct, guest::Thiscall);

uint32_t Power36::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = kP36OperatorNew(c, sizeof(PowerInstance));
  if (at == 0) return 0;
  return Power36Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower36CreateInstanceAt, Power36::CreateInstance, guest::Thiscall);

uint8_t Power36::SummonExists(X86Context& c, uint32_t, uint32_t, uint32_t) {
  if (memory::Load32(kPower36Summon) == 0) return 0;
  const uint32_t object = kP36HandleGet(c, kPower36Summon);
  if ((kP36GetStateMask(c, object) & kP36RetiredBit) != 0) kP36HandleSet(c, kPower36Summon, 0);
  return memory::Load32(kPower36Summon) != 0 ? 1 : 0;
}
GUEST_ROUTINE(kPower36SummonExistsAt, Power36::SummonExists, guest::Thiscall);

uint32_t Power36Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Instance(self).vtable = kPower36InstanceVtable;
  int32_t length = kPowerPlayOwnerAnimation(c, hero, kP36WindUpAlt, kP36WindUp, 0, kP36WindUpRate(), 2050, 0);
  if (length < 0) length = 0;  // a missing wind-up has no length: the summoning is due at once
  Instance(self).word36 = uint32_t(state::GameTick + length);
  kP36PlaySound(c, PowerPackItem(c, hero, memory::Load32(kP36Sound)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower36InstanceConstructAt, Power36Instance::Construct, guest::Thiscall);

void Power36Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = Instance(self).owner;
  PowerCallSlot(c, memory::Load32(hero + kP36Companion), 1);
  if (state::GameTick < int32_t(Instance(self).word36)) return;

  const int32_t h = int32_t(PowerCallSlot(c, hero, 3));
  const double dx = kP36CosAngle16(c, h);
  const double dy = kP36SinAngle16(c, h);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, 1));
  const double reach = fpu::Round(c, PowerCallSlotFloat(c, hero, 5) * double(kP36ReachFactor()));
  const float px = float(fpu::Round(c, double(at.x) + fpu::Round(c, float(dx) * reach)));
  const float py = float(fpu::Round(c, double(at.y) + fpu::Round(c, float(dy) * reach)));
  const uint32_t spawned = kP36InvokeEventHook(c, kP36TypeName, std::bit_cast<uint32_t>(px),
                                               std::bit_cast<uint32_t>(py), std::bit_cast<uint32_t>(at.z),
                                               uint32_t(h + 0x3FFF), 0);
  kP36HandleSet(c, kPower36Summon, spawned);

  if (memory::Load32(kPower36Summon) != 0) {
    const uint32_t obj = kP36HandleGet(c, kPower36Summon);
    const uint64_t mask = kP36GetStateMask(c, obj);
    kP36SetStateMask(c, obj, uint32_t(mask), (uint32_t(mask >> 32) & ~0x1Eu) | 8);
    const uint32_t stats = Instance(self).descriptor + offsetof(PowerDescriptor, stats);
    const float s = kStatTableGetNamed12(c, stats, kPowerEffectiveLevel(c, Instance(self).level));
    const uint32_t pair = PowerCallSlot(c, kP36HandleGet(c, kPower36Summon), kP36ValuePairSlot);
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(pair, 8), pair, s);
    const float current = float(PowerCallSlotFloat(c, pair, 7));
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(pair, 10), pair, current);
    kP36EnterListState10(c, kP36HandleGet(c, kPower36Summon));
    kP36AttachPowerStatComponent(c, kP36HandleGet(c, kPower36Summon), kPowerEffectiveLevel(c, Instance(self).level),
                                 stats);
    const uint32_t target = kP36HandleGet(c, kPower36Summon);
    const Vec3f q = memory::Ref<Vec3f>(PowerCallSlot(c, target, 1));
    const float qz = float(fpu::Round(c, double(q.z) + double(kP36EffectLift())));
    const uint32_t effect = kP36OperatorNew(c, 200);
    if (effect != 0) {
      const float ec = kP36EffectC();
      kP36SpawnEffectAt(c, effect, q.x, q.y, qz, 0.0f, ec, 0.0f, ec, 0.0f, ec, 0.0f, ec, kP36EffectLift(), 0.0f, 1.0f,
                        kP36EffectD(), target, 0);
    }
  }
  PowerCallSlot(c, self, kInstanceEndSlot);
}
GUEST_ROUTINE(kPower36InstanceUpdateAt, Power36Instance::Update, guest::Thiscall);

uint32_t Power36Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Instance(self).vtable = kPower36InstanceVtable;
  kPowerInstanceDestruct(c, self);
  if (flags & 1) kP36OperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower36InstanceDeletingDestructorAt, Power36Instance::DeletingDestructor, guest::Thiscall);

}  // namespace powers
