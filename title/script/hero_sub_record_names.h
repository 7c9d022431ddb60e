#pragma once
// The names of each hero's nine upgrade sub-records (the stat tables of its powers and
// attributes), a constant table of the title's data with one 40-byte row per hero.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"

namespace script {

struct HeroSubRecordNameRow {
  uint32_t names[9];  // +0   8-bit names of sub-records 0..8
  int16_t number;     // +36  added to a figure by the hero table's number format
  uint8_t pad[2];
};
static_assert(sizeof(HeroSubRecordNameRow) == 40 && offsetof(HeroSubRecordNameRow, number) == 36);

inline constexpr uint32_t kFindHeroSubRecordIndexAt = dispatch::TitleEntry(12, 0x7D1);
inline constexpr uint32_t kGetHeroSubRecordNameAt = dispatch::TitleEntry(12, 0x7D2);

// Stand-ins for the image's names: "s<hero>_<sub-record>", each in an 8-byte slot.
inline constexpr uint32_t kHeroRows = 15;
struct HeroSubRecordNameTextsValue {
  char texts[kHeroRows][9][8];
};
constexpr HeroSubRecordNameTextsValue MakeHeroSubRecordNameTexts() {
  HeroSubRecordNameTextsValue v{};
  for (uint32_t h = 0; h < kHeroRows; ++h) {
    for (uint32_t s = 0; s < 9; ++s) {
      char* t = v.texts[h][s];
      uint32_t n = 0;
      t[n++] = 's';
      if (h >= 10) t[n++] = char('0' + h / 10);
      t[n++] = char('0' + h % 10);
      t[n++] = '_';
      t[n++] = char('0' + s);
    }
  }
  return v;
}
inline constexpr uint32_t kHeroSubRecordNameTextsAt =
    guest::UnlocatedData(12, 0x71400, sizeof(HeroSubRecordNameTextsValue));
struct HeroSubRecordNameTableValue {
  HeroSubRecordNameRow rows[kHeroRows];
};
constexpr HeroSubRecordNameTableValue MakeHeroSubRecordNameTable() {
  HeroSubRecordNameTableValue v{};
  for (uint32_t h = 0; h < kHeroRows; ++h)
    for (uint32_t s = 0; s < 9; ++s) v.rows[h].names[s] = kHeroSubRecordNameTextsAt + 8 * (9 * h + s);
  return v;
}
GUEST_STAND_IN_VALUE(HeroSubRecordNameTextsValue, kHeroSubRecordNameTexts, 12, 0x71400, MakeHeroSubRecordNameTexts());
GUEST_UNREACHED(kHeroSubRecordNameTexts, 0, "the sub-record name table (kHeroSubRecordNameTable)",
                "they are the stand-in table's own names; a table read from the disc points at the disc's");
GUEST_STAND_IN_VALUE(HeroSubRecordNameTableValue, kHeroSubRecordNameTable, 12, 0x71100, MakeHeroSubRecordNameTable());
// Found in the image: the table GetHeroSubRecordName reads a name from by the hero and the
// sub-record, the routine HeroTable::PowerStatValue calls first for the name it hands on.
GUEST_LOCATE(kHeroSubRecordNameTable, 0, guest::IndexedAddress(0x7125C, 1).Of(1).ThroughCall(1, 3));

}  // namespace script

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace script {

inline constexpr guest::Entry<kFindHeroSubRecordIndexAt, guest::Cdecl,
                              int32_t(int32_t hero, uint32_t name)>
    kFindHeroSubRecordIndex;
inline constexpr guest::Entry<kGetHeroSubRecordNameAt, guest::Cdecl,
                              uint32_t(int32_t hero, int32_t index)>
    kGetHeroSubRecordName;

}  // namespace script
