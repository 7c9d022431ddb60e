// Stand-ins for world-object routines that other families call and whose bodies are not known
// here: each leaves its callers on their "nothing done" path and says so in the log the first
// time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/core/entries.h"
#include "title/world/animated_sound_object.h"
#include "title/world/entries.h"

namespace world {
namespace {

// The world object's contact entry: the touch changes nothing.
void WorldObjectTouch(uint32_t, float, uint32_t) {}
GUEST_STAND_IN(kWorldObjectTouchAt, WorldObjectTouch, guest::Thiscall);

// The sound of the effect ids: none is played.
void PlayGlobalTargetSound(int32_t) {}
GUEST_STAND_IN(kPlayGlobalTargetSoundAt, PlayGlobalTargetSound, guest::Cdecl);

// The burst object an arena cell builds: no burst lives. Its caller keeps nothing of the block it
// allocated for the object and never frees it, so the block is given back here; the answer is no
// object.
uint32_t GridCellBurstConstruct(X86Context& c, uint32_t self, float, float, float, float, float, float, float) {
  core::kOperatorDelete(c, self);
  return 0;
}
GUEST_STAND_IN(kGridCellBurstConstructAt, GridCellBurstConstruct, guest::Thiscall);

}  // namespace
}  // namespace world
