/*
 * Keeps one process-wide table of named sections, each with its guest address, a reference count
 * and an optional loader. Loading runs a loader that is still pending and counts up; freeing
 * counts down, stops at zero and unloads nothing. Every public function holds the table's mutex
 * throughout, so a loader must not call back into them.
 */
#include "host/kernel/sections.h"

#include <map>
#include <mutex>

namespace kernel {
namespace {

struct Section {
  uint32_t address = 0, size = 0;
  uint32_t references = 0;
  bool loaded = false;
  std::function<void()> load;
};

struct Sections {
  std::mutex mutex;
  std::map<std::string, Section> byName;
};
Sections& sections() {
  static Sections* s = new Sections;
  return *s;
}

}  // namespace

void RegisterSection(const std::string& name, uint32_t address, uint32_t size,
                     std::function<void()> load) {
  Sections& s = sections();
  std::lock_guard lock(s.mutex);
  Section& section = s.byName[name];
  section.address = address;
  section.size = size;
  // Must be read before the move below takes the loader away. Without a loader the section counts
  // as loaded from the start.
  section.loaded = !load;
  section.load = std::move(load);
}

uint32_t LoadSection(const std::string& name) {
  Sections& s = sections();
  std::lock_guard lock(s.mutex);
  auto it = s.byName.find(name);
  if (it == s.byName.end()) return 0;
  Section& section = it->second;
  if (!section.loaded) {
    section.load();
    section.loaded = true;
  }
  ++section.references;
  return section.address;
}

bool FreeSection(const std::string& name) {
  Sections& s = sections();
  std::lock_guard lock(s.mutex);
  auto it = s.byName.find(name);
  if (it == s.byName.end()) return false;
  if (it->second.references) --it->second.references;
  return true;
}

uint32_t SectionReferences(const std::string& name) {
  Sections& s = sections();
  std::lock_guard lock(s.mutex);
  auto it = s.byName.find(name);
  return it == s.byName.end() ? 0 : it->second.references;
}

void ResetSectionsForTests() {
  Sections& s = sections();
  std::lock_guard lock(s.mutex);
  s.byName.clear();
}

}  // namespace kernel
