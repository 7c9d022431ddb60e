/*
 * Runs the hazard cloud's routines at their image addresses on a record in guest memory and
 * compares the fields and the calls they make with numbers worked out by hand. The fixture plants
 * the float constants the routines read and replaces their random sources, so that results follow
 * from known inputs. Each test then adds fakes for the routines the cloud calls, either checking
 * the arguments on the spot or recording them for comparison after the call. The tests follow the
 * cloud's life: filling and ageing the ring, construction, drift, update, creation from level
 * properties, drawing and destruction. The ring state, the intensity and the lifetime are shared
 * by most of these steps, so a case sets them again before it calls.
 */
#include "title/main/hazard_cloud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/progress.h"
#include "title/math/vector.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Image addresses handed to Call. The routines without a constant here are called by literal
// address, such as 0x3B4A9 for the update and 0x3BBC7 for the draw.
constexpr uint32_t kHazardCloudConstructAt = 0x3BEF5;
constexpr uint32_t kEmitAt = 0x3B20C;
constexpr uint32_t kMoveAt = 0x3B2F8;

// The fakes capture this and read the members at call time, so a test can change points,
// randomFloats or randoms after SetUp and the next draw sees it.
class HazardCloudTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // These values stand for all tests unless one plants another at the same address, as the two
    // creation tests do for 0x1B7F50 and 0x1B478C so that those two can be told apart from other
    // constants.
    PlantF32(0x1B4E0C, 4.0f);   // particle scale and default radius
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B7E40, 40.0f);  // drift speed
    PlantF32(0x1B7F50, 1.0f);
    PlantF32(0x1B478C, 2.0f);
    PlantF32(0x1B4FF8, 30.0f);
    PlantF32(0x1B7F10, 8.0f);
    PlantF32(0x1B7F00, 3.0f);
    PlantF32(0x1B7EFC, 5.0f);
    self = Alloc(sizeof(HazardCloudRecord));
    // The two values lie on either side of 0.5, so the first velocity of a particle comes out
    // positive and the second negative, and swapped components would show.
    randomFloats = {0.75, 0.25};
    // Written against the raw registers: the stack pointer is at the return address, the result
    // pointer is the one argument above it, and adding 8 drops both. The pointer also goes back in
    // eax. A different amount would leave the caller's stack out of step.
    InstallRaw(0x5A119, [this](X86Context& cc) {
      const uint32_t result = memory::Load32(cc.esp + 4);
      // The counter moves only when points has entries; with an empty list the same point comes
      // back and pointDraws stays where it is.
      memory::Ref<Vec3f>(result) = points.empty() ? point : points[size_t(pointDraws++) % points.size()];
      cc.eax = result;
      cc.esp += 8;
    });
    // The cloud's own generator.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      // The draws must come from the cloud's own generator, hence the check of the object. The
      // counter is raised before it is used, so the first draw takes entry 0; setting floatDraws
      // to 0 restarts the sequence.
      EXPECT_EQ(o, self);
      ++floatDraws;
      return randomFloats[size_t(floatDraws - 1) % randomFloats.size()];
    });
    // Queued values are used up from the front, which lets a test see from what is left how many
    // draws were made. The fallback 0x12345 has low bits 9029, which leave 13 on division by 14, 9
    // by 10 and 20 by 33, so none of the update's chance tests passes on it.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      if (randoms.empty()) return 0x12345;
      const int32_t r = randoms.front();
      randoms.erase(randoms.begin());
      return r;
    });
  }
  HazardCloudRecord& cloud() { return memory::Ref<HazardCloudRecord>(self); }
  // Points the cloud at its inline ring at +200. Head is the slot written next and tail the oldest
  // live one; equal values mean empty, so 100 slots hold at most 99 particles. The slots
  // themselves keep their old contents.
  void SmallRing(int16_t head, int16_t tail) {
    cloud().capacity = 100;
    cloud().ring = self + 200;
    cloud().head = head;
    cloud().tail = tail;
  }

  // The shared initialisation's drift, state bits and list state: the first drift is along the
  // first angle, 0, and all of it is done to the cloud itself.
  void FakeSharedInit() {
    // This routine gives the x part of the direction and 0x37520 the y part, as the check in the
    // fake of 0x112FF shows. With (1, 0) the drift becomes 40 along x.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
      EXPECT_EQ(a, 0);
      return 1.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
      EXPECT_EQ(a, 0);
      return 0.0;
    });
    // Reports length 1 and leaves the vector alone, which is right for a vector that already has
    // unit length.
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      EXPECT_EQ(memory::Ref<Vec3f>(v).x, 1.0f);
      EXPECT_EQ(memory::Ref<Vec3f>(v).y, 0.0f);
      return 1.0;
    });
    // Both bits of 0x40200 must be in the low mask; other bits are not checked.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t) {
      EXPECT_EQ(o, self);
      EXPECT_EQ(low & 0x40200u, 0x40200u);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { EXPECT_EQ(o, self); });
  }
  // A game object's table whose slot 1 returns the object's position (+56), as the base's
  // getter does.
  uint32_t PositionTable() {
    // Position sits at +56 of a game object, the same place the fakes of the base constructor
    // write it to.
    Fake<Thiscall, uint32_t(uint32_t)>(kPositionGetterAt, [](uint32_t object) { return object + 56; });
    return MakeVtable({0, kPositionGetterAt});
  }
  // The update with the drift frozen, endless, near a view point and with an empty ring.
  void ActiveEndlessCloud() {
    // Answers that the cloud is near a view point and pins the radius the update asks with.
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t radius) {
      EXPECT_EQ(o, self);
      EXPECT_EQ(radius, 720);
      return true;
    });
    // Empty at slot 7 rather than 0, so that a particle emitted later shows up as slot 7 filled
    // and head moved to 8.
    SmallRing(7, 7);
    cloud().base.vtable = PositionTable();
    cloud().base.position = {100.0f, 200.0f, 300.0f};
    // With the intensity of 0.5 set below, the effective radius is 1.5, which the emission and
    // damage numbers build on.
    cloud().base.word8 = 3.0f;  // radius
    cloud().driftFrozen = 1;
    // An endless cloud does not retire when its ring is empty, so these updates can run with no
    // particles.
    cloud().lifetime = -1;
    cloud().active = 1;
    cloud().intensity = 0.5f;
  }
  // A virtual table whose only routine is at the given slot.
  uint32_t TableWithSlot(uint32_t slot, uint32_t routine) {
    // Room for the entries 0 to slot; just the last one is filled in.
    const uint32_t table = Alloc(4 * (slot + 1));
    memory::Store32(table + 4 * slot, routine);
    return table;
  }
  // The offset counts from the start of the cloud, not of the node: 168 is 28 bytes into the node
  // at +140.
  float GridFloat(uint32_t offset) { return memory::LoadF32(self + offset); }

  // Callback numbers are counted down from the middle of the host range. The damage test takes the
  // next two, 62 and 63, so the three addresses stay apart when used together.
  static constexpr uint32_t kPositionGetterAt = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 61);
  uint32_t self = 0;
  Vec3f point{0.5f, 0.5f, -0.75f};
  std::vector<Vec3f> points;  // drawn in turn when not empty, else point
  int pointDraws = 0;
  std::vector<double> randomFloats;
  int floatDraws = 0;
  std::vector<int32_t> randoms;  // the object's random values in turn, then 0x12345
};

// The ring is full when the slot after head is tail. In the first case 99 + 1 wraps to 0, in the
// second 5 + 1 is 6 with no wrap.
TEST_F(HazardCloudTest, AFullRingDropsTheNewParticle) {
  struct Case {
    int16_t head, tail;
  } full[] = {{99, 0}, {5, 6}};
  for (const Case& k : full) {
    SmallRing(k.head, k.tail);
    // Marks the slot a new particle would go to. The marks must survive, and no random float may
    // be drawn, so the full ring has to be noticed before any work is done.
    cloud().inlineRing[k.head] = {11, 12, 13, 14, 15};
    floatDraws = 0;
    Call<Thiscall, void(uint32_t)>(kEmitAt, self);
    EXPECT_EQ(cloud().head, k.head);
    EXPECT_EQ(cloud().tail, k.tail);
    EXPECT_EQ(cloud().inlineRing[k.head].x, 11);
    EXPECT_EQ(cloud().inlineRing[k.head].vy, 15);
    EXPECT_EQ(floatDraws, 0);
  }
}

TEST_F(HazardCloudTest, EmittedParticleScalesThePointAndDrawsEachVelocity) {
  // Slots 3 to 98 are live, so there is room for one more at 99, and head must wrap to 0
  // afterwards.
  SmallRing(99, 3);
  // Intensity scales the offsets together with the radius; at 1 it drops out of the sums below.
  cloud().intensity = 1.0f;
  cloud().base.word8 = 2.0f;
  Call<Thiscall, void(uint32_t)>(kEmitAt, self);
  const HazardParticle& p = cloud().inlineRing[99];
  EXPECT_EQ(p.x, 4);    // 0.5 * 2 * 4
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(p.age, 6);  // |-0.75| * 2 * 4
  EXPECT_EQ(p.vx, 10);  // (0.75 - 0.5) * 40
  EXPECT_EQ(p.vy, -10); // (0.25 - 0.5) * 40
  EXPECT_EQ(cloud().head, 0);
  EXPECT_EQ(floatDraws, 2);
}

// A move adds the velocity to x and y and 7 to the age of each live particle. Live slots here are
// 99, 0 and 1, so the walk has to cross the end of the ring.
TEST_F(HazardCloudTest, TailAdvancesOnlyWhenTheOldestExpires) {
  SmallRing(2, 99);
  cloud().particleLifetime = 20.5f;
  // 13 + 7 = 20 counts as expired although the lifetime is 20.5, while 12 + 7 = 19 stays. The two
  // ages thus fix the limit at 20, with the fraction having no effect.
  cloud().inlineRing[99] = {0, 0, 13, 1, -1};
  cloud().inlineRing[0] = {0, 0, 12, 0, 0};
  cloud().inlineRing[1] = {0, 0, 0, 0, 0};
  Call<Thiscall, void(uint32_t)>(kMoveAt, self);
  EXPECT_EQ(cloud().tail, 0);
  EXPECT_EQ(cloud().inlineRing[99].x, 1);
  EXPECT_EQ(cloud().inlineRing[99].y, -1);
  EXPECT_EQ(cloud().inlineRing[0].age, 19);
  EXPECT_EQ(cloud().inlineRing[1].age, 7);
  // Slot 0 goes from 19 to 26 and is dropped; slot 1 reaches 14 and stays as the last live
  // particle.
  Call<Thiscall, void(uint32_t)>(kMoveAt, self);
  EXPECT_EQ(cloud().tail, 1);
}

TEST_F(HazardCloudTest, MoreThanThreeNeighboursHalveTheLifetime) {
  // The node sits this far above the cloud: z 30 becomes 31.5 in the check below. The next
  // constant is the radius the node is built with.
  PlantF32(0x1B7F50, 1.5f);
  PlantF32(0x1B478C, 2.25f);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        EXPECT_EQ(o, self);
        EXPECT_EQ(name, 0u);  // no name and no property list
        EXPECT_EQ(props, 0u);
        memory::Ref<Vec3f>(o + 56) = {x, y, z};
        return o;
      });
  int nodes = 0;
  // Checks all the node's arguments at once, floats and integers apart. A cloud built this way
  // passes 1.0 and 0 where one built from level properties passes 0.0 and -16.
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x1C964, [&](uint32_t n, float x, float y, float z, float radius, float value, int16_t r, int16_t g, int16_t b,
                   uint32_t w, uint8_t kind) {
        EXPECT_EQ(n, self + 140);
        EXPECT_EQ(std::vector<float>({x, y, z, radius, value}), std::vector<float>({10.0f, 20.0f, 31.5f, 2.25f, 1.0f}));
        EXPECT_EQ(std::vector<int32_t>({r, g, b, int32_t(w), kind}), std::vector<int32_t>({255, 128, 0, 0, 0}));
        ++nodes;
        return n;
      });
  // The handle at +1204 is constructed here and then pointed at the owner by 0xD0246.
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
    EXPECT_EQ(h, self + 1204);
    return h;
  });
  const uint32_t owner = Alloc(96);
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [&](uint32_t h, uint32_t o) {
    EXPECT_EQ(h, self + 1204);
    EXPECT_EQ(o, owner);
  });
  std::vector<uint32_t> unlinked;
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t n) {
    unlinked.push_back(n);
    return 0u;
  });
  FakeSharedInit();
  std::vector<uint32_t> typed;
  // Gives each object asked the type value 0x1DE2BC, and 0x161C40 below says yes only for equal
  // values. A neighbour's node is therefore unlinked only if the constructor compares with this
  // same value.
  Fake<Cdecl, uint32_t(uint32_t)>(0x16213E, [&](uint32_t o) {
    typed.push_back(o);
    return 0x1DE2BCu;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x161C40, [](uint32_t a, uint32_t b) { return a == b ? 1u : 0u; });
  std::vector<uint32_t> found;
  // The search writes its result as a list closed by a zero entry, and the caller offers room for
  // 128.
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float, float, float, float, float, float, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 128);
        for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
        memory::Store32(out + 4 * uint32_t(found.size()), 0);
        return out;
      });
  // 1208 bytes is a whole cloud record, so the node of a neighbour at +140 lies inside its block.
  const uint32_t others[4] = {Alloc(1208), Alloc(1208), Alloc(1208), Alloc(1208)};
  // Four neighbours halve the lifetime in the attached case too, where no type is asked, so the
  // count does not depend on the type. The type matters for the unlinking alone.
  struct Case {
    std::vector<uint32_t> found;
    uint8_t attach;
    int32_t lifetime;
    size_t unlinks;
  } cases[] = {
      {{others[0], others[1], others[2], others[3]}, 0, 3, 4},  // 7 / 2, each neighbour's node unlinked
      {{others[0], self, others[1], others[2]}, 0, 7, 3},        // the cloud itself is not counted
      {{others[0], others[1], others[2], others[3]}, 1, 3, 1},  // attached: only its own node
      {{others[0], others[1], others[2]}, 0, 7, 3},
  };
  // The same record is constructed again in each case, so the expected fields must come from the
  // constructor whatever the previous case left behind.
  for (const Case& k : cases) {
    found = k.found;
    unlinked.clear();
    typed.clear();
    nodes = 0;
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, float, float, float, float, int32_t, float, uint32_t, uint8_t)>(
        kHazardCloudConstructAt, self, 10.0f, 20.0f, 30.0f, 6.0f, 7, 0.5f, owner, k.attach);
    EXPECT_EQ(r, self);
    EXPECT_EQ(nodes, 1);
    // Only the others of an unattached cloud have their type asked.
    std::vector<uint32_t> others;
    // The types must be asked in the order the search returned the objects, as the two lists are
    // compared entry by entry.
    for (uint32_t o : k.found)
      if (o != self && k.attach == 0) others.push_back(o);
    EXPECT_EQ(typed, others);
    EXPECT_EQ(cloud().lifetime, k.lifetime);
    EXPECT_EQ(unlinked.size(), k.unlinks);
    EXPECT_EQ(cloud().base.vtable, 0x1B7E4Cu);
    EXPECT_EQ(cloud().lifetimeBase, 6.0f);
    EXPECT_EQ(cloud().endSize, 4.0f);  // 8 * 0.5
    // A constructed cloud starts on the inline ring: 100 slots at +200.
    EXPECT_EQ(cloud().capacity, 100);
    EXPECT_EQ(cloud().ring, self + 200);
    EXPECT_EQ(cloud().active, 1);
    EXPECT_EQ(cloud().driftX, 40);
    // 0x2345 is the low half of the fallback random value 0x12345: 9029 modulo 300 gives 29.
    EXPECT_EQ(cloud().driftTimer, float(0x2345 % 300));
  }
}

// The drift is the direction of the angle times the drift speed, added to the velocity of the
// live particles of one group of four, the one the random draw names.
TEST_F(HazardCloudTest, ADriftPushesOneGroupOfTheLiveParticles) {
  // Both direction routines must get the same angle, so each appends to one list and the list is
  // compared whole.
  std::vector<int32_t> angles;
  Fake<Cdecl, double(int32_t)>(0x3748B, [&](int32_t a) {
    angles.push_back(a);
    return 0.6;
  });
  Fake<Cdecl, double(int32_t)>(0x37520, [&](int32_t a) {
    angles.push_back(a);
    return 0.8;
  });
  // The direction (0.6, 0.8) already has length 1, and times the speed of 40 it gives the drift
  // (24, 32).
  Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t) { return 1.0; });  // already of unit length
  SmallRing(11, 5);  // particles 5 to 10 live
  // Dead slots get velocities too, up to slot 11 at head. Slot 2 belongs to the chosen group but
  // is not live, so a push that ignored the tail would change it.
  for (uint32_t i = 0; i < 12; ++i) {
    HazardParticle& p = memory::Ref<HazardParticle>(cloud().ring + 10 * i);
    p.vx = int16_t(100 + i), p.vy = int16_t(-100 - int(i));
  }
  // The low two bits of the value pick the group, here 2.
  randoms = {0x12346};  // group 2: particles 6 and 10
  Call<Thiscall, void(uint32_t, int16_t)>(0x3B148, self, int16_t(0x1234));
  EXPECT_EQ(angles, (std::vector<int32_t>{0x1234, 0x1234}));
  EXPECT_EQ(cloud().driftX, 24);
  EXPECT_EQ(cloud().driftY, 32);
  for (uint32_t i = 0; i < 12; ++i) {
    const HazardParticle& p = memory::Ref<HazardParticle>(cloud().ring + 10 * i);
    // Groups go by slot number, not by distance from the tail: 6 and 10 both leave 2 on division
    // by 4.
    const bool pushed = i == 6 || i == 10;
    EXPECT_EQ(p.vx, int16_t(100 + i + (pushed ? 24 : 0))) << i;
    EXPECT_EQ(p.vy, int16_t(-100 - int(i) + (pushed ? 32 : 0))) << i;
  }
}

// The intensity follows the lifetime: it climbs by 0.25 or falls by 0.5 a step and is held within
// 0 to 1, as 0.875 + 0.25 and 0.25 - 0.5 show. When the lifetime reaches or already stands at 0,
// it is left as it is.
TEST_F(HazardCloudTest, UpdateCountsTheLifetimeDownAndRetiresWhenSpentAndEmpty) {
  PlantF32(0x1B479C, 0.25f);  // ramp up
  PlantF32(0x1B7F24, 0.5f);   // ramp down
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [](uint32_t, int32_t radius) {
    EXPECT_EQ(radius, 720);
    return true;
  });
  int* unlinks = CountCalls(0x50E28);
  int* retires = CountCalls(0x5AA98);
  // No random values are queued, so the fallback lets no particle be emitted and the ring stays
  // empty, as the retirement cases need.
  SmallRing(0, 0);
  cloud().driftFrozen = 1;
  // Set once before the loop, so it is the first case that shows the update clearing it. The draw
  // looks at the same flag and queues nothing while it is set.
  cloud().drawSkipped = 1;
  struct Case {
    int32_t lifetime;
    float intensity;
    int32_t left;
    float after;
    int unlinks, retires;
  } cases[] = {
      {200, 0.875f, 199, 1.0f, 0, 0},  // more than 119 left: ramps up, at most 1
      {100, 0.75f, 99, 0.25f, 0, 0},   // ramps down over the last 119
      {100, 0.25f, 99, 0.0f, 0, 0},    // not below 0
      {1, 0.5f, 0, 0.5f, 1, 1},        // reaches 0: node unlinked; ring empty: retired
      {0, 0.5f, 0, 0.5f, 1, 1},
  };
  for (const Case& k : cases) {
    *unlinks = *retires = 0;
    cloud().lifetime = k.lifetime;
    cloud().intensity = k.intensity;
    Call<Thiscall, void(uint32_t)>(0x3B4A9, self);
    EXPECT_EQ(cloud().lifetime, k.left);
    EXPECT_EQ(cloud().intensity, k.after);
    EXPECT_EQ(*unlinks, k.unlinks);
    EXPECT_EQ(*retires, k.retires);
    EXPECT_EQ(cloud().drawSkipped, 0);
  }
}

// One test a step while the lifetime lasts: on a draw that divides by 14 the particle lifetime
// is the base times the factor, its reciprocal is kept, and one particle is emitted (then moved).
TEST_F(HazardCloudTest, UpdateRefreshesTheParticleLifetimeAndEmitsOnOneDrawInFourteen) {
  PlantF32(0x1B7F20, 2.5f);  // lifetime factor
  // These two counters are not reset between the cases; the totals after the loop show that the
  // endless cases neither unlink nor retire.
  int* unlinks = CountCalls(0x50E28);
  int* retires = CountCalls(0x5AA98);
  // Only the low 16 bits count, taken without sign: the whole of 0x1FFFE leaves 2 on division by
  // 14, and the signed -2 would miss as well.
  struct Case {
    int32_t lifetime;
    std::vector<int32_t> randoms;
    size_t drawsLeft;
    bool emits;
  } cases[] = {
      {-1, {0x1FFFE}, 0, true},   // low bits 65534 = 14 x 4681 (-2 with sign)
      {-1, {0x10001}, 0, false},  // low bits 1
      {0, {0x1FFFE}, 1, false},   // spent: no test at all
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lifetime * 10 + int(k.emits));
    ActiveEndlessCloud();
    // The cloud is made inactive because this test sets up none of the smoke, spark and damage
    // fakes that the tests with an active cloud rely on.
    cloud().active = 0;
    cloud().lifetime = k.lifetime;
    cloud().lifetimeBase = 6.0f;
    // 99 and 0.5 are not reciprocals of each other, so finding both unchanged proves that neither
    // was worked out again.
    cloud().particleLifetime = 99.0f;
    cloud().inverseLifetime = 0.5f;
    randoms = k.randoms;
    floatDraws = 0;
    Call<Thiscall, void(uint32_t)>(0x3B4A9, self);
    // For the spent cloud the queued value must still be there, although it would have passed the
    // test.
    EXPECT_EQ(randoms.size(), k.drawsLeft);
    if (!k.emits) {
      EXPECT_EQ(cloud().particleLifetime, 99.0f);
      EXPECT_EQ(cloud().inverseLifetime, 0.5f);
      EXPECT_EQ(cloud().head, 7);
      EXPECT_EQ(floatDraws, 0);
      continue;
    }
    EXPECT_EQ(cloud().particleLifetime, 15.0f);  // 6 x 2.5
    // Divided in double precision and then rounded to float, as the exact comparison requires.
    EXPECT_EQ(cloud().inverseLifetime, float(1.0 / 15.0));
    EXPECT_EQ(cloud().head, 8);
    EXPECT_EQ(cloud().tail, 7);  // age 11 is below 15: the particle lives on
    const HazardParticle& p = cloud().inlineRing[7];
    // Emitted at (0.5, 0.5, |-0.75|) x 1.5 x 4, velocities (0.75 - 0.5) x 40 and (0.25 - 0.5) x 40, then moved once.
    EXPECT_EQ(p.x, 3 + 10);
    EXPECT_EQ(p.y, 3 - 10);
    // 0.75 x 1.5 x 4 is 4.5, stored as 4. The 7 comes from the move in the same update, so a new
    // particle has already aged once when the update returns.
    EXPECT_EQ(p.age, 4 + 7);
    EXPECT_EQ(p.vx, 10);
    EXPECT_EQ(p.vy, -10);
  }
  EXPECT_EQ(*unlinks, 1);  // the spent cloud's node
  EXPECT_EQ(*retires, 1);  // and, its ring empty, it retires
}

// One call of the particle routine. Position and velocity are copied during the call, because the
// fake receives pointers whose memory the caller may use again for the next particle.
struct HazardEmission {
  uint32_t def;
  Vec3f position, velocity;
  float preAge;
};

// Random values whose low 16 bits, taken without sign, do or do not divide by the test's modulus.
constexpr int32_t kNoHit = 0x10001;            // low bits 1: no test passes
constexpr int32_t kOneIn33 = 0x7FFFFFE1;       // low bits 65505 = 33 * 1985 (-31 with sign)
constexpr int32_t kOneIn10 = 0x1234FFFA;       // low bits 65530 = 10 * 6553 (-6 with sign)
// Small enough that reading it with or without sign gives the same result, while the two values
// above pass only when read without sign.
constexpr int32_t kOneIn33Small = 33;

// Covers an active cloud near a view point. The heat is settled first, the node is then sized from
// the new heat, and smoke and sparks follow.
TEST_F(HazardCloudTest, UpdateCoolsTheHeatSizesTheNodeAndEmitsSmokeAndSparks) {
  PlantF32(0x1B49C8, 1.0f);   // heat floor
  PlantF32(0x1B4944, 4.0f);   // heat fall, spark count factor
  PlantF32(0x1B4FF4, 5.0f);   // heat jump
  PlantF32(0x1B7F1C, 2.0f);   // grid radius: heat factor
  PlantF32(0x1B7F18, 6.0f);   // grid radius: base
  PlantF32(0x1B4B34, 3.0f);   // smoke count factor
  PlantF32(0x1B7F14, 0.25f);  // spread
  PlantF32(0x1B4FD4, 8.0f);   // smoke speed
  PlantF32(0x1B4994, 16.0f);  // spark lift
  PlantF32(0x1B4FB4, 0.5f);   // lowest spark rise
  PlantF32(0x1B4A0C, 3.0f);   // spark side scale
  // 5 is no multiple of 12, so the damage pass and its search stay out of this test.
  memory::Store32(0x2AFD58, 5);  // no damage tick
  std::vector<HazardEmission> emitted;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
      0x60571, [&](uint32_t def, uint32_t position, uint32_t velocity, float preAge) {
        emitted.push_back({def, memory::Ref<Vec3f>(position), memory::Ref<Vec3f>(velocity), preAge});
      });
  std::vector<Vec3f> normalised;
  // This fake does normalise, since the spark velocities depend on it, and it records the vector
  // as it was before.
  Fake<Cdecl, double(uint32_t)>(0x112FF, [&](uint32_t v) {
    Vec3f& u = memory::Ref<Vec3f>(v);
    normalised.push_back(u);
    const double length = std::sqrt(double(u.x) * u.x + double(u.y) * u.y + double(u.z) * u.z);
    u = {float(u.x / length), float(u.y / length), float(u.z / length)};
    return length;
  });
  // Spread points and velocities are drawn in turn.
  points = {{0.5f, -0.25f, 0.75f}, {0.25f, 0.5f, -0.125f}};
  // The jump draw is made only if the heat stood at the floor before the step. Heat 3 falls to the
  // floor in this step and so queues two values, not three.
  struct Case {
    float heat;
    std::vector<int32_t> randoms;  // emission test (mod 14), heat jump (mod 10, at the floor), sparks (mod 33)
    float heatAfter, radius;
    bool sparks;
  } cases[] = {
      {6.0f, {kNoHit, kOneIn33}, 2.0f, 5.0f, true},              // falls by 4: (2 * 2 + 6) * 0.5
      {3.0f, {kNoHit, kNoHit}, 1.0f, 4.0f, false},               // not below the floor
      {1.0f, {kNoHit, kOneIn10, kNoHit}, 6.0f, 9.0f, false},     // at the floor: jumps by 5
      {1.0f, {kNoHit, kNoHit, kOneIn33Small}, 1.0f, 4.0f, true}, // at the floor, no jump
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.heat);
    ActiveEndlessCloud();
    // The set-up helper does not touch emission or heat, so they are given here for each case.
    cloud().emission = 1.5f;
    cloud().heat = k.heat;
    randoms = k.randoms;
    emitted.clear();
    normalised.clear();
    // Both sequences start afresh, so that the first point is a spread point and the first spark
    // gets the factor 0.75.
    pointDraws = floatDraws = 0;
    Call<Thiscall, void(uint32_t)>(0x3B4A9, self);
    EXPECT_TRUE(randoms.empty());
    EXPECT_EQ(cloud().heat, k.heatAfter);
    // The node holds the radius twice, each time followed by its reciprocal.
    EXPECT_EQ(GridFloat(168), k.radius);
    EXPECT_EQ(GridFloat(176), k.radius);
    EXPECT_EQ(GridFloat(172), float(1.0 / k.radius));
    EXPECT_EQ(GridFloat(180), float(1.0 / k.radius));
    // trunc(0.5 * 1.5 * 3) = 2 smoke particles, then trunc(0.5 * 4) = 2 sparks on a hit.
    ASSERT_EQ(emitted.size(), k.sparks ? 4u : 2u);
    for (size_t i = 0; i < 2; ++i) {
      const HazardEmission& e = emitted[i];
      EXPECT_EQ(e.def, 0x2AFE10u);
      // (100, 200, 300) + (0.5, -0.25, 0.75) * 3 * 0.5 * 0.25
      EXPECT_EQ(e.position.x, 100.1875f);
      EXPECT_EQ(e.position.y, 199.90625f);
      EXPECT_EQ(e.position.z, 300.28125f);
      // (0.25, 0.5, -0.125) * 8, z made positive
      EXPECT_EQ(e.velocity.x, 2.0f);
      EXPECT_EQ(e.velocity.y, 4.0f);
      EXPECT_EQ(e.velocity.z, 1.0f);
      EXPECT_EQ(e.preAge, 0.0f);
    }
    if (!k.sparks) continue;
    // Stops the test before the lists are indexed if the number of normalised vectors is wrong;
    // one is expected per spark.
    ASSERT_EQ(normalised.size(), 2u);
    const double scales[2] = {0.75 * 4.0, 0.25 * 4.0};  // random float times the radius constant
    for (size_t i = 0; i < 2; ++i) {
      const HazardEmission& e = emitted[2 + i];
      EXPECT_EQ(e.def, 0x2AFEC0u);
      EXPECT_EQ(e.position.x, 100.1875f);
      EXPECT_EQ(e.position.y, 199.90625f);
      // A spark starts from the same spread as the smoke: 300 + 0.28125, then raised by 16.
      EXPECT_EQ(e.position.z, 316.28125f);  // lifted by 16
      // (0.25, 0.5, -0.125): z raised to 0.5, x and y times 3, then normalised (length 1.75)
      EXPECT_EQ(normalised[i].x, 0.75f);
      EXPECT_EQ(normalised[i].y, 1.5f);
      EXPECT_EQ(normalised[i].z, 0.5f);
      // Compared with a tolerance, since the division by 1.75 rounds; the numbers above are exact
      // in binary.
      EXPECT_FLOAT_EQ(e.velocity.x, float(0.75 / 1.75 * scales[i]));
      EXPECT_FLOAT_EQ(e.velocity.y, float(1.5 / 1.75 * scales[i]));
      EXPECT_FLOAT_EQ(e.velocity.z, float(0.5 / 1.75 * scales[i]));
      EXPECT_EQ(e.preAge, 0.0f);
    }
  }
}

// The arguments of one damage call in the order passed. The last four are expected to be 0.
struct HazardDamage {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t kind, a, b, c, d;
};

// The pass runs when the tick divides by 12. It boxes the cloud's surroundings, pushes the hero
// and damages what the side bits or the owner select.
TEST_F(HazardCloudTest, EveryTwelfthTickDamagesWhatTheBoxHolds) {
  PlantF32(0x1B7F18, 6.0f);
  PlantF32(0x1B4788, 7.0f);   // damage
  PlantF32(0x1B47B0, 2.5f);   // push scale
  const uint32_t table = PositionTable();
  // Builds a candidate with a working position getter. The 1024 bytes leave room for the field at
  // +872 that the hero needs.
  auto object = [&](Vec3f at, uint32_t low, uint32_t high) {
    const uint32_t o = Alloc(1024);
    memory::Ref<core::GameObject>(o).vtable = table;
    memory::Ref<core::GameObject>(o).position = at;
    memory::Ref<core::GameObject>(o).stateMaskLow = low;
    memory::Ref<core::GameObject>(o).stateMaskHigh = high;
    return o;
  };
  // Bit 0x200 of the low mask keeps this object out entirely: despite the side bit 0x8 it is not
  // damaged, and the owner is not asked about it.
  const uint32_t untouchable = object({1, 2, 3}, 0x200, 0x8);
  // Without an owner the high mask decides: 0x8 and 0x10 are hit, 0x2 is not.
  const uint32_t side8 = object({4, 5, 6}, 0, 0x8);
  const uint32_t side10 = object({7, 8, 9}, 0, 0x10);
  const uint32_t side2 = object({10, 11, 12}, 0, 0x2);
  const uint32_t hero = object({104.0f, 196.0f, 302.0f}, 0x100000, 0x2);
  // The hero's player number, 1. It selects the entry of 184 bytes in the player slots below, and
  // it is the number 0x7ED0F is asked about.
  memory::Store32(hero + 872, 1);
  const uint32_t session = Alloc(16);
  constexpr uint32_t kPushAt = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 62);
  constexpr uint32_t kOwnerPicksAt = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 63);
  memory::Store32(session, TableWithSlot(12, kPushAt));
  memory::Store32(core::kPlayerSlots + 184 * 1 + 0x70, session);
  std::vector<std::pair<Vec3f, float>> pushes;
  Fake<Thiscall, void(uint32_t, uint32_t, float)>(kPushAt, [&](uint32_t s, uint32_t direction, float scale) {
    EXPECT_EQ(s, session);
    pushes.push_back({memory::Ref<Vec3f>(direction), scale});
  });
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [](int32_t player) { return player == 1 ? 1u : 0u; });
  std::vector<float> box;
  // The answer includes the cloud itself, which the pass has to skip, and ends with the zero entry
  // that closes the list.
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 128);
        box = {x0, y0, z0, x1, y1, z1};
        const uint32_t found[] = {untouchable, self, side8, hero, side10, side2, 0};
        for (uint32_t i = 0; i < 7; ++i) memory::Store32(out + 4 * i, found[i]);
        return out;
      });
  // Captured by reference and set per case; 0 stands for a cloud without an owner.
  uint32_t owner = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t handle) {
    EXPECT_EQ(handle, self + 1204);
    return owner;
  });
  const uint32_t ownerObject = Alloc(64);
  memory::Store32(ownerObject, TableWithSlot(42, kOwnerPicksAt));
  std::vector<uint32_t> asked;
  // With an owner the choice is the owner's, through slot 42 of its table. It picks just side2,
  // the one kind the side bits would have passed over, so the two rules cannot be mistaken for
  // each other.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kOwnerPicksAt, [&](uint32_t o, uint32_t q) {
    EXPECT_EQ(o, ownerObject);
    asked.push_back(q);
    return q == side2 ? 1u : 0u;
  });
  std::vector<HazardDamage> damage;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float mn, float mx, uint32_t kind, uint32_t p, uint32_t q, uint32_t r,
                   uint32_t s) { damage.push_back({t, a, mn, mx, kind, p, q, r, s}); });
  // 24 and 12 are multiples of 12. 26 is even but leaves 2, so a test on fewer low bits would
  // show.
  struct Case {
    int32_t tick;
    bool owned;
    bool pass;
  } cases[] = {{24, false, true}, {13, false, false}, {26, false, false}, {12, true, true}, {1, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tick);
    ActiveEndlessCloud();
    owner = k.owned ? ownerObject : 0;
    memory::Store32(0x2AFD58, uint32_t(k.tick));
    box.clear();
    pushes.clear();
    asked.clear();
    damage.clear();
    Call<Thiscall, void(uint32_t)>(0x3B4A9, self);
    // On other ticks the search itself must not be made, not merely its result ignored.
    if (!k.pass) {
      EXPECT_TRUE(box.empty());
      EXPECT_TRUE(damage.empty());
      continue;
    }
    // Position +- radius 3 * intensity 0.5.
    EXPECT_EQ(box, (std::vector<float>{98.5f, 198.5f, 298.5f, 101.5f, 201.5f, 301.5f}));
    // The hero's session object is pushed along hero - cloud with the push scale.
    ASSERT_EQ(pushes.size(), 1u);
    // The plain difference of the positions, (104, 196, 302) - (100, 200, 300), not brought to
    // unit length. The push happens with or without an owner.
    EXPECT_EQ(pushes[0].first.x, 4.0f);
    EXPECT_EQ(pushes[0].first.y, -4.0f);
    EXPECT_EQ(pushes[0].first.z, 2.0f);
    EXPECT_EQ(pushes[0].second, 2.5f);
    const std::vector<uint32_t> hit = k.owned ? std::vector<uint32_t>{side2} : std::vector<uint32_t>{side8, side10};
    // The damage is credited to the owner if there is one, otherwise to the cloud.
    const uint32_t attacker = k.owned ? ownerObject : self;
    // The owner is asked in search order about each object found except the untouchable one and
    // the cloud.
    if (k.owned) EXPECT_EQ(asked, (std::vector<uint32_t>{side8, hero, side10, side2}));
    ASSERT_EQ(damage.size(), hit.size());
    for (size_t i = 0; i < hit.size(); ++i) {
      EXPECT_EQ(damage[i].target, hit[i]);
      EXPECT_EQ(damage[i].attacker, attacker);
      // Minimum and maximum are the same, so the amount is fixed at 7.
      EXPECT_EQ(damage[i].minimum, 7.0f);
      EXPECT_EQ(damage[i].maximum, 7.0f);
      EXPECT_EQ(damage[i].kind, 0x806030u);
      EXPECT_EQ(damage[i].a | damage[i].b | damage[i].c | damage[i].d, 0u);
    }
  }
}

// Creates the cloud twice, first with no property present and then with five, to separate the
// defaults from the values read.
TEST_F(HazardCloudTest, LevelCloudTakesItsKeysAndIsEndless) {
  PlantF32(0x1B7F50, 1.5f);
  PlantF32(0x1B478C, 2.25f);
  const uint32_t name = AllocString("cloud"), props = Alloc(16);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [&](uint32_t o, uint32_t n, float x, float y, float z, uint32_t p) {
        EXPECT_EQ(o, self);
        EXPECT_EQ(n, name);
        EXPECT_EQ(p, props);
        // The creation reads its float keys from the list stored here, so without this line the
        // check against props further down would fail.
        memory::Store32(o + 48, p);  // the base keeps its property list
        memory::Ref<Vec3f>(o + 56) = {x, y, z};
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x1C964, [this](uint32_t n, float x, float y, float z, float radius, float value, int16_t r, int16_t g, int16_t b,
                      uint32_t w, uint8_t kind) {
        EXPECT_EQ(n, self + 140);
        EXPECT_EQ(std::vector<float>({x, y, z, radius, value}), std::vector<float>({1.0f, 2.0f, 4.5f, 2.25f, 0.0f}));
        EXPECT_EQ(std::vector<int32_t>({r, g, b, int32_t(w), kind}), std::vector<int32_t>({255, 128, 0, -16, 0}));
        return n;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
    EXPECT_EQ(h, self + 1204);
    return h;
  });
  // A level cloud has no owner, so its handle is pointed at 0.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t target) {
    EXPECT_EQ(h, self + 1204);
    EXPECT_EQ(target, 0u);
  });
  int* unlinks = CountCalls(0x50E28);
  FakeSharedInit();
  // 2500 bytes are 250 particles of 10 bytes each, the large ring. The address returned is just
  // compared later.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [](uint32_t size, uint32_t) {
    EXPECT_EQ(size, 2500u);
    return 0x02000000u;
  });
  std::vector<uint32_t> present;
  // Tells whether a key is present; the values come from the two fakes below.
  auto value = [&](uint32_t key) { return std::find(present.begin(), present.end(), key) != present.end(); };
  // The integer properties are asked of the cloud itself.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [&](uint32_t o, uint32_t key, int32_t) {
    EXPECT_EQ(o, self);
    return value(key) ? 1u : 0u;
  });
  // Of the integer keys, 0x1B7F54 alone reads as 0, which makes the second cloud inactive.
  Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [&](uint32_t o, uint32_t key, int32_t) {
    EXPECT_EQ(o, self);
    return key == 0x1B7F54 ? 0 : 1;
  });
  Fake<Cdecl, double(uint32_t, uint32_t, int32_t)>(0x59908, [&](uint32_t list, uint32_t key, int32_t) {
    EXPECT_EQ(list, props);  // the float keys are read from the cloud's property list
    return key == 0x1B3D88 ? 12.0 : 3.0;
  });
  auto create = [&] {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x3C0ED, self, name, 1.0f, 2.0f,
                                                                                     3.0f, props);
  };
  // With no keys the cloud stays on the inline ring, is active and takes the default radius of 4.
  present = {};
  *unlinks = 0;
  EXPECT_EQ(create(), self);
  EXPECT_EQ(cloud().lifetime, -1);
  EXPECT_EQ(cloud().active, 1);
  EXPECT_EQ(cloud().capacity, 100);
  EXPECT_EQ(cloud().lifetimeBase, 3.0f);
  EXPECT_EQ(cloud().base.word8, 4.0f);
  EXPECT_EQ(*unlinks, 0);

  // Wipes the first cloud, so that nothing the second creation leaves unset can pass by accident.
  std::memset(&cloud(), 0, sizeof(HazardCloudRecord));
  present = {0x1B7F7C, 0x1B7F64, 0x1B3D88, 0x1B7F5C, 0x1B7F54};
  create();
  EXPECT_EQ(cloud().capacity, 250);
  EXPECT_EQ(cloud().ring, 0x02000000u);
  EXPECT_EQ(cloud().driftFrozen, 1);
  EXPECT_EQ(cloud().base.word8, 12.0f);
  EXPECT_EQ(cloud().emission, 3.0f);
  EXPECT_EQ(cloud().active, 0);
  // An inactive cloud takes its node out of the grid straight away, while the active one above
  // kept it.
  EXPECT_EQ(*unlinks, 1);
}

// The arguments of one queued sprite, in the order the routine at 0x606D9 takes them.
struct HazardSprite {
  float x, y, z, depth, size;
  int32_t r, g, b, a;
  uint32_t texture;
  int32_t rotation, mode;
};

TEST_F(HazardCloudTest, DrawQueuesTheCoreAndOneSpritePerLiveParticle) {
  PlantF32(0x1B4994, 1.0f);
  PlantF32(0x1B4FF0, 9.0f);
  PlantF32(0x1B7F4C, 2.0f);
  PlantF32(0x1B5898, 3.0f);
  PlantF32(0x1B7B38, 1.0f / 16.0f);
  PlantF32(0x1B4FD4, 7.0f);
  PlantF32(0x1B7F28, 10.0f);
  PlantF32(0x1B7F2C, 200.0f);
  PlantF32(0x1B7F48, 100.0f);
  PlantF32(0x1B7F44, 20.0f);
  PlantF32(0x1B7F3C, 40.0f);
  PlantF32(0x1B7F34, 60.0f);
  PlantU32(0x2C2FD8, 0xC0DE);
  PlantU32(0x2C2FC4, 0xBEEF);
  // The tick goes into the rotation together with the cloud's address, so a fixed tick makes the
  // spin predictable.
  memory::Store32(0x2AFD58, 5);
  std::vector<HazardSprite> sprites;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                   uint32_t t, int32_t rot, int32_t mode) { sprites.push_back({x, y, z, d, s, r, g, b, a, t, rot, mode}); });
  SmallRing(2, 0);
  cloud().base.position = {100.0f, 200.0f, 300.0f};
  cloud().heat = 1.0f;
  cloud().intensity = 0.5f;
  cloud().endSize = 30.0f;
  // A particle's progress h is its age times this: age 4 gives 0.5. Size, alpha and colours are
  // all blended by h.
  cloud().inverseLifetime = 0.125f;
  cloud().lifetime = 0;  // spent: no core, dimmed colours
  cloud().active = 1;
  cloud().inlineRing[0] = {2, -4, 0, 0, 0};
  cloud().inlineRing[1] = {0, 0, 4, 0, 0};
  Call<Thiscall, void(uint32_t)>(0x3BBC7, self);
  ASSERT_EQ(sprites.size(), 2u);
  // The product wraps as an unsigned number and is then read as signed, so the remainder can be
  // negative.
  const int32_t spin = int32_t(((self + 5) * 179u)) % 65536;
  const HazardSprite& a = sprites[0];  // age 0: h = 0
  EXPECT_EQ(a.x, 100.125f);  // 2 / 16 from the cloud
  EXPECT_EQ(a.y, 199.75f);
  EXPECT_EQ(a.z, 300.0f);
  EXPECT_EQ(a.depth, 7.0f);
  EXPECT_EQ(a.size, 10.0f);
  EXPECT_EQ(a.a, 200);
  EXPECT_EQ(a.r, 50);  // 0.5 * 100
  EXPECT_EQ(a.g, 50);
  EXPECT_EQ(a.b, 50);
  EXPECT_EQ(a.texture, 0xBEEFu);
  EXPECT_EQ(a.rotation, spin);
  EXPECT_EQ(a.mode, 1);
  const HazardSprite& b = sprites[1];  // age 4: h = 0.5, odd index
  // The age also serves as the height: 4 / 16 = 0.25 above the cloud.
  EXPECT_EQ(b.z, 300.25f);
  // Halfway from the start size of 10 to the end size of 30.
  EXPECT_EQ(b.size, 20.0f);
  // 200 x (1 - 0.5), so a particle is fully faded at the end of its life.
  EXPECT_EQ(b.a, 100);
  EXPECT_EQ(b.r, 45);  // 0.5 * (100 - 20 * 0.5)
  EXPECT_EQ(b.g, 40);
  EXPECT_EQ(b.b, 35);
  // Odd slots turn the opposite way from even ones.
  EXPECT_EQ(b.rotation, -spin);

  sprites.clear();
  cloud().lifetime = 10;
  // Head now equals tail, so the one sprite left is the core, drawn because the lifetime is no
  // longer 0.
  cloud().head = 0;
  Call<Thiscall, void(uint32_t)>(0x3BBC7, self);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].z, 301.0f);
  EXPECT_EQ(sprites[0].depth, 9.0f);
  EXPECT_EQ(sprites[0].size, 2.5f);  // (1 * 2 + 3) * 0.5
  EXPECT_EQ(sprites[0].r, 185);
  EXPECT_EQ(sprites[0].a, 110);
  EXPECT_EQ(sprites[0].texture, 0xC0DEu);
  EXPECT_EQ(sprites[0].mode, 6);
  sprites.clear();
  // The lifetime still calls for a core, so an empty list is due to the flag alone.
  cloud().drawSkipped = 1;
  Call<Thiscall, void(uint32_t)>(0x3BBC7, self);
  EXPECT_TRUE(sprites.empty());
}

// Each fake adds a line to one list, so the order of the steps is checked as well as their
// presence.
TEST_F(HazardCloudTest, TheDestructorFreesALargeRingThenReleasesUnlinksAndDestroysTheBase) {
  std::vector<std::string> steps;
  // Names an address by its distance from the cloud, since the address itself depends on the
  // allocation.
  auto at = [this](uint32_t a) { return a == self ? std::string("self") : "+" + std::to_string(a - self); };
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t a) {
    EXPECT_EQ(memory::Load32(self), 0x1B7E4Cu);  // the table goes back first
    steps.push_back("free " + std::to_string(a));
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t a) {
    steps.push_back("release " + at(a));
    return 0u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t a) {
    steps.push_back("unlink " + at(a));
    return a;
  });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t a) { steps.push_back("base " + at(a)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t a) { steps.push_back("delete " + at(a)); });
  for (uint8_t large : {1, 0}) {
    for (uint32_t flags : {0u, 1u}) {
      steps.clear();
      // Some other table value, so that finding the cloud's own table during the free shows it was
      // put back before the ring went.
      memory::Store32(self, 0x1234);
      cloud().large = large;
      // The ring is set in both rounds. With large at 0 it must not be freed, as the ring is then
      // expected to be part of the record.
      cloud().ring = 0x3300;
      // The extra brackets keep the commas in the template arguments from splitting the macro's
      // arguments.
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x3C0D1, self, flags)), self);
      std::vector<std::string> expected;
      if (large) expected.push_back("free 13056");
      for (const char* s : {"release +1204", "unlink +140", "base self"}) expected.push_back(s);
      // Bit 0 of the flags decides whether the memory goes too, and that comes last, after the
      // base is done with the record.
      if (flags & 1) expected.push_back("delete self");
      EXPECT_EQ(steps, expected) << int(large) << " " << flags;
      EXPECT_EQ(memory::Load32(self), 0x1B7E4Cu);
    }
  }
  steps.clear();
  cloud().large = 0;
  // The plain destructor takes the same steps but does not delete the memory.
  Call<Thiscall, void(uint32_t)>(0x3B373, self);
  EXPECT_EQ(steps, (std::vector<std::string>{"release +1204", "unlink +140", "base self"}));
  // After all these calls the stack pointer is back at the top, so each call removed what was
  // pushed for it.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace mainloop
