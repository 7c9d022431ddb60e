/*
 * Drives power 12 through its guest addresses, from construction to the last blow, against fakes
 * that record what the combo asks of animation, text database, damage and effects. The first
 * fixture plants constants and answers for construction; the second builds on it with a ready
 * combo of three blows, two hit objects and fakes for the ray cast and the strike. Create stores
 * the level before calling in, because the fakes compare names and clips with it. Tests steer the
 * run by changing frames, hasValue, fired and hits, and then read the recorded calls.
 */
#include "title/powers/power_classes.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

struct P12Trail {
  uint32_t owner, lifetime, a, b, length;
  float width;
  uint32_t red, green, blue, alpha;
};

// Set up so that the usual path succeeds: the database has the value, markers count as fired, and
// eight frame numbers are offered where six blows fit.
class Power12Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B478C, 12.0f);
    PlantF32(0x1B4790, 0.25f);
    // With 0.5 per step frame 10 lands at 5.0, which a float holds exactly, so times can be
    // compared for equality.
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B4A0C, 6.0f);
    PlantF32(0x1B5904, 4.0f);
    PlantF32(0x1B83D4, 90.0f);
    // Each name carries its level in the low digit, so level 5 yields 0xA005 and, after the
    // fixture's lookup, clip 0x10A005.
    for (uint32_t k = 0; k < 6; ++k) PlantU32(0x1E3F60 + 4 * k, 0xA000 + k);
    PlantString(0x1BAD5C, "blow_");
    tuning = Alloc(32);
    memory::WriteGuestCString(tuning, "hero2", 32);
    PlantU32(kPower12InstanceVtable + 4, PowerTestEntry(50));  // End
    // In order: the speed factor, the addition to the upper damage and the chance of the 0x800
    // bit.
    SetStat(0x932C4, 1.5f);
    SetStat(0x9338C, 0.5f);
    SetStat(0x93454, 0.3f);
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [this](int32_t index) {
      EXPECT_EQ(index, 2);
      return tuning;
    });
    db = Alloc(8);
    memory::Store32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(51)}));
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    // The record keeps the key's address, which lets the has-value fake read back what was looked
    // up.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      memory::Store32(record + 4, 0);
      return record;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        PowerTestEntry(51), [this](uint32_t, uint32_t a, uint32_t b, uint32_t t) {
          keyText = memory::ReadGuestCString(memory::Load32(a), 32);
          EXPECT_EQ(memory::Load32(b), 0xA000u + uint32_t(level));
          EXPECT_EQ(memory::Load32(t), 0x1BBDB8u);
          return uint32_t(hasValue);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [](uint32_t, uint32_t, uint32_t) { return 0x7E47u; });
    // The count is in the low byte. The caller must drop the 0xABCD00 above it, or a list of two
    // would be taken as a full six.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x85915, [this](uint32_t out, uint32_t text) {
      EXPECT_EQ(text, 0x7E47u);
      for (size_t k = 0; k < frames.size(); ++k) memory::Store16(out + 2 * uint32_t(k), frames[k]);
      return uint32_t(frames.size()) | 0xABCD00u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t player, uint32_t clip,
                                                                               float blend, uint32_t flags) {
      EXPECT_EQ(player, hero + 164);
      EXPECT_EQ(blend, 0.25f);
      EXPECT_EQ(flags, 0x806u);
      pushed.push_back(clip);
      return 0u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_FALSE(pushed.empty());
      if (!pushed.empty()) EXPECT_EQ(clip, pushed.back()) << "the length of the animation just started";
      return 90.0f;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      EXPECT_EQ(kind, 3);
      EXPECT_EQ(clip, 0x10A000u + uint32_t(level));
      markerTimes.push_back(t);
      return 0x100u + uint32_t(markerTimes.size());
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [this](uint32_t player, uint32_t,
                                                                                  uint32_t handle, uint32_t consume) {
      EXPECT_EQ(player, hero + 164);
      EXPECT_EQ(consume, 1u);
      tested.push_back(handle);
      return fired ? 0u : 1u;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t owner, uint32_t life, uint32_t a, uint32_t b,
                                                    uint32_t length, float width, uint32_t red, uint32_t green,
                                                    uint32_t blue, uint32_t alpha, float f1, float f2) {
      EXPECT_EQ(f1 + f2, 2.0f);
      trails.push_back({owner, life, a, b, length, width, red, green, blue, alpha});
      return true;
    });
    // The word at kObjList serves as the list's vtable pointer; its slot 12 is where the speed
    // factor arrives.
    memory::Store32(hero + power_testing::kObjList, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(52)}));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(52), [this](uint32_t, float f) { speeds.push_back(f); });
  }
  uint32_t Create(int32_t lvl) {
    level = lvl;
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xA8590, descriptor, lvl, hero,
                                                                                      0x11, 0x22);
  }
  Power12Instance& P(uint32_t at) { return memory::Ref<Power12Instance>(at); }

  uint32_t tuning = 0, db = 0;
  int32_t level = 0;
  bool hasValue = true, fired = true;
  std::string keyText;
  std::vector<uint16_t> frames = {10, 20, 30, 40, 50, 60, 70, 80};
  std::vector<uint32_t> pushed, tested;
  std::vector<float> markerTimes, speeds;
  std::vector<P12Trail> trails;
};

// Eight frames are offered and six are kept, at 5.0 to 30.0 in steps of 5. Only the first marker
// exists after construction. At tick 2000 a length of 90 gives end tick 2090 and a trail lifetime
// of 70.
TEST_F(Power12Test, ConstructionReadsSixBlowsOfEightFramesAndSetsUpTheCombo) {
  const uint32_t p = Create(5);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(allocated, std::vector<uint32_t>{124});
  EXPECT_EQ(P(p).base.vtable, kPower12InstanceVtable);
  EXPECT_EQ(P(p).base.kind, 4);
  EXPECT_EQ(P(p).animation, 0x10A005u);
  EXPECT_EQ(pushed, std::vector<uint32_t>{0x10A005});
  EXPECT_EQ(P(p).endTick, 2090u);
  EXPECT_EQ(keyText, "blow_hero2");
  EXPECT_EQ(P(p).blowCount, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(P(p).blows[k].time, 5.0f * float(k + 1)) << k;
  EXPECT_EQ(markerTimes, std::vector<float>{5.0f});
  EXPECT_EQ(P(p).marker, 0x101u);
  EXPECT_EQ(P(p).blowIndex, 0);
  EXPECT_EQ(speeds, std::vector<float>{1.5f});
  // Level 5: blow 4 on node 0, the others but the first on node 1.
  const uint16_t nodes[] = {0, 1, 1, 1, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(P(p).blows[k].word & 0x1F, nodes[k]) << k;
  ASSERT_EQ(trails.size(), 6u);
  const uint32_t pairs[6][3] = {{4, 0, 2500}, {5, 1, 2500}, {4, 6, 2500}, {5, 7, 2500}, {6, 2, 1250}, {7, 3, 1250}};
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(trails[k].owner, hero);
    EXPECT_EQ(trails[k].lifetime, 70u);
    EXPECT_EQ(trails[k].a, pairs[k][0]);
    EXPECT_EQ(trails[k].b, pairs[k][1]);
    EXPECT_EQ(trails[k].length, pairs[k][2]);
    EXPECT_EQ(trails[k].width, 6.0f);
    EXPECT_EQ(trails[k].red + trails[k].green + trails[k].blue, 15u);
    EXPECT_EQ(trails[k].alpha, 200u);
  }
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(soundsAt[0].item, 0x1BE9B0u + 0x100000);
  EXPECT_EQ(soundsAt[0].x, 10.0f);
  EXPECT_EQ(soundsAt[0].volume, 1.0f);
  EXPECT_EQ(P(p).handModel, 0x1BE574u + 0x100000);
  EXPECT_EQ(P(p).handSecond, 0x1BE564u + 0x100000);
  for (uint32_t pack : packs) EXPECT_EQ(pack, 0x9ACCu);
  failAllocations = true;
  EXPECT_EQ(Create(5), 0u);
}

// Without blows the marker has to be 0 too, so that Update has none to test. The key limit is
// tried from both sides: 5 + 10 + 1 = 16 still gives two blows, one character more gives none.
TEST_F(Power12Test, AMissingValueOrAKeyTooLongLeavesNoBlows) {
  frames = {7, 9};
  EXPECT_EQ(P(Create(2)).blowCount, 2);
  hasValue = false;
  markerTimes.clear();
  const uint32_t p = Create(2);
  EXPECT_EQ(P(p).blowCount, 0);
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_TRUE(markerTimes.empty());
  hasValue = true;
  keyText.clear();
  memory::WriteGuestCString(tuning, "heroname_x", 32);  // "blow_" + 10 characters + terminator = 16
  EXPECT_EQ(P(Create(2)).blowCount, 2);
  memory::WriteGuestCString(tuning, "heroname_xy", 32);
  // Cleared so that the check below can show the database was not asked.
  keyText.clear();
  const uint32_t q = Create(2);
  EXPECT_EQ(P(q).blowCount, 0);
  EXPECT_EQ(P(q).marker, 0u);
  EXPECT_TRUE(keyText.empty());
  // The message is printed once per process, so another test that looks for it in the same run
  // would not get a second one.
  EXPECT_TRUE(LogContains("too long"));
}

// Levels 0 and 6 lie just outside the table and must leave the words alone. The start value 0xFFE4
// has node 4, which no table entry uses, with the upper bits set: node 3 must give 0xFFE3, which
// catches both a skipped write and lost bits.
TEST_F(Power12Test, BlowNodesFollowTheLevelTable) {
  const uint8_t table[5][6] = {
      {0, 0, 1, 0, 0, 0}, {0, 0, 3, 0, 0, 0}, {0, 0, 3, 3, 0, 0}, {0, 3, 3, 3, 3, 0}, {0, 1, 1, 1, 0, 1}};
  const uint32_t p = Create(1);
  for (int32_t lvl = 0; lvl <= 6; ++lvl) {
    for (int k = 0; k < 6; ++k) P(p).blows[k].word = 0xFFE4;
    P(p).base.level = lvl;
    Call<Thiscall, void(uint32_t)>(0xA7BBD, p);
    for (int k = 0; k < 6; ++k) {
      const uint16_t expected = lvl >= 1 && lvl <= 5 ? uint16_t(0xFFE0 | table[lvl - 1][k]) : 0xFFE4;
      EXPECT_EQ(P(p).blows[k].word, expected) << lvl << " " << k;
    }
  }
  // Construction of a single blow clears eleven bits, not just the node's five: 0xFFFF ends as
  // 0xF800.
  const uint32_t b = Alloc(8);
  memory::StoreF32(b, 3.0f);
  memory::Store16(b + 4, 0xFFFF);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xA7BAD, b)), b);
  EXPECT_EQ(memory::LoadF32(b), 0.0f);
  EXPECT_EQ(memory::Load16(b + 4), 0xF800);
}

// Begins each test with a created combo of three blows at 2.0, 4.0 and 6.0. The two objects differ
// in x, 14 and 13, so the recorded turn shows which was chosen; preferred is given the state bit
// that wins.
class Power12UpdateTest : public Power12Test {
 protected:
  void SetUp() override {
    Power12Test::SetUp();
    // Has to come before Create, which reads the frames.
    frames = {4, 8, 12};
    p = Create(5);
    first = MakeObject(14.0f, 23.0f, 30.0f);
    preferred = MakeObject(13.0f, 24.0f, 30.0f);
    memory::Store32(preferred + power_testing::kObjStateHigh, 0x10);
    memory::StoreF32(preferred + power_testing::kObjRadius, 2.5f);
    // These bits do not overlap the ones Update adds, so the pushed mask shows both parts.
    PlantU32(0x3189B0, 0x1);
    PlantU32(0x3189B4, 0x2);
    // The words are copied at the push because the mask lies in Update's stack frame.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      masks.push_back({memory::Load32(mask), memory::Load32(mask + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    // The hits member decides what the cast finds; it is turned into a guest list at the address
    // passed in.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0xE5AB8, [this](float x, float, float, uint32_t heading, float reach, float width,
                                                uint32_t flags, uint32_t category, uint32_t list, uint32_t, uint32_t,
                                                uint32_t last) {
      EXPECT_EQ(x, 1.5f);
      EXPECT_EQ(heading, 0x4000u);
      EXPECT_EQ(reach, 90.0f);
      EXPECT_EQ(width, 12.0f);
      EXPECT_EQ(flags, 0u);
      EXPECT_EQ(category, 18u);
      EXPECT_EQ(last, 1u);
      FillHits(list, hits);
    });
    memory::Store32(objectTable + 4 * 47, PowerTestEntry(53));
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(PowerTestEntry(53), [this](uint32_t o, uint32_t z,
                                                                                             float x, float, float) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(z, 0u);
      turns.push_back(x);
    });
    // Gives a fixed direction whatever comes in and writes it to both places, so the expected
    // knock does not depend on the positions.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t out) {
      memory::Ref<Vec3f>(self) = {0.5f, 0.25f, 0.0f};
      memory::Ref<Vec3f>(out) = {0.5f, 0.25f, 0.0f};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t m, uint32_t o, int32_t node) {
      EXPECT_EQ(o, hero);
      matrixNodes.push_back(node);
      return m;
    });
    Fake<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x72727, [this](uint32_t, float size, uint32_t a, uint32_t b, uint32_t flags) {
          impacts.push_back({uint32_t(size), a, b, flags});
        });
    tested.clear();
  }
  void Update() {
    Call<Thiscall, void(uint32_t, float, float, float, uint32_t)>(0xA7DEA, p, 1.5f, 2.5f, 3.5f, 0x4000);
  }
  uint32_t p = 0, first = 0, preferred = 0;
  int pops = 0;
  std::vector<uint32_t> hits;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  std::vector<float> turns;
  std::vector<int32_t> matrixNodes;
  std::vector<std::vector<uint32_t>> impacts;
};

// The rolls 0.5, 0.1 and 0.9 against a chance of 0.3 give the extra bit to the second blow alone:
// 0x4000001 with 0x800 is 0x4000801. The object first comes ahead of preferred in the list, yet
// all three blows go to preferred.
TEST_F(Power12UpdateTest, BlowsFireInOrderAndOnlyTheLastKnocksBack) {
  hits = {first, preferred};
  instanceFloats = {0.5f, 0.1f, 0.9f};
  Update();
  Update();
  Update();
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>(3, {0x1 | 0x820200, 0x2 | 0x20})));
  EXPECT_EQ(pops, 3);
  EXPECT_EQ(turns, std::vector<float>(3, 13.0f));
  EXPECT_EQ(markerTimes, (std::vector<float>{2.0f, 4.0f, 6.0f}));
  EXPECT_EQ(tested, (std::vector<uint32_t>{0x101, 0x102, 0x103}));
  ASSERT_EQ(damage.size(), 3u);
  EXPECT_EQ(damage[0].target, preferred);
  EXPECT_EQ(damage[0].attacker, hero);
  // 8.0 is the scaled value, and 8 * (1 + 0.5) gives the upper 12.
  EXPECT_EQ(damage[0].minimum, 8.0f);
  EXPECT_EQ(damage[0].maximum, 12.0f);
  EXPECT_EQ(damage[0].kind, 0x4000001u);  // 0.3 is not above 0.5
  EXPECT_EQ(damage[0].knock, 0u);
  EXPECT_EQ(damage[1].kind, 0x4000801u);
  EXPECT_EQ(damage[2].kind, 0x20000001u);
  ASSERT_NE(damage[2].knock, 0u);
  EXPECT_EQ(damage[2].knockVector.x, 2.0f);
  EXPECT_EQ(damage[2].knockVector.y, 1.0f);
  EXPECT_EQ(damage[2].knockVector.z, 4.0f);
  EXPECT_EQ(matrixNodes, (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(bursts, (std::vector<std::vector<uint32_t>>{{hero, 0, 0, preferred}, {hero, 1, 0, preferred},
                                                        {hero, 1, 2, preferred}}));
  // The radius of 2.5 was cut to 2 when the fake stored it as an integer.
  EXPECT_EQ(impacts[0], (std::vector<uint32_t>{2, hero, preferred, 1}));
  EXPECT_EQ(procs.size(), 3u);
  EXPECT_EQ(procs[0], (std::vector<uint32_t>{preferred, hero, descriptor + 260}));
  // One release per update, so no hit list is left over.
  EXPECT_EQ(released.size(), 3u);
  EXPECT_EQ(P(p).marker, 0u);
  Update();  // no marker pending: no blow
  EXPECT_EQ(damage.size(), 3u);
}

// An unfired marker still turns the hero but deals nothing. A fired one with no hits uses up the
// first blow, so the next strike is the second of three and carries the kind of a middle blow, not
// the last.
TEST_F(Power12UpdateTest, ABlowWithoutATargetDealsNothingButChainsTheNextMarker) {
  fired = false;
  hits = {first};
  Update();
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(turns, std::vector<float>{14.0f});
  fired = true;
  hits = {};
  Update();
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(bursts.empty());
  EXPECT_EQ(P(p).blowIndex, 1);
  EXPECT_EQ(markerTimes.back(), 4.0f);
  hits = {first};
  instanceFloats = {0.9f};
  Update();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].target, first);
  EXPECT_EQ(damage[0].kind, 0x4000001u);
}

// The conditions are tried step by step: clip on top without the flag, flag with another clip on
// top, then both. With two tracks the top one starts at +8 + 32.
TEST_F(Power12UpdateTest, TheComboEndsWhenItsAnimationIsOnTopWithTheFlagSet) {
  const uint32_t player = hero + 164;
  memory::Store8(player + 4, 2);
  memory::Store32(player + 8 + 32, P(p).animation);
  Update();
  EXPECT_TRUE(endCalls.empty());
  memory::Store8(player + 6, 0x80);
  memory::Store32(player + 8 + 32, 0x5);
  Update();
  EXPECT_TRUE(endCalls.empty());
  memory::Store32(player + 8 + 32, P(p).animation);
  // An unchanged count shows that the ending update returns before the cast.
  const size_t casts = masks.size();
  Update();
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_EQ(masks.size(), casts);
  // Destruction must put the speed back to 1.0, and it also frees the block because bit 0 of the
  // flags is set.
  speeds.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xA8574, p, 1);
  EXPECT_EQ(speeds, std::vector<float>{1.0f});
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
  EXPECT_EQ(P(p).base.vtable, kPower12InstanceVtable);
}

// x is 10 for node 0 and 20 for node 1, so each draw can be matched to its hand. Comparing the
// matrix with the last one turned shows that the turn comes before the draw.
TEST_F(Power12UpdateTest, DrawPutsAModelInEachHand) {
  std::vector<int32_t> nodes;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [&](uint32_t m, uint32_t o, int32_t node) {
    EXPECT_EQ(o, hero);
    nodes.push_back(node);
    memory::StoreF32(m + 36, 10.0f * float(node + 1));
    memory::StoreF32(m + 40, 2.0f);
    memory::StoreF32(m + 44, 3.0f);
    return m;
  });
  std::vector<uint32_t> turned;
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t mode, int32_t angle) {
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(angle, 0x4000);
    turned.push_back(m);
    return m;
  });
  std::vector<std::vector<uint32_t>> draws;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t flag, uint32_t m, uint32_t pose,
                   uint32_t lo, uint32_t hi) {
        EXPECT_EQ(y + z, 5.0f);
        EXPECT_EQ(m, turned.back());
        draws.push_back({model, second, uint32_t(x), flag, pose, lo, hi});
        return 0u;
      });
  Call<Thiscall, void(uint32_t)>(0xA7D05, p);
  EXPECT_EQ(nodes, (std::vector<int32_t>{0, 1}));
  const uint32_t model = 0x1BE574 + 0x100000, second = 0x1BE564 + 0x100000;
  EXPECT_EQ(draws, (std::vector<std::vector<uint32_t>>{{model, second, 10, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF},
                                                       {model, second, 20, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF}}));
}

}  // namespace
}  // namespace powers
