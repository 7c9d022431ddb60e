/*
 * Runs the power through its table slots and entry points against faked callees, which check their
 * arguments and record the order in which they are reached. The first fixture plants memory and
 * fakes, and leaves creation to each test, so construction, destruction and target search can be
 * checked through a log of strings. The second fixture creates the instance on those fakes, then
 * replaces some and adds others that record numbers, and the phase tests step cast, reach, pull
 * and finish one at a time. Data passes through shared state: the instance block, the target
 * handle inside it, the planted tick, and the maps of positions and masks that the fakes consult.
 * Fakes must be in place before the call that reaches them, and the instance accessors need a
 * successful creation first.
 */
#include "title/powers/power70.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Where the current tick is planted. Tests move time by planting a new value here; nothing
// advances it by itself.
constexpr uint32_t kP70TestTick = 0x2AFD58;
constexpr uint32_t kP70TestClip = 0x7A5100;
constexpr uint32_t kP70TestPosition = dispatch::TitleEntry(29, 0xFB0);
constexpr uint32_t kP70TestHeading = dispatch::TitleEntry(29, 0xFB1);
constexpr uint32_t kP70TestHeight = dispatch::TitleEntry(29, 0xFB2);
// What the faked handle lookup gives for a handle holding 0. It is a non-zero value, so an empty
// target cannot be recognised by comparing the lookup's result with 0.
constexpr uint32_t kP70TestNull = 0x44F340;

// Fixture for creation, destruction, target search, aim point and sprites. SetUp builds the owner,
// three objects and the fakes but no instance, so a test calls Create() before it uses P(),
// Update(), Acquire() or AimPoint().
class Power70Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    // The base for the end ticks expected later: a start at 1000 with an animation of length 37
    // ends at 1037.
    PlantU32(kP70TestTick, 1000);
    descriptor = StartupDescriptor(kPower70Vtable, 70, 0xC3E7C);
    // The owner's word at 608 leads to a record whose first word is 0x9ACC. The item lookup below
    // expects that value as its pack, which shows that it was read through the owner.
    const uint32_t record = Alloc(16);
    memory::Store32(record, 0x9ACC);
    memory::Store32(hero + 608, record);

    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 204u);
      // The assignment belongs to the last operand of the conditional, so a failed allocation
      // returns 0 and leaves the instance member as it was.
      return failAllocation ? 0u : instance = AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { log.push_back("free " + std::to_string(block)); });
    // Stands in for the base constructor and fills the base fields that later steps read. It
    // writes the base's own vtable, so the construction test can tell that the derived constructor
    // replaced it afterwards.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [this](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          EXPECT_EQ(start, 1);
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          log.push_back("base construct");
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      log.push_back("base destruct");
    });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt,
                                   [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    // The beam lies inside the instance at offset 52, so its address is derived from the block and
    // needs no allocation of its own.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, float, float, float, float)>(
        kPowerBeamConstructAt, [this](uint32_t self, int32_t count, float m, float l, float s, float d) {
          EXPECT_EQ(self, instance + 52);
          EXPECT_EQ(count, 100);
          EXPECT_EQ(m, kPower70BeamMass());
          EXPECT_EQ(l, kPower70BeamLength());
          EXPECT_EQ(s, kPower70BeamStiffness());
          EXPECT_EQ(d, kPower70BeamDamping());
          log.push_back("beam");
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kPowerBeamReleaseBufferAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance + 52);
      log.push_back("beam buffer");
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
      EXPECT_EQ(h, instance + 196);
      // An empty handle is a zero word. The other handle fakes and the tests that plant a target
      // rely on this form.
      memory::Store32(h, 0);
      log.push_back("handle");
      return h;
    });
    // One release routine serves two kinds of block, told apart by address: the target handle at
    // offset 196, and otherwise the hit list, which must be the one given to the latest cast.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      if (h == instance + 196) {
        log.push_back("release target");
      } else {
        EXPECT_EQ(h, hitList);
        log.push_back("release hits");
      }
    });
    // Slots 1, 3 and 7 are filled here. The table needs 48 entries because the step fixture later
    // writes slot 47 as well.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP70TestPosition, slots[3] = kP70TestHeading, slots[7] = kP70TestHeight;
    const uint32_t table = Table(slots);
    memory::Store32(hero, table);
    positions[hero] = {10.0f, 20.0f, 4.0f};
    // The objects share the owner's table, so a slot written through the owner changes for them
    // too. That is why the fakes meant for the owner check which object they were called on.
    for (uint32_t& o : objects) {
      o = Alloc(64);
      memory::Store32(o, table);
    }
    positions[objects[0]] = {1.0f, 2.0f, 3.0f};
    positions[objects[1]] = {-5.0f, 6.0f, 7.5f};
    positions[objects[2]] = {8.0f, -9.0f, 0.25f};
    // Copies the position from the map into the object's own block on each call and returns its
    // address. Changing the map is therefore enough to move an object, while an object absent from
    // the map makes at() throw.
    Fake<Thiscall, uint32_t(uint32_t)>(kP70TestPosition, [this](uint32_t o) {
      const uint32_t at = o + 48;
      memory::Ref<math::Vec3f>(at) = positions.at(o);
      return at;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP70TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      // The upper half is deliberately non-zero: the search expects 0x1234, so passing the whole
      // word on instead of its low 16 bits fails the test.
      return 0xABCD1234u;
    });
    // The same height for each object, so an aim point lies 3 times the aim share above the
    // target's position.
    Fake<Thiscall, float(uint32_t)>(kP70TestHeight, [](uint32_t) { return 3.0f; });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t t = memory::Load32(h);
      return t ? t : kP70TestNull;
    });
    // Stores the object itself in the handle, which lets tests plant or read a target directly as
    // the word at offset 196.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t o) {
      EXPECT_EQ(h, instance + 196);
      memory::Store32(h, o);
      log.push_back("set " + std::to_string(o));
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x69B92, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 3);
      // The search radius comes from this value: 6 times the search factor at level 3.
      return 6.0f;
    });
    // These two planted words must be combined by OR with the power's own bits. They share no bit
    // with them, so a dropped half shows: 0x800300 with 0x4001 gives 0x804301, and 0x2C with 0x100
    // gives 0x12C.
    PlantU32(0x3189B0, 0x4001);
    PlantU32(0x3189B4, 0x100);
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x800300u | 0x4001);
      EXPECT_EQ(memory::Load32(mask + 4), 0x2Cu | 0x100);
      log.push_back("push");
    });
    Fake<Cdecl, void()>(0x59128, [this] { log.push_back("pop"); });
    // Checks the search shape around the owner and answers with a linked list built from the hits
    // member. The last two arguments are left unnamed because they are not checked.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius,
                                                float sector, uint32_t lo, uint32_t hi, uint32_t list,
                                                uint32_t filter, float, uint32_t) {
      const math::Vec3f from = positions.at(hero);
      EXPECT_EQ(x, from.x);
      EXPECT_EQ(y, from.y);
      EXPECT_EQ(z, from.z);
      EXPECT_EQ(heading, 0x1234u);
      EXPECT_EQ(radius, 6.0f * kPower70SearchFactor());
      EXPECT_EQ(sector, kPower70SearchSector());
      EXPECT_EQ(lo, 0u);
      EXPECT_EQ(hi, 0x12u);
      EXPECT_EQ(filter, 0u);
      // Remembered so that the release fake can verify that this very list is given back after the
      // choice.
      hitList = list;
      // Each new node is written into the first word of the one before, beginning with the list
      // head, so the nodes keep the order of hits. The object sits at offset 12 of its node; with
      // no hits the head stays untouched.
      uint32_t previous = list;
      for (uint32_t o : hits) {
        const uint32_t node = Alloc(16);
        memory::Store32(node + 12, o);
        memory::Store32(previous, node);
        previous = node;
      }
      log.push_back("cast");
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0u);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, kPower70Blend());
          EXPECT_EQ(flags, 0x806u);
          EXPECT_EQ(out, instance + 184);
          // The clip goes through the out pointer while the length is the return value. The caller
          // needs both: one for its animation field, the other for its end tick.
          memory::Store32(out, kP70TestClip);
          log.push_back("animation " + memory::ReadGuestCString(name, 32));
          return 37;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(load, 1u);
      log.push_back("item " + memory::ReadGuestCString(name, 32));
      // The two models get different values, so swapped fields would be noticed. Any name other
      // than the first model's gets the second value, and the logged name tells which item was
      // really asked for.
      return name == kPower70HookModel ? 0x5151u : 0x5252u;
    });
  }
  // Creates through the start slot of the descriptor's table, so a wrong table entry fails as well
  // as a wrong routine. The level is 3 and the owner the hero, as the fakes expect; the result is
  // the new block, or 0 if allocation failed.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower70Vtable + 4 * kDescriptorStartSlot), descriptor, 3, hero, 0, 0x1234);
  }
  // A typed view of the live block, not a copy: writes through it set up the state for the next
  // step. It needs the instance address that Create() leaves behind.
  Power70Instance& P() { return memory::Ref<Power70Instance>(instance); }
  // Reads the routine from the instance's own vtable, so it also proves that construction
  // installed the right table and that the update sits in the expected slot.
  void Update() {
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 0x55);
  }

  void Acquire() { Call<Thiscall, void(uint32_t)>(kPower70AcquireTargetAt, instance); }
  math::Vec3f AimPoint() {
    const uint32_t out = Alloc(12);
    // The callee returns the address of the caller's result buffer. The extra parentheses keep the
    // commas of the template arguments from splitting the macro's arguments.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower70TargetAimPointAt, instance, out)), out);
    return memory::Ref<math::Vec3f>(out);
  }

  uint32_t descriptor = 0, instance = 0, hitList = 0;
  uint32_t objects[3] = {};
  // What the next cast reports, in order. The order matters, since the choice of target prefers
  // earlier hits.
  std::vector<uint32_t> hits;
  std::map<uint32_t, math::Vec3f> positions;
  bool failAllocation = false;
  // The order in which the fakes were reached. Tests clear it after Create() when they look at a
  // later step alone.
  std::vector<std::string> log;
};

// The handle is built before the cast animation starts, and the hook models are looked up last.
// The full log is compared, so a call added or moved among the logged ones fails here.
TEST_F(Power70Test, ConstructionBuildsTheBeamStartsTheCastAndFindsTheHook) {
  ASSERT_EQ(Create(), instance);
  EXPECT_EQ(P().base.vtable, Power70Instance::Vtable());
  EXPECT_EQ(P().base.level, 3);
  EXPECT_EQ(P().base.descriptor, descriptor);
  EXPECT_EQ(P().phase, 0);
  // The planted tick 1000 plus the animation's length of 37.
  EXPECT_EQ(P().endTick, 1037);
  EXPECT_EQ(P().animation, kP70TestClip);
  EXPECT_EQ(P().hookModel, 0x5151u);
  EXPECT_EQ(P().hookModelSecond, 0x5252u);
  EXPECT_EQ(P().trail, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"base construct", "beam", "handle", "animation p70_cast",
                                           "item hook_model", "item hook_model_b"}));
}

TEST_F(Power70Test, FailedAllocationStartsNothing) {
  failAllocation = true;
  EXPECT_EQ(Create(), 0u);
  // An empty log shows that neither the base constructor nor anything after it ran on the null
  // block.
  EXPECT_TRUE(log.empty());
}

// The flag decides whether the block is freed: with 1 the log ends in the free, with 0 it stops at
// the base destructor. The same block can be destroyed twice here because the faked free merely
// logs.
TEST_F(Power70Test, DestructionReleasesTheTargetAndTheBeamBeforeTheBase) {
  ASSERT_EQ(Create(), instance);
  log.clear();
  using Delete = uint32_t(uint32_t, uint8_t);
  EXPECT_EQ((Call<Thiscall, Delete>(kPower70InstanceDeletingDestructorAt, instance, 1)), instance);
  const std::vector<std::string> deleted{"release target", "beam buffer", "base destruct",
                                         "free " + std::to_string(instance)};
  EXPECT_EQ(log, deleted);
  log.clear();
  Call<Thiscall, Delete>(kPower70InstanceDeletingDestructorAt, instance, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"release target", "beam buffer", "base destruct"}));
}

// The end condition is the tick reaching the end tick, equality included: with an end of 1037,
// tick 1036 logs nothing while 1037 and 1040 each log one call.
TEST_F(Power70Test, TheFinishingPhaseEndsOnceTheTickIsReached) {
  ASSERT_EQ(Create(), instance);
  log.clear();
  P().phase = 3;
  struct Case {
    int32_t tick;
    bool ends;
  };
  for (const Case& k : {Case{1036, false}, Case{1037, true}, Case{1040, true}}) {
    PlantU32(kP70TestTick, uint32_t(k.tick));
    log.clear();
    Update();
    EXPECT_EQ(log.size(), k.ends ? 1u : 0u) << k.tick;
  }
  PlantU32(kP70TestTick, 2000);
  // Values just outside the known phases must do nothing, even at tick 2000, long after the end
  // tick.
  for (int32_t phase : {4, -1}) {
    P().phase = phase;
    log.clear();
    Update();
    EXPECT_TRUE(log.empty()) << phase;
  }
}

// A later hit with the hero bit beats an earlier one without it, and among several with the bit
// the earliest wins. Without such a hit the first of the list is taken, and an empty list leaves
// no target.
TEST_F(Power70Test, TheTargetIsTheFirstHeroHitElseTheFirstHit) {
  ASSERT_EQ(Create(), instance);
  struct Case {
    std::vector<uint32_t> hits;
    std::vector<uint64_t> masks;
    uint32_t chosen;
  };
  // Masks are 64 bits wide and this bit lies in the upper word. In the first case objects 1 and 2
  // both carry it, so object 1 is chosen although object 0 was hit earlier.
  const uint64_t heroBit = uint64_t(0x10) << 32;
  const Case cases[] = {
      {{objects[0], objects[1], objects[2]}, {0x100, heroBit | 1, heroBit}, objects[1]},
      {{objects[0], objects[1]}, {0x100, 0x800000}, objects[0]},
      {{}, {}, 0},
  };
  for (const Case& k : cases) {
    // Emptied for each case, because a target still held from the case before would suppress the
    // search.
    memory::Store32(instance + 196, 0);
    hits = k.hits;
    for (size_t i = 0; i < k.hits.size(); ++i) masks[k.hits[i]] = k.masks[i];
    log.clear();
    Acquire();
    // The mask is popped straight after the cast, and the handle is cleared before a choice is
    // stored. With no hits, that clearing is the only set in the log.
    std::vector<std::string> expected{"push", "cast", "pop", "set 0"};
    if (k.chosen) expected.push_back("set " + std::to_string(k.chosen));
    expected.push_back("release hits");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(memory::Load32(instance + 196), k.chosen);
  }
}

// A held target short-circuits the search: the log stays empty, so not even the mask is pushed.
// Once the target has the bit 0x800000, the next call searches again and takes the new hit.
TEST_F(Power70Test, AHeldTargetIsKeptUntilItLeaves) {
  ASSERT_EQ(Create(), instance);
  memory::Store32(instance + 196, objects[2]);
  // Sets the low word's bits below 0x800000 together with 0xC in the upper word, to show that none
  // of them makes the power let go. The same two upper bits do spare an object from damage in the
  // pull.
  masks[objects[2]] = uint64_t(0xC) << 32 | 0x7FFFFF;
  log.clear();
  Acquire();
  EXPECT_TRUE(log.empty());
  masks[objects[2]] = 0x800000;
  hits = {objects[0]};
  masks[objects[0]] = 0;
  Acquire();
  EXPECT_EQ(memory::Load32(instance + 196), objects[0]);
}

// Without a target the aim point is the zero vector, so a caller has to look at the handle to tell
// that apart from a real point. With one, x and y are the target's own and z alone is raised.
TEST_F(Power70Test, TheAimPointIsRaisedByAShareOfTheTargetsHeight) {
  ASSERT_EQ(Create(), instance);
  const math::Vec3f none = AimPoint();
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
  memory::Store32(instance + 196, objects[1]);
  const math::Vec3f aim = AimPoint();
  EXPECT_EQ(aim.x, -5.0f);
  EXPECT_EQ(aim.y, 6.0f);
  EXPECT_EQ(aim.z, 7.5f + 3.0f * kPower70AimHeight());
}

// Sprites start at a segment's first point and advance by one unit along its direction. From (1,
// 2, 3) to (4, 6, 3) the step is (0.6, 0.8, 0) and the sprites stand at distances 0 to 4, so the
// end point is left to the segment that starts there.
TEST_F(Power70Test, EachBeamSegmentGetsASpriteAtEveryWholeUnit) {
  ASSERT_EQ(Create(), instance);
  const math::Vec3f points[] = {{1, 2, 3}, {4, 6, 3}, {4, 6, 3}, {4, 6, 5.5f}};
  // Beam points are 24 bytes apart, with the position in the first 12. The repeated third point
  // makes a segment of length 0, which must be skipped since it has no direction.
  const uint32_t buffer = Alloc(24 * 4);
  for (uint32_t i = 0; i < 4; ++i) memory::Ref<math::Vec3f>(buffer + 24 * i) = points[i];
  P().beam.count = 4;
  P().beam.points = buffer;
  PlantU32(0x2C2FD8, 0x5A5A);
  Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
    const math::Vec3f e = memory::Ref<math::Vec3f>(v);
    return std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z);
  });
  std::vector<math::Vec3f> queued;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                   int32_t)>(0x606D9, [&](float x, float y, float z, float a4, float size, int32_t r, int32_t g,
                                          int32_t b, int32_t alpha, uint32_t sprite, int32_t w1, int32_t w2) {
    EXPECT_EQ(a4, 0.0f);
    EXPECT_EQ(size, kPower70SpriteSize());
    EXPECT_EQ(r, 24);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 48);
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(sprite, 0x5A5Au);
    // One check for two arguments: the OR is 0 only if both are 0.
    EXPECT_EQ(w1 | w2, 0);
    queued.push_back({x, y, z});
  });
  Call<Thiscall, void(uint32_t)>(kPower70DrawBeamSpritesAt, instance);
  // Length 5 gives 5 sprites, the empty segment none, length 2.5 gives 3.
  const math::Vec3f expected[] = {{1, 2, 3},       {1.6f, 2.8f, 3}, {2.2f, 3.6f, 3}, {2.8f, 4.4f, 3},
                                  {3.4f, 5.2f, 3}, {4, 6, 3},       {4, 6, 4},       {4, 6, 5}};
  // A fatal check, because the loop below indexes the expected array by the number of queued
  // sprites.
  ASSERT_EQ(queued.size(), std::size(expected));
  for (size_t i = 0; i < queued.size(); ++i) {
    EXPECT_NEAR(queued[i].x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(queued[i].y, expected[i].y, 1e-5) << i;
    EXPECT_NEAR(queued[i].z, expected[i].z, 1e-5) << i;
  }
}

// The phases' fixture: the owner's further slots, the beam, the trail, sounds, the pull's move
// and damage, and the hook's drawing, each recording what it was given.
constexpr uint32_t kP70TestFacePoint = dispatch::TitleEntry(29, 0xFF0);  // the test's own routines
constexpr uint32_t kP70TestRadius = dispatch::TitleEntry(29, 0xFF1);
constexpr uint32_t kP70TestRender = dispatch::TitleEntry(29, 0xFF2);
constexpr uint32_t kP70TestRenderModel = dispatch::TitleEntry(29, 0xFF3);
constexpr uint32_t kP70TestModel = 0x7A7A00;

// One recorded call. Addresses, integers and floats are all kept as double, which holds any 32-bit
// integer or float exactly, so most values can be compared for equality without a tolerance.
struct P70Call {
  std::string what;
  std::vector<double> values;
};

// Fixture for the phases. The instance is created with the base fixture's fakes and keeps what
// they returned, such as the hook models; the fakes set up afterwards record into calls, while the
// search fakes still write to log.
class Power70StepTest : public Power70Test {
 protected:
  void SetUp() override {
    Power70Test::SetUp();
    // A failed fatal check in SetUp keeps the test body from running, so no test steps an instance
    // that was not created.
    ASSERT_EQ(Create(), instance);
    log.clear();
    // Starts the objects with no mask bits, so a test sets just the bits it is about.
    for (uint32_t o : objects) masks[o] = 0;
    const uint32_t table = memory::Load32(hero);
    memory::Store32(table + 4 * 5, kP70TestRadius);
    memory::Store32(table + 4 * 38, kP70TestRender);
    memory::Store32(table + 4 * 47, kP70TestFacePoint);
    // The model is reached in two hops: the owner's slot 38 gives this object, and slot 1 of its
    // own table gives the model.
    render = Alloc(8);
    memory::Store32(render, Table({0, kP70TestRenderModel}));
    Fake<Thiscall, void(uint32_t, float, float, float, float)>(
        kP70TestFacePoint, [this](uint32_t o, float a, float x, float y, float z) {
          EXPECT_EQ(o, hero);
          Record("face", {a, x, y, z});
        });
    Fake<Thiscall, float(uint32_t)>(kP70TestRadius, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 2.0f;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP70TestRender, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return render;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP70TestRenderModel, [this](uint32_t o) {
      EXPECT_EQ(o, render);
      return kP70TestModel;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                        uint32_t out, float scale) {
          EXPECT_EQ(model, kP70TestModel);
          EXPECT_EQ(pose, hero + 164);
          // A marker in the first float of the frame. The beam update checks for it, which proves
          // that it was handed the frame built here and not some other buffer.
          memory::StoreF32(out, 77.0f);
          Record("hand", {x, y, z, double(heading), double(node), scale});
        });
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x67B52, [this](uint32_t beam, uint32_t frame, float dt) {
      EXPECT_EQ(beam, instance + 52);
      EXPECT_EQ(memory::LoadF32(frame), 77.0f);
      // Read from the instance at the moment of the call, so the record shows that the beam's end
      // was set before the update and not after it.
      const math::Vec3f end = P().beam.end;
      Record("beam update", {end.x, end.y, end.z, dt});
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float)>(0xA61FE, [this](uint32_t beam, uint32_t out, float t) {
      EXPECT_EQ(beam, instance + 52);
      // Parameter 0 is the beam's start and any other value its tip. Tests move beamStart to
      // choose the distance from which the reach is computed.
      memory::Ref<math::Vec3f>(out) = t == 0.0f ? beamStart : beamTip;
      Record("point at", {t});
      return out;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x64FB0, [this](uint32_t beam, float v) {
      EXPECT_EQ(beam, instance + 52);
      Record("kind 2", {v});
    });
    Fake<Thiscall, void(uint32_t, float)>(0x6513B, [this](uint32_t beam, float v) {
      EXPECT_EQ(beam, instance + 52);
      Record("kind 5", {v});
    });
    Fake<Thiscall, void(uint32_t, float)>(0x64C58, [this](uint32_t beam, float v) {
      EXPECT_EQ(beam, instance + 52);
      Record("rate", {v});
    });
    Fake<Cdecl, int32_t(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5EA1D, [this](uint32_t mode, int32_t parameter, float width, uint32_t word, uint32_t r, uint32_t g,
                        uint32_t b, uint32_t a) {
          Record("trail", {double(mode), double(parameter), width, double(word), double(r), double(g), double(b),
                           double(a)});
          // The trail's identifier. It must differ from 0, because an instance whose trail field
          // is 0 lays no trail points.
          return 0x0203;
        });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](int32_t trail, float ax, float ay, float az, float bx, float by, float bz, float w) {
          Record("trail point", {double(trail), ax, ay, az, bx, by, bz, w});
        });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 19);
      memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      // The owner's side vector. Its parts differ in size and sign, so swapped axes or a wrong
      // sign show up in the trail pair.
      memory::Ref<math::Vec3f>(out) = {0.5f, -0.25f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<math::Vec3f>(out) = {0.6f, 0.8f, 0.0f};
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f e = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z);
    });
    // Each item of the pack is known by its name's address.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(load, 1u);
      return name;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      Record("sound", {double(sound), volume});
      return 5;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0u);
          EXPECT_EQ(out, instance + 184);
          Record("animation", {double(name), double(mode), blend, double(flags)});
          return animationLength;
        });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t o, int32_t state) {
      EXPECT_EQ(o, hero);
      Record("request", {double(state)});
      return 1u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t met, uint32_t quiet) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(ignore | narrow | quiet, 0u);
          EXPECT_NE(met, 0u);
          // The caller has to clear the word for the met object before the move, since a move that
          // meets nothing may leave it alone.
          EXPECT_EQ(memory::Load32(met), 0u);
          memory::Store32(met, moveMet);
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Record("move", {v.x, v.y, v.z});
          return moveResult;
        });
    Fake<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x72727, [this](uint32_t at, float size, uint32_t a, uint32_t b, uint32_t flags) {
          const math::Vec3f p = memory::Ref<math::Vec3f>(at);
          EXPECT_EQ(a, hero);
          EXPECT_EQ(flags, 0u);
          Record("impact", {p.x, p.y, p.z, size, double(b)});
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t target, uint32_t o, uint32_t name) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(name, descriptor + 260);
      Record("proc", {double(target)});
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t flags, uint32_t a, uint32_t b,
                        uint32_t cc, uint32_t push) {
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(a | b | cc | push, 0u);
          Record("damage", {double(target), lo, hi, double(flags)});
        });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      Record("scaled", {});
      // A fixed amount that is expected as both the lower and the upper bound of the damage.
      return 42.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      Record("roll", {});
      return roll;
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93454, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 3);
      return chance;
    });
  }

  void Record(const std::string& what, std::vector<double> values) { calls.push_back({what, std::move(values)}); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const P70Call& k : calls) names.push_back(k.what);
    return names;
  }
  // Returns the call of that name and fails the test unless there is exactly one. With none it
  // returns an empty record, with several the last. The reference points into calls, so it must
  // not be used after calls is cleared or grows.
  const P70Call& Only(const std::string& what) {
    const P70Call* found = nullptr;
    int count = 0;
    for (const P70Call& k : calls)
      if (k.what == what) found = &k, ++count;
    EXPECT_EQ(count, 1) << what;
    static const P70Call none{};
    return found ? *found : none;
  }
  // The first value of the one call of that name, or NaN without it.
  double First(const std::string& what) {
    const std::vector<double>& v = Only(what).values;
    return v.empty() ? std::nan("") : v[0];
  }
  // Runs one routine directly, without the update's choice by phase, so it can be tested in a
  // phase that would not reach it.
  void Step(uint32_t at) { Call<Thiscall, void(uint32_t)>(at, instance); }
  // Plants the target without a search; 0 empties the handle.
  void Hold(uint32_t target) { memory::Store32(instance + 196, target); }
  void Tick(int32_t t) { PlantU32(kP70TestTick, uint32_t(t)); }
  static void ExpectVec(const std::vector<double>& v, size_t at, const math::Vec3f& e) {
    // Fatal, so a record that is too short leaves the helper instead of being read past its end.
    // This form of check needs a function returning void.
    ASSERT_GE(v.size(), at + 3);
    EXPECT_NEAR(v[at], e.x, 1e-5);
    EXPECT_NEAR(v[at + 1], e.y, 1e-5);
    EXPECT_NEAR(v[at + 2], e.z, 1e-5);
  }

  uint32_t render = 0;
  math::Vec3f beamStart{1.0f, 1.0f, 1.0f}, beamTip{7.0f, 8.0f, 9.0f};
  int32_t animationLength = 37;
  // What the faked move reports: the object it met, or 0, and its result, where a value other than
  // 0 ends the pull.
  uint32_t moveMet = 0, moveResult = 0;
  // By default the roll lies above the chance, so the extra damage flag stays off unless a case
  // lowers the roll.
  float roll = 0.5f, chance = 0.25f;
  std::vector<P70Call> calls;
};

TEST_F(Power70StepTest, TheHandFrameIsNode19OfTheOwnersPosedModel) {
  const uint32_t out = Alloc(48);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower70HandMatrixAt, instance, out)), out);
  EXPECT_EQ(memory::LoadF32(out), 77.0f);
  // The owner's heading word 0x1234, node 19, scale 1.
  EXPECT_EQ(Only("hand").values, (std::vector<double>{10.0, 20.0, 4.0, double(0x1234), 19.0, 1.0}));
}

// With an empty handle the step does nothing at all. With a target the owner is turned to the
// target's own position, not to the raised aim point that the cast phase uses.
TEST_F(Power70StepTest, TheBeamFollowsOnlyAHeldTarget) {
  Step(kPower70UpdateBeamAt);
  EXPECT_TRUE(calls.empty());
  Hold(objects[1]);
  Step(kPower70UpdateBeamAt);
  EXPECT_EQ(Names(), (std::vector<std::string>{"face", "hand", "beam update"}));
  // The owner faces the target's position; the beam's end is the aim point, raised by the share.
  EXPECT_EQ(Only("face").values, (std::vector<double>{0.0, -5.0, 6.0, 7.5}));
  const std::vector<double>& update = Only("beam update").values;
  ExpectVec(update, 0, {-5.0f, 6.0f, 7.5f + 3.0f * kPower70AimHeight()});
  EXPECT_EQ(update[3], kPower70BeamStep());
}

// A trail of 0 adds nothing. Otherwise the pair lies half a width to either side of one centre:
// the hand node at (1, 2, 3) in phase 0, the beam's tip at (7, 8, 9) in phases 1 and 2.
TEST_F(Power70StepTest, TheTrailPairSpansTheOwnersSideAtTheHandWhileCastingElseAtTheTip) {
  Step(kPower70AddBeamTrailPointAt);
  EXPECT_TRUE(calls.empty());
  P().trail = 0x0203;
  const float h = kPower70TrailHalfWidth();
  struct Case {
    int32_t phase;
    math::Vec3f at;
    bool tip;
  };
  for (const Case& k : {Case{0, {1, 2, 3}, false}, Case{1, {7, 8, 9}, true}, Case{2, {7, 8, 9}, true}}) {
    P().phase = k.phase;
    calls.clear();
    Step(kPower70AddBeamTrailPointAt);
    if (k.tip) EXPECT_EQ(Only("point at").values, std::vector<double>{1.0}) << k.phase;
    const std::vector<double>& v = Only("trail point").values;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], double(0x0203));
    // The first point is the centre minus the side vector times the half width. As the side's y is
    // -0.25, the subtraction adds 0.25 of the half width there.
    ExpectVec(v, 1, {k.at.x - 0.5f * h, k.at.y + 0.25f * h, k.at.z});
    ExpectVec(v, 4, {k.at.x + 0.5f * h, k.at.y - 0.25f * h, k.at.z});
    EXPECT_EQ(v[7], 1.0);
  }
}

// Until the end tick the cast just keeps facing the aim point. At tick 1037 it turns once more,
// computes the reach from the beam's start, opens the trail with two pairs, plays both sounds and
// enters phase 1.
TEST_F(Power70StepTest, TheCastAimsEachStepAndShootsTheBeamWhenItsAnimationEnds) {
  Hold(objects[1]);
  Tick(1036);
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"face"}));
  const float aimZ = 7.5f + 3.0f * kPower70AimHeight();
  ExpectVec(Only("face").values, 1, {-5.0f, 6.0f, aimZ});
  EXPECT_EQ(P().phase, 0);
  // The beam's start lies 10 units from the aim point: the reach lasts v = 10 x the factor, and
  // the integer part of v x the reach steps.
  beamStart = {-5.0f + 6.0f, 6.0f + 8.0f, aimZ};
  calls.clear();
  Tick(1037);
  Update();
  ASSERT_EQ(Names(), (std::vector<std::string>{"face", "point at", "kind 2", "trail", "trail point", "trail point",
                                              "sound", "sound"}));
  // The product is formed in double and narrowed once, and the end tick below is derived from the
  // narrowed value, because the truncation to whole steps could depend on the rounding.
  const float v = float(10.0 * double(kPower70ReachDuration()));
  EXPECT_FLOAT_EQ(float(First("kind 2")), v);
  // For 10 units the product is about 4.8, which truncates to 4, so the reach ends at tick 1041.
  EXPECT_EQ(P().endTick, 1037 + int32_t(double(v) * double(kPower70Reach())));
  EXPECT_EQ(Only("trail").values,
            (std::vector<double>{3, 1000, kPower70TrailSeconds(), 2, 24, 8, 48, 60}));
  EXPECT_EQ(P().trail, 0x0203);
  // Still casting when the pairs are laid: both at the hand.
  for (const P70Call& k : calls)
    if (k.what == "trail point")
      ExpectVec(k.values, 1, {1.0f - 0.5f * kPower70TrailHalfWidth(), 2.0f + 0.25f * kPower70TrailHalfWidth(), 3.0f});
  EXPECT_EQ(calls[6].values, (std::vector<double>{double(kPower70CastSound), 1.0}));
  EXPECT_EQ(calls[7].values, (std::vector<double>{double(kPower70CastSoundSecond), 1.0}));
  EXPECT_EQ(P().phase, 1);
}

TEST_F(Power70StepTest, TheReachLastsTheIntegerPartOfItsStepsAndAtLeastTwo) {
  const double factor = double(kPower70ReachDuration()) * double(kPower70Reach());
  struct Case {
    double distance;
    int32_t steps;
  };
  // 1 unit gives under one step, 3 units 1.44, 10 units 4.8, 30 units 14.4.
  ASSERT_NEAR(factor, 0.48, 1e-6);
  // Truncation comes first and the minimum of two after it: 1 unit gives 0.48, then 0, then 2; 3
  // units give 1.44, then 1, then 2; 30 units give 14.4 and stay at 14.
  for (const Case& k : {Case{1.0, 2}, Case{3.0, 2}, Case{10.0, 4}, Case{30.0, 14}}) {
    Hold(objects[1]);
    P().phase = 0;
    // Equal to the planted tick, so the rewound cast ends in this very update.
    P().endTick = 1000;
    // Puts the start straight below the aim point, so the distance is a difference in z alone.
    beamStart = {-5.0f, 6.0f, float(7.5 + 3.0 * double(kPower70AimHeight()) - k.distance)};
    Update();
    EXPECT_EQ(P().endTick, 1000 + k.steps) << k.distance;
  }
}

// Neither a held target nor a hit is available, so the end point is taken along the owner's
// facing. The owner is not turned, yet the phase still moves on to the reach.
TEST_F(Power70StepTest, WithoutATargetTheBeamReachesStraightAhead) {
  hits = {};
  Tick(1037);
  beamStart = {10.0f, 20.0f, 4.0f};
  Update();
  const float g = kPower70Reach();
  // The owner's position plus its facing (0.6, 0.8, 0) times the reach, from the start point.
  const double distance = std::sqrt(double(0.6f * g) * double(0.6f * g) + double(0.8f * g) * double(0.8f * g));
  // The start is planted at the owner's position, so the distance is the length of the facing
  // times the reach. The tolerance covers the rounding of the float products.
  EXPECT_NEAR(First("kind 2"), distance * double(kPower70ReachDuration()), 1e-5);
  const std::vector<std::string> names = Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "face"), 0);
  EXPECT_EQ(P().phase, 1);
}

// Each update of the reach moves the beam and adds a trail pair. When the end tick comes, the
// latch follows in the same update, so the last pair is laid before the latch animation starts.
TEST_F(Power70StepTest, TheReachLatchesAtItsEndAndWaitsHalfTheLatchAnimation) {
  P().phase = 1;
  P().trail = 0x0203;
  P().endTick = 1001;
  Hold(objects[1]);
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"face", "hand", "beam update", "point at", "trail point"}));
  EXPECT_EQ(P().phase, 1);
  for (int32_t length : {37, 36}) {
    P().phase = 1;
    P().endTick = 1000;
    animationLength = length;
    calls.clear();
    Update();
    ASSERT_EQ(Names(), (std::vector<std::string>{"face", "hand", "beam update", "point at", "trail point",
                                                "animation", "kind 5", "sound", "sound"}));
    EXPECT_EQ(Only("animation").values,
              (std::vector<double>{double(kPower70LatchAnimation), 1, kPower70Blend(), 0x806}));
    // Integer halving: lengths 37 and 36 both give 18, hence 1000 + 18.
    EXPECT_EQ(P().endTick, 1018);
    EXPECT_EQ(Only("kind 5").values, std::vector<double>{kPower70LatchSlack()});
    EXPECT_EQ(calls[7].values, (std::vector<double>{double(kPower70LatchSound), 1.0}));
    EXPECT_EQ(calls[8].values, (std::vector<double>{double(kPower70LatchSoundSecond), 1.0}));
    EXPECT_EQ(P().phase, 2);
  }
}

// The trail still follows the beam's tip when no target is held. Turning, moving the beam and
// drawing all depend on a target.
TEST_F(Power70StepTest, WithoutATargetTheReachNeitherAimsNorDraws) {
  P().phase = 1;
  P().trail = 0x0203;
  P().endTick = 1005;
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"point at", "trail point"}));
  calls.clear();
  Step(kPower70InstanceDrawAt);
  EXPECT_TRUE(calls.empty());
}

// The target counts as lost in two ways: an empty handle, or a held object with the bit 0x800000.
// Both request state 10, clear the owner's word at 1532 and finish, with no beam update in that
// step.
TEST_F(Power70StepTest, APullWhoseTargetIsLostSendsTheOwnerToItsDive) {
  memory::Store32(hero + 1532, 9);
  struct Case {
    uint32_t target;
    uint64_t mask;
  };
  for (const Case& k : {Case{0, 0}, Case{objects[1], 0x800000}}) {
    P().phase = 2;
    Hold(k.target);
    if (k.target) masks[k.target] = k.mask;
    // Planted again for each case, so that the clearing is observed both times and not left over
    // from the first.
    memory::Store32(hero + 1532, 9);
    calls.clear();
    Update();
    EXPECT_EQ(Names(), std::vector<std::string>{"request"});
    EXPECT_EQ(Only("request").values, std::vector<double>{10});
    EXPECT_EQ(memory::Load32(hero + 1532), 0u);
    EXPECT_EQ(P().phase, 3);
  }
}

TEST_F(Power70StepTest, ThePullWaitsForTheLatchThenMovesTheOwnerTowardTheTarget) {
  P().phase = 2;
  Hold(objects[1]);
  masks[objects[1]] = 0;
  // The aim point lies (6, 8, 0) from the owner: 10 units, beyond the reach of radius 2 + margin.
  positions[objects[1]] = {16.0f, 28.0f, float(4.0 - 3.0 * double(kPower70AimHeight()))};
  // One tick in the future: the beam is updated but the owner is not moved yet.
  P().endTick = 1001;
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"face", "hand", "beam update"}));
  // Reaching the end tick exactly and being past it must act alike, and the phase stays 2 as long
  // as the pull is neither blocked nor within reach.
  for (int32_t end : {1000, 990}) {
    P().endTick = end;
    calls.clear();
    Update();
    EXPECT_EQ(Names(), (std::vector<std::string>{"face", "hand", "beam update", "rate", "move"}));
    EXPECT_FLOAT_EQ(float(First("rate")), float(10.0 * double(kPower70PullRate())));
    // Scales the offset (6, 8, 0) of length 10 to a step as long as the pull speed, whatever the
    // distance.
    const double k = double(kPower70PullSpeed()) / 10.0;
    ExpectVec(Only("move").values, 0, {float(6.0 * k), float(8.0 * k), 0.0f});
    EXPECT_EQ(P().phase, 2);
  }
}

// Damage depends on the object met on the way, not on the held target, and a pull that has arrived
// can still hurt what it met. The closing animation and phase 3 follow whether or not anyone is
// hurt.
TEST_F(Power70StepTest, ThePullEndsOnABlockOrWithinReachAndHurtsOnlyAnOpenObjectItMet) {
  const uint64_t high = uint64_t(1) << 32;
  struct Case {
    const char* name;
    float targetX;  // 10 units away, or 1 unit (within the radius 2 + margin)
    uint32_t result;
    uint32_t met;
    uint64_t metMask;
    float roll;
    bool hurt;
    uint32_t flags;
  };
  // The upper bits 0x4 and 0x8 and the low bit 0x800000 each spare the met object, while 0x33 in
  // the upper word does not. The flag 0x800 needs a roll strictly below the chance: with 0.25, a
  // roll of 0.2 adds it and 0.25 does not.
  const Case cases[] = {
      {"blocked by the scene", 16.0f, 1, 0, 0, 0.5f, false, 0},
      {"met an object", 16.0f, 2, objects[2], 0x7FFFFF | high * 0x33, 0.5f, true, 0x08000000},
      {"met it with the chance", 16.0f, 2, objects[2], 0, 0.2f, true, 0x08000800},
      {"the roll equal to the chance", 16.0f, 2, objects[2], 0, 0.25f, true, 0x08000000},
      {"met a shielded object", 16.0f, 3, objects[2], high * 0x4, 0.2f, false, 0},
      {"met a guarded object", 16.0f, 2, objects[2], high * 0x8, 0.2f, false, 0},
      {"met a leaving object", 16.0f, 2, objects[2], 0x800000, 0.2f, false, 0},
      {"arrived", 11.0f, 0, 0, 0, 0.5f, false, 0},
      {"arrived and met", 11.0f, 0, objects[2], 0, 0.2f, true, 0x08000800},
  };
  for (const Case& k : cases) {
    P().phase = 2;
    P().endTick = 1000;
    Hold(objects[1]);
    masks[objects[1]] = 0;
    masks[objects[2]] = k.metMask;
    // The two distances: (16, 28) is (6, 8) away from the owner, or 10 units, and (11, 20) is 1
    // unit away. The lowered z puts the raised aim point level with the owner.
    positions[objects[1]] = {k.targetX, k.targetX == 16.0f ? 28.0f : 20.0f,
                             float(4.0 - 3.0 * double(kPower70AimHeight()))};
    moveResult = k.result;
    moveMet = k.met;
    roll = k.roll;
    animationLength = 23;
    calls.clear();
    Update();
    std::vector<std::string> expected{"face", "hand", "beam update", "rate", "move", "scaled"};
    // The scaled value is read even if nobody is hurt; the hit itself goes between that read and
    // the animation.
    if (k.hurt) expected.insert(expected.end(), {"impact", "proc", "roll", "damage"});
    expected.push_back("animation");
    EXPECT_EQ(Names(), expected) << k.name;
    if (k.hurt) {
      const std::vector<double>& impact = Only("impact").values;
      ASSERT_EQ(impact.size(), 5u) << k.name;
      ExpectVec(impact, 0, {10.0f, 20.0f, 4.0f});
      EXPECT_EQ(impact[3], kPower70ImpactSize());
      EXPECT_EQ(impact[4], double(objects[2]));
      EXPECT_EQ(Only("proc").values, std::vector<double>{double(objects[2])});
      EXPECT_EQ(Only("damage").values, (std::vector<double>{double(objects[2]), 42, 42, double(k.flags)})) << k.name;
    }
    EXPECT_EQ(Only("animation").values,
              (std::vector<double>{double(kPower70CloseAnimation), 0, kPower70CloseBlend(), 0x802}));
    EXPECT_EQ(P().endTick, 1023) << k.name;
    EXPECT_EQ(P().phase, 3) << k.name;
  }
}

// At distance 0 there is no direction to move along, so the move is skipped while the rate is
// still set, to 0. The step then counts as arrived and closes the pull.
TEST_F(Power70StepTest, AnOwnerAlreadyAtTheAimPointIsNotMovedAndHasArrived) {
  P().phase = 2;
  P().endTick = 1000;
  Hold(objects[1]);
  positions[objects[1]] = {10.0f, 20.0f, float(4.0 - 3.0 * double(kPower70AimHeight()))};
  // Confirms that lowering and raising z rounds back to exactly 4. A tiny remainder would be a
  // real distance, and the owner would be moved.
  ASSERT_EQ(float(positions[objects[1]].z + 3.0f * kPower70AimHeight()), 4.0f);
  animationLength = 23;
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"face", "hand", "beam update", "rate", "scaled", "animation"}));
  EXPECT_EQ(First("rate"), 0.0);
  EXPECT_EQ(P().endTick, 1023);
  EXPECT_EQ(P().phase, 3);
}

// Sprites appear in phases 1 and 2 and the hook in phase 1 alone, and an empty handle suppresses
// the sprites of phase 2. The segment is 2 units long, so it gives sprites at 0 and 1.
TEST_F(Power70StepTest, TheHookRidesTheTipWhileReachingAndTheSpritesShowWhileReachingAndPulling) {
  const uint32_t buffer = Alloc(48);
  memory::Ref<math::Vec3f>(buffer) = {0, 0, 0};
  memory::Ref<math::Vec3f>(buffer + 24) = {0, 0, 2};
  P().beam.count = 2;
  P().beam.points = buffer;
  int sprites = 0;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                   int32_t)>(0x606D9, [&](float, float, float, float, float, int32_t, int32_t, int32_t, int32_t,
                                          uint32_t, int32_t, int32_t) { ++sprites; });
  // Buffer addresses caught by the fakes, so the test can check that the same matrices pass from
  // one call to the next and reach the model.
  uint32_t frameAt = 0, identityAt = 0, worldAt = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t out, float px, float py, float pz, float dx, float dy, float dz, float scale) {
        Record("frame", {px, py, pz, dx, dy, dz, scale});
        frameAt = out;
        return out;
      });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [&](uint32_t m) {
    Record("identity", {});
    identityAt = m;
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x37103, [&](uint32_t m, float sx, float sy, float sz) {
    EXPECT_EQ(m, identityAt);
    Record("scale rows", {sx, sy, sz});
    return m;
  });
  // The scaled identity in front of the frame, into the scaled identity.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t b) {
    EXPECT_EQ(out, identityAt);
    EXPECT_EQ(a, identityAt);
    EXPECT_EQ(b, frameAt);
    EXPECT_NE(frameAt, identityAt);
    Record("multiply", {});
    return out;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t world,
                   uint32_t pose, uint32_t lo, uint32_t hi) {
        Record("model", {double(model), double(second), x, y, z, double(mode), double(pose), double(lo), double(hi)});
        worldAt = world;
        return 1u;
      });
  struct Case {
    int32_t phase;
    bool target, hook;
    int sprites;
  };
  for (const Case& k : {Case{0, true, false, 0}, Case{1, true, true, 2}, Case{2, true, false, 2},
                        Case{3, true, false, 0}, Case{2, false, false, 0}}) {
    P().phase = k.phase;
    Hold(k.target ? objects[1] : 0);
    calls.clear();
    sprites = 0;
    Step(kPower70InstanceDrawAt);
    EXPECT_EQ(sprites, k.sprites) << k.phase;
    // The sprite fake counts without recording, so calls stays empty in the cases that draw
    // sprites but no hook.
    if (!k.hook) {
      EXPECT_TRUE(calls.empty()) << k.phase;
      continue;
    }
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"point at", "frame", "identity", "scale rows", "multiply", "model"}));
    EXPECT_EQ(Only("point at").values, std::vector<double>{1.0});
    // At the tip, against the owner's facing (0.6, 0.8, 0), unscaled; the hook's rows after the
    // first scaled by its factor.
    EXPECT_EQ(Only("frame").values, (std::vector<double>{7, 8, 9, -0.6f, -0.8f, -0.0f, 1}));
    EXPECT_EQ(Only("scale rows").values, (std::vector<double>{1, kPower70HookScale(), kPower70HookScale()}));
    // The two model values date from creation, where the base fixture's item lookup returned them.
    // The lookup installed later by the step fixture has no effect on them.
    EXPECT_EQ(Only("model").values, (std::vector<double>{0x5151, 0x5252, 7, 8, 9, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    EXPECT_EQ(worldAt, identityAt);
  }
}

// An end tick of 1500 keeps each phase from finishing at tick 1000, so only its regular work is
// seen. The trail field is still 0 after creation, which is why the reach adds no trail point
// here.
TEST_F(Power70StepTest, EachPhaseRunsItsOwnStep) {
  Hold(objects[1]);
  masks[objects[1]] = 0;
  P().endTick = 1500;
  const std::vector<std::string> steps[] = {{"face"}, {"face", "hand", "beam update"}, {"face", "hand", "beam update"}};
  for (int32_t phase = 0; phase < 3; ++phase) {
    P().phase = phase;
    calls.clear();
    log.clear();
    Update();
    EXPECT_EQ(Names(), steps[phase]) << phase;
    // The size is tested first because back() on an empty vector is undefined.
    EXPECT_TRUE(log.size() == 0 || log.back() != "end " + std::to_string(instance)) << phase;
  }
}

}  // namespace
}  // namespace powers
