#include "host/runtime/contracts.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <tuple>

namespace contracts {
namespace {

struct Records {
  std::mutex mutex;
  std::vector<Binding> bindings;
  std::vector<CallerView> callers;
  std::vector<HandedEntry> handed;
  std::vector<ImageVtable> vtables;
  std::vector<ImageSlot> slots;
};
Records& records() {
  static Records* r = new Records;
  return *r;
}

// In guest::Reg order.
constexpr const char* kRegNames[] = {"eax", "ecx", "edx", "ebx", "ebp", "esi", "edi", "al", "bl", "cl", "dl"};

const char* RegName(uint8_t r) { return r < std::size(kRegNames) ? kRegNames[r] : "?"; }

const char* ResultName(Result r) {
  switch (r) {
    case Result::None: return "none";
    case Result::Al: return "al";
    case Result::Ax: return "ax";
    case Result::Eax: return "eax";
    case Result::EdxEax: return "edx:eax";
    case Result::St0: return "ST(0)";
    case Result::Xmm0: return "XMM0";
  }
  return "?";
}

bool IsInteger(Result r) { return r >= Result::Al && r <= Result::EdxEax; }

std::string Kept(uint8_t kept) {
  std::string s;
  if (kept & kKeptEax) s += " eax";
  if (kept & kKeptEcx) s += " ecx";
  if (kept & kKeptEdx) s += " edx";
  return s;
}

}  // namespace

std::string Describe(const Contract& c) {
  if (c.raw) return "raw (handles its own registers and stack)";
  std::string s;
  if (c.regCount) {
    s += "registers";
    for (uint8_t i = 0; i < c.regCount; ++i) s += std::string(i ? ", " : " ") + RegName(c.regs[i]);
    s += "; ";
  }
  s += std::to_string(c.stackBytes) + " stack bytes";
  if (c.stackBytes) s += c.calleePops ? " popped by the callee" : " popped by the caller";
  s += std::string("; result ") + ResultName(c.result);
  if (c.kept) s += "; keeps" + Kept(c.kept);
  return s;
}

std::string Mismatch(const Contract& caller, const Contract& callee) {
  if (caller.raw || callee.raw) return {};
  std::string why;
  auto add = [&why](const std::string& text) { why += (why.empty() ? "" : "; ") + text; };
  bool regsDiffer = caller.regCount != callee.regCount;
  for (uint8_t i = 0; !regsDiffer && i < caller.regCount; ++i) regsDiffer = caller.regs[i] != callee.regs[i];
  if (regsDiffer) add("register arguments differ");
  // A caller that pops its own arguments may pass more than the routine reads: the extra words
  // are never looked at and the stack comes back balanced.
  const bool extraArguments = caller.stackBytes > callee.stackBytes && !caller.calleePops && !callee.calleePops;
  if (caller.stackBytes != callee.stackBytes && !extraArguments)
    add(std::to_string(caller.stackBytes) + " stack bytes passed, " + std::to_string(callee.stackBytes) +
        " taken");
  if (caller.calleePops != callee.calleePops && (caller.stackBytes || callee.stackBytes))
    add(caller.calleePops ? "caller expects the callee to pop the arguments"
                          : "callee pops arguments the caller pops too");
  const Result a = caller.result, b = callee.result;
  bool resultOk = a == b;
  if (!resultOk && IsInteger(b)) resultOk = a == Result::None || (IsInteger(a) && a < b);
  if (!resultOk && a == Result::None && b == Result::Xmm0) resultOk = true;  // XMM0 is scratch
  if (!resultOk)
    add(std::string("result read from ") + ResultName(a) + ", left in " + ResultName(b));
  if (uint8_t missing = caller.kept & ~callee.kept) add("caller relies on" + Kept(missing) + " kept");
  return why;
}

void RecordBinding(uint32_t address, const Contract& contract, const char* name, const char* file, int line) {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  r.bindings.push_back({address, 0, 0, contract, name, ShortPath(file), line});
}

void RecordVirtualBinding(uint32_t vtable, uint32_t slot, const Contract& contract, const char* name,
                          const char* file, int line) {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  r.bindings.push_back({0, vtable, slot, contract, name, ShortPath(file), line});
}

void RecordCaller(uint32_t address, const Contract& contract, const char* file) {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  r.callers.push_back({address, contract, ShortPath(file)});
}

std::vector<Binding> Bindings() {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  return r.bindings;
}

std::vector<CallerView> CallerViews() {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  return r.callers;
}

void RecordHandedEntry(uint32_t address, const Contract& contract, const char* use, const char* file, int line) {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  r.handed.push_back({address, contract, use, ShortPath(file), line});
}

std::vector<HandedEntry> HandedEntries() {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  return r.handed;
}

void RecordImageVtable(const ImageVtable& table, const ImageSlot* slots, size_t count) {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  r.vtables.push_back({table.address, table.name, ShortPath(table.file), table.line});
  for (size_t i = 0; i < count; ++i) {
    ImageSlot s = slots[i];
    s.vtable = table.address;
    s.file = r.vtables.back().file;
    s.line = table.line;
    r.slots.push_back(s);
  }
}

std::vector<ImageVtable> ImageVtables() {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  return r.vtables;
}

std::vector<ImageSlot> ImageSlots() {
  Records& r = records();
  std::lock_guard lock(r.mutex);
  std::vector<ImageSlot> out = r.slots;
  for (const Binding& b : r.bindings) {
    if (b.address != 0) continue;
    const bool listed = std::any_of(out.begin(), out.end(), [&b](const ImageSlot& s) {
      return s.vtable == b.vtable && s.slot == b.slot;
    });
    if (!listed) out.push_back({b.vtable, b.slot, 0, b.contract, b.name, b.file, b.line, false});
  }
  std::stable_sort(out.begin(), out.end(), [](const ImageSlot& a, const ImageSlot& b) {
    return std::tie(a.vtable, a.slot) < std::tie(b.vtable, b.slot);
  });
  return out;
}

const char* ShortPath(const char* path) {
  if (std::strncmp(path, "host/", 5) == 0 || std::strncmp(path, "title/", 6) == 0) return path;
  const char* best = nullptr;
  for (const char* top : {"/host/", "/title/", "/bench/", "/fuzz/"}) {
    const char* at = std::strstr(path, top);
    if (at && (!best || at < best)) best = at;
  }
  return best ? best + 1 : path;
}

}  // namespace contracts
