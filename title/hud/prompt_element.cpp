// The prompt: its options and setters, the frame textures, its update and its drawing.

#include "title/hud/prompt_element.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hud/hud_list.h"
#include "title/hud/hud_services.h"
#include "title/platform/save_device.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"
#include "title/hud/entries.h"

namespace hud {
namespace {

using guest::Entry;

constexpr Entry<0x4F26E, Thiscall, uint32_t(uint32_t list, uint32_t name, int32_t style)> kPromptFindByNameAndStyle;

constexpr guest::ImageConstant<float, 0x1B3D48> kPromptZero;
constexpr guest::ImageConstant<float, 0x1B4FD4> kPromptShownTime;
constexpr guest::ImageConstant<float, 0x1B47FC> kPromptNoTimeLimit;
constexpr guest::ImageConstant<float, 0x1B49C8> kPromptStyle2FadeTarget;
constexpr guest::ImageConstant<float, 0x1B959C> kPromptCloseDelay;
constexpr guest::ImageConstant<float, 0x1B4E10> kPromptGlyphAlphaScale;
constexpr guest::Global<uint32_t, 0x1DEFD4> kPromptConfirmButton;
constexpr guest::Global<uint8_t, 0x2C4408> kPromptConfirmGlyph;
constexpr guest::Global<int32_t, 0x1DE27C> kPromptOverlayLock;
constexpr guest::Global<uint8_t, 0x3D5A88> kPromptOverlayByte;
constexpr guest::Global<uint32_t, 0x2C44F4> kPromptCountdownWord;
constexpr guest::Global<uint8_t, 0x2C450C> kPromptByte;
constexpr guest::Global<int32_t, 0x2C4B3C> kPromptSaveIndicatorY;
constexpr guest::Global<float, 0x1DD4D0> kPromptFrameScale;

constexpr uint32_t kPromptFallbackTitle = 0x1B9690;
constexpr uint32_t kPromptConfirmKey = 0x1B9694;
constexpr uint32_t kFirstFrameNames = 0x1DE93C;
constexpr uint32_t kSecondFrameNames = 0x1DE918;
constexpr uint32_t kKeyedTextIntoSlot = 3;    // (key, destination, capacity, 0)
constexpr int32_t kPromptWaitFrames = 30;
constexpr int32_t kStyleSaveClose = 1;
constexpr int32_t kStyleCentred = 2;
constexpr int32_t kStyleAboveBox = 7;
constexpr int32_t kFitPasses = 200;
constexpr int32_t kHighestTop = 120;
constexpr int32_t kTallMessage = 30;

HudElementC& Prompt(uint32_t self) { return memory::Ref<HudElementC>(self); }
// Tests the live count, not the capacity of three: with two options, index 2 is refused although
// its slot exists in memory.
bool InRange(uint32_t self, int32_t i) { return i >= 0 && i < Prompt(self).optionCount; }
uint32_t OptionAt(uint32_t self, int32_t i) {
  return self + offsetof(HudElementC, options) + uint32_t(sizeof(PromptOption)) * uint32_t(i);
}
PromptOption& Option(uint32_t self, int32_t i) { return memory::Ref<PromptOption>(OptionAt(self, i)); }

// The option's text from the keyed table, cut to the option's 31 units; no key, no text.
void SetOptionText(X86Context& c, uint32_t self, int32_t i, uint32_t key) {
  const uint32_t to = OptionAt(self, i) + offsetof(PromptOption, text);
  if (key != 0)
    platform::kWStrCopyBounded(c, to, KeyedText(c, key, int32_t(kOptionTextUnits)), int32_t(kOptionTextUnits));
  else
    memory::Store16(to, 0);
}

// Ends the hold that Update sets up for a modal prompt. Update sets two of these globals, the
// session mode and the overlay byte; the countdown word and the other byte are cleared here as
// well, which Destroy does not do.
void ReleaseOverlay() {
  kPromptCountdownWord = 0;
  state::SessionMode = 0;
  kPromptOverlayByte = 0;
  kPromptByte = 0;
}

}  // namespace

// The style word is given a value before the base is built: the display time below depends on it.
uint32_t HudElementC::Construct(X86Context& c, uint32_t self) {
  Prompt(self).base.style = 0;
  kHudElementConstruct(c, self);
  HudElementC& p = Prompt(self);
  const int32_t style = p.base.style;
  p.base.vtable = kPromptVtable;
  p.frameCount = 0;
  // One option exists from the start: slot 0, which SetStyle fills in for styles 0 and 1. The
  // first AddOption on a new prompt therefore returns 1, and only two more options fit.
  p.optionCount = 1;
  p.modal = 1;
  p.titleKey[0] = 0;
  p.title[0] = 0;
  p.base.displayTime = style == kStyleCentred ? kPromptShownTime() : kPromptNoTimeLimit();
  p.selectionMode = -1;
  p.options[0].action = 0;
  kSetColourRGB(c, self, 67, 91, 102);
  SetSecondColour(self, 95, 84, 38);
  return self;
}
GUEST_ROUTINE(0x4E17F, HudElementC::Construct, Thiscall);

void HudElementC::Destroy(X86Context& c, uint32_t self) {
  (void)c;
  if (Prompt(self).modal != 0) {
    state::SessionMode = 0;
    kPromptOverlayByte = 0;
  }
  Prompt(self).base.vtable = kHudElementVtable;
}
GUEST_ROUTINE(0x4D328, HudElementC::Destroy, Thiscall);

uint32_t HudElementC::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x4E1FF, HudElementC::DeletingDestructor, Thiscall);

// A refused mode leaves the old one in place. Modes 0 and 1 name a port, which Update compares
// with the player's port and not with the player index.
bool HudElementC::SetSelectionMode(uint32_t self, int32_t mode) {
  if (mode < -1 || mode > 1) return false;
  Prompt(self).selectionMode = mode;
  return true;
}
GUEST_ROUTINE(0x4D349, HudElementC::SetSelectionMode, Thiscall);

// A key the table lacks shows the fixed fallback title.
void HudElementC::SetTitleKey(X86Context& c, uint32_t self, uint32_t key) {
  const uint32_t title = self + offsetof(HudElementC, title);
  if (key == 0 || memory::Load8(key) == 0) {
    Prompt(self).titleKey[0] = 0;
    Prompt(self).title[0] = 0;
    return;
  }
  // strncpy writes no zero when the key has kTextKeySize or more characters. The byte right behind
  // the array, titleKeyEnd, then closes the string: a key of 300 characters is stored as its first
  // 256. The lookup below still uses the caller's full key.
  crt::kStrncpy(c, self + offsetof(HudElementC, titleKey), key, kTextKeySize);
  Prompt(self).titleKeyEnd = 0;
  const uint32_t text = KeyedText(c, key, kHudWholeText);
  if (text == 0)
    platform::kNarrowToWide(c, title, kPromptFallbackTitle);
  else
    mainloop::kWStrCopy(c, title, text);
}
GUEST_ROUTINE(0x4D36A, HudElementC::SetTitleKey, Thiscall);

// Appends at the end of the row and returns the new index, or -1 with nothing changed when all
// three slots are taken. A key, action or name of 0 is allowed and leaves that part empty.
int32_t HudElementC::AddOption(X86Context& c, uint32_t self, int32_t button, uint32_t key, uint32_t action,
                               uint32_t name) {
  const int32_t n = Prompt(self).optionCount;
  if (n == kPromptOptionCapacity) return -1;
  Prompt(self).optionCount = n + 1;
  Option(self, n).button = button;
  Option(self, n).glyph[0] = uint8_t(session::kButtonGlyphCode(c, uint32_t(button)));
  Option(self, n).glyph[1] = 0;
  SetOptionText(c, self, n, key);
  Option(self, n).action = action;
  Option(self, n).flag = 0;
  if (name != 0) {
    // Copies at most 63 characters and closes the last byte by hand, because strncpy adds no zero
    // to a longer name.
    crt::kStrncpy(c, OptionAt(self, n) + offsetof(PromptOption, name), name, kOptionNameSize - 1);
    Option(self, n).name[kOptionNameSize - 1] = 0;
  } else {
    Option(self, n).name[0] = 0;
  }
  return n;
}
GUEST_ROUTINE(0x4D3DB, HudElementC::AddOption, Thiscall);

// Closes the gap by moving each later option down one whole record, in rising order so that none
// is overwritten before it has been copied. Removing index 1 of three puts option 2 in slot 1 and
// leaves a count of 2. An index a caller holds for a later option is then one too high.
bool HudElementC::RemoveOption(uint32_t self, int32_t index) {
  if (!InRange(self, index)) return false;
  const int32_t count = Prompt(self).optionCount;
  for (int32_t i = index + 1; i < count; ++i)
    memory::MoveInGuest(OptionAt(self, i - 1), OptionAt(self, i), sizeof(PromptOption));
  Prompt(self).optionCount = count - 1;
  return true;
}
GUEST_ROUTINE(0x4D493, HudElementC::RemoveOption, Thiscall);

bool HudElementC::SetOptionAction(uint32_t self, uint32_t action, int32_t index) {
  if (!InRange(self, index)) return false;
  Option(self, index).action = action;
  return true;
}
GUEST_ROUTINE(0x4D4EE, HudElementC::SetOptionAction, Thiscall);

uint32_t HudElementC::GetOptionAction(uint32_t self, int32_t index) {
  return InRange(self, index) ? Option(self, index).action : 0;
}
GUEST_ROUTINE(0x4D518, HudElementC::GetOptionAction, Thiscall);

uint32_t HudElementC::GetOptionName(uint32_t self, int32_t index) {
  if (!InRange(self, index) || Option(self, index).name[0] == 0) return 0;
  return OptionAt(self, index) + offsetof(PromptOption, name);
}
GUEST_ROUTINE(0x4D53C, HudElementC::GetOptionName, Thiscall);

bool HudElementC::SetOptionFlag(uint32_t self, uint8_t flag, int32_t index) {
  if (!InRange(self, index)) return false;
  Option(self, index).flag = flag;
  return true;
}
GUEST_ROUTINE(0x4D568, HudElementC::SetOptionFlag, Thiscall);

uint8_t HudElementC::GetOptionFlag(uint32_t self, int32_t index) {
  return InRange(self, index) ? Option(self, index).flag : 0;
}
GUEST_ROUTINE(0x4D592, HudElementC::GetOptionFlag, Thiscall);

bool HudElementC::SetOptionButton(X86Context& c, uint32_t self, int32_t button, int32_t index) {
  if (!InRange(self, index)) return false;
  Option(self, index).button = button;
  Option(self, index).glyph[0] = button > 0 ? uint8_t(session::kButtonGlyphCode(c, uint32_t(button))) : 0;
  Option(self, index).glyph[1] = 0;
  return true;
}
GUEST_ROUTINE(0x4D5B6, HudElementC::SetOptionButton, Thiscall);

// The callers pass 0, 1 or 2; the index is not checked.
void HudElementC::SetOptionTextKey(X86Context& c, uint32_t self, uint32_t key, int32_t index) {
  SetOptionText(c, self, index, key);
}
GUEST_ROUTINE(0x4D5FE, HudElementC::SetOptionTextKey, Thiscall);

// Applies the defaults of a style, or returns false with nothing changed. It clears the actions of
// all three slots, so a caller that wants an action must set it after the style. Styles 0 and 1
// keep the display time they find.
bool HudElementC::SetStyle(X86Context& c, uint32_t self, int32_t style) {
  // The cast turns a negative style into a large unsigned number, so one comparison refuses both
  // -1 and 5.
  if (uint32_t(style) > 4) return false;
  HudElementC& p = Prompt(self);
  p.base.style = style;
  for (PromptOption& o : p.options) o.action = 0;
  if (style == kStyleCentred) {
    // The step is the constant spread over the fade length: 40 over a length of 8 gives 5. This
    // style is the only one that does not hold the game.
    p.base.fadeTarget = 80;
    p.base.fadeStep = float(fpu::Round(c, double(kPromptStyle2FadeTarget()) / p.base.fadeLength));
    p.modal = 0;
    p.base.displayTime = kPromptShownTime();
  } else {
    p.modal = 1;
  }
  if (style == 3 || style == 4) {
    p.base.displayTime = kPromptNoTimeLimit();
    if (style == 4) CallElementSlot<void(uint32_t, uint32_t)>(c, self, kSlotActivate, 1u);
  }
  if (style == 0 || style == 1) {
    Prompt(self).options[0].button = int32_t(kPromptConfirmButton.Get());
    Prompt(self).options[0].glyph[0] = kPromptConfirmGlyph;
    Prompt(self).options[0].glyph[1] = 0;
    const uint32_t table = script::kKeyedLookupSingletonInstance(c);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, core::VirtualSlot(table, kKeyedTextIntoSlot), table, kPromptConfirmKey,
        OptionAt(self, 0) + offsetof(PromptOption, text), kOptionTextUnits + 1, 0u);
  }
  return true;
}
GUEST_ROUTINE(0x4D645, HudElementC::SetStyle, Thiscall);

// Packs c0 into the lowest byte, then c1 and c2, below the plain alpha: 95, 84, 38 with alpha 0
// gives 0x0026545F. GetSecondDrawColour later swaps the top byte for the scaled alpha of the
// moment, so the alpha stored here is not the one drawn.
void HudElementC::SetSecondColour(uint32_t self, int32_t c0, int32_t c1, int32_t c2) {
  Prompt(self).secondColour = PackColour(PlainAlphaByte(Prompt(self).base), c0, c1, c2);
}
GUEST_ROUTINE(0x4D726, HudElementC::SetSecondColour, Thiscall);

uint32_t HudElementC::GetSecondDrawColour(X86Context& c, uint32_t self) {
  return WithAlpha(Prompt(self).secondColour, ScaledAlphaByte(c, Prompt(self).base));
}
GUEST_ROUTINE(0x4DD2D, HudElementC::GetSecondDrawColour, Thiscall);

void HudElementC::LoadFrameTextures(X86Context& c, uint32_t self) {
  LoadFrameSet(c, self + offsetof(HudElementC, frames), kFirstFrameNames);
  LoadFrameSet(c, self + offsetof(HudElementC, secondFrames), kSecondFrameNames);
  Prompt(self).frames.loaded = -1;
  Prompt(self).secondFrames.loaded = -1;
}
GUEST_ROUTINE(0x4D753, HudElementC::LoadFrameTextures, Thiscall);

uint32_t HudElementC::GetTypeName(uint32_t) { return kPromptTypeName; }
GUEST_ROUTINE(0x4DD27, HudElementC::GetTypeName, Thiscall);

// Two players pressing in one frame both choose: the player loop is not ended by a choice.
void HudElementC::Update(X86Context& c, uint32_t self) {
  kUpdateLifetime(c, self);
  // Style 1 gives way to the list's close flag. It returns before the hold and the count, so such
  // an update neither takes the overlay nor brings the prompt nearer to accepting a press.
  if (CallElementSlot<int32_t(uint32_t)>(c, self, kSlotStyle) == kStyleSaveClose &&
      memory::Ref<HudList>(HudListPointer).closeFlag == 1) {
    Prompt(self).base.displayTime = 0.0f;
    return;
  }
  // Sets the hold anew on each update while these conditions last. A time of -1, the value for no
  // limit, is not zero and so counts as shown. Once an option has been chosen, the activated test
  // keeps this from undoing ReleaseOverlay.
  if (Prompt(self).base.displayTime != 0.0f && Prompt(self).base.activated == 0 && Prompt(self).modal != 0 &&
      kPromptOverlayLock == 0) {
    state::SessionMode = 1;
    kPromptOverlayByte = 1;
  }
  // The test uses the count from before the increment: updates 1 to 30 see 0 to 29 and stop here,
  // and update 31 sees 30 and is the first to read buttons.
  const int32_t before = Prompt(self).frameCount++;
  if (before < kPromptWaitFrames || Prompt(self).base.activated != 0) return;
  for (int32_t p = 0; p < state::PlayerCount; ++p) {
    const int32_t mode = Prompt(self).selectionMode;
    if (mode != -1 && uint32_t(mode) != kHudGetPlayerPort(c, p)) continue;
    for (int32_t k = 0; k < Prompt(self).optionCount; ++k) {
      // Options are tried in index order and the break below ends the search, so a player pressing
      // two option buttons gets the one with the lower index.
      if (!kHudIsPlayerButtonPressed(c, p, uint32_t(Option(self, k).button), 1)) continue;
      if (const uint32_t action = GetOptionAction(self, k))
        guest::CallAt<Cdecl, uint32_t(uint32_t, uint32_t)>(c, action, self, OptionAt(self, k));
      if (const uint32_t name = GetOptionName(self, k)) RunSharedScriptEntry(c, name);
      // The close delay replaces the remaining time, so the prompt stays up for a moment after the
      // choice. Activation makes later updates return before the option search.
      Prompt(self).base.displayTime = kPromptCloseDelay();
      kSetActivated(c, self, 1);
      if (Prompt(self).modal != 0) ReleaseOverlay();
      break;
    }
  }
}
GUEST_ROUTINE(0x4FA78, HudElementC::Update, Thiscall);

// The box widens and rises until its message fits above the bottom limit: the safe area, the
// save indicator while it shows, or a bottom message box.
void HudElementC::Draw(X86Context& c, uint32_t self) {
  const uint32_t f1 = kHudPanelFont, f2 = kHudTextFont;
  int32_t bw = script::kScreenXFromUnitArg(c, 350);
  if (Prompt(self).base.displayTime == kPromptZero()) return;
  CallElementSlot<void(uint32_t)>(c, self, kSlotPrepareDraw);
  CallElementSlot<void(uint32_t)>(c, self, kSlotKind20);
  HudElementC& p = Prompt(self);
  const bool centred = p.base.style == kStyleCentred;
  int32_t x, y;
  // Both coordinates must be zero or more for the prompt's own point to count; one negative value
  // is enough for the default place. x is the centre of the box, not its left edge.
  if (p.base.x >= 0.0f && p.base.y >= 0.0f) {
    x = fpu::Truncate(p.base.x);
    y = fpu::Truncate(p.base.y);
  } else {
    x = script::kScreenXFromUnitArg(c, 320);
    y = centred ? U(c, 110) : camera::kScreenYFromUnitArg(c, 150);
  }
  int32_t mt = y + U(c, 30) + U(c, 14);
  if (centred) mt += U(c, 8);
  int32_t left = x - bw / 2;
  const int32_t mw = script::kScaleToViewportXFromRight(c) - script::kScaleToViewportX(c) - 10;

  // Lays the options out in one row from 0 and stores the offsets for the drawing loops below.
  // Take a glyph 12 wide, texts 40 wide and flags 0 and 1: the first text starts at 4 + 12 = 16
  // and ends at 56, the second starts at 56 + 25 = 81, and the row is 121 wide.
  int32_t rw = 0;
  for (int32_t k = 0; k < p.optionCount; ++k) {
    if (k > 0) rw += U(c, 25);
    Option(self, k).glyphX = rw;
    if (Option(self, k).flag == 0)
      rw += U(c, 4) + mainloop::kMeasureText(c, f1, OptionAt(self, k) + offsetof(PromptOption, glyph), 1);
    if (Option(self, k).text[0] != 0) {
      Option(self, k).textX = rw;
      const uint32_t text = OptionAt(self, k) + offsetof(PromptOption, text);
      rw += mainloop::kMeasureWText(c, f2, text, int32_t(platform::kWStrLength(c, text)));
    }
  }
  // Half of the gain goes to the left so that the box stays centred: a row of 841 in a box of 700
  // gives a width of 881 and moves the left edge by 90.
  if (bw < rw) {
    const int32_t wider = std::min(rw + 40, mw);
    left -= (wider - bw) / 2;
    bw = wider;
  }

  const uint32_t message = self + offsetof(HudElement, text);
  script::kSetTextStyle(c, f2, kHudPromptLayer, kGetDrawColour(c, self), -1);
  int32_t mh = mainloop::kDrawWTextAligned(c, left + script::kScreenXFromUnitArg(c, 8) + bw / 2, mt + camera::kScreenYFromUnitArg(c, 0), message, bw - 4,
                                    9999, -1, 21);
  int32_t bottom = script::kScaleToViewportYFromBottom(c);
  if (platform::SaveNoticeCountdown != 0 || platform::kSaveDeviceRequest(c, kHudSaveActivityRequest, 0, 0) != 0)
    bottom = kPromptSaveIndicatorY - 10;
  if (const uint32_t box = kPromptFindByNameAndStyle(c, HudListPointer, kMessageBoxTypeName, kStyleAboveBox)) {
    const float boxTop = Element(box).drawnY;
    if (boxTop < float(bottom)) bottom = fpu::Truncate(boxTop);
  }
  // Odd passes widen the box and even ones raise it; at full width all passes raise it, and a top
  // of 120 or less waits for full width. Each pass lays the message out again, since a wider box
  // may make it shorter. A message 200 high at 494 under a limit of 684 needs three widenings and
  // three rises: 479 + 200 = 679 fits.
  for (int32_t pass = 1; pass <= kFitPasses; ++pass) {
    if (mh + camera::kScreenYFromUnitArg(c, 0) + mt < bottom) break;
    if ((pass & 1) && bw < mw) {
      left -= 10;
      bw += 20;
      const int32_t safeLeft = script::kScaleToViewportX(c);
      // Past the safe edge the overshoot is given back on both sides, which keeps the centre: 1160
      // wide at 60, with the edge at 64, becomes 1152 at 64. That can be slightly above mw, and
      // then the widening ends.
      if (left < safeLeft) {
        bw -= 2 * (safeLeft - left);
        left = safeLeft;
      }
    } else if (mt > kHighestTop || bw >= mw) {
      mt -= 5;
      // The title is placed from y, so y has to move with the message top.
      y -= 5;
    }
    mh = mainloop::kDrawWText(c, left + script::kScreenXFromUnitArg(c, 8), mt + camera::kScreenYFromUnitArg(c, 0), message, bw - 4, 9999, -1, 21);
  }
  if (mt < 0) {
    mt = 0;
    y = 0;
  }
  const int32_t height = 2 * core::kGetDisplayHeight(c);
  // The final layout, whose height places the option row and the panel. A message up to 30 high is
  // centred, a taller one starts at the left edge.
  if (mh > kTallMessage)
    mh = mainloop::kDrawWText(c, left + script::kScreenXFromUnitArg(c, 8), mt + camera::kScreenYFromUnitArg(c, 0), message, bw - 4, -1, height, 21);
  else
    mh = mainloop::kDrawWTextAligned(c, left + script::kScreenXFromUnitArg(c, 8) + bw / 2, mt + camera::kScreenYFromUnitArg(c, 0), message, bw - 4, -1,
                              height, 21);
  platform::kQueueStateCommand(c);

  script::kSetTextStyle(c, f1, kHudPromptLayer, GetSecondDrawColour(c, self), -1);
  mainloop::kDrawWTextCentered(c, x, y + U(c, 2) + U(c, 14), self + offsetof(HudElementC, title), kHudWholeText);
  platform::kQueueStateCommand(c);

  const int32_t row = x - rw / 2;
  const int32_t oy = mh + U(c, 8) + mt;
  bool first = true;
  for (int32_t k = 0; k < p.optionCount; ++k) {
    if (Option(self, k).flag == 1) continue;
    if (first) {
      // A fade target of 0 would divide by zero, so it gives alpha 0. Otherwise 64.5 of 100 at a
      // scale of 128 is 82.56, cut to 82 or 0x52.
      const int32_t alpha =
          p.base.fadeTarget == 0
              ? 0
              : fpu::Truncate(fpu::Round(c, fpu::Round(c, double(p.base.alpha) / p.base.fadeTarget) *
                                                kPromptGlyphAlphaScale()));
      script::kSetTextStyle(c, f1, kHudPromptLayer, uint32_t(alpha) << 24 | 0x7F7F7F, -1);
      first = false;
    }
    script::kDrawNarrowText(c, row + Option(self, k).glyphX, oy, OptionAt(self, k) + offsetof(PromptOption, glyph), 1);
  }
  if (!first) platform::kQueueStateCommand(c);
  // The first option's text decides for the row: when it is empty no option text is queued, though
  // the widths measured above keep their room.
  if (p.options[0].text[0] != 0) {
    first = true;
    for (int32_t k = 0; k < p.optionCount; ++k) {
      if (Option(self, k).text[0] == 0) continue;
      if (first) {
        script::kSetTextStyle(c, f2, kHudPromptLayer, kGetDrawColour(c, self), -1);
        first = false;
      }
      platform::kQueueTextAt3DA52(c, row + Option(self, k).textX, oy, OptionAt(self, k) + offsetof(PromptOption, text),
                          kHudWholeText);
    }
    if (!first) platform::kQueueStateCommand(c);
  }

  mt = mt - U(c, 14) - U(c, 30);
  if (centred) mt -= U(c, 8);
  p.base.drawnX = float(left - 4);
  p.base.drawnY = float(mt - 6);
  const uint32_t colour = mainloop::kScaleColourRGB(c, NeutralColour(p.base), kPromptFrameScale);
  // The size is known only now, after the widening, the rises and the final message height: a
  // message 20 high in a box of 700 gets a panel of 716 by 90.
  kDrawFramedPanel(c, left - 4, mt - 6, bw + script::kScreenXFromUnitArg(c, 8), mh + U(c, 70), kHudPromptLayer, colour, 0, 0, 0,
                    self + offsetof(HudElementC, frames));
}
GUEST_ROUTINE(0x4F4A3, HudElementC::Draw, Thiscall);

}  // namespace hud
