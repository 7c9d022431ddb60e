/*
 * Calls the model characters' drawing, posing and update routines by guest address and replaces
 * the routines they use with fakes that write lines to a call log. Fakes that produce a matrix put
 * a marker number in its first element, so a line like "multiply 1 2 1" tells which matrices met
 * and whether the output overlaps the first. The fixtures build on one another: drawing, then
 * posing, then the update with health, scripts, heroes and components. Tests change fixture fields
 * that the fakes read when called, then compare the log and memory.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/members/model_characters.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// Joins the values with single spaces in %g form, so 103.0f prints as "103" and the expected
// strings leave out trailing zeros.
std::string ModelFrameNumbers(std::initializer_list<float> v) {
  std::string s;
  for (float f : v) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%g", s.empty() ? "" : " ", f);
    s += b;
  }
  return s;
}
std::string ModelFrameVec(uint32_t at) {
  const math::Vec3f& v = memory::Ref<math::Vec3f>(at);
  return ModelFrameNumbers({v.x, v.y, v.z});
}

// A model character whose members, model instance and the model routines are fakes.
class ModelCharactersFrameTest : public MembersTest {
 protected:
  // Later fixtures call this first and then replace some of its slots, so their own settings have
  // to come after it.
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    record = Filled(0x400, 0x00);
    pose = 0x5E5E;
    instance = Filled(1008, 0x00);
    // Slots 0 and 1 are empty because these tests reach only slot 2, the plain step, and slot 3,
    // the step with a matrix.
    memory::Store32(instance, MakeVtable({0, 0, Stub<Thiscall, void(uint32_t)>([this](uint32_t o) { Log(o == instance ? "instance step" : "step of " + Hex(o)); }),
                                          Stub<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
                                              [this](uint32_t, float a, float b, float d, uint32_t j) {
                                                Log("instance move " + ModelFrameNumbers({a, b, d}) + " " + Hex(j));
                                              })}));
    // Builds the chain the code walks: slot 35 of the character gives the parts, slot 7 of those
    // gives the animated part, and slot 10 of that gives the pose value.
    const uint32_t part = MakeOwner({{10, pose}});
    const uint32_t parts = MakeOwner({{7, part}});
    render = MakeOwner({});
    SetSlot(render, 1, AskedOf<uint32_t>(render, [this] { return record; }));
    SetSlot(render, 15, AskedOf<double>(render, [] { return 1.75; }));
    // 1176 bytes is the size of the attached class, the larger of the two, so the same object can
    // be passed to either class's routines.
    self = MakeOwner({{35, parts}, {38, render}}, 1176);
    // Differs from the rectAngle of 0x4000 set below, so a logged rotation shows its source: 2345
    // comes from the slot and 4000 from the field.
    SetSlot(self, 3, AskedOf<uint32_t>(self, [] { return 0x2345u; }));
    SetSlot(self, 7, AskedOf<double>(self, [] { return 6.0; }));
    // Logs every request, which lets the drawing test count how often the distance is asked for.
    SetSlot(self, 17, Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, self);
      Log("ahead");
      return ahead;
    }));
    Game(self).position = {10.0f, 20.0f, 30.0f};
    Game(self).rectAngle = 0x4000;
    Game(self).drawRadius = 9;
    memory::Store32(self + 1144, instance);

    PlantF32(0x1B4788, 100.0f);
    PlantF32(0x1B4990, 0.5f);
    // Another angle would answer 9.0 and throw the drawn point far off, so the heading is checked
    // through the result.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x4000 ? 0.25 : 9.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x4000 ? 0.75 : 9.0; });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(0x375C3, [this](uint32_t out, float x, float y, float z,
                                                                                  int32_t a) {
      Log("rotation " + ModelFrameNumbers({x, y, z}) + " " + Hex(uint32_t(a)));
      memory::StoreF32(out, 1.0f);
      return out;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t p, int32_t k, uint32_t out, float s) {
          EXPECT_EQ(std::make_tuple(model, x, y, z, h, p, s), std::make_tuple(record, 0.0f, 0.0f, 0.0f, 0, pose, 1.0f));
          // Requires the caller to have zeroed the matrix before asking for the node; the marker 2
          // is written afterwards.
          EXPECT_EQ(memory::LoadF32(out), 0.0f);  // a cleared matrix
          Log("node matrix " + std::to_string(k));
          memory::StoreF32(out, 2.0f);
        });
    // Leaves the output as it was. After the node matrix is multiplied in place its marker is
    // still 2, which is why the root is later logged as "root 2".
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t out, uint32_t a, uint32_t b) {
      Log("multiply " + std::to_string(out == a) + " " + ModelFrameNumbers({memory::LoadF32(a), memory::LoadF32(b)}));
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1D474, [this](uint32_t m, uint32_t matrix) {
      EXPECT_EQ(m, instance);
      Log("root " + ModelFrameNumbers({memory::LoadF32(matrix)}));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, uint32_t)>(
        0x1D513, [this](uint32_t m, uint32_t p, float a, float b, uint32_t word) {
          EXPECT_EQ(m, instance);
          Log("draw " + ModelFrameVec(p) + " " + ModelFrameNumbers({a, b}) + " " + std::to_string(word));
        });
    Fake<Thiscall, void(uint32_t)>(0xD9277, [this](uint32_t o) { Log("prepare " + Hex(o)); });
  }
  uint32_t self = 0, render = 0, record = 0, pose = 0, instance = 0;
  double ahead = 0.0;
};

// At 4 ahead the point is 10 + 4 * 0.25 = 11 and 20 + 4 * 0.75 = 23; at -8 it is 10 - 2 = 8 and 20
// - 6 = 14. Zero asks for the distance once, and the other cases, NaN included, ask three times.
TEST_F(ModelCharactersFrameTest, AttachedModelIsDrawnAtNodeFourteenAheadOfTheCharacter) {
  struct Case {
    double ahead;
    std::string position;
    std::vector<std::string> aheadCalls;
  };
  // x, y from the position, z = 100 + 0.5 * 6; ahead along the heading 0x4000 (cos 0.25, sin 0.75).
  for (const Case& k : {Case{0.0, "10 20 103", {"ahead"}}, Case{4.0, "11 23 103", {"ahead", "ahead", "ahead"}},
                        Case{-8.0, "8 14 103", {"ahead", "ahead", "ahead"}},
                        Case{std::nan(""), "nan nan 103", {"ahead", "ahead", "ahead"}}}) {
    ahead = k.ahead;
    // Cleared for each case, because the whole log is compared with an exact list.
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0x10A4AD, self);
    std::vector<std::string> want{"rotation 10 20 30 4000", "node matrix 14", "multiply 1 2 1", "root 2"};
    want.insert(want.end(), k.aheadCalls.begin(), k.aheadCalls.end());
    want.push_back("draw " + k.position + " 9 1.75 3");
    want.push_back("prepare " + Hex(self));
    EXPECT_EQ(calls, want) << k.ahead;
  }
  // Without an instance nothing is drawn, but the object is still prepared.
  memory::Store32(self + 1144, 0);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10A4AD, self);
  EXPECT_EQ(calls, std::vector<std::string>{"prepare " + Hex(self)});
}

class PoseAttachedModelTest : public ModelCharactersFrameTest {
 protected:
  void SetUp() override {
    ModelCharactersFrameTest::SetUp();
    // Powers of two, paired by index with the addresses below, so each offset can be recognised in
    // a sum. The last, 0.25, is the step weight.
    const float k[] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 0.25f};
    const uint32_t at[] = {0x1BCFF8, 0x1B59A8, 0x1B4ACC, 0x1B49C0, 0x1B4A0C, 0x1B4A04, 0x1B479C};
    for (int i = 0; i < 7; ++i) PlantF32(at[i], k[i]);
    // Four slots of 48 bytes filled with 0xEE, so a slot that was never written can be told from
    // one that was.
    slots = Filled(48 * 4, 0xEE);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1D4F1, [this](uint32_t m, uint32_t i) {
      EXPECT_EQ(m, instance);
      Log("slot " + std::to_string(i));
      return slots + 48 * i;
    });
    // Insists on the world position and the slot's heading, then writes n, n + 0.5 and n + 0.25.
    // Section 3 gives (3, 3.5, 3.25), which shows both the section and the axis in the instance's
    // rows.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t p, float x, float y, float z, int32_t h, int32_t n, uint32_t out,
                        uint32_t size, uint32_t matrix, float s) {
          EXPECT_EQ(std::make_tuple(model, p, x, y, z, h, size, matrix, s),
                    std::make_tuple(record, pose, 10.0f, 20.0f, 30.0f, 0x2345, 0u, 0u, 1.0f));
          memory::Ref<math::Vec3f>(out) = {float(n), float(n) + 0.5f, float(n) + 0.25f};
        });
    // Insists on zero position and heading, the opposite of the section fake above, and puts the
    // node number in x.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t p, int32_t node, uint32_t out,
                        uint32_t dir, float s) {
          EXPECT_EQ(std::make_tuple(model, x, y, z, h, p, dir, s),
                    std::make_tuple(record, 0.0f, 0.0f, 0.0f, 0, pose, 0u, 1.0f));
          memory::Ref<math::Vec3f>(out) = {float(node), 0.0f, 0.0f};
        });
    // Logs the marker of the matrix being inverted and stamps 7 on the result, so "invert 2" is
    // the node matrix and "invert 5" the attached world matrix.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x38972, [this](uint32_t out, uint32_t m) {
      Log("invert " + ModelFrameNumbers({memory::LoadF32(m)}));
      memory::StoreF32(out, 7.0f);
      return out;
    });
    // Expects each point to be transformed in place; adding 100 to x separates transformed points
    // from raw ones.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [this](uint32_t out, uint32_t m, uint32_t v) {
      EXPECT_EQ(out, v);
      Log("transform " + ModelFrameVec(v) + " by " + ModelFrameNumbers({memory::LoadF32(m)}));
      memory::Ref<math::Vec3f>(out).x += 100.0f;
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x1D4B6, [this](uint32_t, uint32_t a, uint32_t b, uint32_t d, uint32_t e) {
          Log("vectors " + ModelFrameVec(a) + ", " + ModelFrameVec(b) + ", " + ModelFrameVec(d) + ", " + ModelFrameVec(e));
        });
    Fake<Cdecl, int32_t()>(0x3A139, [this]() { return stepIndex; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [this](uint32_t m) {
      Log("identity");
      memory::StoreF32(m, 3.0f);
      return m;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      Log("attached " + Hex(o) + " " + ModelFrameNumbers({memory::LoadF32(m)}));
      memory::StoreF32(m, 5.0f);
    });
    // Marks the instance's own matrix at +784, seen later as the 11 in "multiply 0 11 7".
    memory::StoreF32(instance + 784, 11.0f);
  }
  // Writes rows of eight 16-bit words as the segment table. A row must have eight values, and the
  // last row must begin with a negative word or the routine under test reads on past it.
  void Segments(const std::vector<std::vector<int16_t>>& rows) {
    // Sets bit 0, the one the routine tests, along with all the others.
    memory::Store8(record + 73, 0xFF);
    memory::Store16(record + 224, 20);  // the table at +320
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t w = 0; w < 8; ++w) memory::Store16(record + 320 + 16 * uint32_t(i) + 2 * uint32_t(w), uint16_t(rows[i][w]));
  }
  uint32_t slots = 0;
  int32_t stepIndex = 0;
};

// A first word of 0x7FFF is the largest signed value and still counts as an entry, while -1 ends
// the table. The negative -6 and -12 show that the words are read as signed.
TEST_F(PoseAttachedModelTest, SegmentsFillTheInstanceSlotsUntilANegativeWord) {
  Segments({{0, 3, 4, -6, 8, 10, -12, 14}, {0x7FFF, 5, 6, 1, 2, 3, 4, 5}, {-1, 0, 0, 0, 0, 0, 0, 0}});
  Call<Thiscall, void(uint32_t)>(0x10A986, self);
  auto row = [&](uint32_t i) {
    std::vector<float> v(11);
    const uint32_t s = slots + 48 * i;
    for (uint32_t k = 0; k < 11; ++k) v[k] = memory::LoadF32(s + 4 * k);
    return v;
  };
  EXPECT_EQ(row(0), (std::vector<float>{3, 3.5f, 3.25f, -6, 4, 4.5f, 4.25f, 8, 10, -12, 14}));
  EXPECT_EQ(row(1), (std::vector<float>{5, 5.5f, 5.25f, 1, 6, 6.5f, 6.25f, 2, 3, 4, 5}));
  // Byte 96 is the start of slot 2, so the closing row has written nothing.
  EXPECT_EQ(memory::Load32(slots + 96), 0xEEEEEEEEu);
  std::vector<std::string> slotCalls;
  for (const auto& s : calls)
    if (s.rfind("slot ", 0) == 0) slotCalls.push_back(s);
  // The closing row does not ask for a slot either, since the end test comes before that call.
  EXPECT_EQ(slotCalls, (std::vector<std::string>{"slot 0", "slot 1"}));
}

TEST_F(PoseAttachedModelTest, PointsAreCarriedIntoNodeFourteenAndOffset) {
  // Every bit but bit 0 is set, so the other bits must not switch the segments on.
  memory::Store8(record + 73, 0xFE);  // no segments
  Call<Thiscall, void(uint32_t)>(0x10A986, self);
  // The nodes' points (10, 0, 0) .. (13, 0, 0), moved by the fake transform (+100 in x).
  ASSERT_EQ(calls.size(), 15u);
  const std::vector<std::string> head(calls.begin(), calls.begin() + 10);
  // Point 13 ends at 100 + 13 + 4 = 117, -16, -8, and point 10 at 100 + 10 - 4 = 106, -32, -32.
  // Points 12 and 11 both get -2 in y and +1 in z. The transforms run in the order 10, 13, 11, 12,
  // but the vectors are passed as 13, 12, 11, 10.
  EXPECT_EQ(head, (std::vector<std::string>{"rotation 10 20 30 2345", "node matrix 14", "invert 2",
                                            "transform 10 0 0 by 7", "transform 13 0 0 by 7", "transform 11 0 0 by 7",
                                            "transform 12 0 0 by 7", "multiply 1 2 1", "root 2",
                                            "vectors 117 -16 -8, 112 -2 1, 111 -2 1, 106 -32 -32"}));
  EXPECT_EQ(calls[10], "identity");
  EXPECT_EQ(calls[11], "attached " + Hex(self) + " 3");
  EXPECT_EQ(calls[12], "invert 5");
  // The leading 0 says that the output is not the first operand; here the result is written over
  // the inverse, which is the second.
  EXPECT_EQ(calls[13], "multiply 0 11 7");
  // The first 27 characters hold the three weights; the rest is the matrix's address, which is not
  // compared.
  EXPECT_EQ(calls[14].substr(0, 27), "instance move 0.25 0.25 0.5");
}

// With a step index of 1 the plain step has to be the last call. With no instance even the
// rotation is left out, because the routine returns before it.
TEST_F(PoseAttachedModelTest, LaterStepsOfAFrameOnlyStepTheInstance) {
  stepIndex = 1;
  Call<Thiscall, void(uint32_t)>(0x10A986, self);
  EXPECT_EQ(calls.back(), "instance step");
  memory::Store32(self + 1144, 0);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10A986, self);
  EXPECT_TRUE(calls.empty());
}

// The update has to come first in the log, and it still runs when the instance is 0.
TEST_F(PoseAttachedModelTest, PosedCharacterUpdatesThenPoses) {
  Fake<Thiscall, void(uint32_t)>(0x1089A4, [this](uint32_t o) { Log("update " + Hex(o)); });
  stepIndex = 1;
  Call<Thiscall, void(uint32_t)>(0x10AE6D, self);
  EXPECT_EQ(calls.front(), "update " + Hex(self));
  EXPECT_EQ(calls.back(), "instance step");
  memory::Store32(self + 1144, 0);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10AE6D, self);
  EXPECT_EQ(calls, std::vector<std::string>{"update " + Hex(self)});
}

// The attached character's step: first-step scaling, the stillness watch and the call.
class AttachedModelUpdateTest : public PoseAttachedModelTest {
 protected:
  void SetUp() override {
    PoseAttachedModelTest::SetUp();
    // Keeps posing to the plain instance step, so these tests need not deal with the attached
    // world matrix.
    stepIndex = 1;
    // Moves the character during the base update, so the step must read the position after that
    // call to see the new place.
    Fake<Thiscall, void(uint32_t)>(0x1089A4, [this](uint32_t o) {
      Log("update " + Hex(o));
      Game(self).position = moved;
    });
    PlantF32(0x1B4FD4, 4.0f);  // still while moved less than 2
    Fake<Cdecl, double()>(0x47011, []() { return 2.0; });
    health = MakeOwner({});
    SetSlot(health, 7, AskedOf<double>(health, [this] { return double(maximum); }));
    // Keeps the new maximum, so the later read through slot 7 returns it; a value set from the old
    // maximum would show as 30.
    SetSlot(health, 8, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t, float v) {
      Log("maximum " + ModelFrameNumbers({v}));
      maximum = v;
    }));
    SetSlot(health, 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t, float v) { Log("value " + ModelFrameNumbers({v})); }));
    SetSlot(self, 40, AskedOf<uint32_t>(self, [this] { return health; }));
    // The shared script's name and the entry it finds.
    const uint32_t cached = Alloc(4);
    // A stored 0 sends the step to the empty script, whose slot 5 is planted below.
    memory::Store32(cached, 0);
    Fake<Cdecl, uint32_t()>(0x50AAD, [cached]() { return cached; });
    // The shared script object at 0x1DF280 names the script by its slot 5.
    PlantU32(0x1DF280, MakeVtable({0, 0, 0, 0, 0, AskedOf<uint32_t>(0x1DF280, [] { return 0xA11Au; })}));
    const uint32_t found = MakeOwner({});
    SetSlot(found, 0, Stub<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t out, uint32_t name) {
      Log("entry " + Hex(name));
      return out;
    }));
    Fake<Cdecl, uint32_t()>(0x698E2, []() { return 0x5C0000u; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69860, [found](uint32_t m, uint32_t name) {
      EXPECT_EQ(std::make_pair(m, name), std::make_pair(0x5C0000u, 0xA11Au));
      return found;
    });
    // Remembers where the copy was made, so the comparison fake can check that it is given this
    // copy and not the released temporary.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B5C, [this](uint32_t d, uint32_t s) {
      copy = d;
      Log("copy");
      return d;
    });
    // Logs the first word at the moment of release, which shows the table the object carried at
    // that time.
    Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t r) { Log("~ref " + Hex(memory::Load32(r))); });
    const uint32_t slot = MakeOwner({{4, 0x7E7E}});
    // Replaces the parts object of the base fixture, so it must supply the animated part again for
    // posing as well as slot 8 for the running entry.
    const uint32_t partsObject = MakeOwner({{7, MakeOwner({{10, pose}})}, {8, slot}});
    SetSlot(self, 35, AskedOf<uint32_t>(self, [partsObject] { return partsObject; }));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD150A, [this](uint32_t t, uint32_t l) {
      EXPECT_EQ(std::make_pair(t, l), std::make_pair(0x7E7Eu, copy));
      return uint32_t(sameEntry);
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(dispatch::TitleEntry(22, 0xF00), [this](uint32_t o, uint32_t name) {
      EXPECT_EQ(std::make_pair(o, name), std::make_pair(self, 0x1C7E44u));
      return uint8_t(scriptAnswer);
    });
    PlantU32(0x1E0010, 2);
    // A true entry makes the step pass over that player slot.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t k) { return uint32_t(activeSlots[k]); });
    // Always writes an answer offset from the hero, so 50, 60, 70 becomes 50.5, 58.75, 72 even
    // when the flag says no spot was found. The step has to overwrite it in that case.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
        0x5AE4B, [this](uint32_t out, float x, float y, float z, int32_t spread, int32_t clear, uint32_t ok, uint32_t any) {
          Log("spot " + ModelFrameNumbers({x, y, z}) + " " + std::to_string(spread) + " " + std::to_string(clear) + " " +
              std::to_string(any));
          memory::Ref<math::Vec3f>(out) = {x + 0.5f, y - 1.25f, z + 2.0f};
          memory::Store8(ok, spotFound);
          return out;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x34393, [this](uint32_t o, uint32_t v, uint32_t choice) {
      EXPECT_EQ(o, self);
      Log("attach " + std::to_string(v) + " " + std::to_string(choice));
      return true;
    });
    // The component the list finds is of the image's class, reached through its table: its slot 0
    // takes a pointer to the spot, the caller removing it.
    dispatch::PlantVirtuals(0x1B6884);
    const uint32_t component = Filled(28, 0x3C);
    memory::Store32(component, 0x1B6884);
    // Registered at the address held in the table's first entry, so the call is caught only if it
    // really goes through slot 0.
    Fake<guest::ThisCdecl, void(uint32_t, uint32_t)>(memory::Load32(0x1B6884), [this, component](uint32_t at,
                                                                                                uint32_t point) {
      EXPECT_EQ(at, component);
      Log("call " + ModelFrameVec(point));
    });
    const uint32_t list = MakeOwner({});
    SetSlot(list, 2, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([component](uint32_t, uint32_t type) {
      EXPECT_EQ(type, 0x1DDBDCu);
      return component;
    }));
    SetSlot(self, 41, AskedOf<uint32_t>(self, [list] { return list; }));
    // The heroes differ in x, 50 and 51, which shows in the log which one was chosen. Their mask
    // of 0x10 lacks the bit that rules a hero out.
    for (int k = 0; k < 2; ++k) {
      heroes[k] = MakeOwner({});
      Game(heroes[k]).position = {50.0f + k, 60.0f, 70.0f};
      Game(heroes[k]).stateMaskLow = 0x10;
      PlantU32(0x44A88C + 184 * k, heroes[k]);
    }
    // Matches the default new position in x and y but not in z, so a height difference alone must
    // not reset the count.
    memory::Ref<AttachedModelCharacter>(self).home = {10.0f, 20.0f, 0.0f};
    // Skips the health scaling by default; the first-step test sets this back to 0.
    memory::Ref<AttachedModelCharacter>(self).started = 1;
  }
  // Runs one update on an emptied log and checks that the guest stack pointer is back where it
  // was, so a call with the wrong argument clean-up fails here.
  void Step() {
    calls.clear();
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(0x10A548, self);
    EXPECT_EQ(c.esp, esp) << "the stack as it was";
  }
  uint32_t Still() { return memory::Ref<AttachedModelCharacter>(self).stillness; }
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> r;
    for (const auto& s : calls)
      if (s.rfind(prefix, 0) == 0) r.push_back(s);
    return r;
  }
  uint32_t health = 0, copy = 0, heroes[2] = {0, 0};
  // Left as they are, these fields describe a character standing still in its waiting entry, with
  // a free spot available and no player slot passed over.
  float maximum = 30.0f;
  bool sameEntry = true, scriptAnswer = true, activeSlots[2] = {false, false};
  uint8_t spotFound = 1;
  math::Vec3f moved{10.0f, 20.0f, 30.0f};
};

// 30 / 2 = 15 becomes both the maximum and the value, and both are set before the base update. The
// second step must not scale again.
TEST_F(AttachedModelUpdateTest, FirstStepStartsAtTheScaledFullValue) {
  memory::Ref<AttachedModelCharacter>(self).started = 0;
  Step();
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
            (std::vector<std::string>{"maximum 15", "value 15", "update " + Hex(self)}));
  EXPECT_EQ(memory::Ref<AttachedModelCharacter>(self).started, 1);
  Step();
  EXPECT_TRUE(Calls("maximum").empty());
  // The local entry reference is found by name and released at the end with the word table.
  EXPECT_EQ(Calls("entry"), std::vector<std::string>{"entry 1C7FDC"});
  // The last release is the long-lived copy, with the word class's table put back in its first
  // word.
  EXPECT_EQ(Calls("~ref").back(), "~ref 1B5890");
}

TEST_F(AttachedModelUpdateTest, StillnessCountsOnlyInTheWaitingEntry) {
  struct Case {
    bool same, answer;
    math::Vec3f moved;
    uint32_t before, after;
  };
  // Moving 1.9 gives 3.61, below the limit of 4, and the count goes from 5 to 6. Moving exactly 2,
  // in x or in y, gives 4 and resets it, as does a failed entry comparison or a false script
  // answer.
  for (const Case& k : {Case{true, true, {10, 20, 30}, 5, 6}, Case{true, true, {11.9f, 20, 0}, 5, 6},
                        Case{true, true, {12, 20, 0}, 5, 0}, Case{true, true, {10, 18, 0}, 5, 0},
                        Case{false, true, {10, 20, 30}, 5, 0}, Case{true, false, {10, 20, 30}, 5, 0}}) {
    sameEntry = k.same;
    scriptAnswer = k.answer;
    moved = k.moved;
    // Reset for each case, since every step overwrites home with the new position.
    memory::Ref<AttachedModelCharacter>(self).home = {10.0f, 20.0f, 0.0f};
    memory::Ref<AttachedModelCharacter>(self).stillness = k.before;
    Step();
    EXPECT_EQ(Still(), k.after) << k.same << k.answer << k.moved.x << " " << k.moved.y;
    const math::Vec3f& h = memory::Ref<AttachedModelCharacter>(self).home;
    // Home follows the character in all three coordinates, even on steps that reset the count.
    EXPECT_EQ(ModelFrameNumbers({h.x, h.y, h.z}), ModelFrameNumbers({k.moved.x, k.moved.y, k.moved.z}));
  }
}

// A count of 239 becomes 240 and does nothing, while 240 becomes 241 and acts. Hero 0 is passed
// over when its slot is marked, when its mask has 0x800000 or when its pointer is 0, and hero 1 at
// x = 51 is used instead.
TEST_F(AttachedModelUpdateTest, LongStillnessCallsTheComponentToTheFirstStandingHero) {
  struct Case {
    uint32_t before;
    bool active0;
    uint32_t mask0;
    bool noHero0;
    uint8_t found;
    std::vector<std::string> want;
  };
  // The spot found (the query's answer), or the hero's own place when none was, is handed on.
  const std::vector<Case> cases = {
      {239, false, 0x10, false, 1, {}},
      {240, false, 0x10, false, 1, {"spot 50 60 70 60 20 0", "attach 60 1", "call 50.5 58.75 72"}},
      {240, false, 0x10, false, 0, {"spot 50 60 70 60 20 0", "attach 60 1", "call 50 60 70"}},
      {240, true, 0x10, false, 1, {"spot 51 60 70 60 20 0", "attach 60 1", "call 51.5 58.75 72"}},
      {240, false, 0x800010, false, 0, {"spot 51 60 70 60 20 0", "attach 60 1", "call 51 60 70"}},
      {240, false, 0x10, true, 1, {"spot 51 60 70 60 20 0", "attach 60 1", "call 51.5 58.75 72"}},
  };
  for (const Case& k : cases) {
    // Set again for each case, because the step raises the count.
    memory::Ref<AttachedModelCharacter>(self).stillness = k.before;
    activeSlots[0] = k.active0;
    Game(heroes[0]).stateMaskLow = k.mask0;
    PlantU32(0x44A88C, k.noHero0 ? 0 : heroes[0]);
    spotFound = k.found;
    Step();
    std::vector<std::string> got;
    for (const auto& s : calls)
      if (s.rfind("spot", 0) == 0 || s.rfind("attach", 0) == 0 || s.rfind("call", 0) == 0) got.push_back(s);
    EXPECT_EQ(got, k.want) << k.before << k.active0 << k.mask0 << k.noHero0 << int(k.found);
  }
  // Every hero skipped: nothing is called.
  memory::Ref<AttachedModelCharacter>(self).stillness = 500;
  activeSlots[0] = activeSlots[1] = true;
  // Puts hero 0 back after the last case removed it, so both heroes are now passed over through
  // their slot marks alone.
  PlantU32(0x44A88C, heroes[0]);
  Step();
  EXPECT_TRUE(Calls("attach").empty());
  // The count keeps rising when no hero qualifies, so the search is tried again on the next still
  // step.
  EXPECT_EQ(Still(), 501u);
}

}  // namespace
}  // namespace members
