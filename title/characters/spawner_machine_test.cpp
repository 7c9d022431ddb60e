/*
 * Drives the spawner machine's routines in guest memory and checks its timing, its effects and the
 * children it keeps. The fixture lays a machine out by hand at self and replaces the title
 * routines it calls with fakes, which check their arguments and record what they are handed as
 * strings in calls, emits and sprites. A test sets fields through S(), steps with Update() or
 * calls one routine by address, then compares the strings in order. Fixed draws from random and
 * objectFloats make the expected numbers repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/characters/npc_type01.h"
#include "title/characters/spawner_machine.h"
#include "title/characters/test_characters.h"

namespace characters::characters_testing {
namespace {

constexpr uint32_t kSpawnerTestWorldTable = 0x1C31BC;

// Prints up to six significant digits and keeps the sign of zero, so a velocity of minus zero
// comes out as -0, as the jet's expected strings have it.
std::string SpNum(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

class SpawnerMachineTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t part, uint32_t record, float rate) {
      EXPECT_EQ(part, self + 496);
      EXPECT_EQ(memory::Load32(record), self);
      EXPECT_EQ(memory::LoadF32(record + 8), 0.0f);
      EXPECT_EQ(rate, 1.0f);
    });
    // Every load gets a fresh number from 0x8000 up, with the pack and item names filed under it,
    // so the animation and sound fakes can turn a number back into text such as
    // spawner/spawner_idle.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(load, 1u);
      const uint32_t id = 0x8000 + uint32_t(items.size());
      items[id] = memory::ReadGuestCString(pack, 32) + "/" + memory::ReadGuestCString(item, 32);
      return id;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, self + 500);
          Log("anim " + items[clip] + " " + SpNum(blend) + " " + std::to_string(flags) + " @" +
              std::to_string(S().stateFrames));
          return 0u;
        });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] { return random; });
    // Draws run through objectFloats in turn and wrap at its end, so the list's order is the order
    // in which the machine asks. The count is not reset when a test swaps the list, and the list
    // must not be empty because its size is the divisor.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      return objectFloats[objectDraws++ % objectFloats.size()];
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.75f; });
    // The unit vector goes both back into v and to out, so a caller may read either. The length is
    // the divisor, so the input must not be zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(v) = memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.5f, 0.25f, 0.125f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t n, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = Node(n);
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t n, uint32_t a, uint32_t b) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(a) = Node(n);
      memory::Ref<math::Vec3f>(b) = {2.0f, 4.0f, -6.0f};
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float age) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(p), b = memory::Ref<math::Vec3f>(v);
      emits.push_back(Def(def) + " " + SpNum(a.x) + " " + SpNum(a.y) + " " + SpNum(a.z) + " " + SpNum(b.x) + " " +
                      SpNum(b.y) + " " + SpNum(b.z) + " " + SpNum(age));
    });
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, uint32_t r, uint32_t g,
                                                uint32_t b, uint32_t alpha, uint32_t tex, uint32_t u, uint32_t w) {
      sprites.push_back(SpNum(x) + " " + SpNum(y) + " " + SpNum(z) + " " + SpNum(a) + " " + SpNum(size) + " " +
                        std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," +
                        std::to_string(alpha) + " " + Hex(tex) + " " + std::to_string(u) + " " + std::to_string(w));
    });
    PlantU32(kSpawnerTestWorldTable + 4 * 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) {
               EXPECT_EQ(o, self);  // the spawner's own heading
               return uint16_t(0xC123);
             }));
    SpawnerGlowSprite = 0x6101;
    SpawnerSparkSprite = 0x6102;
    // The constructor does not run here, so the tables and settings the routines read are stored
    // by hand. Fields left out, such as alive, children and jetLength, have to read zero for the
    // tests that start from them.
    self = Alloc(936);
    S().base.base.vtable = SpawnerMachineVtable();
    S().base.base.position = {100.0f, 200.0f, 10.0f};
    memory::Store32(self + 488, 0x1C79B8);  // the holder's table
    S().sparkSegmentFrames = 20.0f;
    S().countdownSeconds = 2.5f;
    S().maxAlive = 2;
    S().waiting = 1;
    S().effectsOn = 0;
    // These two are globals rather than fields of the machine, so a value left by one test would
    // grow or shrink the jet in the next.
    SpawnerJetGrow = 0;
    SpawnerJetFade = 0;
  }
  // The three axes differ, so a swapped axis shows in the results, and neighbouring nodes are
  // always (1, 2, 3) apart, which makes the sparks' steps easy to work out.
  static math::Vec3f Node(int32_t n) { return {float(n), float(2 * n), float(3 * n)}; }
  static std::string Def(uint32_t def) {
    // The templates the title builds for the machine, by the routine that emits each.
    if (def == 0x456AE0) return "sparkle";
    if (def == 0x456B38) return "spark";
    if (def == 0x456A30) return "jet1";
    if (def == 0x456A88) return "jet2";
    if (def == 0x456B90) return "nozzle";
    return Hex(def);
  }
  SpawnerMachine& S() { return memory::Ref<SpawnerMachine>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(kSpawnerUpdateFrameAt, self); }
  uint32_t Child() {
    const uint32_t o = MakeObject({}, 128);
    Game(o).flags70 = 0x87;
    return o;
  }
  void Adopt(uint32_t child) { Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, self + 304, self + 32, child); }
  // Walks the links by the next pointer at +0 and reads the child at +12. An index past the end
  // gives 0, the same as an empty list.
  uint32_t ChildAt(uint32_t i) {
    uint32_t n = S().children;
    for (; i > 0 && n != 0; --i) n = memory::Load32(n);
    return n == 0 ? 0 : memory::Load32(n + 12);
  }

  uint32_t self = 0;
  uint32_t random = 1;
  std::vector<double> objectFloats = {0.5};
  size_t objectDraws = 0;
  std::map<uint32_t, std::string> items;
  std::vector<std::string> emits, sprites;
};

TEST_F(SpawnerMachineTest, CountsDownOpensAtFiftySpawnsAfter120AndClosesAt250) {
  // The countdown: 2.5 s at 60 a second.
  for (int i = 0; i < 149; ++i) Update();
  // 2.5 x 60 = 150, so 149 updates must leave the state alone and the 150th ends the countdown.
  EXPECT_EQ(S().state, 0);
  Update();
  EXPECT_EQ(S().state, 2);
  EXPECT_EQ(S().stateFrames, 0);
  std::vector<std::string> hook;
  const uint32_t child = Child();
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [&](uint32_t type, float x, float y, float z, int32_t heading, uint32_t extra) {
        hook.push_back(memory::ReadGuestCString(type, 32) + " " + SpNum(x) + " " + SpNum(y) + " " + SpNum(z) + " " +
                       Hex(uint32_t(heading)) + " " + std::to_string(extra));
        return child;
      });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float, float, float v) {
    Log("sound " + items[s] + " " + SpNum(x) + " " + SpNum(v));
    return 5;
  });
  Fake<Cdecl, void(uint32_t, float)>(0x35653, [this](uint32_t o, float v) { Log("component " + Hex(o) + " " + SpNum(v)); });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x10F20C, [this](uint32_t o, uint32_t name) {
    Log("script " + Hex(o) + " " + memory::ReadGuestCString(name, 32));
  });
  Update();  // waiting: room for a child, the opening starts
  EXPECT_EQ(S().opening, 1);
  EXPECT_EQ(S().waiting, 0);
  EXPECT_EQ(S().sparkSegmentFrames, kSpawnerOpeningSparkTime());
  // Drops what the earlier updates logged, so that the next comparison holds the opening's two
  // animations and nothing else.
  calls.clear();
  for (int i = 0; i < 120; ++i) Update();
  EXPECT_EQ(S().spawning, 1);
  EXPECT_EQ(S().opening, 0);
  EXPECT_EQ(SpawnerJetGrow.Get(), 0);
  // The jet starts with the opening animation at frame 50 and gains one a frame until 120: 120 -
  // 50 = 70.
  EXPECT_EQ(S().jetLength, 70);
  EXPECT_EQ(calls, (std::vector<std::string>{"anim spawner/spawner_opening 0.3 4 @50", "anim spawner/spawner_opened 0 3 @120"}));
  EXPECT_TRUE(hook.empty());
  calls.clear();
  Update();  // the frame after 120: the child
  const std::string c = Hex(child);
  // The heading is the machine's own plus 0x3FFF, passed on without wrapping to 16 bits: 0xC123 +
  // 0x3FFF = 0x10122. The position is the machine's own.
  EXPECT_EQ(hook, (std::vector<std::string>{"spawnling 100 200 10 10122 0"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + c + " 0 810", "sound spawner/spawner_spawn 100 1",
                                             "component " + c + " 1", "script " + c + " spawnling_enter",
                                             "mask " + c + " 200000 810"}));
  // From 0x87, bits 0x80 and 0x04 are cleared and 0x40 is set: 0x87 - 0x84 = 0x03, and with 0x40
  // that is 0x43. The starting value has both cleared bits set, so leaving either alone would
  // show.
  EXPECT_EQ(Game(child).flags70, 0x43);
  EXPECT_EQ(ChildAt(0), child);
  EXPECT_EQ(memory::Load32(S().children + 8), Game(self).referrers);
  EXPECT_EQ(S().alive, 1);
  EXPECT_EQ(S().spawned, 1);
  EXPECT_EQ(S().state, 1);
  EXPECT_EQ(S().waiting, 1);
  EXPECT_EQ(S().sparkSegmentFrames, kSpawnerIdleSparkTime());
  // The closing: the jet shrinks from frame 180 and is gone at 250, back to the countdown.
  calls.clear();
  for (int i = 0; i < 180; ++i) Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"anim spawner/spawner_closing 0.3 4 @180"}));
  // The shrinking already counts on frame 180 itself, 70 - 1 = 69. Another 69 updates reach 0 at
  // frame 249, and the state changes one update later, at 250.
  EXPECT_EQ(S().jetLength, 69);
  EXPECT_EQ(SpawnerJetFade.Get(), 1);
  for (int i = 0; i < 69; ++i) Update();
  EXPECT_EQ(S().jetLength, 0);
  EXPECT_EQ(S().state, 1);
  Update();
  EXPECT_EQ(calls.back(), "anim spawner/spawner_idle 0 3 @250");
  EXPECT_EQ(S().state, 0);
  EXPECT_EQ(S().stateFrames, 0);
  EXPECT_EQ(S().jetLength, 0);
  EXPECT_EQ(SpawnerJetFade.Get(), 0);
}

TEST_F(SpawnerMachineTest, AMissingChildStillClosesAndAnotherMachinesOpeningGrowsTheJet) {
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [](uint32_t, float, float, float, int32_t, uint32_t) { return 0u; });
  // Starts on the frame that creates the child, skipping the opening. With the factory returning
  // 0, the machine must still move on to closing and wait again, but count nothing as alive or
  // spawned.
  S().state = 2;
  S().waiting = 0;
  S().spawning = 1;
  Update();
  EXPECT_EQ(S().state, 1);
  EXPECT_EQ(S().alive, 0);
  EXPECT_EQ(S().spawned, 0);
  EXPECT_EQ(S().waiting, 1);
  S().state = 2;
  S().waiting = 0;
  S().opening = 1;
  // Frame 10 is well before 50, where this machine would start its own jet, so the growth to 1 can
  // come only from the shared global. The fade below is checked the same way, at frame 10 instead
  // of 180.
  S().stateFrames = 10;
  SpawnerJetGrow = 1;
  Update();
  EXPECT_EQ(S().jetLength, 1);
  S().state = 1;
  S().stateFrames = 10;
  SpawnerJetFade = 1;
  Update();
  EXPECT_EQ(S().jetLength, 0);
}

TEST_F(SpawnerMachineTest, TwoLiveChildrenKeepItWaitingUntilOneIsDefeated) {
  const uint32_t first = Child(), second = Child();
  Adopt(first);
  Adopt(second);
  // Adopt only links the children, so the count is set by hand to match. Two alive equals
  // maxAlive, which leaves no room and holds the machine in its waiting state.
  S().alive = 2;
  S().state = 2;
  std::vector<std::string> released;
  Fake<Cdecl, bool(uint32_t, uint8_t)>(0x34C26, [&](uint32_t o, uint8_t mode) {
    released.push_back(Hex(o) + " " + std::to_string(mode));
    return true;
  });
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(S().waiting, 1);
  EXPECT_EQ(S().opening, 0);
  Game(first).stateMaskLow = 0x800000;
  // A single update both releases the defeated child and starts the opening, so the children have
  // to be tidied before the machine checks for room. In the other order the opening would come a
  // frame later.
  Update();
  EXPECT_EQ(released, (std::vector<std::string>{Hex(first) + " 0"}));
  EXPECT_EQ(S().alive, 1);
  EXPECT_EQ(ChildAt(0), second);
  EXPECT_EQ(ChildAt(1), 0u);
  EXPECT_EQ(S().opening, 1);
  EXPECT_EQ(S().waiting, 0);
  EXPECT_EQ(S().stateFrames, 0);

  // Defeated, the machine stops its effects and tidies its children once a second.
  Game(second).stateMaskLow = 0x800000;
  Game(self).stateMaskLow = 0x800000;
  S().effectsOn = 1;
  bool tick = false;
  Fake<Cdecl, bool(float)>(0x10EBC7, [&](float s) {
    EXPECT_EQ(s, 1.0f);
    return tick;
  });
  // The timer says no on this frame, so the second child, though defeated, is still counted. It
  // goes on the next update, when tick is true.
  Update();
  EXPECT_EQ(S().state, 3);
  EXPECT_EQ(S().effectsOn, 0);
  EXPECT_EQ(S().alive, 1);
  tick = true;
  Update();
  EXPECT_EQ(S().alive, 0);
  EXPECT_EQ(S().children, 0u);
  // effectsOn was 1 going into the defeated frame, so empty lists show that the effects were
  // switched off before anything was emitted.
  EXPECT_TRUE(emits.empty() && sprites.empty());
}

TEST_F(SpawnerMachineTest, ConstructionStartsTheLightsOutOfStepAndTheSparksOnTheirLoops) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0xDA58E, [this](uint32_t o, uint32_t name, float x, float, float, uint32_t props) {
        Log("world object " + Hex(name) + " " + SpNum(x) + " " + Hex(props));
        memory::Store32(o, 0x1C31BC);
        return o;
      });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list 10" + std::string(o == self ? "" : " of " + Hex(o))); });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t m, uint32_t owner) {
    Log("holder +" + std::to_string(m - self) + " " + Hex(owner - self));
    memory::Store32(m, 0x1C79B8);
    return m;
  });
  objectFloats = {0.25, 0.5, 0.75, 0.125};
  // Fills all but the first word of the 936 bytes with a pattern, so a field that reads zero below
  // was written by the constructor and not just left over from a fresh block.
  memory::FillGuest(self + 4, 0xCD, 932);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(kSpawnerConstructAt, self, 0x1C461C, 7.0f,
                                                                             8.0f, 9.0f, 0x5150);
  EXPECT_EQ(calls, (std::vector<std::string>{"world object 1C461C 7 5150", "holder +488 0", "list 10",
                                             "anim spawner/spawner_idle 0.3 1 @0"}));
  // The world object's constructor stores its own table first, so this holds only if the machine's
  // table is stored after that call.
  EXPECT_EQ(S().base.base.vtable, SpawnerMachineVtable());
  EXPECT_EQ(S().countdownSeconds, kSpawnerCountdownLength());
  EXPECT_EQ(S().waiting + S().effectsOn, 2);
  // Joined by or, the fields give 0 only if every one of them is 0.
  EXPECT_EQ(S().opening | S().spawning | S().nozzlesOn, 0);
  EXPECT_EQ(S().state | S().stateFrames | S().alive | S().spawned | S().jetLength, 0);
  EXPECT_EQ(S().maxAlive, 2);
  EXPECT_EQ(S().children, 0u);
  EXPECT_EQ(memory::Load32(self + 440), 0u);
  // (1 + 0.25) x 40, then 10 + 0.5 x 40, 20 + 0.75 x 40, 30 + 0.125 x 40.
  EXPECT_EQ(S().lightPulse[0], 50.0f);
  EXPECT_EQ(S().lightPulse[1], 30.0f);
  EXPECT_EQ(S().lightPulse[2], 50.0f);
  EXPECT_EQ(S().lightPulse[3], 35.0f);
  for (int32_t k = 0; k < 3; ++k) {
    const SparkMover& s = S().sparks[k];
    // Each spark has a loop of eight nodes: 0 to 7, 8 to 15 and 16 to 23. It starts on the first
    // and heads for the second, so for k = 1 the y values are 2 x 8 = 16 and 2 x 9 = 18.
    EXPECT_EQ(s.firstNode, 8 * k);
    EXPECT_EQ(s.targetNode, 8 * k + 1);
    EXPECT_EQ(s.position.y, float(16 * k));
    EXPECT_EQ(s.target.y, float(16 * k + 2));
    // One node's step in 20 frames.
    EXPECT_FLOAT_EQ(s.step.x, 0.05f);
    EXPECT_FLOAT_EQ(s.step.z, 0.15f);
  }
}

TEST_F(SpawnerMachineTest, SparksRunRoundTheirLoopAndLeaveASpriteAndAParticle) {
  SparkMover& s = S().sparks[1];
  s.firstNode = 8;
  s.targetNode = 15;
  s.target = Node(15);
  s.position = {14.5f, 29.5f, 44.5f};
  s.step = {0.25f, 0.25f, 0.25f};
  // The fields run target, position, step, target node, first node. This spark moves from 0 to 1
  // on each axis, still far from node 3 at (3, 6, 9), while spark 2 has no step at all and starts
  // within half a unit of its target.
  S().sparks[0] = {Node(3), {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 3, 0};
  S().sparks[2] = {Node(20), {19.5f, 39.5f, 59.5f}, {0.0f, 0.0f, 0.0f}, 20, 16};
  S().sparkSegmentFrames = 4.0f;
  Call<Thiscall, void(uint32_t)>(0x139E01, self);  // MoveSparks
  // Spark 1 arrives at node 15, the last of its loop: it starts again from node 8 towards 9.
  EXPECT_EQ(s.targetNode, 9);
  EXPECT_EQ(s.position.x, 8.0f);
  EXPECT_EQ(s.target.x, 9.0f);
  // From node 8 to 9 y goes from 16 to 18, and over the 4 frames of a segment that is 0.5 a frame.
  EXPECT_FLOAT_EQ(s.step.y, 0.5f);
  // Spark 2 arrives at node 20 and goes on to 21; spark 0 is still on its way.
  EXPECT_EQ(S().sparks[2].targetNode, 21);
  // Passing a node inside the loop changes the target but does not snap the position, unlike the
  // jump back to node 8 when a loop starts over.
  EXPECT_EQ(S().sparks[2].position.x, 19.5f);
  EXPECT_EQ(S().sparks[2].target.x, 21.0f);
  EXPECT_EQ(S().sparks[0].targetNode, 3);
  EXPECT_EQ(sprites, (std::vector<std::string>{"1 1 1 0 6 255,255,255,200 6102 0 2", "8 16 24 0 6 255,255,255,200 6102 0 2",
                                               "19.5 39.5 59.5 0 6 255,255,255,200 6102 0 2"}));
  EXPECT_EQ(emits, (std::vector<std::string>{"spark 1 1 1 0 0 0 0", "spark 8 16 24 0 0 0 0", "spark 19.5 39.5 59.5 0 0 0 0"}));
}

// Other tests call these routines by bare address, so this ties the addresses to the names they
// are registered under.
TEST_F(SpawnerMachineTest, TheJetNamesTwoTemplatesAndTheSparksOne) {
  EXPECT_STREQ(dispatch::FunctionName(0x139B32), "SpawnerMachine::EmitJet");
  EXPECT_STREQ(dispatch::FunctionName(0x139E01), "SpawnerMachine::MoveSparks");
  EXPECT_STREQ(dispatch::FunctionName(0x139FC9), "SpawnerMachine::EmitNozzles");
}

// The sparks' tolerance is the one float the sparks' routine compares x, y and z with, whether the
// routine reads another float of the image before it (a factor it multiplies) or not; a routine that
// compares with two floats tells neither, and the tolerance stands in.
TEST_F(SpawnerMachineTest, TheSparkToleranceIsTheOneFloatTheSparksCompare) {
  constexpr uint32_t kData = 0x04100000;  // read-only data of a synthetic image
  PlantF32(kData, 2.5f);
  PlantF32(kData + 4, 7.0f);
  PlantF32(kData + 8, 3.25f);
  auto shape = [&](bool otherRead, bool secondCompared) {
    std::vector<uint8_t> code;
    auto word = [&](uint32_t v) {
      // Low byte first, as the guest reads it: 0x04100004 is stored as 04, 00, 10, 04.
      for (int i = 0; i < 4; ++i) code.push_back(uint8_t(v >> (8 * i)));
    };
    if (otherRead) {
      code.insert(code.end(), {0xD9, 0x05}), word(kData + 4);  // fld [factor]
      code.insert(code.end(), {0xD8, 0x4E, 0x30, 0xD9, 0x5E, 0x30});  // fmul [esi+0x30]; fstp [esi+0x30]
    }
    // One block for each axis, each comparing against a float at a fixed address. With
    // secondCompared the last axis alone uses the float at kData + 8, which is enough to make the
    // tolerance ambiguous.
    for (int i = 0; i < 3; ++i) {
      code.insert(code.end(), {0xD9, 0x46, uint8_t(4 * i), 0xD8, 0x66, uint8_t(12 + 4 * i), 0xD9, 0xE1});
      code.insert(code.end(), {0xD8, 0x1D}), word(secondCompared && i == 2 ? kData + 8 : kData);  // fcomp [tolerance]
      code.insert(code.end(), {0xDF, 0xE0});
    }
    code.push_back(0xC3);
    return code;
  };
  guest::ImageLayout image;
  image.sections = {{0x11000, dispatch::kCodeEnd, false, true}, {kData, kData + 0x1000, false, false}};
  image.codeBegin = dispatch::kCodeBegin;
  image.codeEnd = dispatch::kCodeEnd;
  struct Case {
    bool otherRead, secondCompared;
    float expected;
  };
  // The 7.0 that is only multiplied must not be taken for the tolerance in the second case. In the
  // third, 2.5 and 3.25 are both compared, so neither is chosen and the value is 1.0.
  for (const Case& k : {Case{false, false, 2.5f}, Case{true, false, 2.5f}, Case{true, true, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << "other read " << k.otherRead << ", second compared " << k.secondCompared);
    guest::WriteUnlocatedData();
    PlantBytes(0x139E01, shape(k.otherRead, k.secondCompared));
    guest::ResolveGameData(image, {});
    EXPECT_EQ(kSpawnerSparkTolerance(), k.expected);
  }
  guest::WriteUnlocatedData();
}

TEST_F(SpawnerMachineTest, TheJetIsARowOfPointsBackAlongNodeEightsSide) {
  Game(self).position = {0.0f, 0.0f, 5.0f};
  // The heights of 99 and -99 leave no trace in the expected points, so both directions are taken
  // in the plane and the jet's height comes from the machine's position.
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [](uint32_t, int32_t n, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = n == 0 ? math::Vec3f{0.0f, 3.0f, 99.0f} : math::Vec3f{4.0f, 0.0f, -99.0f};
  });
  S().jetLength = 0;
  Call<Thiscall, void(uint32_t)>(0x139B32, self);  // EmitJet
  // The length is signed, and a negative one must give no points, just as zero does.
  S().jetLength = -3;
  Call<Thiscall, void(uint32_t)>(0x139B32, self);
  EXPECT_TRUE(emits.empty());
  // One draw serves both templates of a point: 0.5 gives the speed 1.5 and 0.25 gives 0.75, while
  // jet2 differs from jet1 by its upward 15.
  objectFloats = {0.5, 0.25};
  S().jetLength = 2;
  Call<Thiscall, void(uint32_t)>(0x139B32, self);
  // away = (0, -1, 0), along = (1, 0, 0): the start is (20, -20, 5 + 15), stepping back by 5.
  EXPECT_EQ(emits, (std::vector<std::string>{"jet1 20 -20 20 -0 -1.5 0 0", "jet2 20 -20 20 -0 -1.5 15 0",
                                             "jet1 15 -20 20 -0 -0.75 0 0", "jet2 15 -20 20 -0 -0.75 15 0"}));
}

TEST_F(SpawnerMachineTest, EffectsRunAtTheirChancesAndTheLightsPulseOnlyWhenDrawn) {
  S().effectsOn = 1;
  S().jetLength = 1;
  S().nozzlesOn = 1;
  // None of the states 0 to 3 that the other tests reach, so the effects are looked at apart from
  // the countdown, opening and closing.
  S().state = 7;
  for (SparkMover& s : S().sparks) s.target = {1000.0f, 0.0f, 0.0f};
  const float before[4] = {50.0f, 8.0f, 8.5f, 40.0f};
  for (uint32_t k = 0; k < 4; ++k) S().lightPulse[k] = before[k];
  struct Case {
    uint32_t random;
    bool jet, nozzles;
  };
  // The values sit on both sides of each limit: the jet needs a draw below 150 and the nozzles one
  // below 160. 159 comes last so that the final emit, checked after the loop, is a nozzle's.
  for (const Case& k : {Case{149, true, true}, Case{150, false, true}, Case{160, false, false}, Case{159, false, true}}) {
    SCOPED_TRACE(k.random);
    random = k.random;
    emits.clear();
    Update();
    int sparkles = 0, jets = 0, nozzles = 0;
    for (const auto& e : emits) {
      sparkles += e.rfind("sparkle ", 0) == 0;
      jets += e.rfind("jet1 ", 0) == 0;
      nozzles += e.rfind("nozzle ", 0) == 0;
    }
    EXPECT_EQ(sparkles, kSpawnerSparkleCount());
    EXPECT_EQ(jets, k.jet ? 1 : 0);
    EXPECT_EQ(nozzles, k.nozzles ? 2 : 0);
  }
  // A sparkle: the speed 0.5 x 4 along the normalised (0.5, 0.5, 0.5) spread by 10 from the
  // machine; its velocity the unit-sphere point lifted by the machine's draw. The nozzles emit
  // from nodes 30 and 31 along their directions halved.
  EXPECT_EQ(emits[0], "sparkle 111.547 211.547 21.547 0.5 0.25 0.625 0");
  EXPECT_EQ(emits.back(), "nozzle 31 62 93 1 2 -3 0");
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(S().lightPulse[k], before[k]);

  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
    EXPECT_EQ(o, self);
    EXPECT_EQ(m, self + 440);
  });
  const uint32_t render = MakeObject({{1, Returns(0x6601)}, {3, Returns(0x6603)}});
  // The two halves differ so that a swap would show: the low word D must reach the draw call
  // before the high word C.
  SetSlot(render, 5, Stub<Thiscall, uint64_t(uint32_t)>([render](uint32_t me) {
            EXPECT_EQ(me, render);
            return 0x0000000C0000000Dull;
          }));
  PlantU32(kSpawnerTestWorldTable + 4 * 38, Returns(render, self));
  std::vector<std::string> drawn;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float, float, uint32_t mode, uint32_t matrix, uint32_t pose,
                   uint32_t lo, uint32_t hi) {
        drawn.push_back(Hex(model) + " " + Hex(second) + " " + SpNum(x) + " " + std::to_string(mode) + " " +
                        Hex(matrix - self) + " " + Hex(pose - self) + " " + Hex(lo) + " " + Hex(hi));
        return 0u;
      });
  sprites.clear();
  Call<Thiscall, void(uint32_t)>(kSpawnerDrawAt, self);
  EXPECT_EQ(drawn, (std::vector<std::string>{"6601 6603 100 0 1B8 1F4 D C"}));
  // Each light steps down by 2 until it reaches the floor of 8, then jumps back to 40.
  EXPECT_EQ(S().lightPulse[0], 48.0f);
  EXPECT_EQ(S().lightPulse[1], 40.0f);
  // The floor is tested before the step, so 8.5 still goes down to 6.5, while a light at exactly 8
  // jumps to 40.
  EXPECT_EQ(S().lightPulse[2], 6.5f);
  EXPECT_EQ(S().lightPulse[3], 38.0f);
  // Four lights on nodes 24 to 27 with two sprites each. The glow takes its size from the stepped
  // pulse, 48 for the first, while the second sprite stays at 40 even for the last light, whose
  // pulse is 38.
  ASSERT_EQ(sprites.size(), 8u);
  // Node 24's two points added: (24 + 2, 48 + 4, 72 - 6).
  EXPECT_EQ(sprites[0], "26 52 66 0 48 255,0,0,146 6101 0 2");
  EXPECT_EQ(sprites[1], "26 52 66 0 40 239,250,81,146 6102 0 2");
  EXPECT_EQ(sprites[7], "29 58 75 0 40 239,250,81,146 6102 0 2");
}

TEST_F(SpawnerMachineTest, HitsGoToTheLivingObjectStepAndTeardownReleasesTheChildren) {
  std::vector<std::string> order;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [&](uint32_t o, uint32_t r) {
    order.push_back("living " + Hex(o - self) + " " + Hex(r));
  });
  Call<Thiscall, void(uint32_t, uint32_t)>(memory::Load32(S().base.base.vtable + 4 * 29), self, 0x7070);
  const uint32_t child = Child();
  Adopt(child);
  Fake<Thiscall, void(uint32_t)>(0x105094, [&](uint32_t m) { order.push_back("holder +" + std::to_string(m - self)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t h) {
    order.push_back("links +" + std::to_string(h - self));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t)>(0xD9E96, [&](uint32_t o) { order.push_back("world object +" + std::to_string(o - self)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { order.push_back("free +" + std::to_string(o - self)); });
  // Flag 1 asks for the memory to be freed as well. The free must come last, since the holder, the
  // links and the world object all lie inside the block.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(S().base.base.vtable + 4 * 20), self, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"living 0 7070", "holder +488", "links +304", "world object +0", "free +0"}));
}

}  // namespace
}  // namespace characters::characters_testing
