#pragma once
// The compilers that write a disc's reading code for the console's processor, and their
// optimisation levels: each C file of compiled/ is built by every one of them.

#include <cstdint>
#include <string>

namespace disc {

enum class GuestCompiler : uint8_t { kClang, kGcc };

// A compiler and its level, the letter of its -O option ('1', '2', 's' or '3').
struct GuestBuild {
  GuestCompiler compiler = GuestCompiler::kClang;
  char level = '2';
  friend bool operator==(const GuestBuild&, const GuestBuild&) = default;
};

// Every build of the objects: clang-14 (i686-pc-windows-msvc) at -O1, -O2, -Os and -O3, and the
// MinGW-w64 GCC 12 for i686 at -O1, -O2 and -Os (cmake/compiled_objects.cmake builds the same).
inline constexpr GuestBuild kGuestBuilds[] = {
    {GuestCompiler::kClang, '1'}, {GuestCompiler::kClang, '2'}, {GuestCompiler::kClang, 's'},
    {GuestCompiler::kClang, '3'}, {GuestCompiler::kGcc, '1'},   {GuestCompiler::kGcc, '2'},
    {GuestCompiler::kGcc, 's'}};

// "clang" or "gcc", as HVN_DISC_COMPILER names it.
const char* CompilerName(GuestCompiler compiler);
// "clang -O2", "gcc -Os".
std::string BuildName(const GuestBuild& build);
// The build a compiler's name and a level name ("gcc", "s"), or false when no build is compiled so
// (a compiler of another name, a level of neither, GCC at -O3).
bool ParseBuild(const std::string& compiler, const std::string& level, GuestBuild* out);

}  // namespace disc
