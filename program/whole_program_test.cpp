#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "host/input/gamepads.h"
#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/boot.h"
#include "host/shell/log.h"
#include "host/shell/title_profile.h"
#include "program/synthetic_disc.h"

namespace {

void Explore() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "hvn-whole";
  std::filesystem::remove_all(dir);
  disc::FrontEndDisc().WriteTo(dir / "game");
  log::OpenFile((dir / "halvern.log").string());
  runtime::SetTrapHandler([](const runtime::TrapInfo& info) {
    std::fprintf(stderr, "TRAP %08X %s\n", info.address, info.message.c_str());
    log::Flush();
    if (std::getenv("HVN_WHOLE_DIRECT")) std::abort();
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  });
  // Temporary: the element constructor no piece describes answers this.
  dispatch::Replace(0x67C0C, [](X86Context& c) {
    c.eax = c.ecx;
    c.esp += 4;
  });
  if (shell::Profile().startUp) shell::Profile().startUp();
  input::Start();
  auto game = boot::LocateGame({dir, (dir / "game").string()});
  ASSERT_TRUE(game);
  ASSERT_TRUE(boot::Boot(std::move(*game), {dir / "hdd", true}));
  std::this_thread::sleep_for(std::chrono::seconds(20));
  log::Flush();
  std::fflush(stdout);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(WholeProgram, Explore) {
  if (std::getenv("HVN_WHOLE_DIRECT")) Explore();
  EXPECT_EXIT(Explore(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
