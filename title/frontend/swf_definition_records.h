#pragma once
// Definition records that make characters of their own: text fields and the title's bitmap
// record.

#include <cstdint>

#include "host/runtime/bind.h"

namespace frontend {

void SwfDefineEditText(X86Context& c, uint32_t movie);
void SwfDefineBitmap(X86Context& c, uint32_t movie);

}  // namespace frontend
