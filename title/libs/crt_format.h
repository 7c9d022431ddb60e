#pragma once
// The C runtime's formatted output and input over guest memory. Variable arguments are
// read from the guest stack as the title pushed them: 32-bit words for integers, characters
// and pointers, 64-bit doubles for every floating-point conversion, 64-bit integers with
// the "ll" and "I64" sizes. Texts named by %s are read from guest memory.
//
// Output goes straight into guest memory as the title asks; host-side, each conversion is
// built in a fixed, bounded buffer. The bounded forms (snprintf, vsnprintf) follow the
// console library: when the text does not fit, count characters are written, no terminator,
// and the result is -1; a text of exactly count characters is written without terminator.

#include <cstdint>
#include <optional>
#include <string>

#include "host/runtime/context.h"

namespace crt {

// Guest entry points (cdecl, variable arguments): result in eax.
void Sprintf(X86Context& c);    // (buffer, format, ...)
void Snprintf(X86Context& c);   // (buffer, count, format, ...)
void Vsprintf(X86Context& c);   // (buffer, format, argument pointer)
void Vsnprintf(X86Context& c);  // (buffer, count, format, argument pointer)
void Sscanf(X86Context& c);     // (text, format, ...)

// Formats the guest format text with the arguments at guest address `arguments` into guest
// memory at destination (bounded by capacity when given, as snprintf). Returns the result the
// library call gives.
int32_t FormatIntoGuest(X86Context& c, uint32_t destination, std::optional<uint32_t> capacity,
                        uint32_t format, uint32_t arguments);
// The same text as a host string, at most limit characters (for host callers and checks).
std::string FormatToString(X86Context& c, uint32_t format, uint32_t arguments, size_t limit = 4096);

// Reads the guest text with the guest format, storing through the guest pointers at
// `arguments`. Returns the number of fields stored, or -1 when the text ends before the
// first conversion.
int32_t ScanGuest(X86Context& c, uint32_t text, uint32_t format, uint32_t arguments);

}  // namespace crt
