/*
 * Measures, copies, frees and replaces zero-terminated texts in guest memory, treating a null
 * address and an empty text alike. An owning field holds 0 or the address of its own block.
 */
#include "title/frontend/swf_texts.h"

#include "host/runtime/memory.h"
#include "title/core/guest_text.h"
#include "title/core/entries.h"

namespace frontend {

uint32_t SwfTextLength(uint32_t text) { return core::GuestStrlen(text); }

bool SwfTextEmpty(uint32_t text) { return text == 0 || memory::Load8(text) == 0; }

// A result of 0 means either an empty source or a failed allocation.
uint32_t SwfCopyText(X86Context& c, uint32_t text) {
  if (SwfTextEmpty(text)) return 0;
  const uint32_t length = SwfTextLength(text);
  const uint32_t copy = core::kAllocWithTagB(c, length + 1);
  if (copy == 0) return 0;
  memory::MoveInGuest(copy, text, uint64_t(length) + 1);
  return copy;
}

void SwfFreeText(X86Context& c, uint32_t field) {
  core::kMemFreeUncounted(c, memory::Load32(field));
  memory::Store32(field, 0);
}

bool SwfAssignText(X86Context& c, uint32_t field, uint32_t text) {
  const uint32_t held = memory::Load32(field);
  if (SwfTextEmpty(text)) {
    if (held) SwfFreeText(c, field);
    return true;
  }
  const uint32_t length = SwfTextLength(text);
  // The block's room is judged by the text it holds now: "Menu" may overwrite "Options", but
  // "Start" then needs a new block, since only 4 characters are measured.
  if (held != 0 && SwfTextLength(held) >= length) {
    memory::MoveInGuest(held, text, uint64_t(length) + 1);
    return true;
  }
  if (held) SwfFreeText(c, field);
  const uint32_t copy = core::kAllocWithTagB(c, length + 1);
  // The old text is already gone here, so a failure leaves the field at 0.
  if (copy == 0) return false;
  memory::MoveInGuest(copy, text, uint64_t(length) + 1);
  memory::Store32(field, copy);
  return true;
}

int SwfCompareNoCase(uint32_t a, uint32_t b) { return core::GuestStricmp(a, b); }
int SwfCompare(uint32_t a, uint32_t b) { return core::GuestStrcmp(a, b); }

}  // namespace frontend
