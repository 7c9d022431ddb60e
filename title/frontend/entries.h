#pragma once
// Guest entries of the front end's routines whose entries in the image are not known here. Each
// section of the front end has sixteen entries of the subsystem's block (0x10 * section); a
// section with more routines than that continues in the block's overflow range from 0xE00, in
// the order noted beside each. Methods take the object in ecx and remove their arguments
// (thiscall); free routines leave the arguments to the caller (cdecl).

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "title/hero/entries.h"
#include "title/hero/hero_variants.h"
#include "title/hero/player_stats.h"
#include "title/main/entries.h"
#include "title/main/front_end_services.h"
#include "title/main/game_session.h"
#include "title/main/hero_table.h"
#include "title/platform/entries.h"
#include "title/platform/movie.h"
#include "title/platform/save_device.h"
#include "title/script/entries.h"
#include "host/runtime/bind.h"

namespace frontend {

constexpr uint32_t FrontEndEntry(uint32_t n) { return dispatch::TitleEntry(30, n); }

// ---- Stream reader and the movie object (methods of SwfMovie) ----
inline constexpr uint32_t kSwfReadBitsAt = FrontEndEntry(0x10);            // (n) -> value
inline constexpr uint32_t kSwfReadSignedBitsAt = FrontEndEntry(0x11);      // (n) -> value
inline constexpr uint32_t kSwfReadU16At = FrontEndEntry(0x12);             // () -> u16
inline constexpr uint32_t kSwfReadU32At = FrontEndEntry(0x13);             // () -> u32
inline constexpr uint32_t kSwfReadU32RawAt = FrontEndEntry(0x14);          // () -> u32
inline constexpr uint32_t kSwfReadBytesAt = FrontEndEntry(0x15);           // (destination, n)
inline constexpr uint32_t kSwfReadStringAt = FrontEndEntry(0x16);          // () -> text in place
inline constexpr uint32_t kSwfReadRgbAt = FrontEndEntry(0x17);             // () -> 0xFFRRGGBB
inline constexpr uint32_t kSwfReadRgbaAt = FrontEndEntry(0x18);            // () -> 0xAARRGGBB
inline constexpr uint32_t kSwfReadColorAt = FrontEndEntry(0x19);           // (withAlpha) -> colour
inline constexpr uint32_t kSwfReadColorAlignedAt = FrontEndEntry(0x1A);    // (withAlpha) -> colour
inline constexpr uint32_t kSwfReadRectAt = FrontEndEntry(0x1B);            // (4 floats out)
inline constexpr uint32_t kSwfReadMatrixAt = FrontEndEntry(0x1C);          // (SwfMatrix out)
inline constexpr uint32_t kSwfReadColorTransformAt = FrontEndEntry(0x1D);  // (transform out, withAlpha)
inline constexpr uint32_t kSwfReadTagHeaderAt = FrontEndEntry(0x1E);       // () -> record code
inline constexpr uint32_t kSwfMovieConstructAt = FrontEndEntry(0x1F);     // () -> this
inline constexpr uint32_t kSwfMovieOpenAt = FrontEndEntry(0xE00);          // (name, image) -> bool
inline constexpr uint32_t kSwfMovieDestructAt = FrontEndEntry(0xE01);      // ()
inline constexpr uint32_t kSwfMovieDeleteAt = FrontEndEntry(0xE02);        // ()

// ---- Tag loop, frames and sprites ----
inline constexpr uint32_t kSwfExecuteTagsAt = FrontEndEntry(0x20);               // SwfMovie method ()
inline constexpr uint32_t kSwfSpriteInstanceConstructAt = FrontEndEntry(0x21);   // method (frame count) -> this
inline constexpr uint32_t kSwfSetLoadingFrameAt = FrontEndEntry(0x22);           // method (frame)
inline constexpr uint32_t kSwfDefineSpriteAt = FrontEndEntry(0x23);              // cdecl (movie)
inline constexpr uint32_t kSwfFrameCommandConstructAt = FrontEndEntry(0x24);     // method (kind) -> this

// ---- Action records ----
inline constexpr uint32_t kSwfActionConstructAt = FrontEndEntry(0x30);     // method () -> this
inline constexpr uint32_t kSwfActionDestructAt = FrontEndEntry(0x31);      // method ()
inline constexpr uint32_t kSwfActionCopyFromAt = FrontEndEntry(0x32);      // method (source)
inline constexpr uint32_t kSwfActionSetUrlAt = FrontEndEntry(0x33);        // method (text)
inline constexpr uint32_t kSwfActionSetTargetAt = FrontEndEntry(0x34);     // method (text)
inline constexpr uint32_t kSwfActionSetPushValueAt = FrontEndEntry(0x35);  // method (text)
inline constexpr uint32_t kSwfActionSetLabelAt = FrontEndEntry(0x36);      // method (text)
inline constexpr uint32_t kSwfDecodeActionsAt = FrontEndEntry(0x37);       // cdecl (movie) -> action or null
inline constexpr uint32_t kSwfDoActionTagAt = FrontEndEntry(0x38);         // cdecl (movie)

// ---- Definition records read by the shape, text and sound families (cdecl) ----
inline constexpr uint32_t kSwfDefineShapeAt = FrontEndEntry(0x40);        // (movie, withAlpha)
inline constexpr uint32_t kSwfReadStylesAt = FrontEndEntry(0x41);         // (movie, withAlpha)
inline constexpr uint32_t kSwfReadShapeRecordAt = FrontEndEntry(0x42);    // (movie, x*, y*, withAlpha) -> bool
inline constexpr uint32_t kSwfDefineMorphShapeAt = FrontEndEntry(0x43);   // (movie)
inline constexpr uint32_t kSwfDefineTextAt = FrontEndEntry(0x50);         // (movie, withAlpha)
inline constexpr uint32_t kSwfReadTextRecordAt = FrontEndEntry(0x51);     // (movie, glyphBits, advanceBits, withAlpha)
inline constexpr uint32_t kSwfDefineEditTextAt = FrontEndEntry(0x52);     // (movie)
inline constexpr uint32_t kSwfDefineButtonAt = FrontEndEntry(0x53);       // (movie)
inline constexpr uint32_t kSwfDefineButton2At = FrontEndEntry(0x54);      // (movie)
inline constexpr uint32_t kSwfReadButtonRecordAt = FrontEndEntry(0x55);   // (movie, withColorTransform)
inline constexpr uint32_t kSwfDefineButtonCxformAt = FrontEndEntry(0x56); // (movie)
inline constexpr uint32_t kSwfDefineBitmapAt = FrontEndEntry(0x57);       // (movie)
inline constexpr uint32_t kSwfSoundStreamHeadAt = FrontEndEntry(0x60);    // (movie, kind)
inline constexpr uint32_t kSwfSoundStreamBlockAt = FrontEndEntry(0x61);   // (movie)

// ---- Polygon routines (cdecl) ----
inline constexpr uint32_t kPolygonArea2At = FrontEndEntry(0xA0);             // (n, points) -> double
inline constexpr uint32_t kContourArea2At = FrontEndEntry(0xA1);             // (first) -> double
inline constexpr uint32_t kIsPolygonCounterClockwiseAt = FrontEndEntry(0xA2);  // (n, points) -> bool
inline constexpr uint32_t kIsContourCounterClockwiseAt = FrontEndEntry(0xA3);  // (first) -> bool
inline constexpr uint32_t kReversePolygonAt = FrontEndEntry(0xA4);           // (n, points, indexes)
inline constexpr uint32_t kPointOutsidePolygonAt = FrontEndEntry(0xA5);      // (points, n, x, y) -> 1 outside
inline constexpr uint32_t kContourInsidePolygonAt = FrontEndEntry(0xA6);     // (points, n, first) -> 1 inside
inline constexpr uint32_t kReverseContourAt = FrontEndEntry(0xA7);           // (first) -> new first
inline constexpr uint32_t kDrawPartTrianglesAt = FrontEndEntry(0xA8);        // (part)

// ---- The triangulator (cdecl) ----
inline constexpr uint32_t kTriangulatePolygonAt = FrontEndEntry(0x110);         // (n, points, triangles) -> bool
inline constexpr uint32_t kTriangulateContoursAt = FrontEndEntry(0x111);        // (count, sizes, points, triangles) -> 0
inline constexpr uint32_t kSeidelNewNodeAt = FrontEndEntry(0x112);              // () -> node or -1
inline constexpr uint32_t kSeidelNewTrapezoidAt = FrontEndEntry(0x113);         // () -> trapezoid or -1
inline constexpr uint32_t kSeidelRandomOrderAt = FrontEndEntry(0x114);          // (n)
inline constexpr uint32_t kSeidelChooseSegmentAt = FrontEndEntry(0x115);        // () -> segment
inline constexpr uint32_t kSeidelLogStarAt = FrontEndEntry(0x116);              // (n) -> count
inline constexpr uint32_t kSeidelPhaseSizeAt = FrontEndEntry(0x117);            // (n, h) -> count
inline constexpr uint32_t kSeidelInitQueryStructureAt = FrontEndEntry(0x118);   // (segment) -> root node
inline constexpr uint32_t kSeidelIsLeftOfAt = FrontEndEntry(0x119);             // (segment, point) -> bool
inline constexpr uint32_t kSeidelLocateEndpointAt = FrontEndEntry(0x11A);       // (point, other end, root) -> trapezoid
inline constexpr uint32_t kSeidelAddSegmentAt = FrontEndEntry(0x11B);           // (segment)
inline constexpr uint32_t kSeidelMergeTrapezoidsAt = FrontEndEntry(0x11C);      // (segment, first, last, side)
inline constexpr uint32_t kSeidelConstructTrapezoidsAt = FrontEndEntry(0x11D);  // (n)
inline constexpr uint32_t kSeidelMonotonateAt = FrontEndEntry(0x120);           // (n) -> polygons
inline constexpr uint32_t kSeidelTraversePolygonAt = FrontEndEntry(0x121);      // (polygon, trapezoid, from, direction)
inline constexpr uint32_t kSeidelMakeMonotonePolyAt = FrontEndEntry(0x122);     // (polygon, a, b) -> new polygon
inline constexpr uint32_t kSeidelGetVertexPositionsAt = FrontEndEntry(0x123);   // (a, b, chain of a*, chain of b*)
inline constexpr uint32_t kSeidelGetAngleAt = FrontEndEntry(0x124);             // (p, next, other) -> double
inline constexpr uint32_t kSeidelTriangulateMonotoneAt = FrontEndEntry(0x125);  // (n, count, triangles) -> triangles
inline constexpr uint32_t kSeidelTriangulateSingleAt = FrontEndEntry(0x126);    // (n, top, side, triangles)

// ---- Characters, the character list and the display list ----
inline constexpr uint32_t kSwfAddCharacterAt = FrontEndEntry(0xB0);             // SwfMovie (character)
inline constexpr uint32_t kSwfFindCharacterAt = FrontEndEntry(0xB1);            // SwfMovie (id) -> character
inline constexpr uint32_t kSwfPrepareCharactersAt = FrontEndEntry(0xB2);        // SwfMovie ()
inline constexpr uint32_t kSwfFinishCharactersAt = FrontEndEntry(0xB3);         // SwfMovie ()
inline constexpr uint32_t kSwfReleaseSpriteCharactersAt = FrontEndEntry(0xB4);  // SwfMovie ()
inline constexpr uint32_t kSwfReleaseCharactersAt = FrontEndEntry(0xB5);        // SwfMovie ()
inline constexpr uint32_t kSwfCharacterConstructAt = FrontEndEntry(0xB6);       // (kind, id) -> this
inline constexpr uint32_t kSwfCharacterDestructAt = FrontEndEntry(0xB7);        // (flags) -> this
inline constexpr uint32_t kSwfCharacterSetClipRectAt = FrontEndEntry(0xB8);     // (x0, y0, x1, y1)
inline constexpr uint32_t kSwfDisplayListPlaceAt = FrontEndEntry(0xB9);  // (character, depth, matrix, cxform, ratio, clip)
inline constexpr uint32_t kSwfDisplayListRemoveAt = FrontEndEntry(0xBA);       // (character, depth) -> character
inline constexpr uint32_t kSwfDisplayListRemoveDepthAt = FrontEndEntry(0xBB);  // (depth)
inline constexpr uint32_t kSwfDisplayListClearAt = FrontEndEntry(0xBC);        // ()
inline constexpr uint32_t kSwfDisplayListResetPoolAt = FrontEndEntry(0xBD);    // ()
inline constexpr uint32_t kSwfDisplayListFindSpriteAt = FrontEndEntry(0xBE);   // (name) -> character
inline constexpr uint32_t kSwfDisplayListHitTestAt = FrontEndEntry(0xBF);      // (event) -> action holder
// The value types (methods), continuing the section above.
inline constexpr uint32_t kSwfMatrixSetIdentityAt = 0x14531E;                       // ()
inline constexpr uint32_t kSwfMatrixCopyAt = FrontEndEntry(0xE03);                  // (source)
inline constexpr uint32_t kSwfMatrixMultiplyAt = FrontEndEntry(0xE04);              // (result, other)
inline constexpr uint32_t kSwfColorTransformSetIdentityAt = 0x14451A;               // ()
inline constexpr uint32_t kSwfColorTransformSetIdentityKeepFlagAt = FrontEndEntry(0xE05);  // ()
inline constexpr uint32_t kSwfColorTransformCopyAt = FrontEndEntry(0xE06);          // (source)
inline constexpr uint32_t kSwfColorTransformConcatAt = FrontEndEntry(0xE07);        // (other, result)
inline constexpr uint32_t kSwfColorTransformApplyRedAt = FrontEndEntry(0xE08);      // (byte) -> byte
inline constexpr uint32_t kSwfColorTransformApplyGreenAt = FrontEndEntry(0xE09);    // (byte) -> byte
inline constexpr uint32_t kSwfColorTransformApplyBlueAt = FrontEndEntry(0xE0A);     // (byte) -> byte
inline constexpr uint32_t kSwfColorTransformApplyAlphaAt = FrontEndEntry(0xE0B);    // (byte) -> byte
inline constexpr uint32_t kSwfColorTransformApplyAt = FrontEndEntry(0xE0C);         // (colour) -> colour
inline constexpr uint32_t kSwfColorTransformApplyToGreyAt = FrontEndEntry(0xE0D);   // () -> colour

// ---- Display-list drawing and clip masks ----
inline constexpr uint32_t kSwfDrawContextInitAt = 0x17C282;  // static initialiser of the context stack
inline constexpr uint32_t kSwfDrawContextResetAt = FrontEndEntry(0xC1);
inline constexpr uint32_t kSwfDrawContextPushAt = FrontEndEntry(0xC2);  // (list, entry, matrix, cxform) -> pushed
inline constexpr uint32_t kSwfDrawContextPopAt = FrontEndEntry(0xC3);   // (unused, matrix out, cxform out)
inline constexpr uint32_t kSwfDisplayListDrawAt = FrontEndEntry(0xC4);  // SwfDisplayList (matrix, cxform)
inline constexpr uint32_t kSwfDisplayListDrawClipEntryAt = FrontEndEntry(0xC5);
inline constexpr uint32_t kSwfClipMaskBuildAt = FrontEndEntry(0xC6);
inline constexpr uint32_t kSwfClipMaskInvalidateAt = FrontEndEntry(0xC7);

// ---- Draw state (cdecl) ----
inline constexpr uint32_t kSetDrawMatrixAt = FrontEndEntry(0xD0);               // (matrix)
inline constexpr uint32_t kSetColorTransformConstantsAt = FrontEndEntry(0xD1);  // (cxform, colour*, flag) -> colour
inline constexpr uint32_t kSelectPlainVertexProgramAt = FrontEndEntry(0xD2);    // ()
inline constexpr uint32_t kSetStreamSourceCachedAt = FrontEndEntry(0xD3);       // (buffer, stride)

// ---- Sprite instance registries (methods of SwfSpriteInstance unless noted) ----
inline constexpr uint32_t kSwfSetNameAt = FrontEndEntry(0x140);              // (text)
inline constexpr uint32_t kSwfAddNamedChildAt = FrontEndEntry(0x141);        // (child, id, depth)
inline constexpr uint32_t kSwfFindNamedChildAt = FrontEndEntry(0x142);       // (name, id) -> owner sprite
inline constexpr uint32_t kSwfFindChildAt = FrontEndEntry(0x143);            // (name, id) -> instance
inline constexpr uint32_t kSwfClearNamedChildrenAt = FrontEndEntry(0x144);   // ()
inline constexpr uint32_t kSwfAddTextFieldAt = FrontEndEntry(0x145);         // (definition) -> field
inline constexpr uint32_t kSwfFindTextFieldAt = FrontEndEntry(0x146);        // (name, id) -> field
inline constexpr uint32_t kSwfSetFieldTextAt = FrontEndEntry(0x147);         // (name, text)
inline constexpr uint32_t kSwfSetFieldWideTextAt = FrontEndEntry(0x148);     // (name, UTF-16 text)
inline constexpr uint32_t kSwfSetFieldColorAt = FrontEndEntry(0x149);        // (name, colour)
inline constexpr uint32_t kSwfClearTextFieldsAt = FrontEndEntry(0x14A);      // ()
inline constexpr uint32_t kSwfSetVariableAt = 0x14AF8A;                      // (name, value, update byte)
inline constexpr uint32_t kSwfSetFrameLabelAt = FrontEndEntry(0x14B);        // (text)
inline constexpr uint32_t kSwfFindFrameLabelAt = FrontEndEntry(0x14C);       // (label) -> u16 frame or 0xFFFF
inline constexpr uint32_t kSwfAddFrameCommandAt = FrontEndEntry(0x14D);      // (command)
inline constexpr uint32_t kSwfAdvanceFrameAt = FrontEndEntry(0x14E);         // ()
inline constexpr uint32_t kSwfRewindAt = FrontEndEntry(0x14F);               // ()
// Continuing the section above in the overflow range.
inline constexpr uint32_t kSwfInstanceCopyFromAt = FrontEndEntry(0xE10);     // (definition) -> 1
inline constexpr uint32_t kSwfInstanceDestroyAt = FrontEndEntry(0xE11);      // ()
inline constexpr uint32_t kSwfClearDisplayTreeAt = FrontEndEntry(0xE12);     // ()
inline constexpr uint32_t kSwfInstanceDrawAt = FrontEndEntry(0xE13);         // ()
inline constexpr uint32_t kSwfFrameCommandClearAt = FrontEndEntry(0xE14);    // SwfFrameCommand ()
inline constexpr uint32_t kSwfFrameCommandCopyFromAt = FrontEndEntry(0xE15); // SwfFrameCommand (source)
inline constexpr uint32_t kParseIntListAt = FrontEndEntry(0xE16);            // cdecl (ints, n, text)
inline constexpr uint32_t kParseNameListAt = FrontEndEntry(0xE17);           // cdecl (32-byte slots, n, text)
inline constexpr uint32_t kFindTextListIndexAt = FrontEndEntry(0xE18);       // cdecl (name) -> index or 0

// ---- Movie loading and level lists (SwfLevelList methods take the list in ecx) ----
inline constexpr uint32_t kLoadSwfMovieAt = FrontEndEntry(0x70);          // cdecl (list, file name, image, level name) -> 8 or 0
inline constexpr uint32_t kSwfLevelListHasAt = FrontEndEntry(0x71);       // (number) -> bool
inline constexpr uint32_t kSwfLevelListRootOfAt = FrontEndEntry(0x72);    // (number) -> timeline or null
inline constexpr uint32_t kSwfLevelListUnloadAt = FrontEndEntry(0x73);    // (number)
inline constexpr uint32_t kSwfLevelListFindByNameAt = FrontEndEntry(0x74);  // (level name) -> movie or null
inline constexpr uint32_t kUnloadLevelByNameAt = FrontEndEntry(0x75);     // cdecl (list, level name)
inline constexpr uint32_t kSwfLevelListReleaseDisplayAt = FrontEndEntry(0x76);  // ()
inline constexpr uint32_t kSwfLevelListDeleteAllAt = FrontEndEntry(0x77);  // ()
inline constexpr uint32_t kSwfLevelListResetAllAt = FrontEndEntry(0x78);   // ()
inline constexpr uint32_t kSwfLevelListStartAllAt = FrontEndEntry(0x79);   // (frame, flag)

inline constexpr uint32_t kOpenFrontEndMovieAt = 0x149447;  // cdecl (file name, image)

// ---- Entry points and screen state (cdecl) ----
inline constexpr uint32_t kFrontEndInitAt = 0x148B31;             // ()
inline constexpr uint32_t kFrontEndOpenAt = 0x148C2C;             // (kind byte)
inline constexpr uint32_t kFrontEndShowScreenAt = 0x148E2D;       // (port or -1, option)
inline constexpr uint32_t kFrontEndStartGameAt = 0x148EEC;        // (screen; -2 quietly)
inline constexpr uint32_t kFrontEndUnloadFixedLevelsAt = 0x149695;  // ()
inline constexpr uint32_t kFrontEndUnloadLevelByIndexAt = 0x1496B6;  // (index 0 or 1)
inline constexpr uint32_t kFrontEndReturnAt = FrontEndEntry(0x80);      // (screen)
// Entered, closed, cancelled and requested screens: declared where their first callers are.
using script::kFrontEndEnterAt;           // (port)
using script::kFrontEndCloseAt;           // ()
using platform::kFrontEndCancelScreenAt;  // ()
using mainloop::kRequestFrontEndScreenAt;  // (screen)

// ---- Update step, input and drawing (cdecl) ----
inline constexpr uint32_t kFrontEndUpdateAt = 0x1496D5;               // ()
inline constexpr uint32_t kFrontEndDrawCallbackAt = 0x14959E;         // ()
inline constexpr uint32_t kFrontEndHandleInputAt = FrontEndEntry(0x90);  // (list)
inline constexpr uint32_t kFrontEndDrawAt = FrontEndEntry(0x91);         // (list)
inline constexpr uint32_t kSwfClearGotoStatesAt = FrontEndEntry(0x92);   // (movie)
inline constexpr uint32_t kFrontEndPollSaveNoticeAt = FrontEndEntry(0x93);  // ()
inline constexpr uint32_t kMapPadToKeyConditionAt = FrontEndEntry(0x130);   // (port) -> code
inline constexpr uint32_t kPollFrontEndKeyAt = FrontEndEntry(0x131);        // () -> code

// The menu command channel: the dispatcher, which the runtime wraps (thiscall: timeline, text).
inline constexpr uint32_t kRunFrontEndCommandAt = 0x14F231;
// The command routines (cdecl: timeline, name, argument text or null, argument number).
inline constexpr uint32_t kRunGameStateCommandAt = FrontEndEntry(0x1D0);
inline constexpr uint32_t kRunOptionCommandAt = FrontEndEntry(0x150);
inline constexpr uint32_t kRunGameFlagCommandAt = FrontEndEntry(0x160);
inline constexpr uint32_t kRunLabelCommandAt = FrontEndEntry(0x1E0);
inline constexpr uint32_t kRunEarlyLetterCommandAt = FrontEndEntry(0x170);
inline constexpr uint32_t kRunMiddleLetterCommandAt = FrontEndEntry(0x180);
inline constexpr uint32_t kRunGameActionCommandAt = FrontEndEntry(0x1F0);
inline constexpr uint32_t kRunLateLetterCommandAt = FrontEndEntry(0x190);

// ---- Game-state services only the front end calls, at entries of their own subsystems ----
using mainloop::kGetSessionPresetByteAt;  // () -> byte
// While the session plays a movie of its own over the front end, the front end neither takes
// input nor draws; a start press ends that movie, and the mode-0 pad sequence starts one.
inline constexpr uint32_t kGetSessionBusyByteAt = mainloop::kIsSessionMovieModeAt;  // () -> byte
// The opened front end's scrolling text panel (the object at kFrontEndLoadingDisplay): build,
// scroll, draw and free its lines.
inline constexpr uint32_t kLoadingDisplayStartAt = 0x21DBC;   // thiscall (full)
inline constexpr uint32_t kLoadingDisplayUpdateAt = 0x2187A;  // thiscall ()
inline constexpr uint32_t kLoadingDisplayDrawAt = 0x218E6;    // thiscall ()
inline constexpr uint32_t kFreeGlobalBufferAt = 0x21D77;      // thiscall ()
using mainloop::kGameResetSaveMarkerAt;  // ()
using mainloop::kGameCancelStepAt;  // ()
// Leaving the front end opened in mode 1 leaves the hero selection that opened it; the hero
// selection's models and the hero view are the overlays drawn over the opened and entered menus.
inline constexpr uint32_t kGameResumeStepAt = 0x1B5D4;          // ()
inline constexpr uint32_t kGameDrawOpenedOverlayAt = 0x1BC3F;   // ()
inline constexpr uint32_t kGameSkipMediaAt = mainloop::kEndSessionMovieAt;           // ()
inline constexpr uint32_t kGameRequestMediaAt = mainloop::kPlaySessionMovieAt;       // (name)
using script::kSaveGetResultByteAt;  // () -> non-zero when the save worker's last operation succeeded
inline constexpr uint32_t kGameDrawEnteredOverlayAt = 0x6DF73;  // ()
inline constexpr uint32_t kHeroIsVariantUnlockedAt = hero::kIsHeroVariantAvailableAt;  // (hero, variant) -> byte
using platform::kFindSaveOnDevicesAt;  // () -> byte
inline constexpr uint32_t kSaveStartOperationAt = platform::kStartLoadAt;             // (slot, mode byte)
inline constexpr uint32_t kHasFixedTextPrefixAt = FrontEndEntry(0x81);                 // () -> byte
inline constexpr uint32_t kHeroSetPendingChangeAt = mainloop::kHeroStagePairAt;      // (hero, sub, pair, codes)
inline constexpr uint32_t kHeroSetVariantAt = hero::kSetPendingHeroVariantAt;         // (hero, variant)
using mainloop::kGameFirstClearMarkerBitAt;  // () -> index
inline constexpr uint32_t kSaveSelectSlotAt = platform::kSetSaveSlotAt;               // (slot)
inline constexpr uint32_t kSaveStartSecondOperationAt = platform::kStartDeleteAt;     // (slot)
inline constexpr uint32_t kTextEntryListAddAt = 0x50852;                              // (key) -> added byte
inline constexpr uint32_t kGetPlayerPadAt = 0x7ED9F;         // (player) -> pad record
using mainloop::kGameSetStartRequestAt;  // (name, entry number)
using mainloop::kGameStepBackRecordAt;   // ()
using mainloop::kLoadingDisplayShowAt;   // thiscall (record)
// The menus' own video plays in the second movie slot, opened from an item of a loaded pack.
inline constexpr uint32_t kPlayVideoAt = platform::kOpenSecondMovieAt;               // (name)
using platform::kLaunchTitleAt;           // (word, number)
using hero::kGameSwitchSetAt;            // (switch, value)
using hero::kPlayerSlotEquipPowerAt;     // (player slot, entry)
using hero::kHeroUnlockChecksPassedAt;   // (hero) -> 0..4
inline constexpr uint32_t kCountFlaggedPadRecordsAt = platform::kCountConnectedPadsAt;  // () -> count
inline constexpr uint32_t kPlayerSlotApplyHeroLevelAt = hero::kInitPlayerSlotStatsAt;  // (player slot)
using mainloop::kHeroApplyLevelStepAt;     // (hero)
using mainloop::kHeroStatTextNextAt;       // (hero, stat) -> text
using mainloop::kHeroStatTextAfterNextAt;  // (hero, stat) -> text
// The opened front end's scrolling text panel; its first word heads the list of its lines.
inline constexpr uint32_t kFrontEndLoadingDisplay = 0x1DD520;

// ---- Action interpreter (cdecl) ----
inline constexpr uint32_t kRunActionsAt = FrontEndEntry(0x1A0);         // (timeline, first action)
inline constexpr uint32_t kResolveTargetPathAt = FrontEndEntry(0x1A1);  // (timeline, path) -> timeline
inline constexpr uint32_t kGetSpritePropertyAt = FrontEndEntry(0x1A2);  // (timeline, index) -> text
inline constexpr uint32_t kSetSpritePropertyAt = FrontEndEntry(0x1A3);  // (timeline, index, value)

// ---- Timeline playback (methods of SwfSpriteInstance) ----
inline constexpr uint32_t kSwfRunFrameAt = FrontEndEntry(0x1B0);          // (frame, run actions) -> bool
inline constexpr uint32_t kSwfSeekFrameAt = FrontEndEntry(0x1B1);         // (frame)
inline constexpr uint32_t kSwfGotoFrameAt = FrontEndEntry(0x1B2);         // (frame, stop)
inline constexpr uint32_t kSwfGotoLabelAt = FrontEndEntry(0x1B3);         // (label, unused)
inline constexpr uint32_t kSwfGotoLabelAndPlayAt = 0x14FD0C;              // (label)
inline constexpr uint32_t kSwfJumpToFrameAt = FrontEndEntry(0x1B5);       // (frame, stop flag)
inline constexpr uint32_t kSwfTimelineTickAt = FrontEndEntry(0x1B6);      // ()
inline constexpr uint32_t kSwfTickAndDrawAt = FrontEndEntry(0x1B7);       // (matrix, cxform)
inline constexpr uint32_t kSwfTimelineHandleEventAt = FrontEndEntry(0x1B8);  // (event) -> bool
inline constexpr uint32_t kSwfTimelineResetAt = FrontEndEntry(0x1B9);     // ()
inline constexpr uint32_t kSwfCreateTextFieldsAt = FrontEndEntry(0x1BA);  // ()
inline constexpr uint32_t kSwfClearFrameAt = FrontEndEntry(0x1BB);        // (frame entry)
inline constexpr uint32_t kSwfInstanceClearAt = FrontEndEntry(0x1BC);     // ()
inline constexpr uint32_t kSwfInstanceDestructAt = FrontEndEntry(0x1BD);  // ()

// ---- String stack and variable list (methods of the head word) ----
inline constexpr uint32_t kInitNullWordAt = FrontEndEntry(0x200);        // () -> this
inline constexpr uint32_t kSwfStackPushAt = FrontEndEntry(0x201);        // (text) -> true
inline constexpr uint32_t kSwfStackPopAt = FrontEndEntry(0x202);         // (128-byte buffer) -> text
inline constexpr uint32_t kSwfStackClearAt = FrontEndEntry(0x203);       // ()
inline constexpr uint32_t kSwfVariablesFindAt = FrontEndEntry(0x204);    // (name) -> node
inline constexpr uint32_t kSwfVariablesGetAt = FrontEndEntry(0x205);     // (name) -> value
inline constexpr uint32_t kSwfVariablesNewEntryAt = FrontEndEntry(0x206);  // (name, value) -> node
inline constexpr uint32_t kSwfVariablesSetAt = FrontEndEntry(0x207);     // (name, value)
inline constexpr uint32_t kSwfVariablesClearAt = FrontEndEntry(0x208);   // ()

// ---- Edit-text character (methods of SwfEditText) ----
inline constexpr uint32_t kSwfEditTextConstructAt = FrontEndEntry(0x210);      // (id) -> this
inline constexpr uint32_t kSwfEditTextCopyConstructAt = FrontEndEntry(0x211);  // (source) -> this
inline constexpr uint32_t kSwfEditTextSetBoundsAt = FrontEndEntry(0x212);      // (4 floats)
inline constexpr uint32_t kSwfEditTextSetLayoutAt = FrontEndEntry(0x213);      // (align, left, right, indent, leading)
inline constexpr uint32_t kSwfEditTextSetFontHeightAt = FrontEndEntry(0x214);  // (height)
inline constexpr uint32_t kSwfEditTextSetVariableNameAt = FrontEndEntry(0x215);  // (name)
inline constexpr uint32_t kSwfEditTextSetInitialTextAt = FrontEndEntry(0x216);   // (text)
inline constexpr uint32_t kSwfEditTextSetTextAt = FrontEndEntry(0x217);          // (text, keep)
inline constexpr uint32_t kSwfEditTextSetWideTextAt = FrontEndEntry(0x218);      // (UTF-16 text, keep)
inline constexpr uint32_t kSwfEditTextResetTextAt = FrontEndEntry(0x219);        // ()
inline constexpr uint32_t kSwfEditTextIsScrollableAt = FrontEndEntry(0x21A);     // () -> bool
inline constexpr uint32_t kSwfEditTextScrollUpAt = FrontEndEntry(0x21B);         // () -> bool
inline constexpr uint32_t kSwfEditTextScrollDownAt = FrontEndEntry(0x21C);       // () -> bool
inline constexpr uint32_t kSwfEditTextDestructAt = FrontEndEntry(0x21D);         // ()
inline constexpr uint32_t kSwfEditTextVariableNameAt = FrontEndEntry(0x21E);     // () -> name (virtual)
inline constexpr uint32_t kSwfEditTextDeletingDestructorAt = FrontEndEntry(0x21F);  // (flags) -> this (virtual)
// Continuing the section above in the overflow range.
inline constexpr uint32_t kSwfEditTextDrawAt = FrontEndEntry(0xE19);  // (entry, matrix, cxform) (virtual)

// ---- Sprite character (methods of SwfSprite) ----
inline constexpr uint32_t kSwfSpriteConstructAt = FrontEndEntry(0x240);       // (id, frame count) -> this
inline constexpr uint32_t kSwfSpriteCloneAt = FrontEndEntry(0x241);           // (source, name) -> this
inline constexpr uint32_t kSwfSpriteDestructAt = FrontEndEntry(0x24A);        // ()

// ---- Display properties (methods of SwfDisplayProperties) ----
inline constexpr uint32_t kSwfPropertiesConstructAt = FrontEndEntry(0x260);   // () -> this
inline constexpr uint32_t kSwfPropertiesCopyAt = FrontEndEntry(0x261);        // (source)
inline constexpr uint32_t kSwfPropertiesFreeAt = FrontEndEntry(0x262);        // ()
inline constexpr uint32_t kSwfPropertiesApplyAlphaAt = FrontEndEntry(0x263);  // (cxform); this may be null
inline constexpr uint32_t kSwfPropertiesBuildMatrixAt = FrontEndEntry(0x264); // cdecl (properties, matrix) -> matrix

}  // namespace frontend

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace frontend {

// SwfCharacterListOps::AddCharacter
inline constexpr guest::Entry<kSwfAddCharacterAt, guest::Thiscall,
                              void(uint32_t movie, uint32_t character)>
    kAddCharacter;
// SwfInstanceOps::AddFrameCommand
inline constexpr guest::Entry<kSwfAddFrameCommandAt, guest::Thiscall,
                              void(uint32_t self, uint32_t command)>
    kAddFrameCommand;
// SwfInstanceOps::AdvanceFrame
inline constexpr guest::Entry<kSwfAdvanceFrameAt, guest::Thiscall, void(uint32_t self)> kAdvanceFrame;
// SwfInstanceOps::ClearNamedChildren
inline constexpr guest::Entry<kSwfClearNamedChildrenAt, guest::Thiscall,
                              void(uint32_t self)>
    kClearNamedChildren;
// SwfCharacterListOps::FindCharacter
inline constexpr guest::Entry<kSwfFindCharacterAt, guest::Thiscall,
                              uint32_t(uint32_t movie, uint16_t id)>
    kFindCharacter;
// SwfInstanceOps::FindChild
inline constexpr guest::Entry<kSwfFindChildAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, int32_t id)>
    kFindChild;
// SwfInstanceOps::FindFrameLabel
inline constexpr guest::Entry<kSwfFindFrameLabelAt, guest::Thiscall,
                              uint16_t(uint32_t self, uint32_t label)>
    kFindFrameLabel;
// SwfInstanceOps::FindTextField
inline constexpr guest::Entry<kSwfFindTextFieldAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, int32_t id)>
    kFindTextField;
// SwfTimelineOps::GotoLabel
inline constexpr guest::Entry<kSwfGotoLabelAt, guest::Thiscall,
                              void(uint32_t self, uint32_t label, uint32_t)>
    kGotoLabel;
// SwfDisplayListOps::HitTest
inline constexpr guest::Entry<kSwfDisplayListHitTestAt, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t event)>
    kHitTest;
inline constexpr guest::Entry<kInitNullWordAt, guest::Thiscall, uint32_t(uint32_t self)> kInitNullWord;
inline constexpr guest::Entry<kLoadSwfMovieAt, guest::Cdecl,
                              uint32_t(uint32_t list, uint32_t fileName, uint32_t image, uint32_t levelName)>
    kLoadSwfMovie;
inline constexpr guest::Entry<kParseIntListAt, guest::Cdecl,
                              void(uint32_t values, int32_t count, uint32_t text)>
    kParseIntList;
// SwfMovieOps::ReadBits
inline constexpr guest::Entry<kSwfReadBitsAt, guest::Thiscall, uint32_t(uint32_t self, uint32_t n)> kReadBits;
// SwfMovieOps::ReadColorAligned
inline constexpr guest::Entry<kSwfReadColorAlignedAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint8_t withAlpha)>
    kReadColorAligned;
// SwfMovieOps::ReadColorTransform
inline constexpr guest::Entry<kSwfReadColorTransformAt, guest::Thiscall,
                              void(uint32_t self, uint32_t destination, uint8_t withAlpha)>
    kReadColorTransform;
// SwfMovieOps::ReadMatrix
inline constexpr guest::Entry<kSwfReadMatrixAt, guest::Thiscall,
                              void(uint32_t self, uint32_t destination)>
    kReadMatrix;
// SwfMovieOps::ReadRect
inline constexpr guest::Entry<kSwfReadRectAt, guest::Thiscall,
                              void(uint32_t self, uint32_t destination)>
    kReadRect;
// SwfMovieOps::ReadSignedBits
inline constexpr guest::Entry<kSwfReadSignedBitsAt, guest::Thiscall,
                              int32_t(uint32_t self, uint32_t n)>
    kReadSignedBits;
// SwfMovieOps::ReadString
inline constexpr guest::Entry<kSwfReadStringAt, guest::Thiscall, uint32_t(uint32_t self)> kReadString;
// SwfMovieOps::ReadU16
inline constexpr guest::Entry<kSwfReadU16At, guest::Thiscall, uint16_t(uint32_t self)> kReadU16;
// SwfMovieOps::ReadU32
inline constexpr guest::Entry<kSwfReadU32At, guest::Thiscall, uint32_t(uint32_t self)> kReadU32;
inline constexpr guest::Entry<kRunActionsAt, guest::Cdecl,
                              void(uint32_t timeline, uint32_t first)>
    kRunActions;
// SwfCharacterOps::SetClipRect
inline constexpr guest::Entry<kSwfCharacterSetClipRectAt, guest::Thiscall,
                              void(uint32_t self, float x0, float y0, float x1, float y1)>
    kSetClipRect;
inline constexpr guest::Entry<kSetColorTransformConstantsAt, guest::Cdecl,
                              uint32_t(uint32_t transform, uint32_t colour, uint8_t flag)>
    kSetColorTransformConstants;
inline constexpr guest::Entry<kSetDrawMatrixAt, guest::Cdecl, void(uint32_t matrix)> kSetDrawMatrix;
// SwfInstanceOps::SetFieldText
inline constexpr guest::Entry<kSwfSetFieldTextAt, guest::Thiscall,
                              void(uint32_t self, uint32_t name, uint32_t text)>
    kSetFieldText;
// SwfInstanceOps::SetFieldWideText
inline constexpr guest::Entry<kSwfSetFieldWideTextAt, guest::Thiscall,
                              void(uint32_t self, uint32_t name, uint32_t text)>
    kSetFieldWideText;
inline constexpr guest::Entry<kSetStreamSourceCachedAt, guest::Cdecl,
                              void(uint32_t buffer, uint32_t stride)>
    kSetStreamSourceCached;
// SwfInstanceOps::SetVariable
inline constexpr guest::Entry<0x14AF8A, guest::Thiscall,
                              void(uint32_t self, uint32_t name, uint32_t value, uint8_t update)>
    kSetVariable;
inline constexpr guest::Entry<kSwfActionConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self)>
    kSwfActionOpsConstruct;
inline constexpr guest::Entry<kSwfActionDestructAt, guest::Thiscall,
                              void(uint32_t self)>
    kSwfActionOpsDestruct;
inline constexpr guest::Entry<kSwfPropertiesBuildMatrixAt, guest::Cdecl,
                              uint32_t(uint32_t properties, uint32_t matrix)>
    kSwfBuildPropertiesMatrix;
inline constexpr guest::Entry<kSwfCharacterConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t kind, uint16_t id)>
    kSwfCharacterOpsConstruct;
inline constexpr guest::Entry<kSwfCharacterDestructAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t flags)>
    kSwfCharacterOpsDestruct;
inline constexpr guest::Entry<kSwfClipMaskBuildAt, guest::Cdecl, void(uint32_t entry)> kSwfClipMaskBuild;
inline constexpr guest::Entry<kSwfColorTransformApplyAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t colour)>
    kSwfColorTransformOpsApply;
inline constexpr guest::Entry<0x14451A, guest::Thiscall,
                              void(uint32_t self)>
    kSwfColorTransformOpsSetIdentity;
inline constexpr guest::Entry<kSwfDisplayListDrawAt, guest::Thiscall,
                              void(uint32_t self, uint32_t matrix, uint32_t transform)>
    kSwfDisplayDrawDraw;
inline constexpr guest::Entry<kSwfDisplayListClearAt, guest::Thiscall,
                              void(uint32_t self)>
    kSwfDisplayListOpsClear;
inline constexpr guest::Entry<kSwfPropertiesConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self)>
    kSwfDisplayPropertiesOpsConstruct;
inline constexpr guest::Entry<kSwfPropertiesFreeAt, guest::Thiscall,
                              void(uint32_t self)>
    kSwfDisplayPropertiesOpsFree;
inline constexpr guest::Entry<kSwfFrameCommandConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, int32_t kind)>
    kSwfFrameCommandOpsConstruct;
inline constexpr guest::Entry<kSwfInstanceDestroyAt, guest::Thiscall,
                              void(uint32_t self)>
    kSwfInstanceOpsDestroy;
inline constexpr guest::Entry<kSwfRewindAt, guest::Thiscall, void(uint32_t self)> kSwfInstanceOpsRewind;
inline constexpr guest::Entry<kSwfMatrixCopyAt, guest::Thiscall,
                              void(uint32_t self, uint32_t source)>
    kSwfMatrixOpsCopy;
inline constexpr guest::Entry<kSwfMatrixMultiplyAt, guest::Thiscall,
                              void(uint32_t self, uint32_t result, uint32_t other)>
    kSwfMatrixOpsMultiply;
inline constexpr guest::Entry<0x14531E, guest::Thiscall, void(uint32_t self)> kSwfMatrixOpsSetIdentity;
inline constexpr guest::Entry<kSwfMovieDeleteAt, guest::Thiscall, void(uint32_t self)> kSwfMovieOpsDelete;
inline constexpr guest::Entry<kSwfSpriteInstanceConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint16_t frameCount)>
    kSwfSpriteInstanceOpsConstruct;
inline constexpr guest::Entry<kSwfStackClearAt, guest::Thiscall, void(uint32_t self)> kSwfStringStackOpsClear;
inline constexpr guest::Entry<kSwfInstanceClearAt, guest::Thiscall, void(uint32_t self)> kSwfTimelineOpsClear;
inline constexpr guest::Entry<kSwfInstanceDestructAt, guest::Thiscall,
                              void(uint32_t self)>
    kSwfTimelineOpsDestruct;
inline constexpr guest::Entry<kSwfVariablesClearAt, guest::Thiscall,
                              void(uint32_t self)>
    kSwfVariableListOpsClear;
inline constexpr guest::Entry<kUnloadLevelByNameAt, guest::Cdecl,
                              void(uint32_t list, uint32_t levelName)>
    kUnloadLevelByName;

}  // namespace frontend
