#pragma once
// GroupObject, the smallest complete level entity: a game object with a render part and a
// component list; its behaviour comes from the components attached to it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/members/member_a.h"
#include "title/members/owned_object_list.h"

namespace members {

inline constexpr uint32_t kGroupObjectVtable = 0x1C7B8C;

struct GroupObject {
  core::GameObject base;       // +0
  MemberA render;              // +88
  OwnedObjectList components;  // +136
  uint32_t word148;            // +148 not written (derived classes' storage)

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                            uint32_t properties);  // GroupObject::GroupObject
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(GroupObject) == 152 && offsetof(GroupObject, render) == 88 &&
              offsetof(GroupObject, components) == 136);

}  // namespace members
