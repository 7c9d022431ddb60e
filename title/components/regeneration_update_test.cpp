#include "title/components/regeneration_update.h"

#include "title/components/param_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kRegenTestUpdateAt = 0x27653;
constexpr uint32_t kRegenTestResetOnHitAt = 0x7ECA3;
constexpr uint32_t kRegenTestSlot = 0x44A820 + 184;  // player 1

struct RegenSlot {
  float health, maxHealth, healthReserve, energy, maxEnergy, energyReserve;
};

class RegenerationTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantF32(0x1B5958, 1.0f);       // K_min
    PlantF32(0x1B5954, 1.0f / 64);  // K_ebase
    PlantF32(0x1B5950, 1.0f / 32);  // K_hbase
    memory::Store32(owner + kRegenHeroPlayerIndex, 1);
    memory::Store32(owner + kRegenHeroMode, 0);
    const uint32_t vitals = Alloc(4 * 16);
    memory::Store32(vitals + 4 * 9, SlotOf(1, 9));
    memory::Store32(owner + kRegenHeroVitals, vitals);
    Fake<Thiscall, double(uint32_t)>(SlotOf(1, 9), [this](uint32_t self) {
      EXPECT_EQ(self, owner + kRegenHeroVitals);
      return vitalsValue;
    });
    memory::Store32(kRegenTestSlot + kRegenSlotHero, owner);
    memory::Store16(owner + kRegenHeroDelayCounter, 0);
    memory::Store16(owner + kRegenHeroSecondCounter, 33);
    // The hero's reset on a hit, with the contract its owner gives it: both delay counters
    // cleared.
    Fake<Thiscall, void(uint32_t)>(kRegenTestResetOnHitAt, [](uint32_t hero) {
      memory::Store16(hero + kRegenHeroDelayCounter, 0);
      memory::Store16(hero + kRegenHeroDelayCounter + 2, 0);
    });
    regen = MakeComponent(sizeof(DualParamComponent));
    DualParamComponent& g = Regen();
    g.param.level = 2.0f;        // health rate a
    g.param.floatParam = 0.5f;   // health rate b
    g.param.wordB = 5;           // delay
    g.floatC = 4.0f;             // energy rate a
    g.floatD = 0.25f;            // energy rate b
    g.wordC = 9;                 // refill countdown
    g.scaleA = 1.0f;             // health factor
    g.scaleB = 2.0f;             // energy factor
  }
  DualParamComponent& Regen() { return memory::Ref<DualParamComponent>(regen); }
  void Set(const RegenSlot& s) {
    memory::StoreF32(kRegenTestSlot + kRegenSlotHealth, s.health);
    memory::StoreF32(kRegenTestSlot + kRegenSlotMaxHealth, s.maxHealth);
    memory::StoreF32(kRegenTestSlot + kRegenSlotHealthReserve, s.healthReserve);
    memory::StoreF32(kRegenTestSlot + kRegenSlotEnergy, s.energy);
    memory::StoreF32(kRegenTestSlot + kRegenSlotMaxEnergy, s.maxEnergy);
    memory::StoreF32(kRegenTestSlot + kRegenSlotEnergyReserve, s.energyReserve);
  }
  RegenSlot Get() const {
    return {memory::LoadF32(kRegenTestSlot + kRegenSlotHealth), memory::LoadF32(kRegenTestSlot + kRegenSlotMaxHealth),
            memory::LoadF32(kRegenTestSlot + kRegenSlotHealthReserve),
            memory::LoadF32(kRegenTestSlot + kRegenSlotEnergy), memory::LoadF32(kRegenTestSlot + kRegenSlotMaxEnergy),
            memory::LoadF32(kRegenTestSlot + kRegenSlotEnergyReserve)};
  }
  uint8_t Update() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kRegenTestUpdateAt, regen, 0x99u); }
  int16_t Delay() const { return int16_t(memory::Load16(owner + kRegenHeroDelayCounter)); }

  uint32_t regen = 0;
  double vitalsValue = 1.0;
};

void ExpectSlot(const RegenSlot& got, const RegenSlot& want) {
  EXPECT_EQ(got.health, want.health);
  EXPECT_EQ(got.healthReserve, want.healthReserve);
  EXPECT_EQ(got.energy, want.energy);
  EXPECT_EQ(got.energyReserve, want.energyReserve);
}

// Energy: the reserve's gain is factor x rate b x rate a = 2 x 0.25 x 4 = 2; the base gain is
// 1/64 x maximum x 2 x 0.25. Health is full here, so only energy moves.
TEST_F(RegenerationTest, EnergyMovesFromItsReserveAndTheBaseOnlyWhenTheGainWasSmall) {
  struct Case {
    const char* name;
    float energyRateA;
    RegenSlot before, after;
  };
  const Case cases[] = {
      {"the reserve's gain", 4.0f, {100, 100, 7, 10, 20, 5}, {100, 100, 7, 12, 20, 3}},
      {"a reserve smaller than the gain is emptied to 0", 4.0f, {100, 100, 7, 10, 20, 1}, {100, 100, 7, 12, 20, 0}},
      {"a reserve larger than the gap fills to the maximum", 4.0f, {100, 100, 7, 19, 20, 5}, {100, 100, 7, 20, 20, 3}},
      // 0.125 from the reserve, then 1/64 x 20 x 2 x 0.25 = 0.15625 of base.
      {"a small gain adds the base", 0.25f, {100, 100, 7, 10, 20, 5}, {100, 100, 7, 10.28125f, 20, 4.71875f}},
      {"full energy takes nothing from the reserve's base", 0.25f, {100, 100, 7, 20, 20, 5}, {100, 100, 7, 20, 20, 4.875f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Regen().floatC = k.energyRateA;
    Set(k.before);
    EXPECT_EQ(Update(), 1);
    ExpectSlot(Get(), k.after);
    EXPECT_EQ(Regen().wordC, 9);  // the countdown only runs with an empty reserve
    // Full health counts no wait and moves nothing from its reserve.
    EXPECT_EQ(Delay(), 0);
    EXPECT_EQ(memory::Load16(owner + kRegenHeroSecondCounter), 33);
  }
}

TEST_F(RegenerationTest, AnEmptyEnergyReserveRefillsAfterItsCountdown) {
  struct Case {
    uint16_t countdown, countdownAfter;
    RegenSlot after;
  };
  const Case cases[] = {
      // Counting down: only the base of 1/64 x 20 x 2 x 0.25 = 0.15625 (the reserve stays 0).
      {3, 2, {100, 100, 7, 10.15625f, 20, 0}},
      // Run out: the reserve becomes the 10 missing, and gives 2 of it at once.
      {1, 0, {100, 100, 7, 12, 20, 8}},
      {0, 0xFFFF, {100, 100, 7, 12, 20, 8}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.countdown);
    Regen().wordC = k.countdown;
    Set({100, 100, 7, 10, 20, 0});
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Regen().wordC, k.countdownAfter);
    ExpectSlot(Get(), k.after);
  }
}

TEST_F(RegenerationTest, ModeSeventeenSpendsTheReserveWithoutMovingEnergy) {
  memory::Store32(owner + kRegenHeroMode, 17);
  Regen().wordC = 1;
  Set({50, 100, 30, 10, 20, 5});
  EXPECT_EQ(Update(), 1);
  // Energy gained 2 and gave it back; health took no base since the gain reached K_min.
  ExpectSlot(Get(), {50, 100, 30, 10, 20, 3});
  EXPECT_EQ(Regen().wordC, 1);  // no countdown in mode 17
  EXPECT_EQ(Delay(), 0);
}

TEST_F(RegenerationTest, ModesOneFifteenAndSeventeenOnlyTakeTheHealthBase) {
  for (int32_t mode : {1, 15, 17}) {
    SCOPED_TRACE(mode);
    memory::Store32(owner + kRegenHeroMode, uint32_t(mode));
    memory::Store16(owner + kRegenHeroDelayCounter, 9);
    // Full energy: the last gain is 0, below K_min, so the base applies: 1/32 x 100 x 1 x 0.5.
    Set({50, 100, 30, 20, 20, 0});
    EXPECT_EQ(Update(), 1);
    ExpectSlot(Get(), {51.5625f, 100, 28.4375f, 20, 20, 0});
    EXPECT_EQ(Delay(), 9);
  }
}

TEST_F(RegenerationTest, HealthWaitsForTheDelayAndAHitStartsTheWaitAgain) {
  Regen().param.wordB = 2;
  Set({50, 100, 30, 20, 20, 0});
  // Updates 1 and 2 wait (counter 0, 1 below the delay 2) with the base of 1.5625 each.
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Delay(), 1);
  ExpectSlot(Get(), {51.5625f, 100, 28.4375f, 20, 20, 0});
  EXPECT_EQ(Update(), 1);
  ExpectSlot(Get(), {53.125f, 100, 26.875f, 20, 20, 0});
  // The third moves 1 x 0.5 x 2 = 1.0 from the reserve; having reached K_min it takes no base.
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Delay(), 3);
  ExpectSlot(Get(), {54.125f, 100, 25.875f, 20, 20, 0});
  // A hit clears the counter: the next update waits again.
  Call<Thiscall, void(uint32_t)>(kRegenTestResetOnHitAt, owner);
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Delay(), 1);
  ExpectSlot(Get(), {55.6875f, 100, 24.3125f, 20, 20, 0});
}

TEST_F(RegenerationTest, HealthReachingItsMaximumClearsBothCounters) {
  memory::Store16(owner + kRegenHeroDelayCounter, 7);
  Set({99.5f, 100, 30, 20, 20, 0});
  EXPECT_EQ(Update(), 1);
  ExpectSlot(Get(), {100, 100, 29, 20, 20, 0});
  EXPECT_EQ(Delay(), 0);
  EXPECT_EQ(memory::Load16(owner + kRegenHeroSecondCounter), 0);
  // A small transfer adds the base after it; no slot hero means the base alone.
  Regen().param.level = 0.5f;  // 1 x 0.5 x 0.5 = 0.25 < K_min
  memory::Store16(owner + kRegenHeroDelayCounter, 7);
  Set({50, 100, 30, 20, 20, 0});
  EXPECT_EQ(Update(), 1);
  ExpectSlot(Get(), {51.8125f, 100, 28.1875f, 20, 20, 0});
  memory::Store32(kRegenTestSlot + kRegenSlotHero, 0);
  Set({50, 100, 30, 20, 20, 0});
  EXPECT_EQ(Update(), 1);
  ExpectSlot(Get(), {51.5625f, 100, 28.4375f, 20, 20, 0});
  EXPECT_EQ(Delay(), 8);
}

TEST_F(RegenerationTest, AHealthReserveSmallerThanItsGainIsEmptiedToZero) {
  // The gain moves whole, reserve or not: 1 x 0.5 x 2 = 1 from a reserve of 0.5.
  memory::Store16(owner + kRegenHeroDelayCounter, 7);
  Set({50, 100, 0.5f, 20, 20, 0});
  EXPECT_EQ(Update(), 1);
  ExpectSlot(Get(), {51, 100, 0, 20, 20, 0});
  // The base's share empties it too: 0.25 moved, then 1.5625 of base from the 0.75 left.
  Regen().param.level = 0.5f;
  Set({50, 100, 1.0f, 20, 20, 0});
  EXPECT_EQ(Update(), 1);
  ExpectSlot(Get(), {51.8125f, 100, 0, 20, 20, 0});
}

TEST_F(RegenerationTest, NothingMovesInModeTwelveWithoutVitalsOrWithStateBitEight) {
  struct Case {
    const char* name;
    int32_t mode;
    double vitals;
    uint32_t mask;
  };
  const Case cases[] = {
      {"mode 12", 12, 1.0, 0}, {"vitals at 0", 0, 0.0, 0}, {"vitals below 0", 0, -2.0, 0}, {"state bit 8", 0, 1.0, 0x8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    memory::Store32(owner + kRegenHeroMode, uint32_t(k.mode));
    vitalsValue = k.vitals;
    SetMask(owner, k.mask);
    Set({50, 100, 30, 10, 20, 0});
    EXPECT_EQ(Update(), 1);
    ExpectSlot(Get(), {50, 100, 30, 10, 20, 0});
    EXPECT_EQ(Regen().wordC, 9);
    EXPECT_EQ(Delay(), 0);
  }
  // Other state bits do not stop it.
  memory::Store32(owner + kRegenHeroMode, 0);
  vitalsValue = 1.0;
  SetMask(owner, 0xFFFFFFF7u);
  Set({100, 100, 7, 10, 20, 5});
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Get().energy, 12.0f);
}

}  // namespace
}  // namespace components
