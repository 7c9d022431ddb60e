/*
 * Stops a guest run that cannot go on, and holds what the report of the stop needs. Both Trap
 * overloads format, log and dump through TrapV, which ends in HandOver; StopUnseen flushes the log
 * and goes to HandOver directly. The first damaged-file note travels in each TrapInfo and is read
 * without a lock, while the handler and the damaged item addresses have a mutex each. The division
 * helpers trap before the host would divide by zero or overflow.
 */
#include "host/runtime/trap.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace runtime {
namespace {

std::mutex g_handlerMutex;
TrapHandler& Handler() {
  static TrapHandler* handler = new TrapHandler;
  return *handler;
}

// One per host thread, so a fault handler, which runs on the faulting thread, gets the registers
// of the guest code that faulted.
thread_local X86Context* t_context = nullptr;

// Set once per run (a trap may read it from a fault handler, so it takes no lock).
std::atomic<const std::string*> g_damagedFiles{nullptr};

void DumpRegisters(const X86Context& c) {
  log::Print(log::kError, "  eax=%08X ebx=%08X ecx=%08X edx=%08X esi=%08X edi=%08X", c.eax, c.ebx,
             c.ecx, c.edx, c.esi, c.edi);
  log::Print(log::kError, "  esp=%08X ebp=%08X eip=%08X efl=%08X fpu top=%u cw=%04X", c.esp, c.ebp,
             c.eip, c.eflags, c.fpuTop, c.fpuControl);
  if (!memory::GuestBase) return;
  for (uint32_t row = 0; row < 4; ++row) {
    uint32_t at = c.esp + row * 16;
    // esp may itself be what went wrong, so the first row outside guest memory ends the dump.
    if (!memory::Fits(at, 16)) break;
    log::Print(log::kError, "  [%08X] %08X %08X %08X %08X", at, memory::Load32(at),
               memory::Load32(at + 4), memory::Load32(at + 8), memory::Load32(at + 12));
  }
}

void BreakIfDebugged() {
#ifdef _WIN32
  // Without a debugger attached the breakpoint would be an unhandled exception and end the process
  // before the trap handler ran.
  if (IsDebuggerPresent()) DebugBreak();
#endif
}

}  // namespace

void NoteDamagedFiles(const std::string& what) {
  if (what.empty() || g_damagedFiles.load() != nullptr) return;
  const std::string* note = new std::string(what);
  const std::string* none = nullptr;
  // When two threads note at once, the exchange keeps one string and the loser deletes its own
  // copy.
  if (!g_damagedFiles.compare_exchange_strong(none, note)) delete note;
}

std::string DamagedFiles() {
  const std::string* note = g_damagedFiles.load();
  return note != nullptr ? *note : std::string();
}

struct DamagedItems {
  std::mutex mutex;
  std::set<uint32_t> addresses;
};
DamagedItems& TheDamagedItems() {
  static auto* items = new DamagedItems;  // never destroyed: a guest thread may note one during exit
  return *items;
}

void ForgetDamagedFiles() {
  // Frees the string DamagedFiles copies from, so no other thread may be trapping or reading the
  // note at this point.
  delete g_damagedFiles.exchange(nullptr);
  DamagedItems& items = TheDamagedItems();
  std::lock_guard lock(items.mutex);
  items.addresses.clear();
}

void NoteDamagedItemAt(uint32_t address) {
  DamagedItems& items = TheDamagedItems();
  std::lock_guard lock(items.mutex);
  items.addresses.insert(address);
}

bool DamagedItemAt(uint32_t address) {
  DamagedItems& items = TheDamagedItems();
  std::lock_guard lock(items.mutex);
  return items.addresses.count(address) != 0;
}

X86Context* CurrentContext() { return t_context; }
void SetCurrentContext(X86Context* context) { t_context = context; }

void SetTrapHandler(TrapHandler handler) {
  std::lock_guard lock(g_handlerMutex);
  Handler() = std::move(handler);
}

namespace {

// The handler is copied under the lock and called outside it, so it may throw, trap again or
// install another handler without blocking on the mutex. If it is empty or returns, the process
// still ends here. _Exit runs no static destructors and need not flush open streams, hence the
// fflush before it.
[[noreturn]] void HandOver(const TrapInfo& info) {
  TrapHandler handler;
  {
    std::lock_guard lock(g_handlerMutex);
    handler = Handler();
  }
  if (handler) handler(info);
  std::fflush(nullptr);
  std::_Exit(kTrapExitCode);
}

[[noreturn]] void TrapV(X86Context* context, TrapCause cause, uint32_t address, const char* format, va_list args) {
  char text[1024];
  // A message longer than 1023 characters is cut, not refused.
  std::vsnprintf(text, sizeof text, format, args);

  TrapInfo info{address, text, cause, DamagedFiles()};
  log::Print(log::kError, "guest trap at %08X: %s", address, text);
  if (context) DumpRegisters(*context);
  // What of the game's data the run took from the program rather than the disc: the likeliest
  // cause of a stop on a disc the program does not know.
  guest::NameStandInsOnTheWay();
  // The lines must be written out before the debugger stops the process or the handler ends it.
  log::Flush();
  BreakIfDebugged();

  HandOver(info);
}

}  // namespace

void StopUnseen(uint32_t address, const std::string& what) {
  log::Flush();
  HandOver(TrapInfo{address, what, TrapCause::kUnseenStop, DamagedFiles()});
}

void Trap(X86Context* context, uint32_t address, const char* format, ...) {
  va_list args;
  va_start(args, format);
  TrapV(context, TrapCause::kOther, address, format, args);
}

void Trap(X86Context* context, TrapCause cause, uint32_t address, const char* format, ...) {
  va_list args;
  va_start(args, format);
  TrapV(context, cause, address, format, args);
}

int32_t DivideSigned(X86Context& c, int32_t dividend, int32_t divisor) {
  // INT32_MIN / -1 would be 2147483648, one more than an int32_t holds.
  if (divisor == 0 || (divisor == -1 && dividend == INT32_MIN)) Trap(&c, c.eip, "divide error");
  return dividend / divisor;
}
int32_t RemainderSigned(X86Context& c, int32_t dividend, int32_t divisor) {
  // The remainder of INT32_MIN by -1 would be 0, but idiv computes the quotient along with it and
  // faults, so the same test applies.
  if (divisor == 0 || (divisor == -1 && dividend == INT32_MIN)) Trap(&c, c.eip, "divide error");
  return dividend % divisor;
}
uint32_t DivideUnsigned(X86Context& c, uint32_t dividend, uint32_t divisor) {
  // A 32-bit unsigned quotient is at most the dividend, so zero is the only divisor to catch.
  if (divisor == 0) Trap(&c, c.eip, "divide error");
  return dividend / divisor;
}
uint32_t RemainderUnsigned(X86Context& c, uint32_t dividend, uint32_t divisor) {
  if (divisor == 0) Trap(&c, c.eip, "divide error");
  return dividend % divisor;
}

}  // namespace runtime
