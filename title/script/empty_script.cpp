// The script object that stands for no script. It is an instance of the abstract script
// class in the game's image, and its virtual operations are the base class's own, at places
// in the image that nothing names; these stand in for them with what a script without a
// module answers: a reference to no entry, arguments dropped, runs that give 0, an empty name
// and "not runnable". Each says once in the log that it ran.

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/script/script_manager.h"

namespace script {
namespace {

using guest::Thiscall;

// The base class's virtual table, which the empty script object carries, and the contracts its
// callers call its slots with.
constexpr uint32_t kScriptObjectVtable = 0x1BA880;
GUEST_IMAGE_VTABLE(
    kScriptObjectVtable, "ScriptObject",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t result, uint32_t name)>(kSlotGetEntryRef,
                                                                                  "ScriptObject slot 0 (entry ref)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t text)>(kSlotPushString, "ScriptObject slot 1 (push text)"),
    guest::Slot<Thiscall, void(uint32_t self, int32_t value)>(kSlotPushInt, "ScriptObject slot 2 (push value)"),
    guest::Slot<Thiscall, int32_t(uint32_t self, int32_t entry)>(kSlotRunEntry, "ScriptObject slot 3 (run entry)"),
    guest::Slot<Thiscall, int32_t(uint32_t self, uint32_t name)>(kSlotRunByName, "ScriptObject slot 4 (run by name)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kSlotName, "ScriptObject slot 5 (name)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kSlotIsRunnable, "ScriptObject slot 6 (is runnable)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kSlotDeletingDtor,
                                                                   "ScriptObject slot 7 (deleting destructor)"));

}  // namespace

uint32_t ScriptRefMake(uint32_t self, uint32_t target, int32_t entry);

uint32_t EmptyScriptGetEntryRef(uint32_t self, uint32_t result, uint32_t) {
  return ScriptRefMake(result, self, kNoEntry);
}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotGetEntryRef, EmptyScriptGetEntryRef, Thiscall);

void EmptyScriptPushString(uint32_t, uint32_t) {}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotPushString, EmptyScriptPushString, Thiscall);

void EmptyScriptPushInt(uint32_t, int32_t) {}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotPushInt, EmptyScriptPushInt, Thiscall);

int32_t EmptyScriptRunEntry(uint32_t, int32_t) {
  return 0;
}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotRunEntry, EmptyScriptRunEntry, Thiscall);

int32_t EmptyScriptRunByName(uint32_t, uint32_t) {
  return 0;
}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotRunByName, EmptyScriptRunByName, Thiscall);

uint32_t EmptyScriptName(uint32_t) {
  return kScriptNoName;
}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotName, EmptyScriptName, Thiscall);

uint32_t EmptyScriptIsRunnable(uint32_t) {
  return 0;
}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotIsRunnable, EmptyScriptIsRunnable, Thiscall);

uint32_t EmptyScriptDeletingDtor(uint32_t self, uint32_t) {
  return self;
}
GUEST_STAND_IN_VIRTUAL(kScriptObjectVtable, kSlotDeletingDtor, EmptyScriptDeletingDtor, Thiscall);

}  // namespace script
