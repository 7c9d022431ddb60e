#pragma once
// MemberB, the motion member of game objects: a velocity-like vector that each step adds to
// its owner's displacement, the fall amount added to it, and a flag byte.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace members {

inline constexpr uint32_t kMemberBVtable = 0x1BA08C;

struct MemberB {
  uint32_t vtable;     // +0
  math::Vec3f vector;  // +4
  float fall;          // +16  added to z by each step
  uint8_t flags;       // +20  1 contact damage next hard contact, 2 zero when slow, 4 no contact damage
  uint8_t pad21[3];

  static uint32_t Construct(X86Context& c, uint32_t self);  // MemberB::MemberB
  static void Destroy(uint32_t self);                        // MemberB::~MemberB
  static void Reset(X86Context& c, uint32_t self);
  static uint8_t Step(X86Context& c, uint32_t self, uint32_t record);
  static void AddVectorFrom(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t GetVector(uint32_t self, uint32_t out);
  static void SetVector(X86Context& c, uint32_t self, uint32_t owner, uint32_t vector);
  static double GetFallAmount(uint32_t self);
  static void SetFallAmount(uint32_t self, float value);
  static uint8_t GetFlags(uint32_t self);
  static void SetFlags(uint32_t self, uint32_t value);
  static void OnContact(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(MemberB) == 24 && offsetof(MemberB, vector) == 4 && offsetof(MemberB, fall) == 16 &&
              offsetof(MemberB, flags) == 20);

// The record a collision hands to MemberB::OnContact.
struct ContactRecord {
  uint32_t mover;    // +0   the moving object, the member's owner
  uint32_t flags;    // +4   1, 2 side contact; 4 the second kind; 8 ignore; exactly 4 throws debris
  uint32_t other;    // +8   handle of the object run into, empty for none
  uint8_t result;    // +12  set here: 2 hard side contact, 1 hard contact of the second kind
  uint8_t pad13[3];
  uint8_t ignorable; // +16  bit 3 of +4 ends the response at once
  uint8_t pad17[3];
};
static_assert(sizeof(ContactRecord) == 20 && offsetof(ContactRecord, result) == 12 &&
              offsetof(ContactRecord, ignorable) == 16);

// MemberB's table slots that its own routines and its users call.
inline constexpr uint32_t kMemberBSlotAddHit = 2;
inline constexpr uint32_t kMemberBSlotSetVector = 4;
inline constexpr uint32_t kMemberBSlotGetVector = 5;
inline constexpr uint32_t kMemberBSlotSetFlags = 10;
inline constexpr uint32_t kMemberBSlotGetFlags = 11;

}  // namespace members
