// The image's class tables of the components whose per-step update (slot 1, which the component
// list's update walk calls with one argument) or draw (slot 0, which its draw walk calls with
// none) is a routine of the component's own at a known guest entry.

#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/anim_channel_component.h"
#include "title/components/beam_component.h"
#include "title/components/charge_aura_component.h"
#include "title/components/expanding_ring_component.h"
#include "title/components/falling_model_component.h"
#include "title/components/model_dissolve_components.h"
#include "title/components/node_emitter_components.h"
#include "title/components/node_outline_component.h"
#include "title/components/node_trail_component.h"
#include "title/components/owner_push_tint_components.h"
#include "title/components/param_components.h"
#include "title/components/refill_components.h"
#include "title/components/render_flags_component.h"
#include "title/components/swing_component.h"

namespace components {
namespace {

using guest::Slot;
using guest::Thiscall;

// The object is the sole parameter and nothing comes back, so the draw walk has no answer to test.
// Slot number 0 is written here once, which lets the tables below give just a name and an entry.
constexpr auto ComponentDraw(const char* name, uint32_t entry) {
  return Slot<Thiscall, void(uint32_t self)>(0, name, entry);
}
// The walk passes one argument after the object and gets a byte back, so both belong in this
// signature. Under x86 thiscall the called routine removes its stack argument, and a wrong count
// would shift the guest stack at each call. kComponentStepSlot is 1.
constexpr auto ComponentUpdate(const char* name, uint32_t entry) {
  return Slot<Thiscall, uint8_t(uint32_t self, uint32_t step)>(kComponentStepSlot, name, entry);
}

// Slot 1 alone is bound here. Slots 0, 2, 3 and 5 of the same table are bound in
// component_walk_slots.cpp, and the two lists must not name the same slot.
GUEST_IMAGE_VTABLE(kAnimChannelComponentVtable, "AnimChannelComponent",
                   ComponentUpdate("AnimChannelComponent::Update", 0x29BC5));
// Draw and update are both bound here, and component_walk_slots.cpp has no lines for this table.
GUEST_IMAGE_VTABLE(kBeamComponentVtable, "BeamComponent", ComponentDraw("BeamComponent::Draw", 0x25AD1),
                   ComponentUpdate("BeamComponent::Update", 0x25BDA));
GUEST_IMAGE_VTABLE(kChargeAuraComponentVtable, "ChargeAuraComponent",
                   ComponentUpdate("ChargeAuraComponent::Update", 0x26A0A));
GUEST_IMAGE_VTABLE(kColourHoldComponentVtable, "ColourHoldComponent",
                   ComponentUpdate("ColourHoldComponent::Update", 0x272CB));
// No ComponentDraw here: slot 0 of this class can also be handed a spot, so
// component_walk_slots.cpp binds it with a convention of its own.
GUEST_IMAGE_VTABLE(kDisintegrateComponentVtable, "DisintegrateComponent",
                   ComponentUpdate("DisintegrateComponent::Update", 0x2731C));
GUEST_IMAGE_VTABLE(kExpandingRingComponentVtable, "ExpandingRingComponent",
                   ComponentUpdate("ExpandingRingComponent::Update", 0x25E48));
GUEST_IMAGE_VTABLE(kFallingModelComponentVtable, "FallingModelComponent",
                   ComponentDraw("FallingModelComponent::Draw", 0x24CBE),
                   ComponentUpdate("FallingModelComponent::Update", 0x2ECAF));
GUEST_IMAGE_VTABLE(kHeroFlagsComponentVtable, "HeroFlagsComponent",
                   ComponentUpdate("HeroFlagsComponent::Update", 0x26EE7));
GUEST_IMAGE_VTABLE(kNodeCycleComponentVtable, "NodeCycleComponent",
                   ComponentUpdate("NodeCycleComponent::Update", 0x26020));
GUEST_IMAGE_VTABLE(kNodeEmitterComponentVtable, "NodeEmitterComponent",
                   ComponentUpdate("NodeEmitterComponent::Update", 0x25943));
GUEST_IMAGE_VTABLE(kNodeOutlineComponentVtable, "NodeOutlineComponent",
                   ComponentDraw("NodeOutlineComponent::Draw", 0x25038),
                   ComponentUpdate("NodeOutlineComponent::Update", 0x250C9));
// The reverse of the update-only tables: the draw is bound here, and slot 1 is answered with 0 by
// ComponentStepWalkStandIn.
GUEST_IMAGE_VTABLE(kNodeTrailComponentVtable, "NodeTrailComponent", ComponentDraw("NodeTrailComponent::Draw", 0x23E61));
GUEST_IMAGE_VTABLE(kParamComponentVtable, "ParamComponent", ComponentUpdate("ParamComponent::Update", 0x275B0));
GUEST_IMAGE_VTABLE(kPushComponentVtable, "PushComponent", ComponentUpdate("PushComponent::Update", 0x25891));
GUEST_IMAGE_VTABLE(kRenderFlagsComponentVtable, "RenderFlagsComponent",
                   ComponentDraw("RenderFlagsComponent::Draw", 0x294D8),
                   ComponentUpdate("RenderFlagsComponent::Update", 0x29543));
GUEST_IMAGE_VTABLE(kSwingComponentVtable, "SwingComponent", ComponentUpdate("SwingComponent::Update", 0x2676F));
GUEST_IMAGE_VTABLE(kTintFlashComponentVtable, "TintFlashComponent",
                   ComponentUpdate("TintFlashComponent::Update", 0x271DD));

}  // namespace
}  // namespace components
