/*
 * Runs each of the nine flag commands by table index and compares one log of faked calls with the
 * expected order. The fakes check that the flag record and the view passed in are the right ones
 * and write the remaining arguments to the log.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/core/model_drawing.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/menu_commands.h"
#include "title/state/hero_table.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

class GameFlagCommandsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Builds a fake for the routines that take the flag record and one value; only the label in
    // the log line differs.
    auto flag = [this](const char* what) {
      return [this, what](uint32_t self, uint32_t v) {
        EXPECT_EQ(self, kFlags);
        L(std::string(what) + " " + std::to_string(v));
      };
    };
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1C22C, flag("flag1"));
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1C23E, flag("flag2"));
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1C2A5, flag("flag4"));
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1C471, flag("grant"));
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1C653, flag("fill"));
    Fake<Thiscall, void(uint32_t)>(0x1C2D7, [this](uint32_t self) { L("flag8 " + std::to_string(self == kFlags)); });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x17A3D, [this](uint32_t self, int32_t mode, uint32_t name) {
      EXPECT_EQ(self, kView);
      L("view " + std::to_string(mode) + " " + std::to_string(name));
    });
    // Crosses players and slots, so player 0 uses slot 1 and a mix-up of the two would show in the
    // log.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return 1 - player; });
    Fake<Stdcall, void(int32_t, int32_t)>(state::kHeroSetLevelAt, [this](int32_t h, int32_t l) {
      L("level " + std::to_string(h) + " " + std::to_string(l));
    });
    Fake<Cdecl, void(uint32_t)>(kPlayerSlotApplyHeroLevelAt, [this](uint32_t s) { L("apply " + Slot(s)); });
    Fake<Cdecl, void(uint32_t)>(state::kHeroMenuEntryAt, [this](uint32_t s) { L("menu entry " + Slot(s)); });
    Fake<Cdecl, void(int32_t, int32_t)>(0x70C94, [this](int32_t h, int32_t v) {
      L("powers " + std::to_string(h) + " " + std::to_string(v));
    });
    core::CurrentViewObject = kView;
    // The first word of each slot is its hero: slot 0 gets 11 and slot 1 gets 6.
    memory::Store32(state::kPlayerSlotBase, 11);
    memory::Store32(state::kPlayerSlotBase + state::kPlayerSlotSize, 6);
  }
  std::string Slot(uint32_t s) { return std::to_string((s - state::kPlayerSlotBase) / state::kPlayerSlotSize); }
  void L(const std::string& s) { log.push_back(s); }
  void Run(uint32_t index, int32_t n) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(kRunGameFlagCommandAt, 0x7A40u,
                                                            kGameFlagCommandNames + 24 * index, 0u, n);
  }
  static constexpr uint32_t kFlags = 0x2ADF14;
  static constexpr uint32_t kView = 0x5C00;
  std::vector<std::string> log;
};

TEST_F(GameFlagCommandsTest, FlagsEntriesAndViewMode) {
  // Index 1 is run with 0, which selects view mode 1. The others get 3, yet the grant and fill
  // lines show 32 and 250: these two commands ignore the number.
  for (uint32_t i = 0; i < 7; ++i) Run(i, i == 1 ? 0 : 3);
  // Any number but 0 selects mode 7, including a negative one.
  Run(1, -4);
  Run(4, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"flag8 1", "view 1 0", "grant 32", "fill 250", "flag2 3", "flag1 3",
                                           "flag4 3", "view 7 0", "flag2 0"}));
}

TEST_F(GameFlagCommandsTest, HeroLevelAndPowersOfTheMenuPlayersSlot) {
  FrontEndActivePort = 0;  // the first player plays from slot 1 here
  // Player 0 leads to slot 1 and so to hero 6, hence "level 6 12". Both commands end with the menu
  // entry call for the same slot.
  Run(7, 12);
  Run(8, 4);
  FrontEndActivePort = -1;  // no driving port: no player to change
  Run(7, 12);
  Run(8, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"level 6 12", "apply 1", "menu entry 1", "powers 6 4", "menu entry 1"}));
}

}  // namespace
}  // namespace frontend
