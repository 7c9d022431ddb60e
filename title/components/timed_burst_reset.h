#pragma once
// Small components whose update decides each time whether they live on: particle bursts
// around two world points of the owner, an emitter driven on the first update, a beam strung
// through linked objects, components that pause or slow the owner's component list, a
// countdown that clears a state bit, and a reset of the owner when its animation signals it.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

bool PointBurstComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
// The axis burst's record is KindObjectComponent: the update count at +12, the emitter (a
// kind-21 object) at +16.
bool AxisBurstComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
// The beam link is the beam chain's record (BeamChainComponent).
void BeamLinkComponentUpdateBeam(X86Context& c, uint32_t self);
// The list pause timer's record is ModelPointSampleComponent: the updates left at +120.
bool ListPauseTimerComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
bool ListRateComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
// The state-bit timer keeps its updates left at +12.
inline constexpr uint32_t kStateBitTimerRemaining = 12;
bool StateBitTimerComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
bool OwnerResetComponentUpdate(X86Context& c, uint32_t self, uint32_t record);

// The most objects a beam link strings its beam through: 16 points each fill its 160.
inline constexpr int32_t kBeamLinkMostObjects = 10;
inline constexpr int32_t kBeamLinkPointsPerObject = 16;

}  // namespace components
