/*
 * Runs the power through its descriptor's and instance's vtables against faked engine routines, so
 * a test sees the calls it makes as well as the fields it leaves. The fixture builds a hero, a
 * component list and a text database, and its fakes check their arguments and record many of them
 * in vectors. A test sets the inputs, such as frames, hits and roll, calls Create, then Tick, and
 * compares the records. The fakes read those inputs at the moment they are called, so they can be
 * changed between ticks. Create has to succeed before Tick, which uses the instance address stored
 * by the allocation fake.
 */
#include "title/powers/power73.h"

#include <cmath>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP73TestTick = 0x2AFD58;
// This and the five constants after it are addresses under which callable routines are faked or,
// for the last, a position is named; the fakes reach the code under test by being placed in vtable
// slots.
constexpr uint32_t kP73TestPosition = 0x0F7000;
constexpr uint32_t kP73TestList = 0x0F7010;
constexpr uint32_t kP73TestRate = 0x0F7020;
constexpr uint32_t kP73TestFace = 0x0F7030;
constexpr uint32_t kP73TestHasEntry = 0x0F7040;
constexpr uint32_t kP73TestTargetPosition = 0x0F7050;
// An opaque clip handle: the fakes compare it and nothing in these tests reads memory through it.
constexpr uint32_t kP73TestClip = 0x7A5000;

// The vector is kept by value in pushed because the address in push points into the strike's own
// stack frame, which is gone by the time a test looks.
struct P73Damage {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t flags, push;
  math::Vec3f pushed;
};
// Filled by position from the trail fake, so the fields must stay in the order of that call's
// arguments.
struct P73Trail {
  uint32_t lifetime, a, b, length;
  float width;
  uint32_t red, green, blue, alpha;
  float s1, s2;
};

class Power73Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP73TestTick, 1000);
    descriptor = StartupDescriptor(kPower73Vtable, 73, 0xC63B3);

    // The table reaches slot 47, the highest one the power calls on its owner. Slots left at 0
    // have no routine behind them.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP73TestPosition, heroSlots[41] = kP73TestList, heroSlots[47] = kP73TestFace;
    memory::Store32(hero, Table(heroSlots));
    heroAt = Alloc(12);
    memory::Ref<math::Vec3f>(heroAt) = {10.0f, 20.0f, 4.0f};
    // The hero has its own vector; other objects keep their position at +16, which is where Target
    // writes it.
    Fake<Thiscall, uint32_t(uint32_t)>(kP73TestPosition, [this](uint32_t o) { return o == hero ? heroAt : o + 16; });
    components = Alloc(64);
    // Twelve empty slots put the rate routine at slot 12, the one P73SetRate calls.
    memory::Store32(components, Table({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kP73TestRate}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP73TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return components;
    });
    Fake<Thiscall, void(uint32_t, float)>(kP73TestRate, [this](uint32_t list, float f) {
      EXPECT_EQ(list, components);
      rates.push_back(f);
    });
    Fake<Thiscall, void(uint32_t, float, float, float, float)>(
        kP73TestFace, [this](uint32_t o, float zero, float x, float y, float z) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(zero, 0.0f);
          faced.push_back({x, y, z});
        });
    // The value stored here comes back as the pack argument of the sample fake, which shows that
    // the sound is looked up in this hero's record.
    const uint32_t record = Alloc(16);
    memory::Store32(record, 0x9ACC);
    memory::Store32(hero + 608, record);

    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 116u);
      // The assignment belongs to the second branch, so a failed allocation returns 0 and leaves
      // instance at its earlier value.
      return failAllocation ? 0u : instance = AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { log.push_back("free " + std::to_string(block)); });
    // Sets the base vtable and kind 3 on purpose: the checks for the power's own vtable and kind 4
    // pass only if Construct overwrites them afterwards.
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          EXPECT_EQ(start, 1);
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          p.kind = 3;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      log.push_back("base destruct");
    });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt,
                                   [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return 10.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      return roll;
    });
    // Takes a pointer to a fixture member, not its value, so a test can change a stat after SetUp.
    // It also checks that the stats are read at descriptor + 780 and for the level passed to
    // Create.
    auto stat = [this](uint32_t at, float* value) {
      Fake<Thiscall, float(uint32_t, int32_t)>(at, [this, value](uint32_t stats, int32_t level) {
        EXPECT_EQ(stats, descriptor + 780);
        EXPECT_EQ(level, this->level);
        return *value;
      });
    };
    stat(0x932C4, &rate);
    stat(0x9338C, &named06);
    stat(0x93454, &chance);
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, name);
          EXPECT_EQ(name, kPower73Animations + 32 * uint32_t(level));
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, kPower73Blend());
          EXPECT_EQ(flags, 0x806u);
          // The clip is delivered through the out pointer. The returned 77 is a different number,
          // so using the return value as the clip would fail the later checks.
          memory::Store32(out, kP73TestClip);
          return 77;
        });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t clip) {
      EXPECT_EQ(clip, kP73TestClip);
      // With the planted tick of 1000 this length gives an end tick of 1090 and a trail lifetime
      // of 90.
      return 90.0f;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [this](int32_t index) {
      EXPECT_EQ(index, 4);
      return heroName;
    });
    heroName = AllocString("hero14");
    db = Alloc(8);
    std::vector<uint32_t> dbSlots(15, 0);
    dbSlots[14] = kP73TestHasEntry;
    memory::Store32(db, Table(dbSlots));
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    // Keeps the string's address in the record's first word, which lets the entry fake below
    // follow each record back to its text. The texts are also listed in call order.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [this](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      memory::Store32(record + 4, 0);
      lookups.push_back(memory::ReadGuestCString(key, 32));
      return record;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kP73TestHasEntry, [this](uint32_t, uint32_t a, uint32_t b, uint32_t t) {
          EXPECT_EQ(memory::ReadGuestCString(memory::Load32(a), 32), "p73_hero14");
          EXPECT_EQ(memory::Load32(b), kPower73Animations + 32 * uint32_t(level));
          EXPECT_EQ(memory::Load32(t), kPower73KeyTable);
          return uint32_t(hasEntry);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [this](uint32_t key, uint32_t name, uint32_t table) {
      EXPECT_EQ(memory::ReadGuestCString(key, 32), "p73_hero14");
      EXPECT_EQ(name, kPower73Animations + 32 * uint32_t(level));
      EXPECT_EQ(table, kPower73KeyTable);
      return 0x7E47u;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x85915, [this](uint32_t out, uint32_t text) {
      EXPECT_EQ(text, 0x7E47u);
      // The power's buffer has room for eight 16-bit numbers, so a longer list in a test would
      // write beyond it.
      EXPECT_LE(frames.size(), 8u);
      for (size_t k = 0; k < frames.size(); ++k) memory::Store16(out + 2 * uint32_t(k), frames[k]);
      return uint8_t(frames.size());
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      EXPECT_EQ(clip, kP73TestClip);
      EXPECT_EQ(kind, 3);
      markerTimes.push_back(t);
      // Handles are distinct and never 0 here: the first call gives 0x20001, the second 0x30001,
      // the third 0x40001. Zero has to stay reserved for "no marker".
      return 0x10001u + uint32_t(markerTimes.size() << 16);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t clear) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, kP73TestClip);
          EXPECT_EQ(clear, 1u);
          tested.push_back(handle);
          // The sense is inverted: 0 tells the power that the marker has been reached.
          return reached ? 0u : 1u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t owner, uint32_t life, uint32_t a, uint32_t b,
                                                    uint32_t length, float width, uint32_t red, uint32_t green,
                                                    uint32_t blue, uint32_t alpha, float s1, float s2) {
      EXPECT_EQ(owner, hero);
      trails.push_back({life, a, b, length, width, red, green, blue, alpha, s1, s2});
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(load, 1u);
      return name + 0x100000;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          EXPECT_EQ(item, kPower73StartSound + 0x100000);
          // The hero stands at (10, 20, 4), whose sum is 34.
          EXPECT_EQ(x + y + z, 34.0f);
          EXPECT_EQ(volume, 1.0f);
          log.push_back("sound");
          return 1;
        });

    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t mask) {
      // Expects the planted bits 0x4001 and 0x100 together with those the power adds, so replacing
      // the mask in force instead of extending it would fail.
      EXPECT_EQ(memory::Load32(mask), 0x820200u | 0x4001);
      EXPECT_EQ(memory::Load32(mask + 4), 0x20u | 0x100);
      log.push_back("push");
    });
    Fake<Cdecl, void()>(0x59128, [this] { log.push_back("pop"); });
    // Compares with the address noted by the search fake, so the list released must be the one
    // that was filled.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t list) {
      EXPECT_EQ(list, hitList);
      log.push_back("release");
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius, float sector,
                                                uint32_t lo, uint32_t hi, uint32_t list, uint32_t filter, float,
                                                uint32_t) {
      EXPECT_EQ(x, 1.0f);
      EXPECT_EQ(y, 2.0f);
      EXPECT_EQ(z, 3.0f);
      EXPECT_EQ(heading, 0x1234u);
      EXPECT_EQ(radius, kPower73SearchRadius());
      EXPECT_EQ(sector, kPower73SearchSector());
      EXPECT_EQ(lo, 0u);
      EXPECT_EQ(hi, 0x12u);
      EXPECT_EQ(filter, 0u);
      hitList = list;
      // Starting from the list head lets the first node be linked like the others, and the hits
      // keep their order. The last node's link is not written, so the end of the walk relies on
      // Alloc returning zeroed memory.
      uint32_t previous = list;
      for (uint32_t o : hits) {
        const uint32_t node = Alloc(16);
        memory::Store32(node + 12, o);
        memory::Store32(previous, node);
        previous = node;
      }
    });
    // The two halves of the exclusion mask in force, low word first.
    PlantU32(0x3189B0, 0x4001);
    PlantU32(0x3189B4, 0x100);
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t target, uint32_t h, uint32_t key) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(key, descriptor + 260);
      procs.push_back(target);
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [this](uint32_t h, uint32_t key) {
      EXPECT_EQ(h, hero);
      EXPECT_EQ(key, descriptor + 260);
      return uint8_t(procChance ? 1 : 0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float mn, float mx, uint32_t flags, uint32_t a, uint32_t b,
                        uint32_t cc, uint32_t push) {
          EXPECT_EQ(a | b | cc, 0u);
          // A strike without a push passes 0, which must not be read as a vector.
          damages.push_back({target, attacker, mn, mx, flags, push,
                             push ? memory::Ref<math::Vec3f>(push) : math::Vec3f{0, 0, 0}});
        });
    // Does the real normalisation in place, so that the push can be compared with numbers worked
    // out by hand. A zero vector would divide by zero, so targets must not stand where the hero
    // stands.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t) {
      math::Vec3f& d = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / n, d.y / n, d.z / n};
      return v;
    });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t)>(0x2E1A2, [this](uint32_t o, int32_t node, int32_t mode,
                                                                            uint32_t target) {
      EXPECT_EQ(o, hero);
      // Stored as node, mode and target, the order in which the expected lists are written.
      bursts.push_back({node, mode, int32_t(target)});
    });
  }

  uint32_t Create(int32_t lvl) {
    // Set before the call because the stat, animation and database fakes compare their arguments
    // with it during construction.
    level = lvl;
    // Goes through the descriptor's start slot, so it also covers the binding of
    // Power73CreateInstance::Call to the vtable. It returns the new instance, or 0 when allocation
    // fails.
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower73Vtable + 4 * kDescriptorStartSlot), descriptor, lvl, hero, heroAt, 9);
  }
  void Tick(int32_t t) {
    PlantU32(kP73TestTick, uint32_t(t));
    // Dispatches through the instance's own vtable. The anchor (1, 2, 3) and heading 0x1234 are
    // the values the search fake expects; the planted tick does not influence what Update decides.
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 0x1234);
  }
  // A hit object with its position at +16 and its state mask.
  uint32_t Target(math::Vec3f at, uint64_t mask) {
    const uint32_t o = Alloc(32);
    // Slot 1 is the position routine, the one slot the power calls on a target.
    memory::Store32(o, Table({0, kP73TestPosition}));
    memory::Ref<math::Vec3f>(o + 16) = at;
    masks[o] = mask;
    return o;
  }
  Power73Instance& P() { return memory::Ref<Power73Instance>(instance); }

  uint32_t descriptor = 0, heroAt = 0, components = 0, db = 0, heroName = 0, instance = 0, hitList = 0;
  int32_t level = 0;
  // By default the roll of 0.75 is above the chance of 0.25, so flag 0x800 stays clear, and
  // named06 turns a minimum of 10 into a maximum of 15.
  float rate = 1.5f, named06 = 0.5f, chance = 0.25f, roll = 0.75f;
  // With reached true, each tick that still has a marker deals a strike; set it to false to hold
  // the sequence where it is.
  bool failAllocation = false, hasEntry = true, reached = true, procChance = false;
  std::vector<uint16_t> frames = {12, 24, 36};
  std::vector<uint32_t> hits, tested, procs;
  std::vector<std::string> log, lookups;
  std::vector<float> rates, markerTimes;
  std::vector<math::Vec3f> faced;
  std::vector<P73Trail> trails;
  std::vector<P73Damage> damages;
  std::vector<std::vector<int32_t>> bursts;
};

TEST_F(Power73Test, ConstructionStartsTheAnimationReadsTheStrikesAndAttachesTheTrails) {
  Create(3);
  ASSERT_NE(instance, 0u);
  EXPECT_EQ(P().base.vtable, Power73Instance::Vtable());
  EXPECT_EQ(P().base.kind, 4);
  EXPECT_EQ(P().animation, kP73TestClip);
  EXPECT_EQ(P().endTick, 1090);
  // The order is that of the three lookup records: table, animation name, then key.
  EXPECT_EQ(lookups, (std::vector<std::string>{"strike_frames", "p73_strike3", "p73_hero14"}));
  ASSERT_EQ(P().strikeCount, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(P().strikes[k].time, float(12 * (k + 1)) * kPower73FrameTime()) << k;
  // One marker after construction: later ones are added as each strike is dealt, not all at the
  // start.
  EXPECT_EQ(markerTimes, std::vector<float>{P().strikes[0].time});
  EXPECT_EQ(P().strikeMarker, 0x20001u);
  EXPECT_EQ(P().nextStrike, 0);
  EXPECT_EQ(rates, std::vector<float>{1.5f});
  // Level 3 is within 1 to 5, so the first two strikes have node 2 and the rest keep 0, including
  // those without a time.
  const uint16_t nodes[6] = {2, 2, 0, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(P().strikes[k].word & 0x1F, nodes[k]) << k;
  const uint32_t pairs[6][3] = {{4, 0, 2500}, {5, 1, 2500}, {4, 6, 2500}, {5, 7, 2500}, {6, 2, 1250}, {7, 3, 1250}};
  ASSERT_EQ(trails.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const P73Trail& t = trails[k];
    EXPECT_EQ(t.lifetime, 90u);
    EXPECT_EQ(t.a, pairs[k][0]);
    EXPECT_EQ(t.b, pairs[k][1]);
    EXPECT_EQ(t.length, pairs[k][2]);
    EXPECT_EQ(t.width, kPower73TrailWidth());
    EXPECT_EQ(std::vector<uint32_t>({t.red, t.green, t.blue, t.alpha}), std::vector<uint32_t>({5, 5, 5, 200}));
    EXPECT_EQ(t.s1, 1.0f);
    EXPECT_EQ(t.s2, 1.0f);
  }
  // No search runs and nothing is struck until the first update.
  EXPECT_EQ(log, std::vector<std::string>{"sound"});
}

TEST_F(Power73Test, TheRateIsCappedAndLevelsOutsideOneToFiveKeepNodeZero) {
  // Above the cap, so the cap itself must reach the component list; the default of 1.5 in the test
  // before passes unchanged.
  rate = 9.0f;
  Create(0);
  EXPECT_EQ(rates, std::vector<float>{kPower73RateCap()});
  for (int k = 0; k < 6; ++k) EXPECT_EQ(P().strikes[k].word & 0x1F, 0) << k;
  // The second creation must return 0 and log nothing. A constructor that ran anyway would at
  // least have logged the start sound.
  failAllocation = true;
  log.clear();
  EXPECT_EQ(Create(3), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(Power73Test, EightStrikeTimesKeepTheFirstSix) {
  // Fills the parser's buffer exactly, two more numbers than the power can keep.
  frames = {1, 2, 3, 4, 5, 6, 7, 8};
  Create(2);
  EXPECT_EQ(P().strikeCount, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(P().strikes[k].time, float(k + 1) * kPower73FrameTime()) << k;
  EXPECT_EQ(P().nextStrike, 0);  // the word after the table is not overwritten
}

TEST_F(Power73Test, NoEntryOrAKeyTooLongLeavesNoStrikes) {
  hasEntry = false;
  Create(2);
  EXPECT_EQ(P().strikeCount, 0);
  EXPECT_EQ(P().strikeMarker, 0u);
  EXPECT_TRUE(markerTimes.empty());
  hasEntry = true;
  // Cleared so that the empty check below proves the overlong key is refused before any lookup,
  // and not merely missing from the database.
  lookups.clear();
  memory::WriteGuestCString(heroName, "heroname_xyz", 32);  // "p73_" + 12 characters + terminator = 17
  Create(2);
  EXPECT_EQ(P().strikeCount, 0);
  EXPECT_TRUE(lookups.empty());
  EXPECT_TRUE(markerTimes.empty());
}

TEST_F(Power73Test, ThreeStrikesHitTheMarkedTargetAndOnlyTheLastPushes) {
  Create(3);
  // This mask has bit 35 set, just below the bit that is looked for, and the object comes first in
  // the hits. Choosing by order or by a neighbouring bit would therefore pick the wrong target.
  const uint32_t plain = Target({40.0f, 50.0f, 60.0f}, 0x0000000800000000ull);
  const uint32_t marked = Target({13.0f, 24.0f, 4.0f}, 0x0000001000000000ull);
  hits = {plain, marked};
  // One tick more than there are strikes. The fourth finds the marker at 0, so it tests and deals
  // nothing, but it still searches and turns the hero.
  for (int t = 1; t <= 4; ++t) Tick(1000 + t);
  EXPECT_EQ(markerTimes, (std::vector<float>{12.0f * kPower73FrameTime(), 24.0f * kPower73FrameTime(),
                                             36.0f * kPower73FrameTime()}));
  EXPECT_EQ(tested, (std::vector<uint32_t>{0x20001, 0x30001, 0x40001}));  // none after the last
  EXPECT_EQ(P().strikeMarker, 0u);
  EXPECT_EQ(procs, (std::vector<uint32_t>{marked, marked, marked}));
  ASSERT_EQ(damages.size(), 3u);
  const uint32_t flags[3] = {0x04000001, 0x04000001, 0x20000001};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(damages[k].target, marked);
    EXPECT_EQ(damages[k].attacker, hero);
    EXPECT_EQ(damages[k].minimum, 10.0f);
    EXPECT_EQ(damages[k].maximum, 15.0f);
    EXPECT_EQ(damages[k].flags, flags[k]);
    // The final strike alone passes a push vector.
    EXPECT_EQ(damages[k].push != 0, k == 2);
  }
  // From the hero (10, 20, 4) to (13, 24, 4): the unit vector (0.6, 0.8, 0), raised by 1.
  EXPECT_FLOAT_EQ(damages[2].pushed.x, 0.6f * kPower73Push());
  EXPECT_FLOAT_EQ(damages[2].pushed.y, 0.8f * kPower73Push());
  EXPECT_FLOAT_EQ(damages[2].pushed.z, 1.0f * kPower73Push());
  const int32_t m = int32_t(marked);
  // The third strike keeps node 0 and is the one with mode 2.
  EXPECT_EQ(bursts, (std::vector<std::vector<int32_t>>{{2, 0, m}, {2, 0, m}, {0, 2, m}}));
  // Four turns for three strikes: facing does not depend on a marker.
  EXPECT_EQ(faced.size(), 4u);
  EXPECT_EQ(faced[0].x, 13.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"sound", "push", "pop", "release", "push", "pop", "release", "push", "pop",
                                           "release", "push", "pop", "release"}));
}

TEST_F(Power73Test, TheFirstHitIsTakenWithoutTheBitAndChancesAddTheirFlags) {
  Create(3);
  const uint32_t first = Target({13.0f, 24.0f, 4.0f}, 0), second = Target({1.0f, 1.0f, 1.0f}, 0);
  hits = {first, second};
  procChance = true;
  roll = 0.1f;  // below the stat's 0.25
  Tick(1001);
  ASSERT_EQ(damages.size(), 1u);
  EXPECT_EQ(damages[0].target, first);
  // The 0x100 comes from the chance fake and the 0x800 from the roll; both are added to the flags
  // of a strike that is not the last.
  EXPECT_EQ(damages[0].flags, 0x04000001u | 0x100 | 0x800);
  roll = 0.25f;  // equal: no
  procChance = false;
  Tick(1002);
  EXPECT_EQ(damages[1].flags, 0x04000001u);
}

TEST_F(Power73Test, WithoutAHitAStrikeIsUsedUpWithNothingDealt) {
  Create(3);
  Tick(1001);
  EXPECT_EQ(P().nextStrike, 1);
  // The second marker is set although the first strike hit nobody, so a miss does not stall the
  // sequence.
  EXPECT_EQ(P().strikeMarker, 0x30001u);
  EXPECT_TRUE(damages.empty());
  EXPECT_TRUE(bursts.empty());
  EXPECT_TRUE(faced.empty());
  EXPECT_TRUE(procs.empty());
  // With the marker not reached, another update must leave the count at 1.
  reached = false;
  Tick(1002);
  EXPECT_EQ(P().nextStrike, 1);
}

TEST_F(Power73Test, TheFinishedAnimationEndsThePowerAndDestructionRestoresTheRate) {
  Create(3);
  const uint32_t player = hero + 164;
  // Two tracks make index 1 the top one, which is why the clip is written 32 bytes further than
  // the first track.
  memory::Store8(player + 4, 2);
  memory::Store32(player + 8 + 32, kP73TestClip);
  // Has all the bits but 0x80 set, so a test of the whole byte for nonzero would end the power too
  // early.
  memory::Store8(player + 6, 0x7F);  // not finished
  log.clear();
  Tick(1001);
  // A search as the first entry shows that Update went past the end check; an ended power would
  // have logged "end" there.
  EXPECT_EQ(log.front(), "push");
  memory::Store8(player + 6, 0x80);
  memory::Store32(player + 8 + 32, kP73TestClip + 1);  // another animation on top
  log.clear();
  Tick(1002);
  EXPECT_EQ(log.front(), "push");
  memory::Store32(player + 8 + 32, kP73TestClip);
  log.clear();
  tested.clear();
  Tick(1003);
  // The end must be the sole entry: no search, no release and no marker test may follow it.
  EXPECT_EQ(log, std::vector<std::string>{"end " + std::to_string(instance)});
  EXPECT_TRUE(tested.empty());
  rates.clear();
  log.clear();
  // Calls slot 0 with bit 0 set, so the block is freed too. The result is compared as a number and
  // not read through.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(P().base.vtable), instance, 1)), instance);
  EXPECT_EQ(rates, std::vector<float>{1.0f});
  // The base destructor has to run while the block still exists, hence before the free.
  EXPECT_EQ(log, (std::vector<std::string>{"base destruct", "free " + std::to_string(instance)}));
}

}  // namespace
}  // namespace powers
