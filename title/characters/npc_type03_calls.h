/*
 * Gives the character's code typed access to guest routines, sound names and fields. Each entry
 * couples a guest address with its calling convention and signature, so a call is checked by the
 * compiler like any other. The helpers turn guest addresses into references and back, and hold
 * nothing themselves.
 */
#pragma once
// The routines of other families that NpcType03 calls, beyond those NpcType01 shares, each
// through its guest entry with its owner's contract, and small helpers over its fields.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type01_calls.h"
#include "title/characters/npc_type03.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {

// Colour and alpha are given separately for each end, so a line can fade; Render passes the same
// values twice.
inline constexpr guest::Entry<0x5E834, guest::Cdecl,
                              void(float ax, float ay, float az, float bx, float by, float bz, uint32_t ar,
                                   uint32_t ag, uint32_t ab, uint32_t aa, uint32_t br, uint32_t bg, uint32_t bb,
                                   uint32_t ba, float width)>
    kN3QueueLine;
// The angle is in degrees. It shares its parameter list with the entry below, so swapping the two
// would compile unnoticed.
inline constexpr guest::Entry<0xD009D, guest::Cdecl,
                              bool(uint32_t object, float range, float angleDegrees, float offset, float height)>
    kN3QueryNearbyObjects;
inline constexpr guest::Entry<0xCFF9A, guest::Cdecl,
                              bool(uint32_t object, float range, float angleDegrees, float offset, float height)>
    kN3IsTargetInZone;

// The sounds' pack and items.
inline constexpr uint32_t kN3SoundPack = 0x1C8884;
inline constexpr uint32_t kN3LoopItemA = 0x1C8890;
inline constexpr uint32_t kN3LoopItemB = 0x1C88A8;
inline constexpr uint32_t kN3LoopItemC = 0x1C88C0;
inline constexpr uint32_t kN3BoltItem = 0x1C88F8;
// The floor patches of the level and the title's zero vector.
inline constexpr uint32_t kN3PatchListWord = 0x2AFD54;
inline constexpr uint32_t kN3ZeroVector = 0x2AFA3C;
// Slots.
inline constexpr uint32_t kN3SlotMotion = 34;
inline constexpr uint32_t kN3SlotScale = 15;
inline constexpr uint32_t kN3SlotStruckKind = 37;

// A view of guest memory, not a copy: writes through it change the object.
inline NpcType03& N3(uint32_t self) { return memory::Ref<NpcType03>(self); }
inline math::Vec3f& N3Vec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
inline math::Vec3f N3Position(X86Context& c, uint32_t object) { return N3Vec(CharMember(c, object, kCharSlotPosition)); }
// Turns a field reference back into its guest address by adding its host offset to self; the state
// field gives self + 1144. The field must belong to the same object, or the difference means
// nothing.
template <class T>
inline uint32_t N3Field(uint32_t self, const T& field) {
  return self + uint32_t(reinterpret_cast<const uint8_t*>(&field) - reinterpret_cast<const uint8_t*>(&N3(self)));
}
// The address is a template argument, so each constant is named by where it sits in the image.
template <uint32_t A>
inline float N3F() {
  return guest::ImageConstant<float, A>{}();
}
// Does not test for -1, so the caller checks that a sound is playing. The handle is reset
// afterwards to prevent a second stop.
inline void N3StopBoltSound(X86Context& c, uint32_t self) {
  script::kStopSound(c, N3(self).boltSound);
  N3(self).boltSound = -1;
}

}  // namespace characters
