// NpcType05's holding prop: the object the prop holds, kept through the prop's handle.

#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"

namespace characters {
namespace {

constexpr uint32_t kN5SeizePropHandle = 248;

}  // namespace

// The prop's handle points at the object, or is emptied by 0.
void NpcType05PropSetHeldObject(X86Context& c, uint32_t prop, uint32_t object) {
  kWorldHandleSet(c, prop + kN5SeizePropHandle, object);
}
GUEST_ROUTINE(0x11B1AA, NpcType05PropSetHeldObject, guest::Thiscall);

}  // namespace characters
