// The script member's virtual table in the image (the characters' ScriptRefPair): the slots the
// script lookup, the drawing, the power that installs a contact callback, the members' broadcast,
// the character's two event forwards and the definition reader call. Each hook kind a script
// command hands the member (slots 2, 5, 7 and 9) is one hook's setter, and the slot after it runs
// that hook: the notice before drawing (3) the first, the broadcast (6) the second or the callback
// that replaces it (set through slot 4), and the two forwarded events (8 and 10) the third and
// the fourth; where two setters or two runs share a contract, they take their slots in the order
// they lie in the code. The definition's resource pack is kept in the word +60 (slot 11) and is
// the pack directory the animation records look their items up in (slot 12). The script word's
// address (slot 1) lies at a place of the image nothing names and stands in: the record's word
// +4, 0 when built and cleared, so that the empty script object answers.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/members/script_ref_pair.h"

namespace members {
namespace {

using Thiscall = guest::Thiscall;

constexpr uint32_t kPairTable = kScriptRefPairVtable;
constexpr uint32_t kPairScriptWordSlot = 1;
constexpr uint32_t kPairScriptWord = 4;

using PairSetHook = uint32_t(uint32_t self, uint32_t source);
using PairRunEvent = uint8_t(uint32_t self, uint32_t object, uint32_t unused);

GUEST_IMAGE_VTABLE(
    kScriptRefPairVtable, "ScriptRefPair",
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kPairScriptWordSlot, "ScriptRefPair slot 1 (script word)"),
    guest::Slot<Thiscall, PairSetHook>(2, "ScriptRefPair::SetHook1", 0x105224),
    guest::Slot<Thiscall, uint8_t(uint32_t self, uint32_t object)>(3, "ScriptRefPair::RunHook1", 0x1085F6),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t callback)>(4, "SetMember32", 0x105234),
    guest::Slot<Thiscall, PairSetHook>(5, "ScriptRefPair::SetHook2", 0x10522C),
    guest::Slot<Thiscall, uint8_t(uint32_t self, uint32_t object, uint32_t record)>(6, "ScriptRefPair::RunHook2",
                                                                                   0x10862A),
    guest::Slot<Thiscall, PairSetHook>(7, "ScriptRefPair::SetHook3", 0x10523E),
    guest::Slot<Thiscall, PairRunEvent>(8, "ScriptRefPair::RunHook3", 0x10869A),
    guest::Slot<Thiscall, PairSetHook>(9, "ScriptRefPair::SetHook4", 0x105246),
    guest::Slot<Thiscall, PairRunEvent>(10, "ScriptRefPair::RunHook4", 0x1086CE),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t pack)>(11, "ScriptRefPair::SetWord60", 0x10524E),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(12, "ScriptRefPair::GetWord60", 0x105258));

uint32_t ScriptPairScriptWordStandIn(uint32_t self) { return self + kPairScriptWord; }

}  // namespace

GUEST_STAND_IN_VIRTUAL(kPairTable, kPairScriptWordSlot, ScriptPairScriptWordStandIn, guest::Thiscall);

}  // namespace members
