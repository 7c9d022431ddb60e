/*
 * Checks two timed power components by calling their routines at guest addresses: a highlight cue
 * on a hero and a trigger that starts an effect after a delay. Each fixture plants the vtable
 * words and constants the routines read, and puts fakes that record their arguments behind the
 * calls they make. The tests attach a component, step it by hand, then compare its fields and the
 * recorded calls with the fixture's lists of attached and freed objects. Time passes only through
 * Step, so a step number in an expectation is a count of calls.
 */
#include "title/powers/hero_highlight_cue.h"

#include <vector>

#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

class HighlightCueTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B49E8, 200.75f);
    PlantF32(0x1B4A0C, 3.0f);
    PlantU32(kHeroHighlightCueVtable + 4 * 20, 0x9A2B1);
    typeOfVtable[kHeroHighlightCueVtable] = kHeroHighlightCueTypeId;
    // The cue embedded in the component is updated through slot 1 of its own vtable, so this fake
    // records which address each step hands over.
    PlantU32(kPowerCueVtable + 4, PowerTestEntry(60));
    Fake<Thiscall, uint8_t(uint32_t)>(PowerTestEntry(60), [this](uint32_t cue) {
      cueSteps.push_back(cue);
      return uint8_t(1);
    });
    hero = MakeObject();
    memory::Store32(hero + power_testing::kObjStateLow, 0x100000);
  }
  uint8_t Attach() { return Call<Cdecl, uint8_t(uint32_t)>(0x97137, hero); }
  HeroHighlightCue& H(uint32_t at) { return memory::Ref<HeroHighlightCue>(at); }
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x970EE, at, 0xCCCCCCCC); }

  uint32_t hero = 0;
  std::vector<uint32_t> cueSteps;
};

TEST_F(HighlightCueTest, AttachBuildsTheCueAndASecondAttachRestartsIt) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t first = Attached(hero).back();
  const HeroHighlightCue& h = H(first);
  EXPECT_EQ(h.vtable, kHeroHighlightCueVtable);
  EXPECT_EQ(h.duration, 60);
  EXPECT_EQ(h.colour[0], 200.75f);
  EXPECT_EQ(h.colour[2], 200.75f);
  // 200.75 is truncated, not rounded, on its way into a colour byte: 200 is 0xC8, while 201 would
  // give 0xC9.
  EXPECT_EQ(h.cue.colour, 0x05C8C8C8u);
  EXPECT_EQ(h.cue.low, 10);
  EXPECT_EQ(h.cue.high, 20);
  EXPECT_EQ(h.cue.rate, 3.0f);
  EXPECT_EQ(h.cue.stopEnd, 1);
  // The embedded cue starts 56 bytes into the component, and its second word is the hero it
  // belongs to.
  EXPECT_EQ(memory::Load32(first + 56 + 4), hero);
  Step(first);
  EXPECT_EQ(H(first).ticks, 1);

  ASSERT_EQ(Attach(), 1);
  EXPECT_EQ(freed, std::vector<uint32_t>{first});
  ASSERT_EQ(Attached(hero).size(), 1u);
  EXPECT_EQ(H(Attached(hero).back()).ticks, 0);
}

TEST_F(HighlightCueTest, OnlyAPlayerHeroGetsACueAndKeepsItsOwn) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t first = Attached(hero).back();
  // All twenty bits below 0x100000 are set here, so the refusal shows that none of them can stand
  // in for that one.
  memory::Store32(hero + power_testing::kObjStateLow, 0x0FFFFF);
  EXPECT_EQ(Attach(), 0);
  EXPECT_EQ(Attached(hero), std::vector<uint32_t>{first});
  EXPECT_TRUE(freed.empty());

  memory::Store32(hero + power_testing::kObjStateLow, 0x100000);
  refuseAdds = true;
  EXPECT_EQ(Attach(), 0);
  // Two frees: the running cue goes first to make room, then the new one is deleted because the
  // list refused it.
  EXPECT_EQ(freed.size(), 2u);
  EXPECT_EQ(freed.back(), addAttempts.back());
}

TEST_F(HighlightCueTest, LevelsClimbEachUpdateAndTheSixtiethDeletesWithoutALastSet) {
  ASSERT_EQ(Attach(), 1);
  const uint32_t at = Attached(hero).back();
  const uint32_t cue = at + 56;
  ASSERT_EQ(Step(at), 1);
  // After step n the levels are 5 + n and 10 + n: 6 and 11 here, 64 and 69 after step 59.
  EXPECT_EQ(H(at).cue.low, 6);
  EXPECT_EQ(H(at).cue.high, 11);
  for (int i = 2; i < 60; ++i) ASSERT_EQ(Step(at), 1) << i;
  EXPECT_EQ(H(at).cue.low, 64);
  EXPECT_EQ(H(at).cue.high, 69);
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  // Step 60 would have given 65 and 70, so the old levels show that the deleting step skips the
  // write. The embedded cue is still updated on that step, hence 60 entries below.
  EXPECT_EQ(H(at).cue.low, 64);
  EXPECT_EQ(H(at).cue.high, 69);
  EXPECT_EQ(cueSteps, std::vector<uint32_t>(60, cue));
  EXPECT_TRUE(Attached(hero).empty());
}

class DelayedTriggerTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantU32(kDelayedEffectTriggerVtable + 4 * 20, 0x977B5);
    PlantU32(0x1E3994, 0x1E39A0);
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [](int32_t hero) { return 0x7000u + uint32_t(hero); });
    // Only pack 0x7006 with the planted item name yields the sound, so the trigger has to ask for
    // hero 6 to get 0x5EED.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t mode) {
      EXPECT_EQ(mode, 1u);
      return pack == 0x7006 && item == 0x1E39A0 ? 0x5EEDu : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      sounds.push_back({sound, emitter});
      EXPECT_EQ(volume, 1.0f);
      return 3;
    });
    Fake<Cdecl, uint8_t(uint32_t, int32_t, float)>(0x366B0, [this](uint32_t t, int32_t ticks, float value) {
      effects.push_back({t, uint32_t(ticks)});
      effectValue = value;
      return uint8_t(1);
    });
    listTable = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(61)});
    NewTarget();
    // The target is read when the call arrives, so the check still holds after NewTarget has
    // replaced the object.
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(61), [this](uint32_t list, float f) {
      EXPECT_EQ(list, target + power_testing::kObjList);
      speeds.push_back(f);
    });
  }
  void NewTarget() {
    target = MakeObject();
    memory::Store32(target + power_testing::kObjList, listTable);
  }
  uint8_t Attach(int32_t delay, int32_t length, float value = 2.5f) {
    return Call<Cdecl, uint8_t(uint32_t, int32_t, int32_t, float)>(0x97725, target, delay, length, value);
  }
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x93B89, at, 0xCCCCCCCC); }

  uint32_t target = 0, listTable = 0;
  std::vector<std::vector<uint32_t>> sounds, effects;
  float effectValue = 0.0f;
  std::vector<float> speeds;
};

TEST_F(DelayedTriggerTest, StartsOnTheDelayStepAndEndsOnTheEndStep) {
  ASSERT_EQ(Attach(3, 4), 1);
  const uint32_t at = Attached(target).back();
  EXPECT_EQ(memory::Ref<DelayedEffectTrigger>(at).endStep, 7);
  for (int n = 1; n <= 6; ++n) {
    ASSERT_EQ(Step(at), 1);
    EXPECT_EQ(sounds.size(), n >= 3 ? 1u : 0u) << n;
  }
  EXPECT_EQ(sounds, (std::vector<std::vector<uint32_t>>{{0x5EED, target}}));
  // The effect receives 7, the end step 3 + 4, and not the length 4.
  EXPECT_EQ(effects, (std::vector<std::vector<uint32_t>>{{target, 7}}));
  EXPECT_EQ(effectValue, 2.5f);
  EXPECT_EQ(speeds, std::vector<float>{1.0f});
  EXPECT_TRUE(freed.empty());
  // The ending step still returns 1, unlike the highlight cue's last step, so the free list is
  // what shows the deletion.
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  EXPECT_TRUE(Attached(target).empty());
}

TEST_F(DelayedTriggerTest, LengthZeroNeverEndsAndDelayZeroNeverStarts) {
  ASSERT_EQ(Attach(2, 0), 1);
  const uint32_t a = Attached(target).back();
  // The end step equals the start step here, 2 + 0, and passing it frees nothing.
  for (int n = 0; n < 10; ++n) Step(a);
  EXPECT_EQ(effects.size(), 1u);
  EXPECT_TRUE(freed.empty());

  for (int32_t delay : {0, -2}) {
    NewTarget();
    ASSERT_EQ(Attach(delay, 5), 1);
    const uint32_t b = Attached(target).back();
    // Stepping goes on after the deletion; the free count below shows that each trigger is freed
    // once only.
    for (int n = 0; n < 10; ++n) Step(b);
    EXPECT_EQ(effects.size(), 1u) << delay;
    EXPECT_EQ(freed.size(), delay == 0 ? 1u : 2u) << delay;  // ends on step 5, or step 3
    EXPECT_EQ(freed.back(), b);
  }
}

TEST_F(DelayedTriggerTest, ABlockingComponentRefusesTheTrigger) {
  for (uint32_t type : {0x1E3A0Cu, 0x1DD8E8u}) {
    NewTarget();
    const uint32_t blocker = Alloc(16);
    // The remainder gives each blocker its own vtable address, 0x1BFF0C and 0x1BFF08, so the two
    // types do not share an entry in the map.
    memory::Store32(blocker, 0x1BFF00 + type % 16);
    typeOfVtable[memory::Load32(blocker)] = type;
    Attached(target).push_back(blocker);
    EXPECT_EQ(Attach(3, 4), 0) << type;
    EXPECT_EQ(Attached(target).size(), 1u);
  }
  // The refusal comes before any memory is taken for the trigger.
  EXPECT_TRUE(allocated.empty());
}

}  // namespace
}  // namespace powers
