// Power 45: the descriptor of hero 6's charged bolt and the ember's data-word methods.

#include "title/powers/power45.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kDescriptorConstructAt, Thiscall,
                uint32_t(uint32_t self, uint32_t id, int32_t heroIndex, uint32_t keyName, uint32_t nameB, uint32_t nameC)>
    kP45DescriptorConstruct;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t object)> kP45GetStateMask;
constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kP45HandleGet;
constexpr Entry<0x5AC73, Cdecl,
                uint32_t(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, uint32_t out,
                         int32_t capacity)>
    kP45QueryObjectsInBox;
constexpr Entry<0x48E4A, Cdecl,
                void(uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t kind, uint32_t a,
                     uint32_t b, uint32_t cc, uint32_t d)>
    kP45ApplyDamage;
constexpr Entry<0x32FFB, Cdecl, bool(uint32_t object, int32_t duration, uint32_t emitter)> kP45AttachLoopSound;
constexpr int32_t kP45StrikeEvery = 12;
constexpr int32_t kP45StrikeQuery = 64;
constexpr uint32_t kP45EmberKind = 0x806020;
constexpr uint32_t kP45SparedLowBit = 0x200;
constexpr uint32_t kP45StruckHighBit = 0x10;
constexpr uint32_t kP45KeyName = 0x1BB3F4, kP45NameB = 0x1BF704, kP45NameC = 0x1BF714;

}  // namespace

uint32_t Power45::Construct(X86Context& c, uint32_t self) {
  kP45DescriptorConstruct(c, self, 45, 6, kP45KeyName, kP45NameB, kP45NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower45Vtable;
  d.flags[0] = 1;
  d.flags[1] = 0;
  d.flags[2] = 0;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower45ConstructAt, Power45::Construct, guest::Thiscall);

void Power45Ember::Strike(X86Context& c, uint32_t self) {
  if (state::GameTick % kP45StrikeEvery != 0) return;
  const Power45Ember& e = memory::Ref<Power45Ember>(self);
  const math::Vec3f p = e.centre;
  const double s = e.size;
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - s)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + s)); };
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kP45StrikeQuery);
  kP45QueryObjectsInBox(c, lo(p.x), lo(p.y), lo(p.z), hi(p.x), hi(p.y), hi(p.z), found, kP45StrikeQuery);
  for (int32_t i = 0; i < kP45StrikeQuery; ++i) {
    const uint32_t o = memory::Load32(found + 4 * uint32_t(i));
    if (o == 0) break;
    if (o == self) continue;
    const uint64_t mask = kP45GetStateMask(c, o);
    if ((uint32_t(mask) & kP45SparedLowBit) != 0 || (uint32_t(mask >> 32) & kP45StruckHighBit) == 0) continue;
    const uint32_t attacker = kP45HandleGet(c, self + offsetof(Power45Ember, attacker));
    const float damage = memory::Ref<Power45Ember>(self).damage;
    kP45ApplyDamage(c, o, attacker, damage, damage, kP45EmberKind, 0, 0, 0, 0);
    kP45AttachLoopSound(c, o, 60, kP45HandleGet(c, self + offsetof(Power45Ember, attacker)));
  }
}
GUEST_ROUTINE(kPower45EmberStrikeAt, Power45Ember::Strike, guest::Thiscall);

uint32_t Power45Ember::DataWord0(uint32_t) { return kPower45EmberDataWords; }
uint32_t Power45Ember::DataWord1(uint32_t) { return kPower45EmberDataWords + 4; }
uint32_t Power45Ember::DataWord2(uint32_t) { return kPower45EmberDataWords + 8; }
uint32_t Power45Ember::DataWord3(uint32_t) { return kPower45EmberDataWords + 12; }
uint32_t Power45Ember::DataWord4(uint32_t) { return kPower45EmberDataWords + 16; }
GUEST_ROUTINE(kPower45EmberDataWordAt[0], Power45Ember::DataWord0, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[1], Power45Ember::DataWord1, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[2], Power45Ember::DataWord2, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[3], Power45Ember::DataWord3, guest::Thiscall);
GUEST_ROUTINE(kPower45EmberDataWordAt[4], Power45Ember::DataWord4, guest::Thiscall);

}  // namespace powers
