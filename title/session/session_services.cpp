#include "title/session/session_services.h"

#include "host/runtime/memory.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace session {

// The presentation scales the gamma exponent by this; the session keeps it at one.
float GammaFactor() { return 1.0f; }
GUEST_ROUTINE(platform::kGammaFactorAt, GammaFactor, guest::Cdecl);

// A new effect takes the place of the one that runs.
void StartScreenEffect(float a, float b, float c) {
  memory::Ref<ScreenEffect>(kCurrentScreenEffect) = {a, b, c, 1};
}
GUEST_ROUTINE(script::kStartScreenEffectAt, StartScreenEffect, guest::Cdecl);

// The menu scene's presentation keeps its own words; the session has nothing to add on
// either side of it.
void PresentationEnter(uint32_t sessionWord) { (void)sessionWord; }
GUEST_ROUTINE(script::kPresentationEnterAt, PresentationEnter, guest::Cdecl);

void PresentationLeave(uint32_t sessionWord) { (void)sessionWord; }
GUEST_ROUTINE(script::kPresentationLeaveAt, PresentationLeave, guest::Cdecl);

}  // namespace session
