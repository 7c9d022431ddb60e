// The base HUD element's virtual table in the image. A base record is only seen while its
// destructors run (each kind's destructor ends by restoring this table), but the list and the
// kinds call every common slot through whatever table a record holds. The table ends at slot
// 17: the word after it is the faded-out alpha constant, so the configuration and icon-name
// slots are the kinds' own. The deleting destructor, the style getter and setter, the id
// setter, the script entry getter and the focus test are the base's own routines. The other
// slots stand in from the base record as their callers rely on: the type name answers the
// record's always-empty name (the zero byte after the text key), so no kind's name matches it;
// the text setter stores the text as the base's own text setter does; the replacement,
// style-keeping and removal tests answer 0; the update, the draw and its preparation, the
// activation and the two focus notices do nothing.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/hud/hud_element.h"

namespace hud {
namespace {

using guest::Thiscall;

constexpr uint32_t kTable = kHudElementVtable;

GUEST_IMAGE_VTABLE(
    kHudElementVtable, "HudElement",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint8_t flags)>(kSlotDelete, "HudElement::DeletingDestructor",
                                                                 0x4ECE0),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kSlotTypeName, "HudElement slot 1 (type name)"),
    guest::Slot<Thiscall, bool(uint32_t self)>(kSlotReplacesOwnType, "HudElement slot 2 (replaces its own type)"),
    guest::Slot<Thiscall, bool(uint32_t self, int32_t style)>(kSlotKeepsStyle, "HudElement slot 3 (keeps a style)"),
    guest::Slot<Thiscall, uint8_t(uint32_t self, uint32_t word)>(kSlotRemovalTest, "HudElement slot 4 (removal test)"),
    guest::Slot<Thiscall, int32_t(uint32_t self)>(kSlotStyle, "HudElement::GetStyle", 0x4CDD5),
    guest::Slot<Thiscall, bool(uint32_t self, int32_t style)>(kSlotSetStyle, "HudElement::SetStyle", 0x4D8D9),
    guest::Slot<Thiscall, void(uint32_t self, int32_t id)>(kSlotSetId, "HudElement::SetIdWord", 0x4CE4E),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t text)>(kSlotSetText, "HudElement slot 8 (set text)"),
    guest::Slot<Thiscall, void(uint32_t self)>(kSlotUpdate, "HudElement slot 9 (update)"),
    guest::Slot<Thiscall, void(uint32_t self)>(kSlotDraw, "HudElement slot 10 (draw)"),
    guest::Slot<Thiscall, void(uint32_t self)>(kSlotPrepareDraw, "HudElement slot 11 (prepare for drawing)"),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(kSlotScriptEntry, "HudElement::GetScriptEntry", 0x4D02C),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t on)>(kSlotActivate, "HudElement slot 14 (activate)"),
    guest::Slot<Thiscall, bool(uint32_t self)>(kSlotWantsFocus, "HudElement::WantsFocus", 0x4CE5B),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t focused)>(kSlotFocusMoved, "HudElement slot 16 (focus moved away)"),
    guest::Slot<Thiscall, void(uint32_t self)>(kSlotFocusGained, "HudElement slot 17 (focus gained)"));

uint32_t HudElementTypeNameStandIn(uint32_t self) { return self + uint32_t(offsetof(HudElement, textKeyEnd)); }
bool HudElementReplacesStandIn(uint32_t) { return false; }
bool HudElementKeepsStyleStandIn(uint32_t, int32_t) { return false; }
uint8_t HudElementRemovalTestStandIn(uint32_t, uint32_t) { return 0; }
void HudElementSetTextStandIn(X86Context& c, uint32_t self, uint32_t text) { HudElement::SetWideText(c, self, text); }
void HudElementUpdateStandIn(uint32_t) {}
void HudElementDrawStandIn(uint32_t) {}
void HudElementPrepareDrawStandIn(uint32_t) {}
void HudElementActivateStandIn(uint32_t, uint32_t) {}
void HudElementFocusMovedStandIn(uint32_t, uint32_t) {}
void HudElementFocusGainedStandIn(uint32_t) {}

}  // namespace

GUEST_STAND_IN_VIRTUAL(kTable, kSlotTypeName, HudElementTypeNameStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotReplacesOwnType, HudElementReplacesStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotKeepsStyle, HudElementKeepsStyleStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotRemovalTest, HudElementRemovalTestStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotSetText, HudElementSetTextStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotUpdate, HudElementUpdateStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotDraw, HudElementDrawStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotPrepareDraw, HudElementPrepareDrawStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotActivate, HudElementActivateStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotFocusMoved, HudElementFocusMovedStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTable, kSlotFocusGained, HudElementFocusGainedStandIn, Thiscall);

}  // namespace hud
