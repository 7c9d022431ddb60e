/*
 * Runs the route member's request, walk and destination check at their image addresses, on
 * constants planted in guest memory. The fixture builds the member for one owner and passes
 * another to the calls, which shows whose data each request uses. The faked path requests turn
 * into lines in the call log, and the fakes read the flag and comparison fields when called, so a
 * test can change them between calls. A request leaves the cool-down set, so a test that expects
 * another one must zero it first.
 */
#include "title/members/member_h.h"

#include <limits>

#include "host/runtime/dispatch.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// A route member whose owner offers a target handle, a destination and a flag byte, with
// the two route requests and the vector comparison faked at their entries.
class MemberHRouteTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    // Planted before the constructor runs, because it copies the two far words into the member's
    // destination.
    PlantU32(0x1B8490, 0x4E6E6B28);
    PlantU32(0x1B9CAC, 0x4E6E6B29);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B3D48, 20.0f);
    PlantF32(0x1BD460, 4.0f);
    PlantF32(0x1B4948, 3.0f);
    routeOwner = MakeOwner({});
    // The filler makes any byte the constructor leaves alone recognisable.
    h = Filled(152, 0x5D);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10566A, h, routeOwner);
    target = MakeOwner({});
    Game(target).position = {7.0f, 8.0f, 9.0f};
    handle = Alloc(4);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, target);
    destination = Alloc(12);
    memory::Ref<math::Vec3f>(destination) = {-30.0f, 40.0f, 2.0f};
    owner = MakeOwner({{5, handle}, {8, destination}});
    SetSlot(owner, 15, AskedOf<uint8_t>(owner, [this] { return ownerFlags; }));
    // Checks that the target's position, at +56, is compared with the owner's destination, then
    // gives the answer the test chose.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xCDB91, [this](uint32_t a, uint32_t b) {
      EXPECT_EQ(a, target + 56);
      EXPECT_EQ(b, destination);
      return uint32_t(same);
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x63F72, [this](uint32_t o, uint32_t t, uint32_t mode, uint32_t k) {
          Log("to object " + Hex(o) + " " + Hex(t) + " " + std::to_string(mode) + " " + std::to_string(k));
          return uint8_t(1);
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x63F4F, [this](uint32_t o, uint32_t d, uint32_t mode, uint32_t k) {
          Log("to point " + Hex(o) + " " + Hex(d) + " " + std::to_string(mode) + " " + std::to_string(k));
          return uint8_t(1);
        });
  }
  MemberH& H() { return memory::Ref<MemberH>(h); }
  // Blanks all 16 entries before filling, so a shorter list ends properly. The list must not
  // exceed 16 points, as the index is unchecked.
  void Points(std::initializer_list<std::pair<int32_t, int32_t>> list) {
    for (int i = 0; i < 16; ++i) H().points[i] = {-1, -1};
    int i = 0;
    for (const auto& p : list) H().points[i++] = {p.first, p.second};
  }
  void Advance(float x, float y) {
    const uint32_t pos = Alloc(8);
    memory::StoreF32(pos, x);
    memory::StoreF32(pos + 4, y);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x105767, h, owner, pos);
  }

  uint32_t h = 0, routeOwner = 0, owner = 0, target = 0, handle = 0, destination = 0;
  uint8_t ownerFlags = 0, same = 0;
};

TEST_F(MemberHRouteTest, RequestsByTargetOrDestinationOncePerCoolDown) {
  struct Case {
    uint8_t flags, same;
    std::string call;
  };
  // 0xFB has every bit but bit 2 and must give mode 0; 0x0C has bit 2 among others and must give
  // 28.
  for (const Case& k : {Case{0, 1, "to object"}, Case{4, 1, "to object"}, Case{0xFB, 0, "to point"}, Case{0x0C, 0, "to point"}}) {
    SCOPED_TRACE(int(k.flags));
    ownerFlags = k.flags;
    same = k.same;
    H().coolDown = 0;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x10387E, h, owner);
    const std::string mode = (k.flags & 4) ? "28" : "0";
    const std::string what = k.same ? Hex(target) : Hex(destination);
    EXPECT_EQ(calls, std::vector<std::string>{k.call + " " + Hex(routeOwner) + " " + what + " " + mode + " 2"});
    EXPECT_EQ(H().coolDown, 255);
    // Any nonzero cool-down blocks, down to 1, and a blocked call leaves the value as it was.
    for (uint8_t wait : {255, 1}) {
      H().coolDown = wait;
      calls.clear();
      Call<Thiscall, void(uint32_t, uint32_t)>(0x10387E, h, owner);
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(H().coolDown, wait);
    }
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(MemberHRouteTest, AdvancePassesReachedPointsAndAsksAtTheEnd) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> points;
    uint8_t start;
    float x, y;
    uint8_t index;
    bool requests;
  };
  const std::vector<std::pair<int32_t, int32_t>> line = {{0, 0}, {10, 0}, {20, 0}};
  // With the planted limits, 20 for passing and 4 for the squared distance, (5,1) gives 10*5 = 50
  // and passes the first point; from the second it gives 10*(5-10) = -50 and a squared distance of
  // 26, so the walk stops at index 1. At (2,0) the values are exactly 20 and 4, and neither limit
  // counts as crossed.
  for (const Case& k : {
           Case{line, 0, 5.0f, 1.0f, 1, false},     // passed the first point, far from the second
           Case{line, 0, 19.5f, 0.5f, 2, true},     // close to the last point: asks for more
           Case{line, 0, 2.0f, 0.0f, 0, false},     // along exactly at the threshold, distance exactly at it
           Case{line, 0, 1.5f, 0.5f, 1, false},     // not passed but close: on to the next point
           Case{line, 0, 2.0f, 0.25f, 0, false},    // distance above the limit
           Case{line, 2, 20.0f, 1.9f, 2, true},     // last point, close
           Case{line, 2, 20.0f, 2.0f, 2, false},    // last point, exactly at the limit
           Case{{{5, 5}, {-1, 7}}, 0, 5.0f, 5.0f, 0, true},  // an x of -1 ends the list
           Case{{}, 0, 0.0f, 0.0f, 0, true},         // cleared: asks at once
           Case{line, 3, 0.0f, 0.0f, 3, true},      // past the list
       }) {
    SCOPED_TRACE(testing::Message() << int(k.start) << " " << k.x << "," << k.y);
    Points({});
    for (size_t i = 0; i < k.points.size(); ++i) H().points[i] = {k.points[i].first, k.points[i].second};
    H().index = k.start;
    H().coolDown = 0;
    calls.clear();
    Advance(k.x, k.y);
    EXPECT_EQ(H().index, k.index);
    EXPECT_EQ(calls.size(), k.requests ? 1u : 0u);
  }
}

TEST_F(MemberHRouteTest, AdvanceWalksAtMostTheWholeList) {
  // Points 10 apart along x, so entry 15 lies at x 150.
  for (int32_t k = 0; k < 16; ++k) H().points[k] = {10 * k, 0};
  // All fifteen segments are passed, but the last point is 850 away, so the walk rests on it
  // without a request.
  Advance(1000.0f, 0.0f);
  EXPECT_EQ(H().index, 15);
  EXPECT_TRUE(calls.empty());
  // Near the last point the list ends and a new one is asked for.
  H().index = 0;
  // Half a unit from the last point, a squared distance of 0.25. The cool-down is still 0 from the
  // constructor, as the first walk asked for nothing.
  Advance(150.5f, 0.0f);
  EXPECT_EQ(H().index, 15);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MemberHRouteTest, RequestsWhenTheDestinationMoved) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  double distance = 0.0;
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [&](uint32_t a, uint32_t b) {
    asked.push_back({a, b});
    return distance;
  });
  const math::Vec3f fresh = H().destination;
  // Compared as words to show that the far values arrive bit for bit.
  EXPECT_EQ(memory::Load32(h + 140), 0x4E6E6B28u);
  EXPECT_EQ(memory::Load32(h + 144), 0x4E6E6B29u);
  EXPECT_EQ(fresh.z, 0.0f);
  struct Case {
    double distance;
    uint8_t moved;
  };
  // The planted limit is 3.0: equal is not moved, NaN is not moved, 3.25 is.
  for (const Case& k : {Case{3.0, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{3.25, 1}}) {
    SCOPED_TRACE(k.distance);
    distance = k.distance;
    asked.clear();
    calls.clear();
    H().coolDown = 0;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105843, h, owner)), k.moved);
    // One distance query per call, from the stored destination to the owner's.
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{h + 140, destination}}));
    EXPECT_EQ(calls.size(), size_t(k.moved));
    if (k.moved) {
      EXPECT_EQ(H().destination.x, -30.0f);
      EXPECT_EQ(H().destination.y, 40.0f);
      EXPECT_EQ(H().destination.z, 2.0f);
    } else {
      EXPECT_EQ(memory::Load32(h + 140), 0x4E6E6B28u);
    }
  }
  // During the cool-down the destination is still taken and 1 returned.
  memory::Ref<math::Vec3f>(destination) = {1.0f, 2.0f, 3.0f};
  H().coolDown = 9;
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105843, h, owner)), 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(H().destination.x, 1.0f);
}

}  // namespace
}  // namespace members
