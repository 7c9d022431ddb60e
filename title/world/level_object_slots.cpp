// The virtual tables in the image of the level entities that stand on the game object (or on the
// world object) with routines of their own: each class's deleting destructor, per-step update,
// drawing, hit handler, saved state and member accessors in the slots every game object has for
// them, and the base's accessors where the class keeps them. The slots that hold routines of the
// image nothing names stand in from the record: the position, heading, radius and height the
// classes' own code asks of themselves are the game object's fields, the expendable object
// answers its hit points (+88), and the owned-motion base, whose constructor sets the radius
// through its own table while that table is in force, sets it as the game object does, and
// answers it from the record (a power's hit test asks a temporary one for its radius).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/ambient_effect_object.h"
#include "title/world/button_sequence_object.h"
#include "title/world/damageable_prop.h"
#include "title/world/defined_prop_object.h"
#include "title/world/expendable_object.h"
#include "title/world/floating_body.h"
#include "title/world/floating_body_with_models.h"
#include "title/world/one_shot_sound_object.h"
#include "title/world/owned_motion_object.h"
#include "title/world/periodic_hazard_object.h"
#include "title/world/teleport_prompt_object.h"
#include "title/world/world_table_slots.h"

namespace world {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kPropTable = kDamageablePropVtable, kExpendableTable = kExpendableObjectVtable,
                   kOwnedMotionTable = kOwnedMotionObjectVtable, kBodyTable = kFloatingBodyVtable,
                   kBodyModelsTable = kFloatingBodyWithModelsVtable, kSequenceTable = kButtonSequenceVtable,
                   kPromptTable = kTeleportPromptVtable, kHazardTable = kPeriodicHazardVtable,
                   kSoundTable = kOneShotSoundVtable;
// Slot numbers count table entries, not bytes; an entry is four bytes wide, so slot 40 lies 160
// bytes into the table.
constexpr uint32_t kLevelHitSlot = 29, kLevelMotionSlot = 34, kLevelAttachmentSlot = 37, kLevelRenderSlot = 38,
                   kLevelHitPointsSlot = 40;
constexpr uint32_t kExpendableHitPoints = 88;
// The world object's accessors, which the floating bodies keep.
constexpr uint32_t kWorldAttachmentAt = 0xD9ED0, kWorldRenderPartAt = 0xCD614;
// Named because both floating body tables point their hit slot at this one routine; a change to it
// affects both classes.
constexpr uint32_t kFloatingBodyTakeHitAt = 0xDD1FA;
constexpr uint32_t kProjectileMotionAt = 0xB2B50;  // the motion member at +92

GUEST_IMAGE_VTABLE(kPropTable, "DamageableProp",
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "DamageableProp::DeletingDestructor", 0xD825E),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "DamageableProp::Update", 0xD827A),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "DamageableProp::Draw", 0xD72BA),
                   Slot<Thiscall, TableLoadState>(core::kSlotLoadExtra, "DamageableProp::ReadState", 0xD73EC),
                   Slot<Thiscall, TableWriteState>(core::kSlotWriteState, "DamageableProp::WriteState", 0xD738C),
                   Slot<Thiscall, TableHit>(kLevelHitSlot, "DamageableProp::TakeHit", 0xD72D9),
                   Slot<Thiscall, TableMember>(kLevelRenderSlot, "DamageableProp::RenderPart", 0xD7276),
                   Slot<Thiscall, TableMember>(kLevelHitPointsSlot, "DamageableProp::HitPoints", 0xD727D));

GUEST_IMAGE_VTABLE(kAmbientEffectVtable, "AmbientEffectObject",
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "AmbientEffectObject::Update", 0xD8945));

GUEST_IMAGE_VTABLE(kExpendableTable, "ExpendableObject",
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "ExpendableObject::DeletingDestructor", 0xD929D),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "ExpendableObject::Update", 0xD92BF),
                   Slot<Thiscall, TableHit>(kLevelHitSlot, "ExpendableObject::TakeHit", 0xD92FE),
                   Slot<Thiscall, TableMember>(kLevelHitPointsSlot, "ExpendableObject slot 40 (hit points)"));

GUEST_IMAGE_VTABLE(kFloatingBodyVtable, "FloatingBody",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "FloatingBody slot 1 (position)"),
                   Slot<Thiscall, TableHeading>(core::kSlotHeading, "FloatingBody slot 3 (heading)"),
                   Slot<Thiscall, TableFloat>(core::kSlotHeight, "FloatingBody slot 7 (height)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "FloatingBody::DeletingDestructor", 0xDC771),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "FloatingBody::Update", 0xDDB80),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "FloatingBody::Draw", 0xDD58E),
                   Slot<Thiscall, TableHit>(kLevelHitSlot, "FloatingBody::TakeHit", kFloatingBodyTakeHitAt),
                   Slot<Thiscall, TableMember>(kLevelAttachmentSlot, "WorldObject::Attachment", kWorldAttachmentAt),
                   Slot<Thiscall, TableMember>(kLevelRenderSlot, "WorldObject::RenderPart", kWorldRenderPartAt));

GUEST_IMAGE_VTABLE(
    kFloatingBodyWithModelsVtable, "FloatingBodyWithModels",
    Slot<Thiscall, TablePosition>(core::kSlotPosition, "FloatingBodyWithModels slot 1 (position)"),
    Slot<Thiscall, TableHeading>(core::kSlotHeading, "FloatingBodyWithModels slot 3 (heading)"),
    Slot<Thiscall, TableFloat>(core::kSlotHeight, "FloatingBodyWithModels slot 7 (height)"),
    Slot<Thiscall, TableDelete>(core::kSlotDelete, "FloatingBodyWithModels::DeletingDestructor", 0xDD1DE),
    Slot<Thiscall, TableStep>(core::kSlotUpdate, "FloatingBodyWithModels::Update", 0xDDD17),
    Slot<Thiscall, TableStep>(core::kSlotDraw, "FloatingBodyWithModels::Draw", 0xDD90D),
    Slot<Thiscall, TableHit>(kLevelHitSlot, "FloatingBody::TakeHit", kFloatingBodyTakeHitAt),
    Slot<Thiscall, TableMember>(kLevelAttachmentSlot, "WorldObject::Attachment", kWorldAttachmentAt),
    Slot<Thiscall, TableMember>(kLevelRenderSlot, "WorldObject::RenderPart", kWorldRenderPartAt));

GUEST_IMAGE_VTABLE(kButtonSequenceVtable, "ButtonSequenceObject",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "ButtonSequenceObject slot 1 (position)"),
                   Slot<Thiscall, TableFloat>(core::kSlotRadius, "ButtonSequenceObject slot 5 (radius)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "ButtonSequenceObject::DeletingDestructor", 0xDE6C8),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "ButtonSequenceObject::Update", 0xDE990),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "ButtonSequenceObject::Draw", 0xDDE98));

// Position is the single slot without an address; destruction, update and drawing all run routines
// of the image.
GUEST_IMAGE_VTABLE(kTeleportPromptVtable, "TeleportPromptObject",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "TeleportPromptObject slot 1 (position)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "TeleportPromptObject::DeletingDestructor", 0xE58DF),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "TeleportPromptObject::Update", 0xE5901),
                   Slot<Thiscall, TableStep>(core::kSlotDraw, "TeleportPromptObject::Draw", 0xE2BED));

// No draw slot is declared for this class, only its position, destructor and update.
GUEST_IMAGE_VTABLE(kPeriodicHazardVtable, "PeriodicHazardObject",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "PeriodicHazardObject slot 1 (position)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "PeriodicHazardObject::DeletingDestructor", 0xE5A41),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "PeriodicHazardObject::Update", 0xE5A63));

GUEST_IMAGE_VTABLE(kOneShotSoundVtable, "OneShotSoundObject",
                   Slot<Thiscall, TablePosition>(core::kSlotPosition, "OneShotSoundObject slot 1 (position)"),
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "OneShotSoundObject::DeletingDestructor", 0xE5A96),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "OneShotSoundObject::Update", 0xE3521));

GUEST_IMAGE_VTABLE(kDefinedPropVtable, "DefinedPropObject",
                   Slot<Thiscall, TableDelete>(core::kSlotDelete, "DefinedPropObject::DeletingDestructor", 0xE5C0A),
                   Slot<Thiscall, TableStep>(core::kSlotUpdate, "DefinedPropObject::Update", 0xE5B44),
                   Slot<Thiscall, TableMember>(kLevelMotionSlot, "DefinedPropObject::Motion", 0xE5B39),
                   Slot<Thiscall, TableMember>(kLevelRenderSlot, "DefinedPropObject::RenderPart", 0xE5B40));

GUEST_IMAGE_VTABLE(kOwnedMotionTable, "OwnedMotionObject",
                   Slot<Thiscall, TableSetFloat>(core::kSlotSetRadius, "OwnedMotionObject slot 4 (set radius)"),
                   Slot<Thiscall, TableFloat>(core::kSlotRadius, "OwnedMotionObject slot 5 (radius)"),
                   Slot<Thiscall, TableMember>(kLevelMotionSlot, "ProjectileBaseGetMemberB", kProjectileMotionAt));

// Returns the address of the member, not the hit points themselves; an object at 0x1000 answers
// 0x1058. The caller reads or changes the member through that address.
uint32_t ExpendableHitPointsStandIn(uint32_t self) { return self + kExpendableHitPoints; }

}  // namespace

// Thiscall matches the convention the slot was declared with. Under another convention the routine
// would look for the object's address in the wrong place.
GUEST_STAND_IN_VIRTUAL(kExpendableTable, kLevelHitPointsSlot, ExpendableHitPointsStandIn, Thiscall);
// The table appears twice, as the key of the registration and as the template argument, and the
// two have to agree. Each table thereby gets its own instance of the shared accessor.
GUEST_STAND_IN_VIRTUAL(kOwnedMotionTable, core::kSlotSetRadius, core::SlotSetRadius<kOwnedMotionTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kOwnedMotionTable, core::kSlotRadius, core::SlotRadius<kOwnedMotionTable>, Thiscall);

// Covers the three slots that the FloatingBody table declares without an address. A slot added
// there without one needs a matching line here.
GUEST_STAND_IN_VIRTUAL(kBodyTable, core::kSlotPosition, core::SlotPosition<kBodyTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBodyTable, core::kSlotHeading, core::SlotHeading<kBodyTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBodyTable, core::kSlotHeight, core::SlotHeight<kBodyTable>, Thiscall);
// The same three accessors again, instantiated for the table of the body with models.
GUEST_STAND_IN_VIRTUAL(kBodyModelsTable, core::kSlotPosition, core::SlotPosition<kBodyModelsTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBodyModelsTable, core::kSlotHeading, core::SlotHeading<kBodyModelsTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kBodyModelsTable, core::kSlotHeight, core::SlotHeight<kBodyModelsTable>, Thiscall);
// Position and radius are the two slots the button sequence declares without an address.
GUEST_STAND_IN_VIRTUAL(kSequenceTable, core::kSlotPosition, core::SlotPosition<kSequenceTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSequenceTable, core::kSlotRadius, core::SlotRadius<kSequenceTable>, Thiscall);
// From here on each class needs its position alone; its other declared slots already carry
// addresses.
GUEST_STAND_IN_VIRTUAL(kPromptTable, core::kSlotPosition, core::SlotPosition<kPromptTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHazardTable, core::kSlotPosition, core::SlotPosition<kHazardTable>, Thiscall);
GUEST_STAND_IN_VIRTUAL(kSoundTable, core::kSlotPosition, core::SlotPosition<kSoundTable>, Thiscall);

}  // namespace world
