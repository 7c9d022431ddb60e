/*
 * Runs the clouds' updates and the shrink burst by their guest addresses and checks what they
 * emit, delete and write back. The shared fixture feeds queued random numbers and direction
 * vectors to the code and records its calls and emissions, so each expected position or velocity
 * can be worked out by hand from the planted constants. A test fills the queues in the order the
 * code draws from them, runs one update or burst, then compares the records. Tests that loop over
 * cases clear the records they compare at the top of each pass, since these pile up across calls.
 */
#include "title/components/owner_particle_bursts.h"

#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::FxEmission;
using owner_effects_testing::OwnerEffectsTest;

// One recorded call of the faked player routine. The last three fields are guest addresses, and
// the clouds are expected to pass 0 for them.
struct BurstsPlayerStep {
  uint32_t player;
  float step;
  uint32_t position, translation, yaw;
};

// Adds to the shared fixture the constants these components read, a fake for the player's step,
// and builders that write component records straight into guest memory.
class OwnerParticleBurstsTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // Round values keep the expected results exact or nearly so: 0.0625 is a sixteenth, so the
    // shrink factor for a count of 10 is exactly 0.625.
    PlantFloats({{0x1B4FE8, 2.0f}, {0x1B4990, 0.5f}, {0x1B58B4, 0.0625f}, {0x1B58B0, 3.0f}, {0x1B58AC, 0.001f},
                 {0x1B4A68, 4.0f}, {0x1B4FD4, 0.5f}, {0x1B3D70, 1.0f}});
    // Stands in for the player routine, so a cloud needs no real animation data behind its player;
    // it logs its name for the order checks and keeps its arguments.
    Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x16073, [this](uint32_t player, float step, uint32_t p, uint32_t t, uint32_t yaw) {
          calls.push_back("animate");
          steps.push_back({player, step, p, t, yaw});
          return uint16_t(0);
        });
  }
  // The block of 0x60 bytes reaches past the player at +0x50. The first argument, 0, leaves the
  // component without a vtable address, as the tests call the update by its own address.
  uint32_t Cloud(int32_t count, Vec3f offset) {
    const uint32_t cloud = NewComponent(0, 0x60);
    memory::Ref<ParticleCloudComponent>(cloud).count = count;
    memory::Ref<ParticleCloudComponent>(cloud).offset = offset;
    return cloud;
  }
  // 0x34 bytes end right after baseScale at +0x30. The active byte is not set here, because the
  // tests call the burst routine directly and not through the update that looks at it.
  uint32_t Burst(int32_t count, uint8_t held, float base) {
    const uint32_t b = NewComponent(0, 0x34);
    ShrinkBurstComponent& s = memory::Ref<ShrinkBurstComponent>(b);
    s.count = count, s.scaleHeld = held, s.baseScale = base;
    return b;
  }
  // The stack check catches a routine that pops the wrong number of argument bytes, which would
  // otherwise upset later calls.
  void EmitBurst(uint32_t b) {
    Call<Thiscall, void(uint32_t)>(0x23C92, b);
    EXPECT_EQ(c.esp, kStackTop);
  }
  std::vector<BurstsPlayerStep> steps;
};

// Deletion has to come before the player's step and the first random draw: the call log may hold
// nothing but the delete. The count is still lowered and stored in each case, so 5 becomes 4 even
// when the owner's state bit is what ends the cloud.
TEST_F(OwnerParticleBurstsTest, ACloudWithOneUpdateLeftOrAGoneOwnerIsDeletedWithoutDrawingOrEmitting) {
  struct Case {
    int32_t count;
    uint64_t mask;
  };
  // A count of 1 drops to 0 and ends the cloud; 0 and -3 end it as well, so the test is for zero
  // or less and not for exactly zero. The last case has updates left but an owner with bit
  // 0x800000 set.
  for (const Case& k : {Case{1, 0}, Case{0, 0}, Case{-3, 0}, Case{5, 0x800000}}) {
    deleted.clear(), calls.clear();
    Obj(owner).mask = k.mask;
    const uint32_t cloud = Cloud(k.count, {4, 8, -2});
    EXPECT_FALSE(Update(0x23546, cloud)) << k.count;
    EXPECT_EQ(deleted, std::vector<uint32_t>{cloud});
    EXPECT_EQ(calls, std::vector<std::string>{"delete"});
    EXPECT_EQ(memory::Ref<ParticleCloudComponent>(cloud).count, k.count - 1);
  }
}

TEST_F(OwnerParticleBurstsTest, ACloudParticleLiesNearTheOwnerWithTheOffsetHalvedWhileTheOwnerIsAttached) {
  // chance is the first random number, taken modulo 100 and compared with 30; pick is the second,
  // whose lowest bit chooses the template.
  struct Case {
    uint32_t chance, pick;
    uint8_t attached;
    bool emits;
    uint32_t def;
    Vec3f at;
  };
  // P (10, 20, 30), v (0.5, -0.25, 1.0) times 2.0, offset (4, 8, -2) as stored or times 0.5.
  const Case cases[] = {
      {29, 3, 0, true, kCloudTemplateB, {15.0f, 27.5f, 30.0f}},
      {129, 8, 1, true, kCloudTemplateA, {13.0f, 23.5f, 31.0f}},
      {30, 0, 0, false, 0, {}},
      {99, 0, 1, false, 0, {}},
  };
  // First case: 10 + 0.5 * 2 + 4 = 15 with the whole offset. Second case: 129 modulo 100 is 29,
  // which still emits, and the attached owner halves the offset, so x is 10 + 1 + 2 = 13. A chance
  // of 30 is the first value that emits nothing.
  for (const Case& k : cases) {
    emissions.clear(), steps.clear(), calls.clear();
    Obj(Obj(owner).attachment).attached = k.attached;
    randoms = {k.chance};
    // The pick is queued just for the cases that emit. The check below that the queue is empty
    // then shows that both numbers were used.
    if (k.emits) randoms.push_back(k.pick);
    vectors = {{0.5f, -0.25f, 1.0f}};
    const uint32_t cloud = Cloud(7, {4, 8, -2});
    EXPECT_TRUE(Update(0x23546, cloud));
    EXPECT_EQ(memory::Ref<ParticleCloudComponent>(cloud).count, 6);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].player, cloud + 0x50);
    EXPECT_EQ(steps[0].step, 1.0f);
    // The OR is 0 only if all three addresses are 0.
    EXPECT_EQ(steps[0].position | steps[0].translation | steps[0].yaw, 0u);
    EXPECT_TRUE(randoms.empty());
    ASSERT_EQ(emissions.size(), k.emits ? 1u : 0u) << k.chance;
    if (!k.emits) continue;
    // Fixes the order as well as the set of calls: the chance is drawn before the owner is asked
    // for anything, and the template is picked after the direction. Swapping the two draws would
    // give each the other's number.
    EXPECT_EQ(Calls({"animate", "random", "owner.", "attach.", "sphere", "emit"}),
              (std::vector<std::string>{"animate", "random", "owner.1", "owner.37", "attach.9", "sphere", "random",
                                        "emit"}));
    EXPECT_EQ(emissions[0].def, k.def);
    ExpectVec(emissions[0].at, k.at);
    // Clouds pass the address of a shared vector as the velocity, where the burst below must pass
    // a different address.
    EXPECT_EQ(emissions[0].velocityAt, 0x2AFA3Cu);
    EXPECT_EQ(emissions[0].age, 0.0f);
  }
  EXPECT_TRUE(deleted.empty());
}

// With the owner not attached the offset counts in full: (10, 20, 30) + 2 * (0, 0.5, -0.5) + (-6,
// 2, 10) = (4, 23, 39). The chance 0 emits and the odd pick 1 takes template B.
TEST_F(OwnerParticleBurstsTest, AnAnimatedCloudHasNoCountAndItsOwnPlayerAndOffsetPlaces) {
  const uint32_t cloud = NewComponent(0, 0x60);
  memory::Ref<AnimatedCloudComponent>(cloud).offset = {-6.0f, 2.0f, 10.0f};
  Obj(Obj(owner).attachment).attached = 0;
  randoms = {0, 1};
  vectors = {{0.0f, 0.5f, -0.5f}};
  EXPECT_TRUE(Update(0x23977, cloud));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].player, cloud + 0x48);
  ASSERT_EQ(emissions.size(), 1u);
  EXPECT_EQ(emissions[0].def, kCloudTemplateB);
  ExpectVec(emissions[0].at, {4.0f, 23.0f, 39.0f});

  Obj(owner).mask = 0x800000;
  calls.clear();
  EXPECT_FALSE(Update(0x23977, cloud));
  // The deleted list was not cleared after the first update, so this also shows that the first
  // update deleted nothing.
  EXPECT_EQ(deleted, std::vector<uint32_t>{cloud});
  EXPECT_EQ(calls, std::vector<std::string>{"delete"});
}

// Thirty steps give 45 particles: each step emits template B, and the 15 even steps emit template
// A before it.
TEST_F(OwnerParticleBurstsTest, ABurstThrowsFortyFiveParticlesAlongAWanderingLine) {
  // Count 29: the scale is left alone.
  const uint32_t b = Burst(29, 0, 4.0f);
  for (uint32_t i = 0; i < 30; ++i) {
    // Each step uses one random number and two vectors. The numbers differ from step to step, so a
    // step that took a wrong one would show up in its velocity.
    randoms.push_back(1000 * (i + 1));
    vectors.push_back({0.5f, -1.0f, 0.25f});     // the velocity's direction
    vectors.push_back({float(i), 2.0f, -1.0f});  // the step of the line
  }
  EmitBurst(b);
  EXPECT_TRUE(Calls({"owner.14"}).empty());
  ASSERT_EQ(emissions.size(), 45u);
  std::vector<uint32_t> defs;
  for (int i = 0; i < 30; ++i) {
    if (i % 2 == 0) defs.push_back(kShrinkBurstTemplateA);
    defs.push_back(kShrinkBurstTemplateB);
  }
  EXPECT_EQ(Defs(), defs);
  // Step i: velocity (1.5, -3.0, 0.001 * 1000 (i + 1) + 0.75 + 4.0); the point moves by 0.5 of
  // each step: x = 10 + 0.5 (0 + 1 + ... + i), y = 20 + (i + 1), z = 30 - 0.5 (i + 1).
  auto check = [&](size_t e, int i) {
    const FxEmission& m = emissions[e];
    ExpectVec(m.velocity, {1.5f, -3.0f, 0.001f * 1000.0f * float(i + 1) + 0.75f + 4.0f}, 1e-4f);
    ExpectVec(m.at, {10.0f + 0.25f * float(i * (i + 1)), 20.0f + float(i + 1), 30.0f - 0.5f * float(i + 1)});
    EXPECT_NE(m.velocityAt, 0x2AFA3Cu);
    EXPECT_EQ(m.age, 0.0f);
  };
  // Emissions 0 and 1 are the A and B of step 0 and share one place and velocity; 2 is the lone B
  // of step 1, and 44 is the last step, where x reaches 10 + 0.25 * 870 = 227.5.
  check(0, 0);
  check(1, 0);
  check(2, 1);
  check(44, 29);
  // Three draws in each of 30 steps.
  EXPECT_EQ(Calls({"sphere", "random"}).size(), 90u);
  // The owner's position is read before the loop. In each step the line moves before anything is
  // emitted, so even the first pair lies off the owner, at y = 21.
  EXPECT_EQ((std::vector<std::string>(calls.begin(), calls.begin() + 6)),
            (std::vector<std::string>{"owner.1", "sphere", "random", "sphere", "emit", "emit"}));
}

// A count of 10 gives 4 - 4 * 0.625 = 1.5, and 28 gives 4 - 4 * 1.75 = -3, so the scale is not
// stopped at zero. Owner bit 0x200000 forces the scale 1.0 and also sets scaleHeld; the mask
// 0xFFDFFFFF has every other low bit set, to show that none of them does so.
TEST_F(OwnerParticleBurstsTest, WhileTheCountRunsTheOwnerShrinksUnlessItHoldsItsScale) {
  struct Case {
    int32_t count;
    uint8_t held;
    uint64_t mask;
    float scale;
    uint8_t heldAfter;
  };
  // base 4.0, 0.0625 per count: 4 - 4 * (count * 0.0625).
  const Case cases[] = {
      {10, 0, 0, 1.5f, 0}, {28, 0, 0xFFDFFFFF, -3.0f, 0}, {0, 0, 0, 4.0f, 0},
      {10, 1, 0, 1.0f, 1}, {10, 0, 0x200000, 1.0f, 1},
  };
  for (const Case& k : cases) {
    args.clear(), emissions.clear();
    Obj(owner).mask = k.mask;
    randoms = std::deque<uint32_t>(30, 5);
    const uint32_t b = Burst(k.count, k.held, 4.0f);
    EmitBurst(b);
    EXPECT_EQ(Floats("owner.14"), std::vector<float>{k.scale}) << k.count << " " << int(k.held);
    EXPECT_EQ(memory::Ref<ShrinkBurstComponent>(b).scaleHeld, k.heldAfter);
    EXPECT_EQ(emissions.size(), 45u);
  }
}

}  // namespace
}  // namespace components
