/*
 * Drives the power 7 routines through their guest addresses against faked engine calls, and checks
 * the instance fields and the calls that come out. SetUp plants the image constants and stats,
 * builds the descriptor and gives the hero a position, heading, size, model and animation player.
 * Create makes an instance, Progress sets the animation's frame and Update runs one tick. The
 * fakes write into log, aims, emitted and sizes and take their answers from noMemory, drained and
 * released, so a test sets those flags first and clears a recorder before the step it judges.
 */
#include "title/powers/power07.h"

#include <cstring>
#include <string>
#include <vector>

#include "title/animation/animation.h"
#include "title/math/vector.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP7TestTick = 0x2AFD58;
constexpr uint32_t kP7TestPosition = 0x0F6200;
constexpr uint32_t kP7TestHeading = 0x0F6210;
constexpr uint32_t kP7TestSize = 0x0F6220;
constexpr uint32_t kP7TestModel = 0x0F6230;
constexpr uint32_t kP7TestRenderPart = 0x0F6240;
constexpr uint32_t kP7TestSelf = 0x0F6250;

// Logged and expected numbers both pass through here, so they are compared as text with six
// decimals: 0.2f reads 0.200000 on both sides, and a difference below the sixth decimal does not
// show.
std::string P7Num(double v) { return std::to_string(v); }

class Power07Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP7TestTick, 400);
    PlantString(0x1BE464, "p7");
    PlantString(0x1BE470, "Charge");
    PlantString(0x1BE484, "strike");
    // The vtable words hold routine addresses, so a virtual call lands on the registered routine
    // or on a fake placed at the same address. The strike test relies on this when it fakes
    // kInstanceEndAt to learn that the instance ended.
    PlantU32(0x1BE440 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BE494 + 4 * 0, kPower07InstanceDeletingDestructorAt);
    PlantU32(0x1BE494 + 4 * 1, kInstanceEndAt);
    // The tests tell these names apart by address, not by text. Animation 1 with alternate 3 is
    // the charge and animation 0 with alternate 2 the strike; of the sounds below, 0 is the start,
    // 1 the loop and 2 the strike.
    for (uint32_t i = 0; i < 4; ++i) PlantU32(0x1E3DD0 + 4 * i, 0x1E6000 + 0x10 * i);  // animation names
    for (uint32_t i = 0; i < 3; ++i) PlantU32(0x1E3DE0 + 4 * i, 0x1E6100 + 0x10 * i);  // sound names
    // Apart from 0.2 and 0.9 these values are exact in binary, which lets results built from them
    // be compared with EXPECT_EQ instead of a tolerance.
    PlantF32(0x1B49C0, 0.2f);
    PlantF32(0x1B479C, 0.5f);
    PlantF32(0x1BE4B0, 0.25f);
    PlantF32(0x1B83D4, 70.0f);
    PlantF32(0x1BE3A4, 0.125f);
    PlantF32(0x1B58D0, 2.0f);
    PlantF32(0x1BE4AC, 0.5f);
    PlantF32(0x1B49F4, 3.0f);
    PlantF32(0x1B4788, 4.0f);
    PlantF32(0x1B4FE0, 0.5f);
    PlantF32(0x1B4A68, 0.25f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4FD4, 6.0f);
    PlantF32(0x1BE4B4, 0.75f);
    PlantF32(0x1B4B34, 1.5f);
    PlantF32(0x1B49E8, 45.0f);
    PlantF32(0x1B4FE8, 2.5f);
    PlantF32(0x1B8494, 9.0f);
    PlantF32(0x1B83D0, 0.375f);
    PlantF32(0x1B49BC, 0.625f);
    PlantF32(0x1B49D0, 0.9f);

    descriptor = kPower07Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower07ConstructAt, descriptor);
    memory::CopyToGuest(descriptor + 784, "p7", 3);
    Slot().level = 2;
    SetStat("p7", kEnergyCostStat, 2, 6.0f);
    // A greatest charge of 8 reached in 2 seconds gives a step of 0.5 x 8 / 2 = 2, so the charge
    // runs 2, 4, 6, 8 over four updates. The stats are stored for level 2, the level Create
    // passes; testing another level needs stats of its own.
    SetStat("p7", 0x1BD4F8, 2, 8.0f);   // stat 08: the greatest charge
    SetStat("p7", 0x1BD4EC, 2, 2.0f);   // stat 07: seconds to charge fully
    SetStat("p7", 0x1BD4D0, 2, 0.5f);   // stat 06
    SetStat("p7", 0x1BD518, 2, 0.25f);  // stat 11: the chance of the heavy kind
    SetStat("p7", 0x1BD494, 2, 12.0f);  // stat 02
    memory::Ref<hero::HeroCharacter>(hero).flag987 = 0;

    std::vector<uint32_t> heroSlots(48, 0);
    // The index is the virtual slot asked of the hero. The remaining slots stay zero, so a routine
    // that starts to call another one needs it filled here and a fake behind it.
    heroSlots[1] = kP7TestPosition, heroSlots[3] = kP7TestHeading, heroSlots[5] = kP7TestSize,
    heroSlots[35] = kP7TestModel, heroSlots[38] = kP7TestRenderPart;
    memory::Store32(hero, Table(heroSlots));
    const uint32_t resources = Alloc(8);
    // The hero reaches its pack in two steps, hero + 608 to this block and the block's first word
    // to 0x6B00, the value the lookup fake insists on.
    memory::Store32(resources, 0x6B00);
    memory::Store32(hero + 608, resources);
    const uint32_t position = Alloc(12);
    memory::Ref<math::Vec3f>(position) = {10.0f, 20.0f, 30.0f};
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP7TestPosition, [this, position](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP7TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0x00004000u;
    });
    Fake<Thiscall, float(uint32_t)>(kP7TestSize, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 20.0f;
    });
    // The owner's animation: model -> entry 7 -> entry 10 gives the player; one track on a 100-frame clip.
    player = Alloc(8 + 32);
    // One track follows the 8-byte head of the player: its clip pointer is at player + 8 and its
    // current frame 24 bytes further, where Progress writes. The clip's length sits at clip + 4.
    memory::Store8(player + 4, 1);
    clip = Alloc(80);
    memory::Store32(clip + 4, 100);
    memory::Store32(player + 8, clip);
    const uint32_t obj = Alloc(4);
    // A single object plays every part of the chain: entries 1 and 7 answer the object itself and
    // entry 10 the player, so the hero's model slot and its render part slot can both lead here.
    memory::Store32(obj, Table({0, kP7TestSelf, 0, 0, 0, 0, 0, kP7TestSelf, 0, 0, kP7TestSelf + 4}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP7TestModel, [this, obj](uint32_t o) {
      EXPECT_EQ(o, hero);
      return obj;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP7TestSelf, [obj](uint32_t o) {
      EXPECT_EQ(o, obj);
      return obj;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP7TestSelf + 4, [this, obj](uint32_t o) {
      EXPECT_EQ(o, obj);
      return player;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP7TestRenderPart, [this, obj](uint32_t o) {
      EXPECT_EQ(o, hero);
      return obj;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t, float, float, float, int32_t heading, uint32_t pose, int32_t node, uint32_t out,
                        uint32_t, float) {
          EXPECT_EQ(heading, 0x4000);
          EXPECT_EQ(pose, hero + 164);
          EXPECT_EQ(node, 1);
          // The node's place differs from the hero's own (10, 20, 30), so the glow fake's check
          // for x = 11 proves that the glow is drawn at the node and not at the hero's position.
          memory::Ref<math::Vec3f>(out) = {11.0f, 21.0f, 41.0f};
        });

    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags, uint32_t out) {
          EXPECT_EQ(owner, hero);
          log.push_back("animation " + std::to_string(alt) + " " + std::to_string(name) + " " + std::to_string(mode) +
                        " " + P7Num(blend) + " " + std::to_string(flags));
          // The handle is the name's address plus 5, which lets a test read from the animation
          // field which name was played: 0x1E6010 + 5 means the charge, 0x1E6000 + 5 the strike.
          memory::Store32(out, name + 5);
          return 30;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t name, uint32_t) {
      EXPECT_EQ(pack, 0x6B00u);
      // A found item is its name plus 1, and the sound fake below returns the low 12 bits as the
      // handle. The start sound thus goes from 0x1E6100 to sample 0x1E6101 to handle 0x101, or 257
      // in the log.
      return name + 1;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t, float v) {
      log.push_back("sound " + std::to_string(s) + " " + P7Num(v));
      return int32_t(s & 0xFFF);
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { log.push_back("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { log.push_back("stop " + std::to_string(h)); });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, [this](uint32_t, float a, float b, float cc, uint32_t d, uint8_t turn, uint32_t e,
                                     uint32_t f, uint32_t g) {
          aims.push_back(P7Num(a) + " " + P7Num(b) + " " + P7Num(cc) + " " + std::to_string(d) + " " +
                         std::to_string(turn) + " " + std::to_string(int32_t(e)) + " " + std::to_string(int32_t(f)) +
                         " " + std::to_string(g));
          return 0u;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kInstanceRandomInUnitSphereAt, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.5f, 0.25f, 1.0f};
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t, uint32_t, float) { emitted.push_back(def); });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float, float, float depth, float size, int32_t r, int32_t, int32_t, int32_t a,
                        uint32_t, int32_t w1, int32_t w2) {
          EXPECT_EQ(x, 11.0f);
          EXPECT_EQ(depth, 3.0f);
          // The OR equals 128 only if both values are 0 or 128 and at least one of them is 128, so
          // one line bounds the two together.
          EXPECT_EQ(r | a, 128);
          EXPECT_EQ(w1, 0);
          EXPECT_EQ(w2, 2);
          sizes.push_back(size);
        });
    Fake<Thiscall, uint8_t(uint32_t, uint8_t)>(kInstanceDrainEnergyAt, [this](uint32_t, uint8_t first) {
      EXPECT_EQ(first, 0);
      // Zero means the energy ran out, which ends the charging just as a release does.
      return uint8_t(drained ? 0 : 1);
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + 1732);
      return uint8_t(released ? 1 : 0);
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clipItem, float time, int32_t kind) {
      EXPECT_EQ(kind, 3);
      log.push_back("marker " + std::to_string(clipItem) + " " + P7Num(time));
      // Marker numbers keep rising for the whole test, so an instance that kept an older marker
      // would not match the counter.
      return ++markers;
    });
    FakeActivation(instance);
  }
  // Makes a new instance on each call and leaves the former one undestroyed; instance then names
  // the latest. The block is filled with 0xAB before construction, so a field the constructor does
  // not set shows up as garbage instead of passing for zero. With noMemory set the allocation
  // answers 0 and instance keeps its old value.
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 96u);
      if (noMemory) return 0u;
      instance = AllocFilled(size);
      memory::FillGuest(instance, 0xAB, size);
      return instance;
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower07CreateInstanceAt,
                                                                                    descriptor, 2, hero, 1, 2);
  }
  // The heading argument is 4 while the hero's slot answers 0x4000. Since the node fake demands
  // 0x4000, the glow must take its heading from the hero and not from this argument.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower07InstanceUpdateAt, instance, 1, 2, 3,
                                                                           4);
  }
  // On the 100-frame clip the frame divided by 100 is the progress: Progress(30.0f) gives 0.3, the
  // value the charge test later finds in lastCharge.
  void Progress(float frame) { memory::StoreF32(player + 8 + 24, frame); }
  Power07Instance& P() { return memory::Ref<Power07Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, player = 0, clip = 0, markers = 0;
  bool noMemory = false, drained = false, released = false;
  std::vector<std::string> log, aims;
  std::vector<uint32_t> emitted;
  std::vector<float> sizes;
};

TEST_F(Power07Test, DescriptorAndItsFlagTest) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BE440u);
  EXPECT_EQ(d.id, 7u);
  EXPECT_EQ(d.heroIndex, 0);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 50), "Charge");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 50), "strike");
  const uint8_t flags[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  Descriptor(descriptor).flags[4] = 1;  // ignored: a zero argument answers 0
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(kPower07TestFlag4At, descriptor, 0)), 0);
  // With flag 4 set the argument decides: 5 is answered with 1, where 0 was answered with 0 just
  // above.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, int32_t)>(kPower07TestFlag4At, descriptor, 5)), 1);
}

TEST_F(Power07Test, CreationStartsChargingWithTheStatsOfTheLevel) {
  noMemory = true;
  EXPECT_EQ(Create(), 0u);
  noMemory = false;
  ASSERT_EQ(Create(), instance);
  EXPECT_EQ(P().base.vtable, 0x1BE494u);
  EXPECT_EQ(P().base.kind, 3);
  EXPECT_EQ(P().phase, 0);
  // The OR is zero only when all three fields are, so this one check covers them against the 0xAB
  // filling.
  EXPECT_EQ(P().marker | uint32_t(P().pulse) | uint32_t(P().loopDelay), 0u);
  EXPECT_EQ(P().loopSound, -1);
  EXPECT_EQ(P().startSound, int32_t((0x1E6100 + 1) & 0xFFF));
  EXPECT_EQ(P().animation, 0x1E6010u + 5);
  EXPECT_EQ(P().struck, 0);
  EXPECT_EQ(P().maxCharge, 8.0f);
  EXPECT_EQ(P().chargeStep, 2.0f) << "0.5 x 8 / 2";
  EXPECT_EQ(P().charge, 0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"animation " + std::to_string(0x1E6030) + " " + std::to_string(0x1E6010) +
                                               " 1 " + P7Num(0.2f) + " 2051",
                                           "sound " + std::to_string(0x1E6101) + " " + P7Num(1)}));
}

TEST_F(Power07Test, ChargeGrowsToStatEightAndTheLoopStartsOnTheThirdLateUpdate) {
  Create();
  Progress(20.0f);  // 0.2: before the loop threshold
  Update();
  EXPECT_EQ(P().charge, 2.0f);
  EXPECT_EQ(P().loopDelay, 0);
  // Progress 0.3 lies past the loop threshold, so the delay starts counting here: 1 and 2 in the
  // next two updates without a sound, 3 in the third, which plays and holds the loop. The charge
  // meanwhile goes 4, 6, 8.
  Progress(30.0f);
  log.clear();
  Update();
  Update();
  EXPECT_EQ(P().loopSound, -1);
  Update();
  EXPECT_EQ(P().loopSound, int32_t((0x1E6111) & 0xFFF));
  EXPECT_EQ(log, (std::vector<std::string>{"sound " + std::to_string(0x1E6111) + " " + P7Num(1),
                                           "hold " + std::to_string(0x1E6111 & 0xFFF)}));
  // This fifth update would bring the charge to 10 without the cap, and it shows that the delay
  // stays at 3 and no longer counts once the loop plays.
  Update();
  EXPECT_EQ(P().charge, 8.0f) << "never above stat 08";
  EXPECT_EQ(P().loopDelay, 3);
  EXPECT_EQ(P().lastCharge, 0.3f);
  EXPECT_EQ(aims.back(), P7Num(0) + " " + P7Num(70) + " " + P7Num(0) + " 0 1 -1 -1 0");
  EXPECT_EQ(P().phase, 0);
}

TEST_F(Power07Test, ReleasingAtOnceStrikesWithOneStep) {
  // Letting go and running out of energy must lead to the same strike, so both go through the same
  // checks on a new instance.
  for (bool byDrain : {false, true}) {
    Create();
    drained = byDrain;
    released = !byDrain;
    log.clear();
    Update();
    EXPECT_EQ(P().charge, 2.0f);
    EXPECT_EQ(P().phase, 1);
    EXPECT_EQ(P().animation, 0x1E6000u + 5);
    EXPECT_EQ(P().marker, markers);
    EXPECT_EQ(P().startSound, -1);
    EXPECT_EQ(P().loopSound, -1);
    const std::string start = std::to_string(0x1E6101 & 0xFFF);
    // The order matters: the strike animation comes first because its marker is looked up in the
    // animation just started, and the charging sounds stop before the strike sound plays. The stop
    // with -1 is the loop that never began.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "animation " + std::to_string(0x1E6020) + " " + std::to_string(0x1E6000) + " 0 " +
                           P7Num(0.125f) + " 2054",
                       "marker " + std::to_string(0x1E6005) + " " + P7Num(0.125f), "stop " + start, "stop -1",
                       "sound " + std::to_string(0x1E6121) + " " + P7Num(1)}));
  }
}

TEST_F(Power07Test, GlowPulsesUpToFiftyThenJumpsBelow) {
  Create();
  std::vector<int32_t> pulses;
  for (int i = 0; i < 53; ++i) {
    Call<Thiscall, void(uint32_t, float)>(kPower07InstanceEmitChargeAt, instance, 0.0f);
    pulses.push_back(P().pulse);
  }
  EXPECT_EQ(pulses[0], 1);
  EXPECT_EQ(pulses[49], 50);
  // After 50 the next step would be 51, and its sign is turned instead, so counting goes on
  // upwards from -51. The size follows the magnitude, which is why it moves from 50 to 51 without
  // a jump.
  EXPECT_EQ(pulses[50], -51);
  EXPECT_EQ(pulses[51], -50);
  EXPECT_EQ(pulses[52], -49);
  EXPECT_EQ(sizes[49], 50.0f) << "50 x 2 x 0.5";
  EXPECT_EQ(sizes[50], 51.0f);
  // Charge 0: seven glow particles and int(0 + 0.5) = no sparks; charge 1 at level 2 adds int(20.25 + 0.5).
  EXPECT_EQ(emitted.size(), 53u * 7u);
  emitted.clear();
  Call<Thiscall, void(uint32_t, float)>(kPower07InstanceEmitChargeAt, instance, 1.0f);
  // The seven glow particles come first and the twenty sparks after them, as the first and last
  // template show.
  ASSERT_EQ(emitted.size(), 7u + 20u);
  EXPECT_EQ(emitted.front(), 0x44CD98u);
  EXPECT_EQ(emitted.back(), 0x44CD40u);
  EXPECT_EQ(P().lastCharge, 1.0f);
}

// The strike world: a target list of one, the marker firing once, and the hit recorded.
TEST_F(Power07Test, StrikeHitsTheFirstTargetOnceAtTheMarkerThenEnds) {
  struct Case {
    float draw;
    uint32_t kind;
  };
  // Stat 11 is 0.25, so the draw 0.125 gives the heavy kind and 0.5 the plain one; the two differ
  // in bit 0x800.
  for (const Case& k : {Case{0.125f, 0x50000820}, Case{0.5f, 0x50000020}}) {
    Create();
    released = true;
    Progress(10.0f);
    Update();  // the release: charge one step (2)
    const uint32_t target = 0x7300, node = Alloc(16);
    memory::Store32(node + 12, target);
    std::vector<std::string> steps;
    // The first query answers that the marker is not yet passed and later ones that it is, so of
    // the two updates below the second one strikes.
    int fired = 0;
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [&](uint32_t p, uint32_t anim, uint32_t m, uint32_t consume) {
          EXPECT_EQ(p, hero + 164);
          EXPECT_EQ(anim, P().animation);
          EXPECT_EQ(m, P().marker);
          EXPECT_EQ(consume, 1u);
          return uint32_t(fired++ == 0 ? 0 : 1);
        });
    Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
        0x7E4F0, [&](uint32_t self, uint32_t a, float b, uint8_t variant, float range, uint32_t e, uint32_t f,
                     uint8_t g) {
          EXPECT_EQ(self, hero);
          float af;
          // The argument arrives as a raw word that carries a float's bits; a numeric cast would
          // turn 20.0 into a huge integer.
          std::memcpy(&af, &a, 4);
          steps.push_back("collect " + P7Num(af) + " " + P7Num(b) + " " + std::to_string(variant) + " " +
                          P7Num(range) + " " + std::to_string(e) + " " + std::to_string(f) + " " + std::to_string(g));
          memory::Store32(hero + 432, node);
        });
    Fake<Thiscall, float(uint32_t)>(kInstanceScaledValueAt, [&](uint32_t o) {
      EXPECT_EQ(o, instance);
      return 10.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [&](uint32_t o) {
      EXPECT_EQ(o, instance);
      return k.draw;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        0x8217F, [&](uint32_t h, uint32_t t, float d, float d2, uint32_t kind, uint32_t z) {
          EXPECT_EQ(h, hero);
          steps.push_back("hit " + std::to_string(t) + " " + P7Num(d) + " " + P7Num(d2) + " " + std::to_string(kind) +
                          " " + std::to_string(z));
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [&](uint32_t t, uint32_t h, uint32_t name) {
      EXPECT_EQ(h, hero);
      steps.push_back("proc " + std::to_string(t) + " " + memory::ReadGuestCString(name, 10));
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(kStrikeObjectsAroundAt, [&](uint32_t self, uint32_t excluded) {
      EXPECT_EQ(self, instance);
      steps.push_back("around " + std::to_string(excluded));
      // Zero reports that nothing around was struck, and the expected steps still hold the ring
      // and the rumble, so neither depends on this answer.
      return uint8_t(0);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [&](uint32_t m, uint32_t o, int32_t n) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(n, 1);
      return m;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x33E11, [&](uint32_t o, uint32_t, float r, float w, int32_t n, uint32_t word, uint32_t def, uint32_t z) {
          EXPECT_EQ(o, hero);
          steps.push_back("ring " + P7Num(r) + " " + P7Num(w) + " " + std::to_string(n) + " " + std::to_string(word) +
                          " " + std::to_string(def) + " " + std::to_string(z));
        });
    Fake<Cdecl, void(float, int32_t)>(0x453C2, [&](float s, int32_t f) {
      steps.push_back("rumble " + P7Num(s) + " " + std::to_string(f));
    });
    bool ended = false;
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt, [&](uint32_t self) { ended = self == instance; });
    // Drops what the charging update emitted, so the check below speaks of the strike phase alone,
    // including the update before the marker.
    emitted.clear();
    Update();
    Update();
    EXPECT_EQ(P().struck, 1);
    // The scaled value 10 times 3 gives a low figure of 30, and 1.5 x 30 = 45 is the high one.
    const float d = 10.0f * 3.0f;
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "collect " + P7Num(20) + " " + P7Num(30) + " 0 " + P7Num(45) + " 0 18 0",
                         "hit " + std::to_string(target) + " " + P7Num(d) + " " + P7Num(1.5 * d) + " " +
                             std::to_string(k.kind) + " 0",
                         "proc " + std::to_string(target) + " p7", "around " + std::to_string(target),
                         "ring " + P7Num(30) + " " + P7Num(9) + " 500 2 " + std::to_string(0x44CD40) + " 0",
                         // 2 x 4 + the charge value 0.1 x 2.5 + 6
                         "rumble " + P7Num(float(8.0 + double(0.1f) * 2.5 + 6.0)) + " 0"}));
    EXPECT_TRUE(emitted.empty()) << "no glow once struck";
    EXPECT_FALSE(ended);
    // Frame 91 of 100 is past the planted 0.9, while at 0.1 the instance went on after its hit;
    // the end depends on the animation's progress and not on the strike.
    Progress(91.0f);
    Update();
    EXPECT_TRUE(ended);
  }
}

TEST_F(Power07Test, FirstTargetInRangeReleasesTheList) {
  const uint32_t node = Alloc(16);
  memory::Store32(node + 12, 0x7400);
  std::vector<uint32_t> released;
  Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
      0x7E4F0, [&](uint32_t self, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t) {
        memory::Store32(self + 432, node);
      });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t head) {
    released.push_back(head);
    memory::Store32(head, 0);
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower07FirstTargetInRangeAt, 0x9999, hero)), 0x7400u);
  // The release receives the address of the list head inside the hero, not the node, and the fake
  // clears that head as it goes.
  EXPECT_EQ(released, std::vector<uint32_t>{hero + 432});
  // The second collector adds nothing and the release has zeroed the head, so the routine now
  // meets an empty list and must answer 0.
  memory::Store32(node + 12, 0);
  Fake<Thiscall, void(uint32_t, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t)>(
      0x7E4F0, [this](uint32_t self, uint32_t, float, uint8_t, float, uint32_t, uint32_t, uint8_t) {
        EXPECT_EQ(self, hero);
      });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kPower07FirstTargetInRangeAt, 0x9999, hero)), 0u);
}

TEST_F(Power07Test, DestructionStopsTheSoundsAndClearsTheLean) {
  const uint32_t render = Alloc(1024);
  memory::Store32(hero + 1140, render);
  // With no loop playing the start sound, 0x66 or 102, has to be stopped as well; with loop 0x55,
  // or 85, that one stop is all.
  for (int32_t loop : {-1, 0x55}) {
    Create();
    P().loopSound = loop;
    P().startSound = 0x66;
    memory::Ref<math::Vec3f>(render + 928) = {1.0f, 2.0f, 3.0f};
    log.clear();
    bool base = false;
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [&](uint32_t self) { base = self == instance; });
    // Flags of 0 leave the instance's memory alone, so its destruction can be checked without a
    // fake for the release of memory.
    Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower07InstanceDeletingDestructorAt, instance, 0);
    EXPECT_TRUE(base);
    if (loop == -1)
      EXPECT_EQ(log, (std::vector<std::string>{"stop -1", "stop 102"})) << "the start sound while no loop plays";
    else
      EXPECT_EQ(log, std::vector<std::string>{"stop 85"});
    EXPECT_EQ(memory::Ref<math::Vec3f>(render + 928).y, 0.0f);
    EXPECT_EQ(memory::Ref<math::Vec3f>(render + 928).z, 0.0f);
  }
}

}  // namespace
}  // namespace powers
