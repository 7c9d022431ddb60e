// Power 79: the blast that ends a charge. Everything in a box around the hero whose middle
// lies within the hero's height of its node 1 takes damage grown by the charge gathered.

#include "title/powers/power79.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_steps.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kInstanceScaledValueBAt, Thiscall, float(uint32_t self)> kP79ScaledValueB;
constexpr Entry<kEffectivePowerLevelAt, Cdecl, int32_t(int32_t level)> kP79EffectiveLevel;
constexpr Entry<0x932EC, Thiscall, float(uint32_t self, int32_t level)> kP79GetNamed02;
constexpr Entry<0x9338C, Thiscall, float(uint32_t self, int32_t level)> kP79GetNamed06;
constexpr Entry<0x590FF, Cdecl, void(uint32_t mask)> kP79PushQueryExcludeMask;
constexpr Entry<0x59128, Cdecl, void()> kP79PopQueryExcludeMask;
constexpr Entry<0x5AC73, Cdecl,
                uint32_t(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, uint32_t out,
                         int32_t capacity)>
    kP79QueryObjectsInBox;
constexpr Entry<0xCFBF0, Cdecl, void(uint32_t object, int32_t node, uint32_t out)> kP79NodeWorldPosition;
constexpr Entry<0x71F66, Cdecl, void(uint32_t target, uint32_t hero, uint32_t power)> kP79TryHeroPowerProc;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t flags, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t push)>
    kP79ApplyDamage;

constexpr uint32_t kP79PositionSlot = 1, kP79HeightSlot = 7, kP79AttachmentSlot = 37, kP79AttachedSlot = 9;
constexpr uint32_t kP79PowerName = 260;
constexpr int32_t kP79BoxCapacity = 40;

Power79Instance& P79(uint32_t self) { return memory::Ref<Power79Instance>(self); }

}  // namespace

uint8_t Power79Instance::Blast(X86Context& c, uint32_t self, uint32_t exclude) {
  const uint32_t owner = P79(self).base.owner;
  const uint32_t stats = P79(self).base.descriptor + offsetof(PowerDescriptor, stats);
  const int32_t level = kP79EffectiveLevel(c, P79(self).base.level);
  const double reach = fpu::Round(c, double(kP79GetNamed02(c, stats, level)) * kPower79BoxFactor());
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP79PositionSlot));
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  memory::Store32(mask, 0x900200);
  memory::Store32(mask + 4, 0x28);
  const uint32_t found = frame.Alloc(4 * kP79BoxCapacity);
  auto node = frame.New<Vec3f>();
  kP79PushQueryExcludeMask(c, mask);
  kP79QueryObjectsInBox(c, float(fpu::Round(c, at.x - reach)), float(fpu::Round(c, at.y - reach)),
                        float(fpu::Round(c, at.z - reach)), float(fpu::Round(c, at.x + reach)),
                        float(fpu::Round(c, at.y + reach)), float(fpu::Round(c, at.z + reach)), found,
                        kP79BoxCapacity);
  kP79PopQueryExcludeMask(c);
  const double charged = fpu::Round(c, 1.0 + P79(self).charge);
  const float damage = float(fpu::Round(c, double(kP79ScaledValueB(c, self)) * charged));
  const float most =
      float(fpu::Round(c, double(damage) * fpu::Round(c, 1.0 + kP79GetNamed06(c, stats, level))));
  int32_t hits = 0;
  for (int32_t i = 0; i < kP79BoxCapacity - 1; ++i) {
    const uint32_t object = memory::Load32(found + 4 * uint32_t(i));
    if (object == 0) break;
    if (object == exclude) continue;
    const uint32_t attachment = PowerCallSlot(c, object, kP79AttachmentSlot);
    if ((PowerCallSlot(c, attachment, kP79AttachedSlot) & 0xFF) != 0) continue;
    const Vec3f o = memory::Ref<Vec3f>(PowerCallSlot(c, object, kP79PositionSlot));
    const double middle =
        fpu::Round(c, double(o.z) + fpu::Round(c, PowerCallSlotFloat(c, object, kP79HeightSlot) * kPower79MiddleFactor()));
    kP79NodeWorldPosition(c, owner, 1, node.address);
    if (std::fabs(fpu::Round(c, middle - node->z)) > PowerCallSlotFloat(c, owner, kP79HeightSlot)) continue;
    kP79TryHeroPowerProc(c, object, owner, P79(self).base.descriptor + kP79PowerName);
    kP79ApplyDamage(c, object, owner, damage, most, 0x10000060, 0, 0, 0, 0);
    ++hits;
  }
  return hits > 0;
}
GUEST_ROUTINE(kPower79BlastAt, Power79Instance::Blast, Thiscall);

}  // namespace powers
