#pragma once
// The script command that retires the level's transient objects.

#include <cstdint>

#include "host/runtime/globals.h"

namespace script {

// Corners of the cube that holds the whole level; they stand in for the image's constants.
GUEST_STAND_IN_VALUE(float, kLevelCubeLow, 12, 0x58008, -1.0e6f);
GUEST_STAND_IN_VALUE(float, kLevelCubeHigh, 12, 0x5800C, 1.0e6f);

// Run-time type records of the two transient classes. Which classes they are is the image's;
// an entry of 0 stands for a class not known here and matches no object.
GUEST_UNLOCATED_DATA(kTransientClassTypes, 12, 0x58010, 8);

}  // namespace script

namespace script {

// Run-time type record of the class whose count words CmdSumObjectsOfClass adds up; the
// class is the image's, and 0 (not known here) matches no object.
GUEST_UNLOCATED_DATA(kCountedClassType, 12, 0x58018, 4);

}  // namespace script
