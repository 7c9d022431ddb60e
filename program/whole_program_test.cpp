#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "host/input/fake_gamepads.h"
#include "host/input/gamepads.h"
#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/boot.h"
#include "host/shell/log.h"
#include "host/shell/title_profile.h"
#include "program/synthetic_disc.h"
#include "title/frontend/front_end.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_records.h"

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
  input::FakeGamepads& pads = input::InstallFakeGamepads();
  pads.Plug(1);
  input::Start();
  auto game = boot::LocateGame({dir, (dir / "game").string()});
  ASSERT_TRUE(game);
  ASSERT_TRUE(boot::Boot(std::move(*game), {dir / "hdd", true}));
  auto press = [&](input::SdlButton b) {
    input::UnderInputMutexForTests([&] { pads.pads[1].buttons[b] = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    input::UnderInputMutexForTests([&] { pads.pads[1].buttons[b] = false; });
  };
  for (int i = 0; i < 12; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (i == 4) press(input::SdlButton::Start);
    if (i == 7) press(input::SdlButton::DpadDown);
    if (i == 9) press(input::SdlButton::DpadUp);
    uint32_t frame = 0xFFFF, key = uint32_t(frontend::FrontEndKeyCondition.Get());
    if (uint32_t list = frontend::FrontEndOpenLevels.Get(); list && memory::Load32(list)) {
      const uint32_t movie = memory::Ref<frontend::SwfLevel>(memory::Load32(list)).movie;
      const uint32_t root = memory::Ref<frontend::SwfMovie>(movie).rootTimeline;
      frame = memory::Ref<frontend::SwfSpriteInstance>(root).currentFrame;
    }
    std::fprintf(stderr, "t=%d root frame %u key %u ", i, frame, key);
    std::fprintf(stderr, "frames=%u mode=%u list=%08X port=%d open=%08X loaded=%u\n",
                 memory::Load32(0x1DE29C), unsigned(frontend::FrontEndMode.Get()), frontend::FrontEndLevelList.Get(),
                 frontend::FrontEndActivePort.Get(), frontend::FrontEndOpenLevels.Get(),
                 unsigned(frontend::FrontEndLoaded.Get()));
  }
  log::Flush();
  std::fflush(stdout);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(WholeProgram, Explore) {
  if (std::getenv("HVN_WHOLE_DIRECT")) Explore();
  EXPECT_EXIT(Explore(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
