/*
 * Tests the summon circle's routines by calling them at their guest addresses on an object laid
 * out in guest memory. The routines around them are replaced by fakes that append text to the
 * shared log calls or to vectors, and the tests compare these records and the object's fields with
 * worked values. SummonCircleTest builds the object; the spawn, gather and core fixtures add fakes
 * to it, the beam fixture builds on the core one and the vortex fixture on the beam one.
 * SummonCircleLifeTest stands apart, because it needs raw memory to run the constructor and
 * destructor on. A derived SetUp runs its base's SetUp first, since it works on what was made
 * there.
 */
#include "title/characters/summon_circle.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type09.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime/memory.h"
#include "title/components/object_routines.h"
#include "title/characters/test_characters.h"
#include "title/effects/particle_emission.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace characters {
namespace {

using namespace characters_testing;

// One call of the faked spawn routine. The fake fills it by brace initialisation, so the fields
// must stay in the order of the routine's arguments. The type is copied into a host string at the
// time of the call, so a record does not depend on the guest text afterwards.
struct SpawnCall {
  std::string type;
  float x, y, z;
  int32_t heading;
  uint32_t last;
};

// Base fixture: a circle at (10, 20, 30) with a vitals object behind slot 40, both made of plain
// guest objects whose virtual slots are stubs. No constructor runs, so SetUp has to write the
// start values that the mode routines read.
class SummonCircleTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B4990, 0.5f);  // the rounding half the viewport scaling adds
    PlantF32(0x1B4944, 2.0f);  // the 2.0 of random directions
    vitals = MakeObject({});
    // Slots 9 and 10 of the vitals read and write the host field health, so a test sets the
    // circle's health by plain assignment. Only the write is logged, which lets a test check when
    // the new value is stored relative to other calls.
    SetSlot(vitals, 9, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, vitals);
              return double(health);
            }));
    SetSlot(vitals, 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t, float v) {
      Log("health " + std::to_string(v));
      health = v;
    }));
    // The size matters: the head of the child list is a 4-byte word at offset 260, so it ends
    // exactly at 264. A smaller object would put it outside the allocation.
    circle = MakeObject({}, 264);
    Game(circle).position = {10.0f, 20.0f, 30.0f};
    // The heading is more than half a turn, so turning it round has to wrap in 16 bits: 0x9000 +
    // 0x8000 = 0x11000, of which 0x1000 is kept. The beam test relies on this for its second ray.
    SetSlot(circle, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, circle);
              return uint16_t(0x9000);
            }));
    // Slot 5 gives the radius 2 and slot 7 below gives the height 4. The expected sizes, heights
    // and positions in the glow, core and beam tests are worked out from these two numbers, so
    // changing either one shifts them all.
    SetSlot(circle, 5, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, circle);
              return 2.0;
            }));
    SetSlot(circle, 7, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, circle);
              return 4.0;
            }));
    SetSlot(circle, 40, Returns(vitals));
    SummonCircle& s = Circle();
    // -1 in both counters means that the mode has not started yet, the same values the constructor
    // leaves. A mode routine that finds them sets up its own count, so a test that wants to begin
    // in the middle must overwrite them.
    s.countdown = -1;
    s.spawnCount = -1;
    s.loopSoundPending = 1;
    s.loopSound = -1;
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    // The loader hands back the item it was given instead of a loaded sound. That is why the play
    // fake below can read its argument as text and log the sound by name.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, kSummonCircleSoundPack);
      EXPECT_EQ(load, 1u);
      return item;
    });
    // The returned handle 77 is an arbitrary marker: tests look for it again in the loop sound
    // field and in the logged hold call, which proves that the handle is passed on and kept.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      Log("play " + memory::ReadGuestCString(item, 64) + " " + Hex(emitter) + " " + std::to_string(volume));
      return 77;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
  }
  // Gives a reference into guest memory, not a copy, so assignments through it are seen at once by
  // the routine under test, and reads after a call show what that routine wrote.
  SummonCircle& Circle() { return memory::Ref<SummonCircle>(circle); }
  // Compares whole log entries, unlike Count, which looks at prefixes. An entry with a different
  // address or number is therefore not taken as a match.
  bool Logged(const std::string& s) const {
    for (const auto& l : calls)
      if (l == s) return true;
    return false;
  }
  // Searching backwards from position 0 can match only at the very start of an entry, so the
  // comparison is a prefix test and adds 1 or 0 for each entry. A trailing space in the prefix
  // keeps longer words with the same start out of the count.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : calls) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  // Replaces the five mode routines with fakes that log their name, so that the dispatcher can be
  // tested without running any mode. The name is copied into a string that the lambda holds by
  // value, because the fakes are called long after this loop has ended.
  void FakeModeSteps() {
    const std::pair<uint32_t, const char*> steps[] = {
        {kSummonCircleUpdateGatherAt, "gather"},     {kSummonCircleUpdateMinionWaveAt, "wave"},
        {kSummonCircleUpdateTwinBeamsAt, "beams"},   {kSummonCircleUpdateVortexAt, "vortex"},
        {kSummonCircleUpdateSpawnerAt, "spawner"}};
    for (const auto& [at, name] : steps) {
      const std::string n = name;
      Fake<Thiscall, void(uint32_t)>(at, [this, n](uint32_t o) {
        Log("step " + n + " " + Hex(o));
        // Lets a step change the mode while the dispatcher is still running, as a mode that ends
        // would. A negative switchTo leaves the mode alone.
        if (switchTo >= 0) Circle().mode = switchTo;
      });
    }
  }

  uint32_t circle = 0, vitals = 0;
  float health = 0.0f;
  int32_t switchTo = -1;
};

TEST_F(SummonCircleTest, GlowFadesInToExactlyOneAndDrawsAQuadFromTheRecord) {
  struct Quad {
    uint32_t record;
    float x, y, z, size, value;
    int16_t a, b, cc;
    uint32_t d;
    uint8_t kind;
  };
  std::vector<Quad> quads;
  // The fake stands in for the quad drawing routine and only records its arguments. They are
  // pushed in the order of Quad's fields, so the two lists must be changed together.
  Fake<Thiscall, void(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x75087, [&](uint32_t r, float x, float y, float z, float size, float v, int16_t a, int16_t b, int16_t cc,
                   uint32_t d, uint8_t k) { quads.push_back({r, x, y, z, size, v, a, b, cc, d, k}); });
  float last = 0.0f;
  for (int i = 0; i < 40; ++i) {
    Call<Thiscall, void(uint32_t)>(kSummonCircleDrawGlowAt, circle);
    EXPECT_GE(Circle().glowFade, last);
    last = Circle().glowFade;
  }
  EXPECT_EQ(Circle().glowFade, 1.0f);
  ASSERT_EQ(quads.size(), 40u);
  // 0.03 a frame: 33 steps fall short of 1.0, the 34th is held to it.
  EXPECT_LT(quads[32].a, 255);
  EXPECT_EQ(quads[33].a, 255);
  // The fade is advanced before the quad is drawn, so the first quad already carries 0.03 and not
  // 0. The products are cut and not rounded: 255 x 0.03 = 7.65 gives 7, 160 x 0.03 = 4.8 gives 4
  // and 96 x 0.03 = 2.88 gives 2, where rounding would give 8, 5 and 3.
  const Quad& first = quads.front();
  EXPECT_EQ(first.record, circle + 168);
  EXPECT_EQ(first.x, 10.0f);
  EXPECT_EQ(first.y, 20.0f);
  EXPECT_EQ(first.z, 32.0f);    // raised by half the height 4
  EXPECT_EQ(first.size, 5.0f);  // 2.5 x the radius 2
  EXPECT_EQ(first.value, 0.0f);
  EXPECT_EQ(first.a, 7);  // trunc(255 x 0.03)
  EXPECT_EQ(first.b, 7);
  EXPECT_EQ(first.cc, 4);  // trunc(160 x 0.03)
  EXPECT_EQ(first.d, 2u);  // trunc(96 x 0.03)
  const Quad& full = quads.back();
  EXPECT_EQ(full.a, 255);
  EXPECT_EQ(full.b, 255);
  EXPECT_EQ(full.cc, 160);
  EXPECT_EQ(full.d, 96u);
}

TEST_F(SummonCircleTest, EachModeRunsItsStepAndStartsItsLoopSoundOnce) {
  FakeModeSteps();
  const struct {
    int32_t mode;
    const char* step;
    const char* sound;
  } cases[] = {{0, "gather", "circle_loop"},
               {1, "wave", "circle_loop"},
               {2, "beams", "circle_beam_loop"},
               {3, "vortex", "circle_vortex_loop"},
               {4, "spawner", "circle_loop"}};
  // Each mode is run twice and the whole log is compared. The first run must log the step, then
  // the sound, then the hold on its handle; the second run must add the step alone, because the
  // first one cleared loopSoundPending.
  for (const auto& k : cases) {
    calls.clear();
    Circle().mode = k.mode;
    // The previous case has cleared the flag and stored a handle. Without setting both back, only
    // the first mode in the table would start a sound.
    Circle().loopSoundPending = 1;
    Circle().loopSound = -1;
    Call<Thiscall, void(uint32_t)>(kSummonCircleRunModeAt, circle);
    Call<Thiscall, void(uint32_t)>(kSummonCircleRunModeAt, circle);
    const std::vector<std::string> want = {"step " + std::string(k.step) + " " + Hex(circle),
                                           "play " + std::string(k.sound) + " " + Hex(circle) + " 1.000000",
                                           "hold 77", "step " + std::string(k.step) + " " + Hex(circle)};
    EXPECT_EQ(calls, want) << k.mode;
    EXPECT_EQ(Circle().loopSound, 77);
    EXPECT_EQ(Circle().loopSoundPending, 0);
  }
  // Another mode runs nothing and starts no sound.
  calls.clear();
  Circle().mode = 5;
  // The flag is still 1 after the call, so an unknown mode does not use up the pending sound.
  Circle().loopSoundPending = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleRunModeAt, circle);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Circle().loopSoundPending, 1);
}

// The dispatcher picks the sound by the mode it had on entry, although it plays it after the step.
// Here the run starts in mode 2 and the step switches to 1, yet the beam loop is heard. The
// pending flag is then 0, so the second run, now in mode 1, steps the wave without a new sound.
TEST_F(SummonCircleTest, TheSoundOfTheFirstModeStaysAcrossAModeChange) {
  FakeModeSteps();
  Circle().mode = 2;
  switchTo = 1;  // the beams end into a minion wave during the first step
  Call<Thiscall, void(uint32_t)>(kSummonCircleRunModeAt, circle);
  switchTo = -1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleRunModeAt, circle);
  EXPECT_EQ(Count("play "), 1);
  EXPECT_TRUE(Logged("play circle_beam_loop " + Hex(circle) + " 1.000000"));
  EXPECT_TRUE(Logged("step wave " + Hex(circle)));
}

TEST_F(SummonCircleTest, FrameUpdateSkipsAFarSpawnerAndSparklesOnlyWhenAllowed) {
  FakeModeSteps();
  int32_t activation = 0;
  // Stands for the check whether the circle is near enough to be active, asked with a radius of
  // 600. The variable is captured by reference, so the test can change the answer between frames.
  Fake<Cdecl, uint8_t(uint32_t, int32_t)>(0x5A9D8, [&](uint32_t o, int32_t radius) {
    Log("activation " + Hex(o) + " " + std::to_string(radius));
    return uint8_t(activation);
  });
  Fake<Thiscall, void(uint32_t)>(kSummonCircleEmitModelSparklesAt, [this](uint32_t o) { Log("sparkles " + Hex(o)); });
  Fake<Thiscall, void(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x75087, [this](uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t) {
        Log("glow");
      });
  Circle().mode = 4;
  // With no sound pending, the dispatcher adds no play or hold entries, and the logs below can be
  // compared exactly.
  Circle().loopSoundPending = 0;
  // The inactive spawner returns right after the check: no sparkles, no step and no glow. The fade
  // staying at 0 shows that the glow does not advance unseen either.
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateFrameAt, circle);
  EXPECT_EQ(calls, std::vector<std::string>{"activation " + Hex(circle) + " 600"});
  EXPECT_EQ(Circle().glowFade, 0.0f);

  calls.clear();
  activation = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateFrameAt, circle);
  // The order is part of the expectation: activation, then sparkles, then the mode's step, and the
  // glow last.
  EXPECT_EQ(calls, (std::vector<std::string>{"activation " + Hex(circle) + " 600", "sparkles " + Hex(circle),
                                             "step spawner " + Hex(circle), "glow"}));

  // Other modes never ask for activation; with sparkles off the step and glow still run.
  calls.clear();
  Circle().mode = 1;
  Circle().sparklesOff = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateFrameAt, circle);
  EXPECT_EQ(calls, (std::vector<std::string>{"step wave " + Hex(circle), "glow"}));
}

// EndMode has two outcomes. With phaseSummon set, the circle goes on as a minion wave, and both
// counters return to -1 so that the wave sets up its own count. Without it the circle is retired
// and the mode stays as it was. The counters start as 0 and 5 so that the reset can be seen.
TEST_F(SummonCircleTest, AModeEndsIntoAMinionWaveOrRetires) {
  Circle().mode = 3;
  Circle().countdown = 0;
  Circle().spawnCount = 5;
  Circle().phaseSummon = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleEndModeAt, circle);
  EXPECT_EQ(Circle().mode, 1);
  EXPECT_EQ(Circle().countdown, -1);
  EXPECT_EQ(Circle().spawnCount, -1);
  EXPECT_TRUE(calls.empty());

  Circle().mode = 2;
  Circle().phaseSummon = 0;
  Call<Thiscall, void(uint32_t)>(kSummonCircleEndModeAt, circle);
  EXPECT_EQ(Circle().mode, 2);
  EXPECT_EQ(calls, std::vector<std::string>{"retire " + Hex(circle)});
}

TEST_F(SummonCircleTest, OnlyTheSpawnerTakesHitsAndExactlyZeroRetiresIt) {
  const uint32_t hit = Alloc(40);
  const struct {
    int32_t mode;
    float before, amount, after;
    bool retires;
  } cases[] = {{4, 10.0f, 4.0f, 6.0f, false},
               {4, 10.0f, 10.0f, 0.0f, true},
               {4, 10.0f, 12.5f, -2.5f, true},
               {0, 10.0f, 10.0f, 10.0f, false},
               {1, 10.0f, 10.0f, 10.0f, false},
               {2, 10.0f, 10.0f, 10.0f, false},
               {3, 10.0f, 10.0f, 10.0f, false}};
  for (const auto& k : cases) {
    calls.clear();
    health = k.before;
    Circle().mode = k.mode;
    // The routine reads the damage as a float at offset 8 of the hit record, the only part of the
    // record this test fills in.
    memory::StoreF32(hit + 8, k.amount);
    Call<Thiscall, void(uint32_t, uint32_t)>(kSummonCircleOnHitAt, circle, hit);
    EXPECT_EQ(health, k.after) << k.mode << " " << k.amount;
    EXPECT_EQ(Logged("retire " + Hex(circle)), k.retires) << k.mode << " " << k.amount;
    if (k.retires) EXPECT_EQ(calls.back(), "health " + std::to_string(k.after));  // stored after the retire
  }
}

// The record is two words, the mode and then the health, and both routines return its size of 8
// bytes. Loading a circle in mode 4 also clears bit 0x200 of the low state mask, while other modes
// leave the mask as it is.
TEST_F(SummonCircleTest, StateRecordHoldsModeAndHealthAndASpawnerReturnsToTheIndex) {
  const uint32_t record = Alloc(12);
  // The record has one word more than is needed, filled with a pattern. Finding the pattern intact
  // afterwards proves that saving does not write past its 8 bytes.
  memory::FillGuest(record, 0x5A, 12);
  Circle().mode = 4;
  health = 37.5f;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSummonCircleSaveStateAt, circle, record)), 8u);
  EXPECT_EQ(memory::Load32(record), 4u);
  EXPECT_EQ(memory::LoadF32(record + 4), 37.5f);
  EXPECT_EQ(memory::Load32(record + 8), 0x5A5A5A5Au);

  // Mode and health are changed before loading, so that the values checked afterwards can only
  // have come from the record.
  Circle().mode = 0;
  health = 1.0f;
  // Loading in mode 4 turns 0x3210 into 0x3010: only bit 0x200 goes. The high half must come back
  // unchanged.
  Game(circle).stateMaskLow = 0x3210;
  Game(circle).stateMaskHigh = 0x10;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSummonCircleLoadStateAt, circle, record)), 8u);
  EXPECT_EQ(Circle().mode, 4);
  EXPECT_EQ(health, 37.5f);
  EXPECT_EQ(Game(circle).stateMaskLow, 0x3010u);
  EXPECT_EQ(Game(circle).stateMaskHigh, 0x10u);

  // Another mode leaves the mask alone.
  memory::Store32(record, 2);
  Game(circle).stateMaskLow = 0x3210;
  calls.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSummonCircleLoadStateAt, circle, record);
  EXPECT_EQ(Circle().mode, 2);
  EXPECT_EQ(Game(circle).stateMaskLow, 0x3210u);
  EXPECT_EQ(Count("mask "), 0);
}

// The colour is set on the part first, whatever the sparkle flag says. The flag then decides about
// both remaining steps together, drawing the components and rendering the model, so with
// sparklesOff set the colour is the only entry in the log.
TEST_F(SummonCircleTest, DrawSetsTheColourAndDrawsTheModelUnlessSparklesAreOff) {
  const uint32_t part = MakeObject({});
  SetSlot(part, 10, Stub<Thiscall, void(uint32_t, uint32_t)>([this, part](uint32_t self, uint32_t v) {
            EXPECT_EQ(self, part);
            Log("colour " + Hex(v));
          }));
  const uint32_t list = MakeObject({});
  SetSlot(list, 6, Stub<Thiscall, void(uint32_t)>([this, list](uint32_t self) {
            EXPECT_EQ(self, list);
            Log("components draw");
          }));
  // The draw routine reaches its helpers through the circle's own virtual slots: 38 gives the part
  // that takes the colour and 41 the component list. Both stubs check that they are called on the
  // right object.
  SetSlot(circle, 38, Returns(part));
  SetSlot(circle, 41, Returns(list));
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t d, uint32_t s) {
    Log("render " + Hex(o) + " " + Hex(m) + " " + Hex(d) + " " + Hex(s));
  });
  Call<Thiscall, void(uint32_t)>(kSummonCircleDrawAt, circle);
  EXPECT_EQ(calls, (std::vector<std::string>{"colour 64C84646", "components draw", "render " + Hex(circle) + " 0 1 1"}));
  calls.clear();
  Circle().sparklesOff = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleDrawAt, circle);
  EXPECT_EQ(calls, std::vector<std::string>{"colour 64C84646"});
}

// The spawning modes, with a spawn hook that records its six words and hands out fresh objects.
class SummonCircleSpawnTest : public SummonCircleTest {
 protected:
  void SetUp() override {
    SummonCircleTest::SetUp();
    // The call is recorded before refuse is looked at, so a refused spawn still appears in spawns
    // and spawnFrames but not in spawned. The indexes of these vectors agree only as long as
    // nothing was refused.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x59653, [this](uint32_t type, float x, float y, float z, int32_t h, uint32_t last) {
          spawns.push_back({memory::ReadGuestCString(type, 64), x, y, z, h, last});
          spawnFrames.push_back(frame);
          if (refuse) return 0u;
          const uint32_t o = MakeObject({});
          // The start value has bits set that the circle must clear and lacks one it must set. The
          // tests expect 0x43 afterwards: 0x40 is now set, and 0x04, 0x10, 0x20 and 0x80 are gone.
          Game(o).flags70 = 0xB7;
          spawned.push_back(o);
          return o;
        });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, circle);
      return draw;
    });
    // The whole-number draw counts up from 6, so its lowest bit alternates 0, 1, 0 and so on.
    // Minion waves take the target player from that bit and the spawner takes the kind of child,
    // which makes both predictable.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, circle);
      return next++;
    });
    Fake<Cdecl, void(int32_t, uint32_t)>(kCharacterAiOrderAt, [this](int32_t order, uint32_t o) {
      Log("order " + std::to_string(order) + " " + Hex(o));
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x10F938, [this](uint32_t o, int32_t p) {
      Log("target " + Hex(o) + " " + std::to_string(p));
    });
    Fake<Cdecl, bool(uint32_t, float)>(0x35653, [this](uint32_t o, float v) {
      Log("component " + Hex(o) + " " + std::to_string(v));
      return true;
    });
    Fake<Thiscall, void(uint32_t, bool)>(kSummonCircleDrawCoreAt, [this](uint32_t o, bool gather) {
      Log(std::string("core ") + Hex(o) + (gather ? " gather" : " band"));
    });
    // The distance to a hero is looked up by player number, so a test can place the two heroes
    // separately without giving them objects.
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, circle);
      return double(distances[p]);
    });
    // Set to 1 so that a routine which clears the flag while it emits, and fails to put it back,
    // is noticed by the checks for 1 after the call.
    effects::EmissionCullFlag = 1;
  }
  // The word at head holds the first node and the first word of a node holds the next one, with 0
  // as the end. An empty list therefore gives 0 without entering the loop.
  int ListLength(uint32_t head) {
    int n = 0;
    for (uint32_t node = memory::Load32(head); node != 0; node = memory::Load32(node)) ++n;
    return n;
  }

  std::vector<SpawnCall> spawns;
  std::vector<int> spawnFrames;
  std::vector<uint32_t> spawned;
  int frame = 0;
  bool refuse = false;
  double draw = 0.25;
  int32_t next = 6;
  // Both heroes start far out of range, so a spawner test has to bring at least one of them near
  // before anything can spawn.
  float distances[2] = {99999.0f, 99999.0f};
};

// Each minion takes a full count of 60. Frame 1 finds the countdown at -1, sets it to 60 and
// lowers it to 59; in frame 60 it reaches 0, the minion is spawned and the countdown returns to
// -1. That gives frames 60, 120 and 180, and the third spawn completes the wave.
TEST_F(SummonCircleSpawnTest, AWaveOfThreeSpawnsAMinionEverySixtyFramesThenRetires) {
  GameSettingIndex = 2;  // a wave of three
  Circle().mode = 1;
  // The loop's own ++frame still runs after the call that retired the circle, so retiring in frame
  // 180 leaves frame at 181.
  for (frame = 1; frame <= 200 && !Logged("retire " + Hex(circle)); ++frame) {
    Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateMinionWaveAt, circle);
    EXPECT_EQ(effects::EmissionCullFlag, 1);
  }
  EXPECT_EQ(spawnFrames, (std::vector<int>{60, 120, 180}));
  EXPECT_EQ(frame, 181);  // retired in the frame of the third spawn
  EXPECT_EQ(Circle().spawnCount, 3);
  EXPECT_EQ(Count("core " + Hex(circle) + " gather"), 180);
  ASSERT_EQ(spawns.size(), 3u);
  EXPECT_EQ(spawns[0].type, "npc09_minion_a");  // 0.5 > 0.25
  EXPECT_EQ(spawns[0].x, 10.0f);
  EXPECT_EQ(spawns[0].y, 20.0f);
  EXPECT_EQ(spawns[0].z, 30.0f);
  EXPECT_EQ(spawns[0].heading, 0x9000);
  EXPECT_EQ(spawns[0].last, 0u);
  // Minions of a wave are linked into the list shared by NpcType09, while the spawner's children
  // go into the circle's own list at offset 260.
  EXPECT_EQ(ListLength(NpcType09MinionList.kAddress), 3);
  const uint32_t m = spawned[0];
  EXPECT_EQ(Game(m).flags70, 0x43);
  EXPECT_EQ(Game(m).stateMaskLow, 0x4000000u);
  EXPECT_EQ(Game(m).stateMaskHigh, 0x800u);
  EXPECT_TRUE(Logged("order 1 " + Hex(m)));
  EXPECT_TRUE(Logged("list10 " + Hex(m)));
  EXPECT_TRUE(Logged("target " + Hex(m) + " 0"));  // 6 & 1
  EXPECT_TRUE(Logged("target " + Hex(spawned[1]) + " 1"));
  EXPECT_TRUE(Logged("component " + Hex(m) + " 1.000000"));
}

// Type a is chosen only while 0.5 is greater than the draw, so a draw of exactly 0.5 falls to type
// b. Starting the countdown at 1 makes this one call spawn at once. The spawnCount of -1 from
// SetUp counts as no spawns, which is why it ends as 1 and not 0.
TEST_F(SummonCircleSpawnTest, TheOtherMinionIsChosenWhenTheDrawReachesTheHalf) {
  GameSettingIndex = 2;
  Circle().countdown = 1;
  draw = 0.5;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateMinionWaveAt, circle);
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].type, "npc09_minion_b");
  EXPECT_EQ(Circle().countdown, -1);
  EXPECT_EQ(Circle().spawnCount, 1);
}

TEST_F(SummonCircleSpawnTest, AWaveThatCanNeverEndRetiresAtOnceAndAnOutOfRangeSettingIsHeld) {
  // Overwrites entry 1 of the table of 4-byte wave sizes. A count going up from one spawn would
  // not meet a size of 0, so the routine has to catch it beforehand: it reports the size and
  // retires without spawning or even drawing the core.
  memory::Store32(kSummonCircleWaveSizes.kAddress + 4, 0);
  GameSettingIndex = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateMinionWaveAt, circle);
  EXPECT_EQ(calls, std::vector<std::string>{"retire " + Hex(circle)});
  EXPECT_TRUE(LogContains("wave size 0"));
  EXPECT_TRUE(spawns.empty());

  // A setting past the table reads its last entry (4).
  calls.clear();
  // The index is held to the table's end, so the wave size is 4. With three spawns already counted
  // and the countdown at 1, this call makes the fourth and last spawn and retires the circle.
  GameSettingIndex = 40;
  Circle().countdown = 1;
  Circle().spawnCount = 3;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateMinionWaveAt, circle);
  EXPECT_EQ(spawns.size(), 1u);
  EXPECT_TRUE(Logged("retire " + Hex(circle)));
}

// Unlike a wave, the spawner does not wait before its first child: a countdown of -1 counts as run
// out. A spawn sets it to 240, which reaches 0 again 240 frames later, hence frames 1, 241 and
// 481. One near hero is enough, here the second.
TEST_F(SummonCircleSpawnTest, SpawnerTriesOnItsFirstFrameAndWaitsTwoHundredFortyFramesAfterASpawn) {
  distances[1] = 10.0f;  // the second hero is near
  Circle().mode = 4;
  Circle().spawnCount = 0;  // no spawns so far
  for (frame = 1; frame <= 500; ++frame) Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
  EXPECT_EQ(spawnFrames, (std::vector<int>{1, 241, 481}));
  EXPECT_EQ(Count("core " + Hex(circle) + " band"), 500);
  ASSERT_EQ(spawns.size(), 3u);
  EXPECT_EQ(spawns[0].type, "circle_crawler");  // 6 & 1
  EXPECT_EQ(spawns[1].type, "circle_flyer");
  const uint32_t first = spawned[0];
  EXPECT_EQ(Game(first).flags70, 0x43);
  EXPECT_EQ(Game(first).stateMaskLow, 0x4000000u);
  EXPECT_EQ(Game(first).stateMaskHigh, 0u);
  // The third child is the first to get bit 0x400 in its high state mask; the first child above
  // has none.
  EXPECT_EQ(Game(spawned[2]).stateMaskHigh, 0x400u);
  EXPECT_EQ(ListLength(circle + 260), 3);
  EXPECT_TRUE(Logged("order 1 " + Hex(first)));
  EXPECT_TRUE(Logged("list10 " + Hex(first)));
  EXPECT_TRUE(Logged("component " + Hex(first) + " 1.000000"));
}

// With this level name the wait after a spawn is 300 frames and not 240. The loop runs to 302 so
// that the second spawn, due in frame 301, falls within it and one arriving a frame late would be
// seen too.
TEST_F(SummonCircleSpawnTest, TheLongerIntervalFollowsTheFixedLevelName) {
  memory::WriteGuestCString(state::kCurrentLevelName, "CASUAL", 9);
  distances[0] = 10.0f;
  Circle().mode = 4;
  for (frame = 1; frame <= 302; ++frame) Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
  EXPECT_EQ(spawnFrames, (std::vector<int>{1, 301}));
}

// Covers the two conditions that hold a spawn back although the countdown has run out: no hero in
// range, where 30 is already too far and 29 is near enough, and three children alive. In both
// cases the countdown is not set again, so the spawner tries anew in the next frame.
TEST_F(SummonCircleSpawnTest, SpawnerWaitsForHeroesAndNeverKeepsAFourthAlive) {
  Circle().mode = 4;
  // Both heroes out of range: the countdown keeps falling and nothing spawns.
  distances[0] = distances[1] = 30.0f;
  for (int i = 0; i < 5; ++i) Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
  EXPECT_TRUE(spawns.empty());
  EXPECT_EQ(Circle().countdown, -6);
  distances[0] = 29.0f;
  for (int i = 0; i < 3; ++i) {
    // Skips the 240 frames of waiting: the update lowers the countdown to -1 and counts it as run
    // out.
    Circle().countdown = 0;
    Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
  }
  EXPECT_EQ(spawns.size(), 3u);
  Circle().countdown = 0;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
  EXPECT_EQ(spawns.size(), 3u);  // three alive
  EXPECT_EQ(Circle().countdown, -1);
  // A dead child leaves the list at the next count and makes room.
  Game(spawned[1]).stateMaskLow |= 0x800000;
  // Counting also cleans up. A child whose low state mask has bit 0x800000 is taken out of the
  // list during the count, so both the result and the list's length drop from 3 to 2.
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kSummonCircleCountLiveChildrenAt, circle)), 2);
  EXPECT_EQ(ListLength(circle + 260), 2);
  // The countdown is still below zero from the blocked attempt, so the free place is filled at
  // once and without a new wait.
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
  EXPECT_EQ(spawns.size(), 4u);
}

// The bits depend on how many spawns were made in total, not on how many children are alive.
// Children 1 and 2 have none, the third to the twelfth carry 0x400 and the thirteenth has 0x800 as
// well. The indexes checked, 1, 2, 11 and 12, lie on both sides of the two steps.
TEST_F(SummonCircleSpawnTest, LaterSpawnerChildrenCarryTheEscalationBits) {
  distances[0] = 1.0f;
  Circle().mode = 4;
  Circle().spawnCount = 0;  // no spawns so far
  for (int i = 0; i < 13; ++i) {
    Circle().countdown = 0;
    Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
    // Keep room: every child dies at once.
    Game(spawned.back()).stateMaskLow |= 0x800000;
  }
  ASSERT_EQ(spawned.size(), 13u);
  EXPECT_EQ(Game(spawned[1]).stateMaskHigh, 0u);
  EXPECT_EQ(Game(spawned[2]).stateMaskHigh, 0x400u);
  EXPECT_EQ(Game(spawned[11]).stateMaskHigh, 0x400u);
  EXPECT_EQ(Game(spawned[12]).stateMaskHigh, 0xC00u);
  EXPECT_EQ(Game(spawned[12]).stateMaskLow & 0x4000000u, 0x4000000u);
}

// Both counters advance whether or not the spawn routine returns an object. A refused attempt
// therefore costs the full wait of 240 frames and counts towards the escalation. The missing order
// entries show that nothing is done with a null object.
TEST_F(SummonCircleSpawnTest, ARefusedSpawnKeepsTheCountersItAdvanced) {
  distances[0] = 1.0f;
  refuse = true;
  Circle().mode = 4;
  Circle().spawnCount = 0;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateSpawnerAt, circle);
  EXPECT_EQ(spawns.size(), 1u);
  EXPECT_EQ(Circle().spawnCount, 1);
  EXPECT_EQ(Circle().countdown, 240);
  EXPECT_EQ(Count("order"), 0);
}

// The gather mode, with NpcType09 found by name and the core's particles and the mode's end
// recorded.
class SummonCircleGatherTest : public SummonCircleTest {
 protected:
  // Places an NpcType09 that is approaching and has no state request, and makes the lookup by name
  // return it. The core drawing and the end of the mode are faked as well, so only the gather
  // routine's own decisions remain to be seen.
  void SetUp() override {
    SummonCircleTest::SetUp();
    PlantString(0x1C838C, "Seer");  // the type name the character factory builds NpcType09 for
    npc = MakeObject({}, 1288);
    Game(npc).position = {10.0f + 100.0f, 17.0f, 34.0f};
    N9(npc).stateMachine.current = kN9ApproachState;
    N9(npc).stateMachine.requested = 0xFF;
    // The duration and the spawnCount of 7 below are values the routine would not set here, so a
    // change to either one shows that the hiding really wrote it.
    N9(npc).hiddenState.duration = 12345;
    Circle().mode = 0;
    Circle().countdown = -1;
    Circle().spawnCount = 7;
    Circle().waitFrames = 0;
    // The lookup fills an array of at most two objects. With present false the first entry is
    // null, which is how the routine learns that there is no NpcType09.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t)>(0x5B9FC, [this](uint32_t name, uint32_t out, int32_t capacity) {
      EXPECT_EQ(name, 0x1C838Cu);
      EXPECT_EQ(memory::ReadGuestCString(name, 64), "Seer");
      EXPECT_EQ(capacity, 2);
      memory::Store32(out, present ? npc : 0);
      memory::Store32(out + 4, 0);
    });
    // The length comes from the test and not from the vector, so distance and position can be
    // chosen independently. The vector is still recorded, which lets a test check what the routine
    // measured.
    Fake<components::Vec3fLengthConv, double(uint32_t)>(components::kVec3fLengthAt, [this](uint32_t v) {
      offsets.push_back(memory::Ref<math::Vec3f>(v));
      return length;
    });
    Fake<Thiscall, void(uint32_t, bool)>(kSummonCircleDrawCoreAt, [this](uint32_t o, bool gather) {
      // The gather routine must have cleared the flag before it draws the core, while Step checks
      // that it is 1 again after the call. Together they prove that the flag is saved and restored
      // around the drawing.
      EXPECT_EQ(effects::EmissionCullFlag, 0);
      Log(std::string("core ") + Hex(o) + (gather ? " gather" : " band"));
    });
    Fake<Thiscall, void(uint32_t)>(kSummonCircleEndModeAt, [this](uint32_t o) { Log("end " + Hex(o)); });
    effects::EmissionCullFlag = 1;
    GameSettingIndex = 2;  // a wave of three
  }
  void Step() {
    Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateGatherAt, circle);
    EXPECT_EQ(effects::EmissionCullFlag, 1);
  }
  // Steps until the hiding is requested; the frame it happened in, or 0.
  int RunUntilHidden(int frames) {
    // Frames are counted from 1, which leaves 0 free to mean that no hiding was requested.
    for (int f = 1; f <= frames; ++f) {
      Step();
      if (N9(npc).stateMachine.requested == 5) return f;
    }
    return 0;
  }

  uint32_t npc = 0;
  bool present = true;
  double length = 100.0;
  std::vector<math::Vec3f> offsets;
};

// A distant NpcType09 may go on approaching for 120 frames; the 121st passes the limit and hides
// it. The hiding lasts as long as the wave, 3 minions x 5 seconds x 60 frames = 900. A spawnCount
// of 0 with the countdown at 60 marks the timed run that follows.
TEST_F(SummonCircleGatherTest, AnApproachingNpcType09IsHiddenAfterOneHundredTwentyOneFarFrames) {
  EXPECT_EQ(RunUntilHidden(200), 121);
  EXPECT_EQ(Circle().waitFrames, 121);
  EXPECT_EQ(N9(npc).hiddenState.duration, 900);  // a wave of 3 x 5 s, in frames
  EXPECT_EQ(Circle().spawnCount, 0);
  EXPECT_EQ(Circle().countdown, 60);
  EXPECT_EQ(Count("play "), 1);
  EXPECT_TRUE(Logged("play npc09_hide " + Hex(npc) + " 1.000000"));
  EXPECT_EQ(Count("core " + Hex(circle) + " gather"), 121);
  ASSERT_FALSE(offsets.empty());
  EXPECT_EQ(offsets[0].x, 100.0f);  // from the circle to NpcType09
  EXPECT_EQ(offsets[0].y, -3.0f);
  EXPECT_EQ(offsets[0].z, 4.0f);
}

// The distance is tested first: a near NpcType09 is hidden without counting a frame, so waitFrames
// stays 0. A far one is counted before its state is looked at, so waitFrames is 1 when an attack
// or state 0 hides it in the first frame. Approaching and summoning both let the circle wait.
TEST_F(SummonCircleGatherTest, ArrivalOrAnyOtherStateHidesAtOnceAndASummonWaits) {
  const struct {
    double length;
    uint8_t state;
    int hiddenIn;  // frame of the hiding within 5, 0 = still waiting
    int32_t waited;
  } cases[] = {
      {39.5, kN9ApproachState, 1, 0},  // near
      {40.0, kN9ApproachState, 0, 5},  // exactly at the meeting distance is still far
      {100.0, kN9SummonState, 0, 5},
      {100.0, kN9AttackState, 1, 1},
      {100.0, 0, 1, 1},
  };
  for (const auto& k : cases) {
    calls.clear();
    length = k.length;
    N9(npc).stateMachine.current = k.state;
    N9(npc).stateMachine.requested = 0xFF;
    // A hiding in the previous case has started the timed run. The counters must go back to the
    // waiting state, or the routine would not look for NpcType09 again.
    Circle().countdown = -1;
    Circle().spawnCount = 7;
    Circle().waitFrames = 0;
    EXPECT_EQ(RunUntilHidden(5), k.hiddenIn) << k.length << " " << int(k.state);
    EXPECT_EQ(Circle().waitFrames, k.waited) << k.length << " " << int(k.state);
    EXPECT_EQ(Circle().countdown, k.hiddenIn ? 60 : -1);
  }
}

// A missing NpcType09 ends the check before any distance is measured, so waitFrames stays 0 and
// the limit of 120 frames does not begin to run. The particles are drawn all the same, once in
// each of the 300 frames.
TEST_F(SummonCircleGatherTest, WithoutNpcType09TheCircleWaitsAndCountsNothing) {
  present = false;
  for (int f = 0; f < 300; ++f) Step();
  EXPECT_EQ(Circle().countdown, -1);
  EXPECT_EQ(Circle().waitFrames, 0);
  EXPECT_TRUE(offsets.empty());
  EXPECT_EQ(Count("play "), 0);
  EXPECT_EQ(Count("core " + Hex(circle) + " gather"), 300);
}

// The hiding sets the countdown to 60 without lowering it in the same frame, so 59 further steps
// leave 1 and the 60th reaches 0 and ends the mode.
TEST_F(SummonCircleGatherTest, TheTimedRunEndsOnItsSixtiethFrameAndAnIdleCircleOnlyDraws) {
  length = 1.0;
  EXPECT_EQ(RunUntilHidden(1), 1);
  for (int f = 1; f <= 59; ++f) Step();
  EXPECT_EQ(Count("end "), 0);
  Step();
  EXPECT_EQ(Count("end " + Hex(circle)), 1);
  EXPECT_EQ(Circle().countdown, 0);

  // Counting, but not a timed run: nothing but the particles.
  calls.clear();
  Circle().countdown = 1;
  // A spawnCount other than 0 says this is no timed run, and a countdown other than -1 says the
  // circle is not waiting either. The countdown therefore stays at 1 and neither the lookup nor
  // the end is reached.
  Circle().spawnCount = 2;
  Step();
  EXPECT_EQ(Circle().countdown, 1);
  EXPECT_EQ(calls, std::vector<std::string>{"core " + Hex(circle) + " gather"});
}

// The hiding time is worked out in floating point and then converted. 3 x 1.0e9 x 60 = 1.8e11 does
// not fit a 32-bit integer, so the duration becomes 0, yet the hiding itself is still requested.
TEST_F(SummonCircleGatherTest, AHidingTimeNoIntegerHoldsGivesNoFrames) {
  memory::StoreF32(kSummonCircleWaveTimeScale.kAddress, 1.0e9f);
  length = 1.0;
  EXPECT_EQ(RunUntilHidden(1), 1);
  EXPECT_EQ(N9(npc).hiddenState.duration, 0);
  // A setting past the table reads its last entry: 4 x 1.5 s.
  memory::StoreF32(kSummonCircleWaveTimeScale.kAddress, 1.5f);
  GameSettingIndex = 9;
  // The first run has left the request at 5. Unless it is cleared, RunUntilHidden would report
  // frame 1 without any new hiding.
  N9(npc).stateMachine.requested = 0xFF;
  Circle().countdown = -1;
  EXPECT_EQ(RunUntilHidden(1), 1);
  // 4 x 1.5 seconds x 60 frames = 360, from the last table entry.
  EXPECT_EQ(N9(npc).hiddenState.duration, 360);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

using namespace characters_testing;

// Makes the particle code predictable: the random numbers, the normalisation and the direction
// vectors are fixed, and the emitted particles are collected. The core drawing and the random
// direction routine themselves are left to run.
class SummonCircleCoreTest : public SummonCircleTest {
 protected:
  void SetUp() override {
    SummonCircleTest::SetUp();
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] { return globalDraws[globalNext++ % 3]; });
    // The input is recorded before it is overwritten, so raw keeps the vectors as they were handed
    // in. The result is the same fixed vector whatever the input, written to both places, since a
    // caller may go on with either one.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      raw.push_back(memory::Ref<math::Vec3f>(v));
      memory::Ref<math::Vec3f>(v) = {0.5f, 0.25f, -0.5f};  // stands for the unit vector
      memory::Ref<math::Vec3f>(out) = {0.5f, 0.25f, -0.5f};
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, circle);
      // Draws come from the queue while it lasts; after that 0.5 is returned, the middle value,
      // which gives a band particle no sideways shift.
      return objectDraws.empty() ? 0.5 : Pop();
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, circle);
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    // Position and velocity are copied out of guest memory at once, because the caller may reuse
    // the same place for the next particle. The check on the flag covers each emission, not just
    // the state after the call.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v, float age) {
      EXPECT_EQ(effects::EmissionCullFlag, 0);
      emits.push_back({def, memory::Ref<math::Vec3f>(at), memory::Ref<math::Vec3f>(v), age});
    });
    effects::EmissionCullFlag = 1;
  }
  // Takes the oldest draw, so a test lists its draws in the order in which the routine asks for
  // them. The queue must not be empty; the fake above checks that before it calls this.
  double Pop() {
    const double v = objectDraws.front();
    objectDraws.erase(objectDraws.begin());
    return v;
  }
  struct Emitted {
    uint32_t def;
    math::Vec3f at, velocity;
    float age;
  };
  std::vector<Emitted> emits;
  std::vector<math::Vec3f> raw;
  std::vector<double> objectDraws;
  float globalDraws[3] = {0.75f, 0.5f, 0.25f};
  uint32_t globalNext = 0;
};

TEST_F(SummonCircleCoreTest, RandomDirectionScalesThreeDrawsAroundZeroAndNormalises) {
  const uint32_t out = Alloc(12);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kSummonCircleRandomDirectionAt, out)), out);
  ASSERT_EQ(raw.size(), 1u);
  // The z value follows in the same way, 0.25 x 2 - 1 = -0.5. Since the three draws differ, this
  // also shows that they are used in the order x, y, z.
  EXPECT_EQ(raw[0].x, 0.5f);  // 0.75 x 2 - 1
  EXPECT_EQ(raw[0].y, 0.0f);
  EXPECT_EQ(raw[0].z, -0.5f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).y, 0.25f);
}

TEST_F(SummonCircleCoreTest, CoreGathersThirtyParticlesIntoTheCentreAndDrawsTwelveInTheBand) {
  std::vector<double> band;
  for (int i = 0; i < 12; ++i) {
    band.push_back(0.5);   // height share
    band.push_back(0.75);  // width draw: 2 x 0.75 - 1 = 0.5
  }
  // The routine makes 30 gather draws first and then 12 pairs for the band, height before width.
  // The order can be told from the results: with the pair swapped, the band would be at y 19.75
  // and z 32.25 instead of 18.25 and 31.5.
  objectDraws.assign(30, 0.5);
  objectDraws.insert(objectDraws.end(), band.begin(), band.end());
  Call<Thiscall, void(uint32_t, bool)>(kSummonCircleDrawCoreAt, circle, true);
  EXPECT_EQ(effects::EmissionCullFlag, 1);
  ASSERT_EQ(emits.size(), 42u);
  EXPECT_EQ(raw.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    const Emitted& e = emits[i];
    EXPECT_EQ(e.def, kSummonCircleGatherEmitter);
    // distance 3 x (1 + 0.5); centre (10, 20, 30 + 0.5 x 4)
    EXPECT_EQ(e.velocity.x, 2.25f);
    EXPECT_EQ(e.velocity.y, 1.125f);
    EXPECT_EQ(e.velocity.z, -2.25f);
    // The particle starts at the centre minus its velocity, so it flies into the centre in one
    // unit of time: 10 - 2.25 = 7.75 and 32 + 2.25 = 34.25.
    EXPECT_EQ(e.at.x, 7.75f);
    EXPECT_EQ(e.at.y, 18.875f);
    EXPECT_EQ(e.at.z, 34.25f);
    EXPECT_EQ(e.age, 0.0f);
  }
  for (int i = 30; i < 42; ++i) {
    const Emitted& e = emits[i];
    EXPECT_EQ(e.def, kSummonCircleBandEmitter);
    // base (10, 20 - 0.25, 30); width 1.5 x 2 x 0.5 along the side; height 0.75 x 4 x 0.5
    EXPECT_EQ(e.at.x, 10.0f);
    EXPECT_EQ(e.at.y, 18.25f);
    EXPECT_EQ(e.at.z, 31.5f);
  }
  // An empty queue proves that all 54 prepared draws were used, 30 for the gathering and 2 x 12
  // for the band.
  EXPECT_TRUE(objectDraws.empty());
}

TEST_F(SummonCircleCoreTest, CoreWithoutGatheringDrawsOnlyTheBand) {
  Call<Thiscall, void(uint32_t, bool)>(kSummonCircleDrawCoreAt, circle, false);
  ASSERT_EQ(emits.size(), 12u);
  EXPECT_TRUE(raw.empty());
  EXPECT_EQ(emits[0].def, kSummonCircleBandEmitter);
  EXPECT_EQ(emits[0].at.y, 19.75f);  // 0.5 draws: no sideways spread
  EXPECT_EQ(emits[0].at.z, 31.5f);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

using namespace characters_testing;

// Adds what the beams touch: the ray search, the damage, the loop sounds and a facing of (1, 0,
// 0). The mode's end is only logged, so the mode does not change and the rest of the frame can be
// observed.
class SummonCircleBeamTest : public SummonCircleCoreTest {
 protected:
  void SetUp() override {
    SummonCircleCoreTest::SetUp();
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      Log("exclude " + Hex(memory::Load32(mask)) + " " + Hex(memory::Load32(mask + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("restore"); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float length, float width, uint32_t a,
                        uint32_t most, uint32_t list, uint32_t b, float radius, uint32_t d, uint32_t e, uint32_t f) {
          Log("ray " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + Hex(heading) +
              " " + std::to_string(length) + " " + std::to_string(width) + " " + Hex(a) + " " + Hex(most) + " " +
              Hex(b) + " " + std::to_string(radius) + " " + Hex(d | e | f));
          // Hits are given to the caller through its own guest list. Each one is put at the front,
          // so going through victims backwards leaves the list in the order the test wrote them.
          for (auto it = victims.rbegin(); it != victims.rend(); ++it)
            Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, list, *it + 32, *it);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t u, uint32_t v, uint32_t w,
                        uint32_t push) {
          // The last four arguments are joined with OR to keep the entry short: a 0 in the log
          // proves that all four were 0.
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " +
              std::to_string(kind) + " " + Hex(u | v | w | push));
          return 1u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x32FFB, [this](uint32_t o, uint32_t frames, uint32_t t) {
      Log("loop " + Hex(o) + " " + std::to_string(frames) + " " + Hex(t));
      return true;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, circle);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t)>(kSummonCircleEndModeAt, [this](uint32_t o) { Log("end " + Hex(o)); });
    Circle().mode = 2;
  }
  std::vector<uint32_t> victims;
};

// The beams fire when the tick divides by 10. For each beam the log holds exclude, ray, restore,
// so the two rays are entries 1 and 4, and the exclusion is lifted before the second beam sets it
// again.
TEST_F(SummonCircleBeamTest, BeamsFireOnEveryTenthTickBothWays) {
  std::vector<int> fired;
  for (int tick = 5; tick <= 20; ++tick) {
    state::GameTick = tick;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
    if (Count("ray ") != 0) {
      fired.push_back(tick);
      EXPECT_EQ(Count("ray "), 2);
      EXPECT_EQ(calls[1], "ray 10.000000 20.000000 30.000000 9000 40.000000 1.500000 0 A 0 2.000000 0");
      EXPECT_EQ(calls[4], "ray 10.000000 20.000000 30.000000 1000 40.000000 1.500000 0 A 0 2.000000 0");
      EXPECT_EQ(calls[0], "exclude 800200 20");
      EXPECT_EQ(calls[2], "restore");
    }
  }
  EXPECT_EQ(fired, (std::vector<int>{10, 20}));
  state::GameTick = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
  EXPECT_EQ(Count("ray "), 2);
  // The remainder must be taken as signed: -10 % 10 is 0, while the same bits read as unsigned,
  // 4294967286, would leave 6 and the beams would not fire.
  state::GameTick = -10;  // a signed remainder of 0
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
  EXPECT_EQ(Count("ray "), 2);
}

// Both rays return the same two objects, and each beam works through its own list, so the four
// entries appear twice. For each object the damage comes before the loop sound.
TEST_F(SummonCircleBeamTest, EveryObjectOnABeamIsHurtAndGetsALoopSoundInListOrder) {
  const uint32_t a = MakeObject({}), b = MakeObject({});
  victims = {a, b};
  state::GameTick = 30;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
  std::vector<std::string> hits;
  for (const auto& l : calls)
    if (l.rfind("damage", 0) == 0 || l.rfind("loop", 0) == 0) hits.push_back(l);
  const std::string d = " " + Hex(circle) + " 15.000000 15.000000 48 0";
  const std::vector<std::string> want = {"damage " + Hex(a) + d, "loop " + Hex(a) + " 120 0",
                                         "damage " + Hex(b) + d, "loop " + Hex(b) + " 120 0"};
  EXPECT_EQ(hits, (std::vector<std::string>{want[0], want[1], want[2], want[3], want[0], want[1], want[2], want[3]}));
  // The hit lists were given back: the victims hold no links.
  EXPECT_EQ(Game(a).referrers, 0u);
  EXPECT_EQ(Game(b).referrers, 0u);
}

// The first frame turns -1 into 600 and lowers it to 599. From 2 the countdown goes to 1 without
// an end, and the next frame reaches 0 and ends the mode. That call comes first in the frame, and
// the particles are still emitted after it: 12 band particles and 9 x 6 sparks and flares make 66.
TEST_F(SummonCircleBeamTest, SixHundredFramesThenTheModeEndsWhileTheFrameStillRuns) {
  state::GameTick = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
  EXPECT_EQ(Circle().countdown, 599);
  Circle().countdown = 2;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
  EXPECT_EQ(Count("end "), 0);
  calls.clear();
  emits.clear();
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
  EXPECT_EQ(calls.front(), "end " + Hex(circle));
  EXPECT_EQ(Circle().countdown, 0);
  EXPECT_EQ(emits.size(), 66u);  // the band still drawn
}

TEST_F(SummonCircleBeamTest, BandSparksAndFlaresFollowTheFacing) {
  state::GameTick = 1;
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateTwinBeamsAt, circle);
  // Of the 12 steps along the band, 9 add six particles of their own, four sparks and two flares.
  ASSERT_EQ(emits.size(), 12u + 9u * 6u);
  EXPECT_EQ(effects::EmissionCullFlag, 1);
  int band = 0;
  for (const auto& e : emits) band += e.def == kSummonCircleBeamBandEmitter;
  EXPECT_EQ(band, 12);
  // Step 0 has no sparks; step 1 follows its band particle with six.
  EXPECT_EQ(emits[0].def, kSummonCircleBeamBandEmitter);
  EXPECT_EQ(emits[1].def, kSummonCircleBeamBandEmitter);
  const math::Vec3f at = emits[1].at;
  EXPECT_EQ(at.y, 19.75f);
  const uint32_t defs[6] = {kSummonCircleSparkEmitter, kSummonCircleSparkEmitter, kSummonCircleSparkEmitter,
                            kSummonCircleSparkEmitter, kSummonCircleFlareEmitter, kSummonCircleFlareEmitter};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(emits[2 + k].def, defs[k]) << k;
    EXPECT_EQ(emits[2 + k].at.y, at.y) << k;
  }
  // The six particles come in pairs with opposite velocities. The first pair follows the facing,
  // (1, 0, 0) x 6; the next two use the tilted direction, whose y gives 0.25 x 6 = 1.5 and its
  // negative.
  EXPECT_EQ(emits[2].velocity.x, 6.0f);  // facing x spark speed
  EXPECT_EQ(emits[3].velocity.x, -6.0f);
  // (0.5, 0.25, -0.5) stands for the normalised tilt: x 6.
  EXPECT_EQ(emits[4].velocity.y, 1.5f);
  EXPECT_EQ(emits[5].velocity.y, -1.5f);
  EXPECT_EQ(emits[6].velocity.x, 6.0f);
  EXPECT_EQ(emits[7].velocity.x, -6.0f);
  // The tilt handed to the normalisation: the direction x 0.5 minus the spark velocity.
  ASSERT_FALSE(raw.empty());
  // raw[0] is the normalisation inside the random direction routine, so the tilt is the second
  // entry. Its x is 0.5 x 0.5 - 6 = -5.75.
  EXPECT_EQ(raw[1].x, 0.25f - 6.0f);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

using namespace characters_testing;

// Runs the constructor and destructor on raw memory, with the constructors of the base and the
// members faked. It does not use the circle of SummonCircleTest, whose fields are already filled
// in.
class SummonCircleLifeTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(o) + " " + memory::ReadGuestCString(name, 32) + " " + std::to_string(x) + " " +
              std::to_string(y) + " " + std::to_string(z) + " " + Hex(props));
          Game(o).name = name;
          // The base leaves one bit in each mask half. The constructor has to add its own bits and
          // keep these: 0x10 becomes 0x3210 and 0x1 becomes 0x11.
          Game(o).stateMaskLow = 0x10;
          Game(o).stateMaskHigh = 0x1;
          return o;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0xD747A, [this](uint32_t v) { Log("vitals " + Hex(v)); return v; });
    partTable = Alloc(4 * 20);
    // The circle's constructor reads the part's flags through slot 14 and writes them through slot
    // 13. The stub returns 0x80, so the expected 0x81 shows that one bit was added and the old one
    // kept.
    memory::Store32(partTable + 4 * 14, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) {
      Log("flags? " + Hex(p));
      return 0x80u;
    }));
    memory::Store32(partTable + 4 * 13, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t v) {
      Log("flags " + Hex(p) + " " + Hex(v));
    }));
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t p) {
      Log("part " + Hex(p));
      // The faked part constructor must install the table, since the circle's constructor calls
      // the part's virtual slots later on.
      memory::Store32(p, partTable);
      return p;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) { Log("handle " + Hex(h)); memory::Store32(h, 0); return h; });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    // stricmp: equal texts but for the case of their letters compare equal.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      std::string x = memory::ReadGuestCString(a, 64), y = memory::ReadGuestCString(b, 64);
      for (std::string* t : {&x, &y})
        for (char& ch : *t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      return int32_t(x != y);
    });
    for (uint32_t at : {0xCDF6Fu, 0xCF6E2u, 0xCE281u}) {
      // The address is captured by value, so each of the three fakes logs its own one and the
      // order in which the definitions are read can be checked.
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, at](uint32_t o, uint32_t n) {
        Log("definition " + Hex(at) + " " + Hex(o) + " " + memory::ReadGuestCString(n, 32));
      });
    }
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float) {
      Log("play " + memory::ReadGuestCString(item, 64) + " " + Hex(emitter));
      return 5;
    });
    object = Alloc(264);
    // Fills the memory with a pattern so that a field the constructor forgets reads as 0xEE bytes
    // and does not pass for a zero.
    memory::FillGuest(object, 0xEE, 264);
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : calls) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  uint32_t partTable = 0, object = 0;
};

TEST_F(SummonCircleLifeTest, ConstructionSetsTheFieldsReadsTheDefinitionAndAnnouncesItself) {
  const uint32_t name = AllocString("summon_circle");
  const uint32_t props = Alloc(8);
  PlantBytes(0x1BA3D0, {0});  // the empty name
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
                kSummonCircleConstructAt, object, name, 1.0f, 2.0f, 3.0f, 0x4000, props)),
            object);
  const SummonCircle& s = memory::Ref<SummonCircle>(object);
  EXPECT_EQ(s.base.vtable, SummonCircleVtable());
  EXPECT_EQ(s.glow.next, 0u);
  EXPECT_EQ(s.glow.prev, 0u);
  EXPECT_EQ(s.glow.kind, 0xEE);  // the rest of the quad is the quad's own business
  EXPECT_EQ(s.glowFade, 0.0f);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.countdown, -1);
  EXPECT_EQ(s.spawnCount, -1);
  EXPECT_EQ(s.waitFrames, 0);
  EXPECT_EQ(s.linkedObject, 0u);
  EXPECT_EQ(s.sparklesOff, 0);
  EXPECT_EQ(s.phaseSummon, 0);
  EXPECT_EQ(s.loopSoundPending, 1);
  EXPECT_EQ(s.loopSound, -1);
  EXPECT_EQ(s.children, 0u);
  EXPECT_EQ(s.base.stateMaskLow, 0x3210u);
  EXPECT_EQ(s.base.stateMaskHigh, 0x11u);
  const std::string o = Hex(object);
  // The whole sequence is fixed: base, then members, then the list, the three definitions, the
  // state mask, the part's flags and last the appearing sound, played on an object that is
  // complete by then.
  const std::vector<std::string> want = {
      "base " + o + " summon_circle 1.000000 2.000000 3.000000 " + Hex(props),
      "vitals " + Hex(object + 88),
      "part " + Hex(object + 120),
      "handle " + Hex(object + 248),
      "list10 " + o,
      "definition CDF6F " + o + " summon_circle",
      "definition CF6E2 " + o + " summon_circle",
      "definition " + Hex(0xCE281u) + " " + o + " summon_circle",
      "mask " + o + " 3210 11",
      "flags? " + Hex(object + 120),
      "flags " + Hex(object + 120) + " 81",
      "play circle_appear " + o};
  EXPECT_EQ(calls, want);
  // The table hands out the members.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(core::VirtualSlot(object, 38), object)), object + 120);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(core::VirtualSlot(object, 40), object)), object + 88);
}

// The name is compared without regard to case with the object's empty name text (planted
// non-empty here, beside a different default name, and passed as a copy).
TEST_F(SummonCircleLifeTest, AnEmptyNameReadsNoDefinition) {
  // The two names lie 8 bytes apart, and "vacant" with its closing zero takes 7, so the second
  // text does not overwrite the first.
  PlantString(0x1BA3D0, "vacant");
  PlantString(0x1BA3D8, "dflt");
  for (const char* name : {"vacant", "VaCant"}) {
    calls.clear();
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
        kSummonCircleConstructAt, object, AllocString(name), 1.0f, 2.0f, 3.0f, 0, 0);
    EXPECT_EQ(Count("definition"), 0) << name;
  }
  // The default name does read the definitions, and so does "vacant2", which shows that the whole
  // text is compared and not just its beginning.
  for (const char* name : {"dflt", "vacant2"}) {
    calls.clear();
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
        kSummonCircleConstructAt, object, AllocString(name), 1.0f, 2.0f, 3.0f, 0, 0);
    EXPECT_GT(Count("definition"), 0) << name;
  }
}

// The destructor first unlinks the glow, stops the loop by its stored handle and plays the
// vanishing sound with no emitter. It then releases the child list and the handle, and takes down
// the glow node, the part and the base last. The memory is freed only when the argument is 1.
TEST_F(SummonCircleLifeTest, TeardownStopsTheLoopReleasesTheLinksAndFreesWhenAsked) {
  const std::string o = Hex(object);
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t n) { Log("unlink " + Hex(n)); return 0u; });
  Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) { Log("release " + Hex(h)); return 0u; });
  Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [this](uint32_t n) { Log("node " + Hex(n)); return n; });
  Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t p) { Log("~part " + Hex(p)); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t p) { Log("~base " + Hex(p)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t p) { Log("free " + Hex(p)); });
  memory::Ref<SummonCircle>(object).loopSound = 42;
  // No constructor has run here, so the table is stored by hand; without it the call through slot
  // 20 would have nothing to look up.
  memory::Store32(object, SummonCircleVtable());
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(core::VirtualSlot(object, 20), object, 1u)), object);
  const std::vector<std::string> want = {"unlink " + Hex(object + 168), "stop 42",
                                         "play circle_vanish 0",       "release " + Hex(object + 260),
                                         "release " + Hex(object + 248), "node " + Hex(object + 168),
                                         "~part " + Hex(object + 120), "~base " + o,
                                         "free " + o};
  EXPECT_EQ(calls, want);
  calls.clear();
  // Running it again on the same memory is possible because the free routine is only a logging
  // fake.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSummonCircleDeletingDestructorAt, object, 0u);
  EXPECT_EQ(Count("free"), 0);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

using namespace characters_testing;

// Builds on the beam fixture, as the vortex finds its victims with the same ray search and hurts
// them through the same damage routine. It adds the planar distance, the active player check, the
// moves and the push on heroes.
class SummonCircleVortexTest : public SummonCircleBeamTest {
 protected:
  void SetUp() override {
    SummonCircleBeamTest::SetUp();
    Circle().mode = 3;
    Circle().countdown = 300;
    // Only x and y count, so the height of a victim has no influence on whether it is in the core.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const math::Vec3f& o = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(o.x) * o.x + double(o.y) * o.y);
    });
    // Only player 1 is active. The hero tests choose between an active and an inactive slot by the
    // number they store at offset 872 of the victim.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED0F, [](int32_t p) { return uint32_t(p == 1); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, float t, uint32_t f, uint32_t k, uint32_t q) {
          const math::Vec3f& v = memory::Ref<math::Vec3f>(d);
          Log("move " + Hex(o) + " " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) +
              " " + std::to_string(t) + " " + Hex(f | k | q));
          return 0u;
        });
    session = MakeObject({});
    SetSlot(session, 12, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this](uint32_t, uint32_t d, float s) {
      const math::Vec3f& v = memory::Ref<math::Vec3f>(d);
      Log("push " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " +
          std::to_string(s));
    }));
    memory::Store32(0x44A890 + 184, session);
  }
  // A victim at the given offset from the circle with a radius, 40 health and a colour.
  uint32_t Victim(float dx, float dy, float dz, float radius, uint32_t stateLow) {
    // The object must be large enough for the player number, a 4-byte word at offset 872.
    const uint32_t o = MakeObject({}, 900);
    Game(o).position = {10.0f + dx, 20.0f + dy, 30.0f + dz};
    Game(o).stateMaskLow = stateLow;
    SetSlot(o, 5, Stub<Thiscall, double(uint32_t)>([radius, o](uint32_t self) {
              EXPECT_EQ(self, o);
              return double(radius);
            }));
    const uint32_t v = MakeObject({});
    SetSlot(v, 9, Stub<Thiscall, double(uint32_t)>([v](uint32_t self) {
              EXPECT_EQ(self, v);
              return 40.0;
            }));
    SetSlot(o, 40, Returns(v));
    const uint32_t part = MakeObject({});
    // The routine is expected to replace only the top byte of this colour, so the log must show
    // A0223344.
    SetSlot(part, 9, Returns(0x11223344));
    SetSlot(part, 10, Stub<Thiscall, void(uint32_t, uint32_t)>([this, o](uint32_t, uint32_t c) {
      Log("tint " + Hex(o) + " " + Hex(c));
    }));
    SetSlot(o, 38, Returns(part));
    return o;
  }
  // Picks the log entries that mention the object's address, in their order. Rays are left out,
  // because their columns of numbers are not about a victim. Push entries carry no address and
  // have to be checked separately.
  std::vector<std::string> About(uint32_t o) {
    std::vector<std::string> out;
    for (const auto& l : calls)
      if (l.find(Hex(o)) != std::string::npos && l.rfind("ray", 0) != 0) out.push_back(l);
    return out;
  }
  uint32_t session = 0;
};

// Four victims cover the cases. The core reaches 1 beyond a victim's radius and excludes the
// border: edge, at 5 = 4 + 1, is moved but not hurt. For far the pull is 1 - (30 - 1 - 1) x 0.05 =
// -0.4, so nothing happens to it. The low mask marks a hero with 0x100000, and other, lacking
// 0x10, is the only one listed.
TEST_F(SummonCircleVortexTest, PullsHurtsInsideTheCoreAndAHeroEndsIt) {
  const uint32_t edge = Victim(3.0f, 4.0f, 0.0f, 4.0f, 0x10);       // planar 5 = reach 4 + 1
  const uint32_t hero = Victim(1.0f, 0.0f, 1.0f, 2.0f, 0x100010);   // well inside
  const uint32_t far = Victim(30.0f, 0.0f, 0.0f, 1.0f, 0x10);       // pull 1 - 28 x 0.05
  const uint32_t other = Victim(0.0f, 1.0f, 0.0f, 2.0f, 0x40);      // inside, not a hero, not listed
  memory::Store32(hero + 872, 1);
  victims = {edge, hero, far, other};
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateVortexAt, circle);
  EXPECT_EQ(calls[1], "ray 10.000000 20.000000 30.000000 9000 25.000000 25.000000 0 A 0 0.000000 0");
  EXPECT_EQ(calls[0], "exclude 800200 20");
  // The move is the offset from the circle x 0.125: 3 gives 0.375 and 4 gives 0.5.
  EXPECT_EQ(About(edge), (std::vector<std::string>{"tint " + Hex(edge) + " A0223344",
                                                   "move " + Hex(edge) + " 0.375000 0.500000 0.000000 0.000000 0"}));
  const std::string z = Hex(kNpcZeroVector);
  EXPECT_EQ(About(hero),
            (std::vector<std::string>{"damage " + Hex(hero) + " " + Hex(circle) + " 20.000000 20.000000 160 " + z,
                                      "tint " + Hex(hero) + " A0223344",
                                      "move " + Hex(hero) + " 0.125000 0.000000 0.125000 0.000000 0"}));
  // The hero at offset (1, 0, 1) is pushed by the negated offset, towards the circle, with a
  // strength of 3.
  EXPECT_TRUE(Logged("push -1.000000 -0.000000 -1.000000 3.000000"));
  EXPECT_TRUE(About(far).empty());
  EXPECT_EQ(About(other),
            (std::vector<std::string>{"damage " + Hex(other) + " " + Hex(circle) + " 10.000000 10.000000 160 " + z,
                                      "list10 " + Hex(other), "tint " + Hex(other) + " A0223344",
                                      "move " + Hex(other) + " 0.000000 0.125000 0.000000 0.000000 0"}));
  // A hero in the core cuts the countdown from 300 to 1; otherwise this frame would have left 299,
  // as the next test shows.
  EXPECT_EQ(Circle().countdown, 1);  // the hero in the core
  EXPECT_EQ(emits.size(), 30u + 70u + 12u);
  EXPECT_EQ(emits[0].def, kSummonCircleInnerSwirlEmitter);
  EXPECT_EQ(emits[30].def, kSummonCircleOuterSwirlEmitter);
  EXPECT_EQ(emits[100].def, kSummonCircleVortexBandEmitter);
  EXPECT_EQ(emits[30].velocity.x, 4.5f);  // 6 x (1 + 0.5) x 0.5
  EXPECT_EQ(effects::EmissionCullFlag, 1);
}

TEST_F(SummonCircleVortexTest, ANonHeroInTheCoreDoesNotShortenIt) {
  victims = {Victim(0.0f, 1.0f, 0.0f, 2.0f, 0x10)};
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateVortexAt, circle);
  EXPECT_EQ(Circle().countdown, 299);
  EXPECT_EQ(Count("damage"), 1);
}

// An inactive player slot only suppresses the push. The hero is still moved, and still cuts the
// countdown to 1.
TEST_F(SummonCircleVortexTest, AHeroOfAnInactiveSlotIsPulledWithoutAPush) {
  const uint32_t hero = Victim(1.0f, 0.0f, 0.0f, 2.0f, 0x100010);
  memory::Store32(hero + 872, 0);
  victims = {hero};
  Call<Thiscall, void(uint32_t)>(kSummonCircleUpdateVortexAt, circle);
  EXPECT_EQ(Count("push"), 0);
  EXPECT_EQ(Count("move"), 1);
  EXPECT_EQ(Circle().countdown, 1);
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

using namespace characters_testing;

// The model has 5 sections, and a tick serves those whose index has the same parity: 0, 2, 4 or 1,
// 3. Two particles are emitted at each. Tick -3 matters because its signed remainder by 2 is -1,
// yet the first section must be 1 and not -1.
TEST_F(SummonCircleCoreTest, SparklesTwiceAtTheSectionsOfTheTicksParity) {
  const uint32_t model = Alloc(16), part = MakeObject({});
  SetSlot(part, 1, Returns(model));
  SetSlot(circle, 38, Returns(part));
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [model](uint32_t m) {
    EXPECT_EQ(m, model);
    return 5;
  });
  uint32_t worldMatrix = 0;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t o, uint32_t m) {
    EXPECT_EQ(o, circle);
    // The matrix must arrive cleared in all of its 48 bytes. The fake then puts a marker of 7 into
    // it and remembers its address, so the next fake can tell that the same filled matrix is used
    // for the sections.
    for (uint32_t k = 0; k < 48; k += 4) EXPECT_EQ(memory::Load32(m + k), 0u);
    memory::StoreF32(m + 36, 7.0f);
    worldMatrix = m;
  });
  std::vector<int32_t> sections;
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x5635C, [&](uint32_t m, uint32_t out, int32_t i, uint32_t matrix, uint32_t, float scale) {
        EXPECT_EQ(m, model);
        EXPECT_EQ(matrix, worldMatrix);
        EXPECT_EQ(memory::LoadF32(matrix + 36), 7.0f);
        EXPECT_EQ(scale, 1.0f);
        sections.push_back(i);
        memory::Ref<math::Vec3f>(out) = {float(i), 1.0f, 2.0f};
      });
  for (int32_t tick : {4, -3}) {
    state::GameTick = tick;
    sections.clear();
    emits.clear();
    Call<Thiscall, void(uint32_t)>(kSummonCircleEmitModelSparklesAt, circle);
    EXPECT_EQ(sections, tick == 4 ? (std::vector<int32_t>{0, 2, 4}) : (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(emits.size(), 2 * sections.size());
    EXPECT_EQ(emits[0].def, kSummonCircleSparkleEmitter);
    // (0.5, 0.25, -0.5) stands for the direction; spread 0.5.
    EXPECT_EQ(emits[0].at.x, float(sections[0]) + 0.25f);
    EXPECT_EQ(emits[0].at.y, 1.125f);
    EXPECT_EQ(emits[0].at.z, 1.75f);
    EXPECT_EQ(effects::EmissionCullFlag, 1);
  }
}

}  // namespace
}  // namespace characters
