/*
 * Runs the power through its guest entry addresses and checks what it asks of the engine. Engine
 * routines are replaced by fakes that check or record their arguments and return set answers. A
 * test chooses the inputs (hits, missing, markerDue, Finished), makes an instance with Create,
 * steps it with Update and compares the recordings. Recordings add up over a test, so expected
 * counts include what earlier steps left unless the test clears them.
 */
#include "title/powers/power40.h"

#include <cmath>

#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

// Turns a point into a vector so that one EXPECT_EQ compares and prints all three components. The
// comparison is exact, with no tolerance.
std::vector<float> P40V(const Vec3f& v) { return {v.x, v.y, v.z}; }

// The fields stand in the argument order of the sprite fake, which fills the struct by position;
// moving one would silently mix up values.
struct P40Sprite {
  float x, y, z, a, size;
  int32_t red, green, blue, alpha;
  uint32_t item;
  int32_t w1, w2;
};
// Both vectors are copies taken during the call, because the guest memory they are read from may
// be reused once the call returns.
struct P40Emission {
  uint32_t def;
  Vec3f at, velocity;
  float age;
};

class Power40Test : public PowerClassFixture {
 protected:
  // The fakes must stand before Create is called, since construction already looks up and pushes
  // the first animation and sets up the group record.
  void SetUp() override {
    PowerClassFixture::SetUp();
    // All these values are exact in binary, so sums and products made from them can be compared
    // with EXPECT_EQ. The animation blends 0.25 and 0.125 differ, which lets the tests tell the
    // first push from the third.
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{{0x1B4990, 0.25f},
                                                                       {0x1B4A24, 0.125f},
                                                                       {0x1B479C, 0.5f},
                                                                       {0x1B4FD4, 0.5f},
                                                                       {0x1B8438, 6.0f},
                                                                       {0x1B4994, 2.5f},
                                                                       {0x1B47FC, -7.0f},
                                                                       {0x1B3D70, 1.0f},
                                                                       {0x1B4A64, 2.0f}})
      PlantF32(at, v);
    PlantU32(0x1B4940, kNone);
    // The item word that each sprite must carry; the chain test compares it with s.item.
    PlantU32(0x2C2FD8, 0x7E57);
    // The second word of the instance's vtable gets a callable test entry, so that a virtual call
    // through it has somewhere to go.
    PlantU32(kPower40InstanceVtable + 4, PowerTestEntry(50));
    // Differs from the 0x1111 and 0x2222 that Create passes in. The hand point and the cast are
    // expected to get this value, so they must read the hero's heading at the time, not the
    // creation arguments.
    memory::Store32(hero + power_testing::kObjHeading, 0x1234);
    // One 0.5 widens the damage range, 8 x (1 + 0.5) = 12; the other is the chance that the random
    // draw is compared with.
    SetStat(0x9338C, 0.5f);
    SetStat(0x93454, 0.5f);
    Fake<Thiscall, float(uint32_t, int32_t)>(0x932EC, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      statLevels.push_back(level);
      return 4.0f;
    });
    // The result is the item's address plus 0x100000, so a test can tell a found item from its
    // mere name. The one address held in missing gives 0, as a failed lookup does.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t mode) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(mode, 1u);
      return item == missing ? 0u : item + 0x100000;
    });
    // The 56 bytes cleared below reach exactly from the group at +52 to strikeMarker at +108; a
    // longer fill would run into the marker.
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [this](uint32_t r) {
      groupRefs.push_back(r);
      // The record's construction: no group taken yet (created byte and handle 0), the
      // transform cleared; the direction it then sets is not read here.
      memory::FillGuest(r, 0, 56);
      return r;
    });
    // Clears the created byte and the handle as well as recording the call. The destructor test
    // depends on this: a record left marked as created would be released a second time.
    Fake<Thiscall, void(uint32_t)>(0x9B618, [this](uint32_t r) {
      groupReleases.push_back(r);
      memory::Store8(r, 0);
      memory::Store32(r + 4, 0);
    });
    Fake<Cdecl, uint32_t()>(0x5E4A7, [this] {
      ++groupsCreated;
      return 0x305u;
    });
    // The one blend is recorded twice, giving these entries the same {clip, in, out} shape as
    // those of the two-blend push below. Clip addresses here are under 2^24, so a float holds them
    // exactly.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(flags, 2054u);
          animations.push_back({float(clip), blend, blend});
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t clip, float in, float out, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(flags, 2054u);
          animations.push_back({float(clip), in, out});
          return 0u;
        });
    // Only the first animation of variant 0 lasts 30; any other clip lasts 20. The difference
    // shows which clip firstLength was measured from.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      lengths.push_back(clip);
      return clip == 0x1BFCC4 + 0x100000 ? 30.0f : 20.0f;
    });
    // Records the clip without the 0x100000 added by the lookup, so expected entries hold the
    // plain name address. The returned handle must turn up in strikeMarker and in later marker
    // tests.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      markers.push_back({float(clip - 0x100000), t, float(kind)});
      return 0x30002u;
    });
    // A result of 0 means the marker has been reached; 2 stands for not yet. The tests switch
    // between them with markerDue.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
          tests.push_back({player, clip, handle, consume});
          return markerDue ? 0u : 2u;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                        uint32_t out, uint32_t dir, float scale) {
          EXPECT_EQ(model, 0x5150u);
          EXPECT_EQ(P40V({x, y, z}), P40V({10.0f, 20.0f, 30.0f}));
          EXPECT_EQ(heading, 0x1234);
          EXPECT_EQ(pose, hero + 164);
          EXPECT_EQ(node, 9);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<Vec3f>(out) = {1.0f, 2.0f, 3.0f};
        });
    // The k-th draw gives (0.125k, -0.25, 0.5), so each sprite's x shows which draw placed it. The
    // counter runs on across updates, and only the instance made last may draw.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x9D407, [this](uint32_t self, uint32_t out) {
      EXPECT_EQ(self, instance);
      const float k = float(++draws);
      memory::Ref<Vec3f>(out) = {0.125f * k, -0.25f, 0.5f};
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                     int32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, int32_t r, int32_t g,
                                               int32_t b, int32_t alpha, uint32_t item, int32_t w1, int32_t w2) {
      sprites.push_back({x, y, z, a, size, r, g, b, alpha, item, w1, w2});
    });
    // The owner is stored as 1 when it is the hero, and the definition as its distance from
    // 0x44DF00, so 0 there means the expected one was passed.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x33E11, [this](uint32_t o, uint32_t point, float radius, float width, int32_t count, uint32_t word,
                        uint32_t def, uint32_t zero) {
          const Vec3f p = memory::Ref<Vec3f>(point);
          handComponents.push_back({float(o == hero), p.x, p.y, p.z, radius, width, float(count), float(word),
                                    float(def - 0x44DF00), float(zero)});
        });
    // Stands in for the search: whatever a test put in hits is written to the caller's list. The
    // list's address is kept so that its release can be checked afterwards.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float x, float y, float z, uint32_t heading, float radius, float wedge, uint32_t lo,
                        uint32_t hi, uint32_t list, uint32_t filter, float corridor, uint32_t sorted, uint32_t front,
                        uint32_t keep) {
          EXPECT_EQ(P40V({x, y, z}), P40V({10.0f, 20.0f, 30.0f}));
          EXPECT_EQ(heading, 0x1234u);
          EXPECT_EQ(radius, 10.0f);
          EXPECT_EQ(wedge, -7.0f);
          EXPECT_EQ(std::vector<uint32_t>({lo, hi, filter, sorted, front, keep}),
                    std::vector<uint32_t>({0, 16, 0, 0, 0, 0}));
          EXPECT_EQ(corridor, 0.0f);
          castLists.push_back(list);
          FillHits(list, hits);
        });
    Fake<Cdecl, bool(uint32_t, float, int32_t, uint32_t, int32_t, int32_t, int32_t)>(
        0x33278, [this](uint32_t o, float f, int32_t a, uint32_t attacker, int32_t b, int32_t cc, int32_t d) {
          EXPECT_EQ(f, 0.0f);
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(std::vector<int32_t>({a, b, cc, d}), std::vector<int32_t>({180, 255, 100, 120}));
          segments.push_back(o);
          return true;
        });
    // A section index of 0 gives no sections whatever the count says: the unsectioned target has a
    // count of 5 and still yields 0.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [](uint32_t model) {
      return memory::Load16(model + 226) != 0 ? int32_t(memory::Load32(model + 4)) : 0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t k,
                        uint32_t out, uint32_t size, uint32_t matrix, float scale) {
          EXPECT_EQ(std::vector<uint32_t>({pose, size, matrix}), std::vector<uint32_t>({0, 0, 0}));
          EXPECT_EQ(P40V({x, y, z}), P40V({11.0f, 13.0f, 17.0f}));
          EXPECT_EQ(heading, 0x777);
          EXPECT_EQ(scale, 1.0f);
          sections.push_back({model, uint32_t(k)});
          // Section points 2 above and 4 beside the object's centre (11, 13, 19).
          memory::Ref<Vec3f>(out) = k == 0 ? Vec3f{11.0f, 13.0f, 21.0f} : Vec3f{15.0f, 13.0f, 19.0f};
        });
    // Normalises the vector in place and also writes it to the result. The section points lie off
    // the centre, so the length is not zero: (0, 0, 2) becomes (0, 0, 1) and (4, 0, 0) becomes (1,
    // 0, 0).
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t result) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / n, d.y / n, d.z / n};
      memory::Ref<Vec3f>(result) = d;
      return result;
    });
    // This and the next fake supply the x and y of the object's facing, 0.5 and 0.25. Both log to
    // angles, so each facing worked out leaves two entries.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      angles.push_back(a);
      return 0.5;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      angles.push_back(a);
      return 0.25;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t at, uint32_t v, float age) {
          emitted.push_back({def, memory::Ref<Vec3f>(at), memory::Ref<Vec3f>(v), age});
        });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float)>(
        0x41365, [this](int32_t count, float x, float y, float z, float vx, float vy, float vz) {
          EXPECT_EQ(count, 16);
          EXPECT_EQ(P40V({vx, vy, vz}), P40V({0.0f, 0.0f, 0.0f}));
          composites.push_back({x, y, z});
        });
  }
  // Makes a level 3 instance through the descriptor's entry and remembers its address, which the
  // sphere fake checks. The result is 0 when the allocation fails.
  uint32_t Create() {
    instance = Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB8851, descriptor, 3, hero,
                                                                                         0x1111, 0x2222);
    return instance;
  }
  // The four trailing arguments are arbitrary distinct values; no expectation depends on them.
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB84E7, p, 1, 2, 3, 4); }
  // The byte lies 6 into the animation player at hero + 164. Only bit 0x80 changes between the two
  // states; bit 0x01 stays set in both.
  void Finished(bool done) {
    memory::Store8(hero + 170, uint8_t(done ? 0x81 : 0x01));
  }
  // A struck object: at (11, 13, 17), height 8, heading 0x777, with the given high state word
  // and a model with `count` sections behind the section index `index` (no model for count < 0).
  uint32_t Target(uint32_t high, int32_t count, uint16_t index = 3) {
    uint32_t model = 0;
    if (count >= 0) {
      // The block has to reach past the 16-bit section index at +226.
      model = Alloc(256);
      memory::Store32(model + 4, uint32_t(count));
      memory::Store16(model + 226, index);
    }
    const uint32_t o = MakeObject(11.0f, 13.0f, 17.0f, model);
    memory::Store32(o + power_testing::kObjStateHigh, high);
    memory::StoreF32(o + power_testing::kObjHeight, 8.0f);
    memory::Store32(o + power_testing::kObjHeading, 0x777);
    return o;
  }
  // A live view of guest memory, so a field read after a call shows what that call wrote.
  Power40Instance& P(uint32_t at) { return memory::Ref<Power40Instance>(at); }

  // The none value is not 0, so a cleared strikeMarker would not pass for an absent one.
  static constexpr uint32_t kNone = 0xFFFF0000u;
  // While missing is 0, every item with a nonzero address is found.
  uint32_t instance = 0, missing = 0;
  bool markerDue = false;
  int32_t groupsCreated = 0, draws = 0;
  std::vector<uint32_t> groupRefs, groupReleases, lengths, castLists, segments, hits;
  std::vector<int32_t> angles;
  std::vector<std::vector<uint32_t>> tests, sections;
  // Entry layouts: animations hold {clip, blend in, blend out}, markers {name address, time,
  // kind}; handComponents follow the fake's argument order, with the point spread over three
  // numbers.
  std::vector<std::vector<float>> animations, markers, handComponents;
  std::vector<P40Sprite> sprites;
  std::vector<P40Emission> emitted;
  std::vector<std::vector<float>> composites;
};

TEST_F(Power40Test, DescriptorAndConstructionPushTheFirstAnimation) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB805A, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 40u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 1);
  EXPECT_EQ(Descriptor(descriptor).vtable, 0x1BFC78u);
  EXPECT_EQ(std::string(Descriptor(descriptor).keyName), std::string());  // the image's strings are not planted
  const uint8_t flags[6] = {0, 1, 1, 1, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  // The byte at hero + 978 picks the first animation: 0 takes 0x1BFCC4 with length 30, 1 takes
  // 0x1BFCD8 with length 20.
  for (const uint8_t variant : {0, 1}) {
    SCOPED_TRACE(int(variant));
    animations.clear();
    memory::Store8(hero + 978, variant);
    const uint32_t p = Create();
    EXPECT_EQ(allocated.back(), 120u);
    EXPECT_EQ(P(p).base.vtable, 0x1BFCACu);
    EXPECT_EQ(P(p).base.level, 3);
    EXPECT_EQ(groupRefs.back(), p + 52);
    const uint32_t first = (variant ? 0x1BFCD8 : 0x1BFCC4) + 0x100000;
    EXPECT_EQ(P(p).animation, first);
    EXPECT_EQ(animations, (std::vector<std::vector<float>>{{float(first), 0.25f, 0.25f}}));
    EXPECT_EQ(P(p).firstLength, variant ? 20 : 30);
    EXPECT_EQ(P(p).strikeMarker, kNone);
    // Unsigned bytes cannot cancel out, so a sum of 0 proves that all three are clear.
    EXPECT_EQ(P(p).secondStarted + P(p).thirdStarted + P(p).struck, 0);
  }
  // With no memory to construct in, creation must hand back 0.
  failAllocations = true;
  EXPECT_EQ(Create(), 0u);
}

TEST_F(Power40Test, TheChainWaitsForEachAnimationStrikesAtTheMarkerAndEnds) {
  hits = {};
  const uint32_t p = Create();
  Finished(false);
  Update(p);
  EXPECT_EQ(animations.size(), 1u);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(groupsCreated, 0);

  // The first animation is over: the second is pushed, its sound plays and sprites gather.
  Finished(true);
  // The finished bit stays set for the whole call, so this single update pushes both the second
  // and the third animation, which is why three are expected.
  Update(p);
  ASSERT_EQ(animations.size(), 3u);
  EXPECT_EQ(animations[1], (std::vector<float>{float(0x1BFD30 + 0x100000), 0.0f, 0.0f}));
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(soundsAt[0].item, 0x1BFD1Cu + 0x100000);
  EXPECT_EQ(P40V({soundsAt[0].x, soundsAt[0].y, soundsAt[0].z}), P40V({10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(soundsAt[0].volume, 1.0f);
  EXPECT_EQ(P(p).secondStarted, 1);
  EXPECT_EQ(groupsCreated, 1);
  EXPECT_EQ(P(p).group.created, 1);
  EXPECT_EQ(P(p).group.group, 0x305u);
  ASSERT_EQ(sprites.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    const P40Sprite& s = sprites[size_t(k)];
    // The hand point (1, 2, 3) lowered by 0.5, plus the k-th point of the unit sphere.
    EXPECT_EQ(P40V({s.x, s.y, s.z}), P40V({1.0f + 0.125f * float(k + 1), 1.75f, 3.0f})) << k;
    EXPECT_EQ(std::vector<float>({s.a, s.size}), std::vector<float>({0.0f, 6.0f}));
    EXPECT_EQ(std::vector<int32_t>({s.red, s.green, s.blue, s.alpha, s.w1, s.w2}),
              std::vector<int32_t>({133, 56, 156, 60, 0, 2}));
    EXPECT_EQ(s.item, 0x7E57u);
  }
  // ... and since the second animation has not finished yet (the flag still reads the first's),
  // the third one starts at once with its strike marker.
  EXPECT_EQ(animations.back(), (std::vector<float>{float(0x1BFCF0 + 0x100000), 0.125f, 0.125f}));
  // The marker time is 0.5 x (0.25 + 0.125 x 20) = 1.375, where 20 is the clip's length from the
  // fake.
  EXPECT_EQ(markers, (std::vector<std::vector<float>>{{float(0x1BFCF0), 0.5f * (0.25f + 0.125f * 20), 1.0f}}));
  EXPECT_EQ(P(p).strikeMarker, 0x30002u);
  EXPECT_EQ(P(p).thirdStarted, 1);
  // The new marker is already tested in the update that created it. It is not due yet, so no cast
  // has been made.
  EXPECT_EQ(tests.back(), (std::vector<uint32_t>{hero + 164, 0x1BFCF0 + 0x100000, 0x30002, 1}));
  EXPECT_TRUE(castLists.empty());

  // The marker: the strike and the hand component at the lowered hand point.
  Finished(false);
  markerDue = true;
  Update(p);
  EXPECT_EQ(castLists.size(), 1u);
  // The leading 1 says the component went to the hero. Then come the hand point (1, 2, 3 - 0.5 =
  // 2.5), radius 10, width 0.5 and count 500; the zero before last confirms the definition.
  EXPECT_EQ(handComponents, (std::vector<std::vector<float>>{{1.0f, 1.0f, 2.0f, 2.5f, 10.0f, 0.5f, 500.0f, 0.0f,
                                                                0.0f, 0.0f}}));
  EXPECT_EQ(P(p).strikeMarker, kNone);
  EXPECT_EQ(P(p).struck, 1);
  EXPECT_EQ(groupsCreated, 1);
  // The update that strikes still draws its ten sprites, so the total goes from 10 to 20, all in
  // the one group.
  EXPECT_EQ(sprites.size(), 20u);

  // Struck: no more sprites; the power waits for the third animation to finish.
  const size_t tested = tests.size();
  Update(p);
  EXPECT_EQ(sprites.size(), 20u);
  EXPECT_EQ(tests.size(), tested);
  EXPECT_TRUE(endCalls.empty());
  Finished(true);
  Update(p);
  EXPECT_EQ(groupReleases, std::vector<uint32_t>{p + 52});
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_EQ(castLists.size(), 1u);

  // The group was given back on the way out, so the destructor gives back nothing more.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB84C5, p, 1);
  EXPECT_EQ(groupReleases.size(), 1u);
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{p});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

TEST_F(Power40Test, EndedFromOutsideTheDestructorGivesBackTheGroup) {
  const uint32_t p = Create();
  // With flag bit 0 clear the object is destroyed but its memory is kept, hence the empty freed
  // list below.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB84C5, p, 0);
  EXPECT_TRUE(groupReleases.empty());  // none was taken yet
  const uint32_t q = Create();
  Finished(true);
  Update(q);
  EXPECT_EQ(groupsCreated, 1);
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB84C5, q, 0);
  EXPECT_EQ(groupReleases, std::vector<uint32_t>{q + 52});
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ(baseDestroyed, (std::vector<uint32_t>{p, q}));
}

TEST_F(Power40Test, TheStrikeDamagesWhatTheCastMetSkippingHighStates4And8) {
  // Five objects that differ in state and model: two sections, high state 4, high state 8, no
  // model at all, and a model whose section index is 0.
  const uint32_t sectioned = Target(0x1, 2), high4 = Target(0x4, 2), high8 = Target(0x8, 2), bare = Target(0, -1),
                 unsectioned = Target(0x2, 5, 0);
  hits = {sectioned, high4, high8, bare, unsectioned};
  // The chance is 0.5 and must be greater than the draw: a draw of 0.5 leaves the plain kind,
  // while 0.25 adds the 0x800 bit.
  for (const auto& [draw, kind] : std::vector<std::pair<float, uint32_t>>{{0.5f, 0x8010080}, {0.25f, 0x8010880}}) {
    SCOPED_TRACE(draw);
    damage.clear();
    procs.clear();
    segments.clear();
    emitted.clear();
    composites.clear();
    released.clear();
    // One draw is queued for the pass, and all three hits come out with the same kind.
    instanceFloats = {draw};
    const uint32_t p = Create();
    // Calls the strike directly, so no animation or marker has to be stepped through first.
    Call<Thiscall, void(uint32_t)>(0xB809F, p);
    ASSERT_EQ(castLists.size(), 1u);
    // The list handed to the cast must be released again before the strike returns.
    EXPECT_EQ(released, castLists);
    castLists.clear();

    std::vector<uint32_t> struck;
    for (const power_testing::DamageCall& d : damage) {
      struck.push_back(d.target);
      EXPECT_EQ(d.attacker, hero);
      EXPECT_EQ(d.minimum, 8.0f);
      EXPECT_EQ(d.maximum, 12.0f);  // 8 x (1 + 0.5)
      EXPECT_EQ(d.kind, kind);
    }
    EXPECT_EQ(struck, (std::vector<uint32_t>{sectioned, bare, unsectioned}));
    EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{sectioned, hero, descriptor + 260},
                                                         {bare, hero, descriptor + 260},
                                                         {unsectioned, hero, descriptor + 260}}));
    EXPECT_EQ(segments, std::vector<uint32_t>{sectioned});
    EXPECT_EQ(composites, (std::vector<std::vector<float>>{{11.0f, 13.0f, 17.0f}, {11.0f, 13.0f, 17.0f}, {11.0f, 13.0f, 17.0f}}));
    // Two sections of the first object: each point pushed away from the centre and along the
    // object's facing (0.5, 0.25) x 2.
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].def, 0x44DEA8u);
    EXPECT_EQ(P40V(emitted[0].at), P40V({11.0f, 13.0f, 21.0f}));
    // The outward unit vector (0, 0, 1) plus the facing (0.5, 0.25) x 2 = (1, 0.5) gives (1, 0.5,
    // 1). The second point's (1, 0, 0) gives (2, 0.5, 0) in the same way.
    EXPECT_EQ(P40V(emitted[0].velocity), P40V({1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(P40V(emitted[1].at), P40V({15.0f, 13.0f, 19.0f}));
    EXPECT_EQ(P40V(emitted[1].velocity), P40V({2.0f, 0.5f, 0.0f}));
    EXPECT_EQ(emitted[1].age, 0.0f);
  }
  // Two passes x two sections x two facing calls make eight; angles is deliberately not cleared
  // between passes.
  EXPECT_EQ(angles, (std::vector<int32_t>{0x777, 0x777, 0x777, 0x777, 0x777, 0x777, 0x777, 0x777}));
}

TEST_F(Power40Test, AnEmptyCastDrawsNothingButTheHeroStillGetsItsComponent) {
  hits = {};
  const uint32_t p = Create();
  Finished(true);
  markerDue = true;
  // With the finished bit set and the marker due, this one update runs from the second animation
  // through to the strike.
  Update(p);
  EXPECT_EQ(castLists.size(), 1u);
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(handComponents.size(), 1u);  // no random draw was asked for (the fixture would complain)
  EXPECT_EQ(released, castLists);
}

// Without a clip there is no marker to wait for, so the strike must not depend on one or the power
// would never get past this stage.
TEST_F(Power40Test, AMissingThirdAnimationStrikesAtOnceAndEndsOnTheNextUpdate) {
  missing = 0x1BFCF0;
  hits = {};
  const uint32_t p = Create();
  Finished(true);
  Update(p);
  EXPECT_EQ(animations.size(), 2u);  // the third is not played
  EXPECT_TRUE(markers.empty());
  EXPECT_TRUE(tests.empty());
  EXPECT_EQ(castLists.size(), 1u);
  EXPECT_EQ(handComponents.size(), 1u);
  EXPECT_EQ(P(p).struck, 1);
  EXPECT_TRUE(endCalls.empty());
  Update(p);
  EXPECT_EQ(endCalls, std::vector<uint32_t>{p});
  EXPECT_EQ(castLists.size(), 1u);
}

TEST_F(Power40Test, AMissingSecondAnimationIsSkippedAndTheChainGoesOn) {
  missing = 0x1BFD30;
  const uint32_t p = Create();
  Finished(true);
  Update(p);
  // The stage counts as started even though nothing was pushed; otherwise the next update would
  // try it again and repeat the sound.
  EXPECT_EQ(P(p).secondStarted, 1);
  EXPECT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(animations.size(), 2u);  // the first, then the third
  EXPECT_EQ(animations.back()[0], float(0x1BFCF0 + 0x100000));
}

}  // namespace
}  // namespace powers
