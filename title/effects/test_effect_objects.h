#pragma once
// Game objects for the effect families' tests: the base constructor, state mask, list and
// retire services and object handles faked with the contracts of their owners, and objects
// whose virtual slots answer position, height, heading and scale.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/core/game_object.h"
#include "title/effects/test_effect_fakes.h"

namespace effects::effect_testing {

inline constexpr uint32_t ObjectTestEntry(uint32_t k) { return dispatch::TitleEntry(17, 0xFC0 + k); }

class EffectObjectFakes : public EffectFakes {
 protected:
  void SetUp() override {
    EffectFakes::SetUp();
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t properties) {
          EXPECT_EQ(properties, 0u);
          built.push_back(self);
          names.push_back(name);
          core::GameObject& g = memory::Ref<core::GameObject>(self);
          g.vtable = 0x1B9F3C;
          g.position = {x, y, z};
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 0x2A;
          return self;
        });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) {
      return memory::Ref<core::GameObject>(self).StateMask();
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [](uint32_t self, uint32_t low, uint32_t high) {
      memory::Ref<core::GameObject>(self).stateMaskLow = low;
      memory::Ref<core::GameObject>(self).stateMaskHigh = high;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { entered.push_back(o); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { destroyed.push_back(o); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { deleted.push_back(o); });
    // Handles: the word holds a node whose +12 is the target.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t target) { SetHandle(h, target); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [this](uint32_t h, uint32_t target) {
      SetHandle(h, target);
      return h;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t node = memory::Load32(h);
      return node ? memory::Load32(node + 12) : core::kNullGameObject;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      released.push_back(h);
      memory::Store32(h, 0);
    });
    // The null object: no side.
    memory::Ref<core::GameObject>(core::kNullGameObject).stateMaskHigh = 2;
  }

  void SetHandle(uint32_t h, uint32_t target) {
    if (!target || target == core::kNullGameObject) {
      memory::Store32(h, 0);
      return;
    }
    const uint32_t node = Alloc(16);
    memory::Store32(node + 12, target);
    memory::Store32(h, node);
  }
  uint32_t HandleTarget(uint32_t h) {
    const uint32_t node = memory::Load32(h);
    return node ? memory::Load32(node + 12) : 0;
  }

  // A game object at a position whose slots 1 (position), 3 (heading), 7 (height) and 15
  // (scale) answer from the test's values.
  uint32_t MakeObject(const Vec3f& p, uint32_t high = 2) {
    const uint32_t o = Alloc(2048);
    core::GameObject& g = memory::Ref<core::GameObject>(o);
    g.position = p;
    g.stateMaskHigh = high;
    std::vector<uint32_t> slots(40, 0);
    slots[1] = ObjectTestEntry(1);
    slots[3] = ObjectTestEntry(3);
    slots[7] = ObjectTestEntry(7);
    slots[15] = ObjectTestEntry(15);
    g.vtable = Alloc(4 * 40);
    for (uint32_t i = 0; i < 40; ++i) memory::Store32(g.vtable + 4 * i, slots[i]);
    made.push_back(o);
    return o;
  }
  // The slots are asked of the objects made above (or listed in `made` by a test), never of a
  // member or a record.
  void FakeObjectSlots() {
    Fake<Thiscall, uint32_t(uint32_t)>(ObjectTestEntry(1), [](uint32_t o) { return o + 56; });
    Fake<Thiscall, uint32_t(uint32_t)>(ObjectTestEntry(3), [this](uint32_t o) {
      EXPECT_TRUE(Made(o)) << o;
      return objectHeading;
    });
    Fake<Thiscall, double(uint32_t)>(ObjectTestEntry(7), [this](uint32_t o) {
      EXPECT_TRUE(Made(o)) << o;
      return objectHeight;
    });
    Fake<Thiscall, double(uint32_t)>(ObjectTestEntry(15), [this](uint32_t o) {
      EXPECT_TRUE(Made(o)) << o;
      return objectScale;
    });
  }
  bool Made(uint32_t o) const { return std::find(made.begin(), made.end(), o) != made.end(); }
  std::vector<uint32_t> made;

  uint32_t objectHeading = 0x1234;
  double objectHeight = 4.0, objectScale = 1.5;
  std::vector<uint32_t> built, names, entered, retired, destroyed, deleted, released;
};

}  // namespace effects::effect_testing
