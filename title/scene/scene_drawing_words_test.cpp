/*
 * Calls the small scene-drawing routines at their guest addresses and checks the bytes they
 * change. The session query, the memory trim and the property lookup are faked, so each test
 * chooses their answers and sees whether they were reached.
 */
#include "title/scene/scene_drawing_words.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class SceneDrawingWordsTest : public testing_guest::GuestTest {};

TEST_F(SceneDrawingWordsTest, TheFrameDelayCountsFromOneToTenAndHolds) {
  // Both ends of the range matter: 0 must not start a delay, and values from 10 up must stay put,
  // so 255 does not wrap to 0.
  struct Case {
    uint8_t before, after;
  } cases[] = {{0, 0}, {1, 2}, {5, 6}, {9, 10}, {10, 10}, {11, 11}, {255, 255}};
  for (const Case& k : cases) {
    FrameDelayByte = k.before;
    Call<Cdecl, void()>(platform::kAdvanceFrameDelayAt);
    EXPECT_EQ(FrameDelayByte.Get(), k.after) << int(k.before);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SceneDrawingWordsTest, OpeningAndClosingTheMenuScenesDrawing) {
  uint8_t inGame = 1;
  int trims = 0;
  // Captured by reference, so changing inGame between the two closings switches the answer without
  // a new fake.
  Fake<Cdecl, uint8_t()>(0x3E619, [&] { return inGame; });
  Fake<Cdecl, void()>(0x55648, [&] { ++trims; });
  SceneDrawingFlag = 0;
  Call<Cdecl, void()>(script::kOpenSceneDrawingAt);
  EXPECT_EQ(ScenePresentationByte.Get(), 100);
  EXPECT_EQ(SceneDrawingFlag.Get(), 0);
  Call<Cdecl, void()>(script::kCloseSceneDrawingAt);
  EXPECT_EQ(ScenePresentationByte.Get(), 0);
  EXPECT_EQ(SceneDrawingFlag.Get(), 1);
  EXPECT_EQ(trims, 0);  // a session runs: nothing trimmed
  inGame = 0;
  ScenePresentationByte = 100;
  Call<Cdecl, void()>(script::kCloseSceneDrawingAt);
  EXPECT_EQ(trims, 1);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SceneDrawingWordsTest, AnObjectsCountIsItsCountProperty) {
  std::vector<std::pair<uint32_t, std::string>> asked;
  // The third argument is the value to use when the property is absent, and it must be 0.
  // Returning 37 shows that the result is passed through unchanged.
  Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [&](uint32_t object, uint32_t key, int32_t skip) {
    EXPECT_EQ(skip, 0);
    asked.push_back({object, memory::ReadGuestCString(key, 16)});
    return 37;
  });
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(script::kObjectCountValueAt, 0x7100u)), 37);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, std::string>>{{0x7100, "count"}}));
}

}  // namespace
}  // namespace scene
