#pragma once
// The C runtime's text routines as the core services use them, over guest memory.
//
// The title's own C runtime does the same work in guest code; these are pure functions of
// the bytes they read, so the core routines run them directly. Everything that lands in a
// host buffer or in a fixed-size guest buffer has an explicit bound.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <span>
#include <string>

#include "host/runtime/memory.h"

namespace core {

// Longest text the host side ever copies out of guest memory in one piece.
inline constexpr size_t kMaxGuestText = 4096;

// tolower of the C locale: only A..Z change.
inline uint8_t ToLower(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') ? uint8_t(ch + 32) : ch; }

uint32_t GuestStrlen(uint32_t text);
// strcmp / strncmp / _stricmp: bytes compared unsigned; the result is -1, 0 or 1.
int GuestStrcmp(uint32_t a, uint32_t b);
int GuestStrncmp(uint32_t a, uint32_t b, uint32_t n);
int GuestStricmp(uint32_t a, uint32_t b);
// strcmp of a guest text with a host text.
int GuestStrcmpHost(uint32_t a, const std::string& b);

// The text at an address, at most kMaxGuestText bytes.
inline std::string GuestText(uint32_t text) { return memory::ReadGuestCString(text, kMaxGuestText); }

int32_t GuestAtoi(uint32_t text);
double GuestAtof(uint32_t text);

// sprintf with a format text of the title: the arguments are the 32-bit words the title
// pushes after the format (a double takes two). %s reads a guest text.
std::string FormatGuest(uint32_t format, std::span<const uint32_t> words);
std::string FormatGuest(uint32_t format, std::initializer_list<uint32_t> words);
// The same formatting with a host format text (tests, and formats built in code).
std::string FormatText(const std::string& format, std::span<const uint32_t> words);

// sscanf of a guest text with a guest format; conversions %f %e %g (stored as floats), %d
// %i (32-bit integers) and %u %x; each stores through the next destination address.
// Returns the number of conversions stored.
int ScanGuest(uint32_t text, uint32_t format, std::initializer_list<uint32_t> destinations);

// Two 32-bit stack words carrying a double, as varargs pass it.
inline std::pair<uint32_t, uint32_t> DoubleWords(double v) {
  uint64_t bits;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, 8);
  return {uint32_t(bits), uint32_t(bits >> 32)};
}

}  // namespace core
