/*
 * Runs the power against faked engine routines, each bound to a guest address, which check their
 * arguments and record the calls. The first fixture builds a bare instance by hand and drives the
 * blast alone; the second derives from it, creates a real instance and steps it through its own
 * table. Tests steer the power through a few fields, such as the input, the energy, the track time
 * and the marker, and then compare the recorded calls. Most expected numbers are worked out from
 * the fakes' fixed answers, so changing an answer shifts several tests.
 */
#include "title/powers/power79.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeight;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// Offset in a fake object where its attachment pointer is kept, for the fake of slot 37 to read
// back.
constexpr uint32_t kP79TestAttachment = 148;

// Holds the fakes the blast needs: stats, the attachment chain, node 1, the mask stack and the box
// query.
class Power79BlastTest : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    // The spread stat: it makes the upper bound of the damage 1.5 times the lower one.
    SetStat(0x9338C, 0.5f);
    // The stat behind the box. Its table address is checked too, so a wrong offset into the
    // descriptor fails here and not as an odd box.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x932EC, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 4);
      return 4.0f;
    });
    Fake<Thiscall, float(uint32_t)>(0x6A034, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      return 8.0f;
    });
    memory::StoreF32(hero + kObjHeight, 6.0f);
    memory::Store32(objectTable + 4 * 37, PowerTestEntry(65));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(65), [](uint32_t o) { return memory::Load32(o + kP79TestAttachment); });
    // The upper bits are filled on purpose with a nonzero pattern: a blast that tested the whole
    // word would take every object for attached and strike nothing.
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(66), [](uint32_t a) { return 0xABCD00u | memory::Load8(a + 4); });
    // Node 1 sits at z 36 while the owner stands at z 30, so a blast that measured heights from
    // the owner's position would pick other targets.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t o, int32_t node, uint32_t out) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(node, 1);
      memory::Ref<Vec3f>(out) = {10.0f, 20.0f, 36.0f};
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back({memory::Load32(m), memory::Load32(m + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          EXPECT_EQ(capacity, 40);
          // One more push than pops means the query runs while the mask is in force; a query
          // before the push or after the pop fails.
          EXPECT_EQ(masks.size(), pops + 1);
          boxes.push_back({x0, y0, z0, x1, y1, z1});
          // The fake ignores the box and returns what the test listed, so the height filter can be
          // tested apart from the box. The closing zero needs room, so a test may list at most 39
          // objects.
          for (size_t k = 0; k < found.size(); ++k) memory::Store32(out + 4 * uint32_t(k), found[k]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return uint32_t(found.size());
        });
    // An instance of power 7's layout: the charge at +92.
    instance = Alloc(96);
    // Only the base fields the blast reads are filled in. No instance table is set, since the
    // blast is called by address and not through a slot.
    HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(instance);
    b.owner = hero;
    b.level = 4;
    b.descriptor = descriptor;
    memory::StoreF32(instance + 92, 0.5f);
  }
  // An object at height z whose own height is h, attached or not.
  uint32_t Object(float z, float h, bool attached = false) {
    // x and y are the same for all objects because the blast compares only z after the query.
    const uint32_t o = MakeObject(12.0f, 21.0f, z);
    memory::StoreF32(o + kObjHeight, h);
    const uint32_t a = Alloc(8);
    // The attachment answers through slot 9, hence the nine empty entries before it.
    memory::Store32(a, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(66)}));
    memory::Store8(a + 4, attached ? 1 : 0);
    memory::Store32(o + kP79TestAttachment, a);
    return o;
  }
  uint8_t Blast(uint32_t exclude) {
    // Goes through the registered guest address, so the binding of the routine is tested along
    // with its body.
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kPower79BlastAt, instance, exclude);
  }

  uint32_t instance = 0, pops = 0;
  std::vector<uint32_t> found;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  std::vector<std::array<float, 6>> boxes;
};

TEST_F(Power79BlastTest, StrikesAroundTheOwnerNearItsNodeHeightButTheExcludedObject) {
  // Middles with half the height added: first 36, attached 37, level 36, edge 42, high 43, low 27.
  // The first and the attached one are in range and drop out only through exclusion and
  // attachment.
  const uint32_t first = Object(33.0f, 6.0f), attached = Object(36.0f, 2.0f, true), level = Object(33.0f, 6.0f),
                 edge = Object(40.0f, 4.0f), high = Object(40.0f, 6.0f), low = Object(26.0f, 2.0f);
  found = {first, attached, level, edge, high, low};
  EXPECT_EQ(Blast(first), 1);
  // Middles 36 and 42 lie within the owner's height 6 of node 1 (36); 43 and 27 do not.
  ASSERT_EQ(damage.size(), 2u);
  // Damage follows the order of the query's list.
  EXPECT_EQ(damage[0].target, level);
  EXPECT_EQ(damage[1].target, edge);
  for (const auto& d : damage) {
    EXPECT_EQ(d.attacker, hero);
    EXPECT_EQ(d.minimum, 12.0f);  // 8 x (1 + 0.5)
    EXPECT_EQ(d.maximum, 18.0f);  // 12 x (1 + 0.5)
    EXPECT_EQ(d.kind, 0x10000060u);
    EXPECT_EQ(d.knock, 0u);
  }
  EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{level, hero, descriptor + 260}, {edge, hero, descriptor + 260}}));
  // Half side 4 x 1.5 = 6 around the owner at (10, 20, 30).
  EXPECT_EQ(boxes, (std::vector<std::array<float, 6>>{{4.0f, 14.0f, 24.0f, 16.0f, 26.0f, 36.0f}}));
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x900200, 0x28}}));
  EXPECT_EQ(pops, 1u);
  // Nothing in reach: no hit.
  damage.clear();
  // The excluded object is within range here, so the result 0 also shows that it does not count as
  // a hit.
  found = {first, high};
  EXPECT_EQ(Blast(first), 0);
  EXPECT_TRUE(damage.empty());
}


// One recorded animation call. The defaulted comparison lets a test match a whole list of calls,
// with the blends compared exactly.
struct P79Play {
  uint32_t alt, name;
  int32_t mode;
  float blend;
  uint32_t flags;
  bool operator==(const P79Play&) const = default;
};
// One recorded strike on the first candidate, apart from the blast's damage records.
struct P79Hit {
  uint32_t target;
  float minimum, maximum;
  uint32_t flags;
  bool operator==(const P79Hit&) const = default;
};

// The whole power: charge, release and blast, with the owner's model chain and its top track.
class Power79Test : public Power79BlastTest {
 protected:
  void SetUp() override {
    Power79BlastTest::SetUp();
    PlantU32(kPowerInstanceVtable + 4, PowerTestEntry(50));
    // Rolls below this add the extra bit to the strike's flags.
    SetStat(0x93454, 0.25f);
    Fake<Thiscall, float(uint32_t, int32_t)>(0x933DC, [](uint32_t, int32_t level) {
      EXPECT_EQ(level, 4);
      return 6.0f;
    });
    Fake<Thiscall, float(uint32_t, int32_t)>(0x933B4, [](uint32_t, int32_t level) {
      EXPECT_EQ(level, 4);
      return 4.0f;  // 0.5 x 6 / 4: 0.75 a step
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          plays.push_back({alt, name, mode, blend, flags});
          // The clip is derived from the name, so a test can tell from the animation field which
          // name was played. Only the release is played with mode 0, so missingRelease leaves the
          // charge animation intact.
          const uint32_t clip = missingRelease && mode == 0 ? 0 : name + 0x100000;
          memory::Store32(out, clip);
          return clip ? 40 : -1;
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      played.push_back(sound);
      // Handles count up from 71 with the recorded plays; clearing the list starts them at 71
      // again, so a test that clears it must save earlier handles first.
      return int32_t(70 + played.size());
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Thiscall, uint8_t(uint32_t, uint8_t)>(0x6A69A, [this](uint32_t self, uint8_t first) {
      EXPECT_EQ(self, instance);
      EXPECT_EQ(first, 0);
      return energy;
    });
    // The input state is passed as an address inside the hero, not as the hero itself.
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t st) {
      EXPECT_EQ(st, hero + 1732);
      return released;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x9B82B, [this](uint32_t owner, float a, float b, float cc, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                        uint32_t g) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ((std::array<float, 3>{a, b, cc}), (std::array<float, 3>{0.0f, kPower79AimRange(), 0.0f}));
          EXPECT_EQ((std::array<uint32_t, 5>{d, turn, e, f, g}),
                    (std::array<uint32_t, 5>{memory::Load8(hero + 978), 1, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
          ++aims;
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                        uint32_t out, uint32_t dir, float scale) {
          EXPECT_EQ(model, 0x5150u);
          EXPECT_EQ((std::array<float, 3>{x, y, z}), (std::array<float, 3>{10.0f, 20.0f, 30.0f}));
          EXPECT_EQ(heading, 0x1357);
          EXPECT_EQ(pose, player);
          EXPECT_EQ(node, 1);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          // Differs from the answer of the other node routine, so a glow placed through the wrong
          // one shows up in the sprite's position.
          memory::Ref<Vec3f>(out) = {40.0f, 50.0f, 60.0f};
        });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t texture, int32_t rotation, int32_t mode) {
          EXPECT_EQ((std::array<float, 4>{x, y, z, depth}), (std::array<float, 4>{40.0f, 50.0f, 60.0f, kPower79GlowDepth()}));
          EXPECT_EQ((std::array<int32_t, 6>{r, g, b, a, rotation, mode}), (std::array<int32_t, 6>{128, 128, 128, 128, 0, 2}));
          EXPECT_EQ(texture, 0x7E57u);
          sizes.push_back(size);
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [this](uint32_t self, uint32_t out) {
      EXPECT_EQ(self, instance);
      // A fixed vector in place of a random one makes every particle's start and velocity exact.
      memory::Ref<Vec3f>(out) = {0.5f, 0.25f, -0.5f};
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                            float age) {
      EXPECT_EQ(age, 0.0f);
      emits.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v)});
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(kind, 3);
      markers.push_back({clip, time});
      // Marker ids start at 0x901 and are never 0, since 0 stands for no marker in the instance.
      return uint32_t(0x900 + markers.size());
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [this](uint32_t pl, uint32_t clip,
                                                                                 uint32_t marker, uint32_t clear) {
      EXPECT_EQ(pl, hero + 164);
      // The clip under test must be the one in the instance's animation field at the time of the
      // call.
      EXPECT_EQ(clip, memory::Load32(instance + 76));
      EXPECT_EQ(clear, 1u);
      tested.push_back(marker);
      // Inverted like the real routine's use in the power: 0 reports the marker as reached.
      return uint32_t(markerReached ? 0 : 1);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
        0x7E4F0, [this](uint32_t self, uint32_t a, float distance, uint8_t heightTest, float range, uint32_t ma,
                        uint32_t mb, uint8_t req) {
          EXPECT_EQ(self, hero);
          EXPECT_EQ(a, 0x40A00000u);  // the radius 5
          EXPECT_EQ(distance, 15.0f);
          EXPECT_EQ(heightTest, 0);
          EXPECT_EQ(range, kPower79StrikeRange());
          EXPECT_EQ((std::array<uint32_t, 3>{ma, mb, req}), (std::array<uint32_t, 3>{0, 18, 0}));
          // Fills the list at the offset from which ReleaseStep takes its first target.
          FillHits(hero + 432, candidates);
        });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        0x8217F, [this](uint32_t self, uint32_t t, float mn, float mx, uint32_t flags, uint32_t last) {
          EXPECT_EQ(self, hero);
          EXPECT_EQ(last, 0u);
          hits.push_back({t, mn, mx, flags});
          return uint8_t(1);
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x33E11, [this](uint32_t owner, uint32_t point, float radius, float b, int32_t count, uint32_t word,
                        uint32_t def, uint32_t zero) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(memory::Ref<Vec3f>(point).z, 36.0f);
          EXPECT_EQ(radius, 8.0f);  // 4 x 2
          EXPECT_EQ(b, kPower79BurstWidth());
          EXPECT_EQ((std::array<uint32_t, 4>{uint32_t(count), word, def, zero}),
                    (std::array<uint32_t, 4>{500, 2, 0x44F238, 0}));
          ++components;
        });
    Fake<Cdecl, void(float, uint8_t)>(0x453C2, [this](float s, uint8_t only) {
      EXPECT_EQ(only, 0);
      rumbles.push_back(s);
    });
    memory::Store32(kPower79GlowTextureWord, 0x7E57);
    memory::Store32(hero + power_testing::kObjHeading, 0x1357);
    memory::StoreF32(hero + power_testing::kObjRadius, 5.0f);
    // The model chain: behaviour, its slot 7 itself, slot 10 the player at +16 with one track.
    const uint32_t behaviour = Alloc(64);
    // Slots 7 and 10 are the two steps from behaviour to player; the zeros keep them at their
    // places.
    memory::Store32(behaviour, MakeVtable({0, 0, 0, 0, 0, 0, 0, PowerTestEntry(70), 0, 0, PowerTestEntry(71)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(70), [](uint32_t b) { return b; });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(71), [](uint32_t b) { return b + 16; });
    memory::Store32(hero + power_testing::kObjBehaviour, behaviour);
    player = behaviour + 16;
    // One track, so the top track is the first one at player + 8, and its clip has 40 frames.
    memory::Store8(player + 4, 1);
    const uint32_t clip = Alloc(8);
    memory::Store32(clip + 4, 40);
    memory::Store32(player + 8, clip);
    aux = Alloc(1024);
    memory::Store32(hero + 1140, aux);
  }
  static uint32_t Name(int k) { return kPower79Names + 32 * uint32_t(k); }
  // Writes the top track's time; 20 means a progress of 0.5.
  void Progress(float frames) { memory::StoreF32(player + 8 + 24, frames); }  // of 40
  void Create() {
    // Replaces the hand-made instance of the base fixture. The fakes compare against this member
    // when they are called, so they follow it to the new one.
    instance = Power79::CreateInstance(c, descriptor, 4, hero, Alloc(12), 0x1234);
    ASSERT_NE(instance, 0u);
  }
  void Update() {
    // Calls slot 3 of the instance's own table; the four extra arguments are arbitrary because
    // Update ignores them.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        memory::Load32(memory::Load32(instance) + 12), instance, 1, 2, 3, 4);
  }
  Power79Instance& P() { return memory::Ref<Power79Instance>(instance); }
  Vec3f Aux() { return memory::Ref<Vec3f>(aux + 928); }

  struct Emitted {
    uint32_t def;
    Vec3f at, velocity;
  };
  uint32_t player = 0, aux = 0, aims = 0, components = 0;
  uint8_t energy = 1, released = 0;
  bool markerReached = false, missingRelease = false;
  std::vector<P79Play> plays;
  std::vector<uint32_t> played, tested, candidates;
  std::vector<int32_t> held, stopped;
  std::vector<float> sizes, rumbles;
  std::vector<Emitted> emits;
  std::vector<std::pair<uint32_t, float>> markers;
  std::vector<P79Hit> hits;
};

TEST_F(Power79Test, ChargesUpToItsMostWithTheLoopSoundFromTheThirdStepPastTheThreshold) {
  Create();
  EXPECT_EQ(allocated.back(), 96u);
  EXPECT_EQ(plays, (std::vector<P79Play>{{Name(0), Name(1), 1, kPower79ChargeBlend(), 0x803}}));
  EXPECT_EQ(P().animation, Name(1) + 0x100000);
  EXPECT_EQ(P().base.kind, 3);
  EXPECT_EQ(played, std::vector<uint32_t>{Name(4) + 0x100000});
  EXPECT_EQ(P().startSound, 71);
  EXPECT_EQ(P().loopSound, -1);
  EXPECT_EQ((std::array<float, 3>{P().chargeMax, P().chargeRate, P().charge}), (std::array<float, 3>{6.0f, 0.75f, 0.0f}));
  // Progress 20 of 40 is at the threshold, not past it.
  Progress(20.0f);
  // The comparison is strict, so this step leaves the delay at 0.
  Update();
  EXPECT_EQ(P().loopDelay, 0);
  Progress(24.0f);
  Update();
  Update();
  EXPECT_EQ(P().loopSound, -1);
  // The third step past the threshold brings the delay to 3 and starts the loop.
  Update();
  EXPECT_EQ(P().loopDelay, 3);
  EXPECT_EQ(played.back(), Name(5) + 0x100000);
  EXPECT_EQ(P().loopSound, 72);
  EXPECT_EQ(held, std::vector<int32_t>{72});
  // With a loop handle set the increment is no longer reached, so the delay stays at 3 and no
  // further sound is played.
  Update();
  EXPECT_EQ(P().loopDelay, 3);
  EXPECT_EQ(played.size(), 2u);
  // The charge is full after 8 steps at 0.75; the remaining ones check that it stays at its most.
  for (int k = 0; k < 20; ++k) {
    Update();
    EXPECT_LE(P().charge, P().chargeMax);
  }
  EXPECT_EQ(P().charge, 6.0f);
  // Charge and shown level part ways here: the charge stands at 6 while the glow shows the
  // animation's progress.
  EXPECT_EQ(P().chargeShown, 0.6f);  // 24 of 40
  // 1 + 2 + 1 + 1 + 20 steps, each with one target search.
  EXPECT_EQ(aims, 25u);
  EXPECT_EQ(P().phase, 0);
  // The destructor stops the loop and leaves the start sound to play out.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 1);
  EXPECT_EQ(stopped, std::vector<int32_t>{72});
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{instance});
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

TEST_F(Power79Test, ReleaseOnTheInputOrEmptyEnergyStopsTheSoundsAndSetsTheBlastMarker) {
  // Each way out of charging is tried alone, with the other condition still allowing the charge to
  // go on.
  for (const bool byEnergy : {false, true}) {
    Create();
    plays.clear();
    played.clear();
    stopped.clear();
    markers.clear();
    const int32_t start = P().startSound;
    ASSERT_NE(start, -1);
    (byEnergy ? energy : released) = byEnergy ? 0 : 1;
    Update();
    EXPECT_EQ(P().phase, 1);
    // The charge grows before the release test, so even an immediate release carries one step.
    EXPECT_EQ(P().charge, 0.75f);  // one step's charge
    EXPECT_EQ(plays, (std::vector<P79Play>{{Name(2), Name(3), 0, kPower79ReleaseBlend(), 0x806}}));
    EXPECT_EQ(markers, (std::vector<std::pair<uint32_t, float>>{{Name(3) + 0x100000, kPower79ReleaseBlend()}}));
    EXPECT_EQ(P().blastMarker, 0x900u + uint32_t(markers.size()));
    // No loop yet: the start sound is stopped, then the loop handle -1.
    EXPECT_EQ(stopped, (std::vector<int32_t>{start, -1}));
    EXPECT_EQ((std::array<int32_t, 2>{P().startSound, P().loopSound}), (std::array<int32_t, 2>{-1, -1}));
    EXPECT_EQ(played.back(), Name(6) + 0x100000);
    // Restored so that the next round is not released by the previous round's condition.
    energy = 1;
    released = 0;
  }
  // Without a release animation there is no marker: no blast, and the progress ends the power.
  missingRelease = true;
  Create();
  released = 1;
  Update();
  EXPECT_EQ(P().blastMarker, 0u);
  markerReached = true;
  // 36 of 40 is 0.9, past the end progress of 0.875.
  Progress(36.0f);
  Update();
  EXPECT_TRUE(hits.empty());
  // The marker is not even asked about, although the fake would report it as reached: a zero
  // marker stops the test first.
  EXPECT_TRUE(tested.empty());
  EXPECT_EQ(P().blastDone, 0);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{instance});
}

TEST_F(Power79Test, TheMarkerStrikesTheFirstCandidateAndBlastsTheRestOnce) {
  Create();
  Progress(20.0f);
  released = 1;
  Update();  // released with charge 0.75, progress 0.5 shown
  const uint32_t first = Object(33.0f, 6.0f), other = Object(34.0f, 4.0f);
  // Both objects are in both lists, so the blast would strike the first one again if it were not
  // excluded.
  candidates = {first, other};
  found = {first, other};
  // Before the marker the glow stays up with the charge last shown.
  sizes.clear();
  // The marker is still unreached, so this step only redraws the glow.
  Update();
  EXPECT_EQ(sizes.size(), 1u);
  EXPECT_EQ(P().chargeShown, 0.5f);
  EXPECT_TRUE(hits.empty());
  markerReached = true;
  // Queues the value the power's random roll will return.
  instanceFloats = {0.125f};  // below 0.25: the heavier flags
  emits.clear();
  sizes.clear();
  Update();
  EXPECT_EQ(markers.back(), (std::pair<uint32_t, float>{Name(3) + 0x100000, kPower79SecondMarker()}));
  // 8 x 1.75 = 14, and 14 x 1.5.
  EXPECT_EQ(hits, (std::vector<P79Hit>{{first, 14.0f, 21.0f, 0x50000820}}));
  EXPECT_EQ(procs.front(), (std::vector<uint32_t>{first, hero, descriptor + 260}));
  ASSERT_EQ(damage.size(), 1u);  // the first candidate is left out of the blast
  EXPECT_EQ(damage[0].target, other);
  EXPECT_EQ(damage[0].minimum, 8.0f * 1.75f);
  EXPECT_EQ(components, 1u);
  // 4 x 0.125 + 0.5 x 0.25 + 0.5
  EXPECT_EQ(rumbles, std::vector<float>{1.125f});
  EXPECT_EQ(P().blastDone, 1);
  // The step that blasts does not draw the glow as well.
  EXPECT_TRUE(sizes.empty());
  EXPECT_TRUE(emits.empty());
  // After the blast the second marker sets the aux vector; nothing strikes again.
  Update();
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(damage.size(), 1u);
  EXPECT_EQ((std::array<float, 3>{Aux().x, Aux().y, Aux().z}), (std::array<float, 3>{0.0f, kPower79AuxA(), kPower79AuxB()}));
  EXPECT_TRUE(endCalls.empty());
  // 35 of 40 passes the end progress 0.875: the vector is cleared and the power ends.
  Progress(35.0f);
  Update();
  EXPECT_TRUE(endCalls.empty());
  Progress(35.5f);
  Update();
  // The marker still reads as reached, so this step sets the vector and then clears it; the zeros
  // depend on that order.
  EXPECT_EQ((std::array<float, 3>{Aux().x, Aux().y, Aux().z}), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(endCalls, std::vector<uint32_t>{instance});
}

TEST_F(Power79Test, AMissedBlastWithNoCandidateShowsNothingButStillFinishes) {
  Create();
  released = 1;
  Update();
  // Its middle is 61, which is 25 above node 1 and far beyond the owner's height of 6.
  const uint32_t far = Object(60.0f, 2.0f);
  found = {far};
  markerReached = true;
  Update();
  EXPECT_TRUE(hits.empty());
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(components, 0u);
  EXPECT_TRUE(rumbles.empty());
  EXPECT_EQ(P().blastDone, 1);
  // The variant form leaves the aux vector alone at the second marker.
  memory::Store8(hero + 978, 1);
  Update();
  EXPECT_EQ((std::array<float, 3>{Aux().x, Aux().y, Aux().z}), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST_F(Power79Test, TheGlowFollowsATriangleOfPeriod102AndBurstsGrowWithTheLevel) {
  Create();
  std::vector<float> want;
  for (int k = 1; k <= 205; ++k) {
    // k modulo 102 gives the place in the cycle: 51 is the peak, 52 maps to 50 and 102 to 0. Just
    // over two cycles are run, so both turning points are passed twice.
    const int m = k % 102;
    want.push_back(float(m <= 51 ? m : 102 - m) * 0.125f);  // |pulse| x 0.5 x 0.25
    // At level 0 there are no bursts, but the pulse still advances.
    Call<Thiscall, void(uint32_t, float)>(kPower79EmitChargeAt, instance, 0.0f);
  }
  // 1, 2, .., 50, 51, 50, .., 1, 0, 1, ..
  EXPECT_EQ(sizes, want);
  EXPECT_EQ(std::abs(P().pulse), 1);
  // Level 0.5: seven inward particles, then (int)((40 + 5) x 0.5 + 0.5) = 23 bursts.
  emits.clear();
  Call<Thiscall, void(uint32_t, float)>(kPower79EmitChargeAt, instance, 0.5f);
  // 7 inward particles and 23 bursts; the inward ones come first, which the two loops below rely
  // on.
  ASSERT_EQ(emits.size(), 30u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(emits[k].def, 0x44F290u);
    EXPECT_EQ((std::array<float, 3>{emits[k].velocity.x, emits[k].velocity.y, emits[k].velocity.z}),
              (std::array<float, 3>{1.0f, 0.5f, -1.0f}));
    EXPECT_EQ((std::array<float, 3>{emits[k].at.x, emits[k].at.y, emits[k].at.z}),
              (std::array<float, 3>{32.0f, 46.0f, 68.0f}));
  }
  for (size_t k = 7; k < emits.size(); ++k) {
    EXPECT_EQ(emits[k].def, 0x44F238u);
    EXPECT_EQ((std::array<float, 3>{emits[k].at.x, emits[k].at.y, emits[k].at.z}),
              (std::array<float, 3>{44.0f, 52.0f, 56.0f}));  // spread 8
    EXPECT_EQ((std::array<float, 3>{emits[k].velocity.x, emits[k].velocity.y, emits[k].velocity.z}),
              (std::array<float, 3>{0.75f, 0.375f, -0.75f}));
  }
  EXPECT_EQ(P().chargeShown, 0.5f);
}

}  // namespace
}  // namespace powers
