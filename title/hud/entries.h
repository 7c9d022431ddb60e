#pragma once
// The guest entries of hud routines that other files call, each with its owner's contract.

#include <cstdint>
#include "host/runtime/bind.h"

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace hud {

inline constexpr guest::Entry<0x7F267, guest::Cdecl, int32_t(int32_t i)> kCallPlayerSlotObjectSlot4;
// TextEntryList::CountTextsStartingB
inline constexpr guest::Entry<0x509B3, guest::Cdecl, int32_t()> kCountTextsStartingB;
inline constexpr guest::Entry<0x72FC1, guest::Cdecl,
                              void(uint32_t texture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   int32_t layer, uint32_t colour, float u0, float v0, float u1, float v1)>
    kDrawClippedSprite;
inline constexpr guest::Entry<0x72FFA, guest::Cdecl,
                              void(int32_t x, int32_t y, int32_t width, int32_t height, int32_t layer,
                                   uint32_t colour, int32_t style, int32_t noFill, int32_t noFrame,
                                   uint32_t skin)>
    kDrawFramedPanel;
inline constexpr guest::Entry<0x6DF73, guest::Cdecl, void()> kDrawHeroView;
inline constexpr guest::Entry<0x72F5D, guest::Cdecl,
                              void(uint32_t texture, float x, float y, float angle, float scale,
                                   int32_t layer, uint32_t colour, float word)>
    kDrawQuadScreen;
// HudElement::GetDrawColour
inline constexpr guest::Entry<0x4DC7C, guest::Thiscall, uint32_t(uint32_t self)> kGetDrawColour;
inline constexpr guest::Entry<0x4DDB7, guest::Thiscall, uint32_t(uint32_t self)> kHudElementConstruct;
inline constexpr guest::Entry<0x7F54E, guest::Cdecl, bool(int32_t i)> kIsPlayerInputAllowed;
inline constexpr guest::Entry<0x4B03B, guest::Cdecl,
                              void(uint32_t pack, int32_t player)>
    kLoadPlayerHudTextures;
// HudList::RemoveMatching
inline constexpr guest::Entry<0x4EFEC, guest::Thiscall, void(uint32_t self, uint32_t word)> kRemoveMatching;
// HudElement::SetActivated
inline constexpr guest::Entry<0x4F41C, guest::Thiscall, void(uint32_t self, uint8_t activated)> kSetActivated;
// HudElement::SetColourRGB
inline constexpr guest::Entry<0x4CE62, guest::Thiscall,
                              void(uint32_t self, int32_t c0, int32_t c1, int32_t c2)>
    kSetColourRGB;
inline constexpr guest::Entry<0x507BB, guest::Cdecl, int32_t(uint32_t destination)> kTextEntryListSave;
// HudElement::UpdateLifetime
inline constexpr guest::Entry<0x4CFB2, guest::Thiscall, void(uint32_t self)> kUpdateLifetime;

}  // namespace hud
