#pragma once
// A fixture for component classes: the real component base over the core's link pairs,
// owner handles, and an owner whose component list adds at the head (asking the newcomer's
// slot 5 about each attached one) and finds by the exact run-time type record.

#include <cstdint>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/components/attach.h"
#include "title/components/registered_object.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"

namespace components::component_testing {

using guest::Cdecl;
using guest::Thiscall;

inline constexpr uint32_t ComponentTestEntry(uint32_t k) { return dispatch::TitleEntry(14, 0xBE0 + k); }

inline uint32_t FirstListValue(uint32_t head) {
  const uint32_t node = memory::Load32(head);
  return node ? memory::Load32(node + 12) : 0;
}
inline std::vector<uint32_t> ListValues(uint32_t head) {
  std::vector<uint32_t> out;
  for (uint32_t n = memory::Load32(head); n; n = memory::Load32(n)) out.push_back(memory::Load32(n + 12));
  return out;
}
// The type record an object's table names through its locator.
inline uint32_t TypeRecordOf(uint32_t object) {
  const uint32_t locator = memory::Load32(memory::Load32(object) - 4);
  return locator ? memory::Load32(locator + 12) : 0;
}

class ComponentFixture : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t target) {
      core::ReleaseLinks(h);
      if (target && target != core::kNullGameObject) core::LinkPair(c, h, target + 36, target);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [this](uint32_t h, uint32_t target) {
      memory::Store32(h, 0);
      Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, h, target);
      return h;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      const uint32_t t = FirstListValue(h);
      return t ? t : core::kNullGameObject;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      allocated.push_back(size);
      return failAllocations ? 0u : AllocFilled(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t at) { freed.push_back(at); });
    Fake<Cdecl, void()>(0x22F17, [this]() {
      if (uint32_t orphan = FirstListValue(RegistryList.kAddress)) DeleteComponent(c, orphan);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1052A9, [this](uint32_t list, uint32_t comp) {
      for (uint32_t other : ListValues(list + 4)) {
        const uint32_t accepts = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
            c, memory::Load32(memory::Load32(comp) + 4 * kAcceptsSiblingSlot), comp, other);
        if (!accepts) return 0u;
      }
      core::ReleaseLinks(comp + 4);
      core::LinkPair(c, list + 4, comp + 4, comp);
      return 1u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [](uint32_t list, uint32_t type) {
      for (uint32_t v : ListValues(list + 4))
        if (TypeRecordOf(v) == type) return v;
      return 0u;
    });
    owner = MakeOwner();
  }

  // An owner with its component list at +88 (its table, then the list head), its position at
  // +56 and a table of 48 slots. The list's slot 12 records its float.
  uint32_t MakeOwner() {
    const uint32_t o = Alloc(128);
    memory::Store32(o + 88, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ComponentTestEntry(15)}));
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(15), [this](uint32_t, float v) { listFloats.push_back(v); });
    ownerTable = Alloc(4 * 48);
    memory::Store32(o, ownerTable);
    memory::Store32(ownerTable + 4 * kGetComponentListSlot, ComponentTestEntry(0));
    memory::Store32(ownerTable + 4 * 1, ComponentTestEntry(1));
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(0), [](uint32_t self) { return self + 88; });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(1), [](uint32_t self) { return self + 56; });
    return o;
  }
  std::vector<uint32_t> Attached(uint32_t o) const { return ListValues(o + 92); }

  uint32_t owner = 0, ownerTable = 0;
  bool failAllocations = false;
  std::vector<uint32_t> allocated, freed;
  std::vector<float> listFloats;
};

}  // namespace components::component_testing
