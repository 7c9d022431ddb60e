#pragma once
// Components that carry information by their presence and a few stored words, and the
// deleting destructors of the early component classes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct MarkerComponent {
  RegisteredObject base;
};
static_assert(sizeof(MarkerComponent) == 12);

struct PairValueComponent {
  RegisteredObject base;
  uint32_t first;   // +12
  uint32_t second;  // +16
  uint32_t extra;   // +20
};
static_assert(sizeof(PairValueComponent) == 24);

struct TypedComponentC {
  RegisteredObject base;
  uint32_t first;   // +12
  float value;      // +16
  uint32_t second;  // +20
  uint32_t extra;   // +24
  uint32_t key;     // +28
};
static_assert(sizeof(TypedComponentC) == 32 && offsetof(TypedComponentC, key) == 28);

// The type records of the image (the classes' tables are ours); the pair value class's is ours.
inline constexpr uint32_t kMarkerComponentType = 0x1DD924;
inline constexpr uint32_t kTypedComponentCType = 0x1DD978;
uint32_t PairValueComponentType();

uint32_t MarkerComponentVtable();
uint32_t PairValueComponentVtable();
uint32_t TypedComponentCVtable();

bool AttachMarkerComponent(X86Context& c, uint32_t owner);
bool AttachPairValueComponent(X86Context& c, uint32_t owner, uint32_t first, uint32_t second);
bool AttachTypedComponentC(X86Context& c, uint32_t owner, uint32_t first, float value, uint32_t second,
                           uint32_t key);

// The shared form of the early classes' slot 20: the class's table, its own destruction
// work, the base destructor, and the storage freed on flag bit 0.
using ComponentDestructionWork = void (*)(X86Context& c, uint32_t self);
uint32_t EarlyComponentDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags, uint32_t vtable,
                                          ComponentDestructionWork work = nullptr);

}  // namespace components
