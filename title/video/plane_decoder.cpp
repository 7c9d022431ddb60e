/*
 * Decodes one picture plane from a bit stream, 8 lines at a time, into dest, using the previous
 * plane for skipped and motion blocks. Setup lays out nine value lists and reads their code trees;
 * then every block row refills the lists and takes one type per block to choose how its pixels are
 * made. Block handlers draw on the lists and also read bits straight from the same reader, so the
 * order of refills, takes and reads is part of the format. A change map records the blocks that
 * were written, and a fault stops decoding and brings the previous picture back.
 */
#include "title/video/plane_decoder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "title/video/bit_reader.h"
#include "title/video/block_coefficients.h"
#include "title/video/block_transform.h"
#include "title/video/entries.h"
#include "title/video/value_lists.h"

namespace video {
namespace {

// These values index kPlaneLists, perRow, the capacities and the guest array of buffer pointers,
// and they also set the refill order, so all of them must change together.
enum ListIndex : uint32_t {
  kBlockTypeList,
  kSubTypeList,
  kColourList,
  kPatternList,
  kMotionXList,
  kMotionYList,
  kIntraDcList,
  kInterDcList,
  kRunList,
};

struct ListSetup {
  uint32_t valueBits, bias;
  ListKind kind;
};
constexpr ListSetup kPlaneLists[kValueListCount] = {
    {4, 0, ListKind::kBlockTypes}, {4, 0, ListKind::kBlockTypes}, {8, 0, ListKind::kColours},
    {8, 0, ListKind::kPatternBytes}, {5, 16, ListKind::kMotion},  {5, 16, ListKind::kMotion},
    {11, 0, ListKind::kDc},          {11, 1024, ListKind::kDc},   {4, 0, ListKind::kSymbols},
};

// The decode state of one plane.
class PlaneDecoder {
 public:
  PlaneDecoder(X86Context& c, BitReader& r, uint32_t width, uint32_t height, uint32_t pitch, uint32_t previous)
      : c_(c), r_(r), width_(width), height_(height), pitch_(pitch), previous_(previous) {}

  X86Context& c_;
  BitReader& r_;
  uint32_t width_, height_, pitch_, previous_;
  // Guest addresses of scratch storage. They stay 0 until DecodePlaneFrom allocates them, which
  // has to happen before a list is touched or a block decoded.
  uint32_t lists_ = 0, trees_ = 0, coefficients_ = 0, pixels_ = 0;
  uint32_t skip_ = 0;
  // Ends both decode loops once set, and makes DecodePlaneFrom copy the previous plane over the
  // output.
  bool fault_ = false;

  // The stride of 48 is also the size used to allocate the lists.
  uint32_t List(uint32_t i) const { return lists_ + 48 * i; }
  // Moves the list's read cursor, so each call uses up one value. A handler must take exactly what
  // its block owns or later blocks get the wrong values.
  uint8_t Take(uint32_t i) {
    ValueList& l = memory::Ref<ValueList>(List(i));
    return memory::Load8(l.read++);
  }
  uint16_t TakeDc(uint32_t i) {
    ValueList& l = memory::Ref<ValueList>(List(i));
    uint16_t v = memory::Load16(l.read);
    l.read += 2;
    return v;
  }
  uint32_t Colour() { return Take(kColourList); }

  // The motion source of the block at (x, y), kept inside the previous plane.
  uint32_t MotionSource(uint32_t x, uint32_t y) {
    // The bytes are signed: 0xF0 means 16 pixels left. Both lists give up a value even when the
    // result is clamped.
    int32_t mx = int8_t(Take(kMotionXList));
    int32_t my = int8_t(Take(kMotionYList));
    // The 64-bit signed sum can go below zero without wrapping, and the inner max keeps the upper
    // bound from falling under the lower one. With width 320, x 312 and mx 7, 319 is clamped to
    // 312, the last column where 8 pixels fit.
    int64_t sx = std::clamp<int64_t>(int64_t(x) + mx, 0, std::max<int64_t>(0, int64_t(width_) - 8));
    int64_t sy = std::clamp<int64_t>(int64_t(y) + my, 0, std::max<int64_t>(0, int64_t(height_) - 8));
    return previous_ + uint32_t(sy) * pitch_ + uint32_t(sx);
  }
  // The two pitches are separate so that a block can also be gathered into the packed 64-byte
  // scratch, whose pitch is 8.
  void Copy8(uint32_t to, uint32_t toPitch, uint32_t from, uint32_t fromPitch) {
    for (uint32_t line = 0; line < 8; ++line) memory::MoveInGuest(to + line * toPitch, from + line * fromPitch, 8);
  }
  // Run-coded pixels into out; false when a run passes the 64th pixel.
  bool RunPixels(uint8_t* out) {
    uint32_t scan = ScanOrderTable + 64 * r_.Read(4);
    uint32_t i = 0;
    // Stops at 62 because a single remaining pixel has no flag bit or run of its own; it is taken
    // as a plain colour after the loop.
    while (i <= 62) {
      bool same = r_.Bit() != 0;
      uint32_t colour = same ? Colour() : 0;
      uint32_t run = Take(kRunList) + 1u;
      // Checked before the run is stored: at pixel 60 a run of 5 would reach 65 and is refused.
      if (i + run > 64) return false;
      // A repeated run uses the one colour already taken, any other run takes a colour per pixel.
      // The mask keeps a scan entry inside the 64 bytes of out.
      for (uint32_t j = 0; j < run; ++j) out[memory::Load8(scan + i++) & 63] = uint8_t(same ? colour : Colour());
    }
    if (i == 63) out[memory::Load8(scan + 63) & 63] = uint8_t(Colour());
    return true;
  }
  static uint32_t Spread(uint32_t v) { return (v & 0xFF) * 0x01010101u; }
  // The low four bits of p choose the left four pixels and the high four the right: p 0xA5 uses
  // mask 5, then mask 10. The masks pick the bits that come from a and from b.
  void PatternLine(uint32_t at, uint32_t a, uint32_t b, uint32_t p, uint32_t masksA, uint32_t masksB) {
    for (uint32_t half = 0; half < 2; ++half) {
      uint32_t n = (half ? p >> 4 : p) & 15;
      memory::Store32(at + 4 * half, (Spread(a) & memory::Load32(masksA + 4 * n)) | (Spread(b) & memory::Load32(masksB + 4 * n)));
    }
  }
  void Square(uint32_t dest, uint32_t row, uint32_t col, uint8_t v) {
    uint32_t at = dest + 2 * row * pitch_ + 2 * col;
    memory::Store8(at, v);
    memory::Store8(at + 1, v);
    memory::Store8(at + pitch_, v);
    memory::Store8(at + pitch_ + 1, v);
  }
  void TransformBlock(uint32_t dc, void (*idct)(uint32_t, uint32_t, uint32_t, uint32_t), uint32_t dest) {
    memory::Store16(coefficients_, TakeDc(dc));
    DecodeCoefficientsFrom(r_, coefficients_);
    // These 4 bits follow the coefficients in the stream, so they can only be read after the
    // coefficient decoder has finished.
    idct(dest, pitch_, coefficients_, r_.Read(4));
  }

  // Draws one 8x8 block at dest. Types that write new pixels reach the end and mark the map byte;
  // a skipped block, a fault or an unlisted type returns before that.
  void Block(uint8_t type, uint32_t dest, uint32_t x, uint32_t y, uint32_t mapByte) {
    const uint32_t here = previous_ + y * pitch_ + x;
    switch (type) {
      case kSkipBlock:
        Copy8(dest, pitch_, here, pitch_);
        // Several blocks can share a map byte, so a skipped block counts only if nothing has
        // marked that byte yet.
        if (memory::Load8(mapByte) == 0) ++skip_;
        return;
      case kMotionBlock:
        Copy8(dest, pitch_, MotionSource(x, y), pitch_);
        break;
      case kRunBlock: {
        uint8_t px[64];
        if (!RunPixels(px)) {
          fault_ = true;
          return;
        }
        for (uint32_t line = 0; line < 8; ++line) memory::CopyToGuest(dest + line * pitch_, px + 8 * line, 8);
        break;
      }
      case kResidueBlock: {
        // The prediction is gathered into scratch first and handed on with the residue, which is
        // still to be read from the stream.
        Copy8(pixels_, 8, MotionSource(x, y), pitch_);
        uint32_t limit = r_.Read(7);
        DecodeResidueAddFrom(r_, dest, pitch_, limit, pixels_);
        break;
      }
      case kIntraBlock:
        TransformBlock(kIntraDcList, &BlockIdctPut, dest);
        break;
      case kFillBlock: {
        uint32_t v = Spread(Colour());
        for (uint32_t line = 0; line < 8; ++line) {
          memory::Store32(dest + line * pitch_, v);
          memory::Store32(dest + line * pitch_ + 4, v);
        }
        break;
      }
      case kInterBlock: {
        Copy8(pixels_, 8, MotionSource(x, y), pitch_);
        // Inter blocks take their DC from their own list, and the transform also needs the
        // prediction, so TransformBlock does not fit here.
        memory::Store16(coefficients_, TakeDc(kInterDcList));
        DecodeCoefficientsFrom(r_, coefficients_);
        BlockIdctAdd(dest, pitch_, coefficients_, r_.Read(4), pixels_);
        break;
      }
      case kPatternBlock: {
        // Separate initialisers run left to right, which makes a the first colour in the list. As
        // arguments of one call their order would not be fixed.
        uint32_t a = Colour(), b = Colour();
        for (uint32_t line = 0; line < 8; ++line) {
          PatternLine(dest + line * pitch_, a, b, Take(kPatternList), PatternMasksFirst, PatternMasksSecond);
        }
        break;
      }
      case kRawBlock:
        for (uint32_t i = 0; i < 64; ++i) memory::Store8(dest + (i / 8) * pitch_ + i % 8, uint8_t(Colour()));
        break;
      default:
        return;
    }
    memory::Store8(mapByte, 1);
  }

  // Draws a 16x16 block from 8x8 source values, with a type from the second type list. Marking the
  // map is left to the caller.
  void Scaled(uint32_t dest) {
    switch (Take(kSubTypeList)) {
      case kRunBlock: {
        uint8_t px[64];
        if (!RunPixels(px)) {
          fault_ = true;
          return;
        }
        for (uint32_t i = 0; i < 64; ++i) Square(dest, i / 8, i % 8, px[i]);
        break;
      }
      case kIntraBlock:
        TransformBlock(kIntraDcList, &BlockIdctPutDoubled, dest);
        break;
      case kFillBlock: {
        uint32_t v = Spread(Colour());
        for (uint32_t line = 0; line < 16; ++line) {
          for (uint32_t w = 0; w < 4; ++w) memory::Store32(dest + line * pitch_ + 4 * w, v);
        }
        break;
      }
      case kPatternBlock: {
        uint32_t a = Colour(), b = Colour();
        for (uint32_t i = 0; i < 8; ++i) {
          uint32_t p = Take(kPatternList);
          for (uint32_t g = 0; g < 4; ++g) {
            // Each two bits of p cover two source pixels, doubled to one 4-byte word: p 0x1B gives
            // masks 3, 2, 1, 0 from left to right. The word is stored on two lines.
            uint32_t n = (p >> (2 * g)) & 3;
            uint32_t v = (Spread(a) & memory::Load32(ScaledPatternMasksFirst + 4 * n)) |
                         (Spread(b) & memory::Load32(ScaledPatternMasksSecond + 4 * n));
            memory::Store32(dest + 2 * i * pitch_ + 4 * g, v);
            memory::Store32(dest + (2 * i + 1) * pitch_ + 4 * g, v);
          }
        }
        break;
      }
      case kRawBlock:
        for (uint32_t i = 0; i < 64; ++i) Square(dest, i / 8, i % 8, uint8_t(Colour()));
        break;
      default:
        break;
    }
  }
};

}  // namespace

// Width of a list's count field, from 9 bits up to a cap of 15: n 0 gives bit_width(511) = 9, n 40
// gives 10, n 2560 gives bit_width(3071) = 12.
uint32_t ListCountBits(uint32_t n) { return std::min<uint32_t>(15, uint32_t(std::bit_width(n + 511))); }

uint32_t DecodePlaneFrom(X86Context& c, uint32_t data, uint32_t dest, uint32_t previous, uint32_t width,
                         uint32_t height, uint32_t pitch, uint32_t changeMap, uint32_t mapPitch, uint32_t mapStep,
                         uint32_t listBuffers, uint32_t flags, uint32_t skipCount) {
  BitReader r = BitReader::At(data, PictureDataEnd != 0 ? uint64_t(PictureDataEnd) : BitReader::kUnbounded);
  PlaneDecoder d(c, r, width, height, pitch, previous);
  guest::StackFrame frame(c);
  d.lists_ = frame.Alloc(48 * kValueListCount);
  d.trees_ = frame.Alloc(sizeof(ColourContextTrees));
  d.coefficients_ = frame.Alloc(128);
  d.pixels_ = frame.Alloc(64);

  const uint32_t b = width / 8;
  // Nominal values per block row, used only for the width of the count fields. For width 320 they
  // start 40, 20, 2560, 320.
  const uint32_t perRow[kValueListCount] = {b, width / 16, 64 * b, 8 * b, b, b, b, b, 48 * b};
  // Chunks are kept to the list buffers, which the open sizes for the movie's width
  // rounded up to 16; a plane is never wider.
  const std::array<uint32_t, kValueListCount> capacity = ListSizes((width + 15) & ~15u);
  ListKind kinds[kValueListCount];
  for (uint32_t i = 0; i < kValueListCount; ++i) {
    ValueList& l = memory::Ref<ValueList>(d.List(i));
    l.valueBits = kPlaneLists[i].valueBits;
    l.bias = kPlaneLists[i].bias;
    l.countBits = ListCountBits(perRow[i]);
    l.buffer = memory::Load32(listBuffers + 4 * i);
    kinds[i] = kPlaneLists[i].kind;
  }
  // Has to come before the first refill, which is when the kinds are used.
  if (flags & 0x8000) kinds[kColourList] = ListKind::kSignedColours;

  auto tree = [&](uint32_t i) {
    uint32_t t = d.List(i) + uint32_t(offsetof(ValueList, tree));
    ReadCodeTreeFrom(r, t + uint32_t(offsetof(CodeTree, lookupTable)), t + uint32_t(offsetof(CodeTree, lookupWidth)), t);
  };
  // The trees are read in stream order. The two DC lists have none read here, and the colour list
  // has a set of its own.
  tree(kBlockTypeList);
  tree(kSubTypeList);
  ReadColourTreesFrom(r, d.List(kColourList), d.trees_);
  tree(kPatternList);
  tree(kMotionXList);
  tree(kMotionYList);
  tree(kRunList);

  uint32_t mapRow = changeMap;
  for (uint32_t row = 0; row < height && !d.fault_; row += 8) {
    // Runs for all nine lists before a block of the row is decoded, because their data precedes
    // the row's direct bits in the shared reader.
    for (uint32_t i = 0; i < kValueListCount; ++i) RefillList(r, d.List(i), kinds[i], d.trees_, capacity[i]);
    uint32_t x = 0, mapColumn = 0;
    for (uint32_t remaining = width; remaining != 0 && !d.fault_;) {
      if (remaining < 8) {
        d.fault_ = true;
        break;
      }
      const uint32_t at = dest + row * pitch + x;
      const uint8_t type = d.Take(kBlockTypeList);
      if (type == kScaledBlock) {
        if (remaining < 16) {
          d.fault_ = true;
          break;
        }
        if ((row & 8) == 0) d.Scaled(at);
        memory::Store8(mapRow + mapColumn / 2, 1);
        memory::Store8(mapRow + (mapColumn + mapStep) / 2, 1);
        // Half of the 16-pixel advance; the shared code after the branch adds the other 8.
        x += 8;
        mapColumn += mapStep;
        remaining -= 8;
      } else {
        d.Block(type, at, x, row, mapRow + mapColumn / 2);
      }
      x += 8;
      mapColumn += mapStep;
      remaining -= 8;
    }
    // With step 2 a map byte stands for one 8x8 block and the map moves down every block row. With
    // step 1 it covers 2 by 2 blocks, so the map moves down after every second row.
    if (mapStep == 2 || (row & 8)) mapRow += mapPitch;
  }
  if (d.fault_ && dest != previous) {
    // A stream that breaks the plane's bounds leaves the previous picture in place.
    for (uint32_t line = 0; line < height; ++line) memory::MoveInGuest(dest + line * pitch, previous + line * pitch, width);
  }
  // Written after a fault too, with the count reached by then.
  memory::Store32(skipCount, d.skip_);
  return r.word;
}

uint32_t DecodePlane(X86Context& c, uint32_t data, uint32_t dest, uint32_t previous, uint32_t width, uint32_t height,
                     uint32_t pitch, uint32_t changeMap, uint32_t mapPitch, uint32_t mapStep, uint32_t listBuffers,
                     uint32_t flags, uint32_t skipCount) {
  return DecodePlaneFrom(c, data, dest, previous, width, height, pitch, changeMap, mapPitch, mapStep, listBuffers, flags,
                         skipCount);
}
GUEST_ROUTINE(kDecodePlaneAt, DecodePlane, guest::Regs<guest::Reg::Eax>);

}  // namespace video
