#pragma once
// The guard: blocks hits from in front of a guarding character, answers each with a block
// animation and turns projectiles back. The guard-mode tests and the owner fields that the
// guard and its companion components share live here too.

#include <cstddef>
#include <cstdint>

#include "host/runtime/memory.h"
#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct GuardComponent {
  RegisteredObject base;
  uint8_t flags;  // +0x0C bit 0 active, bits 1-2 last block animation, bits 3-4 last deflection zone
  uint8_t pad0D[3];
  int32_t timer;       // +0x10 19 after a handled hit, less one per update
  uint32_t items[5];   // +0x14 animation items; 1 to 3 are the block animations

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
  static void OnDamageEvent(X86Context& c, uint32_t self, uint32_t event);
};
static_assert(sizeof(GuardComponent) == 40 && offsetof(GuardComponent, timer) == 0x10 &&
              offsetof(GuardComponent, items) == 0x14);

// Owner fields the guard components read.
inline constexpr uint32_t kGuardOwnerAnimation = 164;    // AnimationPlayer
inline constexpr uint32_t kGuardOwnerRecord = 608;       // record pointer: pack name first, flinch animation +52
inline constexpr uint32_t kGuardOwnerNoFlinch = 978;     // byte
inline constexpr uint32_t kGuardOwnerMode = 1872;        // s32, 15 while guarding
inline constexpr uint32_t kGuardOwnerNextMode = 1880;    // s32, 15 or -1 while the guard holds
inline constexpr uint32_t kGuardOwnerGrowing = 104;      // byte
inline constexpr uint32_t kGuardOwnerDrawObject = 2044;  // pointer
inline constexpr int32_t kGuardMode = 15;
inline constexpr uint32_t kProjectileBit = 0x40000000;

// The guard and the block handlers: in guard mode with no other mode pending.
inline bool GuardModeHeld(uint32_t owner) {
  const int32_t next = int32_t(memory::Load32(owner + kGuardOwnerNextMode));
  return int32_t(memory::Load32(owner + kGuardOwnerMode)) == kGuardMode && (next == kGuardMode || next == -1);
}
// The stance effects: in guard mode, whatever is pending.
inline bool GuardStanceHeld(uint32_t owner) { return int32_t(memory::Load32(owner + kGuardOwnerMode)) == kGuardMode; }

}  // namespace components
