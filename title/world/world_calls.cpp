/*
 * Asks the text database whether a cell or a row exists, and measures or logs guest text that may
 * be too long for its buffer.
 */
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

#include <string>

#include "host/shell/log.h"

namespace world {
namespace {

constexpr uint32_t kDatabaseHasCellSlot = 14;
constexpr uint32_t kDatabaseHasRowSlot = 17;

}  // namespace

// The byte at text + limit is never read, and a limit of 0 returns 0 without touching the text.
uint32_t WorldTextLength(uint32_t text, uint32_t limit) {
  for (uint32_t n = 0; n < limit; ++n)
    if (memory::Load8(text + n) == 0) return n;
  return limit;
}

void WorldLogRefusedText(const char* what, uint32_t text) {
  const std::string start = memory::ReadGuestCString(text, 48);
  log::Print(log::kError, "objects: %s \"%s...\" does not fit its buffer; it is left out", what, start.c_str());
}

bool WorldHasCell(X86Context& c, uint32_t table, uint32_t row, uint32_t column) {
  return WorldAskCell(c, kDatabaseHasCellSlot, table, row, column);
}

bool WorldHasRow(X86Context& c, uint32_t table, uint32_t row) {
  guest::StackFrame frame(c);
  auto t = frame.New<mainloop::TextLookupRecord>(), r = frame.New<mainloop::TextLookupRecord>();
  // Keys are looked up last first, as in WorldAskCell, though the slot takes the table first.
  script::kKeyedLookupSingletonLookup(c, r.address, row);
  script::kKeyedLookupSingletonLookup(c, t.address, table);
  const uint32_t db = core::kTextDatabaseInstance(c);
  return WorldSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, db, kDatabaseHasRowSlot, t.address, r.address) != 0;
}

}  // namespace world
