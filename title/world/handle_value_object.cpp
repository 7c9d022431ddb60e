// HandleValueObject: construction and its deleting destructor.

#include "title/world/handle_value_object.h"

#include <bit>

#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kHandleValueSetMaximum = 8, kHandleValueSetCurrent = 10;

constexpr guest::Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kHandleValueHandleInit;
constexpr guest::Entry<0xD747A, Thiscall, uint32_t(uint32_t self)> kHandleValueMemberGConstruct;
constexpr guest::Entry<0x5A1CB, Thiscall, void(uint32_t self, uint32_t value)> kHandleValueSetIndexedWord8;

}  // namespace

uint32_t HandleValueObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, float reach,
                                      float value, uint32_t properties, uint32_t target) {
  kWorldGameObjectConstruct(c, self, kHandleValueObjectName, x, y, z, properties);
  memory::Store32(self, kHandleValueObjectVtable);
  kHandleValueHandleInit(c, self + offsetof(HandleValueObject, target));
  const uint32_t pair = self + offsetof(HandleValueObject, valuePair);
  kHandleValueMemberGConstruct(c, pair);
  kHandleValueSetIndexedWord8(c, self, std::bit_cast<uint32_t>(reach));
  kWorldEnterListState10(c, self);
  const uint64_t mask = kWorldGetStateMask(c, self);
  kWorldSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 8);
  WorldSlot<void(uint32_t, float)>(c, pair, kHandleValueSetMaximum, value);
  WorldSlot<void(uint32_t, float)>(c, pair, kHandleValueSetCurrent, value);
  kWorldHandleSet(c, self + offsetof(HandleValueObject, target), target);
  return self;
}
GUEST_ROUTINE(0x102E9A, HandleValueObject::Construct, Thiscall);

uint32_t HandleValueObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kHandleValueObjectVtable);
  kWorldReleaseLinks(c, self + offsetof(HandleValueObject, target));
  kWorldGameObjectDestroy(c, self);
  if ((flags & 1) != 0) kWorldOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x102F2C, HandleValueObject::DeletingDestructor, Thiscall);

}  // namespace world
