#pragma once
// The loaded level's geometry block and its records: the header, the mesh records (plain
// meshes, emitters, lights, ripple surfaces and placed models), the mesh blocks of plain
// meshes, the floor patches with their height fields, and the switchable floor entries; and
// the per-level tables of the scene drawing that the preparation and the resets fill (level
// emitters, light slots, the placed models' animation players).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/core/guest_text.h"
#include "title/core/object_queries.h"

namespace scene {

using core::CurrentLevelGeometry;  // the loaded level's block, 0 when none is loaded

// The block header. In the file every address word is an offset from the block's start (the
// cell table's entries from the cell-list area) until the preparation adds the base.
struct LevelGeometry {
  int32_t meshCount;        // +0
  uint32_t treeRoot;        // +4
  int32_t floorColumn;      // +8   floor cell of the grid's corner
  int32_t floorRow;         // +12
  int32_t floorWidth;       // +16  in cells
  int32_t floorHeight;      // +20
  uint32_t cellTable;       // +24  width x height words: each cell's patch list
  int32_t patchCount;       // +28
  uint32_t patches;         // +32  FloorPatch table
  uint32_t meshes;          // +36  MeshRecord table
  int32_t navOriginX;       // +40
  int32_t navOriginY;       // +44
  int32_t navColumns;       // +48
  int32_t navRows;          // +52
  uint32_t navGrid;         // +56  rows x columns words
  int32_t lightMapX;        // +60  origin in light-map cells
  int32_t lightMapY;        // +64
  int32_t lightMapWidth;    // +68
  int32_t lightMapHeight;   // +72
  uint32_t lightMapBits;    // +76
  uint16_t word80;          // +80
  int16_t blockerCount;     // +82
  uint32_t blockers;        // +84  BlockerRecord table
  int32_t firstItem;        // +88
  int32_t lastItem;         // +92
  int32_t streamPages;      // +96
  uint32_t itemTable;       // +100 {file offset, byte size} per item id
  float distance;           // +104
  uint32_t texture;         // +108 the level's own texture record
  uint32_t word112;         // +112
  uint32_t word116;         // +116
  uint32_t cellListArea;    // +120 offset of the cell lists from the block's start
  uint32_t streamArea;      // +124
  uint32_t gridRecord;      // +128
};
static_assert(sizeof(LevelGeometry) == 132);
static_assert(offsetof(LevelGeometry, cellTable) == 24 && offsetof(LevelGeometry, meshes) == 36 &&
              offsetof(LevelGeometry, navGrid) == 56 && offsetof(LevelGeometry, lightMapBits) == 76 &&
              offsetof(LevelGeometry, blockerCount) == 82 && offsetof(LevelGeometry, itemTable) == 100 &&
              offsetof(LevelGeometry, texture) == 108 && offsetof(LevelGeometry, gridRecord) == 128);

// Mesh record flags.
inline constexpr uint16_t kMeshPlanar = 0x0001;        // texture axes by bits rather than a rotation
inline constexpr uint16_t kMeshEnvironment = 0x0010;
inline constexpr uint16_t kMeshMirrored = 0x0040;
inline constexpr uint16_t kMeshRipple = 0x0080;
inline constexpr uint16_t kMeshAmbientOnce = 0x0100;
inline constexpr uint16_t kMeshBlended = 0x0200;
inline constexpr uint16_t kMeshAlphaTested = 0x0400;
inline constexpr uint16_t kMeshPlacedModel = 0x0800;
inline constexpr uint16_t kMeshRippleVariant = 0x1000;
inline constexpr uint16_t kMeshEmitter = 0x4000;
inline constexpr uint16_t kMeshLight = 0x8000;
// A mesh with none of these carries geometry of its own.
inline constexpr uint16_t kMeshNotPlain = kMeshLight | kMeshEmitter | kMeshPlacedModel | kMeshRipple;

struct MeshRecord {
  uint32_t content;  // +0  MeshBlock, EmitterRecord, LevelLightDef, SurfaceLinks or ModelMeshInfo
  uint32_t word4;    // +4  emitter: table index and on bit; light: slot + 1 and pulse bit; model: player
  float minX, minY, minZ;  // +8
  float maxX, maxY, maxZ;  // +20
  uint32_t word32;   // +32 texture record offset, or the time of the next phase switch or step
  uint16_t flags;    // +36
  uint16_t pad38;
  int32_t x, y, z;   // +40 local origin in fixed units (world units / FloorSampleScale)
  int16_t itemId;    // +52 texture item, 0 = untextured
  int16_t texCos;    // +54 or the planar axis bits, or the emitter flags
  int16_t texSin;    // +56
  uint16_t pad58;
};
static_assert(sizeof(MeshRecord) == 60);
static_assert(offsetof(MeshRecord, minX) == 8 && offsetof(MeshRecord, maxZ) == 28 && offsetof(MeshRecord, flags) == 36 &&
              offsetof(MeshRecord, x) == 40 && offsetof(MeshRecord, itemId) == 52 && offsetof(MeshRecord, texSin) == 56);

// The content of a plain mesh. The preparation replaces the data addresses by Direct3D
// buffers and negates the size word to mark the block converted.
struct MeshBlock {
  uint32_t vertices;    // +0 a byte count and the vertex bytes; then the vertex buffer
  int32_t converted;    // +4 positive in the file, negated once converted
  uint32_t indices;     // +8 16-bit indices; then the index buffer
  int32_t indexCount;   // +12
};
static_assert(sizeof(MeshBlock) == 16);

struct FloorPatch {
  int16_t minX, minY, maxX, maxY;  // +0 bounds, inclusive
  uint32_t stamp;                  // +8 FloorQueryStamp of the last query that took it
  uint32_t field;                  // +12 HeightField
  uint16_t flags;                  // +16
  uint16_t pad18;
  int32_t originX, originY;        // +20
  int32_t base;                    // +28 world height of sample 0
  int16_t cosine, sine;            // +32 fixed point
};
static_assert(sizeof(FloorPatch) == 36 && offsetof(FloorPatch, field) == 12 && offsetof(FloorPatch, originX) == 20 &&
              offsetof(FloorPatch, cosine) == 32);
inline constexpr uint16_t kPatchMirrored = 0x1;
inline constexpr uint16_t kPatchDisabled = 0x2;
inline constexpr uint16_t kPatchMarked = 0x4;

struct HeightField {
  uint8_t header[64];
  int32_t firstColumn;  // +64
  int32_t firstRow;     // +68
  int32_t columns;      // +72
  int32_t rows;         // +76
  int16_t lowest;       // +80 relative to the patch's base
  int16_t highest;      // +82
  // +84: rows x columns signed samples, height in the bits above the low four
};
static_assert(sizeof(HeightField) == 84 && offsetof(HeightField, firstColumn) == 64 && offsetof(HeightField, lowest) == 80);
inline constexpr uint32_t kHeightFieldSamples = 84;

// A switchable floor entry: a patch and the meshes that move with it.
struct BlockerRecord {
  int32_t firstMesh;     // +0
  int16_t meshCount;     // +4
  uint8_t flags;         // +6 bit 0: enabled
  uint8_t pad7;
  int32_t x, y, z;       // +8 starting position of each moved mesh
  int16_t texCos;        // +20
  int16_t texSin;        // +22
  int16_t patch;         // +24
  uint16_t pad26;
};
static_assert(sizeof(BlockerRecord) == 28 && offsetof(BlockerRecord, x) == 8 && offsetof(BlockerRecord, patch) == 24);

inline LevelGeometry& Level(uint32_t level) { return memory::Ref<LevelGeometry>(level); }
inline MeshRecord& Mesh(uint32_t mesh) { return memory::Ref<MeshRecord>(mesh); }
inline uint32_t MeshAt(uint32_t level, int32_t index) { return Level(level).meshes + 60u * uint32_t(index); }
inline FloorPatch& Patch(uint32_t patch) { return memory::Ref<FloorPatch>(patch); }
inline uint32_t PatchAt(uint32_t level, int32_t index) { return Level(level).patches + 36u * uint32_t(index); }
inline HeightField& Field(uint32_t field) { return memory::Ref<HeightField>(field); }
inline BlockerRecord& Blocker(uint32_t level, int32_t index) {
  return memory::Ref<BlockerRecord>(Level(level).blockers + 28u * uint32_t(index));
}
// The sample of local (column, row) counted from the field's first stored column and row.
inline int16_t Sample(uint32_t field, int32_t column, int32_t row) {
  const uint32_t index = uint32_t(row) * uint32_t(Field(field).columns) + uint32_t(column);
  return memory::Load<int16_t>(field + kHeightFieldSamples + 2u * index);
}
// A sample's height above the patch's base: the bits above the four flag bits.
inline int32_t SampleHeight(int16_t word) { return int32_t(word) >> 4; }
// Sums of level values wrap as the title's 32-bit arithmetic does.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// The level emitters: a copy of each distinct emitter description and the template made
// from it.
inline constexpr int32_t kLevelEmitterCapacity = 16;
inline constexpr uint32_t kLevelEmitterStride = 160;
inline constexpr uint32_t kLevelEmitterTemplate = 72;
GUEST_DATA(kLevelEmitterTable, 0x4467A8, kLevelEmitterCapacity * kLevelEmitterStride);
GUEST_GLOBAL(int32_t, LevelEmitterCount, 0x446648);
// Index bits of an emitter record's +4; the top bit is its on flag.
inline constexpr uint32_t kEmitterIndexBits = 0x7FFFFFFF;
inline constexpr uint32_t kEmitterOnBit = 0x80000000;

// The light slots: last use, owner and the light's grid node.
inline constexpr int32_t kLightSlotCount = 16;
struct LightSlot {
  int32_t lastUse;    // +0 FrameCounter
  uint32_t owner;     // +4 the light's MeshRecord, 0 when free
  uint8_t node[60];   // +8 GridNode
};
static_assert(sizeof(LightSlot) == 68);
inline constexpr uint32_t kLightSlotNode = 8;
GUEST_DATA(kLevelLightSlots, 0x4471A8, kLightSlotCount * sizeof(LightSlot));
inline uint32_t LightSlotAt(int32_t i) { return kLevelLightSlots + uint32_t(sizeof(LightSlot)) * uint32_t(i); }

// The placed models' animation players (48 bytes each): byte +4 in use, word +8 the first
// track's animation, word +40 cleared with the level.
inline constexpr int32_t kLevelAnimationCount = 64;
inline constexpr uint32_t kLevelAnimationStride = 48;
GUEST_DATA(kLevelAnimationRecords, 0x448FF0, kLevelAnimationCount * kLevelAnimationStride);
inline uint32_t LevelAnimationAt(int32_t i) { return kLevelAnimationRecords + kLevelAnimationStride * uint32_t(i); }

// A name the level code formats into a buffer of its own (pack and item names): false, with
// the buffer left empty, when the text does not fit.
inline bool FormatLevelName(uint32_t buffer, uint32_t capacity, uint32_t format, std::initializer_list<uint32_t> words) {
  const std::string text = core::FormatGuest(format, words);
  if (text.size() >= capacity) {
    memory::Store8(buffer, 0);
    return false;
  }
  return memory::WriteGuestCString(buffer, text, capacity);
}
inline constexpr uint32_t kLevelNameBytes = 80;
// The format of a placed model's pack name, from the model's object.
inline constexpr uint32_t kModelPackFormat = 0x1B47CC;

// A word both level resets clear.
GUEST_GLOBAL(uint32_t, LevelResetWord, 0x446640);

}  // namespace scene
