#pragma once
// Definition records that make characters of their own: static texts, text fields, buttons
// and the title's bitmap record.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace frontend {

// A text record's 16-bit height to stage units; stands in for the image's value.
GUEST_STAND_IN_VALUE(float, kSwfTextHeightScale, 30, 0xA000, 0.05f);

void SwfDefineText(X86Context& c, uint32_t movie, uint8_t withAlpha);
uint32_t SwfReadTextRecord(X86Context& c, uint32_t movie, uint32_t glyphBits, uint32_t advanceBits, uint8_t withAlpha);
void SwfDefineEditText(X86Context& c, uint32_t movie);
void SwfDefineBitmap(X86Context& c, uint32_t movie);
void SwfDefineButton(X86Context& c, uint32_t movie);
void SwfDefineButton2(X86Context& c, uint32_t movie);
uint32_t SwfReadButtonRecord(X86Context& c, uint32_t movie, uint8_t withColorTransform);
void SwfDefineButtonCxform(X86Context& c, uint32_t movie);

}  // namespace frontend
