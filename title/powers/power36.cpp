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
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kAttachPowerStatComponentAt, Cdecl, void(uint32_t object, int32_t level, uint32_t stats)>
    kP36AttachPowerStatComponent;

constexpr uint32_t kP36KeyName = 0x1BECC4, kP36NameB = 0x1BECD0, kP36NameC = 0x1BECE8;
constexpr uint32_t kP36WindUpAlt = 0x1BEC6C, kP36WindUp = 0x1BEC5C;
// Unlike the name constants above, which are passed on as addresses, this is the address of a word
// that gets loaded first; the loaded value is what goes to PowerPackSample.
constexpr uint32_t kP36Sound = 0x1E4080;
constexpr uint32_t kP36TypeName = 0x1BECF8;
constexpr guest::ImageConstant<float, 0x1B4A20> kP36WindUpRate;
constexpr guest::ImageConstant<float, 0x1B4B34> kP36ReachFactor;
constexpr guest::ImageConstant<float, 0x1B478C> kP36EffectLift;
constexpr guest::ImageConstant<float, 0x1B5920> kP36EffectC;
constexpr guest::ImageConstant<float, 0x1B47FC> kP36EffectD;
// A byte offset added to the hero's address, whereas kP36ValuePairSlot below is a virtual slot
// number.
constexpr uint32_t kP36Companion = 2044;
constexpr uint32_t kP36ValuePairSlot = 40;
constexpr uint64_t kP36RetiredBit = 0x800000;

}  // namespace

// The base constructor runs first, and the vtable and flags are written over its result; moving
// those writes ahead of the call would let the base setup replace them.
uint32_t Power36::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex) {
  kPowerDescriptorConstruct(c, self, id, heroIndex, kP36KeyName, kP36NameB, kP36NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower36Vtable;
  for (int i = 0; i < 4; ++i) d.flags[i] = 0;
  d.flags[4] = 1;
  return self;
}
GUEST_ROUTINE(kPower36ConstructAt, Power36::Construct, guest::Thiscall);

// Returns 0 when the allocation fails. Heading and position change places in the call to the
// instance constructor, which takes heading first.
uint32_t Power36::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(PowerInstance));
  if (at == 0) return 0;
  return Power36Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower36CreateInstanceAt, Power36::CreateInstance, guest::Thiscall);

// The query also tidies up: if the remembered object's state mask has the retired bit, the global
// handle is cleared, and the second load then sees zero. A retired summon therefore counts as
// absent from this call on.
uint8_t Power36::SummonExists(X86Context& c, uint32_t, uint32_t, uint32_t) {
  if (memory::Load32(kPower36Summon) == 0) return 0;
  const uint32_t object = core::kObjectHandleGet(c, kPower36Summon);
  if ((core::kGetStateMask(c, object) & kP36RetiredBit) != 0) math::kObjectHandleSet(c, kPower36Summon, 0);
  return memory::Load32(kPower36Summon) != 0 ? 1 : 0;
}
GUEST_ROUTINE(kPower36SummonExistsAt, Power36::SummonExists, guest::Thiscall);

// Heading and position are accepted but ignored, because Update takes both from the hero at the
// moment of summoning.
uint32_t Power36Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Instance(self).vtable = kPower36InstanceVtable;
  int32_t length = kPlayOwnerAnimationByName(c, hero, kP36WindUpAlt, kP36WindUp, 0, kP36WindUpRate(), 2050, 0);
  if (length < 0) length = 0;  // a missing wind-up has no length: the summoning is due at once
  // Absolute tick at which Update stops waiting. Started at tick 1000 with a length of 45, it
  // holds 1045: Update returns early at 1044 and summons at 1045.
  Instance(self).word36 = uint32_t(state::GameTick + length);
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP36Sound)), hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower36InstanceConstructAt, Power36Instance::Construct, guest::Thiscall);

void Power36Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = Instance(self).owner;
  // Comes before the tick test, so it runs on waiting updates as well as on the summoning one.
  PowerCallSlot(c, memory::Load32(hero + kP36Companion), 1);
  if (state::GameTick < int32_t(Instance(self).word36)) return;

  const int32_t h = int32_t(PowerCallSlot(c, hero, 3));
  const double dx = math::kCosAngle16(c, h);
  const double dy = math::kSinAngle16(c, h);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, 1));
  const double reach = fpu::Round(c, PowerCallSlotFloat(c, hero, 5) * double(kP36ReachFactor()));
  // The order of narrowing and rounding is part of the result: the direction drops to float before
  // the multiplication, and the product and the sum are each rounded. Regrouping the terms can
  // change the last bits of the position.
  const float px = float(fpu::Round(c, double(at.x) + fpu::Round(c, float(dx) * reach)));
  const float py = float(fpu::Round(c, double(at.y) + fpu::Round(c, float(dy) * reach)));
  // The hook takes plain 32-bit words, so coordinates travel as their bit patterns. 1.5f must
  // arrive as 0x3FC00000; an ordinary conversion would pass 1.
  const uint32_t spawned = core::kInvokeEventHook(c, kP36TypeName, std::bit_cast<uint32_t>(px),
                                               std::bit_cast<uint32_t>(py), std::bit_cast<uint32_t>(at.z),
                                               uint32_t(h + 0x3FFF), 0);
  // Runs whatever the hook returned, so the handle of an earlier summon is always replaced.
  math::kObjectHandleSet(c, kPower36Summon, spawned);

  if (memory::Load32(kPower36Summon) != 0) {
    const uint32_t obj = core::kObjectHandleGet(c, kPower36Summon);
    const uint64_t mask = core::kGetStateMask(c, obj);
    // The low word is kept. In the high word bits 1 to 4 are cleared and bit 3 is set, so 0x13
    // becomes 0x09.
    core::kSetStateMask(c, obj, uint32_t(mask), (uint32_t(mask >> 32) & ~0x1Eu) | 8);
    const uint32_t stats = Instance(self).descriptor + offsetof(PowerDescriptor, stats);
    const float s = kStatTableGetNamed12(c, stats, mainloop::kEffectivePowerLevel(c, Instance(self).level));
    const uint32_t pair = PowerCallSlot(c, core::kObjectHandleGet(c, kPower36Summon), kP36ValuePairSlot);
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(pair, 8), pair, s);
    // Read only after slot 8 has received the stat value, since that call may affect what slot 7
    // reports; the reading is then handed to slot 10.
    const float current = float(PowerCallSlotFloat(c, pair, 7));
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, PowerVirtual(pair, 10), pair, current);
    core::kEnterListState10(c, core::kObjectHandleGet(c, kPower36Summon));
    kP36AttachPowerStatComponent(c, core::kObjectHandleGet(c, kPower36Summon), mainloop::kEffectivePowerLevel(c, Instance(self).level),
                                 stats);
    const uint32_t target = core::kObjectHandleGet(c, kPower36Summon);
    const Vec3f q = memory::Ref<Vec3f>(PowerCallSlot(c, target, 1));
    const float qz = float(fpu::Round(c, double(q.z) + double(kP36EffectLift())));
    // A failed allocation only costs the light; the summoned object stays and the power still
    // ends.
    const uint32_t effect = core::kOperatorNew(c, 200);
    if (effect != 0) {
      const float ec = kP36EffectC();
      script::kEffectLightConstruct(c, effect, q.x, q.y, qz, 0.0f, ec, 0.0f, ec, 0.0f, ec, 0.0f, ec, kP36EffectLift(), 0.0f, 1.0f,
                        kP36EffectD(), target, 0);
    }
  }
  // Reached on every path once the tick is due. Nothing touches self afterwards.
  PowerCallSlot(c, self, kInstanceEndSlot);
}
GUEST_ROUTINE(kPower36InstanceUpdateAt, Power36Instance::Update, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed; without it the caller keeps the storage. The
// returned self is then just an address.
uint32_t Power36Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Instance(self).vtable = kPower36InstanceVtable;
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower36InstanceDeletingDestructorAt, Power36Instance::DeletingDestructor, guest::Thiscall);

}  // namespace powers
