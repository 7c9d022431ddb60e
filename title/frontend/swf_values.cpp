/*
 * Keeps texts in two kinds of linked list in guest memory: a stack that works at its head, and a
 * list of name and value pairs that grows at its tail. For both, self is the address of one word
 * holding the first node, and zero there means empty, so that word must be zeroed before first
 * use. Texts are copied on the way in, so the nodes hold copies of their own, which are released
 * when an entry is popped or the list is cleared.
 */
#include "title/frontend/swf_values.h"

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {

// A zero head word is what the methods below read as an empty stack or an empty list. Returns
// self, as a constructor does.
uint32_t InitNullWord(uint32_t self) {
  memory::Store32(self, 0);
  return self;
}
GUEST_ROUTINE(kInitNullWordAt, InitNullWord, guest::Thiscall);

uint8_t SwfStringStackOps::Push(X86Context& c, uint32_t self, uint32_t text) {
  const uint32_t node = core::kAllocWithTagA(c, sizeof(SwfStringNode));
  if (node == 0) return 1;
  // The old head goes into the new node's next before the head word is replaced, which keeps the
  // older entries reachable.
  memory::Ref<SwfStringNode>(node) = {SwfCopyText(c, text), memory::Load32(self)};
  memory::Store32(self, node);
  return 1;
}
GUEST_ROUTINE(kSwfStackPushAt, SwfStringStackOps::Push, guest::Thiscall);

// On an empty stack, or for a node without text, destination is left untouched and the shared
// default's address comes back, so a caller must read through the returned address. Otherwise
// destination needs 128 bytes, as that much is zeroed.
uint32_t SwfStringStackOps::Pop(X86Context& c, uint32_t self, uint32_t destination) {
  const uint32_t node = memory::Load32(self);
  if (node == 0) return kSwfDefaultText;
  const SwfStringNode n = memory::Ref<SwfStringNode>(node);
  memory::Store32(self, n.next);
  if (n.text == 0) {
    core::kMemFreeUncounted(c, node);
    return kSwfDefaultText;
  }
  // A value longer than the buffer keeps what fits.
  memory::FillGuest(destination, 0, kSwfPopBufferBytes);
  // At most 127 characters are read, which leaves a byte for the end mark: a 200-character text
  // comes back as its first 127.
  memory::WriteGuestCString(destination, memory::ReadGuestCString(n.text, kSwfPopBufferBytes - 1), kSwfPopBufferBytes);
  core::kMemFreeUncounted(c, n.text);
  core::kMemFreeUncounted(c, node);
  return destination;
}
GUEST_ROUTINE(kSwfStackPopAt, SwfStringStackOps::Pop, guest::Thiscall);

void SwfStringStackOps::Clear(X86Context& c, uint32_t self) {
  for (uint32_t node = memory::Load32(self); node != 0;) {
    // The node is copied because its next is still needed after it has been freed.
    const SwfStringNode n = memory::Ref<SwfStringNode>(node);
    core::kMemFreeUncounted(c, n.text);
    core::kMemFreeUncounted(c, node);
    node = n.next;
  }
  memory::Store32(self, 0);
}
GUEST_ROUTINE(kSwfStackClearAt, SwfStringStackOps::Clear, guest::Thiscall);

uint32_t SwfVariableListOps::Find(uint32_t self, uint32_t name) {
  for (uint32_t node = memory::Load32(self); node != 0; node = memory::Ref<SwfVariableNode>(node).next) {
    const uint32_t own = memory::Ref<SwfVariableNode>(node).name;
    if (own != 0 && SwfCompareNoCase(own, name) == 0) return node;
  }
  return 0;
}
GUEST_ROUTINE(kSwfVariablesFindAt, SwfVariableListOps::Find, guest::Thiscall);

// Gives the address of the node's own text, not a copy: a later Set of that name may replace the
// buffer, and Clear frees it.
uint32_t SwfVariableListOps::Get(uint32_t self, uint32_t name) {
  const uint32_t node = Find(self, name);
  return node != 0 ? memory::Ref<SwfVariableNode>(node).value : 0;
}
GUEST_ROUTINE(kSwfVariablesGetAt, SwfVariableListOps::Get, guest::Thiscall);

uint32_t SwfVariableListOps::NewEntry(X86Context& c, uint32_t, uint32_t name, uint32_t value) {
  const uint32_t node = core::kAllocWithTagA(c, sizeof(SwfVariableNode));
  if (node == 0) return 0;
  memory::Ref<SwfVariableNode>(node) = {0, 0, 0};
  memory::Ref<SwfVariableNode>(node).name = SwfCopyText(c, name);
  memory::Ref<SwfVariableNode>(node).value = SwfCopyText(c, value);
  return node;
}
GUEST_ROUTINE(kSwfVariablesNewEntryAt, SwfVariableListOps::NewEntry, guest::Thiscall);

void SwfVariableListOps::Set(X86Context& c, uint32_t self, uint32_t name, uint32_t value) {
  if (memory::Load32(self) == 0) {
    memory::Store32(self, NewEntry(c, self, name, value));
    return;
  }
  const uint32_t found = Find(self, name);
  if (found != 0) {
    // Takes the address of the field, so that a new buffer can be stored there. The name keeps the
    // spelling it was first set with.
    SwfAssignText(c, found + offsetof(SwfVariableNode, value), value);
    return;
  }
  const uint32_t node = NewEntry(c, self, name, value);
  if (node == 0) return;
  uint32_t last = memory::Load32(self);
  while (memory::Ref<SwfVariableNode>(last).next != 0) last = memory::Ref<SwfVariableNode>(last).next;
  memory::Ref<SwfVariableNode>(last).next = node;
}
GUEST_ROUTINE(kSwfVariablesSetAt, SwfVariableListOps::Set, guest::Thiscall);

void SwfVariableListOps::Clear(X86Context& c, uint32_t self) {
  for (uint32_t node = memory::Load32(self); node != 0;) {
    const uint32_t next = memory::Ref<SwfVariableNode>(node).next;
    SwfFreeText(c, node + offsetof(SwfVariableNode, name));
    SwfFreeText(c, node + offsetof(SwfVariableNode, value));
    core::kMemFreeUncounted(c, node);
    node = next;
  }
  memory::Store32(self, 0);
}
GUEST_ROUTINE(kSwfVariablesClearAt, SwfVariableListOps::Clear, guest::Thiscall);

}  // namespace frontend
