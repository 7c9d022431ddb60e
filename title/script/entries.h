/*
 * Names the addresses of the script, text and string routines and gives the ones called from
 * elsewhere a typed view. The names ending in At are mostly bare numbers: a literal, or a family
 * and an index that dispatch::TitleEntry turns into an address. Handlers are attached to them with
 * GUEST_ROUTINE, as effect_commands.cpp does. The guest::Entry objects near the end add a calling
 * convention and a signature, and a call on one passes the machine context first, as in kEmit(c,
 * def, point, velocity, 0.0f). Several addresses occur both as an At constant and as a literal in
 * an Entry, and the two must change together.
 */
#pragma once
// Routines and data of the script, text and string subsystem that no known image address
// locates: routines at unlocated title entries, data in the runtime's unlocated block.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"
#include "title/platform/entries.h"
#include "title/state/hero_table.h"

namespace script {

// Fixes the family at 12 and leaves the index to the caller. Later blocks spell the same thing as
// dispatch::TitleEntry(12, k), so both spellings draw on one range of indices: a new index must be
// free in both, or two routines would share an address.
inline constexpr uint32_t ScriptEntry(uint32_t k) { return dispatch::TitleEntry(12, k); }

// The abstract machine: loading, running and its services.
inline constexpr uint32_t kScriptModuleInitAt = ScriptEntry(0x500);
inline constexpr uint32_t kScriptExpandCodeAt = ScriptEntry(0x501);
inline constexpr uint32_t kScriptRelocateAt = ScriptEntry(0x502);
inline constexpr uint32_t kScriptDebugNoneAt = ScriptEntry(0x503);
// The Exec and Execute entries are two routines with neighbouring indices, 0x504 and 0x505. A
// handler bound to the wrong one of the two would still compile, since both are plain uint32_t
// constants.
inline constexpr uint32_t kScriptExecAt = ScriptEntry(0x504);
inline constexpr uint32_t kScriptExecuteAt = ScriptEntry(0x505);
inline constexpr uint32_t kScriptCallCommandAt = ScriptEntry(0x506);
inline constexpr uint32_t kScriptRegisterAt = ScriptEntry(0x507);
inline constexpr uint32_t kScriptNumCommandsAt = ScriptEntry(0x508);
inline constexpr uint32_t kScriptNumPublicsAt = ScriptEntry(0x509);
inline constexpr uint32_t kScriptNumPubVarsAt = ScriptEntry(0x50A);
inline constexpr uint32_t kScriptNumTagsAt = ScriptEntry(0x50B);
inline constexpr uint32_t kScriptGetCommandAt = ScriptEntry(0x50C);
inline constexpr uint32_t kScriptGetPublicAt = ScriptEntry(0x50D);
inline constexpr uint32_t kScriptGetPubVarAt = ScriptEntry(0x50E);
inline constexpr uint32_t kScriptGetTagAt = ScriptEntry(0x50F);
inline constexpr uint32_t kScriptFindPublicAt = ScriptEntry(0x510);
inline constexpr uint32_t kScriptFindPubVarAt = ScriptEntry(0x511);
inline constexpr uint32_t kScriptNameLengthAt = ScriptEntry(0x512);
// Address translation stands at the title's table-entry lookup, which it is by role.
inline constexpr uint32_t kScriptGetAddressAt = 0x13C5FB;
inline constexpr uint32_t kScriptAllotAt = ScriptEntry(0x513);
inline constexpr uint32_t kScriptReleaseAt = ScriptEntry(0x514);
inline constexpr uint32_t kScriptStrLenAt = ScriptEntry(0x515);
inline constexpr uint32_t kScriptGetStringAt = ScriptEntry(0x516);
inline constexpr uint32_t kScriptSetStringAt = ScriptEntry(0x517);
inline constexpr uint32_t kScriptRaiseErrorAt = ScriptEntry(0x518);

}  // namespace script

namespace script {

// Fixed strings.
inline constexpr uint32_t kFixedString256CtorAt = 0x68FB7;
inline constexpr uint32_t kFixedString256CStrAt = 0x6901F;
// The append routine has an index while the constructor and the C-string access have literal
// addresses. The typed kFixedString256Append further down is built from this constant and follows
// a change here; kFixedString256Ctor repeats its literal 0x68FB7 and does not.
inline constexpr uint32_t kFixedString256AppendAt = ScriptEntry(0x519);

// Float commands and the list that binds them.
inline constexpr uint32_t kRegisterFloatCommandsAt = ScriptEntry(0x51A);
inline constexpr uint32_t kAngleToRadiansAt = ScriptEntry(0x51B);
// The float commands fill 0x520 to 0x52F, sixteen indices without a gap. The script manager's
// constructor holds 0x530, so another float command cannot simply be numbered after kFloatAbsAt.
inline constexpr uint32_t kFloatFromIntAt = ScriptEntry(0x520);
inline constexpr uint32_t kFloatFromTextAt = ScriptEntry(0x521);
inline constexpr uint32_t kFloatMulAt = ScriptEntry(0x522);
inline constexpr uint32_t kFloatDivAt = ScriptEntry(0x523);
inline constexpr uint32_t kFloatAddAt = ScriptEntry(0x524);
inline constexpr uint32_t kFloatSubAt = ScriptEntry(0x525);
inline constexpr uint32_t kFloatFractAt = ScriptEntry(0x526);
inline constexpr uint32_t kFloatRoundAt = ScriptEntry(0x527);
inline constexpr uint32_t kFloatCompareAt = ScriptEntry(0x528);
inline constexpr uint32_t kFloatSqrtAt = ScriptEntry(0x529);
inline constexpr uint32_t kFloatPowerAt = ScriptEntry(0x52A);
inline constexpr uint32_t kFloatLogAt = ScriptEntry(0x52B);
inline constexpr uint32_t kFloatSinAt = ScriptEntry(0x52C);
inline constexpr uint32_t kFloatCosAt = ScriptEntry(0x52D);
inline constexpr uint32_t kFloatTanAt = ScriptEntry(0x52E);
inline constexpr uint32_t kFloatAbsAt = ScriptEntry(0x52F);

}  // namespace script

namespace script {

// Command table, manager, slots and references.
inline constexpr uint32_t kScriptCommandRegistrarAt = 0x69732;
inline constexpr uint32_t kScriptSlotBindCommandsAt = 0x692B0;
inline constexpr uint32_t kScriptSlotDestructorAt = 0x69230;
inline constexpr uint32_t kScriptManagerInstanceAt = 0x698E2;
inline constexpr uint32_t kScriptManagerLoadAt = 0x697A1;
inline constexpr uint32_t kScriptManagerFindAt = 0x69860;
inline constexpr uint32_t kScriptManagerClearAt = 0x6976B;
inline constexpr uint32_t kScriptManagerCtorAt = ScriptEntry(0x530);
inline constexpr uint32_t kScriptManagerDtorAt = ScriptEntry(0x531);
// Unlike its neighbours this constant carries a convention and a signature in its type. An exit
// handler is registered as a function pointer and later called with no arguments, so the void()
// cdecl shape is part of what must stay true of this address.
inline constexpr guest::EntryAddress<0x17C3FB, guest::Cdecl, void()> kScriptManagerAtExitAt;
inline constexpr uint32_t kScriptNameHashAt = ScriptEntry(0x533);
inline constexpr uint32_t kScriptSlotCtorAt = ScriptEntry(0x534);
inline constexpr uint32_t kScriptSlotInitAt = ScriptEntry(0x535);
// From here to 0x53D the indices follow the slots of the script object's virtual table in order:
// the index is 0x536 plus the slot. Running an entry is slot 3 and stands at 0x539, and the
// deleting destructor is slot 7 at 0x53D. Keep that order when changing either side, since the
// empty script answers the same eight slots.
inline constexpr uint32_t kScriptSlotGetEntryRefAt = ScriptEntry(0x536);
inline constexpr uint32_t kScriptSlotPushStringAt = ScriptEntry(0x537);
inline constexpr uint32_t kScriptSlotPushIntAt = ScriptEntry(0x538);
inline constexpr uint32_t kScriptSlotRunEntryAt = ScriptEntry(0x539);
inline constexpr uint32_t kScriptSlotRunByNameAt = ScriptEntry(0x53A);
inline constexpr uint32_t kScriptSlotNameAt = ScriptEntry(0x53B);
inline constexpr uint32_t kScriptSlotIsRunnableAt = ScriptEntry(0x53C);
inline constexpr uint32_t kScriptSlotDeletingDtorAt = ScriptEntry(0x53D);
inline constexpr uint32_t kScriptSlotReleaseArgsAt = ScriptEntry(0x53E);
inline constexpr uint32_t kScriptRefCtorAt = 0x69449;
inline constexpr uint32_t kScriptRefCtorFromAddressAt = ScriptEntry(0x53F);
inline constexpr uint32_t kScriptRefCopyAt = 0x69659;
inline constexpr uint32_t kScriptRefAssignAt = 0x69681;
inline constexpr uint32_t kScriptRefDtorAt = 0x6945D;
inline constexpr uint32_t kScriptRefDeletingDtorAt = ScriptEntry(0x540);
inline constexpr uint32_t kScriptRefPushArgAt = 0x696A2;
inline constexpr uint32_t kScriptRefRunEntryAt = 0x696B5;

}  // namespace script

namespace script {

// Named values and the pending text.
inline constexpr uint32_t kGetNamedValueAt = 0x69069;
inline constexpr uint32_t kClearTextBuffer4KAt = 0x69054;
inline constexpr uint32_t kClearPendingTextAt = 0x691BC;
inline constexpr uint32_t kSetNamedValueAt = ScriptEntry(0x541);
// The doubled ending is no slip: the routine is NamedValueAt, and the constant adds the usual At
// for its address.
inline constexpr uint32_t kNamedValueAtAt = ScriptEntry(0x542);
using platform::kSaveNamedValuesAt;  // declared with the platform layer's entries (save data)
using platform::kLoadNamedValuesAt;
// The numbering jumps from 0x542 to 0x545. The entries for saving and loading the named values
// come from the platform layer through the two using declarations, so that they are defined in one
// place.
inline constexpr uint32_t kSetPendingTextAt = ScriptEntry(0x545);
inline constexpr uint32_t kFlushPendingTextAt = ScriptEntry(0x546);

}  // namespace script

namespace script {

// Script state and utility commands (reached through the command tables).
inline constexpr uint32_t kCmdGetNamedValueAt = ScriptEntry(0x550);
// A command handler is called as cdecl with two words, the module and the address of the argument
// block, and returns an int32_t; the effect commands show the shape. The constants carry none of
// this, so a direct caller has to spell the signature out, as MultiArgCommandTest::Run does.
inline constexpr uint32_t kCmdSetNamedValueAt = ScriptEntry(0x551);
inline constexpr uint32_t kCmdAddNamedValueAt = ScriptEntry(0x552);
inline constexpr uint32_t kCmdSetPendingTextAt = ScriptEntry(0x553);
inline constexpr uint32_t kCmdGetStoredValueAt = ScriptEntry(0x554);
inline constexpr uint32_t kCmdSetStoredValueAt = ScriptEntry(0x555);
inline constexpr uint32_t kCmdGetFlagAAt = ScriptEntry(0x556);
inline constexpr uint32_t kCmdSetFlagBAt = ScriptEntry(0x557);
inline constexpr uint32_t kCmdSetFlagCAt = ScriptEntry(0x558);
inline constexpr uint32_t kCmdGetFlagDAt = ScriptEntry(0x559);
inline constexpr uint32_t kCmdSetStateByteFAt = ScriptEntry(0x55A);
inline constexpr uint32_t kCmdGetStateWordCAt = ScriptEntry(0x55B);
inline constexpr uint32_t kCmdSetStateWordGAt = ScriptEntry(0x55C);
inline constexpr uint32_t kCmdGetStateWordGAt = ScriptEntry(0x55D);
inline constexpr uint32_t kCmdHoldStepCountdownAt = ScriptEntry(0x55E);
inline constexpr uint32_t kCmdGetStateShortAAt = ScriptEntry(0x55F);
inline constexpr uint32_t kCmdGetStateShortBAt = ScriptEntry(0x560);
inline constexpr uint32_t kCmdIsPausedAt = ScriptEntry(0x561);
inline constexpr uint32_t kCmdGetScaledWordUAt = ScriptEntry(0x562);
// Sine has two entries in this header: this command at 0x563 and kFloatSinAt at 0x52C among the
// float commands. The same holds for cosine, at 0x564 and 0x52D. Binding one does not bind the
// other.
inline constexpr uint32_t kCmdSinAt = ScriptEntry(0x563);
inline constexpr uint32_t kCmdCosAt = ScriptEntry(0x564);
inline constexpr uint32_t kCmdRandomAt = ScriptEntry(0x565);
inline constexpr uint32_t kCmdRoundThroughFloatAt = ScriptEntry(0x566);
inline constexpr uint32_t kCmdRampFloatStateAt = ScriptEntry(0x567);
inline constexpr uint32_t kCmdSetTextBufferAAt = ScriptEntry(0x568);
inline constexpr uint32_t kCmdReturnZeroAt = ScriptEntry(0x569);
inline constexpr uint32_t kCmdReturnMinusOneAt = ScriptEntry(0x56A);
inline constexpr uint32_t kCmdNoOperationAt = ScriptEntry(0x56B);
inline constexpr uint32_t kCmdFormatDiscardedAt = ScriptEntry(0x56C);

// Services of other subsystems: the game state's progress values (GetProgressValue and
// SetProgressValue).
inline constexpr uint32_t kGetStoredValueAt = 0x54E11;
inline constexpr uint32_t kSetStoredValueAt = 0x54D4C;
inline constexpr uint32_t kDoNothingAt = 0xE1B16;

}  // namespace script

namespace script {

// Object commands (reached through the command tables).
inline constexpr uint32_t kCmdRetireObjectsAt = ScriptEntry(0x570);
inline constexpr uint32_t kCmdRetireNamedObjectsAt = ScriptEntry(0x571);
inline constexpr uint32_t kCmdDisableObjectsAt = ScriptEntry(0x572);
inline constexpr uint32_t kCmdEnableObjectsAt = ScriptEntry(0x573);
inline constexpr uint32_t kCmdSetObjectHiddenAt = ScriptEntry(0x574);
inline constexpr uint32_t kCmdSetObjectsKindFlagAt = ScriptEntry(0x575);
inline constexpr uint32_t kSetObjectStateBit4000ForKindAt = ScriptEntry(0x576);
inline constexpr uint32_t kCmdCountObjectsByNameAt = ScriptEntry(0x577);
inline constexpr uint32_t kCmdPlaceOnCircleAroundObjectAt = ScriptEntry(0x578);

}  // namespace script

namespace script {

inline constexpr uint32_t kCmdCopyPlacementAt = ScriptEntry(0x579);
inline constexpr uint32_t kCmdAnyObjectPresentAt = ScriptEntry(0x57A);
inline constexpr uint32_t kClearAnyObjectFlagAt = ScriptEntry(0x57B);
// The object walk over the overflow list and the position grids that skips the objects the
// query exclusion mask excludes (ForEachGridObjectMasked).
inline constexpr uint32_t kForEachObjectAt = 0x59283;

}  // namespace script

namespace script {

// Object commands on vitals, values and animation (reached through the command tables).
inline constexpr uint32_t kCmdSendObjectsValueAt = ScriptEntry(0x580);
inline constexpr uint32_t kCmdReadObjectsVitalsAt = ScriptEntry(0x581);
inline constexpr uint32_t kCmdSetObjectVitalsAt = ScriptEntry(0x582);
inline constexpr uint32_t kCmdDeactivateObjectsAt = ScriptEntry(0x583);
inline constexpr uint32_t kCmdStopObjectAnimationAt = ScriptEntry(0x584);
inline constexpr uint32_t kCmdIsObjectAnimationFlaggedAt = ScriptEntry(0x585);

}  // namespace script

namespace script {

// Effect commands (reached through the command tables).
inline constexpr uint32_t kCmdReinitEffectAt = ScriptEntry(0x586);
// Bound to CmdEmitEffectAtObject, which needs eight arguments: the template number, the object's
// name, three offsets and three velocities. It answers -1 for a refused template number, but 0
// both after an emission and when no object has the name, so a script cannot tell those two apart
// by the result.
inline constexpr uint32_t kCmdEmitEffectAtObjectAt = ScriptEntry(0x587);

}  // namespace script

namespace script {

// The indices run on through separate blocks: 0x588 here, 0x589 for the inspector, 0x58A, 0x58B,
// and 0x58C much further down. Look through all of them before taking the next number.
inline constexpr uint32_t kCmdNearestHeroDistanceAt = ScriptEntry(0x588);

}  // namespace script

namespace script {

// The inspector of one script slot's publics, variables and tags.
inline constexpr uint32_t kScriptInspectorCtorAt = ScriptEntry(0x589);

}  // namespace script

namespace script {

inline constexpr uint32_t kCmdRetireTransientsAt = ScriptEntry(0x58A);

}  // namespace script

namespace script {

inline constexpr uint32_t kCmdSumObjectsOfClassAt = ScriptEntry(0x58B);
// The count word of an object (the effects subsystem's), whose entry is not known.
inline constexpr uint32_t kObjectCountValueAt = dispatch::TitleEntry(17, 0x580);

}  // namespace script

namespace script {

// Screen scaling.
inline constexpr uint32_t kSetScreenScaleModeAt = dispatch::TitleEntry(12, 0x600);
// Only the width has an At constant here; the height's routine is reached through
// kScreenHeightScaled, which holds its address 0x68CB4 as a literal.
inline constexpr uint32_t kScreenWidthScaledAt = dispatch::TitleEntry(12, 0x601);

// One byte chooses the scales of both axes: 0 goes with kUnitScaleX0 and kUnitScaleY0, 1 with
// kUnitScaleX1 and kUnitScaleY1. The rules that find those floats name the same two values, so a
// change to the meaning of the mode has to reach them as well.
GUEST_UNLOCATED_GLOBAL(uint8_t, ScreenScaleMode, 12, 0x60000, 0);
// Unit scales of the two modes. The screens are laid out in 640 x 480 units, which fill the
// display in the first mode. The second is the front end's on a 1280-wide display: its movies
// keep their 640 x 480 stage, moved right by the front end's wide-screen offset (80 units),
// so the display spans 80 + 640 + 80 = 800 units across and the stage's 480 down (the loading
// panel's wide centre, 398 units, lands there in the middle).
// Found in the image: ScreenXFromUnit (0x68AD9) and ScreenYFromUnit (0x68B97) read one of each
// axis's two by the scale mode, the one variable each tests: each scale the float its routine reads
// with the mode at its value and not at the other.
GUEST_STAND_IN_VALUE(float, kUnitScaleX0, 12, 0x68000, 1.0f / 640.0f);
// The accepted range shuts out a zero or a large constant: 1/640 is 0.0015625 and lies well
// between 1.0e-6 and 1.0. The mode condition has to do the rest, because the other horizontal
// scale, 1/800 = 0.00125, lies in that range too.
GUEST_LOCATE(kUnitScaleX0, 0, guest::FloatRead(0x68AD9, 1).WhenTheVariableIs(0).NotWhen(1).Of(1).Within(1.0e-6, 1.0));
// In this mode the stage's centre, unit 320, moves by the 80 unit offset to 400, and 400/800 is
// 0.5, the middle of the display. On 1280 pixels a unit is 1.6 pixels, so the 640 unit stage
// covers 1024 of them and leaves 128 on either side.
GUEST_STAND_IN_VALUE(float, kUnitScaleX1, 12, 0x68004, 1.0f / 800.0f);
GUEST_LOCATE(kUnitScaleX1, 0, guest::FloatRead(0x68AD9, 1).WhenTheVariableIs(1).NotWhen(0).Of(1).Within(1.0e-6, 1.0));
GUEST_STAND_IN_VALUE(float, kUnitScaleY0, 12, 0x68008, 1.0f / 480.0f);
GUEST_LOCATE(kUnitScaleY0, 0, guest::FloatRead(0x68B97, 1).WhenTheVariableIs(0).NotWhen(1).Of(1).Within(1.0e-6, 1.0));
// Both vertical scales are 1/480, so unit 240 is half the height in either mode. They are still
// two separate floats, four bytes apart, and because their values are equal only the mode under
// which each is read can tell them apart.
GUEST_STAND_IN_VALUE(float, kUnitScaleY1, 12, 0x6800C, 1.0f / 480.0f);
GUEST_LOCATE(kUnitScaleY1, 0, guest::FloatRead(0x68B97, 1).WhenTheVariableIs(1).NotWhen(0).Of(1).Within(1.0e-6, 1.0));
// The half that rounds a scaled size away from zero (the image's, declared with the math
// constants).
inline constexpr auto kScreenRoundingOffset = math::kHalf;
// The scaled product is compared with this value to choose the direction of the half. With zero as
// the boundary, 12.6 becomes 13.1 and truncates to 13, while -12.6 becomes -13.1 and truncates to
// -13. Another boundary would push the products between it and zero the wrong way.
GUEST_STAND_IN_VALUE(float, kScreenRoundingSign, 12, 0x68014, 0.0f);
// Found in the image: the one float ScreenXFromUnit compares its product with: of the floats it
// compares (a conditional move counts) that lie in -1..1, not the half it rounds by (declared at its
// address) nor the unit scales it chooses between by the mode (the limits of the truncation's range
// lie far outside).
GUEST_LOCATE(kScreenRoundingSign, 0,
             guest::FloatRead(0x68AD9, 1)
                 .For(guest::kCompared)
                 .OtherThanKnown()
                 .OtherThan(guest::AddressOf(kUnitScaleX0))
                 .OtherThan(guest::AddressOf(kUnitScaleX1))
                 .Among(-1.0, 1.0)
                 .OfDistinct(1));

}  // namespace script

namespace script {

// Keyed hash tables: the key classes' operations and the tables' routines.
inline constexpr uint32_t kIntKeyHashAt = dispatch::TitleEntry(12, 0x700);
// The key operations go by address key, 8-bit name, UTF-16 name, for the hash, the equality test
// and the deleting destructor. The table routines below use a different order, with the address
// table last, so an offset worked out for one group does not fit the other.
inline constexpr uint32_t kIntKeyEqualsAt = dispatch::TitleEntry(12, 0x701);
inline constexpr uint32_t kStringKeyHashAt = dispatch::TitleEntry(12, 0x702);
inline constexpr uint32_t kStringKeyEqualsAt = dispatch::TitleEntry(12, 0x703);
inline constexpr uint32_t kWideStringKeyHashAt = dispatch::TitleEntry(12, 0x704);
inline constexpr uint32_t kWideStringKeyEqualsAt = dispatch::TitleEntry(12, 0x705);
// Assignment has a single entry for the three key classes, where hashing and comparing have one
// each.
inline constexpr uint32_t kHashKeyAssignAt = dispatch::TitleEntry(12, 0x706);
inline constexpr uint32_t kIntKeyDeletingDestructorAt = dispatch::TitleEntry(12, 0x707);
inline constexpr uint32_t kStringKeyDeletingDestructorAt = dispatch::TitleEntry(12, 0x708);
inline constexpr uint32_t kWideStringKeyDeletingDestructorAt = dispatch::TitleEntry(12, 0x709);
// Per instantiation, in the order 8-bit name, UTF-16 name, address (IntKey).
inline constexpr uint32_t kStringTableConstructAt = dispatch::TitleEntry(12, 0x710);
// For these fifteen routines the index is 0x710 + 3 * operation + kind. The operations are
// construct, init, insert, destroy and deleting destructor, counted from 0, and the kinds are
// 8-bit, UTF-16 and address. Destroying a UTF-16 table is 0x710 + 3 * 3 + 1 = 0x71A.
inline constexpr uint32_t kWideTableConstructAt = dispatch::TitleEntry(12, 0x711);
inline constexpr uint32_t kIntTableConstructAt = dispatch::TitleEntry(12, 0x712);
inline constexpr uint32_t kStringTableInitAt = dispatch::TitleEntry(12, 0x713);
inline constexpr uint32_t kWideTableInitAt = dispatch::TitleEntry(12, 0x714);
inline constexpr uint32_t kIntTableInitAt = dispatch::TitleEntry(12, 0x715);
inline constexpr uint32_t kStringTableInsertAt = dispatch::TitleEntry(12, 0x716);
inline constexpr uint32_t kWideTableInsertAt = dispatch::TitleEntry(12, 0x717);
inline constexpr uint32_t kIntTableInsertAt = dispatch::TitleEntry(12, 0x718);
inline constexpr uint32_t kStringTableDestroyAt = dispatch::TitleEntry(12, 0x719);
inline constexpr uint32_t kWideTableDestroyAt = dispatch::TitleEntry(12, 0x71A);
inline constexpr uint32_t kIntTableDestroyAt = dispatch::TitleEntry(12, 0x71B);
inline constexpr uint32_t kStringTableDeletingDestructorAt = dispatch::TitleEntry(12, 0x71C);
inline constexpr uint32_t kWideTableDeletingDestructorAt = dispatch::TitleEntry(12, 0x71D);
inline constexpr uint32_t kIntTableDeletingDestructorAt = dispatch::TitleEntry(12, 0x71E);
// Shared by every instantiation.
inline constexpr uint32_t kHashTableFindAt = dispatch::TitleEntry(12, 0x720);
// Removal exists by key here and by value in the next entry. The typed view kKeyedHashTableRemove
// is built on this one, so its second argument is the key's address and not the stored value.
inline constexpr uint32_t kHashTableRemoveAt = dispatch::TitleEntry(12, 0x721);
inline constexpr uint32_t kHashTableRemoveByValueAt = dispatch::TitleEntry(12, 0x722);
inline constexpr uint32_t kHashTableForEachAt = dispatch::TitleEntry(12, 0x723);
inline constexpr uint32_t kHashTableClearAt = dispatch::TitleEntry(12, 0x724);
inline constexpr uint32_t kHashTableReportPoolAt = dispatch::TitleEntry(12, 0x725);

}  // namespace script

namespace script {

// The name registry: its creation, construction, the destructor's walk callback, and its
// virtual operations at 0x740 + slot (slot 3, the text lookup, stands at its own address).
inline constexpr uint32_t kKeyFreeCallbackAt = dispatch::TitleEntry(12, 0x73D);
inline constexpr uint32_t kKeyedLookupCreateAt = dispatch::TitleEntry(12, 0x73E);
inline constexpr uint32_t kKeyedLookupConstructAt = dispatch::TitleEntry(12, 0x73F);
// Computes the index without a range check, so the slot must stay below kKeyedLookupSlotCount. The
// last one, 26, gives 0x75A, still below the cell key's block at 0x760. Slot 3 gets no special
// case here and would yield index 0x743, so code that wants the text lookup must use its own
// address.
inline constexpr uint32_t KeyedLookupSlotEntry(uint32_t slot) { return dispatch::TitleEntry(12, 0x740 + slot); }
inline constexpr uint32_t kKeyedLookupSlotCount = 27;

}  // namespace script

namespace script {

// The text index's cell key and its table instantiation.
inline constexpr uint32_t kCellKeyConstructAt = dispatch::TitleEntry(12, 0x760);
inline constexpr uint32_t kCellKeySetAt = dispatch::TitleEntry(12, 0x761);
inline constexpr uint32_t kCellKeySetFromNamesAt = dispatch::TitleEntry(12, 0x762);
inline constexpr uint32_t kCellKeyAssignAt = dispatch::TitleEntry(12, 0x763);
inline constexpr uint32_t kCellKeyHashAt = dispatch::TitleEntry(12, 0x764);
inline constexpr uint32_t kCellKeyEqualsAt = dispatch::TitleEntry(12, 0x765);
// The text index is one more instantiation of the keyed table, with the five routines in the same
// order as the other three: construct, init, insert, destroy, deleting destructor. Finding,
// removing and clearing have no entries of their own in this block, as those from 0x720 on serve
// every instantiation.
inline constexpr uint32_t kTextIndexConstructAt = dispatch::TitleEntry(12, 0x768);
inline constexpr uint32_t kTextIndexInitAt = dispatch::TitleEntry(12, 0x769);
inline constexpr uint32_t kTextIndexInsertAt = dispatch::TitleEntry(12, 0x76A);
inline constexpr uint32_t kTextIndexDestroyAt = dispatch::TitleEntry(12, 0x76B);
inline constexpr uint32_t kTextIndexDeletingDestructorAt = dispatch::TitleEntry(12, 0x76C);
// Growable arrays, one class per element size: 32-bit words (name arrays and the table
// list), 12-byte cells, 48-byte load statistics. Routines at base + 0..6: construct, reserve,
// grow, add, remove at (words only), destruct, deleting destructor.
inline constexpr uint32_t kWordArrayAt = dispatch::TitleEntry(12, 0x770);
// The three array classes start eight indices apart and use seven each, 0 to 6. One more routine
// per class would still fit; a ninth would run into the next class, or into the table-file cursors
// at 0x788 after the last one.
inline constexpr uint32_t kCellArrayAt = dispatch::TitleEntry(12, 0x778);
inline constexpr uint32_t kStatsArrayAt = dispatch::TitleEntry(12, 0x780);
enum GrowArrayRoutine : uint32_t {
  kArrayConstruct = 0, kArrayReserve = 1, kArrayGrow = 2, kArrayAdd = 3, kArrayRemoveAt = 4,
  kArrayDestruct = 5, kArrayDeletingDestructor = 6,
};
// Steps by addresses, not by indices: neighbouring entries have to lie four bytes apart for the
// result to agree with TitleEntry. Adding to a cell array is kCellArrayAt + 4 * 3, which is meant
// to be the entry of index 0x77B. Pass kArrayRemoveAt only with kWordArrayAt, as the other two
// classes have no such routine.
inline constexpr uint32_t ArrayEntry(uint32_t base, uint32_t routine) { return base + 4 * routine; }
// Table-file cursors and pooled names.
inline constexpr uint32_t kReadTableStringAt = dispatch::TitleEntry(12, 0x788);
inline constexpr uint32_t kReadTableWStringAt = dispatch::TitleEntry(12, 0x789);
inline constexpr uint32_t kWriteTableStringAt = dispatch::TitleEntry(12, 0x78A);
inline constexpr uint32_t kWriteTableWStringAt = dispatch::TitleEntry(12, 0x78B);
inline constexpr uint32_t kRegisterNameAt = dispatch::TitleEntry(12, 0x78C);
inline constexpr uint32_t kRegisterPoolStringAt = dispatch::TitleEntry(12, 0x78D);
inline constexpr uint32_t kRegisterPoolWStringAt = dispatch::TitleEntry(12, 0x78E);

}  // namespace script

namespace script {

// The text database: its operations of slot s stand at 0x790 + s, except those the image
// locates (Load 0x44D79, IsLanguageName 0x446E0, GetLanguageName 0x44695).
inline constexpr uint32_t kTextDatabaseSlotCount = 38;
// Slots 0, 30 and 31 are tested first because they have literal addresses; the rest map to 0x790
// plus the slot, so slot 5 gives 0x795. The highest slot, 37, gives 0x7B5, below the base class's
// destructor at 0x7C0. Nothing checks the range, so callers must stay below
// kTextDatabaseSlotCount.
inline constexpr uint32_t TextDatabaseSlotEntry(uint32_t slot) {
  return slot == 0 ? 0x44D79 : slot == 30 ? 0x446E0 : slot == 31 ? 0x44695 : dispatch::TitleEntry(12, 0x790 + slot);
}
inline constexpr uint32_t kTextStoreBaseDeletingDestructorAt = dispatch::TitleEntry(12, 0x7C0);
inline constexpr uint32_t kTextDatabaseFindTableAt = dispatch::TitleEntry(12, 0x7C1);

}  // namespace script

namespace script {

// Continues the object commands after 0x58B, although it is written with TitleEntry;
// ScriptEntry(0x58C) would be the same address.
inline constexpr uint32_t kCmdPlayObjectAnimationAt = dispatch::TitleEntry(12, 0x58C);

}  // namespace script

namespace script {

// The marker object of the level factory, the script hook entry and the zeroed member.
inline constexpr uint32_t kMaskedMarkerConstructAt = 0x11091;
inline constexpr uint32_t kMaskedMarkerGetPositionAt = dispatch::TitleEntry(12, 0x881);
inline constexpr uint32_t kMaskedMarkerGetHeadingAt = dispatch::TitleEntry(12, 0x882);
inline constexpr uint32_t kMaskedMarkerGetValueAAt = dispatch::TitleEntry(12, 0x883);
inline constexpr uint32_t kMaskedMarkerGetValueBAt = dispatch::TitleEntry(12, 0x884);
inline constexpr uint32_t kMaskedMarkerSetValueBAt = dispatch::TitleEntry(12, 0x885);
inline constexpr uint32_t kMaskedMarkerPassesFilterAt = dispatch::TitleEntry(12, 0x886);
inline constexpr uint32_t kMaskedMarkerSetActiveAt = dispatch::TitleEntry(12, 0x887);
inline constexpr uint32_t kZeroBlock36ConstructAt = dispatch::TitleEntry(12, 0x888);
inline constexpr uint32_t kScriptRefDerivedConstructAt = 0x1122E;
inline constexpr uint32_t kScriptRefDerivedAssignAt = 0x1125C;
// Handed to the vector destructor iterator as the element destructor.
inline constexpr guest::EntryAddress<0x1124E, guest::Thiscall, void(uint32_t self)> kScriptRefDerivedDestroyAt;
// This is the address of a table and not of a routine, so it must never be called. An object of
// the class holds it in its first word, and the routine of slot k is the word at the table's
// address plus 4 * k.
inline constexpr uint32_t kScriptRefDerivedVtable = 0x1B4760;
// The deleting destructor is slot 0 of that table; it also stands here for callers by name.
inline constexpr uint32_t kScriptRefDerivedDeletingDtorAt = dispatch::TitleEntry(12, 0x889);

}  // namespace script

namespace script {

// View, screen and session commands reached through the built-in table, and the pause check
// of the pending option.
inline constexpr uint32_t kCmdViewFocusObjectAt = 0x113DE;
inline constexpr uint32_t kCmdViewSetModeAt = 0x1150E;
inline constexpr uint32_t kCmdViewSetPointFlagsAt = 0x1155C;
inline constexpr uint32_t kCmdViewSetPointByteAt = 0x115B6;
inline constexpr uint32_t kCmdViewGetModeAt = 0x1160A;
inline constexpr uint32_t kCmdSetViewDistanceAt = 0x11615;
inline constexpr uint32_t kCmdViewAddPointBehindHeroAt = 0x1162D;
inline constexpr uint32_t kCmdRequestScreenAt = 0x11762;
inline constexpr uint32_t kCmdSetSessionTextAt = 0x117B0;
inline constexpr uint32_t kCmdRequestScreenWithTextAt = 0x117F3;
inline constexpr uint32_t kCmdIsMoviePlayingAt = 0x1185E;
// The commands before this one have literal addresses and the ones from here to 0x89D have
// indices. Each is reached through the built-in table, so its number matters only to the table and
// to the handler bound to it.
inline constexpr uint32_t kCmdRefreshTileMapAt = dispatch::TitleEntry(12, 0x890);
inline constexpr uint32_t kCmdLoadPackAt = dispatch::TitleEntry(12, 0x891);
inline constexpr uint32_t kCmdSetOverlayAt = dispatch::TitleEntry(12, 0x892);
inline constexpr uint32_t kCmdAdjustScreenFadeAt = dispatch::TitleEntry(12, 0x893);
inline constexpr uint32_t kCmdStartScreenEffectAt = dispatch::TitleEntry(12, 0x894);
inline constexpr uint32_t kCmdResetPresentationAt = dispatch::TitleEntry(12, 0x895);
inline constexpr uint32_t kCmdGetOverlayStateWordAt = dispatch::TitleEntry(12, 0x896);
inline constexpr uint32_t kCmdGetPresentationWordBAt = dispatch::TitleEntry(12, 0x897);
inline constexpr uint32_t kCmdSetFlagEAt = dispatch::TitleEntry(12, 0x898);
inline constexpr uint32_t kCmdBeginPlayerModeOffAt = dispatch::TitleEntry(12, 0x899);
inline constexpr uint32_t kCmdBeginLevelStateAt = dispatch::TitleEntry(12, 0x89A);
inline constexpr uint32_t kCmdSetPendingOptionAt = dispatch::TitleEntry(12, 0x89B);
inline constexpr uint32_t kCmdBeginProgressSaveAt = dispatch::TitleEntry(12, 0x89C);
inline constexpr uint32_t kCmdIsGameStateCodeUnsetAt = dispatch::TitleEntry(12, 0x89D);
inline constexpr uint32_t kConfirmLeaveWhilePausedAt = dispatch::TitleEntry(12, 0x89E);

// Services of other subsystems these commands use. The tile map's refresh is the automap's
// RevealWholeMap; the game-state code is the progress state (EnterProgressState5,
// GetProgressState, ReportOutcome).
inline constexpr uint32_t kSetSessionTextAt = dispatch::TitleEntry(10, 0x880);
inline constexpr uint32_t kRefreshTileMapAt = 0x53C4A;
inline constexpr uint32_t kSetGameStateCodeFiveAt = 0x54C58;
inline constexpr uint32_t kGetGameStateCodeAt = 0x54AC8;
inline constexpr uint32_t kCheckAllPlayersDownAt = 0x54B9B;
inline constexpr uint32_t kStartScreenEffectAt = dispatch::TitleEntry(16, 0x880);
inline constexpr uint32_t kShowWorldMessageAt = dispatch::TitleEntry(16, 0x881);
// The same address appears below as kSetPlayerFloorFlag, whose signature takes a player index and
// a byte. The command that scripts use is another routine, kCmdSetPlayerSlotFlagAt at 0x114E2, so
// mixing up the two similar names would pass a module and an argument block where an index and a
// flag belong.
inline constexpr uint32_t kSetPlayerSlotFlagAt = 0x7F252;
// The audio engine's MakeSoundUnpausable: the flag byte of a voice handle's voice.
inline constexpr uint32_t kMarkSoundVoiceAt = dispatch::TitleEntry(13, 0x904);

}  // namespace script

namespace script {

// Player, sound and music commands.
inline constexpr uint32_t kCmdSetPlayerEntryStateAt = 0x11498;
inline constexpr uint32_t kCmdSetPlayerSlotFlagAt = 0x114E2;
inline constexpr uint32_t kCmdPlayRandomMusicAt = 0x1144F;
inline constexpr uint32_t kCmdGetPlayerCountAt = dispatch::TitleEntry(12, 0x8A0);
inline constexpr uint32_t kCmdGetActivePlayerCountAt = dispatch::TitleEntry(12, 0x8A1);
inline constexpr uint32_t kCmdGetPlayerMaxHealthAt = dispatch::TitleEntry(12, 0x8A2);
inline constexpr uint32_t kCmdClearPlayerEnergyAt = dispatch::TitleEntry(12, 0x8A3);
inline constexpr uint32_t kCmdRefillPlayerEnergyAt = dispatch::TitleEntry(12, 0x8A4);
inline constexpr uint32_t kCmdRestoreAllPlayersHealthAt = dispatch::TitleEntry(12, 0x8A5);
inline constexpr uint32_t kCmdRestoreLivingPlayersHealthAt = dispatch::TitleEntry(12, 0x8A6);
inline constexpr uint32_t kCmdCountLivingPlayersAt = dispatch::TitleEntry(12, 0x8A7);
inline constexpr uint32_t kCmdAnyPlayerHasHeroAt = dispatch::TitleEntry(12, 0x8A8);
inline constexpr uint32_t kCmdSelectCurrentPlayerAt = dispatch::TitleEntry(12, 0x8A9);
inline constexpr uint32_t kCmdPlayHeroVoiceLine11At = dispatch::TitleEntry(12, 0x8AA);
inline constexpr uint32_t kCmdCheckAllPlayersDownAt = dispatch::TitleEntry(12, 0x8AB);
inline constexpr uint32_t kCmdTouchPlayerHeroStateAt = dispatch::TitleEntry(12, 0x8AC);
inline constexpr uint32_t kCmdPlayMusicChannel2At = dispatch::TitleEntry(12, 0x8AD);
inline constexpr uint32_t kCmdRequestMusicChannel1At = dispatch::TitleEntry(12, 0x8AE);
inline constexpr uint32_t kCmdQueueMusicStopAt = dispatch::TitleEntry(12, 0x8AF);
inline constexpr uint32_t kCmdPlayPackSampleAt = dispatch::TitleEntry(12, 0x8B0);
inline constexpr uint32_t kCmdPlayPackSoundAt = dispatch::TitleEntry(12, 0x8B1);
inline constexpr uint32_t kCmdStopSoundAt = dispatch::TitleEntry(12, 0x8B2);
inline constexpr uint32_t kCmdRumbleAt = dispatch::TitleEntry(12, 0x8B3);

}  // namespace script

namespace script {

// The front end's music countdown and the audio engine's channel queries it uses.
inline constexpr uint32_t kSetFrameCountdownAt = 0x6E93E;
inline constexpr uint32_t kSetFrameCountdownParamAt = 0x6E948;
// The countdown has three routines and shared state between them: one takes a number of frames,
// one a further value, and this one takes nothing and works on what was set.
inline constexpr uint32_t kUpdateMusicCountdownAt = 0x6E952;
// Family 13, not 12, as these belong to the audio engine. The family is part of the address, so
// the index alone does not identify a routine: 0x880 occurs in this header under families 10, 16,
// 17 and 30.
inline constexpr uint32_t kMusicChannelStatusAt = dispatch::TitleEntry(13, 0x90F);
inline constexpr uint32_t kMusicChannelFlagsAt = dispatch::TitleEntry(13, 0x910);  // the queued flags
inline constexpr uint32_t kPlayMusicBankEntryAt = dispatch::TitleEntry(13, 0x916);  // play by index

}  // namespace script

namespace script {

// HUD and message commands (reached through the built-in table).
inline constexpr uint32_t kCmdShowMessageAt = dispatch::TitleEntry(12, 0x8C0);
inline constexpr uint32_t kCmdShowMessageAtObjectAt = dispatch::TitleEntry(12, 0x8C1);
inline constexpr uint32_t kCmdFormatTwoCaptionsAt = dispatch::TitleEntry(12, 0x8C2);
inline constexpr uint32_t kCmdSetTextParamNumberAt = dispatch::TitleEntry(12, 0x8C3);
inline constexpr uint32_t kCmdHideCounterPanelAt = dispatch::TitleEntry(12, 0x8C4);
inline constexpr uint32_t kCmdSetCounterPanelTargetAt = dispatch::TitleEntry(12, 0x8C5);
inline constexpr uint32_t kCmdShowCounterPanelAt = dispatch::TitleEntry(12, 0x8C6);
inline constexpr uint32_t kCmdShowTimerPanelAt = dispatch::TitleEntry(12, 0x8C7);
inline constexpr uint32_t kCmdSetTimerPanelTimeAt = dispatch::TitleEntry(12, 0x8C8);
inline constexpr uint32_t kCmdSetTimerPanelRunningAt = dispatch::TitleEntry(12, 0x8C9);
inline constexpr uint32_t kCmdGetTimerPanelStateAt = dispatch::TitleEntry(12, 0x8CA);
inline constexpr uint32_t kCmdCreateHudLabelAt = dispatch::TitleEntry(12, 0x8CB);
inline constexpr uint32_t kCmdCreateHudLinkedLabelAt = dispatch::TitleEntry(12, 0x8CC);
inline constexpr uint32_t kCmdCreateHudPanelBAt = dispatch::TitleEntry(12, 0x8CD);
inline constexpr uint32_t kCmdCreateHudPanelCAt = dispatch::TitleEntry(12, 0x8CE);
inline constexpr uint32_t kCmdCreateHudPanelCKindAt = dispatch::TitleEntry(12, 0x8CF);
inline constexpr uint32_t kCmdCreateHudPanelCCaptionAt = dispatch::TitleEntry(12, 0x8D0);
inline constexpr uint32_t kCmdSetHudButtonPromptAt = dispatch::TitleEntry(12, 0x8D1);

// The controller button mask of a button name (ButtonMaskFromName).
inline constexpr uint32_t kHudButtonPromptCodeAt = 0x463FC;

}  // namespace script

namespace script {

// The menu scene over the game and what it calls of the game-session services, the scene
// drawing and the front end where the entry is not known here.
inline constexpr uint32_t kMenuSceneStepAt = 0x6E3A4;
inline constexpr uint32_t kEnsureTextTablesAt = 0x6E8F9;
inline constexpr uint32_t kMenuScenePosePlayerAt = dispatch::TitleEntry(12, 0x8E0);
inline constexpr uint32_t kMenuSceneRestorePlayerAt = dispatch::TitleEntry(12, 0x8E1);
// The entering and leaving routines below come in pairs but their signatures differ. The
// presentation takes the session word on both sides, the scene drawing takes nothing, and the
// front end takes a port on entering and nothing on closing.
inline constexpr uint32_t kPresentationEnterAt = dispatch::TitleEntry(16, 0x887);
inline constexpr uint32_t kPresentationLeaveAt = dispatch::TitleEntry(16, 0x888);
inline constexpr uint32_t kOpenSceneDrawingAt = dispatch::TitleEntry(17, 0x880);
inline constexpr uint32_t kCloseSceneDrawingAt = dispatch::TitleEntry(17, 0x881);
inline constexpr uint32_t kFrontEndEnterAt = dispatch::TitleEntry(30, 0x880);
inline constexpr uint32_t kFrontEndCloseAt = dispatch::TitleEntry(30, 0x881);

}  // namespace script

namespace script {

// SaveDevice::GetResultByte () -> non-zero when the save worker's last operation succeeded (no
// error recorded in the device's result byte), else 0.
inline constexpr uint32_t kSaveGetResultByteAt = dispatch::TitleEntry(12, 0xF40);

}  // namespace script

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace script {

// HudElementC::AddOption
inline constexpr guest::Entry<0x4D3DB, guest::Thiscall,
                              int32_t(uint32_t self, int32_t button, uint32_t key, uint32_t action,
                                      uint32_t name)>
    kAddOption;
inline constexpr guest::Entry<0x48C1B, guest::Cdecl, uint32_t(uint8_t mode)> kBeginPlayerMode;
inline constexpr guest::Entry<0x463FC, guest::Cdecl, int32_t(uint32_t name)> kButtonMaskFromName;
// The constructors in this list return a uint32_t because a constructor on this 32-bit x86
// convention hands back its own object's address. The self argument must point at memory large
// enough for the object, which the caller provides.
inline constexpr guest::Entry<kCellKeyConstructAt, guest::Thiscall,
                              uint32_t(uint32_t self)>
    kCellKeyConstruct;
// Three plain words that the compiler cannot tell apart: the order is table, column, row, with the
// column before the row. kStatTableGetValue ends in the same order.
inline constexpr guest::Entry<kCellKeySetAt, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t table, uint32_t column, uint32_t row)>
    kCellKeySet;
inline constexpr guest::Entry<0x691BC, guest::Cdecl, void()> kClearPendingText;
inline constexpr guest::Entry<0x69054, guest::Cdecl, void()> kClearTextBuffer4K;
inline constexpr guest::Entry<kCloseSceneDrawingAt, guest::Cdecl, void()> kCloseSceneDrawing;
inline constexpr guest::Entry<0x7F139, guest::Cdecl, int32_t(int32_t i)> kCountEquippedPowers;
// The five creators take their arguments in different orders. Here and in kCreateHudElementB the
// key comes first and the style second; C puts a title before the key, D follows the key with a
// panel and a counter, and E starts with the seconds. All are 32-bit words, so a swapped pair
// compiles without complaint.
inline constexpr guest::Entry<0x506E8, guest::Cdecl,
                              uint32_t(uint32_t key, int32_t style)>
    kCreateHudElementA;
inline constexpr guest::Entry<0x506A5, guest::Cdecl,
                              uint32_t(uint32_t key, int32_t style)>
    kCreateHudElementB;
inline constexpr guest::Entry<0x50657, guest::Cdecl,
                              uint32_t(uint32_t title, uint32_t key, int32_t style)>
    kCreateHudElementC;
inline constexpr guest::Entry<0x5060A, guest::Cdecl,
                              uint32_t(uint32_t key, uint32_t panel, int32_t counter)>
    kCreateHudElementD;
inline constexpr guest::Entry<0x5072B, guest::Cdecl,
                              uint32_t(int32_t seconds, uint32_t key, int32_t style)>
    kCreateHudElementE;
inline constexpr guest::Entry<0x44A96, guest::Cdecl, void()> kCreateTextSingletons;
inline constexpr guest::Entry<0x3E449, guest::Cdecl,
                              void(int32_t x, int32_t y, uint32_t text, int32_t count)>
    kDrawNarrowText;
// Seventeen words go on the stack after self: fifteen floats, then the target and the flag, 68
// bytes in all. Under thiscall the callee removes them, so the list must keep its exact length or
// the caller's stack pointer ends up off by the difference. The start colour precedes the end
// colour, but the two radii stand together after both.
inline constexpr guest::Entry<0x402CD, guest::Thiscall,
                              uint32_t(uint32_t self, float x, float y, float z, float red, float green,
                                       float blue, float alpha, float endRed, float endGreen, float endBlue,
                                       float endAlpha, float radius, float endRadius, float nodeValue,
                                       float duration, uint32_t target, uint32_t allowNegative)>
    kEffectLightConstruct;
// The position and velocity are guest addresses of three consecutive floats, 12 bytes each, not
// the values themselves. CmdEmitEffectAtObject builds both in its stack frame and passes 0.0f as
// the age. The template must be non-zero, which that command makes sure of before calling.
inline constexpr guest::Entry<0x60571, guest::Cdecl,
                              void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)>
    kEmit;
inline constexpr guest::Entry<0x6E8F9, guest::Cdecl, void(bool immediately)> kEnsureTextTables;
// HudList::FindByKey
inline constexpr guest::Entry<0x4F23E, guest::Thiscall, uint32_t(uint32_t self, int32_t key)> kFindByKey;
// HudList::FindByName
inline constexpr guest::Entry<0x4F1F7, guest::Thiscall, uint32_t(uint32_t self, uint32_t name)> kFindByName;
inline constexpr guest::Entry<0x6AF56, guest::Cdecl, uint32_t()> kFindMusicBank;
inline constexpr guest::Entry<kFixedString256AppendAt, guest::Thiscall,
                              void(uint32_t self, uint32_t text)>
    kFixedString256Append;
inline constexpr guest::Entry<0x68FB7, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t module, uint32_t value)>
    kFixedString256Ctor;
// Takes exactly one value and takes it as a float of 4 bytes. A C call with a variable argument
// list would widen it to an 8-byte double, so the signature must not be loosened to that form.
inline constexpr guest::Entry<0x3A7DC, guest::Cdecl,
                              void(uint32_t dst, uint32_t format, float value)>
    kFormatWideText;
inline constexpr guest::Entry<kFrontEndCloseAt, guest::Cdecl, void()> kFrontEndClose;
inline constexpr guest::Entry<kFrontEndEnterAt, guest::Cdecl, void(int32_t port)> kFrontEndEnter;
inline constexpr guest::Entry<0x70B46, guest::Cdecl, uint32_t(int32_t hero, int32_t power)> kGetHeroPowerName;
inline constexpr guest::Entry<0x50B38, guest::Cdecl, uint32_t()> kGetHudFrameManager;
inline constexpr guest::Entry<0x104CF5, guest::Thiscall, uint32_t(uint32_t self)> kGetMember52;
// HudElementC::GetOptionAction
inline constexpr guest::Entry<0x4D518, guest::Thiscall,
                              int32_t(uint32_t self, int32_t index)>
    kGetOptionAction;
inline constexpr guest::Entry<state::kHeroApplyStagedPairAt, guest::Cdecl, void()> kHeroApplyStagedPair;
// With a one-byte result only the low byte of eax is meaningful. Code that calls such a routine
// with a 32-bit result type has to mask it with 0xFF, as the empty script's test does for its
// runnable answer.
inline constexpr guest::Entry<0x70B9B, guest::Cdecl,
                              uint8_t(int32_t hero, int32_t sub)>
    kHeroGetSubRecordByte;
inline constexpr guest::Entry<0x7125C, guest::Cdecl,
                              float(int32_t hero, int32_t sub, int32_t level)>
    kHeroPowerStatValue;
inline constexpr guest::Entry<state::kHeroRevertStagedPairAt, guest::Cdecl, void()> kHeroRevertStagedPair;
inline constexpr guest::Entry<state::kHeroTrackValueAAt, guest::Cdecl,
                              float(int32_t hero, int32_t sub, int32_t level)>
    kHeroTrackValueA;
inline constexpr guest::Entry<state::kHeroTrackValueBAt, guest::Cdecl,
                              float(int32_t hero, int32_t sub, int32_t level)>
    kHeroTrackValueB;
inline constexpr guest::Entry<state::kHeroTrackValueFloorAt, guest::Cdecl,
                              float(int32_t hero, uint32_t table, uint32_t column, int32_t sub, int32_t level)>
    kHeroTrackValueFloor;
inline constexpr guest::Entry<state::kHeroTrackValueKindAt, guest::Cdecl,
                              float(int32_t hero, uint32_t column, int32_t sub, int32_t level)>
    kHeroTrackValueKind;
// The second word is named as ignored but must still be passed: without it the column, sub and
// level would each land one stack place too early. The Floor variant has the same five-word shape
// with a table in that place, while the Kind variant drops the word and takes four.
inline constexpr guest::Entry<state::kHeroTrackValueSlotAt, guest::Cdecl,
                              float(int32_t hero, uint32_t ignored, uint32_t column, int32_t sub,
                                    int32_t level)>
    kHeroTrackValueSlot;
inline constexpr guest::Entry<0x6B03D, guest::Cdecl, void(int32_t handle)> kHoldSound;
inline constexpr guest::Entry<0x4DB69, guest::Thiscall,
                              void(uint32_t self, int32_t limit, uint8_t countDown)>
    kHudElementEStart;
inline constexpr guest::Entry<0x68CED, guest::Cdecl, int32_t(int32_t x)> kIntThroughFloat;
inline constexpr guest::Entry<kHashTableClearAt, guest::Thiscall, void(uint32_t self)> kKeyedHashTableClear;
// Here as elsewhere a uint32_t that stands for a pointer is a guest address, so valueOut must name
// guest memory and not a host variable. The one-byte result is separate from the value written
// there.
inline constexpr guest::Entry<kHashTableFindAt, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t key, uint32_t valueOut)>
    kKeyedHashTableFind;
inline constexpr guest::Entry<kHashTableRemoveAt, guest::Thiscall,
                              uint8_t(uint32_t self, uint32_t key)>
    kKeyedHashTableRemove;
inline constexpr guest::Entry<0x113CA, guest::Cdecl, uint32_t()> kKeyedLookupSingletonInstance;
// The first argument of a thiscall travels in ecx, and here that is the address for the result
// instead of the lookup object. The singleton is therefore not passed at all.
inline constexpr guest::Entry<0x6FC67, guest::Thiscall,
                              uint32_t(uint32_t out, uint32_t name)>
    kKeyedLookupSingletonLookup;
inline constexpr guest::Entry<0x6E3A4, guest::Cdecl, uint8_t()> kMenuSceneStep;
inline constexpr guest::Entry<kMusicChannelStatusAt, guest::Cdecl,
                              uint32_t(uint32_t channel)>
    kMusicChannelStatus;
// The one stdcall entry in this list: the callee removes its three words, 12 bytes, before
// returning. Declared as cdecl, the caller would remove them a second time and leave the stack
// pointer 12 bytes too high. Its neighbours that play music are cdecl, so the convention cannot be
// copied from them.
inline constexpr guest::Entry<0x6D77C, guest::Stdcall,
                              void(uint32_t channel, uint32_t name, uint32_t flags)>
    kMusicRequest;
// Although it constructs an object, this routine is cdecl: the timer's address is the first stack
// word and the caller clears all three. The destroy and elapsed routines for the same timer are
// thiscall and take it in ecx.
inline constexpr guest::Entry<0x64598, guest::Cdecl,
                              uint32_t(uint32_t timer, uint32_t format, uint32_t name)>
    kNamedTimerConstruct;
inline constexpr guest::Entry<0x64679, guest::Thiscall, void(uint32_t self)> kNamedTimerDestroy;
inline constexpr guest::Entry<0x645C9, guest::Thiscall, double(uint32_t self)> kNamedTimerElapsed;
// Family 17, index 0x580. The script commands have a 0x580 of their own in family 12,
// kCmdSendObjectsValueAt, and the differing family keeps the two apart.
inline constexpr guest::Entry<kObjectCountValueAt, guest::Cdecl, int32_t(uint32_t object)> kObjectCountValue;
inline constexpr guest::Entry<kOpenSceneDrawingAt, guest::Cdecl, void()> kOpenSceneDrawing;
inline constexpr guest::Entry<0x7DADC, guest::Cdecl, void(int32_t i, int32_t codeWord)> kPlayHeroVoiceLine;
inline constexpr guest::Entry<kPlayMusicBankEntryAt, guest::Cdecl,
                              void(uint32_t channel, int32_t index, uint32_t flags)>
    kPlayMusicByIndex;
// The channel is fixed by the routine, so only a name and flags are passed. kPlayRandomMusicTrack
// and kPlayMusicByIndex take the channel as their first word; adding it here would shift the name
// into the flags.
inline constexpr guest::Entry<0x6DB84, guest::Cdecl, void(uint32_t name, uint32_t flags)> kPlayMusicChannel2;
inline constexpr guest::Entry<0x6D89B, guest::Cdecl,
                              void(uint32_t channel, uint32_t prefix, uint32_t flags)>
    kPlayRandomMusicTrack;
inline constexpr guest::Entry<0x6C5E6, guest::Cdecl,
                              int32_t(uint32_t sound, uint32_t emitter, float volume)>
    kPlaySound;
inline constexpr guest::Entry<kPresentationEnterAt, guest::Cdecl,
                              void(uint32_t sessionWord)>
    kPresentationEnter;
inline constexpr guest::Entry<kPresentationLeaveAt, guest::Cdecl,
                              void(uint32_t sessionWord)>
    kPresentationLeave;
inline constexpr guest::Entry<0x6AE3C, guest::Cdecl, void(uint32_t channel)> kQueueMusicNullEntry;
// HudElementC::RemoveOption
inline constexpr guest::Entry<0x4D493, guest::Thiscall, bool(uint32_t self, int32_t index)> kRemoveOption;
// KeyedHashTable::ReportPool
inline constexpr guest::Entry<kHashTableReportPoolAt, guest::Thiscall, void(uint32_t self)> kReportPool;
inline constexpr guest::Entry<0x220FC, guest::Cdecl,
                              void(uint32_t name, uint8_t skippable, uint32_t level, uint32_t buttons)>
    kRequestModalScreen;
inline constexpr guest::Entry<0x46D1F, guest::Cdecl, void()> kResetPresentationState;
inline constexpr guest::Entry<0x6DC81, guest::Cdecl, void()> kRestoreGlobalView;
inline constexpr guest::Entry<0x6DCB9, guest::Cdecl, void()> kRotateHeroView;
inline constexpr guest::Entry<0x69464, guest::Cdecl,
                              void(uint32_t text, uint32_t word)>
    kRunSessionStartString;
inline constexpr guest::Entry<kSaveGetResultByteAt, guest::Cdecl, uint8_t()> kSaveDeviceGetResultByte;
inline constexpr guest::Entry<0x6955F, guest::Cdecl, void()> kSavePendingText;
// This and the next three declare no arguments, so a call puts nothing on the stack, whereas
// kScreenWidthScaled pushes its float u. They also return integers, not floats.
inline constexpr guest::Entry<0x68CF8, guest::Cdecl, int32_t()> kScaleToViewportX;
inline constexpr guest::Entry<0x68D5D, guest::Cdecl, int32_t()> kScaleToViewportXFromRight;
inline constexpr guest::Entry<0x68DCD, guest::Cdecl, int32_t()> kScaleToViewportY;
inline constexpr guest::Entry<0x68E32, guest::Cdecl, int32_t()> kScaleToViewportYFromBottom;
inline constexpr guest::Entry<0x68CB4, guest::Cdecl, float(float u)> kScreenHeightScaled;
inline constexpr guest::Entry<kScreenWidthScaledAt, guest::Cdecl, float(float u)> kScreenWidthScaled;
inline constexpr guest::Entry<0x68C55, guest::Cdecl, int32_t(int32_t u)> kScreenXFromUnitArg;
inline constexpr guest::Entry<0x69732, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, uint32_t handler)>
    kScriptCommandRegistrarCtor;
inline constexpr guest::Entry<0x13C5FB, guest::Cdecl,
                              int32_t(uint32_t module, int32_t address, uint32_t outPointer)>
    kScriptGetAddress;
inline constexpr guest::Entry<0x6976B, guest::Thiscall, void(uint32_t self)> kScriptManagerClear;
inline constexpr guest::Entry<0x69860, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name)>
    kScriptManagerFind;
inline constexpr guest::Entry<0x69681, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t other)>
    kScriptRefAssign;
inline constexpr guest::Entry<0x69659, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t other)>
    kScriptRefCopy;
inline constexpr guest::Entry<0x69449, guest::Thiscall, uint32_t(uint32_t self)> kScriptRefCtor;
inline constexpr guest::Entry<0x1125C, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t source)>
    kScriptRefDerivedAssign;
inline constexpr guest::Entry<0x6945D, guest::Thiscall, void(uint32_t self)> kScriptRefDtor;
inline constexpr guest::Entry<0x696A2, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t value)>
    kScriptRefPushArg;
// Takes self alone, so arguments for the run cannot come with the call; they have to go in
// beforehand through kScriptRefPushArg, one word at a time.
inline constexpr guest::Entry<0x696B5, guest::Thiscall, int32_t(uint32_t self)> kScriptRefRunEntry;
// HudElementB::SetAction
inline constexpr guest::Entry<0x4D8FE, guest::Thiscall,
                              void(uint32_t self, int32_t mode, uint32_t entry)>
    kSetAction;
// HudElementB::SetButtonMask
inline constexpr guest::Entry<0x4D8E8, guest::Thiscall, void(uint32_t self, int32_t mask)> kSetButtonMask;
// HudElementD::SetCount
inline constexpr guest::Entry<0x4D08E, guest::Thiscall, void(uint32_t self, int32_t count)> kSetCount;
// HudElement::SetEnabled
inline constexpr guest::Entry<0x4CFA5, guest::Thiscall, void(uint32_t self, uint8_t shown)> kSetEnabled;
inline constexpr guest::Entry<0x6E93E, guest::Cdecl, void(int32_t frames)> kSetFrameCountdown;
inline constexpr guest::Entry<0x6E948, guest::Cdecl, void(int32_t value)> kSetFrameCountdownParam;
// HudElementA::SetLinkWord
inline constexpr guest::Entry<0x4DA6A, guest::Thiscall, void(uint32_t self, int32_t mask)> kSetLinkWord;
inline constexpr guest::Entry<0xCE50B, guest::Cdecl, void(uint32_t object)> kSetObjectEnabled;
inline constexpr guest::Entry<0x4B1A9, guest::Cdecl, int32_t(int32_t value)> kSetOverlayBit;
// HudElementD::SetPanelTexture
inline constexpr guest::Entry<0x4D09B, guest::Thiscall, void(uint32_t self, uint32_t name)> kSetPanelTexture;
// HudElement::SetParamFloat
inline constexpr guest::Entry<0x4CF94, guest::Thiscall, void(uint32_t self, float seconds)> kSetParamFloat;
// HudElementE::SetPaused
inline constexpr guest::Entry<0x4DB96, guest::Thiscall, void(uint32_t self, uint8_t paused)> kSetPaused;
inline constexpr guest::Entry<0x46247, guest::Cdecl,
                              void(int32_t player, uint32_t text)>
    kSetPlayerEntryState;
inline constexpr guest::Entry<0x7F252, guest::Cdecl, void(int32_t i, uint8_t b)> kSetPlayerFloorFlag;
inline constexpr guest::Entry<kSetScreenScaleModeAt, guest::Cdecl, void(uint8_t mode)> kSetScreenScaleMode;
inline constexpr guest::Entry<kSetSessionTextAt, guest::Cdecl, void(uint32_t text)> kSetSessionText;
// HudElementD::SetTargetName
inline constexpr guest::Entry<0x4D2D0, guest::Thiscall, void(uint32_t self, uint32_t name)> kSetTargetName;
// HudElement::SetTextKey
inline constexpr guest::Entry<0x4CEA8, guest::Thiscall, void(uint32_t self, uint32_t key)> kSetTextKey;
inline constexpr guest::Entry<0x3D555, guest::Cdecl,
                              void(uint32_t font, int32_t layer, uint32_t colour, int32_t iconAlpha)>
    kSetTextStyle;
inline constexpr guest::Entry<0x762AE, guest::Cdecl, void(float distance)> kSetViewDistanceLimit;
inline constexpr guest::Entry<0x4B20C, guest::Cdecl,
                              void(uint32_t text, uint32_t a, uint32_t b, uint32_t c3)>
    kShowTimedText;
inline constexpr guest::Entry<kShowWorldMessageAt, guest::Cdecl,
                              void(float x, float y, float z, uint32_t text)>
    kShowWorldMessage;
inline constexpr guest::Entry<kStartScreenEffectAt, guest::Cdecl,
                              void(float a, float b, float c)>
    kStartScreenEffect;
// The two byte parameters still take a full 4-byte stack word each, as any small argument does on
// 32-bit x86. The convention is ThisCdecl and not the Thiscall of the entries around it, so this
// entry cannot serve as a pattern for ordinary methods, nor they for it.
inline constexpr guest::Entry<0x70DF4, guest::ThisCdecl,
                              float(uint32_t ref, uint8_t multiply, uint8_t hero, uint32_t table,
                                    uint32_t column, uint32_t row)>
    kStatTableGetValue;
inline constexpr guest::Entry<0x4B1BC, guest::Cdecl, int32_t(int32_t step)> kStepScreenFade;
inline constexpr guest::Entry<0x6C560, guest::Cdecl, void(int32_t handle)> kStopSound;
inline constexpr guest::Entry<0x44A6F, guest::Cdecl, void()> kTextDatabaseCreate;
// The value goes in by address, as the last parameter's name says, and the key is an address as
// well. A key for this table is built with kCellKeyConstruct and kCellKeySet.
inline constexpr guest::Entry<kTextIndexInsertAt, guest::Thiscall,
                              void(uint32_t self, uint32_t key, uint32_t valuePointer)>
    kTextIndexInsert;
inline constexpr guest::Entry<0x6E952, guest::Cdecl, void()> kUpdateMusicCountdown;
inline constexpr guest::Entry<0x3A2CA, guest::Cdecl, int32_t(uint32_t a, uint32_t b)> kWStrCompare;
inline constexpr guest::Entry<0x3A326, guest::Cdecl, int32_t(uint32_t a, uint32_t b)> kWStrCompareNarrow;

}  // namespace script
