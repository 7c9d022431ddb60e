#pragma once
// The inspector that reads one script slot's public functions, public variables and tags.

#include <cstddef>
#include <cstdint>

namespace script {

struct ScriptInspector {
  uint32_t vtable;
  uint32_t slot;
  uint32_t module;  // the slot's embedded module; 0 for no slot
};
static_assert(sizeof(ScriptInspector) == 12);
static_assert(offsetof(ScriptInspector, module) == 8);

// The order of the inspector's operations in its table.
enum ScriptInspectorSlot : uint32_t {
  kInspectPubVarCount,
  kInspectPubVarValue,
  kInspectTranslate,
  kInspectPublicCount,
  kInspectPublicName,
  kInspectPubVar,
  kInspectTagCount,
  kInspectTag,
  kInspectLookup,
};

uint32_t ScriptInspectorVtable();

}  // namespace script
