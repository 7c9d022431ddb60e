// The script member's virtual table in the image (the characters' ScriptRefPair): the slots the
// script lookup, the drawing, the members' broadcast and the character's two event forwards
// call, with what those calls fix. Their routines lie at places of the image nothing names, and
// stand in: the script word's address is the record's word +4 (0 when built and cleared: no
// script, so the empty script object answers), the notice before drawing and the broadcast keep
// nothing, and the two forwarded events run no hook (0). The hook commands hand the member a
// script reference for four hook kinds (slots 2, 5, 7 and 9) and the definition reader its
// resource pack (slot 11): as no hook the member runs here ever fires, the hooks are kept nowhere,
// and neither is the pack, so the pack directory the animation records ask for (slot 12) is none
// (0), their "nothing to play" answer.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/script_ref_pair.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kPairTable = kScriptRefPairVtable;
constexpr uint32_t kPairScriptWordSlot = 1, kPairHookASlot = 2, kPairBeforeDrawSlot = 3, kPairHookBSlot = 5,
                   kPairBroadcastSlot = 6, kPairHookCSlot = 7, kPairEventASlot = 8, kPairHookDSlot = 9,
                   kPairEventBSlot = 10, kPairPackSlot = 11, kPairPackDirectorySlot = 12;
constexpr uint32_t kPairScriptWord = 4;

GUEST_IMAGE_VTABLE(
    kScriptRefPairVtable, "ScriptRefPair",
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPairScriptWordSlot, "ScriptRefPair slot 1 (script word)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t ref)>(kPairHookASlot, "ScriptRefPair slot 2 (hook kind 1)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t ref)>(kPairHookBSlot, "ScriptRefPair slot 5 (hook kind 3)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t ref)>(kPairHookCSlot, "ScriptRefPair slot 7 (hook kind 5)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t ref)>(kPairHookDSlot, "ScriptRefPair slot 9 (hook kind 6)"),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t pack)>(kPairPackSlot, "ScriptRefPair slot 11 (resource pack)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPairPackDirectorySlot, "ScriptRefPair slot 12 (pack directory)"),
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
void ScriptPairHookAStandIn(uint32_t, uint32_t) {}
void ScriptPairHookBStandIn(uint32_t, uint32_t) {}
void ScriptPairHookCStandIn(uint32_t, uint32_t) {}
void ScriptPairHookDStandIn(uint32_t, uint32_t) {}
void ScriptPairPackStandIn(uint32_t, uint32_t) {}
uint32_t ScriptPairPackDirectoryStandIn(uint32_t) { return 0; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kPairTable, kPairScriptWordSlot, ScriptPairScriptWordStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairBeforeDrawSlot, ScriptPairBeforeDrawStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairBroadcastSlot, ScriptPairBroadcastStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairEventASlot, ScriptPairEventAStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairEventBSlot, ScriptPairEventBStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairHookASlot, ScriptPairHookAStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairHookBSlot, ScriptPairHookBStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairHookCSlot, ScriptPairHookCStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairHookDSlot, ScriptPairHookDStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairPackSlot, ScriptPairPackStandIn, guest::Thiscall);
GUEST_STAND_IN_VIRTUAL(kPairTable, kPairPackDirectorySlot, ScriptPairPackDirectoryStandIn, guest::Thiscall);

}  // namespace members
