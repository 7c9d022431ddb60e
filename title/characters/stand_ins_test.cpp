// The character stand-ins: no script runs, no blast, no order and no target switch, no parameter
// set, and the model does not report a turn; each says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/characters/npc_type07.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/summon_circle.h"
#include "title/math/random.h"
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

// The target pick's chance test steps the shared generator once per call, as any percentage
// test does, and the character is left as it was.
TEST_F(CharacterStandInsTest, TheTargetPickDrawsOnceAndKeepsTheTarget) {
  const uint32_t character = Alloc(96);
  memory::FillGuest(character, 0x3C, 96);
  math::RandomState = 0;
  Call<Cdecl, void(uint32_t, float)>(kCharacterPickPlayerTargetAt, character, 300.0f);
  EXPECT_EQ(math::RandomState.Get(), 0x3C6EF35Fu);
  Call<Cdecl, void(uint32_t, float)>(kCharacterPickPlayerTargetAt, character, 300.0f);
  EXPECT_EQ(math::RandomState.Get(), 0x3C6EF35Fu * 1664525u + 1013904223u);
  for (uint32_t at = character; at < character + 96; ++at) ASSERT_EQ(memory::Load8(at), 0x3C) << at - character;
}

}  // namespace
}  // namespace characters
