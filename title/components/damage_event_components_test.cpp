/*
 * Checks three hit handlers by calling their guest addresses with a hand-made damage event. The
 * fixture gives an owner 50 health and a blast component, and sets the event's amount to exactly
 * that, so a plain Fire sets off the blast. Fakes stand in for the burst, the query mask, the box
 * query and the component lookup, and they log their calls so that the sequence can be compared. A
 * test fills found to choose which objects the query reports.
 */
#include "title/components/damage_event_components.h"

#include <string>
#include <vector>

#include "title/components/test_hit_objects.h"

namespace components {
namespace {

using hit_testing::HitObjectsTest;
using hit_testing::TestMemberFields;
using hit_testing::TestObjectFields;

constexpr uint32_t kBlastTestHandlerAt = 0x2655C;
constexpr uint32_t kScaleByFlagTestHandlerAt = 0x269EE;
constexpr uint32_t kScaleTestHandlerAt = 0x27592;

class DamageEventComponentsTest : public HitObjectsTest {
 protected:
  void SetUp() override {
    HitObjectsTest::SetUp();
    FakeApplyDamage();
    PlantF32(0x1B4FD4, 1.5f);  // the largest burst
    PlantF32(0x1B58B4, 0.5f);  // burst size per unit of radius
    owner = MakeObject({10.0f, 20.0f, 30.0f});
    SetHealth(owner, 50.0f);
    self = MakeComponent(sizeof(DeathBlastComponent), owner);
    DeathBlastComponent& b = memory::Ref<DeathBlastComponent>(self);
    b.radius = 4.0f;
    b.damage = 7.0f;
    b.burst = 1;
    // One bit in each half of the mask, so sparing by the low and by the high word can be tested
    // apart.
    b.spareLow = 0x10;
    b.spareHigh = 0x2;
    event = Alloc(sizeof(DamageEvent));
    memory::Ref<DamageEvent>(event).amount = 50.0f;
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float v) {
          calls.push_back("burst");
          bursts.push_back({x, y, z, size});
          EXPECT_EQ(a | b | cc, 0u);
          EXPECT_EQ(v, 0.0f);
        });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      calls.push_back("push-mask");
      // Both words are read during the call, because the mask lives in the handler's stack frame.
      pushed = {memory::Load32(mask), memory::Load32(mask + 4)};
    });
    Fake<Cdecl, void()>(0x59128, [this] { calls.push_back("pop-mask"); });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          calls.push_back("query");
          box = {x0, y0, z0, x1, y1, z1};
          EXPECT_EQ(capacity, 64);
          // Writes the chosen objects into the caller's list and answers 0, so the handler has to
          // find the end from the list itself and not from the count.
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          return 0u;
        });
    // Answers the value stored in the list's kFound field, so a test makes an object count as a
    // blaster by storing something non-zero there.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(MemberSlotAt(hit_testing::kListKind, 2), [this](uint32_t l, uint32_t type) {
      types.push_back(type);
      return memory::Load32(l + TestMemberFields::kFound);
    });
  }
  void Fire() { Call<Thiscall, void(uint32_t, uint32_t)>(kBlastTestHandlerAt, self, event); }

  uint32_t owner = 0, self = 0, event = 0;
  std::vector<std::vector<float>> bursts;
  std::vector<uint32_t> pushed, found, types;
  std::vector<float> box;
};

TEST_F(DamageEventComponentsTest, AHitThatLeavesValueDoesNothing) {
  // Leaves 0.5 of the 50, just above the limit; the empty call log shows that the handler returned
  // before the burst and the query.
  memory::Ref<DamageEvent>(event).amount = 49.5f;
  Fire();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(deleted.empty());
}

TEST_F(DamageEventComponentsTest, AHitThatTakesTheWholeValueBlastsTheOthersAroundAndEnds) {
  const uint32_t hit1 = MakeObject({11.0f, 20.0f, 30.0f});
  // 0x30 shares the bit 0x10 with spareLow, and further down the high word 0x6 shares 0x2 with
  // spareHigh; hit2 has bits set in both halves but meets neither mask.
  const uint32_t spareLow = MakeObject({12.0f, 20.0f, 30.0f}, 0x30, 0);
  const uint32_t blaster = MakeObject({13.0f, 20.0f, 30.0f});
  memory::Store32(Member(blaster, TestObjectFields::kList) + TestMemberFields::kFound, 0x4444);
  const uint32_t spareHigh = MakeObject({14.0f, 20.0f, 30.0f}, 0, 0x6);
  const uint32_t hit2 = MakeObject({15.0f, 20.0f, 30.0f}, 0x8, 0x1);
  const uint32_t beyond = MakeObject({16.0f, 20.0f, 30.0f});
  // The zero stands before beyond, which would otherwise be a valid target, and so proves that the
  // walk stops there.
  found = {hit1, spareLow, blaster, owner, spareHigh, hit2, 0, beyond};
  Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"burst", "push-mask", "query", "pop-mask", "damage", "damage", "delete"}));
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0], (std::vector<float>{10.0f, 20.0f, 30.0f, 1.5f}));  // min(1.5, 4 * 0.5)
  EXPECT_EQ(pushed, (std::vector<uint32_t>{0x800200, 0x24}));
  // The owner's position 10, 20, 30 minus and plus the radius 4, the low corner first.
  EXPECT_EQ(box, (std::vector<float>{6.0f, 16.0f, 26.0f, 14.0f, 24.0f, 34.0f}));
  ASSERT_EQ(damageCalls.size(), 2u);
  EXPECT_EQ(damageCalls[0].target, hit1);
  EXPECT_EQ(damageCalls[1].target, hit2);
  for (const hit_testing::DamageCall& d : damageCalls) {
    EXPECT_EQ(d.attacker, owner);
    EXPECT_EQ(d.minimum, 7.0f);
    EXPECT_EQ(d.maximum, 7.0f);
    EXPECT_EQ(d.flags, 0x420u);
    EXPECT_EQ(d.impulse | d.amountOut | d.resultOut, 0u);
  }
  // Four lookups, for hit1, blaster, owner and hit2: the two spared objects drop out before the
  // lookup, and the owner is recognised after it.
  EXPECT_EQ(types, (std::vector<uint32_t>{kDeathBlastComponentType, kDeathBlastComponentType,
                                          kDeathBlastComponentType, kDeathBlastComponentType}));
  EXPECT_EQ(deleted, std::vector<uint32_t>{self});
  EXPECT_EQ(deleteFlags, std::vector<uint32_t>{1});
}

TEST_F(DamageEventComponentsTest, TheBurstSizeFollowsTheRadiusBelowTheLargestAndNeedsItsByte) {
  memory::Ref<DeathBlastComponent>(self).radius = 2.0f;
  // More than the 50 health, so a remainder below zero fires the blast just as an exact zero does.
  memory::Ref<DamageEvent>(event).amount = 60.0f;
  Fire();
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0][3], 1.0f);
  memory::Ref<DeathBlastComponent>(self).burst = 0;
  Fire();
  // Still one burst after the second Fire, yet two deletions: clearing the byte drops the effect
  // and not the blast.
  EXPECT_EQ(bursts.size(), 1u);
  EXPECT_EQ(deleted.size(), 2u);
}

TEST_F(DamageEventComponentsTest, TheFlagScaleTouchesOnlyHitsWithFlagTenInTheLowByte) {
  const uint32_t scale = MakeComponent(sizeof(DamageScaleByFlagComponent), owner);
  struct Case {
    uint32_t flags;
    float factor, amount, expected;
  };
  // 0x110 has the bit among others, 0x1000 lies outside the low byte, 0xEF is the low byte with
  // every bit but this one, and a factor of 0 wipes the amount out.
  const Case cases[] = {{0x10, 2.5f, 4.0f, 10.0f}, {0x110, 2.5f, 4.0f, 10.0f}, {0x1000, 2.5f, 4.0f, 4.0f},
                        {0xEF, 2.5f, 4.0f, 4.0f},  {0x30, 0.0f, 4.0f, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    memory::Ref<DamageScaleByFlagComponent>(scale).factor = k.factor;
    memory::Ref<DamageEvent>(event).flags = k.flags;
    memory::Ref<DamageEvent>(event).amount = k.amount;
    // The event's address comes back whether or not the amount was scaled.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kScaleByFlagTestHandlerAt, scale, event)), event);
    EXPECT_EQ(memory::Ref<DamageEvent>(event).amount, k.expected);
  }
}

TEST_F(DamageEventComponentsTest, TheScaleMultipliesEveryHitAndAnswersTheAmountAndTheEvent) {
  const uint32_t scale = MakeComponent(sizeof(DamageScaleComponent), owner);
  memory::Ref<DamageScaleComponent>(scale).factor = 1.5f;
  memory::Ref<DamageEvent>(event).amount = 4.0f;
  // A flag without 0x10, which the other scale would pass over; this one multiplies anyway, 4 *
  // 1.5 = 6.
  memory::Ref<DamageEvent>(event).flags = 0x20;
  EXPECT_EQ((Call<Thiscall, double(uint32_t, uint32_t)>(kScaleTestHandlerAt, scale, event)), 6.0);
  // The handler answers twice: the amount as its double result and the event's address in eax.
  EXPECT_EQ(c.eax, event);
  EXPECT_EQ(memory::Ref<DamageEvent>(event).amount, 6.0f);
}

}  // namespace
}  // namespace components
