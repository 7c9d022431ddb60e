/*
 * Runs the rush's routines by address through Call, against planted memory and fake callees, and
 * checks both the guest state they leave and the order of the calls they make. Power18Test builds
 * the descriptor, the hero and the common fakes; the grab and draw fixtures derive from it, create
 * an instance and add what seizing and drawing need. The tick is a planted word, so time moves
 * when a test plants it again, and much of the behaviour hangs on its distance from the act time.
 * The allocation fake sets the instance address that the helpers use, so Create has to come before
 * Update, Grab or Draw.
 */
#include "title/powers/power18.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/core/test_object_mover.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// The global tick. It has to be planted before Create, because the act time and the charge time
// are taken from it: 1000 gives an act time of 1005, and 990 gives 995.
constexpr uint32_t kP18TestTick = 0x2AFD58;
// From here to the push address, the same constant goes into a table slot and into a Fake call,
// which is how a virtual call reaches its lambda. The values must stay distinct, or two slots
// would share one fake.
constexpr uint32_t kP18TestSetPosition = 0x0F6100;
constexpr uint32_t kP18TestPosition = 0x0F6104;
constexpr uint32_t kP18TestHeading = 0x0F6108;
constexpr uint32_t kP18TestSetRadius = 0x0F610C;
constexpr uint32_t kP18TestRadius = 0x0F6110;
constexpr uint32_t kP18TestHeight = 0x0F6114;
constexpr uint32_t kP18TestRenderPart = 0x0F6118;
constexpr uint32_t kP18TestModel = 0x0F611C;
constexpr uint32_t kP18TestCompanion = 0x0F6120;
constexpr uint32_t kP18TestObjectPosition = 0x0F6124;
constexpr uint32_t kP18TestObjectHeight = 0x0F6128;
constexpr uint32_t kP18TestObjectState = 0x0F612C;
constexpr uint32_t kP18TestObjectMotion = 0x0F6130;
constexpr uint32_t kP18TestPush = 0x0F6134;
// Keys for SetStat. The tests show the first setting the run speed, the second the chance of a
// critical hit and the third the full size of the models.
constexpr uint32_t kP18Named01 = 0x1BD484, kP18Named11 = 0x1BD518, kP18Named13 = 0x1BD548;

// Holds a level 2 rush of hero 7 whose collaborators are all lambdas. The lambdas capture this and
// read the members when called, so a test can change released or look at instance after SetUp has
// finished.
class Power18Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP18TestTick, 1000);
    PlantString(0x1BB434, "rush");
    PlantString(0x1BEE0C, "Rsh");
    PlantString(0x1BEE10, "the rush");
    // The cost, delete and end slots hold real routine addresses rather than fakes, so an ending
    // rush runs its actual destruction and the freed list shows it.
    PlantU32(0x1BEDE8 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BEE30 + 4 * kInstanceDeleteSlot, kPower18InstanceDeletingDestructorAt);
    PlantU32(0x1BEE30 + 4 * kInstanceEndSlot, kInstanceEndAt);
    descriptor = PowerDescriptorAddress(19);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower18ConstructAt, descriptor, 19, 7);
    // Four bytes, to take the terminator along with the three letters. This key is what links the
    // descriptor to the SetStat rows below.
    memory::CopyToGuest(descriptor + 784, "p18", 4);
    Slot().level = 1;
    // The stat rows are planted for level 2, the level Create passes. A cost of 6 a second comes
    // to 0.1 a tick at 60 ticks a second.
    SetStat("p18", kEnergyCostStat, 2, 6.0f);
    SetStat("p18", kNamed16Stat, 2, 4.0f);
    // The stat of 4 times this 3 makes the 12 that the damage fake expects as both its low and its
    // high bound.
    PlantF32(0x1B58E8, 3.0f);  // damage 12 a tick
    PlantF32(0x1B5920, 0.25f);
    PlantF32(0x1B58D8, 3.5f);
    PlantF32(0x1B8490, 7.5f);

    // Slots left at 0 have no fake behind them, so a routine that starts calling another virtual
    // of the hero needs its slot filled here first.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[0] = kP18TestSetPosition, heroSlots[1] = kP18TestPosition, heroSlots[3] = kP18TestHeading,
    heroSlots[4] = kP18TestSetRadius, heroSlots[5] = kP18TestRadius, heroSlots[7] = kP18TestHeight,
    heroSlots[38] = kP18TestRenderPart;
    memory::Store32(hero, Table(heroSlots));
    // The position slot answers with this separate block, while the set-position fake writes to
    // hero + 56. Moving the hero for a probe therefore shows at hero + 56 but does not change what
    // the position slot reports.
    position = Alloc(12);
    memory::Ref<math::Vec3f>(position) = {100.0f, 200.0f, 10.0f};
    memory::Ref<math::Vec3f>(hero + 56) = {100.0f, 200.0f, 10.0f};
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0u;
    });
    Fake<Thiscall, float(uint32_t)>(kP18TestHeight, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 20.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kP18TestRadius, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 6.0f;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP18TestSetPosition, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(o, hero);
      memory::Ref<math::Vec3f>(hero + 56) = memory::Ref<math::Vec3f>(p);
    });
    Fake<Thiscall, void(uint32_t, float)>(kP18TestSetRadius, [this](uint32_t o, float r) {
      EXPECT_EQ(o, hero);
      radii.push_back(r);
    });
    // The hero points at this object from +2044, and its slot 1 is called once an update; the
    // release test counts 30 calls after 30 updates.
    companion = Alloc(4);
    memory::Store32(hero + 2044, companion);
    memory::Store32(companion, Table({0, kP18TestCompanion}));
    Fake<Thiscall, void(uint32_t)>(kP18TestCompanion, [this](uint32_t o) {
      EXPECT_EQ(o, companion);
      ++companionCalls;
    });
    // The hero's pack and the rush's start and end sounds in it.
    pack = GiveHeroPack("pack18");
    startSound = AllocString("start"), endSound = AllocString("end");
    PlantU32(0x1E4108, startSound);
    PlantU32(0x1E4110, endSound);

    // The size must equal sizeof(Power18Instance). The address is kept here rather than taken from
    // Create's result because the constructor already calls fakes that compare against instance.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 600u);
      return instance = AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    FakeActivation(instance);
    // The models and sounds are found in the hero's pack; its animations are not.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t name, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(load, 1u);
      if (name == 0x1BEE70) return 0x7603u;
      if (name == 0x1BEE60) return 0x7604u;
      if (name == startSound) return 0x7601u;
      if (name == endSound) return 0x7602u;
      return 0u;
    });
    // The mask arrives as two 32-bit halves and is joined into 64 bits, so a test can look at
    // single flags such as 0x20000000, set at the start and cleared by the destructor.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, hero);
      heroMask = (uint64_t(high) << 32) | low;
    });
    // The returned handle 5 belongs to the start sound and is not kept as the loop: loopSound
    // stays -1 until the act time.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      steps.push_back("play " + std::to_string(item));
      return 5;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, uint32_t, uint32_t)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                        float a5, float a6, float a7, float a8, float a9, float a10, float a11, uint32_t t,
                        uint32_t n) {
          // The arguments are compared as group sums. The position gives 100 + 200 + 10 = 310,
          // four arguments carry the planted 0.25 and two carry the planted 3.5.
          EXPECT_EQ(x + y + z, 310.0f);
          EXPECT_EQ(a0 + a2 + a4 + a6 + a10 + a11 + float(t + n), 8.5f);
          EXPECT_EQ(a1 + a3 + a5 + a7, 4 * 0.25f);
          EXPECT_EQ(a8 + a9, 2 * 3.5f);
          effects.push_back(self);
          // A fresh effect object's grid node is in no list.
          memory::Store32(self + 88, 0);
          memory::Store32(self + 92, 0);
          return self;
        });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { steps.push_back("stop " + std::to_string(h)); });
    // Logged as an offset from the instance, so 192 means effectA and 392 effectB whatever address
    // the block has.
    Fake<Thiscall, void(uint32_t)>(0x41345, [this](uint32_t e) { steps.push_back("release " + std::to_string(e - instance)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
      steps.push_back("links " + std::to_string(h - instance));
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      steps.push_back("base");
    });
    // UnlinkListNode: out of its list, both links cleared.
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [](uint32_t n) {
      const uint32_t next = memory::Load32(n), prev = memory::Load32(n + 4);
      if (prev != 0) memory::Store32(prev, next);
      if (next != 0) memory::Store32(next + 4, prev);
      memory::Store32(n, 0);
      memory::Store32(n + 4, 0);
      return n;
    });
    // The three handle fakes reduce an object handle to a plain word holding the object's address,
    // with 0 for none. That is why tests can compare the word at instance + 180 directly with
    // object.
    Fake<Thiscall, void(uint32_t)>(0x13C80, [](uint32_t h) { memory::Store32(h, 0); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    // Angles are 16-bit turns where 32768 is half a circle: 0x4000 = 16384 gives pi / 2, so a
    // cosine of 0 and a sine of 1.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.14159265358979323846 / 32768.0); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.14159265358979323846 / 32768.0); });
    // Normalises the vector in place and also writes it to out. A zero vector is left as it is,
    // which avoids dividing by a zero length.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + 1732);
      return uint8_t(released ? 1 : 0);
    });
  }
  // Level 2, no position and heading 0x1234. The heading passed here ends up in lastFacing only;
  // the instance's own heading is read from the hero, which answers 0.
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower18CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0x1234);
  }
  // The upper half of the default facing is deliberately non-zero, so a routine that kept more
  // than the low 16 bits would show it.
  void Update(uint32_t facing = 0xABCD4321) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower18InstanceUpdateAt, instance, 1, 2,
                                                                            3, facing);
  }
  Power18Instance& P() { return memory::Ref<Power18Instance>(instance); }

  // instance is filled by the allocation fake and changes with each Create; freed collects the
  // blocks given back, which is how tests recognise that a rush has ended.
  uint32_t descriptor = 0, instance = 0, position = 0, companion = 0, pack = 0, startSound = 0, endSound = 0;
  int companionCalls = 0;
  bool released = false;
  std::vector<float> radii;
  std::vector<uint32_t> freed, effects;
  // One log shared by sounds, effects, links and drawing, so a single comparison checks the order
  // across all of them. Tests that care only about later calls clear it first.
  std::vector<std::string> steps;
};

// Covers construction and destruction end to end. With the tick at 1000 the act time is 5 later
// and word36 is 300 later.
TEST_F(Power18Test, DescriptorAndInstanceStart) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BEDE8u);
  EXPECT_EQ(d.id, 19u);
  EXPECT_EQ(d.heroIndex, 7);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 20), "rush");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 20), "Rsh");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 20), "the rush");
  const uint8_t flags[6] = {0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;

  ASSERT_NE(Create(), 0u);
  EXPECT_EQ(P().base.vtable, 0x1BEE30u);
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().base.word36, 1300u);
  EXPECT_EQ(P().actTick, 1005);
  EXPECT_EQ(P().loopSound, -1);
  EXPECT_EQ(P().lastFacing, 0x1234);
  EXPECT_EQ(P().heading, 0);  // re-aimed along the hero's heading
  EXPECT_EQ(P().facing.x, 1.0f);
  EXPECT_EQ(P().groupsPending, 1);
  EXPECT_EQ(heroMask & 0x20000000, 0x20000000u);
  EXPECT_EQ(effects, (std::vector<uint32_t>{instance + 192, instance + 392}));
  EXPECT_EQ(P().model, 0x7603u);
  EXPECT_EQ(P().modelSecond, 0x7604u);
  EXPECT_EQ(steps, (std::vector<std::string>{"play " + std::to_string(0x7601)}));
  // Flag 1 asks for the block to be freed after destruction. The expected order stops the loop,
  // plays the end sound, releases effectB before effectA, drops the links of the seized handle at
  // +180 and runs the base destructor last. The stop call is made even with no loop playing, hence
  // the -1.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower18InstanceDeletingDestructorAt, instance, 1);
  EXPECT_EQ(heroMask & 0x20000000, 0u);
  EXPECT_EQ(steps, (std::vector<std::string>{"play " + std::to_string(0x7601), "stop -1",
                                             "play " + std::to_string(0x7602), "release 392", "release 192",
                                             "links 180", "base"}));
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

// Uses two instances: the first is let go at once to find the earliest end, the second is held to
// find when energy starts to be taken.
TEST_F(Power18Test, ReleaseCountsFromTheThirtyFirstUpdateAndChargingFromTheSixtieth) {
  // The tick stays before the act time, so only the counting and the end tests run.
  Create();
  released = true;
  const float energy = Slot().energy;
  // Released from the start, yet updates 1 to 30 must not end the rush. Each passes its own number
  // as the facing, so lastFacing reads 30 after the loop.
  for (int n = 1; n <= 30; ++n) {
    Update(0xABCD0000u + uint32_t(n));
    ASSERT_TRUE(freed.empty()) << n;
  }
  EXPECT_EQ(P().updates, 30);
  EXPECT_EQ(P().lastFacing, 30);
  EXPECT_EQ(companionCalls, 30);
  // The 31st update is the first that honours the release.
  Update();
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});

  // Held: no charge up to the 60th update, which restarts the charge time.
  freed.clear();
  released = false;
  // Going back to 990 moves the act time to 995, which leaves room to step the tick to 994 without
  // the run itself starting.
  PlantU32(kP18TestTick, 990);  // acts from 995
  Create();
  const float afterStart = Slot().energy;
  EXPECT_LT(afterStart, energy);
  PlantU32(kP18TestTick, 991);
  for (int n = 1; n <= 59; ++n) Update();
  EXPECT_EQ(Slot().energy, afterStart);
  EXPECT_EQ(P().base.lastChargeTick, 990);
  // The 60th update takes nothing but moves the charge time from 990 to 992, so the wait before it
  // is not billed later.
  PlantU32(kP18TestTick, 992);
  Update();
  EXPECT_EQ(Slot().energy, afterStart);
  EXPECT_EQ(P().base.lastChargeTick, 992);
  // One tick after the restart costs 6 / 60 = 0.1. Counted from 990 it would have been three
  // ticks, or 0.3.
  PlantU32(kP18TestTick, 993);
  Update();
  EXPECT_FLOAT_EQ(Slot().energy, afterStart - 6.0f / 60.0f);
  EXPECT_TRUE(freed.empty());
  // 0.05 is less than the 0.1 that the next tick costs, so the update ends the rush although the
  // power is still held.
  Slot().energy = 0.05f;
  PlantU32(kP18TestTick, 994);
  Update();
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}


// Adds one object in front of the hero and the fakes that decide whether it is seized. The
// instance is created here, at tick 1000, and the hand points are set by hand so that grabbing can
// be tested without drawing first.
class Power18GrabTest : public Power18Test {
 protected:
  void SetUp() override {
    Power18Test::SetUp();
    Create();
    // The midpoint of these two is (110, 200, 14), the hold point towards which the seized object
    // is pushed.
    P().pointA = {110.0f, 195.0f, 12.0f};
    P().pointB = {110.0f, 205.0f, 16.0f};
    // Turns a 16-bit angle into degrees: 16384 becomes 90.
    PlantF32(0x1BD134, 360.0f / 65536.0f);
    PlantF32(0x1B3E48, 5.0f);
    PlantF32(0x1BEE48, 10.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49C8, 8.0f);
    PlantF32(0x1B4948, 60.0f);
    SetStat("p18", kP18Named11, 2, 2.0f);  // every draw is below it
    object = Alloc(96);
    std::vector<uint32_t> slots(48, 0);
    // Slot 9 gets an address but no fake in this fixture; the tests that run the hero with a
    // seized object install their own state.
    slots[1] = kP18TestObjectPosition, slots[7] = kP18TestObjectHeight, slots[9] = kP18TestObjectState,
    slots[34] = kP18TestObjectMotion;
    memory::Store32(object, Table(slots));
    memory::Ref<math::Vec3f>(object + 56) = {130.0f, 200.0f, 10.0f};
    masks[object] = 0;
    motion = Alloc(8);
    memory::Store32(motion, Table({0, 0, 0, 0, kP18TestPush}));
    // The object's slots, each asked of the object.
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestObjectPosition, [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return object + 56;
    });
    Fake<Thiscall, float(uint32_t)>(kP18TestObjectHeight, [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return 30.0f;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestObjectMotion, [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return motion;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP18TestPush, [this](uint32_t m, uint32_t o, uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(o, object);
      pushes.push_back(memory::Ref<math::Vec3f>(v));
    });
    // Stands in for the area search: it checks the probe and hands back a list with one node whose
    // +12 is the object. Halfway between the hero's x of 100 and the hands' 110 is the expected
    // 105.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius, float wedge,
                                                uint32_t, uint32_t, uint32_t list, uint32_t, float corridor, uint32_t) {
      // O lies halfway between the hero and the midpoint of the hands, raised by half the height.
      EXPECT_EQ(x, 105.0f);
      EXPECT_EQ(y, 200.0f);
      EXPECT_EQ(z, 15.0f);
      EXPECT_EQ(heading, 0u);
      EXPECT_EQ(radius, 8.0f);
      EXPECT_EQ(corridor, 5.0f);
      const uint32_t node = Alloc(16);
      memory::Store32(node + 12, object);
      memory::Store32(list, node);
    });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      return std::hypot(memory::LoadF32(v), memory::LoadF32(v + 4));
    });
    // Says whether hero and object touch. With contact at 0 nothing is seized, even if the search
    // found the object.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x5D4D4, [this](uint32_t a, uint32_t b) {
      EXPECT_EQ(a, hero);
      EXPECT_EQ(b, object);
      return contact;
    });
    // The direction is checked, then a planted angle is returned, so a case can test the angle
    // limit without moving the object. The nose is at x 110 and the object at 130, which gives the
    // 20.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      EXPECT_EQ(y, 0.0f);
      EXPECT_EQ(x, 20.0f);  // from the nose 10 ahead of the hero
      return angle;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(name, descriptor + 260);
      return uint8_t(chance);
    });
    // Records the tick and the kind word of a hit, so a test can check both when damage falls and
    // which hits are critical.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t kind, uint32_t,
                        uint32_t amountOut, uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          EXPECT_EQ(target, object);
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(lo, 12.0f);
          EXPECT_EQ(hi, 12.0f);
          hits.push_back({int32_t(memory::Load32(kP18TestTick)), kind});
        });
    Fake<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x72727, [this](uint32_t p, float, uint32_t a, uint32_t b, uint32_t) {
          EXPECT_EQ(p, object + 56);
          EXPECT_EQ(a, hero);
          EXPECT_EQ(b, object);
        });
    // Maps a player to a port as player + 2; the expected port 3 therefore means player 1.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t player) { return player + 2; });
    Fake<Cdecl, void(int32_t, float)>(0x5DF36, [this](int32_t port, float) { rumbles.push_back(port); });
  }
  uint8_t Grab() { return Call<Thiscall, uint8_t(uint32_t)>(kPower18InstanceGrabInFrontAt, instance); }

  uint32_t object = 0, motion = 0, contact = 1;
  int32_t angle = 0;
  bool chance = false;
  std::vector<math::Vec3f> pushes;
  std::vector<std::pair<int32_t, uint32_t>> hits;
  std::vector<int32_t> rumbles;
};

// Steps through 131 consecutive ticks with the object held throughout. Since the push is only
// recorded, the object stays at x 130 and the geometry is the same on each tick.
TEST_F(Power18GrabTest, DamageFallsOnTensAndCriticalsOnSixties) {
  chance = true;
  for (int32_t t = 1000; t <= 1130; ++t) {
    PlantU32(kP18TestTick, uint32_t(t));
    ASSERT_EQ(Grab(), 1) << t;
    EXPECT_EQ(memory::Load32(instance + 180), object);
  }
  std::vector<std::pair<int32_t, uint32_t>> expected;
  // Hits fall on 1000, 1010 and so on to 1130, 14 in all. Only 1020 and 1080 are multiples of 60,
  // and their kind word carries the extra bit 0x800.
  for (int32_t t = 1000; t <= 1130; t += 10) expected.push_back({t, t % 60 == 0 ? 0x4000901u : 0x4000101u});
  EXPECT_EQ(hits, expected);
  EXPECT_EQ(rumbles.size(), expected.size());
  EXPECT_EQ(rumbles.front(), 3);
  // Pushed to the hold point between the hands, and the hero's shape restored.
  EXPECT_EQ(pushes.back().x, -20.0f);
  EXPECT_EQ(pushes.back().y, 0.0f);
  EXPECT_EQ(pushes.back().z, 4.0f);
  // The grab moves the hero to the probe point and changes its radius for the test, so both must
  // be put back to 100 and 6 before it returns.
  EXPECT_EQ(memory::Ref<math::Vec3f>(hero + 56).x, 100.0f);
  EXPECT_EQ(radii.back(), 6.0f);
}

// Each row changes one condition against the first, which is seized and pushed. Rows run on the
// same instance, so a refusal must also clear the handle left by an earlier success.
TEST_F(Power18GrabTest, WhatIsSeizedAndWhatIsMoved) {
  struct Case {
    uint32_t contact;
    // In 65536ths of a turn: 18204 is just under 100 degrees and accepted, while -18400 is about
    // -101 and refused, so the limit lies between them.
    int32_t angle;
    // Bit 0x1000 still allows the seize but blocks the push; bits 4 and 8 of the upper half
    // prevent the seize altogether.
    uint64_t mask;
    float objectZ;
    uint8_t seized;
    bool pushed;
  };
  // For the height rows, the hero's reach ends at 15 + 20 + 5 = 40, so an object at 40 is still
  // seized. From below, an object 30 tall at -15 has its top at 15, level with the hero's feet,
  // which also counts; there is no slack on that side.
  const Case cases[] = {
      {1, 0, 0, 10.0f, 1, true},
      {0, 0, 0, 10.0f, 0, false},
      {1, 18204, 0, 10.0f, 1, true},            // 99.99 degrees off the heading
      {1, -18400, 0, 10.0f, 0, false},          // 101 degrees the other way
      {1, 0, 0x1000, 10.0f, 1, false},          // held but not moved
      {1, 0, uint64_t(4) << 32, 10.0f, 0, false},
      {1, 0, uint64_t(8) << 32, 10.0f, 0, false},
      // The hero stands at the probe point (z 15, height 20, slack 5) while the extents are compared.
      {1, 0, 0, 40.0f, 1, true},                // at the top of the hero's reach
      {1, 0, 0, 40.5f, 0, false},               // above it
      {1, 0, 0, -15.0f, 1, true},               // its top at the hero's feet
      {1, 0, 0, -15.5f, 0, false},
  };
  // Not a multiple of ten, so seizing alone must leave the hit list empty.
  PlantU32(kP18TestTick, 1001);
  for (const Case& k : cases) {
    pushes.clear();
    contact = k.contact;
    angle = k.angle;
    masks[object] = k.mask;
    memory::StoreF32(object + 64, k.objectZ);
    EXPECT_EQ(Grab(), k.seized) << k.angle << " " << k.mask << " " << k.objectZ;
    EXPECT_EQ(memory::Load32(instance + 180), k.seized ? object : 0u);
    EXPECT_EQ(pushes.size(), k.pushed ? 1u : 0u) << k.angle << " " << k.mask;
  }
  EXPECT_TRUE(hits.empty());
}

// Adds the hero's render model, its node positions and the drawing calls. Matrix routines only
// pass their output pointer through, so the tests check points, sizes and call order, not the
// rotation.
class Power18DrawTest : public Power18Test {
 protected:
  void SetUp() override {
    Power18Test::SetUp();
    Create();
    steps.clear();  // the start's sound
    PlantF32(0x1BEDDC, 1.0f);
    PlantF32(0x1B7F50, 0.5f);
    PlantU32(0x2AFA3C, 0);
    part = Alloc(8);
    memory::Store32(part, Table({0, kP18TestModel}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestModel, [this](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x6600u;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t, uint32_t pose, int32_t node, uint32_t out,
                        uint32_t dir, float scale) {
          EXPECT_EQ(model, 0x6600u);
          EXPECT_EQ(x + y + z, 310.0f);
          EXPECT_EQ(pose, hero + 164);
          EXPECT_EQ(dir, 0u);
          EXPECT_EQ(scale, 1.0f);
          // Indexed by node. Node 0 less node 4 is (0, 0, 4) and node 1 less node 5 is (0, -5, 0);
          // these differences give the directions of the two hand points.
          const math::Vec3f at[6] = {{10, 20, 30}, {40, 50, 60}, {}, {}, {10, 20, 26}, {40, 55, 60}};
          memory::Ref<math::Vec3f>(out) = at[node];
        });
    // Counts up from 0x40, so the first group made is 0x41. A routine that made the groups again
    // on a later draw would show higher handles.
    Fake<Cdecl, uint32_t()>(0x5E4A7, [this] { return ++groupHandles; });
    // Both operands are copied before out is written, so the result may overwrite one of its
    // inputs.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x16B25, [](uint32_t out, uint32_t a, uint32_t b) {
      const math::Vec3f u = memory::Ref<math::Vec3f>(a), v = memory::Ref<math::Vec3f>(b);
      memory::Ref<math::Vec3f>(out) = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
      return out;
    });
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t level) { steps.push_back("level " + std::to_string(level)); });
    for (uint32_t at : {0x382AEu, 0x37F36u})
      Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(at, [](uint32_t out, uint32_t, uint32_t) { return out; });
    // Logs the scale of each model; with two models a draw adds two entries.
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [this](uint32_t m, float f) {
      sizes.push_back(f);
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float)>(
        0x36E37, [](uint32_t out, uint32_t, float, float, float) { return out; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t, uint32_t,
                        uint32_t, uint32_t) {
          EXPECT_EQ(model, P().model);
          EXPECT_EQ(second, P().modelSecond);
          EXPECT_EQ(mode, 3u);
          drawn.push_back({x, y, z});
          return 0u;
        });
    // The logged offsets 280 and 480 are the grid nodes of the two effects, at +88 inside effectA
    // and effectB.
    Fake<Cdecl, void(uint32_t)>(0x51991, [this](uint32_t n) { steps.push_back("insert " + std::to_string(n - instance)); });
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t n) { steps.push_back("move " + std::to_string(n - instance)); });
    Fake<Cdecl, uint32_t()>(0x55F14, [this] {
      steps.push_back("reset");
      return 0u;
    });
    Fake<Cdecl, void()>(0x51491, [this] { steps.push_back("settings"); });
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kPower18InstanceDrawAt, instance); }

  uint32_t part = 0, groupHandles = 0x40;
  std::vector<float> sizes;
  std::vector<math::Vec3f> drawn;
};

TEST_F(Power18DrawTest, HandPointsLieFiveUnitsALevelBeyondTheHands) {
  struct Case {
    int32_t level;
    math::Vec3f a, b;
  };
  // A runs along +z from node 0, B along -y from node 1; the spread 2 moves them apart across
  // the hero's right (-y at heading 0); both rise by level - 1.
  const Case cases[] = {{1, {10, 22, 60}, {40, 18, 60}}, {5, {10, 22, 84}, {40, -2, 64}}};
  PlantU32(kP18TestTick, 1005);
  for (const Case& k : cases) {
    // Drawing takes the level from this word, so it differs from the 2 that Create was given.
    PlantU32(0x4176D8, uint32_t(k.level));
    P().spread = 2.0f;
    drawn.clear();
    Draw();
    EXPECT_EQ(P().pointA.x, k.a.x);
    EXPECT_EQ(P().pointA.y, k.a.y);
    EXPECT_EQ(P().pointA.z, k.a.z);
    EXPECT_EQ(P().pointB.x, k.b.x);
    EXPECT_EQ(P().pointB.y, k.b.y);
    EXPECT_EQ(P().pointB.z, k.b.z);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].z, k.a.z);
    EXPECT_EQ(drawn[1].y, k.b.y);
    // The effects follow the hand points: +336 is effectA + 144, holding A's z raised by the
    // planted 0.5, and +532 is effectB + 140, holding B's y.
    EXPECT_EQ(memory::LoadF32(instance + 336), k.a.z + 0.5f);
    EXPECT_EQ(memory::LoadF32(instance + 532), k.b.y);
  }
  // Still the handles of the first draw after two draws, because groupsPending is cleared once the
  // groups exist.
  EXPECT_EQ(P().groups[0], 0x41u);
  EXPECT_EQ(P().groups[2], 0x43u);
  EXPECT_EQ(P().groupsPending, 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"level 96", "insert 280", "move 280", "insert 480", "move 480", "reset",
                                             "settings", "level 96", "insert 280", "move 280", "insert 480",
                                             "move 480", "reset", "settings"}));
}

TEST_F(Power18DrawTest, ModelsGrowInFromTheActTimeAndNothingIsDrawnBefore) {
  PlantU32(0x4176D8, 3);
  SetStat("p18", kP18Named13, 3, 7.0f);
  // One tick before the act time of 1005: nothing is drawn and the groups stay pending.
  PlantU32(kP18TestTick, 1004);
  Draw();
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(P().groupsPending, 1);
  // 1005 gives 7 x 5 / 35 = 1, 1020 gives 4 and 1034 gives 6.8. From 1035 on the size stays at the
  // full 7.
  for (int32_t t : {1005, 1020, 1034, 1035, 1100}) {
    PlantU32(kP18TestTick, uint32_t(t));
    Draw();
  }
  // 7 x (tick - start) / 35 until the act time + 30.
  EXPECT_EQ(sizes, (std::vector<float>{1.0f, 1.0f, 4.0f, 4.0f, 6.8f, 6.8f, 7.0f, 7.0f, 7.0f, 7.0f}));
}

TEST_F(Power18Test, AimAndUnitBallServeOtherPowers) {
  Create();
  Fake<Thiscall, uint32_t(uint32_t)>(kP18TestHeading, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    // The upper half must be dropped: only 0x4000 is kept, a quarter turn, which points the facing
    // along +y.
    return 0xFFFF4000u;
  });
  Call<Thiscall, void(uint32_t)>(kPowerAimAlongOwnerFacingAt, instance);
  EXPECT_EQ(P().heading, 0x4000);
  EXPECT_NEAR(P().facing.x, 0.0f, 1e-6f);
  EXPECT_NEAR(P().facing.y, 1.0f, 1e-6f);
  EXPECT_EQ(P().facing.z, 0.0f);

  // Draws of 0.95 map to 0.9 on each axis, outside the ball; the second try is kept.
  std::vector<float> draws = {0.95f, 0.95f, 0.95f, 0.5f, 0.75f, 0.25f};
  size_t next = 0;
  Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [&](uint32_t self) {
    EXPECT_EQ(self, instance);
    return draws.at(next++);
  });
  const uint32_t out = Alloc(12);
  const uint32_t esp = c.esp;
  Call<Thiscall, void(uint32_t, uint32_t)>(kRandomPointInUnitBallAt, instance, out);
  // The routine takes one argument on the stack and must remove it itself, so the stack pointer
  // has to be back where it was before the call.
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(next, 6u);
  EXPECT_EQ(memory::LoadF32(out), 0.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), 0.5f);
  EXPECT_EQ(memory::LoadF32(out + 8), -0.5f);
}

// From the act time each update loops the rush's sound (started once and held), rumbles the
// player's port, widens the hand points by the level and switches the hero's animation when the
// seize begins or ends.
TEST_F(Power18GrabTest, TheRunLoopsItsSoundRumblesAndSwitchesAnimationsWithTheSeize) {
  PlantU32(0x1E410C, AllocString("loop"));
  PlantF32(0x1BEDD4, 2.0f), PlantF32(0x1BEDCC, 3.0f), PlantF32(0x1B4A0C, 0.75f), PlantF32(0x1B47B0, 0.125f);
  SetStat("p18", kP18Named01, 2, 1.0f);
  PlantF32(0x1B4944, 4.0f);
  testing_core::MoveLog moves;
  testing_core::FakeObjectMover(*this, moves);
  // Replaces the lookup of the base fixture, because here the loop sound and the two seize
  // animations must be found. The items 0x7701 to 0x7703 appear in the log as 30465 to 30467.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t name, uint32_t load) {
    EXPECT_EQ(from, pack);
    EXPECT_EQ(load, 1u);
    const std::string n = memory::ReadGuestCString(name, 8);
    return n == "loop" ? 0x7701u : name == 0x1BEE80 ? 0x7702u : name == 0x1BEE4C ? 0x7703u : 0u;
  });
  std::vector<std::string> calls;
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t item, uint32_t emitter, float v) {
    EXPECT_EQ(emitter, hero);
    EXPECT_EQ(v, 1.0f);
    calls.push_back("play " + std::to_string(item));
    return 44;
  });
  Fake<Cdecl, void(int32_t)>(0x6B03D, [&](int32_t h) { calls.push_back("hold " + std::to_string(h)); });
  Fake<Cdecl, void(int32_t, float, float)>(0x5DF65, [&](int32_t port, float d, float l) {
    calls.push_back("rumble " + std::to_string(port) + " " + std::to_string(d) + " " + std::to_string(l));
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [&](uint32_t player, uint32_t clip, float b, uint32_t f) {
    EXPECT_EQ(player, hero + 164);
    calls.push_back("push " + std::to_string(clip) + " " + std::to_string(b) + " " + std::to_string(f));
    return 0u;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(kP18TestObjectState, [this](uint32_t o) {
    EXPECT_EQ(o, object);
    return 1u;
  });
  // Puts the act time on the current tick, so the first update already runs; loopSound at -1 makes
  // it start the loop.
  P().actTick = 1000;
  P().loopSound = -1;
  PlantU32(kP18TestTick, 1000);
  contact = 1;
  Update();
  // spread ((2 - 1) x 2 + 3) x 2 = 10, doubled again while seizing
  EXPECT_EQ(calls, (std::vector<std::string>{"play 30465", "hold 44", "rumble 3 0.750000 0.125000",
                                             "push 30466 0.125000 2051"}));
  EXPECT_EQ(P().loopSound, 44);
  EXPECT_EQ(P().spread, 20.0f);
  EXPECT_EQ(P().seizing, 1);
  calls.clear();
  Update();  // still seizing: no new animation, the loop plays on
  EXPECT_EQ(calls, (std::vector<std::string>{"rumble 3 0.750000 0.125000"}));
  calls.clear();
  // Losing contact ends the seize: the second animation is pushed once and the spread falls from
  // the doubled 20 back to 10.
  contact = 0;
  partner = true;  // the partner's port is not rumbled
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"push 30467 0.125000 2051"}));
  EXPECT_EQ(P().spread, 10.0f);
  EXPECT_EQ(P().seizing, 0);
  EXPECT_EQ(P().wasSeizing, 0);
  // before the act time nothing of this runs
  calls.clear();
  P().actTick = 2000;
  Update();
  EXPECT_TRUE(calls.empty());
  testing_core::ExpectMovesOf(moves, hero);
}

TEST_F(Power18GrabTest, TheRunSlowsOrStopsWithASeizedObjectAndKeepsToTheSharedView) {
  // The speed is capped before scaling: 4 x 0.5 x 60 = 120 a second, where the stat of 9 would
  // give 270.
  SetStat("p18", kP18Named01, 2, 9.0f);  // above the cap 4
  PlantF32(0x1B4944, 4.0f);
  PlantF32(0x1BEDD4, 0.5f);
  PlantF32(0x1B4A24, 0.25f);
  std::vector<math::Vec3f> moves;
  int constrained = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [&](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
        EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
        EXPECT_EQ(o, hero);
        moves.push_back(memory::Ref<math::Vec3f>(d));
        return 0u;
      });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x7D7C8, [&](uint32_t h, uint32_t, uint32_t mask) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(memory::Load32(mask), 0u);
    ++constrained;
    return 0u;
  });
  uint32_t objectState = 2;
  std::vector<uint32_t> slots(48, 0);
  // The object answers only its state here, which is the one virtual that moving the owner asks of
  // it.
  slots[9] = kP18TestObjectState;
  memory::Store32(object, Table(slots));
  Fake<Thiscall, uint32_t(uint32_t)>(kP18TestObjectState, [&](uint32_t o) {
    EXPECT_EQ(o, object);
    return objectState;
  });
  auto move = [&] { Call<Thiscall, uint32_t(uint32_t)>(kPower18InstanceMoveOwnerAt, instance); };
  move();  // facing x 4 x 0.5 x 60
  // The seize is set by hand, so the move is tested apart from the grab that normally fills these
  // two fields.
  P().seizing = 1;
  memory::Store32(instance + 180, object);
  objectState = 1;
  move();  // slowed
  objectState = 2;
  move();  // stopped
  // This mark overrides the stopping state: the object still reports 2, but the run is slowed to
  // 30 instead of halted.
  masks[object] = 0x800000;
  move();  // slowed again: the object is marked
  EXPECT_EQ(constrained, 0);
  // With this word at 2 the move is also passed through the view constraint, in addition to the
  // usual mover, so both counts rise.
  PlantU32(0x2C2F8C, 2);
  move();
  EXPECT_EQ(constrained, 1);
  ASSERT_EQ(moves.size(), 5u);
  // In order: free, slowed to a quarter by state 1, stopped by state 2, slowed through the mark,
  // and the same again under the shared view.
  const float x[5] = {120.0f, 30.0f, 0.0f, 30.0f, 30.0f};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(moves[size_t(i)].x, x[i]) << i;
}

}  // namespace
}  // namespace powers
