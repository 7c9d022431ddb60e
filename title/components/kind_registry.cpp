/*
 * Keeps one shared property record per kind, read from the text database the first time that kind
 * is needed, and gives each kind object a private copy. GetKindRegistry makes the table of shared
 * records on demand, CreateKindInstanceRecord fills and copies them, and KindObject::Construct
 * ties a copy to its object. The base class's table operations close the file; its destructor
 * frees the copy and never the shared record.
 */
#include "title/components/kind_registry.h"

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The three keys are used below as table, row and column.
constexpr Entry<0x45340, Cdecl, float(uint32_t key1, uint32_t key2, uint32_t key3)> kKindGetFloatByKeys;
constexpr uint32_t kTextDatabaseRowCountSlot = 19;
constexpr uint32_t kTextDatabaseRowSlot = 23;

// Reads the database's virtual table afresh: the first load gives the table, the second the
// routine in the slot.
uint32_t TextDatabaseSlot(uint32_t db, uint32_t slot) { return memory::Load32(memory::Load32(db) + 4 * slot); }

// Fills a record from the kind's row, or with defaults when the table is too short. With 40 rows,
// kind 39 reads the last row, while kind 40 gets the default speed and zero spread and damage.
void FillKindProperties(X86Context& c, uint32_t record, int32_t kind) {
  Ptr<KindProperties> p = record;
  p->kind = kind;
  // A negative kind would read row 0, although the record keeps the number as given.
  uint32_t row = kind < 0 ? 0 : uint32_t(kind);
  guest::StackFrame frame(c);
  uint32_t key = frame.Alloc(8);
  script::kKeyedLookupSingletonLookup(c, key, kKindTableKey);
  uint32_t db = core::kTextDatabaseInstance(c);
  uint32_t rows = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, TextDatabaseSlot(db, kTextDatabaseRowCountSlot), db, key);
  if (row < rows) {
    script::kKeyedLookupSingletonLookup(c, key, kKindTableKey);
    db = core::kTextDatabaseInstance(c);
    uint32_t rowKey = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
        c, TextDatabaseSlot(db, kTextDatabaseRowSlot), db, key, row);
    p->speed = kKindGetFloatByKeys(c, kKindTableKey, rowKey, kKindSpeedKey);
    p->spread = kKindGetFloatByKeys(c, kKindTableKey, rowKey, kKindSpreadKey);
    p->damage = kKindGetFloatByKeys(c, kKindTableKey, rowKey, kKindDamageKey);
  } else {
    p->speed = kKindDefaultSpeed();
    p->spread = 0.0f;
    p->damage = 0.0f;
  }
  // Not read from the table, so it is 0 on either path.
  p->extra = 0.0f;
}

}  // namespace

// Returns 0 when the allocation fails. The pointer then stays 0, and the next call tries again.
uint32_t GetKindRegistry(X86Context& c) {
  if (!KindRegistryPointer.Get()) {
    uint32_t r = core::kAllocWithTagA(c, sizeof(KindRegistry));
    // The words must start at 0, since a nonzero word counts as a record already read.
    if (r)
      for (uint32_t i = 0; i < kKindCount; ++i) memory::Store32(r + 4 * i, 0);
    KindRegistryPointer = r;
  }
  return KindRegistryPointer.Get();
}
GUEST_ROUTINE(0xEE9A2, GetKindRegistry, guest::Cdecl);

// Returns a new record that belongs to the caller, or 0 for a kind out of range or a failed
// allocation.
uint32_t CreateKindInstanceRecord(X86Context& c, uint32_t registry, int32_t kind) {
  // Callers pass 0..58 only; the shared word of any other number would lie outside the table.
  if (kind < 0 || kind >= int32_t(kKindCount)) return 0;
  uint32_t slot = registry + 4 * uint32_t(kind);
  if (!memory::Load32(slot)) {
    uint32_t shared = core::kAllocWithTagA(c, sizeof(KindProperties));
    // The slot is still 0 here, so a later call can try again. It is set only once the record is
    // filled.
    if (!shared) return 0;
    FillKindProperties(c, shared, kind);
    memory::Store32(slot, shared);
  }
  uint32_t copy = core::kAllocWithTagA(c, sizeof(KindProperties));
  // The shared record stays in its slot, ready for the next request.
  if (!copy) return 0;
  // Copied by value, so an object may change its properties without touching others of its kind.
  memory::Ref<KindProperties>(copy) = memory::Ref<KindProperties>(memory::Load32(slot));
  return copy;
}
GUEST_ROUTINE(0xEE9CF, CreateKindInstanceRecord, guest::Thiscall);

// Sets up the part common to all kind objects. The kind number is not kept in the object itself,
// only in its property copy.
uint32_t KindObject::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t kind) {
  Ptr<KindObject> k = self;
  k->vtable = kKindObjectVtable;
  k->owner = owner;
  k->flags = 0;
  k->rate = 1.0f;
  // Without a registry the object has no property copy, as when the copy's allocation fails.
  uint32_t registry = GetKindRegistry(c);
  k->properties = registry ? CreateKindInstanceRecord(c, registry, kind) : 0;
  return self;
}
GUEST_ROUTINE(0xEFA7F, KindObject::Construct, guest::Thiscall);

void KindObject::DestroyBase(X86Context& c, uint32_t self) {
  // Puts the base table back, so that a virtual call from here on reaches the base operations and
  // not those of a class already torn down.
  memory::Store32(self, kKindObjectVtable);
  core::kMemFreeUncounted(c, memory::Load32(self + offsetof(KindObject, properties)));
}

}  // namespace components

namespace components {

// The base kind's table, which a kind without a class of its own keeps: the operations the effect
// object calls on its kind, each popping its arguments. The destructor frees the base record;
// the base starts, steps, draws, ends and hits with nothing (the step, frame and impact slots
// stand in: their routines lie at places of the image nothing names).
GUEST_IMAGE_VTABLE(
    kKindObjectVtable, "KindObject",
    guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(0, "KindObject slot 0 (deleting destructor)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position, uint32_t direction, uint32_t delay)>(
        1, "KindObject slot 1 (start)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position, uint32_t direction)>(2,
                                                                                          "KindObject slot 2 (step)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position, uint32_t velocity)>(3,
                                                                                         "KindObject slot 3 (frame)"),
    guest::Slot<guest::Thiscall, void(uint32_t self, uint32_t position, uint32_t velocity)>(
        4, "KindObject slot 4 (impact)"),
    guest::Slot<guest::Thiscall,
                void(uint32_t self, uint32_t attacker, uint32_t target, uint32_t amount, uint32_t stop)>(
        5, "KindObject slot 5 (hit)"));

// The unused parameters still count: a Thiscall routine pops its own stack arguments, here two
// words or 8 bytes, and a different number would leave the caller's stack pointer off.
void KindObjectStepNothing(uint32_t, uint32_t, uint32_t) {}
void KindObjectFrameNothing(uint32_t, uint32_t, uint32_t) {}
void KindObjectImpactNothing(uint32_t, uint32_t, uint32_t) {}
GUEST_STAND_IN_VIRTUAL(kKindObjectVtable, 2, KindObjectStepNothing, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kKindObjectVtable, 3, KindObjectFrameNothing, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kKindObjectVtable, 4, KindObjectImpactNothing, guest::Thiscall);

uint32_t KindObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  KindObject::DestroyBase(c, self);
  // Bit 0 asks for the object's own memory to be freed too; without it only the property copy
  // goes. The returned address is then just a number to the caller.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_VIRTUAL(kKindObjectVtable, 0, KindObjectDeletingDestructor, guest::Thiscall);

// Three words to pop, 12 bytes, one more than the step, frame and impact operations.
void KindObjectStartNothing(uint32_t, uint32_t, uint32_t, uint32_t) {}
GUEST_VIRTUAL(kKindObjectVtable, 1, KindObjectStartNothing, guest::Thiscall);

// Four words to pop, 16 bytes, matching the signature of slot 5.
void KindObjectHitNothing(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
GUEST_VIRTUAL(kKindObjectVtable, 5, KindObjectHitNothing, guest::Thiscall);

}  // namespace components
