#pragma once
// Components that draw a model object of their own at node 9 of their owner's model (a prop
// held at a fixed point of the body), following the owner also when it hangs on a parent.
// The two classes do the same steps on records laid out 8 bytes apart.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct NodeModelComponent {
  RegisteredObject base;
  uint32_t other[2];
  math::Vec3f point;     // +0x14 node 9's point, rewritten every frame
  uint8_t model[0x30];   // +0x20 the model object drawn (with its own table)
  uint32_t modelRecord;  // +0x50 its address goes to the model object

  static void Draw(X86Context& c, uint32_t self);
};
static_assert(offsetof(NodeModelComponent, point) == 0x14 && offsetof(NodeModelComponent, model) == 0x20 &&
              offsetof(NodeModelComponent, modelRecord) == 0x50);

struct NodeModelComponentB {
  RegisteredObject base;
  math::Vec3f point;     // +0x0C
  uint8_t model[0x30];   // +0x18
  uint32_t modelRecord;  // +0x48

  static void Draw(X86Context& c, uint32_t self);
};
static_assert(offsetof(NodeModelComponentB, point) == 0x0C && offsetof(NodeModelComponentB, model) == 0x18 &&
              offsetof(NodeModelComponentB, modelRecord) == 0x48);

}  // namespace components
