#pragma once
// What the HUD families call of the rest of the title, one view per routine: the screen
// measures of the safe area, text measuring and drawing, the 2D queue, the packs and the
// allocator, the keyed text, the pad test and the shared HUD script.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/script/script_manager.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/hud/entries.h"

namespace hud {

using guest::Cdecl;
using guest::Thiscall;

// The title's C runtime.
using crt::kStricmp;
using crt::kStrcpy;

// Players and pads.
inline constexpr guest::Entry<0x4CDDC, Cdecl, bool(int32_t player, uint32_t mask, uint8_t anyState)>
    kHudIsPlayerButtonPressed;
inline constexpr guest::Entry<0x7ED93, Cdecl, uint32_t(int32_t player)> kHudGetPlayerPort;

// The shared HUD script.
inline constexpr uint32_t kScriptRunEntrySlot = 4;

// The HUD draws on layer 6 (prompts on 7); a text limit of 1000000 means no limit.
inline constexpr int32_t kHudLayer = 6;
inline constexpr int32_t kHudPromptLayer = 7;
inline constexpr int32_t kHudWholeText = 1000000;

// A literal screen length as the HUD uses it: through the integer-float-integer conversion.
inline int32_t U(X86Context& c, int32_t n) { return script::kIntThroughFloat(c, n); }

// Runs the named entry of the shared HUD script (the empty script stands in for none).
inline void RunSharedScriptEntry(X86Context& c, uint32_t name) {
  const uint32_t cached = memory::Load32(core::kGetSharedScriptSlot(c));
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
