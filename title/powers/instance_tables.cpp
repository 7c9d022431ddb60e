// The image's class tables of the hero-power instances, with the slots of the instance interface
// that each power's own routines fill: the deleting destructor (slot 0), the per-step update
// (slot 3) and, for the powers that draw, the draw (slot 4). No class gives its own End (slot 1)
// or AllowsOwnerStateChange (slot 2): those are the base class's, `PowerInstance::End` and the
// base's answer (which stands in), and so is the draw of a class that gives none, which the
// hero's drawing calls on every running power. Powers 45, 48, 54 and 57 call slot 5 on
// themselves and keep the base's operation there. Power 8's fan step (slot 6) and hit step (slot
// 7) and power 4's hit step (slot 6), which their updates call on themselves, are their own.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/powers/power01.h"
#include "title/powers/power04.h"
#include "title/powers/power05.h"
#include "title/powers/power06.h"
#include "title/powers/power07.h"
#include "title/powers/power08.h"
#include "title/powers/power09.h"
#include "title/powers/power10.h"
#include "title/powers/power11.h"
#include "title/powers/power_classes.h"
#include "title/powers/power_instance_slots.h"
#include "title/powers/power14.h"
#include "title/powers/power16.h"
#include "title/powers/power17.h"
#include "title/powers/power18.h"
#include "title/powers/power21.h"
#include "title/powers/power24.h"
#include "title/powers/power25.h"
#include "title/powers/power26.h"
#include "title/powers/power27.h"
#include "title/powers/power28.h"
#include "title/powers/power29.h"
#include "title/powers/power32.h"
#include "title/powers/power33.h"
#include "title/powers/power36.h"
#include "title/powers/power39.h"
#include "title/powers/power40.h"
#include "title/powers/power41.h"
#include "title/powers/power42.h"
#include "title/powers/power43.h"
#include "title/powers/power44.h"
#include "title/powers/power45.h"
#include "title/powers/power46.h"
#include "title/powers/power47.h"
#include "title/powers/power48.h"
#include "title/powers/power49.h"
#include "title/powers/power50.h"
#include "title/powers/power51.h"
#include "title/powers/power52.h"
#include "title/powers/power53.h"
#include "title/powers/power55.h"
#include "title/powers/power56.h"
#include "title/powers/power57.h"
#include "title/powers/power58.h"
#include "title/powers/power59.h"
#include "title/powers/power60.h"
#include "title/powers/power61.h"
#include "title/powers/power62.h"
#include "title/powers/power63.h"

namespace powers {
namespace {

// The instance entries of the powers whose own files name them only at their bindings.
constexpr uint32_t kPower12InstanceDeletingDestructorAt = 0xA8574, kPower12InstanceUpdateAt = 0xA7DEA,
                   kPower12InstanceDrawAt = 0xA7D05;
// Powers 13, 15 and 54 name two entries each, where power 12 names three: they have no draw of
// their own, so their tables take the base's draw and its binding instead. Each value is passed
// unchanged to the slot helpers in the tables below.
constexpr uint32_t kPower13InstanceDeletingDestructorAt = 0xA8CF4, kPower13InstanceUpdateAt = 0xA8C95;
constexpr uint32_t kPower15InstanceDeletingDestructorAt = 0xA5BD8, kPower15InstanceUpdateAt = 0xA5DA8;
constexpr uint32_t kPower54InstanceDeletingDestructorAt = 0xA56E9, kPower54InstanceUpdateAt = 0xA5705;

using guest::Slot;
using guest::Thiscall;

// The instance interface as the hero and the power-use state call it.
constexpr auto InstanceDelete(uint32_t entry) {
  // The flags travel as a full 32-bit argument, but what decides the freeing is bit 0: the
  // destructor tests pass 0xFE and see the instance kept, then 0x01 and see it freed. The slot is
  // typed without a result, so a caller going through it does not receive the instance address
  // that the entry answers.
  return Slot<Thiscall, void(uint32_t self, uint32_t flags)>(kInstanceDeleteSlot, "DeletingDestructor", entry);
}
// The signature is the contract with the caller as much as with the entry: self goes the thiscall
// way and the three floats and the heading follow as four 32-bit stack arguments, 16 bytes in all,
// which a thiscall callee removes itself. An entry with another argument count would leave the
// stack unbalanced, so every power's update has to keep this shape, even one that ignores the
// position or the heading.
constexpr auto InstanceUpdate(uint32_t entry) {
  using Update = void(uint32_t self, float x, float y, float z, int32_t heading);
  // The slot index comes from the shared constant and the name is the same for every class, so the
  // entry is the one thing that differs between two tables' update slots.
  return Slot<Thiscall, Update>(kInstanceUpdateSlot, "Update", entry);
}
// For the classes that draw by themselves. It fills the same slot index as
// POWER_INSTANCE_BASE_DRAW, so a table takes one or the other, never both, and a table that uses
// this helper must not be given BIND_BASE_DRAW either.
constexpr auto InstanceDraw(uint32_t entry) {
  // Draw receives nothing but the instance, so whatever it shows has to be reachable from self;
  // the position and heading handed to Update are not passed again.
  return Slot<Thiscall, void(uint32_t self)>(kInstanceDrawSlot, "Draw", entry);
}
// The hit step the fan and reach powers call on themselves for each object they strike, (kind, target),
// and the slots of their own steps.
constexpr auto InstanceHit(uint32_t slot, const char* name, uint32_t entry) {
  // The slot is a parameter here, unlike in the helpers above, because the hit step does not sit
  // at one index in all classes: power 4 has it at slot 6 and power 8 at slot 7. The name is
  // passed in for the same reason, since it belongs to one class and not to the interface.
  return Slot<Thiscall, void(uint32_t self, int32_t kind, uint32_t target)>(slot, name, entry);
}
// Past the shared slots an index has a meaning only within its own class. Slot 6 is the hit step
// for power 4 but the fan step for power 8, with different arguments and a different result, so
// code must know the class before it calls one. With 4-byte table entries, slot 6 lies 24 bytes
// into the table and slot 7 lies 28 bytes in.
constexpr uint32_t kPower04HitSlot = 6, kPower08FanSlot = 6, kPower08HitSlot = 7;
// End is the one base operation here that is given an entry address. The base's other operations
// are listed by name and type alone, and get their routine from the BIND_ macros below.
constexpr uint32_t kBaseEndAt = 0x69FD4;
// The base's operations every class keeps.
#define POWER_INSTANCE_BASE_SLOTS                                                                            \
  Slot<Thiscall, void(uint32_t self)>(kInstanceEndSlot, "PowerInstance::End", kBaseEndAt),                   \
      Slot<Thiscall, uint8_t(uint32_t self, int32_t state)>(kInstanceAllowsSlot,                             \
                                                            "PowerInstance::AllowsOwnerStateChange")
// Kept apart from POWER_INSTANCE_BASE_SLOTS because draw is the one shared slot that some classes
// replace. Putting it in the common list would give those tables two claims on the same slot.
// Listing it calls for a matching BIND_BASE_DRAW on the same table.
#define POWER_INSTANCE_BASE_DRAW Slot<Thiscall, void(uint32_t self)>(kInstanceDrawSlot, "PowerInstance::Draw")
// Listed just for the powers that call slot 5 on themselves; the other tables here do not describe
// that slot at all. It needs BIND_BASE_SELF_NOTICE beside it.
#define POWER_INSTANCE_BASE_SELF_NOTICE \
  Slot<Thiscall, void(uint32_t self)>(kInstanceSelfNoticeSlot, "PowerInstance slot 5 (self-notice)")
#define BIND_BASE_ALLOWS(table) \
  GUEST_VIRTUAL(table, kInstanceAllowsSlot, guest::detail::StandIn<&PowerInstanceAllowsStandIn>::Run, Thiscall)
#define BIND_BASE_DRAW(table) \
  GUEST_VIRTUAL(table, kInstanceDrawSlot, guest::detail::StandIn<&PowerInstanceDrawStandIn>::Run, Thiscall)
// The third of the per-table bindings, used on the same four tables that list
// POWER_INSTANCE_BASE_SELF_NOTICE: those of powers 45, 48, 54 and 57. The two lists have to change
// together.
#define BIND_BASE_SELF_NOTICE(table)                                                                        \
  GUEST_VIRTUAL(table, kInstanceSelfNoticeSlot, guest::detail::StandIn<&PowerInstanceSelfNoticeStandIn>::Run, \
                Thiscall)

// The plain pattern that most tables below repeat. The slots are written in the order 0, 3, 1, 2,
// 4, not in table order; that works because each Slot carries its own index, so the position in
// the argument list does not place it. Two come from the class, the deleting destructor and the
// update, and three from the base.
GUEST_IMAGE_VTABLE(kPower01InstanceVtable, "Power01Instance", InstanceDelete(kPower01InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower01InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
// Needed by every table, since POWER_INSTANCE_BASE_SLOTS is in each of them and names slot 2
// without an entry.
BIND_BASE_ALLOWS(kPower01InstanceVtable);
// Present because this table lists the base's draw. Tables with InstanceDraw stop after the line
// before.
BIND_BASE_DRAW(kPower01InstanceVtable);
// Adds slot 6 to the plain pattern and leaves slot 5 undescribed, so the listed slots need not be
// contiguous. The destructor in slot 0 resets the owner's animation channel first, and then stops
// the held sound if there is one.
GUEST_IMAGE_VTABLE(kPower04InstanceVtable, "Power04Instance", InstanceDelete(kPower04InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower04InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW,
                   InstanceHit(kPower04HitSlot, "Power04Instance::HitTarget", kPower04InstanceHitTargetAt));
BIND_BASE_ALLOWS(kPower04InstanceVtable);
BIND_BASE_DRAW(kPower04InstanceVtable);
// The first table with its own draw: InstanceDraw takes the place of POWER_INSTANCE_BASE_DRAW, and
// one binding follows instead of two. Use this group as the model when a class gains a draw
// routine.
GUEST_IMAGE_VTABLE(kPower05InstanceVtable, "Power05Instance", InstanceDelete(kPower05InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower05InstanceUpdateAt), InstanceDraw(kPower05InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower05InstanceVtable);
// The destructor behind slot 0 releases the links at +108 before those at +52, the later member
// first, which is the reverse order in which C++ destroys members.
GUEST_IMAGE_VTABLE(kPower06InstanceVtable, "Power06Instance", InstanceDelete(kPower06InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower06InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower06InstanceVtable);
BIND_BASE_DRAW(kPower06InstanceVtable);
GUEST_IMAGE_VTABLE(kPower07InstanceVtable, "Power07Instance", InstanceDelete(kPower07InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower07InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower07InstanceVtable);
BIND_BASE_DRAW(kPower07InstanceVtable);
// The one table here with two steps of its own beyond the shared slots. The fan step is written
// out as a full Slot because its shape fits no helper: it takes four arguments after self and
// answers a float, where the update, draw and hit slots answer nothing. Its slot, 6, is the index
// that power 4 uses for its hit, so the two constants must not be swapped.
GUEST_IMAGE_VTABLE(kPower08InstanceVtable, "Power08Instance", InstanceDelete(kPower08InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower08InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW,
                   Slot<Thiscall, float(uint32_t self, uint32_t origin, uint32_t facing, uint32_t edgeA,
                                        uint32_t edgeB)>(kPower08FanSlot, "Power08Instance::UpdateFan",
                                                         kPower08InstanceUpdateFanAt),
                   InstanceHit(kPower08HitSlot, "Power08Instance::HitTarget", kPower08InstanceHitTargetAt));
BIND_BASE_ALLOWS(kPower08InstanceVtable);
BIND_BASE_DRAW(kPower08InstanceVtable);
// Slots 0, 3 and 4 are the class's own and slots 1 and 2 the base's, so slot 2 is the one left to
// bind.
GUEST_IMAGE_VTABLE(kPower09InstanceVtable, "Power09Instance", InstanceDelete(kPower09InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower09InstanceUpdateAt), InstanceDraw(kPower09InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower09InstanceVtable);
GUEST_IMAGE_VTABLE(kPower10InstanceVtable, "Power10Instance", InstanceDelete(kPower10InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower10InstanceUpdateAt), InstanceDraw(kPower10InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower10InstanceVtable);
// No separate plain destructor is run for this class in the tests: its deleting entry is the one
// tested, and it releases nothing before the base destructor runs.
GUEST_IMAGE_VTABLE(kPower11InstanceVtable, "Power11Instance", InstanceDelete(kPower11InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower11InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower11InstanceVtable);
BIND_BASE_DRAW(kPower11InstanceVtable);
// Takes all three of its entries from the constants at the top of the namespace instead of from a
// power header. The draw entry there is what makes this an own-draw table.
GUEST_IMAGE_VTABLE(kPower12InstanceVtable, "Power12Instance", InstanceDelete(kPower12InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower12InstanceUpdateAt), InstanceDraw(kPower12InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower12InstanceVtable);
// Uses the two entries named above; with no draw among them, the base's draw is listed and bound.
GUEST_IMAGE_VTABLE(kPower13InstanceVtable, "Power13Instance", InstanceDelete(kPower13InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower13InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower13InstanceVtable);
BIND_BASE_DRAW(kPower13InstanceVtable);
GUEST_IMAGE_VTABLE(kPower14InstanceVtable, "Power14Instance", InstanceDelete(kPower14InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower14InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower14InstanceVtable);
BIND_BASE_DRAW(kPower14InstanceVtable);
// Like power 13, its entries are the local constants, and the base supplies the rest.
GUEST_IMAGE_VTABLE(kPower15InstanceVtable, "Power15Instance", InstanceDelete(kPower15InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower15InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower15InstanceVtable);
BIND_BASE_DRAW(kPower15InstanceVtable);
GUEST_IMAGE_VTABLE(kPower16InstanceVtable, "Power16Instance", InstanceDelete(kPower16InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower16InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower16InstanceVtable);
BIND_BASE_DRAW(kPower16InstanceVtable);
GUEST_IMAGE_VTABLE(kPower17InstanceVtable, "Power17Instance", InstanceDelete(kPower17InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower17InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower17InstanceVtable);
BIND_BASE_DRAW(kPower17InstanceVtable);
// An own draw again, so BIND_BASE_DRAW is left out here on purpose; adding it to match the
// neighbouring tables would be a mistake.
GUEST_IMAGE_VTABLE(kPower18InstanceVtable, "Power18Instance", InstanceDelete(kPower18InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower18InstanceUpdateAt), InstanceDraw(kPower18InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower18InstanceVtable);
GUEST_IMAGE_VTABLE(kPower21InstanceVtable, "Power21Instance", InstanceDelete(kPower21InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower21InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower21InstanceVtable);
BIND_BASE_DRAW(kPower21InstanceVtable);
GUEST_IMAGE_VTABLE(kPower24InstanceVtable, "Power24Instance", InstanceDelete(kPower24InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower24InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower24InstanceVtable);
BIND_BASE_DRAW(kPower24InstanceVtable);
// This table and the next both give their own draw, and each therefore has a single binding.
GUEST_IMAGE_VTABLE(kPower25InstanceVtable, "Power25Instance", InstanceDelete(kPower25InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower25InstanceUpdateAt), InstanceDraw(kPower25InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower25InstanceVtable);
GUEST_IMAGE_VTABLE(kPower26InstanceVtable, "Power26Instance", InstanceDelete(kPower26InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower26InstanceUpdateAt), InstanceDraw(kPower26InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower26InstanceVtable);
GUEST_IMAGE_VTABLE(kPower27InstanceVtable, "Power27Instance", InstanceDelete(kPower27InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower27InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower27InstanceVtable);
BIND_BASE_DRAW(kPower27InstanceVtable);
// Its destructor releases the links at +56 before the base's part runs, so replacing the entry in
// slot 0 with a bare base destructor would leave those links held.
GUEST_IMAGE_VTABLE(kPower28InstanceVtable, "Power28Instance", InstanceDelete(kPower28InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower28InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower28InstanceVtable);
BIND_BASE_DRAW(kPower28InstanceVtable);
// Own draw, single binding, between neighbours that take the base's for both slots.
GUEST_IMAGE_VTABLE(kPower29InstanceVtable, "Power29Instance", InstanceDelete(kPower29InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower29InstanceUpdateAt), InstanceDraw(kPower29InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower29InstanceVtable);
GUEST_IMAGE_VTABLE(kPower32InstanceVtable, "Power32Instance", InstanceDelete(kPower32InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower32InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower32InstanceVtable);
BIND_BASE_DRAW(kPower32InstanceVtable);
// Describes the running power alone. The wall this power uses has a deleting destructor of its
// own, at a different entry, so wall destruction does not go through slot 0 of this table.
GUEST_IMAGE_VTABLE(kPower33InstanceVtable, "Power33Instance", InstanceDelete(kPower33InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower33InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower33InstanceVtable);
BIND_BASE_DRAW(kPower33InstanceVtable);
GUEST_IMAGE_VTABLE(kPower36InstanceVtable, "Power36Instance", InstanceDelete(kPower36InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower36InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower36InstanceVtable);
BIND_BASE_DRAW(kPower36InstanceVtable);
GUEST_IMAGE_VTABLE(kPower39InstanceVtable, "Power39Instance", InstanceDelete(kPower39InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower39InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower39InstanceVtable);
BIND_BASE_DRAW(kPower39InstanceVtable);
GUEST_IMAGE_VTABLE(kPower40InstanceVtable, "Power40Instance", InstanceDelete(kPower40InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower40InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower40InstanceVtable);
BIND_BASE_DRAW(kPower40InstanceVtable);
GUEST_IMAGE_VTABLE(kPower41InstanceVtable, "Power41Instance", InstanceDelete(kPower41InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower41InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower41InstanceVtable);
BIND_BASE_DRAW(kPower41InstanceVtable);
GUEST_IMAGE_VTABLE(kPower42InstanceVtable, "Power42Instance", InstanceDelete(kPower42InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower42InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower42InstanceVtable);
BIND_BASE_DRAW(kPower42InstanceVtable);
GUEST_IMAGE_VTABLE(kPower43InstanceVtable, "Power43Instance", InstanceDelete(kPower43InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower43InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower43InstanceVtable);
BIND_BASE_DRAW(kPower43InstanceVtable);
GUEST_IMAGE_VTABLE(kPower44InstanceVtable, "Power44Instance", InstanceDelete(kPower44InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower44InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower44InstanceVtable);
BIND_BASE_DRAW(kPower44InstanceVtable);
// The first table to list slot 5, and so the first to need three bindings: slots 2, 4 and 5. Its
// destructor treats the member at +128 in two steps, UnlinkListNode and then ListNode::Unlink on
// the same address, before the base destructor.
GUEST_IMAGE_VTABLE(kPower45InstanceVtable, "Power45Instance", InstanceDelete(kPower45InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower45InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW, POWER_INSTANCE_BASE_SELF_NOTICE);
BIND_BASE_ALLOWS(kPower45InstanceVtable);
BIND_BASE_DRAW(kPower45InstanceVtable);
// Power 45 calls this slot on itself through its table, so the slot must lead somewhere although
// the class supplies no routine for it.
BIND_BASE_SELF_NOTICE(kPower45InstanceVtable);
// Back to five slots, with the draw supplied by the class and slot 5 not listed.
GUEST_IMAGE_VTABLE(kPower46InstanceVtable, "Power46Instance", InstanceDelete(kPower46InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower46InstanceUpdateAt), InstanceDraw(kPower46InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower46InstanceVtable);
GUEST_IMAGE_VTABLE(kPower47InstanceVtable, "Power47Instance", InstanceDelete(kPower47InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower47InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower47InstanceVtable);
BIND_BASE_DRAW(kPower47InstanceVtable);
// The same six slots as power 45. Its destructor has one unlink to make, of the node at +60,
// before the base destructor.
GUEST_IMAGE_VTABLE(kPower48InstanceVtable, "Power48Instance", InstanceDelete(kPower48InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower48InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW, POWER_INSTANCE_BASE_SELF_NOTICE);
BIND_BASE_ALLOWS(kPower48InstanceVtable);
BIND_BASE_DRAW(kPower48InstanceVtable);
BIND_BASE_SELF_NOTICE(kPower48InstanceVtable);
GUEST_IMAGE_VTABLE(kPower49InstanceVtable, "Power49Instance", InstanceDelete(kPower49InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower49InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower49InstanceVtable);
BIND_BASE_DRAW(kPower49InstanceVtable);
GUEST_IMAGE_VTABLE(kPower50InstanceVtable, "Power50Instance", InstanceDelete(kPower50InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower50InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower50InstanceVtable);
BIND_BASE_DRAW(kPower50InstanceVtable);
GUEST_IMAGE_VTABLE(kPower51InstanceVtable, "Power51Instance", InstanceDelete(kPower51InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower51InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower51InstanceVtable);
BIND_BASE_DRAW(kPower51InstanceVtable);
// Combines its own draw with a destructor that has work to do: the links at +308 are released
// before the base destructor runs.
GUEST_IMAGE_VTABLE(kPower52InstanceVtable, "Power52Instance", InstanceDelete(kPower52InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower52InstanceUpdateAt), InstanceDraw(kPower52InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower52InstanceVtable);
GUEST_IMAGE_VTABLE(kPower53InstanceVtable, "Power53Instance", InstanceDelete(kPower53InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower53InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower53InstanceVtable);
BIND_BASE_DRAW(kPower53InstanceVtable);
// Joins both special cases: the entries are the local constants from the top of the namespace, and
// slot 5 is listed and bound as for powers 45 and 48.
GUEST_IMAGE_VTABLE(kPower54InstanceVtable, "Power54Instance", InstanceDelete(kPower54InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower54InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW, POWER_INSTANCE_BASE_SELF_NOTICE);
BIND_BASE_ALLOWS(kPower54InstanceVtable);
BIND_BASE_DRAW(kPower54InstanceVtable);
BIND_BASE_SELF_NOTICE(kPower54InstanceVtable);
GUEST_IMAGE_VTABLE(kPower55InstanceVtable, "Power55Instance", InstanceDelete(kPower55InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower55InstanceUpdateAt), InstanceDraw(kPower55InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS);
BIND_BASE_ALLOWS(kPower55InstanceVtable);
GUEST_IMAGE_VTABLE(kPower56InstanceVtable, "Power56Instance", InstanceDelete(kPower56InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower56InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower56InstanceVtable);
BIND_BASE_DRAW(kPower56InstanceVtable);
// The one table that has both its own draw and the base's slot 5. It shows that the two choices
// are independent: slots 2 and 5 are bound and slot 4 is not.
GUEST_IMAGE_VTABLE(kPower57InstanceVtable, "Power57Instance", InstanceDelete(kPower57InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower57InstanceUpdateAt), InstanceDraw(kPower57InstanceDrawAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_SELF_NOTICE);
BIND_BASE_ALLOWS(kPower57InstanceVtable);
// Slot 5 is bound straight after slot 2 here, with no draw binding between them, because this
// class fills slot 4 itself.
BIND_BASE_SELF_NOTICE(kPower57InstanceVtable);
GUEST_IMAGE_VTABLE(kPower58InstanceVtable, "Power58Instance", InstanceDelete(kPower58InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower58InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower58InstanceVtable);
BIND_BASE_DRAW(kPower58InstanceVtable);
GUEST_IMAGE_VTABLE(kPower59InstanceVtable, "Power59Instance", InstanceDelete(kPower59InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower59InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower59InstanceVtable);
BIND_BASE_DRAW(kPower59InstanceVtable);
GUEST_IMAGE_VTABLE(kPower60InstanceVtable, "Power60Instance", InstanceDelete(kPower60InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower60InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower60InstanceVtable);
BIND_BASE_DRAW(kPower60InstanceVtable);
GUEST_IMAGE_VTABLE(kPower61InstanceVtable, "Power61Instance", InstanceDelete(kPower61InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower61InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower61InstanceVtable);
BIND_BASE_DRAW(kPower61InstanceVtable);
GUEST_IMAGE_VTABLE(kPower62InstanceVtable, "Power62Instance", InstanceDelete(kPower62InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower62InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower62InstanceVtable);
BIND_BASE_DRAW(kPower62InstanceVtable);
// The last table, again in the plain pattern. The helper macros are undefined right after its
// bindings, so a table for a further power has to be added above that point, with the bindings
// that match the slots it lists.
GUEST_IMAGE_VTABLE(kPower63InstanceVtable, "Power63Instance", InstanceDelete(kPower63InstanceDeletingDestructorAt),
                   InstanceUpdate(kPower63InstanceUpdateAt),
                   POWER_INSTANCE_BASE_SLOTS, POWER_INSTANCE_BASE_DRAW);
BIND_BASE_ALLOWS(kPower63InstanceVtable);
BIND_BASE_DRAW(kPower63InstanceVtable);

#undef POWER_INSTANCE_BASE_SLOTS
#undef POWER_INSTANCE_BASE_DRAW
#undef POWER_INSTANCE_BASE_SELF_NOTICE
#undef BIND_BASE_ALLOWS
#undef BIND_BASE_DRAW
#undef BIND_BASE_SELF_NOTICE

}  // namespace
}  // namespace powers
