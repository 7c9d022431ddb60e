#pragma once
// Routines of the main loop's text families that no known image address locates: each stands
// at an unlocated title entry of subsystem 10, where it is bound and where callers reach it.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "title/platform/entries.h"

namespace mainloop {

// Fonts and text style, and the glyph batch renderer: declared with the platform layer's
// entries, whose draw-command replay calls them.
using platform::kSetCurrentFontAt;
using platform::kBeginTextBatchAt;
using platform::kSetTextColourImmediateAt;
using platform::kSetTextClipAt;
using platform::kEndTextBatchAt;
using platform::kDrawGlyphRunAt;

}  // namespace mainloop

namespace mainloop {

// SetFont in the image.
inline constexpr uint32_t kSetTextColourAt = 0x3D59B;
inline constexpr uint32_t kFontGlyphIndexAt = dispatch::TitleEntry(10, 0x602);

}  // namespace mainloop

namespace mainloop {

// DrawTextBox and SetTextScratchBuffer in the image.
inline constexpr uint32_t kDrawWTextCenteredAt = 0x3D6EE;
inline constexpr uint32_t kDrawWTextRightAt = dispatch::TitleEntry(10, 0x621);
inline constexpr uint32_t kDrawTextRightAt = dispatch::TitleEntry(10, 0x622);
inline constexpr uint32_t kSetTextArenaAt = 0x3D99F;

}  // namespace mainloop

#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"

namespace mainloop {

// Constants of the glyph batch renderer in the image: the vertex depth, the colour and alpha
// scales and the texel-scale numerator. The stand-ins draw at depth 0 with colour bytes mapped to
// 0..1 and texture coordinates normalised to the power-of-two texture.
GUEST_STAND_IN_VALUE(float, kGlyphVertexDepth, 10, 0x60100, 0.0f);
GUEST_STAND_IN_VALUE(float, kGlyphColourScale, 10, 0x60104, 1.0f / 255.0f);
GUEST_STAND_IN_VALUE(float, kGlyphAlphaScale, 10, 0x60108, 1.0f / 255.0f);
GUEST_STAND_IN_VALUE(float, kGlyphTexelNumerator, 10, 0x6010C, 1.0f);

}  // namespace mainloop

namespace mainloop {

// Word-wrapped text blocks without a known address.
inline constexpr uint32_t kDrawWTextAlignedRightAt = dispatch::TitleEntry(10, 0x624);
inline constexpr uint32_t kDrawTextWrappedAt = dispatch::TitleEntry(10, 0x625);
inline constexpr uint32_t kDrawTextAlignedAt = dispatch::TitleEntry(10, 0x626);
inline constexpr uint32_t kDrawTextAlignedRightAt = dispatch::TitleEntry(10, 0x627);

}  // namespace mainloop

namespace mainloop {

// Stand-ins for the image's data of the ground rings' drawing: the ring texture's pack and item
// names, and the layout of its stage rectangles, a grid of columns x rows cells filled row by
// row, stage 0 at the top left.
GUEST_STAND_IN_TEXT(kRingTexturePack, 10, 0x40000, "rings");
// Found in the image: what DrawRings hands LazyResource::LazyResource.
GUEST_LOCATE(kRingTexturePack, 0, guest::CallArgument(0x3C5D2, 0x52D38, 1, 0).Of(1));
GUEST_STAND_IN_TEXT(kRingTextureName, 10, 0x40010, "rings.tex");
// Found in the image: what DrawRings hands LazyResource::LazyResource.
GUEST_LOCATE(kRingTextureName, 0, guest::CallArgument(0x3C5D2, 0x52D38, 1, 1).Of(1));
GUEST_STAND_IN_VALUE(int32_t, kRingAtlasColumns, 10, 0x40020, 4);
GUEST_STAND_IN_VALUE(int32_t, kRingAtlasRows, 10, 0x40024, 6);

}  // namespace mainloop

namespace mainloop {

// Damage options and the impact effects' reset.
inline constexpr uint32_t kDamageOptionsInitAt = dispatch::TitleEntry(10, 0x881);
inline constexpr uint32_t kDamageOptionsSetKeyedAt = dispatch::TitleEntry(10, 0x882);
inline constexpr uint32_t kResetImpactEffectsAt = 0x7222C;

}  // namespace mainloop

namespace mainloop {

// Routines of the game state, the loading display and the hero table that the front end calls
// and no description places or describes.
inline constexpr uint32_t kGameSetStartRequestAt = dispatch::TitleEntry(10, 0xF50);    // (name, entry number)
inline constexpr uint32_t kGameStepBackRecordAt = dispatch::TitleEntry(10, 0xF51);     // ()
inline constexpr uint32_t kLoadingDisplayShowAt = dispatch::TitleEntry(10, 0xF52);     // thiscall (record)
inline constexpr uint32_t kHeroApplyLevelStepAt = dispatch::TitleEntry(10, 0xF53);     // (hero)
inline constexpr uint32_t kHeroStatTextNextAt = dispatch::TitleEntry(10, 0xF54);       // (hero, stat) -> text
inline constexpr uint32_t kHeroStatTextAfterNextAt = dispatch::TitleEntry(10, 0xF55);  // (hero, stat) -> text

}  // namespace mainloop
