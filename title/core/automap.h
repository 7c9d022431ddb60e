#pragma once
// The automap: a grid of cells that records how much of the current level the players
// have explored (the high nibble of each cell's second byte), up to 13 map markers, and
// the routines that reveal cells around a position, save and restore the explored state
// and draw the map as a rotated, zoomed overlay with its markers and item arrows.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace core {

struct MapMarker {
  float x;              // +0
  float y;              // +4
  uint32_t image;       // +8   the marker image item
  float value12;        // +12  AddMapMarker's float; not read here
  float value16;        // +16  not read here
  uint32_t condition;   // +20  a script variable name, or 0
  uint32_t argument;    // +24  an argument for the shared script, or 0
};
static_assert(sizeof(MapMarker) == 28);

inline constexpr uint32_t kAutomapGrid = 0x2FDC68;  // 216 x 216 cells of 2 bytes, rows 432 bytes apart
inline constexpr int32_t kAutomapSize = 216;
inline constexpr guest::Global<int32_t, 0x3148E8> AutomapRows;
inline constexpr guest::Global<int32_t, 0x3148EC> AutomapColumns;
inline constexpr guest::Global<int32_t, 0x3148F0> AutomapRevealedAll;
inline constexpr guest::Global<int32_t, 0x3148F4> MapMarkerCount;
inline constexpr guest::Global<float, 0x314900> AutomapOriginX;
inline constexpr guest::Global<float, 0x314904> AutomapOriginY;
inline constexpr uint32_t kMapMarkers = 0x314908;
inline constexpr int32_t kMapMarkerCapacity = 13;
inline constexpr uint32_t kPackedAutomapBytes = 5832;  // 108 rows of 54 bytes

// The platform layer's drawing mutex (its handle word) and the map mesh's two resources.
inline constexpr guest::Global<uint32_t, 0x2AE0BC> DrawMutexHandle;
inline constexpr uint32_t kMapMeshVertexBuffer = 0x468200;  // placeholder: not located yet
inline constexpr uint32_t kMapMeshIndexBuffer = 0x468204;   // placeholder: not located yet
inline constexpr guest::Global<uint32_t, 0x1DFF64> PlatformDrawWord;
inline constexpr uint32_t kEmptyScriptObject = 0x1DF280;

// Constants and texts of the title's data (placeholders: not located in the image yet).
inline constexpr guest::ImageConstant<float, 0x1D0300> kWorldToGrid;
inline constexpr guest::ImageConstant<float, 0x1D0304> kMarkerWorldToGrid;
inline constexpr guest::ImageConstant<float, 0x1D0308> kRevealRadius;
inline constexpr guest::ImageConstant<float, 0x1D030C> kRevealRadiusSquared;
inline constexpr guest::ImageConstant<float, 0x1D0310> kRevealRadiusInverse;
inline constexpr guest::ImageConstant<float, 0x1D0314> kRevealScale255;
inline constexpr guest::ImageConstant<float, 0x1D0318> kMarkerSizeMinimum;
inline constexpr guest::ImageConstant<float, 0x1D031C> kMarkerSizeFactor;
inline constexpr guest::ImageConstant<float, 0x1D0320> kWideScreenFactor;
inline constexpr guest::ImageConstant<float, 0x1D0324> kMapScaleX;
inline constexpr guest::ImageConstant<float, 0x1D0328> kMapScaleY;
inline constexpr guest::ImageConstant<float, 0x1D032C> kHalfExtentA;
inline constexpr guest::ImageConstant<float, 0x1D0330> kHalfExtentB;
inline constexpr guest::ImageConstant<float, 0x1D0334> kArrowZoomThreshold;
inline constexpr guest::ImageConstant<float, 0x1D0338> kMarkerQuadConstant;
inline constexpr guest::ImageConstant<float, 0x1D033C> kMapScale;
inline constexpr guest::ImageConstant<float, 0x1D0340> kMarkerRaisedValue;
inline constexpr guest::ImageConstant<uint32_t, 0x1D0344> kPackedSizeWord;
inline constexpr uint32_t kDirectionalPrefix = 0x1D0350;
inline constexpr uint32_t kDirectionNames = 0x1D0360;        // four texts, 16 bytes apart
inline constexpr uint32_t kDirectionalImageNames = 0x1D03A0; // four texts, 16 bytes apart
inline constexpr uint32_t kMarkerImageFormat = 0x1D03E0;
inline constexpr uint32_t kTwoFloatFormat = 0x1D03F0;
inline constexpr uint32_t kOneFloatFormat = 0x1D03F8;
inline constexpr uint32_t kMarkerImagePack = 0x1D0400;

uint32_t AutomapCell(int32_t column, int32_t row);  // address of a cell
uint32_t ExploredNibble(int32_t column, int32_t row);

void LoadAutomapGrid(uint32_t record);
void BuildAutomapMesh(X86Context& c);
void ReleaseAutomapMesh(X86Context& c);
void RevealWholeMap(X86Context& c);
int32_t IsMapFullyRevealed();
bool MapAvailable(uint32_t record, float value);
uint32_t PackAutomap(uint32_t destination);
uint32_t UnpackAutomap(X86Context& c, uint32_t source);
void AddMapMarker(X86Context& c, uint32_t position, float f, uint32_t kind, uint32_t heading, uint32_t offsetText,
                  uint32_t thirdOffsetText, uint32_t condition, uint32_t argument);
void MapToScreen(X86Context& c, float angle, float cx, float cy, float px, float py, float zoom, float sx, float sy,
                 uint32_t outX, uint32_t outY);
void RevealAround(X86Context& c, float x, float y);
void DrawMapMarkers(X86Context& c, float m00, float m01, float m10, float m11, float tx, float ty, float size,
                    float cx, float cy, float sx, float sy, float zoom, float angle);
void DrawAutomap(X86Context& c, uint32_t record, float x, float y, float zoom, float width, float height,
                 uint32_t meshValue, uint32_t unused, float cx, float cy, uint32_t callback, uint32_t angleWord);

}  // namespace core
