/*
 * Drives the factory and the reset through their guest addresses, with the allocator, the
 * constructors and the state mask replaced by fakes that log each call. A test creates a character
 * by name and compares the log, which shows the allocated size, the constructor with its
 * arguments, and the mask written, in order. Known names are planted at the addresses the
 * factory's table reads, so matching runs against text the test controls. Create empties the log
 * first, so it covers the latest creation alone.
 */
#include "title/characters/character_factory.h"

#include <string>
#include <vector>

#include "title/characters/test_characters.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

// Both addresses must equal the ones the routines are registered under in the factory source.
constexpr uint32_t kCreateCharacterAt = 0x10E3F2;
constexpr uint32_t kResetCharacterRegistryAt = 0x10E804;

// Repeats the factory's table with literal addresses instead of its constants, so a change to a
// row there shows up as a failure here.
struct FactoryClass {
  const char* name;    // planted at `text`
  uint32_t text;
  uint32_t size;
  uint32_t constructor;
  uint32_t slot;       // 0: none
};

// The twelve rows in the order they are tested, the variant class's text tenth.
const FactoryClass kClasses[] = {
    {"Warlord", 0x1C8398, 2032, 0x111378, 0x453A38}, {"Brute", 0x1C7A70, 2560, 0x12FCF2, 0x453A60},
    {"Seer", 0x1C838C, 1288, 0x1249BA, 0x453A40},    {"Hydra", 0x1C837C, 1392, 0x11CAF1, 0x453A44},
    {"Golem", 0x1C49CC, 4848, 0x11696E, 0x453A48},   {"Mantis", 0x1C836C, 1688, 0x119A7E, 0x453A50},
    {"Wyrm", 0x1C835C, 1472, 0x122399, 0x453A54},    {"Totem", 0x1C8344, 136, 0xF78CE, 0},
    {"Arbiter", 0x1C8330, 1536, 0x10CC26, 0x453A3C}, {"Drone", 0x1C49C0, 1152, 0x12A63F, 0},
    {"Hound", 0x1C831C, 1456, 0x138970, 0x453A58},   {"Shade", 0x1C8308, 1024, 0x13286E, 0x453A64},
};

// failAllocation is read by the fake allocator at each call, so a test can switch it on after some
// creations have succeeded.
class CharacterFactoryTest : public CharactersTest {
 protected:
  // The base set-up comes first, since the fakes and planted strings build on it.
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    for (const FactoryClass& k : kClasses) PlantString(k.text, k.name);
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      if (failAllocation) return 0u;
      const uint32_t o = AllocFilled(size);
      // The two halves of the object's state mask. The factory should leave the low half alone and
      // turn 0x103 into 0x143 in the high half, which is what the expected mask lines check.
      memory::Store32(o + 80, 0x00ABCDEFu);
      memory::Store32(o + 84, 0x00000103u);
      return o;
    });
    // Builds the fake for the common constructor form. The address is captured by value because
    // the fake is called long after this lambda has returned.
    auto heading = [this](uint32_t ctor) {
      Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
          ctor, [this, ctor](uint32_t self, uint32_t name, float x, float y, float z, uint32_t h, uint32_t props) {
            Log("ctor " + Hex(ctor) + " " + Hex(self) + " " + ReadGuestName(name) + " " + std::to_string(int(x)) + " " +
                std::to_string(int(y)) + " " + std::to_string(int(z)) + " " + Hex(h) + " " + Hex(props));
            return self;
          });
    };
    for (const FactoryClass& k : kClasses) {
      // These two constructors take other argument lists and get their own fakes below; a fake
      // with the wrong signature would misread the stack.
      if (k.constructor != 0xF78CE && k.constructor != 0x12A63F) heading(k.constructor);
    }
    // The fallback constructor has no row in kClasses, so the loop does not cover it.
    heading(0x1087B8);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xF78CE, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("ctor F78CE " + Hex(self) + " " + ReadGuestName(name) + " " + std::to_string(int(x)) + " " +
              std::to_string(int(y)) + " " + std::to_string(int(z)) + " " + Hex(props));
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        0x12A63F, [this](uint32_t self, int32_t variant, uint32_t name, float x, float y, float z, uint32_t h,
                         uint32_t props) {
          Log("ctor 12A63F " + Hex(self) + " " + std::to_string(variant) + " " + ReadGuestName(name) + " " +
              std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)) + " " + Hex(h) +
              " " + Hex(props));
          return self;
        });
  }
  // Stops at the terminator or after 64 characters, so a bad pointer cannot make the log line run
  // on.
  static std::string ReadGuestName(uint32_t at) {
    std::string s;
    for (uint32_t i = 0; i < 64; ++i) {
      const char ch = char(memory::Load8(at + i));
      if (ch == 0) break;
      s += ch;
    }
    return s;
  }
  // Each argument has a different value, so two swapped ones would show in the log. The
  // coordinates are whole numbers, so the fakes' conversion to int loses nothing.
  uint32_t Create(const std::string& name) {
    calls.clear();
    const uint32_t text = AllocString(name);
    lastName = text;
    return Call<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t)>(kCreateCharacterAt, text, 11.0f,
                                                                                    22.0f, 33.0f, 0x4000u, 0x5150u);
  }
  // Resolves the handle to an object address. A cleared handle yields the null game object at
  // 0x44F340, not 0.
  uint32_t LastCreated() { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, kLastCreatedCharacter); }

  bool failAllocation = false;
  uint32_t lastName = 0;
};

TEST_F(CharacterFactoryTest, EveryNameBuildsItsClassInAnyLetterCaseAndIsRecordedAndMarked) {
  for (const FactoryClass& k : kClasses) {
    SCOPED_TRACE(k.name);
    std::string name = k.name;
    if (k.constructor != 0x12A63F) {
      // Flipping bit 0x20 swaps the case of an ASCII letter: 'W' (0x57) becomes 'w' (0x77). This
      // works because the planted names are letters only.
      for (char& ch : name) ch = char(ch ^ 0x20);  // every letter in the other case
    } else {
      // The variant text is matched with its case, so it is kept as planted and surrounded
      // instead: "XDrone4" still contains "Drone", and its last character gives variant 3.
      name = "X" + name + "4";
    }
    const uint32_t esp = c.esp;
    const uint32_t o = Create(name);
    EXPECT_EQ(c.esp, esp);  // the caller removes the arguments
    ASSERT_NE(o, 0u);
    const std::string tail = " " + Hex(o) + " ";
    std::string expected;
    if (k.constructor == 0xF78CE) {
      expected = "ctor F78CE" + tail + name + " 11 22 33 5150";
    } else if (k.constructor == 0x12A63F) {
      expected = "ctor 12A63F" + tail + "3 " + name + " 11 22 33 4000 5150";
    } else {
      expected = "ctor " + Hex(k.constructor) + tail + name + " 11 22 33 4000 5150";
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"new " + std::to_string(k.size), expected,
                                               "mask " + Hex(o) + " ABCDEF 143"}));
    if (k.slot != 0) EXPECT_EQ(memory::Load32(k.slot), o);
    EXPECT_EQ(LastCreated(), o);
    if (k.slot == 0x453A48) memory::Store32(0x453A48, 0);
  }
}

// "Villager" equals no planted name and does not contain "Drone", so the scan ends with the
// fallback row and its size of 1144.
TEST_F(CharacterFactoryTest, UnknownNameBuildsAPlainCharacterWithoutASlot) {
  const uint32_t o = Create("Villager");
  EXPECT_EQ(calls, (std::vector<std::string>{"new 1144", "ctor 1087B8 " + Hex(o) + " Villager 11 22 33 4000 5150",
                                             "mask " + Hex(o) + " ABCDEF 143"}));
  EXPECT_EQ(LastCreated(), o);
}

TEST_F(CharacterFactoryTest, AnEarlierRowWinsAndTheContainedTextIsCaseSensitive) {
  // Equal to row 9 and containing row 10's text.
  PlantString(0x1C8330, "DroneKing");
  Create("droneking");
  ASSERT_EQ(calls.size(), 3u);
  // Twelve characters cover "ctor ", six hex digits and a space, which leaves out the object
  // address that follows.
  EXPECT_EQ(calls[1].substr(0, 12), "ctor 10CC26 ");
  // Another case does not contain the text.
  Create("xDRONE1");
  // "xDRONE1" equals no row either, so it falls through to the plain constructor.
  EXPECT_EQ(calls[1].substr(0, 12), "ctor 1087B8 ");
}

// The expected values follow from last byte minus 0x31. "Drone" has no digit, so its 'e' (0x65)
// gives 52, and the byte 0xE1 is taken as signed, giving -80.
TEST_F(CharacterFactoryTest, VariantComesFromTheLastCharacterOfTheWholeName) {
  struct Case {
    const char* name;
    int variant;
  } cases[] = {{"Drone1", 0}, {"Drone2", 1}, {"xDrone-yy3", 2}, {"Drone0", -1}, {"Drone", 0x65 - 0x31},
               {"Drone\xE1", -0x1F - 0x31}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t o = Create(k.name);
    // Allocation, constructor and mask make three entries; asserting that first keeps the index
    // below in range.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], "ctor 12A63F " + Hex(o) + " " + std::to_string(k.variant) + " " + k.name + " 11 22 33 4000 5150");
  }
}

TEST_F(CharacterFactoryTest, TheSecondClassWordTakesEveryLaterInstance) {
  const uint32_t first = Create("Golem");
  const uint32_t second = Create("Golem");
  EXPECT_EQ(memory::Load32(0x453A48), first);
  EXPECT_EQ(memory::Load32(0x453A4C), second);
  // The first word is still occupied, so the third instance replaces the second in the second
  // word.
  const uint32_t third = Create("golem");
  EXPECT_EQ(memory::Load32(0x453A48), first);
  EXPECT_EQ(memory::Load32(0x453A4C), third);
  // Two of another class: the word holds the second.
  Create("Hound");
  const uint32_t hound = Create("Hound");
  EXPECT_EQ(memory::Load32(0x453A58), hound);
}

TEST_F(CharacterFactoryTest, FailedAllocationStoresZeroClearsTheHandleAndReturnsZero) {
  const uint32_t first = Create("Golem");
  const uint32_t second = Create("Golem");
  ASSERT_EQ(LastCreated(), second);
  failAllocation = true;
  // With the first word taken, this creation is aimed at the second one, so the zero lands there
  // and the first instance stays recorded.
  EXPECT_EQ(Create("Golem"), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"new 4848"}));  // no constructor, mask untouched
  EXPECT_EQ(memory::Load32(0x453A48), first);
  EXPECT_EQ(memory::Load32(0x453A4C), 0u);
  EXPECT_EQ(LastCreated(), 0x44F340u);  // the null game object
  EXPECT_EQ(Create("Arbiter"), 0u);
  EXPECT_EQ(memory::Load32(0x453A3C), 0u);
}

TEST_F(CharacterFactoryTest, ResetDeletesTheRecordedCharactersInItsOrderAndClearsTheLabel) {
  // Logs the value at offset 4, where the loop below stores the address of the word holding the
  // object. Each entry thus tells which word it was deleted from.
  const uint32_t deleter = Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t self, uint32_t flags) {
    Log("delete " + Hex(memory::Load32(self + 4)) + " " + std::to_string(flags));
    return self;
  });
  // Room for 24 entries, of which only slot 20, the delete slot, is filled, since the reset calls
  // no other.
  const uint32_t vt = Alloc(4 * 24);
  memory::Store32(vt + 4 * 20, deleter);
  const uint32_t order[] = {0x453A38, 0x453A40, 0x453A44, 0x453A48, 0x453A4C, 0x453A50,
                            0x453A54, 0x453A3C, 0x453A58, 0x453A60, 0x453A64};
  for (uint32_t slot : order) {
    if (slot == 0x453A50) continue;  // an empty word is skipped
    const uint32_t o = Alloc(96);
    memory::Store32(o, vt);
    memory::Store32(o + 4, slot);
    memory::Store32(slot, o);
  }
  // This word lies between two class words, so the marker would be lost if the reset cleared the
  // whole range instead of its listed words.
  memory::Store32(0x453A5C, 0x5C5C5C5C);  // not a class word
  // Points the last-created handle at a real object, so the final check proves that the reset
  // clears it. The creation logs calls of its own, hence the clear before the reset.
  const uint32_t plain = Create("Villager");
  // 31 characters and a terminator fill the whole 32-byte label, so a partial clear would leave
  // bytes behind.
  PlantString(0x453A18, "Somebody with a long name here!");
  calls.clear();
  Call<Cdecl, void()>(kResetCharacterRegistryAt);
  std::vector<std::string> expected;
  for (uint32_t slot : order) {
    if (slot != 0x453A50) expected.push_back("delete " + Hex(slot) + " 1");
  }
  EXPECT_EQ(calls, expected);
  for (uint32_t slot : order) EXPECT_EQ(memory::Load32(slot), 0u) << Hex(slot);
  EXPECT_EQ(memory::Load32(0x453A5C), 0x5C5C5C5Cu);
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(memory::Load8(0x453A18 + i), 0u);
  EXPECT_EQ(LastCreated(), 0x44F340u);
  (void)plain;
}

}  // namespace
}  // namespace characters
