/*
 * Checks power 67 from its creation to its end by running the title code against logging fakes.
 * The fixture builds a hero, three other objects and a fake for each routine the throw calls, and
 * the fakes append their arguments to one list in the order they run. A test creates an instance,
 * often writes its phase, tick or handle directly instead of playing the whole throw, calls Update
 * or Draw through the vtable, then compares the list and the instance's memory. The fixture's
 * switches are read when a fake runs, so a test sets them before the call they are meant to steer.
 */
#include "title/powers/power67.h"

#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/math/matrix.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Address of the word the power reads as the current tick. SetUp plants 1000 there and Tick
// replaces it, so time stands still during a test unless the test moves it.
constexpr uint32_t kP67TestTick = 0x2AFD58;
// The test's own routines: the owner's slots, its render part's and the projectile's.
constexpr uint32_t kP67TestPosition = dispatch::TitleEntry(29, 0xFE0);
constexpr uint32_t kP67TestSetHeading = dispatch::TitleEntry(29, 0xFE1);
constexpr uint32_t kP67TestHeading = dispatch::TitleEntry(29, 0xFE2);
constexpr uint32_t kP67TestRider = dispatch::TitleEntry(29, 0xFE3);
constexpr uint32_t kP67TestRiderAnswer = dispatch::TitleEntry(29, 0xFE4);
constexpr uint32_t kP67TestRender = dispatch::TitleEntry(29, 0xFE5);
constexpr uint32_t kP67TestHand = dispatch::TitleEntry(29, 0xFE6);
constexpr uint32_t kP67TestMotion = dispatch::TitleEntry(29, 0xFE7);
constexpr uint32_t kP67TestMotionDirection = dispatch::TitleEntry(29, 0xFE8);
constexpr uint32_t kP67TestMotionVelocity = dispatch::TitleEntry(29, 0xFE9);
constexpr uint32_t kP67TestClip = 0x7A5100;
// The handle resolver's answer for an empty handle. It is a nonzero address, so a plain test
// against zero would not tell that the projectile is gone.
constexpr uint32_t kP67TestNull = 0x44F340;

// One logged call. Addresses, integers and floats share a list of doubles because a double holds
// each 32-bit integer and each float exactly, which lets the tests compare them with equality.
struct P67Call {
  std::string what;
  std::vector<double> values;
};

class Power67Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    // The throw starts at tick 1000; with the 45 ticks the animation fake answers, the deadline
    // becomes 1045, the number the later tests count from.
    PlantU32(kP67TestTick, 1000);
    descriptor = StartupDescriptor(kPower67Vtable, 67, 0xC21D2);
    // The first word of this record is the pack the item lookups must be made in; the lookup fake
    // checks for the same 0x9ACC.
    const uint32_t record = Alloc(16);
    memory::Store32(record, 0x9ACC);
    memory::Store32(hero + 608, record);

    // The hero and the three objects share one table, so a slot called on the wrong object still
    // reaches a fake. The fakes for slots that belong to the hero alone therefore check which
    // object they were given.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP67TestPosition, slots[2] = kP67TestSetHeading, slots[3] = kP67TestHeading;
    slots[35] = kP67TestRider, slots[38] = kP67TestRender;
    const uint32_t table = Table(slots);
    memory::Store32(hero, table);
    for (uint32_t& o : objects) {
      o = Alloc(64);
      memory::Store32(o, table);
    }
    // Seen from the hero, the first object lies (3, 4) away on the ground, a distance of 5, and
    // the second lies 1 away. The aim's minimum distance falls between the two. The third also
    // plays the projectile in the flight and draw tests.
    positions[hero] = {10.0f, 20.0f, 4.0f};
    positions[objects[0]] = {13.0f, 24.0f, 5.0f};
    positions[objects[1]] = {11.0f, 20.0f, 4.0f};
    positions[objects[2]] = {-7.0f, 2.5f, 9.0f};
    render = Alloc(8);
    memory::Store32(render, Table({0, 0, 0, 0, 0, 0, 0, 0, kP67TestHand}));
    rider = Alloc(8);
    memory::Store32(rider, Table({0, 0, 0, 0, kP67TestRiderAnswer}));
    motion = Alloc(8);
    memory::Store32(motion, Table({0, 0, 0, 0, kP67TestMotionVelocity, kP67TestMotionDirection}));

    // Two allocations are expected, told apart by size: the 140 bytes of the instance and the 208
    // of the projectile. Either can be made to fail with 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      if (size == sizeof(Power67Instance)) return failInstance ? 0u : instance = AllocFilled(size);
      EXPECT_EQ(size, 208u);
      return failProjectile ? 0u : AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { Record("free", {double(block)}); });
    // Stands for the base constructor and fills the fields the power relies on afterwards. The
    // kind starts at 3 so that the flight test can see it drop to 0.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [this](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          p.kind = 3;
          Record("base construct", {double(start)});
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      Record("base destruct", {});
    });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      Record("end", {});
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
      EXPECT_EQ(h, instance + 72);
      memory::Store32(h, 0);
      Record("handle", {});
      return h;
    });
    // Resolves a handle by reading the object's address straight from it. Tests can therefore make
    // the projectile appear or vanish by storing an address or 0 at instance + 72.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t t = memory::Load32(h);
      return t ? t : kP67TestNull;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t o) {
      EXPECT_EQ(h, instance + 72);
      memory::Store32(h, o);
      Record("set", {double(o)});
    });
    // Logs the call and leaves the matrix block as it was, so a test that needs particular
    // contents there has to write them itself.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, [this](uint32_t block) {
      EXPECT_EQ(block, instance + 76);
      Record("clear", {});
      return block;
    });
    // Writes the clip's address through the out pointer, here the instance's animation field, and
    // answers the length, 45 ticks. The marker call that follows needs that address.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(out, instance + 60);
          memory::Store32(out, kP67TestClip);
          Record("animation", {double(alt), double(name), double(mode), blend, double(flags)});
          return 45;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float time, int32_t kind) {
      Record("marker", {double(clip), time, double(kind)});
      return 0x3131u;
    });
    // The answer is inverted: 0 means the marker has been reached and 1 means it has not.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          Record("test marker", {double(clip), double(handle), double(consume)});
          return markerReached ? 0u : 1u;
        });
    // Each item of the pack is known by its name's address.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(load, 1u);
      return name;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float v) {
      EXPECT_EQ(emitter, hero);
      Record("sound", {double(sound), v});
      return 0x77;
    });
    // The slot answers an address, not a vector, so the position is copied into the object at +
    // 48, where its 12 bytes end at 60 of the 64 allocated. Looking up an object without an entry
    // in the map throws.
    Fake<Thiscall, uint32_t(uint32_t)>(kP67TestPosition, [this](uint32_t o) {
      const uint32_t at = o + 48;
      memory::Ref<math::Vec3f>(at) = positions.at(o);
      return at;
    });
    // The upper half is filled on purpose. The query and the turn both expect 0x1000, so the power
    // has to keep just the low 16 bits of the answer.
    Fake<Thiscall, uint32_t(uint32_t)>(kP67TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0xFFFF1000u;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kP67TestSetHeading, [this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, hero);
      Record("set heading", {double(h)});
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP67TestRider, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return riding ? rider : 0u;
    });
    // Both answers are nonzero as whole words and differ in the low byte: 0x101 means quick, 0x100
    // does not. Testing the full register would choose the quick turn rate in both cases.
    Fake<Thiscall, uint32_t(uint32_t)>(kP67TestRiderAnswer, [this](uint32_t o) {
      EXPECT_EQ(o, rider);
      return quick ? 0x101u : 0x100u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP67TestRender, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return render;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kP67TestHand, [this](uint32_t o, int32_t word) {
      EXPECT_EQ(o, render);
      Record("hand", {double(word)});
    });
    // The hold: a local frame, the owner's world frame and their product.
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [this](uint32_t m) {
      local = m;
      Record("identity", {});
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36E94, [this](uint32_t m, float x, float y, float z) {
      EXPECT_EQ(m, local);
      Record("translate", {x, y, z});
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [this](uint32_t m, int32_t mode, int32_t angle) {
      EXPECT_EQ(m, local);
      Record("rotate x", {double(mode), double(angle)});
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [this](uint32_t out, uint32_t o, int32_t flag) {
      EXPECT_EQ(o, hero);
      world = out;
      Record("world", {double(flag)});
      return out;
    });
    // Keeps the addresses of the factors because their order matters to the tests. The matrix is
    // twelve floats, and the last row starts after nine of them, at byte 36. It is filled just for
    // the hold's product, so the spin's product in Draw leaves the position alone.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t out, uint32_t a, uint32_t b) {
      multiplies.push_back({out, a, b});
      // The product's translation row stands for the hold point.
      if (a == local) memory::Ref<math::Vec3f>(out + 36) = holdPoint;
      Record("multiply", {});
      return out;
    });
    // Puts the node's number in x, so node 0 is (0, 0.5, 0.25) and node 1 is (1, 0.5, 0.25), and a
    // swapped pair would show.
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
        0x569E5, [](uint32_t model, uint32_t pose, int32_t node, uint32_t out, uint32_t dir) {
          EXPECT_EQ(model, kPower67Model);
          EXPECT_EQ(pose | dir, 0u);
          memory::Ref<math::Vec3f>(out) = {float(node), 0.5f, 0.25f};
        });
    // Adds a different offset on each axis in place of a real transform: node 1 comes out as (101,
    // 200.5, 300.25). A point that skipped the hold or mixed its axes would not match.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [this](uint32_t out, uint32_t m, uint32_t p) {
      EXPECT_EQ(m, instance + 76);
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      memory::Ref<math::Vec3f>(out) = {v.x + 100.0f, v.y + 200.0f, v.z + 300.0f};
      return out;
    });
    Fake<Cdecl, int32_t(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5EA1D, [this](uint32_t mode, int32_t parameter, float width, uint32_t word, uint32_t r, uint32_t g,
                        uint32_t b, uint32_t a) {
          Record("trail", {double(mode), double(parameter), width, double(word), double(r), double(g), double(b),
                           double(a)});
          return 0x0305;
        });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](int32_t trail, float ax, float ay, float az, float bx, float by, float bz, float w) {
          Record("trail point", {double(trail), ax, ay, az, bx, by, bz, w});
        });
    // A level facing of unit length. Its z is 0, so the z the projectile starts with can be seen
    // to come from the aim's pitch.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, hero);
      memory::Ref<math::Vec3f>(out) = {0.6f, 0.8f, 0.0f};
      return out;
    });
    // Builds the parts of a projectile that the launch goes on to touch: the motion slot, the
    // linked object at + 88 and the 16-bit word at + 180. The flag byte starts as 0x40 and the
    // word as 0x1234, so a changed bit or value stands out.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
        0xE6E4B, [this](uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy, float dz,
                        int32_t kind, uint32_t name) {
          EXPECT_EQ(creator, hero);
          EXPECT_EQ(kind, 57);
          EXPECT_EQ(name, kPower67ProjectileName);
          std::vector<uint32_t> s(40, 0);
          s[34] = kP67TestMotion;
          memory::Store32(self, Table(s));
          kindObject = Alloc(32);
          memory::Store8(kindObject + 12, 0x40);
          memory::Store32(kindObject + 8, Alloc(16));
          memory::Store32(self + 88, kindObject);
          memory::Store16(self + 180, 0x1234);
          projectile = self;
          Record("projectile", {x, y, z, dx, dy, dz});
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(kP67TestMotion, [this](uint32_t o) {
      EXPECT_EQ(o, projectile);
      return motion;
    });
    // Doubles the direction so that the velocity test can tell whether the launch uses this answer
    // or the direction it passed in.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP67TestMotionDirection, [this](uint32_t m, uint32_t dir) {
      EXPECT_EQ(m, motion);
      const math::Vec3f d = memory::Ref<math::Vec3f>(dir);
      const uint32_t out = Alloc(12);
      memory::Ref<math::Vec3f>(out) = {d.x * 2.0f, d.y * 2.0f, d.z * 2.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP67TestMotionVelocity, [this](uint32_t m, uint32_t o,
                                                                                      uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(o, projectile);
      const math::Vec3f u = memory::Ref<math::Vec3f>(v);
      Record("velocity", {u.x, u.y, u.z});
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      return 42.5f;
    });
    // The value arrives as a raw 32-bit word, so its bits are turned back into the float 42.5
    // before logging; converting the integer would give an unrelated number.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xE654F, [this](uint32_t effect, uint32_t word) {
      EXPECT_EQ(effect, projectile);
      Record("linked", {std::bit_cast<float>(word)});
    });
    // Bits are already set in both halves, so the launch has to add its own bit to the mask and
    // not replace it.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      EXPECT_EQ(o, projectile);
      return 0x0000000300000005ull;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(o, projectile);
      Record("state mask", {double(lo), double(hi)});
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      Record("roll", {});
      return roll;
    });
    // The chance is looked up in the descriptor's own data at + 780 for the level the instance was
    // created with, 3.
    Fake<Thiscall, float(uint32_t, int32_t)>(0x93454, [this](uint32_t stats, int32_t level) {
      EXPECT_EQ(stats, descriptor + 780);
      EXPECT_EQ(level, 3);
      return chance;
    });
    // These two words share no bit with the constants 0x820200 and 0x20 that they are combined
    // with below. Leaving out either side would change the mask and fail the comparison.
    PlantU32(0x3189B0, 0x4001);
    PlantU32(0x3189B4, 0x100);
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x820200u | 0x4001);
      EXPECT_EQ(memory::Load32(mask + 4), 0x20u | 0x100);
      Record("push", {});
    });
    Fake<Cdecl, void()>(0x59128, [this] { Record("pop", {}); });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius,
                                                float sector, uint32_t lo, uint32_t hi, uint32_t list,
                                                uint32_t filter, float, uint32_t) {
      EXPECT_EQ(x, 10.0f);
      EXPECT_EQ(y, 20.0f);
      EXPECT_EQ(z, 4.0f);
      EXPECT_EQ(heading, 0x1000u);
      EXPECT_EQ(radius, kPower67AimRadius());
      EXPECT_EQ(sector, kPower67AimSector());
      EXPECT_EQ(lo | filter, 0u);
      hitList = list;
      // The high mask word chooses the hits: 0x10 gives the heroes, another value gives the rest.
      // The result is a linked list whose head is the caller's word, with the next node at + 0 and
      // the object at + 12.
      const std::vector<uint32_t>& found = hi == 0x10 ? heroHits : otherHits;
      uint32_t previous = list;
      for (uint32_t o : found) {
        const uint32_t node = Alloc(16);
        memory::Store32(node + 12, o);
        memory::Store32(previous, node);
        previous = node;
      }
      Record("query", {double(hi)});
    });
    // The projectile's handle and the hit list are released through the same routine, so the
    // address decides which of the two is logged. The list must be the one the last query filled.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      if (h == instance + 72) {
        Record("release projectile", {});
      } else {
        EXPECT_EQ(h, hitList);
        Record("release hits", {});
      }
    });
    // Measures along the ground and ignores z, while the fake after it takes all three axes. The
    // aim needs both: the ground distance against the minimum, and the full length for the pitch.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const math::Vec3f e = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(e.x) * e.x + double(e.y) * e.y);
    });
    Fake<guest::Conv<guest::kCalleePops | guest::kKeepsEcx, guest::Reg::Ecx>, double(uint32_t)>(
        0x22C54, [](uint32_t v) {
          const math::Vec3f e = memory::Ref<math::Vec3f>(v);
          return std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z);
        });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      Record("atan2", {y, x});
      return 0x2345;
    });
    // Answers more than 16 bits, so the heading handed to the owner must be cut to 0x1F00.
    Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(
        0x39034, [this](int32_t current, int32_t target, float rate, float lo, float hi) {
          Record("turn", {double(current), double(target), rate, lo, hi});
          return 0x11F00;
        });
  }

  void Record(const std::string& what, std::vector<double> values) { calls.push_back({what, std::move(values)}); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const P67Call& k : calls) names.push_back(k.what);
    return names;
  }
  // Returns the arguments of a call that must have happened once. With none or several the test
  // fails but goes on, holding an empty list or the last call's values.
  std::vector<double> Only(const std::string& what) {
    std::vector<double> found;
    int count = 0;
    for (const P67Call& k : calls)
      if (k.what == what) found = k.values, ++count;
    EXPECT_EQ(count, 1) << what;
    return found;
  }
  // Goes through the start slot of the descriptor's vtable, as level 3 of the hero, so the
  // allocation and the construction are both exercised. The answer is 0 when there is no memory.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower67Vtable + 4 * kDescriptorStartSlot), descriptor, 3, hero, 0, 0x1234);
  }
  // Creates an instance and forgets the calls this took, so a test's log begins with its own
  // action. A failed assertion returns from this helper and not from the calling test.
  void Created() {
    ASSERT_EQ(Create(), instance);
    calls.clear();
  }
  Power67Instance& P() { return memory::Ref<Power67Instance>(instance); }
  // Looks the method up in the instance's own vtable, so a constructor that left the base's vtable
  // in place would be noticed here as well.
  void Update() {
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 0x55);
  }
  void Draw() {
    Call<Thiscall, void(uint32_t)>(memory::Load32(memory::Load32(instance) + 4 * kInstanceDrawSlot), instance);
  }
  void Tick(int32_t t) { PlantU32(kP67TestTick, uint32_t(t)); }

  // Addresses of one matrix product: the destination, then the left and the right factor.
  struct Product {
    uint32_t out, a, b;
  };
  uint32_t descriptor = 0, instance = 0, render = 0, rider = 0, motion = 0, hitList = 0;
  uint32_t local = 0, world = 0, projectile = 0, kindObject = 0;
  uint32_t objects[3] = {};
  std::map<uint32_t, math::Vec3f> positions;
  std::vector<uint32_t> heroHits, otherHits;
  std::vector<Product> multiplies;
  math::Vec3f holdPoint{5.0f, 6.0f, 7.0f};
  bool failInstance = false, failProjectile = false, markerReached = false, riding = false, quick = false;
  float roll = 0.5f, chance = 0.25f;
  std::vector<P67Call> calls;
};

// The order is fixed by what each step needs: the base comes first, the handle and the matrix are
// set up before use, and the marker goes on the clip that the animation call has just written. The
// deadline is the tick plus the length, 1000 + 45 = 1045.
TEST_F(Power67Test, ConstructionStartsTheThrowWithItsReleaseMarkerAndSound) {
  ASSERT_EQ(Create(), instance);
  EXPECT_EQ(P().base.vtable, Power67Instance::Vtable());
  EXPECT_EQ(Names(), (std::vector<std::string>{"base construct", "handle", "clear", "animation", "marker", "sound"}));
  EXPECT_EQ(Only("base construct"), std::vector<double>{1});
  EXPECT_EQ(Only("animation"), (std::vector<double>{double(kPower67AlternateAnimation), double(kPower67Animation), 0,
                                                    kPower67Blend(), 0x802}));
  EXPECT_EQ(Only("marker"), (std::vector<double>{double(kP67TestClip), kPower67ReleaseTime(), 3}));
  EXPECT_EQ(Only("sound"), (std::vector<double>{double(kPower67Sound), 1.0}));
  EXPECT_EQ(P().phase, 0);
  EXPECT_EQ(P().endTick, 1045);
  EXPECT_EQ(P().releaseMarker, 0x3131u);
  EXPECT_EQ(P().animation, kP67TestClip);
  EXPECT_EQ(P().model, kPower67Model);
  EXPECT_EQ(P().modelSecond, kPower67ModelSecond);
  EXPECT_EQ(P().trail, -1);
  EXPECT_EQ(P().sound, 0x77);
  EXPECT_EQ(P().fade, 0.0f);
  EXPECT_EQ(P().aimPitch, 0.0f);
}

// With no memory the base constructor must not run on address 0, so the log stays empty and the
// caller gets 0.
TEST_F(Power67Test, AFailedAllocationStartsNothing) {
  failInstance = true;
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(calls.empty());
}

// The projectile's handle lies in the derived part, so it is released before the base is torn
// down. The flags decide whether the memory is freed too: 1 frees it and 0 leaves it to the
// caller.
TEST_F(Power67Test, DestructionReleasesTheProjectileBeforeTheBase) {
  Created();
  using Delete = uint32_t(uint32_t, uint8_t);
  EXPECT_EQ((Call<Thiscall, Delete>(kPower67InstanceDeletingDestructorAt, instance, 1)), instance);
  EXPECT_EQ(Names(), (std::vector<std::string>{"release projectile", "base destruct", "free"}));
  EXPECT_EQ(Only("free"), std::vector<double>{double(instance)});
  calls.clear();
  // Destroying the same instance twice works here because the fake logs the free and leaves the
  // memory readable.
  Call<Thiscall, Delete>(kPower67InstanceDeletingDestructorAt, instance, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"release projectile", "base destruct"}));
}

TEST_F(Power67Test, TheHoldIsTheHandOffsetTurnedAboutXInTheOwnersFrame) {
  Created();
  const uint32_t out = Alloc(48);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower67HoldMatrixAt, instance, out)), out);
  EXPECT_EQ(Names(), (std::vector<std::string>{"identity", "translate", "rotate x", "world", "multiply"}));
  EXPECT_EQ(Only("translate"), (std::vector<double>{kPower67HoldX(), kPower67HoldY(), 0.0}));
  EXPECT_EQ(Only("rotate x"), (std::vector<double>{2, -31181}));
  EXPECT_EQ(Only("world"), std::vector<double>{1});
  ASSERT_EQ(multiplies.size(), 1u);
  EXPECT_EQ(multiplies[0].out, out);
  EXPECT_EQ(multiplies[0].a, local);
  EXPECT_EQ(multiplies[0].b, world);
  // The hold needs two temporaries at once. If they shared one matrix, the owner's frame would
  // overwrite the hand offset before the product is taken.
  EXPECT_NE(local, world);
}

TEST_F(Power67Test, TheTrailPairIsNodes0And1OfTheModelCarriedByTheHold) {
  Created();
  // The trail is -1 until the launch, so one is written by hand to have something to add the
  // points to.
  P().trail = 0x0305;
  Call<Thiscall, void(uint32_t)>(kPower67AddTrailPointsAt, instance);
  EXPECT_EQ(Only("trail point"), (std::vector<double>{0x0305, 100.0, 200.5, 300.25, 101.0, 200.5, 300.25,
                                                      kPower67TrailWidth()}));
}

// One Update does the whole release: it tests the marker, stores a fresh hold in the instance,
// launches from the hold's last row, starts the trail, frees the hand and fills the handle. Aiming
// follows in the same step, which is why the two queries end the list.
TEST_F(Power67Test, TheReleaseLaunchesTheProjectileFromTheHoldAlongTheTiltedFacing) {
  Created();
  P().aimPitch = 0.25f;
  markerReached = true;
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"test marker", "identity", "translate", "rotate x", "world",
                                              "multiply", "projectile", "velocity", "linked", "state mask",
                                              "trail", "trail point", "trail point", "roll", "hand", "set",
                                              "push", "query", "query", "pop", "release hits"}));
  EXPECT_EQ(Only("test marker"), (std::vector<double>{double(kP67TestClip), 0x3131, 1}));
  EXPECT_EQ(multiplies[0].out, instance + 76);
  EXPECT_EQ(Only("projectile"), (std::vector<double>{5, 6, 7, 0.6f, 0.8f, 0.25}));
  // The motion state's answer (twice the direction here) times the speed.
  const double s = kPower67ProjectileSpeed();
  // Traced for x at a speed of 30: the facing 0.6 is doubled to 1.2 by the motion state and
  // multiplied to 36. The pitch 0.25 takes the same path to 15 in z.
  EXPECT_EQ(Only("velocity"), (std::vector<double>{float(1.2f * s), float(1.6f * s), float(0.5 * s)}));
  EXPECT_EQ(memory::LoadF32(memory::Load32(kindObject + 8)), kPower67ProjectileSpeed());
  EXPECT_EQ(Only("linked"), std::vector<double>{42.5});
  // The low half stays 5. The high half 3 gains bit 8 and becomes 0xB.
  EXPECT_EQ(Only("state mask"), (std::vector<double>{5, 0xB}));
  // The instance's sound handle, 0x77, is passed on to the projectile's linked object.
  EXPECT_EQ(memory::Load32(kindObject + 20), 0x77u);
  EXPECT_EQ(memory::Load16(projectile + 180), 60u);
  EXPECT_EQ(Only("trail"), (std::vector<double>{3, 500, kPower67TrailSeconds(), 2, 55, 255, 0, 100}));
  EXPECT_EQ(P().trail, 0x0305);
  // The hand's word is 8 while the model is away; the end of the dissolve sets it back to 0.
  EXPECT_EQ(Only("hand"), std::vector<double>{8});
  EXPECT_EQ(Only("set"), std::vector<double>{double(projectile)});
  EXPECT_EQ(P().releaseMarker, 0u);
  EXPECT_EQ(P().phase, 1);
}

TEST_F(Power67Test, TheChanceSetsTheProjectilesFlagBit) {
  struct Case {
    float roll, chance;
    bool set;
  };
  for (const Case& k : {Case{0.2f, 0.25f, true}, Case{0.25f, 0.25f, false}, Case{0.9f, 0.25f, false},
                        Case{0.9999f, 1.0f, true}, Case{0.9999f, 3.0f, true}}) {
    Created();
    markerReached = true;
    roll = k.roll;
    chance = k.chance;
    Update();
    EXPECT_EQ(memory::Load8(kindObject + 12), k.set ? 0x41 : 0x40) << k.roll << " " << k.chance;
  }
}

// When the projectile's memory fails, the steps that need it are left out: its velocity, its
// masks, the roll and the handle. The trail, the hand and the phase go on. The empty handle then
// reads as a projectile that is gone, so the next Update moves to the dissolve.
TEST_F(Power67Test, WithoutAProjectileTheThrowStillGoesOnAndTheModelDissolvesAtTheHand) {
  Created();
  failProjectile = true;
  markerReached = true;
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"test marker", "identity", "translate", "rotate x", "world",
                                              "multiply", "trail", "trail point", "trail point", "hand", "push",
                                              "query", "query", "pop", "release hits"}));
  EXPECT_EQ(memory::Load32(instance + 72), 0u);
  EXPECT_EQ(P().phase, 1);
  Update();
  EXPECT_EQ(P().phase, 2);
}

TEST_F(Power67Test, NoReleaseBeforeTheMarkerNorAfterIt) {
  Created();
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"test marker", "push", "query", "query", "pop", "release hits"}));
  // A cleared marker means that the launch has happened. The marker is not even tested any more,
  // so the throw cannot launch twice although the fake would now report it as reached.
  P().releaseMarker = 0;
  markerReached = true;
  calls.clear();
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"push", "query", "query", "pop", "release hits"}));
  EXPECT_EQ(P().phase, 0);
}

// The heroes' query runs first, and the second one runs when it finds nobody. A target turns the
// owner at whatever distance, but the pitch changes just when the target is beyond the minimum on
// the ground. With no target at all neither changes.
TEST_F(Power67Test, TheAimPrefersHeroesTiltsOnlyBeyondTheMinimumAndTurnsTheOwner) {
  Created();
  P().releaseMarker = 0;
  const double minimum = kPower67MinAimDistance();
  // These two guard the test's own data: should the minimum leave the range between 1 and 5, the
  // cases below would no longer lie on either side of it.
  ASSERT_GT(5.0, minimum);  // objects[0] is (3, 4) away on the ground
  ASSERT_LT(1.0, minimum);  // objects[1] is 1 away
  struct Case {
    std::vector<uint32_t> heroes, others;
    std::vector<double> queries;
    bool turns, tilts;
    bool quick;
  };
  const Case cases[] = {
      {{objects[0], objects[2]}, {objects[1]}, {0x10}, true, true, false},
      {{}, {objects[0]}, {0x10, 0x2}, true, true, true},
      {{}, {objects[1]}, {0x10, 0x2}, true, false, false},
      {{}, {}, {0x10, 0x2}, false, false, false},
  };
  for (const Case& k : cases) {
    heroHits = k.heroes;
    otherHits = k.others;
    riding = true;
    quick = k.quick;
    // A known pitch is written before each case, so that one left alone can be told from one
    // computed anew.
    P().aimPitch = 0.125f;
    calls.clear();
    Update();
    std::vector<double> queries;
    for (const P67Call& call : calls)
      if (call.what == "query") queries.push_back(call.values[0]);
    EXPECT_EQ(queries, k.queries);
    if (!k.turns) {
      EXPECT_EQ(Names(), (std::vector<std::string>{"push", "query", "query", "pop", "release hits"}));
      EXPECT_EQ(P().aimPitch, 0.125f);
      continue;
    }
    const math::Vec3f t = positions[k.heroes.empty() ? k.others[0] : k.heroes[0]];
    EXPECT_EQ(Only("atan2"), (std::vector<double>{t.y - 20.0f, t.x - 10.0f}));
    EXPECT_EQ(Only("turn"), (std::vector<double>{0x1000, 0x2345,
                                                 k.quick ? kPower67QuickTurnRate() : kPower67TurnRate(), -1, -1}));
    EXPECT_EQ(Only("set heading"), std::vector<double>{0x1F00});
    if (k.tilts) {
      // From the hold point (5, 6, 7) to the target raised by the height constant.
      const double dx = t.x - 5.0, dy = t.y - 6.0, dz = double(float(t.z + kPower67TargetHeight())) - 7.0;
      EXPECT_NEAR(P().aimPitch, dz / std::sqrt(dx * dx + dy * dy + dz * dz), 1e-6);
    } else {
      EXPECT_EQ(P().aimPitch, 0.125f);
    }
  }
}

// At tick 1043 nothing is due. At 1044, one step before 1045, the deadline and the base's kind are
// cleared while the projectile flies on. The flight's end depends on the handle alone: once it is
// empty, the hold is taken anew so that the model is back at the hand, and the phase becomes 2.
TEST_F(Power67Test, TheFlightFreesTheOwnerAStepBeforeTheEndAndDissolvesOnceTheProjectileIsGone) {
  Created();
  P().phase = 1;
  P().trail = 0x0305;
  memory::Store32(instance + 72, objects[2]);
  Tick(1043);
  Update();
  EXPECT_EQ(Names(), std::vector<std::string>{"trail point"});
  EXPECT_EQ(P().endTick, 1045);
  EXPECT_EQ(P().base.kind, 3);
  Tick(1044);
  Update();
  EXPECT_EQ(P().endTick, 0);
  EXPECT_EQ(P().base.kind, 0);
  EXPECT_EQ(P().phase, 1);
  memory::Store32(instance + 72, 0);
  calls.clear();
  multiplies.clear();
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"trail point", "identity", "translate", "rotate x", "world",
                                              "multiply"}));
  ASSERT_EQ(multiplies.size(), 1u);
  EXPECT_EQ(multiplies[0].out, instance + 76);
  EXPECT_EQ(P().phase, 2);
}

// Each dissolve step emits a particle at each of the model's points and then raises the fade. The
// step that fills the fade still emits, so three updates of three points give nine. That last step
// also takes the hold again and gives the hand its 0 back.
TEST_F(Power67Test, TheDissolveEmitsAtEveryPointUntilTheFadeIsFull) {
  Created();
  P().phase = 2;
  std::vector<std::vector<double>> emitted;
  Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [](uint32_t model) {
    EXPECT_EQ(model, kPower67Model);
    return 3;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x5635C, [this](uint32_t model, uint32_t out, int32_t n, uint32_t m, uint32_t size, float scale) {
        EXPECT_EQ(model, kPower67Model);
        EXPECT_EQ(m, instance + 76);
        EXPECT_NE(size, 0u);
        EXPECT_EQ(scale, 1.0f);
        memory::Ref<math::Vec3f>(out) = {float(n), 2.0f * float(n), 9.0f};
      });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
      0x60571, [&](uint32_t def, uint32_t at, uint32_t velocity, float extra) {
        EXPECT_EQ(def, 0x44E728u);
        EXPECT_EQ(velocity, kPower67DissolveVelocity);
        EXPECT_EQ(extra, 0.0f);
        const math::Vec3f p = memory::Ref<math::Vec3f>(at);
        emitted.push_back({p.x, p.y, p.z});
      });
  // Starts two and a half steps short of full, so the third update is the one that crosses 1. With
  // a step of 0.05 the fade goes 0.875, 0.925, 0.975, 1.025, and the spare half step keeps
  // rounding from shifting the count.
  P().fade = float(1.0 - 2.5 * double(kPower67FadeStep()));
  Update();
  EXPECT_EQ(emitted, (std::vector<std::vector<double>>{{0, 0, 9}, {1, 2, 9}, {2, 4, 9}}));
  EXPECT_EQ(P().phase, 2);
  Update();
  EXPECT_EQ(P().phase, 2);
  calls.clear();
  Update();
  EXPECT_EQ(Names(), (std::vector<std::string>{"identity", "translate", "rotate x", "world", "multiply", "hand"}));
  EXPECT_EQ(Only("hand"), std::vector<double>{0});
  EXPECT_EQ(emitted.size(), 9u);
  EXPECT_EQ(P().phase, 3);
  // A fade that reaches the unit exactly is full.
  P().phase = 2;
  P().fade = 1.0f - kPower67FadeStep();
  // Makes sure that the sum really rounds to exactly 1. Otherwise the case would land beside the
  // limit and prove nothing about equality.
  ASSERT_EQ(float(double(P().fade) + double(kPower67FadeStep())), 1.0f);
  Update();
  EXPECT_EQ(P().phase, 3);
}

// The power ends once the tick has reached the deadline, so 1045 and 1050 end it and 1044 does
// not. A deadline the flight cleared to 0 lies in the past and ends it at once.
TEST_F(Power67Test, TheFinishEndsAtTheDeadlineOrAtOnceWhenItWasCleared) {
  Created();
  P().phase = 3;
  struct Case {
    int32_t endTick, tick;
    bool ends;
  };
  for (const Case& k : {Case{1045, 1044, false}, Case{1045, 1045, true}, Case{1045, 1050, true}, Case{0, 3, true}}) {
    P().endTick = k.endTick;
    Tick(k.tick);
    calls.clear();
    Update();
    EXPECT_EQ(calls.size(), k.ends ? 1u : 0u) << k.tick;
  }
  // Values outside the four phases must fall through without a call and without ending the power.
  for (int32_t phase : {4, -1}) {
    P().phase = phase;
    calls.clear();
    Update();
    EXPECT_TRUE(calls.empty()) << phase;
  }
}

TEST_F(Power67Test, TheModelSpinsAtTheProjectileUnlessAnOverlayShows) {
  Created();
  P().phase = 1;
  memory::Store32(instance + 72, objects[2]);
  int32_t overlay = 0;
  Fake<Cdecl, int32_t()>(0x4617F, [&] { return overlay; });
  // Normalises for real, since the test checks that the spin gets an axis of unit length: (1, 0,
  // 1) becomes about (0.707, 0, 0.707).
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
    const math::Vec3f a = memory::Ref<math::Vec3f>(v);
    Record("normalise", {a.x, a.y, a.z});
    const float k = float(1.0 / std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z));
    memory::Ref<math::Vec3f>(out) = {a.x * k, a.y * k, a.z * k};
    return out;
  });
  uint32_t turn = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(math::kMatrix43SetAxisRotationAt,
                                                     [&](uint32_t m, uint32_t axis, int32_t angle) {
                                                       const math::Vec3f a = memory::Ref<math::Vec3f>(axis);
                                                       Record("axis rotation", {a.x, a.y, a.z, double(angle)});
                                                       turn = m;
                                                       return m;
                                                     });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t world,
                      uint32_t pose, uint32_t lo, uint32_t hi) {
        EXPECT_EQ(world, instance + 76);
        Record("model", {double(model), double(second), x, y, z, double(mode), double(pose), double(lo), double(hi)});
        return 1u;
      });
  Draw();
  EXPECT_EQ(Names(), (std::vector<std::string>{"normalise", "axis rotation", "multiply", "model"}));
  EXPECT_EQ(Only("normalise"), (std::vector<double>{1, 0, 1}));
  const double h = std::sqrt(0.5);
  const std::vector<double> axis = Only("axis rotation");
  // Stops the test before the four values are indexed, as a missing or repeated call could leave
  // the list empty.
  ASSERT_EQ(axis.size(), 4u);
  EXPECT_NEAR(axis[0], h, 1e-6);
  EXPECT_EQ(axis[1], 0.0);
  EXPECT_NEAR(axis[2], h, 1e-6);
  EXPECT_EQ(axis[3], -5000);
  // The turn is the left factor, and the hold is both the right factor and the destination. The
  // spin therefore adds up from one drawn frame to the next inside the instance.
  ASSERT_EQ(multiplies.size(), 1u);
  EXPECT_EQ(multiplies[0].out, instance + 76);
  EXPECT_EQ(multiplies[0].a, turn);
  EXPECT_EQ(multiplies[0].b, instance + 76);
  // The hold's translation is the projectile's position.
  EXPECT_EQ(Only("model"), (std::vector<double>{double(kPower67Model), double(kPower67ModelSecond), -7, 2.5, 9, 1, 0,
                                                0xFFFFFFFFu, 0xFFFFFFFFu}));
  // With an overlay showing, the model is still drawn at the projectile but the turn is left out,
  // so its spin rests. Without a projectile nothing is drawn in this phase.
  overlay = 1;
  calls.clear();
  Draw();
  EXPECT_EQ(Names(), std::vector<std::string>{"model"});
  memory::Store32(instance + 72, 0);
  calls.clear();
  Draw();
  EXPECT_TRUE(calls.empty());
}

TEST_F(Power67Test, TheDissolvingModelFadesWithTheDrawLevel) {
  Created();
  P().phase = 2;
  P().fade = 0.25f;
  // The dissolving model has no projectile to follow, so its place comes from the hold's last row,
  // written here directly.
  memory::Ref<math::Vec3f>(instance + 76 + 36) = {3.0f, 4.0f, 5.0f};
  Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t level) { Record("level", {double(level)}); });
  Fake<Cdecl, uint32_t()>(0x55F14, [this] {
    Record("reset", {});
    return 0u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t world,
                      uint32_t pose, uint32_t lo, uint32_t hi) {
        EXPECT_EQ(world, instance + 76);
        Record("model", {double(model), double(second), x, y, z, double(mode), double(pose), double(lo), double(hi)});
        return 1u;
      });
  Draw();
  // The level has to be set before the model is drawn and reset after it, or it would not apply to
  // this model or would stay on for what is drawn next.
  EXPECT_EQ(Names(), (std::vector<std::string>{"level", "model", "reset"}));
  // The integer part of the fade left times the levels.
  EXPECT_EQ(Only("level"), std::vector<double>{double(int32_t(0.75 * double(kPower67FadeLevels())))});
  EXPECT_EQ(Only("model"), (std::vector<double>{double(kPower67Model), double(kPower67ModelSecond), 3, 4, 5, 1, 0,
                                                0xFFFFFFFFu, 0xFFFFFFFFu}));
  // While aiming and while finishing, Draw makes no call at all.
  for (int32_t phase : {0, 3}) {
    P().phase = phase;
    calls.clear();
    Draw();
    EXPECT_TRUE(calls.empty()) << phase;
  }
}

}  // namespace
}  // namespace powers
