/*
 * Drives the jump state's enter, update, attack and exit routines by their guest addresses and
 * checks what they do to the hero. The fixture plants constants and objects in guest memory and
 * replaces the routines they call with fakes, many of which append a line to a shared log. A test
 * sets the tick, the motion velocity and the pad, runs one routine, then compares the log, so the
 * order of effects is tested as well as their values. State carries over from run to run through
 * the JumpRecord of state 6, so a test that needs a new jump runs Enter again.
 */
#include "title/hero/hero_jump_state.h"
#include "title/hero/view_planes.h"

#include "title/core/test_object_mover.h"
#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroJumpStateTest : public HeroStateFixture {
 protected:
  // The base fixture must run first: the hero, its vtable, the list and the position used below
  // come from it. Player 0 is tied to hero index 5, the ordinary case here. Tests for heroes 2 and
  // 4 change only the index.
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 0;
    PlayerSlotOf(0).heroIndex = 5;
    PlayerSlotOf(0).hero = hero;
    part = Alloc(8);
    std::vector<uint32_t> slots(16, 0);
    // The remaining slots stay zero, so the part can answer calls through slots 7, 8 and 15 and no
    // others.
    slots[7] = FixtureSlot(307);
    slots[8] = FixtureSlot(308);
    slots[15] = FixtureSlot(315);
    PlantU32(part, FixtureTable(slots));
    std::vector<uint32_t> heroSlots(42, 0);
    // The base fixture's entries are copied before the hero's vtable pointer is replaced two lines
    // further on. Without the copy the hero would lose the virtual calls that the base class
    // already fakes.
    for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
    heroSlots[5] = FixtureSlot(5);
    heroSlots[38] = FixtureSlot(38);
    PlantU32(hero, FixtureTable(heroSlots));
    memory::Store32(list, FixtureTable({0, 0, FixtureSlot(102), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FixtureSlot(113)}));
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(38), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(307), [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return 0u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(FixtureSlot(308), [this](uint32_t p, uint32_t v) {
      EXPECT_EQ(p, part);
      Log("render " + std::to_string(v));
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(315), [this](uint32_t p) {
      EXPECT_EQ(p, part);
      return 100.0;  // no push-off
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return 1.5;
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(113), [this](uint32_t l) {
      EXPECT_EQ(l, list);
      return 2.0;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x7E7A9, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return H().carryMode;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) { Log("release +" + std::to_string(h - hero)); });
    Fake<Thiscall, void(uint32_t)>(0x7F419, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("envelope");
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x22E3F, [](int32_t x) { return x == 5 || x == 7 || x == 8 ? 1u : 0u; });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x9B99C, [this](uint32_t o, int32_t on) {
      EXPECT_EQ(o, H().companion);
      Log("companion " + std::to_string(on));
    });
    // With aiSlot at -1 no slot counts as AI driven. A test sets it to 0 to make player 0's hero
    // the partner, whose meter gain is scaled.
    Fake<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, [this](int32_t i) { return i == aiSlot; });
    PlantU32(0x2C2FA4, view);
    Fake<Thiscall, int32_t(uint32_t)>(0x175AD, [this](uint32_t v) {
      EXPECT_EQ(v, view);
      return 0;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x17570, [this](uint32_t v, int32_t on) {
      EXPECT_EQ(v, view);
      Log("view " + std::to_string(on));
    });
    Fake<Thiscall, void(uint32_t)>(0x7E82B, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("carry tracks");
    });
    Fake<Thiscall, void(uint32_t)>(0x89280, [this](uint32_t s) {
      EXPECT_EQ(s, hero + 1476);
      Log("hover component");
    });
    // The frame is written as 16 bits through the out pointer. Entry 75 gets 9, which the attack
    // halves as an integer to hit frame 4; the other entries get 13.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x7BC23, [](uint32_t stats, uint32_t out, int32_t s) {
      EXPECT_EQ(stats, 0x449C68u);
      memory::Store16(out, uint16_t(s == 75 ? 9 : 13));
      return 1u;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x826A7, [this](uint32_t h, float reach) {
      EXPECT_EQ(h, hero);
      Log("collect " + F(reach));
    });
    // The position passed in must equal the hero's current one, so a query from a stale point
    // fails here. The distance returned is the test's own ledge field, 0 unless LedgeTest changes
    // it.
    Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(
        0x75C61, [this](uint32_t level, float x, float y, float z, float r, uint32_t kind) {
          EXPECT_EQ(level, memory::Load32(0x2AFD54));
          const math::Vec3f p = memory::Ref<math::Vec3f>(position);
          EXPECT_EQ(x, p.x);
          EXPECT_EQ(y, p.y);
          EXPECT_EQ(z, p.z);
          EXPECT_EQ(kind, 8u);
          Log("ledge " + F(r));
          return ledge;
        });
    // Every argument goes into one line, so a trail drawn with swapped points or colours shows up
    // as a different string.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t owner, uint32_t a, uint32_t b, uint32_t d, uint32_t length,
                                                    float width, uint32_t red, uint32_t green, uint32_t blue,
                                                    uint32_t alpha, float value, float pointWidth) {
      EXPECT_EQ(owner, hero);
      Log("trail " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + " " +
          std::to_string(length) + " " + F(width) + " " + std::to_string(red) + " " + std::to_string(green) + " " +
          std::to_string(blue) + " " + std::to_string(alpha) + " " + F(value) + " " + F(pointWidth));
      return true;
    });
    PlantF32(0x1B4A0C, 0.125f);  // the trails' width
    PlantF32(0x1B49F4, 2.5f);    // and their point width
    // These values reappear in the expected logs and tie an effect to its constant: 0.3 is the
    // blend of the take-off animation, 0.2 and 0.4 belong to the air jump's animation, 0.6 to the
    // air attack's, 7 and 9 are the take-off speeds, and 0.25 and 0.75 raise z from 3 to 3.25 or
    // 3.75.
    PlantF32(0x1BD294, 0.3f);
    PlantF32(0x1B7F50, 4.0f);
    PlantF32(0x1BD290, 0.2f);
    PlantF32(0x1B4A04, 0.4f);
    PlantF32(0x1B49C0, 0.6f);
    PlantF32(0x1BD2A4, 1.5f);
    PlantF32(0x1BD2A0, 0.5f);
    PlantF32(0x1BD29C, 7.0f);
    PlantF32(0x1BD298, 9.0f);
    PlantF32(0x1B58D0, 0.25f);
    PlantF32(0x1B4994, 0.75f);
    memory::Ref<math::Vec3f>(position) = {1.0f, 2.0f, 3.0f};
    H().companion = Alloc(64);
    // These masks are matched against the fourth argument of Pad, so 0x1 starts the first attack,
    // 0x2 the second and 0x4 asks for the air jump.
    PlantU32(0x2C43F8, 0x1);  // attack A, player 0
    PlantU32(0x2C43F0, 0x2);  // attack B
    PlantU32(0x2C43E8, 0x4);  // jump
    // The second number is the length in ticks that the end times are built from. Entry 22's 20
    // makes an air jump begun at 103 end at 123; entry 75's 30, less 10, makes an attack begun at
    // 107 end at 127.
    Animation(21, 10), Animation(22, 20), Animation(75, 30), Animation(76, 31);
  }
  // A reference straight into guest memory: a field set here is what the routine reads next, and a
  // field checked here is what it last wrote.
  JumpRecord& J() { return memory::Ref<JumpRecord>(State(6)); }
  uint32_t part = 0, view = 0x2F00;
  int32_t aiSlot = -1;
  double ledge = 0.0;
};

// Enter only pushes the animation and stamps the ticks. The take-off velocity and the raise come
// from the first Update, on the tick that equals startTick.
TEST_F(HeroJumpStateTest, EnterTakesOffInItsFirstStep) {
  // Fills the record from +8 to its end at 44, so a zero found in kind or fromLedge after
  // Construct must have been written by it.
  memory::FillGuest(State(6) + 8, 0xEE, 36);
  Call<Thiscall, uint32_t(uint32_t)>(kJumpConstructAt, State(6));
  EXPECT_EQ(J().vtable, 0x1B9E0Cu);
  EXPECT_EQ(J().kind, 0);
  EXPECT_EQ(J().fromLedge, 0);
  // Construct is given only the record's address, so the test supplies the owner before Enter
  // needs it.
  J().owner = hero;
  Run(kJumpEnterAt, 6);
  EXPECT_EQ(calls, (std::vector<std::string>{"push e21 0.3 6"}));
  EXPECT_EQ(J().hitFrame, -1);
  EXPECT_EQ(J().startTick, 100);
  EXPECT_EQ(J().airJumpEnd, 100);
  // Velocity writes are logged but do not feed back into motionVelocity. The code reads 5 again on
  // each later run, until the test assigns another value.
  motionVelocity = {0.0f, 0.0f, 5.0f};
  RunWith(kJumpUpdateAt, 6, Pad());
  // G = -2: gravity adds 2 * 0.5 to the z it read; then the take-off velocity and the raise.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "velocity 0 0 6", "velocity 0 0 7", "place 1 2 3.25"}));
  // One tick after startTick the take-off must not repeat, or the hero would be thrown up again on
  // every update.
  Tick(101);
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_FALSE(Called("velocity 0 0 7"));
  // Hero 4 leaves faster.
  PlayerSlotOf(0).heroIndex = 4;
  // Going back to the start tick makes the take-off apply once more without a new Enter. Only the
  // speed differs for hero 4: 9 where hero 5 gets 7.
  Tick(100);
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "velocity 0 0 6", "velocity 0 0 9", "place 1 2 3.25"}));
}

// Follows one air attack from the refused presses through its start, hang and hit frame to its
// release. The later steps rely on the record left by the earlier ones.
TEST_F(HeroJumpStateTest, AirAttackOnlyAfterSixTicks) {
  Run(kJumpEnterAt, 6);
  motionVelocity = {0.0f, 0.0f, 5.0f};
  const uint32_t press = Pad(0, 0, 0, 0x1);
  // The jump began at 100, so ticks 101 to 106 are one to six ticks in and refuse the button. Tick
  // 107, the seventh, is the first to accept it.
  for (int32_t t = 101; t <= 106; ++t) {
    Tick(t);
    RunWith(kJumpUpdateAt, 6, press);
    EXPECT_EQ(J().attacking, 0) << t;
  }
  Tick(107);
  RunWith(kJumpUpdateAt, 6, press);
  EXPECT_EQ(J().attacking, 1);
  EXPECT_EQ(J().attackVariant, 1u);
  EXPECT_EQ(J().attackEntry, 75);
  EXPECT_EQ(J().hitFrame, 4);  // 9 / 2
  EXPECT_EQ(J().attackStart, 107);
  EXPECT_EQ(J().attackEnd, 107 + 30 - 10);
  // The step, then the attack begins: its animation, no vertical change, the motion's z cleared,
  // the targets gathered; no gravity while it runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "play e75 0.6 0.125 800", "vertical 0", "velocity 0 0 0",
                                             "collect 0"}));
  // The hang: no gravity step while the attack runs.
  calls.clear();
  Tick(108);
  motionVelocity = {1.5f, -0.75f, 2.25f};
  // Returning 0 means nobody is within reach, which sends the hit frame down the floor probe
  // instead of the blow.
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x82540, [this](uint32_t o, int32_t k) {
    EXPECT_EQ(o, hero);
    Log("reach " + std::to_string(k));
    return 0u;
  });
  const uint32_t pad = Pad(0.25f, 0.5f);
  // UpdateAirAttack takes no pad argument and asks for the player's pad by slot, so this fake is
  // needed even though Update is handed one.
  Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [pad](int32_t i) {
    EXPECT_EQ(i, 0);
    return pad;
  });
  testing_core::MoveLog moves;
  testing_core::FakeObjectMover(*this, moves, [this](const testing_core::MoveCall&, uint32_t) {
    Log("shift");
    return 0u;
  });
  // Ahead along the hero's heading: cos 0.6, sin 0.8.
  memory::Store16(hero + 4, 0x1234);
  // The cosine and sine must both receive the heading stored at hero + 4. The fixed results 0.6
  // and 0.8 keep the probe point easy to work out.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
    EXPECT_EQ(a, 0x1234);
    return 0.6;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
    EXPECT_EQ(a, 0x1234);
    return 0.8;
  });
  PlantF32(0x1B4A58, 2.0f);
  PlantU32(0x2AFD54, 0x0C3100);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x105137, [this](uint32_t level, uint32_t point) {
    Log("probe " + Hex(level) + " " + F(memory::LoadF32(point)) + " " + F(memory::LoadF32(point + 4)) + " " +
        F(memory::LoadF32(point + 8)));
    return 0u;
  });
  // At 108 the attack is one tick old and its hit frame is 4, so it collects, moves and animates
  // but does not yet look for a victim. That happens at 107 + 4 = 111.
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"collect 0", "move 4 pad", "shift", "animate 1"}));
  // The motion moves the hero as it stands, ungravitated.
  EXPECT_EQ(moves.calls, (std::vector<testing_core::MoveCall>{{hero, {1.5f, -0.75f, 2.25f}, 0, 0, 0, 0}}));
  // The hit frame without a victim probes the floor ahead: (1, 2, 3) + 2 x (0.6, 0.8), raised by
  // the generator's step from 0x2468 (0xD91A3CA7: 0xD91A mod 5 = 3).
  Tick(111);
  PlantU32(0x2AFA28, 0x2468);
  RunWith(kJumpUpdateAt, 6, Pad());
  // The probe point is x = 1 + 2 * 0.6 = 2.2, y = 2 + 2 * 0.8 = 3.6 and z = 3 + 3 = 6.
  EXPECT_EQ(calls, (std::vector<std::string>{"collect 0", "move 4 pad", "shift", "animate 1", "reach 75",
                                             "probe C3100 2.2 3.6 6"}));
  // The seed has advanced by exactly one step, so the probe costs a single draw. A further draw
  // would shift every random result after it.
  EXPECT_EQ(memory::Load32(0x2AFA28), 0x2468u * 1664525u + 1013904223u);
  // Past its end: the release push, gravity, and falling from two ticks before the end, the dive.
  Tick(134);
  // Both velocity lines start from this -5: the release push gives -8, and gravity then gives -5 +
  // 1 = -4, not -7. Tick 134 is past the attack's end at 127, so the attack closes and the falling
  // hero goes on to request state 10 in the same update.
  motionVelocity = {0.0f, 0.0f, -5.0f};
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"collect 0", "move 4 pad", "shift", "animate 1", "vertical -0.5",
                                             "velocity 0 0 -8", "velocity 0 0 -4", "request 10"}));
  EXPECT_EQ(J().attacking, 0);
}

// Plays the first button's attack through Update up to a blow that lands, once for each value of
// the byte at hero + 966, and checks the full order: text lookup, level stats, meter, strike,
// burst.
TEST_F(HeroJumpStateTest, AirAttackBlow) {
  const uint32_t victim = Alloc(2048);
  // The word at +44 becomes the middle key of the text lookup. The table word for entry 75,
  // planted below, comes back as the burst's first logged value.
  memory::Store32(victim + 44, 0x5150);
  memory::Store32(victim + 84, 0x10);
  memory::Store32(table + 8 * 75, 0xBEEF);
  const uint32_t db = Alloc(64);
  // All fifteen slots lead to the same fake, so the lookup is caught whichever of them the code
  // calls.
  PlantU32(db, FixtureTable(std::vector<uint32_t>(15, FixtureSlot(400))));
  Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
  std::vector<uint32_t> keys;
  std::vector<std::pair<uint32_t, uint32_t>> records;
  // The fake leaves the record's memory untouched, so the key is remembered by the record's
  // address. keyOf takes the first match, which holds as long as an address keeps the same key in
  // both passes.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [&](uint32_t r, uint32_t key) {
    keys.push_back(key);
    records.push_back({r, key});
    return r;
  });
  const auto keyOf = [&](uint32_t r) {
    for (const auto& [record, key] : records) if (record == r) return Hex(key);
    return std::string("?");
  };
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      FixtureSlot(400), [&, db](uint32_t o, uint32_t r1, uint32_t r2, uint32_t r3) {
        EXPECT_EQ(o, db);
        Log("text " + keyOf(r1) + " " + keyOf(r2) + " " + keyOf(r3));
        return uint8_t(0);
      });
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x82540, [this, victim](uint32_t o, int32_t e) {
    EXPECT_EQ(o, hero);
    return e == 75 ? victim : 0;
  });
  Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [this](int32_t i) {
    EXPECT_EQ(i, 0);
    return Pad();
  });
  testing_core::MoveLog moves;
  testing_core::FakeObjectMover(*this, moves);
  Fake<Thiscall, uint32_t(uint32_t)>(0x1C42B, [](uint32_t r) {
    EXPECT_EQ(r, 0x2ADF14u);
    return 0u;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      0x7C53B, [this](uint32_t stats, uint32_t dmg, uint32_t, int32_t k, int32_t slot) {
        EXPECT_EQ(stats, 0x449C68u);
        Log("level stats " + std::to_string(k) + " " + std::to_string(slot));
        memory::Store16(dmg, 10);
      });
  // The argument is the attack variant, so the first button is worth 5 + 1 = 6 on the meter and
  // the second 5 + 2 = 7.
  Fake<Cdecl, int32_t(int32_t)>(0x7C349, [](int32_t b) { return 5 + b; });
  // A result of 1 staggers the victim: it adds 0x800 to the strike word and makes the burst's
  // reaction type 3.
  Fake<Thiscall, uint32_t(uint32_t)>(0x7C135, [](uint32_t stats) {
    EXPECT_EQ(stats, 0x449C68u);
    return 1u;
  });
  Fake<Thiscall, void(uint32_t, int16_t)>(0x8003A, [this](uint32_t o, int16_t m) {
    EXPECT_EQ(o, hero);
    Log("meter " + std::to_string(m));
  });
  Fake<Thiscall, void(uint32_t)>(0x7D667, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    Log("drop tier");
  });
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x81C17, [this, victim](uint32_t o, uint32_t t, float scale, uint32_t kind, uint32_t last) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(t, victim);
        EXPECT_EQ(scale, 0.0f);
        EXPECT_EQ(last, 0u);
        Log("strike " + Hex(kind));
        return uint8_t(1);
      });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x2E276, [this, victim](uint32_t o, uint32_t t, uint32_t w,
                                                                                   int32_t y) {
    EXPECT_EQ(o, hero);
    EXPECT_EQ(t, victim);
    Log("burst " + Hex(w) + " " + std::to_string(y));
  });
  PlantF32(0x1B47FC, -1.0f);
  PlantF32(0x1BD288, 0.0001f);
  PlantU32(0x2AFA28, 0);
  // With the byte at 0 the blow fills the meter. With it at 1 the blow drops a tier instead,
  // triples the damage and adds 0x10000000 to the strike word.
  for (const uint8_t meterMode : {uint8_t(0), uint8_t(1)}) {
    memory::Store8(hero + 966, meterMode);
    Tick(100);
    Run(kJumpEnterAt, 6);
    motionVelocity = {0.0f, 0.0f, 5.0f};
    Tick(107);
    RunWith(kJumpUpdateAt, 6, Pad(0, 0, 0, 0x1));
    Tick(111);
    // The seed is planted again right before the blow, since a draw moves it on. From 0 one step
    // gives 0x3C6EF35F, whose upper half 0x3C6E is the roll used for the maximum damage.
    PlantU32(0x2AFA28, 0);
    RunWith(kJumpUpdateAt, 6, Pad());
    const std::vector<std::string> meter{meterMode == 0 ? "meter 6" : "drop tier"};
    std::vector<std::string> want{"collect 0", "move 4 pad", "animate 1", "text 1B4CC8 5150 1BA938", "level stats 0 1"};
    want.insert(want.end(), meter.begin(), meter.end());
    want.insert(want.end(), {meterMode == 0 ? "strike 4000800" : "strike 14000800", "burst BEEF 3"});
    EXPECT_EQ(calls, want);
    if (meterMode == 0) {
      EXPECT_EQ(PlayerSlotOf(0).damageMin, 10);
      // (0x3C6E * 0.0001 + 1) * 10.
      EXPECT_EQ(PlayerSlotOf(0).damageMax, 25);
    } else {
      // The tripling comes before the roll: 10 * 3 = 30, and 30 * (15470 * 0.0001 + 1) = 76.41,
      // cut to 76. Tripling the finished 25 would give 75.
      EXPECT_EQ(PlayerSlotOf(0).damageMin, 30);
      EXPECT_EQ(PlayerSlotOf(0).damageMax, 76);
    }
  }
  EXPECT_EQ(keys, (std::vector<uint32_t>{0x1B4CC8, 0x5150, 0x1BA938, 0x1B4CC8, 0x5150, 0x1BA938}));
  testing_core::ExpectMovesOf(moves, hero);
}

// The air attack's blow by variant: the second button's sound, amount and hit word, the meter
// (negated for a target in state 4, scaled for the partner), the stagger, the chance bit and the
// burst's reaction type.
TEST_F(HeroJumpStateTest, AirAttackBlowByVariant) {
  const uint32_t victim = Alloc(2048);
  memory::Store32(victim + 44, 0x5150);
  memory::Store32(table + 8 * 76, 0xBEE2);
  const uint32_t db = Alloc(64);
  PlantU32(db, FixtureTable(std::vector<uint32_t>(15, FixtureSlot(400))));
  Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
  std::vector<std::pair<uint32_t, uint32_t>> records;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [&](uint32_t r, uint32_t key) {
    records.push_back({r, key});
    return r;
  });
  uint8_t present = 0;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      FixtureSlot(400), [&, db](uint32_t o, uint32_t r1, uint32_t r2, uint32_t r3) {
        EXPECT_EQ(o, db);
        // A record counts as right when its address was built with the expected key, so the three
        // may be constructed in any order but must be passed in this one.
        const std::vector<std::pair<uint32_t, uint32_t>> asked{{r1, 0x1B4CC8}, {r2, 0x5150}, {r3, 0x1BA938}};
        for (const auto& [r, key] : asked) {
          EXPECT_NE(std::find(records.begin(), records.end(), std::pair{r, key}), records.end()) << std::hex << key;
        }
        return present;
      });
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x82540, [this, victim](uint32_t o, int32_t e) {
    EXPECT_EQ(o, hero);
    return e == 76 ? victim : 0;
  });
  Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [this](int32_t i) {
    EXPECT_EQ(i, 0);
    return Pad();
  });
  testing_core::MoveLog moves;
  testing_core::FakeObjectMover(*this, moves);
  // When set, the second button's strike word is 0x10000000 in place of 0x8000000.
  uint32_t flag1 = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(0x1C42B, [&](uint32_t r) {
    EXPECT_EQ(r, 0x2ADF14u);
    return flag1;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      0x7C53B, [this](uint32_t stats, uint32_t dmg, uint32_t roll, int32_t k, int32_t slot) {
        EXPECT_EQ(stats, 0x449C68u);
        Log("level stats " + std::to_string(k) + " " + std::to_string(slot));
        memory::Store16(dmg, 10);
        // The chance is filled in only when the caller passes a roll above -1, so a roll of -1
        // comes back unchanged.
        if (memory::LoadF32(roll) > -1.0f) memory::StoreF32(roll, 0.75f);  // the rank's chance
      });
  Fake<Cdecl, int32_t(int32_t)>(0x7C349, [](int32_t b) { return 5 + b; });
  uint32_t stagger = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(0x7C135, [&](uint32_t stats) {
    EXPECT_EQ(stats, 0x449C68u);
    Log("stagger roll");
    return stagger;
  });
  Fake<Thiscall, void(uint32_t, int16_t)>(0x8003A, [this](uint32_t o, int16_t m) {
    EXPECT_EQ(o, hero);
    Log("meter " + std::to_string(m));
  });
  Fake<Thiscall, void(uint32_t, int32_t)>(0x7F496, [this](uint32_t o, int32_t k) {
    EXPECT_EQ(o, hero);
    Log("sound " + std::to_string(k));
  });
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x81C17, [this, victim](uint32_t o, uint32_t t, float scale, uint32_t kind, uint32_t last) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(t, victim);
        EXPECT_EQ(scale, 0.0f);
        EXPECT_EQ(last, 0u);
        Log("strike " + Hex(kind));
        return uint8_t(1);
      });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x2E276, [this, victim](uint32_t o, uint32_t t, uint32_t w,
                                                                                   int32_t y) {
    EXPECT_EQ(o, hero);
    EXPECT_EQ(t, victim);
    Log("burst " + Hex(w) + " " + std::to_string(y));
  });
  PlantF32(0x1B47FC, -1.0f);
  PlantF32(0x1B5918, 0.5f);
  // Turns a 16-bit draw into a fraction: 0x232F is 9007 / 65536 = 0.137, below the chance of 0.75,
  // so bit 0x100 is set; 0xD278 gives 0.822 and leaves it clear.
  PlantF32(0x1B4954, 1.0f / 65536.0f);
  // The field high is stored at victim + 84. Bit 0x10 lets the blow earn meter; bit 0x4 wins over
  // it, negates the amount and skips the level stats, the stagger roll and the burst. With 0x4000
  // alone the meter is not touched.
  struct Case {
    const char* name;
    uint32_t variant, high, flag1;
    uint8_t present;
    int32_t ai, tick;
    uint32_t stagger;
    std::vector<std::string> calls;
  };
  // tick 110 draws 0x232F (0.137 of the range), tick 111 0xD278 (0.822)
  for (const Case& k : std::vector<Case>{
           {"second button", 2, 0x10, 0, 0, -1, 110, 0,
            {"sound 1", "level stats 1 2", "stagger roll", "meter 7", "strike 8000000", "burst BEE2 2"}},
           {"second button, flag", 2, 0x10, 1, 0, -1, 110, 0,
            {"sound 1", "level stats 1 2", "stagger roll", "meter 7", "strike 10000000", "burst BEE2 2"}},
           {"second button on a target in state 4", 2, 0x14, 0, 0, -1, 110, 1, {"sound 1", "meter -7", "strike 8000000"}},
           {"state 4 alone", 2, 0x4, 0, 0, -1, 110, 1, {"sound 1", "meter -7", "strike 8000000"}},
           {"first button, the partner's meter", 1, 0x4000, 0, 0, 0, 110, 0, {"level stats 0 1", "stagger roll", "strike 4000000", "burst 0 0"}},
           {"first button, the partner's half", 1, 0x10, 0, 0, 0, 110, 1,
            {"level stats 0 1", "stagger roll", "meter 3", "strike 4000800", "burst 0 3"}},
           {"a chance below the rank's", 1, 0x10, 0, 1, -1, 110, 0,
            {"level stats 0 1", "stagger roll", "meter 6", "strike 4000100", "burst 0 0"}},
           {"a chance above it", 1, 0x10, 0, 1, -1, 111, 0,
            {"level stats 0 1", "stagger roll", "meter 6", "strike 4000000", "burst 0 0"}},
       }) {
    SCOPED_TRACE(k.name);
    memory::Store32(victim + 84, k.high);
    flag1 = k.flag1, present = k.present, aiSlot = k.ai, stagger = k.stagger;
    // The record is filled by hand instead of through StartAirAttack, so both variants can share
    // entry 76. Starting nine ticks back with hit frame 9 puts the blow on exactly this tick.
    J().attackVariant = k.variant;
    J().attackEntry = 76;
    J().hitFrame = 9;
    J().attackStart = k.tick - 9;
    // The first button's cases store 0 here and still expect a burst line, so an empty table word
    // does not suppress the burst.
    memory::Store32(table + 8 * 76 + 0, k.variant == 2 ? 0xBEE2 : 0);
    Tick(k.tick);
    // Calling the attack's own update leaves out the step and gravity that Update would add around
    // it.
    Run(kJumpUpdateAirAttackAt, 6);
    // Keeps only the lines of the blow, in order. Movement, animation and collecting also log
    // here, and other tests check them.
    std::vector<std::string> blow;
    for (const std::string& line : calls) {
      if (line.rfind("sound", 0) == 0 || line.rfind("level", 0) == 0 || line.rfind("stagger", 0) == 0 ||
          line.rfind("meter", 0) == 0 || line.rfind("strike", 0) == 0 || line.rfind("burst", 0) == 0) {
        blow.push_back(line);
      }
    }
    EXPECT_EQ(blow, k.calls);
  }
  testing_core::ExpectMovesOf(moves, hero);
}

// Before its hit frame the air attack turns the hero towards its first target (in the twenty
// ticks before it); with more than one player the motion is held inside the view.
TEST_F(HeroJumpStateTest, AirAttackTurnsTowardsItsTargetAndKeepsInView) {
  const uint32_t target = Alloc(64), node = Alloc(16);
  // Slot 1 returns the address of the target's position, here 8 bytes into the object. The turn
  // has to go through this call to find where the target stands.
  PlantU32(target, FixtureTable({0, FixtureSlot(601)}));
  Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(601), [](uint32_t o) { return o + 8; });
  memory::Ref<math::Vec3f>(target + 8) = {4.0f, 7.0f, 3.0f};  // the hero stands at (1, 2, 3)
  PlantU32(node + 12, target);
  // The word at hero + 432 heads the target list, and a node holds its object at +12. Exit
  // releases this same list.
  PlantU32(hero + 432, node);
  std::vector<std::pair<float, float>> atans;
  // The vertical difference comes first: the target at (4, 7) seen from (1, 2) gives y = 5 and x =
  // 3. Swapped arguments would turn the hero to the wrong side of the diagonal.
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&](float y, float x) {
    atans.push_back({y, x});
    return 0x2222;
  });
  Fake<Cdecl, uint32_t(int32_t)>(kGetPlayerPadAt, [this](int32_t i) {
    EXPECT_EQ(i, 0);
    return Pad();
  });
  testing_core::MoveLog moves;
  testing_core::FakeObjectMover(*this, moves);
  std::vector<std::string> constrained;
  // Overwriting x with 0.5 marks the vector, so the move check below can tell whether the held
  // vector or the original was used.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kConstrainToViewPlanesAt, [&](uint32_t o, uint32_t v, uint32_t mask) {
    EXPECT_EQ(o, hero);
    constrained.push_back(F(memory::LoadF32(v)) + " " + F(memory::LoadF32(v + 4)) + " " + F(memory::LoadF32(v + 8)) + " " +
                          std::to_string(memory::Load32(mask)));
    memory::StoreF32(v, 0.5f);
    return 0u;
  });
  Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x82540, [this](uint32_t o, int32_t) {
    EXPECT_EQ(o, hero);
    return 0u;
  });
  motionVelocity = {2.0f, -1.0f, 0.25f};
  J().hitFrame = 30;
  J().attackStart = 100;
  // With hit frame 30, tick 10 is exactly twenty before the hit and does not turn the hero. Tick
  // 11, nineteen before, is the first that does, and 29 is the last before the hit.
  for (const int32_t t : {10, 11, 29}) {
    atans.clear();
    Tick(100 + t);
    Run(kJumpUpdateAirAttackAt, 6);
    const std::vector<std::pair<float, float>> turned{{5.0f, 3.0f}}, none;
    EXPECT_EQ(atans, t > 10 ? turned : none) << t;
    EXPECT_EQ(Called("heading 2222"), t > 10) << t;
  }
  for (const uint32_t players : {1u, 2u}) {
    // With one player the view constraint must not be called at all and the hero moves by x = 2.
    // With two it runs once, with a mask of 0, before the move.
    PlantU32(0x2C2F8C, players);
    constrained.clear(), moves.Clear();
    Tick(110);
    Run(kJumpUpdateAirAttackAt, 6);
    const std::vector<std::string> held{"2 -1 0.25 0"};
    EXPECT_EQ(constrained, players > 1 ? held : std::vector<std::string>());
    // The vector held inside the view is the one moved.
    EXPECT_EQ(moves.calls, (std::vector<testing_core::MoveCall>{{hero, {players > 1 ? 0.5f : 2.0f, -1.0f, 0.25f}}}));
  }
}

TEST_F(HeroJumpStateTest, SecondButtonAttackAndHeroFourTrails) {
  PlayerSlotOf(0).heroIndex = 4;
  Run(kJumpEnterAt, 6);
  motionVelocity = {0.0f, 0.0f, 5.0f};
  Tick(110);
  RunWith(kJumpUpdateAt, 6, Pad(0, 0, 0, 0x2));
  EXPECT_EQ(J().attackVariant, 2u);
  // Hero 4's three trails, in order: T = 0.125 and W = 2.5.
  std::vector<std::string> trails;
  // Only the trail lines are picked out, since the same update also logs the step and the start of
  // the attack.
  for (const std::string& line : calls) {
    if (line.rfind("trail", 0) == 0) trails.push_back(line);
  }
  EXPECT_EQ(trails, (std::vector<std::string>{"trail 20 4 6 2500 0.125 64 15 15 50 2.5 2.5",
                                              "trail 20 5 7 2500 0.125 64 15 15 50 2.5 2.5",
                                              "trail 20 3 2 200 0.125 102 102 0 50 2.5 2.5"}));
  // Carrying, no air attack starts.
  Run(kJumpEnterAt, 6);
  H().carryMode = 1;
  RunWith(kJumpUpdateAt, 6, Pad(0, 0, 0, 0x1));
  EXPECT_EQ(J().attacking, 0);
}

// Takes the air jump from request to hand-over for a hero that cannot hover: kind goes from 0 to 1
// on the button and from 1 to 2 once the hero falls.
TEST_F(HeroJumpStateTest, AirJumpAndFalling) {
  H().heroFlags = 0;
  Run(kJumpEnterAt, 6);
  motionVelocity = {0.0f, 0.0f, 5.0f};
  Tick(101);
  RunWith(kJumpUpdateAt, 6, Pad(0, 0, 0, 0x4));
  EXPECT_EQ(J().kind, 0);  // one tick in: too early
  Tick(102);
  RunWith(kJumpUpdateAt, 6, Pad(0, 0, 0, 0x4));
  // The request is only stored while the hero still rises at 5. The button need not be held: the
  // next update starts the air jump with an empty pad.
  EXPECT_EQ(J().kind, 1);
  // Falling with the air jump asked: it starts.
  motionVelocity = {0.0f, 0.0f, -5.0f};
  Tick(103);
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(J().kind, 2);
  // The end is counted from tick 103, when the air jump starts, not from the press at 102.
  EXPECT_EQ(J().airJumpEnd, 103 + 20);
  // The gravity step, then the air jump: the envelope, the lift, the companion, the view, the
  // normal vertical change and the animation; a hero that cannot hover stops there.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "velocity 0 0 -4", "envelope", "velocity 0 0 4",
                                             "companion 1", "view 1", "vertical -0.5", "play e22 0.2 0.4 802"}));
  // Falling in the air jump: before its end nothing, then state 8 for this hero.
  Tick(110);
  // At 110 the hero is already falling, but the air jump runs until 123 and holds back the change
  // of state.
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_FALSE(CalledPrefix("request"));
  Tick(123);
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "velocity 0 0 -4", "request 8"}));
  // Without an air jump the fall hands over to the dive with a chain of 8.
  Run(kJumpEnterAt, 6);
  RunWith(kJumpUpdateAt, 6, Pad());
  // Enter ran on this same tick, so the take-off velocity and the raise are still applied, while
  // the motion read is the old -5. The update therefore also sees a fall and requests state 10 at
  // once.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "velocity 0 0 -4", "velocity 0 0 7", "place 1 2 3.25",
                                             "request 10"}));
  EXPECT_EQ(memory::Load32(hero + 1532), 8u);
}

// Entered from a ledge, hero 4 is raised by 0.75 and sent to state 10 inside Enter. It gets
// neither the lift nor the air jump's animation, though kind is still set to 2.
TEST_F(HeroJumpStateTest, HeroFourNeverAirJumps) {
  PlayerSlotOf(0).heroIndex = 4;
  J().fromLedge = 1;
  Run(kJumpEnterAt, 6);
  EXPECT_EQ(calls, (std::vector<std::string>{"envelope", "place 1 2 3.75", "request 10"}));
  EXPECT_EQ(J().kind, 2);
}

TEST_F(HeroJumpStateTest, HoveringHeroesTakeTheAirJumpIntoHover) {
  H().heroFlags = 1;
  // Enter keeps this flag, so it must be set beforehand. It makes Enter start the air jump
  // directly, without the usual take-off animation.
  J().fromLedge = 1;
  Run(kJumpEnterAt, 6);
  EXPECT_EQ(calls, (std::vector<std::string>{"envelope", "velocity 0 0 4", "companion 1", "view 1", "vertical -0.5",
                                             "play e22 0.2 0.4 802", "carry tracks", "hover component"}));
  EXPECT_EQ(H().hoverMode, 1);
  // Falling, a hovering hero goes to state 8 at once, after the gravity step and the lift.
  motionVelocity = {0.0f, 0.0f, -5.0f};
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "velocity 0 0 -4", "velocity 0 0 -1", "request 8"}));
  // Kind is back at 0 when state 8 is requested, and the wait for airJumpEnd that binds a hero
  // without hover does not apply.
  EXPECT_EQ(J().kind, 0);
}

TEST_F(HeroJumpStateTest, LedgeTest) {
  H().heroFlags = 1;
  // This byte switches the ledge query on. No other test sets it, and their expected logs hold no
  // ledge line.
  PlantU8(0x2C3011, 1);
  Run(kJumpEnterAt, 6);
  motionVelocity = {0.0f, 0.0f, 5.0f};
  // The comparison is strict: 0.125 leaves an ordinary take-off, while 0.25 starts the air jump
  // although the hero is rising and no button is pressed.
  ledge = 0.125;  // at the limit: not above it
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"move 0 pad", "ledge 1.5", "velocity 0 0 6", "velocity 0 0 7",
                                             "place 1 2 3.25"}));
  EXPECT_EQ(J().kind, 0);
  ledge = 0.25;
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_EQ(J().kind, 2);
  // Hero 2 never tests.
  PlayerSlotOf(0).heroIndex = 2;
  Run(kJumpEnterAt, 6);
  RunWith(kJumpUpdateAt, 6, Pad());
  EXPECT_FALSE(CalledPrefix("ledge"));
}

// The release gets the address of the list at hero + 432, and the log must hold nothing else, so
// leaving the state changes neither velocity nor animation.
TEST_F(HeroJumpStateTest, ExitReleasesTheTargets) {
  Run(kJumpExitAt, 6);
  EXPECT_EQ(calls, (std::vector<std::string>{"release +432"}));
}

}  // namespace
}  // namespace hero
