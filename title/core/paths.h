#pragma once
// Paths on the navigation grid: the stepwise A* search over grid cells (nodes and stack
// entries from two fixed-block pools) and the path service that runs up to 15 searches,
// queues what it cannot start and hands each result to the requester's path listener.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"

namespace core {

// One cell of a search: open, closed, or on the path.
struct PathNode {
  int32_t f;            // +0   g + h, the open list's key
  int32_t g;            // +4   cost from the start along the parent links
  int32_t h;            // +8   estimate to the goal
  int16_t column;       // +12
  int16_t row;          // +14
  int32_t cell;         // +16  row x width + column
  int32_t childCount;   // +20
  uint32_t parent;      // +24  PathNode, 0 for none
  uint32_t next;        // +28  next node of the open or closed list
  uint32_t children[8]; // +32  nodes reached from this one, in the order considered
};
static_assert(sizeof(PathNode) == 64 && offsetof(PathNode, parent) == 24 && offsetof(PathNode, children) == 32);

struct PathStackEntry {
  uint32_t node;  // +0
  uint32_t next;  // +4
};
static_assert(sizeof(PathStackEntry) == 8);

// Heuristic kinds; any other value estimates as Manhattan.
inline constexpr uint8_t kPathManhattan = 0, kPathOctile = 1, kPathEuclidean = 2;
// PathSearch::Step's answers.
inline constexpr uint8_t kPathNone = 0, kPathFinished = 1, kPathRunning = 2;
inline constexpr int32_t kPathStraightCost = 24, kPathDiagonalCost = 34;
inline constexpr int32_t kPathDepthLimit = 16;  // parent-chain length that ends a search

struct PathSearch {
  int32_t startColumn;  // +0
  int32_t startRow;     // +4
  int32_t goalColumn;   // +8
  int32_t goalRow;      // +12
  int32_t startCell;    // +16  -1 after Reset
  int32_t goalCell;     // +20  -1 after Reset
  uint32_t unused24;    // +24
  uint16_t ignoreMask;  // +28  soft blocker bits that do not block this search
  uint8_t heuristic;    // +30
  uint8_t stop;         // +31  end with what there is at the next step
  uint32_t open;        // +32  ascending f
  uint32_t closed;      // +36  most recently closed first
  uint32_t current;     // +40  node taken by the last step
  uint32_t best;        // +44  lowest h so far (ties: lower g)
  uint32_t stack;       // +48  PathStackEntry: the cost propagation stack

  static uint8_t Begin(X86Context& c, uint32_t self, int32_t start, int32_t goal, float radius, float goalRadius,
                       uint32_t ignore, uint32_t kind);
  static uint8_t Step(X86Context& c, uint32_t self);
  static void Reset(uint32_t self);
  static void FreeLists(X86Context& c, uint32_t self);
  static void Clear(X86Context& c, uint32_t self);
  static void FreeOpen(X86Context& c, uint32_t self);
  static uint32_t PopOpen(uint32_t self);
  static void InsertOpen(uint32_t self, uint32_t node);
  static int32_t OpenDepth(uint32_t self);
  static void PushStack(X86Context& c, uint32_t self, uint32_t node);
  static uint32_t PopStack(X86Context& c, uint32_t self);
  static int32_t Heuristic(X86Context& c, uint32_t self, int32_t unused, int32_t cell, int32_t goal);
  static uint8_t CreateStartNode(X86Context& c, uint32_t self);
  static uint8_t ConsiderNeighbour(X86Context& c, uint32_t self, uint32_t parent, uint32_t candidate,
                                   int32_t direction);
  static void Expand(X86Context& c, uint32_t self, uint32_t node);
  static void PropagateCost(X86Context& c, uint32_t self, uint32_t node);
};
static_assert(sizeof(PathSearch) == 52 && offsetof(PathSearch, ignoreMask) == 28 &&
              offsetof(PathSearch, open) == 32 && offsetof(PathSearch, stack) == 48);

uint32_t PathFindNode(uint32_t head, int32_t cell);
int32_t PathStepCost(X86Context& c, uint32_t a, uint32_t b, int32_t direction);
uint32_t NavIsAreaFree(uint32_t unused, uint32_t candidate, int32_t goal, uint32_t ignore);

// The pools the static initialisation builds: nodes (a derived pool, 88 bytes) and stack entries.
GUEST_DATA(kPathNodePool, 0x3F9080, 88);
GUEST_DATA(kPathStackPool, 0x3F90D8, 72);

// The footprint windows of the last search begun; every running search reads them.
GUEST_GLOBAL(int32_t, NavAreaWidth, 0x3F9070);    // requester's window, in cells
GUEST_GLOBAL(int32_t, NavGoalWindow, 0x3F9074);   // window around the goal that accepts soft blockers
GUEST_GLOBAL(int32_t, NavAreaRadius2, 0x3F9078);  // squared radius of the disc tested in the window

struct Waypoint {
  float x, y, z;
};
static_assert(sizeof(Waypoint) == 12);
inline constexpr int32_t kPathWaypointCapacity = 16;

struct PathSlot {
  uint8_t active;       // +0   1 while the slot's search runs
  uint8_t pad1[3];
  uint32_t requester;   // +4   ObjectHandle; empty marks a free slot
  uint32_t search;      // +8   PathSearch
  int32_t word12;       // +12
  int32_t count;        // +16  waypoints
  int32_t startCell;    // +20  -1 when idle
  int32_t goalCell;     // +24  -1 when idle
  Waypoint waypoints[kPathWaypointCapacity];  // +28

  static uint32_t Construct(X86Context& c, uint32_t self);  // PathSlot::PathSlot
  static void Reset(X86Context& c, uint32_t self);
  static void ClearPath(X86Context& c, uint32_t self);
  static uint8_t Start(X86Context& c, uint32_t self, uint32_t goal, float goalRadius, uint32_t ignore, uint32_t kind);
  static uint8_t Step(X86Context& c, uint32_t self);
  static void BuildWaypoints(X86Context& c, uint32_t self);
};
static_assert(sizeof(PathSlot) == 220 && offsetof(PathSlot, requester) == 4 && offsetof(PathSlot, count) == 16 &&
              offsetof(PathSlot, waypoints) == 28);

struct PathRequest {
  uint32_t requester;   // +0   ObjectHandle
  math::Vec3f goal;     // +4   position requests
  uint32_t goalObject;  // +16  ObjectHandle; object requests
  uint16_t ignoreMask;  // +20
  uint8_t heuristic;    // +22
  uint8_t hasPosition;  // +23  1 for a position request

  static uint32_t Construct(X86Context& c, uint32_t self);  // PathRequest::PathRequest
  static void Destroy(X86Context& c, uint32_t self);        // PathRequest::~PathRequest
  static uint32_t Assign(X86Context& c, uint32_t self, uint32_t from);  // PathRequest::operator=
  static uint32_t CopyConstruct(X86Context& c, uint32_t self, uint32_t from);
};
static_assert(sizeof(PathRequest) == 24 && offsetof(PathRequest, goalObject) == 16 &&
              offsetof(PathRequest, hasPosition) == 23);

inline constexpr int32_t kPathQueueCapacity = 10;
struct PathRequestQueue {
  PathRequest entries[kPathQueueCapacity];  // +0
  int32_t head;   // +240
  int32_t tail;   // +244
  int32_t count;  // +248

  static uint32_t Construct(X86Context& c, uint32_t self);  // PathRequestQueue::PathRequestQueue
  static uint32_t Front(uint32_t self);
  static void PushPosition(X86Context& c, uint32_t self, uint32_t requester, uint32_t goal, uint32_t ignore,
                           uint32_t kind);
  static void PushObject(X86Context& c, uint32_t self, uint32_t requester, uint32_t goalObject, uint32_t ignore,
                         uint32_t kind);
  static uint32_t Pop(X86Context& c, uint32_t self, uint32_t result);
};
static_assert(sizeof(PathRequestQueue) == 252 && offsetof(PathRequestQueue, head) == 240);

inline constexpr int32_t kPathSlotCount = 15;
struct PathService {
  uint32_t slots;    // +0  15 PathSlots
  uint32_t queue;    // +4  PathRequestQueue
  int32_t running;   // +8  searches started and not yet finished
  int32_t nextSlot;  // +12 the slot the update steps next

  static uint8_t RequestToPosition(X86Context& c, uint32_t self, uint32_t requester, uint32_t goal, uint32_t ignore,
                                   uint32_t kind);
  static uint8_t RequestToObject(X86Context& c, uint32_t self, uint32_t requester, uint32_t goalObject,
                                 uint32_t ignore, uint32_t kind);
  static void Update(X86Context& c, uint32_t self);
  static void Create(X86Context& c);
  static void ReleaseMemory(X86Context& c);
  static void Reset(X86Context& c);
  static void ClearAllPaths(X86Context& c, uint32_t self);
};
static_assert(sizeof(PathService) == 16);

GUEST_GLOBAL(uint32_t, PathServicePointer, 0x3F9068);
inline constexpr uint32_t kPathServiceTag = 0x1BA6B0;
inline constexpr uint32_t kPathSlotsTag = 0x1BA698;
inline constexpr uint32_t kPathQueueTag = 0x1BA678;
// The update's time budget: the clock scale and the step of the deadline.
GUEST_IMAGE_VALUE(float, kPathBudgetScale, 0x1BA6C8);
GUEST_IMAGE_VALUE(float, kPathBudgetStep, 0x1BA6C4);

uint8_t RequestPathToPosition(X86Context& c, uint32_t requester, uint32_t goal, uint32_t ignore, uint32_t kind);
uint8_t RequestPathToObject(X86Context& c, uint32_t requester, uint32_t goalObject, uint32_t ignore, uint32_t kind);
void UpdatePathService(X86Context& c);
uint8_t ObjectHandleIs(uint32_t handle, uint32_t object);  // ObjectHandle::Is

}  // namespace core
