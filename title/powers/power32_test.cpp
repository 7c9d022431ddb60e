/*
 * Runs the held combo through its registered entry points, with the engine routines around it
 * replaced by fakes that check their arguments and append a line to a shared log. A test creates
 * an instance, moves the tick by hand and compares the log, so both the calls and their order are
 * pinned. The fakes are steered by a few fixture fields: which marker counts as reached, whether
 * the button is released, what the ray hits and which object loses value. The strike counter is
 * global and outlives an instance, so the set-up resets it to keep the tests independent.
 */
#include "title/powers/power32.h"

#include <string>
#include <vector>

#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using namespace testing_powers;

// Placeholder routine addresses. The set-up registers a fake at each and puts the address into an
// object table, so a slot call made by the power lands in the fake.
constexpr uint32_t kP32TestPosition = 0x0FC000;
constexpr uint32_t kP32TestHeading = 0x0FC010;
constexpr uint32_t kP32TestRadius = 0x0FC020;
constexpr uint32_t kP32TestPair = 0x0FC030;
constexpr uint32_t kP32TestValue = 0x0FC040;
constexpr uint32_t kP32TestEnd = 0x0FC050;
constexpr uint32_t kP32TestList = 0x0FC060;
constexpr uint32_t kP32TestFind = 0x0FC070;
// Key of the stat that raises the upper damage bound: planted as 0.5, it turns 10 into 15.
constexpr uint32_t kP32Named06 = 0x1BD4D0;

class Power32Test : public PowersTest {
 protected:
  // The order matters: the base set-up comes first, and the descriptor is constructed before its
  // stat name is written, so the constructor cannot overwrite that name.
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BF360, "combo");
    PlantString(0x1BF4A0, "Combo");
    PlantString(0x1BF4B0, "the combo");
    PlantU32(0x1BF47C + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // Entry 1 of the instance's table leads to the fake that records the tick in ends, which is
    // how the tests see a power end.
    PlantU32(0x1BF460 + 4 * 1, kP32TestEnd);
    // Default times run from 1 to 6 and alternate ones from 11 to 16, so a logged time shows its
    // table and index. The first default entry doubles as the animation rate, which is why the
    // animation fake expects 1.0.
    for (uint32_t k = 0; k < 6; ++k) {
      PlantF32(0x1BF3F8 + 4 * k, 1.0f + float(k));
      PlantF32(0x1BF418 + 4 * k, 11.0f + float(k));
    }
    PlantF32(0x1BF414, 0.75f);  // the variant's opening mark (the table's k = 7)
    // This overwrites entry 1 of the alternate table, planted as 12 just above. The cycle test
    // therefore compares against memory and not against fixed numbers.
    PlantF32(0x1BF41C, 0.5f);
    PlantF32(0x1BF430, 0.25f);
    PlantU32(0x1E436C, 0x7731);
    PlantU32(0x1E4370, 0x7732);
    // Multiplied by the radius of 4 from slot 5, this gives the 8.0 that the ray fake expects.
    PlantF32(0x1B4B34, 2.0f);
    PlantF32(0x1B478C, 3.0f);
    for (uint32_t at : {0x1B49C0u, 0x1B4A24u, 0x1B4990u}) PlantF32(at, 0.5f);
    PlantU32(0x2AFD58, 1000);

    descriptor = kPower32Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower32ConstructAt, descriptor);
    // The same name is given to SetStat below, which ties the planted stats to this descriptor.
    memory::CopyToGuest(descriptor + 784, "p32", 4);
    SetStat("p32", kEnergyCostStat, 2, 6.0f);
    SetStat("p32", kNamed16Stat, 2, 10.0f);
    SetStat("p32", kP32Named06, 2, 0.5f);
    Slot().level = 1;
    // Without this the first combo marker would depend on how many strikes earlier tests had made.
    Power32StrikeCounter = 0;

    // Slots left at zero have no routine behind them, so the power may call only the five filled
    // in here.
    std::vector<uint32_t> slots(48, 0);
    slots[1] = kP32TestPosition, slots[3] = kP32TestHeading, slots[5] = kP32TestRadius, slots[40] = kP32TestPair, slots[41] = kP32TestList;
    objectTable = Table(slots);
    memory::Store32(hero, objectTable);
    Fake<Thiscall, uint32_t(uint32_t)>(kP32TestPosition, [](uint32_t o) { return o + 200; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP32TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x1234u;
    });
    // The strike ray's length comes from the hero's slot 5.
    Fake<Thiscall, float(uint32_t)>(kP32TestRadius, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 4.0f;
    });
    // Slot 41 leads to a stand-alone list object whose entry 2 reports that nothing was found.
    const uint32_t list = Alloc(8);
    memory::Store32(list, Table({0, 0, kP32TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP32TestList, [list](uint32_t) { return list; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP32TestFind, [list](uint32_t l, uint32_t) {
      EXPECT_EQ(l, list);
      return 0u;
    });
    // The pair lies at object + 100 and the value at pair + 8, which is object + 108, the word
    // that Object fills and the damage fake lowers.
    Fake<Thiscall, uint32_t(uint32_t)>(kP32TestPair, [](uint32_t o) { return o + 100; });
    Fake<Thiscall, float(uint32_t)>(kP32TestValue, [](uint32_t p) { return memory::LoadF32(p + 8); });
    Fake<Thiscall, void(uint32_t)>(kP32TestEnd, [this](uint32_t o) {
      EXPECT_EQ(o, instance);
      ends.push_back(state::GameTick);
    });
    FakeActivation(instance);
    Fake<Thiscall, uint32_t(uint32_t)>(0x10476F, [](uint32_t s) { return memory::Load32(s + 28); });
    FakeOwnerRelease();
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + kHeroPowerUseState);
      return uint8_t(released ? 1 : 0);
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt, [this](uint32_t o, uint32_t alt, uint32_t, int32_t mode, float rate,
                                            uint32_t flags, uint32_t out) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(rate, 1.0f);
          // The handle is the alternate name's address plus one, so a marker line in the log shows
          // which animation it was placed on: 0x1BF37C gives 0x1BF37D.
          memory::Store32(out, alt + 1);
          log.push_back("animation " + std::to_string(alt) + " " + std::to_string(mode) + " " + std::to_string(flags));
          return 20;
        });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      // Fails if the power asks for a length before it has stored the new animation, or asks about
      // an older one.
      EXPECT_EQ(clip, memory::Load32(instance + 64)) << "the animation the power keeps";
      return 20.0f;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(kind, 3);
      log.push_back("mark " + std::to_string(clip) + " " + std::to_string(time));
      // Counting up before returning makes the first handle 1, since 0 means no marker to the
      // power.
      return ++markers;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t, uint32_t handle, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(consume, 1u);
          // A test makes a marker fire by copying its handle into reached. The field can stay set
          // afterwards, because a renewed marker has a different handle.
          return handle == reached ? 0u : 1u;
        });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1541D, [this](uint32_t, uint32_t h) { log.push_back("clear " + std::to_string(h)); });
    // The sample id passes through unchanged, so the log shows the planted 0x7731 or 0x7732.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      log.push_back("sound " + std::to_string(sound));
      // This handle has to come back in the hold and stop lines.
      return 55;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { log.push_back("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { log.push_back("stop " + std::to_string(h)); });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(0x33914, [this](uint32_t o, uint32_t life, uint32_t a, uint32_t b, uint32_t length,
                                                    float, uint32_t red, uint32_t, uint32_t blue, uint32_t alpha, float,
                                                    float) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(length, 1000u);
      EXPECT_EQ(red, 128u);
      EXPECT_EQ(blue, 50u);
      EXPECT_EQ(alpha, 8u);
      log.push_back("trail " + std::to_string(life) + " " + std::to_string(a) + "-" + std::to_string(b));
      return true;
    });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t mask) {
      EXPECT_EQ(memory::Load32(mask), 0x800200u);
      EXPECT_EQ(memory::Load32(mask + 4), 0x2Cu);
    });
    Fake<Cdecl, void()>(0x59128, [] {});
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float, float, float, uint32_t heading, float radius, float range,
                                                uint32_t, uint32_t, uint32_t out, uint32_t, float, uint32_t) {
      EXPECT_EQ(heading, 0x1234u);
      EXPECT_EQ(radius, 8.0f);
      EXPECT_EQ(range, 3.0f);
      uint32_t next = 0;
      // Building from the back keeps the order of hit: for a and b, the node of b is made first
      // with no successor, then the node of a pointing to it. An empty hit writes 0, an empty
      // list.
      for (auto it = hit.rbegin(); it != hit.rend(); ++it) {
        const uint32_t node = Alloc(16);
        memory::Store32(node, next);
        memory::Store32(node + 12, *it);
        next = node;
      }
      memory::Store32(out, next);
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [](uint32_t head) { memory::Store32(head, 0); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t target, uint32_t o, uint32_t name) {
      EXPECT_EQ(o, hero);
      // Offset 260 is where the descriptor keeps its key name.
      EXPECT_EQ(name, descriptor + 260);
      procs.push_back(target);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float low, float high, uint32_t kind, uint32_t,
                        uint32_t amountOut, uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(attacker, hero);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          log.push_back("damage " + std::to_string(low) + " " + std::to_string(high) + " " + std::to_string(kind));
          // One object at most loses value, from 50 to 49, so a test can tell a struck object from
          // a hurt one.
          if (target == hurt) memory::StoreF32(target + 108, memory::LoadF32(target + 108) - 1);
        });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t)>(0x2E1A2, [this](uint32_t o, int32_t a, int32_t b, int32_t c) {
      EXPECT_EQ(o, hero);
      log.push_back("burst " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    });
  }
  // The table needs at least ten entries because the power calls slot 9 of the pair; all ten lead
  // to the same fake.
  uint32_t Object() {
    const uint32_t o = Alloc(256);
    memory::Store32(o, objectTable);
    memory::Store32(o + 100, Table(std::vector<uint32_t>(10, kP32TestValue)));
    memory::StoreF32(o + 108, 50.0f);
    return o;
  }
  void Create() {
    // The instance address is stored during the allocation, because the constructor already
    // triggers fakes that read instance + 64. The size check pins the 68-byte layout.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 68u);
      return instance = AllocFilled(size);
    });
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower32CreateInstanceAt, descriptor, 2,
                                                                             hero, 0, 0);
  }
  // The four junk arguments would show up if Update began to use the position or facing it is
  // given.
  void Tick(int32_t t) {
    state::GameTick = t;
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower32InstanceUpdateAt, instance,
                                                                           0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC);
  }
  Power32Instance& P() { return memory::Ref<Power32Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, objectTable = 0, markers = 0, reached = 0, hurt = 0;
  bool released = false;
  std::vector<uint32_t> hit;
  std::vector<int32_t> ends;
  std::vector<uint32_t> procs;
  std::vector<std::string> log;
};

// Seven calls read entries 0 to 5 and then 0 again, which leaves the counter at 1. It is set back
// before the second variant because both share it.
TEST_F(Power32Test, NextStrikeTimeCyclesThroughSixAndWraps) {
  for (auto [variant, table] : {std::pair{uint8_t(1), 0x1BF418u}, {uint8_t(0), 0x1BF3F8u}}) {
    for (uint32_t k = 0; k < 7; ++k) {
      c.ecx = 0xABCDEF00u | variant;  // only the low byte is the flag
      const float t = Call<guest::Conv<guest::kResultXmm0, guest::Reg::Cl>, float(uint8_t)>(
          kPower32InstanceNextStrikeTimeAt, variant);
      EXPECT_EQ(t, memory::LoadF32(table + 4 * (k % 6))) << k;
    }
    EXPECT_EQ(Power32StrikeCounter, 1);
    Power32StrikeCounter = 0;
  }
}

TEST_F(Power32Test, OpeningHandsOverToTheComboOneTickEarly) {
  const PowerDescriptor& d = Descriptor(descriptor);
  const uint8_t flags[6] = {1, 1, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  Create();
  // The starting tick of 1000 plus the 20 frames of the fake animation.
  EXPECT_EQ(P().endTick, 1020);
  EXPECT_EQ(P().base.kind, 7);
  // 2050 is 0x802 and 2051 below is 0x803. A trail's life of 35 is the length 20 plus 15.
  EXPECT_EQ(log, (std::vector<std::string>{"animation " + std::to_string(0x1BF37C) + " 1 2050",
                                           "mark " + std::to_string(0x1BF37D) + " 0.500000", "trail 35 17-7",
                                           "trail 35 7-3", "sound " + std::to_string(0x7731)}));
  log.clear();
  // 1018 is still below endTick - 1, so nothing changes; 1019 is the first tick that hands over.
  Tick(1018);
  EXPECT_EQ(P().phase, 0);
  Tick(1019);
  EXPECT_EQ(P().phase, 1);
  EXPECT_EQ(P().endTick, 1039);
  EXPECT_EQ(log, (std::vector<std::string>{"animation " + std::to_string(0x1BF3A8) + " 1 2051", "trail 35 17-7",
                                           "trail 35 7-3", "mark " + std::to_string(0x1BF3A9) + " 1.000000",
                                           "sound " + std::to_string(0x7732), "hold 55"}));
}

TEST_F(Power32Test, ComboStrikesRenewTheMarkerAndBurstOnlyWhereDamageChangedTheValue) {
  Create();
  Tick(1019);
  const uint32_t a = Object(), b = Object();
  hit = {a, b};
  hurt = b;
  log.clear();
  // Makes the pending marker count as reached at the next tick.
  reached = P().marker;
  Tick(1020);
  // The new marker takes the second default time and is placed before the strike. Both objects
  // take damage, but only b loses value, so there is a single burst.
  EXPECT_EQ(log, (std::vector<std::string>{"mark " + std::to_string(0x1BF3A9) + " 2.000000",
                                           "damage 10.000000 15.000000 " + std::to_string(0x8000001),
                                           "damage 10.000000 15.000000 " + std::to_string(0x8000001), "burst 3 0 0"}));
  EXPECT_EQ(procs, (std::vector<uint32_t>{a, b}));
  // the trails are renewed one loop after the switch
  log.clear();
  // 1059 minus endTick 1039 is 20, one whole loop. The old handle no longer matches the pending
  // marker, so no strike joins the trails.
  Tick(1059);
  EXPECT_EQ(log, (std::vector<std::string>{"trail 35 17-7", "trail 35 7-3"}));
}

TEST_F(Power32Test, ReleaseFinishesWithTheStrongerStrikeAndEndsOneTickEarly) {
  Create();
  Tick(1019);
  const uint32_t marker = P().marker;
  released = true;
  log.clear();
  // 1025 is not a whole number of loops from 1039, so the combo's own trails do not appear in the
  // log. The finish runs 20 frames from here, to 1045.
  Tick(1025);
  EXPECT_EQ(P().phase, 2);
  EXPECT_EQ(P().endTick, 1045);
  EXPECT_EQ(log, (std::vector<std::string>{"clear " + std::to_string(marker),
                                           "animation " + std::to_string(0x1BF3D8) + " 0 2050", "trail 35 16-6",
                                           "trail 35 6-2", "mark " + std::to_string(0x1BF3D9) + " 0.250000"}));
  const uint32_t o = Object();
  hit = {o};
  hurt = o;
  reached = P().marker;
  log.clear();
  Tick(1030);
  // The sound stops before the damage, and the damage kind and burst numbers differ from the
  // combo's, while the two bounds stay the same.
  EXPECT_EQ(log, (std::vector<std::string>{"stop 55", "damage 10.000000 15.000000 " + std::to_string(0x20001),
                                           "burst 2 2 0"}));
  Tick(1043);
  EXPECT_TRUE(ends.empty());
  Tick(1044);
  EXPECT_EQ(ends, (std::vector<int32_t>{1044}));
  // the finishing strike stopped the held sound: the destructor does not stop it again
  log.clear();
  // Flag 0 runs the destructor without freeing the memory.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower32InstanceDeletingDestructorAt, instance, 0);
  EXPECT_TRUE(log.empty());
}

// No finishing strike has run here, so the destructor is what has to stop sound 55.
TEST_F(Power32Test, EndingDuringTheComboStopsTheHeldSound) {
  Create();
  Tick(1019);
  log.clear();
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower32InstanceDeletingDestructorAt, instance, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"stop 55"}));
}

// A phase without a handler must end the power at the next update, well before its endTick of
// 1020.
TEST_F(Power32Test, AnUnknownPhaseEnds) {
  Create();
  P().phase = 3;
  Tick(1001);
  EXPECT_EQ(ends, (std::vector<int32_t>{1001}));
}

}  // namespace
}  // namespace powers
