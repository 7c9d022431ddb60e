/*
 * Runs the rush power through its guest entry addresses against fakes that record calls and act on
 * guest memory. SetUp plants constants and fakes; Create builds an instance, Update drives it, and
 * Rushed takes it through wind-up and rush in one go. The scripted vectors have to be filled
 * before that, while the recorded ones are compared afterwards. The move fake really shifts the
 * hero, so distances and strikes follow from the scripted results. A test that rushes more than
 * once needs to clear the records it checks and put a moved hero back.
 */
#include <cctype>
#include <cmath>
#include <string>

#include "title/hero/view_planes.h"
#include "title/powers/power43.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// One recorded collision move. step is copied by value because the caller's buffer changes, and
// rushing is the hero's byte at +985 as it stood during the call.
struct P43Move {
  uint32_t object;
  Vec3f step;
  uint32_t ignore, widen, contact, quiet;
  uint8_t rushing;
};

class Power43Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // These values are exact in binary, so results can be compared for equality without a
    // tolerance.
    for (const auto& [a, v] : std::vector<std::pair<uint32_t, float>>{{0x1B4A20, 0.375f},
                                                                    {0x1B4994, 2.0f},
                                                                    {0x1C02F0, 30.0f},
                                                                    {0x1B47FC, 0.125f},
                                                                    {0x1C02F4, 3.0f},
                                                                    {0x1B4A54, 4.0f},
                                                                    {0x1B4948, 0.5f},
                                                                    {0x1B58D8, 4.0f},
                                                                    {0x1B4A0C, 0.25f}})
      PlantF32(a, v);
    PlantU32(0x1E4900, 0x5A0);
    PlantU32(0x1E4904, 0x5B0);
    PlantU32(0x1E4908, 0x5C0);
    PlantString(0x1BDC30, "Barrier");
    // One player by default, which leaves out the view limit; a test that wants it plants 2.
    PlantU32(0x2C2F8C, 1);
    PlantU32(kPower43InstanceVtable + 4, PowerTestEntry(50));
    memory::StoreF32(hero + power_testing::kObjRadius, 1.5f);
    memory::Store32(hero + power_testing::kObjHeading, 0);
    SetStat(0x69B92, 5.0f);
    SetStat(0x93454, 0.5f);
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{{0x93404, 0.6f}, {0x9342C, 3.0f}})
      Fake<Thiscall, float(uint32_t, int32_t)>(at, [this, v = v](uint32_t stats, int32_t level) {
        EXPECT_EQ(stats, descriptor + 780);
        statLevels.push_back(level);
        return v;
      });
    // The query exclusion mask: saved and loaded by the push, put back by the pop.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      // Saving the words before overwriting them lets a test plant its own mask and check that it
      // is back after the pop.
      savedMasks.push_back({memory::Load32(0x3189B0), memory::Load32(0x3189B4)});
      memory::Store32(0x3189B0, memory::Load32(mask));
      memory::Store32(0x3189B4, memory::Load32(mask + 4));
    });
    Fake<Cdecl, void()>(0x59128, [this] {
      ASSERT_FALSE(savedMasks.empty());
      memory::Store32(0x3189B0, savedMasks.back().first);
      memory::Store32(0x3189B4, savedMasks.back().second);
      savedMasks.pop_back();
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [this](uint32_t a, uint32_t b) {
      std::string x = memory::ReadGuestCString(a, 64), y = memory::ReadGuestCString(b, 64);
      // The names are recorded before lowering their case, so tests can see that differing case
      // still matched.
      compared.push_back(x + "/" + y);
      for (char& ch : x) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      for (char& ch : y) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      return x.compare(y);
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      angles.push_back(a);
      // Angles are 16-bit turns: 32768 is half a turn, and heading 0 faces along +x.
      return std::cos(a * 3.14159265358979 / 32768.0);
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      angles.push_back(a);
      return std::sin(a * 3.14159265358979 / 32768.0);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& u = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      // Normalises the input in place as well as writing out, so the caller's vector is changed
      // too.
      u = {u.x / l, u.y / l, u.z / l};
      memory::Ref<Vec3f>(out) = u;
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const float x = memory::LoadF32(v), y = memory::LoadF32(v + 4);
      return double(std::sqrt(x * x + y * y));
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, 0.375f);
          EXPECT_EQ(flags, 0x802u);
          EXPECT_EQ(out, 0u);
          played.push_back({alt, name});
          // Each play lasts frames ticks, so a test sets the phase's length by changing that
          // member.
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
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float range, float vertical, uint32_t a,
                        uint32_t mask, uint32_t list, uint32_t b, float cc, uint32_t d, uint32_t e, uint32_t f) {
          // The last two entries are the live mask words, which shows that the mask was in force
          // during the cast itself.
          casts.push_back({x, y, z, float(heading), range, vertical, float(a), float(mask), float(b), cc, float(d),
                           float(e), float(f), float(memory::Load32(0x3189B0)), float(memory::Load32(0x3189B4))});
          FillHits(list, candidates);
          castList = list;
        });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          boxes.push_back({x0, y0, z0, x1, y1, z1, float(capacity)});
          for (size_t i = 0; i < nearby.size(); ++i) memory::Store32(out + 4 * uint32_t(i), nearby[i]);
          memory::Store32(out + 4 * uint32_t(nearby.size()), 0);
          return uint32_t(nearby.size());
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t step, uint32_t ignore, uint32_t widen, uint32_t hit, uint32_t quiet) {
          const Vec3f s = memory::Ref<Vec3f>(step);
          moves.push_back({o, s, ignore, widen, hit, quiet, memory::Load8(hero + 985)});
          // Moves past the end of moveResults count as free, so a test scripts just the leading
          // ones.
          const uint32_t result = moves.size() <= moveResults.size() ? moveResults[moves.size() - 1] : 0;
          // The hero moves on result 0 alone. A 4 leaves it in place as well, although the rush
          // does not stop for it.
          if (result == 0) {
            Vec3f& at = memory::Ref<Vec3f>(o + power_testing::kObjPosition);
            at = {at.x + s.x, at.y + s.y, at.z + s.z};
          }
          return result;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(hero::kConstrainToViewPlanesAt,
                                                          [this](uint32_t o, uint32_t v, uint32_t mask) {
                                                            EXPECT_EQ(o, hero);
                                                            EXPECT_EQ(memory::Load32(mask), 0u);
                                                            constrained.push_back(memory::Ref<Vec3f>(v));
                                                            // Changes the step in place; a move recorded with x
                                                            // of 0.5 then proves that the limited step was used.
                                                            memory::StoreF32(v, 0.5f);
                                                            return 0u;
                                                          });
    for (const uint32_t at : {0x5C0E7u, 0x59A95u})
      Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(at, [this, at](uint32_t a, uint32_t b, uint32_t out) {
        EXPECT_EQ(memory::LoadF32(out), 0.0f);
        EXPECT_EQ(memory::LoadF32(out + 4), 0.0f);
        overlapTests.push_back({at, a, b});
        // Overlap is reported from call number overlapOn onwards: 2 means clear after the first
        // step and touching after the second, and the default of 1000 is far beyond these short
        // rushes.
        if (overlapTests.size() < overlapOn) return uint8_t(0);
        memory::StoreF32(out, 0.5f);
        memory::StoreF32(out + 4, -0.25f);
        return uint8_t(1);
      });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x28FDC, [this](uint32_t def, uint32_t o, uint32_t from,
                                                                              uint32_t to) {
      rushTrails.push_back({def, o, from, to});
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
      // An empty queue answers no, so tests that do not care about the chance bit can leave it
      // alone.
      const uint8_t r = chances.empty() ? 0 : chances.front();
      if (!chances.empty()) chances.pop_front();
      return r;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, int32_t)>(0x2E276, [this](uint32_t h, uint32_t t, uint32_t w,
                                                                            int32_t mode) {
      burstsByMode.push_back({h, t, w, uint32_t(mode)});
    });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xBB9A1, descriptor, 3, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xBB950, p, 1, 2, 3, 4); }
  Power43Instance& P(uint32_t at) { return memory::Ref<Power43Instance>(at); }
  // Runs the wind-up and the rush's own update.
  uint32_t Rushed() {
    const uint32_t p = Create();
    Update(p);
    // Advancing by exactly frames lands on the end tick, which is enough because the wind-up
    // compares with >=.
    state::GameTick = state::GameTick + frames;
    Update(p);
    EXPECT_EQ(P(p).phase, 1);
    // The update that ends the wind-up does not move the hero, so a third one is needed for the
    // rush.
    Update(p);
    return p;
  }
  // Stands at the hero's height; the default high word carries the bit a target needs to be
  // struck.
  uint32_t Target(float x, float y, uint32_t high = 0x10) {
    const uint32_t o = MakeObject(x, y, 30.0f);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    return o;
  }
  Vec3f HeroAt() { return memory::Ref<Vec3f>(hero + power_testing::kObjPosition); }

  int32_t frames = 12;
  size_t overlapOn = 1000;
  uint32_t castList = 0;
  std::vector<uint32_t> candidates, nearby, moveResults, sounds;
  std::deque<uint8_t> chances;
  std::vector<std::string> compared;
  std::vector<std::pair<uint32_t, uint32_t>> savedMasks;
  std::vector<int32_t> angles;
  std::vector<P43Move> moves;
  std::vector<Vec3f> constrained;
  std::vector<std::vector<uint32_t>> played, trails, rushTrails, overlapTests, burstsByMode;
  std::vector<std::vector<float>> casts, boxes;
};

TEST_F(Power43Test, DescriptorAndInstanceStartAsTheClassSays) {
  Call<Thiscall, uint32_t(uint32_t)>(0xBB106, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 43u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 4);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower43Vtable);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], 0) << k;

  // The rush's length is the stat times its factor, but at most the longest rush.
  struct Case {
    float stat, length;
  };
  // With scale 2 and limit 30: 5 gives 10, 15 lands exactly on the limit, 20 gives 40 and is cut
  // to 30, and -1 stays at -2 because there is no lower limit.
  for (const Case& k : {Case{5.0f, 10.0f}, Case{15.0f, 30.0f}, Case{20.0f, 30.0f}, Case{-1.0f, -2.0f}}) {
    SetStat(0x69B92, k.stat);
    state::GameTick = 777;
    const uint32_t p = Create();
    ASSERT_NE(p, 0u);
    EXPECT_EQ(allocated.back(), 96u);
    EXPECT_EQ(P(p).base.vtable, kPower43InstanceVtable);
    EXPECT_EQ(P(p).base.level, 3);
    EXPECT_EQ(P(p).base.owner, hero);
    EXPECT_EQ(P(p).base.descriptor, descriptor);
    EXPECT_EQ(P(p).base.word36, 777u);
    EXPECT_EQ(P(p).rushLength, k.length) << k.stat;
    EXPECT_EQ(P(p).phase, 0);
    EXPECT_EQ(P(p).phaseWord, 0);
  }
  // One lookup per instance, with the level given at creation.
  EXPECT_EQ(statLevels, (std::vector<int32_t>{3, 3, 3, 3}));

  // Creation has to hand back 0 rather than construct at address 0.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

TEST_F(Power43Test, WindUpRushRecoveryAndEnd) {
  state::GameTick = 2000;
  const uint32_t p = Create();
  Update(p);
  EXPECT_EQ(P(p).phaseWord, 2012);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A0}}));
  EXPECT_EQ(trails, (std::vector<std::vector<uint32_t>>{{50, 4, 6, 2500, 64, 15, 15, 200},
                                                        {50, 5, 7, 2500, 64, 15, 15, 200},
                                                        {50, 6, 2, 1250, 102, 102, 0, 200},
                                                        {50, 7, 3, 1250, 102, 102, 0, 200}}));
  // Every update keeps the last two positions of the hero.
  memory::Ref<Vec3f>(hero + power_testing::kObjPosition) = {11.0f, 21.0f, 31.0f};
  state::GameTick = 2011;
  Update(p);
  EXPECT_EQ(P(p).phase, 0);
  // The first update saw x = 10 and the second 11, so previous holds the older one.
  EXPECT_EQ(P(p).previous.x, 10.0f);
  EXPECT_EQ(P(p).current.y, 21.0f);
  state::GameTick = 2012;
  Update(p);
  // Tick 2012 equals the end tick and so completes the wind-up; the word returns to 0, which the
  // rush reads as not done yet.
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_EQ(P(p).phaseWord, 0);
  EXPECT_EQ(P(p).rushStart.x, 11.0f);
  EXPECT_EQ(P(p).rushStart.z, 31.0f);
  EXPECT_TRUE(moves.empty());

  Update(p);  // the rush
  EXPECT_EQ(P(p).phaseWord, 1);
  // The phase stays at 1 after the move; the word alone tells the next update to begin the
  // recovery.
  EXPECT_EQ(P(p).phase, 1);
  EXPECT_EQ(memory::Load8(hero + 985), 1);
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5C0 + 0x100000}));
  EXPECT_EQ(released, (std::vector<uint32_t>{castList}));

  frames = 20;
  state::GameTick = 2100;
  Update(p);
  EXPECT_EQ(memory::Load8(hero + 985), 0);
  EXPECT_EQ(P(p).phase, 2);
  EXPECT_EQ(P(p).phaseWord, 2120);
  EXPECT_EQ(played.back(), (std::vector<uint32_t>{0x5B0, 0x5B0}));
  // +76 is rushStart and +64 is current, handed over as addresses inside the instance.
  EXPECT_EQ(rushTrails, (std::vector<std::vector<uint32_t>>{{0x44E1E8, hero, p + 76, p + 64}}));
  state::GameTick = 2119;
  Update(p);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2120;
  Update(p);
  EXPECT_EQ(endCalls, (std::vector<uint32_t>{p}));

  // A phase outside 0 to 2 goes to the default case, which calls the end slot again.
  P(p).phase = 3;
  Update(p);
  EXPECT_EQ(endCalls.size(), 2u);
}

TEST_F(Power43Test, TheRushStepsToItsLengthAndStrikesWhatLayWithinTheDistanceCovered) {
  // Length 10; steps of radius 1.5 x 0.5 = 0.75 along the facing (1, 0); seven steps move 5.25.
  const uint32_t ahead = Target(14.0f, 25.0f), beyond = Target(16.0f, 20.0f), unmarked = Target(12.0f, 20.0f, 0x8),
                 behind = Target(8.0f, 20.0f);
  candidates = {ahead, 0, beyond, unmarked, behind};
  // Two rolls per struck target, in order: ahead gets 0.3 (critical) and 0.9 (no knock), behind
  // gets 0.7 (no critical) and 0.2 (knock).
  instanceFloats = {0.3f, 0.9f, 0.7f, 0.2f};
  chances = {0, 1};
  memory::Store32(0x3189B0, 0xAB);
  memory::Store32(0x3189B4, 0xCD);
  const uint32_t p = Rushed();

  ASSERT_EQ(casts.size(), 1u);
  // The corridor of 4.5 is 3 x the radius 1.5, and the range is the full length of 10 rather than
  // the 5.25 later covered.
  EXPECT_EQ(casts[0], (std::vector<float>{10.0f, 20.0f, 30.0f, 0.0f, 10.0f, 0.125f, 0, 16, 0, 4.5f, 0, 1, 0,
                                          float(0x800000), float(0x20)}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0xABu);
  EXPECT_EQ(memory::Load32(0x3189B4), 0xCDu);
  EXPECT_EQ(boxes, (std::vector<std::vector<float>>{{6.0f, 16.0f, 26.0f, 14.0f, 24.0f, 34.0f, 32.0f}}));
  ASSERT_EQ(moves.size(), 7u);
  for (const P43Move& m : moves) {
    EXPECT_EQ(m.object, hero);
    EXPECT_EQ(m.step.x, 0.75f);
    EXPECT_EQ(m.step.y, 0.0f);
    EXPECT_EQ(m.ignore, hero);
    EXPECT_EQ(m.widen, 0u);
    EXPECT_NE(m.contact, 0u);
    EXPECT_EQ(m.quiet, 0u);
    EXPECT_EQ(m.rushing, 1);
  }
  EXPECT_TRUE(constrained.empty());
  EXPECT_EQ(HeroAt().x, 15.25f);

  // The one ahead within 5.25 (forward 4) and the one behind are struck; the one at forward 6
  // and the one without the strikable bit are not.
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_EQ(damage[0].target, ahead);
  EXPECT_EQ(damage[0].attacker, hero);
  EXPECT_EQ(damage[0].minimum, 8.0f);
  EXPECT_EQ(damage[0].maximum, 8.0f);
  EXPECT_EQ(damage[0].kind, 0x801u);  // critical; no knockback
  // The push address is passed even without a knock; it then points to a zero vector.
  EXPECT_NE(damage[0].knock, 0u);
  EXPECT_EQ(damage[0].knockVector.x, 0.0f);
  EXPECT_EQ(damage[0].knockVector.y, 0.0f);
  EXPECT_EQ(damage[1].target, behind);
  EXPECT_EQ(damage[1].kind, 0x10000101u);  // knockback and chance
  EXPECT_EQ(damage[1].knockVector.x, -12.0f);  // (-1, 0, 0) x 3 x 4
  EXPECT_EQ(damage[1].knockVector.y, 0.0f);
  EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{ahead, hero, descriptor + 260}, {behind, hero, descriptor + 260}}));
  EXPECT_EQ(burstsByMode, (std::vector<std::vector<uint32_t>>{{hero, ahead, 0, 0}, {hero, behind, 0, 0}}));
  // Objects that were skipped used up no rolls.
  EXPECT_TRUE(instanceFloats.empty());
  EXPECT_EQ(P(p).phaseWord, 1);
}

TEST_F(Power43Test, ABlockedStepEndsTheRushAtOnce) {
  for (const uint32_t blocked : {1u, 2u, 3u}) {
    moves.clear();
    damage.clear();
    memory::Ref<Vec3f>(hero + power_testing::kObjPosition) = {10.0f, 20.0f, 30.0f};
    candidates = {Target(11.0f, 20.0f)};
    // The fake does not move the hero on these results, so the distance is 0 and a target at
    // forward 1 is not within it.
    moveResults = {blocked};
    Rushed();
    EXPECT_EQ(moves.size(), 1u) << blocked;
    EXPECT_TRUE(damage.empty()) << blocked;
  }
  // A block on the third step: the two steps before it count.
  moves.clear();
  memory::Ref<Vec3f>(hero + power_testing::kObjPosition) = {10.0f, 20.0f, 30.0f};
  candidates = {Target(11.4f, 20.0f), Target(11.6f, 20.0f)};
  // Two free steps cover 1.5. The 4 has neither blocking bit, so the loop goes on without
  // movement, and the 1 ends it on the fourth call. Forward 1.4 is struck and 1.6 is not.
  moveResults = {0, 0, 4, 1};
  // Both rolls are above the chances of 0.5 and 0.6, which leaves the plain kind 1.
  instanceFloats = {0.9f, 0.9f};
  Rushed();
  EXPECT_EQ(moves.size(), 4u);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].target, candidates[0]);
  EXPECT_EQ(damage[0].kind, 1u);
}

TEST_F(Power43Test, ARushOfNoLengthMovesNothingAndStrikesNothing) {
  // Lengths 0 and -6 both fail the loop test at covered = 0. The target at forward 1 is not below
  // a distance of 0, yet the rush sound still plays.
  for (const float stat : {0.0f, -3.0f}) {
    SetStat(0x69B92, stat);
    candidates = {Target(11.0f, 20.0f)};
    Rushed();
    EXPECT_TRUE(moves.empty()) << stat;
    EXPECT_TRUE(damage.empty()) << stat;
    EXPECT_EQ(sounds.size(), 1u);
    sounds.clear();
  }
}

TEST_F(Power43Test, TheNamedObstaclePushesTheHeroBackAndEndsTheRush) {
  struct Case {
    uint32_t lowBits, test;
  };
  // Bit 0x2000 in the obstacle's low state word selects the first overlap routine; without it the
  // other one runs.
  for (const Case& k : {Case{0x2000, 0x5C0E7}, Case{0, 0x59A95}}) {
    moves.clear();
    overlapTests.clear();
    memory::Ref<Vec3f>(hero + power_testing::kObjPosition) = {10.0f, 20.0f, 30.0f};
    // unmarked lacks bit 0x200, so its matching name is never compared; other has the bit but the
    // wrong name. The search goes on to barrier, whose upper case still matches.
    const uint32_t unmarked = Target(12.0f, 20.0f, 0), other = Target(12.0f, 20.0f, 0x200),
                   barrier = Target(12.0f, 20.0f, 0x200);
    memory::Store32(unmarked + 44, AllocString("barrier"));
    memory::Store32(other + 44, AllocString("Gate"));
    memory::Store32(barrier + 44, AllocString("BARRIER"));
    memory::Store32(barrier + power_testing::kObjStateLow, k.lowBits);
    nearby = {unmarked, other, barrier};
    overlapOn = 2;
    Rushed();
    EXPECT_EQ(compared, (std::vector<std::string>{"Gate/Barrier", "BARRIER/Barrier"}));
    compared.clear();
    ASSERT_EQ(overlapTests.size(), 2u);
    EXPECT_EQ(overlapTests[0], (std::vector<uint32_t>{k.test, hero, barrier}));
    ASSERT_EQ(moves.size(), 3u);
    // Two rush steps came first, then this push: separation (0.5, -0.25) times 0.5. It names no
    // object to ignore and no contact buffer.
    EXPECT_EQ(moves[2].step.x, 0.25f);
    EXPECT_EQ(moves[2].step.y, -0.125f);
    EXPECT_EQ(moves[2].step.z, 0.0f);
    EXPECT_EQ(moves[2].ignore | moves[2].widen | moves[2].contact | moves[2].quiet, 0u);
  }
}

TEST_F(Power43Test, WithTwoPlayersEveryStepIsHeldInsideTheView) {
  PlantU32(0x2C2F8C, 2);
  SetStat(0x69B92, 1.0f);  // length 2: two steps
  Rushed();
  ASSERT_EQ(constrained.size(), 2u);
  // The limiter is given the full 0.75 step, and the move gets the 0.5 it left behind.
  EXPECT_EQ(constrained[0].x, 0.75f);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].step.x, 0.5f);
  EXPECT_EQ(moves[1].step.x, 0.5f);
}

TEST_F(Power43Test, TheTintGoesToTheHerosRenderPart) {
  // Byte 40 is slot 10 of the part's vtable, at 4 bytes a slot.
  memory::Store32(partTable + 40, PowerTestEntry(9));
  const uint32_t p = Create();
  Call<Thiscall, void(uint32_t)>(0xBB14B, p);
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(tints[0].part, memory::Load32(hero + power_testing::kObjRenderPart));
  EXPECT_EQ(tints[0].colour, 0x64323232u);
}

TEST_F(Power43Test, TheDestructorFreesOnlyWhenAsked) {
  const uint32_t p = Create();
  // With bit 0 clear the base destructor runs but the memory is kept, so the second call can use
  // the same address.
  const uint32_t kept = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xBB364, p, 0);
  EXPECT_EQ(kept, p);
  EXPECT_EQ(baseDestroyed, (std::vector<uint32_t>{p}));
  EXPECT_TRUE(freed.empty());
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xBB364, p, 1);
  EXPECT_EQ(freed, (std::vector<uint32_t>{p}));
  EXPECT_EQ(P(p).base.vtable, kPower43InstanceVtable);
}

}  // namespace
}  // namespace powers
