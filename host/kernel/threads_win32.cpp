#include <windows.h>

#include "host/kernel/threads.h"

namespace kernel {
namespace {

DWORD WINAPI Run(void* arg) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
  (*fn)();
  return 0;
}

// Thread descriptions exist from Windows 10 1607 on; looked up at run time.
void Describe(HANDLE thread, const std::string& description) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (!set) return;
  std::wstring wide(description.begin(), description.end());
  set(thread, wide.c_str());
}

}  // namespace

bool SpawnHostThread(const std::string& description, std::function<void()> fn) {
  auto* arg = new std::function<void()>(std::move(fn));
  HANDLE thread = CreateThread(nullptr, kHostStackReserve, Run, arg,
                               STACK_SIZE_PARAM_IS_A_RESERVATION | CREATE_SUSPENDED, nullptr);
  if (!thread) {
    delete arg;
    return false;
  }
  Describe(thread, description);
  ResumeThread(thread);
  CloseHandle(thread);
  return true;
}

}  // namespace kernel
