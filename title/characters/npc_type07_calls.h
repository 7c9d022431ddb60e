/*
 * Gives guest routines typed, callable names, so that a call such as kN7UpdateBeam(c, self) passes
 * the CPU context followed by the arguments in the listed convention. Each signature has to agree
 * with the routine at its address, for nothing here checks the two against each other at run time.
 * The inline helpers build on the same context: health is reached through one virtual slot of the
 * character and then one of the object it returns, and a theme call is expanded into its full
 * argument list.
 */
#pragma once
// The routines NpcType07's files call, each through its guest entry with its owner's contract,
// and small helpers over its health and its music.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type07.h"
#include "title/math/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/effects/entries.h"
#include "title/characters/entries.h"

namespace characters {

// The shared character routines.
inline constexpr guest::Entry<kCharacterTrackerScriptIsAt, guest::Cdecl, bool(uint32_t character, uint32_t name)>
    kN7TrackerScriptIs;

// NpcType07's own routines that its state machine reaches, and the grid's and the prop's.
inline constexpr guest::Entry<kNpcType07RoamAt, guest::Thiscall, uint8_t(uint32_t self)> kN7Roam;
// The update entries take nothing but self, so whatever they need between frames has to live in
// the object.
inline constexpr guest::Entry<kNpcType07UpdateBeamAt, guest::Thiscall, void(uint32_t self)> kN7UpdateBeam;
inline constexpr guest::Entry<kNpcType07UpdateRetreatAt, guest::Thiscall, void(uint32_t self)> kN7UpdateRetreat;
inline constexpr guest::Entry<kNpcType07UpdateChargeUpAt, guest::Thiscall, void(uint32_t self)> kN7UpdateChargeUp;
inline constexpr guest::Entry<kNpcType07UpdateChannelAt, guest::Thiscall, void(uint32_t self)> kN7UpdateChannel;
inline constexpr guest::Entry<kNpcType07UpdateReleaseAt, guest::Thiscall, void(uint32_t self)> kN7UpdateRelease;
inline constexpr guest::Entry<kNpcType07UpdatePhaseChangeAt, guest::Thiscall, void(uint32_t self)>
    kN7UpdatePhaseChange;
inline constexpr guest::Entry<kNpcType07EnterPhaseChangeAt, guest::Thiscall, void(uint32_t self)> kN7EnterPhaseChange;
inline constexpr guest::Entry<kNpcType07EnterRetreatAt, guest::Thiscall, void(uint32_t self)> kN7EnterRetreat;
inline constexpr guest::Entry<kNpcType07UpdateFightEventsAt, guest::Thiscall, void(uint32_t self)>
    kN7UpdateFightEvents;
inline constexpr guest::Entry<kNpcType07CheckShieldBreakAt, guest::Thiscall, void(uint32_t self)>
    kN7CheckShieldBreak;
// The flag is a single byte here, not a 32-bit word.
inline constexpr guest::Entry<kNpcType07NotifyLinkedObjectsAt, guest::Thiscall, void(uint32_t self, uint8_t flag)>
    kN7NotifyLinkedObjects;
inline constexpr guest::Entry<kArenaGridUpdateAt, guest::Thiscall, void(uint32_t self, int32_t mode)>
    kN7ArenaGridUpdate;
inline constexpr guest::Entry<kNpcType07BallPropConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z)>
    kN7BallPropConstruct;
// Both points are passed by value as three floats each, not as guest addresses. Particles start at
// from and stop short of to.
inline constexpr guest::Entry<kEmitBeamParticleLineAt, guest::Cdecl, void(math::Vec3f from, math::Vec3f to)>
    kN7EmitBeamParticleLine;
inline constexpr guest::Entry<kPlayHeroThemeMusicAt, guest::Cdecl,
                              void(uint32_t list, int32_t player, uint32_t n0, uint32_t n1, uint32_t n2, uint32_t n3,
                                   uint32_t n4, uint32_t n5, uint32_t n6, uint32_t n7, uint32_t n8, uint32_t n9,
                                   uint32_t n10, uint32_t n11, uint32_t n12, uint32_t n13)>
    kN7PlayHeroThemeMusic;

inline constexpr uint32_t kN7StatePendingBit = 0x200000;
// Slot numbers on the health object, not on the character; they mean nothing without the
// kCharSlotHealth step first.
inline constexpr uint32_t kN7VitalsMaximum = 7, kN7VitalsCurrentSlot = 9, kN7VitalsSet = 10;

// Two virtual calls: the character returns its health object, and slot 7 of that object returns
// the maximum as a double. The result isn't cached, so each use asks again.
inline double N7MaxHealth(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), kN7VitalsMaximum);
}
// Takes the same route through slot 9, so both helpers need a character that has a health object.
inline double N7CurrentHealth(X86Context& c, uint32_t self) {
  return CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), kN7VitalsCurrentSlot);
}
// A music list with its fourteen per-hero lists, which lie one text slot apart.
inline void N7PlayTheme(X86Context& c, uint32_t list, int32_t player, uint32_t heroLists) {
  // The first list is at heroLists and the last at heroLists + 13 * s, so the table must hold
  // fourteen names in a row, in the order the routine expects its arguments.
  const uint32_t s = kNpcType07MusicNameStride;
  kN7PlayHeroThemeMusic(c, list, player, heroLists, heroLists + s, heroLists + 2 * s, heroLists + 3 * s,
                        heroLists + 4 * s, heroLists + 5 * s, heroLists + 6 * s, heroLists + 7 * s, heroLists + 8 * s,
                        heroLists + 9 * s, heroLists + 10 * s, heroLists + 11 * s, heroLists + 12 * s,
                        heroLists + 13 * s);
}

}  // namespace characters
