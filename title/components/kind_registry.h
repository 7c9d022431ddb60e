#pragma once
// Kind objects: small behaviour objects chosen by a kind number (0..58), each with its own
// copy of its kind's property row. The registry reads each kind's row from the text
// database once and keeps it until it is cleared.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"

namespace components {

inline constexpr uint32_t kKindCount = 59;

struct KindProperties {
  float speed;
  float spread;
  float damage;
  float extra;
  int32_t kind;
};
static_assert(sizeof(KindProperties) == 20);

struct KindRegistry {
  uint32_t sharedProperties[kKindCount];  // KindProperties*, made on first use
};
static_assert(sizeof(KindRegistry) == 236);

struct KindObject {
  uint32_t vtable;
  uint32_t owner;       // GameObject*, a plain pointer
  uint32_t properties;  // KindProperties*, this object's own copy
  uint32_t flags;
  float rate;           // fraction of each motion step between two traces

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t kind);  // KindObject::KindObject
  // The base's part of every kind class's deleting destructor: the base table, then the
  // object's own property copy is freed.
  static void DestroyBase(X86Context& c, uint32_t self);
};
static_assert(sizeof(KindObject) == 20 && offsetof(KindObject, rate) == 16);

inline constexpr uint32_t kKindObjectVtable = 0x1C4EE8;

// The title's one registry, made on first use.
GUEST_UNLOCATED_GLOBAL(uint32_t, KindRegistryPointer, 14, 0x90000, 0u);
// The kind property table's key and its three column keys (speed, spread, damage): texts of
// the image, each claimed up to the next text the image is known to hold there (the speed
// key's length is not known: one word is claimed).
GUEST_IMAGE_DATA(kKindTableKey, 0x1C1C44, 16);
GUEST_IMAGE_DATA(kKindSpeedKey, 0x1BAD0C, 4);
GUEST_IMAGE_DATA(kKindSpreadKey, 0x1C4F0C, 12);
GUEST_IMAGE_DATA(kKindDamageKey, 0x1C4F00, 12);
// A kind without a row moves at the image's 1.0.
inline constexpr auto kKindDefaultSpeed = math::kOne;

uint32_t GetKindRegistry(X86Context& c);
uint32_t CreateKindInstanceRecord(X86Context& c, uint32_t registry, int32_t kind);  // KindRegistry::CreateInstanceRecord

}  // namespace components

namespace components {

// The base class's own virtual operations: its deleting destructor, and the two that do
// nothing for classes that ignore starting and hitting.
uint32_t KindObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
void KindObjectStartNothing(uint32_t self, uint32_t position, uint32_t velocity, uint32_t delay);
void KindObjectHitNothing(uint32_t self, uint32_t effect, uint32_t target, uint32_t amount, uint32_t stop);

}  // namespace components
