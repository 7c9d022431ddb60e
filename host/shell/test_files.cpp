/*
 * Supplies the process id that keeps the scratch folders of concurrent test processes apart and,
 * on Windows, sets up a program in a folder together with the libraries it loads from there.
 */
#include "host/shell/test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace shell_test {

long ScratchFolder::Pid() {
#ifdef _WIN32
  return long(GetCurrentProcessId());
#else
  return long(getpid());
#endif
}

#ifdef _WIN32
void CopyProgram(const std::filesystem::path& program, const std::filesystem::path& to, bool withTestCompiler) {
  std::filesystem::copy_file(program, to);
  const std::filesystem::path own = program.parent_path() / "halvern_hlsl.dll";
  // copy_file throws when its destination exists, so this check lets several programs share a
  // folder and its first copy of the library. The program itself has no such check: its
  // destination must be new.
  if (std::filesystem::exists(own) && !std::filesystem::exists(to.parent_path() / own.filename()))
    std::filesystem::copy_file(own, to.parent_path() / own.filename());
  if (!withTestCompiler) return;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path compiler = std::filesystem::path(self).parent_path() / "d3dcompiler_47.dll";
  const std::filesystem::path beside = to.parent_path() / compiler.filename();
  if (std::filesystem::exists(compiler) && !std::filesystem::exists(beside))
    std::filesystem::copy_file(compiler, beside);
}
#endif

}  // namespace shell_test
