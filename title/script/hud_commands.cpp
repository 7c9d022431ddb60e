/*
 * Carries out script commands that show messages, fill caption buffers and text parameters, and
 * create or update HUD elements. A command reads its arguments from the block at args, finds a
 * panel in the HUD list or creates an element through the title's routines, and answers the script
 * with one integer. Commands that create or show an element answer with its identifier, or -1 when
 * they are refused. The commands keep no state of their own: what lasts is in the elements, the
 * caption buffers and the keyed lookup. A stack frame is opened before the first name argument is
 * read, since reading names draws on it.
 */
#include "title/script/hud_commands.h"

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/keyed_lookup.h"
#include "title/script/object_command_support.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Takes one float and seven further words; FormatCaption fills only the float and passes zeros for
// the rest.
constexpr Entry<0x3A37E, Cdecl,
                void(uint32_t dst, uint32_t format, float v0, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4,
                     uint32_t v5, uint32_t v6, uint32_t v7)>
    kHudCmdFormatTextV;
// The prompt's option routines: option i's action, its removal, a new option (button, text key,
// action routine, script entry name).

// Arguments given: the size word without its two flag bits, in words.
uint32_t ArgCount(uint32_t args) { return (memory::Load32(args) & ~3u) / 4; }
bool Exactly(uint32_t args, uint32_t n) { return ArgCount(args) == n; }
// Address 0 gives -1, so a creation call's result can be passed straight in and a failed creation
// becomes the command's failure answer.
int32_t IdOf(uint32_t element) { return element ? int32_t(memory::Load32(element + kHudElementId)) : -1; }
// Reads the first of the button's two words, which is player 0's binding; button 2 is read 16
// bytes into the table.
uint32_t Binding(uint32_t button) { return memory::Load32(kPowerButtonBindings + kPowerButtonBindingStride * button); }
uint32_t FindPanel(X86Context& c, uint32_t name) { return kFindByName(c, HudListPointer, name); }
// Reads through the address, so a caller with an optional text has to rule out 0 first.
bool IsEmpty(uint32_t text) { return memory::Load8(text) == 0; }
// The element's own text setter (its table's set-text slot).
void SetCaption(X86Context& c, uint32_t element, uint32_t text) {
  // The first word of the element is its table address, and slot 8 lies 32 bytes into that table.
  // The element must not be 0.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(element) + 4 * kHudSetTextSlot), element, text);
}

// Last step of several creation commands: a missing element gives -1 before anything is written,
// and a real one gets the new-element parameter before its identifier is returned.
int32_t CreatedWithParam(X86Context& c, uint32_t element) {
  if (element == 0) return -1;
  kSetParamFloat(c, element, kHudNewElementParam());
  return IdOf(element);
}

// The number is passed as a float, which holds whole numbers exactly only up to 16777216. The key
// is turned into its text first, and that text serves as the format.
void FormatCaption(X86Context& c, uint32_t out, uint32_t key, int32_t value) {
  kHudCmdFormatTextV(c, out, platform::kLookupOrDefault(c, key), float(value), 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace

// The argument is a text key, not the text itself. The message is shown with a count of 180
// frames, and the answer is 0 whatever happens.
int32_t CmdShowMessage(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  kShowTimedText(c, platform::kLookupOrDefault(c, NameArg(frame, module, args, 1)), kMessageFrames, -1, 0);
  return 0;
}
GUEST_ROUTINE(kCmdShowMessageAt, CmdShowMessage, Cdecl);

// An unknown object name ends the command with 0 before the text key is even read, so a script
// can't tell this from success.
int32_t CmdShowMessageAtObject(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t object = core::kFindObjectByName(c, NameArg(frame, module, args, 1));
  if (object == 0) return 0;
  const uint32_t key = NameArg(frame, module, args, 2);
  // Slot 1 of the object's table answers with the address of three consecutive floats, which are
  // copied out before the text lookup runs.
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, memory::Load32(memory::Load32(object) + 4), object);
  const float x = memory::LoadF32(at), y = memory::LoadF32(at + 4), z = memory::LoadF32(at + 8);
  kShowWorldMessage(c, x, y, z, platform::kLookupOrDefault(c, key));
  return 0;
}
GUEST_ROUTINE(kCmdShowMessageAtObjectAt, CmdShowMessageAtObject, Cdecl);

// Arguments come in two pairs of text key and number. Both texts are formatted into 1024-byte
// scratch buffers before either caption is changed.
int32_t CmdFormatTwoCaptions(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t first = frame.Alloc(2 * kFormatBufferUnits), second = frame.Alloc(2 * kFormatBufferUnits);
  FormatCaption(c, first, NameArg(frame, module, args, 1), ObjectArg(args, 2));
  FormatCaption(c, second, NameArg(frame, module, args, 3), ObjectArg(args, 4));
  // The captions hold 128 units: a longer text is cut rather than written past them.
  platform::kWStrCopyBounded(c, kCaptionBuffer1, first, int32_t(kCaptionUnits - 1));
  // The limit of 127 units leaves room for the terminator in the 128-unit buffer.
  platform::kWStrCopyBounded(c, kCaptionBuffer2, second, int32_t(kCaptionUnits - 1));
  return 0;
}
GUEST_ROUTINE(kCmdFormatTwoCaptionsAt, CmdFormatTwoCaptions, Cdecl);

// The parameter index must be 0 to 3. Comparing it as unsigned refuses negatives too, as -1
// becomes 4294967295, and the count is tested first so that a missing argument is not read.
int32_t CmdSetTextParamNumber(X86Context& c, uint32_t, uint32_t args) {
  if (!Exactly(args, 2) || uint32_t(ObjectArg(args, 1)) > 3) return -1;
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kTextParamBufferBytes);
  kFormatWideText(c, buffer, kTextParamNumberFormat, float(ObjectArg(args, 2)));
  const uint32_t lookup = kKeyedLookupSingletonInstance(c);
  const uint32_t slot = memory::Load32(memory::Load32(lookup) + 4 * kSlotSetTextParam);
  const uint8_t stored = guest::CallAt<Thiscall, uint8_t(uint32_t, int32_t, uint32_t)>(c, slot, lookup,
                                                                                        ObjectArg(args, 1), buffer);
  // The setter's byte is turned round for the script: nonzero means stored and gives 0, while zero
  // gives -1.
  return stored ? 0 : -1;
}
GUEST_ROUTINE(kCmdSetTextParamNumberAt, CmdSetTextParamNumber, Cdecl);

// The parameter is written before the panel is disabled. Without an argument it takes the default
// for hidden panels.
int32_t CmdHideCounterPanel(X86Context& c, uint32_t, uint32_t args) {
  const uint32_t panel = FindPanel(c, kHudCounterPanelName);
  if (panel == 0) return -1;
  kSetParamFloat(c, panel, ArgCount(args) >= 1 ? float(ObjectArg(args, 1)) : kHudHiddenParamDefault());
  kSetEnabled(c, panel, 0);
  return 0;
}
GUEST_ROUTINE(kCmdHideCounterPanelAt, CmdHideCounterPanel, Cdecl);

// Answers 1 when the target was set and 0 when there is no counter panel, unlike the neighbouring
// commands, which use 0 for success and -1 for failure.
int32_t CmdSetCounterPanelTarget(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 1);
  const uint32_t panel = FindPanel(c, kHudCounterPanelName);
  if (panel == 0) return 0;
  kSetTargetName(c, panel, name);
  return 1;
}
GUEST_ROUTINE(kCmdSetCounterPanelTargetAt, CmdSetCounterPanelTarget, Cdecl);

// Takes a count, then an optional text key and an optional texture name. An existing panel is
// updated in place; otherwise one is created.
int32_t CmdShowCounterPanel(X86Context& c, uint32_t module, uint32_t args) {
  const uint32_t n = ArgCount(args);
  if (n < 1 || n > 3) return -1;
  guest::StackFrame frame(c);
  const int32_t value = ObjectArg(args, 1);
  const uint32_t key = n >= 2 ? NameArg(frame, module, args, 2) : kCounterPanelDefaultKey;
  const uint32_t caption = n >= 3 ? NameArg(frame, module, args, 3) : kCounterPanelDefaultCaption;
  if (const uint32_t panel = FindPanel(c, kHudCounterPanelName)) {
    // A negative count leaves the shown count alone, and omitted texts leave the panel's own in
    // place: the defaults serve creation only.
    if (value >= 0) kSetCount(c, panel, value);
    if (n >= 2) kSetTextKey(c, panel, key);
    if (n >= 3) kSetPanelTexture(c, panel, caption);
    return IdOf(panel);
  }
  // Here a negative count is not filtered but handed to the creation routine as it is.
  return CreatedWithParam(c, kCreateHudElementD(c, key, caption, value));
}
GUEST_ROUTINE(kCmdShowCounterPanelAt, CmdShowCounterPanel, Cdecl);

// Takes minutes, seconds, a text key and a caption, all four required. Special values tell an
// existing panel to keep what it has.
int32_t CmdShowTimerPanel(X86Context& c, uint32_t module, uint32_t args) {
  if (!Exactly(args, 4)) return -1;
  guest::StackFrame frame(c);
  const int32_t minutes = ObjectArg(args, 1), seconds = ObjectArg(args, 2);
  // Summed as unsigned because signed overflow is undefined in C++. Minutes 1 and seconds 30 give
  // 90.
  const int32_t total = int32_t(uint32_t(minutes) * 60 + uint32_t(seconds));
  const uint32_t key = NameArg(frame, module, args, 3);
  const uint32_t caption = NameArg(frame, module, args, 4);
  if (const uint32_t panel = FindPanel(c, kHudTimerPanelName)) {
    kSetParamFloat(c, panel, kHudNewElementParam());
    // Only when both parts are negative does the timer keep its time; -1 and 0 still start it, at
    // -60.
    if (!(minutes < 0 && seconds < 0)) kHudElementEStart(c, panel, total, 1);
    if (!IsEmpty(key)) kSetTextKey(c, panel, key);
    if (!IsEmpty(caption)) SetCaption(c, panel, caption);
    return IdOf(panel);
  }
  // A new panel is created with 0 as its last argument, where the update above starts the timer
  // with 1. Its caption is then set even if empty.
  const uint32_t panel = kCreateHudElementE(c, total, key, 0);
  if (panel == 0) return -1;
  SetCaption(c, panel, caption);
  return CreatedWithParam(c, panel);
}
GUEST_ROUTINE(kCmdShowTimerPanelAt, CmdShowTimerPanel, Cdecl);

// Changes the time of an existing panel and never creates one. Any nonzero third argument is
// passed on as 1.
int32_t CmdSetTimerPanelTime(X86Context& c, uint32_t, uint32_t args) {
  if (!Exactly(args, 3)) return -1;
  const uint32_t panel = FindPanel(c, kHudTimerPanelName);
  if (panel == 0) return -1;
  const int32_t total = int32_t(uint32_t(ObjectArg(args, 1)) * 60 + uint32_t(ObjectArg(args, 2)));
  kHudElementEStart(c, panel, total, ObjectArg(args, 3) != 0 ? 1 : 0);
  return 0;
}
GUEST_ROUTINE(kCmdSetTimerPanelTimeAt, CmdSetTimerPanelTime, Cdecl);

// Reduces the argument to 0 or 1, so 3 acts as 1; without a timer panel the answer is -1.
int32_t CmdSetTimerPanelRunning(X86Context& c, uint32_t, uint32_t args) {
  if (!Exactly(args, 1)) return -1;
  const uint32_t panel = FindPanel(c, kHudTimerPanelName);
  if (panel == 0) return -1;
  kSetPaused(c, panel, ObjectArg(args, 1) != 0 ? 1 : 0);
  return 0;
}
GUEST_ROUTINE(kCmdSetTimerPanelRunningAt, CmdSetTimerPanelRunning, Cdecl);

// Accepts no arguments: a masked size of 4 or more means at least one word was given. The answer
// is the panel's state byte, or -1 without a panel.
int32_t CmdGetTimerPanelState(X86Context& c, uint32_t, uint32_t args) {
  if ((memory::Load32(args) & ~3u) >= 4) return -1;
  const uint32_t panel = FindPanel(c, kHudTimerPanelName);
  return panel ? int32_t(memory::Load8(panel + kHudTimerRunning)) : -1;
}
GUEST_ROUTINE(kCmdGetTimerPanelStateAt, CmdGetTimerPanelState, Cdecl);

// The second argument must be 0 to 7; the unsigned comparison refuses negatives as well.
int32_t CmdCreateHudLabel(X86Context& c, uint32_t module, uint32_t args) {
  if (!Exactly(args, 2) || uint32_t(ObjectArg(args, 2)) > 7) return -1;
  guest::StackFrame frame(c);
  return IdOf(kCreateHudElementA(c, NameArg(frame, module, args, 1), ObjectArg(args, 2)));
}
GUEST_ROUTINE(kCmdCreateHudLabelAt, CmdCreateHudLabel, Cdecl);

// Creates the same element as the plain label, then links it to the button bound to power entry 2
// and sets its caption.
int32_t CmdCreateHudLinkedLabel(X86Context& c, uint32_t module, uint32_t args) {
  if (!Exactly(args, 3) || uint32_t(ObjectArg(args, 3)) > 7) return -1;
  guest::StackFrame frame(c);
  const uint32_t key = NameArg(frame, module, args, 1), caption = NameArg(frame, module, args, 2);
  const uint32_t element = kCreateHudElementA(c, key, ObjectArg(args, 3));
  if (element == 0) return -1;
  kSetLinkWord(c, element, int32_t(Binding(2)));
  SetCaption(c, element, caption);
  return CreatedWithParam(c, element);
}
GUEST_ROUTINE(kCmdCreateHudLinkedLabelAt, CmdCreateHudLinkedLabel, Cdecl);

// The kind must be 0 to 6 and the third argument is optional. Without it the element gets no
// button, action or parameter.
int32_t CmdCreateHudPanelB(X86Context& c, uint32_t module, uint32_t args) {
  const uint32_t n = ArgCount(args);
  if (n < 2 || n > 3 || uint32_t(ObjectArg(args, 2)) > 6) return -1;
  guest::StackFrame frame(c);
  const int32_t kind = ObjectArg(args, 2);
  const uint32_t key = NameArg(frame, module, args, 1);
  const uint32_t caption = n == 3 ? NameArg(frame, module, args, 3) : 0;
  const uint32_t element = kCreateHudElementB(c, key, kind);
  if (element == 0) return -1;
  if (caption == 0) return IdOf(element);
  // Kind 2 takes the button of power entry 3, other kinds that of entry 2. An empty caption
  // selects action mode 1, a filled one mode 2.
  kSetButtonMask(c, element, int32_t(Binding(kind == 2 ? 3 : 2)));
  kSetAction(c, element, IsEmpty(caption) ? 1 : 2, caption);
  return CreatedWithParam(c, element);
}
GUEST_ROUTINE(kCmdCreateHudPanelBAt, CmdCreateHudPanelB, Cdecl);

// The form without a kind argument, which uses kind 2.
int32_t CmdCreateHudPanelC(X86Context& c, uint32_t module, uint32_t args) {
  if (!Exactly(args, 2)) return -1;
  guest::StackFrame frame(c);
  const uint32_t a = NameArg(frame, module, args, 1), b = NameArg(frame, module, args, 2);
  return IdOf(kCreateHudElementC(c, a, b, 2));
}
GUEST_ROUTINE(kCmdCreateHudPanelCAt, CmdCreateHudPanelC, Cdecl);

// The kind is the third argument and must be 0 to 4.
int32_t CmdCreateHudPanelCKind(X86Context& c, uint32_t module, uint32_t args) {
  if (!Exactly(args, 3) || uint32_t(ObjectArg(args, 3)) > 4) return -1;
  guest::StackFrame frame(c);
  const uint32_t a = NameArg(frame, module, args, 1), b = NameArg(frame, module, args, 2);
  return IdOf(kCreateHudElementC(c, a, b, ObjectArg(args, 3)));
}
GUEST_ROUTINE(kCmdCreateHudPanelCKindAt, CmdCreateHudPanelCKind, Cdecl);

// The caption sits before the kind, so the kind is argument 4 here. The new-element parameter is
// not set.
int32_t CmdCreateHudPanelCCaption(X86Context& c, uint32_t module, uint32_t args) {
  if (!Exactly(args, 4) || uint32_t(ObjectArg(args, 4)) > 4) return -1;
  guest::StackFrame frame(c);
  const uint32_t a = NameArg(frame, module, args, 1), b = NameArg(frame, module, args, 2);
  const uint32_t caption = NameArg(frame, module, args, 3);
  const uint32_t element = kCreateHudElementC(c, a, b, ObjectArg(args, 4));
  if (element == 0) return -1;
  SetCaption(c, element, caption);
  return IdOf(element);
}
GUEST_ROUTINE(kCmdCreateHudPanelCCaptionAt, CmdCreateHudPanelCCaption, Cdecl);

// Gives an existing element, named by its identifier, a button prompt. The element, the button
// name and the element's kind are all checked before any option is touched, so a refusal leaves it
// unchanged.
int32_t CmdSetHudButtonPrompt(X86Context& c, uint32_t module, uint32_t args) {
  if (!Exactly(args, 4)) return -1;
  const int32_t id = ObjectArg(args, 1);
  const uint32_t element = kFindByKey(c, HudListPointer, id);
  if (element == 0) return -1;
  guest::StackFrame frame(c);
  const int32_t bit = kButtonMaskFromName(c, NameArg(frame, module, args, 2));
  if (bit == -1) return -1;
  // Type names are compared by address, not by their letters.
  const uint32_t kind = guest::CallAt<Thiscall, uint32_t(uint32_t)>(
      c, memory::Load32(memory::Load32(element) + 4 * kHudTypeNameSlot), element);
  if (kind != kHudPromptKindName) return -1;
  // Option 0 is removed only if its action differs from the constant that the new option is given
  // below.
  if (kGetOptionAction(c, element, 0) != int32_t(kHudPromptUnchanged)) kRemoveOption(c, element, 0);
  const uint32_t key = NameArg(frame, module, args, 3), caption = NameArg(frame, module, args, 4);
  kAddOption(c, element, bit, key, int32_t(kHudPromptUnchanged), caption);
  return id;
}
GUEST_ROUTINE(kCmdSetHudButtonPromptAt, CmdSetHudButtonPrompt, Cdecl);

}  // namespace script
