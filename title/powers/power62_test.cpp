/*
 * Drives Power 62 through its entry addresses and checks its three phases, its damage and its
 * cleanup. SetUp plants the constants and stats and replaces the trail, circle test, chance roll
 * and component calls with fakes that record their arguments or give scripted answers. Tests
 * either run the wind-up from a fresh instance or use Swinging to start in the swing with a moved
 * line. The queued random numbers have to match the power's draws in order and number, so several
 * tests also check that none is left over.
 */
#include <set>

#include "title/powers/power62.h"
#include "title/powers/test_power60_63.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::EmitCall;
using power_testing::Floats;
using power_testing::Hero10PowersFixture;
using power_testing::PowerTestEntry;

constexpr uint32_t kP62TestNameWords = 0x3D10, kP62TestStartWord = 0x3D80;

class Power62Test : public Hero10PowersFixture {
 protected:
  void SetUp() override {
    Hero10PowersFixture::SetUp();
    // The words lie 0x10 apart, so a wrong level index shows up as another animation name.
    for (uint32_t l = 0; l < 6; ++l) PlantU32(0x1E4C24 + 4 * l, kP62TestNameWords + 0x10 * l);
    PlantU32(0x1E4C3C, kP62TestStartWord);
    for (const auto& [a, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B49C0, 0.75f}, {0x1B4A04, 1.25f},   // trail width and values
             {0x1B49C8, 14.0f}, {0x1B47FC, 11.0f},   // sweep
             {0x1B479C, 0.5f},                       // base damage factor (x 2 at the hit)
             {0x1B4FD4, 2.0f}})                      // particle scatter
      PlantF32(a, v);
    PlantU32(kPower62InstanceVtable + 4, PowerTestEntry(50));
    // Bits already present in the exclude mask. They let the damage test tell adding to the mask
    // from replacing it: 0x1000 and 0x4 must survive in 0x821200 and 0x24.
    PlantU32(0x3189B0, 0x1000);
    PlantU32(0x3189B4, 0x4);
    SetStat(0x9338C, 0.5f);  // spread
    SetStat(0x93454, 0.3f);  // chance of the critical bit
    frames = 40;
    // The length comes back as a float in xmm0, and the power truncates it. The fake also checks
    // that the trail is built from the animation just started.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t a) {
      EXPECT_EQ(a, clip);
      return clip ? 40.0f : 0.0f;
    });
    // Integers and floats are recorded in separate lists, since each list holds one type; entries
    // at the same index belong to the same call.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t o, uint32_t life, uint32_t a, uint32_t b, uint32_t word,
                                                    float width, uint32_t r, uint32_t g, uint32_t bl, uint32_t al,
                                                    float f1, float f2) {
      trails.push_back({o, life, a, b, word, r, g, bl, al});
      trailFloats.push_back({width, f1, f2});
      return true;
    });
    // The line meets an object whose circle is in `crossed`.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x39BBF, [this](uint32_t seg, uint32_t circle, uint32_t t) {
      EXPECT_NE(t, 0u);
      segments.push_back({memory::LoadF32(seg), memory::LoadF32(seg + 4), memory::LoadF32(seg + 8),
                          memory::LoadF32(seg + 12)});
      circles.push_back({memory::LoadF32(circle), memory::LoadF32(circle + 4), memory::LoadF32(circle + 8)});
      // The answer depends on the circle's x alone, so the objects of a test need different x
      // positions.
      for (float x : crossed)
        if (memory::LoadF32(circle) == x) return true;
      return false;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(name, descriptor + 260);
      ++rolls;
      // The rolls are numbered from 1 in call order, so {2} lets the second object that is hit
      // succeed, whatever its place among the candidates.
      return uint8_t(rollSucceeds.count(rolls) ? 1 : 0);
    });
    // The hero's component list and the component of type 0x1DD940.
    memory::Store32(hero + power_testing::kObjList, SlotTable({0, 0, PowerTestEntry(66)}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(66), [this](uint32_t list, uint32_t type) {
      EXPECT_EQ(list, hero + power_testing::kObjList);
      EXPECT_EQ(type, 0x1DD940u);
      return component;
    });
    std::vector<uint32_t> compSlots(24, 0);
    // The destructor uses two slots of the component, 22 to ask its kind and 20 to remove it. The
    // others stay 0, as no other call is expected.
    compSlots[20] = PowerTestEntry(68);
    compSlots[22] = PowerTestEntry(67);
    compTable = SlotTable(compSlots);
    Fake<Thiscall, int32_t(uint32_t)>(PowerTestEntry(67), [this](uint32_t) { return componentKind; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(68), [this](uint32_t comp, uint32_t flags) {
      removed.push_back({comp, flags});
      return 0u;
    });
  }
  uint32_t Create(int32_t level = 3) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        kPower62CreateInstanceAt, descriptor, level, hero, 0x1111, 0x2222);
  }
  void Update(uint32_t p) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower62InstanceUpdateAt, p, 1, 2, 3, 4);
  }
  Power62Instance& P(uint32_t at) { return memory::Ref<Power62Instance>(at); }
  // The draws of one swing update's particles: per round o, then s and r for each set.
  void SwingFloats() {
    // Five draws a round, 75 for an update. They are appended, so draws meant for the sweep have
    // to be queued before this call.
    for (int k = 0; k < 15; ++k)
      for (float f : {0.5f, 0.5f, 0.25f, 0.5f, 0.25f}) instanceFloats.push_back(f);
  }
  // An instance in its swing, with the line moved since the construction.
  uint32_t Swinging() {
    // Construction has stored the line from (3, 5, 7) to (4, 9, 15). The nodes move only
    // afterwards, which gives the first swing update a movement to work with.
    const uint32_t p = Create();
    P(p).phase = 1;
    // The value ten wind-up updates would have left.
    P(p).ramp = 11;
    nodes[0] = {5.0f, 5.0f, 7.0f};
    nodes[18] = {6.0f, 11.0f, 15.0f};
    return p;
  }

  uint32_t component = 0, compTable = 0;
  int32_t componentKind = 18, rolls = 0;
  std::set<int32_t> rollSucceeds;
  std::vector<float> crossed;
  std::vector<std::vector<uint32_t>> trails, removed;
  std::vector<std::vector<float>> trailFloats, segments, circles;
};

TEST_F(Power62Test, TheDescriptorIsPower62OfHero10) {
  ExpectHero10Descriptor(kPower62ConstructAt, 62, kPower62Vtable, 0x1BB310, 0x1C09E8, 0x1C09F8);
}

TEST_F(Power62Test, TheSwingIsChosenByLevelWithItsTrailLineAndSounds) {
  for (int32_t level = 0; level <= 5; ++level) {
    played.clear();
    sounds.clear();
    trails.clear();
    const uint32_t name = kP62TestNameWords + 0x10 * uint32_t(level);
    const uint32_t p = Create(level);
    EXPECT_EQ(allocated.back(), 92u);
    EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{name, name, 1, 0x802}})) << level;
    // The common start sound comes first, then the one named like the animation.
    EXPECT_EQ(sounds, (std::vector<uint32_t>{kP62TestStartWord + 0x100000, name + 0x100000}));
    EXPECT_EQ(P(p).endTick, 2040);
    EXPECT_EQ(P(p).ramp, 1);
    EXPECT_EQ(P(p).phase, 0);
    EXPECT_EQ(P(p).base.kind, 4);
    EXPECT_EQ(P(p).base.vtable, kPower62InstanceVtable);
    // A trail between nodes 0 and 18 for the animation's 40 frames less 10.
    EXPECT_EQ(trails, (std::vector<std::vector<uint32_t>>{{hero, 30, 0, 18, 1000, 30, 40, 230, 10}}));
    EXPECT_EQ(trailFloats.back(), (std::vector<float>{0.75f, 1.25f, 1.25f}));
    EXPECT_EQ(Floats(P(p).previousStart), (std::vector<float>{3.0f, 5.0f, 7.0f}));
    EXPECT_EQ(Floats(P(p).previousLine), (std::vector<float>{1.0f, 4.0f, 8.0f}));
  }
  // The render part is left alone during construction; its first value comes from the first
  // wind-up update.
  EXPECT_TRUE(partValues.empty());
}

TEST_F(Power62Test, TheWindUpDoublesTheRenderPartValueEverySecondUpdate) {
  const uint32_t p = Create();
  // Nine updates bring the ramp from 1 to 10, which does not yet exceed the top. The tenth makes
  // it 11 and changes the phase.
  for (int k = 0; k < 9; ++k) Update(p);
  EXPECT_EQ(P(p).phase, 0);
  Update(p);
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_EQ(partValues, (std::vector<int32_t>{2, 2, 4, 4, 8, 8, 16, 16, 32, 32}));
  EXPECT_TRUE(emits.empty());
}

TEST_F(Power62Test, TheWindDownStepsBackToOneAndTheEndSetsZero) {
  const uint32_t p = Create();
  P(p).phase = 2;
  P(p).ramp = 11;
  // Twelve updates give eleven values: the last one finds the ramp at 0 and sets nothing. The tick
  // is still before 2040, so the power waits instead of ending.
  for (int k = 0; k < 12; ++k) Update(p);
  EXPECT_EQ(partValues, (std::vector<int32_t>{32, 16, 16, 8, 8, 4, 4, 2, 2, 1, 1}));
  EXPECT_EQ(P(p).ramp, 0);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2040;
  Update(p);
  EXPECT_EQ(partValues.back(), 0);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power62Test, OnEvenTicksTheLineDamagesWhatItCrossesAndEveryUpdateScattersParticles) {
  const uint32_t p = Swinging();
  const uint32_t a = MakeObject(21.0f, 22.0f, 0.0f), b = MakeObject(31.0f, 32.0f, 0.0f),
                 d = MakeObject(41.0f, 42.0f, 0.0f);
  // A radius of its own for the first object, to show that the circle's third number is read from
  // the object.
  memory::StoreF32(a + power_testing::kObjRadius, 1.5f);
  met = {a, b, d};
  // The middle object is a candidate the line misses. It must take no damage and use no roll,
  // which is why the second roll belongs to d.
  crossed = {21.0f, 41.0f};
  rollSucceeds = {2};  // the second object hit wins the power's chance
  // Even but not a multiple of 60, so the sweep runs and draws no critical chance.
  state::GameTick = 2002;
  SwingFloats();
  Update(p);

  EXPECT_EQ(pushedMasks, (std::vector<std::vector<uint32_t>>{{0x821200, 0x24}}));
  // The cast has to lie between push and pop to see the widened mask.
  EXPECT_EQ(calls, (std::vector<std::string>{"push", "cast", "pop"}));
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(Floats(casts[0].from), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(casts[0].heading, 0x2345u);
  EXPECT_EQ((std::vector<float>{casts[0].radius, casts[0].value, casts[0].corridor}),
            (std::vector<float>{14.0f, 11.0f, 0.0f}));
  EXPECT_EQ((std::vector<uint32_t>{casts[0].a, casts[0].category, casts[0].filter, casts[0].d, casts[0].e,
                                   casts[0].f}),
            (std::vector<uint32_t>{0, 18, 0, 0, 0, 0}));
  // The 2D segment from node 0 along node 18 - node 0; each object's circle.
  ASSERT_EQ(segments.size(), 3u);
  // Start (5, 5) and extent (1, 6), the difference of the nodes, with z left out.
  EXPECT_EQ(segments[0], (std::vector<float>{5.0f, 5.0f, 1.0f, 6.0f}));
  EXPECT_EQ(circles[0], (std::vector<float>{21.0f, 22.0f, 1.5f}));
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_EQ(damage[0].target, a);
  EXPECT_EQ(damage[0].kind, 0x8000001u);
  EXPECT_EQ(damage[1].target, d);
  EXPECT_EQ(damage[1].kind, 0x8000101u);
  // 8 x 0.5 = 4, top 4 x 1.5 = 6, both x 2.
  for (const auto& hit : damage) {
    EXPECT_EQ(hit.attacker, hero);
    EXPECT_EQ((std::vector<float>{hit.minimum, hit.maximum}), (std::vector<float>{8.0f, 12.0f}));
  }
  EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{a, hero, descriptor + 260}, {d, hero, descriptor + 260}}));
  // The list that the cast filled is given back once.
  EXPECT_EQ(released, std::vector<uint32_t>{castLists[0]});

  // First swing update: the line stored at construction is the previous one. V1 = (-2, 0, 0),
  // V2 = (4, 9, 15) - (6, 11, 15); M = -(0.5 V2 + 0.5 V1) = (2, 1, 0); S = A + D/2 + M/2 + J.
  ASSERT_EQ(emits.size(), 30u);
  for (size_t k = 0; k < emits.size(); ++k) {
    // The two particle sets alternate within a round, starting with 0x44E620.
    EXPECT_EQ(emits[k].def, k % 2 ? 0x44E5C8u : 0x44E620u);
    EXPECT_EQ(Floats(emits[k].position), (std::vector<float>{7.5f, 8.5f, 10.0f}));
    EXPECT_EQ(Floats(emits[k].velocity), (std::vector<float>{0.5f, 0.25f, 0.0f}));
  }
  EXPECT_EQ(normalized.size(), 30u);
  EXPECT_EQ(Floats(P(p).previousStart), (std::vector<float>{5.0f, 5.0f, 7.0f}));
  EXPECT_EQ(Floats(P(p).previousLine), (std::vector<float>{1.0f, 6.0f, 8.0f}));
  // Exactly 75 draws were used: none for a critical chance, none left behind.
  EXPECT_TRUE(instanceFloats.empty());
  EXPECT_EQ(P(p).phase, 1);
}

TEST_F(Power62Test, TheCriticalChanceIsDrawnOnlyOnMultiplesOf60AndOddTicksDoNoDamage) {
  struct Case {
    int32_t tick;
    bool damages, chance;
  };
  // An odd tick, an even one, and 2040 = 34 x 60, the one case that draws the chance.
  for (const Case& k : {Case{2041, false, false}, Case{2042, true, false}, Case{2040, true, true}}) {
    damage.clear();
    casts.clear();
    emits.clear();
    const uint32_t p = Swinging();
    // Moves the end far away, since these ticks would otherwise fall into the last twelve before
    // 2040.
    P(p).endTick = 3000;
    const uint32_t a = MakeObject(21.0f), b = MakeObject(41.0f);
    met = {a, b};
    crossed = {21.0f, 41.0f};
    state::GameTick = k.tick;
    // These two come ahead of the particles' draws because the sweep runs first. Against a chance
    // of 0.3, 0.2 sets the bit 0x800 for the first object and 0.5 leaves the second without it.
    if (k.chance) instanceFloats = {0.2f, 0.5f};  // a below the chance, b not
    SwingFloats();
    Update(p);
    EXPECT_EQ(casts.size(), k.damages ? 1u : 0u) << k.tick;
    ASSERT_EQ(damage.size(), k.damages ? 2u : 0u) << k.tick;
    if (k.damages) {
      EXPECT_EQ(damage[0].kind, k.chance ? 0x8000801u : 0x8000001u);
      EXPECT_EQ(damage[1].kind, 0x8000001u);
    }
    EXPECT_EQ(emits.size(), 30u);
    EXPECT_TRUE(instanceFloats.empty());
  }
}

TEST_F(Power62Test, TheSwingGivesWayTwelveTicksBeforeTheEndAndStillRunsThatUpdate) {
  // The hand-over needs a tick above 2040 - 12 = 2028, so 2028 itself still belongs to the swing.
  for (int32_t tick : {2028, 2029}) {
    emits.clear();
    casts.clear();
    // Reset before Swinging, because the end time is counted from the tick of creation.
    state::GameTick = 2000;
    const uint32_t p = Swinging();
    EXPECT_EQ(P(p).endTick, 2040);
    state::GameTick = tick;
    SwingFloats();
    Update(p);
    EXPECT_EQ(P(p).phase, tick > 2028 ? 2 : 1) << tick;
    // The update that switches the phase still emits its 30 particles.
    EXPECT_EQ(emits.size(), 30u);
    EXPECT_EQ(casts.size(), tick % 2 ? 0u : 1u);
  }
}

TEST_F(Power62Test, WithoutAnimationTheFirstSwingUpdateHandsOverAndTheWindDownEnds) {
  clip = 0;
  const uint32_t p = Create();
  // Nothing played, so the end lies one tick before the creation.
  EXPECT_EQ(P(p).endTick, 1999);
  // The wind-up never looks at the end time and runs its ten updates although the end has passed.
  for (int k = 0; k < 10; ++k) Update(p);
  EXPECT_EQ(P(p).phase, 1);
  // Tick 2000 is even but no multiple of 60, so the sweep takes none of these draws.
  SwingFloats();
  Update(p);
  EXPECT_EQ(P(p).phase, 2);
  EXPECT_TRUE(endCalls.empty());
  // Phase 2 checks the end time before the ramp, so its first update already clears the value and
  // ends the power.
  Update(p);
  EXPECT_EQ(partValues.back(), 0);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power62Test, TheDestructorClearsTheRenderPartValueAndRemovesAKind18Component) {
  struct Case {
    bool present;
    int32_t kind;
    bool removes;
  };
  // Type and kind must both match: a component of kind 17 stays, and with none found neither the
  // kind nor the removal is called for.
  for (const Case& k : {Case{true, 18, true}, Case{true, 17, false}, Case{false, 18, false}}) {
    for (uint8_t flags : {uint8_t(0), uint8_t(1)}) {
      partValues.clear();
      removed.clear();
      freed.clear();
      baseDestroyed.clear();
      component = 0;
      if (k.present) {
        component = Alloc(16);
        memory::Store32(component, compTable);
      }
      componentKind = k.kind;
      const uint32_t p = Create();
      // An address that is no table. The destructor has to put its own back and must not dispatch
      // through this one.
      P(p).base.vtable = 0x5A5A5A5A;
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower62InstanceDeletingDestructorAt, p, flags)), p);
      // Cleared once although the power never left its wind-up.
      EXPECT_EQ(partValues, std::vector<int32_t>{0});
      const std::vector<std::vector<uint32_t>> expected =
          k.removes ? std::vector<std::vector<uint32_t>>{{component, 1}} : std::vector<std::vector<uint32_t>>{};
      EXPECT_EQ(removed, expected);
      EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
      EXPECT_EQ(freed, flags ? std::vector<uint32_t>{p} : std::vector<uint32_t>{});
    }
  }
}

TEST_F(Power62Test, AnUnknownPhaseEndsThePower) {
  const uint32_t p = Create();
  P(p).phase = 5;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
