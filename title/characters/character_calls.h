#pragma once
// The routines of other families that the character code shares, each reached through its
// guest entry with its owner's contract, and the virtual slots it calls on characters, their
// parts and the AI channels those parts hand out.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace characters {

using core::kGetStateMask;
using core::kObjectHandleGet;
using math::kObjectHandleSet;
using core::kNextRandom;
using core::kOperatorDelete;
using core::kOperatorNew;
using core::kSetStateMask;

inline constexpr guest::Entry<0x38BDE, guest::Cdecl, int32_t(float y, float x)> kCharAtan2Angle16;
inline constexpr guest::Entry<0x131CB8, guest::Cdecl, uint32_t(int32_t n)> kCharPercentChance;

// Slot `slot` of `object`'s table, the object in ecx, the callee popping the arguments.
template <class Sig, class... A>
auto CharSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<guest::Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}
// What slot `slot` of `object` hands out (no arguments).
inline uint32_t CharMember(X86Context& c, uint32_t object, uint32_t slot) {
  return CharSlot<uint32_t(uint32_t)>(c, object, slot);
}

// Game-object and character slots.
inline constexpr uint32_t kCharSlotSetPosition = 0;
inline constexpr uint32_t kCharSlotPosition = 1;
inline constexpr uint32_t kCharSlotSetHeading = 2;
inline constexpr uint32_t kCharSlotHeading = 3;
inline constexpr uint32_t kCharSlotDelete = 20;
inline constexpr uint32_t kCharSlotHit = 29;
inline constexpr uint32_t kCharSlotParts = 35;
inline constexpr uint32_t kCharSlotRender = 38;
inline constexpr uint32_t kCharSlotScriptBinding = 39;
inline constexpr uint32_t kCharSlotHealth = 40;
inline constexpr uint32_t kCharSlotComponents = 41;

// The AI channels a character's parts hand out, and the target record of the target channel.
inline constexpr uint32_t kPartsBehaviour = 6;
inline constexpr uint32_t kPartsModel = 7;
inline constexpr uint32_t kPartsTarget = 8;
inline constexpr uint32_t kPartsFacing = 9;
inline constexpr uint32_t kPartsGoal = 12;
inline constexpr uint32_t kChannelRecord = 5;

// The state mask read and written back with bits set or cleared.
inline void CharChangeMask(X86Context& c, uint32_t object, uint32_t setLow, uint32_t clearLow, uint32_t setHigh,
                           uint32_t clearHigh) {
  const uint64_t m = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, (uint32_t(m) & ~clearLow) | setLow, (uint32_t(m >> 32) & ~clearHigh) | setHigh);
}

}  // namespace characters
