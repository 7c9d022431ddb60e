// The render part's virtual table in the image: the slots the drawing, tint and hold code call
// with what those calls fix. The model mask and the variant bits are the member's own
// routines; the model query lives at a place of the image nothing names and stands in: it
// answers the model record the member keeps (+16), 0 when it has none.
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "title/members/member_a.h"

namespace members {
namespace {

constexpr uint32_t kATable = kMemberAVtable;
constexpr uint32_t kAModelSlot = 1, kAModelMaskSlot = 5, kAVariantBitsSlot = 7, kASetVariantBitsSlot = 8;
constexpr uint32_t kAGetModelMaskAt = 0x1051AA, kAGetVariantBitsAt = 0x1051C6, kASetVariantBitsAt = 0x1051CA;

GUEST_IMAGE_VTABLE(
    kMemberAVtable, "MemberA",
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kAModelSlot, "MemberA slot 1 (model)"),
    guest::Slot<guest::Thiscall, uint64_t(uint32_t self)>(kAModelMaskSlot, "MemberA::GetModelMask", kAGetModelMaskAt),
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(kAVariantBitsSlot, "MemberA::GetVariantBits",
                                                          kAGetVariantBitsAt),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t bits)>(kASetVariantBitsSlot, "MemberA::SetVariantBits",
                                                                    kASetVariantBitsAt));

uint32_t MemberAModelStandIn(uint32_t self) { return memory::Ref<MemberA>(self).model; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kATable, kAModelSlot, MemberAModelStandIn, guest::Thiscall);

}  // namespace members
