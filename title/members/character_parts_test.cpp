/*
 * Runs guest routines by address on blocks of guest memory and checks three things: the order of
 * their calls, the words they leave behind and the stack pointer. The routines they call are
 * replaced by fakes that append a line to the shared `calls` log, mostly with offsets from the
 * object, so an expected list reads as a layout. CharacterPartsRecordTest extends
 * CharacterPartsTest and puts fake tables into the members, because its routines reach their
 * targets through tables and not through fixed entries. Objects start filled with a byte pattern,
 * which makes untouched fields visible. Tests clear `calls` before a second call they want to
 * check alone.
 */
#include "title/members/character_parts.h"

#include <array>

#include "title/members/group_object.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// CharacterParts with its members' construction and teardown faked at their entries.
class CharacterPartsTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    // The fill byte marks memory that no routine has written, so a field that still reads 0x3E
    // after construction was left alone.
    p = Filled(728, 0x3E);
    owner = MakeOwner({});
    Game(owner).position = {4.0f, 5.0f, 6.0f};
    // Logs the member as an offset from p and returns its address, as a constructor does. p is
    // read when the fake runs, so it must be set before the routine under test is called.
    auto one = [this](uint32_t at, const char* what) {
      Fake<Thiscall, uint32_t(uint32_t)>(at, [this, what](uint32_t m) {
        Log(std::string(what) + " " + std::to_string(m - p));
        return m;
      });
    };
    // Besides the offset, this records the words at 496 and 344 at the moment of the call. Those
    // two members have no teardown fake here, so the snapshots are what shows when their table
    // words are rewritten.
    auto gone = [this](uint32_t at, const char* what) {
      Fake<Thiscall, void(uint32_t)>(at, [this, what](uint32_t m) {
        Log(std::string(what) + " " + std::to_string(m - p) + " " + Hex(memory::Load32(p + 496)) + " " +
            Hex(memory::Load32(p + 344)));
      });
    };
    one(0x106A8C, "part");
    one(0x1074C9, "slot");
    // The second argument is logged as an offset too, which shows that the controller is handed
    // the part inside the same object.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x107026, [this](uint32_t m, uint32_t part) {
      Log("controller " + std::to_string(m - p) + " " + std::to_string(part - p));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10566A, [this](uint32_t m, uint32_t o) {
      Log("route " + std::to_string(m - p) + " " + Hex(o));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x106B98, [this](uint32_t m, uint32_t position) {
      Log("origin " + std::to_string(m - p) + " " + Hex(position));
      return m;
    });
    gone(0x107502, "~slot");
    gone(0x104900, "~controller");
    gone(0x1040A3, "~part");
  }
  CharacterParts& P() { return memory::Ref<CharacterParts>(p); }

  uint32_t p = 0, owner = 0;
};

TEST_F(CharacterPartsTest, BuiltAndTornDownInOrder) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10772D, p, owner)), p);
  // Members are built in rising offset order. The one at 496 receives an address 56 bytes into the
  // owner, not a copy of the coordinates.
  EXPECT_EQ(calls, (std::vector<std::string>{"part 4", "controller 288 4", "route 344 " + Hex(owner),
                                             "origin 496 " + Hex(owner + 56), "slot 532", "slot 624"}));
  EXPECT_EQ(memory::Load32(p), kCharacterPartsVtable);
  EXPECT_EQ(memory::Load32(p + 528), 0u);
  EXPECT_EQ(memory::Load8(p + 716), 1);
  // Offset 716 is written as a single byte, so its neighbour keeps the fill, and so does the word
  // at 724, which the typed form sets later.
  EXPECT_EQ(memory::Load8(p + 717), 0x3E);
  EXPECT_EQ(memory::Load32(p + 720), 0u);
  EXPECT_EQ(memory::Load32(p + 724), 0x3E3E3E3Eu);
  calls.clear();
  // Spoils the table word so that finding the right value after teardown proves the teardown
  // stored it.
  memory::Store32(p, 0x11111111);
  Call<Thiscall, void(uint32_t)>(0x1077A2, p);
  // Both slots still see the fill at 496 and 344, while the controller and the part see table
  // values. The two words are therefore rewritten after the slot at 532 goes and before the
  // controller does.
  EXPECT_EQ(calls, (std::vector<std::string>{"~slot 624 3E3E3E3E 3E3E3E3E", "~slot 532 3E3E3E3E 3E3E3E3E",
                                             "~controller 288 1C78CC 1BA0F8", "~part 4 1C78CC 1BA0F8"}));
  EXPECT_EQ(memory::Load32(p), kCharacterPartsVtable);
  // Thiscall callees pop their own arguments, so a wrong pop count in a routine or a fake would
  // leave esp away from its start.
  EXPECT_EQ(c.esp, kStackTop);
}

// Runs the constructor once with a cast that fails and once with one that succeeds. The first and
// last log entries are enough to show that the plain construction ran inside it.
TEST_F(CharacterPartsTest, TypedPartsKeepTheCastOwner) {
  for (uint32_t answer : {0u, 1u}) {
    std::vector<std::array<uint32_t, 5>> casts;
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [&](uint32_t o, int32_t offset, uint32_t from, uint32_t to, uint32_t check) {
          casts.push_back({o, uint32_t(offset), from, to, check});
          return answer ? o : 0u;
        });
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10AF1C, p, owner)), p);
    EXPECT_EQ(calls.front(), "part 4");
    EXPECT_EQ(calls.back(), "slot 624");
    EXPECT_EQ(memory::Load32(p), kTypedCharacterPartsVtable);
    // The list is new for each pass, so equality also proves that exactly one cast was made.
    EXPECT_EQ(casts, (std::vector<std::array<uint32_t, 5>>{{owner, 0, 0x1DCEC4, 0x1E6630, 0}}));
    // A failed cast stores zero over the 0x3E fill; it neither skips the write nor keeps the
    // uncast owner.
    EXPECT_EQ(memory::Load32(p + 724), answer ? owner : 0u);
  }
}

// p holds only the fill here, with no constructor run, so the zeros and the 1 checked first can
// come only from the reset call.
TEST_F(CharacterPartsTest, ResetFlagsAndAccessors) {
  Call<Thiscall, void(uint32_t)>(0x104ECC, p);
  EXPECT_EQ(P().flags528, 0u);
  EXPECT_EQ(P().lastHitTick, 0u);
  EXPECT_EQ(P().selector, 1);
  // The two calls accumulate: 0x120 combined with 0x3 reads back as 0x123, where a plain store
  // would leave 0x3.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10504E, p, 0x120u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10504E, p, 0x3u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10505B, p)), 0x123u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105062, p)), p + 288);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10507F, p)), p + 532);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105086, p)), p + 624);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x10508D, p)), p + 496);
  // Only the value 2 picks the slot at 624. The other values tried, 0xFF included, fall back to
  // the slot at 532. The int cast makes a failure print a number instead of a character.
  for (uint8_t selector : {0, 1, 2, 3, 0xFF}) {
    memory::Store8(p + 716, selector);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105069, p)), selector == 2 ? p + 624 : p + 532) << int(selector);
  }
}

// The entries that hand a record on: the controller, the active target slot's member and
// the route member answer through fake tables.
class CharacterPartsRecordTest : public CharacterPartsTest {
 protected:
  void SetUp() override {
    // Must come first, because the tables below are stored at offsets from p, which the base SetUp
    // allocates.
    CharacterPartsTest::SetUp();
    auto logger = [this](const char* what) {
      return Stub<Thiscall, void(uint32_t, uint32_t)>([this, what](uint32_t m, uint32_t r) {
        Log(std::string(what) + " " + std::to_string(m - p) + " " + Hex(r));
      });
    };
    memory::Store32(p + 288, MakeVtable({0, 0, logger("hit"), logger("event")}));
    // Two words: the table, then at +4 a handle to the current target. Slot 5 returns the address
    // of that handle, and zero means there is no target.
    member = Alloc(8);
    memory::Store32(member + 4, 0);
    memory::Store32(member, MakeVtable({0, 0,
                                        Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t r) {
                                          EXPECT_EQ(m, member);
                                          Log("offer " + Hex(r));
                                        }),
                                        0, 0, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t m) { return m + 4; })}));
    const uint32_t slot = Alloc(8);
    memory::Store32(slot, MakeVtable({0, 0, 0, 0, 0, AskedOf<uint32_t>(slot, [this] { return member; })}));
    std::vector<uint32_t> table(12, 0);
    // The object's own slot 8 hands out the target slot, whose slot 5 hands out `member`; a record
    // travels this chain after the controller has had it.
    table[8] = AskedOf<uint32_t>(p, [slot] { return slot; });
    const uint32_t vt = Alloc(4 * 12);
    for (uint32_t i = 0; i < 12; ++i) memory::Store32(vt + 4 * i, table[i]);
    memory::Store32(p, vt);
    memory::Store32(p + 344, MakeVtable({0,
                                         Stub<Thiscall, void(uint32_t)>([this](uint32_t m) { Log(m == p + 344 ? "reroute" : "reroute of " + Hex(m)); }),
                                         AskedOf<uint8_t>(p + 344, [this] { return routing; })}));
    // The owner's route point (its slot 35, then slot 11, then slot 4).
    const uint32_t route = Alloc(8), parts = Alloc(8);
    memory::Store32(route, MakeVtable({0, 0, 0, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this, route](uint32_t m, uint32_t out) {
                                         EXPECT_EQ(m, route);
                                         memory::Ref<math::Vec3f>(out) = routePoint;
                                       })}));
    memory::Store32(parts, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       AskedOf<uint32_t>(parts, [route] { return route; })}));
    SetSlot(owner, 35, AskedOf<uint32_t>(owner, [parts] { return parts; }));
    // Answers come from `angles` in call order, and `at` throws if a routine asks for more than
    // the test supplied. Arguments are logged y first and truncated to whole numbers.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + std::to_string(int(y)) + " " + std::to_string(int(x)));
      return angles.at(atanCalls++);
    });
  }
  uint32_t member = 0;
  uint8_t routing = 1;
  math::Vec3f routePoint = {1.0f, 2.0f, 3.0f};
  std::vector<int32_t> angles;
  size_t atanCalls = 0;
};

TEST_F(CharacterPartsRecordTest, HitReachesControllerAndTargetAndStampsTheTick) {
  PlantU32(0x2AFD58, 0x1234567);
  const uint32_t h = Alloc(36);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104EE2, p, h);
  // The controller hears the hit before the target's member does, and both get the same record
  // address.
  EXPECT_EQ(calls, (std::vector<std::string>{"hit 288 " + Hex(h), "offer " + Hex(h)}));
  EXPECT_EQ(P().lastHitTick, 0x1234567u);
}

TEST_F(CharacterPartsRecordTest, NotifyTurnsTheRouteOnlyForANewTargetNearItsDirection) {
  const uint32_t other = MakeOwner({}), current = MakeOwner({});
  // With the owner at (4, 5, 6), this target lies 10 along x and 20 along y, logged as "atan 20
  // 10". The route point (1, 2, 3) gives -3 and -3.
  Game(other).position = {14.0f, 25.0f, 0.0f};
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, member + 4, current);
  const uint32_t a = Filled(16, 0x71);
  memory::Store32(a, owner);
  // A zero handle at +8 means that the record names no object.
  memory::Store32(a + 8, 0);
  const std::string event = "event 288 " + Hex(a);
  // No object named: the controller alone.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104F1C, p, a);
  EXPECT_EQ(calls, std::vector<std::string>{event});
  // The current target: nothing more.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, a + 8, current);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104F1C, p, a);
  EXPECT_EQ(calls, std::vector<std::string>{event});
  // The route member idle: nothing more.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, a + 8, other);
  routing = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x104F1C, p, a);
  EXPECT_EQ(calls, std::vector<std::string>{event});
  routing = 1;
  struct Case {
    int32_t first, second;
    bool reroutes;
  };
  // The two angles are compared as 16-bit turns. A gap of 0xFFF either way reroutes, while -0x1000
  // does not. 0x7FF0 against -0x7FF8 differs by 0xFFE8, which wraps to -24 and so counts as near.
  for (const Case& k : {Case{0x1FFF, 0x1000, true}, Case{0x1000, 0x2000, false}, Case{0x1000, 0x1FFF, true},
                        Case{0x0FFF, -0x1000, false}, Case{0x7FF0, -0x7FF8, true}, Case{0x3000, 0x3000, true}}) {
    SCOPED_TRACE(testing::Message() << k.first << " " << k.second);
    angles = {k.first, k.second};
    // Restarts the index into `angles`; without this the next case would run past its two entries.
    atanCalls = 0;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x104F1C, p, a);
    // Both directions are worked out in the rejected cases too, so only the last entry tells the
    // outcomes apart.
    std::vector<std::string> expected = {event, "atan 20 10", "atan -3 -3"};
    if (k.reroutes) expected.push_back("reroute");
    EXPECT_EQ(calls, expected);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

// GroupObject with its base and members faked at their entries.
class GroupObjectTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    g = Filled(152, 0x47);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
              Hex(props));
          // Leaves a recognisable wrong table word, so the next fake can show whether the class
          // has stored its own table by then.
          memory::Store32(o, 0x99);
          return o;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) {
      Log("A " + std::to_string(m - g) + " " + Hex(memory::Load32(g)));
      return m;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t o) { Log("list80 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) { Log("definition " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0x10871C, [this](uint32_t m) {
      Log("~list " + std::to_string(m - g) + " " + Hex(memory::Load32(g + 88)));
    });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("~base " + Hex(memory::Load32(g + 88))); });
  }
  uint32_t g = 0;
};

TEST_F(GroupObjectTest, BuiltAsleepAndTornDownComponentsFirst) {
  const uint32_t name = AllocString("group"), props = Alloc(8);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x108736, g, name, 1.25f, -2.5f,
                                                                                         8.0f, props)),
            g);
  // The member at 88 already sees the class's table, so that word is stored after the base returns
  // and before the members are built.
  EXPECT_EQ(calls, (std::vector<std::string>{"base " + Hex(name) + " 1.250000 -2.500000 8.000000 " + Hex(props),
                                             "A 88 " + Hex(kGroupObjectVtable), "list80 " + Hex(g),
                                             "definition " + Hex(g)}));
  EXPECT_EQ(memory::Load32(g), kGroupObjectVtable);
  EXPECT_EQ(memory::Load32(g + 136), 0x1BA04Cu);
  EXPECT_EQ(memory::Load32(g + 140), 0u);
  EXPECT_EQ(memory::LoadF32(g + 144), 1.0f);
  EXPECT_EQ(memory::Load32(g + 148), 0x47474747u);
  calls.clear();
  // Junk in both table words shows when teardown rewrites them: the list at 136 still sees 34 at
  // offset 88, and the base sees 1B9FF4.
  memory::Store32(g, 0x12);
  memory::Store32(g + 88, 0x34);
  Call<Thiscall, void(uint32_t)>(0x108795, g);
  EXPECT_EQ(calls, (std::vector<std::string>{"~list 136 34", "~base 1B9FF4"}));
  EXPECT_EQ(memory::Load32(g), kGroupObjectVtable);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace members
