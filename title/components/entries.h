#pragma once
// Guest entries of the object-component layer whose address in the image is not known:
// each stands at an unlocated entry of this role, where it is bound and where other
// families call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace components {}  // namespace components

namespace components {

// The factory of kind objects (bound at 0xF25FF) reaches the constructor of each kind class
// here. Index: the class's row in the factory's table (kind_factory.cpp).
inline constexpr uint32_t kKindClassConstructorBase = 0x910;
inline constexpr uint32_t KindClassConstructorAt(uint32_t row) {
  return dispatch::TitleEntry(14, kKindClassConstructorBase + row);
}

}  // namespace components
