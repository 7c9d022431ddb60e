/*
 * Runs the carryable character's routines on a block of guest memory, with fakes standing in for
 * the routines and objects they call. The fixture builds that block, and most of its fakes append
 * a text line to the shared `calls` log, while the answers they give come from fixture fields such
 * as `carried`, `thrown`, `running` and `random`. A test sets those fields, calls a routine by its
 * address or through a table slot, and compares the log, so the order of calls is checked along
 * with their arguments. The log keeps growing across updates, which is why tests that compare it
 * whole after earlier calls clear it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "title/characters/beam_device.h"
#include "title/characters/carryable_character.h"
#include "title/characters/test_characters.h"

namespace characters::characters_testing {
namespace {

// SetUp plants slot 40 of this table with a stub that hands out the vitals object the health is
// read from.
constexpr uint32_t kCarryCharacterTable = 0x1C7C44;
// Address of an object reference: SetUp constructs it, and the defeat test later points it at
// another object through 0xD0246.
constexpr uint32_t kCarryLastCreated = 0x453A68;

// The constructor is not run here, so SetUp writes by hand the fields that the routines need.
// Tests steer the fakes through the public-looking fields at the bottom rather than by planting
// new stubs.
class CarryableCharacterTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // 1304 bytes cover the whole object: the construction test fills 1300 of them starting at
    // offset 4.
    self = Alloc(1304);
    C().base.base.vtable = CarryableCharacterVtable();
    // Three different single digits, so that a swapped coordinate shows in the "567" that the call
    // fake logs.
    C().base.base.position = {5.0f, 6.0f, 7.0f};
    // The attachment member's flag word, its second attached test and its attached query.
    const uint32_t carryTable = Alloc(4 * 12);
    // Slots 2 and 3 read and write the same `carryFlags` field, so a read-modify-write by the code
    // under test can be followed. The stubs also check that they receive the member embedded at
    // 1144 and not the character itself.
    memory::Store32(carryTable + 4 * 2, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) {
                      EXPECT_EQ(m, self + 1144);
                      return carryFlags;
                    }));
    memory::Store32(carryTable + 4 * 3, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t f) {
                      EXPECT_EQ(m, self + 1144);
                      carryFlags = f;
                    }));
    // Slots 8 and 9 answer two separate questions, thrown and carried; the tests set them
    // independently.
    memory::Store32(carryTable + 4 * 8, Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) {
                      EXPECT_EQ(m, self + 1144);
                      return uint8_t(thrown);
                    }));
    memory::Store32(carryTable + 4 * 9, Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) {
                      EXPECT_EQ(m, self + 1144);
                      return uint8_t(carried);
                    }));
    // The first word of the embedded member is its table pointer, so storing it here is what
    // routes the member's calls to the stubs.
    memory::Store32(self + 1144, carryTable);
    const uint32_t vitals = MakeObject({});
    SetSlot(vitals, 9, Stub<Thiscall, double(uint32_t)>([this, vitals](uint32_t me) {
              EXPECT_EQ(me, vitals);
              return health;
            }));
    PlantU32(kCarryCharacterTable + 4 * 40, Returns(vitals, self));
    // Each question is logged before it is answered, which lets tests see which script was asked
    // about first. The default answer "none" matches neither script name.
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x10F2B0, [this](uint32_t o, uint32_t name) {
      EXPECT_EQ(o, self);
      const std::string n = memory::ReadGuestCString(name, 32);
      Log("script? " + n);
      return n == running;
    });
    // References are logged as offsets from the character: 1164 and 1232 tell the two loops apart,
    // and an emitter of 0 means the character itself was passed.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x6CBEE, [this](uint32_t ref, uint32_t emitter) {
      Log("loop play +" + std::to_string(ref - self) + " " + Hex(emitter - self));
    });
    Fake<Thiscall, void(uint32_t)>(0x6CC26, [this](uint32_t ref) { Log("loop stop +" + std::to_string(ref - self)); });
    // The three coordinates are printed as whole numbers with no separator, so a position of 5, 6,
    // 7 reads "567".
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x6CB92, [this](uint32_t bank, uint32_t name, float x, float y, float z, float volume) {
          Log("call " + memory::ReadGuestCString(bank, 32) + " " + memory::ReadGuestCString(name, 32) + " " +
              std::to_string(int(x)) + std::to_string(int(y)) + std::to_string(int(z)) + " " + std::to_string(volume));
          return 1;
        });
    // Counts how often the clock is asked, which shows whether an earlier condition already ended
    // the check.
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float seconds) {
      EXPECT_EQ(seconds, 1.0f);
      ++clockAsked;
      return onTick;
    });
    // The code takes this draw modulo 100 and compares it with 50. The default 149 gives 49, which
    // counts as a yes.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      ++draws;
      return random;
    });
    // Target and attacker are logged relative to the character, so "0 0" means it damages itself.
    // The five trailing arguments run together, and "00000" means that all five were zero.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t w, uint32_t x, uint32_t y,
                        uint32_t z) {
          Log("damage " + Hex(t - self) + " " + Hex(a - self) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " +
              std::to_string(kind) + std::to_string(w) + std::to_string(x) + std::to_string(y) + std::to_string(z));
        });
    Fake<Thiscall, void(uint32_t)>(0x1089A4, [this](uint32_t o) { Log("character update " + Hex(o - self)); });
    // Constructs the reference before any test assigns to it or the update reads it.
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, kCarryLastCreated);
  }
  CarryableCharacter& C() { return memory::Ref<CarryableCharacter>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(kCarryableUpdateFrameAt, self); }
  // Counts the log lines that start with "call "; `rfind` with position 0 can match at the start
  // alone, so lines merely containing the word are left out.
  int Calls() {
    int n = 0;
    for (const auto& s : calls) n += s.rfind("call ", 0) == 0;
    return n;
  }

  uint32_t self = 0;
  uint32_t carryFlags = 0x41;
  bool carried = false, thrown = false, onTick = true;
  double health = 36.5;
  std::string running = "none";
  uint32_t random = 149;
  int draws = 0, clockAsked = 0;
};

// Two pieces of state are told apart here: `carrySoundStarted` survives a drop, so the first call
// happens once, while `carrySoundTimer` goes back to 0 whenever the character is not carried.
TEST_F(CarryableCharacterTest, CallsOutWhenFirstCarriedThenAtMostEvery121FramesOnATickAtHalfChance) {
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_EQ(Calls(), 0);
  EXPECT_EQ(C().carrySoundStarted, 0);
  carried = true;
  Update();
  EXPECT_EQ(Calls(), 1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "call carryable_sfx carryable_call 567 1.000000"), calls.end());
  // The frame that makes the first call also counts towards the timer, hence 1 and not 0.
  EXPECT_EQ(C().carrySoundTimer, 1);
  // The timer has to pass 120 before the tick and the draw are even asked.
  for (int i = 0; i < 119; ++i) Update();
  // 1 from the first carried frame plus 119 more makes 120, which does not yet pass the limit.
  EXPECT_EQ(C().carrySoundTimer, 120);
  EXPECT_EQ(clockAsked + draws, 0);
  onTick = false;
  // The timer reaches 121 and the clock is asked. Its no ends the check, so no random number is
  // used up on a frame without a tick.
  Update();
  EXPECT_EQ(clockAsked, 1);
  EXPECT_EQ(draws, 0);
  onTick = true;
  random = 150;  // 50: no call
  // A failed draw leaves the timer above 120, so the next frame may try again without another long
  // wait.
  Update();
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(Calls(), 1);
  random = 249;  // 49: a call, and the timer starts again
  Update();
  EXPECT_EQ(Calls(), 2);
  // The reset comes after the frame's increment, so the timer reads 0 here, unlike the 1 after the
  // first call.
  EXPECT_EQ(C().carrySoundTimer, 0);
  // Dropped: the timer stops and the first call is not repeated.
  carried = false;
  // 200 frames are more than the 120 limit, so a timer still running while dropped would be
  // noticed.
  for (int i = 0; i < 200; ++i) Update();
  EXPECT_EQ(Calls(), 2);
  EXPECT_EQ(C().carrySoundTimer, 0);
  carried = true;
  Update();
  EXPECT_EQ(Calls(), 2);
  // Carried again, the timer counts from 0 to 1, and no call is made because the started mark is
  // still set.
  EXPECT_EQ(C().carrySoundTimer, 1);
}

// A running follow script ends the questions at once; otherwise the wait script is asked about
// too. Either one plays the loop, and neither stops it. `useLoopA` chooses between the references
// at 1164 and 1232.
TEST_F(CarryableCharacterTest, TheLoopFollowsTheTwoScripts) {
  struct Case {
    std::string running;
    uint8_t useLoopA;
    std::vector<std::string> expected;
  };
  for (const Case& k : {Case{"carryable_follow", 1, {"script? carryable_follow", "loop play +1164 0"}},
                        Case{"carryable_wait", 1, {"script? carryable_follow", "script? carryable_wait", "loop play +1164 0"}},
                        Case{"carryable_wait", 0, {"script? carryable_follow", "script? carryable_wait", "loop play +1232 0"}},
                        Case{"other", 0, {"script? carryable_follow", "script? carryable_wait", "loop stop +1232"}}}) {
    SCOPED_TRACE(k.running);
    running = k.running;
    C().useLoopA = k.useLoopA;
    calls.clear();
    Update();
    // The update logs further lines after the loop is handled, so just the leading entries are
    // compared.
    std::vector<std::string> head(calls.begin(), calls.begin() + k.expected.size());
    EXPECT_EQ(head, k.expected);
  }
}

TEST_F(CarryableCharacterTest, OnceTheLastCreatedCharacterIsDefeatedItDealsItselfItsHealthEveryFrame) {
  // The object is given 128 bytes because the test writes its state mask fields.
  const uint32_t last = MakeObject({}, 128);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, kCarryLastCreated, last);
  Update();
  // With the mask of the last created object still clear, the update deals no damage: it sets 0x10
  // in the high word of its own mask and ends with the character's update.
  EXPECT_EQ(calls, (std::vector<std::string>{"script? carryable_follow", "script? carryable_wait", "loop stop +1232",
                                             "mask " + Hex(self) + " 0 10", "character update 0"}));
  // This bit in the low mask word is what the update takes as the sign of defeat.
  Game(last).stateMaskLow = 0x800000;
  // Two rounds show that nothing latches: the damage is dealt again on the following frame.
  for (int i = 0; i < 2; ++i) {
    calls.clear();
    Update();
    // Entry 3 follows the two script questions and the loop stop. Both damage bounds equal the
    // current health of 36.5, so the amount has no spread.
    EXPECT_EQ(calls[3], "damage 0 0 36.500000 36.500000 00000");
    EXPECT_EQ(calls.back(), "character update 0");
  }
}

// The carried test comes before the attacker is considered, so even the device's hit is dropped
// then. Otherwise a hit goes on to the character's handler, with its amount replaced when the
// device is the attacker.
TEST_F(CarryableCharacterTest, HitsAreIgnoredWhileCarriedAndTheBeamDeviceKillsOutright) {
  const uint32_t device = MakeObject({});
  const uint32_t other = MakeObject({});
  Fake<Cdecl, uint32_t()>(kGetBeamDeviceAt, [device] { return device; });
  std::vector<float> amounts;
  // Stands in for the character's own hit handler and records the amount it finds at offset 8 of
  // the record.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [&](uint32_t o, uint32_t r) {
    EXPECT_EQ(o, self);
    amounts.push_back(memory::LoadF32(r + 8));
  });
  const uint32_t record = Alloc(36);
  Call<Thiscall, uint32_t(uint32_t)>(0x13C80, record + 4);
  // The attacker reference sits at offset 4 of the record and the amount at offset 8. Both are
  // written anew for each hit, so a changed amount cannot carry over into the next one.
  const auto hit = [&](uint32_t attacker) {
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, record + 4, attacker);
    memory::StoreF32(record + 8, 3.25f);
    Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(C().base.base.vtable + 4 * 29), self, record);
  };
  carried = true;
  hit(device);
  hit(other);
  EXPECT_TRUE(amounts.empty());
  carried = false;
  hit(other);
  hit(device);
  // The other object's 3.25 passes through unchanged, while the device's 3.25 becomes the health
  // of 36.5 plus the kill margin.
  EXPECT_EQ(amounts, (std::vector<float>{3.25f, 36.5f + kCarryableKillMargin()}));
}

// The kill needs both conditions, thrown and a zero second object. The character's attach follows
// in all three cases, after the damage where there is any.
TEST_F(CarryableCharacterTest, AThrowWithoutASecondObjectKillsBeforeTheCharactersAttach) {
  struct Case {
    bool thrown;
    uint32_t b;
    bool kills;
  };
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1095B7, [this](uint32_t o, uint32_t a, uint32_t b) {
    Log("attach " + Hex(o - self) + " " + Hex(a) + " " + Hex(b));
  });
  for (const Case& k : {Case{true, 0, true}, Case{true, 0x99, false}, Case{false, 0, false}}) {
    thrown = k.thrown;
    calls.clear();
    // 0x77 and 0x99 are plain markers that must reach the attach fake unchanged.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(memory::Load32(C().base.base.vtable + 4 * 25), self, 0x77, k.b);
    std::vector<std::string> expected;
    if (k.kills) expected.push_back("damage 0 0 36.500000 36.500000 00000");
    expected.push_back("attach 0 77 " + Hex(k.b));
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(CarryableCharacterTest, ConstructionMarksTheCarryMemberAndDrawsItsLoop) {
  std::vector<std::string> built;
  // The fake leaves 0x7 in the high mask word, a known start from which the constructor's later
  // mask changes can be followed.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1087B8, [&](uint32_t o, uint32_t name, float x, float, float, uint32_t heading, uint32_t props) {
        built.push_back("character " + Hex(name) + " " + std::to_string(int(x)) + " " + Hex(heading) + " " + Hex(props));
        Game(o).stateMaskHigh = 0x7;
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x105EDC, [&](uint32_t m) {
    built.push_back("carry +" + std::to_string(m - self));
    return m;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x6B45E, [&](uint32_t ref, uint32_t bank, uint32_t name) {
    built.push_back("ref +" + std::to_string(ref - self) + " " + memory::ReadGuestCString(bank, 32) + " " +
                    memory::ReadGuestCString(name, 32));
    return ref;
  });
  // The draws reduce to 49, 50 and 49 modulo 100. A result below 50 selects loop A, so the
  // expected values are 1, 0 and 1.
  for (const auto& [r, loopA] : {std::pair{49u, 1}, std::pair{150u, 0}, std::pair{1249u, 1}}) {
    built.clear();
    calls.clear();
    random = r;
    carryFlags = 0x41;
    const uint32_t table = memory::Load32(self + 1144);
    // Filling with 0xCD makes a field that the constructor fails to set show up as junk. The
    // member's table pointer is saved and put back around the fill, because the faked member
    // constructor does not write one.
    memory::FillGuest(self + 4, 0xCD, 1300);
    memory::Store32(self + 1144, table);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        kCarryableConstructAt, self, 0x1C49F8, 1.0f, 2.0f, 3.0f, 0x4000, 0x5150);
    EXPECT_EQ(built, (std::vector<std::string>{"character 1C49F8 1 4000 5150", "carry +1144",
                                               "ref +1164 carryable_sfx carryable_loop_a",
                                               "ref +1232 carryable_sfx carryable_loop_b"}));
    // 0x41 with bit 2 added gives 0x43, so the other flags are kept.
    EXPECT_EQ(carryFlags, 0x43u);
    // The high word goes from 7 to 5, then 15, then 815 in hex: one bit is cleared and two are
    // set, each by its own write. The low word keeps the fill value throughout.
    EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(self) + " CDCDCDCD 5", "mask " + Hex(self) + " CDCDCDCD 15",
                                               "mask " + Hex(self) + " CDCDCDCD 815"}));
    EXPECT_EQ(C().useLoopA, loopA);
    EXPECT_EQ(C().carrySoundStarted, 0);
    EXPECT_EQ(C().carrySoundTimer, 0);
    EXPECT_EQ(C().base.base.vtable, CarryableCharacterVtable());
  }
  // Slot 37 returns the address of the embedded member, not a copy or a pointer stored in the
  // object.
  const uint32_t accessor = memory::Load32(C().base.base.vtable + 4 * 37);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(accessor, self)), self + 1144);
}

TEST_F(CarryableCharacterTest, TeardownStopsBothLoopsBeforeTheMembers) {
  std::vector<std::string> order;
  Fake<Thiscall, void(uint32_t)>(dispatch::TitleEntry(13, 0x905),
                                 [&](uint32_t r) { order.push_back("stop +" + std::to_string(r - self)); });
  Fake<Thiscall, void(uint32_t)>(0x105EFD, [&](uint32_t m) { order.push_back("carry +" + std::to_string(m - self)); });
  Fake<Thiscall, void(uint32_t)>(0x10894B, [&](uint32_t o) { order.push_back("character +" + std::to_string(o - self)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { order.push_back("free +" + std::to_string(o - self)); });
  // The argument 1 asks the deleting destructor to free the memory as well, which must come last.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(C().base.base.vtable + 4 * 20), self, 1);
  // Teardown mirrors construction: loop B, loop A, the carry member and then the character.
  EXPECT_EQ(order, (std::vector<std::string>{"stop +1232", "stop +1164", "carry +1144", "character +0", "free +0"}));
}

// A class derived from the carryable character comes in with its own table: the teardown puts
// the carryable's back before anything it calls sees the object, and goes on through its own
// table's deleting destructor (slot 20 of the derived table).
TEST_F(CarryableCharacterTest, TeardownFromADerivedTableRestoresTheCarryablesFirst) {
  // No slot is filled, because the destructor is called directly by its address; this table just
  // has to differ from the carryable's.
  const uint32_t derived = Alloc(4 * 48, 4);  // a derived class's table
  ASSERT_NE(derived, CarryableCharacterVtable());
  C().base.base.vtable = derived;
  std::vector<std::string> order;
  // Reads the object's table pointer at the moment of each call, so a late restore would show as
  // "other".
  auto seen = [&](const std::string& what) {
    order.push_back(what + (memory::Load32(self) == CarryableCharacterVtable() ? " own" : " other"));
  };
  Fake<Thiscall, void(uint32_t)>(dispatch::TitleEntry(13, 0x905), [&](uint32_t r) { seen("stop +" + std::to_string(r - self)); });
  Fake<Thiscall, void(uint32_t)>(0x105EFD, [&](uint32_t m) { seen("carry +" + std::to_string(m - self)); });
  Fake<Thiscall, void(uint32_t)>(0x10894B, [&](uint32_t o) { seen("character +" + std::to_string(o - self)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { seen("free +" + std::to_string(o - self)); });
  // With argument 0 the object is torn down but not freed, so no "free" line is expected and the
  // address comes back to the caller.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kCarryableDeletingDestructorAt, self, 0)), self);
  EXPECT_EQ(order, (std::vector<std::string>{"stop +1232 own", "stop +1164 own", "carry +1144 own", "character +0 own"}));
  EXPECT_EQ(memory::Load32(self), CarryableCharacterVtable());
}

}  // namespace
}  // namespace characters::characters_testing
