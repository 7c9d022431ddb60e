/*
 * Drives the ground-height routine through its guest address with the engine calls around it
 * replaced by fakes. The fixture builds objects in guest memory with hand-made virtual tables, and
 * the tests set neighbours, raise and floor to decide what the fakes answer. Several fakes write
 * their arguments to box, calls, floorAsked and proxySeen, and since calls keeps call order, the
 * tests check sequence as well as results. Positions do not select neighbours here: the faked
 * query returns the list it was given.
 */
#include "title/scene/ground_height.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/scene/test_level_builder.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using testing_level::TestRoutine;

constexpr uint32_t kGroundAt = 0x79371, kGroundLevel = 0x2340000;
constexpr float kNoContact = -99999.0f;

// One recorded call: what names the fake, a to c hold its leading arguments, and d holds the flag
// of the shapes test, 0 elsewhere.
struct Call_ {
  std::string what;
  uint32_t a, b, c;
  uint32_t d;
};

// Objects of 128 bytes: the game object, then its attachment sub-object at +96 whose slot 5
// answers the handle word at +120.
class GroundHeightTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4A40, kNoContact);
    PlantF32(0x1B4798, 6.0f);
    PlantF32(0x1B4A54, 2.5f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49E0, 12.0f);
    Fake<Thiscall, uint32_t(uint32_t)>(TestRoutine(1), [](uint32_t o) { return o + 56; });
    Fake<Thiscall, double(uint32_t)>(TestRoutine(5), [this](uint32_t o) { return radius[o]; });
    Fake<Thiscall, double(uint32_t)>(TestRoutine(7), [](uint32_t) { return 40.0; });
    Fake<Thiscall, uint32_t(uint32_t)>(TestRoutine(37), [](uint32_t o) { return o + 96; });
    // The handle is the address of a word, 96 + 24 = 120 bytes into the object; the two handle
    // fakes below read the parent from it, zero meaning none.
    Fake<Thiscall, uint32_t(uint32_t)>(TestRoutine(105), [](uint32_t sub) { return sub + 24; });
    // Routine numbers match slot indices, so the slot order here must agree with the slots the
    // code calls through.
    vtable = MakeVtable({0, TestRoutine(1), 0, 0, 0, TestRoutine(5), 0, TestRoutine(7), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, TestRoutine(37)});
    subVtable = MakeVtable({0, 0, 0, 0, 0, TestRoutine(105)});
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return Obj(o).StateMask(); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      calls.push_back({"mask", o, low, high, 0});
      Obj(o).stateMaskLow = low, Obj(o).stateMaskHigh = high;
    });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t list, int32_t cap) {
          box = {x0, y0, z0, x1, y1, z1};
          EXPECT_EQ(cap, 64);
          uint32_t at = list;
          for (uint32_t n : neighbours) memory::Store32(at, n), at += 4;
          // The scan stops at this word, so an empty neighbours list is a single zero.
          memory::Store32(at, 0);
          return list;
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) {
      EXPECT_EQ(o, 0u);
      return uint8_t(memory::Load32(h) != 0);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    auto test3 = [this](const char* what) {
      return [this, what](uint32_t a, uint32_t b, uint32_t h) {
        calls.push_back({what, a, b, h, 0});
        // Without an entry in raise the contact word keeps its seed, as for a neighbour that is
        // not touched.
        if (raise.count(b)) memory::StoreF32(h, raise[b]);
        return 0u;
      };
    };
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x5C727, test3("bounds"));
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x5C7B2, test3("reversed"));
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x5C7F7, test3("fine"));
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x5C76C, [this](uint32_t a, uint32_t b, uint32_t h,
                                                                                  uint32_t flag) {
      calls.push_back({"shapes", a, b, h, flag});
      // Copied during the call, because the proxy lives in a stack frame that is released before
      // the test can look.
      proxySeen = {memory::Load32(a), Obj(a).objectHeight, Obj(a).position.x, Obj(a).position.y, Obj(a).position.z,
                   Obj(a).stateMaskLow, Obj(a).stateMaskHigh};
      if (raise.count(b)) memory::StoreF32(h, raise[b]);
      return 6u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5D76B, [this](uint32_t o, uint32_t u) {
      calls.push_back({"construct", o, u, 0, 0});
      // Differs from the table the code installs next, so proxySeen shows that the replacement
      // took place.
      memory::Store32(o, 0x1B9F3C);
      return o;
    });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { calls.push_back({"destroy", o, 0, 0, 0}); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [](uint32_t o, uint32_t p) { Obj(o).position = memory::Ref<Vec3f>(p); });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t lv, float x, float y, float z,
                                                                            float r) {
      floorAsked = {lv, x, y, z, r};
      return floor;
    });
    // Created last, since the helper stores the table addresses made above.
    object = Object(100, 200, 50, 30);
  }
  static core::GameObject& Obj(uint32_t o) { return memory::Ref<core::GameObject>(o); }
  uint32_t Object(float x, float y, float z, double r, uint32_t low = 0, uint32_t high = 2) {
    const uint32_t o = Alloc(128);
    memory::Store32(o, vtable);
    memory::Store32(o + 96, subVtable);
    Obj(o).position = {x, y, z};
    Obj(o).stateMaskLow = low, Obj(o).stateMaskHigh = high;
    radius[o] = r;
    return o;
  }
  double Ground() { return Call<Cdecl, double(uint32_t, uint32_t)>(kGroundAt, kGroundLevel, object); }

  uint32_t vtable = 0, subVtable = 0, object = 0;
  std::map<uint32_t, double> radius;
  std::map<uint32_t, float> raise;
  std::vector<uint32_t> neighbours;
  std::vector<float> box;
  std::vector<Call_> calls;
  std::tuple<uint32_t, float, float, float, float> floorAsked;
  std::tuple<uint32_t, float, float, float, float, uint32_t, uint32_t> proxySeen;
  double floor = 42.5;
};

TEST_F(GroundHeightTest, AloneOnOpenFloorTheResultIsTheFloorWithinTheReach) {
  // The two x87 control words differ in precision control, 53-bit against 24-bit significands; the
  // values here are exact in both, so the results must agree.
  for (uint16_t word : {uint16_t(0x27F), uint16_t(0x07F)}) {
    c.fpuControl = word;
    EXPECT_EQ(Ground(), 42.5);
    // Position (100, 200, 50) with radius 30 and half height 6: x 70 to 130, y 170 to 230, z 44 to
    // 56.
    EXPECT_EQ(box, (std::vector<float>{70, 170, 44, 130, 230, 56}));
    // k r = 15 is above the least reach 12.
    EXPECT_EQ(floorAsked, std::tuple(kGroundLevel, 100.0f, 200.0f, 50.0f, 15.0f));
  }
  radius[object] = 20;  // k r = 10 below 12: the least reach
  calls.clear();
  Ground();
  EXPECT_EQ(std::get<4>(floorAsked), 12.0f);
  EXPECT_EQ(calls.size(), 1u);  // the mask written with 0x200 clear (already), never restored
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(GroundHeightTest, StandingOnACrateGivesItsTopUnlessTheFloorIsHigher) {
  const uint32_t crate = Object(110, 200, 40, 10);
  neighbours = {crate};
  raise[crate] = 77.0f;
  EXPECT_EQ(Ground(), 77.0);
  // The first entry is the mask write that opens the scan, the second the support test.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].what, "bounds");
  EXPECT_EQ(std::tuple(calls[1].a, calls[1].b), std::tuple(object, crate));
  floor = 80.0;
  EXPECT_EQ(Ground(), 80.0);
  floor = 76.75;  // a quarter below the top: still the top
  EXPECT_EQ(Ground(), 77.0);
  // A contact at exactly the no-contact value counts as none: the floor, even if lower.
  floor = -200000.0;
  raise[crate] = kNoContact;
  EXPECT_EQ(Ground(), -200000.0);
  // One above the seed, -99998, is exact in a float and counts as a contact, so it beats the floor
  // of -200000.
  raise[crate] = kNoContact + 1.0f;
  EXPECT_EQ(Ground(), double(kNoContact + 1.0f));
}

TEST_F(GroundHeightTest, NeighboursSkippedForTheirMaskTheObjectItselfAndAnAttachmentOnTheObjectsSide) {
  const uint32_t hidden = Object(100, 200, 40, 10, 0x200);
  // Against the object's 0xA, 0xA & 0xA & 0x18 leaves 0x8 and the neighbour is skipped; 0xA & 0x4
  // & 0x18 leaves 0 and it is tested.
  const uint32_t parentSame = Object(0, 0, 0, 1, 0, 0x8 | 0x2), parentOther = Object(0, 0, 0, 1, 0, 0x4);
  const uint32_t attachedSame = Object(100, 200, 40, 10), attachedOther = Object(100, 200, 40, 10);
  memory::Store32(attachedSame + 120, parentSame);
  memory::Store32(attachedOther + 120, parentOther);
  Obj(object).stateMaskHigh = 0xA;  // side bit 0x8
  neighbours = {hidden, object, attachedSame, attachedOther};
  // A height far above the expected 60 would surface in the result if a skipped neighbour were
  // tested.
  raise[hidden] = raise[attachedSame] = 500.0f;
  raise[attachedOther] = 60.0f;
  EXPECT_EQ(Ground(), 60.0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].b, attachedOther);
}

TEST_F(GroundHeightTest, TheObjectsOwnHiddenBitIsClearedForTheScanAndRestored) {
  // 0x10200 without 0x200 is 0x10000: the extra bit shows that the clearing leaves the rest of the
  // mask alone.
  Obj(object).stateMaskLow = 0x10200, Obj(object).stateMaskHigh = 0x6;
  const uint32_t crate = Object(110, 200, 40, 10);
  neighbours = {crate};
  Ground();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(std::tuple(calls[0].what, calls[0].a, calls[0].b, calls[0].c), std::tuple("mask", object, 0x10000u, 0x6u));
  EXPECT_EQ(calls[1].what, "bounds");
  EXPECT_EQ(std::tuple(calls[2].what, calls[2].a, calls[2].b, calls[2].c), std::tuple("mask", object, 0x10200u, 0x6u));
  EXPECT_EQ(Obj(object).stateMaskLow, 0x10200u);
}

TEST_F(GroundHeightTest, TheRectangleBitsChooseTheStandOnTest) {
  // The shapes case has to stay last, because the checks after the loop read the calls it leaves
  // behind.
  struct Case {
    uint32_t own, other;
    const char* test;
  } cases[] = {{0x2000, 0x2000, "fine"}, {0x2000, 0, "reversed"}, {0, 0, "bounds"}, {0, 0x2000, "shapes"}};
  for (const Case& k : cases) {
    Obj(object).stateMaskLow = k.own | 0x40;
    const uint32_t n = Object(105, 200, 40, 10, k.other);
    neighbours = {n};
    calls.clear();
    Ground();
    bool found = false;
    for (const Call_& call : calls) {
      if (call.what == k.test) {
        found = true;
        EXPECT_EQ(call.b, n);
        // Only the shapes test gets the proxy as its first argument; the other three get the
        // object itself.
        EXPECT_EQ(call.a == object, std::string(k.test) != "shapes") << k.test;
      }
    }
    EXPECT_TRUE(found) << k.test;
  }
  // The stand-in: built on the stack, its virtual table replaced, 6 + 40 tall, 2.5 below the
  // object, with the object's mask; tested with the flag 1, then destroyed.
  ASSERT_EQ(calls.size(), 5u);
  // Entry 0 is the object's mask write; no restoring write follows the destroy, as the object's
  // 0x200 bit was clear.
  const uint32_t proxy = calls[1].a;
  EXPECT_EQ(std::tuple(calls[1].what, calls[1].b), std::tuple("construct", 0u));
  EXPECT_EQ(std::tuple(calls[2].what, calls[2].a, calls[2].b, calls[2].c), std::tuple("mask", proxy, 0x40u, 2u));
  EXPECT_EQ(std::tuple(calls[3].what, calls[3].a, calls[3].d), std::tuple("shapes", proxy, 1u));
  EXPECT_EQ(std::tuple(calls[4].what, calls[4].a), std::tuple("destroy", proxy));
  EXPECT_EQ(proxySeen, std::tuple(0x1BBC94u, 46.0f, 100.0f, 200.0f, 47.5f, 0x40u, 2u));
  // The guest stack grows down, so a frame allocation lies below the top.
  EXPECT_LT(proxy, kStackTop);
  EXPECT_GT(proxy, kStackTop - 0x1000);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace scene
