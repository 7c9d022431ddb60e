#include "program/disc_items.h"

#include <cstring>
#include <stdexcept>

namespace disc {
namespace {

template <class T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
  if (at + sizeof(T) > b.size()) b.resize(at + sizeof(T), 0);
  std::memcpy(b.data() + at, &v, sizeof(T));
}

constexpr uint16_t kOwnsGpuObjects = 0x4000;
constexpr uint16_t kColoursUnchanged = 0x0008;
constexpr uint32_t kTextureRecordSize = 64;

// The texture record at `at` in the item, its data right behind it.
void PutPicture(std::vector<uint8_t>& b, size_t at, const Picture& p) {
  if (p.texels.size() != size_t(p.width) * size_t(p.height)) throw std::invalid_argument("picture texels");
  Put<int16_t>(b, at + 0, p.width);
  Put<int16_t>(b, at + 2, p.height);
  Put<uint16_t>(b, at + 4, kOwnsGpuObjects | kColoursUnchanged);
  Put<uint32_t>(b, at + 8, kTextureRecordSize);  // data offset from the record
  Put<int32_t>(b, at + 20, 0);
  b.resize(at + kTextureRecordSize, 0);
  for (uint32_t colour : p.palette) {
    b.push_back(uint8_t(colour >> 16));  // red, green, blue, alpha
    b.push_back(uint8_t(colour >> 8));
    b.push_back(uint8_t(colour));
    b.push_back(uint8_t(colour >> 24));
  }
  b.insert(b.end(), p.texels.begin(), p.texels.end());
}

}  // namespace

std::vector<uint8_t> PictureItem(const Picture& p) {
  std::vector<uint8_t> b;
  PutPicture(b, 0, p);
  return b;
}

Picture QuadrantPicture(int16_t w, int16_t h, const std::array<uint32_t, 4>& colours) {
  Picture p;
  p.width = w;
  p.height = h;
  for (int i = 0; i < 4; ++i) p.palette[i] = colours[i];
  p.texels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.texels[size_t(y) * size_t(w) + size_t(x)] = uint8_t((y >= h / 2) * 2 + (x >= w / 2));
  return p;
}

std::vector<uint8_t> FontItem(int16_t glyphWidth, int16_t glyphHeight) {
  constexpr int kGlyphs = 105;
  constexpr size_t kMap = 20, kGlyphTable = 20 + 512;
  constexpr size_t kKerning = kGlyphTable + 16 * kGlyphs;
  constexpr size_t kTexture = (kKerning + 6 + 63) & ~size_t(63);
  std::vector<uint8_t> b(kTexture, 0);
  Put<int16_t>(b, 0, kGlyphs);
  Put<uint32_t>(b, 8, kGlyphTable);
  Put<uint32_t>(b, 12, kKerning);
  Put<uint32_t>(b, 16, kTexture);
  // Codes 32..126 are glyphs 0..94 (space is the blank glyph 0, '!' + 32 = 'A' is the
  // reference glyph 33); every other code has none.
  for (int code = 0; code < 256; ++code)
    Put<int16_t>(b, kMap + 2 * size_t(code), code >= 32 && code < 127 ? int16_t(code - 32) : int16_t(0x8000));
  // The texture holds the glyphs in rows of 16 cells; a glyph's cell is solid where its
  // index is odd, so that drawn text shows.
  const int16_t columns = 16, rows = (kGlyphs + columns - 1) / columns;
  for (int g = 0; g < kGlyphs; ++g) {
    const size_t r = kGlyphTable + 16 * size_t(g);
    const int16_t left = int16_t((g % columns) * glyphWidth), top = int16_t((g / columns) * glyphHeight);
    Put<uint16_t>(b, r + 0, uint16_t(g < 95 ? g + 32 : 0x2000 + g));
    Put<int16_t>(b, r + 2, left);
    Put<int16_t>(b, r + 4, int16_t(left + glyphWidth));
    Put<int16_t>(b, r + 6, top);
    Put<int16_t>(b, r + 8, int16_t(top + glyphHeight));
    Put<int16_t>(b, r + 10, 0);
    Put<int16_t>(b, r + 12, glyphWidth);
    Put<int16_t>(b, r + 14, int16_t(g == 34 ? 0 : -1));  // 'B' after 'A' is kerned
  }
  Put<uint16_t>(b, kKerning + 0, 33);
  Put<uint16_t>(b, kKerning + 2, 34);
  Put<int16_t>(b, kKerning + 4, -1);
  Picture t;
  t.width = int16_t(columns * glyphWidth);
  t.height = int16_t(rows * glyphHeight);
  t.palette[0] = 0x00000000;
  t.palette[1] = 0xFFFFFFFF;
  t.texels.assign(size_t(t.width) * size_t(t.height), 0);
  for (int g = 1; g < kGlyphs; g += 2)
    for (int y = 0; y < glyphHeight; ++y)
      for (int x = 0; x < glyphWidth; ++x)
        t.texels[size_t((g / columns) * glyphHeight + y) * size_t(t.width) + size_t((g % columns) * glyphWidth + x)] = 1;
  PutPicture(b, kTexture, t);
  return b;
}

}  // namespace disc

namespace disc {

void SwfBits::Bits(uint32_t value, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (used_ == 8) {
      bytes.push_back(0);
      used_ = 0;
    }
    if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> used_);
    ++used_;
  }
}
void SwfBits::Align() { used_ = 8; }
void SwfBits::Rect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
  Align();
  int n = 1;
  for (int32_t v : {xMin, xMax, yMin, yMax})
    while (v >= (1 << (n - 1)) || v < -(1 << (n - 1))) ++n;
  Bits(uint32_t(n), 5);
  for (int32_t v : {xMin, xMax, yMin, yMax}) Signed(v, n);
  Align();
}

SwfWriter::SwfWriter(int width, int height, int frameRate, int frames) {
  bytes_ = {'F', 'W', 'S', 6, 0, 0, 0, 0};
  SwfBits header;
  header.Rect(0, width * 20, 0, height * 20);
  header.U16(uint16_t(frameRate << 8));
  header.U16(uint16_t(frames));
  bytes_.insert(bytes_.end(), header.bytes.begin(), header.bytes.end());
}

void SwfWriter::Tag(int code, const std::vector<uint8_t>& body) {
  const size_t n = body.size();
  if (n < 63) {
    const uint16_t h = uint16_t(code << 6 | int(n));
    bytes_.push_back(uint8_t(h)), bytes_.push_back(uint8_t(h >> 8));
  } else {
    const uint16_t h = uint16_t(code << 6 | 63);
    bytes_.push_back(uint8_t(h)), bytes_.push_back(uint8_t(h >> 8));
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(n >> (8 * i)));
  }
  bytes_.insert(bytes_.end(), body.begin(), body.end());
}

std::vector<uint8_t> SwfWriter::Finish() {
  Tag(0, {});
  const uint32_t n = uint32_t(bytes_.size());
  for (int i = 0; i < 4; ++i) bytes_[4 + i] = uint8_t(n >> (8 * i));
  return bytes_;
}

}  // namespace disc

namespace disc {

std::vector<uint8_t> EmptyLevelItem() {
  constexpr uint32_t kHeader = 132, kCellTable = 132, kCellLists = 136, kNav = 140, kLight = 144, kItems = 148,
                     kMeshes = 156, kEnd = 160;
  std::vector<uint8_t> b(kEnd, 0);
  Put<int32_t>(b, 0, 0);             // no meshes
  Put<int32_t>(b, 16, 1);            // floor grid 1 x 1 cells
  Put<int32_t>(b, 20, 1);
  Put<uint32_t>(b, 24, kCellTable);  // its one cell's list starts the cell-list area
  Put<uint32_t>(b, kCellTable, 0);
  Put<uint16_t>(b, kCellLists, 0xFFFF);
  Put<uint32_t>(b, 36, kMeshes);
  Put<int32_t>(b, 48, 1);  // navigation grid 1 x 1
  Put<int32_t>(b, 52, 1);
  Put<uint32_t>(b, 56, kNav);
  Put<int32_t>(b, 68, 1);  // light map 1 x 1
  Put<int32_t>(b, 72, 1);
  Put<uint32_t>(b, 76, kLight);
  Put<int32_t>(b, 88, 0);  // items 0..0
  Put<int32_t>(b, 92, 0);
  Put<int32_t>(b, 96, 1);
  Put<uint32_t>(b, 100, kItems);
  Put<uint32_t>(b, kItems + 4, 64);
  Put<float>(b, 104, 1000.0f);
  Put<uint32_t>(b, 120, kCellLists);
  static_assert(kHeader <= kCellTable);
  return b;
}

}  // namespace disc
