#pragma once
// The redefine component: once attached it re-reads its owner's definition under a fixed key
// and rescales two of the owner's values.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct RedefineComponent {
  RegisteredObject base;
  uint32_t other[3];
  uint8_t script[20];  // +0x18 ScriptRefWithWord
  uint32_t other2C[3];
  float scale;         // +0x38

  static void Apply(X86Context& c, uint32_t self);
};
static_assert(sizeof(RedefineComponent) == 60 && offsetof(RedefineComponent, script) == 0x18 &&
              offsetof(RedefineComponent, scale) == 0x38);

// The definition key, a text of the image.
inline constexpr uint32_t kRedefineKey = 0x1B58A0;

}  // namespace components
