/*
 * Exercises a character in guest memory: taking hits, checking its activation radius, handing out
 * members, posting events, being built and torn down, and saving and loading a snapshot. Guest
 * routines are called by address, while the code they reach is faked at its entry or through
 * tables stored in the object's members. The fakes share the `calls` log and fixture fields such
 * as `health` and `dFlags`, so a value written by one step is what the next step reads.
 * ModelCharacterLifeTest reuses the construction fakes for two larger classes that also own a
 * model. State carries over between calls within a test, so loops restore it themselves.
 */
#include "title/members/character.h"

#include <limits>

#include "title/members/test_members.h"
#include "title/world/object_frame.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// A character whose members answer through fake tables (no constructor run).
class CharacterTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    // The hurt threshold that the tests probe from both sides: a loss of 6 sets the state bit and
    // a loss of exactly 5 does not.
    PlantF32(0x1B3D48, 5.0f);
    self = Alloc(1144);
    attacker = MakeOwner({});
    // Three along x and four along y from the character at (10, 20), which gives the turn test
    // whole numbers to expect.
    Game(attacker).position = {13.0f, 24.0f, 0.0f};
    auto member = [this](uint32_t offset, std::initializer_list<uint32_t> slots) {
      memory::Store32(self + offset, MakeVtable(slots));
    };
    // One stub serves three members and logs which one was called as a hex offset: 468 is 1128,
    // 3C0 is 960 and 58 is 88.
    const uint32_t rec = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t h) {
      Log("hit " + members_testing::Hex(m - self) + " " + members_testing::Hex(h));
    });
    const uint32_t held = Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, self + 812);
      return heldAnswer;
    });
    const uint32_t cur = Stub<Thiscall, double(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, self + 1048);
      return health;
    });
    // Stores the new value as well as logging it, so health carries over from one Hit to the next
    // unless the test resets it.
    const uint32_t set = Stub<Thiscall, void(uint32_t, float)>([this](uint32_t, float v) {
      Log("health " + std::to_string(v));
      health = v;
    });
    const uint32_t flags = Stub<Thiscall, uint64_t(uint32_t)>([this](uint32_t m) {
      EXPECT_EQ(m, self + 1048);
      return healthFlags;
    });
    member(1128, {0, 0, 0, 0, 0, 0, 0, 0, rec});
    member(960, {0, 0, rec});
    member(88, {0, 0, rec});
    member(812, {0, 0, 0, 0, 0, 0, 0, 0, 0, held});
    member(1048, {0, 0, 0, 0, 0, flags, 0, 0, 0, cur, set});
    // The character's own table. Slots left at zero are ones that the tests are not expected to
    // call.
    std::vector<uint32_t> table(48, 0);
    table[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
    table[2] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t a) { Log("turn " + members_testing::Hex(a)); });
    table[9] = Stub<Thiscall, int32_t(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, self);
      return level;
    });
    // A guest routine, not a stub: it returns the address of the member at 1048, so health is
    // reached through the accessor that AccessorsHandOutTheirMembers checks.
    table[40] = 0x10893D;
    const uint32_t t = Alloc(4 * 48);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(t + 4 * i, table[i]);
    memory::Store32(self, t);
    Game(self).position = {10.0f, 20.0f, 0.0f};
    Game(self).stateMaskLow = 0x80010010;
    Fake<Cdecl, void(uint32_t)>(0xCE506, [this](uint32_t o) { Log("event " + members_testing::Hex(o - self)); });
    // Always answers 0x2345, so "turn 2345" in the log proves that the computed angle is what the
    // turn slot receives.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + std::to_string(int(y)) + " " + std::to_string(int(x)));
      return int64_t(0x2345);
    });
    // The hit record: an attacker handle at +4, the amount at +8 and flags at +16. The handle is
    // zeroed before use, because Hit assigns it through a guest routine and the fill pattern is
    // not a valid handle.
    hit = Filled(36);
    memory::Store32(hit, 0);
    memory::Store32(hit + 4, 0);
  }
  // Fills the record, then delivers it. The log is cleared after the attacker is assigned, so it
  // holds only what the hit itself causes. Health and the state mask are not reset here.
  void Hit(float amount, uint32_t flags, uint32_t from) {
    memory::StoreF32(hit + 8, amount);
    memory::Store32(hit + 16, flags);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, hit + 4, from);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, self, hit);
  }
  uint32_t self = 0, attacker = 0, hit = 0;
  uint8_t heldAnswer = 0;
  double health = 10.0;
  uint64_t healthFlags = 0;
  int32_t level = 0;
};

TEST_F(CharacterTest, HitToExactlyZeroDefeats) {
  Hit(10.0f, 0, 0);
  const std::string h = members_testing::Hex(hit);
  // Ten points against ten health leave exactly zero, which already counts as defeat. The member
  // at 1128 hears the hit before health changes, and the other two hear it after the mask. The
  // mask goes from 80010010 to 82810210, which adds 02800200 but not the hurt bit 00400000.
  EXPECT_EQ(calls, (std::vector<std::string>{"hit 468 " + h, "health 0.000000", "mask " + members_testing::Hex(self) +
                                                                                    " 82810210 0",
                                             "hit 3C0 " + h, "hit 58 " + h, "event 0"}));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(CharacterTest, HurtOnlyAboveTheThresholdAndAlwaysPassedOn) {
  Hit(6.0f, 0, 0);
  // Six of ten points are lost, so health is 4 and the hurt bit 0x00400000 joins the starting
  // mask.
  EXPECT_EQ(Game(self).stateMaskLow, 0x80410010u);
  EXPECT_EQ(health, 4.0);
  // Hit leaves the mask and health as they are, so both go back to their starting values before
  // the next amount is tried.
  Game(self).stateMaskLow = 0x80010010;
  health = 10.0;
  Hit(5.0f, 0, 0);  // at the threshold: no state bit
  EXPECT_EQ(Game(self).stateMaskLow, 0x80010010u);
  // A character that does not lose health still passes the hit on.
  healthFlags = 1ull << 32;
  Hit(50.0f, 0, 0);
  // Health still stands at the 5 left by the previous hit. Fifty points would otherwise have
  // defeated the character, yet neither the hurt bit nor the defeat bits appear.
  EXPECT_EQ(health, 5.0);
  // Three entries match the three members that take a hit, leaving no room for a health write, a
  // mask change or an event.
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(Game(self).stateMaskLow, 0x80010010u);
}

TEST_F(CharacterTest, HeldCharacterIgnoresTheHit) {
  heldAnswer = 1;
  Hit(3.0f, 0x7C000000, attacker);
  // The held check comes before everything else that is logged: even the member at 1128, normally
  // the first to hear a hit, is not told.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(health, 10.0);
}

TEST_F(CharacterTest, TurnsTowardsAnAttackerOnly) {
  // These hits take one point at a time, so across the four of them health only falls from 10 to
  // 6. No loss passes the threshold and defeat never mixes into the log.
  Hit(1.0f, 0x04000000, 0);  // no attacker, no turn
  // rfind with position 0 matches only at the start of the string, so this asks that no entry
  // begins with "turn".
  for (const std::string& k : calls) EXPECT_EQ(k.rfind("turn", 0), std::string::npos);
  Hit(1.0f, 0x08000000, attacker);
  EXPECT_EQ(calls.back(), "turn 2345");
  // Attacker minus character: 24 - 20 = 4 for y, then 13 - 10 = 3 for x. The angle is asked for
  // directly before the turn, which is the last thing a hit does.
  EXPECT_EQ(calls[calls.size() - 2], "atan 4 3");
  level = 2;
  Hit(1.0f, 0x04000000, attacker);  // bit 0x04 suppresses the turn at level 2
  EXPECT_NE(calls.back(), "turn 2345");
  // Level 2 alone does not stop the turn; with the other flag bit the character still faces its
  // attacker.
  Hit(1.0f, 0x08000000, attacker);
  EXPECT_EQ(calls.back(), "turn 2345");
}

TEST_F(CharacterTest, ActivationRadiusIsRaisedToTheFloor) {
  PlantF32(0x1B4A94, 12.5f);
  PlantF32(0x1B3D70, 1.0f);
  // Captured by reference in the stub below, so changing it in the loop changes what the same
  // table answers.
  double radius = 0.0;
  const uint32_t origin = Alloc(8), parts = Alloc(8);
  // The radius is reached in three hops: the character's slot 35 gives `parts`, its slot 12 gives
  // `origin`, and slot 9 of that answers the radius.
  memory::Store32(origin, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      Stub<Thiscall, double(uint32_t)>([&radius, origin](uint32_t o) {
                                        EXPECT_EQ(o, origin);
                                        return radius;
                                      })}));
  memory::Store32(parts, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     Stub<Thiscall, uint32_t(uint32_t)>([origin, parts](uint32_t p) {
                                       EXPECT_EQ(p, parts);
                                       return origin;
                                     })}));
  SetSlot(self, 35, Stub<Thiscall, uint32_t(uint32_t)>([this, parts](uint32_t o) {
            EXPECT_EQ(o, self);
            return parts;
          }));
  // `before` and `after` are the state of mask bit 0x10 around the range check, `passed` is the
  // radius the check should receive, and `flags` is what the motion step should carry.
  struct Case {
    double radius;
    uint32_t before, after;
    int32_t passed;
    uint32_t flags;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The radius is raised to 12.5 first and truncated afterwards: 20.75 passes 20, 99.999 passes
  // 99, and 3.0, -40.0 and NaN all pass 12. The flags follow the bit: 1 when it turns on, 2 when
  // it turns off, 0 when it stays as it was.
  for (const Case& k : {Case{20.75, 0x10, 0x10, 20, 0}, Case{12.5, 0, 0x10, 12, 1}, Case{12.75, 0x10, 0, 12, 2},
                        Case{3.0, 0, 0, 12, 0}, Case{-40.0, 0, 0x10, 12, 1}, Case{nan, 0x10, 0, 12, 2},
                        Case{99.999, 0, 0, 99, 0}}) {
    SCOPED_TRACE(k.radius);
    radius = k.radius;
    Game(self).stateMaskLow = 0x80000000u | k.before;
    std::vector<int32_t> passed;
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [&](uint32_t o, int32_t r) {
      EXPECT_EQ(o, self);
      passed.push_back(r);
      // Changes the bit in the middle of the call, as a real range check might. The return value
      // is true in all cases, so the expected flags can come only from comparing the mask before
      // and after.
      Game(self).stateMaskLow = 0x80000000u | k.after;
      return true;
    });
    std::vector<world::MotionStep> steps;
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [&](uint32_t o, uint32_t record) {
      EXPECT_EQ(o, self);
      // Copies the record while the call is running, so the checks below do not depend on its
      // memory staying intact afterwards.
      steps.push_back(memory::Ref<world::MotionStep>(record));
      return uint8_t(1);
    });
    Call<Thiscall, void(uint32_t)>(0x1089A4, self);
    EXPECT_EQ(passed, std::vector<int32_t>{k.passed});
    // Must be an ASSERT, because the lines below read steps[0]. One step is handed on even when
    // the bit did not change.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].object, self);
    EXPECT_EQ(steps[0].scale, 1.0f);
    EXPECT_EQ(steps[0].displacement.x, 0.0f);
    EXPECT_EQ(steps[0].displacement.z, 0.0f);
    EXPECT_EQ(steps[0].turn, 0);
    EXPECT_EQ(steps[0].flags, k.flags);
  }
}

// Each accessor slot hands out its own member's address and nothing else.
TEST_F(CharacterTest, AccessorsHandOutTheirMembers) {
  // No constructor runs here. The accessors only add an offset to the address they are given, and
  // the fill lets the loop below prove that they write nothing.
  const uint32_t ch = Filled(1144, 0x3C);
  struct Case {
    uint32_t at, offset;
  };
  for (const Case& k : {Case{0x10891A, 960}, Case{0x108921, 824}, Case{0x108928, 812}, Case{0x10892F, 984},
                        Case{0x108936, 1080}, Case{0x10893D, 1048}, Case{0x108944, 1128}}) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(k.at, ch)), ch + k.offset) << Hex(k.at);
  }
  // Stops at the first changed byte, so a stray write is reported once with its offset and not up
  // to 1144 times.
  for (uint32_t i = 0; i < 1144; ++i) ASSERT_EQ(memory::Load8(ch + i), 0x3C) << i;
  EXPECT_EQ(c.esp, kStackTop);
}

// The event goes out in a record built on the stack: the held-state member first releases
// what is pending, then the members hear the record, then the record's handle lets go.
TEST_F(CharacterTest, PostEventBroadcastsARecordAndReleasesItsHandle) {
  const uint32_t d = Alloc(12);
  memory::Store32(d, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, Stub<Thiscall, uint8_t(uint32_t)>([this, d](uint32_t m) {
                                   EXPECT_EQ(m, d);
                                   Log("release pending");
                                   return uint8_t(1);
                                 })}));
  const uint32_t ch = MakeOwner({{37, d}}, 1144);
  uint32_t record = 0;
  // Fakes the record's constructor and remembers where the caller placed the record. The mark at
  // +8 is the handle; it should still be there when the broadcast reads it.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD7450, [&](uint32_t r, uint32_t sender, uint32_t code, uint32_t object) {
        record = r;
        Log("record " + Hex(sender) + " " + Hex(code) + " " + Hex(object));
        memory::Store32(r + 8, 0x5151);
        return r;
      });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCE49E, [&](uint32_t o, uint32_t r) {
    EXPECT_EQ(r, record);
    Log("broadcast " + Hex(o) + " " + Hex(memory::Load32(r + 8)));
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t h) {
    // The handle is released by its address inside the record, not by its value, so the comparison
    // is with record + 8.
    Log(h == record + 8 ? "release handle" : "release " + Hex(h));
    return 0u;
  });
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1095B7, ch, 0x2A1u, 0x7E40u);
  EXPECT_EQ(calls, (std::vector<std::string>{"release pending", "record " + Hex(ch) + " 2A1 7E40",
                                            "broadcast " + Hex(ch) + " 5151", "release handle"}));
  // The guest stack grows downwards, so an address below its top fits a record that is local to
  // the routine.
  EXPECT_LT(record, kStackTop);
  EXPECT_EQ(c.esp, kStackTop);
}

// Construction and teardown with every member's routine faked at its entry.
class CharacterLifeTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B3D70, 1.0f);
    self = Filled(1144, 0x5C);
    // Constructors return the member's address while teardown routines return nothing, hence two
    // signatures. `self` is read when the fake runs, which lets a derived fixture allocate a
    // larger object later and keep these fakes.
    auto member = [this](uint32_t at, const char* what, bool construct) {
      if (construct) {
        Fake<Thiscall, uint32_t(uint32_t)>(at, [this, what](uint32_t m) {
          Log(std::string(what) + " " + Hex(m - self));
          return m;
        });
      } else {
        Fake<Thiscall, void(uint32_t)>(at, [this, what](uint32_t m) { Log(std::string(what) + " " + Hex(m - self)); });
      }
    };
    member(0x105F0E, "E", true);
    member(0x105890, "B", true);
    member(0x108517, "hooks", true);
    member(0xD747A, "G", true);
    member(0x1084DF, "A", true);
    member(0x1077A2, "~parts", false);
    member(0x105EFD, "~D", false);
    member(0x105F5A, "~E", false);
    member(0x108550, "~hooks", false);
    member(0x10871C, "~list", false);
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("~base " + Hex(o - self)); });
    // The constructor under test goes on to use these two objects once the members exist, so they
    // need working tables although their own construction is faked.
    const uint32_t controller = Alloc(8), part = Alloc(8);
    memory::Store32(controller,
                    MakeVtable({0,
                                Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t r) {
                                  const world::MotionStep& m = memory::Ref<world::MotionStep>(r);
                                  EXPECT_EQ(m.object, self);
                                  EXPECT_EQ(m.scale, 1.0f);
                                  EXPECT_EQ(m.flags, 0u);
                                  Log("step");
                                }),
                                0, 0, 0,
                                Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t o, uint32_t v) {
                                  Log("request " + Hex(o - self) + " " + Hex(v));
                                })}));
    memory::Store32(part, MakeVtable({0, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this](uint32_t, uint32_t r, float k) {
                                       EXPECT_EQ(memory::Load32(r), self);
                                       Log("animate " + std::to_string(k));
                                     })}));
    // Slots 6 and 7 hand out the controller and the animated part. Both check that they are asked
    // of the member that was actually built.
    const uint32_t partsTable = MakeVtable({0, 0, 0, 0, 0, 0, Stub<Thiscall, uint32_t(uint32_t)>([this, controller](uint32_t p) {
                                              EXPECT_EQ(p, partsMember);
                                              return controller;
                                            }),
                                            Stub<Thiscall, uint32_t(uint32_t)>([this, part](uint32_t p) {
                                              EXPECT_EQ(p, partsMember);
                                              return part;
                                            })});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10772D, [this, partsTable](uint32_t m, uint32_t owner) {
      Log("parts " + Hex(m - self) + " " + Hex(owner - self));
      partsMember = m;
      // A bare fake would leave the fill as the table word, and the later calls through this
      // member would go astray. Installing the table here keeps the order honest too: the member
      // is usable only after its constructor ran.
      memory::Store32(m, partsTable);
      return m;
    });
    const uint32_t dTable =
        MakeVtable({0, 0, Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) {
                      EXPECT_EQ(m, dMember);
                      return dFlags;
                    }),
                    Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t v) {
                      Log("dflags " + Hex(v));
                      // The write is kept, so a second read-and-change in the constructor starts
                      // from the result of the first.
                      dFlags = uint8_t(v);
                    })});
    Fake<Thiscall, uint32_t(uint32_t)>(0x105EDC, [this, dTable](uint32_t m) {
      Log("D " + Hex(m - self));
      dMember = m;
      memory::Store32(m, dTable);
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(o - self) + " " + Hex(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string(z) + " " + Hex(props));
          // The base leaves known masks, which lets the test see what the character adds: 00001234
          // becomes 80001234, and the high word 77 passes through unchanged.
          Game(o).stateMaskLow = 0x1234;
          Game(o).stateMaskHigh = 0x77;
          return o;
        });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) { Log("definition " + Hex(o - self)); });
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t o, uint32_t key, int32_t n) {
      Log("property " + Hex(o - self) + " " + Hex(key) + " " + std::to_string(n));
      // The answer is chosen by the test; zero puts the character on one more list at the end of
      // construction.
      return awake;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A8F1, [this](uint32_t o) { Log("list40 " + Hex(o - self)); });
  }
  uint32_t self = 0, partsMember = 0, dMember = 0;
  uint8_t dFlags = 0x1B;
  int32_t awake = 0;
};

TEST_F(CharacterLifeTest, BuildsItsMembersInAddressOrder) {
  // Zero and non-zero answers differ in a single entry at the end of the log. Everything before it
  // must be the same in both passes.
  for (int32_t property : {0, 3}) {
    SCOPED_TRACE(property);
    calls.clear();
    // The previous pass left this at 0x1E, so it is restored for the two changes to be seen again.
    dFlags = 0x1B;
    awake = property;
    memory::FillGuest(self, 0x5C, 1144);
    const uint32_t name = AllocString("npc"), props = Alloc(8);
    // The sixth argument, 0x4455, turns up in none of the logged calls; the base receives the last
    // one, `props`, in its place.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
                  0x1087B8, self, name, 1.5f, -2.5f, 3.25f, 0x4455u, props)),
              self);
    // Offsets are in hex and rise from 58 (88) to 438 (1080), so the members are built in address
    // order. The flags go from 1B to 1A, clearing bit 0, and then to 1E, setting bit 2. Only after
    // the definition is read are the request, the step and the animation sent.
    std::vector<std::string> expected = {
        "base 0 " + Hex(name) + " 1.500000 -2.500000 3.250000 " + Hex(props),
        "parts 58 0", "D 32C", "E 338", "B 3C0", "hooks 3D8", "G 418", "A 438",
        "mask " + Hex(self) + " 80001234 77",
        "dflags 1A", "dflags 1E",
        "definition 0",
        "request 0 1", "step", "animate 1.000000",
        "property 0 1BA3C8 0"};
    if (property == 0) expected.push_back("list40 0");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(memory::Load32(self), kCharacterVtable);
    EXPECT_EQ(memory::Load32(self + 1128), 0x1BA04Cu);
    EXPECT_EQ(memory::Load32(self + 1132), 0u);
    EXPECT_EQ(memory::LoadF32(self + 1136), 1.0f);
    // The last word of the object keeps the fill: construction writes 1128 to 1139 and leaves 1140
    // alone.
    EXPECT_EQ(memory::Load32(self + 1140), 0x5C5C5C5Cu);
    EXPECT_EQ(c.esp, kStackTop);
  }
}

TEST_F(CharacterLifeTest, TearsDownInReverseOrder) {
  std::vector<uint32_t> deleted;
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t a) { deleted.push_back(a); });
  // Bit 0 alone decides whether the memory is freed: 0 keeps it, while 1 and 3 both free it once.
  // The address is returned either way.
  for (uint32_t flags : {0u, 1u, 3u}) {
    SCOPED_TRACE(flags);
    calls.clear();
    deleted.clear();
    memory::FillGuest(self, 0x5C, 1144);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10959B, self, flags)), self);
    EXPECT_EQ(calls, (std::vector<std::string>{"~list 468", "~hooks 3D8", "~E 338", "~D 32C", "~parts 58", "~base 0"}));
    EXPECT_EQ(memory::Load32(self), kCharacterVtable);
    // The members at 1080 and 960 log no call of their own during teardown. The table words they
    // are left with are the only trace that they were handled.
    EXPECT_EQ(memory::Load32(self + 1080), 0x1B9FF4u);
    EXPECT_EQ(memory::Load32(self + 960), 0x1BA08Cu);
    EXPECT_EQ(deleted, (flags & 1) ? std::vector<uint32_t>{self} : std::vector<uint32_t>{});
  }
}


// The two model characters: a Character first, then the active list, then their own model
// made from their pack; torn down by deleting the model before the Character goes.
class ModelCharacterLifeTest : public CharacterLifeTest {
 protected:
  void SetUp() override {
    CharacterLifeTest::SetUp();
    // Replaces the 1144-byte object with one that has room for the extra fields from 1144 on. The
    // inherited fakes look up `self` when called, so their offsets now refer to this block.
    self = Filled(1176, 0x5C);
    PlantBytes(0x1BCF1C, {'a', '%', 'd', 0});
    PlantBytes(0x1BCF10, {'b', '%', 'd', 0});
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o - self)); });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [this](uint32_t out, float x, float y, float z, int32_t a) {
          Log("rotation " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + Hex(a));
          return out;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      Log("find " + Hex(pack) + " " + memory::ReadGuestCString(item, 16));
      // Encodes the first letter of the item name in the answer: 'a' is 0x61 and gives 0x7161, 'b'
      // gives 0x7162. The creation log can then show that the two items arrive in the right order.
      return 0x7100u + memory::Load8(item);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [](uint32_t size) {
      EXPECT_EQ(size, 1008u);  // a model instance
      return 0x3F000u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float, float, float, float, uint32_t)>(
        0x1F081, [this](uint32_t block, uint32_t i1, uint32_t i2, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t, uint32_t, float, float, float, float, uint32_t) {
          Log("create " + Hex(block) + " " + Hex(i1) + " " + Hex(i2));
          // Deliberately different from the allocated block at 3F000, so the word at 1144 shows
          // whether the object keeps the constructor's return value or the raw allocation.
          return 0x3F010u;
        });
  }
  // The class's table as the image gives it: slot 1 the position, slot 3 the heading.
  void PlantTable(uint32_t vtable) {
    PlantU32(vtable + 4, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; }));
    PlantU32(vtable + 12, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t o) {
               EXPECT_EQ(o, self);
               return 0x2345u;
             }));
  }
};

TEST_F(ModelCharacterLifeTest, BuiltAsACharacterWithTheirModel) {
  struct Case {
    uint32_t at, vtable, pack;
    bool attached;
  };
  // Both classes share the same sequence and differ in table, pack and whether they fill the
  // fields after the model pointer.
  for (const Case& k : {Case{0x10A4BD, 0x1C7F2C, 0x1C7F18, true}, Case{0x10AE7D, 0x1C8004, 0x1C7FF0, false}}) {
    SCOPED_TRACE(Hex(k.at));
    PlantTable(k.vtable);
    memory::FillGuest(self, 0x5C, 1176);
    // Set after the fill, because the faked base stores no position. The values differ from the
    // constructor's arguments, so the rotation log proves that the position is read back from the
    // object.
    memory::Ref<math::Vec3f>(self + 56) = {3.5f, -4.5f, 5.5f};
    calls.clear();
    const uint32_t name = AllocString("npc"), props = Alloc(8);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
                  k.at, self, name, 1.5f, -2.5f, 3.25f, 0x4455u, props)),
              self);
    // Guards the iterator arithmetic below, which would step before the start of a shorter log.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], "base 0 " + Hex(name) + " 1.500000 -2.500000 3.250000 " + Hex(props));
    // Only the last five entries belong to the model. What comes between them and the base is the
    // ordinary character sequence, checked in BuildsItsMembersInAddressOrder.
    const std::vector<std::string> tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"list10 0", "rotation 3.500000 -4.500000 5.500000 2345",
                                              "find " + Hex(k.pack) + " a16", "find " + Hex(k.pack) + " b16",
                                              "create 3F000 7161 7162"}));
    EXPECT_EQ(memory::Load32(self), k.vtable);
    EXPECT_EQ(memory::Load32(self + 1144), 0x3F010u);
    if (k.attached) {
      // This class also keeps a copy of the position behind its model pointer and clears 1160 and
      // 1168; the other class leaves the fill at 1148.
      EXPECT_EQ(memory::LoadF32(self + 1148), 3.5f);
      EXPECT_EQ(memory::LoadF32(self + 1152), -4.5f);
      EXPECT_EQ(memory::LoadF32(self + 1156), 5.5f);
      EXPECT_EQ(memory::Load32(self + 1160), 0u);
      EXPECT_EQ(memory::Load8(self + 1168), 0);
    } else {
      EXPECT_EQ(memory::Load32(self + 1148), 0x5C5C5C5Cu);
    }
    EXPECT_EQ(c.esp, kStackTop);
  }
}

TEST_F(ModelCharacterLifeTest, TornDownModelFirstThenTheCharacter) {
  std::vector<uint32_t> deleted;
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t a) { deleted.push_back(a); });
  const uint32_t model = Alloc(16);
  // Slot 1 of the model is its deleting routine. Logging the owner's table word shows which class
  // the object still was when the model went.
  memory::Store32(model, MakeVtable({0, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this, model](uint32_t m, uint32_t f) {
                                       EXPECT_EQ(m, model);
                                       Log("delete model " + std::to_string(f) + " " + Hex(memory::Load32(self)));
                                       return m;
                                     })}));
  struct Case {
    uint32_t at, vtable;
    bool deleting;
    uint32_t flags;
  };
  // Covers the plain teardown, which returns nothing, and the deleting form, which takes flags.
  // Flags 2 and 0 must keep the memory, since only bit 0 frees it.
  const Case cases[] = {{0x10A0CF, 0x1C7F2C, false, 0}, {0x10A52C, 0x1C7F2C, true, 1}, {0x10A52C, 0x1C7F2C, true, 2},
                        {0x10A784, 0x1C8004, false, 0}, {0x10AEC1, 0x1C8004, true, 3}, {0x10AEC1, 0x1C8004, true, 0}};
  const std::vector<std::string> character = {"~list 468", "~hooks 3D8", "~E 338", "~D 32C", "~parts 58", "~base 0"};
  for (const Case& k : cases) {
    for (bool withModel : {true, false}) {
      SCOPED_TRACE(Hex(k.at) + " " + std::to_string(k.flags) + " " + std::to_string(withModel));
      memory::FillGuest(self, 0x5C, 1176);
      // A null pointer must skip the model's deletion while the rest of the teardown runs as
      // usual.
      memory::Store32(self + 1144, withModel ? model : 0);
      calls.clear();
      deleted.clear();
      if (k.deleting)
        EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.at, self, k.flags)), self);
      else
        Call<Thiscall, void(uint32_t)>(k.at, self);
      std::vector<std::string> want = character;
      // The model is deleted first, with flag 1 and while the object still carries its own class's
      // table; the character's teardown replaces that table later.
      if (withModel) want.insert(want.begin(), "delete model 1 " + Hex(k.vtable));
      EXPECT_EQ(calls, want);
      // The pointer reads zero afterwards in both cases, so no address of a deleted model is left
      // in the object.
      EXPECT_EQ(memory::Load32(self + 1144), 0u);
      EXPECT_EQ(memory::Load32(self), kCharacterVtable);  // the Character's own teardown ran last
      EXPECT_EQ(deleted, (k.deleting && (k.flags & 1)) ? std::vector<uint32_t>{self} : std::vector<uint32_t>{});
    }
  }
}

// A character whose members answer through fake tables, for the saved snapshot.
class CharacterSnapshotTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    self = Alloc(1144);
    // Starts at +4 to spare the table word, which is set further down.
    memory::FillGuest(self + 4, 0x5C, 1140);
    // 0x57 has both low bits set, and its upper six bits are 0x15. Saving takes the upper six and
    // loading must keep the low two, so both halves can be recognised.
    Game(self).flags70 = 0x57;
    Game(self).stateMaskLow = 0x80000010;
    Game(self).stateMaskHigh = 0x00010000;
    Game(self).position = {11.5f, -22.25f, 33.75f};
    const std::string me = Hex(self);
    auto logged = [this](const std::string& name) {
      return Stub<Thiscall, void(uint32_t, uint32_t)>([this, name](uint32_t m, uint32_t v) {
        Log(name + " " + Hex(m - self) + " " + Hex(v));
      });
    };
    // The object's own slots: 0 set position, 1 position, 5 size, 38 render part, 40 health.
    std::vector<uint32_t> table(48, 0);
    table[0] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t v) {
      Log("place " + Words(v, 3));
    });
    table[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
    table[5] = Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, self);
      return 6.5;
    });
    // Slots 38 and 40 are guest accessors that return the members at 1080 and 1048, so the
    // snapshot code reaches the fake tables below through them.
    table[38] = 0x108936;
    table[40] = 0x10893D;
    const uint32_t t = Alloc(4 * 48);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(t + 4 * i, table[i]);
    memory::Store32(self, t);

    // Render part (+1080): 7 variant bits, 8 set them, 16 set the floor height.
    memory::Store32(self + 1080,
                    MakeVtable({0, 0, 0, 0, 0, 0, 0,
                                Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) {
                                  Log("variant? " + Hex(m - self));
                                  return 0x5A3C1u;
                                }),
                                logged("variant"), 0, 0, 0, 0, 0, 0, 0,
                                Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float h) {
                                  Log("floor " + Hex(m - self) + " " + std::to_string(h));
                                })}));
    // Health (+1048): 7 maximum, 9 current, 10 set current.
    memory::Store32(self + 1048,
                    MakeVtable({0, 0, 0, 0, 0, 0, 0, Stub<Thiscall, double(uint32_t)>([this](uint32_t m) {
                                  EXPECT_EQ(m, self + 1048);
                                  // With the default health of 30 this maximum gives a saved
                                  // fraction of 0.75. Loading goes the other way and multiplies
                                  // the fraction by 40.
                                  return 40.0;
                                }),
                                0,
                                Stub<Thiscall, double(uint32_t)>([this](uint32_t m) {
                                  EXPECT_EQ(m, self + 1048);
                                  return health;
                                }),
                                Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
                                  Log("health " + Hex(m - self) + " " + std::to_string(v));
                                  health = v;
                                })}));
    // Held-by member (+812): slot 9.
    memory::Store32(self + 812, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t m) {
                                              EXPECT_EQ(m, self + 812);
                                              return held;
                                            })}));
    // The controller: 1 frame step, 5 request, 6 state flags, 8 the fall byte.
    const uint32_t controller = Alloc(56);
    memory::Store32(
        controller,
        MakeVtable({0,
                    Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t r) { Log("step " + Record(r)); }),
                    0, 0, 0,
                    Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t o, uint32_t code) {
                      Log("request " + Hex(o - self) + " " + Hex(code));
                      return uint8_t(1);
                    }),
                    Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t o, uint32_t f) {
                      Log("state " + Hex(o - self) + " " + Hex(f));
                      return uint8_t(1);
                    }),
                    0,
                    Stub<Thiscall, uint8_t(uint32_t)>([this, controller](uint32_t m) {
                      EXPECT_EQ(m, controller);
                      Log("fall?");
                      return fall;
                    })}));
    const uint32_t animated = Alloc(16);
    memory::Store32(animated, MakeVtable({0, Stub<Thiscall, void(uint32_t, uint32_t, float)>(
                                                 [this](uint32_t, uint32_t r, float k) {
                                                   Log("animate " + Record(r) + " " + std::to_string(k));
                                                 })}));
    // The origin member: 10 takes a position, 11 hands one out.
    origin = Alloc(16);
    spot = Alloc(12);
    // Float bit patterns with a distinctive low digit. Comparing them as words shows that the
    // coordinates are copied bit for bit, with no rounding on the way.
    memory::Store32(spot, 0x41200001);
    memory::Store32(spot + 4, 0xC1300002);
    memory::Store32(spot + 8, 0x41400003);
    memory::Store32(origin, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t v) {
                                          Log("origin " + Words(v, 3));
                                        }),
                                        Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t m) {
                                          EXPECT_EQ(m, origin);
                                          Log("spot?");
                                          return spot;
                                        })}));
    // Logs the request as well as answering it, so the tests can count how often the routine goes
    // back to the member for the same object.
    auto hand = [this](const std::string& name, uint32_t m) {
      return Stub<Thiscall, uint32_t(uint32_t)>([this, name, m](uint32_t p) {
        Log(name + " " + Hex(p - self));
        return m;
      });
    };
    memory::Store32(self + 88, MakeVtable({0, 0, 0, 0, 0, 0, hand("controller", controller), hand("animated", animated),
                                           0, 0, 0, 0, hand("origin?", origin)}));
    Fake<Cdecl, void(uint32_t)>(0xCE528, [this](uint32_t o) { Log("disable " + Hex(o - self)); });
    Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t o) { Log("list80 " + Hex(o - self)); });
    // The level pointer the floor query should be given; it shows up in the log as 7A5E0.
    PlantU32(0x2AFD54, 0x7A5E0);
    PlantF32(0x1B3D70, 1.0f);
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(
        0x7571A, [this](uint32_t level, float x, float y, float z, float r) {
          Log("floor? " + Hex(level) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
              " " + std::to_string(r));
          return 7.5;
        });
    // Four bytes longer than the largest snapshot of 28, and refilled by tests that check how far
    // a save writes.
    buffer = Filled(32);
  }
  // Joins n words in hex, so floats and bit patterns can be compared exactly.
  std::string Words(uint32_t at, uint32_t n) {
    std::string s;
    for (uint32_t i = 0; i < n; ++i) s += (i ? " " : "") + Hex(memory::Load32(at + 4 * i));
    return s;
  }
  // The frame-step record as handed on: object, scale, displacement, turn, flags.
  std::string Record(uint32_t r) {
    return Hex(memory::Load32(r) - self) + " " + std::to_string(memory::LoadF32(r + 4)) + " " + Words(r + 8, 3) + " " +
           Hex(memory::Load16(r + 20)) + " " + Hex(memory::Load32(r + 24));
  }
  // Clears the log and returns the number of bytes written: 16, or 28 when a position follows.
  uint32_t Save() {
    calls.clear();
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108C22, self, buffer);
  }
  // Returns the number of bytes consumed, which has to match what a save with the same flags
  // produced, so that the next reader starts at the right place.
  uint32_t Load() {
    calls.clear();
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108D42, self, buffer);
  }
  uint32_t self = 0, origin = 0, spot = 0, buffer = 0;
  double health = 30.0;
  uint8_t held = 0, fall = 0x04;
};

TEST_F(CharacterSnapshotTest, LiveCharacterSavesSixteenBytes) {
  struct Case {
    uint32_t low, flags;
  };
  // Three mask bits decide the saved flag. With 0x00200000 clear it is 0, even for 0x801FFFFF.
  // With it set, 0x8000 and 0x200 must both be present for 1; if either is absent the flag is 2.
  for (const Case k : {Case{0x80208210, 1}, Case{0x00208200, 1}, Case{0x80200010, 2}, Case{0x80208010, 2},
                       Case{0x80200210, 2}, Case{0x80008210, 0}, Case{0x801FFFFF, 0}}) {
    Game(self).stateMaskLow = k.low;
    memory::FillGuest(buffer, 0xAA, 32);
    EXPECT_EQ(Save(), 16u) << Hex(k.low);
    EXPECT_EQ(memory::Load32(buffer), 0x5A3C1u);
    EXPECT_EQ(memory::LoadF32(buffer + 4), 0.75f);
    EXPECT_EQ(memory::Load32(buffer + 8), 0x15u);  // 0x57 >> 2
    EXPECT_EQ(memory::Load32(buffer + 12), k.flags) << Hex(k.low);
    // The word after the sixteenth byte keeps its fill, so a character that is not held writes no
    // position.
    EXPECT_EQ(memory::Load32(buffer + 16), 0xAAAAAAAAu);
    EXPECT_EQ(calls, (std::vector<std::string>{"variant? 438"}));  // a live character never asks how it fell
  }
}

TEST_F(CharacterSnapshotTest, DefeatedAndHeldCharacterSavesItsFallAndPosition) {
  health = 0.0;
  held = 1;
  Game(self).stateMaskLow = 0x80208200;
  EXPECT_EQ(Save(), 28u);
  EXPECT_EQ(memory::LoadF32(buffer + 4), 0.0f);
  // Three independent conditions add up to 13: 1 from the mask, 4 from the fall byte and 8 because
  // the character is held. The last one also appends twelve bytes of position, hence 28.
  EXPECT_EQ(memory::Load32(buffer + 12), 1u | 4u | 8u);
  EXPECT_EQ(Words(buffer + 16, 3), "41200001 C1300002 41400003");
  // The origin member and its position are fetched three times over, matching the three
  // coordinates saved.
  EXPECT_EQ(calls, (std::vector<std::string>{"variant? 438", "controller 58", "fall?", "origin? 58", "spot?",
                                             "origin? 58", "spot?", "origin? 58", "spot?"}));
  // Any other fall byte leaves bit 2 clear; a health below zero counts as defeated.
  health = -3.0;
  held = 0;
  // 0xFB has all bits except 0x04, so nothing but that bit could have set the flag.
  fall = 0xFB;
  Game(self).stateMaskLow = 0x80200000;
  EXPECT_EQ(Save(), 16u);
  EXPECT_EQ(memory::Load32(buffer + 12), 2u);
}

TEST_F(CharacterSnapshotTest, LiveSnapshotRestoresHealthBitsAndState) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> tail;
    uint32_t low;
  };
  const std::string me = Hex(self);
  // Bit 0 disables the object and wins over bit 1, as flags 3 shows. Bit 1 alone adds 0x00200000
  // to the mask. Bit 2 changes nothing while the saved fraction is above zero.
  for (const Case& k : {Case{0, {}, 0x80000010}, Case{1, {"disable 0"}, 0x80000010},
                        Case{2 | 4, {"mask " + me + " 80200010 10000"}, 0x80200010},
                        Case{3, {"disable 0"}, 0x80000010}}) {
    Game(self).flags70 = 0x4B;
    Game(self).stateMaskLow = 0x80000010;
    memory::Store32(buffer, 0x13579BDF);
    memory::StoreF32(buffer + 4, 0.375f);
    memory::Store32(buffer + 8, 0x1234562D);
    memory::Store32(buffer + 12, k.flags);
    EXPECT_EQ(Load(), 16u);
    // The variant word is handed over unchanged, and 0.375 of the maximum 40 sets health to 15.
    std::vector<std::string> want{"variant 438 13579BDF", "health 418 15.000000"};
    want.insert(want.end(), k.tail.begin(), k.tail.end());
    EXPECT_EQ(calls, want) << k.flags;
    // 0x2D shifted left by two is 0xB4, and the low bits of 0x4B add 3, giving 0xB7. The higher
    // bytes of the saved word fall away.
    EXPECT_EQ(Game(self).flags70, 0xB7);  // low bits of 0x4B kept, upper six from 0x2D
    EXPECT_EQ(Game(self).stateMaskLow, k.low);
  }
}

TEST_F(CharacterSnapshotTest, ZeroFractionLoadsAsDefeated) {
  // Bit 2 of the saved flags picks the state sent to the controller: 4 when it is set, 200 when it
  // is clear. The rest of the sequence is the same.
  for (const uint32_t bit2 : {0u, 4u}) {
    memory::Store32(buffer, 0x2468ACE1);
    memory::StoreF32(buffer + 4, 0.0f);
    memory::Store32(buffer + 8, 0x3F);
    memory::Store32(buffer + 12, bit2);
    EXPECT_EQ(Load(), 16u);
    const std::string step = "0 1.000000 0 0 0 0 0";
    // Order matters here: the state goes out before the request, the mask gains 02800200, the same
    // bits as a defeating hit, and only then are the step and the animation run. The floor is
    // queried last, from the object's position and its size of 6.5, and the 7.5 answered goes to
    // the render part.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "variant 438 2468ACE1", "health 418 0.000000", "controller 58",
                         "state 0 " + std::string(bit2 ? "4" : "200"), "controller 58", "request 0 12",
                         "mask " + Hex(self) + " 82800210 10000", "list80 0", "controller 58", "step " + step,
                         "animated 58", "animate " + step + " 1.000000",
                         "floor? 7A5E0 11.500000 -22.250000 33.750000 6.500000", "floor 438 7.500000"}));
    EXPECT_EQ(Game(self).flags70, 0xFF);
    // The load added bits to the mask, so the second pass needs the starting value back to expect
    // the same log.
    Game(self).stateMaskLow = 0x80000010;
  }
}

TEST_F(CharacterSnapshotTest, PositionFollowsWithBitThree) {
  memory::Store32(buffer, 0x11);
  memory::StoreF32(buffer + 4, 1.0f);
  memory::Store32(buffer + 8, 0);
  // Bit 3 alone announces three more words after the first sixteen bytes, so this load consumes
  // 28.
  memory::Store32(buffer + 12, 8);
  memory::Store32(buffer + 16, 0x40A00011);
  memory::Store32(buffer + 20, 0xC0C00022);
  memory::Store32(buffer + 24, 0x40E00033);
  EXPECT_EQ(Load(), 28u);
  // A full fraction restores the maximum of 40. The saved position then goes to two places, first
  // the object's own slot 0 and then the origin member, with identical words.
  EXPECT_EQ(calls, (std::vector<std::string>{"variant 438 11", "health 418 40.000000", "place 40A00011 C0C00022 40E00033",
                                             "origin? 58", "origin 40A00011 C0C00022 40E00033"}));
  // The saved upper six bits are zero, so only the two low bits of 0x57 remain.
  EXPECT_EQ(Game(self).flags70, 0x03);
}

}  // namespace
}  // namespace members
