// The virtual tables of the HUD's two lasting objects. The list's table holds its deleting
// destructor, which nothing in the title calls (the list lives for the whole run). The frame
// manager's table holds its deleting destructor and, at slot 1, the hook operation its hook
// set's per-frame routine calls with (record, run flag): the counting run of the hook records,
// whose contract is exactly that one (it ignores the set).
#include "host/runtime/bind.h"
#include "title/hud/hud_list.h"
#include "title/hud/hud_script_hooks.h"

namespace hud {
namespace {

using guest::Thiscall;

GUEST_IMAGE_VTABLE(kHudListVtable, "HudList",
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint8_t flags)>(0, "HudList::DeletingDestructor",
                                                                                0x50443));

GUEST_IMAGE_VTABLE(kHudFrameManagerVtable, "HudFrameManager",
                   guest::Slot<Thiscall, uint32_t(uint32_t self, uint8_t flags)>(
                       0, "HudFrameManagerDeletingDestructor", 0x50B16),
                   guest::Slot<guest::Stdcall, int32_t(uint32_t record, uint8_t run)>(
                       1, "ScriptRefDerivedCountAndRun", 0x50A23));

}  // namespace
}  // namespace hud
