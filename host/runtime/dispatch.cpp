#include "host/runtime/dispatch.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>
#include <mutex>
#include <unordered_map>

#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace dispatch {
namespace {

constexpr uint32_t kCodeSize = kCodeEnd - kCodeBegin;

}  // namespace

// Zero-filled before any static initialiser runs, so registrations may fill them at once.
HostFunction detail::codeTable[kCodeSize];
HostFunction detail::callbackTable[kHostCallbackCount];
const DirectBinding* detail::codeDirect[kCodeSize];
const DirectBinding* detail::callbackDirect[kHostCallbackCount];
// Constant-initialised, so registrations made by earlier static initialisers count.
std::atomic<uint32_t> detail::generation{1};

namespace {
HostFunction* const g_code = detail::codeTable;
HostFunction* const g_callbacks = detail::callbackTable;
std::atomic<uint32_t> g_callbackCount{0};
std::atomic<MissingFunctionNamer> g_namer{nullptr};

struct Side {
  std::mutex mutex;
  std::unordered_map<uint32_t, const char*> names;
  std::unordered_map<uint32_t, Kind> kinds;
  std::unordered_map<uint32_t, HostFunction> translated;  // bodies behind overrides
  std::unordered_map<uint32_t, const char*> callbackNames;
  std::unordered_map<HostFunction, const DirectBinding*> directs;  // by table entry
  std::vector<std::string> conflicts;
};
Side& side() {
  static Side* s = new Side;
  return *s;
}

exports::Export g_exports[kKernelExportCount];

bool InCode(uint32_t a) { return a - kCodeBegin < kCodeSize; }

// Marks a change to the table, after the change is written (callers that read the new
// generation see the new contents). Skips 0, which no caller ever checked in.
void Changed() {
  if (detail::generation.fetch_add(1, std::memory_order_acq_rel) + 1 == 0)
    detail::generation.fetch_add(1, std::memory_order_acq_rel);
}

// The direct form belonging to a table entry, or null (a raw routine, a fake, a callback).
const DirectBinding* DirectOf(Side& s, HostFunction fn) {
  if (!fn) return nullptr;
  auto it = s.directs.find(fn);
  return it == s.directs.end() ? nullptr : it->second;
}

}  // namespace

void detail::MissingFunction(X86Context& c, uint32_t target) {
  if (target - kKernelExportBase < kKernelExportCount * 4) {
    uint32_t ordinal = (target - kKernelExportBase) / 4;
    runtime::Trap(&c, runtime::TrapCause::kMissingRoutine, target, "unimplemented kernel export %u", ordinal);
  }
  std::string named;
  if (MissingFunctionNamer namer = g_namer.load()) named = namer(target);
  if (!named.empty())
    runtime::Trap(&c, runtime::TrapCause::kMissingRoutine, target,
                  "no translated function for indirect-call target %08X (%s)", target,
                  named.c_str());
  runtime::Trap(&c, runtime::TrapCause::kMissingRoutine, target,
                "no translated function for indirect-call target %08X", target);
}


void Register(uint32_t address, HostFunction fn, const char* name, Kind kind) {
  Side& s = side();
  std::lock_guard lock(s.mutex);
  if (address - kUnlocatedEntryBase < kUnlocatedEntryCount * 4 && !(address & 3)) {
    HostFunction& entry = g_callbacks[(address - kHostCallbackBase) / 4];
    if (entry) {
      char text[256];
      std::snprintf(text, sizeof text, "two routines bound at %08X: %s and %s", address,
                    s.names[address], name);
      s.conflicts.push_back(text);
      return;
    }
    entry = fn;
    detail::callbackDirect[(address - kHostCallbackBase) / 4] = DirectOf(s, fn);
    s.names[address] = name;
    s.kinds[address] = kind;
    Changed();
    return;
  }
  if (!InCode(address)) {
    s.conflicts.push_back(std::string("routine ") + name + " bound outside the code range");
    return;
  }
  HostFunction& slot = g_code[address - kCodeBegin];
  if (slot) {
    Kind existing = s.kinds[address];
    if (existing == kind) {
      char text[256];
      std::snprintf(text, sizeof text, "two routines bound at %08X: %s and %s", address,
                    s.names[address], name);
      s.conflicts.push_back(text);
      return;
    }
    if (kind == Kind::Override) {
      s.translated[address] = slot;  // the override takes the slot
    } else {
      s.translated[address] = fn;  // the override already holds the slot
      return;
    }
  }
  slot = fn;
  detail::codeDirect[address - kCodeBegin] = DirectOf(s, fn);
  s.names[address] = name;
  s.kinds[address] = kind;
  Changed();
}

std::vector<std::string> RegistrationConflicts() {
  Side& s = side();
  std::lock_guard lock(s.mutex);
  return s.conflicts;
}

HostFunction FindFunction(uint32_t address) {
  if (InCode(address)) return g_code[address - kCodeBegin];
  return detail::FindOutsideCode(address);
}

HostFunction detail::FindOutsideCode(uint32_t address) {
  if (address - kHostCallbackBase < kHostCallbackCount * 4) {
    if (address & 3) return nullptr;
    return g_callbacks[(address - kHostCallbackBase) / 4];
  }
  if (address - kKernelExportBase < kKernelExportCount * 4) {
    if (address & 3) return nullptr;
    return g_exports[(address - kKernelExportBase) / 4].fn;
  }
  return nullptr;
}

HostFunction FindTranslated(uint32_t address) {
  if (!InCode(address)) return nullptr;
  Side& s = side();
  std::lock_guard lock(s.mutex);
  if (auto it = s.translated.find(address); it != s.translated.end()) return it->second;
  auto kind = s.kinds.find(address);
  if (kind != s.kinds.end() && kind->second == Kind::Translated) return g_code[address - kCodeBegin];
  return nullptr;
}

const char* FunctionName(uint32_t address) {
  Side& s = side();
  std::lock_guard lock(s.mutex);
  if (auto it = s.names.find(address); it != s.names.end()) return it->second;
  if (auto it = s.callbackNames.find(address); it != s.callbackNames.end()) return it->second;
  return nullptr;
}

void RegisterDirect(const DirectBinding* direct) {
  Side& s = side();
  std::lock_guard lock(s.mutex);
  s.directs.emplace(direct->thunk, direct);
  Changed();
}

HostFunction Replace(uint32_t address, HostFunction fn) {
  // The function first, then its direct form: a caller that sees one without the other finds
  // that they disagree and takes the table's function.
  Side& s = side();
  std::lock_guard lock(s.mutex);
  if (InCode(address)) {
    HostFunction old = std::exchange(g_code[address - kCodeBegin], fn);
    detail::codeDirect[address - kCodeBegin] = DirectOf(s, fn);
    Changed();
    return old;
  }
  if (address - kHostCallbackBase < kHostCallbackCount * 4 && !(address & 3)) {
    HostFunction old = std::exchange(g_callbacks[(address - kHostCallbackBase) / 4], fn);
    detail::callbackDirect[(address - kHostCallbackBase) / 4] = DirectOf(s, fn);
    Changed();
    return old;
  }
  return nullptr;
}

void JumpIndirect(X86Context& c, uint32_t target) {
  HostFunction fn = FindFunction(target);
  if (!fn) [[unlikely]]
    detail::MissingFunction(c, target);
  c.eip = target;
  fn(c);
}

uint32_t CallGuest(X86Context& c, uint32_t function, const uint32_t* args, size_t count) {
  const uint32_t saved[8] = {c.eax, c.ecx, c.edx, c.ebx, c.esp, c.ebp, c.esi, c.edi};
  X86Context* previous = runtime::CurrentContext();
  runtime::SetCurrentContext(&c);
  for (size_t i = count; i-- > 0;) {
    c.esp -= 4;
    memory::Store32(c.esp, args[i]);
  }
  CallIndirect(c, function);
  uint32_t result = c.eax;
  c.eax = saved[0], c.ecx = saved[1], c.edx = saved[2], c.ebx = saved[3];
  c.esp = saved[4], c.ebp = saved[5], c.esi = saved[6], c.edi = saved[7];
  runtime::SetCurrentContext(previous);
  return result;
}

void RunGuest(X86Context& c, uint32_t target) {
  for (;;) {
    try {
      JumpIndirect(c, target);
      return;
    } catch (const X86Resume& resume) {
      c.esp = resume.esp;
      target = resume.address;
    }
  }
}

uint32_t RegisterHostCallback(HostFunction fn, const char* name) {
  uint32_t index = g_callbackCount.fetch_add(1);
  if (index >= kHostCallbackCount / 2) {
    log::Print(log::kError, "dispatch: host callback table full (%s)", name);
    return 0;
  }
  g_callbacks[index] = fn;
  Changed();
  uint32_t address = kHostCallbackBase + 4 * index;
  Side& s = side();
  std::lock_guard lock(s.mutex);
  s.callbackNames[address] = name;
  return address;
}

void SetMissingFunctionNamer(MissingFunctionNamer namer) { g_namer.store(namer); }

}  // namespace dispatch

namespace exports {

void Register(uint32_t ordinal, const char* name, HostFunction fn, uint32_t dataAddress) {
  if (ordinal >= dispatch::kKernelExportCount) return;
  dispatch::g_exports[ordinal] = {name, fn, dataAddress};
}

const Export* Find(uint32_t ordinal) {
  if (ordinal >= dispatch::kKernelExportCount) return nullptr;
  const Export& e = dispatch::g_exports[ordinal];
  return (e.fn || e.dataAddress || e.name) ? &e : nullptr;
}

void SetDataAddress(uint32_t ordinal, uint32_t dataAddress) {
  if (ordinal < dispatch::kKernelExportCount) dispatch::g_exports[ordinal].dataAddress = dataAddress;
}

}  // namespace exports

namespace dispatch {
namespace {

struct VirtualBinding {
  uint32_t vtable, slot;
  HostFunction fn;
  const char* name;
  uint32_t callback = 0;  // host-callback address of fn, made on first use by PlantVirtuals
};
struct OwnedTable {
  uint32_t address;  // of slot 0; the locator word sits just before it
  uint32_t typeLocator;
  std::vector<uint32_t> slots;
};
struct Tables {
  std::mutex mutex;
  std::vector<VirtualBinding> virtuals;
  std::vector<std::pair<uint32_t, HostFunction>> bound;  // address, previous function
  std::vector<OwnedTable> owned;
  uint32_t ownedNext = kOwnedDataBase;
};
Tables& tables() {
  static Tables* t = new Tables;
  return *t;
}

}  // namespace

void RegisterVirtual(uint32_t vtable, uint32_t slot, HostFunction fn, const char* name) {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  t.virtuals.push_back({vtable, slot, fn, name});
}

namespace {

// The routine the program binds at a code address itself (by its entry), when that is not the
// virtual operation `v`: its name, else null. An override there counts by the body it wraps.
const char* OtherRoutineBoundAt(uint32_t address, const VirtualBinding& v) {
  Side& s = side();
  std::lock_guard lock(s.mutex);
  auto name = s.names.find(address);
  if (name == s.names.end()) return nullptr;
  if (std::strcmp(name->second, v.name) == 0 || g_code[address - kCodeBegin] == v.fn) return nullptr;
  if (auto body = s.translated.find(address); body != s.translated.end() && body->second == v.fn) return nullptr;
  return name->second;
}

}  // namespace

// An image slot that names an entry where the program already binds another routine (at that
// entry, or through an earlier slot) is a disagreement between the image and the program: the
// program's binding stays, and the log says so once with both names.
size_t BindVirtuals() {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  size_t count = 0;
  std::unordered_map<uint32_t, const VirtualBinding*> boundBySlot;
  for (const VirtualBinding& v : t.virtuals) {
    uint32_t target = memory::Load32(v.vtable + 4 * v.slot);
    if (!InCode(target)) {
      log::Print(log::kError, "dispatch: slot %u of the table at %08X holds %08X, not code (%s)",
                 v.slot, v.vtable, target, v.name);
      continue;
    }
    const char* other = OtherRoutineBoundAt(target, v);
    if (auto earlier = boundBySlot.find(target); !other && earlier != boundBySlot.end()) {
      if (earlier->second->fn == v.fn || std::strcmp(earlier->second->name, v.name) == 0) {
        ++count;  // the same routine through another class's table
        continue;
      }
      other = earlier->second->name;
    }
    if (other) {
      log::Print(log::kInfo,
                 "dispatch: slot %u of the table at %08X holds %08X, where the program binds %s; %s is "
                 "not bound there",
                 v.slot, v.vtable, target, other, v.name);
      continue;
    }
    boundBySlot.emplace(target, &v);
    t.bound.emplace_back(target, Replace(target, v.fn));
    ++count;
  }
  return count;
}

void UnbindVirtuals() {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  for (auto it = t.bound.rbegin(); it != t.bound.rend(); ++it) Replace(it->first, it->second);
  t.bound.clear();
}

size_t PlantVirtuals(uint32_t vtable) {
  std::vector<std::pair<uint32_t, uint32_t>> writes;  // slot address, callback
  {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    for (VirtualBinding& v : t.virtuals) {
      if (v.vtable != vtable) continue;
      if (!v.callback) v.callback = RegisterHostCallback(v.fn, v.name);
      writes.emplace_back(v.vtable + 4 * v.slot, v.callback);
    }
  }
  for (const auto& [at, callback] : writes) memory::Store32(at, callback);
  return writes.size();
}

OwnedVtable::OwnedVtable(const char* name, std::initializer_list<HostFunction> slots,
                         uint32_t typeLocator) {
  OwnedTable table{0, typeLocator, {}};
  for (HostFunction fn : slots) table.slots.push_back(RegisterHostCallback(fn, name));
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  uint32_t size = 4 * uint32_t(table.slots.size() + 1);
  if (t.ownedNext + size > kOwnedDataEnd) {
    side().conflicts.push_back(std::string("owned virtual tables overflow at ") + name);
    return;
  }
  table.address = t.ownedNext + 4;
  t.ownedNext += (size + 15) & ~15u;
  address_ = table.address;
  t.owned.push_back(std::move(table));
}

void WriteOwnedVtables() {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  for (const OwnedTable& table : t.owned) {
    memory::Commit(table.address - 4, 4 * (table.slots.size() + 1));
    memory::Store32(table.address - 4, table.typeLocator);
    for (size_t i = 0; i < table.slots.size(); ++i)
      memory::Store32(table.address + 4 * uint32_t(i), table.slots[i]);
  }
}

}  // namespace dispatch
