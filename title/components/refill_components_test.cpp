/*
 * Attaches and destroys the refill and hero flags components on a fake owner, checking rates, the
 * flash, the sound and the hero's flag bytes. The setup plants the class tables and replaces the
 * owner's slots, state query, effect constructor and sound routines with fakes that log into the
 * fixture's members. Tests steer the code mainly through the state mask, which the fake reads at
 * each call, so it can change between attaching and destroying. Hero cases need an owner from
 * MakeHero, because the code writes to fields far beyond an ordinary object's start.
 */
#include "title/components/refill_components.h"

#include <vector>

#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"
#include "title/core/game_object.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using guest::Cdecl;
using guest::Thiscall;

// Gives each fake slot routine its own guest address; k runs from 0 to 4 in this file.
constexpr uint32_t RefillTestEntry(uint32_t k) { return dispatch::TitleEntry(14, 0xBC2 + k); }

class RefillComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The type record is reached through the table: the word just below it points to this locator,
    // whose word at +12 names the type.
    const uint32_t locator = Alloc(20);
    memory::Store32(locator + 12, kRefillComponentType);
    PlantU32(kRefillComponentVtable - 4, locator);
    PlantU32(kRefillComponentVtable + 4 * kAcceptsSiblingSlot, RefillTestEntry(0));
    PlantU32(kRefillComponentVtable + 4 * kDeletingDestructorSlot, kRefillDeletingDestructorAt);
    // A planted value that the step check can recognise, since the constructor copies it from
    // image data.
    PlantF32(kRefillStep.kAddress, 7.5f);
    image_class_testing::PlantImageComponentClass(*this, kHeroFlagsComponentVtable, kHeroFlagsComponentType);
    // The class's own sibling test, asked of a newcomer of the class.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(RefillTestEntry(0), [](uint32_t self, uint32_t other) {
      EXPECT_EQ(component_testing::TypeRecordOf(self), kRefillComponentType);
      EXPECT_NE(other, self);
      return 1u;
    });

    // The owner's value object (slot 40) with its ceiling (7) and current value (9); the
    // owner's height (slot 7).
    valueObject = Alloc(16);
    // Only slots 7 and 9 are filled. The rest are 0, so a call through a wrong slot number finds
    // no routine.
    memory::Store32(valueObject, MakeVtable({0, 0, 0, 0, 0, 0, 0, RefillTestEntry(1), 0, RefillTestEntry(2)}));
    Fake<Thiscall, double(uint32_t)>(RefillTestEntry(1), [this](uint32_t v) {
      EXPECT_EQ(v, valueObject);
      return 100.0;
    });
    Fake<Thiscall, double(uint32_t)>(RefillTestEntry(2), [this](uint32_t v) {
      EXPECT_EQ(v, valueObject);
      return 30.0;
    });
    memory::Store32(ownerTable + 4 * 40, RefillTestEntry(3));
    memory::Store32(ownerTable + 4 * core::kSlotHeight, RefillTestEntry(4));
    // The owner's slots and state, each recording the object asked.
    Fake<Thiscall, uint32_t(uint32_t)>(RefillTestEntry(3), [this](uint32_t o) {
      askedOf.push_back(o);
      return valueObject;
    });
    Fake<Thiscall, double(uint32_t)>(RefillTestEntry(4), [this](uint32_t o) {
      askedOf.push_back(o);
      return 2.0;
    });
    // Returns 64 bits as the real query does; the code under test keeps the low 32, where both the
    // dead and hero bits lie.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      askedOf.push_back(o);
      return uint64_t(stateMask);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [this](uint32_t at) {
      groupRefs.push_back(at);
      return at;
    });
    // The fifteen float arguments are logged in call order, so one vector comparison covers them
    // all; the two trailing words are ignored.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, uint32_t, uint32_t)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                        float a5, float a6, float a7, float a8, float a9, float one, float life, uint32_t, uint32_t) {
          effects.push_back({x, y, z, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, one, life});
          return self;
        });
    soundItem = Alloc(4);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(memory::ReadGuestCString(pack, 32), "common");
      // Compares the address of the sound's name, not its text.
      EXPECT_EQ(item, kRefillSound);
      EXPECT_EQ(load, 1u);
      return soundItem;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float volume) {
      EXPECT_EQ(sound, soundItem);
      EXPECT_EQ(emitter, 0u);
      EXPECT_EQ(volume, 1.0f);
      ++sounds;
      return 5;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(kSetHeroFlagBytesAt,
                                          [this](uint32_t hero, uint32_t v) { heroFlagCalls.push_back({hero, v}); });
    // Position (10, 20, 30).
    memory::Ref<math::Vec3f>(owner + 56) = {10.0f, 20.0f, 30.0f};
  }

  // An owner large enough for the hero's fields, sharing the fixture owner's tables.
  uint32_t MakeHero() {
    // 0x400 bytes cover the player index at 0x368 and the refill byte at 0x3D4.
    const uint32_t hero = Alloc(0x400);
    memory::Store32(hero, ownerTable);
    // The component list is embedded at +88; copying its first word gives the hero a list of its
    // own that behaves like the fixture owner's.
    memory::Store32(hero + 88, memory::Load32(owner + 88));
    memory::Ref<math::Vec3f>(hero + 56) = {10.0f, 20.0f, 30.0f};
    return hero;
  }
  bool Attach(uint32_t o) { return Call<Cdecl, bool(uint32_t, uint32_t)>(0x341A0, o, 1u); }

  uint32_t valueObject = 0, soundItem = 0;
  uint32_t stateMask = 0;
  int sounds = 0;
  std::vector<uint32_t> groupRefs, askedOf;
  std::vector<std::vector<float>> effects;
  std::vector<std::pair<uint32_t, uint32_t>> heroFlagCalls;
};

TEST_F(RefillComponentTest, RatesEffectAndSoundForAnOrdinaryOwner) {
  ASSERT_TRUE(Attach(owner));
  // The component is allocated first and the flash second, from inside the component's
  // constructor.
  EXPECT_EQ(allocated, (std::vector<uint32_t>{108, 200}));
  const uint32_t comp = Attached(owner).at(0);
  const RefillComponent& r = memory::Ref<RefillComponent>(comp);
  EXPECT_EQ(r.base.vtable, kRefillComponentVtable);
  EXPECT_EQ(r.refillFrames, 140);
  EXPECT_EQ(r.valueRate, 0.5f);  // (100 - 30) / 140
  EXPECT_EQ(r.energyRate, 0.0f);
  EXPECT_EQ(r.stepA, 7.5f);
  EXPECT_EQ(r.effectScale, kRefillScale());
  // Joining the words with OR checks them together, as the result is 0 only if each one is.
  EXPECT_EQ(r.stateA | r.stateB | r.stateC | r.links, 0u);
  EXPECT_EQ(r.flagA | r.flagB | r.flagC, 0);
  EXPECT_EQ(groupRefs, std::vector<uint32_t>{comp + 52});
  // The flash: lifted by RefillLift x height, the four parameters twice, size 2 x height.
  const float a = kRefillEffectA(), b = kRefillEffectB(), cc = kRefillEffectC(), d = kRefillEffectD();
  ASSERT_EQ(effects.size(), 1u);
  // With height 2 the z becomes 30 plus twice the lift, and both sizes become 4.
  EXPECT_EQ(effects[0], (std::vector<float>{10.0f, 20.0f, 30.0f + kRefillLift() * 2.0f, a, b, cc, d, a, b, cc, d, 4.0f,
                                            4.0f, 1.0f, kRefillEffectLife()}));
  EXPECT_EQ(sounds, 1);
  EXPECT_TRUE(heroFlagCalls.empty());
  // Compares the log with an equally long list of the owner alone. An empty log would also match,
  // which is why the next check is needed.
  EXPECT_EQ(askedOf, std::vector<uint32_t>(askedOf.size(), owner));  // every slot and the state of the owner
  EXPECT_FALSE(askedOf.empty());

  // A second request changes nothing.
  memory::Ref<RefillComponent>(comp).valueRate = 3.0f;
  // The rate was changed to 3 just before, so a constructor run again would show by putting 0.5
  // back.
  EXPECT_FALSE(Attach(owner));
  EXPECT_EQ(allocated.size(), 2u);
  EXPECT_EQ(r.valueRate, 3.0f);
  EXPECT_EQ(sounds, 1);

  // Slot 20 releases its list and frees it.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kRefillDeletingDestructorAt, comp, 1u);
  // Destroying the component also takes it off the owner's list, with no separate removal call.
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{comp});
}

TEST_F(RefillComponentTest, HeroOwnerGetsAnEnergyRateAndItsRefillByte) {
  const uint32_t hero = MakeHero();
  stateMask = 0x100000;
  // Index 1 instead of 0, so the test fails if the slot size of 184 is left out of the address.
  memory::Store32(hero + 0x368, 1);
  const uint32_t slot = 0x44A820 + 184;
  memory::StoreF32(slot + 0x44, 20.0f);
  memory::StoreF32(slot + 0x48, 90.0f);
  ASSERT_TRUE(Attach(hero));
  const RefillComponent& r = memory::Ref<RefillComponent>(Attached(hero).at(0));
  EXPECT_EQ(r.energyRate, 0.5f);  // (90 - 20) / 140
  EXPECT_EQ(memory::Load8(hero + 0x3D4), 1);
}

TEST_F(RefillComponentTest, NoStorageForTheFlashLeavesTheRestAlone) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
    allocated.push_back(size);
    // Fails just the 200-byte request for the flash; the component's own 108 bytes are still
    // granted.
    return size == 200 ? 0u : AllocFilled(size);
  });
  ASSERT_TRUE(Attach(owner));
  EXPECT_TRUE(effects.empty());
  EXPECT_EQ(sounds, 1);
  // This field is written after the flash step, so it shows that the constructor carried on.
  EXPECT_EQ(memory::Ref<RefillComponent>(Attached(owner).at(0)).effectScale, kRefillScale());
}

TEST_F(RefillComponentTest, RefusedHeroFlagsComponentRaisesNothing) {
  const uint32_t hero = MakeHero();
  stateMask = 0x100000;
  // The list refuses the newcomer.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1052A9, [&](uint32_t list, uint32_t comp) {
    EXPECT_EQ(list, hero + 88);
    EXPECT_EQ(component_testing::TypeRecordOf(comp), kHeroFlagsComponentType);
    return 0u;
  });
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t)>(kAttachHeroFlagsComponentAt, hero)));
  // Never raised; the deleted component's destructor lowers them as it always does.
  EXPECT_EQ(heroFlagCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{hero, 0}}));
  EXPECT_TRUE(Attached(hero).empty());
  EXPECT_EQ(freed.size(), 1u);
}

TEST_F(RefillComponentTest, DeadOwnerGetsNothing) {
  stateMask = 0x800000;
  EXPECT_FALSE(Attach(owner));
  // Nothing was allocated at all, so the refusal came before the component was created.
  EXPECT_TRUE(allocated.empty());
  EXPECT_EQ(sounds, 0);
  EXPECT_TRUE(effects.empty());
}

TEST_F(RefillComponentTest, HeroFlagsRaisedWhileAttachedAndLoweredOnDestruction) {
  const uint32_t hero = MakeHero();
  stateMask = 0x100000;
  auto attach = [&](uint32_t o) { return Call<Cdecl, bool(uint32_t)>(kAttachHeroFlagsComponentAt, o); };
  ASSERT_TRUE(attach(hero));
  const uint32_t comp = Attached(hero).at(0);
  EXPECT_EQ(allocated, std::vector<uint32_t>{24});
  EXPECT_EQ(memory::Ref<HeroFlagsComponent>(comp).duration, 60);
  EXPECT_EQ(memory::Ref<HeroFlagsComponent>(comp).elapsed, 0);  // both state words 0
  EXPECT_EQ(memory::Load32(comp + offsetof(HeroFlagsComponent, height)), 0u);
  EXPECT_EQ(component_testing::TypeRecordOf(comp), 0x1DDB80u);  // the image's type record of the class
  EXPECT_EQ(heroFlagCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{hero, 1}}));
  // The existing component makes the attach return false before it reaches the flag write.
  EXPECT_FALSE(attach(hero));  // one per owner; the flags are not raised again
  EXPECT_EQ(heroFlagCalls.size(), 1u);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kHeroFlagsDeletingDestructorAt, comp, 1u);
  EXPECT_EQ(heroFlagCalls.back(), std::make_pair(hero, 0u));
  EXPECT_TRUE(Attached(hero).empty());

  // No longer a hero when destroyed, or never one: the bytes are left as they are.
  heroFlagCalls.clear();
  ASSERT_TRUE(attach(hero));
  // From here neither owner counts as a hero: deleting the first component lowers nothing and the
  // next attach raises nothing, so the single raise from the attach above is the whole log.
  stateMask = 0;
  DeleteComponent(c, Attached(hero).at(0));
  ASSERT_TRUE(attach(owner));
  EXPECT_TRUE(heroFlagCalls.size() == 1 && heroFlagCalls[0].second == 1);
}

}  // namespace
}  // namespace components
