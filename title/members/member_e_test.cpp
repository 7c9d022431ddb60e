/*
 * Calls MemberE's routines by their addresses in the image, with everything around them faked, and
 * checks what they store and whom they call. The base fixture builds a MemberE, a holder and a
 * held object from small tables of numbered slots and records side effects in a log and a few
 * vectors. MemberETakeHoldTest adds the names, factors and matrix fakes that TakeHold uses, and
 * MemberEBindTest builds on it but puts the routine at 0x105F6B where the stubbed bind was. The
 * matrix fakes do no arithmetic; they write recognisable values, so a test can tell which result
 * ended up where. Loop passes within a test share the fixture and reset by hand what the next pass
 * depends on.
 */
#include "title/members/member_e.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "title/members/member_calls.h"
#include "title/members/member_d.h"
#include "title/members/test_members.h"
#include "title/core/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// TakeHold, Release and Update have the same addresses in the slot table. Calling by address
// leaves the table of e free to be replaced by a fake one, as SetUp does.
constexpr uint32_t kHoldTestConstruct = 0x105F0E;
constexpr uint32_t kHoldTestTakeHold = 0x1060EE;
constexpr uint32_t kHoldTestRelease = 0x1065F0;
constexpr uint32_t kHoldTestUpdate = 0x1067C0;

using Matrix = std::array<float, 12>;

// The twelve floats are four rows of three; the translation is the last row, elements 9 to 11.
Matrix ReadMatrix(uint32_t at) {
  Matrix m;
  for (int i = 0; i < 12; ++i) m[i] = memory::LoadF32(at + 4 * i);
  return m;
}
void WriteMatrix(uint32_t at, const Matrix& m) {
  for (int i = 0; i < 12; ++i) memory::StoreF32(at + 4 * i, m[i]);
}
// Element i is base + i, so one number identifies a whole matrix: Marked(80) has 89, 90, 91 as its
// translation row. The values are whole numbers a float holds exactly, so matrices are compared
// without a tolerance.
Matrix Marked(float base) {
  Matrix m;
  for (int i = 0; i < 12; ++i) m[i] = base + float(i);
  return m;
}

// A holder, a held object and the MemberE under test, with every member they hand out a
// fake that records its arguments.
class MemberETest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B3D70, 1.0f);
    e = Filled(136);
    // Has to run before the fake table is stored in e at the end of SetUp, because construction
    // writes its own table address at +0.
    Call<Thiscall, uint32_t(uint32_t)>(kHoldTestConstruct, e);
    handNode = Alloc(8);
    // The position in the list is the slot number. This member answers node 11 and e's own slot 7
    // answers 7, so the node number in a recorded call shows which of the two was asked.
    memory::Store32(handNode, MakeVtable({0, 0, 0, 0, 0, 0, 0, Value(11, handNode)}));
    holderRender = Alloc(8);
    // The lambda reads the fixture's model when the slot is called, so a test can change it after
    // SetUp; Value would fix the number here.
    memory::Store32(holderRender, MakeVtable({0, AskedOf<uint32_t>(holderRender, [this] { return model; })}));
    const uint32_t pose = Alloc(8), holderParts = Alloc(8);
    // The pose is reached in three steps: the holder's slot 35, then slot 7 of that member, then
    // slot 10, which answers 0x4321.
    memory::Store32(pose, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Value(0x4321, pose)}));
    memory::Store32(holderParts, MakeVtable({0, 0, 0, 0, 0, 0, 0, Value(pose, holderParts)}));
    holder = MakeOwner({{35, holderParts}, {36, handNode}, {38, holderRender}});
    memory::Ref<math::Vec3f>(holder + 56) = {10.0f, 20.0f, 30.0f};
    SetSlot(holder, 3, AskedOf<uint16_t>(holder, [this] { return holderHeading; }));
    SetSlot(holder, 15, AskedOf<double>(holder, [] { return 1.5; }));

    d = Alloc(12);
    // Slots 6 and 7 hear of a taking and a releasing, and slot 9 answers dHeld. TakeHold is
    // expected to tell slot 6 only while dHeld is 0, Release to tell slot 7 only while it is not.
    memory::Store32(d, MakeVtable({0, 0, 0, 0, 0, 0,
                                   Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t o) {
                                     Log("taken " + Hex(o));
                                   }),
                                   Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t o) {
                                     Log("released " + Hex(o));
                                   }),
                                   0, AskedOf<uint8_t>(d, [this] { return dHeld; })}));
    render = Alloc(8);
    // Slot 14 answers 0x37 and slot 13 receives the new value. TakeHold is expected to pass 0x35,
    // which is 0x37 without bit 0x2, so the other bits have to survive.
    memory::Store32(render, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t v) {
                                          Log("render " + Hex(v));
                                        }),
                                        Value(0x37, render)}));
    const uint32_t controller = Alloc(8), parts = Alloc(8);
    memory::Store32(controller, MakeVtable({0, 0, 0, 0, 0, 0,
                                            Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                                [this](uint32_t, uint32_t o, uint32_t code) {
                                                  Log("notify " + Hex(o) + " " + Hex(code));
                                                })}));
    memory::Store32(parts, MakeVtable({0, 0, 0, 0, 0, 0, Value(controller, parts)}));
    held = MakeOwner({{35, parts}, {37, d}, {38, render}});
    memory::Ref<math::Vec3f>(held + 56) = {-4.0f, 5.0f, 6.0f};
    // The point is copied during the call, since the address may be that of a temporary of the
    // calling routine.
    SetSlot(held, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t p) {
              const math::Vec3f v = memory::Ref<math::Vec3f>(p);
              placed.push_back({v.x, v.y, v.z});
            }));
    SetSlot(held, 2, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t h) { turnedTo.push_back(h); }));
    SetSlot(held, 3, Value(0x1200, held));
    SetSlot(held, 5, AskedOf<double>(held, [] { return 3.0; }));
    SetSlot(held, 7, AskedOf<double>(held, [this] { return heldFloat7; }));
    SetSlot(held, 9, AskedOf<int32_t>(held, [this] { return heldSlot9; }));
    SetSlot(held, 15, AskedOf<double>(held, [] { return 2.5; }));
    Game(held).name = AllocString("Plain");
    Game(holder).name = AllocString("Someone");

    // Stands in for SetHeldObject. It has to set the handle itself, because TakeHold goes on only
    // if the bind took effect; with binds false the request is logged and the handle stays as it
    // was.
    setHeld = Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t h, uint32_t o) {
      Log("bind " + Hex(h) + " " + Hex(o));
      if (binds) Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, o);
    });
    // Slots 9 and 10 keep the member's own stored-matrix routines, so a matrix stored through the
    // table really lands at +16.
    memory::Store32(e, MakeVtable({0, setHeld, 0, 0, 0, 0, 0, Value(7, e), 0, 0x104059, 0x10407D}));
  }
  // A slot answering v, asked of `of`.
  uint32_t Value(uint32_t v, uint32_t of) {
    return AskedOf<uint32_t>(of, [v] { return v; });
  }
  // Sets the handle at +4 directly, without the checks and notices of SetHeldObject. The same call
  // with object 0 empties it.
  void Bind() { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, held); }
  MemberE& E() { return memory::Ref<MemberE>(e); }

  uint32_t e = 0, holder = 0, held = 0, d = 0, render = 0, handNode = 0, holderRender = 0, setHeld = 0;
  uint32_t model = 0;
  // Above 0x7FFF on purpose: the node fakes take the heading as a signed 32-bit number, and a
  // sign-extended 0x9000 would arrive negative and fail the comparison.
  uint16_t holderHeading = 0x9000;
  uint8_t dHeld = 0;
  bool binds = true;
  double heldFloat7 = 1.0;
  int32_t heldSlot9 = 0;
  std::vector<std::array<float, 3>> placed;
  std::vector<uint32_t> turnedTo;
};

// The hand point for Update: records its arguments and hands out a point.
struct NodeCall {
  uint32_t model;
  float x, y, z;
  int32_t heading;
  uint32_t pose;
  int32_t node;
  // Only the fake at 0x56A71, which hands out a point, has this argument. The one at 0x568E9 hands
  // out a matrix and records 0 here.
  uint32_t second;
  float scale;
};

// Built on marker-filled storage: the vtable, an empty handle, every field cleared; the bytes
// after the two byte fields are not written.
TEST_F(MemberETest, ConstructionClearsEveryFieldAndLeavesThePaddingAlone) {
  // Fresh storage instead of e, whose table SetUp has already replaced.
  const uint32_t m = Filled(136);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kHoldTestConstruct, m)), m);
  const MemberE& f = memory::Ref<MemberE>(m);
  EXPECT_EQ(f.vtable, 0x1B9EFCu);
  EXPECT_EQ(f.active, 0u);
  EXPECT_EQ(f.definedOne, 0u);
  EXPECT_EQ(f.turnSteps, 0);
  EXPECT_EQ(f.turns, 0u);
  EXPECT_EQ(f.turnAngle, 0);
  // Compared byte by byte because -0.0f equals 0.0f as a float, so a stray sign bit would go
  // unseen. The two ranges are the stored matrix, then the relative matrix with the pivot.
  for (uint32_t at = 16; at < 64; ++at) EXPECT_EQ(memory::Load8(m + at), 0u) << at;
  for (uint32_t at = 76; at < 136; ++at) EXPECT_EQ(memory::Load8(m + at), 0u) << at;
  for (uint32_t at : {9u, 10u, 11u, 69u, 70u, 71u}) EXPECT_EQ(memory::Load8(m + at), 0xAAu) << at;
}

// Update lets a number of steps pass before it turns: the first turn comes at step 15 when the
// held object's slot 9 answers 0 or less, at step 30 when it answers more. Each turn then adds
// 1800 while the angle is at most 16382, so ten turns lead from 0 to 18000: 16200 still grows,
// 18000 does not. The 45 steps hold 31 turns in the short case and 16 in the long one, enough in
// both to reach the end and stay there.
TEST_F(MemberETest, TurningRunsToEighteenThousandAndStays) {
  struct Case {
    int32_t slot9;
    int firstTurn;
  };
  for (const Case& k : {Case{0, 15}, Case{-3, 15}, Case{1, 30}, Case{40, 30}}) {
    SCOPED_TRACE(k.slot9);
    Bind();
    E().active = 1;
    E().turns = 1;
    E().turnAngle = 0;
    E().turnSteps = 0;
    E().pivot = {1.5f, -2.25f, 3.0f};
    WriteMatrix(e + 76, Marked(100.0f));
    heldSlot9 = k.slot9;
    std::vector<int32_t> angles;
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t out) {
      WriteMatrix(out, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
      return out;
    });
    // The pivot must already be in the translation row when the rotation is applied, written over
    // the identity the previous fake supplied.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t axis, int32_t angle) {
      EXPECT_EQ(axis, 0);
      const Matrix l = ReadMatrix(m);
      EXPECT_EQ(l[9], 1.5f);
      EXPECT_EQ(l[10], -2.25f);
      EXPECT_EQ(l[11], 3.0f);
      angles.push_back(angle);
      return m;
    });
    // The relative matrix at +76 is the left operand and the rotation about the pivot the right
    // one. The result carries the current angle, so the matrix later found at +16 tells which step
    // produced it.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t b) {
      EXPECT_EQ(a, e + 76);
      EXPECT_EQ(ReadMatrix(b)[11], 3.0f);
      WriteMatrix(out, Marked(float(angles.back())));
      return out;
    });
    std::vector<NodeCall> nodes;
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [&](uint32_t m, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node, uint32_t out,
                     uint32_t second, float scale) {
          nodes.push_back({m, x, y, z, heading, pose, node, second, scale});
          memory::Ref<math::Vec3f>(out) = {7.5f, -8.5f, 9.5f};
        });
    const uint32_t record = Alloc(28);
    // Update gets no holder argument; it finds the holder in the first word of the per-step
    // record.
    memory::Store32(record, holder);
    placed.clear();
    std::vector<int32_t> expected;
    int32_t angle = 0;
    for (int step = 1; step <= 45; ++step) {
      Call<Thiscall, void(uint32_t, uint32_t)>(kHoldTestUpdate, e, record);
      if (step >= k.firstTurn) {
        // The angle grows before it is used, so the first rotation is by 1800 and not by 0.
        if (angle <= 16382) angle += 1800;
        expected.push_back(angle);
      }
    }
    EXPECT_EQ(angles, expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.back(), 18000);
    EXPECT_EQ(E().turnAngle, 18000);
    EXPECT_EQ(ReadMatrix(e + 16), Marked(18000.0f));
    // The held object is placed in every active step, including those before the first turn.
    ASSERT_EQ(nodes.size(), 45u);
    // No model is set in this test, and Update still asks for the hand point and passes the 0 on.
    // TakeHold and the world matrix routine skip the node call in that case.
    EXPECT_EQ(nodes[0].model, 0u);
    EXPECT_EQ(nodes[0].x, 10.0f);
    EXPECT_EQ(nodes[0].y, 20.0f);
    EXPECT_EQ(nodes[0].z, 30.0f);
    EXPECT_EQ(nodes[0].heading, 0x9000);
    EXPECT_EQ(nodes[0].pose, 0x4321u);
    EXPECT_EQ(nodes[0].node, 11);
    EXPECT_EQ(nodes[0].second, 0u);
    EXPECT_EQ(nodes[0].scale, 1.5f);
    ASSERT_EQ(placed.size(), 45u);
    EXPECT_EQ(placed.back(), (std::array<float, 3>{7.5f, -8.5f, 9.5f}));
  }
  // An inactive hold does nothing.
  E().active = 0;
  placed.clear();
  const uint32_t record = Alloc(28);
  memory::Store32(record, holder);
  Call<Thiscall, void(uint32_t, uint32_t)>(kHoldTestUpdate, e, record);
  EXPECT_TRUE(placed.empty());
}

// Release multiplies the stored matrix by the hand node's matrix, puts the held object at the
// product's translation and stores the product at +16. The new facing is the holder's heading plus
// 0x8001, kept to 16 bits: 0x9000 gives 0x11001 and so 0x1001, 0x0000 gives 0x8001, and 0x7FFF
// wraps to exactly 0.
TEST_F(MemberETest, ReleasePlacesAtTheHandAndFacesAway) {
  struct Case {
    uint16_t heading;
    uint16_t faced;
    uint8_t held;
  };
  for (const Case& k : {Case{0x9000, 0x1001, 1}, Case{0x0000, 0x8001, 0}, Case{0x7FFF, 0x0000, 1}}) {
    SCOPED_TRACE(k.heading);
    Bind();
    calls.clear();
    turnedTo.clear();
    placed.clear();
    holderHeading = k.heading;
    dHeld = k.held;
    E().active = 1;
    Game(held).stateMaskLow = 0x1234;
    Game(held).stateMaskHigh = 0x56;
    WriteMatrix(e + 16, Marked(40.0f));
    std::vector<NodeCall> nodes;
    uint32_t n = 0;
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [&](uint32_t m, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node, uint32_t out,
                     float scale) {
          nodes.push_back({m, x, y, z, heading, pose, node, 0, scale});
          n = out;
          WriteMatrix(out, Marked(60.0f));
        });
    uint32_t w = 0;
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t b) {
      EXPECT_EQ(ReadMatrix(a), Marked(40.0f));
      // Compared by address, so the right operand has to be the very matrix the node fake has just
      // filled.
      EXPECT_EQ(b, n);
      w = out;
      WriteMatrix(out, Marked(80.0f));
      return out;
    });
    model = Alloc(16);
    Call<Thiscall, void(uint32_t, uint32_t)>(kHoldTestRelease, e, holder);
    EXPECT_EQ(E().active, 0);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].model, model);
    EXPECT_EQ(nodes[0].heading, int32_t(k.heading));
    EXPECT_EQ(nodes[0].pose, 0x4321u);
    EXPECT_EQ(nodes[0].node, 11);
    // Release passes scale 1, although the holder's slot 15 answers 1.5, the scale Update and
    // TakeHold pass.
    EXPECT_EQ(nodes[0].scale, 1.0f);
    // The translation row of W.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], (std::array<float, 3>{89.0f, 90.0f, 91.0f}));
    EXPECT_EQ(ReadMatrix(e + 16), Marked(80.0f));
    ASSERT_EQ(turnedTo.size(), 1u);
    // Only the low 16 bits are the heading; the sum may carry into the upper half of the argument.
    EXPECT_EQ(uint16_t(turnedTo[0]), k.faced);
    // Release clears bit 0x200 of the low word, the bit TakeHold sets, and leaves the rest: 0x1234
    // becomes 0x1034. The high word keeps its value.
    EXPECT_EQ(Game(held).stateMaskLow, 0x1034u);
    EXPECT_EQ(Game(held).stateMaskHigh, 0x56u);
    // When the held object's MemberD answers that it is held, the notice of release must be the
    // last logged call; otherwise the log must not end with it.
    EXPECT_EQ(calls.back() == "released " + Hex(held), k.held != 0);
    EXPECT_EQ(core::kObjectHandleGet(c, e + 4), held);  // the handle is kept
  }
  // Nothing held: only the active byte drops.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, 0);
  E().active = 1;
  placed.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kHoldTestRelease, e, holder);
  EXPECT_EQ(E().active, 0);
  EXPECT_TRUE(placed.empty());
}

// TakeHold: the placement in front of the holder, the turning flag and pivot, the state
// changes on the held object and its relative transform.
class MemberETakeHoldTest : public MemberETest {
 protected:
  void SetUp() override {
    MemberETest::SetUp();
    // TakeHold finds its names and factors at these places of the image, so the expected strings
    // and numbers in the tests follow from what is planted here. The factors are sums of powers of
    // two, so results such as 11.0625 are exact in a float and can be compared for equality.
    PlantString(0x1BD2D4, "Crate");
    PlantString(0x1C7A70, "Lifter");
    PlantString(0x1BD304, "Props");
    PlantString(0x1C1B5C, "Turns");
    PlantString(0x1BD274, "Barrel");
    PlantF32(0x1C7A6C, 2.0f);
    PlantF32(0x1C7A68, 0.5f);
    PlantF32(0x1C7A64, 0.25f);
    PlantF32(0x1C7A60, 1.25f);
    PlantF32(0x1BDF90, 2.0f);
    PlantF32(0x1BE5E0, 0.5f);
    PlantF32(0x1B4A6C, 2.0f);
    PlantF32(0x1B4B34, 0.75f);
    PlantF32(0x1B4948, 1.5f);
    PlantF32(0x1B49E0, 0.25f);
    // A key record holds the address of its name in its first word. That is why the row lookup
    // below reads its texts through one more load, while the fake at 0x45381 receives the
    // addresses of the names themselves.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      return record;
    });
    const uint32_t db = Alloc(8);
    std::vector<uint32_t> table(18, 0);
    table[17] = Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t t, uint32_t r) {
      // The set compares exact spelling, so a row is found only under the object's own name as
      // written. TakeHold's tests for a crate, a lifter and a barrel ignore case.
      return uint8_t(rows.count({Text(memory::Load32(t)), Text(memory::Load32(r))}) ? 1 : 0);
    });
    const uint32_t vt = Alloc(4 * 18);
    for (uint32_t i = 0; i < 18; ++i) memory::Store32(vt + 4 * i, table[i]);
    memory::Store32(db, vt);
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t t, uint32_t r, uint32_t k) {
      ints.push_back({Text(t), Text(r), Text(k)});
      return turnValue;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, holder);
      memory::Ref<math::Vec3f>(out) = {0.75f, 0.5f, 0.0f};
      return out;
    });
    // TakeHold is expected to hand in the vector of the previous fake with its signs turned, and
    // to go on with what is written to out.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t self, uint32_t out) {
      const math::Vec3f v = memory::Ref<math::Vec3f>(self);
      normalized.push_back({v.x, v.y, v.z});
      memory::Ref<math::Vec3f>(out) = {-0.75f, -0.5f, 0.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [this](uint32_t m, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                        uint32_t out, float scale) {
          nodes.push_back({m, x, y, z, heading, pose, node, 0, scale});
          n = out;
          WriteMatrix(out, Marked(60.0f));
        });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
        0x3762E, [this](uint32_t out, float x, float y, float z, int32_t angle, float scale) {
          rotations.push_back({x, y, z, float(angle), scale});
          h = out;
          WriteMatrix(out, Marked(20.0f));
          return out;
        });
    // The hand matrix is inverted in place. The fake changes nothing and only logs, which fixes
    // the inversion's position among the other calls.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x378C0, [this](uint32_t out, uint32_t m) {
      EXPECT_EQ(out, n);
      EXPECT_EQ(m, n);
      Log("invert");
    });
    // The held object's own matrix times the inverted hand matrix gives its transform relative to
    // the hand, the counterpart of Release, which multiplies by the hand matrix to get back. The
    // translation (4, 5, 6) differs in x from the object's position (-4, 5, 6), so the pivot's x
    // shows which of the two was used.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t out, uint32_t a, uint32_t b) {
      EXPECT_EQ(a, h);
      EXPECT_EQ(b, n);
      Matrix r = Marked(1.0f);
      r[9] = 4.0f;
      r[10] = 5.0f;
      r[11] = 6.0f;
      WriteMatrix(out, r);
      return out;
    });
  }
  static std::string Text(uint32_t at) { return memory::ReadGuestCString(at, 64); }
  void TakeHold() { Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kHoldTestTakeHold, e, holder, held); }

  std::set<std::pair<std::string, std::string>> rows;
  std::vector<std::tuple<std::string, std::string, std::string>> ints;
  int32_t turnValue = 2;
  std::vector<std::array<float, 3>> normalized;
  std::vector<NodeCall> nodes;
  std::vector<std::array<float, 5>> rotations;
  uint32_t n = 0, h = 0;
};

// The hold with every optional part: both names match despite their case, the row exists with a
// turning value of 2, and the holder has a model.
TEST_F(MemberETakeHoldTest, PlacedTurningHoldInFrontOfTheHolder) {
  Game(held).name = AllocString("CRATE");
  Game(holder).name = AllocString("lifter");
  Game(held).stateMaskLow = 0x4;
  Game(held).stateMaskHigh = 0x9;
  rows.insert({"Props", "CRATE"});
  model = Alloc(16);
  // A leftover angle, to show that a turning hold starts again from 0.
  E().turnAngle = 0x3333;
  TakeHold();
  ASSERT_EQ(normalized.size(), 1u);
  EXPECT_EQ(normalized[0], (std::array<float, 3>{-0.75f, -0.5f, 0.0f}));
  // s = n x 2 = (-1.5, -1, 0); T = P - s + 0.5 x n.y + 0.25 x n.x, P - s - 0.5 x n.x + 0.25 x n.y.
  ASSERT_EQ(placed.size(), 1u);
  // In numbers: x = 10 + 1.5 - 0.25 - 0.1875 = 11.0625 and y = 20 + 1 + 0.375 - 0.125 = 21.25. z
  // is 30 raised by the planted 1.25, as n.z is 0.
  EXPECT_EQ(placed[0], (std::array<float, 3>{11.0625f, 21.25f, 31.25f}));
  EXPECT_EQ(E().active, 1);
  EXPECT_EQ(E().turns, 1);
  EXPECT_EQ(E().turnAngle, 0);
  ASSERT_EQ(ints.size(), 1u);
  EXPECT_EQ(ints[0], std::make_tuple(std::string("Props"), std::string("CRATE"), std::string("Turns")));
  // The order is part of the contract: binding comes first, since a refused bind must leave
  // everything else undone, and the held object's MemberD is told last, after the relative
  // transform is worked out. The mask goes from 0x4 to 0x204, with the high word passed on
  // unchanged.
  const std::vector<std::string> expected = {"bind " + Hex(holder) + " " + Hex(held),
                                             "list10 " + Hex(held),
                                             "mask " + Hex(held) + " 204 9",
                                             "render 35",
                                             "notify " + Hex(held) + " 10",
                                             "invert",
                                             "taken " + Hex(held)};
  EXPECT_EQ(calls, expected);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].model, model);
  EXPECT_EQ(nodes[0].x, 10.0f);
  EXPECT_EQ(nodes[0].heading, 0x9000);
  EXPECT_EQ(nodes[0].pose, 0x4321u);
  EXPECT_EQ(nodes[0].node, 7);  // this member's own hand node
  EXPECT_EQ(nodes[0].scale, 1.5f);
  ASSERT_EQ(rotations.size(), 1u);
  // The held object's matrix is built at its own position and scale, with 0x4000 added to its
  // heading: 0x1200 becomes 0x5200.
  EXPECT_EQ(rotations[0], (std::array<float, 5>{-4.0f, 5.0f, 6.0f, float(0x1200 + 0x4000), 2.5f}));
  // k = 3 x 2; pivot = (k - 4, -(5 + 0.5), 6 + 0.75) with slot 7 not above 2.
  EXPECT_EQ(E().pivot.x, 2.0f);
  EXPECT_EQ(E().pivot.y, -5.5f);
  EXPECT_EQ(E().pivot.z, 6.75f);
  Matrix r = Marked(1.0f);
  r[9] = 4.0f;
  r[10] = 5.0f;
  r[11] = 6.0f;
  EXPECT_EQ(ReadMatrix(e + 76), r);
  // The stored matrix starts out equal to the relative one, so the hold begins unturned; Update
  // later rewrites +16 and reads +76 as the fixed base.
  EXPECT_EQ(ReadMatrix(e + 16), r);
}

// For an ordinary object the planted 0.75 is added to the pivot's z only while slot 7 answers at
// most 2: exactly 2.0 still gives 6.75, 2.5 gives 6.0. A barrel has its own pivot, which is the
// same for 2.5 and 1.0.
TEST_F(MemberETakeHoldTest, PivotCases) {
  struct Case {
    const char* name;
    double float7;
    math::Vec3f pivot;
  };
  for (const Case& k : {Case{"Plain", 2.0, {2.0f, -5.5f, 6.75f}}, Case{"Plain", 2.5, {2.0f, -5.5f, 6.0f}},
                        Case{"barrel", 2.5, {1.75f, -4.75f, 4.5f}}, Case{"Barrel", 1.0, {1.75f, -4.75f, 4.5f}}}) {
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.float7));
    // The previous pass left the object bound; each pass has to start with nothing held.
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, 0);
    Game(held).name = AllocString(k.name);
    Game(holder).name = AllocString("Lifter");
    rows = {{"Props", k.name}};
    heldFloat7 = k.float7;
    model = Alloc(16);
    placed.clear();
    TakeHold();
    EXPECT_TRUE(placed.empty());  // only a crate is put in front
    EXPECT_EQ(E().turns, 1);
    EXPECT_EQ(E().pivot.x, k.pivot.x);
    EXPECT_EQ(E().pivot.y, k.pivot.y);
    EXPECT_EQ(E().pivot.z, k.pivot.z);
  }
}

// Two ways not to turn: no row for the object, whatever the value would be, or a row whose value
// is 0. The crate is not put in front either, because that also needs the holder to be a lifter.
TEST_F(MemberETakeHoldTest, PlainHoldWithoutModelOrTurning) {
  struct Case {
    bool row;
    int32_t value;
  };
  for (const Case& k : {Case{false, 5}, Case{true, 0}}) {
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, 0);
    calls.clear();
    nodes.clear();
    Game(held).name = AllocString("Crate");
    Game(holder).name = AllocString("Other");
    Game(held).stateMaskLow = 0x10;
    Game(held).stateMaskHigh = 0;
    rows.clear();
    if (k.row) rows.insert({"Props", "Crate"});
    turnValue = k.value;
    E().turns = 1;
    E().turnAngle = 0x2222;
    WriteMatrix(e + 76, Marked(300.0f));
    // Without a model no hand matrix is asked for, and the relative matrix keeps its earlier
    // contents.
    model = 0;
    dHeld = 1;
    TakeHold();
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(E().active, 1);
    EXPECT_EQ(E().turns, 0);
    // The angle is reset only for a turning hold; here turns drops to 0 and the old angle stays.
    EXPECT_EQ(E().turnAngle, 0x2222);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(ReadMatrix(e + 76), Marked(300.0f));
    const std::vector<std::string> expected = {"bind " + Hex(holder) + " " + Hex(held), "mask " + Hex(held) + " 210 0",
                                               "render 35", "notify " + Hex(held) + " 10"};
    EXPECT_EQ(calls, expected);
  }
  // A bind that is refused stops the hold.
  binds = false;
  // The handle must be empty here, or the object left from the last pass would look like a
  // successful bind.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, 0);
  E().active = 0;
  calls.clear();
  TakeHold();
  EXPECT_EQ(E().active, 0);
  EXPECT_EQ(calls.size(), 1u);
}

// Binding with the held objects' MemberDs as fakes: what each records as its holder, whether
// it is held already, and the definition cell that sets word +12.
class MemberEBindTest : public MemberETakeHoldTest {
 protected:
  void SetUp() override {
    MemberETakeHoldTest::SetUp();
    PlantString(0x1B4CC8, "Hold");
    PlantString(0x1BD2CC, "One");
    const uint32_t db = Alloc(8), vt = Alloc(4 * 18);
    // Slot 15 answers whether a cell exists for table, row and column. This table replaces the one
    // from the parent fixture, whose slot 17 looked up rows.
    memory::Store32(vt + 4 * 15, Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
                                     [this](uint32_t, uint32_t t, uint32_t r, uint32_t k) {
                                       asked.push_back(Text(memory::Load32(t)) + " " + Text(memory::Load32(r)) + " " +
                                                       Text(memory::Load32(k)));
                                       return uint8_t(cells.count(Text(memory::Load32(r))) ? 1 : 0);
                                     }));
    memory::Store32(db, vt);
    Fake<Cdecl, uint32_t()>(0x1C90F, [db] { return db; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t t, uint32_t r, uint32_t k) {
      EXPECT_EQ(Text(t) + " " + Text(k), "Hold One");
      // at() throws for a name without a cell, so the value may be read only after slot 15 has
      // answered yes.
      return cells.at(Text(r));
    });
    for (uint32_t i = 0; i < 3; ++i) {
      objects[i] = MakeOwner({});
      Game(objects[i]).name = AllocString("Thing" + std::to_string(i));
      // Storage for the handle to the holder an object records, answered by slot 5 of its MemberD.
      // The stub in slot 4 only logs and does not update it, so a test sets it through Records.
      recorded[i] = Alloc(4);
      const uint32_t md = Alloc(8);
      memory::Store32(md, MakeVtable({0, 0, 0, 0,
                                      Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                          [this, i](uint32_t, uint32_t o, uint32_t h) {
                                            EXPECT_EQ(o, objects[i]);
                                            Log("holder " + std::to_string(i) + " " + Hex(h));
                                          }),
                                      AskedOf<uint32_t>(md, [this, i] { return recorded[i]; }),
                                      0, 0,
                                      AskedOf<uint8_t>(md, [this, i] { return pending[i]; }),
                                      AskedOf<uint8_t>(md, [this, i] { return isHeld[i]; })}));
      SetSlot(objects[i], 37, AskedOf<uint32_t>(objects[i], [md] { return md; }));
    }
    // The routine at 0x105F6B takes the place of the stub, and slot 2 answers the address of the
    // handle, e + 4.
    memory::Store32(e, MakeVtable({0, 0x105F6B, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t m) { return m + 4; }),
                                   0, 0, 0, 0, Value(7, e), 0, 0x104059, 0x10407D}));
  }
  void Set(uint32_t object) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x105F6B, e, holder, object); }
  void Records(int i, uint32_t who) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, recorded[i], who); }
  // A filled handle points to a record whose word at +12 is the object; an empty handle is 0.
  uint32_t Held() { return memory::Load32(e + 4) ? memory::Load32(memory::Load32(e + 4) + 12) : 0u; }

  uint32_t objects[3] = {}, recorded[3] = {};
  uint8_t isHeld[3] = {}, pending[3] = {};
  std::map<std::string, int32_t> cells;
  std::vector<std::string> asked;
};

TEST_F(MemberEBindTest, BindingReplacesUnbindsAndReadsTheDefinition) {
  cells = {{"Thing0", 1}, {"Thing1", 2}};
  E().active = 1;
  Set(objects[0]);
  EXPECT_EQ(Held(), objects[0]);
  // Binding alone does not start the hold: the active byte is cleared, and TakeHold sets it
  // afterwards.
  EXPECT_EQ(E().active, 0);
  EXPECT_EQ(E().definedOne, 1u);
  EXPECT_EQ(asked, std::vector<std::string>{"Hold Thing0 One"});
  EXPECT_EQ(calls, std::vector<std::string>{"holder 0 " + Hex(holder)});
  // an object held elsewhere changes nothing
  isHeld[1] = 1;
  calls.clear();
  Set(objects[1]);
  // The refusal comes before the current object is let go, so a failed replacement keeps the old
  // hold intact.
  EXPECT_EQ(Held(), objects[0]);
  EXPECT_TRUE(calls.empty());
  // a second object unbinds the first; its cell holds 2, the third has none
  isHeld[1] = 0;
  Set(objects[1]);
  EXPECT_EQ(Held(), objects[1]);
  EXPECT_EQ(E().definedOne, 0u);
  // The old object is told that it has no holder before the new one is told who holds it. Word +12
  // is 1 only for a cell value of 1, so Thing1 with its 2 gives 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"holder 0 0", "holder 1 " + Hex(holder)}));
  calls.clear();
  // Set by hand so that the 0 below proves a missing cell clears the word.
  E().definedOne = 1;
  Set(objects[2]);
  EXPECT_EQ(E().definedOne, 0u);
  // unbinding: a held object that records another holder stays; one that records nobody is
  // let go silently; one that records this holder is told
  const uint32_t someone = MakeOwner({});
  Records(2, someone);
  calls.clear();
  Set(0);
  EXPECT_EQ(Held(), objects[2]);
  EXPECT_TRUE(calls.empty());
  Records(2, 0);
  Set(0);
  EXPECT_EQ(Held(), 0u);
  EXPECT_TRUE(calls.empty());
  Set(objects[2]);
  Records(2, holder);
  calls.clear();
  Set(0);
  EXPECT_EQ(Held(), 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"holder 2 0"});
  calls.clear();
  Set(0);  // nothing held
  EXPECT_TRUE(calls.empty());
}

// Clear empties the handle and the hold's state in both passes, but sends the notice only if the
// held object records this holder. An object that meanwhile records another holder keeps that
// record.
TEST_F(MemberEBindTest, ClearingForgetsTheHoldAndTellsTheHeldObjectItsHolder) {
  for (bool ours : {true, false}) {
    SCOPED_TRACE(ours);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, objects[0]);
    Records(0, ours ? holder : MakeOwner({}));
    E().active = 1;
    E().definedOne = 1;
    E().turns = 1;
    E().turnAngle = 1800;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x103FB3, e, holder);
    EXPECT_EQ(Held(), 0u);
    EXPECT_EQ(calls, ours ? std::vector<std::string>{"holder 0 0"} : std::vector<std::string>{});
    EXPECT_EQ(E().active, 0);
    EXPECT_EQ(E().definedOne, 0u);
    EXPECT_EQ(E().turns, 0);
    EXPECT_EQ(E().turnAngle, 0);
  }
}

// The held object's world matrix: the stored matrix times the holder's hand node, or times its
// own place (angle 0, scale 1) while its release is pending; untouched without a model.
TEST_F(MemberEBindTest, TheHeldWorldMatrixIsTheStoredOneAtTheHandOrTheObjectsOwnPlace) {
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, e + 4, objects[1]);
  // The world matrix routine is given no holder, so the one recorded by the held object supplies
  // position, heading and hand node.
  Records(1, holder);
  memory::Ref<math::Vec3f>(objects[1] + 56) = {7.0f, -8.0f, 9.5f};
  WriteMatrix(e + 16, Marked(100.0f));
  std::vector<std::string> multiplied;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&](uint32_t out, uint32_t a, uint32_t b) {
    // Each entry names both operands by their first element and notes whether the right operand is
    // also the output: the place matrix is built in the caller's buffer and then multiplied there.
    multiplied.push_back(std::to_string(ReadMatrix(a)[0]) + " " + std::to_string(ReadMatrix(b)[0]) + " " +
                         (b == out ? "in place" : "elsewhere"));
    WriteMatrix(out, Marked(-1.0f));
    return out;
  });
  const uint32_t out = Alloc(48);
  model = 0;
  WriteMatrix(out, Marked(500.0f));
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10694A, e, out);
  EXPECT_EQ(ReadMatrix(out), Marked(500.0f));
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(multiplied.empty());
  model = 0x3D00;
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10694A, e, out);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].model, 0x3D00u);
  EXPECT_EQ(nodes[0].x, 10.0f);
  EXPECT_EQ(nodes[0].y, 20.0f);
  EXPECT_EQ(nodes[0].z, 30.0f);
  EXPECT_EQ(nodes[0].heading, 0x9000);
  EXPECT_EQ(nodes[0].pose, 0x4321u);
  EXPECT_EQ(nodes[0].node, 11);
  EXPECT_EQ(nodes[0].scale, 1.5f);
  EXPECT_EQ(multiplied, std::vector<std::string>{"100.000000 60.000000 in place"});
  EXPECT_EQ(ReadMatrix(out), Marked(-1.0f));
  // From here on the hand node is no longer asked, although the model is still set: the node count
  // stays at 1 and the right operand changes from 60 to 20, the mark of the matrix built from the
  // object's own position.
  pending[1] = 1;
  multiplied.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10694A, e, out);
  ASSERT_EQ(rotations.size(), 1u);
  EXPECT_EQ(rotations[0], (std::array<float, 5>{7.0f, -8.0f, 9.5f, 0.0f, 1.0f}));
  EXPECT_EQ(nodes.size(), 1u);
  EXPECT_EQ(multiplied, std::vector<std::string>{"100.000000 20.000000 in place"});
}

}  // namespace
}  // namespace members
