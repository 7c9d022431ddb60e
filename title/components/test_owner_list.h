/*
 * Handles, the component list and state masks work on guest memory here, linked through
 * core::LinkPair, so following a handle or walking a list gives real results instead of scripted
 * ones. SetUp runs the pool's initialiser, installs the fakes and then makes owner, whose table
 * answers the list and position slots with addresses inside the object. Adding a component takes
 * it out of the list it was in and puts it on the owner's, where Attached shows it. The counters
 * and vectors record allocations, adds and frees for a test to check.
 */
#pragma once
// An owner with a component list for the tests of component classes: the list's add and find,
// handles, the allocator and the orphan sweep faked with their owners' contracts.

#include <cstdint>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/attach.h"
#include "title/components/registered_object.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/libs/entries.h"

namespace components::testing_owner_list {

// SetUp calls this entry as it stands and puts fakes at the others below.
inline constexpr uint32_t kOwnerListTestInitPoolAt = 0x527FE;
inline constexpr uint32_t kOwnerListTestOperatorNewAt = 0x558BA;
inline constexpr uint32_t kOwnerListTestOperatorDeleteAt = 0x558D4;
inline constexpr uint32_t kOwnerListTestInitHandleAt = 0x13C94;
inline constexpr uint32_t kOwnerListTestHandleGetAt = 0xCE880;
inline constexpr uint32_t kOwnerListTestHandleSetAt = 0xD0246;
inline constexpr uint32_t kOwnerListTestDeleteOrphanAt = 0x22F17;
inline constexpr uint32_t kOwnerListTestListAddAt = 0x1052A9;
inline constexpr uint32_t kOwnerListTestListFindAt = 0x10538A;
inline constexpr uint32_t kOwnerListTestGetStateMaskAt = 0x5A26A;
inline constexpr uint32_t kOwnerListTestSetStateMaskAt = 0x5D91F;
inline constexpr uint32_t kOwnerListTestListState10At = 0x5A845;

inline std::vector<uint32_t> OwnerListMembers(uint32_t head) {
  std::vector<uint32_t> out;
  // A node's first word is the next node and its word at +12 the object. The result is a snapshot,
  // so a caller can loop over it while guest code changes the list; a zero head gives an empty
  // vector.
  for (uint32_t n = memory::Load32(head); n; n = memory::Load32(n)) out.push_back(memory::Load32(n + 12));
  return out;
}

class OwnerListTest : public testing_guest::GuestTest {
 protected:
  static constexpr uint32_t kOwnerListOfAt = dispatch::TitleEntry(14, 0xCE0);
  static constexpr uint32_t kOwnerPositionAt = dispatch::TitleEntry(14, 0xCE1);
  static constexpr uint32_t kListOffset = 88;  // where the test owners keep their list
  static constexpr uint32_t kOwnerSize = 2048;  // room for a hero's members

  void SetUp() override {
    GuestTest::SetUp();
    Call<guest::Cdecl, void()>(kOwnerListTestInitPoolAt);
    Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kOwnerListTestHandleSetAt, [this](uint32_t h, uint32_t target) {
      // The old link goes first, so a handle never holds two targets. A target of 0 or the null
      // object then leaves it empty.
      core::ReleaseLinks(h);
      if (target && target != core::kNullGameObject)
        core::LinkPair(c, h, target + offsetof(core::GameObject, referrers), target);
    });
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kOwnerListTestInitHandleAt, [this](uint32_t h, uint32_t target) {
      // The handle may lie in a block full of leftover bytes. Without this zero, the set call
      // would try to release links through garbage.
      memory::Store32(h, 0);
      Call<guest::Cdecl, void(uint32_t, uint32_t)>(kOwnerListTestHandleSetAt, h, target);
      return h;
    });
    Fake<guest::Cdecl, uint32_t(uint32_t)>(kOwnerListTestHandleGetAt, [](uint32_t h) {
      const uint32_t node = memory::Load32(h);
      // An empty handle answers the null object's address, not 0, so callers have to compare with
      // that.
      return node ? memory::Load32(node + 12) : core::kNullGameObject;
    });
    Fake<guest::Cdecl, uint32_t(uint32_t)>(kOwnerListTestOperatorNewAt, [this](uint32_t size) {
      ++allocations;
      lastSize = size;
      // A block as the allocator hands it out: it holds what the last owner left.
      return AllocFilled(size);
    });
    // The block is noted but not reused, so its contents can still be inspected after the free.
    Fake<guest::Cdecl, void(uint32_t)>(kOwnerListTestOperatorDeleteAt, [this](uint32_t at) { freed.push_back(at); });
    Fake<guest::Cdecl, void()>(kOwnerListTestDeleteOrphanAt, [this]() {
      // One call deletes at most the component at the head of the registry list; an empty list, or
      // a node without an object, leaves nothing to do.
      const uint32_t node = memory::Load32(RegistryList.kAddress);
      if (const uint32_t orphan = node ? memory::Load32(node + 12) : 0) DeleteComponent(c, orphan);
    });
    // The list: add asks the newcomer's slot 5 about each attached one, then moves it to the
    // head; find matches the exact run-time type.
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kOwnerListTestListAddAt, [this](uint32_t list, uint32_t comp) {
      ++adds;
      if (refuseAdds) return 0u;
      // The newcomer is asked about the members one by one, and a single 0 refuses it before its
      // links are touched, so it stays in the list it was in. With no members it is accepted
      // unasked. adds counts refused calls too.
      for (uint32_t other : OwnerListMembers(list)) {
        if (!guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
                c, memory::Load32(memory::Load32(comp) + 4 * kAcceptsSiblingSlot), comp, other))
          return 0u;
      }
      // The component's link at +4 must be free before it is tied to the new list, or it would
      // stay in the earlier one as well.
      core::ReleaseLinks(comp + 4);
      core::LinkPair(c, list, comp + 4, comp);
      return 1u;
    });
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(kOwnerListTestListFindAt, [this](uint32_t list, uint32_t type) {
      for (uint32_t v : OwnerListMembers(list))
        if (crt::kTypeIdOfObject(c, v) == type) return v;
      return 0u;
    });
    Fake<guest::Thiscall, uint64_t(uint32_t)>(kOwnerListTestGetStateMaskAt, [](uint32_t o) {
      return memory::Ref<core::GameObject>(o).StateMask();
    });
    Fake<guest::Thiscall, void(uint32_t, uint32_t, uint32_t)>(kOwnerListTestSetStateMaskAt,
                                                              [](uint32_t o, uint32_t lo, uint32_t hi) {
                                                                memory::Ref<core::GameObject>(o).stateMaskLow = lo;
                                                                memory::Ref<core::GameObject>(o).stateMaskHigh = hi;
                                                              });
    Fake<guest::Cdecl, void(uint32_t)>(kOwnerListTestListState10At, [this](uint32_t o) {
      listState10.push_back(o);
      // Replaces bits 4 to 7 with 1 and keeps the rest: 0x85 becomes 0x05 | 0x10 = 0x15.
      memory::Ref<core::GameObject>(o).stateMaskLow = (memory::Ref<core::GameObject>(o).stateMaskLow & ~0xF0u) | 0x10;
    });
    Fake<guest::Thiscall, uint32_t(uint32_t)>(kOwnerListOfAt, [](uint32_t o) { return o + kListOffset; });
    // This is the address of the live field, so a write through it moves the owner.
    Fake<guest::Thiscall, uint32_t(uint32_t)>(kOwnerPositionAt,
                                              [](uint32_t o) { return o + uint32_t(offsetof(core::GameObject, position)); });
    owner = NewOwner();
  }

  uint32_t NewOwner() {
    const uint32_t o = Alloc(kOwnerSize);
    // Each owner gets a table of its own, so a test can replace a slot for one owner without
    // affecting another.
    const uint32_t table = Alloc(4 * 44);
    memory::Store32(o, table);
    memory::Store32(table + 4 * kGetComponentListSlot, kOwnerListOfAt);
    memory::Store32(table + 4 * core::kSlotPosition, kOwnerPositionAt);
    memory::Ref<core::GameObject>(o).flags70 = 0xFC;
    return o;
  }
  std::vector<uint32_t> Attached(uint32_t o) { return OwnerListMembers(o + kListOffset); }
  uint32_t TypeOf(uint32_t component) { return crt::kTypeIdOfObject(c, component); }
  // Deletes the way guest code does, through the component's table, so the class's own slot runs
  // with the given flags.
  uint32_t Slot20(uint32_t component, uint32_t flags) {
    return guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t)>(
        c, memory::Load32(memory::Load32(component) + 4 * kDeletingDestructorSlot), component, flags);
  }

  uint32_t owner = 0;
  bool refuseAdds = false;
  int allocations = 0, adds = 0;
  uint32_t lastSize = 0;
  std::vector<uint32_t> freed, listState10;
};

}  // namespace components::testing_owner_list
