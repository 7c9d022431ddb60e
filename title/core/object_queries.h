#pragma once
// Object queries: the exclusion mask that masked walks honour, walks over the whole
// position grid, the search by run-time class name, the two-object overlap test, distances
// along and across an object's heading, the swept move with sliding, the installable event
// hook, and a few small services of the same unit.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/core/lighting.h"
#include "title/math/random.h"

namespace core {

GUEST_DATA(kQueryExcludeMask, 0x3189B0, 8);  // low word, high word
GUEST_DATA(kSavedQueryExcludeMask, 0x3189C0, 8);
GUEST_GLOBAL(uint32_t, EventHook, 0x3189A4);
GUEST_GLOBAL(uint32_t, AuxRandomState, 0x2AFA2C);
GUEST_GLOBAL(uint8_t, ByteSetting, 0x31879A);
inline constexpr uint32_t kPositionGridCellCount = 2 * 14400;
GUEST_DATA(kPositionGridCells, 0x318B48, kPositionGridCellCount * 4);  // two grids of 120 x 120 heads
GUEST_DATA(kPositionGridOverflow, 0x334D48, 4);
inline constexpr uint32_t kListState10 = 0x318A04;
inline constexpr uint32_t kListState20 = 0x318A08;  // 15 lists
inline constexpr uint32_t kListState40 = 0x318A48;  // 60 lists
inline constexpr uint32_t kListState80 = 0x318B38;
inline constexpr uint32_t kDrawEntryTable = 0x317AE8;  // 12-byte records whose first word is the key
// The same word as lighting's FloorObjectWord: the current level's record.
GUEST_FIELD(uint32_t, CurrentLevelGeometry, FloorObjectWord, 0);

GUEST_IMAGE_VALUE(float, kOverlapMargin, 0x1B49E0);
using math::kAuxRandomScale;  // declared with the random-number generator
// E is not known here; this stands in for the image's value.
GUEST_STAND_IN_VALUE(float, kSlideEpsilon, 8, 0x1600, 0.01f);
// Found in the image: the margin SweepTestObjects compares what is left of the move with and
// pushes the move off a wall by, a small positive constant: the one positive float it reads (the
// nought SSE code compares the slide with is read from the data too).
GUEST_LOCATE(kSlideEpsilon, 0, guest::FloatRead(0x59CD8, 1).Among(1.0e-9, 1.0e3).Of(1));

void PushQueryExcludeMask(uint32_t mask);
void PopQueryExcludeMask();
void ClearPositionGrids();
void ForEachGridObject(X86Context& c, uint32_t routine);
void DeleteGridObject(X86Context& c, uint32_t object);
void DeleteAllGridObjects(X86Context& c);
void ForEachGridObjectMasked(X86Context& c, uint32_t routine);
void MoveGridNodeToOverflow(uint32_t object);
void FindObjectsByTypeName(X86Context& c, uint32_t name, uint32_t out, int32_t capacity);
uint32_t ObjectBoundsOverlap(X86Context& c, uint32_t a, uint32_t b, uint32_t out);
uint32_t SweepTestObjects(X86Context& c, uint32_t position, float dx, float dy, float dz, float radius, uint32_t f1,
                          uint32_t normalOut, uint32_t f2);
uint32_t InvokeEventHook(X86Context& c, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5, uint32_t a6);
void SetEventHook(uint32_t routine);
int32_t CompareByTableKey(uint32_t a, uint32_t b);
float AuxRandomFloat();
uint32_t GetByteSetting();
uint32_t GetByteSettingMax();
void ResolveCachedPackItems(X86Context& c, uint32_t table, uint32_t names);

}  // namespace core
