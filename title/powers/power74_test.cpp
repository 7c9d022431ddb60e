/*
 * Runs the held strikes against fakes that stand at the addresses of the animation, trail, query
 * and energy routines and record what they are given. No animation really plays: a test sets the
 * game tick by hand and declares a marker passed by putting its handle in a set. Create builds an
 * instance and Update steps it through its virtual table, while one test calls the strike
 * directly. The records pile up over a test, so a test clears them before a part it wants to look
 * at alone.
 */
#include "title/powers/power74.h"

#include <array>
#include <set>
#include <tuple>
#include <vector>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using power_testing::kObjHeading;
using power_testing::kObjRadius;
using power_testing::kObjSlot40;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// The defaulted comparison lets a test match a whole list of plays at once. Braced values follow
// the field order, alternate name first.
struct P74Play {
  uint32_t alt, name;
  int32_t mode;
  float blend;
  uint32_t flags;
  bool operator==(const P74Play&) const = default;
};
// Keeps only what varies between trails; the fake checks the constant arguments itself.
struct P74Trail {
  uint32_t life, a, b;
  bool operator==(const P74Trail&) const = default;
};

class Power74Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // With a unit of 1 and a first stat of 0.5, the maximum is 1.5 times the minimum. The second
    // stat, 0.25, is the final strike's chance of the extra flag.
    PlantF32(0x1B3D70, 1.0f);
    PlantU32(kPowerInstanceVtable + 4, PowerTestEntry(50));
    SetStat(0x9338C, 0.5f);
    SetStat(0x93454, 0.25f);
    memory::Store32(hero + kObjHeading, 0x4321);
    memory::StoreF32(hero + kObjRadius, 4.0f);
    // Keyed by clip and read by both the play and the length fakes, so the two agree unless a test
    // changes an entry midway.
    lengths = {{Start(), 30.0f}, {Loop(), 20.0f}, {Close(), 25.0f}};
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          plays.push_back({alt, name, mode, blend, flags});
          // The clip handle is made from the plain name's address, so a test can work it out
          // without asking, and the variant gets the same one.
          memory::Store32(out, name + 0x100000);
          return int32_t(lengths[name + 0x100000]);
        });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) { return lengths[clip]; });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t bits) {
      EXPECT_EQ(bits, 3);
      markers.push_back({clip, t});
      // The entry is pushed first, so the first handle is 0x20001 and the next 0x30001. They are
      // never zero here, which the instance would take for no strike pending.
      return 0x10001u + (uint32_t(markers.size()) << 16);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t clear) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clear, 1u);
          // Holds the instance to testing a marker only on the clip it is playing now, which
          // catches a marker kept across a change of animation.
          EXPECT_EQ(clip, memory::Load32(instance + 60));
          // Zero means passed. The handle stays in the set, so repeated strikes are prevented only
          // by the instance changing or zeroing its marker.
          return passed.count(handle) ? 0u : 1u;
        });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1541D, [this](uint32_t clip, uint32_t h) { cleared.push_back({clip, h}); });
    Fake<Thiscall, uint8_t(uint32_t, uint8_t)>(0x6A69A, [this](uint32_t self, uint8_t first) {
      EXPECT_EQ(self, instance);
      EXPECT_EQ(first, 0);
      ++drains;
      return uint8_t(energy ? 1 : 0);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t st) {
      EXPECT_EQ(st, hero + 1732);
      return uint8_t(buttonUp ? 1 : 0);
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(
        0x33914, [this](uint32_t owner, uint32_t life, uint32_t a, uint32_t b, uint32_t param, float width,
                        uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, float s1, float s2) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(param, 1000u);
          EXPECT_EQ(width, kPower74TrailWidth());
          EXPECT_EQ((std::array<uint32_t, 4>{red, green, blue, alpha}), (std::array<uint32_t, 4>{5, 5, 5, 200}));
          EXPECT_EQ(s1, 1.0f);
          EXPECT_EQ(s2, 1.0f);
          trails.push_back({life, a, b});
          return true;
        });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back({memory::Load32(m), memory::Load32(m + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius, float wedge,
                                                uint32_t low, uint32_t high, uint32_t list, uint32_t filter,
                                                float corridor, uint32_t front) {
      EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{10.0f, 20.0f, 30.0f}));
      EXPECT_EQ(heading, 0x4321u);
      EXPECT_EQ(radius, kPower74RadiusFactor() * 4.0f);
      EXPECT_EQ(wedge, kPower74SectorAngle());
      EXPECT_EQ(low | high | filter, 0u);
      EXPECT_EQ(corridor, 0.0f);
      EXPECT_EQ(front, 1u);
      // One more push than pops means the query runs while its mask is in force.
      EXPECT_EQ(masks.size(), pops + 1);  // inside the pushed mask
      FillHits(list, hits);
      // Kept so that a test can check that the very same lists are released later.
      hitHeads.push_back(list);
    });
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(60), [this](uint32_t holder) {
      // Health is 50 until the holder is marked as damaged, then 49, which is enough for the
      // strike to see a change.
      return memory::LoadF32(holder + 4) - (damaged.count(holder) ? 1.0f : 0.0f);
    });
    point = Alloc(12);
  }
  // The name addresses of the three animations' plain forms, and their clips.
  static uint32_t Name(int k) { return kPower74AnimationNames + 32 * uint32_t(k); }
  // The plain names have the odd indexes 1, 3 and 5; the even ones are the alternates.
  static uint32_t Start() { return Name(1) + 0x100000; }
  static uint32_t Loop() { return Name(3) + 0x100000; }
  static uint32_t Close() { return Name(5) + 0x100000; }

  // A target whose health (slot 40's slot 9) drops when it is damaged, unless it is immune.
  uint32_t Target(bool immune = false) {
    const uint32_t o = MakeObject(1.0f, 2.0f, 3.0f);
    const uint32_t holder = Alloc(8);
    // Nine empty entries put the health routine at slot 9, where the strike looks for it.
    memory::Store32(holder, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(60)}));
    memory::StoreF32(holder + 4, 50.0f);
    memory::Store32(o + kObjSlot40, holder);
    // An immune target is listed with holder 0, so the damage fake has nothing to mark and its
    // health stays at 50.
    holders[o] = immune ? 0 : holder;
    return o;
  }
  uint32_t Create(int32_t level = 3) {
    // The heading passed here, 0x1234, differs from the hero's own 0x4321. The query fake expects
    // the latter, so a strike that used the creation heading would fail.
    instance = Power74::CreateInstance(c, descriptor, level, hero, point, 0x1234);
    return instance;
  }
  // Offset 12 is slot 3 of the instance's table. The values 1 to 4 fill parameters the update
  // ignores.
  void Update() { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(memory::Load32(memory::Load32(instance) + 12), instance, 1, 2, 3, 4); }
  Power74Instance& P() { return memory::Ref<Power74Instance>(instance); }
  // Counts from the last clearing of the marker list: MarkerOf(0) is 0x20001.
  uint32_t MarkerOf(size_t k) { return 0x10001u + (uint32_t(k + 1) << 16); }

  uint32_t instance = 0, point = 0, pops = 0;
  int drains = 0;
  bool energy = true, buttonUp = false;
  std::map<uint32_t, float> lengths;
  std::map<uint32_t, uint32_t> holders;
  std::set<uint32_t> passed, damaged;
  std::vector<uint32_t> hits, hitHeads;
  std::vector<P74Play> plays;
  std::vector<std::pair<uint32_t, float>> markers;
  std::vector<std::pair<uint32_t, uint32_t>> cleared, masks;
  std::vector<P74Trail> trails;
};

TEST_F(Power74Test, StartsTheSweepWithItsFirstStrikeAndTrails) {
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
  failAllocations = false;
  // Both forms must pass the same two names, as picking between them is left to the play routine.
  // Only the time of the first strike differs.
  for (const uint8_t variant : {0, 1}) {
    plays.clear();
    markers.clear();
    trails.clear();
    memory::Store8(hero + 978, variant);
    ASSERT_NE(Create(4), 0u);
    EXPECT_EQ(allocated.back(), 64u);
    EXPECT_EQ(P().base.level, 4);
    EXPECT_EQ(P().base.descriptor, descriptor);
    EXPECT_EQ(P().base.kind, 7);
    EXPECT_EQ(P().phase, 0);
    EXPECT_EQ(plays, (std::vector<P74Play>{{Name(0), Name(1), 1, kPower74StrikeTimes()[0], 0x802}}));
    EXPECT_EQ(P().animation, Start());
    // The game tick is 2000 here and the start animation lasts 30.
    EXPECT_EQ(P().endTick, 2030);
    const float first = variant ? kPower74VariantFirstStrike() : kPower74FirstStrike();
    EXPECT_EQ(markers, (std::vector<std::pair<uint32_t, float>>{{Start(), first}}));
    EXPECT_EQ(P().strikeMarker, MarkerOf(0));
    // Life is the 30 ticks of the start animation plus 15.
    EXPECT_EQ(trails, (std::vector<P74Trail>{{45, 17, 7}, {45, 7, 3}}));
  }
}

TEST_F(Power74Test, LoopStrikesTakeTheSharedCursorAcrossUsesAndWrapAfterSix) {
  // From 4 the plain table gives entries 4, 5 and 0. The variant call then takes entry 1 of its
  // own table, leaving 2 for the instance below.
  PlantU32(Power74StrikeCursor.kAddress, 4);
  for (const float expected : {kPower74StrikeTimes()[4], kPower74StrikeTimes()[5], kPower74StrikeTimes()[0]})
    EXPECT_EQ(Power74NextStrikeTime(0), expected);
  EXPECT_EQ(Power74NextStrikeTime(1), kPower74VariantStrikeTimes()[1]);
  EXPECT_EQ(int32_t(Power74StrikeCursor), 2);
  // A use by another hero goes on from the cursor the last use left.
  Create();
  // The start ends at 2030, so 2028 is one tick too soon and 2029 is the first tick that changes
  // phase.
  state::GameTick = 2028;
  Update();
  EXPECT_EQ(P().phase, 0);
  state::GameTick = 2029;
  Update();
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(plays.back(), (P74Play{Name(2), Name(3), 1, kPower74StrikeTimes()[0], 0x803}));
  EXPECT_EQ(P().endTick, 2049);
  EXPECT_EQ(markers.back(), (std::pair<uint32_t, float>{Loop(), kPower74StrikeTimes()[2]}));
  // Each round passes the current marker, so the update takes the next entry: 3, 4, 5, then 0
  // after the wrap.
  for (int k = 0; k < 4; ++k) {
    passed.insert(P().strikeMarker);
    state::GameTick = state::GameTick + 1;
    Update();
  }
  std::vector<float> times;
  // Starts at 1 because the first marker belongs to the start animation and does not come from the
  // table.
  for (size_t k = 1; k < markers.size(); ++k) times.push_back(markers[k].second);
  const auto& t = kPower74StrikeTimes();
  EXPECT_EQ(times, (std::vector<float>{t[2], t[3], t[4], t[5], t[0]}));
  EXPECT_EQ(int32_t(Power74StrikeCursor), 1);
}

TEST_F(Power74Test, StrikeHitsTheSweepAndBurstsOnlyWhereHealthChanged) {
  // The immune target stands in the middle, so the loop must go on past a hit that changes
  // nothing.
  const uint32_t a = Target(), immune = Target(true), b = Target();
  hits = {a, immune, b};
  Create(2);
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t att, float mn, float mx, uint32_t kind, uint32_t, uint32_t amountOut,
                      uint32_t resultOut, uint32_t push) {
        EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
        EXPECT_EQ(push, 0u);
        damage.push_back({t, att, mn, mx, kind, push, {}});
        if (holders[t]) damaged.insert(holders[t]);
      });
  for (const uint8_t final : {0, 1}) {
    damage.clear();
    bursts.clear();
    procs.clear();
    damaged.clear();
    // Rolls for the three targets against a chance of 0.25: 0.125 and 0 succeed, 0.5 does not.
    // Hence the final strike's flags carry 0x800 for the first and third only.
    instanceFloats = {0.125f, 0.5f, 0.0f};
    // Called by its own entry, so no marker, tick or phase plays a part.
    Call<Thiscall, void(uint32_t, uint8_t)>(dispatch::TitleEntry(29, 0x6F4), instance, final);
    ASSERT_EQ(damage.size(), 3u);
    const uint32_t base = final ? 0x20001 : 0x08000001;
    const std::vector<uint32_t> expected =
        final ? std::vector<uint32_t>{base | 0x800, base, base | 0x800} : std::vector<uint32_t>{base, base, base};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(damage[k].target, hits[k]);
      EXPECT_EQ(damage[k].attacker, hero);
      EXPECT_EQ(damage[k].minimum, 8.0f);
      // 8 times 1.5, the unit plus the planted stat.
      EXPECT_EQ(damage[k].maximum, 12.0f);
      EXPECT_EQ(damage[k].kind, expected[k]);
      EXPECT_EQ(procs[k], (std::vector<uint32_t>{hits[k], hero, descriptor + 260}));
    }
    // All three rolls are used up by the final strike and none by the loop strike.
    EXPECT_EQ(instanceFloats.size(), final ? 0u : 3u);
    const uint32_t mode = final ? 2 : 0;
    // Two bursts for three targets: the immune one gets none.
    EXPECT_EQ(bursts, (std::vector<std::vector<uint32_t>>{{hero, 3, mode, 0}, {hero, 3, mode, 0}}));
  }
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>(2, {0x800200, 0x2C})));
  EXPECT_EQ(pops, 2u);
  // Both lists are released, in the order they were filled.
  EXPECT_EQ(released, hitHeads);
}

TEST_F(Power74Test, TrailsRenewOncePerLoopOverlappingByFifteenTicks) {
  Create();
  state::GameTick = 2029;
  Update();  // the loop begins and ends at 2049
  // Drops the trails of the start and of the loop's first tick, leaving only renewals to count.
  trails.clear();
  // The range holds two renewal ticks, 2049 and 2069, each adding a pair of trails with a life of
  // 20 plus 15. No marker is passed, so no strike comes in between.
  for (int32_t t = 2030; t <= 2070; ++t) {
    state::GameTick = t;
    Update();
  }
  // Each pair lives one loop plus 15 ticks, renewed when a loop ends.
  EXPECT_EQ(trails, (std::vector<P74Trail>{{35, 17, 7}, {35, 7, 3}, {35, 17, 7}, {35, 7, 3}}));
  // One drain for each of the 41 updates from 2030 to 2070.
  EXPECT_EQ(drains, 41);
  // A loop of no length never renews them.
  lengths[Loop()] = 0.0f;
  trails.clear();
  for (int32_t t = 2071; t <= 2080; ++t) {
    state::GameTick = t;
    Update();
  }
  EXPECT_TRUE(trails.empty());
}

TEST_F(Power74Test, ReleaseDropsThePendingStrikeAndClosesWithTheFinalOne) {
  const uint32_t a = Target();
  hits = {a};
  Create();
  state::GameTick = 2029;
  Update();
  // Saved before the release, since the closing marker takes its place in the instance.
  const uint32_t pending = P().strikeMarker;
  buttonUp = true;
  state::GameTick = 2030;
  Update();
  EXPECT_EQ(cleared, (std::vector<std::pair<uint32_t, uint32_t>>{{Loop(), pending}}));
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(plays.back(), (P74Play{Name(4), Name(5), 0, kPower74StrikeTimes()[0], 0x802}));
  // 2030 plus the closing animation's 25 ticks. The same 25 plus 15 gives the trails' life of 40
  // below.
  EXPECT_EQ(P().endTick, 2055);
  EXPECT_EQ(markers.back(), (std::pair<uint32_t, float>{Close(), kPower74ClosingStrike()}));
  EXPECT_EQ((std::vector<P74Trail>(trails.end() - 2, trails.end())), (std::vector<P74Trail>{{40, 16, 6}, {40, 6, 2}}));
  // A target is in reach, so an empty list shows that the dropped strike did not land.
  EXPECT_TRUE(damage.empty());
  // The closing strike comes at its own time, once; the power ends the step before the animation does.
  passed.insert(P().strikeMarker);
  // Above the chance of 0.25, so the final strike keeps its plain flags.
  instanceFloats = {0.75f};
  state::GameTick = 2031;
  Update();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].kind, 0x20001u);
  EXPECT_EQ(P().strikeMarker, 0u);
  state::GameTick = 2053;
  Update();
  EXPECT_TRUE(endCalls.empty());
  // The closing handle is still in the passed set, so a count of one shows that the zeroed marker
  // stops a second hit.
  EXPECT_EQ(damage.size(), 1u);
  state::GameTick = 2054;
  Update();
  EXPECT_EQ(endCalls, std::vector<uint32_t>{instance});
  // Running dry closes the loop just the same; a phase out of range ends at once.
  endCalls.clear();
  buttonUp = false;
  Create();
  // Well past this second instance's end tick of 2084: a late update still moves it to the loop.
  state::GameTick = 2100;
  Update();
  energy = false;
  Update();
  EXPECT_EQ(P().phase, 2);
  // Forced by hand to reach the default branch. The single end call recorded below is this one, so
  // running dry alone had not ended the power.
  P().phase = 5;
  Update();
  EXPECT_EQ(endCalls, std::vector<uint32_t>{instance});
}

}  // namespace
}  // namespace powers
