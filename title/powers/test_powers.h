#pragma once
// The power base's test fixture: a text database that answers per (table, stat, level), a
// registry with planted descriptors, and a hero with its player slot and power-use state
// whose routines are fakes that record what they were asked.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/power_base.h"

namespace powers::testing_powers {

using guest::Cdecl;
using guest::ThisCdecl;
using guest::Thiscall;

inline constexpr uint32_t kLevelKeysAt = 0x1E3958;
inline constexpr uint32_t kOneAt = 0x1B3D70;
inline constexpr uint32_t kStepSecondsAt = 0x1B479C;
inline constexpr uint32_t kRandomScaleAt = 0x1B4954;
// Addresses of the image's stat names.
inline constexpr uint32_t kEnergyCostStat = 0x1BD46C;
inline constexpr uint32_t kNamed16Stat = 0x1BD4C0;
inline constexpr uint32_t kValueBStat = 0x1BD4C8;

class PowersTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(kOneAt, 1.0f);
    PlantF32(kStepSecondsAt, 1.0f / 60.0f);
    PlantF32(kRandomScaleAt, 1.0f / 65536.0f);
    for (uint32_t l = 0; l < 8; ++l) PlantU32(kLevelKeysAt + 4 * l, AllocString("level" + std::to_string(l)));
    Fake<ThisCdecl, float(uint32_t, uint8_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x70DF4, [this](uint32_t ref, uint8_t mode, uint8_t heroIndex, uint32_t table, uint32_t stat, uint32_t key) {
          queries.push_back({ref, mode, heroIndex, memory::ReadGuestCString(table, 100), stat,
                             memory::ReadGuestCString(key, 20)});
          const auto it = stats.find({memory::ReadGuestCString(table, 100), stat, memory::ReadGuestCString(key, 20)});
          return it == stats.end() ? -1.0f : it->second;
        });
    hero = Alloc(2048);
    memory::Store32(hero, Table(std::vector<uint32_t>(48, 0)));
    Hero().player = 1;
    Hero().previousState = 6;
    Hero().pendingState = hero::kNoState;
    hero::PlayerSlot& s = Slot();
    s.heroIndex = 4;
    s.level = 3;
    s.energy = 50.0f;
    s.maxEnergy = 80.0f;
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      if (o == hero) return heroMask;
      const auto it = masks.find(o);
      EXPECT_NE(it, masks.end()) << "state mask of an unknown object";
      return it == masks.end() ? uint64_t(0) : it->second;
    });
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return partner;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1C418, [this](uint32_t record) {
      EXPECT_EQ(record, 0x2ADF14u);
      return freeEnergy ? 1u : 0u;
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t player, int32_t code) {
      voices.push_back({player, code});
    });
  }

  // The activating instance's two calls on its hero: attached to the hero, then made its active
  // power (or none, when it ends), each with the instance the test's allocator handed out
  // (`instance`, read at the call).
  void FakeActivation(const uint32_t& instance) {
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x7E6EC, [this, &instance](uint32_t o, uint32_t object) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(object, instance);
      activations.push_back("attached");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x883AA, [this, &instance](uint32_t state, uint32_t object) {
      EXPECT_EQ(state, hero + kHeroPowerUseState);
      EXPECT_TRUE(object == instance || object == 0) << "the instance made active, or none";
      memory::Store32(state + 28, object);  // the state's active power
      activations.push_back(object ? "active" : "none active");
    });
  }
  // Gives the hero a pack: the record at hero +608 whose first word is the pack's name; returns the name.
  uint32_t GiveHeroPack(const std::string& name) {
    const uint32_t record = Alloc(4), pack = AllocString(name);
    memory::Store32(record, pack);
    memory::Store32(hero + 608, record);
    return pack;
  }
  // An ending instance giving its hero back: the power-use state's upper tracks reset, then the
  // state the hero was in before the power (the fixture's previous state) asked of the hero.
  void FakeOwnerRelease() {
    Fake<Thiscall, void(uint32_t)>(0x882E6, [this](uint32_t state) {
      EXPECT_EQ(state, hero + kHeroPowerUseState);
      activations.push_back("tracks reset");
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t o, int32_t state) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(state, Hero().previousState);
      activations.push_back("state " + std::to_string(state));
      return 1u;
    });
  }

  // A guest table of the given slots.
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(uint32_t(4 * slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) memory::Store32(t + 4 * uint32_t(i), slots[i]);
    return t;
  }
  void SetSlot(uint32_t object, uint32_t slot, uint32_t at) { memory::Store32(memory::Load32(object) + 4 * slot, at); }

  // The value the text database gives for a table's stat at a level.
  void SetStat(const std::string& table, uint32_t stat, int32_t level, float v) {
    stats[{table, stat, "level" + std::to_string(level)}] = v;
  }
  hero::HeroCharacter& Hero() { return hero::Hero(hero); }
  hero::PlayerSlot& Slot() { return hero::PlayerSlotOf(1); }

  // A descriptor built by the base constructor, with its stat table's name and hero byte set.
  uint32_t MakeDescriptor(int32_t heroIndex, const std::string& key, std::initializer_list<uint32_t> slots) {
    const uint32_t d = Alloc(sizeof(PowerDescriptor));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        kDescriptorConstructAt, d, 8, heroIndex, AllocString(key), 0, 0);
    Descriptor(d).vtable = MakeVtable(slots);
    memory::CopyToGuest(d + offsetof(PowerDescriptor, stats) + 4, key.c_str(), key.size() + 1);
    Descriptor(d).stats.heroIndex = uint8_t(heroIndex);
    return d;
  }
  // A power's descriptor as start-up builds it: its own constructor run on the descriptor slot
  // of `slotId`, with its table's slots dispatched and the start slot left empty.
  uint32_t StartupDescriptor(uint32_t vtable, uint32_t slotId, uint32_t constructAt) {
    PlantU32(vtable + 4 * kDescriptorStartSlot, 0);
    dispatch::PlantVirtuals(vtable);
    const uint32_t d = PowerDescriptorAddress(slotId);
    Call<Thiscall, uint32_t(uint32_t)>(constructAt, d);
    return d;
  }

  struct Query {
    uint32_t ref;
    uint8_t mode;
    uint8_t heroIndex;
    std::string table;
    uint32_t stat;
    std::string key;
  };
  std::vector<Query> queries;
  std::map<std::tuple<std::string, uint32_t, std::string>, float> stats;
  std::vector<std::pair<int32_t, int32_t>> voices;
  std::vector<std::string> activations;
  uint32_t hero = 0;
  uint64_t heroMask = 0x100000;
  std::map<uint32_t, uint64_t> masks;  // of other objects
  bool partner = false;
  bool freeEnergy = false;
};

}  // namespace powers::testing_powers
