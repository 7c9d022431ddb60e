#pragma once
// Small routines the world-object classes share: the model point of a slot, the filter by
// high state bits, the damage entry of the classes with a value pair at +96, and the arc
// sparks that character code runs on its objects.

#include <cstdint>

#include "host/runtime/bind.h"

namespace world {

int32_t ModelPointForSlot(uint32_t self, int32_t slot);
uint8_t HighStateFilter(X86Context& c, uint32_t self, uint32_t object);
void ValuePairDamageEntry(X86Context& c, uint32_t self, uint32_t record);
void EmitArcSparks(X86Context& c, uint32_t self);

// The deleting destructor of LinkedObjectDispenser, and its entry through the second base (at
// +248), which moves this back to the object first.
uint32_t LinkedObjectDispenserDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t LinkedObjectDispenserDeletingDestructorThunk(X86Context& c, uint32_t base, uint32_t flags);

// The deleting destructors of the other world-object classes of this layer: each runs the
// class's destructor (or its inline steps) and frees the object when bit 0 of the flags is set.
uint32_t AreaParticleEmitterDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t ComponentCarrierDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t ChildHoldingObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t GridNodeObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t AnimatedHeroPusherDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t PulseRingFieldDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

}  // namespace world
