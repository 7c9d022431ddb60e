/*
 * Calls the guest particle routines by address and checks the vertices, bins, page chains, slots
 * and load they leave in guest memory. The fixture plants the float constants those routines read,
 * replaces the view test and random draw with fakes, and rebuilds the page pool, bins and slots
 * before each test. A typical test constructs a template, emits through it, then finds the result
 * through the template's bin index and the page links. Emissions go to whichever bin table
 * ParticleEmissionTarget names, so group tests bracket them with begin and end calls. Load, random
 * state and free list carry over between emissions, and tests that loop over cases reset what
 * would disturb the next case.
 */
#include "title/effects/particle_emission.h"

#include "host/testing/guest_test.h"
#include "title/effects/particle_templates.h"
#include "title/effects/test_particles.h"
#include "title/math/random.h"

namespace effects::emission_test {
namespace {

using guest::Cdecl;
using testing_particles::BinAt;
using testing_particles::TemplateValues;
using testing_particles::VertexAt;

// Guest addresses that the tests call directly, except the last two, which are replaced with
// fakes.
constexpr uint32_t kEmitAt = 0x60571;
constexpr uint32_t kWriteAt = 0x6023D;
constexpr uint32_t kCreateAt = 0x5E4A7;
constexpr uint32_t kBeginAt = 0x5E506;
constexpr uint32_t kEndAt = 0x5E534;
constexpr uint32_t kSetTransformAt = 0x5E564;
constexpr uint32_t kDestroyAt = 0x5E595;
constexpr uint32_t kValidAt = 0x5E5C9;
constexpr uint32_t kResetBinsAt = 0x5E3D8;
constexpr uint32_t kReleaseBinsAt = 0x5E405;
constexpr uint32_t kGroupConstructAt = 0x5FE9C;
constexpr uint32_t kConeAt = 0x5FC34;
constexpr uint32_t kOutsideViewAt = 0x7D77F;
constexpr uint32_t kRotateAt = 0x3836A;

// These are all exact in binary floating point, so expected words can be worked out by hand: a
// speed of 5 is stored as 5 * 4 = 20. Changing one changes literal expectations throughout the
// tests.
constexpr float kVelocityFactor = 4.0f, kLoadFactor = 0.125f, kViewMargin = 3.5f, kTicksPerSecond = 10.0f;
constexpr float kTickDuration = 1.0f / 16.0f, kStreakFactor = 0.5f;
// Well above zero, so a birth word moved back by a few ticks stays positive and cannot be mistaken
// for a cleared one.
constexpr int16_t kClock = 1000;

class ParticleEmissionTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1BA424, kVelocityFactor);
    PlantF32(0x1B47F8, kLoadFactor);
    PlantF32(0x1B58D4, kViewMargin);
    // The pre-age test passes this same value to hit the threshold exactly.
    PlantF32(0x1B3D48, 0.01f);
    PlantF32(0x1B4948, kTicksPerSecond);
    PlantF32(0x1B7B38, kTickDuration);
    PlantF32(0x1BA420, kStreakFactor);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B3D70, 1.0f);
    // Template factors of 1, so a template holds the values it was given.
    for (uint32_t a : {0x1B496Cu, 0x1B4964u, 0x1BA41Cu, 0x1B5904u, 0x1B5924u, 0x1B47A4u, 0x1B49FCu}) PlantF32(a, 1.0f);
    // Lifetime classes 0 to 3 get 16, 32, 64 and 128.
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kLifetimeTable + 4 * i, 16u << i);
    testing_particles::InstallRandomFloat(*this, &draws);
    // The point is copied at the time of the call, since the guest may pass the address of a
    // temporary that is gone when the test looks at it.
    Fake<Cdecl, uint32_t(uint32_t, float)>(kOutsideViewAt, [this](uint32_t point, float margin) {
      viewTests.push_back({memory::Ref<math::Vec3f>(point), margin});
      return outside;
    });
    // After this the free list runs from page 0 upwards, which is why tests can expect the first
    // page taken to be PageLinkAt(0) and the next head PageLinkAt(1).
    testing_particles::FreeAllPages();
    testing_particles::ResetBins(kGlobalParticleBins);
    for (uint32_t g = 0; g < kParticleGroupCount; ++g) testing_particles::ResetBins(GroupAt(g));
    testing_particles::FreeAllSlots();
    // The serial forms the upper part of a handle, so starting at 1 makes the first handle 0x100
    // and keeps it distinct from 0, which means no group.
    ParticleGroupSerial = 1;
    ParticleEmissionTarget = kGlobalParticleBins;
    CurrentParticleGroup = 0;
    ParticleLoad = 0;
    ParticleClock = kClock;
    math::RandomState = testing_particles::SeedFor(0);
    position = Alloc(12);
    velocity = Alloc(12);
  }
  // Returns the guest address of a new template. Its bin index is ready at once, but it holds no
  // parameter slot until a write succeeds.
  uint32_t Template(TemplateValues v) {
    const uint32_t def = Alloc(sizeof(DrawableDef));
    testing_particles::Construct(*this, def, v);
    return def;
  }
  // Emits with the load cleared and a draw of 0, so nothing is shed.
  void Emit(uint32_t def, math::Vec3f p, math::Vec3f v, float preAge) {
    // Accepted emissions add to the load, so without this the later cases of a loop would start
    // under a heavier load than the first.
    ParticleLoad = 0;
    math::RandomState = testing_particles::SeedFor(0);
    EmitAsIs(def, p, v, preAge);
  }
  // Leaves the load and random state as the caller set them, which the shedding test depends on.
  // The stack check catches a call that leaves the guest stack unbalanced.
  void EmitAsIs(uint32_t def, math::Vec3f p, math::Vec3f v, float preAge) {
    memory::Ref<math::Vec3f>(position) = p;
    memory::Ref<math::Vec3f>(velocity) = v;
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(kEmitAt, def, position, velocity, preAge);
    EXPECT_EQ(c.esp, kStackTop);
  }
  uint32_t Create() { return Call<Cdecl, uint32_t()>(kCreateAt); }
  void GroupCall(uint32_t at, uint32_t handle) { Call<Cdecl, void(uint32_t)>(at, handle); }
  uint32_t Valid(uint32_t handle) { return Call<Cdecl, uint32_t(uint32_t)>(kValidAt, handle); }
  // Walks the free list by its link words. The bound ends the walk if the list has become a cycle;
  // the result is then 145, which no test expects.
  uint32_t FreeCount() {
    uint32_t n = 0;
    for (uint32_t p = ParticlePageFreeList; p != 0 && n <= kParticlePageCount; p = NextPage(p)) ++n;
    return n;
  }

  struct ViewTest {
    math::Vec3f point;
    float margin;
  };
  std::vector<ViewTest> viewTests;
  // What the fake view test answers; nonzero makes the emission be skipped.
  uint32_t outside = 0;
  int draws = 0;
  uint32_t position = 0, velocity = 0;
};

// A write that would pass the end of the last page takes a fresh page, whole emissions only.
TEST_F(ParticleEmissionTest, AnEmissionThatWouldStraddleAPageTakesAFreshOne) {
  struct Case {
    int32_t kind, written;
    bool fresh;
  };
  // Kind 3 writes 8 vertices, kind 2 writes 2 and kind 1 writes 1. A page holds 256, so 248 + 8 =
  // 256 still fits while 249 + 8 = 257 needs a new page, and the remaining 7 places stay unused.
  const Case cases[] = {{3, 250, true}, {1, 250, false}, {3, 248, false}, {3, 249, true},
                        {2, 254, false}, {2, 255, true}, {1, 255, false}, {1, 256, true}};
  for (const Case& k : cases) {
    testing_particles::FreeAllPages();
    testing_particles::ResetBins(kGlobalParticleBins);
    testing_particles::FreeAllSlots();
    TemplateValues v;
    v.kind = k.kind, v.texture = 2, v.lifetimeClass = 1;
    const uint32_t def = Template(v);
    const uint32_t binIndex = memory::Ref<DrawableDef>(def).binIndex;
    // Neither page is the one a rebuilt free list would offer first, so the checks can tell the
    // old last page, the planted head and a default page apart.
    const uint32_t last = PageLinkAt(5), head = PageLinkAt(10);
    ParticlePageFreeList = head;
    memory::Store32(head, PageLinkAt(11));
    memory::Store32(last, 0);
    BinAt(kGlobalParticleBins, binIndex) = {last, last, 0, k.written};
    Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
    const int32_t n = k.kind == 3 ? 8 : k.kind == 2 ? 2 : 1;
    const ParticleBin& bin = BinAt(kGlobalParticleBins, binIndex);
    EXPECT_EQ(bin.firstPage, last) << k.kind << " " << k.written;
    if (k.fresh) {
      EXPECT_EQ(bin.lastPage, head);
      // The fresh page is linked behind the old one and firstPage stays put, so vertices already
      // written remain reachable.
      EXPECT_EQ(NextPage(last), head);
      EXPECT_EQ(ParticlePageFreeList.Get(), PageLinkAt(11));
      EXPECT_EQ(bin.writeCount, n);
      EXPECT_EQ(VertexAt(head, 0).position[0], 1);
    } else {
      EXPECT_EQ(bin.lastPage, last);
      EXPECT_EQ(NextPage(last), 0u);
      EXPECT_EQ(ParticlePageFreeList.Get(), head);
      EXPECT_EQ(bin.writeCount, k.written + n);
      EXPECT_EQ(VertexAt(last, uint32_t(k.written)).position[2], 3);
    }
    // The live count grows by vertices, not emissions: one quad emission adds 8.
    EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, n);
  }
}

// An empty bin has a write count of 256, so even one vertex fails to fit (256 + 1 > 256) and a
// page is needed. With no earlier page to link from, the new page becomes both ends of the chain.
TEST_F(ParticleEmissionTest, AnEmptyBinTakesAPageOnItsFirstWrite) {
  TemplateValues v;
  const uint32_t def = Template(v);
  const uint32_t binIndex = memory::Ref<DrawableDef>(def).binIndex;
  Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
  const ParticleBin& bin = BinAt(kGlobalParticleBins, binIndex);
  EXPECT_EQ(bin.firstPage, PageLinkAt(0));
  EXPECT_EQ(bin.lastPage, PageLinkAt(0));
  EXPECT_EQ(bin.readIndex, 0);
  EXPECT_EQ(bin.writeCount, 1);
  EXPECT_EQ(ParticlePageFreeList.Get(), PageLinkAt(1));
  // The template took slot 0 and the block was copied into it again after the write.
  EXPECT_EQ(memory::Ref<DrawableDef>(def).slot, 0);
  EXPECT_EQ(SlotInUse(0), 1);
  EXPECT_EQ(SlotOwner(0), def);
  EXPECT_EQ(ParticleLoad.Get(), 2);  // (class 1 + 1) * 1
}

// The load is charged by lifetime class and vertex count whether or not the write succeeds. The
// failed write must leave the template without a slot and the bin without a page.
TEST_F(ParticleEmissionTest, AnEmptyFreeListWritesNothingButStillCounts) {
  ParticlePageFreeList = 0;
  TemplateValues v;
  v.kind = 2, v.lifetimeClass = 2;
  const uint32_t def = Template(v);
  Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
  EXPECT_EQ(BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).firstPage, 0u);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 0);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).slot, -1);
  EXPECT_EQ(ParticleLoad.Get(), 6);  // (class 2 + 1) * 2 vertices
}

// Calls the write routine directly, past the view test and load shedding, to see its result byte:
// 0 when refused, 1 when written.
TEST_F(ParticleEmissionTest, NoFreeSlotForATemplateWithoutVerticesRefusesTheWrite) {
  TemplateValues v;
  const uint32_t def = Template(v);
  for (int32_t s = 0; s < kParameterSlotCount; ++s) memory::Store32(SlotInUseAt(s), 1);
  memory::Ref<math::Vec3f>(position) = {1, 2, 3};
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, float, int32_t)>(kWriteAt, def, position, velocity,
                                                                               0.0f, 1)),
            0);
  // A refused write must not have taken a page, so the head of the free list is unchanged.
  EXPECT_EQ(ParticlePageFreeList.Get(), PageLinkAt(0));
  // With slot 9 free the write takes it.
  memory::Store32(SlotInUseAt(9), uint32_t(-1));
  EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, float, int32_t)>(kWriteAt, def, position, velocity,
                                                                               0.0f, 1)),
            1);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).slot, 9);
  EXPECT_EQ(VertexAt(PageLinkAt(0), 0).slotWord, 36);
}

// Positions are cut toward zero and keep their low 16 bits, so 40000.7 becomes 40000 - 65536 =
// -25536 and -32769 wraps to 32767. Velocities are multiplied by 4 and limited instead: 8191.9 * 4
// = 32767.6 gives 32767, and -8191.75 * 4 is exactly -32767.
TEST_F(ParticleEmissionTest, PositionsAndVelocitiesAreQuantised) {
  struct Case {
    float coordinate;
    int16_t word;
    float speed;
    int16_t speedWord;
  };
  const Case cases[] = {
      {40000.7f, -25536, 10000.0f, 32767},  // 40000 * 4 saturates
      {-3.9f, -3, -9000.0f, -32767},
      {5e9f, 0, 8191.9f, 32767},            // the conversion cannot hold 5e9
      {12.0f, 12, -8191.75f, -32767},
      {-32769.0f, 32767, 0.3f, 1},
  };
  TemplateValues v;
  const uint32_t def = Template(v);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    // The third speed is 0.25 in every case, so its word is always 0.25 * 4 = 1.
    Emit(def, {k.coordinate, 5, 6}, {k.speed, -k.speed, 0.25f}, 0.0f);
    // The bin is not reset between cases, so case i is found at vertex i of the first page.
    const ParticleVertex& out = VertexAt(PageLinkAt(0), uint32_t(i));
    EXPECT_EQ(out.position[0], k.word) << k.coordinate;
    EXPECT_EQ(out.velocity[0], k.speedWord) << k.speed;
    EXPECT_EQ(out.velocity[1], k.speedWord == 1 ? -1 : -k.speedWord) << k.speed;
    EXPECT_EQ(out.velocity[2], 1);
    EXPECT_EQ(out.birth, kClock);
    EXPECT_EQ(out.slotWord, 0);
  }
}

// Born a pre-age earlier: moved back along its path, the birth word that much older.
TEST_F(ParticleEmissionTest, APreAgedParticleIsMovedBackAlongItsPath) {
  TemplateValues v;
  // The start state is chosen so that the particle passes the requested point now. From z = 343.75
  // at speed -300, 5/16 of travel gives -93.75 and gravity adds 2 * 5 * 5 = 50, which lands on
  // 300; the speed is then -300 + 320 = 20, as requested.
  v.gravity = 2.0f;
  const uint32_t def = Template(v);
  Emit(def, {100, 200, 300}, {8, -4, 20}, 0.5f);
  // t = 5 ticks, dt = 5 / 16; vz0 = 20 - 32 * 5 * 2 = -300.
  const ParticleVertex& out = VertexAt(PageLinkAt(0), 0);
  EXPECT_EQ(out.birth, kClock - 5);
  EXPECT_EQ(out.position[0], 97);           // 97.5
  EXPECT_EQ(out.position[1], 201);          // 201.25
  EXPECT_EQ(out.position[2], 343);          // 300 + 93.75 - 50
  EXPECT_EQ(out.velocity[0], 32);
  EXPECT_EQ(out.velocity[1], -16);
  // The corrected starting speed is what gets quantised: -300 * 4 = -1200, not 20 * 4.
  EXPECT_EQ(out.velocity[2], -1200);
  // At the pre-age threshold itself the particle is born now.
  Emit(def, {100, 200, 300}, {8, -4, 20}, 0.01f);
  // The comparison is strict, so 0.01 leaves birth, position and speed unadjusted, and the speed
  // word is 20 * 4 = 80.
  EXPECT_EQ(VertexAt(PageLinkAt(0), 1).birth, kClock);
  EXPECT_EQ(VertexAt(PageLinkAt(0), 1).velocity[2], 80);
}

// A quad is four pairs of vertices at one position. The even vertex of a pair holds the scaled
// velocity, and the odd one holds the corner's two coordinates and its number in the same field.
// Vertex 5, for instance, belongs to corner 2 and holds 1, 1, 2.
TEST_F(ParticleEmissionTest, QuadVerticesCarryTheirCornersOnTheOddOnes) {
  TemplateValues v;
  v.kind = 3;
  const uint32_t def = Template(v);
  Emit(def, {1, 2, 3}, {5, 6, 7}, 0.0f);
  const int16_t corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint32_t i = 0; i < 8; ++i) {
    const ParticleVertex& out = VertexAt(PageLinkAt(0), i);
    EXPECT_EQ(out.position[1], 2);
    if (i % 2 == 0) {
      EXPECT_EQ(out.velocity[0], 20) << i;
      EXPECT_EQ(out.velocity[2], 28) << i;
    } else {
      EXPECT_EQ(out.velocity[0], corners[i / 2][0]) << i;
      EXPECT_EQ(out.velocity[1], corners[i / 2][1]) << i;
      EXPECT_EQ(out.velocity[2], int16_t(i / 2)) << i;
    }
  }
}

TEST_F(ParticleEmissionTest, AStreakPairsSecondVertexIsBornLater) {
  struct Case {
    float size;
    int16_t length;
  };
  // L = trunc(|size * 0.5| + 0.5); 1 when that is 0 but |size| > 0.5.
  const Case cases[] = {{9.0f, 5}, {-9.0f, 5}, {0.8f, 1}, {0.5f, 0}, {0.0f, 0}, {3.0f, 2}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    TemplateValues v;
    v.kind = 2, v.size0 = cases[i].size;
    const uint32_t def = Template(v);
    testing_particles::FreeAllPages();
    testing_particles::ResetBins(kGlobalParticleBins);
    testing_particles::FreeAllSlots();
    Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
    EXPECT_EQ(VertexAt(PageLinkAt(0), 0).birth, kClock) << cases[i].size;
    // Both vertices share one path, so the difference in birth is what gives the streak its
    // length.
    EXPECT_EQ(VertexAt(PageLinkAt(0), 1).birth, kClock + cases[i].length) << cases[i].size;
  }
}

// An emission is shed when r > 1 - p. With load 4, p is 0.5, so a draw of 0x8000 (exactly 0.5)
// passes and 0x8001 is shed. With p capped at 1 the limit is 0, so a draw of 0 still gets through
// at any load.
TEST_F(ParticleEmissionTest, LoadSheddingDropsEmissionsWhenTheDrawPassesOneLessTheLoad) {
  struct Case {
    int32_t load;     // p = load * 0.125, at most 1
    uint16_t draw;    // r = draw / 65536
    bool shed;
  };
  const Case cases[] = {{0, 0xFFFF, false}, {4, 0x8000, false}, {4, 0x8001, true},
                        {100, 0, false},    {100, 1, true},     {8, 1, true}};
  TemplateValues v;
  const uint32_t def = Template(v);
  for (const Case& k : cases) {
    ParticleLoad = k.load;
    math::RandomState = testing_particles::SeedFor(k.draw);
    // Comparing for a change is enough even on the first case, where the count goes from 256 in
    // the empty bin to 1 in its new page.
    const int32_t before = BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).writeCount;
    draws = 0;
    EmitAsIs(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
    EXPECT_EQ(draws, 1);
    const int32_t after = BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).writeCount;
    EXPECT_EQ(after == before, k.shed) << k.load << " " << k.draw;
    // An accepted emission costs (1 + 1) * 1 = 2, while a shed one costs nothing, so shedding does
    // not feed itself.
    EXPECT_EQ(ParticleLoad.Get(), k.shed ? k.load : k.load + 2) << k.load << " " << k.draw;
  }
}

// The view test sees the point moved by the current group's transform; the vertex keeps the
// group's own coordinates.
TEST_F(ParticleEmissionTest, TheViewTestSkipsEmissionsOutsideTheView) {
  TemplateValues v;
  const uint32_t def = Template(v);
  Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
  EXPECT_TRUE(viewTests.empty());

  // The emission above ran with the flag untouched and made no view test; from here on it is on.
  EmissionCullFlag = 1;
  outside = 1;
  draws = 0;
  Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
  ASSERT_EQ(viewTests.size(), 1u);
  EXPECT_EQ(viewTests[0].margin, kViewMargin);
  // The view test comes before the random draw, so a culled emission does not advance the random
  // sequence.
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(ParticleLoad.Get(), 0);  // not counted

  outside = 0;
  testing_particles::FreeAllPages();
  const uint32_t handle = Create();
  const float moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 200, 300};
  const uint32_t transform = Alloc(48);
  memory::CopyToGuest(transform, moved, 48);
  Call<Cdecl, void(uint32_t, uint32_t)>(kSetTransformAt, handle, transform);
  GroupCall(kBeginAt, handle);
  // The view test gets 1 + 100 = 101 and 3 + 300 = 303, while the vertex must keep 1 and 3,
  // because the group's transform can change after the particle is born.
  Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
  ASSERT_EQ(viewTests.size(), 2u);
  EXPECT_EQ(viewTests[1].point.x, 101.0f);
  EXPECT_EQ(viewTests[1].point.z, 303.0f);
  // The bins come first in a group, so the group's address also serves as the address of its bin
  // table.
  const ParticleBin& bin = BinAt(GroupAt(0), memory::Ref<DrawableDef>(def).binIndex);
  ASSERT_NE(bin.firstPage, 0u);
  EXPECT_EQ(VertexAt(bin.firstPage, 0).position[0], 1);
  EXPECT_EQ(VertexAt(bin.firstPage, 0).position[2], 3);
}

// A handle is slot | serial << 8, and slots are taken from the lowest free one: slot 0 with serial
// 1 is 0x100, slot 1 with serial 2 is 0x201. The serial lets an old handle be told from a new
// group in the same slot.
TEST_F(ParticleEmissionTest, GroupHandlesCountUpFromTheSerial) {
  // A nonzero id marks a slot as taken, so all must be cleared for creation to start at slot 0.
  for (uint32_t s = 0; s < kParticleGroupCount; ++s) Group(s).id = 0;
  ParticleGroupSerial = 1;
  EXPECT_EQ(Create(), 0x100u);
  EXPECT_EQ(Create(), 0x201u);
  EXPECT_EQ(Group(1).emptyUpdates, 0);
  EXPECT_EQ(Group(1).transform[0], 1.0f);  // identity
  EXPECT_EQ(Group(1).transform[9], 0.0f);
  for (uint32_t s = 2; s < kParticleGroupCount; ++s) EXPECT_EQ(Create(), s | (s + 1) << 8);
  EXPECT_EQ(Create(), 0u);  // a seventeenth
  // Sixteen groups take the serial from 1 to 17; the refused seventeenth does not use one up.
  EXPECT_EQ(ParticleGroupSerial.Get(), 17u);
}

TEST_F(ParticleEmissionTest, OnlyAnExistingGroupsHandleIsValid) {
  Group(3).id = 0x503;
  Group(0).id = 0;
  // Where a seventeenth group's id would lie: a slot of 16 is never valid, whatever is there.
  memory::Store32(GroupAt(16) + offsetof(ParticleGroup, id), 0x510);
  struct Case {
    uint32_t handle, result;
  };
  // Only the low byte of the result is the answer; the upper bits are left over from the handle.
  // So 0x503 gives 0x501, and 0x603, same slot but another serial, gives 0x600. Handles 0x500 and
  // 0 both name the free slot 0, and 0 is refused even though it equals that slot's id. 0x1FF
  // names slot 255, out of range.
  const Case cases[] = {{0x503, 0x501}, {0x603, 0x600}, {0x510, 0x500}, {0x500, 0x500}, {0, 0}, {0x1FF, 0x100}};
  for (const Case& k : cases) EXPECT_EQ(Valid(k.handle), k.result) << std::hex << k.handle;
}

TEST_F(ParticleEmissionTest, BeginEndSetAndDestroyActOnValidHandlesOnly) {
  for (uint32_t s = 0; s < kParticleGroupCount; ++s) Group(s).id = 0;
  ParticleGroupSerial = 1;
  const uint32_t a = Create(), b = Create();
  // The low byte is 0x34, slot 52, beyond the sixteen groups, so the call must change nothing.
  GroupCall(kBeginAt, 0x1234);
  EXPECT_EQ(ParticleEmissionTarget.Get(), kGlobalParticleBins);
  GroupCall(kBeginAt, a);
  EXPECT_EQ(CurrentParticleGroup.Get(), GroupAt(0));
  EXPECT_EQ(ParticleEmissionTarget.Get(), GroupAt(0));
  GroupCall(kEndAt, 0x1234);
  EXPECT_EQ(CurrentParticleGroup.Get(), GroupAt(0));
  GroupCall(kEndAt, b);  // another group's handle ends the current one too
  EXPECT_EQ(CurrentParticleGroup.Get(), 0u);
  EXPECT_EQ(ParticleEmissionTarget.Get(), kGlobalParticleBins);

  const float t[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 5, 6, 7};
  const uint32_t transform = Alloc(48);
  memory::CopyToGuest(transform, t, 48);
  Call<Cdecl, void(uint32_t, uint32_t)>(kSetTransformAt, 0x999, transform);
  EXPECT_EQ(Group(1).transform[0], 1.0f);
  Call<Cdecl, void(uint32_t, uint32_t)>(kSetTransformAt, b, transform);
  EXPECT_EQ(Group(1).transform[0], 2.0f);
  EXPECT_EQ(Group(1).transform[11], 7.0f);

  // Destroying gives the group's pages back and frees its id.
  TemplateValues v;
  const uint32_t def = Template(v);
  // Between begin and end the emission goes to b's bins, so the one page missing from the free
  // list belongs to that group and must come back when it is destroyed.
  GroupCall(kBeginAt, b);
  Emit(def, {1, 2, 3}, {0, 0, 0}, 0.0f);
  GroupCall(kEndAt, b);
  EXPECT_EQ(FreeCount(), kParticlePageCount - 1);
  // Adding 0x10000 changes the serial part and keeps slot 0, so the handle names an occupied slot
  // but not the group living there.
  GroupCall(kDestroyAt, a + 0x10000);  // stale
  EXPECT_EQ(Group(0).id, a);
  GroupCall(kDestroyAt, b);
  EXPECT_EQ(Group(1).id, 0u);
  EXPECT_EQ(FreeCount(), kParticlePageCount);
  EXPECT_EQ(BinAt(GroupAt(1), memory::Ref<DrawableDef>(def).binIndex).writeCount, 256);
}

TEST_F(ParticleEmissionTest, ReleasingBinsReturnsEveryChainPageAndEmptiesTheBins) {
  const uint32_t table = Alloc(kBinTableBytes);
  // Bin 7 holds pages 2 -> 4 -> 6, bin 159 page 9.
  ParticlePageFreeList = PageLinkAt(20);
  memory::Store32(PageLinkAt(20), 0);
  memory::Store32(PageLinkAt(2), PageLinkAt(4));
  memory::Store32(PageLinkAt(4), PageLinkAt(6));
  memory::Store32(PageLinkAt(6), 0x4444);  // never followed past the last page
  BinAt(table, 7) = {PageLinkAt(2), PageLinkAt(6), 3, 100};
  BinAt(table, 159) = {PageLinkAt(9), PageLinkAt(9), 0, 1};
  // A bin without pages but with leftover counters, to check that these are put back to 0 and 256
  // as well.
  BinAt(table, 0) = {0, 0, 5, 17};
  // A thiscall routine takes its object pointer in ecx.
  c.ecx = table;
  Call<guest::Thiscall, void(uint32_t)>(kReleaseBinsAt, table);
  // Returned one by one to the head: 2, 4, 6, then 9.
  EXPECT_EQ(ParticlePageFreeList.Get(), PageLinkAt(9));
  EXPECT_EQ(NextPage(PageLinkAt(9)), PageLinkAt(6));
  EXPECT_EQ(NextPage(PageLinkAt(6)), PageLinkAt(4));
  EXPECT_EQ(NextPage(PageLinkAt(4)), PageLinkAt(2));
  EXPECT_EQ(NextPage(PageLinkAt(2)), PageLinkAt(20));
  for (uint32_t i : {0u, 7u, 159u}) {
    const ParticleBin& bin = BinAt(table, i);
    EXPECT_EQ(bin.firstPage, 0u);
    EXPECT_EQ(bin.lastPage, 0u);
    EXPECT_EQ(bin.readIndex, 0);
    EXPECT_EQ(bin.writeCount, 256);
  }
}

// The 0x5A fill makes any field the constructor leaves alone visible afterwards. The bins and
// transform must be overwritten, while the id and update counter keep the pattern, so whoever
// creates a group has to set them.
TEST_F(ParticleEmissionTest, ConstructingAGroupEmptiesItsBinsAndZeroesItsTransform) {
  const uint32_t g = AllocFilled(sizeof(ParticleGroup));
  memory::FillGuest(g, 0x5A, sizeof(ParticleGroup));
  c.ecx = g;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kGroupConstructAt, g)), g);
  const ParticleGroup& group = memory::Ref<ParticleGroup>(g);
  for (int i = 0; i < kBinCount; ++i) {
    EXPECT_EQ(group.bins[i].firstPage, 0u) << i;
    EXPECT_EQ(group.bins[i].lastPage, 0u) << i;
    EXPECT_EQ(group.bins[i].readIndex, 0) << i;
    EXPECT_EQ(group.bins[i].writeCount, 256) << i;
  }
  for (int i = 0; i < 12; ++i) EXPECT_EQ(memory::Load32(g + 2560 + 4 * uint32_t(i)), 0u) << i;
  EXPECT_EQ(group.id, 0x5A5A5A5Au);  // not the constructor's to set
  EXPECT_EQ(uint32_t(group.emptyUpdates), 0x5A5A5A5Au);
  c.ecx = g;
  // Only the bin table is refilled, and the group reference still views the same guest memory. Bin
  // 80, in the middle of the table, stands as a sample for the reset.
  memory::FillGuest(g, 0x5A, kBinTableBytes);
  Call<guest::Thiscall, void(uint32_t)>(kResetBinsAt, g);
  EXPECT_EQ(group.bins[80].readIndex, 0);
  EXPECT_EQ(group.bins[80].writeCount, 256);
}

// The spray: offset (C, B, A) of draws r1..r3 around the base, turned by the shape's angles;
// velocity pushed along its direction by r4, turned by a random angle about z and the cone
// times r5 about y.
TEST_F(ParticleEmissionTest, RandomDirectionInConeDrawsInItsOrder) {
  struct Turn {
    uint32_t matrix;
    int32_t axis, angle;
  };
  std::vector<Turn> turns;
  // The fake records each turn and leaves the matrix as it was, so the expected vectors can be
  // computed without any rotation and the angles are checked separately.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(kRotateAt, [&](uint32_t m, int32_t axis, int32_t angle) {
    turns.push_back({m, axis, angle});
    return m;
  });
  EmitterShape s{};
  s.position[0] = 10, s.position[1] = 20, s.position[2] = 30;
  // A 3-4-5 triangle, so the direction is exactly (0.6, 0.8, 0) and the speed change shows up as
  // those fractions.
  s.velocity[0] = 3, s.velocity[1] = 4, s.velocity[2] = 0;
  s.turnZ = 0x1234, s.turnY = 0x2345;
  s.spread[0] = 8, s.spread[1] = 16, s.spread[2] = 32;
  s.speedSpread = 10;
  s.coneAngle = 1000;
  const uint32_t shape = Alloc(sizeof(EmitterShape));
  memory::Ref<EmitterShape>(shape) = s;
  const uint32_t seed = 0x13579BDF;
  math::RandomState = seed;
  uint32_t st = seed;
  float r[5];
  uint16_t inlineDraw = 0;
  // Replays the generator to predict the draws. Five are turned into floats, and one raw 16-bit
  // value is taken between the fourth and the fifth, making six steps in all.
  for (int i = 0; i < 5; ++i) {
    st = testing_particles::Step(st);
    if (i == 4) {
      inlineDraw = uint16_t(st >> 16);
      st = testing_particles::Step(st);
    }
    r[i] = float(st >> 16) * testing_particles::kDrawUnit;
  }
  const uint32_t positionOut = Alloc(12), velocityOut = Alloc(12);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kConeAt, shape, positionOut, velocityOut);
  EXPECT_EQ(c.esp, kStackTop);
  // Equal end states show that the routine took as many steps as the replay, with no extra or
  // missing draw.
  EXPECT_EQ(math::RandomState.Get(), st);
  const math::Vec3f p = memory::Ref<math::Vec3f>(positionOut);
  // The draws fill the offset backwards: the first goes to z, the second to y, the third to x.
  // Subtracting 0.5 centres the spread, so a spread of 8 moves x by at most 4 either way.
  EXPECT_FLOAT_EQ(p.x, 10 + (r[2] - 0.5f) * 8);
  EXPECT_FLOAT_EQ(p.y, 20 + (r[1] - 0.5f) * 16);
  EXPECT_FLOAT_EQ(p.z, 30 + (r[0] - 0.5f) * 32);
  const math::Vec3f vOut = memory::Ref<math::Vec3f>(velocityOut);
  EXPECT_FLOAT_EQ(vOut.x, 3 + 0.6f * (r[3] - 0.5f) * 10);
  EXPECT_FLOAT_EQ(vOut.y, 4 + 0.8f * (r[3] - 0.5f) * 10);
  EXPECT_FLOAT_EQ(vOut.z, 0.0f);
  ASSERT_EQ(turns.size(), 4u);
  EXPECT_EQ(turns[0].axis, 2);
  EXPECT_EQ(turns[0].angle, 0x1234);
  EXPECT_EQ(turns[1].axis, 1);
  EXPECT_EQ(turns[1].angle, 0x2345);
  // The shape's two turns build up in one matrix for the position; the random pair that follows
  // uses another one for the velocity.
  EXPECT_EQ(turns[1].matrix, turns[0].matrix);
  EXPECT_EQ(turns[2].axis, 2);
  EXPECT_EQ(turns[2].angle, int32_t(inlineDraw));
  EXPECT_NE(turns[2].matrix, turns[0].matrix);
  EXPECT_EQ(turns[3].axis, 1);
  // The cone angle is scaled by the last draw and cut to an integer, so it lies from 0 up to, but
  // not including, 1000.
  EXPECT_EQ(turns[3].angle, int32_t(1000 * r[4]));
}

}  // namespace
}  // namespace effects::emission_test
