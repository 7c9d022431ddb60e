#pragma once
// A fixture for the guard components: an owner in guard mode with its pack record, an attacker,
// an event from it, and recording fakes of the front and side distances and the block blend.

#include <cstdint>
#include <string>

#include "title/components/guard_component.h"
#include "title/components/test_hit_objects.h"

namespace components::hit_testing {

class GuardOwnerTest : public HitObjectsTest {
 protected:
  void SetUp() override {
    HitObjectsTest::SetUp();
    PlantF32(0x1B5970, 1.0f);    // K_front
    PlantF32(0x1B4990, 0.5f);    // K_partial
    PlantF32(0x1B4A20, 0.2f);    // K_blend
    PlantF32(0x1B596C, 30.0f);   // K_ray1
    PlantF32(0x1B478C, 0.6f);    // K_ray2
    PlantF32(0x1B49C4, -2.0f);   // K_side1
    PlantF32(0x1B49C0, 2.0f);    // K_side2
    PlantF32(0x1B4F08, 0.5f);    // K_aim
    PlantF32(0x1B4944, 2.0f);    // K_reflect
    PlantF32(0x1B3D48, 0.25f);   // K_up
    owner = MakeObject({0.0f, 0.0f, 0.0f}, 0, 0xFF);
    memory::Store32(owner + kGuardOwnerMode, 15);
    memory::Store32(owner + kGuardOwnerNextMode, 0xFFFFFFFF);
    const uint32_t record = Alloc(64);
    packName = AllocString("guard_pack");
    memory::Store32(record, packName);
    memory::Store32(owner + kGuardOwnerRecord, record);
    attacker = MakeObject({0.0f, 4.0f, 2.0f}, 0, 0x100);
    event = Alloc(sizeof(DamageEvent));
    memory::Ref<DamageEvent>(event).attacker = attacker;
    memory::Ref<DamageEvent>(event).amount = 8.0f;
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x59BAA, [this](uint32_t o, uint32_t at) {
      EXPECT_EQ(o, owner);
      EXPECT_EQ(at, attacker + 56);
      return forward;
    });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x59C0A, [this](uint32_t o, uint32_t at) {
      EXPECT_EQ(o, owner);
      EXPECT_EQ(at, attacker + 56);
      return side;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t player, uint32_t item,
                                                                               float blend, uint32_t flags) {
      calls.push_back("blend " + std::to_string(item));
      EXPECT_EQ(player, owner + kGuardOwnerAnimation);
      EXPECT_EQ(blend, 0.2f);
      EXPECT_EQ(flags, 0x806u);
      return 1u;
    });
  }
  DamageEvent& e() { return memory::Ref<DamageEvent>(event); }

  uint32_t owner = 0, attacker = 0, event = 0, packName = 0;
  double forward = 5.0, side = 0.0;
};

}  // namespace components::hit_testing
