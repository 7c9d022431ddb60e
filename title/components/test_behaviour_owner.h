#pragma once
// A fixture for the tests of the components' per-frame behaviours: components whose table's
// slot 20 (the deleting destructor) is a recording fake, owners and member objects whose
// virtual slots are fakes at this file's entries, handles that hold their target directly,
// and one log of the calls in the order they came, so that a test can tell what happened
// after a component deleted itself.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace components::behaviour_testing {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// Test-only entries: object o (0 to 7) has its slot s at BehaviourEntry(0x40 * o + s).
inline constexpr uint32_t BehaviourEntry(uint32_t k) { return dispatch::TitleEntry(15, 0xD00 + k); }
inline constexpr uint32_t kBehaviourSlots = 48;
inline constexpr uint32_t kBehaviourDeleteEntry = 0x1FF;
inline constexpr uint32_t kBehaviourNullObject = 0x44F340;
inline constexpr uint32_t kBehaviourHandleGetAt = 0xCE880;
inline constexpr uint32_t kBehaviourHandleSetAt = 0xD0246;
inline constexpr uint32_t kBehaviourGetStateMaskAt = 0x5A26A;

class BehaviourTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t)>(kBehaviourHandleGetAt, [](uint32_t h) {
      const uint32_t target = memory::Load32(h);
      return target ? target : kBehaviourNullObject;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(kBehaviourHandleSetAt, [this](uint32_t h, uint32_t target) {
      handleSets.push_back({h, target});
      log.push_back("handle set");
      memory::Store32(h, target == kBehaviourNullObject ? 0 : target);
    });
    // The state mask of the test objects: the words +80 and +84, as the game object keeps them.
    Fake<Thiscall, uint64_t(uint32_t)>(kBehaviourGetStateMaskAt, [](uint32_t self) {
      return uint64_t(memory::Load32(self + 84)) << 32 | memory::Load32(self + 80);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(BehaviourEntry(kBehaviourDeleteEntry),
                                                 [this](uint32_t self, uint32_t flags) {
                                                   deletes.push_back({self, flags});
                                                   log.push_back("delete");
                                                   return self;
                                                 });
    owner = MakeObject(0, 0x800);
  }

  // Object number o (0 is the owner, 1 to 7 its members) of `size` bytes: its table's slots
  // stand at BehaviourEntry(0x40 * o + slot); a slot the test does not fake traps.
  uint32_t MakeObject(uint32_t o, uint32_t size) {
    const uint32_t object = Alloc(size);
    const uint32_t table = Alloc(4 * kBehaviourSlots);
    for (uint32_t i = 0; i < kBehaviourSlots; ++i) memory::Store32(table + 4 * i, BehaviourEntry(0x40 * o + i));
    memory::Store32(object, table);
    made[o].push_back(object);
    return object;
  }
  // Whether an object was made as object number o.
  bool MadeAs(uint32_t o, uint32_t object) const {
    return std::find(made[o].begin(), made[o].end(), object) != made[o].end();
  }
  static constexpr uint32_t SlotOf(uint32_t o, uint32_t slot) { return BehaviourEntry(0x40 * o + slot); }
  static constexpr uint32_t OwnerSlot(uint32_t slot) { return SlotOf(0, slot); }

  // A component of `size` bytes owned by `who`, whose table's slot 20 records its deletion.
  uint32_t MakeComponent(uint32_t size, uint32_t who) {
    const uint32_t component = Alloc(size);
    const uint32_t table = Alloc(4 * 21);
    for (uint32_t i = 0; i < 21; ++i) memory::Store32(table + 4 * i, BehaviourEntry(kBehaviourDeleteEntry - 1));
    memory::Store32(table + 4 * 20, BehaviourEntry(kBehaviourDeleteEntry));
    memory::Store32(component, table);
    memory::Store32(component + 8, who);
    return component;
  }
  uint32_t MakeComponent(uint32_t size) { return MakeComponent(size, owner); }

  // A fake of slot 1 of object o that answers a pointer to a fixed position and logs "position";
  // asked of an object not made as number o, it fails the test and logs "position of another".
  void FakePosition(uint32_t o, const Vec3f& at) {
    const uint32_t p = Alloc(12);
    memory::Ref<Vec3f>(p) = at;
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(o, 1), [this, o, p](uint32_t self) {
      EXPECT_TRUE(MadeAs(o, self)) << "the position of object " << o << " asked of another";
      log.push_back(MadeAs(o, self) ? "position" : "position of another");
      return p;
    });
  }
  // A fake of slot `slot` of object number o that answers `value`; asked of any other object
  // than `object`, it fails the test.
  template <class T = uint32_t>
  void Answers(uint32_t o, uint32_t slot, uint32_t object, T value) {
    Fake<Thiscall, T(uint32_t)>(SlotOf(o, slot), [o, slot, object, value](uint32_t self) {
      EXPECT_EQ(self, object) << "slot " << slot << " of object " << o;
      return value;
    });
  }
  void SetMask(uint32_t object, uint32_t low, uint32_t high = 0) {
    memory::Store32(object + 80, low);
    memory::Store32(object + 84, high);
  }

  // Whether the delete was the last call the update made.
  bool DeletedLast() const { return !log.empty() && log.back() == "delete" && deletes.size() == 1; }

  struct HandleSet {
    uint32_t handle, target;
  };
  uint32_t owner = 0;
  std::vector<uint32_t> made[8];  // the objects made as each number
  std::vector<std::string> log;
  std::vector<std::pair<uint32_t, uint32_t>> deletes;
  std::vector<HandleSet> handleSets;
};

}  // namespace components::behaviour_testing
