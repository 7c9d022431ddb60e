/*
 * Runs the power's real code against fake engine calls and checks strikes, dash timing and the
 * handling of absent animations. The fixture's setup replaces each engine address with a small
 * function that returns fixed numbers or records its arguments. Tests set knobs such as hits,
 * rolls, missing and moveResult, create an instance, then drive it tick by tick through its own
 * table or call Strike directly. The recorded vectors are compared at the end of each step, so
 * their order counts as well as their content.
 */
#include "title/powers/power72.h"

#include <array>
#include <map>
#include <set>
#include <vector>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeading;
using power_testing::kObjPosition;
using power_testing::kObjRadius;
using power_testing::kObjStateLow;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// The byte offset of a word in the fake target where its surface kind is kept. The fake for slot
// 11 reads it back.
constexpr uint32_t kP72TestImpactKind = 144;

// The record serves contacts and impacts alike. For an impact, radius carries the surface kind and
// object is left at 0.
struct P72Contact {
  Vec3f position;
  float radius;
  uint32_t object;
};

class Power72Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The code reads its unit from the image, and the streak loop adds it on each pass. Left at
    // zero, the loop would never reach its end.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(kPower72NoSector.kAddress, -1.0f);  // the sector value that means none
    // The class's table forwards slot 1 by reading the base's table at call time, so a test entry
    // planted here receives those calls.
    PlantU32(kPowerInstanceVtable + 4, PowerTestEntry(50));
    SetStat(0x932C4, 0.5f);  // under 1: the unit speed
    // This is the threshold for the extra damage flag: a draw of 0.75 misses it and one of 0.25
    // gets under it.
    SetStat(0x93454, 0.5f);
    memory::Store32(hero + kObjHeading, 0x0400);
    memory::StoreF32(hero + kObjRadius, 4.0f);
    // Stands in for the base constructor and fills the base fields the power reads. It also stores
    // another table, so the tests work only if Construct puts its own in afterwards.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        0x6A792, [this](uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor, uint8_t start) {
          EXPECT_EQ(start, 1);
          HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(self);
          b.level = level;
          b.owner = owner;
          b.descriptor = descriptor;
          b.startTick = state::GameTick;
          memory::Store32(self, instanceTable);
          return self;
        });
    // A found item is its name's address plus 0x100000, which lets a recorded push be traced to
    // the name. Names in the missing set give 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t item, uint32_t mode) {
      EXPECT_EQ(mode, 1u);
      return missing.count(item) ? 0u : item + 0x100000;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t player, uint32_t clip,
                                                                                float blend, uint32_t flags) {
      EXPECT_EQ(player, hero + 164);
      pushes.push_back({clip, flags, blend});
      return 0u;
    });
    // With a length of 20, a power used at tick 2000 has its start animation end at 2020.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t) { return 20.0f; });
    // The fake writes the direction at offset 52, where aimDir lies, so the dash always runs along
    // x. The count shows when the aim was asked for.
    Fake<Thiscall, void(uint32_t)>(0xAA8F8, [this](uint32_t self) {
      ++aims;
      memory::Ref<Vec3f>(self + 52) = {1.0f, 0.0f, 0.0f};
    });
    // Node 2 lies 4 above the owner and node 3 another 4 along x. An owner at x 10, z 30 has its
    // nodes at x 10 and 14, both at z 34.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                        uint32_t out, uint32_t, float) {
          EXPECT_EQ(heading, 0x0400);
          EXPECT_EQ(pose, hero + 164);
          memory::Ref<Vec3f>(out) = {x + (node == 2 ? 0.0f : 4.0f), y, z + 4.0f};
        });
    // Emits are counted per template; their positions and velocities are not kept.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      ++emits[def];
    });
    // Handles count up from nextGroup. A value of 0 stays 0 and acts as a pool with no group to
    // give.
    Fake<Cdecl, uint32_t()>(0x5E4A7, [this] { return nextGroup ? nextGroup++ : 0u; });
    Fake<Cdecl, void(uint32_t)>(0x5E506, [this](uint32_t g) { begun.push_back(g); });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) { ended.push_back(g); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5E564, [this](uint32_t g, uint32_t) { transforms.push_back(g); });
    Fake<Cdecl, void(uint32_t)>(0x5E595, [this](uint32_t g) { destroyed.push_back(g); });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(0x375C3, [](uint32_t m, float, float, float, int32_t) {
      return m;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.5f, 0.0f, 0.0f};
    });
    // The fake halves the vector instead of normalising it. That is enough here, as no test looks
    // at the streaks' positions or velocities.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const Vec3f a = memory::Ref<Vec3f>(v);
      memory::Ref<Vec3f>(out) = {a.x / 2, a.y / 2, a.z / 2};
      return out;
    });
    // The four trailing arguments must be zero. Each step is recorded before moveResult is
    // returned, so a blocked move is listed too.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          EXPECT_EQ(o, hero);
          moves.push_back(memory::Ref<Vec3f>(d));
          return moveResult;
        });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float, float, uint32_t heading, float radius, float wedge, uint32_t low,
                        uint32_t high, uint32_t list, uint32_t filter, float, uint32_t, uint32_t, uint32_t) {
          EXPECT_EQ(heading, 0u);
          EXPECT_EQ(radius, kPower72StrikeRadius());
          EXPECT_EQ(wedge, kPower72NoSector());
          EXPECT_EQ((std::array<uint32_t, 3>{low, high, filter}), (std::array<uint32_t, 3>{0, 0x12, 0}));
          castFrom.push_back(x);
          // The walk to the tail makes the second cast append to what the first one found, so each
          // entry in hits turns up twice per strike. New nodes carry the object at offset 12,
          // where Strike reads it.
          uint32_t tail = list;
          while (memory::Load32(tail) != 0) tail = memory::Load32(tail);
          for (uint32_t o : hits) {
            const uint32_t n = Alloc(16);
            memory::Store32(n + 12, o);
            memory::Store32(tail, n);
            tail = n;
          }
        });
    // The owner's position and radius setters.
    memory::Store32(objectTable + 0, PowerTestEntry(61));
    // The setters really change the owner, so the contact fake sees the probe's place and radius,
    // and a test can check that both are put back.
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(61), [](uint32_t o, uint32_t p) {
      memory::Ref<Vec3f>(o + kObjPosition) = memory::Ref<Vec3f>(p);
    });
    memory::Store32(objectTable + 4 * 4, PowerTestEntry(62));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(62), [](uint32_t o, float r) {
      memory::StoreF32(o + kObjRadius, r);
    });
    // The target's impact variant (slot 13) and kind (slot 11), neither with an argument.
    memory::Store32(objectTable + 4 * 13, PowerTestEntry(63));
    // The variant answer 0x51 differs from the kind the targets hold, so using the wrong result as
    // the surface would show up in the impact.
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(63), [this](uint32_t o) { return impactAsks.push_back(o), 0x51u; });
    memory::Store32(objectTable + 4 * 11, PowerTestEntry(64));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(64), [this](uint32_t o) {
      impactAsks.push_back(o);
      return memory::Load32(o + kP72TestImpactKind);
    });
    // The owner's position and radius are copied at the moment of the test, before Strike puts
    // them back. The contact always succeeds.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x5D4D4, [this](uint32_t a, uint32_t b) {
      EXPECT_EQ(a, hero);
      contacts.push_back({memory::Ref<Vec3f>(a + kObjPosition), memory::LoadF32(a + kObjRadius), b});
      return 1u;
    });
    // Answers are taken from the front of rolls. Once it is empty, each roll fails.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(name, descriptor + 260);
      const uint8_t r = rolls.empty() ? 0 : rolls.front();
      if (!rolls.empty()) rolls.erase(rolls.begin());
      return r;
    });
    Fake<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
        0x722EA, [this](uint32_t p, float size, int32_t ka, int32_t va, int32_t kb, int32_t vb, uint32_t flags) {
          EXPECT_EQ(size, kPower72ImpactSize());
          EXPECT_EQ((std::array<int32_t, 4>{ka, va, vb, int32_t(flags)}), (std::array<int32_t, 4>{0, 0, 0, 1}));
          impacts.push_back({memory::Ref<Vec3f>(p), float(kb), 0});
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [](int32_t player) {
      EXPECT_EQ(player, 1);
      return false;
    });
    // The port, 2, differs from the player number, 1, so a rumble sent to the raw player number
    // would be noticed.
    Fake<Cdecl, uint8_t(int32_t)>(0x7ED93, [](int32_t) { return uint8_t(2); });
    Fake<Cdecl, void(int32_t, float)>(0x5DF36, [this](int32_t port, float s) { rumbles.push_back({port, s}); });
    // A draw of 0.5 maps to 0 on each axis, so the ball point is accepted at once. A constant such
    // as 0.95 would be rejected forever and hang the spray.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.5f; });
    point = Alloc(12);
  }
  static uint32_t Name(int k) { return kPower72AnimationNames + 32 * uint32_t(k); }
  uint32_t Create(int32_t level = 3) {
    // The heading argument 0x1234 differs from the hero's 0x0400, so a test can tell which of the
    // two was stored.
    instance = Power72::CreateInstance(c, descriptor, level, hero, point, 0x1234);
    return instance;
  }
  void UpdateAt(int32_t tick) {
    state::GameTick = tick;
    // Update is reached through the instance's own table, slot 3 at byte 12, which also checks
    // that Construct installed it. The last four arguments are arbitrary, as Update ignores them.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        memory::Load32(memory::Load32(instance) + 12), instance, 1, 2, 3, 4);
  }
  Power72Instance& P() { return memory::Ref<Power72Instance>(instance); }
  uint32_t Target(uint32_t stateLow = 0) {
    const uint32_t o = MakeObject(1.0f, 2.0f, 3.0f);
    memory::Store32(o + kObjStateLow, stateLow);
    memory::Store32(o + kP72TestImpactKind, 9);
    return o;
  }

  struct Push {
    uint32_t clip, flags;
    float blend;
    bool operator==(const Push&) const = default;
  };
  // By default groups are numbered from 7 and moves go through. Setting bit 0 of moveResult blocks
  // them.
  uint32_t instance = 0, point = 0, nextGroup = 7, moveResult = 0;
  int aims = 0;
  std::set<uint32_t> missing;
  std::vector<Push> pushes;
  std::map<uint32_t, int> emits;
  std::vector<uint32_t> begun, ended, transforms, destroyed, hits, impactAsks;
  std::vector<Vec3f> moves;
  std::vector<float> castFrom;
  std::vector<P72Contact> contacts, impacts;
  std::vector<uint8_t> rolls;
  std::vector<std::pair<int32_t, float>> rumbles;
};

TEST_F(Power72Test, ContactGrowsOneStepPerLevelAndTheOwnerIsPutBack) {
  // The guarded target carries the player hero bit, so it must be found by the casts and yet never
  // reach the contact test.
  const uint32_t a = Target(), guarded = Target(0x100000);
  hits = {a, guarded};
  // The three levels give contact radii of 3, 3.5 and 5, which tells a step per level from a fixed
  // radius.
  for (const int32_t level : {1, 2, 5}) {
    contacts.clear();
    damage.clear();
    Create(level);
    // 2041 is not a multiple of ten, so Strike has to return before any cast. Calling it directly
    // passes by the delay that Update applies.
    state::GameTick = 2041;
    Call<Thiscall, void(uint32_t)>(kPower72InstanceStrikeAt, instance);
    EXPECT_TRUE(contacts.empty());
    // The answers are used up in order by the two hits on the same object. The first loses both
    // rolls and keeps 0x08000401; the second wins both, which adds 0x100 and 0x800 to give
    // 0x08000D01.
    rolls = {0, 1};
    instanceFloats = {0.75f, 0.25f};
    state::GameTick = 2040;
    Call<Thiscall, void(uint32_t)>(kPower72InstanceStrikeAt, instance);
    // Both queries (from node 3, then node 2) found the object: it is tested twice.
    ASSERT_EQ(contacts.size(), 2u);
    for (const P72Contact& k : contacts) {
      EXPECT_EQ(k.object, a);
      EXPECT_EQ(k.position.x, 11.0f);  // a quarter of the way from node 2 to node 3
      EXPECT_EQ(k.position.z, 34.0f);
      EXPECT_EQ(k.radius, 3.0f + 0.5f * float(level - 1));
    }
    // After the strike the owner must be back at its own place and radius, not at the probe's x
    // 11, z 34.
    EXPECT_EQ(memory::Ref<Vec3f>(hero + kObjPosition).x, 10.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(hero + kObjPosition).z, 30.0f);
    EXPECT_EQ(memory::LoadF32(hero + kObjRadius), 4.0f);
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_EQ(damage[0].kind, 0x08000401u);
    EXPECT_EQ(damage[1].kind, 0x08000D01u);
    EXPECT_EQ(damage[0].minimum, 3.0f);  // 8 x 0.5 x 0.75
    EXPECT_EQ(damage[0].maximum, 3.0f);
    EXPECT_EQ(damage[0].knock, 0u);
  }
  // One strike per level casts from node 3 at x 14 and then node 2 at x 10. The calls on tick 2041
  // add nothing.
  EXPECT_EQ(castFrom, (std::vector<float>{14.0f, 10.0f, 14.0f, 10.0f, 14.0f, 10.0f}));
  // Ahead of and above the owner where the strike placed it.
  const Vec3f at = impacts[0].position;
  // The probe stands at x 11, y 20, z 34. Adding 2 forward along y and 4 up gives 22 and 38, and
  // the 9 is the target's surface kind.
  EXPECT_EQ((std::array<float, 4>{at.x, at.y, at.z, impacts[0].radius}), (std::array<float, 4>{11.0f, 22.0f, 38.0f, 9.0f}));
  // Each impact asked its target for the variant, then the kind shown.
  ASSERT_EQ(impactAsks.size(), 2 * impacts.size());
  for (size_t i = 0; i < impactAsks.size(); i += 2) EXPECT_EQ(impactAsks[i], impactAsks[i + 1]);
  EXPECT_EQ(rumbles.back(), (std::pair<int32_t, float>{2, kPower72RumbleStrength()}));
  // Each contact sprays six of the fifth template and six sparks each way.
  EXPECT_EQ(emits[kPower72Templates[4]], 6 * 6);
  EXPECT_EQ(emits[0x2C1EA0], 6 * 6 * 6);  // the effects code's smoke template
}

TEST_F(Power72Test, DashRunsAfterTheStartAnimationAndABlockedMoveEndsIt) {
  // With the allocator failing, creation has to return 0 and must not construct at address 0.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
  failAllocations = false;
  Create();
  EXPECT_EQ(allocated.back(), 104u);
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().base.word36, 2120u);
  EXPECT_EQ(P().startAnimEndTick, 2020);
  EXPECT_EQ(P().aimHeadingStart, 0x1234);
  EXPECT_EQ(aims, 1);
  EXPECT_EQ(pushes, (std::vector<Push>{{Name(0) + 0x100000, 0x806, kPower72StartBlend()}}));
  // The last tick of the start animation: one particle per node and no movement yet.
  UpdateAt(2019);
  EXPECT_EQ(emits[kPower72Templates[0]], 2);
  EXPECT_TRUE(moves.empty());
  // On the exact end tick the run animation and both groups start, but the hero does not move
  // until the tick after.
  UpdateAt(2020);
  EXPECT_EQ(pushes.back(), (Push{Name(1) + 0x100000, 0x803, kPower72RunBlend()}));
  EXPECT_EQ(P().groupA, 7);
  EXPECT_EQ(P().groupB, 8);
  EXPECT_TRUE(moves.empty());
  UpdateAt(2021);
  ASSERT_EQ(moves.size(), 1u);  // unit speed x 6 x 0.5 along the aim
  EXPECT_EQ((std::array<float, 3>{moves[0].x, moves[0].y, moves[0].z}), (std::array<float, 3>{3.0f, 0.0f, 0.0f}));
  // The default level of 3 sets each group's transform three times, the first group completely
  // before the second.
  EXPECT_EQ(transforms, (std::vector<uint32_t>{7, 7, 7, 8, 8, 8}));
  EXPECT_EQ(begun, (std::vector<uint32_t>{7, 8}));
  EXPECT_EQ(ended, (std::vector<uint32_t>{7, 8}));
  EXPECT_TRUE(endCalls.empty());
  // Bit 0 blocks the next move. The same update must then lower the end tick to 2022, destroy both
  // groups, push the closing animation and end the power.
  moveResult = 1;
  UpdateAt(2022);
  EXPECT_EQ(P().base.word36, 2022u);
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{7, 8}));
  EXPECT_EQ(pushes.back(), (Push{Name(2) + 0x100000, 0x802, 1.0f}));
  EXPECT_EQ(endCalls, std::vector<uint32_t>{instance});
}

TEST_F(Power72Test, MissingAnimationsSkipTheDashAndStillEndThePower) {
  // The run animation stays available, so it is the absent start animation alone that prevents the
  // dash.
  missing = {Name(0), Name(2)};
  nextGroup = 0;
  Create();
  EXPECT_EQ(P().startAnimEndTick, 0);
  // Checked before any update, since Update aims on each tick whatever the constructor did.
  EXPECT_EQ(aims, 0);
  EXPECT_TRUE(pushes.empty());
  // The loop stops at 2119, one tick before the end, so the power must still be alive after it. No
  // targets are listed, so the strikes cast but emit nothing.
  for (int32_t t = 2001; t < 2120; ++t) UpdateAt(t);
  EXPECT_TRUE(moves.empty());
  EXPECT_TRUE(emits.empty());
  EXPECT_EQ(castFrom.size(), 2u * 8u);  // strikes on 2040, 2050, ..., 2110
  EXPECT_TRUE(endCalls.empty());
  UpdateAt(2120);
  EXPECT_TRUE(pushes.empty());
  // No group was ever made, so both handles are 0 and there is nothing to destroy.
  EXPECT_TRUE(destroyed.empty());
  EXPECT_EQ(endCalls, std::vector<uint32_t>{instance});
}

}  // namespace
}  // namespace powers
