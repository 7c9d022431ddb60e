#pragma once
// The build-up components L and M: their classes, which other components test for.

#include <cstdint>

namespace components {

uint32_t TypedComponentLVtable();
uint32_t TypedComponentMVtable();

}  // namespace components
