/*
 * Reads a power's name pointer from a guest table; hero 2, power 3 is entry 23, byte offset 92.
 */
#include "title/script/hero_power_names.h"

#include "host/runtime/memory.h"

namespace script {

uint32_t GetHeroPowerName(int32_t hero, int32_t power) {
  return memory::Load32(kHeroPowerNameTable + uint32_t(hero) * kHeroPowerNamesPerHero * 4 + uint32_t(power) * 4);
}
GUEST_ROUTINE(0x70B46, GetHeroPowerName, guest::Cdecl);

}  // namespace script
