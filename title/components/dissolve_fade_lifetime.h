#pragma once
// Components that end their owner or themselves after a time or on a condition: a dissolve
// over 128 updates with particles between random model sections, a tint fade over 64 updates,
// a lifetime in updates, a watch of the level-name texts, and the idle watch's test of its
// owner.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

// The dissolve is the record its factory builds (StateBitComponent): the update count at +12.
bool DissolveComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
// The fade is its factory's record (StateBitComponentB): the count at +12 and at +16 the byte
// that retires the owner at the end (0: list state 0x80 instead).
bool FadeOutComponentUpdate(X86Context& c, uint32_t self, uint32_t record);

struct LifetimeComponent {
  RegisteredObject base;
  uint8_t flags;   // +12, bit 0 active
  uint8_t pad[7];
  int32_t limit;   // +20, negative: for ever
  int32_t count;   // +24

  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(LifetimeComponent) == 28 && offsetof(LifetimeComponent, limit) == 20);

bool OptionTextWatchComponentUpdate(X86Context& c, uint32_t self, uint32_t record);

// The idle watch keeps a position at +0x68 (the hero trail burst's start position).
inline constexpr uint32_t kIdleWatchStoredPosition = 0x68;
bool IdleWatchComponentIsOwnerActive(X86Context& c, uint32_t self);

}  // namespace components
