#pragma once
// The title's text library: zero-ended UTF-16 strings (its visible text) and 8-bit
// strings (its internal names): copies, joins, lengths, comparisons, conversions, and the
// formatter that writes UTF-16 text from a format with a fixed set of directives.
//
// No routine checks the room in its destination; the callers provide it.

#include <cstdint>

#include "host/runtime/bind.h"

namespace mainloop {

// Format strings of the image handed to sprintf for 'd', 's' and 'f'.
inline constexpr uint32_t kFormatIntegerText = 0x1B4820;
inline constexpr uint32_t kFormatStringText = 0x1B7DE0;
inline constexpr uint32_t kFormatFloatText = 0x1B7DD8;

void WStrCopy(uint32_t dst, uint32_t src);
void WStrCopyBounded(uint32_t dst, uint32_t src, int32_t n);
void WStrAppend(uint32_t dst, uint32_t src);
void WStrAppendNarrow(uint32_t dst, uint32_t src);
uint32_t WStrLength(uint32_t s);
uint32_t WStrFindChar(uint32_t s, uint32_t unit);
int32_t WStrCompare(uint32_t a, uint32_t b);
int32_t WStrCompareNarrow(uint32_t a, uint32_t b);
void NarrowToWide(uint32_t dst, uint32_t src);
void WStrToNarrow(uint32_t dst, uint32_t src);
void FormatTextV(X86Context& c, uint32_t dst, uint32_t format);
void FormatWideText(X86Context& c, uint32_t dst, uint32_t format);

}  // namespace mainloop
