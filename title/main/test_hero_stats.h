/*
 * Lets code under test reach the host-side stats map by two routes: a virtual call through db's
 * vtable that tells whether a stat exists, and a direct call that returns its value. Both build
 * the same text key, so one map entry serves both. The installed fakes hold a pointer to the
 * object, so it must stay in place while they can be called; entries may still change after
 * Install, since each call searches the map anew.
 */
#pragma once
// A text database of stat tables for the hero families' tests: a map of (table, column, row)
// texts answers the database's value test and GetFloatByKeys; missing stats read -1.

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/main/hero_table.h"
#include "title/script/keyed_lookup.h"

namespace mainloop::testing_hero {

inline constexpr uint32_t kStatsHasValueAt = 0xFD0F0300;
inline constexpr float kMissingStat = -1.0f;

struct StatTableFakes {
  uint32_t db = 0;
  std::map<std::string, float> stats;

  // Keys compare by content and case, not by address: texts "a", "b" and "c" give "a|b|c".
  static std::string Key(uint32_t t, uint32_t k, uint32_t r) {
    return memory::ReadGuestCString(t, 64) + "|" + memory::ReadGuestCString(k, 64) + "|" + memory::ReadGuestCString(r, 64);
  }
  void Install(testing_guest::GuestTest& t) {
    using guest::Cdecl;
    using guest::Thiscall;
    t.PlantF32(0x1B3D48, kMissingStat);
    // The image's level-name table: eight name addresses.
    for (uint32_t l = 0; l < 8; ++l)
      memory::Store32(kLevelNames.kAddress + 4 * l, t.AllocString("bonus" + std::to_string(l)));
    db = t.Alloc(8);
    memory::Store32(db, t.MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kStatsHasValueAt}));
    t.Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    // The key's first word is the name's own address, which the value test loads back to read the
    // text.
    t.Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(script::kKeyedLookupLookupAt, [](uint32_t out, uint32_t name) {
      memory::Store32(out, name);
      memory::Store32(out + 4, 0);
      return out;
    });
    t.Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kStatsHasValueAt, [this](uint32_t, uint32_t tk, uint32_t k, uint32_t r) {
          return stats.count(Key(memory::Load32(tk), memory::Load32(k), memory::Load32(r))) != 0;
        });
    // Here the arguments are the text addresses themselves, so nothing is loaded through them.
    t.Fake<Cdecl, float(uint32_t, uint32_t, uint32_t)>(0x45340, [this](uint32_t tk, uint32_t k, uint32_t r) {
      auto it = stats.find(Key(tk, k, r));
      return it == stats.end() ? kMissingStat : it->second;
    });
    // The ending zero takes part in the comparison, so "ab" ranks below "abc".
    t.Fake<Cdecl, int32_t(uint32_t, uint32_t)>(crt::kStricmp.kAddress, [](uint32_t a, uint32_t b) {
      for (uint32_t i = 0;; ++i) {
        int x = std::tolower(memory::Load8(a + i)), y = std::tolower(memory::Load8(b + i));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
      }
    });
  }
};

inline std::string UpgradeKeyText(int32_t l) { return memory::ReadGuestCString(UpgradeLevelKey(uint32_t(l)), 8); }
// No range check: i must lie in 0 to 7.
inline std::string NameIn(uint32_t table, int i) {
  return memory::ReadGuestCString(memory::Ref<NameTableValue<8>>(table).names[i], 16);
}

}  // namespace mainloop::testing_hero
