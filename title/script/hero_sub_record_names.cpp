/*
 * Maps a hero's sub-record names to their indices 0 to 8 and back through one constant table, both
 * routines finding the hero's row by the same address sum.
 */
#include "title/script/hero_sub_record_names.h"

#include "title/libs/entries.h"

namespace script {

namespace {
// The hero must have a row in the table; hero 2's row starts 80 bytes in.
uint32_t SubRecordNameRow(int32_t hero) {
  return kHeroSubRecordNameTable.kAddress + sizeof(HeroSubRecordNameRow) * uint32_t(hero);
}
}  // namespace

// A name that matches none also gives 0, like the first.
int32_t FindHeroSubRecordIndex(X86Context& c, int32_t hero, uint32_t name) {
  for (int32_t i = 0; i < 9; ++i)
    if (crt::kStricmp(c, name, memory::Ref<HeroSubRecordNameRow>(SubRecordNameRow(hero)).names[i]) == 0) return i;
  return 0;
}
GUEST_ROUTINE(kFindHeroSubRecordIndexAt, FindHeroSubRecordIndex, guest::Cdecl);

uint32_t GetHeroSubRecordName(int32_t hero, int32_t index) {
  return memory::Ref<HeroSubRecordNameRow>(SubRecordNameRow(hero)).names[index];
}
GUEST_ROUTINE(kGetHeroSubRecordNameAt, GetHeroSubRecordName, guest::Cdecl);

}  // namespace script
