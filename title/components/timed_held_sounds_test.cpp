/*
 * Drives the timed and held sound updates and the take-over through their guest addresses, with
 * the sample lookup, the two play calls, the hold and the stop replaced by recording fakes. The
 * fakes and the recorded deletes write into one log, so a test can check the order of calls, while
 * separate vectors keep the arguments. A test sets nextHandle or missing before an update to
 * choose what the fakes answer. Components start with sound at -1, because the updates take any
 * other handle for a sound already playing.
 */
#include "title/components/timed_held_sounds.h"

#include <string>
#include <vector>

#include "title/components/sound_name_components.h"
#include "title/components/test_behaviour_owner.h"
#include "title/core/test_missing_items.h"

namespace components {
namespace {

using namespace behaviour_testing;

// These three have to match the numbers given to GUEST_ROUTINE for the two updates and the
// take-over, since the tests reach the code only by address.
constexpr uint32_t kTimedSoundTestUpdateAt = 0x2BB00;
constexpr uint32_t kHeldSoundTestUpdateAt = 0x2BCDB;
constexpr uint32_t kHeldSoundTestTakeOverAt = 0x2BD53;
// Planting a value here drives the held update's StreamingWaitCount check; anything but 0 keeps
// the sound from starting.
constexpr uint32_t kSoundTestLoadingWord = 0x2AE0D4;
// Non-zero, so that it can be told from the 0 the lookup fake answers for a missing sample.
constexpr uint32_t kSoundTestItem = 0x00551100;

class SoundComponentTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    // Stands in for the lookup behind FindExpectedSample. The answer is kept in foundItem so that
    // the play fakes can check it arrives unchanged, including the 0 of a missing sample.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t mode) {
      EXPECT_EQ(mode, 1u);
      found.push_back(memory::ReadGuestCString(pack, 32) + "/" + memory::ReadGuestCString(item, 32));
      log.push_back("find");
      foundItem = memory::ReadGuestCString(item, 32) == missing ? 0 : kSoundTestItem;
      return foundItem;
    });
    // Playing without a point: the timed update passes its owner as the emitter, the held update
    // passes 0.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(item, foundItem);
      EXPECT_EQ(volume, 1.0f);
      emitters.push_back(emitter);
      log.push_back("play");
      return nextHandle;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          EXPECT_EQ(item, foundItem);
          EXPECT_EQ(volume, 1.0f);
          points.push_back({x, y, z});
          log.push_back("play at");
          return nextHandle;
        });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) {
      held.push_back(h);
      log.push_back("hold");
    });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) {
      stopped.push_back(h);
      log.push_back("stop");
    });
  }
  // What both play fakes return. Anything but -1 counts as a started sound; -1 is a refusal.
  int32_t nextHandle = 41;
  std::string missing;  // the sound the packs do not hold
  uint32_t foundItem = 0;
  std::vector<std::string> found;
  std::vector<uint32_t> emitters;
  std::vector<Vec3f> points;
  std::vector<int32_t> held, stopped;
};

// A sound its pack does not hold goes to the voices as none (silence) and is named once, with
// its pack and name, by the timed and the held components alike; one the pack holds is not.
TEST_F(SoundComponentTest, ASoundThePackDoesNotHoldPlaysAsNoneAndIsNamedOnce) {
  // Two timed components of one sound, each started once.
  missing = "Gong";
  // Two components are needed because the first update leaves handle 41 in place, so a second
  // update of the same one would count its duration and never look the sample up again.
  for (int k = 0; k < 2; ++k) {
    const uint32_t timed = MakeComponent(sizeof(PositionalSoundComponent));
    PositionalSoundComponent& t = memory::Ref<PositionalSoundComponent>(timed);
    t.soundFlagA = 1;
    t.packName = AllocString("Chimes");
    t.soundName = AllocString("Gong");
    t.sound = -1;
    // The answer is 1 although the sample is missing: item 0 still goes to the play fake, which
    // returns 41, and the hold byte keeps the component.
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kTimedSoundTestUpdateAt, timed, 0u)), 1);
  }
  // A held component, refused: each update asks again.
  missing = "Drone";
  // With a refusal the stored handle stays -1, so the second held update passes the guard and
  // repeats the lookup.
  nextHandle = -1;
  const uint32_t held = MakeComponent(sizeof(NamedSoundComponent));
  memory::Ref<NamedSoundComponent>(held).sound = -1;
  memory::WriteGuestCString(held + offsetof(NamedSoundComponent, packName), "Drones", 32);
  memory::WriteGuestCString(held + offsetof(NamedSoundComponent, soundName), "Drone", 32);
  for (int k = 0; k < 2; ++k) Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHeldSoundTestUpdateAt, held, 0u);
  EXPECT_EQ(found, (std::vector<std::string>{"Chimes/Gong", "Chimes/Gong", "Drones/Drone", "Drones/Drone"}));
  // Four failed lookups give two lines, one for each pair of pack and sound name.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            (std::vector<std::string>{"error: components: the pack Chimes holds no sample Gong\n",
                                      "error: components: the pack Drones holds no sample Drone\n"}));
  // Held: not named.
  missing.clear();
  // The component still has no sound, so changing the name is enough to make the next update look
  // up the new one.
  memory::WriteGuestCString(held + offsetof(NamedSoundComponent, soundName), "Hum", 32);
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHeldSoundTestUpdateAt, held, 0u);
  EXPECT_EQ(found.back(), "Drones/Hum");
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()).size(), 2u);
}

class TimedSoundTest : public SoundComponentTest {
 protected:
  void SetUp() override {
    SoundComponentTest::SetUp();
    timed = MakeComponent(sizeof(PositionalSoundComponent));
    PositionalSoundComponent& s = Timed();
    // With the hold byte at 0 the component would end on the update that starts the sound, and the
    // duration would never be counted.
    s.soundFlagA = 1;
    s.hasPosition = 0;
    s.soundFlagB = 0;
    s.packName = AllocString("Sounds");
    s.soundName = AllocString("Bell");
    s.soundTicksA = 0;
    s.soundTicksB = 0;
    s.sound = -1;
    s.position = {7.0f, 8.0f, 9.0f};
  }
  PositionalSoundComponent& Timed() { return memory::Ref<PositionalSoundComponent>(timed); }
  uint8_t Update() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kTimedSoundTestUpdateAt, timed, 0u); }
  // How many updates answer 1 before the one that deletes.
  int LivedUpdates() {
    // The limit of 20 makes a component that never ends fail the expectation instead of looping
    // forever.
    int lived = 0;
    while (deletes.empty() && lived < 20)
      if (Update()) ++lived;
    return lived;
  }
  uint32_t timed = 0;
};

// The updates take the delay from 2 to 1 and from 1 to 0; the third finds 0 and starts the sound,
// so a delay of n means n silent updates.
TEST_F(TimedSoundTest, ADelayOfTwoStartsTheSoundOnTheThirdUpdate) {
  Timed().soundTicksA = 2;
  Timed().soundTicksB = 5;
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Update(), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"find", "play", "hold"}));
  EXPECT_EQ(found, std::vector<std::string>{"Sounds/Bell"});
  EXPECT_EQ(emitters, std::vector<uint32_t>{owner});
  EXPECT_EQ(Timed().sound, 41);
  EXPECT_EQ(held, std::vector<int32_t>{41});
}

TEST_F(TimedSoundTest, AHeldSoundLastsItsDurationThenStops) {
  struct Case {
    int32_t duration;
    int lived;  // the start, then the duration's updates
  };
  // Duration 3 answers 1 four times: the start, then 3 to 2, 2 to 1 and 1 to 0. The fifth update
  // finds 0, stops the sound and deletes. Duration 0 lives for the start alone.
  for (const Case& k : {Case{0, 1}, Case{3, 4}}) {
    SCOPED_TRACE(k.duration);
    Timed().soundTicksB = k.duration;
    Timed().sound = -1;
    deletes.clear();
    stopped.clear();
    log.clear();
    EXPECT_EQ(LivedUpdates(), k.lived);
    EXPECT_EQ(stopped, std::vector<int32_t>{41});
    EXPECT_EQ(Timed().sound, -1);
    EXPECT_EQ(log.back(), "delete");
    // The stop has to precede the delete, because the handle is read from the component itself.
    EXPECT_EQ(log[log.size() - 2], "stop");
  }
}

TEST_F(TimedSoundTest, AOneShotOrARefusedSoundEndsTheComponentAtOnce) {
  struct Case {
    const char* name;
    uint8_t hold;
    int32_t handle;
    std::vector<std::string> log;
  };
  // Both rows give the same log for different reasons: the first ends on its hold byte of 0, the
  // second on the -1 handle, which is tested before the hold byte and so ends it even with that
  // byte at 1.
  const Case cases[] = {
      {"one shot: plays on by itself", 0, 41, {"find", "play", "delete"}},
      {"refused", 1, -1, {"find", "play", "delete"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Timed().soundFlagA = k.hold;
    Timed().sound = -1;
    nextHandle = k.handle;
    deletes.clear();
    log.clear();
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(log, k.log);
    EXPECT_EQ(Timed().sound, -1);  // so that the destructor stops nothing
    EXPECT_TRUE(held.empty());
  }
}

TEST_F(TimedSoundTest, APositionalSoundPlaysAtItsPoint) {
  Timed().hasPosition = 1;
  EXPECT_EQ(Update(), 1);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 7.0f);
  EXPECT_EQ(points[0].y, 8.0f);
  EXPECT_EQ(points[0].z, 9.0f);
  EXPECT_TRUE(emitters.empty());
}

TEST_F(TimedSoundTest, ADeadOwnerEndsItWhenTheComponentEndsWithItsOwner) {
  struct Case {
    uint8_t endWithOwner;
    uint32_t mask;
    int32_t sound;
    std::vector<std::string> log;
    uint8_t result;
  };
  // The owner check comes before everything else, so the second row ends without ever looking up
  // its sound. The last row sets every bit below 0x800000 to show that only that bit counts as
  // dead.
  const Case cases[] = {
      {1, 0x800000, 41, {"stop", "delete"}, 0},
      {1, 0x800000, -1, {"delete"}, 0},
      {0, 0x800000, 41, {}, 1},
      {1, 0x7FFFFF, 41, {}, 1},
  };
  for (const Case& k : cases) {
    Timed().soundFlagB = k.endWithOwner;
    // A duration of 0 would stop the sound in the surviving rows too, and hide whether the owner
    // check had done it.
    Timed().soundTicksB = 9;
    Timed().sound = k.sound;
    SetMask(owner, k.mask);
    deletes.clear();
    log.clear();
    EXPECT_EQ(Update(), k.result);
    EXPECT_EQ(log, k.log);
    // The surviving rows keep handle 41, so only the ended ones are checked.
    if (!k.result) EXPECT_EQ(Timed().sound, -1);
  }
}

class HeldSoundTest : public SoundComponentTest {
 protected:
  void SetUp() override {
    SoundComponentTest::SetUp();
    held1 = MakeComponent(sizeof(NamedSoundComponent));
    held2 = MakeComponent(sizeof(NamedSoundComponent));
    for (uint32_t h : {held1, held2}) {
      NamedSoundComponent& s = memory::Ref<NamedSoundComponent>(h);
      s.sound = -1;
      memory::WriteGuestCString(h + offsetof(NamedSoundComponent, packName), "Loops", 32);
      memory::WriteGuestCString(h + offsetof(NamedSoundComponent, soundName), "Hum", 32);
      s.position = {4.0f, 5.0f, 6.0f};
    }
  }
  NamedSoundComponent& Held(uint32_t h) { return memory::Ref<NamedSoundComponent>(h); }
  uint8_t Update(uint32_t h) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHeldSoundTestUpdateAt, h, 0u); }
  uint32_t held1 = 0, held2 = 0;
};

TEST_F(HeldSoundTest, TheSoundStartsOnceTheLoadingDisplayIsDownAndIsKept) {
  // While the word is non-zero the update returns before the lookup, yet still answers 1, so the
  // component stays.
  PlantU32(kSoundTestLoadingWord, 3);
  EXPECT_EQ(Update(held1), 1);
  EXPECT_TRUE(log.empty());
  PlantU32(kSoundTestLoadingWord, 0);
  EXPECT_EQ(Update(held1), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"find", "play", "hold"}));
  EXPECT_EQ(found, std::vector<std::string>{"Loops/Hum"});
  EXPECT_EQ(emitters, std::vector<uint32_t>{0});  // no position, no emitter
  EXPECT_EQ(Held(held1).sound, 41);
  // Held: nothing more while it is.
  log.clear();
  EXPECT_EQ(Update(held1), 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(HeldSoundTest, ItsByteChoosesTheCapturedOwnerPositionOrNone) {
  Held(held1).atOwner = 1;
  EXPECT_EQ(Update(held1), 1);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 4.0f);
  EXPECT_EQ(points[0].z, 6.0f);
  EXPECT_TRUE(emitters.empty());
  // A refused sound is held as it is and tried again next time.
  nextHandle = -1;
  Held(held2).atOwner = 0;
  EXPECT_EQ(Update(held2), 1);
  EXPECT_EQ(held.back(), -1);
  EXPECT_EQ(Update(held2), 1);
  EXPECT_EQ(emitters.size(), 2u);
}

// Handle 17 is stopped before 23 overwrites it, as it would otherwise be lost. The other component
// is left with -1, so the sound has a single holder.
TEST_F(HeldSoundTest, ATakeOverKeepsTheNewerSoundAndStopsTheOwnOne) {
  Held(held1).sound = 17;
  Held(held2).sound = 23;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kHeldSoundTestTakeOverAt, held1, held2)), 0);
  EXPECT_EQ(stopped, std::vector<int32_t>{17});
  EXPECT_EQ(Held(held1).sound, 23);
  EXPECT_EQ(Held(held2).sound, -1);
}

}  // namespace
}  // namespace components
