#pragma once
// The SWF stream reader, record headers and the movie object: a file image is parsed in one
// forward pass; little-endian values, bit fields most significant bit first.
//
// Movies come from the player's disc and may be malformed: every read is bounded by the end
// of the current record and by the file length the header gives. Past either bound a read
// gives zeros; a read past the file length also marks the movie as rejected.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/entries.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_records.h"

namespace frontend {

// Loader state shared by every parse (one parse at a time).
namespace SwfLoader {
GUEST_UNLOCATED_GLOBAL(uint8_t, inSprite, 30, 0x2000, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, rootFramesLoaded, 30, 0x2004, 0);
GUEST_UNLOCATED_GLOBAL(int32_t, spriteFramesLoaded, 30, 0x2008, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, morphShape, 30, 0x200C, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, morphEndShape, 30, 0x200D, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, bitmapFillSeen, 30, 0x200E, 0);
GUEST_UNLOCATED_GLOBAL(uint8_t, movedToOrigin, 30, 0x200F, 0);
// The bounds of the parse: the file length of the header, and the offset reads stop at
// (the current record's end, or the file length between records).
GUEST_UNLOCATED_GLOBAL(uint32_t, fileEnd, 30, 0x2010, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, readLimit, 30, 0x2014, 0);
// Set when a read or a record reached past the file length: the movie is rejected.
GUEST_UNLOCATED_GLOBAL(uint8_t, overrun, 30, 0x2018, 0);
// Sprite definitions being read, nested.
GUEST_UNLOCATED_GLOBAL(uint32_t, spriteDepth, 30, 0x201C, 0);
}  // namespace SwfLoader

// Constants of the title's data; the values stand in for the image's.
GUEST_STAND_IN_VALUE(float, kSwfCoordinateScale, 30, 0x2020, 0.05f);          // twips to units
GUEST_STAND_IN_VALUE(float, kSwfFixedScale, 30, 0x2024, 1.0f / 65536.0f);     // 16.16 terms
GUEST_STAND_IN_VALUE(float, kSwfColorTransformScale, 30, 0x2028, 1.0f / 256.0f);   // 8.8 terms
GUEST_STAND_IN_VALUE(uint32_t, kSwfFrameTime, 30, 0x202C, 1000u);             // the clock counts milliseconds
// Found in the image, below the front end's movie opening (0x149447): LoadSwfMovie is the one
// routine it calls that hands the movie's size to a call (its allocation), and SwfMovie::Open the
// one routine LoadSwfMovie calls that calls AllocWithTagA once (the root timeline's allocation).
inline constexpr uint32_t kOpenFrontEndMovieEntry = 0x149447;
constexpr guest::Locator SwfMovieOpenLocator(guest::Locator l) {
  return l.ThroughCallThatHands(kSwfMovieBytes).ThroughCallThatCalls(core::kAllocWithTagA.kAddress, 1);
}
// What SwfMovie::Open divides by the movie's frame rate for the frame period, a number its code
// holds (the movie's clock counts milliseconds).
GUEST_LOCATE(kSwfFrameTime, 0, SwfMovieOpenLocator(guest::DividedNumber(kOpenFrontEndMovieEntry, 1).Of(1).Within(1, 60000)));
// The one float ReadRect reads, which it multiplies each edge by: ReadRect is the one routine SwfMovie::Open
// calls that hands the edges' bit width (5) to a call.
inline constexpr uint32_t kSwfRectBitsWidth = 5;
GUEST_LOCATE(kSwfCoordinateScale, 0,
             SwfMovieOpenLocator(guest::FloatRead(kOpenFrontEndMovieEntry, 1).OfDistinct(1))
                 .ThroughCallThatHands(kSwfRectBitsWidth));
// The tag loop is the one routine SwfMovie::Open calls one of whose own calls goes to a routine that
// calls AllocWithTagA once (the record handlers, each making its frame command); its PlaceObject case
// (the record code 4, through the loop's byte table of codes and its jump table of cases) calls the
// PlaceObject handler, which reads the matrix (the one routine it calls that hands 5, the matrix
// terms' bit width, to a call) and the colour transform (the one that hands 4, its terms' width).
inline constexpr uint32_t kSwfPlaceObjectCode = 4, kSwfMatrixBitsWidth = 5, kSwfColorTransformBitsWidth = 4;
constexpr guest::Locator SwfPlaceObjectLocator(guest::Locator l) {
  return SwfMovieOpenLocator(l)
      .ThroughCallThatCallsOneThatCalls(core::kAllocWithTagA.kAddress, 1)
      .ThroughCase(kSwfPlaceObjectCode);
}
// The one float ReadMatrix multiplies by besides the coordinate scale, the 16.16 terms' scale.
GUEST_LOCATE(kSwfFixedScale, 0,
             SwfPlaceObjectLocator(guest::FloatRead(kOpenFrontEndMovieEntry, 1)
                                       .For(guest::kMultiplied)
                                       .OtherThan(guest::AddressOf(kSwfCoordinateScale))
                                       .OfDistinct(1))
                 .ThroughCallThatHands(kSwfMatrixBitsWidth));
// The one float ReadColorTransform multiplies by, the 8.8 terms' scale.
GUEST_LOCATE(kSwfColorTransformScale, 0,
             SwfPlaceObjectLocator(guest::FloatRead(kOpenFrontEndMovieEntry, 1).For(guest::kMultiplied).OfDistinct(1))
                 .ThroughCallThatHands(kSwfColorTransformBitsWidth));
// What a text read past the bounds gives.
GUEST_STAND_IN_TEXT(kSwfEmptyText, 30, 0x2030, "");

// Deepest nesting of sprite definitions a movie may have; deeper ones reject it.
inline constexpr uint32_t kSwfMaxSpriteDepth = 32;

// Single bytes as the record handlers read them: raw (at the position), or aligned (the bit
// buffer dropped first).
uint8_t SwfReadByte(uint32_t movie);
uint8_t SwfReadAlignedByte(uint32_t movie);
// Drops the bit buffer.
void SwfAlign(uint32_t movie);

struct SwfMovieOps {
  static uint32_t ReadBits(uint32_t self, uint32_t n);
  static int32_t ReadSignedBits(uint32_t self, uint32_t n);
  static uint16_t ReadU16(uint32_t self);
  static uint32_t ReadU32(uint32_t self);
  static uint32_t ReadU32Raw(uint32_t self);
  static void ReadBytes(uint32_t self, uint32_t destination, uint32_t n);
  static uint32_t ReadString(uint32_t self);
  static uint32_t ReadRgb(uint32_t self);
  static uint32_t ReadRgba(uint32_t self);
  static uint32_t ReadColor(uint32_t self, uint8_t withAlpha);
  static uint32_t ReadColorAligned(uint32_t self, uint8_t withAlpha);
  static void ReadRect(X86Context& c, uint32_t self, uint32_t destination);
  static void ReadMatrix(X86Context& c, uint32_t self, uint32_t destination);
  static void ReadColorTransform(X86Context& c, uint32_t self, uint32_t destination, uint8_t withAlpha);
  static uint32_t ReadTagHeader(uint32_t self);
  static uint32_t Construct(uint32_t self);                                // SwfMovie::SwfMovie
  static uint8_t Open(X86Context& c, uint32_t self, uint32_t name, uint32_t image);
  static void Destruct(X86Context& c, uint32_t self);                      // SwfMovie::~SwfMovie
  static void Delete(X86Context& c, uint32_t self);
};

}  // namespace frontend
