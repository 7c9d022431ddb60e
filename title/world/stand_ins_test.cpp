// The world-object stand-ins: the touch changes nothing, no sound is played, and the arena cell's
// burst object gives back the block its caller allocated for it; each says once that it ran.
#include <cstdint>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/world/animated_sound_object.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Thiscall;

class WorldStandInsTest : public testing_guest::StandInTest {};

TEST_F(WorldStandInsTest, TheTouchAndTheSoundChangeNothingAndTheBurstGivesItsBlockBack) {
  std::vector<uint32_t> freed;
  Fake<guest::Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t block) { freed.push_back(block); });
  const uint32_t object = Alloc(96), blocks[2] = {Alloc(96), Alloc(96)};
  for (uint32_t at : {object, blocks[0], blocks[1]}) memory::FillGuest(at, 0x3C, 96);
  for (uint32_t block : blocks) {
    Call<Thiscall, void(uint32_t, float, uint32_t)>(kWorldObjectTouchAt, object, 1.5f, 0x6500u);
    Call<guest::Cdecl, void(int32_t)>(kPlayGlobalTargetSoundAt, 1);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
                  kGridCellBurstConstructAt, block, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f)),
              0u);
  }
  // Each block goes back once, as it was handed over.
  EXPECT_EQ(freed, (std::vector<uint32_t>{blocks[0], blocks[1]}));
  for (uint32_t base : {object, blocks[0], blocks[1]})
    for (uint32_t at = base; at < base + 96; ++at) ASSERT_EQ(memory::Load8(at), 0x3C) << at - base;
  for (const char* name : {"WorldObjectTouch", "PlayGlobalTargetSound", "GridCellBurstConstruct"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace world
