/*
 * Drives the ball's guest routines through their entry addresses and checks them against a log of
 * what they call. The fixture plants stubs in the animated object's table and fakes the engine
 * routines, so construction, contacts, hits and frames leave ordered lines in calls. A test
 * normally builds a ball, clears that log, triggers one routine and compares the lines together
 * with the ball's counters and flags. The planted velocity, the list of known balls and the
 * current NpcType07 are shared by the fakes and the tests, so the order of setup matters.
 */
#include "title/characters/npc_type07_ball.h"

#include <algorithm>
#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/math/handles_and_floats.h"

namespace characters {
namespace {

using namespace characters_testing;
using math::Vec3f;

// %g drops trailing zeros, so {1.0f, 2.0f, 1.0f} becomes "(1 2 1)"; the expected log strings
// depend on that form.
std::string N7BallText(const Vec3f& v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%g %g %g)", v.x, v.y, v.z);
  return b;
}

// Balls built on the image's animated-object table, whose slots reach fakes: position,
// placement, motion, attachment.
class NpcType07BallTest : public CharactersTest {
 protected:
  // The base fixture has to be set up first, because the objects, stubs and fakes below are made
  // through it.
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // The stub compares against the motion member when it is called, not when it is made, so it
    // may refer to the object that is still being built here.
    motion = MakeObject({{8, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
                            EXPECT_EQ(m, motion);
                            Log("limit " + std::to_string(v));
                          })}});
    // attached is read at each call, so a test can turn the attachment on after the ball exists.
    // The handle behind slot 5 is allocated here and bound to an object later, by the frame test.
    attachment = MakeObject({{9, Stub<Thiscall, uint8_t(uint32_t)>([this](uint32_t a) {
                                EXPECT_EQ(a, attachment);
                                return attached;
                              })},
                             {5, Returns(holderHandle = Alloc(4))}});
    // Table entries are four bytes wide, so slot n is planted at 4 * n.
    PlantU32(world::kAnimatedObjectVtable + 4 * 1, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; }));
    // Placement is logged but the object is not moved; a test that depends on the position must
    // set it itself.
    PlantU32(world::kAnimatedObjectVtable + 4 * 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
               Log("place " + Hex(o) + " " + N7BallText(memory::Ref<Vec3f>(p)));
             }));
    // The ball's own table passes these slots on to the animated object's: they are asked of a ball.
    PlantU32(world::kAnimatedObjectVtable + 4 * 34, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t o) {
               EXPECT_TRUE(IsBall(o)) << Hex(o);
               return motion;
             }));
    PlantU32(world::kAnimatedObjectVtable + 4 * 37, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t o) {
               EXPECT_TRUE(IsBall(o)) << Hex(o);
               return attachment;
             }));
    // The tests spell this name "shieldpylon" and "SHIELDPYLON", which makes them require a match
    // that ignores case.
    PlantString(kShieldPylonTypeName, "ShieldPylon");
    boss = MakeObject({}, 2560);
    // Differs from the positions given to balls, so a field made at NpcType07 can be told from one
    // made at the ball.
    Game(boss).position = {7.0f, 8.0f, 9.0f};
    // The ball finds NpcType07 through this global word; storing 0 here later stands for a scene
    // without one.
    memory::Store32(CurrentNpcType07.kAddress, boss);
    Boss().phase = 2;
    // Stands in for the base constructor. It leaves its own table word and a low state mask of
    // 0x10, so the tests can see that the ball installs its own table afterwards and adds to the
    // mask instead of overwriting it: 0x10 turns into 0x4000010.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xFEC14, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t w) {
          Log("animated " + memory::ReadGuestCString(name, 32) + " " + N7BallText({x, y, z}) + " " + Hex(w));
          memory::Store32(o, 0x1C71EC);
          Game(o).position = {x, y, z};
          Game(o).stateMaskLow = 0x10;
          Game(o).stateMaskHigh = 0;
          memory::Store8(o + 328, 1);
          memory::Ref<world::WorldObject>(o).stageCount = 2;
          return o;
        });
    // Unlike the placement stub in slot 0, this one does move the object as well as logging.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t o, uint32_t p) {
      Log("position " + N7BallText(memory::Ref<Vec3f>(p)));
      Game(o).position = memory::Ref<Vec3f>(p);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, [this](uint32_t o, uint32_t a, uint32_t f) {
      EXPECT_TRUE(IsBall(o)) << Hex(o);
      Log("play " + memory::ReadGuestCString(a, 32) + " " + Hex(f));
    });
    Fake<Cdecl, bool(uint32_t)>(0x33C84, [this](uint32_t o) {
      EXPECT_TRUE(IsBall(o)) << Hex(o);
      Log("slot table");
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t load) {
      EXPECT_EQ(load, 1u);
      Log("item " + memory::ReadGuestCString(p, 32) + " " + memory::ReadGuestCString(i, 32));
      return 0x5150u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
      Log("sound " + Hex(s) + " " + std::to_string(v));
      return 33;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    // The size is logged before failNew is looked at, so a failed allocation still shows as "new
    // 352". A ball-sized block joins balls before its constructor runs, because the slot stubs
    // called during construction check IsBall.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      if (failNew) return 0u;
      made = AllocFilled(size);
      if (size == sizeof(NpcType07Ball)) balls.push_back(made);
      return made;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float)>(kNpcType07BallFieldConstructAt,
                                                            [this](uint32_t o, float x, float y, float z) {
                                                              Log("field " + N7BallText({x, y, z}));
                                                              return o;
                                                            });
    // This fake and the next share velocity: one hands it out and the other stores the new value,
    // so the effects of successive bounces add up as they would on a real motion.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103C39, [this](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = velocity;
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x103C4C, [this](uint32_t m, uint32_t owner, uint32_t v) {
      EXPECT_EQ(m, motion);
      velocity = memory::Ref<Vec3f>(v);
      Log("velocity " + N7BallText(velocity));
    });
  }
  NpcType07& Boss() { return memory::Ref<NpcType07>(boss); }
  NpcType07Ball& Ball(uint32_t b) { return memory::Ref<NpcType07Ball>(b); }
  // Runs the real constructor on a block filled with 0xEE, so a field the constructor fails to set
  // shows up as garbage instead of passing as zero. The address is recorded first, for the IsBall
  // checks made during construction.
  uint32_t Build(Vec3f at) {
    const uint32_t b = AllocFilled(sizeof(NpcType07Ball));
    memory::FillGuest(b, 0xEE, sizeof(NpcType07Ball));
    balls.push_back(b);
    Call<Thiscall, uint32_t(uint32_t, float, float, float)>(kNpcType07BallConstructAt, b, at.x, at.y, at.z);
    return b;
  }
  bool IsBall(uint32_t o) const { return std::find(balls.begin(), balls.end(), o) != balls.end(); }
  // Sets the flag directly instead of going through a frame update, and drops the construction log
  // so that a test sees only what it triggers.
  uint32_t PickedUp() {
    const uint32_t b = Build({1.0f, 2.0f, 3.0f});
    Ball(b).pickedUp = 1;
    calls.clear();
    return b;
  }
  // The tests pass 0x1 for a contact without an object, 0x2 for one with an object and 0x4 for the
  // floor; the flags can be combined, as in 0x7.
  void Contact(uint32_t b, uint32_t flags, uint32_t other) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType07BallOnContactAt, b, flags, other);
  }
  // The type name is reached through a pointer at offset 44, and the object has no slots of its
  // own.
  uint32_t Named(const char* name) {
    const uint32_t o = MakeObject({});
    memory::Store32(o + 44, AllocString(name));
    return o;
  }

  uint32_t boss = 0, motion = 0, attachment = 0, holderHandle = 0, made = 0;
  std::vector<uint32_t> balls;
  uint8_t attached = 0;
  bool failNew = false;
  // Three different magnitudes with mixed signs, so a swapped, halved or reversed component is
  // visible in the log.
  Vec3f velocity = {4.0f, -2.0f, -6.0f};
};

TEST_F(NpcType07BallTest, ANewBallRegistersItselfLiesOnTheFloorAndHoldsItsLoop) {
  // Starts nonzero so that the later check proves the constructor cleared it.
  Boss().ballField = 0x999;
  const uint32_t b = Build({1.0f, 2.0f, 3.0f});
  // Order counts here: the base is built first, then mask and speed limit, and the sound is held
  // only once its handle exists. The height is replaced, so (1 2 3) is put at (1 2 1).
  EXPECT_EQ(calls, (std::vector<std::string>{"animated npc07_ball (1 2 3) 0", "mask " + Hex(b) + " 4000010 2",
                                             "limit 2.000000", "position (1 2 1)", "play ball_spin 1001", "slot table",
                                             "item npc07_ball ball_roll", "sound 5150 1.000000", "hold 33"}));
  EXPECT_EQ(Boss().ball, b);
  EXPECT_EQ(Boss().ballField, 0u);
  EXPECT_EQ(memory::Load32(b), NpcType07BallVtable());
  EXPECT_EQ(Ball(b).base.drawModel, 0);
  EXPECT_EQ(Ball(b).pickedUp, 0);
  EXPECT_EQ(Ball(b).floorBounces + Ball(b).wallBounces, 0);
  EXPECT_EQ(Ball(b).thrownByBoss + Ball(b).replaced, 0);
  // 33 is what the sound fake returned; teardown must pass the same handle to the stop routine.
  EXPECT_EQ(Ball(b).loopSound, 33);
  // Without an NpcType07 nothing registers.
  memory::Store32(CurrentNpcType07.kAddress, 0);
  // Construction must still finish with no NpcType07, and the earlier registration must stay as it
  // was.
  const uint32_t b2 = Build({1.0f, 2.0f, 3.0f});
  EXPECT_EQ(Boss().ball, b);
  EXPECT_NE(b2, b);
  // Teardown stops the loop.
  calls.clear();
  Fake<Thiscall, void(uint32_t)>(0xFED07, [this](uint32_t o) { Log("animated gone " + Hex(o)); });
  Call<Thiscall, void(uint32_t)>(kNpcType07BallDestroyAt, b);
  // The loop is stopped before the base teardown runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 33", "animated gone " + Hex(b)}));
}

TEST_F(NpcType07BallTest, WhatTheBallPassesThrough) {
  const uint32_t b = Build({1.0f, 2.0f, 3.0f});
  const uint32_t pylon = Named("shieldpylon"), rock = Named("rock");
  // Expected answers by state: a lying ball ignores NpcType07 but not other objects, while a
  // picked-up one ignores ordinary objects yet still meets pylons. NpcType07 counts for a
  // picked-up ball unless thrownByBoss is set.
  const struct {
    uint8_t picked, thrown;
    uint32_t other;
    uint8_t ignores;
  } cases[] = {{0, 0, boss, 1}, {0, 0, rock, 0},  {0, 0, pylon, 0}, {1, 0, boss, 0},
               {1, 0, rock, 1}, {1, 0, pylon, 0}, {1, 1, boss, 1},  {0, 1, boss, 1}, {1, 1, pylon, 0}};
  for (const auto& k : cases) {
    Ball(b).pickedUp = k.picked;
    Ball(b).thrownByBoss = k.thrown;
    const uint8_t ignores = Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kNpcType07BallIgnoresContactAt, b, k.other);
    EXPECT_EQ(ignores, k.ignores)
        << int(k.picked) << int(k.thrown) << Hex(k.other);
  }
}

TEST_F(NpcType07BallTest, TheFifthBounceReplacesTheBallAtTheSpawnPoint) {
  const uint32_t b = PickedUp();
  const uint32_t pylon = Named("SHIELDPYLON"), rock = Named("rock");
  // Odd rounds strike with no object and even rounds strike a pylon; both must count as wall
  // bounces.
  for (int i = 1; i <= 4; ++i) {
    Contact(b, i % 2 ? 0x1 : 0x2, i % 2 ? 0 : pylon);
    EXPECT_EQ(Ball(b).wallBounces, i);
  }
  // Each bounce negates x and y and leaves z alone, so four of them give back 4 and the fifth
  // gives (-4 2 -6).
  EXPECT_EQ(velocity.x, 4.0f);  // reversed four times
  EXPECT_EQ(velocity.z, -6.0f);
  EXPECT_EQ(calls.size(), 4u);
  Contact(b, 0x2, rock);  // another object is no bounce
  EXPECT_EQ(Ball(b).wallBounces, 4);
  calls.clear();
  Contact(b, 0x1, 0);
  // Guards the iterator range below; the new ball's constructor logs more lines after these four.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
            (std::vector<std::string>{"velocity (-4 2 -6)", "retire " + Hex(b), "new 356",
                                      "animated npc07_ball (0 -12 1) 0"}));
  EXPECT_EQ(Ball(b).replaced, 1);
  // made is the latest allocation, so this shows that the replacement registered itself as the
  // current ball.
  EXPECT_EQ(Boss().ball, made);
  // A replaced ball builds nothing more.
  calls.clear();
  Contact(b, 0x1, 0);
  Contact(b, 0x4, 0);
  // Counts retirements only, because a replaced ball may still log a velocity change.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "retire " + Hex(b)), 0);
  // Nothing reacts before pick-up.
  const uint32_t lying = Build({1.0f, 2.0f, 3.0f});
  calls.clear();
  Contact(lying, 0x7, boss);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType07BallTest, TheFourthFloorContactMakesAFieldWhereTheBallLies) {
  const uint32_t b = PickedUp();
  Game(b).position = {3.0f, 4.0f, 5.0f};
  Contact(b, 0x4, 0);
  // (4 -2 -6) is halved to (2 -1 -3), then z is turned upwards to 3.
  EXPECT_EQ(N7BallText(velocity), "(2 -1 3)");  // halved, the vertical reversed
  Contact(b, 0x4, 0);
  Contact(b, 0x4, 0);
  EXPECT_EQ(Ball(b).floorBounces, 3);
  calls.clear();
  Contact(b, 0x4, 0);
  // The fourth contact logs no velocity: the ball is retired first, then the field is allocated
  // and built at the ball's position.
  EXPECT_EQ(calls, (std::vector<std::string>{"retire " + Hex(b), "new 352", "field (3 4 5)"}));
  EXPECT_EQ(Ball(b).replaced, 1);
  // Striking NpcType07 makes a field at its position; an allocation failure still retires.
  const uint32_t c2 = PickedUp();
  failNew = true;
  Contact(c2, 0x2, boss);
  // With no memory there is no field line, since the constructor must not run on a null block, yet
  // the ball is still marked replaced.
  EXPECT_EQ(calls, (std::vector<std::string>{"retire " + Hex(c2), "new 352"}));
  EXPECT_EQ(Ball(c2).replaced, 1);
  failNew = false;
  // A new ball is needed because the previous one is already marked replaced.
  const uint32_t c3 = PickedUp();
  Contact(c3, 0x2, boss);
  EXPECT_EQ(calls.back(), "field (7 8 9)");
}

TEST_F(NpcType07BallTest, AHitReplacesAPickedUpBallUnlessItIsItsOwn) {
  const uint32_t b = PickedUp();
  const uint32_t hit = Alloc(sizeof(math::HitRecord));
  // The source handle is prepared before the next call binds it to an object.
  Call<Thiscall, uint32_t(uint32_t)>(0x13C80, hit + offsetof(math::HitRecord, source));
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, hit + offsetof(math::HitRecord, source), b);
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType07BallOnHitAt, b, hit);
  // The hit's source is the ball itself, so nothing may happen.
  EXPECT_TRUE(calls.empty());
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, hit + offsetof(math::HitRecord, source), boss);
  Game(b).position = {3.0f, 4.0f, 5.0f};
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType07BallOnHitAt, b, hit);
  // The replacement is built where the ball was struck, not at the spawn point used after the
  // fifth bounce.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"retire " + Hex(b), "new 356", "animated npc07_ball (3 4 5) 0"}));
  Ball(b).pickedUp = 0;
  // Cleared as well, so that the missing pick-up is the only thing left to stop the reaction.
  Ball(b).replaced = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType07BallOnHitAt, b, hit);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType07BallTest, TheFrameBringsItBackPicksItUpAndRunsItsQueuedHits) {
  // Declared before the fakes, which capture it by reference and compare against the value that
  // Build assigns later.
  uint32_t b = 0;
  Fake<Thiscall, void(uint32_t)>(0xFED30, [&, this](uint32_t o) {
    EXPECT_EQ(o, b);
    Log("animated update");
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [&, this](uint32_t o, uint32_t step) {
    EXPECT_EQ(o, b);
    EXPECT_EQ(memory::Load32(step), b);
    Log("object frame");
    return 0;
  });
  b = Build({1.0f, 2.0f, 3.0f});
  auto update = [&] {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType07BallUpdateFrameAt, b);
  };
  // Only a ball past 40 on an axis comes back: -40.5 does, -40.0 exactly does not. Phase 3 or a
  // picked-up ball turns this off.
  const struct {
    Vec3f at;
    int32_t phase;
    uint8_t picked;
    bool back;
  } cases[] = {{{-40.5f, 0.0f, 1.0f}, 2, 0, true}, {{-40.0f, 0.0f, 1.0f}, 2, 0, false}, {{0.0f, 40.5f, 1.0f}, 2, 0, true},
               {{0.0f, -40.5f, 1.0f}, 2, 0, true}, {{0.0f, -40.5f, 1.0f}, 3, 0, false}, {{0.0f, -40.5f, 1.0f}, 2, 1, false}};
  for (const auto& k : cases) {
    Game(b).position = k.at;
    Boss().phase = k.phase;
    Ball(b).pickedUp = k.picked;
    update();
    std::vector<std::string> want = {"animated update", "object frame"};
    // The ball is put back before the base update, so that line goes to the front.
    if (k.back) want.insert(want.begin(), "place " + Hex(b) + " (0 -12 1)");
    EXPECT_EQ(calls, want) << N7BallText(k.at) << k.phase;
  }
  // Picked up by NpcType07.
  Ball(b).pickedUp = 0;
  attached = 1;
  // With attached set and the handle bound to NpcType07, the next frame sees it as the holder and
  // sets both flags.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, holderHandle, boss);
  update();
  EXPECT_EQ(Ball(b).pickedUp, 1);
  EXPECT_EQ(Ball(b).thrownByBoss, 1);
  // Queued hits: each is handed to its own hit reaction with the stage points.
  world::WorldObject& w = memory::Ref<world::WorldObject>(b);
  w.selfHits = 2;
  w.stage = 0;
  w.stagePoints = 25;
  std::vector<float> amounts;
  // A private copy of the table lets slot 29 be replaced for this ball alone, leaving the shared
  // table untouched.
  const uint32_t table = Alloc(4 * 48);
  memory::MoveInGuest(table, NpcType07BallVtable(), 4 * 48);
  memory::Store32(table + 4 * 29, Stub<Thiscall, void(uint32_t, uint32_t)>([&](uint32_t o, uint32_t r) {
                    EXPECT_EQ(o, b);
                    amounts.push_back(memory::LoadF32(r + offsetof(math::HitRecord, strength)));
                  }));
  memory::Store32(b, table);
  update();
  // Two queued hits at 25 stage points give two reactions of strength 25, and the queue is
  // emptied.
  EXPECT_EQ(amounts, (std::vector<float>{25.0f, 25.0f}));
  EXPECT_EQ(w.selfHits, 0);
  w.selfHits = 1;
  // The base fake set stageCount to 2, so stage 2 is the end and the count of amounts stays at
  // two.
  w.stage = 2;  // at the last stage nothing more is applied
  update();
  EXPECT_EQ(amounts.size(), 2u);
}

}  // namespace
}  // namespace characters
