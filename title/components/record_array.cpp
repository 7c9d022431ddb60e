/*
 * Keeps fixed-size records in a growable guest-memory array and embeds that array in a component
 * attached to an owner. AttachModelRecordComponent finds the owner's component or builds one, then
 * PushBack copies the record in, going through Grow and SetCapacity when the array is full. The
 * array owns its storage, and the component's Destroy releases it before tearing down the
 * registered-object base. AttachNodePairTrails stands apart: it turns numbered definition entries
 * into fixed-trail attachments.
 */
#include "title/components/record_array.h"

#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kRecordArraySetCapacityAt, Thiscall, void(uint32_t self, int32_t n)> kRecordsSetCapacity;
constexpr Entry<kRecordArrayConstructAt, Thiscall, uint32_t(uint32_t self, int32_t capacity)> kRecordsConstruct;
constexpr Entry<kRecordArrayDestroyAt, Thiscall, void(uint32_t self)> kRecordsDestroy;
constexpr Entry<kAttachFixedTrailComponentAt, Cdecl, bool(uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3)>
    kRecordsAttachFixedTrail;

constexpr uint32_t kRecordsDoublingLimit = 1000;
constexpr uint32_t kRecordsLateStep = 500;

RecordArray& Records(uint32_t self) { return memory::Ref<RecordArray>(self); }

// The tag of the array's storage, the image's.
constexpr uint32_t kRecordArrayTag = 0x1B59DC;

// Declared ahead because the vtable binding below names it before its body.
uint32_t ModelRecordDelete(X86Context& c, uint32_t self, uint32_t flags);
// The list's draw walk reaches the component's own draw through slot 0.
GUEST_VIRTUAL(kModelRecordComponentVtable, kModelRecordDrawSlot, ModelRecordComponent::Draw, Thiscall);
GUEST_VIRTUAL(kModelRecordComponentVtable, kDeletingDestructorSlot, ModelRecordDelete, Thiscall);
uint32_t ModelRecordDelete(X86Context& c, uint32_t self, uint32_t flags) {
  ModelRecordComponent::Destroy(c, self);
  // Bit 0 asks for the memory to be freed too; without it the component is only torn down in
  // place. This pairs with the kOperatorNew in AttachModelRecordComponent.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

}  // namespace

// EntryArray::EntryArray: storage for `capacity` records, no records, growth step 0.
uint32_t RecordArray::Construct(X86Context& c, uint32_t self, int32_t capacity) {
  RecordArray& r = Records(self);
  r.count = 0;
  r.growStep = 0;
  r.capacity = capacity;
  r.vtable = kRecordArrayVtable;
  const uint32_t data = core::kAllocWithTag(c, uint32_t(capacity) * kRecordSize, kRecordArrayTag);
  // The result is stored untested; PushBack checks data before it copies anything.
  Records(self).data = data;
  return self;
}
GUEST_ROUTINE(kRecordArrayConstructAt, RecordArray::Construct, Thiscall);

// EntryArray::~EntryArray.
void RecordArray::Destroy(X86Context& c, uint32_t self) {
  Records(self).vtable = kRecordArrayVtable;
  // Only the storage goes. The data, count and capacity fields keep their old values, so the array
  // must not be used or destroyed again without a new Construct.
  core::kMemFreeUncounted(c, Records(self).data);
}
GUEST_ROUTINE(kRecordArrayDestroyAt, RecordArray::Destroy, Thiscall);

uint32_t RecordArray::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // The array object itself goes back through the same free call as its storage, not through
  // kOperatorDelete.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kRecordArrayDeletingDestructorAt, RecordArray::DeletingDestructor, Thiscall);

// EntryArray::SetCapacity: the storage moved or resized to n records; a smaller capacity cuts
// the count down to it, a larger one keeps it.
void RecordArray::SetCapacity(X86Context& c, uint32_t self, int32_t n) {
  Records(self).capacity = n;
  const uint32_t data = core::kMemRealloc(c, Records(self).data, uint32_t(n) * kRecordSize);
  RecordArray& r = Records(self);
  r.data = data;
  // With five records and n = 3 the count becomes 3, and the last two are dropped with no
  // per-record cleanup.
  if (r.count > n) r.count = n;
}
GUEST_ROUTINE(kRecordArraySetCapacityAt, RecordArray::SetCapacity, Thiscall);

// Only chooses the next capacity and leaves the resize to SetCapacity. A non-zero growStep takes
// precedence; otherwise the capacity doubles below 1000 and then rises by 500, as in 512, 1024,
// 1524. Zero is raised to 1, since doubling it would never grow.
void RecordArray::Grow(X86Context& c, uint32_t self) {
  const RecordArray& r = Records(self);
  int32_t next;
  if (r.growStep) next = r.capacity + r.growStep;
  else if (uint32_t(r.capacity) < kRecordsDoublingLimit) next = r.capacity == 0 ? 1 : r.capacity * 2;
  else next = r.capacity + int32_t(kRecordsLateStep);
  kRecordsSetCapacity(c, self, next);
}
GUEST_ROUTINE(kRecordArrayGrowAt, RecordArray::Grow, Thiscall);

// Copies kRecordSize bytes, so the array does not refer to the caller's record afterwards. The
// record must not lie in this array's own storage, because Grow can move that before the copy.
void RecordArray::PushBack(X86Context& c, uint32_t self, uint32_t record) {
  if (Records(self).count == Records(self).capacity) Grow(c, self);
  const RecordArray& r = Records(self);
  if (!r.data || r.count >= r.capacity) return;  // no storage to be had: the record is dropped
  memory::MoveInGuest(r.data + uint32_t(r.count) * kRecordSize, record, kRecordSize);
  Records(self).count = r.count + 1;
}
GUEST_ROUTINE(kRecordArrayPushBackAt, RecordArray::PushBack, Thiscall);

uint32_t ModelRecordComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  kRegisteredObjectConstruct(c, self, owner);
  memory::Store32(self, kModelRecordComponentVtable);
  // Capacity 1 lets the first record fit without a resize; the second doubles the storage to two.
  kRecordsConstruct(c, self + offsetof(ModelRecordComponent, records), 1);
  return self;
}
GUEST_ROUTINE(kModelRecordConstructAt, ModelRecordComponent::Construct, Thiscall);

void ModelRecordComponent::Destroy(X86Context& c, uint32_t self) {
  // Undoes Construct in reverse: the array goes first, while the base object is still intact.
  memory::Store32(self, kModelRecordComponentVtable);
  kRecordsDestroy(c, self + offsetof(ModelRecordComponent, records));
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kModelRecordDestroyAt, ModelRecordComponent::Destroy, Thiscall);

// Returns true only when a new component was attached. False covers both a record handed to an
// existing component and a failed attachment, so callers cannot read it as failure alone.
bool AttachModelRecordComponent(X86Context& c, uint32_t owner, uint32_t record) {
  if (const uint32_t found = FindComponent(c, owner, kModelRecordComponentType)) {
    RecordArray::PushBack(c, found + offsetof(ModelRecordComponent, records), record);
    return false;
  }
  const uint32_t at = core::kOperatorNew(c, sizeof(ModelRecordComponent));
  if (!at) return false;
  ModelRecordComponent::Construct(c, at, owner);
  // The list must accept the component before the record is pushed. On refusal the component is
  // deleted here, as nothing else holds it.
  if (!kOwnedObjectListAdd(c, ComponentListOf(c, owner), at)) {
    DeleteComponent(c, at);
    return false;
  }
  RecordArray::PushBack(c, at + offsetof(ModelRecordComponent, records), record);
  return true;
}
GUEST_ROUTINE(kAttachModelRecordComponentAt, AttachModelRecordComponent, Cdecl);

// The definition numbers 1 and 2, 3 and 4 ... name up to four node pairs; the first missing
// number ends the list.
void AttachNodePairTrails(X86Context& c, uint32_t object, uint32_t value, uint32_t key) {
  // Pass k reads numbers 2k - 1 and 2k, so k = 3 reads 5 and 6. If 5 exists but 6 does not, the
  // third pair is skipped and the first two stay attached.
  for (int32_t k = 1; k <= 4; ++k) {
    const int32_t first = kLookupDefinitionNumber(c, object, 2 * k - 1, key);
    // A negative result means missing, so node 0 is a valid entry.
    if (first < 0) return;
    const int32_t second = kLookupDefinitionNumber(c, object, 2 * k, key);
    if (second < 0) return;
    // The result is ignored: a trail that fails to attach does not stop the later pairs.
    kRecordsAttachFixedTrail(c, object, value, uint32_t(first), uint32_t(second));
  }
}
GUEST_ROUTINE(kAttachNodePairTrailsAt, AttachNodePairTrails, Cdecl);

}  // namespace components
