#pragma once
// Components that change their owner while attached and put it back when they end.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/component_types.h"
#include "title/components/registered_object.h"

namespace components {

// A script reference with a word and a 16-bit word after it.
struct ScriptRefWithWord {
  uint8_t ref[12];
  uint32_t word;     // +12
  uint16_t short16;  // +16
  uint16_t pad18;
};
static_assert(sizeof(ScriptRefWithWord) == 20);

struct ScriptHookComponent {
  RegisteredObject base;
  uint32_t value;               // +12
  uint32_t savedLowBits;        // +16
  uint32_t savedHighBits;       // +20
  ScriptRefWithWord savedHook;  // +24
  uint32_t count;               // +44

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t extraArg, uint32_t stateBits,
                            uint32_t value, uint32_t countSource);
  static void Destroy(X86Context& c, uint32_t self);
};
static_assert(sizeof(ScriptHookComponent) == 48 && offsetof(ScriptHookComponent, count) == 44);

struct TypedComponentM {
  RegisteredObject base;
  int32_t counter;           // +12
  int32_t duration;          // +16
  uint8_t ended;             // +20
  uint8_t spare;             // +21
  uint8_t pad22[2];
  ScriptRefWithWord hook;    // +24
  uint32_t savedRenderWord;  // +44
  float savedScale;          // +48
  float savedProperty;       // +52
  float sizeFactor;          // +56

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t duration, float size);
  static void Destroy(X86Context& c, uint32_t self);
};
static_assert(sizeof(TypedComponentM) == 60 && offsetof(TypedComponentM, sizeFactor) == 56);

COMPONENT_TYPE_RECORD(kScriptHookComponentType, 0xB2400, ".?AVScriptHookComponent@@");
COMPONENT_TYPE_RECORD(kTypedComponentMType, 0xB2480, ".?AVTypedComponentM@@");
// The companion that a TypedComponentM's owner carries and its destructor removes.
COMPONENT_TYPE_RECORD(kTypedComponentMCompanionType, 0xB2500, ".?AVTypedComponentMCompanion@@");

// The smallest size factor (stand-in for the title's value).
GUEST_UNLOCATED_VALUE(float, kTypedComponentMMinimumSize, 14, 0xB0400, 0.5f);

uint32_t ScriptHookComponentVtable();
uint32_t TypedComponentMVtable();
bool AttachScriptHookComponent(X86Context& c, uint32_t owner, uint32_t extraArg, uint32_t stateBits, uint32_t value,
                               uint32_t countSource);

}  // namespace components
