// The HUD elements' virtual tables in the image: the base's and the five kinds'.
//
// A base record is only seen while its destructors run (each kind's destructor ends by
// restoring the base table), but the list and the kinds call every common slot through whatever
// table a record holds. The base table ends at slot 17: the word after it is the faded-out alpha
// constant, so the configuration and icon-name slots are the kinds' own. The deleting
// destructor, the style getter and setter, the id setter, the text setter (slot 8, which the text
// key setter hands the text it looked up), the script entry getter and the focus test are the
// base's own routines. The other slots stand in from the base record as their callers rely on:
// the type name answers the record's always-empty name (the zero byte after the text key), so no
// kind's name matches it; the replacement, style-keeping and removal tests answer 0; the update,
// the draw and its preparation, the activation and the two focus notices do nothing.
//
// Each kind's table holds, in the common slots, its own deleting destructor, type name, update
// and draw, its own style setter where it has one, and the base's routines and stand-ins
// everywhere else (so a kind's text setter is the base's). Past the common slots come the
// kind's own: the icon name (slot 19) of the message box and the button hint, the message
// box's panel (20), the button hint's activation (21). The slots the kinds' callers reach but
// whose routines are not known here do nothing: the message box's slot 21 and the button
// hint's and prompt's slot 20, each called right after the drawing preparation; the button
// hint's slot 18, handed a text by the pickups and the hero; the prompt's slot 18, called with
// (1, 0) on a new pad prompt.
#include <cstddef>

#include "host/runtime/bind.h"
#include "host/runtime/stand_in.h"
#include "title/hud/button_hint.h"
#include "title/hud/hud_element.h"
#include "title/hud/hud_timer.h"
#include "title/hud/message_box.h"
#include "title/hud/objective_tracker.h"
#include "title/hud/prompt_element.h"

namespace hud {
namespace {

using guest::Slot;
using guest::Thiscall;

constexpr uint32_t kBaseDeleteAt = 0x4ECE0, kBaseSetStyleAt = 0x4D8D9;

using DeleteSlot = uint32_t(uint32_t self, uint8_t flags);
using NameSlot = uint32_t(uint32_t self);
using SetStyleSlot = bool(uint32_t self, int32_t style);
using StepSlot = void(uint32_t self);

uint32_t HudElementTypeNameStandIn(uint32_t self) { return self + uint32_t(offsetof(HudElement, textKeyEnd)); }
bool HudElementReplacesStandIn(uint32_t) { return false; }
bool HudElementKeepsStyleStandIn(uint32_t, int32_t) { return false; }
uint8_t HudElementRemovalTestStandIn(uint32_t, uint32_t) { return 0; }
void HudElementUpdateStandIn(uint32_t) {}
void HudElementDrawStandIn(uint32_t) {}
void HudElementPrepareDrawStandIn(uint32_t) {}
void HudElementActivateStandIn(uint32_t, uint32_t) {}
void HudElementFocusMovedStandIn(uint32_t, uint32_t) {}
void HudElementFocusGainedStandIn(uint32_t) {}
void MessageBoxSlot21StandIn(uint32_t) {}
void ButtonHintSlot18StandIn(uint32_t, uint32_t) {}
void ButtonHintSlot20StandIn(uint32_t) {}
void PromptSlot18StandIn(uint32_t, uint32_t, uint32_t) {}
void PromptSlot20StandIn(uint32_t) {}

}  // namespace

// The common slots below the kind's update that hold the base's routines or stand-ins (2 to 5),
// and those from its id setter to its text setter (7, 8) and after its draw (11 to 17).
#define HUD_ELEMENT_TESTS_AND_STYLE                                                                          \
  Slot<Thiscall, bool(uint32_t self)>(kSlotReplacesOwnType, "HudElement slot 2 (replaces its own type)"),    \
      Slot<Thiscall, bool(uint32_t self, int32_t style)>(kSlotKeepsStyle, "HudElement slot 3 (keeps a style)"), \
      Slot<Thiscall, uint8_t(uint32_t self, uint32_t word)>(kSlotRemovalTest, "HudElement slot 4 (removal test)"), \
      Slot<Thiscall, int32_t(uint32_t self)>(kSlotStyle, "HudElement::GetStyle", 0x4CDD5)
#define HUD_ELEMENT_ID_AND_TEXT                                                                     \
  Slot<Thiscall, void(uint32_t self, int32_t id)>(kSlotSetId, "HudElement::SetIdWord", 0x4CE4E), \
      Slot<Thiscall, void(uint32_t self, uint32_t text)>(kSlotSetText, "HudElement::SetWideText", 0x4CEE8)
#define HUD_ELEMENT_NOTICES                                                                                      \
  Slot<Thiscall, StepSlot>(kSlotPrepareDraw, "HudElement slot 11 (prepare for drawing)"),                       \
      Slot<Thiscall, uint32_t(uint32_t self)>(kSlotScriptEntry, "HudElement::GetScriptEntry", 0x4D02C),          \
      Slot<Thiscall, void(uint32_t self, uint32_t on)>(kSlotActivate, "HudElement slot 14 (activate)"),          \
      Slot<Thiscall, bool(uint32_t self)>(kSlotWantsFocus, "HudElement::WantsFocus", 0x4CE5B),                   \
      Slot<Thiscall, void(uint32_t self, uint32_t focused)>(kSlotFocusMoved, "HudElement slot 16 (focus moved away)"), \
      Slot<Thiscall, StepSlot>(kSlotFocusGained, "HudElement slot 17 (focus gained)")

// The base's stand-ins in a table's common slots.
#define HUD_ELEMENT_COMMON_STAND_INS(table)                                                                       \
  GUEST_VIRTUAL(table, kSlotReplacesOwnType, guest::detail::StandIn<&HudElementReplacesStandIn>::Run, Thiscall);    \
  GUEST_VIRTUAL(table, kSlotKeepsStyle, guest::detail::StandIn<&HudElementKeepsStyleStandIn>::Run, Thiscall);       \
  GUEST_VIRTUAL(table, kSlotRemovalTest, guest::detail::StandIn<&HudElementRemovalTestStandIn>::Run, Thiscall);     \
  GUEST_VIRTUAL(table, kSlotPrepareDraw, guest::detail::StandIn<&HudElementPrepareDrawStandIn>::Run, Thiscall);     \
  GUEST_VIRTUAL(table, kSlotActivate, guest::detail::StandIn<&HudElementActivateStandIn>::Run, Thiscall);           \
  GUEST_VIRTUAL(table, kSlotFocusMoved, guest::detail::StandIn<&HudElementFocusMovedStandIn>::Run, Thiscall);       \
  GUEST_VIRTUAL(table, kSlotFocusGained, guest::detail::StandIn<&HudElementFocusGainedStandIn>::Run, Thiscall)

GUEST_IMAGE_VTABLE(kHudElementVtable, "HudElement",
                   Slot<Thiscall, DeleteSlot>(kSlotDelete, "HudElement::DeletingDestructor", kBaseDeleteAt),
                   Slot<Thiscall, NameSlot>(kSlotTypeName, "HudElement slot 1 (type name)"),
                   HUD_ELEMENT_TESTS_AND_STYLE,
                   Slot<Thiscall, SetStyleSlot>(kSlotSetStyle, "HudElement::SetStyle", kBaseSetStyleAt),
                   HUD_ELEMENT_ID_AND_TEXT,
                   Slot<Thiscall, StepSlot>(kSlotUpdate, "HudElement slot 9 (update)"),
                   Slot<Thiscall, StepSlot>(kSlotDraw, "HudElement slot 10 (draw)"), HUD_ELEMENT_NOTICES);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotTypeName, HudElementTypeNameStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotReplacesOwnType, HudElementReplacesStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotKeepsStyle, HudElementKeepsStyleStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotRemovalTest, HudElementRemovalTestStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotUpdate, HudElementUpdateStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotDraw, HudElementDrawStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotPrepareDraw, HudElementPrepareDrawStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotActivate, HudElementActivateStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotFocusMoved, HudElementFocusMovedStandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kHudElementVtable, kSlotFocusGained, HudElementFocusGainedStandIn, Thiscall);

// Kind A, the message box: its own style setter, and its icon name and panel past the common
// slots.
GUEST_IMAGE_VTABLE(kMessageBoxVtable, "HudElementA",
                   Slot<Thiscall, DeleteSlot>(kSlotDelete, "HudElement::DeletingDestructor", kBaseDeleteAt),
                   Slot<Thiscall, NameSlot>(kSlotTypeName, "HudElementA::GetTypeName", 0x4E30E),
                   HUD_ELEMENT_TESTS_AND_STYLE,
                   Slot<Thiscall, SetStyleSlot>(kSlotSetStyle, "HudElementA::SetStyle", 0x4D9AF),
                   HUD_ELEMENT_ID_AND_TEXT, Slot<Thiscall, StepSlot>(kSlotUpdate, "HudElementA::Update", 0x50154),
                   Slot<Thiscall, StepSlot>(kSlotDraw, "HudElementA::Draw", 0x4E540), HUD_ELEMENT_NOTICES,
                   Slot<Thiscall, NameSlot>(kSlotIconName, "HudElementA::GetTextureName", 0x4E307),
                   Slot<Thiscall, void(uint32_t self, int32_t x, int32_t y, uint32_t font)>(
                       kSlotKind20, "HudElementA::DrawPanelAt", 0x4E314),
                   Slot<Thiscall, StepSlot>(kSlotKind21, "HudElementA slot 21 (before drawing)"));
HUD_ELEMENT_COMMON_STAND_INS(kMessageBoxVtable);
GUEST_STAND_IN_VIRTUAL(kMessageBoxVtable, kSlotKind21, MessageBoxSlot21StandIn, Thiscall);

// Kind B, the button hint: the base's style setter; its icon name and activation past the
// common slots.
GUEST_IMAGE_VTABLE(kButtonHintVtable, "HudElementB",
                   Slot<Thiscall, DeleteSlot>(kSlotDelete, "HudElement::DeletingDestructor", kBaseDeleteAt),
                   Slot<Thiscall, NameSlot>(kSlotTypeName, "HudElementB::GetTypeName", 0x4E279),
                   HUD_ELEMENT_TESTS_AND_STYLE,
                   Slot<Thiscall, SetStyleSlot>(kSlotSetStyle, "HudElement::SetStyle", kBaseSetStyleAt),
                   HUD_ELEMENT_ID_AND_TEXT, Slot<Thiscall, StepSlot>(kSlotUpdate, "HudElementB::Update", 0x500BF),
                   Slot<Thiscall, StepSlot>(kSlotDraw, "HudElementB::Draw", 0x4FC6C), HUD_ELEMENT_NOTICES,
                   Slot<Thiscall, void(uint32_t self, uint32_t text)>(kSlotConfigure,
                                                                      "HudElementB slot 18 (handed a text)"),
                   Slot<Thiscall, NameSlot>(kSlotIconName, "HudElementB::GetTextureName", 0x4E27F),
                   Slot<Thiscall, StepSlot>(kSlotKind20, "HudElementB slot 20 (before drawing)"),
                   Slot<Thiscall, StepSlot>(kSlotKind21, "HudElementB::OnActivated", 0x4E286));
HUD_ELEMENT_COMMON_STAND_INS(kButtonHintVtable);
GUEST_STAND_IN_VIRTUAL(kButtonHintVtable, kSlotConfigure, ButtonHintSlot18StandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kButtonHintVtable, kSlotKind20, ButtonHintSlot20StandIn, Thiscall);

// Kind C, the prompt: its own deleting destructor (which releases the overlay) and style setter.
GUEST_IMAGE_VTABLE(kPromptVtable, "HudElementC",
                   Slot<Thiscall, DeleteSlot>(kSlotDelete, "HudElementC::DeletingDestructor", 0x4E1FF),
                   Slot<Thiscall, NameSlot>(kSlotTypeName, "HudElementC::GetTypeName", 0x4DD27),
                   HUD_ELEMENT_TESTS_AND_STYLE,
                   Slot<Thiscall, SetStyleSlot>(kSlotSetStyle, "HudElementC::SetStyle", 0x4D645),
                   HUD_ELEMENT_ID_AND_TEXT, Slot<Thiscall, StepSlot>(kSlotUpdate, "HudElementC::Update", 0x4FA78),
                   Slot<Thiscall, StepSlot>(kSlotDraw, "HudElementC::Draw", 0x4F4A3), HUD_ELEMENT_NOTICES,
                   Slot<Thiscall, void(uint32_t self, uint32_t a, uint32_t b)>(kSlotConfigure,
                                                                              "HudElementC slot 18 (configure)"),
                   Slot<Thiscall, StepSlot>(kSlotKind20, "HudElementC slot 20 (before drawing)"));
HUD_ELEMENT_COMMON_STAND_INS(kPromptVtable);
GUEST_STAND_IN_VIRTUAL(kPromptVtable, kSlotConfigure, PromptSlot18StandIn, Thiscall);
GUEST_STAND_IN_VIRTUAL(kPromptVtable, kSlotKind20, PromptSlot20StandIn, Thiscall);

// Kind D, the objective tracker: its own deleting destructor (which releases its target).
GUEST_IMAGE_VTABLE(kObjectiveVtable, "HudElementD",
                   Slot<Thiscall, DeleteSlot>(kSlotDelete, "HudElementD::DeletingDestructor", 0x4F487),
                   Slot<Thiscall, NameSlot>(kSlotTypeName, "HudElementD::GetTypeName", 0x4DEC5),
                   HUD_ELEMENT_TESTS_AND_STYLE,
                   Slot<Thiscall, SetStyleSlot>(kSlotSetStyle, "HudElement::SetStyle", kBaseSetStyleAt),
                   HUD_ELEMENT_ID_AND_TEXT, Slot<Thiscall, StepSlot>(kSlotUpdate, "HudElementD::Update", 0x4E15E),
                   Slot<Thiscall, StepSlot>(kSlotDraw, "HudElementD::Draw", 0x4DEE9), HUD_ELEMENT_NOTICES);
HUD_ELEMENT_COMMON_STAND_INS(kObjectiveVtable);

// Kind E, the timer.
GUEST_IMAGE_VTABLE(kTimerVtable, "HudElementE",
                   Slot<Thiscall, DeleteSlot>(kSlotDelete, "HudElement::DeletingDestructor", kBaseDeleteAt),
                   Slot<Thiscall, NameSlot>(kSlotTypeName, "HudElementE::GetTypeName", 0x4ECDA),
                   HUD_ELEMENT_TESTS_AND_STYLE,
                   Slot<Thiscall, SetStyleSlot>(kSlotSetStyle, "HudElement::SetStyle", kBaseSetStyleAt),
                   HUD_ELEMENT_ID_AND_TEXT, Slot<Thiscall, StepSlot>(kSlotUpdate, "HudElementE::Update", 0x4ECFD),
                   Slot<Thiscall, StepSlot>(kSlotDraw, "HudElementE::Draw", 0x501E4), HUD_ELEMENT_NOTICES);
HUD_ELEMENT_COMMON_STAND_INS(kTimerVtable);

#undef HUD_ELEMENT_TESTS_AND_STYLE
#undef HUD_ELEMENT_ID_AND_TEXT
#undef HUD_ELEMENT_NOTICES
#undef HUD_ELEMENT_COMMON_STAND_INS

}  // namespace hud
