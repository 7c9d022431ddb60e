#pragma once
// Components that only carry state for the code that finds them: owner-flag questions,
// flag and value holders, markers, and the factory of the kind-object component.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"

namespace components {

struct TypedComponentJ {
  RegisteredObject base;
  uint8_t excludeFlag, flagB, flagC, pad;
};
static_assert(sizeof(TypedComponentJ) == 16);

struct TypedComponentK {
  RegisteredObject base;
  uint8_t activeFlag;  // +12
  uint8_t pad[3];
  float startValue;    // +16
  uint32_t kWords[30]; // +20
};
static_assert(sizeof(TypedComponentK) == 140);

struct DefinitionModeComponent {
  RegisteredObject base;
  int32_t definitionMode;
};
static_assert(sizeof(DefinitionModeComponent) == 16);

struct IntValueComponent {
  RegisteredObject base;
  uint32_t intValue;
};
static_assert(sizeof(IntValueComponent) == 16);

// The title's data: the start value of K, the property that names the definition mode and
// the four words it may hold (stand-ins until located).
GUEST_UNLOCATED_VALUE(float, kKStartValue, 14, 0xC0C00, 1.0f);
GUEST_UNLOCATED_TEXT(kDefinitionModeKey, 14, 0xC0C10, "mode");
GUEST_UNLOCATED_TEXTS(kDefinitionModeWords, 14, 0xC0C20, 16, "normal", "guard", "patrol", "ambush");

uint32_t TypedComponentKVtable();
uint32_t OwnerFlagComponentAVtable();

}  // namespace components
