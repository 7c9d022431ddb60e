#pragma once
// The automap: a grid of cells that records how much of the current level the players
// have explored (the high nibble of each cell's second byte), up to 13 map markers, and
// the routines that reveal cells around a position, save and restore the explored state
// and draw the map as a rotated, zoomed overlay with its markers and item arrows.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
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

inline constexpr int32_t kAutomapSize = 216;
// 216 x 216 cells of 2 bytes, rows 432 bytes apart.
GUEST_DATA(kAutomapGrid, 0x2FDC68, kAutomapSize * kAutomapSize * 2);
GUEST_GLOBAL(int32_t, AutomapRows, 0x3148E8);
GUEST_GLOBAL(int32_t, AutomapColumns, 0x3148EC);
GUEST_GLOBAL(int32_t, AutomapRevealedAll, 0x3148F0);
GUEST_GLOBAL(int32_t, MapMarkerCount, 0x3148F4);
GUEST_GLOBAL(float, AutomapOriginX, 0x314900);
GUEST_GLOBAL(float, AutomapOriginY, 0x314904);
inline constexpr int32_t kMapMarkerCapacity = 13;
GUEST_DATA(kMapMarkers, 0x314908, kMapMarkerCapacity * sizeof(MapMarker));
inline constexpr uint32_t kPackedAutomapBytes = 5832;  // 108 rows of 54 bytes

// The platform layer's drawing mutex (its handle word) and the map mesh's two resources.
GUEST_GLOBAL(uint32_t, DrawMutexHandle, 0x2AE0BC);
// The map mesh's two buffer words: globals of the automap with no known place.
GUEST_UNLOCATED_DATA(kMapMeshVertexBuffer, 8, 0x1200, 4);
GUEST_UNLOCATED_DATA(kMapMeshIndexBuffer, 8, 0x1204, 4);
// The platform layer's drawing word (its depth-write word), declared with the platform layer.
inline constexpr guest::Global<uint32_t, 0x1DFF64> PlatformDrawWord;
inline constexpr uint32_t kEmptyScriptObject = 0x1DF280;

// Constants and texts of the title's data. They are not known here; these stand in for
// the image's: a grid cell per world unit, a reveal radius of three cells, and plain texts.
GUEST_STAND_IN_VALUE(float, kWorldToGrid, 8, 0x1210, 1.0f);
GUEST_STAND_IN_VALUE(float, kMarkerWorldToGrid, 8, 0x1214, 1.0f);
GUEST_STAND_IN_VALUE(float, kRevealRadius, 8, 0x1218, 3.0f);
GUEST_STAND_IN_VALUE(float, kRevealRadiusSquared, 8, 0x121C, 9.0f);
GUEST_STAND_IN_VALUE(float, kRevealRadiusInverse, 8, 0x1220, 1.0f / 3.0f);
GUEST_STAND_IN_VALUE(float, kRevealScale255, 8, 0x1224, 255.0f);
GUEST_STAND_IN_VALUE(float, kMarkerSizeMinimum, 8, 0x1228, 8.0f);
GUEST_STAND_IN_VALUE(float, kMarkerSizeFactor, 8, 0x122C, 4.0f);
GUEST_STAND_IN_VALUE(float, kWideScreenFactor, 8, 0x1230, 0.75f);
GUEST_STAND_IN_VALUE(float, kMapScaleX, 8, 0x1234, 1.0f);
GUEST_STAND_IN_VALUE(float, kMapScaleY, 8, 0x1238, 1.0f);
GUEST_STAND_IN_VALUE(float, kHalfExtentA, 8, 0x123C, 0.5f);
GUEST_STAND_IN_VALUE(float, kHalfExtentB, 8, 0x1240, 1.0f);
GUEST_STAND_IN_VALUE(float, kArrowZoomThreshold, 8, 0x1244, 1.0f);
GUEST_STAND_IN_VALUE(float, kMarkerQuadConstant, 8, 0x1248, 0.5f);
GUEST_STAND_IN_VALUE(float, kMapScale, 8, 0x124C, 1.0f);
GUEST_STAND_IN_VALUE(float, kMarkerRaisedValue, 8, 0x1250, 3.0f);
GUEST_STAND_IN_VALUE(uint32_t, kPackedSizeWord, 8, 0x1254, kPackedAutomapBytes);
// Found in the image: the word PackAutomap returns.
GUEST_LOCATE(kPackedSizeWord, 0, guest::WordRead(0x53CD1, 1).Of(1).Within(1.0, 65536.0));
GUEST_STAND_IN_TEXT(kDirectionalPrefix, 8, 0x1260, "dir_");
// Found in the image: the prefix AddMapMarker compares the kind's first four characters with
// (strncmp, whose entry is not known: the one call of the title's code it hands the number 4).
GUEST_LOCATE(kDirectionalPrefix, 0,
             guest::CallArgument(0x53E6D, guest::kAnyTitleRoutine, 1, guest::kTheDataArgument).Handed(4).Of(1));
GUEST_STAND_IN_TEXTS(kDirectionNames, 8, 0x1270, 16, "dir_n", "dir_e", "dir_s", "dir_w");
// Found in the image: what AddMapMarker hands strcmp, in index order.
GUEST_LOCATE(kDirectionNames, 0, guest::CallArgument(0x53E6D, 0x1630B0, 1, guest::kTheDataArgument).InTheOrderTheyRun().Of(4));
GUEST_LOCATE(kDirectionNames, 1, guest::CallArgument(0x53E6D, 0x1630B0, 2, guest::kTheDataArgument).InTheOrderTheyRun().Of(4));
GUEST_LOCATE(kDirectionNames, 2, guest::CallArgument(0x53E6D, 0x1630B0, 3, guest::kTheDataArgument).InTheOrderTheyRun().Of(4));
GUEST_LOCATE(kDirectionNames, 3, guest::CallArgument(0x53E6D, 0x1630B0, 4, guest::kTheDataArgument).InTheOrderTheyRun().Of(4));
GUEST_STAND_IN_TEXTS(kDirectionalImageNames, 8, 0x12B0, 16, "arrow0", "arrow1", "arrow2", "arrow3");
GUEST_STAND_IN_TEXT(kMarkerImageFormat, 8, 0x12F0, "icon_%s");
// Found in the image: what AddMapMarker hands sprintf.
GUEST_LOCATE(kMarkerImageFormat, 0, guest::CallArgument(0x53E6D, 0x1620E6, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kTwoFloatFormat, 8, 0x1300, "%f,%f");
// Found in the image: the format AddMapMarker reads its offset text with (sscanf), the one address
// it pushes only when it is given that text (its fifth argument).
GUEST_LOCATE(kTwoFloatFormat, 0, guest::PushedAddress(0x53E6D, 1).WhenArgument(4, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_TEXT(kOneFloatFormat, 8, 0x1310, "%f");
// Found in the image: the format AddMapMarker reads its third-offset text with (sscanf), the one
// address it pushes only when it is given that text (its sixth argument).
GUEST_LOCATE(kOneFloatFormat, 0, guest::PushedAddress(0x53E6D, 1).WhenArgument(5, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_TEXT(kMarkerImagePack, 8, 0x1320, "hud.pak");
// Found in the image: what AddMapMarker hands FindPackItem.
GUEST_LOCATE(kMarkerImagePack, 0, guest::CallArgument(0x53E6D, 0x53968, 1, 0).Of(1));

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
