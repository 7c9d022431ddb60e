#pragma once
// What the HUD families call of the rest of the title, one view per routine: the screen
// measures of the safe area, text measuring and drawing, the 2D queue, the packs and the
// allocator, the keyed text, the pad test and the shared HUD script.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/script/script_manager.h"

namespace hud {

using guest::Cdecl;
using guest::Thiscall;

// Screen measures in pixels.
inline constexpr guest::Entry<0x68CED, Cdecl, int32_t(int32_t length)> kHudFloatToIntSaturated;
inline constexpr guest::Entry<0x68CF8, Cdecl, int32_t()> kHudViewportLeft;
inline constexpr guest::Entry<0x68D5D, Cdecl, int32_t()> kHudViewportRight;
inline constexpr guest::Entry<0x68DCD, Cdecl, int32_t()> kHudViewportTop;
inline constexpr guest::Entry<0x68E32, Cdecl, int32_t()> kHudViewportBottom;
inline constexpr guest::Entry<0x68C55, Cdecl, int32_t(int32_t units)> kHudScreenX;
inline constexpr guest::Entry<0x68C68, Cdecl, int32_t(int32_t units)> kHudScreenY;
inline constexpr guest::Entry<0x13FCF9, Cdecl, int32_t()> kHudDisplayWidth;
inline constexpr guest::Entry<0x13FD02, Cdecl, int32_t()> kHudDisplayHeight;

// The title's C runtime.
inline constexpr guest::Entry<libs::kStrncpyAt, Cdecl, uint32_t(uint32_t destination, uint32_t source, uint32_t n)>
    kHudStrncpy;
using libs::kStricmp;
using libs::kStrcpy;

// Text.
inline constexpr guest::Entry<0x3D555, Cdecl, void(uint32_t font, int32_t layer, uint32_t colour, int32_t flag)>
    kHudSetTextStyle;
inline constexpr guest::Entry<0x3D59B, Cdecl, void(uint32_t colour, int32_t alpha, int32_t flag)> kHudSetFont;
inline constexpr guest::Entry<0x3DA57, Cdecl,
                              int32_t(int32_t x, int32_t y, uint32_t text, int32_t width, int32_t a, int32_t b,
                                      int32_t flags)>
    kHudDrawWText;
inline constexpr guest::Entry<0x3D750, Cdecl,
                              int32_t(int32_t x, int32_t y, uint32_t text, int32_t width, int32_t a, int32_t b,
                                      int32_t flags)>
    kHudDrawWTextAligned;
inline constexpr guest::Entry<0x3DA52, Cdecl, void(int32_t x, int32_t y, uint32_t text, int32_t limit)>
    kHudDrawWTextQueued;
inline constexpr guest::Entry<0x3D6EE, Cdecl, void(int32_t x, int32_t y, uint32_t text, int32_t limit)> kHudDrawTextBox;
inline constexpr guest::Entry<0x3D6E9, Cdecl, int32_t(uint32_t font, uint32_t text, int32_t limit)> kHudMeasureWText;
inline constexpr guest::Entry<0x3D550, Cdecl, int32_t(uint32_t font, uint32_t text, int32_t count)>
    kHudMeasureNarrowText;
inline constexpr guest::Entry<0x3E449, Cdecl, void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kHudDrawNarrowText;
inline constexpr guest::Entry<0x3D9A4, Cdecl, void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kHudDrawNarrowTextCentred;
inline constexpr guest::Entry<0x3A1C2, Cdecl, void(uint32_t destination, uint32_t source)> kHudWStrCopy;
inline constexpr guest::Entry<0x3A221, Cdecl, void(uint32_t destination, uint32_t source, int32_t n)>
    kHudWStrCopyBounded;
inline constexpr guest::Entry<0x3A29E, Cdecl, uint32_t(uint32_t text)> kHudWStrLength;
inline constexpr guest::Entry<0x3A1E2, Cdecl, void(uint32_t destination, uint32_t source)> kHudNarrowToWide;
inline constexpr guest::Entry<0x72D08, Cdecl, uint32_t(uint32_t key)> kHudLookupOrDefault;
inline constexpr guest::Entry<0x113CA, Cdecl, uint32_t()> kHudKeyedLookupInstance;
inline constexpr guest::Entry<0x46508, Cdecl, int32_t(uint32_t mask)> kHudButtonGlyphCode;

// The 2D queue.
inline constexpr guest::Entry<0x140307, Cdecl, void()> kHudQueueStateCommand;
inline constexpr guest::Entry<0x72FB8, Cdecl, void(uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour)>
    kHudDrawRectEntry;
inline constexpr guest::Entry<0x72FFA, Cdecl,
                              void(int32_t x, int32_t y, int32_t width, int32_t height, int32_t layer, uint32_t colour,
                                   uint32_t a, uint32_t b, uint32_t c, uint32_t frameSet)>
    kHudDrawFramedBox;
inline constexpr guest::Entry<0x72F5D, Cdecl,
                              void(uint32_t texture, float x, float y, float angle, float scale, int32_t mode,
                                   uint32_t colour, float last)>
    kHudDrawQuadScreen;
inline constexpr guest::Entry<0x72FC1, Cdecl,
                              void(uint32_t texture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   int32_t layer, uint32_t colour, float u0, float v0, float u1, float v1)>
    kHudDrawTexturedRect;
inline constexpr guest::Entry<0x3A851, Cdecl, uint32_t(uint32_t colour, float factor)> kHudScaleColourRGB;

// Packs and memory.
inline constexpr guest::Entry<0x532E7, Cdecl, uint32_t(uint32_t directory, uint32_t name, uint32_t exact)>
    kHudFindDirectoryEntry;
inline constexpr guest::Entry<0x5588D, Cdecl, uint32_t(uint32_t size)> kHudAllocWithTagA;
inline constexpr guest::Entry<0x558B5, Cdecl, void(uint32_t block)> kHudMemFreeUncounted;

// Players and pads.
inline constexpr guest::Entry<0x4CDDC, Cdecl, bool(int32_t player, uint32_t mask, uint8_t anyState)>
    kHudIsPlayerButtonPressed;
inline constexpr guest::Entry<0x7ED9F, Cdecl, uint32_t(int32_t player)> kHudGetPlayerPad;
inline constexpr guest::Entry<0x7ED93, Cdecl, uint32_t(int32_t player)> kHudGetPlayerPort;
inline constexpr guest::Entry<0x5DE0B, Cdecl, uint32_t(int32_t port)> kHudGetRumbleState;
inline constexpr guest::Entry<0x7ED0F, Cdecl, bool(int32_t player)> kHudIsPlayerSlotActive;

// The shared HUD script.
inline constexpr guest::Entry<0x50AAD, Cdecl, uint32_t()> kHudGetSharedScriptSlot;
inline constexpr uint32_t kScriptRunEntrySlot = 4;

// The HUD draws on layer 6 (prompts on 7); a text limit of 1000000 means no limit.
inline constexpr int32_t kHudLayer = 6;
inline constexpr int32_t kHudPromptLayer = 7;
inline constexpr int32_t kHudWholeText = 1000000;

// A literal screen length as the HUD uses it: through the integer-float-integer conversion.
inline int32_t U(X86Context& c, int32_t n) { return kHudFloatToIntSaturated(c, n); }

// Runs the named entry of the shared HUD script (the empty script stands in for none).
inline void RunSharedScriptEntry(X86Context& c, uint32_t name) {
  const uint32_t cached = memory::Load32(kHudGetSharedScriptSlot(c));
  const uint32_t script = cached != 0 ? cached : script::kEmptyScript;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(script, kScriptRunEntrySlot), script, name);
}

// The HUD's fonts (the title's words; the main loop fills them).
inline constexpr guest::Global<uint32_t, 0x2C3004> kHudGlyphFont;
inline constexpr guest::Global<uint32_t, 0x2C3008> kHudPanelFont;
inline constexpr guest::Global<uint32_t, 0x2C300C> kHudTextFont;

// The element pack's directory, where the kinds find their textures, and its name (image).
inline constexpr guest::Global<uint32_t, 0x2C4AB4> kHudElementPack;
inline constexpr uint32_t kHudElementPackName = 0x1B8E94;

// The save device's request that answers non-zero while it works.
inline constexpr int32_t kHudSaveActivityRequest = 20;

// The keyed text of a key with its parameters filled in (slot 2 of the keyed text table), or 0.
uint32_t KeyedText(X86Context& c, uint32_t key, int32_t limit);

// The data of the directory entry of that name. A missing entry gives 0 (the caller then leaves
// its draw out) and its name is logged once.
uint32_t HudTextureData(X86Context& c, uint32_t directory, uint32_t name);

// A texture's width and height: the two 16-bit words its data begins with.
inline int32_t TextureWidth(uint32_t texture) { return int16_t(memory::Load16(texture)); }
inline int32_t TextureHeight(uint32_t texture) { return int16_t(memory::Load16(texture + 2)); }

}  // namespace hud
