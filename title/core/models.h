#pragma once
// Model records: the relocatable model block a pack holds (a skinned strip mesh in up to
// 64 parts, part bounds, attachment nodes, a stream of size-carrying section points with
// their slot runs, and the tables from matrix slots to pose bones), the queries that
// answer questions about a model without drawing it, and the model draw state.
// Offsets marked "units" are 16-bit counts of 16-byte units from the record's start.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/math/noise.h"

namespace core {

struct ModelRecord {
  uint8_t head[48];
  uint16_t runList1;       // +48  units; 0 = no runs
  uint16_t runList2;       // +50  units; 0 = none
  uint8_t pad52[12];
  uint32_t hiddenLow;      // +64  default hidden-part mask
  uint32_t hiddenHigh;     // +68
  uint8_t flags;           // +72  kModel* flags
  uint8_t pad73;
  int8_t partCount;        // +74
  uint8_t pad75[5];
  uint32_t vertexBlock;    // +80  offset until the buffers exist, then the vertex buffer
  uint32_t indexBlock;     // +84  likewise the index buffer
  uint8_t pad88[4];
  uint8_t slots1[64];      // +92  pose matrix index per matrix slot; bit 7: none; 0xFF unused
  uint8_t slots2[64];      // +156
  uint16_t variantTable;   // +220 units: {show mask, hide mask} records of 16 bytes
  uint16_t nodeTable;      // +222 units: ModelNode records of 52 bytes
  uint16_t pad224;
  uint16_t section;        // +226 units: ModelSection header; 0 = none
  uint16_t matrixTable;    // +228 units: 48-byte records; 0 = none
  int8_t buffersMade;      // +230
  uint8_t pad231[9];
  uint32_t indexStarts[1]; // +240 index-start list 1 (N + 1 words), then list 2, then bounds

  uint64_t HiddenMask() const { return (uint64_t(hiddenHigh) << 32) | hiddenLow; }
};
static_assert(offsetof(ModelRecord, runList1) == 48 && offsetof(ModelRecord, hiddenLow) == 64);
static_assert(offsetof(ModelRecord, flags) == 72 && offsetof(ModelRecord, partCount) == 74);
static_assert(offsetof(ModelRecord, vertexBlock) == 80 && offsetof(ModelRecord, slots1) == 92);
static_assert(offsetof(ModelRecord, slots2) == 156 && offsetof(ModelRecord, variantTable) == 220);
static_assert(offsetof(ModelRecord, section) == 226 && offsetof(ModelRecord, buffersMade) == 230);
static_assert(offsetof(ModelRecord, indexStarts) == 240);

enum ModelFlags : uint8_t {
  kModelVariants = 0x02,
  kModelTranslucent = 0x08,
  kModelSecondStage = 0x10,
  kModelShells = 0x20,
};

struct ModelNode {
  int32_t bone;       // +0   pose matrix index
  float matrix[12];   // +4   local 4x3; row 1 (+16) the direction, row 3 (+40) the point
};
static_assert(sizeof(ModelNode) == 52);

struct ModelSection {
  int32_t part1;       // +0  points of part 1
  int32_t part2;       // +4
  uint32_t buffer;     // +8  the points' vertex buffer
  // +12: part1 + part2 points of 10 bytes: x, y, z, w (signed 16-bit), 2 bytes
};

struct ShadowQueueEntry {
  uint32_t maskLow;    // +0
  uint32_t maskHigh;   // +4
  uint32_t word;       // +8
  uint32_t model;      // +12
};
static_assert(sizeof(ShadowQueueEntry) == 16);

// Record access.
inline ModelRecord& Model(uint32_t model) { return memory::Ref<ModelRecord>(model); }
inline uint32_t UnitAddress(uint32_t model, uint16_t units) { return model + 16 * uint32_t(units); }
inline uint32_t IndexList(uint32_t model, int pass) {
  const int32_t n = Model(model).partCount;
  return model + 240 + (pass ? 4 + 4 * uint32_t(n) : 0);
}
inline uint32_t PartBounds(uint32_t model, int32_t part) {
  return model + 248 + 8 * uint32_t(int32_t(Model(model).partCount)) + 16 * uint32_t(part);
}
inline uint32_t SectionHeader(uint32_t model) { return UnitAddress(model, Model(model).section); }
inline uint32_t SectionPointAddress(uint32_t model, uint32_t n) { return SectionHeader(model) + 12 + 10 * n; }
inline uint32_t NodeAddress(uint32_t model, int32_t k) {
  return UnitAddress(model, Model(model).nodeTable) + 52 * uint32_t(k);
}

// The model draw state.
GUEST_DATA(kSectionBits, 0x316620, 4096 / 8);
GUEST_GLOBAL(int32_t, ModelDrawLevel, 0x316600);
GUEST_GLOBAL(int32_t, ShellPassCount, 0x316604);
GUEST_GLOBAL(uint32_t, ModelDrawFlagWord, 0x3165F0);  // flags, flags 2 and two more bytes
GUEST_FIELD(uint8_t, ModelDrawFlags, ModelDrawFlagWord, 0);
GUEST_FIELD(uint8_t, ModelDrawFlags2, ModelDrawFlagWord, 1);
GUEST_GLOBAL(float, ModelScaleBase, 0x1DEB44);
GUEST_GLOBAL(float, ModelScaleCurrent, 0x1DEB48);
// The default ModelDrawParams block the level's start copies from (three floats).
GUEST_DATA(kDefaultModelDrawParams, 0x1DEB4C, 12);
GUEST_DATA(kModelDrawParams, 0x31682C, 12);  // three floats
// The shell records pointer and the default block it is reset to: globals and data of the
// title with no known place. The default block stands in for the image's (no shells).
inline constexpr uint32_t kDefaultShellRecordCount = 8;
GUEST_UNLOCATED_DATA(kDefaultShellRecords, 8, 0x1740, kDefaultShellRecordCount * 8);
GUEST_UNLOCATED_GLOBAL(uint32_t, ShellRecords, 8, 0x1700, 0);
// The rest of the model draw state has no known place.
inline constexpr int32_t kShadowQueueSize = 5;
GUEST_UNLOCATED_DATA(kShadowQueue, 8, 0x1780, kShadowQueueSize * 16);
GUEST_UNLOCATED_DATA(kModelScissorRect, 8, 0x1704, 16);
GUEST_UNLOCATED_GLOBAL(int32_t, ShadowQueueCount, 8, 0x1714, 0);
GUEST_UNLOCATED_GLOBAL(float, ShadowScale, 8, 0x1718, 0.0f);
GUEST_UNLOCATED_GLOBAL(float, ShadowScaleInverse, 8, 0x171C, 0.0f);
GUEST_UNLOCATED_GLOBAL(float, ShadowSize, 8, 0x1720, 0.0f);

// Constants of the title image. The section-point scale is the image's 1/16 (declared with
// the noise curve, which steps by it); the two shadow factors are not located, and these
// stand in for the image's values.
inline constexpr auto kPointCoordinateScale = math::kNoiseBlendStep;
GUEST_IMAGE_VALUE(float, kModelDrawScaleFactor, 0x1B4A0C);
GUEST_STAND_IN_VALUE(float, kShadowScaleFactor, 8, 0x17F4, 0.25f);
GUEST_STAND_IN_VALUE(float, kShadowSizeFactor, 8, 0x17F8, 8.0f);
// Found in the image: SetModelShadowScale's two factors: the scale's multiplies the argument the
// routine is handed, the size's the raised scale (however a compiler keeps that on the x87 stack
// or reads it back from its variable), the other multiplied.
GUEST_LOCATE(kShadowScaleFactor, 0,
             guest::FloatRead(0x56B83, 1).For(guest::kMultiplied).By(guest::kByArgument).Of(1).Within(1.0e-6, 1.0e6));
GUEST_LOCATE(kShadowSizeFactor, 0,
             guest::FloatRead(0x56B83, 1).For(guest::kMultiplied).OtherThan(guest::AddressOf(kShadowScaleFactor)).Of(1).Within(1.0e-6, 1.0e6));

void ComputeModelBounds(uint32_t model, uint32_t maskLow, uint32_t maskHigh, uint32_t minX, uint32_t minY,
                        uint32_t minZ, uint32_t maxX, uint32_t maxY, uint32_t maxZ);
uint64_t ModelPartMask(uint32_t model, uint32_t variants);
uint32_t ModelHasVariant(uint32_t model, int32_t index);
int32_t ModelPartValue(uint32_t model, int32_t part);
uint32_t ModelMatrixRecord(uint32_t model, int32_t index);
int32_t ModelSectionEnd(uint32_t model);
void BuildModelSectionBits(uint32_t model, uint32_t slotMask, uint32_t extra);
uint8_t TestModelSectionBit(uint32_t model, uint32_t n);
void ModelSectionPoint(X86Context& c, uint32_t model, uint32_t out, int32_t n, uint32_t matrix, uint32_t outSize,
                       float scale);
void ModelSectionPointPlaced(X86Context& c, uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                             int32_t n, uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale);
void ModelNodePoint(X86Context& c, uint32_t model, uint32_t pose, int32_t k, uint32_t outPoint, uint32_t outDir);
void ModelNodePointPlaced(X86Context& c, uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                          int32_t k, uint32_t outPoint, uint32_t outDir, float scale);
void ModelNodeMatrixScaled(X86Context& c, uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                           int32_t k, uint32_t out, float scale);
void ModelNodeMatrixLocal(X86Context& c, uint32_t model, uint32_t pose, int32_t k, uint32_t out, float scale);
void SetModelDrawFlag();
void SetModelDrawFlag2();
void SetModelDrawScale(float scale);
uint32_t ResetModelDrawState();
void SetModelDrawLevel(int32_t level);
void LoadModelDrawParams();
void SetModelDrawParams(uint32_t a, uint32_t b, uint32_t c);
void QueueModelShadow(uint32_t model, uint32_t word, uint32_t maskLow, uint32_t maskHigh);
void SetModelShadowScale(float scale);

}  // namespace core
