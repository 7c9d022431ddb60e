#include "program/disc_items.h"

#include <algorithm>
#include <cmath>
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

std::vector<uint8_t> ModelItem(const std::vector<uint8_t>& vertices, const std::vector<uint16_t>& indices,
                               bool firstBone, const std::vector<SectionPoint>& section) {
  constexpr size_t kSlots1 = 92, kSlots2 = 156, kStarts = 240, kParts = 1;
  constexpr size_t kBounds = kStarts + 8 * (kParts + 1), kSection = (kBounds + 16 * kParts + 15) & ~size_t(15);
  constexpr size_t kSectionHeader = 12, kPointBytes = 10, kRunList = 5;  // a count, one run of four bytes
  const size_t runs = (kSection + kSectionHeader + kPointBytes * section.size() + 15) & ~size_t(15);
  const size_t kVertexBlock = section.empty() ? kSection : (runs + kRunList + 15) & ~size_t(15);
  const uint32_t count = uint32_t(indices.size());
  std::vector<uint8_t> b(kVertexBlock, 0);
  if (!section.empty()) {
    Put<uint16_t>(b, 226, uint16_t(kSection / 16));  // offsets in 16-byte units
    Put<uint16_t>(b, 48, uint16_t(runs / 16));
    Put<int32_t>(b, kSection + 0, int32_t(section.size()));  // the first pass's points, the second's none
    for (size_t k = 0; k < section.size(); ++k) {
      const size_t at = kSection + kSectionHeader + kPointBytes * k;
      Put<int16_t>(b, at + 0, section[k].x);
      Put<int16_t>(b, at + 2, section[k].y);
      Put<int16_t>(b, at + 4, section[k].z);
      Put<int16_t>(b, at + 6, section[k].size);
    }
    b[runs] = 1;         // one run
    b[runs + 1] = 0xFF;  // of no slot, from the first point
    Put<int16_t>(b, runs + 3, 0);
  }
  Put<int8_t>(b, 74, int8_t(kParts));
  for (size_t i = 0; i < 64; ++i) b[kSlots1 + i] = b[kSlots2 + i] = 0xFF;
  if (firstBone) b[kSlots1] = 0;
  Put<uint32_t>(b, kStarts + 0, 0);  // pass 1: the part's indices
  Put<uint32_t>(b, kStarts + 4, count);
  Put<uint32_t>(b, kStarts + 8, count);  // pass 2: none, its end the total count
  Put<uint32_t>(b, kStarts + 12, count);
  Put<uint32_t>(b, 80, uint32_t(kVertexBlock));
  Put<uint32_t>(b, kVertexBlock, uint32_t(vertices.size()));
  b.insert(b.end(), vertices.begin(), vertices.end());
  b.resize((b.size() + 63) & ~size_t(63), 0);
  Put<uint32_t>(b, 84, uint32_t(b.size()));
  for (uint16_t i : indices) Put<uint16_t>(b, b.size(), i);
  return b;
}

std::vector<uint8_t> ModelVertices(const std::vector<ModelVertex>& vertices) {
  constexpr float kNormalised = 32767.0f;
  std::vector<uint8_t> b(kModelVertexBytes * vertices.size(), 0);
  for (size_t k = 0; k < vertices.size(); ++k) {
    const ModelVertex& v = vertices[k];
    const size_t at = kModelVertexBytes * k;
    Put<int16_t>(b, at + 0, v.x);
    Put<int16_t>(b, at + 2, v.y);
    Put<int16_t>(b, at + 4, v.z);
    Put<int16_t>(b, at + 10, int16_t(kNormalised));  // the normal points up
    Put<int16_t>(b, at + 12, int16_t(v.u * kNormalised));
    Put<int16_t>(b, at + 14, int16_t(v.v * kNormalised));
    for (size_t i = 0; i < 4; ++i) Put<float>(b, at + 16 + 4 * i, v.colour[i]);
  }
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

namespace {
// A record with its header, the long form when the body is 63 bytes or more.
void AppendTag(std::vector<uint8_t>& bytes, int code, const std::vector<uint8_t>& body) {
  const size_t n = body.size();
  if (n < 63) {
    const uint16_t h = uint16_t(code << 6 | int(n));
    bytes.push_back(uint8_t(h)), bytes.push_back(uint8_t(h >> 8));
  } else {
    const uint16_t h = uint16_t(code << 6 | 63);
    bytes.push_back(uint8_t(h)), bytes.push_back(uint8_t(h >> 8));
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(n >> (8 * i)));
  }
  bytes.insert(bytes.end(), body.begin(), body.end());
}
}  // namespace

void SwfWriter::Tag(int code, const std::vector<uint8_t>& body) { AppendTag(bytes_, code, body); }

std::vector<uint8_t> SwfWriter::Finish() {
  Tag(0, {});
  const uint32_t n = uint32_t(bytes_.size());
  for (int i = 0; i < 4; ++i) bytes_[4 + i] = uint8_t(n >> (8 * i));
  return bytes_;
}

}  // namespace disc

namespace disc {

namespace {

// A level block's 1 x 1 navigation grid and light map, and its item table of the one item
// `item`, whose cells the level streams, `cellEdge` units a side.
void PutLevelMapsAndItems(std::vector<uint8_t>& b, uint32_t nav, uint32_t light, uint32_t items, int32_t item,
                          float cellEdge) {
  Put<int32_t>(b, 48, 1);  // navigation grid 1 x 1
  Put<int32_t>(b, 52, 1);
  Put<uint32_t>(b, 56, nav);
  Put<int32_t>(b, 68, 1);  // light map 1 x 1
  Put<int32_t>(b, 72, 1);
  Put<uint32_t>(b, 76, light);
  Put<int32_t>(b, 88, item);  // the first and last item
  Put<int32_t>(b, 92, item);
  Put<int32_t>(b, 96, 1);  // the level streams its cells
  Put<uint32_t>(b, 100, items);
  Put<uint32_t>(b, items + 4, 64);
  Put<float>(b, 104, cellEdge);
}

}  // namespace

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
  PutLevelMapsAndItems(b, kNav, kLight, kItems, 0, 1000.0f);  // items 0..0
  Put<uint32_t>(b, 120, kCellLists);
  static_assert(kHeader <= kCellTable);
  return b;
}

std::vector<uint8_t> SceneLevelItem(const LevelScene& s) {
  // The block's parts in the order they lie: the header, the floor grid's cell table and its
  // one list, the navigation grid, the light map, the item table, the mesh record, the tree's
  // leaf, the mesh block, the floor patch and its height field; the vertex and index data last,
  // since the preparation moves them into buffers and drops the bytes from the block's end.
  constexpr uint32_t kHeader = 132, kCellTable = kHeader, kCellLists = kCellTable + 4 * 4, kNav = kCellLists + 4,
                     kLight = kNav + 4, kItems = kLight + 4;
  constexpr int32_t kGridCells = 2;  // the 2 x 2 floor cells around the origin
  const uint32_t meshes = kItems + 8, leaf = meshes + 60, block = leaf + 4, patch = block + 16, field = patch + 36;
  const int32_t floorEdge = int32_t(s.floorHalf);
  const int32_t samples = int32_t(2 * s.floorHalf * kFloorSamplesPerUnit) + 1;  // both edges sampled
  const uint32_t vertices = (field + 84 + 2 * uint32_t(samples) * uint32_t(samples) + 3) & ~3u;
  const uint32_t indices = vertices + 4 + 4 * kLevelVertexBytes;
  std::vector<uint8_t> b(indices + 4 * 2, 0);

  Put<int32_t>(b, 0, 1);  // one mesh
  Put<uint32_t>(b, 4, leaf);
  Put<int32_t>(b, 8, -kGridCells / 2);  // the grid's first column and row, its size and cell table
  Put<int32_t>(b, 12, -kGridCells / 2);
  Put<int32_t>(b, 16, kGridCells);
  Put<int32_t>(b, 20, kGridCells);
  Put<uint32_t>(b, 24, kCellTable);
  for (uint32_t cell = 0; cell < 4; ++cell) Put<uint32_t>(b, kCellTable + 4 * cell, 0);  // each lists patch 0
  Put<uint16_t>(b, kCellLists, 0);
  Put<uint16_t>(b, kCellLists + 2, 0xFFFF);
  Put<int32_t>(b, 28, 1);
  Put<uint32_t>(b, 32, patch);
  Put<uint32_t>(b, 36, meshes);
  PutLevelMapsAndItems(b, kNav, kLight, kItems, s.textureItem, s.cellEdge);  // the texture's cell only
  Put<uint32_t>(b, 120, kCellLists);

  // The mesh: its bounds, its place (fixed units) and texture, and its unrotated texture frame.
  const float fixed = 1.0f / kFloorSamplesPerUnit;
  const float z = float(s.floorHeight);
  Put<uint32_t>(b, meshes + 0, block);
  for (auto [at, v] :
       {std::pair{8u, -s.meshHalf}, {12u, -s.meshHalf}, {16u, z}, {20u, s.meshHalf}, {24u, s.meshHalf}, {28u, z}})
    Put<float>(b, meshes + at, v);
  Put<uint32_t>(b, meshes + 32, 64);  // the cell's first texture record
  Put<int32_t>(b, meshes + 48, int32_t(z * fixed));
  Put<int16_t>(b, meshes + 52, s.textureItem);
  Put<int16_t>(b, meshes + 54, int16_t(kFloorRotationUnit));  // cosine 1, sine 0
  Put<int16_t>(b, leaf + 0, 1);  // the tree's root is a leaf of one mesh, mesh 0
  Put<uint16_t>(b, leaf + 2, 0);
  Put<uint32_t>(b, block + 0, vertices);
  Put<int32_t>(b, block + 4, 1);
  Put<uint32_t>(b, block + 8, indices);
  Put<int32_t>(b, block + 12, 4);

  // The floor: one unrotated patch over the square, flat at its height but for the wall round
  // the mesh's square (samples four world units apart, the first at the patch's corner).
  Put<int16_t>(b, patch + 0, int16_t(-floorEdge));
  Put<int16_t>(b, patch + 2, int16_t(-floorEdge));
  Put<int16_t>(b, patch + 4, int16_t(floorEdge - 1));
  Put<int16_t>(b, patch + 6, int16_t(floorEdge - 1));
  Put<uint32_t>(b, patch + 12, field);
  Put<int32_t>(b, patch + 20, -floorEdge);
  Put<int32_t>(b, patch + 24, -floorEdge);
  Put<int32_t>(b, patch + 28, s.floorHeight);  // base height; every sample is 0 above it
  Put<int16_t>(b, patch + 32, int16_t(kFloorRotationUnit));
  Put<int32_t>(b, field + 72, samples);
  Put<int32_t>(b, field + 76, samples);
  if (s.wallHeight != 0) {
    Put<int16_t>(b, field + 82, s.wallHeight);  // the highest sample
    auto outside = [&](int32_t k) { return std::fabs(-s.floorHalf + float(k) * fixed) > s.meshHalf; };
    for (int32_t row = 0; row < samples; ++row)
      for (int32_t column = 0; column < samples; ++column)
        if (outside(row) || outside(column))
          Put<int16_t>(b, field + 84 + 2 * uint32_t(row * samples + column), int16_t(s.wallHeight * 16));
  }

  // The strip of four corners.
  Put<uint32_t>(b, vertices, 4 * kLevelVertexBytes);
  const int16_t h = int16_t(s.meshHalf * fixed);
  constexpr int16_t kOne = 32767;
  const int16_t corners[4][4] = {
      {int16_t(-h), h, 0, 0}, {h, h, kOne, 0}, {int16_t(-h), int16_t(-h), 0, kOne}, {h, int16_t(-h), kOne, kOne}};
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t v = vertices + 4 + kLevelVertexBytes * k;
    Put<int16_t>(b, v + 0, corners[k][0]);
    Put<int16_t>(b, v + 2, corners[k][1]);
    Put<int16_t>(b, v + 4, 0);
    Put<int16_t>(b, v + 10, kOne);  // the normal points up
    Put<int16_t>(b, v + 12, corners[k][2]);
    Put<int16_t>(b, v + 14, corners[k][3]);
    Put<uint16_t>(b, indices + 2 * k, uint16_t(k));
  }
  return b;
}

std::vector<uint8_t> CompressedTextureCell(const Picture& p) {
  constexpr int32_t kBlock = 16;
  if (p.width <= 0 || p.height <= 0 || p.width % kBlock || p.height % kBlock || p.width / kBlock > 127 ||
      p.height / kBlock > 127 || p.texels.size() != size_t(p.width) * size_t(p.height))
    throw std::invalid_argument("a compressed texture is whole 16 x 16 blocks");
  const uint32_t columns = uint32_t(p.width / kBlock), rows = uint32_t(p.height / kBlock);
  constexpr uint32_t kRecord = 64, kData = 128, kSymbols = 256;
  const uint32_t runs = kData + 4, tables = (runs + 4 + 4 * columns * rows + 4 + 15) & ~15u;
  const uint32_t firstIndex = tables + 3076 + 2 * kSymbols, maximumCode = firstIndex + 72;
  const uint32_t streams = (maximumCode + 68 + 15) & ~15u;
  constexpr uint32_t kStreamBytes = 256 + 4;  // a code a texel, and the word the decoder reads ahead
  std::vector<uint8_t> b(streams + kStreamBytes * columns * rows, 0);
  Put<uint32_t>(b, 0, 1);
  Put<int16_t>(b, kRecord + 0, p.width);
  Put<int16_t>(b, kRecord + 2, p.height);
  Put<uint16_t>(b, kRecord + 4, 0x0100);  // compressed: its data holds pointers
  Put<uint32_t>(b, kRecord + 8, kData);
  Put<uint32_t>(b, kData, tables);
  // One run over every block, row by row.
  b[runs + 0] = 0, b[runs + 1] = 0, b[runs + 2] = uint8_t(columns - 1), b[runs + 3] = uint8_t(rows - 1);
  for (uint32_t k = 0; k < columns * rows; ++k) Put<uint32_t>(b, runs + 4 + 4 * k, streams + kStreamBytes * k);
  b[runs + 4 + 4 * columns * rows] = 0xFF;
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t c = p.palette[i];  // red, green, blue, alpha
    b[tables + 4 * i + 0] = uint8_t(c >> 16), b[tables + 4 * i + 1] = uint8_t(c >> 8);
    b[tables + 4 * i + 2] = uint8_t(c), b[tables + 4 * i + 3] = uint8_t(c >> 24);
  }
  // The codes: the 256 symbols of length 8, each its own value; no other length has any.
  Put<uint32_t>(b, tables + 3072, kSymbols);
  for (uint32_t i = 0; i < kSymbols; ++i) Put<int16_t>(b, tables + 3076 + 2 * i, int16_t(i));
  for (int32_t length = 1; length <= 16; ++length)
    Put<int32_t>(b, maximumCode + 4 * uint32_t(length), length == 8 ? 255 : -1);
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < columns; ++x) {
      const uint32_t stream = streams + kStreamBytes * (y * columns + x);
      for (uint32_t k = 0; k < 256; k += 2) {
        auto texel = [&](uint32_t i) {
          return p.texels[size_t(kBlock * y + i / kBlock) * size_t(p.width) + kBlock * x + i % kBlock];
        };
        Put<uint16_t>(b, stream + k, uint16_t(texel(k) << 8 | texel(k + 1)));  // the first code in the high bits
      }
    }
  return b;
}

std::vector<uint8_t> ItemDirectoryFile(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& items) {
  constexpr size_t kSector = 2048;
  std::vector<uint8_t> f(4 + 12 * (items.size() + 1), 0);
  size_t at = kSector;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& [id, bytes] = items[i];
    if (id < 0) throw std::invalid_argument("an item id below 0 ends the directory");
    Put<int32_t>(f, 4 + 12 * i, id);
    Put<uint32_t>(f, 8 + 12 * i, uint32_t(at));
    Put<uint32_t>(f, 12 + 12 * i, uint32_t(bytes.size()));
    f.resize(at, 0);
    f.insert(f.end(), bytes.begin(), bytes.end());
    at = (f.size() + kSector - 1) & ~(kSector - 1);
  }
  Put<int32_t>(f, 4 + 12 * items.size(), -1);
  f.resize(std::max(f.size(), at), 0);  // the last item read whole sectors
  return f;
}

}  // namespace disc

namespace disc::swf {
namespace {

constexpr int kTwips = 20;

void PutMatrix(SwfBits& b, int x, int y) {
  b.Align();
  b.Bits(0, 1);  // no scale
  b.Bits(0, 1);  // no rotation
  int n = 1;
  for (int v : {x * kTwips, y * kTwips})
    while (v >= (1 << (n - 1)) || v < -(1 << (n - 1))) ++n;
  b.Bits(uint32_t(n), 5);
  b.Signed(x * kTwips, n);
  b.Signed(y * kTwips, n);
  b.Align();
}

int BitsFor(std::initializer_list<int> values) {
  int n = 2;
  for (int v : values)
    while (v >= (1 << (n - 1)) || v < -(1 << (n - 1))) ++n;
  return n;
}

}  // namespace

std::vector<uint8_t> Rectangle(uint16_t id, int x0, int y0, int x1, int y1, uint32_t rgb) {
  SwfBits b;
  b.U16(id);
  b.Rect(x0 * kTwips, x1 * kTwips, y0 * kTwips, y1 * kTwips);
  b.U8(1);  // one fill style: solid
  b.U8(0x00);
  b.U8(uint8_t(rgb >> 16)), b.U8(uint8_t(rgb >> 8)), b.U8(uint8_t(rgb));
  b.U8(0);  // no line styles
  b.Bits(1, 4);  // fill index bits
  b.Bits(0, 4);  // line index bits
  // Move to the first corner (never the origin, which would drop the fill), fill 1, four edges.
  const int w = (x1 - x0) * kTwips, h = (y1 - y0) * kTwips;
  const int m = BitsFor({x0 * kTwips, y0 * kTwips});
  b.Bits(0, 1);
  b.Bits(0x05, 5);  // fill style 1 and move to
  b.Bits(uint32_t(m), 5);
  b.Signed(x0 * kTwips, m);
  b.Signed(y0 * kTwips, m);
  b.Bits(1, 1);  // fill style 1 = 1
  const int e = BitsFor({w, h, -w, -h});
  for (auto [vertical, delta] : {std::pair{false, w}, {true, h}, {false, -w}, {true, -h}}) {
    b.Bits(1, 1), b.Bits(1, 1);  // straight edge
    b.Bits(uint32_t(e - 2), 4);
    b.Bits(0, 1);  // horizontal or vertical
    b.Bits(vertical ? 1 : 0, 1);
    b.Signed(delta, e);
  }
  b.Bits(0, 1), b.Bits(0, 5);  // end of shape
  b.Align();
  return b.bytes;
}

std::vector<uint8_t> Place(uint16_t depth, uint16_t character, int x, int y, bool move) {
  SwfBits b;
  b.U8(uint8_t((move ? 0x01 : 0x02) | 0x04));
  b.U16(depth);
  if (!move) b.U16(character);
  PutMatrix(b, x, y);
  return b.bytes;
}

std::vector<uint8_t> Actions(const std::vector<std::vector<uint8_t>>& actions) {
  std::vector<uint8_t> out;
  for (const auto& a : actions) out.insert(out.end(), a.begin(), a.end());
  out.push_back(0);
  return out;
}
std::vector<uint8_t> Stop() { return {0x07}; }
std::vector<uint8_t> GotoFrame(uint16_t frame) { return {0x81, 2, 0, uint8_t(frame), uint8_t(frame >> 8)}; }
std::vector<uint8_t> Push(const std::string& text) {
  const size_t length = text.size() + 2;  // the type byte, the text and its terminator
  std::vector<uint8_t> a = {0x96, uint8_t(length), uint8_t(length >> 8), 0};
  a.insert(a.end(), text.begin(), text.end());
  a.push_back(0);
  return a;
}
std::vector<uint8_t> Trace() { return {0x26}; }
std::vector<uint8_t> GetProperty() { return {0x22}; }
std::vector<uint8_t> Equals() { return {0x0E}; }
std::vector<uint8_t> Not() { return {0x12}; }
std::vector<uint8_t> If(int16_t offset) { return {0x9D, 2, 0, uint8_t(offset), uint8_t(uint16_t(offset) >> 8)}; }

std::vector<std::vector<uint8_t>> OnFrame(uint16_t frame, const std::vector<std::vector<uint8_t>>& actions) {
  constexpr const char* kCurrentFrame = "4";  // the property that counts frames from 1
  size_t skipped = 0;
  for (const auto& a : actions) skipped += a.size();
  std::vector<std::vector<uint8_t>> out = {Push("/"), Push(kCurrentFrame), GetProperty(), Push(std::to_string(frame + 1)),
                                           Equals(), Not(), If(int16_t(skipped))};
  out.insert(out.end(), actions.begin(), actions.end());
  return out;
}

std::vector<uint8_t> Sprite(uint16_t id, const std::vector<std::vector<uint8_t>>& frameActions) {
  std::vector<uint8_t> b = {uint8_t(id), uint8_t(id >> 8), uint8_t(frameActions.size()), uint8_t(frameActions.size() >> 8)};
  for (const std::vector<uint8_t>& actions : frameActions) {
    AppendTag(b, 12, actions);
    AppendTag(b, 1, {});
  }
  AppendTag(b, 0, {});
  return b;
}

std::vector<uint8_t> KeyButton(uint16_t id, uint16_t hitShape,
                               const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& conditions) {
  SwfBits b;
  b.U16(id);
  b.U8(0);  // not tracked as a menu
  const size_t offsetAt = b.bytes.size();
  b.U16(0);
  b.U8(0x08);  // the hit state only
  b.U16(hitShape);
  b.U16(1);  // depth
  PutMatrix(b, 0, 0);
  b.Align();
  b.U8(0x00);  // colour transform with alpha: no add, no multiply, 0 bits
  b.U8(0);     // end of the records
  if (!conditions.empty()) {
    const uint16_t offset = uint16_t(b.bytes.size() - offsetAt);
    b.bytes[offsetAt] = uint8_t(offset), b.bytes[offsetAt + 1] = uint8_t(offset >> 8);
  }
  for (size_t i = 0; i < conditions.size(); ++i) {
    const auto& [condition, actions] = conditions[i];
    const uint16_t size = i + 1 < conditions.size() ? uint16_t(4 + actions.size()) : 0;
    b.U16(size);
    b.U16(condition);
    for (uint8_t a : actions) b.bytes.push_back(a);
  }
  return b.bytes;
}

}  // namespace disc::swf
