/*
 * Turns a numeric kind into a constructed guest object. The kind is first mapped to a row, a kind
 * number to pass on and an argument layout; the row then supplies both the allocation size and the
 * constructor address. Several kinds can share one row, so the kind number handed to the
 * constructor is what tells such objects apart. The size table, the row constants and the
 * constructor lookup must therefore keep the same row order.
 */
#include "title/components/kind_factory.h"

#include "title/components/entries.h"
#include "title/components/kind_registry.h"
#include "title/core/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kLastKind = 58;

}  // namespace

// Sizes: the 20-byte base, then each class's own members (a particle-group reference is 56
// bytes, a grid node 60, a ring particle 12).
const KindClass kKindClasses[kKindClassRows] = {
    {"DefaultKindObject", 20}, {"SharedKindObject", 20}, {"KindObject1", 20},  {"KindObject2", 20},
    {"KindObject3", 20},       {"KindObject4", 24},      {"KindObject6", 20},  {"KindObject8", 48},
    {"KindObject14", 88},      {"KindObject17", 20},     {"KindObject18", 24}, {"KindObject20", 20},
    {"KindObject21", 20},      {"KindObject22", 20},     {"KindObject23", 24}, {"KindObject24", 20},
    {"KindObject25", 24},      {"KindObject26", 20},     {"KindObject27", 20}, {"KindObject28", 20},
    {"KindObject29", 20},      {"KindObject32", 76},     {"KindObject33", 76}, {"KindObject34", 20},
    {"KindObject35", 28},      {"KindObject36", 20},     {"KindObject37", 84}, {"KindObject40", 20},
    {"KindObject43", 36},      {"KindObject44", 24},     {"KindObject45", 28}, {"KindObject46", 44},
    {"KindObject47", 88},      {"KindObject48", 92},     {"KindObject49", 20}, {"KindObject50", 24},
    {"KindObject51", 76},      {"KindObject52", 332},    {"KindObject53", 84}, {"KindObject54", 140},
    {"KindObject55", 24},      {"KindObject56", 32},     {"KindObject57", 28}, {"KindObject58", 20},
};

// Maps any 32-bit value to a valid row without touching guest memory. The returned kind can differ
// from the requested one: 41 yields kind 0.
KindChoice ChooseKindClass(int32_t kind) {
  const KindArguments plain = KindArguments::Kind;
  // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and takes the
  // default row, just as 59 does.
  if (uint32_t(kind) > kLastKind) return {kDefaultKindRow, 0, plain, 0};
  switch (kind) {
    case 0: return {kKind20Row, 0, plain, 0};
    case 1: return {kKind1Row, 1, plain, 0};
    case 2: return {kKind2Row, 2, plain, 0};
    case 3: return {kKind3Row, 3, plain, 0};
    case 4: case 30: case 31: return {kKind4Row, kind, plain, 0};
    // Kinds without a class of their own: most keep their own property row; 41 and 42 take
    // kind 0's.
    case 5: case 7: case 9: case 10: case 15: case 16: return {kSharedKindRow, kind, plain, 0};
    case 41: case 42: return {kDefaultKindRow, 0, plain, 0};
    case 6: return {kKind6Row, 6, plain, 0};
    case 8: case 11: case 12: case 13: return {kKind8Row, kind, plain, 0};
    case 14: return {kKind14Row, 14, plain, 0};
    case 17: return {kKind17Row, 17, plain, 0};
    // Kinds 18 and 19 share a class and differ in the kind and variant passed, 1 and 2.
    case 18: return {kKind18Row, 18, KindArguments::KindVariant, 1};
    case 19: return {kKind18Row, 19, KindArguments::KindVariant, 2};
    case 20: return {kKind20Row, 20, plain, 0};
    case 32: return {kKind32Row, 32, plain, 0};
    case 33: return {kKind33Row, 33, plain, 0};
    case 34: return {kKind34Row, 34, plain, 0};
    case 35: return {kKind35Row, 35, KindArguments::FlagKind, 1};
    case 36: return {kKind36Row, 36, plain, 0};
    case 37: return {kKind37Row, 37, KindArguments::KindVariant, 0};
    case 38: return {kKind35Row, 38, KindArguments::FlagKind, 0};
    case 39: return {kKind37Row, 39, KindArguments::KindVariant, 1};
    case 40: return {kKind40Row, 40, plain, 0};
    default: break;
  }
  // Relies on rows 21 to 29 being consecutive: kind 25 lands four rows after kKind21Row.
  if (kind >= 21 && kind <= 29) return {kKind21Row + uint32_t(kind - 21), kind, plain, 0};
  // Only 43 to 58 get here, since the bound and the cases above take the rest. Kind 52 lands nine
  // rows on, at the 332-byte entry.
  return {kKind43Row + uint32_t(kind - 43), kind, plain, 0};  // 43..58
}

uint32_t CreateKindObject(X86Context& c, uint32_t, uint32_t owner, int32_t kind) {
  const KindChoice choice = ChooseKindClass(kind);
  uint32_t self = core::kAllocWithTagA(c, kKindClasses[choice.row].size);
  // A failed allocation returns 0 before any constructor runs.
  if (!self) return 0;
  const uint32_t construct = KindClassConstructorAt(choice.row);
  switch (choice.arguments) {
    case KindArguments::Kind:
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(c, construct, self, owner, choice.kind);
      break;
    case KindArguments::KindVariant:
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, int32_t)>(c, construct, self, owner, choice.kind,
                                                                             choice.extra);
      break;
    case KindArguments::FlagKind:
      // Here the flag goes before the kind, so kind 38 passes 0, then 38. Both four-argument calls
      // have the same signature, so the compiler would not catch swapped values.
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t, int32_t)>(c, construct, self, owner, choice.extra,
                                                                             choice.kind);
      break;
  }
  // The result is the allocated address; the constructor's own return value is ignored.
  return self;
}
GUEST_ROUTINE(0xF25FF, CreateKindObject, guest::Thiscall);

}  // namespace components
