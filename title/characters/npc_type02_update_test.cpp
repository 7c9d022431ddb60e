/*
 * Runs NpcType02's frame step, per-frame update and message handler through their guest addresses,
 * with the surrounding calls replaced by fakes that write to a shared log. The step fixture builds
 * stub members whose answers come from fixture fields, so a test sets a field, runs a step and
 * compares the log and the character's fields. The update fixture builds on it and adds the state
 * tables, an available hero and the fakes of the prop search. Log order matters: some tests
 * compare the whole call list or read entries by index.
 */
#include <string>
#include <vector>

#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

// The frame step's members: the goal channel answers the radius, the AI object writes the turn
// into the record, the attachment answers whether the character is held.
class NpcType02StepTest : public NpcType02Test {
 protected:
  // The base setup has to run first, because it provides npc and the default fakes that the slots
  // below are attached to. Slot numbers here must match the ones StepFrame calls.
  void SetUp() override {
    NpcType02Test::SetUp();
    // The bit pattern of 1.0f. StepFrame copies it into the record's second word, which is why the
    // member log lines end in 3F800000.
    PlantU32(0x1B3D70, 0x3F800000);
    // The activation radius's lower limit; the default radius of 500 lies above it.
    PlantF32(0x1B4A94, 300.0f);
    const uint32_t goal = MakeObject({});
    // The lambda reads the field when called, so a test can change radius between steps without
    // building the goal again.
    SetSlot(goal, 9, Stub<Thiscall, double(uint32_t)>([this, goal](uint32_t g) {
              EXPECT_EQ(g, goal);
              return radius;
            }));
    const uint32_t parts = MakeObject({{12, Returns(goal)}});
    // Stands in for the member that decides the turn. It writes 16 bits at offset 20 and logs the
    // word at offset 24, the activation flag, so "parts 1" means just activated.
    SetSlot(parts, 1, Stub<Thiscall, void(uint32_t, uint32_t)>([this, parts](uint32_t p, uint32_t r) {
              EXPECT_EQ(p, parts);
              memory::Store16(r + 20, uint16_t(turn));
              Log("parts " + std::to_string(memory::Load32(r + 24)));
            }));
    SetSlot(npc, 35, Returns(parts));
    SetSlot(npc, 34, Returns(Member("motion", 1)));
    SetSlot(npc, 41, Returns(Member("components", 7)));
    SetSlot(npc, 36, Returns(Member("sink", 5)));
    const uint32_t attachment = MakeObject({});
    SetSlot(attachment, 9, Stub<Thiscall, uint32_t(uint32_t)>([this, attachment](uint32_t a) {
              EXPECT_EQ(a, attachment);
              return attached;
            }));
    SetSlot(npc, 37, Returns(attachment));
    // As a signed 16-bit value 0xFF00 is -256, which catches a heading read without sign
    // extension: the sums would come out 65536 too high.
    SetSlot(npc, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, npc);
      return uint16_t(0xFF00);
    }));
    SetSlot(npc, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t self, int32_t h) {
      EXPECT_EQ(self, npc);
      Log("heading " + std::to_string(h));
    }));
    // Sets or clears bit 0x10 the way the real call is expected to. StepFrame compares that bit
    // before and after, so this fake decides which flag ends up in the record.
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      Log("activate " + std::to_string(r));
      if (becomesActive) Game(o).stateMaskLow |= 0x10; else Game(o).stateMaskLow &= ~0x10u;
      return becomesActive;
    });
    Fake<Cdecl, void(uint32_t)>(0xD0ADB, [this](uint32_t o) { Log("dim " + Hex(o)); });
    // The four trailing arguments are ORed together, so the final 0 in the log line shows that
    // each of them was 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Log("move " + Hex(o) + " " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) +
              " " + Hex(a | b | cc | e));
          return 0u;
        });
  }
  // A member whose slot `slot` logs the record's owner and unit.
  uint32_t Member(const std::string& name, uint32_t slot) {
    const uint32_t o = MakeObject({});
    SetSlot(o, slot, Stub<Thiscall, void(uint32_t, uint32_t)>([this, name](uint32_t, uint32_t r) {
      // Written into the record's displacement, so the values in the "move" line prove that the
      // step passes on what a member left there.
      memory::Ref<math::Vec3f>(r + 8) = {4.5f, -1.25f, 0.75f};
      Log(name + " " + Hex(memory::Load32(r)) + " " + Hex(memory::Load32(r + 4)));
    }));
    return o;
  }
  void Step() { Call<Thiscall, void(uint32_t)>(0x1116D6, npc); }

  double radius = 500.0;
  int32_t turn = 0;
  // Nonzero makes the attachment report the character as held.
  uint32_t attached = 0;
  bool becomesActive = true;
};

// With heading -256 and a turn of 0x100 the new heading is 0. Comparing the full list also pins
// the order: activation first, members before the move, sink last.
TEST_F(NpcType02StepTest, TheMembersFillTheRecordThenTheTurnAndMoveAreApplied) {
  turn = 0x100;
  Step();
  const std::string o = Hex(npc);
  EXPECT_EQ(calls, (std::vector<std::string>{"activate 500", "motion " + o + " 3F800000", "dim " + o, "parts 1",
                                             "components " + o + " 3F800000", "heading 0", "move " + o + " 4.500000 -1.250000 0.750000 0",
                                             "sink " + o + " 3F800000"}));
}

// Index 0 is the activation call and index 3 the parts call, after motion and dim.
TEST_F(NpcType02StepTest, TheRadiusHasAFloorAndTheActivationChangeIsFlagged) {
  radius = 120.0;
  Step();
  EXPECT_EQ(calls[0], "activate 300");
  EXPECT_EQ(calls[3], "parts 1");
  calls.clear();
  // The bit goes from set to clear here, which gives flag 2. The next step finds it already clear,
  // so nothing changed and the flag is 0.
  becomesActive = false;
  Step();
  EXPECT_EQ(calls[3], "parts 2");
  calls.clear();
  Step();
  EXPECT_EQ(calls[3], "parts 0");
  calls.clear();
  // Too large for 32 bits, so the truncation yields 0x80000000, logged as -2147483648.
  radius = 5e9;
  Step();
  EXPECT_EQ(calls[0], "activate -2147483648");
}

// Tries both sides of the limit in both directions: 5461 and -5461 only accumulate, one unit more
// starts a script.
TEST_F(NpcType02StepTest, ATurnPastThirtyDegreesStartsATurnScript) {
  struct Case { int32_t turn; uint32_t script; };
  for (const Case k : {Case{5461, 0}, Case{5462, 0x1C7E28}, Case{-5461, 0}, Case{-5462, 0x1C7E38}}) {
    calls.clear();
    N().turnAccumulator = 0;
    // An arbitrary nonzero start value: finding 7 afterwards shows that the timer was left alone,
    // and 60 that a script was started.
    N().turnScriptTimer = 7;
    turn = k.turn;
    Step();
    if (k.script == 0) {
      EXPECT_FALSE(Logged("script " + Hex(npc) + " 1C7E28")) << k.turn;
      EXPECT_FALSE(Logged("script " + Hex(npc) + " 1C7E38")) << k.turn;
      EXPECT_EQ(N().turnAccumulator, k.turn);
      EXPECT_EQ(N().turnScriptTimer, 7);
    } else {
      EXPECT_TRUE(Logged("script " + Hex(npc) + " " + Hex(k.script))) << k.turn;
      EXPECT_EQ(N().turnAccumulator, 0);
      EXPECT_EQ(N().turnScriptTimer, 60);
    }
  }
  // Small turns both ways cancel out.
  N().turnAccumulator = 5000;
  // 5000 - 400 + 800 = 5400, which is under 5461, so the sum survives both steps and no script
  // clears it.
  turn = -400;
  Step();
  turn = 800;
  Step();
  EXPECT_EQ(N().turnAccumulator, 5400);
}

TEST_F(NpcType02StepTest, AnAttachedCharacterNeitherTurnsNorMoves) {
  attached = 1;
  // Enough to pass the script limit by itself, so an unchanged accumulator of 100 shows that the
  // whole block was skipped.
  turn = 6000;
  N().turnAccumulator = 100;
  Step();
  EXPECT_EQ(N().turnAccumulator, 100);
  for (const auto& l : calls) {
    // rfind with position 0 returns 0 only when the line starts with the word, so this is a prefix
    // test.
    EXPECT_NE(l.rfind("heading", 0), 0u) << l;
    EXPECT_NE(l.rfind("move", 0), 0u) << l;
  }
  // Being held does not keep the sink from getting its record.
  EXPECT_EQ(calls.back(), "sink " + Hex(npc) + " 3F800000");
}

TEST_F(NpcType02StepTest, InStateSevenOrAHighAIModeTheTurnIsAppliedButNotCounted) {
  turn = 6000;
  N().state = 7;
  Step();
  EXPECT_EQ(N().turnAccumulator, 0);
  // -256 + 6000 = 5744: the heading changes although the accumulator stays at 0.
  EXPECT_TRUE(Logged("heading " + std::to_string(-256 + 6000)));
  // Back to an ordinary state, so that the AI mode is the only thing left that can hold back the
  // count.
  N().state = 1;
  aiMode = 2;
  calls.clear();
  Step();
  EXPECT_EQ(N().turnAccumulator, 0);
  EXPECT_TRUE(Logged("heading " + std::to_string(-256 + 6000)));
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The whole update: the frame step's members as above, the switches' tables planted.
class NpcType02UpdateTest : public NpcType02StepTest {
 protected:
  // Each table entry gets its own label, so by default the handler index equals the state. A test
  // that wants shared labels overwrites an entry.
  void SetUp() override {
    NpcType02StepTest::SetUp();
    for (uint32_t i = 0; i < 8; ++i) PlantU32(0x115FBB + 4 * i, 0x115F90 + i);
    for (uint32_t i = 0; i < 9; ++i) PlantU32(0x11601E + 4 * i, 0x115FF0 + i);
    // One available hero, without which UpdateBehaviour returns before its switch.
    PlantU32(0x2C2F94, 1);
    // Logs the box's lower and upper x and the list limit, then writes the test's objects into the
    // caller's list. The written entries, not the count it returns, are what the search walks.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float ax, float, float, float bx, float, float, uint32_t list, int32_t n) {
          Log("query " + std::to_string(ax) + " " + std::to_string(bx) + " " + std::to_string(n));
          for (uint32_t i = 0; i < found.size(); ++i) memory::Store32(list + 4 * i, found[i]);
          return uint32_t(found.size());
        });
    // Answers the object itself if the test listed it as a prop and 0 otherwise, which is how the
    // search tells props from other objects.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t, uint32_t, uint32_t, uint32_t) {
          for (uint32_t p : props) if (p == o) return o;
          return 0u;
        });
    Fake<Thiscall, void(uint32_t)>(0x1111D2, [this](uint32_t p) { Log("display " + Hex(p)); });
    // A draw of 0 would pass the ambient effects' chance tests, so a test with the second form
    // must keep the effects off or replace this fake.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return 0;
    });
    N().homePosition = {100.0f, 0.0f, 0.0f};
    PlantF32(0x1B8490, 40.0f);
    // Switches the prop search off by default; tests that need it clear the flag.
    N().propsFound = 1;
  }
  void Update() { Call<Thiscall, void(uint32_t)>(0x116091, npc); }

  std::vector<uint32_t> found;
  std::vector<uint32_t> props;
};

TEST_F(NpcType02UpdateTest, WithoutAnAvailableHeroTheEncounterResetsAndRunsNoHandler) {
  PlantU32(0x2C2F94, 0);
  N().propsFound = 0;
  // A nonzero state, since only then does the update without heroes perform its reset.
  N().state = 5;
  N().behaviourSet = 1;
  N().stateTimer = 30;
  N().behaviourSetTimer = 40;
  Update();  // a state-5 handler would trap
  EXPECT_EQ(N().state, 0);
  EXPECT_EQ(N().previousState, 5);
  EXPECT_EQ(N().stateTimer, 0);
  // The reset zeroes the state timer but not the behaviour set's, which goes on from 40 to 41.
  EXPECT_EQ(N().behaviourSetTimer, 41);
  EXPECT_EQ(N().behaviourSet, 1);
  EXPECT_TRUE(Logged("script " + Hex(npc) + " 1C7E50"));
  EXPECT_TRUE(Logged("target player " + Hex(npc) + " -1"));
  // The search was still open, so the absence of a query shows that the update returned before
  // reaching it.
  for (const auto& l : calls) EXPECT_NE(l.rfind("query", 0), 0u);
  calls.clear();
  // A marker value. In the second update the state is already 0, so previousState keeps the 9, the
  // script does not start again and the state timer simply counts to 1.
  N().previousState = 9;
  Update();
  EXPECT_EQ(N().stateTimer, 1);
  EXPECT_EQ(N().behaviourSetTimer, 42);
  EXPECT_EQ(N().previousState, 9);
  EXPECT_FALSE(Logged("script " + Hex(npc) + " 1C7E50"));
}

TEST_F(NpcType02UpdateTest, SetFourRunsNoSwitchButStillSearchesForProps) {
  N().behaviourSet = 4;
  N().state = 5;
  N().propsFound = 0;
  Update();
  // Home x 100 with a half size of 40 gives 60 and 140.
  EXPECT_TRUE(Logged("query 60.000000 140.000000 128"));
  EXPECT_EQ(N().stateTimer, 1);
}

TEST_F(NpcType02UpdateTest, TheSwitchesHandTheStateToTheHandlerOfTheirSet) {
  // A decisionAfter of 1 marks a handler that counted the decision timer; stateAfter shows whether
  // the handler or nothing changed the state.
  struct Case { int32_t set, state; uint8_t secondForm; int32_t stateAfter, decisionAfter; };
  // State 0 in the second form tells the sets apart: set 1 passes flag 1 and stays in 0, sets 2
  // and 3 pass 0 and go to 1. The states 7, 8, 13, -1 and 2 are ones their set has no handler for,
  // so state and decision timer must stay as they were.
  for (const Case k : {Case{1, 1, 0, 1, 1}, Case{2, 1, 0, 1, 1}, Case{1, 0, 1, 0, 0}, Case{2, 0, 1, 1, 0},
                       Case{3, 0, 1, 1, 0}, Case{1, 7, 0, 7, 0}, Case{2, 7, 0, 7, 0}, Case{3, 7, 0, 7, 0},
                       Case{1, 8, 0, 8, 0}, Case{1, 13, 0, 13, 0}, Case{2, -1, 0, -1, 0}, Case{3, 2, 0, 2, 0},
                       Case{3, 1, 0, 1, 1}}) {
    N().behaviourSet = k.set;
    N().state = k.state;
    N().secondForm = k.secondForm;
    N().decisionTimer = 0;
    N().stateTimer = 3;
    N().closeRange = 0.0f;
    Game(npc).stateMaskLow = 0x800010;  // no ambient effects
    Update();
    EXPECT_EQ(N().state, k.stateAfter) << k.set << " " << k.state;
    EXPECT_EQ(N().decisionTimer, k.decisionAfter) << k.set << " " << k.state;
  }
}

TEST_F(NpcType02UpdateTest, TheSwitchesFollowTheImageTables) {
  // Set 1's table sending state 3 to the label of state 1 runs the attack choice there.
  PlantU32(0x115FBB + 12, 0x115F91);
  // Offset 12 is entry 3, now holding entry 1's label, so the lookup finds index 1 first.
  N().behaviourSet = 1;
  N().state = 3;
  Update();
  EXPECT_EQ(N().decisionTimer, 1);
}

TEST_F(NpcType02UpdateTest, ThePropSearchCountsFourFreeSlotsOnce) {
  N().propsFound = 0;
  N().behaviourSet = 4;
  const uint32_t rock = MakeObject({}, 384);
  for (int i = 0; i < 5; ++i) props.push_back(MakeObject({}, 384));
  // The rock is not listed as a prop and must be passed over without taking a slot; the 0 must end
  // the walk before props[2].
  found = {rock, props[0], props[1], 0, props[2]};
  Update();
  // Two of four props are not enough to set the flag.
  EXPECT_EQ(N().propsFound, 0u);
  EXPECT_TRUE(Logged("display " + Hex(props[0])));
  EXPECT_TRUE(Logged("display " + Hex(props[1])));
  EXPECT_FALSE(Logged("display " + Hex(props[2])));  // after the empty entry
  // The next frame finds slot 0 taken: every prop is skipped and none is counted.
  calls.clear();
  found = {props[0], props[1], props[2], props[3], props[4]};
  Update();
  EXPECT_EQ(N().propsFound, 0u);
  for (const auto& l : calls) EXPECT_NE(l.rfind("display", 0), 0u) << l;
  // With the slots free the first four are taken and the search ends.
  for (uint32_t i = 0; i < 4; ++i) memory::Store32(0x453F48 + 4 * i, 0);
  // Reset together with the four handles, so that remembering starts again at the first slot.
  NpcType02PropSlotIndex = 0;
  calls.clear();
  // Slots fill in list order: props[4], props[3], props[2] and props[1] take 0 to 3, and props[0]
  // is left over.
  found = {rock, props[4], props[3], props[2], props[1], props[0]};
  Update();
  EXPECT_EQ(N().propsFound, 1u);
  EXPECT_TRUE(Logged("display " + Hex(props[1])));
  EXPECT_FALSE(Logged("display " + Hex(props[0])));
  // Offset 12 is slot 3, the last one filled.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, 0x453F48 + 12)), props[1]);
  calls.clear();
  Update();
  for (const auto& l : calls) EXPECT_NE(l.rfind("query", 0), 0u);
}

TEST_F(NpcType02UpdateTest, TheSecondFormAddsItsSparksAndGlowEveryFrame) {
  // Distinct small values, so a mixed-up constant shows in the expected numbers.
  for (const auto& [addr, v] : std::vector<std::pair<uint32_t, float>>{
           {0x1B4FE8, 2.0f}, {0x1B4948, 3.0f}, {0x1B49F4, 4.0f}, {0x1B4FF8, 5.0f}, {0x1B4DF0, 6.0f}, {0x1B4A6C, 7.0f},
           {0x1B4FD4, 8.0f}, {0x1C4F60, 9.0f}, {0x1B4A68, 1.5f}, {0x1B4990, 2.5f}}) {
    PlantF32(addr, v);
  }
  PlantU32(0x2C2FD8, 0x77);
  N().secondForm = 1;
  N().behaviourSet = 4;
  // Used in order: 19 is the highest draw that adds a segment, 34 sets its count to 49, and 39 is
  // the highest that adds the extra sparks. Later draws get 99 and fail.
  std::vector<int32_t> randoms = {19, 34, 39};
  size_t next = 0;
  Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [&, this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return next < randoms.size() ? randoms[next++] : 99;
  });
  // Half the range, giving the upper end a height of 3 + 4 * 0.5 = 5.
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
    EXPECT_EQ(o, npc);
    return 0.5;
  });
  // The same vector on each call, so each expected offset is this one times a constant.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {1.0f, -1.0f, 0.5f};
    return out;
  });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x2C04D, [this](uint32_t m, uint32_t a, uint32_t b, uint32_t n, uint32_t w, float p, float q, uint32_t r, uint32_t g,
                      uint32_t bl, uint32_t o) {
        const math::Vec3f& va = memory::Ref<math::Vec3f>(a);
        const math::Vec3f& vb = memory::Ref<math::Vec3f>(b);
        Log("segment " + Hex(m) + " " + std::to_string(va.x) + "," + std::to_string(va.y) + "," + std::to_string(va.z) + " " +
            std::to_string(vb.x) + "," + std::to_string(vb.y) + "," + std::to_string(vb.z) + " " + std::to_string(n) + " " +
            std::to_string(w) + " " + std::to_string(p) + " " + std::to_string(q) + " " + Hex(r) + Hex(g) + Hex(bl) + " " + Hex(o));
      });
  // Kept apart from calls, because the number and order of the particles are checked by index.
  std::vector<std::string> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float) {
    const math::Vec3f& vp = memory::Ref<math::Vec3f>(p);
    const math::Vec3f& vv = memory::Ref<math::Vec3f>(v);
    emits.push_back(Hex(def) + " " + std::to_string(vp.x) + "," + std::to_string(vp.y) + "," + std::to_string(vp.z) + " " +
                    std::to_string(vv.x) + "," + std::to_string(vv.y) + "," + std::to_string(vv.z));
  });
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x606D9, [this](float x, float y, float z, float a, float s, uint32_t r, uint32_t g, uint32_t b, uint32_t al,
                      uint32_t w, uint32_t an, uint32_t l) {
        Log("sprite " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + " " + std::to_string(a) + " " +
            std::to_string(s) + " " + std::to_string(r) + std::to_string(g) + std::to_string(b) + std::to_string(al) + " " +
            Hex(w) + Hex(an) + Hex(l));
      });
  Update();
  // A = (2, -2, 3 + 4 x 0.5), B = (5, -5, 0), n = 34 % 35 + 15.
  EXPECT_TRUE(Logged("segment 6000 5.000000,-5.000000,0.000000 2.000000,-2.000000,5.000000 49 100 1.500000 2.500000 FF6478 " + Hex(npc)));
  // Five sparks at the upper end, then ten pairs of dust and spark at the ground: 5 + 10 * 2 = 25.
  ASSERT_EQ(emits.size(), 25u);
  // The character stands at (10, 20, 30), so the upper end is (12, 18, 35). Entry 5 is the first
  // ground particle, at height 0.
  EXPECT_EQ(emits[0], "453DE8 12.000000,18.000000,35.000000 4.000000,-4.000000,2.000000");
  EXPECT_EQ(emits[5], "453CE0 15.000000,15.000000,0.000000 2.000000,-2.000000,3.000000");
  EXPECT_EQ(emits[6], "453DE8 15.000000,15.000000,0.000000 2.000000,-2.000000,3.000000");
  // Glow: position + (6, -6, 3), raised by 7, twice, 5 lower the second time.
  EXPECT_TRUE(Logged("sprite 16.000000,14.000000,40.000000 8.000000 9.000000 10010020072 7702"));
  EXPECT_TRUE(Logged("sprite 16.000000,14.000000,35.000000 8.000000 9.000000 10010020072 7702"));
  // Out: nothing at all.
  calls.clear();
  emits.clear();
  // The bit that marks the character as out; the second form is still set, so this bit alone must
  // silence the effects.
  Game(npc).stateMaskLow |= 0x800000;
  Update();
  EXPECT_TRUE(emits.empty());
  EXPECT_FALSE(Logged("sprite 16.000000,14.000000,40.000000 8.000000 9.000000 10010020072 7702"));
}

TEST_F(NpcType02UpdateTest, MessagesFromUnknownObjectsStartTheScriptAndARetarget) {
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD7450, [this](uint32_t r, uint32_t s, uint32_t code, uint32_t o) {
    Log("record " + Hex(s) + " " + Hex(code) + " " + Hex(o));
    // Offset 8 is what HandleMessage later hands to kReleaseLinks, so the fake has to leave it
    // zeroed and not hold stack remains.
    memory::Store32(r + 8, 0);
    return r;
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCE49E, [this](uint32_t o, uint32_t) { Log("forward " + Hex(o)); });
  // The empty name text, planted non-empty beside a different default name; the object's
  // name is a copy that differs in case only.
  PlantString(0x1BA3D0, "noname");
  PlantString(0x1BA3D8, "dflt");
  const uint32_t prop = MakeObject({}, 384);
  Game(prop).stateMaskHigh = 2;
  Game(prop).name = AllocString("pillar");
  // Offset 8 is the third handle, so the handler has to look beyond the first two slots to
  // recognise the prop.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, 0x453F48 + 8, prop);
  const uint32_t unnamed = MakeObject({}, 384);
  // Without this bit the message would be dropped before the name is compared.
  Game(unnamed).stateMaskHigh = 2;
  Game(unnamed).name = AllocString("NoName");
  const uint32_t stranger = MakeObject({}, 384);
  Game(stranger).name = AllocString("Visitor");
  // Clears the log first, so a size of 2 afterwards means that the record was built and forwarded
  // and nothing else happened.
  auto send = [&](uint32_t o) {
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x115EDE, npc, 0x33, o);
  };
  // The null object is still recorded and forwarded; only the reaction is skipped.
  send(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"record " + Hex(npc) + " 33 0", "forward " + Hex(npc)}));
  send(prop);
  EXPECT_EQ(calls.size(), 2u);
  send(unnamed);
  EXPECT_EQ(calls.size(), 2u);
  send(stranger);  // lacks the high bit 0x2
  EXPECT_EQ(calls.size(), 2u);
  Game(stranger).stateMaskHigh = 2;
  // Mode 7 is the first that refuses the reaction and mode 6 the last that allows it.
  aiMode = 7;
  send(stranger);
  EXPECT_EQ(calls.size(), 2u);
  aiMode = 6;
  send(stranger);
  EXPECT_EQ(calls, (std::vector<std::string>{"record " + Hex(npc) + " 33 " + Hex(stranger), "forward " + Hex(npc),
                                             "target object " + Hex(npc) + " " + Hex(stranger),
                                             "player script " + Hex(npc) + " 2"}));
  EXPECT_EQ(N().retargetPending, 1u);
}

}  // namespace
}  // namespace characters
