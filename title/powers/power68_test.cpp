/*
 * Runs the power against a planted tick, hand-built vtables and fake routines bound to fixed
 * addresses. Create and Tick enter through the descriptor's and the instance's own vtables, so the
 * slot bindings are exercised along with the logic. The fakes check their arguments on the spot
 * and record calls in log, damages, bursts, trails, faced and markerTimes, which the tests then
 * compare. Values such as level, roll, hits and frames are read when a fake is called, so a test
 * can change them between steps.
 */
#include "title/powers/power68.h"

#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Address of the game tick, which Construct adds to the animation length and Update compares with
// endTick.
constexpr uint32_t kP68TestTick = 0x2AFD58;
// This address and the four after it stand in vtable slots, where Fake gives each one a body.
constexpr uint32_t kP68TestPosition = 0x0F7100;
constexpr uint32_t kP68TestList = 0x0F7110;
constexpr uint32_t kP68TestRate = 0x0F7120;
constexpr uint32_t kP68TestFace = 0x0F7130;
constexpr uint32_t kP68TestHasEntry = 0x0F7140;
// An arbitrary clip handle: the play fake hands it out, and the marker fakes insist on getting it
// back.
constexpr uint32_t kP68TestClip = 0x7A6000;

// One recorded damage call; push holds its last argument.
struct P68Damage {
  uint32_t target;
  float minimum, maximum;
  uint32_t flags, push;
};

class Power68Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP68TestTick, 1000);
    descriptor = StartupDescriptor(kPower68Vtable, 68, 0xC520E);

    // Needs 48 entries because the highest slot used is 47. The three indices match the slot
    // constants in the power's source.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP68TestPosition, heroSlots[41] = kP68TestList, heroSlots[47] = kP68TestFace;
    memory::Store32(hero, Table(heroSlots));
    heroAt = Alloc(12);
    memory::Ref<math::Vec3f>(heroAt) = {10.0f, 20.0f, 4.0f};
    // The hero's position sits in a block of its own, while any other object keeps it at +16,
    // where Target writes it.
    Fake<Thiscall, uint32_t(uint32_t)>(kP68TestPosition, [this](uint32_t o) { return o == hero ? heroAt : o + 16; });
    components = Alloc(64);
    // The rate setter is the thirteenth entry, index 12.
    memory::Store32(components, Table({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kP68TestRate}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP68TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return components;
    });
    Fake<Thiscall, void(uint32_t, float)>(kP68TestRate, [this](uint32_t, float f) {
      log.push_back("rate " + std::to_string(f));
    });
    Fake<Thiscall, void(uint32_t, float, float, float, float)>(
        kP68TestFace, [this](uint32_t, float zero, float x, float, float) {
          EXPECT_EQ(zero, 0.0f);
          faced.push_back(x);
        });
    // The pack lookup fake below expects the 0x9ACC stored in this record, which ties the start
    // sound to this hero's pack.
    const uint32_t record = Alloc(16);
    memory::Store32(record, 0x9ACC);
    memory::Store32(hero + 608, record);

    // The size check pins the instance layout at 116 bytes. A successful call also records the
    // address for later fakes to compare, while a failed one leaves the previous address in place.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 116u);
      return failAllocation ? 0u : instance = AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { log.push_back("free " + std::to_string(block)); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          EXPECT_EQ(start, 1);
          // Writes the base vtable and kind 3, so the tests can tell that Construct replaces them
          // with its own table and kind 7.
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
    // Only logs, so the instance stays usable after its end and can still be destructed by the
    // test.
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
    // Captures the address of the fixture field and not its value, so a later assignment to rate
    // is seen by the next stat call.
    auto stat = [this](uint32_t at, float* value) {
      Fake<Thiscall, float(uint32_t, int32_t)>(at, [this, value](uint32_t stats, int32_t level) {
        EXPECT_EQ(stats, descriptor + 780);
        EXPECT_EQ(level, this->level);
        return *value;
      });
    };
    // The three stats feed the playback rate, the damage spread and the chance of flag 0x800.
    stat(0x932C4, &rate);
    stat(0x9338C, &named06);
    stat(0x93454, &chance);
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0u);
          EXPECT_EQ(name, kPower68Animations + 32 * uint32_t(level));
          EXPECT_EQ(mode, 0);
          EXPECT_EQ(blend, kPower68Blend());
          EXPECT_EQ(flags, 0x802u);
          // Fills the animation field through the out pointer. The returned length of 77 puts the
          // end tick at 1077.
          memory::Store32(out, kP68TestClip);
          return 77;
        });
    Fake<Cdecl, uint32_t(int32_t)>(0x7CD9D, [this](int32_t index) {
      EXPECT_EQ(index, 4);
      return heroName;
    });
    heroName = AllocString("hero12");
    db = Alloc(8);
    // Fifteen entries, so that index 14 holds the entry check.
    std::vector<uint32_t> dbSlots(15, 0);
    dbSlots[14] = kP68TestHasEntry;
    memory::Store32(db, Table(dbSlots));
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t record, uint32_t key) {
      memory::Store32(record, key);
      memory::Store32(record + 4, 0);
      return record;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kP68TestHasEntry, [this](uint32_t, uint32_t a, uint32_t b, uint32_t t) {
          // The lookup key must be the prefix joined with the hero name: "p68_" and "hero12".
          EXPECT_EQ(memory::ReadGuestCString(memory::Load32(a), 32), "p68_hero12");
          EXPECT_EQ(memory::Load32(b), kPower68Animations + 32 * uint32_t(level));
          EXPECT_EQ(memory::Load32(t), kPower68KeyTable);
          // With hasEntry false the power finds no strikes, although the animation still plays.
          return uint32_t(hasEntry);
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [](uint32_t key, uint32_t, uint32_t table) {
      EXPECT_EQ(memory::ReadGuestCString(key, 32), "p68_hero12");
      EXPECT_EQ(table, kPower68KeyTable);
      // An opaque text handle, which the frame list fake below checks.
      return 0x7E48u;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x85915, [this](uint32_t out, uint32_t text) {
      EXPECT_EQ(text, 0x7E48u);
      // Writes the frames as 16-bit values and returns their count, which becomes strikeCount.
      for (size_t k = 0; k < frames.size(); ++k) memory::Store16(out + 2 * uint32_t(k), frames[k]);
      return uint8_t(frames.size());
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      EXPECT_EQ(clip, kP68TestClip);
      EXPECT_EQ(kind, 3);
      markerTimes.push_back(t);
      // The size is taken after the push, so the first marker is 0x10001 + 0x10000 = 0x20001. None
      // of the markers made here is 0, the value that means no strike is armed.
      return 0x10001u + uint32_t(markerTimes.size() << 16);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t, uint32_t clear) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, kP68TestClip);
          EXPECT_EQ(clear, 1u);
          // Update strikes on 0, so every Tick with an armed marker deals one strike.
          return 0u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t owner, uint32_t life, uint32_t a, uint32_t b,
                                                    uint32_t length, float width, uint32_t red, uint32_t green,
                                                    uint32_t blue, uint32_t alpha, float s1, float s2) {
      EXPECT_EQ(owner, hero);
      EXPECT_EQ(width, kPower68TrailWidth());
      EXPECT_EQ(s1, 1.0f);
      EXPECT_EQ(s2, kPower68TrailScale());
      trails.push_back({life, a, b, length, red, green, blue, alpha});
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(load, 1u);
      // The shifted result lets the sound fake tell a looked-up sample from a bare name.
      return name + 0x100000;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(item, kPower68StartSound + 0x100000);
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      log.push_back("sound");
      return 1;
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t mask) {
      // The 0x4001 and 0x100 come from the mask planted further down, so this proves that Update
      // adds its bits to the current mask and does not replace it.
      EXPECT_EQ(memory::Load32(mask), 0x820200u | 0x4001);
      EXPECT_EQ(memory::Load32(mask + 4), 0x20u | 0x100);
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t list) {
      // The list released must be the same one that the ray cast filled.
      EXPECT_EQ(list, hitList);
      log.push_back("release");
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float x, float, float, uint32_t heading, float radius, float sector,
                                                uint32_t lo, uint32_t hi, uint32_t list, uint32_t filter, float,
                                                uint32_t) {
      EXPECT_EQ(x, 1.0f);
      EXPECT_EQ(heading, 0x1234u);
      EXPECT_EQ(radius, kPower68SearchRadius());
      EXPECT_EQ(sector, kPower68SearchSector());
      EXPECT_EQ(lo, 0u);
      EXPECT_EQ(hi, 0x12u);
      EXPECT_EQ(filter, 0u);
      hitList = list;
      // Starts at the list head, whose first word links the first node. Each node is then hooked
      // onto the one before, which keeps the order of hits.
      uint32_t previous = list;
      for (uint32_t o : hits) {
        const uint32_t node = Alloc(16);
        memory::Store32(node + 12, o);
        memory::Store32(previous, node);
        previous = node;
      }
    });
    PlantU32(0x3189B0, 0x4001);
    PlantU32(0x3189B4, 0x100);
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t target, uint32_t h, uint32_t key) {
      EXPECT_EQ(h, hero);
      // The key is passed as an address inside the descriptor.
      EXPECT_EQ(key, descriptor + 260);
      log.push_back("proc " + std::to_string(target));
    });
    Fake<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x72727, [this](uint32_t at, float size, uint32_t a, uint32_t b, uint32_t flags) {
          EXPECT_EQ(at, heroAt);
          EXPECT_EQ(size, kPower68ImpactSize());
          EXPECT_EQ(a, hero);
          EXPECT_EQ(flags, 0u);
          log.push_back("impact " + std::to_string(b));
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float mn, float mx, uint32_t flags, uint32_t a, uint32_t b,
                        uint32_t cc, uint32_t push) {
          EXPECT_EQ(attacker, hero);
          // ORing the three arguments checks in one go that all of them are 0.
          EXPECT_EQ(a | b | cc, 0u);
          damages.push_back({target, mn, mx, flags, push});
        });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t)>(0x2E1A2, [this](uint32_t o, int32_t node, int32_t mode,
                                                                            uint32_t target) {
      EXPECT_EQ(o, hero);
      bursts.push_back({node, mode, int32_t(target)});
    });
  }

  // Stores the level before the call, because the animation and stat fakes compare against it
  // during construction.
  uint32_t Create(int32_t lvl) {
    level = lvl;
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower68Vtable + 4 * kDescriptorStartSlot), descriptor, lvl, hero, heroAt, 9);
  }
  // Plants the tick, then calls Update through the instance's vtable. The anchor and heading are
  // the values that the ray cast fake checks.
  void Tick(int32_t t) {
    PlantU32(kP68TestTick, uint32_t(t));
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 0x1234);
  }
  // Builds a 32-byte object with its position method in slot 1 and its position at +16, and files
  // its state mask under its address.
  uint32_t Target(math::Vec3f at, uint64_t mask) {
    const uint32_t o = Alloc(32);
    memory::Store32(o, Table({0, kP68TestPosition}));
    memory::Ref<math::Vec3f>(o + 16) = at;
    masks[o] = mask;
    return o;
  }
  Power68Instance& P() { return memory::Ref<Power68Instance>(instance); }

  uint32_t descriptor = 0, heroAt = 0, components = 0, db = 0, heroName = 0, instance = 0, hitList = 0;
  int32_t level = 0;
  // By default the roll of 0.75 is above the chance of 0.25, so strikes do not carry 0x800.
  float rate = 1.5f, named06 = 0.5f, chance = 0.25f, roll = 0.75f;
  bool failAllocation = false, hasEntry = true;
  std::vector<uint16_t> frames = {12, 24, 36, 48};
  std::vector<uint32_t> hits;
  std::vector<std::string> log;
  std::vector<float> markerTimes, faced;
  std::vector<std::vector<uint32_t>> trails;
  std::vector<P68Damage> damages;
  std::vector<std::vector<int32_t>> bursts;
};

// Covers construction with strikes, with a rate above the cap, without a strike entry and with a
// failed allocation.
TEST_F(Power68Test, ConstructionStartsTheComboReadsTheStrikesAndAttachesFourTrails) {
  Create(2);
  ASSERT_NE(instance, 0u);
  EXPECT_EQ(P().base.vtable, Power68Instance::Vtable());
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().animation, kP68TestClip);
  EXPECT_EQ(P().endTick, 1077);
  ASSERT_EQ(P().strikeCount, 4);
  // Frames 12, 24, 36 and 48 are scaled by the frame time.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(P().strikes[k].time, float(12 * (k + 1)) * kPower68FrameTime()) << k;
  // Only the first strike is armed at construction; the later ones follow as each strike is dealt.
  EXPECT_EQ(markerTimes, std::vector<float>{P().strikes[0].time});
  EXPECT_EQ(P().strikeMarker, 0x20001u);
  // Checks all six slots, although only four strikes were read.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(P().strikes[k].word & 0x1F, 3) << k;
  EXPECT_EQ(trails, (std::vector<std::vector<uint32_t>>{{77, 4, 6, 2500, 24, 8, 48, 200},
                                                        {77, 5, 7, 2500, 24, 8, 48, 200},
                                                        {77, 6, 2, 1250, 24, 8, 48, 200},
                                                        {77, 7, 3, 1250, 24, 8, 48, 200}}));
  EXPECT_EQ(log, (std::vector<std::string>{"sound", "rate " + std::to_string(1.5f)}));
  // A rate above the cap must come out as the cap itself.
  rate = 7.0f;
  log.clear();
  Create(2);
  EXPECT_EQ(log.back(), "rate " + std::to_string(kPower68RateCap()));
  hasEntry = false;
  markerTimes.clear();
  Create(2);
  EXPECT_EQ(P().strikeCount, 0);
  EXPECT_EQ(P().strikeMarker, 0u);
  EXPECT_TRUE(markerTimes.empty());
  failAllocation = true;
  log.clear();
  EXPECT_EQ(Create(2), 0u);
  // An empty log shows that neither the sound nor the rate change ran.
  EXPECT_TRUE(log.empty());
}

TEST_F(Power68Test, AtLevelThreeTheFourthStrikeBurstsAtNodeTwoAndOnlyTheLastIsFinal) {
  Create(3);
  // The marked target has bit 36 set, which is 0x10 in the high word. It comes second in the list,
  // so striking it proves that the state wins over the order.
  const uint32_t plain = Target({40.0f, 50.0f, 60.0f}, 0), marked = Target({13.0f, 24.0f, 4.0f}, 0x1000000000ull);
  hits = {plain, marked};
  roll = 0.5f;
  for (int t = 1; t <= 3; ++t) Tick(1000 + t);
  roll = 0.1f;  // below the stat: the last strike also carries 0x800
  Tick(1004);
  // A fifth update after four strikes: no more damage follows, but the hero still turns to the
  // target.
  Tick(1005);
  ASSERT_EQ(damages.size(), 4u);
  // The last value is 0x08000001 for the final strike plus 0x800 for the low roll.
  const uint32_t flags[4] = {0x04000001, 0x04000001, 0x04000001, 0x08000801};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(damages[k].target, marked);
    EXPECT_EQ(damages[k].minimum, 10.0f);
    // The minimum of 10 times 1.5, where the extra half comes from named06.
    EXPECT_EQ(damages[k].maximum, 15.0f);
    EXPECT_EQ(damages[k].flags, flags[k]);
    EXPECT_EQ(damages[k].push, 0u);
  }
  const int32_t m = int32_t(marked);
  // The fourth burst differs twice: node 2 because of level 3, and mode 2 because it is the last
  // strike.
  EXPECT_EQ(bursts, (std::vector<std::vector<int32_t>>{{3, 0, m}, {3, 0, m}, {3, 0, m}, {2, 2, m}}));
  EXPECT_EQ(faced, std::vector<float>(5, 13.0f));
  const std::string ms = std::to_string(marked);
  // Entries 0 and 1 are the sound and rate from construction, so the first update's calls start at
  // index 2.
  EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.begin() + 5),
            (std::vector<std::string>{"proc " + ms, "impact " + ms, "release"}));
}

TEST_F(Power68Test, WithoutAHitTheStrikeIsUsedUpAndThePowerEndsOnlyAtItsTick) {
  Create(2);
  log.clear();
  Tick(1001);
  // The strike counts as spent although nothing was hit.
  EXPECT_EQ(P().nextStrike, 1);
  EXPECT_TRUE(damages.empty());
  EXPECT_TRUE(bursts.empty());
  EXPECT_TRUE(faced.empty());
  Tick(1078);  // past the end tick: a skipped step never ends it
  EXPECT_EQ(log, (std::vector<std::string>{"release", "release"}));
  log.clear();
  // Goes back to the exact end tick. The end is logged before the list is released.
  Tick(1077);
  EXPECT_EQ(log, (std::vector<std::string>{"end " + std::to_string(instance), "release"}));
  log.clear();
  // Calls the destructor through slot 0 with bit 0 set, so the block is freed too.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(memory::Load32(P().base.vtable), instance, 1)), instance);
  // The rate must return to 1.0 before the base part goes, and the memory is freed last.
  EXPECT_EQ(log, (std::vector<std::string>{"rate " + std::to_string(1.0f), "base destruct",
                                           "free " + std::to_string(instance)}));
}

}  // namespace
}  // namespace powers
