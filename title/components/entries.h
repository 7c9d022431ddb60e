#pragma once
// Guest entries of the object-component layer whose address in the image is not known:
// each stands at an unlocated entry of this role, where it is bound and where other
// families call it.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace components {}  // namespace components
