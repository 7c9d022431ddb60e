/*
 * Runs guest script-hook commands by their addresses against fake scripts, references and
 * sub-objects, and checks which keeper receives which record. SetUp plants fakes that append a
 * line to the shared calls log, so a test compares the whole order of lookup, hand-over and
 * destruction. A lookup goes from a script name to a fake script, then through the script's slot 0
 * to a reference, which the command hands on directly or as one of two other record forms. Tests
 * clear the log between commands, because SetUp and earlier commands share it.
 */
#include <map>

#include "title/world/object_commands.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;

// Stored at +8 of a reference when a name has no entry. Being distinct from the planted entries
// 0x31 to 0x61, it shows up in a log line as 7FFFFFFF when a lookup missed.
constexpr uint32_t kHookTestNoEntry = 0x7FFFFFFF;

// Scripts are fake objects whose slot 0 fills a reference with (script, entry of the name);
// keepers record what they are handed as "who target entry word/mode".
class HookCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    PlantString(0x1E5280, ".scr");
    // Writes an empty reference: target 0 and no entry. Script slot 0 below writes the same first
    // word but logs nothing, so "ref.new" in the log means a reference was made without asking a
    // script.
    Fake<Thiscall, uint32_t(uint32_t)>(0x69449, [this](uint32_t r) {
      memory::Store32(r, 0x1BA8C8);
      memory::Store32(r + 4, 0);
      memory::Store32(r + 8, kHookTestNoEntry);
      Log("ref.new");
      return r;
    });
    // Logs the first word of what is destroyed, which tells the three record forms apart: 1BA8C8
    // for a plain reference, 1B5888 and 1B5890 for the two built from one.
    Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t r) { Log("ref.destroy " + Hex(memory::Load32(r))); });
    // Builds the 1B5888 form: target and entry are copied from the source, the word at +12 is
    // cleared and the mode goes into the byte at +16.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x22AF6, [](uint32_t r, uint32_t s, uint32_t mode) {
      memory::Store32(r, 0x1B5888);
      memory::Store32(r + 4, memory::Load32(s + 4));
      memory::Store32(r + 8, memory::Load32(s + 8));
      memory::Store32(r + 12, 0);
      memory::Store8(r + 16, uint8_t(mode));
      return r;
    });
    // Builds the 1B5890 form, which takes no mode. Bytes +16 and +17 are not written here, so
    // Record is asked to leave them out for keepers that get this form.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B5C, [](uint32_t r, uint32_t s) {
      memory::Store32(r, 0x1B5890);
      memory::Store32(r + 4, memory::Load32(s + 4));
      memory::Store32(r + 8, memory::Load32(s + 8));
      memory::Store32(r + 12, 0);
      memory::Store16(r + 18, 0);
      return r;
    });
    manager = Alloc(16);
    Fake<Cdecl, uint32_t()>(0x698E2, [this] { return manager; });
    // An unknown name gives emptyScript, not 0, so the command goes on to ask a script that has no
    // entries.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69860, [this](uint32_t m, uint32_t name) {
      EXPECT_EQ(m, manager);
      const std::string n = memory::ReadGuestCString(name, 300);
      Log("find " + n);
      auto it = scripts.find(n);
      return it == scripts.end() ? emptyScript : it->second;
    });
    // Slot 0 of a script. The target is stored even when the name is missing; for example "shut"
    // on gates gives target gates with entry 7FFFFFFF.
    const uint32_t scriptSlots = Table({Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
        [this](uint32_t script, uint32_t result, uint32_t name) {
          const std::string n = memory::ReadGuestCString(name, 300);
          auto it = entries[script].find(n);
          memory::Store32(result, 0x1BA8C8);
          memory::Store32(result + 4, script);
          memory::Store32(result + 8, it == entries[script].end() ? kHookTestNoEntry : it->second);
          return result;
        })});
    for (uint32_t* s : {&doors, &gates, &emptyScript, &ownScript}) {
      *s = Alloc(8);
      memory::Store32(*s, scriptSlots);
    }
    scripts = {{"doors.scr", doors}, {"gates.scr", gates}};
    entries[doors] = {{"open", 0x31}, {"shut", 0x32}};
    entries[gates] = {{"open", 0x41}};
    entries[ownScript] = {{"wave", 0x51}};
    // The script at this fixed address stands in when an object's own script word is 0. Its "wave"
    // is 0x61 against 0x51 in ownScript, so the logged entry tells which one was asked.
    entries[0x1DF280] = {{"wave", 0x61}};
    memory::Store32(0x1DF280, scriptSlots);

    modeObject = Alloc(32);
    memory::Store32(modeObject, Table({0, 0, 0, 0, Keeper("mode", true)}));
    // Slot 3 takes a record and slot 4 answers self + 8, where Keeper leaves its copy, so a later
    // command can read back what an earlier one stored.
    for (uint32_t* sub : {&tracker, &sub9, &sub10}) {
      *sub = Alloc(32);
      memory::Store32(*sub, Table({0, 0, 0, Keeper(*sub == tracker ? "sub8" : *sub == sub9 ? "sub9" : "sub10", false),
                                   Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t s) { return s + 8; })}));
      // What each keeps before a command runs: a record no command builds.
      for (uint32_t k = 0; k < 5; ++k) memory::Store32(*sub + 8 + 4 * k, 0xDD0 + k);
    }
    object = Placed(1, 2, 3);
    const uint32_t member = Alloc(32);
    std::vector<uint32_t> ms(10, 0);
    // Slot 1 answers the address of the script word at member + 4. Keeper copies from +8 on, so
    // recording a hook leaves that word alone.
    ms[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t m) { return m + 4; });
    for (uint32_t k : {2u, 5u, 7u, 9u}) ms[k] = Keeper("script." + std::to_string(k), false);
    memory::Store32(member, Table(ms));
    Obj(object).script = member;
    // Two event kinds go to plain routines instead of member slots. The address becomes part of
    // the log text, such as "attach3555F".
    for (uint32_t at : {0x3555Fu, 0x354F3u})
      Fake<Cdecl, bool(uint32_t, uint32_t)>(at, [this, at](uint32_t o, uint32_t r) {
        EXPECT_EQ(o, object);
        Log("attach" + Hex(at) + " " + Record(r, false));
        return true;
      });
  }
  // A keeper slot (self, record) that logs the record and keeps a copy at self + 8.
  uint32_t Keeper(const std::string& who, bool withByte) {
    // The copy is five words, +0 to +19, so it fills +8 to +27 of a 32-byte object.
    return Stub<Thiscall, void(uint32_t, uint32_t)>([this, who, withByte](uint32_t self, uint32_t r) {
      Log(who + " " + Record(r, withByte));
      for (uint32_t k = 0; k < 5; ++k) memory::Store32(self + 8 + 4 * k, memory::Load32(r + 4 * k));
    });
  }
  static std::string Record(uint32_t r, bool withByte) {
    std::string s = Hex(memory::Load32(r)) + " " + Hex(memory::Load32(r + 4)) + " " + Hex(memory::Load32(r + 8));
    return withByte ? s + " " + Hex(memory::Load32(r + 12)) + "/" + Hex(memory::Load8(r + 16)) : s;
  }
  std::string Ref(uint32_t vtable, uint32_t target, uint32_t entry) { return Hex(vtable) + " " + Hex(target) + " " + Hex(entry); }

  uint32_t manager = 0, doors = 0, gates = 0, emptyScript = 0, ownScript = 0, object = 0;
  std::map<std::string, uint32_t> scripts;
  std::map<uint32_t, std::map<std::string, uint32_t>> entries;
};

// The expected mode 0x13 is 19 in decimal. The first reference is destroyed before the record
// reaches the mode object, and the record itself afterwards.
TEST_F(HookCommandsTest, OwnScriptEntryBindsInModeNineteenOnlyWhenItExists) {
  const uint32_t member = Obj(object).script;
  for (uint32_t script : {ownScript, 0u}) {
    calls.clear();
    memory::Store32(member + 4, script);
    EXPECT_EQ(Command(0xD1F68, object, AllocString("wave")), 0u);
    const uint32_t target = script ? script : 0x1DF280;
    const uint32_t entry = script ? 0x51 : 0x61;
    EXPECT_EQ(calls, (std::vector<std::string>{"ref.destroy 1BA8C8", "mode 1B5888 " + Hex(target) + " " + Hex(entry) + " 0/13",
                                                 "ref.destroy 1B5888"}));
  }
  calls.clear();
  memory::Store32(member + 4, ownScript);
  // No script has "jump": the mode object is not called, yet both the reference and the record
  // built from it are still destroyed.
  Command(0xD1F68, object, AllocString("jump"));
  EXPECT_EQ(Count("mode"), 0);
  EXPECT_EQ(Count("ref.destroy"), 2);
  calls.clear();
  EXPECT_EQ(Command(0xD1F68, 0, AllocString("wave")), 0u);
  EXPECT_EQ(Count("mode"), 0);
}

TEST_F(HookCommandsTest, ClearModeScriptHandsAnEmptyRecord) {
  // Replaces the fake with one that leaves junk at +12 and +16. The expected "0/0" then shows that
  // the handed record does not carry that junk over.
  Fake<Thiscall, uint32_t(uint32_t)>(0x69449, [](uint32_t r) {
    memory::Store32(r, 0x1BA8C8);
    memory::Store32(r + 4, 0);
    memory::Store32(r + 8, kHookTestNoEntry);
    memory::Store32(r + 12, 0xEEEEEEEE);
    memory::Store8(r + 16, 0xEE);
    return r;
  });
  Command(0xD2040, object);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode 1B5888 0 7FFFFFFF 0/0", "ref.destroy 1B5888"}));
  calls.clear();
  Command(0xD2040, 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HookCommandsTest, MemberHooksGoToTheirSubObjectEvenWithoutTheEntry) {
  struct Case {
    uint32_t at;
    std::string who;
  };
  for (const Case& k : {Case{0xD2708, "sub8"}, Case{0xD27FD, "sub9"}, Case{0xD28F2, "sub10"}}) {
    calls.clear();
    // The extension is replaced before the lookup: "doors.lvl" is searched as "doors.scr".
    EXPECT_EQ(Command(k.at, object, AllocString("doors.lvl"), AllocString("shut")), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"find doors.scr", "ref.destroy 1BA8C8", k.who + " " + Ref(0x1B5890, doors, 0x32),
                                                 "ref.destroy 1B5890"}));
    calls.clear();
    // A missing script still reaches the keeper, as emptyScript with no entry, unlike the mode
    // command, which hands over nothing when the entry is missing.
    Command(k.at, object, AllocString("nowhere"), AllocString("shut"));
    EXPECT_EQ(Matching(k.who), (std::vector<std::string>{k.who + " " + Ref(0x1B5890, emptyScript, kHookTestNoEntry)}));
  }
  calls.clear();
  Command(0xD27FD, 0, AllocString("doors"), AllocString("shut"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(HookCommandsTest, HasMemberHookAsksSubObjectsNineAndTenOnly) {
  const uint32_t doorsText = AllocString("doors"), open = AllocString("open");
  // The sub-objects still hold the 0xDD0 to 0xDD4 filler, so nothing matches. Hooking sub8 next
  // does not change the answer; hooking sub9 does.
  EXPECT_EQ(Command(0xD29E7, object, doorsText, open), 0u);
  Command(0xD2708, object, doorsText, open);
  EXPECT_EQ(Command(0xD29E7, object, doorsText, open), 0u);
  Command(0xD27FD, object, doorsText, open);
  EXPECT_EQ(Command(0xD29E7, object, doorsText, open), 1u);
  EXPECT_EQ(Command(0xD29E7, object, AllocString("gates"), open), 0u);
  Command(0xD28F2, object, AllocString("gates"), open);
  EXPECT_EQ(Command(0xD29E7, object, AllocString("gates"), open), 1u);
  // The word at +12 takes part in the comparison.
  memory::Store32(sub10 + 8 + 12, 5);
  EXPECT_EQ(Command(0xD29E7, object, AllocString("gates"), open), 0u);
  EXPECT_EQ(Command(0xD29E7, 0, doorsText, open), 0u);
}

TEST_F(HookCommandsTest, EventHookKindsReachTheirKeepers) {
  struct Case {
    uint32_t kind;
    std::string keeper;
  };
  const uint32_t a = AllocString("doors"), e = AllocString("open");
  // Odd kinds and kind 6 go to member slots 2, 5, 7 and 9; kinds 2 and 4 go to the attach
  // routines. The plain 1BA8C8 reference is handed over without conversion.
  for (const Case& k : {Case{1, "script.2"}, Case{2, "attach3555F"}, Case{3, "script.5"}, Case{4, "attach354F3"},
                        Case{5, "script.7"}, Case{6, "script.9"}}) {
    calls.clear();
    EXPECT_EQ(Command(0xD2CB6, object, k.kind, a, e), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"find doors.scr", k.keeper + " " + Ref(0x1BA8C8, doors, 0x31),
                                                 "ref.destroy 1BA8C8"}));
    calls.clear();
    // Clearing sends an empty reference to the same keeper that setting used.
    EXPECT_EQ(Command(0xD2DD8, object, k.kind), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"ref.new", k.keeper + " " + Ref(0x1BA8C8, 0, kHookTestNoEntry),
                                                 "ref.destroy 1BA8C8"}));
  }
  for (uint32_t kind : {0u, 7u}) {
    calls.clear();
    // Kinds just outside 1 to 6 still build and destroy their reference, but no keeper is called.
    Command(0xD2CB6, object, kind, a, e);
    Command(0xD2DD8, object, kind);
    EXPECT_EQ(calls, (std::vector<std::string>{"find doors.scr", "ref.destroy 1BA8C8", "ref.new", "ref.destroy 1BA8C8"}));
  }
  calls.clear();
  // With object 0 the commands stop before the script lookup, so even "find" is absent.
  Command(0xD2CB6, 0, 1, a, e);
  Command(0xD2DD8, 0, 2);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
