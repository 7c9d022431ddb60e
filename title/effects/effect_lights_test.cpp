/*
 * Drives the light's constructor, update and destructors through their guest entries, with the
 * routines they call replaced by fakes that record their arguments. The image constants are
 * planted with round values and the game tick starts at 1000, so steps and end ticks can be worked
 * out by hand. Each test builds a light with Make, may overwrite its fields or the tick, runs an
 * update or a destructor, and checks the object's memory and the recorded calls.
 */
#include "title/effects/effect_lights.h"

#include <cmath>
#include <vector>

#include "title/effects/test_effect_objects.h"

namespace effects {
namespace {

using effect_testing::EffectObjectFakes;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Arguments of one call to the grid node's set routine, in the order the constructor passes them.
struct NodeSet {
  uint32_t node;
  float x, y, z, radius, value;
  int32_t red, green, blue, alpha;
  uint32_t type;
};

// Adds the light's own constants and grid fakes to the shared object fixture, which supplies the
// lists of retired, released, destroyed and deleted objects.
class EffectLightTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    FakeObjectSlots();
    // With 30 updates per second, a duration of 2 means 60 steps, which divides the default colour
    // differences evenly.
    PlantF32(0x1B4948, 30.0f);   // updates per second
    PlantF32(0x1B3D48, 0.0f);    // no duration at or below
    PlantF32(0x1B7B3C, 0.25f);   // the step factor without a duration
    PlantF32(0x1B5920, 255.0f);  // ceiling
    PlantF32(0x1B83CC, -64.0f);  // floor when negative colours are allowed
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B671C, 0.5f);
    PlantU32(effect_testing::kGameTickAt, 1000);
    Fake<Thiscall, void(uint32_t, float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x1C964, [this](uint32_t node, float x, float y, float z, float radius, float value, int32_t r, int32_t g,
                        int32_t b, int32_t a, uint32_t type) {
          sets.push_back({node, x, y, z, radius, value, r, g, b, a, type});
        });
    // Records the node without refiling it, so a test sees the centre exactly as Update wrote it.
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t node) { moved.push_back(node); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [this](uint32_t node) {
      unlinked.push_back(node);
      return node;
    });
  }
  // The defaults differ by 60 in red and by -60 in alpha, so a 2 second light steps them by 1 and
  // -1 an update.
  uint32_t Make(float duration, uint32_t target = 0, uint32_t allowNegative = 0, float red = 10.9f,
                float endRed = 70.9f, float alpha = 100.0f, float endAlpha = 40.0f) {
    const uint32_t self = Alloc(sizeof(EffectLight));
    // Fills the memory with a non-zero pattern first, so a field the constructor leaves unset does
    // not pass for a zero.
    memory::FillGuest(self, 0x77, sizeof(EffectLight));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float,
                                        float, float, float, float, float, uint32_t, uint32_t)>(
                  0x402CD, self, 1.0f, 2.0f, 3.0f, red, 20.0f, 30.0f, alpha, endRed, 50.0f, 0.0f, endAlpha, 8.0f,
                  2.0f, 0.75f, duration, target, allowNegative)),
              self);
    return self;
  }
  // Refers straight to guest memory: tests use it to change a step between updates and to see the
  // results.
  EffectLight& L(uint32_t self) { return memory::Ref<EffectLight>(self); }
  void Update(uint32_t self) { Call<Thiscall, void(uint32_t)>(0x40474, self); }

  std::vector<NodeSet> sets;
  std::vector<uint32_t> moved, unlinked;
};

TEST_F(EffectLightTest, ConstructorFillsTheNodeAndRampsOverTheDuration) {
  const uint32_t self = Make(2.0f);  // 60 updates
  const EffectLight& l = L(self);
  EXPECT_EQ(l.base.vtable, kEffectLightVtable);
  EXPECT_EQ(names, std::vector<uint32_t>{0});
  EXPECT_EQ(l.base.position.z, 3.0f);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].node, self + 88);
  EXPECT_EQ(sets[0].x, 1.0f);
  EXPECT_EQ(sets[0].y, 2.0f);
  EXPECT_EQ(sets[0].z, 3.0f);
  EXPECT_EQ(sets[0].radius, 8.0f);
  EXPECT_EQ(sets[0].value, 0.75f);
  // The node takes whole numbers, so 10.9 arrives as 10, while the float field checked below keeps
  // 10.9.
  EXPECT_EQ(sets[0].red, 10);  // truncated
  EXPECT_EQ(sets[0].green, 20);
  EXPECT_EQ(sets[0].blue, 30);
  EXPECT_EQ(sets[0].alpha, 100);
  EXPECT_EQ(sets[0].type, 0u);
  EXPECT_EQ(l.target, 0u);
  // The constructor adds 0x200200 to the bits already there; 0x10000 must survive.
  EXPECT_EQ(l.base.stateMaskLow, 0x10000u | 0x200200u);
  EXPECT_EQ(l.base.stateMaskHigh, 0x2Au);
  // Tick 1000 plus 2 seconds at 30 updates each.
  EXPECT_EQ(l.endTick, 1060);
  EXPECT_EQ(l.base.position.x, 1.0f);
  EXPECT_EQ(l.base.position.y, 2.0f);
  EXPECT_EQ(l.red, 10.9f);
  EXPECT_EQ(l.green, 20.0f);
  EXPECT_EQ(l.blue, 30.0f);
  EXPECT_EQ(l.alpha, 100.0f);
  EXPECT_EQ(l.radius, 8.0f);
  EXPECT_FLOAT_EQ(l.redStep, 1.0f);           // (70.9 - 10.9) / 60
  EXPECT_FLOAT_EQ(l.greenStep, 0.5f);         // (50 - 20) / 60
  EXPECT_FLOAT_EQ(l.blueStep, -0.5f);         // (0 - 30) / 60
  EXPECT_FLOAT_EQ(l.alphaStep, -1.0f);        // (40 - 100) / 60
  EXPECT_FLOAT_EQ(l.radiusStep, -0.1f);       // (2 - 8) / 60
  EXPECT_EQ(l.allowNegative, 0u);
  EXPECT_EQ(entered, std::vector<uint32_t>{self});
}

// Red differs by 60 in every case: the open factor 0.25 gives 15, one step gives 60 and 30 steps
// give 2. A duration of 0.01 comes to 0.3 updates, which truncates to 0 and is raised to 1.
TEST_F(EffectLightTest, DurationDecidesTheEndTickAndTheStep) {
  struct Case {
    float duration;
    int32_t endTick;
    float step;  // of red, from 10.9 to 70.9
  } cases[] = {
      {0.0f, -1, 15.0f},      // no duration: the open step factor
      {-1.0f, -1, 15.0f},
      {0.01f, 1001, 60.0f},   // shorter than one update: one step
      {1.0f, 1030, 2.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.duration);
    const EffectLight& l = L(Make(k.duration));
    EXPECT_EQ(l.endTick, k.endTick);
    EXPECT_FLOAT_EQ(l.redStep, k.step);
  }
}

// The tick stays at 1000 and the light ends at 1060, so it must also survive the update.
TEST_F(EffectLightTest, TargetIsFollowedAndTheNodeMoved) {
  const uint32_t target = MakeObject({100.0f, 200.0f, 300.0f});
  objectHeight = 6.0;
  const uint32_t self = Make(2.0f, target);
  EXPECT_EQ(HandleTarget(self + 148), target);
  Update(self);
  const EffectLight& l = L(self);
  EXPECT_EQ(l.node.x, 100.0f);
  EXPECT_EQ(l.node.y, 200.0f);
  EXPECT_EQ(l.node.z, 303.0f);  // raised by the height times 0.5
  EXPECT_EQ(moved, std::vector<uint32_t>{self + 88});
  EXPECT_TRUE(retired.empty());
}

// An open light lives as long as its handle holds. The first update shows it kept alive, the
// second shows the handle emptied and the light retired in the same pass.
TEST_F(EffectLightTest, FollowedObjectGoneEmptiesTheHandleAndEndsAnOpenLight) {
  const uint32_t target = MakeObject({100.0f, 200.0f, 300.0f});
  const uint32_t self = Make(0.0f, target);
  Update(self);
  EXPECT_TRUE(retired.empty());  // followed, no end tick: lives on
  EXPECT_EQ(L(self).node.x, 100.0f);
  memory::Ref<core::GameObject>(target).stateMaskLow = 0x800000;
  // The object is moved as well, so a node that still followed it would show 5 and not 100.
  memory::Ref<core::GameObject>(target).position = {5.0f, 6.0f, 7.0f};
  Update(self);
  EXPECT_EQ(L(self).target, 0u);
  EXPECT_EQ(L(self).node.x, 100.0f);  // stays at its last centre
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
}

TEST_F(EffectLightTest, LightWithoutDurationOrTargetLivesOneUpdate) {
  const uint32_t self = Make(0.0f);
  Update(self);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
}

// Checks both sides of the limit: tick 1029 keeps the light and tick 1030 retires it, so the
// comparison includes the end tick itself.
TEST_F(EffectLightTest, EndTickEndsTheLightWhenTheTickReachesIt) {
  const uint32_t self = Make(1.0f);  // end tick 1030
  PlantU32(effect_testing::kGameTickAt, 1029);
  Update(self);
  EXPECT_TRUE(retired.empty());
  PlantU32(effect_testing::kGameTickAt, 1030);
  Update(self);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
}

TEST_F(EffectLightTest, UpdateStepsClampsAndWritesTheNode) {
  struct Case {
    float red, redStep, alpha;
    uint32_t allowNegative;
    float storedRed;
    int16_t nodeRed, intensity;
  } cases[] = {
      {10.9f, 1.0f, 100.0f, 0, 11.9f, 11, 99},         // a plain step
      {250.0f, 300.0f, 200.0f, 0, 255.0f, 255, 127},   // ceiling; alpha above 127
      {10.0f, -300.0f, -10.0f, 0, 0.0f, 0, 0},         // floor 0; negative alpha
      {10.0f, -300.0f, 60.0f, 1, -64.0f, -64, 59},     // negative colours allowed down to -64
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.red);
    // Start and end are equal, which makes the constructed red and alpha steps 0; the case's own
    // steps are then written over them. Five seconds keep the end tick far off.
    const uint32_t self = Make(5.0f, 0, k.allowNegative, k.red, k.red, k.alpha, k.alpha);
    L(self).redStep = k.redStep;
    L(self).alphaStep = -1.0f;
    Update(self);
    const EffectLight& l = L(self);
    EXPECT_FLOAT_EQ(l.red, k.storedRed);
    // For a start of 200 the field holds 199 although the node gets 127.
    EXPECT_EQ(l.alpha, k.alpha - 1.0f);  // the float alpha itself is not clamped
    EXPECT_EQ(l.node.first[0], k.nodeRed);
    EXPECT_EQ(l.node.second[0], k.nodeRed);
    // Green gains (50 - 20) / 150 = 0.2 and becomes 20.2, which truncates to 20.
    EXPECT_EQ(l.node.first[1], 20);
    EXPECT_EQ(l.node.firstTail, k.intensity);
    EXPECT_EQ(l.node.secondTail, k.intensity);
  }
}

// The radius goes 8, 4, 0. The reciprocal follows as 1/16 and then as infinity, since the division
// by zero is carried through to the node.
TEST_F(EffectLightTest, RadiusStepsAndTheReciprocalsFollow) {
  const uint32_t self = Make(2.0f);
  L(self).radiusStep = -4.0f;
  Update(self);
  const EffectLight& l = L(self);
  EXPECT_EQ(l.radius, 4.0f);
  EXPECT_EQ(l.node.radius, 4.0f);
  EXPECT_EQ(l.node.radiusAgain, 4.0f);
  EXPECT_EQ(l.node.inverseRadiusSquared, 1.0f / 16);
  EXPECT_EQ(l.node.inverseRadiusSquaredAgain, 1.0f / 16);
  L(self).radiusStep = -4.0f;
  Update(self);
  EXPECT_TRUE(std::isinf(L(self).node.inverseRadiusSquared));  // radius 0
}

// Flag 0 tears down without freeing, flag 1 also frees, and the plain destructor does not free at
// all.
TEST_F(EffectLightTest, DestructorsReleaseTheHandleAndTheNode) {
  const uint32_t self = Make(2.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x41329, self, 0u)), self);
  EXPECT_EQ(released, std::vector<uint32_t>{self + 148});
  EXPECT_EQ(unlinked, std::vector<uint32_t>{self + 88});
  EXPECT_EQ(destroyed, std::vector<uint32_t>{self});
  EXPECT_TRUE(deleted.empty());
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x41329, self, 1u);
  EXPECT_EQ(deleted, std::vector<uint32_t>{self});
  Call<Thiscall, void(uint32_t)>(0x41345, self);
  // One teardown for each of the three calls, but a single free, from the call with flag 1.
  EXPECT_EQ(destroyed.size(), 3u);
  EXPECT_EQ(deleted.size(), 1u);
}

}  // namespace
}  // namespace effects
