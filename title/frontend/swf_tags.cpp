/*
 * Walks the records of a movie file and turns them into characters, timelines and frame commands
 * held in guest memory. ExecuteTags reads a header, maps its code to a case and runs a handler.
 * Display-list handlers build a zeroed command, fill in the fields their record carries and append
 * it to the movie's current timeline. A sprite record points that timeline at its own instance and
 * runs the same loop again, so the caller must save and restore it. The movie's read position,
 * tagEnd and currentTimeline, together with the SwfLoader counters, are shared by all handlers and
 * nesting levels.
 */
#include "title/frontend/swf_tags.h"

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Each entry ties a guest address to a calling convention and signature, and both must match the
// routine at that address. Thiscall entries take the object as their first argument.
constexpr Entry<kSwfReadTagHeaderAt, Thiscall, uint32_t(uint32_t self)> kTagsReadTagHeader;
constexpr Entry<kSwfReadBytesAt, Thiscall, void(uint32_t self, uint32_t destination, uint32_t n)> kTagsReadBytes;
constexpr Entry<kSwfSetFrameLabelAt, Thiscall, void(uint32_t self, uint32_t text)> kTagsSetFrameLabel;
constexpr Entry<kSwfSpriteConstructAt, Thiscall, uint32_t(uint32_t self, uint16_t id, uint16_t frameCount)>
    kTagsSpriteConstruct;
constexpr Entry<kSwfDoActionTagAt, Cdecl, void(uint32_t movie)> kTagsDoAction;
// Definition records read by the shape, text, button, bitmap and sound families.
constexpr Entry<kSwfDefineShapeAt, Cdecl, void(uint32_t movie, uint8_t withAlpha)> kTagsDefineShape;
constexpr Entry<kSwfDefineMorphShapeAt, Cdecl, void(uint32_t movie)> kTagsDefineMorphShape;
constexpr Entry<kSwfDefineTextAt, Cdecl, void(uint32_t movie, uint8_t withAlpha)> kTagsDefineText;
constexpr Entry<kSwfDefineEditTextAt, Cdecl, void(uint32_t movie)> kTagsDefineEditText;
constexpr Entry<kSwfDefineButtonAt, Cdecl, void(uint32_t movie)> kTagsDefineButton;
constexpr Entry<kSwfDefineButton2At, Cdecl, void(uint32_t movie)> kTagsDefineButton2;
constexpr Entry<kSwfDefineButtonCxformAt, Cdecl, void(uint32_t movie)> kTagsDefineButtonCxform;
constexpr Entry<kSwfDefineBitmapAt, Cdecl, void(uint32_t movie)> kTagsDefineBitmap;
// The kind is 0 for record code 18 and 1 for code 45.
constexpr Entry<kSwfSoundStreamHeadAt, Cdecl, void(uint32_t movie, int32_t kind)> kTagsSoundStreamHead;
constexpr Entry<kSwfSoundStreamBlockAt, Cdecl, void(uint32_t movie)> kTagsSoundStreamBlock;

// A reference into guest memory, not a copy, so writes through it are seen at once by guest
// routines working on the same movie.
SwfMovie& TagMovie(uint32_t movie) { return memory::Ref<SwfMovie>(movie); }

// A new frame command of a kind, or null when no memory is left (the record is then skipped).
uint32_t NewCommand(X86Context& c, int32_t kind) {
  const uint32_t command = core::kAllocWithTagA(c, sizeof(SwfFrameCommand));
  if (command != 0) SwfFrameCommandOps::Construct(command, kind);
  return command;
}

// Reads into a scratch transform that starts as identity, so whatever the reader leaves unwritten
// stays neutral, then copies the whole struct into the command. withAlpha is 0 for the older place
// record and 1 for PlaceObject2.
void ReadTransformInto(X86Context& c, uint32_t movie, uint32_t command, uint8_t withAlpha) {
  guest::StackFrame frame(c);
  const uint32_t local = frame.Alloc(sizeof(SwfColorTransform));
  kSwfColorTransformOpsSetIdentity(c, local);
  kReadColorTransform(c, movie, local, withAlpha);
  memory::MoveInGuest(command + offsetof(SwfFrameCommand, colorTransform), local, sizeof(SwfColorTransform));
}

void ReadMatrixInto(X86Context& c, uint32_t movie, uint32_t command) {
  guest::StackFrame frame(c);
  const uint32_t local = frame.Alloc(sizeof(SwfMatrix));
  kSwfMatrixOpsSetIdentity(c, local);
  kReadMatrix(c, movie, local);
  memory::MoveInGuest(command + offsetof(SwfFrameCommand, matrix), local, sizeof(SwfMatrix));
}

// The older place record has no flag byte: character and matrix are implied, and the record's
// length tells whether a color transform follows.
void PlaceObject(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  const uint16_t depth = kReadU16(c, movie);
  const uint32_t command = NewCommand(c, kSwfPlaceObject);
  // Leaving early with part of the record unread is fine, because ExecuteTags moves the position
  // to the record's end after every handler.
  if (command == 0) return;
  SwfFrameCommand& cmd = memory::Ref<SwfFrameCommand>(command);
  cmd.flags = kSwfPlaceHasCharacter | kSwfPlaceHasMatrix;
  cmd.character = kFindCharacter(c, movie, id);
  cmd.depth = depth;
  ReadMatrixInto(c, movie, command);
  // Bytes left after the matrix mean a color transform. A 5-byte body (id 2, depth 2, empty matrix
  // 1) ends exactly at tagEnd, so the flags stay 6; a longer one gets the transform and flags 14.
  if (TagMovie(movie).position < TagMovie(movie).tagEnd) {
    ReadTransformInto(c, movie, command, 0);
    cmd.flags |= kSwfPlaceHasColorTransform;
  }
  kAddFrameCommand(c, TagMovie(movie).currentTimeline, command);
}

// The flag byte decides which optional fields are present. They carry no markers of their own, so
// they must be read in exactly this order: character, matrix, color transform, ratio, clip depth,
// name. Fields that are absent keep the zero or identity given by the constructor.
void PlaceObject2(X86Context& c, uint32_t movie) {
  const uint8_t flags = SwfReadAlignedByte(movie);
  const uint16_t depth = kReadU16(c, movie);
  const uint32_t command = NewCommand(c, kSwfPlaceObject2);
  if (command == 0) return;
  SwfFrameCommand& cmd = memory::Ref<SwfFrameCommand>(command);
  cmd.flags = flags;
  cmd.depth = depth;
  if (flags & kSwfPlaceHasCharacter) cmd.character = kFindCharacter(c, movie, kReadU16(c, movie));
  if (flags & kSwfPlaceHasMatrix) ReadMatrixInto(c, movie, command);
  if (flags & kSwfPlaceHasColorTransform) ReadTransformInto(c, movie, command, 1);
  if (flags & kSwfPlaceHasRatio) cmd.ratio = kReadU16(c, movie);
  // The clip depth comes before the name in the title's records.
  if (flags & kSwfPlaceHasClipDepth) {
    cmd.clipDepth = kReadU16(c, movie);
    // The mark goes on the character itself, not on this command, so it is shared by every
    // placement of that character. A record without a character, or with an id that is not found,
    // marks nothing.
    if (cmd.character != 0) memory::Ref<SwfCharacter>(cmd.character).isClipLayer = 1;
  }
  if (flags & kSwfPlaceHasName) {
    const uint32_t name = kReadString(c, movie);
    if (name != 0) {
      // The command gets its own copy, terminator included: "Menu" has length 4 and takes 5 bytes.
      const uint32_t length = SwfTextLength(name);
      const uint32_t copy = core::kAllocWithTagB(c, length + 1);
      if (copy == 0) {
        // Without its name the command would place another object: the record is dropped.
        core::kMemFreeUncounted(c, command);
        return;
      }
      memory::MoveInGuest(copy, name, uint64_t(length) + 1);
      cmd.name = copy;
    }
  }
  kAddFrameCommand(c, TagMovie(movie).currentTimeline, command);
}

// Serves both remove records. The older one carries a character id before the depth; the newer one
// holds the depth alone and leaves the command's character at 0.
void RemoveObject(X86Context& c, uint32_t movie, bool withCharacter) {
  uint32_t character = 0;
  if (withCharacter) character = kFindCharacter(c, movie, kReadU16(c, movie));
  const uint16_t depth = kReadU16(c, movie);
  const uint32_t command = NewCommand(c, withCharacter ? kSwfRemoveObject : kSwfRemoveObject2);
  if (command == 0) return;
  SwfFrameCommand& cmd = memory::Ref<SwfFrameCommand>(command);
  cmd.character = character;
  cmd.depth = depth;
  kAddFrameCommand(c, TagMovie(movie).currentTimeline, command);
}

// Keeps one copy of the record's whole body; a later record replaces an earlier one.
void JpegTables(X86Context& c, uint32_t movie) {
  SwfMovie& m = TagMovie(movie);
  if (m.jpegTables) core::kMemFreeUncounted(c, m.jpegTables);
  // Both fields are cleared before the new allocation, so a failed one leaves the movie without
  // tables rather than pointing at the freed block.
  m.jpegTables = 0;
  m.jpegTablesLength = 0;
  const uint32_t length = m.tagLength;
  const uint32_t copy = core::kAllocWithTagB(c, length);
  if (copy == 0) return;
  kTagsReadBytes(c, movie, copy, length);
  TagMovie(movie).jpegTables = copy;
  TagMovie(movie).jpegTablesLength = length;
}

// Closes the frame being loaded. The frame counter belongs to the calling ExecuteTags run, so a
// sprite counts from 0 without disturbing the count of the timeline around it.
void ShowFrame(X86Context& c, uint32_t movie, uint16_t& frame) {
  if (SwfLoader::inSprite == 0)
    SwfLoader::rootFramesLoaded = SwfLoader::rootFramesLoaded + 1;
  else
    SwfLoader::spriteFramesLoaded = SwfLoader::spriteFramesLoaded + 1;
  ++frame;
  const uint32_t timeline = TagMovie(movie).currentTimeline;
  // Commands read from here on belong to the next frame: after the first show-frame the index is
  // 1.
  SwfSpriteInstanceOps::SetLoadingFrame(timeline, frame);
  // Kept apart from currentFrame, which the rewind at the end of loading sets back to 0 while this
  // total stays.
  memory::Ref<SwfSpriteInstance>(timeline).framesLoaded++;
  (void)c;
}

}  // namespace

// Codes may share a case, as 2 and 22 do, and any code not listed gives kNothing, so its record is
// passed over by length alone.
SwfTagCase SwfTagCaseOf(uint32_t code) {
  switch (code) {
    case 0: return SwfTagCase::kEnd;
    case 1: return SwfTagCase::kShowFrame;
    case 2: return SwfTagCase::kShape;
    case 3: return SwfTagCase::kReadId;
    case 4: return SwfTagCase::kPlaceObject;
    case 5: return SwfTagCase::kRemoveObject;
    case 6: return SwfTagCase::kBitmap;
    case 7: return SwfTagCase::kButton;
    case 8: return SwfTagCase::kJpegTables;
    case 11: return SwfTagCase::kText;
    case 12: return SwfTagCase::kDoAction;
    case 18: return SwfTagCase::kStreamHead;
    case 19: return SwfTagCase::kStreamBlock;
    case 22: return SwfTagCase::kShape;
    case 23: return SwfTagCase::kButtonColor;
    case 26: return SwfTagCase::kPlaceObject2;
    case 28: return SwfTagCase::kRemoveObject2;
    case 32: return SwfTagCase::kShapeWithAlpha;
    case 33: return SwfTagCase::kTextWithAlpha;
    case 34: return SwfTagCase::kButton2;
    case 37: return SwfTagCase::kEditText;
    case 39: return SwfTagCase::kSprite;
    case 40: return SwfTagCase::kName;
    case 43: return SwfTagCase::kFrameLabel;
    case 45: return SwfTagCase::kStreamHead2;
    case 46: return SwfTagCase::kMorphShape;
    default: return SwfTagCase::kNothing;
  }
}

// Runs for the root and, through SwfDefineSprite, for each nested sprite, filling whatever
// timeline is current on entry. Only an end record leaves the loop.
void ExecuteTags(X86Context& c, uint32_t movie) {
  uint16_t frame = 0;
  bool done = false;
  while (!done) {
    const uint32_t code = kTagsReadTagHeader(c, movie);
    // The end must be saved before the handler runs: a nested sprite reads headers of its own and
    // overwrites tagEnd, which would then describe its last inner record.
    const uint32_t end = TagMovie(movie).tagEnd;
    switch (SwfTagCaseOf(code)) {
      case SwfTagCase::kEnd:
        done = true;
        SwfLoader::inSprite = 0;
        SwfLoader::spriteFramesLoaded = 0;
        break;
      case SwfTagCase::kShowFrame: ShowFrame(c, movie, frame); break;
      case SwfTagCase::kReadId: kReadU16(c, movie); break;
      case SwfTagCase::kPlaceObject: PlaceObject(c, movie); break;
      case SwfTagCase::kPlaceObject2: PlaceObject2(c, movie); break;
      case SwfTagCase::kRemoveObject: RemoveObject(c, movie, true); break;
      case SwfTagCase::kRemoveObject2: RemoveObject(c, movie, false); break;
      case SwfTagCase::kDoAction: kTagsDoAction(c, movie); break;
      case SwfTagCase::kShape: kTagsDefineShape(c, movie, 0); break;
      case SwfTagCase::kShapeWithAlpha: kTagsDefineShape(c, movie, 1); break;
      case SwfTagCase::kJpegTables: JpegTables(c, movie); break;
      case SwfTagCase::kButton: kTagsDefineButton(c, movie); break;
      case SwfTagCase::kButton2: kTagsDefineButton2(c, movie); break;
      case SwfTagCase::kMorphShape: kTagsDefineMorphShape(c, movie); break;
      case SwfTagCase::kText: kTagsDefineText(c, movie, 0); break;
      case SwfTagCase::kTextWithAlpha: kTagsDefineText(c, movie, 1); break;
      case SwfTagCase::kEditText: kTagsDefineEditText(c, movie); break;
      case SwfTagCase::kStreamHead: kTagsSoundStreamHead(c, movie, 0); break;
      case SwfTagCase::kStreamHead2: kTagsSoundStreamHead(c, movie, 1); break;
      case SwfTagCase::kStreamBlock: kTagsSoundStreamBlock(c, movie); break;
      case SwfTagCase::kButtonColor: kTagsDefineButtonCxform(c, movie); break;
      case SwfTagCase::kSprite: {
        // SwfDefineSprite leaves currentTimeline on the sprite's instance. Without the restore
        // below, the outer timeline's remaining commands would be added to the sprite.
        const uint32_t outer = TagMovie(movie).currentTimeline;
        SwfLoader::inSprite = 1;
        SwfDefineSprite(c, movie);
        TagMovie(movie).currentTimeline = outer;
        SwfLoader::inSprite = 0;
        break;
      }
      case SwfTagCase::kName:
        // The id and name are read and dropped; nothing is stored for this record.
        kReadU16(c, movie);
        kReadString(c, movie);
        break;
      case SwfTagCase::kFrameLabel: {
        const uint32_t label = kReadString(c, movie);
        kTagsSetFrameLabel(c, TagMovie(movie).currentTimeline, label);
        break;
      }
      case SwfTagCase::kBitmap: kTagsDefineBitmap(c, movie); break;
      case SwfTagCase::kNothing: break;
    }
    // Resynchronizes after handlers that read too little or gave up early. For a rejected sprite
    // this jumps over its whole body, nested records included.
    TagMovie(movie).position = end;
  }
  // Loading leaves currentFrame one past the last frame shown, 2 after two show-frames, so the
  // timeline goes back to its start. Nested sprites have restored currentTimeline by now, so this
  // is the loop's own timeline.
  kSwfInstanceOpsRewind(c, TagMovie(movie).currentTimeline);
}
GUEST_ROUTINE(kSwfExecuteTagsAt, ExecuteTags, guest::Thiscall);

// Creates the sprite character, makes its instance the current timeline and parses the nested
// records into it. Every early return leaves the nested records unread for the calling loop to
// skip.
void SwfDefineSprite(X86Context& c, uint32_t movie) {
  const uint16_t id = kReadU16(c, movie);
  const uint16_t frameCount = kReadU16(c, movie);
  if (frameCount == 0) return;
  // Sprites defined inside sprites nest the tag loop; a movie that nests them deeper than any
  // menu does is rejected rather than let the nesting run away.
  if (SwfLoader::spriteDepth >= kSwfMaxSpriteDepth) {
    SwfLoader::overrun = 1;
    return;
  }
  const uint32_t sprite = core::kAllocWithTagA(c, sizeof(SwfSprite));
  if (sprite == 0) return;
  kTagsSpriteConstruct(c, sprite, id, frameCount);
  const uint32_t instance = memory::Ref<SwfSprite>(sprite).instance;
  if (instance == 0 || memory::Ref<SwfSpriteInstance>(instance).frames == 0) {
    // A sprite without its timeline or frame table is skipped with its records; a timeline
    // without frames holds nothing yet but its own memory.
    if (instance != 0) {
      core::kMemFreeUncounted(c, instance);
      // Cleared before the character is deleted, so the deletion does not meet the instance just
      // freed.
      memory::Ref<SwfSprite>(sprite).instance = 0;
    }
    SwfDeleteCharacter(c, sprite);
    return;
  }
  SwfMovie& m = TagMovie(movie);
  m.definingCharacter = sprite;
  // The sprite joins the movie's characters before its own records are parsed, and stays there
  // whatever those records hold.
  kAddCharacter(c, movie, sprite);
  SwfSpriteInstance& inst = memory::Ref<SwfSpriteInstance>(instance);
  inst.framePeriod = TagMovie(movie).framePeriod;
  inst.movie = movie;
  TagMovie(movie).currentTimeline = instance;
  // Raised only around the nested loop, so siblings do not add up: ten sprites side by side each
  // run at the same depth.
  SwfLoader::spriteDepth = SwfLoader::spriteDepth + 1;
  ExecuteTags(c, movie);
  SwfLoader::spriteDepth = SwfLoader::spriteDepth - 1;
}
GUEST_ROUTINE(kSwfDefineSpriteAt, SwfDefineSprite, guest::Cdecl);

// Makes an empty, playing, looping and visible timeline. It returns self even when the frame table
// could not be allocated, so the caller has to check frames.
uint32_t SwfSpriteInstanceOps::Construct(X86Context& c, uint32_t self, uint16_t frameCount) {
  // Must come first, since it would wipe anything set earlier.
  memory::FillGuest(self, 0, sizeof(SwfSpriteInstance));
  SwfDisplayListOps::Init(c, self);
  kInitNullWord(c, self + offsetof(SwfSpriteInstance, variables));
  kInitNullWord(c, self + offsetof(SwfSpriteInstance, stack));
  kSwfMatrixOpsSetIdentity(c, self + offsetof(SwfSpriteInstance, matrix));
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(self);
  s.frameCount = frameCount;
  // A frame entry is 8 bytes, so 2 frames take 16, and the largest 16-bit count, 65535, takes
  // 524280, well within 32 bits.
  const uint32_t frames = core::kAllocWithTagB(c, uint32_t(frameCount) * sizeof(SwfFrame));
  // A zeroed entry is a frame with no commands and no label.
  if (frames != 0) memory::FillGuest(frames, 0, uint64_t(frameCount) * sizeof(SwfFrame));
  s.frames = frames;
  s.nextFrame = 0;
  s.playing = 1;
  s.changed = 1;
  s.looping = 1;
  s.startTime = platform::kGetElapsedTime(c);
  memory::Ref<SwfSpriteInstance>(self).visible = 1;
  return self;
}
GUEST_ROUTINE(kSwfSpriteInstanceConstructAt, SwfSpriteInstanceOps::Construct, guest::Thiscall);

// Sets both indices alike, so the timeline has no move to another frame pending while it loads.
void SwfSpriteInstanceOps::SetLoadingFrame(uint32_t self, uint16_t frame) {
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(self);
  s.currentFrame = frame;
  s.nextFrame = frame;
}
GUEST_ROUTINE(kSwfSetLoadingFrameAt, SwfSpriteInstanceOps::SetLoadingFrame, guest::Thiscall);

// Zeroes the command, then sets both transforms to identity; left at zero, the matrix would
// collapse the object and the color transform would multiply its colors away.
uint32_t SwfFrameCommandOps::Construct(uint32_t self, int32_t kind) {
  memory::FillGuest(self, 0, sizeof(SwfFrameCommand));
  SwfFrameCommand& cmd = memory::Ref<SwfFrameCommand>(self);
  cmd.kind = kind;
  SwfMatrixOps::SetIdentity(self + offsetof(SwfFrameCommand, matrix));
  SwfColorTransformOps::SetIdentity(self + offsetof(SwfFrameCommand, colorTransform));
  return self;
}
GUEST_ROUTINE(kSwfFrameCommandConstructAt, SwfFrameCommandOps::Construct, guest::Thiscall);

}  // namespace frontend
