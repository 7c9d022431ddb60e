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

// Tables and type records of the image; J's table is ours.
inline constexpr uint32_t kTypedComponentJType = 0x1DE0DC;
inline constexpr uint32_t kTypedComponentKVtable = 0x1B774C;
inline constexpr uint32_t kTypedComponentKType = 0x1DE134;
inline constexpr uint32_t kDefinitionModeVtable = 0x1B77A4;
inline constexpr uint32_t kIntValueVtable = 0x1B79DC;

// The title's data: the start value of K, the property that names the definition mode and
// the four words it may hold, in mode order.
inline constexpr guest::ImageConstant<float, 0x1B4A38> kKStartValue;  // a word the view declares
inline constexpr uint32_t kDefinitionModeKey = 0x1B7AC8;
inline constexpr uint32_t kDefinitionModeWordAt[4] = {0x1B7AC4, 0x1B7ABC, 0x1B7AB4, 0x1B7AAC};

uint32_t TypedComponentKVtable();
uint32_t OwnerFlagComponentAVtable();

}  // namespace components
