#pragma once
// Object queries: the exclusion mask that masked walks honour, walks over the whole
// position grid, the search by run-time class name, the two-object overlap test, distances
// along and across an object's heading, the swept move with sliding, the installable event
// hook, and a few small services of the same unit.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace core {

inline constexpr uint32_t kQueryExcludeMask = 0x3189B0;       // low word, high word
inline constexpr uint32_t kSavedQueryExcludeMask = 0x3189C0;
inline constexpr guest::Global<uint32_t, 0x3189A4> EventHook;
inline constexpr guest::Global<uint32_t, 0x2AFA2C> AuxRandomState;
inline constexpr guest::Global<uint8_t, 0x31879A> ByteSetting;
inline constexpr uint32_t kPositionGridCells = 0x318B48;  // two grids of 120 x 120 heads
inline constexpr uint32_t kPositionGridCellCount = 2 * 14400;
inline constexpr uint32_t kPositionGridOverflow = 0x334D48;
inline constexpr uint32_t kListState10 = 0x318A04;
inline constexpr uint32_t kListState20 = 0x318A08;  // 15 lists
inline constexpr uint32_t kListState40 = 0x318A48;  // 60 lists
inline constexpr uint32_t kListState80 = 0x318B38;
inline constexpr uint32_t kDrawEntryTable = 0x317AE8;  // 12-byte records whose first word is the key
inline constexpr guest::Global<uint32_t, 0x2AFD54> CurrentLevelGeometry;

inline constexpr guest::ImageConstant<float, 0x1B49E0> kOverlapMargin;
inline constexpr guest::ImageConstant<float, 0x1B4954> kAuxRandomScale;
inline constexpr guest::ImageConstant<float, 0x1D0610> kSlideEpsilon;  // placeholder: not located yet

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
