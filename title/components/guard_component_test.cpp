/*
 * Drives the guard's update and hit handler at their image addresses against faked rays, sounds
 * and state masks. The fixture builds an active guard on a guarding owner, and each test then sets
 * the event, the geometry and the random draws before calling Update or Hit. Fakes append to
 * calls, which gives the order of side effects, while other vectors keep the arguments. Blows
 * check the amount and the chosen animation; projectiles check the velocity handed back, which
 * takes one of three paths: target, side or front.
 */
#include "title/components/guard_component.h"

#include <algorithm>
#include <string>
#include <vector>

#include "title/components/test_guard_owner.h"

namespace components {
namespace {

using hit_testing::TestMemberFields;
using hit_testing::TestObjectFields;

constexpr uint32_t kGuardTestUpdateAt = 0x279D5;
constexpr uint32_t kGuardTestHandlerAt = 0x27A17;

class GuardComponentTest : public hit_testing::GuardOwnerTest {
 protected:
  void SetUp() override {
    GuardOwnerTest::SetUp();
    self = MakeComponent(sizeof(GuardComponent), owner);
    g().flags = 0x01;
    // Distinct item numbers let the blend entry in calls name the animation: 0x5001 to 0x5003 are
    // block animations 0 to 2.
    for (uint32_t i = 0; i < 5; ++i) g().items[i] = 0x5000 + i;
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      calls.push_back("push-mask");
      pushed = {memory::Load32(mask), memory::Load32(mask + 4)};
    });
    Fake<Cdecl, void()>(0x59128, [this] { calls.push_back("pop-mask"); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float a, float b,
                                                uint32_t low, uint32_t high, uint32_t list, uint32_t f, uint32_t cc,
                                                uint32_t front) {
      calls.push_back("ray");
      // The arguments are kept as floats so that one vector comparison covers them. The list
      // address is left out because it varies, and is kept in rayList instead.
      ray = {x, y, z, float(int32_t(heading)), a, b, float(low), float(high), float(f), float(cc), float(front)};
      // Builds the one-node list the handler reads, with the object at +12. With target at 0
      // nothing is written to the list.
      if (target) {
        const uint32_t node = Alloc(16);
        memory::Store32(node + 12, target);
        memory::Store32(list, node);
      }
      rayList = list;
    });
    // The head must be the same address the ray was given, which ties the release to that query.
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
      calls.push_back("release");
      EXPECT_EQ(head, rayList);
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, packName);
      EXPECT_EQ(item, 0x1B595Cu);
      EXPECT_EQ(load, 1u);
      return soundItem;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      calls.push_back("sound");
      EXPECT_EQ(item, soundItem);
      EXPECT_EQ(emitter, owner);
      EXPECT_EQ(volume, 1.0f);
      return 7;
    });
    // Only the projectile's mask may be written; the new bits are stored so that a test can read
    // them back.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      calls.push_back("set-mask");
      EXPECT_EQ(o, attacker);
      SetMask(o, lo, hi);
    });
  }
  GuardComponent& g() { return memory::Ref<GuardComponent>(self); }
  bool Update() { return Call<Thiscall, bool(uint32_t, uint32_t)>(kGuardTestUpdateAt, self, 0x55u); }
  void Hit() { Call<Thiscall, void(uint32_t, uint32_t)>(kGuardTestHandlerAt, self, event); }
  // The low word marks the attacker as a projectile. The 0x100 in the high word is there to show
  // that existing bits survive when the side bits are added.
  void MakeProjectile(math::Vec3f velocity) {
    SetMask(attacker, 0x40000000, 0x100);
    memory::Ref<math::Vec3f>(Member(attacker, TestObjectFields::kMovement) + TestMemberFields::kVelocity) = velocity;
  }

  uint32_t self = 0, target = 0, rayList = 0, soundItem = 0x6006;
  std::vector<uint32_t> pushed;
  std::vector<float> ray;
};

TEST_F(GuardComponentTest, UpdateCountsTheTimerDownWhileTheOwnerGuards) {
  g().timer = 19;
  EXPECT_TRUE(Update());
  EXPECT_EQ(g().timer, 18);
  // A pending mode of 15 is the guard itself, so it must hold just as no pending mode does.
  memory::Store32(owner + kGuardOwnerNextMode, 15);
  EXPECT_TRUE(Update());
  EXPECT_EQ(g().timer, 17);
  EXPECT_TRUE(deleted.empty());
}

TEST_F(GuardComponentTest, UpdateDeletesTheGuardOnceItIsOff) {
  struct Case {
    uint8_t flags;
    int32_t mode, next;
  };
  // One cause per case: bit 0 off, another current mode, and two pending modes. The last shows
  // that a pending 0 is a real mode, since only -1 means none.
  const Case cases[] = {{0x00, 15, -1}, {0x01, 14, -1}, {0x01, 15, 3}, {0x01, 15, 0}};
  for (const Case& k : cases) {
    deleted.clear();
    g().flags = k.flags;
    memory::Store32(owner + kGuardOwnerMode, uint32_t(k.mode));
    memory::Store32(owner + kGuardOwnerNextMode, uint32_t(k.next));
    EXPECT_FALSE(Update());
    EXPECT_EQ(deleted, std::vector<uint32_t>{self});
  }
}

TEST_F(GuardComponentTest, HitsThatCannotBeBlockedKeepTheirAmount) {
  struct Case {
    uint8_t flags;
    uint32_t eventFlags;
    bool attackerSet;
    double forward;
  };
  const Case cases[] = {{0x00, 0, true, 5.0},     // the guard is off
                        {0x01, 0x20, true, 5.0},  // not blockable
                        {0x01, 0, false, 5.0},    // no attacker
                        {0x01, 0, true, 1.0},     // exactly at the front threshold
                        {0x01, 0, true, -3.0}};   // from behind
  for (const Case& k : cases) {
    g().flags = k.flags;
    // The partly blockable bit is set in every case, so a hit let through by mistake would change
    // the amount from 8. It also shows that 0x20 outranks it.
    e().flags = k.eventFlags | 0x8000;
    e().attacker = k.attackerSet ? attacker : 0;
    e().amount = 8.0f;
    forward = k.forward;
    Hit();
    EXPECT_EQ(e().amount, 8.0f);
    EXPECT_EQ(g().timer, 0);
  }
  // No random number was drawn, so the handler left before choosing an animation.
  EXPECT_EQ(draws, 0u);
}

TEST_F(GuardComponentTest, ABlockedBlowPlaysANewBlockAnimation) {
  g().flags = 0x01 | (1 << 1);  // block animation 1 was the last
  randoms = {4, 0x30005};       // 4 mod 3 repeats it; 5 mod 3 is new
  e().flags = 0;
  Hit();
  EXPECT_EQ(e().amount, 0.0f);
  EXPECT_EQ(draws, 2u);
  // Index 2 plays item 3. The single entry also shows that a blow casts no ray and plays no sound.
  EXPECT_EQ(calls, std::vector<std::string>{"blend " + std::to_string(0x5003)});
  EXPECT_EQ((g().flags >> 1) & 3, 2);
  EXPECT_EQ(g().flags & 1, 1);
  EXPECT_EQ(g().timer, 19);
  // A partly blockable blow keeps half.
  e().flags = 0x8000;
  e().amount = 8.0f;
  // The last animation is now 2, so the first draw of 0 is accepted.
  randoms = {0};
  draws = 0;
  Hit();
  EXPECT_EQ(e().amount, 4.0f);
  EXPECT_EQ((g().flags >> 1) & 3, 0);
}

TEST_F(GuardComponentTest, AProjectileIsSentToTheTargetAlongTheGuardsFacing) {
  // Speed 6 along -y. From (0, 4, 2) to the aim point (0, 10, 2) the direction is (0, 1, 0), so
  // the result is (0, 6, 0).
  MakeProjectile({0.0f, -6.0f, 0.0f});
  target = MakeObject({0.0f, 10.0f, 0.0f});
  memory::StoreF32(target + TestObjectFields::kRadius, 1.0f);
  memory::StoreF32(target + TestObjectFields::kHeight, 4.0f);  // aimed at 4 * 0.5 above its feet
  memory::Ref<math::Vec3f>(attacker + 56) = {0.0f, 4.0f, 2.0f};
  SetHeading(owner, 0x4000);
  side = 0.5;
  Hit();
  // The mask is popped before anything else happens, and the list is released only at the end.
  EXPECT_EQ(calls, (std::vector<std::string>{"push-mask", "ray", "pop-mask", "blend " + std::to_string(0x5001),
                                             "sound", "set-mask", "release"}));
  EXPECT_EQ(pushed, (std::vector<uint32_t>{0x40820200, 0x20}));
  EXPECT_EQ(ray, (std::vector<float>{0.0f, 0.0f, 0.0f, 16384.0f, 30.0f, 0.6f, 0.0f, 16.0f, 0.0f, 0.0f, 1.0f}));
  ASSERT_EQ(velocitiesSet.size(), 1u);
  EXPECT_EQ(velocitiesSet[0].x, 0.0f);
  EXPECT_EQ(velocitiesSet[0].y, 6.0f);  // the projectile keeps its speed
  EXPECT_EQ(velocitiesSet[0].z, 0.0f);
  EXPECT_EQ(memory::Load32(attacker + 84), 0x11Eu);  // the guard's side bits
  EXPECT_EQ(memory::Load32(attacker + 80), 0x40000000u);
  EXPECT_EQ(memory::Load32(attacker + 92), owner);
  // The animation field holds the plain zone 0, while the deflection field below holds 3 for the
  // same hit.
  EXPECT_EQ((g().flags >> 1) & 3, 0);
  EXPECT_EQ((g().flags >> 3) & 3, 3);  // a frontal deflection
  EXPECT_EQ(g().timer, 19);
  EXPECT_EQ(e().amount, 0.0f);
}

TEST_F(GuardComponentTest, WithoutATargetASideProjectileIsReflectedOffTheGuard) {
  struct Case {
    double side;
    uint32_t zone;
  };
  // The two sides differ only in zone and animation; the mirrored velocity is the same for both.
  const Case cases[] = {{-5.0, 1}, {5.0, 2}};
  for (const Case& k : cases) {
    velocitiesSet.clear();
    calls.clear();
    // Resets the fields the previous pass wrote, so the zone bits checked below come from this
    // hit.
    g().flags = 0x01;
    MakeProjectile({3.0f, -5.0f, 1.0f});  // turned round: (-3, 5, -1)
    side = k.side;
    Hit();
    ASSERT_EQ(velocitiesSet.size(), 1u);
    // d = (0, 1, 0): u = r - d (d . r) = (-3, 0, -1); w = r - 2u.
    EXPECT_EQ(velocitiesSet[0].x, 3.0f);
    EXPECT_EQ(velocitiesSet[0].y, 5.0f);
    EXPECT_EQ(velocitiesSet[0].z, 1.0f);
    EXPECT_EQ((g().flags >> 1) & 3, k.zone);
    EXPECT_EQ((g().flags >> 3) & 3, k.zone);
    // Entry 3 follows push-mask, ray and pop-mask.
    EXPECT_EQ(calls[3], "blend " + std::to_string(0x5001 + k.zone));
  }
}

TEST_F(GuardComponentTest, WithoutATargetAFrontProjectileFliesBackAlongTheFacing) {
  // Turned round this is (0, 3, 4), a speed of 5. The heading points along +y and the lift is a
  // quarter of the speed, hence (0, 5, 1.25).
  MakeProjectile({0.0f, -3.0f, -4.0f});
  SetHeading(owner, 0x4000);
  // With the lookup answering 0 the rest of the deflection must still run.
  soundItem = 0;  // no sound in the pack: nothing played
  const double sides[] = {-2.0, 2.0, 0.0};  // both thresholds count as the front
  for (double s : sides) {
    velocitiesSet.clear();
    calls.clear();
    side = s;
    Hit();
    ASSERT_EQ(velocitiesSet.size(), 1u);
    EXPECT_EQ(velocitiesSet[0].x, 0.0f);
    EXPECT_EQ(velocitiesSet[0].y, 5.0f);
    EXPECT_EQ(velocitiesSet[0].z, 1.25f);
    EXPECT_EQ((g().flags >> 3) & 3, 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sound"), 0);
  }
}

}  // namespace
}  // namespace components
