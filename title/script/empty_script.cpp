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

// The base class's virtual table, which the empty script object carries.
constexpr uint32_t kScriptObjectVtable = 0x1BA880;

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
