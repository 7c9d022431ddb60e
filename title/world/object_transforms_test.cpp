/*
 * Checks object transforms, node positions, distances and damped turns with numbers small enough
 * to follow by hand. The fixture replaces the matrix builder and the model's node lookup with
 * fakes that log their arguments and return fixed values, while the point transform still has to
 * produce the right sums. Tests then compare the log to see which path was taken, and guest memory
 * to see the result. The turn test adds its own member and angle fake, fed from the fixture's
 * angle and rate and reporting through stored.
 */
#include "title/world/object_transforms.h"

#include "title/world/object_handles.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// SetUp gives the object position (4, 5, 6), heading 0x1234 and scale 2, and the tests rely on
// these unless they place it again.
class ObjectTransformsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    object = MakeObject().address;
    Place(object, 4, 5, 6);
    Obj(object).heading = 0x1234;
    Obj(object).scale = 2;
    // The own transform: scale on the diagonal and the position as translation.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
        0x3762E, [this](uint32_t out, float x, float y, float z, int32_t angle, float scale) {
          Log("rotation " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(angle)) + " " + Num(scale));
          // The last three floats are the translation at byte 36, the part GetNodeWorldPoints
          // clears for directions. Heading goes only to the log, so results are not rotated.
          const float m[12] = {scale, 0, 0, 0, scale, 0, 0, 0, scale, x, y, z};
          for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(out + 4 * i, m[i]);
          return out;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        0x569E5, [this](uint32_t model, uint32_t pose, int32_t node, uint32_t point, uint32_t dir) {
          Log("node " + Hex(model) + " " + Hex(pose) + " " + std::to_string(node) + " " + (dir ? "dir" : "nodir"));
          memory::Ref<Vec3f>(point) = {5, 6, 7};
          // The position-only routine passes 0 here, so the direction must not be written then.
          if (dir) memory::Ref<Vec3f>(dir) = {1, 0, 0.5f};
        });
    // Recognisable values, so the log proves that the model came from the render part and the
    // matrix from member E's pose.
    PartOf(object).model = 0x7700000;
    Mem(poseObject).animation = 0x6600000;
  }
  uint32_t object = 0;
  // Inputs for the turn test's fakes, changed for each case; stored collects what the routine
  // writes back.
  int32_t angle = 0;
  uint16_t rate = 0;
  std::vector<int32_t> stored;
};

TEST_F(ObjectTransformsTest, OwnTransformTurnsByAQuarterAndTheParentGivesTheAttachedOne) {
  const uint32_t out = Alloc(48);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, object, out);
  // The angle is logged in hex: heading 0x1234 plus 0x4000. The second call, with heading 0, shows
  // the added quarter by itself.
  EXPECT_EQ(calls, std::vector<std::string>{"rotation 4 5 6 5234 2"});
  Obj(object).heading = 0;
  calls.clear();
  Call<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, object, out);
  EXPECT_EQ(calls, std::vector<std::string>{"rotation 4 5 6 4000 2"});

  const uint32_t parent = MakeObject().address;
  // Points the attachment's parent handle, 4 bytes into the member, at the parent.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, Obj(object).attachment + 4, parent);
  // Sets one flag at a time, since either alone must send the request to the parent.
  for (auto [attached, hangs] : {std::pair{true, false}, {false, true}}) {
    Mem(Obj(object).attachment).attached = attached;
    Mem(Obj(object).attachment).hangs = hangs;
    calls.clear();
    Call<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, object, out);
    EXPECT_EQ(calls, std::vector<std::string>{"link.matrix " + Hex(parent)});
    EXPECT_EQ(memory::LoadF32(out + 44), 111.0f);
  }
}

TEST_F(ObjectTransformsTest, NodesOutsideTheModelGiveThePosition) {
  const uint32_t point = Alloc(12), dir = Alloc(12);
  // The nearest values outside 0..31 on each side.
  for (int32_t node : {-1, 32}) {
    // Filled with 9 so that a result left over from the previous pass cannot satisfy the checks.
    memory::Ref<Vec3f>(point) = {9, 9, 9};
    memory::Ref<Vec3f>(dir) = {9, 9, 9};
    Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, object, node, point);
    EXPECT_EQ(memory::Ref<Vec3f>(point).x, 4.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(point).y, 5.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(point).z, 6.0f);
    Call<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, object, node, point, dir);
    EXPECT_EQ(memory::Ref<Vec3f>(point).z, 6.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(dir).x, 0.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(dir).y, 0.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(dir).z, 0.0f);
  }
  // An empty log means that neither the node lookup nor the matrix builder ran for a rejected
  // node.
  EXPECT_TRUE(calls.empty());
}

// Nodes 0..31 go through the model and the object's transform; the direction loses the
// translation.
TEST_F(ObjectTransformsTest, NodesInTheModelAreTransformed) {
  const uint32_t point = Alloc(12), dir = Alloc(12);
  // First and last valid node, so a bound that is one too tight fails.
  for (int32_t node : {0, 31}) {
    calls.clear();
    Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, object, node, point);
    EXPECT_EQ(calls[0], "node 7700000 6600000 " + std::to_string(node) + " nodir");
    const Vec3f p = memory::Ref<Vec3f>(point);
    // 5 * 2 + 4 = 14, and likewise 6 * 2 + 5 = 17 and 7 * 2 + 6 = 20.
    EXPECT_EQ(p.x, 14.0f);
    EXPECT_EQ(p.y, 17.0f);
    EXPECT_EQ(p.z, 20.0f);
    Call<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, object, node, point, dir);
    EXPECT_EQ(memory::Ref<Vec3f>(point).x, 14.0f);
    // (1, 0, 0.5) is only scaled by 2. Had the translation remained, x would be 6.
    EXPECT_EQ(memory::Ref<Vec3f>(dir).x, 2.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(dir).y, 0.0f);
    EXPECT_EQ(memory::Ref<Vec3f>(dir).z, 1.0f);
  }
}

TEST_F(ObjectTransformsTest, TouchingObjectsAreZeroApart) {
  const uint32_t other = MakeObject().address;
  // The centres differ by 3 and 4, so they are 5 apart. Radii 2 and 3 use that up exactly, and
  // radius 4 overlaps by 1.
  Place(object, 1, 1, 0);
  Place(other, 4, 5, 0);
  Obj(object).radius = 2;
  Obj(other).radius = 3;
  EXPECT_EQ((Call<Cdecl, double(uint32_t, uint32_t)>(0xCE542, object, other)), 0.0);
  Obj(other).radius = 4;
  EXPECT_EQ((Call<Cdecl, double(uint32_t, uint32_t)>(0xCE542, object, other)), -1.0);
}

TEST_F(ObjectTransformsTest, ViewDistanceIsTheNearestViewer) {
  PlantF32(0x1C1BCC, 12345.0f);
  Place(object, 0, 0, 0);
  // Squared distances from the origin are 1, 9 and 4, and the separate view point is at 36.
  const Vec3f points[3] = {{1, 0, 0}, {0, 3, 0}, {0, 0, 2}};
  memory::CopyToGuest(0x3189D4, points, sizeof points);
  memory::Ref<Vec3f>(0x446698) = {6, 0, 0};
  struct Case {
    uint8_t flag;
    int8_t count;
    double want;
  } cases[] = {{0, 0, 12345.0}, {0, 2, 1.0}, {0, 3, 1.0}, {1, 3, 36.0}};
  for (const Case& k : cases) {
    PlantU8(0x1DEFC5, k.flag);
    PlantU8(0x3189A8, uint8_t(k.count));
    EXPECT_EQ((Call<Cdecl, double(uint32_t)>(0xCFAD3, object)), k.want);
  }
  // Moving the first point out to 25 leaves 9 and 4, so the search must reach the last entry.
  memory::Ref<Vec3f>(0x3189D4) = {5, 0, 0};  // the last point is now the nearest
  PlantU8(0x1DEFC5, 0);
  EXPECT_EQ((Call<Cdecl, double(uint32_t)>(0xCFAD3, object)), 4.0);
}

// One damped step: rate - d * gain, less the 16-bit result times sqrt(damping), clamped to
// the maximum turn by 16-bit comparison.
TEST_F(ObjectTransformsTest, TurnStepsAreDampedAndClamped) {
  PlantF32(0x1C1BC8, 2.0f);
  PlantF32(0x1B4F10, 0.5f);
  PlantF64(0x1C1BC0, 0.25);
  uint32_t turn = 0;
  // The zeros fill slots the turn does not call; the stubs sit at slots 1, 3 and 4 for the
  // maximum, the rate and the store. Each checks that it was called on this member.
  turn = MakeMember(MakeVtable({0,
                                Stub<Thiscall, double(uint32_t)>([&turn](uint32_t m) {
                                  EXPECT_EQ(m, turn);
                                  return 300.0;
                                }),
                                0,
                                Stub<Thiscall, uint16_t(uint32_t)>([this, &turn](uint32_t m) {
                                  EXPECT_EQ(m, turn);
                                  return rate;
                                }),
                                Stub<Thiscall, void(uint32_t, int32_t)>([this, &turn](uint32_t m, int32_t v) {
                                  EXPECT_EQ(m, turn);
                                  stored.push_back(v);
                                })}));
  Obj(object).hitPoints = turn;
  Place(object, 1, 2, 0);
  Obj(object).heading = 0x100;
  const uint32_t point = Alloc(12);
  memory::Ref<Vec3f>(point) = {11, 32, 0};
  // Checks the argument order, y before x: 32 - 2 = 30 and 11 - 1 = 10. The angle returned comes
  // from the case, not from these values.
  Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
    EXPECT_EQ(y, 30.0f);
    EXPECT_EQ(x, 10.0f);
    return int64_t(angle);
  });
  // The limit is 300 * 2 = 600. For angle 0x1100 and rate 16, d is 4096, so 16 - 2048 = -2032,
  // damped to -1016 and clamped to -600. In the last case d is 0 and damping alone halves 700 to
  // 350.
  struct Case {
    int32_t angle;
    uint16_t rate;
    int32_t want;
  } cases[] = {{0x100, 0, 0}, {0x200, 0, -64}, {0x1100, 16, -600}, {-0xF00, 0, 600}, {0x100, 700, 350}};
  for (const Case& k : cases) {
    angle = k.angle;
    rate = k.rate;
    stored.clear();
    const uint32_t r = Call<Cdecl, uint32_t(uint32_t, uint32_t)>(0xCF9FC, object, point);
    // Only the low 16 bits of the returned value are compared, read as signed.
    EXPECT_EQ(int16_t(r), k.want) << k.angle;
    EXPECT_EQ(stored, std::vector<int32_t>{k.want});
  }
}

TEST_F(ObjectTransformsTest, Vec3EqualComparesAllThree) {
  const uint32_t a = Alloc(12), b = Alloc(12);
  memory::Ref<Vec3f>(a) = {1, 2, 3};
  memory::Ref<Vec3f>(b) = {1, 2, 3};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xCDB91, a, b)), 1u);
  EXPECT_EQ(c.esp, kStackTop);
  // Spoils one component at a time and restores it before the next, so each of the three must be
  // able to decide the answer alone.
  for (uint32_t i = 0; i < 3; ++i) {
    memory::StoreF32(b + 4 * i, 9);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xCDB91, a, b)), 0u);
    memory::StoreF32(b + 4 * i, float(i + 1));
  }
}

}  // namespace
}  // namespace world
