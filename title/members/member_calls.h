#pragma once
// The routines of other families that the member classes share, each reached through its
// guest entry with its owner's contract, and the virtual calls they make on their owners and
// on each other.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace members {

using core::kGetStateMask;
using core::kObjectHandleGet;
using math::kObjectHandleSet;
using core::kMemFreeUncounted;
using core::kOperatorDelete;
using math::kReleaseLinks;
using core::kSetStateMask;

// Handles: comparisons that read an empty handle as 0, and the null-object filter.
inline constexpr guest::Entry<0x22BFB, guest::Cdecl, uint8_t(uint32_t handle, uint32_t object)> kMembersHandleDiffers;

inline constexpr uint32_t kScriptRefWithByteVtable = 0x1B5888;
inline constexpr uint32_t kScriptRefWithWordVtable = 0x1B5890;
// A script reference's entry parameter while it names no entry.
inline constexpr int32_t kNoScriptEntry = 0x7FFFFFFF;

// Slot `slot` of `object`'s table, the object in ecx, the callee popping the arguments.
template <class Sig, class... A>
auto MemberSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<guest::Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}
// What slot `slot` of `object` hands out (no arguments).
inline uint32_t MemberOf(X86Context& c, uint32_t object, uint32_t slot) {
  return MemberSlot<uint32_t(uint32_t)>(c, object, slot);
}

// Game-object slots the members call.
inline constexpr uint32_t kObjSetPosition = 0;
inline constexpr uint32_t kObjPosition = 1;
inline constexpr uint32_t kObjSetHeading = 2;
inline constexpr uint32_t kObjHeading = 3;
inline constexpr uint32_t kObjSize = 5;
inline constexpr uint32_t kObjFloat7 = 7;
inline constexpr uint32_t kObjSlot9 = 9;
inline constexpr uint32_t kObjScale = 15;
inline constexpr uint32_t kObjDelete = 20;
inline constexpr uint32_t kObjMemberB = 34;
inline constexpr uint32_t kObjParts = 35;
inline constexpr uint32_t kObjMemberE = 36;
inline constexpr uint32_t kObjMemberD = 37;
inline constexpr uint32_t kObjMemberA = 38;
inline constexpr uint32_t kObjHooks = 39;
inline constexpr uint32_t kObjMemberG = 40;
inline constexpr uint32_t kObjComponents = 41;

// The state mask read and written back with bits set or cleared in its low word.
inline void MembersChangeLowMask(X86Context& c, uint32_t object, uint32_t set, uint32_t clear) {
  const uint64_t m = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, (uint32_t(m) & ~clear) | set, uint32_t(m >> 32));
}

}  // namespace members
