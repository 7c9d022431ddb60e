// The descriptor tables of the power classes: slot 4 is the class's CreateInstance, slot 2 the
// class's own CanActivate, slot 6 its own aim target and slot 7 its own TestFlag4 where it gives
// them, and every other slot
// the title calls holds the base's operation, the same routine the base's table holds there. Slots 6 (the power's target for a hero) and 8 (the
// partner's extra condition) run the base's answers, which log as the base's.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/powers/power_base.h"
#include "title/powers/power01.h"
#include "title/powers/power04.h"
#include "title/powers/power06.h"
#include "title/powers/power07.h"
#include "title/powers/power08.h"
#include "title/powers/power05.h"
#include "title/powers/power10.h"
#include "title/powers/power11.h"
#include "title/powers/power14.h"
#include "title/powers/power18.h"
#include "title/powers/power21.h"
#include "title/powers/power33.h"
#include "title/powers/power36.h"
#include "title/powers/power_classes.h"
#include "title/powers/power09.h"
#include "title/powers/power25.h"
#include "title/powers/power26.h"
#include "title/powers/power28.h"
#include "title/powers/power29.h"
#include "title/powers/power48.h"
#include "title/powers/power16.h"
#include "title/powers/power17.h"
#include "title/powers/power24.h"
#include "title/powers/power27.h"
#include "title/powers/power32.h"
#include "title/powers/power39.h"
#include "title/powers/power40.h"
#include "title/powers/power41.h"
#include "title/powers/power42.h"
#include "title/powers/power43.h"
#include "title/powers/power44.h"
#include "title/powers/power45.h"
#include "title/powers/power46.h"
#include "title/powers/power47.h"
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

using guest::Slot;
using guest::Thiscall;

// Entry address of the base's ScorePartnerPower, put in slot 5 by both table macros and by Power
// 36's own table. The slot test spells out the same number, 0x6A095, in its map of base entries,
// so a change here has to be made there too or the comparison fails for all the classes it lists.
constexpr uint32_t kBaseScorePartnerPowerAt = 0x6A095;
// Start addresses for classes 12, 13, 15 and 54, and the activation test of 54, kept here because
// power_classes.h gives those classes' table addresses but no entry addresses. They have to agree
// with the rows of the slot test: Power12 is listed there with 0xA8590 as its start, and Power54
// with 0xA56B7 as its start and 0xA408F as its activation test.
constexpr uint32_t kPower12CreateInstanceAt = 0xA8590, kPower13CreateInstanceAt = 0xA8CB9,
                   kPower15CreateInstanceAt = 0xA5BA9, kPower54CanActivateAt = 0xA408F,
                   kPower54CreateInstanceAt = 0xA56B7;

using LoadStatsSlot = uint8_t(uint32_t self);
using CanActivateSlot = uint8_t(uint32_t self, uint32_t hero, int32_t level);
using CostSlot = float(uint32_t self, int32_t level, int32_t slot);
using StartSlot = uint32_t(uint32_t self, int32_t level, uint32_t hero, uint32_t position, int32_t heading);
using ScoreSlot = int32_t(uint32_t self, uint32_t situation);
using TargetSlot = uint32_t(uint32_t self, uint32_t hero);
using Flag4Slot = uint8_t(uint32_t self, int32_t force);
using ConditionSlot = uint8_t(uint32_t self, uint32_t hero);

// Ignores its arguments and answers 0, which a caller reads as "may not activate". The parameters
// repeat those of CanActivateSlot (descriptor, hero, level), because this routine is bound to that
// slot of Power 36's table and is called with the same arguments as a real test would be.
uint8_t Power36CanActivateStandIn(uint32_t, uint32_t, int32_t) { return 0; }

}  // namespace

// One class's table: its start at slot 4, its own or the base's CanActivate at slot 2 and
// TestFlag4 at slot 7, the base's operations in slots 1, 3, 5, 6 and 8.
#define POWER_CLASS_DESCRIPTOR_TABLE_OWN(table, name, canActivate, canActivateAt, startAt, testFlag4, testFlag4At)   \
  GUEST_IMAGE_VTABLE(table, name, Slot<Thiscall, LoadStatsSlot>(kDescriptorLoadSlot, "PowerDescriptor::LoadStats",  \
                                                                kDescriptorLoadStatsAt),                            \
                     Slot<Thiscall, CanActivateSlot>(kDescriptorCanActivateSlot, canActivate, canActivateAt),      \
                     Slot<Thiscall, CostSlot>(kDescriptorCostSlot, "PowerDescriptor::EnergyCostPerSecond",         \
                                              kDescriptorEnergyCostAt),                                             \
                     Slot<Thiscall, StartSlot>(kDescriptorStartSlot, name "::CreateInstance", startAt),            \
                     Slot<Thiscall, ScoreSlot>(kDescriptorScoreSlot, "ScorePartnerPower", kBaseScorePartnerPowerAt), \
                     Slot<Thiscall, TargetSlot>(kDescriptorTargetSlot, "PowerDescriptor slot 6 (target for a hero)"), \
                     Slot<Thiscall, Flag4Slot>(kDescriptorFlag4Slot, testFlag4, testFlag4At),                      \
                     Slot<Thiscall, ConditionSlot>(kDescriptorConditionSlot,                                        \
                                                   "PowerDescriptor slot 8 (partner's condition)"));                \
  GUEST_VIRTUAL(table, kDescriptorTargetSlot, guest::detail::StandIn<&PowerDescriptorTargetStandIn>::Run, Thiscall); \
  GUEST_VIRTUAL(table, kDescriptorConditionSlot, guest::detail::StandIn<&PowerDescriptorConditionStandIn>::Run,     \
                Thiscall)
// A class that gives its own target for a hero at slot 6, and the base's other operations.
#define POWER_CLASS_DESCRIPTOR_TABLE_AIM(table, name, startAt, targetAt)                                            \
  GUEST_IMAGE_VTABLE(table, name, Slot<Thiscall, LoadStatsSlot>(kDescriptorLoadSlot, "PowerDescriptor::LoadStats",  \
                                                                kDescriptorLoadStatsAt),                            \
                     Slot<Thiscall, CanActivateSlot>(kDescriptorCanActivateSlot, "PowerDescriptor::CanActivate",   \
                                                     kDescriptorCanActivateAt),                                     \
                     Slot<Thiscall, CostSlot>(kDescriptorCostSlot, "PowerDescriptor::EnergyCostPerSecond",         \
                                              kDescriptorEnergyCostAt),                                             \
                     Slot<Thiscall, StartSlot>(kDescriptorStartSlot, name "::CreateInstance", startAt),            \
                     Slot<Thiscall, ScoreSlot>(kDescriptorScoreSlot, "ScorePartnerPower", kBaseScorePartnerPowerAt), \
                     Slot<Thiscall, TargetSlot>(kDescriptorTargetSlot, name "::FindAimTarget", targetAt),          \
                     Slot<Thiscall, Flag4Slot>(kDescriptorFlag4Slot, "PowerDescriptor::TestFlag4",                 \
                                               kDescriptorTestFlag4At),                                             \
                     Slot<Thiscall, ConditionSlot>(kDescriptorConditionSlot,                                        \
                                                   "PowerDescriptor slot 8 (partner's condition)"));                \
  GUEST_VIRTUAL(table, kDescriptorConditionSlot, guest::detail::StandIn<&PowerDescriptorConditionStandIn>::Run,     \
                Thiscall)
#define POWER_CLASS_DESCRIPTOR_TABLE(table, name, startAt)                                                   \
  POWER_CLASS_DESCRIPTOR_TABLE_OWN(table, name, "PowerDescriptor::CanActivate", kDescriptorCanActivateAt, startAt, \
                                   "PowerDescriptor::TestFlag4", kDescriptorTestFlag4At)

POWER_CLASS_DESCRIPTOR_TABLE(kPower01Vtable, "Power01", kPower01CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower05Vtable, "Power05", kPower05CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower10Vtable, "Power10", kPower10CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower11Vtable, "Power11", kPower11CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower14Vtable, "Power14", kPower14CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower18Vtable, "Power18", kPower18CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower21Vtable, "Power21", kPower21CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower33Vtable, "Power33", kPower33CreateInstanceAt);
// The starts these classes' own files bind by their entries.
POWER_CLASS_DESCRIPTOR_TABLE(kPower12Vtable, "Power12", kPower12CreateInstanceAt);
// As with classes 12 and 15, the table address comes from power_classes.h and the start address
// from the constants at the top of this namespace.
POWER_CLASS_DESCRIPTOR_TABLE(kPower13Vtable, "Power13", kPower13CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower15Vtable, "Power15", kPower15CreateInstanceAt);
// From this class on, the plain tables take both their table address and their start address from
// the included headers, so adding a class of this shape needs its header above, one line here and
// a row in each of the test's two lists.
POWER_CLASS_DESCRIPTOR_TABLE(kPower16Vtable, "Power16", kPower16CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower17Vtable, "Power17", kPower17CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower24Vtable, "Power24", kPower24CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower27Vtable, "Power27", kPower27CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower32Vtable, "Power32", kPower32CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower39Vtable, "Power39", kPower39CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower40Vtable, "Power40", kPower40CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower41Vtable, "Power41", kPower41CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower42Vtable, "Power42", kPower42CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower43Vtable, "Power43", kPower43CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower44Vtable, "Power44", kPower44CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower45Vtable, "Power45", kPower45CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower46Vtable, "Power46", kPower46CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower47Vtable, "Power47", kPower47CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower49Vtable, "Power49", kPower49CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower50Vtable, "Power50", kPower50CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower51Vtable, "Power51", kPower51CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower52Vtable, "Power52", kPower52CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower53Vtable, "Power53", kPower53CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower55Vtable, "Power55", kPower55CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower56Vtable, "Power56", kPower56CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower57Vtable, "Power57", kPower57CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower58Vtable, "Power58", kPower58CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower59Vtable, "Power59", kPower59CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower60Vtable, "Power60", kPower60CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower61Vtable, "Power61", kPower61CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower62Vtable, "Power62", kPower62CreateInstanceAt);
POWER_CLASS_DESCRIPTOR_TABLE(kPower63Vtable, "Power63", kPower63CreateInstanceAt);

// This class answers TestFlag4 itself and leaves the activation test to the base. A label and its
// address are separate arguments of the macro and have to be changed as a pair: the slot test
// compares entry addresses and uses no routine labels, so a label that names another routine would
// not make it fail.
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower09Vtable, "Power09", "PowerDescriptor::CanActivate", kDescriptorCanActivateAt,
                                 kPower09CreateInstanceAt, "Power09::TestFlag4", kPower09TestFlag4At);
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower25Vtable, "Power25", "PowerDescriptor::CanActivate", kDescriptorCanActivateAt,
                                 kPower25CreateInstanceAt, "Power25::TestFlag4", kPower25TestFlag4At);
// The one class here that replaces both routines: slot 2 takes its own activation test, expected
// by the slot test at 0xAF795, and slot 7 its own TestFlag4, expected at 0xAF748.
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower26Vtable, "Power26", "Power26::CanActivate", kPower26CanActivateAt,
                                 kPower26CreateInstanceAt, "Power26::TestFlag4", kPower26TestFlag4At);
// The reverse of classes 09 and 25: the activation test is the class's own and TestFlag4 stays the
// base's, so the base's pair moves to the end of the argument list.
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower28Vtable, "Power28", "Power28::CanActivate", kPower28CanActivateAt,
                                 kPower28CreateInstanceAt, "PowerDescriptor::TestFlag4", kDescriptorTestFlag4At);
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower29Vtable, "Power29", "Power29::CanActivate", kPower29CanActivateAt,
                                 kPower29CreateInstanceAt, "PowerDescriptor::TestFlag4", kDescriptorTestFlag4At);
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower48Vtable, "Power48", "PowerDescriptor::CanActivate", kDescriptorCanActivateAt,
                                 kPower48CreateInstanceAt, "Power48::TestFlag4", kPower48TestFlag4At);
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower07Vtable, "Power07", "PowerDescriptor::CanActivate", kDescriptorCanActivateAt,
                                 kPower07CreateInstanceAt, "Power07::TestFlag4", kPower07TestFlag4At);
// Both addresses come from the constants at the top of this namespace. Like classes 28 and 29, it
// replaces the activation test and keeps the base's TestFlag4.
POWER_CLASS_DESCRIPTOR_TABLE_OWN(kPower54Vtable, "Power54", "Power54::CanActivate", kPower54CanActivateAt,
                                 kPower54CreateInstanceAt, "PowerDescriptor::TestFlag4", kDescriptorTestFlag4At);
POWER_CLASS_DESCRIPTOR_TABLE_AIM(kPower04Vtable, "Power04", kPower04CreateInstanceAt, kPower04FindAimTargetAt);
POWER_CLASS_DESCRIPTOR_TABLE_AIM(kPower06Vtable, "Power06", kPower06CreateInstanceAt, kPower06FindAimTargetAt);
POWER_CLASS_DESCRIPTOR_TABLE_AIM(kPower08Vtable, "Power08", kPower08CreateInstanceAt, kPower08FindAimTargetAt);

// Power 36's table: its start at slot 4 and the base's operations, but for slot 2, which the
// class's summon test (two words, a byte answer) may take in place of the base's CanActivate:
// nothing ties either routine to the slot, so it is bound where the image's table points, and
// when that is a place neither routine has, a stand-in refuses the use (the hero then starts
// nothing, as when the base's test refuses).
GUEST_IMAGE_VTABLE(kPower36Vtable, "Power36",
                   Slot<Thiscall, LoadStatsSlot>(kDescriptorLoadSlot, "PowerDescriptor::LoadStats",
                                                 kDescriptorLoadStatsAt),
                   Slot<Thiscall, CanActivateSlot>(kDescriptorCanActivateSlot, "Power36 slot 2 (activation test)"),
                   Slot<Thiscall, CostSlot>(kDescriptorCostSlot, "PowerDescriptor::EnergyCostPerSecond",
                                            kDescriptorEnergyCostAt),
                   Slot<Thiscall, StartSlot>(kDescriptorStartSlot, "Power36::CreateInstance", kPower36CreateInstanceAt),
                   Slot<Thiscall, ScoreSlot>(kDescriptorScoreSlot, "ScorePartnerPower", kBaseScorePartnerPowerAt),
                   Slot<Thiscall, TargetSlot>(kDescriptorTargetSlot, "PowerDescriptor slot 6 (target for a hero)"),
                   Slot<Thiscall, Flag4Slot>(kDescriptorFlag4Slot, "PowerDescriptor::TestFlag4",
                                             kDescriptorTestFlag4At),
                   Slot<Thiscall, ConditionSlot>(kDescriptorConditionSlot,
                                                 "PowerDescriptor slot 8 (partner's condition)"));
// Slot 6 was declared above without an address, so this line names the routine that answers for
// it. The table is written out by hand because its slot 2 has no address either, which neither
// macro allows for; the bindings for slots 6 and 8 therefore have to be repeated here.
GUEST_VIRTUAL(kPower36Vtable, kDescriptorTargetSlot, guest::detail::StandIn<&PowerDescriptorTargetStandIn>::Run,
              Thiscall);
GUEST_VIRTUAL(kPower36Vtable, kDescriptorConditionSlot, guest::detail::StandIn<&PowerDescriptorConditionStandIn>::Run,
              Thiscall);
// Supplies the refusal for slot 2, the third slot of this table declared without an address. As
// that slot has no fixed entry to compare, Power36 has no row among the test's slot tables and
// appears in its list of failed allocations, where the start in slot 4 is called directly and slot
// 2 is not.
GUEST_STAND_IN_VIRTUAL(kPower36Vtable, kDescriptorCanActivateSlot, Power36CanActivateStandIn, Thiscall);

#undef POWER_CLASS_DESCRIPTOR_TABLE
#undef POWER_CLASS_DESCRIPTOR_TABLE_AIM
#undef POWER_CLASS_DESCRIPTOR_TABLE_OWN

}  // namespace powers
