/*
 * These tests plant a hero, its motion object, the player slots and the tuning constants in guest
 * memory, then run the pending-hit routine on them. Fakes stand in for the guest routines it calls
 * and record velocities, launch vectors, state requests and losses, which the tests compare with
 * values worked out by hand. A test that sends several hits clears the records it wants to read
 * afresh, because the lists of requests and losses only grow. The last test also logs calls as
 * text so that their order can be checked.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Holds the addresses of the planted objects, the values the fakes answer with and the records
// they fill.
class HeroPendingHitTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Large enough for the furthest field used here, the active power at 1732 + 28.
    hero = Alloc(2048);
    motion = Alloc(32);
    // The table must reach slot 38, the highest one the routine calls. Slots without a fake stay
    // zero.
    std::vector<uint32_t> slots(41, 0);
    slots[1] = 0x0F7001, slots[5] = 0x0F7005, slots[34] = 0x0F7034, slots[38] = 0x0F7038;
    const uint32_t vt = Alloc(4 * 41);
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    PlantU32(motion, MakeVtable({0, 0, 0, 0, 0x0F7104, 0x0F7105}));
    Hero(hero).player = 0;
    Hero(hero).currentState = 0;
    memory::Store16(hero + 4, 0x1000);
    // Position of the hero, at the address that the fake of slot 1 returns.
    PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 2.0f), PlantF32(hero + 16, 3.0f);
    PlayerSlotOf(0).health = 50.0f;
    PlayerSlotOf(0).maxHealth = 100.0f;
    // The four push factors differ (2, 3, 5 and 7), so the resulting velocity shows which branch
    // ran. The lifts and the damping are powers of two and stay exact in float.
    PlantF32(0x1B58D8, 2.0f);
    PlantF32(0x1B5904, 3.0f);
    PlantF32(0x1B4950, 0.5f);
    PlantF32(0x1B4794, 5.0f);
    PlantF32(0x1B4990, 0.25f);
    PlantF32(0x1B9568, 7.0f);
    PlantF32(0x1B49C0, 0.5f);
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1B7F50, 1.5f);
    PlantF32(0x1B4A0C, 0.3f);
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t o) { return o + 8; });
    Fake<Thiscall, double(uint32_t)>(0x0F7005, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0.75;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7034, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return motion;
    });
    // The current velocity is always 10, 20, 30, whatever was set before, so the pushes of
    // successive hits do not add up.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F7105, [this](uint32_t m, uint32_t out) {
      EXPECT_EQ(m, motion);
      memory::StoreF32(out, 10.0f), memory::StoreF32(out + 4, 20.0f), memory::StoreF32(out + 8, 30.0f);
      return out;
    });
    // Replaces the record on each call. An empty record after a clear therefore means that no push
    // was added.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x0F7104, [this](uint32_t m, uint32_t owner, uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(owner, hero);
      velocity = {memory::LoadF32(v), memory::LoadF32(v + 4), memory::LoadF32(v + 8)};
    });
    // a direction of cos 0.6, sin 0.8 for every hit
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) { return a == int16_t(direction) ? 0.6 : 9.0; });
    // An angle other than the planted direction gives 9, which would spoil the expected
    // velocities.
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) { return a == int16_t(direction) ? 0.8 : 9.0; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C432, [this](uint32_t r) {
      EXPECT_EQ(r, 0x2ADF14u);  // the hero record of the options
      return flag2;
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      EXPECT_EQ(h, hero);
      requests.push_back(s);
      return 1u;
    });
    // Checks the radius from slot 5 and the floor kind on each query; a floor of zero means that
    // none was found.
    Fake<Cdecl, double(uint32_t, float, float, float, float, uint32_t)>(
        0x75C61, [this](uint32_t, float, float, float, float r, uint32_t k) {
          EXPECT_EQ(r, 0.75f);
          EXPECT_EQ(k, 8u);
          return floor;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x8BC75, [this](uint32_t s, uint32_t v) {
      EXPECT_EQ(s, hero + 1336);
      launch = {memory::LoadF32(v), memory::LoadF32(v + 4)};
    });
    // Takes the loss from slot 0 itself, since the routine reads the health again afterwards to
    // decide on defeat.
    Fake<Thiscall, void(uint32_t, float)>(0x7FF47, [this](uint32_t, float loss) {
      losses.push_back(loss);
      PlayerSlotOf(0).health -= loss;
    });
  }
  // Writes the direction, hit word and damage, then runs one step. The damage is assigned, so an
  // amount left from an earlier step is overwritten.
  void Hit(uint32_t flags, float damage = 0.0f) {
    memory::Store16(hero + 514, direction);
    Hero(hero).hitKindWord = flags;
    Hero(hero).accumulatedDamage = damage;
    Call<Thiscall, void(uint32_t)>(kApplyPendingHitAt, hero);
  }

  uint32_t hero = 0, motion = 0, flag2 = 0;
  uint16_t direction = 0x1000;
  double floor = 0.0;
  std::vector<float> velocity, launch, losses;
  std::vector<int32_t> requests;
};

TEST_F(HeroPendingHitTest, PushAndReactionFollowTheFirstFlagThatMatches) {
  // The case holds only the x part of the push; the y part is worked out from it.
  struct Case {
    uint32_t flags, has2;
    float vx, vz;  // added velocity along x (0.6 x factor) and z
    std::vector<int32_t> requests;
  };
  const std::vector<Case> cases = {
      {0x04010000, 0, 0.6f, 0.0f, {2}},
      {0x0C010000, 0, 0.6f, 0.0f, {2}},          // the plain flag wins over the stronger one
      {0x08010000, 0, 1.2f, 0.0f, {2}},
      {0x40010000, 0, 1.8f, 1.5f, {3}},          // x3, lift 0.5 x 3
      {0x20010000, 0, 3.0f, 1.25f, {}},          // x5, lift 0.25 x 5, no reaction
      {0x10010000, 1, 1.2f, 0.0f, {2}},
      {0x10010000, 0, 4.2f, 0.0f, {4}},
      {0x00010000, 0, 0.6f, 0.0f, {}},           // directed, no push flag: unit push only
      {0x04200000 | 0x10000, 0, 0.6f, 0.0f, {}},  // 0x20 of the upper word: no small reaction
  };
  for (const Case& k : cases) {
    // Cleared for each case, so a push or request left from the case before cannot satisfy the
    // checks.
    velocity.clear(), requests.clear();
    flag2 = k.has2;
    Hit(k.flags);
    ASSERT_EQ(velocity.size(), 3u) << std::hex << k.flags;
    EXPECT_FLOAT_EQ(velocity[0], 10.0f + k.vx) << std::hex << k.flags;
    // Dividing by cos 0.6 gives back the factor and 0.8 turns it into the y part: 1.8 / 0.6 * 0.8
    // = 2.4 for the launch.
    EXPECT_FLOAT_EQ(velocity[1], 20.0f + k.vx / 0.6f * 0.8f) << std::hex << k.flags;
    EXPECT_FLOAT_EQ(velocity[2], 30.0f + k.vz) << std::hex << k.flags;
    EXPECT_EQ(requests, k.requests) << std::hex << k.flags;
    EXPECT_EQ(Hero(hero).hitKindWord, 0u);
  }
  // Only the case that requests state 4 sets the launch vector: factor 7 gives 4.2 and 5.6.
  EXPECT_FLOAT_EQ(launch.at(0), 4.2f);
  EXPECT_FLOAT_EQ(launch.at(1), 5.6f);

  velocity.clear();
  requests.clear();
  Hit(0x00200007);  // no kind bit of the upper word: no push and no reaction
  EXPECT_TRUE(velocity.empty());
  EXPECT_TRUE(requests.empty());
}

TEST_F(HeroPendingHitTest, StatesThreeToFiveIgnoreAndClearTheHit) {
  for (int32_t s : {3, 4, 5}) {
    Hero(hero).currentState = s;
    // The hit has both a push bit and damage, so the empty records below show that both parts were
    // skipped.
    Hit(0x04010000, 8.0f);
    EXPECT_EQ(Hero(hero).accumulatedDamage, 0.0f);
    EXPECT_EQ(Hero(hero).hitKindWord, 0u);
  }
  EXPECT_TRUE(velocity.empty());
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(losses.empty());
}

TEST_F(HeroPendingHitTest, HitsFromBehindInTheHoldStateReactOneLevelLower) {
  Hero(hero).currentState = 15;
  memory::Store16(hero + 4, 0x1000);
  struct Case {
    uint16_t v;
    std::vector<int32_t> requests;
  };
  // Both ends of the range lower the launch to the small reaction, while one unit outside either
  // end leaves it at state 3.
  for (const Case& k : {Case{0x6000, {2}}, Case{0xA000, {2}}, Case{0x8000, {2}}, Case{0x5FFF, {3}}, Case{0xA001, {3}}}) {
    requests.clear();
    // The hero's angle is added so that the routine, which subtracts it again, arrives at exactly
    // k.v.
    direction = uint16_t(0x1000 + k.v);
    Hit(0x40010000);
    EXPECT_EQ(requests, k.requests) << std::hex << k.v;
  }
  // a knock-back (which keeps its push) is not lowered from behind
  requests.clear();
  // 0x9000 minus the hero's 0x1000 is 0x8000, straight from behind.
  direction = 0x9000;
  Hit(0x10010000);
  EXPECT_EQ(requests, (std::vector<int32_t>{4}));
  // a launch in state 15 is damped once
  requests.clear(), velocity.clear();
  direction = 0x1000;
  Hit(0x40010000);
  // The launch push of 1.8 is halved once to 0.9, and its lift of 1.5 to 0.75. From the front the
  // level stays 2.
  EXPECT_FLOAT_EQ(velocity[0], 10.0f + 0.9f);
  EXPECT_FLOAT_EQ(velocity[2], 30.0f + 0.75f);
  EXPECT_EQ(requests, (std::vector<int32_t>{3}));
}

TEST_F(HeroPendingHitTest, TheEasyOptionDampsAndLowersEveryHit) {
  PlantU8(0x2C3018, 1);
  Hit(0x04010000);
  EXPECT_TRUE(requests.empty());  // level 1 -> 0
  // The unit push 0.6 is halved; the push is added although no reaction is left.
  EXPECT_FLOAT_EQ(velocity[0], 10.0f + 0.3f);
  Hit(0x40010000);
  EXPECT_EQ(requests, (std::vector<int32_t>{2}));  // launch -> small reaction
  EXPECT_FLOAT_EQ(velocity[0], 10.0f + 0.9f);

  requests.clear();
  PlantU8(0x2C3018, 0);
  // Hover mode, the outdoor byte and a floor result other than zero are all needed to replace the
  // fall with state 2.
  Hero(hero).hoverMode = 1;
  PlantU8(0x2C3011, 1);
  floor = 0.5;
  Hit(0x40010000);
  Hit(0x10010000);
  EXPECT_EQ(requests, (std::vector<int32_t>{2, 2}));  // over an outdoor floor the hover hero staggers
  // With no floor found, the same launch requests state 3 again.
  floor = 0.0;
  Hit(0x40010000);
  EXPECT_EQ(requests.back(), 3);
}

TEST_F(HeroPendingHitTest, DamageIsLostEffectsPlayAndNoHealthDefeats) {
  // The burst needs this word above zero as well as one of the low three bits of the hit.
  PlantU32(0x2AFD4C, 1);
  std::vector<std::string> log;
  Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
      0x41365, [&](int32_t kind, float x, float y, float z, float vx, float vy, float vz) {
        log.push_back("burst " + std::to_string(kind) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                      std::to_string(z) + " " + std::to_string(vx + vy + vz));
      });
  // Health goes from 50 to 30, and the burst appears at the hero's height 3 plus 1.5.
  Hit(0x1, 20.0f);
  EXPECT_EQ(losses, (std::vector<float>{20.0f}));
  EXPECT_EQ(log, (std::vector<std::string>{"burst 1 1.000000 2.000000 4.500000 0.000000"}));
  EXPECT_EQ(Hero(hero).accumulatedDamage, 0.0f);

  Hero(hero).base.stateMaskLow = 0x800000;  // kept for a later step
  Hit(0x1, 6.0f);
  // The damage stays in the field while the defeated bit is set, and no second loss is recorded.
  EXPECT_EQ(Hero(hero).accumulatedDamage, 6.0f);
  EXPECT_EQ(losses.size(), 1u);
  // An unrelated bit, planted to show that defeat adds its bits to the mask and does not replace
  // it.
  Hero(hero).base.stateMaskLow = 0x4;

  // defeat in a one-player game: the controller moves to the living partner
  const uint32_t partner = Alloc(2048);
  PlayerSlotOf(1).hero = partner;
  PlayerSlotOf(1).health = 40.0f;
  PlayerSlotOf(1).maxHealth = 100.0f;
  // The swap between the two slots is considered only when this count is exactly 1.
  PlantU32(0x2C2F90, 1);
  memory::Store32(hero + 912, 77);
  const uint32_t power = Alloc(16);
  PlantU32(power, MakeVtable({0, 0x0F7301}));
  PlantU32(hero + 1732 + 28, power);
  const uint32_t list = Alloc(16);
  PlantU32(0x2C4B78, list);
  Fake<Thiscall, void(uint32_t)>(0x0F7301, [&](uint32_t p) { log.push_back(p == power ? "end power" : "?"); });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x4EF37, [&](uint32_t l, uint32_t key) {
    log.push_back(l == list ? "hud " + std::to_string(key) : "?");
  });
  Fake<Cdecl, void(int32_t)>(0x83340, [&](int32_t s) { log.push_back("swap " + std::to_string(s)); });
  // Faked so that a release would appear in the log; the expected log has none.
  Fake<Cdecl, void(int32_t)>(0x7ED27, [&](int32_t s) { log.push_back("release " + std::to_string(s)); });
  Fake<Cdecl, void()>(0x45DD9, [&] { log.push_back("counts"); });
  Fake<Cdecl, uint32_t()>(0x46591, [&] { return log.push_back("mode"), 0u; });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float, float, float, int32_t, float, float, uint32_t)>(
      0x3F62C, [&](uint32_t o, uint32_t model, uint32_t pose, float x, float, float z, int32_t h, float s, float p, uint32_t f) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(pose, hero + 164);
        EXPECT_EQ(h, 0x1000);
        log.push_back("arc " + std::to_string(model) + " " + std::to_string(x) + " " + std::to_string(z) + " " +
                      std::to_string(s) + " " + std::to_string(p + float(f)));
      });
  const uint32_t part = Alloc(16);
  PlantU32(part, MakeVtable({0, 0x0F7311}));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7038, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return part;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7311, [&](uint32_t p) {
    EXPECT_EQ(p, part);
    return 0x0E6000u;
  });
  PlantU32(0x2AFD58, 321);
  PlantF32(hero + 908, 4.0f);
  log.clear();
  requests.clear();
  // Takes exactly the remaining 30 health, so zero already counts as defeat. Bit 0x8 asks for the
  // break-up and, being outside the low three, gives no burst.
  Hit(0x8, 30.0f);
  // Fixes the order: the break-up first, then the HUD entry, the power, the swap, the player
  // counts and the mode state.
  EXPECT_EQ(log, (std::vector<std::string>{"arc " + std::to_string(0x0E6000) + " 1.000000 3.000000 1.000000 0.000000",
                                           "hud 77", "end power", "swap 0", "counts", "mode"}));
  EXPECT_EQ(PlayerSlotOf(0).health, 0.0f);
  EXPECT_EQ(PlayerSlotOf(0).lastLoss, 0.0f);
  // The planted 0x4 joined with 0x800200.
  EXPECT_EQ(Hero(hero).base.stateMaskLow, 0x800204u);
  EXPECT_EQ(memory::Load32(hero + 912), 0xFFFFFFFFu);
  EXPECT_EQ(memory::LoadF32(hero + 908), 0.0f);
  EXPECT_EQ(memory::Load32(hero + 504), 321u);
  EXPECT_EQ(memory::Load8(0x316AC7), 1u);
  EXPECT_EQ(requests, (std::vector<int32_t>{12}));
  // 40 of 100 is above the planted ratio of 0.3, so the countdown starts.
  EXPECT_EQ(memory::Load16(partner + 968), 30u);  // partner at 0.4 of its health
}

}  // namespace
}  // namespace hero
