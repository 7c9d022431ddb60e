/*
 * Checks one step of a CharacterParts object, in a plain and a typed variant, by running guest
 * routines against memory filled with stub vtables. A case sets fields of `w` and some fixture
 * members, then Run builds the objects, calls the routine once and leaves two results: the ordered
 * `calls` log and the changed motion record. Helper routines are replaced by address in SetUp, and
 * their stubs read the fixture when called, so a case can steer angles, ranges and floor height
 * without real geometry. Expectations then compare log lines as exact text or the record's turn
 * and displacement as exact numbers.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "title/members/character_parts.h"
#include "title/members/test_members.h"
#include "title/world/object_frame.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

std::string PartsStepNumber(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// CharacterParts whose embedded members, owner and target are tables of stubs that answer
// what each case chooses and log what they are given.
class CharacterPartsStepTest : public MembersTest {
 protected:
  // Holds the inputs that loops reset with `w = World{}` before changing what a case needs. The
  // defaults describe an owner who chases: a target out of range, a recent hit and a free
  // controller give request 3. Changing a default therefore shifts the expectations of many cases
  // that don't mention the field.
  struct World {
    uint16_t viewMode = 1;
    bool defeated = false;
    bool free = true, aims = false;
    uint32_t ctlFlags = 0;
    uint8_t code = 9;
    uint32_t slotFlags = 0;
    bool firstHasTarget = true;  // the first slot's MemberF, which is the active one
    bool inRange = false;
    bool routeHasPoint = true;
    // Less the heading 0x100 this leaves 0x2000, the smallest left-over angle that gives request 3
    // instead of 5.
    int32_t aim = 0x2100;  // what the angle routine answers
    int16_t heading = 0x100;
    // The gap of 200 ticks is inside the 300 tick window, so the leash does not act unless a case
    // moves one of the two values.
    uint32_t lastHit = 1000, tick = 1200;
    float leash = 10.0f;
    float health = 5.0f;
    uint32_t partsFlags = 0;
    uint32_t rule = 0;
    int32_t ownerSlot9 = 0;
  };

  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    self = Filled(728, 0x00);
    record = Filled(28, 0x00);
    // This and the next stub answer 1 for "different". The first compares a handle's content with
    // an object address, the second the contents of two handles, so swapping their forms would
    // compare an address with a value.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) { return uint8_t(memory::Load32(h) != o); });
    Fake<guest::Thiscall, uint8_t(uint32_t, uint32_t)>(0x858E5, [](uint32_t a, uint32_t b) {
      return uint8_t(memory::Load32(a) != memory::Load32(b));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    // The facing direction is that of the owner's heading.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t angle) {
      // The two fixed answers, 0.5 here and 0.25 below, are the x and y of the facing vector
      // whatever the heading is. The expectation catches a step that passes some other angle.
      EXPECT_EQ(angle, int32_t(w.heading));
      return 0.5;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t angle) {
      EXPECT_EQ(angle, int32_t(w.heading));
      return 0.25;
    });
    // The arguments are logged y first, but the answer is `w.aim` regardless of them. A case thus
    // picks the angle freely and checks separately, through the log, which point was aimed at.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan2 " + PartsStepNumber(y) + " " + PartsStepNumber(x));
      return w.aim;
    });
    // Besides answering, this insists on the first slot's member, so a query made with the second
    // slot's member fails the test.
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0xCED74, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(std::make_pair(o, m), std::make_pair(owner, targetMember));
      return w.inRange != 0;
    });
    // Answers a fixed turn of 0x40. The step scales it by the time scale 0.75, which is where the
    // 0x30 in the turn expectations comes from.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0xCF9FC, [this](uint32_t o, uint32_t point) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(point);
      Log("turn towards " + PartsStepNumber(p.x) + " " + PartsStepNumber(p.y) + " " + PartsStepNumber(p.z));
      EXPECT_EQ(o, owner);
      return 0x40u;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t level, float x, float y, float z,
                                                                              float r) {
      Log("floor " + Hex(level) + " " + PartsStepNumber(x) + " " + PartsStepNumber(y) + " " + PartsStepNumber(z) +
          " " + PartsStepNumber(r));
      return floor;
    });
    Fake<Cdecl, bool(uint32_t)>(0x34D16, [this](uint32_t o) {
      Log("attach " + Hex(o));
      return true;
    });
    // This planted word comes back as the first argument of the floor query, which is why the
    // floor test expects "7A5E0" in its log line.
    PlantU32(0x2AFD54, 0x7A5E0);
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0xCE894, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(std::make_pair(o, m), std::make_pair(owner, targetMember));
      Log("can reach");
      return canReach != 0;
    });
  }

  // An object whose table answers slot k with the stub `slots[k]`.
  uint32_t Object(const std::map<uint32_t, uint32_t>& slots, uint32_t size = 64) {
    // The vtable pointer goes into the object's first word, and slots absent from the map stay
    // zero. Slot numbers must be below 48, the table's size; the highest used here is 41.
    const uint32_t o = Filled(size, 0x00);
    std::vector<uint32_t> table(48, 0);
    for (const auto& e : slots) table[e.first] = e.second;
    const uint32_t t = Alloc(4 * 48);
    for (uint32_t i = 0; i < 48; ++i) memory::Store32(t + 4 * i, table[i]);
    memory::Store32(o, t);
    return o;
  }
  // Captures a copy, so the answer is fixed when the stub is made; later changes to `w` don't show
  // until Run builds the stubs again.
  uint32_t Value(uint32_t v) { return OwnSlot<uint32_t>([v] { return v; }); }
  // Flag and Float below capture a reference and read it at call time. Pass them only something
  // that outlives the run, such as a field of `w` or of the fixture; a literal or temporary would
  // be gone when the stub is called.
  uint32_t Flag(const bool& v) { return OwnSlot<uint8_t>([&v] { return uint8_t(v); }); }
  uint32_t Float(const float& v) { return OwnSlot<double>([&v] { return double(v); }); }
  uint32_t LogStub(const std::string& what) {
    return Stub<Thiscall, void(uint32_t, uint32_t)>([this, what](uint32_t, uint32_t a) { Log(what + " " + Hex(a)); });
  }
  uint32_t LogStub2(const std::string& what) {
    return Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
        [this, what](uint32_t, uint32_t a, uint32_t b) { Log(what + " " + Hex(a) + " " + Hex(b)); });
  }
  // Writes just the vtable pointer at `self + offset` and leaves the member's other bytes as they
  // are. The table has 24 entries, so slot numbers must stay below that; 17 is the highest used.
  void Embed(uint32_t offset, const std::map<uint32_t, uint32_t>& slots) {
    const uint32_t t = Alloc(4 * 24);
    for (const auto& e : slots) memory::Store32(t + 4 * e.first, e.second);
    memory::Store32(self + offset, t);
  }

  // Builds the world of `w` and runs the step once.
  void Run() {
    // Clearing the log makes Logged and Requests speak of the latest run only, so a loop must
    // check its expectations before the next Run. `self` and `record` are reused between runs,
    // with the words the cases depend on written afresh below.
    calls.clear();
    PlantU32(0x2AFD58, w.tick);
    const uint32_t view = Filled(64, 0x00);
    memory::Store16(view + 52, w.viewMode);
    PlantU32(0x2C2FA4, view);

    const uint32_t targetMotion = Object({{13, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t, uint32_t out) {
                                            Log("target velocity");
                                            memory::Ref<math::Vec3f>(out) = targetVelocity;
                                            return out;
                                          })}});
    target = Object({{1, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; })},
                     {7, Float(targetHeight)},
                     {40, Value(targetMotion)}});
    // The target's position (40, 50), its member's point (60, 80) and the route point (7, 9)
    // differ on purpose in the log: the "atan2" and "turn towards" lines tell which one the step
    // chose.
    Game(target).position = {40.0f, 50.0f, targetZ};
    handle = Alloc(4);
    memory::Store32(handle, target);
    const uint32_t goal = Alloc(12);
    memory::Ref<math::Vec3f>(goal) = {21.0f, 22.0f, 23.0f};
    const uint32_t point = Alloc(12);
    memory::Ref<math::Vec3f>(point) = {targetPoint.x, targetPoint.y, targetPoint.z};
    // Slot 3 is the difference between the two members: here it follows `firstHasTarget`, while
    // the second member answers 0, so the second slot has no target in any case.
    targetMember = Object({{1, LogStub2("target step")}, {3, Flag(w.firstHasTarget)}, {5, Value(handle)}, {7, Value(goal)}, {8, Value(point)},
                           {11, Value(0)}, {13, Value(0)}, {15, Value(w.rule)}});
    otherMember = Object({{3, Value(0)}, {5, Value(handle)}, {7, Value(goal)}, {8, Value(point)}, {11, Value(0)},
                          {13, Value(0)}, {15, Value(w.rule)}});

    const uint32_t health = Object({{9, Float(w.health)}});
    const uint32_t components = Object({{13, Float(timeScale)}});
    const uint32_t heldHandle = Alloc(4);
    memory::Store32(heldHandle, 0);
    const uint32_t hold = Object({{2, Value(heldHandle)}, {6, Value(0)}});
    owner = Object({{1, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; })},
                    {3, Value(uint32_t(uint16_t(w.heading)))},
                    {5, Float(radius)},
                    {7, Float(ownerHeight)},
                    {9, Value(uint32_t(w.ownerSlot9))},
                    {35, Value(self)},
                    {36, Value(hold)},
                    {40, Value(health)},
                    {41, Value(components)}},
                   256);
    Game(owner).position = {ownerPosition.x, ownerPosition.y, ownerPosition.z};
    Game(owner).stateMaskLow = w.defeated ? 0x800000u : 0x10u;
    // The record starts with displacement (1, 2, 3) and turn 0x10 rather than zeros, so the
    // expectations can tell adding to the record from overwriting it.
    memory::Ref<world::MotionStep>(record) = {owner, 1.0f, {1.0f, 2.0f, 3.0f}, 0x10, 0, 0};

    const uint32_t action = Filled(20, 0x00);
    memory::Store8(action + 16, w.code);
    Embed(4, {{1, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this](uint32_t, uint32_t r, float s) {
                 Log("part step " + Hex(r) + " " + PartsStepNumber(s));
               })},
              {7, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t out, uint32_t h) {
                 Log("motion " + Hex(h));
                 // Distinct amounts per axis make a mixed-up component visible: unscaled, the
                 // displacement (1, 2, 3) becomes (9, 18, 35).
                 memory::Ref<math::Vec3f>(out) = {8.0f, 16.0f, 32.0f};
                 return out;
               })},
              {8, Value(0x20)}});
    Embed(288, {{1, LogStub("controller step")},
                {5, Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t o, uint32_t code) {
                   EXPECT_EQ(o, owner);
                   Log("request " + std::to_string(code));
                   // The controller accepts the request in every run, so no case here covers a
                   // refused one.
                   return uint8_t(1);
                 })},
                {6, LogStub2("set flags")},
                {7, LogStub2("clear flags")},
                {8, Value(w.ctlFlags)},
                {9, Value(action)},
                {10, Flag(w.free)},
                {11, Flag(w.aims)}});
    Embed(344, {{1, Stub<Thiscall, void(uint32_t)>([this](uint32_t m) { Log(m == self + 344 ? "route reset" : "reset of " + Hex(m)); })},
                {2, Flag(w.routeHasPoint)},
                {3, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
                        [this](uint32_t, uint32_t r, uint32_t m, uint32_t flag) {
                          EXPECT_EQ(r, record);
                          // The byte at 716 is read when the route steps, so this also checks that
                          // the active slot was chosen before the route is told which member to
                          // follow.
                          EXPECT_EQ(m, memory::Load8(self + 716) == 2 ? otherMember : targetMember);
                          Log("route step " + std::to_string(flag));
                        })},
                {4, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t, uint32_t out) {
                   memory::Ref<math::Vec3f>(out) = {routePoint.x, routePoint.y, routePoint.z};
                   return out;
                 })}});
    const uint32_t originPoint = Alloc(12);
    memory::Ref<math::Vec3f>(originPoint) = {0.0f, 0.0f, 0.0f};
    Embed(496, {{1, LogStub("origin step")}, {9, Float(w.leash)}, {11, Value(originPoint)}, {17, Float(leadSpeed)}});
    auto slot = [&](uint32_t offset, uint32_t member, const char* what) {
      Embed(offset, {{1, LogStub2(what)}, {5, Value(member)}, {6, Value(w.slotFlags)}});
    };
    slot(532, targetMember, "first");
    slot(624, otherMember, "second");
    // The position in this list is the slot number: 4 gives the flags, 6 the controller, 7 the
    // part at offset 4, 8 the active slot, then the two slots, the route and the origin. Inserting
    // an entry shifts all that follow.
    memory::Store32(self, MakeVtable({0, 0, 0, 0, Value(w.partsFlags), 0, Value(self + 288), Value(self + 4),
                                      Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t p) {
                                        return memory::Load8(p + 716) == 2 ? p + 624 : p + 532;
                                      }),
                                      Value(self + 532), Value(self + 624), Value(self + 344), Value(self + 496)}));
    memory::Ref<CharacterParts>(self).lastHitTick = w.lastHit;
    // The seed 7 is neither 1 nor 2, so finding 1 afterwards proves that the step itself wrote the
    // byte.
    memory::Store8(self + 716, 7);
    // Filled in for both variants, though the mode and route word are varied only by the typed
    // tests.
    const uint32_t typedOwner = Filled(1232, 0x00);
    memory::Store32(typedOwner + 1184, ownerMode);
    memory::Store32(typedOwner + 1220, ownerRouteWord);
    memory::Store32(self + 724, typedOwner);
    // The same world serves both routines; `typed` alone decides which address is called.
    Call<Thiscall, void(uint32_t, uint32_t)>(typed ? 0x10AF54 : 0x1077E9, self, record);
  }
  bool Logged(const std::string& line) const { return std::find(calls.begin(), calls.end(), line) != calls.end(); }
  std::vector<std::string> Requests() const {
    std::vector<std::string> r;
    // The prefix "request " is eight characters long, hence substr(8), which leaves just the
    // action number as text.
    for (const std::string& s : calls)
      if (s.rfind("request ", 0) == 0) r.push_back(s.substr(8));
    return r;
  }
  world::MotionStep& Record() { return memory::Ref<world::MotionStep>(record); }

  World w;
  bool typed = false;
  // From here on the inputs lie outside World, so `w = World{}` does not restore them. Within a
  // test they keep their value from one run to the next; a new test gets a new fixture.
  uint32_t ownerMode = 0, ownerRouteWord = 0;
  uint8_t canReach = 0;
  uint32_t self = 0, record = 0, owner = 0, target = 0, targetMember = 0, otherMember = 0, handle = 0;
  float timeScale = 0.75f, radius = 3.0f, ownerHeight = 2.0f, targetHeight = 6.0f, leadSpeed = 0.0f, targetZ = 0.0f;
  double floor = 0.0;
  math::Vec3f ownerPosition{30.0f, 40.0f, 0.0f}, targetPoint{60.0f, 80.0f, 0.0f}, routePoint{7.0f, 9.0f, 0.0f};
  math::Vec3f targetVelocity{1.5f, -2.0f, 9.0f};
};

TEST_F(CharacterPartsStepTest, MembersStepInTheirOrder) {
  Run();
  const std::string r = Hex(record);
  // Only the first six calls are compared, in order; what the step logs after them is left to the
  // other tests.
  const std::vector<std::string> head(calls.begin(), calls.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"origin step " + r, "part step " + r + " 0.75", "controller step " + r,
                                            "first " + r + " 1", "second " + r + " 0", "route step 1"}));
  EXPECT_EQ(Record().turn, 0x30);                    // the animation's turn added to the record's
  EXPECT_EQ(memory::Load8(self + 716), 1);           // the first slot has a target
  EXPECT_EQ(Record().displacement.x, 1.0f + 8.0f);   // unscaled root motion for code 9
  EXPECT_EQ(Record().displacement.z, 3.0f + 32.0f);
}

TEST_F(CharacterPartsStepTest, TargetSlotsRunOnlyWhileTheOwnerStands) {
  w.defeated = true;
  Run();
  // Both flag values are ruled out, since the slot must not be stepped at all, as opposed to being
  // stepped with 0.
  EXPECT_FALSE(Logged("first " + Hex(record) + " 1"));
  EXPECT_FALSE(Logged("first " + Hex(record) + " 0"));
  EXPECT_TRUE(Logged("route reset"));
  EXPECT_EQ(Record().displacement.x, 1.0f);  // no unscaled root motion for a defeated owner

  // The second slot looks for a target only while the first has none.
  w = World{};
  // The flag passed to the second slot turns from 0, as in the order test, to 1 once the first
  // member reports no target.
  w.firstHasTarget = false;
  Run();
  EXPECT_TRUE(Logged("second " + Hex(record) + " 1"));
}

TEST_F(CharacterPartsStepTest, LocomotionFollowsTheAngleToTheRoutePoint) {
  // The cases sit on both sides of each limit. Up to 0x1FFF either way gives 5, from 0x2000 to
  // 0x6000 gives 3 for a positive and 4 for a negative difference, and anything beyond gives 6.
  // Slot flag 0x2 gives 2 where the same angle would otherwise give 5.
  struct Case {
    int32_t aim;
    uint32_t slotFlags;
    std::string want;
  };
  // The heading is 0x100: d = aim - 0x100.
  for (const Case& k : {Case{0x100 + 0x1FFF, 0, "5"}, Case{0x100 - 0x1FFF, 0, "5"}, Case{0x100, 0, "5"},
                        Case{0x100 + 0x2000, 0, "3"}, Case{0x100 - 0x2000, 0, "4"}, Case{0x100 + 0x6000, 0, "3"},
                        Case{0x100 - 0x6000, 0, "4"}, Case{0x100 + 0x6001, 0, "6"}, Case{0x100 - 0x6001, 0, "6"},
                        Case{0x100 + 0x8000, 0, "6"}, Case{0x100, 0x2, "2"}}) {
    w = World{};
    w.aim = k.aim;
    w.slotFlags = k.slotFlags;
    Run();
    EXPECT_EQ(Requests(), std::vector<std::string>{k.want}) << Hex(uint32_t(k.aim));
    if (k.slotFlags == 0) EXPECT_TRUE(Logged("atan2 -31 -23")) << "the route point minus the owner's position";
  }
}

TEST_F(CharacterPartsStepTest, StandingStillAsksForTheIdleAction) {
  // An empty `want` means that no request may be made. With a busy controller, slot flag 0x4 and a
  // target in range end actions 3 and 6 but not 7, while code 0 leads to request 1 even without a
  // target in range.
  struct Case {
    bool free, inRange, hasTarget;
    uint32_t slotFlags;
    uint8_t code;
    std::vector<std::string> want;
  };
  for (const Case& k : {Case{true, true, true, 0, 9, {"1"}},          // in range: no chase
                        Case{true, false, true, 0x10, 9, {"1"}},      // the slot forbids chasing
                        Case{false, true, true, 0x4, 3, {"1"}},       // busy, arrived while walking
                        Case{false, true, true, 0x4, 6, {"1"}},
                        Case{false, true, true, 0x4, 7, {}},
                        Case{false, false, true, 0x4, 5, {}},
                        Case{false, true, true, 0, 4, {}},
                        Case{false, true, true, 0, 0, {"1"}},         // busy with nothing
                        Case{false, false, false, 0x4, 0, {"1"}}}) {
    w = World{};
    w.free = k.free;
    w.inRange = k.inRange;
    w.firstHasTarget = k.hasTarget;
    w.slotFlags = k.slotFlags;
    w.code = k.code;
    Run();
    EXPECT_EQ(Requests(), k.want) << k.free << k.inRange << k.slotFlags << int(k.code);
  }
}

TEST_F(CharacterPartsStepTest, TheLeashHoldsForThreeHundredTicksAfterAHit) {
  // The owner (30, 40) is 2500 from the origin, beyond the leash of 10; the target point
  // (60, 80) is farther still.
  struct Case {
    // Both limits are exclusive. 1301 - 1000 = 301 ticks lets the leash act, 300 does not; the
    // owner stands 50 from the origin, so a leash of exactly 50 still holds him inside. A target
    // at the owner's own distance is chased too, and (-60, -80) shows that distance counts, not
    // direction.
    uint32_t lastHit, tick;
    float leash;
    math::Vec3f target;
    std::string want;
  };
  for (const Case& k : {Case{1000, 1301, 10.0f, {60, 80, 0}, "1"},   // leash pulls back
                        Case{1000, 1300, 10.0f, {60, 80, 0}, "3"},   // hit 300 ticks ago: still chases
                        Case{1000, 1200, 10.0f, {60, 80, 0}, "3"},
                        Case{1000, 1301, 50.0f, {60, 80, 0}, "3"},   // within the leash
                        Case{1000, 1301, 10.0f, {30, 40, 0}, "3"},   // target no farther than the owner
                        Case{1000, 1301, 10.0f, {-60, -80, 0}, "1"}}) {
    w = World{};
    w.lastHit = k.lastHit;
    w.tick = k.tick;
    w.leash = k.leash;
    targetPoint = k.target;
    Run();
    EXPECT_EQ(Requests(), std::vector<std::string>{k.want}) << k.tick << " " << k.leash << " " << k.target.x;
    // The route receives the same decision as the request: 0 when the leash pulls back, 1 when the
    // chase goes on.
    EXPECT_TRUE(Logged(std::string("route step ") + (k.want == "1" ? "0" : "1")));
  }
}

TEST_F(CharacterPartsStepTest, ViewModesFourAndFiveChaseNothing) {
  // Modes 3 and 6 are the neighbours on either side and must behave normally, which pins the range
  // to exactly 4 and 5.
  for (uint16_t mode : {3, 4, 5, 6}) {
    w = World{};
    w.viewMode = mode;
    Run();
    const bool blind = mode == 4 || mode == 5;
    EXPECT_TRUE(Logged("first " + Hex(record) + (blind ? " 0" : " 1"))) << mode;
    EXPECT_TRUE(Logged(std::string("route step ") + (blind ? "0" : "1"))) << mode;
    EXPECT_EQ(Requests(), std::vector<std::string>{blind ? "1" : "3"}) << mode;
  }
}

TEST_F(CharacterPartsStepTest, FacingTurnsByStepOrAtOnce) {
  // Aiming at a target that is in range turns at once unless the rule asks for steps.
  struct Case {
    // The turn is made at once only when all four conditions hold: in range, rule bit 0x2 set,
    // parts flag 0x1 clear and owner slot 9 at 1. The first case meets them, and the others break
    // one each and fall back to a step.
    bool inRange;
    uint32_t rule, partsFlags;
    int32_t slot9;
    bool stepped;
  };
  for (const Case& k : {Case{true, 0x2, 0, 1, false}, Case{false, 0x2, 0, 1, true}, Case{true, 0, 0, 1, true},
                        Case{true, 0x2, 0x1, 1, true}, Case{true, 0x2, 0, 2, true}}) {
    w = World{};
    w.aims = true;
    w.inRange = k.inRange;
    w.rule = k.rule;
    w.partsFlags = k.partsFlags;
    w.ownerSlot9 = k.slot9;
    w.aim = 0x1100;
    Run();
    // Not chasing: the aim is the target's own position.
    if (k.stepped) {
      // Out of range the owner is chasing, so he turns to the route point (7, 9) instead of the
      // target.
      EXPECT_TRUE(Logged(k.inRange ? "turn towards 40 50 0" : "turn towards 7 9 0"));
      // 0x40 times the time scale 0.75, truncated, after the animation's 0x20 and the 0x10 given.
      EXPECT_EQ(Record().turn, 0x10 + 0x20 + 0x30);
    } else {
      // The whole difference of 0x1000 is added unscaled by time, giving 0x1030.
      EXPECT_EQ(Record().turn, 0x10 + 0x20 + (0x1100 - 0x100));
      EXPECT_TRUE(Logged("atan2 10 10"));
    }
  }
  // A defeated target's hunter (no health) keeps the facing of the animation alone.
  w = World{};
  w.aims = true;
  // The health is read through the owner's slot 40. With health left, this case would take a step
  // and end at 0x60.
  w.health = 0.0f;
  Run();
  EXPECT_EQ(Record().turn, 0x30);
}

// With a lead speed s the faced target is led by its motion: k = its plane distance / s, the
// aim moves by k times its velocity in x and y and by k times 0.25 in height.
TEST_F(CharacterPartsStepTest, AFacedTargetIsLedByItsMotion) {
  PlantF32(0x1B3D48, 0.25f);
  // The distance is fixed at 20 so that k comes out whole: 20 / 4 = 5. The aim is then 40 + 5 *
  // 1.5 = 47.5, 50 - 5 * 2 = 40 and 0 + 5 * 0.25 = 1.25; the target's own z velocity of 9 plays no
  // part.
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [this](uint32_t a, uint32_t b) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(a), q = memory::Ref<math::Vec3f>(b);
    Log("distance " + PartsStepNumber(p.x) + " " + PartsStepNumber(p.y) + " / " + PartsStepNumber(q.x) + " " +
        PartsStepNumber(q.y));
    return 20.0;
  });
  w = World{};
  w.aims = true;
  w.inRange = true;
  w.rule = 0;
  leadSpeed = 4.0f;  // k = 5
  Run();
  EXPECT_TRUE(Logged("distance 40 50 / 30 40"));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "target velocity"), 2);
  EXPECT_TRUE(Logged("turn towards 47.5 40 1.25"));
  // Zero means no lead: the velocity is not even asked for, and the aim is the plain position.
  leadSpeed = 0.0f;
  Run();
  EXPECT_TRUE(Logged("turn towards 40 50 0"));
  EXPECT_FALSE(Logged("target velocity"));
}

TEST_F(CharacterPartsStepTest, WalkingSlowsWithTheTurnStillToMake) {
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1C2D00, 0x3000);
  PlantF32(0x1BDD54, 0x1000);
  PlantF32(0x1B99C0, 1.0f / 0x4000);
  // Up to 0x1000 the factor is 1, from there to 0x3000 it is 1 - d / 0x4000, and past that 0. So
  // it jumps at both limits: 0x2000 gives 0.5 and 0x3000 gives 0.25, while 0x3001 stops the walk.
  // The sign of d doesn't matter.
  struct Case {
    int32_t aim;
    float factor;
  };
  for (const Case& k : {Case{0x100, 1.0f}, Case{0x100 + 0x1000, 1.0f}, Case{0x100 - 0x2000, 0.5f},
                        Case{0x100 + 0x3000, 0.25f}, Case{0x100 + 0x3001, 0.0f}}) {
    w = World{};
    // Code 2 has its root motion scaled by the turn, unlike the default code 9, whose motion is
    // added whole.
    w.code = 2;
    w.aim = k.aim;
    w.free = false;
    Run();
    EXPECT_EQ(Record().displacement.x, 1.0f + 8.0f * k.factor) << Hex(uint32_t(k.aim));
    EXPECT_EQ(Record().displacement.y, 2.0f + 16.0f * k.factor);
    EXPECT_EQ(Record().displacement.z, 3.0f + 32.0f * k.factor);
    // No aim: the angle is taken to the facing vector (cos, sin) from the owner.
    EXPECT_TRUE(Logged("atan2 -39.75 -29.5"));
  }
}

TEST_F(CharacterPartsStepTest, TheFloorPullsWithinItsLimits) {
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1C7B48, -4.0f);  // the largest fall of one step
  PlantF32(0x1B4A74, 3.0f);   // the largest rise
  PlantF32(0x2C2F30, 0.5f);   // the floor offset
  PlantF32(0x1B7F34, 2.5f);   // the hover offset
  // `want` is the record's 3 plus the pull, before the root motion's 32. The resting height is
  // floor plus offset, so floor 10 rests at 10.5: from 12.0 the pull is -1.5, and from 20.0 the
  // gap of -9.5 is cut to -4. With flag 0x400 the 2.5 replaces the 0.5 instead of adding to it:
  // 12.5 - 11 = 1.5.
  struct Case {
    double floor;
    uint32_t flags;
    float ownerZ, want;
  };
  for (const Case& k : {Case{9.5, 0x2, 10.0f, 3.0f},      // at the floor
                        Case{10.0, 0x2, 11.5f, 3.0f},     // within 1.0 above
                        Case{10.0, 0x2, 9.5f, 3.0f},      // within 1.0 below
                        Case{10.0, 0x2, 12.0f, 1.5f},     // 1.5 above: falls 1.5
                        Case{10.0, 0x2, 20.0f, -1.0f},    // falls at most 4
                        Case{10.0, 0x2, 9.0f, 4.5f},      // rises 1.5
                        Case{10.0, 0x2, 2.0f, 6.0f},      // rises at most 3
                        Case{10.0, 0x402, 11.0f, 4.5f},   // hovering: 2.5 above the floor
                        Case{10.0, 0x0, 20.0f, 3.0f}}) {  // not kept to the floor
    w = World{};
    w.ctlFlags = k.flags;
    w.firstHasTarget = false;
    floor = k.floor;
    ownerPosition.z = k.ownerZ;
    Run();
    EXPECT_EQ(Record().displacement.z, k.want + 32.0f) << k.ownerZ << " " << k.flags;
    if (k.flags != 0) EXPECT_TRUE(Logged("floor 7A5E0 30 40 " + PartsStepNumber(k.ownerZ) + " 3"));
  }
}

TEST_F(CharacterPartsStepTest, TheCommandFlagSendsCharactersToActionSeven) {
  // Bit 0x4 of the planted byte triggers the request, and 0xFB, every bit but that one, shows that
  // no other does. Controller flag 0x2 or a current code of 19 holds it back.
  struct Case {
    uint8_t byte;
    uint32_t flags;
    uint8_t code;
    bool sent;
  };
  for (const Case& k : {Case{0x4, 0, 9, true}, Case{0x0, 0, 9, false}, Case{0x4, 0x2, 9, false},
                        Case{0x4, 0, 19, false}, Case{0xFB, 0, 9, false}}) {
    w = World{};
    w.ctlFlags = k.flags;
    w.code = k.code;
    w.free = false;
    PlantU8(0x2AFCDD, k.byte);
    PlantF32(0x2C3068, -1000.0f);
    Run();
    EXPECT_EQ(Logged("request 7"), k.sent) << int(k.byte) << " " << k.flags << " " << int(k.code);
    EXPECT_EQ(Logged("attach " + Hex(owner)), k.sent);
  }
  EXPECT_EQ(memory::Load8(self + 716), 1);
}

TEST_F(CharacterPartsStepTest, TypedStepRunsTheMembersAndTheOwnersMode) {
  typed = true;
  // Mode 7 leaves the route alone, mode 8 steps it with 1 for route word 2 but not for 1, and
  // modes 0 and 9 step it with 0.
  struct Case {
    uint32_t mode, routeWord;
    std::vector<std::string> route;
  };
  for (const Case& k : {Case{7, 5, {}}, Case{8, 1, {}}, Case{8, 2, {"route step 1"}}, Case{0, 2, {"route step 0"}},
                        Case{9, 0, {"route step 0"}}}) {
    ownerMode = k.mode;
    ownerRouteWord = k.routeWord;
    w = World{};
    Run();
    const std::string r = Hex(record);
    const std::vector<std::string> head(calls.begin(), calls.begin() + 7);
    // Unlike the plain step, both slots get 0 although the first member has a target, and the
    // member itself is stepped, with 1, before the reach is tested.
    EXPECT_EQ(head, (std::vector<std::string>{"origin step " + r, "part step " + r + " 0.75", "controller step " + r,
                                              "first " + r + " 0", "second " + r + " 0", "target step " + r + " 1",
                                              "can reach"}));
    std::vector<std::string> route;
    for (const std::string& s : calls)
      if (s.rfind("route step", 0) == 0) route.push_back(s);
    EXPECT_EQ(route, k.route) << k.mode << " " << k.routeWord;
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Record().turn, 0x30);  // no aim: the animation's turn only
    EXPECT_EQ(Record().displacement.y, 2.0f + 16.0f);
  }
}

TEST_F(CharacterPartsStepTest, TypedStepFacesAndWalksTowardsTheTarget) {
  typed = true;
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1C2D00, 0x3000);
  PlantF32(0x1BDD54, 0x1000);
  PlantF32(0x1B99C0, 1.0f / 0x4000);
  // Turning at once needs both reach and owner slot 9 at 1; otherwise the scaled step of 0x30 is
  // added. The walk factor comes from the difference before the turn, so a turn of 0x2000 made at
  // once still halves the motion.
  struct Case {
    uint8_t reach;
    int32_t slot9;
    int32_t aim;
    int16_t turn;
    float factor;
  };
  // Mode 0: the flag is 0, so the aim is the target's position (40, 50, 0).
  for (const Case& k : {Case{1, 1, 0x100, 0x10 + 0x20, 1.0f}, Case{1, 1, 0x100 + 0x2000, 0x10 + 0x20 + 0x2000, 0.5f},
                        Case{1, 1, 0x100 + 0x3001, int16_t(0x10 + 0x20 + 0x3001), 0.0f},
                        Case{0, 1, 0x100, 0x10 + 0x20 + 0x30, 1.0f}, Case{1, 2, 0x100, 0x10 + 0x20 + 0x30, 1.0f}}) {
    ownerMode = 0;
    canReach = k.reach;
    w = World{};
    w.aims = true;
    w.ownerSlot9 = k.slot9;
    w.code = 2;
    w.aim = k.aim;
    Run();
    EXPECT_EQ(Record().turn, k.turn) << k.aim;
    EXPECT_EQ(Record().displacement.x, 1.0f + 8.0f * k.factor) << k.aim;
    EXPECT_TRUE(Logged("atan2 10 10"));
    if (k.reach == 0 || k.slot9 > 1) EXPECT_TRUE(Logged("turn towards 40 50 0"));
  }
  // Mode 7 sets the flag: the target only while the active slot's flags (its slot 6) have bit 2,
  // else the route's point.
  for (const uint32_t slotFlags : {0x4u, 0x0u}) {
    ownerMode = 7;
    canReach = 1;
    w = World{};
    w.aims = true;
    w.ownerSlot9 = 1;
    w.code = 2;
    w.slotFlags = slotFlags;
    Run();
    EXPECT_EQ(Logged("atan2 10 10"), slotFlags != 0) << slotFlags;
    EXPECT_EQ(Logged("atan2 -31 -23"), slotFlags == 0) << slotFlags;
  }
}

}  // namespace
}  // namespace members
