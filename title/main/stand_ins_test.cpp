// The game-state, loading-display and hero-table stand-ins the front end calls: nothing is
// requested, shown or raised, and the stat texts are absent; each says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/testing/stand_in_testing.h"
#include "title/main/entries.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class MainStandInsTest : public testing_guest::StandInTest {};

TEST_F(MainStandInsTest, NothingIsDoneAndNoTextIsAnswered) {
  for (int twice = 0; twice < 2; ++twice) {
    Call<Cdecl, void(uint32_t, int32_t)>(kGameSetStartRequestAt, 0x6100u, 2);
    Call<Cdecl, void()>(kGameStepBackRecordAt);
    Call<Thiscall, void(uint32_t, uint32_t)>(kLoadingDisplayShowAt, 0x6200u, 0x6300u);
    Call<Cdecl, void(int32_t)>(kHeroApplyLevelStepAt, 3);
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, int32_t)>(kHeroStatTextNextAt, 3, 1)), 0u);
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, int32_t)>(kHeroStatTextAfterNextAt, 3, 1)), 0u);
  }
  for (const char* name : {"GameSetStartRequest", "GameStepBackRecord", "LoadingDisplayShow", "HeroApplyLevelStep",
                           "HeroStatTextNext", "HeroStatTextAfterNext"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace mainloop
