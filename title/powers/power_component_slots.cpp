// The image's tables of the power components, with the slots the component list calls on each:
// the deleting destructor (slot 20) is each class's own routine at its entry. The list's draw
// walk (slot 0), its third walk (slot 2), its contact walk (slot 3) and the sibling test before
// an attach (slot 5) lie at places of the image nothing names and stand in per table: the walks
// do nothing and the test accepts (1). The per-step slot is left to each class's own table,
// since the classes differ in whether their step takes the list's argument.
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/powers/arc_impact_component.h"
#include "title/powers/capture_ring_component.h"
#include "title/powers/dash_strike_component.h"
#include "title/powers/hero_highlight_cue.h"
#include "title/powers/hero_transform_component.h"
#include "title/powers/orbit_charge_component.h"
#include "title/powers/petrify_effect.h"
#include "title/powers/power_components.h"
#include "title/powers/shield_component.h"
#include "title/powers/vanish_component.h"
#include "title/powers/weaken_effect.h"

namespace powers {
namespace {

using guest::Slot;
using guest::Thiscall;

// Index, not byte offset: with four-byte entries slot 20 lies at +80 in the table.
constexpr uint32_t kPowerComponentDeleteSlot = 20;

// Describes slot 20 by a name and the guest entry of the class's routine. The entry differs per
// class, so both are passed in; the signature is shared, with one flags argument besides self and
// a 32-bit result.
constexpr auto PowerComponentDelete(const char* name, uint32_t entry) {
  return Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(kPowerComponentDeleteSlot, name, entry);
}
constexpr auto PowerComponentDrawWalk() {
  return Slot<Thiscall, void(uint32_t self)>(0, "component slot 0 (draw walk)");
}
constexpr auto PowerComponentThirdWalk() {
  return Slot<Thiscall, void(uint32_t self, uint32_t value)>(2, "component slot 2 (third walk)");
}
// Has the same shape as the third walk, one word besides self, but sits in slot 3, at +12.
constexpr auto PowerComponentContactWalk() {
  return Slot<Thiscall, void(uint32_t self, uint32_t record)>(3, "component slot 3 (contact walk)");
}
constexpr auto PowerComponentStep(const char* name, uint32_t entry) {
  return Slot<Thiscall, uint8_t(uint32_t self, uint32_t step)>(1, name, entry);
}
constexpr auto PowerComponentAccepts() {
  return Slot<Thiscall, uint8_t(uint32_t self, uint32_t other)>(5, "component slot 5 (accepts sibling)");
}

// Each Slot carries its own index, so the list may skip numbers without shifting what follows:
// this table describes slots 0, 2, 3, 5 and 20. The destructor's entry comes from a named
// constant, where most tables here give the address as a literal.
GUEST_IMAGE_VTABLE(kArcImpactVtable, "ArcImpactComponent", PowerComponentDrawWalk(), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("ArcImpactComponent::DeletingDestructor", kArcImpactDeletingDestructorAt));
// Same five slots as the table above, with no slot 1 described.
GUEST_IMAGE_VTABLE(kCaptureRingVtable, "CaptureRingComponent", PowerComponentDrawWalk(), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("CaptureRingComponent::DeletingDestructor", 0x9B433));
// First of the ten tables that also describe slot 1. The update and the destructor are separate
// guest entries, and exchanging the two addresses would still compile, since both helpers take a
// plain 32-bit number.
GUEST_IMAGE_VTABLE(kDashStrikeVtable, "DashStrikeComponent", PowerComponentDrawWalk(),
                   PowerComponentStep("DashStrikeComponent::Update", 0x999D3), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("DashStrikeComponent::DeletingDestructor", 0x9B382));
GUEST_IMAGE_VTABLE(kHeroHighlightCueVtable, "HeroHighlightCue", PowerComponentDrawWalk(),
                   PowerComponentStep("HeroHighlightCue::Update", 0x970EE), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("HeroHighlightCue::DeletingDestructor", 0x9A2B1));
// Slots 0 to 3 are all described here, at +0, +4, +8 and +12; the sibling test follows at +20.
GUEST_IMAGE_VTABLE(kDelayedEffectTriggerVtable, "DelayedEffectTrigger", PowerComponentDrawWalk(),
                   PowerComponentStep("DelayedEffectTrigger::Update", 0x93B89), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("DelayedEffectTrigger::DeletingDestructor", 0x977B5));
// The update's slot index comes from PowerComponentStep, so its place between the two walks is
// only for reading in slot order.
GUEST_IMAGE_VTABLE(kHeroTransformVtable, "HeroTransformComponent", PowerComponentDrawWalk(),
                   PowerComponentStep("HeroTransformComponent::Update", 0x94915), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("HeroTransformComponent::DeletingDestructor", 0x987D2));
// The destructor's entry lies below the update's here, 0x979BC against 0x9A2E9; the order of
// addresses says nothing about the order of slots.
GUEST_IMAGE_VTABLE(kOrbitChargeVtable, "OrbitChargeComponent", PowerComponentDrawWalk(),
                   PowerComponentStep("OrbitChargeComponent::Update", 0x9A2E9), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("OrbitChargeComponent::DeletingDestructor", 0x979BC));
// Fits the six-slot form: the four shared slots, plus an update and a destructor of its own.
GUEST_IMAGE_VTABLE(kPetrifyVtable, "PetrifyEffect", PowerComponentDrawWalk(),
                   PowerComponentStep("PetrifyEffect::Update", 0x96B19), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("PetrifyEffect::DeletingDestructor", 0x99FCF));
// Describes no slot 1, like the arc impact, capture ring, ring mark and vanish tables. A component
// that needs its update reached through this table has to get that slot elsewhere.
GUEST_IMAGE_VTABLE(kLeveledPowerComponentVtable, "LeveledPowerComponent", PowerComponentDrawWalk(),
                   PowerComponentThirdWalk(), PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("LeveledPowerComponent::DeletingDestructor", 0x974B0));
// Has its own update and destructor entries, apart from those of the leveled component's table
// above.
GUEST_IMAGE_VTABLE(kHeroBoostVtable, "HeroBoostComponent", PowerComponentDrawWalk(),
                   PowerComponentStep("HeroBoostComponent::Update", 0x975B4), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("HeroBoostComponent::DeletingDestructor", 0x9A2CD));
// The two entries lie only 0x22 bytes apart, 0x97244 for the destructor and 0x97266 for the
// update, so they are easy to mix up when editing.
GUEST_IMAGE_VTABLE(kGroundRingVtable, "GroundRingComponent", PowerComponentDrawWalk(),
                   PowerComponentStep("GroundRingComponent::Update", 0x97266), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("GroundRingComponent::DeletingDestructor", 0x97244));
// Five-slot form: only the destructor's entry is particular to this table.
GUEST_IMAGE_VTABLE(kRingMarkVtable, "RingMarkComponent", PowerComponentDrawWalk(), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("RingMarkComponent::DeletingDestructor", 0x9B39E));
// Six-slot form; the update at 0x984A8 goes to slot 1 and the destructor at 0x9A7D3 to slot 20.
GUEST_IMAGE_VTABLE(kShieldVtable, "ShieldComponent", PowerComponentDrawWalk(),
                   PowerComponentStep("ShieldComponent::Update", 0x984A8), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("ShieldComponent::DeletingDestructor", 0x9A7D3));
// Five-slot form, so nothing in this table says how the component is stepped.
GUEST_IMAGE_VTABLE(kVanishVtable, "VanishComponent", PowerComponentDrawWalk(), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("VanishComponent::DeletingDestructor", 0x988CC));
// Takes its destructor's entry from a named constant, as the arc impact table does, while the
// update's address is a literal.
GUEST_IMAGE_VTABLE(kWeakenEffectVtable, "WeakenEffect", PowerComponentDrawWalk(),
                   PowerComponentStep("WeakenEffect::Update", 0x96ED0), PowerComponentThirdWalk(),
                   PowerComponentContactWalk(), PowerComponentAccepts(),
                   PowerComponentDelete("WeakenEffect::DeletingDestructor", kWeakenEffectDeletingDestructorAt));

template <uint32_t Table>
void PowerComponentDrawWalkStandIn(uint32_t) {}
// Takes two words to match the slot's signature; both are ignored.
template <uint32_t Table>
void PowerComponentThirdWalkStandIn(uint32_t, uint32_t) {}
// Ignores the contact record, so nothing is read through it and it may hold any value.
template <uint32_t Table>
void PowerComponentContactWalkStandIn(uint32_t, uint32_t) {}
// Looks at neither component, so the answer is the same for any pair, a component with itself
// included.
template <uint32_t Table>
uint8_t PowerComponentAcceptsStandIn(uint32_t, uint32_t) {
  // This one value serves all the tables. Changing it to 0 would turn the answer into a refusal
  // for every component class here at once.
  return 1;
}

}  // namespace

// Four registrations follow for each table, in slots 0, 2, 3 and 5. The table constant stands
// twice in each line, as the table to fill and as the template argument, and the two must name the
// same table.
GUEST_STAND_IN_VIRTUAL(kArcImpactVtable, 0, PowerComponentDrawWalkStandIn<kArcImpactVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kArcImpactVtable, 2, PowerComponentThirdWalkStandIn<kArcImpactVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kArcImpactVtable, 3, PowerComponentContactWalkStandIn<kArcImpactVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kArcImpactVtable, 5, PowerComponentAcceptsStandIn<kArcImpactVtable>, guest::Thiscall);
// The slot number must go with the matching function: 0 draw, 2 third walk, 3 contact, 5 accepts.
// The draw function takes one word and the others two, so a mix-up would also change how many
// stack arguments are removed.
GUEST_STAND_IN_VIRTUAL(kCaptureRingVtable, 0, PowerComponentDrawWalkStandIn<kCaptureRingVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCaptureRingVtable, 2, PowerComponentThirdWalkStandIn<kCaptureRingVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCaptureRingVtable, 3, PowerComponentContactWalkStandIn<kCaptureRingVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kCaptureRingVtable, 5, PowerComponentAcceptsStandIn<kCaptureRingVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDashStrikeVtable, 0, PowerComponentDrawWalkStandIn<kDashStrikeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDashStrikeVtable, 2, PowerComponentThirdWalkStandIn<kDashStrikeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDashStrikeVtable, 3, PowerComponentContactWalkStandIn<kDashStrikeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDashStrikeVtable, 5, PowerComponentAcceptsStandIn<kDashStrikeVtable>, guest::Thiscall);
// The literal slot numbers repeat those inside the Slot helpers above. If a helper's index
// changes, the number has to change in each table's group too.
GUEST_STAND_IN_VIRTUAL(kHeroHighlightCueVtable, 0, PowerComponentDrawWalkStandIn<kHeroHighlightCueVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroHighlightCueVtable, 2, PowerComponentThirdWalkStandIn<kHeroHighlightCueVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroHighlightCueVtable, 3, PowerComponentContactWalkStandIn<kHeroHighlightCueVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroHighlightCueVtable, 5, PowerComponentAcceptsStandIn<kHeroHighlightCueVtable>,
                       guest::Thiscall);
// The same four slots; the delayed trigger's update and destructor keep the entries given in its
// table.
GUEST_STAND_IN_VIRTUAL(kDelayedEffectTriggerVtable, 0, PowerComponentDrawWalkStandIn<kDelayedEffectTriggerVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDelayedEffectTriggerVtable, 2, PowerComponentThirdWalkStandIn<kDelayedEffectTriggerVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDelayedEffectTriggerVtable, 3, PowerComponentContactWalkStandIn<kDelayedEffectTriggerVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kDelayedEffectTriggerVtable, 5, PowerComponentAcceptsStandIn<kDelayedEffectTriggerVtable>,
                       guest::Thiscall);
// The calling convention is written with its namespace here, because the using declaration for it
// sits inside the unnamed namespace's block along with the helpers.
GUEST_STAND_IN_VIRTUAL(kHeroTransformVtable, 0, PowerComponentDrawWalkStandIn<kHeroTransformVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroTransformVtable, 2, PowerComponentThirdWalkStandIn<kHeroTransformVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroTransformVtable, 3, PowerComponentContactWalkStandIn<kHeroTransformVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroTransformVtable, 5, PowerComponentAcceptsStandIn<kHeroTransformVtable>, guest::Thiscall);
// For this table the filled places are +0, +8, +12 and +20, from slots 0, 2, 3 and 5 at four bytes
// each.
GUEST_STAND_IN_VIRTUAL(kOrbitChargeVtable, 0, PowerComponentDrawWalkStandIn<kOrbitChargeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOrbitChargeVtable, 2, PowerComponentThirdWalkStandIn<kOrbitChargeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOrbitChargeVtable, 3, PowerComponentContactWalkStandIn<kOrbitChargeVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kOrbitChargeVtable, 5, PowerComponentAcceptsStandIn<kOrbitChargeVtable>, guest::Thiscall);
// Only the walks and the sibling test are stood in for, so destroying this component still runs
// its routine at 0x99FCF.
GUEST_STAND_IN_VIRTUAL(kPetrifyVtable, 0, PowerComponentDrawWalkStandIn<kPetrifyVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPetrifyVtable, 2, PowerComponentThirdWalkStandIn<kPetrifyVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPetrifyVtable, 3, PowerComponentContactWalkStandIn<kPetrifyVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPetrifyVtable, 5, PowerComponentAcceptsStandIn<kPetrifyVtable>, guest::Thiscall);
// With these four and the destructor, the slots described for this table are complete; slot 1 is
// neither described nor filled here.
GUEST_STAND_IN_VIRTUAL(kLeveledPowerComponentVtable, 0, PowerComponentDrawWalkStandIn<kLeveledPowerComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLeveledPowerComponentVtable, 2, PowerComponentThirdWalkStandIn<kLeveledPowerComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLeveledPowerComponentVtable, 3, PowerComponentContactWalkStandIn<kLeveledPowerComponentVtable>,
                       guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kLeveledPowerComponentVtable, 5, PowerComponentAcceptsStandIn<kLeveledPowerComponentVtable>,
                       guest::Thiscall);
// A separate instantiation from the leveled component's, so a real routine could later replace one
// table's slot without touching the other's.
GUEST_STAND_IN_VIRTUAL(kHeroBoostVtable, 0, PowerComponentDrawWalkStandIn<kHeroBoostVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroBoostVtable, 2, PowerComponentThirdWalkStandIn<kHeroBoostVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroBoostVtable, 3, PowerComponentContactWalkStandIn<kHeroBoostVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kHeroBoostVtable, 5, PowerComponentAcceptsStandIn<kHeroBoostVtable>, guest::Thiscall);
// Neither walk touches the ring's state, so these slots can be called in any order and any number
// of times with no effect.
GUEST_STAND_IN_VIRTUAL(kGroundRingVtable, 0, PowerComponentDrawWalkStandIn<kGroundRingVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kGroundRingVtable, 2, PowerComponentThirdWalkStandIn<kGroundRingVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kGroundRingVtable, 3, PowerComponentContactWalkStandIn<kGroundRingVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kGroundRingVtable, 5, PowerComponentAcceptsStandIn<kGroundRingVtable>, guest::Thiscall);
// As with the other five-slot tables, no line here registers slot 1.
GUEST_STAND_IN_VIRTUAL(kRingMarkVtable, 0, PowerComponentDrawWalkStandIn<kRingMarkVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingMarkVtable, 2, PowerComponentThirdWalkStandIn<kRingMarkVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingMarkVtable, 3, PowerComponentContactWalkStandIn<kRingMarkVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kRingMarkVtable, 5, PowerComponentAcceptsStandIn<kRingMarkVtable>, guest::Thiscall);
// The accepting answer in slot 5 means the shield turns away no sibling by this test, another
// shield included.
GUEST_STAND_IN_VIRTUAL(kShieldVtable, 0, PowerComponentDrawWalkStandIn<kShieldVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kShieldVtable, 2, PowerComponentThirdWalkStandIn<kShieldVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kShieldVtable, 3, PowerComponentContactWalkStandIn<kShieldVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kShieldVtable, 5, PowerComponentAcceptsStandIn<kShieldVtable>, guest::Thiscall);
// The last of the five tables without a described slot 1, and its group has the same four lines as
// the rest.
GUEST_STAND_IN_VIRTUAL(kVanishVtable, 0, PowerComponentDrawWalkStandIn<kVanishVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVanishVtable, 2, PowerComponentThirdWalkStandIn<kVanishVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVanishVtable, 3, PowerComponentContactWalkStandIn<kVanishVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kVanishVtable, 5, PowerComponentAcceptsStandIn<kVanishVtable>, guest::Thiscall);
// The last group. Fifteen tables with four lines each make sixty registrations, so a new table
// needs a GUEST_IMAGE_VTABLE entry and four lines of its own.
GUEST_STAND_IN_VIRTUAL(kWeakenEffectVtable, 0, PowerComponentDrawWalkStandIn<kWeakenEffectVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kWeakenEffectVtable, 2, PowerComponentThirdWalkStandIn<kWeakenEffectVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kWeakenEffectVtable, 3, PowerComponentContactWalkStandIn<kWeakenEffectVtable>, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kWeakenEffectVtable, 5, PowerComponentAcceptsStandIn<kWeakenEffectVtable>, guest::Thiscall);

}  // namespace powers
