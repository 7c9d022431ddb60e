#pragma once
// The guest entries of damage routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace damage {

inline constexpr guest::Entry<0x735E7, guest::Cdecl,
                              void(uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                                   int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t byteE,
                                   uint32_t byteF)>
    kDrawClippedSpriteEntry;
inline constexpr guest::Entry<0x4C573, guest::Cdecl, void()> kDrawStatusPanels;
inline constexpr guest::Entry<0x3EED0, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, uint32_t text,
                                       int32_t emphasis, uint32_t hero, uint32_t style, uint32_t mode,
                                       uint32_t wide)>
    kFloatingTextObjectConstruct;
inline constexpr guest::Entry<0x4700A, guest::Cdecl, double()> kGetDamageScale;
// HitDisplayState::GetFirstSlide
inline constexpr guest::Entry<0x4BC19, guest::Thiscall, int32_t(uint32_t self)> kGetFirstSlide;
inline constexpr guest::Entry<0x4B54F, guest::Cdecl, uint32_t()> kGetHitDisplayState;
inline constexpr guest::Entry<0x47018, guest::Cdecl, double()> kGetPlayLevelFactor;
// HitDisplayState::GetSecondSlide
inline constexpr guest::Entry<0x4BC32, guest::Thiscall, int32_t(uint32_t self)> kGetSecondSlide;
inline constexpr guest::Entry<0x7D6E2, guest::Thiscall, void(uint32_t self)> kHeroCharacterDrainMeter;
inline constexpr guest::Entry<0x4C091, guest::Thiscall, void(uint32_t self)> kHitDisplayStateUpdate;
inline constexpr guest::Entry<0x46C23, guest::Cdecl, uint32_t()> kRandomBit;
// HeroCharacter::ResetDamageState
inline constexpr guest::Entry<0x7ECA3, guest::Thiscall, void(uint32_t self)> kResetDamageState;
inline constexpr guest::Entry<0xE212A, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int32_t value,
                                       uint32_t large)>
    kRewardPickupConstruct;
inline constexpr guest::Entry<0x46D64, guest::Cdecl,
                              void(float x, float y, float z, int32_t amount)>
    kSpawnRewardPickups;

}  // namespace damage
