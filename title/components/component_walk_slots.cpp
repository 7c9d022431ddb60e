// The generic slots of the image's component classes that the component list calls on every
// attached component: the draw walk (slot 0, no argument; the disintegration component's slot 0
// is also handed a spot, which it takes as the caller's to remove), the step walk (slot 1, one
// argument, answering whether anything was done), the third walk (slot 2, one argument), the
// contact walk (slot 3, the record the list's walk `ForEachSlot3` hands on) and the sibling test
// the list asks before it attaches a component (slot 5, the component already attached).
// Where the program knows no routine of the class's own, the routine lies at a place of the
// image not known here and stands in, per table: the walks do nothing (the step answers 0),
// and the sibling test accepts (1), so an attach goes on as with the program's own component
// classes.
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/components/anim_channel_component.h"
#include "title/components/beam_chain_component.h"
#include "title/components/charge_aura_component.h"
#include "title/components/data_holder_components.h"
#include "title/components/debris_burst.h"
#include "title/components/expanding_ring_component.h"
#include "title/components/hero_guard_components.h"
#include "title/components/hero_state_components.h"
#include "title/components/kind_holder_component.h"
#include "title/components/model_dissolve_components.h"
#include "title/components/model_sample_components.h"
#include "title/components/model_scatter.h"
#include "title/components/node_effect_components.h"
#include "title/components/node_emitter_components.h"
#include "title/components/node_outline_component.h"
#include "title/components/node_trail_component.h"
#include "title/components/override_components.h"
#include "title/components/owner_push_tint_components.h"
#include "title/components/param_components.h"
#include "title/components/particle_fountain.h"
#include "title/components/record_array.h"
#include "title/components/refill_components.h"
#include "title/components/render_flags_component.h"
#include "title/components/ring_and_trail_components.h"
#include "title/components/sound_name_components.h"
#include "title/components/spark_ball.h"
#include "title/components/state_bit_components.h"
#include "title/components/state_marker_components.h"
#include "title/components/trail_components.h"

namespace components {
namespace {

// The body does not read Table. The parameter gives each table an instantiation of its own, so a
// routine reached through a slot belongs to one table even though the bodies are all alike. The
// object is the one parameter, because the draw walk passes nothing more and takes no answer.
template <uint32_t Table>
void ComponentDrawWalkStandIn(uint32_t) {}
// The parameters are the object and the walk's one argument, and both are ignored. The second must
// stay in the signature all the same: under x86 thiscall the called routine takes its stack
// argument off, so without it the guest stack would be four bytes out after each call.
template <uint32_t Table>
uint8_t ComponentStepWalkStandIn(uint32_t, uint32_t) {
  // 0 reports that nothing was done in this step, which is true of an empty routine.
  // ComponentNoStep in component_tables.h and ComponentWalkAnswersNo in component_classes.cpp give
  // the same answer for the tables built there.
  return 0;
}
// Takes one argument like the step walk's routine but returns nothing, so there is no default
// answer to choose. The argument is unnamed because it is dropped; it is declared so that the call
// removes it from the stack.
template <uint32_t Table>
void ComponentThirdWalkStandIn(uint32_t, uint32_t) {}
// The body and signature match the third walk's routine, yet it is a separate template, so slots 2
// and 3 of one table stay two functions and one can be replaced without touching the other. The
// record handed on is neither read nor written, so this component leaves it as it found it.
template <uint32_t Table>
void ComponentContactWalkStandIn(uint32_t, uint32_t) {}
// Neither the object nor the component it is asked about is looked at, so the answer is the same
// for every pair, including two components of one class. A class that must refuse a duplicate or a
// rival cannot rely on this routine and needs a slot 5 of its own.
template <uint32_t Table>
uint8_t ComponentAcceptsStandIn(uint32_t, uint32_t) {
  // The default here is 1, not the 0 of the step walk. The list asks this before it attaches, so a
  // 0 would be a refusal and would keep components apart for no reason the class itself gave.
  return 1;
}
// The disintegration component's slot 0, handed a spot (or, by the draw walk, nothing): what
// the component does with it is not known here, and the spot is left as it was.
void DisintegrateSpotStandIn(uint32_t, uint32_t) {}

}  // namespace

// Each line names a table, a slot, the routine for it and the calling convention. The table is
// written twice, once as the target and once as the template argument, and the two should agree:
// the bodies never read Table, so a mismatch would not show in behaviour. This table gets slots 0,
// 2, 3 and 5, and its step is not stood in for here.
GUEST_STAND_IN_VIRTUAL(kTypedComponentMVtable, 0, ComponentDrawWalkStandIn<kTypedComponentMVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentMVtable, 2, ComponentThirdWalkStandIn<kTypedComponentMVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentMVtable, 3, ComponentContactWalkStandIn<kTypedComponentMVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentMVtable, 5, ComponentAcceptsStandIn<kTypedComponentMVtable>, guest::Thiscall);
// The draw of this class is its own routine, bound in component_tables.cpp as
// NodeTrailComponent::Draw, so the lines start at slot 1. The step answers 0, which means that in
// the walks this component is drawn but never reports a step as having done anything.
GUEST_STAND_IN_VIRTUAL(kNodeTrailComponentVtable, 1, ComponentStepWalkStandIn<kNodeTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeTrailComponentVtable, 2, ComponentThirdWalkStandIn<kNodeTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeTrailComponentVtable, 3, ComponentContactWalkStandIn<kNodeTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeTrailComponentVtable, 5, ComponentAcceptsStandIn<kNodeTrailComponentVtable>,
                       guest::Thiscall);
// The first table with the full set: slots 0, 1, 2, 3 and 5. No walk bound here changes the
// component or the argument it is passed, while an attach beside it is accepted. Slot 4, which
// ComponentSlots in component_classes.cpp fills with an idle routine for its own tables, is not
// bound for any table in this list.
GUEST_STAND_IN_VIRTUAL(kRingTrailComponentVtable, 0, ComponentDrawWalkStandIn<kRingTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingTrailComponentVtable, 1, ComponentStepWalkStandIn<kRingTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingTrailComponentVtable, 2, ComponentThirdWalkStandIn<kRingTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingTrailComponentVtable, 3, ComponentContactWalkStandIn<kRingTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingTrailComponentVtable, 5, ComponentAcceptsStandIn<kRingTrailComponentVtable>,
                       guest::Thiscall);
// Slot 1 is skipped, so ComponentStepWalkStandIn is not what answers this class's step. The draw,
// the third walk and the contact walk do nothing for it.
GUEST_STAND_IN_VIRTUAL(kParticleFountainComponentVtable, 0, ComponentDrawWalkStandIn<kParticleFountainComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParticleFountainComponentVtable, 2, ComponentThirdWalkStandIn<kParticleFountainComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParticleFountainComponentVtable, 3,
                       ComponentContactWalkStandIn<kParticleFountainComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParticleFountainComponentVtable, 5, ComponentAcceptsStandIn<kParticleFountainComponentVtable>,
                       guest::Thiscall);
// Just slots 2, 3 and 5: neither the draw nor the step of this class is stood in for here. A line
// for slot 0 or 1 would put an empty routine where this list leaves the slot alone.
GUEST_STAND_IN_VIRTUAL(kDebrisBurstComponentVtable, 2, ComponentThirdWalkStandIn<kDebrisBurstComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDebrisBurstComponentVtable, 3, ComponentContactWalkStandIn<kDebrisBurstComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDebrisBurstComponentVtable, 5, ComponentAcceptsStandIn<kDebrisBurstComponentVtable>,
                       guest::Thiscall);
// Draw and update are bound to guest entries in component_tables.cpp, at slots 0 and 1. What
// remains for this list is the third walk, the contact walk and the sibling test, so each slot has
// one source across the two files.
GUEST_STAND_IN_VIRTUAL(kNodeOutlineComponentVtable, 2, ComponentThirdWalkStandIn<kNodeOutlineComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeOutlineComponentVtable, 3, ComponentContactWalkStandIn<kNodeOutlineComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeOutlineComponentVtable, 5, ComponentAcceptsStandIn<kNodeOutlineComponentVtable>,
                       guest::Thiscall);
// The gap at slot 1 is PushComponent::Update, bound in component_tables.cpp. The class therefore
// acts in the step walk alone among the slots bound in these two files, and its draw is empty.
GUEST_STAND_IN_VIRTUAL(kPushComponentVtable, 0, ComponentDrawWalkStandIn<kPushComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPushComponentVtable, 2, ComponentThirdWalkStandIn<kPushComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPushComponentVtable, 3, ComponentContactWalkStandIn<kPushComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPushComponentVtable, 5, ComponentAcceptsStandIn<kPushComponentVtable>, guest::Thiscall);
// Slot 1 is NodeEmitterComponent::Update in component_tables.cpp. When a routine of the class's
// own is bound for one of the four slots below, the matching line here has to go, so that the slot
// keeps a single source.
GUEST_STAND_IN_VIRTUAL(kNodeEmitterComponentVtable, 0, ComponentDrawWalkStandIn<kNodeEmitterComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeEmitterComponentVtable, 2, ComponentThirdWalkStandIn<kNodeEmitterComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeEmitterComponentVtable, 3, ComponentContactWalkStandIn<kNodeEmitterComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeEmitterComponentVtable, 5, ComponentAcceptsStandIn<kNodeEmitterComponentVtable>,
                       guest::Thiscall);
// Slots 0 and 1 are both left out, as for the debris burst table. The third and contact walks pass
// over the component without effect, and the sibling test accepts whatever it is asked about.
GUEST_STAND_IN_VIRTUAL(kAnchorPointsVtable, 2, ComponentThirdWalkStandIn<kAnchorPointsVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnchorPointsVtable, 3, ComponentContactWalkStandIn<kAnchorPointsVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnchorPointsVtable, 5, ComponentAcceptsStandIn<kAnchorPointsVtable>, guest::Thiscall);
// The step is ExpandingRingComponent::Update in component_tables.cpp, so slot 1 has no line. The
// empty draw means that calling slot 0 of this class puts nothing on the screen by itself.
GUEST_STAND_IN_VIRTUAL(kExpandingRingComponentVtable, 0, ComponentDrawWalkStandIn<kExpandingRingComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kExpandingRingComponentVtable, 2, ComponentThirdWalkStandIn<kExpandingRingComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kExpandingRingComponentVtable, 3, ComponentContactWalkStandIn<kExpandingRingComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kExpandingRingComponentVtable, 5, ComponentAcceptsStandIn<kExpandingRingComponentVtable>,
                       guest::Thiscall);
// Same split as the expanding ring: NodeCycleComponent::Update holds slot 1 in
// component_tables.cpp, and the four slots around it are bound here.
GUEST_STAND_IN_VIRTUAL(kNodeCycleComponentVtable, 0, ComponentDrawWalkStandIn<kNodeCycleComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeCycleComponentVtable, 2, ComponentThirdWalkStandIn<kNodeCycleComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeCycleComponentVtable, 3, ComponentContactWalkStandIn<kNodeCycleComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeCycleComponentVtable, 5, ComponentAcceptsStandIn<kNodeCycleComponentVtable>,
                       guest::Thiscall);
// All five slots are stood in for, so being in a component list costs this class five kinds of
// call that change nothing. Whatever the component holds has to be read or changed by code that
// finds it, not by the walks bound here.
GUEST_STAND_IN_VIRTUAL(kNameSetVtable, 0, ComponentDrawWalkStandIn<kNameSetVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNameSetVtable, 1, ComponentStepWalkStandIn<kNameSetVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNameSetVtable, 2, ComponentThirdWalkStandIn<kNameSetVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNameSetVtable, 3, ComponentContactWalkStandIn<kNameSetVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNameSetVtable, 5, ComponentAcceptsStandIn<kNameSetVtable>, guest::Thiscall);
// Slot 1 has no line, so its step is not the one that answers 0 without work. The remaining three
// walks are idle and any sibling is accepted.
GUEST_STAND_IN_VIRTUAL(kSparkBallComponentVtable, 0, ComponentDrawWalkStandIn<kSparkBallComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kSparkBallComponentVtable, 2, ComponentThirdWalkStandIn<kSparkBallComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kSparkBallComponentVtable, 3, ComponentContactWalkStandIn<kSparkBallComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kSparkBallComponentVtable, 5, ComponentAcceptsStandIn<kSparkBallComponentVtable>,
                       guest::Thiscall);
// The full set again. The step's 0 matters for a class like this: it takes part in the update walk
// on every call but never claims that something was done.
GUEST_STAND_IN_VIRTUAL(kValueRecordVtable, 0, ComponentDrawWalkStandIn<kValueRecordVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kValueRecordVtable, 1, ComponentStepWalkStandIn<kValueRecordVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kValueRecordVtable, 2, ComponentThirdWalkStandIn<kValueRecordVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kValueRecordVtable, 3, ComponentContactWalkStandIn<kValueRecordVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kValueRecordVtable, 5, ComponentAcceptsStandIn<kValueRecordVtable>, guest::Thiscall);
// Four slots without the step. Only the step can have an effect among the slots this list deals
// with, since the draw, third and contact walks are empty.
GUEST_STAND_IN_VIRTUAL(kKindHolderComponentVtable, 0, ComponentDrawWalkStandIn<kKindHolderComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kKindHolderComponentVtable, 2, ComponentThirdWalkStandIn<kKindHolderComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kKindHolderComponentVtable, 3, ComponentContactWalkStandIn<kKindHolderComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kKindHolderComponentVtable, 5, ComponentAcceptsStandIn<kKindHolderComponentVtable>,
                       guest::Thiscall);
// All five slots, the step included, which sets this table apart from kTypedComponentMVtable at
// the head of the list, where slot 1 is left out.
GUEST_STAND_IN_VIRTUAL(kTypedComponentGVtable, 0, ComponentDrawWalkStandIn<kTypedComponentGVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentGVtable, 1, ComponentStepWalkStandIn<kTypedComponentGVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentGVtable, 2, ComponentThirdWalkStandIn<kTypedComponentGVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentGVtable, 3, ComponentContactWalkStandIn<kTypedComponentGVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentGVtable, 5, ComponentAcceptsStandIn<kTypedComponentGVtable>, guest::Thiscall);
// ChargeAuraComponent::Update in component_tables.cpp has slot 1. The draw walk still calls slot 0
// of every attached component, so the slot needs a routine even though this one does nothing.
GUEST_STAND_IN_VIRTUAL(kChargeAuraComponentVtable, 0, ComponentDrawWalkStandIn<kChargeAuraComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kChargeAuraComponentVtable, 2, ComponentThirdWalkStandIn<kChargeAuraComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kChargeAuraComponentVtable, 3, ComponentContactWalkStandIn<kChargeAuraComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kChargeAuraComponentVtable, 5, ComponentAcceptsStandIn<kChargeAuraComponentVtable>,
                       guest::Thiscall);
// Slot 1 is HeroFlagsComponent::Update in component_tables.cpp. The update does the class's
// per-step work; the contact walk's record passes through slot 3 unread.
GUEST_STAND_IN_VIRTUAL(kHeroFlagsComponentVtable, 0, ComponentDrawWalkStandIn<kHeroFlagsComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroFlagsComponentVtable, 2, ComponentThirdWalkStandIn<kHeroFlagsComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroFlagsComponentVtable, 3, ComponentContactWalkStandIn<kHeroFlagsComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroFlagsComponentVtable, 5, ComponentAcceptsStandIn<kHeroFlagsComponentVtable>,
                       guest::Thiscall);
// Step left out, the other four bound. Adding the missing slot 1 line for symmetry with the full
// sets would give this class a step that always answers 0.
GUEST_STAND_IN_VIRTUAL(kTickStampVtable, 0, ComponentDrawWalkStandIn<kTickStampVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTickStampVtable, 2, ComponentThirdWalkStandIn<kTickStampVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTickStampVtable, 3, ComponentContactWalkStandIn<kTickStampVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTickStampVtable, 5, ComponentAcceptsStandIn<kTickStampVtable>, guest::Thiscall);
// Slot 1 is ColourHoldComponent::Update in component_tables.cpp. The accepting sibling test means
// that a second component of this class is not turned away by slot 5.
GUEST_STAND_IN_VIRTUAL(kColourHoldComponentVtable, 0, ComponentDrawWalkStandIn<kColourHoldComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kColourHoldComponentVtable, 2, ComponentThirdWalkStandIn<kColourHoldComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kColourHoldComponentVtable, 3, ComponentContactWalkStandIn<kColourHoldComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kColourHoldComponentVtable, 5, ComponentAcceptsStandIn<kColourHoldComponentVtable>,
                       guest::Thiscall);
// The one line with neither guest::Thiscall nor a routine made per table. The slot is called in
// two ways: with a spot, or by the draw walk with nothing. Under plain thiscall with one argument
// the routine would take four bytes off the stack even when the draw walk had pushed none. Leaving
// the spot for the caller to remove makes both calls balance, so the convention must not be
// changed to match its neighbours.
GUEST_STAND_IN_VIRTUAL(kDisintegrateComponentVtable, kDisintegrateSpotSlot, DisintegrateSpotStandIn,
                       DisintegrateSpotConv);
GUEST_STAND_IN_VIRTUAL(kDisintegrateComponentVtable, 2, ComponentThirdWalkStandIn<kDisintegrateComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDisintegrateComponentVtable, 3, ComponentContactWalkStandIn<kDisintegrateComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDisintegrateComponentVtable, 5, ComponentAcceptsStandIn<kDisintegrateComponentVtable>,
                       guest::Thiscall);
// Full set. All five must keep guest::Thiscall, since the walks call the slots of any class the
// same way and do not know which table they are calling through.
GUEST_STAND_IN_VIRTUAL(kOwnerHandleVtable, 0, ComponentDrawWalkStandIn<kOwnerHandleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnerHandleVtable, 1, ComponentStepWalkStandIn<kOwnerHandleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnerHandleVtable, 2, ComponentThirdWalkStandIn<kOwnerHandleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnerHandleVtable, 3, ComponentContactWalkStandIn<kOwnerHandleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnerHandleVtable, 5, ComponentAcceptsStandIn<kOwnerHandleVtable>, guest::Thiscall);
// ParamComponent::Update in component_tables.cpp takes slot 1, so this table has four lines.
GUEST_STAND_IN_VIRTUAL(kParamComponentVtable, 0, ComponentDrawWalkStandIn<kParamComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParamComponentVtable, 2, ComponentThirdWalkStandIn<kParamComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParamComponentVtable, 3, ComponentContactWalkStandIn<kParamComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParamComponentVtable, 5, ComponentAcceptsStandIn<kParamComponentVtable>, guest::Thiscall);
// Unlike kParamComponentVtable just above, this table has its step stood in for as well, and
// component_tables.cpp binds nothing for it. The two similar names should not be taken to mean
// that they share an update.
GUEST_STAND_IN_VIRTUAL(kDualParamComponentVtable, 0, ComponentDrawWalkStandIn<kDualParamComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDualParamComponentVtable, 1, ComponentStepWalkStandIn<kDualParamComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDualParamComponentVtable, 2, ComponentThirdWalkStandIn<kDualParamComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDualParamComponentVtable, 3, ComponentContactWalkStandIn<kDualParamComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDualParamComponentVtable, 5, ComponentAcceptsStandIn<kDualParamComponentVtable>,
                       guest::Thiscall);
// Full set. Slots 2 and 3 both take one argument and return nothing, so swapping their two
// routines would compile and act the same; the slot number in the line, not the template's name,
// decides which walk calls it.
GUEST_STAND_IN_VIRTUAL(kRangeVtable, 0, ComponentDrawWalkStandIn<kRangeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRangeVtable, 1, ComponentStepWalkStandIn<kRangeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRangeVtable, 2, ComponentThirdWalkStandIn<kRangeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRangeVtable, 3, ComponentContactWalkStandIn<kRangeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRangeVtable, 5, ComponentAcceptsStandIn<kRangeVtable>, guest::Thiscall);
// Full set, with the step included. A class in this position changes nothing in any of the four
// walks bound here.
GUEST_STAND_IN_VIRTUAL(kGuardAnimationVtable, 0, ComponentDrawWalkStandIn<kGuardAnimationVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kGuardAnimationVtable, 1, ComponentStepWalkStandIn<kGuardAnimationVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kGuardAnimationVtable, 2, ComponentThirdWalkStandIn<kGuardAnimationVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kGuardAnimationVtable, 3, ComponentContactWalkStandIn<kGuardAnimationVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kGuardAnimationVtable, 5, ComponentAcceptsStandIn<kGuardAnimationVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVariantSwapVtable, 0, ComponentDrawWalkStandIn<kVariantSwapVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVariantSwapVtable, 1, ComponentStepWalkStandIn<kVariantSwapVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVariantSwapVtable, 2, ComponentThirdWalkStandIn<kVariantSwapVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVariantSwapVtable, 3, ComponentContactWalkStandIn<kVariantSwapVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVariantSwapVtable, 5, ComponentAcceptsStandIn<kVariantSwapVtable>, guest::Thiscall);
// Full set. The draw routine takes the object and nothing else, while slots 1, 2, 3 and 5 take one
// argument more, so a slot 0 routine cannot serve for the others.
GUEST_STAND_IN_VIRTUAL(kHeroParticleVtable, 0, ComponentDrawWalkStandIn<kHeroParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroParticleVtable, 1, ComponentStepWalkStandIn<kHeroParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroParticleVtable, 2, ComponentThirdWalkStandIn<kHeroParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroParticleVtable, 3, ComponentContactWalkStandIn<kHeroParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroParticleVtable, 5, ComponentAcceptsStandIn<kHeroParticleVtable>, guest::Thiscall);
// Full set. The step and the sibling test have the same signature but opposite answers, 0 and 1.
// Exchanging them would make the step claim work on every call and make the sibling test refuse.
GUEST_STAND_IN_VIRTUAL(kHeroMarkVtable, 0, ComponentDrawWalkStandIn<kHeroMarkVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroMarkVtable, 1, ComponentStepWalkStandIn<kHeroMarkVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroMarkVtable, 2, ComponentThirdWalkStandIn<kHeroMarkVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroMarkVtable, 3, ComponentContactWalkStandIn<kHeroMarkVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroMarkVtable, 5, ComponentAcceptsStandIn<kHeroMarkVtable>, guest::Thiscall);
// Full set, so the step walk advances nothing in this component: its slot 1 reads neither the
// object nor the step argument.
GUEST_STAND_IN_VIRTUAL(kHeroTimerVtable, 0, ComponentDrawWalkStandIn<kHeroTimerVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroTimerVtable, 1, ComponentStepWalkStandIn<kHeroTimerVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroTimerVtable, 2, ComponentThirdWalkStandIn<kHeroTimerVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroTimerVtable, 3, ComponentContactWalkStandIn<kHeroTimerVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroTimerVtable, 5, ComponentAcceptsStandIn<kHeroTimerVtable>, guest::Thiscall);
// Full set. Nothing is read from the object, so these routines work whatever the state of the
// component's fields at the time of the call.
GUEST_STAND_IN_VIRTUAL(kHeroItemPairVtable, 0, ComponentDrawWalkStandIn<kHeroItemPairVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroItemPairVtable, 1, ComponentStepWalkStandIn<kHeroItemPairVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroItemPairVtable, 2, ComponentThirdWalkStandIn<kHeroItemPairVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroItemPairVtable, 3, ComponentContactWalkStandIn<kHeroItemPairVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroItemPairVtable, 5, ComponentAcceptsStandIn<kHeroItemPairVtable>, guest::Thiscall);
// The first of four tables with closely related names, A to D, each with the full set. They are
// separate tables and need their own lines: binding a slot of one does nothing for the other
// three.
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagAVtable, 0, ComponentDrawWalkStandIn<kHeroStateFlagAVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagAVtable, 1, ComponentStepWalkStandIn<kHeroStateFlagAVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagAVtable, 2, ComponentThirdWalkStandIn<kHeroStateFlagAVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagAVtable, 3, ComponentContactWalkStandIn<kHeroStateFlagAVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagAVtable, 5, ComponentAcceptsStandIn<kHeroStateFlagAVtable>, guest::Thiscall);
// Table B repeats the five slots of table A. Each line's template argument has to change along
// with its target when a block is copied, as here.
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagBVtable, 0, ComponentDrawWalkStandIn<kHeroStateFlagBVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagBVtable, 1, ComponentStepWalkStandIn<kHeroStateFlagBVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagBVtable, 2, ComponentThirdWalkStandIn<kHeroStateFlagBVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagBVtable, 3, ComponentContactWalkStandIn<kHeroStateFlagBVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagBVtable, 5, ComponentAcceptsStandIn<kHeroStateFlagBVtable>, guest::Thiscall);
// Table C, with the same five slots. Its sibling test does not look at the other component, so
// slot 5 does not keep a component of one of these four classes from standing beside another.
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagCVtable, 0, ComponentDrawWalkStandIn<kHeroStateFlagCVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagCVtable, 1, ComponentStepWalkStandIn<kHeroStateFlagCVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagCVtable, 2, ComponentThirdWalkStandIn<kHeroStateFlagCVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagCVtable, 3, ComponentContactWalkStandIn<kHeroStateFlagCVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagCVtable, 5, ComponentAcceptsStandIn<kHeroStateFlagCVtable>, guest::Thiscall);
// Table D ends the group of four. A routine of its own for one of them would replace that table's
// line alone and leave the other three idle.
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagDVtable, 0, ComponentDrawWalkStandIn<kHeroStateFlagDVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagDVtable, 1, ComponentStepWalkStandIn<kHeroStateFlagDVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagDVtable, 2, ComponentThirdWalkStandIn<kHeroStateFlagDVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagDVtable, 3, ComponentContactWalkStandIn<kHeroStateFlagDVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroStateFlagDVtable, 5, ComponentAcceptsStandIn<kHeroStateFlagDVtable>, guest::Thiscall);
// Full set, with the step answering 0 and the sibling test 1.
GUEST_STAND_IN_VIRTUAL(kHandleByteComponentVtable, 0, ComponentDrawWalkStandIn<kHandleByteComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHandleByteComponentVtable, 1, ComponentStepWalkStandIn<kHandleByteComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHandleByteComponentVtable, 2, ComponentThirdWalkStandIn<kHandleByteComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHandleByteComponentVtable, 3, ComponentContactWalkStandIn<kHandleByteComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHandleByteComponentVtable, 5, ComponentAcceptsStandIn<kHandleByteComponentVtable>,
                       guest::Thiscall);
// RenderFlagsComponent::Draw and RenderFlagsComponent::Update hold slots 0 and 1 in
// component_tables.cpp. An empty draw bound here would compete with the real one for the same
// slot, so the lines begin at slot 2.
GUEST_STAND_IN_VIRTUAL(kRenderFlagsComponentVtable, 2, ComponentThirdWalkStandIn<kRenderFlagsComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRenderFlagsComponentVtable, 3, ComponentContactWalkStandIn<kRenderFlagsComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRenderFlagsComponentVtable, 5, ComponentAcceptsStandIn<kRenderFlagsComponentVtable>,
                       guest::Thiscall);
// Full set. The walks neither set nor clear anything in the component, so its state changes only
// through code that reaches it in some other way than slots 0 to 3.
GUEST_STAND_IN_VIRTUAL(kStateBitComponentVtable, 0, ComponentDrawWalkStandIn<kStateBitComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentVtable, 1, ComponentStepWalkStandIn<kStateBitComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentVtable, 2, ComponentThirdWalkStandIn<kStateBitComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentVtable, 3, ComponentContactWalkStandIn<kStateBitComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentVtable, 5, ComponentAcceptsStandIn<kStateBitComponentVtable>, guest::Thiscall);
// Full set. The value types passed are all 32-bit words, the object's guest address first, which
// is why one template per slot can serve every class in the list whatever its fields.
GUEST_STAND_IN_VIRTUAL(kFloatValueComponentVtable, 0, ComponentDrawWalkStandIn<kFloatValueComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFloatValueComponentVtable, 1, ComponentStepWalkStandIn<kFloatValueComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFloatValueComponentVtable, 2, ComponentThirdWalkStandIn<kFloatValueComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFloatValueComponentVtable, 3, ComponentContactWalkStandIn<kFloatValueComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFloatValueComponentVtable, 5, ComponentAcceptsStandIn<kFloatValueComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentBVtable, 0, ComponentDrawWalkStandIn<kStateBitComponentBVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentBVtable, 1, ComponentStepWalkStandIn<kStateBitComponentBVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentBVtable, 2, ComponentThirdWalkStandIn<kStateBitComponentBVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentBVtable, 3, ComponentContactWalkStandIn<kStateBitComponentBVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kStateBitComponentBVtable, 5, ComponentAcceptsStandIn<kStateBitComponentBVtable>,
                       guest::Thiscall);
// Full set. Both the draw and the step are empty, so slots 0 and 1 neither move nor show anything
// for this component.
GUEST_STAND_IN_VIRTUAL(kFollowTrailComponentVtable, 0, ComponentDrawWalkStandIn<kFollowTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFollowTrailComponentVtable, 1, ComponentStepWalkStandIn<kFollowTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFollowTrailComponentVtable, 2, ComponentThirdWalkStandIn<kFollowTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFollowTrailComponentVtable, 3, ComponentContactWalkStandIn<kFollowTrailComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kFollowTrailComponentVtable, 5, ComponentAcceptsStandIn<kFollowTrailComponentVtable>,
                       guest::Thiscall);
// Slot 0 is the one left out here, as for the node trail table, so the draw of this class is not
// stood in for. The step does have a line and answers 0.
GUEST_STAND_IN_VIRTUAL(kModelRecordComponentVtable, 1, ComponentStepWalkStandIn<kModelRecordComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelRecordComponentVtable, 2, ComponentThirdWalkStandIn<kModelRecordComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelRecordComponentVtable, 3, ComponentContactWalkStandIn<kModelRecordComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelRecordComponentVtable, 5, ComponentAcceptsStandIn<kModelRecordComponentVtable>,
                       guest::Thiscall);
// AnimChannelComponent::Update in component_tables.cpp holds slot 1. The four lines here complete
// the slots that the list calls on it, apart from slot 4.
GUEST_STAND_IN_VIRTUAL(kAnimChannelComponentVtable, 0, ComponentDrawWalkStandIn<kAnimChannelComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimChannelComponentVtable, 2, ComponentThirdWalkStandIn<kAnimChannelComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimChannelComponentVtable, 3, ComponentContactWalkStandIn<kAnimChannelComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kAnimChannelComponentVtable, 5, ComponentAcceptsStandIn<kAnimChannelComponentVtable>,
                       guest::Thiscall);
// Full set. The contact walk's record reaches slot 3 and is left as it was, so a contact has no
// effect on this component through that slot.
GUEST_STAND_IN_VIRTUAL(kParticleRingComponentVtable, 0, ComponentDrawWalkStandIn<kParticleRingComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParticleRingComponentVtable, 1, ComponentStepWalkStandIn<kParticleRingComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParticleRingComponentVtable, 2, ComponentThirdWalkStandIn<kParticleRingComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParticleRingComponentVtable, 3, ComponentContactWalkStandIn<kParticleRingComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kParticleRingComponentVtable, 5, ComponentAcceptsStandIn<kParticleRingComponentVtable>,
                       guest::Thiscall);
// Full set. The step is idle, so anything this class does over time cannot come from slot 1 as
// bound here.
GUEST_STAND_IN_VIRTUAL(kModelScatterVtable, 0, ComponentDrawWalkStandIn<kModelScatterVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelScatterVtable, 1, ComponentStepWalkStandIn<kModelScatterVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelScatterVtable, 2, ComponentThirdWalkStandIn<kModelScatterVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelScatterVtable, 3, ComponentContactWalkStandIn<kModelScatterVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelScatterVtable, 5, ComponentAcceptsStandIn<kModelScatterVtable>, guest::Thiscall);
// Full set, for a table distinct from kScriptComponentVtable below it.
GUEST_STAND_IN_VIRTUAL(kScriptHandleComponentVtable, 0, ComponentDrawWalkStandIn<kScriptHandleComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptHandleComponentVtable, 1, ComponentStepWalkStandIn<kScriptHandleComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptHandleComponentVtable, 2, ComponentThirdWalkStandIn<kScriptHandleComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptHandleComponentVtable, 3, ComponentContactWalkStandIn<kScriptHandleComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptHandleComponentVtable, 5, ComponentAcceptsStandIn<kScriptHandleComponentVtable>,
                       guest::Thiscall);
// Full set. The step's 0 says that nothing was done; it does not ask for the component to be
// removed, and the routine frees nothing.
GUEST_STAND_IN_VIRTUAL(kScriptComponentVtable, 0, ComponentDrawWalkStandIn<kScriptComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptComponentVtable, 1, ComponentStepWalkStandIn<kScriptComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptComponentVtable, 2, ComponentThirdWalkStandIn<kScriptComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptComponentVtable, 3, ComponentContactWalkStandIn<kScriptComponentVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptComponentVtable, 5, ComponentAcceptsStandIn<kScriptComponentVtable>, guest::Thiscall);
// Full set, as for the G and K tables. The M table differs from all three in having no line for
// slot 1.
GUEST_STAND_IN_VIRTUAL(kTypedComponentIVtable, 0, ComponentDrawWalkStandIn<kTypedComponentIVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentIVtable, 1, ComponentStepWalkStandIn<kTypedComponentIVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentIVtable, 2, ComponentThirdWalkStandIn<kTypedComponentIVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentIVtable, 3, ComponentContactWalkStandIn<kTypedComponentIVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentIVtable, 5, ComponentAcceptsStandIn<kTypedComponentIVtable>, guest::Thiscall);
// Full set. This is not the table of BeamComponent, whose draw and update are bound in
// component_tables.cpp; neither of those routines serves this class.
GUEST_STAND_IN_VIRTUAL(kBeamChainVtable, 0, ComponentDrawWalkStandIn<kBeamChainVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamChainVtable, 1, ComponentStepWalkStandIn<kBeamChainVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamChainVtable, 2, ComponentThirdWalkStandIn<kBeamChainVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamChainVtable, 3, ComponentContactWalkStandIn<kBeamChainVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kBeamChainVtable, 5, ComponentAcceptsStandIn<kBeamChainVtable>, guest::Thiscall);
// Full set. The line for slot 3 is broken in two because of its length and binds in the same way
// as the rest.
GUEST_STAND_IN_VIRTUAL(kModelPointSampleVtable, 0, ComponentDrawWalkStandIn<kModelPointSampleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelPointSampleVtable, 1, ComponentStepWalkStandIn<kModelPointSampleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelPointSampleVtable, 2, ComponentThirdWalkStandIn<kModelPointSampleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelPointSampleVtable, 3, ComponentContactWalkStandIn<kModelPointSampleVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kModelPointSampleVtable, 5, ComponentAcceptsStandIn<kModelPointSampleVtable>, guest::Thiscall);
// Full set. The sibling test answers the same whichever component asks or is asked about, so the
// order in which two components are attached makes no difference to slot 5.
GUEST_STAND_IN_VIRTUAL(kTypedComponentKVtable, 0, ComponentDrawWalkStandIn<kTypedComponentKVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentKVtable, 1, ComponentStepWalkStandIn<kTypedComponentKVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentKVtable, 2, ComponentThirdWalkStandIn<kTypedComponentKVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentKVtable, 3, ComponentContactWalkStandIn<kTypedComponentKVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kTypedComponentKVtable, 5, ComponentAcceptsStandIn<kTypedComponentKVtable>, guest::Thiscall);
// Full set. None of the routines calls back into the list, so a walk cannot gain or lose
// components while it is in this class's slots.
GUEST_STAND_IN_VIRTUAL(kDefinitionModeVtable, 0, ComponentDrawWalkStandIn<kDefinitionModeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDefinitionModeVtable, 1, ComponentStepWalkStandIn<kDefinitionModeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDefinitionModeVtable, 2, ComponentThirdWalkStandIn<kDefinitionModeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDefinitionModeVtable, 3, ComponentContactWalkStandIn<kDefinitionModeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDefinitionModeVtable, 5, ComponentAcceptsStandIn<kDefinitionModeVtable>, guest::Thiscall);
// Full set. The step ignores its argument, so slot 1 does not follow an owner's movement for this
// component.
GUEST_STAND_IN_VIRTUAL(kPositionalSoundVtable, 0, ComponentDrawWalkStandIn<kPositionalSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPositionalSoundVtable, 1, ComponentStepWalkStandIn<kPositionalSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPositionalSoundVtable, 2, ComponentThirdWalkStandIn<kPositionalSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPositionalSoundVtable, 3, ComponentContactWalkStandIn<kPositionalSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPositionalSoundVtable, 5, ComponentAcceptsStandIn<kPositionalSoundVtable>, guest::Thiscall);
// Full set. Attaching the component is accepted, but none of its walk slots starts anything: the
// routines for slots 0 to 3 are empty apart from the step's answer.
GUEST_STAND_IN_VIRTUAL(kScriptStartVtable, 0, ComponentDrawWalkStandIn<kScriptStartVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptStartVtable, 1, ComponentStepWalkStandIn<kScriptStartVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptStartVtable, 2, ComponentThirdWalkStandIn<kScriptStartVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptStartVtable, 3, ComponentContactWalkStandIn<kScriptStartVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kScriptStartVtable, 5, ComponentAcceptsStandIn<kScriptStartVtable>, guest::Thiscall);
// Full set. The component's stored value is untouched by the walks, so it keeps what was last
// written to it however many steps go by.
GUEST_STAND_IN_VIRTUAL(kIntValueVtable, 0, ComponentDrawWalkStandIn<kIntValueVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kIntValueVtable, 1, ComponentStepWalkStandIn<kIntValueVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kIntValueVtable, 2, ComponentThirdWalkStandIn<kIntValueVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kIntValueVtable, 3, ComponentContactWalkStandIn<kIntValueVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kIntValueVtable, 5, ComponentAcceptsStandIn<kIntValueVtable>, guest::Thiscall);
// Full set, separate from the positional sound table above. Neither class does anything in the
// draw or step walk.
GUEST_STAND_IN_VIRTUAL(kNamedSoundVtable, 0, ComponentDrawWalkStandIn<kNamedSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNamedSoundVtable, 1, ComponentStepWalkStandIn<kNamedSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNamedSoundVtable, 2, ComponentThirdWalkStandIn<kNamedSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNamedSoundVtable, 3, ComponentContactWalkStandIn<kNamedSoundVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNamedSoundVtable, 5, ComponentAcceptsStandIn<kNamedSoundVtable>, guest::Thiscall);
// Full set. It is a different table from kNodeEmitterComponentVtable, whose slot 1 has a real
// update, so this class should not be expected to act in the step walk as that one does.
GUEST_STAND_IN_VIRTUAL(kNodeParticleVtable, 0, ComponentDrawWalkStandIn<kNodeParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeParticleVtable, 1, ComponentStepWalkStandIn<kNodeParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeParticleVtable, 2, ComponentThirdWalkStandIn<kNodeParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeParticleVtable, 3, ComponentContactWalkStandIn<kNodeParticleVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeParticleVtable, 5, ComponentAcceptsStandIn<kNodeParticleVtable>, guest::Thiscall);
// The last table, with the full set. A table added after it needs a line for each slot among 0, 1,
// 2, 3 and 5 that has no routine bound elsewhere, and no line for a slot that has one.
GUEST_STAND_IN_VIRTUAL(kNodeGlowVtable, 0, ComponentDrawWalkStandIn<kNodeGlowVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeGlowVtable, 1, ComponentStepWalkStandIn<kNodeGlowVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeGlowVtable, 2, ComponentThirdWalkStandIn<kNodeGlowVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeGlowVtable, 3, ComponentContactWalkStandIn<kNodeGlowVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kNodeGlowVtable, 5, ComponentAcceptsStandIn<kNodeGlowVtable>, guest::Thiscall);

}  // namespace components
