// HandleValueObject: construction and its deleting destructor.

#include "title/world/handle_value_object.h"

#include <bit>

#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Thiscall;

// Slot numbers in the value pair's own table, not in the object's.
constexpr uint32_t kHandleValueSetMaximum = 8, kHandleValueSetCurrent = 10;

}  // namespace

// Builds the base, then the two members, and only afterwards fills them: the handle must be
// initialised before it is set, and the pair constructed before its slots are called.
uint32_t HandleValueObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, float reach,
                                      float value, uint32_t properties, uint32_t target) {
  core::kGameObjectConstruct(c, self, kHandleValueObjectName, x, y, z, properties);
  memory::Store32(self, kHandleValueObjectVtable);
  math::kObjectHandleInit(c, self + offsetof(HandleValueObject, target));
  const uint32_t pair = self + offsetof(HandleValueObject, valuePair);
  kMemberGConstruct(c, pair);
  // The callee takes a 32-bit word, so the float's bits are passed as they are, without conversion
  // to an integer.
  core::kSetIndexedWord8(c, self, std::bit_cast<uint32_t>(reach));
  core::kEnterListState10(c, self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // Sets bit 3 of the high half, bit 35 of the whole mask: a high half of 3 becomes 0xB.
  core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 8);
  // Maximum and current receive the same number, so the pair starts out full.
  WorldSlot<void(uint32_t, float)>(c, pair, kHandleValueSetMaximum, value);
  WorldSlot<void(uint32_t, float)>(c, pair, kHandleValueSetCurrent, value);
  math::kObjectHandleSet(c, self + offsetof(HandleValueObject, target), target);
  return self;
}
GUEST_ROUTINE(0x102E9A, HandleValueObject::Construct, Thiscall);

uint32_t HandleValueObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kHandleValueObjectVtable);
  // The handle's links are released while the object is still whole; the base teardown follows,
  // and the memory is freed only if bit 0 of flags is set.
  math::kReleaseLinks(c, self + offsetof(HandleValueObject, target));
  core::kGameObjectDestroy(c, self);
  if ((flags & 1) != 0) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x102F2C, HandleValueObject::DeletingDestructor, Thiscall);

}  // namespace world
