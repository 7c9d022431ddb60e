/*
 * Drives power 16 through its guest entry points and checks what it asks of the engine. SetUp
 * plants constants and puts a scripted answer behind the engine addresses the power calls; those
 * answers check some arguments in place and append others to the fixture's vectors. A test then
 * creates an instance, sets state::GameTick and switches such as markerDue, calls Update and
 * compares the records. The answers capture the fixture itself, so a switch changed after SetUp
 * takes effect on the next call, but clip must be set before Create for construction to see it.
 */
#include "title/powers/power16.h"

#include <cmath>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// Gives EXPECT_EQ a type it can compare and print. The comparison is exact, so test inputs need to
// be values that float arithmetic keeps exact, such as 0.5 and 0.25.
std::vector<float> P16V(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One recorded call of the constructor at 0xE6E4B, kept so that a test can check its arguments
// after Update has returned.
struct P16Launched {
  uint32_t block, creator;
  std::vector<float> at, direction;
  int32_t kind;
  uint32_t name;
  // Number of end calls already recorded at the moment of the launch. Final counts can't show the
  // order inside one update; a 0 here proves that the launch came before the end.
  size_t endsBefore;
};

class Power16Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The seven values all differ, so reading the wrong constant gives a wrong number: the facing
    // (0.5, 0.25, 0) times 4 is (2, 1, 0), while times 2 it would be (1, 0.5, 0).
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{{0x1B58D0, 0.375f},
                                                                       {0x1BFD5C, 0.625f},
                                                                       {0x1B3D70, 1.0f},
                                                                       {0x1B4B2C, 4.0f},
                                                                       {0x1B4994, 2.0f},
                                                                       {0x1B4948, 30.0f},
                                                                       {0x1BFD60, 5.0f}})
      PlantF32(at, v);
    PlantU32(0x1E4698, 0x5A0);
    PlantU32(0x1E4694, 0x5A1);
    PlantU32(kPower16InstanceVtable + 4, PowerTestEntry(50));
    // 2.59 x 30 is 77.7, and a fraction above one half tells truncation (77) from rounding (78).
    SetStat(0x934CC, 2.59f);
    // Writes the clip through out and returns its length. With a clip, 40 ticks on top of the
    // start tick 2000 give the end tick 2040; with clip 0 the answer is -1 and the end tick stays
    // 2000.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          played.push_back({alt, name, uint32_t(mode), flags, out});
          EXPECT_EQ(blend, 0.375f);
          if (out) memory::Store32(out, clip);
          return clip ? 40 : -1;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t a, float t, int32_t kind) {
      EXPECT_EQ(a, clip);
      EXPECT_EQ(t, 0.625f);
      EXPECT_EQ(kind, 3);
      ++markersAdded;
      return 0x20001u;
    });
    // 0 means the marker is due and 2 means it is not, so the answer can't be read as a plain
    // boolean.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t a, uint32_t handle, uint32_t consume) {
          tests.push_back({player, a, handle, consume});
          return markerDue ? 0u : 2u;
        });
    // The 56 bytes cleared begin at +60 of the instance, and 60 + 56 = 116 is exactly its
    // allocated size, so a longer fill would run past the block.
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [this](uint32_t r) {
      groupEvents.push_back({0, r});
      // The record's construction: no group taken yet (created byte and handle 0), the
      // transform cleared; the direction it then sets is not read here.
      memory::FillGuest(r, 0, 56);
      return r;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t r, uint32_t p, uint32_t d) {
      groupEvents.push_back({1, r});
      transforms.push_back({P16V(memory::Ref<Vec3f>(p)), P16V(memory::Ref<Vec3f>(d))});
    });
    // Begin takes a group on first use, as the real one does when the record holds none.
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t r) {
      groupEvents.push_back({2, r});
      memory::Store8(r, 1);
      memory::Store32(r + 4, 0x205);
    });
    // Receives the group handle (0x205), unlike the other group calls, which receive the address
    // of the record.
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t g) { groupEvents.push_back({3, g}); });
    Fake<Thiscall, void(uint32_t)>(0x9B618, [this](uint32_t r) {
      groupEvents.push_back({4, r});
      memory::Store8(r, 0);
      memory::Store32(r + 4, 0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t at, uint32_t v, float age) {
          EXPECT_EQ(def, 0x44E0E0u);
          EXPECT_EQ(v, 0x2AFA3Cu);
          EXPECT_EQ(age, 0.0f);
          emitted.push_back(P16V(memory::Ref<Vec3f>(at)));
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t node) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 9);
      memory::Ref<Vec3f>(out) = {1.0f, 2.0f, 3.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<Vec3f>(out) = {0.5f, 0.25f, 0.0f};
      return out;
    });
    // Gives the new object the two fields used after the launch: its vtable at +0, and at +88 the
    // object that the call at 0x162571 then receives first.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
        0xE6E4B, [this](uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy, float dz,
                        int32_t kind, uint32_t name) {
          launched.push_back({self, creator, {x, y, z}, {dx, dy, dz}, kind, name, endCalls.size()});
          memory::Store32(self, effectTable);
          memory::Store32(self + 88, kindObject);
          return self;
        });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t delta, uint32_t from, uint32_t to, uint32_t reference) {
          casts.push_back({o, uint32_t(delta), from, to, reference});
          return cast;
        });
    kindObject = Alloc(40);
    cast = Alloc(40);
    // The launch stores a float through the pointer at +8, so it has to lead to writable memory.
    memory::Store32(cast + 8, Alloc(16));
    motion = Alloc(8);
    // Slot 5 hands out the vector (1, 2, 3) and slot 4 takes the new velocity.
    memory::Store32(motion, MakeVtable({0, 0, 0, 0, PowerTestEntry(81), PowerTestEntry(82)}));
    effectTable = Alloc(4 * 40);
    memory::Store32(effectTable + 4 * 34, PowerTestEntry(80));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(80), [this](uint32_t) {
      ++motionAsked;
      return motion;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(PowerTestEntry(82), [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, 2.0f, 3.0f};
      return out;
    });
    // The first number is 1 when the object passed is the block launched last, so one comparison
    // covers both identity and velocity. A launch must have been recorded before, because back()
    // on an empty vector is undefined.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(PowerTestEntry(81), [this](uint32_t, uint32_t e, uint32_t v) {
      velocities.push_back({float(e == launched.back().block), memory::LoadF32(v), memory::LoadF32(v + 4),
                            memory::LoadF32(v + 8)});
    });
  }
  // The instance gets level 3; no test reads back 0x1111 or 0x2222.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB8C33, descriptor, 3, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB898D, p, 1, 2, 3, 4); }
  Power16Instance& P(uint32_t at) { return memory::Ref<Power16Instance>(at); }

  uint32_t clip = 0x7A10, kindObject = 0, cast = 0, motion = 0, effectTable = 0;
  bool markerDue = false;
  int32_t markersAdded = 0, motionAsked = 0;
  // The first number of a groupEvents entry names the call: 0 record constructed, 1 transform set,
  // 2 group begun, 3 group ended, 4 group given back. The second is the address or handle it was
  // given.
  std::vector<std::vector<uint32_t>> played, tests, groupEvents, casts;
  std::vector<std::vector<std::vector<float>>> transforms;
  std::vector<std::vector<float>> emitted, velocities;
  std::vector<P16Launched> launched;
};

// Tries an empty list, a list with another type, and a list with the match behind the other type.
// Returning the component's address would also be true in a condition, but fails the comparison
// with 1.
TEST_F(Power16Test, TheEffectComponentTestAnswersOneOrZeroNeverTheComponent) {
  const uint32_t o = MakeObject();
  memory::Store32(o + power_testing::kObjList, MakeVtable({0, 0, 0x10538A}));
  const auto carries = [&] { return Call<Cdecl, uint32_t(uint32_t)>(0xB88C7, o); };
  EXPECT_EQ(carries(), 0u);
  typeOfVtable[0x888000] = 0x1DD999;  // another kind of component
  const uint32_t other = Alloc(16);
  memory::Store32(other, 0x888000);
  Attached(o).push_back(other);
  EXPECT_EQ(carries(), 0u);
  typeOfVtable[0x888800] = 0x1DD888;
  const uint32_t effect = Alloc(16);
  memory::Store32(effect, 0x888800);
  Attached(o).push_back(effect);
  EXPECT_EQ(carries(), 1u);
  EXPECT_EQ(findTypes.back(), 0x1DD888u);
}

TEST_F(Power16Test, DescriptorAndConstructionStartTheAnimationAndTheLaunchMarker) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB8880, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 16u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 1);
  EXPECT_EQ(Descriptor(descriptor).vtable, 0x1BFD94u);
  const uint8_t flags[6] = {0, 0, 1, 1, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 116u);
  EXPECT_EQ(P(p).base.vtable, 0x1BFDE4u);
  EXPECT_EQ(P(p).base.level, 3);
  EXPECT_EQ(groupEvents, (std::vector<std::vector<uint32_t>>{{0, p + 60}}));
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A1, 1, 0x802, p + 56}}));
  EXPECT_EQ(P(p).animation, clip);
  EXPECT_EQ(P(p).endTick, 2040);
  EXPECT_EQ(P(p).marker, 0x20001u);

  // A failed allocation must come back as 0, without a constructor running on address 0.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

TEST_F(Power16Test, ParticlesStreamUntilTheMarkerThenTheObjectIsLaunchedAndThePowerEndsOnTime) {
  const uint32_t p = Create();
  // Drops the construction event, so that the list compared below holds just what this update
  // adds.
  groupEvents.clear();
  Update(p);
  // The group's frame at the hand, pointing up its y axis; the emission ahead along the facing.
  EXPECT_EQ(groupEvents, (std::vector<std::vector<uint32_t>>{{1, p + 60}, {2, p + 60}, {3, 0x205}}));
  EXPECT_EQ(transforms, (std::vector<std::vector<std::vector<float>>>{{{1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}}}));
  EXPECT_EQ(emitted, (std::vector<std::vector<float>>{{2.0f, 1.0f, 0.0f}}));
  EXPECT_EQ(tests, (std::vector<std::vector<uint32_t>>{{hero + 164, clip, 0x20001, 1}}));
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(endCalls.empty());

  // The marker on the update the animation ends: the launch comes first.
  markerDue = true;
  // 2040 is also the end tick, so the launch and the end fall into the same update and their order
  // can be checked.
  state::GameTick = 2040;
  Update(p);
  EXPECT_EQ(emitted.size(), 2u);
  ASSERT_EQ(launched.size(), 1u);
  const P16Launched& l = launched[0];
  EXPECT_EQ(allocated.back(), 208u);
  EXPECT_EQ(l.creator, hero);
  EXPECT_EQ(l.at, (std::vector<float>{2.0f, 2.5f, 3.0f}));  // the hand plus the facing x 2
  EXPECT_EQ(l.direction, (std::vector<float>{0.5f, 0.25f, 0.0f}));
  EXPECT_EQ(l.kind, 53);
  EXPECT_EQ(l.name, 0x1BFDFCu);
  EXPECT_EQ(l.endsBefore, 0u);
  EXPECT_EQ(casts, (std::vector<std::vector<uint32_t>>{{kindObject, 0, 0x1E4190, 0x1E46DC, 0}}));
  EXPECT_EQ(memory::Load32(cast + 20), 77u);  // 2.59 x 30, truncated
  EXPECT_EQ(memory::LoadF32(memory::Load32(cast + 8)), 5.0f);
  EXPECT_EQ(memory::Load32(cast + 24), 3u);
  EXPECT_EQ(motionAsked, 2);
  // The vector (1, 2, 3) from the motion object times 5; the leading 1 confirms that the launched
  // block was the one passed.
  EXPECT_EQ(velocities, (std::vector<std::vector<float>>{{1.0f, 5.0f, 10.0f, 15.0f}}));
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});

  // Launched: no more particles or marker tests.
  const size_t events = groupEvents.size();
  // markerDue is still true here, so it is the cleared marker field that must prevent a second
  // launch.
  Update(p);
  EXPECT_EQ(groupEvents.size(), events);
  EXPECT_EQ(tests.size(), 2u);
  EXPECT_EQ(launched.size(), 1u);
}

TEST_F(Power16Test, AfterAFailedAllocationTheLaunchIsGivenUpAndThePowerRunsOn) {
  const uint32_t p = Create();
  markerDue = true;
  failAllocations = true;
  Update(p);
  EXPECT_EQ(allocated.back(), 208u);
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(casts.empty());
  EXPECT_TRUE(velocities.empty());
  // The marker is cleared although nothing was launched, so later updates don't try again. The
  // tick is still short of 2040, hence no end call yet.
  EXPECT_EQ(P(p).marker, 0u);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2040;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power16Test, TheDestructorGivesBackTheParticleGroupItTook) {
  const uint32_t p = Create();
  // With flags 0 the instance is torn down but its memory is kept, which is why p shows up in
  // baseDestroyed and not in freed.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB896B, p, 0);
  EXPECT_EQ(groupEvents.size(), 1u);  // no group taken, none given back
  EXPECT_TRUE(freed.empty());

  const uint32_t q = Create();
  // One update is enough to make the record take a group, and that group is what the destructor
  // then has to give back.
  Update(q);
  groupEvents.clear();
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB896B, q, 1);
  EXPECT_EQ(groupEvents, (std::vector<std::vector<uint32_t>>{{4, q + 60}}));
  EXPECT_EQ(baseDestroyed, (std::vector<uint32_t>{p, q}));
  EXPECT_EQ(freed, std::vector<uint32_t>{q});
}

// markerDue stays false, so the launch follows from having no marker at all, not from a marker
// test. Tick 2001 is past the end tick 2000, and a single update emits, launches and ends.
TEST_F(Power16Test, AMissingAnimationLaunchesAtOnceAndEnds) {
  clip = 0;
  const uint32_t p = Create();
  EXPECT_EQ(markersAdded, 0);
  EXPECT_EQ(P(p).endTick, 2000);
  state::GameTick = 2001;
  Update(p);
  EXPECT_TRUE(tests.empty());
  EXPECT_EQ(emitted.size(), 1u);
  EXPECT_EQ(launched.size(), 1u);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
