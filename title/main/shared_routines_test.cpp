/*
 * Calls the shared routines and several related vector, text-database and grid-node routines
 * through their guest addresses, then checks results, guest memory and call order. Routines they
 * depend on are faked where a test needs to control or observe them. The esp and fpuTop checks
 * show that a call leaves the guest stack and the FPU stack balanced.
 */
#include "title/main/shared_routines.h"

#include <cmath>

#include "host/testing/guest_test.h"
#include "title/main/game_state.h"
#include "title/math/constants.h"
#include "title/math/vector.h"

namespace mainloop {
namespace {

using math::Vec2f;
using math::Vec3f;

constexpr uint32_t kDistanceAt = 0x3A554;
constexpr uint32_t kDistanceSquaredAt = 0x3A597;
constexpr uint32_t kSideVectorAt = 0x3A5B8;
constexpr uint32_t kScaleColourAt = 0x3A851;
constexpr uint32_t kHasEntryAt = 0x1F040;
constexpr uint32_t kSetSwapPlayerAt = 0x3A9F5;
constexpr uint32_t kNoteSwapPlayerAt = 0x3A9FF;
constexpr uint32_t kInstanceAt = 0x1C90F;
constexpr uint32_t kFindByKeysAt = 0x1C923;
constexpr uint32_t kGridNodeSetAt = 0x1C964;
constexpr uint32_t kVec2ConstructAt = 0x1C892;
constexpr uint32_t kVec2LengthAt = 0x1C8A1;
constexpr uint32_t kVec2NormalizeExactAt = 0x1C8D8;
constexpr uint32_t kCrossAt = 0x16B25;
constexpr uint32_t kNormalizeAt = 0x1732C;
constexpr uint32_t kSharedRoutinesCreateAt = 0x44A6F;
constexpr uint32_t kKeyedLookupAt = 0x6FC67;
constexpr uint32_t kCellGridInsertAt = 0x51991;
constexpr uint32_t kDoNothingAt = 0xE1B16;

class SharedRoutinesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    // The threshold is read from guest memory, so it has to be planted; SideVector normalises only
    // when the squared length is above this 1e-6.
    PlantF32(math::kSmallThreshold.kAddress, 1e-6f);
  }
  // Puts a vector in guest memory and returns its address, since the routines take addresses and
  // not values.
  uint32_t Vec(float x, float y, float z) {
    Ptr<Vec3f> v = New<Vec3f>();
    *v = {x, y, z};
    return v.address;
  }
  // The text database: a record whose slots 11 and 14 are test entries outside the image.
  uint32_t Database(uint32_t slot11, uint32_t slot14) {
    // Fifteen words make slot 14 the last one in the table. The object's first word points to the
    // table, which is how a virtual call finds its slot.
    const uint32_t table = Alloc(4 * 15);
    PlantU32(table + 4 * 11, slot11);
    PlantU32(table + 4 * 14, slot14);
    const uint32_t db = Alloc(112);
    PlantU32(db, table);
    return db;
  }
  // Two neighbouring callback entries just below the middle of the range, 4 bytes apart, so each
  // slot can have its own fake.
  static constexpr uint32_t kSlot11 = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 1);
  static constexpr uint32_t kSlot14 = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 2);
};

TEST_F(SharedRoutinesTest, ScaleColourKeepsAlphaAndLimitsEachByte) {
  struct Case {
    uint32_t colour;
    float f;
    uint32_t result;
  } cases[] = {{0x80FF8040, 2.0f, 0x80FFFF80}, {0x80FF8040, -1.0f, 0x80000000}, {0x12345678, 1.0f, 0x12345678},
               {0xFF102030, 0.5f, 0xFF081018}, {0x00FFFFFF, 1e10f, 0x00000000},
               // Bytes with their top bit set, and halves truncated toward zero.
               {0x01C3A5F1, 1.0f, 0x01C3A5F1}, {0x7FE0C0A0, 0.5f, 0x7F706050}, {0xAA070503, 0.5f, 0xAA030201}};
  for (const Case& k : cases)
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, float)>(kScaleColourAt, k.colour, k.f)), k.result) << std::hex << k.colour;
}

TEST_F(SharedRoutinesTest, PlanarDistances) {
  // The z values differ on purpose: 3 and 4 give 5 only if z takes no part.
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t)>(kDistanceAt, Vec(3, 4, 1), Vec(0, 0, 9))), 5.0);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t)>(kDistanceAt, Vec(1, 1, 1), Vec(1, 1, 5))), 0.0);
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t, uint32_t)>(kDistanceSquaredAt, Vec(3, 4, 1), Vec(0, 0, 9))), 25.0);
  EXPECT_EQ(c.fpuTop, 0u);
}

TEST_F(SharedRoutinesTest, SideVector) {
  // A true cross product, so the expected signs come from the order in which SideVector passes its
  // arguments.
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kCrossAt, [](uint32_t r, uint32_t a, uint32_t b) {
    const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
    memory::Ref<Vec3f>(r) = {p.y * q.z - q.y * p.z, p.z * q.x - q.z * p.x, p.x * q.y - p.y * q.x};
    return r;
  });
  int normalised = 0;
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kNormalizeAt, [&](uint32_t self, uint32_t result) {
    ++normalised;
    Vec3f v = memory::Ref<Vec3f>(self);
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Writes the unit vector both to the input and to the separate result, because SideVector goes
    // on with the input it passed.
    memory::Ref<Vec3f>(self) = memory::Ref<Vec3f>(result) = {v.x / n, v.y / n, v.z / n};
    return result;
  });
  uint32_t out = Vec(9, 9, 9);
  // A direction along z has a zero cross product with the up vector. Its squared length is not
  // above the threshold, so there is no division by zero length, and the zeros still replace the
  // 9s in the output.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSideVectorAt, out, Vec(0, 0, 1))), out);
  EXPECT_EQ(normalised, 0);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, 0.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, 0.0f);
  // For (2, 0, 0) the cross product is (0, -2, 0) with squared length 4, so it is normalised and y
  // becomes -1.
  Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSideVectorAt, out, Vec(2, 0, 0));
  EXPECT_EQ(normalised, 1);
  EXPECT_EQ(memory::Ref<Vec3f>(out).y, -1.0f);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SharedRoutinesTest, SwapPlayerByte) {
  Call<guest::Cdecl, void(int8_t)>(kSetSwapPlayerAt, 1);
  EXPECT_EQ(SwapPlayer.Get(), 1);
  // The start value of 99 is neither 0 nor 1, so a call that never happened would be seen.
  uint32_t passed = 99;
  Fake<guest::Cdecl, void(uint32_t)>(kDoNothingAt, [&](uint32_t v) { passed = v; });
  Call<guest::Cdecl, void()>(kNoteSwapPlayerAt);
  EXPECT_EQ(passed, 1u);
  EXPECT_EQ(SwapPlayer.Get(), 1);
}

TEST_F(SharedRoutinesTest, TheDatabaseIsCreatedOnceAndAskedWithThreeLookupRecords) {
  const uint32_t db = Database(kSlot11, kSlot14);
  int created = 0;
  Fake<guest::Cdecl, void()>(kSharedRoutinesCreateAt, [&] {
    ++created;
    // The creating routine returns nothing; the instance is found through this pointer, and once
    // it is set the second request must not create again.
    TextDatabasePointer = db;
  });
  std::vector<uint32_t> keys;
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kKeyedLookupAt, [&](uint32_t record, uint32_t key) {
    keys.push_back(key);
    // Each record's first word is its key plus 1000, so the values read in the slot show which key
    // filled which argument.
    memory::Ref<TextLookupRecord>(record) = {key + 1000, 1, {}};
    return record;
  });
  using Slot = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t);
  std::vector<uint32_t> seen;
  auto answer = [&](uint32_t self, uint32_t r1, uint32_t r2, uint32_t r3) {
    EXPECT_EQ(self, db);
    seen = {memory::Load32(r1), memory::Load32(r2), memory::Load32(r3)};
    return 0x7777u;
  };
  // Both slots share one answer, so the checks cover the arguments and the returned value, not
  // which of the two slots was called.
  Fake<guest::Thiscall, Slot>(kSlot11, answer);
  Fake<guest::Thiscall, Slot>(kSlot14, answer);

  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kInstanceAt)), db);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kInstanceAt)), db);
  EXPECT_EQ(created, 1);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kFindByKeysAt, 1, 2, 3)), 0x7777u);
  // Lookups run from the last key to the first, yet the slot receives the records in key order, as
  // the next check shows.
  EXPECT_EQ(keys, (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(seen, (std::vector<uint32_t>{1001, 1002, 1003}));
  keys.clear();
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kHasEntryAt, 4, 5, 6)), 0x7777u);
  EXPECT_EQ(keys, (std::vector<uint32_t>{6, 5, 4}));
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(SharedRoutinesTest, GridNodeSetFillsTheNodeAndFilesIt) {
  uint32_t filed = 0;
  Fake<guest::Cdecl, void(uint32_t)>(kCellGridInsertAt, [&](uint32_t node) { filed = node; });
  Ptr<GridNode> node = New<GridNode>();
  // Filling the node with 0xEE first means that the zeros expected in zero and next must have been
  // written by the routine.
  memory::FillGuest(node.address, 0xEE, sizeof(GridNode));
  using Sig = uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t);
  // The five floats, three 16-bit values, one 32-bit value and one byte take a full stack word
  // each, which makes the ten words the callee removes.
  EXPECT_EQ((Call<guest::Thiscall, Sig>(kGridNodeSetAt, node.address, 1.0f, 2.0f, 3.0f, 2.0f, 7.5f, 10, -20, 30,
                                        0xDEADBEEF, 4)),
            node.address);
  EXPECT_EQ(c.esp, kStackTop);  // ten words removed by the routine
  EXPECT_EQ(filed, node.address);
  EXPECT_EQ(node->radius, 2.0f);
  EXPECT_EQ(node->radiusAgain, 2.0f);
  // With a radius of 2 the inverse square is 1 / (2 * 2) = 0.25, and both copies must agree.
  EXPECT_EQ(node->inverseRadiusSquared, 0.25f);
  EXPECT_EQ(node->inverseRadiusSquaredAgain, 0.25f);
  EXPECT_EQ(node->value, 7.5f);
  EXPECT_EQ(node->kind, 4);
  EXPECT_EQ(node->zero, 0);
  // A negative middle value shows that the 16-bit argument keeps its sign.
  EXPECT_EQ(node->second[1], -20);
  EXPECT_EQ(node->firstTail, 128);
  EXPECT_EQ(node->secondTail, 128);
  EXPECT_EQ(node->z, 3.0f);
  EXPECT_EQ(node->next, 0u);
}

TEST_F(SharedRoutinesTest, Vec2Routines) {
  Ptr<Vec2f> v = New<Vec2f>();
  *v = {3, 4};
  c.ecx = v.address;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kVec2ConstructAt, v.address)), v.address);
  // The vector held 3 and 4 before the call, so a zero here is the constructor's work; the values
  // are set again for the length check.
  EXPECT_EQ(v->x, 0.0f);
  *v = {3, 4};
  EXPECT_EQ((Call<guest::Cdecl, double(uint32_t)>(kVec2LengthAt, v.address)), 5.0);
  Call<guest::Cdecl, void(uint32_t)>(kVec2NormalizeExactAt, v.address);
  // 3 / 5 and 4 / 5 have no exact float form, so these are compared with a small tolerance, unlike
  // the length of exactly 5.
  EXPECT_FLOAT_EQ(v->x, 0.6f);
  EXPECT_FLOAT_EQ(v->y, 0.8f);
  EXPECT_EQ(c.fpuTop, 0u);
}

}  // namespace
}  // namespace mainloop
