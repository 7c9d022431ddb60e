/*
 * Drives power 69 through its real entry points while the routines it calls are replaced by fakes
 * that check their arguments and record what happened. The fixture plants a hero, a pack and a
 * descriptor, then Create builds the instance through the descriptor's table and Tick runs Update
 * at a chosen game tick. Tests steer the fakes through a few fields, such as throws, roll and
 * released, and then compare the recorded log, projectiles and pitches. Some set the phase by hand
 * to reach a step without playing the earlier ones. The last test adds the fakes that aiming
 * needs.
 */
#include "title/powers/power69.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// The address of the game tick; planting a value here is what moves time in these tests.
constexpr uint32_t kP69TestTick = 0x2AFD58;
// These are made-up routine addresses. They are put in planted tables and each gets a fake, so a
// virtual call lands in the matching check.
constexpr uint32_t kP69TestPosition = 0x0F6000;
constexpr uint32_t kP69TestHeading = 0x0F6010;
constexpr uint32_t kP69TestList = 0x0F6020;
constexpr uint32_t kP69TestFind = 0x0F6030;
constexpr uint32_t kP69TestMotion = 0x0F6040;
constexpr uint32_t kP69TestMotionDirection = 0x0F6050;
constexpr uint32_t kP69TestMotionVelocity = 0x0F6060;

class Power69Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP69TestTick, 100);
    descriptor = StartupDescriptor(kPower69Vtable, 69, 0xC5815);

    // Slots left at 0 have no fake. The common fixture has no slots for setting the heading or
    // asking for the rider, so a test that reaches the aim with a target must plant its own table.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP69TestPosition, heroSlots[3] = kP69TestHeading, heroSlots[41] = kP69TestList;
    memory::Store32(hero, Table(heroSlots));
    heroAt = Alloc(12);
    memory::Ref<math::Vec3f>(heroAt) = {10.0f, 20.0f, 4.0f};
    // The hero's slots, each asked of the hero; its animation channel is 0x5150.
    Fake<Thiscall, uint32_t(uint32_t)>(kP69TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heroAt;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP69TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x1000u;
    });
    components = Alloc(8);
    // The component lookup is slot 2 of this table. It answers 0x5150, the channel the reset fake
    // expects.
    memory::Store32(components, Table({0, 0, kP69TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP69TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return components;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP69TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, components);
      EXPECT_EQ(type, 0x1DDF4Cu);
      return 0x5150u;
    });
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t channel) {
      EXPECT_EQ(channel, 0x5150u);
      log.push_back("reset");
    });
    pack = GiveHeroPack("pack");

    // The size tells the two allocations apart: 68 is the instance, which is remembered for Tick
    // and P, and 208 is a projectile, which failProjectile turns into a null result.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      if (size == 68) return instance = AllocFilled(size);
      EXPECT_EQ(size, 208u);
      return failProjectile ? 0u : AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t) {
          PowerInstance& p = Instance(self);
          // Leaves the base table in place, as a base constructor would. Tick calls through the
          // instance's own table, so the tests reach the power's Update only if Construct replaces
          // this value afterwards.
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          // A start value other than 8 and 0, so the later changes of kind can be seen.
          p.kind = 3;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    // Supplies the throw count as a float, so the truncation is exercised by the default of 3.7.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93364, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 2);
      return throws;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0u);
          const std::string n = name == kPower69WindUp ? "windup" : name == kPower69Hold ? "hold"
                                : name == kPower69Throw ? "throw" : "?";
          // Mode, blend, flags and the presence of an out address all go into one string, so a
          // single log comparison covers both the order and the arguments.
          log.push_back("animation " + n + " " + std::to_string(mode) + " " + std::to_string(blend) + " " +
                        std::to_string(flags) + (out ? " out" : ""));
          // Every animation lasts 20 ticks; the tick numbers in the tests follow from this.
          return 20;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t name, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(load, 1u);
      // Hands back the name as the found item, which lets the sound and projectile fakes recognise
      // items by comparing with the name constants.
      return name;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      log.push_back(item == kPower69ThrowSound ? "throw sound" : item == kPower69WindUpSound ? "windup sound" : "?");
      return 1;
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + kHeroPowerUseState);
      return uint8_t(released ? 1 : 0);
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 19);
      memory::Ref<math::Vec3f>(out) = {11.0f, 21.0f, 6.0f};
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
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
          EXPECT_EQ(kind, 55);
          EXPECT_EQ(name, kPower69ProjectileName);
          // Taken while the constructor runs, since the direction lives in the thrower's temporary
          // frame.
          pitches.push_back(memory::Ref<math::Vec3f>(dir).z);
          // Builds just enough of a projectile for the code after construction: a table with the
          // motion slot at 34, and at +88 a kind block whose +8 points to the record that receives
          // the speed.
          std::vector<uint32_t> slots(40, 0);
          slots[34] = kP69TestMotion;
          memory::Store32(self, Table(slots));
          const uint32_t k = Alloc(32);
          memory::Store32(k + 8, Alloc(16));
          memory::Store32(self + 88, k);
          projectiles.push_back(self);
          return self;
        });
    motion = Alloc(8);
    memory::Store32(motion, Table({0, 0, 0, 0, kP69TestMotionVelocity, kP69TestMotionDirection}));
    // The newest projectile's motion state, asked of it and handed it back with its velocity.
    Fake<Thiscall, uint32_t(uint32_t)>(kP69TestMotion, [this](uint32_t o) {
      EXPECT_EQ(o, projectiles.back());
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP69TestMotionDirection, [this](uint32_t m, uint32_t dir) {
      EXPECT_EQ(m, motion);
      // Returns the direction unchanged, so the recorded velocity is simply direction times speed.
      return dir;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP69TestMotionVelocity, [this](uint32_t m, uint32_t o,
                                                                                     uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(o, projectiles.back());
      velocities.push_back(memory::Ref<math::Vec3f>(v));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [this](uint32_t effect, uint32_t word) {
      // Turns the word back into a float, which shows that the value travelled as a bit pattern.
      linked.push_back({effect, std::bit_cast<float>(word)});
    });
    // The high word 3 lacks the bit that the throw adds, so a missing or overwriting update would
    // show in the recorded mask.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) { return o == hero ? heroMask : 0x300000005ull; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(o, projectiles.back());
      stateMasks.push_back((uint64_t(hi) << 32) | lo);
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return 17.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return roll;
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93454, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 2);
      // The chance the roll is compared with: the default roll of 0.9 misses it.
      return 0.5f;
    });
  }

  // Goes through the descriptor's start slot instead of calling the function directly, so the
  // binding is tested as well. The level is 2, which the stat fakes insist on.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower69Vtable + 4 * kDescriptorStartSlot), descriptor, 2, hero, heroAt, 9);
  }
  // Sets the tick to t instead of advancing it, so a test may skip ticks or go back. The position
  // and heading passed are arbitrary because Update ignores them.
  void Tick(int32_t t) {
    PlantU32(kP69TestTick, uint32_t(t));
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 7);
  }
  Power69Instance& P() { return memory::Ref<Power69Instance>(instance); }

  uint32_t descriptor = 0, heroAt = 0, components = 0, motion = 0, instance = 0, pack = 0;
  float throws = 3.7f, roll = 0.9f;
  bool released = false, failProjectile = false;
  std::vector<std::string> log;
  std::vector<uint32_t> projectiles;
  std::vector<float> pitches;
  std::vector<math::Vec3f> velocities;
  std::vector<std::pair<uint32_t, float>> linked;
  std::vector<uint64_t> stateMasks;
};

TEST_F(Power69Test, ThreeThrowsBlendTheFirstTwoAndEndWithTheThird) {
  Create();
  EXPECT_EQ(P().throwsLeft, 3);  // the stat's integer part
  EXPECT_EQ(P().endTick, 120);
  // Skips the wind-up, and with it the aim, whose fakes this test does not install. The pitch is
  // therefore set by hand on the next line.
  P().phase = 1;
  P().aimPitch = 0.25f;
  released = true;
  log.clear();
  Tick(200);  // the release
  EXPECT_EQ(log, std::vector<std::string>{"reset"});
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(P().base.kind, 8);
  log.clear();
  // The release at 200 made the throw due, so it comes here and sets endTick to 221. The next
  // throws fall at 221 and 241, and 215 must add nothing to the log.
  Tick(201);
  Tick(215);  // the first throw's animation still runs
  Tick(221);
  Tick(241);
  // 2054 is 0x806 and 2050 is 0x802, the flags of a throw with another to follow and of the last
  // one.
  const std::string quick = "animation throw 1 " + std::to_string(kPower69QuickBlend()) + " 2054";
  const std::string last = "animation throw 0 " + std::to_string(kPower69Blend()) + " 2050";
  EXPECT_EQ(log, (std::vector<std::string>{"throw sound", quick, "throw sound", quick, "throw sound", last}));
  EXPECT_EQ(P().throwsLeft, 0);
  ASSERT_EQ(projectiles.size(), 3u);
  EXPECT_EQ(pitches, (std::vector<float>{0.25f, 0.25f, 0.25f}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(linked[i], std::make_pair(projectiles[i], 17.0f));
    EXPECT_EQ(stateMasks[i], 0xB00000005ull);
    EXPECT_FLOAT_EQ(velocities[i].x, 0.6f * kPower69ProjectileSpeed());
    const uint32_t kind = memory::Load32(projectiles[i] + 88);
    EXPECT_EQ(memory::LoadF32(memory::Load32(kind + 8)), kPower69ProjectileSpeed());
    EXPECT_EQ(memory::Load8(kind + 12), 0);  // the roll missed
  }
  log.clear();
  // The count is 0 by now, so this update only resets the channel and changes phase; endTick stays
  // 261 from the last throw.
  Tick(242);
  EXPECT_EQ(P().phase, 3);
  EXPECT_EQ(log, std::vector<std::string>{"reset"});
  log.clear();
  // Every step of the last phase holds the hero still.
  PlantF32(hero + 892, 3.5f);
  PlantF32(hero + 2036, 0.75f);
  // One past endTick: the hero is held still, yet the power does not end. The two values are
  // planted again below, so the update at 261 has to clear them itself.
  Tick(262);
  EXPECT_EQ(memory::LoadF32(hero + 892), 0.0f);
  EXPECT_EQ(memory::LoadF32(hero + 2036), 0.0f);
  EXPECT_TRUE(log.empty());
  PlantF32(hero + 892, 2.5f);
  PlantF32(hero + 2036, 0.5f);
  Tick(261);
  EXPECT_EQ(memory::LoadF32(hero + 892), 0.0f);
  EXPECT_EQ(memory::LoadF32(hero + 2036), 0.0f);
  EXPECT_EQ(log, std::vector<std::string>{"end " + std::to_string(instance)});
  EXPECT_EQ(P().base.kind, 0);
}

TEST_F(Power69Test, AChanceBelowTheStatMarksTheProjectile) {
  Create();
  P().phase = 2;
  // Any tick is past 0, so the first update throws at once.
  P().endTick = 0;
  roll = 0.25f;
  Tick(300);
  ASSERT_EQ(projectiles.size(), 1u);
  EXPECT_EQ(memory::Load8(memory::Load32(projectiles[0] + 88) + 12) & 1, 1);
}

TEST_F(Power69Test, AFailedProjectileStillAdvancesTheThrows) {
  Create();
  P().phase = 2;
  P().endTick = 0;
  failProjectile = true;
  Tick(300);
  EXPECT_TRUE(projectiles.empty());
  EXPECT_TRUE(linked.empty());
  // The count goes from 3 to 2 and the next throw is set 20 ticks after 300, just as if the
  // projectile had been made.
  EXPECT_EQ(P().throwsLeft, 2);
  EXPECT_EQ(P().endTick, 320);
}

TEST_F(Power69Test, AThrowCountBelowOneEndsAtOnce) {
  // 0.5 truncates to 0 and -2.0 to -2; both are below one. Each round creates a new instance, and
  // P and the expected log follow the newest.
  for (float count : {0.5f, -2.0f}) {
    SCOPED_TRACE(count);
    throws = count;
    Create();
    // Drops the wind-up entries that construction logged, leaving only what the update does.
    log.clear();
    Tick(101);
    EXPECT_EQ(log, (std::vector<std::string>{"reset", "end " + std::to_string(instance)}));
  }
}

TEST_F(Power69Test, WindUpAimsAtTheFirstHitAndTurnsTheHero) {
  constexpr uint32_t kSetHeading = 0x0F6070, kRider = 0x0F6080;
  std::vector<uint32_t> heroSlots(48, 0);
  heroSlots[1] = kP69TestPosition, heroSlots[2] = kSetHeading, heroSlots[3] = kP69TestHeading,
  heroSlots[35] = kRider, heroSlots[41] = kP69TestList;
  memory::Store32(hero, Table(heroSlots));
  std::vector<int32_t> headings;
  Fake<Thiscall, void(uint32_t, int32_t)>(kSetHeading, [&](uint32_t o, int32_t h) {
    EXPECT_EQ(o, hero);
    headings.push_back(h);
  });
  Fake<Thiscall, uint32_t(uint32_t)>(kRider, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    // No rider, so the ordinary turn rate is expected below.
    return 0u;
  });
  const uint32_t target = Alloc(32);
  // The target's position slot has an address of its own, so each fake can check that it was asked
  // of the right object.
  memory::Store32(target, Table({0, kP69TestPosition + 0x100}));
  Fake<Thiscall, uint32_t(uint32_t)>(kP69TestPosition + 0x100, [&](uint32_t o) {
    EXPECT_EQ(o, target);
    return target + 16;
  });
  memory::Ref<math::Vec3f>(target + 16) = {13.0f, 24.0f, 4.0f};
  std::vector<uint32_t> categories;
  Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t mask) { EXPECT_EQ(memory::Load32(mask) & 0x820200, 0x820200u); });
  Fake<Cdecl, void()>(0x59128, [] {});
  std::vector<uint32_t> lists, releasedLists;
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t l) { releasedLists.push_back(l); });
  // The parameter called hi receives the category. Leaving the list untouched for 0x10 forces the
  // second query.
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                   uint32_t)>(0xE5AB8, [&](float, float, float, uint32_t heading, float r, float, uint32_t,
                                           uint32_t hi, uint32_t list, uint32_t, float, uint32_t) {
    EXPECT_EQ(heading, 0x1000u);
    EXPECT_EQ(r, kPower69AimRadius());
    categories.push_back(hi);
    lists.push_back(list);
    if (hi == 0x2) {  // only the second query finds it
      const uint32_t node = Alloc(16);
      memory::Store32(node + 12, target);
      memory::Store32(list, node);
    }
  });
  Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
    const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(p.x) * p.x + double(p.y) * p.y);
  });
  Fake<guest::Conv<guest::kCalleePops | guest::kKeepsEcx, guest::Reg::Ecx>, double(uint32_t)>(
      0x22C54, [](uint32_t v) {
        const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
        return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      });
  // The arguments come y first. The target at (13, 24) less the hero at (10, 20) gives x 3 and y
  // 4, a distance of 5 and so beyond the minimum.
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float y, float x) {
    EXPECT_EQ(y, 4.0f);
    EXPECT_EQ(x, 3.0f);
    return 0x2222;
  });
  Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(
      0x39034, [](int32_t current, int32_t to, float rate, float a, float b) {
        EXPECT_EQ(current, 0x1000);
        EXPECT_EQ(to, 0x2222);
        EXPECT_EQ(rate, kPower69TurnRate());
        EXPECT_EQ(a, -1.0f);
        EXPECT_EQ(b, -1.0f);
        return 0x1800;
      });
  Create();
  // Still before 119, where the wind-up would turn into the hold, so this update only aims.
  Tick(105);
  EXPECT_EQ(categories, (std::vector<uint32_t>{0x10, 0x2}));
  // both queries collect into the one local list, released once
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1], lists[0]);
  EXPECT_EQ(releasedLists, std::vector<uint32_t>{lists[0]});
  // From the hand (11, 21, 6) to the target raised by its height.
  const math::Vec3f v = {2.0f, 3.0f, 4.0f + kPower69TargetHeight() - 6.0f};
  EXPECT_FLOAT_EQ(P().aimPitch, v.z / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
  EXPECT_EQ(headings, std::vector<int32_t>{0x1800});
  EXPECT_EQ(P().phase, 0);
  // Too close: the hero still turns but the throw is level.
  memory::Ref<math::Vec3f>(target + 16) = {11.0f, 21.0f, 4.0f};
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float y, float x) {
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(x, 1.0f);
    return 0x2222;
  });
  Tick(106);
  // The previous update left a pitch that was not 0, so this shows the reset on each aim.
  EXPECT_EQ(P().aimPitch, 0.0f);
  EXPECT_EQ(headings.size(), 2u);
}

}  // namespace
}  // namespace powers
