// The script member's virtual table in the image (the characters' ScriptRefPair): the slots the
// script lookup, the drawing, the members' broadcast and the character's two event forwards
// call, with what those calls fix. Their routines lie at places of the image nothing names, and
// stand in: the script word's address is the record's word +4 (0 when built and cleared: no
// script, so the empty script object answers), the notice before drawing and the broadcast keep
// nothing, and the two forwarded events run no hook (0).
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/script_ref_pair.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kPairTable = kScriptRefPairVtable;
constexpr uint32_t kPairScriptWordSlot = 1, kPairBeforeDrawSlot = 3, kPairBroadcastSlot = 6, kPairEventASlot = 8,
                   kPairEventBSlot = 10;
constexpr uint32_t kPairScriptWord = 4;

GUEST_IMAGE_VTABLE(
    kScriptRefPairVtable, "ScriptRefPair",
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPairScriptWordSlot, "ScriptRefPair slot 1 (script word)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t object)>(kPairBeforeDrawSlot,
                                                               "ScriptRefPair slot 3 (before drawing)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t object, uint32_t record)>(kPairBroadcastSlot,
                                                                                "ScriptRefPair slot 6 (broadcast)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t object, uint32_t argument)>(
        kPairEventASlot, "ScriptRefPair slot 8 (forwarded event)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t object, uint32_t argument)>(
        kPairEventBSlot, "ScriptRefPair slot 10 (forwarded event)"));

uint32_t ScriptPairScriptWordStandIn(uint32_t self) { return self + kPairScriptWord; }
void ScriptPairBeforeDrawStandIn(uint32_t, uint32_t) {}
void ScriptPairBroadcastStandIn(uint32_t, uint32_t, uint32_t) {}
uint32_t ScriptPairEventAStandIn(uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t ScriptPairEventBStandIn(uint32_t, uint32_t, uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kPairTable, kPairScriptWordSlot, ScriptPairScriptWordStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairBeforeDrawSlot, ScriptPairBeforeDrawStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairBroadcastSlot, ScriptPairBroadcastStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairEventASlot, ScriptPairEventAStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairEventBSlot, ScriptPairEventBStandIn, guest::Thiscall);

}  // namespace members
