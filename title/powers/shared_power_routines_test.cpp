/*
 * Checks the shared power routines by calling them at their guest addresses on a fake hero. Tables
 * built in guest memory lead the hero's virtual calls to fakes, which check the object they are
 * given and answer from fixture members. Most fakes write their arguments into lists of strings,
 * so one comparison covers values, order and number of calls. The tuning getters and setters work
 * on two fixture floats, which lets a change and its undoing be seen on the same state.
 */
#include "title/powers/shared_power_routines.h"

#include <cstring>
#include <string>
#include <vector>

#include "title/core/test_missing_items.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Made-up code addresses. They need only differ from one another, since a fake is registered at
// each before it is called.
constexpr uint32_t kSharedTestPosition = 0x0F5000;
constexpr uint32_t kSharedTestList = 0x0F5010;
constexpr uint32_t kSharedTestFind = 0x0F5020;
constexpr uint32_t kSharedTestSet26 = 0x0F5030;
constexpr uint32_t kSharedTestGet27 = 0x0F5040;
constexpr uint32_t kSharedTestSet36 = 0x0F5050;
constexpr uint32_t kSharedTestGet37 = 0x0F5060;

class SharedPowerRoutinesTest : public PowersTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first, because the lines below write into the hero it provides.
    PowersTest::SetUp();
    // The animation lookup goes from the hero through this record to the pack's name, so the
    // record's first word is the string's address.
    const uint32_t record = Alloc(8);
    PlantU32(record, AllocString("heropack"));
    PlantU32(hero + 608, record);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(memory::ReadGuestCString(pack, 20), "heropack");
      EXPECT_EQ(load, 1u);
      const std::string name = memory::ReadGuestCString(item, 20);
      calls.push_back("find " + name);
      // One name is reserved for the failing lookup; any other finds the clip.
      return name == "missing" ? 0u : clip;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t anim, float in, float out, uint32_t flags) {
          // The player is part of the hero at offset 164, so its address is passed, not a word
          // loaded from there.
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(anim, clip);
          calls.push_back("play " + std::to_string(in) + " " + std::to_string(out) + " " + std::to_string(flags));
          return 1u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t anim, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(anim, clip);
          calls.push_back("push " + std::to_string(blend) + " " + std::to_string(flags));
          return 1u;
        });
    // This result comes back in xmm0, and the convention has to say so, or the caller would read
    // its value from the wrong place.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t anim) {
      EXPECT_EQ(anim, clip);
      return 37.0f;
    });
    // A player hero's tuning component with its two values.
    tuning = Alloc(8);
    // 38 entries, so that slot 37, the highest one used, exists.
    std::vector<uint32_t> slots(38, 0);
    slots[26] = kSharedTestSet26, slots[27] = kSharedTestGet27, slots[36] = kSharedTestSet36, slots[37] = kSharedTestGet37;
    memory::Store32(tuning, Table(slots));
    list = Alloc(8);
    memory::Store32(list, Table({0, 0, kSharedTestFind}));
    SetSlot(hero, 41, kSharedTestList);
    SetSlot(hero, 1, kSharedTestPosition);
    Fake<Thiscall, uint32_t(uint32_t)>(kSharedTestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSharedTestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, 0x1DDC3Cu);
      // Clearing hasTuning gives a player hero without the component, the case in which both
      // modifier routines do nothing.
      return hasTuning ? tuning : 0u;
    });
    // The tuning component's two values, each asked and set on the component.
    Fake<Thiscall, float(uint32_t)>(kSharedTestGet27, [this](uint32_t t) {
      EXPECT_EQ(t, tuning);
      return first;
    });
    Fake<Thiscall, float(uint32_t)>(kSharedTestGet37, [this](uint32_t t) {
      EXPECT_EQ(t, tuning);
      return second;
    });
    // Writes land in the member the getter reads, so removing a modifier works on what applying it
    // left.
    Fake<Thiscall, void(uint32_t, float)>(kSharedTestSet26, [this](uint32_t t, float v) {
      EXPECT_EQ(t, tuning);
      first = v;
    });
    Fake<Thiscall, void(uint32_t, float)>(kSharedTestSet36, [this](uint32_t t, float v) {
      EXPECT_EQ(t, tuning);
      second = v;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kSharedTestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    position = Alloc(12);
  }
  // Fixes the blend at 0.25 and the flags at 0x806, which the recorded calls show as 2054.
  int32_t Play(uint32_t alt, uint32_t name, int32_t mode, uint32_t out) {
    return Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt, hero, alt, name, mode, 0.25f, 0x806u, out);
  }
  // The clip is a number the fakes compare and hand on; no memory is read at that address.
  uint32_t clip = 0x7A0000, tuning = 0, list = 0, position = 0;
  bool hasTuning = true;
  float first = 3.0f, second = 5.0f;
  std::vector<std::string> calls;
};

TEST_F(SharedPowerRoutinesTest, ReturnZeroIsAlwaysZero) {
  // Fills the result register beforehand, so a routine that left it alone would not pass as
  // returning 0.
  c.eax = 0xFFFFFFFF;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kPowerReturnZeroAt)), 0u);
}

TEST_F(SharedPowerRoutinesTest, OwnerAnimationByName) {
  const uint32_t out = Alloc(4);
  const uint32_t name = AllocString("swing"), alt = AllocString("altswing");
  // A recognisable pattern, so the check below proves that out was really written.
  PlantU32(out, 0xABABABAB);
  EXPECT_EQ(Play(alt, name, 0, out), 37);
  EXPECT_EQ(memory::Load32(out), clip);
  // An out of 0 means the caller doesn't want the animation, and nothing is stored.
  EXPECT_EQ(Play(alt, name, 1, 0), 37);
  EXPECT_EQ(Play(alt, name, 2, 0), 37);  // plays nothing, still measures it
  EXPECT_EQ(calls, (std::vector<std::string>{"find swing", "play 0.250000 0.250000 2054", "find swing",
                                             "push 0.250000 2054", "find swing"}));

  // The variant byte chooses the alternative name, and a null choice plays nothing.
  memory::Store8(hero + 978, 1);
  calls.clear();
  EXPECT_EQ(Play(alt, name, 1, 0), 37);
  // The variant byte is still set, so the missing alternative is the null choice even though an
  // ordinary name is given. No lookup is recorded for it.
  EXPECT_EQ(Play(0, name, 0, out), -1);
  EXPECT_EQ(calls, (std::vector<std::string>{"find altswing", "push 0.250000 2054"}));

  memory::Store8(hero + 978, 0);
  calls.clear();
  // Planted again because a failed lookup must overwrite out with 0, not leave it alone.
  PlantU32(out, 0xABABABAB);
  EXPECT_EQ(Play(alt, AllocString("missing"), 0, out), -1);
  EXPECT_EQ(memory::Load32(out), 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"find missing"});
  // The animation the pack lacks is named; the null choice asked for none.
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: powers: the pack heropack holds no animation missing\n"});
}

TEST_F(SharedPowerRoutinesTest, NearestTargetIsTheFirstCollectedAndTurnsTheOwner) {
  std::vector<std::string> collected;
  // Captured by reference: assigning it later changes what the next collection puts at the head of
  // the hero's list.
  uint32_t node = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
      0x7E4F0, [&](uint32_t self, uint32_t a, float b, uint8_t d, float range, uint32_t e, uint32_t f, uint8_t g) {
        EXPECT_EQ(self, hero);
        float af;
        // The first number arrives as a raw word and is turned back into a float by its bits, so
        // the record reads 1.5.
        std::memcpy(&af, &a, 4);
        collected.push_back(std::to_string(af) + " " + std::to_string(b) + " " + std::to_string(d) + " " +
                            std::to_string(range) + " " + std::to_string(e) + " " + std::to_string(f) + " " +
                            std::to_string(g));
        memory::Store32(hero + 432, node);
      });
  int aims = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(0xDFBC9, [&](uint32_t self) {
    EXPECT_EQ(self, hero);
    ++aims;
    return 0u;
  });
  auto find = [&](uint8_t turn) {
    return Call<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, hero, 1.5f, 2.5f, 3.5f, 1u, turn, 7u, 18u, 1u);
  };
  // Turning is asked for, but with an empty list there is nothing to aim at.
  EXPECT_EQ(find(1), 0u);
  EXPECT_EQ(aims, 0);
  EXPECT_EQ(collected, std::vector<std::string>{"1.500000 2.500000 1 3.500000 7 18 1"});
  node = Alloc(16);
  // The target sits at offset 12 of the node; the routine returns that word, not the node's
  // address.
  PlantU32(node + 12, 0x4444);
  EXPECT_EQ(find(0), 0x4444u);
  EXPECT_EQ(aims, 0);
  // Aiming takes both a target and the turn flag, so this is the first of the three calls to aim.
  EXPECT_EQ(find(1), 0x4444u);
  EXPECT_EQ(aims, 1);
}

TEST_F(SharedPowerRoutinesTest, ModifierScalesAHerosValuesAndGivesOthersAParameterComponent) {
  // Makes the 30 ticks passed below come out as a duration of 15 for a target that is not a player
  // hero.
  PlantF32(kStepSecondsAt, 0.5f);
  std::vector<std::string> attached;
  Fake<Cdecl, bool(uint32_t, float, float, uint16_t, uint16_t, float)>(
      0x2FF16, [&](uint32_t owner, float level, float param, uint16_t a, uint16_t b, float duration) {
        EXPECT_EQ(owner, hero);
        attached.push_back(std::to_string(level) + " " + std::to_string(param) + " " + std::to_string(a) + " " +
                           std::to_string(b) + " " + std::to_string(duration));
        return true;
      });
  auto apply = [&] {
    Call<Cdecl, void(uint32_t, float, float, float)>(kApplyTargetModifierAt, hero, 0.5f, 30.0f, 4.0f);
  };
  auto remove = [&] { Call<Cdecl, void(uint32_t, float, float)>(kRemoveTargetModifierAt, hero, 0.5f, 4.0f); };
  apply();
  // 3 x 0.5 and 5 x 4. These factors are exact in binary, so dividing by them restores 3 and 5
  // without rounding and the comparisons can be exact.
  EXPECT_EQ(first, 1.5f);
  EXPECT_EQ(second, 20.0f);
  remove();
  EXPECT_EQ(first, 3.0f);
  EXPECT_EQ(second, 5.0f);
  EXPECT_TRUE(attached.empty());

  // A player hero without the component is left alone; it does not get the parameter component as
  // a substitute.
  hasTuning = false;
  apply();
  remove();
  EXPECT_EQ(first, 3.0f);
  EXPECT_TRUE(attached.empty());

  // This mask lacks the bit 0x100000, so the target counts as no player hero and its tuning values
  // stay untouched even though the component is there.
  heroMask = 0x200000;
  hasTuning = true;
  apply();
  remove();
  EXPECT_EQ(first, 3.0f);
  EXPECT_EQ(second, 5.0f);
  // A single entry for both calls: applying attached the component, removing attached nothing and
  // took nothing away.
  EXPECT_EQ(attached, std::vector<std::string>{"1.000000 0.500000 0 0 15.000000"});
}

TEST_F(SharedPowerRoutinesTest, FanEdgesTurnByHalfTheAngleEachWay) {
  PlantF32(0x1B4990, 0.5f);
  PlantF32(0x1BD1CC, 4.0f);
  PlantF32(0x1B9568, 360.0f);
  std::vector<int32_t> angles;
  std::vector<std::string> transforms;
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x37578, [&](uint32_t m, int32_t angle) {
    angles.push_back(angle);
    // Leaves the angle in the matrix's first word, so the transform fake can tell which rotation
    // it was handed.
    memory::Store32(m, uint32_t(angle));
    return m;
  });
  const uint32_t direction = Alloc(12), a = Alloc(12), b = Alloc(12);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [&](uint32_t out, uint32_t m, uint32_t v) {
    EXPECT_EQ(v, direction);
    // The conditional gives a char, which to_string prints as its number, 97 for 'a'. The expected
    // list is built the same way.
    transforms.push_back(std::to_string(out == a ? 'a' : out == b ? 'b' : '?') + " " +
                         std::to_string(memory::Load32(m)));
    return out;
  });
  Call<Cdecl, void(float, uint32_t, uint32_t, uint32_t)>(kMakeFanEdgesAt, 64.375f, direction, a, b);
  // Half is 32.1875: 128.75 and (360 - 32.1875) x 4 = 1311.25 units, each cut toward zero.
  EXPECT_EQ(angles, (std::vector<int32_t>{128, 1311}));
  EXPECT_EQ(transforms, (std::vector<std::string>{std::to_string('a') + " 128", std::to_string('b') + " 1311"}));
}

TEST_F(SharedPowerRoutinesTest, FanQueryLooksAlongTheFacingInTheGroundPlane) {
  // Position and facing are small whole numbers, so adding and subtracting them is exact and the
  // differences come out as -4 and 3.
  memory::Ref<math::Vec3f>(position) = {10.0f, 20.0f, 3.0f};
  const uint32_t facing = Alloc(12);
  // The 9 must not turn up in any recorded call, which shows that the facing's height is ignored.
  memory::Ref<math::Vec3f>(facing) = {3.0f, -4.0f, 9.0f};
  std::vector<std::string> asked;
  Fake<Cdecl, int64_t(float, float)>(0x38BDE, [&](float y, float x) {
    asked.push_back(std::to_string(y) + " " + std::to_string(x));
    // Returned as 64 bits and narrowed by the routine; the ray cast receives it as 7168.
    return int64_t(0x1C00);
  });
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
      0xE5AB8, [&](float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t low,
                   uint32_t high, uint32_t out, uint32_t filter, float corridor, uint32_t front) {
        asked.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
                        std::to_string(heading) + " " + std::to_string(radius) + " " + std::to_string(wedge) + " " +
                        std::to_string(low) + " " + std::to_string(high) + " " + std::to_string(out) + " " +
                        std::to_string(filter) + " " + std::to_string(corridor) + " " + std::to_string(front));
      });
  // 0x11, 0x22 and 0x33 fill the three unread words. Had one been passed on, the record below
  // would show 17, 34 or 51.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t)>(
      kCollectTargetsInFanAt, hero, facing, 0x11u, 0x22u, 0x33u, 12.0f, 0.75f, 0x400u, 18u, 0x5550u);
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "-4.000000 3.000000",
                       "10.000000 20.000000 3.000000 7168 12.000000 0.750000 1024 18 21840 0 0.000000 1"}));
}

}  // namespace
}  // namespace powers
