/*
 * Runs PointInFrontOfObject through its guest address and checks both the point it returns and the
 * order of the guest calls behind it. The cast and the node lookup are fakes that answer with the
 * fixture's carrier and node fields, so a test picks the branch by setting those before the call.
 * The fakes and the fixture's objects append to one shared calls log, which must be cleared before
 * a second run is compared.
 */
#include "title/components/point_in_front.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::OwnerEffectsTest;

constexpr uint32_t kPointTestKey = 0x1C0040;

class PointInFrontTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    // With this 0.5, the radius of 3 and the height of 8, the point lies 3 out from the owner and
    // 4 up.
    PlantF32(0x1B4990, 0.5f);
    Obj(owner).radius = 3.0;
    Obj(owner).height = 8.0;
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t delta, uint32_t from, uint32_t to, uint32_t reference) {
          calls.push_back("cast");
          EXPECT_EQ(o, owner);
          EXPECT_EQ(delta, 0);
          EXPECT_EQ(from, 0x1DCEC4u);
          EXPECT_EQ(to, 0x1DD6D8u);
          EXPECT_EQ(reference, 0u);
          return carrier;
        });
    Fake<Cdecl, int32_t(uint32_t, int32_t, uint32_t)>(0xDF18C, [this](uint32_t o, int32_t index, uint32_t key) {
      calls.push_back("lookup");
      EXPECT_EQ(o, carrier);
      EXPECT_EQ(index, 0);
      EXPECT_EQ(key, kPointTestKey);
      return node;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [this](uint32_t v) {
      calls.push_back("length");
      const Vec3f d = memory::Ref<Vec3f>(v);
      return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    });
  }
  Vec3f Point(uint32_t other, uint32_t key) {
    const uint32_t out = Alloc(12);
    // The fill makes a component that the routine leaves unwritten show up as a wrong value.
    memory::FillGuest(out, 0xA5, 12);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x24ADB, out, owner, other, key)), out);
    // A stack pointer back at its start shows that the routine's frame was released.
    EXPECT_EQ(c.esp, kStackTop);
    return memory::Ref<Vec3f>(out);
  }
  uint32_t carrier = 0;
  int32_t node = -1;
};

TEST_F(PointInFrontTest, AnObjectWithoutNamedNodesOrAZeroKeyGivesThePointAtItsReachAndHalfItsHeight) {
  struct Case {
    bool carries;
    uint32_t key;
    uint16_t heading;
    Vec3f want;
  };
  // The cases lack the carrier, the key, or both. A heading of 0x4000 is a quarter turn, so the
  // reach of 3 goes to y: 20 + 3 = 23.
  const Case cases[] = {
      {false, kPointTestKey, 0, {13.0f, 20.0f, 34.0f}},
      {true, 0, 0x4000, {10.0f, 23.0f, 34.0f}},
      {false, 0, 0x8000, {7.0f, 20.0f, 34.0f}},
  };
  for (const Case& k : cases) {
    calls.clear(), angles.clear();
    carrier = k.carries ? Alloc(16) : 0;
    Obj(owner).heading = k.heading;
    ExpectVec(Point(0, k.key), k.want, 1e-5f);
    // The radius, owner.5, is asked for twice, once for each axis.
    EXPECT_EQ(calls, (std::vector<std::string>{"cast", "owner.1", "owner.3", "cos", "owner.5", "sin", "owner.5",
                                               "owner.7"}));
    EXPECT_EQ(angles, (std::vector<uint16_t>{k.heading, k.heading}));
  }
}

TEST_F(PointInFrontTest, ASecondObjectPullsThePointToItsReachOnTheLineToIt) {
  const uint32_t other = MakeObject("other");
  Obj(other).position = {19.0f, 28.0f, 34.0f};  // 6, 8, 0 from the point in front
  Obj(other).radius = 2.5;
  const Vec3f p = Point(other, 0);
  // The distance is 10, so the factor is (10 - 2.5) / 10 = 0.75: 13 + 6 x 0.75 = 17.5 and 20 + 8 x
  // 0.75 = 26.
  ExpectVec(p, {17.5f, 26.0f, 34.0f});
  EXPECT_FLOAT_EQ(std::hypot(19.0f - p.x, 28.0f - p.y), 2.5f);
  EXPECT_EQ(Calls({"other.", "length"}), (std::vector<std::string>{"other.1", "length", "other.5"}));
}

TEST_F(PointInFrontTest, ANamedNodeGivesItsWorldPointAndAnUnknownNameGivesZero) {
  carrier = Alloc(16);
  node = 5;
  Obj(owner).heading = 0x1234;
  Point(0, kPointTestKey);
  ASSERT_EQ(nodeQueries.size(), 1u);
  const owner_effects_testing::FxPointQuery& q = nodeQueries[0];
  EXPECT_EQ(q.model, Obj(owner).modelRecord);
  EXPECT_EQ(q.pose, Obj(owner).pose);
  ExpectVec(q.at, {10.0f, 20.0f, 30.0f});
  EXPECT_EQ(q.heading, 0x1234);
  EXPECT_EQ(q.node, 5);
  EXPECT_EQ(q.second, 0u);
  EXPECT_EQ(q.scale, 1.0f);
  // Neither owner.5 nor owner.7 appears, as the node branch uses no radius or height.
  EXPECT_EQ(calls, (std::vector<std::string>{"cast", "lookup", "owner.35", "model.7", "set.10", "owner.3", "owner.1",
                                             "owner.38", "render.1", "node"}));
  const uint32_t out = Alloc(12);
  memory::FillGuest(out, 0xA5, 12);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x24ADB, out, owner, 0u, kPointTestKey)),
            out);
  ExpectVec(memory::Ref<Vec3f>(out), Placed(5, {10.0f, 20.0f, 30.0f}));

  node = -1;
  calls.clear();
  // Point fills the result with 0xA5 first, so these zeros were written by the routine; the log
  // shows that no node query followed the lookup.
  ExpectVec(Point(0, kPointTestKey), {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(calls, (std::vector<std::string>{"cast", "lookup"}));
}

}  // namespace
}  // namespace components
