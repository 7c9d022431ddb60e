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

namespace characters {

// Core: the base object, its members and handles.
inline constexpr guest::Entry<0x5D65A, Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties)>
    kN10GameObjectConstruct;
inline constexpr guest::Entry<0x5D7EA, Thiscall, void(uint32_t self)> kN10GameObjectDestroy;
inline constexpr guest::Entry<0x6B45E, Thiscall, uint32_t(uint32_t self, uint32_t bank, uint32_t name)>
    kN10SoundRefConstruct;
inline constexpr guest::Entry<0x6CBEE, Thiscall, void(uint32_t self, uint32_t emitter)> kN10SoundRefPlay;
inline constexpr guest::Entry<0x6CC26, Thiscall, void(uint32_t self)> kN10SoundRefStop;
inline constexpr guest::Entry<0x108459, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kN10ModelConstruct;
inline constexpr guest::Entry<0x105094, Thiscall, void(uint32_t self)> kN10ModelDestroy;
inline constexpr guest::Entry<0x1050BD, Thiscall, uint32_t(uint32_t self)> kN10ModelAnimatedPart;
inline constexpr guest::Entry<0x1040F4, Thiscall, void(uint32_t self, uint32_t record, float rate)> kN10PartAdvance;
inline constexpr guest::Entry<0x1042FC, Thiscall, uint32_t(uint32_t self, uint32_t out, uint32_t angle)>
    kN10PartRootMotion;
inline constexpr guest::Entry<0x105890, Thiscall, uint32_t(uint32_t self)> kN10MotionConstruct;
inline constexpr guest::Entry<0x1039B8, Thiscall, void(uint32_t self)> kN10MotionDestroy;
inline constexpr guest::Entry<0x1084DF, Thiscall, uint32_t(uint32_t self)> kN10RenderPartConstruct;
inline constexpr guest::Entry<0x10513A, Thiscall, void(uint32_t self)> kN10RenderPartDestroy;
inline constexpr guest::Entry<0x1051CA, Thiscall, void(uint32_t self, uint32_t bits)> kN10RenderPartSetVariantBits;
inline constexpr guest::Entry<0x108702, Thiscall, uint32_t(uint32_t self)> kN10OwnedListConstruct;
inline constexpr guest::Entry<0x10871C, Thiscall, void(uint32_t self)> kN10OwnedListDestroy;
inline constexpr guest::Entry<0xD747A, Thiscall, uint32_t(uint32_t self)> kN10VitalsConstruct;
inline constexpr guest::Entry<0x164A87, Cdecl, int32_t(uint32_t a, uint32_t b)> kN10Stricmp;
inline constexpr guest::Entry<0xCDF6F, Cdecl, void(uint32_t object, uint32_t name)> kN10ReadDefinitionProperties;
inline constexpr guest::Entry<0xCF6E2, Cdecl, void(uint32_t object, uint32_t name)> kN10ReadDefinitionBehaviour;
// The definition's value pair (current value and maximum), read by the characters on their own.
inline constexpr uint32_t kN10ReadDefinitionFlagsAt = 0xCE281;
inline constexpr guest::Entry<kN10ReadDefinitionFlagsAt, Cdecl, void(uint32_t object, uint32_t name)>
    kN10ReadDefinitionFlags;
inline constexpr guest::Entry<dispatch::TitleEntry(13, 0x905), Thiscall, void(uint32_t self)> kN10SoundRefStopForward;
inline constexpr guest::Entry<0x104CF5, Thiscall, uint32_t(uint32_t self)> kN10GetMember52;
inline constexpr guest::Entry<0xD04C8, Cdecl,
                              void(uint32_t object, uint32_t matrix, uint32_t drawArgument, uint32_t shadowArgument)>
    kN10UpdateRenderPart;
inline constexpr guest::Entry<0x5C83C, Cdecl,
                              uint32_t(uint32_t object, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                                       uint32_t contactOut, uint32_t quiet)>
    kN10MoveWithCollision;
inline constexpr guest::Entry<0x5A2E5, Cdecl, uint32_t(uint32_t result, uint32_t object, int32_t node)>
    kN10GetWorldMatrix;
inline constexpr guest::Entry<0x162571, Cdecl,
                              uint32_t(uint32_t object, int32_t delta, uint32_t sourceType, uint32_t targetType,
                                       uint32_t isReference)>
    kN10DynamicCast;

// Animation.
inline constexpr guest::Entry<0x14484, Cdecl,
                              uint32_t(uint32_t player, uint32_t item, float blendIn, float blendOut, uint32_t flags)>
    kN10Play;
inline constexpr guest::Entry<0x1455F, Cdecl, uint32_t(uint32_t player, uint32_t item, float blend, uint32_t flags)>
    kN10PushBlended;
inline constexpr guest::Entry<0x153A3, Cdecl, uint32_t(uint32_t item, float time, int32_t kind)> kN10AddMarker;
inline constexpr guest::Entry<0x15473, Cdecl,
                              uint32_t(uint32_t player, uint32_t item, uint32_t marker, uint32_t consume)>
    kN10TestMarker;
inline constexpr guest::Entry<0x1476A, guest::Conv<guest::kResultXmm0>, float(uint32_t item)> kN10AnimationLength;

// Math and random numbers.
inline constexpr guest::Entry<0xE7AED, Cdecl, uint32_t()> kN10RandomNext;
inline constexpr guest::Entry<0x1C8A1, Cdecl, double(uint32_t v)> kN10Vec2Length;
inline constexpr guest::Entry<0x37395, Thiscall, uint32_t(uint32_t self, uint32_t result)> kN10Vec2Normalize;
inline constexpr guest::Entry<0x112B8, Cdecl, double(uint32_t v)> kN10Vec3Length;

// World, effects and sounds.
inline constexpr guest::Entry<0xE5AB8, Cdecl,
                              void(float x, float y, float z, uint32_t heading, float radius, float range,
                                   uint32_t maskLow, uint32_t maskHigh, uint32_t list, uint32_t filter, float corridor,
                                   uint32_t frontOnly)>
    kN10CastRayAtObjectsDefault;
inline constexpr guest::Entry<0x6CBC6, Cdecl, int32_t(uint32_t bank, uint32_t name, uint32_t emitter, float volume)>
    kN10PlaySoundByName;
inline constexpr guest::Entry<0xE7010, Thiscall,
                              uint32_t(uint32_t self, uint32_t creator, uint32_t position, int32_t angle,
                                       uint32_t direction, uint32_t itemA, uint32_t itemB, int32_t kind, uint32_t name)>
    kN10EffectObjectConstruct;
inline constexpr guest::Entry<0xE6E4B, Thiscall,
                              uint32_t(uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy,
                                       float dz, int32_t kind, uint32_t name)>
    kN10EffectObjectAt;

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
  return kN10ModelAnimatedPart(c, CharMember(c, self, kN10SlotModel)) + members::kAnimatedPartPlayer;
}
inline math::Vec3f N10Position(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CharMember(c, object, kCharSlotPosition));
}
inline uint32_t N10Heading(X86Context& c, uint32_t object) {
  return CharSlot<uint16_t(uint32_t)>(c, object, kCharSlotHeading);
}
inline bool N10IsOut(X86Context& c, uint32_t object) {
  return (uint32_t(kWorldGetStateMask(c, object)) & kStateOut) != 0;
}
// Plays the named animation of the class's pack as a blended track.
void N10PlayBlended(X86Context& c, uint32_t owner, uint32_t name, uint32_t flags);
// Moves the owner by this frame's root motion, scaled by its scale when `scaled`.
void N10RootMotion(X86Context& c, uint32_t owner, bool scaled, uint32_t narrow);
// Turns the owner towards its target when the target is not where it stands.
void N10TrackTarget(X86Context& c, uint32_t owner);

}  // namespace characters

namespace characters {

inline constexpr uint32_t kN10PickEffectBySceneTestAt = effects::kPickEffectBySceneTestAt;
inline constexpr guest::Entry<kN10PickEffectBySceneTestAt, Cdecl, uint32_t(uint32_t position)>
    kN10PickEffectBySceneTest;

}  // namespace characters
