/*
 * Calls the bomb's registered entry points on a block of guest memory and compares an ordered log
 * of the outgoing calls, plus the packed state word, with what each step should produce. The
 * functions the bomb calls are mostly faked: a fake logs its arguments and hands back an answer
 * the test has set. The flight fixture builds on the update fixture and the armed one on the
 * flight fixture, each adding the fakes its step needs, while construction, destruction and
 * drawing use a separate fixture. Since the log is compared whole, an extra, lost or reordered
 * call fails a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/characters/timed_bomb.h"
#include "title/core/object_system.h"

namespace characters::characters_testing {
namespace {

// The bomb here is a bare 656-byte block with only a table pointer; the constructor does not run,
// so each test writes the state word and members its step reads.
class TimedBombTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    bomb = Alloc(656);
    list = MakeObject({});
    // The step record holds the object, a float rate and five more words. Those five are combined
    // with OR, so the single 0 in the expected log proves all of them zero.
    SetSlot(list, 7, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t r) {
      Log("list step " + Hex(memory::Load32(r)) + " " + std::to_string(memory::LoadF32(r + 4)) + " " +
          Hex(memory::Load32(r + 8) | memory::Load32(r + 12) | memory::Load32(r + 16) | memory::Load32(r + 20) |
              memory::Load32(r + 24)));
    }));
    // A table of 48 slots in which only slot 41 is filled here; the update reaches the list
    // through it. Other slots are added by the tests that need them.
    table = Alloc(4 * 48);
    memory::Store32(table + 4 * 41, Returns(list));
    memory::Store32(bomb, table);
    // The part is logged as an offset from the bomb, so BC in the expected log is 188: the model
    // member at 180 plus 8.
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t part, uint32_t r, float rate) {
      Log("advance " + Hex(part - bomb) + " " + Hex(memory::Load32(r)) + " " + std::to_string(rate));
    });
    // The lookup has to come before the fake on the next line, or armedStep would hold the fake
    // and the armed fixture could not put the real step back.
    armedStep = dispatch::FindFunction(kTimedBombArmedStepAt);
    Fake<Thiscall, void(uint32_t)>(kTimedBombArmedStepAt, [this](uint32_t o) { Log("armed " + Hex(o)); });
  }
  // A reference into guest memory, so a test both presets the word and reads back what the step
  // left through it.
  uint32_t& State() { return memory::Ref<TimedBomb>(bomb).bombState; }
  void Update() { Call<Thiscall, void(uint32_t)>(kTimedBombUpdateFrameAt, bomb); }
  bool BlinkOn() { return (State() & kBombBlinkOn) != 0; }

  uint32_t bomb = 0, list = 0, table = 0;
  HostFunction armedStep = nullptr;
};

// Phase 2 must reach the armed step and phase 3 must reach none, while the list and model are
// advanced first in both cases.
TEST_F(TimedBombTest, AnUpdateBlinksStepsTheListAndTheModelThenRunsItsPhase) {
  const struct { uint32_t phase; std::string step; } cases[] = {{2, "armed"}, {3, ""}};
  for (const auto& k : cases) {
    calls.clear();
    // 0x1EF00000 is 30 in the period field (30 << 24) plus 30 in the frames field (30 << 19), so
    // this one update is far from a toggle. The three bits from 29 up are set to show that the
    // repacking keeps them.
    State() = 0xE0000000u | 0x1EF00000u | k.phase;
    Update();
    std::vector<std::string> want{"list step " + Hex(bomb) + " 1.000000 0", "advance BC " + Hex(bomb) + " 1.000000"};
    if (!k.step.empty()) want.push_back(k.step + " " + Hex(bomb));
    EXPECT_EQ(calls, want) << k.phase;
    // The bits above the period stay.
    EXPECT_EQ(State() >> 29, 7u);
  }
}

// The first interval comes from the frames field and the second from the period before any decay.
// Both start at 30, so the shrinking shows only from the third interval on.
TEST_F(TimedBombTest, TheBlinkIntervalsRunThirtyThirtyThenShrinkByTheDecay) {
  State() = 0x1EF00000u | 3;  // the constructor's value, an unused phase
  std::vector<int> intervals;
  int since = 0;
  bool on = BlinkOn();
  // The eight expected intervals add up to 146 updates, so the limit of 200 leaves room for them
  // and still ends the loop if the light stops toggling.
  for (int i = 0; i < 200 && intervals.size() < 8; ++i) {
    Update();
    ++since;
    if (BlinkOn() != on) {
      on = BlinkOn();
      intervals.push_back(since);
      since = 0;
    }
  }
  // 30, 30, then each interval the period computed at the toggle before: 30 x 0.8 = 24,
  // 24 x 0.8 = 19 (truncated), 15, 12, 9, 7.
  EXPECT_EQ(intervals, (std::vector<int>{30, 30, 24, 19, 15, 12, 9, 7}));
}

// Once the period has decayed to 0 there are no frames to count down. Taking one from 0 would wrap
// the 5-bit field to 31 and hold the light for that long, so a toggle is required on every one of
// the five updates.
TEST_F(TimedBombTest, APeriodOfZeroTogglesEveryUpdate) {
  State() = (1u << kBombBlinkFramesShift) | 3;  // one frame left, period 0
  bool on = BlinkOn();
  for (int i = 0; i < 5; ++i) {
    Update();
    EXPECT_NE(BlinkOn(), on) << i;
    on = BlinkOn();
  }
}

// A countdown of 2 only drops to 1 and the phase stays 1; the next step takes it to 0, which
// changes the phase to 2 and loads 180 in the same call.
TEST_F(TimedBombTest, TheLandedStepArmsForOneHundredEightyUpdates) {
  State() = 0xF0000000u | 0x1EF00000u | (2u << kBombCountdownShift) | 1;
  Call<Thiscall, void(uint32_t)>(kTimedBombLandedStepAt, bomb);
  EXPECT_EQ(State(), 0xF0000000u | 0x1EF00000u | (1u << kBombCountdownShift) | 1);
  Call<Thiscall, void(uint32_t)>(kTimedBombLandedStepAt, bomb);
  // 0x2D2 is 722, which is 180 << 2 plus phase 2. The blink fields and top bits come through
  // unchanged.
  EXPECT_EQ(State(), 0xF0000000u | 0x1EF00000u | 0x2D2u);
  // Through the update: phase 1 lands in one step from a countdown of 1.
  State() = 0x1EF00000u | (1u << kBombCountdownShift) | 1;
  Update();
  // The mask keeps the low 18 bits, phase and countdown, because the update has also counted down
  // a blink frame in the bits above them.
  EXPECT_EQ(State() & 0x3FFFF, 0x2D2u);
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Adds a moving bomb and fakes for the move, the animation, damage, the effect and retirement. A
// test chooses the outcome of the move through `contact` and `hitObject`.
class TimedBombFlightTest : public TimedBombTest {
 protected:
  void SetUp() override {
    TimedBombTest::SetUp();
    auto& m = memory::Ref<TimedBomb>(bomb).motion;
    m.vector = {1.0f, 2.0f, 3.0f};
    // The fall is added to z before the move, so a vector of (1, 2, 3) reaches the move as (1, 2,
    // 2.5).
    m.fall = -0.5f;
    memory::Ref<TimedBomb>(bomb).base.position = {10.0f, 20.0f, 30.0f};
    target = Alloc(96);
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t out, uint32_t quiet) {
          // A copy is taken because the fake changes x in place further down, and the log must
          // show the vector as it was passed in.
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Log("move " + Hex(o) + " " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " + Hex(ignore) + " " + Hex(narrow) + " " + Hex(quiet));
          // The caller must clear the hit word first; otherwise an old value could be taken for an
          // object hit by this move.
          EXPECT_EQ(memory::Load32(out), 0u);
          memory::Store32(out, hitObject);
          memory::Ref<math::Vec3f>(d).x = 7.0f;  // the move cuts the vector
          return contact;
        });
    // The returned 0x4321 shows up again in the play log, which ties the item looked up to the
    // animation started.
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t l) {
      Log("item " + memory::ReadGuestCString(p, 32) + " " + memory::ReadGuestCString(i, 32) + " " + std::to_string(l));
      return 0x4321u;
    });
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t pl, uint32_t i, float b, uint32_t f) {
      Log("play " + Hex(pl - bomb) + " " + Hex(i) + " " + std::to_string(b) + " " + Hex(f));
      return 0u;
    });
    // The low and high amounts are logged separately, so a test can require the same value for
    // both. The unnamed argument is not checked.
    Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + Hex(k));
          return 0u;
        });
    Fake<guest::Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t cc, float v) {
          Log("burst " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + std::to_string(s) +
              " " + Hex(a | b | cc) + " " + std::to_string(v));
        });
    // Retiring only logs, so the bomb's memory stays readable and its state can be checked after
    // it has ended.
    Fake<guest::Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  }
  void Fly() { Call<Thiscall, void(uint32_t)>(kTimedBombFlyStepAt, bomb); }
  uint32_t target = 0, hitObject = 0, contact = 0;
};

// Contact 6 has bits 4 and 2 set and an object was hit, yet the bomb lands without damage: while
// it flies, bit 4 takes precedence over bit 2.
TEST_F(TimedBombFlightTest, AFloorContactLandsTheBombWithACountdownOfOne) {
  State() = 0xE0000000u | 0x1EF00000u;
  contact = 4 | 2;
  hitObject = target;
  Fly();
  const std::string b = Hex(bomb);
  EXPECT_EQ(calls, (std::vector<std::string>{"move " + b + " 1.000000 2.000000 2.500000 " + b + " 0 0", "item bomb bomb_land 1",
                                             "play " + Hex(180 + 8 + members::kAnimatedPartPlayer) + " 4321 " +
                                                 std::to_string(kBombLandingBlend()) + " 806"}));
  // 5 is a countdown of 1 in the field at bit 2 plus phase 1, so the very next landed step arms
  // the bomb.
  EXPECT_EQ(State(), 0xE0000000u | 0x1EF00000u | 5u);
  // The vector goes back as the move left it.
  const math::Vec3f v = memory::Ref<TimedBomb>(bomb).motion.vector;
  // 7 is the x the faked move wrote, and z keeps the fall already added. The next step therefore
  // starts from the cut vector and not from the original one.
  EXPECT_EQ(v.x, 7.0f);
  EXPECT_EQ(v.z, 2.5f);
}

// Bits 1 and 2 end the flight. Damage is dealt in the cases with bit 2 and an object, while
// contacts 0 and 8 do nothing even though an object is reported.
TEST_F(TimedBombFlightTest, AWallHitDamagesNothingButSpawnsTheEffect) {
  const struct { uint32_t contact, hit; bool damages, ends; } cases[] = {
      {1, 0, false, true}, {2, 1, true, true}, {3, 1, true, true}, {0, 1, false, false}, {8, 1, false, false}};
  for (const auto& k : cases) {
    calls.clear();
    State() = 0x1EF00000u;
    // The vector is set again for each case because the previous pass left it as (7, 2, 2.5).
    memory::Ref<TimedBomb>(bomb).motion.vector = {1.0f, 2.0f, 3.0f};
    contact = k.contact;
    hitObject = k.hit ? target : 0;
    Fly();
    std::vector<std::string> want{"move " + Hex(bomb) + " 1.000000 2.000000 2.500000 " + Hex(bomb) + " 0 0"};
    if (k.damages)
      want.push_back("damage " + Hex(target) + " " + Hex(bomb) + " " + std::to_string(kBombDamage()) + " " +
                     std::to_string(kBombDamage()) + " 8000000");
    if (k.ends) {
      // In flight the damage comes before the effect and retirement comes last; the armed step's
      // contact explosion shows the effect first.
      want.push_back("burst 10.000000 20.000000 30.000000 " + std::to_string(kBombEffectSize()) + " 0 0.000000");
      want.push_back("retire " + Hex(bomb));
    }
    EXPECT_EQ(calls, want) << k.contact;
    // Ending the flight leaves phase and countdown alone; the retirement call is what finishes the
    // bomb.
    EXPECT_EQ(State(), 0x1EF00000u);
  }
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// An armed bomb with an attachment member whose thrown and held answers the case sets, and the
// blast's query, damage and retirement faked.
class TimedBombArmedTest : public TimedBombFlightTest {
 protected:
  void SetUp() override {
    TimedBombFlightTest::SetUp();
    // The base fixture replaced the armed step with a logging fake, so the saved function is put
    // back before the tests here call it.
    InstallRaw(kTimedBombArmedStepAt, armedStep);
    const uint32_t carry = bomb + offsetof(TimedBomb, carry);
    // Eight empty slots place the two questions at slots 8 and 9 of the carry member's table. Both
    // must be asked with the carry member's address, not the bomb's.
    memory::Store32(carry, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0,
                                       Stub<Thiscall, uint8_t(uint32_t)>([this, carry](uint32_t d) {
                                         EXPECT_EQ(d, carry);
                                         Log("thrown?");
                                         // Answers are taken from the front, and an empty queue
                                         // answers no. {0, 1} thus says not thrown at the first
                                         // question and thrown at the second within one step.
                                         const uint8_t v = thrown.empty() ? 0 : thrown.front();
                                         if (!thrown.empty()) thrown.erase(thrown.begin());
                                         return v;
                                       }),
                                       Stub<Thiscall, uint8_t(uint32_t)>([this, carry](uint32_t d) {
                                         EXPECT_EQ(d, carry);
                                         Log("held?");
                                         return held;
                                       })}));
    // The 16-bit answer is the heading that must reach the blast query, seen as 1234 in the
    // expected cast.
    SetSlot(bomb, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t me) {
              EXPECT_EQ(me, bomb);
              return uint16_t(0x1234);
            }));
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("pop"); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t,
                     uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t h, float r, float w, uint32_t lo, uint32_t hi, uint32_t list,
                        uint32_t filter, float corridor, uint32_t sorted, uint32_t front, uint32_t keep) {
          Log("cast " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " + Hex(h) + " " +
              std::to_string(r) + " " + std::to_string(w) + " " + Hex(lo) + " " + Hex(hi) + " " + Hex(filter) + " " +
              std::to_string(corridor) + " " + Hex(sorted | front | keep));
          // The query must be given an empty list; the fake then fills it with the objects the
          // test chose.
          EXPECT_EQ(memory::Load32(list), 0u);
          // Each new object ends up ahead of those already listed, so {a, b} is damaged as b and
          // then a.
          for (uint32_t o : found) Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x52900, list, 0, o);
          head = list;
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t list) {
      EXPECT_EQ(list, head);
      // Logs 1 when the list still has entries at release, which shows that it was not emptied
      // beforehand.
      Log("release " + std::to_string(memory::Load32(list) != 0));
      return 0u;
    });
  }
  void Armed() { Call<Thiscall, void(uint32_t)>(kTimedBombArmedStepAt, bomb); }
  std::string Damage(uint32_t o) {
    return "damage " + Hex(o) + " " + Hex(bomb) + " " + std::to_string(kBombDamage()) + " " +
           std::to_string(kBombDamage()) + " 8000000";
  }
  std::string Burst() { return "burst 10.000000 20.000000 30.000000 " + std::to_string(kBombEffectSize()) + " 0 0.000000"; }

  std::vector<uint8_t> thrown;
  uint8_t held = 0;
  std::vector<uint32_t> found;
  uint32_t head = 0;
};

// A countdown of 2 stays put while held or thrown, drops to 1 on a free update, and explodes
// within the step that takes it to 0.
TEST_F(TimedBombArmedTest, TheCountdownWaitsWhileHeldAndExplodesOverTheBlastRadiusAtZero) {
  const uint32_t a = Alloc(96), b = Alloc(96);
  found = {a, b};
  const uint32_t armed = 0xE0000000u | 0x1EF00000u | 2;
  // Held, or thrown when asked the second time: nothing moves.
  const struct { std::vector<uint8_t> thrown; uint8_t held; std::vector<std::string> asks; } waits[] = {
      {{0}, 1, {"thrown?", "held?"}}, {{0, 1}, 0, {"thrown?", "held?", "thrown?"}}};
  for (const auto& w : waits) {
    calls.clear();
    thrown = w.thrown;
    held = w.held;
    // The countdown is set to 2 before each wait, so the free step after the loop starts from a
    // known value.
    State() = armed | (2u << kBombCountdownShift);
    Armed();
    EXPECT_EQ(calls, w.asks);
    EXPECT_EQ(State(), armed | (2u << kBombCountdownShift));
  }
  held = 0;
  thrown.clear();
  calls.clear();
  Armed();
  EXPECT_EQ(State(), armed | (1u << kBombCountdownShift));
  EXPECT_EQ(calls, (std::vector<std::string>{"thrown?", "held?", "thrown?"}));
  calls.clear();
  Armed();
  // Countdown 0 with phase still 2: exploding does not move the bomb to another phase.
  EXPECT_EQ(State(), armed);
  const std::string bombHex = Hex(bomb);
  // The pushed mask surrounds only the query and is popped before any damage is dealt. The bomb
  // passes itself as the query's filter object, and the list is released last because the damage
  // loop walks it.
  EXPECT_EQ(calls, (std::vector<std::string>{"thrown?", "held?", "thrown?", Burst(), "push 800200 30",
                                             "cast 10.000000 20.000000 30.000000 1234 " +
                                                 std::to_string(kBombBlastRadius()) + " -1.000000 0 8 " + bombHex +
                                                 " 0.000000 0",
                                             "pop", Damage(b), Damage(a), "retire " + bombHex, "release 1"}));
}

// A single yes is enough: the held question and the second thrown question are skipped, and the
// step moves the bomb instead of counting. Contact 4, which would land a flying bomb, explodes
// this one, and no blast query is made.
TEST_F(TimedBombArmedTest, AThrownBombExplodesOnItsFirstContactDamagingOnlyWhatItHit) {
  const struct { uint32_t contact, hit; bool ends; } cases[] = {{0, 1, false}, {1, 0, true}, {2, 1, true}, {4, 1, true}};
  for (const auto& k : cases) {
    calls.clear();
    thrown = {1};
    // Each move leaves x at 7 and z lowered by the fall, so every case needs a fresh vector.
    memory::Ref<TimedBomb>(bomb).motion.vector = {1.0f, 2.0f, 3.0f};
    State() = 0x1EF00000u | 2 | (90u << kBombCountdownShift);
    contact = k.contact;
    hitObject = k.hit ? target : 0;
    Armed();
    std::vector<std::string> want{"thrown?", "move " + Hex(bomb) + " 1.000000 2.000000 2.500000 " + Hex(bomb) + " 0 0"};
    if (k.ends) {
      want.push_back(Burst());
      if (k.hit) want.push_back(Damage(target));
      want.push_back("retire " + Hex(bomb));
    }
    EXPECT_EQ(calls, want) << k.contact;
    // The countdown stands while it flies.
    EXPECT_EQ(State(), 0x1EF00000u | 2 | (90u << kBombCountdownShift));
  }
}

// Two separate reasons to ignore a contact: the name counts only in phase 0, and the direction
// counts only for an armed bomb that is thrown.
TEST_F(TimedBombArmedTest, ContactIsIgnoredWithThePassThroughNameInFlightAndBehindAThrow) {
  const uint32_t other = MakeObject({});
  // Mixed case on purpose: the match with "bomb_thrower" must not depend on letter case.
  Game(other).name = AllocString("BOMB_Thrower");
  Game(other).position = {11.0f, 20.0f, 30.0f};  // ahead of the bomb along x
  SetSlot(bomb, 1, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t self) { return self + 56; }));
  auto ignores = [&] { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kTimedBombIgnoresContactAt, bomb, other); };
  State() = 0x1EF00000u;
  EXPECT_EQ(ignores(), 1);
  Game(other).name = AllocString("crate");
  EXPECT_EQ(ignores(), 0);
  // The matching name is put back so that the zeros below prove it no longer counts once the bomb
  // has left phase 0.
  Game(other).name = AllocString("bomb_thrower");
  // The bomb is at x 10 and the other at x 11, an offset of (1, 0, 0). Its dot product with the
  // vector is -1, 1 and 0 in the first three rows, and only the negative one is ignored.
  const struct { uint32_t phase; uint8_t thrown; math::Vec3f v; uint8_t want; } cases[] = {
      {2, 1, {-1.0f, 0.0f, 0.0f}, 1},  // flying away from the other
      {2, 1, {1.0f, 5.0f, 0.0f}, 0},   // towards it
      {2, 1, {0.0f, 1.0f, 0.0f}, 0},   // square to it: not behind
      {2, 0, {-1.0f, 0.0f, 0.0f}, 0},  // not thrown
      {1, 1, {-1.0f, 0.0f, 0.0f}, 0},  // landed
  };
  for (const auto& k : cases) {
    State() = 0x1EF00000u | k.phase;
    // Assigning a new queue also drops an answer that an earlier case did not ask for.
    thrown = {k.thrown};
    memory::Ref<TimedBomb>(bomb).motion.vector = k.v;
    EXPECT_EQ(ignores(), k.want) << k.phase << " " << k.v.x << " " << k.v.y;
  }
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Replaces the base and member constructors and destructors with fakes that mostly log offsets
// from the bomb, so the log shows the layout as well as the order. No update or flight fakes are
// needed here.
class TimedBombBuildTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // Slot 1 of this table receives the owner. The carry constructor's fake installs the table, so
    // the owner can be set only after that member has been built.
    carryTable = MakeVtable({0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t d, uint32_t o) {
                               Log("carry owner " + Hex(d - self) + " " + Hex(o));
                             })});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("object " + Hex(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
              Hex(props));
          // A marker in the table word, so the later check proves that the constructor replaced
          // the base's table with its own.
          memory::Store32(s, 0x999);
          Game(s).name = name;
          Game(s).scaleDefault = 1.0f;
          // Nonzero starting masks show that bits are added and not assigned: 0x40 becomes
          // 0x80001040 and 0x2 becomes 0x12 in the expected log.
          Game(s).stateMaskLow = 0x40;
          Game(s).stateMaskHigh = 0x2;
          return s;
        });
    const struct { uint32_t at; const char* what; } members[] = {
        {0xD747A, "vitals"}, {0x1084DF, "part"}, {0x105890, "motion"}};
    for (const auto& m : members) {
      const std::string what = m.what;
      Fake<Thiscall, uint32_t(uint32_t)>(m.at, [this, what](uint32_t o) { Log(what + " " + Hex(o - self)); return o; });
    }
    Fake<Thiscall, uint32_t(uint32_t)>(0x105EDC, [this](uint32_t o) {
      Log("carry " + Hex(o - self));
      memory::Store32(o, carryTable);
      return o;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t o, uint32_t owner) {
      Log("model " + Hex(o - self) + " " + Hex(owner));
      return o;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t o, float v) { Log("word8 " + Hex(o) + " " + std::to_string(v)); });
    for (uint32_t at : {0xCDF6Fu, 0xCF6E2u, 0xCE281u}) {
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, at](uint32_t o, uint32_t n) { Log("read " + Hex(at) + " " + Hex(o) + " " + Hex(n)); });
    }
    // Answers 6 so that the expected write of 7 shows bit 0 being added while the other bits are
    // kept.
    Fake<Thiscall, uint8_t(uint32_t)>(0x1051F2, [this](uint32_t p) { Log("flag? " + Hex(p - self)); return uint8_t(6); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1051F6, [this](uint32_t p, uint32_t v) { Log("flag " + Hex(p - self) + " " + Hex(v)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t l) {
      Log("item " + memory::ReadGuestCString(p, 32) + " " + memory::ReadGuestCString(i, 32) + " " + std::to_string(l));
      return 0x4321u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t pl, uint32_t i, float b, uint32_t f) {
      Log("play " + Hex(pl - self) + " " + Hex(i) + " " + std::to_string(b) + " " + Hex(f));
      return 0u;
    });
    const struct { uint32_t at; const char* what; } gone[] = {
        {0x1039B8, "~motion"}, {0x105094, "~model"}, {0x105EFD, "~carry"}, {0x10513A, "~part"}};
    for (const auto& m : gone) {
      const std::string what = m.what;
      Fake<Thiscall, void(uint32_t)>(m.at, [this, what](uint32_t o) { Log(what + " " + Hex(o - self)); });
    }
    // Records which table is in place when the base teardown runs; by then it must be the bomb's
    // own.
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) {
      Log("~object " + std::string(memory::Load32(o) == TimedBombVtable() ? "own table" : "other"));
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("delete " + Hex(o)); });
    self = AllocFilled(656);
    // Filling with 0xAB exposes fields the constructor leaves alone: the top three bits of the
    // state word then read 101, which is the 0xA0000000 expected after the build.
    for (uint32_t i = 0; i < 656; ++i) memory::Store8(self + i, 0xAB);
    name = AllocString("timed_bomb");
  }
  TimedBomb& Bomb() { return memory::Ref<TimedBomb>(self); }
  uint32_t Build(uint32_t n) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        kTimedBombConstructAt, self, n, 1.0f, 2.0f, 3.0f, 0x4000u, 0x6060u);
  }
  uint32_t self = 0, name = 0, carryTable = 0;
};

// The log fixes the order: base, members by rising offset, then the setup calls. The offsets are
// hexadecimal, so 58 is the vitals at 88 and 270 the motion at 624.
TEST_F(TimedBombBuildTest, BuildsItsMembersInOrderThenArmsItsStateMaskLightAndIdleAnimation) {
  EXPECT_EQ(Build(name), self);
  const std::string s = Hex(self);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "object " + Hex(name) + " 1.000000 2.000000 3.000000 6060", "vitals 58", "part 78", "carry A8",
                       "model B4 " + s, "motion 270", "list10 " + s, "word8 " + s + " " + std::to_string(kBombRadius()),
                       "read CDF6F " + s + " " + Hex(name), "read CF6E2 " + s + " " + Hex(name),
                       "read CE281 " + s + " " + Hex(name), "carry owner A8 " + s, "mask " + s + " 80001040 12",
                       "flag? 78", "flag 78 7", "item bomb bomb_idle 1",
                       "play " + Hex(180 + 8 + members::kAnimatedPartPlayer) + " 4321 0.000000 806"}));
  EXPECT_EQ(memory::Load32(self), TimedBombVtable());
  // Flying, no countdown, light off, 30 and 30; the three bits above keep what was there.
  EXPECT_EQ(Bomb().bombState, 0xA0000000u | 0x1EF00000u);
  EXPECT_EQ(Bomb().base.scaleDefault, kBombSizeFactor());
  calls.clear();
  // With the empty-name constant the three reads by name must be skipped; the first build shows
  // all three being made for a real name.
  Build(core::kEmptyObjectName);
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("read", 0) == 0; }));
}

// Flag 2 alone must not free the block, and 3 must, so only bit 0 is tested. Members go in the
// reverse of their build order, with the base after them.
TEST_F(TimedBombBuildTest, TheDeletingDestructorTearsDownInReverseAndFreesOnlyWithBitZero) {
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    calls.clear();
    // A foreign table value goes in first, so "own table" in the log proves the destructor stored
    // its table again before the base teardown.
    memory::Store32(self, 0x999);
    // The address comes back even when the block has been deleted, so the return value says
    // nothing about whether it still exists.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kTimedBombDeletingDestructorAt, self, flags)), self);
    std::vector<std::string> want{"~motion 270", "~model B4", "~carry A8", "~part 78", "~object own table"};
    if (flags & 1) want.push_back("delete " + Hex(self));
    EXPECT_EQ(calls, want) << flags;
  }
}

// The light's point starts in model space, goes through the object's world matrix and ends up as a
// sprite. With the blink bit clear none of these calls is made, while the list and the model are
// still drawn.
TEST_F(TimedBombBuildTest, TheLightIsASpriteAtItsModelNodeCarriedIntoTheWorldWhileItIsOn) {
  const uint32_t list = MakeObject({});
  SetSlot(list, 6, Stub<Thiscall, void(uint32_t)>([this, list](uint32_t me) {
            EXPECT_EQ(me, list);
            Log("list draw");
          }));
  const uint32_t table = Alloc(4 * 48);
  memory::Store32(table + 4 * 41, Returns(list));
  memory::Store32(self, table);
  memory::Store32(self + offsetof(TimedBomb, renderPart), MakeVtable({0, Returns(0x7700)}));
  BombSpriteTexture = 0x5150;
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
      0x569E5, [this](uint32_t model, uint32_t pose, int32_t node, uint32_t out, uint32_t dir) {
        Log("node " + Hex(model) + " " + Hex(pose - self) + " " + std::to_string(node) + " " + Hex(dir));
        memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
      });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
    bool clear = true;
    // All twelve words of the matrix must be zero on entry, so nothing left on the stack can reach
    // the result if the callee does not write every word.
    for (uint32_t i = 0; i < 48; i += 4) clear = clear && memory::Load32(m + i) == 0;
    Log("world " + Hex(o) + (clear ? " clear" : " dirty"));
    // Turned a quarter about z and moved.
    const float rows[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 200, 300};
    // The last three floats are the translation. The point (1, 2, 3) becomes (100 - 2, 200 + 1,
    // 300 + 3) = (98, 201, 303); using the rotation transposed would give 102 and 199 for x and y
    // instead.
    for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, rows[i]);
  });
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [this](float x, float y, float z, float bias, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                      uint32_t tex, int32_t rot, int32_t fl) {
        Log("sprite " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
            std::to_string(bias) + " " + std::to_string(size) + " " + std::to_string(r) + " " + std::to_string(g) +
            " " + std::to_string(b) + " " + std::to_string(a) + " " + Hex(tex) + " " + std::to_string(rot | fl));
      });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t d, uint32_t sh) {
    Log("render " + Hex(o) + " " + Hex(m) + " " + Hex(d) + " " + Hex(sh));
  });
  const std::string s = Hex(self);
  for (bool on : {true, false}) {
    calls.clear();
    // An armed bomb in both passes, differing only in the blink bit, so the extra calls can come
    // from nothing else.
    Bomb().bombState = 0x1EF00002u | (on ? kBombBlinkOn : 0);
    Call<Thiscall, void(uint32_t)>(kTimedBombDrawAt, self);
    std::vector<std::string> want;
    if (on) {
      want = {"node 7700 " + Hex(180 + 8 + members::kAnimatedPartPlayer) + " " + std::to_string(kBombLightNode) + " 0",
              "world " + s + " clear",
              "sprite 98.000000 201.000000 303.000000 0.000000 " + std::to_string(kBombLightSize()) +
                  " 255 0 0 128 5150 0"};
    }
    // These two calls are expected in both passes, and after the sprite when the light is on.
    want.insert(want.end(), {"list draw", "render " + s + " 0 1 1"});
    EXPECT_EQ(calls, want) << on;
  }
}

}  // namespace
}  // namespace characters::characters_testing
