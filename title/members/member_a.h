#pragma once
// MemberA, the render part nearly every game object embeds: its model record, the 64-bit
// mask of the model's parts that its variant bits select, and a few values the drawing
// reads through its table.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace members {

inline constexpr uint32_t kMemberAVtable = core::kRenderPartVtable;

struct MemberA {
  uint32_t vtable;       // +0
  uint32_t word4;        // +4   never touched by the class (aligns the mask)
  uint32_t maskLow;      // +8   parts drawn
  uint32_t maskHigh;     // +12
  uint32_t model;        // +16  model record, 0 = none
  uint32_t word20;       // +20
  uint32_t variantBits;  // +24  bit k selects entry k of the model's variant table
  uint32_t word28;       // +28
  uint32_t word32;       // +32
  uint8_t flag36;        // +36
  uint8_t pad37[3];
  float float40;         // +40
  float float44;         // +44  1.0 when built

  static uint32_t Construct(uint32_t self);  // MemberA::MemberA
  static void Destroy(uint32_t self);        // MemberA::~MemberA
  static void Reset(uint32_t self);
  static void SetModel(X86Context& c, uint32_t self, uint32_t model);
  static uint32_t GetWord20(uint32_t self);
  static void SetWord20(uint32_t self, uint32_t value);
  static uint64_t GetModelMask(uint32_t self);
  static void SetModelMask(uint32_t self, uint32_t low, uint32_t high);
  static uint32_t GetVariantBits(uint32_t self);
  static void SetVariantBits(X86Context& c, uint32_t self, uint32_t bits);
  static uint32_t GetWord32(uint32_t self);
  static uint8_t GetFlag36(uint32_t self);
  static void SetFlag36(uint32_t self, uint32_t value);
  static double GetFloat40(uint32_t self);
  static void SetFloat40(uint32_t self, float value);
  static double GetFloat44(uint32_t self);
  static void SetFloat44(uint32_t self, float value);
};
static_assert(sizeof(MemberA) == 48);
static_assert(offsetof(MemberA, maskLow) == 8 && offsetof(MemberA, model) == 16 && offsetof(MemberA, word20) == 20 &&
              offsetof(MemberA, variantBits) == 24 && offsetof(MemberA, word28) == 28 &&
              offsetof(MemberA, word32) == 32 && offsetof(MemberA, flag36) == 36 && offsetof(MemberA, float40) == 40 &&
              offsetof(MemberA, float44) == 44);

// The shared setter of every class that keeps a word at +32 (MemberA, ScriptRefPair).
void SetMember32(uint32_t self, uint32_t value);

}  // namespace members
