#pragma once
// The running power base's operations whose routines lie at places of the image nothing names,
// as they stand in: the power classes that keep the base's operation in a slot of their own
// table hold the same routine there (power_instance_slots.cpp).
#include <cstdint>

namespace powers {

inline constexpr uint32_t kInstanceAllowsSlot = 2;
// The operation an instance calls on itself at the end of a charge or while it lingers.
inline constexpr uint32_t kInstanceSelfNoticeSlot = 5;

// Lets every state change through, as the power-use state does when no power is current.
uint8_t PowerInstanceAllowsStandIn(uint32_t self, int32_t state);
// Draws nothing.
void PowerInstanceDrawStandIn(uint32_t self);
// Does nothing: the callers use no result and rely on nothing it changes.
void PowerInstanceSelfNoticeStandIn(uint32_t self);

}  // namespace powers
