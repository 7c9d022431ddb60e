// The entry array's virtual table in the image: one slot (its allocation tag's text follows it),
// the array's own deleting destructor, the only virtual operation the class has.
#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/record_array.h"

namespace components {
namespace {

GUEST_IMAGE_VTABLE(kRecordArrayVtable, "RecordArray",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
                       0, "RecordArray::DeletingDestructor", kRecordArrayDeletingDestructorAt));

}  // namespace
}  // namespace components
