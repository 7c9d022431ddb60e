// ListedWorldObject's mode: setting it (with its state bit and sounds), and saving, loading and
// setting it through the checked form.

#include "title/world/listed_world_object.h"

#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"

namespace world {
namespace {

using guest::Thiscall;

}  // namespace

// Nothing compares the new mode with the old one, so setting 2 twice plays the one-shot sound
// twice. The state mask is 64 bits wide and the flag sits in its high half: a high half of 0x20F
// becomes 0xF for mode 2, and 0x10 becomes 0x210 for other modes.
void ListedWorldObject::SetObjectMode(X86Context& c, uint32_t self, int32_t mode) {
  ListedWorldObject& o = memory::Ref<ListedWorldObject>(self);
  o.mode = mode;
  const uint64_t mask = core::kGetStateMask(c, self);
  if (mode != 2) {
    core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 0x200);
    return;
  }
  core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) & ~0x200u);
  if (o.soundsEnabled == 0) return;
  if (o.modeItem != 0) {
    const math::Vec3f p = WorldPosition(c, self);
    audio::kPlaySoundAtAt6C759(c, o.modeItem, p.x, p.y, p.z, 1.0f);
  }
  if (o.loopHandle != -1) {
    script::kStopSound(c, o.loopHandle);
    // Back to -1 so that a repeated mode 2 does not stop the same handle again.
    o.loopHandle = -1;
  }
}
GUEST_ROUTINE(0xFA3DE, ListedWorldObject::SetObjectMode, Thiscall);

uint32_t ListedWorldObject::WriteMode(uint32_t self, uint32_t out) {
  memory::Store32(out, uint32_t(memory::Ref<ListedWorldObject>(self).mode));
  return 4;
}
GUEST_ROUTINE(0xF9FEC, ListedWorldObject::WriteMode, Thiscall);

uint32_t ListedWorldObject::ReadMode(X86Context& c, uint32_t self, uint32_t in) {
  // Loading takes the full path, so a saved 2 also clears the bit and plays the sound.
  SetObjectMode(c, self, int32_t(memory::Load32(in)));
  return 4;
}
GUEST_ROUTINE(0xFF6D3, ListedWorldObject::ReadMode, Thiscall);

void ListedWorldObject::SetModeChecked(X86Context& c, uint32_t self, int32_t mode) {
  // The unsigned cast rejects negatives too: -1 becomes 0xFFFFFFFF, above 2.
  if (uint32_t(mode) <= 2) SetObjectMode(c, self, mode);
}
GUEST_ROUTINE(0xFF6EE, ListedWorldObject::SetModeChecked, Thiscall);

}  // namespace world
