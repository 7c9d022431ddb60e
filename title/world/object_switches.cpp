// State switches, the member reset sequence, the record broadcast and the colour steps.

#include "title/world/object_switches.h"

#include <algorithm>

#include "title/world/world_calls.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;

constexpr uint32_t kResetSlot = 0;
// Slots 6 to 12 are asked of member E and each answers with another member to reset.
constexpr uint32_t kMemberEModeSlot = 6;
constexpr uint32_t kMemberEPoseSlot = 7;
constexpr uint32_t kMemberESub9Slot = 9;
constexpr uint32_t kMemberESub10Slot = 10;
constexpr uint32_t kMemberEPart11Slot = 11;
constexpr uint32_t kMemberEParamsSlot = 12;
// Asked of the members behind slots 9 and 10, not of member E itself.
constexpr uint32_t kSubPartSlot = 5;

void ResetMember(X86Context& c, uint32_t member) { WorldSlot<void(uint32_t)>(c, member, kResetSlot); }
// Uses the same slot 0 as ResetMember but passes the object too, so the choice between the two
// helpers must match what the member's reset takes.
void ResetMemberWith(X86Context& c, uint32_t member, uint32_t object) {
  WorldSlot<void(uint32_t, uint32_t)>(c, member, kResetSlot, object);
}
uint32_t MemberE(X86Context& c, uint32_t object) { return WorldMember(c, object, kSlotMemberE); }

// Works on each byte as a signed int, so a step cannot carry or borrow into its neighbour:
// 0x000000FA with delta[0] = 10 gives 260, clamped to 0xFF, and byte 1 stays 0. delta[0] belongs
// to the lowest byte.
uint32_t StepColour(uint32_t colour, const int32_t (&delta)[4]) {
  uint32_t out = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t v = std::clamp(int32_t((colour >> (8 * i)) & 0xFF) + delta[i], 0, 255);
    out |= uint32_t(v) << (8 * i);
  }
  return out;
}

}  // namespace

// Only ORs bits into the low word, so a second call computes the same mask: 0x10010 becomes
// 0x238290 both times. The high word is handed back as it was read.
void SetObjectDisabled(X86Context& c, uint32_t object) {
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(mask) | kDisabledBits, uint32_t(mask >> 32));
}
GUEST_ROUTINE(0xCE528, SetObjectDisabled, Cdecl);

// Not an exact inverse of disabling: 0x80 is kept and 0x10 ends up set whatever it was before.
// 0x238290 & 0xFFDD7DEF is 0x10080, and with 0x10 it becomes 0x10090.
void SetObjectEnabled(X86Context& c, uint32_t object) {
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, (uint32_t(mask) & kEnableKeeps) | 0x10, uint32_t(mask >> 32));
}
GUEST_ROUTINE(0xCE50B, SetObjectEnabled, Cdecl);

// Resets the object itself before its members. Each member is asked for just before its own reset,
// after the earlier resets have run, so fetching them all up front could change which member is
// reset.
void RunObjectSequence(X86Context& c, uint32_t object) {
  WorldSlot<void(uint32_t)>(c, object, kSlotResetFirst);
  ResetMember(c, WorldMember(c, object, kSlotMotion));
  CallObjectHooks(c, object);
  ResetMemberWith(c, WorldMember(c, object, kSlotLink), object);
  ResetMemberWith(c, WorldMember(c, object, kSlotAttachment), object);
  for (uint32_t slot : {kSlotRenderPart, kSlotScript, kSlotHitPoints, kSlotComponents})
    ResetMember(c, WorldMember(c, object, slot));
}
GUEST_ROUTINE(0xCE418, RunObjectSequence, Cdecl);

// Member E is reset first and then asked again for every part, so no pointer is held across a
// reset. Only the slot 6 part is given the object.
void CallObjectHooks(X86Context& c, uint32_t object) {
  ResetMember(c, MemberE(c, object));
  ResetMember(c, WorldMember(c, MemberE(c, object), kMemberEPoseSlot));
  ResetMemberWith(c, WorldMember(c, MemberE(c, object), kMemberEModeSlot), object);
  ResetMember(c, WorldMember(c, MemberE(c, object), kMemberEPart11Slot));
  ResetMember(c, WorldMember(c, MemberE(c, object), kMemberEParamsSlot));
  for (uint32_t sub : {kMemberESub9Slot, kMemberESub10Slot}) {
    ResetMember(c, WorldMember(c, MemberE(c, object), sub));
    // The sub-member is fetched again after its reset, and only then asked for its own part.
    ResetMember(c, WorldMember(c, WorldMember(c, MemberE(c, object), sub), kSubPartSlot));
  }
}
GUEST_ROUTINE(0xCE33B, CallObjectHooks, Cdecl);

// The receiving slot differs by member, so the calls cannot be folded into one loop over member
// slots. The script also needs the object ahead of the record.
void BroadcastToMembers(X86Context& c, uint32_t object, uint32_t record) {
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotComponents), 10, record);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotMotion), 3, record);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotAttachment), kAttachmentStrike, record);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotMemberE), 3, record);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotScript), 6, object, record);
}
GUEST_ROUTINE(0xCE49E, BroadcastToMembers, Cdecl);

// Takes the render part, not the object that owns it, and reads and writes the colour through the
// part's slots.
void AddToObjectColor(X86Context& c, uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3) {
  const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourA);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourA, StepColour(colour, {d0, d1, d2, d3}));
}
GUEST_ROUTINE(0xCF5D6, AddToObjectColor, Cdecl);

void AddToObjectColorB(X86Context& c, uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3) {
  const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourB);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourB, StepColour(colour, {d0, d1, d2, d3}));
}
GUEST_ROUTINE(0xCF65C, AddToObjectColorB, Cdecl);

}  // namespace world
