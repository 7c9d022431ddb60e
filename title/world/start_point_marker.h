#pragma once
// StartPointMarker: the level entity that places the players' start points. While a level's
// entities are built one after another, each marker decides from a shared choice state
// whether it takes over; one that does writes two start points (a quarter turn to each side),
// their headings and the view heading, and moves itself onto the first start point.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace world {

inline constexpr uint32_t kStartPointMarkerVtable = 0x1C4014;

// The choice state: 0 until a marker is chosen, 1 by order or priority, 2 by the option
// text, 3 by the entry name (final).
GUEST_GLOBAL(int8_t, StartChoiceState, 0x2C3010);
GUEST_DATA(kStartPointOne, 0x2C3060, 12);
GUEST_DATA(kStartPointTwo, 0x2C306C, 12);
GUEST_GLOBAL(int16_t, StartHeadingOne, 0x2C3000);
GUEST_GLOBAL(int16_t, StartHeadingTwo, 0x2C3002);
GUEST_GLOBAL(int16_t, StartViewHeading, 0x2C2FFC);
GUEST_GLOBAL(float, StartHeight, 0x2C2F2C);

struct StartPointMarker {
  static uint32_t Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                            uint32_t properties);  // StartPointMarker::StartPointMarker
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t WriteHeight(X86Context& c, uint32_t self, uint32_t out);
  static uint32_t ReadStartHeight(uint32_t self, uint32_t in);
};

}  // namespace world
