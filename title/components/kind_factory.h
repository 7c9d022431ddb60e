#pragma once
// The factory of kind objects: the class, its storage and its constructor's arguments for
// each kind number 0..58; anything else builds the default class for kind 0.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// How a class's constructor takes its arguments after the owner.
enum class KindArguments : uint8_t {
  Kind,           // (owner, kind)
  KindVariant,    // (owner, kind, variant)
  FlagKind,       // (owner, flag, kind)
};

struct KindClass {
  const char* name;
  uint32_t size;  // bytes of storage
};

// The classes, one row each; KindClassConstructorAt(row) is the row's constructor.
enum KindClassRow : uint32_t {
  kDefaultKindRow,
  kSharedKindRow,
  kKind1Row,
  kKind2Row,
  kKind3Row,
  kKind4Row,
  kKind6Row,
  kKind8Row,
  kKind14Row,
  kKind17Row,
  kKind18Row,
  kKind20Row,
  kKind21Row,  // 21..29, one row each
  kKind32Row = kKind21Row + 9,
  kKind33Row,
  kKind34Row,
  kKind35Row,
  kKind36Row,
  kKind37Row,
  kKind40Row,
  kKind43Row,  // 43..58, one row each
  kKindClassRows = kKind43Row + 16,
};
static_assert(kKindClassRows == 44);

extern const KindClass kKindClasses[kKindClassRows];

// The class a kind builds, the kind passed to it, and its extra argument.
struct KindChoice {
  uint32_t row;
  int32_t kind;
  KindArguments arguments;
  int32_t extra;
};
KindChoice ChooseKindClass(int32_t kind);

uint32_t CreateKindObject(X86Context& c, uint32_t registry, uint32_t owner, int32_t kind);

}  // namespace components
