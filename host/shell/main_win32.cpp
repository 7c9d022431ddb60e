// Program entry. Start-up grows here as the shell is built.
#include <windows.h>

#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  log::Print(log::kInfo, "boot: Halvern starting");
  for (const std::string& conflict : dispatch::RegistrationConflicts())
    log::Print(log::kError, "dispatch: %s", conflict.c_str());
  if (!memory::Reserve()) return 1;
  log::Print(log::kInfo, "memory: guest address space reserved");
  return 0;
}
