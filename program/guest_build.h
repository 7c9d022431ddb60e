#pragma once
// The compilers that write a disc's reading code for the console's processor, and their builds:
// each C file of compiled/ is built by every one of them.

#include <cstdint>
#include <string>

namespace disc {

enum class GuestCompiler : uint8_t { kClang, kGcc };

// The processor a build writes code for: the i686 (floats on the x87 stack) or the console's
// Pentium III (floats in SSE registers, doubles on the x87 stack).
enum class GuestProcessor : uint8_t { kI686, kPentium3 };

// A compiler, its level (the letter of its -O option: '1', '2', 's' or '3'), the processor and
// whether the code keeps a frame pointer.
struct GuestBuild {
  GuestCompiler compiler = GuestCompiler::kClang;
  char level = '2';
  GuestProcessor processor = GuestProcessor::kI686;
  bool framePointer = false;
  friend bool operator==(const GuestBuild&, const GuestBuild&) = default;
};

// Every build of the objects (cmake/compiled_objects.cmake builds the same): clang-14
// (i686-pc-windows-msvc) at -O1, -O2, -Os and -O3 and the MinGW-w64 GCC 12 for i686 at -O1, -O2 and
// -Os; then clang at -O2, GCC at -O2 and clang at -Os for the Pentium III, clang and GCC at -O2 with
// a frame pointer, and GCC at -O3.
inline constexpr GuestBuild kGuestBuilds[] = {
    {GuestCompiler::kClang, '1'},
    {GuestCompiler::kClang, '2'},
    {GuestCompiler::kClang, 's'},
    {GuestCompiler::kClang, '3'},
    {GuestCompiler::kGcc, '1'},
    {GuestCompiler::kGcc, '2'},
    {GuestCompiler::kGcc, 's'},
    {GuestCompiler::kClang, '2', GuestProcessor::kPentium3},
    {GuestCompiler::kGcc, '2', GuestProcessor::kPentium3},
    {GuestCompiler::kClang, 's', GuestProcessor::kPentium3},
    {GuestCompiler::kClang, '2', GuestProcessor::kI686, true},
    {GuestCompiler::kGcc, '2', GuestProcessor::kI686, true},
    {GuestCompiler::kGcc, '3'}};

// Whether a build's code carries the stack cookies of an MSVC-style driver (a cookie word read
// at the routine's start, xor-ed with the frame and handed to the C runtime's check in ecx before
// the epilogue): clang's Pentium III builds, as the console's compiler writes them.
constexpr bool CarriesStackCookies(const GuestBuild& build) {
  return build.compiler == GuestCompiler::kClang && build.processor == GuestProcessor::kPentium3;
}

// "clang" or "gcc", as HVN_DISC_COMPILER names it.
const char* CompilerName(GuestCompiler compiler);
// "i686", "pentium3", "i686-frame-pointer", as HVN_DISC_TARGET names a build's processor and
// frame pointer.
std::string TargetName(const GuestBuild& build);
// "clang -O2", "gcc -Os", "clang -O2 pentium3", "gcc -O2 frame pointer".
std::string BuildName(const GuestBuild& build);
// The build a compiler's name, a level name and a target name ("gcc", "s", "i686") give, or false
// when no build is compiled so (a compiler of another name, a level of neither, GCC at -O1 for the
// Pentium III, ...).
bool ParseBuild(const std::string& compiler, const std::string& level, const std::string& target, GuestBuild* out);
// The builds of a compiler, by level and target, for a line that says what may be chosen
// ("1, 2, s or 3 at i686; 2 at i686-frame-pointer; 2 or s at pentium3").
std::string BuildsOf(GuestCompiler compiler);

}  // namespace disc
