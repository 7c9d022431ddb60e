/*
 * Calls the dash attack by its guest addresses against planted constants and faked engine calls,
 * and checks what it writes to guest memory and which calls it makes. A test attaches the
 * component to one shared hero, sets the phase, clock or pad by hand, then runs an update and
 * reads the recorded animations, trails, moves, sounds and turns. The first fixture covers
 * attaching, phase changes, input and facing. The second builds on it with geometry, collision and
 * movement, so that whole dashes can be followed step by step. The recordings persist within a
 * test, so a test that checks a second run clears them or allows for the earlier entries.
 */
#include "title/powers/dash_strike_component.h"

#include <strings.h>

#include <cmath>
#include <string>
#include <vector>

#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

// Holds the hero, the target with its AI, and one pad. The fakes for guest functions record their
// arguments here, and the tests compare those records with values worked out from the planted
// constants.
class DashStrikeTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    // Expected ticks count from here: an animation started at 700 with the faked length of 12 ends
    // at 712.
    state::GameTick = 700;
    PlantF32(0x1B4A24, 0.5f);
    PlantF32(0x1B49C0, 0.25f);
    PlantF32(0x1B4790, 0.5f);
    // These globals hold names rather than data. The first reaches the play call as the wind-up
    // animation, and the second is the key that the pack lookup turns into the sound item.
    PlantU32(0x1E39B0, 0x1E3B80);
    PlantU32(0x1E39B8, 0x1E3B90);
    // Slot 20 leads to the deleting destructor, the same address that the attach test calls
    // directly with flag 1.
    PlantU32(kDashStrikeVtable + 4 * 20, 0x9B382);
    typeOfVtable[kDashStrikeVtable] = kDashStrikeTypeId;
    // Freed memory is poisoned, so a step that reads a deleted component goes wrong visibly.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t at) {
      freed.push_back(at);
      memory::FillGuest(at, 0xDD, sizeof(DashStrikeComponent));
    });
    // The answer is the key plus one, so 0x1E3B90 becomes 0x1E3B91. A component that stored the
    // key without looking it up would fail the check on its sound, and a wrong pack gives 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      return pack == 0x9ACC ? item + 1 : 0u;
    });
    // The returned 12 is the length in ticks that callers add to the current tick, for the wind-up
    // timer as well as the end of the strike animation.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags, uint32_t) {
          plays.push_back({alt, name, uint32_t(mode), flags});
          playBlend = blend;
          return 12;
        });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     float)>(0x33914, [this](uint32_t o, int32_t life, int32_t a, int32_t b, int32_t len, float w,
                                             uint32_t r, uint32_t g, uint32_t bl, uint32_t alpha, float x, float y) {
      EXPECT_EQ(o, hero);
      trails.push_back(std::to_string(life) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                       std::to_string(len) + " " + std::to_string(w) + " " + std::to_string(r) + " " +
                       std::to_string(g) + " " + std::to_string(bl) + " " + std::to_string(alpha) + " " +
                       std::to_string(x) + " " + std::to_string(y));
    });
    // The player number has to come from the hero's word at +872, which is set to 1 below. A
    // component that assumed player 0 would fail here.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return pad;
    });
    // A button counts when its bit is set in at least one of the three words, so a test can choose
    // which word carries it.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x7CD38, [](uint32_t p, uint32_t mask) {
      return uint32_t(((memory::Load32(p + 12) | memory::Load32(p + 16) | memory::Load32(p + 20)) & mask) != 0);
    });
    pad = Alloc(56);
    // The masks are shifted by player so that the two players share no bits. Player 1 gets
    // modifier 0x200 and buttons 0x2, 0x8 and 0x20, and reading player 0's entry by mistake
    // changes the answers in the input test.
    for (uint32_t player : {0u, 1u}) {
      memory::Store32(0x2C43B8 + 4 * player, 0x100 << player);  // modifier
      memory::Store32(0x2C43F8 + 4 * player, 0x1 << player);    // power button 0
      memory::Store32(0x2C43F0 + 4 * player, 0x4 << player);    // power button 1
      memory::Store32(0x2C43E8 + 4 * player, 0x10 << player);   // power button 2
    }
    hero = MakeObject(1.0f, 2.0f, 3.0f);
    // The hero reaches its pack through two loads: the word at +608 points to this record, whose
    // first word is the pack 0x9ACC that the lookup fake accepts.
    const uint32_t packRecord = Alloc(8);
    memory::Store32(packRecord, 0x9ACC);
    memory::Store32(hero + 608, packRecord);
    memory::Store32(hero + 872, 1);
    target = MakeObject(4.0f, 6.0f, 3.0f);
    ai = Alloc(16);
    // Slots 4 and 5 read and write the AI's flag word at +8. It starts as 0x40, an unrelated bit,
    // so the tests can see that the component sets and clears bit 0 without losing the others.
    memory::Store32(ai, MakeVtable({0, 0, 0, 0, PowerTestEntry(100), PowerTestEntry(101)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(100), [](uint32_t a) { return memory::Load32(a + 8); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(101), [](uint32_t a, uint32_t f) {
      memory::Store32(a + 8, f);
    });
    memory::Store32(ai + 8, 0x40);
    memory::Store32(target + power_testing::kObjBehaviour, ai);
    // The slot numbers matter here, since the component calls through the object's table: slot 47
    // receives a point to turn towards, and slot 2 further down receives a finished heading.
    memory::Store32(objectTable + 4 * 47, PowerTestEntry(102));
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, float)>(PowerTestEntry(102), [this](uint32_t, uint32_t,
                                                                                              float x, float y, float) {
      turns.push_back({x, y});
    });
    memory::Store32(partTable + 4 * 10, PowerTestEntry(104));
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(104), [this](uint32_t p, uint32_t colour) {
      tints.push_back({p, colour});
    });
    memory::Store32(objectTable + 4 * 2, PowerTestEntry(103));
    Fake<Thiscall, void(uint32_t, int32_t)>(PowerTestEntry(103), [this](uint32_t, int32_t h) { headings.push_back(h); });
  }
  // Answers 1 when a component was attached and 0 when the hero already had one. A target of 0
  // gives the variant that dashes straight ahead.
  uint8_t Attach(uint32_t t, float bonus = 2.5f, int32_t strike = 720) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, int32_t, int32_t, float)>(0x99A5E, hero, t, 3, strike, bonus);
  }
  // Takes the newest entry, so it needs at least one attached component; on an empty list back()
  // is undefined.
  uint32_t Comp() { return Attached(hero).back(); }
  DashStrikeComponent& D(uint32_t at) { return memory::Ref<DashStrikeComponent>(at); }
  // The second argument is filled with a junk pattern because the update ignores it, yet a
  // thiscall callee still expects it on the stack.
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x999D3, at, 0xCCCCCCCC); }
  uint8_t Interrupts(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t)>(0x9584D, at); }
  // Overwrites the three button words and both stick axes together, so nothing from an earlier
  // case stays pressed.
  void Pad(uint32_t w12, uint32_t w16, uint32_t w20, float sx = 0.0f, float sy = 0.0f) {
    memory::Store32(pad + 12, w12);
    memory::Store32(pad + 16, w16);
    memory::Store32(pad + 20, w20);
    memory::StoreF32(pad + 24, sx);
    memory::StoreF32(pad + 28, sy);
  }

  uint32_t hero = 0, target = 0, ai = 0, pad = 0;
  std::vector<std::vector<uint32_t>> plays;
  float playBlend = 0.0f;
  std::vector<std::string> trails;
  std::vector<std::pair<float, float>> turns;
  std::vector<int32_t> headings;
};

TEST_F(DashStrikeTest, AttachOnceMarksTheTargetAndTheDestructorClearsIt) {
  ASSERT_EQ(Attach(target), 1);
  const uint32_t at = Comp();
  EXPECT_EQ(D(at).target, target);
  EXPECT_EQ(D(at).strikeTick, 720);
  EXPECT_EQ(D(at).bonus, 2.5f);
  EXPECT_EQ(D(at).sound, 0x1E3B91u);
  EXPECT_EQ(memory::Load32(ai + 8), 0x41u);
  // The refused attach passes another target and a bonus of 9, and the checks after it show that
  // the first component keeps its 2.5.
  EXPECT_EQ(Attach(0, 9.0f), 0);
  EXPECT_EQ(Attached(hero), std::vector<uint32_t>{at});
  EXPECT_EQ(D(at).bonus, 2.5f);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9B382, at, 1);
  EXPECT_EQ(memory::Load32(ai + 8), 0x40u);
  // The last handle released is the one at +16, so the target's handle is given back as well as
  // its AI flag.
  EXPECT_EQ(released.back(), at + 16);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
}

TEST_F(DashStrikeTest, TheBonusIsAddedAndZeroLeavesAmountsAlone) {
  const uint32_t record = Alloc(12);
  for (float bonus : {2.5f, 0.0f}) {
    // Emptying the list by hand skips the destructor. It is needed because a second attach is
    // refused while an entry is present.
    Attached(hero).clear();
    ASSERT_EQ(Attach(0, bonus), 1);
    memory::StoreF32(record + 8, 10.0f);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x95816, Comp(), record)), record);
    EXPECT_EQ(memory::LoadF32(record + 8), 10.0f + bonus);
  }
  Call<Thiscall, void(uint32_t)>(0x9582C, Comp());
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(tints[0].colour, 0x64323232u);
}

TEST_F(DashStrikeTest, WindUpPlaysThenGoesToPursuitOrDash) {
  // The pass with a target must come first: the final check expects three turns, one for each of
  // its three steps, and none from the pass without a target.
  for (uint32_t t : {target, 0u}) {
    Attached(hero).clear();
    trails.clear();
    state::GameTick = 700;
    ASSERT_EQ(Attach(t), 1);
    const uint32_t at = Comp();
    EXPECT_EQ(Step(at), 1);
    EXPECT_EQ(D(at).timer, 712);
    EXPECT_EQ(plays.back(), (std::vector<uint32_t>{0x1E3B80, 0x1E3B80, 1, 0x802}));
    EXPECT_EQ(playBlend, 0.5f);
    ASSERT_EQ(trails.size(), 4u);
    EXPECT_EQ(trails[0], "15 9 6 1000 " + std::to_string(0.25f) + " 64 15 15 185 " + std::to_string(1.0f) + " " +
                             std::to_string(1.0f));
    EXPECT_EQ(trails[3], "15 7 3 250 " + std::to_string(0.25f) + " 65 65 0 200 " + std::to_string(0.25f) + " " +
                             std::to_string(0.25f));
    // One tick short of the end at 712 the phase must hold; on 712 itself it changes and the timer
    // goes back to 0 for the next phase.
    state::GameTick = 711;
    Step(at);
    EXPECT_EQ(D(at).phase, 0);
    state::GameTick = 712;
    Step(at);
    EXPECT_EQ(D(at).timer, 0);
    EXPECT_EQ(D(at).phase, t ? 1 : 3);
    EXPECT_EQ(trails.size(), 8u);
  }
  EXPECT_EQ(turns.size(), 3u);  // only while a target is held
  EXPECT_EQ(turns[0], std::make_pair(4.0f, 6.0f));
}

TEST_F(DashStrikeTest, AStepThatDeletesTheComponentAnswersZero) {
  ASSERT_EQ(Attach(target), 1);
  uint32_t at = Comp();
  // A target that is gone ends the pursuit from inside its step.
  D(at).phase = 1;
  // This state bit makes the target count as gone, so the pursuit deletes the component while the
  // update is still running. The update must then answer 0 without reading the component again.
  memory::Store32(target + power_testing::kObjStateLow, 0x800000);
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  memory::Store32(target + power_testing::kObjStateLow, 0);

  // Recovery: ends on the tick equal to the strike animation's end, not after it.
  ASSERT_EQ(Attach(target), 1);
  at = Comp();
  D(at).phase = 2;
  // With the end at 702, the step at 700 survives and the one at 702 deletes.
  D(at).strikeTick = 702;
  Pad(0, 0, 0);
  EXPECT_EQ(Step(at), 1);
  state::GameTick = 702;
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed.back(), at);

  // A phase outside 0..3.
  ASSERT_EQ(Attach(0), 1);
  at = Comp();
  D(at).phase = 4;
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed.back(), at);
}

TEST_F(DashStrikeTest, InputCutsEachPhaseByItsOwnRule) {
  ASSERT_EQ(Attach(target), 1);
  const uint32_t at = Comp();
  struct Case {
    int32_t phase;
    uint32_t w12, w16, w20;
    float sx;
    uint8_t expected;
  };
  // Player 1: modifier 0x200, buttons 0 and 1: 0x2 and 0x8, button 2: 0x20.
  const Case cases[] = {
      {0, 1, 1, 1, 1.0f, 0}, {1, 0, 0, 0, 0.75f, 1}, {1, 0, 0, 0x200, 0.0f, 0}, {1, 0, 0x200, 0, 0.0f, 1},
      {1, 0, 0xA, 0, 0.0f, 0}, {1, 0, 0xB, 0, 0.0f, 1}, {2, 0, 0, 0, 0.75f, 0}, {2, 0, 0, 4, 0.0f, 1},
      {3, 0x20, 0, 0, 0.0f, 1}, {3, 0x1F, 0xF, 0xF, 0.0f, 0}, {3, 0, 0, 0, 0.75f, 1}, {5, 0, 0, 0, 0.0f, 1},
  };
  // Phase 0 ignores even a full stick. In phase 1 the modifier cuts from the word at +16 but not
  // from +20, and buttons 0 and 1 (0xA) are ignored while one extra bit (0xB) cuts. Phase 2
  // ignores the stick, phase 3 takes the stick or button 2, and an unknown phase answers 1 with
  // nothing pressed.
  for (const Case& k : cases) {
    D(at).phase = k.phase;
    Pad(k.w12, k.w16, k.w20, k.sx, 0.0f);
    EXPECT_EQ(Interrupts(at), k.expected) << k.phase << " " << k.w12 << " " << k.w16 << " " << k.w20 << " " << k.sx;
  }
}

// Adds what a dash needs to travel: vector helpers, an area query, an overlap test and a move call
// that really shifts the hero, so each step starts where the last one ended.
class DashMoveTest : public DashStrikeTest {
 protected:
  void SetUp() override {
    DashStrikeTest::SetUp();
    PlantF32(0x1B4A54, 5.0f);
    PlantF32(0x1B4948, 4.0f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 3.0f);
    PlantF32(0x1BD8D8, 1.0f);
    PlantF32(0x1B7F50, 6.0f);
    // These two convert angles: one is a full turn in radians, and the other is 65536 divided by
    // it, which maps radians to 16-bit headings. Half a turn gives about 32768.
    PlantF32(0x1B4984, 6.2831855f);
    PlantF32(0x1B7B44, 10430.378f);
    PlantString(0x1BDC30, "Gate");
    // Normalises in place and also copies the result to the output. A zero vector would divide by
    // zero, so the positions in these tests keep hero and target apart.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / l, d.y / l, d.z / l};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
    // Leaves z out, so distances measured through this call are horizontal.
    Fake<Thiscall, float(uint32_t)>(0x49D83, [](uint32_t v) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      return std::sqrt(d.x * d.x + d.y * d.y);
    });
    // These answer as cosine and sine do for headings 0 and 0x8000, so tests that move by heading
    // must keep to those two values.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return (a & 0xFFFF) == 0x8000 ? -1.0 : 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
    // Fills the caller's array from nearby and ends it with a zero word, which takes one word more
    // than the returned count. The box must be 10 units wide in x.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float, float, float x1, float, float, uint32_t out, int32_t cap) {
          EXPECT_EQ(cap, 32);
          EXPECT_EQ(x1 - x0, 10.0f);
          uint32_t n = 0;
          for (uint32_t o : nearby) memory::Store32(out + 4 * n++, o);
          memory::Store32(out + 4 * n, 0);
          return n;
        });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    // Compares names without regard to case, which is why a blocker called GATE matches the
    // planted Gate.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      return int32_t(strcasecmp(memory::ReadGuestCString(a, 64).c_str(), memory::ReadGuestCString(b, 64).c_str()));
    });
    // Reports a hit only while hitsLeft is positive, then writes the push (0.5, -0.25) in x and y.
    // Limiting the hits lets a test place a collision on the first step and leave the rest of the
    // path free.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x59A95, [this](uint32_t, uint32_t b, uint32_t o) {
      overlapTests.push_back(b);
      if (hitsLeft <= 0) return 0u;
      --hitsLeft;
      memory::StoreF32(o, 0.5f);
      memory::StoreF32(o + 4, -0.25f);
      return 1u;
    });
    // Records the vector, whether the third argument is the hero, and the flag; dash steps show 1
    // and 1 there, push-outs 0 and 0. The vector arrives scaled by 4, so the position moves by a
    // quarter of it: a vector of 4 moves the hero 1 unit.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t other, uint32_t flag, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(o, hero);  // the dash and the push-out both move the hero
          EXPECT_EQ(contact | quiet, 0u);
          const Vec3f v = memory::Ref<Vec3f>(d);
          moves.push_back({v.x, v.y, v.z, float(other == hero), float(flag)});
          Vec3f& p = memory::Ref<Vec3f>(o + power_testing::kObjPosition);
          p = {p.x + v.x / 4.0f, p.y + v.y / 4.0f, p.z + v.z / 4.0f};
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      soundTicks.push_back(int32_t(state::GameTick));
      EXPECT_EQ(item, 0x1E3B91u);
      return 1;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x28FDC, [this](uint32_t def, uint32_t, uint32_t a,
                                                                           uint32_t b) {
      EXPECT_EQ(def, 0x44BCB0u);
      afterImages.push_back({memory::Ref<Vec3f>(a).x, memory::Ref<Vec3f>(b).x});
    });
    memory::Ref<Vec3f>(hero + power_testing::kObjPosition) = {0.0f, 0.0f, 0.0f};
    memory::StoreF32(hero + power_testing::kObjRadius, 1.0f);
    memory::StoreF32(target + power_testing::kObjRadius, 1.0f);
    memory::Ref<Vec3f>(target + power_testing::kObjPosition) = {10.0f, 0.0f, 0.0f};
    Pad(0, 0, 0);
  }
  // Blocking takes both the state bit 0x200 and the matching name at +44, so this helper sets the
  // two together.
  uint32_t Blocker(const char* name) {
    const uint32_t o = MakeObject();
    memory::Store32(o + power_testing::kObjStateHigh, 0x200);
    memory::Store32(o + 44, AllocString(name));
    return o;
  }
  std::vector<uint32_t> nearby, overlapTests;
  std::vector<std::vector<float>> moves;
  std::vector<int32_t> soundTicks;
  std::vector<std::pair<float, float>> afterImages;
  int pops = 0, hitsLeft = 0;
};

TEST_F(DashMoveTest, PursuitDashesToTheStandPointWithTheSoundAtMostEveryTwentyOneTicks) {
  ASSERT_EQ(Attach(target, 2.5f, 800), 1);
  const uint32_t at = Comp();
  D(at).phase = 1;
  EXPECT_EQ(Step(at), 1);
  // The target stands at 10 and the hero stops one radius short, at 9. With a radius of 1 that
  // makes nine steps, each adding one after-image and four trails, hence 9 and 36 below.
  ASSERT_EQ(moves.size(), 9u);  // 9 units to (9, 0, 0), one radius a step
  EXPECT_EQ(moves[0], (std::vector<float>{4.0f, 0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(memory::Ref<Vec3f>(hero + power_testing::kObjPosition).x, 9.0f);
  EXPECT_EQ(soundTicks, std::vector<int32_t>{700});
  EXPECT_EQ(afterImages.size(), 9u);
  EXPECT_EQ(afterImages[0], std::make_pair(0.0f, 9.0f));
  EXPECT_EQ(trails.size(), 36u);
  EXPECT_EQ(pops, 1);
  // The hero goes back to the origin before each step so that there is a dash to make again. The
  // sound last played at 700, so 720 is still too early and 721 is the first tick that plays it.
  for (int32_t tick : {710, 720, 721}) {
    state::GameTick = tick;
    memory::Ref<Vec3f>(hero + power_testing::kObjPosition) = {0.0f, 0.0f, 0.0f};
    Step(at);
  }
  EXPECT_EQ(soundTicks, (std::vector<int32_t>{700, 721}));
  // The strike tick plays the strike and moves on to the recovery.
  state::GameTick = 800;
  PlantU32(0x1E39AC, 0x1E3BA0);
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(D(at).phase, 2);
  // The field changes meaning here: it held the strike at 800, and now holds the end of the strike
  // animation, 800 + 12, which the recovery waits for.
  EXPECT_EQ(D(at).strikeTick, 812);
  EXPECT_EQ(plays.back(), (std::vector<uint32_t>{0x1E3BA0, 0x1E3BA0, 1, 0x802}));
}

TEST_F(DashMoveTest, ACloseTargetFacingAwayGetsOnlyTheStepBehindAndTheTurn) {
  // At 1.5 units the target is near enough that no dash is made, so neither the sound nor a series
  // of steps is expected.
  memory::Ref<Vec3f>(target + power_testing::kObjPosition) = {1.5f, 0.0f, 0.0f};
  // This heading makes the cosine -1, which puts the point behind the target at x = 1.5 + 1 = 2.5.
  // Scaled by 4, that is the 10 expected in the single move.
  memory::Store32(target + power_testing::kObjHeading, 0x8000);
  ASSERT_EQ(Attach(target, 2.5f, 800), 1);
  const uint32_t at = Comp();
  D(at).phase = 1;
  EXPECT_EQ(Step(at), 1);
  EXPECT_TRUE(soundTicks.empty());
  ASSERT_EQ(moves.size(), 1u);  // behind: (1.5, 0, 0) + (1, 0, 0) x 1
  EXPECT_EQ(moves[0], (std::vector<float>{10.0f, 0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(trails.size(), 4u);
  ASSERT_EQ(headings.size(), 1u);
  EXPECT_EQ(headings[0], 32767);  // a half turn from (2.5, 0, 0) back to the target, truncated
}

TEST_F(DashMoveTest, TheBlockerPushesThePursuitOutButStopsTheForwardDash) {
  const uint32_t other = MakeObject(), gate = Blocker("GATE");
  memory::Store32(other + 44, AllocString("Gate"));  // the name alone does not block
  nearby = {other, gate};
  ASSERT_EQ(Attach(target, 2.5f, 800), 1);
  uint32_t at = Comp();
  D(at).phase = 1;
  hitsLeft = 1;
  Step(at);
  // Nine tests, one for each step, show that the pursuit goes on after the push, and that the
  // object with only the name is never tested.
  EXPECT_EQ(overlapTests, std::vector<uint32_t>(9, gate));
  ASSERT_EQ(moves.size(), 10u);
  // The push (0.5, -0.25) scaled by 4, made straight after the first dash step.
  EXPECT_EQ(moves[1], (std::vector<float>{2.0f, -1.0f, 0.0f, 0.0f, 0.0f}));

  Attached(hero).clear();
  moves.clear();
  soundTicks.clear();
  afterImages.clear();
  memory::Ref<Vec3f>(hero + power_testing::kObjPosition) = {0.0f, 0.0f, 0.0f};
  ASSERT_EQ(Attach(0, 0.0f, 0), 1);
  at = Comp();
  D(at).phase = 3;
  hitsLeft = 1;
  EXPECT_EQ(Step(at), 1);
  ASSERT_EQ(moves.size(), 2u);  // one step, then the push, and the dash is over
  EXPECT_EQ(D(at).dashAim.x, 6.0f);
  // A timer of -1 marks the dash as finished while the phase stays 3. The next update sees it,
  // starts the end animation and replaces it with 700 + 12; the component is deleted when that
  // tick comes.
  EXPECT_EQ(D(at).timer, -1);
  EXPECT_EQ(soundTicks, std::vector<int32_t>{700});
  // Next update: the end animation and the after-image over the dash.
  PlantU32(0x1E39B4, 0x1E3BB0);
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(D(at).timer, 712);
  EXPECT_EQ(playBlend, 0.0f);
  ASSERT_EQ(afterImages.size(), 1u);
  EXPECT_EQ(afterImages[0].first, 0.0f);
  state::GameTick = 712;
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed.back(), at);
}

TEST_F(DashStrikeTest, FaceTargetTurnsTheHeroTowardsIt) {
  PlantF32(0x1B4984, 6.2831855f);
  PlantF32(0x1B7B44, 10430.378f);
  ASSERT_EQ(Attach(target), 1);
  Call<Thiscall, void(uint32_t)>(0x9593B, Comp());  // (3, 4, 0): acos 0.6
  // The x part is still 0.6 after normalising, so the arc cosine alone gives the same angle as
  // before; the negative y must select the other side of the circle.
  memory::Ref<Vec3f>(target + power_testing::kObjPosition) = {4.0f, -2.0f, 3.0f};  // (3, -4, 0)
  Call<Thiscall, void(uint32_t)>(0x9593B, Comp());
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_NEAR(headings[0], 9672, 2);
  // The casts compare headings modulo 65536, so 55864 and -9672 count as the same direction.
  EXPECT_NEAR(int16_t(headings[1]), int16_t(65536 - 9672), 2);
}

}  // namespace
}  // namespace powers
