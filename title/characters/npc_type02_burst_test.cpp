/*
 * Runs the burst and prop-memory routines by guest address against faked effect, query, damage and
 * retirement routines, then checks what the fakes logged. Chance comes from two sources that a
 * test fixes before the call: the floats queue feeds the float draws, and math::RandomState
 * decides the percent draws. Guest constants are planted so that a number in the log can be traced
 * back to the constant behind it. Where the log is compared as a whole list, the order of effects,
 * damage and retirement is checked along with their arguments.
 */
#include <deque>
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

class NpcType02BurstTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      // An empty queue yields 0.5, which 2f - 1 maps to 0, so a test that queues nothing gets the
      // centre of the unit sphere and the redraw loop ends on its first try.
      if (floats.empty()) return 0.5f;
      const float f = floats.front();
      floats.pop_front();
      return f;
    });
    Fake<Cdecl, void(float, float, float, float, int32_t, int32_t, uint32_t, float, float, float)>(
        0x406BD, [this](float x, float y, float z, float s, int32_t n, int32_t m, uint32_t def, float vx, float vy, float vz) {
          Log("points " + V(x, y, z) + " " + std::to_string(s) + " " + std::to_string(n) + " " + std::to_string(m) + " " +
              Hex(def) + " " + V(vx, vy, vz));
        });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t cc, float v) {
          // The three words are joined with OR, so a single logged 0 proves that all of them were
          // zero.
          Log("burst " + V(x, y, z) + " " + std::to_string(s) + " " + Hex(a | b | cc) + " " + std::to_string(v));
        });
  }
  static std::string V(float x, float y, float z) {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
  }
  std::deque<float> floats;
};

// The squares of the first point sum to 1.87, so it is rejected; those of the second sum to 0.875,
// so it is kept.
TEST_F(NpcType02BurstTest, TheUnitSpherePointIsRedrawnUntilInside) {
  // (0.9, 0.9, 0.5) lies outside, (0.75, 0.5, 0.25) inside: x = 2f - 1.
  floats = {0.95f, 0.95f, 0.75f, 0.875f, 0.75f, 0.625f};
  const uint32_t out = Alloc(12);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x10FA35, out)), out);
  // An empty queue shows that both triples were drawn. A third try would have drawn 0.5 three
  // times and stored zeros, which the checks below would catch.
  EXPECT_TRUE(floats.empty());
  EXPECT_EQ(memory::LoadF32(out), 0.75f);
  EXPECT_EQ(memory::LoadF32(out + 4), 0.5f);
  EXPECT_EQ(memory::LoadF32(out + 8), 0.25f);
}

TEST_F(NpcType02BurstTest, RememberingSixPropsWrapsToTheOldestSlots) {
  std::vector<uint32_t> objects;
  for (int i = 0; i < 6; ++i) {
    objects.push_back(MakeObject({}, 96));
    Call<Cdecl, void(uint32_t)>(0x110B43, objects.back());
  }
  // Reads a slot through the guest's handle routine, not as a raw word, so the comparison is with
  // the object the handle resolves to.
  auto at = [this](uint32_t i) { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, 0x453F48 + 4 * i); };
  EXPECT_EQ(at(0), objects[4]);
  EXPECT_EQ(at(1), objects[5]);
  EXPECT_EQ(at(2), objects[2]);
  EXPECT_EQ(at(3), objects[3]);
  // The index names the next slot to overwrite: six stores over four slots leave it at 6 mod 4 =
  // 2, the slot that holds the oldest remaining object.
  EXPECT_EQ(NpcType02PropSlotIndex.Get(), 2);
}

TEST_F(NpcType02BurstTest, TheMinionBurstDamagesTheEncounterAndOthersButNoMinion) {
  PlantF32(0x1B4DF0, 10.0f);
  PlantF32(0x1B4990, 3.0f);
  PlantF32(0x1B4B2C, 4.0f);
  PlantF32(0x1B49FC, 6.0f);
  PlantF32(0x1B7AFC, 8.0f);
  PlantF32(0x1B4A94, 11.0f);
  PlantF32(0x1B478C, 13.0f);
  // These two words are set to 804300 and 0 for the length of the box query and must be put back
  // afterwards. The marker values make a missing restore visible at the end of the test.
  PlantU32(0x3189B0, 0x1111);
  PlantU32(0x3189B4, 0x2222);
  memory::Store32(0x453A38, npc);
  N().spawnedCount = 3;
  const uint32_t minion = MakeObject({}, 400);
  Game(minion).name = AllocString("Minion");
  Game(minion).position = {100.0f, 200.0f, 50.0f};
  const uint32_t twin = MakeObject({}, 400);
  // Differs from the burst's own name only in case, so sparing it shows that minions are
  // recognised by name without regard to case, not just by being the bursting object.
  Game(twin).name = AllocString("MINION");
  const uint32_t rock = MakeObject({}, 400);
  Game(rock).name = AllocString("rock");
  const uint32_t shielded = MakeObject({}, 400);
  Game(shielded).name = AllocString("crate");
  // This state bit alone keeps the crate from being damaged; the rock, which has no such bit, is
  // hit.
  Game(shielded).stateMaskLow = 0x200;
  Game(npc).name = AllocString("boss");
  const uint32_t after = MakeObject({}, 400);
  Game(after).name = AllocString("late");
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float ax, float ay, float az, float bx, float by, float bz, uint32_t list, int32_t n) {
        Log("query " + V(ax, ay, az) + " " + V(bx, by, bz) + " " + std::to_string(n) + " " + Hex(memory::Load32(0x3189B0)) +
            " " + Hex(memory::Load32(0x3189B4)));
        // The count of 5 and the zero in the sixth slot agree on where the list ends. The object
        // behind the zero must never be damaged, which catches a walk that runs past the end.
        const uint32_t found[] = {minion, twin, shielded, rock, npc, 0, after};
        for (uint32_t i = 0; i < 7; ++i) memory::Store32(list + 4 * i, found[i]);
        return 5u;
      });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + Hex(kind));
      });
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
  // No floor effect: the percent draw (state >> 16) % 100 is 99 for a state of 99 << 16 after
  // the step; plant the state that steps to it.
  const uint32_t wanted = 99u << 16;
  // 0xFEE058C5 is the inverse of 1664525 modulo 2^32, so subtracting the increment and multiplying
  // by it undoes one step of state * 1664525 + 1013904223.
  math::RandomState = (wanted - 1013904223u) * 0xFEE058C5u;
  // The draws are used in this order: 0.5 for the radius, 0.25 for the upward speed, and the last
  // three for the sphere point, where 0.75 becomes 0.5 and each 0.5 becomes 0.
  floats = {0.5f, 0.25f, 0.75f, 0.5f, 0.5f};
  Call<Cdecl, uint32_t(uint32_t)>(0x1107D0, minion);
  // The query box is the position plus and minus 8. Of the objects found, the rock takes 13 with
  // kind 10000 and the encounter itself takes 11 with kind 0, and the minion retires only after
  // the damage is dealt.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       // R = 1.5 x 10, k = 0.25 x 2 + 3, centre = P + (0.5, 0, 0) x 4
                       "points " + V(102.0f, 200.0f, 50.0f) + " 15.000000 10 30 453BD8 " + V(0.0f, 0.0f, 3.5f),
                       "burst " + V(100.0f, 200.0f, 50.0f) + " 6.000000 0 0.000000",
                       "query " + V(92.0f, 192.0f, 42.0f) + " " + V(108.0f, 208.0f, 58.0f) + " 24 804300 0",
                       "damage " + Hex(rock) + " " + Hex(minion) + " 13.000000 13.000000 10000",
                       "damage " + Hex(npc) + " " + Hex(minion) + " 11.000000 11.000000 0", "retire " + Hex(minion)}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0x1111u);
  EXPECT_EQ(memory::Load32(0x3189B4), 0x2222u);
  EXPECT_EQ(N().spawnedCount, 2);
  // Without a live encounter no count changes.
  memory::Store32(0x453A38, 0);
  // The first burst advanced the random state, so it is planted again to keep the floor effect out
  // of this run too.
  math::RandomState = (wanted - 1013904223u) * 0xFEE058C5u;
  calls.clear();
  Call<Cdecl, uint32_t(uint32_t)>(0x1107D0, minion);
  EXPECT_EQ(N().spawnedCount, 2);
  EXPECT_EQ(calls.back(), "retire " + Hex(minion));
}

TEST_F(NpcType02BurstTest, TheMinionBurstMarksAPointOnTheFloorOneTimeInFive) {
  PlantF32(0x1B83D4, 77.0f);
  PlantF32(0x1B4FD4, 9.0f);
  PlantU32(0x2AFD54, 0x5150);
  const uint32_t minion = MakeObject({}, 400);
  Game(minion).name = AllocString("Minion");
  Game(minion).position = {1.0f, 2.0f, 3.0f};
  // The box around the minion (an empty list), and the minion's retirement.
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B7AFC, 6.0f);
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t list, int32_t most) {
        EXPECT_EQ(x0, 1.0f - 6.0f);
        EXPECT_EQ(y0, 2.0f - 6.0f);
        EXPECT_EQ(z0, 3.0f - 6.0f);
        EXPECT_EQ(x1, 1.0f + 6.0f);
        EXPECT_EQ(y1, 2.0f + 6.0f);
        EXPECT_EQ(z1, 3.0f + 6.0f);
        EXPECT_NE(list, 0u);
        EXPECT_EQ(most, 24);
        // Zero is stored in the first slot as well as returned as the count, so the list reads as
        // empty by either measure.
        memory::Store32(list, 0);
        return 0u;
      });
  int retired = 0;
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [&retired, minion](uint32_t o) {
    EXPECT_EQ(o, minion);
    ++retired;
  });
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t l, float x, float y, float z, float r) {
    Log("floor " + Hex(l) + " " + V(x, y, z) + " " + std::to_string(r));
    // The floor height differs from the minion's own z of 3, so the circle's z shows that the
    // probe's result was used.
    return -4.0;
  });
  Fake<Cdecl, void(float, float, float, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
      0x3C4EE, [this](float x, float y, float z, uint32_t a, float r, uint32_t, uint32_t, uint32_t) {
        Log("circle " + V(x, y, z) + " " + Hex(a) + " " + std::to_string(r));
      });
  // The draw is taken modulo 100 and marks below 20: 19 is the last value that marks, 20 the first
  // that does not, and 119 marks because it reduces to 19.
  for (const auto& [percent, marks] : std::vector<std::pair<uint32_t, bool>>{{19, true}, {20, false}, {119, true}}) {
    calls.clear();
    const uint32_t wanted = percent << 16;
    math::RandomState = (wanted - 1013904223u) * 0xFEE058C5u;
    Call<Cdecl, uint32_t(uint32_t)>(0x1107D0, minion);
    EXPECT_EQ(Logged("floor 5150 " + V(1.0f, 2.0f, 3.0f) + " 9.000000"), marks) << percent;
    // The circle's fourth argument is the upper half of the state one step after the percent draw,
    // so the expected value is computed by stepping the generator forward once more.
    const uint32_t next = (wanted * 1664525u + 1013904223u) >> 16;
    EXPECT_EQ(Logged("circle " + V(1.0f, 2.0f, -4.0f) + " " + Hex(next) + " 77.000000"), marks) << percent;
  }
  // The minion retires once per pass, whether or not the floor was marked.
  EXPECT_EQ(retired, 3);
}

TEST_F(NpcType02BurstTest, TheEffectBurstAddsAnExtraBurstThreeTimesInTen) {
  PlantF32(0x1B4FE8, 4.0f);
  PlantF32(0x1B4788, 2.5f);
  PlantF32(0x2AFA3C, 0.0f);
  const uint32_t p = Alloc(12);
  memory::Ref<math::Vec3f>(p) = {5.0f, 6.0f, 7.0f};
  // 29 and 30 sit on either side of the limit, so an off-by-one in the comparison fails one of the
  // passes.
  for (const auto& [percent, extra] : std::vector<std::pair<uint32_t, bool>>{{29, true}, {30, false}}) {
    calls.clear();
    math::RandomState = ((percent << 16) - 1013904223u) * 0xFEE058C5u;
    floats = {0.75f, 0.5f, 0.5f};
    Call<Cdecl, void(uint32_t, float)>(0x110B6E, p, 3.0f);
    std::vector<std::string> expected = {"points " + V(5.0f, 6.0f, 7.0f) + " 3.000000 25 25 453D90 " + V(0.0f, 0.0f, 0.0f)};
    // The extra burst is offset by the sphere point times 4: 2 x 0.75 - 1 = 0.5, and 5 + 0.5 x 4 =
    // 7, while y and z stay where they were.
    if (extra) expected.push_back("burst " + V(7.0f, 6.0f, 7.0f) + " 2.500000 0 0.000000");
    EXPECT_EQ(calls, expected) << percent;
  }
}

}  // namespace
}  // namespace characters
