// Script commands that bind script entries to an object as hooks: the entry its mode object
// runs, the entries three MemberE sub-objects keep, and six kinds of event hooks held by the
// script member or by hook components. Each reference is built on the command's stack; the
// keeper copies what it keeps and the command destroys its temporaries.
#include "title/components/entries.h"
#include "title/components/object_routines.h"
#include "title/script/entries.h"
#include "title/script/script_manager.h"
#include "title/world/object_commands.h"
#include "title/world/script_ref_records.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The entry value of a reference that names no entry.
constexpr int32_t kHookCmdNoEntry = 0x7FFFFFFF;
constexpr uint32_t kHookCmdOwnScriptMode = 19;
constexpr uint32_t kHookCmdModeSlot = 6, kHookCmdModeSetHook = 4;
constexpr uint32_t kHookCmdSubSetHook = 3, kHookCmdSubKeptHook = 4;
constexpr uint32_t kHookCmdScriptWord = 1;
// Script slot 0: (result reference, entry name) fills the result with the named entry.
constexpr uint32_t kHookCmdFindEntry = 0;

// Two lookups in a row: the object's slot gives its MemberE, and that member's slot gives the
// sub-object.
uint32_t HookCmdMemberE(X86Context& c, uint32_t object, uint32_t slot) {
  return WorldMember(c, WorldMember(c, object, kSlotMemberE), slot);
}

void HookCmdFindEntry(X86Context& c, uint32_t script, uint32_t result, uint32_t name) {
  WorldSlot<uint32_t(uint32_t, uint32_t, uint32_t)>(c, script, kHookCmdFindEntry, result, name);
}

// Puts back the derived class's table word before running the base destructor, as a C++ destructor
// does on entry. The record's memory belongs to the caller's frame.
void DestroyWithByte(X86Context& c, uint32_t record) {
  memory::Ref<ScriptRefWithByte>(record).ref.vtable = kScriptRefWithByteVtable;
  script::kScriptRefDtor(c, record);
}
void DestroyWithWord(X86Context& c, uint32_t record) {
  memory::Ref<components::ScriptRefWithWord>(record).ref.vtable = components::kScriptRefWithWordVtable;
  script::kScriptRefDtor(c, record);
}

// The named script's entry as a plain reference in `result`.
void FindNamedEntry(X86Context& c, guest::StackFrame& frame, uint32_t module, uint32_t scriptText,
                    uint32_t entryText, uint32_t result) {
  // The buffer comes from the command's own frame, so the name stays valid until the command
  // returns and not just for this function.
  const uint32_t name = frame.Alloc(kCommandTextSize);
  MakeScriptName(c, name, module, scriptText);
  const uint32_t script = script::kScriptManagerFind(c, core::kScriptManagerInstance(c), name);
  HookCmdFindEntry(c, script, result, ResolveCommandText(c, frame, module, entryText));
}

// The named script's entry as a ScriptRefWithWord in `record`.
void BuildWordHook(X86Context& c, guest::StackFrame& frame, uint32_t module, uint32_t block, uint32_t record) {
  // The plain reference is only a step on the way: it is copied into `record` and destroyed here.
  // The caller owns `record` and must end it with DestroyWithWord.
  const uint32_t ref = frame.Alloc(sizeof(script::ScriptRef));
  FindNamedEntry(c, frame, module, CommandArg(block, 2), CommandArg(block, 3), ref);
  components::kScriptRefWithWordCopyConstruct(c, record, ref);
  script::kScriptRefDtor(c, ref);
}

// Shared body of the three commands below. Argument 1 is the object, 2 the script and 3 the entry.
// A null object returns before anything is built, so there is nothing to destroy on that path.
uint32_t SetMemberHook(X86Context& c, uint32_t module, uint32_t block, uint32_t sub) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(sizeof(components::ScriptRefWithWord));
  BuildWordHook(c, frame, module, block, record);
  WorldSlot<void(uint32_t, uint32_t)>(c, HookCmdMemberE(c, object, sub), kHookCmdSubSetHook, record);
  DestroyWithWord(c, record);
  return 0;
}

// Hands `ref` to the keeper of hook kind `kind` (1..6); other kinds have none.
void KeepEventHook(X86Context& c, uint32_t object, uint32_t kind, uint32_t ref) {
  // Kinds 1, 3, 5 and 6 map to script member slots 2, 5, 7 and 9, so kind 5 calls slot 7. Kinds 2
  // and 4 return from inside the switch after attaching a component, and an unknown kind returns
  // without touching the object. The starting 0 therefore never reaches the call below.
  uint32_t slot = 0;
  switch (kind) {
    case 1: slot = 2; break;
    case 2: components::kAttachScriptComponent(c, object, ref); return;
    case 3: slot = 5; break;
    case 4: components::kAttachScriptHandleComponent(c, object, ref); return;
    case 5: slot = 7; break;
    case 6: slot = 9; break;
    default: return;
  }
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotScript), slot, ref);
}

}  // namespace

uint32_t ScriptCmdRunOwnScriptEntry(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  // The name is resolved before the object is tested, so this happens even for a null object.
  const uint32_t entryName = ResolveCommandText(c, frame, module, CommandArg(block, 2));
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The slot returns the address of a word, and that word holds the script, hence the extra load.
  uint32_t script = memory::Load32(WorldMember(c, WorldMember(c, object, kSlotScript), kHookCmdScriptWord));
  // An object without a script gets the empty script, so the virtual call below still has an
  // object to work on.
  if (script == 0) script = script::kEmptyScript;
  const uint32_t ref = frame.Alloc(sizeof(script::ScriptRef));
  const uint32_t record = frame.Alloc(sizeof(ScriptRefWithByte));
  HookCmdFindEntry(c, script, ref, entryName);
  // The record takes its own copy along with mode 19, after which the plain reference can go.
  components::kScriptRefWithByteCopyConstruct(c, record, ref, kHookCmdOwnScriptMode);
  script::kScriptRefDtor(c, ref);
  // An entry that was not found leaves the current hook in place. The record is destroyed on both
  // paths.
  if (memory::Ref<ScriptRefWithByte>(record).ref.entry != kHookCmdNoEntry)
    WorldSlot<void(uint32_t, uint32_t)>(c, HookCmdMemberE(c, object, kHookCmdModeSlot), kHookCmdModeSetHook, record);
  DestroyWithByte(c, record);
  return 0;
}
GUEST_ROUTINE(0xD1F68, ScriptCmdRunOwnScriptEntry, Cdecl);

uint32_t ScriptCmdClearModeScript(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(sizeof(ScriptRefWithByte));
  // A default-built record goes through the same slot that sets a hook, replacing the kept one
  // with an empty reference. Unlike the command above, there is no check for a missing entry here,
  // because empty is what is wanted.
  kScriptRefWithByteConstruct(c, record);
  WorldSlot<void(uint32_t, uint32_t)>(c, HookCmdMemberE(c, object, kHookCmdModeSlot), kHookCmdModeSetHook, record);
  DestroyWithByte(c, record);
  return 0;
}
GUEST_ROUTINE(0xD2040, ScriptCmdClearModeScript, Cdecl);

uint32_t ScriptCmdSetMemberHook8(X86Context& c, uint32_t module, uint32_t block) {
  return SetMemberHook(c, module, block, 8);
}
GUEST_ROUTINE(0xD2708, ScriptCmdSetMemberHook8, Cdecl);

uint32_t ScriptCmdSetMemberHook9(X86Context& c, uint32_t module, uint32_t block) {
  return SetMemberHook(c, module, block, 9);
}
GUEST_ROUTINE(0xD27FD, ScriptCmdSetMemberHook9, Cdecl);

uint32_t ScriptCmdSetMemberHook10(X86Context& c, uint32_t module, uint32_t block) {
  return SetMemberHook(c, module, block, 10);
}
GUEST_ROUTINE(0xD28F2, ScriptCmdSetMemberHook10, Cdecl);

// Sub-object 8 (the target tracker) is not asked.
uint32_t ScriptCmdHasMemberHook(X86Context& c, uint32_t module, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(sizeof(components::ScriptRefWithWord));
  // Builds the same kind of record the set commands hand over, so that it can be compared with
  // what the sub-objects keep.
  BuildWordHook(c, frame, module, block, record);
  uint32_t result = 0;
  for (uint32_t sub : {9u, 10u}) {
    // Slot 4 gives the address of the kept hook, which is compared in place and not copied.
    const uint32_t kept = WorldMember(c, HookCmdMemberE(c, object, sub), kHookCmdSubKeptHook);
    if (kKeyTripleEquals(c, kept, record)) {
      result = 1;
      // Leaves the loop instead of returning, so that the record is still destroyed below.
      break;
    }
  }
  DestroyWithWord(c, record);
  return result;
}
GUEST_ROUTINE(0xD29E7, ScriptCmdHasMemberHook, Cdecl);

uint32_t ScriptCmdSetEventHook(X86Context& c, uint32_t module, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t ref = frame.Alloc(sizeof(script::ScriptRef));
  // The kind takes argument 2, which moves the script and entry names to 3 and 4. The entry is
  // looked up before the kind is examined, so an unknown kind still costs a lookup and then drops
  // the reference.
  FindNamedEntry(c, frame, module, CommandArg(block, 3), CommandArg(block, 4), ref);
  KeepEventHook(c, object, CommandArg(block, 2), ref);
  script::kScriptRefDtor(c, ref);
  return 0;
}
GUEST_ROUTINE(0xD2CB6, ScriptCmdSetEventHook, Cdecl);

// Kinds 2 and 4 attach a component holding the empty reference rather than removing one.
uint32_t ScriptCmdClearEventHook(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t ref = frame.Alloc(sizeof(script::ScriptRef));
  // The empty reference takes the same route as a real one, so clearing reaches exactly the keeper
  // that setting used for that kind.
  script::kScriptRefCtor(c, ref);
  KeepEventHook(c, object, CommandArg(block, 2), ref);
  script::kScriptRefDtor(c, ref);
  return 0;
}
GUEST_ROUTINE(0xD2DD8, ScriptCmdClearEventHook, Cdecl);

}  // namespace world
