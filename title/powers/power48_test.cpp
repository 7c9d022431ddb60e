/*
 * Runs power 48 through its bound entry addresses against fakes of routines it relies on, and
 * checks what those fakes saw. SetUp plants constants, lengths and stats and installs the fakes,
 * many of which append their arguments to vectors in the fixture. The tests build an instance with
 * Create or Ringing, step it with Update, then compare the vectors and the instance's fields.
 * Expected numbers follow from the planted ones, so a changed plant has to be carried through to
 * the expectations.
 */
#include "title/powers/power48.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

constexpr uint32_t kP48TestFlags = 148;  // the test object's slot 19 answer

// One call of the fake at 0x97725, with the fields in argument order.
struct P48Status {
  uint32_t object;
  int32_t a, t;
  float m;
};

class Power48Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // These values are exact in binary. The 30 comes back as the size in the first quads record
    // and the 7 as the size of the burst.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1B4994, 2.0f}, {0x1B4A20, 0.375f}, {0x1B4948, 30.0f}, {0x1B3D70, 1.0f}, {0x1B49F4, 3.0f},
             {0x1B4FD4, 5.0f}, {0x1B8490, 9.0f},   {0x1B4B34, 7.0f},  {0x1B4A68, 1.5f}, {0x1B4A24, 0.75f},
             {0x1B4A0C, 2.25f}, {0x1B3D48, 0.125f}, {0x1B4FE8, 4.0f}})
      PlantF32(at, v);
    PlantU32(0x1E4578, 0x5A0);
    PlantU32(0x1E4574, 0x5A1);
    // A sample name comes back in sounds with 0x100000 added, so 0x5B2 is later seen as 0x1005B2.
    PlantU32(0x1E4580, 0x5B0);
    PlantU32(0x1E4584, 0x5B1);
    PlantU32(0x1E4588, 0x5B2);
    PlantU32(0x2AFAC8, 0x5917);
    // The lengths are compared so that one more update is needed to leave a phase: 45 puts the
    // burst on update 46, and 140 ends the ring on its update 141.
    Power48ChargeLength = 45;
    Power48RingLength = 140;
    instanceSlots = MakeVtable({0, PowerTestEntry(50), 0, 0, 0, PowerTestEntry(63)});
    Fake<Thiscall, void(uint32_t)>(PowerTestEntry(63), [this](uint32_t self) { slot5.push_back(self); });
    // The slots are copied to the fixed table address, so that virtual calls on an instance land
    // in the fakes.
    for (uint32_t k = 0; k < 6; ++k) PlantU32(kPower48InstanceVtable + 4 * k, memory::Load32(instanceSlots + 4 * k));
    memory::Store32(objectTable + 4 * 19, PowerTestEntry(61));
    // The answer is read from the object itself, which lets each target carry its own flags.
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(61), [](uint32_t o) { return memory::Load32(o + kP48TestFlags); });
    listTable = MakeVtable({0, 0, 0x10538A, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(62)});
    // Slot 12 of the table; the list recorded here is the address inside the object, object + 120,
    // and not the object.
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(62), [this](uint32_t list, float v) {
      memberCalls.push_back({list, v});
    });
    memory::Store32(hero + power_testing::kObjList, listTable);
    SetStat(0x932EC, 40.0f);  // radius 80
    SetStat(0x934A4, 0.5f);
    SetStat(0x934CC, 2.2f);
    for (uint32_t k : {0x932ECu, 0x93364u, 0x934A4u})
      Fake<Thiscall, float(uint32_t, int32_t)>(k, [this, k](uint32_t stats, int32_t) {
        // Checks that the getter is handed the stat table inside the descriptor, 780 bytes in. The
        // key k is captured by value because the fake outlives the loop.
        EXPECT_EQ(stats, descriptor + 780) << "the power's table";
        return stats_[k];
      });
    // The fraction must be dropped: rounding 2.9 would give 3, and a third target would then be
    // caught.
    SetStat(0x93364, 2.9f);  // at most two objects
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t, uint32_t alt, uint32_t name, int32_t mode, float, uint32_t flags, uint32_t out) {
          played.push_back({alt, name, uint32_t(mode), flags, out});
          return frames;
        });
    Fake<Thiscall, void(uint32_t, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x75087, [this](uint32_t self, float, float, float, float size, float f, uint32_t a, uint32_t b, uint32_t cc,
                        uint32_t n, uint32_t kind) {
          // Size and f are cut to whole numbers to fit a row of integers, so a difference in their
          // fractions goes unseen.
          quads.push_back({self, uint32_t(size), uint32_t(f), a, b, cc, n, kind});
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      sounds.push_back(item);
      return 1;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          // The x coordinate encodes the node number, so a position shows which node it was taken
          // from.
          memory::Ref<Vec3f>(out) = {float(node) * 10.0f, 1.0f, 2.0f};
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 0.0f};
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      emits.push_back(def);
    });
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float, float, float, float, float, uint32_t, uint32_t, uint32_t,
                                                uint32_t, uint32_t, uint32_t, uint32_t) { ++sprites; });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t node) { gridMoves.push_back(node); });
    // This fake and the next share one vector, so an expectation on unlinked covers both entries.
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t node) {
      unlinked.push_back(node);
      return node;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [this](uint32_t node) {
      unlinked.push_back(node);
      return node;
    });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float, float, float size, uint32_t a, uint32_t b, uint32_t cc, float) {
          bursts.push_back({uint32_t(x), uint32_t(size), a, b, cc});
        });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      // The two words are copied during the call, so the record doesn't depend on the mask's
      // storage afterwards.
      pushedMask = {memory::Load32(mask), memory::Load32(mask + 4)};
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float, float z0, float x1, float, float, uint32_t out, int32_t cap) {
          boxes.push_back({x0, z0, x1});
          EXPECT_EQ(cap, 32);
          // The fake returns found as it is, whatever the box, so any filtering the tests see is
          // the power's own. It doesn't stop at cap; a test must keep found below 32 entries.
          for (size_t k = 0; k < found.size(); ++k) memory::Store32(out + 4 * uint32_t(k), found[k]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return uint32_t(found.size());
        });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      // Length in the plane, from the first two floats. An offset of (4, 3) gives exactly 5, which
      // the edge case in the ring test rests on.
      return std::sqrt(double(memory::LoadF32(v)) * memory::LoadF32(v) +
                       double(memory::LoadF32(v + 4)) * memory::LoadF32(v + 4));
    });
    Fake<Cdecl, uint8_t(uint32_t, int32_t, int32_t, float)>(0x97725, [this](uint32_t o, int32_t a, int32_t t, float m) {
      statuses.push_back({o, a, t, m});
      // With refusing left at 0, each real object is accepted.
      return uint8_t(o != refusing);
    });
    // A full turn is 65536 units: 16384 is a quarter turn, with a cosine of about 0.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.14159265358979 / 32768.0); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.14159265358979 / 32768.0); });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB6C58, descriptor, 2, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB73DD, p, 1, 2, 3, 4); }
  Power48Instance& P(uint32_t at) { return memory::Ref<Power48Instance>(at); }
  // A target at (x, y) from the ring's centre.
  uint32_t Target(float x, float y, uint32_t high = 0x10, uint32_t flags = 0) {
    // The ring is centred on the hero at (10, 20), so x and y are offsets from there. The default
    // high word 0x10 is one that qualifies; 0x8 is not.
    const uint32_t o = MakeObject(10.0f + x, 20.0f + y, 30.0f);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    memory::Store32(o + kP48TestFlags, flags);
    memory::Store32(o + power_testing::kObjList, listTable);
    return o;
  }
  // Skips the charge by setting the phase and kind that the burst leaves behind, so the first
  // Update is already the first of the ring.
  uint32_t Ringing() {
    const uint32_t p = Create();
    P(p).phase = 1;
    P(p).base.kind = 0;
    return p;
  }

  int32_t frames = 40, sprites = 0;
  uint32_t instanceSlots = 0, listTable = 0, refusing = 0;
  std::vector<std::vector<uint32_t>> played, quads, bursts;
  std::vector<std::pair<uint32_t, float>> memberCalls;
  std::vector<uint32_t> sounds, emits, gridMoves, unlinked, slot5, found, pushedMask;
  std::vector<std::vector<float>> boxes;
  std::vector<P48Status> statuses;
};

TEST_F(Power48Test, ChargeGrowsTheGlowForFortySixUpdatesThenBurstsIntoTheRing) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB6A7C, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 48u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 6);
  const uint8_t flags[6] = {1, 0, 0, 1, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 128u);
  EXPECT_EQ(Power48MaximumRadius, 80.0f);
  EXPECT_EQ(P(p).base.kind, 3);
  EXPECT_EQ(P(p).frames, 40);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A1, 0, 0x802, 0}}));
  EXPECT_EQ(quads, (std::vector<std::vector<uint32_t>>{{p + 60, 30, 1, 120, 120, 50, 36, 0}}));
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5B0 + 0x100000, 0x5B1 + 0x100000}));

  for (int k = 1; k <= 20; ++k) Update(p);
  // (20 / 40 + 1) x 30 = 45.
  EXPECT_EQ(memory::LoadF32(p + 60 + kPower48GlowSize), 45.0f);
  EXPECT_EQ(memory::LoadF32(p + 60 + kPower48GlowSizeB), 45.0f);
  // The falloff is the inverse square of the size: 45 x 45 = 2025.
  EXPECT_FLOAT_EQ(memory::LoadF32(p + 60 + kPower48GlowFalloff), 1.0f / 2025.0f);
  EXPECT_EQ(memory::Ref<Vec3f>(p + 60 + kPower48GlowPosition).x, 0.0f);  // node 0, by (B - A) + A
  EXPECT_EQ(sprites, 20 * 10);
  EXPECT_EQ(emits.size(), 20u * 10u);
  // Update 45 is still part of the charge; the burst needs the count to go past the length.
  for (int k = 21; k <= 45; ++k) Update(p);
  EXPECT_EQ(P(p).phase, 0);
  EXPECT_TRUE(bursts.empty());
  Update(p);
  EXPECT_EQ(bursts, (std::vector<std::vector<uint32_t>>{{10, 7, 0x44DB78, 0x44DBD0, 0x44DB20}}));
  EXPECT_EQ(unlinked, std::vector<uint32_t>{p + 60});
  EXPECT_EQ(P(p).phase, 1);
  // The count starts again, so the ring's length is measured from the burst.
  EXPECT_EQ(P(p).count, 0);
  EXPECT_EQ(P(p).base.kind, 0);
  EXPECT_EQ(slot5, std::vector<uint32_t>{p});
}

TEST_F(Power48Test, TheRingCatchesQualifyingObjectsUpToThePerLevelCount) {
  const uint32_t held = Target(1.0f, 1.0f);
  // Maps the component's table to a type; an object with such a component attached is passed over.
  typeOfVtable[0x3A0C00] = 0x1E3A0C;
  const uint32_t carrying = Alloc(16);
  memory::Store32(carrying, 0x3A0C00);
  Attached(held).push_back(carrying);
  refusing = Target(0.0f, 2.0f);
  // At distances 3 and 4 the first two lie inside radius 5 and use up the count. The third also
  // lies inside, but comes after them in the query's order.
  const uint32_t first = Target(3.0f, 0.0f), second = Target(0.0f, -4.0f), third = Target(1.0f, 0.0f);
  // Order matters: the four that fail a check come first, then the refusing one, so that none of
  // them is left out merely because the count was reached.
  found = {Target(1.0f, 0.0f, 0x8), Target(4.0f, 3.0f), Target(1.0f, 0.0f, 0x10, 2), held, refusing,
           first, second, third};
  const uint32_t p = Ringing();
  Update(p);  // radius 5: (4, 3) lies on the edge and is not inside
  EXPECT_EQ(pushedMask, (std::vector<uint32_t>{0x800200, 46}));
  ASSERT_EQ(boxes.size(), 1u);
  // The box runs from 10 - 5 to 10 + 5 in x, and starts 3.5 below the height of 30.
  EXPECT_EQ(boxes[0], (std::vector<float>{5.0f, 26.5f, 15.0f}));
  std::vector<uint32_t> tried;
  for (const P48Status& s : statuses) {
    tried.push_back(s.object);
    EXPECT_EQ(s.a, 10);
    EXPECT_EQ(s.t, 66);
    EXPECT_EQ(s.m, 0.75f);
  }
  // The refusing object is tried but uses up no place: three tries, two caught.
  EXPECT_EQ(tried, (std::vector<uint32_t>{refusing, first, second}));
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_EQ(damage[0].target, first);
  EXPECT_EQ(damage[1].target, second);
  EXPECT_EQ(damage[0].attacker, hero);
  EXPECT_EQ(damage[0].kind, 0x8000020u);
  // The hit is sent with a damage range of zero.
  EXPECT_EQ(damage[0].minimum, 0.0f);
  EXPECT_EQ(damage[0].maximum, 0.0f);
  EXPECT_EQ(memberCalls, (std::vector<std::pair<uint32_t, float>>{{first + 120, 2.25f}, {second + 120, 2.25f}}));
  EXPECT_EQ(P(p).caught, 2);
  EXPECT_EQ(sounds.back(), 0x5B2u + 0x100000);

  // The count is reached: later updates catch nothing more.
  Update(p);
  EXPECT_EQ(statuses.size(), 3u);
}

TEST_F(Power48Test, NoCountCatchesNothingWhileTheRingRunsAndTheMaximumStopsTheQueries) {
  SetStat(0x93364, 0.0f);
  found = {Target(1.0f, 0.0f)};
  const uint32_t p = Ringing();
  // This must follow Ringing, whose constructor writes 80 into the shared value.
  Power48MaximumRadius = 12.0f;  // as another use's constructor may leave it
  Update(p);
  Update(p);
  EXPECT_TRUE(statuses.empty());
  // A count of zero stops the catching but not the area query: radii 5 and 10 each make one.
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(emits.empty());
  const size_t ringEmits = emits.size();
  Update(p);  // 15 exceeds 12: clamped, no query, no particles
  EXPECT_EQ(P(p).radius, 12.0f);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(emits.size(), ringEmits);
  // Three updates are done, so this loop ends with update 140, the last before the ring is over.
  for (int k = 4; k <= 140; ++k) Update(p);
  EXPECT_TRUE(endCalls.empty());
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power48Test, TheDescriptorRefusesAGuardedOrBlockedHero) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB6A7C, descriptor);
  const auto test = [&](uint32_t h) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xB6AC3, descriptor, h); };
  EXPECT_EQ(test(hero), 1);
  EXPECT_EQ(test(0), 0);
  memory::Store32(hero + power_testing::kObjStateHigh, 0x40);
  EXPECT_EQ(test(hero), 0);
  // Cleared again, so that the refusal below can come from the attached component alone.
  memory::Store32(hero + power_testing::kObjStateHigh, 0);
  typeOfVtable[0xD92400] = 0x1DD924;
  const uint32_t guard = Alloc(16);
  memory::Store32(guard, 0xD92400);
  Attached(hero).push_back(guard);
  EXPECT_EQ(test(hero), 0);
}

}  // namespace
}  // namespace powers
