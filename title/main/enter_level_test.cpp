/*
 * Runs EnterLevel through its guest entry with the routines it calls replaced by fakes, and checks
 * both the memory it leaves and the order of its calls. SetUp plants the strings and constants
 * that EnterLevel reads; several fakes append a line to events, while others return the fixture's
 * switches, such as status and unchosen. A test plants level names, sets the switches, calls Enter
 * and compares events. Since Enter clears the requested name, tests that loop plant it again in
 * each round.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kEnterLevelAt = 0x1FE19;
// The three name fields are adjacent and 9 bytes long: 0x2C44D0 + 9 = 0x2C44D9, and + 9 again =
// 0x2C44E2. A name without its zero therefore runs on into the next field.
constexpr uint32_t kRequested = 0x2C44D0, kCurrent = 0x2C44D9, kPrevious = 0x2C44E2, kCopy = 0x2AFA48;
constexpr uint32_t kSlot0 = 0x44A820;

class EnterLevelTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantString(0x1B4EC8, "lvl");
    PlantString(0x1B4ED4, "msg");
    PlantString(0x1B4EC0, "kA");
    PlantString(0x1B4EB8, "kB");
    PlantString(0x1B4EB0, "kC");
    PlantString(0x1B4EA8, "kD");
    PlantString(0x1B4E9C, "intro");
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B4A20, 0.75f);
    view = Alloc(16);
    PlantU32(0x2C2FA4, view);
    // The top bit is set on purpose: as a signed 16-bit angle this is -32477, which the view fake
    // expects.
    PlantU16(0x2C2FFC, 0x8123);
    Fake<Cdecl, void(uint32_t)>(0x13FCC7, [this](uint32_t code) { events.push_back("notify " + std::to_string(code)); });
    // The level's arrival text is the requested level's entry between its two keys.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1F040, [this](uint32_t k1, uint32_t level, uint32_t k3) {
      EXPECT_EQ(k1, 0x1B4EC8u);
      EXPECT_EQ(level, kRequested);
      EXPECT_EQ(k3, 0x1B4ED4u);
      return hasText;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [](uint32_t k1, uint32_t level, uint32_t k3) {
      EXPECT_EQ(k1, 0x1B4EC8u);
      EXPECT_EQ(k3, 0x1B4ED4u);
      EXPECT_EQ(level, kRequested);
      return 0x5150u;
    });
    Fake<Cdecl, void(uint32_t)>(0x7208F, [this](uint32_t text) { events.push_back("message " + std::to_string(text)); });
    Fake<Cdecl, void(float)>(0x6AED1, [this](float v) { events.push_back("music " + std::to_string(v)); });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t, int16_t)>(0x19B65, [this](uint32_t self, int32_t full, int32_t select,
                                                                               int16_t angle) {
      EXPECT_EQ(self, view);
      EXPECT_EQ(angle, int16_t(0x8123));
      events.push_back("view " + std::to_string(full) + std::to_string(select));
    });
    Fake<Cdecl, void(uint32_t)>(0x4817D, [this](uint32_t name) { events.push_back("load " + Text(name)); });
    Fake<Cdecl, uint8_t()>(0x67CB7, [this] { return status; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 2048u);
      return AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int16_t, int32_t)>(
        0x83436, [this](uint32_t self, float x, float y, float z, int16_t heading, int32_t player) {
          // Remembered so that the component fake can tell this hero from the one made for an
          // earlier player.
          built = self;
          events.push_back("hero " + std::to_string(player) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) +
                           "," + std::to_string(int(z)) + " " + std::to_string(heading));
          return self;
        });
    Fake<Cdecl, void(uint32_t)>(0x3423C, [this](uint32_t hero) {
      EXPECT_EQ(hero, built);  // the hero just made
      events.push_back("component");
    });
    Fake<Cdecl, uint32_t()>(0x1B3F6, [this] { return unchosen; });
    Fake<Cdecl, bool(uint32_t)>(0x3A144, [this](uint32_t name) {
      EXPECT_EQ(name, 0x1B4E9Cu);
      return callbackExists;
    });
  }
  static std::string Text(uint32_t at) {
    std::string s;
    // There is no length limit; reading stops only at a zero byte.
    for (uint8_t ch; (ch = memory::Load8(at)) != 0; ++at) s += char(ch);
    return s;
  }
  void Enter() { Call<Cdecl, void()>(kEnterLevelAt); }

  // With these defaults both the message and the second view reset happen, given a level change; a
  // test flips a switch to suppress a step.
  uint32_t view = 0, hasText = 1, unchosen = 0, built = 0;
  uint8_t status = 0;
  bool callbackExists = false;
  std::vector<std::string> events;
};

TEST_F(EnterLevelTest, TheRequestedLevelBecomesCurrentAndIsLoaded) {
  PlantString(kCurrent, "old");
  PlantString(kRequested, "new");
  Enter();
  EXPECT_EQ(Text(kPrevious), "old");
  EXPECT_EQ(Text(kCurrent), "new");
  EXPECT_EQ(Text(kCopy), "new");
  EXPECT_EQ(Text(kRequested), "");
  EXPECT_EQ(memory::Load8(0x2C3024), 1);
  EXPECT_EQ(int32_t(memory::Load32(0x2AE0E4)), 300);
  // 20816 is 0x5150, the text address from the lookup fake. The view digits are full and then
  // select, so "view 10" is the reset before the load and "view 00" the one after it.
  EXPECT_EQ(events, (std::vector<std::string>{"notify 3", "message 20816", "music 0.750000", "view 10", "load new",
                                              "view 00"}));
}

TEST_F(EnterLevelTest, NoLeavingMessageWhenTheLevelIsTheSameOrTheFirst) {
  struct Case {
    std::string current, requested;
    // Each case breaks one condition: equal names, an empty current name, then a nonzero word at
    // 0x413B30.
    uint32_t blockWord;
  } cases[] = {{"same", "same", 0}, {"", "new", 0}, {"old", "new", 1}};
  for (const Case& k : cases) {
    events.clear();
    // Cleared in each round so that a 1 could only come from this Enter.
    PlantU8(0x2C3024, 0);
    PlantU32(0x413B30, k.blockWord);
    PlantString(kCurrent, k.current);
    PlantString(kRequested, k.requested);
    Enter();
    EXPECT_EQ(memory::Load8(0x2C3024), 0) << k.current;
    // Index 1 directly follows the notify event, where a message would otherwise stand.
    EXPECT_EQ(events.at(1), "music 0.750000") << k.current;
  }
}

TEST_F(EnterLevelTest, AnUnendedRequestIsCopiedAsEightCharacters) {
  PlantString(kCurrent, "old");
  // Nine letters fill the field and leave no room for a zero, so the text runs on into the current
  // name.
  PlantBytes(kRequested, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'});
  PlantBytes(kCurrent + 9, {'x', 'y', 0});
  Enter();
  EXPECT_EQ(Text(kCurrent), "abcdefgh");
  EXPECT_EQ(Text(kCopy), "abcdefgh");
  EXPECT_EQ(memory::Load8(kRequested), 0);
}

TEST_F(EnterLevelTest, HeroesArePlacedAtTheirStartsWithHealthRestored) {
  // kC is the third of the four component level names, so each hero made here also gets the
  // component.
  PlantString(kRequested, "kC");
  PlantU32(0x2C2F70, 1);
  PlantU32(0x1E0010, 2);
  // Different starts and headings show that each hero reads its own element: x 10 and 11, heading
  // 100 and 101.
  for (uint32_t i = 0; i < 2; ++i) {
    PlantF32(0x2C3060 + 12 * i, 10.0f + i), PlantF32(0x2C3064 + 12 * i, 20.0f), PlantF32(0x2C3068 + 12 * i, 30.0f);
    PlantU16(0x2C3000 + 2 * i, uint16_t(100 + i));
  }
  struct Case {
    uint8_t status;
    float health, full;
    float after;
    bool hero;
  } cases[] = {
      {0, 0.5f, 2.0f, 2.0f, true},   // raised to the full value
      {1, 0.5f, 2.0f, 0.5f, true},   // the status byte keeps it
      {0, 3.0f, 2.0f, 3.0f, true},   // never lowered
      {1, 0.0f, 2.0f, 0.0f, false},  // not above the threshold: no hero
  };
  for (const Case& k : cases) {
    events.clear();
    status = k.status;
    PlantString(kRequested, "kC");
    for (uint32_t i = 0; i < 2; ++i) PlantF32(kSlot0 + 184 * i + 0x0C, k.health), PlantF32(kSlot0 + 184 * i + 0x10, k.full);
    Enter();
    EXPECT_EQ(memory::LoadF32(kSlot0 + 0x0C), k.after);
    std::vector<std::string> heroes;
    // Keeps the events that start with "hero" and the component events; the other calls are
    // covered by another test.
    for (const std::string& e : events)
      if (e.rfind("hero", 0) == 0 || e == "component") heroes.push_back(e);
    // The interleaving matters: a hero gets its component before the next player is handled.
    EXPECT_EQ(heroes, k.hero ? (std::vector<std::string>{"hero 0 10,20,30 100", "component", "hero 1 11,20,30 101",
                                                         "component"})
                             : std::vector<std::string>{});
  }
}

TEST_F(EnterLevelTest, TheSecondViewResetIsSkippedByAnyOfItsConditions) {
  struct Case {
    uint8_t status;
    // One condition changes per case: the save status, the unchosen state, then the existing
    // callback.
    uint32_t unchosen;
    bool callback;
  } cases[] = {{1, 0, false}, {0, 1, false}, {0, 0, true}};
  for (const Case& k : cases) {
    events.clear();
    status = k.status, unchosen = k.unchosen, callbackExists = k.callback;
    PlantString(kRequested, "lv");
    Enter();
    // The first view reset comes before the load, so a load as the last event means the second was
    // skipped.
    EXPECT_EQ(events.back(), "load lv");
  }
}

}  // namespace
}  // namespace mainloop
