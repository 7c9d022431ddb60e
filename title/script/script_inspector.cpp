// The inspector of one script slot: counts, names and values of its publics, public
// variables and tags, each answering 0 or false when the slot holds no module.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "title/script/entries.h"
#include "title/script/script_inspector.h"
#include "title/script/script_machine.h"
#include "title/script/script_manager.h"

namespace script {

// These routines return a status to compare with kScriptOk and deliver their results through guest
// addresses, so callers here need guest memory for them.
int32_t ScriptNumPublics(uint32_t module, uint32_t out);
int32_t ScriptNumPubVars(uint32_t module, uint32_t out);
int32_t ScriptNumTags(uint32_t module, uint32_t out);
int32_t ScriptGetPublic(uint32_t module, int32_t index, uint32_t buffer);
int32_t ScriptGetPubVar(uint32_t module, int32_t index, uint32_t buffer, uint32_t outAddress);
int32_t ScriptGetTag(uint32_t module, int32_t index, uint32_t buffer, uint32_t outTag);
int32_t ScriptFindPubVar(uint32_t module, uint32_t name, uint32_t outAddress);
int32_t ScriptNameLength(uint32_t module, uint32_t outLength);
int32_t ScriptGetAddress(uint32_t module, int32_t address, uint32_t outPointer);

namespace {

using guest::Thiscall;

// The module to inspect, or 0 when the slot holds none (no slot, or nothing loaded).
uint32_t InspectedModule(uint32_t self) {
  const uint32_t module = memory::Ref<ScriptInspector>(self).module;
  // The module is embedded in its slot, so its address is nonzero even when nothing is loaded;
  // base tells the two apart. It is read on every query, so a module loaded after the inspector
  // was built is seen.
  if (!module || !memory::Ref<ScriptModule>(module).base) return 0;
  return module;
}

// The routine is a template argument, so each count becomes a separate function that can have its
// own entry in the table.
template <int32_t (*Count)(uint32_t, uint32_t)>
int32_t InspectCount(X86Context& c, uint32_t self) {
  const uint32_t module = InspectedModule(self);
  if (!module) return 0;
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(4);
  // Count's status is not looked at. Storing 0 first means that a call which writes nothing still
  // answers 0.
  memory::Store32(out, 0);
  Count(module, out);
  return int32_t(memory::Load32(out));
}

// A name buffer smaller than the module's longest name is refused before anything is read.
bool NameFits(X86Context& c, uint32_t module, int32_t size) {
  guest::StackFrame frame(c);
  const uint32_t length = frame.Alloc(4);
  ScriptNameLength(module, length);
  return size >= int32_t(memory::Load32(length));
}

}  // namespace

uint32_t ScriptInspectorCtor(uint32_t self, uint32_t slot) {
  ScriptInspector& r = memory::Ref<ScriptInspector>(self);
  r.vtable = ScriptInspectorVtable();
  r.slot = slot;
  // Without the test, slot 0 would give the bare member offset, a nonzero address that
  // InspectedModule would take for a module.
  r.module = slot ? slot + uint32_t(offsetof(ScriptSlot, module)) : 0;
  return self;
}
GUEST_ROUTINE(kScriptInspectorCtorAt, ScriptInspectorCtor, guest::Thiscall);

int32_t ScriptInspectorPubVarCount(X86Context& c, uint32_t self) { return InspectCount<ScriptNumPubVars>(c, self); }
int32_t ScriptInspectorPublicCount(X86Context& c, uint32_t self) { return InspectCount<ScriptNumPublics>(c, self); }
int32_t ScriptInspectorTagCount(X86Context& c, uint32_t self) { return InspectCount<ScriptNumTags>(c, self); }

// Finds the variable, translates its address and reads its cell.
int32_t ScriptInspectorPubVarValue(X86Context& c, uint32_t self, uint32_t name, uint32_t out) {
  const uint32_t module = InspectedModule(self);
  if (!module || !name) return 0;
  guest::StackFrame frame(c);
  const uint32_t address = frame.Alloc(4), pointer = frame.Alloc(4);
  // The address found is relative to the module and means nothing as a guest pointer until
  // ScriptGetAddress has translated it. If either step fails, out is left unwritten.
  if (ScriptFindPubVar(module, name, address) != kScriptOk) return 0;
  if (ScriptGetAddress(module, int32_t(memory::Load32(address)), pointer) != kScriptOk) return 0;
  // The inner load fetches the translated pointer from the frame, the next one the variable's
  // cell.
  memory::Store32(out, memory::Load32(memory::Load32(pointer)));
  return 1;
}

int32_t ScriptInspectorTranslate(X86Context&, uint32_t self, int32_t address, uint32_t outPointer) {
  const uint32_t module = InspectedModule(self);
  // The condition groups as (module && status is ok), so with no module the translation is not
  // called and outPointer stays as it was.
  return module && ScriptGetAddress(module, address, outPointer) == kScriptOk ? 1 : 0;
}

int32_t ScriptInspectorPublicName(X86Context& c, uint32_t self, int32_t index, uint32_t buffer, int32_t size) {
  const uint32_t module = InspectedModule(self);
  // ScriptGetPublic is not told the buffer's size, so this check has to come before it.
  if (!module || !NameFits(c, module, size)) return 0;
  return ScriptGetPublic(module, index, buffer) == kScriptOk ? 1 : 0;
}

int32_t ScriptInspectorPubVar(X86Context& c, uint32_t self, int32_t index, uint32_t buffer, int32_t size,
                              uint32_t outAddress) {
  const uint32_t module = InspectedModule(self);
  if (!module || !NameFits(c, module, size)) return 0;
  // The index is passed on as given, and any status other than kScriptOk becomes 0. The address is
  // handed out untranslated, unlike in ScriptInspectorPubVarValue.
  return ScriptGetPubVar(module, index, buffer, outAddress) == kScriptOk ? 1 : 0;
}

int32_t ScriptInspectorTag(X86Context& c, uint32_t self, int32_t index, uint32_t buffer, int32_t size,
                           uint32_t outTag) {
  const uint32_t module = InspectedModule(self);
  if (!module || !NameFits(c, module, size)) return 0;
  return ScriptGetTag(module, index, buffer, outTag) == kScriptOk ? 1 : 0;
}

// The value lookup through the inspector's own table, so a derived inspector's lookup is
// the one used. A miss answers false; no miss reporter is known to be attached.
int32_t ScriptInspectorLookup(X86Context& c, uint32_t self, uint32_t name, uint32_t out) {
  // The table's address is the inspector's first word, and kInspectPubVarValue is 1, so the
  // routine is read from table + 4.
  const uint32_t lookup = memory::Load32(memory::Load32(self) + 4 * kInspectPubVarValue);
  return guest::CallAt<Thiscall, int32_t(uint32_t, uint32_t, uint32_t)>(c, lookup, self, name, out) ? 1 : 0;
}

uint32_t ScriptInspectorVtable() {
  // Built on the first call and kept, so all inspectors share one table address. The thunks must
  // stay in the order of ScriptInspectorSlot, because ScriptInspectorLookup finds its routine by
  // that number.
  static const dispatch::OwnedVtable table(
      "ScriptInspector",
      {&guest::Thunk<&ScriptInspectorPubVarCount, Thiscall>, &guest::Thunk<&ScriptInspectorPubVarValue, Thiscall>,
       &guest::Thunk<&ScriptInspectorTranslate, Thiscall>, &guest::Thunk<&ScriptInspectorPublicCount, Thiscall>,
       &guest::Thunk<&ScriptInspectorPublicName, Thiscall>, &guest::Thunk<&ScriptInspectorPubVar, Thiscall>,
       &guest::Thunk<&ScriptInspectorTagCount, Thiscall>, &guest::Thunk<&ScriptInspectorTag, Thiscall>,
       &guest::Thunk<&ScriptInspectorLookup, Thiscall>});
  return table.address();
}
// Nothing reads this value; its initialiser builds the table at start-up, even if no inspector is
// ever constructed.
[[maybe_unused]] static const uint32_t kScriptInspectorVtableMade = ScriptInspectorVtable();

}  // namespace script
