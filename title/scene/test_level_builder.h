#pragma once
// Synthetic level geometry blocks for the scene tests: a header, a floor grid with its cell
// lists, patches with their height fields, mesh records, switchable floor entries and any
// other table, laid out one after another in guest memory. A block is built either as the
// file has it (address words are offsets from the block's start, cell entries offsets from
// the cell-list area) or as the preparation leaves it (guest addresses).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/scene/level_geometry.h"

namespace scene::testing_level {

// Guest routines of the tests' own (virtual slots) stand at unlocated entries of a block no
// title subsystem uses, never at addresses of the image's code.
inline constexpr uint32_t TestRoutine(uint32_t k) { return dispatch::TitleEntry(0x2F, k); }

struct PatchSpec {
  int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  int32_t originX = 0, originY = 0, base = 0;
  int16_t cosine = 16384, sine = 0;  // with a rotation scale of 1/16384: no turn
  uint16_t flags = 0;
  int32_t firstColumn = 0, firstRow = 0, columns = 0, rows = 0;
  std::vector<int16_t> samples;  // rows x columns words, row-major
};

inline int16_t Height(int32_t h, int32_t flags = 0) { return int16_t((h << 4) | flags); }

// The floor constants as the tests plant them: a floor cell of 256 units, a sample every 4
// units, rotations in units of 1/16384, a least reach of 24 and a no-hit value of its own.
inline constexpr float kTestCellScale = 1.0f / 256.0f;
inline constexpr float kTestSampleScale = 0.25f;
inline constexpr float kTestRotationScale = 1.0f / 16384.0f;
inline constexpr float kTestMinReach = 24.0f;
inline constexpr float kTestNoHit = -77777.0f;
inline void PlantFloorConstants(testing_guest::GuestTest& t) {
  t.PlantF32(0x1BBD58, kTestCellScale);
  t.PlantF32(0x1B4A0C, kTestSampleScale);
  t.PlantF32(0x1B99C0, kTestRotationScale);
  t.PlantF32(0x1B4994, kTestMinReach);
  t.PlantF32(0x1B3D48, kTestNoHit);
  t.PlantF32(0x1B3D70, 1.0f);
}

// An 8 x 8 field whose sample (column c, row r) stands 10 r + c above the base.
inline std::vector<int16_t> RampSamples(int32_t columns = 8, int32_t rows = 8) {
  std::vector<int16_t> s;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) s.push_back(Height(10 * r + c));
  return s;
}

class LevelBuilder {
 public:
  // A block of `room` bytes at a fresh scratch address, taken on first use (a fixture's
  // member is built before the fixture's memory is reset).
  LevelBuilder(testing_guest::GuestTest& test, bool fileForm, uint32_t room = 0x40000)
      : test_(test), room_(room), fileForm_(fileForm) {}

  uint32_t base() {
    Start();
    return base_;
  }
  uint32_t size() { return cursor_ - base(); }
  LevelGeometry& header() { return Level(base()); }
  // An address word as the block holds it.
  uint32_t Word(uint32_t address) { return fileForm_ ? address - base() : address; }

  uint32_t Reserve(uint32_t bytes, uint32_t align = 4) {
    Start();
    cursor_ = (cursor_ + align - 1) & ~(align - 1);
    const uint32_t at = cursor_;
    cursor_ += bytes;
    if (cursor_ > end_) throw std::runtime_error("level builder out of room");
    return at;
  }
  uint32_t Put(const void* data, uint32_t bytes, uint32_t align = 4) {
    const uint32_t at = Reserve(bytes, align);
    memory::CopyToGuest(at, data, bytes);
    return at;
  }
  template <class T>
  uint32_t PutRecord(const T& record) {
    return Put(&record, sizeof(T));
  }

  // A floor grid of width x height cells whose corner is cell (column, row), with room for
  // `patches` patches; every cell starts with an empty list.
  void FloorGrid(int32_t column, int32_t row, int32_t width, int32_t height, int32_t patches) {
    LevelGeometry& g = header();
    g.floorColumn = column, g.floorRow = row, g.floorWidth = width, g.floorHeight = height;
    cellTable_ = Reserve(4u * uint32_t(width * height));
    g.cellTable = Word(cellTable_);
    cellArea_ = Reserve(2);
    g.cellListArea = cellArea_ - base_;
    memory::Store16(cellArea_, 0xFFFF);
    for (int32_t i = 0; i < width * height; ++i) memory::Store32(cellTable_ + 4u * uint32_t(i), CellWord(cellArea_));
    patchTable_ = Reserve(36u * uint32_t(patches));
    g.patches = Word(patchTable_);
    g.patchCount = 0;
  }
  // The patch list of one cell (grid-relative column and row).
  void Cell(int32_t column, int32_t row, std::initializer_list<uint16_t> patches) {
    const uint32_t list = Reserve(2u * uint32_t(patches.size() + 1), 2);
    uint32_t at = list;
    for (uint16_t p : patches) memory::Store16(at, p), at += 2;
    memory::Store16(at, 0xFFFF);
    memory::Store32(cellTable_ + 4u * uint32_t(row * header().floorWidth + column), CellWord(list));
  }
  int32_t AddPatch(const PatchSpec& s) {
    HeightField f{};
    f.firstColumn = s.firstColumn, f.firstRow = s.firstRow, f.columns = s.columns, f.rows = s.rows;
    int32_t lo = 0x7FFF, hi = -0x8000;
    for (int16_t w : s.samples) lo = std::min(lo, SampleHeight(w)), hi = std::max(hi, SampleHeight(w));
    f.lowest = int16_t(s.samples.empty() ? 0 : lo), f.highest = int16_t(s.samples.empty() ? 0 : hi);
    const uint32_t field = Reserve(kHeightFieldSamples + 2u * uint32_t(s.samples.size()));
    memory::Ref<HeightField>(field) = f;
    if (!s.samples.empty()) memory::CopyToGuest(field + kHeightFieldSamples, s.samples.data(), 2 * s.samples.size());
    const int32_t index = header().patchCount++;
    FloorPatch& p = memory::Ref<FloorPatch>(patchTable_ + 36u * uint32_t(index));
    p = FloorPatch{};
    p.minX = s.minX, p.minY = s.minY, p.maxX = s.maxX, p.maxY = s.maxY;
    p.field = Word(field);
    p.flags = s.flags;
    p.originX = s.originX, p.originY = s.originY, p.base = s.base;
    p.cosine = s.cosine, p.sine = s.sine;
    return index;
  }
  uint32_t PatchAddress(int32_t i) const { return patchTable_ + 36u * uint32_t(i); }
  uint32_t FieldAddress(int32_t i) {
    const uint32_t w = memory::Ref<FloorPatch>(PatchAddress(i)).field;
    return fileForm_ ? base() + w : w;
  }

  // Room for `count` mesh records.
  void MeshTable(int32_t count) {
    meshTable_ = Reserve(60u * uint32_t(count));
    header().meshes = Word(meshTable_);
    header().meshCount = 0;
  }
  // A mesh record; `content` is an address (0 for none) and is stored as the block holds it.
  int32_t AddMesh(MeshRecord r, uint32_t content) {
    r.content = content ? Word(content) : 0;
    const int32_t index = header().meshCount++;
    memory::Ref<MeshRecord>(MeshAddress(index)) = r;
    return index;
  }
  uint32_t MeshAddress(int32_t i) const { return meshTable_ + 60u * uint32_t(i); }

  void BlockerTable(std::initializer_list<BlockerRecord> blockers) {
    const uint32_t table = Reserve(28u * uint32_t(blockers.size()));
    uint32_t at = table;
    for (const BlockerRecord& b : blockers) memory::Ref<BlockerRecord>(at) = b, at += 28;
    header().blockers = Word(table);
    header().blockerCount = int16_t(blockers.size());
  }

 private:
  void Start() {
    if (base_ != 0) return;
    base_ = test_.Alloc(room_, 64);
    end_ = base_ + room_;
    cursor_ = base_ + sizeof(LevelGeometry);
  }
  uint32_t CellWord(uint32_t list) const { return fileForm_ ? list - cellArea_ : list; }

  testing_guest::GuestTest& test_;
  uint32_t room_;
  uint32_t base_ = 0, end_ = 0, cursor_ = 0;
  bool fileForm_;
  uint32_t cellTable_ = 0, cellArea_ = 0, patchTable_ = 0, meshTable_ = 0;
};

}  // namespace scene::testing_level
