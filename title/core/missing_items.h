#pragma once
// Items the title asks a pack for and does not find, where the asker drops the request without
// a word of its own (a black screen, a blank where a picture goes, a silent sound): one log
// line, the first time, names the asker's family, the pack, the kind of item and its name
// ("front end: the pack fe_menus holds no movie fe_main.swf"). The lookups themselves are the
// title's, through their guest entries as the asker's own calls are. Header-only, so that a
// folder that reaches the packs only through their entries needs no link to them.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/entries.h"
#include "title/core/packs.h"

namespace core {

// Names are read at most this long.
inline constexpr uint32_t kMissingItemNameBytes = 64;

// An empty name asks for no item by name, and is not named. An empty pack name is a pack the
// pack table does not hold (a directory handed over by address).
inline void NameMissingItem(const char* family, const char* kind, const std::string& pack, const std::string& item) {
  if (item.empty()) return;
  static std::mutex named;
  static std::set<std::string>* seen = new std::set<std::string>;
  {
    std::lock_guard lock(named);
    if (!seen->insert(std::string(kind) + "/" + pack + "/" + item).second) return;
  }
  if (pack.empty())
    log::Print(log::kError, "%s: its pack holds no %s %s", family, kind, item.c_str());
  else
    log::Print(log::kError, "%s: the pack %s holds no %s %s", family, pack.c_str(), kind, item.c_str());
}

// FindPackItem (third word 1 unless the asker passes another), a miss named.
inline uint32_t FindExpectedPackItem(X86Context& c, const char* family, const char* kind, uint32_t pack,
                                     uint32_t item, uint32_t word = 1) {
  const uint32_t found = kFindPackItem(c, pack, item, word);
  if (found == 0)
    NameMissingItem(family, kind, memory::ReadGuestCString(pack, kMissingItemNameBytes),
                    memory::ReadGuestCString(item, kMissingItemNameBytes));
  return found;
}

// The kinds most askers name: a sound sample (one the pack does not hold plays as silence), a
// picture (a texture, a sprite, the texture a model is drawn with: one the pack does not hold
// leaves a blank), a model (one the pack does not hold is not drawn) and an animation (one the
// pack does not hold leaves its player as it was).
inline uint32_t FindExpectedSample(X86Context& c, const char* family, uint32_t pack, uint32_t item,
                                   uint32_t word = 1) {
  return FindExpectedPackItem(c, family, "sample", pack, item, word);
}
inline uint32_t FindExpectedPicture(X86Context& c, const char* family, uint32_t pack, uint32_t item,
                                    uint32_t word = 1) {
  return FindExpectedPackItem(c, family, "picture", pack, item, word);
}
inline uint32_t FindExpectedModel(X86Context& c, const char* family, uint32_t pack, uint32_t item, uint32_t word = 1) {
  return FindExpectedPackItem(c, family, "model", pack, item, word);
}
inline uint32_t FindExpectedAnimation(X86Context& c, const char* family, uint32_t pack, uint32_t item,
                                      uint32_t word = 1) {
  return FindExpectedPackItem(c, family, "animation", pack, item, word);
}

// CachedPackItem::Get, a miss named with the pack and item names the record holds.
inline uint32_t GetExpectedCachedPackItem(X86Context& c, const char* family, const char* kind, uint32_t record) {
  const uint32_t found = kCachedPackItemGet(c, record);
  if (found == 0) {
    const CachedPackItem r = memory::Ref<CachedPackItem>(record);
    NameMissingItem(family, kind, memory::ReadGuestCString(r.pack, kMissingItemNameBytes),
                    memory::ReadGuestCString(r.item, kMissingItemNameBytes));
  }
  return found;
}

// FindPackDirectoryEntry, a miss named with the pack's name in the table (or as its pack's
// when the table holds no pack at that directory).
inline uint32_t FindExpectedDirectoryEntry(X86Context& c, const char* family, const char* kind, uint32_t dir,
                                           uint32_t name, uint32_t word) {
  const uint32_t entry = kFindPackDirectoryEntry(c, dir, name, word);
  if (entry != 0 || dir == 0) return entry;
  std::string pack;
  for (int32_t i = 0; i < PackCount && i < kPackTableSize; ++i) {
    if (PackTableEntry(i).data != dir) continue;
    pack = memory::ReadGuestCString(kPackTable + 44 * uint32_t(i), 16);
    break;
  }
  NameMissingItem(family, kind, pack, memory::ReadGuestCString(name, kMissingItemNameBytes));
  return entry;
}

}  // namespace core
