#pragma once
// Small routines that every kind of game object shares: handle assignment and comparison,
// the length and comparison of a vector, the side direction of a heading, random draws, a
// type-code test, a byte setting read as a fraction, the deletion of the component left
// unattached, and the two script references that carry a byte or a word beside the reference.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/script/script_manager.h"

namespace components {

// A script reference with two 16-bit words and a mode byte (the hooks of the objects' mode
// members).
struct ScriptRefWithByte {
  script::ScriptRef ref;
  uint16_t wordA;  // +0x0C
  uint16_t wordB;  // +0x0E
  uint8_t mode;    // +0x10
  uint8_t pad[3];

  static uint32_t CopyConstruct(X86Context& c, uint32_t self, uint32_t source, uint32_t mode);  // (copy)
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(ScriptRefWithByte) == 20 && offsetof(ScriptRefWithByte, wordB) == 14 &&
              offsetof(ScriptRefWithByte, mode) == 16);

// A script reference with a word beside it; +0x10 belongs to users of the record.
struct ScriptRefWithWord {
  script::ScriptRef ref;
  uint32_t word;      // +0x0C
  uint16_t userHalf;  // +0x10
  uint16_t cleared;   // +0x12

  static uint32_t Construct(X86Context& c, uint32_t self);
  static uint32_t CopyConstruct(X86Context& c, uint32_t self, uint32_t source);
  static uint32_t ConstructWithWord(X86Context& c, uint32_t self, uint32_t word);
  static uint32_t Assign(X86Context& c, uint32_t self, uint32_t source);  // operator=
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(ScriptRefWithWord) == 20 && offsetof(ScriptRefWithWord, userHalf) == 16 &&
              offsetof(ScriptRefWithWord, cleared) == 18);

// One element of the scale arrays components embed: a unit scale and two cleared fields.
struct ScaleRecord {
  float scale;
  uint32_t word;
  uint16_t half;
  uint16_t pad;

  static uint32_t Construct(uint32_t self);  // ScaleRecord::ScaleRecord
};
static_assert(sizeof(ScaleRecord) == 12 && offsetof(ScaleRecord, half) == 8);

inline constexpr uint32_t kScriptRefWithByteVtable = 0x1B5888;
inline constexpr uint32_t kScriptRefWithWordVtable = 0x1B5890;

// The entries other families reach these routines by.
inline constexpr uint32_t kObjectHandleAssignFromAt = 0x22BDF;
inline constexpr uint32_t kObjectHandleDiffersAt = 0x22BFB;
inline constexpr uint32_t kVec3fDiffersAt = 0x22C1B;
inline constexpr uint32_t kVec3fLengthAt = 0x22C54;
inline constexpr uint32_t kRandomPointInUnitSphereAt = 0x22C99;
inline constexpr uint32_t kRandomUnitVectorAt = 0x22D2E;
inline constexpr uint32_t kRandomPercentChanceAt = 0x22D9F;
inline constexpr uint32_t kParticleGroupSetTransformRotationZAt = 0x22E1C;
inline constexpr uint32_t kIsTypeCodeFiveSevenOrEightAt = 0x22E3F;
inline constexpr uint32_t kRandomFloatInRangeAt = 0x22E59;
inline constexpr uint32_t kRandomIntInRangeAt = 0x22E7E;
inline constexpr uint32_t kScaleRecordConstructAt = 0x22E98;
inline constexpr uint32_t kGetByteSettingFractionAt = 0x22EB4;
inline constexpr uint32_t kSideDirectionFromAngle16At = 0x22EDD;
inline constexpr uint32_t kDeleteOrphanRegisteredObjectAt = 0x22F17;

// The contract of Vec3f::Length: a method that leaves ecx as it found it.
using Vec3fLengthConv = guest::Conv<guest::kCalleePops | guest::kKeepsEcx, guest::Reg::Ecx>;

uint32_t ObjectHandleAssignFrom(X86Context& c, uint32_t self, uint32_t source);
uint32_t ObjectHandleDiffers(uint32_t handle, uint32_t object);
uint32_t Vec3fDiffers(uint32_t self, uint32_t other);
double Vec3fLength(X86Context& c, uint32_t self);
uint32_t RandomPointInUnitSphere(X86Context& c, uint32_t out);
uint32_t RandomUnitVector(X86Context& c, uint32_t out);
uint32_t RandomPercentChance(X86Context& c, int32_t percent);
uint32_t IsTypeCodeFiveSevenOrEight(int32_t code);
double RandomFloatInRange(X86Context& c, float minimum, float maximum);
int32_t RandomIntInRange(X86Context& c, int32_t lo, int32_t hi);
double GetByteSettingFraction(X86Context& c);
uint32_t SideDirectionFromAngle16(X86Context& c, uint32_t object, uint32_t out);
void DeleteOrphanRegisteredObject(X86Context& c);

}  // namespace components
