/*
 * Runs the five guard hit handlers and the hero damage scale by guest address against one shared
 * damage event. A table says what each handler requires and leaves behind, and most tests loop
 * over it with the same hits. The fixture's forward value stands for how far in front of the owner
 * the attacker is, the attacker's mask decides whether it counts as a projectile or a hero, and
 * the results are read from the event's amount and result and from the component's flag byte.
 */
#include "title/components/block_handlers.h"

#include <string>
#include <vector>

#include "title/components/test_guard_owner.h"

namespace components {
namespace {

using hit_testing::TestMemberFields;
using hit_testing::TestObjectFields;

constexpr uint32_t kBlockTestSecondState = 0x2AFA2C;
constexpr uint32_t kBlockTestFlinchAnimation = 0x7A7A;

// The state one step of the second generator (state * 1664525 + 1013904223) leads from; the
// multiplier's inverse modulo 2^32 undoes the step.
constexpr uint32_t BlockTestStateBefore(uint32_t next) { return (next - 1013904223u) * 0xFEE058C5u; }

struct BlockHandler {
  const char* name;
  uint32_t at;
  uint32_t size;
  bool needsActive;  // the handler looks at nothing unless flag bit 0 is set
  bool needsGuard;   // nor unless the owner is in guard mode
  bool marks;        // a blocked projectile is marked in the event
  bool flinches;
  int32_t count;     // the count left in flag bits 1-3 by a block, -1 for none
};
// Later tests pick the aura and the tint by index 0 and 1, so the order of the rows matters.
constexpr BlockHandler kBlockHandlers[] = {
    {"aura", 0x2836E, 0x48, true, false, true, false, 5},
    {"tint", 0x28533, 16, false, false, false, false, 7},
    {"shield", 0x2884B, 24, false, false, true, false, -1},
    {"pulse", 0x28A33, 16, true, true, true, true, -1},
    {"flinch", 0x28BCF, 16, false, false, true, true, -1},
};

class BlockHandlersTest : public hit_testing::GuardOwnerTest {
 protected:
  void SetUp() override {
    GuardOwnerTest::SetUp();
    PlantF32(0x1B4A24, 0.3f);  // K_flinch
    memory::Store32(memory::Load32(owner + kGuardOwnerRecord) + 52, kBlockTestFlinchAnimation);
    // The step lands on 0x12345678, well below the flinch limit, so tests that are not about
    // flinching see no animation call.
    PlantU32(kBlockTestSecondState, BlockTestStateBefore(0x12345678));  // no flinch
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t clip, float in, float out, uint32_t flags) {
          calls.push_back("flinch");
          EXPECT_EQ(player, owner + kGuardOwnerAnimation);
          EXPECT_EQ(clip, kBlockTestFlinchAnimation);
          EXPECT_EQ(in, 0.3f);
          EXPECT_EQ(out, 0.3f);
          EXPECT_EQ(flags, 0x812u);
          return 1u;
        });
  }
  uint32_t Make(const BlockHandler& h, uint8_t flags) {
    const uint32_t k = MakeComponent(h.size, owner);
    // The flag byte follows the 12-byte base: bit 0 is the active flag and bits 1-3 hold the
    // count.
    memory::Store8(k + 12, flags);
    return k;
  }
  void Hit(const BlockHandler& h, uint32_t k, uint32_t eventFlags, float amount) {
    // Handlers change the event in place, so each hit writes all three fields afresh.
    e().flags = eventFlags;
    e().amount = amount;
    e().result = 0;
    Call<Thiscall, void(uint32_t, uint32_t)>(h.at, k, event);
  }
};

TEST_F(BlockHandlersTest, EachHandlerBlocksFrontalHitsAsItsTableSays) {
  for (const BlockHandler& h : kBlockHandlers) {
    SCOPED_TRACE(h.name);
    const uint32_t k = Make(h, 0x01);
    forward = 1.5;
    // 0x8000 marks the hit as partly blockable, which keeps half: 8 * 0.5 = 4.
    Hit(h, k, 0x8000, 8.0f);
    EXPECT_EQ(e().amount, 4.0f);
    // A count of 5 beside the active bit makes the byte 0x0B; bit 0 has to survive the write.
    const int32_t count = (memory::Load8(k + 12) >> 1) & 7;
    EXPECT_EQ(count, h.count < 0 ? 0 : h.count);
    EXPECT_EQ(memory::Load8(k + 12) & 1, 1);
    // 0x10 gives no right to a partial block, so the whole amount goes.
    Hit(h, k, 0x10, 8.0f);
    EXPECT_EQ(e().amount, 0.0f);
    EXPECT_EQ(e().result, 0);  // not a projectile: no mark
    // A projectile blocked from the front is marked by the handlers that mark.
    SetMask(attacker, 0x40000000, 0);
    Hit(h, k, 0, 8.0f);
    EXPECT_EQ(e().result, h.marks ? 1 : 0);
    // Takes the projectile bit away again, or the next handler's unmarked hit would be marked.
    SetMask(attacker, 0, 0x100);
  }
}

TEST_F(BlockHandlersTest, NoHandlerBlocksAtTheThresholdOrAnUnblockableHit) {
  for (const BlockHandler& h : kBlockHandlers) {
    SCOPED_TRACE(h.name);
    const uint32_t k = Make(h, 0x01);
    // The comparison is strictly greater, so a distance equal to the threshold lets the hit
    // through.
    forward = 1.0;  // exactly K_front
    Hit(h, k, 0, 8.0f);
    EXPECT_EQ(e().amount, 8.0f);
    forward = 9.0;
    // 0x20 makes the event unblockable, which wins even far in front of the owner.
    Hit(h, k, 0x20, 8.0f);
    EXPECT_EQ(e().amount, 8.0f);
    EXPECT_EQ(memory::Load8(k + 12), 0x01);
    e().attacker = 0;  // no attacker
    Hit(h, k, 0, 8.0f);
    EXPECT_EQ(e().amount, 8.0f);
    e().attacker = attacker;
  }
}

TEST_F(BlockHandlersTest, PreconditionsKeepInactiveHandlersOut) {
  forward = 9.0;
  for (const BlockHandler& h : kBlockHandlers) {
    SCOPED_TRACE(h.name);
    const uint32_t k = Make(h, 0x00);
    Hit(h, k, 0, 8.0f);
    // With bit 0 clear, only the handlers that need it let the full 8 through; the others block
    // regardless.
    EXPECT_EQ(e().amount, h.needsActive ? 8.0f : 0.0f);
    const uint32_t guarding = Make(h, 0x01);
    // A next mode of 3 takes the owner out of guard mode, and 0xFFFFFFFF below puts it back.
    memory::Store32(owner + kGuardOwnerNextMode, 3);
    Hit(h, guarding, 0, 8.0f);
    EXPECT_EQ(e().amount, h.needsGuard ? 8.0f : 0.0f);
    memory::Store32(owner + kGuardOwnerNextMode, 0xFFFFFFFF);
  }
}

TEST_F(BlockHandlersTest, TheFlinchStepsTheSecondGeneratorFirstAndPlaysOnItsTopFifth) {
  struct Case {
    uint32_t next;
    bool flinches;
  };
  // The limit itself, 0xCCCCFFFF, does not flinch and the case just above it does. The states
  // above the limit are about a fifth of all 32-bit values.
  const Case cases[] = {{0xCCCD0000, true}, {0xCCCCFFFF, false}, {0xFFFFFFFF, true}, {0x00000000, false}};
  forward = -4.0;  // from behind: the flinch does not wait for a block
  for (const BlockHandler& h : kBlockHandlers) {
    if (!h.flinches) continue;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(h.name) + " " + std::to_string(k.next));
      calls.clear();
      PlantU32(kBlockTestSecondState, BlockTestStateBefore(k.next));
      Hit(h, Make(h, 0x01), 0, 8.0f);
      // The state advances whether or not the flinch plays.
      EXPECT_EQ(memory::Load32(kBlockTestSecondState), k.next);
      EXPECT_EQ(calls, k.flinches ? std::vector<std::string>{"flinch"} : std::vector<std::string>{});
      EXPECT_EQ(e().amount, 8.0f);
    }
    // An owner that must not flinch leaves the generator alone.
    memory::Store8(owner + kGuardOwnerNoFlinch, 1);
    // This state would lead to a flinch, so the empty call list shows that the owner's byte alone
    // prevents it.
    PlantU32(kBlockTestSecondState, BlockTestStateBefore(0xCCCD0000));
    calls.clear();
    Hit(h, Make(h, 0x01), 0, 8.0f);
    EXPECT_EQ(memory::Load32(kBlockTestSecondState), BlockTestStateBefore(0xCCCD0000));
    EXPECT_TRUE(calls.empty());
    memory::Store8(owner + kGuardOwnerNoFlinch, 0);
  }
  // The handlers without a flinch never step it.
  PlantU32(kBlockTestSecondState, 0x1234);
  Hit(kBlockHandlers[0], Make(kBlockHandlers[0], 0x01), 0, 8.0f);
  Hit(kBlockHandlers[1], Make(kBlockHandlers[1], 0x01), 0, 8.0f);
  EXPECT_EQ(memory::Load32(kBlockTestSecondState), 0x1234u);
}

TEST_F(BlockHandlersTest, TheTintStopsAProjectileFromBehindThatFliesAgainstTheFacing) {
  const BlockHandler& tint = kBlockHandlers[1];
  const uint32_t k = Make(tint, 0x01);
  // From behind, so the frontal block cannot be what stops the projectile.
  forward = -4.0;
  struct Case {
    math::Vec3f velocity;
    uint32_t low;
    float amount;
    int32_t count;
  };
  // Heading 0: the facing is +x; K_up weighs the vertical component.
  const Case cases[] = {{{-2.0f, 0.0f, 0.0f}, 0x40000000, 0.0f, 7},
                        {{2.0f, 0.0f, 0.0f}, 0x40000000, 8.0f, 0},
                        {{0.5f, 9.0f, -4.0f}, 0x40000000, 0.0f, 7},  // 0.5 - 1
                        {{0.5f, 0.0f, -2.0f}, 0x40000000, 8.0f, 0},  // exactly 0 is not against
                        {{-2.0f, 0.0f, 0.0f}, 0, 8.0f, 0}};          // not a projectile
  for (const Case& t : cases) {
    // Clears the count left by the case before.
    memory::Store8(k + 12, 0x01);
    SetMask(attacker, t.low, 0);
    memory::Ref<math::Vec3f>(Member(attacker, TestObjectFields::kMovement) + TestMemberFields::kVelocity) = t.velocity;
    Hit(tint, k, 0, 8.0f);
    EXPECT_EQ(e().amount, t.amount);
    EXPECT_EQ((memory::Load8(k + 12) >> 1) & 7, t.count);
    EXPECT_EQ(e().result, 0);
  }
}

TEST_F(BlockHandlersTest, TheHeroScaleScalesHitsFromHeroesFromAnyDirection) {
  const uint32_t k = MakeComponent(sizeof(AttackerDamageScaleComponent), owner);
  memory::Ref<AttackerDamageScaleComponent>(k).factor = 1.25f;
  forward = -4.0;
  SetMask(attacker, 0x100000, 0);
  // An unblockable hit from behind is still scaled: 8 * 1.25 = 10.
  e().flags = 0x20;
  e().amount = 8.0f;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x2989D, k, event);
  EXPECT_EQ(e().amount, 10.0f);
  // Every bit but the hero bit is set, so the amount stays at 10 instead of becoming 12.5.
  SetMask(attacker, 0xFFEFFFFF, 0xFFFFFFFF);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x2989D, k, event);
  EXPECT_EQ(e().amount, 10.0f);
}

}  // namespace
}  // namespace components
