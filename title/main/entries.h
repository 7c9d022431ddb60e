/*
 * Gathers the guest addresses of main loop routines, some data values they use, and typed views
 * for calling the routines. An address is either a literal from the image or a
 * dispatch::TitleEntry number of subsystem 10. GUEST_ROUTINE in a .cpp file binds a body to such
 * an address, and a guest::Entry view reaches it with a calling convention and signature; callers
 * pass the X86Context first, as in kLoadLevel(c, name). Guest pointers travel as plain uint32_t,
 * so the compiler cannot tell an address from a number, and argument order and meaning rest on the
 * caller.
 */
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
// The number must be one that no other routine of subsystem 10 uses: the same pair of arguments
// gives the same entry, and two routines would then claim it.
inline constexpr uint32_t kFontGlyphIndexAt = dispatch::TitleEntry(10, 0x602);

}  // namespace mainloop

namespace mainloop {

// DrawTextBox and SetTextScratchBuffer in the image.
inline constexpr uint32_t kDrawWTextCenteredAt = 0x3D6EE;
// This entry and the next are numbered ones, unlike the image addresses on either side of them.
inline constexpr uint32_t kDrawWTextRightAt = dispatch::TitleEntry(10, 0x621);
inline constexpr uint32_t kDrawTextRightAt = dispatch::TitleEntry(10, 0x622);
inline constexpr uint32_t kSetTextArenaAt = 0x3D99F;

}  // namespace mainloop

#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/bind.h"

namespace mainloop {

// Constants of the glyph batch renderer in the image: the vertex depth, the colour and alpha
// scales and the texel-scale numerator. The stand-ins draw at depth 0 with colour bytes mapped to
// 0..1 and texture coordinates normalised to the power-of-two texture.
// The glyph routines' entries are not known: they are reached from the queue's replay (the second
// call of the title's code that PresentFrame, 0x1427C6, makes), which picks each record's routine
// through a jump table by the record's type: 2 opens a batch, 3 sets the colour, 7 draws a run.
GUEST_STAND_IN_VALUE(float, kGlyphVertexDepth, 10, 0x60100, 0.0f);
// Found in the image: the depth DrawGlyphRun hands each vertex's position call as its third float,
// the one word of the image's data those calls are handed there.
GUEST_LOCATE(kGlyphVertexDepth, 0,
             guest::CallArgumentWord(0x1427C6, 0x17D110, 1, 3).DataArgumentOnly().OfDistinct(1).ThroughCall(2).ThroughCase(7).Within(-1.0, 1.0));
// A factor of 1/255 turns a colour byte into 0..1: 255 gives 1.0 and 51 gives 0.2.
GUEST_STAND_IN_VALUE(float, kGlyphColourScale, 10, 0x60104, 1.0f / 255.0f);
// Kept apart from the colour scale although the default is equal, because each of the two is
// searched for in the image by itself.
GUEST_STAND_IN_VALUE(float, kGlyphAlphaScale, 10, 0x60108, 1.0f / 255.0f);
// Found in the image: SetTextColourImmediate multiplies the colour's blue, green and red bytes by the
// one scale and its alpha byte by the other, and hands the four products to SetVertexData4f
// (register 2, then blue, green, red and alpha): the colour scale is the factor of three products,
// each handed as one of the colour's arguments, the alpha scale of one, handed as the fourth float.
GUEST_LOCATE(kGlyphColourScale, 0,
             guest::FloatRead(0x1427C6, 1).InProducts(3).HandedAs(0x17D110, 1, 3).OfDistinct(1).ThroughCall(2)
                 .ThroughCase(3).Within(1.0e-6, 1.0));
// This search differs from the colour scale's in two places: one product instead of three, and
// argument 4 instead of arguments 1 to 3. Those two settings are what tell the scales apart, since
// the call, the case and the accepted range are the same.
GUEST_LOCATE(kGlyphAlphaScale, 0,
             guest::FloatRead(0x1427C6, 1).InProducts(1).HandedAs(0x17D110, 4).OfDistinct(1).ThroughCall(2)
                 .ThroughCase(3).Within(1.0e-6, 1.0));
// With a numerator of 1 the scale for a texture 256 texels wide is 1/256, so texel 64 lands at
// 0.25.
GUEST_STAND_IN_VALUE(float, kGlyphTexelNumerator, 10, 0x6010C, 1.0f);
// Found in the image: the one float BeginTextBatch divides by the font texture's power-of-two sizes.
GUEST_LOCATE(kGlyphTexelNumerator, 0,
             guest::FloatRead(0x1427C6, 1).For(guest::kDivided).Of(1).ThroughCall(2).ThroughCase(2).Within(1.0e-3, 1.0e3));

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
// The pack and item names come from the same constructor call; their searches differ only in the
// last number, 0 for the pack and 1 for the item.
GUEST_STAND_IN_TEXT(kRingTextureName, 10, 0x40010, "rings.tex");
// Found in the image: what DrawRings hands LazyResource::LazyResource.
GUEST_LOCATE(kRingTextureName, 0, guest::CallArgument(0x3C5D2, 0x52D38, 1, 1).Of(1));
// Four columns by six rows make 24 stages, 0 to 23. Stage s sits in column s % 4 and row s / 4, so
// stage 9 is column 1, row 2.
GUEST_STAND_IN_VALUE(int32_t, kRingAtlasColumns, 10, 0x40020, 4);
// A different row count changes only the height of the cells, whereas a different column count
// also moves the stages beyond the first row to other cells.
GUEST_STAND_IN_VALUE(int32_t, kRingAtlasRows, 10, 0x40024, 6);

}  // namespace mainloop

namespace mainloop {

// Damage options and the impact effects' reset.
inline constexpr uint32_t kDamageOptionsInitAt = dispatch::TitleEntry(10, 0x881);
// Used twice: DamageOptionsSetKeyed is bound here, and the kDamageOptionsSetKeyed view below calls
// through it, so a changed number moves both together.
inline constexpr uint32_t kDamageOptionsSetKeyedAt = dispatch::TitleEntry(10, 0x882);
// The kResetImpactEffects view below repeats this address as a literal. The two must stay equal,
// or calls through the view would no longer reach the routine bound here.
inline constexpr uint32_t kResetImpactEffectsAt = 0x7222C;

}  // namespace mainloop

namespace mainloop {

// Routines of the game state, the loading display and the hero table that the front end calls,
// whose entries and bodies are not known here.
inline constexpr uint32_t kGameSetStartRequestAt = dispatch::TitleEntry(10, 0xF50);    // (name, entry number)
inline constexpr uint32_t kGameStepBackRecordAt = dispatch::TitleEntry(10, 0xF51);     // ()
// The record in the note is the argument after the object: under Thiscall the object itself is the
// first word of the view's signature.
inline constexpr uint32_t kLoadingDisplayShowAt = dispatch::TitleEntry(10, 0xF52);     // thiscall (record)
inline constexpr uint32_t kHeroApplyLevelStepAt = dispatch::TitleEntry(10, 0xF53);     // (hero)
// The text result is a guest address, which the view returns as uint32_t.
inline constexpr uint32_t kHeroStatTextNextAt = dispatch::TitleEntry(10, 0xF54);       // (hero, stat) -> text
inline constexpr uint32_t kHeroStatTextAfterNextAt = dispatch::TitleEntry(10, 0xF55);  // (hero, stat) -> text

}  // namespace mainloop

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace mainloop {

// CheatRecord::AddFixedEntries
inline constexpr guest::Entry<0x1C653, guest::Thiscall, void(uint32_t, int32_t n)> kAddFixedEntries;
// CheatRecord::AddNumberedEntries
inline constexpr guest::Entry<0x1C471, guest::Thiscall, void(uint32_t self, int32_t n)> kAddNumberedEntries;
// The angle is a signed 16-bit value. A caller that loads it as unsigned casts it first, as
// EnterLevel does for its view angle: 0x8123 becomes -32477.
inline constexpr guest::Entry<0x3C4EE, guest::Cdecl,
                              void(float x, float y, float z, int16_t angle, float scale, int16_t stage,
                                   uint8_t mode, int32_t size)>
    kAddRingAtAngle;
// The sixth parameter has no name but must still be passed. Cdecl arguments are found by position,
// so leaving it out would shift amountOut, resultOut and impulse by one word.
inline constexpr guest::Entry<0x48E4A, guest::Cdecl,
                              uint32_t(uint32_t target, uint32_t attacker, float minimum, float maximum,
                                       uint32_t flags, uint32_t, uint32_t amountOut, uint32_t resultOut,
                                       uint32_t impulse)>
    kApplyDamage;
inline constexpr guest::Entry<0xCF9B2, guest::Cdecl, void(uint32_t object)> kApplyDefinition;
inline constexpr guest::Entry<0x7C656, guest::Cdecl, void(int32_t i)> kApplyPendingHeroRecordByte;
// Returns a bool that EnterLevel ignores. EnterLevel passes the address returned by
// kHeroCharacterConstruct, and only after checking that it is not zero.
inline constexpr guest::Entry<0x3423C, guest::Cdecl, bool(uint32_t owner)> kAttachHeroFlagsComponent;
// The second word is named unused but belongs to the signature, so a call still has to supply it.
inline constexpr guest::Entry<0x3A790, guest::Cdecl, void(uint32_t colour, uint32_t unused)> kBeginFrame;
inline constexpr guest::Entry<0x45AF8, guest::Cdecl, void()> kCaptureSessionSettings;
// Under Thiscall self travels in ecx and the other fourteen arguments go on the stack, which the
// callee clears. The words p0 to p3 come in the same order as in kSetVectors below.
inline constexpr guest::Entry<0x1F081, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t model, uint32_t modelWord, uint32_t matrix,
                                       uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t columns,
                                       uint32_t rows, float horizontal, float vertical, float pull,
                                       float velocity, uint32_t wind)>
    kClothModelCreate;
// Takes two floats, size and floor, between the position and the last word; kClothModelDrawAt has
// the same position and word without them.
inline constexpr guest::Entry<0x1D513, guest::Thiscall,
                              void(uint32_t instance, uint32_t position, float size, float floor,
                                   uint32_t word)>
    kClothModelDraw;
inline constexpr guest::Entry<0x1D54E, guest::Thiscall,
                              void(uint32_t self, uint32_t position, uint32_t word)>
    kClothModelDrawAt;
inline constexpr guest::Entry<0x7F11D, guest::Cdecl, int32_t(uint32_t slot)> kCountPlayerSlotPowers;
inline constexpr guest::Entry<0x7CDBD, guest::Cdecl,
                              uint32_t(uint32_t asset, int32_t hero, uint32_t position, int32_t heading)>
    kCreateHeroModelInstance;
inline constexpr guest::Entry<0x77ECC, guest::Cdecl, void()> kCreateRippleBuffers;
// Takes its address from kDamageOptionsInitAt, the constant the body is bound with. Pass the start
// of the record as self, not the start of its fields: the routine adds the 16 bytes itself.
inline constexpr guest::Entry<kDamageOptionsInitAt, guest::Thiscall, void(uint32_t self)> kDamageOptionsInit;
// Returns 1 when the values were stored or replaced and 0 when all four entries hold other keys,
// so only the result tells a caller of a refusal. The arguments are 32 bits wide but are stored as
// int16_t, so they need to lie within -32768 to 32767. The key must not be -1, which would leave
// the entry marked free.
inline constexpr guest::Entry<kDamageOptionsSetKeyedAt, guest::Thiscall,
                              int32_t(uint32_t self, int32_t key, int32_t first, int32_t second,
                                      int32_t third)>
    kDamageOptionsSetKeyed;
inline constexpr guest::Entry<0x3A597, guest::Cdecl, double(uint32_t a, uint32_t b)> kDistance2DSquared;
inline constexpr guest::Entry<0x1FCEB, guest::Cdecl,
                              void(uint8_t frameOpen, uint32_t overlayArg)>
    kDrawLoadingFrames;
inline constexpr guest::Entry<0x6DD33, guest::Cdecl,
                              void(uint32_t model, uint32_t colour, uint32_t matrix, float scale)>
    kDrawModelNodeGlows;
inline constexpr guest::Entry<0x72FB8, guest::Cdecl,
                              void(uint32_t texture, int32_t x, int32_t y, int32_t layer, uint32_t colour)>
    kDrawSpriteEntry;
// Has the same signature as kDrawWTextCentered, and the text is a bare 32-bit address in both, so
// the compiler cannot catch a call to the wrong one.
inline constexpr guest::Entry<0x3D9A4, guest::Cdecl,
                              void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kDrawTextCentered;
// kDrawWTextAligned below takes the same seven arguments in the same order. The last four are all
// int32_t, so a mixed-up width, clip bound or line height still compiles.
inline constexpr guest::Entry<0x3DA57, guest::Cdecl,
                              int32_t(int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                                      int32_t clipBottom, int32_t lineHeight)>
    kDrawWText;
inline constexpr guest::Entry<0x3D750, guest::Cdecl,
                              int32_t(int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                                      int32_t clipBottom, int32_t lineHeight)>
    kDrawWTextAligned;
// The address repeats kDrawWTextCenteredAt from above; change both or neither.
inline constexpr guest::Entry<0x3D6EE, guest::Cdecl,
                              void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kDrawWTextCentered;
inline constexpr guest::Entry<0x69C6E, guest::Cdecl, int32_t(int32_t level)> kEffectivePowerLevel;
inline constexpr guest::Entry<0x3A9C4, guest::Cdecl, void(uint8_t enable)> kEnableHeroPackAllocator;
// ClothModel::EnableRootMatrix
inline constexpr guest::Entry<0x1D4AB, guest::Thiscall, void(uint32_t self)> kEnableRootMatrix;
// Both words are named unused, yet the signature has them and a call must supply both.
inline constexpr guest::Entry<0x3A7B9, guest::Cdecl, void(uint32_t unused0, uint32_t unused1)> kEndFrame;
inline constexpr guest::Entry<0x3E96D, guest::Cdecl, void()> kEndGameSession;
// TextDatabase::FindByKeys
inline constexpr guest::Entry<0x1C923, guest::Cdecl,
                              uint32_t(uint32_t key1, uint32_t key2, uint32_t key3)>
    kFindByKeys;
inline constexpr guest::Entry<0x45950, guest::Cdecl, void(int32_t player)> kFindHeroVariantPack;
// ScrollTextPanel::FreeLines
inline constexpr guest::Entry<0x21D77, guest::Thiscall, void(uint32_t self)> kFreeLines;
inline constexpr guest::Entry<0x148C2C, guest::Cdecl, void(uint8_t kind)> kFrontEndOpen;
inline constexpr guest::Entry<0x1496B6, guest::Cdecl, void(int32_t index)> kFrontEndUnloadLevelByIndex;
// The unnamed arguments follow the note at kGameSetStartRequestAt: the name first, then the entry
// number.
inline constexpr guest::Entry<kGameSetStartRequestAt, guest::Cdecl,
                              void(uint32_t, int32_t)>
    kGameSetStartRequest;
inline constexpr guest::Entry<kGameStepBackRecordAt, guest::Cdecl, void()> kGameStepBackRecord;
inline constexpr guest::Entry<0x3D986, guest::Cdecl, int32_t()> kGetFontLineHeight;
// ClothModel::GetNodeMatrix
inline constexpr guest::Entry<0x1D4F1, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t index)>
    kGetNodeMatrix;
inline constexpr guest::Entry<0x3E685, guest::Cdecl, uint8_t()> kGetSessionStateByte;
inline constexpr guest::Entry<0x3A139, guest::Cdecl, int32_t()> kGetStepIndex;
// SwfTimelineOps::GotoLabelAndPlay
inline constexpr guest::Entry<0x14FD0C, guest::Thiscall,
                              void(uint32_t self, uint32_t label)>
    kGotoLabelAndPlay;
// The word named unused stands between cc and kind. Dropping it would put kind into the wrong
// stack position, so it has to be passed even though its value has no name.
inline constexpr guest::Entry<0x1C964, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, float radius, float value,
                                       int16_t a, int16_t b, int16_t cc, uint32_t unused, uint8_t kind)>
    kGridNodeSet;
// TextDatabase::HasEntryByKeys
inline constexpr guest::Entry<0x1F040, guest::Cdecl,
                              uint32_t(uint32_t key1, uint32_t key2, uint32_t key3)>
    kHasEntryByKeys;
// CheatRecord::HasFlag1
inline constexpr guest::Entry<0x1C42B, guest::Thiscall, uint32_t(uint32_t self)> kHasFlag1;
// CheatRecord::HasFlag10
inline constexpr guest::Entry<0x1C450, guest::Thiscall, uint32_t(uint32_t self)> kHasFlag10;
// CheatRecord::HasFlag2
inline constexpr guest::Entry<0x1C432, guest::Thiscall, uint32_t(uint32_t self)> kHasFlag2;
// CheatRecord::HasFlag20
inline constexpr guest::Entry<0x1C466, guest::Thiscall, uint32_t(uint32_t self)> kHasFlag20;
// CheatRecord::HasFlag4
inline constexpr guest::Entry<0x1C418, guest::Thiscall, uint32_t(uint32_t self)> kHasFlag4;
// CheatRecord::HasFlag40
inline constexpr guest::Entry<0x1C45B, guest::Thiscall, uint32_t(uint32_t self)> kHasFlag40;
// CheatRecord::HasFlag8
inline constexpr guest::Entry<0x1C445, guest::Thiscall, uint32_t(uint32_t self)> kHasFlag8;
inline constexpr guest::Entry<0x3BEF5, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, float size, int32_t duration,
                                       float endSize, uint32_t owner, uint32_t attach)>
    kHazardCloudConstruct;
// The argument is the hero, as noted at kHeroApplyLevelStepAt.
inline constexpr guest::Entry<kHeroApplyLevelStepAt, guest::Cdecl, void(int32_t)> kHeroApplyLevelStep;
inline constexpr guest::Entry<0x71968, guest::Cdecl, int16_t(uint32_t slot, int32_t flag)> kHeroAttributeRank;
inline constexpr guest::Entry<0x715C7, guest::Cdecl, float(uint32_t slot, float factor)> kHeroAttributeValueA;
inline constexpr guest::Entry<0x71797, guest::Cdecl, float(uint32_t slot, float factor)> kHeroAttributeValueB;
// Returns a double where the A and B views return a float, and takes an integer flag where they
// take a float factor, so a call cannot be switched between them by changing the name alone.
inline constexpr guest::Entry<0x71A68, guest::Cdecl,
                              double(uint32_t slot, int32_t flag)>
    kHeroAttributeValueC;
// The caller supplies the memory: EnterLevel passes a 2048-byte block from kOperatorNew, and makes
// the call only when that block is not zero. It takes a zero result to mean that there is no hero
// and moves on to the next player. The player argument counts from 0.
inline constexpr guest::Entry<0x83436, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, int16_t heading,
                                       int32_t player)>
    kHeroCharacterConstruct;
inline constexpr guest::Entry<0x70C57, guest::Cdecl, double(int32_t hero)> kHeroGetLevelProgress;
// Takes a hero by address, while kHeroGetLevelProgress above takes an int32_t hero. Either kind of
// value converts silently to the other, so check which one a routine wants.
inline constexpr guest::Entry<0x70BB1, guest::Cdecl,
                              uint8_t(uint32_t heroAddress, uint32_t name)>
    kHeroGetSubRecordByteAtName;
// Picks the sub-record by number, where the view above takes a name.
inline constexpr guest::Entry<0x70BD5, guest::Cdecl,
                              uint8_t(uint32_t heroAddress, int32_t sub)>
    kHeroGetSubRecordFirstByte;
inline constexpr guest::Entry<0x7139D, guest::Cdecl, void(uint8_t keep)> kHeroInit;
inline constexpr guest::Entry<0x71DD3, guest::Cdecl, void(uint32_t slot)> kHeroMenuEntry;
inline constexpr guest::Entry<0x70C6B, guest::Cdecl, float(int32_t level)> kHeroNextLevelExperience;
// The side comes before the hero, as in kHeroSelectPlaceModel. Both are int32_t, so swapped
// arguments compile without a warning.
inline constexpr guest::Entry<0x1B4BC, guest::Cdecl, void(int32_t side, int32_t hero)> kHeroSelectAddPick;
inline constexpr guest::Entry<0x1B408, guest::Cdecl, void()> kHeroSelectCommitStage;
inline constexpr guest::Entry<0x1BC3F, guest::Cdecl, void()> kHeroSelectDraw;
inline constexpr guest::Entry<0x1B6EB, guest::Cdecl, void()> kHeroSelectEnter;
inline constexpr guest::Entry<0x1B479, guest::Cdecl, int32_t(int32_t side)> kHeroSelectGetPickCount;
inline constexpr guest::Entry<0x1B473, guest::Cdecl, int32_t()> kHeroSelectGetPickTotal;
inline constexpr guest::Entry<0x1B485, guest::Cdecl, uint32_t()> kHeroSelectGetStageName;
// A result of 0 is one of the three conditions EnterLevel needs for its second view reset.
inline constexpr guest::Entry<0x1B3F6, guest::Cdecl, uint32_t()> kHeroSelectIsUnchosen;
inline constexpr guest::Entry<0x1B5D4, guest::Cdecl, void()> kHeroSelectLeave;
inline constexpr guest::Entry<0x1B810, guest::Cdecl, void(int32_t side, int32_t hero)> kHeroSelectPlaceModel;
inline constexpr guest::Entry<0x1B577, guest::Cdecl, int32_t(int32_t side)> kHeroSelectRemovePick;
inline constexpr guest::Entry<0x1B090, guest::Cdecl,
                              void(int32_t a, int32_t total, uint32_t area, uint32_t stages,
                                   uint32_t excluded, uint32_t screen)>
    kHeroSelectSetup;
inline constexpr guest::Entry<0x70C94, guest::Cdecl,
                              void(int32_t hero, int32_t count)>
    kHeroSetAllSubRecordCounts;
// This is the header's only Stdcall view: the callee removes the two arguments, 8 bytes, from the
// stack. Declared as Cdecl, each call would leave the stack pointer off by that amount.
inline constexpr guest::Entry<0x71310, guest::Stdcall, void(int32_t hero, int32_t level)> kHeroSetLevel;
inline constexpr guest::Entry<0x711AE, guest::Cdecl,
                              float(int32_t hero, int32_t sub, int32_t kind, uint32_t table)>
    kHeroStatLookup;
// The unnamed arguments are the hero and then the stat, the same order as in kHeroStatTextNext.
inline constexpr guest::Entry<kHeroStatTextAfterNextAt, guest::Cdecl,
                              uint32_t(int32_t, int32_t)>
    kHeroStatTextAfterNext;
inline constexpr guest::Entry<kHeroStatTextNextAt, guest::Cdecl,
                              uint32_t(int32_t, int32_t)>
    kHeroStatTextNext;
// Takes the same two arguments as kHeroSetLevel but under Cdecl, where the caller clears the
// stack, so the two declarations are not interchangeable.
inline constexpr guest::Entry<0x71521, guest::Cdecl, void(int32_t hero, int32_t level)> kHeroUnlockHero;
inline constexpr guest::Entry<0x3AA11, guest::Cdecl, uint8_t(uint32_t levelName)> kInitHeroPackSlots;
inline constexpr guest::Entry<0x4CD71, guest::Cdecl, void()> kInitHudHandles;
inline constexpr guest::Entry<0x61DEC, guest::Cdecl, void()> kInitParticleSystem;
inline constexpr guest::Entry<0x45BAD, guest::Cdecl, void()> kInitSessionServices;
inline constexpr guest::Entry<0xE58C7, guest::Cdecl, void()> kInstallSpawnHooks;
inline constexpr guest::Entry<0x3AB1C, guest::Cdecl, uint32_t()> kIsHeroRosterExhausted;
inline constexpr guest::Entry<0x22025, guest::Cdecl, uint32_t()> kIsModalScreenPending;
// EnterLevel passes the current-name field and not the request: the request has been copied there
// and cleared by the time of this call.
inline constexpr guest::Entry<0x4817D, guest::Cdecl, void(uint32_t name)> kLoadLevel;
// The first word is the object and the second the record, in line with the note at
// kLoadingDisplayShowAt.
inline constexpr guest::Entry<kLoadingDisplayShowAt, guest::Thiscall,
                              void(uint32_t, uint32_t)>
    kLoadingDisplayShow;
inline constexpr guest::Entry<0x206D6, guest::Cdecl, void()> kLoadingThreadStart;
// Takes its font as an argument, whereas the text drawing views above have no font parameter.
inline constexpr guest::Entry<0x3D550, guest::Cdecl,
                              int32_t(uint32_t font, uint32_t text, int32_t count)>
    kMeasureText;
inline constexpr guest::Entry<0x3D6E9, guest::Cdecl,
                              int32_t(uint32_t font, uint32_t text, int32_t count)>
    kMeasureWText;
inline constexpr guest::Entry<0x1084DF, guest::Thiscall, uint32_t(uint32_t self)> kMemberAConstruct;
inline constexpr guest::Entry<0x10513A, guest::Thiscall, void(uint32_t self)> kMemberADestroy;
inline constexpr guest::Entry<0x3A9FF, guest::Cdecl, void()> kNoteSwapPlayer;
inline constexpr guest::Entry<0xCDBCA, guest::Cdecl, uint32_t(uint32_t object)> kNullToZero;
inline constexpr guest::Entry<0x6A089, guest::Cdecl, uint32_t(uint32_t id)> kPowerDescriptorById;
inline constexpr guest::Entry<0x9B64C, guest::Cdecl, uint32_t()> kPowerReturnZero;
inline constexpr guest::Entry<0x46DF1, guest::Cdecl, uint8_t()> kProcessLevelRequest;
inline constexpr guest::Entry<0x7B78B, guest::Cdecl, void(int32_t force)> kProcessPathRequests;
inline constexpr guest::Entry<0x4709E, guest::Cdecl, void(uint32_t block)> kReadOptionsFromProgress;
inline constexpr guest::Entry<0x3AC6F, guest::Cdecl, void()> kReleaseHeroPackSlots;
// The signature is empty although ResetImpactEffects has a parameter: the X86Context is the host's
// handle for the call, not a guest argument.
inline constexpr guest::Entry<0x7222C, guest::Cdecl, void()> kResetImpactEffects;
inline constexpr guest::Entry<0x22086, guest::Cdecl, void()> kResetModalScreensSeen;
inline constexpr guest::Entry<0x5FEB3, guest::Cdecl, void()> kResetParticleSystem;
inline constexpr guest::Entry<0x3C278, guest::Cdecl, void()> kResetRingTables;
inline constexpr guest::Entry<0x72F3F, guest::Cdecl,
                              void(uint32_t first, uint32_t second)>
    kResetTextureCache;
// The heading is 32 bits wide here but 16 in kHeroCharacterConstruct. Widening matters for values
// with the top bit set: 0x8123 gives -32477 when read as signed and 33059 when not.
inline constexpr guest::Entry<0x84C14, guest::Cdecl,
                              void(int32_t slot, float x, float y, float z, int32_t heading,
                                   int32_t spawnIndex, int32_t secondIndex)>
    kRespawnHero;
inline constexpr guest::Entry<0x48ABC, guest::Cdecl, void()> kRestoreSessionSettings;
inline constexpr guest::Entry<0x71E94, guest::Cdecl,
                              uint8_t(uint32_t hero, uint32_t name)>
    kRollHeroPowerChance;
// The hero is a uint8_t here, so only 0 to 255 fit; 256 would turn into 0.
inline constexpr guest::Entry<0x70FEC, guest::Cdecl,
                              uint8_t(uint8_t hero, uint32_t table, uint32_t column, uint32_t row)>
    kRollStatChance;
inline constexpr guest::Entry<0x3A851, guest::Cdecl, uint32_t(uint32_t colour, float f)> kScaleColourRGB;
inline constexpr guest::Entry<0x47D9B, guest::Cdecl, void()> kSceneFrameDraw;
inline constexpr guest::Entry<0x1FD49, guest::Thiscall, void(uint32_t set)> kScriptHookSetUpdate;
inline constexpr guest::Entry<0x21DBC, guest::Thiscall,
                              void(uint32_t self, uint8_t busy)>
    kScrollTextPanelBuild;
inline constexpr guest::Entry<0x218E6, guest::Thiscall, void(uint32_t self)> kScrollTextPanelDraw;
inline constexpr guest::Entry<0x2187A, guest::Thiscall, void(uint32_t self)> kScrollTextPanelScroll;
inline constexpr guest::Entry<0x7C681, guest::Cdecl,
                              uint32_t(uint32_t defaultName, int32_t i, int32_t kind, uint32_t record)>
    kSelectHeroAssetName;
inline constexpr guest::Entry<0x47034, guest::Cdecl, void(float v)> kSetAttackScaleInverse;
inline constexpr guest::Entry<0x47025, guest::Cdecl, void(float v)> kSetDamageScale;
// The fourth word is named unused but still has to follow the three offsets.
inline constexpr guest::Entry<0x3A041, guest::Cdecl,
                              int32_t(int32_t r, int32_t g, int32_t b, uint32_t unused)>
    kSetFadeOffsets;
// CheatRecord::SetFlag1
inline constexpr guest::Entry<0x1C22C, guest::Thiscall, void(uint32_t self, uint32_t on)> kSetFlag1;
// CheatRecord::SetFlag2
inline constexpr guest::Entry<0x1C23E, guest::Thiscall, void(uint32_t self, uint32_t on)> kSetFlag2;
// CheatRecord::SetFlag20
inline constexpr guest::Entry<0x1C31C, guest::Thiscall, void(uint32_t self)> kSetFlag20;
// CheatRecord::SetFlag4
inline constexpr guest::Entry<0x1C2A5, guest::Thiscall, void(uint32_t self, uint32_t on)> kSetFlag4;
// CheatRecord::SetFlag8
inline constexpr guest::Entry<0x1C2D7, guest::Thiscall, void(uint32_t self)> kSetFlag8;
// ParamComponent::SetFloatParam
inline constexpr guest::Entry<0x2FEF6, guest::Thiscall, void(uint32_t self, float v)> kSetFloatParam;
// CheatRecord::SetPowerLevels
inline constexpr guest::Entry<0x1C626, guest::Thiscall, void(uint32_t self, int32_t level)> kSetPowerLevels;
// ClothModel::SetRootMatrix
inline constexpr guest::Entry<0x1D474, guest::Thiscall, void(uint32_t self, uint32_t matrix)> kSetRootMatrix;
// The player is a signed byte, so it can carry negative values down to -128, unlike the uint8_t
// arguments elsewhere in this header.
inline constexpr guest::Entry<0x3A9F5, guest::Cdecl, void(int8_t player)> kSetSwapPlayer;
// This is the routine of kSetTextColourAt, with the address written out a second time; keep the
// two equal.
inline constexpr guest::Entry<0x3D59B, guest::Cdecl,
                              void(uint32_t colour, int32_t iconAlpha, uint32_t keep)>
    kSetTextColour;
inline constexpr guest::Entry<0x48C49, guest::Cdecl, void()> kSetUpPlayerMode;
// ClothModel::SetVectors
inline constexpr guest::Entry<0x1D4B6, guest::Thiscall,
                              void(uint32_t self, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)>
    kSetVectors;
inline constexpr guest::Entry<0x3A5B8, guest::Cdecl, uint32_t(uint32_t result, uint32_t v)> kSideVector;
inline constexpr guest::Entry<0x69C46, guest::Thiscall,
                              float(uint32_t self, int32_t level)>
    kStatTableGetNamed17;
inline constexpr guest::Entry<0x47DC9, guest::Cdecl, void()> kTearDownLevel;
// Takes three keys like kFindByKeys and kHasEntryByKeys, but returns a signed number where
// kFindByKeys returns the address of a text. EnterLevel shows the key order of those two: a fixed
// key, the level name, then another fixed key.
inline constexpr guest::Entry<0x45381, guest::Cdecl,
                              int32_t(uint32_t key1, uint32_t key2, uint32_t key3)>
    kTextDatabaseGetIntByKeys;
inline constexpr guest::Entry<0x50852, guest::Cdecl, uint8_t(uint32_t text)> kTextEntryListAdd;
inline constexpr guest::Entry<0x5079F, guest::Cdecl, void()> kTextEntryListClear;
inline constexpr guest::Entry<0x507DB, guest::Cdecl, uint32_t(int32_t index)> kTextEntryListDescribe;
inline constexpr guest::Entry<0x71F66, guest::Cdecl,
                              void(uint32_t target, uint32_t hero, uint32_t name)>
    kTryHeroPowerProc;
inline constexpr guest::Entry<0x7CBFB, guest::Cdecl, void(int32_t hero, int32_t variant)> kUnlockHeroVariant;
inline constexpr guest::Entry<0x4CDBD, guest::Cdecl, void()> kUnregisterHudCallbacks;
// CheatRecord::UpdateCodeEntry
inline constexpr guest::Entry<0x1C83C, guest::Thiscall, void(uint32_t self)> kUpdateCodeEntry;
inline constexpr guest::Entry<0x7DED8, guest::Cdecl,
                              void(uint32_t model, uint32_t resource, uint32_t player, uint32_t owner,
                                   uint32_t position, int32_t heading, float scale, uint32_t drawFlag)>
    kUpdateHeroModelTransform;
inline constexpr guest::Entry<0x3AD6C, guest::Cdecl, void()> kUpdateHeroSwap;
inline constexpr guest::Entry<0x48D98, guest::Cdecl, void()> kUpdateModeCountdowns;
inline constexpr guest::Entry<0xD0B52, guest::Cdecl,
                              uint8_t(uint32_t object, uint32_t step)>
    kUpdateObjectFrame;
inline constexpr guest::Entry<0x45DD9, guest::Cdecl, void()> kUpdatePlayerCounts;
inline constexpr guest::Entry<0x49D83, guest::Thiscall, double(uint32_t self)> kVec2fNorm;
// The destination comes before the source here and in the two views below. Both are uint32_t, so a
// swapped call compiles and would write over the text meant to be read.
inline constexpr guest::Entry<0x3A24C, guest::Cdecl, void(uint32_t dst, uint32_t src)> kWStrAppend;
// Its source is a different kind of text from the one kWStrAppend takes, but the signatures are
// identical, so only the name tells the two apart.
inline constexpr guest::Entry<0x3A275, guest::Cdecl, void(uint32_t dst, uint32_t src)> kWStrAppendNarrow;
inline constexpr guest::Entry<0x3A1C2, guest::Cdecl, void(uint32_t dst, uint32_t src)> kWStrCopy;

}  // namespace mainloop
