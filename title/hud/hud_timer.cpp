// The HUD timer: start, pause and resume, its per-step count and its clock.

#include "title/hud/hud_timer.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hud/hud_list.h"
#include "title/hud/hud_services.h"
#include "title/math/constants.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/hud/entries.h"

namespace hud {
namespace {

using guest::Entry;

constexpr Entry<0x3A7DC, Cdecl, void(uint32_t out, uint32_t format, float value, uint32_t a, uint32_t b)>
    kTimerFormatWideText;

constexpr guest::ImageConstant<float, 0x1B3D48> kTimerZero;
// Seconds for one game tick: 0.25, as four ticks make one second.
constexpr guest::ImageConstant<float, 0x1B479C> kTimerStepSeconds;
constexpr guest::ImageConstant<float, 0x1B4E60> kTimerFullAlpha;
constexpr guest::ImageConstant<float, 0x1B959C> kTimerCloseDelay;
constexpr uint32_t kNumberFormat = 0x1B4820;
constexpr uint32_t kTwoDigitFormat = 0x1B995C;
constexpr uint32_t kClockTemplateKey = 0x1B9594;
constexpr uint32_t kTextParameterSlot = 5;  // of the keyed text: (index, text)
constexpr int32_t kFullFadeTarget = 128;
// Counted in 16-bit units, so the buffer takes 512 bytes of guest stack.
constexpr uint32_t kClockBufferUnits = 256;

HudElementE& Timer(uint32_t self) { return memory::Ref<HudElementE>(self); }

void SetTextParameter(X86Context& c, int32_t index, uint32_t text) {
  const uint32_t table = script::kKeyedLookupSingletonInstance(c);
  guest::CallAt<Thiscall, void(uint32_t, int32_t, uint32_t)>(c, core::VirtualSlot(table, kTextParameterSlot), table,
                                                             index, text);
}

}  // namespace

// The limit routine is set by nothing the title has; it starts at 0 so that none is called.
uint32_t HudElementE::Construct(X86Context& c, uint32_t self) {
  // The base constructor goes first: the vtable it leaves is replaced below, and the fade step
  // divides by a fade length that is not set here. The colour is not set here either, so whoever
  // makes the timer must give it one before it draws.
  kHudElementConstruct(c, self);
  HudElementE& t = Timer(self);
  t.base.vtable = kTimerVtable;
  t.startTick = state::GameTick;
  t.elapsed = 0.0f;
  t.limit = 0;
  t.countingDown = 0;
  t.paused = 0;
  t.reached = 0;
  t.limitRoutine = 0;
  t.base.style = 0;
  t.base.fadeTarget = kFullFadeTarget;
  t.base.fadeStep = float(fpu::Round(c, double(kTimerFullAlpha()) / float(t.base.fadeLength)));
  return self;
}
GUEST_ROUTINE(0x4EC70, HudElementE::Construct, Thiscall);

uint32_t HudElementE::GetTypeName(uint32_t) { return kTimerTypeName; }
GUEST_ROUTINE(0x4ECDA, HudElementE::GetTypeName, Thiscall);

// The element's current alpha replaces the top byte of the timer's own colour: 0x8026545F at alpha
// 64 gives 0x4026545F.
uint32_t HudElementE::GetDrawColour(X86Context& c, uint32_t self) {
  return WithAlpha(Timer(self).colour, ScaledAlphaByte(c, Timer(self).base));
}
GUEST_ROUTINE(0x4DD72, HudElementE::GetDrawColour, Thiscall);

// Sets the limit and the direction and counts again from the current tick. The paused and reached
// flags stay as they are, so a timer that has fired does not fire again after this.
void HudElementE::Start(uint32_t self, int32_t limit, uint8_t countDown) {
  HudElementE& t = Timer(self);
  t.limit = limit;
  t.countingDown = countDown;
  t.startTick = state::GameTick;
  t.elapsed = 0.0f;
}
GUEST_ROUTINE(0x4DB69, HudElementE::Start, Thiscall);

// Resuming restarts the count from now, so the clock does not jump over the pause.
void HudElementE::SetPaused(uint32_t self, uint8_t paused) {
  HudElementE& t = Timer(self);
  if (t.paused == 1 && paused == 0) t.startTick = state::GameTick;
  t.paused = paused;
}
GUEST_ROUTINE(0x4DB96, HudElementE::SetPaused, Thiscall);

void HudElementE::Pause(uint32_t self) { SetPaused(self, 1); }
GUEST_ROUTINE(0x4DBBC, HudElementE::Pause, Thiscall);

// Restarts the count even when the timer was not paused, which drops the ticks since the last
// update. SetPaused with 0 keeps them in that case.
void HudElementE::Resume(uint32_t self) {
  SetPaused(self, 0);
  Timer(self).startTick = state::GameTick;
}
GUEST_ROUTINE(0x4DBC6, HudElementE::Resume, Thiscall);

void HudElementE::Update(X86Context& c, uint32_t self) {
  kUpdateLifetime(c, self);
  HudElementE& t = Timer(self);
  if (t.paused == 0) {
    // Time is added in steps and the start tick moves along, so a tick is not counted twice. From
    // tick 500 to 504 the timer gains 1 second.
    const int32_t now = state::GameTick;
    t.elapsed = t.elapsed + float(now - t.startTick) * kTimerStepSeconds();
    t.startTick = now;
  }
  // Elapsed time is cut to whole seconds: a limit of 2 is not met at 1.75 but is at 2.0, and a
  // limit of 0 is met on the first update. The test also runs while the timer is paused.
  if (t.reached != 0 || math::TruncateSingle(t.elapsed) < t.limit) return;
  // Set before the calls below, so an update made from inside one of them cannot fire the timer a
  // second time.
  t.reached = 1;
  if (t.limitRoutine != 0) guest::CallAt<Cdecl, void(uint32_t)>(c, t.limitRoutine, self);
  RunSharedScriptEntry(c, self + offsetof(HudElement, scriptEntry));
  // Written last, so the closing delay replaces a display time set by the limit routine or the
  // script.
  Timer(self).base.displayTime = kTimerCloseDelay();
}
GUEST_ROUTINE(0x4ECFD, HudElementE::Update, Thiscall);

// Minutes and seconds go into the clock template as the keyed text's two parameters; a timer
// without a text key draws no label.
void HudElementE::Draw(X86Context& c, uint32_t self) {
  // Exactly 0 means the timer is closed; a negative display time still draws.
  if (Timer(self).base.displayTime == kTimerZero()) return;
  CallElementSlot<void(uint32_t)>(c, self, kSlotPrepareDraw);
  HudElementE& t = Timer(self);
  int32_t x, y;
  // Both coordinates must be 0 or more to count as a place. Otherwise the clock is centred across
  // the display and stands lower when an objective tracker is listed.
  if (t.base.x >= 0.0f && t.base.y >= 0.0f) {
    x = fpu::Truncate(t.base.x);
    y = fpu::Truncate(t.base.y);
  } else {
    x = core::kGetDisplayWidth(c) >> 1;
    const bool belowTracker = script::kFindByName(c, HudListPointer, kObjectiveTypeName) != 0;
    y = script::kScaleToViewportY(c) + U(c, 10) + U(c, belowTracker ? 75 : 18);
  }
  script::kSetTextStyle(c, kHudTextFont, kHudLayer, GetDrawColour(c, self), -1);
  const int32_t whole = math::TruncateSingle(t.elapsed);
  // A countdown subtracts whole seconds: with a limit of 90 and 81.0 elapsed it shows 9, and it
  // still shows 90 during the first second.
  const int32_t shown = t.countingDown != 0 ? t.limit - whole : whole;
  // Minutes are not split into hours, so 3700 seconds give 61 and 40.
  const int32_t minutes = shown / 60, seconds = shown % 60;
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(2 * kClockBufferUnits);
  // One buffer serves both parameters, so the minutes must be handed over before the seconds are
  // written into it.
  kTimerFormatWideText(c, buffer, kNumberFormat, float(minutes), 0, 0);
  SetTextParameter(c, 0, buffer);
  kTimerFormatWideText(c, buffer, seconds < 10 ? kTwoDigitFormat : kNumberFormat, float(seconds), 0, 0);
  SetTextParameter(c, 1, buffer);
  const uint32_t clock = KeyedText(c, kClockTemplateKey, kHudWholeText);
  mainloop::kDrawWTextCentered(c, x, y, clock, kHudWholeText);
  if (Timer(self).base.textKey[0] != 0) {
    // The label takes the base element's colour, not the timer's, which is why the colour is set
    // again after the clock is drawn.
    mainloop::kSetTextColour(c, kGetDrawColour(c, self), PlainAlphaByte(Timer(self).base), 0);
    mainloop::kDrawWTextCentered(c, x + U(c, 0), y + U(c, 17), self + offsetof(HudElement, text), kHudWholeText);
  }
  platform::kQueueStateCommand(c);
  Timer(self).base.drawnX = float(x);
  Timer(self).base.drawnY = float(y);
}
GUEST_ROUTINE(0x501E4, HudElementE::Draw, Thiscall);

}  // namespace hud
