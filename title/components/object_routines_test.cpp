/*
 * Checks small shared object routines by calling them at their guest addresses, so each test
 * covers the calling convention as well as the result. Input is laid out in guest memory, random
 * draws come from a scripted queue, and routines called underneath are replaced by fakes that log
 * their arguments. The first fixture plants round float constants so that a draw maps to an exact
 * coordinate; two further fixtures derive from it and add fakes for particle groups and for script
 * references. Several tests prefill memory with a byte pattern, which lets them tell a field that
 * was cleared from one that was never written.
 */
#include "title/components/object_routines.h"

#include <climits>
#include <string>
#include <cmath>
#include <vector>

#include "title/components/registered_object.h"
#include "title/components/test_hit_objects.h"
#include "title/components/value_records.h"

namespace components {
namespace {

using hit_testing::HitObjectsTest;

// The guest addresses where the routines under test read their float constants. The fixture
// overwrites them with values that are exact in binary, which is why the tests can compare floats
// with EXPECT_EQ.
constexpr uint32_t kRoutinesTestDrawScale = 0x1B5894;
constexpr uint32_t kRoutinesTestDrawUnit = 0x1B4954;
constexpr uint32_t kRoutinesTestOne = 0x1B3D70;

class ObjectRoutinesTest : public HitObjectsTest {
 protected:
  void SetUp() override {
    HitObjectsTest::SetUp();
    // A coordinate is draw * scale - one: 32 gives 0, 48 gives 0.5, 16 gives -0.5 and 0 gives -1.
    // The draws in the sphere and unit vector tests depend on this scale.
    PlantF32(kRoutinesTestDrawScale, 1.0f / 32.0f);  // a draw of 64 is 2.0, so 64 maps to +1
    // The float range routine multiplies each draw by this value, so a draw of 3 stands for 0.75
    // of the span.
    PlantF32(kRoutinesTestDrawUnit, 0.25f);
    PlantF32(kRoutinesTestOne, 1.0f);
  }
  // Returns a copy, so a vector captured inside a fake keeps its value when the guest memory is
  // written later.
  math::Vec3f Vec(uint32_t at) { return memory::Ref<math::Vec3f>(at); }
};

TEST_F(ObjectRoutinesTest, PercentChanceComparesOneDrawModuloHundredWithThePercent) {
  struct Case {
    int32_t percent;
    uint32_t draw;
    uint32_t expected;
  };
  // The rule is draw % 100 < percent, compared as signed numbers. With 50, a draw of 149 leaves 49
  // and passes while 150 leaves 50 and fails. Zero and negative percentages therefore fail for
  // every draw, and 100 or more passes for every draw.
  const Case cases[] = {{0, 0, 0},      {0, 65535, 0},  {100, 99, 1}, {100, 65535, 1}, {50, 149, 1},
                        {50, 150, 0},   {-1, 0, 0},     {37, 236, 1}, {37, 237, 0},    {1000, 12345, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.percent);
    // The high bits would show up in the result if they were used: 0x7FFF0000 leaves 12 modulo
    // 100, so the case {50, 149} would compare 61 instead of 49 and fail.
    randoms = {k.draw | 0x7FFF0000u};  // only the low 16 bits count
    draws = 0;
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kRandomPercentChanceAt, k.percent)), k.expected);
    EXPECT_EQ(draws, 1u);
  }
}

TEST_F(ObjectRoutinesTest, IntInRangeAddsTheDrawModuloTheSpanAndTrapsOnAnEmptySpan) {
  const uint32_t drawsIn[] = {0, 1, 2, 3, 4, 65535};
  // The span is 7 - 3 = 4, so the results run from 3 to 6 and the upper bound itself is not
  // reached. The draw 65535 leaves 3 and gives 6.
  const int32_t expected[] = {3, 4, 5, 6, 3, 6};
  for (size_t i = 0; i < 6; ++i) {
    randoms = {drawsIn[i]};
    draws = 0;
    EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kRandomIntInRangeAt, 3, 7)), expected[i]);
    EXPECT_EQ(draws, 1u);
  }
  // A reversed span takes the signed remainder: 7 mod -6 is 1.
  randoms = {7};
  // The result is 10 + 1 = 11, which lies outside both bounds; callers that need a value between
  // them must pass the lower one first.
  EXPECT_EQ((Call<Cdecl, int32_t(int32_t, int32_t)>(kRandomIntInRangeAt, 10, 4)), 11);
  // Equal bounds make the span zero, and the remainder by zero raises the guest's divide error
  // instead of returning the bound.
  EXPECT_GUEST_TRAP((Call<Cdecl, int32_t(int32_t, int32_t)>(kRandomIntInRangeAt, 5, 5)), "divide error");
}

TEST_F(ObjectRoutinesTest, FloatInRangeIsMinimumPlusUnitTimesSpanTimesDraw) {
  randoms = {3, 3};
  // The 12 is the span 4 times the draw 3. Reversed bounds just make the span negative, so the
  // second call counts down from 6. Each call takes one draw.
  EXPECT_EQ((Call<Cdecl, double(float, float)>(kRandomFloatInRangeAt, 2.0f, 6.0f)), 5.0);   // 2 + 0.25 * 12
  EXPECT_EQ((Call<Cdecl, double(float, float)>(kRandomFloatInRangeAt, 6.0f, 2.0f)), 3.0);   // 6 - 0.25 * 12
  EXPECT_EQ(draws, 2u);
}

TEST_F(ObjectRoutinesTest, PointInUnitSphereDrawsTriplesUntilOneLiesInside) {
  const uint32_t out = Alloc(12);
  // (1, 1, 1) lies outside; (0, 0.5, -0.5) inside.
  randoms = {64, 64, 64, 32, 48, 16};
  // The first triple has a squared length of 3 and is rejected; the second has 0.5 and is kept.
  // Six draws show that a rejected point is replaced by a whole new triple rather than by a single
  // new coordinate.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kRandomPointInUnitSphereAt, out)), out);
  EXPECT_EQ(draws, 6u);
  EXPECT_EQ(Vec(out).x, 0.0f);
  EXPECT_EQ(Vec(out).y, 0.5f);
  EXPECT_EQ(Vec(out).z, -0.5f);
  // A point on the sphere itself is taken.
  randoms = {64, 32, 32};
  draws = 0;
  Call<Cdecl, uint32_t(uint32_t)>(kRandomPointInUnitSphereAt, out);
  EXPECT_EQ(draws, 3u);
  EXPECT_EQ(Vec(out).x, 1.0f);
}

TEST_F(ObjectRoutinesTest, UnitVectorNormalisesOneTripleWithoutTheSphereTest) {
  std::vector<math::Vec3f> normalised;
  // Stands in for the normalising routine. It records its input and writes a vector that is not of
  // unit length, so the final checks prove that the output comes from this call and is not
  // computed elsewhere.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t v, uint32_t result) {
    normalised.push_back(Vec(v));
    memory::Ref<math::Vec3f>(result) = {0.75f, 0.5f, 0.25f};
    return result;
  });
  const uint32_t out = Alloc(12);
  // The draws map to (2, 0, -1), which is outside the unit sphere. Three draws and a single
  // normalise call show that it is used as it is, without a retry.
  randoms = {96, 32, 0};
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kRandomUnitVectorAt, out)), out);
  EXPECT_EQ(draws, 3u);
  ASSERT_EQ(normalised.size(), 1u);
  EXPECT_EQ(normalised[0].x, 2.0f);
  EXPECT_EQ(normalised[0].y, 0.0f);
  EXPECT_EQ(normalised[0].z, -1.0f);
  EXPECT_EQ(Vec(out).x, 0.75f);
  EXPECT_EQ(Vec(out).z, 0.25f);
}

TEST_F(ObjectRoutinesTest, HandleDiffersReadsTheLinkNodesValue) {
  const uint32_t handle = Alloc(4), node = Alloc(16), object = Alloc(88);
  // A zero handle reads as 0 and not as the shared null object: it equals 0 but differs from
  // kNullObject. Code comparing an empty handle must therefore pass 0.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kObjectHandleDiffersAt, handle, 0u)), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kObjectHandleDiffersAt, handle, hit_testing::kNullObject)), 1u);
  memory::Store32(handle, node);
  // The handle holds the address of a link node, and the object is the word at +12 of that node.
  // The comparison goes through both steps.
  memory::Store32(node + 12, object);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kObjectHandleDiffersAt, handle, object)), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kObjectHandleDiffersAt, handle, object + 88)), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kObjectHandleDiffersAt, handle, 0u)), 1u);
}

TEST_F(ObjectRoutinesTest, AssignFromHandsTheSourcesTargetToThisHandle) {
  const uint32_t object = MakeObject({1.0f, 2.0f, 3.0f});
  const uint32_t source = Alloc(4), self = Alloc(4);
  memory::Store32(source, object);
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kObjectHandleAssignFromAt, self, source)), self);
  // The stack pointer must return to its old value, which shows that the routine pops its one
  // stack argument itself.
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(self), object);
  // An empty source gives the null object, which leaves the handle empty.
  memory::Store32(source, 0);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kObjectHandleAssignFromAt, self, source);
  // The set routine is called for the empty source too, with the null object as argument; the
  // assignment does not skip it.
  EXPECT_EQ(handleSets, (std::vector<uint32_t>{object, hit_testing::kNullObject}));
  EXPECT_EQ(memory::Load32(self), 0u);
}

TEST_F(ObjectRoutinesTest, VectorsDifferUnlessAllThreeComponentsCompareEqual) {
  const uint32_t a = Alloc(12), b = Alloc(12);
  struct Case {
    math::Vec3f a, b;
    uint32_t expected;
  };
  const float nan = std::nanf("");
  // The last two cases separate a float comparison from a byte comparison. A NaN differs from
  // itself though the bits match, and 0.0 equals -0.0 though the bits do not.
  const Case cases[] = {{{1.5f, -2.0f, 3.0f}, {1.5f, -2.0f, 3.0f}, 0}, {{1.5f, -2.0f, 3.0f}, {1.25f, -2.0f, 3.0f}, 1},
                        {{1.5f, -2.0f, 3.0f}, {1.5f, -2.5f, 3.0f}, 1},  {{1.5f, -2.0f, 3.0f}, {1.5f, -2.0f, 3.5f}, 1},
                        {{nan, 1.0f, 1.0f}, {nan, 1.0f, 1.0f}, 1},      {{0.0f, 1.0f, 1.0f}, {-0.0f, 1.0f, 1.0f}, 0}};
  for (const Case& k : cases) {
    memory::Ref<math::Vec3f>(a) = k.a;
    memory::Ref<math::Vec3f>(b) = k.b;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kVec3fDiffersAt, a, b)), k.expected);
  }
}

TEST_F(ObjectRoutinesTest, LengthIsTheRootOfTheSquaresAndKeepsEcx) {
  const uint32_t v = Alloc(12);
  memory::Ref<math::Vec3f>(v) = {3.0f, -4.0f, 12.0f};
  // 9 + 16 + 144 = 169, whose root is 13.
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(kVec3fLengthAt, v)), 13.0);
  // Guest callers may go on using ecx after this call, as Vec3fLengthConv promises, so the routine
  // must leave the vector's address in it.
  EXPECT_EQ(c.ecx, v);
}

// Replaces the four particle calls with fakes that append to one log, so that a test can check
// their order as well as their arguments. The record under test has a created mark at +0, the
// group handle at +4 and its transform from +8.
class ParticleGroupRefTest : public ObjectRoutinesTest {
 protected:
  void SetUp() override {
    ObjectRoutinesTest::SetUp();
    Fake<Cdecl, uint8_t(uint32_t)>(0x5E5C9, [this](uint32_t h) {
      calls.push_back("valid " + std::to_string(h));
      return uint8_t(valid ? 1 : 0);
    });
    Fake<Cdecl, uint32_t()>(0x5E4A7, [this]() {
      calls.push_back("create");
      return created;
    });
    Fake<Cdecl, void(uint32_t)>(0x5E506, [this](uint32_t h) { calls.push_back("begin " + std::to_string(h)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5E564, [this](uint32_t h, uint32_t m) {
      calls.push_back("transform " + std::to_string(h));
      transforms.push_back(m);
    });
  }
  // The defaults describe the hard case: the stored handle is no longer valid and creation yields
  // 0. A test changes only what it needs.
  bool valid = false;
  uint32_t created = 0;
  std::vector<uint32_t> transforms;
};

TEST_F(ParticleGroupRefTest, BeginKeepsAValidGroupAndMakesItCurrent) {
  const uint32_t g = Alloc(56);
  memory::Store8(g, 0);
  memory::Store32(g + 4, 0x0207);
  valid = true;
  Call<Thiscall, void(uint32_t)>(kParticleGroupBeginAt, g);
  // 519 is 0x0207, the stored handle. No create appears in the log, and the mark at +0 stays 0
  // because the group was already there.
  EXPECT_EQ(calls, (std::vector<std::string>{"valid 519", "begin 519", "transform 519"}));
  EXPECT_EQ(transforms, std::vector<uint32_t>{g + 8});
  EXPECT_EQ(memory::Load8(g), 0);
}

TEST_F(ParticleGroupRefTest, BeginCreatesAGroupWhenTheOldOneIsGoneAndMarksItCreated) {
  const uint32_t g = Alloc(56);
  memory::Store32(g + 4, 0x0207);
  created = 0x0305;
  Call<Thiscall, void(uint32_t)>(kParticleGroupBeginAt, g);
  // 773 is 0x0305. The new handle has to be stored before the last two calls, since both receive
  // it instead of the old 519.
  EXPECT_EQ(calls, (std::vector<std::string>{"valid 519", "create", "begin 773", "transform 773"}));
  EXPECT_EQ(memory::Load32(g + 4), 0x0305u);
  EXPECT_EQ(memory::Load8(g), 1);
}

TEST_F(ParticleGroupRefTest, BeginWithEveryGroupTakenLeavesTheHandleZeroAndStillMarksIt) {
  const uint32_t g = Alloc(56);
  memory::Store32(g + 4, 0x0207);
  created = 0;
  Call<Thiscall, void(uint32_t)>(kParticleGroupBeginAt, g);
  EXPECT_EQ(memory::Load32(g + 4), 0u);
  EXPECT_EQ(memory::Load8(g), 1);
  // Handle 0 makes no group current.
  EXPECT_EQ(calls, (std::vector<std::string>{"valid 519", "create", "begin 0", "transform 0"}));
}

// Both setters receive the address of the position but pass its components on as separate floats,
// and both build their result in place at +8 of the group.
TEST_F(ObjectRoutinesTest, GroupTransformsTakeTheirVectorsByValue) {
  struct Direction {
    uint32_t out;
    float v[7];
  };
  std::vector<Direction> fromDirection;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t out, float px, float py, float pz, float dx, float dy, float dz, float s) {
        fromDirection.push_back({out, {px, py, pz, dx, dy, dz, s}});
        return out;
      });
  struct Rotation {
    uint32_t out;
    float x, y, z;
    int32_t angle;
  };
  std::vector<Rotation> rotations;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(0x375C3, [&](uint32_t out, float x, float y, float z,
                                                                            int32_t a) {
    rotations.push_back({out, x, y, z, a});
    return out;
  });
  const uint32_t g = Alloc(56), p = Alloc(12), d = Alloc(12);
  memory::Ref<math::Vec3f>(p) = {4.0f, 5.0f, 6.0f};
  memory::Ref<math::Vec3f>(d) = {0.0f, 7.0f, -8.0f};
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kParticleGroupSetTransformAt, g, p, d);
  Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(kParticleGroupSetTransformRotationZAt, g, p, 0x1234);
  EXPECT_EQ(c.esp, esp);
  ASSERT_EQ(fromDirection.size(), 1u);
  EXPECT_EQ(fromDirection[0].out, g + 8);
  // Position, then direction, then a scale of 1.0 that the setter adds itself. The direction goes
  // through without being normalised.
  EXPECT_EQ((std::vector<float>(fromDirection[0].v, fromDirection[0].v + 7)),
            (std::vector<float>{4.0f, 5.0f, 6.0f, 0.0f, 7.0f, -8.0f, 1.0f}));
  ASSERT_EQ(rotations.size(), 1u);
  EXPECT_EQ(rotations[0].out, g + 8);
  EXPECT_EQ(rotations[0].x, 4.0f);
  EXPECT_EQ(rotations[0].z, 6.0f);
  // The angle stays an integer all the way; it is not turned into a float before the call.
  EXPECT_EQ(rotations[0].angle, 0x1234);
}

TEST_F(ObjectRoutinesTest, TypeCodesFiveSevenAndEightAnswerOne) {
  const std::pair<int32_t, uint32_t> cases[] = {{4, 0}, {5, 1}, {6, 0}, {7, 1}, {8, 1}, {9, 0}, {-1, 0}, {INT_MIN, 0}};
  for (const auto& k : cases) {
    // Fills eax with a pattern first, so an answer that set only the low byte would be seen as a
    // wrong 32-bit value.
    c.eax = 0xDEADBEEF;
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t)>(kIsTypeCodeFiveSevenOrEightAt, k.first)), k.second) << k.first;
  }
}

TEST_F(ObjectRoutinesTest, ScaleRecordStartsAtTheUnitScale) {
  const uint32_t r = AllocFilled(12);
  memory::FillGuest(r, 0xAB, 12);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kScaleRecordConstructAt, r)), r);
  EXPECT_EQ(memory::LoadF32(r), 1.0f);
  EXPECT_EQ(memory::Load32(r + 4), 0u);
  EXPECT_EQ(memory::Load16(r + 8), 0u);
  // The last two bytes are padding that the constructor does not write, so they keep the fill
  // pattern.
  EXPECT_EQ(memory::Load16(r + 10), 0xABABu);
}

// The byte zero-extended, from 0 to its largest 255 (above 1), over the maximum 250 less one.
TEST_F(ObjectRoutinesTest, ByteSettingFractionDividesByTheMaximumLessOne) {
  uint32_t byte = 0;
  int asked = 0;
  Fake<Cdecl, uint32_t()>(0x59097, [&] { return ++asked, byte; });
  Fake<Cdecl, uint32_t()>(0x5909F, [&] { return ++asked, 250u; });
  for (uint32_t b : {0u, 83u, 0xFFu}) {
    byte = b;
    asked = 0;
    // 83 gives one third and 255 gives about 1.024, so the result is not clamped to 1. The count
    // of two shows that the byte and the maximum are each fetched anew on a call.
    EXPECT_EQ((Call<Cdecl, double()>(kGetByteSettingFractionAt)), double(b) / 249.0) << b;
    EXPECT_EQ(asked, 2);
  }
}

TEST_F(ObjectRoutinesTest, SideDirectionIsAQuarterTurnFromTheHeading) {
  const uint32_t object = MakeObject({0.0f, 0.0f, 0.0f});
  const uint32_t out = Alloc(12);
  // The nonzero fill proves that the routine writes z as 0 instead of leaving it alone.
  memory::Ref<math::Vec3f>(out) = {9.0f, 9.0f, 9.0f};
  const std::pair<uint16_t, math::Vec3f> cases[] = {
      {0x0000, {0.0f, -1.0f, 0.0f}}, {0x4000, {1.0f, 0.0f, 0.0f}}, {0x8000, {0.0f, 1.0f, 0.0f}}};
  for (const auto& k : cases) {
    SetHeading(object, k.first);
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSideDirectionFromAngle16At, object, out)), out);
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(Vec(out).x, k.second.x) << k.first;
    EXPECT_EQ(Vec(out).y, k.second.y) << k.first;
    EXPECT_EQ(Vec(out).z, 0.0f);
  }
}

TEST_F(ObjectRoutinesTest, OrphanDeletionDeletesTheListsFirstValueOnly) {
  // Two harmless cases come before the deletion: a call before any node is installed, and a call
  // with a node whose value at +12 is still 0. Neither may delete anything.
  Call<Cdecl, void()>(kDeleteOrphanRegisteredObjectAt);
  const uint32_t node = Alloc(16);
  RegistryList = node;
  Call<Cdecl, void()>(kDeleteOrphanRegisteredObjectAt);
  EXPECT_TRUE(deleted.empty());
  const uint32_t orphan = MakeComponent(16, 0);
  memory::Store32(node + 12, orphan);
  Call<Cdecl, void()>(kDeleteOrphanRegisteredObjectAt);
  EXPECT_EQ(deleted, std::vector<uint32_t>{orphan});
  // The flag 1 asks the deleting destructor to free the memory as well as destroy the object.
  EXPECT_EQ(deleteFlags, std::vector<uint32_t>{1});
}

// Fakes the base reference's constructors, assignment and destructor, so the tests see just what
// the two derived records add. The fakes leave the word at +0 untouched; a table address found
// there was written by the routine under test.
class ScriptRefRecordsTest : public ObjectRoutinesTest {
 protected:
  void SetUp() override {
    ObjectRoutinesTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t)>(0x69449, [this](uint32_t self) {
      calls.push_back("ref-default");
      memory::Store32(self + 4, 0);
      memory::Store32(self + 8, 0x7FFFFFFF);
      return self;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69659, [this](uint32_t self, uint32_t source) {
      calls.push_back("ref-copy");
      memory::Store32(self + 4, memory::Load32(source + 4));
      memory::Store32(self + 8, memory::Load32(source + 8));
      return self;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x69681, [this](uint32_t self, uint32_t source) {
      calls.push_back("ref-assign");
      memory::Store32(self + 4, memory::Load32(source + 4));
      memory::Store32(self + 8, memory::Load32(source + 8));
      return self;
    });
    Fake<Thiscall, void(uint32_t)>(0x6945D, [this](uint32_t self) {
      // Logs the table in place at the moment of the base destructor call, which lets a test check
      // that the derived table was stored beforehand.
      calls.push_back("ref-destroy vtable " + std::to_string(memory::Load32(self)));
    });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { freed.push_back(block); });
    source = Alloc(20);
    memory::Store32(source + 4, 0x5C41);
    memory::Store32(source + 8, 17);
    // Sits where ScriptRefWithWord keeps its word. It shows which operations carry the word across
    // and which drop it.
    memory::Store32(source + 12, 0x777);
  }
  // A record of 0xCD bytes, so a field that a routine skips is told apart from one it sets to
  // zero.
  uint32_t Filled() {
    const uint32_t r = Alloc(20);
    memory::FillGuest(r, 0xCD, 20);
    return r;
  }
  uint32_t source = 0;
  std::vector<uint32_t> freed;
};

TEST_F(ScriptRefRecordsTest, WithByteCopyTakesTheReferenceAndTheLowByte) {
  const uint32_t r = Filled();
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x22AF6, r, source, 0x12345613u)), r);
  EXPECT_EQ(c.esp, esp);  // both words popped
  const ScriptRefWithByte& w = memory::Ref<ScriptRefWithByte>(r);
  EXPECT_EQ(w.ref.vtable, kScriptRefWithByteVtable);
  EXPECT_EQ(w.ref.target, 0x5C41u);
  EXPECT_EQ(w.ref.entry, 17);
  // The source has 0x777 at this offset, so a zero here means the two words are cleared and not
  // copied.
  EXPECT_EQ(w.wordA, 0u);
  EXPECT_EQ(w.wordB, 0u);
  EXPECT_EQ(w.mode, 0x13);
  // The mode is stored as one byte: 0x12345613 leaves 0x13, and the padding after it keeps its
  // fill.
  EXPECT_EQ(memory::Load8(r + 17), 0xCD);
  EXPECT_EQ(calls, std::vector<std::string>{"ref-copy"});
}

TEST_F(ScriptRefRecordsTest, DeletingDestructorsStoreTheirTableAndFreeOnlyWithBitZero) {
  const std::pair<uint32_t, uint32_t> classes[] = {{0x22B1F, kScriptRefWithByteVtable},
                                                   {0x22BBD, kScriptRefWithWordVtable}};
  for (const auto& k : classes) {
    calls.clear();
    freed.clear();
    const uint32_t r = Filled();
    // With flags 0 the record is destroyed but its memory stays with the caller. Flags 3 has bit 0
    // set and frees it; the address is returned in both cases, even after the free.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.first, r, 0u)), r);
    EXPECT_EQ(calls, std::vector<std::string>{"ref-destroy vtable " + std::to_string(k.second)});
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.first, r, 3u)), r);
    EXPECT_EQ(freed, std::vector<uint32_t>{r});
  }
}

TEST_F(ScriptRefRecordsTest, WithWordConstructorsClearTheWordButTheWordForm) {
  const uint32_t a = Filled(), b = Filled(), w = Filled();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x22B41, a)), a);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B5C, b, source)), b);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B7D, w, 0x5150u)), w);
  EXPECT_EQ(calls, (std::vector<std::string>{"ref-default", "ref-copy", "ref-default"}));
  const uint32_t words[] = {0, 0, 0x5150};
  const uint32_t records[] = {a, b, w};
  for (int i = 0; i < 3; ++i) {
    const ScriptRefWithWord& r = memory::Ref<ScriptRefWithWord>(records[i]);
    EXPECT_EQ(r.ref.vtable, kScriptRefWithWordVtable);
    EXPECT_EQ(r.word, words[i]);  // the copy leaves the source's word behind
    EXPECT_EQ(r.cleared, 0u);
    // None of the three constructors sets userHalf, so whoever uses that field must fill it before
    // reading it.
    EXPECT_EQ(r.userHalf, 0xCDCDu);
  }
  EXPECT_EQ(memory::Ref<ScriptRefWithWord>(b).ref.target, 0x5C41u);
}

TEST_F(ScriptRefRecordsTest, WithWordAssignmentCopiesTheWord) {
  const uint32_t r = Filled();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B9D, r, source)), r);
  const ScriptRefWithWord& w = memory::Ref<ScriptRefWithWord>(r);
  EXPECT_EQ(calls, std::vector<std::string>{"ref-assign"});
  // Assignment carries the word over, unlike the copy constructor, which sets it to 0. Replacing
  // one with the other changes what the record holds.
  EXPECT_EQ(w.word, 0x777u);
  EXPECT_EQ(w.cleared, 0u);
  EXPECT_EQ(w.userHalf, 0xCDCDu);
  EXPECT_EQ(w.ref.vtable, 0xCDCDCDCDu);  // assignment leaves the table alone
  EXPECT_EQ(w.ref.entry, 17);
}

}  // namespace
}  // namespace components
