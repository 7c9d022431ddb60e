/*
 * Drives the power through its guest addresses, with the engine routines it calls replaced by
 * fakes. The fakes check the arguments that stay fixed and record the others in vectors, which the
 * tests compare with expected sequences. Time passes only when a test sets GameTick, and markers
 * fire only while the fired flag is set, so each Update call is one controlled step. The tests
 * cover the hit time cycle, creation with and without a target, a full run from grab to end, and
 * letting go on release and destruction.
 */
#include <cmath>

#include "title/powers/power_classes.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// Same address as the power's counter, so a test can read it or force a value.
constexpr uint32_t kHitCounter = 0x44D1C0;

// Adds to the shared fixture what this power needs: its constants, a target with a behaviour and
// an AI, and the recorders.
class Power13Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A74, 6.0f);
    PlantF32(0x1B58D0, 0.125f);
    PlantF32(0x1B7F50, 70.0f);
    PlantF32(0x1B83D0, 0.375f);
    PlantF32(0x1BEA14, 0.0625f);
    // The three hit times differ from each other and from the grab times 0.0625 and 0.375, so a
    // recorded marker shows which constant it came from. All are exact in binary, which allows
    // plain equality checks.
    PlantF32(0x1BEA18, 0.25f);
    PlantF32(0x1BEA1C, 0.5f);
    PlantF32(0x1BEA20, 0.75f);
    // These words stand where the power looks up its animation names; the distinct values identify
    // each animation in plays.
    PlantU32(0x1E3FC0, 0x6AB0);
    PlantU32(0x1E3FC4, 0x6AB1);
    PlantU32(0x1E3FC8, 0x6AB2);
    PlantU32(0x1E3FCC, 0x6AB3);
    PlantU32(kPower13InstanceVtable + 4, PowerTestEntry(50));
    // Gives the upper damage bound its factor of 1 + 0.5.
    SetStat(0x9338C, 0.5f);
    // Placed so that owner minus target is (-3, -4, 0), a vector of length 5.
    target = MakeObject(13.0f, 24.0f, 30.0f);
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float reach, float width,
                                                uint32_t flags, uint32_t category, uint32_t list, uint32_t, uint32_t,
                                                uint32_t last) {
      EXPECT_EQ(x, 1.0f);
      EXPECT_EQ(y, 2.0f);
      EXPECT_EQ(z, 3.0f);
      EXPECT_EQ(heading, 0x2345u);
      EXPECT_EQ(reach, 70.0f);
      EXPECT_EQ(width, 6.0f);
      EXPECT_EQ(flags, 0u);
      EXPECT_EQ(category, 16u);
      EXPECT_EQ(last, 1u);
      FillHits(list, hits);
      // Kept so that a test can check that this very list was released.
      hitHead = list;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x8F5D3, [this](uint32_t o, uint32_t h) {
      EXPECT_EQ(h, 0x453A68u);
      return o == globalTarget;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, name);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, 0.125f);
          plays.push_back({name, flags});
          // The clip is the name plus 0x10000, so 0x6AB0 gives 0x16AB0 and markers can be matched
          // to their animation. The length is always 40 ticks.
          memory::Store32(out, name + 0x10000);
          return 40;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      EXPECT_EQ(kind, 3);
      markers.push_back({clip, t});
      // Handles count up from 0x201 and so are never 0, which the power reads as no marker.
      // Clearing markers starts the numbering again.
      return 0x200u + uint32_t(markers.size());
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1541D, [this](uint32_t clip, uint32_t h) { cleared.push_back({clip, h}); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [this](uint32_t player, uint32_t clip,
                                                                                  uint32_t handle, uint32_t consume) {
      EXPECT_EQ(player, hero + 164);
      EXPECT_EQ(consume, 1u);
      tests.push_back({clip, handle});
      // Follows the player's convention: 0 means the marker has fired.
      return fired ? 0u : 1u;
    });
    // Dividing by 5 normalises only the one vector used here. The result goes to both the input
    // and the output, as the power reads the input back.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t out) {
      Vec3f& v = memory::Ref<Vec3f>(self);
      v = {v.x / 5.0f, v.y / 5.0f, v.z / 5.0f};
      memory::Ref<Vec3f>(out) = v;
      return out;
    });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float y, float x) {
      // Packs both arguments into one number instead of computing an angle, so swapped arguments
      // or a wrong sign show up in the heading. For example y = -0.8 and x = -0.6 give -80 * 1000
      // - 60.
      return int32_t(std::lround(y * 100)) * 1000 + int32_t(std::lround(x * 100));
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(name, descriptor + 260);
      return roll;
    });
    memory::Store32(objectTable + 4 * 2, PowerTestEntry(54));
    Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(54), [this](uint32_t o, int32_t h) {
      headings.push_back({o, uint32_t(h)});
    });
    memory::Store32(objectTable + 4 * 47, PowerTestEntry(55));
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(PowerTestEntry(55), [this](uint32_t o, uint32_t,
                                                                                             float x, float, float) {
      EXPECT_EQ(o, hero);
      turns.push_back(x);
    });
    // A bare object whose table has only slot 5 filled, the one through which the power sends its
    // codes.
    const uint32_t ai = Alloc(8);
    memory::Store32(ai, MakeVtable({0, 0, 0, 0, 0, PowerTestEntry(56)}));
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(PowerTestEntry(56), [this](uint32_t, uint32_t t, int32_t code) {
      aiCodes.push_back({t, uint32_t(code)});
    });
    const uint32_t behaviour = Alloc(8);
    // Slot 6 leads from the behaviour to the AI, completing the chain from the target.
    memory::Store32(behaviour, MakeVtable({0, 0, 0, 0, 0, 0, PowerTestEntry(57)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(57), [ai, behaviour](uint32_t o) {
      EXPECT_EQ(o, behaviour);
      return ai;
    });
    memory::Store32(target + power_testing::kObjBehaviour, behaviour);
    point = Alloc(12);
    memory::Ref<Vec3f>(point) = {1.0f, 2.0f, 3.0f};
  }
  // Goes through the descriptor's create routine, so the variant check and the allocation are
  // covered too. The point comes before the heading here, the reverse of the constructor's order.
  uint32_t Create(int32_t level = 3) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xA8CB9, descriptor, level, hero,
                                                                                      point, 0x2345);
  }
  void Update(uint32_t p) {
    // The values 1 to 4 are fillers for arguments that Update ignores.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xA8C95, p, 1, 2, 3, 4);
  }
  Power13Instance& P(uint32_t at) { return memory::Ref<Power13Instance>(at); }
  float NextHit() { return Call<Cdecl, float()>(0xA85BF); }

  uint32_t target = 0, point = 0, hitHead = 0, globalTarget = 0;
  uint8_t roll = 0;
  // Stays set until a test clears it, so consecutive Update calls can each see a marker fire.
  bool fired = false;
  std::vector<uint32_t> hits;
  std::vector<std::pair<uint32_t, uint32_t>> plays, cleared, tests, headings, aiCodes;
  std::vector<std::pair<uint32_t, float>> markers;
  std::vector<float> turns;
};

TEST_F(Power13Test, HitTimesCycleAndEveryConstructionRestartsTheSharedCounter) {
  EXPECT_EQ(NextHit(), 0.25f);
  EXPECT_EQ(NextHit(), 0.5f);
  EXPECT_EQ(NextHit(), 0.75f);
  EXPECT_EQ(NextHit(), 0.25f);
  // Four calls have passed: the third wrapped the count to 0 and the fourth left it at 1.
  EXPECT_EQ(memory::Load32(kHitCounter), 1u);
  // A count outside the table gives 0.0 and is still stepped, without wrapping.
  PlantU32(kHitCounter, 7);
  EXPECT_EQ(NextHit(), 0.0f);
  EXPECT_EQ(memory::Load32(kHitCounter), 8u);
  PlantU32(kHitCounter, 2);
  Create();
  EXPECT_EQ(memory::Load32(kHitCounter), 0u);
}

TEST_F(Power13Test, CreationNeedsAPlainHeroAndAnObjectInFront) {
  // The owner's variant byte; the empty allocated list below shows that the refusal comes before
  // the allocation.
  memory::Store8(hero + 978, 1);
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(allocated.empty());
  memory::Store8(hero + 978, 0);
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
  failAllocations = false;
  // Two objects are hit, and the first one must become the target.
  hits = {target, hero};
  const uint32_t p = Create(4);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(P(p).base.vtable, kPower13InstanceVtable);
  EXPECT_EQ(P(p).base.level, 4);
  EXPECT_EQ(P(p).target, target);
  EXPECT_EQ(P(p).state, 0);
  EXPECT_EQ(P(p).held, 0);
  EXPECT_EQ(plays, (std::vector<std::pair<uint32_t, uint32_t>>{{0x6AB0, 0x802}}));
  EXPECT_EQ(P(p).animation, 0x16AB0u);
  // The clock stands at 2000 and the animation takes 40 ticks.
  EXPECT_EQ(P(p).deadline, 2040u);
  EXPECT_EQ(markers, (std::vector<std::pair<uint32_t, float>>{{0x16AB0, 0.0625f}}));
  EXPECT_EQ(P(p).marker, 0x201u);
  EXPECT_EQ(released, std::vector<uint32_t>{hitHead});
  // The object of the global handle and an empty cast both miss.
  for (const std::vector<uint32_t>& list : {std::vector<uint32_t>{target}, std::vector<uint32_t>{}}) {
    // In the first pass the cast finds the object of the global handle, in the second it finds
    // nothing. Both must leave the handle empty and set no marker.
    globalTarget = target;
    hits = list;
    plays.clear();
    markers.clear();
    const uint32_t q = Create();
    EXPECT_EQ(P(q).target, 0u);
    EXPECT_EQ(plays, (std::vector<std::pair<uint32_t, uint32_t>>{{0x6AB3, 0x802}}));
    EXPECT_EQ(P(q).marker, 0u);
    EXPECT_TRUE(markers.empty());
    // One tick before the deadline nothing may end; at 2040 exactly the power does, as the
    // comparison includes equality.
    state::GameTick = 2039;
    Update(q);
    EXPECT_TRUE(endCalls.empty());
    state::GameTick = 2040;
    Update(q);
    EXPECT_EQ(endCalls, std::vector<uint32_t>{q});
    endCalls.clear();
    // Puts the clock back so that the second pass gets the same deadline.
    state::GameTick = 2000;
  }
}

TEST_F(Power13Test, GrabPummelAndReleaseTheTarget) {
  hits = {target};
  const uint32_t p = Create();
  Update(p);  // the grab marker has not fired: the hero turns towards the target
  EXPECT_EQ(turns, std::vector<float>{13.0f});
  EXPECT_TRUE(aiCodes.empty());
  fired = true;
  Update(p);  // the grab
  // The target turns along (-0.6, -0.8) towards the hero, and the hero along the opposite vector,
  // so the two packed values differ only in sign.
  EXPECT_EQ(headings, (std::vector<std::pair<uint32_t, uint32_t>>{{target, uint32_t(-80 * 1000 - 60)},
                                                                  {hero, uint32_t(80 * 1000 + 60)}}));
  EXPECT_EQ(aiCodes, (std::vector<std::pair<uint32_t, uint32_t>>{{target, 17}}));
  EXPECT_EQ(P(p).held, 1);
  EXPECT_EQ(markers.back(), (std::pair<uint32_t, float>{0x16AB0, 0.375f}));
  // The call that makes the grab still turns the hero once more.
  EXPECT_EQ(turns.size(), 2u);
  Update(p);  // the burst marker
  EXPECT_EQ(bursts, (std::vector<std::vector<uint32_t>>{{hero, 7, 1, target}}));
  EXPECT_EQ(P(p).marker, 0u);
  state::GameTick = 2040;
  // Stops the new pummel marker from firing within the call that starts the pummel.
  fired = false;
  Update(p);  // the grab animation is over: the pummel
  EXPECT_EQ(P(p).state, 1);
  EXPECT_TRUE(soundsAt.empty());  // no marker was pending
  EXPECT_EQ(plays.back(), (std::pair<uint32_t, uint32_t>{0x6AB1, 0x803}));
  // 2040 plus twice 40.
  EXPECT_EQ(P(p).deadline, 2120u);
  EXPECT_EQ(markers.back(), (std::pair<uint32_t, float>{0x16AB1, 0.25f}));
  Update(p);
  EXPECT_TRUE(damage.empty());
  fired = true;
  roll = 1;
  Update(p);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].target, target);
  EXPECT_EQ(damage[0].attacker, hero);
  EXPECT_EQ(damage[0].minimum, 8.0f);
  EXPECT_EQ(damage[0].maximum, 12.0f);
  EXPECT_EQ(damage[0].kind, 0x121u);
  EXPECT_EQ(damage[0].knock, 0x2AFA3Cu);
  EXPECT_EQ(procs.back(), (std::vector<uint32_t>{target, hero, descriptor + 260}));
  // The first hit has already fetched 0.5 for the next one, which is not the first entry, so burst
  // 1 is used.
  EXPECT_EQ(bursts.back(), (std::vector<uint32_t>{hero, 1, 0, 0}));
  EXPECT_EQ(markers.back().second, 0.5f);
  roll = 0;
  // The second hit fetches 0.75 and the third wraps to 0.25, so the last burst is 0.
  Update(p);
  Update(p);
  EXPECT_EQ(damage[1].kind, 0x21u);
  EXPECT_EQ(bursts.back(), (std::vector<uint32_t>{hero, 0, 0, 0}));
  EXPECT_EQ(markers.back().second, 0.25f);
  // A defeated target ends the pummel at once and hears nothing on release.
  memory::Store32(target + power_testing::kObjStateLow, 0x800000);
  // Saved beforehand, because the power zeroes the field after clearing the marker on the pummel
  // clip.
  const uint32_t pending = P(p).marker;
  Update(p);
  EXPECT_EQ(P(p).state, 2);
  EXPECT_EQ(cleared.back(), (std::pair<uint32_t, uint32_t>{0x16AB1, pending}));
  EXPECT_EQ(plays.back(), (std::pair<uint32_t, uint32_t>{0x6AB2, 0x802}));
  // The clock still reads 2040, well short of the pummel's 2120, so the release ends at 2040 + 40.
  EXPECT_EQ(P(p).deadline, 2080u);
  Update(p);
  // Still just the grab code: held is dropped without sending 21 to a defeated target.
  EXPECT_EQ(aiCodes.size(), 1u);
  EXPECT_EQ(P(p).held, 0);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2080;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power13Test, ReleaseAndDestructionLetGoOfAHeldTarget) {
  hits = {target};
  const uint32_t p = Create();
  // Sets the fields directly to reach the release without playing the grab and pummel.
  P(p).held = 1;
  P(p).state = 2;
  P(p).deadline = 2100;
  Update(p);
  EXPECT_EQ(aiCodes, (std::vector<std::pair<uint32_t, uint32_t>>{{target, 21}}));
  EXPECT_EQ(P(p).held, 0);
  // Marks the target as held again, so that destruction has something to let go; it must send a
  // second code.
  P(p).held = 1;
  released.clear();
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xA8CF4, p, 1);
  EXPECT_EQ(aiCodes.size(), 2u);
  // Offset 60 is the target handle inside the instance, which must be unlinked exactly once.
  EXPECT_EQ(released, std::vector<uint32_t>{p + 60});
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
