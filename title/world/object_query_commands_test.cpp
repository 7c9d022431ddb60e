/*
 * Checks the commands that search by a shared name, by nearness and by property, raise a named
 * event, trigger the global character and pass on an AI value. Guest routines are replaced by
 * fakes that write to the fixture's calls log, and the expected log shows both the arguments and
 * the order of the calls. Each test also passes object 0 and checks that the work behind the
 * command was not started.
 */
#include <string>
#include <vector>

#include "title/core/object_queries.h"
#include "title/world/entries.h"
#include "title/world/object_commands.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;

constexpr uint32_t kSharingNameAt = 0xD3AFB, kNamedNearAt = 0xD4B83, kRaiseEventAt = 0xD5504,
                   kTriggerCharacterAt = 0xD50B4, kApplyAiValueAt = 0xD54D3;

using QueryCommandsTest = world_testing::CommandTest;

TEST_F(QueryCommandsTest, SharingNameFillsTheFoundListUnderTheNameProperty) {
  const uint32_t o = Placed(1, 2, 3), a = Placed(4, 5, 6), b = Placed(7, 8, 9);
  uint32_t nameValue = 0;
  // Logs the key as an address, since it is a fixed one in guest memory and not a text from the
  // script.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [&](uint32_t self, uint32_t key, int32_t n) {
    Log("property " + Hex(self) + " " + Hex(key) + " " + std::to_string(n));
    return nameValue;
  });
  std::vector<uint32_t> found;
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x59409, [&](uint32_t name, uint32_t out, int32_t capacity) {
    Log("byName " + memory::ReadGuestCString(name, 64) + " " + Hex(out) + " " + std::to_string(capacity));
    for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
    // The 0 after the last entry is what ends the found list; with found empty it lands in word 0
    // and the command returns 0.
    memory::Store32(out + 4 * uint32_t(found.size()), 0);
  });
  // Without the property: the read index is still reset.
  FoundObjectIndex = 5;
  EXPECT_EQ(Command(kSharingNameAt, o), 0u);
  EXPECT_EQ(uint32_t(FoundObjectIndex), 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"property " + Hex(o) + " 1BA3C0 0"});

  nameValue = AllocString("gate");
  found = {a, o, b};
  calls.clear();
  // Starts from a leftover index to show that a successful search resets it as well.
  FoundObjectIndex = 7;
  EXPECT_EQ(Command(kSharingNameAt, o), a);
  EXPECT_EQ(uint32_t(FoundObjectIndex), 0u);
  EXPECT_EQ(Matching("byName"), std::vector<std::string>{"byName gate 44F3A0 96"});
  found = {};
  EXPECT_EQ(Command(kSharingNameAt, o), 0u);
  FoundObjectIndex = 3;
  calls.clear();
  // Object 0 ends the command before the property is read, yet after the index is reset.
  EXPECT_EQ(Command(kSharingNameAt, 0), 0u);
  EXPECT_EQ(uint32_t(FoundObjectIndex), 0u);
  EXPECT_TRUE(calls.empty());
}

// A property is looked up by its key from the object's first value; an object 0 has none.
TEST_F(QueryCommandsTest, PropertyIsTheValueTextOfTheKeyOrZero) {
  const uint32_t o = Placed(1, 2, 3);
  const uint32_t value = AllocString("12");
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [&](uint32_t self, uint32_t key, int32_t n) {
    Log("property " + Hex(self) + " " + memory::ReadGuestCString(key, 64) + " " + std::to_string(n));
    return memory::ReadGuestCString(key, 64) == "speed" ? value : 0u;
  });
  EXPECT_EQ(Command(0xD4CD9, o, AllocString("speed")), value);
  EXPECT_EQ(Command(0xD4CD9, o, AllocString("size")), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"property " + Hex(o) + " speed 0", "property " + Hex(o) + " size 0"}));
  calls.clear();
  EXPECT_EQ(Command(0xD4CD9, 0, AllocString("speed")), 0u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(QueryCommandsTest, NamedObjectNearMatchesWithoutCaseInABoxThatSkipsGroupEight) {
  const uint32_t o = Placed(10, 20, 30);
  // Radius 4 around (10, 20, 30) gives the box from (6, 16, 26) to (14, 24, 34) that is expected
  // below.
  Obj(o).radius = 4;
  const uint32_t crate = Placed(1, 1, 1), barrel = Placed(2, 2, 2), upper = Placed(3, 3, 3);
  Game(crate).name = AllocString("Crate");
  Game(barrel).name = AllocString("barrel");
  Game(upper).name = AllocString("BARREL");
  candidates = {crate, barrel, upper};
  // A pattern in the exclude mask shows that the command puts back what it found, not 0.
  memory::Store64(core::kQueryExcludeMask, 0x12345678'9ABCDEF0ull);
  // Both barrel and upper match without case; the earlier candidate is returned.
  EXPECT_EQ(Command(kNamedNearAt, o, AllocString("Barrel")), barrel);
  EXPECT_EQ(box, (std::vector<float>{6, 16, 26, 14, 24, 34}));
  EXPECT_EQ(queryMask, 8ull << 32);
  EXPECT_EQ(queryCapacity, 64);
  EXPECT_EQ(memory::Load64(core::kQueryExcludeMask), 0x12345678'9ABCDEF0ull);
  EXPECT_EQ(Command(kNamedNearAt, o, AllocString("crate")), crate);
  EXPECT_EQ(Command(kNamedNearAt, o, AllocString("Lamp")), 0u);
  candidates = {};
  EXPECT_EQ(Command(kNamedNearAt, o, AllocString("Crate")), 0u);
  box.clear();
  EXPECT_EQ(Command(kNamedNearAt, 0, AllocString("Crate")), 0u);
  EXPECT_TRUE(box.empty());
}

TEST_F(QueryCommandsTest, NamedEventIsRaisedAtTheObjectUnlessItIsTheObjectsOwnName) {
  const uint32_t o = Placed(1.5f, -2, 3);
  Game(o).name = AllocString("Lever");
  uint32_t entry = 0;
  std::vector<uint32_t> slots(4, 0);
  // The command calls slot 0 of the table with the event name, so the other three slots stay
  // empty.
  slots[0] = Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([&](uint32_t, uint32_t name) {
    Log("lookup " + memory::ReadGuestCString(name, 64));
    return entry;
  });
  const uint32_t table = Alloc(8);
  memory::Store32(table, Table(slots));
  Fake<Cdecl, uint32_t()>(0x113CA, [table] { return table; });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [this](uint32_t name, float x, float y, float z, int32_t h, uint32_t props) {
        Log("hook " + Hex(name) + " " + Num(x) + "," + Num(y) + "," + Num(z) + " " + std::to_string(h) + " " +
            Hex(props));
        return 0u;
      });
  entry = Alloc(8);
  // The hook is to get this word, 0x1D00, in place of the event's text.
  memory::Store32(entry, 0x1D00);
  EXPECT_EQ(Command(kRaiseEventAt, o, AllocString("OpenGate")), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"lookup OpenGate", "hook 1D00 1.5,-2,3 0 0"}));
  calls.clear();
  Command(kRaiseEventAt, o, AllocString("LEVER"));  // its own name
  Command(kRaiseEventAt, 0, AllocString("OpenGate"));
  EXPECT_TRUE(calls.empty());
  // Two ways to have nothing to raise: an entry whose first word is 0, then no entry. Both reach
  // the lookup, which makes the count of 2 below, but not the hook.
  memory::Store32(entry, 0);
  Command(kRaiseEventAt, o, AllocString("OpenGate"));
  entry = 0;
  Command(kRaiseEventAt, o, AllocString("OpenGate"));
  EXPECT_EQ(Count("hook"), 0);
  EXPECT_EQ(Count("lookup"), 2);
}

TEST_F(QueryCommandsTest, AiValueIsHandedToTheObjectsFirstOperation) {
  const uint32_t o = Placed(1, 2, 3);
  paramValue = Alloc(12);
  // The value is the address of a position; the fixture's operation logs the call and stores the
  // position in the object, so x and z can be checked.
  memory::Ref<math::Vec3f>(paramValue) = {7, 8, 9};
  EXPECT_EQ(Command(kApplyAiValueAt, o), 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"setPosition " + Hex(o)});
  EXPECT_EQ(Game(o).position.x, 7.0f);
  EXPECT_EQ(Game(o).position.z, 9.0f);
  calls.clear();
  EXPECT_EQ(Command(kApplyAiValueAt, 0), 0u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(QueryCommandsTest, GlobalCharacterBurstsInModeOneWhileTheObjectIsHeld) {
  const uint32_t o = Placed(1, 2, 3);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [this](uint32_t h, uint32_t target) {
    Log("hold " + Hex(h) + " " + Hex(target));
    return h;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
    Log("release " + Hex(h));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t)>(kCharacterBurstAtNodeAt, [this](uint32_t ch) { Log("burst " + Hex(ch)); });
  memory::Store32(0x453A50, 0x4500);
  EXPECT_EQ(Command(kTriggerCharacterAt, o, 1), 0u);
  ASSERT_EQ(calls.size(), 3u);
  // The handle is in the command's frame, so its address is not known beforehand. It is cut from
  // the first log entry: what follows the 5 characters of "hold " up to the next space.
  const std::string handle = calls[0].substr(5, calls[0].find(' ', 5) - 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"hold " + handle + " " + Hex(o), "burst 4500", "release " + handle}));
  calls.clear();
  // Mode 2 makes no burst, but the object is still held and released.
  Command(kTriggerCharacterAt, o, 2);
  EXPECT_EQ(Count("burst"), 0);
  EXPECT_EQ(Count("hold"), 1);
  EXPECT_EQ(Count("release"), 1);
  calls.clear();
  memory::Store32(0x453A50, 0);  // no such character
  // Mode 1 alone is not enough: with the character's word at 0 there is no burst.
  Command(kTriggerCharacterAt, o, 1);
  EXPECT_EQ(Count("burst"), 0);
  calls.clear();
  memory::Store32(0x453A50, 0x4500);
  Command(kTriggerCharacterAt, 0, 1);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
