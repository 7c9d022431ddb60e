/*
 * Drives the pack model routines through their entry addresses and checks the fields and recorded
 * calls they leave behind. The fixture replaces the services the routines call with fakes, so a
 * test sets inputs such as bounds, random fractions or the motion sign, then constructs an object,
 * then reads counters and lists. That order matters, because construction already queries the
 * bounds, applies the spawn flags and starts the life timer. Lists and counters gather over a
 * whole test, so loops over cases clear them or build a new object per case. The later fixture
 * adds a string pool and quaternion fakes, so state records can be written and read back.
 */
#include "title/components/pack_model.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <string>

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/components/test_pack_model.h"
#include "title/core/object_system.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using pack_testing::PackModelFixture;
using math::Vec3f;
using pack_testing::PackTestEntry;

// Adds to the shared fixture the fakes that update and draw need. They count or record their calls
// in the fields below, and each test compares those with its expected numbers.
class PackModelTest : public PackModelFixture {
 protected:
  void SetUp() override {
    PackModelFixture::SetUp();
    // The lambda reads the field when it is called, so a test may change the answer after setup.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t, float, float, float, float) {
      return floor;
    });
    Fake<Cdecl, float(uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x79795, [](uint32_t, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t) {
          return 1.0f;
        });
    Fake<Cdecl, void(uint32_t, float)>(kEmitBlastAt, [this](uint32_t, float) { ++blasts; });
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t level) { drawLevels.push_back(level); });
    Fake<Cdecl, uint32_t()>(0x55F14, [this]() {
      ++resets;
      return 0u;
    });
    // The part mask arrives as two 32-bit words, low word first, and is joined here so that tests
    // compare one 64-bit value.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t lo, uint32_t hi) {
          drawnMasks.push_back((uint64_t(hi) << 32) | lo);
          return 0u;
        });
  }

  // Runs one update through the guest entry and its calling convention, not as a direct C++ call.
  // One call is one step of the timers.
  void Step(uint32_t self) { Call<Thiscall, void(uint32_t)>(kPackModelUpdateAt, self); }

  // Far below the heights the tests place objects at (0 to 30), so by default this answer lies
  // well under them.
  double floor = -1000.0;
  int blasts = 0, resets = 0;
  std::vector<int32_t> drawLevels;
  std::vector<uint64_t> drawnMasks;
};

// The bounds centre halves integer sums with an arithmetic shift; flag 0x4 moves the object
// onto it.
TEST_F(PackModelTest, BoundsCentreRoundsTowardMinusInfinityAndFlag4MovesByIt) {
  // The odd sums tell the shift from a division: -3 + 0 = -3 shifts to -2 where division would
  // give -1, and -5 + -2 = -7 shifts to -4, not -3. The even sum -4 gives -2 either way.
  struct Case {
    int32_t lo, hi;
    float centre;
  } cases[] = {{-3, 0, -2.0f}, {0, 3, 1.0f}, {-4, 0, -2.0f}, {-5, -2, -4.0f}};
  for (const Case& k : cases) {
    // Entries 0 to 2 are the low corner and 3 to 5 the high one. They must be set before the
    // object is made, since construction reads them.
    for (int a = 0; a < 3; ++a) {
      bounds[a] = k.lo;
      bounds[3 + a] = k.hi;
    }
    const uint32_t still = MakeNamed(10.0f, 20.0f, 30.0f, 0);
    EXPECT_EQ(Pack(still).boundsCentre.x, k.centre) << k.lo << ".." << k.hi;
    EXPECT_EQ(Pack(still).boundsCentre.z, k.centre);
    // The height is measured from the low bound to the rounded centre: for -3..0 it is -2 - (-3) =
    // 1, not the exact half 1.5.
    EXPECT_EQ(Pack(still).centreHeight, k.centre - float(k.lo));
    EXPECT_EQ(Obj(still).position.x, 10.0f);
    // The same bounds with flag 0x4: for -3..0 the centre is -2, so x goes from 10 to 8 and z from
    // 30 to 28.
    const uint32_t moved = MakeNamed(10.0f, 20.0f, 30.0f, 0x4);
    EXPECT_EQ(Obj(moved).position.x, 10.0f + k.centre);
    EXPECT_EQ(Obj(moved).position.z, 30.0f + k.centre);
  }
}

// Checks what construction by name leaves behind: the copied names, the looked-up items, the
// 64-bit part mask and one bounds query.
TEST_F(PackModelTest, NamedFormLooksItemsUpAndSetsTheRenderPart) {
  const uint32_t self = MakeNamed(0.0f, 0.0f, 0.0f, 0, 0x20, 0x3);
  const PackModelObject& o = Pack(self);
  EXPECT_EQ(Obj(self).vtable, kPackModelObjectVtable);
  EXPECT_EQ(std::string(o.packName), "pack");
  EXPECT_EQ(std::string(o.secondItemName), "second");
  // The render part starts at +312. Its words at +4 and +8 hold the model item and the second
  // item, both looked up under the pack's name.
  EXPECT_EQ(memory::Load32(self + 312 + 4), items.at("pack/model"));
  EXPECT_EQ(memory::Load32(self + 312 + 8), items.at("pack/second"));
  // The last two arguments are the low and high halves: 0x3 << 32 | 0x20 = 0x300000020.
  EXPECT_EQ(PartMask(self), 0x300000020ull);
  ASSERT_EQ(boundsQueries.size(), 1u);
  // The bounds are asked for with the same mask, low half first, so they cover the chosen parts
  // and not the whole model.
  EXPECT_EQ(boundsQueries[0], (std::vector<uint32_t>{items.at("pack/model"), 0x20u, 0x3u}));
  EXPECT_EQ(o.fadeSteps, 240);
  EXPECT_EQ(o.stepLength, 1.0f);
  // Checks that these bits are set and says nothing about the others; the timer may add more.
  EXPECT_EQ(Obj(self).stateMaskLow & 0x1808200u, 0x1808200u);
  EXPECT_EQ(entered, std::vector<uint32_t>{self});
}

// Spawn flags: later velocity flags replace earlier ones, one fresh fraction per component.
TEST_F(PackModelTest, SpawnFlagsTakeTheLastVelocityAndOneImpactSound) {
  // One row per flag combination: the drift scale, the number of float draws, and the model flag
  // bits that must be on and off afterwards.
  struct Case {
    uint32_t flags;
    float scale;  // 0: no velocity
    int draws;
    uint32_t set, clear;
  };
  // With 0x1 and 0x8 both drifts draw their two fractions, so four are used up though the first
  // pair is overwritten. With 0x1000 and 0x2000 together sound A wins and B stays off. 0x100000
  // makes the object harmful without making it timed.
  const Case cases[] = {
      {0x1, kDriftA(), 2, 0, kPackImpactSoundA | kPackImpactSoundB},
      {0x1 | 0x8, kDriftB(), 4, 0, 0},
      {0x1000 | 0x2000, 0.0f, 0, kPackImpactSoundA, kPackImpactSoundB},
      {0x2000, 0.0f, 0, kPackImpactSoundB, kPackImpactSoundA},
      {0x4000 | 0x100, 0.0f, 0, kPackFlag10 | kPackFlag2, 0},
      {0x100000, 0.0f, 0, kPackHarmful, kPackTimed},
      {0x40000, 0.0f, 0, 0x120, 0},
      {0x20000, 0.0f, 0, 0xA0, 0},
  };
  for (const Case& k : cases) {
    floatDraws = 0;
    // Four different fractions, so a velocity shows which draws it was built from.
    nextFloats = {0.25, 0.75, 0.125, 0.875};
    const uint32_t self = MakeNamed(0.0f, 0.0f, 0.0f, k.flags);
    const PackModelObject& o = Pack(self);
    EXPECT_EQ(floatDraws, k.draws) << std::hex << k.flags;
    if (k.scale != 0.0f) {
      // After four draws the surviving velocity comes from the third and fourth fractions; after
      // two, from the first and second.
      const double first = k.draws == 4 ? 0.125 : 0.25, second = k.draws == 4 ? 0.875 : 0.75;
      // The product is formed in double and narrowed once at the end. The comparison is exact, so
      // narrowing earlier could change the last bit and fail.
      EXPECT_EQ(o.planarVelocity[0], float(k.scale * (first - kRandomCentre())));
      EXPECT_EQ(o.planarVelocity[1], float(k.scale * (second - kRandomCentre())));
    } else {
      EXPECT_EQ(o.planarVelocity[0], 0.0f);
    }
    EXPECT_EQ(o.modelFlags & k.set, k.set) << std::hex << k.flags;
    EXPECT_EQ(o.modelFlags & k.clear, 0u) << std::hex << k.flags;
  }
}

// The vertical spawn velocities: 0x10 always rises by kRiseC x r after its drift; 0x20 and
// 0x40 kick up only while the motion member's slot-9 value is negative, the last one winning.
// Applied over a velocity already set, which stays when no kick is due.
TEST_F(PackModelTest, SpawnFlagsKickUpwardsByTheirRules) {
  // Each row gives the flags, the motion sign and the game state going in, then the draws and both
  // velocities coming out.
  struct Case {
    uint32_t flags;
    float sign;
    uint8_t gameState;
    int draws;
    Vec3f velocity;
    float planar[2];
  };
  const double r = 0.25;  // every draw
  const float driftC = float(kDriftC() * (r - kRandomCentre()));
  const float riseC = float(kRiseC() * r), riseD = float(kRiseD() + kRiseDSpread() * r);
  const float riseE = float(kRiseE() + kRiseESpread() * r);
  // Nonzero in all three components, so a velocity left alone can be told from one that was
  // cleared.
  const Vec3f kept = {1.5f, 2.5f, 3.5f};
  // A kick replaces the whole velocity, x and y becoming 0. A sign of exactly 0 is not negative,
  // so the sixth row keeps the old one. With all three flags the draws are 2 for the drift and 1
  // for each rise, 5 in all, and the 0x40 rise remains. In the last row the planar parts shrink by
  // kRandomCentre and the rise by kModeVelocityScale.
  const Case cases[] = {
      {0x10, -1.0f, 0, 3, {0, 0, riseC}, {driftC, driftC}},
      {0x10, 1.0f, 0, 3, {0, 0, riseC}, {driftC, driftC}},
      {0x20, -1.0f, 0, 1, {0, 0, riseD}, {7, 8}},
      {0x20, 1.0f, 0, 0, kept, {7, 8}},
      {0x40, -1.0f, 0, 1, {0, 0, riseE}, {7, 8}},
      {0x40, 0.0f, 0, 0, kept, {7, 8}},
      {0x10 | 0x20 | 0x40, -1.0f, 0, 5, {0, 0, riseE}, {driftC, driftC}},
      // While the game state's bit 0 is set a rise above kModeRiseMax is capped, then every
      // velocity is scaled down.
      {0x20, -1.0f, 1, 1, {0, 0, float(std::min(riseD, kModeRiseMax()) * kModeVelocityScale())},
       {float(7 * kRandomCentre()), float(8 * kRandomCentre())}},
  };
  for (const Case& k : cases) {
    // Made without flags, so the direct call below is the one that applies them.
    const uint32_t self = MakeNamed(0.0f, 0.0f, 0.0f, 0);
    // The motion member lies at +360, with its velocity at +4 and the value whose sign decides the
    // kicks at +16.
    const uint32_t motion = self + 360;
    memory::Ref<Vec3f>(motion + 4) = kept;
    memory::StoreF32(motion + 16, k.sign);
    Pack(self).planarVelocity[0] = 7;
    Pack(self).planarVelocity[1] = 8;
    GameStateFlags = k.gameState;
    // Cleared after construction, so the count covers this call alone. Five fractions are queued
    // because the longest row draws five.
    floatDraws = 0;
    nextFloats = {r, r, r, r, r};
    Call<Thiscall, void(uint32_t, uint32_t)>(kPackModelApplySpawnFlagsAt, self, k.flags);
    // The flags are global, so they are put back at once; otherwise the next row's object would be
    // built under the capped mode.
    GameStateFlags = 0;
    const Vec3f v = memory::Ref<Vec3f>(motion + 4);
    EXPECT_EQ(floatDraws, k.draws) << std::hex << k.flags << " " << k.sign;
    EXPECT_EQ(v.x, k.velocity.x) << std::hex << k.flags << " " << k.sign;
    EXPECT_EQ(v.y, k.velocity.y) << std::hex << k.flags << " " << k.sign;
    EXPECT_EQ(v.z, k.velocity.z) << std::hex << k.flags << " " << k.sign;
    EXPECT_EQ(Pack(self).planarVelocity[0], k.planar[0]) << std::hex << k.flags;
    EXPECT_EQ(Pack(self).planarVelocity[1], k.planar[1]) << std::hex << k.flags;
  }
}

// A static object leaves the lists, but adding 0x8000 keeps it in them and gives it the mortal
// state, since a timed object still has to be stepped to its end.
TEST_F(PackModelTest, Flag80MakesStaticAndLeavesTheListsUnlessTimed) {
  const uint32_t plain = MakeNamed(0.0f, 0.0f, 0.0f, 0x80);
  EXPECT_TRUE(Pack(plain).modelFlags & kPackStatic);
  EXPECT_EQ(left, std::vector<uint32_t>{plain});
  // The list still holds the first object, and the check below needs it empty.
  left.clear();
  const uint32_t timed = MakeNamed(0.0f, 0.0f, 0.0f, 0x80 | 0x8000);
  EXPECT_TRUE(Pack(timed).modelFlags & kPackStatic);
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(Obj(timed).stateMaskLow & kPackMortalState);
}

// A motion member that is not falling makes the object mortal with a short life of 60 - n
// steps and a fade of 60; otherwise the life is 60 to 420 steps by the size value.
TEST_F(PackModelTest, LifeTimerShortAndLongForms) {
  // Set before the object is made, because construction itself picks the short or the long form.
  motionSign = 0.0f;
  nextFloats = {0.5};
  const uint32_t shortLived = MakeNamed(0.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(Pack(shortLived).fadeSteps, 60);
  // The queued draw 0.5 gives n, the truncated product, which is then subtracted from 60.
  EXPECT_EQ(Pack(shortLived).lifeTimer, 60 - fpu::Truncate(0.5 * kNegTicksPerSecond()));
  // The same two bits that spawn flag 0x20000 sets.
  EXPECT_EQ(Pack(shortLived).modelFlags & 0xA0u, 0xA0u);

  motionSign = -1.0f;
  // The size picks a group g of 1, 2 or 3: 6 is still in group 1, 12 is in group 2 and 24 already
  // in group 3.
  struct Case {
    float size;
    int g;
  } cases[] = {{5.0f, 1}, {12.0f, 2}, {30.0f, 3}, {24.0f, 3}, {6.0f, 1}};
  for (const Case& k : cases) {
    const uint32_t self = MakeNamed(0.0f, 0.0f, 0.0f, 0);
    Obj(self).word8 = k.size;
    // Fixed after construction, which may have advanced the generator already, so the call below
    // starts from a known state.
    core::ObjectSeedState = 7;
    Call<Thiscall, void(uint32_t)>(kPackModelStartLifeTimerAt, self);
    // One generator step: 7 * 1664525 + 1013904223 = 1025555898. Its upper half is 15648, and
    // 15648 % 5 = 3, so size 5 lives (1 + 3) * 60 = 240 steps and size 30 lives 360. Over all
    // draws the range is (1 + 0) * 60 = 60 to (3 + 4) * 60 = 420.
    const uint32_t state = 7u * 1664525u + 1013904223u;
    // The generator must move exactly one step; a second draw would shift later random results.
    EXPECT_EQ(core::ObjectSeedState, state);
    EXPECT_EQ(Pack(self).lifeTimer, (k.g + int32_t((state >> 16) % 5)) * 60) << k.size;
    EXPECT_EQ(Pack(self).fadeSteps, 240);
  }
}

TEST_F(PackModelTest, FixedFormsAndActivate) {
  const uint32_t fixed = MakeFixed(0);
  EXPECT_EQ(Pack(fixed).modelFlags, kPackStatic);
  EXPECT_EQ(Obj(fixed).stateMaskLow & 0x5808200u, 0x5808200u);  // mortal state even without 0x20
  // A fixed object is made without any random draw, so making one does not disturb the sequence
  // others use.
  EXPECT_EQ(intDraws + floatDraws, 0);
  // An untimed fixed object does not enter the lists; the timed one below does.
  EXPECT_TRUE(entered.empty());
  const uint32_t timed = MakeFixed(kPackTimed | kPackFlag2);
  EXPECT_EQ(entered, std::vector<uint32_t>{timed});
  EXPECT_TRUE(Obj(timed).stateMaskLow & kPackDisposableState);

  // Starting the timer stores the 16-bit step count and adds the timed flag while keeping the
  // flags already there.
  Call<Thiscall, void(uint32_t, int16_t)>(0xF3DF7, fixed, int16_t(77));
  EXPECT_EQ(Pack(fixed).lifeTimer, 77);
  EXPECT_EQ(Pack(fixed).modelFlags, kPackStatic | kPackTimed);
  Call<Thiscall, void(uint32_t, uint8_t)>(0xF3E24, fixed, uint8_t(9));
  EXPECT_EQ(Pack(fixed).fadeSteps, 9);
  // Checked after both calls, so an argument left on the stack by either one would show.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(PackModelTest, FixedByNameSetsMortalStateOnlyWhenTimed) {
  const uint32_t self = Alloc(sizeof(PackModelObject));
  Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t)>(kPackModelObjectFixedByNameAt, self, 0.0f, 0.0f, 0.0f, AllocString("p"),
                                     AllocString("m"), AllocString("s"), 1u, 0u, 0u, Alloc(48));
  // Differs from the fixed form above, which sets the mortal state even with no flags.
  EXPECT_EQ(Obj(self).stateMaskLow & kPackMortalState, 0u);
  EXPECT_EQ(Obj(self).stateMaskLow & 0x1808200u, 0x1808200u);
  EXPECT_EQ(memory::Load32(self + 312 + 4), items.at("p/m"));
}

// The spin turns the heading by 2000, 1990, ..., 10 and stops after the 200th step.
TEST_F(PackModelTest, SpinDecaysByTenPerStep) {
  // Flag 0x2 starts the spin at 2000 units a step.
  const uint32_t self = MakeNamed(0.0f, 0.0f, 0.0f, 0x2);
  // Sixteen bits, as in the object: the whole spin adds 201000 units, which wraps three times and
  // ends 4392 past the start.
  uint16_t heading = Obj(self).rectAngle;
  // One step more than the spin lasts, to show that the heading then holds still.
  for (int step = 1; step <= 201; ++step) {
    Step(self);
    // Step 1 turns by 2000, step 2 by 1990 and step 200 by 10.
    const int turn = step <= 200 ? 2000 - 10 * (step - 1) : 0;
    heading = uint16_t(heading + turn);
    ASSERT_EQ(Obj(self).rectAngle, heading) << step;
  }
  EXPECT_EQ(Pack(self).spinSpeed, 0);
}

// A drifting model sweeps its step's drift over the floor from its place with its radius; it
// moves by the free fraction of the drift (none when it already touches the wall), and a wall met
// turns its velocity: k = the least speed - v.n, and when k is above the sweep's z factor the
// velocity gains n k times the wall response.
TEST_F(PackModelTest, AWallMetStopsTheDriftAndTurnsTheVelocity) {
  AnswerFloorSweeps(0x73A0);
  // A unit normal (0.36 + 0.64 = 1), so v.n is directly the speed along it.
  const Vec3f n = sweepNormal = {-0.6f, -0.8f, 0.0f};
  std::vector<Vec3f> placed;
  // Records every place the object is moved to and still stores it, so code later in the step sees
  // the new position.
  Fake<Thiscall, void(uint32_t, uint32_t)>(PackTestEntry(0), [&](uint32_t self, uint32_t p) {
    placed.push_back(memory::Ref<Vec3f>(p));
    Obj(self).position = memory::Ref<Vec3f>(p);
  });
  struct Case {
    float fraction;
    Vec3f v;       // the velocity before the step
    float vx, vy;  // and after it
  };
  // v = (24, -8): v.n = -14.4 + 6.4 = -8, k = 8.0625. v = (8, -6) runs along the wall: v.n = 0,
  // k = 0.0625, not above 0.125.
  const float k = 0.0625f + 8.0f;
  // For v = (24, -8) the gain is n * 8.0625 * 1.5, giving (16.74375, -17.675). Its v.n is then
  // 4.09375, so the object moves off the wall. The last row has the same velocity but a full
  // fraction: no wall was met and nothing turns.
  const Case cases[] = {{0.0f, {24, -8, 0}, 24.0f + n.x * k * 1.5f, -8.0f + n.y * k * 1.5f},
                        {0.25f, {24, -8, 0}, 24.0f + n.x * k * 1.5f, -8.0f + n.y * k * 1.5f},
                        {0.5f, {8, -6, 0}, 8.0f, -6.0f},
                        {1.0f, {24, -8, 0}, 24.0f, -8.0f}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.fraction);
    const uint32_t self = MakeNamed(10.0f, 20.0f, 30.0f, 0);
    Pack(self).planarVelocity[0] = t.v.x, Pack(self).planarVelocity[1] = t.v.y;
    // Not 1, so the placement below shows whether the move was scaled by it.
    Pack(self).stepLength = 0.75f;
    Obj(self).word8 = 3.5f;
    // The part of the drift that is free: 0 means already touching, 1 means nothing was hit.
    sweepFraction = t.fraction;
    floorSweeps.clear(), placed.clear();
    Step(self);
    // One sixteenth of the velocity: (24, -8) drifts by (1.5, -0.5). The sweep takes this full
    // drift, without the step length.
    const float dx = t.v.x * 0.0625f, dy = t.v.y * 0.0625f;  // the drift of a step
    ExpectOneFloorSweep(0x73A0, {10.0f, 20.0f, 30.0f}, {dx, dy, 0.0f}, 3.5f);
    ASSERT_FALSE(placed.empty());
    // With fraction 0.25, s = 0.1875, so x becomes 10 + 0.1875 * 1.5 = 10.28125. The height also
    // rises by s * 0.125, although the sweep's own z is 0.
    const float s = 0.75f * t.fraction;
    EXPECT_EQ(placed[0].x, 10.0f + s * dx);
    EXPECT_EQ(placed[0].y, 20.0f + s * dy);
    EXPECT_EQ(placed[0].z, 30.0f + s * 0.125f);
    // Compared with a small tolerance, since the normal and the products are not exact binary
    // fractions.
    EXPECT_FLOAT_EQ(Pack(self).planarVelocity[0], t.vx);
    EXPECT_FLOAT_EQ(Pack(self).planarVelocity[1], t.vy);
  }
}

// Expiry: timed objects fade fadeSteps more steps, blasting ones burst at once, others stop.
TEST_F(PackModelTest, ExpiryRetiresFadesOrStops) {
  // For each flag set: the step at which the object retires, and how many blasts and list exits
  // have happened by then.
  struct Case {
    uint32_t modelFlags;
    int retireStep;  // 0: never
    int blasts, leaves;
  } cases[] = {
      {kPackStatic | kPackTimed, 241, 0, 0},
      {kPackStatic | kPackTimed | kPackBlastOnExpiry, 1, 1, 0},
      {0, 0, 0, 1},
  };
  for (const Case& k : cases) {
    retired.clear();
    left.clear();
    blasts = 0;
    const uint32_t self = MakeFixed(0);
    // Written over the constructed flags, so each row runs with exactly its own.
    Pack(self).modelFlags = k.modelFlags;
    // Drawing is what starts the timer, and this test never draws, so it is started by hand.
    Pack(self).timerRunning = 1;
    Pack(self).lifeTimer = 0;
    int retiredAt = 0;
    // 300 steps outlast the longest case: the timer is already at 0, the fade takes 240 steps, and
    // the object retires on step 241.
    for (int step = 1; step <= 300 && !retiredAt; ++step) {
      Step(self);
      if (!retired.empty()) retiredAt = step;
    }
    EXPECT_EQ(retiredAt, k.retireStep) << std::hex << k.modelFlags;
    EXPECT_EQ(blasts, k.blasts);
    // The untimed object leaves the lists once, not again on each of its 300 steps.
    EXPECT_EQ(int(left.size()), k.leaves);
  }
}

TEST_F(PackModelTest, DrawStartsTheTimerAndFades) {
  const uint32_t self = MakeFixed(kPackTimed);
  EXPECT_EQ(Pack(self).timerRunning, 0);
  // The first draw starts the timer and draws the model without a fade level, as its life has not
  // run out.
  Call<Thiscall, void(uint32_t)>(kPackModelDrawAt, self);
  EXPECT_EQ(Pack(self).timerRunning, 1);
  EXPECT_TRUE(drawLevels.empty());
  // 120 steps into a fade of 240 leaves half of the level scale.
  Pack(self).lifeTimer = -120;
  Call<Thiscall, void(uint32_t)>(kPackModelDrawAt, self);
  // With no fade steps the division has no finite result, and the level becomes INT32_MIN, what
  // x86 gives for a value that does not fit an integer.
  Pack(self).fadeSteps = 0;
  Call<Thiscall, void(uint32_t)>(kPackModelDrawAt, self);
  EXPECT_EQ(drawLevels, (std::vector<int32_t>{fpu::Truncate(0.5 * kFadeLevelScale()), INT32_MIN}));
  // One for each faded draw; the plain first draw resets nothing.
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(drawnMasks, (std::vector<uint64_t>{1, 1, 1}));
}

// Adds what the state record needs: a string pool, the highest-bit helper and the conversions
// between frame and quaternion.
class PackModelStateTest : public PackModelTest {
 protected:
  void SetUp() override {
    PackModelTest::SetUp();
    // Offsets are plain indexes here. Each call appends, so the same text interned twice gets two
    // offsets.
    Fake<Cdecl, int32_t(uint32_t)>(kStringPoolInternAt, [this](uint32_t text) {
      pool.push_back(memory::ReadGuestCString(text, 256));
      return int32_t(pool.size() - 1);
    });
    Fake<Cdecl, uint32_t(int32_t)>(kStringPoolTextAt, [this](int32_t offset) {
      return offset < 0 || offset >= int32_t(pool.size()) ? 0u : AllocString(pool[size_t(offset)]);
    });
    // Highest set bit; 0 for 0, 1 and negative values.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(kHighestSetBit64At, [](uint32_t lo, uint32_t hi) {
      // Read as signed, so a mask with bit 63 set is negative and answers 0, as do 0 and 1. The
      // answer alone therefore cannot tell mask 1 from 0 or ~0, yet the record lengths below must
      // differ.
      const int64_t v = int64_t((uint64_t(hi) << 32) | lo);
      int32_t b = 0;
      if (v > 1)
        for (int32_t k = 62; k >= 0; --k)
          if (v >> k & 1) {
            b = k;
            break;
          }
      return b;
    });
    // Identity frames give the quaternion (0, 0, 0, 1).
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x3794F, [](uint32_t out, uint32_t) {
      memory::Ref<math::Quaternion>(out) = {0.0f, 0.0f, 0.0f, 1.0f};
      return out;
    });
    Fake<Cdecl, void(uint32_t)>(0x373DD, [](uint32_t) {});
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x37C5F, [this](uint32_t frame, uint32_t q) {
      readQuaternions.push_back(memory::Ref<math::Quaternion>(q));
      memory::FillGuest(frame, 0, 48);
      return frame;
    });
  }
  // Returns the number of bytes the record took, or 0 when it was refused.
  uint32_t ReadState(uint32_t self, uint32_t stream) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPackModelReadStateAt, self, stream);
  }
  std::vector<std::string> pool;
  std::vector<math::Quaternion> readQuaternions;
};

TEST_F(PackModelStateTest, MaskFormsAndRecordLength) {
  // A single bit from 0 to 30 fits the short form of 24 bytes. No bits, several bits, or a single
  // bit from 31 up take the long form of 36.
  struct Case {
    uint64_t mask;
    uint32_t bytes;
  } cases[] = {{1ull << 5, 24}, {1, 24}, {1ull << 30, 24}, {0, 36}, {1ull << 31, 36}, {0x3, 36}, {1ull << 40, 36},
               {~0ull, 36}};
  for (const Case& k : cases) {
    const uint32_t self = MakeNamed(0.0f, 0.0f, 0.0f, 0, uint32_t(k.mask), uint32_t(k.mask >> 32));
    Pack(self).frame.m[3][0] = 10.7f;
    Pack(self).frame.m[3][1] = -3.2f;
    Pack(self).frame.m[3][2] = 300.0f;
    const uint32_t stream = Alloc(64);
    const uint32_t n = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPackModelWriteStateAt, self, stream);
    ASSERT_EQ(n, k.bytes) << std::hex << k.mask;
    // The part after the mask starts here: 12 bytes of name offsets plus 1 for the bit number, or
    // plus 4 + 8 + 1 in the long form. It is 11 bytes long in both, which gives 24 and 36.
    const uint32_t m = n == 24 ? 13 : 25;
    if (n == 24) {
      // The short form stores the bit's number, not the mask: 1 << 5 is stored as 5.
      EXPECT_EQ(memory::Load8(stream + 12), uint8_t(std::countr_zero(k.mask)));
    } else {
      // A marker that cannot be confused with a short record, whose byte here is at most 30.
      EXPECT_EQ(memory::Load32(stream + 12), 0xFFFFFFFFu);
      EXPECT_EQ(memory::Load64(stream + 16), k.mask);
      EXPECT_EQ(memory::Load8(stream + 24), 0);
    }
    EXPECT_EQ(memory::Load8(stream + m), 0);
    EXPECT_EQ(int16_t(memory::Load16(stream + m + 3)), fpu::Truncate(kQuatWScale()));
    // Positions are cut toward zero to 16 bits: 10.7 becomes 10 and -3.2 becomes -3, not -4.
    EXPECT_EQ(int16_t(memory::Load16(stream + m + 5)), 10);
    EXPECT_EQ(int16_t(memory::Load16(stream + m + 7)), -3);
    EXPECT_EQ(int16_t(memory::Load16(stream + m + 9)), 300);

    // Read back into a fresh object.
    const uint32_t copy = MakeFixed(0, 0, 0);
    EXPECT_EQ(ReadState(copy, stream), n);
    // The copy was made separately, so the mask and the item found here come from the record.
    EXPECT_EQ(PartMask(copy), k.mask);
    EXPECT_EQ(std::string(Pack(copy).modelItemName), "model");
    EXPECT_EQ(memory::Load32(copy + 312 + 4), items.at("pack/model"));
    // The fraction is lost in the record, so 10.7 comes back as 10.
    EXPECT_EQ(Pack(copy).frame.m[3][0], 10.0f);
    EXPECT_EQ(Pack(copy).frame.m[3][1], -3.0f);
    EXPECT_TRUE(Obj(copy).stateMaskLow & kPackDisposableState);
  }
  // The w part is truncated on writing and multiplied by the inverse on reading, so the expected
  // value repeats both steps instead of assuming exactly 1.
  EXPECT_EQ(readQuaternions.back().w, float(fpu::Truncate(kQuatWScale()) * double(kQuatWInverse())));
}

// Records come from saves: a name offset the pool cannot resolve, or a name longer than its
// member, refuses the record and leaves the object as it was.
TEST_F(PackModelStateTest, ReadStateRefusesBadNames) {
  // Offsets 0 and 2 resolve to names that fit; offset 1 is a name of 40 characters, too long for
  // its member.
  pool = {"pack", std::string(40, 'x'), "model"};
  struct Case {
    int32_t pack, item, second;
  } cases[] = {{-1, 2, 2}, {0, 99, 2}, {1, 2, 2}, {0, 2, 1 << 30}};
  // The bad name comes first, second or third. In the last row two good names precede it, so all
  // three must be checked before any is stored.
  for (const Case& k : cases) {
    const uint32_t self = MakeNamed(0.0f, 0.0f, 0.0f, 0, 4, 0);
    const uint32_t stream = Alloc(64);
    memory::Store32(stream, uint32_t(k.pack));
    memory::Store32(stream + 4, uint32_t(k.item));
    memory::Store32(stream + 8, uint32_t(k.second));
    // Would select mask 1 << 9 if the record were taken; the object must keep its mask of 4.
    memory::Store8(stream + 12, 9);
    EXPECT_EQ(ReadState(self, stream), 0u);
    EXPECT_EQ(std::string(Pack(self).packName), "pack");
    EXPECT_EQ(PartMask(self), 4u);
  }
  EXPECT_TRUE(LogContains("state record refused"));
}

TEST_F(PackModelTest, DeletingDestructorReleasesMembersInOrder) {
  const uint32_t self = MakeFixed(0);
  PackModelObject::DeletingDestructor(c, self, 1);
  // The motion member goes first, then the render part, then the base: the reverse of their order
  // in the object.
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{self + 360, self + 312, self}));
  EXPECT_EQ(freed, std::vector<uint32_t>{self});
}

// The class's two constant operations: two arguments and 1, one argument and 0, each popping
// its own arguments.
TEST_F(PackModelTest, TheConstantOperationsAnswerOneAndZero) {
  const uint32_t object = Alloc(64);
  // Filled with ones beforehand, so the routine has to write the whole register for the answer to
  // be right.
  c.eax = 0xFFFFFFFF;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kPackModelReturnsOneAt, object, 0u, 7u)), 1u);
  EXPECT_EQ(c.esp, kStackTop);
  c.eax = 0xFFFFFFFF;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPackModelReturnsZeroAt, object, 9u)), 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace components
