#pragma once
// The globals and image values of the game-object system: the defaults of a new object,
// the update lists with their rotating counters, the retire and unculled lists, the
// activation points and the per-step sweep's settings.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/object_queries.h"

namespace core {

// Defaults of a new object and the texts its constructors use.
GUEST_IMAGE_VALUE(float, kDefaultObjectRadius, 0x1B3E48);
GUEST_IMAGE_VALUE(float, kDefaultObjectHeight, 0x1B7AD0);
inline constexpr uint32_t kObjectNameKey = 0x1BA3C0;      // the property that names an object
inline constexpr uint32_t kObjectDisabledKey = 0x1BA3C8;  // the property that starts it disabled
inline constexpr uint32_t kEmptyObjectName = 0x1BA3D0;
inline constexpr uint32_t kDefaultObjectName = 0x1BA3D8;

// Seeds the generator of each new object.
GUEST_GLOBAL(uint32_t, ObjectSeedState, 0x2AFA30);

// The update lists (each a link-list head word) and the two rotating counters.
inline constexpr uint32_t kListState20Count = 15;
inline constexpr uint32_t kListState40Count = 60;
inline constexpr uint32_t kRetireList = 0x318B3C;
inline constexpr uint32_t kUnculledList = 0x318B40;
GUEST_GLOBAL(int32_t, ListState20Counter, 0x3189CC);
GUEST_GLOBAL(int32_t, ListState40Counter, 0x3189C8);

// Distance activation: the view point and the flag that selects it, or the activation points.
GUEST_GLOBAL(int8_t, ActivationPointCount, 0x3189A8);
GUEST_DATA(kActivationPoints, 0x3189D4, 48);  // up to four, three floats each (the update lists follow)
GUEST_DATA(kViewPoint, 0x446698, 12);
GUEST_GLOBAL(uint8_t, ActivateByViewPoint, 0x1DEFC5);

// The per-step sweep of far disposable objects under allocation pressure.
GUEST_GLOBAL(int32_t, FreeAllocationCount, 0x1DEFCC);
GUEST_IMAGE_VALUE(float, kFarObjectDistanceSquared, 0x1BA3B8);
inline constexpr uint32_t kSecondPositionGrid = 0x326C48;
inline constexpr uint32_t kSweepEverythingFlag = 0x316AC2;  // the byte; declared with the progress words

// Set-up: the callback names and the level parameter block it resets.
inline constexpr uint32_t kObjectStepName = 0x1BA3EC;
inline constexpr uint32_t kObjectDrawName = 0x1BA3E0;
GUEST_DATA(kLevelParameters, 0x2AFD60, 0x24);

// The free-spot search: the level's flag bytes and the height it lifts a spot to.
inline constexpr uint32_t kCurrentLevel = 0x2AFD54;  // the level record pointer
// The navigation option word; its second byte holds the flag that opens every wall.
GUEST_GLOBAL(uint32_t, NavOptions, 0x2AFCDC);
GUEST_FIELD(uint8_t, LevelSpotFlags, NavOptions, 1);
GUEST_GLOBAL(uint8_t, LevelOutdoorFlag, 0x2C3011);
GUEST_GLOBAL(float, LevelSpotLift, 0x2C2F30);
GUEST_IMAGE_VALUE(float, kSpotBoxHalfHeight, 0x1B47A4);

// Position grids and queries.
uint32_t QueryObjectsInBox(X86Context& c, float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                           uint32_t out, int32_t capacity);
uint32_t FindFreeSpotNear(X86Context& c, uint32_t result, float cx, float cy, float cz, int32_t spread,
                          int32_t clearance, uint32_t ok, uint32_t anyHeight);
void CollectObjectsByName(X86Context& c, uint32_t name, uint32_t out, int32_t capacity);
void ObjectNameTableAdd(X86Context& c, uint32_t object, uint32_t name);
void LinkIntoPositionGrid(X86Context& c, uint32_t object);
void RelinkInPositionGrid(X86Context& c, uint32_t object);

// Draw order: the sorted entries of a frame and the deferred (translucent) ones.
struct DrawEntry {
  uint32_t key;     // the model record; equal models draw together
  uint32_t object;
  uint8_t clip;     // the model draw state's clip flag for this object
  uint8_t pad[3];
};
static_assert(sizeof(DrawEntry) == 12);
struct DeferredDraw {
  uint32_t object;
  uint8_t clip;
  uint8_t pad[3];
};
static_assert(sizeof(DeferredDraw) == 8);
inline constexpr uint32_t kDrawEntryCapacity = 250;
inline constexpr uint32_t kDeferredDrawCapacity = 64;
inline constexpr uint32_t kDrawOrder = 0x3186A0;  // index bytes, sorted by key
GUEST_DATA(kDeferredDraws, 0x3187A0, kDeferredDrawCapacity * 8);
GUEST_GLOBAL(uint32_t, DeferredDrawCount, 0x3189BC);
GUEST_GLOBAL(uint8_t, ModelClipFlag, 0x3165FC);
GUEST_IMAGE_VALUE(float, kGridOriginOffset, 0x1BA3B0);
GUEST_IMAGE_VALUE(float, kCullMargin, 0x1BA3AC);
GUEST_IMAGE_VALUE(float, kCullHalfHeight, 0x1BA3B4);
GUEST_GLOBAL(float, ViewHeight, 0x446694);

void DrawObjectsFrame(X86Context& c);
void QueueObjectForSortedDraw(X86Context& c, uint32_t object, uint32_t clip);
void DrawSortedObject(X86Context& c, uint32_t object, uint8_t clip);
void DrawDeferredObjects(X86Context& c);
using QueueDrawConvention = guest::Conv<guest::kCalleePops, guest::Reg::Edi>;
using DrawSortedConvention = guest::Regs<guest::Reg::Esi, guest::Reg::Bl>;

// Contact tests: margins and scales, and the scratch push vector of the full test.
GUEST_IMAGE_VALUE(float, kSupportStepHeight, 0x1B4FD4);
GUEST_IMAGE_VALUE(float, kPushScale, 0x1B4948);
GUEST_DATA(kContactScratch, 0x2AFA34, 8);

uint8_t ObjectShapesOverlap(X86Context& c, uint32_t a, uint32_t b, uint32_t out);
uint8_t ObjectRectsOverlap(X86Context& c, uint32_t a, uint32_t b, uint32_t out);
uint32_t TestObjectContactFull(X86Context& c, uint32_t a, uint32_t b);
double ObjectGapDistance(X86Context& c, uint32_t a, uint32_t b);
uint32_t ApplyObjectContact(X86Context& c, uint32_t a, uint32_t b, uint32_t v, uint32_t support, uint32_t stand);
uint32_t ApplySupportContact(X86Context& c, uint32_t a, uint32_t b, uint32_t v, uint32_t support, uint32_t stand);
uint32_t ContactCirclesPush(X86Context& c, uint32_t a, uint32_t b, uint32_t support);
uint32_t TestObjectContact(X86Context& c, uint32_t a, uint32_t b, uint32_t support, uint32_t stand);
uint32_t ContactRectOfOtherSwapped(X86Context& c, uint32_t a, uint32_t b, uint32_t support);
uint32_t ContactRectsPush(X86Context& c, uint32_t a, uint32_t b, uint32_t support);
uint32_t SupportCircles(X86Context& c, uint32_t a, uint32_t b, uint32_t support);
uint32_t SupportCircleRect(X86Context& c, uint32_t a, uint32_t b, uint32_t support, uint32_t stand);
uint32_t SupportRectCircle(X86Context& c, uint32_t a, uint32_t b, uint32_t support);
uint32_t SupportRects(X86Context& c, uint32_t a, uint32_t b, uint32_t support);
void SetExtentsFromModel(X86Context& c, uint32_t object, uint32_t model);

// Movement: the scales and tolerances of the step, and the fall-out height of the level.
GUEST_IMAGE_VALUE(float, kMoveDisplacementScale, 0x1B479C);
GUEST_IMAGE_VALUE(float, kMoveBoxHalfHeight, 0x1B4798);
GUEST_IMAGE_VALUE(float, kLandingTolerance, 0x1B4790);
GUEST_IMAGE_VALUE(float, kNoSupport, 0x1B4A40);
GUEST_GLOBAL(float, LevelFallOutHeight, 0x1DEFC8);
GUEST_GLOBAL(uint8_t, GroundContactMode, 0x3189D0);
inline constexpr uint32_t kHeroCharacterType = 0x1DD738;
inline constexpr uint32_t kPlayerSlotStride = 184;
// Image words the arc sweeps read, which the camera reads as the free camera's turn rate
// and the idle camera's radius.
GUEST_IMAGE_VALUE(float, kFreeTurnRate, 0x1B49E8);
GUEST_IMAGE_VALUE(float, kIdleRadius, 0x1B4A54);

uint32_t MoveWithCollision(X86Context& c, uint32_t object, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                           uint32_t contactOut, uint32_t quiet);

// Saved object state.
inline constexpr uint32_t kSaveRecordArea = 45000;
inline constexpr uint32_t kSaveTextArea = 5000;
inline constexpr uint32_t kSaveMargin = 512;
inline constexpr uint32_t kSaveRecordHeader = 24;  // the smallest record: type, size, value, position, end of list
using SaveObjectsConvention = guest::Conv<0, guest::Reg::Edi>;
int32_t SaveObjectState(X86Context& c, uint32_t output, int32_t capacity);
int32_t SaveObjectsToBlock(X86Context& c, uint32_t countWord, uint32_t buffer, int32_t capacity, int32_t pass,
                           uint32_t thinnable, uint32_t skipped);
int32_t RestoreObjectsFromBlock(X86Context& c, uint32_t block, uint32_t useFilter);

// The world index: the level's navigation grid of 24-unit cells.
struct NavGrid {  // the navigation fields of the level data record, from +40
  int32_t originColumn;
  int32_t originRow;
  int32_t width;
  int32_t height;
  uint32_t cells;  // width x height words, row-major
};
static_assert(sizeof(NavGrid) == 20);
inline constexpr uint32_t kLevelNavGrid = 40;  // offset of the fields in the level data
inline constexpr int32_t kNavCellSize = 24;
GUEST_IMAGE_VALUE(float, kNavInverseCellSize, 0x1BA5AC);
GUEST_IMAGE_VALUE(float, kNavRadiusCells, 0x1BA690);
GUEST_IMAGE_VALUE(float, kNavHalfCellShift, 0x1BA5A8);
GUEST_IMAGE_VALUE(float, kNavOutlineStep, 0x1BA5B0);
inline constexpr int32_t kNavStepColumn[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
inline constexpr int32_t kNavStepRow[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

void WorldIndexInsert(X86Context& c, uint32_t object);
void WorldIndexRemove(X86Context& c, uint32_t object);
void NavStampObject(X86Context& c, uint32_t object, uint8_t set);
void NavStampRect(X86Context& c, uint32_t rect, uint32_t mask, uint8_t set);
void NavStampFootprint(X86Context& c, uint32_t position, float radius, uint32_t mask, uint8_t set);
int32_t NavCellToPointInt(int32_t index, uint32_t x, uint32_t y);
uint32_t NavCellToPoint(uint32_t result, int32_t index);
uint32_t NavCoordsToPoint(uint32_t result, int32_t column, int32_t row);
int32_t NavPointToCell(X86Context& c, uint32_t point, uint32_t column, uint32_t row);
int32_t NavPositionToCell(X86Context& c, uint32_t position, uint32_t column, uint32_t row);
int32_t NavFootprintCell(X86Context& c, uint32_t position, float radius, uint32_t column, uint32_t row);
bool NavIsCellBlocked(int32_t index, uint32_t ignore, int32_t except);
bool NavIsPositionBlocked(X86Context& c, uint32_t position, uint32_t ignore, int32_t except);

// Free positions near blocked cells.
struct FreePosition {
  float x, y, z;
  int32_t cell;
};
static_assert(sizeof(FreePosition) == 16);
GUEST_IMAGE_DATA(kFreeOffsetsX, 0x1BA5B8, 24 * 4);
GUEST_IMAGE_DATA(kFreeOffsetsY, 0x1BA618, 24 * 4);
GUEST_IMAGE_DATA(kRingFactorsX, 0x1BA548, 12 * 4);
GUEST_IMAGE_DATA(kRingFactorsY, 0x1BA578, 12 * 4);
GUEST_IMAGE_VALUE(float, kFarDistance, 0x1BA694);
GUEST_IMAGE_VALUE(float, kRingRadiusExtra, 0x1B83D4);

void MoveOutOfBlockedCell(X86Context& c, uint32_t object, uint32_t goal, float reach);
void MoveOutOfBlockedCellTowardObject(X86Context& c, uint32_t object, uint32_t goalObject);
uint32_t FindFreePositionNear(X86Context& c, uint32_t result, uint32_t requester, uint32_t goal, float radius,
                              uint32_t ignore);
uint32_t FindFreePositionNearObject(X86Context& c, uint32_t result, uint32_t requester, uint32_t goalObject,
                                    uint32_t ignore);

// Script properties.
GUEST_GLOBAL(uint32_t, CurrentScriptObject, 0x3189B8);
inline constexpr uint32_t kScriptPropertyKey = 0x1BA400;
inline constexpr uint32_t kScriptPropertyFormat = 0x1BA3F8;
inline constexpr uint32_t kScriptTextBuffer = 160;
void RunScriptProperties(X86Context& c, uint32_t object, uint32_t raw);

void DeleteRetiredObjects(X86Context& c);
void UpdateObjectsStep(X86Context& c);
void InitGameObjectSystem(X86Context& c);
void ResetObjectListCounters(X86Context& c);
void DestroyAllGameObjects(X86Context& c);

// Node arcs and the swept point: the arc's angle scale, the first best reach of the cast and
// the reach parameter the ray cast is given (the full reach and the second parameter are the
// camera's shared constants at 0x1B4A54 and 0x1B49E8).
GUEST_IMAGE_VALUE(float, kArcAngleScale, 0x1BA3A8);
GUEST_IMAGE_VALUE(float, kSweepLargestReach, 0x1BA3BC);
GUEST_IMAGE_VALUE(float, kSweepRayReach, 0x1B4E80);
void ComputeNodeArc(X86Context& c, uint32_t object, int32_t first, int32_t second, uint32_t out, int32_t count,
                    float lift);
uint32_t SweepPointAgainstObjects(X86Context& c, uint32_t position, uint32_t direction, float radius, float reach,
                                  uint32_t low, uint32_t high, uint32_t distanceOut, uint32_t normalOut,
                                  uint32_t objectOut);

}  // namespace core
