#pragma once
// The start-up of the session services, once before the first game session: the view object,
// the power descriptors' initial state, the session flags, the button-prompt tables, the HUD's
// resources, the world index, the front end, the save status, hero 0 and one tuning value.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// The view object lives here, made on the first start-up (bit 0 of the guard byte).
inline constexpr uint32_t kViewObjectGuard = 0x2C3E6C;
inline constexpr uint32_t kViewObjectStorage = 0x2C3130;
// Button-font character codes paired with pad-button masks, read by the text code and the HUD.
GUEST_DATA(kButtonGlyphPairsA, 0x2C4400, 16);
GUEST_DATA(kButtonGlyphPairsB, 0x2C4410, 16);
// A tuning value of the hero code, read from the text database at start-up.
GUEST_GLOBAL(uint16_t, HeroTuningValue, 0x1E0014);

void InitSessionServices(X86Context& c);
void ResetAllPowerDescriptors(X86Context& c);

}  // namespace session
