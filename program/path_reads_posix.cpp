/*
 * Finds which bytes of a guest address range other threads touch, by closing its pages and
 * catching the faults. Start installs both signal handlers, marks the pages that hold image values
 * and closes them. An access then faults into OnSegv, which notes the byte, opens the page and
 * single-steps the instruction; the trap that follows lands in OnTrap, which closes the page
 * again. Stop opens the pages, and Reads turns the noted bytes into elements.
 */
#include "program/path_reads_posix.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <atomic>
#include <map>

#include "host/runtime/globals.h"
#include "host/runtime/memory.h"

namespace path_reads {
namespace {

constexpr uint32_t kBegin = guest::kUnlocatedDataBase, kEnd = guest::kUnlocatedDataEnd;
constexpr uint32_t kPages = (kEnd - kBegin) / memory::kPageSize;
constexpr uint64_t kTrapFlag = 0x100;

std::atomic<bool> g_watching{false};
pthread_t g_starter;
std::atomic<uint8_t> g_watched[kPages];           // a page this watch closed
// Offset 130 from kBegin is bit 2 of word 2; atomic because several threads can fault within one
// word at once.
std::atomic<uint64_t> g_read[(kEnd - kBegin) / 64];  // a bit for each byte an access started at
// The pages opened for this thread's instruction (one that runs from a page into the next faults
// on each).
constexpr int kOpenPages = 8;
// Per thread, since the single-step trap arrives on the thread that faulted.
thread_local uint8_t* t_open[kOpenPages];
thread_local int t_opened = 0;
struct sigaction g_previousSegv, g_previousTrap;

uint8_t* PageHost(uint32_t page) { return memory::GuestBase + kBegin + page * memory::kPageSize; }

void Pass(int sig, siginfo_t* info, void* uc, const struct sigaction& previous) {
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(sig, info, uc);
    return;
  }
  if (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN) {
    sigaction(sig, &previous, nullptr);  // let it happen again, as nobody watched
    return;
  }
  previous.sa_handler(sig);
}

void OnSegv(int sig, siginfo_t* info, void* ucv) {
  auto* at = static_cast<uint8_t*>(info->si_addr);
  auto* uc = static_cast<ucontext_t*>(ucv);
  if (at >= memory::GuestBase + kBegin && at < memory::GuestBase + kEnd) {
    const uint32_t offset = uint32_t(at - memory::GuestBase - kBegin);
    const uint32_t page = offset / memory::kPageSize;
    // The marks outlive Stop, so a fault already under way when the watch ends is still handled
    // here and not passed on.
    if (g_watched[page].load()) {
      if (g_watching.load() && !pthread_equal(pthread_self(), g_starter))
        g_read[offset / 64].fetch_or(uint64_t(1) << (offset % 64));
      mprotect(PageHost(page), memory::kPageSize, PROT_READ | PROT_WRITE);
      if (t_opened < kOpenPages) t_open[t_opened++] = PageHost(page);
      // Set in the saved flags, so it takes effect on return: the access runs again, then the CPU
      // raises SIGTRAP.
      uc->uc_mcontext.gregs[REG_EFL] |= kTrapFlag;
      return;
    }
  }
  Pass(sig, info, ucv, g_previousSegv);
}

void OnTrap(int sig, siginfo_t* info, void* ucv) {
  auto* uc = static_cast<ucontext_t*>(ucv);
  // Open pages tell this watch's own step from a trap meant for the previous handler.
  if (t_opened) {
    for (int i = 0; i < t_opened; ++i)
      if (g_watching.load()) mprotect(t_open[i], memory::kPageSize, PROT_NONE);
    t_opened = 0;
    uc->uc_mcontext.gregs[REG_EFL] &= ~kTrapFlag;
    return;
  }
  Pass(sig, info, ucv, g_previousTrap);
}

}  // namespace

void Start() {
  g_starter = pthread_self();
  struct sigaction sa = {};
  sa.sa_sigaction = OnSegv;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, &g_previousSegv);
  sa.sa_sigaction = OnTrap;
  sigaction(SIGTRAP, &sa, &g_previousTrap);
  // With 4096-byte pages, a 0x20-byte value at kBegin + 0xFF0 ends at offset 0x100F and marks
  // pages 0 and 1. A size of 0 would wrap the end.
  for (const guest::DataDeclaration& d : guest::DataDeclarations())
    if (d.kind == guest::DataKind::kImage && guest::IsUnlocatedData(d.address) && d.size)
      for (uint32_t p = (d.address - kBegin) / memory::kPageSize; p <= (d.address + d.size - 1 - kBegin) / memory::kPageSize;
           ++p)
        g_watched[p] = 1;
  // Set before the first page closes, so that page's first fault is already noted.
  g_watching = true;
  for (uint32_t p = 0; p < kPages; ++p)
    if (g_watched[p]) mprotect(PageHost(p), memory::kPageSize, PROT_NONE);
}

void Stop() {
  // Cleared first, so OnTrap leaves open the pages of a step that ends later.
  g_watching = false;
  for (uint32_t p = 0; p < kPages; ++p)
    if (g_watched[p]) mprotect(PageHost(p), memory::kPageSize, PROT_READ | PROT_WRITE);
}

std::vector<Read> Reads() {
  std::map<std::pair<const guest::DataDeclaration*, uint32_t>, Read> found;
  for (uint32_t word = 0; word < (kEnd - kBegin) / 64; ++word)
    for (uint64_t bits = g_read[word].load(); bits; bits &= bits - 1) {
      const uint32_t address = kBegin + word * 64 + uint32_t(__builtin_ctzll(bits));
      guest::ElementAt where;
      if (!guest::FindElement(address, &where)) continue;
      // Several noted bytes of one element share a key and give one entry.
      found.emplace(std::pair{where.declaration, where.element},
                    Read{where.declaration, where.element, where.source, guest::ElementName(*where.declaration, where.element)});
    }
  std::vector<Read> out;
  for (auto& [key, r] : found) out.push_back(r);
  return out;
}

}  // namespace path_reads
