#pragma once
// The kind holder component: gives its owner a kind object chosen by a mode, with a point and
// a few values, and deletes that kind object when it goes. It does not stand beside the
// build-up components L and M.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components {

struct KindHolderComponent {
  RegisteredObject base;
  uint32_t kindObject;  // +12 KindObject*, 0 when the mode makes none
  int32_t mode;         // +16
  float param;          // +20
  uint32_t valueB;      // +24
  uint32_t valueA;      // +28
  uint32_t state;       // +32
  int32_t kindStep;     // +36
  math::Vec3f point;    // +40

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t mode, float param, uint32_t point,
                            uint32_t valueA, uint32_t valueB);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};
static_assert(sizeof(KindHolderComponent) == 52 && offsetof(KindHolderComponent, kindObject) == 12 &&
              offsetof(KindHolderComponent, kindStep) == 36 && offsetof(KindHolderComponent, point) == 40);

// The class's table and type record in the image.
inline constexpr uint32_t kKindHolderComponentVtable = 0x1B665C;
inline constexpr uint32_t kKindHolderComponentType = 0x1DDB38;

inline constexpr uint32_t kCreateKindObjectAt = 0xF25FF;
inline constexpr uint32_t kGetKindRegistryAt = 0xEE9A2;

bool AttachKindHolderComponent(X86Context& c, uint32_t owner, int32_t mode, float param, uint32_t point,
                               uint32_t valueA, uint32_t valueB);
uint32_t KindHolderComponentVtable();

}  // namespace components
