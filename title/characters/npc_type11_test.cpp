/*
 * Runs NpcType11's routines through their guest addresses against a fake object in guest memory
 * and checks both the fields they leave behind and the order of their calls. Title routines are
 * replaced by fakes that append a line to one shared log, so most expectations compare log lines.
 * A base fixture builds the NPC, its component list, seven stub states and two heroes; derived
 * fixtures add the fakes that one routine needs. A derived SetUp has to run its base's first,
 * because its fakes refer to those objects. Later fakes for the same address take the place of
 * earlier ones, which single tests use to change an answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "title/characters/grab_beam_component.h"
#include "title/characters/npc_type11.h"
#include "title/characters/npc_type11_calls.h"
#include "title/characters/test_characters.h"
#include "title/core/object_system.h"
#include "title/state/frame.h"

namespace characters::characters_testing {
namespace {

// Guest address of the first hero's pointer; the second lies 184 bytes further on, which is how
// SetUp plants both.
constexpr uint32_t kNpc11HeroWord = 0x44A88C;

// Holds the NPC with stubbed virtual slots. The stubs log their call and check that they were
// called on the right object, so a routine that mixes up owner and state fails at once.
class NpcType11Test : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    list = MakeObject({});
    // Slot 7 is the list's per-frame step. The record it receives starts with a pointer, and that
    // pointer is what gets logged.
    SetSlot(list, 7, Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this](uint32_t, uint32_t r) {
      Log("list step " + Hex(memory::Load32(r)));
      return uint8_t(0);
    }));
    // The same slot number as the hit notification that OnHit calls on the list.
    SetSlot(list, 8, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t self, uint32_t h) {
              EXPECT_EQ(self, list);
              Log("list hit " + Hex(h));
            }));
    // Slot 41 hands out the component list, so routines that ask the NPC for its components reach
    // the stubs above.
    npc = MakeObject({{41, Returns(list)}}, 1024);
    SetSlot(npc, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, npc);
              return heading;
            }));
    // Setting a heading is only logged. The value that slot 3 returns stays as the test set it, so
    // an expected heading after a turn is still the planted one.
    SetSlot(npc, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t self, int32_t h) {
              EXPECT_EQ(self, npc);
              Log("heading " + Hex(uint32_t(h)));
            }));
    // Starts in state 0 with 0xFF, no request waiting, and a table pointer into the NPC itself, as
    // the switch reads its states from guest memory.
    N().stateMachine = {0, 0xFF, 0, 0, uint32_t(npc + offsetof(NpcType11, stateTable))};
    N().pendingState = -1;
    N().moveState.owner = npc;
    N().attackMachine.owner = npc;
    // The handle has to be set up by the title's own routine before SetTarget can store an object
    // in it.
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, npc + offsetof(NpcType11, target));
    // Seven stand-alone states whose first three slots log as op 0, 1 and 2, that is Enter, Exit
    // and Update. The numbers in the expected logs below refer to these.
    for (uint32_t k = 0; k < 7; ++k) {
      states[k] = MakeObject({});
      for (uint32_t s = 0; s < 3; ++s)
        SetSlot(states[k], s, Stub<Thiscall, void(uint32_t)>([this, k, s](uint32_t self) {
                  EXPECT_EQ(self, states[k]);
                  Log("state " + std::to_string(k) + " op " + std::to_string(s));
                }));
      N().stateTable[k] = states[k];
    }
    for (uint32_t i = 0; i < 2; ++i) {
      // 2000 bytes are enough for the variant byte at 978 and the word at 1872 that some tests
      // write.
      heroes[i] = MakeObject({}, 2000);
      // This value lacks the 0x800000 bit, so both heroes begin as valid targets.
      Game(heroes[i]).stateMaskLow = 0x100000;
      memory::Store32(kNpc11HeroWord + 184 * i, heroes[i]);
    }
    // The object offset is logged relative to the NPC, which keeps the expected text independent
    // of where the NPC was allocated.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x108F31, [this](uint32_t m, uint32_t r, uint32_t g, uint32_t f) {
          EXPECT_EQ(m, npc + offsetof(NpcType11, model) + offsetof(members::AnimatedPartHolder, route));
          Log("route " + Hex(memory::Load32(r)) + " " + Hex(g - npc) + " " + std::to_string(f));
        });
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t p, uint32_t r, float rate) {
      Log("advance " + Hex(p - npc) + " " + Hex(memory::Load32(r)) + " " + std::to_string(rate));
    });
    Fake<Thiscall, void(uint32_t)>(dispatch::TitleEntry(24, 0x10), [this](uint32_t m) {
      auto& s = memory::Ref<Npc11StateSwitch>(m);
      Log("apply " + std::to_string(s.current) + " " + std::to_string(s.requested));
      // As the shared switch: Exit of the old state, Enter of the new one.
      if (s.requested != 0xFF && s.requested != s.current) {
        // The request is copied before Exit is called, since a state's Exit could change the
        // field.
        const uint8_t next = s.requested;
        Call<Thiscall, void(uint32_t)>(memory::Load32(memory::Load32(N().stateTable[s.current]) + 4),
                                       N().stateTable[s.current]);
        // The switch is reached afresh after the guest call, then updated in full before Enter, so
        // an Enter that looks at `previous` sees the state just left.
        auto& t = memory::Ref<Npc11StateSwitch>(m);
        t.previous = t.current;
        t.current = next;
        t.requested = 0xFF;
        Call<Thiscall, void(uint32_t)>(memory::Load32(memory::Load32(N().stateTable[next])), N().stateTable[next]);
        return;
      }
      // A request for the current state, or none at all, runs neither Exit nor Enter and is simply
      // dropped.
      s.requested = 0xFF;
    });
  }
  NpcType11& N() { return memory::Ref<NpcType11>(npc); }
  void SetTarget(uint32_t o) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, npc + offsetof(NpcType11, target), o); }
  // An empty handle reads as the null game object, so tests compare with that and not with 0.
  uint32_t TargetNow() { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, npc + offsetof(NpcType11, target)); }
  // Compares whole lines, so the expected text must include every logged argument.
  bool Logged(const std::string& s) {
    for (const auto& l : calls)
      if (l == s) return true;
    return false;
  }

  uint32_t npc = 0, list = 0;
  uint32_t states[7] = {};
  uint32_t heroes[2] = {};
  uint16_t heading = 0;
};

// Covers both sides of zero and exact multiples. For -15 and 8 the remainder of 15 is 7, and 8 - 7
// gives 1.
TEST_F(NpcType11Test, PositiveModuloFoldsNegativeValuesIntoRange) {
  const struct { int32_t a, b, want; } cases[] = {{-1, 8, 7}, {-8, 8, 0}, {0, 8, 0}, {9, 8, 1}, {8, 8, 0},
                                                   {-9, 8, 7}, {7, 8, 7}, {-15, 8, 1}, {16, 8, 0}};
  for (const auto& k : cases)
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kPositiveModuloAt, k.a, k.b)), k.want) << k.a << " " << k.b;
}

// One point for each octant, then the ties that fix which octant owns a border.
TEST_F(NpcType11Test, OctantsRunClockwiseRoundTheCentre) {
  const struct { float dx, dy; int32_t want; } cases[] = {
      {-1.0f, 5.0f, 0}, {1.0f, 5.0f, 1}, {5.0f, 1.0f, 2}, {5.0f, -1.0f, 3}, {1.0f, -5.0f, 4},
      {-1.0f, -5.0f, 5}, {-5.0f, -1.0f, 6}, {-5.0f, 1.0f, 7},
      // On a diagonal the steep side wins; on an axis the >= 0 side.
      {3.0f, 3.0f, 1}, {0.0f, 0.0f, 1}, {-3.0f, -3.0f, 5}, {0.0f, -2.0f, 4}, {-2.0f, 0.0f, 7}};
  for (const auto& k : cases) EXPECT_EQ(NpcType11Octant(k.dx, k.dy), k.want) << k.dx << " " << k.dy;
}

// Fakes the two goal setters and the distance, so the log shows whether the NPC was sent to an
// object or to a point, and in which order.
class NpcType11SteerTest : public NpcType11Test {
 protected:
  void SetUp() override {
    NpcType11Test::SetUp();
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x104668, [this](uint32_t g, uint32_t o) {
      Log("goal object " + Hex(g - npc) + " " + Hex(o));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x10468A, [this](uint32_t, uint32_t p) {
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      Log("goal point " + std::to_string(int(v.x)) + " " + std::to_string(int(v.y)) + " " + std::to_string(int(v.z)));
    });
    // Distances are planted, not derived from the positions, so a test can choose the nearer hero
    // without moving anyone.
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, npc);
      return distance[p];
    });
  }
  void Steer() { Call<Thiscall, void(uint32_t)>(kNpcType11SteerTowardsTargetAt, npc); }
  double distance[2] = {50.0, 60.0};
};

// The variant byte outranks distance, and hero 0 is asked first when both have it. Without it the
// smaller distance wins, and at 50 against 50 the choice falls on hero 1.
TEST_F(NpcType11SteerTest, ChoosesTheHeroInAlternativeModeOrTheNearerOneWithTiesToPlayerOne) {
  Game(npc).position = {200.0f, 0.0f, 0.0f};  // outside the zone: the goal stays the target
  struct Case { uint8_t alt0, alt1; double d0, d1; int want; };
  const Case cases[] = {{0, 0, 50.0, 60.0, 0}, {0, 0, 60.0, 50.0, 1}, {0, 0, 50.0, 50.0, 1},
                        {1, 0, 90.0, 10.0, 0}, {0, 1, 10.0, 90.0, 1}, {1, 1, 90.0, 10.0, 0}};
  for (const auto& k : cases) {
    // The cases share the NPC, so both bytes are written each time to remove what the case before
    // left.
    memory::Store8(heroes[0] + 978, k.alt0);
    memory::Store8(heroes[1] + 978, k.alt1);
    distance[0] = k.d0;
    distance[1] = k.d1;
    Steer();
    EXPECT_EQ(TargetNow(), heroes[k.want]);
  }
}

// The goal is set from the old target before the choice is made, which is why the old object
// appears in the log although the handle ends up empty. It is the sole call: no waypoint follows
// when no target is left.
TEST_F(NpcType11SteerTest, BothHeroesOutKeepsTheOldGoalObjectAndClearsTheTarget) {
  const uint32_t old = MakeObject({});
  SetTarget(old);
  Game(heroes[0]).stateMaskLow |= 0x800000;
  Game(heroes[1]).stateMaskLow |= 0x800000;
  Steer();
  EXPECT_EQ(TargetNow(), core::kNullGameObject);
  EXPECT_EQ(calls, (std::vector<std::string>{"goal object " + Hex(offsetof(NpcType11, moveGoal)) + " " + Hex(old)}));
}

// Each case places the NPC and one hero so that their octants, and the NPC's distance to a corner,
// select a different branch.
TEST_F(NpcType11SteerTest, WaypointChoiceAroundTheCentre) {
  // Centre (0, 100), zone 60 x 60, waypoints W1 (-40, 140), W2 (40, 140), W3 (40, 60),
  // W4 (-40, 60), radius 25 (squared distance).
  struct Case { math::Vec3f npc, hero; const char* want; };
  const Case cases[] = {
      // o = 2 (far from every waypoint), t = 6 = o + 4: its own octant's waypoint, W2.
      {{50.0f, 110.0f, 0}, {-50.0f, 90.0f, 0}, "goal point 40 140 0"},
      // o = 2 near W2 (40, 140)? no: near W3 (40, 60) is octant 3; use o = 1 near W2.
      // o = 1 (odd, s = -1) near W2, t = 5 = o + 4: o - 2s = octant 3, W3.
      {{38.0f, 139.0f, 0}, {-10.0f, 40.0f, 0}, "goal point 40 60 0"},
      // o = 2, t = 4 = o + 2s: waypoint of o + s = 3, W3.
      {{50.0f, 110.0f, 0}, {10.0f, 45.0f, 0}, "goal point 40 60 0"},
      // o = 2, t = 3 = o + s: no waypoint.
      {{50.0f, 110.0f, 0}, {50.0f, 95.0f, 0}, nullptr},
      // The zone's edge counts as inside: x = 60 exactly, o = 2, t = 6.
      {{60.0f, 110.0f, 0}, {-50.0f, 90.0f, 0}, "goal point 40 140 0"},
      // Just outside: no waypoint.
      {{60.5f, 110.0f, 0}, {-50.0f, 90.0f, 0}, nullptr},
  };
  for (const auto& k : cases) {
    calls.clear();
    Game(npc).position = k.npc;
    Game(heroes[0]).position = k.hero;
    // Hero 0 is made the nearer one, so the hero whose position the case sets becomes the target.
    distance[0] = 1.0;
    distance[1] = 2.0;
    Steer();
    // The waypoint has to be the last call, because a goal object set after it would replace the
    // point.
    const bool pointed = !calls.empty() && calls.back().rfind("goal point", 0) == 0;
    if (k.want == nullptr) {
      EXPECT_FALSE(pointed) << k.npc.x << " " << k.npc.y;
    } else {
      ASSERT_TRUE(pointed) << k.npc.x << " " << k.npc.y;
      EXPECT_EQ(calls.back(), k.want);
      // The object goal is cleared directly before the point is set; with both orders logged, a
      // swap of the two would show here.
      EXPECT_EQ(calls[calls.size() - 2], "goal object " + Hex(offsetof(NpcType11, moveGoal)) + " 0");
    }
  }
}

// Supplies planted health, a planted random number and a hit event built by hand, then records
// what OnHit does with them.
class NpcType11HitTest : public NpcType11Test {
 protected:
  void SetUp() override {
    NpcType11Test::SetUp();
    Fake<Thiscall, double(uint32_t)>(0xD7504, [this](uint32_t v) {
      EXPECT_EQ(v, npc + offsetof(NpcType11, vitals));
      return double(health);
    });
    // Writes back into the variable that the getter returns, so OnHit's second reading sees the
    // new health as it would in the game.
    Fake<Thiscall, void(uint32_t, float)>(0xD74F6, [this](uint32_t, float h) {
      Log("health " + std::to_string(h));
      health = h;
    });
    // Counts the draws as well as answering them, because a skipped or extra draw would shift the
    // random sequence for later callers.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      ++draws;
      return random;
    });
    // Turns the two animation names into two distinct items, so the play line tells which one was
    // picked.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, kNpc11BasePack);
      EXPECT_EQ(load, 1u);
      return item == kNpc11HitAnimationA ? 0xA1u : 0xB2u;
    });
    // The player is checked by its offset: 8 for the part in the holder and 4 for the player in
    // the part.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t p, uint32_t item, float a, float b, uint32_t f) {
          EXPECT_EQ(p, npc + offsetof(NpcType11, model) + 8 + 4);
          EXPECT_EQ(a, kNpc11HitBlendA());
          EXPECT_EQ(b, kNpc11HitBlendB());
          Log("play " + Hex(item) + " " + Hex(f));
          return 0u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x32FFB, [this](uint32_t o, uint32_t v, uint32_t t) {
      Log("loop " + Hex(o) + " " + std::to_string(v) + " " + Hex(t));
      return true;
    });
    Fake<Cdecl, bool(uint32_t, float, int32_t, uint32_t, int32_t, int32_t, int32_t)>(
        0x33278, [this](uint32_t o, float d, int32_t n, uint32_t s, int32_t b, int32_t g, int32_t r) {
          Log("segment " + Hex(o) + " " + std::to_string(d) + " " + std::to_string(n) + " " + std::to_string(s) + " " +
              std::to_string(b) + " " + std::to_string(g) + " " + std::to_string(r));
          return true;
        });
    Fake<Cdecl, uint32_t()>(dispatch::TitleEntry(24, 0x240), [this]() { return device; });
    // Attacker and device are different objects, so the beam bonus stays off unless a test stores
    // the device in the event.
    attacker = MakeObject({});
    device = MakeObject({});
    // The event is laid out by hand: the attacker's handle at 4, the amount at 8 and the flags at
    // 16. The handle is set up before an object goes into it.
    hit = Alloc(36);
    Call<Thiscall, uint32_t(uint32_t)>(0x13C80, hit + 4);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, hit + 4, attacker);
  }
  // Rewrites the amount on each call, which is needed because a beam hit changes it inside the
  // event.
  void Hit(float amount, uint32_t kind) {
    memory::StoreF32(hit + 8, amount);
    memory::Store32(hit + 16, kind);
    Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType11OnHitAt, npc, hit);
  }
  float health = 100.0f;
  int32_t random = 0x12340000 + 95;  // low 16 bits mod 100 = 95: above 90
  int draws = 0;
  uint32_t attacker = 0, device = 0, hit = 0;
};

// Checks the border of the death test: 30 - 30 is 0 and must kill. The upper mask half holds 0x40
// beforehand and must keep it when the two death bits are set in the lower half.
TEST_F(NpcType11HitTest, ExactlyZeroHealthKillsAndSetsTheDeathBits) {
  Game(npc).stateMaskHigh = 0x40;
  health = 30.0f;
  Hit(30.0f, 0);
  EXPECT_EQ(health, 0.0f);
  EXPECT_EQ(N().stateMachine.requested, 1);
  EXPECT_EQ(Game(npc).stateMaskLow, 0x800200u);
  EXPECT_EQ(Game(npc).stateMaskHigh, 0x40u);
}

// The counterpart just above the border: half a point of health left means no request and no mask
// change.
TEST_F(NpcType11HitTest, AHitLeavingHealthAboveZeroOnlyLowersIt) {
  health = 30.0f;
  Hit(29.5f, 0);
  EXPECT_EQ(health, 0.5f);
  EXPECT_EQ(N().stateMachine.requested, 0xFF);
  EXPECT_EQ(Game(npc).stateMaskLow, 0u);
}

// Kind 0x11 would trigger both the sound and the animation draw, so an empty log and a draw count
// of 0 prove that the return comes first.
TEST_F(NpcType11HitTest, ADeadNpcIgnoresEveryHit) {
  Game(npc).stateMaskLow = 0x800000;
  Hit(10.0f, 0x11);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(health, 100.0f);
  EXPECT_EQ(draws, 0);
}

// Pins the conditions one by one: 91 passes and 90 does not, kind 0x11 takes the first animation,
// and states other than 0 and 2 or a waiting request prevent even the draw.
TEST_F(NpcType11HitTest, HitAnimationsByKindStateAndDraw) {
  struct Case { uint8_t current, requested; uint32_t kind; int32_t low; int draws; const char* play; };
  const Case cases[] = {
      {0, 0xFF, 0x01, 95, 1, "play A1 800"}, {2, 0xFF, 0x10, 99, 1, "play B2 800"},
      {0, 0xFF, 0x11, 91, 1, "play A1 800"}, {0, 0xFF, 0x01, 90, 1, nullptr},
      {0, 0xFF, 0x04, 95, 1, nullptr},  // neither bit: no animation, yet one draw
      {3, 0xFF, 0x01, 95, 0, nullptr},  {0, 2, 0x01, 95, 0, nullptr}, {4, 0xFF, 0x01, 95, 0, nullptr}};
  for (const auto& k : cases) {
    calls.clear();
    draws = 0;
    // Set anew for every case, since a case may leave a state or request that would decide the
    // next one.
    N().stateMachine.current = k.current;
    N().stateMachine.requested = k.requested;
    // The upper half is non-zero on purpose: the routine masks it off, so only the low 16 bits
    // decide the draw.
    random = 0x7FFF0000 + k.low;
    Hit(1.0f, k.kind);
    EXPECT_EQ(draws, k.draws) << int(k.current) << " " << k.kind << " " << k.low;
    // When nothing should play, the search uses a text that is not in the log; the loop below then
    // makes sure that no other play line is there.
    EXPECT_EQ(Logged(k.play ? k.play : "x"), k.play != nullptr) << int(k.current) << " " << k.kind << " " << k.low;
    bool anyPlay = false;
    for (const auto& l : calls) anyPlay |= l.rfind("play", 0) == 0;
    EXPECT_EQ(anyPlay, k.play != nullptr);
  }
}

// Fixes the order of the first two calls: the sound is attached before the component list hears of
// the hit.
TEST_F(NpcType11HitTest, SoundBitAttachesALoopSoundAndTheListHearsTheHit) {
  Hit(1.0f, 0x10);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "loop " + Hex(npc) + " 120 " + Hex(attacker));
  EXPECT_EQ(calls[1], "list hit " + Hex(hit));
}

// Replaces the attacker by the device. The event must carry the scaled amount afterwards, because
// the health is lowered by what the event holds.
TEST_F(NpcType11HitTest, TheBeamDeviceMultipliesTheAmountBeforeHealthDrops) {
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, hit + 4, device);
  health = 100.0f;
  Hit(5.0f, 0);
  const float scaled = 5.0f * kNpc11BeamDamageFactor();
  EXPECT_EQ(memory::LoadF32(hit + 8), scaled);
  EXPECT_EQ(health, 100.0f - scaled);
  EXPECT_TRUE(Logged("segment " + Hex(npc) + " 0.000000 180 0 255 100 120"));
}

// Replaces the angle routine and the damage call, so the distances and angles of the strike are
// computed for real and a successful strike appears as one log line.
class NpcType11StrikeTest : public NpcType11Test {
 protected:
  void SetUp() override {
    NpcType11Test::SetUp();
    // Maps a full turn to 65536 units, half a turn being 32768, and keeps the low 16 bits, so a
    // negative angle wraps as headings do.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      return int64_t(std::lround(std::atan2(double(y), double(x)) * 32768.0 / 3.141592653589793) & 0xFFFF);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float mn, float mx, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(mn) + " " + std::to_string(mx) + " " + Hex(kind));
          return 1u;
        });
  }
  // A ring from 2 to 10, a height below 3, 45 degrees to either side and damage 7, struck from the
  // NPC at heading 0.
  void Strike() {
    Call<Cdecl, void(uint32_t, float, float, float, float, float, uint32_t)>(kNpcType11StrikeInArcAt, npc, 2.0f, 10.0f,
                                                                           3.0f, 45.0f, 7.0f, 0x10000000);
  }
};

// Distances 2 and 10 count as inside, 1.5 and 10.5 do not. Height 2.9 passes and 3 fails. At (5,
// 4) the angle is about 38.7 degrees and hits; at (5, 5.5) it is about 47.7 and misses, though the
// distance is within the ring.
TEST_F(NpcType11StrikeTest, StrikesHeroesInsideTheRingAndBelowTheRise) {
  struct Case { math::Vec3f hero; bool hit; };
  const Case cases[] = {{{10.0f, 0.0f, 0.0f}, true},   {{2.0f, 0.0f, 0.0f}, true},    {{10.5f, 0.0f, 0.0f}, false},
                        {{1.5f, 0.0f, 0.0f}, false},   {{5.0f, 0.0f, 3.0f}, false},   {{5.0f, 0.0f, 2.9f}, true},
                        {{5.0f, 4.0f, 0.0f}, true},    {{5.0f, 5.5f, 0.0f}, false},   {{-5.0f, 0.0f, 0.0f}, false}};
  for (const auto& k : cases) {
    calls.clear();
    Game(heroes[0]).position = k.hero;
    // Putting hero 1 out leaves hero 0 as the only possible source of a damage line.
    Game(heroes[1]).stateMaskLow = 0x800000;
    Strike();
    EXPECT_EQ(!calls.empty(), k.hit) << k.hero.x << " " << k.hero.y << " " << k.hero.z;
  }
}

// The heroes stand on either side of the heading, so this also shows that negative angle
// differences are accepted. The log order follows the player index.
TEST_F(NpcType11StrikeTest, BothHeroesCanBeStruckInOneCall) {
  Game(heroes[0]).position = {5.0f, 1.0f, 0.0f};
  Game(heroes[1]).position = {6.0f, -1.0f, 0.0f};
  Strike();
  EXPECT_EQ(calls, (std::vector<std::string>{"damage " + Hex(heroes[0]) + " " + Hex(npc) + " 7.000000 7.000000 10000000",
                                             "damage " + Hex(heroes[1]) + " " + Hex(npc) + " 7.000000 7.000000 10000000"}));
}

// Drives the NPC's whole frame routine, so the log shows how the list step, the route and the
// state switch follow each other.
class NpcType11UpdateTest : public NpcType11Test {
 protected:
  void Update() { Call<Thiscall, void(uint32_t)>(kNpcType11UpdateFrameAt, npc); }
};

// A hero exactly on the line does not wake the NPC; the next larger float does. It is the second
// hero that crosses, so both are looked at.
TEST_F(NpcType11UpdateTest, WakesOnlyPastTheActivationLineAndNotInTheSameFrame) {
  N().dormant = 1;
  Game(heroes[0]).position = {0.0f, kNpc11ActivationLine(), 0.0f};
  Game(heroes[1]).position = {0.0f, -5.0f, 0.0f};
  Update();
  EXPECT_EQ(N().dormant, 1);
  // The first frame marks the NPC as started even though it stays dormant.
  EXPECT_EQ(N().started, 1);
  EXPECT_EQ(Game(npc).stateMaskHigh, 0x40u);
  Game(heroes[1]).position = {0.0f, std::nextafter(kNpc11ActivationLine(), 1e9f), 0.0f};
  Update();
  EXPECT_EQ(N().dormant, 0);
  // Apart from the state mask calls nothing is logged, which means that the waking frame itself
  // runs no list step, route or state.
  for (const auto& l : calls) EXPECT_EQ(l.rfind("mask", 0), 0u) << l;
}

// A waiting request for state 1 gets through although state 4 is current. The list step, route and
// advance come before the switch, and the new state is updated in the same frame.
TEST_F(NpcType11UpdateTest, DeathRequestAppliesInTheTetheredState) {
  N().stateMachine.current = 4;
  N().stateMachine.requested = 1;
  Update();
  EXPECT_EQ(N().stateMachine.current, 1);
  const std::vector<std::string> want = {"list step " + Hex(npc),
                                         "route " + Hex(npc) + " " + Hex(offsetof(NpcType11, moveGoal)) + " 1",
                                         "advance " + Hex(offsetof(NpcType11, model) + 8) + " " + Hex(npc) + " 1.000000",
                                         "apply 4 1", "state 4 op 1", "state 1 op 0", "state 1 op 2"};
  std::vector<std::string> got;
  // Mask calls are left out because they are not what this order is about.
  for (const auto& l : calls)
    if (l.rfind("mask", 0) != 0) got.push_back(l);
  EXPECT_EQ(got, want);
  // Dead from then on: the frame step runs, nothing else.
  calls.clear();
  Update();
  // Once state 1 is current the next frame neither applies a request nor updates the state.
  EXPECT_FALSE(Logged("apply 1 255"));
  EXPECT_FALSE(Logged("state 1 op 2"));
}

// The frame routine turns the request for state 2 into one for state 4. The switch then sees the
// current state, so nothing is left or entered and state 4 is updated.
TEST_F(NpcType11UpdateTest, TheTetheredStateDiscardsOtherRequests) {
  N().stateMachine.current = 4;
  N().stateMachine.requested = 2;
  Update();
  EXPECT_TRUE(Logged("apply 4 4"));
  EXPECT_EQ(N().stateMachine.current, 4);
  EXPECT_TRUE(Logged("state 4 op 2"));
}

// Adds what the choice of action needs: a forward direction, planted chance results and a goal
// log. Hero 0 is the target from the start.
class NpcType11ChooseTest : public NpcType11Test {
 protected:
  void SetUp() override {
    NpcType11Test::SetUp();
    // Forward is fixed along +x, so a hero placed on the positive x axis stands straight ahead.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, npc);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    // Answers from a queue and gives 0 once it is empty, so a test lists the outcomes in the order
    // in which the routine asks. The percentage asked for is logged.
    Fake<Cdecl, uint32_t(int32_t)>(0x131CB8, [this](int32_t p) {
      Log("chance " + std::to_string(p));
      const uint32_t r = chances.empty() ? 0u : chances.front();
      if (!chances.empty()) chances.erase(chances.begin());
      return r;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x104668, [this](uint32_t g, uint32_t o) {
      EXPECT_EQ(g, npc + offsetof(NpcType11, moveGoal));
      Log("goal object " + Hex(o));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_NE(pack, 0u);
      EXPECT_NE(name, 0u);
      EXPECT_EQ(load, 1u);
      Log("find");
      return 1u;
    });
    SetTarget(heroes[0]);
  }
  uint8_t Choose() { return Call<Thiscall, uint8_t(uint32_t)>(kNpcType11ChooseActionAt, npc); }
  std::vector<uint32_t> chances;
};

// In state 0 the mode is stored for later: mode 3 is set while the frame count stays at 33, and no
// animation is looked for. The pending state 2 is what starts it.
TEST_F(NpcType11ChooseTest, AChargeChosenInStateZeroOnlyStoresItsMode) {
  Game(heroes[0]).position = {20.0f, 0.0f, 0.0f};  // within R4, straight ahead
  N().moveState.mode = 1;
  N().moveState.modeFrames = 33;
  chances = {1, 0};  // the walk chance hits, the 50 % misses: mode 3
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(N().pendingState, 2);
  EXPECT_EQ(N().moveState.mode, 3);
  EXPECT_EQ(N().moveState.modeFrames, 33);
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 30", "goal object " + Hex(heroes[0]), "chance 50"}));
}

// While state 2 is current there is no entry to wait for, so setting the mode also pushes the
// animation and resets the count from 33 to 0.
TEST_F(NpcType11ChooseTest, AChargeChosenWhileWalkingStartsAtOnce) {
  Game(heroes[0]).position = {20.0f, 0.0f, 0.0f};
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t, float, uint32_t f) {
    Log("push " + Hex(f));
    return 0u;
  });
  N().stateMachine.current = 2;
  N().moveState.mode = 1;
  N().moveState.modeFrames = 33;
  chances = {1, 1};
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(N().moveState.mode, 2);
  EXPECT_EQ(N().moveState.modeFrames, 0);
  EXPECT_TRUE(Logged("push 803"));
}

// The planted 77 shows that the choice really writes attack 4. Pending state 3 is the one that
// runs attacks.
TEST_F(NpcType11ChooseTest, WithoutTheWalkChanceTheGrabIsChosen) {
  Game(heroes[0]).position = {20.0f, 0.0f, 0.0f};
  N().attackMachine.chosenAttack = 77;
  chances = {0};
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(N().attackMachine.chosenAttack, 4);
  EXPECT_EQ(N().pendingState, 3);
}

// A charge in progress, a busy hero or a missing target each make the choice return 0 before any
// chance is drawn.
TEST_F(NpcType11ChooseTest, NoDecisionWhileChargingOrWhenTheTargetIsBusy) {
  Game(heroes[0]).position = {20.0f, 0.0f, 0.0f};
  N().stateMachine.current = 2;
  N().moveState.mode = 3;
  EXPECT_EQ(Choose(), 0);
  N().moveState.mode = 1;
  for (uint32_t s : {3u, 4u, 5u}) {
    // The word at 1872 is the hero's state as the routine reads it; 3, 4 and 5 count as busy.
    memory::Store32(heroes[0] + 1872, s);
    EXPECT_EQ(Choose(), 0);
  }
  // Back to a value outside the busy range, so that the missing target alone explains the next
  // refusal.
  memory::Store32(heroes[0] + 1872, 2);
  SetTarget(0);
  EXPECT_EQ(Choose(), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().pendingState, -1);
}

// Half a unit inside the first range, straight ahead, with the variant byte set: attack 0 is taken
// without drawing a chance.
TEST_F(NpcType11ChooseTest, AHeroInAlternativeModeCloseInFrontDrawsAttackZero) {
  Game(heroes[0]).position = {kNpc11R0() - 0.5f, 0.0f, 0.0f};
  memory::Store8(heroes[0] + 978, 1);
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(N().attackMachine.chosenAttack, 0);
  EXPECT_EQ(N().pendingState, 3);
  EXPECT_TRUE(calls.empty());
}

// The ray's answer is compared for equality with the planted clear value, so 0 counts as something
// in the way just as 0.5 does.
TEST_F(NpcType11ChooseTest, TheRangedAttackNeedsTheFloorRaysNothingHitAnswer) {
  PlantF32(0x1B47FC, -1.0f);  // the floor ray's answer for a clear segment
  // The middle of the attack's range, so that neither end decides the outcome.
  const float d = (kNpc11R5Min() + kNpc11R5Max()) / 2.0f;
  Game(heroes[0]).position = {d, 0.0f, 0.0f};  // straight ahead, beyond R4
  Game(heroes[1]).position = {0.0f, 500.0f, 0.0f};  // farther: the walk keeps hero 0 as the target
  Fake<Cdecl, bool(float)>(0x10EBC7, [](float interval) {
    EXPECT_GT(interval, 0.0f);
    return false;
  });
  float answer = 0.0f;
  Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
      0x78091, [&](uint32_t, float sx, float sy, float sz, float mx, float my, float mz, float radius, uint32_t mask) {
        std::string l = "ray";
        for (float v : {sx, sy, sz, mx, my, mz, radius}) l += " " + std::to_string(v);
        Log(l + " " + std::to_string(mask));
        return double(answer);
      });
  // The text is built from the same constants that the routine reads, so it follows them if they
  // change. The z offset is 0 because both ends are raised equally.
  std::string ray = "ray";  // from the sight height above the NPC to the same height above the hero
  for (float v : {0.0f, 0.0f, kNpc11SightHeight(), d, 0.0f, 0.0f, 1.0f}) ray += " " + std::to_string(v);
  ray += " 15";
  for (float f : {0.0f, 0.5f}) {
    answer = f;  // something lies on the segment
    // 77 must survive a blocked ray, which shows that the attack was not chosen and then dropped.
    N().attackMachine.chosenAttack = 77;
    N().pendingState = -1;
    calls.clear();
    EXPECT_EQ(Choose(), 1);
    EXPECT_EQ(N().attackMachine.chosenAttack, 77) << f;
    EXPECT_EQ(N().pendingState, 2) << f;  // it walks instead
    EXPECT_EQ(calls.front(), ray);
  }
  answer = -1.0f;
  N().pendingState = -1;
  calls.clear();
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(N().attackMachine.chosenAttack, 5);
  EXPECT_EQ(N().pendingState, 3);
  // With a clear line the ray is the only call: no chance is drawn once this attack is possible.
  EXPECT_EQ(calls, std::vector<std::string>{ray});
}

// The walk of state 2 at (1000, 0, 5), outside the arena's zone: turning towards the route's
// point on the first interval, a charge when the second interval and a 7 in 100 draw meet a
// clear line to the target, the charge modes' 50 frames, the root motion and the floor.
class NpcType11MoveTest : public NpcType11ChooseTest {
 protected:
  // Address of the route within the model, against which the two route fakes check their argument.
  uint32_t Route() const { return npc + offsetof(NpcType11, model) + offsetof(members::AnimatedPartHolder, route); }
  void SetUp() override {
    NpcType11ChooseTest::SetUp();
    PlantF32(0x1B47FC, -1.0f);  // the floor ray's answer for a clear segment
    // Far outside the zone, so the steering never picks a waypoint and the tests see the walk
    // alone.
    Game(npc).position = {1000.0f, 0.0f, 5.0f};
    heading = 0x1234;
    N().stateMachine.current = 2;
    N().moveState.mode = 1;
    N().moveState.modeFrames = 0;
    // Slot 0 stores the position as well as logging it, so the final place can be read from the
    // object.
    SetSlot(npc, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<math::Vec3f>(p);
      Log("place " + std::to_string(Game(o).position.x) + " " + std::to_string(Game(o).position.y) + " " +
          std::to_string(Game(o).position.z));
    }));
    SetSlot(npc, 5, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, npc);
              return 2.5;
            }));
    // Tells the two intervals apart by value, which lets a case switch steering and charging
    // separately.
    Fake<Cdecl, bool(float)>(0x10EBC7, [this](float interval) {
      return interval == kNpc11SteerInterval() ? steer : interval == kNpc11ChargeInterval() ? charge : false;
    });
    Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [this](uint32_t o, int32_t p) {
      EXPECT_EQ(o, npc);
      return p == 0 ? 10.0 : 20.0;
    });
    // The model's steering part.
    Fake<Thiscall, void(uint32_t)>(0x105703, [this](uint32_t r) {
      EXPECT_EQ(r, Route());
      Log("refresh");
    });
    // From (1000, 0, 5) this point lies (3, 4, 0) away, which normalises to (0.6, 0.8, 0), the
    // numbers expected in the angle call.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10572E, [this](uint32_t r, uint32_t out) {
      EXPECT_EQ(r, Route());
      memory::Ref<math::Vec3f>(out) = {1003.0f, 4.0f, 5.0f};
      return out;
    });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Log("atan " + std::to_string(y) + " " + std::to_string(x));
      return 0x2000;
    });
    // The returned 0x1500 reaches the heading setter, which only logs it; the later root motion
    // therefore still shows 0x1234.
    Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(0x39034, [this](int32_t h, int32_t a, float r, float lo,
                                                                               float hi) {
      Log("turn " + Hex(uint32_t(h)) + " " + Hex(uint32_t(a)) + " " + std::to_string(r) + " " + std::to_string(lo) +
          " " + std::to_string(hi));
      return 0x1500;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
        0x78091, [this](uint32_t, float sx, float sy, float sz, float mx, float my, float mz, float, uint32_t) {
          Log("ray " + std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(sz) + " " +
              std::to_string(mx) + " " + std::to_string(my) + " " + std::to_string(mz));
          return double(answer);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t, float, uint32_t f) {
      Log("push " + Hex(f));
      return 0u;
    });
    // A fixed motion with a different value on each axis, so a mixed-up axis would show in the
    // move line.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1042FC, [this](uint32_t, uint32_t out, uint32_t angle) {
      Log("root " + Hex(angle));
      memory::Ref<math::Vec3f>(out) = {1.5f, -2.5f, 0.5f};
      return out;
    });
    // Moves the object as the real routine would, so that the floor query after it works on the
    // changed position.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t out, uint32_t q) {
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Game(o).position.x += v.x;
          Game(o).position.y += v.y;
          Game(o).position.z += v.z;
          Log("move " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " +
              Hex(a | b | q) + (out != 0 ? " out" : ""));
          // The move touched the target: its word receives it (the caller's own word).
          if (out != 0) {
            // The out word must lie on the guest stack. A write through a wrong address would
            // otherwise damage other data unnoticed.
            EXPECT_GE(out, kStackTop - kStackSize);
            EXPECT_LT(out, kStackTop);
            memory::Store32(out, heroes[0]);
          }
          return 0u;
        });
    // Returns 3.25 whatever the height asked for, so the final z shows that the floor's answer was
    // used.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [this](uint32_t level, float, float, float z,
                                                                             float radius) {
      Log("floor " + Hex(level) + " " + std::to_string(z) + " " + std::to_string(radius));
      return 3.25;
    });
    // The word that the walk passes as the floor object; it returns in the log as the first value
    // of the floor line.
    memory::Store32(0x2AFD54, 0x1E7E1);
    SetTarget(heroes[0]);
    // 10 units ahead and 4 higher, which are the offsets expected in the ray.
    Game(heroes[0]).position = {1010.0f, 0.0f, 9.0f};
  }
  void Update() {
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType11MoveStateUpdateAt, npc + offsetof(NpcType11, moveState));
  }
  bool steer = true, charge = true;
  float answer = -1.0f;
};

// Runs one update for each combination of intervals, seed, ray answer and target, and checks the
// resulting mode together with the calls that led to it.
TEST_F(NpcType11MoveTest, TheWalkTurnsToTheRouteAndChargesOnAClearLine) {
  struct Case {
    bool steer, charge;
    uint32_t seed;  // draws: 6 then 49, 6 then 50, 7
    float answer;
    bool target;
    int32_t mode;
  } cases[] = {
      {true, true, 13210, -1.0f, true, 3}, {true, true, 3377, -1.0f, true, 2}, {true, true, 29, -1.0f, true, 1},
      {true, true, 13210, 0.5f, true, 1},  {true, true, 13210, -1.0f, false, 1}, {true, false, 13210, -1.0f, true, 1},
      {false, true, 13210, -1.0f, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.seed << " " << k.answer << " " << k.steer << k.charge << k.target);
    N().moveState.mode = 1;
    N().moveState.modeFrames = 9;
    steer = k.steer;
    charge = k.charge;
    answer = k.answer;
    // The seed decides both draws. From 13210 the first is 6, which passes, and the second 49,
    // which gives mode 3; from 29 the first is 7 and no charge starts.
    memory::Store32(0x2AFA28, k.seed);
    // To have no target both heroes must be out, otherwise the steering at the start of the update
    // would pick one again.
    Game(heroes[1]).stateMaskLow = k.target ? 0x100000 : 0x900000;
    Game(heroes[0]).stateMaskLow = k.target ? 0x100000 : 0x900000;
    if (!k.target) SetTarget(0);
    else SetTarget(heroes[0]);
    Game(npc).position = {1000.0f, 0.0f, 5.0f};
    Update();
    EXPECT_EQ(N().moveState.mode, k.mode);
    EXPECT_EQ(N().moveState.modeFrames, k.mode == 1 ? 9 : 1);  // a new charge restarts its count, then counts
    EXPECT_EQ(Logged("atan 0.800000 0.600000"), k.steer);  // towards (3, 4) from the NPC, normalised
    if (k.steer) EXPECT_TRUE(Logged("turn 1234 2000 " + std::to_string(kNpc11WalkTurnRate()) + " -1.000000 -1.000000"));
    // The ray is cast only when both intervals, the draw and a target agree; a blocked ray still
    // appears in the log.
    const bool rays = k.steer && k.charge && k.seed != 29 && k.target;
    const float eye = kNpc11EyeHeight();
    EXPECT_EQ(Logged("ray 1000.000000 0.000000 " + std::to_string(5.0f + eye) + " 10.000000 0.000000 4.000000"), rays);
    EXPECT_EQ(Logged("push 803"), k.mode != 1);  // the charge's animation at once, since state 2 is current
    // the root motion at the heading after turning, then the floor below the moved position
    const std::vector<std::string> tail(calls.end() - 5, calls.end());
    // The floor is asked at height 5.5, the start of 5 plus the motion's 0.5, and the NPC is then
    // placed at the 3.25 that comes back.
    EXPECT_EQ(tail, (std::vector<std::string>{"root " + Hex(0x1234), "move 1.500000 -2.500000 0.500000 0 out",
                                              "floor 1E7E1 5.500000 2.500000", "place 1001.500000 -2.500000 3.250000",
                                              "refresh"}));
  }
  // a charge lasts its 50th frame, then walks again
  N().moveState.mode = 3;
  // From 48 the first update gives 49 and keeps charging; the second reaches 50, returns to mode 1
  // and clears the count. Steering is off, so no new charge can interfere.
  N().moveState.modeFrames = 48;
  steer = false;
  Update();
  EXPECT_EQ(N().moveState.mode, 3);
  EXPECT_EQ(N().moveState.modeFrames, 49);
  Update();
  EXPECT_EQ(N().moveState.mode, 1);
  EXPECT_EQ(N().moveState.modeFrames, 0);
}

// Idle tracking turns towards a target at another place at the idle rate; death plays its
// animation and switches off the three beam slots in order.
TEST_F(NpcType11MoveTest, TrackingTurnsToADistinctTargetAndDeathClearsTheBeamSlots) {
  // A bare object serves as the state because the routines read nothing but the owner from it, at
  // offset 4.
  const uint32_t idle = MakeObject({});
  memory::Store32(idle + 4, npc);
  // (0, 6, 8) has length 10, so the normalised y is 0.6 and x is 0.
  Game(heroes[0]).position = {1000.0f, 6.0f, 13.0f};  // (0, 6, 8) away
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType11TrackTargetAt, idle);
  EXPECT_TRUE(Logged("atan 0.600000 0.000000"));
  EXPECT_TRUE(Logged("turn 1234 2000 " + std::to_string(kNpc11IdleTurnRate()) + " -1.000000 -1.000000"));
  // On the same spot there is no direction to take, and no turn may be logged.
  Game(heroes[0]).position = Game(npc).position;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType11TrackTargetAt, idle);
  for (const std::string& k : calls) EXPECT_NE(k.rfind("turn", 0), 0u) << k;
  // Numbers the slots by the last letter of their name, a being 40, so each clear line shows which
  // lookup it belongs to.
  Fake<Cdecl, int32_t(uint32_t)>(dispatch::TitleEntry(14, 0xC11), [this](uint32_t name) {
    Log("slot " + memory::ReadGuestCString(name, 32));
    return int32_t(memory::ReadGuestCString(name, 32).back()) - 'a' + 40;
  });
  Fake<Cdecl, void(int32_t, uint8_t)>(dispatch::TitleEntry(14, 0xC15), [this](int32_t slot, uint8_t release) {
    Log("clear " + std::to_string(slot) + " " + std::to_string(release));
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
    Log("find " + memory::ReadGuestCString(pack, 32) + " " + memory::ReadGuestCString(name, 32) + " " +
        std::to_string(load));
    return 0x7E0u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t item, float b, uint32_t f) {
    Log("push " + Hex(item) + " " + std::to_string(b) + " " + Hex(f));
    return 0u;
  });
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType11DeadStateEnterAt, idle);
  // Each lookup is directly followed by its own clear, and the animation comes before all three.
  EXPECT_EQ(calls, (std::vector<std::string>{"find npc11_attack death 1",
                                             "push 7E0 " + std::to_string(kNpc11AttackBlend()) + " 6",
                                             "slot beam_slot_a", "clear 40 0", "slot beam_slot_b", "clear 41 0",
                                             "slot beam_slot_c", "clear 42 0"}));
}

// Uses the base fixture unchanged; the separate name only groups the test.
class NpcType11MachineTest : public NpcType11Test {};

// Each step of a running attack moves the owner by its root motion and turns it by its root
// turn before the attack's own update; an attack that has ended asks for state 0.
TEST_F(NpcType11MoveTest, TheAttackMachinesUpdateAppliesRootMotionAndTurnThenTheAttack) {
  const uint32_t m = npc + offsetof(NpcType11, attackMachine);
  // The constructor resets the machine's fields, so the owner and the running attack are written
  // after it.
  Call<Thiscall, uint32_t(uint32_t)>(kNpcType11AttackMachineConstructAt, m);
  N().attackMachine.owner = npc;
  N().attackMachine.currentAttack = 2;
  // 0xF000 + 0x1234 is 0x10234; cut to 16 bits it becomes the 0x234 expected in the heading line.
  heading = 0xF000;
  Fake<Thiscall, uint32_t(uint32_t)>(0x104392, [this](uint32_t part) {
    EXPECT_EQ(part, N11Part(npc));
    Log("turn");
    return 0x1234u;  // wraps the heading past a whole turn
  });
  uint8_t running = 1;
  // Stands in for attack slot 2 at its guest address, which shows that the machine passes its own
  // embedded state and the owner.
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(NpcType11AttackUpdateAt(2), [&](uint32_t s, uint32_t o) {
    EXPECT_EQ(s, m + offsetof(NpcType11AttackMachine, attackC));
    EXPECT_EQ(o, npc);
    Log("attack");
    return running;
  });
  for (uint8_t r : {1, 0}) {
    running = r;
    calls.clear();
    N().stateMachine.requested = 0xFF;
    // The position is put back for each pass, since the faked move adds to it.
    Game(npc).position = {100.0f, -40.0f, 6.0f};
    Call<Thiscall, void(uint32_t)>(kNpcType11AttackMachineUpdateAt, m);
    EXPECT_EQ(calls, (std::vector<std::string>{"root F000", "move 1.500000 -2.500000 0.500000 0 out", "turn",
                                               "heading 234", "attack"}));
    EXPECT_EQ(Game(npc).position.x, 101.5f);
    // A result of 0 asks for state 0, while 1 leaves no request. The index of the attack is kept
    // in both cases.
    EXPECT_EQ(N().stateMachine.requested, r ? 0xFF : 0);
    EXPECT_EQ(N().attackMachine.currentAttack, 2);
  }
}

// A new machine has no running attack, -1, and attack 4 as its choice, so entering it at once
// starts the grab.
TEST_F(NpcType11MachineTest, AFreshMachineEntersTheGrabAndAnIndexOutOfRangeRequestsStateZero) {
  const uint32_t m = npc + offsetof(NpcType11, attackMachine);
  Call<Thiscall, uint32_t(uint32_t)>(kNpcType11AttackMachineConstructAt, m);
  EXPECT_EQ(N().attackMachine.currentAttack, -1);
  EXPECT_EQ(N().attackMachine.chosenAttack, 4);
  N().attackMachine.owner = npc;
  std::vector<std::pair<uint32_t, uint32_t>> entered;
  Fake<Thiscall, void(uint32_t, uint32_t)>(NpcType11AttackEnterAt(4), [&](uint32_t s, uint32_t o) {
    entered.push_back({s, o});
  });
  Call<Thiscall, void(uint32_t)>(kNpcType11AttackMachineEnterAt, m);
  EXPECT_EQ(entered, (std::vector<std::pair<uint32_t, uint32_t>>{{m + offsetof(NpcType11AttackMachine, grab), npc}}));
  // Values on both sides of the valid range 0 to 5. Enter turns them into a request for state 0,
  // and Update and Exit must cope with the same index without entering an attack.
  for (int32_t k : {-1, 6, 9}) {
    N().stateMachine.requested = 0xFF;
    N().attackMachine.chosenAttack = k;
    Call<Thiscall, void(uint32_t)>(kNpcType11AttackMachineEnterAt, m);
    EXPECT_EQ(N().stateMachine.requested, 0) << k;
    Call<Thiscall, void(uint32_t)>(kNpcType11AttackMachineUpdateAt, m);
    Call<Thiscall, void(uint32_t)>(kNpcType11AttackMachineExitAt, m);
  }
  // Still the single entry from before the loop.
  EXPECT_EQ(entered.size(), 1u);
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Works on the tethered state inside the NPC and records the animation it looks up and pushes.
class NpcType11TetherTest : public NpcType11Test {
 protected:
  void SetUp() override {
    NpcType11Test::SetUp();
    tether = npc + offsetof(NpcType11, tetheredState);
    N().tetheredState.owner = npc;
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      Log("find " + Hex(pack) + " " + Hex(item));
      return 0x5150u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t item, float b, uint32_t f) {
      // 12 is the player's offset in the model, 8 for the part and 4 within it.
      EXPECT_EQ(p, npc + offsetof(NpcType11, model) + 12);
      EXPECT_EQ(b, kNpc11ReactionBlend());
      Log("push " + Hex(item) + " " + Hex(f));
      return 0u;
    });
  }
  void Enter() { Call<Thiscall, void(uint32_t)>(kNpcType11TetheredStateEnterAt, tether); }
  void Step() { Call<Thiscall, void(uint32_t)>(kNpcType11TetheredStateUpdateAt, tether); }
  uint32_t tether = 0;
};

// The first entry, from state 2, sets the end to 1000 + 180. The second, from state 4 at tick
// 1100, must leave 1180 standing and start no animation.
TEST_F(NpcType11TetherTest, EnterStartsA180StepHoldOnlyWhenNotRenewed) {
  state::GameTick = 1000;
  N().stateMachine.previous = 2;
  Enter();
  EXPECT_EQ(N().tetheredState.endTick, 1180);
  EXPECT_EQ(calls, (std::vector<std::string>{"find " + Hex(kNpc11BasePack) + " " + Hex(kNpc11TetheredAnimation),
                                             "push 5150 1"}));
  calls.clear();
  state::GameTick = 1100;
  N().stateMachine.previous = 4;
  Enter();
  EXPECT_EQ(N().tetheredState.endTick, 1180);
  EXPECT_TRUE(calls.empty());
}

// Tick 499 is before the end and only renews the request, without any switch. Tick 500 is no
// longer before it, so the state changes to 0, whose Enter is logged once by the switch and once
// by the update itself.
TEST_F(NpcType11TetherTest, TheHoldRenewsUntilItsEndThenEntersTheNewStateTwice) {
  N().stateMachine.current = 4;
  N().tetheredState.endTick = 500;
  state::GameTick = 499;
  Step();
  EXPECT_EQ(N().stateMachine.requested, 4);
  EXPECT_TRUE(calls.empty());
  state::GameTick = 500;
  Step();
  EXPECT_EQ(N().stateMachine.current, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"apply 4 0", "state 4 op 1", "state 0 op 0", "state 0 op 0"}));
}

// 4990 ticks are left, yet the bit wins over the clock. State 1 is entered twice too, because both
// ways out share the code after the decision.
TEST_F(NpcType11TetherTest, TheDyingBitLeavesForStateOneWhateverIsLeft) {
  N().stateMachine.current = 4;
  N().tetheredState.endTick = 5000;
  state::GameTick = 10;
  Game(npc).stateMaskLow = 0x800000;
  Step();
  EXPECT_EQ(N().stateMachine.current, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"apply 4 1", "state 4 op 1", "state 1 op 0", "state 1 op 0"}));
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Runs the attack states with a fake animation player. The arc strike is not faked, so a strike in
// the log has passed its distance and angle tests.
class NpcType11AttackTest : public NpcType11Test {
 protected:
  void SetUp() override {
    NpcType11Test::SetUp();
    // Fills the slot table that Slot reads; without it the attacks would have no state objects to
    // work on.
    Call<Thiscall, uint32_t(uint32_t)>(kNpcType11AttackMachineConstructAt, npc + offsetof(NpcType11, attackMachine));
    // Gives back the name as the item, so the play line identifies the attack's animation.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_NE(pack, 0u);
      EXPECT_EQ(load, 1u);
      return item;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t p, uint32_t item, float, float, uint32_t f) {
          EXPECT_EQ(p, npc + offsetof(NpcType11, model) + 12);
          Log("play " + Hex(item) + " " + Hex(f));
          return 0u;
        });
    // The length comes back in an XMM register, which needs its own calling convention in the
    // fake.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_NE(clip, 0u);
      return length;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t k) {
      EXPECT_NE(clip, 0u);
      Log("marker " + std::to_string(t) + " " + std::to_string(k));
      // Counts up from 1, so a registered marker is never 0, the value that means none.
      return ++markers;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [this](uint32_t p, uint32_t, uint32_t m, uint32_t) {
      EXPECT_EQ(p, npc + offsetof(NpcType11, model) + 12);
      Log("test " + std::to_string(m));
      // 0 means fired, matching what Update tests for.
      return fired ? 0u : 1u;
    });
    // The arc strike runs for real: one hero straight ahead within reach.
    // The hero straight ahead along the first axis.
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [](float y, float x) {
      EXPECT_EQ(y, 0.0f);
      EXPECT_GT(x, 0.0f);
      return int64_t(0);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(t, heroes[0]);
          EXPECT_EQ(a, npc);
          EXPECT_EQ(lo, hi);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("strike " + Hex(kind));
          return 1u;
        });
    Game(heroes[0]).position = {5.0f, 0.0f, 0.0f};
    // Hero 1 is out, so one strike gives exactly one line.
    Game(heroes[1]).stateMaskLow = 0x800000;
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t n, uint32_t len, float,
                                                    uint32_t, uint32_t, uint32_t, uint32_t, float, float) {
      EXPECT_EQ(o, npc);
      Log("trail " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(n) + " " + std::to_string(len));
      return true;
    });
  }
  // The machine's slot number gives the address of the state object, the same number that selects
  // the Enter and Update routines.
  uint32_t Slot(uint32_t k) { return N().attackMachine.slots[k]; }
  void Enter(uint32_t k) { Call<Thiscall, void(uint32_t, uint32_t)>(NpcType11AttackEnterAt(k), Slot(k), npc); }
  uint8_t Update(uint32_t k) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(NpcType11AttackUpdateAt(k), Slot(k), npc); }
  float length = 100.0f;
  uint32_t markers = 0;
  // Stays on once set: each update then sees its marker as fired, which uses up the markers one
  // per update.
  bool fired = false;
};

// The attack runs from 1000 to 1100, so the trails belong to tick 1043. One tick to either side
// attaches none, and on the tick itself the three pairs come in table order after the marker test.
TEST_F(NpcType11AttackTest, TrailsOnlyExactly57TicksBeforeTheEnd) {
  state::GameTick = 1000;
  Enter(1);
  EXPECT_EQ(memory::Ref<NpcType11AnimationAttack>(Slot(1)).base.endTick, 1100);
  for (int32_t t : {1042, 1044}) {
    calls.clear();
    state::GameTick = t;
    EXPECT_EQ(Update(1), 1);
    for (const auto& l : calls) EXPECT_NE(l.rfind("trail", 0), 0u) << t;
  }
  calls.clear();
  state::GameTick = 1043;
  Update(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"test 1", "trail 35 3 9 125", "trail 35 9 7 125", "trail 35 7 4 125"}));
}

// Each animation attack strikes with its own kind once per marker up to its limit, registers
// its markers as it goes, and its lead before the animation's end ends it.
TEST_F(NpcType11AttackTest, MarkersStrikeUpToTheLimitAndTheLeadEndsTheAttack) {
  struct Case {
    uint32_t slot;
    int strikes, markers;
    const char* strike;
    int32_t lead;
  } cases[] = {{0, 2, 2, "strike 10000000", 30},
               {1, 2, 2, "strike 10000000", 6},
               {2, 2, 2, "strike 0", 6},
               {3, 1, 1, "strike 40000000", 15},
               {5, 1, 1, "strike 40000000", 6}};
  for (const Case& k : cases) {
    // Names the slot in a failure message, since the cases share all expectations.
    SCOPED_TRACE(k.slot);
    calls.clear();
    fired = false;
    state::GameTick = 0;
    // The hero stands inside the attack's band: within the close range, or in the ring past it.
    const bool ring = k.slot == 3 || k.slot == 5;
    // Slots 3 and 5 do not reach a hero inside the close range, so for them the hero stands midway
    // between the close and ring ranges.
    Game(heroes[0]).position = {ring ? (kNpc11CloseRange() + kNpc11RingRange()) / 2 : 5.0f, 0.0f, 0.0f};
    Enter(k.slot);
    EXPECT_EQ(memory::Ref<NpcType11AnimationAttack>(Slot(k.slot)).base.endTick, 100);
    fired = true;
    // With two markers the first update strikes and registers the second, the second update
    // strikes and clears it, and the third tests nothing. With one marker the first update already
    // clears it.
    Update(k.slot);
    Update(k.slot);
    Update(k.slot);  // the markers are spent: no more tests
    int strikes = 0, tests = 0, markersAdded = 0;
    for (const auto& l : calls) {
      strikes += l.rfind("strike", 0) == 0;
      // Requires the row's own kind for every strike, so a strike with another attack's kind
      // fails.
      EXPECT_TRUE(l.rfind("strike", 0) != 0 || l == k.strike) << l;
      tests += l.rfind("test", 0) == 0;
      markersAdded += l.rfind("marker", 0) == 0;
    }
    EXPECT_EQ(strikes, k.strikes);
    EXPECT_EQ(tests, k.strikes);
    EXPECT_EQ(markersAdded, k.markers);
    EXPECT_EQ(memory::Ref<NpcType11AnimationAttack>(Slot(k.slot)).marker, 0u);
    // For a lead of 30 these are ticks 69 and 70: the last running one and the first ended one.
    state::GameTick = 100 - k.lead - 1;
    EXPECT_EQ(Update(k.slot), 1);
    state::GameTick = 100 - k.lead;
    EXPECT_EQ(Update(k.slot), 0);
  }
}

// The grab sends the beam at the target, plays the grab animation whether the beam took or not,
// and runs while the owner's component list still finds a grab beam.
TEST_F(NpcType11AttackTest, TheGrabStartsTheBeamAndLastsAsLongAsTheBeam) {
  SetTarget(heroes[0]);
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(kNpcType11GrabBeamAttachAt, [this](uint32_t grabber, uint32_t t) {
    Log("beam " + Hex(grabber) + " " + Hex(t));
    return uint8_t(0);  // refused: the animation still starts
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
    Log("item " + memory::ReadGuestCString(pack, 32) + " " + memory::ReadGuestCString(item, 32) + " " + Hex(load));
    return 0x6600u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t item, float blend,
                                                                             uint32_t flags) {
    EXPECT_EQ(p, npc + offsetof(NpcType11, model) + 12);
    Log("push " + Hex(item) + " " + std::to_string(blend) + " " + Hex(flags));
    return 0u;
  });
  uint32_t beam = 0x4321;
  SetSlot(list, 2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([&](uint32_t, uint32_t type) {
    Log("find " + Hex(type));
    return beam;
  }));
  // Setting the target may have logged lines, so the log is emptied before the attack begins.
  calls.clear();
  Enter(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"beam " + Hex(npc) + " " + Hex(heroes[0]),
                                             "item " + memory::ReadGuestCString(kNpc11AttackPack, 32) + " " +
                                                 memory::ReadGuestCString(kNpc11GrabAnimation, 32) + " 1",
                                             "push 6600 " + std::to_string(kNpc11AttackBlend()) + " 803"}));
  calls.clear();
  EXPECT_EQ(Update(4), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"find " + Hex(GrabBeamComponentType())});
  // With the search now finding nothing, the next update must report the end.
  beam = 0;
  EXPECT_EQ(Update(4), 0);
}

// Started at 500 with a length of 10.9 the end tick is 510, and 510 - 15 is 495, already past. The
// first update therefore returns 0.
TEST_F(NpcType11AttackTest, AnAnimationShorterThanItsLeadEndsOnItsFirstUpdate) {
  state::GameTick = 500;
  length = 10.9f;
  Enter(3);
  // The ring attack registers its marker without counting it, so the count remains 0.
  EXPECT_EQ(memory::Ref<NpcType11AnimationAttack>(Slot(3)).markerCount, 0);
  EXPECT_EQ(Update(3), 0);
  fired = true;
  Update(3);
  // A marker is still handled after the end has been reported, because Update tests it before the
  // clock.
  EXPECT_EQ(memory::Ref<NpcType11AnimationAttack>(Slot(3)).marker, 0u);
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Starts from the general character fixture because here the NPC must be built by its own
// constructor, not prepared by hand.
class NpcType11ConstructTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    // Three routines that read a definition share one fake, which logs the address at which it was
    // called so that they stay distinguishable.
    for (uint32_t at : {0xCDF6Fu, 0xCF6E2u, 0xCE281u})
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, at](uint32_t o, uint32_t n) {
        Log("definition " + Hex(at) + " " + Hex(o - npc) + " " + Hex(n));
      });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x759E4, [this](uint32_t, float x, float y, float z, float) {
      Log("floor " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)));
      // A floor height unlike any argument, so the NPC's final z proves that it was placed on the
      // floor.
      return -7.5;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t d) {
      Log("typed " + Hex(o - npc) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
      return uint8_t(1);
    });
    Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log("pending " + Hex(o - npc)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t p, uint32_t i, uint32_t) {
      Log("find " + Hex(p) + " " + Hex(i));
      return 0x77u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t i, float, uint32_t f) {
      Log("push " + Hex(i) + " " + Hex(f));
      return 0u;
    });
    // Replaces the base constructor but stores the name, position and the size word, as the NPC's
    // own constructor reads them afterwards.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t n, float x, float y, float z, uint32_t) {
          Log("base");
          Game(o).name = n;
          Game(o).position = {x, y, z};
          Game(o).word8 = 4.0f;
          return o;
        });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o - npc)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<math::Vec3f>(p);
    });
    Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t, float v) { Log("size " + std::to_string(v)); });
    // One fake for five member constructors: the logged address tells which ran and the offset on
    // which member.
    for (uint32_t at : {0x105890u, 0x106BF9u, 0x1084DFu, 0xD747Au, 0x108702u})
      Fake<Thiscall, uint32_t(uint32_t)>(at, [this, at](uint32_t m) {
        Log("member " + Hex(at) + " " + std::to_string(m - npc));
        return m;
      });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t m, uint32_t o) {
      Log("model " + std::to_string(m - npc) + " " + Hex(o - npc));
      return m;
    });
    Fake<Thiscall, void(uint32_t)>(0x10451D, [this](uint32_t m) { Log("goal reset " + std::to_string(m - npc)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x104668, [this](uint32_t m, uint32_t o) {
      Log("goal object " + std::to_string(m - npc) + " " + Hex(o));
    });
    npc = AllocFilled(1024);
  }
  // The position 10, 20, 30 has three different values, so the floor query shows each of them in
  // its place.
  void Build(uint32_t name) {
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        kNpcType11ConstructAt, npc, name, 10.0f, 20.0f, 30.0f, 0x4000u, 0u);
  }
  NpcType11& N() { return memory::Ref<NpcType11>(npc); }
  // Filters the log by prefix and keeps the order, so one kind of call can be checked without
  // listing the others.
  std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> r;
    for (const auto& l : calls)
      if (l.rfind(prefix, 0) == 0) r.push_back(l);
    return r;
  }
  uint32_t npc = 0;
};

// Follows one construction from start to end: the floor is asked once at the given point, the
// three definition reads follow in order, and each embedded state ends up in the table with its
// owner set.
TEST_F(NpcType11ConstructTest, BuildsItsStatesStandsOnTheFloorAndReadsItsDefinition) {
  const uint32_t name = AllocString("npc11_boss");
  Build(name);
  EXPECT_EQ(N().base.position.x, 10.0f);
  EXPECT_EQ(N().base.position.z, -7.5f);
  EXPECT_EQ(Only("floor"), (std::vector<std::string>{"floor 10 20 30"}));
  EXPECT_EQ(Only("definition"), (std::vector<std::string>{"definition CDF6F 0 " + Hex(name), "definition CF6E2 0 " + Hex(name),
                                                          "definition CE281 0 " + Hex(name)}));
  EXPECT_EQ(N().stateMachine.current, 0);
  EXPECT_EQ(N().stateMachine.requested, 0);
  EXPECT_EQ(N().stateMachine.table, npc + offsetof(NpcType11, stateTable));
  // The order of the offsets is the order of the state numbers: state 0 is the idle state, 1
  // death, 2 the move, 3 the attack machine and 4 the tethered hold.
  const uint32_t states[7] = {offsetof(NpcType11, idleState), offsetof(NpcType11, deadState),
                              offsetof(NpcType11, moveState), offsetof(NpcType11, attackMachine),
                              offsetof(NpcType11, tetheredState), offsetof(NpcType11, state5),
                              offsetof(NpcType11, state6)};
  for (uint32_t k = 0; k < 7; ++k) {
    EXPECT_EQ(N().stateTable[k], npc + states[k]) << k;
    EXPECT_EQ(memory::Load32(npc + states[k] + 4), npc) << k;  // SetOwner
  }
  EXPECT_EQ(N().pendingState, -1);
  EXPECT_EQ(N().attackMachine.chosenAttack, 4);
  EXPECT_EQ(N().attackMachine.currentAttack, -1);
  EXPECT_EQ(N().started, 0);
  // The NPC starts asleep and not yet started, which is the condition the frame tests above wake
  // it from.
  EXPECT_EQ(N().dormant, 1);
  EXPECT_EQ(N().base.stateMaskHigh & 0x40, 0x40u);
  // The idle state's Enter plays the idle animation of the attack pack.
  EXPECT_EQ(Only("find"), (std::vector<std::string>{"find " + Hex(kNpc11AttackPack) + " " + Hex(kNpc11IdleAnimation)}));
  EXPECT_EQ(Only("push"), (std::vector<std::string>{"push 77 803"}));
  EXPECT_EQ(Only("typed"), (std::vector<std::string>{"typed 0 111"}));
  EXPECT_EQ(Only("pending"), (std::vector<std::string>{"pending 0"}));
  // The base left 4 in the size word, so the expected size is 4 times the scale.
  EXPECT_EQ(Only("size"), (std::vector<std::string>{"size " + std::to_string(4.0f * kNpc11SizeScale())}));
  // Members must be built in this order, by rising offset, with the model last and given the NPC
  // as its owner.
  const std::vector<std::string> members = {"member 105890 96", "member 106BF9 120", "member 1084DF 156",
                                            "member D747A 208", "member 108702 240", "model 252 0"};
  std::vector<std::string> built;
  for (const auto& l : calls)
    if (l.rfind("member", 0) == 0 || l.rfind("model", 0) == 0) built.push_back(l);
  EXPECT_EQ(built, members);
  EXPECT_EQ(Only("goal"), (std::vector<std::string>{"goal reset 120", "goal object 120 0"}));
}

// The no-definition name is the object's empty name text (planted non-empty and distinct from
// the default constructor's name, so that reading the other text shows); the NPC's own name is
// a copy, compared without regard to case.
TEST_F(NpcType11ConstructTest, TheNoDefinitionNameReadsNoDefinition) {
  PlantString(core::kEmptyObjectName, "nodef");
  PlantString(core::kDefaultObjectName, "dflt");
  struct Case {
    const char* name;
    bool reads;
  };
  for (const Case& k : {Case{"nodef", false}, Case{"NoDef", false}, Case{"dflt", true}, Case{"nodefx", true},
                        Case{"", true}}) {
    calls.clear();
    // Every case constructs into new memory, so nothing from the previous object can hide a
    // missing step.
    npc = AllocFilled(1024);
    const uint32_t name = AllocString(k.name);
    Build(name);
    EXPECT_EQ(Only("definition").size(), k.reads ? 3u : 0u) << k.name;
    EXPECT_EQ(N().dormant, 1) << k.name;
    EXPECT_EQ(Only("pending"), (std::vector<std::string>{"pending 0"})) << k.name;
  }
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters {
namespace {

// AttachTo (a, b): a record of the NPC itself, a and a handle to b, in this order, handed to the
// component list's record operation, then the record's handle released.
TEST_F(NpcType11Test, AttachToHandsTheListARecordOfItselfAndReleasesItsHandle) {
  uint32_t built = 0;
  // Writes the first two fields as the real constructor would, so the list stub can read them
  // back, and remembers where the record was built.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD7450, [&, this](uint32_t r, uint32_t object, uint32_t flags, uint32_t striker) {
        built = r;
        Log("record " + Hex(object) + " " + Hex(flags) + " " + Hex(striker));
        memory::Store32(r, object);
        memory::Store32(r + 4, flags);
        return r;
      });
  // Slot 10 must receive the very record built above, not a copy elsewhere.
  SetSlot(list, 10, Stub<Thiscall, void(uint32_t, uint32_t)>([&, this](uint32_t, uint32_t r) {
    EXPECT_EQ(r, built);
    Log("list record " + Hex(memory::Load32(r)) + " " + Hex(memory::Load32(r + 4)));
  }));
  // Logged relative to the record: offset 8 is the handle, after the two words before it. It must
  // come last, while the list may still need the handle.
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&, this](uint32_t head) {
    Log("release +" + std::to_string(head - built));
    return 0u;
  });
  const uint32_t b = MakeObject({});
  calls.clear();
  // A thiscall routine removes its own arguments, so a stack pointer that differs afterwards would
  // mean a wrong argument count.
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType11AttachToAt, npc, 0x6A6Bu, b);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, (std::vector<std::string>{"record " + Hex(npc) + " 6A6B " + Hex(b),
                                             "list record " + Hex(npc) + " 6A6B", "release +8"}));
}

// The move state's Enter plays the current mode's animation (pushed with the attack blend and
// 0x803), then sets mode 1, which plays the walk and clears the mode's frames only while the owner's current state is 2.
TEST_F(NpcType11Test, TheMoveStatesEnterPlaysItsModeThenWalks) {
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
    Log("find " + memory::ReadGuestCString(pack, 32) + " " + memory::ReadGuestCString(name, 32) + " " +
        std::to_string(load));
    return 0x7E0u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t item, float b, uint32_t f) {
    EXPECT_EQ(p, N11Player(npc));
    Log("push " + Hex(item) + " " + std::to_string(b) + " " + Hex(f));
    return 0u;
  });
  const std::string push = "push 7E0 " + std::to_string(kNpc11AttackBlend()) + " 803";
  struct Case {
    int32_t mode;
    uint8_t current;
    std::vector<std::string> expected;
    int32_t frames;
  } cases[] = {
      {2, 2, {"find npc11_attack charge_a 1", push, "find npc11_attack walk 1", push}, 0},
      {3, 0, {"find npc11_attack charge_b 1", push}, 17},
      {1, 2, {"find npc11_attack walk 1", push}, 17},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    N().moveState.mode = k.mode;
    N().moveState.modeFrames = 17;
    N().stateMachine.current = k.current;
    calls.clear();
    // The state is passed by its address inside the NPC, and the routine finds the NPC through the
    // owner that SetUp stored there.
    Call<Thiscall, void(uint32_t)>(kNpcType11MoveStateEnterAt, npc + offsetof(NpcType11, moveState));
    EXPECT_EQ(calls, k.expected);
    EXPECT_EQ(N().moveState.mode, 1);
    EXPECT_EQ(N().moveState.modeFrames, k.frames);
  }
}

// The idle of the base pack: its shared idle animation pushed on the owner's player with the
// reaction blend and no flags.
TEST_F(NpcType11Test, TheIdleOfTheBasePackPushesTheIdleWithTheReactionBlend) {
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
    Log("find " + memory::ReadGuestCString(pack, 32) + " " + memory::ReadGuestCString(name, 32) + " " +
        std::to_string(load));
    return 0x7E4u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t item, float b, uint32_t f) {
    EXPECT_EQ(p, N11Player(npc));
    Log("push " + Hex(item) + " " + std::to_string(b) + " " + Hex(f));
    return 0u;
  });
  const uint32_t state = npc + offsetof(NpcType11, idleState);
  // The base fixture sets no owner for the idle state, so it is stored here; the routine takes the
  // animation player from it.
  N().idleState.owner = npc;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType11PlayIdleFromBasePackAt, state);
  EXPECT_EQ(calls, (std::vector<std::string>{"find npc11 idle 1",
                                             "push 7E4 " + std::to_string(kNpc11ReactionBlend()) + " 0"}));
}

}  // namespace
}  // namespace characters
