/*
 * Runs the hazard's constructor, update and deleting destructor by address against guest memory,
 * with the routines they call replaced by fakes that log or check their arguments. SetUp plants
 * the strings and float constants the code reads, so the expected numbers follow from values
 * listed here. Build makes an object through the real constructor; a test then sets its state,
 * timers and the game tick by hand and calls Step to reach one branch. Random numbers come from
 * the draws queue in the order the update asks for them, and logged calls are compared as text,
 * arguments included.
 */
#include "title/world/periodic_hazard_object.h"

#include <cmath>
#include <deque>

#include "title/libs/entries.h"
#include "title/state/frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// The framework makes a new fixture and runs SetUp for each test, so leftover draws or a fake
// replaced inside one test don't reach the next.
class PeriodicHazardObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantString(0x1BAEB4, "damage");
    PlantString(0x1C43F0, "idle");
    PlantString(0x1B86B8, "%f");
    PlantString(0x1C43F8, "flag");
    PlantString(0x1C43E4, "ring");
    PlantF32(0x1B3D48, 0.0f);
    // 7 and the 3 below are the damage and idle time an object ends up with when its properties
    // give no usable value.
    PlantF32(0x1B4A58, 7.0f);
    PlantF32(0x1B4788, 3.0f);
    // One Step adds this 0.25 to a running timer. It and the limits are exact in binary, so the
    // tests can land exactly on a limit and compare floats for equality.
    PlantF32(0x1B479C, 0.25f);
    PlantF32(0x1C44B8, 1.0f);
    PlantF32(0x1C44B4, 0.5f);
    PlantF32(0x1C44BC, 2.0f);
    PlantF32(0x1B4A20, 0.5f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49F4, 11.0f);
    PlantF32(0x1B83D4, 13.0f);
    PlantF32(0x1B4FD4, 4.0f);
    PlantF32(0x1B4B34, 3.0f);
    PlantF32(0x1B4A6C, 6.0f);
    PlantF32(0x1B4FF8, 9.0f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B49C0, 0.5f);
    PlantF32(0x1B58D8, 17.0f);
    // Stands in for the base constructor. It leaves one bit set in each half of the state mask, so
    // the constructor test can tell bits added to the mask from a mask that was overwritten.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Hex(props));
          Game(self).properties = props;
          Game(self).position = {x, y, z};
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 4;
          return self;
        });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    // Keeps the sscanf contract the constructor depends on: 1 and a stored float on success, 0
    // with the output untouched when the text is no number, which std::stof reports by throwing.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kSscanfAt, [](uint32_t text, uint32_t format,
                                                                               uint32_t out) {
      EXPECT_EQ(memory::ReadGuestCString(format, 8), "%f");
      const std::string t = memory::ReadGuestCString(text, 32);
      try {
        memory::StoreF32(out, std::stof(t));
        return 1;
      } catch (...) {
        return 0;
      }
    });
    // An empty queue answers 0.5, the middle of the range, which gives a spread of zero; tests
    // that don't care about the spread needn't fill it.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_TRUE(HasObject(o));
      const double r = draws.empty() ? 0.5 : draws.front();
      if (!draws.empty()) draws.pop_front();
      return r;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      const math::Vec3f& b = memory::Ref<math::Vec3f>(v);
      Log("emit " + Hex(def) + " " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z) + " " + Num(b.x) + " " + Num(b.y) +
          " " + Num(b.z) + " " + Num(age));
    });
    // Normalises the vector in place and also copies it to the output, so a caller may read either
    // one. The tests feed it only vectors of nonzero length.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      a = {a.x / n, a.y / n, a.z / n};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    // The z of 0.5 is there to be dropped: the ring must flatten the direction before normalising
    // it. Flattened, (0, -1, 0) x 6 takes y from 20 to 14; with z kept, y would be about 14.6.
    Fake<Cdecl, uint32_t(uint32_t)>(0xE2573, [this](uint32_t out) {
      Log("direction");
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.5f};
      return out;
    });
  }
  // Builds the list the constructor reads: guest addresses of "name=value" strings, with room for
  // one word more than there are texts to mark the end.
  uint32_t Props(std::initializer_list<std::string> texts) {
    const uint32_t list = Alloc(4 * uint32_t(texts.size() + 1));
    uint32_t i = 0;
    for (const std::string& t : texts) memory::Store32(list + 4 * i++, AllocString(t));
    return list;
  }
  uint32_t Build(uint32_t props) {
    const uint32_t self = Alloc(120);
    // Fills the 32 bytes after the 88-byte base with a pattern, so a field the constructor forgets
    // to write shows up as garbage instead of a lucky zero.
    memory::FillGuest(self + 88, 0xCD, 32);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(0xE2DE6, self, 10.0f, 20.0f, 5.0f,
                                                                                  props)),
              self);
    EXPECT_EQ(memory::Load32(self), kPeriodicHazardVtable);
    AdoptObject(self);
    return self;
  }
  PeriodicHazardObject& H(uint32_t self) { return memory::Ref<PeriodicHazardObject>(self); }
  void Step(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xE5A63, self); }
  // Answers for the object's random draws, taken from the front; a test assigns the whole queue
  // just before the Step that uses it.
  std::deque<double> draws;
};

// The rows cover no properties, all four, unusable values and a partial list. A damage of 0 falls
// back to the default 7 while -4 is kept, "idle=x" falls back to 3, and flag=3 is stored as 1.
TEST_F(PeriodicHazardObjectTest, ConstructorReadsThePropertiesInOrder) {
  struct Case {
    std::vector<std::string> props;
    float damage, idle;
    uint8_t flag, ring;
  } cases[] = {{{}, 7.0f, 3.0f, 0, 0},
               {{"damage=-4", "idle=2.5", "flag=3", "ring=1"}, -4.0f, 2.5f, 1, 1},
               {{"damage=0", "idle=x"}, 7.0f, 3.0f, 0, 0},
               {{"damage=12", "ring=0"}, 12.0f, 3.0f, 0, 0}};
  for (const Case& k : cases) {
    const uint32_t list = Alloc(4 * uint32_t(k.props.size() + 1));
    for (size_t i = 0; i < k.props.size(); ++i) memory::Store32(list + 4 * uint32_t(i), AllocString(k.props[i]));
    calls.clear();
    const uint32_t self = Build(list);
    EXPECT_EQ(H(self).damage, k.damage);
    EXPECT_EQ(H(self).idleTime, k.idle);
    EXPECT_EQ(H(self).flag108, k.flag);
    EXPECT_EQ(H(self).ringStyle, k.ring);
    EXPECT_EQ(H(self).word88, 0x100000u);
    EXPECT_EQ(H(self).stateTimer, 0.0f);
    EXPECT_EQ(H(self).state, kHazardIdle);
    // The bit 0x10000 from the base fake is still in here, and the high half went from 4 to 6: the
    // constructor adds its bits and keeps those already set.
    EXPECT_EQ(Game(self).stateMaskLow, 0x4230200u);
    EXPECT_EQ(Game(self).stateMaskHigh, 6u);
    EXPECT_EQ(calls.back(), "list10 " + Hex(self));
  }
}

TEST_F(PeriodicHazardObjectTest, TimersChangeStateOnlyPastTheirLimits) {
  const uint32_t self = Build(Props({"idle=0.5"}));
  // The 9 is a marker. Idle steps must leave it alone, and entering the warm-up must clear it, or
  // the first warm-up step would already be past the 0.5 interval.
  H(self).effectTimer = 9.0f;
  Step(self);  // 0.25
  Step(self);  // 0.5: equal, still idle
  EXPECT_EQ(H(self).state, kHazardIdle);
  EXPECT_EQ(H(self).effectTimer, 9.0f);
  Step(self);  // 0.75
  EXPECT_EQ(H(self).state, kHazardWarmUp);
  EXPECT_EQ(H(self).stateTimer, 0.0f);
  EXPECT_EQ(H(self).effectTimer, 0.0f);
  // Warm-up: the effect comes on the step after the interval (0.75 > 0.5), then restarts.
  calls.clear();
  Step(self);
  Step(self);
  EXPECT_EQ(Count("emit"), 0);
  EXPECT_EQ(H(self).effectTimer, 0.5f);
  Step(self);
  EXPECT_EQ(Count("emit"), 1);
  EXPECT_EQ(H(self).effectTimer, 0.0f);
  Step(self);  // state timer 1.0: equal to the length
  EXPECT_EQ(H(self).state, kHazardWarmUp);
  Step(self);
  EXPECT_EQ(H(self).state, kHazardBurst);
  EXPECT_EQ(H(self).stateTimer, 0.0f);
  // Starts at the burst's limit, so the next step reaches 2.25 and ends it. Tick 1 is no multiple
  // of five, which keeps out the damage pass, whose calls this test doesn't fake.
  H(self).stateTimer = 2.0f;
  state::GameTick = 1;
  Step(self);
  EXPECT_EQ(H(self).state, kHazardIdle);
  EXPECT_EQ(H(self).stateTimer, 0.0f);
}

TEST_F(PeriodicHazardObjectTest, JetEffectsDrawTheirSpreadAFirst) {
  const uint32_t self = Build(0);
  H(self).state = kHazardWarmUp;
  // Already at the interval, so a single step brings it to 0.75 and sets off the effect.
  H(self).effectTimer = 0.5f;
  draws = {0.75, 0.25};
  Step(self);
  EXPECT_EQ(Matching("emit"), std::vector<std::string>{"emit 44FA50 10 20 5 -0.5 0.5 11 0"});
  calls.clear();
  H(self).state = kHazardBurst;
  H(self).effectTimer = 0.5f;
  state::GameTick = 7;
  draws = {0.75, 0.375, 0.0};
  // The point in the unit sphere comes from the object's generator through the core.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, -0.25f};
    return out;
  });
  Step(self);
  // a = 0.25 x 4, b = -0.125 x 4; the point normalised (0, 0, -1) x 3.
  EXPECT_EQ(Matching("emit"), std::vector<std::string>{"emit 44FAA8 10 20 2 -0.5 1 13 0"});
  EXPECT_EQ(H(self).effectTimer, 0.0f);
}

// Each direction yields two particles at the same place, one per definition: 80 directions make
// 160 emits in the warm-up, and the burst makes 80 emits from 40 pairs.
TEST_F(PeriodicHazardObjectTest, RingEffectsEmitEightyThenFortyPairs) {
  const uint32_t self = Build(Props({"ring=1"}));
  H(self).state = kHazardWarmUp;
  H(self).effectTimer = 0.5f;
  Step(self);
  EXPECT_EQ(Count("direction"), 80);
  const auto warm = Matching("emit");
  ASSERT_EQ(warm.size(), 160u);
  EXPECT_EQ(warm[0], "emit 44FB00 10 14 5 0 0 7 0");
  EXPECT_EQ(warm[1], "emit 44FB58 10 14 5 0 0 7 0");
  calls.clear();
  H(self).state = kHazardBurst;
  H(self).effectTimer = 0.5f;
  state::GameTick = 3;
  Step(self);
  const auto burst = Matching("emit");
  ASSERT_EQ(burst.size(), 80u);
  // The last pair of the burst: only the first definition gets the faster upward speed of 17, the
  // second stays at 7 as in the warm-up.
  EXPECT_EQ(burst[78], "emit 44FB00 10 14 5 0 0 17 0");
  EXPECT_EQ(burst[79], "emit 44FB58 10 14 5 0 0 7 0");
}

TEST_F(PeriodicHazardObjectTest, DamagePassOnEveryFifthTickHitsAtMostElevenOthers) {
  const uint32_t self = Build(Props({"damage=8"}));
  std::vector<uint32_t> others;
  for (int i = 0; i < 14; ++i) others.push_back(0x9000 + 16 * uint32_t(i));
  std::vector<std::string> boxes;
  Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
    Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
  });
  Fake<Cdecl, void()>(0x59128, [this] { Log("pop"); });
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float a, float b, float cc, float d, float e, float f, uint32_t out, int32_t capacity) {
        Log("query " + Num(a) + " " + Num(b) + " " + Num(cc) + " " + Num(d) + " " + Num(e) + " " + Num(f) + " " +
            std::to_string(capacity));
        // The hazard itself is put second among the results, since a box around it would find it
        // too. It must be skipped, yet it still uses up one of the buffer's places.
        std::vector<uint32_t> found = {others[0], self};
        found.insert(found.end(), others.begin() + 1, others.end());
        int32_t n = 0;
        // Stops one short of the capacity to leave room for the closing zero word: with 12 words,
        // 11 of the 15 candidates fit.
        for (; n < capacity - 1 && n < int32_t(found.size()); ++n) memory::Store32(out + 4 * uint32_t(n), found[size_t(n)]);
        memory::Store32(out + 4 * uint32_t(n), 0);
        return uint32_t(n);
      });
  // Only the low 16 bits count: 0xABCD0013 gives 0x13 = 19, below 20, while the whole number mod
  // 100 would be 35. 0x14 is 20, just outside, and 0x77 is 119, which wraps to 19.
  std::deque<uint32_t> randoms = {0xABCD0013u, 0x0014u, 0x77770077u, 0x1u, 0x2u, 0x3u, 0x4u, 0x5u, 0x6u, 0x7u, 0x8u};
  Fake<Cdecl, uint32_t()>(0xE7AED, [&] {
    const uint32_t r = randoms.front();
    randoms.pop_front();
    return r;
  });
  std::vector<std::string> hits;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t p, uint32_t q, uint32_t r,
                   uint32_t s) {
        EXPECT_EQ(a, self);
        EXPECT_EQ(p | q | r | s, 0u);
        hits.push_back(Hex(t) + " " + Num(lo) + " " + Num(hi) + " " + Hex(kind));
        return 0u;
      });
  for (int32_t tick : {4, 5}) {
    calls.clear();
    hits.clear();
    H(self).state = kHazardBurst;
    H(self).effectTimer = 0.5f;
    state::GameTick = tick;
    // The first two draws centre the jet's spread; the third sets the upper bound of the hits.
    draws = {0.5, 0.5, 0.25};
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [self](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Step(self);
    EXPECT_EQ(H(self).effectTimer, 0.0f);
    if (tick == 4) {
      EXPECT_EQ(Count("query"), 0);
      continue;
    }
    EXPECT_EQ(Matching("push"), std::vector<std::string>{"push 800200 20"});
    // Around (10, 20, 5) the jet's reach of 6 goes to both sides in x and y, but in z it goes 6
    // down to -1 and 12 up to 17.
    EXPECT_EQ(Matching("query"), std::vector<std::string>{"query 4 14 -1 16 26 17 12"});
    EXPECT_EQ(calls.back(), "pop");
    // high = 8 + 0.5 x 0.25 x 8 = 9; the kinds follow the draws' low 16 bits mod 100.
    ASSERT_EQ(hits.size(), 10u);
    EXPECT_EQ(hits[0], Hex(others[0]) + " 8 9 4000000");
    // The second draw belongs to others[1], so skipping the hazard must not consume a random
    // number.
    EXPECT_EQ(hits[1], Hex(others[1]) + " 8 9 0");
    EXPECT_EQ(hits[2], Hex(others[2]) + " 8 9 4000000");
    EXPECT_EQ(hits[9], Hex(others[9]) + " 8 9 4000000");
  }
}

// Here the query leaves the hazard out, so all 11 places hold targets and the loop must run up to
// the closing zero.
TEST_F(PeriodicHazardObjectTest, AFullBufferOfOthersDamagesEleven) {
  const uint32_t self = Build(Props({"ring=1"}));
  int32_t hits = 0;
  // The mask and the kinds are the other test's; here the others all come through, none critical.
  Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t m) { EXPECT_EQ(memory::Load32(m), 0x800200u); });
  Fake<Cdecl, void()>(0x59128, [] {});
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [this](float a, float, float, float d, float, float f, uint32_t out, int32_t capacity) {
        Log("reach " + Num(a) + " " + Num(d) + " " + Num(f));
        for (int32_t n = 0; n < capacity - 1; ++n) memory::Store32(out + 4 * uint32_t(n), 0x9000 + 16 * uint32_t(n));
        memory::Store32(out + 4 * uint32_t(capacity - 1), 0);
        return uint32_t(capacity - 1);
      });
  Fake<Cdecl, uint32_t()>(0xE7AED, [] { return 50u; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t p, uint32_t q, uint32_t r,
                   uint32_t s) {
        EXPECT_EQ(t, 0x9000 + 16 * uint32_t(hits)) << "the others in the order found";
        EXPECT_EQ(kind, 0u);  // 50 mod 100 is not below 20
        EXPECT_EQ(a, self);
        EXPECT_LE(lo, hi);
        EXPECT_EQ(p | q | r | s, 0u);
        ++hits;
        return 0u;
      });
  H(self).state = kHazardBurst;
  H(self).effectTimer = 0.5f;
  state::GameTick = 10;
  Step(self);
  EXPECT_EQ(hits, 11);
  EXPECT_EQ(Matching("reach"), std::vector<std::string>{"reach 1 19 23"});  // the ring style reaches 9
}

// The object is raw memory without a table, so the check in the base fake passes only if the
// destructor stores the class's table before it calls the base.
TEST_F(PeriodicHazardObjectTest, DeletingDestructor) {
  const uint32_t self = Alloc(120);
  std::vector<uint32_t> log;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) {
    EXPECT_EQ(memory::Load32(o), kPeriodicHazardVtable);
    log.push_back(o);
  });
  // Logs the address plus one, to tell the release of the memory from the base destructor's entry.
  // Flag 0 must give one entry, flag 1 the base's and then this one.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back(o + 1); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE5A41, self, 0)), self);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE5A41, self, 1);
  EXPECT_EQ(log, (std::vector<uint32_t>{self, self, self + 1}));
}

}  // namespace
}  // namespace world
