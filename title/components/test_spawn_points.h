/*
 * Builds an emulated level in which the spawn-point routines, called at their guest entries, meet
 * fakes that log what they are asked. SetUp plants the constants and installs the fakes; a test
 * then calls Create, Spawn or Prune and reads the recording vectors. The fakes capture the fixture
 * and read hookBuilds, hookedSize, sizes and listenerOf at the moment of the call, so a test may
 * change these between two calls. Objects made by the hook dispatch through objectTable, while
 * those built by the faked base constructor use the base game object's table.
 */
#pragma once
// A level with spawn points for the tests of spawn points and the slot table: the base game
// object, handles, the object hook, the free-spot query and the state-bit factory faked with
// their owners' contracts.

#include <bit>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "title/components/test_owner_list.h"
#include "title/components/object_slot_table.h"
#include "title/components/spawn_points.h"
#include "title/core/hero_copy.h"
#include "title/core/link_pairs.h"

namespace components::testing_spawn {

using guest::Cdecl;
using guest::Thiscall;

inline constexpr uint32_t kSpawnTestGameObjectAt = 0x5D65A;
inline constexpr uint32_t kSpawnTestGameObjectDestroyAt = 0x5D7EA;
inline constexpr uint32_t kSpawnTestSetWord8At = 0x5A1CB;
inline constexpr uint32_t kSpawnTestListState20At = 0x5A88C;
inline constexpr uint32_t kSpawnTestEventHookAt = 0x59653;
inline constexpr uint32_t kSpawnTestFreeSpotAt = 0x5AE4B;
inline constexpr uint32_t kSpawnTestStateBitAt = 0x34B41;
inline constexpr uint32_t kSpawnTestHandleGetAt = 0xCE880;
inline constexpr uint32_t kSpawnTestHandleSetAt = 0xD0246;
inline constexpr uint32_t kSpawnTestForEachGridAt = 0x59177;
inline constexpr uint32_t kSpawnTestFixedStringAt = 0x68FB7;

// Takes the address of the cell holding the first node, not the node itself. A node keeps its next
// pointer at +0, so head cell and node are read alike; the value lies at +12. An empty list gives
// an empty vector.
inline std::vector<uint32_t> SpawnListValues(uint32_t head) {
  std::vector<uint32_t> out;
  for (uint32_t n = memory::Load32(head); n; n = memory::Load32(n)) out.push_back(memory::Load32(n + 12));
  return out;
}

inline SpawnPointObject& SpawnRec(uint32_t o) { return memory::Ref<SpawnPointObject>(o); }

class SpawnPointTest : public testing_owner_list::OwnerListTest {
 protected:
  // Test-only entries outside the image's range.
  static constexpr uint32_t kSizeValueAt = dispatch::TitleEntry(14, 0xCF0);
  static constexpr uint32_t kSetSizeValueAt = dispatch::TitleEntry(14, 0xCF1);
  static constexpr uint32_t kObjectDeleteAt = dispatch::TitleEntry(14, 0xCF2);
  // SetUp installs a fake for this entry but none for the two below it, so a test that reaches
  // those has to supply its own.
  static constexpr uint32_t kListenerOfAt = dispatch::TitleEntry(14, 0xCF3);
  static constexpr uint32_t kListenerNotifyAt = dispatch::TitleEntry(14, 0xCF4);
  static constexpr uint32_t kListenerNameAt = dispatch::TitleEntry(14, 0xCF5);

  void SetUp() override {
    // Handles, the allocator, the link pool and the state mask come with the owner fixture.
    OwnerListTest::SetUp();
    PlantF32(kSpawnTicksPerSecond.kAddress, 60.0f);
    PlantF32(0x1B479C, 1.0f / 30.0f);  // the image's tick-to-time constant
    PlantF32(0x1B4994, 1.5f);          // and probe radius
    PlantString(kSpawnPointTypeName, "Spawner");  // the factory's spawn-point type name
    // The base game object, with the fields its constructor gives.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        kSpawnTestGameObjectAt, [](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          core::GameObject& g = memory::Ref<core::GameObject>(self);
          g.vtable = core::kGameObjectVtable;
          // A new object must start without links, because the faked destructor hands the words
          // from referrers onward to ReleaseLinks.
          g.referrers = g.listMembership = g.gridMembership = 0;
          g.name = name;
          g.properties = props;
          g.randomState = 0;
          g.position = {x, y, z};
          g.flags70 = 0xFC;
          // Seen as one 64-bit mask, the two words read 0x0000000200010000.
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          return self;
        });
    // Logs the call before releasing the links, so destroyedBases holds the bases in the order of
    // their destruction.
    Fake<Thiscall, void(uint32_t)>(kSpawnTestGameObjectDestroyAt, [this](uint32_t self) {
      destroyedBases.push_back(self);
      core::ReleaseLinks(self + offsetof(core::GameObject, referrers));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSpawnTestSetWord8At, [](uint32_t self, uint32_t v) {
      memory::Store32(self + offsetof(core::GameObject, word8), v);
    });
    Fake<Cdecl, void(uint32_t)>(kSpawnTestListState20At, [this](uint32_t o) { listState20.push_back(o); });
    Fake<Cdecl, bool(uint32_t)>(kSpawnTestStateBitAt, [this](uint32_t o) {
      stateBitAttached.push_back(o);
      return true;
    });
    // The object hook builds an object of the type at the position; its size value is
    // `hookedSize`, the spawn point's own is `spawnerSize`.
    objectTable = Alloc(4 * 44);
    // The table has 44 slots of four bytes. Only these three are filled here, so a virtual call
    // through another slot has no fake behind it.
    memory::Store32(objectTable + 4 * core::kSlotRadius, kSizeValueAt);
    memory::Store32(objectTable + 4 * core::kSlotDelete, kObjectDeleteAt);
    memory::Store32(objectTable + 4 * kSlotSpawnListener, kListenerOfAt);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kSpawnTestEventHookAt, [this](uint32_t type, uint32_t x, uint32_t y, uint32_t z, uint32_t value, uint32_t) {
          // Logged before the hookBuilds test, so a refused request is recorded too. The
          // coordinates arrive as raw float bits: 10.0f comes in as 0x41200000, which is why the
          // position is set through bit_cast.
          hookCalls.push_back({type, x, y, z, value});
          if (!hookBuilds) return 0u;
          const uint32_t o = NewObject();
          memory::Ref<core::GameObject>(o).position = {std::bit_cast<float>(x), std::bit_cast<float>(y),
                                                       std::bit_cast<float>(z)};
          return o;
        });
    // Only records the call and its flags; the object's memory stays readable for later checks.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kObjectDeleteAt, [this](uint32_t self, uint32_t flags) {
      deletedObjects.push_back({self, flags});
      return self;
    });
    // An object without an entry in listenerOf answers 0, meaning no listener.
    Fake<Thiscall, uint32_t(uint32_t)>(kListenerOfAt, [this](uint32_t o) {
      auto it = listenerOf.find(o);
      return it == listenerOf.end() ? 0u : it->second;
    });
    // Size values: the base game object's slots 4 and 5 (a spawn point keeps the base's).
    PlantU32(core::kGameObjectVtable + 4 * core::kSlotSetRadius, kSetSizeValueAt);
    PlantU32(core::kGameObjectVtable + 4 * core::kSlotRadius, kSizeValueAt);
    // An entry in sizes wins over hookedSize. With hookedSize 1 and sizes[o] = 2, o answers 2 and
    // an object without an entry answers 1.
    Fake<Thiscall, double(uint32_t)>(kSizeValueAt, [this](uint32_t o) {
      auto it = sizes.find(o);
      return double(it == sizes.end() ? hookedSize : it->second);
    });
    Fake<guest::Conv<guest::kCalleePops, guest::Reg::Ecx>, void(uint32_t, float)>(
        kSetSizeValueAt, [this](uint32_t o, float v) { sizes[o] = v; });
  }

  // Sets these fields directly without running the faked constructor, so such an object has
  // neither a position nor a state mask of its own choosing.
  uint32_t NewObject() {
    const uint32_t o = Alloc(sizeof(core::GameObject));
    core::GameObject& g = memory::Ref<core::GameObject>(o);
    g.vtable = objectTable;
    g.flags70 = 0xFC;
    g.name = AllocString("Grunt");
    return o;
  }

  // The level loader keeps property keys in lower case.
  uint32_t Properties(const std::vector<std::string>& entries) {
    // One word more than there are entries is allocated and the loop never writes it, so an end
    // mark there depends on Alloc giving zeroed memory.
    const uint32_t list = Alloc(4 * uint32_t(entries.size() + 1));
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string e = entries[i];
      // Stops at the equals sign, so "Type=Grunt" becomes "type=Grunt" and the value keeps its
      // case. The cast to uint8_t is needed because tolower is undefined for negative characters.
      for (size_t k = 0; k < e.size() && e[k] != '='; ++k) e[k] = char(std::tolower(uint8_t(e[k])));
      memory::Store32(list + 4 * uint32_t(i), AllocString(e));
    }
    return list;
  }

  // The position is passed as the address of three consecutive floats.
  uint32_t Create(const std::vector<std::string>& props, float x = 10, float y = 20, float z = 30) {
    const uint32_t position = Alloc(12);
    memory::StoreF32(position, x);
    memory::StoreF32(position + 4, y);
    memory::StoreF32(position + 8, z);
    return Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kCreateSpawnPointAt, position, Properties(props));
  }

  bool Spawn(uint32_t s) { return Call<Thiscall, bool(uint32_t)>(kSpawnPointSpawnAt, s); }
  int32_t Prune(uint32_t s) { return Call<Thiscall, int32_t(uint32_t)>(kSpawnPointPruneSpawnedAt, s); }

  struct HookCall {
    // The coordinates are kept as the raw words the hook received; compare them as float bits.
    uint32_t type, x, y, z, value;
  };
  uint32_t objectTable = 0;
  bool hookBuilds = true;
  float hookedSize = 0;
  std::map<uint32_t, float> sizes;
  std::map<uint32_t, uint32_t> listenerOf;
  std::vector<HookCall> hookCalls;
  // Each pair is the object and the flags its delete slot was given.
  std::vector<std::pair<uint32_t, uint32_t>> deletedObjects;
  std::vector<uint32_t> listState20, stateBitAttached, destroyedBases;
};

}  // namespace components::testing_spawn
