#pragma once
// The C runtime's string routines over guest memory: 8-bit texts ending in a zero byte,
// 16-bit wide texts ending in a zero unit. Character classes are the C locale's.
// Comparisons answer -1, 0 or 1, except the case-insensitive ones, which answer the
// difference of the first differing lower-cased characters.

#include <cstdint>
#include <string>

#include "host/runtime/context.h"

namespace crt {

uint32_t Strlen(X86Context& c, uint32_t text);
uint32_t Wcslen(X86Context& c, uint32_t text);
uint32_t Strcpy(X86Context& c, uint32_t destination, uint32_t source);
uint32_t Strncpy(X86Context& c, uint32_t destination, uint32_t source, uint32_t count);
uint32_t Strcat(X86Context& c, uint32_t destination, uint32_t source);
uint32_t Strncat(X86Context& c, uint32_t destination, uint32_t source, uint32_t count);
int32_t Strcmp(const X86Context& c, uint32_t a, uint32_t b);
int32_t Strncmp(const X86Context& c, uint32_t a, uint32_t b, uint32_t count);
int32_t Stricmp(const X86Context& c, uint32_t a, uint32_t b);
int32_t Strnicmp(const X86Context& c, uint32_t a, uint32_t b, uint32_t count);
uint32_t Strchr(const X86Context& c, uint32_t text, int32_t character);
uint32_t Strrchr(const X86Context& c, uint32_t text, int32_t character);
uint32_t Strstr(X86Context& c, uint32_t text, uint32_t pattern);
inline int32_t Tolower(int32_t character) { return character >= 'A' && character <= 'Z' ? character + 32 : character; }
int32_t Toupper(int32_t character);
// Nonzero (the runtime's digit class bit) for '0'..'9'.
inline constexpr int32_t kDigitClass = 4;
int32_t Isdigit(int32_t character);
int32_t Atoi(const X86Context& c, uint32_t text);
double Atof(X86Context& c, uint32_t text);
uint32_t Itoa(X86Context& c, int32_t value, uint32_t buffer, int32_t radix);

// The text at address as a host string, up to its zero byte and at most limit characters;
// traps when the text runs to the end of guest memory.
std::string ReadText(X86Context& c, uint32_t text, size_t limit);
// Longer number texts than this are read only this far (no number of the title comes near).
inline constexpr size_t kNumberTextLimit = 512;
// The longest prefix of text that reads as a decimal floating-point number after optional
// white space (sign, digits, point, exponent; no hexadecimal forms, infinities or NaNs),
// and its value; 0 characters and 0.0 when none does.
struct ParsedNumber {
  double value = 0;
  size_t length = 0;
};
ParsedNumber ParseDecimal(const char* text, size_t available);

}  // namespace crt
