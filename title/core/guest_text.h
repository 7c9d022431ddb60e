#pragma once
// The C runtime's text routines as the core services use them, over guest memory.
//
// Each goes to the title's C runtime at its entry (title/libs), so the core has no text
// routine of its own and any host override of an entry is honoured; they run on the guest
// context of the calling thread. Everything that lands in a host buffer or in a fixed-size
// guest buffer has an explicit bound.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "host/runtime/memory.h"

namespace core {

// Longest text the host side ever copies out of guest memory in one piece, and the room a
// formatted text gets.
inline constexpr size_t kMaxGuestText = 4096;

// tolower.
uint8_t ToLower(uint8_t ch);

// strlen, strcmp, strncmp and _stricmp: only the sign of a comparison's result means
// anything.
uint32_t GuestStrlen(uint32_t text);
int GuestStrcmp(uint32_t a, uint32_t b);
int GuestStrncmp(uint32_t a, uint32_t b, uint32_t n);
int GuestStricmp(uint32_t a, uint32_t b);
// strcmp of a guest text with a host text.
int GuestStrcmpHost(uint32_t a, const std::string& b);

// The text at an address, at most kMaxGuestText bytes.
inline std::string GuestText(uint32_t text) { return memory::ReadGuestCString(text, kMaxGuestText); }

// atoi and atof.
int32_t GuestAtoi(uint32_t text);
double GuestAtof(uint32_t text);

// The C runtime's formatting of a format text of the title: the arguments are the 32-bit
// words the title pushes after the format (a double takes two). The result is cut at
// kMaxGuestText - 1 characters.
std::string FormatGuest(uint32_t format, std::span<const uint32_t> words);
std::string FormatGuest(uint32_t format, std::initializer_list<uint32_t> words);

// sscanf of a guest text with a guest format, storing through the destination addresses.
// Returns what sscanf returns.
int ScanGuest(uint32_t text, uint32_t format, std::initializer_list<uint32_t> destinations);

// Two 32-bit stack words carrying a double, as varargs pass it.
inline std::pair<uint32_t, uint32_t> DoubleWords(double v) {
  uint64_t bits;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, 8);
  return {uint32_t(bits), uint32_t(bits >> 32)};
}

}  // namespace core
