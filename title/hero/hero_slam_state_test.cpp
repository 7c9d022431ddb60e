/*
 * Drives the hero's state 7 through its guest entry points and compares an ordered log of the
 * calls it makes against faked routines. The phase byte at +20 ties the tests together: 0 rises
 * and closes in on the victim, 1 slams, 2 falls, 3 has landed and 4 is finished. Tests plant the
 * phase, frame counts and victim flags they need instead of playing the move from start to end.
 * Each expected log covers a single run, so the order of steps within a run is checked too.
 */
#include "title/hero/hero_small_services.h"
#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroSlamStateTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    // The base goes first, because the hero and state records filled in below belong to it.
    HeroStateFixture::SetUp();
    H().player = 0;
    PlayerSlotOf(0).hero = hero;
    victim = Alloc(2048);
    // This key comes back as the middle word of the text lookup (5150) in the strike test.
    PlantU32(victim + 44, 0x5150);
    // The state does not hold the victim directly: its +16 points to this node, whose +12 points
    // to the victim.
    const uint32_t node = Alloc(16);
    memory::Store32(node + 12, victim);
    memory::Store32(State(7) + 16, node);
    // The victim's flags are one 64-bit value with the low half at +80 and the high half at +84.
    // The setter below writes the same two words, so a later read sees what the state stored.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return (uint64_t(memory::Load32(o + 84)) << 32) | memory::Load32(o + 80);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(o, victim);
      PlantU32(o + 80, lo);
      PlantU32(o + 84, hi);
      Log("mask " + Hex(lo));
    });
    // Clearing the handle detaches the victim, so a test that runs the exit twice has to hang a
    // new node in between.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t handle, uint32_t target) {
      EXPECT_EQ(handle, State(7) + 16);
      memory::Store32(handle, 0);
      Log("handle " + std::to_string(target));
    });
    // Logged as an offset from the hero, so the expectation does not depend on where the hero was
    // allocated.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) { Log("release +" + std::to_string(head - hero)); });
    Fake<Thiscall, void(uint32_t)>(0x7F419, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      Log("envelope on");
    });
    Fake<Thiscall, void(uint32_t)>(0x7F45C, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      Log("envelope off");
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x7F496, [this](uint32_t o, int32_t k) {
      EXPECT_EQ(o, hero);
      Log("sound " + std::to_string(k));
    });
    const uint32_t db = Alloc(8);
    // Every slot of the table leads to the same fake, so the log shows the keys handed over but
    // not which slot was called.
    PlantU32(db, FixtureTable(std::vector<uint32_t>(16, FixtureSlot(815))));
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    // Each lookup record remembers its key; the database's slot 14 is logged by the keys it is handed.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t r, uint32_t key) {
      keys.push_back({r, key});
      return r;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        FixtureSlot(815), [this, db](uint32_t o, uint32_t r1, uint32_t r2, uint32_t r3) {
          EXPECT_EQ(o, db);
          Log("text " + KeyOf(r1) + " " + KeyOf(r2) + " " + KeyOf(r3));
          return uint8_t(textHas);
        });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
        0x7C53B, [this](uint32_t st, uint32_t dmg, uint32_t bonus, int32_t k, int32_t s) {
          EXPECT_EQ(st, 0x449C68u);  // player 0's stats
          EXPECT_EQ(k, 1);
          EXPECT_EQ(s, 2);
          Log("stats " + F(memory::LoadF32(bonus)));
          // This 16-bit 7 is the base of the damage figures expected in the strike test.
          memory::Store16(dmg, 7);
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x7C135, [](uint32_t st) {
      EXPECT_EQ(st, 0x449C68u);
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(0x7D667, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      Log("drop tier");
    });
    // Adding 10 makes the argument visible in the log: "meter 12" means the state passed 2.
    Fake<Cdecl, int32_t(int32_t)>(0x7C349, [](int32_t b) { return 10 + b; });
    Fake<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, [this](int32_t slot) {
      Log("ai " + std::to_string(slot));
      return false;
    });
    Fake<Thiscall, void(uint32_t, int16_t)>(0x8003A, [this](uint32_t o, int16_t m) {
      EXPECT_EQ(o, hero);
      Log("meter " + std::to_string(m));
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x81C17, [this](uint32_t o, uint32_t t, float f, uint32_t kind, uint32_t z) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(t, victim);
          EXPECT_EQ(f, 0.0f);
          EXPECT_EQ(z, 0u);
          Log("strike " + Hex(kind));
          return uint8_t(1);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x2E276, [this](uint32_t o, uint32_t t, uint32_t w,
                                                                             int32_t m) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(t, victim);
      Log("burst " + Name(w) + " " + std::to_string(m));
    });
    // With a zero factor the random spread on the damage vanishes; the strike test plants a real
    // one.
    PlantF32(0x1BD288, 0.0f);
    Animation(21, 10);
  }
  std::string KeyOf(uint32_t r) const {
    // The earliest entry for a record wins and the list is not emptied between runs, so a record
    // address used again reads back correctly only if it carries the same key.
    for (const auto& [record, key] : keys) if (record == r) return Hex(key);
    return "?";
  }
  uint8_t Phase() { return memory::Load8(State(7) + 20); }
  uint32_t victim = 0;
  bool textHas = false;
  std::vector<std::pair<uint32_t, uint32_t>> keys;
};

TEST_F(HeroSlamStateTest, OnlyStandingOrDefeatInterrupt) {
  for (int32_t s = 0; s <= 18; ++s) {
    // Only the low byte of the returned word is the answer, so the rest is masked off.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x8A0E3, State(7), s) & 0xFF), s == 0 || s == 12 ? 1u : 0u);
  }
}

TEST_F(HeroSlamStateTest, EnterAndLand) {
  Run(0x89FA7, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"push e21 0.125 6", "envelope on"}));
  EXPECT_EQ(Phase(), 0);
  // A victim already down ends it at once.
  PlantU32(victim + 84, 0x10);
  PlantU32(victim + 80, 0x800000);
  Run(0x89FA7, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"request 0"}));
  EXPECT_EQ(Phase(), 4);
  // Landing counts only while falling.
  for (const uint8_t p : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(4)}) {
    PlantU8(State(7) + 20, p);
    Call<Thiscall, void(uint32_t)>(0x8A0D8, State(7));
    EXPECT_EQ(Phase(), p == 2 ? 3 : p);
  }
}

TEST_F(HeroSlamStateTest, StrikeWithAndWithoutTheFullMeter) {
  PlantU32(victim + 84, 0x10);
  PlantF32(0x1B47FC, 0.625f);
  const uint32_t burst = Animation(75, 4);
  for (const uint8_t full : {uint8_t(0), uint8_t(1)}) {
    // A full meter triples the minimum damage, 7 to 21, and logs "drop tier" in place of the AI
    // query and the meter gain.
    memory::Store8(hero + 966, full);
    textHas = full != 0;  // a listed victim takes no bonus
    PlantU8(State(7) + 20, 1);
    memory::Store32(State(7) + 24, 100);
    // The seed is planted again each round; otherwise the second round would step on from the
    // first one's result and the expected value would differ.
    PlantU32(0x2AFA28, 7);
    PlantF32(0x1BD288, 0.0001f);
    RunWith(0x8A0FA, 7, Pad());
    const std::vector<std::string> meter =
        full ? std::vector<std::string>{"drop tier"} : std::vector<std::string>{"ai 0", "meter 12"};
    std::vector<std::string> want{"move 5 pad", "sound 1", "text 1BA938 5150 1B4CC8",
                                  std::string("stats ") + (full ? "0" : "0.625")};
    want.insert(want.end(), meter.begin(), meter.end());
    want.insert(want.end(), {"strike 10000000", "burst " + Name(burst) + " 1"});
    EXPECT_EQ(calls, want);
    EXPECT_EQ(PlayerSlotOf(0).damageMin, full ? 21 : 7);
    // The generator steps once: 7 x 1664525 + 1013904223; (0x3D20 x 0.0001 + 1) x the damage.
    EXPECT_EQ(memory::Load32(0x2AFA28), 0x3D20BDBAu);
    // 0x3D20 is the upper half of the stepped generator, 15648, giving a factor of 2.5648. 7 x
    // 2.5648 = 17.95 is cut to 17, and 21 x 2.5648 = 53.86 to 53.
    EXPECT_EQ(PlayerSlotOf(0).damageMax, full ? 53 : 17);
  }
}

TEST_F(HeroSlamStateTest, ExitRestoresTheVictim) {
  PlantU32(victim + 84, 0x4);
  PlantU32(victim + 80, 0x800000);
  Run(0x8A030, 7);
  // Bit 0x200 of the low flags is set here, turning 800000 into 800200. In the second run below it
  // is cleared, turning 300 into 100; the other low bits stay as they were.
  EXPECT_EQ(calls, (std::vector<std::string>{"envelope off", "mask 800200", "handle 0", "release +432"}));
  const uint32_t node = Alloc(16);
  memory::Store32(node + 12, victim);
  memory::Store32(State(7) + 16, node);
  PlantU32(victim + 80, 0x300);
  Run(0x8A030, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"envelope off", "mask 100", "handle 0", "release +432"}));
}

TEST_F(HeroSlamStateTest, RiseCloseInAndStartTheSlam) {
  std::vector<uint32_t> heroSlots(42, 0);
  // Read from the hero's present table before it is replaced below; these entries keep working
  // while slots 3 and 5 get fakes of their own.
  for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
  heroSlots[3] = FixtureSlot(3);
  heroSlots[5] = FixtureSlot(5);
  PlantU32(hero, FixtureTable(heroSlots));
  Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(3), [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 0x100u;
  });
  Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 1.0;
  });
  // Slot 1 gives the address of the victim's position, slot 5 its radius and slot 7 its height.
  PlantU32(victim, FixtureTable({0, FixtureSlot(701), 0, 0, 0, FixtureSlot(705), 0, FixtureSlot(707)}));
  Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(701), [this](uint32_t o) {
    EXPECT_EQ(o, victim);
    return o + 1900;
  });
  Fake<Thiscall, double(uint32_t)>(FixtureSlot(705), [this](uint32_t o) {
    EXPECT_EQ(o, victim);
    return 0.5;
  });
  Fake<Thiscall, double(uint32_t)>(FixtureSlot(707), [this](uint32_t o) {
    EXPECT_EQ(o, victim);
    return 2.0;
  });
  memory::Ref<math::Vec3f>(victim + 1900) = {4.0f, 5.0f, 10.0f};
  memory::Ref<math::Vec3f>(position) = {1.0f, 1.0f, 8.0f};
  // Length in the horizontal plane only: from (1, 1) to (4, 5) is (3, 4), length 5, whatever the
  // heights are.
  Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
    return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [](uint32_t v, uint32_t out) {
    const double l = std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
    memory::StoreF32(out, float(memory::LoadF32(v) / l));
    memory::StoreF32(out + 4, float(memory::LoadF32(v + 4) / l));
    return out;
  });
  Fake<Thiscall, double(uint32_t)>(0x7EA21, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 0.5;
  });
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float y, float x) {
    EXPECT_FLOAT_EQ(y, 0.8f);  // of the normalised (3, 4)
    EXPECT_FLOAT_EQ(x, 0.6f);
    return 0x0400;
  });
  PlantF32(0x1B4794, 0.25f);
  PlantF32(0x1B479C, 0.5f);
  PlantF32(0x1B5918, 0.75f);
  motionVelocity = {0.0f, 0.0f, 1.0f};
  PlantU8(State(7) + 20, 0);
  RunWith(0x8A0FA, 7, Pad());
  // The gap 5 - 0.5 - 1 less the reach 0.5, halved, along (0.6, 0.8); the turn (0x400 - 0x100) * 16 / 60.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "velocity 0 0 1.25", "place 1.9 2.2 8", "heading 1CC"}));
  // Height 8 is still below the threshold of 8.5, so the phase stays 0.
  EXPECT_EQ(memory::Load8(State(7) + 20), 0);
  // High enough (above 10 - 0.75 * 2): the slam begins.
  memory::Ref<math::Vec3f>(position) = {1.0f, 1.0f, 8.6f};
  Animation(76, 30);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x7BC23, [](uint32_t st, uint32_t out, int32_t s) {
    EXPECT_EQ(st, 0x449C68u);  // player 0's stats
    EXPECT_EQ(s, 76);
    memory::Store16(out, 9);
    return 1u;
  });
  // The list's whole table is replaced, so slot 2 has to be listed again beside the new slot 13.
  memory::Store32(list, FixtureTable({0, 0, FixtureSlot(102), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FixtureSlot(113)}));
  Fake<Thiscall, double(uint32_t)>(FixtureSlot(113), [this](uint32_t l) {
    EXPECT_EQ(l, list);
    return 2.0;
  });
  PlantF32(0x1B49C0, 0.3f);
  PlantF32(0x1BD28C, 0.25f);
  PlantU32(victim + 80, 0x300);
  RunWith(0x8A0FA, 7, Pad());
  // The run that starts the slam still does the full closing step first, then stops the motion,
  // pushes downwards and clears flag 0x200 on the victim (300 to 100).
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "velocity 0 0 1.25", "place 1.9 2.2 8.6", "heading 1CC",
                                             "play e76 0.125 0.3 802", "velocity 0 0 0", "vertical -0.5",
                                             "mask 100"}));
  EXPECT_EQ(memory::Load8(State(7) + 20), 1);
  EXPECT_EQ(memory::Load32(State(7) + 24), 104u);
  // The slam's end is the planted animation length of 30 counted from 100; the strike count at
  // +24, 104, falls before it.
  EXPECT_EQ(memory::Load32(State(7) + 12), 130u);
}

TEST_F(HeroSlamStateTest, FallAfterTheSlamAndStand) {
  PlantU8(State(7) + 20, 1);
  // A strike count of 90 has already gone by, so no strike is logged; the end count of 100 is due
  // and starts the fall.
  memory::Store32(State(7) + 24, 90);
  memory::Store32(State(7) + 12, 100);
  Animation(23, 5);
  PlantF32(0x1B49C0, 0.3f);
  RunWith(0x8A0FA, 7, Pad());
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "push e23 0.3 846", "vertical -0.5"}));
  EXPECT_EQ(Phase(), 2);
  RunWith(0x8A0FA, 7, Pad());
  // While falling, the state only moves and waits: phase 3 comes from the separate landing call,
  // so it is planted by hand below.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad"}));
  PlantU8(State(7) + 20, 3);
  Fake<Thiscall, void(uint32_t)>(0x7E8A7, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    Log("base tracks");
  });
  RunWith(0x8A0FA, 7, Pad());
  // The state requested is 0, one of the two that the interrupt test shows may break in on this
  // one.
  EXPECT_EQ(calls, (std::vector<std::string>{"move 5 pad", "base tracks", "request 0"}));
  EXPECT_EQ(Phase(), 4);
}

}  // namespace
}  // namespace hero
