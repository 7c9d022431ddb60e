/*
 * Checks the hovering object by calling its routines at their guest addresses and comparing fields
 * and logged calls with values worked out by hand. The first fixture plants constants and fakes
 * for building, falling, bobbing, drawing and spawning, and puts a logging stub in table slot 25,
 * so stepping an object records who would take it without running the pick-up. The second fixture
 * adds a fake text entry list and HUD and calls the pick-up routine directly. The log is shared
 * with construction, so tests clear it before the step they examine.
 */
#include "title/world/hovering_object.h"

#include <cmath>
#include <cstring>

#include "title/state/frame.h"
#include "title/world/test_pickups.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::PickupTest;

class HoveringObjectTest : public PickupTest {
 protected:
  void SetUp() override {
    PickupTest::SetUp();
    PlantTable(kHoveringObjectVtable);
    // Slot 25 lies 100 bytes into the table. Update reaches the pick-up through it, so this stub
    // shows the arguments while the object stays as it was.
    PlantU32(kHoveringObjectVtable + 4 * 25, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                                 [this](uint32_t self, uint32_t word, uint32_t hero) {
                                                   Log("take " + Hex(self) + " " + Hex(word) + " " + Hex(hero));
                                                 }));
    // These values are exact in binary floating point, which lets the tests compare most heights
    // and speeds with plain equality.
    PlantF32(0x1B589C, 3.0f);    // first fall speed
    PlantF32(0x1C3F18, 0.5f);    // gravity
    PlantF32(0x1B5210, 1000.0f); // far away
    PlantF32(0x1B4994, 10.0f);   // reach
    PlantF32(0x1B58B0, 4.0f);    // spawn lift
    PlantString(0x1B4C88, "orb");
    // Logs the angle as it was passed, then reduces it to 16 bits with 65536 to a turn, so both
    // the multiplication and the resulting height can be checked.
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      Log("sin " + std::to_string(a));
      return std::sin(double(uint16_t(a)) * 6.283185307179586 / 65536.0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xD0B15, [this](uint32_t o, uint32_t a, uint32_t b) {
      Log("prepare " + Hex(o) + " " + Hex(a) + " " + Hex(b));
    });
    // The size is logged before failNew is looked at, so a refused request still leaves its "new"
    // line.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return failNew ? 0u : AllocFilled(size);
    });
    // The result is the item address plus 0x10000000, so 1C1A30 comes back as 101C1A30. A sound
    // logged with that value must have gone through this lookup.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("item " + Hex(pack) + " " + Hex(item) + " " + Hex(load));
      return item + 0x10000000;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t o, float v) {
      Log("sound " + Hex(s) + " " + Hex(o) + " " + Num(v));
      return 9;
    });
  }
  // Constructs an object through its guest address and returns it. The log is left as it is,
  // because the construction test reads it.
  uint32_t Build(float x = 10.0f, float y = 20.0f, float z = 30.0f, uint32_t props = 0x51F0) {
    const uint32_t self = Alloc(kHoveringObjectSize);
    // Fills +136 to +159, the fields HoveringObject adds, with junk, so a field the constructor
    // failed to set would not pass as zero.
    memory::FillGuest(self + 136, 0xCD, 24);
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xF82F1, self, 0x1B4C88, x,
                                                                                           y, z, props)),
              self);
    TrackObject(self).part = self + 88;
    return self;
  }
  HoveringObject& H(uint32_t self) { return memory::Ref<HoveringObject>(self); }
  // One update of the object, as the guest would call it.
  void Step(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xF83EF, self); }
  // Makes the allocation fake answer 0. Spawning then returns 0, while a pick-up goes on without
  // its effect.
  bool failNew = false;
};

// Covers the three ways to choose the rest height from the same start at 30, with one floor
// exactly on the snap limit. The start values, the call order and the mask must be the same
// whichever way is taken.
TEST_F(HoveringObjectTest, ConstructionRestsAboveTheFloorOrTheStart) {
  struct Case {
    uint8_t flags;
    double floor;
    float rest;
  } cases[] = {{0, 27.0, 28.5f},  // |27 - 30| = 3, not beyond 5: floor + 1.5
               {0, 25.0, 26.5f},  // exactly the limit still snaps to the floor
               {0, 24.0, 31.5f},  // beyond the limit: start + 1.5
               {4, 27.0, 37.0f}}; // placement bit 4: start + 7
  for (const Case& k : cases) {
    // This byte holds the placement flags, and floor below is what the floor lookup answers. Both
    // must be set before Build, because the constructor reads them.
    memory::Store8(0x2AFCDD, k.flags);
    floor = k.floor;
    calls.clear();
    const uint32_t self = Build();
    EXPECT_EQ(memory::Load32(self), kHoveringObjectVtable);
    EXPECT_EQ(H(self).restX, 10.0f);
    EXPECT_EQ(H(self).restY, 20.0f);
    EXPECT_EQ(H(self).restHeight, k.rest) << int(k.flags) << " " << k.floor;
    EXPECT_EQ(H(self).fallSpeed, 3.0f);
    EXPECT_EQ(H(self).falling, 1);
    EXPECT_EQ(H(self).taken, 0);
    // The 2 is already in the high word before the constructor adds 0x20, so this fails if the old
    // bits are overwritten.
    EXPECT_EQ(Game(self).stateMaskHigh, 2u | 0x20u);
    EXPECT_EQ(PartOf(self).shadowFlags & 1, 1);
    // The base, the list state, the render part's shadow bit, the mask's bit 0x20, then the floor.
    EXPECT_EQ(calls, (std::vector<std::string>{"base 1B4C88 10 20 30 51F0", "ctor.part " + Hex(self + 88),
                                               "definition " + Hex(self), "list10 " + Hex(self), "part.shadow " + Hex(self + 88) + " 1",
                                               "mask " + Hex(self) + " 10000 22", "floor 7A5E0 10 20 30 2.5"}))
        << int(k.flags) << " " << k.floor;
  }
}

// Follows one object through rising, landing and its first bob, with the speed set by hand to
// force the landing.
TEST_F(HoveringObjectTest, FallsThenLandsKeepingTheLastPosition) {
  floor = 27.0;  // rest 28.5
  const uint32_t self = Build();
  Step(self);  // z' = 3 * 1 + 30 = 33, speed 2.5
  EXPECT_EQ(Game(self).position.z, 33.0f);
  EXPECT_EQ(H(self).fallSpeed, 2.5f);
  // Each step adds the current speed and then takes off 0.5: 33 + 2.5 = 35.5, + 2 = 37.5, + 1.5 =
  // 39, which leaves a speed of 1.
  for (int i = 0; i < 3; ++i) Step(self);  // 35.5, 37.5, 39.0
  EXPECT_EQ(Game(self).position.z, 39.0f);
  H(self).fallSpeed = -12.0f;  // 39 - 12 = 27 lies below the rest height: landing
  calls.clear();
  Step(self);
  EXPECT_EQ(H(self).falling, 0);
  EXPECT_EQ(Game(self).position.z, 39.0f);
  // Gravity is taken off on the landing step too, although the position is not set.
  EXPECT_EQ(H(self).fallSpeed, -12.5f);
  EXPECT_FALSE(Called("setPosition " + Hex(self)));
  // 16500 of 65536 is just past a quarter turn, so the sine is nearly 1 and the bob nearly its
  // full 0.25, for a height of about 28.75.
  state::GameTick = 11;  // 11 x 1500 = 16500
  calls.clear();
  Step(self);
  EXPECT_EQ(Matching("sin "), std::vector<std::string>{"sin 16500"});  // one bob a step
  const float bob = float(std::sin(16500.0 * 6.283185307179586 / 65536.0) * 0.25);
  EXPECT_FLOAT_EQ(Game(self).position.z, 28.5f + bob);
  EXPECT_EQ(Game(self).position.x, 10.0f);
  // 1F4 is 500, one turn step from a heading of 0.
  EXPECT_EQ(Matching("setHeading "), std::vector<std::string>{"setHeading " + Hex(self) + " 1F4"});
}

// An active step would have moved the object to 33 and lowered the speed to 2.5; here both keep
// their start values.
TEST_F(HoveringObjectTest, NothingMovesWhileInactive) {
  const uint32_t self = Build();
  active = false;
  Step(self);
  EXPECT_EQ(Game(self).position.z, 30.0f);
  EXPECT_EQ(H(self).fallSpeed, 3.0f);
}

// The object is at the origin, hero 0 on the x axis and hero 1 on the y axis, so x0 and x1 are
// their distances. The cases cover a tie, each hero being nearer, a distance of exactly 10, which
// is out of reach, and missing heroes.
TEST_F(HoveringObjectTest, NearerHeroTakesItFirstSlotWinsATie) {
  struct Case {
    float x0, x1;
    bool hero0, hero1;
    int taker;  // -1 none
  } cases[] = {{3, 3, true, true, 0},    {5, 3, true, true, 1},  {3, 5, true, true, 0},
               {10, 10, true, true, -1}, {9.5f, 0, false, true, 1}, {0, 0, false, false, -1},
               {20, 10, true, true, -1}};
  for (const Case& k : cases) {
    const uint32_t self = Build(0, 0, 30);
    // Skips the fall, since the search for a hero runs only once the object has landed.
    H(self).falling = 0;
    H(self).restX = 0.0f;
    H(self).restY = 0.0f;
    const uint32_t a = Hero(0, k.x0, 0, 1), b = Hero(1, 0, k.x1, 1);
    // Clears the hero word of a slot, 184 bytes further on for the second. This must follow the
    // Hero calls, which set the heroes up.
    if (!k.hero0) PlantU32(0x44A88C, 0);
    if (!k.hero1) PlantU32(0x44A88C + 184, 0);
    calls.clear();
    Step(self);
    const auto takes = Matching("take ");
    if (k.taker < 0) {
      EXPECT_TRUE(takes.empty()) << k.x0 << " " << k.x1;
    } else {
      // Exactly one take is expected even with both heroes within reach, since Update makes a
      // single call after comparing them.
      ASSERT_EQ(takes.size(), 1u) << k.x0 << " " << k.x1;
      // The 0 is the word that Update passes and PickUp ignores.
      EXPECT_EQ(takes[0], "take " + Hex(self) + " 0 " + Hex(k.taker == 0 ? a : b));
    }
  }
}

// Compares the whole log, so an extra call or a colour set before the preparation would fail.
TEST_F(HoveringObjectTest, DrawPreparesAndSetsBothColours) {
  const uint32_t self = Build();
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF854A, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare " + Hex(self) + " 1 1", "part.colourA " + Hex(self) + " 64ACC8",
                                             "part.colourB " + Hex(self) + " 201E4878"}));
}

TEST_F(HoveringObjectTest, TestStateBit20ReturnsTheWholeWord) {
  const uint32_t self = Build();
  FakeObject& o = MakeObject();
  // The state has a bit set, but not 0x100000, so the answer must depend on that one bit and not
  // on the mask being zero.
  Game(o.address).stateMaskLow = 0x10000;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF8588, self, o.address)), 1u);
  Game(o.address).stateMaskLow = 0x110000;
  // The whole word is compared: its low byte is 0, so a version returning a plain truth value
  // would fail.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF8588, self, o.address)), 0x100000u);
}

// The source at height 3 plus the lift of 4 gives the 7 in the base constructor's line. Tick 0
// must give the same object as tick 5, only without the sound.
TEST_F(HoveringObjectTest, SpawnAboveTheSourcePlaysNoSoundWhileBuilding) {
  FakeObject& source = MakeObject();
  Place(source.address, 1, 2, 3);
  for (int32_t tick : {0, 5}) {
    state::GameTick = tick;
    calls.clear();
    const uint32_t o = Call<Cdecl, uint32_t(uint32_t)>(0xF85A5, source.address);
    ASSERT_NE(o, 0u);
    EXPECT_EQ(memory::Load32(o), kHoveringObjectVtable);
    EXPECT_TRUE(Called("new 160"));
    EXPECT_TRUE(Called("base 1B4C88 1 2 7 0"));
    EXPECT_EQ(Count("sound "), tick == 0 ? 0 : 1);
    if (tick != 0) {
      EXPECT_TRUE(Called("item 1B47DC 1C1A30 1"));
      EXPECT_TRUE(Called("sound " + Hex(0x101C1A30) + " " + Hex(o) + " 1"));
    }
  }
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xF85A5, 0u)), 0u);
  // The tick is 5, so a sound would be due if the allocation worked; its absence shows that the
  // routine returns before both construction and sound.
  failNew = true;
  state::GameTick = 5;
  calls.clear();
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xF85A5, source.address)), 0u);
  EXPECT_EQ(Count("sound "), 0);
}

// NpcType12's own constructor: the base with the five arguments as given, then its table, then
// the render part at +88, then the definition; it answers the object and pops its five words.
TEST_F(HoveringObjectTest, NpcType12BuildsTheBaseThenItsTableThePartAndTheDefinition) {
  // A log of its own, because these fakes replace the fixture's and also record which table the
  // object has at each step. They capture locals by reference, so they must not be called once
  // this test has ended.
  std::vector<std::string> order;
  uint32_t self = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [&](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        order.push_back("base " + Hex(o) + " " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
                        Hex(props) + " table " + Hex(memory::Load32(o)));
        // Stores a different table, as a base constructor would. The later steps can then see
        // NpcType12's table only if it was written after the base returned.
        memory::Store32(o, 0x1B9F3C);
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [&](uint32_t m) {
    // The part is logged as an offset from the object: 58 is hexadecimal for 88.
    order.push_back("part " + Hex(m - self) + " table " + Hex(memory::Load32(self)));
    return m;
  });
  Fake<Cdecl, void(uint32_t)>(0xCF9B2, [&](uint32_t o) {
    order.push_back("definition " + Hex(o) + " table " + Hex(memory::Load32(self)));
  });
  for (uint32_t props : {0u, 0x51F0u}) {
    SCOPED_TRACE(props);
    self = Alloc(136);
    // A marker that must still be there when the base constructor is entered, which shows that no
    // table is stored ahead of it.
    memory::Store32(self, 0xEEEEEEEE);
    order.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xF78CE, self, 0x1BA3D0,
                                                                                           1.5f, -2.25f, 3.75f, props)),
              self);
    // The stack pointer must be back where it started after each round, with zero and nonzero
    // properties alike.
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "base " + Hex(self) + " 1BA3D0 1.5 -2.25 3.75 " + Hex(props) + " table EEEEEEEE",
                         "part 58 table " + Hex(kNpcType12Vtable), "definition " + Hex(self) + " table " +
                                                                        Hex(kNpcType12Vtable)}));
    EXPECT_EQ(memory::Load32(self), kNpcType12Vtable);
  }
}

// Runs both deleting destructors on a hovering object. Both must tear down the part before the
// base and leave the NpcType12 table, because HoveringObject's goes through NpcType12::Destroy.
TEST_F(HoveringObjectTest, DeletingDestructorsRunTheBaseAndFreeOnBitZero) {
  for (uint32_t at : {0xFE6D2u, 0xFE8D5u}) {
    for (uint32_t flags : {0u, 1u}) {
      const uint32_t self = Build();
      calls.clear();
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(at, self, flags)), self);
      EXPECT_EQ(memory::Load32(self), kNpcType12Vtable);
      std::vector<std::string> want = {"dtor.part " + Hex(self + 88), "dtor.base " + Hex(self)};
      // The free line comes last, so the memory is released only after both teardown calls are
      // done.
      if (flags) want.push_back("free " + Hex(self));
      EXPECT_EQ(calls, want) << Hex(at);
    }
  }
}

// Adds the text entry list and the HUD to the hovering fixture. The fake list is modelled by count
// and namePlace: adding raises count, and saving reports it at index namePlace.
class HoveringPickUpTest : public HoveringObjectTest {
 protected:
  void SetUp() override {
    HoveringObjectTest::SetUp();
    Fake<Cdecl, uint32_t()>(0xEED94, [this] {
      Log("manager");
      return 0x7770u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xEEC81, [this](uint32_t e, uint32_t p, int32_t kind) {
      Log("effect " + Hex(p) + " " + std::to_string(kind));
      return e;
    });
    // A refused name leaves count unchanged, so the number shown later is the old one.
    Fake<Cdecl, uint8_t(uint32_t)>(0x50852, [this](uint32_t text) {
      Log("add " + memory::ReadGuestCString(text, 32));
      if (!listAccepts) return uint8_t(0);
      ++count;
      return uint8_t(1);
    });
    // The other entries carry counts from 50 up, so picking the wrong one would show in the format
    // line. A namePlace of 32 or more makes the list report no entries.
    Fake<Cdecl, int32_t(uint32_t)>(0x507BB, [this](uint32_t out) {
      // 32 entries: key k has the text "e<k>", except key 40 which is the object's name
      for (uint32_t i = 0; i < 32; ++i) {
        memory::Store16(out + 4 * i, uint16_t(i == namePlace ? 40 : i + 1));
        memory::Store16(out + 4 * i + 2, uint16_t(i == namePlace ? count : 50 + i));
      }
      return namePlace < 32 ? 32 : 0;
    });
    // Allocates a new string for each call, so the name can be recognised by its characters but
    // not by its address.
    Fake<Cdecl, uint32_t(uint32_t)>(0x507DB, [this](uint32_t key) {
      return AllocString(key == 40 ? "orb" : "e" + std::to_string(key));
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t player, int32_t code) {
      Log("voice " + std::to_string(player) + " " + std::to_string(code));
    });
    // Joins the seven trailing words with OR, so a logged 0 means that each of them was 0. The
    // output address is kept in wide, to check that the same buffer is passed on as text.
    Fake<Cdecl, void(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x3A7DC, [this](uint32_t out, uint32_t format, float v, uint32_t a, uint32_t b, uint32_t cc, uint32_t d,
                        uint32_t e, uint32_t f, uint32_t g) {
          Log("format " + Hex(format) + " " + Num(v) + " " + Hex(a | b | cc | d | e | f | g));
          wide = out;
        });
    const uint32_t keyed = Alloc(8);
    // Slot 5 of the lookup object receives the formatted text; a zero word precedes the address.
    const uint32_t keyedTable = SlotTable({{5, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                                   [this, keyed](uint32_t k, uint32_t zero, uint32_t text) {
                                                     EXPECT_EQ(k, keyed);
                                                     Log("keyed " + Hex(zero) + " " + Hex(text));
                                                   })}});
    memory::Store32(keyed, keyedTable);
    Fake<Cdecl, uint32_t()>(0x113CA, [keyed] { return keyed; });
    element = Alloc(64);
    // Slot 18 of the HUD element receives the message parameter.
    memory::Store32(element, SlotTable({{18, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t e, uint32_t p) {
                                           Log("hud.param " + Hex(e) + " " + Hex(p));
                                         })}}));
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, [this](uint32_t key, int32_t style) {
      Log("hud " + Hex(key) + " " + std::to_string(style));
      return element;
    });
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t n) {
      Log("fade " + Hex(e) + " " + std::to_string(n));
      return 0;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 3;
        });
  }
  // Gives an object that can be taken: landed by hand, because a falling one is refused, and with
  // the construction lines removed from the log.
  uint32_t Resting() {
    const uint32_t self = Build(4, 5, 6);
    H(self).falling = 0;
    calls.clear();
    return self;
  }
  // The player index lies at +872, hence 900 bytes. The default state 0x110000 includes the
  // 0x100000 bit a taker needs; a test passes 0x10000 to leave it out.
  uint32_t Taker(uint32_t playerIndex, uint32_t low = 0x110000) {
    FakeObject& h = MakeObject(900);
    Game(h.address).stateMaskLow = low;
    memory::Store32(h.address + 872, playerIndex);
    return h.address;
  }
  // Passes 0xBAD as the unused word, so any use of it would show up in a log line.
  void Take(uint32_t self, uint32_t hero) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xFE8F7, self, 0xBADu, hero);
  }
  bool listAccepts = true;
  // count lasts for the whole test, so a second successful take in the same test reports 2.
  uint32_t count = 0, namePlace = 7, wide = 0, element = 0;
};

TEST_F(HoveringPickUpTest, FirstPickUpUsesTheFirstKeyLaterOnesTheOther) {
  const uint32_t first = Resting(), hero = Taker(0);
  Take(first, hero);
  // The effect receives the address of the object's own position at +56, not a copy. The first
  // take makes count 1, which selects the first key, and player index 0 gives the 1 after it.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "manager", "new 104", "effect " + Hex(first + 56) + " 5", "add orb", "item 1B47DC 1C71D0 1",
                       "soundAt 101C71D0 4 5 6 1", "format 1B4820 1 0", "keyed 0 " + Hex(wide), "hud 1C71C8 1",
                       "fade " + Hex(element) + " 30", "hud.param " + Hex(element) + " 1C71B0", "retire " + Hex(first)}));
  EXPECT_EQ(H(first).taken, 1);
  // A later pick-up, by the hero of player index 1: the count 2, the other key, the argument 2.
  const uint32_t second = Resting();
  calls.clear();
  Take(second, Taker(1));
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "manager", "new 104", "effect " + Hex(second + 56) + " 5", "add orb", "item 1B47DC 1C71D0 1",
                       "soundAt 101C71D0 4 5 6 1", "format 1B4820 2 0", "keyed 0 " + Hex(wide), "hud 1C71C0 2",
                       "fade " + Hex(element) + " 30", "hud.param " + Hex(element) + " 1C71B0", "retire " + Hex(second)}));
}

TEST_F(HoveringPickUpTest, AFullListPlaysVoiceLineTwelve) {
  listAccepts = false;
  count = 3;
  const uint32_t self = Resting();
  Take(self, Taker(1));
  EXPECT_EQ(calls, (std::vector<std::string>{"manager", "new 104", "effect " + Hex(self + 56) + " 5", "add orb",
                                             "voice 1 12", "format 1B4820 3 0", "keyed 0 " + Hex(wide),
                                             "hud 1C71C0 2", "fade " + Hex(element) + " 30",
                                             "hud.param " + Hex(element) + " 1C71B0", "retire " + Hex(self)}));
  // no entry for the name: count 0, the later key
  namePlace = 99;
  calls.clear();
  Take(Resting(), Taker(2));
  // A count of 0 is not 1, so it takes the later key; player index 2 is not 1 either, so the
  // argument is 1.
  EXPECT_TRUE(Called("format 1B4820 0 0"));
  EXPECT_TRUE(Called("hud 1C71C0 1"));
}

// Tries the four refusals one at a time, each with the other conditions met, so that each guard is
// tested by itself.
TEST_F(HoveringPickUpTest, RefusedTakersChangeNothing) {
  const uint32_t self = Resting();
  Take(self, Taker(0, 0x10000));  // the hero lacks 0x100000
  Take(self, 0);
  H(self).falling = 1;
  Take(self, Taker(0));
  H(self).falling = 0;
  H(self).taken = 1;
  Take(self, Taker(0));
  // One check covers the four calls above: not even the effect manager may be asked for.
  EXPECT_TRUE(calls.empty());
  H(self).taken = 0;
  failNew = true;  // the effect object is skipped, the rest runs
  Take(self, Taker(0));
  EXPECT_EQ(Count("effect "), 0);
  EXPECT_TRUE(Called("retire " + Hex(self)));
}

}  // namespace
}  // namespace world
