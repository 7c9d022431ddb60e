/*
 * Calls the character AI routines by guest address and compares what they did with a log of text
 * lines. The rig fixture supplies a character with its channels. CharacterAiTest adds the chain
 * from the character to a script entry, and CharacterPlayersTest builds on that with two player
 * sessions and two heroes. Stubs write to the shared `calls` log in the order they are reached, so
 * tests clear it just before the routine of interest. Constants that the routines read from fixed
 * addresses, such as the step rate, are planted by the tests that depend on them.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "title/characters/character_routines.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharacterRigTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// Provides both ends of a script lookup: the name the character's script reports, and the
// manager's slot that turns an entry name into a reference.
class CharacterAiTest : public CharacterRigTest {
 protected:
  void SetUp() override {
    CharacterRigTest::SetUp();
    // The character's script, named "Boss", and the manager's slot of that name.
    const uint32_t scriptName = AllocString("Boss");
    const uint32_t script = MakeObject({{5, Returns(scriptName)}});
    // The extra word between binding and script lets a test take the script away by storing 0 in
    // it, with the binding left alone.
    scriptWord = Alloc(4);
    memory::Store32(scriptWord, script);
    const uint32_t binding = MakeObject({});
    SetSlot(binding, 1, Stub<Thiscall, uint32_t(uint32_t)>([this, binding](uint32_t b) {
              EXPECT_EQ(b, binding);
              return scriptWord;
            }));
    SetSlot(self, 39, Returns(binding));
    const uint32_t manager = Alloc(16);
    Fake<Cdecl, uint32_t()>(0x698E2, [manager] { return manager; });
    slotObject = MakeObject({});
    // Logs 1 when the expected manager was passed, followed by the script name that was looked up.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69860, [this, manager](uint32_t m, uint32_t name) {
      Log("find " + Hex(m == manager) + " " + Text(name));
      return slotObject;
    });
    // Fills the caller's reference in place. The entry number is made from the name, length times
    // 100 plus the last character's code, so "Roar" gives 400 + 114 = 514 and a wrong name is
    // visible.
    SetSlot(slotObject, 0, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t s, uint32_t ref, uint32_t name) {
      const std::string entry = Text(name);
      Log("entry " + entry);
      memory::Store32(ref, 0x1BA8C8);
      memory::Store32(ref + 4, s);
      memory::Store32(ref + 8, uint32_t(entry.size() * 100 + uint8_t(entry.back())));
      return ref;
    }));
    // Logs the reference field by field, with the slot object reduced to 1 or 0 because its
    // address varies. The last number is the mode byte at offset 16.
    SetSlot(behaviour, 4, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t ref) {
      Log("behaviour 4 " + Hex(memory::Load32(ref)) + " " + Hex(memory::Load32(ref + 4) == slotObject) + " " +
          std::to_string(memory::Load32(ref + 8)) + " " + Hex(memory::Load16(ref + 12)) + " " +
          Hex(memory::Load16(ref + 14)) + " " + std::to_string(memory::Load8(ref + 16)));
    }));
    SetSlot(target, 3, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t ref) {
      Log("target 3 " + Hex(memory::Load32(ref)) + " " + std::to_string(memory::Load32(ref + 8)) + " " +
          Hex(memory::Load32(ref + 12)) + " " + Hex(memory::Load16(ref + 18)));
    }));
    // 20 bytes reach past the halfword at offset 18, which one test sets to show that it is
    // ignored.
    SetSlot(target, 4, Returns(targetCurrent = Alloc(20)));
  }
  // Stops at a zero byte or after 64 characters, so an unterminated string cannot run on.
  static std::string Text(uint32_t at) {
    std::string s;
    for (uint32_t i = 0; i < 64 && memory::Load8(at + i) != 0; ++i) s += char(memory::Load8(at + i));
    return s;
  }
  uint32_t scriptWord = 0, slotObject = 0, targetCurrent = 0;
};

// The hold flag has to appear in the log before the script, and the final 19 is the mode.
TEST_F(CharacterAiTest, StartNamedScriptHoldsTheBehaviourThenHandsItTheEntryWithMode19) {
  calls.clear();
  Call<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, self, AllocString("Roar"));
  EXPECT_EQ(calls, (std::vector<std::string>{"find 1 Boss", "entry Roar", "behaviour 6 " + Hex(self) + " 400000",
                                             "behaviour 4 1B5888 1 514 0 0 19"}));
  // Without a script the empty script's name is looked up.
  PlantString(0x1E0000, "Nobody");
  const uint32_t empty = 0x1DF280;
  const uint32_t emptyTable = Alloc(32);
  // Offset 20 is slot 5, four bytes per slot, the one that reports a script's name.
  memory::Store32(emptyTable + 20, Returns(0x1E0000));
  memory::Store32(empty, emptyTable);
  // The word's address stays valid and only its content is zero, which is enough to bring in the
  // empty script.
  memory::Store32(scriptWord, 0);
  calls.clear();
  Call<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, self, AllocString("Roar"));
  EXPECT_EQ(calls.front(), "find 1 Nobody");
}

TEST_F(CharacterAiTest, StartPlayerScriptPutsThePlayersDigitAtCharacter12AndAddsFlag10) {
  // The digit 9 stands at index 12 and must be replaced; the Q characters lie beyond the 14 that
  // are copied and must not appear.
  PlantString(0x1C83AC, "taunt_player9zQQQ");
  flags = 0x21;
  calls.clear();
  Call<Cdecl, void(uint32_t, int32_t)>(0x10F458, self, 0);
  // The lookup, the entry, the hold flag, the script and last the target flags make five lines.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[1], "entry taunt_player1z");  // 14 characters, the 13th the digit
  // Player number 0 is written as the digit 1.
  EXPECT_EQ(calls[4], "target 7 31");
  calls.clear();
  Call<Cdecl, void(uint32_t, int32_t)>(0x10F458, self, 1);
  EXPECT_EQ(calls[1], "entry taunt_player2z");
}

TEST_F(CharacterAiTest, RunningNamedScriptComparesTargetAndEntryOnly) {
  memory::Store32(current + 4, slotObject);
  // The number the entry stub makes for "Roar", so the current reference looks as if that script
  // were running.
  memory::Store32(current + 8, 4 * 100 + 'r');
  // The routine builds its own reference with mode 0, so a match here shows that the mode is not
  // compared.
  memory::Store8(current + 16, 19);
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(0x10F2B0, self, AllocString("Roar"))));
  // "Roam" has the same length but ends in m, which makes 509 instead of 514.
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t)>(0x10F2B0, self, AllocString("Roam"))));
  // The entry number still fits, but it now belongs to another slot object, and that alone makes
  // the answer false.
  memory::Store32(current + 4, slotObject + 4);
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t)>(0x10F2B0, self, AllocString("Roar"))));
}

TEST_F(CharacterAiTest, TargetScriptIsHandedOverAndComparedInThreeWords) {
  calls.clear();
  Call<Cdecl, void(uint32_t, uint32_t)>(0x10F343, self, AllocString("Chase"));
  EXPECT_EQ(calls, (std::vector<std::string>{"find 1 Boss", "entry Chase", "target 3 1B5890 601 0 0"}));
  // 601 is what "Chase" yields: 5 times 100 plus 101 for its final e. Each of the later steps
  // spoils one word and expects a mismatch.
  memory::Store32(targetCurrent + 4, slotObject);
  memory::Store32(targetCurrent + 8, 601);
  memory::Store32(targetCurrent + 12, 0);
  memory::Store16(targetCurrent + 18, 0x7777);  // not compared
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t)>(0x10F3C7, self, AllocString("Chase"))));
  memory::Store32(targetCurrent + 12, 1);
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t)>(0x10F3C7, self, AllocString("Chase"))));
  memory::Store32(targetCurrent + 12, 0);
  memory::Store32(targetCurrent + 8, 602);
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, uint32_t)>(0x10F3C7, self, AllocString("Chase"))));
}

TEST_F(CharacterAiTest, ModeIsTheCurrentReferencesByte16) {
  // Values on both sides of the limits 2 and 7, plus two with the top bit set, which must read as
  // large numbers and not negative ones.
  for (uint32_t mode : {0u, 1u, 2u, 6u, 7u, 19u, 0x81u, 0xFFu}) {
    // Sets the four bytes before the mode to ones, so reading at the wrong offset or width gives a
    // wrong answer.
    memory::Store32(current + 12, 0xFFFFFFFF);
    memory::Store8(current + 16, uint8_t(mode));
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x10EAD5, self)), mode);
    EXPECT_EQ((Call<Cdecl, bool(uint32_t)>(0x10EAF3, self)), mode < 2) << mode;
    EXPECT_EQ((Call<Cdecl, bool(uint32_t)>(0x10EB0F, self)), mode < 7) << mode;
  }
}

TEST_F(CharacterAiTest, FlagRoutinesWriteTheTargetChannelsFlagsWord) {
  // Two flags other than 0x10 are set, so the expected 111 and 101 show that adding and clearing
  // leave them alone.
  flags = 0x101;
  calls.clear();
  Call<Cdecl, void(uint32_t)>(0x10EA4F, self);
  Call<Cdecl, void(uint32_t)>(0x10EB22, self);  // ends by clearing 0x10 again
  Call<Cdecl, void(uint32_t)>(0x10EA15, self);
  Call<Cdecl, void(uint32_t)>(0x10EA32, self);
  flags = 0xFFFF;
  Call<Cdecl, void(uint32_t)>(0x10EA92, self);
  Call<Cdecl, void(uint32_t, float)>(0x10EB69, self, 1.5f);
  Call<Cdecl, void(uint32_t, float)>(0x10EB8C, self, 2.5f);
  const std::string h = Hex(self);
  EXPECT_EQ(calls, (std::vector<std::string>{"target 7 111", "behaviour 5 " + h + " 1", "behaviour 7 " + h + " 400000",
                                             "target 7 101", "target 7 22", "target 7 24", "target 7 FFEF",
                                             "goal 8 1.500000", "goal 12 2.500000"}));
  // 0xFEFF has all bits except 0x100, so a test of the wrong bit would be caught.
  for (uint16_t s : {uint16_t(0x100), uint16_t(0xFFFF), uint16_t(0), uint16_t(0xFEFF)}) {
    status = s;
    EXPECT_EQ((Call<Cdecl, bool(uint32_t)>(0x10E9CB, self)), (s & 0x100) != 0);
  }
}

TEST_F(CharacterAiTest, ClockIntervalFiresOnMultiplesOfTheStepCount) {
  // At 60 steps, 0.5 means every 30th tick and 1/60 every tick. 0.01 comes to less than one step
  // and never fires, not even on tick 0.
  PlantF32(0x1B4948, 60.0f);
  struct Case {
    int32_t tick;
    float interval;
    bool expected;
  } cases[] = {{0, 0.5f, true}, {0, 3.0f, true}, {60, 0.5f, true}, {61, 0.5f, false}, {-30, 0.5f, true},
               {29, 0.5f, false}, {7, 1.0f / 60.0f, true}, {0, 0.01f, false}, {60, 0.0f, false}};
  for (const Case& k : cases) {
    memory::Store32(0x2AFD58, uint32_t(k.tick));
    EXPECT_EQ((Call<Cdecl, bool(float)>(0x10EBC7, k.interval)), k.expected) << k.tick << " " << k.interval;
  }
}

TEST_F(CharacterAiTest, StateBit39AndTheHealthFraction) {
  Game(self).stateMaskLow = 0x1234;
  Game(self).stateMaskHigh = 0x41;
  // 0x100 has a zero low byte, so it counts as false and leaves the clear bit clear.
  Call<Cdecl, void(uint32_t, uint32_t)>(0x10EE4D, self, 0x100u);  // only the low byte counts
  EXPECT_EQ(Game(self).stateMaskHigh, 0x41u);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x10EE4D, self, 1u);
  // 0x41 with 0x80 added is 0xC1; the low word is checked as well because the mask is written back
  // whole.
  EXPECT_EQ(Game(self).stateMaskHigh, 0xC1u);
  EXPECT_EQ(Game(self).stateMaskLow, 0x1234u);
  Call<Cdecl, void(uint32_t, uint32_t)>(0x10EE4D, self, 0u);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x41u);

  double health = 30.0, maximum = 120.0;
  const uint32_t vital = MakeObject({});
  SetSlot(vital, 9, Stub<Thiscall, double(uint32_t)>([&](uint32_t v) {
            EXPECT_EQ(v, vital);
            return health;
          }));
  SetSlot(vital, 7, Stub<Thiscall, double(uint32_t)>([&](uint32_t v) {
            EXPECT_EQ(v, vital);
            return maximum;
          }));
  SetSlot(self, 40, Returns(vital));
  EXPECT_DOUBLE_EQ((Call<Cdecl, double(uint32_t)>(0x10EC5B, self)), 0.25);
  maximum = 0.0;
  // 30 divided by zero is infinity in floating point, and the routine passes it on.
  EXPECT_EQ((Call<Cdecl, double(uint32_t)>(0x10EC5B, self)), std::numeric_limits<double>::infinity());
}

// Adds two player slots, each with a session that logs and a hero at a known distance. `active` is
// what the player check answers, so a test can switch a slot off without removing its hero.
class CharacterPlayersTest : public CharacterAiTest {
 protected:
  void SetUp() override {
    CharacterAiTest::SetUp();
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t i) { return active[i]; });
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t session = MakeObject({});
      // The sessions of the two slots lie 184 bytes apart.
      memory::Store32(0x44A890 + 184 * i, session);
      SetSlot(session, 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this, i](uint32_t, uint32_t v) {
        Log("notify " + std::to_string(i) + " " + std::to_string(v));
      }));
      // One stub serves both push slots and logs the slot number, which is how the two range
      // checks are told apart.
      for (uint32_t s : {9u, 12u}) {
        SetSlot(session, s, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this, i, s](uint32_t, uint32_t v, float k) {
          const math::Vec3f& d = memory::Ref<math::Vec3f>(v);
          Log("push " + std::to_string(i) + " " + std::to_string(s) + " " + std::to_string(d.x) + " " +
              std::to_string(d.y) + " " + std::to_string(d.z) + " " + std::to_string(k));
        }));
      }
    }
    PlaceHero(0, 100.0f, 230.0f);  // 30 away
    PlaceHero(1, 140.0f, 200.0f);  // 40 away
  }
  uint32_t active[2] = {1, 1};
};

// At a range of 40 the hero 40 away is left out, and at 40.5 it is included. The last two cases
// switch off one slot and take the hero from the other.
TEST_F(CharacterPlayersTest, NotifyInRangeIsStrictAndSkipsInactiveOrHeroLessSlots) {
  struct Case {
    float range;
    uint32_t active0, active1;
    bool hero1;
    std::vector<std::string> expected;
  } cases[] = {
      {40.0f, 1, 1, true, {"notify 0 0"}},
      {40.5f, 1, 1, true, {"notify 0 0", "notify 1 0"}},
      {30.0f, 1, 1, true, {}},
      {50.0f, 0, 1, true, {"notify 1 0"}},
      {50.0f, 1, 1, false, {"notify 0 0"}},
  };
  for (const Case& k : cases) {
    active[0] = k.active0;
    active[1] = k.active1;
    // Zero in the second slot's hero word means that the player has no hero.
    memory::Store32(0x44A944, k.hero1 ? heroes[1] : 0);
    calls.clear();
    Call<Cdecl, void(uint32_t, float)>(0x10F597, self, k.range);
    EXPECT_EQ(calls, k.expected) << k.range;
  }
  SetTarget(heroes[1]);
  memory::Store32(0x44A944, heroes[1]);
  active[0] = active[1] = 1;
  calls.clear();
  Call<Cdecl, void(uint32_t)>(0x10ED16, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"notify 1 0"}));
  // Being the target is not enough: a slot that is switched off is not notified.
  active[1] = 0;
  calls.clear();
  Call<Cdecl, void(uint32_t)>(0x10ED16, self);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CharacterPlayersTest, CheckInRangePushesAlongTheOffsetOrARandomFlatDirectionFromStraightAbove) {
  PlantF32(0x1B3D48, 0.0f);
  Fake<Cdecl, uint32_t(uint32_t)>(0x10E396, [this](uint32_t out) {
    Log("unit");
    // A vector of length 1 with a clear z part, so the test can see that z is dropped and x and y
    // are kept as they are.
    memory::Ref<math::Vec3f>(out) = {0.6f, -0.48f, 0.64f};
    return out;
  });
  calls.clear();
  Call<Cdecl, void(uint32_t, float, float)>(0x10F5E6, self, 35.0f, 2.0f);
  // A range of 35 reaches the hero at 30 but not the one at 40. The pushed offset is the full one,
  // including 4 in z.
  EXPECT_EQ(calls, (std::vector<std::string>{"push 0 12 0.000000 30.000000 4.000000 2.000000"}));
  calls.clear();
  Call<Cdecl, void(uint32_t, float, float)>(0x10F4A7, self, 45.0f, 3.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"push 0 9 0.000000 30.000000 4.000000 3.000000",
                                             "push 1 9 40.000000 0.000000 4.000000 3.000000"}));
  // Puts the hero at the character's own x and y, leaving a purely vertical offset.
  PlaceHero(0, 100.0f, 200.0f);
  calls.clear();
  Call<Cdecl, void(uint32_t, float, float)>(0x10F5E6, self, 35.0f, 2.0f);
  // The random vector is asked for before the push, and its 0.64 in z has become 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"unit", "push 0 12 0.600000 -0.480000 0.000000 2.000000"}));
}

TEST_F(CharacterPlayersTest, SidewaysPushIsAtRightAnglesToTheLineToTheTargetedHero) {
  uint32_t chance = 1;
  Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [&](int32_t n) {
    Log("chance " + std::to_string(n));
    return chance;
  });
  PlaceHero(1, 130.0f, 240.0f);  // (30, 40) from the character
  SetTarget(heroes[1]);
  calls.clear();
  Call<Cdecl, void(uint32_t, float)>(0x10ED68, self, 5.0f);
  // (40, -30) is perpendicular to (30, 40), since 30 times 40 minus 40 times 30 is 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 50", "push 1 12 40.000000 -30.000000 0.000000 5.000000"}));
  // The other outcome of the draw turns the direction round: both components change sign.
  chance = 0;
  calls.clear();
  Call<Cdecl, void(uint32_t, float)>(0x10ED68, self, 5.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 50", "push 1 12 -40.000000 30.000000 0.000000 5.000000"}));
  active[1] = 0;
  calls.clear();
  Call<Cdecl, void(uint32_t, float)>(0x10ED68, self, 5.0f);
  // The log is empty, so the chance is not drawn either when the targeted hero's slot is off.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace characters
