/*
 * Drives the guest code of the floating body through its entry addresses and compares the guest
 * memory and calls it leaves behind with numbers worked out by hand. The fixture plants the
 * constants the code reads and replaces the engine routines it calls with fakes that write a line
 * to a shared call log or hand back fixed data. A typical test builds a body, sets the fields that
 * matter, calls one entry, then checks fields, log, or both. Cells naming the float models have to
 * be set before a body is built, since construction looks them up. Constants planted later affect
 * later calls but not the float points already computed.
 */
#include "title/world/floating_body.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "title/libs/entries.h"
#include "title/math/matrix.h"
#include "title/math/test_math.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Model handles the pack fake gives out for "raft_fl" and "buoy_f2". They are distinct from each
// other and from the 0x6C00 returned for other names, so a log line shows which lookup a model
// came from.
constexpr uint32_t kFloatTestModel = 0x6A00, kFloatTestSecondModel = 0x6B00;

// Adds the floating body's constants, base-class fakes and piece tracking to the world fixture.
// Fakes registered here can be replaced inside a test by registering the same address again, as
// the draw tests do with 0x56848.
class FloatingBodyTest : public WorldTest {
 protected:
  // The base SetUp comes first because the steps below use what it prepares, such as the object
  // table copied into the body's own table.
  void SetUp() override {
    WorldTest::SetUp();
    testing_math::PlantMathConstants(*this);
    FakeAngles();
    FakeStateMask();
    FakeTextDatabase();
    // Strings the constructor and the piece code read from guest memory: the table name, the two
    // column names, the suffix added to each cell's value, and the pack. A "float" cell of "RAFT"
    // becomes the item "raft_fl" in floats.pak.
    Key(0x1BE8DC, "objects");
    Key(0x1C34B4, "float");
    Key(0x1C34AC, "_fl");
    Key(0x1C3490, "float2");
    Key(0x1C3488, "_f2");
    Key(0x1C34A0, "floats.pak");
    // The values are all different, so a swapped pair of constants fails a test, and they are
    // exact in binary, so the tests can compare with EXPECT_EQ instead of a tolerance.
    PlantF32(0x1C34E0, 3.0f);  // weight
    PlantF32(0x1C34D0, 0.125f);
    PlantF32(0x1C34DC, 0.25f);
    PlantF32(0x1C34D8, 0.375f);
    PlantF32(0x1C34D4, 0.625f);
    PlantF32(0x1C34CC, 1.5f);  // responses
    PlantF32(0x1C34C8, 2.5f);
    PlantF32(0x1C34C4, 3.5f);
    PlantF32(0x1C33C8, 2.0f);    // point scale
    PlantF32(0x1C33CC, 4.0f);    // depth scale
    // One cell serves two uses, so a test that plants a new low tilt limit changes the gravity
    // factor as well. With -10 and 10 the upright measure of 1.5708 lies between the limits, and
    // tests that don't replant them see no tilt correction.
    PlantF32(0x1B49F0, -10.0f);  // gravity factor, low tilt limit
    PlantF32(0x1B49F4, 10.0f);   // high tilt limit
    PlantF32(0x1B49DC, 0.5f);    // contact height
    PlantF32(0x1B4A6C, 6.0f);    // strongest push
    PlantF32(0x1B3D48, 0.25f);   // push lift
    // Copies the 42 entries of the plain object's table, so that virtual calls made through the
    // body's own table reach the same targets as for a plain object.
    for (uint32_t i = 0; i < 42; ++i) PlantU32(kFloatingBodyVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // Stands in for the base constructor. Build fills the object with 0xCD beforehand, so this
    // fake has to set the base fields that later code reads. The mask 0x10000 and the strike flag
    // 0x77 are starting values that let the construction test see the floating body's constructor
    // change them.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("worldobject " + memory::ReadGuestCString(name, 32) + " " + Num(x) + " " + Num(y) + " " + Num(z));
          AdoptObject(self);
          Game(self).properties = props;
          Game(self).position = {x, y, z};
          Game(self).stateMaskLow = 0x10000;
          WorldObjectAt(self).stageCount = 2;
          WorldObjectAt(self).selfHits = selfHits;
          WorldObjectAt(self).strikeFlag = 0x77;
          WorldObjectAt(self).destroyed = 0;
          WorldObjectAt(self).attachCounter = 0;
          PartOf(self).model = 0xB0D;
          return self;
        });
    // Item names are made in lower case through this routine; without it the cell "RAFT" would not
    // turn into "raft_fl".
    Fake<Cdecl, int32_t(int32_t)>(libs::kTolowerAt, [](int32_t ch) { return int32_t(std::tolower(ch)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      const std::string name = memory::ReadGuestCString(item, 80);
      Log("packitem " + memory::ReadGuestCString(pack, 32) + " " + name + " " + std::to_string(load));
      if (name == "raft_fl") return kFloatTestModel;
      return name == "buoy_f2" ? kFloatTestSecondModel : 0x6C00u;
    });
    // Reports model bounds as integers through six out pointers, low corner first. Only z is
    // nonzero, from -3 to 5, which gives a half height of (5 + 3) x 0.5 = 4.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x55D77, [this](uint32_t model, uint32_t lo, uint32_t hi, uint32_t x0, uint32_t y0, uint32_t z0, uint32_t x1,
                        uint32_t y1, uint32_t z1) {
          Log("bounds " + Hex(model) + " " + Hex(lo) + " " + Hex(hi));
          for (uint32_t a : {x0, y0, x1, y1}) memory::Store32(a, 0);
          memory::Store32(z0, uint32_t(-3));
          memory::Store32(z1, 5);
        });
    // Node i of the body's model sits at (i + 1, 0, 2).
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        0x569E5, [this](uint32_t model, uint32_t pose, int32_t node, uint32_t out, uint32_t dir) {
          Log("node " + Hex(model) + " " + Hex(pose) + " " + std::to_string(node) + " " + Hex(dir));
          memory::Ref<Vec3f>(out) = {float(node + 1), 0.0f, 2.0f};
        });
    // Clears 36 bytes, the size of a 3x3 float matrix, and returns its argument as a constructor
    // does.
    Fake<Thiscall, uint32_t(uint32_t)>(0x112A4, [](uint32_t m) {
      memory::FillGuest(m, 0, 36);
      return m;
    });
    // The local matrix of node i: the identity moved to (i, 0, 0).
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, float)>(
        0x56848, [](uint32_t model, uint32_t pose, int32_t node, uint32_t out, float scale) {
          EXPECT_NE(model, 0u);
          EXPECT_EQ(pose, 0u);
          EXPECT_EQ(scale, 1.0f);
          // Elements 0, 4 and 8 are the diagonal of the three rotation rows. Elements 9 to 11 are
          // the translation row, so the store at byte 36 below sets its x.
          for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(out + 4 * k, k % 4 == 0 && k < 9 ? 1.0f : 0.0f);
          memory::StoreF32(out + 36, float(node));
        });
    // The suffix "elsewhere" appears when the call is made on something that is not a known
    // object, so an expected line without it also checks the receiver.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) {
      Log("short68 " + std::to_string(v) + (HasObject(o) ? "" : " elsewhere"));
    });
    Fake<Cdecl, void(uint32_t)>(0x5A8F1, [this](uint32_t o) { Log("list40 " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) {
      Log("living " + Hex(o) + " " + Hex(r));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      return AllocFilled(size);
    });
    // Logs both models, the 64-bit part mask as high:low, the flags and the scale. A mask of 0:1
    // means only bit 0 is set. The piece is remembered so that later fakes can tell which one they
    // are called on.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            float)>(0xF5CF6, [this](uint32_t piece, float x, float y, float z, uint32_t m, uint32_t a,
                                                    uint32_t b, uint32_t lo, uint32_t hi, uint32_t flags, float s) {
      Log("float piece " + Hex(a) + " " + Hex(b) + " " + Hex(hi) + ":" + Hex(lo) + " " + std::to_string(flags) + " " +
          Num(s));
      pieces.push_back(piece);
      return piece;
    });
    // A line without "elsewhere" means the call went to the piece constructed last, which ties
    // each transform to its own piece.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [this](uint32_t p, uint32_t w) {
      Log("transform " + std::to_string(w) + (!pieces.empty() && p == pieces.back() ? "" : " elsewhere"));
    });
    // A handle counts as set when its first word is nonzero. This is what separates a hit with a
    // hitter from one without, and an attached body from a free one.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t handle, uint32_t other) {
      EXPECT_EQ(other, 0u);
      return uint8_t(memory::Load32(handle) != 0);
    });
  }
  // Builds a body at (10, 20, 7), the position the expected numbers in the tests start from. The
  // 0xCD fill makes fields the constructor leaves alone visible. The call log is cleared at the
  // end, so tests see only their own calls; a test that checks construction calls has to construct
  // the body itself.
  uint32_t Build(const std::string& name, int32_t heading = 0) {
    const uint32_t self = Alloc(504);
    memory::FillGuest(self, 0xCD, 504);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
                  0xDC2A8, self, AllocString(name), 10.0f, 20.0f, 7.0f, heading, 0x5050u)),
              self);
    calls.clear();
    return self;
  }
  FloatingBody& B(uint32_t self) { return FloatingBodyAt(self); }
  uint32_t Vec(float x, float y, float z) {
    const uint32_t v = Alloc(12);
    memory::Ref<Vec3f>(v) = {x, y, z};
    return v;
  }
  // A hit record from `hitter` (0 for none) of `amount`, with the kind byte.
  uint32_t Hit(uint32_t hitter, float amount, uint8_t kind) {
    const uint32_t r = Alloc(40);
    // Fills the handle at +4 with the same guest routine the tests use to attach a body to a
    // parent. With no hitter the word stays as Alloc left it.
    if (hitter) Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, r + 4, hitter);
    memory::StoreF32(r + 8, amount);
    memory::Store8(r + 16, kind);
    return r;
  }
  // An object-seed state whose next step has bits 0x30000 clear and whose step after that
  // picks point `point`.
  static uint32_t SeedPicking(uint32_t point) {
    for (uint32_t s = 1;; ++s) {
      // Two steps of the 32-bit generator, wrapping modulo 2^32 as the guest's does. Bits 16 and
      // 17 of the first step have to be 0 for a float to be released; the same bits of the second
      // step give the point's index, 0 to 3.
      const uint32_t a = s * 1664525u + 1013904223u, b = a * 1664525u + 1013904223u;
      if ((a & 0x30000) == 0 && ((b >> 16) & 3) == point) return s;
    }
  }

  // Value the fake base constructor stores in the object, so a test has to change it before
  // building. With 0 the constructor makes the list40 call, with 1 it does not.
  int8_t selfHits = 1;
  // Pieces in the order they were constructed; the destruction test uses the index in its expected
  // log.
  std::vector<uint32_t> pieces;
};

// Checks the whole result of construction: models, bounds, copied constants, float points turned
// by the heading, the starting rotation and the calls made. The body is constructed by hand
// because Build would clear the log.
TEST_F(FloatingBodyTest, ConstructionWithFloatModels) {
  // Mixed case on purpose: the lookups have to arrive as "raft_fl" and "buoy_f2".
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float"), "RAFT");
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float2"), "Buoy");
  const uint32_t self = Alloc(504);
  memory::FillGuest(self, 0xCD, 504);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
      0xDC2A8, self, AllocString("Raft"), 10.0f, 20.0f, 7.0f, 0x4000, 0x5050u);
  const FloatingBody& b = B(self);
  EXPECT_EQ(memory::Load32(self), kFloatingBodyVtable);
  EXPECT_EQ(b.floatModel, kFloatTestModel);
  EXPECT_EQ(b.secondFloatModel, kFloatTestSecondModel);
  EXPECT_EQ(b.halfHeight, 4.0f);  // (5 - -3) x 0.5
  EXPECT_EQ(b.weight, 3.0f);
  EXPECT_EQ(b.parameter336, 0.125f);
  EXPECT_EQ(b.parameters388[0], 0.25f);
  EXPECT_EQ(b.parameters388[2], 0.625f);
  EXPECT_EQ(b.response[0], 1.5f);
  EXPECT_EQ(b.response[1], 2.5f);
  EXPECT_EQ(b.response[2], 3.5f);
  EXPECT_EQ(b.floatsLeft, 4);
  EXPECT_EQ(b.active, 0xCD);  // written by the update only
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b.present[i], 1);
    EXPECT_EQ(b.buoyancy[i], 0.0f);
    // Node (i + 1, 0, 2) turned a quarter: (0, i + 1, 2); z less the half height; times 2.
    EXPECT_NEAR(b.floatPoint[i].x, 0.0f, 1e-3f) << i;
    // The tolerance is for x and y, which pass through the sine and cosine of the heading. The
    // height is not turned, so z is compared exactly: (2 - 4) x 2 = -4.
    EXPECT_NEAR(b.floatPoint[i].y, 2.0f * float(i + 1), 1e-3f) << i;
    EXPECT_EQ(b.floatPoint[i].z, -4.0f) << i;
  }
  for (float v : b.cleared) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(b.force.x, 0.0f);
  EXPECT_EQ(b.torque.z, 0.0f);
  EXPECT_EQ(b.angularVelocity.y, 0.0f);
  // A heading of a quarter turn about z.
  EXPECT_NEAR(b.rotation.z, std::sqrt(0.5f), 1e-6f);
  // A quarter turn about z has the half angle 45 degrees, so z and w are both sqrt(0.5).
  EXPECT_NEAR(b.rotation.w, std::sqrt(0.5f), 1e-6f);
  // The first row is the body's x axis, which a quarter turn carries onto world y.
  EXPECT_NEAR(b.orientation[0][1], 1.0f, 1e-6f);
  EXPECT_NEAR(b.orientation[2][2], 1.0f, 1e-6f);
  // The constructor adds bit 0x2000 to the 0x10000 left by the base and keeps the rest; the strike
  // flag goes from 0x77 to 0.
  EXPECT_EQ(Game(self).stateMaskLow, 0x12000u);
  EXPECT_EQ(WorldObjectAt(self).strikeFlag, 0);
  EXPECT_EQ(Matching("packitem"),
            (std::vector<std::string>{"packitem floats.pak raft_fl 1", "packitem floats.pak buoy_f2 1"}));
  EXPECT_TRUE(Called("bounds 6A00 FFFFFFFF FFFFFFFF"));
  EXPECT_TRUE(Called("short68 4"));
  EXPECT_EQ(Count("list40"), 0);  // a pre-damaged placement stays out of list state 0x40
}

// No "float" cell exists for "Plank", so there is no pack lookup and no bounds call, and the half
// height is 0. A point's z is then (2 - 0) x 2 = 4. Clearing selfHits first also covers the branch
// that makes the list40 call.
TEST_F(FloatingBodyTest, WithoutAFloatModelNothingFloatsOrDraws) {
  selfHits = 0;
  const uint32_t self = Alloc(504);
  Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
      0xDC2A8, self, AllocString("Plank"), 1.0f, 2.0f, 3.0f, 0, 0u);
  EXPECT_EQ(B(self).floatModel, 0u);
  EXPECT_EQ(B(self).halfHeight, 0.0f);
  EXPECT_EQ(Count("packitem"), 0);
  EXPECT_EQ(Count("bounds"), 0);
  EXPECT_EQ(Matching("list40"), std::vector<std::string>{"list40 " + Hex(self)});
  // Points keep the node's own height.
  EXPECT_EQ(B(self).floatPoint[0].z, 4.0f);
  std::vector<std::string> draws;
  // Records any model drawn, so that the empty list at the end proves the draw entry returned
  // without drawing a float.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t m, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
        draws.push_back(Hex(m));
        return 0u;
      });
  Call<Thiscall, void(uint32_t)>(0xDCBFB, self);
  EXPECT_TRUE(draws.empty());
}

// Both accumulators start nonzero to show that the call adds to them instead of overwriting them.
// The body is upright, so world and body frames agree and the torque can be checked as a plain
// cross product, with the point scaled by 2 first.
TEST_F(FloatingBodyTest, ForceAtAPointAddsTheTorqueOfTheScaledPoint) {
  const uint32_t self = Build("Plank");
  B(self).force = {1.0f, 1.0f, 1.0f};
  B(self).torque = {0.5f, 0.5f, 0.5f};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDBEE6, self, Vec(1.0f, 2.0f, 3.0f), Vec(0.5f, -1.0f, 2.0f));
  EXPECT_EQ(B(self).force.x, 1.5f);
  EXPECT_EQ(B(self).force.y, 0.0f);
  EXPECT_EQ(B(self).force.z, 3.0f);
  // (2, 4, 6) x (0.5, -1, 2) = (8 + 6, 3 - 4, -2 - 2)
  EXPECT_EQ(B(self).torque.x, 14.5f);
  EXPECT_EQ(B(self).torque.y, -0.5f);
  EXPECT_EQ(B(self).torque.z, -3.5f);
}

// The force accumulates in world axes while the torque accumulates in body axes. With the body
// turned a quarter, a world force of (0, 3, 0) has to be added unchanged to the force but turned
// to (3, 0, 0) before the cross product.
TEST_F(FloatingBodyTest, TheForceIsTurnedIntoTheBodysFrame) {
  const uint32_t self = Build("Plank", 0x4000);  // body x along world y
  B(self).force = {0.0f, 0.0f, 0.0f};
  B(self).torque = {0.0f, 0.0f, 0.0f};
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDBEE6, self, Vec(0.0f, 0.0f, 1.0f), Vec(0.0f, 3.0f, 0.0f));
  EXPECT_EQ(B(self).force.y, 3.0f);
  // The force is (3, 0, 0) in the body: (0, 0, 2) x (3, 0, 0) = (0, 6, 0).
  EXPECT_NEAR(B(self).torque.x, 0.0f, 1e-5f);
  EXPECT_NEAR(B(self).torque.y, 6.0f, 1e-5f);
  EXPECT_NEAR(B(self).torque.z, 0.0f, 1e-5f);
}

// From the identity (0, 0, 0, 1), a turn of 0.2 about z adds 0.1 to z and nothing to w, so the
// quaternion is divided by sqrt(0.01 + 1) to keep unit length. The orientation rows are rebuilt in
// the same call: the first entry is 1 - 2z^2 = 0.99 / 1.01 and the second 2zw = 0.2 / 1.01.
TEST_F(FloatingBodyTest, RotateAddsHalfTheTurnTimesTheQuaternion) {
  const uint32_t self = Build("Plank");
  Call<Thiscall, void(uint32_t, float, float, float)>(0xDC01B, self, 0.0f, 0.0f, 0.2f);
  const float n = std::sqrt(1.01f);
  EXPECT_NEAR(B(self).rotation.z, 0.1f / n, 1e-6f);
  EXPECT_NEAR(B(self).rotation.w, 1.0f / n, 1e-6f);
  EXPECT_EQ(B(self).rotation.x, 0.0f);
  EXPECT_NEAR(B(self).orientation[0][0], (1.0f - 0.01f) / 1.01f, 1e-6f);
  EXPECT_NEAR(B(self).orientation[0][1], 0.2f / 1.01f, 1e-6f);
}

// Three points cover the cases of the lift: partly down, raised, and deeper than the clamp. The
// fourth is absent. Each present point's result depends on its buoyancy from the previous update,
// so those values are set as well.
TEST_F(FloatingBodyTest, BuoyancyLiftsTheTippedPointsAlongTheUpAxisWithDamping) {
  const uint32_t self = Build("Plank");
  PlantF32(0x1B4978, 0.125f);  // depth factor
  PlantF32(0x1B4794, 3.0f);    // lift
  PlantF32(0x1B4948, 0.5f);    // damping
  Mem(Obj(self).components).componentFloat = 2.0f;
  // Turned a quarter about x: body y points up, body z points along -y.
  float rows[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  // The rows are written directly and the quaternion is left as built. That holds for one call,
  // but Rotate would rebuild the rows from the quaternion and undo it.
  std::memcpy(B(self).orientation, rows, sizeof rows);
  B(self).force = B(self).torque = {0.0f, 0.0f, 0.0f};
  // A point's world height is its body coordinates times the z column of the rows. Here only the
  // second row has a z, so body y is the height: -1 is one down, and -8 gives 8 x 4 x 0.125 = 4
  // before it is held at 1.
  B(self).floatPoint[0] = {0.0f, -1.0f, 0.0f};  // tipped one down
  B(self).floatPoint[1] = {0.0f, 1.0f, 0.0f};   // raised: no lift
  B(self).floatPoint[2] = {0.0f, -8.0f, 0.0f};  // deep: the lift is held at 1
  B(self).present[3] = 0;
  B(self).buoyancy[0] = 0.5f;
  B(self).buoyancy[1] = 0.25f;
  // Equal to the new buoyancy of this point, so its damping term is 0 and the clamped lift can be
  // seen alone.
  B(self).buoyancy[2] = 4.0f;
  B(self).buoyancy[3] = 9.0f;
  Call<Thiscall, void(uint32_t)>(0xDC0E9, self);
  // Point 0: s = 1 x 4 x 0.125 = 0.5, e = 0.5 x 2 x 2 = 2; 2 x 3 - (2 - 0.5) x 0.5 x 0.5 = 5.625.
  // Point 2: s = 1, e = 4; 4 x 3 - 0 = 12.
  EXPECT_EQ(B(self).buoyancy[0], 2.0f);
  // A raised point is reset to 0 rather than left at 0.25, and its drop adds no damping force. The
  // absent point is skipped entirely and keeps its 9.
  EXPECT_EQ(B(self).buoyancy[1], 0.0f);
  EXPECT_EQ(B(self).buoyancy[2], 4.0f);
  EXPECT_EQ(B(self).buoyancy[3], 9.0f);
  EXPECT_EQ(B(self).force.x, 0.0f);
  // 5.625 + 12 along the up axis, which is the third row (0, -1, 0), hence the negative y.
  EXPECT_EQ(B(self).force.y, -17.625f);
  EXPECT_EQ(B(self).force.z, 0.0f);
}

// One step adds the torque times the response per axis, damps the sum, drops the spin about z,
// turns back a spin that leads further past a limit, and only then rotates the body.
TEST_F(FloatingBodyTest, IntegrationDampsTheSpinAndTurnsItBackPastATiltLimit) {
  PlantF32(0x1C3560, 0.5f);  // spin damping
  PlantF32(0x1B4A4C, 1.0f);  // tilt: the angle itself
  PlantF32(0x1B4A74, 0.0f);
  PlantF32(0x1B8C28, 0.0f);  // no corrections afterwards
  PlantF32(0x1C34E4, 0.0f);
  struct Case {
    float low, high;
    Vec3f spin;
  } cases[] = {
      // Upright, both measures are a quarter turn (1.5708).
      {2.0f, 10.0f, {2.0f, 4.5f, 0.0f}},      // at most the low limit: a falling spin turns back
      {-100.0f, 1.0f, {-2.0f, -4.5f, 0.0f}},  // at least the high limit: a rising spin turns back
      {-100.0f, 10.0f, {2.0f, -4.5f, 0.0f}},  // between the limits: kept
  };
  for (const Case& k : cases) {
    // A new body for each case, because the step changes the rotation and the next case needs an
    // upright start.
    const uint32_t self = Build("Plank");
    PlantF32(0x1B49F0, k.low);
    PlantF32(0x1B49F4, k.high);
    B(self).angularVelocity = {1.0f, 1.0f, 1.0f};
    B(self).torque = {2.0f, -4.0f, 6.0f};
    Call<Thiscall, void(uint32_t)>(0xDD633, self);
    // ((1 + 1.5 x 2) x 0.5, (1 + 2.5 x -4) x 0.5, 0)
    EXPECT_EQ(B(self).angularVelocity.x, k.spin.x) << k.low << " " << k.high;
    EXPECT_EQ(B(self).angularVelocity.y, k.spin.y) << k.low << " " << k.high;
    EXPECT_EQ(B(self).angularVelocity.z, 0.0f);
    // The quaternion before normalising is (x / 2, y / 2, 0, 1), taken from the spin after any
    // turning back. For (2, 4.5) that is (1, 2.25, 0, 1). Using the spin from before the limits
    // would give the wrong sign here.
    const double n = std::sqrt(double(k.spin.x) * k.spin.x / 4 + double(k.spin.y) * k.spin.y / 4 + 1);
    EXPECT_NEAR(B(self).rotation.x, k.spin.x / 2 / n, 1e-6);
    EXPECT_NEAR(B(self).rotation.y, k.spin.y / 2 / n, 1e-6);
    EXPECT_NEAR(B(self).rotation.w, 1 / n, 1e-6);
  }
  // The first measure (the first row's angle to the vertical) goes with the spin about y, the
  // second (the vertical in the body's frame) with the spin about x: a first row 60 degrees off
  // the vertical (0.5236) is past the low limit while the second measure (1.5708) is not.
  const uint32_t self = Build("Plank");
  PlantF32(0x1B49F0, 1.0f);
  PlantF32(0x1B49F4, 10.0f);
  const float rows[3][3] = {{0.5f, 0.0f, 0.8660254f}, {0.0f, 1.0f, 0.0f}, {-0.8660254f, 0.0f, 0.5f}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) B(self).orientation[i][j] = rows[i][j];
  // The same spin and torque as above, so the step would again give (2, -4.5) without the limits
  // and any change of sign comes from them alone.
  B(self).angularVelocity = {1.0f, 1.0f, 1.0f};
  B(self).torque = {2.0f, -4.0f, 6.0f};
  Call<Thiscall, void(uint32_t)>(0xDD633, self);
  EXPECT_EQ(B(self).angularVelocity.x, 2.0f);  // kept
  EXPECT_EQ(B(self).angularVelocity.y, 4.5f);  // falling at the low limit: turned back
}

// The correction does not depend on the spin: past a limit the body is rotated by that limit's
// rate about x and y. Half of each rate enters the quaternion, so 0.2 gives 0.1 and -0.6 gives
// -0.3. Between the limits the rotation stays the identity.
TEST_F(FloatingBodyTest, PastALimitTheTiltIsCorrectedAtThatLimitsRate) {
  PlantF32(0x1B4A4C, 1.0f);
  PlantF32(0x1B4A74, 0.0f);
  PlantF32(0x1B8C28, 0.2f);   // rate at the low limit
  PlantF32(0x1C34E4, -0.6f);  // rate at the high limit
  struct Case {
    float low, high, x, y;
  } cases[] = {{2.0f, 10.0f, 0.1f, 0.1f}, {-100.0f, 1.0f, -0.3f, -0.3f}, {-100.0f, 10.0f, 0.0f, 0.0f}};
  for (const Case& k : cases) {
    const uint32_t self = Build("Plank");
    PlantF32(0x1B49F0, k.low);
    PlantF32(0x1B49F4, k.high);
    Call<Thiscall, void(uint32_t)>(0xDC94F, self);
    const double n = std::sqrt(double(k.x) * k.x + double(k.y) * k.y + 1);
    EXPECT_NEAR(B(self).rotation.x, k.x / n, 1e-6) << k.low;
    EXPECT_NEAR(B(self).rotation.y, k.y / n, 1e-6) << k.low;
  }
}

// The activation check is faked into the same log although it should not run, so that reaching it
// would add a line and fail the comparison.
TEST_F(FloatingBodyTest, TheUpdateOfADestroyedBodyOnlyRetiresIt) {
  const uint32_t self = Build("Plank");
  std::vector<std::string> log;
  Fake<Cdecl, void(uint32_t)>(0x5AA98, [&](uint32_t o) { log.push_back("retire " + Hex(o)); });
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [&](uint32_t o, int32_t r) {
    log.push_back("activation " + Hex(o) + " " + std::to_string(r));
    return true;
  });
  WorldObjectAt(self).destroyed = 1;
  Call<Thiscall, void(uint32_t)>(0xDDB80, self);
  EXPECT_EQ(log, (std::vector<std::string>{"retire " + Hex(self)}));
}

// Runs the update twice on one body, first free and then attached to a parent, to show which of
// the two ways of moving is taken.
TEST_F(FloatingBodyTest, AFreeUpdateStepsTheComponentsAndClearsTheAccumulators) {
  const uint32_t self = Build("Plank");
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this, self](uint32_t o, int32_t r) {
    EXPECT_EQ(o, self);
    Log("activation " + std::to_string(r));
    return true;
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this, self](uint32_t o, uint32_t step) {
    EXPECT_EQ(o, self);
    // The first word of the step record is the object it belongs to.
    EXPECT_EQ(memory::Load32(step), self);
    Log("frame");
    return uint8_t(1);
  });
  Mem(Obj(self).components).componentFloat = 0.0f;  // no buoyancy
  WorldObjectAt(self).selfHits = 0;
  // Nonzero leftovers, so the zero checks below show that the update clears the accumulators after
  // using them.
  B(self).force = {9.0f, 9.0f, 9.0f};
  Call<Thiscall, void(uint32_t)>(0xDDB80, self);
  EXPECT_EQ(B(self).active, 1);
  EXPECT_EQ(Count("components.step"), 1);
  EXPECT_EQ(Count("frame"), 0);
  EXPECT_TRUE(Called("activation 600"));
  EXPECT_EQ(B(self).force.z, 0.0f);
  EXPECT_EQ(B(self).torque.x, 0.0f);
  // Gravity at the centre turns nothing.
  EXPECT_EQ(B(self).angularVelocity.x, 0.0f);
  EXPECT_EQ(B(self).angularVelocity.y, 0.0f);

  // Attached: the attach counter and the shared frame instead.
  calls.clear();
  // Sets the attachment handle, which the update tests to choose between stepping the components
  // and taking the shared frame. The counter starts at 0 from the fake base constructor and rises
  // by one per attached update.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, Obj(self).attachment + 4, MakeObject().address);
  Call<Thiscall, void(uint32_t)>(0xDDB80, self);
  EXPECT_EQ(Count("components.step"), 0);
  EXPECT_EQ(Count("frame"), 1);
  EXPECT_EQ(WorldObjectAt(self).attachCounter, 1);
}

// Bit 0x10 of the kind stops the push but not the release: 0x10 has only that bit, and 0xEF has
// every bit but that one. The release depends on the number of floats left, so with 2 left a hit
// still pushes but knocks nothing off.
TEST_F(FloatingBodyTest, HitsPushAndKnockFloatsOffWhileMoreThanTwoAreLeft) {
  const uint32_t self = Build("Raft");
  // Stage 0 is short of the last stage, so these hits do not destroy the body.
  WorldObjectAt(self).stage = 0;
  const uint32_t hitter = MakeObject().address;
  // The body is at y 20, three above the hitter and level with it in x and z. The push direction
  // is therefore +y, and the upward part is 2.5 x 0.25 = 0.625.
  Place(hitter, 10.0f, 17.0f, 7.0f);  // below the body in y
  Obj(hitter).radius = 1.0f;
  Obj(hitter).height = 4.0f;
  struct Case {
    uint8_t kind;
    uint8_t left;
    bool pushed, released;
  } cases[] = {{0, 4, true, true}, {0x10, 4, false, true}, {0xEF, 3, true, true}, {0, 2, true, false}};
  for (const Case& k : cases) {
    // The cases share one body, so the force, the float count, the present flags, the seed and the
    // piece list are put back before each hit.
    B(self).force = {0.0f, 0.0f, 0.0f};
    B(self).floatsLeft = k.left;
    for (uint8_t& p : B(self).present) p = 1;
    // This seed passes the first draw and picks point 3 on the second, which makes the release
    // certain when the count allows it.
    PlantU32(0x2AFA30, SeedPicking(3));
    pieces.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0xDD1FA, self, Hit(hitter, 2.5f, k.kind));
    if (k.pushed) {
      // Away from the hitter along +y with the strength (below the strongest push).
      EXPECT_NEAR(B(self).force.x, 0.0f, 1e-6f);
      EXPECT_NEAR(B(self).force.y, 2.5f, 1e-6f);
      EXPECT_EQ(B(self).force.z, 0.625f);
    } else {
      EXPECT_EQ(B(self).force.y, 0.0f);
    }
    EXPECT_EQ(B(self).present[3], k.released ? 0 : 1) << int(k.kind) << " " << int(k.left);
    EXPECT_EQ(B(self).floatsLeft, k.released ? k.left - 1 : k.left);
    EXPECT_EQ(pieces.size(), k.released ? 1u : 0u);
  }
  // The strongest push is capped; a seed step with bits 0x30000 releases nothing.
  B(self).force = {0.0f, 0.0f, 0.0f};
  B(self).floatsLeft = 4;
  for (uint8_t& p : B(self).present) p = 1;
  // Finds a seed whose first step has bit 16 or 17 set, the draw that keeps the floats on. The
  // second step, which picks the point, is then not taken, as the final seed check shows.
  uint32_t seed = 1;
  while (((seed * 1664525u + 1013904223u) & 0x30000) == 0) ++seed;
  PlantU32(0x2AFA30, seed);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDD1FA, self, Hit(hitter, 50.0f, 0));
  // A strength of 50 is cut to the planted maximum of 6.
  EXPECT_NEAR(B(self).force.y, 6.0f, 1e-6f);
  EXPECT_EQ(B(self).floatsLeft, 4);
  EXPECT_EQ(memory::Load32(0x2AFA30), seed * 1664525u + 1013904223u);  // one step only
}

// With the handle empty the record is still passed to the base, but there is no push and the seed
// stays at 5, so no release is even tried. Comparing the complete log rules out other logged
// calls.
TEST_F(FloatingBodyTest, AHitWithoutAHitterOnlyReachesTheBase) {
  const uint32_t self = Build("Raft");
  WorldObjectAt(self).stage = 0;
  PlantU32(0x2AFA30, 5);
  const uint32_t record = Hit(0, 2.5f, 0);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDD1FA, self, record);
  EXPECT_EQ(calls, (std::vector<std::string>{"living " + Hex(self) + " " + Hex(record)}));
  EXPECT_EQ(memory::Load32(0x2AFA30), 5u);
}

// Checks the complete order of the burst: base hit, two sprays, ring, four float pieces, debris
// models, debris pieces. An added, dropped or reordered call changes the log.
TEST_F(FloatingBodyTest, ADestroyingHitBurstsIntoSpraysARingFloatsAndDebris) {
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float"), "raft");
  PlantString(0x1C3554, "debris_a");
  PlantString(0x1C3548, "debris_b");
  PlantF32(0x1B4FEC, 2.0f);  // spray offset along the side
  PlantF32(0x1B7F50, 3.0f);  // back along the side for the second spray
  PlantF32(0x1B80A8, 4.0f);  // ring radius
  const uint32_t self = Build("Raft");
  WorldObjectAt(self).stage = 2;  // the last stage
  // The side direction used to place the sprays. With (0, -1, 0) the first spray lies at y = 20 -
  // 2 = 18 and the second 3 back at 21. The spray direction is the side times -10, which is why
  // the zeros are logged as -0.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [self](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, self);
    memory::Ref<Vec3f>(out) = {0.0f, -1.0f, 0.0f};
    return out;
  });
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, int32_t)>(
      0x3F247, [this](float x, float y, float z, float size, uint32_t dir, uint32_t quiet, int32_t n) {
        const Vec3f d = memory::Ref<Vec3f>(dir);
        Log("spray " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(size) + " " + Num(d.x) + " " + Num(d.y) + " " +
            Num(d.z) + " " + std::to_string(quiet) + " " + std::to_string(n));
      });
  Fake<Cdecl, void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t)>(
      0x3C4EE, [this](float x, float y, float z, int16_t a, float r, int16_t kind, uint8_t m, int32_t b) {
        Log("ring " + Num(x) + " " + Num(y) + " " + Num(z) + " " + std::to_string(a) + " " + Num(r) + " " +
            std::to_string(kind) + " " + std::to_string(m) + " " + std::to_string(b));
      });
  // Says whether the debris model has a part j. Three parts give three debris pieces with masks 1,
  // 2 and 4.
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x55EA9, [](uint32_t model, int32_t j) {
    EXPECT_EQ(model, 0x6C00u);  // the debris model
    return uint32_t(j < 3);
  });
  Fake<Thiscall,
       uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
      0xF5A9C, [this](uint32_t piece, float x, float y, float z, uint32_t a, uint32_t b, uint32_t lo, uint32_t hi,
                      uint32_t flags, uint32_t unused, float scale) {
        Log("debris " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(a) + " " + Hex(b) + " " + Hex(hi) + ":" +
            Hex(lo) + " " + std::to_string(flags) + " " + std::to_string(unused) + " " + Num(scale));
        pieces.push_back(piece);
        return piece;
      });
  // Logs the piece by its place in construction order: the floats take 0 to 3, so debris starts at
  // 4.
  Fake<Thiscall, void(uint32_t, uint8_t)>(0xF4910, [this](uint32_t piece, uint8_t mode) {
    Log("trail " + std::to_string(std::find(pieces.begin(), pieces.end(), piece) - pieces.begin()) + " " +
        std::to_string(mode));
  });
  const uint32_t seed = 0x12345;
  PlantU32(0x2AFA28, seed);
  // The ring's angle is the signed upper half of one step of the generator state at +52 of the
  // object. It is worked out before the call, while the starting state is known.
  const uint32_t own = memory::Load32(self + 52) * 1664525u + 1013904223u;
  const uint32_t record = Hit(0, 2.5f, 0);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDD1FA, self, record);
  std::vector<std::string> want = {"living " + Hex(self) + " " + Hex(record), "spray 10 18 8 10 -0 10 -0 0 35", "spray 10 21 8 10 -0 10 -0 0 35",
                                   "ring 10 20 0 " + std::to_string(int16_t(int32_t(own) >> 16)) + " 4 15 0 0"};
  for (int i = 0; i < 4; ++i) want.insert(want.end(), {"new 568", "float piece 6A00 0 0:1 33582 1", "transform 577"});
  want.insert(want.end(), {"packitem floats.pak debris_a 1", "packitem floats.pak debris_b 1"});
  uint32_t state = seed;
  // Each debris piece uses one step of the generator at 0x2AFA28, whether or not it gets a trail.
  // Remainders 0 to 74 out of 100 give one, about three pieces in four.
  for (int j = 0; j < 3; ++j) {
    want.push_back("new 568");
    want.push_back("debris 10 20 7 6C00 6C00 0:" + Hex(1u << j) + " 33582 0 1");
    state = state * 1664525u + 1013904223u;
    if ((state >> 16) % 100 <= 74) want.push_back("trail " + std::to_string(4 + j) + " 1");
  }
  EXPECT_EQ(calls, want);
  EXPECT_EQ(B(self).floatsLeft, 0);
  // Three steps from the starting seed, one per debris piece; a further draw from this generator
  // would change the final state.
  EXPECT_EQ(memory::Load32(0x2AFA28), state);
}

// A release clears the present flag, lowers the count and makes one piece from both float models.
// The second call for the same point finds the flag clear and does nothing, so the count cannot
// fall twice for one float.
TEST_F(FloatingBodyTest, ReleasingAFloatMakesOnePieceOnce) {
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float"), "raft");
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float2"), "buoy");
  const uint32_t self = Build("Raft");
  Mem(Obj(self).components).componentFloat = 0.75f;
  Call<Thiscall, void(uint32_t, int32_t, uint8_t)>(0xDCE8E, self, 2, 1);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(B(self).present[2], 0);
  EXPECT_EQ(B(self).floatsLeft, 3);
  // The piece takes over the body's componentFloat at its own +388.
  EXPECT_EQ(memory::LoadF32(pieces[0] + 388), 0.75f);
  EXPECT_EQ(calls, (std::vector<std::string>{"new 568", "float piece 6A00 6B00 0:1 33582 1", "transform 577"}));
  calls.clear();
  Call<Thiscall, void(uint32_t, int32_t, uint8_t)>(0xDCE8E, self, 2, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(B(self).floatsLeft, 3);
}

// For a free body the floats are placed from the stored points. Point 1 is absent and would have
// been drawn at y 28; the others land at 20 + 2 x 2 = 24, 20 + 6 x 2 = 32 and 20 + 8 x 2 = 36,
// with z at 7 - 4 x 2 = -1.
TEST_F(FloatingBodyTest, DrawFloatsDrawsThePresentPointsAtTheirPlaces) {
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float"), "raft");
  const uint32_t self = Build("Raft");
  B(self).present[1] = 0;
  std::vector<std::string> draws;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t m, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t, uint32_t pose,
                   uint32_t lo, uint32_t hi) {
        // Rounded to two decimals so that small errors from turning the points do not reach the
        // text.
        draws.push_back(Hex(m) + " " + Hex(second) + " " + Num(std::round(x * 100) / 100) + " " +
                        Num(std::round(y * 100) / 100) + " " + Num(z) + " " + std::to_string(mode) + " " + Hex(pose) +
                        " " + Hex(lo) + " " + Hex(hi));
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [this] { Log("settings"); });
  Fake<Cdecl, uint32_t()>(0x55F14, [this] {
    Log("reset");
    return 0u;
  });
  // Planted after Build, so the points keep the factor of 2 they were built with and only the
  // drawing uses 0.5.
  PlantF32(0x1C33C8, 0.5f);
  Call<Thiscall, void(uint32_t)>(0xDCBFB, self);
  // Points (0, 2(i + 1), -4) turned by the heading 0, scaled by 4 x 0.5 and placed at the body.
  EXPECT_EQ(draws,
            (std::vector<std::string>{"6A00 0 10 24 -1 1 0 FFFFFFFF FFFFFFFF", "6A00 0 10 32 -1 1 0 FFFFFFFF FFFFFFFF",
                                      "6A00 0 10 36 -1 1 0 FFFFFFFF FFFFFFFF"}));
  EXPECT_EQ(Matching("settings").size(), 1u);
  EXPECT_EQ(calls.back(), "reset");
}

// A body held by a parent draws each present float at node i of its model times the parent's
// matrix, first setting the part's draw level when it has one.
TEST_F(FloatingBodyTest, AnAttachedBodyDrawsItsFloatsAtTheModelNodes) {
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float"), "raft");
  SetCell(AllocString("objects"), AllocString("Raft"), AllocString("float2"), "buoy");
  const uint32_t self = Build("Raft");
  B(self).present[2] = 0;
  // Replaces the model set by the fake base constructor, so the node lines show that the body's
  // own model is read at draw time.
  PartOf(self).model = 0x3E0;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, Obj(self).attachment + 4, MakeObject().address);
  uint32_t body = 0;
  // The matrix fakes store one marker number instead of a real matrix: i + 1 for node i and 10 for
  // the parent.
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, float)>(
      0x56848, [this](uint32_t model, uint32_t section, int32_t node, uint32_t out, float scale) {
        Log("node " + Hex(model) + " " + Hex(section) + " " + std::to_string(node) + " " + Num(scale));
        memory::StoreF32(out, float(node + 1));
      });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t o, uint32_t m) {
    Log("parent " + Hex(o));
    body = m;
    memory::StoreF32(m, 10.0f);
  });
  // Mixes the two markers into the translation so that each coordinate tells something different
  // about the operands. Node 1 gives 2 x 10 = 20, 2 + 10 = 12 and -2. The address check proves the
  // parent's matrix is the second operand.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t b) {
    EXPECT_EQ(b, body);
    const float n = memory::LoadF32(a), w = memory::LoadF32(b);
    Log("multiply " + Num(n) + " " + Num(w));
    math::Matrix43& r = memory::Ref<math::Matrix43>(out);
    r.m[3][0] = n * w;
    r.m[3][1] = n + w;
    r.m[3][2] = -n;
    return out;
  });
  Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t level) { Log("level " + std::to_string(level)); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [this](uint32_t m, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t, uint32_t pose,
                      uint32_t lo, uint32_t hi) {
        Log("draw " + Hex(m) + " " + Hex(second) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
            std::to_string(mode) + " " + Hex(pose) + " " + Hex(lo) + " " + Hex(hi));
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [this] { Log("settings"); });
  Fake<Cdecl, uint32_t()>(0x55F14, [this] {
    Log("reset");
    return 0u;
  });
  const uint32_t first = B(self).floatModel, second = B(self).secondFloatModel;
  // A draw level of 7 has to be set before each float is drawn; a level of 0 makes no level call
  // at all.
  for (uint32_t level : {7u, 0u}) {
    SCOPED_TRACE(level);
    PartOf(self).drawWord = level;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xDCBFB, self);
    std::vector<std::string> want;
    for (int i : {0, 1, 3}) {
      want.push_back("node 3E0 0 " + std::to_string(i) + " 1");
      want.push_back("parent " + Hex(self));
      want.push_back("multiply " + std::to_string(i + 1) + " 10");
      if (level) want.push_back("level 7");
      want.push_back("draw " + Hex(first) + " " + Hex(second) + " " + std::to_string(10 * (i + 1)) + " " +
                     std::to_string(i + 11) + " " + std::to_string(-(i + 1)) + " 1 0 FFFFFFFF FFFFFFFF");
    }
    want.push_back("settings");
    want.push_back("reset");
    EXPECT_EQ(calls, want);
  }
}

// A free body is drawn with a matrix made from its orientation, heading and position, an attached
// one with the matrix its parent supplies.
TEST_F(FloatingBodyTest, DrawPlacesTheBodyByItsOrientationAndHeadingOrItsParent) {
  const uint32_t self = Build("Plank", 0x4000);  // no float model: no floats drawn
  // Set by hand because the fake base constructor does not receive the heading. The quarter turn
  // already in the orientation and this one make a half turn, so the first row becomes (-1, 0).
  Obj(self).heading = 0x4000;
  std::vector<std::string> log;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0xD04C8, [&](uint32_t o, uint32_t m, uint32_t a, uint32_t b) {
        const math::Matrix43& w = memory::Ref<math::Matrix43>(m);
        char text[160];
        // Turns tiny values, including -0, into plain 0 so that rounding errors do not change the
        // text.
        auto r = [](float v) { return std::fabs(v) < 1e-6f ? 0.0f : v; };
        std::snprintf(text, sizeof text, "render %X %.3g %.3g %.3g %.3g %.3g %.3g %u %u", o, r(w.m[0][0]), r(w.m[0][1]),
                      w.m[3][0], w.m[3][1], w.m[3][2], w.m[2][2], a, b);
        log.push_back(text);
      });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t o, uint32_t m) {
    log.push_back("attached " + Hex(o));
    // Each element holds its own index, so the render line shows the matrix was passed on
    // untouched: 0 and 1 from the first row, 9, 10 and 11 as the position, and 8 for the last
    // diagonal entry.
    for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(m + 4 * k, float(k));
  });
  Call<Thiscall, void(uint32_t)>(0xDD58E, self);
  // The orientation (a quarter turn) turned a further quarter by the heading: x along -x.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "render " + Hex(self) + " -1 0 10 20 7 1 4 4");
  log.clear();
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, Obj(self).attachment + 4, MakeObject().address);
  Call<Thiscall, void(uint32_t)>(0xDD58E, self);
  EXPECT_EQ(log, (std::vector<std::string>{"attached " + Hex(self), "render " + Hex(self) + " 0 1 9 10 11 8 4 4"}));
}

// Flag 1 frees the object after the base destructor and flag 0 does not. Since the free is faked,
// the same object can be used for both calls.
TEST_F(FloatingBodyTest, TheDeletingDestructorRunsTheWorldObjects) {
  const uint32_t self = Build("Plank");
  std::vector<std::string> log;
  Fake<Thiscall, void(uint32_t)>(0xD9E96, [&](uint32_t o) { log.push_back("base " + Hex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back("free " + Hex(o)); });
  // A foreign table value; the base destructor sees 1C3314, so the body's own table is put back
  // before the base runs.
  memory::Store32(self, 0x1234);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDC771, self, 1);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDC771, self, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"base 1C3314", "free " + Hex(self), "base 1C3314"}));
}

}  // namespace
}  // namespace world
