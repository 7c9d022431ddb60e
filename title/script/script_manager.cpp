/*
 * Keeps the game's scripts in a fixed array of slots and runs their public functions. Loading a
 * name looks for its hash, fetches the image from a pack when the hash is new, sets up the module
 * in a slot and binds its commands. A caller then queues arguments on the slot and runs an entry,
 * directly or through a small reference holding a slot and an entry index; the run empties the
 * queue. Commands must be in the shared table before a load, which binds against the table as it
 * stands. Objects live in guest memory and are passed by address.
 */
#include "title/script/script_manager.h"

#include <cctype>
#include <string>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/shell/log.h"
#include "host/runtime/memory.h"
#include "title/script/float_commands.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"

namespace script {

int32_t ScriptRegister(uint32_t module, uint32_t list, int32_t count);
int32_t ScriptModuleInit(X86Context& c, uint32_t module, uint32_t image);
int32_t RegisterFloatCommands(uint32_t module);
int32_t ScriptAllot(uint32_t module, int32_t cells, uint32_t outAddress, uint32_t outPointer);
int32_t ScriptRelease(uint32_t module, int32_t address);
int32_t ScriptSetString(uint32_t cells, uint32_t text, int32_t pack, int32_t wide);
int32_t ScriptFindPublic(uint32_t module, uint32_t name, uint32_t outIndex);
int32_t ScriptExecute(X86Context& c, uint32_t module, uint32_t result, int32_t entry, int32_t count, uint32_t array);

namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Longest text a slot copies into its script as an argument.
constexpr uint32_t kMaxArgumentText = 4096;

ScriptSlot& Slot(uint32_t self) { return memory::Ref<ScriptSlot>(self); }
ScriptManager& Manager(uint32_t self) { return memory::Ref<ScriptManager>(self); }
uint32_t ModuleOf(uint32_t slot) { return slot + uint32_t(offsetof(ScriptSlot, module)); }
uint32_t SlotAt(uint32_t manager, uint32_t i) {
  return manager + uint32_t(offsetof(ScriptManager, slots)) + i * uint32_t(sizeof(ScriptSlot));
}
// The object's first word is the address of its table and entries are four bytes wide, so slot 3
// is read at table + 12.
uint32_t Virtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

// Both conditions are needed: relocation shows that the image loaded, and unbound falls to 0 only
// after a registration pass has answered kScriptOk.
bool IsRunnable(uint32_t self) {
  const ScriptSlot& s = Slot(self);
  return (s.module.flags & kModuleRelocated) != 0 && s.unbound == 0;
}

// The size of a pack's item when its directory lists it; 0 when not known.
uint32_t PackItemSize(X86Context& c, uint32_t pack, uint32_t name, uint32_t item) {
  const uint32_t directory = core::kFindPack(c, pack);
  if (!directory) return 0;
  const uint32_t entry = core::kFindPackDirectoryEntry(c, directory, name, 1);
  // The entry must point at the very item that was found, or its size would describe other data.
  if (!entry || memory::Load32(entry + 4) != item) return 0;
  return memory::Load32(entry + 8);
}

}  // namespace

// Jenkins' one-at-a-time hash over the name with A to Z folded to lower case, cut to 0..511. The
// customary last step, adding h << 15, is absent but could not change the nine bits kept. "a" and
// "A" both give 66; a length of 0 gives 0.
uint32_t ScriptNameHash(uint32_t name, int32_t length) {
  uint32_t h = 0;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t ch = memory::Load8(name + uint32_t(i));
    if (ch >= 'A' && ch <= 'Z') ch = uint8_t(ch - 'A' + 'a');
    h += ch;
    h += h << 10;
    h ^= h >> 6;
  }
  if (length > 0) {
    h += h << 3;
    h ^= h >> 11;
  }
  return h & 0x1FF;
}
GUEST_ROUTINE(kScriptNameHashAt, ScriptNameHash, guest::Cdecl);

// ---- Registrars and binding

uint32_t ScriptCommandRegistrarCtor(uint32_t self, uint32_t name, uint32_t handler) {
  // With a capacity of N the last count accepted is N - 2, so the table holds at most N - 1
  // commands and entry N - 1 is left for the closing pair. The name is kept as an address, so its
  // text must outlive the table.
  const uint32_t count = ScriptCommandCount;
  // The pair after the last command must stay (0, 0) and the count must not be written over.
  if (count + 1 >= kScriptCommandCapacity) {
    log::Print(log::kError, "script: command table full, %s not registered",
                 memory::ReadGuestCString(name, 64).c_str());
    return self;
  }
  memory::Store32(kScriptCommandTable + 8 * count, name);
  memory::Store32(kScriptCommandTable + 8 * count + 4, handler);
  ScriptCommandCount = count + 1;
  memory::Store32(kScriptCommandTable + 8 * (count + 1), 0);
  memory::Store32(kScriptCommandTable + 8 * (count + 1) + 4, 0);
  return self;
}
GUEST_ROUTINE(kScriptCommandRegistrarAt, ScriptCommandRegistrarCtor, guest::Thiscall);

// Can be called once per command list: a list that leaves imports unresolved keeps unbound at 1
// for the next one, and after a success further lists are skipped.
void ScriptSlotBindCommands(uint32_t self, uint32_t list) {
  ScriptSlot& s = Slot(self);
  if (!(s.module.flags & kModuleRelocated) || s.unbound == 0) return;
  if (ScriptRegister(ModuleOf(self), list, -1) == kScriptOk) s.unbound = 0;
}
GUEST_ROUTINE(kScriptSlotBindCommandsAt, ScriptSlotBindCommands, guest::Thiscall);

// ---- Slots

void ScriptSlotInit(X86Context& c, uint32_t self, uint32_t image, uint32_t name) {
  ScriptSlot& s = Slot(self);
  // The module has to be zeroed before loading, because ScriptModuleInit refuses a record whose
  // flags already say it is relocated.
  memory::FillGuest(ModuleOf(self), 0, sizeof(ScriptModule));
  s.unbound = 1;
  // Clearing one byte more than the longest name keeps a cut name terminated.
  memory::FillGuest(self + uint32_t(offsetof(ScriptSlot, name)), 0, kScriptNameMax + 1);
  if (name) {
    const std::string text = memory::ReadGuestCString(name, kScriptNameMax);
    memory::CopyToGuest(self + uint32_t(offsetof(ScriptSlot, name)), text.data(), text.size());
  }
  if (image) {
    // The status is not needed here: a load that fails leaves kModuleRelocated clear, and
    // IsRunnable tests that flag.
    ScriptModuleInit(c, ModuleOf(self), image);
    if (RegisterFloatCommands(ModuleOf(self)) == kScriptOk) s.unbound = 0;
  }
}
GUEST_ROUTINE(kScriptSlotInitAt, ScriptSlotInit, guest::Thiscall);

// Sets the fields that ScriptSlotInit leaves alone, then makes an empty slot by passing image 0.
// It stays unrunnable until a later ScriptSlotInit receives an image.
uint32_t ScriptSlotCtor(X86Context& c, uint32_t self, uint32_t name) {
  ScriptSlot& s = Slot(self);
  s.vtable = ScriptSlotVtable();
  s.links = 0;
  s.running = 0;
  s.argumentCount = 0;
  ScriptSlotInit(c, self, 0, name);
  return self;
}
GUEST_ROUTINE(kScriptSlotCtorAt, ScriptSlotCtor, guest::Thiscall);

void ScriptSlotDtor(X86Context& c, uint32_t self) {
  Slot(self).vtable = ScriptSlotVtable();
  math::kReleaseLinks(c, self + uint32_t(offsetof(ScriptSlot, links)));
}
GUEST_ROUTINE(kScriptSlotDestructorAt, ScriptSlotDtor, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed too; without it the slot is only destroyed in
// place.
uint32_t ScriptSlotDeletingDtor(X86Context& c, uint32_t self, uint32_t flags) {
  ScriptSlotDtor(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kScriptSlotDeletingDtorAt, ScriptSlotDeletingDtor, guest::Thiscall);

// Gives back script heap for kind 1 arguments only, since a plain integer is not a heap address.
// This must follow the run, because the script reads its string arguments from that heap.
void ScriptSlotReleaseArgs(uint32_t self) {
  ScriptSlot& s = Slot(self);
  const uint32_t count = s.argumentCount < kScriptArgumentMax ? s.argumentCount : kScriptArgumentMax;
  for (uint32_t i = 0; i < count; ++i)
    if (s.argumentKinds[i] == 1) ScriptRelease(ModuleOf(self), s.arguments[i]);
  s.argumentCount = 0;
}
GUEST_ROUTINE(kScriptSlotReleaseArgsAt, ScriptSlotReleaseArgs, guest::Thiscall);

void ScriptSlotPushInt(uint32_t self, int32_t value) {
  ScriptSlot& s = Slot(self);
  // While a run is in progress the queue belongs to it, so a push from a command handler is
  // dropped, as is one beyond kScriptArgumentMax.
  if (s.running || s.argumentCount >= kScriptArgumentMax) return;
  s.arguments[s.argumentCount] = value;
  s.argumentKinds[s.argumentCount] = 0;
  ++s.argumentCount;
}
GUEST_ROUTINE(kScriptSlotPushIntAt, ScriptSlotPushInt, guest::Thiscall);

// An argument whose heap allotment fails still counts; it is queued as a plain 0 so that
// the run never gives back heap it did not take.
void ScriptSlotPushString(uint32_t self, uint32_t text) {
  ScriptSlot& s = Slot(self);
  if (s.running || s.argumentCount >= kScriptArgumentMax || text == 0) return;
  const uint32_t length = uint32_t(memory::ReadGuestCString(text, kMaxArgumentText).size());
  const uint32_t i = s.argumentCount;
  const uint32_t out = self + uint32_t(offsetof(ScriptSlot, arguments)) + 4 * i;
  s.arguments[i] = 0;
  s.argumentKinds[i] = 0;
  // Each character takes a cell, plus one for the terminator: "abc" asks for 4 cells. Text of
  // kMaxArgumentText characters or more is not copied and stays a 0. ScriptAllot writes the data
  // address straight into arguments[i] through out.
  if (length < kMaxArgumentText && ScriptAllot(ModuleOf(self), int32_t(length + 1), out, 0) == kScriptOk) {
    const ScriptModule& m = s.module;
    // The script sees an address relative to its data section, while the copy needs a guest
    // address: with dat 0x100 and an allotted address of 16, the text goes to base + 0x110.
    const uint32_t data = m.base + uint32_t(memory::Ref<ScriptImageHeader>(m.base).dat);
    ScriptSetString(data + uint32_t(s.arguments[i]), text, 0, 0);
    s.argumentKinds[i] = 1;
  }
  ++s.argumentCount;
}
GUEST_ROUTINE(kScriptSlotPushStringAt, ScriptSlotPushString, guest::Thiscall);

uint32_t ScriptSlotIsRunnable(uint32_t self) { return IsRunnable(self) ? 1 : 0; }
GUEST_ROUTINE(kScriptSlotIsRunnableAt, ScriptSlotIsRunnable, guest::Thiscall);

uint32_t ScriptSlotName(uint32_t self) { return self + uint32_t(offsetof(ScriptSlot, name)); }
GUEST_ROUTINE(kScriptSlotNameAt, ScriptSlotName, guest::Thiscall);

// Runs one entry with the queued arguments and answers the result cell, not the status of
// ScriptExecute. The queue is emptied even when nothing ran, so arguments cannot leak into the
// next run.
int32_t ScriptSlotRunEntry(X86Context& c, uint32_t self, int32_t entry) {
  ScriptSlot& s = Slot(self);
  // A nested run returns before the release below, which would otherwise free arguments the outer
  // run is still using.
  if (s.running) return 0;
  guest::StackFrame frame(c);
  const uint32_t result = frame.Alloc(4);
  // Asked through the table, so the slot's own version decides; only the low byte of the answer
  // counts.
  const uint32_t runnable = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, Virtual(self, kSlotIsRunnable), self);
  if (entry != kNoEntry && (runnable & 0xFF) != 0) {
    s.running = 1;
    ScriptExecute(c, ModuleOf(self), result, entry, s.argumentCount,
                  self + uint32_t(offsetof(ScriptSlot, arguments)));
    s.running = 0;
  }
  ScriptSlotReleaseArgs(self);
  return int32_t(memory::Load32(result));
}
GUEST_ROUTINE(kScriptSlotRunEntryAt, ScriptSlotRunEntry, guest::Thiscall);

// Resolves the name to a public index and hands over to the table's run routine, which empties the
// queue itself. A null name, an unrunnable slot or an unknown public drops the arguments here and
// answers 0.
int32_t ScriptSlotRunByName(X86Context& c, uint32_t self, uint32_t name) {
  if (Slot(self).running) return 0;
  if (name && IsRunnable(self)) {
    guest::StackFrame frame(c);
    const uint32_t index = frame.Alloc(4);
    if (ScriptFindPublic(ModuleOf(self), name, index) == kScriptOk)
      return guest::CallAt<Thiscall, int32_t(uint32_t, int32_t)>(c, Virtual(self, kSlotRunEntry), self,
                                                                 int32_t(memory::Load32(index)));
  }
  ScriptSlotReleaseArgs(self);
  return 0;
}
GUEST_ROUTINE(kScriptSlotRunByNameAt, ScriptSlotRunByName, guest::Thiscall);

uint32_t ScriptRefMake(uint32_t self, uint32_t target, int32_t entry);

// Builds the reference in the caller's memory at result. It records this slot's address without
// taking ownership, and a null name or unrunnable slot gives kNoEntry.
uint32_t ScriptSlotGetEntryRef(X86Context& c, uint32_t self, uint32_t result, uint32_t name) {
  guest::StackFrame frame(c);
  const uint32_t index = frame.Alloc(4);
  int32_t entry = kNoEntry;
  if (IsRunnable(self) && name) {
    ScriptFindPublic(ModuleOf(self), name, index);
    entry = int32_t(memory::Load32(index));
  }
  return ScriptRefMake(result, self, entry);
}
GUEST_ROUTINE(kScriptSlotGetEntryRefAt, ScriptSlotGetEntryRef, guest::Thiscall);

// Position is the contract: callers index this table with constants such as kSlotPushInt and
// kSlotRunEntry, so reordering the list sends their calls to the wrong routine. The static local
// builds it once.
uint32_t ScriptSlotVtable() {
  static const dispatch::OwnedVtable table(
      "ScriptSlot", {&guest::Thunk<&ScriptSlotGetEntryRef, Thiscall>, &guest::Thunk<&ScriptSlotPushString, Thiscall>,
                     &guest::Thunk<&ScriptSlotPushInt, Thiscall>, &guest::Thunk<&ScriptSlotRunEntry, Thiscall>,
                     &guest::Thunk<&ScriptSlotRunByName, Thiscall>, &guest::Thunk<&ScriptSlotName, Thiscall>,
                     &guest::Thunk<&ScriptSlotIsRunnable, Thiscall>,
                     &guest::Thunk<&ScriptSlotDeletingDtor, Thiscall>});
  return table.address();
}
// Makes the table during static initialisation instead of at the first slot's construction.
[[maybe_unused]] static const uint32_t kScriptSlotVtableMade = ScriptSlotVtable();

// ---- Manager

void ScriptManagerClear(X86Context& c, uint32_t self) {
  ScriptManager& m = Manager(self);
  for (uint32_t i = 0; i < kScriptSlotCount; ++i) {
    m.hashes[i] = 0;
    ScriptSlotInit(c, SlotAt(self, i), 0, kScriptNoName);
  }
  m.count = 0;
}
GUEST_ROUTINE(kScriptManagerClearAt, ScriptManagerClear, guest::Thiscall);

uint32_t ScriptManagerCtor(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < kScriptSlotCount; ++i) ScriptSlotCtor(c, SlotAt(self, i), 0);
  Manager(self).count = 0;
  ScriptManagerClear(c, self);
  return self;
}
GUEST_ROUTINE(kScriptManagerCtorAt, ScriptManagerCtor, guest::Thiscall);

constexpr guest::Entry<kScriptSlotDestructorAt, Thiscall, void(uint32_t self)> kScriptSlotDestroy;

void ScriptManagerDtor(X86Context& c, uint32_t self) {
  // Destroys in reverse order of construction; the decrement inside the test lets the unsigned
  // index reach 0 and stop.
  for (uint32_t i = kScriptSlotCount; i-- > 0;) kScriptSlotDestroy(c, SlotAt(self, i));
}
GUEST_ROUTINE(kScriptManagerDtorAt, ScriptManagerDtor, guest::Thiscall);

void ScriptManagerAtExit(X86Context& c) { ScriptManagerDtor(c, kScriptManager); }
GUEST_ROUTINE(kScriptManagerAtExitAt, ScriptManagerAtExit, guest::Cdecl);

uint32_t ScriptManagerInstance(X86Context& c) {
  const uint32_t built = ScriptManagerBuilt;
  if (!(built & 1)) {
    // The bit is set before construction, so a call made while the constructor runs gets the
    // address back instead of constructing again. Other bits of the word are kept.
    ScriptManagerBuilt = built | 1;
    ScriptManagerCtor(c, kScriptManager);
    crt::kAtexit(c, kScriptManagerAtExitAt);
  }
  return kScriptManager;
}
GUEST_ROUTINE(kScriptManagerInstanceAt, ScriptManagerInstance, guest::Cdecl);

namespace {

// An index equal to count means not found, which is how FindHash reports a miss.
uint32_t SlotOrEmpty(uint32_t self, uint32_t i) { return i < Manager(self).count ? SlotAt(self, i) : kEmptyScript; }

// Compares hashes alone and takes the earliest match, so two names with the same hash lead to one
// slot, in agreement with ScriptManagerLoad.
uint32_t FindHash(uint32_t self, uint32_t name) {
  const uint32_t h = ScriptNameHash(name, int32_t(memory::ReadGuestCString(name, 0x10000).size()));
  const ScriptManager& m = Manager(self);
  for (uint32_t i = 0; i < m.count && i < kScriptSlotCount; ++i)
    if (m.hashes[i] == h) return i;
  return m.count;
}

}  // namespace

// A null name selects slot 0, the first script loaded, or kEmptyScript when there is none.
uint32_t ScriptManagerFind(uint32_t self, uint32_t name) {
  const uint32_t i = name ? FindHash(self, name) : 0;
  return SlotOrEmpty(self, i);
}
GUEST_ROUTINE(kScriptManagerFindAt, ScriptManagerFind, guest::Thiscall);

// Answers the slot already held for the name's hash, or fills the next free one. A null name, a
// null pack or a full manager yields slot 0, or kEmptyScript if nothing is loaded.
uint32_t ScriptManagerLoad(X86Context& c, uint32_t self, uint32_t name, uint32_t pack) {
  ScriptManager& m = Manager(self);
  if (!name || !pack || m.count >= kScriptSlotCount) return SlotOrEmpty(self, 0);
  const std::string text = memory::ReadGuestCString(name, 0x10000);
  const uint32_t h = ScriptNameHash(name, int32_t(text.size()));
  for (uint32_t i = 0; i < m.count; ++i) {
    if (m.hashes[i] != h) continue;
    const std::string held = memory::ReadGuestCString(SlotAt(self, i) + uint32_t(offsetof(ScriptSlot, name)), kScriptNameMax);
    // The held name was cut to kScriptNameMax when stored, so the new one is cut too; otherwise a
    // long name would be reported as clashing with itself. Case is folded because the hash ignores
    // it.
    std::string a = held, b = text.substr(0, kScriptNameMax);
    for (char& ch : a) ch = char(std::tolower(uint8_t(ch)));
    for (char& ch : b) ch = char(std::tolower(uint8_t(ch)));
    if (a != b) log::Print(log::kInfo, "script: %s shares its slot with %s (equal name hash)", text.c_str(), held.c_str());
    return SlotAt(self, i);
  }
  uint32_t item = core::FindExpectedPackItem(c, "script", "script", pack, name);
  if (item) {
    const uint32_t size = PackItemSize(c, pack, name, item);
    const int32_t stp = memory::Ref<ScriptImageHeader>(item).stp;
    // The module runs inside its image, with heap and stack below stp, so the item must be at
    // least that large. For example, stp 5000 against an item of 4096 bytes is turned away. A size
    // of 0 means unknown and skips the test.
    if (size != 0 && (stp < 0 || uint32_t(stp) > size)) {
      log::Print(log::kInfo, "script: %s needs %d bytes but its pack item holds %u; not loaded", text.c_str(), stp, size);
      item = 0;
    }
  }
  // A slot is used up even when item is 0. It keeps its name and hash but never becomes runnable,
  // so a repeated load finds it without searching the pack again.
  const uint32_t i = m.count;
  m.hashes[i] = h;
  const uint32_t slot = SlotAt(self, i);
  ScriptSlotInit(c, slot, item, name);
  // Binding needs the relocated module from ScriptSlotInit. The built-in list is consulted only if
  // imports are still unresolved after the registered commands.
  ScriptSlotBindCommands(slot, kScriptCommandTable);
  ScriptSlotBindCommands(slot, kBuiltInCommandTable);
  // Raised last, so lookups cannot reach the slot while it is being filled.
  m.count = i + 1;
  return slot;
}
GUEST_ROUTINE(kScriptManagerLoadAt, ScriptManagerLoad, guest::Thiscall);

// ---- References

namespace {

uint32_t TargetOrEmpty(uint32_t target) { return target ? target : kEmptyScript; }

}  // namespace

// Stores the target as given, null included; the routines that use or copy a reference replace
// null with kEmptyScript.
uint32_t ScriptRefMake(uint32_t self, uint32_t target, int32_t entry) {
  ScriptRef& r = memory::Ref<ScriptRef>(self);
  r.vtable = kScriptRefVtable;
  r.target = target;
  r.entry = entry;
  return self;
}

uint32_t ScriptRefCtor(uint32_t self) { return ScriptRefMake(self, 0, kNoEntry); }
GUEST_ROUTINE(kScriptRefCtorAt, ScriptRefCtor, guest::Thiscall);

uint32_t ScriptRefCtorFromAddress(uint32_t self) { return ScriptRefMake(self, 0, kNoEntry); }
GUEST_ROUTINE(kScriptRefCtorFromAddressAt, ScriptRefCtorFromAddress, guest::Cdecl);

// A copy of a default reference therefore holds kEmptyScript where the original holds 0.
uint32_t ScriptRefCopy(uint32_t self, uint32_t other) {
  const ScriptRef& o = memory::Ref<ScriptRef>(other);
  return ScriptRefMake(self, TargetOrEmpty(o.target), o.entry);
}
GUEST_ROUTINE(kScriptRefCopyAt, ScriptRefCopy, guest::Thiscall);

uint32_t ScriptRefAssign(uint32_t self, uint32_t other) {
  const ScriptRef& o = memory::Ref<ScriptRef>(other);
  ScriptRef& r = memory::Ref<ScriptRef>(self);
  // Both fields are read before either is written, so assigning a reference to itself works.
  const uint32_t target = TargetOrEmpty(o.target);
  const int32_t entry = o.entry;
  r.target = target;
  r.entry = entry;
  return self;
}
GUEST_ROUTINE(kScriptRefAssignAt, ScriptRefAssign, guest::Thiscall);

// Nothing is released, as a reference does not own its slot.
void ScriptRefDtor(uint32_t self) { memory::Ref<ScriptRef>(self).vtable = kScriptRefVtable; }
GUEST_ROUTINE(kScriptRefDtorAt, ScriptRefDtor, guest::Thiscall);

uint32_t ScriptRefDeletingDtor(X86Context& c, uint32_t self, uint32_t flags) {
  ScriptRefDtor(self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kScriptRefDeletingDtorAt, ScriptRefDeletingDtor, guest::Thiscall);

// Queues on the target slot itself, so references to the same slot share one argument queue.
uint32_t ScriptRefPushArg(X86Context& c, uint32_t self, uint32_t value) {
  const uint32_t target = TargetOrEmpty(memory::Ref<ScriptRef>(self).target);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, Virtual(target, kSlotPushInt), target, value);
}
GUEST_ROUTINE(kScriptRefPushArgAt, ScriptRefPushArg, guest::Thiscall);

// An entry of kNoEntry is passed on as it is: ScriptSlotRunEntry then runs nothing but still
// empties the queue.
int32_t ScriptRefRunEntry(X86Context& c, uint32_t self) {
  const ScriptRef& r = memory::Ref<ScriptRef>(self);
  const uint32_t target = TargetOrEmpty(r.target);
  return guest::CallAt<Thiscall, int32_t(uint32_t, int32_t)>(c, Virtual(target, kSlotRunEntry), target, r.entry);
}
GUEST_ROUTINE(kScriptRefRunEntryAt, ScriptRefRunEntry, guest::Thiscall);

}  // namespace script
