/*
 * Drives the motion member's routines through their image addresses with the calling convention
 * each one expects, then reads the results back from image memory. Constants the routines load are
 * planted as floats chosen so that expected values come out exact, and services they call are
 * replaced by fakes that record their arguments. The plain tests cover construction, the setters
 * and getters and one step. The contact fixture builds two objects, a member and a collision
 * record, and its tests change a field or two before sending one contact through the member.
 * Fixture state persists from case to case within a test, so the loops reset what the previous
 * case changed.
 */
#include "title/members/member_b.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/components/object_routines.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class MemberBTest : public MembersTest {};

// The fall amount is the product of two image floats, -9.5 * 0.25 = -2.375, which a float holds
// exactly, so plain equality is enough. The block is prefilled, and the surviving 0xAA shows that
// construction leaves the padding after the flags untouched.
TEST_F(MemberBTest, ConstructionTakesTheFallProduct) {
  PlantF32(0x1DE2A4, -9.5f);
  PlantF32(0x1BD248, 0.25f);
  const uint32_t b = Filled(24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105890, b)), b);
  const MemberB& m = memory::Ref<MemberB>(b);
  EXPECT_EQ(m.vtable, kMemberBVtable);
  EXPECT_EQ(m.vector.x, 0.0f);
  EXPECT_EQ(m.vector.y, 0.0f);
  EXPECT_EQ(m.vector.z, 0.0f);
  EXPECT_EQ(m.fall, -2.375f);
  EXPECT_EQ(m.flags, 0);
  EXPECT_EQ(m.pad21[0], 0xAA);
}

// Waking depends on two things: the owner's state nibble (mask 0xF0) must be 0x80 and the new
// vector must be non-zero. A z of 1 alone counts as non-zero. The vector is stored in either case.
TEST_F(MemberBTest, SetVectorWakesOnlyAResterWithANonZeroVector) {
  FakeStateMask();
  std::vector<uint32_t> woken;
  // Stands in for the wake service and mimics its effect by replacing the whole state nibble with
  // 0x10, so 0x10080 becomes 0x10010. The 0x10000 bit planted outside the nibble stays.
  Fake<Cdecl, void(uint32_t)>(0x5A845, [&](uint32_t o) {
    woken.push_back(o);
    Game(o).stateMaskLow = (Game(o).stateMaskLow & ~0xF0u) | 0x10;
  });
  const uint32_t b = Filled(24);
  const uint32_t v = Alloc(12);
  struct Case {
    uint32_t state;
    math::Vec3f vector;
    uint32_t after;
  };
  for (const Case& k : {Case{0x80, {0, 0, 0}, 0x80}, Case{0x80, {0, 0, 1}, 0x10}, Case{0x40, {0, 0, 1}, 0x40},
                        Case{0x20, {3, 0, 0}, 0x20}}) {
    const uint32_t owner = MakeOwner({});
    Game(owner).stateMaskLow = 0x10000 | k.state;
    memory::Ref<math::Vec3f>(v) = k.vector;
    woken.clear();
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x103C4C, b, owner, v);
    EXPECT_EQ(Game(owner).stateMaskLow & 0xF0, k.after);
    // The expected call count follows from the state: a case whose nibble changes must have woken
    // its owner once, and an unchanged one must not have called the service at all.
    EXPECT_EQ(woken.size(), k.after != k.state ? 1u : 0u);
    EXPECT_EQ(memory::Ref<MemberB>(b).vector.z, k.vector.z);
  }
  // Thiscall routines pop their own stack arguments, so a wrong argument count in SetVector would
  // leave the stack pointer off its starting value here.
  EXPECT_EQ(c.esp, kStackTop);
}

// One step: the vector (with the fall added, its height dropped while animated or held, or all
// of it zeroed when slow) goes into the step's displacement; an animated owner drags its
// horizontal motion (more when defeated) and stops it below a speed.
TEST_F(MemberBTest, StepAddsTheVectorWithFallDragAndStops) {
  FakeStateMask();
  PlantF32(0x1B4790, 1.0f);    // slow, squared
  PlantF32(0x1C7890, 0.25f);   // drag when defeated
  PlantF32(0x1BD0CC, 0.5f);    // drag
  PlantF32(0x1B4B34, 0.125f);  // stop, squared
  // The fakes below capture these locals by reference, so assigning them in the loop changes what
  // the owner's members answer without rebuilding any table.
  uint32_t animation = 0;
  uint8_t held = 0, pending = 0;
  const uint32_t controller = Alloc(8), parts = Alloc(8), d = Alloc(8);
  memory::Store32(controller, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0,
                                          AskedOf<uint32_t>(controller, [&] { return animation; })}));
  memory::Store32(parts, MakeVtable({0, 0, 0, 0, 0, 0, AskedOf<uint32_t>(parts, [=] { return controller; })}));
  memory::Store32(d, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, AskedOf<uint8_t>(d, [&] { return pending; }),
                                 AskedOf<uint8_t>(d, [&] { return held; })}));
  // Step finds its inputs through the owner: member 35 leads by slot 6 to the controller, whose
  // slot 8 gives the animation, and member 37 answers pending in slot 8 and held in slot 9.
  const uint32_t owner = MakeOwner({{35, parts}, {37, d}});
  const uint32_t b = Filled(24);
  // Replaces the constructed table with one that has the real GetFlags in slot 11 and zeros
  // elsewhere, because Step reads its own flags through a virtual call. A step that used another
  // slot of the member would jump to address zero.
  memory::Store32(b, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x103CBB}));
  const uint32_t record = Alloc(28);
  memory::Store32(record, owner);
  // Here `after` is both the vector left in the member and the amount added to the displacement,
  // so the fall builds up from step to step. `moving` is the return value and reflects the vector
  // on entry: a member at rest returns 0 although it starts to fall, and one stopped during the
  // step still returns 1. Both speed limits are squared and leave z out: {0.5, 0.25} dragged by
  // 0.5 gives 0.0625 + 0.015625 = 0.078, below 0.125.
  struct Case {
    math::Vec3f vector;
    uint8_t flags;
    uint32_t animation;
    uint8_t held, pending;
    uint32_t ownerLow;
    math::Vec3f after;
    uint8_t moving;
  } cases[] = {
      {{3, -4, 5}, 0, 0, 0, 0, 0x10, {3, -4, 3.5f}, 1},          // the fall
      {{0, 0, 0}, 0, 0, 0, 0, 0x10, {0, 0, -1.5f}, 0},           // at rest it still falls
      {{3, -4, 5}, 0, 2, 0, 0, 0x10, {1.5f, -2, 0}, 1},          // animated: no height, dragged by 0.5
      {{3, -4, 5}, 0, 2, 0, 0, 0x800010, {0.75f, -1, 0}, 1},     // defeated: dragged by 0.25
      {{0.5f, 0.25f, 5}, 0, 2, 0, 0, 0x10, {0, 0, 0}, 1},        // 0.078 below the stop
      {{0.5f, 0.5f, 5}, 0, 2, 0, 0, 0x10, {0.25f, 0.25f, 0}, 1},  // 0.125: not below it
      {{3, -4, 5}, 0, 0, 1, 0, 0x10, {3, -4, 0}, 1},             // held: no height, no drag
      {{1, 0, 5}, 2, 0, 0, 0, 0x10, {1, 0, 3.5f}, 1},            // 1.0: not slow
      {{0.5f, 0.5f, 5}, 2, 0, 0, 0, 0x10, {0, 0, 0}, 1},         // slow: stopped
      {{0.5f, 0.5f, 5}, 2, 0, 0, 1, 0x10, {0.5f, 0.5f, 3.5f}, 1},  // a pending release keeps it going
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.vector.x << "," << k.vector.y << " flags " << int(k.flags) << " anim "
                                    << k.animation << " held " << int(k.held) << " low " << std::hex << k.ownerLow);
    MemberB& m = memory::Ref<MemberB>(b);
    m.vector = k.vector;
    m.fall = -1.5f;
    m.flags = k.flags;
    animation = k.animation;
    held = k.held;
    pending = k.pending;
    Game(owner).stateMaskLow = k.ownerLow;
    // The displacement starts non-zero so that adding to it can be told apart from overwriting it:
    // a step of {3, -4, 3.5} must leave {13, 16, 33.5}.
    memory::Ref<math::Vec3f>(record + 8) = {10.0f, 20.0f, 30.0f};
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1039FF, b, record)), k.moving);
    EXPECT_FLOAT_EQ(m.vector.x, k.after.x);
    EXPECT_FLOAT_EQ(m.vector.y, k.after.y);
    EXPECT_FLOAT_EQ(m.vector.z, k.after.z);
    const math::Vec3f moved = memory::Ref<math::Vec3f>(record + 8);
    EXPECT_FLOAT_EQ(moved.x, 10.0f + k.after.x);
    EXPECT_FLOAT_EQ(moved.y, 20.0f + k.after.y);
    EXPECT_FLOAT_EQ(moved.z, 30.0f + k.after.z);
  }
}

// AddVectorFrom takes its addend from offset 20 of the record and sums by component: {1, 2, 3} +
// {0.5, -4, 8} = {1.5, -2, 11}. GetVector writes to the caller's buffer and returns that same
// address.
TEST_F(MemberBTest, AddVectorFromAndAccessors) {
  const uint32_t b = Filled(24);
  memory::Ref<MemberB>(b).vector = {1.0f, 2.0f, 3.0f};
  const uint32_t r = Filled(36);
  memory::Ref<math::Vec3f>(r + 20) = {0.5f, -4.0f, 8.0f};
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103C05, b, r);
  const uint32_t out = Filled(12);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103C39, b, out)), out);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 1.5f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).y, -2.0f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).z, 11.0f);
  Call<Thiscall, void(uint32_t, float)>(0x103CAD, b, -0.75f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0x103CA9, b)), -0.75);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103CBF, b, 0x306u);
  // SetFlags keeps the low byte of its argument, so 0x306 is stored as 6. GetFlags then replaces
  // the low byte of eax and leaves the upper 24 bits alone, which is why the test calls it as void
  // and inspects the raw register.
  c.eax = 0xABCDEF00;
  Call<Thiscall, void(uint32_t)>(0x103CBB, b);
  EXPECT_EQ(c.eax, 0xABCDEF06u);
}

// One collision: an owner A with its members, an optional object B behind a handle, the
// member, and fakes of the services the response calls, each recording what it got.
class MemberBContactTest : public MembersTest {
 protected:
  struct Damage {
    uint32_t target, attacker;
    float lo, hi;
    uint32_t kind, u, o1, o2, o3;
  };
  struct Spawn {
    uint32_t position;
    float size;
    uint32_t a, b, flags;
  };
  struct Circle {
    float x, y, z;
    int16_t angle;
    float radius;
    int16_t kind;
    uint8_t u1;
    int32_t u2;
  };

  // Everything a contact may call must be faked before the objects are built. The defaults
  // describe a contact that hurts both sides: both objects take damage, a value of 7 is found, and
  // the weights are 3 against 5.
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1DE2A4, 20.0f);    // k = 5
    PlantF32(0x1B4A0C, 0.25f);
    PlantF32(0x1C7A2C, 16.0f);    // a side contact is hard above speed 4
    PlantF32(0x1B4A34, 0.5f);     // friction
    PlantF32(0x1B4B34, 1.0f);     // stop below speed 1
    PlantF32(0x1B4990, 1.5f);     // against a hero
    PlantF32(0x1B3D48, 2.0f);     // least damage to B
    PlantF32(0x1B4994, 3.0f);     // debris radius base
    PlantF32(0x1B3E48, 4.5f);     // least debris radius
    PlantF32(0x1B4FD4, 0.125f);   // rumble per weight
    // In this fixture a handle is simply the record's +8 word holding the object's address, with
    // zero for empty. Both fakes log the handle, so a test can show that a contact ended before
    // looking at the other object.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x22BFB, [this](uint32_t h, uint32_t o) {
      handleAsks.push_back(h);
      EXPECT_EQ(o, 0u);
      return uint8_t(memory::Load32(h) != 0);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      handleAsks.push_back(h);
      return memory::Load32(h);
    });
    // Scrambles the key on its way into the lookup record, so the tests can tell whether a callee
    // was handed the built record or the raw key.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t rec, uint32_t key) {
      lookedUp.push_back(key);
      memory::Store32(rec, key ^ 0x5A5A0000u);
      return rec;
    });
    const uint32_t has = Stub<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        [this](uint32_t self, uint32_t r1, uint32_t r2, uint32_t r3) {
          EXPECT_EQ(self, db);
          hasKeys = {memory::Load32(r1), memory::Load32(r2), memory::Load32(r3)};
          return hasEntry;
        });
    // The presence test is slot 14 of the database object's table, so 15 entries are needed. The
    // other slots are zero and must not be called.
    std::vector<uint32_t> slots(15, 0);
    slots[14] = has;
    db = Alloc(8);
    const uint32_t t = Alloc(4 * 15);
    for (uint32_t i = 0; i < 15; ++i) memory::Store32(t + 4 * i, slots[i]);
    memory::Store32(db, t);
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(0x45381, [this](uint32_t k1, uint32_t k2, uint32_t k3) {
      intKeys = {k1, k2, k3};
      return dbValue;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t u, uint32_t o1, uint32_t o2,
                        uint32_t o3) {
          damages.push_back({t, a, lo, hi, k, u, o1, o2, o3});
          return 1u;
        });
    Fake<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x72727, [this](uint32_t p, float s, uint32_t a, uint32_t b, uint32_t f) { spawns.push_back({p, s, a, b, f}); });
    Fake<Cdecl, void(float, uint8_t)>(0x453C2, [this](float s, uint8_t only) {
      rumbles.push_back(s);
      EXPECT_EQ(only, 0);
    });
    Fake<Cdecl, void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t)>(
        0x3C4EE, [this](float x, float y, float z, int16_t an, float r, int16_t k, uint8_t u1, int32_t u2) {
          circles.push_back({x, y, z, an, r, k, u1, u2});
        });
    // Copies the vector at the moment of the call instead of keeping its address, because the
    // response goes on to change the member's vector. The returned length is the fixture's value,
    // unrelated to the vector, so a case can set the cap freely.
    Fake<components::Vec3fLengthConv, double(uint32_t)>(components::kVec3fLengthAt, [this](uint32_t v) {
      lengthOf.push_back(memory::Ref<math::Vec3f>(v));
      return length;
    });

    member = Filled(24);
    // OnContact reads and writes its flags through the member's own table, so slots 10 and 11 hold
    // the real SetFlags and GetFlags. The 0x10 planted next is a bit with no part in the response;
    // it shows that updating the flags keeps other bits.
    memory::Store32(member, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x103CBF, 0x103CBB}));
    memory::Ref<MemberB>(member).flags = 0x10;
    a = MakeObject(aTakes, aWeight, 0x1C3A10);
    b = MakeObject(bTakes, bWeight, 0x1C3B20);
    record = Filled(20, 0x40);
    memory::Store32(record, a);
    memory::Store32(record + 4, 0);
    memory::Store32(record + 8, 0);
    memory::Ref<ContactRecord>(record).ignorable = 0;
  }

  // A game object whose slot 37 member answers `takes`, slot 9 `weight`, slot 5 `size`, and
  // whose render part and default damage answer the fixture's values.
  uint32_t MakeObject(uint8_t& takes, int32_t& weight, uint32_t name) {
    const uint32_t d = Alloc(4);
    memory::Store32(d, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, AskedOf<uint8_t>(d, [&takes] { return takes; })}));
    const uint32_t part = Alloc(4);
    std::vector<uint32_t> pt(16, 0);
    pt[15] = AskedOf<double>(part, [this] { return floor; });
    const uint32_t ptable = Alloc(4 * 16);
    for (uint32_t i = 0; i < 16; ++i) memory::Store32(ptable + 4 * i, pt[i]);
    memory::Store32(part, ptable);
    const uint32_t g = Alloc(4);
    memory::Store32(g, MakeVtable({0, 0, 0, 0, 0, 0, 0, AskedOf<double>(g, [this] { return defaultDamage; })}));
    const uint32_t o = MakeOwner({{37, d}, {38, part}, {40, g}});
    SetSlot(o, 1, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t self) {
      positionAsks.push_back(self);
      return self + 56;
    }));
    SetSlot(o, 5, AskedOf<double>(o, [this] { return size; }));
    SetSlot(o, 9, AskedOf<int32_t>(o, [&weight] { return weight; }));
    memory::Store32(o + 44, name);
    memory::Ref<math::Vec3f>(o + 56) = {11.0f, -13.0f, 17.0f};
    Game(o).stateMaskLow = 0x10;
    // Bit 0 of the high mask is clear here, which keeps the rule for heavier owners off until a
    // test sets it on both objects.
    Game(o).stateMaskHigh = 0x100;
    return o;
  }

  // Rewrites the flags, the handle and the vector for each contact. The result byte, the ignorable
  // byte and the member's flags carry over from the previous call, so tests that depend on them
  // set them first.
  void Contact(uint32_t flags, math::Vec3f v, bool withB) {
    memory::Store32(record + 4, flags);
    memory::Store32(record + 8, withB ? b : 0);  // the fake handle holds the object
    memory::Ref<MemberB>(member).vector = v;
    Call<Thiscall, void(uint32_t, uint32_t)>(0x1058C4, member, record);
    EXPECT_EQ(c.esp, kStackTop);
  }
  const math::Vec3f& Vector() { return memory::Ref<MemberB>(member).vector; }
  uint8_t Result() { return memory::Ref<ContactRecord>(record).result; }
  uint8_t Flags() { return memory::Ref<MemberB>(member).flags; }
  // Both ends of the damage range must equal the same amount, so no random spread is involved, and
  // the four remaining arguments are ORed together to check in one comparison that they are zero.
  void ExpectDamage(const Damage& d, uint32_t target, uint32_t attacker, float amount, uint32_t kind) {
    EXPECT_EQ(d.target, target);
    EXPECT_EQ(d.attacker, attacker);
    EXPECT_EQ(d.lo, amount);
    EXPECT_EQ(d.hi, amount);
    EXPECT_EQ(d.kind, kind);
    EXPECT_EQ(d.u | d.o1 | d.o2 | d.o3, 0u);
  }

  uint32_t db = 0, member = 0, a = 0, b = 0, record = 0;
  uint8_t aTakes = 1, bTakes = 1, hasEntry = 1;
  int32_t aWeight = 3, bWeight = 5, dbValue = 7;
  double size = 2.5, floor = -6.75, defaultDamage = 8.75, length = 6.25;
  std::vector<uint32_t> handleAsks, lookedUp, positionAsks, hasKeys, intKeys;
  std::vector<Damage> damages;
  std::vector<Spawn> spawns;
  std::vector<float> rumbles;
  std::vector<Circle> circles;
  std::vector<math::Vec3f> lengthOf;
};

// None of these reach the hard response, so the result byte keeps its 0x40 and no lookup, damage
// or rumble occurs. Hardness ignores z for a side contact: {2, 3, -7} gives 4 + 9 = 13, under 16.
// The second kind needs a fast fall as well as horizontal speed. Keeping the motion needs bit 0 of
// the high mask on both objects and a weight at least equal to the other's: 5 against 5 keeps it,
// 4 does not.
TEST_F(MemberBContactTest, SoftContactsStopOrDampTheMotionOnly) {
  struct Case {
    uint32_t flags;
    math::Vec3f v;
    bool withB;
    uint32_t aLow, aHigh, bHigh;
    int32_t aWeight;
    math::Vec3f after;
  };
  // Friction comes before the stop test: {1, 0.5} has squared speed 1.25, above the limit of 1,
  // but halved to {0.5, 0.25} it has 0.3125 and stops.
  const Case cases[] = {
      {1, {2, 3, -7}, false, 0x10, 0x100, 0x100, 3, {0, 0, 0}},        // side: stopped, then z cleared
      {2, {2, -3, -7}, false, 0x10, 0x100, 0x100, 3, {0, 0, 0}},
      {0, {4, -6, 9}, false, 0x10, 0x100, 0x100, 3, {2, -3, 0}},       // friction halves x and y
      {8, {4, -6, 9}, false, 0x10, 0x100, 0x100, 3, {2, -3, 0}},       // ignore bit alone changes nothing
      {0, {1, 0.5f, 3}, false, 0x10, 0x100, 0x100, 3, {0, 0, 0}},      // slower than the stop speed
      {0, {4, -6, 9}, false, 0x200010, 0x100, 0x100, 3, {4, -6, 0}},   // keyed owner: no friction
      {4, {2, 3, -9}, false, 0x10, 0x100, 0x100, 3, {0, 0, 0}},        // slow second kind stops
      {4, {7, 3, -4}, false, 0x10, 0x100, 0x100, 3, {0, 0, 0}},        // falling too slowly for hard
      {1, {2, 3, -7}, true, 0x10, 0x101, 0x101, 5, {2, 3, -7}},        // heavier keeps its motion
      {4, {2, 3, -9}, true, 0x10, 0x101, 0x101, 6, {2, 3, -9}},
      {0, {4, -6, 9}, true, 0x10, 0x101, 0x101, 5, {4, -6, 9}},        // and skips friction
      {1, {2, 3, -7}, true, 0x10, 0x101, 0x101, 4, {0, 0, 0}},         // lighter than B
      {1, {2, 3, -7}, true, 0x10, 0x100, 0x101, 5, {0, 0, 0}},         // A lacks the high bit
      {1, {2, 3, -7}, true, 0x10, 0x101, 0x100, 5, {0, 0, 0}},         // B lacks it
  };
  for (const Case& k : cases) {
    Game(a).stateMaskLow = k.aLow;
    Game(a).stateMaskHigh = k.aHigh;
    Game(b).stateMaskHigh = k.bHigh;
    aWeight = k.aWeight;
    memory::Ref<ContactRecord>(record).result = 0x40;
    Contact(k.flags, k.v, k.withB);
    SCOPED_TRACE(testing::Message() << k.flags << " " << k.v.x << " weight " << k.aWeight);
    EXPECT_EQ(Vector().x, k.after.x);
    EXPECT_EQ(Vector().y, k.after.y);
    EXPECT_EQ(Vector().z, k.after.z);
    EXPECT_EQ(Result(), 0x40);
    EXPECT_TRUE(lookedUp.empty());
    EXPECT_TRUE(damages.empty() && spawns.empty() && rumbles.empty());
  }
}

// Leaving early takes both bit 3 of the record's flags and a non-zero ignorable byte. Flags 9
// combine that bit with a side contact, and still the vector, the result and the handle stay
// untouched.
TEST_F(MemberBContactTest, IgnoredRecordReturnsBeforeAnything) {
  memory::Ref<ContactRecord>(record).ignorable = 3;
  Contact(9, {30, 40, 50}, true);
  EXPECT_EQ(Vector().x, 30.0f);
  EXPECT_EQ(Vector().z, 50.0f);
  EXPECT_EQ(Result(), 0x40);
  EXPECT_TRUE(handleAsks.empty() && rumbles.empty());
  Contact(1, {30, 40, 50}, true);  // without bit 3 the byte does not stop it
  EXPECT_EQ(Vector().x, 0.0f);
  EXPECT_EQ(Result(), 0x42);
}

// The stop test compares the squared speed as the thread's precision rounds it: x^2 is just
// below the stop value exactly and rounds up onto it at 24 bits.
TEST_F(MemberBContactTest, StopTestFollowsThePrecision) {
  // The value compared is the square of the halved x, 1 + 2^-12 + 2^-23. Its square is 1 + 2^-11 +
  // 2^-22 plus slightly more than 2^-24, which is less than `stop`. With 24 bits the spacing is
  // 2^-23, so that remainder is just over half a step and rounds up to exactly `stop`.
  const float stop = 1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -22) + std::ldexp(1.0f, -23);
  PlantF32(0x1B4B34, stop);
  const float x = 2.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -22);
  // Bits 8 and 9 of the x87 control word select the precision: 0x07F means 24 bits, where the
  // square equals the limit and the motion is kept, and 0x27F means 53 bits, where it stays below
  // and the motion stops.
  for (const auto& [control, kept] : {std::pair{uint16_t(0x07F), true}, std::pair{uint16_t(0x27F), false}}) {
    c.fpuControl = control;
    Contact(0, {x, 0, 3}, false);
    EXPECT_EQ(Vector().x, kept ? x * 0.5f : 0.0f) << control;
    EXPECT_EQ(Vector().z, 0.0f);
  }
}

// The result bits are ORed into the byte, so 0x40 becomes 0x42 for a side contact, 0x41 for the
// second kind and 0x43 for both. B takes the looked-up 7, or 7 * 1.5 = 10.5 as a hero. A takes the
// smaller of 7 and its entry speed of 6.25. The damage kind depends on weight: 0x8000000 once A
// weighs at least as much as B's 5, otherwise 0x4000000.
TEST_F(MemberBContactTest, HardContactWithAnObjectHurtsBothAndShowsTheImpact) {
  struct Case {
    uint32_t flags;
    math::Vec3f v;
    uint8_t result;
    int32_t aWeight;
    uint32_t bLow;
    uint32_t kind;
    float toB;
    float toA;
  };
  const Case cases[] = {
      {1, {3, 4.5f, -2}, 0x42, 3, 0x10, 0x4000000, 7.0f, 6.25f},       // side contact above speed 4
      {2, {-4.5f, 3, 2}, 0x42, 5, 0x100010, 0x8000000, 10.5f, 6.25f},  // B a hero: value x 1.5
      {4, {4, -5, -9}, 0x41, 6, 0x10, 0x8000000, 7.0f, 6.25f},         // falling fast, second kind
      {6, {4, -5, -9}, 0x43, 3, 0x10, 0x4000000, 7.0f, 6.25f},
      {5, {4, -5, -9}, 0x43, 3, 0x10, 0x4000000, 7.0f, 6.25f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    aWeight = k.aWeight;
    Game(b).stateMaskLow = k.bLow;
    memory::Ref<ContactRecord>(record).result = 0x40;
    damages.clear(), spawns.clear(), rumbles.clear(), lookedUp.clear(), lengthOf.clear();
    Contact(k.flags, k.v, true);
    EXPECT_EQ(Result(), k.result);
    // The three records are built last key first, yet the presence test receives them first key
    // first. The middle key is the name at +44 of the owner A, not that of B.
    EXPECT_EQ(lookedUp, (std::vector<uint32_t>{0x1BAEB4, 0x1C3A10, 0x1BD304}));
    EXPECT_EQ(hasKeys, (std::vector<uint32_t>{0x1BD304 ^ 0x5A5A0000u, 0x1C3A10 ^ 0x5A5A0000u, 0x1BAEB4 ^ 0x5A5A0000u}));
    EXPECT_EQ(intKeys, (std::vector<uint32_t>{0x1BD304, 0x1C3A10, 0x1BAEB4}));
    ASSERT_EQ(damages.size(), 2u);
    ExpectDamage(damages[0], b, a, k.toB, k.kind);
    ExpectDamage(damages[1], a, b, k.toA, 0);
    ASSERT_EQ(lengthOf.size(), 1u);  // the speed on entry caps the owner's share
    EXPECT_EQ(lengthOf[0].x, k.v.x);
    EXPECT_EQ(lengthOf[0].z, k.v.z);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].position, a + 56);
    EXPECT_EQ(spawns[0].size, 2.5f);
    EXPECT_EQ(spawns[0].a, a);
    EXPECT_EQ(spawns[0].b, b);
    EXPECT_EQ(spawns[0].flags, 1u);
    // The strength grows with the owner's weight plus one: weight 3 gives (3 + 1) * 0.125 = 0.5.
    EXPECT_EQ(rumbles, std::vector<float>{float(k.aWeight + 1) * 0.125f});
  }
}

// Flag 4 suppresses all damage and leaves flag 1 set. Otherwise flag 1 forces damage on an owner
// that takes none or would be spared as the heavier, and is cleared afterwards. B is hurt only by
// a value above the minimum of 2, so exactly 2 spares it while A still takes 2. Without a database
// entry A takes the default 8.75, which the length of 6.25 does not cap.
TEST_F(MemberBContactTest, DamageRules) {
  struct Case {
    const char* name;
    bool withB;
    uint8_t flags, hasEntry;
    uint8_t aTakes, bTakes;
    int32_t dbValue, aWeight;
    uint32_t aHigh;
    double length;
    size_t spawns;
    std::vector<std::pair<uint32_t, float>> hurt;  // target (0 = A, 1 = B), amount
    uint8_t flagsAfter;
  };
  const Case cases[] = {
      {"no damage flag", true, 0x15, 1, 1, 1, 7, 3, 0x100, 6.25, 1, {}, 0x15},
      {"no damage flag, no B", false, 0x15, 1, 1, 1, 7, 3, 0x100, 6.25, 0, {}, 0x15},
      {"no value: default damage", true, 0x11, 0, 0, 1, 7, 3, 0x100, 6.25, 1, {{0, 8.75f}}, 0x10},
      {"value at the least", true, 0x10, 1, 1, 1, 2, 3, 0x100, 6.25, 1, {{0, 2.0f}}, 0x10},
      {"B takes none", true, 0x10, 1, 1, 0, 7, 3, 0x100, 9.5, 1, {{0, 7.0f}}, 0x10},
      {"owner takes none", true, 0x10, 1, 0, 1, 7, 3, 0x100, 6.25, 1, {{1, 7.0f}}, 0x10},
      {"heavier owner spared", true, 0x10, 1, 1, 1, 7, 5, 0x101, 6.25, 1, {{1, 7.0f}}, 0x10},
      {"heavier owner marked", true, 0x11, 1, 1, 1, 7, 5, 0x101, 6.25, 1, {{1, 7.0f}, {0, 6.25f}}, 0x10},
      {"no B", false, 0x10, 1, 1, 1, 7, 3, 0x100, 6.25, 0, {{0, 6.25f}}, 0x10},
      {"no B, marked", false, 0x13, 1, 0, 1, 7, 3, 0x100, 6.25, 0, {{0, 6.25f}}, 0x12},
      {"no B, not taking", false, 0x12, 1, 0, 1, 7, 3, 0x100, 6.25, 0, {}, 0x12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    memory::Ref<MemberB>(member).flags = k.flags;
    hasEntry = k.hasEntry, aTakes = k.aTakes, bTakes = k.bTakes, dbValue = k.dbValue, aWeight = k.aWeight;
    length = k.length;
    Game(a).stateMaskHigh = k.aHigh;
    Game(b).stateMaskHigh = 0x101;
    damages.clear(), spawns.clear(), rumbles.clear();
    Contact(1, {3, 4.5f, -2}, k.withB);
    ASSERT_EQ(damages.size(), k.hurt.size());
    for (size_t i = 0; i < damages.size(); ++i) {
      const bool owner = k.hurt[i].first == 0;
      // Damage to the owner names B as attacker, or zero when nothing was hit, and has kind 0. B's
      // damage names the owner, with the kind chosen by comparing the weights.
      ExpectDamage(damages[i], owner ? a : b, owner ? (k.withB ? b : 0) : a, k.hurt[i].second,
                   owner ? 0 : (k.aWeight >= 5 ? 0x8000000u : 0x4000000u));
    }
    EXPECT_EQ(spawns.size(), k.spawns);
    EXPECT_EQ(Flags(), k.flagsAfter);
    EXPECT_EQ(rumbles.size(), 1u);
  }
}

// The 0x200000 state bit suppresses the response but not the classification: the contact is still
// reported as hard in the result byte.
TEST_F(MemberBContactTest, KeyedOwnerTakesNoHardContactResponse) {
  Game(a).stateMaskLow = 0x200010;
  Contact(1, {3, 4.5f, -2}, true);
  EXPECT_EQ(Result(), 0x42);
  EXPECT_TRUE(lookedUp.empty() && damages.empty() && spawns.empty() && rumbles.empty());
}

// Debris on a plain second-kind contact only: the radius is the base plus the size plus the
// first draw modulo the whole size, the angle the second draw.
TEST_F(MemberBContactTest, DebrisRing) {
  struct Case {
    uint32_t flags;
    double size;
    bool thrown;
  };
  // The size is truncated to a whole number before it serves as the modulus. A size of 0.75
  // becomes 0, and no ring is thrown, so there is no division by zero. Flags 5 and 6 are hard
  // contacts as well, but their side bits rule the debris out.
  for (const Case& k : {Case{4, 2.5, true}, Case{4, 3.75, true}, Case{4, 1.25, true}, Case{4, 0.75, false},
                        Case{5, 2.5, false}, Case{6, 2.5, false}}) {
    SCOPED_TRACE(testing::Message() << k.flags << " " << k.size);
    size = k.size;
    circles.clear(), rumbles.clear(), positionAsks.clear();
    const uint32_t seed = 0x2468ACE1u;
    memory::Store32(0x2AFA28, seed);
    Contact(k.flags, {4, -5, -9}, true);
    EXPECT_EQ(rumbles.size(), 1u);
    if (!k.thrown) {
      EXPECT_TRUE(circles.empty());
      continue;
    }
    // Repeats the generator's two steps in wrapping 32-bit arithmetic; each draw is the upper 16
    // bits of the state. The first draw from this seed is 44186, so size 2.5 gives 3 + 2.5 + 0 =
    // 5.5, size 3.75 gives 3 + 3.75 + 2 = 8.75, and size 1.25 gives 4.25, raised to the minimum of
    // 4.5.
    const uint32_t s1 = seed * 1664525u + 1013904223u, s2 = s1 * 1664525u + 1013904223u;
    const int32_t n = int32_t(k.size);
    const float expected = std::max(3.0f + float(k.size + double((s1 >> 16) % uint32_t(n))), 4.5f);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].x, 11.0f);
    EXPECT_EQ(circles[0].y, -13.0f);
    // The height comes from the render part's floor value, not from the position's z of 17, so the
    // ring lies on the ground.
    EXPECT_EQ(circles[0].z, -6.75f);
    EXPECT_EQ(circles[0].angle, int16_t(s2 >> 16));
    EXPECT_EQ(circles[0].radius, expected);
    EXPECT_EQ(circles[0].kind, 5);
    EXPECT_EQ(circles[0].u1, 0);
    EXPECT_EQ(circles[0].u2, 0);
    // The stored seed must equal the second state, which proves that exactly two draws were made,
    // radius first and angle second.
    EXPECT_EQ(memory::Load32(0x2AFA28), s2);
  }
}

}  // namespace
}  // namespace members
