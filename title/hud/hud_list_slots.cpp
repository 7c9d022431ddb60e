// The virtual tables of the HUD's two lasting objects and of what they are built from. The
// list's table holds its deleting destructor, which nothing in the title calls (the list lives
// for the whole run), and so does the table of the entry array the list embeds. The frame
// manager's table holds its deleting destructor and, at slot 1, the hook operation its hook
// set's per-frame routine calls with (record, run flag): the counting run of the hook records,
// whose contract is exactly that one (it ignores the set). The plain hook set's table holds the
// set's deleting destructor; its hook operation is no routine known here (a plain set is
// only seen while the frame manager is built or destroyed), so it stands in: it runs nothing
// and answers -1, which ends a due hook.
#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/hud/hud_list.h"
#include "title/hud/hud_script_hooks.h"

namespace hud {
namespace {

using guest::Thiscall;

int32_t ScriptHookSetHookStandIn(uint32_t, uint8_t) { return -1; }

GUEST_IMAGE_VTABLE(kHudListVtable, "HudList",
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint8_t flags)>(0, "HudList::DeletingDestructor",
                                                                                0x50443));

GUEST_IMAGE_VTABLE(kHudFrameManagerVtable, "HudFrameManager",
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint8_t flags)>(
                       0, "HudFrameManagerDeletingDestructor", 0x50B16),
                   guest::Slot<guest::Stdcall, int32_t(uint32_t record, uint8_t run)>(
                       1, "ScriptRefDerivedCountAndRun", 0x50A23));

GUEST_IMAGE_VTABLE(kHudEntryArrayVtable, "HudEntryArray",
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint8_t flags)>(
                       0, "HudEntryArray::DeletingDestructor", 0x4DC60));

GUEST_IMAGE_VTABLE(kScriptHookSetVtable, "ScriptHookSet",
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint8_t flags)>(
                       0, "ScriptHookSet::DeletingDestructor", 0x50A91),
                   guest::Slot<guest::Stdcall, int32_t(uint32_t record, uint8_t run)>(
                       1, "ScriptHookSet slot 1 (hook operation)"));
GUEST_STAND_IN_VIRTUAL(kScriptHookSetVtable, 1, ScriptHookSetHookStandIn, guest::Stdcall);

}  // namespace
}  // namespace hud
