// The world-object stand-ins: the touch changes nothing, no sound is played, and the arena cell's
// burst object is left as its caller allocated it; each says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/world/animated_sound_object.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Thiscall;

class WorldStandInsTest : public testing_guest::StandInTest {};

TEST_F(WorldStandInsTest, TheTouchTheSoundAndTheBurstChangeNothing) {
  const uint32_t object = Alloc(96);
  memory::FillGuest(object, 0x3C, 96);
  for (int twice = 0; twice < 2; ++twice) {
    Call<Thiscall, void(uint32_t, float, uint32_t)>(kWorldObjectTouchAt, object, 1.5f, 0x6500u);
    Call<guest::Cdecl, void(int32_t)>(kPlayGlobalTargetSoundAt, 1);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
                  kGridCellBurstConstructAt, object, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f)),
              object);
  }
  for (uint32_t at = object; at < object + 96; ++at) ASSERT_EQ(memory::Load8(at), 0x3C) << at - object;
  for (const char* name : {"WorldObjectTouch", "PlayGlobalTargetSound", "GridCellBurstConstruct"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace world
