#pragma once
// A fixture for the power records and components: handles that hold their object's address,
// allocations that can be made to fail, a component base that records its destruction, and
// game objects whose slots read their answers from the object's own bytes, with a component
// list that can refuse and finds by type through the component's table.

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace powers::power_testing {

using guest::Cdecl;
using guest::Thiscall;

inline constexpr uint32_t PowerTestEntry(uint32_t k) { return dispatch::TitleEntry(26, 0xFC0 + k); }
inline constexpr uint32_t kTestNullObject = 0x44F340;

// Offsets of a test object's answers.
inline constexpr uint32_t kObjPosition = 56, kObjHeading = 100, kObjRadius = 104, kObjHeight = 108,
                          kObjRenderPart = 112, kObjList = 120, kObjBehaviour = 128, kObjStateLow = 132,
                          kObjStateHigh = 136, kObjSlot40 = 140, kObjSize = 2304;  // room for the hero fields

struct TintCall {
  uint32_t part, colour;
};

class PowerObjectsFixture : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [](uint32_t h, uint32_t target) {
      memory::Store32(h, target);
      return h;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BDF, [](uint32_t h, uint32_t from) {
      memory::Store32(h, memory::Load32(from));
      return h;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      released.push_back(h);
      memory::Store32(h, 0);
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x61EF6, [](uint32_t h, uint32_t o) {
      return uint8_t(memory::Load32(h) == o);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) {
      return uint32_t(memory::Load32(h) != o);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t o = memory::Load32(h);
      return o ? o : kTestNullObject;
    });
    Fake<Cdecl, uint32_t()>(0x4617F, [this] { return overlay; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      allocated.push_back(size);
      return failAllocations ? 0u : AllocFilled(size);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      allocated.push_back(size);
      return failAllocations ? 0u : AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t at) { freed.push_back(at); });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t at) { freed.push_back(at); });
    // The component base: the owner handle, and a destruction that leaves the owner's list.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2C0BC, [](uint32_t self, uint32_t owner) {
      memory::Store32(self + 4, 0);
      memory::Store32(self + 8, owner);
      return self;
    });
    Fake<Thiscall, void(uint32_t)>(0x2C0F3, [this](uint32_t self) {
      destroyedBases.push_back(self);
      for (auto& [list, items] : lists) items.erase(std::remove(items.begin(), items.end(), self), items.end());
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1052A9, [this](uint32_t list, uint32_t component) {
      addAttempts.push_back(component);
      if (refuseAdds) return uint8_t(0);
      lists[list].push_back(component);
      return uint8_t(1);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [this](uint32_t list, uint32_t type) {
      findTypes.push_back(type);
      for (uint32_t comp : lists[list])
        if (typeOfVtable.count(memory::Load32(comp)) && typeOfVtable[memory::Load32(comp)] == type) return comp;
      return 0u;
    });
    // Object slots.
    objectTable = Alloc(4 * 48);
    const auto slot = [this](uint32_t n, uint32_t k) { memory::Store32(objectTable + 4 * n, PowerTestEntry(k)); };
    slot(1, 0);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(0), [](uint32_t o) { return o + kObjPosition; });
    slot(3, 1);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(1), [](uint32_t o) { return memory::Load32(o + kObjHeading); });
    slot(5, 2);
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(2), [](uint32_t o) { return memory::LoadF32(o + kObjRadius); });
    slot(7, 3);
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(3), [](uint32_t o) { return memory::LoadF32(o + kObjHeight); });
    slot(38, 4);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(4), [](uint32_t o) { return memory::Load32(o + kObjRenderPart); });
    slot(41, 5);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(5), [](uint32_t o) { return o + kObjList; });
    slot(35, 6);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(6), [](uint32_t o) { return memory::Load32(o + kObjBehaviour); });
    slot(40, 7);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(7), [](uint32_t o) { return memory::Load32(o + kObjSlot40); });
    // A render part: slot 1 its model (the part's word +4), slot 12 records the tint.
    partTable = MakeVtable({0, PowerTestEntry(8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(9)});
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(8), [](uint32_t p) { return memory::Load32(p + 4); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(9), [this](uint32_t p, uint32_t colour) {
      tints.push_back({p, colour});
    });
    // The state mask from the object's bytes.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return uint64_t(memory::Load32(o + kObjStateLow)) | (uint64_t(memory::Load32(o + kObjStateHigh)) << 32);
    });
  }

  // A game object at (x, y, z) with a render part whose model word is `model`.
  uint32_t MakeObject(float x = 11.0f, float y = 13.0f, float z = 17.0f, uint32_t model = 0x5150) {
    const uint32_t o = Alloc(kObjSize);
    memory::Store32(o, objectTable);
    memory::Ref<math::Vec3f>(o + kObjPosition) = {x, y, z};
    const uint32_t part = Alloc(16);
    memory::Store32(part, partTable);
    memory::Store32(part + 4, model);
    memory::Store32(o + kObjRenderPart, part);
    return o;
  }
  std::vector<uint32_t>& Attached(uint32_t o) { return lists[o + kObjList]; }

  uint32_t objectTable = 0, partTable = 0, overlay = 0;
  bool failAllocations = false, refuseAdds = false;
  std::vector<uint32_t> allocated, freed, released, destroyedBases, addAttempts, findTypes;
  std::map<uint32_t, std::vector<uint32_t>> lists;
  std::map<uint32_t, uint32_t> typeOfVtable;
  std::vector<TintCall> tints;
};

}  // namespace powers::power_testing
