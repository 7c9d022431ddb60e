// The colour offsets a flat-coloured model draw starts from: a caller's four offsets copied
// as they are into colour B, and the fill colour and colour A cleared with the lights turned
// off, so that the next draw shows the offsets alone until the draw settings are loaded again.

#include "host/runtime/memory.h"
#include "title/core/lighting.h"

namespace core {

// Unlike SetDrawColourOffsets, the offsets are not added to the settings' colour B.
void CopyDrawColourOffsets(uint32_t record) {
  for (uint32_t k = 0; k < 4; ++k) ColourState().colourB[k] = int16_t(memory::Load16(record + 2 * k));
}
GUEST_ROUTINE(0x50C0B, CopyDrawColourOffsets, guest::Cdecl);

void ResetDrawColourState() {
  DrawColourState& d = ColourState();
  for (uint32_t k = 0; k < 4; ++k) {
    d.fill[k] = 0;
    d.colourA[k] = 0;
  }
  LightsOff = 1;
}
GUEST_ROUTINE(0x50C3A, ResetDrawColourState, guest::Cdecl);

}  // namespace core
