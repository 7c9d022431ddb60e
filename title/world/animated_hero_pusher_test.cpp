/*
 * Drives the pusher's four routines by guest address against faked engine calls and compares the
 * log of those calls with the expected one. The fixture builds the object, its holder, render part
 * and animation player as small guest tables, so the routines find them through the same virtual
 * slots as in play. Constants are planted with round values, which lets the band, reach and push
 * limits be checked by hand. Each test sets the fields it depends on, calls a routine and reads
 * the log, clearing it between steps.
 */
#include "title/world/animated_hero_pusher.h"

#include "title/world/object_frame.h"
#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// Places the object at the origin with side (1, 0, 0) and forward (0, 1, 0), so a hero's x is its
// place along the band and its y the distance ahead.
class AnimatedHeroPusherTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The distance limits are squares: 25 stands for a reach of 5 units and 9 for a push reach of
    // 3. The move factors 2 and 0.5 multiply to 1, so a moved hero gets the forward vector itself.
    const std::vector<std::pair<uint32_t, float>> constants = {
        {0x1B4A24, 0.2f}, {0x1B4A68, 5.0f}, {0x1C76EC, 0.0f},  {0x1B3D48, 0.0f},  {0x1C76E8, -10.0f},
        {0x1C76E4, 10.0f}, {0x1BBD98, 25.0f}, {0x1B4948, 2.0f}, {0x1B49FC, 0.5f}, {0x1B47FC, -1.0f},
        {0x1C6BD0, 9.0f},  {0x1B83D0, 0.75f}};
    for (const auto& [a, v] : constants) PlantF32(a, v);
    FakeSounds();
    FakeBase();
    // The tests write the done flag into byte 6 of this block.
    player = Alloc(64);
    part = Alloc(16);
    memory::Store32(part, Table({{1, Stub<void(uint32_t, uint32_t, float)>([this](uint32_t p, uint32_t r, float k) {
                                   EXPECT_EQ(p, part);
                                   const MotionStep& s = memory::Ref<MotionStep>(r);
                                   Log("step " + std::string(s.object == self ? "self " : "other ") + HzNum(s.scale) +
                                       " " + HzNum(k));
                                 })},
                                 {10, Stub<uint32_t(uint32_t)>([this](uint32_t p) {
                                    EXPECT_EQ(p, part);
                                    return player;
                                  })}}));
    // Kept in a member because Constructs has to plant the same accessor in the class's own table,
    // which replaces the one MakeObject sets up.
    holderSlot = Stub<uint32_t(uint32_t)>([](uint32_t o) { return o + 152; });
    self = MakeObject(608, {0.0f, 0.0f, 0.0f}, {{35, holderSlot}});
    memory::Store32(self + 152, Table({{7, Stub<uint32_t(uint32_t)>([this](uint32_t h) {
                                          EXPECT_EQ(h, self + 152);
                                          return part;
                                        })}}));
    // Side (1, 0, 0), forward (0, 1, 0), both of this object.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, self);
      Log("activation " + std::to_string(r));
      // Returning false proves that Update goes on regardless: the step, the sound and the moves
      // are still expected.
      return false;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          // The last four arguments are logged as one sum, so the trailing 0 in an expected line
          // covers them all.
          Log("move " + HzHex(o) + " " + HzNum(v.x) + "," + HzNum(v.y) + "," + HzNum(v.z) + " " +
              std::to_string(a + b + cc + e));
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t i, float b, uint32_t f) {
      Log(std::string("blend ") + (p == player ? "" : "other ") + HzHex(i) + " " + HzNum(b) + " " + std::to_string(f));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x14EDD, [this](uint32_t p, uint32_t i, uint32_t f) {
      Log(std::string("from current ") + (p == player ? "" : "other ") + HzHex(i) + " " + std::to_string(f));
      return 0u;
    });
  }
  AnimatedHeroPusher& P() { return memory::Ref<AnimatedHeroPusher>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(0x102466, self); }
  // Fills the hero and session words of one level slot. Slot 0 puts the hero at 0x44A88C and slot
  // 1 at 0x44A944, the two words PusherHero reads. Without a session the second word is 0, which
  // suppresses the push.
  uint32_t Hero(int slot, math::Vec3f at, bool session = true) {
    const uint32_t h = MakeObject(96, at);
    memory::Store32(0x44A820 + 184 * uint32_t(slot) + 0x6C, h);
    uint32_t o = 0;
    if (session) {
      o = Alloc(16);
      memory::Store32(o, Table({{12, Stub<void(uint32_t, uint32_t, float)>([this, slot, o](uint32_t s, uint32_t f, float k) {
                                  EXPECT_EQ(s, o);
                                  const math::Vec3f v = memory::Ref<math::Vec3f>(f);
                                  Log("push " + std::to_string(slot) + " " + HzNum(v.x) + "," + HzNum(v.y) + "," +
                                      HzNum(v.z) + " " + HzNum(k));
                                })}}));
    }
    memory::Store32(0x44A820 + 184 * uint32_t(slot) + 0x70, o);
    return h;
  }

  uint32_t self = 0, player = 0, holderSlot = 0, part = 0;
};

TEST_F(AnimatedHeroPusherTest, Constructs) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t h, uint32_t o) {
    Log(std::string("holder") + (h == self + 152 && o == self ? "" : " wrong"));
    return h;
  });
  PlantU32(0x1C6C0C + 4 * 35, holderSlot);  // the class's table, as the image holds it
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {1.0f, 2.0f, 3.0f};
  // The 12 bytes cover enabled, its three padding bytes, loopHandle and loopItem, so the checks
  // below show which of them the constructor writes.
  memory::FillGuest(self + 596, kFillByte, 12);  // the class's own rows, over the marker
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0xFDAE7, self, 0x4E4E, position, 0x6060)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C6C0Cu);
  EXPECT_EQ(P().enabled, 1);
  EXPECT_EQ(P().loopHandle, -1);
  EXPECT_EQ(P().loopItem, 0u);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(P().pad597[k], kFillByte) << k;  // not used
  const std::string o = HzHex(self);
  // The log is compared as a whole, so the order counts too: the base and holder come before the
  // lookup, and the mask change is last. The item 76BF8 ends in the same digits as the name 1C6BF8
  // it was looked up by.
  EXPECT_EQ(calls, (std::vector<std::string>{"group 4E4E 1,2,3 6060", "holder", "list 10 " + o,
                                             "find item 1C6BEC 1C6BF8 1", "blend 76BF8 0.2 3", "load pack 1C6BEC",
                                             "mask " + o + " 2000 0"}));
}

TEST_F(AnimatedHeroPusherTest, TouchHurtsUntilTheAnimationIsDone) {
  const uint32_t other = MakeObject(96, {0, 0, 0});
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t extra, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(extra | amountOut | resultOut | impulse, 0u) << "no further flags, no outputs, no impulse";
        Log("damage " + HzHex(t) + (a == self ? " self " : " other ") + HzNum(lo) + " " + HzNum(hi) + " " +
            std::to_string(k));
        return 1u;
      });
  struct Case {
    uint8_t enabled, flags;
    uint32_t toucher;
    bool hurts;
  };
  // The first case sets every flag bit except 0x80 and must still hurt. The others each change one
  // condition that blocks the damage: disabled, no toucher, and bit 0x80 raised.
  for (const Case& k : std::vector<Case>{{1, 0x7F, other, true}, {0, 0, other, false}, {1, 0, 0, false},
                                         {1, 0x80, other, false}}) {
    P().enabled = k.enabled;
    memory::Store8(player + 6, k.flags);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xFDB96, self, 0x1234, k.toucher);
    EXPECT_EQ(calls, k.hurts ? std::vector<std::string>{"damage " + HzHex(other) + " self 5 5 1"}
                             : std::vector<std::string>{});
  }
}

TEST_F(AnimatedHeroPusherTest, SetEnabled) {
  P().loopHandle = 0x44;
  P().loopItem = 0x99;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFDBF3, self, 0);
  // The handle 0x44 appears as 68 because the log prints it in decimal. It must be stopped before
  // the field is reset to -1.
  EXPECT_EQ(calls, (std::vector<std::string>{"find item 1C6BEC 1C6CBC 1", "from current 76CBC 6", "stop 68"}));
  EXPECT_EQ(P().enabled, 0);
  EXPECT_EQ(P().loopHandle, -1);
  EXPECT_EQ(P().loopItem, 0u);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFDBF3, self, 1);
  // No play entry is expected here, since the sound is left to the next Update.
  EXPECT_EQ(calls, (std::vector<std::string>{"find item 1C6BEC 1C6BF8 1", "blend 76BF8 0.2 3"}));
  EXPECT_EQ(P().enabled, 1);
}

TEST_F(AnimatedHeroPusherTest, MovesHeroesInFrontAndPushesTheirSessions) {
  P().enabled = 1;
  const uint32_t front = Hero(0, {2.0f, 3.0f, 0.0f});
  // Here a = -1 and the remainder is (0, -2), so r = 4 lies below 9 and the push goes out.
  // Multiplying the zero parts of the direction by -1 gives the -0 in the log.
  const uint32_t behind = Hero(1, {-1.0f, -2.0f, 0.0f});
  Update();
  // In front (w = 3): moved along (0, 1) x 2 x 0.5; r = 9 is not below 9: no push.
  // Behind (w = -2): not moved, pushed with f turned round.
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600", "step self 1 1", "find item 1C6BEC 1C76F0 1",
                                             "play 776F0 0,0,0 1", "hold 80", "move " + HzHex(front) + " 0,1,0 0",
                                             "push 1 -0,-1,-0 0.75"}));
  (void)behind;
  // Disabled: no moves, the pushes still go out.
  P().enabled = 0;
  // Brings the front hero to r = 2.5 x 2.5 = 6.25, inside the push reach, so its push appears with
  // the direction unturned.
  memory::Ref<core::GameObject>(front).position = {1.0f, 2.5f, 0.0f};
  calls.clear();
  Update();
  EXPECT_EQ(Count("move"), 0);
  EXPECT_EQ(Matching("push"), (std::vector<std::string>{"push 0 0,1,0 0.75", "push 1 -0,-1,-0 0.75"}));
  // On the axis (w = 0): neither moved nor turned.
  P().enabled = 1;
  // The hero lies on the axis, so r is 0 and the push still goes out.
  memory::Ref<core::GameObject>(front).position = {1.0f, 0.0f, 0.0f};
  memory::Store32(0x44A944, 0);
  calls.clear();
  Update();
  EXPECT_EQ(Count("move"), 0);
  EXPECT_EQ(Matching("push"), (std::vector<std::string>{"push 0 0,1,0 0.75"}));
}

TEST_F(AnimatedHeroPusherTest, BandAndReach) {
  P().enabled = 1;
  // A nonzero item keeps Update from looking up and starting the loop sound, which this test does
  // not need.
  P().loopItem = 0x99;
  struct Case {
    math::Vec3f at;
    bool moved;
  };
  // a is the x offset (band -10..10), r the squared y offset (below 25).
  for (const Case& k : std::vector<Case>{{{10.0f, 1.0f, 0.0f}, true}, {{-10.0f, 1.0f, 0.0f}, true},
                                         {{10.5f, 1.0f, 0.0f}, false}, {{0.0f, 4.9f, 0.0f}, true},
                                         {{0.0f, 5.0f, 0.0f}, false}}) {
    Hero(0, k.at, false);
    memory::Store32(0x44A944, 0);
    calls.clear();
    Update();
    EXPECT_EQ(Count("move"), k.moved ? 1 : 0) << k.at.x << "," << k.at.y;
  }
  // A dead hero and an empty word are passed over.
  memory::Ref<core::GameObject>(Hero(0, {0.0f, 1.0f, 0.0f}, false)).stateMaskLow = 0x800000;
  calls.clear();
  Update();
  EXPECT_EQ(Count("move"), 0);
}

TEST_F(AnimatedHeroPusherTest, DoneFlagEndsThePushingForGood) {
  P().enabled = 1;
  P().loopItem = 0x99;
  Hero(0, {0.0f, 1.0f, 0.0f});
  memory::Store8(player + 6, 0x80);
  Update();
  EXPECT_EQ(Matching("mask"), (std::vector<std::string>{"mask " + HzHex(self) + " 200 0"}));
  EXPECT_EQ(Count("move"), 0);
  // Clearing the player's flag shows that the stop rests on the object's own state bit 0x200, not
  // on the flag. The animation is still stepped.
  memory::Store8(player + 6, 0);
  calls.clear();
  Update();
  EXPECT_EQ(Count("mask"), 0);
  EXPECT_EQ(Count("move"), 0);
  EXPECT_EQ(Count("step"), 1);
}

}  // namespace
}  // namespace world
