/*
 * Binds routines at fixed guest addresses to typed constants, so a call site gets the calling
 * convention and argument types from the declaration. Objects travel as 32-bit guest addresses: N5
 * turns such an address into a reference for reading and writing fields, and N5Field turns a field
 * reference back into the address that a guest routine can take.
 */
#pragma once
// The routines of other families that NpcType05 calls, beyond those NpcType01 and NpcType03
// share, each through its guest entry with its owner's contract, and helpers over its fields.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type01_calls.h"
#include "title/characters/npc_type03_calls.h"
#include "title/characters/npc_type05.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"

namespace characters {

inline constexpr guest::Entry<0x3A7DC, guest::Cdecl,
                              void(uint32_t out, uint32_t format, float value, uint32_t a, uint32_t b, uint32_t cc,
                                   uint32_t d, uint32_t e, uint32_t f)>
    kN5FormatWideText;
// Cdecl arguments are found by position on the stack, so the float group h to k and the trailing
// float o must keep their places among the integers.
inline constexpr guest::Entry<0x60126, guest::Cdecl,
                              void(uint32_t def, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, uint32_t e,
                                   uint32_t f, uint32_t g, float h, float i, float j, float k, uint32_t l, uint32_t m,
                                   uint32_t n, float o)>
    kN5DrawableReinit;

// The routines of the class's other states and timers.
inline constexpr guest::Entry<0x11C4F1, guest::Thiscall, void(uint32_t self)> kN5RunState5;
inline constexpr guest::Entry<0x11E869, guest::Thiscall, void(uint32_t self)> kN5RunState6;
inline constexpr guest::Entry<0x11D108, guest::Thiscall, void(uint32_t self)> kN5RunState8;
inline constexpr guest::Entry<0x11EE0F, guest::Thiscall, void(uint32_t self)> kN5RunState9;
inline constexpr guest::Entry<0x11D535, guest::Thiscall, void(uint32_t self)> kN5SeizeNearestHero;
inline constexpr guest::Entry<0x11F2E6, guest::Thiscall, void(uint32_t self)> kN5UpdateHold;
inline constexpr guest::Entry<0x11E6B4, guest::Thiscall, void(uint32_t self)> kN5CheckFence;
inline constexpr guest::Entry<0x11B286, guest::Thiscall, void(uint32_t self)> kN5UpdateRockfall;
inline constexpr guest::Entry<0x11F9D3, guest::Thiscall, void(uint32_t self)> kN5UpdateTimer;
inline constexpr guest::Entry<0x11B53E, guest::Thiscall, void(uint32_t self)> kN5DrawSweepMarkers;

// The HUD list's word, and the element's fields the class writes.
inline constexpr uint32_t kN5HudListWord = 0x2C4B78;
// Byte offsets in decimal: 1328 is 0x530 and 1880 is 0x758.
inline constexpr uint32_t kN5HudElementKey = 1328;
inline constexpr uint32_t kN5HudElementShown = 1880;

// The reference aliases guest memory, so an assignment through it changes the object itself; self
// must already be the address of an NpcType05.
inline NpcType05& N5(uint32_t self) { return memory::Ref<NpcType05>(self); }
// The field must be reached through N5(self), not through a local copy, because the offset is the
// distance between two host pointers. A field 0x10 bytes into an object at 0x1000 gives 0x1010.
template <class T>
inline uint32_t N5Field(uint32_t self, const T& field) {
  return self + uint32_t(reinterpret_cast<const uint8_t*>(&field) - reinterpret_cast<const uint8_t*>(&N5(self)));
}

}  // namespace characters
