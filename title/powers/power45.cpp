// Power 45: the descriptor of hero 6's charged bolt and the ember's data-word methods.

#include "title/powers/power45.h"

#include "host/runtime/memory.h"

namespace powers {
namespace {

using guest::Entry;
using guest::Thiscall;

constexpr Entry<kDescriptorConstructAt, Thiscall,
                uint32_t(uint32_t self, uint32_t id, int32_t heroIndex, uint32_t keyName, uint32_t nameB, uint32_t nameC)>
    kP45DescriptorConstruct;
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
