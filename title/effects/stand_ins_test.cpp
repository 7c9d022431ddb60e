// The scene test's stand-in answers one template with no colour and no size, held by no slot and
// naming itself, and says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "host/testing/stand_in_testing.h"
#include "title/effects/entries.h"
#include "title/effects/particle_templates.h"

namespace effects {
namespace {

class EffectStandInsTest : public testing_guest::StandInTest {};

TEST_F(EffectStandInsTest, TheSceneTestAnswersOneUnseenTemplate) {
  const uint32_t point = Alloc(12);
  const uint32_t first = Call<guest::Cdecl, uint32_t(uint32_t)>(kPickEffectBySceneTestAt, point);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(kPickEffectBySceneTestAt, point + 4)), first);
  ASSERT_NE(first, 0u);
  const DrawableDef& d = memory::Ref<DrawableDef>(first);
  EXPECT_EQ(d.slot, -1);
  EXPECT_EQ(d.owner, first);
  EXPECT_EQ(d.liveCount, 0);
  EXPECT_EQ(d.expiry, 0u);
  EXPECT_EQ(d.startSize, 0.0f);
  for (float v : d.startColour) EXPECT_EQ(v, 0.0f);
  for (float v : d.colourRate) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(StandInLines("PickEffectBySceneTest"), 1u);
}

}  // namespace
}  // namespace effects
