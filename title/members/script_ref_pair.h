#pragma once
// ScriptRefPair, the member that holds an object's four script hooks (hook 2 may be replaced
// by a native callback) and two plain words.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/script/script_manager.h"

namespace members {

inline constexpr uint32_t kScriptRefPairVtable = 0x1C7B50;

struct ScriptRefPair {
  uint32_t vtable;             // +0
  uint32_t word4;              // +4
  script::ScriptRef hook1;     // +8   entry parameter +16
  script::ScriptRef hook2;     // +20  entry parameter +28
  uint32_t callback;           // +32  replaces hook 2 when not 0 (cdecl, two words)
  script::ScriptRef hook3;     // +36  entry parameter +44
  script::ScriptRef hook4;     // +48  entry parameter +56
  uint32_t word60;             // +60

  static uint32_t Construct(X86Context& c, uint32_t self);  // ScriptRefPair::ScriptRefPair
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Clear(X86Context& c, uint32_t self);
  static uint8_t RunHook1(X86Context& c, uint32_t self, uint32_t object);
  static uint8_t RunHook2(X86Context& c, uint32_t self, uint32_t object, uint32_t record);
  static uint8_t RunHook3(X86Context& c, uint32_t self, uint32_t object, uint32_t unused);
  static uint8_t RunHook4(X86Context& c, uint32_t self, uint32_t object, uint32_t unused);
  static uint32_t SetHook1(X86Context& c, uint32_t self, uint32_t source);
  static uint32_t SetHook2(X86Context& c, uint32_t self, uint32_t source);
  static uint32_t SetHook3(X86Context& c, uint32_t self, uint32_t source);
  static uint32_t SetHook4(X86Context& c, uint32_t self, uint32_t source);
  static void SetWord60(uint32_t self, uint32_t value);
  static uint32_t GetWord60(uint32_t self);
};
static_assert(sizeof(ScriptRefPair) == 64 && offsetof(ScriptRefPair, hook1) == 8 &&
              offsetof(ScriptRefPair, hook2) == 20 && offsetof(ScriptRefPair, callback) == 32 &&
              offsetof(ScriptRefPair, hook3) == 36 && offsetof(ScriptRefPair, hook4) == 48 &&
              offsetof(ScriptRefPair, word60) == 60);

}  // namespace members
