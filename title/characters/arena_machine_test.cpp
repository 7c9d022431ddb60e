/*
 * Drives a machine laid out in guest memory through its entry points while the engine functions
 * around it are replaced by fakes at their guest addresses. The fakes append text to a shared call
 * log, so a test can compare arguments and order together; frequent events such as radius changes,
 * animation advances, lines and trail points go to their own members so that the log stays short.
 * One fixture prepares a zeroed object, a partner and a view, and a derived one adds the drawing
 * fakes. Tests set fields, call an entry such as Activate, Update or Draw, and check log and
 * fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/characters/arena_machine.h"
#include "title/characters/npc_type08.h"
#include "title/characters/test_characters.h"
#include "title/state/session.h"

namespace characters::characters_testing {
namespace {

constexpr uint32_t kMachineBaseTable = 0x1B9F3C;
constexpr uint32_t kMachineViewPointer = 0x2C2FA4;
// Also serves as a key of the fixture's targets map: a handle is resolved by its own address, so
// an entry under this address decides which object the machine sees as the last created one.
constexpr uint32_t kMachineLastCreated = 0x453A68;

// %g keeps six significant digits and drops trailing zeros, so 11.0f becomes "11" and a float
// close to -126.2 becomes "-126.2". The expected strings depend on that rounding.
std::string MachNum(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

class ArenaMachineTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // The argument is the address of the handle, not its value. An address missing from targets
    // resolves to the null object, so a test without a last created character needs no set-up for
    // it.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      const auto it = targets.find(h);
      return it == targets.end() ? core::kNullGameObject : it->second;
    });
    Fake<Thiscall, uint16_t(uint32_t)>(0x17961, [this](uint32_t view) {
      EXPECT_EQ(view, this->view);
      return uint16_t(shot);
    });
    // The id is built from the map's size before the insertion and returned from the size after
    // it, hence the -1. SetUp puts one entry in the map, so the first lookup is stored under
    // 0x8001 and returns 0x8001. Later fakes turn the id back into its "pack/item" name for the
    // log.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      const std::string n = memory::ReadGuestCString(pack, 64) + "/" + memory::ReadGuestCString(item, 64);
      items[0x8000 + uint32_t(items.size())] = n;
      EXPECT_EQ(load, 1u);
      return 0x8000 + uint32_t(items.size()) - 1;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          // The player lies 12 bytes into the model holder, at +184 of the machine; the drawing
          // test expects the same address as the pose (B8).
          EXPECT_EQ(player, self + 172 + 8 + 4);
          Log("anim " + items[clip] + " " + MachNum(blend) + " " + std::to_string(flags));
          return 0u;
        });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          Log("play " + items[item] + " " + MachNum(x) + " " + MachNum(y) + " " + MachNum(z) + " " + MachNum(volume));
          return soundHandle;
        });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    // Counted instead of logged, because it runs on every update and would bury the sparser calls.
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t part, uint32_t record, float rate) {
      EXPECT_EQ(part, self + 180);
      EXPECT_EQ(memory::Load32(record), self);
      EXPECT_EQ(rate, 1.0f);
      ++advances;
    });
    // The radius setter is a virtual slot, so it is replaced in the base class's table and not at
    // a function address. The stub records the value and leaves the object untouched.
    memory::Store32(kMachineBaseTable + 4 * core::kSlotSetRadius,
                    Stub<Thiscall, void(uint32_t, float)>([this](uint32_t o, float r) {
                      EXPECT_EQ(o, self);
                      radii.push_back(r);
                    }));
    // The first vector encodes the node number, so node 8 gives (81, 82, 83) and a logged
    // coordinate shows which node it came from. The second is the same for every node and has
    // length 5, which normalises to the round values (0.6, -0.8, 0).
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t n, uint32_t a, uint32_t b) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(a) = {float(10 * n + 1), float(10 * n + 2), float(10 * n + 3)};
      memory::Ref<math::Vec3f>(b) = {3.0f, -4.0f, 0.0f};
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float age) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(p), b = memory::Ref<math::Vec3f>(v);
      Log("emit " + Hex(def) + " " + MachNum(a.x) + " " + MachNum(a.y) + " " + MachNum(a.z) + " " + MachNum(b.x) + " " +
          MachNum(b.y) + " " + MachNum(b.z) + " " + MachNum(age));
    });
    view = Alloc(3388);
    memory::Store32(kMachineViewPointer, view);
    self = Alloc(968);
    memory::FillGuest(self, 0, 968);
    M().base.vtable = ArenaMachineVtable();
    M().base.position = {11.0f, 22.0f, 33.0f};
    // The object was just filled with zeros, but 0 would count as a sound handle; -1 is the value
    // that means no loop is playing.
    M().loopSound = -1;
    M().soundItem = 0x7100;
    items[0x7100] = "loop";
    M().animStart = 30.0f;
    M().animEnd = 120.0f;
    partner = Alloc(112);
    // 0xEE differs from both values the machine writes, so a flag byte that was not written cannot
    // pass for a 0 or a 1.
    memory::FillGuest(partner, 0xEE, 112);
    targets[self + offsetof(ArenaMachine, partner)] = partner;
    // The counter is one global shared by every machine, so a count left by an earlier test would
    // move the closing beat of this one.
    ArenaMachineCounter = 0;
  }
  ArenaMachine& M() { return memory::Ref<ArenaMachine>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(kArenaMachineUpdateAt, self); }
  // Reads the three bytes after the mode word at +92 of the partner, the place
  // kArenaMachinePartnerFlags names.
  std::vector<uint8_t> PartnerFlags() {
    return {memory::Load8(partner + 96), memory::Load8(partner + 97), memory::Load8(partner + 98)};
  }
  // Activates the machine with the view left alone and runs it until it has opened; returns the
  // updates that took.
  int RunUntilOpen() {
    // With this set Activate does not call the view's focus function, which SetUp does not fake.
    // The bound of 1000 updates ends the loop if the machine fails to open, and the caller's check
    // of the count then reports it.
    M().skipViewFocus = 1;
    Call<Thiscall, void(uint32_t)>(kArenaMachineActivateAt, self);
    int n = 0;
    while (!M().cycleOpen && n < 1000) {
      Update();
      ++n;
    }
    return n;
  }

  std::map<uint32_t, uint32_t> targets;
  std::map<uint32_t, std::string> items;
  std::vector<float> radii;
  uint32_t self = 0, view = 0, partner = 0;
  int32_t shot = 1;
  int32_t soundHandle = 77;
  int advances = 0;
};

TEST_F(ArenaMachineTest, OpensAfter180FramesAndClosesOnTheFirstBeatFrom500) {
  // One update starts the opening (the radius stays), then 180 frames grow the radius to the
  // open machine's.
  EXPECT_EQ(RunUntilOpen(), 181);
  // The animation advances on the starting update too, while the radius does not: 181 advances
  // against 180 radii. The rate is (120 - 30) / 180 = 0.5, so the first radius is 30.5 and the
  // last 120.
  EXPECT_EQ(advances, 181);
  EXPECT_EQ(M().mode, 1);
  EXPECT_EQ(M().counting, 1);
  ASSERT_EQ(radii.size(), 180u);
  EXPECT_FLOAT_EQ(radii.front(), 30.5f);
  EXPECT_FLOAT_EQ(radii.back(), 120.0f);
  EXPECT_EQ(PartnerFlags(), (std::vector<uint8_t>{0, 0, 1}));
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(self) + " 0 0", "anim arena_machine/machine_opening 0.25 6",
                                             "play loop 11 22 33 1", "hold 77", "anim arena_machine/machine_open 0.25 1"}));
  calls.clear();

  // Counted frames 0..539 go by (360 is a beat, but too early); the update that finds 540 closes.
  for (int i = 0; i < 540; ++i) Update();
  // A close needs a count that is a multiple of 180 and at least 500: 180 and 360 are too early,
  // and 540 is the first that meets both. The count is tested before it is advanced, so after 540
  // updates it reads 540 with the machine still open.
  EXPECT_EQ(M().mode, 1);
  EXPECT_EQ(ArenaMachineCounter.Get(), 540);
  EXPECT_TRUE(calls.empty());
  Update();
  EXPECT_EQ(M().mode, 2);
  EXPECT_EQ(M().cycleOpen, 0);
  EXPECT_EQ(M().loopSound, -1);
  // The count must return to 0 here, otherwise the next opening would start from an old value and
  // close at the wrong time.
  EXPECT_EQ(ArenaMachineCounter.Get(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"anim arena_machine/machine_closing 0 6", "stop 77",
                                             "play arena_machine_sfx/machine_close 11 22 33 1"}));
}

TEST_F(ArenaMachineTest, ADefeatedLastCharacterClosesOnTheNextBeatAndASilentMachinePlaysNoClosingSound) {
  // A play call that returns -1 leaves the machine without a loop. The closing then neither stops
  // a sound nor plays the closing one, so the animation is the sole entry in the log at the end.
  soundHandle = -1;
  RunUntilOpen();
  const uint32_t last = MakeObject({});
  targets[kMachineLastCreated] = last;
  // These updates carry the count past the beat at 180 while the character is still undefeated,
  // which shows that the beat alone does not close the machine.
  for (int i = 0; i < 200; ++i) Update();
  Game(last).stateMaskLow = 0x800000;
  calls.clear();
  // The defeat is set at a count of 200 and has no effect until the next multiple of 180. After
  // 160 more updates the count is 360, and the update that finds it closes without waiting for
  // 500.
  for (int i = 0; i < 160; ++i) Update();
  EXPECT_EQ(M().mode, 1);
  EXPECT_EQ(ArenaMachineCounter.Get(), 360);
  Update();
  EXPECT_EQ(M().mode, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"anim arena_machine/machine_closing 0 6"}));
}

TEST_F(ArenaMachineTest, TheClosingReachesTheRestingRadiusOnItsNinetiethStepAndHidesTheMachine) {
  // A resting radius whose step, -88.3 / 90, has no exact float value, so that rounding would show
  // in the final radius if it were reached by steps alone.
  M().animStart = 31.7f;
  M().cycleOpen = 1;
  M().emitting = 0;
  M().emitAlways = 1;
  Call<Thiscall, void(uint32_t)>(kArenaMachineBeginCloseAt, self);
  EXPECT_FLOAT_EQ(M().animRate, (31.7f - 120.0f) / 90.0f);
  for (int i = 0; i < 89; ++i) Update();
  EXPECT_EQ(M().mode, 2);
  EXPECT_NE(PartnerFlags()[0], 1);
  calls.clear();
  radii.clear();
  Update();
  EXPECT_EQ(M().mode, 0);
  EXPECT_EQ(M().modeFrames, 0);
  // The last update sets the radius twice: the ordinary step, then the stored resting radius
  // itself. That is why the second value is compared exactly and not within a tolerance.
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_EQ(radii[1], 31.7f);
  EXPECT_EQ(PartnerFlags(), (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(M().base.stateMaskLow & 0x200, 0x200u);
  // Back at rest the sparks are on again, but at their chance and no longer on every frame.
  EXPECT_EQ(M().emitting, 1);
  EXPECT_EQ(M().emitAlways, 0);
  EXPECT_EQ(calls[1], "anim arena_machine/machine_closed 0 3");
  // Closed, the machine runs no cycle: the radius is left alone.
  radii.clear();
  Update();
  EXPECT_TRUE(radii.empty());
}

// Covers what the view's shot value does to the cycle: -1 and 1 let it advance, while 0 and 2 hold
// it. While held, an unopened machine keeps firstCycle and modeFrames and sparks on every frame.
// The value -1 also sets skipViewFocus, so later activations leave the view alone.
TEST_F(ArenaMachineTest, TheCycleWaitsWhileTheViewsShotRuns) {
  struct Case {
    int32_t shot;
    bool advances, skips;
  };
  for (const Case& k : {Case{-1, true, true}, Case{1, true, false}, Case{0, false, false}, Case{2, false, false}}) {
    SCOPED_TRACE(k.shot);
    shot = k.shot;
    M().mode = 1;
    M().firstCycle = 1;
    M().cycleOpen = 0;
    M().skipViewFocus = 0;
    M().emitting = 0;
    M().emitAlways = 0;
    M().modeFrames = 40;
    Call<Thiscall, void(uint32_t)>(kArenaMachineRunCycleAt, self);
    EXPECT_EQ(M().firstCycle, k.advances ? 0 : 1);
    EXPECT_EQ(M().modeFrames, k.advances ? 0 : 40);
    EXPECT_EQ(M().skipViewFocus, k.skips ? 1 : 0);
    EXPECT_EQ(M().emitting, k.advances ? 0 : 1);
    EXPECT_EQ(M().emitAlways, k.advances ? 0 : 1);
  }
  // An open machine keeps its sparks as they are while the shot runs and does not close, but
  // its counter goes on.
  shot = 3;
  M().cycleOpen = 1;
  M().counting = 1;
  M().emitting = 0;
  // 540 would close the machine if the shot were not running. The count moves on to 541, so this
  // beat is missed and the close has to wait for a later one.
  ArenaMachineCounter = 540;
  Call<Thiscall, void(uint32_t)>(kArenaMachineRunCycleAt, self);
  EXPECT_EQ(M().emitting, 0);
  EXPECT_EQ(M().cycleOpen, 1);
  EXPECT_EQ(ArenaMachineCounter.Get(), 541);
}

TEST_F(ArenaMachineTest, ActivationFocusesTheViewUnlessItsShotHasEnded) {
  std::vector<std::string> focus;
  Fake<Thiscall, void(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
      0x1983E, [&](uint32_t v, uint32_t name, float speed, float hold, float height, uint32_t ret, uint32_t skip) {
        EXPECT_EQ(v, view);
        focus.push_back(memory::ReadGuestCString(name, 64) + " " + MachNum(speed) + " " + MachNum(hold) + " " +
                        MachNum(height) + " " + std::to_string(ret) + " " + std::to_string(skip));
      });
  M().modeFrames = 9;
  M().beamsStale = 0;
  Call<Thiscall, void(uint32_t)>(kArenaMachineActivateAt, self);
  Call<Thiscall, void(uint32_t)>(kArenaMachineActivateAt, self);
  // The last number is the skip argument: 0 on the first activation and 1 on the second, because
  // the machine remembers in viewFocusedBefore that it has focused the view once.
  EXPECT_EQ(focus, (std::vector<std::string>{"machine_view 2 3 150 1 0", "machine_view 2 3 150 1 1"}));
  EXPECT_EQ(M().mode, 1);
  EXPECT_EQ(M().modeFrames, 0);
  EXPECT_EQ(M().firstCycle, 1);
  EXPECT_EQ(M().beamsStale, 1);
  M().skipViewFocus = 1;
  Call<Thiscall, void(uint32_t)>(kArenaMachineActivateAt, self);
  EXPECT_EQ(focus.size(), 2u);
}

// The sparks use nodes 8 to 11, which follow the eight beam nodes 0 to 7. For node 8 the position
// is (3 - 40.5, -4 - 41, 0 - 41.5) and the velocity (81, 82, 83 + 2).
TEST_F(ArenaMachineTest, TheFourNodesSparkEveryFrameOrAtTheirChance) {
  M().emitting = 1;
  M().emitAlways = 1;
  Update();
  // Node n: a = (10n+1, 10n+2, 10n+3), b = (3, -4, 0); position b - a x 0.5, velocity a lifted by 2.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "emit " + Hex(kArenaMachineSparkDef) + " -37.5 -45 -41.5 81 82 85 0",
                       "emit " + Hex(kArenaMachineSparkDef) + " -42.5 -50 -46.5 91 92 95 0",
                       "emit " + Hex(kArenaMachineSparkDef) + " -47.5 -55 -51.5 101 102 105 0",
                       "emit " + Hex(kArenaMachineSparkDef) + " -52.5 -60 -56.5 111 112 115 0"}));
  std::vector<int32_t> asked;
  // Answers 0, 1, 0, 1, and a nonzero answer fires the emitter, so nodes 9 and 11 spark. The
  // chance is asked once per node and not once per frame.
  Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [&](int32_t n) {
    asked.push_back(n);
    return asked.size() % 2 == 0 ? 1u : 0u;
  });
  M().emitAlways = 0;
  calls.clear();
  Update();
  EXPECT_EQ(asked, (std::vector<int32_t>{30, 30, 30, 30}));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find(" 91 92 95 "), std::string::npos);
  EXPECT_NE(calls[1].find(" 111 112 115 "), std::string::npos);
  M().emitting = 0;
  calls.clear();
  Update();
  EXPECT_TRUE(calls.empty());
}

// Adds fakes for the model, line and trail calls, and starts from an open machine whose stored
// beams are stale, the state in which the first frame has no beams to show.
class ArenaMachineDrawTest : public ArenaMachineTest {
 protected:
  void SetUp() override {
    ArenaMachineTest::SetUp();
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(o, self);
      EXPECT_EQ(m, self + 96);
      Log("matrix");
    });
    render = MakeObject({{1, Returns(0x6601)}, {3, Returns(0x6603)}});
    // The render part is the machine's member: its slots are asked of the member.
    SetSlot(render, 5, Stub<Thiscall, uint64_t(uint32_t)>([this](uint32_t r) {
              EXPECT_EQ(r, self + offsetof(ArenaMachine, renderPart));
              return 0x0000000A0000000Bull;
            }));
    // Gives the member the slot table of the stand-alone render object, so that virtual calls on
    // the member reach the stubs set above.
    memory::Store32(self + offsetof(ArenaMachine, renderPart), memory::Load32(render));
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t matrix,
                        uint32_t pose, uint32_t lo, uint32_t hi) {
          Log("model " + Hex(model) + " " + Hex(second) + " " + MachNum(x) + " " + MachNum(y) + " " + MachNum(z) + " " +
              std::to_string(mode) + " " + Hex(matrix - self) + " " + Hex(pose - self) + " " + Hex(lo) + " " + Hex(hi));
          return 0u;
        });
    Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5E834, [this](float ax, float ay, float az, float bx, float by, float bz, uint32_t r, uint32_t g, uint32_t b,
                        uint32_t a, uint32_t r2, uint32_t g2, uint32_t b2, uint32_t a2, uint32_t value) {
          // Colour parts are joined without padding, so FF, 0, 0, FF reads "FF00FF": four parts,
          // not a six-digit colour.
          lines.push_back({ax, ay, az, bx, by, bz});
          colours.push_back(Hex(r) + Hex(g) + Hex(b) + Hex(a) + " " + Hex(r2) + Hex(g2) + Hex(b2) + Hex(a2) + " " +
                            std::to_string(value));
        });
    // A result of 0 makes the machine create a new trail. Handle 0 is what a fresh object holds,
    // and fullTrail lets a test declare one existing trail used up; its default of -5 matches no
    // handle given out here.
    Fake<Cdecl, uint8_t(int32_t)>(0x5EBF1, [this](int32_t t) { return t == 0 || t == fullTrail ? 0 : 1; });
    Fake<Cdecl, int32_t(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5EA1D, [this](uint32_t a, int32_t b, float w, uint32_t flags, uint32_t r, uint32_t g, uint32_t bl, uint32_t al) {
          Log("trail " + std::to_string(a) + " " + std::to_string(b) + " " + MachNum(w) + " " + std::to_string(flags) +
              " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(bl) + " " + std::to_string(al));
          return ++nextTrail;
        });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](int32_t h, float x, float y, float z, float x2, float y2, float z2, float w) {
          points.push_back(std::to_string(h) + " " + MachNum(x) + " " + MachNum(y) + " " + MachNum(z) + " " +
                           MachNum(x2) + " " + MachNum(y2) + " " + MachNum(z2) + " " + MachNum(w));
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(v) = memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    // A repeatable replacement for the random source: starting from 1 it yields 10/19, 16/19, 1/19
    // and repeats, so the values vary but stay within 0 and 1.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      draws = (draws * 7 + 3) % 19;
      return float(draws) / 19.0f;
    });
    Npc08WallRadius = 302;
    M().cycleOpen = 1;
    M().beamsStale = 1;
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kArenaMachineDrawAt, self); }

  uint32_t render = 0;
  int32_t nextTrail = 100, fullTrail = -5;
  int draws = 1;
  std::vector<std::vector<float>> lines;
  std::vector<std::string> colours, points;
};

TEST_F(ArenaMachineDrawTest, TheFirstFrameAfterActivationDrawsNoBeamsButTrailPoints) {
  Draw();
  EXPECT_EQ(calls[0], "matrix");
  // 60 and B8 are hex offsets into the machine, the matrix at +96 and the animation player at
  // +184. The 64-bit state mask is passed low word first, hence B before A.
  EXPECT_EQ(calls[1], "model 6601 6603 11 22 33 0 60 B8 B A");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(M().beamsStale, 0);
  // Every node gets a fresh trail; the beam runs from A along -B, normalised, times 302 - 90.
  EXPECT_EQ(calls[2], "trail 3 10 0.2 2 180 20 10 30");
  ASSERT_EQ(points.size(), 8u);
  EXPECT_EQ(points[0], "101 1 2 3 -126.2 171.6 3 6");
  EXPECT_EQ(points[7], "108 71 72 73 -56.2 241.6 73 6");
  EXPECT_EQ(M().beamStarts[7].x, 71.0f);
  EXPECT_FLOAT_EQ(M().beamVectors[7].x, -127.2f);
  EXPECT_FLOAT_EQ(M().beamVectors[7].y, 169.6f);
  EXPECT_EQ(M().nodeTrails[7], 108);
}

TEST_F(ArenaMachineDrawTest, LaterFramesDrawTheStoredBeamsWithFlickerAndKeepThemWhileTheOverlayIsUp) {
  Draw();
  state::OverlayState = 1;
  fullTrail = 103;
  calls.clear();
  points.clear();
  Fake<Cdecl, void(int32_t, float, float, float, float, float, float, float)>(
      0x610A2, [this](int32_t h, float x, float, float, float, float, float, float) {
        points.push_back(std::to_string(h) + " " + MachNum(x));
      });
  // These starts differ from what the node fake returns (10n + 1), so a drawn line shows whether
  // it came from the stored beams or from freshly read nodes.
  for (uint32_t n = 0; n < 8; ++n) M().beamStarts[n] = {float(500 + n), 0.0f, 0.0f};
  Draw();
  // 25 flicker lines and the beam itself for each node.
  ASSERT_EQ(lines.size(), 8u * 26);
  for (uint32_t n = 0; n < 8; ++n) {
    const auto& beam = lines[26 * n + 25];
    EXPECT_EQ(beam[0], float(500 + n));
    EXPECT_FLOAT_EQ(beam[3], float(500 + n) - 127.2f);
    EXPECT_EQ(colours[26 * n + 25], "FF00FF FF00FF 0");
    for (uint32_t k = 0; k < 25; ++k) {
      const auto& f = lines[26 * n + k];
      // A flicker line starts a flat offset of length 4 away from the beam's start and runs along it.
      EXPECT_NEAR(std::hypot(f[0] - float(500 + n), f[1]), 4.0, 1e-3);
      EXPECT_EQ(f[2], 0.0f);
      EXPECT_NEAR(f[3] - f[0], -127.2, 1e-3);
      EXPECT_EQ(colours[26 * n + k], "FF0080 FF0080 0");
    }
  }
  // The overlay kept the stored beams; the trails still got their points, node 2's in a new trail.
  EXPECT_EQ(M().beamStarts[3].x, 503.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"matrix", "model 6601 6603 11 22 33 0 60 B8 B A",
                                             "trail 3 10 0.2 2 180 20 10 30"}));
  // Trail points follow the current nodes even while the stored beams are kept: node 2 is at x =
  // 21, not 502. Its old trail 103 was reported full, and the first frame handed out handles up to
  // 108, so the new one is 109.
  EXPECT_EQ(points[2], "109 21");
  EXPECT_EQ(points[3], "104 31");
  EXPECT_EQ(M().nodeTrails[2], 109);
  // The overlay state is a global outside the object, so it is put back for the tests that run
  // after this one.
  state::OverlayState = 0;
}

TEST_F(ArenaMachineDrawTest, AClosedMachineDrawsOnlyItsModel) {
  M().cycleOpen = 0;
  Draw();
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_TRUE(points.empty());
  // The stale mark is cleared by drawing even when no beams are drawn.
  EXPECT_EQ(M().beamsStale, 0);
}

TEST_F(ArenaMachineTest, ConstructionTakesTheFactorysFiveWords) {
  std::vector<std::string> built;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [&](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        built.push_back("object " + Hex(name) + " " + MachNum(x) + " " + MachNum(y) + " " + MachNum(z) + " " +
                        Hex(props));
        Game(o).name = name;
        Game(o).word8 = 42.0f;
        Game(o).stateMaskLow = 0x2010;
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [&](uint32_t m, uint32_t owner) {
    built.push_back("108459 +" + std::to_string(m - self) + " " + Hex(owner - self));
    return m;
  });
  for (uint32_t at : {0x105890u, 0x1084DFu, 0x108702u, 0xD747Au}) {
    Fake<Thiscall, uint32_t(uint32_t)>(at, [&, at](uint32_t m) {
      built.push_back(Hex(at) + " +" + std::to_string(m - self));
      return m;
    });
  }
  for (uint32_t at : {0xCDF6Fu, 0xCF6E2u, 0xCE281u})
    Fake<Cdecl, void(uint32_t, uint32_t)>(at, [&, at](uint32_t o, uint32_t name) {
      EXPECT_EQ(o, self);
      EXPECT_EQ(name, Game(self).name);
      built.push_back("read " + Hex(at));
    });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [&](uint32_t o) {
    EXPECT_EQ(o, self);
    built.push_back("list 10");
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [&](uint32_t o, uint32_t a, uint32_t b, uint32_t d) {
    built.push_back("component " + Hex(o - self) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
    return uint8_t(1);
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [&](uint32_t name) {
    built.push_back("load " + memory::ReadGuestCString(name, 64));
    return 0u;
  });
  // Nonzero filling makes the zero checks below meaningful: a field the constructor leaves alone
  // would read as 0xCD bytes.
  memory::FillGuest(self, 0xCD, 968);
  // Build it as the factory does, with the name the image holds for the class.
  memory::WriteGuestCString(0x1C462C, "ArenaMachine", 16);
  memory::WriteGuestCString(core::kEmptyObjectName, "", 4);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(kArenaMachineConstructAt, self, 0x1C462C,
                                                                             1.0f, 2.0f, 3.0f, 0x5150);
  EXPECT_EQ(built, (std::vector<std::string>{"object 1C462C 1 2 3 5150", "108459 +172 0", "105890 +616", "1084DF +640",
                                             "108702 +688", "D747A +700", "read CDF6F", "read CF6E2", "read CE281",
                                             "list 10", "component 0 101", "load arena_machine"}));
  EXPECT_EQ(M().base.vtable, ArenaMachineVtable());
  // The base constructor's fake left 0x2010, so the machine clears 0x2000, sets 0x200 and keeps
  // 0x10.
  EXPECT_EQ(M().base.stateMaskLow, 0x210u);
  EXPECT_EQ(calls.back(), "anim arena_machine/machine_idle 0.25 3");
  EXPECT_EQ(items[M().soundItem], "arena_machine_sfx/machine_loop");
  EXPECT_EQ(M().animStart, 42.0f);
  EXPECT_EQ(M().animEnd, 120.0f);
  EXPECT_EQ(M().loopSound, -1);
  // Joining the fields with OR gives 0 when every one of them is 0; the AND on the next line needs
  // the low bit set in both flags.
  EXPECT_EQ(M().cycleOpen | M().counting | M().mode | M().modeFrames | M().skipViewFocus | M().viewFocusedBefore, 0);
  EXPECT_EQ(M().firstCycle & M().beamsStale, 1);
  EXPECT_EQ(M().nodeTrails[0] | M().nodeTrails[7], 0);
  EXPECT_EQ(M().beamVectors[7].z, 0.0f);
  // +96 and +140 are the first and last words of the twelve-float matrix.
  EXPECT_EQ(memory::Load32(self + 96), 0u);
  EXPECT_EQ(memory::Load32(self + 140), 0u);
  const auto slot = [&](uint32_t n) {
    return Call<Thiscall, uint32_t(uint32_t)>(memory::Load32(M().base.vtable + 4 * n), self) - self;
  };
  EXPECT_EQ(slot(38), 640u);
  EXPECT_EQ(slot(40), 700u);
  EXPECT_EQ(slot(41), 688u);
}

// Members go in the reverse of their construction order, and the partner's handle is released
// before the base object is torn down. The list has no entry for the vitals at +700. The flag
// value 1 passed to the deleting destructor is what adds the final free.
TEST_F(ArenaMachineTest, TeardownReleasesTheMembersThenThePartnerThenTheObject) {
  std::vector<std::string> order;
  for (uint32_t at : {0x10871Cu, 0x10513Au, 0x1039B8u, 0x105094u, 0x5D7EAu})
    Fake<Thiscall, void(uint32_t)>(at, [&, at](uint32_t m) { order.push_back(Hex(at) + " +" + std::to_string(m - self)); });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t h) {
    order.push_back("links +" + std::to_string(h - self));
    return 0u;
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { order.push_back("free +" + std::to_string(o - self)); });
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(M().base.vtable + 4 * 20), self, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"10871C +688", "10513A +640", "1039B8 +616", "105094 +172", "links +92",
                                             "5D7EA +0", "free +0"}));
}

}  // namespace
}  // namespace characters::characters_testing
