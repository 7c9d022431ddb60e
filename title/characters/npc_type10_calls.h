#pragma once
// The routines of other families that NpcType10 calls, each through its guest entry with its
// owner's contract, and the slots of its members that it reaches.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type01_calls.h"
#include "title/characters/npc_type10.h"
#include "title/effects/entries.h"
#include "title/members/animated_part.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {

// The definition's value pair (current value and maximum), read by the characters on their own.
inline constexpr uint32_t kN10ReadDefinitionFlagsAt = 0xCE281;
inline constexpr guest::Entry<dispatch::TitleEntry(13, 0x905), Thiscall, void(uint32_t self)> kN10SoundRefStopForward;

// Slots: the component list's draw, step and hit walks; the health's current value and setter;
// the render part's floor height.
inline constexpr uint32_t kN10ListDraw = 6;
inline constexpr uint32_t kN10ListStep = 7;
inline constexpr uint32_t kN10ListHit = 8;
inline constexpr uint32_t kN10VitalsCurrent = 9;
inline constexpr uint32_t kN10VitalsSet = 10;
inline constexpr uint32_t kN10RenderFloorHeight = 15;
inline constexpr uint32_t kN10SlotMotion = 34;
inline constexpr uint32_t kN10SlotModel = 35;
inline constexpr uint32_t kN10SlotRenderPart = 38;
inline constexpr uint32_t kN10SlotVitals = 40;
inline constexpr uint32_t kN10SlotOwnedObjects = 41;

// The record a per-frame update hands its component list and its model.
struct FrameStepRecord {
  uint32_t object;   // +0
  float factor;      // +4 1.0
  float offset[3];   // +8
  int16_t turn;      // +20
  uint16_t pad22;
  uint32_t flags;    // +24
};
static_assert(sizeof(FrameStepRecord) == 28);

}  // namespace characters

namespace characters {

// The player of the object's model (model accessor, its animated part, the part's player).
inline uint32_t N10Player(X86Context& c, uint32_t self) {
  return members::kGetAnimatedPart(c, CharMember(c, self, kN10SlotModel)) + members::kAnimatedPartPlayer;
}
inline math::Vec3f N10Position(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CharMember(c, object, kCharSlotPosition));
}
inline uint32_t N10Heading(X86Context& c, uint32_t object) {
  return CharSlot<uint16_t(uint32_t)>(c, object, kCharSlotHeading);
}
inline bool N10IsOut(X86Context& c, uint32_t object) {
  return (uint32_t(core::kGetStateMask(c, object)) & kStateOut) != 0;
}
// Plays the named animation of the class's pack as a blended track.
void N10PlayBlended(X86Context& c, uint32_t owner, uint32_t name, uint32_t flags);
// Moves the owner by this frame's root motion, scaled by its scale when `scaled`.
void N10RootMotion(X86Context& c, uint32_t owner, bool scaled, uint32_t narrow);
// Turns the owner towards its target when the target is not where it stands.
void N10TrackTarget(X86Context& c, uint32_t owner);

}  // namespace characters

