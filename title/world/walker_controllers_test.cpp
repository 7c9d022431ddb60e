/*
 * Runs both walker controllers through their guest entry addresses and checks what they call, in
 * which order, and what they write into guest memory. Two fixtures put hand-made tables of logging
 * stubs behind a controller's members, so a step's inputs are plain test fields and its outputs
 * are the log, the turn and the displacement. A third fills storage with a pattern and checks
 * construction, teardown and the accessors by offset. The log is shared by the stubs of a test and
 * is emptied before each run, so an expected list covers just that run.
 */
#include "title/world/walker_controllers.h"

#include <cmath>
#include <map>

#include "title/world/object_frame.h"
#include "title/world/object_handles.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// One walker step with every member a fake: the goal flags, whether there is a goal, the
// target point, the animation's mode and the direction Atan2 answers are the inputs.
class WalkerControllerTest : public WorldTest {
 protected:
  // The stubs read these values when they are called, so a test can change one between runs
  // without rebuilding the tables. The default mode is not 2, which keeps the root movement at
  // full weight.
  struct Setup {
    uint32_t goalFlags = kGoalWalk;
    bool hasGoal = true, targetSet = true, settled = true;
    uint8_t mode = 7;
    int32_t direction = 0x1000;  // what Atan2Angle16 answers
    uint32_t turnResult = 0x30;
  } in;
  // stepAt keeps the address of the latest step record, because the expected log lines contain it.
  uint32_t self = 0, object = 0, goalObject = 0, key = 0, stepAt = 0;
  uint16_t heading = 0x1000;

  // Fills 64 slots with 0xDEAD0000 plus the slot number before planting the wanted ones, so a call
  // to an unplanned slot shows its number in the address: slot 12 would go to 0xDEAD000C.
  uint32_t Table(const std::map<uint32_t, uint32_t>& slots) {
    const uint32_t t = Alloc(64 * 4);
    for (uint32_t i = 0; i < 64; ++i) memory::Store32(t + 4 * i, 0xDEAD0000 + i);
    for (auto [slot, at] : slots) memory::Store32(t + 4 * slot, at);
    return t;
  }
  // Wraps a lambda as a guest function taking the object as its this argument, and gives back an
  // address fit for a table slot.
  template <class Sig, class F>
  uint32_t S(F f) { return Stub<Thiscall, Sig>(std::move(f)); }

  void SetUp() override {
    WorldTest::SetUp();
    // These four make the fade easy to work out: at angle 2000 the weight is 1 - 2000 x 0.00025 =
    // 0.5.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1C2D00, 3000.0f);
    PlantF32(0x1BDD54, 1000.0f);
    PlantF32(0x1B99C0, 0.00025f);
    self = Alloc(456);
    // No constructor runs here; the pattern stays in the fields that the setup does not write, and
    // the table address is put in by hand.
    memory::FillGuest(self, 0xCD, 456);
    memory::Store32(self, kWalkerControllerVtable);
    key = Alloc(20);
    goalObject = Alloc(8);
    const uint32_t goalPoint = Alloc(12), targetPoint = Alloc(12), position = Alloc(12), root = Alloc(12);
    // The points differ in every coordinate, so a logged turn shows which was used. From the
    // position (5, 6) to the target point (20, 30) the differences are 15 in x and 24 in y.
    memory::Ref<math::Vec3f>(goalPoint) = {50.0f, 60.0f, 70.0f};
    memory::Ref<math::Vec3f>(targetPoint) = {20.0f, 30.0f, 40.0f};
    memory::Ref<math::Vec3f>(position) = {5.0f, 6.0f, 7.0f};
    memory::Ref<math::Vec3f>(root) = {4.0f, 8.0f, 12.0f};
    // Every member stub checks it is asked of its own member: the controller's at their offsets,
    // the goal object, the object and the object's members.
    PlantU32(kWalkerControllerVtable + 4 * 8, S<uint32_t(uint32_t)>([this](uint32_t o) {
               EXPECT_EQ(o, self);
               return self + 360;
             }));
    // Logs the offset of the member instead of asserting it, so the expected line carries 140,
    // which is 320 in hex.
    memory::Store32(self + 320, Table({{1, S<void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t s) {
                                        Log("params.step " + Hex(m - self) + " " + Hex(s));
                                      })}}));
    memory::Store32(self + 20, Table({{1, S<void(uint32_t, uint32_t, float)>([this](uint32_t m, uint32_t s, float r) {
                                         EXPECT_EQ(m, self + 20);
                                         Log("part.advance " + Hex(s) + " " + Num(r));
                                       })},
                                      {7, S<uint32_t(uint32_t, uint32_t, int32_t)>([this, root](uint32_t m, uint32_t out,
                                                                                              int32_t h) {
                                         EXPECT_EQ(m, self + 20);
                                         // The output buffer must be a real address, although this
                                         // stub leaves it unwritten.
                                         EXPECT_NE(out, 0u);
                                         Log("part.root " + Hex(h));
                                         // Answers with its own vector and not the buffer, so the
                                         // test passes only if the step reads through the returned
                                         // address.
                                         return root;
                                       })},
                                      {8, S<uint32_t(uint32_t)>([this](uint32_t m) {
                                         EXPECT_EQ(m, self + 20);
                                         // The animation's turn, which the step must add without
                                         // the rate of 2.
                                         return 0x11u;
                                       })}}));
    memory::Store32(self + 4, Table({{1, S<void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t s) {
                                        EXPECT_EQ(m, self + 4);
                                        Log("record.floor " + Hex(s));
                                      })},
                                     {9, S<uint32_t(uint32_t)>([this](uint32_t m) {
                                        EXPECT_EQ(m, self + 4);
                                        // The mode is written on each query, so a change of
                                        // in.mode takes effect at the next run.
                                        memory::Store8(key + 16, in.mode);
                                        return key;
                                      })},
                                     {10, S<uint8_t(uint32_t)>([this](uint32_t m) {
                                        EXPECT_EQ(m, self + 4);
                                        // Step asks this several times, for the goal member, the
                                        // target and the animation choice; all get the same answer
                                        // within a run.
                                        return uint8_t(in.settled);
                                      })}}));
    memory::Store32(self + 304, Table({{2, S<uint8_t(uint32_t)>([this](uint32_t m) {
                                          EXPECT_EQ(m, self + 304);
                                          return uint8_t(in.targetSet);
                                        })},
                                       {3, S<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
                                               [this](uint32_t m, uint32_t s, uint32_t o, uint32_t b) {
                                                 EXPECT_EQ(m, self + 304);
                                                 // The last word is the settled answer as handed to
                                                 // the target point, logged so the test sees that it
                                                 // arrives.
                                                 Log("target.from " + Hex(s) + " " + Hex(o) + " " + Hex(b));
                                               })},
                                       {4, S<uint32_t(uint32_t)>([this, targetPoint](uint32_t m) {
                                          EXPECT_EQ(m, self + 304);
                                          return targetPoint;
                                        })}}));
    // The goal member. Its slot 5 gives the goal object, whose own slots 3 and 7 are planted
    // separately below.
    memory::Store32(self + 360, Table({{1, S<void(uint32_t, uint32_t, uint32_t)>([this](uint32_t m, uint32_t s,
                                                                                       uint32_t b) {
                                         EXPECT_EQ(m, self + 360);
                                         Log("goal.advance " + Hex(s) + " " + Hex(b));
                                       })},
                                       {5, S<uint32_t(uint32_t)>([this](uint32_t m) {
                                          EXPECT_EQ(m, self + 360);
                                          return goalObject;
                                        })},
                                       {6, S<uint32_t(uint32_t)>([this](uint32_t m) {
                                          EXPECT_EQ(m, self + 360);
                                          return in.goalFlags;
                                        })}}));
    memory::Store32(goalObject, Table({{3, S<uint8_t(uint32_t)>([this](uint32_t g) {
                                          EXPECT_EQ(g, goalObject);
                                          // Step puts this question more than once, and each time
                                          // the answer follows the current input.
                                          return uint8_t(in.hasGoal);
                                        })},
                                       {7, S<uint32_t(uint32_t)>([this, goalPoint](uint32_t g) {
                                          EXPECT_EQ(g, goalObject);
                                          return goalPoint;
                                        })}}));
    const uint32_t components = Alloc(8), holder = Alloc(8), state = Alloc(8);
    // Builds a stub that gives a fixed answer and fails the test if it is called on another object
    // than the one named.
    const auto answer = [](uint32_t of, auto v) {
      return [of, v](uint32_t s) {
        EXPECT_EQ(s, of);
        return v;
      };
    };
    // A rate of 2 rather than 1, so a turn that should be scaled can be told from one that should
    // not.
    memory::Store32(components, Table({{13, S<double(uint32_t)>(answer(components, 2.0))}}));
    memory::Store32(state, Table({{5, S<uint32_t(uint32_t, uint32_t, int32_t)>([this, state](uint32_t s, uint32_t o,
                                                                                         int32_t n) {
                                    EXPECT_EQ(s, state);
                                    Log("play " + Hex(o) + " " + std::to_string(n));
                                    // The step does not use this answer, so its value does not
                                    // matter to the tests.
                                    return 1u;
                                  })}}));
    memory::Store32(holder, Table({{6, S<uint32_t(uint32_t)>(answer(holder, state))}}));
    object = Alloc(96);
    memory::Store32(object, Table({{1, S<uint32_t(uint32_t)>(answer(object, position))},
                                   {3, S<uint16_t(uint32_t)>([this](uint32_t o) {
                                      EXPECT_EQ(o, object);
                                      // Read at call time like the other inputs; the default
                                      // 0x1000 is nonzero, so a step that forgot to subtract the
                                      // heading would pick wrong animations.
                                      return heading;
                                    })},
                                   {35, S<uint32_t(uint32_t)>(answer(object, holder))},
                                   {41, S<uint32_t(uint32_t)>(answer(object, components))}}));
    // Stands in for kObjectTurnTowards. It logs the coordinates and not the address, since the
    // point may lie on the step's stack frame, whose address a test cannot know.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0xCF9FC, [this](uint32_t o, uint32_t p) {
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      Log("turn " + Hex(o) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z));
      return in.turnResult;
    });
    // Answers the planned direction whatever the arguments; these are logged, y difference first,
    // so tests can still check what was measured.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + Num(y) + " " + Num(x));
      return int64_t(in.direction);
    });
    // The sine and cosine are needed for the runs without a goal, where the step builds a vector
    // from the heading.
    FakeAngles();
  }
  MotionStep& Run() {
    // A new record for each run, so a reference returned by an earlier run does not see the later
    // one's results.
    const uint32_t step = stepAt = Alloc(28);
    MotionStep& s = memory::Ref<MotionStep>(step);
    s.object = object;
    // Nonzero starting values prove that the step adds to turn and displacement instead of
    // overwriting them.
    s.displacement = {1.0f, 2.0f, 3.0f};
    s.turn = 0x100;
    // Drops the log of setup and earlier runs, leaving just the calls of the step that follows.
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xD77C9, self, step);
    return s;
  }
};

// Walks both sides of each band edge with both signs: 0x1FFF still plays 5 while 0x2000 plays 3,
// and -0x2000 plays 4. The other rows show that an unset target or the stand flag overrides the
// angle, and that without the walk flag the angle does not matter.
TEST_F(WalkerControllerTest, AnimationFollowsTheAngleToTheFacingPoint) {
  struct Case {
    uint32_t flags;
    bool targetSet;
    int32_t offset;
    int32_t animation;
  } cases[] = {
      {kGoalWalk, true, 0, 5},           {kGoalWalk, true, 0x1FFF, 5},     {kGoalWalk, true, -0x1FFF, 5},
      {kGoalWalk, true, 0x2000, 3},      {kGoalWalk, true, -0x2000, 4},    {kGoalWalk, true, 0x5FFF, 3},
      {kGoalWalk, true, -0x5FFF, 4},     {kGoalWalk, true, 0x6000, 6},     {kGoalWalk, true, -0x6000, 6},
      {kGoalWalk, false, 0, 1},          {kGoalWalk | kGoalStand, true, 0, 1}, {kGoalSteer, true, 0, 2},
      {0, true, 0x6000, 2},
  };
  for (const Case& k : cases) {
    in.goalFlags = k.flags;
    in.targetSet = k.targetSet;
    // Placed relative to the heading, so the step's subtraction gives back the offset: 0x1000 +
    // 0x2000 answers 0x3000, and less 0x1000 leaves 0x2000.
    in.direction = heading + k.offset;
    Run();
    // Comparing the whole list also requires that exactly one animation is played per step.
    EXPECT_EQ(Matching("play "), std::vector<std::string>{"play " + Hex(object) + " " + std::to_string(k.animation)})
        << k.offset << " " << k.flags;
  }
  // The other inputs keep the last row's values, so the settled answer alone silences the
  // animation.
  in.settled = false;
  Run();
  EXPECT_TRUE(Matching("play ").empty());
}

// Pins the full order of calls in one step, then varies flags, target and goal one after another;
// each change stays in force for the runs after it.
TEST_F(WalkerControllerTest, StepsTheMembersAndTurnsTowardTheGoal) {
  MotionStep& s = Run();
  // Walking toward a goal turns toward the goal point itself: 0x100 + 0x11 + 0x30 x 2; the root
  // movement at the object's heading, then the animation for the way to the target point (24, 15).
  const std::string step = Hex(stepAt);
  // One list for the whole step, so a call that moves, disappears or is added fails here. There is
  // a single atan entry because mode 7 skips the fade and only the animation choice measures a
  // direction.
  EXPECT_EQ(calls, (std::vector<std::string>{"params.step 140 " + step, "part.advance " + step + " 2",
                                             "record.floor " + step, "goal.advance " + step + " 1",
                                             "target.from " + step + " " + Hex(goalObject) + " 1",
                                             "turn " + Hex(object) + " 50 60 70", "part.root 1000", "atan 24 15",
                                             "play " + Hex(object) + " 5"}));
  // In numbers 256 + 17 + 96 = 369: the animation's 0x11 goes in as it is, the 0x30 toward the
  // goal twice.
  EXPECT_EQ(s.turn, 0x100 + 0x11 + 0x60);
  // Steering turns toward the target point when it is set, else toward the goal point.
  in.goalFlags = kGoalSteer;
  in.turnResult = 0xFFF0;  // -16 as a 16-bit turn
  // -16 times 2 is -32, so the turn ends at 0xF1. Had the word been taken as unsigned 65520, the
  // doubled value would not be this small negative turn.
  EXPECT_EQ(Run().turn, 0x100 + 0x11 - 0x20);
  EXPECT_TRUE(Called("turn " + Hex(object) + " 20 30 40"));
  in.targetSet = false;
  Run();
  // The same goal point as in the walking run, but reached here through the facing point.
  EXPECT_TRUE(Called("turn " + Hex(object) + " 50 60 70"));
  // No goal: no turn of the object's own.
  in.hasGoal = false;
  // The goal is gone while the steer flag is still set, so what is left is the start value and the
  // animation's own turn.
  EXPECT_EQ(Run().turn, 0x100 + 0x11);
  EXPECT_TRUE(Matching("turn ").empty());
}

// Covers both limits of the fade. Exactly 1000 keeps the full weight and exactly 3000 still gets
// 0.25, because the comparisons are strict; 3001 gets nothing. Negative offsets fade like positive
// ones, and a mode other than 2 does not fade even at 9000.
TEST_F(WalkerControllerTest, WalkingAnimationFadesRootMovementOffTheHeading) {
  struct Case {
    uint8_t mode;
    int32_t offset;
    float k;
  } cases[] = {{2, 0, 1.0f},    {2, 1000, 1.0f},  {2, -2000, 0.5f}, {2, 3000, 0.25f},
               {2, 3001, 0.0f}, {2, -9000, 0.0f}, {3, 9000, 1.0f}};
  for (const Case& k : cases) {
    in.mode = k.mode;
    in.direction = heading + k.offset;
    const MotionStep& s = Run();
    // The base (1, 2, 3) plus the root (4, 8, 12) times the weight: at offset -2000 the weight 0.5
    // gives (3, 6, 9).
    EXPECT_FLOAT_EQ(s.displacement.x, 1.0f + 4.0f * k.k) << int(k.mode) << " " << k.offset;
    EXPECT_FLOAT_EQ(s.displacement.y, 2.0f + 8.0f * k.k);
    EXPECT_FLOAT_EQ(s.displacement.z, 3.0f + 12.0f * k.k);
    // Holds for the rows with weight 0 as well: the movement is still asked for, and at the
    // heading rather than at the measured direction.
    EXPECT_TRUE(Called("part.root " + Hex(heading)));
  }
  // The direction is measured from the object's position to the facing point (the target point).
  in.mode = 2;
  Run();
  // The first atan entry is the fade's measurement; the animation choice adds a second one later
  // in the same step.
  EXPECT_EQ(Matching("atan ").at(0), "atan 24 15");
}

}  // namespace
}  // namespace world

namespace world {
namespace {

// One scripted walker step with fake members: which goal member leads, and the aim point of
// a goal that follows a target object, led by its motion.
class ScriptedWalkerStepTest : public WorldTest {
 protected:
  // Index 0 belongs to the first goal member and 1 to the second, in all three arrays.
  uint32_t self = 0, object = 0, target = 0, goalObject[2] = {}, handle[2] = {}, goalPoint = 0;
  bool hasGoal[2] = {true, true};
  // Zero switches leading off, so a test has to ask for it.
  double lead = 0.0;
  // Two different answers, given in turn, reveal which call supplied which coordinate of the lead.
  math::Vec3f motions[2] = {{1.0f, 3.0f, 9.0f}, {5.0f, 7.0f, 9.0f}};
  int motionCalls = 0;

  // Unplanned slots carry their number here too: asking a goal object for slot 6 would call
  // 0xDEAD0006.
  uint32_t Table(const std::map<uint32_t, uint32_t>& slots) {
    const uint32_t t = Alloc(64 * 4);
    for (uint32_t i = 0; i < 64; ++i) memory::Store32(t + 4 * i, 0xDEAD0000 + i);
    for (auto [slot, at] : slots) memory::Store32(t + 4 * slot, at);
    return t;
  }
  template <class Sig, class F>
  uint32_t S(F f) { return Stub<Thiscall, Sig>(std::move(f)); }

  void SetUp() override {
    WorldTest::SetUp();
    // With this rise a quotient of 2.5 lifts the aim point by 0.625.
    PlantF32(0x1B3D48, 0.25f);
    self = Alloc(568);
    // The pattern also covers the goal byte at +564, so the first run starts from 0xCD and passes
    // only if the step sets the byte itself.
    memory::FillGuest(self, 0xCD, 568);
    memory::Store32(self, kScriptedWalkerControllerVtable);
    // Every member stub checks it is asked of its own member.
    memory::Store32(self + 4, Table({{1, S<void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t s) {
                                        EXPECT_EQ(m, self + 4);
                                        // The first word of a step record is the object being
                                        // moved, which identifies the record without knowing its
                                        // address.
                                        EXPECT_EQ(memory::Load32(s), object);
                                        Log("actions.step");
                                      })},
                                     {5, S<uint32_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t m, uint32_t o,
                                                                                        uint32_t n) {
                                        EXPECT_EQ(m, self + 4);
                                        Log("actions.play " + Hex(o) + " " + std::to_string(n));
                                        // The answer is dropped by the step.
                                        return 0u;
                                      })},
                                     {10, S<uint8_t(uint32_t)>([this](uint32_t m) {
                                        EXPECT_EQ(m, self + 4);
                                        // Settled in every run, so the flag handed to the second
                                        // goal depends on the first goal alone.
                                        return uint8_t(1);
                                      })},
                                     {11, S<uint8_t(uint32_t)>([this](uint32_t m) {
                                        EXPECT_EQ(m, self + 4);
                                        // Turning is permitted throughout; the tests vary who
                                        // leads and where the aim lies.
                                        return uint8_t(1);
                                      })}}));
    memory::Store32(self + 60, Table({{1, S<void(uint32_t, uint32_t, float)>([this](uint32_t m, uint32_t s, float r) {
                                         EXPECT_EQ(m, self + 60);
                                         EXPECT_EQ(memory::Load32(s), object);
                                         Log("part.advance " + Num(r));
                                       })}}));
    memory::Store32(self + 528, Table({{17, S<double(uint32_t)>([this](uint32_t m) {
                                          EXPECT_EQ(m, self + 528);
                                          // Read when the step asks, so each case can set its own
                                          // lead before running.
                                          return lead;
                                        })}}));
    goalPoint = Alloc(12);
    // Shared by both goal objects. The negative values cannot be mistaken for the target's
    // position (10, 0, 2).
    memory::Ref<math::Vec3f>(goalPoint) = {-3.0f, -4.0f, -5.0f};
    // Builds both goal members alike, each with its own goal object and handle. Slot 5 appears in
    // two tables: on the member it gives the goal object, on the goal object it gives the handle.
    for (uint32_t g = 0; g < 2; ++g) {
      goalObject[g] = Alloc(8);
      handle[g] = Alloc(4);
      memory::Store32(goalObject[g], Table({{3, S<uint8_t(uint32_t)>([this, g](uint32_t o) {
                                               EXPECT_EQ(o, goalObject[g]);
                                               return uint8_t(hasGoal[g]);
                                             })},
                                            {5, S<uint32_t(uint32_t)>([this, g](uint32_t o) {
                                               EXPECT_EQ(o, goalObject[g]);
                                               return handle[g];
                                             })},
                                            {7, S<uint32_t(uint32_t)>([this, g](uint32_t o) {
                                               EXPECT_EQ(o, goalObject[g]);
                                               return goalPoint;
                                             })}}));
      // The offsets of firstGoal and secondGoal in the controller.
      const uint32_t member = self + (g == 0 ? 344 : 436);
      memory::Store32(member,
                      Table({{1, S<void(uint32_t, uint32_t, uint32_t)>([this, g, member](uint32_t m, uint32_t s,
                                                                                         uint32_t b) {
                               EXPECT_EQ(m, member);
                               EXPECT_EQ(memory::Load32(s), object);
                               // Logs the low byte of the permission and the goal byte as it
                               // stands during the call. The latter proves that the step switches
                               // the byte before it advances a member, not afterwards.
                               Log("goal" + std::to_string(g) + ".advance " + std::to_string(b & 0xFF) + " " +
                                   std::to_string(memory::Load8(self + 564)));
                             })},
                             {5, S<uint32_t(uint32_t)>([this, g, member](uint32_t m) {
                                EXPECT_EQ(m, member);
                                return goalObject[g];
                              })},
                             {6, S<uint32_t(uint32_t)>([member](uint32_t m) {
                                EXPECT_EQ(m, member);
                                // Without the walk flag the scripted step would not turn at all,
                                // so both members report it.
                                return kGoalWalk;
                              })}}));
    }
    const uint32_t components = Alloc(8), position = Alloc(12);
    // With the walker at the origin, the ground distance to the target is simply 10.
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 0.0f};
    memory::Store32(components, Table({{13, S<double(uint32_t)>([components](uint32_t m) {
                                          EXPECT_EQ(m, components);
                                          return 2.0;
                                        })}}));
    object = Alloc(96);
    memory::Store32(object, Table({{1, S<uint32_t(uint32_t)>([this, position](uint32_t o) {
                                      EXPECT_EQ(o, object);
                                      return position;
                                    })},
                                   {41, S<uint32_t(uint32_t)>([this, components](uint32_t o) {
                                      EXPECT_EQ(o, object);
                                      return components;
                                    })}}));
    // The target is one of the fixture's full objects, since the step reads its position and its
    // hit point member directly from it.
    target = MakeObject().address;
    Place(target, 10.0f, 0.0f, 2.0f);
    memory::Store32(Obj(target).hitPoints, Table({{13, S<uint32_t(uint32_t, uint32_t)>([this](uint32_t m, uint32_t out) {
                                                     EXPECT_EQ(m, Obj(target).hitPoints);
                                                     // Even calls get the first motion and odd calls the
                                                     // second, starting over with each run.
                                                     memory::Ref<math::Vec3f>(out) = motions[motionCalls++ & 1];
                                                     return out;
                                                   })}}));
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0xCF9FC, [this](uint32_t o, uint32_t p) {
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      Log("turn " + Hex(o) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z));
      // Doubled by the rate, this adds 0x80 to the turn.
      return 0x40u;
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(a);
      const math::Vec3f& q = memory::Ref<math::Vec3f>(b);
      // Leaves z out, as the name of a ground distance requires; with the height of 2 included the
      // result would be about 10.2 and the expected aims would not come out.
      return std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y));
    });
    // Compares what the handle refers to with the given object, so a handle bound to nothing is
    // equal to object 0.
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) { return HandleTarget(h) != o; });
  }
  MotionStep& Run() {
    const uint32_t step = Alloc(28);
    MotionStep& s = memory::Ref<MotionStep>(step);
    s.object = object;
    // Only the turn gets a start value, because the scripted step does not itself write the
    // displacement.
    s.turn = 0x100;
    calls.clear();
    // Without this reset a run after an odd number of calls would begin with the second motion.
    motionCalls = 0;
    Call<Thiscall, void(uint32_t, uint32_t)>(0xD6C70, self, step);
    return s;
  }
};

// A hit reaches the action member and then the goal object of the current goal member, the
// second one only while the goal byte is 2; queued actions go to the action member as given.
TEST_F(ScriptedWalkerStepTest, HitsAndActionsReachTheActionMemberAndTheCurrentGoal) {
  // Plants the real CurrentGoal entry in slot 8, so TakeHit's virtual call goes through the code
  // that reads the goal byte.
  PlantU32(kScriptedWalkerControllerVtable + 4 * 8, 0xD6F71);
  std::vector<std::string> got;
  // This table replaces the one from the setup and has only the hit and queue slots, so a call to
  // another action slot would not go unnoticed.
  const uint32_t actions = Table({{2, S<void(uint32_t, uint32_t)>([&](uint32_t m, uint32_t r) {
                                     got.push_back("actions.hit " + Hex(m - self) + " " + Hex(r));
                                   })},
                                  {3, S<void(uint32_t, uint32_t)>([&](uint32_t m, uint32_t a) {
                                     got.push_back("actions.queue " + Hex(m - self) + " " + Hex(a));
                                   })}});
  memory::Store32(self + 4, actions);
  // The goal objects get new tables as well, holding just the slot that receives hits.
  for (uint32_t g = 0; g < 2; ++g)
    memory::Store32(goalObject[g], Table({{2, S<void(uint32_t, uint32_t)>([&, g](uint32_t o, uint32_t r) {
                                            EXPECT_EQ(o, goalObject[g]);
                                            got.push_back("goal" + std::to_string(g) + ".hit " + Hex(r));
                                          })}}));
  // The value 3 is there to show that only 2 selects the second member and not every value above
  // 1.
  for (auto [byte, goal] : {std::pair{uint8_t(2), 1}, {uint8_t(1), 0}, {uint8_t(3), 0}}) {
    memory::Store8(self + 564, byte);
    got.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xD6F30, self, 0x5EC0DE);
    // The order matters as much as the receivers: the action member hears of the hit before the
    // goal does.
    EXPECT_EQ(got, (std::vector<std::string>{"actions.hit 4 5EC0DE", "goal" + std::to_string(goal) + ".hit 5EC0DE"}))
        << int(byte);
  }
  got.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xD6F55, self, 0xAC7);
  EXPECT_EQ(got, std::vector<std::string>{"actions.queue 4 AC7"});
  // the flag word ORs and reads back; clearing it also sets the first goal member again
  memory::Store32(self + 560, 0x10);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xD6F5D, self, 0x6);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6F6A, self)), 0x16u);
  // Set to 2 first, since a byte already at 1 could not show that clearing resets it.
  memory::Store8(self + 564, 2);
  Call<Thiscall, void(uint32_t)>(0xD6C61, self);
  EXPECT_EQ(memory::Load32(self + 560), 0u);
  EXPECT_EQ(memory::Load8(self + 564), 1);
}

// Follows an object through the first goal's handle and checks the aim for no lead, a positive
// lead, a motionless target and a negative lead.
TEST_F(ScriptedWalkerStepTest, AFollowedTargetIsAimedAtOrLedByItsMotion) {
  // Binds the first goal's handle to the target, which sends the step down its branch for followed
  // objects.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle[0], target);
  // The last row in numbers: q = 10 / -5 = -2, so y is 0 + -2 x -2 = 4 from the first motion, x is
  // 10 + -2 x -4 = 18 from the second, and z is 2 - 0.5 = 1.5.
  struct Case {
    double lead;
    math::Vec3f first, second;
    std::string aim;
  } cases[] = {
      {0.0, {1, 3, 9}, {5, 7, 9}, "10 0 2"},
      // q = 10 / 4: the second float of the first call and the first of the second call.
      {4.0, {1, 3, 9}, {5, 7, 9}, "22.5 7.5 2.625"},
      // Standing still, the aim point is still raised.
      {4.0, {0, 0, 0}, {0, 0, 0}, "10 0 2.625"},
      {-5.0, {2, -2, 0}, {-4, 6, 0}, "18 4 1.5"},
  };
  for (const Case& k : cases) {
    lead = k.lead;
    motions[0] = k.first;
    motions[1] = k.second;
    const MotionStep& s = Run();
    EXPECT_EQ(Matching("turn "), std::vector<std::string>{"turn " + Hex(object) + " " + k.aim}) << k.lead;
    // Exactly two questions when leading and none otherwise; caching the motion in one call would
    // fail here even if the numbers agreed.
    EXPECT_EQ(motionCalls, k.lead != 0.0 ? 2 : 0);
    // The same in each case, because the faked turn does not depend on the aim.
    EXPECT_EQ(s.turn, 0x100 + 0x80);
  }
}

// First both members have a goal, then only the second does. The second half also moves the aim
// from a fixed point to a followed object.
TEST_F(ScriptedWalkerStepTest, TheFirstGoalLeadsWhileItHasAGoal) {
  // The first goal without a target aims at its goal point.
  MotionStep& s = Run();
  EXPECT_EQ(Matching("turn "), std::vector<std::string>{"turn " + Hex(object) + " -3 -4 -5"});
  // The trailing number is the goal byte during the call. The second member still advances while
  // the first leads, but with permission 0.
  EXPECT_EQ(Matching("goal"), (std::vector<std::string>{"goal0.advance 1 1", "goal1.advance 0 2"}));
  EXPECT_EQ(s.turn, 0x180);
  // The byte was 2 while the second member advanced, so 1 here shows it was put back.
  EXPECT_EQ(memory::Load8(self + 564), 1);
  // Without a goal of its own the second goal member follows its target.
  hasGoal[0] = false;
  // The first goal's handle stays as it was; only the second can lead to the target.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle[1], target);
  Run();
  EXPECT_EQ(Matching("turn "), std::vector<std::string>{"turn " + Hex(object) + " 10 0 2"});
  // With the first goal idle the second now gets permission 1, though the first is still advanced
  // and comes first.
  EXPECT_EQ(Matching("goal"), (std::vector<std::string>{"goal0.advance 1 1", "goal1.advance 1 2"}));
  // Played once, on the action member and for the walking object, because the actions report
  // settled.
  EXPECT_EQ(Matching("actions.play"), std::vector<std::string>{"actions.play " + Hex(object) + " 1"});
  // The second goal led this step, and yet the first is current again at the end.
  EXPECT_EQ(memory::Load8(self + 564), 1);
}

// Construction and destruction of both controllers on storage full of a pattern, each member
// reached at its offset in the order of the layout (and the reverse), and the accessors.
class WalkerMembersTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PlantF32(0x1B47FC, 777.5f);  // the target point's "not set" value
    owner = MakeObject().address;
    // Each of these routines is replaced by a logger that writes its name, the member's offset
    // from self and the first word at self. That last word shows which table the controller had
    // when the member was handled.
    LogWordCalls(self, {{0x106A8C, "part"}, {0x1074C9, "goal"}, {0x107502, "~goal"}, {0x1043A1, "~params"},
                        {0x1040A3, "~part"}, {0x104900, "~actions"}},
                 {{0x558B5, "free"}});
    // Takes two words, so it has its own fake: the position is logged as an offset from the owner,
    // which shows that it came from there.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x106B98, [this](uint32_t at, uint32_t position) {
      Log("params +" + Hex(at - self) + " " + Hex(position - owner));
      return at;
    });
    // Logs the animated part's offset too, to prove that the actions are tied to the part of the
    // same controller.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x107026, [this](uint32_t at, uint32_t part) {
      Log("actions +" + Hex(at - self) + " +" + Hex(part - self));
      return at;
    });
  }
  // Each word holds 0xC7000000 plus its own offset, so an untouched word can be recognised and a
  // misplaced write shows where it landed.
  uint32_t Marked(uint32_t size) {
    self = Alloc(size);
    for (uint32_t i = 0; i < size; i += 4) memory::Store32(self + i, 0xC7000000u + i);
    calls.clear();
    return self;
  }
  uint32_t self = 0, owner = 0;
};

TEST_F(WalkerMembersTest, TheWalkerControllerBuildsItsMembersInLayoutOrder) {
  Marked(sizeof(WalkerController));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD773A, self, owner)), self);
  // The stack pointer is back at the top, so the routine removed its own argument as a this-call
  // must.
  EXPECT_EQ(c.esp, kStackTop);
  // The owner's position is its slot 1: this fixture's objects answer +56.
  EXPECT_EQ(calls, (std::vector<std::string>{"part +14 1C2A24", "params +140 38", "goal +168 1C2A24"}));
  // Reads the members back through the struct, which checks the layout along with the values.
  const WalkerController& w = memory::Ref<WalkerController>(self);
  EXPECT_EQ(w.vtable, kWalkerControllerVtable);
  EXPECT_EQ(w.anim.vtable, kAnimStateRecordVtable);
  // The record points at the part embedded in the same controller, 20 bytes in.
  EXPECT_EQ(w.anim.animatedPart, self + 20);
  EXPECT_EQ(w.target.vtable, kTargetPointVtable);
  EXPECT_EQ((std::vector<float>{w.target.point.x, w.target.point.y, w.target.point.z}),
            (std::vector<float>{777.5f, 777.5f, 777.5f}));
  EXPECT_EQ(w.flags, 0u);
  EXPECT_EQ(w.word356, 0xFFFFFFFFu);
}

// Runs the deleting destructor with flag 0 and 1, then the plain destructor; the member calls must
// be the same in all three.
TEST_F(WalkerMembersTest, TheWalkerControllerTearsDownInReverseAndFreesOnFlag) {
  for (uint32_t flags : {0u, 1u}) {
    Marked(sizeof(WalkerController));
    // If the controller's own table were not restored before the teardown, this word would appear
    // in the log lines instead of 1C2A24.
    memory::Store32(self, 0xC700AAAA);  // a derived table
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD77AD, self, flags)), self);
    std::vector<std::string> expected{"~goal +168 1C2A24", "~params +140 1C2A24", "~part +14 1C2A24"};
    // Freed last, after the members have been taken down.
    if (flags) expected.push_back("free +0 1C2A24");
    EXPECT_EQ(calls, expected);
    // These two members log no call, so their tables are the visible trace of their teardown. The
    // free is only a logger here, which leaves the storage readable.
    EXPECT_EQ(memory::Load32(self + 304), kTargetPointVtable);
    EXPECT_EQ(memory::Load32(self + 4), kAnimStateRecordVtable);
  }
  // The destructor alone, at its own entry.
  Marked(sizeof(WalkerController));
  Call<Thiscall, void(uint32_t)>(0xD6AA0, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~goal +168 1C2A24", "~params +140 1C2A24", "~part +14 1C2A24"}));
}

TEST_F(WalkerMembersTest, TheWalkerControllersAccessorsAndFlags) {
  Marked(sizeof(WalkerController));
  // Pairs each accessor's entry address with the offset it must add to self.
  struct Member {
    uint32_t entry, offset;
  } members[] = {{0xD6ADA, 20}, {0xD6ADE, 304}, {0xD6AE5, 320}};
  for (const Member& m : members)
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(m.entry, self)), self + m.offset) << std::hex << m.entry;
  memory::Store32(self + 352, 0x00F0);
  memory::Store32(self + 356, 0xBEEF);
  // 0xF0 combined with 0x301 gives 0x3F1: old bits stay and new ones join.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xD6AFB, self, 0x0301u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6B08, self)), 0x03F1u);
  // Adding flags leaves the neighbouring word at +356 alone; clearing, just below, sets it to 0.
  EXPECT_EQ(memory::Load32(self + 356), 0xBEEFu);
  Call<Thiscall, void(uint32_t)>(0xD6AEC, self);
  EXPECT_EQ(memory::Load32(self + 352), 0u);
  EXPECT_EQ(memory::Load32(self + 356), 0u);
  // The words before and after the cleared pair still hold their marks, 348 being 0x15C and 360
  // being 0x168, so exactly +352 and +356 were written.
  EXPECT_EQ(memory::Load32(self + 348), 0xC700015Cu);
  EXPECT_EQ(memory::Load32(self + 360), 0xC7000168u);
}

TEST_F(WalkerMembersTest, TheScriptedControllerBuildsAndTearsDownItsMembers) {
  Marked(sizeof(ScriptedWalkerController));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6B9F, self, owner)), self);
  // In decimal the offsets are 4, 60, 344, 436 and 528. The actions come before the part they
  // point to, and the parameters come last.
  EXPECT_EQ(calls, (std::vector<std::string>{"actions +4 +3C", "part +3C 1C2B18", "goal +158 1C2B18",
                                             "goal +1B4 1C2B18", "params +210 38"}));
  const ScriptedWalkerController& w = memory::Ref<ScriptedWalkerController>(self);
  EXPECT_EQ(w.vtable, kScriptedWalkerControllerVtable);
  EXPECT_EQ(w.flags, 0u);
  EXPECT_EQ(w.currentGoal, 1);
  // The parameters' accessor, checked while the built controller is still at hand.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD6C1F, self)), self + 528);
  for (uint32_t flags : {0u, 1u}) {
    Marked(sizeof(ScriptedWalkerController));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD807C, self, flags)), self);
    // The construction order reversed. Storage is marked again before each pass, so 1C2B18 in
    // these lines was written by the destructor itself.
    std::vector<std::string> expected{"~params +210 1C2B18", "~goal +1B4 1C2B18", "~goal +158 1C2B18",
                                      "~part +3C 1C2B18", "~actions +4 1C2B18"};
    if (flags) expected.push_back("free +0 1C2B18");
    EXPECT_EQ(calls, expected);
  }
  Marked(sizeof(ScriptedWalkerController));
  Call<Thiscall, void(uint32_t)>(0xD6C26, self);
  // The order was checked above through the deleting destructor; the plain one is held to the same
  // number of calls, with no free among them.
  EXPECT_EQ(calls.size(), 5u);
}

// The forwarded call goes, with its word, to slot 11 of the service the null object holds, and
// answers what that slot answers.
TEST_F(WalkerMembersTest, TheScriptedControllerForwardsToTheNullObjectsService) {
  // Needs no fields of its own beyond the table address in its first word.
  const uint32_t service = Alloc(8);
  std::vector<uint32_t> asked, forwarded;
  // Records receiver and argument in one list, so a call with the wrong service or a changed word
  // both show up.
  memory::Store32(service, SlotTable({{11, S<uint32_t(uint32_t, uint32_t)>([&](uint32_t s, uint32_t a) {
                                        forwarded.push_back(s);
                                        forwarded.push_back(a);
                                        return 0x5151u;
                                      })}}));
  // Takes the place of the lookup and notes which object it was asked about.
  Fake<Thiscall, uint32_t(uint32_t)>(0xE1B62, [&](uint32_t o) {
    asked.push_back(o);
    return service;
  });
  Marked(sizeof(ScriptedWalkerController));
  // The answer 0x5151 comes from the service stub, so getting it back proves the result is passed
  // through.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD6C0E, self, 0x2468u)), 0x5151u);
  EXPECT_EQ(c.esp, kStackTop);
  // One entry means one lookup, made on the null object's address and not on the controller.
  EXPECT_EQ(asked, std::vector<uint32_t>{0x44F340u});
  EXPECT_EQ(forwarded, (std::vector<uint32_t>{service, 0x2468u}));
}

}  // namespace
}  // namespace world
