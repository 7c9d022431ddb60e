/*
 * Exercises the guest routines that split pieces off a source object, from the direct spawn at
 * 0xD0E0A up to the commands that break or show part groups. SetUp replaces allocation,
 * construction, transform, activation and random draws with fakes and builds a source whose values
 * are easy to recognise in a piece. Constructor arguments land in pieces, while calls keeps the
 * order of side effects. Random draws come from one shared queue, so a test must queue enough for
 * its expected pieces before it calls the routine.
 */
#include <deque>

#include "title/world/object_commands.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::FakePart;
using world_testing::Hex;

// One constructor call as the fake saw it. The fake fills this with a positional brace list, so
// the field order here must stay the same as the order in that list.
struct PieceRecord {
  uint32_t self;
  float x, y, z;
  int32_t heading;
  uint32_t model, pose;
  std::string pack, item, second;
  uint64_t mask;
  uint32_t flags, unused;
  float scale;
};

class ModelPieceCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B4A6C, 3.0f);
    PlantF32(0x1B49C8, 5.0f);
    PlantString(0x1E5260, ".pak");
    PlantString(0x1E5278, ".mdl");
    PlantString(0x1E5270, ".sec");
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 568u);
      // The failure is used up by one allocation, so a later one in the same test succeeds again.
      if (failNext) {
        failNext = false;
        Log("new failed");
        return 0u;
      }
      return Alloc(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        0xF5821, [this](uint32_t self, float x, float y, float z, int32_t h, uint32_t model, uint32_t pose,
                        uint32_t pack, uint32_t item, uint32_t second, uint32_t low, uint32_t high, uint32_t flags,
                        uint32_t unused, float scale) {
          // The texts are copied out during the call, so the record does not depend on how long
          // the guest buffers live. The 64-bit section mask arrives as two words, low word first,
          // and is joined here.
          pieces.push_back({self, x, y, z, h, model, pose, memory::ReadGuestCString(pack, 300),
                            memory::ReadGuestCString(item, 300), memory::ReadGuestCString(second, 300),
                            (uint64_t(high) << 32) | low, flags, unused, scale});
          // The piece is adopted before the constructor returns because the caller goes on to set
          // its part colour, which the tests read back through PartOf.
          AdoptObject(self);
          Log("construct " + Hex(self));
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(
        0xF4689, [this](uint32_t p, uint32_t w) { Log("transform " + Hex(p) + " " + std::to_string(w)); });
    Fake<Thiscall, void(uint32_t, int16_t)>(
        0xF3DF7, [this](uint32_t p, int16_t t) { Log("activate " + Hex(p) + " " + std::to_string(t)); });
    Fake<Thiscall, void(uint32_t, uint8_t)>(
        0xF3E24, [this](uint32_t p, uint8_t b) { Log("activateByte " + Hex(p) + " " + std::to_string(b)); });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      EXPECT_FALSE(draws.empty());
      // Running dry is reported as a failure but still answers 0.5. Three such draws give the
      // centre of the ball, which is accepted, so the drawing loop ends instead of spinning on an
      // empty queue.
      if (draws.empty()) return 0.5f;
      const float r = draws.front();
      draws.pop_front();
      return r;
    });

    source = MakeObject().address;
    Place(source, 10, 20, 30);
    FakeObject& f = Obj(source);
    f.heading = 0x1234;
    f.scale = 1.5f;
    PartOf(source).model = 0x5150;
    PartOf(source).colourA = 0x11223344;
    Mem(poseObject).animation = 0x7070;
    Mem(f.motion).velocity[0] = 7;
    Mem(f.motion).velocity[1] = 11;
    // The third velocity component is nonzero on purpose: a piece is expected to get 0 there, and
    // a plain copy of the source's motion would show up as 13.
    Mem(f.motion).velocity[2] = 13;
    Mem(f.components).componentFloat = 0.25f;
    // The first text carries an extension and the others none, which covers both replacing an
    // extension and adding one.
    texts = {AllocString("crate.x"), AllocString("lid"), AllocString("lid2")};
  }
  // A spread draw of (0.5, -0.5, 0) after one point outside the ball.
  void DrawSpread() { draws.insert(draws.end(), {0.9f, 0.9f, 0.9f, 0.75f, 0.25f, 0.5f}); }

  // Runs the break command with the fixture's three texts. In these tests mode 0 clears the given
  // bits from the part's group and mode 1 sets them; flags go on to the pieces.
  uint32_t Break(uint32_t object, uint32_t bits, uint32_t mode, uint32_t flags) {
    return Command(0xD1570, object, texts[0], texts[1], texts[2], bits, mode, flags);
  }

  uint32_t source = 0;
  bool failNext = false;
  // Values handed out front first, three for each candidate point. A draw r becomes the coordinate
  // 2r - 1.
  std::deque<float> draws;
  std::vector<PieceRecord> pieces;
  std::vector<uint32_t> texts;
};

TEST_F(ModelPieceCommandsTest, UnitBallDrawsUntilInsideAndKeepsTheBoundary) {
  const uint32_t out = Alloc(12);
  // The first three draws map to (0.8, 0.8, 0.8), whose squared length 1.92 is over 1, so the
  // point is rejected. The next three map to the expected (0.5, -0.5, 0).
  DrawSpread();
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xD0D56, out)), out);
  // An empty queue shows that both points were drawn and that nothing was left over.
  EXPECT_TRUE(draws.empty());
  EXPECT_FLOAT_EQ(memory::LoadF32(out), 0.5f);
  EXPECT_FLOAT_EQ(memory::LoadF32(out + 4), -0.5f);
  EXPECT_FLOAT_EQ(memory::LoadF32(out + 8), 0.0f);
  // A point on the sphere itself is inside.
  draws = {1.0f, 0.5f, 0.5f};
  Call<Cdecl, uint32_t(uint32_t)>(0xD0D56, out);
  EXPECT_TRUE(draws.empty());
  EXPECT_FLOAT_EQ(memory::LoadF32(out), 1.0f);
}

TEST_F(ModelPieceCommandsTest, PieceStartsAtTheSourceWithItsColourMotionAndSpread) {
  DrawSpread();
  // The texts have no extensions and must reach the constructor unchanged: the suffixes are put on
  // by the commands, not by this routine.
  const uint32_t pack = AllocString("P"), item = AllocString("I"), second = AllocString("S");
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD0E0A, source, pack, item, second, 0x40u, 0x2u, 0u);
  ASSERT_EQ(pieces.size(), 1u);
  const PieceRecord& p = pieces[0];
  EXPECT_EQ(p.x, 10.0f);
  EXPECT_EQ(p.y, 20.0f);
  EXPECT_EQ(p.z, 30.0f);
  EXPECT_EQ(p.heading, 0x1234);
  EXPECT_EQ(p.model, 0x5150u);
  EXPECT_EQ(p.pose, 0x7070u);
  EXPECT_EQ(p.pack, "P");
  EXPECT_EQ(p.item, "I");
  EXPECT_EQ(p.second, "S");
  // The low word 0x40 and the high word 0x2 were passed separately and must come out in that
  // order.
  EXPECT_EQ(p.mask, 0x200000040ull);
  EXPECT_EQ(p.flags, 0x12Eu);
  EXPECT_EQ(p.unused, 0u);
  EXPECT_EQ(p.scale, 1.5f);
  EXPECT_FLOAT_EQ(memory::LoadF32(p.self + 388), 0.25f);
  EXPECT_EQ(PartOf(p.self).colourA, 0x11223344u);
  // The planar velocity is the source's plus the spread times 3, so 7 + 1.5 and 11 - 1.5.
  EXPECT_FLOAT_EQ(memory::LoadF32(p.self + 244), 7 + 0.5f * 3);
  EXPECT_FLOAT_EQ(memory::LoadF32(p.self + 248), 11 - 0.5f * 3);
  // Compared as raw bits, so the vertical velocity has to be exactly positive zero.
  EXPECT_EQ(memory::Load32(p.self + 252), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"construct " + Hex(p.self), "part.colourA " + Hex(p.self) + " 11223344",
                                             "transform " + Hex(p.self) + " 577"}));
}

TEST_F(ModelPieceCommandsTest, SlidingComponentGivesFactorOne) {
  // A nonzero component under this key makes the factor 1 instead of the component's own 0.25.
  Mem(Obj(source).components).componentsByType[0x1DD828] = 0xABC0;
  DrawSpread();
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD0E0A, source, texts[0], texts[1], texts[2], 1u, 0u, 0u);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_FLOAT_EQ(memory::LoadF32(pieces[0].self + 388), 1.0f);
}

TEST_F(ModelPieceCommandsTest, FlagsChooseConstructorBitsAndActivation) {
  struct Case {
    uint32_t flags, ctor;
    std::vector<std::string> activation;
  };
  // The first three flags each add one constructor bit and the next three pick an activation. The
  // last case combines 0x8000, 0x4000 and 0x800: 0x4000 wins over 0x8000, giving 0 instead of 300,
  // and the byte activation follows.
  const Case cases[] = {
      {0x200, 0x12E | 0x8000, {}},
      {0x400, 0x12E | 0x40000, {}},
      {0x2000, 0x12E | 0x20000, {}},
      {0x800, 0x12E, {"activateByte 60"}},
      {0x4000, 0x12E, {"activate 0"}},
      {0x8000, 0x12E, {"activate 300"}},
      {0xC800, 0x12E, {"activate 0", "activateByte 60"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    pieces.clear();
    calls.clear();
    DrawSpread();
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0xD0E0A, source, texts[0], texts[1], texts[2], 1u, 0u, k.flags);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].flags, k.ctor);
    std::vector<std::string> got;
    // Drops the piece address from the middle of each entry, keeping the call's name and its
    // argument, since the address differs from case to case.
    for (const std::string& s : Matching("activate")) got.push_back(s.substr(0, s.find(' ')) + s.substr(s.rfind(' ')));
    EXPECT_EQ(got, k.activation);
    // Activation comes after the transform.
    if (!k.activation.empty()) EXPECT_EQ(calls[calls.size() - k.activation.size() - 1].rfind("transform", 0), 0u);
  }
}

TEST_F(ModelPieceCommandsTest, FailedAllocationSkipsThePiece) {
  // No draws are queued, so taking a random point after the failed allocation would also fail the
  // test.
  failNext = true;
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD0E0A, source, texts[0], texts[1], texts[2], 1u, 0u, 0xC800u);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(Count("activate"), 0);
  EXPECT_EQ(Count("transform"), 0);
}

TEST_F(ModelPieceCommandsTest, BreakingSpawnsOnePiecePerSectionTakenAwayLowestFirst) {
  FakePart& part = PartOf(source);
  part.group = 0x3;
  part.groupMasks[0x3] = 0x80000000'0000000Full;  // sections 0..3 and 63
  part.groupMasks[0x1] = 0x00000000'00000002ull;
  // Clearing bit 0x2 takes group 0x3 to 0x1, which still shows section 1. Of sections 0, 1, 2, 3
  // and 63 that leaves four to come off, hence four spreads.
  for (int i = 0; i < 4; ++i) DrawSpread();
  EXPECT_EQ(Break(source, 0x2, 0, 0x8000), 0u);
  EXPECT_EQ(part.group, 0x1u);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].mask, 0x1ull);
  EXPECT_EQ(pieces[1].mask, 0x4ull);
  EXPECT_EQ(pieces[2].mask, 0x8ull);
  EXPECT_EQ(pieces[3].mask, 0x80000000'00000000ull);
  EXPECT_EQ(pieces[0].pack, "crate.pak");
  EXPECT_EQ(pieces[0].item, "lid.mdl");
  EXPECT_EQ(pieces[0].second, "lid2.sec");
  // The trailing space keeps activateByte entries out of the count.
  EXPECT_EQ(Count("activate "), 4);
}

TEST_F(ModelPieceCommandsTest, BreakingWithFlagOneMakesOnePieceOfAllSections) {
  FakePart& part = PartOf(source);
  part.group = 0x1;
  part.groupMasks[0x1] = 0x1Full;
  part.groupMasks[0x5] = 0x11ull;
  // One spread is enough because the three lost sections share a piece: 0x1F without 0x11 is 0xE.
  DrawSpread();
  Break(source, 0x4, 1, 0x1);
  EXPECT_EQ(part.group, 0x5u);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].mask, 0xEull);
}

TEST_F(ModelPieceCommandsTest, BreakingThatTakesNothingAwaySpawnsNothing) {
  FakePart& part = PartOf(source);
  part.group = 0x3;
  part.groupMasks[0x3] = 0x6ull;
  // Setting a bit that is already set leaves the group at 0x3, so the old and new masks are equal
  // and no section is lost.
  Break(source, 0x1, 1, 0);
  EXPECT_EQ(part.group, 0x3u);
  Break(0, 0x1, 0, 0);
  EXPECT_TRUE(pieces.empty());
}

TEST_F(ModelPieceCommandsTest, SpawningShowsTheGroupOnceAndRestoresIt) {
  FakePart& part = PartOf(source);
  part.group = 0x1;
  part.groupMasks[0x1] = 0x1ull;
  part.groupMasks[0x8] = 0x1'00000006ull;
  for (int i = 0; i < 3; ++i) DrawSpread();
  EXPECT_EQ(Command(0xD1749, source, texts[0], texts[1], texts[2], 0x8), 0u);
  EXPECT_EQ(part.group, 0x1u);
  ASSERT_EQ(pieces.size(), 3u);
  // The requested bits replace the group while the pieces are made, so the log shows 8 and not 9.
  // Section 0, shown by the old group alone, therefore gives no piece.
  std::vector<std::string> want = {"part.group " + Hex(source) + " 8"};
  for (const PieceRecord& p : pieces)
    want.insert(want.end(), {"construct " + Hex(p.self), "part.colourA " + Hex(p.self) + " 11223344",
                             "transform " + Hex(p.self) + " 577"});
  want.push_back("part.group " + Hex(source) + " 1");
  EXPECT_EQ(calls, want);
  EXPECT_EQ(pieces[0].mask, 0x2ull);
  EXPECT_EQ(pieces[1].mask, 0x4ull);
  EXPECT_EQ(pieces[2].mask, 0x1'00000000ull);
  for (const PieceRecord& p : pieces) {
    EXPECT_EQ(p.flags, 0x12Eu);
    EXPECT_EQ(p.item, "lid.mdl");
    // The same draws as for a break are scaled by 5 here instead of 3.
    EXPECT_FLOAT_EQ(memory::LoadF32(p.self + 244), 7 + 0.5f * 5);
    EXPECT_FLOAT_EQ(memory::LoadF32(p.self + 248), 11 - 0.5f * 5);
  }
}

TEST_F(ModelPieceCommandsTest, SpawningDoesNothingWithoutObjectBitsOrWhenTheGroupIsShown) {
  FakePart& part = PartOf(source);
  // Group 0x9 already contains the requested bit 0x8. The calls below then try zero bits and a
  // zero object, and none of the three may touch the group.
  part.group = 0x9;
  part.groupMasks[0x8] = 0x6ull;
  Command(0xD1749, source, texts[0], texts[1], texts[2], 0x8);
  Command(0xD1749, source, texts[0], texts[1], texts[2], 0);
  Command(0xD1749, 0, texts[0], texts[1], texts[2], 0x8);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(Count("part.group"), 0);
}

}  // namespace
}  // namespace world
