/*
 * Runs the dash of power 77 against faked guest routines and checks how it starts, picks a target,
 * updates, ends and is destroyed. Power77Test installs fakes that check their arguments and record
 * the calls, and its Create builds an instance for the hero. Power77UpdateTest also replaces the
 * steps that Update calls with short logging fakes, so RunTo can drive it tick by tick and the
 * tests read the order from the log. Ticks in the expectations are absolute: a dash created at
 * 2000 has its start animation end at 2025.
 */
#include "title/powers/power77.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjStateLow;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// The fakes capture this and read the members when they are called, so a test changes an answer by
// assigning a member, such as enemy = 0 for a search that finds nothing.
class Power77Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    Power77SpeedDecay = 0.5f;  // the decay factor start-up leaves
    memory::Store32(hero + kObjStateLow, 0x100000);
    SetStat(0x69B92, 20.0f);  // the longest distance 200
    // This stat times kPower77BlastRadiusFactor() is the radius at which the blast stops growing;
    // the limit of 40 used further down comes from this 4.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x932EC, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 3);
      return 4.0f;
    });
    SetStat(0x9333C, 0.75f);  // the share of each turn the aim follows
    // Answers from stats_ like a plain stat, so a later SetStat still takes effect, but checks the
    // table and the level as well.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x9333C, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 3);
      return stats_[0x9333C];
    });
    // A mask is two 32-bit words, low word first. Each push is kept in masks and each pop only
    // counted, which lets the search below check that exactly one mask is in force.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back({memory::Load32(m), memory::Load32(m + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x9B82B, [this](uint32_t owner, float a, float b, float cc, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                        uint32_t g) {
          EXPECT_EQ(owner, hero);
          // Holds only between a push and its pop: a search made before the push or after the pop
          // would find the two counts equal.
          EXPECT_EQ(masks.size(), pops + 1);
          EXPECT_EQ((std::array<float, 3>{a, b, cc}),
                    (std::array<float, 3>{kPower77RangeA(), kPower77RangeB(), kPower77RangeC()}));
          EXPECT_EQ((std::array<uint32_t, 5>{d, turn, e, f, g}),
                    (std::array<uint32_t, 5>{memory::Load8(hero + 978), 1, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
          return enemy;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(blend, kPower77Blend());
          pushed.push_back({clip, flags});
          return 0u;
        });
    // Every clip lasts 25 ticks, so an animation pushed at tick 2000 ends at 2025. The clip asked
    // about must be the last one pushed, which fixes the order of push and length query.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_FALSE(pushed.empty());
      if (!pushed.empty()) EXPECT_EQ(clip, pushed.back().first) << "the length of the animation just pushed";
      return 25.0f;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      played.push_back(sound);
      return 0;
    });
    enemy = MakeObject(40.0f, 50.0f, 60.0f);
    // Unit angles: a quarter turn along y, anything else along x.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return (a & 0xFFFF) == 0x4000 ? 0.0 : 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return (a & 0xFFFF) == 0x4000 ? 1.0 : 0.0; });
    // Normalises the vector in place and also copies it to out. There is no guard for a zero
    // vector, which would give NaN, so positions in the tests must keep the aim's length above
    // zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / l, d.y / l, d.z / l};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
  }
  // The names lie 32 bytes apart. In the expectations 0 and 1 are the start animations, 2 the
  // dash, 3 the recovery, 4 the closing animation and 5 the start sound.
  static uint32_t Name(int k) { return kPower77Names + 32 * uint32_t(k); }
  uint32_t Create() { return Power77::CreateInstance(c, descriptor, 3, hero, Alloc(12), 0x1234); }

  // pops is unsigned to compare directly with masks.size().
  uint32_t enemy = 0, pops = 0;
  std::vector<std::pair<uint32_t, uint32_t>> masks, pushed;
  std::vector<uint32_t> played;
};

TEST_F(Power77Test, StartsOnlyForAPlayerHeroFacingTheEnemyItFound) {
  // Without bit 0x100000 in the owner's state the power must refuse before it allocates or
  // searches, hence the two checks for empty lists.
  memory::Store32(hero + kObjStateLow, 0x800000);
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(allocated.empty());
  EXPECT_TRUE(masks.empty());

  memory::Store32(hero + kObjStateLow, 0x100000);
  const uint32_t self = Create();
  ASSERT_NE(self, 0u);
  const Power77Instance& p = memory::Ref<Power77Instance>(self);
  EXPECT_EQ(p.base.level, 3);
  EXPECT_EQ(p.base.owner, hero);
  EXPECT_EQ(p.base.descriptor, descriptor);
  EXPECT_EQ(p.hero, hero);
  EXPECT_EQ(p.target, enemy);
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x820200, 0x20}}));
  EXPECT_EQ(pops, 1u);
  EXPECT_EQ(p.aimHeading, 0x1234);
  EXPECT_EQ(p.prevAimHeading, 0x1234);
  EXPECT_EQ(p.speed, kPower77InitialSpeed());
  EXPECT_EQ(p.dashStartTick, 2000);
  EXPECT_EQ(p.startAnimEndTick, 2025);
  // An end tick of 0 means that no end has been set yet; the recovery fills it in.
  EXPECT_EQ(p.endTick, 0);
  EXPECT_EQ(p.blastRadiusMax, 4.0f * kPower77BlastRadiusFactor());
  EXPECT_EQ(p.blastRadius, 0.0f);
  EXPECT_EQ(p.contact, 0);
  EXPECT_EQ(p.base.kind, 7);
  EXPECT_EQ(pushed, (std::vector<std::pair<uint32_t, uint32_t>>{{Name(1) + 0x100000, 0x806}}));
  EXPECT_EQ(played, std::vector<uint32_t>{Name(5) + 0x100000});

  // The variant form of the hero plays the other start animation.
  pushed.clear();
  // The byte at 978 selects the form: 0 took name 1 above, and 1 takes name 0 here.
  memory::Store8(hero + 978, 1);
  Create();
  EXPECT_EQ(pushed, (std::vector<std::pair<uint32_t, uint32_t>>{{Name(0) + 0x100000, 0x806}}));
}

TEST_F(Power77Test, WithoutAStartAnimationTheDashRunsFromTheFirstStep) {
  // Every pack lookup now fails, for sounds as well as animations, which is why both pushed and
  // played must stay empty.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t, uint32_t load) {
    EXPECT_EQ(load, 1u);
    return 0u;
  });
  enemy = 0;
  const uint32_t self = Create();
  const Power77Instance& p = memory::Ref<Power77Instance>(self);
  EXPECT_EQ(p.startAnimEndTick, 0);
  EXPECT_EQ(p.target, 0u);
  // With a start animation the kind is 7; without one it stays at 1.
  EXPECT_EQ(p.base.kind, 1);
  EXPECT_TRUE(pushed.empty());
  EXPECT_TRUE(played.empty());
}

TEST_F(Power77Test, FindsTheTargetForAHeroWithTheWiderExclusionAndReleasesItsCandidates) {
  EXPECT_EQ(Power77::FindTargetFor(c, 0xDEAD0, hero), enemy);
  // The second word is 0x2C where the start of the power pushes 0x20: bits 0x08 and 0x04 are
  // excluded in addition.
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x820200, 0x2C}}));
  EXPECT_EQ(pops, 1u);
  EXPECT_EQ(released, std::vector<uint32_t>{hero + 432});
}

TEST_F(Power77Test, DestructionReleasesTheHitsAndTheTargetThenTheBase) {
  const uint32_t self = Create();
  // Plants a non-empty list of hits, so that its release has something to work on; the releases
  // made during construction are then cleared from the record.
  memory::Store32(self + offsetof(Power77Instance, hits), 0x4440);
  released.clear();
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower77InstanceDeletingDestructorAt, self, 1);
  // The order matters here: the hits at offset 108 go first, then the target at 52, and the base
  // and the memory follow.
  EXPECT_EQ(released, (std::vector<uint32_t>{self + 108, self + 52}));
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{self});
  EXPECT_EQ(freed, std::vector<uint32_t>{self});
}

// The steps of the dash faked by their contracts; the update's order and its end conditions.
class Power77UpdateTest : public Power77Test {
 protected:
  void SetUp() override {
    Power77Test::SetUp();
    PlantU32(kPowerInstanceVtable + 4, PowerTestEntry(50));  // the base's End
    memory::Store32(objectTable + 4 * 47, PowerTestEntry(80));
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(
        PowerTestEntry(80), [this](uint32_t o, uint32_t zero, float x, float y, float z) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(zero, 0u);
          EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{40.0f, 50.0f, 60.0f}));
          Log("face");
        });
    memory::Store32(objectTable + 4 * 2, PowerTestEntry(82));
    Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(82), [this](uint32_t o, int32_t) {
      EXPECT_EQ(o, hero);
      Log("aim");
    });
    // The power's own steps, each run on the instance.
    Fake<Thiscall, uint8_t(uint32_t)>(kPower77MoveHeroAt, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      Log("move");
      // Each successful or blocked move adds step to the distance, so a test sets how soon the
      // longest distance is passed by choosing step.
      P().distance += step;
      return uint8_t(blocked ? 0 : 1);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(kPower77TestContactAt, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      Log("contact?");
      if (touch) P().contact = 1;
      return uint8_t(touch);
    });
    Fake<Thiscall, void(uint32_t)>(kPower77UpdateBlastAt, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      Log("blast");
      P().blastRadius += 16.0f;
    });
    Fake<Thiscall, void(uint32_t)>(kPower77EmitTrailAt, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      Log("trail");
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ((std::array<uint32_t, 6>{owner, alt, name, uint32_t(mode), flags, out}),
                    (std::array<uint32_t, 6>{hero, 0, Name(4), 1, 0x806, 0}));
          EXPECT_EQ(blend, kPower77CloseBlend());
          Log("close");
          return 0;
        });
    // The fakes must be in place before Create. The start animation it pushes is then dropped, so
    // Pushed counts only what Update pushes.
    self = Create();
    pushed.clear();
  }
  Power77Instance& P() { return memory::Ref<Power77Instance>(self); }
  // Entries read like "2024 face", so one string checks both the step and its tick.
  void Log(const std::string& s) { log.push_back(std::to_string(state::GameTick) + " " + s); }
  // The animations pushed: the dash's start and the recovery.
  int Pushed(uint32_t clip, uint32_t flags) const {
    return int(std::count(pushed.begin(), pushed.end(), std::pair<uint32_t, uint32_t>{clip, flags}));
  }
  // Steps until the power ends (or the last tick), from the current GameTick.
  void RunTo(int32_t last) {
    for (; state::GameTick <= last && endCalls.empty(); state::GameTick = state::GameTick + 1) {
      speeds.push_back(P().speed);
      Power77Instance::Update(c, self, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC);
    }
  }
  bool Logged(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
  int Count(const std::string& what) const {
    int n = 0;
    // The leading space makes the whole step name match, not just the tail of a longer one.
    for (const auto& s : log) n += s.ends_with(" " + what);
    return n;
  }

  uint32_t self = 0;
  bool blocked = false, touch = false;
  float step = 0.5f;
  std::vector<std::string> log;
  std::vector<float> speeds;
};

TEST_F(Power77UpdateTest, ADashThatTouchesNothingRecoversAfter180StepsAndEnds30Later) {
  RunTo(2300);
  // Facing during the start animation, the dash begun at its end, contact tests from 7 before.
  EXPECT_EQ(Count("face"), 25);
  EXPECT_TRUE(Logged("2024 face"));
  EXPECT_FALSE(Logged("2025 face"));
  EXPECT_EQ(Pushed(Name(2) + 0x100000, 0x803), 1);
  EXPECT_FALSE(Logged("2017 contact?"));
  EXPECT_FALSE(Logged("2017 trail"));
  EXPECT_TRUE(Logged("2018 contact?"));
  EXPECT_TRUE(Logged("2018 trail"));
  EXPECT_FALSE(Logged("2025 aim"));
  EXPECT_FALSE(Logged("2025 move"));
  EXPECT_TRUE(Logged("2026 aim"));
  EXPECT_TRUE(Logged("2179 move"));
  // The recovery exactly 180 steps after construction; contact is no longer tested.
  EXPECT_EQ(Pushed(Name(3) + 0x100000, 0x806), 1);
  // The recovery falls at 2000 + 180 = 2180, and the end 30 ticks later.
  EXPECT_EQ(P().endTick, 2210);
  EXPECT_FALSE(Logged("2181 contact?"));
  EXPECT_EQ(Count("blast"), 0);
  // The speed decays each step once the end is set, and the hero stops below the minimum.
  EXPECT_EQ(speeds[181], kPower77InitialSpeed());
  EXPECT_EQ(speeds[182], kPower77InitialSpeed() * 0.5f);
  EXPECT_TRUE(Logged("2182 move"));
  EXPECT_FALSE(Logged("2183 move"));
  // The closing animation and the end at the end tick.
  EXPECT_TRUE(Logged("2210 close"));
  EXPECT_EQ(Count("close"), 1);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{self});
  EXPECT_EQ(state::GameTick, 2211);
}

TEST_F(Power77UpdateTest, EndsOnABlockedMoveOrTheLongestDistanceOrAfterContact) {
  struct Case {
    const char* name;
    bool blocked, touch;
    float step;
    int32_t recovery;
  };
  for (const Case& k : {Case{"blocked", true, false, 0.5f, 2026},
                        Case{"distance", false, false, 10.0f, 2046},  // 210 covered > 200
                        Case{"contact", false, true, 0.5f, 2026}}) {
    SCOPED_TRACE(k.name);
    state::GameTick = 2000;
    log.clear();
    endCalls.clear();
    pushed.clear();
    blocked = k.blocked, touch = k.touch, step = k.step;
    self = Create();
    // The contact's blast does the recovery itself on its first step.
    if (k.touch)
      Fake<Thiscall, void(uint32_t)>(kPower77UpdateBlastAt, [this](uint32_t o) {
        EXPECT_EQ(o, self);
        Log("blast");
        if (P().blastRadius == 0.0f) P().endTick = state::GameTick + 30;
        P().blastRadius += 16.0f;
      });
    RunTo(2300);
    EXPECT_EQ(P().endTick, k.recovery + 30);
    EXPECT_EQ(Pushed(Name(3) + 0x100000, 0x806), k.touch ? 0 : 1);
    // Tests run from 2018 up to and including the recovery tick: 9 for 2026 and 29 for 2046. A
    // touch is found by the first test at 2018, and no further test follows.
    EXPECT_EQ(Count("contact?"), k.touch ? 1 : k.recovery - 2017);
    if (k.touch) {
      // The blast grows to its limit of 40 in steps of 16.
      EXPECT_EQ(Count("blast"), 3);
      EXPECT_TRUE(Logged("2026 blast"));
    }
    EXPECT_EQ(endCalls, std::vector<uint32_t>{self});
    EXPECT_EQ(state::GameTick, k.recovery + 31);
  }
}

TEST_F(Power77UpdateTest, WithoutARecoveryAnimationTheEndIsSoughtAgainEachStep) {
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) {
    // Only the recovery's lookup fails; the other names still resolve to their address plus
    // 0x100000.
    return item == Name(3) ? 0u : item + 0x100000;
  });
  blocked = true;
  RunTo(2100);
  // The end tick stays 0 while no recovery can be played, so the moves go on and the speed, which
  // decays only once an end is set, keeps its first value.
  EXPECT_EQ(P().endTick, 0);
  EXPECT_TRUE(endCalls.empty());
  EXPECT_TRUE(Logged("2100 move"));
  EXPECT_EQ(speeds.back(), kPower77InitialSpeed());
}

TEST_F(Power77Test, TheAimTakesTheTargetsElevationThenAFractionOfEachTurn) {
  std::vector<int32_t> set;
  memory::Store32(objectTable + 4 * 2, PowerTestEntry(81));
  Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(81), [&](uint32_t o, int32_t h) {
    EXPECT_EQ(o, hero);
    set.push_back(h);
  });
  // The enemy lies 30 along x and 40 up from the hero at (10, 20, 30).
  memory::Ref<Vec3f>(enemy + power_testing::kObjPosition) = {40.0f, 20.0f, 70.0f};
  const uint32_t self = Create();
  memory::Store32(hero + power_testing::kObjHeading, 0);
  // With the last argument 1 the aim takes the hero's heading as it is, leaves the previous
  // heading alone and does not turn the hero.
  Power77Instance::UpdateAim(c, self, 1);
  const Power77Instance& p = memory::Ref<Power77Instance>(self);
  EXPECT_EQ(p.aimHeading, 0);
  EXPECT_EQ(p.prevAimHeading, 0x1234);
  // The offset (30, 0, 40) has length 50, giving a rise of 40 / 50 = 0.8. Joined to the flat
  // heading (1, 0) it is (1, 0, 0.8), whose length is the root of 1.64.
  EXPECT_NEAR(p.aimDir.x, 1.0f / std::sqrt(1.64f), 1e-6f);
  EXPECT_NEAR(p.aimDir.z, 0.8f / std::sqrt(1.64f), 1e-6f);
  EXPECT_TRUE(set.empty());
  // A turn of 0x1000 since the last seen heading reaches the aim at 0.75 x the steering factor,
  // truncated; the hero is turned to the aim.
  memory::Store32(hero + power_testing::kObjHeading, 0x1234 + 0x1000);
  memory::Store16(self + offsetof(Power77Instance, prevAimHeading), 0x1234);
  // The aim starts 0x600 short of a quarter turn: 0x1000 x 0.75 is 0xC00, and the steering factor
  // halves that to 0x600, so the result lands exactly on 0x4000, where the faked angles point
  // along y.
  memory::Store16(self + offsetof(Power77Instance, aimHeading), 0x4000 - 0x600);
  Power77Instance::UpdateAim(c, self, 0);
  const int32_t turn = int32_t(0x1000 * 0.75 * double(kPower77SteerFactor()));
  EXPECT_EQ(p.aimHeading, 0x4000 - 0x600 + turn);
  EXPECT_EQ(p.prevAimHeading, p.aimHeading);
  EXPECT_EQ(set, std::vector<int32_t>{p.aimHeading});
  EXPECT_EQ(p.aimHeading, 0x4000);
  // The expected z is 0: the elevation of the first call is not carried into a steering call.
  EXPECT_EQ((std::array<float, 3>{p.aimDir.x, p.aimDir.y, p.aimDir.z}), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
}

}  // namespace
}  // namespace powers
