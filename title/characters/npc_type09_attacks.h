#pragma once
// Helpers NpcType09's attacks share.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/math/vector.h"

namespace characters {

// The search ahead in its copy 'A' (beam), 'B' (burst) or 'C' (combo and lunge).
void N9AttackAcquire(X86Context& c, uint32_t self, uint32_t owner, char copy);
// The attack's target object, 0 when its handle is empty.
uint32_t N9AttackTarget(X86Context& c, uint32_t self);
// Turns the owner towards the attack's target; false (and no turn) without one. `direction`
// receives the vector from the owner to the target.
bool N9AttackAim(X86Context& c, uint32_t self, uint32_t owner, float rate, math::Vec3f* direction);
// Plays the attack's animation once and sets its end tick.
void N9AttackPlay(X86Context& c, uint32_t self, uint32_t owner, uint32_t item, float blendIn, float blendOut);
// True when the marker has fired (and clears it).
bool N9MarkerFired(X86Context& c, uint32_t owner, uint32_t item, uint32_t marker);

}  // namespace characters
