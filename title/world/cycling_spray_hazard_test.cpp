/*
 * Runs CyclingSprayHazard through its guest entry addresses and checks both the fields it leaves
 * and the ordered log of calls it makes. SetUp plants the strings and floats the routines read,
 * replaces their callees with fakes that append to calls, and puts the object one unit from the
 * first activation point. A test sets a state, mostly with On(), runs Update() and compares,
 * clearing calls first where earlier steps have logged. Past the enabled flag and the start delay,
 * an update moves the on/off rhythm before it sprays, so a phase that turns on sprays in that same
 * frame.
 */
#include "title/world/cycling_spray_hazard.h"

#include "title/core/test_missing_items.h"
#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class CyclingSprayHazardTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    PlantString(0x1C6A08, "ontime");
    PlantString(0x1C6A00, "offtime");
    PlantString(0x1C69F8, "starton");
    PlantString(0x1C69EC, "delay");
    PlantF32(0x1B4948, 30.0f);
    PlantF32(0x1BD448, 100.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1C4A70, 2.0f);
    PlantF32(0x1B49FC, 0.25f);
    PlantF32(0x1B4B3C, 10.0f);
    PlantF32(0x1B6718, 7.0f);
    PlantF32(0x1B7B10, -1.0f);
    PlantF32(0x1B7AD0, 3.5f);
    PlantF32(0x1B4FF8, 12.0f);
    FakeSounds();
    FakeBase();
    FakeEmit();
    FakeRandomDirection();
    // Slot 41 answers 0, so the hazard itself has no component list. The lambda reads self through
    // this when it is called, which is why it can be built before MakeObject has returned the
    // address.
    self = MakeObject(184, {1.0f, 2.0f, 3.0f}, {{41, Stub<uint32_t(uint32_t)>([this](uint32_t o) {
                                                  EXPECT_EQ(o, self);
                                                  return 0u;
                                                })}});
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t o, uint32_t v) {
      EXPECT_EQ(o, self);
      Log("heading " + HzHex(v));
    });
    // Returns the squared distance with no root taken, so the limit of 100 means ten units. Only
    // the x of the tested point is logged; range cases must therefore differ in x to be told
    // apart.
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x1139B, [this](uint32_t a, uint32_t b) {
      const math::Vec3f p = memory::Ref<math::Vec3f>(a), q = memory::Ref<math::Vec3f>(b);
      Log("distance " + HzNum(q.x));
      EXPECT_EQ(a, self + 56);
      return double((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    });
    // The fixed point (5,6,7) differs from the object's own position (1,2,3), so the emit log
    // shows that particles start at the node and the ray log that the ray does not.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      EXPECT_EQ(o, self);
      Log("node " + std::to_string(node));
      memory::Ref<math::Vec3f>(out) = {5.0f, 6.0f, 7.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // Logs its input but answers a fixed unit vector whatever it was given. Expected velocities
    // follow from (0.6, 0.8, 0), not from the logged vector.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      Log("normalize " + HzNum(a.x) + "," + HzNum(a.y) + "," + HzNum(a.z));
      memory::Ref<math::Vec3f>(out) = {0.6f, 0.8f, 0.0f};
      return out;
    });
    // Two different vectors let the log show which draw reaches the normalised sum: (0,1,0) x 0.25
    // adds nothing in z, while the first entry would add 0.1875.
    directions = {{0.25f, 0.5f, 0.75f}, {0.0f, 1.0f, 0.0f}};
    // In range of the first activation point.
    memory::Store8(0x1DEFC5, 0);
    // One point in use, at squared distance 1 from the object. Tests that need it out of range set
    // this count to 0 or move the point.
    memory::Store8(0x3189A8, 1);
    memory::Ref<math::Vec3f>(0x3189D4) = {2.0f, 2.0f, 3.0f};
  }
  CyclingSprayHazard& H() { return memory::Ref<CyclingSprayHazard>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(0xFCF0E, self); }
  // An object that stays on for long in range.
  void On() {
    H().enabled = 1;
    H().on = 1;
    // Long enough that a single update cannot end the phase. Tests that want a flip overwrite it
    // with 1 or 0 after calling On().
    H().ticksLeft = 1000;
    H().startDelay = 0;
  }
  // Replaces everything the ray branch calls. The ray fake hands back the given objects as a guest
  // linked list, and the other fakes log what is then done to them. Tests that do not call this
  // must keep the tick counter off multiples of fifteen.
  void FakeRay(std::vector<uint32_t> hits) {
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan2 " + HzNum(y) + " " + HzNum(x));
      return int64_t(0x4321);
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                     uint32_t, uint32_t)>(
        0xE3573, [this, hits](float x, float y, float z, uint32_t h, float r, float w, uint32_t lo, uint32_t hi,
                              uint32_t list, uint32_t f, float corridor, uint32_t s, uint32_t fo, uint32_t k) {
          // The caller has to clear the list head before the cast, since the fake, like a search
          // that finds nothing, may leave it at 0.
          EXPECT_EQ(memory::Load32(list), 0u);
          // The last three words are logged as one sum, so the single trailing 0 in the expected
          // line covers them together.
          Log("ray " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(h) + " " + HzNum(r) + " " + HzNum(w) +
              " " + HzHex(lo) + " " + HzHex(hi) + " " + HzHex(f) + " " + HzNum(corridor) + " " +
              std::to_string(s + fo + k));
          // Remembers the address of the caller's list head, so that the release fake can tell
          // whether the same list is given back.
          rayList = list;
          // Nodes: +0 next, +12 object.
          uint32_t head = 0;
          // Nodes are pushed at the front, so walking the hits backwards leaves the first hit at
          // the head and the guest code meets them in the order given.
          for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
            const uint32_t node = Alloc(16);
            memory::Store32(node, head);
            memory::Store32(node + 12, *it);
            head = node;
          }
          memory::Store32(list, head);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t u, uint32_t o1, uint32_t o2,
                        uint32_t i) {
          EXPECT_EQ(a, self);
          Log("damage " + HzHex(t) + " " + HzNum(lo) + " " + HzNum(hi) + " " + HzHex(kind) + " " +
              std::to_string(u + o1 + o2 + i));
          return 1u;
        });
    Fake<Cdecl, bool(uint32_t, float, int32_t, uint32_t)>(0x36BD0, [this](uint32_t o, float f, int32_t n, uint32_t v) {
      Log("attach " + HzHex(o) + " " + HzNum(f) + " " + std::to_string(n) + " " + std::to_string(v));
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) {
      Log(std::string("release ") + (head == rayList ? "list" : "other"));
      return 0u;
    });
  }

  uint32_t self = 0, rayList = 0;
};

TEST_F(CyclingSprayHazardTest, ConstructsFromItsProperties) {
  // Fills everything after the table pointer with 0x6B, so a field the constructor forgets shows
  // up as garbage. unused180 is expected to keep the fill.
  memory::FillGuest(self + 4, 0x6B, 180);
  // Bits set beforehand must survive: the constructor adds to the mask, giving 0x11 | 0x200 =
  // 0x211 and 0x4 | 0x20 = 0x24 in the expected log.
  memory::Ref<core::GameObject>(self).stateMaskLow = 0x11;
  memory::Ref<core::GameObject>(self).stateMaskHigh = 0x4;
  // Times are in seconds and become ticks at 30 a second, so a delay of 1.5 gives 45. The second
  // ontime must lose to the first; if it won, onLength would be 270.
  const uint32_t props = Properties({"ontime=2.99", "offtime=3", "starton=0", "delay=1.5", "ontime=9"});
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {8.0f, 9.0f, 10.0f};
  const uint32_t name = AllocString("sprayer");
  // The extra parentheses keep the commas of the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(0xFCDFF, self, name, 0x1234,
                                                                                          position, props)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C6A14u);
  EXPECT_EQ(H().enabled, 1);
  EXPECT_EQ(H().on, 0);
  EXPECT_EQ(H().onLength, 89);  // 2.99 x 30, truncated
  EXPECT_EQ(H().offLength, 90);
  EXPECT_EQ(H().startDelay, 45);
  EXPECT_EQ(H().ticksLeft, 90);  // starts off
  EXPECT_EQ(H().loopHandle, -1);
  EXPECT_EQ(H().loopItem, 0u);
  EXPECT_EQ(H().unused180, 0x6B6B6B6Bu);
  EXPECT_EQ(calls, (std::vector<std::string>{"group " + HzHex(name) + " 8,9,10 " + HzHex(props), "heading 1234",
                                             "list 10 " + HzHex(self), "mask " + HzHex(self) + " 211 24",
                                             "load pack 1C69DC"}));
  // A non-zero start word starts it on, with the on length.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
      0xFCDFF, self, name, 0, position, Properties({"ontime=1", "starton=7"}));
  EXPECT_EQ(H().on, 1);
  EXPECT_EQ(H().ticksLeft, 30);
  EXPECT_EQ(H().offLength, 0);
  EXPECT_EQ(H().startDelay, 0);
}

TEST_F(CyclingSprayHazardTest, StartDelayKeepsItStillForExactlyThatManyFrames) {
  On();
  // Off with one tick left: the first frame that gets past the delay must flip the phase, so a
  // delay that is one frame too short or too long is noticed.
  H().on = 0;
  H().ticksLeft = 1;
  H().startDelay = 3;
  H().onLength = 40;
  for (int i = 0; i < 3; ++i) {
    Update();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(H().startDelay, 2 - i);
  }
  // The delay holds the rhythm as well; had the phase counter run during those three frames, the
  // flip would have come early.
  EXPECT_EQ(H().ticksLeft, 1);
  // A tick of 1 is no multiple of fifteen, so the update sprays without reaching the ray calls,
  // which have no fakes in this test.
  PlantU32(0x2AFD58, 1);
  Update();  // frame 4: the phase turns on
  EXPECT_EQ(H().on, 1);
  EXPECT_EQ(H().ticksLeft, 40);
  EXPECT_EQ(Count("emit"), 30);
  // Disabled: nothing runs, not even the delay.
  H().enabled = 0;
  H().startDelay = 5;
  calls.clear();
  Update();
  EXPECT_EQ(H().startDelay, 5);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CyclingSprayHazardTest, PhasesPlayTheirSoundsAndHoldTheLoop) {
  On();
  // The counter is lowered before it is tested, so 1 means the phase ends in this update.
  H().ticksLeft = 1;
  H().offLength = 25;
  H().onLength = 35;
  H().loopItem = 0x7123;
  H().loopHandle = 0x44;
  memory::Store8(0x3189A8, 0);  // out of range: only the rhythm runs
  Update();
  EXPECT_EQ(H().on, 0);
  EXPECT_EQ(H().ticksLeft, 25);
  EXPECT_EQ(H().loopHandle, -1);
  EXPECT_EQ(H().loopItem, 0u);
  // The held loop is stopped first, by its handle (0x44 is 68), and then the turn-off sound is
  // looked up and played.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 68", "find item 1C69DC 1C6AC4 1", "play 76AC4 1,2,3 1"}));
  calls.clear();
  H().ticksLeft = 0;  // a phase already run out flips on the next frame
  Update();
  EXPECT_EQ(H().on, 1);
  EXPECT_EQ(H().ticksLeft, 35);
  // Turning on plays a one-shot sound, then starts the loop and holds it. Handle 82 is the 0x52
  // found in loopHandle below, which the next turn-off has to stop.
  EXPECT_EQ(calls, (std::vector<std::string>{"find item 1C69DC 1C6AE4 1", "play 76AE4 1,2,3 1",
                                             "find item 1C69DC 1C6AD4 1", "play 76AD4 1,2,3 1", "hold 82"}));
  EXPECT_EQ(H().loopItem, 0x76AD4u);
  EXPECT_EQ(H().loopHandle, 0x52);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), std::vector<std::string>{});
  // A missing loop item leaves no handle, and is named; the next turn-on looks again.
  PlantString(0x1C69DC, "spray_sounds");
  PlantString(0x1C6AD4, "spray_loop");
  PlantString(0x1C6AE4, "spray_on");
  H().loopItem = 0;
  H().loopHandle = -1;
  missingItems[0x1C6AD4] = true;
  H().on = 0;
  H().ticksLeft = 1;
  calls.clear();
  Update();
  // The failed lookup ends the sequence: no play and no hold follow it, while the turn-on sound
  // before it has still played.
  EXPECT_EQ(calls, (std::vector<std::string>{"find item 1C69DC 1C6AE4 1", "play 76AE4 1,2,3 1",
                                             "find item 1C69DC 1C6AD4 1"}));
  EXPECT_EQ(H().loopItem, 0u);
  EXPECT_EQ(H().loopHandle, -1);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: objects: the pack spray_sounds holds no sample spray_loop\n"});
  // Turning off without a loop item stops nothing.
  H().ticksLeft = 1;
  // The stop depends on loopItem, which the failed lookup left at 0, so just the turn-off sound
  // remains.
  calls.clear();
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"find item 1C69DC 1C6AC4 1", "play 76AC4 1,2,3 1"}));
}

TEST_F(CyclingSprayHazardTest, SpraysThirtyParticlesAlongItsSide) {
  On();
  PlantU32(0x2AFD58, 31);
  Update();
  ASSERT_EQ(Count("emit"), 30);
  // The node position is fetched once and shared by all thirty particles, whereas the random
  // directions are drawn twice for each.
  EXPECT_EQ(Count("node 0"), 1);
  EXPECT_EQ(directionDraws, 60);
  // s (1,0,0) x 2 + r (0,1,0) x 0.25, normalised to (0.6, 0.8, 0), times 10.
  EXPECT_EQ(Matching("normalize")[0], "normalize 2,0.25,0");
  // The last particle is checked: it starts at the faked node position and moves at (0.6, 0.8, 0)
  // x 10 = (6, 8, 0).
  EXPECT_EQ(Matching("emit")[29], "emit 4534D8 5,6,7 6,8,0 0");
  EXPECT_EQ(Count("ray"), 0);
  // Off, or on but out of range: no spray.
  for (int k = 0; k < 2; ++k) {
    calls.clear();
    // Resets the state on each pass, since the first pass leaves the object off and the second
    // must fail on range alone.
    On();
    if (k == 0) H().on = 0, H().ticksLeft = 1000;
    else memory::Ref<math::Vec3f>(0x3189D4) = {12.0f, 2.0f, 3.0f};  // 121 is not below 100
    Update();
    EXPECT_EQ(Count("emit"), 0) << k;
  }
}

TEST_F(CyclingSprayHazardTest, RangeIsTheViewPointOrAnyActivationPoint) {
  struct Case {
    uint8_t byView;
    int8_t count;
    math::Vec3f view, first, second;
    bool sprays;
    // The x of each point expected to be measured, in order. It shows where the search stops as
    // well as what it decides.
    std::vector<std::string> tested;
  };
  // From the object at x 1 the squared distances are 1, 361 and exactly 100; the last pins the
  // comparison as strictly below.
  const math::Vec3f near{2.0f, 2.0f, 3.0f}, far{20.0f, 2.0f, 3.0f}, edge{11.0f, 2.0f, 3.0f};
  // With byView set, the activation points are not measured, even when the view is far and they
  // are near. Otherwise the points are tried in order and the first one in range ends the search.
  const std::vector<Case> cases = {
      {1, 2, near, far, far, true, {"distance 2"}},
      {1, 2, far, near, near, false, {"distance 20"}},
      {0, 2, near, far, edge, false, {"distance 20", "distance 11"}},  // 100 is not below 100
      {0, 2, far, far, near, true, {"distance 20", "distance 2"}},
      {0, 2, far, near, far, true, {"distance 2"}},
      {0, 0, near, near, near, false, {}},
  };
  for (const Case& k : cases) {
    On();
    calls.clear();
    memory::Store8(0x1DEFC5, k.byView);
    memory::Store8(0x3189A8, uint8_t(k.count));
    memory::Ref<math::Vec3f>(0x446698) = k.view;
    memory::Ref<math::Vec3f>(0x3189D4) = k.first;
    // The points are packed vectors, so the second lies 12 bytes after the first.
    memory::Ref<math::Vec3f>(0x3189E0) = k.second;
    Update();
    EXPECT_EQ(Matching("distance"), k.tested);
    EXPECT_EQ(Count("emit"), k.sprays ? 30 : 0);
  }
}

TEST_F(CyclingSprayHazardTest, RayOnTicksThatAreMultiplesOfFifteen) {
  // Declared before the objects are made because the stubs capture them by reference and compare
  // them only when called, after the assignment.
  uint32_t plain = 0, marked = 0;
  plain = MakeObject(96, {0, 0, 0}, {{41, Stub<uint32_t(uint32_t)>([this, &plain](uint32_t o) {
                                         EXPECT_EQ(o, plain);
                                         return MakeComponents([](uint32_t t) {
                                           EXPECT_EQ(t, 0x1DD828u);  // asked for the marker component
                                           return false;
                                         });
                                       })}});
  marked = MakeObject(96, {0, 0, 0}, {{41, Stub<uint32_t(uint32_t)>([this, &marked](uint32_t o) {
                                          EXPECT_EQ(o, marked);
                                          return MakeComponents([](uint32_t t) { return t == 0x1DD828; });
                                        })}});
  FakeRay({plain, marked});
  // Covers zero, the neighbours of fifteen and a negative multiple: the rule is a zero remainder,
  // so -15 casts as well.
  for (int32_t tick : {0, 14, 15, 16, 30, 45, -15}) {
    On();
    calls.clear();
    PlantU32(0x2AFD58, uint32_t(tick));
    Update();
    EXPECT_EQ(Count("ray"), tick % 15 == 0 ? 1 : 0) << tick;
  }
  On();
  calls.clear();
  PlantU32(0x2AFD58, 60);
  Update();
  EXPECT_EQ(Matching("atan2"), (std::vector<std::string>{"atan2 0 2"}));
  // The ray starts at the object's own position and takes its heading from the faked arc tangent,
  // 4321. The values 7, -1 and 3.5 are constants planted in SetUp.
  EXPECT_EQ(Matching("ray"), (std::vector<std::string>{"ray 1,2,3 4321 7 -1 100000 0 0 3.5 0"}));
  // Each hit is damaged; only one without the component gets it.
  EXPECT_EQ(Matching("damage"), (std::vector<std::string>{"damage " + HzHex(plain) + " 12 12 200 0",
                                                         "damage " + HzHex(marked) + " 12 12 200 0"}));
  EXPECT_EQ(Matching("find 1DD828").size(), 2u);
  EXPECT_EQ(Matching("attach"), (std::vector<std::string>{"attach " + HzHex(plain) + " 0 60 0"}));
  // The list may be given back only after the last hit has been handled, because the nodes are
  // read until then.
  EXPECT_EQ(calls.back(), "release list");
}

TEST_F(CyclingSprayHazardTest, SetEnabled) {
  On();
  H().on = 0;
  H().ticksLeft = 7;
  H().startDelay = 4;
  H().loopHandle = -1;
  // An item without a valid handle: clearing the enabled flag looks at the item, not at the
  // handle, before it stops the sound.
  H().loopItem = 0x1234;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFD32E, self, 0);
  EXPECT_EQ(H().enabled, 0);
  EXPECT_EQ(H().loopItem, 0u);
  EXPECT_EQ(H().loopHandle, -1);
  // Stopped even while it holds none, and the turn-off sound plays again while off.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop -1", "find item 1C69DC 1C6AC4 1", "play 76AC4 1,2,3 1"}));
  // Disabling leaves the rhythm as it was, so enabling again resumes with the same phase, ticks
  // and delay.
  EXPECT_EQ(H().ticksLeft, 7);
  EXPECT_EQ(H().startDelay, 4);
  EXPECT_EQ(H().on, 0);
  calls.clear();
  // The low byte of 0x100 is zero, so this fails if the argument is cut to a byte. Any set bit
  // enables, and the stored flag is 1. No sound is played.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFD32E, self, 0x100);
  EXPECT_EQ(H().enabled, 1);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
