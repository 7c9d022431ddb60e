#pragma once
// The records of the front end's SWF player: the movie, its characters, the timelines
// (sprite instances) with their frames, frame commands and display lists, the pre-decoded
// action records, and the value types placing and drawing use. Every record lives in guest
// memory and is laid out as the title lays it out.

#include <cstddef>
#include <cstdint>

#include "host/runtime/globals.h"
#include "title/core/allocator.h"

namespace frontend {

// Six floats; a point maps to x' = a x + c y + tx, y' = b x + d y + ty.
struct SwfMatrix {
  float a;   // +0   scaleX
  float b;   // +4   rotateSkew0
  float c;   // +8   rotateSkew1
  float d;   // +12  scaleY
  float tx;  // +16
  float ty;  // +20
};
static_assert(sizeof(SwfMatrix) == 24);

struct SwfColorTransform {
  float mulRed, mulGreen, mulBlue, mulAlpha;  // +0..+12
  float addRed, addGreen, addBlue, addAlpha;  // +16..+28
  uint8_t scaleAdds;                          // +32  red, green and blue adds take the add scale
  uint8_t pad[3];
};
static_assert(sizeof(SwfColorTransform) == 36 && offsetof(SwfColorTransform, addRed) == 16 &&
              offsetof(SwfColorTransform, scaleAdds) == 32);

// Character kinds.
enum SwfCharacterKind : int32_t {
  kSwfShape = 0,
  kSwfMorphShape = 1,
  kSwfBitmap = 2,
  kSwfSprite = 3,
  kSwfStaticText = 4,
  kSwfEditText = 5,
  kSwfButton = 8,
};

// Virtual slots of every character class. Slots 0, 1 to 5 and 19 to 30 are the ones the
// player's callers rely on; the others hold the class operations that only one class has
// (the base answers them with nothing).
enum SwfCharacterSlot : uint32_t {
  kSwfSlotDelete = 0,         // (flags) bit 0: free the memory; returns the object
  kSwfSlotNewPart = 1,        // shape building: () new part
  kSwfSlotMoveTo = 2,         // shape building: (x, y) floats
  kSwfSlotLineTo = 3,         // (x, y)
  kSwfSlotCurveControl = 4,   // (x, y)
  kSwfSlotCurveTo = 5,        // (x, y)
  kSwfSlotGetSize = 6,        // (out width, out height) -> out height
  kSwfSlotRewind = 7,         // () sprites rewind their timeline
  kSwfSlotClearDisplay = 8,   // () sprites clear their display list
  kSwfSlotApplyAlpha = 9,     // (colour transform) sprites take their instance's alpha
  kSwfSlotResetText = 10,     // () edit texts show their initial text again
  kSwfSlotVariableName = 19,  // () -> variable name text or null (edit texts)
  kSwfSlotName = 20,          // () -> instance name text or null (sprites)
  kSwfSlotAcceptsEvents = 21, // () -> truth value
  kSwfSlotHandleEvent = 22,   // (event code) -> action holder or null
  kSwfSlotDraw = 23,          // (display entry, world matrix, world colour transform)
  kSwfSlotTick = 24,          // ()
  kSwfSlotNotify = 25,        // ()
  kSwfSlotPrepare = 26,       // (0)
  kSwfSlotFinish = 27,        // ()
  kSwfSlotReserved28 = 28,    // ()
  kSwfSlotReleaseDisplay = 29,  // ()
  kSwfSlotReleaseDrawing = 30,  // ()
  kSwfSlotCount = 31,
};

struct SwfCharacter {
  uint32_t vtable;          // +0
  int32_t kind;             // +4
  uint16_t id;              // +8
  uint16_t pad10;
  int32_t definedAtFrame;   // +12
  uint8_t isClipLayer;      // +16  drawn only into the clip mask
  uint8_t byte17;           // +17  0 from the base constructor
  uint8_t pad18[2];
  float clipRect[4];        // +20  x0, x1, y0, y1
  uint8_t hasClipRect;      // +36
  uint8_t pad37[3];
};
static_assert(sizeof(SwfCharacter) == 40 && offsetof(SwfCharacter, clipRect) == 20 &&
              offsetof(SwfCharacter, hasClipRect) == 36);

// Node of a movie's character list, newest first.
struct SwfCharacterNode {
  uint32_t character;  // +0
  uint32_t next;       // +4
};
static_assert(sizeof(SwfCharacterNode) == 8);

struct SwfDisplayEntry {
  uint32_t character;       // +0
  uint16_t depth;           // +4
  uint16_t pad6;
  int32_t ratio;            // +8
  uint16_t clipDepth;       // +12
  uint16_t pad14;
  uint32_t matrix;          // +16  the placing command's SwfMatrix, not copied
  uint32_t colorTransform;  // +20  the placing command's SwfColorTransform, not copied
  int32_t word24;           // +24  0 when the entry is made
  uint32_t next;            // +28
};
static_assert(sizeof(SwfDisplayEntry) == 32 && offsetof(SwfDisplayEntry, next) == 28);

// At the start of every timeline: the entry list and the pool its entries come from.
struct SwfDisplayList {
  uint32_t head;          // +0
  core::BlockPool pool;   // +4
};
static_assert(sizeof(SwfDisplayList) == 76);

// One frame of a timeline's frame table.
struct SwfFrame {
  uint32_t label;         // +0  owned text or null
  uint32_t firstCommand;  // +4  SwfFrameCommand or null
};
static_assert(sizeof(SwfFrame) == 8);

enum SwfFrameCommandKind : int32_t {
  kSwfPlaceObject = 0,
  kSwfPlaceObject2 = 1,
  kSwfRemoveObject = 2,
  kSwfRemoveObject2 = 3,
  kSwfActions = 4,
};

// PlaceObject2 flag bits as the command keeps them.
enum SwfPlaceFlags : int32_t {
  kSwfPlaceMove = 0x01,
  kSwfPlaceHasCharacter = 0x02,
  kSwfPlaceHasMatrix = 0x04,
  kSwfPlaceHasColorTransform = 0x08,
  kSwfPlaceHasRatio = 0x10,
  kSwfPlaceHasName = 0x20,
  kSwfPlaceHasClipDepth = 0x40,
};

struct SwfFrameCommand {
  int32_t kind;                      // +0   SwfFrameCommandKind
  uint32_t character;                // +4
  uint16_t depth;                    // +8
  uint16_t word10;                   // +10  copied with depth
  int32_t flags;                     // +12
  SwfMatrix matrix;                  // +16
  SwfColorTransform colorTransform;  // +40
  int32_t ratio;                     // +76
  uint16_t clipDepth;                // +80
  uint16_t pad82;
  uint32_t name;                     // +84  owned text or null
  uint32_t actions;                  // +88  first SwfAction
  uint32_t next;                     // +92
};
static_assert(sizeof(SwfFrameCommand) == 96 && offsetof(SwfFrameCommand, colorTransform) == 40 &&
              offsetof(SwfFrameCommand, ratio) == 76 && offsetof(SwfFrameCommand, name) == 84 &&
              offsetof(SwfFrameCommand, next) == 92);

struct SwfAction {
  int32_t code;            // +0
  uint16_t frame;          // +4
  uint16_t pad6;
  uint32_t url;            // +8   owned texts or null
  uint32_t target;         // +12
  uint32_t pushValue;      // +16
  uint32_t label;          // +20
  int32_t skipCount;       // +24
  uint16_t encodedLength;  // +28
  int16_t branchOffset;    // +30
  uint8_t playFlag;        // +32
  uint8_t getUrlMethod;    // +33
  uint8_t pad34[2];
  uint32_t prev;           // +36
  uint32_t next;           // +40
};
static_assert(sizeof(SwfAction) == 44 && offsetof(SwfAction, encodedLength) == 28 &&
              offsetof(SwfAction, prev) == 36);

// The timeline of a movie root or of a sprite.
struct SwfSpriteInstance {
  SwfDisplayList displayList;  // +0
  uint32_t frames;             // +76  frameCount SwfFrame entries
  uint16_t frameCount;         // +80
  uint16_t framesLoaded;       // +82
  uint16_t currentFrame;       // +84
  uint16_t nextFrame;          // +86
  int32_t playing;             // +88
  uint8_t changed;             // +92
  uint8_t gotoFlag;            // +93
  uint8_t visible;             // +94
  uint8_t pad95;
  int32_t looping;             // +96
  int32_t gotoState;           // +100
  uint32_t startTime;          // +104
  uint32_t framePeriod;        // +108
  uint32_t movie;              // +112
  uint32_t parent;             // +116
  uint32_t variables;          // +120  SwfVariableList
  uint32_t stack;              // +124  SwfStringStack
  uint32_t namedChildren;      // +128
  uint32_t ownedMovie;         // +132
  uint32_t properties;         // +136  SwfDisplayProperties or null
  SwfMatrix matrix;            // +140
  uint32_t owner;              // +164  the SwfSprite that owns the timeline; null for a root
  uint32_t ownerSprite;        // +168  second back pointer to the same sprite
  uint32_t name;               // +172  owned text or null
  uint32_t textFields;         // +176
};
static_assert(sizeof(SwfSpriteInstance) == 180 && offsetof(SwfSpriteInstance, frames) == 76 &&
              offsetof(SwfSpriteInstance, variables) == 120 && offsetof(SwfSpriteInstance, matrix) == 140 &&
              offsetof(SwfSpriteInstance, textFields) == 176);

struct SwfNamedChild {
  uint32_t child;   // +0  SwfSpriteInstance
  int32_t id;       // +4
  uint16_t depth;   // +8
  uint16_t pad10;
  uint32_t next;    // +12
};
static_assert(sizeof(SwfNamedChild) == 16);

struct SwfTextFieldNode {
  uint32_t field;  // +0  SwfEditText
  uint32_t next;   // +4
};
static_assert(sizeof(SwfTextFieldNode) == 8);

struct SwfMovie {
  uint32_t characters;         // +0   SwfCharacterNode list
  uint32_t word4;              // +4   cleared with characters
  uint32_t currentTimeline;    // +8
  uint32_t rootTimeline;       // +12
  uint32_t definingCharacter;  // +16
  uint16_t frameRate;          // +20
  uint16_t frameCount;         // +22
  uint16_t framePeriod;        // +24
  uint16_t pad26;
  float frameRect[4];          // +28  xMin, xMax, yMin, yMax
  uint32_t data;               // +44  the file image while it is parsed
  uint32_t position;           // +48
  uint32_t bitCount;           // +52
  uint32_t bitBuffer;          // +56
  uint32_t tagEnd;             // +60
  uint32_t tagLength;          // +64
  uint32_t fillBits;           // +68
  uint32_t lineBits;           // +72
  uint32_t streamBlockData;    // +76
  uint32_t streamSampleCounter;  // +80
  uint32_t streamCompression;  // +84
  uint32_t streamRate;         // +88
  uint32_t stream16Bit;        // +92
  uint32_t streamStereo;       // +96
  uint32_t streamSampleCount;  // +100
  uint32_t jpegTables;         // +104
  uint32_t jpegTablesLength;   // +108
};
static_assert(sizeof(SwfMovie) == 112 && offsetof(SwfMovie, rootTimeline) == 12 &&
              offsetof(SwfMovie, frameRect) == 28 && offsetof(SwfMovie, data) == 44 &&
              offsetof(SwfMovie, jpegTables) == 104);

struct SwfSprite {
  SwfCharacter base;   // +0
  uint32_t instance;   // +40  SwfSpriteInstance or null
  SwfMatrix matrix;    // +44
};
static_assert(sizeof(SwfSprite) == 68);

struct SwfEditText {
  SwfCharacter base;        // +0
  float bounds[4];          // +40  xmin, xmax, ymin, ymax
  SwfMatrix textMatrix;     // +56
  uint32_t flags;           // +80  0x60: line by line, scrollable
  uint16_t fontHeight;      // +84
  uint16_t fontId;          // +86
  int8_t scroll;            // +88  0 top, negative scrolled down
  uint8_t changed;          // +89
  uint8_t align;            // +90  0 left, 1 right, 2 centre
  uint8_t pad91;
  uint16_t leftMargin;      // +92
  uint16_t rightMargin;     // +94
  uint16_t indent;          // +96
  uint16_t leading;         // +98
  int32_t widthPixels;      // +100
  int32_t heightPixels;     // +104
  float lineHeight;         // +108
  int32_t reserved;         // +112
  float contentHeight;      // +116
  uint32_t textColor;       // +120
  uint32_t currentColor;    // +124
  uint32_t variableName;    // +128
  uint32_t initialText;     // +132
  uint32_t displayText;     // +136
  uint32_t initialTextWide; // +140
  uint32_t displayTextWide; // +144
};
static_assert(sizeof(SwfEditText) == 148 && offsetof(SwfEditText, textMatrix) == 56 &&
              offsetof(SwfEditText, widthPixels) == 100 && offsetof(SwfEditText, variableName) == 128);

// Run-time properties of a timeline; each word is null until its property is set.
struct SwfDisplayProperties {
  uint32_t x, y, xScale, yScale, alpha, rotation;  // +0..+20  each a float of its own
  uint32_t name;                                   // +24
};
static_assert(sizeof(SwfDisplayProperties) == 28);

// Value stack and variable list nodes.
struct SwfStringNode {
  uint32_t text;  // +0  owned text or null
  uint32_t next;  // +4
};
struct SwfVariableNode {
  uint32_t name;   // +0
  uint32_t value;  // +4
  uint32_t next;   // +8
};
static_assert(sizeof(SwfStringNode) == 8 && sizeof(SwfVariableNode) == 12);

// A point of a shape's pen paths and fill contours (shape building); contours are lists of
// them through `next`.
struct SwfPoint {
  float x, y;             // +0   pixels
  uint16_t lineWidth;     // +8
  uint16_t pad10;
  uint32_t word12;        // +12  set to -2^127 by a pen move
  uint32_t word16;        // +16
  uint32_t lineColor;     // +20
  uint8_t styleFlags;     // +24
  uint8_t pad25[3];
  uint32_t fillStyle0;    // +28
  uint32_t fillStyle1;    // +32
  uint32_t fillColor0;    // +36
  uint32_t fillColor1;    // +40
  uint32_t prev;          // +44
  uint32_t next;          // +48
};
static_assert(sizeof(SwfPoint) == 52 && offsetof(SwfPoint, next) == 48);

// A tessellated fill: its triangles' vertex data and the range of the shape's vertex buffer
// they were written to.
struct SwfTriangleList {
  int32_t triangleCount;  // +0
  uint32_t vertexData;    // +4   three vertices a triangle; null when the list has none
  uint32_t vertexBuffer;  // +8
  int32_t firstVertex;    // +12
  int32_t vertexCount;    // +16
  uint32_t next;          // +20
};
static_assert(sizeof(SwfTriangleList) == 24);

// A point of a polygon array: the arrays are used from element 1.
struct SwfPolygonPoint {
  double x, y;
};
static_assert(sizeof(SwfPolygonPoint) == 16);

// The image's unit value (the identity multiplier).
inline constexpr guest::ImageConstant<float, 0x1B3D70> kSwfUnit;

}  // namespace frontend
