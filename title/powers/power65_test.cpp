/*
 * Runs the lightning bolt power through its vtables on a fake hero, with the routines it calls
 * replaced by fakes that check their arguments. SetUp installs what creation needs, Create starts
 * the power from the descriptor, and Tick sets the game tick and runs one update. The fakes and
 * the tests share state: the two reached flags decide which animation markers have passed, draws
 * feeds the instance's random numbers, and log keeps the order of side effects. Tests that reach
 * the charge, the shot or the destructor add the fakes for that phase first, then compare recorded
 * calls and instance fields.
 */
#include "title/powers/power65.h"

#include <cmath>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/components/entries.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// The tick lives at a fixed address the power reads. SetUp plants 700 there and Tick overwrites
// it.
constexpr uint32_t kP65TestTick = 0x2AFD58;
// This and the next constant are addresses for fake methods; they become callable once SetUp
// registers a fake on them and puts them in the hero's vtable.
constexpr uint32_t kP65TestPosition = 0x0F6000;
constexpr uint32_t kP65TestHeading = 0x0F6010;

class Power65Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP65TestTick, 700);
    descriptor = StartupDescriptor(kPower65Vtable, 65, 0xC2FF2);

    // Slots other than 1 and 3 stay zero, so a virtual call on the hero through another slot finds
    // no fake behind it.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP65TestPosition, heroSlots[3] = kP65TestHeading;
    memory::Store32(hero, Table(heroSlots));
    heroAt = Alloc(12);
    memory::Ref<math::Vec3f>(heroAt) = {10.0f, 20.0f, 4.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP65TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heroAt;
    });
    // The bolt test expects this 0x2000 in the ray call. Create passes heading 9 and Tick passes
    // 7, so a bolt aimed by either argument would fail there.
    Fake<Thiscall, uint32_t(uint32_t)>(kP65TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x2000u;
    });
    // hero + 608 leads to a record whose first word points to a second block, so code that follows
    // both pointers reads allocated memory.
    const uint32_t record = Alloc(16);
    memory::Store32(record, Alloc(16));
    memory::Store32(hero + 608, record);

    // 88 is sizeof(Power65Instance), which the header asserts. The address is kept because later
    // fakes compare their object with it and Tick and P() go through it.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 88u);
      instance = AllocFilled(size);
      return instance;
    });
    // Sets just the base fields the tests depend on. It stores the base vtable, so the derived
    // constructor has to store its own afterwards or Tick would call the wrong update.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t) {
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    // The returned 50 is the animation length in ticks: started at tick 700, the power gets end
    // tick 750. The clip 0x7200 written through out is what the marker fakes below insist on.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, kPower65AnimationAlt);
          EXPECT_EQ(name, kPower65Animation);
          EXPECT_EQ(mode, 0);
          EXPECT_EQ(blend, kPower65Blend());
          EXPECT_EQ(flags, 0x802u);
          memory::Store32(out, 0x7200);
          return 50;
        });
    // Tells the two markers apart by time alone, so the fire and charge times have to differ. The
    // fire time yields 0xF1, other times 0xC1.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(clip, 0x7200u);
      EXPECT_EQ(kind, 3);
      return time == kPower65FireTime() ? 0xF1u : 0xC1u;
    });
    // Zero means the marker has been reached, which is why the flags are inverted here. Both start
    // false, so an update does nothing about either marker until a test sets one.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, 0x7200u);
          EXPECT_EQ(consume, 1u);
          return handle == 0xF1u ? (fireReached ? 0u : 1u) : (chargeReached ? 0u : 1u);
        });
    // Handing back the name's address as the item lets the sound fake below recognise which sound
    // was looked up.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t name, uint32_t) { return name; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      log.push_back(item == kPower65StartSound ? "start sound" : item == kPower65BoltSound ? "bolt sound" : "?");
      return 1;
    });
    // This vector is the hero's side and the next fake's is its facing. With side on y and facing
    // on x, the scatter test can read each random offset from its own coordinate.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // Draws are taken from the front of the queue. Once it is empty the answer is 0.5, which gives
    // no scatter when the scale is twice the shift: 0.5 x 8 - 4 = 0.
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      const float f = draws.empty() ? 0.5f : draws.front();
      if (!draws.empty()) draws.erase(draws.begin());
      return f;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      EXPECT_EQ(size, 36u);
      return AllocFilled(size);
    });
    // Keeps the two end points at +4 and +16, where the stretch test looks for them. Only the
    // first point is recorded in segmentPoints.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t,
                            int32_t, uint32_t)>(
        components::kSegmentEntryConstructAt,
        [this](uint32_t self, uint32_t a, uint32_t b, int32_t life, int32_t width, float pa, float pb, int32_t blue,
               int32_t green, int32_t red, int32_t bands, uint32_t target) {
          EXPECT_EQ(std::vector<int32_t>({life, width, blue, green, red, bands, int32_t(target)}),
                    std::vector<int32_t>({16, 130, 150, 120, 0, 15, 0}));
          EXPECT_EQ(pa, kPower65SegmentWidthA());
          EXPECT_EQ(pb, kPower65SegmentWidthB());
          memory::Ref<math::Vec3f>(self + 4) = memory::Ref<math::Vec3f>(a);
          memory::Ref<math::Vec3f>(self + 16) = memory::Ref<math::Vec3f>(b);
          segmentPoints.push_back(memory::Ref<math::Vec3f>(a));
          return self;
        });
    // Flag 1 asks for the memory to be freed as well as the segment destroyed.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(components::kSegmentEntryDeletingDestructorAt,
                                                 [this](uint32_t s, uint32_t flags) {
                                                   EXPECT_EQ(flags, 1u);
                                                   log.push_back("delete segment");
                                                   return s;
                                                 });
    // Reads the hand member at call time, so the tests can use the same point in their expected
    // values.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [this](uint32_t, int32_t node, uint32_t out) {
      EXPECT_EQ(node, 19);
      memory::Ref<math::Vec3f>(out) = hand;
    });
  }

  // Goes through the descriptor's start slot, as a real start would, so the registration of the
  // create routine is exercised too. The last two arguments are position and heading.
  uint32_t Create(int32_t level) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower65Vtable + 4 * kDescriptorStartSlot), descriptor, level, hero, heroAt, 9);
  }
  // The anchor {1, 2, 3} and heading 7 differ from the hero's own position and facing, so using
  // them by mistake would show up in the expected coordinates.
  void Tick(int32_t t) {
    PlantU32(kP65TestTick, uint32_t(t));
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 7);
  }
  // Valid only after Create, since instance is 0 before it; a further Create makes it refer to the
  // new instance.
  Power65Instance& P() { return memory::Ref<Power65Instance>(instance); }

  uint32_t descriptor = 0, heroAt = 0, instance = 0;
  bool fireReached = false, chargeReached = false;
  math::Vec3f hand = {12.0f, 22.0f, 6.0f};
  std::vector<std::string> log;
  std::vector<float> draws;
  std::vector<math::Vec3f> segmentPoints;
};

// Covers the smallest level and the full array of five. Each round builds a fresh instance, so the
// recorded points and log are cleared first.
TEST_F(Power65Test, OneGroundSegmentPerEffectiveLevel) {
  for (int32_t level : {1, 3, 5}) {
    SCOPED_TRACE(level);
    segmentPoints.clear();
    log.clear();
    Create(level);
    EXPECT_EQ(int32_t(segmentPoints.size()), level);
    // Segments fill the array from the front and the rest must be zero: level 3 uses entries 0 to
    // 2 and leaves 3 and 4 empty.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(P().segments[i] != 0, i < level);
    EXPECT_EQ(P().endTick, 750);
    EXPECT_EQ(P().fireMarker, 0xF1u);
    EXPECT_EQ(P().chargeMarker, 0xC1u);
    EXPECT_EQ(log, std::vector<std::string>{"start sound"});
  }
}

// With scale 8 and shift 4 the draws give u = -2 and v = 2, so the point lands at x = 12, y = 18.
// The first draw goes along the side, the second along the facing.
TEST_F(Power65Test, SegmentsScatterAroundTheOwnerAboveTheGround) {
  draws = {0.25f, 0.75f};
  Create(1);
  ASSERT_EQ(segmentPoints.size(), 1u);
  // P = position + (0, 0, height) + S u + F v with u, v = draw x scale - shift.
  const float u = 0.25f * kPower65ScatterScale() - kPower65ScatterShift();
  const float v = 0.75f * kPower65ScatterScale() - kPower65ScatterShift();
  EXPECT_FLOAT_EQ(segmentPoints[0].x, 10.0f + v);
  EXPECT_FLOAT_EQ(segmentPoints[0].y, 20.0f + u);
  EXPECT_FLOAT_EQ(segmentPoints[0].z, 4.0f + kPower65SegmentHeight());
}

TEST_F(Power65Test, SegmentsStretchToTheHandOnlyFromTheChargeMarker) {
  Create(2);
  std::vector<uint32_t> updated;
  std::vector<std::vector<float>> sparks;
  Fake<Thiscall, void(uint32_t)>(components::kSegmentEntryUpdateAt, [&](uint32_t s) { updated.push_back(s); });
  // The result convention matters: this routine returns its float in xmm0, unlike the instance's
  // own random method faked in SetUp.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [] { return 0.25f; });
  Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x4440u; });
  // Normalises in place and also copies to out, so callers may read either. A zero vector is left
  // as it is, which avoids dividing by zero.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    math::Vec3f& p = memory::Ref<math::Vec3f>(v);
    const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (l > 0) p = {p.x / l, p.y / l, p.z / l};
    memory::Ref<math::Vec3f>(out) = p;
    return out;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t,
                      uint32_t)>(0x2C04D, [&](uint32_t mgr, uint32_t a, uint32_t b, int32_t life, int32_t width,
                                              float, float, int32_t blue, int32_t green, int32_t red, uint32_t t) {
    EXPECT_EQ(mgr, 0x4440u);
    EXPECT_EQ(std::vector<int32_t>({life, width, blue, green, red, int32_t(t)}),
              std::vector<int32_t>({1, 60, 150, 120, 0, 0}));
    sparks.push_back({memory::Ref<math::Vec3f>(a).x, memory::Ref<math::Vec3f>(b).x});
  });
  // A copy, because the update overwrites the point at +16 and the expected value needs the
  // starting one.
  const math::Vec3f ground = memory::Ref<math::Vec3f>(P().segments[0] + 16);
  Tick(710);
  EXPECT_TRUE(updated.empty());
  EXPECT_EQ(memory::Ref<math::Vec3f>(P().segments[0] + 16).x, ground.x);
  // Stretching begins in the same update that sees the marker: progress goes from 0 to one step,
  // and with a step of 0.05 the end is 95% ground point and 5% hand.
  chargeReached = true;
  Tick(711);
  EXPECT_EQ(P().chargeMarker, 0u);
  EXPECT_EQ(updated, (std::vector<uint32_t>{P().segments[0], P().segments[1]}));
  const float t = kPower65ChargeStep();
  EXPECT_FLOAT_EQ(P().chargeProgress, t);
  EXPECT_FLOAT_EQ(memory::Ref<math::Vec3f>(P().segments[0] + 16).x, ground.x * (1 - t) + hand.x * t);
  // The spark: d = normalised (0.25 x scale - 1) on all three axes.
  ASSERT_EQ(sparks.size(), 1u);
  // With scale 2, e is -0.5 and d is about -0.577. A length of 0.4 then puts the spark's ends near
  // x = 11.77 and 12.23, either side of the hand.
  const float e = 0.25f * kPower65SparkScale() - 1.0f;
  const float d = e / std::fabs(e) / std::sqrt(3.0f);
  EXPECT_NEAR(sparks[0][0], hand.x + d * kPower65SparkLength(), 1e-5);
  EXPECT_NEAR(sparks[0][1], hand.x - d * kPower65SparkLength(), 1e-5);
}

TEST_F(Power65Test, FireDamagesEveryHitAndRemovesTheSegments) {
  Create(2);
  // Non-zero starting masks prove that the power adds its bits to the current ones: 0x4 becomes
  // 0x800304 and 0x1 becomes 0x2D.
  PlantU32(0x3189B0, 0x4);
  PlantU32(0x3189B4, 0x1);
  const uint32_t a = 0x5A00, b = 0x5B00;
  std::vector<std::string> calls;
  Fake<Cdecl, void(uint32_t)>(0x590FF, [&](uint32_t mask) {
    EXPECT_EQ(memory::Load32(mask), 0x800304u);
    EXPECT_EQ(memory::Load32(mask + 4), 0x2Du);
  });
  Fake<Cdecl, void()>(0x59128, [] {});
  uint32_t listHead = 0;
  // Builds the hit list by hand: a node's first word is the next node and the object sits at +12.
  // The ray must start at the hero's position, not at the hand.
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                   uint32_t)>(
      0xE5AB8, [&](float x, float y, float z, uint32_t heading, float r, float wedge, uint32_t lo, uint32_t hi,
                   uint32_t list, uint32_t, float, uint32_t) {
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({10.0f, 20.0f, 4.0f}));
        EXPECT_EQ(heading, 0x2000u);
        EXPECT_EQ(r, kPower65BoltRadius());
        EXPECT_EQ(wedge, kPower65BoltSector());
        EXPECT_EQ(lo, 0u);
        EXPECT_EQ(hi, 0x12u);
        listHead = list;
        const uint32_t n2 = Alloc(16), n1 = Alloc(16);
        memory::Store32(n1, n2);
        memory::Store32(n1 + 12, a);
        memory::Store32(n2 + 12, b);
        memory::Store32(list, n1);
      });
  Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t o) {
    EXPECT_EQ(o, instance);
    return 21.0f;
  });
  // The chance for level 2 is 0.5, so a draw of 0.25 passes and one of 0.75 fails.
  Fake<Thiscall, float(uint32_t, int32_t)>(0x93454, [this](uint32_t stats, int32_t level) {
    EXPECT_EQ(stats, descriptor + 780);
    EXPECT_EQ(level, 2);
    return 0.5f;
  });
  Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
      0x40A70, [&](float x, float, float, float size, uint32_t z, uint32_t ta, uint32_t tb, float v) {
        EXPECT_EQ(x, hand.x);
        EXPECT_EQ(size, kPower65BurstSize());
        EXPECT_EQ(std::vector<uint32_t>({z, ta, tb}), std::vector<uint32_t>({0, 0x44E830, 0x44E7D8}));
        EXPECT_EQ(v, 0.0f);
        calls.push_back("burst");
      });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t h, float lo, float hi, uint32_t flags, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t push) {
        EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
        EXPECT_EQ(h, hero);
        EXPECT_EQ(lo, 21.0f);
        EXPECT_EQ(hi, 21.0f);
        EXPECT_EQ(push, 0u);
        calls.push_back("damage " + std::to_string(t) + " " + std::to_string(flags));
      });
  Fake<Cdecl, bool(uint32_t, float, int32_t, uint32_t, int32_t, int32_t, int32_t)>(
      0x33278, [&](uint32_t o, float dmg, int32_t dur, uint32_t src, int32_t blue, int32_t green, int32_t red) {
        EXPECT_EQ(dmg, 0.0f);
        EXPECT_EQ(std::vector<int32_t>({dur, blue, green, red}), std::vector<int32_t>({30, 150, 120, 0}));
        EXPECT_EQ(src, hero);
        calls.push_back("linger " + std::to_string(o));
        return true;
      });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t head) {
    EXPECT_EQ(head, listHead);
    calls.push_back("release");
  });
  // The charge marker stays unreached, so this also shows that the bolt does not wait for it.
  fireReached = true;
  // Set after Create, which would otherwise use these draws up on scattering the segments.
  draws = {0.25f, 0.75f};  // a's chance passes, b's does not
  log.clear();
  Tick(720);
  // Objects and flags print in decimal: 23040 is 0x5A00, and 536872960 is 0x20000800. The passed
  // chance adds 0x800 to the flags, while the lingering component is attached either way.
  EXPECT_EQ(calls, (std::vector<std::string>{"burst", "damage 23040 536872960", "linger 23040",
                                             "damage 23296 536870912", "linger 23296", "release"}));
  EXPECT_EQ(log, (std::vector<std::string>{"bolt sound", "delete segment", "delete segment"}));
  EXPECT_EQ(P().fireMarker, 0u);
  EXPECT_EQ(P().segments[0], 0u);
  // 750 is the end tick, 700 + 50, so this update has to end the power.
  Tick(750);
  EXPECT_EQ(log.back(), "end " + std::to_string(instance));
}

TEST_F(Power65Test, DestructorDeletesTheSegmentsStillHeld) {
  Create(3);
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) {
    EXPECT_EQ(o, instance);
    log.push_back("base");
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) {
    EXPECT_EQ(block, instance);
    log.push_back("free");
  });
  // 68 is the offset of the segment array, so this empties entry 1. The destructor must skip it,
  // leaving two deletions out of three.
  memory::Store32(instance + 68 + 4, 0);  // one already gone
  log.clear();
  // Slot 0 is the deleting destructor. Flag 1 makes it free the block, which must come last, after
  // the segments and the base.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(memory::Load32(instance)), instance, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"delete segment", "delete segment", "base", "free"}));
}

}  // namespace
}  // namespace powers
