#pragma once
// A pack being read in, planted for the tests of the item kinds its loader prepares: the
// pending pack's record names it, and its directory gives the one item planted.

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/packs.h"

namespace testing_packs {

// The item's bytes at +128 of the pack's buffer, its name at +64; returns the item's address.
inline uint32_t PlantPendingItem(testing_guest::GuestTest& t, const std::string& pack, const std::string& item,
                                 const std::vector<uint8_t>& bytes) {
  const uint32_t size = 128 + uint32_t(bytes.size());
  const uint32_t buffer = t.Alloc(size + 256, 128);
  memory::Store16(buffer, 1);
  memory::Store32(buffer + 4, 64);
  memory::Store32(buffer + 8, 128);
  memory::Store32(buffer + 12, uint32_t(bytes.size()));
  t.PlantString(buffer + 64, item);
  t.PlantBytes(buffer + 128, bytes);
  core::PendingPackBuffer = buffer;
  core::PendingPackSize = size;
  t.PlantString(core::kPendingPackName, pack);
  return buffer + 128;
}

// How many of the test's log lines end with the text.
inline int LinesEndingWith(const testing_guest::GuestTest& t, const std::string& text) {
  int n = 0;
  for (const std::string& l : t.LogLines()) n += l.ends_with(text) ? 1 : 0;
  return n;
}

}  // namespace testing_packs
