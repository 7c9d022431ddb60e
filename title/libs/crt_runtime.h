#pragma once
// The rest of the C runtime that the title calls: the exit list, sorting, its own random
// numbers, the compiler's array construction and destruction, the library's lock set-up
// and stack checks, and the allocation-failure handler.

#include <cstdint>
#include <vector>

#include "host/runtime/context.h"

namespace crt {

// Appends an exit routine (0 on success, -1 when the list cannot grow). The list is kept
// but never run: the title leaves through the firmware, not through the library's exit.
int32_t Atexit(uint32_t routine);
std::vector<uint32_t> ExitList();
void ResetExitListForTests();

// Sorts count elements of width bytes at base with the guest comparator (cdecl, two element
// addresses, result negative, zero or positive). The comparator only ever sees addresses of
// elements in their places before the sort; elements that compare equal keep their order.
void Qsort(X86Context& c, uint32_t base, uint32_t count, uint32_t width, uint32_t compare);

// The library's generator, one state per thread, seeded 1: state = state * 214013 + 2531011,
// result bits 16..30 of the new state.
int32_t Rand();
void Srand(uint32_t seed);

// Runs the element constructor (a method with the element in ecx, nothing else) on count
// elements of size bytes from the first upwards; the destructor iterator from the last down.
void VectorConstructorIterator(X86Context& c, uint32_t first, uint32_t size, int32_t count,
                               uint32_t constructor);
void VectorDestructorIterator(X86Context& c, uint32_t first, uint32_t size, int32_t count,
                              uint32_t destructor);

// The library's lock guard (a static object of the image). Our library keeps its state
// behind host locks, so there is nothing to set up; the object is returned as constructors do.
uint32_t InitLibraryLocks(uint32_t self);
void ReleaseLibraryLocks(uint32_t self);

// Stack cookie check (cookie in ecx): translated frames keep their own layout, and every
// host copy into a guest frame is bounded, so the check has nothing to find.
void CheckStackCookie(uint32_t cookie);
// Stack probe: lowers esp by eax bytes past the return, touching each page on the way so
// that a guest stack overflow faults at its guard page.
void StackProbe(X86Context& c);

// Installs the allocation-failure handler and returns the previous one.
uint32_t SetNewHandler(uint32_t handler);

}  // namespace crt
