#pragma once
// A test fixture for component classes: an owner game object whose virtual slots are fakes of
// this file (position, heading, scale, model object, render part, component list), a component
// list that finds components by the type record their table's locator names, and handles that
// hold their target directly. The owner's table is shared by every object a test builds on it
// (heroes with other owners too): each slot records the object it was asked of, and the tests
// check them (AskedOf).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/registered_object.h"
#include "title/math/vector.h"

namespace components::testing_owner {

inline constexpr uint32_t kOwnerSlotBase = 0xAD0;  // unlocated test entries of this role from here

class ComponentOwnerTest : public testing_guest::GuestTest {
 protected:
  static constexpr uint32_t OwnerSlotAt(uint32_t slot) { return dispatch::TitleEntry(14, kOwnerSlotBase + slot); }

  void SetUp() override {
    using guest::Cdecl;
    using guest::Thiscall;
    GuestTest::SetUp();
    PlantU32(0x2AFD58, 0);
    owner = Alloc(0x400);
    std::vector<uint32_t> slots(45);
    for (uint32_t i = 0; i < slots.size(); ++i) slots[i] = OwnerSlotAt(i);
    ownerVtable = Alloc(4 * 45);
    for (uint32_t i = 0; i < slots.size(); ++i) memory::Store32(ownerVtable + 4 * i, slots[i]);
    memory::Store32(owner, ownerVtable);
    render = Alloc(64);
    renderVtable = Alloc(4 * 16);
    memory::Store32(render, renderVtable);
    ownerPosition = {10.0f, 20.0f, 30.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(1), [this](uint32_t o) {
      asked[1].push_back(o);
      memory::Ref<math::Vec3f>(o + 56) = ownerPosition;
      return o + 56;
    });
    Fake<Thiscall, uint16_t(uint32_t)>(OwnerSlotAt(3), [this](uint32_t o) {
      asked[3].push_back(o);
      return uint16_t(0);
    });
    Fake<Thiscall, double(uint32_t)>(OwnerSlotAt(15), [this](uint32_t o) {
      asked[15].push_back(o);
      return double(ownerScale);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(35), [this](uint32_t o) {
      asked[35].push_back(o);
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(38), [this](uint32_t o) {
      asked[38].push_back(o);
      return render;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(41), [this](uint32_t o) {
      asked[41].push_back(o);
      return list;
    });
    list = Alloc(16);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1052A9, [this](uint32_t l, uint32_t component) {
      EXPECT_EQ(l, list) << "added to the list slot 41 gave";
      if (refuseAdds) return 0u;
      attached.push_back(component);
      return 1u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list) << "looked up in the list slot 41 gave";
      for (uint32_t component : attached)
        if (TypeOf(component) == type) return component;
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return failNew ? 0u : AllocFilled(size); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { deleted.push_back(block); });
    // The component base's helpers: handles hold their target directly.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [](uint32_t h, uint32_t t) {
      memory::Store32(h, t);
      return h;
    });
    Fake<Cdecl, void()>(0x22F17, [] {});
    // A new component links itself into the registry, its own links on the other side.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [](uint32_t a, uint32_t b, uint32_t value) {
      EXPECT_EQ(a, RegistryList.kAddress);
      EXPECT_EQ(b, value + offsetof(RegisteredObject, registryLinks));
      return 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) {
      released.push_back(head);
      memory::Store32(head, 0);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) {
      return uint64_t(memory::Load32(self + 84)) << 32 | memory::Load32(self + 80);
    });
    // Sounds: each start gives the next handle.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      lookedUp.push_back({pack, item, load});
      return item;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(volume, 1.0f);
      played.push_back({item, emitter});
      return int32_t(100 + played.size());
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
  }

  // The type record that a component's table names.
  static uint32_t TypeOf(uint32_t component) {
    return memory::Load32(memory::Load32(memory::Load32(component) - 4) + 12);
  }
  // The objects the owner table's slot was asked of, in order, each once.
  std::vector<uint32_t> AskedOf(uint32_t slot) const {
    std::vector<uint32_t> objects;
    auto it = asked.find(slot);
    if (it == asked.end()) return objects;
    for (uint32_t o : it->second)
      if (std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
    return objects;
  }
  uint32_t Slot(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
  void Delete(uint32_t component) {
    Call<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(Slot(component, 20), component, 1u);
  }

  struct Played {
    uint32_t item, emitter;
  };
  struct LookedUp {
    uint32_t pack, item, load;
  };
  uint32_t owner = 0, ownerVtable = 0, render = 0, renderVtable = 0, list = 0;
  math::Vec3f ownerPosition{};
  float ownerScale = 1.0f;
  bool failNew = false, refuseAdds = false;
  std::vector<uint32_t> attached, deleted, released;
  std::vector<Played> played;
  std::vector<LookedUp> lookedUp;  // the pack items asked for, in order (each answers its name)
  std::vector<int32_t> held, stopped;
  std::map<uint32_t, std::vector<uint32_t>> asked;  // owner-table slot: the objects it was asked of
};

}  // namespace components::testing_owner
