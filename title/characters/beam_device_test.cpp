/*
 * Drives the beam device and its rig through their guest entry points and compares the calls they
 * make, as logged strings in exact order, with the expected ones. Functions outside the device are
 * replaced by fakes that append to a shared log, which tests clear between steps. One fixture
 * fakes the slot objects, a second builds on it to run whole frames against a hand-set tick, and a
 * third fakes the base and member constructors to follow building and teardown. Addresses inside
 * the device are logged as hex offsets from its start, so 128 is the hit sound at 296 and F0 the
 * component list at 240.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/beam_device.h"
#include "title/characters/beam_switch.h"
#include "title/characters/character_factory.h"
#include "title/characters/test_characters.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace characters::characters_testing {
namespace {

// Fakes the state mask and the three slot functions, so that switching the slot objects shows up
// in the log as "on" or "off" with the slot and the last argument.
class BeamDeviceTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // Each known name gets its own slot number and any other name gets -5, so a wrong or swapped
    // name changes the logged text.
    Fake<Cdecl, int32_t(uint32_t)>(dispatch::TitleEntry(14, 0xC11), [](uint32_t name) {
      return name == kNpc11SlotName0 ? 7 : name == kNpc11SlotName1 ? 8 : name == kNpc11SlotName2 ? 9 : -5;
    });
    Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC14), [this](int32_t s, uint8_t r) {
      Log("on " + std::to_string(s) + " " + std::to_string(r));
    });
    Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC15), [this](int32_t s, uint8_t r) {
      Log("off " + std::to_string(s) + " " + std::to_string(r));
    });
  }
};

// Relies on the registered device starting at 0, so the first check covers the state before any
// device exists.
TEST_F(BeamDeviceTest, GetBeamDeviceReturnsTheRegisteredDevice) {
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetBeamDeviceAt)), 0u);
  // An arbitrary number will do, since the getter returns the stored address without reading
  // through it.
  RegisteredBeamDevice = 0x1234560u;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetBeamDeviceAt)), 0x1234560u);
}

// The order is part of the check: the slots must be switched in the order 7, 8, 9 both ways, with
// 0 as the last argument.
TEST_F(BeamDeviceTest, SwitchesTheThreeSlotObjectsInOrder) {
  Call<Cdecl, void(uint8_t)>(kSwitchNamedSlotObjectsAt, 1);
  Call<Cdecl, void(uint8_t)>(kSwitchNamedSlotObjectsAt, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"on 7 0", "on 8 0", "on 9 0", "off 7 0", "off 8 0", "off 9 0"}));
}

TEST_F(BeamDeviceTest, BeamTargetsByStateBits) {
  const uint32_t o = MakeObject({});
  // The last row sets the lower bits apart from the accepted ones: 0xFFEFFFFF lacks 0x100000, and
  // 0xFFAF lacks both 0x10 and 0x40. It would fail if the filter tested a wider mask.
  const struct { uint32_t low, high; uint8_t want; } cases[] = {
      {0, 0, 0}, {0x100000, 0, 1}, {0, 0x10, 1}, {0, 0x40, 1}, {0, 0x20, 0}, {0x800000, 0x8, 0}, {0xFFEFFFFF, 0xFFAF, 0}};
  for (const auto& k : cases) {
    Game(o).stateMaskLow = k.low;
    Game(o).stateMaskHigh = k.high;
    // The device address 0x500 is made up; the filter does not use its first argument.
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kBeamDeviceIsBeamTargetAt, 0x500u, o)), k.want)
        << Hex(k.low) << " " << Hex(k.high);
  }
  // A null object must be refused before its state mask is asked for.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kBeamDeviceIsBeamTargetAt, 0x500u, 0u)), 0);
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Calls the advance on a bare block of 368 bytes, the 160 of the base plus the 208 of the device's
// fields, since it touches no other state than the tick.
TEST_F(BeamDeviceTest, AdvancePhaseCountsToFourAndRestartsTheTimelineThere) {
  const uint32_t device = Alloc(368);
  BeamDeviceFields& d = BeamDeviceOf(device);
  // Besides the normal steps this covers the values that must stay put: 4 as the last phase, 7
  // above it, and -1, which the unsigned compare treats as a huge number.
  const struct { int32_t phase, want; } cases[] = {{0, 1}, {3, 4}, {4, 4}, {-1, -1}, {7, 7}};
  for (const auto& k : cases) {
    d.phase = k.phase;
    // The tick differs from case to case, 504 for phase 4 for instance, so the start tick is shown
    // to be stamped even when the phase does not move.
    state::GameTick = 500 + k.phase;
    Call<Thiscall, void(uint32_t)>(kBeamDeviceAdvancePhaseAt, device);
    EXPECT_EQ(d.phase, k.want) << k.phase;
    EXPECT_EQ(d.phaseStartTick, 500 + k.phase);
  }
}

TEST_F(BeamDeviceTest, AHitDuringTheHitSoundDoesNotRestartIt) {
  const uint32_t device = Alloc(368);
  int plays = 0;
  // Checks that the reference played is the one embedded at offset 296 and that the device itself
  // is the emitter.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x6CBEE, [&](uint32_t s, uint32_t e) {
    EXPECT_EQ(s, device + 296);
    EXPECT_EQ(e, device);
    ++plays;
  });
  BeamDeviceOf(device).hitSoundTimer = -1;
  Call<Thiscall, void(uint32_t)>(kBeamDevicePlayHitSoundAt, device);
  EXPECT_EQ(BeamDeviceOf(device).hitSoundTimer, 150);
  // 0 is the edge case: the sound is due to stop on the next update but still counts as playing,
  // so the second hit must neither play nor reload the timer.
  BeamDeviceOf(device).hitSoundTimer = 0;
  Call<Thiscall, void(uint32_t)>(kBeamDevicePlayHitSoundAt, device);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(BeamDeviceOf(device).hitSoundTimer, 0);
}

TEST_F(BeamDeviceTest, ACharacterHitCountsAndSoundsAtTheLastCreatedCharacter) {
  const uint32_t device = Alloc(368), boss = MakeObject({});
  // Sets up the handle before the next call stores the character in it; the device reads the
  // character back through this same handle.
  Call<Thiscall, uint32_t(uint32_t)>(0x13C80, kLastCreatedCharacter);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, kLastCreatedCharacter, boss);
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [&](uint32_t p, uint32_t s, uint32_t e, float v) {
    Log("sound " + Hex(p) + " " + Hex(s) + " " + Hex(e) + " " + std::to_string(v));
    return 3;
  });
  // Starting at 2 shows that the count goes up by one instead of being set.
  BeamDeviceOf(device).zapCount = 2;
  Call<Thiscall, void(uint32_t)>(kBeamDeviceOnTetheredCharacterAt, device);
  EXPECT_EQ(BeamDeviceOf(device).zapCount, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound " + Hex(kNpc11AttackPack) + " " + Hex(kBeamCharacterHitSound) + " " +
                                             Hex(boss) + " 1.000000"}));
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// A device with its own table, a component list that logs its step, the base update, the rig
// and the sounds faked, and the last created character behind the factory's handle.
class BeamDeviceFrameTest : public BeamDeviceTest {
 protected:
  // Fills in by hand the few fields an update needs instead of running the constructor. The hum
  // counts as already started and the hit sound as idle, so an ordinary update logs just the base
  // update and the list step.
  void SetUp() override {
    BeamDeviceTest::SetUp();
    device = Alloc(368);
    memory::Store32(device, BeamDeviceVtable());
    Game(device).position = {10.0f, 20.0f, 30.0f};
    // Slot 7 is the sole filled entry of the list's table. The stub logs the list's offset in the
    // device and the two words of the step record, its object and its factor.
    memory::Store32(device + 240, MakeVtable({0, 0, 0, 0, 0, 0, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                                                Log("list step " + Hex(l - device) + " " + Hex(memory::Load32(r)) + " " +
                                                    std::to_string(memory::LoadF32(r + 4)));
                                              })}));
    // Plants the stub in the base's own table at slot 22. This works because the device reads that
    // entry at the time of the call.
    PlantU32(0x1C6244 + 4 * 22, Stub<Thiscall, void(uint32_t)>([this](uint32_t o) { Log("base update " + Hex(o)); }));
    D().humSound = 5;
    D().hitSoundTimer = -1;
    RegisteredBeamDeviceRig = rig = MakeObject({});
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t l) {
      Log("item " + memory::ReadGuestCString(p, 32) + " " + memory::ReadGuestCString(i, 32) + " " + std::to_string(l));
      return 0x4321u;
    });
    // The coordinates are logged as their sum, 10 + 20 + 30 = 60. The returned 77 has to turn up
    // again as the held and stored sound.
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
      Log("hum " + Hex(s) + " " + std::to_string(x + y + z) + " " + std::to_string(v));
      return 77;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Thiscall, void(uint32_t)>(0x6CC26, [this](uint32_t s) { Log("stop " + Hex(s - device)); });
    // Puts a question mark in the log when the animation is played on anything but the registered
    // rig.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, [this](uint32_t o, uint32_t a, uint32_t f) {
      Log("rig " + std::string(o == rig ? "" : "? ") + memory::ReadGuestCString(a, 32) + " " + Hex(f));
    });
    Fake<Cdecl, bool(uint32_t, float)>(kAttachBeamBurstAt, [this](uint32_t o, float d) {
      Log("burst " + Hex(o) + " " + std::to_string(d));
      return true;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this](uint32_t p, uint32_t s, uint32_t e, float v) {
      Log("sound " + memory::ReadGuestCString(p, 32) + " " + memory::ReadGuestCString(s, 32) + " " + Hex(e) + " " +
          std::to_string(v));
      return 3;
    });
    boss = MakeObject({});
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, kLastCreatedCharacter);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, kLastCreatedCharacter, boss);
    state::GameTick = 1000;
    state::OverlayState = 0;
  }
  BeamDeviceFields& D() { return BeamDeviceOf(device); }
  // Leaves the tick alone, so a test can run several updates within one tick or place the tick
  // itself.
  void Update() { Call<Thiscall, void(uint32_t)>(kBeamDeviceUpdateFrameAt, device); }
  // Runs updates up to and including `tick`, keeping the calls other than the steady ones.
  void RunTo(int32_t tick) {
    // The tick moves before each update, so the first update runs at the old tick plus one, and a
    // phase started at the current tick sees 1 there.
    while (state::GameTick < tick) {
      state::GameTick = state::GameTick + 1;
      Update();
    }
    // Drops the two lines that an ordinary update writes, so that tests of the timeline can
    // compare the events alone. It filters the whole log, including lines from before the call.
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& s) { return s.rfind("list step", 0) == 0 || s.rfind("base update", 0) == 0; }),
                calls.end());
  }
  uint32_t device = 0, rig = 0, boss = 0;
};

// The second update must add no hum lines, since the stored handle is no longer -1. The hum also
// has to come before the base update, and the base before the components.
TEST_F(BeamDeviceFrameTest, StartsAndHoldsItsHumOnceThenStepsTheBaseAndItsComponents) {
  D().humSound = -1;
  Update();
  Update();
  const std::string d = Hex(device);
  EXPECT_EQ(calls, (std::vector<std::string>{"item npc11_attack beam_hum 1", "hum 4321 60.000000 1.000000", "hold 77",
                                             "base update " + d, "list step F0 " + d + " 1.000000", "base update " + d,
                                             "list step F0 " + d + " 1.000000"}));
  EXPECT_EQ(D().humSound, 77);
}

TEST_F(BeamDeviceFrameTest, TheHitSoundStopsOnThe151stUpdateAfterItStartsAndAHitMeanwhileDoesNotRestartIt) {
  Fake<Thiscall, void(uint32_t, uint32_t)>(
      0x6CBEE, [this](uint32_t r, uint32_t emitter) { Log("play " + Hex(r - device) + " " + Hex(emitter)); });
  Call<Thiscall, void(uint32_t)>(kBeamDevicePlayHitSoundAt, device);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].substr(calls[0].rfind(' ') + 1), Hex(device));  // on the device
  // Runs one update past the stop, to show that the sound is stopped once and the timer does not
  // count below -1.
  for (int i = 1; i <= 152; ++i) {
    calls.clear();
    // By now the timer is down to 51, so this hit is ignored; had it reloaded the timer, the stop
    // would not come on update 151.
    if (i == 100) Call<Thiscall, void(uint32_t)>(kBeamDevicePlayHitSoundAt, device);
    Update();
    const bool stopped = std::find(calls.begin(), calls.end(), "stop 128") != calls.end();
    EXPECT_EQ(stopped, i == 151) << i;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("play", 0) == 0; }),
              0)
        << i;
  }
  EXPECT_EQ(D().hitSoundTimer, -1);
}

TEST_F(BeamDeviceFrameTest, TheSlotObjectsComeBackOnOnlyWhileTheLastCreatedCharacterLives) {
  // The first row sets a neighbouring bit to show that 0x800000 alone decides. The row with the
  // emptied handle comes last because the character is not put back.
  const struct { uint32_t mask; bool gone; bool on; } cases[] = {
      {0x400000, false, true}, {0x800000, false, false}, {0, true, false}};
  for (const auto& k : cases) {
    calls.clear();
    Game(boss).stateMaskLow = k.mask;
    if (k.gone) Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, kLastCreatedCharacter, 0u);
    // Two updates are needed: the first takes the timer from 2 to 1 and must stay silent, the
    // second takes it to 0 and decides.
    D().slotsOffTimer = 2;
    RunTo(state::GameTick + 1);
    EXPECT_TRUE(calls.empty()) << k.mask;
    EXPECT_EQ(D().slotsOffTimer, 1);
    RunTo(state::GameTick + 1);
    const std::vector<std::string> on{"on 7 0", "on 8 0", "on 9 0"};
    // When the character is gone or marked, nothing is logged, yet the timer has run out all the
    // same.
    EXPECT_EQ(calls, k.on ? on : std::vector<std::string>()) << k.mask;
    EXPECT_EQ(D().slotsOffTimer, 0);
  }
}

TEST_F(BeamDeviceFrameTest, WithTheOverlayUpItsComponentsWaitWhileItsTimersRun) {
  state::OverlayState = 3;
  D().hitSoundTimer = 4;
  D().slotsOffTimer = 9;
  D().phase = 4;
  // One tick before the current 1000, so the update lands on tick 1 of the timeline and the firing
  // animation shows that the phase runs under the overlay.
  D().phaseStartTick = 999;
  Update();
  // The list step is absent here, and the log has not been filtered, because Update was called
  // directly.
  EXPECT_EQ(calls, (std::vector<std::string>{"base update " + Hex(device), "rig rig_fire 1004"}));
  EXPECT_EQ(D().hitSoundTimer, 3);
  EXPECT_EQ(D().slotsOffTimer, 8);
}

// The rows at 121 and 122 mark the edge: the pulse lasts through the tick of the shot and is flat
// from the next one.
TEST_F(BeamDeviceFrameTest, ThePulseFollowsThePhaseTableAndStopsAfterTheShot) {
  const struct { int32_t phase, t; float rate, amplitude; } cases[] = {
      {0, 5, 0.0f, 1.0f},
      {1, 5, kBeamPulseRate1(), kBeamPulseAmplitude1()},
      {2, 5, kBeamPulseRate2(), kBeamPulseAmplitude2()},
      {3, 5, kBeamPulseRate3(), kBeamPulseAmplitude3()},
      {4, 0, kBeamPulseRate4(), kBeamPulseAmplitude4()},
      {4, 121, kBeamPulseRate4(), kBeamPulseAmplitude4()},
      {4, 122, 0.0f, 1.0f},
  };
  for (const auto& k : cases) {
    D().phase = k.phase;
    // Moves the phase's start back instead of the tick forward, so each row needs a single update.
    D().phaseStartTick = state::GameTick - k.t;
    // Neither 9 belongs to any phase, so a value that the update failed to write would show.
    D().pulseRate = 9.0f;
    D().pulseAmplitude = 9.0f;
    Update();
    EXPECT_EQ(D().pulseRate, k.rate) << k.phase << " " << k.t;
    EXPECT_EQ(D().pulseAmplitude, k.amplitude) << k.phase << " " << k.t;
  }
}

TEST_F(BeamDeviceFrameTest, PhaseFourFiresAtTick121AndResetsTheSwitchesAt151) {
  // 2 and 3 lie on either side of the limit, so the switches survive the first pass and are
  // disabled in the second.
  for (int32_t zaps : {2, 3}) {
    calls.clear();
    uint32_t switches[3];
    for (uint32_t i = 0; i < 3; ++i) {
      // New switches are made in each pass, so what one reset wrote cannot carry over into the
      // next.
      switches[i] = Alloc(168);
      memory::Ref<BeamSwitch>(switches[i]).activated = 1;
      D().switches[i] = switches[i];
    }
    // The reset must skip the empty slot instead of writing through address 0.
    D().switches[3] = 0;  // a level with three switches
    D().zapCount = zaps;
    D().phase = 4;
    D().phaseStartTick = state::GameTick;
    const int32_t start = state::GameTick;
    // Stops one tick short of the shot; up to here the timeline may have played the firing
    // animation and nothing else.
    RunTo(start + 120);
    EXPECT_EQ(calls, (std::vector<std::string>{"rig rig_fire 1004"}));
    calls.clear();
    RunTo(start + 121);
    EXPECT_EQ(calls, (std::vector<std::string>{"burst " + Hex(device) + " " + std::to_string(kBeamBurstDuration()),
                                               "off 7 0", "off 8 0", "off 9 0",
                                               "sound npc11_attack beam_fire " + Hex(device) + " 1.000000"}));
    // Still the full value, because the timer is set after the countdown of the same update.
    EXPECT_EQ(D().slotsOffTimer, kBeamSlotsOffTime());
    calls.clear();
    RunTo(start + 150);
    EXPECT_TRUE(calls.empty());
    // At tick 150 the device is still in phase 4; the reset belongs to tick 151.
    EXPECT_EQ(D().phase, 4);
    RunTo(start + 151);
    EXPECT_EQ(calls, (std::vector<std::string>{"rig rig_fire_end 1004"}));
    EXPECT_EQ(D().phase, 0);
    // The reset stamps its own tick, so phase 0 is counted from there and not from the shot.
    EXPECT_EQ(D().phaseStartTick, start + 151);
    for (uint32_t s : switches) {
      EXPECT_EQ(memory::Ref<BeamSwitch>(s).activated, 0);
      EXPECT_EQ(memory::Ref<BeamSwitch>(s).cooldown, kBeamSwitchCooldown());
      EXPECT_EQ(memory::Ref<BeamSwitch>(s).disabled, zaps > 2 ? 1 : 0) << zaps;
    }
    // Thirty updates after the shot, 570 of the 600 are left. Clearing them keeps the first pass's
    // countdown out of the second.
    D().slotsOffTimer = 0;
  }
}

TEST_F(BeamDeviceFrameTest, AdvancingInPhaseFourRestartsItsTimeline) {
  D().phase = 4;
  D().phaseStartTick = state::GameTick;
  const int32_t start = state::GameTick;
  RunTo(start + 100);
  // The phase stays 4 but its start moves to start + 100, which puts the new shot at start + 221.
  Call<Thiscall, void(uint32_t)>(kBeamDeviceAdvancePhaseAt, device);
  calls.clear();
  // The timeline starts over: the firing animation again, no shot at the old tick 121.
  RunTo(start + 220);
  // Covers the old shot tick, start + 121, as well: a timeline that had kept its first start would
  // have logged a burst there.
  EXPECT_EQ(calls, (std::vector<std::string>{"rig rig_fire 1004"}));
  calls.clear();
  RunTo(start + 221);
  ASSERT_FALSE(calls.empty());
  // The search is pinned to position 0, so this asks whether the first call begins with "burst".
  EXPECT_EQ(calls.front().rfind("burst", 0), 0u);
}

TEST_F(BeamDeviceFrameTest, TheSpritePulsesAboveTheThresholdOnly) {
  BeamSwitchSpriteTexture = 0x5150;
  std::vector<float> sizes;
  // The size is collected apart from the other arguments, because it alone needs a tolerance; the
  // rest is compared as text.
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float a, float size, int32_t r, int32_t g, int32_t b, int32_t al,
                   uint32_t tex, int32_t rot, int32_t fl) {
        Log("sprite " + std::to_string(x + y + z) + " " + std::to_string(a) + " " + std::to_string(r) + " " +
            std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(al) + " " + Hex(tex) + " " +
            std::to_string(rot) + " " + std::to_string(fl));
        sizes.push_back(size);
      });
  // A small tick keeps the angles easy to follow: rates of 0.5 and 1.5 give 1.5 and 4.5 radians.
  state::GameTick = 3;
  const double base = kBeamDeviceBaseSize(), k = kBeamDeviceDrawScale();
  // The first row sits exactly on the threshold and must be steady, 6 * 0.5 + 6 = 9. The second
  // gives about 11.99. In the third the sine is negative, so without the absolute value the sprite
  // would shrink below its base size instead of reaching about 14.8.
  const struct { float rate, amplitude; double want; } cases[] = {
      {kBeamPulseThreshold(), 2.0f, base * k + base},
      {0.5f, 2.0f, base * (k * (2.0 * std::fabs(std::sin(1.5)))) + base},
      {1.5f, 3.0f, base * (k * (3.0 * std::fabs(std::sin(4.5)))) + base},
  };
  for (const auto& k2 : cases) {
    D().pulseRate = k2.rate;
    D().pulseAmplitude = k2.amplitude;
    Call<Thiscall, void(uint32_t)>(kBeamDeviceDrawAt, device);
    EXPECT_NEAR(sizes.back(), k2.want, 1e-4) << k2.rate;
  }
  EXPECT_EQ(calls.front(), "sprite 60.000000 " + std::to_string(kBeamDeviceSpriteConstant()) + " 64 128 200 255 5150 0 6");
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Runs the real constructor and teardown, with the base and each member replaced by a fake that
// logs its offset in the object.
class BeamDeviceBuildTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    self = AllocFilled(368);
    // Every byte starts as 0xAB, so a field that the constructor forgets to set cannot pass for 0
    // or -1.
    for (uint32_t i = 0; i < 368; ++i) memory::Store8(self + i, 0xAB);
    name = AllocString("beam_device");
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xFAB8A, [this](uint32_t s, uint32_t n, float x, float y, float z, uint32_t props) {
          // Weighting the coordinates by 1, 10 and 100 makes their order visible: 1, 2, 3 gives
          // 321, and a swap would give another number.
          Log("group " + Hex(n) + " " + std::to_string(x + 10 * y + 100 * z) + " " + Hex(props));
          // Acts like a base constructor by leaving the base's table in the object; the device has
          // to overwrite it afterwards.
          memory::Store32(s, 0x1C6244);
          Game(s).stateMaskLow = 0x10;
          // All ones in the low byte, so the bits that the device clears can be read off the
          // result.
          Game(s).stateMaskHigh = 0xFF;
          return s;
        });
    const struct { uint32_t at; const char* what; } built[] = {
        {0xD747A, "vitals"}, {0x1084DF, "part"}, {0x108702, "list"}};
    for (const auto& m : built) {
      // The stub keeps its own copy of the text, since it runs long after this loop has ended.
      const std::string what = m.what;
      Fake<Thiscall, uint32_t(uint32_t)>(m.at, [this, what](uint32_t o) { Log(what + " " + Hex(o - self)); return o; });
    }
    // Logs the plain fields as they are at this moment, which proves that the hum, count and pulse
    // were set before the sound reference was built.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x6B45E, [this](uint32_t o, uint32_t b, uint32_t n) {
      Log("sound " + Hex(o - self) + " " + memory::ReadGuestCString(b, 32) + " " + memory::ReadGuestCString(n, 32) +
          " hum " + std::to_string(D().humSound) + " zaps " + std::to_string(D().zapCount) + " " +
          std::to_string(D().pulseRate) + " " + std::to_string(D().pulseAmplitude));
      return o;
    });
    Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log("pending " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) { Log("short68 " + Hex(o) + " " + Hex(v)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop hum " + std::to_string(h)); });
    Fake<Thiscall, void(uint32_t)>(dispatch::TitleEntry(13, 0x905), [this](uint32_t o) { Log("stop hit " + Hex(o - self)); });
    Fake<Thiscall, void(uint32_t)>(0x10871C, [this](uint32_t o) { Log("~list " + Hex(o - self)); });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t o) { Log("~part " + Hex(o - self)); });
    // Logs the object's first word instead of its address, to show which table is in place when
    // the base is torn down.
    Fake<Thiscall, void(uint32_t)>(0x108795, [this](uint32_t o) { Log("~group " + Hex(memory::Load32(o))); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("delete " + Hex(o)); });
  }
  BeamDeviceFields& D() { return BeamDeviceOf(self); }
  uint32_t self = 0, name = 0;
};

TEST_F(BeamDeviceBuildTest, BuildsOnTheActiveGroupObjectAndRegistersItself) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
                kBeamDeviceConstructAt, self, name, 1.0f, 2.0f, 3.0f, 0x4000u, 0x6060u)),
            self);
  const std::string s = Hex(self);
  // The heading 0x4000 reaches no logged call, while the properties 0x6060 do. E7 is 0xFF with
  // bits 0x18 cleared, and the low half keeps its 0x10.
  EXPECT_EQ(calls, (std::vector<std::string>{"group " + Hex(name) + " 321.000000 6060", "vitals A0", "part C0",
                                             "list F0", "sound 128 npc11_attack beam_hit hum -1 zaps 0 0.000000 1.000000",
                                             "mask " + s + " 10 E7", "pending " + s, "short68 " + s + " 2"}));
  EXPECT_EQ(memory::Load32(self), BeamDeviceVtable());
  EXPECT_EQ(RegisteredBeamDevice, self);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kGetBeamDeviceAt)), self);
  EXPECT_EQ(D().phase, 0);
  EXPECT_EQ(D().hitSoundTimer, -1);
  for (uint32_t sw : D().switches) EXPECT_EQ(sw, 0u);
  // The table hands out its own members.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(core::VirtualSlot(self, 38), self)), self + 192);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(core::VirtualSlot(self, 41), self)), self + 240);
}

TEST_F(BeamDeviceBuildTest, TeardownStopsItsSoundsThenItsMembersThenTheBase) {
  // Flags of 2 leave bit 0 clear, so the object must not be freed; that tells a bit test from a
  // test for any nonzero value. A hum of -1 must not be stopped.
  const struct { int32_t hum; uint32_t flags; } cases[] = {{-1, 0}, {42, 1}, {42, 2}};
  for (const auto& k : cases) {
    calls.clear();
    // A false table address that the teardown has to replace: by the time the base is torn down,
    // the log must show the base's own table.
    memory::Store32(self, 0x999);
    D().humSound = k.hum;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kBeamDeviceDeletingDestructorAt, self, k.flags)), self);
    std::vector<std::string> want;
    if (k.hum != -1) want.push_back("stop hum 42");
    want.insert(want.end(), {"stop hit 128", "~list F0", "~part C0", "~group 1C6244"});
    if (k.flags & 1) want.push_back("delete " + Hex(self));
    EXPECT_EQ(calls, want) << k.hum << " " << k.flags;
  }
}

// The name and the properties passed to the rig show up in no logged call; the pack, model, item
// and idle animation come from the rig's own constants.
TEST_F(BeamDeviceBuildTest, TheRigStandsAsAnAnimatedObjectPlayingItsIdleAndRegistersItself) {
  const uint32_t rig = AllocFilled(336);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
      0xFEADD, [this](uint32_t o, uint32_t p, uint32_t m, uint32_t i, uint32_t a, float x, float y, float z) {
        Log("animated " + memory::ReadGuestCString(p, 32) + " " + memory::ReadGuestCString(m, 32) + " " +
            memory::ReadGuestCString(i, 32) + " " + memory::ReadGuestCString(a, 32) + " " +
            std::to_string(x + 10 * y + 100 * z));
        // Leaves the animated object's table behind, so the later check proves that the rig stored
        // its own on top.
        memory::Store32(o, 0x1C71EC);
        // The rig adds bit 0x200, which turns 0x11 into the 211 expected below.
        Game(o).stateMaskLow = 0x11;
        Game(o).stateMaskHigh = 0;
        return o;
      });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t o, uint32_t h) { Log("heading " + Hex(o) + " " + Hex(h)); });
  // Also logs whether the rig is registered by then, which pins the order: registration first, the
  // idle animation after it.
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, [this](uint32_t o, uint32_t a, uint32_t f) {
    Log("play " + Hex(o) + " " + memory::ReadGuestCString(a, 32) + " " + Hex(f) + " registered " +
        std::to_string(RegisteredBeamDeviceRig == o));
  });
  Fake<Thiscall, void(uint32_t)>(0xFED07, [this](uint32_t o) { Log("~animated " + Hex(o)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, float, float, float, uint32_t)>(
                kBeamDeviceRigConstructAt, rig, name, 0x2345, 1.0f, 2.0f, 3.0f, 0x6060u)),
            rig);
  const std::string r = Hex(rig);
  EXPECT_EQ(calls, (std::vector<std::string>{"animated beam_rig rig_model rig_item rig_idle 321.000000",
                                             "mask " + r + " 211 0", "heading " + r + " 2345",
                                             "play " + r + " rig_idle 1000 registered 1"}));
  EXPECT_EQ(memory::Load32(rig), BeamDeviceRigVtable());
  // The same rig can be torn down twice because the base teardown and the delete are fakes that
  // leave its memory alone. The call goes through slot 20 of the rig's table, so the table entry
  // is checked too.
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(core::VirtualSlot(rig, 20), rig, flags)), rig);
    std::vector<std::string> want{"~animated " + r};
    if (flags) want.push_back("delete " + r);
    EXPECT_EQ(calls, want) << flags;
  }
}

}  // namespace
}  // namespace characters::characters_testing
