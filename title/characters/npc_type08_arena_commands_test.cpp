/*
 * Drives the arena command routine on a raw character and checks what it calls and which fields it
 * changes. The fixture fakes the wall, message, machine and hud routines with ones that write a
 * line to the shared call log, and the raise and lower fakes also switch the wall flag so that
 * later commands see the new state. Objects reach the routine through a map from handle address to
 * object, which LinkAll fills and the last test leaves empty. Tests clear the log between
 * commands, so an expected list covers what ran since the last clear.
 */
#include <map>
#include <string>
#include <vector>

#include "title/characters/character_calls.h"
#include "title/characters/npc_type08.h"
#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

class NpcType08ArenaCommandTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    self = Alloc(1456);
    memory::FillGuest(self, 0, 1456);
    // The arena lies inside the character, so commands take self while the fakes get the arena's
    // own address. Logged as a distance from self it reads 4B0 wherever the memory was allocated.
    arena = self + uint32_t(offsetof(NpcType08, arena));
    for (uint32_t i = 0; i < 8; ++i) A().messages[i] = 0x9000 + i;
    Npc08CommandCounter = 0;
    Npc08MessageLimit1 = 2;
    // Keyed by the address of the handle, not by its contents; a handle that was not linked gives
    // the null object.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      const auto it = targets.find(h);
      return it == targets.end() ? core::kNullGameObject : it->second;
    });
    Fake<Thiscall, void(uint32_t)>(kNpc08ArenaRaiseWallAt, [this](uint32_t a) {
      Log("raise " + Hex(a - self));
      A().active = 1;
    });
    Fake<Thiscall, void(uint32_t)>(kNpc08ArenaLowerWallAt, [this](uint32_t a) {
      Log("lower " + Hex(a - self));
      A().active = 0;
    });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t)>(kNpc08ArenaShowMessageAt, [this](uint32_t a, int32_t i, int32_t s) {
      Log("message " + Hex(a - self) + " " + std::to_string(i) + " " + std::to_string(s));
    });
    Fake<Thiscall, void(uint32_t)>(kNpc08MachineActivateAt, [this](uint32_t m) { Log("activate " + names[m]); });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [this](uint32_t key, int32_t style) {
      Log("hud " + Hex(key) + " " + std::to_string(style));
      return 0x7700u;
    });
  }
  uint32_t Object(const std::string& name) {
    const uint32_t o = MakeObject({}, 968);
    // Starts at offset 4 because the first word holds the method table that SetSlot needs.
    memory::FillGuest(o + 4, 0, 964);
    SetSlot(o, kNpc08SlotSetMode, Stub<Thiscall, void(uint32_t, int32_t)>([this, name](uint32_t, int32_t m) {
              Log("mode " + name + " " + std::to_string(m));
            }));
    names[o] = name;
    return o;
  }
  void LinkAll() {
    const uint32_t objects = arena + uint32_t(offsetof(NpcType08Arena, levelObjects));
    targets[objects] = Object("first");
    targets[objects + 4] = Object("second");
    targets[objects + 8] = Object("third");
    machine = Object("machine");
    targets[arena + uint32_t(offsetof(NpcType08Arena, machine))] = machine;
  }
  void Command(int32_t n) { Call<Thiscall, void(uint32_t, int32_t)>(kNpc08ArenaCommandAt, self, n); }
  NpcType08Arena& A() { return memory::Ref<NpcType08Arena>(arena); }
  uint32_t self = 0, arena = 0, machine = 0;
  std::map<uint32_t, uint32_t> targets;
  std::map<uint32_t, std::string> names;
};

TEST_F(NpcType08ArenaCommandTest, TheWallCommands) {
  // -1 while the wall is down leaves the counter alone.
  Command(-1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Npc08CommandCounter.Get(), 0);
  // 0 toggles: raised when down.
  Command(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"raise 4B0", "message 4B0 0 1"}));
  calls.clear();
  // The first -1 only counts, the second in a row lowers.
  Command(-1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Npc08CommandCounter.Get(), 1);
  Command(-1);
  EXPECT_EQ(calls, (std::vector<std::string>{"lower 4B0", "message 4B0 1 1"}));
  EXPECT_EQ(Npc08CommandCounter.Get(), 0);
  calls.clear();
  // Any other command breaks the run.
  Command(0);
  Command(-1);
  Command(7);
  EXPECT_EQ(Npc08CommandCounter.Get(), 0);
  Command(-1);
  EXPECT_EQ(Npc08CommandCounter.Get(), 1);
  // The wall raised by the first of these commands is still up, because the two lone -1 commands
  // only counted, so this 0 lowers it.
  Command(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"raise 4B0", "message 4B0 0 1", "lower 4B0", "message 4B0 1 1"}));
  EXPECT_EQ(Npc08CommandCounter.Get(), 0);
}

TEST_F(NpcType08ArenaCommandTest, TheTrapCommandSwitchesTheObjectsAndSilencesTheMachine) {
  LinkAll();
  memory::Store8(machine + kNpc08MachineEmitting, 1);
  memory::Store8(machine + kNpc08MachineEmitAlways, 1);
  A().commandValue = 4;
  A().modeValue = 2.0f;
  Npc08CommandCounter = 1;
  const uint32_t partner = Object("partner");
  // The three flag bytes begin as 5A so that each write shows. Passing 0, 0, 1 leaves the bytes 00
  // 00 01, which a little-endian load reads as 010000.
  memory::FillGuest(partner + kArenaMachinePartnerFlags, 0x5A, 3);
  targets[machine + kNpc08MachinePartner] = partner;
  Command(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode third -1", "mode second -1", "mode first -1", "message 4B0 2 1"}));
  EXPECT_EQ(memory::Load32(partner + kArenaMachinePartnerFlags) & 0xFFFFFF, 0x010000u);
  EXPECT_EQ(A().mode, 4);
  EXPECT_EQ(A().modeValue, 0.0f);
  EXPECT_EQ(A().commandValue, 0);
  EXPECT_EQ(memory::Load8(machine + kNpc08MachineEmitting), 0);
  EXPECT_EQ(memory::Load8(machine + kNpc08MachineEmitAlways), 0);
  EXPECT_EQ(Npc08CommandCounter.Get(), 0);
}

TEST_F(NpcType08ArenaCommandTest, TheBeamCommandOpensTheMachineAndHintsOnTheThirdUntrappedCommand) {
  LinkAll();
  Command(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode second -1", "mode third -1", "mode first 1", "activate machine",
                                             "message 4B0 3 1"}));
  EXPECT_EQ(A().mode, 8);
  EXPECT_EQ(A().beamMessageCount, 1);
  calls.clear();
  // The second command takes the count from 1 to 2 without a hint, so it makes the same number of
  // calls as the first.
  Command(2);
  EXPECT_EQ(calls.size(), 5u);
  calls.clear();
  Command(2);
  // At count 2 the limit is met, and the hint uses message 6, planted as 9006. The count goes to 0
  // and is then incremented, hence 1.
  EXPECT_EQ(calls.back(), "hud 9006 4");
  EXPECT_EQ(A().beamMessageCount, 1);
  EXPECT_EQ(Npc08MessageLimit1.Get(), 3);
  // While something is trapped the count stands still.
  A().trapped = 1;
  Command(2);
  EXPECT_EQ(A().beamMessageCount, 1);
  // Sealed: nothing but the counter.
  A().sealed = 1;
  Npc08CommandCounter = 1;
  calls.clear();
  Command(2);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Npc08CommandCounter.Get(), 0);
}

TEST_F(NpcType08ArenaCommandTest, WithoutAMachineTheCommandsTouchNoMachine) {
  // Unlinked handles resolve to the null object and the mode calls still go through its slot, so
  // it borrows the table of an ordinary object.
  memory::Store32(core::kNullGameObject, memory::Load32(Object("null")));
  const uint8_t before = memory::Load8(core::kNullGameObject + kNpc08MachineEmitting);
  Command(2);
  Command(1);
  for (const std::string& s : calls) EXPECT_EQ(s.find("activate"), std::string::npos) << s;
  EXPECT_EQ(memory::Load8(core::kNullGameObject + kNpc08MachineEmitting), before);
}

}  // namespace
}  // namespace characters
