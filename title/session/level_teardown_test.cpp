/*
 * Runs the level teardown and the smaller word reset through their guest addresses, with the
 * routines they call replaced by fakes. Most fakes append a name to one shared list, so the order
 * of the steps can be compared as a whole, while some also check their arguments or the memory
 * state at the moment of the call. The remaining tests fill the level words with a pattern first
 * and then read back what the teardown stored.
 */
#include "title/session/level_teardown.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// SetUp has to install a fake for each routine the teardown reaches before a test calls it. Tests
// then set only the scene pointer, the hero view byte or the words they are about.
class LevelTeardownTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // This is the constant behind math::kOne. Planting 0.875 makes a store that uses a literal 1.0
    // show up, because the word tests expect 0x3F600000, the bits of 0.875.
    PlantF32(0x1B3D70, 0.875f);
    PlantF32(0x1B8C98, 5000.0f);
    // Routines without arguments or result need only a log entry. The labels are the test's own
    // and differ from the names the teardown uses, so match them by address or by position in the
    // order.
    const std::pair<uint32_t, const char*> plain[] = {
        {0x4C1E7, "hit display"},    {0x633B2, "trim index"},     {0x149695, "level events"},
        {0x3C278, "state blocks"},   {0x5379A, "pack counters"},  {0x5FEB3, "particle slots"},
        {0x22F17, "orphan"},         {0x10E804, "handle block"},  {0xEEF91, "kind objects"},
        {0x55F81, "model counter"},  {0x5DDFC, "object states"},  {0x7884C, "scene lists"},
        {0x50F89, "draw nesting"},   {0x74747, "textures"},       {0x4101F, "drawables"},
        {0x4A4FC, "paths"},          {0x3AC6F, "level mode"},     {0x6CA36, "sounds"},
        {0x5DE52, "rumble"},         {0xF71C5, "handle 452970"},  {0x648BE, "power scratch"},
        {0x7222C, "power table"},    {0x5506D, "allocation count"},
    };
    for (const auto& [address, name] : plain) {
      // The fake runs long after this loop has ended, so it captures its own copy of the label.
      std::string n = name;
      Fake<Cdecl, void()>(address, [this, n] { Log(n); });
    }
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x52A0F, [this](uint32_t text, uint32_t line) {
      EXPECT_EQ(text, 0x1B8C9Cu);
      Log("checkpoint " + std::to_string(line));
    });
    Fake<Cdecl, void(uint32_t)>(0x6E8F9, [this](uint32_t f) { Log("text tables " + std::to_string(f)); });
    // 0x2C2F09 is the second player's entry byte, the last store before this call. Moving the call
    // ahead of that store fails here.
    Fake<Cdecl, void(float)>(0x762AE, [this](float v) {
      EXPECT_EQ(v, 5000.0f);
      // The level words before it are already set.
      EXPECT_EQ(memory::Load8(0x2C2F09), 8);
      Log("view distance");
    });
    Fake<Thiscall, void(uint32_t)>(0x4EFB0, [this](uint32_t list) {
      EXPECT_EQ(list, 0x7B00u);
      Log("hud list");
    });
    Fake<Cdecl, void(uint32_t)>(0x788B5, [this](uint32_t s) { Log("release scene " + std::to_string(s)); });
    Fake<Cdecl, void(int32_t)>(0x76A9D, [this](int32_t n) { Log("vertex pool " + std::to_string(n)); });
    // The level mode byte must already be 0 when the packs are unloaded; checking it inside the
    // fake pins that order.
    Fake<Cdecl, void(int32_t)>(0x53580, [this](int32_t n) {
      EXPECT_EQ(memory::Load8(0x2C301C), 0);
      Log("unload above " + std::to_string(n));
    });
    // The member is read when the fake runs, so it may be installed before the block is allocated
    // below.
    Fake<Cdecl, uint32_t()>(0x50B38, [this] {
      Log("frame manager");
      return manager;
    });
    // This lookup logs nothing and so has no entry in the expected order; its result is checked by
    // the next fake.
    Fake<Cdecl, uint32_t()>(0x698E2, [] { return 0x6A000u; });
    Fake<Thiscall, void(uint32_t)>(0x6976B, [this](uint32_t m) {
      EXPECT_EQ(m, 0x6A000u);
      Log("scripts");
    });
    Fake<Cdecl, uint32_t()>(0x552F1, [this] {
      Log("heap free");
      return 1u;
    });
    Fake<Cdecl, uint32_t()>(0x552EC, [this] {
      Log("largest block");
      return 1u;
    });
    manager = Alloc(128);
    // The pattern makes untouched words read 0x33333333, which shows where the teardown's writes
    // to the manager begin and end.
    memory::FillGuest(manager, 0x33, 128);
    memory::Store32(0x2C4B78, 0x7B00);
  }
  void Log(const std::string& s) { calls.push_back(s); }

  uint32_t manager = 0;
  std::vector<std::string> calls;
};

TEST_F(LevelTeardownTest, EverythingOfTheLevelGoesInItsOrder) {
  // A non-zero scene and a set hero view byte turn on both conditional steps, so this is the
  // longest path through the teardown.
  memory::Store32(0x2AFD54, 0x5C00);
  memory::Store8(0x2C2EFC, 1);
  Call<Cdecl, void()>(0x47DC9);
  // The whole list is compared, so a missing, extra or swapped call fails. "particle slots" stands
  // in it twice because the reset runs before and after the objects are destroyed.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "checkpoint 1439", "hit display", "trim index", "level events", "text tables 1", "view distance",
                       "state blocks", "pack counters", "hud list", "particle slots", "orphan", "handle block",
                       "kind objects", "model counter", "checkpoint 1513", "object states", "checkpoint 1515",
                       "particle slots", "release scene " + std::to_string(0x5C00), "scene lists", "draw nesting",
                       "textures", "drawables", "paths", "vertex pool 0", "level mode", "sounds", "unload above 0",
                       "frame manager", "scripts", "rumble", "handle 452970", "power scratch", "power table",
                       "checkpoint 1627", "allocation count", "heap free", "largest block"}));
}

TEST_F(LevelTeardownTest, WithoutAHeroViewOrASceneTheirStepsAreLeftOut) {
  memory::Store32(0x2AFD54, 0);
  memory::Store8(0x2C2EFC, 0);
  Call<Cdecl, void()>(0x47DC9);
  for (const std::string& s : calls) {
    // Searching for part of the entry catches the step whatever argument was logged after it.
    EXPECT_EQ(s.find("text tables"), std::string::npos);
    EXPECT_EQ(s.find("release scene"), std::string::npos);
  }
}

TEST_F(LevelTeardownTest, TheLevelWordsReturnToTheirStartValues) {
  struct Word {
    uint32_t address, size, value;
  };
  // Each row gives an address, a width in bytes and the value expected after the teardown.
  const Word words[] = {
      {0x2C2FB4, 4, 0},          {0x1DD4C4, 4, 0x80000000}, {0x1DE534, 1, 1},   {0x2AE0E8, 4, 0},
      {0x2C451C, 4, 0},          {0x2C4520, 4, 0},          {0x2C4524, 4, 0},   {0x2C2EF4, 4, 0},
      {0x2C3019, 1, 0},          {0x2C2FA8, 1, 0},          {0x2C301B, 1, 0},   {0x2C2F64, 1, 0},
      {0x2C2FAC, 4, 0x3F600000}, {0x2C2EE8, 4, 0x00F000F0}, {0x1DE560, 2, 0xF0}, {0x2C2F68, 4, 0},
      {0x2C2F1C, 1, 0},          {0x2C2F0C, 1, 0},          {0x2C2F65, 1, 0},   {0x2C488A, 1, 0},
      {0x2C4889, 1, 0},          {0x2C3011, 1, 0},          {0x2C2F08, 1, 8},   {0x2C2F09, 1, 8},
      {0x2C2FB0, 4, 0x3F600000}, {0x2C4438, 1, 0},          {0x2C2F98, 4, 0},   {0x2C2F9C, 4, 0},
      {0x2C489C, 2, 0},          {0x2C450C, 2, 0},          {0x2C301C, 1, 0},   {0x3D5A88, 1, 0},
      {0x2C44EC, 4, 0},          {0x2AFD54, 4, 0},
  };
  // Filling first means a word the teardown skips reads 0x5A bytes and cannot pass by already
  // being 0. It also makes the scene pointer non-zero, so the scene step runs here too.
  for (const Word& w : words) memory::FillGuest(w.address, 0x5A, w.size);
  Call<Cdecl, void()>(0x47DC9);
  for (const Word& w : words) {
    const uint32_t v = w.size == 1 ? memory::Load8(w.address) : w.size == 2 ? memory::Load16(w.address)
                                                                             : memory::Load32(w.address);
    EXPECT_EQ(v, w.value) << std::hex << w.address;
  }
  // The HUD frame manager's 22 words from +8 read -1; its first two and what follows stay.
  EXPECT_EQ(memory::Load32(manager + 4), 0x33333333u);
  // The last index, 21, reaches +92, so the word at +96 is the first one that must keep its
  // pattern.
  for (uint32_t i = 0; i < 22; ++i) EXPECT_EQ(memory::Load32(manager + 8 + 4 * i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(memory::Load32(manager + 96), 0x33333333u);
}

TEST_F(LevelTeardownTest, TheLevelWordsAloneCanBeReset) {
  memory::Store32(0x2C2EE8, 0x12345678);
  memory::Store16(0x1DE560, 7);
  // The half-word right after the countdown is a guard: a 32-bit store to the countdown would
  // overwrite 0x5A5A.
  memory::Store16(0x1DE562, 0x5A5A);
  Call<Cdecl, void()>(0x465B3);
  EXPECT_EQ(memory::Load32(0x2C2EE8), 0x00F000F0u);
  EXPECT_EQ(memory::Load16(0x1DE560), 0xF0);
  EXPECT_EQ(memory::Load16(0x1DE562), 0x5A5A);
}

}  // namespace
}  // namespace session
