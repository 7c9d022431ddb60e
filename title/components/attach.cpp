#include "title/components/attach.h"
#include "title/components/entries.h"

namespace components {

uint32_t ComponentListOf(X86Context& c, uint32_t owner) {
  uint32_t vtable = memory::Load32(owner);
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(
      c, memory::Load32(vtable + 4 * kGetComponentListSlot), owner);
}

uint32_t FindComponent(X86Context& c, uint32_t owner, uint32_t typeId) {
  return kFindByType(c, ComponentListOf(c, owner), typeId);
}

void DeleteComponent(X86Context& c, uint32_t component) {
  uint32_t vtable = memory::Load32(component);
  guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, memory::Load32(vtable + 4 * kDeletingDestructorSlot), component, 1u);
}

bool AddOrDelete(X86Context& c, uint32_t owner, uint32_t component) {
  if (kOwnedObjectListAdd(c, ComponentListOf(c, owner), component)) return true;
  DeleteComponent(c, component);
  return false;
}

}  // namespace components
