/*
 * Drives the boost and its levelled base through their guest routine addresses and checks what
 * reaches the engine. The fixture plants the image constants, builds one hero in player slot 1
 * with a cue and a view object, and replaces the sound, trail and target routines with fakes that
 * append to vectors. Tests attach a boost, step it by hand and then read those vectors, the guest
 * memory and the lists of attached, destroyed and freed objects.
 */
#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using power_testing::PowerObjectsFixture;

constexpr uint32_t kSlot1 = 0x44A820 + 184;
constexpr uint32_t kViewObjectWord = 0x2C2FA4;

// All twelve fields are four bytes wide, so there is no padding and the zero-duration test can
// compare whole records with memcmp. A narrower field would break that.
struct TrailCall {
  uint32_t owner, lifetime, a, b, length;
  float width;
  uint32_t red, green, blue, alpha;
  float f1, f2;
};
struct SoundCall {
  uint32_t item, emitter;
  float volume;
};

class HeroBoostTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    state::GameTick = 700;
    // These values are exact in binary, 1/32 included, so the tests can compare floats for
    // equality.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B58D8, 44.0f);
    PlantF32(0x1B58B4, 1.0f / 32.0f);
    PlantF32(0x1B49C0, 3.5f);
    // The fake lookup below adds 0x1000 to each name, so 0xA1 becomes item 0x10A1 and a name
    // stored in place of an item would show.
    PlantU32(0x1E3988, 0xA1);
    PlantU32(0x1E398C, 0xA2);
    PlantU32(0x1E3990, 0xA3);
    // Slot 20 holds the deleting destructor, which deletion calls through the table; without these
    // entries a boost could not end itself in a test.
    PlantU32(kHeroBoostVtable + 4 * 20, 0x9A2CD);
    PlantU32(kLeveledPowerComponentVtable + 4 * 20, 0x974B0);
    // Lets the lookup by type recognise a boost from its table, which the second attach relies on
    // to find the running one.
    typeOfVtable[kHeroBoostVtable] = kHeroBoostTypeId;
    view = Alloc(256);
    // Nonzero, so that the clearing done by RestoreHero can be seen.
    memory::Store8(view + 242, 0x5C);
    PlantU32(kViewObjectWord, view);
    hero = MakeObject();
    const uint32_t packRecord = Alloc(16);
    memory::Store32(packRecord, 0x9ACC);
    memory::Store32(hero + 608, packRecord);
    memory::Store32(hero + 872, 1);
    // State 4 keeps the target search quiet; a test that wants it sets state 1.
    memory::Store32(hero + 1872, 4);
    memory::Store8(hero + 978, 0x3);
    memory::StoreF32(kSlot1 + 0x80, 2.25f);
    memory::StoreF32(kSlot1 + 0x84, 7.0f);
    cue = Alloc(48);
    memory::Store32(cue + 8, 0x01020304);
    memory::Store32(hero + 2044, cue);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t mode) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(mode, 1u);
      return item + 0x1000;
    });
    // Each sound gets the same handle, 0x55, so the tests tell sounds apart by item and order, not
    // by handle.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      sounds.push_back({item, emitter, volume});
      return 0x55;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(
        0x33914, [this](uint32_t owner, uint32_t lifetime, uint32_t a, uint32_t b, uint32_t length, float width,
                        uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, float f1, float f2) {
          trails.push_back({owner, lifetime, a, b, length, width, red, green, blue, alpha, f1, f2});
          return true;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x9B82B, [this](uint32_t owner, float a, float b, float range, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                        uint32_t g) {
          EXPECT_EQ(a, 0.0f);
          EXPECT_EQ(b, 44.0f);
          EXPECT_EQ(range, 0.0f);
          EXPECT_EQ(d, 3u);
          EXPECT_EQ(turn, 1);
          EXPECT_EQ(e + g, 0u);
          EXPECT_EQ(f, 16u);
          targetSearches.push_back(owner);
          return 0u;
        });
  }
  // The 99 lands in the argument that Construct ignores. The default value factor of 0.75 lies
  // inside the planted limits, so it is kept unclamped, and the default boost of 3 makes the ramp
  // climb by 2/32 a step.
  uint8_t Attach(int32_t duration, float valueFactor = 0.75f, float boost = 3.0f) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, uint8_t, int32_t, float, float, float, uint32_t, float)>(
        0x974D2, hero, 0xDE5C, 4, duration, boost, 1.75f, 99.0f, 0x1BB000, valueFactor);
  }
  uint8_t Step(uint32_t b) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x975B4, b, 0xCCCC); }
  HeroBoostComponent& Boost(uint32_t at) { return memory::Ref<HeroBoostComponent>(at); }
  uint32_t CueColour() const { return memory::Load32(cue + 8); }
  float SlotFactor() const { return memory::LoadF32(kSlot1 + 0x84); }

  uint32_t hero = 0, cue = 0, view = 0;
  std::vector<SoundCall> sounds;
  std::vector<int32_t> held, stopped;
  std::vector<TrailCall> trails;
  std::vector<uint32_t> targetSearches;
};

TEST_F(HeroBoostTest, LeveledBaseKeepsThePowerAndTakesOnlyLevelsOneToFive) {
  const uint32_t k = Alloc(32);
  // Filled with 0xEE so that a field the constructor leaves unset cannot pass as a zero.
  memory::FillGuest(k, 0xEE, 32);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint8_t, int32_t, uint32_t)>(0x9388F, k, hero,
                                                                                                 0xDE5C, 3, 45, 0)),
            k);
  const LeveledPowerComponent& l = memory::Ref<LeveledPowerComponent>(k);
  EXPECT_EQ(l.vtable, kLeveledPowerComponentVtable);
  EXPECT_EQ(l.owner, hero);
  EXPECT_EQ(l.descriptor, 0xDE5Cu);
  EXPECT_EQ(l.duration, 45);
  EXPECT_EQ(l.startTick, 700u);
  EXPECT_EQ(l.level, 3);
  EXPECT_EQ(l.name, 0x1BD770u);
  // The rows share one object and depend on order: the three refused levels must leave the 3 from
  // construction, then 1 and 5 are taken.
  const struct {
    uint8_t level, result, after;
  } cases[] = {{0, 0, 3}, {6, 0, 3}, {255, 0, 3}, {1, 1, 1}, {5, 1, 5}};
  for (const auto& t : cases) {
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(0x938D5, k, t.level)), t.result) << int(t.level);
    EXPECT_EQ(l.level, t.after) << int(t.level);
  }
  // The first construction passed name 0 and got a default; this one shows that a nonzero name is
  // kept.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint8_t, int32_t, uint32_t)>(0x9388F, k, hero, 0, 1, 0, 0x1BB1);
  EXPECT_EQ(l.name, 0x1BB1u);
  // Wipes the table word so the check below proves that the destructor writes it.
  memory::Store32(k, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x974B0, k, 1)), k);
  EXPECT_EQ(l.vtable, kLeveledPowerComponentVtable);
  EXPECT_EQ(destroyedBases, std::vector<uint32_t>{k});
  EXPECT_EQ(freed, std::vector<uint32_t>{k});
}

TEST_F(HeroBoostTest, AttachBuildsTheBoostAndClampsTheValueFactor) {
  const struct {
    float given, kept;
  } cases[] = {{0.75f, 0.75f}, {0.1f, 0.5f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {4.0f, 1.0f}};
  for (const auto& t : cases) {
    // Forgets the boost of the previous row; otherwise the attach would extend it and never reach
    // the clamp.
    Attached(hero).clear();
    EXPECT_EQ(Attach(200, t.given), 1);
    ASSERT_EQ(Attached(hero).size(), 1u);
    const HeroBoostComponent& b = Boost(Attached(hero)[0]);
    EXPECT_EQ(b.valueFactor, t.kept) << t.given;
    EXPECT_EQ(b.base.vtable, kHeroBoostVtable);
    EXPECT_EQ(b.base.owner, hero);
    EXPECT_EQ(b.base.descriptor, 0xDE5Cu);
    EXPECT_EQ(b.base.level, 4);
    EXPECT_EQ(b.base.name, 0x1BB000u);
    EXPECT_EQ(b.durationSteps, 200);
    EXPECT_EQ(b.steps, 0);
    EXPECT_EQ(b.loopSound, -1);
    EXPECT_EQ(b.boost, 3.0f);
    EXPECT_EQ(b.heroFactor, 1.75f);
    EXPECT_EQ(b.hero, hero);
    EXPECT_EQ(b.startSound, 0x10A1u);
    EXPECT_EQ(b.loopItem, 0x10A2u);
    EXPECT_EQ(b.endSound, 0x10A3u);
  }
  EXPECT_EQ(memory::LoadF32(hero + 1292), 1.75f);
  EXPECT_EQ(allocated.back(), 76u);
}

// A refused component is destroyed and freed once, while a failed allocation stops before the add,
// so the count of attempts stays at 1.
TEST_F(HeroBoostTest, RefusedOrUnallocatedBoostsReportZero) {
  refuseAdds = true;
  EXPECT_EQ(Attach(200), 0);
  ASSERT_EQ(addAttempts.size(), 1u);
  EXPECT_EQ(destroyedBases, addAttempts);
  EXPECT_EQ(freed, addAttempts);
  refuseAdds = false;
  failAllocations = true;
  EXPECT_EQ(Attach(200), 0);
  EXPECT_EQ(addAttempts.size(), 1u);
  EXPECT_TRUE(Attached(hero).empty());
}

TEST_F(HeroBoostTest, ASecondAttachAddsItsDurationAndRestartsTheRamp) {
  EXPECT_EQ(Attach(200), 1);
  const uint32_t b = Attached(hero)[0];
  // Forty steps of 200 pass the ramp and enter the steady phase, so the start and loop sounds have
  // both played before the second attach.
  for (int k = 0; k < 40; ++k) Step(b);
  // The 0.6 and the 9 must be dropped, as the running boost keeps its own factors.
  EXPECT_EQ(Attach(150, 0.6f, 9.0f), 1);
  ASSERT_EQ(Attached(hero), std::vector<uint32_t>{b});
  EXPECT_EQ(Boost(b).durationSteps, 350);
  EXPECT_EQ(Boost(b).steps, 0);
  EXPECT_EQ(Boost(b).boost, 3.0f);
  EXPECT_EQ(Boost(b).valueFactor, 0.75f);
  trails.clear();
  Step(b);
  EXPECT_EQ(trails.size(), 4u);
  EXPECT_EQ(trails[0].lifetime, 350u);
  EXPECT_EQ(SlotFactor(), 1.0625f);  // (3 - 1) x (1 / 32) + 1
  EXPECT_EQ(sounds.size(), 2u);      // the start sound and the loop sound, once each
}

TEST_F(HeroBoostTest, ADurationOfZeroAttachesItsTrailsPlaysTheEndSoundAndRestoresTheHero) {
  const uint32_t oldTrail = Alloc(16);
  // A trail left from before deletes itself through its slot 20.
  const uint32_t trailTable = Alloc(4 * 21);
  memory::Store32(trailTable + 80, power_testing::PowerTestEntry(30));
  memory::Store32(oldTrail, trailTable);
  typeOfVtable[trailTable] = 0x1DD940;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(power_testing::PowerTestEntry(30), [this](uint32_t self, uint32_t f) {
    EXPECT_EQ(f, 1u);
    // The entry has to leave the list here, or the removal loop in AttachTrails would keep finding
    // it.
    auto& items = Attached(hero);
    items.erase(std::remove(items.begin(), items.end(), self), items.end());
    return self;
  });
  Attached(hero).push_back(oldTrail);
  EXPECT_EQ(Attach(0), 1);
  const uint32_t b = Attached(hero)[1];
  EXPECT_EQ(Step(b), 1);
  EXPECT_TRUE(Attached(hero).empty());
  ASSERT_EQ(trails.size(), 4u);
  const TrailCall expected[] = {{hero, 0, 4, 6, 1000, 3.5f, 64, 15, 15, 96, 1.0f, 1.0f},
                                {hero, 0, 5, 7, 1000, 3.5f, 64, 15, 15, 96, 1.0f, 1.0f},
                                {hero, 0, 6, 2, 250, 3.5f, 102, 102, 0, 96, 1.0f, 1.0f},
                                {hero, 0, 7, 3, 250, 3.5f, 102, 102, 0, 96, 1.0f, 1.0f}};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(memcmp(&trails[k], &expected[k], sizeof(TrailCall)), 0) << k;
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].item, 0x10A3u);
  EXPECT_EQ(sounds[0].emitter, hero);
  EXPECT_EQ(sounds[0].volume, 1.0f);
  EXPECT_EQ(freed, std::vector<uint32_t>{b});
  EXPECT_EQ(memory::Load8(view + 242), 0);
  EXPECT_EQ(SlotFactor(), 1.0f);
  EXPECT_EQ(memory::LoadF32(hero + 1292), 1.0f);
  EXPECT_EQ(memory::LoadF32(hero + 1296), 2.25f);
}

TEST_F(HeroBoostTest, RampSteadyAndLastStepsFollowTheirColoursAndSounds) {
  EXPECT_EQ(Attach(100), 1);
  const uint32_t b = Attached(hero)[0];
  memory::Store32(hero + 1872, 1);
  for (int32_t n = 1; n <= 100; ++n) {
    // A marker written before each step shows whether the step touched the colour at all: steps 30
    // to 40 must leave it.
    memory::Store32(cue + 8, 0xDEAD);
    Step(b);
    if (n < 30) {
      EXPECT_EQ(CueColour(), n % 5 == 0 ? 0x10FFFFFFu : 0x104040FFu) << n;
      EXPECT_EQ(SlotFactor(), float(2.0 * n / 32.0 + 1.0)) << n;
    } else if (n <= 40) {
      EXPECT_EQ(CueColour(), 0xDEADu) << n;
    } else {
      EXPECT_EQ(CueColour(), n % 2 ? 0x104040FFu : 0x10FFFFFFu) << n;
    }
    if (n == 1) EXPECT_EQ(sounds.size(), 1u);
    if (n == 30) EXPECT_EQ(held, std::vector<int32_t>{0x55});
    if (n == 40) EXPECT_TRUE(stopped.empty());
    if (n == 41) EXPECT_EQ(stopped, std::vector<int32_t>{0x55});
  }
  // One search for each of the 100 steps; the count is taken before step 101, which ends the boost
  // ahead of the search.
  EXPECT_EQ(targetSearches.size(), 100u);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].item, 0x10A1u);
  EXPECT_EQ(sounds[1].item, 0x10A2u);
  EXPECT_EQ(Boost(b).loopSound, -1);
  EXPECT_EQ(stopped.size(), 1u);
  EXPECT_EQ(Attached(hero).size(), 1u);
  Step(b);
  EXPECT_TRUE(Attached(hero).empty());
  EXPECT_EQ(sounds.back().item, 0x10A3u);
}

TEST_F(HeroBoostTest, TheGoneBitEndsTheBoostWithoutTheEndSound) {
  EXPECT_EQ(Attach(100), 1);
  const uint32_t b = Attached(hero)[0];
  Step(b);
  // Set after one normal step, so the start sound is the single sound expected and the end sound
  // must be missing.
  memory::Store32(hero + power_testing::kObjStateLow, 0x800000);
  EXPECT_EQ(Step(b), 1);
  EXPECT_TRUE(Attached(hero).empty());
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_TRUE(targetSearches.empty());
  EXPECT_EQ(memory::LoadF32(hero + 1296), 2.25f);
}

TEST_F(HeroBoostTest, ValuesAreScaledAndTheCueRunsThroughItsTable) {
  EXPECT_EQ(Attach(100, 0.75f), 1);
  const uint32_t b = Attached(hero)[0];
  const uint32_t record = Alloc(12);
  memory::StoreF32(record + 8, 10.0f);
  EXPECT_EQ((Call<Thiscall, float(uint32_t, uint32_t)>(0x939DB, b, record)), 7.5f);
  EXPECT_EQ(memory::LoadF32(record + 8), 7.5f);
  int runs = 0;
  // The update sits in the second entry of the cue's table. The routine is called directly below,
  // since the boost's Update only sets the colour.
  memory::Store32(cue, MakeVtable({0, power_testing::PowerTestEntry(31)}));
  Fake<Thiscall, uint8_t(uint32_t)>(power_testing::PowerTestEntry(31), [&](uint32_t self) {
    EXPECT_EQ(self, cue);
    ++runs;
    return uint8_t(1);
  });
  Call<Thiscall, void(uint32_t)>(0x939CD, b);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace powers
