#pragma once
// The views of the services that pack model objects and rigid bodies share, declared once for
// the three files of the family.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace components {

inline constexpr guest::Entry<kEmitBlastAt, guest::Cdecl, void(uint32_t position, float scale)> kPackEmitBlast;

}  // namespace components
