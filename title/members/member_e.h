#pragma once
// MemberE, the member with which an object holds another one at a node of its model: a
// handle to the held object, its transform relative to that node and the state of an
// optional turning. The held object records its holder in its MemberD (its slot 37).

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace members {

inline constexpr uint32_t kMemberEVtable = 0x1B9EFC;

struct MemberE {
  uint32_t vtable;        // +0
  uint32_t held;          // +4   ObjectHandle
  uint8_t active;         // +8
  uint8_t pad9[3];
  uint32_t definedOne;    // +12
  float stored[12];       // +16  matrix kept through slots 9 and 10
  int32_t turnSteps;      // +64
  uint8_t turns;          // +68
  uint8_t pad69[3];
  int32_t turnAngle;      // +72  grows by 1800 up to 18000
  float relative[12];     // +76  the held object relative to the hand node
  math::Vec3f pivot;      // +124

  static uint32_t Construct(X86Context& c, uint32_t self);  // MemberE::MemberE
  static void Destroy(X86Context& c, uint32_t self);
  static void Clear(X86Context& c, uint32_t self, uint32_t holder);
  static void SetWord12(uint32_t self, uint32_t value);
  static void SetStoredMatrix(uint32_t self, uint32_t matrix);
  static void GetStoredMatrix(uint32_t self, uint32_t out);
};
static_assert(sizeof(MemberE) == 136 && offsetof(MemberE, held) == 4 && offsetof(MemberE, active) == 8 &&
              offsetof(MemberE, definedOne) == 12 && offsetof(MemberE, stored) == 16 &&
              offsetof(MemberE, turnSteps) == 64 && offsetof(MemberE, turns) == 68 &&
              offsetof(MemberE, turnAngle) == 72 && offsetof(MemberE, relative) == 76 &&
              offsetof(MemberE, pivot) == 124);

}  // namespace members

namespace members {
void MemberESetHeldObject(X86Context& c, uint32_t self, uint32_t holder, uint32_t object);
void MemberETakeHold(X86Context& c, uint32_t self, uint32_t holder, uint32_t object);
void MemberERelease(X86Context& c, uint32_t self, uint32_t holder);
void MemberEUpdate(X86Context& c, uint32_t self, uint32_t record);
void MemberEGetHeldWorldMatrix(X86Context& c, uint32_t self, uint32_t out);
}  // namespace members
