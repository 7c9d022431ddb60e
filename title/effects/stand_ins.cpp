// Stand-ins for effect routines that other families call and no description gives: each leaves
// its callers on their "nothing done" path and says so in the log the first time it runs.

#include <cstdint>

#include "host/runtime/globals.h"
#include "host/runtime/stand_in.h"
#include "title/effects/entries.h"
#include "title/effects/particle_templates.h"

namespace effects {
namespace {

// The template the scene test answers: no colour and no size, held by no parameter slot and
// naming itself as every template does, so what its callers emit from it is never seen. (Its
// callers emit from whatever template they are given, so the test cannot answer none.)
constexpr uint32_t kUnseenTemplateOffset = 0xF8100;
constexpr DrawableDef UnseenTemplate() {
  DrawableDef d{};
  d.slot = -1;
  d.owner = guest::UnlocatedData(17, kUnseenTemplateOffset, sizeof(DrawableDef));
  return d;
}
GUEST_UNLOCATED_GLOBAL(DrawableDef, SceneTestUnseenTemplate, 17, kUnseenTemplateOffset, UnseenTemplate());

uint32_t PickEffectBySceneTest(uint32_t) { return SceneTestUnseenTemplate.kAddress; }
GUEST_STAND_IN(kPickEffectBySceneTestAt, PickEffectBySceneTest, guest::Cdecl);

}  // namespace
}  // namespace effects
