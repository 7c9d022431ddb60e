/*
 * Drives Power 66 through its guest tables with fake engine routines and checks the arguments and
 * order of the calls it makes. SetUp plants the tick, builds a hero with its own method table and
 * sound pack, and installs the fakes that construction needs. Tests then create an instance
 * through the descriptor's start slot and step it through the instance's update slot, so the table
 * wiring is exercised as well. The fakes append to string logs, and comparing a whole log pins
 * both which calls happened and their sequence. The impact test adds its own fakes for the marker,
 * query, damage and effect calls.
 */
#include "title/powers/power66.h"

#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Guest address of the tick counter. SetUp plants 500 there, and the end tick test moves it to
// step around the deadline.
constexpr uint32_t kP66TestTick = 0x2AFD58;
// These three are guest code addresses with no real routine behind them here. They only have to be
// distinct, so that each can carry a fake and be placed in an object's table.
constexpr uint32_t kP66TestPosition = 0x0F6000;
constexpr uint32_t kP66TestHeight = 0x0F6010;
constexpr uint32_t kP66TestObjectPosition = 0x0F6020;

class Power66Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP66TestTick, 500);
    PlantF32(0x1B47FC, -1.0f);
    descriptor = StartupDescriptor(kPower66Vtable, 66, 0xC2B6D);

    std::vector<uint32_t> heroSlots(48, 0);
    // The hero's position is read through slot 1 and its height through slot 7. The other slots
    // stay 0, so a call through any of them has no fake to land on.
    heroSlots[1] = kP66TestPosition, heroSlots[7] = kP66TestHeight;
    memory::Store32(hero, Table(heroSlots));
    heroAt = Alloc(12);
    // The feet are at z 4 and the faked height is 2. With a height factor of 1.5 the damage limit
    // is 4 + 2 * 1.5 = 7.
    memory::Ref<math::Vec3f>(heroAt) = {10.0f, 20.0f, 4.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP66TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return heroAt;
    });
    Fake<Thiscall, float(uint32_t)>(kP66TestHeight, [](uint32_t) { return 2.0f; });
    // Objects from Object() keep their position inline at +16, so the fake can answer for each of
    // them without a lookup.
    Fake<Thiscall, uint32_t(uint32_t)>(kP66TestObjectPosition, [](uint32_t o) { return o + 16; });
    // The sound pack is reached in two steps: the word at hero + 608 points to a record whose
    // first word is the pack. The sound fake below checks that exactly this pack arrives.
    pack = Alloc(16);
    const uint32_t record = Alloc(16);
    memory::Store32(record, pack);
    memory::Store32(hero + 608, record);

    // 60 is sizeof(Power66Instance), so a change to the structure's size must be matched here.
    // Setting allocFails makes the same fake answer 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 60u);
      return allocFails ? 0u : AllocFilled(size);
    });
    // Does by hand what later steps depend on: it fills the base fields and seeds the instance's
    // random state with a known value. It also stores the base table, so the construction test can
    // see that the derived constructor replaces it.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [this](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          log.push_back("base " + std::to_string(level) + " " + std::to_string(start));
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(d, descriptor);
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          p.random = 0x13572468;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [this](uint32_t self) { ends.push_back(self); });
    // Hands back clip 0x7000 through the out pointer and a length of 40 ticks. Started at tick
    // 500, the instance must therefore end at 540.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, kPower66Animation);
          EXPECT_EQ(name, kPower66Animation);
          EXPECT_EQ(mode, 0);
          EXPECT_EQ(blend, kPower66Blend());
          EXPECT_EQ(flags, 0x802u);
          memory::Store32(out, 0x7000);
          log.push_back("animation");
          return 40;
        });
    // The clip must be the one the animation call has just written, which forces the animation to
    // be started before its marker is added. The returned 0x51 is the handle the instance has to
    // keep.
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(clip, 0x7000u);
      EXPECT_EQ(time, kPower66ImpactTime());
      EXPECT_EQ(kind, 3);
      return 0x51u;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, float, uint32_t, uint8_t, float, uint8_t)>(
        kAttachPositionalSoundComponentAt, [this](uint32_t o, uint32_t p, uint32_t name, float start, uint32_t at,
                                            uint8_t a, float duration, uint8_t b) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(p, pack);
          EXPECT_EQ(name, kPower66Sound);
          EXPECT_EQ(start, kPower66SoundStart());
          EXPECT_EQ(at, 0u);
          EXPECT_EQ(a, 0);
          EXPECT_EQ(duration, 0.0f);
          EXPECT_EQ(b, 1);
          log.push_back("sound");
          return true;
        });
  }

  // Looks the start routine up in the descriptor's table instead of calling Power66CreateInstance
  // directly, so a missing or misplaced table entry fails here.
  uint32_t Create(int32_t level) {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower66Vtable + 4 * kDescriptorStartSlot), descriptor, level, hero, heroAt, 0x1234);
  }
  // The anchor and heading are arbitrary values that appear in none of the impact test's
  // expectations; the blast has to be placed by the model node.
  void Update(uint32_t self) {
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(self) + 4 * kInstanceUpdateSlot), self, math::Vec3f{1, 2, 3}, 7);
  }
  // An object of the query at a height.
  uint32_t Object(float z) {
    // The table holds only slots 0 and 1, and slot 1 is the position. Only z varies between
    // objects, since the height limit is what the impact test tells them apart by.
    const uint32_t o = Alloc(32);
    memory::Store32(o, Table({0, kP66TestObjectPosition}));
    memory::Ref<math::Vec3f>(o + 16) = {1.0f, 2.0f, z};
    return o;
  }

  uint32_t descriptor = 0, heroAt = 0, pack = 0;
  bool allocFails = false;
  std::vector<std::string> log;
  std::vector<uint32_t> ends;
};

// With no memory the start routine answers 0, and the empty log shows that the base constructor,
// the animation and the sound were all left alone.
TEST_F(Power66Test, FailedAllocationStartsNothing) {
  allocFails = true;
  EXPECT_EQ(Create(2), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(Power66Test, ConstructionPlaysTheBlastMarksTheImpactAndAttachesTheSound) {
  const uint32_t p = Create(2);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"base 2 1", "animation", "sound"}));
  const Power66Instance& i = memory::Ref<Power66Instance>(p);
  EXPECT_NE(i.base.vtable, kPowerInstanceVtable);
  EXPECT_EQ(i.endTick, 540);
  EXPECT_EQ(i.impactMarker, 0x51u);
  EXPECT_EQ(i.animation, 0x7000u);
  // Slot 1 of the derived table must still lead to the inherited End, which the fake records.
  Call<Thiscall, void(uint32_t)>(memory::Load32(i.base.vtable + 4), p);  // the base's End
  EXPECT_EQ(ends, std::vector<uint32_t>{p});
}

// The base destructor runs on both calls, while the block is released only when bit 0 of the flags
// is set, and after the base. The address is returned in both cases. Calling twice on one instance
// works because both routines are fakes that leave the memory intact.
TEST_F(Power66Test, DeletingDestructorRunsTheBaseAndFreesOnBit0) {
  const uint32_t p = Create(1);
  std::vector<std::string> calls;
  Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t self) {
    EXPECT_EQ(self, p);
    calls.push_back("base");
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t block) {
    EXPECT_EQ(block, p);
    calls.push_back("free");
  });
  const uint32_t slot0 = memory::Load32(memory::Load32(p));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(slot0, p, 0)), p);
  EXPECT_EQ(calls, std::vector<std::string>{"base"});
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(slot0, p, 1)), p);
  EXPECT_EQ(calls, (std::vector<std::string>{"base", "base", "free"}));
}

TEST_F(Power66Test, EndsExactlyAtTheEndTick) {
  const uint32_t p = Create(1);
  // Clears the marker so that Update skips the impact and only the deadline is under test.
  memory::Ref<Power66Instance>(p).impactMarker = 0;
  // 541 is tried before 540 to show that the comparison is equality and not "at or past": a tick
  // beyond the end does nothing, and only 540 ends the power.
  for (int32_t tick : {539, 541, 540}) {
    PlantU32(kP66TestTick, uint32_t(tick));
    Update(p);
  }
  EXPECT_EQ(ends, std::vector<uint32_t>{p});
}

TEST_F(Power66Test, ImpactBlastsRumblesAndDamagesWhatIsBelowTheHeightLimit) {
  const uint32_t p = Create(3);
  PlantU32(0x2AFA28, 0x2468ACE0);
  PowerLevelOverride = 0;
  // The three heights bracket the limit: 6.9 is under it, 9.5 is over it and the third lies
  // exactly on it. Only the low object may be hit, so an object level with the limit is spared.
  // Keep low and high on their sides of the limit if the factor changes.
  const uint32_t low = Object(6.9f), high = Object(9.5f), edge = Object(4.0f + 2.0f * kPower66HeightFactor());
  // Bits already present in the exclude mask. The push fake expects them merged with the power's
  // own bits, 0x1 | 0x800300 giving 0x800301, so the power must add to the mask and not replace
  // it.
  PlantU32(0x3189B0, 0x1);
  PlantU32(0x3189B4, 0x40000000);
  uint32_t markerAnswer = 1;
  std::vector<std::string> calls;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x15473, [&](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
        EXPECT_EQ(player, hero + 164);
        EXPECT_EQ(clip, 0x7000u);
        EXPECT_EQ(handle, 0x51u);
        EXPECT_EQ(consume, 1u);
        return markerAnswer;
      });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [&](uint32_t o, int32_t node, uint32_t out) {
    EXPECT_EQ(o, hero);
    EXPECT_EQ(node, 19);
    memory::Ref<math::Vec3f>(out) = {30.0f, 40.0f, 5.0f};
  });
  Fake<Thiscall, float(uint32_t, int32_t)>(0x69B92, [&](uint32_t stats, int32_t level) {
    EXPECT_EQ(stats, descriptor + 780);
    EXPECT_EQ(level, 3);
    return 12.0f;
  });
  Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [&](uint32_t self) {
    EXPECT_EQ(self, p);
    return 33.0f;
  });
  Fake<Cdecl, void(float, float, float, uint32_t, float, uint32_t, uint32_t, uint32_t)>(
      0x3C4EE, [&](float x, float y, float z, uint32_t angle, float radius, uint32_t k, uint32_t a, uint32_t b) {
        // One step of the linear congruential generator for the global seed and one for the
        // instance's. Both states must already be stored when the circle is made. Here the upper
        // halves are 44160 and 32389, so the angle is 32389 and the count 44160 % 3 + 4 = 4; the
        // count can range from 4 to 6.
        const uint32_t g = 0x2468ACE0u * 1664525u + 1013904223u;
        const uint32_t r = 0x13572468u * 1664525u + 1013904223u;
        EXPECT_EQ(memory::Load32(0x2AFA28), g);
        EXPECT_EQ(memory::Ref<PowerInstance>(p).random, r);
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({30.0f, 40.0f, 5.0f}));
        EXPECT_EQ(angle, r >> 16);
        EXPECT_EQ(k, (g >> 16) % 3 + 4);
        // The circle grows with the level: at level 3, with 0.5 a level and a base of 1.5, the
        // radius is 3.0.
        EXPECT_FLOAT_EQ(radius, 3 * kPower66CirclePerLevel() + kPower66CircleBase());
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(b, 0u);
        calls.push_back("circle");
      });
  // The stat of 12 times the factor. The same radius has to reach both the blast component, with
  // the blast size added, and the query, without it.
  const float radius = 12.0f * kPower66RadiusFactor();
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t)>(
      0x33E11, [&](uint32_t o, uint32_t at, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, uint32_t e, uint8_t f) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(memory::Ref<math::Vec3f>(at).x, 30.0f);
        EXPECT_EQ(std::bit_cast<float>(a), kPower66BlastSize() + radius);
        EXPECT_EQ(std::bit_cast<float>(b), kPower66BlastSecond());
        EXPECT_EQ(std::vector<uint32_t>({cc, d, e, f}), std::vector<uint32_t>({500, 0, 0x44E780, 0}));
        calls.push_back("blast");
        return uint8_t(1);
      });
  Fake<Cdecl, void(float, uint8_t)>(0x453C2, [&](float strength, uint8_t flag) {
    EXPECT_FLOAT_EQ(strength, 3 * kPower66RumblePerLevel() + kPower66RumbleBase());
    EXPECT_EQ(flag, 0);
    calls.push_back("rumble");
  });
  Fake<Cdecl, void(uint32_t)>(0x590FF, [&](uint32_t mask) {
    EXPECT_EQ(memory::Load32(mask), 0x800301u);
    EXPECT_EQ(memory::Load32(mask + 4), 0x4000002Cu);
    calls.push_back("push");
  });
  Fake<Cdecl, void()>(0x59128, [&] { calls.push_back("pop"); });
  uint32_t listHead = 0;
  Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                   uint32_t, uint32_t, uint32_t)>(
      0xE3573, [&](float x, float y, float z, uint32_t heading, float r, float wedge, uint32_t lo, uint32_t hi,
                   uint32_t list, uint32_t filter, float corridor, uint32_t sorted, uint32_t front, uint32_t keep) {
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({30.0f, 40.0f, 5.0f}));
        EXPECT_EQ(heading, 0u);
        EXPECT_EQ(r, radius);
        EXPECT_EQ(wedge, -1.0f);
        EXPECT_EQ(std::vector<uint32_t>({lo, hi, filter, sorted, front, keep}),
                  std::vector<uint32_t>({0, 0x12, 0, 0, 0, 0}));
        EXPECT_EQ(corridor, 0.0f);
        listHead = list;
        uint32_t next = 0;
        // Each node is put in front of the previous one, so the finished list runs low, high,
        // edge. A node holds its successor at +0 and its object at +12.
        for (uint32_t o : {edge, high, low}) {
          const uint32_t node = Alloc(16);
          memory::Store32(node, next);
          memory::Store32(node + 12, o);
          next = node;
        }
        memory::Store32(list, next);
        calls.push_back("query");
      });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t head) {
    EXPECT_EQ(head, listHead);
    calls.push_back("release");
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [&](uint32_t t, uint32_t h, uint32_t key) {
    EXPECT_EQ(h, hero);
    EXPECT_EQ(key, descriptor + 260);
    calls.push_back("proc " + std::to_string(t));
  });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t h, float lo, float hi, uint32_t kind, uint32_t a, uint32_t b, uint32_t cc,
                   uint32_t d) {
        EXPECT_EQ(h, hero);
        // Both ends of the damage range get the same scaled value, so the hit has no spread.
        EXPECT_EQ(lo, 33.0f);
        EXPECT_EQ(hi, 33.0f);
        EXPECT_EQ(kind, 0x08000000u);
        EXPECT_EQ(a | b | cc | d, 0u);
        calls.push_back("damage " + std::to_string(t));
      });

  // A nonzero answer from the marker test means the marker has not been reached, and 0 means it
  // has. The first update must therefore make none of the logged calls.
  Update(p);  // the marker not reached yet
  EXPECT_TRUE(calls.empty());
  markerAnswer = 0;
  Update(p);
  // The mask is popped straight after the query, before any damage is dealt, and the list is
  // released only once its objects have been handled. The proc comes before the damage on the same
  // target.
  EXPECT_EQ(calls, (std::vector<std::string>{"circle", "blast", "rumble", "push", "query", "pop",
                                             "proc " + std::to_string(low), "damage " + std::to_string(low),
                                             "release"}));
  // The instance keeps its marker handle after the impact. It does not end either, because the
  // tick is still 500 and the end tick is 540.
  EXPECT_EQ(memory::Ref<Power66Instance>(p).impactMarker, 0x51u);
  EXPECT_TRUE(ends.empty());
}

}  // namespace
}  // namespace powers
