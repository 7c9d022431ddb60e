#pragma once
// OwnedObjectList, the list of components attached to a game object (what its slot 41
// hands out). The list owns its components: its destructor deletes every one of them.
// Walks use a cursor node, so a component may leave the list while it is being called.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace members {

inline constexpr uint32_t kOwnedObjectListVtable = 0x1BA04C;

struct OwnedObjectList {
  uint32_t vtable;  // +0
  uint32_t head;    // +4   link list; each node's value is a component (newest first)
  float factor;     // +8   1.0 when built and reset

  static uint32_t Construct(uint32_t self);                 // OwnedObjectList::OwnedObjectList
  static void Destroy(X86Context& c, uint32_t self);        // ~OwnedObjectList
  static void DeleteAll(X86Context& c, uint32_t self);
  static void Reset(uint32_t self);
  static uint8_t Add(X86Context& c, uint32_t self, uint32_t component);
  static uint32_t FindSameType(X86Context& c, uint32_t self, uint32_t object);
  static uint32_t FindByType(X86Context& c, uint32_t self, uint32_t type);
  static uint32_t GetAt(X86Context& c, uint32_t self, int32_t index);
  static uint32_t Count(X86Context& c, uint32_t self);
  static void ForEachSlot0(X86Context& c, uint32_t self);
  static uint8_t AnySlot1(X86Context& c, uint32_t self, uint32_t argument);
  static void ForEachSlot2(X86Context& c, uint32_t self, uint32_t argument);
  static void ForEachSlot4(X86Context& c, uint32_t self, uint32_t argument);
  static void ForEachSlot3(X86Context& c, uint32_t self, uint32_t argument);
};
static_assert(sizeof(OwnedObjectList) == 12 && offsetof(OwnedObjectList, head) == 4 &&
              offsetof(OwnedObjectList, factor) == 8);

// Builds the list in place as the owners' constructors do (no call).
void BuildOwnedObjectListInPlace(uint32_t self);

}  // namespace members
