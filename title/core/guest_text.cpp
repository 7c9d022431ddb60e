#include "title/core/guest_text.h"

#include <vector>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/trap.h"
#include "title/libs/entries.h"

namespace core {
namespace {

using guest::Cdecl;

// The guest context these routines run on: the calling thread's.
X86Context& Guest() {
  X86Context* c = runtime::CurrentContext();
  if (!c) runtime::Trap(nullptr, 0, "C runtime text routine called outside guest code");
  return *c;
}

}  // namespace

uint8_t ToLower(uint8_t ch) { return uint8_t(crt::kTolower(Guest(), ch)); }

uint32_t GuestStrlen(uint32_t text) { return libs::kStrlen(Guest(), text); }
int GuestStrcmp(uint32_t a, uint32_t b) { return crt::kStrcmp(Guest(), a, b); }
int GuestStrncmp(uint32_t a, uint32_t b, uint32_t n) { return crt::kStrncmp(Guest(), a, b, n); }
int GuestStricmp(uint32_t a, uint32_t b) { return crt::kStricmp(Guest(), a, b); }

int GuestStrcmpHost(uint32_t a, const std::string& b) {
  for (uint32_t i = 0;; ++i) {
    uint8_t x = memory::Load8(a + i);
    uint8_t y = i < b.size() ? uint8_t(b[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int32_t GuestAtoi(uint32_t text) { return crt::kAtoi(Guest(), text); }
double GuestAtof(uint32_t text) { return crt::kAtof(Guest(), text); }

std::string FormatGuest(uint32_t format, std::span<const uint32_t> words) {
  // snprintf into a buffer of the guest frame: the bound keeps a long text from running over
  // the frame.
  X86Context& c = Guest();
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kMaxGuestText);
  std::vector<uint32_t> args = {buffer, uint32_t(kMaxGuestText), format};
  args.insert(args.end(), words.begin(), words.end());
  dispatch::CallGuest(c, libs::kSnprintfAt, args.data(), args.size());
  return memory::ReadGuestCString(buffer, kMaxGuestText - 1);
}

std::string FormatGuest(uint32_t format, std::initializer_list<uint32_t> words) {
  return FormatGuest(format, std::span<const uint32_t>(words.begin(), words.size()));
}

int ScanGuest(uint32_t text, uint32_t format, std::initializer_list<uint32_t> destinations) {
  std::vector<uint32_t> args = {text, format};
  args.insert(args.end(), destinations.begin(), destinations.end());
  return int32_t(dispatch::CallGuest(Guest(), libs::kSscanfAt, args.data(), args.size()));
}

}  // namespace core
