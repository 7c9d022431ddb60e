/*
 * Parses an uncompressed SWF image in guest memory in one forward pass and manages the movie
 * object made from it. Open checks the header, builds the root timeline and starts the tag loop,
 * while ReadTagHeader narrows the read bounds to one record at a time. The readers share a cursor
 * in the movie (a byte position plus a partly used byte) and the bounds in the SwfLoader globals,
 * so two parses must not overlap. Readers do not report failure: they yield zeros and may set
 * overrun, which Open checks once the records are done. Destruct and Delete take the object apart
 * again.
 */
#include "title/frontend/swf_stream.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_command_prefix.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"
#include "title/core/packs.h"

namespace frontend {
namespace {

using guest::Thiscall;

constexpr guest::Entry<kSwfExecuteTagsAt, Thiscall, void(uint32_t self)> kStreamExecuteTags;
constexpr guest::Entry<kSwfReleaseCharactersAt, Thiscall, void(uint32_t self)> kStreamReleaseCharacters;

// A movie is named by its guest address; the reference reaches into guest memory, so nothing is
// cached on the host side.
SwfMovie& Movie(uint32_t self) { return memory::Ref<SwfMovie>(self); }

// Three signature bytes, a version byte and a four-byte length; the frame rectangle starts right
// after them.
constexpr uint32_t kSwfHeaderBytes = 8;
constexpr uint32_t kSwfShortestFile = 20;  // a file length must exceed this
// This value in the six-bit length field means that a 32-bit length follows.
constexpr uint32_t kSwfLongHeader = 63;

// Scales a signed field as the title does: integer loaded, multiplied by a float constant of
// the image, stored as a float.
float Scaled(X86Context& c, int32_t v, float scale) { return float(fpu::Round(c, double(v) * double(scale))); }

// The pack that an item at a guest address came with: the one being read in (its buffer holds
// the address) or one in the table. Empty when none holds it.
std::string PackHolding(uint32_t address) {
  // The unsigned subtraction tests both ends at once, because an address below the buffer wraps to
  // a huge offset. With a buffer at 0x1000 of 0x400 bytes, 0x13FF gives 0x3FF and is inside, while
  // 0x0FFF gives 0xFFFFFFFF and is outside.
  if (core::PendingPackBuffer != 0 && address - core::PendingPackBuffer < core::PendingPackSize)
    return memory::ReadGuestCString(core::kPendingPackName, 16);
  // The second condition keeps the walk inside the table whatever the count says.
  for (int32_t i = 0; i < core::PackCount && i < core::kPackTableSize; ++i) {
    const core::PackEntry& e = core::PackTableEntry(i);
    // A table entry takes 44 bytes and starts with its name, hence the address built from the
    // index.
    if (e.data != 0 && address - e.data < e.keptSize) return memory::ReadGuestCString(core::kPackTable + 44 * uint32_t(i), 16);
  }
  return {};
}

// A movie of the player's disc that the title refuses is dropped without a word of its own:
// the host names it, its pack and what is wrong with it, once per movie.
void NameRefusedMovie(uint32_t name, uint32_t image, const std::string& what) {
  static std::mutex named;
  // The set is never deleted, so no destructor runs for it at exit.
  static std::set<std::string>* seen = new std::set<std::string>;
  const std::string item = name != 0 ? memory::ReadGuestCString(name, 64) : std::string();
  const std::string pack = PackHolding(image);
  {
    // The lock covers only the lookup and insert; names are read before it and the log is written
    // after it.
    std::lock_guard lock(named);
    // The key joins pack and item, so the same item name in another pack is still reported. Movies
    // without a name in one pack share a key and are reported once between them.
    if (!seen->insert(pack + "/" + item).second) return;
  }
  const std::string movie =
      "the movie " + (item.empty() ? std::string("(without a name)") : item) + (pack.empty() ? "" : " of pack " + pack);
  log::Print(log::kError, "front end: %s is refused: %s", movie.c_str(), what.c_str());
  runtime::NoteDamagedFiles(movie + " is refused");
}

}  // namespace

// The position moves on even when the byte is out of bounds. Later reads therefore stay at the
// offsets the format gives them, and a caller looping for a zero byte ends at the bound.
uint8_t SwfReadByte(uint32_t movie) {
  SwfMovie& m = Movie(movie);
  const uint32_t at = m.position;
  m.position = at + 1;
  if (at >= SwfLoader::readLimit || at >= SwfLoader::fileEnd) {
    // Running past the record but not the file is tolerated and gives zeros; only the file's end
    // sets the flag.
    if (at >= SwfLoader::fileEnd) SwfLoader::overrun = 1;
    return 0;
  }
  return memory::Load8(m.data + at);
}

// Both fields are cleared together: ReadBits ORs in whatever the buffer holds, so leftover bits
// with a zero count would corrupt the next field.
void SwfAlign(uint32_t movie) {
  SwfMovie& m = Movie(movie);
  m.bitCount = 0;
  m.bitBuffer = 0;
}

uint8_t SwfReadAlignedByte(uint32_t movie) {
  SwfAlign(movie);
  return SwfReadByte(movie);
}

// Bits are taken from the top of the current byte, and bitBuffer holds just the bitCount bits not
// yet used. Reading 3 bits from 0xB5 (10110101) returns 101 and leaves 10101 with a count of 5.
// The width is taken modulo 32, so a width of 32 reads nothing.
uint32_t SwfMovieOps::ReadBits(uint32_t self, uint32_t n) {
  SwfMovie& m = Movie(self);
  n &= 31;
  uint32_t result = 0;
  // When the field is wider than what is left, the remaining bits go to its high end and a fresh
  // byte is loaded. With 5 bits left and 9 wanted, those 5 are shifted up by 4 and the new byte
  // supplies the last 4.
  while (n > m.bitCount) {
    n -= m.bitCount;
    result |= m.bitBuffer << n;
    m.bitBuffer = SwfReadByte(self);
    m.bitCount = 8;
  }
  m.bitCount -= n;
  result |= m.bitBuffer >> m.bitCount;
  // Dropping the used bits keeps the buffer below 1 << bitCount, which the OR in the next call
  // relies on.
  m.bitBuffer &= (1u << m.bitCount) - 1;
  return result;
}
GUEST_ROUTINE(kSwfReadBitsAt, SwfMovieOps::ReadBits, guest::Thiscall);

int32_t SwfMovieOps::ReadSignedBits(uint32_t self, uint32_t n) {
  uint32_t v = ReadBits(self, n);
  n &= 31;
  // The width is masked as in ReadBits, and zero is excluded because the shift by n - 1 would be
  // invalid. Five bits 10000 read as 16, and setting every bit from bit 5 up gives -16.
  if (n != 0 && (v & (1u << (n - 1)))) v |= ~0u << n;
  return int32_t(v);
}
GUEST_ROUTINE(kSwfReadSignedBitsAt, SwfMovieOps::ReadSignedBits, guest::Thiscall);

uint16_t SwfMovieOps::ReadU16(uint32_t self) {
  SwfAlign(self);
  // The low byte is read in its own statement, because the order of two reads inside one
  // expression is not fixed.
  const uint32_t lo = SwfReadByte(self);
  return uint16_t(lo | uint32_t(SwfReadByte(self)) << 8);
}
GUEST_ROUTINE(kSwfReadU16At, SwfMovieOps::ReadU16, guest::Thiscall);

// Leaves the bit buffer alone and takes bytes from the position; ReadTagHeader uses it directly
// since its ReadU16 has already aligned.
uint32_t SwfMovieOps::ReadU32Raw(uint32_t self) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(SwfReadByte(self)) << (8 * i);
  return v;
}
GUEST_ROUTINE(kSwfReadU32RawAt, SwfMovieOps::ReadU32Raw, guest::Thiscall);

uint32_t SwfMovieOps::ReadU32(uint32_t self) {
  SwfAlign(self);
  return ReadU32Raw(self);
}
GUEST_ROUTINE(kSwfReadU32At, SwfMovieOps::ReadU32, guest::Thiscall);

void SwfMovieOps::ReadBytes(uint32_t self, uint32_t destination, uint32_t n) {
  SwfAlign(self);
  SwfMovie& m = Movie(self);
  // What lies inside the bounds is copied; the rest reads as zeros.
  const uint64_t limit = std::min(uint32_t(SwfLoader::readLimit), uint32_t(SwfLoader::fileEnd));
  // With the limit at 10, the position at 8 and n at 5, two bytes are copied, three are zeroed and
  // the position ends at 13.
  const uint64_t inside = m.position >= limit ? 0 : std::min<uint64_t>(n, limit - m.position);
  if (inside) memory::MoveInGuest(destination, m.data + m.position, inside);
  if (inside < n) {
    memory::FillGuest(destination + uint32_t(inside), 0, n - inside);
    if (uint64_t(m.position) + n > SwfLoader::fileEnd) SwfLoader::overrun = 1;
  }
  m.position += n;
}
GUEST_ROUTINE(kSwfReadBytesAt, SwfMovieOps::ReadBytes, guest::Thiscall);

// Returns a guest address inside the image rather than a copy, so the text lasts only as long as
// the image does.
uint32_t SwfMovieOps::ReadString(uint32_t self) {
  SwfAlign(self);
  SwfMovie& m = Movie(self);
  const uint32_t start = m.position;
  while (SwfReadByte(self) != 0) {
  }
  // A text ends inside the bounds, or it reads as far as the bound and stops at its zeros.
  const uint32_t last = m.position - 1;
  if (last < SwfLoader::readLimit && last < SwfLoader::fileEnd) return m.data + start;
  return kSwfEmptyText;
}
GUEST_ROUTINE(kSwfReadStringAt, SwfMovieOps::ReadString, guest::Thiscall);

// Does not align, so bits left over from an earlier field survive the call. Each channel has its
// own statement to keep the stream order; without alpha no fourth byte is consumed and the colour
// is opaque.
uint32_t SwfMovieOps::ReadColor(uint32_t self, uint8_t withAlpha) {
  const uint32_t r = SwfReadByte(self);
  const uint32_t g = SwfReadByte(self);
  const uint32_t b = SwfReadByte(self);
  const uint32_t a = withAlpha ? SwfReadByte(self) : 0xFFu;
  return a << 24 | r << 16 | g << 8 | b;
}
GUEST_ROUTINE(kSwfReadColorAt, SwfMovieOps::ReadColor, guest::Thiscall);

uint32_t SwfMovieOps::ReadRgb(uint32_t self) { return ReadColor(self, 0); }
GUEST_ROUTINE(kSwfReadRgbAt, SwfMovieOps::ReadRgb, guest::Thiscall);

uint32_t SwfMovieOps::ReadRgba(uint32_t self) { return ReadColor(self, 1); }
GUEST_ROUTINE(kSwfReadRgbaAt, SwfMovieOps::ReadRgba, guest::Thiscall);

uint32_t SwfMovieOps::ReadColorAligned(uint32_t self, uint8_t withAlpha) {
  SwfAlign(self);
  return ReadColor(self, withAlpha);
}
GUEST_ROUTINE(kSwfReadColorAlignedAt, SwfMovieOps::ReadColorAligned, guest::Thiscall);

// One five-bit width serves all four edges, which are stored as consecutive floats in stream
// order. A width of zero gives four zeros.
void SwfMovieOps::ReadRect(X86Context& c, uint32_t self, uint32_t destination) {
  SwfAlign(self);
  const uint32_t nbits = ReadBits(self, 5);
  for (uint32_t i = 0; i < 4; ++i)
    memory::StoreF32(destination + 4 * i, Scaled(c, ReadSignedBits(self, nbits), kSwfCoordinateScale()));
}
GUEST_ROUTINE(kSwfReadRectAt, SwfMovieOps::ReadRect, guest::Thiscall);

// The scale and rotate pairs each have a flag and a width of their own, and an absent pair takes
// its identity values. The translation has no flag: its width is read regardless, and may be zero.
void SwfMovieOps::ReadMatrix(X86Context& c, uint32_t self, uint32_t destination) {
  SwfAlign(self);
  SwfMatrix& m = memory::Ref<SwfMatrix>(destination);
  if (ReadBits(self, 1)) {
    const uint32_t nbits = ReadBits(self, 5);
    m.a = Scaled(c, ReadSignedBits(self, nbits), kSwfFixedScale());
    m.d = Scaled(c, ReadSignedBits(self, nbits), kSwfFixedScale());
  } else {
    m.a = m.d = kSwfUnit();
  }
  if (ReadBits(self, 1)) {
    const uint32_t nbits = ReadBits(self, 5);
    m.b = Scaled(c, ReadSignedBits(self, nbits), kSwfFixedScale());
    m.c = Scaled(c, ReadSignedBits(self, nbits), kSwfFixedScale());
  } else {
    m.b = m.c = 0.0f;
  }
  const uint32_t nbits = ReadBits(self, 5);
  m.tx = Scaled(c, ReadSignedBits(self, nbits), kSwfCoordinateScale());
  m.ty = Scaled(c, ReadSignedBits(self, nbits), kSwfCoordinateScale());
}
GUEST_ROUTINE(kSwfReadMatrixAt, SwfMovieOps::ReadMatrix, guest::Thiscall);

void SwfMovieOps::ReadColorTransform(X86Context& c, uint32_t self, uint32_t destination, uint8_t withAlpha) {
  SwfAlign(self);
  SwfColorTransform& t = memory::Ref<SwfColorTransform>(destination);
  const uint32_t hasAdd = ReadBits(self, 1);
  const uint32_t hasMult = ReadBits(self, 1);
  // The width is present even when both flags are clear, so it must be read to leave the stream at
  // the right bit.
  const uint32_t nbits = ReadBits(self, 4);
  const float scale = kSwfColorTransformScale();
  if (hasMult) {
    t.mulRed = Scaled(c, ReadSignedBits(self, nbits), scale);
    t.mulGreen = Scaled(c, ReadSignedBits(self, nbits), scale);
    t.mulBlue = Scaled(c, ReadSignedBits(self, nbits), scale);
    t.mulAlpha = withAlpha ? Scaled(c, ReadSignedBits(self, nbits), scale) : kSwfUnit();
  } else {
    t.mulRed = t.mulGreen = t.mulBlue = t.mulAlpha = kSwfUnit();
  }
  if (hasAdd) {
    t.addRed = Scaled(c, ReadSignedBits(self, nbits), scale);
    t.addGreen = Scaled(c, ReadSignedBits(self, nbits), scale);
    t.addBlue = Scaled(c, ReadSignedBits(self, nbits), scale);
    t.addAlpha = withAlpha ? Scaled(c, ReadSignedBits(self, nbits), scale) : 0.0f;
  } else {
    t.addRed = t.addGreen = t.addBlue = t.addAlpha = 0.0f;
  }
}
GUEST_ROUTINE(kSwfReadColorTransformAt, SwfMovieOps::ReadColorTransform, guest::Thiscall);

// Call it only at a record boundary. The 16-bit word holds the code above a six-bit length: 0x0243
// is code 9 with length 3.
uint32_t SwfMovieOps::ReadTagHeader(uint32_t self) {
  SwfMovie& m = Movie(self);
  // The header itself lies between records: only the file bounds it.
  SwfLoader::readLimit = uint32_t(SwfLoader::fileEnd);
  const uint32_t v = ReadU16(self);
  const uint32_t code = v >> 6;
  uint32_t length = v & 0x3F;
  if (length == kSwfLongHeader) length = ReadU32Raw(self);
  // Summed in 64 bits, since a claimed length near 4 GB would wrap a 32-bit end to a small offset
  // and pass the check below.
  uint64_t end = uint64_t(m.position) + length;
  if (end > SwfLoader::fileEnd) {
    // A record that claims more than the file holds ends with the file.
    SwfLoader::overrun = 1;
    // The position may already be past the file when the header itself was cut off; taking the
    // larger keeps tagEnd from falling behind it.
    end = std::max<uint32_t>(m.position, SwfLoader::fileEnd);
  }
  m.tagEnd = uint32_t(end);
  // Keeps the length as claimed, even when tagEnd was cut back to the file.
  m.tagLength = length;
  SwfLoader::readLimit = m.tagEnd;
  return code;
}
GUEST_ROUTINE(kSwfReadTagHeaderAt, SwfMovieOps::ReadTagHeader, guest::Thiscall);

// Expects raw memory and returns self as a constructor does. The zeroed pointers matter: Open and
// Destruct decide by them what there is to release.
uint32_t SwfMovieOps::Construct(uint32_t self) {
  SwfMovie& m = Movie(self);
  m.characters = m.word4 = 0;
  m.currentTimeline = m.rootTimeline = m.definingCharacter = 0;
  // data through lineBits, the sound-stream state and the JPEG tables.
  memory::FillGuest(self + offsetof(SwfMovie, data), 0, sizeof(SwfMovie) - offsetof(SwfMovie, data));
  SwfLoader::rootFramesLoaded = 0;
  SwfLoader::spriteFramesLoaded = 0;
  SwfLoader::inSprite = 0;
  SwfLoader::bitmapFillSeen = 0;
  SwfLoader::movedToOrigin = 0;
  return self;
}
GUEST_ROUTINE(kSwfMovieConstructAt, SwfMovieOps::Construct, guest::Thiscall);

uint8_t SwfMovieOps::Open(X86Context& c, uint32_t self, uint32_t name, uint32_t image) {
  SwfLoader::rootFramesLoaded = 0;
  SwfLoader::spriteFramesLoaded = 0;
  SwfLoader::morphShape = 0;
  SwfLoader::morphEndShape = 0;
  SwfLoader::inSprite = 0;
  SwfLoader::bitmapFillSeen = 0;
  SwfLoader::movedToOrigin = 0;
  SwfMovie& m = Movie(self);
  m.data = image;
  // Leaves before the cleanup at the end, so apart from data the movie's fields keep their values.
  if (image == 0) return 0;

  uint8_t header[kSwfHeaderBytes];
  memory::CopyFromGuest(header, image, sizeof header);
  const uint32_t fileLength = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                              uint32_t(header[7]) << 24;
  // The version byte, header[3], is not looked at. The length must be above 20, so 21 is the
  // smallest accepted.
  bool valid = header[0] == 'F' && header[1] == 'W' && header[2] == 'S' && fileLength > kSwfShortestFile;
  std::string refused;
  if (header[0] != 'F' || header[1] != 'W' || header[2] != 'S') {
    refused = "it does not begin as an uncompressed SWF movie (\"FWS\")";
  } else if (!valid) {
    refused = "its header gives a length of " + std::to_string(fileLength) + " bytes, too short for a movie";
  }
  if (valid) {
    // The bounds must be in place before the first read below, because every reader consults them.
    SwfLoader::fileEnd = fileLength;
    SwfLoader::readLimit = fileLength;
    SwfLoader::overrun = 0;
    SwfLoader::spriteDepth = 0;
    m.position = kSwfHeaderBytes;
    ReadRect(c, self, self + offsetof(SwfMovie, frameRect));
    // The rate is 8.8 fixed point and its fraction is dropped: 0x0C80 (12.5) becomes 12, and
    // 0x00FF becomes 0.
    m.frameRate = uint16_t(ReadU16(self) >> 8);
    m.frameCount = ReadU16(self);
    // A rate below one frame a second would divide by zero.
    if (m.frameRate == 0) {
      valid = false;
      refused = "its frame rate is below one frame a second";
    }
  }
  if (valid) {
    // Whole-number division: 1000 over a rate of 12 gives 83.
    m.framePeriod = uint16_t(kSwfFrameTime() / m.frameRate);
    const uint32_t root = core::kAllocWithTagA(c, sizeof(SwfSpriteInstance));
    if (root != 0) kSwfSpriteInstanceOpsConstruct(c, root, m.frameCount);
    // A missing frame table counts as failure only when the movie has frames to put in it.
    if (root != 0 && (m.frameCount == 0 || memory::Ref<SwfSpriteInstance>(root).frames != 0)) {
      SwfSpriteInstance& r = memory::Ref<SwfSpriteInstance>(root);
      r.framePeriod = m.framePeriod;
      r.movie = self;
      // From here the movie owns the root, so a later rejection is undone through Delete instead
      // of by freeing the block directly.
      m.currentTimeline = m.rootTimeline = root;
      SwfLoader::rootFramesLoaded = 0;
      SwfLoader::spriteFramesLoaded = 0;
      kStreamExecuteTags(c, self);
      // One check after all the records is enough, because the flag stays set once a read has gone
      // too far.
      if (SwfLoader::overrun) {
        valid = false;
        refused = "its records run past its end (" + std::to_string(fileLength) + " bytes by its header)";
      }
    } else {
      // No root timeline (or no frame table for it, when nothing else of it is allocated
      // yet): the movie is rejected.
      core::kMemFreeUncounted(c, root);
      // The reason stays empty, so running out of memory is not reported as a damaged movie.
      valid = false;
    }
  }

  // Parse state is dropped on success and failure alike; what remains of a movie that opened is
  // its timeline and characters.
  m.position = 0;
  m.bitCount = 0;
  m.bitBuffer = 0;
  m.tagEnd = 0;
  m.tagLength = 0;
  if (m.jpegTables) core::kMemFreeUncounted(c, m.jpegTables);
  // Cleared before the possible Delete below, whose Destruct frees this field again and must not
  // get the same block.
  m.jpegTables = 0;
  m.jpegTablesLength = 0;
  m.data = 0;
  SwfLoader::fileEnd = 0;
  SwfLoader::readLimit = 0;
  if (!valid && m.rootTimeline) {
    // A movie rejected after its parse keeps nothing of it: the caller only frees the movie.
    Delete(c, self);
  }
  if (!refused.empty()) NameRefusedMovie(name, image, refused);
  TakeMovieTraces(name, valid);
  return valid ? 1 : 0;
}
GUEST_ROUTINE(kSwfMovieOpenAt, SwfMovieOps::Open, guest::Thiscall);

void SwfMovieOps::Destruct(X86Context& c, uint32_t self) {
  SwfMovie& m = Movie(self);
  kStreamReleaseCharacters(c, self);
  core::kMemFreeUncounted(c, m.jpegTables);
  m.jpegTables = 0;
  if (m.rootTimeline) {
    const uint32_t root = m.rootTimeline;
    kSwfTimelineOpsClear(c, root);
    kSwfTimelineOpsDestruct(c, root);
    core::kMemFreeUncounted(c, root);
  }
  // With the pointer cleared, a second Destruct skips the timeline.
  m.rootTimeline = 0;
  m.currentTimeline = 0;
}
GUEST_ROUTINE(kSwfMovieDestructAt, SwfMovieOps::Destruct, guest::Thiscall);

// Destruct goes first, so the timeline is gone before the characters are deleted. The movie's own
// block is left to the caller.
void SwfMovieOps::Delete(X86Context& c, uint32_t self) {
  Destruct(c, self);
  SwfMovie& m = Movie(self);
  uint32_t node = m.characters;
  while (node != 0) {
    // Copied by value because next is still needed after the node has been freed.
    const SwfCharacterNode n = memory::Ref<SwfCharacterNode>(node);
    if (n.character) SwfDeleteCharacter(c, n.character);
    core::kMemFreeUncounted(c, node);
    node = n.next;
  }
  m.characters = 0;
  m.word4 = 0;
}
GUEST_ROUTINE(kSwfMovieDeleteAt, SwfMovieOps::Delete, guest::Thiscall);

}  // namespace frontend
