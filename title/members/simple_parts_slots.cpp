// The simple animation member's virtual table in the image: the slot its owner hands every
// per-step record to is the member's own step.
#include "host/runtime/bind.h"
#include "title/members/simple_parts.h"

namespace members {
namespace {

constexpr uint32_t kSStepSlot = 1;
constexpr uint32_t kSStepAt = 0x105108;

GUEST_IMAGE_VTABLE(kSimplePartsVtable, "SimpleParts",
                   guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t record)>(kSStepSlot, "SimpleParts::Step",
                                                                                     kSStepAt));

}  // namespace
}  // namespace members
