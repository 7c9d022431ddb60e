/*
 * Drives the hero's default-state update on a hero, pad and holder built by hand in guest memory,
 * then checks what it asked for. Many of the routines it calls are replaced by fakes at their
 * guest addresses, which append a short text to a shared log. Comparing the whole log therefore
 * checks the order of the calls as well as their arguments, and shows that nothing else logged
 * took place. Each test plants the carry mode, weights and constants it needs, calls Update with
 * button masks, and reads the log and the hero's memory back.
 */
#include "title/hero/default_state.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The members below the helpers are the knobs of the fakes: they are read at the time of the call,
// so a test can change an answer between two updates without installing the fake again.
class DefaultStateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // The state object lies inside the hero's own block, and its 20 bytes end at 1216, where the
    // melee state checked below begins.
    self = hero + 1196;
    pad = Alloc(56);
    holder = Alloc(16);
    std::vector<uint32_t> slots(41, 0);
    // Slots for position, heading, radius and holder. Only position and holder get a fake here;
    // the set-down test adds the other two, since no other test reaches them.
    slots[1] = 0x0F7001, slots[3] = 0x0F7003, slots[5] = 0x0F7005, slots[36] = 0x0F7036;
    const uint32_t vt = Alloc(4 * 41);
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    PlantU32(self, 0x1B9D94);
    PlantU32(self + 4, hero);
    PlantU32(holder, MakeVtable({0, 0, 0x0F7102}));
    Hero(hero).player = 1;
    PlayerSlotOf(1).heroIndex = 6;
    // Player 1 reads the second word of each table, hence the + 4. Button b gets the mask 1 << b,
    // so Update(0x18) presses b3 and b4.
    for (int b = 0; b < 5; ++b) PlantU32(0x2C43D8 + 8 * b + 4, 1u << b);  // b0..b4 of player 1
    PlantU32(0x2C43B8 + 4, 0x100);
    PlantF32(0x1B47F8, 0.2f);
    PlantF32(0x1B4A20, 0.5f);
    PlantF32(0x1B4B2C, 0.7f);
    PlantU32(0x2AFD54, 0x0E5000);
    // The position is the three floats at object + 8, which is where the set-down test plants
    // them.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t o) { return o + 8; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7036, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return holder;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7102, [this](uint32_t o) {
      EXPECT_EQ(o, holder);
      return handle;
    });
    // Returns the planted events, so a test can feed footstep bits through the movement step of
    // modes 0, 1 and 4.
    Fake<Thiscall, uint16_t(uint32_t, int32_t, uint32_t, uint32_t)>(0x80178, [this](uint32_t h, int32_t mode, uint32_t p, uint32_t e) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(p, pad);
      EXPECT_EQ(e, 0u);
      L("move " + std::to_string(mode));
      return events;
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      EXPECT_EQ(h, hero);
      return L("state " + std::to_string(s)), 1u;
    });
    Fake<Thiscall, void(uint32_t, int32_t, uint8_t)>(0x86053, [this](uint32_t st, int32_t kind, uint8_t request) {
      EXPECT_EQ(st, hero + 1216);
      L("begin " + std::to_string(kind) + " " + std::to_string(request));
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x82374, [this](uint32_t h, uint32_t p) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(p, pad);
      return L("power?"), power;
    });
    Fake<Thiscall, void(uint32_t)>(0x7DD89, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      L("footstep");
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) {
      L("voice " + std::to_string(p) + " " + std::to_string(code));
    });
    // Stands in for the jump's floor query and insists on its radius and kind. The default answer
    // of 1.0 refuses a jump; a test sets 0.0 to allow it. The set-down test replaces this fake,
    // because its own query uses other values.
    Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(
        0x75C61, [this](uint32_t level, float, float, float, float r, uint32_t k) {
          EXPECT_EQ(level, 0x0E5000u);
          EXPECT_EQ(r, 0.7f);
          EXPECT_EQ(k, 8u);
          return floor;
        });
    Fake<Thiscall, int32_t(uint32_t)>(0x7EBCD, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      return L("pick"), pick;
    });
    // Only logs the requested mode. The hero's carryMode keeps the value the test planted, so
    // repeated updates run the same case.
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7E79C, [this](uint32_t h, int32_t m) {
      EXPECT_EQ(h, hero);
      L("carry " + std::to_string(m));
    });
    Fake<Thiscall, void(uint32_t, float, float)>(0x82C75, [this](uint32_t h, float m, float s) {
      EXPECT_EQ(h, hero);
      L("throw " + std::to_string(m) + " " + std::to_string(s));
    });
  }
  void L(const std::string& s) { log.push_back(s); }
  // Writes both button words on each call, so no press or held button carries over from the update
  // before. The stick is left as the test planted it.
  void Update(uint32_t pressed, uint32_t held = 0) {
    PlantU32(pad + 16, pressed);
    PlantU32(pad + 12, held);
    Call<Thiscall, void(uint32_t, uint32_t)>(kDefaultStateUpdateAt, self, pad);
  }

  uint32_t hero = 0, self = 0, pad = 0, holder = 0, handle = 0;
  uint8_t power = 0;
  uint16_t events = 0;
  int32_t pick = 0;
  double floor = 1.0;
  std::vector<std::string> log;
};

TEST_F(DefaultStateTest, AMinuteWithoutInputVoicesTheIdleLineOnceAndStartsAgain) {
  PlantU32(0x2AFA2C, 5);
  PlantU8(self + 16, 1);
  // One update short of the limit: the first call reaches 3600 and must stay quiet, and the second
  // reaches 3601 and fires.
  PlantU16(hero + 956, 3599);
  Update(0);
  EXPECT_EQ(memory::Load16(hero + 956), 3600u);
  EXPECT_EQ(memory::Load8(self + 16), 0u);
  log.clear();
  Update(0);  // 3601: the idle draw steps, the line plays, the count restarts
  EXPECT_EQ(memory::Load32(0x2AFA2C), 5u * 1664525u + 1013904223u);
  // The voice line comes before the movement step. No idle action is expected, since the fixture's
  // hero index is 6.
  EXPECT_EQ(log, (std::vector<std::string>{"voice 1 2", "move 0"}));
  EXPECT_EQ(memory::Load16(hero + 956), 0u);
  Update(0);
  EXPECT_EQ(memory::Load16(hero + 956), 1u);

  // a stick past the dead zone restarts it, but not for a computer-driven slot
  PlantF32(pad + 24, 0.3f);
  Update(0);
  EXPECT_EQ(memory::Load16(hero + 956), 0u);
  // With a controller in the slot the same stick no longer counts as input, so the count goes from
  // 0 to 1.
  PlayerSlotOf(1).aiController = Alloc(16);
  Update(0);
  EXPECT_EQ(memory::Load16(hero + 956), 1u);
}

// Separates the two conditions of the idle action: a winning draw with the wrong hero, a winning
// draw with hero 4, and a losing draw with hero 4. The seed is planted again each time because an
// update steps it.
TEST_F(DefaultStateTest, TheIdleActionOnlyForHeroFour) {
  PlantU16(hero + 956, 3600);
  PlantU32(0x2AFA2C, 0x71B2B720);  // steps to 0x1998FFFF: the last draw of the one in ten
  std::vector<uint32_t> attached;
  Fake<Cdecl, void(uint32_t)>(0x30D21, [&](uint32_t o) { attached.push_back(o); });
  Update(0);
  EXPECT_TRUE(attached.empty());
  PlayerSlotOf(1).heroIndex = 4;
  PlantU16(hero + 956, 3600);
  PlantU32(0x2AFA2C, 0x71B2B720);
  Update(0);
  EXPECT_EQ(attached, (std::vector<uint32_t>{hero}));
  PlantU16(hero + 956, 3600);
  // One above the limit, so the list must stay at one entry.
  PlantU32(0x2AFA2C, 0x70930FE5);  // steps to 0x19990000
  Update(0);
  EXPECT_EQ(attached.size(), 1u);
}

TEST_F(DefaultStateTest, EmptyHandsAskForTheActionStates) {
  Update(0x18);  // b3 and b4 together: the attack of b4 only, and no movement step
  EXPECT_EQ(log, (std::vector<std::string>{"begin 1 1"}));
  log.clear();
  Update(0x8);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 2 1"}));
  log.clear();
  PlantU8(0x2AFCDF, 0x10);  // attacks blocked: nothing else is tested, the hero moves
  Update(0x1C);
  EXPECT_EQ(log, (std::vector<std::string>{"move 0"}));
  PlantU8(0x2AFCDF, 0);

  log.clear();
  floor = 0.0;
  // A nonzero byte planted beforehand makes the clearing by the jump visible.
  PlantU8(hero + 1444, 9);
  Update(0x4);  // the jump ends the update
  EXPECT_EQ(log, (std::vector<std::string>{"state 6"}));
  EXPECT_EQ(memory::Load8(hero + 1444), 0u);
  log.clear();
  floor = 0.5;
  Update(0x4);  // refused: the hero moves
  EXPECT_EQ(log, (std::vector<std::string>{"move 0"}));

  log.clear();
  // The press is in the pressed word alone and the held word is 0, so state 15 is not requested.
  Update(0x1);  // b0 counts from the held word only
  EXPECT_EQ(log, (std::vector<std::string>{"move 0"}));

  // Answers 1 and 2 end the update with a state and no movement; 0 falls through to the movement
  // step.
  for (int32_t p : {1, 2, 0}) {
    log.clear();
    pick = p;
    Update(0x2);
    const std::vector<std::string> want =
        p == 0 ? std::vector<std::string>{"pick", "move 0"}
               : std::vector<std::string>{"pick", "state " + std::to_string(p == 1 ? 13 : 14)};
    EXPECT_EQ(log, want);
  }

  log.clear();
  power = 1;
  // b4 would start an attack, but the held modifier takes the update to the powers first. The hero
  // still moves after the request.
  Update(0x10, 0x100);  // with the modifier held the buttons start powers
  EXPECT_EQ(log, (std::vector<std::string>{"power?", "state 17", "move 0"}));
}

// Covers each track alone with its matching bit, the second track with the wrong bit, both tracks
// heavy, where only the third one's bit would count, and both exactly at the threshold of 0.5,
// where neither counts.
TEST_F(DefaultStateTest, FootstepsFollowTheHeavierTrack) {
  struct Case {
    float second, third;
    uint16_t ev;
    bool step;
  };
  for (const Case& k : {Case{0.6f, 0.0f, 0x1, true}, Case{0.6f, 0.0f, 0x4, false}, Case{0.0f, 0.6f, 0x4, true},
                        Case{0.6f, 0.6f, 0x1, false}, Case{0.5f, 0.5f, 0x5, false}}) {
    log.clear();
    PlantF32(hero + 220, k.second);
    PlantF32(hero + 252, k.third);
    events = k.ev;
    Update(0);
    // The movement step is logged in each case, so the log is not empty and its last entry is
    // "move 0" when no footstep follows.
    EXPECT_EQ(log.back() == "footstep", k.step) << k.second << " " << k.third << " " << k.ev;
  }
}

TEST_F(DefaultStateTest, ASetDownReleasesAtTheFirstTickPastStartPlusTen) {
  Hero(hero).carryMode = 3;
  PlantU32(self + 8, 100);
  PlantU32(self + 12, 112);
  // Three tracks put the top one at index 2, which is why the checks below look at 172 + 64.
  PlantU8(hero + 168, 3);
  PlantF32(0x1BD22C, 0.25f);
  std::vector<float> steps;
  Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(0x16073, [&](uint32_t p, float step, uint32_t, uint32_t, uint32_t) {
    EXPECT_EQ(p, hero + 164);
    steps.push_back(step);
    return uint16_t(0);
  });
  // A stick of (3, 4) has length 5, the first number of the expected throw. Although it is pushed,
  // the log stays empty before the release, as this mode takes no movement step.
  PlantF32(pad + 24, 3.0f), PlantF32(pad + 28, 4.0f);
  PlantU16(hero + 172 + 64 + 28, 0x802);
  // The limit is 112 - 2 = 110 and must be passed, not reached, so only tick 111 releases.
  for (int32_t tick : {109, 110, 111}) {
    log.clear();
    PlantU32(0x2AFD58, uint32_t(tick));
    Update(0);
    if (tick < 111) EXPECT_TRUE(log.empty()) << tick;
  }
  EXPECT_EQ(log, (std::vector<std::string>{"throw 5.000000 0.000000", "carry 0"}));
  // The animation is advanced in the waiting updates and in the releasing one alike.
  EXPECT_EQ(steps.size(), 3u);
  EXPECT_EQ(memory::Load16(hero + 172 + 64 + 28), 0u);
  EXPECT_EQ(memory::LoadF32(hero + 172 + 64 + 12), 0.25f);
  EXPECT_EQ(memory::LoadF32(hero + 172 + 64 + 20), 0.25f);
}

// Checks the buttons of both carry modes. In mode 1 the "release copy" entry must close each log,
// also where the load is pushed and nothing happens, and also where an attack returns early.
TEST_F(DefaultStateTest, CarryModesOneAndFourHandTheirLoads) {
  const uint32_t node = Alloc(16), object = Alloc(128);
  handle = Alloc(4);
  PlantU32(handle, node);
  PlantU32(node + 12, object);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [](uint32_t local, uint32_t source) {
    memory::Store32(local, memory::Load32(source));
    return local;
  });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [this, node](uint32_t copy) {
    EXPECT_EQ(memory::Load32(copy), node);  // the local copy of the holder's handle
    L("release copy");
  });
  Hero(hero).carryMode = 1;
  PlantF32(pad + 24, 0.6f), PlantF32(pad + 28, 0.8f);
  PlantF32(0x1B58D8, 6.0f);
  Update(0x1);
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "throw 1.000000 6.000000", "carry 0", "release copy"}));
  log.clear();
  // object + 84 is the high word of the state mask, so 0x4 there is the pushed bit.
  memory::Store32(object + 84, 0x4);  // a pushed load is not thrown
  Update(0x1);
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "release copy"}));
  log.clear();
  Update(0x10);
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "release copy"}));
  memory::Store32(object + 84, 0);
  log.clear();
  Update(0x10);
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "begin 7 1", "release copy"}));

  Hero(hero).carryMode = 4;
  std::vector<std::string> grabbed;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [this](uint32_t h, uint32_t w) {
    EXPECT_EQ(h, hero);
    L("let go " + std::to_string(w));
  });
  log.clear();
  Update(0x1);
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "let go 0"}));
  log.clear();
  floor = 0.0;
  // Event 0x1 with the second track at 0.6 and the third at 0 makes a footstep due. It has to
  // sound once, after the jump request.
  events = 0x1;
  PlantF32(hero + 220, 0.6f);
  Update(0x4);  // the jump test goes on in the update's last steps, with the footstep
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "state 6", "footstep"}));
  log.clear();
  Update(0x8);
  // The footstep is still due from the values above, yet none is logged, because the attack
  // returns before that step.
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "begin 6 1"}));
}

// The power button while carrying: a lifted load is dropped first (unless it is pushed), a
// grabbed character let go; then the power state. B1 lifts the load over the head or starts the
// character's throw with their animations; b2 with a load jumps where the floor allows.
TEST_F(DefaultStateTest, CarryModesTurnToPowersOverHeadAndThrows) {
  const uint32_t node = Alloc(16), object = Alloc(128);
  handle = Alloc(4);
  PlantU32(handle, node);
  PlantU32(node + 12, object);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [](uint32_t local, uint32_t source) {
    memory::Store32(local, memory::Load32(source));
    return local;
  });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [this, node](uint32_t copy) {
    EXPECT_EQ(memory::Load32(copy), node);  // the local copy of the holder's handle
    L("release copy");
  });
  Fake<Thiscall, void(uint32_t)>(0x84DCB, [this](uint32_t h) {
    EXPECT_EQ(h, hero);
    L("drop");
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x82769, [this](uint32_t h, uint32_t w) {
    EXPECT_EQ(h, hero);
    L("let go " + std::to_string(w));
  });
  const uint32_t table = Alloc(8 * 100);
  PlantU32(hero + 608, table);
  // The entries are eight bytes wide and the clip address is the second word: 8 * 37 + 4 = 300 and
  // 8 * 47 + 4 = 380.
  PlantU32(table + 300, 0x0E5300), PlantU32(table + 380, 0x0E5380);  // entries 37 and 47
  PlantF32(0x1B58D0, 0.25f), PlantF32(0x1B4A24, 0.375f);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(0x14484, [this](uint32_t player, uint32_t clip, float a,
                                                                                     float b, uint32_t flags) {
    EXPECT_EQ(player, hero + 164);
    L("play " + std::to_string(clip) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(flags));
    return 0u;
  });
  // The last number is the play flags, 0x802 = 2050 in decimal.
  const std::string overHead = "play " + std::to_string(0x0E5300) + " 0.250000 0.375000 2050";
  const std::string throwing = "play " + std::to_string(0x0E5380) + " 0.250000 0.375000 2050";
  struct Case {
    const char* name;
    int32_t carry;
    uint32_t high;
    uint8_t power;
    uint32_t pressed;
    double floor;
    std::vector<std::string> log;
  };
  // In the pushed case the power input is accepted but neither drop nor state follows. A pressed
  // value of 0 in the power rows shows that the power answer alone decides them.
  for (const Case& k : std::vector<Case>{
           {"power with a load", 1, 0, 1, 0, 1.0, {"move 6", "power?", "drop", "state 17", "release copy"}},
           {"power with a pushed load", 1, 0x4, 1, 0, 1.0, {"move 6", "power?", "release copy"}},
           {"b1 lifts the load over the head", 1, 0, 0, 0x2, 1.0, {"move 6", "power?", overHead, "carry 2", "release copy"}},
           {"b2 jumps with the load", 1, 0, 0, 0x4, 0.0, {"move 6", "power?", "state 6", "release copy"}},
           {"b2 where the floor is not free", 1, 0, 0, 0x4, 1.0, {"move 6", "power?", "release copy"}},
           {"power with a grabbed character", 4, 0, 1, 0, 1.0, {"move 6", "power?", "let go 0", "state 17"}},
           {"b1 throws the grabbed character", 4, 0, 0, 0x2, 1.0, {"move 6", "power?", throwing, "carry 5"}},
       }) {
    SCOPED_TRACE(k.name);
    Hero(hero).carryMode = k.carry;
    memory::Store32(object + 84, k.high);
    power = k.power, floor = k.floor, events = 0;
    // Planted before each case, so a zero afterwards can only have been written by this update's
    // jump.
    PlantU8(hero + 1444, 0x55);
    log.clear();
    Update(k.pressed);
    EXPECT_EQ(log, k.log);
    if (k.pressed == 0x4 && k.floor == 0.0) EXPECT_EQ(memory::Load8(hero + 1444), 0);
  }
}

// First runs the animation events through modes 2 and 5 with an ordinary load, then checks the
// rise of the heavy one. The fake for the animation update returns the same events as the movement
// fake.
TEST_F(DefaultStateTest, OverHeadAndThrowModesLetGoOnTheAnimationsEvents) {
  Fake<Thiscall, uint16_t(uint32_t, float)>(0x7DDC8, [this](uint32_t h, float dt) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(dt, 1.0f);
    return events;
  });
  Fake<Thiscall, void(uint32_t)>(0x8295F, [this](uint32_t h) {
    EXPECT_EQ(h, hero);
    L("throw grabbed");
  });
  const uint32_t node = Alloc(16), object = Alloc(128);
  handle = Alloc(4);
  PlantU32(handle, node);
  PlantU32(node + 12, object);
  PlantU32(object + 44, 0x0E4000);
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
    EXPECT_EQ(b, 0x1BD274u);
    // Zero means the names match, so any address other than 0x0E4000 passes for the heavy name.
    // The second half uses this by planting 0x0E4004.
    return a == 0x0E4000 ? 1 : 0;  // not the heavy load
  });
  PlantF32(pad + 24, 0.6f), PlantF32(pad + 28, 0.8f);
  struct Case {
    int32_t mode;
    uint16_t ev;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {2, 0x00, {"move 5"}},
      {2, 0x10, {"move 5", "throw 1.000000 0.000000"}},
      {2, 0x30, {"move 5", "throw 1.000000 0.000000", "carry 0"}},
      {5, 0x10, {"move 5", "throw grabbed"}},
      {5, 0x20, {"move 5", "carry 0"}},
  };
  for (const Case& k : cases) {
    log.clear();
    Hero(hero).carryMode = k.mode;
    events = k.ev;
    Update(0);
    EXPECT_EQ(log, k.log) << k.mode << " " << k.ev;
  }

  // the heavy load rises on its hold point by one step of the throw animation's length
  PlantU32(object + 44, 0x0E4004);
  const uint32_t table = Alloc(512), clip = Alloc(32);
  PlantU32(hero + 608, table);
  PlantU32(table + 380, clip);
  // 30 * 0.5 = 15 frames, so one update raises the point by 3 / 15 = 0.2, from 4.0 to 4.2, while x
  // and y stay.
  PlantF32(clip + 20, 0.5f);
  PlantF32(0x1B7F50, 3.0f), PlantF32(0x1B4948, 30.0f);
  // The holder needs a longer table here, as slots 12 and 13 set and read the hold point.
  PlantU32(holder, MakeVtable({0, 0, 0x0F7102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F7112, 0x0F7113}));
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F7113, [this](uint32_t, uint32_t out) {
    PlantF32(out, 1.0f), PlantF32(out + 4, 2.0f), PlantF32(out + 8, 4.0f);
    return out;
  });
  std::vector<float> point;
  Fake<Thiscall, void(uint32_t, float, float, float)>(0x0F7112, [&](uint32_t, float x, float y, float z) { point = {x, y, z}; });
  Hero(hero).carryMode = 2;
  events = 0;
  Update(0);
  EXPECT_EQ(point, (std::vector<float>{1.0f, 2.0f, 4.0f + 3.0f / 15.0f}));
}

// Refuses the set-down for three different reasons, then lets it through and checks the numbers of
// each query, the pushed track and the two stored ticks.
TEST_F(DefaultStateTest, APushedLoadIsSetDownWhereThereIsRoom) {
  const uint32_t node = Alloc(16), object = Alloc(128);
  handle = Alloc(4);
  PlantU32(handle, node);
  PlantU32(node + 12, object);
  // The load shares the hero's vtable, so its radius comes from slot 5, which reads the 0.5
  // planted at object + 32.
  PlantU32(object, memory::Load32(hero));
  // Two bits in the low word, so the mask check below shows that 0x200 goes and 0x1 stays.
  memory::Store32(object + 80, 0x201);
  memory::Store32(object + 84, 0x4);
  PlantF32(object + 32, 0.5f);
  Fake<Thiscall, double(uint32_t)>(0x0F7005, [](uint32_t o) { return double(memory::LoadF32(o + 32)); });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7003, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 0x100u;
  });
  uint32_t copy = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [&](uint32_t local, uint32_t source) {
    copy = local;
    memory::Store32(local, memory::Load32(source));
    return local;
  });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { EXPECT_EQ(h, copy); });  // the local copy
  // Angles other than the planted heading give 9.0, which would throw off the logged coordinates.
  // With the right one the direction is (0.6, 0.8).
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x100 ? 0.6 : 9.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x100 ? 0.8 : 9.0; });
  PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 2.0f), PlantF32(hero + 16, 3.0f);
  PlantF32(0x1B4A68, 2.0f), PlantF32(0x1B4FEC, 0.25f), PlantF32(0x1B83D4, 1.5f), PlantF32(0x1B47FC, -1.0f);
  PlantF32(0x1B4B34, 4.0f), PlantF32(0x1B59B0, 0.125f);
  bool blocked = false;
  double floorHeight = 3.1, ray = -1.0, room = 0.0;
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x61FE4, [&](uint32_t q, uint32_t, uint32_t) {
    L("cell " + std::to_string(memory::LoadF32(q)) + " " + std::to_string(memory::LoadF32(q + 4)));
    return 77;
  });
  Fake<Cdecl, bool(int32_t, uint32_t, int32_t)>(0x62127, [&](int32_t cell, uint32_t a, int32_t b) {
    EXPECT_EQ(cell, 77);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, -1);
    return blocked;
  });
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [&](uint32_t, float, float, float z, float r) {
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(r, 0.5f);
    return floorHeight;
  });
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
      0x78091, [&](uint32_t, float, float, float sz, float mx, float my, float, float f, uint32_t k) {
        L("ray " + std::to_string(sz) + " " + std::to_string(mx) + " " + std::to_string(my) + " " + std::to_string(f) + " " +
          std::to_string(k));
        return ray;
      });
  Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(0x75C61, [&](uint32_t, float, float, float, float r, uint32_t k) {
    L("room " + std::to_string(r) + " " + std::to_string(k));
    return room;
  });
  std::vector<uint32_t> masks;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t lo, uint32_t) {
    EXPECT_EQ(o, object);
    masks.push_back(lo);
  });
  const uint32_t table = Alloc(512);
  PlantU32(hero + 608, table);
  PlantU32(table + 276, 0x0E7276);
  Hero(hero).carryMode = 1;
  PlayerSlotOf(1).floorFlag = 1;
  PlantU8(hero + 168, 2);
  // Track 2 is the slot to be filled, and a zero sampler means there is no link to cut.
  PlantU32(hero + 172 + 64 + 4, 0);
  PlantU32(0x2AFD58, 500);
  for (int k = 0; k < 3; ++k) {  // a taken cell, a floor too high, something in the way: no set-down
    blocked = k == 0;
    // With the hero at height 3 and a tolerance of 0.25, a floor of 3.3 fails because 3.3 - 0.25 =
    // 3.05 is above him. The 3.1 of the other rounds passes.
    floorHeight = k == 1 ? 3.3 : 3.1;
    ray = k == 2 ? 0.5 : -1.0;
    Update(0x2);
  }
  EXPECT_TRUE(masks.empty());
  log.clear();
  ray = -1.0;
  Update(0x2);
  // The cell point is (1 + 2 * 0.6, 2 + 2 * 0.8). The ray starts at 3 + 1.5 = 4.5 and runs (2 +
  // 0.5) times the direction, (1.5, 2.0). The room query uses 0.5 * 4 = 2.0.
  EXPECT_EQ(log, (std::vector<std::string>{"move 6", "power?", "cell 2.200000 3.600000",
                                           "ray 4.500000 1.500000 2.000000 1.000000 15", "room 2.000000 15", "carry 3"}));
  EXPECT_EQ(masks, (std::vector<uint32_t>{0x1}));
  EXPECT_EQ(memory::Load8(hero + 168), 3);
  EXPECT_EQ(memory::Load32(hero + 172 + 64), 0x0E7276u);
  EXPECT_EQ(memory::LoadF32(hero + 172 + 64 + 12), 0.125f);
  EXPECT_EQ(memory::LoadF32(hero + 172 + 64 + 20), 0.125f);
  EXPECT_EQ(memory::Load16(hero + 172 + 64 + 28), 0x2802u);
  EXPECT_EQ(memory::Load32(self + 8), 500u);
  // Tick 500 plus the set-down's 12 ticks.
  EXPECT_EQ(memory::Load32(self + 12), 512u);
}

}  // namespace
}  // namespace hero
