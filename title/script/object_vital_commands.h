#pragma once
// Image values the object animation command reads.

#include "host/runtime/globals.h"

namespace script {

// The property key that names an object's animation pack, and the blend time of an animation
// a script blends in: constants of the image whose place is not known; the values stand in.
GUEST_STAND_IN_TEXT(kObjectAnimationPackKey, 12, 0x5A000, "animpack");
GUEST_STAND_IN_VALUE(float, kObjectAnimationBlendTime, 12, 0x5A010, 0.25f);

}  // namespace script
