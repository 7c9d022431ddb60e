#pragma once
// What the power 33 class (powers 33, 34 and 35) keeps ahead of its descriptor code: two phase
// steps of its running instance, the destructor of the wall object it puts into the world (the
// objects share one looping sound, stopped when the last of them goes), and the side direction
// of an angle.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/powers/power_base.h"
#include "title/powers/power_cues.h"

namespace powers {

struct Power33Instance {
  PowerInstance base;
  uint8_t pad48[16];
  PowerTrigger phase;  // +64: code +68, begun +76, length +80, name +84
  uint32_t endTick;    // +88, 0 while the power runs on
};
static_assert(offsetof(Power33Instance, phase) == 64 && offsetof(Power33Instance, endTick) == 88);

// The objects alive, and the sound they share (-1: none plays).
GUEST_GLOBAL(int32_t, Power33ObjectCount, 0x44D1D0);
GUEST_GLOBAL(int32_t, Power33ObjectSound, 0x1E4018);

inline constexpr uint32_t kPower33ObjectVtable = 0x1BEB1C;
inline constexpr uint32_t kPower33ObjectBaseVtable = 0x1C2F24;

// out = (sin a, -cos a, 0): the direction of a turned a quarter turn clockwise.
uint32_t SideDirectionOfAngle16(X86Context& c, uint32_t out, int16_t angle);
void Power33ObjectDestroy(X86Context& c, uint32_t self);  // Power33Object::~Power33Object
void Power33InstanceStepPhase0(X86Context& c, uint32_t self);
void Power33InstanceStepPhase2(X86Context& c, uint32_t self);
// A phase is over once more steps than its length have passed since it began.
bool Power33PhaseOver(uint32_t self);

}  // namespace powers
