#pragma once
// The characters that carry one extra model instance of their own, built from two items of a
// fixed pack: AttachedModelCharacter (which also remembers where it stood) and
// PosedModelCharacter.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"
#include "title/members/character.h"

namespace members {

inline constexpr uint32_t kAttachedModelCharacterVtable = 0x1C7F2C;
inline constexpr uint32_t kPosedModelCharacterVtable = 0x1C8004;

struct AttachedModelCharacter {
  Character base;      // +0
  uint32_t model;      // +1144 the owned model instance, 0 when it could not be made
  math::Vec3f home;    // +1148 the position of the previous update
  uint32_t stillness;  // +1160
  uint32_t word1164;   // +1164
  uint8_t started;     // +1168 set after the first update
  uint8_t pad1169[7];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                            uint32_t properties);  // AttachedModelCharacter::AttachedModelCharacter
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t CreateAttachedModel(X86Context& c, uint32_t self);
  static void DrawAttachedModel(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void UpdateFrame(X86Context& c, uint32_t self);
};
static_assert(sizeof(AttachedModelCharacter) == 1176 && offsetof(AttachedModelCharacter, model) == 1144 &&
              offsetof(AttachedModelCharacter, home) == 1148 && offsetof(AttachedModelCharacter, stillness) == 1160 &&
              offsetof(AttachedModelCharacter, started) == 1168);

struct PosedModelCharacter {
  Character base;     // +0
  uint32_t model;     // +1144 the owned model instance, 0 when it could not be made
  uint32_t word1148;  // +1148 not written

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                            uint32_t properties);  // PosedModelCharacter::PosedModelCharacter
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t CreateModel(X86Context& c, uint32_t self);
  static void UpdateFrame(X86Context& c, uint32_t self);
};
static_assert(sizeof(PosedModelCharacter) == 1152 && offsetof(PosedModelCharacter, model) == 1144);

// Poses the model instance of either class (+1144) from the character's own model.
void PoseAttachedModel(X86Context& c, uint32_t self);

}  // namespace members
