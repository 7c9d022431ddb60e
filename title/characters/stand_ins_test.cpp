// The character stand-ins: no script runs, no blast, no order and no target switch, no parameter
// set, and the model does not report a turn; each says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/testing/stand_in_testing.h"
#include "title/characters/npc_type07.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/summon_circle.h"
#include "title/members/entries.h"
#include "title/world/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class CharacterStandInsTest : public testing_guest::StandInTest {};

TEST_F(CharacterStandInsTest, NothingRunsAndNothingIsReported) {
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(members::kCharacterCallNamedScriptAt, 0x6600u, 0x6700u)), 0);
    Call<Cdecl, void(uint32_t)>(world::kRingBlastAroundObjectAt, 0x6600u);
    Call<Cdecl, void(int32_t, uint32_t)>(kCharacterAiOrderAt, 1, 0x6600u);
    Call<Cdecl, void(uint32_t, float)>(kCharacterPickPlayerTargetAt, 0x6600u, 300.0f);
    Call<Thiscall, void(uint32_t, float)>(kN9SessionSetFloatParameterAt, 0x6800u, 0.5f);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kN9ModelTurnQueryAt, 0x6900u)), 0);
  }
  for (const char* name : {"CharacterCallNamedScript", "RingBlastAroundObject", "CharacterAiOrder",
                           "CharacterPickPlayerTarget", "SessionMemberSetFloatParameter", "ModelTurnQuery"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace characters
