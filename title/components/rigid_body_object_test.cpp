/*
 * Tests rigid bodies by building them through their entry addresses, stepping or drawing them, and
 * reading back the record and the calls that were made. The fixture replaces the physics and
 * matrix routines with simple models that keep every rotation at the identity, and the level with
 * values the tests set, so expected results can be worked out by hand. Construction draws its
 * random numbers from a queue that must be filled beforehand. Tests that need other behaviour
 * install their own fake over the fixture's after set-up, and those that study motion write the
 * momentum just before a step.
 */
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/test_pack_model.h"
#include "title/core/progress.h"
#include "title/libs/entries.h"
#include "title/script/hero_distance_command.h"
#include "title/state/frame.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using pack_testing::PackModelFixture;
using pack_testing::PackTestEntry;

// The rigid-body routines of the math code, with the contracts their owner gives: the
// rotation stays the identity, so body and world axes agree.
class RigidBodyTest : public PackModelFixture {
 protected:
  void SetUp() override {
    PackModelFixture::SetUp();
    // The box factor 1/12 is planted before any body is built, because the faked set-up below
    // reads it each time it runs.
    PlantF32(physics::kBoxInertiaFactor.kAddress, 1.0f / 12.0f);
    Fake<Cdecl, void(uint32_t, float, float, float, float, float)>(
        0x171CF, [this](uint32_t body, float m, float a, float dx, float dy, float dz) {
          ++inits;
          // Clears the whole body, as the code under test must expect: position, momentum and spin
          // written before the set-up would be lost.
          memory::FillGuest(body, 0, sizeof(physics::RigidBody));
          physics::RigidBody& b = memory::Ref<physics::RigidBody>(body);
          b.inverseMass = 1.0f / m;
          // Inverse inertia of a solid box: each axis uses the two sides across it, so x depends
          // on dy and dz. A side pair of length zero would divide by zero, so bounds must not be
          // flat on two axes.
          const float k = physics::kBoxInertiaFactor();
          b.inverseInertia[0] = k / (m * a * (dy * dy + dz * dz));
          b.inverseInertia[1] = k / (m * a * (dx * dx + dz * dz));
          b.inverseInertia[2] = k / (m * a * (dx * dx + dy * dy));
          Identity(b);
        });
    Fake<Cdecl, void(uint32_t)>(0x170DF, [](uint32_t body) { Identity(memory::Ref<physics::RigidBody>(body)); });
    // Adds force and torque times the step to the two momenta and leaves the position alone. Any
    // movement a test sees therefore comes from the step's own code.
    Fake<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(0x16F7B, [this](uint32_t body, Vec3f f, Vec3f t, float h) {
      ++integrations;
      physics::RigidBody& b = memory::Ref<physics::RigidBody>(body);
      b.momentum = {b.momentum.x + h * f.x, b.momentum.y + h * f.y, b.momentum.z + h * f.z};
      b.angularMomentum = {b.angularMomentum.x + h * t.x, b.angularMomentum.y + h * t.y, b.angularMomentum.z + h * t.z};
    });
    // The speed of a body point is taken as inverse mass times momentum, without the part that
    // spin would add, so all corners move alike.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x16C5D, [](uint32_t body, uint32_t, uint32_t out) {
      const physics::RigidBody& b = memory::Ref<physics::RigidBody>(body);
      memory::Ref<Vec3f>(out) = {b.inverseMass * b.momentum.x, b.inverseMass * b.momentum.y,
                                 b.inverseMass * b.momentum.z};
    });
    // Only the normal's z and the bounce factor are kept, which is enough to tell a floor contact.
    // The momentum is not changed, so one corner's impulse does not stop the next from giving its
    // own.
    Fake<Cdecl, void(uint32_t, Vec3f, Vec3f, float)>(0x16D03, [this](uint32_t, Vec3f, Vec3f n, float k) {
      impulses.push_back({n.z, k});
    });
    // Records the upward push and also adds it to the running sum, since the caller goes on to use
    // that sum.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x17115, [this](uint32_t, uint32_t, uint32_t force, uint32_t sum, uint32_t) {
          pushes.push_back(memory::Ref<Vec3f>(force).z);
          memory::Ref<Vec3f>(sum).z += memory::Ref<Vec3f>(force).z;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x388D8, [](uint32_t out, uint32_t, uint32_t v) {
      memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(v);
      return out;
    });
    // The identity quaternion, whatever the matrix; it fits the identity rotation used throughout.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x3794F, [](uint32_t out, uint32_t) {
      memory::Ref<math::Quaternion>(out) = {0.0f, 0.0f, 0.0f, 1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t)>(0x373DD, [](uint32_t) {});
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [](uint32_t out) {
      memory::FillGuest(out, 0, 48);
      for (int i = 0; i < 3; ++i) memory::Ref<math::Matrix43>(out).m[i][i] = 1.0f;
      return out;
    });
    // Notes the angle, so a test can see which turn was asked for, but answers the identity to
    // keep the axes aligned.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
        0x3762E, [this](uint32_t out, float, float, float, int32_t angle, float) {
          headings.push_back(angle);
          return Call<Cdecl, uint32_t(uint32_t)>(0x36D00, out);
        });
    // The product is simply the first operand. With an identity second operand that is also the
    // true result.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [](uint32_t out, uint32_t a, uint32_t) {
      memory::Ref<math::Matrix43>(out) = memory::Ref<math::Matrix43>(a);
      return out;
    });
    // Adds the translation row and nothing else. A frame whose translation was not cleared would
    // therefore show up as a shifted position.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [](uint32_t out, uint32_t m, uint32_t v) {
      const math::Matrix43& f = memory::Ref<math::Matrix43>(m);
      const Vec3f p = memory::Ref<Vec3f>(v);
      memory::Ref<Vec3f>(out) = {p.x + f.m[3][0], p.y + f.m[3][1], p.z + f.m[3][2]};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [](uint32_t m, float) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36E94, [](uint32_t m, float, float, float) { return m; });

    // The level: a flat floor, no walls, a probe that hits when told to.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t, float, float, float, float) {
      return floor;
    });
    // A free fraction of 1 means that no wall is met and the step goes its full length.
    Fake<Cdecl, float(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x79795, [](uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t) {
          return 1.0f;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t)>(
        0x77BA4, [this](uint32_t, float, float, float, float, uint32_t) { return probeHits ? 1u : 0u; });
    // Only part 0 has corners, and the default mask of 1 makes part 0 the last visible one. Bodies
    // with another mask get no corner contacts.
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(kModelPartCornersAt, [this](uint32_t, int32_t part) {
      return part == 0 ? corners : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t, float) {
      sounds.push_back(sound);
      return 0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t)>(
        0x3FDEC, [this](uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t) { ++trails; });
    Fake<Cdecl, void(uint32_t, float)>(kEmitBlastAt, [](uint32_t, float) {});
    // sprintf with one integer argument.
    InstallRaw(libs::kSprintfAddress, [](X86Context& cx) {
      const uint32_t out = memory::Load32(cx.esp + 4);
      const std::string format = memory::ReadGuestCString(memory::Load32(cx.esp + 8), 64);
      char text[64];
      std::snprintf(text, sizeof(text), format.c_str(), int(memory::Load32(cx.esp + 12)));
      memory::WriteGuestCString(out, text, 64);
      cx.eax = uint32_t(std::string(text).size());
      cx.esp += 4;
    });
    // Room for eight corners of three 16-bit numbers each.
    corners = Alloc(48);
  }

  static void Identity(physics::RigidBody& b) {
    b.rotation = {};
    for (int i = 0; i < 3; ++i) b.rotation.m[i][i] = 1.0f;
  }
  static RigidBodyObject& Rigid(uint32_t self) { return memory::Ref<RigidBodyObject>(self); }

  // A body from items, with its mask and spawn flags.
  uint32_t MakeBody(uint32_t flags, uint32_t lo = 1, uint32_t hi = 0) {
    // The arguments in order: storage, x, y, z, the two items, the mask in two halves, the spawn
    // flags, a word the constructor ignores, and the scale. The body starts at height 5 with scale
    // 1.
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, float)>(0xF5A9C, Alloc(sizeof(RigidBodyObject)), 0.0f, 0.0f, 5.0f,
                                                     Alloc(16), Alloc(16), lo, hi, flags, 0u, 1.0f);
  }
  // The same body built from names, for tests that check what happens to the pack name; a body
  // from items has an empty one.
  uint32_t MakeNamedBody(uint32_t flags) {
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, uint32_t, float)>(0xF59FB, Alloc(sizeof(RigidBodyObject)), 0.0f, 0.0f,
                                                               5.0f, AllocString("rocks"), AllocString("rock"),
                                                               AllocString("rock2"), 1u, 0u, flags, 0u, 1.0f);
  }
  void SetCorners(int16_t z) {
    // Bits 0 and 1 of k choose the signs of x and y, so the four places occur twice. All eight
    // share one height and therefore meet a flat floor at the same depth.
    for (uint32_t k = 0; k < 8; ++k) {
      memory::Store16(corners + 6 * k, uint16_t(k & 1 ? 1 : -1));
      memory::Store16(corners + 6 * k + 2, uint16_t(k & 2 ? 1 : -1));
      memory::Store16(corners + 6 * k + 4, uint16_t(z));
    }
  }
  void Step(uint32_t self) { Call<Thiscall, void(uint32_t)>(kRigidBodyUpdateAt, self); }
  bool Moving(uint32_t self) { return Call<Thiscall, bool(uint32_t)>(kRigidBodyIsMovingAt, self); }

  // Far below any body in these tests, so no corner touches the floor unless a test raises it.
  double floor = -1000.0;
  bool probeHits = false;
  uint32_t corners = 0;
  // Counters and lists grow over the whole test; a test that builds several bodies must clear them
  // or compare with an earlier value.
  int inits = 0, integrations = 0, trails = 0;
  std::vector<int32_t> headings;
  std::vector<std::pair<float, float>> impulses;
  std::vector<float> pushes;
  std::vector<uint32_t> sounds;
};

TEST_F(RigidBodyTest, ConstructionSetsTheBodyUp) {
  // Unequal sides, so that swapped axes would change the inertia. The upper bounds less the lower
  // ones give 4, 6 and 8.
  bounds[0] = -2, bounds[1] = -3, bounds[2] = -4, bounds[3] = 2, bounds[4] = 3, bounds[5] = 4;
  // Taken in order by the spin's x, y and z. They have to be queued before the body is built.
  nextFloats = {0.0, 0.5, 1.0};
  const uint32_t self = MakeBody(0, 0x10, 0);
  const RigidBodyObject& o = Rigid(self);
  EXPECT_EQ(sizeof(RigidBodyObject), 568u);
  EXPECT_EQ(o.restBudget, 240);
  EXPECT_EQ(o.bounceFactor, kBounce());
  // The mask 0x10 has bit 4 as its highest.
  EXPECT_EQ(o.lastVisiblePart, 4);
  EXPECT_EQ(o.body.inverseMass, 1.0f);
  // A box of 4 x 6 x 8: inverse inertia k / (dy² + dz²) and so on.
  EXPECT_FLOAT_EQ(o.body.inverseInertia[0], (1.0f / 12.0f) / 100.0f);
  // The z axis uses the sides 4 and 6: 16 + 36 = 52.
  EXPECT_FLOAT_EQ(o.body.inverseInertia[2], (1.0f / 12.0f) / 52.0f);
  EXPECT_EQ(o.body.position.z, Obj(self).position.z);
  // Three fractions 0, 0.5, 1 give spins -s, 0, s.
  EXPECT_EQ(o.body.angularMomentum.x, -kSpinScaleA());
  EXPECT_EQ(o.body.angularMomentum.y, 0.0f);
  EXPECT_EQ(o.body.angularMomentum.z, kSpinScaleA());
  EXPECT_EQ(Obj(self).stateMaskLow & kPackMortalState, kPackMortalState);
  EXPECT_EQ(Obj(self).stateMaskHigh & 0x20u, 0x20u);
  // The bit that only the full form with a heading sets.
  EXPECT_EQ(Obj(self).stateMaskLow & 0x2000000u, 0u);
  // The callee must have popped all of its arguments, or the guest stack would drift with each
  // body built.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(RigidBodyTest, SpawnFlagsOfTheBody) {
  struct Case {
    uint32_t flags;
    Vec3f spin;
    bool turns;
    float bounce;
  };
  // One flag per case: a fixed spin about z, no inertia, the other bounce factor, and the second
  // spin scale.
  const Case cases[] = {
      {0x80000, {0.0f, 0.0f, kSpinZ()}, true, kBounce()},
      {0x800, {0.0f, 0.0f, 0.0f}, false, kBounce()},
      {0x400, {0.0f, 0.0f, 0.0f}, true, kImpactSpeed()},
      {0x10, {-kSpinScaleB(), 0.0f, 0.0f}, true, kBounce()},
  };
  for (const Case& k : cases) {
    // Flag 0x10 first draws the pack's drift (two fractions) and rise (one).
    nextFloats = {0.0, 0.5, 0.5, 0.5, 0.5};
    // Those three numbers go in front of the queue so that the spin still starts with 0 and x
    // comes out at -kSpinScaleB().
    if (k.flags & 0x10) nextFloats.insert(nextFloats.begin(), {0.5, 0.5, 0.5});
    const uint32_t self = MakeBody(k.flags);
    const RigidBodyObject& o = Rigid(self);
    // For 0x800 and 0x400 the spin follows the default random rule, so the zeros in the table are
    // placeholders and are not compared.
    if (k.flags != 0x800 && k.flags != 0x400) {
      EXPECT_EQ(o.body.angularMomentum.x, k.spin.x) << std::hex << k.flags;
      EXPECT_EQ(o.body.angularMomentum.z, k.spin.z) << std::hex << k.flags;
    }
    // Flag 0x800 must leave the inverse inertia at zero; with any of the other flags it stays
    // above zero.
    EXPECT_EQ(o.body.inverseInertia[0] != 0.0f, k.turns) << std::hex << k.flags;
    EXPECT_EQ(o.bounceFactor, k.bounce);
  }
}

TEST_F(RigidBodyTest, IsMovingAtTheThresholds) {
  const uint32_t self = MakeBody(0);
  // The constants limit the squared lengths, so their roots are the limits on the lengths. One per
  // cent either way gives squares of about 1.02 and 0.98 times the limit, clear of rounding.
  const float lin = std::sqrt(kRestLinear()), ang = std::sqrt(kRestAngular());
  struct Case {
    float linear, angular;
    bool moving;
  } cases[] = {{0.0f, 0.0f, false}, {lin * 1.01f, 0.0f, true}, {0.0f, ang * 1.01f, true},
               {lin * 0.99f, ang * 0.99f, false}};
  for (const Case& k : cases) {
    // The two momenta lie along different axes, so the test does not depend on a single component
    // being read.
    Rigid(self).body.momentum = {k.linear, 0.0f, 0.0f};
    Rigid(self).body.angularMomentum = {0.0f, k.angular, 0.0f};
    EXPECT_EQ(Moving(self), k.moving) << k.linear << " " << k.angular;
  }
}

TEST_F(RigidBodyTest, PresetsAndPoses) {
  const uint32_t preset = Alloc(sizeof(RigidBodyObject));
  Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(0xF6C82, preset, 1.0f, 2.0f, 3.0f, -1);
  // The preset takes a signed 32-bit mask; -1 must fill the high half as well, where widening
  // without sign would leave it zero.
  EXPECT_EQ(PartMask(preset), ~0ull);
  EXPECT_EQ(Obj(preset).vtable, kPresetRigidBodyVtable);
  EXPECT_EQ(Pack(preset).modelFlags & kPackTimed, kPackTimed);  // 0x8000 of 0x810A
  EXPECT_EQ(Rigid(preset).scale, kPresetScale());
  const uint32_t presetB = Alloc(sizeof(RigidBodyObject));
  Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(0xF6CCD, presetB, 1.0f, 2.0f, 3.0f, 6);
  // A positive mask leaves the high half at zero.
  EXPECT_EQ(PartMask(presetB), 6u);
  EXPECT_EQ(Obj(presetB).vtable, kPresetRigidBodyBVtable);

  // The frame form keeps the given axes and drops the translation.
  const uint32_t frame = Alloc(48);
  // Every element is different: row 2, column 2 is 23, and the translation row starts at 31, so
  // the zeros expected below can't come from the source frame.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) memory::Ref<math::Matrix43>(frame).m[i][j] = float(10 * i + j + 1);
  const uint32_t re = Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t,
                                              uint32_t, uint32_t, float)>(0xF5CF6, Alloc(sizeof(RigidBodyObject)),
                                                                          0.0f, 0.0f, 0.0f, frame, Alloc(16),
                                                                          Alloc(16), 1u, 0u, 0u, 1.0f);
  EXPECT_EQ(Pack(re).frame.m[0][0], 1.0f);
  EXPECT_EQ(Pack(re).frame.m[2][2], 23.0f);
  EXPECT_EQ(Pack(re).frame.m[3][0], 0.0f);
  EXPECT_EQ(Pack(re).frame.m[3][2], 0.0f);

  // The full form turns by the heading and marks its state.
  const uint32_t full = Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t, uint32_t,
                                                uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
      0xF5821, Alloc(sizeof(RigidBodyObject)), 0.0f, 0.0f, 0.0f, 0x1000, Alloc(16), 0u, AllocString("p"),
      AllocString("m"), AllocString("s"), 1u, 0u, 0u, 0u, 1.0f);
  // The heading 0x1000 plus the fixed 0x4000.
  EXPECT_EQ(headings.back(), 0x5000);
  EXPECT_EQ(Obj(full).stateMaskLow & 0x2000000u, 0x2000000u);
  EXPECT_EQ(c.esp, kStackTop);
}

// The first-contact sound plays once, and only on a tick that is a multiple of 8.
TEST_F(RigidBodyTest, FirstContactOnlyOnEighthTicks) {
  probeHits = true;
  const uint32_t self = MakeBody(0);
  // Keeps the body above the rest limit; otherwise the first step would freeze it before tick 8.
  Rigid(self).body.momentum = {10.0f, 0.0f, 0.0f};
  std::vector<int32_t> heard;
  // The range takes in both 8 and 16: a sound at 8 alone shows the rule about eighth ticks as well
  // as the rule that it plays once.
  for (int32_t tick = 1; tick <= 17; ++tick) {
    state::GameTick = tick;
    const size_t before = sounds.size();
    Step(self);
    if (sounds.size() > before) heard.push_back(tick);
  }
  EXPECT_EQ(heard, std::vector<int32_t>{8});
  EXPECT_EQ(Rigid(self).touchedLevel, 1);
  EXPECT_EQ(sounds[0], items.at(std::string("common/land1")));
}

// contactSkip swallows the first corner checks that come below the contact height.
TEST_F(RigidBodyTest, CornerContactsSkipBounceAndPush) {
  floor = 0.0;
  // All corners lie ten units below the body's centre, and so below the floor once the body is put
  // at height 0.
  SetCorners(-10);
  struct Case {
    int32_t skip;
    float momentumZ;
    size_t checks, impulses;
  } cases[] = {{3, -1.0f, 5, 5}, {0, -1.0f, 8, 8}, {0, 5.0f, 8, 0}};
  for (const Case& k : cases) {
    impulses.clear();
    pushes.clear();
    const uint32_t self = MakeBody(0);
    RigidBodyObject& o = Rigid(self);
    // Construction put the body at height 5. Floor height, position and bounds centre are reset so
    // that a corner's height is just its own z.
    o.floorHeight = 0.0f;
    o.body.position = {0.0f, 0.0f, 0.0f};
    o.pack.boundsCentre = {0.0f, 0.0f, 0.0f};
    o.contactSkip = k.skip;
    o.body.momentum = {0.0f, 0.0f, k.momentumZ};
    Step(self);
    // The skip is used up within the step and does not carry over to the next.
    EXPECT_EQ(o.contactSkip, 0);
    EXPECT_EQ(pushes.size(), k.checks) << k.skip;
    EXPECT_EQ(impulses.size(), k.impulses) << k.momentumZ;
    for (float f : pushes) EXPECT_EQ(f, kPushOut());  // ten units deep: the push is capped
    // The floor's normal points straight up, and the factor is the one chosen at construction for
    // a body without flag 0x400.
    for (const auto& i : impulses) EXPECT_EQ(i, std::make_pair(1.0f, kBounce()));
  }
}

// A body still moving freezes when its budget runs out in the 240th step; the copy keeps
// its pose, names and timer.
TEST_F(RigidBodyTest, RestBudgetFreezesIntoAStaticCopy) {
  struct Case {
    bool named, failAlloc;
  } cases[] = {{true, false}, {false, false}, {true, true}};
  for (const Case& k : cases) {
    retired.clear();
    // Must be off while the body is being built, since the previous case may have left it on.
    failAllocations = false;
    const uint32_t self = k.named ? MakeNamedBody(0) : MakeBody(0);
    Rigid(self).pack.lifeTimer = 55;
    int retiredAt = 0;
    for (int step = 1; step <= 300 && !retiredAt; ++step) {
      // Set again before each step, so that the body never comes to rest and only the budget can
      // end it.
      Rigid(self).body.momentum = {10.0f, 0.0f, 0.0f};
      // Allocation fails in the very step that would make the copy. The body must still be
      // retired, just without a successor.
      failAllocations = k.failAlloc && step == 240;
      Step(self);
      if (!retired.empty()) {
        retiredAt = step;
        // There is no copy to inspect, and lastAllocation would belong to something else.
        if (k.failAlloc) continue;
        const uint32_t copy = lastAllocation;
        EXPECT_EQ(Obj(copy).vtable, kPackModelObjectVtable);
        // The copy is static, so it is no longer simulated, but it stays timed and takes the
        // remaining life with it.
        EXPECT_EQ(Pack(copy).modelFlags & (kPackStatic | kPackTimed), kPackStatic | kPackTimed);
        EXPECT_EQ(Pack(copy).lifeTimer, 55);
        EXPECT_EQ(std::string(Pack(copy).packName), k.named ? "rocks" : "");
        // The word at +4 of the render part is its model, which the copy must share with the body.
        EXPECT_EQ(memory::Load32(copy + 312 + 4), memory::Load32(self + 312 + 4));
      }
    }
    EXPECT_EQ(retiredAt, 240);
    EXPECT_EQ(retired, std::vector<uint32_t>{self});
    EXPECT_EQ(Rigid(self).restBudget, 0);
  }
}

// No momentum is written, so the first step already finds the body at rest. The budget has gone
// down by one all the same: the count does not depend on the outcome.
TEST_F(RigidBodyTest, RestingBodyFreezesAtOnce) {
  const uint32_t self = MakeBody(0);
  Step(self);
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
  EXPECT_EQ(Rigid(self).restBudget, 239);
}

// A timed body fades out like a pack model object and is retired only once, even when the
// player stands far above it in the same step.
TEST_F(RigidBodyTest, TimedBodyRetiresOnceAfterItsFade) {
  const uint32_t hero = Alloc(sizeof(core::GameObject));
  // So high above the body that the check against the player applies too; both reasons to retire
  // then arise in the same step.
  Obj(hero).position.z = 1.0e6f;
  state::PlayerCount = 1;
  memory::Store32(script::kActivePlayerList, 0);
  memory::Store32(state::kPlayerSlots + 0x6C, hero);
  const uint32_t self = MakeBody(0);
  Rigid(self).pack.modelFlags |= kPackTimed;
  Rigid(self).pack.lifeTimer = -241;
  // Rules out resting as the reason for the retirement.
  Rigid(self).body.momentum = {10.0f, 0.0f, 0.0f};
  Step(self);
  // Exactly one entry: the same body listed twice would mean that it was retired twice.
  EXPECT_EQ(retired, std::vector<uint32_t>{self});
}

// A harmful body hurts the first candidate in front of it that it really touches, once, and
// becomes an ordinary body with a new spin.
TEST_F(RigidBodyTest, HarmfulHitStrikesOnce) {
  const uint32_t behind = Alloc(128), shy = Alloc(128), victim = Alloc(128), later = Alloc(128);
  // The code asks candidates for their position through their table, so each one needs a table
  // with the slots filled.
  for (uint32_t o : {behind, shy, victim, later}) memory::Store32(o, kPackModelObjectVtable);
  Obj(shy).stateMaskLow = 0x2000;  // needs a contact test, which it fails
  std::vector<uint32_t> masks;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x590FF, [&](uint32_t lo, uint32_t hi) { masks = {lo, hi}; });
  Fake<Cdecl, void()>(0x59128, []() {});
  // The search gives its finds in a fixed order, ended by a zero, and must be told of room for 8.
  // The order decides which candidate is tried first.
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [&](float, float, float, float, float, float, uint32_t out, int32_t capacity) {
        EXPECT_EQ(capacity, 8);
        const uint32_t found[] = {behind, shy, victim, later, 0};
        for (uint32_t i = 0; i < 5; ++i) memory::Store32(out + 4 * i, found[i]);
        return 4u;
      });
  // The candidate's position lies at +56, which is how the fake recognises it. 121 is refused and
  // 120 accepted, so the limit itself still counts as in front.
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x10E966, [&](uint32_t, uint32_t point) {
    return point == behind + 56 ? 121 : 120;
  });
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return Obj(o).StateMask(); });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x5C63C, [](uint32_t, uint32_t, uint32_t, uint32_t) {
    return 1u;
  });
  int bursts = 0;
  Fake<Cdecl, void(uint32_t, float)>(0x2DF41, [&](uint32_t, float scale) {
    EXPECT_EQ(scale, kRandomCentre());
    ++bursts;
  });
  std::vector<uint32_t> hurt, hurtBy;
  // The damage must come with equal lower and upper bounds, so its amount is not random, and with
  // the body itself as the attacker.
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        hurtBy.push_back(attacker);
        EXPECT_EQ(lo, kHitDamage());
        EXPECT_EQ(hi, kHitDamage());
        EXPECT_EQ(kind, 0x4000000u);
        hurt.push_back(target);
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [](uint32_t, uint32_t, uint32_t) { return 0u; });
  // Replaces the fixture's version: any format yields "hit", so the sound's name does not depend
  // on a random number.
  InstallRaw(libs::kSprintfAddress, [](X86Context& cx) {
    memory::WriteGuestCString(memory::Load32(cx.esp + 4), "hit", 8);
    cx.eax = 3;
    cx.esp += 4;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t sound, float, float, float, float) {
    sounds.push_back(sound);
    return 0;
  });
  // Spawn flag 0x100000 makes the base mark the model as harmful; the assertion guards the rest of
  // the test against a change in that mapping.
  const uint32_t self = MakeBody(0x100000);
  ASSERT_TRUE(Pack(self).modelFlags & kPackHarmful);
  Pack(self).planarVelocity[0] = 4.0f;
  // Construction has already run the set-up once, so the later check compares with this value and
  // not with zero.
  const int before = inits;
  Rigid(self).body.momentum = {10.0f, 0.0f, 0.0f};
  Step(self);
  EXPECT_EQ(masks, (std::vector<uint32_t>{0x800200, 0x2C}));
  // Neither the one behind nor the one that fails its contact test is hurt, and the one after the
  // victim is spared because the first hit ends the search.
  EXPECT_EQ(hurt, std::vector<uint32_t>{victim});
  EXPECT_EQ(hurtBy, std::vector<uint32_t>{self});
  EXPECT_EQ(bursts, 1);
  EXPECT_EQ(Pack(self).planarVelocity[0], 4.0f * kHitSlowdown());
  EXPECT_EQ(inits, before + 1);  // the body was set up again
  EXPECT_FALSE(Pack(self).modelFlags & kPackHarmful);
  EXPECT_EQ(sounds, std::vector<uint32_t>{items.at("common/hit")});
  Rigid(self).body.momentum = {10.0f, 0.0f, 0.0f};
  // The same candidates are still there to be found; only the cleared harmful flag keeps the
  // second step from striking.
  Step(self);
  EXPECT_EQ(hurt.size(), 1u);
}

// The step's horizontal motion, inverse mass times momentum, is swept over the floor from the
// body's place with its radius; the body moves by the step length times the free fraction (not at
// all when it already touches the wall), and a wall met turns its momentum: k = the least speed -
// p.n, and when k is above 0 the momentum gains n k times the wall response.
TEST_F(RigidBodyTest, AWallMetStopsTheStepAndTurnsTheMomentum) {
  // Replaces the fixture's free sweep with one that answers the chosen fraction and normal and
  // records what it was asked.
  AnswerFloorSweeps(0x73B0);
  const Vec3f n = sweepNormal = {-0.6f, -0.8f, 0.0f};
  // Momentum (10, -6): p.n = -6 + 4.8 = -1.2, k = 1.2625. Momentum (-10, -6) heads away from the
  // wall: p.n = 10.8, k below 0.
  const float k = 0.0625f + 1.2f;
  struct Case {
    float fraction;
    Vec3f p;       // the momentum before the step
    float px, py;  // and after it
  };
  // With k at 1.2625 and a response of 1.5, the first momentum becomes about (8.864, -7.515). A
  // fraction of 0 turns it too, though the body does not move. The last case has the same momentum
  // but meets no wall, and so keeps it.
  const Case cases[] = {{0.0f, {10, -6, 0}, 10.0f + n.x * k * 1.5f, -6.0f + n.y * k * 1.5f},
                        {0.25f, {10, -6, 0}, 10.0f + n.x * k * 1.5f, -6.0f + n.y * k * 1.5f},
                        {0.5f, {-10, -6, 0}, -10.0f, -6.0f},
                        {1.0f, {10, -6, 0}, 10.0f, -6.0f}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.fraction);
    const uint32_t self = MakeBody(0);
    RigidBodyObject& o = Rigid(self);
    o.body.momentum = t.p;
    // Construction placed the body elsewhere; the step must start from the body's position as it
    // stands now.
    o.body.position = {12.0f, 20.0f, 30.0f};
    o.pack.stepLength = 0.75f;
    // The size value at +8 is what the sweep must receive as its radius.
    Obj(self).word8 = 3.5f;
    const float im = o.body.inverseMass;
    sweepFraction = t.fraction;
    floorSweeps.clear();
    Step(self);
    // The swept motion is a full unit of velocity with z at 0: the step length is applied to the
    // fraction afterwards and not to the sweep.
    ExpectOneFloorSweep(0x73B0, {12.0f, 20.0f, 30.0f}, {im * t.p.x, im * t.p.y, 0.0f}, 3.5f);
    // A fraction of 0.25 gives s = 0.1875, so x goes from 12 to 13.875 and y from 20 to 18.875.
    const float s = 0.75f * t.fraction;
    EXPECT_EQ(o.body.position.x, 12.0f + s * im * t.p.x);
    EXPECT_EQ(o.body.position.y, 20.0f + s * im * t.p.y);
    EXPECT_EQ(Obj(self).position.z, 30.0f + s * 0.125f);
    EXPECT_FLOAT_EQ(o.body.momentum.x, t.px);
    EXPECT_FLOAT_EQ(o.body.momentum.y, t.py);
  }
}

TEST_F(RigidBodyTest, GravityStepAtSinglePrecision) {
  // With bits 8 and 9 of the x87 control word clear, results are rounded to single precision. That
  // lets the expected value be computed in plain float and compared exactly.
  c.fpuControl = 0x07F;
  PlantF32(0x1DE2A4, 9.5f);  // the level's gravity value
  const uint32_t self = MakeBody(0);
  // Keeps the body from being frozen in this step; z starts at 0, so what is found there
  // afterwards is gravity alone.
  Rigid(self).body.momentum = {10.0f, 0.0f, 0.0f};
  Step(self);
  const float expected = -(kPackTickToTime() * 9.5f / 1.0f * kGravityFactor());
  EXPECT_EQ(Rigid(self).body.momentum.z, expected);
  EXPECT_EQ(integrations, 1);
}

// The preset-item form on storage full of a pattern: identity pose (no bone is asked for),
// turned by heading + 0x4000 at its scale, the last visible part from the mask, and no
// placed-state bit.
TEST_F(RigidBodyTest, ThePresetItemFormPosesFromTheIdentity) {
  std::vector<std::pair<int32_t, float>> turns;
  // Replaces the fixture's version to catch the scale as well, and still answers the identity.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
      0x3762E, [&](uint32_t out, float, float, float, int32_t angle, float scale) {
        turns.push_back({angle, scale});
        return Call<Cdecl, uint32_t(uint32_t)>(0x36D00, out);
      });
  int bones = 0;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x16910, [&](uint32_t, int32_t, uint32_t) { ++bones; });
  const uint32_t self = Alloc(sizeof(RigidBodyObject));
  // The pattern makes any field that the constructor forgets show up as 0xE1 bytes instead of a
  // lucky zero.
  for (uint32_t i = 0; i < sizeof(RigidBodyObject); ++i) memory::Store8(self + i, 0xE1);
  const uint32_t item = Alloc(16), second = Alloc(16);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                     uint32_t, uint32_t, float)>(0xF5B3A, self, 1.0f, 2.0f, 3.0f, 0x2000, item, second,
                                                                  0x30u, 0u, 0u, 0x77u, 1.5f)),
            self);
  EXPECT_EQ(c.esp, kStackTop);
  const RigidBodyObject& o = Rigid(self);
  // 0x2000 plus 0x4000. A single entry also shows that the turn is made only once.
  EXPECT_EQ(turns, (std::vector<std::pair<int32_t, float>>{{0x6000, 1.5f}}));
  EXPECT_EQ(bones, 0);
  EXPECT_EQ(o.scale, 1.5f);
  // The mask 0x30 holds bits 4 and 5.
  EXPECT_EQ(o.lastVisiblePart, 5);
  EXPECT_EQ(o.contactSkip, 0);
  EXPECT_EQ(o.restBudget, 240);
  EXPECT_EQ(o.trailMode, 0);
  EXPECT_EQ(o.touchedLevel, 0);
  EXPECT_EQ(o.contactThisStep, 0);
  EXPECT_EQ(o.floorHeight, 0.0f);
  EXPECT_EQ(PartMask(self), 0x30u);
  EXPECT_EQ(Obj(self).stateMaskHigh & 0x20u, 0x20u);
  EXPECT_EQ(Obj(self).stateMaskLow & 0x2000000u, 0u);
  // Identity pose times identity turn; the scale does not show because the faked rotation leaves
  // it out.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(o.pack.frame.m[i][j], i == j ? 1.0f : 0.0f) << i << j;
}

TEST_F(RigidBodyTest, TheTrailModeSetterWritesOnlyItsByte) {
  const uint32_t self = MakeBody(0);
  RigidBodyObject& o = Rigid(self);
  // Four different values, so that a write that is too wide or off by a byte would change a
  // neighbour.
  o.contactThisStep = 0x11, o.touchedLevel = 0x22, o.trailMode = 0x33, o.restBudget = 0x44;
  Call<Thiscall, void(uint32_t, uint8_t)>(0xF4910, self, uint8_t(1));
  EXPECT_EQ((std::vector<uint32_t>{o.contactThisStep, o.touchedLevel, o.trailMode, o.restBudget}),
            (std::vector<uint32_t>{0x11, 0x22, 1, 0x44}));
  EXPECT_EQ(c.esp, kStackTop);
}

// Both preset classes delete as a pack model object does: motion, render part, base, then the
// storage on flag 1.
TEST_F(RigidBodyTest, PresetBodiesDeleteAsPackModelObjects) {
  // The tables must hold their entries before the slot is read below.
  dispatch::PlantVirtuals(kPresetRigidBodyVtable);
  dispatch::PlantVirtuals(kPresetRigidBodyBVtable);
  for (const auto& [at, table] : {std::pair{0xF6C82u, kPresetRigidBodyVtable}, {0xF6CCDu, kPresetRigidBodyBVtable}})
    for (uint32_t flags : {0u, 1u}) {
      const uint32_t self = Alloc(sizeof(RigidBodyObject));
      Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(at, self, 1.0f, 2.0f, 3.0f, 3);
      ASSERT_EQ(Obj(self).vtable, table);
      // Building may itself destroy or free things, so only what the deletion adds is counted.
      destroyed.clear();
      freed.clear();
      const uint32_t slot = memory::Load32(table + 4 * core::kSlotDelete);
      // The object's address comes back in both cases, even when its storage has been freed.
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot, self, flags)), self);
      // The order is part of the rule: the members go before the base they are embedded in.
      EXPECT_EQ(destroyed, (std::vector<uint32_t>{self + uint32_t(offsetof(PackModelObject, motion)), self + 312, self}))
          << std::hex << table;
      EXPECT_EQ(freed, flags ? std::vector<uint32_t>{self} : std::vector<uint32_t>{}) << std::hex << table;
    }
}

// Drawing: the frame from the body's rotation (transposed) and centre, scaled and moved back by
// the bounds centre; the colour word split into offsets; the model at the centre; then the
// settings and the colour flash fading by 2; the draw state reset only after a faded draw.
TEST_F(RigidBodyTest, DrawingBuildsTheFrameFromTheBody) {
  dispatch::PlantVirtuals(kPresetRigidBodyVtable);
  struct Scaled {
    float frame[4][3];
    float s;
  };
  std::vector<Scaled> scaled;
  std::vector<std::vector<float>> translated;
  std::vector<std::vector<uint32_t>> offsets, flashes, drawn;
  std::vector<std::vector<float>> drawnAt;
  std::vector<int32_t> levels;
  int settings = 0, resets = 0;
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [&](uint32_t m, float s) {
    Scaled r{};
    // A copy taken during the call, since the same frame is changed by later steps; this is its
    // state just before scaling.
    std::memcpy(r.frame, &memory::Ref<math::Matrix43>(m), sizeof(r.frame));
    r.s = s;
    scaled.push_back(r);
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36E94, [&](uint32_t m, float x, float y, float z) {
    // The address is stored as a float beside the offsets. It may lose low bits, but the expected
    // value goes through the same conversion.
    translated.push_back({float(m), x, y, z});
    return m;
  });
  Fake<Cdecl, void(uint32_t)>(0x5131D, [&](uint32_t r) {
    offsets.push_back({memory::Load16(r), memory::Load16(r + 2), memory::Load16(r + 4), memory::Load16(r + 6)});
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t texture, float x, float y, float z, uint32_t one, uint32_t world,
                   uint32_t pose, uint32_t lo, uint32_t hi) {
        drawn.push_back({model, texture, one, world, pose, lo, hi});
        drawnAt.push_back({x, y, z});
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [&] { ++settings; });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t)>(
      0xCF5D6, [&](uint32_t part, int32_t a, int32_t b, int32_t cc, int32_t d) {
        flashes.push_back({part, uint32_t(a), uint32_t(b), uint32_t(cc), uint32_t(d)});
      });
  Fake<Cdecl, void(int32_t)>(0x56B65, [&](int32_t level) { levels.push_back(level); });
  Fake<Cdecl, uint32_t()>(0x55F14, [&] {
    ++resets;
    return 0u;
  });
  // Both mask halves are in use, so a draw that dropped or swapped one would be noticed.
  const uint32_t self = MakeBody(0, 0x6, 0x1);
  RigidBodyObject& o = Rigid(self);
  // The pattern is not symmetric: element [0][1] is 2 and [1][0] is 11, so a missing transposition
  // can't pass.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) o.body.rotation.m[i][j] = float(10 * i + j + 1);
  o.body.position = {7.0f, -8.0f, 9.5f};
  o.pack.boundsCentre = {0.25f, 0.5f, 0.75f};
  o.scale = 2.5f;
  memory::Store32(self + 312 + 20, 0x00A1B2C3);  // the render part's colour word
  const uint32_t part = self + 312;
  // The routine can be reached through the preset's draw slot and at its own address; both must
  // behave alike.
  for (uint32_t entry : {memory::Load32(kPresetRigidBodyVtable + 4 * kPackSlotDraw), kRigidBodyDrawAt}) {
    scaled.clear(), translated.clear(), offsets.clear(), flashes.clear(), drawn.clear(), drawnAt.clear();
    settings = 0, resets = 0;
    // Cleared before each draw, so that the second run proves the mark anew.
    o.pack.timerRunning = 0;
    Call<Thiscall, void(uint32_t)>(entry, self);
    EXPECT_EQ(o.pack.timerRunning, 1);
    ASSERT_EQ(scaled.size(), 1u);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(scaled[0].frame[i][j], float(10 * j + i + 1)) << i << j;
    EXPECT_EQ((std::vector<float>{scaled[0].frame[3][0], scaled[0].frame[3][1], scaled[0].frame[3][2]}),
              (std::vector<float>{7.0f, -8.0f, 9.5f}));
    EXPECT_EQ(scaled[0].s, 2.5f);
    const uint32_t frame = self + uint32_t(offsetof(PackModelObject, frame));
    EXPECT_EQ(translated, (std::vector<std::vector<float>>{{float(frame), -0.25f, -0.5f, -0.75f}}));
    EXPECT_EQ(offsets, (std::vector<std::vector<uint32_t>>{{0xC3, 0xB2, 0xA1, 0}}));
    // Model and second word come from the render part at +4 and +8, the frame is the object's own,
    // and the mask arrives as low and high halves.
    EXPECT_EQ(drawn, (std::vector<std::vector<uint32_t>>{
                         {memory::Load32(part + 4), memory::Load32(part + 8), 1, frame, 0, 0x6, 0x1}}));
    EXPECT_EQ(drawnAt, (std::vector<std::vector<float>>{{7.0f, -8.0f, 9.5f}}));
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(flashes, (std::vector<std::vector<uint32_t>>{{part, uint32_t(-2), uint32_t(-2), uint32_t(-2), uint32_t(-2)}}));
    // The body is not timed yet, so there is no fade and no draw state to put back.
    EXPECT_EQ(resets, 0);
  }
  // A timed body past its life fades, and its draw state is reset afterwards.
  o.pack.modelFlags = kPackTimed;
  // 120 steps into a fade of 240, so the model is drawn half faded and not skipped.
  o.pack.lifeTimer = -120;
  o.pack.fadeSteps = 240;
  Call<Thiscall, void(uint32_t)>(kRigidBodyDrawAt, self);
  // This list is not cleared between draws, so one entry also shows that the two earlier draws set
  // no fade level.
  EXPECT_EQ(levels.size(), 1u);
  EXPECT_EQ(resets, 1);
}

}  // namespace
}  // namespace components
