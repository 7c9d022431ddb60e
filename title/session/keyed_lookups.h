#pragma once
// Numbers of the text database asked for by three keys in one call, and one fixed stat of the
// hero a game object is.

#include <cstdint>

#include "host/runtime/bind.h"

namespace session {

// The names of the heroes by hero index (title image).
inline constexpr uint32_t kHeroNameTable = 0x1E020C;
// The two fixed keys of the hero stat.
inline constexpr uint32_t kHeroStatTableKey = 0x1B8B30;
inline constexpr uint32_t kHeroStatColumnKey = 0x1B8B44;

double TextDatabaseGetFloatByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3);
int32_t TextDatabaseGetIntByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3);
double GetCharacterStatByFixedKeys(X86Context& c, uint32_t object);

}  // namespace session
