/*
 * Checks the nearest-hero command with faked guest routines for position, lookup by name and
 * distance. The fixture builds one object and four heroes sharing a vtable, and puts the heroes
 * into the player slots. Tests pick the slots in play and whether the object is found, then
 * compare the whole-number answer.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/progress.h"
#include "title/script/entries.h"
#include "title/script/hero_distance_command.h"
#include "title/script/script_image_test_support.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using namespace testing_script;

// The object "well" at a fixed place; heroes in player slots 0..3 at 10, 20, 30, 40 units.
class HeroDistanceCommandTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ScriptImageSpec s;
    s.code = {HALT, 0};
    // One character to a cell, at data address 0, which is the command's only argument.
    s.data = {'w', 'e', 'l', 'l', 0, 0, 0, 0};
    img = BuildScriptImage(*this, s);
    module = InitScriptModule(*this, img);
    args = Alloc(16);
    memory::Store32(args, 4);
    memory::Store32(args + 4, 0);
    const uint32_t positionSlot = ScriptTestRoutine(0x38);
    const uint32_t vtable = MakeVtable({0, positionSlot});
    object = Alloc(88);
    memory::Store32(object, vtable);
    for (uint32_t i = 0; i < 4; ++i) {
      heroes[i] = Alloc(88);
      memory::Store32(heroes[i], vtable);
      memory::Store32(state::kPlayerSlots + 184 * i + 0x6C, heroes[i]);
    }
    // A position is simply 56 bytes into its object, so the distance fake can tell from the
    // address whose position it was given.
    Fake<Thiscall, uint32_t(uint32_t)>(positionSlot, [](uint32_t o) { return o + 56; });
    // Only the exact name gives an object, so a misread script text shows up as not found.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [this](uint32_t name) {
      return memory::ReadGuestCString(name, 16) == "well" ? found : 0u;
    });
    Fake<Cdecl, float(uint32_t, uint32_t)>(0x11343, [this](uint32_t a, uint32_t b) {
      // The command must pass the hero's position first and the object's second.
      EXPECT_EQ(b, object + 56);
      for (uint32_t i = 0; i < 4; ++i)
        if (a == heroes[i] + 56) return distances[i];
      ADD_FAILURE() << "not a hero position";
      return 0.0f;
    });
  }
  int32_t Run(std::vector<uint32_t> players) {
    ActivePlayerCount = int32_t(players.size());
    for (size_t i = 0; i < players.size(); ++i) memory::Store32(kActivePlayerList + 4 * uint32_t(i), players[i]);
    return Call<Cdecl, int32_t(uint32_t, uint32_t)>(kCmdNearestHeroDistanceAt, module, args);
  }
  ScriptImage img;
  uint32_t module = 0, args = 0, object = 0, found = 0;
  uint32_t heroes[4] = {};
  float distances[4] = {10.9f, 20.5f, 7.99f, 40.0f};
};

TEST_F(HeroDistanceCommandTest, KeepsTheSmallestDistanceOfThePlayersInPlay) {
  found = object;
  struct Case {
    std::vector<uint32_t> players;
    int32_t result;
  } cases[] = {{{0, 1}, 10}, {{1, 2}, 7}, {{1}, 20}, {{3, 0}, 10}};
  // For players 1 and 2 the smaller of 20.5 and 7.99 wins and truncates to 7; {3, 0} shows that
  // list order does not matter.
  for (const Case& k : cases) EXPECT_EQ(Run(k.players), k.result);

  // With slot 2 emptied, only hero 1 at 20.5 is left to measure.
  memory::Store32(state::kPlayerSlots + 184 * 2 + 0x6C, 0);
  EXPECT_EQ(Run({2, 1}), 20);
}

TEST_F(HeroDistanceCommandTest, NoPlayerOrNoObjectAnswersTheStartingDistance) {
  found = object;
  EXPECT_EQ(Run({}), int32_t(kNoHeroDistance()));
  found = 0;
  EXPECT_EQ(Run({0}), int32_t(kNoHeroDistance()));
}

}  // namespace
}  // namespace script
