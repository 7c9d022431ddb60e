/*
 * Drives the power through its descriptor and its instance table, with the surrounding game
 * routines replaced by fakes that check their arguments and record what happened. The fixture
 * plants a tick, a hero with a small virtual table and an animation pack, then each test creates
 * an instance and steps it with Tick. Animations, sounds, channel resets and the end go into one
 * ordered log, while projectile details go into separate vectors. Some tests write phase directly
 * to start at the hold, which leaves out the aiming code and its queries.
 */
#include "title/powers/power71.h"

#include "title/powers/power69.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// The address of the tick that the power reads as GameTick. Planting it is how the tests move
// time.
constexpr uint32_t kP71TestTick = 0x2AFD58;
// Private entry numbers for the fakes that stand behind virtual table slots. They must differ from
// one another, since each fake is installed under its own number.
constexpr uint32_t kP71TestPosition = dispatch::TitleEntry(29, 0xFC0);
constexpr uint32_t kP71TestHeading = dispatch::TitleEntry(29, 0xFC1);
constexpr uint32_t kP71TestList = dispatch::TitleEntry(29, 0xFC2);
constexpr uint32_t kP71TestFind = dispatch::TitleEntry(29, 0xFC3);
constexpr uint32_t kP71TestMotion = dispatch::TitleEntry(29, 0xFC4);
constexpr uint32_t kP71TestMotionDirection = dispatch::TitleEntry(29, 0xFC5);
constexpr uint32_t kP71TestMotionVelocity = dispatch::TitleEntry(29, 0xFC6);

// Installs the fakes that the tests share. A test that needs other behaviour installs a second
// fake at the same entry, as the variant test does for the animation routine.
class Power71Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    // Time starts at 100, so with the faked length of 20 a new instance ends its wind-up at 120.
    PlantU32(kP71TestTick, 100);
    descriptor = StartupDescriptor(kPower71Vtable, 69, 0xC4B94);

    std::vector<uint32_t> heroSlots(48, 0);
    // Slots 1 and 3 are the position and heading getters that aiming calls. Slot 41 leads to the
    // component list through which the animation channel is found. The others are 0, so a test
    // that needs another slot must fill it.
    heroSlots[1] = kP71TestPosition, heroSlots[3] = kP71TestHeading, heroSlots[41] = kP71TestList;
    memory::Store32(hero, Table(heroSlots));
    heroAt = Alloc(12);
    memory::Ref<math::Vec3f>(heroAt) = {10.0f, 20.0f, 4.0f};
    // The hero's slots, each asked of the hero; its animation channel is 0x5150.
    Fake<Thiscall, uint32_t(uint32_t)>(kP71TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heroAt;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP71TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      // Matches the heading that the ray query fake expects.
      return 0x1000u;
    });
    components = Alloc(8);
    // The list's own table has its find routine in slot 2, and that fake answers with the channel
    // 0x5150.
    memory::Store32(components, Table({0, 0, kP71TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP71TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return components;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP71TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, components);
      EXPECT_EQ(type, 0x1DDF4Cu);
      return 0x5150u;
    });
    // The reset is logged with no channel number because the fake has already checked it. Its
    // place in the log shows whether it came after the throw animation.
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t channel) {
      EXPECT_EQ(channel, 0x5150u);
      log.push_back("reset");
    });
    pack = GiveHeroPack("pack");

    // One allocator serves both objects and tells them apart by size: 64 is the instance, 208 the
    // projectile. Only the projectile can be made to fail, so Create still works when
    // failProjectile is set.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      if (size == 64) return instance = AllocFilled(size);
      EXPECT_EQ(size, 208u);
      return failProjectile ? 0u : AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t) {
          PowerInstance& p = Instance(self);
          // The base table is written here as a starting value. Tick dispatches through the
          // instance's table, so it reaches this power's Update only if the constructor has
          // replaced it.
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          // Starts at 3, the same value the throw sets, so a check for 3 after the release does
          // not by itself show that the throw wrote it.
          p.kind = 3;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    // Answers the first stat with 4.5, and the next fake answers the second with 9. The different
    // numbers reveal a swap. Both expect the stat table at +780 of the descriptor and level 2, the
    // level Create passes.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x69C46, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 2);
      return 4.5f;
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x69B92, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 2);
      return 9.0f;
    });
    // Each play is logged as name, mode, blend, flags in decimal and, when an out address was
    // given, the word out. The constant 20 makes every end tick the current tick plus 20.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0u);
          const std::string n = name == kPower71WindUp ? "windup" : name == kPower71Hold ? "hold"
                                : name == kPower71Throw ? "throw" : "?";
          log.push_back("animation " + n + " " + std::to_string(mode) + " " + std::to_string(blend) + " " +
                        std::to_string(flags) + (out ? " out" : ""));
          return 20;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t name, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(load, 1u);
      // Returns the name's own address as the found item, so later fakes can recognise items by
      // comparing them with the name constants.
      return name;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      log.push_back(item == kPower71ThrowSound ? "throw sound" : item == kPower71WindUpSound ? "windup sound" : "?");
      return 1;
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + kHeroPowerUseState);
      return uint8_t(released ? 1 : 0);
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 19);
      // The hand differs from the hero's position of (10, 20, 4), so the projectile's start check
      // on x would fail if the position were used instead.
      memory::Ref<math::Vec3f>(out) = {11.0f, 21.0f, 6.0f};
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      // A unit vector with z at 0, so the z seen by the projectile constructor comes from
      // aimPitch.
      memory::Ref<math::Vec3f>(out) = {0.6f, 0.8f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xE7010, [this](uint32_t self, uint32_t creator, uint32_t at, int32_t index, uint32_t dir, uint32_t a,
                        uint32_t b, int32_t kind, uint32_t name) {
          EXPECT_EQ(creator, hero);
          EXPECT_EQ(memory::Ref<math::Vec3f>(at).x, 11.0f);
          EXPECT_EQ(index, -1);
          EXPECT_EQ(a, kPower69ProjectileA);
          EXPECT_EQ(b, kPower69ProjectileB);
          EXPECT_EQ(kind, 56);
          EXPECT_EQ(name, kPower71ProjectileName);
          // The direction lives in the caller's stack frame, so its z is copied now and not looked
          // up later.
          pitches.push_back(memory::Ref<math::Vec3f>(dir).z);
          // Gives the new projectile the pieces the throw touches after construction: slot 34 for
          // its motion, a kind object at +88 and that object's record at +8.
          std::vector<uint32_t> slots(40, 0);
          slots[34] = kP71TestMotion;
          memory::Store32(self, Table(slots));
          const uint32_t k = Alloc(32);
          memory::Store32(k + 8, Alloc(16));
          memory::Store32(self + 88, k);
          projectiles.push_back(self);
          return self;
        });
    motion = Alloc(8);
    // One motion object serves all projectiles. Its slot 4 takes the velocity and slot 5 the
    // direction, in line with the power's constants.
    memory::Store32(motion, Table({0, 0, 0, 0, kP71TestMotionVelocity, kP71TestMotionDirection}));
    // The newest projectile's motion state, asked of it and handed it back with its velocity.
    Fake<Thiscall, uint32_t(uint32_t)>(kP71TestMotion, [this](uint32_t o) {
      EXPECT_EQ(o, projectiles.back());
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP71TestMotionDirection, [this](uint32_t m, uint32_t dir) {
      EXPECT_EQ(m, motion);
      // Hands the direction back unchanged, so the recorded velocity is simply the direction times
      // the speed.
      return dir;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP71TestMotionVelocity, [this](uint32_t m, uint32_t o,
                                                                                     uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(o, projectiles.back());
      velocities.push_back(memory::Ref<math::Vec3f>(v));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [this](uint32_t effect, uint32_t word) {
      // The word is kept as a float, which lets the test compare it with 0.0f.
      linked.push_back({effect, std::bit_cast<float>(word)});
    });
    // Objects other than the hero report 0x300000005. Its bits in both halves show whether the
    // throw keeps the old mask when it adds its own bit.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) { return o == hero ? heroMask : 0x300000005ull; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t, uint32_t lo, uint32_t hi) {
      stateMasks.push_back((uint64_t(hi) << 32) | lo);
    });
  }

  // Goes through the descriptor's start slot, as the game would, which also tests that the create
  // routine is bound there. The level is 2, and heroAt and 9 are the position and heading that the
  // constructor ignores.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower71Vtable + 4 * kDescriptorStartSlot), descriptor, 2, hero, heroAt, 9);
  }
  // Reads the update routine from the instance's own table on each call. The anchor and heading
  // are arbitrary, since Update ignores them.
  void Tick(int32_t t) {
    PlantU32(kP71TestTick, uint32_t(t));
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 7);
  }
  Power71Instance& P() { return memory::Ref<Power71Instance>(instance); }

  uint32_t descriptor = 0, heroAt = 0, components = 0, motion = 0, instance = 0, pack = 0;
  bool released = false, failProjectile = false;
  std::vector<std::string> log;
  std::vector<uint32_t> projectiles;
  std::vector<float> pitches;
  std::vector<math::Vec3f> velocities;
  std::vector<std::pair<uint32_t, float>> linked;
  std::vector<uint64_t> stateMasks;
};

TEST_F(Power71Test, TheInputIsOnlyTestedWhileHolding) {
  Create();
  EXPECT_EQ(P().endTick, 120);
  // Set before the wind-up is stepped, so a throw during that phase would show up as a projectile
  // or an extra log entry.
  released = true;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
      0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
        EXPECT_EQ(player, hero + 164);
        EXPECT_EQ(clip, kPower71Overlay);
        EXPECT_EQ(blend, kPower71Blend());
        EXPECT_EQ(flags, 0x3801u);
        log.push_back("overlay");
        return 0u;
      });
  Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t ch, float b, uint32_t) {
    EXPECT_EQ(o, hero);
    EXPECT_EQ(b, kPower71Blend());
    log.push_back("channel " + std::to_string(ch));
  });
  // A track count of 4 makes the expected channel 2.
  memory::Store8(hero + 168, 4);
  // The aim: the exclusion mask pushed, the queries into one local list, the list released.
  uint32_t queried = 0;
  int releases = 0;
  Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t mask) {
    EXPECT_EQ(memory::Load32(mask) & 0x820200u, 0x820200u);
    EXPECT_EQ(memory::Load32(mask + 4) & 0x20u, 0x20u);
  });
  Fake<Cdecl, void()>(0x59128, [] {});
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t l) {
    EXPECT_EQ(l, queried);
    ++releases;
  });
  // Checks the heading and notes the list without adding anything to it. Aiming therefore finds no
  // target and does not go on to turn the hero.
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                   uint32_t)>(0xE5AB8, [&](float, float, float, uint32_t heading, float, float, uint32_t, uint32_t,
                                           uint32_t list, uint32_t, float, uint32_t) {
    EXPECT_EQ(heading, 0x1000u);
    queried = list;
  });
  log.clear();
  // 110 is below 119, so this step only aims: nothing is logged and the phase stays 0.
  Tick(110);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(P().phase, 0);
  Tick(119);  // one step before the wind-up ends
  // The hold must play before the overlay, and the overlay before the channel. 2051 is 0x803 in
  // decimal.
  EXPECT_EQ(log, (std::vector<std::string>{"animation hold 1 " + std::to_string(kPower71HoldBlend()) + " 2051 out",
                                           "overlay", "channel 2"}));
  EXPECT_EQ(P().phase, 1);
  // Counted from the tick of the change and not from the old end: 119 plus 20.
  EXPECT_EQ(P().endTick, 139);
  EXPECT_TRUE(projectiles.empty());
  EXPECT_EQ(releases, 2) << "the aim's list released on each wind-up step";
}

TEST_F(Power71Test, ReleaseThrowsOneProjectileWithTheTwoStatsAndEndsWithTheAnimation) {
  Create();
  // Skips the wind-up, so the pitch is planted by hand with a value that binary floats hold
  // exactly and can be compared for equality.
  P().phase = 1;
  P().aimPitch = -0.125f;
  released = false;
  // With the input still pressed, this step must throw nothing.
  Tick(200);
  EXPECT_TRUE(projectiles.empty());
  released = true;
  log.clear();
  Tick(201);
  // 2050 is 0x802, and the missing out shows that this play does not write the animation field.
  EXPECT_EQ(log, (std::vector<std::string>{"throw sound", "animation throw 0 " + std::to_string(kPower71Blend()) + " 2050",
                                           "reset"}));
  ASSERT_EQ(projectiles.size(), 1u);
  EXPECT_EQ(pitches, std::vector<float>{-0.125f});
  EXPECT_EQ(linked, (std::vector<std::pair<uint32_t, float>>{{projectiles[0], 0.0f}}));
  // The old mask 0x300000005 with bit 35 added.
  EXPECT_EQ(stateMasks, std::vector<uint64_t>{0xB00000005ull});
  const uint32_t kind = memory::Load32(projectiles[0] + 88);
  EXPECT_EQ(memory::LoadF32(memory::Load32(kind + 8)), kPower71ProjectileSpeed());
  EXPECT_EQ(memory::LoadF32(kind + 20), 4.5f);
  EXPECT_FLOAT_EQ(memory::LoadF32(kind + 24), 9.0f * kPower71SecondStatFactor());
  // The facing's y of 0.8 times the speed.
  EXPECT_FLOAT_EQ(velocities[0].y, 0.8f * kPower71ProjectileSpeed());
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(P().base.kind, 3);
  EXPECT_EQ(P().endTick, 221);
  log.clear();
  // Every step of the last phase holds the hero still.
  for (int32_t t : {220, 222, 221}) {
    PlantF32(hero + 892, 3.5f + float(t));
    PlantF32(hero + 2036, 0.25f);
    Tick(t);
    EXPECT_EQ(memory::LoadF32(hero + 892), 0.0f) << t;
    EXPECT_EQ(memory::LoadF32(hero + 2036), 0.0f) << t;
  }
  // A single entry, so the three steps together ended the power once.
  EXPECT_EQ(log, std::vector<std::string>{"end " + std::to_string(instance)});
  EXPECT_EQ(P().base.kind, 0);
}

TEST_F(Power71Test, WithTheVariantFormAndNoAlternateNameNoWindUpPlays) {
  // The shared routine itself, in place of the fixture's recorder.
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
      0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                      uint32_t out) { return PlayOwnerAnimationByName(c, owner, alt, name, mode, blend, flags, out); });
  std::vector<uint32_t> lookups;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t, uint32_t name, uint32_t) {
    lookups.push_back(name);
    return 0u;
  });
  // Must be set before Create, because the constructor starts the wind-up itself.
  memory::Store8(hero + kHeroVariant, 1);
  Create();
  EXPECT_EQ(lookups, std::vector<uint32_t>{kPower71WindUpSound});  // only the sound is looked up
  EXPECT_EQ(P().animation, 0u);
  // The length came back as -1, so the end tick is 100 less 1. The first update would already go
  // on to the hold.
  EXPECT_EQ(P().endTick, 99);
}

TEST_F(Power71Test, AFailedProjectileStillPlaysTheThrow) {
  Create();
  P().phase = 1;
  released = true;
  // Set after Create, although the instance's allocation would pass either way because the fake
  // checks its size first.
  failProjectile = true;
  Tick(300);
  // The linked word is set only on a built projectile, so an empty list shows that the whole
  // projectile block was skipped. The phase and the end tick of 300 plus 20 still move on.
  EXPECT_TRUE(linked.empty());
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(P().endTick, 320);
}

}  // namespace
}  // namespace powers
