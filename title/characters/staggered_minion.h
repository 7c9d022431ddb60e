#pragma once
// StaggeredMinion, a character the level releases one at a time: queued minions share one
// release counter, and the one whose count brings it to ten is let go. Until its AI settles it
// passes through the arena machines. Its death script's name stands in for the game's own.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/members/character.h"

namespace characters {

struct StaggeredMinion {
  members::Character base;     // +0
  uint8_t passThrough;         // +1144
  uint8_t queued;              // +1145
  uint8_t deathScriptStarted;  // +1146
  uint8_t pad1147;
  uint32_t link;               // +1148 ObjectHandle

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                            uint32_t properties);  // StaggeredMinion::StaggeredMinion
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint8_t IgnoresContact(X86Context& c, uint32_t self, uint32_t other);
  static void UpdateFrame(X86Context& c, uint32_t self);
  static void ReleaseStep(X86Context& c, uint32_t self);
};
static_assert(sizeof(StaggeredMinion) == 1152);
static_assert(offsetof(StaggeredMinion, passThrough) == 1144 && offsetof(StaggeredMinion, link) == 1148);

uint32_t StaggeredMinionVtable();

// Shared by every queued minion, in the order the objects update.
GUEST_UNLOCATED_GLOBAL(int32_t, MinionReleaseCounter, 24, 0x32000, 0);
GUEST_STAND_IN_TEXT(kMinionDeathScript, 24, 0x32010, "minion_death");
// The arena machine's type name, as the type-name factory knows it.
inline constexpr uint32_t kMinionArenaMachineName = 0x1C462C;

inline constexpr uint32_t kMinionEntry(uint32_t k) { return dispatch::TitleEntry(24, 0x190 + k); }

}  // namespace characters
