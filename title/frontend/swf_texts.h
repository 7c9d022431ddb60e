#pragma once
// The front end's allocations and private text copies. Records and nodes come from the
// uncounted allocator's first tag, texts from its second; both are given back uncounted.
// A text a record holds is a private copy of length + 1 bytes, and an empty text is held as
// null.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/entries.h"

namespace frontend {

// Length of a guest text (the C runtime's strlen).
uint32_t SwfTextLength(uint32_t text);
// True for null and for a text whose first character is 0.
bool SwfTextEmpty(uint32_t text);
// A private copy of the text, or null for a null or empty text or when no memory is left.
uint32_t SwfCopyText(X86Context& c, uint32_t text);
// Frees the text held in the word at `field` and clears the word.
void SwfFreeText(X86Context& c, uint32_t field);
// The setter rule: the word at `field` takes a copy of `text`, reusing its buffer when the
// held text is at least as long; a null or empty text frees it. False when no memory was left
// (the word is then null).
bool SwfAssignText(X86Context& c, uint32_t field, uint32_t text);
// stricmp and strcmp of two guest texts.
int SwfCompareNoCase(uint32_t a, uint32_t b);
int SwfCompare(uint32_t a, uint32_t b);

}  // namespace frontend
