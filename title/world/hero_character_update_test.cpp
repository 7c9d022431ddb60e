/*
 * Drives the hit handler and the per-step update through their guest addresses, on objects built
 * in guest memory. Each fixture plants the image constants and replaces the guest routines that
 * the code calls with fakes, which log their arguments as text or return prepared values. A test
 * sets fields at raw byte offsets, runs one hit or step, and compares the fields and the log. The
 * log is cleared before each run, so the counts belong to that run alone.
 */
#include <cmath>
#include <deque>

#include "title/core/object_system.h"
#include "title/state/frame.h"
#include "title/session/player_roster.h"
#include "title/state/session.h"
#include "title/world/hero_character_base.h"
#include "title/world/object_handles.h"
#include "title/world/test_hero_character.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::HeroTest;
using world_testing::Hex;
using world_testing::Num;

// Fixture for the hit handler. Random results come from two queues, so a test can state exactly
// which numbers a hit draws and check how many it took.
class HeroHitTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    // The factor of one half sets the height of hit effects and the midpoint of the burst.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B3D48, 2.0f);   // smallest damage with a hit effect
    PlantF32(0x1B4A94, 30.0f);  // alert radius
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1B4FD4, 2.0f);
    PlantF32(0x1B8578, 6.0f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B7F50, 0.25f);
    // Two players keep the single-player alert out of the log; tests that want it set the count to
    // 1.
    state::PlayerCount = 2;
    state::GameTick = 0x4321;
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      Log("random " + Hex(o));
      // An empty queue yields 1, which is odd and not divisible by 3, so a hit without prepared
      // draws does not cause a hurt reaction by chance.
      const int32_t v = draws.empty() ? 1 : draws.front();
      if (!draws.empty()) draws.pop_front();
      return v;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) { return uint32_t(HandleTarget(h) != o); });
    // A full turn is 65536 units, so a quarter turn comes back as 16384, or 0x4000.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      return int64_t(std::lround(std::atan2(double(y), double(x)) * 65536.0 / 6.283185307179586));
    });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
        0x41365, [this](int32_t k, float x, float y, float z, float a, float b, float d) {
          Log("effect " + std::to_string(k) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(a) + Num(b) + Num(d));
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float, float, float, int32_t, float, float, uint32_t)>(
        0x3F62C, [this](uint32_t o, uint32_t m, uint32_t p, float x, float y, float z, int32_t h, float s, float r,
                        uint32_t f) {
          Log("arc " + Hex(o) + " " + Hex(m) + " " + Hex(p) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
              Hex(uint32_t(h)) + " " + Num(s) + " " + Num(r) + " " + Hex(f));
        });
    Fake<Cdecl, void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t)>(
        0x3C4EE, [this](float x, float y, float z, int16_t a, float r, int16_t k, uint8_t b, int32_t d) {
          Log("ring " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint16_t(a)) + " " + Num(r) + " " +
              std::to_string(k) + " " + std::to_string(b) + std::to_string(d));
        });
    Fake<Cdecl, double()>(0xD9E5F, [this] {
      // The default of 0.5 becomes 0.5 x 2 - 1 = 0 on each axis. That point passes the unit-sphere
      // test at once, so a break without prepared floats ends its rejection loop and puts the
      // effects at the object itself.
      const double v = floats.empty() ? 0.5 : floats.front();
      if (!floats.empty()) floats.pop_front();
      return v;
    });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t n) {
          Log("query " + Num(x0) + " " + Num(y0) + " " + Num(z0) + " " + Num(x1) + " " + Num(y1) + " " + Num(z1) + " " +
              std::to_string(n));
          // An empty, zero-terminated result list: the alert's query shows in the log, but nobody
          // is notified.
          memory::Store32(out, 0);
          return out;
        });
  }
  // Builds a hit record: the attacker's handle at 4, damage at 8, kind bits at 16. The handle is
  // zeroed before linking, because with no attacker it must read as empty.
  uint32_t Record(float damage, uint32_t kinds, uint32_t attacker = 0) {
    const uint32_t r = Alloc(20);
    memory::Store32(r, 0);
    memory::Store32(r + 4, 0);
    memory::StoreF32(r + 8, damage);
    memory::Store32(r + 16, kinds);
    if (attacker) Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, r + 4, attacker + 32, attacker);
    return r;
  }
  uint32_t Hero(float health, uint32_t flags = 0) {
    const uint32_t o = MakeHero(10, 20, 30, health);
    memory::Store32(o + 464, flags);
    // Marker values for the last-hit step and the hit word. An ignored hit must leave 0x77 and
    // 0x4000 in place, while an accepted one overwrites both.
    memory::Store32(o + 528, 0x77);
    memory::Store16(o + 584, 0x4000);
    return o;
  }
  // Clears the log first, so calls made while setting up do not count, and checks that the handler
  // leaves the guest stack pointer where it was.
  void Hit(uint32_t self, uint32_t record) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xE07FC, self, record);
    EXPECT_EQ(c.esp, kStackTop);
  }
  std::deque<int32_t> draws;
  std::deque<double> floats;
};

// A hit of exactly the remaining health leaves 0: dead (0x2800200, mode 20), no hurt reaction.
TEST_F(HeroHitTest, AHitOfExactlyTheRemainingHealthKills) {
  const uint32_t self = Hero(40.0f);
  // The extra bits 0x90010 must survive: 0x90010 | 0x2800200 = 0x2890210.
  Game(self).stateMaskLow = 0x90010;
  // The kind is one that always hurts, so the missing hurt request comes from the death and not
  // from a draw.
  Hit(self, Record(40.0f, 0x20000));
  EXPECT_EQ(memory::LoadF32(self + 480), 0.0f);
  EXPECT_EQ(memory::Load32(self + 528), 0x4321u);
  EXPECT_EQ(memory::Load16(self + 584), 0x7FFF);
  // The flash bit 0x400000 is absent, as it belongs to hits that the object survives.
  EXPECT_EQ(Game(self).stateMaskLow, 0x2890210u);
  EXPECT_EQ(Matching("mode"), (std::vector<std::string>{"mode " + Hex(self) + " 20"}));
  EXPECT_EQ(Count("random"), 0);
  // A dead object takes no further hits.
  Hit(self, Record(5.0f, 0x20000));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::LoadF32(self + 480), 0.0f);
}

// Invulnerable or passive objects ignore hits: health, attacker and hit time stay.
TEST_F(HeroHitTest, InvulnerableAndPassiveObjectsIgnoreHits) {
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const uint32_t self = Hero(50.0f);
    // Bit 0 is the protecting one in both fields. The values 0x3 and 0x9 carry a further bit, to
    // show that the test is by mask and not by equality.
    if (k == 0) memory::Store32(self + 468, 0x3);
    if (k == 1) memory::Store8(self + 513, 0x9);
    const uint32_t attacker = MakeCandidate(1, 2, 3);
    // This hit would otherwise draw an effect, a hurt reaction and an attacker link, so an empty
    // log proves that the handler left at its first test.
    Hit(self, Record(20.0f, 0x20007, attacker));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(memory::LoadF32(self + 480), 50.0f);
    EXPECT_EQ(memory::Load32(self + 516), 0u);
    EXPECT_EQ(memory::Load32(self + 528), 0x77u);
    EXPECT_EQ(memory::Load16(self + 584), 0x4000);
  }
  // Status bit 1 alone does not protect.
  const uint32_t self = Hero(50.0f);
  memory::Store32(self + 468, 0x2);
  Hit(self, Record(20.0f, 0));
  EXPECT_EQ(memory::LoadF32(self + 480), 30.0f);
}

// The component list's slot 8 decides the record; the attacker's direction and handle; in
// single-player mode the hit alerts everything around the object.
TEST_F(HeroHitTest, RecordAttackerAndAlert) {
  const uint32_t self = Hero(50.0f);
  const uint32_t attacker = MakeCandidate(10, 0, 0), other = MakeCandidate(0, 20, 0);
  // The record that the component fake hands back. It differs from the given one in damage and
  // attacker, so the results show which of the two was used.
  hitRecord = Record(12.5f, 0, attacker);
  // Damage of 99 would kill the object; the 37.5 health left below shows that these numbers were
  // not applied.
  const uint32_t given = Record(99.0f, 0, other);
  Hit(self, given);
  EXPECT_EQ(calls.front(), "components.hit " + Hex(self) + " " + Hex(given));
  EXPECT_EQ(memory::LoadF32(self + 480), 37.5f);
  EXPECT_EQ(HandleTarget(self + 516), attacker);
  EXPECT_EQ(memory::Load16(self + 514), 0x4000);  // 0x4000 - atan2(0, 20)
  // With two players no alert goes out.
  EXPECT_EQ(Count("query"), 0);
  hitRecord = Record(1.0f, 0, other);
  state::PlayerCount = 1;
  Hit(self, given);
  EXPECT_EQ(HandleTarget(self + 516), other);
  EXPECT_EQ(memory::Load16(self + 514), 0x0000);  // 0x4000 - atan2(10, 0)
  // The alert box is the object's position plus and minus the radius of 30: x from 10 - 30 = -20
  // to 40, y from -10 to 50, z from 0 to 60.
  EXPECT_EQ(Matching("query"), (std::vector<std::string>{"query -20 -10 0 40 50 60 128"}));
  // No attacker: the handle keeps the last one.
  hitRecord = Record(1.0f, 0);
  Hit(self, given);
  EXPECT_EQ(HandleTarget(self + 516), other);
}

// Each row fixes the kind bits, the player count and the queued draws, and checks both the
// reaction and how many numbers were drawn. The drawn count matters, because an extra or missing
// draw would shift the later results of the object's generator.
TEST_F(HeroHitTest, HurtReactions) {
  struct Case {
    const char* what;
    uint32_t flags, kinds;
    int32_t players;
    int16_t mode;
    std::vector<int32_t> draws;
    int drawn;
    bool hurt;
  } cases[] = {
      {"always-hurt kind", 0, 0x20000, 2, 0, {}, 0, true},
      {"kind bit 24", 0, 0x1000000, 2, 0, {}, 0, true},
      {"draw mod 3 is 0", 0, 0, 2, 0, {3}, 1, true},
      {"draw mod 3 is 1", 0, 0, 2, 0, {4}, 1, false},
      {"no-hurt kind", 0, 0x220000, 2, 0, {}, 0, false},
      {"already hurt", 0, 0x20000, 2, 18, {}, 0, false},
      {"health shown, two players", 1, 0x20000, 2, 0, {}, 0, false},
      {"health shown, even draw", 1, 0x20000, 1, 0, {2}, 1, false},
      {"health shown, odd draw", 1, 0x80000, 1, 0, {5}, 1, true},
      {"health shown, odd then mod 3", 1, 0, 1, 0, {7, 6}, 2, true},
      {"health shown, odd then not", 1, 0, 1, 0, {7, 5}, 2, false},
  };
  // The damage of 1 lies below the effect threshold of 2, so these hits produce no effect calls.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    state::PlayerCount = k.players;
    // Flag bit 0 marks an object that shows its health; such rows need an odd first draw. In the
    // row with 7 and 6, 7 is odd and 6 divides by 3, so it reacts; with 7 and 5 the second draw
    // fails.
    const uint32_t self = Hero(50.0f, k.flags);
    // Mode 18 is the hurt mode. An object already in it is not asked for it again, and no number
    // is drawn.
    memory::Store16(self + 428, uint16_t(k.mode));
    draws.assign(k.draws.begin(), k.draws.end());
    Hit(self, Record(1.0f, k.kinds));
    EXPECT_EQ(Count("random"), k.drawn);
    EXPECT_EQ(Matching("mode"), k.hurt ? std::vector<std::string>{"mode " + Hex(self) + " 18"} : std::vector<std::string>{});
    // The flash is set in each row, including those without a reaction: 0x10000 | 0x400000 =
    // 0x410000.
    EXPECT_EQ(Game(self).stateMaskLow, 0x410000u);
  }
  // A hit of no damage leaves no flash and no reaction.
  const uint32_t self = Hero(50.0f);
  // The kind would always hurt, so only the zero damage can be what stops the reaction.
  Hit(self, Record(0.0f, 0x20000));
  EXPECT_EQ(Game(self).stateMaskLow, 0x10000u);
  EXPECT_EQ(Count("mode"), 0);
}

// The first rows set several flags at once to pin down the priority, and each following row drops
// the winner: 11, then 2, 3, 9 and 1. The remaining rows expect no effect, because of level 0, the
// pause byte, no flag, a kind outside the low three bits, or damage of exactly 2.
TEST_F(HeroHitTest, HitEffectsByFlag) {
  struct Case {
    uint32_t flags, kinds;
    float damage;
    int32_t level;
    uint8_t pause;
    int kind;
  } cases[] = {
      {0x80 | 0x100 | 0x20, 1, 3.0f, 1, 0, 11}, {0x100 | 0x20 | 0x10, 2, 3.0f, 1, 0, 2}, {0x20 | 0x10, 4, 3.0f, 1, 0, 3},
      {0x10 | 0x400, 7, 3.0f, 1, 0, 9},          {0x400, 1, 3.0f, 1, 0, 1},              {0x400, 1, 3.0f, 0, 0, 0},
      {0x400, 1, 3.0f, 1, 1, 0},                 {0, 1, 3.0f, 1, 0, 0},                  {0x80, 8, 3.0f, 1, 0, 0},
      {0x80, 1, 2.0f, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(Hex(k.flags) + " " + Hex(k.kinds));
    memory::Store32(0x2AFD4C, uint32_t(k.level));
    state::PauseByte = k.pause;
    const uint32_t self = Hero(50.0f, k.flags);
    // Half of the height 3 is added to z 30, hence 31.5 in the expected text. The trailing 000 is
    // the three zero arguments logged without spaces.
    Obj(self).height = 3.0f;
    Hit(self, Record(k.damage, k.kinds));
    EXPECT_EQ(Matching("effect"),
              k.kind ? std::vector<std::string>{"effect " + std::to_string(k.kind) + " 10 20 31.5 000"}
                     : std::vector<std::string>{});
  }
}

// Flag bit 9: the hit sound, then 50 particles between two model nodes whose velocity drifts
// by the scattered unit point each time.
TEST_F(HeroHitTest, HitBurstSoundAndDriftingParticles) {
  PlantString(0x1B8E04, "hero_hit");
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t l) {
    Log("item " + Hex(p) + " " + memory::ReadGuestCString(i, 32) + " " + std::to_string(l));
    // A recognisable address that must turn up again in the sound call, which links the two steps.
    return 0x3E000u;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
    Log("sound " + Hex(s) + " " + Hex(e) + " " + Num(v));
    return 0;
  });
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [this](uint32_t m, float x, float y, float z, int32_t h, uint32_t pose, int32_t node, uint32_t out,
                      uint32_t dir, float s) {
        Log("node " + Hex(m) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(h)) + " " + Hex(pose) +
            " " + std::to_string(node) + " " + Hex(dir) + " " + Num(s));
        // Node 0 lies at (1, 2, 3) and node 1 at (11, 12, 13), so the particles must start at the
        // midpoint (6, 7, 8).
        memory::Ref<math::Vec3f>(out) = {float(node * 10 + 1), float(node * 10 + 2), float(node * 10 + 3)};
      });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A0A8, [](uint32_t, uint32_t out) {
    // A constant point makes the drift exact: with a scatter of 2, each particle adds (1, -0.5,
    // 0.25) to the velocity.
    memory::Ref<math::Vec3f>(out) = {0.5f, -0.25f, 0.125f};
  });
  std::vector<std::vector<float>> emitted;
  // The numbers are copied out during the call, because the burst reuses the same guest buffers
  // for all its particles and the pointers would later show only the last velocity.
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
    const math::Vec3f& b = memory::Ref<math::Vec3f>(v);
    emitted.push_back({float(def), a.x, a.y, a.z, b.x, b.y, b.z, age});
  });
  // Bit 5 alone would give effect 3. The burst comes earlier in the order and returns, so no
  // composite effect may appear.
  const uint32_t self = Hero(50.0f, 0x200 | 0x20);
  PartOf(self).model = 0x3F000;
  Obj(self).scale = 1.5f;
  // Heading 0 points along x, which gives the starting velocity (4, 0, 4) before the first drift.
  memory::Store16(self + 4, 0);
  Hit(self, Record(3.0f, 1));
  EXPECT_EQ(Matching("item"), (std::vector<std::string>{"item 1B47DC hero_hit 1"}));
  EXPECT_EQ(Matching("sound"), (std::vector<std::string>{"sound 3E000 " + Hex(self) + " 1"}));
  EXPECT_EQ(Matching("node"), (std::vector<std::string>{"node 3F000 10 20 30 0 " + Hex(self + 164) + " 0 0 1.5",
                                                        "node 3F000 10 20 30 0 " + Hex(self + 164) + " 1 0 1.5"}));
  EXPECT_EQ(Count("effect"), 0);
  ASSERT_EQ(emitted.size(), 50u);
  EXPECT_EQ(emitted[0], (std::vector<float>{float(0x44F900), 6, 7, 8, 5, -0.5f, 4.25f, 0}));
  // The fiftieth particle has drifted 50 times: 4 + 50 = 54, 0 - 25 = -25 and 4 + 12.5 = 16.5.
  EXPECT_EQ(emitted[49], (std::vector<float>{float(0x44F900), 6, 7, 8, 54, -25, 16.5f, 0}));
}

// A break needs a break flag on the object, kind bit 10 and one of the kind bits 16 to 20, and
// neither shown health nor the no-break flag. Each failing row takes away one of these or, for
// flag bit 10, the allowed effects.
TEST_F(HeroHitTest, KillingHitsBreakOrSpawnTheDeathArc) {
  struct Case {
    const char* what;
    uint32_t flags, kinds;
    int32_t level;
    uint8_t pause;
    bool breaks;
  } cases[] = {
      {"bit 5", 0x20, 0x10400, 1, 0, true},
      {"bit 4", 0x10, 0x100400, 0, 0, true},
      {"bit 10 with effects", 0x400, 0x20400, 1, 0, true},
      {"bit 10, level 0", 0x400, 0x20400, 0, 0, false},
      {"bit 10, paused", 0x400, 0x20400, 1, 1, false},
      {"health shown", 0x21, 0x10400, 1, 0, false},
      {"no break flag", 0x40020, 0x10400, 1, 0, false},
      {"no kind bit 10", 0x20, 0x10000, 1, 0, false},
      {"no kind 16..20", 0x20, 0x200400, 1, 0, false},
      {"no effect flags", 0x0, 0x10400, 1, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    memory::Store32(0x2AFD4C, uint32_t(k.level));
    state::PauseByte = k.pause;
    // Health 5 against damage 6 ends at -1, so these rows also cover a death below zero.
    const uint32_t self = Hero(5.0f, k.flags);
    Hit(self, Record(6.0f, k.kinds));
    // The dead bits give 0x10000 | 0x2800200 = 0x2810200 in each row; a break adds 0x4200000,
    // which makes 0x6A10200.
    EXPECT_EQ(Game(self).stateMaskLow, k.breaks ? 0x6A10200u : 0x2810200u);
    EXPECT_EQ(memory::Load32(self + 464), k.flags | (k.breaks ? 0x40000000u : 0u));
    EXPECT_EQ(Matching("mode"), (std::vector<std::string>{"mode " + Hex(self) + " 20"}));
    // The bit 4 row breaks at effect level 0: the state and the broken flag change, but there is
    // no ring.
    EXPECT_EQ(Count("ring"), k.breaks && k.level > 0 ? 1 : 0);
  }

  // A death-arc kind with a model spawns the arc instead of breaking.
  const uint32_t self = Hero(5.0f, 0x20);
  PartOf(self).model = 0x3F000;
  Obj(self).scale = 1.5f;
  reach[self] = 2.5f;
  memory::Store16(self + 4, 0x1234);
  memory::Store32(0x2AFD4C, 1);
  state::PauseByte = 0;
  // The kinds hold the arc bit and all that a break needs, so the result shows that the arc is
  // tested first.
  Hit(self, Record(6.0f, 0x10408));
  EXPECT_EQ(Matching("arc"), (std::vector<std::string>{"arc " + Hex(self) + " 3F000 " + Hex(self + 164) +
                                                       " 10 20 30 1234 1.5 2.5 0"}));
  EXPECT_EQ(Count("ring"), 0);
  EXPECT_EQ(Game(self).stateMaskLow, 0x2810200u);
  // Without a model the same hit breaks.
  const uint32_t bare = Hero(5.0f, 0x20);
  Hit(bare, Record(6.0f, 0x10408));
  EXPECT_EQ(Count("arc"), 0);
  EXPECT_EQ(Count("ring"), 1);
}

// The break jumps the object seed two steps at once for the ring, then draws each of three
// offsets in the unit sphere by rejection.
TEST_F(HeroHitTest, BreakEffectsDrawFromTheSeedAndTheObjectFloats) {
  memory::Store32(0x2AFD4C, 2);
  state::PauseByte = 0;
  // Each pass starts from its own seed and refills the float queue, so the two breaks are
  // independent.
  for (uint32_t seed : {0x12345678u, 0x9ABCDEF1u}) {
    SCOPED_TRACE(Hex(seed));
    core::ObjectSeedState = seed;
    const uint32_t stepped = seed * 389569705u + 1196435762u;
    // Confirms the combined constants: one multiplication and one addition equal two single steps
    // of the generator, modulo 2^32.
    EXPECT_EQ(stepped, (seed * 1664525u + 1013904223u) * 1664525u + 1013904223u);
    const uint32_t r = stepped >> 16;
    // Four triples for three offsets, each value mapped by 2v - 1. The first becomes (1, 1, 1) and
    // is refused; then come (0.5, 0, 0), (-1, 0, 0) with a length of exactly 1, and (0, -0.5,
    // 0.5).
    floats = {1.0, 1.0, 1.0, 0.75, 0.5, 0.5, 0.0, 0.5, 0.5, 0.5, 0.25, 0.75};
    const uint32_t self = Hero(5.0f, 0x20);
    Hit(self, Record(6.0f, 0x10400));
    EXPECT_EQ(core::ObjectSeedState, stepped);
    EXPECT_EQ(Matching("ring"), (std::vector<std::string>{"ring 10 20 30 " + Hex(r & 0xFFFF) + " 6 " +
                                                          std::to_string((r & 1) | 4) + " 00"}));
    // The offsets are scaled by 4 and z is lifted by 0.25: 10 + 2 = 12, 10 - 4 = 6, and for the
    // third y 20 - 2 = 18 and z 30 + 2 + 0.25 = 32.25.
    EXPECT_EQ(Matching("effect"), (std::vector<std::string>{"effect 3 12 20 30.25 000", "effect 3 6 20 30.25 000",
                                                            "effect 3 10 18 32.25 000"}));
    // All twelve floats are used up, so the refused triple cost one redraw and no further draws
    // followed.
    EXPECT_TRUE(floats.empty());
  }
  // Flag bit 4: ring kind (R & 1) + 7 and effects of kind 9; neither bit: (R & 1) + 1 and 1.
  core::ObjectSeedState = 0x12345678u;
  const uint32_t r = (0x12345678u * 389569705u + 1196435762u) >> 16;
  // With the queue empty, each offset is zero and accepted at once; only the kinds matter from
  // here on.
  floats.clear();
  const uint32_t self = Hero(5.0f, 0x10);
  Hit(self, Record(6.0f, 0x10400));
  EXPECT_EQ(Matching("ring").at(0), "ring 10 20 30 " + Hex(r & 0xFFFF) + " 6 " + std::to_string((r & 1) + 7) + " 00");
  EXPECT_EQ(Count("effect 9"), 3);
  const uint32_t plain = Hero(5.0f, 0x400);
  core::ObjectSeedState = 0x9ABCDEF1u;
  const uint32_t r2 = (0x9ABCDEF1u * 389569705u + 1196435762u) >> 16;
  Hit(plain, Record(6.0f, 0x10400));
  EXPECT_EQ(Matching("ring").at(0), "ring 10 20 30 " + Hex(r2 & 0xFFFF) + " 6 " + std::to_string((r2 & 1) + 1) + " 00");
  EXPECT_EQ(Count("effect 1"), 3);
}

// Fixture for the update step. The time factor is 1 and no player is connected unless a test
// changes it, so a plain object ticks its clock each step and logs little else than its colour
// fade.
class HeroUpdateTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    PlantF32(0x1B4948, 10.0f);  // clock period factor
    PlantF32(0x1B4990, 0.5f);   // clock threshold
    PlantF32(0x1B83D4, 3.0f);   // waypoint reach
    PlantF32(0x1B4798, 50.0f);  // player-near radius
    // The time scales of marked and unmarked objects differ, so the logged number shows which of
    // the two was chosen.
    PlantF32(0x1C3998, 0.25f);
    PlantF32(0x1C3994, 0.75f);
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0xCF5D6, [this](uint32_t p, int32_t a, int32_t b, int32_t d, int32_t e) {
          Log("colourA " + Hex(p) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d) + std::to_string(e));
        });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0xCF65C, [this](uint32_t p, int32_t a, int32_t b, int32_t d, int32_t e) {
          Log("colourB " + Hex(p) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d) + std::to_string(e));
        });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t, uint32_t key, int32_t) {
      // Answers only to the waypoint path key. While the path is 0, the object counts as having no
      // path.
      return key == 0x1C399C ? path : 0u;
    });
    state::GameTick = 3;
    session::ConnectedPlayerCount = 0;
  }
  uint32_t Hero(uint32_t flags = 0) {
    const uint32_t o = MakeHero(10, 20, 30, 60.0f);
    memory::Store32(o + 464, flags);
    // A time factor of 1 or more makes the clock tick on each step, whatever GameTick is.
    Mem(Obj(o).components).componentFloat = 1.0f;
    return o;
  }
  // One update step with a fresh log. The routine must return 0 and restore the guest stack
  // pointer.
  void Step(uint32_t self) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xE0363, self)), 0u);
    EXPECT_EQ(c.esp, kStackTop);
  }
  uint32_t path = 0;
};

TEST_F(HeroUpdateTest, ColoursCountdownHeightAndRetiring) {
  const uint32_t self = Hero();
  // A wrong height reference that the step has to replace with the object's z of 30.
  memory::StoreF32(self + 96, -1.0f);
  memory::Store16(self + 540, 2);
  Step(self);
  const std::string part = Hex(Obj(self).part);
  EXPECT_EQ(calls, (std::vector<std::string>{"colourA " + part + " -2-2-2-2", "colourB " + part + " -2-2-2-2"}));
  EXPECT_EQ(memory::Load16(self + 540), 1);
  EXPECT_EQ(memory::LoadF32(self + 96), 30.0f);
  // Two more steps from a countdown of 1: the first reaches 0 and the second must stay there and
  // not wrap.
  Step(self);
  Step(self);
  EXPECT_EQ(memory::Load16(self + 540), 0);

  // Only the first row meets all three conditions; each of the others breaks one: still active,
  // not in mode 20, or without flag bit 15.
  struct Case {
    uint32_t flags, low;
    int16_t mode;
    bool retired;
  } cases[] = {{0x8000, 0x10000, 20, true}, {0x8000, 0x10010, 20, false}, {0x8000, 0x10000, 18, false},
               {0x0, 0x10000, 20, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(Hex(k.low) + " " + std::to_string(k.mode));
    const uint32_t o = Hero(k.flags);
    Game(o).stateMaskLow = k.low;
    memory::Store16(o + 428, uint16_t(k.mode));
    Step(o);
    EXPECT_EQ(Count("retire " + Hex(o)), k.retired ? 1 : 0);
    EXPECT_EQ(Game(o).stateMaskLow, k.low | (k.retired ? 0x4200000u : 0u));
  }
}

// The local clock follows the time factor f with p1 = trunc((1 - f) x 10), p2 = trunc(f x 10).
TEST_F(HeroUpdateTest, LocalClockTicksByTheTimeFactor) {
  struct Case {
    float f;
    int32_t tick;
    bool ticks;
  } cases[] = {
      {0.0f, 4, false},  {-1.0f, 4, false}, {1.0f, 7, true},     {2.0f, 7, true},
      {0.75f, 3, true},  {0.75f, 4, false}, {0.75f, 14, true},   // p1 2 (f above 0.5), p2 7
      {0.25f, 3, false}, {0.25f, 4, true},  {0.25f, 7, false},   // p1 7 unused below 0.5, p2 2
      {0.5f, 4, true},   {0.5f, 5, true},   {0.5f, 10, true},    // p1 5, p2 5
      {0.05f, 10, false},                                        // p2 0
  };
  // At 0.5 both periods are 5 and complement each other: step 4 ticks because 4 % 5 is not 0, and
  // step 5 because it is. At 0.05 the second period truncates to 0, so step 10 must neither tick
  // nor divide by zero.
  for (const Case& k : cases) {
    SCOPED_TRACE(Num(k.f) + " " + std::to_string(k.tick));
    const uint32_t self = Hero();
    memory::Store32(self + 524, 41);
    Mem(Obj(self).components).componentFloat = k.f;
    state::GameTick = k.tick;
    Step(self);
    EXPECT_EQ(memory::Load32(self + 524), k.ticks ? 42u : 41u);
  }
  // The global time scale, by the object's mark.
  memory::Store8(0x2AFCDD, 0xFF);
  const uint32_t marked = Hero(), plain = Hero();
  // State bit 0x100000 is the mark that selects the other time scale.
  Game(marked).stateMaskLow = 0x110000;
  Step(marked);
  EXPECT_EQ(Matching("components.timeScale"),
            (std::vector<std::string>{"components.timeScale " + Hex(marked) + " 0.25"}));
  Step(plain);
  EXPECT_EQ(Matching("components.timeScale"), (std::vector<std::string>{"components.timeScale " + Hex(plain) + " 0.75"}));
  // With bits other than 0 still set, no scale is sent: only bit 0 of the level flags counts.
  memory::Store8(0x2AFCDD, 0xFE);
  Step(plain);
  EXPECT_EQ(Count("components.timeScale"), 0);
}

// Objects with flag bit 0 show the health display while an active player's hero is within
// their radius: the first near step only claims it (bit 20) and clears the record.
TEST_F(HeroUpdateTest, HealthDisplayWhileAHeroIsNear) {
  // The first hero is far away and the second stands 9 above the object, within the radius of 10.
  // The loop must therefore go on past the first player.
  const uint32_t heroA = MakeCandidate(1000, 0, 0), heroB = MakeCandidate(10, 20, 39);
  PlantU32(0x44A88C + 184 * 0, heroA);
  PlantU32(0x44A88C + 184 * 1, heroB);
  // The connected list holds player slot numbers; the planted hero handles lie 184 bytes apart,
  // one for each slot.
  memory::Store32(0x2C2F7C, 0);
  memory::Store32(0x2C2F80, 1);
  session::ConnectedPlayerCount = 2;
  const uint32_t self = Hero(0x1);
  Game(self).stateMaskLow = 0x10010;
  memory::StoreF32(self + 600, 10.0f);
  memory::StoreF32(self + 480, 42.5f);
  memory::StoreF32(self + 484, 80.9f);
  // Stale values in all three fields of the record, so the claiming step has something to clear.
  memory::StoreF32(0x2C451C, 7.0f);
  memory::Store32(0x2C4520, 7);
  memory::Store32(0x2C4524, 7);
  Step(self);
  EXPECT_EQ(memory::Load32(self + 464), 0x100001u);
  EXPECT_EQ(memory::LoadF32(0x2C451C), 0.0f);
  EXPECT_EQ(memory::Load32(0x2C4520), 0u);
  EXPECT_EQ(memory::Load32(0x2C4524), 0u);
  // Set after the claim, to show that neither the showing step nor the clearing step touches this
  // field.
  memory::Store32(0x2C4524, 9);
  Step(self);
  EXPECT_EQ(memory::LoadF32(0x2C451C), 42.5f);
  // The maximum is truncated and not rounded: 80.9 becomes 80.
  EXPECT_EQ(memory::Load32(0x2C4520), 80u);
  EXPECT_EQ(memory::Load32(0x2C4524), 9u);
  // The hero at exactly the radius is not near: the record is cleared, bit 20 too.
  Place(heroB, 10, 20, 40);
  Step(self);
  EXPECT_EQ(memory::Load32(self + 464), 0x1u);
  EXPECT_EQ(memory::LoadF32(0x2C451C), 0.0f);
  EXPECT_EQ(memory::Load32(0x2C4520), 0u);
  EXPECT_EQ(memory::Load32(0x2C4524), 9u);

  struct Case {
    const char* what;
    uint32_t flags, low;
    uint8_t passive;
    int32_t count;
  } cases[] = {{"inactive", 0x1, 0x10000, 0, 2},   {"gone", 0x1, 0x810010, 0, 2}, {"no players", 0x1, 0x10010, 0, 0},
               {"passive", 0x1, 0x10010, 1, 2},    {"no flag", 0x0, 0x10010, 0, 2}};
  // The hero is back at a distance of 1, so in each row the named condition alone keeps the
  // display off.
  Place(heroB, 10, 20, 31);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The object starts as the holder of the record. A row thus shows whether the display routine
    // ran and cleared it, or was skipped.
    const uint32_t o = Hero(k.flags | 0x100000);
    Game(o).stateMaskLow = k.low;
    memory::Store8(o + 513, k.passive);
    memory::StoreF32(o + 600, 10.0f);
    session::ConnectedPlayerCount = k.count;
    memory::StoreF32(0x2C451C, 5.0f);
    memory::Store32(0x2C4520, 5);
    Step(o);
    // Inactive, gone and playerless objects still reach the routine and give the record up. A
    // passive object or one without the flag never gets there, so the flag and the 5 remain.
    const bool cleared = (k.flags & 1) && !k.passive;
    EXPECT_EQ(memory::Load32(o + 464), cleared ? k.flags : k.flags | 0x100000);
    EXPECT_EQ(memory::Load32(0x2C4520), cleared ? 0u : 5u);
  }
}

// Adds a path named "patrol" with three entries to the update fixture. The fakes log the order of
// the path calls and let a test choose the pool, the entries and whether a player is near.
class HeroWaypointTest : public HeroUpdateTest {
 protected:
  void SetUp() override {
    HeroUpdateTest::SetUp();
    path = AllocString("patrol");
    // The named paths: the follower's set-up, the lookup by name, the nearest point and the
    // point at an index.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x49D23, [this](uint32_t d, uint32_t n, uint32_t p) {
      const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
      Log("init " + memory::ReadGuestCString(n, 16) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z));
      descriptor = d;
      // The pool and the entry start at -1, so the pool number in the scan's log proves that the
      // update stored it before searching.
      memory::Store32(d + 28, 0xFFFFFFFF);
      memory::Store32(d + 32, 0xFFFFFFFF);
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x49CEE, [this](uint32_t n) {
      Log("pool " + memory::ReadGuestCString(n, 16));
      return pathIndex;
    });
    Fake<Cdecl, void(uint32_t)>(0x4A1E4, [this](uint32_t d) {
      Log(std::string("scan ") + (d == descriptor ? "follower " : "other ") + std::to_string(memory::Load32(d + 28)));
      // The scan picks entry 2 wherever the object stands, so the tests need no real distances for
      // the first choice.
      memory::Store32(d + 32, 2);
    });
    Fake<Cdecl, uint32_t(int32_t, int32_t)>(0x49D4C, [this](int32_t pool, int32_t slot) {
      Log("slot " + std::to_string(pool) + " " + std::to_string(slot));
      return entries.count(slot) ? entries[slot] : 0u;
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(a);
      const math::Vec3f& q = memory::Ref<math::Vec3f>(b);
      // Distance in x and y only, which is why the heights of the entries do not matter for
      // reaching them.
      return std::hypot(double(p.x) - q.x, double(p.y) - q.y);
    });
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x45EFD, [this](uint32_t p, float r) {
      Log("near " + Num(memory::Ref<math::Vec3f>(p).x) + " " + Num(r));
      return playerNear;
    });
    for (int32_t i = 1; i <= 3; ++i) {
      const uint32_t e = Alloc(64);
      // Entry 1 lies at (100, -10, 1), entry 2 at (200, -20, 2) and entry 3 at (300, -30, 3). Each
      // holds its own index at byte 60.
      memory::Ref<math::Vec3f>(e) = {float(100 * i), float(-10 * i), float(i)};
      memory::Store16(e + 60, uint16_t(i));
      entries[i] = e;
    }
  }
  // An object that follows waypoints (flag bit 17) with its clock at 1000. The deadline 0xABCD is
  // a marker that shows whether a step wrote it.
  uint32_t Walker(int16_t index, float x) {
    const uint32_t o = Hero(0x20000);
    Place(o, x, 0, 0);
    memory::Store16(o + 112, uint16_t(index));
    memory::Store32(o + 524, 1000);
    memory::Store32(o + 108, 0xABCD);
    return o;
  }
  std::map<int32_t, uint32_t> entries;
  uint32_t descriptor = 0, playerNear = 0;
  int32_t pathIndex = 5;
};

TEST_F(HeroWaypointTest, FollowsThePathOfItsPool) {
  // Not chosen yet: the scan picks entry 2; out of reach, the goal and home move there.
  uint32_t self = Walker(-1, 50);
  Step(self);
  EXPECT_EQ(Matching("init"), (std::vector<std::string>{"init patrol 50 0 0"}));
  EXPECT_EQ(Matching("scan"), (std::vector<std::string>{"scan follower 5"}));
  EXPECT_EQ(Matching("slot"), (std::vector<std::string>{"slot 5 2"}));
  EXPECT_EQ(memory::Ref<math::Vec3f>(self + 148).x, 200.0f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(self + 588).y, -20.0f);
  EXPECT_EQ(memory::Load16(self + 112), 2);
  // The clock value before the step's tick plus the patience: 1000 + 600.
  EXPECT_EQ(memory::Load32(self + 108), 1600u);
  // Within reach of entry 2: on to entry 3.
  Place(self, 201, -22, 0);
  Step(self);
  EXPECT_EQ(Count("scan"), 0);
  EXPECT_EQ(Matching("slot"), (std::vector<std::string>{"slot 5 2", "slot 5 3"}));
  EXPECT_EQ(memory::Ref<math::Vec3f>(self + 148).x, 300.0f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(self + 588).z, 3.0f);
  EXPECT_EQ(memory::Load16(self + 112), 3);
  EXPECT_EQ(memory::Load32(self + 108), 1601u);  // the clock ticked after the first step
  // Stuck: the deadline passed with no player near moves it home; with one near it waits.
  Place(self, 50, 0, 0);
  // By now the clock is at 1002, so a deadline of 999 has passed. The player is near at first,
  // which must hold the move back.
  memory::Store32(self + 108, 999);
  playerNear = 1;
  Step(self);
  EXPECT_EQ(Matching("near"), (std::vector<std::string>{"near 50 50"}));
  EXPECT_EQ(Count("setPosition"), 0);
  playerNear = 0;
  Step(self);
  EXPECT_EQ(Count("setPosition"), 1);
  EXPECT_EQ(Game(self).position.x, 300.0f);
  // The move does not renew the deadline, because the entry still matches the remembered index.
  EXPECT_EQ(memory::Load32(self + 108), 999u);
  // Deadline not passed yet (equal to the clock): nothing.
  self = Walker(3, 50);
  // The step compares the deadline with the clock at 1000, before the tick. The test is strict, so
  // equal values do not even lead to the player check.
  memory::Store32(self + 108, 1000);
  Step(self);
  EXPECT_EQ(Count("near"), 0);
  EXPECT_EQ(Count("setPosition"), 0);
}

// Indices above 255 never match the entry's byte: the object only resets its deadline.
TEST_F(HeroWaypointTest, IndicesAbove255OnlyResetTheDeadline) {
  // The low byte of 300 is 44, so the comparison is 300 against 44 and fails although the entry
  // holds the same index.
  memory::Store16(entries[1] + 60, 300);
  entries[300] = entries[1];
  const uint32_t self = Walker(300, 50);
  // Long past, so a matching index would have led to the player check. Instead the step renews it
  // to 1000 + 600.
  memory::Store32(self + 108, 5);
  Step(self);
  EXPECT_EQ(Count("near"), 0);
  EXPECT_EQ(memory::Load16(self + 112), 300);
  EXPECT_EQ(memory::Load32(self + 108), 1600u);
  // No path property, or no entry: no further work.
  path = 0;
  Step(self);
  EXPECT_EQ(Count("init"), 0);
  path = AllocString("patrol");
  // The lookup now returns 0, and the step must leave before it reads a position or renews the
  // deadline.
  entries.erase(300);
  memory::Store32(self + 108, 5);
  Step(self);
  EXPECT_EQ(Count("slot"), 1);
  EXPECT_EQ(memory::Load32(self + 108), 5u);
  // Without flag bit 17 the path is not followed.
  const uint32_t idle = Hero(0);
  Step(idle);
  EXPECT_EQ(Count("init"), 0);
}

// A path name that no path of the level has: the object neither scans nor moves its goal.
TEST_F(HeroWaypointTest, AnUnknownPathLeavesTheObjectAlone) {
  pathIndex = -1;
  const uint32_t self = Walker(-1, 50);
  // A marker goal. It has to survive along with index -1 and the deadline 0xABCD, which shows that
  // the step left before writing anything for the path.
  memory::Ref<math::Vec3f>(self + 148) = {7, 8, 9};
  Step(self);
  EXPECT_EQ(Matching("pool"), (std::vector<std::string>{"pool patrol"}));
  EXPECT_EQ(Count("scan"), 0);
  EXPECT_EQ(Count("slot"), 0);
  EXPECT_EQ(memory::Ref<math::Vec3f>(self + 148).x, 7.0f);
  EXPECT_EQ(memory::Load16(self + 112), 0xFFFF);
  EXPECT_EQ(memory::Load32(self + 108), 0xABCDu);
}

}  // namespace
}  // namespace world
