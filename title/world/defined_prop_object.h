#pragma once
// DefinedPropObject: the generic level object the factory builds from an entity's
// definition when its type name is none of the factory's own. Its definition supplies
// everything; its update holds it still and lets it leave the update lists once its
// attachment reports it finished.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"

namespace world {

inline constexpr uint32_t kDefinedPropVtable = 0x1C4A7C;

struct DefinedPropObject {
  core::GameObject base;  // +0
  uint8_t renderPart[48];  // +88  MemberA; slot 38
  uint8_t handles[12];     // +136 MemberD, the handle member
  uint8_t motion[24];      // +148 MemberB; slot 34
  uint32_t unused172;      // +172

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y,
                            float z);  // DefinedPropObject::DefinedPropObject
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t Motion(uint32_t self);
  static uint32_t RenderPart(uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(DefinedPropObject) == 176 && offsetof(DefinedPropObject, handles) == 136 &&
              offsetof(DefinedPropObject, motion) == 148);

}  // namespace world
