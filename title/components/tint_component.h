#pragma once
// The tint component that colours its owner for a number of steps, and the operation that
// damages a component's owner while it hangs on another object.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct TypedComponentL {
  RegisteredObject base;
  uint32_t stateWords[8];     // +12, left unset
  int32_t remaining;          // +44
  uint32_t auxWord;           // +48
  int32_t total;              // +52
  uint32_t startColour[4];    // +56, low byte first
  uint32_t currentColour[4];  // +72
  uint16_t savedHeading;      // +88
  uint8_t tintFlags;          // +90, bit 0 active
  uint8_t wasAttached;        // +91
  int32_t threshold;          // +92
  uint32_t buildUp;           // +96
  uint8_t mode;               // +100
  uint8_t pad101[3];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t extraArg, int32_t steps,
                            int32_t level);
  static void Destroy(X86Context& c, uint32_t self);
  // The build-up operations (build_up_components.cpp).
  static void Refresh(X86Context& c, uint32_t self, int32_t steps);
  static uint8_t Update(X86Context& c, uint32_t self, uint32_t step);
};
static_assert(sizeof(TypedComponentL) == 104 && offsetof(TypedComponentL, remaining) == 44);
static_assert(offsetof(TypedComponentL, savedHeading) == 88 && offsetof(TypedComponentL, threshold) == 92);

// The class's type record in the image (its table is ours).
inline constexpr uint32_t kTypedComponentLType = 0x1DD828;

uint32_t TypedComponentLVtable();
void DamageWhileAttached(X86Context& c, uint32_t self);

}  // namespace components
