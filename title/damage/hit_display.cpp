// The hit display's record, its target panels and its large health bar.

#include "title/damage/hit_display.h"

#include <cmath>
#include <string>

#include "host/runtime/fpu.h"
#include "title/components/damage_event.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/core/model_drawing.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/damage/entries.h"
#include "title/core/missing_items.h"

namespace damage {
namespace {

using components::CallObjectSlot;
using guest::Cdecl;
using guest::Thiscall;

// Words of the HUD and of the character code that the display reads.
constexpr guest::Global<uint32_t, 0x453A68> kLargeBarHandle;  // ObjectHandle
constexpr uint32_t kLargeBarName = 0x453A18;                   // char[32]
constexpr guest::Global<uint32_t, 0x2C4AFC> kPanelFillTexture;
constexpr guest::Global<uint32_t, 0x2C4AF8> kPanelFrameTexture;
constexpr guest::Global<uint32_t, 0x2C4AF0> kBarFirstFill;   // the trailing fill: health just lost
constexpr guest::Global<uint32_t, 0x2C4AF4> kBarSecondFill;
constexpr guest::Global<uint32_t, 0x2C4AEC> kBarFrameTexture;
constexpr guest::Global<uint32_t, 0x2C4AAC> kHudPackDirectory;
constexpr guest::Global<uint16_t, 0x2C4B4C> kHudCountdown;
constexpr guest::Global<uint8_t, 0x2C4AA0> kFrontEndByte;
constexpr guest::Global<uint32_t, 0x2C300C> kPanelFont;
constexpr guest::Global<uint32_t, 0x2C3008> kBarFont;

constexpr guest::ImageConstant<float, 0x1B47FC> kUnsetMarker;
constexpr guest::ImageConstant<float, 0x1B3D70> kDisplayOne;
constexpr guest::ImageConstant<float, 0x1B5924> kFadeStep;      // of the last 15 steps
constexpr guest::ImageConstant<float, 0x1B4E60> kFullAlpha;
constexpr guest::ImageConstant<float, 0x1B957C> kSlideLength;
constexpr guest::ImageConstant<float, 0x1B4A00> kNameRaise;     // of the font height
constexpr guest::ImageConstant<float, 0x1B821C> kBarHeightPart;
constexpr guest::ImageConstant<float, 0x1B58B4> kBarFadeStep;
constexpr guest::ImageConstant<float, 0x1B4FF8> kSmallChangeA;
constexpr guest::ImageConstant<float, 0x1B4A68> kSmallChangeB;
constexpr guest::ImageConstant<float, 0x1B49F4> kSmallChangeC;
constexpr guest::ImageConstant<float, 0x1B478C> kLargeChangeA;
constexpr guest::ImageConstant<float, 0x1B58D8> kLargeChangeB;
constexpr guest::ImageConstant<float, 0x1B49C8> kLargeChangeC;

constexpr uint32_t kDefaultKeyedText = 0x1DFF44;  // what the keyed lookup answers for an absent key
constexpr uint32_t kPortraitTableKey = 0x1B4CD8;
constexpr uint32_t kPortraitColumnKey = 0x1B4CC8;
constexpr uint32_t kPortraitPackFormat = 0x1B9570;
constexpr uint32_t kPortraitPackSuffix = 0x1B9578;
constexpr uint32_t kPortraitItemName = 0x1B9050;
constexpr uint32_t kPortraitValueSlot = 7;  // of the text database: (three records, out) -> byte
constexpr uint32_t kPortraitPackNameSize = 64;
constexpr uint32_t kNameSize = 32;  // 31 characters and a zero
constexpr uint32_t kWideNameUnits = kNameSize - 1;
// These two are tested against the upper 32 bits of the 64-bit state mask, so bit 38 is 1 << (38 -
// 32) = 0x40 and bit 44 is 1 << 12 = 0x1000.
constexpr uint32_t kHiddenHigh = 0x40;     // bit 38
constexpr uint32_t kShownAnywayHigh = 0x1000;  // bit 44
constexpr uint32_t kBarHiddenLow = 0x7;
constexpr int32_t kLayer = 6;
constexpr int32_t kTextLimit = 100000;
constexpr int32_t kWholeName = 10000;
constexpr int16_t kFadeSteps = 14;  // the last 15 steps fade
constexpr int16_t kExpireSteps = 15;
constexpr int32_t kSlideStep = 3;
// Tested before the step is taken, so a slide that starts at 0 still steps from -54 and rests at
// -57.
constexpr int32_t kSlideFurthest = -54;
constexpr int32_t kBigChange = 100;
constexpr int32_t kFadeCounterTop = 30;
constexpr float kSnap = 2.0f;

HitDisplayState& Display(uint32_t self) { return memory::Ref<HitDisplayState>(self); }
uint32_t PanelHandle(int panel) { return kHitPanelHandles + 4 * uint32_t(panel); }
uint32_t PanelPortrait(int panel) { return memory::Load32(kHitPanelPortraits + 4 * uint32_t(panel)); }
bool SingleView() { return int32_t(state::SessionPlayerCount) == 1; }

struct TextureSize {
  int32_t w, h;
};
TextureSize SizeOf(uint32_t texture) { return {memory::Load16(texture), memory::Load16(texture + 2)}; }

double HealthFraction(X86Context& c, uint32_t object) {
  const uint32_t vitals = CallObjectSlot<uint32_t(uint32_t)>(c, object, components::kSlotVitals);
  const double current = CallObjectSlot<double(uint32_t)>(c, vitals, components::kVitalsCurrentSlot);
  const double maximum = CallObjectSlot<double(uint32_t)>(c, vitals, components::kVitalsMaximumSlot);
  return fpu::Round(c, current / maximum);
}

// The target's name for a panel: its keyed text narrowed, or (the lookup answering its default
// text) its own 8-bit name, cut to the field's 31 characters.
void FillName(X86Context& c, uint32_t field, uint32_t target) {
  const uint32_t name = memory::Ref<core::GameObject>(target).name;
  const uint32_t wide = platform::kLookupOrDefault(c, name);
  if (wide != 0 && wide != kDefaultKeyedText) {
    guest::StackFrame frame(c);
    const uint32_t cut = frame.Alloc(2 * kNameSize);
    platform::kWStrCopyBounded(c, cut, wide, int32_t(kWideNameUnits));
    platform::kWStrToNarrow(c, field, cut);
    return;
  }
  memory::WriteGuestCString(field, memory::ReadGuestCString(name, kNameSize - 1), kNameSize);
}

// The target's portrait from its pack, or the HUD pack's own; false when the text database
// has no portrait for the target.
bool LookUpPortrait(X86Context& c, uint32_t target, uint32_t& portrait) {
  guest::StackFrame frame(c);
  const uint32_t r1 = frame.Alloc(8), r2 = frame.Alloc(8), r3 = frame.Alloc(8), value = frame.Alloc(4);
  script::kKeyedLookupSingletonLookup(c, r3, kPortraitColumnKey);
  script::kKeyedLookupSingletonLookup(c, r2, memory::Ref<core::GameObject>(target).name);
  script::kKeyedLookupSingletonLookup(c, r1, kPortraitTableKey);
  const uint32_t db = core::kTextDatabaseInstance(c);
  const uint8_t found = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, core::VirtualSlot(db, kPortraitValueSlot), db, r1, r2, r3, value);
  if (!found) return false;
  const uint32_t pack = frame.Alloc(kPortraitPackNameSize);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, libs::kSnprintfAt, pack, kPortraitPackNameSize - 1, kPortraitPackFormat, memory::Load32(value),
      kPortraitPackSuffix);
  // The formatter is given one byte less than the buffer and the last byte is set to 0 here, so
  // the name is terminated even when it is cut at 63 characters.
  memory::Store8(pack + kPortraitPackNameSize - 1, 0);
  // A pack without its own portrait takes the HUD pack's.
  portrait = core::kFindPackItem(c, pack, kPortraitItemName, 1);
  if (portrait == 0) {
    const uint32_t entry = core::FindExpectedDirectoryEntry(c, "damage", "picture", kHudPackDirectory, kPortraitItemName, 1);
    portrait = entry ? memory::Load32(entry + 4) : 0;
  }
  // True even when both packs lack the item and portrait is 0: the panel then takes the target,
  // but DrawTargetPanels skips a panel whose portrait is 0.
  return true;
}

// Runs one step of a panel's life. Above 14 on the timer the slide moves by a fixed step; from 14
// down, alpha and slide are both computed from the timer, so they reach 0 together.
void UpdatePanel(X86Context& c, uint32_t self, int panel) {
  HitDisplayState& d = Display(self);
  const int16_t timer = int16_t(d.timers[panel] - 1);
  d.timers[panel] = timer;
  if (timer > kFadeSteps) {
    if (d.slides[panel] >= kSlideFurthest) d.slides[panel] -= kSlideStep;
  } else {
    // f grows as the timer falls, so k - f * k comes to k * timer * step: 14 steps' worth of alpha
    // at timer 14, none at 0. The slide, f * m - m, is -m * timer * step and ends at 0 too.
    const double f = fpu::Round(c, kDisplayOne() - fpu::Round(c, double(timer) * kFadeStep()));
    const double k = kFullAlpha(), m = kSlideLength();
    d.alphas[panel] = fpu::Truncate(fpu::Round(c, k - fpu::Round(c, f * k)));
    d.slides[panel] = fpu::Truncate(fpu::Round(c, fpu::Round(c, f * m) - m));
  }
  // An idle panel comes here on each update, since 0 - 1 is below 0; the timer is held at 0 and
  // the handle stays cleared. For a panel that has faded, this is the step after alpha reached 0.
  if (timer < 0) {
    Display(self).timers[panel] = 0;
    math::kObjectHandleSet(c, PanelHandle(panel), 0);
  }
}

// The clip rectangle begins at the sprite's own corner, so a right edge short of the texture's
// width shows only its left part; the fills rely on this to show health.
void DrawRect(X86Context& c, uint32_t texture, int32_t x, int32_t y, int32_t right, int32_t bottom, uint32_t colour) {
  kDrawClippedSpriteEntry(c, texture, x, y, kLayer, colour, x, y, right, bottom, 0, 0);
}

void DrawPanel(X86Context& c, uint32_t self, int panel, int32_t x, int32_t y0, double fraction) {
  const uint32_t colour = (uint32_t(Display(self).alphas[panel]) << 24) | 0x808080u;
  // A target without health, or an empty handle, which PanelFraction reports as 0.0, cuts the
  // timer to 15 so that the next update starts the fade. A timer already at 15 or below is left to
  // run on.
  if (fraction <= 0.0 && Display(self).timers[panel] >= 16) Display(self).timers[panel] = kExpireSteps;
  const uint32_t fill = kPanelFillTexture, frame = kPanelFrameTexture, portrait = PanelPortrait(panel);
  const TextureSize fs = SizeOf(fill);
  const uint32_t name = self + offsetof(HitDisplayState, names) + kNameSize * uint32_t(panel);
  script::kSetTextStyle(c, kPanelFont, kLayer, colour, -1);
  const int32_t width = mainloop::kMeasureText(c, kPanelFont, name, kTextLimit);
  const int32_t raise = fpu::Truncate(fpu::Round(c, double(mainloop::kGetFontLineHeight(c)) * kNameRaise()));
  script::kDrawNarrowText(c, x + 34 + (fs.w - width) / 2, y0 + 5 - raise, name, kTextLimit);
  platform::kQueueStateCommand(c);
  const TextureSize ps = SizeOf(portrait);
  DrawRect(c, portrait, x + 4, y0 + 3, x + 4 + ps.w, y0 + 3 + ps.h, colour);
  const int32_t shown = fpu::Truncate(fpu::Round(c, double(fs.w) * fraction));
  DrawRect(c, fill, x + 34, y0 + 5, x + 34 + shown, y0 + 5 + fs.h, colour);
  const TextureSize frs = SizeOf(frame);
  DrawRect(c, frame, x, y0, x + frs.w, y0 + frs.h, colour);
}

double PanelFraction(X86Context& c, int panel) {
  if (memory::Load32(PanelHandle(panel)) == 0) return 0.0;
  return HealthFraction(c, core::kObjectHandleGet(c, PanelHandle(panel)));
}

// An end moves toward the target end at its speed for the direction and snaps to it when close.
float MoveEnd(X86Context& c, float end, int32_t target, float down, float up) {
  double e = end;
  if (e > target) e = fpu::Round(c, e - down);
  else if (e < target) e = fpu::Round(c, e + up);
  // The test for closeness comes after the step, in the same call: an end at 100 with target 90
  // and speed 3 goes to 97, 94 and then 91, which is within 2 and becomes 90.
  if (std::fabs(fpu::Round(c, e - target)) < kSnap) e = target;
  return float(e);
}

}  // namespace

// Does not write the names or the three speeds: ShowTarget fills a name when it sets a panel's
// target, and DrawLargeBar computes the speeds when the target end changes, before either end has
// to move.
uint32_t HitDisplayState::Construct(uint32_t self) {
  HitDisplayState& d = Display(self);
  d.timers[0] = d.timers[1] = 0;
  d.shownEnd = d.trailingEnd = kUnsetMarker();
  d.targetEnd = -1;
  d.barAlpha = 0;
  d.alphas[0] = d.alphas[1] = kHitPanelAlpha;
  d.fadeCounter = 0;
  d.slides[0] = d.slides[1] = 0;
  d.filledOnce = 0;
  return self;
}
GUEST_ROUTINE(0x4B513, HitDisplayState::Construct, Thiscall);

// 0 when the record cannot be allocated; the word stays 0 and the next call tries again.
uint32_t GetHitDisplayState(X86Context& c) {
  if (HitDisplayRecord == 0) {
    const uint32_t block = core::kAllocWithTagA(c, sizeof(HitDisplayState));
    if (block) HitDisplayRecord = HitDisplayState::Construct(block);
  }
  return HitDisplayRecord;
}
GUEST_ROUTINE(0x4B54F, GetHitDisplayState, Cdecl);

void HitDisplayState::ShowTarget(X86Context& c, uint32_t self, uint32_t target, int32_t player) {
  if (target == 0) return;
  const uint32_t high = uint32_t(core::kGetStateMask(c, target) >> 32);
  if ((high & kHiddenHigh) && !(high & kShownAnywayHigh)) return;
  int panel = 0;
  if (player == 0 || SingleView()) panel = 0;
  else if (player == 1) panel = 1;
  else return;
  // A repeated target skips the lookups and keeps its portrait and name. The handle, portrait and
  // name change together, and only when the text database has an answer for the target.
  if (core::kObjectHandleGet(c, PanelHandle(panel)) != target) {
    uint32_t portrait = 0;
    if (LookUpPortrait(c, target, portrait)) {
      memory::Store32(kHitPanelPortraits + 4 * uint32_t(panel), portrait);
      math::kObjectHandleSet(c, PanelHandle(panel), target);
      FillName(c, self + offsetof(HitDisplayState, names) + kNameSize * uint32_t(panel), target);
    }
  }
  Display(self).alphas[panel] = kHitPanelAlpha;
  Display(self).timers[panel] = kHitPanelSteps;
}
GUEST_ROUTINE(0x4B575, HitDisplayState::ShowTarget, Thiscall);

void HitDisplayState::Update(X86Context& c, uint32_t self) {
  UpdatePanel(c, self, 0);
  UpdatePanel(c, self, 1);
}
GUEST_ROUTINE(0x4C091, HitDisplayState::Update, Thiscall);

// Leaves the handles and slides as they are: with the timers at 0, the next Update takes each to
// -1, clears its handle and computes its slide afresh. The unset marker makes the next large bar
// start empty again.
void HitDisplayState::Reset(uint32_t self) {
  HitDisplayState& d = Display(self);
  d.targetEnd = -1;
  d.shownEnd = d.trailingEnd = kUnsetMarker();
  d.fadeCounter = 0;
  d.filledOnce = 0;
  memory::Store32(kHitPanelPortraits, 0);
  d.alphas[0] = d.alphas[1] = 0;
  d.timers[0] = d.timers[1] = 0;
}
GUEST_ROUTINE(0x4C1B1, HitDisplayState::Reset, Thiscall);

void ResetHitDisplay(X86Context& c) {
  if (const uint32_t display = GetHitDisplayState(c)) HitDisplayState::Reset(display);
  kHudCountdown = 0;
}
GUEST_ROUTINE(0x4C1E7, ResetHitDisplay, Cdecl);

// Can only shorten: a timer above 15 drops to 15 and fades from the next update, while a fade
// under way is not restarted.
void HitDisplayState::ExpireFirst(uint32_t self) {
  if (Display(self).timers[0] > kExpireSteps) Display(self).timers[0] = kExpireSteps;
}
GUEST_ROUTINE(0x4C197, HitDisplayState::ExpireFirst, Thiscall);

void HitDisplayState::ExpireSecond(uint32_t self) {
  if (Display(self).timers[1] > kExpireSteps) Display(self).timers[1] = kExpireSteps;
}
GUEST_ROUTINE(0x4C1A3, HitDisplayState::ExpireSecond, Thiscall);

// Reads 0 while the large bar is up or there is a single view, although UpdatePanel goes on moving
// the stored slide.
int32_t HitDisplayState::GetFirstSlide(uint32_t self) {
  return (kLargeBarHandle != 0 || SingleView()) ? 0 : Display(self).slides[0];
}
GUEST_ROUTINE(0x4BC19, HitDisplayState::GetFirstSlide, Thiscall);

int32_t HitDisplayState::GetSecondSlide(uint32_t self) {
  return (kLargeBarHandle != 0 || SingleView()) ? 0 : Display(self).slides[1];
}
GUEST_ROUTINE(0x4BC32, HitDisplayState::GetSecondSlide, Thiscall);

void HitDisplayState::DrawTargetPanels(X86Context& c, uint32_t self) {
  // The panels and the large bar exclude each other through this handle: DrawLargeBar returns when
  // it is 0.
  if (kLargeBarHandle != 0) return;
  const int32_t y0 = script::kScaleToViewportYFromBottom(c) - 50;
  const double first = PanelFraction(c, 0);
  HitDisplayState& d = Display(self);
  if (SingleView() && d.alphas[1] > 0 && d.timers[1] > d.timers[0]) {
    // Panel 1's alpha and timer move to panel 0 and are zeroed, which keeps the second half below
    // from drawing panel 1 as well.
    d.alphas[0] = d.alphas[1];
    d.timers[0] = d.timers[1];
    d.alphas[1] = 0;
    d.timers[1] = 0;
  }
  if (Display(self).alphas[0] > 0 && PanelPortrait(0) != 0) {
    const int32_t frameWidth = SizeOf(kPanelFrameTexture).w;
    const int32_t x = SingleView() ? core::kGetDisplayWidth(c) / 2 - frameWidth / 2 : script::kScaleToViewportX(c) + 10;
    DrawPanel(c, self, 0, x, y0, first);
  }
  const double second = PanelFraction(c, 1);
  if (Display(self).alphas[1] > 0 && PanelPortrait(1) != 0) {
    const int32_t x = script::kScaleToViewportXFromRight(c) - SizeOf(kPanelFrameTexture).w;
    DrawPanel(c, self, 1, x, y0, second);
  }
}
GUEST_ROUTINE(0x4BC4B, HitDisplayState::DrawTargetPanels, Thiscall);

// Draws the bar and also moves it: the ends and the fade advance one step per call that passes the
// checks, so a hidden bar stands still and extra calls would speed it up.
void HitDisplayState::DrawLargeBar(X86Context& c, uint32_t self) {
  if (kLargeBarHandle == 0) return;
  const uint32_t object = core::kObjectHandleGet(c, kLargeBarHandle.kAddress);
  if (uint32_t(core::kGetStateMask(c, object)) & kBarHiddenLow) return;
  if (script::kGetMember52(c, core::CurrentViewObject) != 1) return;
  double fraction = HealthFraction(c, object);
  if (!Display(self).filledOnce) fraction = kDisplayOne();  // a full bar until it has filled once
  const int32_t y = script::kScaleToViewportYFromBottom(c) - 55;
  // Written only past the checks above, so it keeps its last value while the bar is hidden.
  LargeBarY = y;
  const TextureSize bs = SizeOf(kBarFirstFill);
  // With a display 640 wide and a fill 400 wide, m is 320 - 200 = 120 and start is 113; a fraction
  // of 0.25 then puts target at 113 + 100 = 213.
  const int32_t m = (core::kGetDisplayWidth(c) >> 1) - (bs.w >> 1);
  const int32_t start = m - 7;
  const int32_t target = start + fpu::Truncate(fpu::Round(c, double(bs.w) * fraction));
  const int32_t b = y - fpu::Truncate(fpu::Round(c, double(bs.h) * kBarHeightPart()));
  HitDisplayState& d = Display(self);
  // First draw after Construct or Reset: both ends begin at the empty left edge, and a targetEnd
  // of start makes the test below see a change as soon as the fill has any width.
  if (d.shownEnd == kUnsetMarker()) {
    d.shownEnd = d.trailingEnd = float(start);
    d.targetEnd = start;
  }
  // Speeds are fixed once per change of target, from the distance the shown end still has to go,
  // so the ends move evenly rather than slowing down. A gap of 60 with a divisor of 20 would give
  // 3 per call. A change of exactly 100 takes the large divisors.
  if (target != d.targetEnd) {
    const int32_t gap = target - fpu::Truncate(d.shownEnd);
    const int32_t change = gap < 0 ? -gap : gap;
    d.lastChange = change;
    const bool small = change < kBigChange;
    const double a = small ? kSmallChangeA() : kLargeChangeA();
    const double bb = small ? kSmallChangeB() : kLargeChangeB();
    const double cc = small ? kSmallChangeC() : kLargeChangeC();
    d.shrinkSpeed = float(fpu::Round(c, double(change) / a));
    d.growSpeed = float(fpu::Round(c, double(change) / bb));
    d.trailShrink = float(fpu::Round(c, double(change) / cc));
    d.targetEnd = target;
  }
  d.shownEnd = MoveEnd(c, d.shownEnd, d.targetEnd, d.shrinkSpeed, d.growSpeed);
  d.trailingEnd = MoveEnd(c, d.trailingEnd, d.targetEnd, d.trailShrink, d.shrinkSpeed);
  // The snap in MoveEnd lands exactly on the full end, so this test is met; from the next call on
  // the real fraction counts.
  if (!d.filledOnce && d.trailingEnd >= float(start + bs.w)) d.filledOnce = 1;
  const double k = kFullAlpha(), step = kBarFadeStep();
  // Fades in while health or the trailing fill remains, else fades out. Counter 0 gives alpha 0
  // and 29 gives 29 steps' worth; at 30 the alpha stays. Fading out uses the counter less 1, so
  // from 30 it begins at 29 steps again and reaches 0 when the counter goes from 1 to 0.
  if (d.trailingEnd > float(start) || fraction > 0.0) {
    if (d.fadeCounter < kFadeCounterTop) {
      d.barAlpha = fpu::Truncate(fpu::Round(c, fpu::Round(c, double(d.fadeCounter) * step) * k));
      d.fadeCounter += 1;
    }
  } else if (d.fadeCounter > 0) {
    const double left = fpu::Round(c, kDisplayOne() - fpu::Round(c, double(d.fadeCounter - 1) * step));
    d.barAlpha = fpu::Truncate(fpu::Round(c, k - fpu::Round(c, left * k)));
    d.fadeCounter -= 1;
  }
  // The name is looked up only while the buffer is empty, so another object's name can appear only
  // after the first byte has been set to 0.
  if (memory::Load8(kLargeBarName) == 0) FillName(c, kLargeBarName, object);
  const uint32_t alpha = uint32_t(Display(self).barAlpha) << 24;
  const TextureSize fs = SizeOf(kBarFrameTexture);
  script::kSetTextStyle(c, kBarFont, kLayer, alpha | 0x808080u, -1);
  mainloop::kDrawTextCentered(c, start + (fs.w >> 1), y + 27, kLargeBarName, kWholeName);
  platform::kQueueStateCommand(c);
  const int32_t trailing = fpu::Truncate(Display(self).trailingEnd);
  const int32_t shown = fpu::Truncate(Display(self).shownEnd);
  // Order matters: the second fill covers the first, leaving the stretch from shownEnd to a
  // trailingEnd further right visible, and the frame goes on last. Adding 0xFFFFFF equals an OR
  // here, as alpha has its low 24 bits clear.
  DrawRect(c, kBarFirstFill, start + 8, y + 9, trailing + 8, b + 9, alpha + 0xFFFFFFu);
  DrawRect(c, kBarSecondFill, start + 8, y + 9, shown + 8, b + 9, alpha + 0xFFFFFFu);
  DrawRect(c, kBarFrameTexture, start, y, m + fs.w, b, alpha | 0xD2D2D2u);
}
GUEST_ROUTINE(0x4B7F2, HitDisplayState::DrawLargeBar, Thiscall);

// Without a record (its allocation failed) there is nothing to draw.
void DrawStatusPanels(X86Context& c) {
  // Returning here also holds the large bar's movement, which happens while it is drawn.
  if (kFrontEndByte != 0 || platform::kIsSaveBusy(c) != 0) return;
  const uint32_t display = GetHitDisplayState(c);
  if (display == 0) return;
  HitDisplayState::DrawLargeBar(c, display);
  HitDisplayState::DrawTargetPanels(c, display);
}
GUEST_ROUTINE(0x4C573, DrawStatusPanels, Cdecl);

}  // namespace damage
