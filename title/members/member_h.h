#pragma once
// MemberH, the route member: up to 16 waypoints for its owner, the index of the one being
// approached, a request cool-down and the destination the last list was requested for.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace members {

inline constexpr uint32_t kMemberHVtable = 0x1BA0F8;
inline constexpr int kMemberHPoints = 16;

struct MemberHPoint {
  int32_t x, y;  // truncated coordinates; -1 marks an empty entry
};

struct MemberH {
  uint32_t vtable;                       // +0
  uint32_t owner;                        // +4   first argument of every route request
  MemberHPoint points[kMemberHPoints];   // +8
  uint8_t index;                         // +136
  uint8_t coolDown;                      // +137 255 after a request
  uint16_t pad138;
  math::Vec3f destination;               // +140 of the last request

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);  // MemberH::MemberH
  static void Destroy(uint32_t self);
  static void Reset(uint32_t self);
  static void Clear(uint32_t self);
  static void ClearEntry(uint32_t self);
  static void SetPoints(X86Context& c, uint32_t self, uint32_t points, int32_t count);
  static uint32_t GetCurrentPoint(uint32_t self, uint32_t out);
  static uint32_t GetNextPoint(uint32_t self, uint32_t out);
  static uint32_t HasCurrentPoint(X86Context& c, uint32_t self);
  static uint32_t GetCurrentPointVec3(X86Context& c, uint32_t self, uint32_t out);
  static void RequestPoints(X86Context& c, uint32_t self, uint32_t owner);
  static void Advance(X86Context& c, uint32_t self, uint32_t owner, uint32_t position);
  static uint8_t RequestIfDestinationMoved(X86Context& c, uint32_t self, uint32_t owner);
  static void Update(X86Context& c, uint32_t self, uint32_t record, uint32_t target, uint32_t flag);
};
static_assert(sizeof(MemberH) == 152 && offsetof(MemberH, points) == 8 && offsetof(MemberH, index) == 136 &&
              offsetof(MemberH, coolDown) == 137 && offsetof(MemberH, destination) == 140);

}  // namespace members
