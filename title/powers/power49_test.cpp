/*
 * Drives power 49 from construction to its end through the bound entry addresses, with the
 * animation, cast, sound and effect routines faked. The fakes record their arguments, while clip,
 * markerDue and hits set what they answer: whether an animation exists, whether its marker is due
 * and which objects the cast meets. A test sets these, steps the power with Update and moves
 * state::GameTick by hand, since Update doesn't advance it. The clock starts at 2000 and the faked
 * animation lasts 40, so the usual end is tick 2040.
 */
#include "title/powers/power49.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// The arguments of one cast in call order, followed by the two words of the exclude mask as they
// stood during the cast.
struct P49Cast {
  float x, y, z;
  uint32_t heading;
  float radius, wedge;
  uint32_t maskLow, maskHigh, list, filter;
  float corridor;
  uint32_t sorted, front, keep, excludeLow, excludeHigh;
};
struct P49Effect {
  uint32_t object;
  float value;
  int32_t duration, level;
  uint32_t name;
};

class Power49Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    PlantF32(0x1B4A20, 0.375f);
    PlantF32(0x1BF8B8, 0.625f);
    // With the stat of 4 set below, this scale gives the cast radius of 10.
    PlantF32(0x1B4994, 2.5f);
    PlantF32(0x1B47FC, -7.0f);
    PlantF32(0x1B4A0C, 1.5f);
    PlantF32(0x1B4948, 30.0f);
    PlantU32(0x1B4940, 0xFFFF0000u);
    PlantU32(0x1E44B0, 0x5A0);
    PlantU32(0x1E44AC, 0x5A1);
    PlantU32(0x1E44B4, 0x5B0);
    PlantU32(0x1E44B8, 0x5B1);
    PlantU32(kPower49InstanceVtable + 4, PowerTestEntry(50));
    // Differs from the 0x2222 that Create passes as heading, so the cast test shows that the
    // hero's own heading is used.
    memory::Store32(hero + power_testing::kObjHeading, 0x2345);
    SetStat(0x69B92, 4.0f);
    SetStat(0x932C4, 2.25f);
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          played.push_back({alt, name, uint32_t(mode), flags});
          blends.push_back(blend);
          // The instance learns of the clip through this word; a clip of 0 plays the part of a
          // missing animation.
          if (out) memory::Store32(out, clip);
          // The -1 for a missing clip must not reach the end tick: the test without an animation
          // expects 2000, not 1999.
          return clip ? 40 : -1;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t a, float t, int32_t kind) {
      markers.push_back({a, uint32_t(kind)});
      markerTimes.push_back(t);
      return 0x20001u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t a, uint32_t handle, uint32_t consume) {
          tests.push_back({player, a, handle, consume});
          // Zero means due; any other answer leaves the power waiting.
          return markerDue ? 0u : 2u;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(item);
      return 3;
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t lo,
                        uint32_t hi, uint32_t list, uint32_t filter, float corridor, uint32_t sorted, uint32_t front,
                        uint32_t keep) {
          // The mask has to be read inside the fake, because CastAhead restores the old words as
          // soon as the cast returns.
          casts.push_back({x, y, z, heading, radius, wedge, lo, hi, list, filter, corridor, sorted, front, keep,
                           memory::Load32(0x3189B0), memory::Load32(0x3189B4)});
          // Links the chosen objects into the instance's list, which the power walks after the
          // cast.
          FillHits(list, hits);
        });
    Fake<Cdecl, uint8_t(uint32_t, float, int32_t, int32_t, uint32_t)>(
        0x99DCF, [this](uint32_t o, float value, int32_t duration, int32_t level, uint32_t name) {
          effects.push_back({o, value, duration, level, name});
          return uint8_t(1);
        });
  }
  uint32_t Create(int32_t level = 3) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB5BB1, descriptor, level, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB5DD7, p, 1, 2, 3, 4); }
  // Sets the two state words that decide whether the object qualifies.
  uint32_t Object(uint32_t low, uint32_t high) {
    const uint32_t o = MakeObject();
    memory::Store32(o + power_testing::kObjStateLow, low);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    return o;
  }
  Power49Instance& P(uint32_t at) { return memory::Ref<Power49Instance>(at); }

  uint32_t clip = 0x7A10;
  bool markerDue = false;
  std::vector<uint32_t> hits, sounds;
  std::vector<float> blends, markerTimes;
  std::vector<std::vector<uint32_t>> played, markers, tests;
  std::vector<P49Cast> casts;
  std::vector<P49Effect> effects;
};

TEST_F(Power49Test, DescriptorAndConstructionPlayTheAnimationMarkerAndSounds) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB5A5D, descriptor);
  // The base constructor is the real one here: its id, hero index and table.
  EXPECT_EQ(Descriptor(descriptor).id, 49u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 6);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower49Vtable);
  const uint8_t flags[6] = {0, 1, 0, 1, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  const uint32_t p = Create();
  ASSERT_NE(p, 0u);
  // The size of Power49Instance, which its header also asserts.
  EXPECT_EQ(allocated.back(), 72u);
  EXPECT_EQ(P(p).base.vtable, kPower49InstanceVtable);
  EXPECT_EQ(P(p).base.level, 3);
  // The starting tick 2000 plus the 40 returned by the animation fake.
  EXPECT_EQ(P(p).endTick, 2040);
  EXPECT_EQ(P(p).marker, 0x20001u);
  EXPECT_EQ(P(p).animation, clip);
  EXPECT_EQ(P(p).phase, 0);
  EXPECT_EQ(played, (std::vector<std::vector<uint32_t>>{{0x5A0, 0x5A1, 1, 0x802}}));
  EXPECT_EQ(blends, std::vector<float>{0.375f});
  EXPECT_EQ(markers, (std::vector<std::vector<uint32_t>>{{clip, 3}}));
  EXPECT_EQ(markerTimes, std::vector<float>{0.625f});
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5B0 + 0x100000, 0x5B1 + 0x100000}));

  // The second instance gets no memory, and the result must be 0 rather than a constructor run at
  // address 0.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

TEST_F(Power49Test, MarkerCastsOnceAndTheEffectGoesToQualifyingObjects) {
  // Level 5 is the one that admits objects with the high bit; level 3 stands for the levels that
  // don't.
  for (const int32_t level : {3, 5}) {
    SCOPED_TRACE(level);
    effects.clear();
    casts.clear();
    endCalls.clear();
    // The previous pass left this true, which would fire the marker on the first update.
    markerDue = false;
    // The four combinations of the two bits that the power tests.
    const uint32_t plain = Object(0x10, 0), shielded = Object(0x800010, 0), high4 = Object(0, 4),
                   high4Shielded = Object(0x800000, 4);
    hits = {plain, shielded, high4, high4Shielded};
    // Arbitrary values that differ from what the cast writes, so the checks after the update can
    // tell a restored mask from a changed one.
    memory::Store32(0x3189B0, 0xAB);
    memory::Store32(0x3189B4, 0xCD);
    const uint32_t p = Create(level);
    Update(p);
    EXPECT_TRUE(casts.empty());
    // While the marker isn't due, the player in the hero is asked about the same clip and handle
    // that the constructor recorded.
    EXPECT_EQ(tests.back(), (std::vector<uint32_t>{hero + 164, clip, 0x20001, 1}));

    markerDue = true;
    Update(p);
    ASSERT_EQ(casts.size(), 1u);
    const P49Cast& k = casts[0];
    EXPECT_EQ(std::vector<float>({k.x, k.y, k.z, k.radius, k.wedge, k.corridor}),
              std::vector<float>({10.0f, 20.0f, 30.0f, 10.0f, -7.0f, 0.0f}));
    // The list is the address of the instance's met field, p + 48.
    EXPECT_EQ(std::vector<uint32_t>({k.heading, k.maskLow, k.maskHigh, k.list, k.filter, k.sorted, k.front, k.keep}),
              std::vector<uint32_t>({0x2345, 0, 12, p + 48, 0, 0, 0, 1}));
    EXPECT_EQ(k.excludeLow, 0x40020200u);
    EXPECT_EQ(k.excludeHigh, 0u);
    EXPECT_EQ(memory::Load32(0x3189B0), 0xABu);
    EXPECT_EQ(memory::Load32(0x3189B4), 0xCDu);
    EXPECT_EQ(P(p).marker, 0u);
    EXPECT_EQ(P(p).toggled, 1);
    EXPECT_EQ(P(p).phase, 1);

    std::vector<uint32_t> struck;
    for (const P49Effect& e : effects) {
      struck.push_back(e.object);
      EXPECT_EQ(e.value, 8.0f);
      EXPECT_EQ(e.duration, 67);  // 2.25 s at 30 a second
      EXPECT_EQ(e.level, level);
      EXPECT_EQ(e.name, 0x1B5164u);
    }
    // The shielded object is refused at both levels, but at level 5 high4Shielded passes: its high
    // bit is tested first and the low one isn't looked at.
    EXPECT_EQ(struck, level == 5 ? std::vector<uint32_t>({plain, high4, high4Shielded}) : std::vector<uint32_t>({plain}));

    // The marker does not fire again; the wait ends the power when the animation is over.
    effects.clear();
    // One tick before the end the wait phase does nothing; at 2040 itself it ends the power.
    state::GameTick = 2039;
    Update(p);
    EXPECT_TRUE(endCalls.empty());
    state::GameTick = 2040;
    Update(p);
    EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
    EXPECT_EQ(casts.size(), 1u);
    EXPECT_TRUE(effects.empty());
    // The clock goes back, so the next pass also gets an end tick of 2040.
    state::GameTick = 2000;
  }
}

TEST_F(Power49Test, ShortStatDurationIsRaisedToTheLeastAndAnEmptyCastGivesNothing) {
  SetStat(0x932C4, 0.5f);
  hits = {Object(0, 0)};
  markerDue = true;
  Update(Create());
  ASSERT_EQ(effects.size(), 1u);
  // The stat of 0.5 is raised to 1.5, and 1.5 x 30 = 45.
  EXPECT_EQ(effects[0].duration, 45);

  effects.clear();
  hits = {};
  Update(Create());
  // Two casts were made in all; the second met nothing, so no effect followed.
  EXPECT_EQ(casts.size(), 2u);
  EXPECT_TRUE(effects.empty());
}

TEST_F(Power49Test, WithoutTheMarkerThePowerEndsOnlyPastTheAnimationEnd) {
  const uint32_t p = Create();
  // The marker phase still waits at exactly the end tick, unlike the wait phase, which ends there.
  state::GameTick = 2040;
  Update(p);
  EXPECT_TRUE(endCalls.empty());
  state::GameTick = 2041;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_TRUE(casts.empty());
}

TEST_F(Power49Test, MissingAnimationCastsAndEndsOnTheNextUpdate) {
  clip = 0;
  hits = {Object(0, 0)};
  const uint32_t p = Create();
  EXPECT_TRUE(markers.empty());
  EXPECT_EQ(P(p).endTick, 2000);
  // One tick past the end tick of 2000, so the cast and the end fall in the same update.
  state::GameTick = 2001;
  Update(p);
  EXPECT_EQ(casts.size(), 1u);
  EXPECT_EQ(effects.size(), 1u);
  // With no clip there's nothing to ask the player about, and the marker counts as due.
  EXPECT_TRUE(tests.empty());
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
}

TEST_F(Power49Test, OtherPhasesEndAndTheDestructorReleasesTheMetList) {
  const uint32_t p = Create();
  // A phase that Update has no case for ends the power.
  P(p).phase = 2;
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB5BE0, p, 1);
  // The release gets the address of the list's head field, not the first link.
  EXPECT_EQ(released, std::vector<uint32_t>{p + 48});
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  // Bit 0 of the flag argument was set, so the memory is freed after the base destructor has run.
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

}  // namespace
}  // namespace powers
