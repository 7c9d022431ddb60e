#pragma once
// The hit-point members that world objects and characters embed, and the strike record:
// - ValuePair: two floats, the plain hit points of WorldObject and other classes (its
//   table, installed inline by the classes that embed it, fixes which float answers which
//   slot: 9/10 current, 7/8 maximum, 5 the flag word);
// - MemberG: hit points with a 64-bit flag word (bit 32: hits are ignored);
// - ResetFlagMember: one flag byte;
// - RefRecord: who was struck, how and by whom, built on its builder's stack for one strike.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/handles_and_floats.h"

namespace world {

inline constexpr uint32_t kValuePairVtable = 0x1C292C;
inline constexpr uint32_t kResetFlagMemberVtable = 0x1C296C;
inline constexpr uint32_t kMemberGVtable = 0x1C2CC4;

struct ValuePair {
  uint32_t vtable;  // +0  0x1C292C
  float first;      // +4
  float second;     // +8

  static void Clear(uint32_t self);                    // both floats 0
  static double GetFirst(uint32_t self);
  static void SetSecond(uint32_t self, float value);
  static uint64_t NoFlags(uint32_t self);              // slot 5 of a member that keeps no flags
};
static_assert(sizeof(ValuePair) == 12 && offsetof(ValuePair, second) == 8);

struct ResetFlagMember {
  uint32_t vtable;  // +0  0x1C296C
  uint8_t flag;     // +4  bit 0 read by the walker
  uint8_t pad[3];

  static void ClearFlag(uint32_t self);
  static void SetFlag(uint32_t self, uint32_t value);
  static uint8_t GetFlag(uint32_t self);
};
static_assert(sizeof(ResetFlagMember) == 8);

struct MemberG {
  uint32_t vtable;     // +0   0x1C2CC4
  float maximum;       // +4   hit-point maximum
  uint16_t word8;      // +8
  uint16_t pad10;      // +10
  uint32_t word12;     // +12  never written here
  uint32_t flagsLow;   // +16  64-bit flag word; bit 32 makes hits be ignored
  uint32_t flagsHigh;  // +20
  float current;       // +24  hit points left
  uint32_t word28;     // +28

  static uint32_t Construct(uint32_t self);  // MemberG::MemberG
  static void Reset(uint32_t self);
  static void SetMaximum(uint32_t self, float value);
  static void SetFlags(uint32_t self, uint32_t low, uint32_t high);
  static uint64_t GetFlags(uint32_t self);
  static void SetCurrent(uint32_t self, float value);
  static double GetCurrent(uint32_t self);
  static uint32_t ZeroPair(uint32_t self, uint32_t result);
};
static_assert(sizeof(MemberG) == 32 && offsetof(MemberG, flagsLow) == 16 && offsetof(MemberG, current) == 24);

// The strike record. It has no destructor: the builder releases the striker handle
// (ReleaseLinks on +8) when the strike is over.
struct RefRecord {
  uint32_t object;               // +0   the struck object
  uint32_t flags;                // +4   strike flags
  math::ObjectHandle striker;    // +8
  uint32_t result;               // +12  0 when built; a receiver may set it
  uint8_t byte16;                // +16  1 when built
  uint8_t pad[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t object, uint32_t flags, uint32_t striker);
};
static_assert(sizeof(RefRecord) == 20 && offsetof(RefRecord, striker) == 8 && offsetof(RefRecord, byte16) == 16);

}  // namespace world
