/*
 * Runs the arena's start, raise and lower routines through their guest entries against faked
 * engine calls, and compares the order of what they do. The fakes append a line of text to a
 * shared call log, while two maps stand in for the engine's state: one from handle address to
 * linked object, one from name to level object. A test fills those maps and the arena's fields,
 * makes the call, then checks the log and the fields. Tests that call a routine repeatedly clear
 * the log in between, since some checks pick entries by position.
 */
#include <map>
#include <string>
#include <vector>

#include "title/characters/character_calls.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

class NpcType08ArenaWallTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    arena = Alloc(256);
    // Zeroed memory leaves all pillars and handles empty, but zero is not the idle value of the
    // countdown or the loop sound, so those two are set to -1 afterwards.
    memory::FillGuest(arena, 0, 256);
    A().countdown = -1;
    A().loopSound = -1;
    A().wallSound = 0x8300;
    // Each message key carries its index, so a logged "hud 9007" can only have come from
    // messages[7].
    for (uint32_t i = 0; i < 8; ++i) A().messages[i] = 0x9000 + i;
    // These limits are globals that a raise rewrites to 3, so they are put back before each test;
    // otherwise the outcome would depend on test order.
    Npc08MessageLimit0 = 2;
    Npc08MessageLimit2 = 2;
    Npc08HintInterval = 10;
    memory::Ref<math::Vec3f>(kNpcZeroVector) = {0.0f, 0.0f, 0.0f};
    // The null game object answers the mode operation harmlessly.
    memory::Store32(core::kNullGameObject, memory::Load32(Object("null")));
    // A handle is known by its address. One that was never linked resolves to the null object,
    // which lets the code under test set modes on objects the level lacks.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      const auto it = targets.find(h);
      return it == targets.end() ? core::kNullGameObject : it->second;
    });
    // The handle is logged as an offset from the arena, so the expected text doesn't depend on
    // where the arena was allocated.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t o) {
      Log("link " + Hex(h - arena) + " " + names[o]);
      targets[h] = o;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [this](uint32_t name) {
      const auto it = level.find(memory::ReadGuestCString(name, 32));
      return it == level.end() ? 0u : it->second;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t kind) {
      Log("item " + memory::ReadGuestCString(pack, 32) + " " + memory::ReadGuestCString(item, 32) + " " +
          std::to_string(kind));
      return 0x8400u;
    });
    // The three coordinates are logged as one sum, which is 0 for the zero vector. The returned
    // 0x55 shows up as 85 in the hold and stop entries, which print in decimal.
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float y, float z,
                                                                             float v) {
      Log("play " + Hex(s) + " " + std::to_string(x + y + z) + " " + std::to_string(v));
      return 0x55;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [this](uint32_t key, int32_t style) {
      Log("hud " + Hex(key) + " " + std::to_string(style));
      return 0x7700u;
    });
  }
  // A level object whose mode and link operations are logged.
  uint32_t Object(const std::string& name, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    const uint32_t o = MakeObject({}, 968);
    // The clear starts at offset 4 to keep the first word, the table pointer through which the
    // slots set below are reached.
    memory::FillGuest(o + 4, 0, 964);
    SetSlot(o, kNpc08SlotSetMode, Stub<Thiscall, void(uint32_t, int32_t)>([this, name, o](uint32_t self, int32_t m) {
              // Table words are compared rather than addresses, because the null object is a
              // different address that borrows this table.
              EXPECT_EQ(memory::Load32(self), memory::Load32(o)) << name;  // o, or the null object sharing its table
              Log("mode " + name + " " + std::to_string(m));
            }));
    SetSlot(o, kNpc08SlotOnLinked, Stub<Thiscall, uint32_t(uint32_t)>([this, name, o](uint32_t self) {
              EXPECT_EQ(memory::Load32(self), memory::Load32(o)) << name;  // o, or the null object sharing its table
              Log("linked " + name);
              return 0u;
            }));
    Game(o).position = {x, y, z};
    names[o] = name;
    return o;
  }
  NpcType08Arena& A() { return memory::Ref<NpcType08Arena>(arena); }
  uint32_t Handle(size_t offset) { return arena + uint32_t(offset); }
  void Raise() { Call<Thiscall, void(uint32_t)>(kNpc08ArenaRaiseWallAt, arena); }
  void Lower() { Call<Thiscall, void(uint32_t)>(kNpc08ArenaLowerWallAt, arena); }
  // Links entries 1 and 2 directly, so the raise and lower tests needn't run the start routine and
  // its log entries.
  void LinkLevelObjects() {
    targets[Handle(offsetof(NpcType08Arena, levelObjects)) + 4] = Object("second");
    targets[Handle(offsetof(NpcType08Arena, levelObjects)) + 8] = Object("third");
  }
  uint32_t arena = 0;
  std::map<uint32_t, uint32_t> targets;
  std::map<std::string, uint32_t> level;
  std::map<uint32_t, std::string> names;
};

TEST_F(NpcType08ArenaWallTest, StartLinksTheOwnerAndTheNamedObjectsOfTheLevel) {
  const uint32_t owner = Object("owner");
  level["hound_gate"] = Object("gate", 1.0f, 2.0f, 3.0f);
  level["hound_door_b"] = Object("doorB", 4.0f, 5.0f, 6.0f);  // the second is missing
  level["hound_group_b"] = Object("groupB", 7.0f, 8.0f, 9.0f);
  level["hound_machine"] = Object("machine");
  level["hound_machine_light"] = Object("light");
  A().mode = 8;
  A().modeValue = 3.0f;
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpc08ArenaStartAt, arena, owner);
  // The partner's handle sits in the machine object, so its offset from the arena is worked out
  // from both addresses, in wrapping unsigned arithmetic.
  const std::string m = Hex(level["hound_machine"] + kNpc08MachinePartner - arena);
  // The level object handles begin at 6C, so the third is at 6C + 8 = 74. The second is missing:
  // it gets no link, and its mode call reaches the null object.
  EXPECT_EQ(calls, (std::vector<std::string>{"link 20 owner", "link 6C gate", "linked gate", "link 74 doorB",
                                             "linked doorB", "mode null -1", "mode doorB -1", "link A0 groupB",
                                             "link 24 machine", "link " + m + " light"}));
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().modeValue, 0.0f);
  EXPECT_EQ(A().levelPoints[0].z, 3.0f);
  // The missing second object leaves its point at the zero that the fixture filled in.
  EXPECT_EQ(A().levelPoints[1].x, 0.0f);
  EXPECT_EQ(A().levelPoints[2].y, 5.0f);
  EXPECT_EQ(A().groupPoints[0].y, kNpc08GroupHeightA());
  // Group 0 is missing and keeps its default point, while group 1 takes the position of the object
  // found.
  EXPECT_EQ(A().groupPoints[0].x, 0.0f);
  EXPECT_EQ(A().groupPoints[1].x, 7.0f);
}

TEST_F(NpcType08ArenaWallTest, WithoutTheMachineThePartnerIsNeverLinked) {
  level["hound_machine_light"] = Object("light");
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpc08ArenaStartAt, arena, Object("owner"));
  for (const std::string& s : calls) EXPECT_EQ(s.find("light"), std::string::npos) << s;
  EXPECT_EQ(targets.count(Handle(offsetof(NpcType08Arena, machine))), 0u);
}

TEST_F(NpcType08ArenaWallTest, RaisingShowsThePillarsStartsTheLoopOnceAndHintsOnTheThirdRaise) {
  LinkLevelObjects();
  const uint32_t pillar = Object("pillar");
  // The mask includes bit 0x200, so the raise has something to clear; the expected 4001000 shows
  // that the other bits survive.
  Game(pillar).stateMaskLow = 0x4001200;
  A().pillars[3] = pillar;
  A().trapped = 1;
  Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(pillar) + " 4001000 0", "mode third 0", "mode second 0",
                                             "item hound_sfx hound_wall_up 1", "play 8400 0.000000 1.000000",
                                             "play 8300 0.000000 1.000000", "hold 85"}));
  EXPECT_EQ(A().active, 1);
  EXPECT_EQ(A().countdown, 900);
  EXPECT_EQ(Npc08HintInterval.Get(), 3600);
  EXPECT_EQ(A().loopSound, 0x55);
  calls.clear();
  Raise();
  for (const std::string& s : calls) EXPECT_EQ(s.find("hold"), std::string::npos) << s;
  calls.clear();
  // The third counted raise shows both hints, the trapped one first; then every third.
  Raise();
  // Entries 0 to 2 are the pillar's mask and the two mode changes, so the messages start at entry
  // 3.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.begin() + 5),
            (std::vector<std::string>{"hud 9007 4", "hud 9005 4"}));
  EXPECT_EQ(Npc08MessageLimit0.Get(), 3);
  EXPECT_EQ(Npc08MessageLimit2.Get(), 3);
  // Both counts are reset to 0 when their message shows and then incremented in the same raise,
  // hence 1.
  EXPECT_EQ(A().commandValue, 1);
  EXPECT_EQ(A().wallMessageCount, 1);
  // Two raises take the counts from 1 to 3, the new limit, so the raise after them shows the
  // messages again.
  for (int i = 0; i < 2; ++i) Raise();
  calls.clear();
  Raise();
  EXPECT_EQ(calls[3], "hud 9007 4");
  // Nothing trapped: only the raise count runs.
  A().trapped = 0;
  // Set equal to the limit, so the very next raise shows this message, while the trapped count
  // must stay at 1.
  A().commandValue = 3;
  calls.clear();
  Raise();
  EXPECT_EQ(calls[3], "hud 9005 4");
  EXPECT_EQ(A().wallMessageCount, 1);
}

TEST_F(NpcType08ArenaWallTest, LoweringHidesThePillarsAndStopsTheLoopEvenWhenNoneRuns) {
  LinkLevelObjects();
  const uint32_t pillar = Object("pillar");
  Game(pillar).stateMaskLow = 0x4001000;
  // The last of the twelve slots, which also checks that the loop reaches the end of the array.
  A().pillars[11] = pillar;
  A().active = 1;
  A().countdown = 40;
  Lower();
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(pillar) + " 4001200 0", "mode third -1", "mode second -1",
                                             "stop -1", "item hound_sfx hound_wall_down 1",
                                             "play 8400 0.000000 1.000000"}));
  EXPECT_EQ(A().active, 0);
  EXPECT_EQ(A().countdown, -1);
  // With a loop running, its own handle must be the one stopped, and the field must return to -1.
  A().loopSound = 0x55;
  calls.clear();
  Lower();
  EXPECT_EQ(calls[3], "stop 85");
  EXPECT_EQ(A().loopSound, -1);
}

}  // namespace
}  // namespace characters
