#pragma once
// ExpendableObject: a small base with nothing but a pair of hit points. Hits lower them and
// retire the object when they run out; its update is the shared per-frame update. Hero power
// 33's placed object is built on it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/hit_point_members.h"

namespace world {

inline constexpr uint32_t kExpendableObjectVtable = 0x1C2F24;

struct ExpendableObject {
  core::GameObject base;  // +0
  ValuePair hitPoints;    // +88 slot 40

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // ExpendableObject::ExpendableObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Deplete(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
  static void TakeHit(X86Context& c, uint32_t self, uint32_t record);
  static void StruckBy(X86Context& c, uint32_t self, uint32_t flags, uint32_t striker);
};
static_assert(sizeof(ExpendableObject) == 100 && offsetof(ExpendableObject, hitPoints) == 88);

}  // namespace world
