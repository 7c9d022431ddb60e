/*
 * Runs the timer and ramp routines by their guest addresses and checks the guest memory, stack and
 * calls they leave behind. The fixture plants the image constants with round numbers and replaces
 * the clock, the allocator, the rumble request and the port lookup with fakes that record or steer
 * what the routines see. Tests set the clock by hand, lay out players and the global ramp in guest
 * memory, then compare results with values worked out from the planted constants.
 */
#include "title/session/timer_objects.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// One call that reached the fake rumble request, kept in order so a test can read the ramp's
// course from the list.
struct RumbleRequest {
  int32_t port;
  float duration, strength;
  bool operator==(const RumbleRequest&) const = default;
};

// Holds the state shared by the fakes and the tests. The planted values must be in place before a
// routine runs, since the expected numbers throughout depend on them.
class TimerObjectsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B47A0, 1000.0f);  // the clock's span
    PlantF32(0x1B4948, 10.0f);    // ticks per second
    PlantF32(0x1B83D0, 0.3f);     // the rise's share of the ticks
    PlantF32(0x1B5918, 0.75f);    // where the fall begins
    PlantF32(0x1B4A38, 1.5f);     // step factor
    PlantF32(0x1B4FE8, 0.5f);     // the shake cap
    PlantF32(0x1BA71C, 0.9f);     // the shake level above the cap
    PlantF32(0x1B4A0C, 0.5f);     // shake factor
    PlantF32(0x1B4A20, 2.0f);     // rumble factor
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B3D70, 1.0f);
    // The clock moves only when a test assigns to it. The reads are counted because one destructor
    // reads the clock without using the result.
    Fake<Cdecl, float()>(0x13FDDE, [this] {
      ++clockReads;
      return now;
    });
    // Freeing only records the address, so a test can go on using the block afterwards.
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { freed.push_back(block); });
    // The size check ties the allocation to the 32 bytes of a ramp, and the switch makes the
    // allocator return 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      EXPECT_EQ(size, 32u);
      return failAlloc ? 0u : AllocFilled(size);
    });
    Fake<Cdecl, void(int32_t, float, float)>(0x5DF65, [this](int32_t port, float d, float s) {
      rumbles.push_back({port, d, s});
    });
    // The port differs from the player number, so passing the player where the port belongs would
    // show: player 0 has port 2, player 1 port 3.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return player + 2; });
  }

  // Fills the three slot fields that decide whether Update rumbles a player; slots lie 184 bytes
  // apart.
  void Player(int32_t i, uint32_t hero, float health, uint32_t sessionObject) {
    const uint32_t slot = 0x44A820 + 184 * uint32_t(i);
    memory::Store32(slot + 0x6C, hero);
    memory::StoreF32(slot + 0x0C, health);
    memory::Store32(slot + 0x70, sessionObject);
  }
  // The list has room for six entries before the count that follows it at 0x2C2F8C.
  void PadPlayers(std::vector<int32_t> players) {
    for (size_t k = 0; k < players.size(); ++k) memory::Store32(0x2C2F74 + 4 * uint32_t(k), uint32_t(players[k]));
    memory::Store32(0x2C2F8C, uint32_t(players.size()));
  }
  RumbleRamp& Ramp(uint32_t r) { return memory::Ref<RumbleRamp>(r); }
  // The 0xCC fill makes a field that Init fails to set stand out. The extra parentheses around the
  // call keep the commas of its template arguments from splitting the macro's arguments.
  uint32_t Init(float duration, float peak, uint32_t shake) {
    const uint32_t r = Alloc(32);
    memory::FillGuest(r, 0xCC, 32);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, uint32_t)>(0x646C0, r, duration, peak, shake)), r);
    return r;
  }

  float now = 0.0f;
  int clockReads = 0;
  bool failAlloc = false;
  std::vector<uint32_t> freed;
  std::vector<RumbleRequest> rumbles;
};

TEST_F(TimerObjectsTest, ANamedTimerFormatsItsNameAndMeasuresFromItsStart) {
  const uint32_t timer = Alloc(140);
  memory::FillGuest(timer, 0xCC, 140);
  now = 10.5f;
  // The stack pointer must be back where it was after the call, which checks that the routine pops
  // its return address and nothing more.
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, int32_t)>(0x64598, timer, AllocString("load %s %d"),
                                                                         AllocString("cells"), 7)),
            timer);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(timer), 0x1BA710u);
  EXPECT_EQ(memory::ReadGuestCString(timer + 4, 132), "load cells 7");
  EXPECT_EQ(memory::LoadF32(timer + 0x88), 10.5f);
  now = 12.75f;
  EXPECT_DOUBLE_EQ((Call<Thiscall, double(uint32_t)>(0x645C9, timer)), 2.25);
  // The clock wrapped: the span less the start, plus the time since the wrap.
  struct Case {
    float start, now;
    double elapsed;
  };
  // In turn: 10 + 5 after a wrap, 994.5 + 5 for nearly a whole span, and equal times, which must
  // give 0 and not 1000.
  for (const Case& k : {Case{990.0f, 5.0f, 15.0}, Case{5.5f, 5.0f, 999.5}, Case{5.0f, 5.0f, 0.0}}) {
    memory::StoreF32(timer + 0x88, k.start);
    now = k.now;
    EXPECT_DOUBLE_EQ((Call<Thiscall, double(uint32_t)>(0x645C9, timer)), k.elapsed) << k.start;
  }
}

TEST_F(TimerObjectsTest, ANamedTimersNameIsCutAtItsLimit) {
  const uint32_t timer = Alloc(140);
  memory::FillGuest(timer, 0xCC, 140);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x64598, timer, AllocString("%s"),
                                                      AllocString(std::string(200, 'x')));
  // The 0xCC fill has no zero byte, so the string ends at 127 characters only because the
  // constructor writes the terminator there.
  EXPECT_EQ(memory::ReadGuestCString(timer + 4, 200), std::string(127, 'x'));
}

TEST_F(TimerObjectsTest, TheDestructorsRestoreTheirTablesAndFreeOnlyWhenAsked) {
  const uint32_t timer = Alloc(140), watch = Alloc(16);
  // A wrong table address beforehand shows that the destructor itself writes the right one.
  memory::Store32(timer, 0x12345678);
  Call<Thiscall, void(uint32_t)>(0x64679, timer);
  EXPECT_EQ(memory::Load32(timer), 0x1BA710u);
  EXPECT_EQ(clockReads, 1);
  // The same two objects serve both passes, first with the free bit clear and then with it set.
  for (uint32_t flags : {0u, 1u}) {
    freed.clear();
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x646A4, timer, flags)), timer);
    // The callee removes the flags argument from the stack under this convention, so the pointer
    // has to balance here too.
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{timer} : std::vector<uint32_t>{});
    freed.clear();
    // Spoiled again in each pass, so the check below proves that the deleting destructor runs the
    // plain one.
    memory::Store32(watch, 0x12345678);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x64687, watch, flags)), watch);
    EXPECT_EQ(memory::Load32(watch), 0x1BA718u);
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{watch} : std::vector<uint32_t>{});
  }
}

TEST_F(TimerObjectsTest, AStopwatchAddsUpItsRunningIntervals) {
  const uint32_t w = Alloc(16);
  memory::FillGuest(w, 0xCC, 16);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x6460C, w)), w);
  EXPECT_EQ(memory::Load32(w), 0x1BA718u);
  EXPECT_EQ(memory::LoadF32(w + 4), 0.0f);
  EXPECT_EQ(memory::LoadF32(w + 8), 0.0f);
  EXPECT_EQ(memory::Load8(w + 12), 0);
  now = 3.0f;
  Call<Thiscall, void(uint32_t)>(0x6462D, w);
  EXPECT_EQ(memory::Load8(w + 12), 1);
  now = 5.5f;
  // Read while running gives 5.5 - 3 = 2.5, and the stored sum must still be 0 afterwards.
  EXPECT_DOUBLE_EQ((Call<Thiscall, double(uint32_t)>(0x6465E, w)), 2.5);
  EXPECT_EQ(memory::LoadF32(w + 8), 0.0f);
  now = 7.0f;
  EXPECT_DOUBLE_EQ((Call<Thiscall, double(uint32_t)>(0x6463E, w)), 4.0);
  EXPECT_EQ(memory::Load8(w + 12), 0);
  now = 9.0f;
  // The clock has moved on by two seconds, but a stopped watch keeps its 4.0 through both calls.
  EXPECT_DOUBLE_EQ((Call<Thiscall, double(uint32_t)>(0x6463E, w)), 4.0);
  EXPECT_DOUBLE_EQ((Call<Thiscall, double(uint32_t)>(0x6465E, w)), 4.0);
  // A second start restarts the interval without adding the first part.
  now = 20.0f;
  Call<Thiscall, void(uint32_t)>(0x6462D, w);
  now = 21.0f;
  Call<Thiscall, void(uint32_t)>(0x6462D, w);
  now = 21.5f;
  // Only the half second since the start at 21 is added to the earlier 4.0; the second from 20 to
  // 21 is lost.
  EXPECT_DOUBLE_EQ((Call<Thiscall, double(uint32_t)>(0x6463E, w)), 4.5);
  EXPECT_EQ(memory::LoadF32(w + 8), 4.5f);
}

TEST_F(TimerObjectsTest, ARampSplitsItsTicksIntoRiseHoldAndFall) {
  struct Case {
    float duration;
    int32_t rise, fall;
    float step;
  };
  // Ticks: duration x 10; the rise ends at 0.3 of them, the fall starts at 0.75; the step is
  // peak x 1.5 / rise end. A rise of no whole tick lasts one.
  for (const Case& k : {Case{1.0f, 3, 7, 0.375f}, Case{0.99f, 2, 6, 0.5625f}, Case{0.3f, 1, 2, 1.125f},
                        Case{0.2f, 1, 1, 1.125f}}) {
    // For 0.99 seconds, 9.9 ticks become 9, the rise 2.7 becomes 2 and the fall 6.75 becomes 6, so
    // the step is 1.125 / 2 = 0.5625. The shake argument 5 must be kept as given, not reduced to
    // 1.
    const uint32_t r = Init(k.duration, 0.75f, 5);
    EXPECT_EQ(Ramp(r).shake, 5u);
    EXPECT_EQ(Ramp(r).duration, k.duration);
    EXPECT_EQ(Ramp(r).peak, 0.75f);
    EXPECT_EQ(Ramp(r).current, 0.0f);
    EXPECT_EQ(Ramp(r).counter, 0);
    EXPECT_EQ(Ramp(r).riseEnd, k.rise) << k.duration;
    EXPECT_EQ(Ramp(r).fallStart, k.fall) << k.duration;
    EXPECT_FLOAT_EQ(Ramp(r).step, k.step) << k.duration;
  }
}

TEST_F(TimerObjectsTest, ARampRisesHoldsAndFallsOverItsTicks) {
  Player(0, 0x7000, 50.0f, 0);
  Player(1, 0x7100, 50.0f, 0x7200);  // run by the game: no rumble
  PadPlayers({0, 1});
  memory::StoreF32(0x2C2FB4, 0.2f);
  const uint32_t r = Init(1.0f, 0.75f, 1);
  std::vector<uint32_t> results;
  std::vector<float> shakes;
  // One second at 10 ticks a second is ten updates, the last of which reports the end.
  for (int tick = 0; tick < 10; ++tick) {
    results.push_back(Call<Thiscall, uint32_t(uint32_t)>(0x64733, r));
    shakes.push_back(memory::LoadF32(0x2C2FB4));
  }
  std::vector<float> strengths;
  for (const RumbleRequest& q : rumbles) {
    // Port 2 on each request means that player 1, whose port would be 3, was left out.
    EXPECT_EQ(q.port, 2);
    EXPECT_EQ(q.duration, 1.0f);
    strengths.push_back(q.strength);
  }
  // Strengths are twice the ramp's value. It climbs by 0.375 to the peak at tick 3, stays through
  // tick 7, then falls by 0.375 a tick; the tenth request is made before the end is reported.
  EXPECT_EQ(strengths, (std::vector<float>{0.0f, 0.75f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 0.75f, 0.0f, -0.75f}));
  EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu}));
  EXPECT_EQ(Ramp(r).step, -0.375f);
  // The shake follows a larger value: half of it up to the cap, the fixed level above it.
  EXPECT_EQ(shakes[0], 0.2f);
  // At tick 2 the value 0.375 exceeds the level 0.2, and half of it is stored.
  EXPECT_EQ(shakes[1], 0.1875f);
  EXPECT_EQ(shakes[2], 0.9f);
  // The peak of 0.75 is below the 0.9 stored at tick 3, so no later tick writes the level again.
  EXPECT_EQ(shakes[9], 0.9f);
}

TEST_F(TimerObjectsTest, AValueAtTheShakeCapIsStillScaled) {
  // Replaces the fixture's cap with one equal to the peak used below, so the third tick compares
  // equal values.
  PlantF32(0x1B4FE8, 0.75f);
  // With no pad players the loop does nothing, yet the shake level is still fed.
  PadPlayers({});
  memory::StoreF32(0x2C2FB4, 0.0f);
  const uint32_t r = Init(1.0f, 0.75f, 1);
  for (int tick = 0; tick < 3; ++tick) Call<Thiscall, uint32_t(uint32_t)>(0x64733, r);
  EXPECT_EQ(memory::LoadF32(0x2C2FB4), 0.375f);  // 0.75 x 0.5, not the level above the cap
}

TEST_F(TimerObjectsTest, OnlyPadPlayersWithALivingHeroOfTheirOwnAreRumbled) {
  struct Case {
    uint32_t hero;
    float health;
    uint32_t sessionObject;
    bool rumbled;
  };
  // Each case after the first changes one condition: no hero, health of zero, negative health,
  // barely positive health, and a session object set.
  for (const Case& k : {Case{0x7000, 50.0f, 0, true}, Case{0, 50.0f, 0, false}, Case{0x7000, 0.0f, 0, false},
                        Case{0x7000, -1.0f, 0, false}, Case{0x7000, 0.01f, 0, true},
                        Case{0x7000, 50.0f, 0x7200, false}}) {
    rumbles.clear();
    Player(1, k.hero, k.health, k.sessionObject);
    PadPlayers({1});
    const uint32_t r = Init(1.0f, 0.75f, 0);
    // One update is enough, since a request is made on the first tick even though its strength is
    // 0.
    Call<Thiscall, uint32_t(uint32_t)>(0x64733, r);
    EXPECT_EQ(rumbles.size(), k.rumbled ? 1u : 0u) << k.hero << " " << k.health << " " << k.sessionObject;
    if (k.rumbled) EXPECT_EQ(rumbles[0].port, 3);
  }
}

TEST_F(TimerObjectsTest, AnOverlayHoldsTheRampWhereItIs) {
  Player(0, 0x7000, 50.0f, 0);
  PadPlayers({0});
  memory::StoreF32(0x2C2FB4, 0.0f);
  // A tenth of a second is one tick. The rise is lengthened to 1 while the fall start is 0, so the
  // ramp has no hold.
  const uint32_t r = Init(0.1f, 0.75f, 1);
  // Installed by hand, because UpdateRumbleRamp finds its ramp through this global.
  memory::Store32(0x3F9120, r);
  memory::Store32(0x2C44EC, 1);
  for (int k = 0; k < 3; ++k) Call<Cdecl, void()>(0x64896);
  EXPECT_EQ(memory::Load32(0x3F9120), r);
  EXPECT_EQ(Ramp(r).counter, 0);
  EXPECT_TRUE(rumbles.empty());
  EXPECT_TRUE(freed.empty());
  // Without the overlay the one-tick ramp ends at its first update and is freed.
  memory::Store32(0x2C44EC, 0);
  Call<Cdecl, void()>(0x64896);
  EXPECT_EQ(rumbles.size(), 1u);
  EXPECT_EQ(freed, std::vector<uint32_t>{r});
  EXPECT_EQ(memory::Load32(0x3F9120), 0u);
  // With the global cleared, a further update neither rumbles nor touches the freed block.
  Call<Cdecl, void()>(0x64896);
  EXPECT_EQ(rumbles.size(), 1u);
}

TEST_F(TimerObjectsTest, StartingARampReplacesTheRunningOneWithoutALastUpdate) {
  Player(0, 0x7000, 50.0f, 0);
  PadPlayers({0});
  // With none running nothing is freed.
  EXPECT_EQ((Call<Cdecl, uint8_t(float, float, uint32_t)>(0x64844, 1.0f, 0.5f, 0)), 1);
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ(Ramp(memory::Load32(0x3F9120)).peak, 0.5f);
  // A bare block stands in for the running ramp; replacing it frees it without reading its fields.
  const uint32_t old = Alloc(32);
  memory::Store32(0x3F9120, old);
  EXPECT_EQ((Call<Cdecl, uint8_t(float, float, uint32_t)>(0x64844, 1.0f, 0.75f, 1)), 1);
  const uint32_t ramp = memory::Load32(0x3F9120);
  EXPECT_EQ(freed, std::vector<uint32_t>{old});
  EXPECT_NE(ramp, old);
  EXPECT_EQ(Ramp(ramp).peak, 0.75f);
  EXPECT_EQ(Ramp(ramp).riseEnd, 3);
  EXPECT_EQ(Ramp(ramp).shake, 1u);
  // Starting only prepares the ramp; the first request waits for an update.
  EXPECT_TRUE(rumbles.empty());
  failAlloc = true;
  EXPECT_EQ((Call<Cdecl, uint8_t(float, float, uint32_t)>(0x64844, 1.0f, 0.75f, 1)), 0);
  // The running ramp is given up even though no new one could be allocated, and the global ends at
  // 0.
  EXPECT_EQ(freed, (std::vector<uint32_t>{old, ramp}));
  EXPECT_EQ(memory::Load32(0x3F9120), 0u);
}

}  // namespace
}  // namespace session

namespace session {
namespace {

TEST_F(TimerObjectsTest, ReleasingTheRampFreesItOnceAndLeavesNoneRunning) {
  const uint32_t ramp = Alloc(32);
  memory::Store32(0x3F9120, ramp);
  Call<Cdecl, void()>(0x648BE);
  EXPECT_EQ(freed, std::vector<uint32_t>{ramp});
  EXPECT_EQ(memory::Load32(0x3F9120), 0u);
  Call<Cdecl, void()>(0x648BE);
  // The second call finds the global at 0, so the list still holds a single entry.
  EXPECT_EQ(freed, std::vector<uint32_t>{ramp});
}

}  // namespace
}  // namespace session
