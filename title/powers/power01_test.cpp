/*
 * Drives the hand-launched shot through its guest entry points against faked surroundings. SetUp
 * plants the image constants and vtable slots, builds one descriptor and gives the hero and its
 * render part vtables that lead to fakes. Create() makes an instance through the descriptor and
 * Update() steps it, while the fakes check arguments and log tints, searches, sounds, emissions
 * and frees for the tests to compare. A test moves the shot past a marker by changing what the
 * marker fake answers. Create() has to come before Update(), because the allocation fake is what
 * sets the instance address.
 */
#include "title/powers/power01.h"

#include <cmath>
#include <map>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Entry numbers under which the fakes for the hero's and the render part's virtual methods are
// registered. They must stay distinct, or one fake would take another's calls; the launch test
// goes on with 0xFA6 and 0xFA7 for its target.
constexpr uint32_t kP1TestPosition = dispatch::TitleEntry(29, 0xFA0);
constexpr uint32_t kP1TestHeading = dispatch::TitleEntry(29, 0xFA1);
constexpr uint32_t kP1TestRadius = dispatch::TitleEntry(29, 0xFA2);
constexpr uint32_t kP1TestRenderPart = dispatch::TitleEntry(29, 0xFA3);
constexpr uint32_t kP1TestModel = dispatch::TitleEntry(29, 0xFA4);
constexpr uint32_t kP1TestTint = dispatch::TitleEntry(29, 0xFA5);

class Power01Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BEE9C, "shot");
    PlantU32(0x1BEEF0 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // An instance is deleted and ended through its guest vtable, so these slots have to be filled
    // before a test lets one end.
    PlantU32(0x1BEF58 + 4 * kInstanceDeleteSlot, kPower01InstanceDeletingDestructorAt);
    PlantU32(0x1BEF58 + 4 * kInstanceEndSlot, kInstanceEndAt);
    // The animation times of the three markers. They come back as the time argument of the marker
    // fake below, which compares for exact equality, so both places must use the same literals.
    PlantF32(0x1BEF50, 0.7f);
    PlantF32(0x1BEF4C, 0.3f);
    PlantF32(0x1BEF48, 0.9f);
    PlantF32(0x1BEEC4, 2.0f);
    PlantF32(0x1B3D48, 10.0f);  // no particle is slowed for facing
    PlantF32(0x1BEEC0, 1.0f);
    PlantF32(0x1B49C0, 0.5f);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower01ConstructAt, PowerDescriptorAddress(2), 2, 7);
    // Three bytes: the two letters and the closing zero.
    memory::CopyToGuest(PowerDescriptorAddress(2) + 784, "p1", 3);
    Slot().level = 1;

    // 48 entries reach past slot 38, the highest one used. The rest stay 0, so a call through a
    // slot the shot is not expected to use finds no fake.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP1TestPosition, heroSlots[3] = kP1TestHeading, heroSlots[5] = kP1TestRadius,
    heroSlots[38] = kP1TestRenderPart;
    memory::Store32(hero, Table(heroSlots));
    memory::Ref<math::Vec3f>(hero + 56) = {100.0f, 200.0f, 10.0f};
    // The hero's slots, each asked of the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(kP1TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return hero + 56;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP1TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 0u;
    });
    Fake<Thiscall, float(uint32_t)>(kP1TestRadius, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return 6.0f;
    });
    part = Alloc(8);
    std::vector<uint32_t> partSlots(16, 0);
    partSlots[1] = kP1TestModel, partSlots[12] = kP1TestTint;
    memory::Store32(part, Table(partSlots));
    Fake<Thiscall, uint32_t(uint32_t)>(kP1TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP1TestModel, [this](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x6600u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP1TestTint, [this](uint32_t r, uint32_t colour) {
      EXPECT_EQ(r, part);
      tints.push_back(colour);
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float, uint32_t flags, uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0x1BEEB0u);
          EXPECT_EQ(name, 0x1BEEA4u);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(flags, 0x806u);
          // The clip goes out through the last pointer and returns as the clip argument of both
          // marker fakes, which is how they check that the markers belong to this animation.
          memory::Store32(out, 0x7100);
          return 40;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(clip, 0x7100u);
      EXPECT_EQ(kind, 3);
      // Gives each planted time its own marker: 0.3 becomes 0x10002, the open marker, whose answer
      // a test can change through openAnswer.
      return time == 0.7f ? 0x10001u : time == 0.3f ? 0x10002u : 0x10004u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t marker, uint32_t one) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, 0x7100u);
          EXPECT_EQ(one, 1u);
          // 0 means the marker has been passed, 2 that it has not. The other two markers stay at 2
          // here, so with this fake the shot is not launched and the stream is not closed.
          return marker == 0x10002u ? openAnswer : 2u;
        });
    // The start sound from the title's pack, the launch's from the hero's.
    heroPack = GiveHeroPack("pack1"), launchSound = AllocString("launch");
    PlantU32(0x1E414C, launchSound);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t from, uint32_t name, uint32_t load) {
      EXPECT_EQ(load, 1u);
      if (from == 0x1B47DC && name == 0x1BEF38) return 0x5150u;
      EXPECT_EQ(from, heroPack);
      EXPECT_EQ(name, launchSound);
      return 0x5151u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      sounds.push_back(item);
      return 1;
    });
    PlantF32(0x1BD138, 90.0f);
    PlantF32(0x1B4948, 60.0f);
    // Targets within the hero's radius and the two reaches, the hero turned towards them.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, [this](uint32_t o, float from, float near, float far, uint32_t zero, uint8_t turn,
                                     uint32_t none, uint32_t mask, uint32_t last) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(std::vector<float>({from, near, far}), std::vector<float>({6.0f, 90.0f, 60.0f}));
          EXPECT_EQ(zero | none | last, 0u);
          EXPECT_EQ(turn, 1);
          // Kept in call order, so a test can check which mask is asked for first. Nothing is
          // found, which leaves the shot without a target.
          searches.push_back(mask);
          return 0u;
        });
    Fake<Thiscall, void(uint32_t)>(0x13C80, [](uint32_t h) { memory::Store32(h, 0); });
    // The hand, node 1 of the hero's model at its position and heading, from (0, 0, 0).
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t h, uint32_t player, int32_t node,
                        uint32_t out, uint32_t zero, float scale) {
          // The vector serves both ways: it carries the offset from the node in and the placed
          // point out, so it is read before being overwritten.
          const math::Vec3f from = memory::Ref<math::Vec3f>(out);
          EXPECT_EQ(model, 0x6600u);
          EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({100.0f, 200.0f, 10.0f}));
          EXPECT_EQ(h, 0);
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(node, 1);
          EXPECT_TRUE(from.x == 0.0f && from.y == 0.0f && from.z == 0.0f);
          EXPECT_EQ(zero, 0u);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 3.0f};
        });
    // The facing from the update's heading argument (0x2000 in its low half).
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) {
      // A full turn is 65536 units, so 0x2000 (8192) is an eighth of a turn, 45 degrees. Update()
      // passes 0xFFFF2000, and the mask keeps the upper half out of the check.
      EXPECT_EQ(a & 0xFFFF, 0x2000);
      return std::cos(3.141592653589793 / 4);
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) {
      EXPECT_EQ(a & 0xFFFF, 0x2000);
      return std::sin(3.141592653589793 / 4);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      // Normalises in place as well as into out; a zero vector is left as it is, which avoids
      // dividing by zero.
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      ++emitted[def];
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 96u);
      // The assignment makes the newest instance the one Update() drives, so a second Create() in
      // a test switches over to the new shot.
      return instance = AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    FakeActivation(instance);
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) { EXPECT_EQ(o, instance); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
      EXPECT_EQ(h, instance + 68);
      return 0u;
    });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        kPower01CreateInstanceAt, PowerDescriptorAddress(2), 2, hero, 0, 0);
  }
  // The position is passed as the raw integers 1, 2 and 3. Read as floats they are almost zero, so
  // they cannot be mistaken for the hand at (1.0, 2.0, 3.0).
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower01InstanceUpdateAt, instance, 1, 2,
                                                                            3, 0xFFFF2000u);
  }

  // openAnswer starts at 2, so a test begins before the open marker unless it says otherwise.
  uint32_t instance = 0, part = 0, openAnswer = 2, heroPack = 0, launchSound = 0;
  std::vector<uint32_t> tints, searches, freed, sounds;
  std::map<uint32_t, int> emitted;
};

TEST_F(Power01Test, OnlyAPlayerHeroGetsAnInstance) {
  EXPECT_EQ(Descriptor(PowerDescriptorAddress(2)).vtable, 0x1BEEF0u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Descriptor(PowerDescriptorAddress(2)).flags[i], 0) << i;
  heroMask = 0;
  EXPECT_EQ(Create(), 0u);
  // Still 0, so the refusal came before any memory was asked for.
  EXPECT_EQ(instance, 0u);
}

TEST_F(Power01Test, TintHighByteGrowsFiveALevel) {
  struct Case {
    int32_t level;
    uint32_t tint;
  };
  // The high byte is 10 + 5 * level: level 3 gives 25 (0x19), level 5 gives 35 (0x23) and level 1
  // gives 15 (0x0F). The lower three bytes do not change.
  for (const Case& k : {Case{3, 0x1932E600u}, Case{5, 0x2332E600u}, Case{1, 0x0F32E600u}}) {
    PlantU32(0x4176D8, uint32_t(k.level));
    tints.clear();
    Create();
    EXPECT_EQ(memory::Ref<Power01Instance>(instance).tint, k.tint);
    Update();
    // Creation and one update together set the tint twice, with the same colour both times.
    EXPECT_EQ(tints, (std::vector<uint32_t>{k.tint, k.tint}));
  }
}

TEST_F(Power01Test, TheStreamSprays40ParticlesAnUpdateAfterTheOpenMarker) {
  Create();
  Update();
  EXPECT_TRUE(emitted.empty());
  // The search with mask 16 comes before the one with mask 2; both find nothing here.
  EXPECT_EQ(searches, (std::vector<uint32_t>{16, 2}));
  openAnswer = 0;
  Update();
  // Just the sum is checked, so the split between the two particle definitions may vary.
  EXPECT_EQ(emitted[0x44D3F0] + emitted[0x44D398], 40);
  Update();
  EXPECT_EQ(emitted[0x44D3F0] + emitted[0x44D398], 80);
  // Bit 0x80 in this byte of the hero ends the power: the next update adds no particles and the
  // instance is freed.
  memory::Store8(hero + 170, 0x80);
  Update();
  EXPECT_EQ(emitted[0x44D3F0] + emitted[0x44D398], 80);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

TEST_F(Power01Test, TheLaunchAimsAtTheTrackedTargetOrAlongTheFacing) {
  const uint32_t target = Alloc(96);
  std::vector<uint32_t> slots(48, 0);
  slots[1] = dispatch::TitleEntry(29, 0xFA6), slots[7] = dispatch::TitleEntry(29, 0xFA7);
  memory::Store32(target, Table(slots));
  // The aim point lies above this position by half of the 8 that slot 7 returns: 1 + 8 * 0.5 = 5
  // in z.
  memory::Ref<math::Vec3f>(target + 56) = {1.0f, 12.0f, 1.0f};
  Fake<Thiscall, uint32_t(uint32_t)>(dispatch::TitleEntry(29, 0xFA6), [target](uint32_t o) {
    EXPECT_EQ(o, target);
    return target + 56;
  });
  Fake<Thiscall, float(uint32_t)>(dispatch::TitleEntry(29, 0xFA7), [target](uint32_t o) {
    EXPECT_EQ(o, target);
    return 8.0f;
  });
  PlantF32(0x1B4990, 0.5f);
  // Captured by reference below, so setting it to 0 later makes the second shot find no target.
  uint32_t found = target;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
      kFindTargetInRangeAt,
      [&](uint32_t o, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t) {
        EXPECT_EQ(o, hero);
        return found;
      });
  // The handle simply holds the object's address, so looking it up gives back what was stored.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
    return out;
  });
  Fake<Cdecl, uint32_t()>(0xEE9A2, [] { return 0x3300u; });
  std::vector<math::Vec3f> shots;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
      0xEEA15, [&](uint32_t registry, uint32_t owner, uint32_t p, uint32_t d, int32_t kind, uint32_t word) {
        EXPECT_EQ(registry, 0x3300u);
        EXPECT_EQ(owner, hero);
        EXPECT_EQ(memory::Ref<math::Vec3f>(p).y, 2.0f);
        EXPECT_EQ(kind, 54);
        EXPECT_EQ(word, 0x1BEF74u);
        shots.push_back(memory::Ref<math::Vec3f>(d));
      });
  openAnswer = 0;
  // Takes over from the marker fake of SetUp and reports all three markers as passed, so a single
  // update launches.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x15473, [this](uint32_t player, uint32_t clip, uint32_t, uint32_t one) {
        EXPECT_EQ(player, hero + 164);
        EXPECT_EQ(clip, 0x7100u);
        EXPECT_EQ(one, 1u);
        return 0u;
      });
  Create();
  EXPECT_EQ(sounds, std::vector<uint32_t>{0x5150});
  Update();  // the hand at (1, 2, 3); the target's aim point (1, 12, 5)
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5150, 0x5151}));
  found = 0;
  Create();
  Update();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].x, 0.0f);
  // From the hand (1, 2, 3) to (1, 12, 5) is (0, 10, 2), of length sqrt(104), about 10.2;
  // normalised that is roughly (0, 0.981, 0.196).
  EXPECT_NEAR(shots[0].y, 10.0f / std::sqrt(104.0f), 1e-6f);
  EXPECT_NEAR(shots[0].z, 2.0f / std::sqrt(104.0f), 1e-6f);
  EXPECT_EQ(shots[1].y, -1.0f);
  // All markers passed: no stream once the stream-end marker has fired.
  EXPECT_TRUE(emitted.empty());
}

}  // namespace
}  // namespace powers
