// The null game object's virtual table in the image. Every caller may make any virtual call on
// what an empty handle reads as, so each slot the base game object's callers call is declared
// here too: the deleting destructor is the class's own routine, and the other slots, which the
// image fills with operations not known here slot by slot, answer as the base's do from the
// record the default constructor left (its position, heading, radius, height and scale; no
// members, nothing done). Where the image's slot holds a routine the program binds at its entry
// (the null members' accessors and the default operations), that routine stays.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/core/game_object_slots.h"
#include "title/world/null_game_object.h"

namespace world {
namespace {

constexpr uint32_t kNull = kNullGameObjectVtable;

// Slot 35, the animation member, is the null game object's own accessor of its service member
// (GetGlobalService): the member whose slots 6, 8, 11 and 12 the callers of slot 35 go on to call.
GUEST_IMAGE_VTABLE(kNull, "NullGameObject",
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self, uint32_t flags)>(
                       core::kSlotDelete, "NullGameObject::DeletingDestructor", 0xE1D40),
                   guest::Slot<guest::Thiscall, uint32_t(uint32_t self)>(core::kSlotAnimation,
                                                                         "GetGlobalService", 0xE1B62));

}  // namespace

CORE_GAME_OBJECT_SLOT_STAND_INS(kNull);

}  // namespace world
