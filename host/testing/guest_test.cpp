/*
 * Gives each guest test a known starting state and undoes its changes afterwards. SetUp prepares
 * memory, log capture, a throwing trap handler and the context; the helpers then hand out scratch
 * memory and put host functions at guest addresses. Fakes and log lines live in file-wide state,
 * because the dispatcher and the log call plain functions that know no fixture, so TearDown must
 * take the hooks out again. The free functions at the end read or fill virtual tables in guest
 * memory.
 */
#include "host/testing/guest_test.h"

#include <cstring>
#include <map>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include "host/runtime/contracts.h"
#include "host/runtime/globals.h"
#include "host/shell/log.h"

namespace testing_guest {
namespace {

// Keyed by guest address and shared by all fixtures. Being a static inside a function, the map is
// built on first use.
std::map<uint32_t, std::function<void(X86Context&)>>& Fakes() {
  static std::map<uint32_t, std::function<void(X86Context&)>> fakes;
  return fakes;
}

// Every installed fake stands in the table as this one function; the dispatcher has set
// eip to the address that was called.
void FakeTrampoline(X86Context& c) {
  // The fixture's trap handler throws, so the call below is not reached with an end iterator.
  auto it = Fakes().find(c.eip);
  if (it == Fakes().end()) runtime::Trap(&c, c.eip, "fake vanished");
  it->second(c);
}

// Page 0 is read-only for the host as well; a test lifts that only while it writes there.
void SetLowPageWritable(bool writable) {
#ifdef _WIN32
  DWORD previous = 0;
  const BOOL ok = VirtualProtect(memory::GuestBase, memory::kPageSize, writable ? PAGE_READWRITE : PAGE_READONLY,
                                 &previous);
#else
  const bool ok = mprotect(memory::GuestBase, memory::kPageSize, writable ? PROT_READ | PROT_WRITE : PROT_READ) == 0;
#endif
  if (!ok) ADD_FAILURE() << "cannot change the protection of guest page 0";
}

// Guards g_log, which the log sink appends to and the fixture clears and reads.
std::mutex g_logMutex;
std::vector<std::string> g_log;
void CaptureLog(const std::string& line) {
  std::lock_guard lock(g_logMutex);
  g_log.push_back(line);
}

}  // namespace

void GuestTest::SetUp() {
  ASSERT_TRUE(memory::Reserve());
  // The reset comes before the owned tables and data are written, since it covers the whole guest
  // memory and would wipe them. The scratch pointer can restart at its base for the same reason.
  memory::Reset(0, memory::kGuestSize);
  {
    std::lock_guard lock(g_logMutex);
    g_log.clear();
  }
  log::SetQuietStderr(true);
  log::SetSink(CaptureLog);
  // Throwing turns a trap into something a test can catch, as EXPECT_GUEST_TRAP and SlotReaches
  // do, and unwinds out of the guest routine.
  runtime::SetTrapHandler([](const runtime::TrapInfo& info) { throw runtime::GuestTrapped(info); });
  dispatch::WriteOwnedVtables();
  guest::WriteUnlocatedData();
  c = X86Context{};
  c.esp = kStackTop;
  runtime::SetCurrentContext(&c);
  scratch_ = kScratchBase;
}

void GuestTest::TearDown() {
  if (lowMemoryPlanted_) {
    SetLowPageWritable(true);
    std::memset(memory::Host(0), 0, memory::kPageSize);
    SetLowPageWritable(false);
    lowMemoryPlanted_ = false;
  }
  // Newest first matters when an address was replaced twice: the later entry holds the trampoline
  // and the earlier one the original function, so the original is put back last. The fakes are
  // cleared only after the trampoline has left the table.
  for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) dispatch::Replace(it->first, it->second);
  replaced_.clear();
  dispatch::UnbindVirtuals();
  Fakes().clear();
  runtime::SetTrapHandler(nullptr);
  // The current context points at a member of this fixture and must not outlive it.
  runtime::SetCurrentContext(nullptr);
  log::SetSink(nullptr);
  log::SetQuietStderr(false);
  // Stderr was kept quiet during the test, so the captured lines are printed only when they help
  // to explain a failure.
  if (HasFailure()) {
    std::lock_guard lock(g_logMutex);
    for (const std::string& line : g_log) std::fputs(line.c_str(), stderr);
  }
}

uint32_t GuestTest::Alloc(uint32_t size, uint32_t align) {
  // Rounds up with a mask, so align must be a power of two: 0x01000005 with 16 becomes 0x01000010.
  uint32_t at = (scratch_ + align - 1) & ~(align - 1);
  // The sum is 64-bit, so a huge size cannot wrap past the limit. On failure the result is 0 and
  // scratch_ stays where it was.
  if (at + uint64_t(size) > kScratchEnd) {
    ADD_FAILURE() << "test scratch memory exhausted";
    return 0;
  }
  scratch_ = at + size;
  return at;
}

uint32_t GuestTest::AllocString(const std::string& text) {
  uint32_t at = Alloc(uint32_t(text.size() + 1), 4);
  PlantString(at, text);
  return at;
}

void GuestTest::PlantBytes(uint32_t address, const std::vector<uint8_t>& bytes) {
  memory::CopyToGuest(address, bytes.data(), bytes.size());
}

void GuestTest::PlantLowMemory(uint32_t address, const std::vector<uint8_t>& bytes) {
  // Bytes may end exactly at the page's end. The protection change covers page 0 alone, so a
  // longer write would run into memory it does not open.
  if (uint64_t(address) + bytes.size() > memory::kPageSize) {
    ADD_FAILURE() << "PlantLowMemory reaches beyond page 0";
    return;
  }
  SetLowPageWritable(true);
  std::memcpy(memory::Host(address), bytes.data(), bytes.size());
  SetLowPageWritable(false);
  // Tells TearDown to clear the page.
  lowMemoryPlanted_ = true;
}

void GuestTest::PlantLowF32(uint32_t address, float v) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &v, 4);
  PlantLowMemory(address, bytes);
}

void GuestTest::PlantString(uint32_t address, const std::string& text) {
  memory::CopyToGuest(address, text.c_str(), text.size() + 1);
}

uint32_t GuestTest::MakeVtable(std::initializer_list<uint32_t> slots) {
  uint32_t table = Alloc(uint32_t(4 * slots.size()), 4);
  uint32_t at = table;
  for (uint32_t slot : slots) {
    memory::Store32(at, slot);
    at += 4;
  }
  return table;
}

void GuestTest::InstallRaw(uint32_t address, std::function<void(X86Context&)> fn) {
  // The fake is stored before the table entry changes, so the trampoline can find it from the
  // first call. Replace returns the function that stood there, which is kept for TearDown.
  Fakes()[address] = std::move(fn);
  replaced_.emplace_back(address, dispatch::Replace(address, FakeTrampoline));
}

int* GuestTest::CountCalls(uint32_t address) {
  // Each counter has its own allocation, so the returned pointer stays valid when the vector
  // grows, until the fixture is destroyed.
  counters_.push_back(std::make_unique<int>(0));
  int* counter = counters_.back().get();
  InstallRaw(address, [counter](X86Context& c) {
    ++*counter;
    // Pops the return address as a plain return does. Arguments stay on the stack, so this fits
    // routines that take none there or whose caller removes them.
    c.esp += 4;
  });
  return counter;
}

bool GuestTest::SlotReaches(HostFunction slot, uint32_t entry) {
  if (slot == nullptr) return false;
  const HostFunction bound = dispatch::FindFunction(entry);
  if (slot == bound) return true;
  bool reached = false;
  // The earlier fake is looked up and copied first, because InstallRaw overwrites the entry with
  // the probe.
  const auto earlier = Fakes().find(entry);
  const bool hadFake = earlier != Fakes().end();
  const std::function<void(X86Context&)> previous = hadFake ? earlier->second : nullptr;
  InstallRaw(entry, [&reached](X86Context&) { reached = true; });
  const X86Context saved = c;
  try {
    // Leaves 64 bytes between the slot's stack pointer and the test's own stack data.
    c.esp -= 64;
    slot(c);
  } catch (const runtime::GuestTrapped&) {
  }
  c = saved;
  // The probe refers to a local variable and must be gone before returning. If a fake stood here,
  // bound is the trampoline, so its function goes back into the map as well.
  dispatch::Replace(entry, bound);
  if (hadFake)
    Fakes()[entry] = previous;
  else
    Fakes().erase(entry);
  return reached;
}

std::vector<std::string> GuestTest::LogLines() const {
  std::lock_guard lock(g_logMutex);
  return g_log;
}

bool GuestTest::LogContains(const std::string& text) const {
  std::lock_guard lock(g_logMutex);
  for (const std::string& line : g_log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::vector<OwnedTableImage> OwnedTables() {
  // The tables follow one another from the region's start, each a type locator word and its
  // slots (host-callback addresses), the next starting at the following 16-byte boundary.
  std::vector<OwnedTableImage> tables;
  uint32_t at = dispatch::kOwnedDataBase;
  // A table needs at least its locator and one slot, 8 bytes. The walk ends at the first position
  // whose slot 0 is no callback address.
  while (at + 8 <= dispatch::kOwnedDataEnd && dispatch::detail::InCallbackTable(memory::Load32(at + 4))) {
    const char* name = dispatch::FunctionName(memory::Load32(at + 4));
    OwnedTableImage t{at + 4, name ? name : "", {}};
    uint32_t slot = at + 4;
    for (; slot < dispatch::kOwnedDataEnd && dispatch::detail::InCallbackTable(memory::Load32(slot)); slot += 4)
      t.slots.push_back(dispatch::FindFunction(memory::Load32(slot)));
    tables.push_back(std::move(t));
    // With a table at offset 0, four slots end at 0x14 and the next table starts at 0x20; three
    // slots end at 0x10, which is already a boundary.
    at = (slot + 15) & ~15u;
  }
  return tables;
}

namespace {
void SlotTargetWithoutFake(X86Context& c) { runtime::Trap(&c, c.eip, "a planted slot target ran without a fake"); }
}  // namespace

std::vector<uint32_t> PlantSlotTargets(uint32_t table, uint32_t count) {
  // Made once and kept: host callbacks are never taken back.
  static std::vector<uint32_t> targets;
  while (targets.size() < count) targets.push_back(dispatch::RegisterHostCallback(&SlotTargetWithoutFake, "slot target"));
  // Targets are only added when a call asks for more than before, so asking for 3 and then 5
  // registers two more and keeps the first three addresses.
  std::vector<uint32_t> planted(targets.begin(), targets.begin() + count);
  for (uint32_t n = 0; n < count; ++n) memory::Store32(table + 4 * n, planted[n]);
  return planted;
}

std::map<uint32_t, uint32_t> DeclaredSlots(uint32_t table) {
  std::map<uint32_t, uint32_t> slots;
  for (const contracts::ImageSlot& s : contracts::ImageSlots())
    if (s.vtable == table && s.declared) slots[s.slot] = s.entry;
  return slots;
}

void PlantDeclaredEntries(uint32_t table) {
  // An entry of 0 has no address to write, so that slot keeps its present content.
  for (const auto& [slot, entry] : DeclaredSlots(table))
    if (entry) memory::Store32(table + 4 * slot, entry);
}

const OwnedTableImage* OwnedTableNamed(const std::vector<OwnedTableImage>& tables, const std::string& name) {
  const OwnedTableImage* found = nullptr;
  int count = 0;
  for (const OwnedTableImage& t : tables)
    if (t.name == name) {
      found = &t;
      ++count;
    }
  // A missing or repeated name is a non-fatal failure and gives null, which the caller has to
  // handle. Otherwise the pointer leads into tables and is valid only as long as that vector is.
  EXPECT_EQ(count, 1) << "owned tables named " << name;
  return count == 1 ? found : nullptr;
}

}  // namespace testing_guest
