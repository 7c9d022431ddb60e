/*
 * Collects the data declarations that the macros register while static objects are built, and
 * works from that one list. At start-up, or after a reset of memory, WriteUnlocatedData walks it
 * and puts the start bytes of the unlocated entries into guest memory. DataConflicts takes a list
 * as its argument instead of reading the registry, so the same checks run on the whole program's
 * declarations or on a small made-up list.
 */
#include "host/runtime/globals.h"

#include "host/runtime/game_data.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace guest {
namespace {

// Built on first use, because static objects in other source files may declare before this file's
// own statics exist. The list is never freed, so it stays valid while static objects are
// destroyed.
std::vector<DataDeclaration>& Registry() {
  static std::vector<DataDeclaration>* list = new std::vector<DataDeclaration>;
  return *list;
}

// Drops namespace qualifiers: "core::Record" gives "Record", and a name without "::" comes back
// whole. Records of the same last name in two namespaces therefore match each other.
std::string_view LastComponent(std::string_view name) {
  size_t colon = name.rfind("::");
  return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

std::string Describe(const DataDeclaration& d) {
  char range[40];
  // The range is inclusive: 4 bytes at 01000004 print as 01000004..01000007. An empty declaration
  // prints an end one below its start.
  std::snprintf(range, sizeof range, " (%08X..%08X)", d.address, d.address + d.size - 1);
  return std::string(d.name) + range;
}

// One past the last byte, in 64 bits so that it cannot wrap: 0xFFFFFFFE + 4 gives 0x100000002, not
// 2.
uint64_t End(const DataDeclaration& d) { return uint64_t(d.address) + d.size; }

bool Inside(const DataDeclaration& inner, const DataDeclaration& outer) {
  return inner.address >= outer.address && End(inner) <= End(outer);
}

// inner is declared as lying inside outer, by name.
bool DeclaredWithin(const DataDeclaration& inner, const DataDeclaration& outer) {
  return inner.within && LastComponent(inner.within) == LastComponent(outer.name);
}

}  // namespace

void Declare(DataDeclaration declaration) { Registry().push_back(std::move(declaration)); }

const std::vector<DataDeclaration>& DataDeclarations() { return Registry(); }

DataDeclaration TextsDeclaration(const char* name, uint32_t address, uint32_t stride,
                                 std::initializer_list<const char*> texts) {
  DataDeclaration d(name, address, stride * uint32_t(texts.size()), DataKind::kImage);
  d.type = ValueType::kText;
  d.stride = stride;
  // The zeros set here become the terminators and the padding, as the loop copies only the
  // characters. With a stride of 8, "three" fills 5 bytes and leaves 3 zeros; a text of 10
  // characters is cut to 7.
  d.initial.assign(d.size, 0);
  size_t at = 0;
  for (const char* text : texts) {
    // Each keeps its terminator inside its own stride.
    size_t length = std::min(std::strlen(text), size_t(stride) - 1);
    std::memcpy(d.initial.data() + at, text, length);
    at += stride;
  }
  return d;
}

void WriteUnlocatedData() {
  ForgetResolvedGameData();
  for (const DataDeclaration& d : Registry()) {
    if (!IsUnlocatedData(d.address)) continue;
    memory::Commit(d.address, d.size);
    // The whole size is zeroed first, so the bytes past a short or empty initial list do not keep
    // what an earlier run left.
    memory::FillGuest(d.address, 0, d.size);
    memory::CopyToGuest(d.address, d.initial.data(), std::min<size_t>(d.initial.size(), d.size));
  }
}

std::vector<std::string> DataConflicts(const std::vector<DataDeclaration>& list) {
  std::vector<std::string> problems;
  for (const DataDeclaration& d : list) {
    if (d.size == 0) problems.push_back(Describe(d) + " is empty");
    // The first and the last byte must lie on the same side of the region's bounds. The size is
    // tested first because an empty declaration has no last byte.
    if (End(d) > 0x100000000ull ||
        (d.size && IsUnlocatedData(d.address) != IsUnlocatedData(uint32_t(End(d) - 1))))
      problems.push_back(Describe(d) + " runs out of its region");
    if (IsUnlocatedData(d.address) && d.initial.size() > d.size)
      problems.push_back(Describe(d) + " starts with more bytes than it holds");
    if (d.within) {
      // The name and the range must both match one other entry; a declaration cannot serve as its
      // own record.
      bool found = std::any_of(list.begin(), list.end(), [&](const DataDeclaration& r) {
        return &r != &d && DeclaredWithin(d, r) && Inside(d, r);
      });
      if (!found) problems.push_back(Describe(d) + " is not inside a declared " + d.within);
    }
  }
  // Sorted by address, each declaration is compared with the ones that start before it ends.
  std::vector<const DataDeclaration*> byAddress;
  for (const DataDeclaration& d : list) byAddress.push_back(&d);
  // Stable, so that entries at one address are reported in the order of the list.
  std::stable_sort(byAddress.begin(), byAddress.end(),
                   [](const DataDeclaration* a, const DataDeclaration* b) { return a->address < b->address; });
  for (size_t i = 0; i < byAddress.size(); ++i) {
    const DataDeclaration& a = *byAddress[i];
    // The order by address lets the scan stop at the first entry that starts at or after the end
    // of a.
    for (size_t j = i + 1; j < byAddress.size() && byAddress[j]->address < End(a); ++j) {
      const DataDeclaration& b = *byAddress[j];
      // Only a record and its own field may share bytes. Two fields of one record that overlap
      // each other are still reported.
      if (DeclaredWithin(a, b) || DeclaredWithin(b, a)) continue;
      std::string what = a.kind == DataKind::kImage || b.kind == DataKind::kImage ? " shares image bytes with "
                                                                                  : " shares bytes with ";
      problems.push_back(Describe(a) + what + Describe(b));
    }
  }
  return problems;
}

}  // namespace guest
