#pragma once
// What lies in front of an object: an annular sector test around an apex point, whether
// anything (or the object's current target) is within reach of it, damage to everything in
// such a sector, a count of allies closer to a point, and a random reaction. The sector is
// a horizontal heading, a half angle, a minimum and a maximum range, and a vertical band
// around the object's height.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

bool ObjectInSector(X86Context& c, uint32_t object, uint32_t apex, float minRange, float maxRange, int32_t heading,
                    int32_t halfAngle);
bool QueryNearbyObjects(X86Context& c, uint32_t object, float range, float angleDegrees, float offset, float height);
bool TargetInReach(X86Context& c, uint32_t object, float range, float angleDegrees, float offset, float height);
void DamageObjectsInSector(X86Context& c, uint32_t attacker, float amount, uint32_t kind, float range,
                           float angleDegrees, float offset, float height);
int32_t CountCloserSameSideObjects(X86Context& c, uint32_t a, uint32_t b);
void TryReactionMode(X86Context& c, uint32_t object);

// The address of the handle that holds an object's current target: its tracker's target
// part's handle (MemberE slot 8, then slot 5, then slot 5).
uint32_t TargetHandleOf(X86Context& c, uint32_t object);

}  // namespace world
