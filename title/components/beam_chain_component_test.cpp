#include "title/components/beam_chain_component.h"

#include <cmath>
#include <vector>

#include "title/components/debris_burst.h"
#include "title/components/entries.h"
#include "title/components/override_components.h"
#include "title/components/spawn_points.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_queries.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t BeamChainFake(uint32_t k) { return dispatch::TitleEntry(14, 0xCB8 + k); }
constexpr uint32_t kBeamTestGameTick = 0x2AFD58;
constexpr uint32_t kBeamTestMinDuration = 0x1B5778;
constexpr uint32_t kBeamTestRateFactor = 0x1B4990;
constexpr uint32_t kBeamTestRestoreRate = 0x1B4FD4;
constexpr uint32_t kBeamTestGlobalMode = 0x2C301C;

struct BeamStart {
  uint32_t beam;
  float rate;
  uint32_t mode;
  float dx, dy;
  bool operator==(const BeamStart&) const = default;
};

// A hero owner with the beam member, and chainable objects whose members answer the AI flag
// (35, then 6, then 6/7), the attachment question (37, then 9), the motion (34, then 5/4) and
// the beam rate (5).
class BeamChainComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    hero = Alloc(2048);
    const uint32_t heroTable = Alloc(4 * 48);
    memory::Store32(hero, heroTable);
    memory::Store32(hero + 88, memory::Load32(owner + 88));
    memory::Store32(heroTable + 4 * kGetComponentListSlot, component_testing::ComponentTestEntry(0));
    memory::Store32(heroTable + 4 * core::kSlotPosition, component_testing::ComponentTestEntry(1));
    PlantF32(kBeamTestMinDuration, 2.0f);
    PlantF32(kBeamTestRateFactor, 0.5f);
    PlantF32(kBeamTestRestoreRate, 0.25f);
    PlantF32(0x1B479C, 1.0f / 30.0f);  // the image's tick-to-time constant
    PlantF32(0x1B4994, 1.5f);          // and probe radius
    PlantF32(0x1B4954, 1.0f / 65536.0f);  // the random unit
    PlantU32(kBeamChainVtable + 4 * kDeletingDestructorSlot, BeamChainFake(0));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(BeamChainFake(0), [this](uint32_t self, uint32_t flags) {
      return BeamChainComponent::DeletingDestructor(c, self, flags);
    });
    // Handles: an empty one, an assignment from another, a copy.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BDF, [this](uint32_t h, uint32_t from) {
      Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, h, component_testing::FirstListValue(from));
      return h;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [this](uint32_t h, uint32_t from) {
      memory::Store32(h, 0);
      Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, h, component_testing::FirstListValue(from));
      return h;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t h) { return core::ReleaseLinks(h); });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return memory::Ref<core::GameObject>(o).StateMask(); });
    Fake<Thiscall, void(uint32_t)>(0x11D093, [this](uint32_t o) { reacted.push_back(o); });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t n) {
          ++queries;
          box = {x0, y0, z0, x1, y1, z1};
          capacity = n;
          maskDuringQuery = {memory::Load32(core::kQueryExcludeMask), memory::Load32(core::kQueryExcludeMask + 4)};
          for (size_t i = 0; i < found.size() && i < size_t(n); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          return uint32_t(found.size());
        });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f p = memory::Ref<Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x67016, [this](uint32_t b, int32_t n) { builds.push_back({b, uint32_t(n)}); });
    Fake<Thiscall, void(uint32_t, float, uint32_t, uint32_t)>(0x65039, [this](uint32_t b, float rate, uint32_t mode,
                                                                              uint32_t d) {
      starts.push_back({b, rate, mode, memory::LoadF32(d), memory::LoadF32(d + 4)});
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [](int32_t h) { return h == 3 ? 0x7000u : 0u; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x7000u);
      EXPECT_EQ(item, kBeamChainSoundItem);
      EXPECT_EQ(load, 1u);
      return 0x5000u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(item, 0x5000u);
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      return 0x8123;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() { return draws.at(drawCount++); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22C99, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t, float) {
      sparks.push_back({def == kBeamChainEffectDefB ? 1.0f : 0.0f, memory::LoadF32(p), memory::LoadF32(p + 8)});
    });
    // Object members.
    Fake<Thiscall, uint32_t(uint32_t)>(BeamChainFake(1), [](uint32_t o) { return o + 96; });   // 35: AI source
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(BeamChainFake(3), [this](uint32_t, uint32_t o, uint32_t f) {
      aiRaised.push_back({o, f});
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(BeamChainFake(4), [this](uint32_t, uint32_t o, uint32_t f) {
      aiCleared.push_back({o, f});
    });
    Fake<Thiscall, uint32_t(uint32_t)>(BeamChainFake(5), [](uint32_t o) { return o + 100; });  // 37: attachment
    Fake<Thiscall, uint32_t(uint32_t)>(BeamChainFake(6), [](uint32_t a) { return uint32_t(memory::Load8(a - 100 + 72)); });
    Fake<Thiscall, uint32_t(uint32_t)>(BeamChainFake(7), [](uint32_t o) { return o + 104; });  // 34: motion
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(BeamChainFake(8), [](uint32_t m, uint32_t temp) {
      memory::Ref<Vec3f>(temp) = {2.0f, -1.0f, 0.5f};
      (void)m;
      return temp;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(BeamChainFake(9), [this](uint32_t m, uint32_t v) {
      pulls.push_back({float(m), memory::LoadF32(v), memory::LoadF32(v + 4), memory::LoadF32(v + 8)});
    });
    Fake<Thiscall, double(uint32_t)>(BeamChainFake(10), [this](uint32_t o) {  // 5: rate
      rateAsked.push_back(o);
      return 3.0;
    });
    memberTable = MakeVtable({0, 0, 0, 0, BeamChainFake(9), BeamChainFake(8), BeamChainFake(2), BeamChainFake(4), 0,
                              BeamChainFake(6)});
    // The AI holder's slots 6 and 7 differ from the source's slot 6: the holder is the same
    // object with another table, so the source's 6 gives it.
    holderTable = MakeVtable({0, 0, 0, 0, 0, 0, BeamChainFake(3), BeamChainFake(4)});
    Fake<Thiscall, uint32_t(uint32_t)>(BeamChainFake(2), [](uint32_t s) { return s + 12; });
  }

  // A chainable object at (x, y, 0): state bits 0x80000000 and high 0x10.
  uint32_t Object(float x, float y) {
    const uint32_t o = Alloc(160);
    memory::Store32(o + 88, memory::Load32(owner + 88));
    const uint32_t table = Alloc(4 * 48);
    memory::Store32(o, table);
    memory::Store32(table + 4 * kGetComponentListSlot, component_testing::ComponentTestEntry(0));
    memory::Store32(table + 4 * core::kSlotPosition, component_testing::ComponentTestEntry(1));
    memory::Store32(table + 4 * 35, BeamChainFake(1));
    memory::Store32(table + 4 * 37, BeamChainFake(5));
    memory::Store32(table + 4 * 34, BeamChainFake(7));
    memory::Store32(table + 4 * 5, BeamChainFake(10));
    for (uint32_t member : {96u, 100u, 104u}) memory::Store32(o + member, memberTable);
    memory::Store32(o + 108, holderTable);
    memory::Ref<core::GameObject>(o).position = {x, y, 0.0f};
    memory::Ref<core::GameObject>(o).stateMaskLow = 0x80000000;
    memory::Ref<core::GameObject>(o).stateMaskHigh = 0x10;
    return o;
  }
  void Mark(uint32_t o, uint8_t flag) {
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, uint8_t, uint8_t, uint8_t)>(kAttachTypedComponentJAt, o, flag, 0, 0)));
  }
  bool Attach(uint32_t target, float range, float duration, int32_t limit) {
    const uint32_t h = Alloc(4);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, h, target);
    // the handle travels by value: its word is the argument, and the routine releases it there
    return Call<Cdecl, bool(uint32_t, float, uint32_t, float, float, int32_t)>(
        kAttachBeamChainComponentAt, hero, 1.5f, memory::Load32(h), range, duration, limit);
  }
  uint32_t Component() { return Attached(hero).at(0); }
  BeamChainComponent& K() { return memory::Ref<BeamChainComponent>(Component()); }
  std::vector<uint32_t> Chained() {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < K().count; ++i) out.push_back(component_testing::FirstListValue(Component() + 48 + 4 * i));
    return out;
  }
  uint8_t Step(uint32_t tick) {
    memory::Store32(kBeamTestGameTick, tick);
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kBeamChainUpdateAt, Component(), 0u);
  }
  uint32_t Beam(uint32_t points) {
    const uint32_t beam = Alloc(32);
    memory::Store32(beam, points);
    memory::Store32(beam + kBeamPointBuffer, Alloc(kBeamPointSize * 4));
    return beam;
  }

  uint32_t hero = 0, memberTable = 0, holderTable = 0;
  std::vector<uint32_t> found, reacted, rateAsked;
  std::vector<float> box;
  int32_t capacity = 0;
  int queries = 0;
  std::vector<uint32_t> maskDuringQuery;
  std::vector<std::vector<uint32_t>> builds, aiRaised, aiCleared;
  std::vector<BeamStart> starts;
  std::vector<int32_t> held, stopped;
  std::vector<uint32_t> draws;
  size_t drawCount = 0;
  std::vector<std::vector<float>> sparks, pulls;
};

TEST_F(BeamChainComponentTest, ConstructionChainsNearChainableObjectsOnce) {
  const uint32_t a = Object(0, 0), b = Object(3, 0), far = Object(30, 0), plain = Object(1, 1), marked = Object(2, 0);
  memory::Ref<core::GameObject>(plain).stateMaskHigh = 0;
  Mark(marked, 1);
  found = {a, plain, b, marked, far, b};
  memory::Store32(core::kQueryExcludeMask, 0x11);
  memory::Store32(core::kQueryExcludeMask + 4, 0x22);
  ASSERT_TRUE(Attach(a, 10.0f, 1.0f, 5));
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(Chained(), (std::vector<uint32_t>{a, b}));
  EXPECT_EQ(queries, 1);
  EXPECT_EQ(capacity, 64);
  EXPECT_EQ(box, (std::vector<float>{-15, -15, -15, 15, 15, 15}));  // range 10 x the probe radius 1.5
  EXPECT_EQ(maskDuringQuery, (std::vector<uint32_t>{0x00900200, 0x20}));
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask), 0x11u);
  EXPECT_EQ(memory::Load32(core::kQueryExcludeMask + 4), 0x22u);
  EXPECT_EQ(K().duration, 2.0f);  // raised to the minimum
  EXPECT_EQ(K().storedValue, 1.5f);
  EXPECT_EQ(K().ownerObject, hero);
  EXPECT_EQ(K().sound, 0x8123);
  EXPECT_EQ(held, std::vector<int32_t>{0x8123});
  // the by-value handle and the copy are released: only the chain refers to the target
  EXPECT_EQ(component_testing::ListValues(a + 36).size(), 1u);
}

TEST_F(BeamChainComponentTest, LimitsStopTheSearch) {
  struct Case {
    int32_t limit;
    size_t offered;
    int32_t count;
  } cases[] = {{0, 3, 1}, {2, 5, 3}, {50, 12, 10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.limit);
    hero = Alloc(2048);
    memory::Store32(hero, memory::Load32(owner));
    memory::Store32(hero + 88, memory::Load32(owner + 88));
    found.clear();
    for (size_t i = 0; i < k.offered; ++i) found.push_back(Object(float(i) * 0.1f, 0));
    queries = 0;
    ASSERT_TRUE(Attach(Object(0, 0), 10.0f, 5.0f, k.limit));
    EXPECT_EQ(K().count, k.count);
    EXPECT_EQ(queries, k.limit == 0 ? 0 : 1);
  }
}

TEST_F(BeamChainComponentTest, AFullQueryIsWalkedToItsLastEntry) {
  const uint32_t lastOne = Object(1, 0);
  const uint32_t plain = Object(1, 0);
  memory::Ref<core::GameObject>(plain).stateMaskLow = 0;
  found.assign(63, plain);
  found.push_back(lastOne);
  ASSERT_TRUE(Attach(Object(0, 0), 10.0f, 5.0f, 9));
  EXPECT_EQ(Chained().back(), lastOne);
  EXPECT_EQ(K().count, 2);
}

TEST_F(BeamChainComponentTest, MarkedOwnerOrReactingTargetAttachesNothing) {
  const uint32_t target = Object(0, 0);
  Mark(hero, 1);
  EXPECT_FALSE(Attach(target, 10.0f, 5.0f, 5));
  EXPECT_EQ(allocated.size(), 1u);  // the mark's own storage only
  EXPECT_EQ(memory::Load32(target + 36), 0u);  // the by-value handle was released

  hero = Alloc(2048);
  memory::Store32(hero, memory::Load32(owner));
  memory::Store32(hero + 88, memory::Load32(owner + 88));
  PlantU32(kBeamChainReactingCharacter, target);
  EXPECT_FALSE(Attach(target, 10.0f, 5.0f, 5));
  memory::Store8(target + kBeamChainReactLock, 1);
  EXPECT_FALSE(Attach(target, 10.0f, 5.0f, 5));
  EXPECT_EQ(reacted, std::vector<uint32_t>{target});
  EXPECT_EQ(allocated.size(), 1u);
  EXPECT_TRUE(Attached(hero).empty());
}

TEST_F(BeamChainComponentTest, MarkedTargetStartsAnEmptyChainThatEndsAtTheFirstStep) {
  const uint32_t target = Object(0, 0);
  Mark(target, 1);
  found = {};
  // the search still runs around the null game object
  memory::Store32(core::kNullGameObject, memory::Load32(target));
  ASSERT_TRUE(Attach(target, 10.0f, 5.0f, 5));
  EXPECT_EQ(K().count, 0);
  memory::Store32(hero + kBeamChainHeroBeam, Beam(1));
  const uint32_t k = Component();
  EXPECT_EQ(Step(1), 0);
  EXPECT_TRUE(Attached(hero).empty());
  EXPECT_EQ(freed.back(), k);
}

TEST_F(BeamChainComponentTest, WaitsForTheBeamThenTakesItAndHandsItBack) {
  const uint32_t a = Object(0, 0), b = Object(4, 0);
  found = {b};
  ASSERT_TRUE(Attach(a, 10.0f, 5.0f, 5));
  EXPECT_EQ(Step(0), 1);
  EXPECT_TRUE(builds.empty());
  EXPECT_TRUE(aiRaised.empty());
  const uint32_t beam = Beam(1);
  memory::Store32(hero + kBeamChainHeroBeam, beam);
  EXPECT_EQ(Step(1), 1);
  EXPECT_EQ(K().beam, beam);
  EXPECT_EQ(K().savedPointCount, 1u);
  EXPECT_EQ(builds, (std::vector<std::vector<uint32_t>>{{beam, 100}}));
  EXPECT_EQ(starts, (std::vector<BeamStart>{{beam, 1.5f, 3, 1.0f, 0.0f}}));  // 0.5 x the first's 3.0
  EXPECT_EQ(rateAsked, std::vector<uint32_t>{a});
  EXPECT_EQ(aiRaised, (std::vector<std::vector<uint32_t>>{{a, 32}, {b, 32}}));
  // pulled toward the centre (2, 0, 0): m x keep + d x pull with m = (2, -1, 0.5)
  ASSERT_EQ(pulls.size(), 2u);
  EXPECT_FLOAT_EQ(pulls[0][1], 2.0f * kDebrisDetailLimit() + 2.0f * kBurstLevel());
  EXPECT_FLOAT_EQ(pulls[1][1], 2.0f * kDebrisDetailLimit() - 2.0f * kBurstLevel());
  memory::Store32(hero + kBeamChainHeroBeam, 0);
  const uint32_t k = Component();
  DeleteComponent(c, k);
  EXPECT_EQ(builds.back(), (std::vector<uint32_t>{beam, 1}));
  EXPECT_EQ(starts.back(), (BeamStart{beam, 0.25f, 4, 1.0f, 0.0f}));
  EXPECT_EQ(memory::Load32(hero + kBeamChainHeroBeam), beam);
  EXPECT_EQ(stopped, std::vector<int32_t>{0x8123});
  EXPECT_EQ(aiCleared, (std::vector<std::vector<uint32_t>>{{a, 32}, {b, 32}}));
  EXPECT_EQ(memory::Load32(a + 36), 0u);
  EXPECT_EQ(memory::Load32(b + 36), 0u);
}

// The pull adds the way to the chain's centre on every axis: m x keep + (centre - position) x pull,
// with m = (2, -1, 0.5) the motion each object answers.
TEST_F(BeamChainComponentTest, ThePullAddsTheWayToTheCentreOnEveryAxis) {
  const uint32_t a = Object(1, 2), b = Object(5, 8);
  memory::Ref<core::GameObject>(a).position.z = -4.0f;
  memory::Ref<core::GameObject>(b).position.z = 2.0f;
  found = {b};
  ASSERT_TRUE(Attach(a, 10.0f, 50.0f, 5));
  ASSERT_EQ(Chained(), (std::vector<uint32_t>{a, b}));
  memory::Store32(hero + kBeamChainHeroBeam, Beam(1));
  EXPECT_EQ(Step(1), 1);
  ASSERT_EQ(pulls.size(), 2u);
  const float keep = kDebrisDetailLimit(), pull = kBurstLevel();
  // The centre is (3, 5, -1): a is 2, 3, 3 short of it, b as much beyond.
  const float way[2][3] = {{2.0f, 3.0f, 3.0f}, {-2.0f, -3.0f, -3.0f}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(pulls[i][1], 2.0f * keep + way[i][0] * pull);
    EXPECT_FLOAT_EQ(pulls[i][2], -1.0f * keep + way[i][1] * pull);
    EXPECT_FLOAT_EQ(pulls[i][3], 0.5f * keep + way[i][2] * pull);
  }
}

// Neighbours removed together leave one step apart: the object moved into a removed place is
// looked at in the next step (b after a, e after d); the others go at once.
TEST_F(BeamChainComponentTest, PruningSkipsTheObjectMovedIntoARemovedPlace) {
  const uint32_t a = Object(0, 0), b = Object(1, 0), cc = Object(2, 0), d = Object(3, 0), e = Object(4, 0);
  found = {b, cc, d, e};
  ASSERT_TRUE(Attach(a, 10.0f, 50.0f, 9));
  memory::Store32(hero + kBeamChainHeroBeam, Beam(1));
  memory::Ref<core::GameObject>(a).stateMaskLow |= 0x800000;
  memory::Ref<core::GameObject>(b).stateMaskLow |= 0x800000;
  memory::Store8(d + 72, 1);  // attached to another object
  image_class_testing::PlantImageComponentClass(*this, kTypedComponentMVtable, kTypedComponentMType);
  const uint32_t m = Alloc(sizeof(TypedComponentM));
  memory::Store32(m, kTypedComponentMVtable);
  ASSERT_TRUE(AddOrDelete(c, e, m));
  EXPECT_EQ(Step(1), 1);
  EXPECT_EQ(Chained(), (std::vector<uint32_t>{b, cc, e}));
  EXPECT_EQ(Step(2), 1);
  EXPECT_EQ(Chained(), (std::vector<uint32_t>{cc}));
}

TEST_F(BeamChainComponentTest, EndsWhenTheDurationRunsOutOrTheModeEndsIt) {
  ASSERT_TRUE(Attach(Object(0, 0), 10.0f, 3.0f, 5));
  memory::Store32(hero + kBeamChainHeroBeam, Beam(1));
  const float tick = kSpawnTickToTime();
  const uint32_t ticks = uint32_t(std::lround(3.0 / tick));
  EXPECT_EQ(Step(ticks - 1), 1);
  EXPECT_NEAR(K().elapsed, 3.0f - tick, 1e-5);
  EXPECT_EQ(Step(ticks + 1), 0);
  EXPECT_TRUE(Attached(hero).empty());

  for (int which = 0; which < 2; ++which) {
    ASSERT_TRUE(Attach(Object(0, 0), 10.0f, 3.0f, 5));
    memory::Store32(hero + kBeamChainHeroState, which == 0 ? 12 : 0);
    memory::Ref<core::GameObject>(hero).stateMaskLow = which == 1 ? 0x800000 : 0;
    memory::Store32(kBeamTestGameTick, 0);
    EXPECT_EQ(Step(0), 1);  // the mode byte is clear
    memory::Store8(kBeamTestGlobalMode, 1);
    EXPECT_EQ(Step(0), 0);
    EXPECT_TRUE(Attached(hero).empty());
    memory::Store8(kBeamTestGlobalMode, 0);
  }
}

TEST_F(BeamChainComponentTest, SparksWalkEachSegmentBySparkStep) {
  ASSERT_TRUE(Attach(Object(0, 0), 10.0f, 50.0f, 5));
  const uint32_t beam = Beam(2);
  const float length = 2.5f * kBeamSparkStep();  // three positions: 0, 1 and 2 steps
  memory::Ref<Vec3f>(memory::Load32(beam + kBeamPointBuffer) + kBeamPointSize) = {length, 0.0f, 0.0f};
  memory::Store32(hero + kBeamChainHeroBeam, beam);
  // a draw of 0 passes the chance, 0xFFFF does not; the second draw picks the template
  draws = {0, 0xFFFF, 0xFFFF, 0, 0};
  EXPECT_EQ(Step(1), 1);
  EXPECT_EQ(drawCount, 5u);
  ASSERT_EQ(sparks.size(), 2u);
  EXPECT_EQ(sparks[0], (std::vector<float>{0.0f, 0.0f, kBeamSparkJitter()}));
  EXPECT_EQ(sparks[1], (std::vector<float>{1.0f, 2.0f * kBeamSparkStep(), kBeamSparkJitter()}));
}

// The constructor's own entry, on storage full of a pattern: every field of the record, the
// target taken or refused by its mark, and the by-value handle gone when it returns. A limit
// below the count leaves the search out.
TEST_F(BeamChainComponentTest, TheConstructorEntryFillsEveryFieldAndReleasesItsHandle) {
  struct Case {
    uint8_t mark;
    float duration;
    int32_t count;
    float kept;
  } cases[] = {{1, 1.0f, 0, 2.0f}, {0, 3.5f, 1, 3.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mark));
    const uint32_t target = Object(0, 0);
    if (k.mark) Mark(target, k.mark);
    found.clear();
    memory::Store32(kBeamTestGameTick, 0x4321);
    const uint32_t at = Alloc(sizeof(BeamChainComponent));
    for (uint32_t i = 0; i < sizeof(BeamChainComponent); i += 4) memory::Store32(at + i, 0xBC000000u + i);
    const uint32_t h = Alloc(4);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, h, target);
    const size_t referrers = component_testing::ListValues(target + 36).size();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, float, float, int32_t)>(
                  kBeamChainConstructAt, at, hero, 6.25f, memory::Load32(h), 12.5f, k.duration, -1)),
              at);
    const BeamChainComponent& b = memory::Ref<BeamChainComponent>(at);
    EXPECT_EQ(b.base.vtable, kBeamChainVtable);
    EXPECT_EQ(b.storedValue, 6.25f);
    EXPECT_EQ(b.lastTick, 0x4321u);
    EXPECT_EQ(b.elapsed, 0.0f);
    EXPECT_EQ(b.duration, k.kept);
    EXPECT_EQ(b.beam, 0u);
    EXPECT_EQ(b.ownerObject, hero);
    EXPECT_EQ(b.count, k.count);
    EXPECT_EQ(b.range, 12.5f);
    EXPECT_EQ(b.limit, -1);
    EXPECT_EQ(component_testing::FirstListValue(at + offsetof(BeamChainComponent, chain)), k.count ? target : 0u);
    for (uint32_t i = 1; i < kBeamChainHandles; ++i) EXPECT_EQ(b.chain[i], 0u) << i;
    EXPECT_EQ(b.sound, 0x8123);
    EXPECT_EQ(held.back(), 0x8123);
    // The chain's handle is the target's only new referrer: the argument's own was released.
    EXPECT_EQ(component_testing::ListValues(target + 36).size(), referrers - 1 + size_t(k.count));
  }
}

}  // namespace
}  // namespace components
