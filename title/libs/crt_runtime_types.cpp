/*
 * Answers the guest's questions about object types by walking the type records in guest memory.
 * From an object the path goes through its virtual table to the locator, and from there either to
 * the type record or to the class hierarchy that a cast searches. Types are matched by decorated
 * name as well as by address, since one type may have several records. Readable names are built on
 * the host, copied into guest memory and remembered in the record, under a lock.
 */
#include "title/libs/crt_runtime_types.h"
#include "title/libs/entries.h"

#include <mutex>
#include <string>
#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/trap.h"
#include "title/libs/crt_memory.h"
#include "title/libs/crt_string.h"

namespace crt {
namespace {

// The object must be nonzero and start with a virtual table pointer; nothing is checked here, so
// callers deal with null first.
Ptr<CompleteObjectLocator> LocatorOf(uint32_t object) {
  uint32_t vtable = memory::Load32(object);
  return memory::Load32(vtable - 4);
}

// The address of the complete object that holds the subobject at `object`.
uint32_t CompleteObject(uint32_t object) {
  Ptr<CompleteObjectLocator> locator = LocatorOf(object);
  uint32_t complete = object - locator->offset;
  // A nonzero displacement says how far below the subobject a further adjustment is stored, and
  // that value is subtracted too. Without one, a subobject at +8 whose locator offset is 8 leads
  // straight back to the object's start.
  if (uint32_t displacement = locator->constructorDisplacement)
    complete -= memory::Load32(object - displacement);
  return complete;
}

// Where a base described by `where` lies inside the complete object.
uint32_t BaseAddress(uint32_t complete, const MemberDisplacement& where) {
  uint32_t offset = uint32_t(where.member);
  if (where.vbtable >= 0) {
    uint32_t vbtable = memory::Load32(complete + uint32_t(where.vbtable));
    // The table entry is relative to the place of the table pointer, not to the object, so that
    // place is added as well. With member 0, vbtable 4 and an entry of 12, the base lies at 16.
    offset += memory::Load32(vbtable + uint32_t(where.vbtableSlot)) + uint32_t(where.vbtable);
  }
  return complete + offset;
}

bool SameType(X86Context& c, uint32_t a, uint32_t b) {
  if (a == b) return true;
  // A null record equals only another null one, and must not reach the name comparison, which
  // would read from address 8.
  if (!a || !b) return false;
  return Strcmp(c, a + kDecoratedNameOffset, b + kDecoratedNameOffset) == 0;
}

std::mutex g_nameMutex;  // the readable name is made once per record
constexpr size_t kNameLimit = 4096;

}  // namespace

uint32_t DynamicCast(X86Context& c, uint32_t object, int32_t vfDelta, uint32_t sourceType,
                     uint32_t targetType, uint32_t isReference) {
  if (!object) return 0;
  // The virtual table pointer sits vfDelta bytes into the subobject (0 for the title's casts).
  uint32_t complete = CompleteObject(object + uint32_t(vfDelta));
  Ptr<ClassHierarchyDescriptor> hierarchy = LocatorOf(object + uint32_t(vfDelta))->hierarchy;
  // The visibility and ambiguity flags are consulted only for hierarchies marked as having
  // multiple inheritance.
  const bool single = !(hierarchy->attributes & kMultipleInheritance);
  uint32_t result = 0;
  for (uint32_t i = 0; i < hierarchy->baseCount; ++i) {
    Ptr<BaseClassDescriptor> base = hierarchy->bases[i];
    if (!SameType(c, base->type, targetType)) continue;
    // With several bases, a target that is hidden or met twice cannot be reached.
    if (!single && (base->attributes & (kBaseNotVisible | kBaseAmbiguous))) continue;
    // The first acceptable match wins, so the order of the base list matters.
    result = BaseAddress(complete, base->where);
    break;
  }
  if (!result && isReference) runtime::Trap(&c, c.eip, "bad_cast: %08X is not of the target type", object);
  return result;
}
GUEST_ROUTINE(0x162571, DynamicCast, guest::Cdecl);

uint32_t TypeIdOfObject(X86Context& c, uint32_t object) {
  // This comes first because LocatorOf would read through the null pointer.
  if (!object) runtime::Trap(&c, c.eip, "bad_typeid: the type of a null object");
  return LocatorOf(object)->type;
}
GUEST_ROUTINE(0x16213E, TypeIdOfObject, guest::Cdecl);

uint32_t TypeInfoEquals(X86Context& c, uint32_t self, uint32_t other) {
  return SameType(c, self, other) ? 1 : 0;
}
GUEST_ROUTINE(0x161C40, TypeInfoEquals, guest::Thiscall);

uint32_t TypeInfoName(X86Context& c, uint32_t self) {
  // Held from the check to the store, so that two threads asking at once do not both allocate a
  // name.
  std::lock_guard lock(g_nameMutex);
  Ptr<TypeDescriptor> type = self;
  if (type->undecoratedName) return type->undecoratedName;
  std::string name = UndecorateTypeName(ReadText(c, self + kDecoratedNameOffset, kNameLimit));
  uint32_t text = Malloc(uint32_t(name.size() + 1));
  // The record stays unset when the allocation fails, so a later call tries again.
  if (!text) return 0;
  memory::CopyToGuest(text, name.c_str(), name.size() + 1);
  type->undecoratedName = text;
  return text;
}
GUEST_OVERRIDE(libs::kTypeInfoNameAt, TypeInfoName, guest::Thiscall);

std::string UndecorateTypeName(const std::string& decorated) {
  // ".?A" kind qualified-name "@@": the name's parts come innermost first, each ended by '@'.
  if (decorated.size() < 6 || decorated.compare(0, 3, ".?A") != 0 ||
      decorated.compare(decorated.size() - 2, 2, "@@") != 0)
    return decorated;
  std::string kind;
  size_t at = 4;
  switch (decorated[3]) {
    case 'V': kind = "class "; break;
    case 'U': kind = "struct "; break;
    case 'T': kind = "union "; break;
    case 'W':
      kind = "enum ";
      at = 5;  // the enum's underlying-type digit
      break;
    default: return decorated;
  }
  std::string body = decorated.substr(at, decorated.size() - 2 - at);
  if (body.find_first_of("?$") != std::string::npos) return decorated;  // templates and the like
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    size_t end = body.find('@', start);
    // For the last part end is npos, and substr cuts the oversized length to what is left.
    parts.push_back(body.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string name = kind;
  // Parts are joined from the back, outermost first: "Inner@Outer" gives "Outer::Inner".
  for (size_t i = parts.size(); i-- > 0;) {
    name += parts[i];
    if (i) name += "::";
  }
  return name;
}

}  // namespace crt
