/*
 * Runs one power object against recording fakes bound to fixed addresses, then compares what was
 * recorded with numbers worked out by hand. The fixture's SetUp installs the fakes, Create builds
 * an instance, and Update, Steps, Draw and Visuals drive it through its table or by address. Tests
 * steer the fakes through shared members such as the beam origin, the list of found objects and
 * the distance at which each is met. The recorders are not emptied between steps, so a test that
 * drives the object again clears the ones it will check. The game tick also stands still unless a
 * test or Steps moves it, and many expected values depend on that.
 */
#include "title/powers/power76.h"

#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "title/math/contacts.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::kObjHeading;
using power_testing::kObjHeight;
using power_testing::kObjList;
using power_testing::kObjRadius;
using power_testing::kObjStateHigh;
using power_testing::kObjStateLow;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

using P76V = std::array<float, 3>;
// Turns a vector into an array so that EXPECT_EQ can compare it as a whole. The comparison is
// exact, which works because most test coordinates are whole numbers or binary fractions; tests
// with inexact results compare component by component with EXPECT_FLOAT_EQ.
P76V P76Of(const Vec3f& v) { return {v.x, v.y, v.z}; }

// One recorded call that retunes a particle template. The channels are kept as raw words, so a
// negative argument appears as uint32_t(-64). Word 3 is the alpha that the flash test follows as
// it fades.
struct P76Reinit {
  uint32_t def;
  std::array<uint32_t, 8> channels;
  float size0, size1, f;
  std::array<uint32_t, 4> tail;
  // Compares the floats bit for value without a tolerance, so an expected size must be the very
  // constant the power passes, not a rounded copy.
  bool operator==(const P76Reinit&) const = default;
};
struct P76Push {
  uint32_t clip;
  float blend;
  uint32_t flags;
  bool operator==(const P76Push&) const = default;
};
// One queued sprite. It has no equality operator, so tests compare it field by field and can leave
// out the fields they do not care about.
struct P76Sprite {
  P76V at;
  float depth, size;
  std::array<int32_t, 4> colour;
  uint32_t texture;
  int32_t w1, w2;
};
struct P76Line {
  P76V a, b;
  // The first four words are the colour at end a, the last four the colour at end b.
  std::array<uint32_t, 8> colours;
  uint32_t value;
};
struct P76Emitted {
  uint32_t def;
  P76V at, velocity;
};

// Holds the steering values and the recorders, and gives the tests short ways to build and drive
// an instance. The fakes capture `this` and check many arguments themselves, so a wrong owner,
// player or address fails in whichever test happens to reach the call.
class Power76Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    // The base must run first: the hero whose fields are filled in below comes from it.
    PowerClassFixture::SetUp();
    PlantU32(kPowerInstanceVtable + 4, PowerTestEntry(50));
    // Four different numbers for the image constants, so that an expected value shows which
    // constant was read: 11 and 12 for the two sizes of opening A, 15 for the mark and 0.5 for the
    // damage factor.
    PlantF32(0x1B4FE8, 11.0f);
    PlantF32(0x1B4994, 12.0f);
    PlantF32(0x1B4A68, 15.0f);
    PlantF32(0x1B4A0C, 0.5f);
    // Radius 3 and height 8 enter many expected numbers: the overlap circle shrinks to 3 - 2 = 1,
    // the seek radius is 3 x 2 = 6, and the floor mark sinks by 8 x 0.5 = 4.
    memory::StoreF32(hero + kObjRadius, 3.0f);
    memory::StoreF32(hero + kObjHeight, 8.0f);
    // Five animation tracks; the beam's start is expected to blend channel 3, two less.
    memory::Store8(hero + 168, 5);
    // With 0x80 here the start animation counts as played out, so the first Update already begins
    // the beam. A test that wants the opening to last stores 0x7F instead.
    memory::Store8(hero + 170, 0x80);
    memory::Store32(hero + kObjList, MakeVtable({0, 0, 0x10538A}));
    memory::Store32(kPower76GlowTextureWord, 0x6106);
    memory::Store32(kPower76FlashTextureWord, 0xF1A5);

    // Answers the model node lookup with `origin`, so a test moves the beam's start by assigning
    // that member. The position checked is the hero's own (10, 20, 30), which keeps it apart from
    // the node's height of 40. The heading must arrive sign extended from 16 bits.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                        uint32_t out, uint32_t dir, float scale) {
          EXPECT_EQ(model, 0x5150u);
          EXPECT_EQ((P76V{x, y, z}), (P76V{10.0f, 20.0f, 30.0f}));
          EXPECT_EQ(heading, int32_t(int16_t(memory::Load32(hero + kObjHeading))));
          EXPECT_EQ(pose, hero + 164);
          EXPECT_EQ(node, 9);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<Vec3f>(out) = origin;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<Vec3f>(out) = facing;
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          pushes.push_back({clip, blend, flags});
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x60126, [this](uint32_t def, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, uint32_t e, uint32_t f,
                        uint32_t g, uint32_t h, float s0, float s1, float x, uint32_t t0, uint32_t t1, uint32_t t2,
                        uint32_t t3) {
          reinits.push_back({def, {a, b, cc, d, e, f, g, h}, s0, s1, x, {t0, t1, t2, t3}});
        });
    // Gives the particle group at +56 the handle 0x6600 at its word +4. Closing the group must use
    // that same handle, which the log shows in decimal as "end 26112".
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [](uint32_t r) {
      memory::Store32(r + 4, 0x6600);
      return r;
    });
    Fake<Thiscall, void(uint32_t, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x75087, [this](uint32_t node, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                        uint32_t cc, uint32_t d, uint32_t kind) {
          quadNodes.push_back(node);
          // The node's first two words must be zero by the time the mark is placed, so
          // construction has to clear them before this call.
          EXPECT_EQ(memory::Load32(node) | memory::Load32(node + 4), 0u);
          quads.push_back({x, y, z, size, value, float(a), float(b), float(cc), float(d), float(kind)});
        });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t node) {
      EXPECT_EQ(node, instance + 180);
      // Reads the position at node + 48, that is instance + 228, at the moment of the call. The
      // new position must therefore be written before the node is refreshed.
      quadMoves.push_back(P76Of(memory::Ref<Vec3f>(node + 48)));
    });
    // Both unlink fakes write to the one log with the node's offset in the instance, so a test can
    // check their order as well as their argument.
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t n) {
      log.push_back("unlink " + std::to_string(n - instance));
      return n;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [this](uint32_t n) {
      log.push_back("node unlink " + std::to_string(n - instance));
      return n;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      played.push_back({sound, volume});
      // The entry is stored before the size is read, so the first sound gets handle 41 and the
      // second 42.
      return int32_t(40 + played.size());
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x34FE3, [this](uint32_t o, int32_t channel, float blend,
                                                                          uint32_t zero) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(blend, kPower76ChannelBlend());
      EXPECT_EQ(zero, 0u);
      channels.push_back(channel);
    });
    Fake<Thiscall, void(uint32_t)>(0x29B22, [this](uint32_t comp) { resets.push_back(comp); });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x9B82B, [this](uint32_t owner, float a, float b, float cc, uint32_t d, uint8_t turn, uint32_t e, uint32_t f,
                        uint32_t g) {
          EXPECT_EQ(owner, hero);
          seeks.push_back({a, b, cc, float(d), float(turn), float(e), float(f), float(g)});
          return seekAnswer;
        });
    // The masks pushed here and the pops counted below belong together: the box search expects
    // exactly one mask to be in force while it runs.
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      masks.push_back({memory::Load32(m), memory::Load32(m + 4)});
    });
    Fake<Cdecl, void()>(0x59128, [this] { ++pops; });
    // Returns the objects in `found`, in the order the test listed them, whatever the box is. The
    // list ends with a zero word, so at most 63 entries fit the capacity of 64.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t capacity) {
          EXPECT_EQ(capacity, 64);
          EXPECT_EQ(masks.size(), pops + 1);
          boxes.push_back({x0, y0, z0, x1, y1, z1});
          for (size_t k = 0; k < found.size(); ++k) memory::Store32(out + 4 * uint32_t(k), found[k]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return uint32_t(found.size());
        });
    // Meets a circle at the distance filed under its centre's x. Objects in one test therefore
    // need different x values, and an x that was never filed reads as distance 0. A radius of 2 is
    // required, which the Object helper sets.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x39BBF, [this](uint32_t ray, uint32_t circle, uint32_t out) {
      const math::Segment2D& r = memory::Ref<math::Segment2D>(ray);
      rays.push_back({r.x, r.y, r.dx, r.dy});
      const math::Circle2D& s = memory::Ref<math::Circle2D>(circle);
      EXPECT_EQ(s.radius, 2.0f);
      memory::StoreF32(out, hitAt[s.x]);
      return false;  // the distance is what counts
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x2BE1A, [this](uint32_t self, uint32_t centre, float extra, uint32_t halves, uint32_t angle) {
          rects.push_back({memory::LoadF32(centre), extra, float(halves), float(angle)});
          // Stores the centre's x as the rectangle's first float. The two rectangle fakes below
          // read it back to tell which object they were given.
          memory::StoreF32(self, memory::LoadF32(centre));
          return self;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x39D1C, [this](uint32_t ray, uint32_t rect, uint32_t out, uint32_t n, uint32_t p) {
          EXPECT_EQ(n | p, 0u);
          const math::Segment2D& r = memory::Ref<math::Segment2D>(ray);
          rays.push_back({r.x, r.y, r.dx, r.dy});
          memory::StoreF32(out, hitAt[memory::LoadF32(rect)]);
          return false;
        });
    // Looks for the key and not its value, so an entry in `overlapping` means overlap even if it
    // holds false. The circle's radius and the margin are recorded apart, since for a box the
    // margin is passed on instead of being taken off the radius.
    Fake<Cdecl, bool(uint32_t, uint32_t, float)>(0x3909B, [this](uint32_t circle, uint32_t rect, float margin) {
      const math::Circle2D& s = memory::Ref<math::Circle2D>(circle);
      overlapTests.push_back({s.x, s.y, s.radius, margin, memory::LoadF32(rect)});
      return overlapping.count(memory::LoadF32(rect)) != 0;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x3943F, [this](uint32_t a, uint32_t b, uint32_t out) {
      EXPECT_EQ(out, 0u);
      const math::Circle2D& s = memory::Ref<math::Circle2D>(a);
      const math::Circle2D& t = memory::Ref<math::Circle2D>(b);
      overlapTests.push_back({s.x, s.y, s.radius, t.radius, t.x});
      return overlapping.count(t.x) != 0;
    });
    // Sweeps from the beam's origin. The start point is also the output: on a hit the fake
    // overwrites it with `sweepPoint`, while on a miss it leaves it alone and returns 0.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x59CD8, [this](uint32_t at, float dx, float dy, float dz, float radius, uint32_t f1, uint32_t n,
                        uint32_t f2) {
          EXPECT_EQ(P76Of(memory::Ref<Vec3f>(at)), P76Of(origin));
          EXPECT_EQ(radius, kPower76SweepRadius());
          EXPECT_EQ((std::array<uint32_t, 3>{f1, n, f2}), (std::array<uint32_t, 3>{1, 0, 0}));
          sweeps.push_back({dx, dy, dz});
          if (!sweepHit) return 0u;
          memory::Ref<Vec3f>(at) = sweepPoint;
          return 1u;
        });
    // The length and normalising fakes do real arithmetic, because the power goes on to compute
    // with their results. This one leaves out z, the next includes it.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const Vec3f a = memory::Ref<Vec3f>(v);
      return std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const Vec3f a = memory::Ref<Vec3f>(v);
      return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    });
    // Writes the unit vector back into its input as well as to the output, so a caller sees both
    // changed.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f a = memory::Ref<Vec3f>(v);
      const double n = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
      a = {float(a.x / n), float(a.y / n), float(a.z / n)};
      memory::Ref<Vec3f>(v) = a;
      memory::Ref<Vec3f>(out) = a;
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t g, uint32_t from, uint32_t dir) {
      EXPECT_EQ(g, instance + 56);
      EXPECT_EQ(dir, instance + 252);
      // Logs the x of the start point through std::to_string, which prints six decimals: 10
      // becomes "10.000000".
      log.push_back("transform " + std::to_string(memory::LoadF32(from)));
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t g) {
      EXPECT_EQ(g, instance + 56);
      log.push_back("begin");
    });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [this](uint32_t h) { log.push_back("end " + std::to_string(h)); });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t st) {
      EXPECT_EQ(st, hero + 1732);
      return inputReleased;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                            float age) {
      EXPECT_EQ(age, 0.0f);
      emits.push_back({def, P76Of(memory::Ref<Vec3f>(p)), P76Of(memory::Ref<Vec3f>(v))});
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t texture, int32_t w1, int32_t w2) {
          sprites.push_back({{x, y, z}, depth, size, {r, g, b, a}, texture, w1, w2});
        });
    Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5E834, [this](float ax, float ay, float az, float bx, float by, float bz, uint32_t r0, uint32_t g0,
                        uint32_t b0, uint32_t a0, uint32_t r1, uint32_t g1, uint32_t b1, uint32_t a1, uint32_t v) {
          lines.push_back({{ax, ay, az}, {bx, by, bz}, {r0, g0, b0, a0, r1, g1, b1, a1}, v});
        });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      // The low word 0x32 is 50, which gives a spark its usual speed. Steps that reach full growth
      // emit sparks, so this default keeps tests that are not about sparks from having to queue
      // draws.
      if (globalNext.empty()) return 0x00320032u;  // sparks of a beam left to grow
      const uint32_t v = globalNext.front();
      globalNext.pop_front();
      return v;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      if (globalFloats.empty()) return 1.0f;
      const float f = globalFloats.front();
      globalFloats.pop_front();
      return f;
    });
    Fake<Thiscall, uint8_t(uint32_t, int32_t)>(0x6A750, [this](uint32_t self, int32_t least) {
      EXPECT_EQ(self, instance);
      // The hold must be asked for with a least time of 60. Recording the tick instead of a plain
      // count lets the release test show on which step the question was first asked.
      EXPECT_EQ(least, 60);
      sustained.push_back(state::GameTick);
      return sustainEnds;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          closes.push_back({float(alt), float(name), float(mode), blend, float(flags), float(out)});
          return 0;
        });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t o) {
      memory::Store32(h, o);
      // Clearing the handle is not recorded, so `chosen` lists each candidate taken during a
      // search, in order, including those replaced or dropped later in the same step.
      if (o != 0) chosen.push_back(o);
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x32FFB, [this](uint32_t owner, uint32_t value, uint32_t source) {
      loops.push_back({owner, value, source});
      return true;
    });
  }

  // Names lie 32 bytes apart, in the order of the header's list: 0 is "p76_start_alt", 3 is
  // "p76_beam", 7 is "p76_beam_snd". Clips and sounds are expected as the name's address plus
  // 0x100000, while the closing call takes the bare name.
  static uint32_t Name(int k) { return kPower76Names + 32 * uint32_t(k); }
  void Create(int32_t level = 3) {
    // Replaces `instance` without destroying the one before it; the destructor has to be called by
    // the test that wants it.
    instance = Power76::CreateInstance(c, descriptor, level, hero, Alloc(12), 0x1234);
    // ASSERT in a helper leaves only the helper, so a test goes on after a failed construction
    // with instance 0.
    ASSERT_NE(instance, 0u);
  }
  // Calls through the entry at +12 of the instance's own table, so the table is tested along with
  // the code. The values 1 to 4 merely fill the four arguments. The game tick is left as it is, so
  // repeated calls all happen in one tick.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        memory::Load32(memory::Load32(instance) + 12), instance, 1, 2, 3, 4);
  }
  // Advances the tick after each update: n steps starting at tick t run at t to t + n - 1 and
  // leave the tick at t + n.
  void Steps(int n) {
    for (int k = 0; k < n; ++k) {
      Update();
      state::GameTick = state::GameTick + 1;
    }
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(memory::Load32(memory::Load32(instance) + 16), instance); }
  // Runs the particle step alone by its address, so the growth's share can be given directly
  // without growing a beam first.
  void Visuals(float ratio) { Call<Thiscall, void(uint32_t, float)>(kPower76StepVisualsAt, instance, ratio); }
  Power76Instance& P() { return memory::Ref<Power76Instance>(instance); }
  uint32_t Target() { return memory::Load32(instance + 52); }
  // An object on the beam's line at `x`, radius 2, met `h` along the search ray.
  uint32_t Object(float x, float h, uint32_t low = 0, uint32_t high = 0, float z = 30.0f) {
    // The y of 20 is the hero's, so the object lies on the line of the default facing (1, 0, 0).
    const uint32_t o = MakeObject(x, 20.0f, z);
    memory::StoreF32(o + kObjRadius, 2.0f);
    memory::Store32(o + kObjStateLow, low);
    memory::Store32(o + kObjStateHigh, high);
    hitAt[x] = h;
    return o;
  }

  // The origin is 10 above the hero's z of 30, so heights taken from the wrong one of the two show
  // up.
  Vec3f origin{10.0f, 20.0f, 40.0f}, facing{1.0f, 0.0f, 0.0f}, sweepPoint{};
  bool sweepHit = false;
  uint8_t inputReleased = 0, sustainEnds = 0;
  uint32_t instance = 0, pops = 0, seekAnswer = 0;
  std::vector<uint32_t> found;
  // Distance along the search ray, filed by the object's x; negative means behind the beam's
  // origin.
  std::map<float, float> hitAt;
  std::map<float, bool> overlapping;
  std::vector<P76Reinit> reinits;
  std::vector<P76Push> pushes;
  std::vector<std::array<float, 10>> quads;
  std::vector<P76V> quadMoves, sweeps;
  std::vector<std::string> log;
  std::vector<std::pair<uint32_t, float>> played;
  std::vector<int32_t> held, stopped, channels, sustained;
  std::vector<uint32_t> resets, chosen, quadNodes;
  std::vector<std::array<float, 8>> seeks;
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  std::vector<std::array<float, 6>> boxes, closes;
  std::vector<std::array<float, 4>> rays, rects;
  std::vector<std::array<float, 5>> overlapTests;
  std::vector<P76Emitted> emits;
  std::vector<P76Sprite> sprites;
  std::vector<P76Line> lines;
  std::deque<uint32_t> globalNext;
  std::deque<float> globalFloats;
  std::vector<std::array<uint32_t, 3>> loops;
};

TEST_F(Power76Test, ConstructionTunesTheTemplatesAndStartsAtTheOwnersOwnPosition) {
  state::GameTick = 2003;
  Create();
  // The last field starts at +268 and takes 4 bytes, which gives 272.
  EXPECT_EQ(allocated.back(), 272u);
  EXPECT_EQ((std::array<int32_t, 4>{P().mainStartTick, int32_t(P().base.word36), P().base.kind, P().sound}),
            (std::array<int32_t, 4>{2003, 2003, 8, -1}));
  EXPECT_EQ(reinits, (std::vector<P76Reinit>{
                         {0x44EFD0, {200, 50, 50, 100, 200, 50, 50, uint32_t(-64)}, 11.0f, 12.0f, 0.0f, {1, 1, 8, 0}},
                         {0x44F080,
                          {200, 50, 50, 100, 200, 50, 50, uint32_t(-64)},
                          kPower76OpeningBSize0(),
                          kPower76OpeningBSize1(),
                          0.0f,
                          {0, 1, 8, 0}},
                         {0x44F1E0, {255, 0, 0, 26, 200, 20, 10, 26}, 15.0f, 15.0f, 0.0f, {0, 0, 6, 0}}}));
  // Without the variant form the second name of the pair.
  EXPECT_EQ(pushes, (std::vector<P76Push>{{Name(1) + 0x100000, kPower76StartBlend(), 0x806}}));
  EXPECT_EQ(P76Of(P().beamOrigin), (P76V{10.0f, 20.0f, 40.0f}));
  // All four heights begin at the node's 40 and not at the owner's 30, and the reach at 0.
  EXPECT_EQ((std::array<float, 5>{P().endHeight, P().targetHeight, P().freeHeight, P().startHeight, P().reach}),
            (std::array<float, 5>{40.0f, 40.0f, 40.0f, 40.0f, 0.0f}));
  EXPECT_EQ(P76Of(P().beamEnd), (P76V{10.0f, 20.0f, 40.0f}));  // the owner's position at the origin's height
  EXPECT_EQ(quads, (std::vector<std::array<float, 10>>{
                       {10.0f, 20.0f, 40.0f, kPower76QuadSize(), 1.0f, 200, 20, 10, 36, 0}}));
  EXPECT_EQ(quadNodes, std::vector<uint32_t>{instance + 180});
  EXPECT_EQ((std::array<int32_t, 4>{P().growth, P().targetSteps, P().idleSteps, P().beamSteps}),
            (std::array<int32_t, 4>{-9, 0, 0, 0}));
  EXPECT_EQ((std::array<uint32_t, 3>{P().started, P().impactDone, Target()}), (std::array<uint32_t, 3>{0, 0, 0}));
  // The variant form plays the first name.
  memory::Store8(hero + 978, 1);
  // The recorder still holds the first construction's clip, so without this the single expected
  // entry would not match.
  pushes.clear();
  Create();
  EXPECT_EQ(pushes, (std::vector<P76Push>{{Name(0) + 0x100000, kPower76StartBlend(), 0x806}}));
  // A failed allocation starts nothing.
  failAllocations = true;
  EXPECT_EQ(Power76::CreateInstance(c, descriptor, 3, hero, 0, 0), 0u);
}

TEST_F(Power76Test, TheDestructorStopsTheSoundUnlinksTheMarkAndFadesItsTemplate) {
  Create();
  // Builds a component that the destructor must reset: its table word is mapped to the type
  // 0x1DDF4C, and it is put in the list the hero hands out.
  const uint32_t channel = Alloc(8);
  memory::Store32(channel, 0x5A5A0);
  typeOfVtable[0x5A5A0] = 0x1DDF4C;
  lists[hero + kObjList].push_back(channel);
  P().sound = 41;
  memory::Store32(instance + 52, MakeObject());
  // Drops the three calls of the construction, so that only the destructor's one remains.
  reinits.clear();
  // Flag 1 asks for the memory to be freed as well. The second half passes 0, so that instance is
  // torn down but `freed` keeps its single entry.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 1);
  EXPECT_EQ(resets, std::vector<uint32_t>{channel});
  EXPECT_EQ(stopped, std::vector<int32_t>{41});
  // The handle must go back to -1, the value for no sound.
  EXPECT_EQ(P().sound, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"unlink 180", "node unlink 180"}));
  EXPECT_EQ(reinits, (std::vector<P76Reinit>{
                         {0x44F1E0, {255, 0, 0, 0, 200, 20, 10, 0}, 15.0f, 15.0f, 0.0f, {0, 0, 6, 0}}}));
  EXPECT_EQ(released, std::vector<uint32_t>{instance + 52});
  EXPECT_EQ(baseDestroyed, std::vector<uint32_t>{instance});
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
  // No sound, no channel: nothing stopped or reset.
  Create();
  lists.clear();
  resets.clear();
  stopped.clear();
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 0);
  EXPECT_TRUE(stopped.empty());
  EXPECT_TRUE(resets.empty());
  EXPECT_EQ(freed.size(), 1u);
}

TEST_F(Power76Test, TheStartTurnsToTheEnemyUntilTheAnimationHasPlayedOutThenBeginsTheBeam) {
  // Keeps the start animation running, so this first update may only turn the hero.
  memory::Store8(hero + 170, 0x7F);
  Create();
  pushes.clear();
  state::GameTick = 2010;
  Update();
  EXPECT_EQ(seeks, (std::vector<std::array<float, 8>>{{0.0f, kPower76AimRange(), 0.0f, 0, 1, 0, 16, 0}}));
  EXPECT_EQ(P().started, 0);
  EXPECT_TRUE(pushes.empty());
  // No box search has run: the beam's own target search waits until the opening is over.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(P().beamSteps, 0);

  memory::Store8(hero + 170, 0x80);
  state::GameTick = 2011;
  Update();
  // Still the one seek from the step before. The step that begins the beam no longer turns the
  // hero.
  EXPECT_EQ(seeks.size(), 1u);
  // The field held the tick of construction until now; from here on it holds the tick the beam
  // began.
  EXPECT_EQ(P().mainStartTick, 2011);
  // The playing rate is written into the clip itself, at +20, and not passed along with it.
  EXPECT_EQ(memory::LoadF32(Name(3) + 0x100000 + 20), kPower76BeamClipRate());
  EXPECT_EQ(pushes, (std::vector<P76Push>{{Name(3) + 0x100000, kPower76BeamBlend(), 0x803},
                                          {Name(4) + 0x100000, kPower76BeamBlend(), 0x3801}}));
  EXPECT_EQ(channels, std::vector<int32_t>{3});  // five tracks less two
  EXPECT_EQ(played, (std::vector<std::pair<uint32_t, float>>{{Name(7) + 0x100000, 1.0f},
                                                            {Name(8) + 0x100000, kPower76StartVolume()}}));
  // Two sounds were started, 41 and 42. The instance keeps the beam's, which is the one held here
  // and stopped by the destructor.
  EXPECT_EQ(P().sound, 41);
  EXPECT_EQ(held, std::vector<int32_t>{41});
  EXPECT_EQ(P().started, 1);
  EXPECT_EQ(P().beamSteps, 1);  // the beam ran in the same step
  // The variant form: its beam name, no arm overlay and no channel.
  memory::Store8(hero + 978, 1);
  Create();
  pushes.clear();
  channels.clear();
  Update();
  EXPECT_EQ(pushes, (std::vector<P76Push>{{Name(2) + 0x100000, kPower76BeamBlend(), 0x803}}));
  EXPECT_TRUE(channels.empty());
}

TEST_F(Power76Test, WithNothingInRangeTheBeamGrowsInGrowthStepsAndItsEndSinksToTheOrigin) {
  Create();
  // Raises the node by 8 after construction, so the beam's end starts at 40 and has to move to 48.
  origin = {10.0f, 20.0f, 48.0f};
  std::vector<float> reaches, heights;
  for (int k = 1; k <= 21; ++k) {
    Update();
    reaches.push_back(P().reach);
    heights.push_back(P().endHeight);
    // The mark a unit ahead of the origin, lowered by half the owner's height 8.
    EXPECT_EQ(quadMoves.back(), (P76V{11.0f, 20.0f, 44.0f}));
  }
  EXPECT_EQ(P().growth, 12);
  // Growth -9 + k over 10 steps, clamped to 0..1.
  for (int k = 1; k <= 21; ++k) {
    // Growth starts at -9, so the first nine steps give no reach. Step 10 gives (-9 + 10) / 10 =
    // 0.1, step 19 reaches 1, and steps 20 and 21 are held there although growth goes on to 12.
    const float want = k <= 9 ? 0.0f : (k >= 19 ? 1.0f : float(k - 9) / 10.0f);
    EXPECT_FLOAT_EQ(reaches[k - 1], want) << k;
  }
  // From 40 to the origin's 48 by a quarter a step.
  EXPECT_EQ((std::vector<float>(heights.begin(), heights.begin() + 5)),
            (std::vector<float>{42.0f, 44.0f, 46.0f, 48.0f, 48.0f}));
  EXPECT_EQ(P().idleSteps, 21);
  EXPECT_EQ(P76Of(P().beamEnd), (P76V{266.0f, 20.0f, 48.0f}));
  // The sweep runs along the visible part: (256, 0, 0) x 1 x 1.
  EXPECT_EQ(sweeps.back(), (P76V{256.0f, 0.0f, 0.0f}));
  EXPECT_EQ(P76Of(P().visibleBeam), (P76V{256.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(loops.empty());
}

TEST_F(Power76Test, TheFirstStepSearchesNothingAndLaterStepsSearchAlongTheTruncatedDirection) {
  Create();
  found = {Object(60.0f, 50.0f)};
  Update();
  // The beam's end still lies at the owner: no direction, no test; the target stays empty.
  EXPECT_TRUE(rays.empty());
  EXPECT_EQ(Target(), 0u);
  // The search runs under its own mask, and the single pop below shows that it is taken off again
  // even when no object passes.
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x800200, 0x2C}}));
  EXPECT_EQ(pops, 1u);
  // The box is 256 each way around the owner's position (10, 20, 30): 10 - 256 = -246 and 10 + 256
  // = 266. The z bounds show that the owner's 30 is used and not the node's 40.
  EXPECT_EQ(boxes, (std::vector<std::array<float, 6>>{{-246.0f, -236.0f, -226.0f, 266.0f, 276.0f, 286.0f}}));
  // Along (-0.6, -0.8): x 100 + 0.5 truncates towards zero to -59 and -79.
  P().beamEnd = {float(10.0 - 0.6 * 100), float(20.0 - 0.8 * 100), 40.0f};
  Update();
  ASSERT_EQ(rays.size(), 1u);
  EXPECT_EQ(rays[0][0], 10.0f);
  EXPECT_EQ(rays[0][1], 20.0f);
  EXPECT_FLOAT_EQ(rays[0][2], -0.59f);
  EXPECT_FLOAT_EQ(rays[0][3], -0.79f);
}

TEST_F(Power76Test, TheNearestObjectThatDoesNotOverlapTheOwnerIsTaken) {
  Create();
  Update();  // the beam's end goes out
  const uint32_t far = Object(120.0f, 110.0f), near = Object(60.0f, 50.0f), hugging = Object(12.0f, 1.5f),
                 behind = Object(5.0f, -5.0f), boxed = Object(90.0f, 80.0f, 0x2000);
  // Being met at 1.5 would make this object the nearest, so only the overlap with the owner keeps
  // it out.
  overlapping[12.0f] = true;
  // The order matters to the expected list: `far` is met first and taken, then `near` replaces it.
  // Of the rest, `behind` has a negative distance and `boxed` at 80 is no nearer than 50.
  found = {far, near, hugging, behind, boxed};
  Update();
  EXPECT_EQ(chosen, (std::vector<uint32_t>{far, near}));
  // The box went through the rectangle test with its radius, half sizes and heading.
  EXPECT_EQ(rects, (std::vector<std::array<float, 4>>{{90.0f, 2.0f, float(boxed + 24), 0.0f}}));
  // Overlap tests: the circles lose the margin 2 each; the box's against the owner's circle.
  EXPECT_EQ(overlapTests, (std::vector<std::array<float, 5>>{{10.0f, 20.0f, 1.0f, 0.0f, 120.0f},
                                                             {10.0f, 20.0f, 1.0f, 0.0f, 60.0f},
                                                             {10.0f, 20.0f, 1.0f, 0.0f, 12.0f}}));
  // An overlapping object alone is never taken, however near.
  chosen.clear();
  // The target chosen in the previous step must not survive: each step searches afresh, and this
  // one ends with an empty handle.
  found = {hugging};
  Update();
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(Target(), 0u);
  // The box, nearest now, is tested against the owner's full circle with the margin.
  overlapTests.clear();
  // Brings the box to 40, nearer than the 50 of `near`. Only now is it worth an overlap test; in
  // the first search it was farther than the target already held and got none.
  hitAt[90.0f] = 40.0f;
  found = {near, boxed};
  Update();
  EXPECT_EQ(chosen, (std::vector<uint32_t>{near, boxed}));
  EXPECT_EQ(overlapTests.back(), (std::array<float, 5>{10.0f, 20.0f, 3.0f, kPower76Margin(), 90.0f}));
}

TEST_F(Power76Test, AnUnholdableObjectBlocksTheSearchButIsNeverTheTarget) {
  Create();
  // Reach is 1 from step 19 on, so nothing but the blocker can keep the enemy from being held and
  // damaged.
  Steps(20);  // fully out
  // The blocker carries 0x100000 in its low state word and is met at 30, in front of the enemy at
  // 50. The enemy has the high bit 0x10, so the single impact would also be possible.
  const uint32_t blocker = Object(40.0f, 30.0f, 0x100000), enemy = Object(60.0f, 50.0f, 0, 0x10);
  memory::StoreF32(blocker + kObjHeight, 60.0f);
  memory::StoreF32(enemy + kObjHeight, 60.0f);
  // Listing the enemy first makes the search take it before the blocker is seen, so the test
  // covers dropping a candidate already chosen.
  found = {enemy, blocker};
  for (int k = 0; k < 30; ++k) {
    // Ticks 2010 to 2039 include 2010 and 2025, both multiples of 15, so a wrongly held target
    // would be damaged.
    state::GameTick = 2010 + k;  // through two multiples of 15
    Update();
    EXPECT_EQ(Target(), 0u);
    EXPECT_EQ(chosen, std::vector<uint32_t>(k + 1, enemy));  // seen first, then blocked
  }
  EXPECT_TRUE(damage.empty());
  EXPECT_TRUE(loops.empty());
  EXPECT_TRUE(procs.empty());
  // Without the blocker the enemy is held and damaged.
  found = {enemy};
  // 2040 is 136 x 15, so damage is due in this very step.
  state::GameTick = 2040;
  Update();
  EXPECT_EQ(Target(), enemy);
  EXPECT_EQ(loops.size(), 1u);
  EXPECT_FALSE(damage.empty());
}

TEST_F(Power76Test, TheImpactStrikesOnceAndOnlyATargetWithTheHighBit) {
  const struct {
    int32_t level;
    uint32_t high;
    float value;
    uint32_t flags;
  } cases[] = {{3, 0x10, kPower76ImpactLow(), 0x08000020}, {4, 0x10, kPower76ImpactHigh(), 0x10000020}, {4, 0, 0, 0}};
  for (const auto& k : cases) {
    damage.clear();
    found.clear();
    Create(k.level);
    // 2001 is no multiple of 15, and Update does not move the tick. All 26 updates therefore run
    // without periodic damage, and any entry in `damage` must be the impact.
    state::GameTick = 2001;  // no damage tick
    // Run with nothing found, so that the beam's end moves out. The search has no direction until
    // then.
    Update();
    // An enemy at (50, 50, 30) met 40 along, tall enough to hold.
    const uint32_t enemy = Object(50.0f, 40.0f, 0, k.high);
    // Moves the enemy off the beam's line to give the push two components. The fakes file the
    // distance by x alone, so it is still met 40 along.
    memory::Ref<Vec3f>(enemy + power_testing::kObjPosition) = {50.0f, 50.0f, 30.0f};
    hitAt[50.0f] = 40.0f;
    memory::StoreF32(enemy + kObjHeight, 40.0f);
    found = {enemy};
    for (int s = 0; s < 25; ++s) Update();
    EXPECT_EQ(Target(), enemy);
    if (k.high == 0) {
      EXPECT_TRUE(damage.empty());
      EXPECT_EQ(P().impactDone, 0);
      continue;
    }
    // One entry after 25 steps with the target held: `impactDone` keeps the later steps from
    // striking again.
    ASSERT_EQ(damage.size(), 1u) << k.level;
    EXPECT_EQ(damage[0].target, enemy);
    EXPECT_EQ(damage[0].attacker, hero);
    EXPECT_EQ((std::array<float, 2>{damage[0].minimum, damage[0].maximum}), (std::array<float, 2>{k.value, k.value}));
    EXPECT_EQ(damage[0].kind, k.flags);
    // (40, 30, 0) normalised, x level x 2.
    const float push = float(k.level) * 2.0f;
    // The vector from the owner is (50 - 10, 50 - 20, 30 - 30) = (40, 30, 0) with length 50, hence
    // 0.8 and 0.6. At level 3 the push is 6, giving (4.8, 3.6, 0); at level 4 it is 8, giving
    // (6.4, 4.8, 0).
    EXPECT_FLOAT_EQ(damage[0].knockVector.x, 0.8f * push);
    EXPECT_FLOAT_EQ(damage[0].knockVector.y, 0.6f * push);
    EXPECT_EQ(damage[0].knockVector.z, 0.0f);
    EXPECT_EQ(P().impactDone, 1);
    EXPECT_EQ(P().maxReach, P().reach);
  }
}

TEST_F(Power76Test, ATinyTargetShareLeavesTheReachAsItWas) {
  Create();
  // Growth is -9 + 15 = 6 here, and 6 / 10 gives the reach of 0.6.
  Steps(15);  // no target: reach 0.6
  ASSERT_FLOAT_EQ(P().reach, 0.6f);
  // Met 14 along: 10 after the stand-off, a share of 10/128, under one growth step.
  const uint32_t enemy = Object(24.0f, 14.0f);
  memory::StoreF32(enemy + kObjHeight, 60.0f);
  found = {enemy};
  Update();
  EXPECT_EQ(Target(), enemy);
  // Growth is set back to 1 while the reach keeps its 0.6, so the two no longer correspond after
  // this step.
  EXPECT_EQ(P().growth, 1);
  EXPECT_FLOAT_EQ(P().reach, 0.6f);
}

// One call of the damage step: the tick, the hold stat, the time the target should be held for,
// and whether damage is due.
struct P76DamageCase {
  int32_t tick;
  float hold;
  uint32_t duration;
  bool damages;
};

TEST_F(Power76Test, APowerFiveInstanceTakesDamageOnlyOnMultiplesOfFifteen) {
  // The stat that widens the damage range: the maximum is the minimum times 1 + 0.5.
  SetStat(0x9338C, 0.5f);
  // An instance in power 5's layout: owner +20, target handle +52, mark +36.
  const uint32_t held = Alloc(272);
  HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(held);
  b.owner = hero;
  b.level = 2;
  b.descriptor = descriptor;
  const uint32_t enemy = Object(60.0f, 50.0f);
  memory::Store32(held + 52, enemy);
  // A value equal to none of the ticks below, so an untouched mark can be told from a written one.
  memory::Store32(held + 36, 0x3636);
  // The duration is the hold stat, but at least 1, times 60: 2.5 gives 150, while 0.5 is raised to
  // 1 and gives 60. The ticks 1995, 2010 and 2025 are multiples of 15; 2011 and 2014 are not.
  const P76DamageCase cases[] = {{2010, 2.5f, 150, true}, {2011, 0.5f, 60, false}, {2025, 0.5f, 60, true},
                                 {1995, 2.5f, 150, true}, {2014, 2.5f, 150, false}};
  for (const auto& k : cases) {
    loops.clear();
    damage.clear();
    procs.clear();
    SetStat(0x934CC, k.hold);
    state::GameTick = k.tick;
    Call<Thiscall, void(uint32_t)>(0xCB1D2, held);
    // The hold is renewed on every call, whether or not damage is due on that tick.
    EXPECT_EQ(loops, (std::vector<std::array<uint32_t, 3>>{{enemy, k.duration, hero}})) << k.tick;
    if (!k.damages) {
      EXPECT_TRUE(damage.empty()) << k.tick;
      EXPECT_NE(memory::Load32(held + 36), uint32_t(k.tick));
      continue;
    }
    EXPECT_EQ(memory::Load32(held + 36), uint32_t(k.tick));
    EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{enemy, hero, descriptor + 260}}));
    ASSERT_EQ(damage.size(), 1u);
    // 8 x 0.5, and that x (1 + 0.5).
    EXPECT_EQ((std::array<float, 2>{damage[0].minimum, damage[0].maximum}), (std::array<float, 2>{4.0f, 6.0f}));
    EXPECT_EQ(damage[0].kind, 0x30u);
    EXPECT_EQ(damage[0].knock, 0u);
    EXPECT_EQ(memory::Load32(held + 52), enemy);
  }
  // The stat was read at the instance's own level, set to 2 above.
  EXPECT_EQ(statLevels.back(), 2);
  // A target the damage finishes is let go; one already gone is left alone.
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(t, enemy);
        EXPECT_EQ(a, hero);
        EXPECT_EQ((std::array<float, 2>{lo, hi}), (std::array<float, 2>{4.0f, 6.0f}));
        EXPECT_EQ(kind, 0x30u);
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        // Marks the target as finished from inside the damage call, so the step must look at the
        // state again after dealing damage and only then clear the handle.
        memory::Store32(t + kObjStateLow, 0x800000);
      });
  state::GameTick = 2040;
  Call<Thiscall, void(uint32_t)>(0xCB1D2, held);
  EXPECT_EQ(memory::Load32(held + 52), 0u);
  loops.clear();
  // The enemy still carries the finishing bit. With it set beforehand the step returns early: no
  // hold, and the handle is left as it was.
  memory::Store32(held + 52, enemy);
  Call<Thiscall, void(uint32_t)>(0xCB1D2, held);
  EXPECT_TRUE(loops.empty());
  EXPECT_EQ(memory::Load32(held + 52), enemy);
}

TEST_F(Power76Test, AReleaseIsOnlySeenFromTheSixtyFirstBeamStep) {
  Create();
  const uint32_t channel = Alloc(8);
  memory::Store32(channel, 0x5A5A0);
  typeOfVtable[0x5A5A0] = 0x1DDF4C;
  lists[hero + kObjList].push_back(channel);
  state::GameTick = 3000;
  // The opening is already over, so the beam begins in the first of these updates. They run at
  // ticks 3000 to 3058 and are beam steps 1 to 59.
  Steps(59);
  EXPECT_EQ(P().base.lastChargeTick, 2000);  // still the base's first charge at the construction
  // Beam step 60, at tick 3059, takes the first charge of the running beam. The input is not asked
  // about yet.
  Steps(1);
  EXPECT_EQ(P().base.lastChargeTick, 3059);
  EXPECT_TRUE(sustained.empty());
  sustainEnds = 1;
  // Step 61 at tick 3060 asks for the first time and is told at once that the hold has ended, so
  // the channel is reset and the closing animation starts in the same step.
  Steps(1);
  EXPECT_EQ(sustained, std::vector<int32_t>{3060});
  EXPECT_EQ(resets, std::vector<uint32_t>{channel});
  EXPECT_EQ(closes, (std::vector<std::array<float, 6>>{
                        {float(Name(5)), float(Name(6)), 0.0f, kPower76CloseBlend(), float(0x800), 0.0f}}));
}

TEST_F(Power76Test, TheOpeningFlashFadesOverItsSpanShortenedByAnEarlyRelease) {
  Create();
  P().visibleBeam = {5.0f, 6.0f, 7.0f};
  const struct {
    uint8_t released;
    int32_t after;
    int32_t alpha;  // -1: no flash
  } cases[] = {{0, 0, 200}, {0, 30, 120}, {0, 74, 2}, {0, 75, -1}, {1, 0, 200}, {1, 9, 160}, {1, 44, 4}, {1, 45, -1},
               {1, 80, -1}};
  for (const auto& k : cases) {
    inputReleased = k.released;
    state::GameTick = P().mainStartTick + k.after;
    sprites.clear();
    reinits.clear();
    emits.clear();
    log.clear();
    Visuals(0.5f);
    // The particle group along the beam runs on each call, also when the flash is over, and its
    // three calls must come in this order.
    EXPECT_EQ(log, (std::vector<std::string>{"transform 10.000000", "begin", "end 26112"}));
    if (k.alpha < 0) {
      EXPECT_TRUE(sprites.empty()) << k.after;
      EXPECT_TRUE(emits.empty());
      continue;
    }
    ASSERT_EQ(sprites.size(), 1u) << k.after;
    EXPECT_EQ(sprites[0].at, (P76V{10.0f + kPower76FlashLead(), 20.0f, 40.0f}));
    EXPECT_EQ(sprites[0].colour, (std::array<int32_t, 4>{200, 75, 75, k.alpha})) << k.after;
    EXPECT_EQ((std::array<float, 2>{sprites[0].depth, sprites[0].size}),
              (std::array<float, 2>{kPower76FlashDepth(), kPower76FlashSize()}));
    EXPECT_EQ(sprites[0].texture, 0xF1A5u);
    ASSERT_EQ(reinits.size(), 2u);
    // Both opening templates take the flash's alpha before particles are emitted from them, so
    // they fade together.
    EXPECT_EQ(reinits[0].channels[3], uint32_t(k.alpha));
    EXPECT_EQ(reinits[1].channels[3], uint32_t(k.alpha));
    ASSERT_EQ(emits.size(), 12u);
    // Three rounds of four: two from template A, then two from B, each pair with speed A first and
    // speed B second.
    for (size_t e = 0; e < 12; ++e) {
      EXPECT_EQ(emits[e].def, (e % 4) < 2 ? 0x44EFD0u : 0x44F080u);
      // The particles get a bare offset without the beam's origin, unlike the sprite, whose x is
      // 10 plus the lead.
      EXPECT_EQ(emits[e].at, (P76V{0.0f, kPower76FlashLead(), 0.0f}));
      EXPECT_EQ(emits[e].velocity,
                (P76V{e % 2 ? kPower76OpeningSpeedB() : kPower76OpeningSpeedA(), 0.0f, 0.0f}));
    }
  }
}

TEST_F(Power76Test, SparksFlyFromTheFarEndOnlyOnceTheBeamIsFullyOut) {
  Create();
  state::GameTick = P().mainStartTick + 100;  // past the flash
  // A vector of length 5, so the unit direction is (0.6, 0, 0.8), with a z part that shows in the
  // sparks' heights.
  P().beamVector = {3.0f, 0.0f, 4.0f};
  P().visibleBeam = {100.0f, 0.0f, 0.0f};
  // One condition is missing in each pair: growth 0 with a full ratio, then positive growth with a
  // ratio just short of 1. Neither may emit.
  for (const auto& [growth, ratio] : {std::pair{0, 1.0f}, std::pair{5, 0.99f}}) {
    P().growth = growth;
    Visuals(ratio);
  }
  EXPECT_TRUE(emits.empty());
  P().growth = 5;
  // One draw in ten takes the rare speed; each spark takes two offset vectors.
  globalNext = {0x12340009, 0x1234000A, 0x12340063};
  // Each draw f becomes f x 2 - 1, so 1 gives 1, 0.5 gives 0 and 0 gives -1. Three sparks with two
  // vectors of three components use all 18.
  globalFloats = {1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f,
                  1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f};
  Visuals(1.0f);
  // The empty queues show that exactly the queued numbers were drawn; with too few queued, the
  // fakes would quietly answer with their defaults.
  EXPECT_TRUE(globalNext.empty());
  EXPECT_TRUE(globalFloats.empty());
  // Three sparks from three templates. For the first spark, S1 lies at 110 + 4 x 1 = 114. S2 is
  // also moved back by 2 x (0.6, 0, 0.8), to 110 - 1.2 + 4 = 112.8 and 40 - 1.6 = 38.4. S3 adds
  // twice the second offset to that, so y becomes 22.
  ASSERT_EQ(emits.size(), 9u);
  // End (110, 20, 40); back V = (0.6, 0, 0.8) x 2; offsets (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 0, 0),
  // (0, 1, 0) and (0, 0, -1).
  const std::vector<P76Emitted> want = {
      {0x44F0D8, {114.0f, 20.0f, 40.0f}, {0, 0, kPower76SparkRise()}},  // the rare speed 4
      {0x44F130, {112.8f, 20.0f, 38.4f}, {0, 0, kPower76SparkRise()}},
      {0x44F188, {112.8f, 22.0f, 38.4f}, {0, 0, kPower76SparkRise()}},
      {0x44F0D8, {110.0f, 20.0f, 41.0f}, {0, 0, kPower76SparkRise()}},  // the usual speed 1
      {0x44F130, {108.8f, 20.0f, 39.4f}, {0, 0, kPower76SparkRise()}},
      {0x44F188, {110.8f, 20.0f, 39.4f}, {0, 0, kPower76SparkRise()}},
      {0x44F0D8, {110.0f, 21.0f, 40.0f}, {0, 0, kPower76SparkRise()}},
      {0x44F130, {108.8f, 21.0f, 38.4f}, {0, 0, kPower76SparkRise()}},
      {0x44F188, {108.8f, 21.0f, 36.4f}, {0, 0, kPower76SparkRise()}}};
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(emits[k].def, want[k].def) << k;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(emits[k].at[i], want[k].at[i]) << k << " " << i;
      EXPECT_EQ(emits[k].velocity[i], want[k].velocity[i]);
    }
  }
}

TEST_F(Power76Test, NothingIsDrawnBeforeTheTenthBeamStep) {
  Create();
  // 0 means the point is in view, so the beam is drawn in its full visible length.
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [](uint32_t, float margin) {
    EXPECT_EQ(margin, kPower76ViewMargin());
    return 0u;
  });
  // the hero's heading 0
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0 ? 1.0 : 9.0; });
  // Any angle other than the hero's heading yields 9, which would put the lines visibly out of
  // place.
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0 ? 0.0 : 9.0; });
  // After nine updates growth is -9 + 9 = 0 and drawing is held back; the tenth makes it 1.
  for (int k = 0; k < 9; ++k) {
    Update();
    // Update queues the flash's sprite itself, so it is removed before Draw is judged.
    sprites.clear();  // the opening flash's
    Draw();
    EXPECT_TRUE(sprites.empty()) << k;
    EXPECT_TRUE(lines.empty()) << k;
  }
  Update();
  sprites.clear();
  // One float for each pair of lines, 20 coloured and 6 white, and so 26 floats for 52 lines.
  for (int k = 0; k < 26; ++k) instanceFloats.push_back(0.5f);
  Draw();
  EXPECT_EQ(lines.size(), 52u);
  EXPECT_FALSE(sprites.empty());
}

TEST_F(Power76Test, TheDrawnBeamEndsAtItsLastPointInViewWithAShimmerOfTheInstancesOwnDraws) {
  Create();
  // Growth must be above 0 for anything to be drawn. Setting the fields directly avoids ten
  // updates and fixes the visible length at 64.
  P().growth = 1;
  P().visibleBeam = {64.0f, 0.0f, 0.0f};
  P().base.random = 0x2468ACE1;
  // With cosine 0 and sine 1 for this heading the side vector is (-1, 0, 0), so the sideways
  // shifts fall on x.
  memory::Store32(hero + kObjHeading, 0x4000);
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x4000 ? 0.0 : 9.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x4000 ? 1.0 : 9.0; });
  // The far end and the point a step back lie outside the view.
  std::vector<P76V> asked;
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [&](uint32_t p, float margin) {
    EXPECT_EQ(margin, kPower76ViewMargin());
    asked.push_back(P76Of(memory::Ref<Vec3f>(p)));
    // Outside the view for the first two questions, then inside. The steps back are 64 x 0.25 =
    // 16, so 74 and 58 fail and 42 is kept, which leaves 42 - 10 = 32 to draw.
    return uint32_t(asked.size() <= 2);
  });
  // The alternating floats give each neighbouring pair of shimmer lines a different width; the
  // last six belong to the white core.
  for (int k = 0; k < 20; ++k) instanceFloats.push_back(k % 2 ? 0.75f : 0.25f);
  for (int k = 0; k < 6; ++k) instanceFloats.push_back(1.0f);
  Draw();
  EXPECT_TRUE(instanceFloats.empty());
  EXPECT_EQ(asked, (std::vector<P76V>{{74.0f, 20.0f, 40.0f}, {58.0f, 20.0f, 40.0f}, {42.0f, 20.0f, 40.0f}}));
  // Side P = (-1, 0, 0): the origin glows on both sides.
  ASSERT_GE(sprites.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(sprites[k].at, (P76V{k ? 11.0f : 9.0f, 20.0f, 40.0f}));
    EXPECT_EQ(sprites[k].colour, (std::array<int32_t, 4>{196, 16, 8, 128}));
    EXPECT_EQ((std::array<float, 2>{sprites[k].depth, sprites[k].size}), (std::array<float, 2>{0.0f, kPower76GlowSize()}));
    EXPECT_EQ(sprites[k].texture, 0x6106u);
    EXPECT_EQ((std::array<int32_t, 2>{sprites[k].w1, sprites[k].w2}), (std::array<int32_t, 2>{0, 0}));
  }
  ASSERT_EQ(lines.size(), 52u);
  uint32_t state = 0x2468ACE1;
  for (size_t pair = 0; pair < 20; ++pair) {
    uint32_t s[4];
    // Works out the instance's random sequence alongside the drawing. Each pair takes four draws
    // from the upper 16 bits, in the order red, green, blue, alpha; another order would change all
    // the colours after it.
    for (uint32_t& x : s) {
      state = state * 1664525u + 1013904223u;
      x = state >> 16;
    }
    // Red runs from 191 to 254, green and blue from 0 to 15 and alpha from 15 to 29.
    const std::array<uint32_t, 4> colour = {191 + (s[0] & 63), s[1] & 15, s[2] & 15, 15 + s[3] % 15};
    // o = 1 + (0.25 - 0.5) or 1 + (0.75 - 0.5); W = (32, 0, 0).
    const float o = pair % 2 ? 1.25f : 0.75f;
    for (size_t side = 0; side < 2; ++side) {
      const P76Line& l = lines[2 * pair + side];
      const float x = side ? 10.0f + o : 10.0f - o;
      EXPECT_EQ(l.a, (P76V{x, 20.0f, 40.0f})) << pair;
      EXPECT_EQ(l.b, (P76V{x + 32.0f, 20.0f, 40.0f})) << pair;
      EXPECT_EQ((std::array<uint32_t, 4>{l.colours[0], l.colours[1], l.colours[2], l.colours[3]}), colour) << pair;
      EXPECT_EQ((std::array<uint32_t, 4>{l.colours[4], l.colours[5], l.colours[6], l.colours[7]}), colour) << pair;
      EXPECT_EQ(l.value, kPower76LineValue());
    }
  }
  // Equal after 20 x 4 = 80 draws, so the white core and the beads take none from this sequence.
  EXPECT_EQ(P().base.random, state);
  // The white core: o = 0.25 + 0.5 x (1 - 0.5).
  for (size_t k = 40; k < 52; ++k) {
    EXPECT_EQ(lines[k].a, (P76V{k % 2 ? 10.5f : 9.5f, 20.0f, 40.0f}));
    EXPECT_EQ(lines[k].colours, (std::array<uint32_t, 8>{255, 255, 255, 128, 255, 255, 255, 128}));
  }
  // Beads every 16 along the 32 in view: at 0 and 16.
  ASSERT_EQ(sprites.size(), 4u);
  for (size_t k = 2; k < 4; ++k) {
    EXPECT_EQ(sprites[k].at, (P76V{10.0f + 16.0f * float(k - 2), 20.0f, 40.0f}));
    EXPECT_EQ(sprites[k].colour, (std::array<int32_t, 4>{200, 0, 0, 55}));
    EXPECT_EQ((std::array<float, 2>{sprites[k].depth, sprites[k].size}),
              (std::array<float, 2>{kPower76BeadDepth(), kPower76BeadSize()}));
    EXPECT_EQ((std::array<int32_t, 2>{sprites[k].w1, sprites[k].w2}), (std::array<int32_t, 2>{0, 6}));
  }
}

TEST_F(Power76Test, ABeamWhollyOutOfViewIsDrawnAlongItsUnitDirection) {
  Create();
  P().growth = 3;
  P().visibleBeam = {0.0f, 48.0f, 0.0f};
  // Every point is out of view, so stepping back finds no end and the line falls back to length 1.
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x7D77F, [](uint32_t, float margin) {
    EXPECT_EQ(margin, kPower76ViewMargin());
    return 1u;
  });
  // the hero's heading 0
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0 ? 1.0 : 9.0; });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0 ? 0.0 : 9.0; });
  for (int k = 0; k < 26; ++k) instanceFloats.push_back(0.5f);
  Draw();
  ASSERT_EQ(lines.size(), 52u);
  // The visible part (0, 48, 0) has the unit direction (0, 1, 0), so the line runs 1 along y and
  // not 48.
  EXPECT_EQ(lines[0].b[1] - lines[0].a[1], 1.0f);
  EXPECT_EQ(sprites.size(), 3u);  // two at the origin and one bead at 0
}

TEST_F(Power76Test, SweptObstaclesCutTheBeamAndDropATargetBeyondThem) {
  Create();
  Steps(20);  // fully out, no target
  const uint32_t enemy = Object(110.0f, 100.0f);
  memory::StoreF32(enemy + kObjHeight, 60.0f);
  found = {enemy};
  // The beam is already fully out, so the cut seen below comes from the sweep and not from growth.
  sweepHit = true;
  sweepPoint = {74.0f, 20.0f, 40.0f};  // 64 along
  Update();
  // 64 of 256 x reach 1: a quarter of the span.
  EXPECT_EQ(P76Of(P().visibleBeam), (P76V{64.0f, 0.0f, 0.0f}));
  // The enemy is met at 100, well beyond the 64 the beam now covers, so it is dropped before any
  // hold or damage.
  EXPECT_EQ(Target(), 0u);
  EXPECT_TRUE(loops.empty());
}

TEST_F(Power76Test, FindTargetForSearchesUnderItsMaskAndReleasesTheCandidates) {
  seekAnswer = 0xE0E0;
  // Needs no instance: the search works from the hero alone and hands back the seek's answer
  // unchanged.
  EXPECT_EQ(Power76::FindTargetFor(c, 0, hero), 0xE0E0u);
  EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x800200, 0x2C}}));
  EXPECT_EQ(pops, 1u);
  EXPECT_EQ(seeks, (std::vector<std::array<float, 8>>{
                       {6.0f, kPower76SeekRangeA(), kPower76SeekRangeB(), 0, 0, 0, 18, 0}}));  // radius 3 x 2
  // The candidates kept at hero + 432 are released once the search is done, and the mask has been
  // popped as well.
  EXPECT_EQ(released, std::vector<uint32_t>{hero + 432});
}

}  // namespace
}  // namespace powers
