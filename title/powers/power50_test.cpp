/*
 * Runs the power's real code through its guest addresses, with the routines it calls replaced by
 * fakes that record their arguments. SetUp plants round constants and installs the fakes; each
 * test then builds targets, lists them as candidates and steps Update by hand. Moves and
 * placements are only recorded, so the hero stays at (10, 20, 30) and steps can be worked out from
 * there. The order of strikes and hops is read from a string of S and H.
 */
#include <cmath>
#include <string>

#include "title/hero/view_planes.h"
#include "title/powers/power50.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// Turns a vector into a list so that one EXPECT_EQ compares and prints all three parts.
std::vector<float> V(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One recorded call of the move routine. dashing is the hero's byte at 985 as it stood during that
// call, which could not be seen afterwards.
struct P50Move {
  uint32_t object;
  Vec3f step;
  uint32_t widen;
  uint8_t dashing;
};

class Power50Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // Values chosen for sums that can be done by hand. The full turn is 6, not 2 pi, and one
    // radian is 100 heading units, so a quarter turn comes out as 157.
    for (const auto& [a, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B4994, 2.0f}, {0x1C0118, 30.0f}, {0x1B47FC, 0.125f}, {0x1B3E48, 6.0f}, {0x1B4990, 0.5f},
             {0x1B58D0, 0.375f}, {0x1B4948, 0.5f}, {0x1B4A0C, 0.25f}, {0x1B4984, 6.0f}, {0x1B7B44, 100.0f},
             {0x1B4944, 2.0f}, {0x1B3D70, 1.0f}, {0x1B4B3C, 4.0f}})
      PlantF32(a, v);
    PlantU32(0x1E4878, 0x5A0);
    PlantU32(0x1E487C, 0x5C0);
    PlantU32(0x1E4864, 0x600);
    // Five name words 4 bytes apart holding 0x600, 0x610 up to 0x640, so a recorded name tells
    // which animation was picked.
    for (uint32_t k = 0; k < 5; ++k) PlantU32(0x1E4864 + 4 * k, 0x600 + 0x10 * k);
    PlantU32(0x2AFD54, 0x7E00);
    PlantU32(0x453A3C, 0);
    PlantU32(kPower50InstanceVtable + 4, PowerTestEntry(50));
    memory::StoreF32(hero + power_testing::kObjRadius, 1.5f);
    memory::Store32(hero + power_testing::kObjHeading, 0x1234);
    // The hero's slot 0 puts it at a position, slot 2 turns it.
    memory::Store32(objectTable + 0, PowerTestEntry(60));
    memory::Store32(objectTable + 8, PowerTestEntry(61));
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(60), [this](uint32_t o, uint32_t at) {
      placed.push_back({o, at});
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(61), [this](uint32_t, int32_t a) { turns.push_back(a); });
    // The stat the range is made from, 20 before scaling; the next one, 0.5, is what the critical
    // draw is compared with.
    SetStat(0x69B92, 20.0f);
    SetStat(0x93454, 0.5f);
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93364, [this](uint32_t stats, int32_t) {
      EXPECT_EQ(stats, descriptor + 780) << "the power's table";
      return mostStrikes;
    });
    // Normalises in place and also writes the result to out, because the power reads the vector
    // back from its own argument.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& u = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      u = {u.x / l, u.y / l, u.z / l};
      memory::Ref<Vec3f>(out) = u;
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f& u = memory::Ref<Vec3f>(v);
      return double(std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z));
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float range, float vertical, uint32_t a,
                        uint32_t mask, uint32_t list, uint32_t b, float cc, uint32_t d, uint32_t e, uint32_t f) {
          // The two mask words are read at the moment of the cast, since the power puts the old
          // ones back before a test could look.
          casts.push_back({x, y, z, float(heading), range, vertical, float(a), float(mask), float(b), cc, float(d),
                           float(e), float(f), float(memory::Load32(0x3189B0)), float(memory::Load32(0x3189B4))});
          FillHits(list, candidates);
        });
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
        0x78091, [this](uint32_t patches, float sx, float sy, float sz, float mx, float my, float mz, float length,
                        uint32_t kind) {
          rays.push_back({float(patches), sx, sy, sz, mx, my, mz, length, float(kind)});
          // Without planted distances the floor hides nothing. Otherwise the n-th ray gets the
          // n-th entry, so floorAt must be at least as long as the number of rays cast.
          return floorAt.empty() ? -1.0 : floorAt[rays.size() - 1];
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, 0.375f);
          EXPECT_EQ(flags, 0x802u);
          played.push_back({alt, name, out});
          // A negative frame count stands for a missing animation and stores 0.
          if (out) memory::Store32(out, frames < 0 ? 0 : 0x7A10);
          return frames;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t o, uint32_t life, uint32_t a, uint32_t b, uint32_t word,
                                                    float width, uint32_t r, uint32_t g, uint32_t bl, uint32_t al,
                                                    float f1, float f2) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(width, 0.25f);
      EXPECT_EQ(f1, 1.0f);
      EXPECT_EQ(f2, 1.0f);
      trails.push_back({life, a, b, word, r, g, bl, al});
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t step, uint32_t ignore, uint32_t widen, uint32_t hit, uint32_t quiet) {
          EXPECT_EQ(ignore | hit | quiet, 0u);
          moves.push_back({o, memory::Ref<Vec3f>(step), widen, memory::Load8(hero + 985)});
          // The flag byte tells the two moves apart: S for a strike's dash, H for a random hop.
          events.push_back(memory::Load8(hero + 985) ? 'S' : 'H');
          return moveResult;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x28FDC, [this](uint32_t def, uint32_t o, uint32_t from,
                                                                              uint32_t to) {
      EXPECT_EQ(def, 0x44E190u);
      EXPECT_EQ(o, hero);
      dashTrails.push_back({memory::Ref<Vec3f>(from), memory::Ref<Vec3f>(to)});
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float v) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(v, 1.0f);
      sounds.push_back(item);
      return 1;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(name, descriptor + 260);
      return chance;
    });
    Fake<Thiscall, void(uint32_t)>(0x69F07, [this](uint32_t self) { refunds.push_back(self); });
    // Takes the next planted number. Each hop draws three, and popping an empty deque is
    // undefined, so a test has to plant enough.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      const float f = globalFloats.front();
      globalFloats.pop_front();
      return f;
    });
    // Leaves the step as it is and checks that the mask word was cleared before the call.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(hero::kConstrainToViewPlanesAt,
                                                          [this](uint32_t o, uint32_t v, uint32_t mask) {
                                                            EXPECT_EQ(o, hero);
                                                            EXPECT_EQ(memory::Load32(mask), 0u);
                                                            constrained.push_back(memory::Ref<Vec3f>(v));
                                                            return 0u;
                                                          });
    memory::Store32(partTable + 40, PowerTestEntry(9));  // the render part's tint slot
    // Keeps the order of the calls, so the first test can check that the handles go from last to
    // first.
    Fake<Thiscall, void(uint32_t)>(0x13CAC, [this](uint32_t h) { destroyedHandles.push_back(h); });
  }
  // Level 3 with made-up position and heading values; the constructor does not use these two.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xBAE5C, descriptor, 3, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xBAEAA, p, 1, 2, 3, 4); }
  Power50Instance& P(uint32_t at) { return memory::Ref<Power50Instance>(at); }
  // Runs the wind-up through to the first strike step.
  uint32_t WoundUp() {
    // The first update picks targets and starts the animation, and the second, at the end tick,
    // only changes the phase. The next Update a test makes is therefore the first strike step.
    const uint32_t p = Create();
    Update(p);
    state::GameTick = state::GameTick + (frames < 0 ? 0 : frames);
    Update(p);
    EXPECT_EQ(P(p).phase, 1);
    return p;
  }
  // Radius 0.5 and height 4. Candidates keep their place for the whole test. high and low are the
  // halves of the state mask: 0x80 in high bars an object from being picked, 0x800000 in low makes
  // a picked one unusable.
  uint32_t Target(float x, float y, float z, uint32_t high = 0, uint32_t low = 0) {
    const uint32_t o = MakeObject(x, y, z);
    memory::StoreF32(o + power_testing::kObjRadius, 0.5f);
    memory::StoreF32(o + power_testing::kObjHeight, 4.0f);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    memory::Store32(o + power_testing::kObjStateLow, low);
    return o;
  }

  float mostStrikes = 3.0f;
  int32_t frames = 5;
  // 1 makes each dash report that it was blocked.
  uint32_t moveResult = 0;
  uint8_t chance = 0;
  std::vector<uint32_t> candidates, sounds, refunds, destroyedHandles;
  std::vector<double> floorAt;
  // Draws for the random hops. The draws for critical strikes come from instanceFloats instead.
  std::deque<float> globalFloats;
  std::vector<int32_t> turns;
  std::string events;
  std::vector<P50Move> moves;
  std::vector<Vec3f> constrained;
  std::vector<std::pair<Vec3f, Vec3f>> dashTrails;
  std::vector<std::vector<uint32_t>> placed, played, trails;
  std::vector<std::vector<float>> casts, rays;
};

// Mixes eleven good candidates with one hidden by the floor, the spare character and one with the
// excluding state bit. The three must be passed over without using up a handle.
TEST_F(Power50Test, TheWindUpTakesAtMostTenVisibleTargetsInListOrder) {
  Call<Thiscall, uint32_t(uint32_t)>(0xBA3AB, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 50u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 4);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower50Vtable);
  EXPECT_EQ(Descriptor(descriptor).flags[3], 1);

  const uint32_t spare = Target(1, 2, 3), marked = Target(1, 2, 3, 0x80), hidden = Target(13.0f, 24.0f, 34.0f);
  PlantU32(0x453A3C, spare);
  std::vector<uint32_t> good;
  for (int k = 0; k < 11; ++k) good.push_back(Target(float(20 + k), 20.0f, 30.0f));
  candidates = {hidden, spare, good[0], marked, good[1], good[2], good[3], good[4],
                good[5], good[6], good[7], good[8], good[9], good[10]};
  // The first candidate's floor hit at 4.5 is not beyond its body (length 5 - radius 0.5): hidden.
  // The others' hits lie beyond their bodies, or there is none.
  floorAt = {4.5, -1.0, 100.0};
  // Fills the rest with -1, no hit, because the fake indexes this list once it is not empty.
  floorAt.resize(candidates.size(), -1.0);
  // Arbitrary mask words; finding them again after the wind-up shows that the power restored them.
  memory::Store32(0x3189B0, 0xAB);
  memory::Store32(0x3189B4, 0xCD);

  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 152u);
  EXPECT_EQ(P(p).current, -1);
  EXPECT_EQ(P(p).hop, 1);
  EXPECT_EQ(V(P(p).start), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(P(p).dashSound, 0x5C0u + 0x100000);
  Update(p);
  // The range is 20 x 2 = 40, above the least 30.
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0], (std::vector<float>{10, 20, 30, float(0x1234), 40, 0.125f, 0, 16, 0, 0, 1, 0, 0,
                                          float(0x40820200), 0}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0xABu);
  EXPECT_EQ(memory::Load32(0x3189B4), 0xCDu);
  // The eye 6 above the hero; the hidden one aimed at 0.5 x height 4 above its base.
  EXPECT_EQ(rays[0], (std::vector<float>{float(0x7E00), 10, 20, 36, 0.6f, 0.8f, 0.0f, 5.0f, 7}));
  EXPECT_EQ(P(p).targetCount, 10);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(P(p).targets[k], good[k]) << k;
  // Hidden, spare, marked and ten good ones make 13. The spare and the marked one cost a ray too,
  // as they are rejected after it, and good[10] is never looked at.
  EXPECT_EQ(rays.size(), 13u);  // the walk stopped at the tenth
  EXPECT_EQ(P(p).mostStrikes, 3);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A0, p + 144}}));
  EXPECT_EQ(P(p).windUpEnd, 2005);
  EXPECT_EQ(trails, (std::vector<std::vector<uint32_t>>{{30, 4, 6, 2500, 64, 15, 15, 200},
                                                        {30, 5, 7, 2500, 64, 15, 15, 200},
                                                        {30, 6, 2, 1250, 102, 102, 0, 200},
                                                        {30, 7, 3, 1250, 102, 102, 0, 200}}));
  // One tick before the end, 2000 + 5, the phase must hold, and the cast count of 1 shows that the
  // query is not repeated.
  state::GameTick = 2004;
  Update(p);
  EXPECT_EQ(P(p).phase, 0);
  EXPECT_EQ(casts.size(), 1u);
  state::GameTick = 2005;
  Update(p);
  EXPECT_EQ(P(p).phase, 1);

  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xBAE8E, p, 1);
  ASSERT_EQ(destroyedHandles.size(), 10u);
  // Handle 9 lies at 80 + 9 * 4 = 80 + 36.
  EXPECT_EQ(destroyedHandles.front(), p + 80 + 36);
  EXPECT_EQ(destroyedHandles.back(), p + 80);
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

// Follows one whole use with a single target from the first strike to the end call, counting
// updates to pin down the waits.
TEST_F(Power50Test, OneTargetStrikesAndHopsAlternateUntilTheMostStrikesThenTheHeroGoesBack) {
  const uint32_t t = Target(10.0f, 30.0f, 30.0f);
  candidates = {t};
  // Two players, so that the hops pass through the view plane constraint.
  PlantU32(0x2C2F8C, 2);
  // Three draws for each of the two hops.
  globalFloats = {0.75f, 0.5f, 0.9f, 0.75f, 0.5f, 0.9f};
  // One draw per strike against the stat 0.5. 0.25 is below it, 0.75 above, and 0.5 equal, which
  // must not count as critical.
  instanceFloats = {0.25f, 0.75f, 0.5f};
  chance = 1;
  const uint32_t p = WoundUp();
  // Set after the wind-up so that the first strike starts from this known state.
  P(p).base.random = 1;  // the next state's high half is 15496: animation 1 of 5
  int updates = 0;
  std::string at;
  // The limit of 200 keeps a power that never ends from hanging the test.
  while (endCalls.empty() && updates < 200) {
    const size_t before = events.size();
    Update(p);
    ++updates;
    if (events.size() != before) at += std::to_string(updates) + events.back() + " ";
  }
  // Three strikes with two hops between them, 20 updates after a strike and 10 after a hop.
  EXPECT_EQ(at, "1S 21H 31S 51H 61S ");
  // The last strike is on update 61 and its wait runs through 80. Update 81 finds three of three
  // strikes made, and 82 finishes.
  EXPECT_EQ(updates, 82);
  EXPECT_EQ(P(p).strikes, 3);
  // The dash stops short of the target: length 10 - (0.5 + 1.5), times 0.5.
  EXPECT_EQ(V(moves[0].step), (std::vector<float>{0.0f, 4.0f, 0.0f}));
  EXPECT_EQ(moves[0].widen, 1u);
  EXPECT_EQ(memory::Load8(hero + 985), 0);
  // The hop: (2 x 0.75 - 1, 2 x 0.5 - 1, ...) flattened to (1, 0, 0), times 4 x 0.5.
  EXPECT_EQ(V(moves[1].step), (std::vector<float>{2.0f, 0.0f, 0.0f}));
  EXPECT_EQ(constrained.size(), 2u);
  EXPECT_TRUE(globalFloats.empty());
  // Critical only when the stat 0.5 is above the draw.
  ASSERT_EQ(damage.size(), 3u);
  // The first strike has both extra bits, 0x100 from the chance roll and 0x800 from the critical
  // draw; the later two have only the first.
  EXPECT_EQ(damage[0].kind, 0x08000920u);
  EXPECT_EQ(damage[1].kind, 0x08000120u);
  EXPECT_EQ(damage[2].kind, 0x08000120u);
  EXPECT_EQ(damage[0].target, t);
  EXPECT_EQ(damage[0].minimum, 8.0f);
  EXPECT_EQ(procs.size(), 3u);
  // The wind-up and three strikes; hops play no animation.
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(played[1], (std::vector<uint32_t>{0x600, 0x610, 0}));
  // One dash trail each after a strike and after a hop, from the position before the move.
  EXPECT_EQ(dashTrails.size(), 5u + 1u);
  EXPECT_EQ(V(dashTrails[0].first), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  // Facing the target straight along +y: acos(0) x 100.
  EXPECT_EQ(turns.back(), 157);
  // Finish: trail back to the start, the hero put there, one more sound.
  EXPECT_EQ(placed, (std::vector<std::vector<uint32_t>>{{hero, p + 120}}));
  EXPECT_EQ(V(dashTrails.back().second), (std::vector<float>{10.0f, 20.0f, 30.0f}));
  // Three strikes, two hops and the return.
  EXPECT_EQ(sounds.size(), 3u + 2u + 1u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

// The second target is unusable from the start but was still picked, so there are two targets and
// no hops. From the first target the search passes the second, wraps, and comes back.
TEST_F(Power50Test, StrikesSkipUnusableTargetsAndWrapOnceToTheFirst) {
  const uint32_t a = Target(10.0f, 15.0f, 30.0f), dead = Target(10.0f, 25.0f, 30.0f, 0, 0x800000);
  candidates = {a, dead};
  instanceFloats = {0.75f, 0.75f, 0.75f};
  moveResult = 1;  // blocked: the strike ends without damage
  const uint32_t p = WoundUp();
  // Blocked dashes still count as strikes: they fall on updates 1, 21 and 41, and update 61 finds
  // the limit of three reached. The end itself takes the one more update made below.
  for (int k = 0; k < 61 && endCalls.empty(); ++k) Update(p);
  EXPECT_EQ(events, "SSS");
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(P(p).current, 0);
  // Facing a target along -y: the full turn 6 less acos(0), times 100.
  EXPECT_EQ(turns.back(), 442);
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power50Test, WhenNoTargetIsLeftUsableTheStrikesStop) {
  const uint32_t a = Target(10.0f, 15.0f, 30.0f), b = Target(10.0f, 25.0f, 30.0f);
  candidates = {a, b};
  instanceFloats = {0.75f};
  const uint32_t p = WoundUp();
  Update(p);
  EXPECT_EQ(events, "S");
  // Marked only after the first strike, so the targets were good when picked and must be tested
  // again before the next dash.
  for (uint32_t o : {a, b}) memory::Store32(o + power_testing::kObjStateLow, 0x800000);
  // Nineteen updates of waiting, then the twentieth searches, wraps once, finds nobody and changes
  // the phase. One strike of three was made, so the limit is not what stops it.
  for (int k = 0; k < 20; ++k) Update(p);
  EXPECT_EQ(events, "S");
  EXPECT_EQ(P(p).phase, 2);
}

// A negative frame count makes the end tick the current one, so WoundUp gets through without
// moving the clock. With no candidates the strike phase refunds at once, and Finish skips the way
// back because no strike was made.
TEST_F(Power50Test, NoTargetRefundsTheCostAndEndsWithoutMovingBack) {
  frames = -1;  // no wind-up animation: over at once
  const uint32_t p = WoundUp();
  Update(p);
  EXPECT_EQ(refunds, std::vector<uint32_t>{p});
  EXPECT_EQ(P(p).phase, 2);
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_TRUE(placed.empty());
  EXPECT_TRUE(dashTrails.empty());
  EXPECT_TRUE(moves.empty());
}

// The same call is made before and after the first strike step; only the second may reach the
// render part, as current is -1 until then.
TEST_F(Power50Test, TheOwnerIsTintedOnlyOnceAStrikeBegan) {
  candidates = {Target(10.0f, 30.0f, 30.0f)};
  instanceFloats = {0.75f};
  const uint32_t p = WoundUp();
  Call<Thiscall, void(uint32_t)>(0xBA3F7, p);
  EXPECT_TRUE(tints.empty());
  Update(p);
  Call<Thiscall, void(uint32_t)>(0xBA3F7, p);
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(tints[0].part, memory::Load32(hero + power_testing::kObjRenderPart));
  EXPECT_EQ(tints[0].colour, 0x64323232u);
}

}  // namespace
}  // namespace powers
