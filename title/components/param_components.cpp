// The slot table component and the parameter components.

#include "title/components/param_components.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/pack_model.h"
#include "title/state/frame.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;

namespace {

// The starting contents that the constructor copies into every slot table. The values run from 1
// to 16 and repeat: 1, 2, 5 and 6 occur four times, the rest three times. The length must match
// the copy loop's 52.
constexpr int32_t kSlotSequence[52] = {14, 3,  12, 15, 14, 5, 11, 15, 4,  12, 11, 6,  4,  6,  5,  3,  6, 5,
                                       13, 1,  2,  16, 1,  2, 9,  16, 10, 10, 1,  7,  7,  13, 8,  8,  2, 9,
                                       16, 14, 1,  15, 13, 11, 2, 12, 8,  6,  10, 5,  7,  4,  9,  3};

// A destructor of its own, because the shared one is told which class's table it works for, and
// the dual class must name its own instead of the base's.
uint32_t DualParamDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kDualParamComponentVtable);
}

// A typed view of guest memory, not a copy: writes go straight to the object. It also works on a
// dual component, whose parameter part sits at the same address.
ParamComponent& Param(uint32_t self) { return memory::Ref<ParamComponent>(self); }
DualParamComponent& Dual(uint32_t self) { return memory::Ref<DualParamComponent>(self); }

}  // namespace

// ---- slot table --------------------------------------------------------------------------

uint32_t SlotTableComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  // The base has to be built first, since the class's own table is stored over the base's just
  // below.
  kRegisteredObjectConstruct(c, self, owner);
  SlotTableComponent& s = memory::Ref<SlotTableComponent>(self);
  s.base.vtable = kSlotTableComponentVtable;
  s.ownerObject = owner;
  if (!owner) {
    // The factory refuses a null owner before allocating; a direct call still ends here.
    DeleteComponent(c, self);
    return self;
  }
  // Each component gets its own copy, so changing one table's slots leaves the others alone.
  for (int i = 0; i < 52; ++i) s.slots[i] = kSlotSequence[i];
  return self;
}
GUEST_ROUTINE(0x2EFEE, SlotTableComponent::Construct, Thiscall);

uint32_t SlotTableComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kSlotTableComponentVtable);
}
GUEST_VIRTUAL(kSlotTableComponentVtable, kDeletingDestructorSlot, SlotTableComponent::DeletingDestructor, Thiscall);

bool AttachSlotTableComponent(X86Context& c, uint32_t owner) {
  // A null owner would have the constructor delete the object it is building.
  if (!owner) return false;
  // The callback is given the address to build at, and the owner is known to be non-null by then.
  return AttachGetOrAdd(c, owner, ImageClassType(kSlotTableComponentVtable), sizeof(SlotTableComponent),
                        [&](uint32_t at) { return SlotTableComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(0x33C84, AttachSlotTableComponent, Cdecl);

// ---- parameter components ----------------------------------------------------------------

uint32_t ParamComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                                   uint16_t wordA, uint16_t wordB, float duration) {
  kRegisteredObjectConstruct(c, self, owner);
  ParamComponent& p = Param(self);
  p.base.vtable = kParamComponentVtable;
  // Zero remains when the duration is below the minimum or is not a number, since the comparison
  // below is then false. Zero thus stands for no end tick.
  p.endTick = 0;
  p.count = 0;
  p.level = level;
  p.floatParam = floatParam;
  p.wordA = wordA;
  p.wordB = wordB;
  if (duration >= kParamMinDuration()) {
    // The factor is the negated tick rate, so the ticks come out negative and are subtracted
    // below. A product of -120 at tick 1000 ends at 1000 + 120 = 1120.
    const double ticks = fpu::Round(c, double(duration) * kNegTicksPerSecond());
    // The limits are those of the truncated value: -2147483648.5 still truncates to a value that
    // fits. Anything outside, or not a number, becomes INT32_MIN, since a plain C++ conversion
    // would be undefined there.
    const int32_t n = (ticks > -2147483649.0 && ticks < 2147483648.0) ? fpu::Truncate(ticks) : INT32_MIN;
    // Done in unsigned arithmetic, so that a passing of the 32-bit limit wraps instead of being
    // signed overflow.
    p.endTick = int32_t(uint32_t(state::GameTick) - uint32_t(n));
  }
  return self;
}
GUEST_ROUTINE(0x2FE5E, ParamComponent::Construct, Thiscall);

uint32_t ParamComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kParamComponentVtable);
}
GUEST_VIRTUAL(kParamComponentVtable, kDeletingDestructorSlot, ParamComponent::DeletingDestructor, Thiscall);

// This accessor and those below are bound in both tables, at the same slot. The dual class has a
// table of its own, so a change to a slot here has to be made in both lines.
uint16_t ParamComponent::GetWordA(uint32_t self) { return Param(self).wordA; }
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 0, ParamComponent::GetWordA, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 0, ParamComponent::GetWordA, Thiscall);
uint16_t ParamComponent::GetWordB(uint32_t self) { return Param(self).wordB; }
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 1, ParamComponent::GetWordB, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 1, ParamComponent::GetWordB, Thiscall);
void ParamComponent::SetWordA(uint32_t self, uint16_t v) { Param(self).wordA = v; }
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 2, ParamComponent::SetWordA, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 2, ParamComponent::SetWordA, Thiscall);
void ParamComponent::SetWordB(uint32_t self, uint16_t v) { Param(self).wordB = v; }
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 3, ParamComponent::SetWordB, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 3, ParamComponent::SetWordB, Thiscall);
// Overwrites B, whose former value is gone; A stays as it was.
void ParamComponent::CopyWordAToB(uint32_t self) { Param(self).wordB = Param(self).wordA; }
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 4, ParamComponent::CopyWordAToB, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 4, ParamComponent::CopyWordAToB, Thiscall);
void ParamComponent::SetFloatParam(uint32_t self, float v) { Param(self).floatParam = v; }
// Also bound at an address of its own, so callers that do not go through the table reach the same
// code.
GUEST_ROUTINE(0x2FEF6, ParamComponent::SetFloatParam, Thiscall);
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 5, ParamComponent::SetFloatParam, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 5, ParamComponent::SetFloatParam, Thiscall);
float ParamComponent::GetFloatParam(uint32_t self) { return Param(self).floatParam; }
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 6, ParamComponent::GetFloatParam, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 6, ParamComponent::GetFloatParam, Thiscall);
// Stores the neutral factor 1 and returns it, so the caller need not read it back.
float ParamComponent::ResetFloatParam(uint32_t self) {
  Param(self).floatParam = 1.0f;
  return 1.0f;
}
GUEST_VIRTUAL(kParamComponentVtable, kParamAccessorSlot + 7, ParamComponent::ResetFloatParam, Thiscall);
GUEST_VIRTUAL(kDualParamComponentVtable, kParamAccessorSlot + 7, ParamComponent::ResetFloatParam, Thiscall);

// Adds a component, or extends the one the owner already has. When extending, the level and the
// duration are merged, floatParam and both words are ignored, and the answer is false.
bool AttachParamComponent(X86Context& c, uint32_t owner, float level, float floatParam, uint16_t wordA,
                          uint16_t wordB, float duration) {
  if (const uint32_t found = FindComponent(c, owner, kParamComponentType)) {
    ParamComponent& p = Param(found);
    // The ticks still to run, taken modulo 2^32 so that a wrapped tick counter still gives the
    // right distance: end 1120 at tick 1000 leaves 120.
    const int32_t rem = int32_t(uint32_t(p.endTick) - uint32_t(state::GameTick));
    // Uses the positive tick rate, unlike the constructor, because this count is added and not
    // subtracted.
    const int32_t add = fpu::Truncate(fpu::Round(c, double(duration) * kTicksPerSecond()));
    // The new level is the average weighted by time. With 120 ticks left at level 1 and 60 added
    // at level 4, it is (120 * 1 + 60 * 4) / 180 = 2. Each product, the sum and the quotient are
    // rounded separately, so regrouping the expression can change the last bits.
    const int32_t total = int32_t(uint32_t(rem) + uint32_t(add));
    // No time at all to weigh the two levels by: the old level stays.
    if (total != 0)
      p.level = float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(rem) * p.level) + fpu::Round(c, double(add) * level)) /
                                 double(total)));
    // Counted from the old end and not from now: 1120 + 60 = 1180. It has to follow the line that
    // computes the remaining time, which reads the old end.
    p.endTick = int32_t(uint32_t(p.endTick) + uint32_t(add));
    return false;
  }
  // Reached only when the search found no component, so the owner does not gain a second one
  // through this path.
  return AttachAlwaysAdds(c, owner, sizeof(ParamComponent), [&](uint32_t at) {
    return ParamComponent::Construct(c, at, owner, level, floatParam, wordA, wordB, duration);
  });
}
GUEST_ROUTINE(0x2FF16, AttachParamComponent, Cdecl);

uint32_t DualParamComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float level, float floatParam,
                                       uint16_t wordA, uint16_t wordB, float floatC, float floatD, uint16_t wordD,
                                       uint16_t wordE, float duration) {
  // Builds the parameter part in place, including its end tick. It also stores the base class's
  // table, so the dual table must be written after it.
  ParamComponent::Construct(c, self, owner, level, floatParam, wordA, wordB, duration);
  DualParamComponent& d = Dual(self);
  d.param.base.vtable = kDualParamComponentVtable;
  d.floatC = floatC;
  d.floatD = floatD;
  // Not among the arguments: it starts at 0 and is changed through its setter.
  d.wordC = 0;
  d.wordD = wordD;
  d.wordE = wordE;
  // Both scales start at 1, which leaves a value multiplied by them unchanged.
  d.scaleA = d.scaleB = 1.0f;
  return self;
}
GUEST_ROUTINE(0x2FFE5, DualParamComponent::Construct, Thiscall);

// Unlike the plain form there is no merging here: the level and duration given are used only when
// a new component is built.
bool AttachDualParamComponent(X86Context& c, uint32_t owner, float level, float floatParam, uint16_t wordA,
                              uint16_t wordB, float floatC, float floatD, uint16_t wordD, uint16_t wordE,
                              float duration) {
  return AttachGetOrAdd(c, owner, kDualParamComponentType, sizeof(DualParamComponent), [&](uint32_t at) {
    return DualParamComponent::Construct(c, at, owner, level, floatParam, wordA, wordB, floatC, floatD, wordD, wordE,
                                         duration);
  });
}
GUEST_ROUTINE(0x300B2, AttachDualParamComponent, Cdecl);
GUEST_VIRTUAL(kDualParamComponentVtable, kDeletingDestructorSlot, DualParamDeleting, Thiscall);

// From here on the slots are bound in the dual table alone, counted from their own first slot
// after the shared accessors.
uint16_t DualParamComponent::GetWordD(uint32_t self) { return Dual(self).wordD; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 0, DualParamComponent::GetWordD, Thiscall);
uint16_t DualParamComponent::GetWordE(uint32_t self) { return Dual(self).wordE; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 1, DualParamComponent::GetWordE, Thiscall);
// The setters come in the opposite order to the getters: E takes slot 2 and D slot 3, whereas the
// base has A before B in both pairs. Reordering them by letter would make callers write the wrong
// word.
void DualParamComponent::SetWordE(uint32_t self, uint16_t v) { Dual(self).wordE = v; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 2, DualParamComponent::SetWordE, Thiscall);
void DualParamComponent::SetWordD(uint32_t self, uint16_t v) { Dual(self).wordD = v; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 3, DualParamComponent::SetWordD, Thiscall);
void DualParamComponent::SetWordC(uint32_t self, uint16_t v) { Dual(self).wordC = v; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 4, DualParamComponent::SetWordC, Thiscall);
// The counterpart of CopyWordAToB for the second pair: D is kept and E is overwritten.
void DualParamComponent::CopyWordDToE(uint32_t self) { Dual(self).wordE = Dual(self).wordD; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 5, DualParamComponent::CopyWordDToE, Thiscall);
float DualParamComponent::GetFloatC(uint32_t self) { return Dual(self).floatC; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 6, DualParamComponent::GetFloatC, Thiscall);
// Changes floatD alone. floatC has a getter in this table but is written here only by the
// constructor.
void DualParamComponent::SetFloatD(uint32_t self, float v) { Dual(self).floatD = v; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 7, DualParamComponent::SetFloatD, Thiscall);
float DualParamComponent::GetFloatD(uint32_t self) { return Dual(self).floatD; }
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 8, DualParamComponent::GetFloatD, Thiscall);
// Resets floatD and returns the 1 it stored, as ResetFloatParam does for the first value; the two
// are independent.
float DualParamComponent::ResetFloatD(uint32_t self) {
  Dual(self).floatD = 1.0f;
  return 1.0f;
}
GUEST_VIRTUAL(kDualParamComponentVtable, kDualAccessorSlot + 9, DualParamComponent::ResetFloatD, Thiscall);

}  // namespace components
