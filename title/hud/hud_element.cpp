// The HUD element base: construction, setters, display time, colours, the fade step, activation,
// focus request, and the pad test of the button-driven kinds.

#include "title/hud/hud_element.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/hud/hud_services.h"
#include "title/script/hud_commands.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/components/entries.h"

namespace hud {
namespace {

using guest::Entry;

constexpr Entry<0x4EDFB, Thiscall, int32_t(uint32_t list, uint32_t name)> kElementAssignStackIndices;
constexpr Entry<0x4EEC8, Thiscall, void(uint32_t list)> kElementUpdateFocus;

constexpr guest::ImageConstant<float, 0x1B47FC> kElementUnset;         // the unset position
constexpr guest::ImageConstant<float, 0x1B4FD4> kElementDisplayTime;   // the display time a new element gets
constexpr guest::ImageConstant<float, 0x1B9604> kElementAlphaGone;     // at or below: the element has faded out
constexpr guest::ImageConstant<float, 0x1B479C> kElementStepSeconds;
constexpr guest::ImageConstant<float, 0x1B4948> kElementStepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B4E60> kElementFullAlpha;
// The alpha at which an element is fully faded in. Construct copies it into the element, so fades
// there run against the element's own copy.
constexpr guest::Global<int32_t, 0x1DE8CC> kElementFadeTarget;  // image word
constexpr guest::Global<uint8_t, 0x1DE8D8> kPadStampsUnset;      // image byte, 1 until the stamps are cleared

constexpr int32_t kElementFadeFrames = 50;
// In PackColour's layout this is alpha 0xFF with c0 = 0x43, c1 = 0x5B and c2 = 0x66.
constexpr uint32_t kElementColour = 0xFF665B43;
constexpr uint16_t kWideMarkFirst = 0x21;   // '!'
constexpr uint16_t kWideMarkSecond = 0x22;  // '"'
constexpr uint32_t kPadBlockBit = 0x400;
constexpr int32_t kHeroBlockedState = 12;
constexpr uint32_t kHeroStateWord = 0x750;
constexpr uint32_t kHeroPlayerWord = 0x368;

// The text array has one unit beyond kDisplayTextUnits; a zero there ends even a text that fills
// all the others.
void ClearClosingUnit(uint32_t self) { memory::Store16(self + offsetof(HudElement, text) + 2 * kDisplayTextUnits, 0); }

}  // namespace

uint32_t ElementSlot(uint32_t element, uint32_t slot) { return core::VirtualSlot(element, slot); }

// The element pack's name stands in the set's first word.
void LoadFrameSet(X86Context& c, uint32_t set, uint32_t nameTable) {
  HudFrameSet& f = memory::Ref<HudFrameSet>(set);
  f.packName = kHudElementPackName;
  for (uint32_t i = 0; i < 9; ++i) {
    const uint32_t name = memory::Load32(nameTable + 4 * i);
    memory::Ref<HudFrameSet>(set).names[i] = name;
    const uint32_t texture = HudTextureData(c, kHudElementPack, name);
    memory::Ref<HudFrameSet>(set).textures[i] = texture;
  }
}

// Takes alpha as it is, without relating it to the fade target: 127.9 gives 127.
int32_t PlainAlphaByte(const HudElement& e) { return fpu::Truncate(e.alpha); }

// A fade target of 0 would divide by zero: such an element draws transparent.
int32_t ScaledAlphaByte(X86Context& c, const HudElement& e) {
  if (e.fadeTarget == 0) return 0;
  // The result is rounded after each operation, so the order of division and multiplication
  // matters. An alpha of 32 with a target of 128 gives a share of 0.25 of the full alpha.
  const double share = fpu::Round(c, double(e.alpha) / double(e.fadeTarget));
  return fpu::Truncate(fpu::Round(c, share * kElementFullAlpha()));
}

// The three colour parts are not masked, so they must lie within 0 to 255: a c0 of 256 would set
// the lowest bit of c1's byte, and a negative part would fill the bytes above it.
uint32_t PackColour(int32_t alphaByte, int32_t c0, int32_t c1, int32_t c2) {
  return uint32_t(alphaByte) << 24 | uint32_t(c2) << 16 | uint32_t(c1) << 8 | uint32_t(c0);
}

// Replaces the top byte and keeps the rest: 0xFF665B43 with 0x80 becomes 0x80665B43. Bits of
// alphaByte above the eighth are lost, so 256 would give 0.
uint32_t WithAlpha(uint32_t colour, int32_t alphaByte) { return (colour & 0xFFFFFF) | uint32_t(alphaByte) << 24; }

uint32_t NeutralColour(const HudElement& e) { return uint32_t(PlainAlphaByte(e)) << 24 | 0x808080; }

// Leaves the element shown but at alpha 0, so the first calls of UpdateFade bring it in.
uint32_t HudElement::Construct(X86Context& c, uint32_t self) {
  HudElement& e = Element(self);
  e.vtable = kHudElementVtable;
  e.x = kElementUnset();
  e.y = kElementUnset();
  e.textKey[0] = 0;
  // The first unit empties the text and the closing one bounds it; the setters renew the closing
  // one after each copy.
  e.textKeyEnd = 0;
  e.text[0] = 0;
  e.text[kDisplayTextUnits] = 0;
  e.fadeTarget = kElementFadeTarget;
  e.alpha = 0.0f;
  e.shown = 1;
  e.displayTime = kElementDisplayTime();
  e.colour = kElementColour;
  e.stackIndex = 0;
  e.scriptEntry[0] = 0;
  e.scriptEntryEnd = 0;
  e.focusRequest = 0;
  e.activated = 0;
  e.drawnX = kElementUnset();
  e.drawnY = kElementUnset();
  // Must come after fadeTarget is set, since the step is worked out from it.
  SetFadeFrames(c, self, kElementFadeFrames);
  return self;
}
GUEST_ROUTINE(0x4DDB7, HudElement::Construct, Thiscall);

void HudElement::SetPosition(uint32_t self, int32_t x, int32_t y) {
  Element(self).x = float(x);
  Element(self).y = float(y);
}
GUEST_ROUTINE(0x4CE8F, HudElement::SetPosition, Thiscall);

// An absent key gives the table's default text; a lookup of nothing empties the text.
void HudElement::SetTextKey(X86Context& c, uint32_t self, uint32_t key) {
  // A key that fills the whole field is copied without a closing zero, so the next line writes
  // one.
  crt::kStrncpy(c, self + offsetof(HudElement, textKey), key, kTextKeySize);
  Element(self).textKeyEnd = 0;
  // Looks up the key as given, not the stored copy, which may be cut short. The text found goes
  // through the element's table, so a kind with its own text setter gets it.
  const uint32_t text = platform::kLookupOrDefault(c, key);
  if (text != 0)
    CallElementSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetText, text);
  else
    Element(self).text[0] = 0;
}
GUEST_ROUTINE(0x4CEA8, HudElement::SetTextKey, Thiscall);

// A text marked with '!' and '"' drops the mark and its own last unit.
void HudElement::SetWideText(X86Context& c, uint32_t self, uint32_t text) {
  const uint32_t to = self + offsetof(HudElement, text);
  // A null text leaves the present text in place.
  if (text != 0) {
    if (memory::Load16(text) == kWideMarkFirst && memory::Load16(text + 2) == kWideMarkSecond) {
      // The 3 stands for the two mark units and the last unit. Marks followed by A, B and one more
      // unit have length 5, so n = 2 and AB is copied from 4 bytes in, past the marks.
      const int32_t n = int32_t(platform::kWStrLength(c, text)) - 3;
      // Reached by the two marks alone (2 - 3 = -1) or with a single unit after them (0), where no
      // text is left.
      if (n <= 0)
        Element(self).text[0] = 0;
      else
        platform::kWStrCopyBounded(c, to, text + 4, n);
    } else {
      platform::kWStrCopyBounded(c, to, text, int32_t(kDisplayTextUnits));
    }
  }
  ClearClosingUnit(self);
}
GUEST_ROUTINE(0x4CEE8, HudElement::SetWideText, Thiscall);
GUEST_ROUTINE(0x4D81D, HudElement::SetWideText, Thiscall);  // a second entry that continues here

// Returns the length really used: 0 becomes 1, which avoids dividing by zero and makes the fade a
// single step. A target of 100 over 50 frames gives a step of 2.
int32_t HudElement::SetFadeFrames(X86Context& c, uint32_t self, int32_t frames) {
  HudElement& e = Element(self);
  if (frames == 0) frames = 1;
  e.fadeLength = frames;
  e.fadeStep = float(fpu::Round(c, double(e.fadeTarget) / double(frames)));
  return frames;
}
GUEST_ROUTINE(0x4CF41, HudElement::SetFadeFrames, Thiscall);

void HudElement::SetAlpha(uint32_t self, float alpha) {
  HudElement& e = Element(self);
  e.alpha = alpha;
  // Written as a negated comparison, so an alpha that is not a number also ends the display time.
  // The test does not ask for the direction of the fade, so a low alpha set while fading in has
  // the same effect.
  if (!(alpha > kElementAlphaGone())) e.displayTime = 0.0f;
}
GUEST_ROUTINE(0x4CF6B, HudElement::SetAlpha, Thiscall);

void HudElement::SetParamFloat(uint32_t self, float seconds) { Element(self).displayTime = seconds; }
GUEST_ROUTINE(0x4CF94, HudElement::SetParamFloat, Thiscall);

void HudElement::SetEnabled(uint32_t self, uint8_t shown) { Element(self).shown = shown; }
GUEST_ROUTINE(0x4CFA5, HudElement::SetEnabled, Thiscall);

// The fade out starts when the time left is no longer than the fade, so it ends with the time.
void HudElement::UpdateLifetime(X86Context& c, uint32_t self) {
  HudElement& e = Element(self);
  // A time of zero or less is not counted, and the shown flag then stays as it is.
  if (!(e.displayTime > 0.0f)) return;
  e.displayTime = float(fpu::Round(c, double(e.displayTime) - kElementStepSeconds()));
  // With a fade of 50 frames and 60 steps per second, the fade out would begin at about 0.83
  // seconds left. The test is for exactly 1, so another nonzero value is not turned off here,
  // though UpdateFade treats it as shown.
  if (e.shown == 1 && double(e.fadeLength) >= fpu::Round(c, double(e.displayTime) * kElementStepsPerSecond()))
    e.shown = 0;
  if (e.displayTime < 0.0f) e.displayTime = 0.0f;
}
GUEST_ROUTINE(0x4CFB2, HudElement::UpdateLifetime, Thiscall);

void HudElement::SetScriptEntry(X86Context& c, uint32_t self, uint32_t name) {
  // As with the text key, a name that fills the field gets its closing zero from the next line.
  crt::kStrncpy(c, self + offsetof(HudElement, scriptEntry), name, kScriptEntrySize);
  Element(self).scriptEntryEnd = 0;
}
GUEST_ROUTINE(0x4D006, HudElement::SetScriptEntry, Thiscall);

// Returns an address inside the element, so it is valid no longer than the element. With no entry
// set it points to an empty string and is not null.
uint32_t HudElement::GetScriptEntry(uint32_t self) { return self + offsetof(HudElement, scriptEntry); }
GUEST_ROUTINE(0x4D02C, HudElement::GetScriptEntry, Thiscall);

int32_t HudElement::GetStyle(uint32_t self) { return Element(self).style; }
GUEST_ROUTINE(0x4CDD5, HudElement::GetStyle, Thiscall);

bool HudElement::SetStyle(uint32_t self, int32_t style) {
  Element(self).style = style;
  return true;
}
GUEST_ROUTINE(0x4D8D9, HudElement::SetStyle, Thiscall);

void HudElement::SetIdWord(uint32_t self, int32_t id) { Element(self).id = id; }
GUEST_ROUTINE(0x4CE4E, HudElement::SetIdWord, Thiscall);

bool HudElement::WantsFocus(uint32_t self) { return Element(self).focusRequest != 0; }
GUEST_ROUTINE(0x4CE5B, HudElement::WantsFocus, Thiscall);

void HudElement::SetColourRGB(X86Context& c, uint32_t self, int32_t c0, int32_t c1, int32_t c2) {
  (void)c;
  // The alpha byte stored here is that of the moment; GetDrawColour puts a fresh one in its place
  // when drawing.
  Element(self).colour = PackColour(PlainAlphaByte(Element(self)), c0, c1, c2);
}
GUEST_ROUTINE(0x4CE62, HudElement::SetColourRGB, Thiscall);

uint32_t HudElement::GetDrawColour(X86Context& c, uint32_t self) {
  return WithAlpha(Element(self).colour, ScaledAlphaByte(c, Element(self)));
}
GUEST_ROUTINE(0x4DC7C, HudElement::GetDrawColour, Thiscall);

// When the element appears or disappears, its type's stack is numbered again.
void HudElement::UpdateFade(X86Context& c, uint32_t self) {
  HudElement& e = Element(self);
  // Kept because SetAlpha overwrites the field, and the test at the end compares the two.
  const float before = e.alpha;
  // Passed through float because alpha is one: a target that float cannot hold exactly would
  // otherwise never compare equal to it.
  const double target = double(float(e.fadeTarget));
  const int32_t length = e.fadeLength;
  if (e.shown != 0) {
    if (double(before) != target) {
      // A target of 100 over 50 frames goes 0, 2, 4 and so on up to 100. A length of 0 jumps
      // straight to the target.
      SetAlpha(self, float(length == 0 ? target : fpu::Round(c, before + fpu::Round(c, target / length))));
      // Rounding, or a step that does not divide evenly, can carry alpha past the target, so it is
      // brought back to it exactly and the next call finds nothing to do.
      if (target < e.alpha) SetAlpha(self, float(target));
    }
  } else if (before != 0.0f) {
    SetAlpha(self, float(length == 0 ? 0.0 : fpu::Round(c, before - fpu::Round(c, target / length))));
    // Alpha must end at exactly 0, since the comparison below takes exactly 0 as gone.
    if (e.alpha <= 0.0f) SetAlpha(self, 0.0f);
  }
  // From 0 to 2 or from 2 to 0 numbers the stack again; from 2 to 4 does not.
  if ((before == 0.0f) != (e.alpha == 0.0f))
    kElementAssignStackIndices(c, script::HudListPointer, CallElementSlot<uint32_t(uint32_t)>(c, self, kSlotTypeName));
}
GUEST_ROUTINE(0x4F30A, HudElement::UpdateFade, Thiscall);

// The entry runs once, when the element first becomes activated; 0 re-arms it.
void HudElement::SetActivated(X86Context& c, uint32_t self, uint8_t activated) {
  // Compared with the stored value, so repeating the same nonzero value does not run the entry
  // again.
  if (activated != 0 && activated != Element(self).activated) {
    const auto entry = [&] { return CallElementSlot<uint32_t(uint32_t)>(c, self, kSlotScriptEntry); };
    // The entry is asked for through the element's table each time, so a kind can supply its own.
    // Both a null address and an empty name mean there is nothing to run.
    if (entry() != 0 && memory::Load8(entry()) != 0) RunSharedScriptEntry(c, entry());
  }
  // Stored last, so the element still holds its former value when the entry starts.
  Element(self).activated = activated;
}
GUEST_ROUTINE(0x4F41C, HudElement::SetActivated, Thiscall);

void HudElement::SetFocusRequest(X86Context& c, uint32_t self, uint8_t request) {
  // Stored before the list updates its focus, so that the new request is already in place.
  Element(self).focusRequest = request;
  kElementUpdateFocus(c, script::HudListPointer);
}
GUEST_ROUTINE(0x4F2F2, HudElement::SetFocusRequest, Thiscall);

uint32_t HudElement::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Element(self).vtable = kHudElementVtable;
  // Bit 0 of flags asks for the memory to be freed. The value returned is then just the old
  // address and must not be read through.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x4ECE0, HudElement::DeletingDestructor, Thiscall);

// The style picks the port: specialStyle means port 1, any other port 0. The hero's player must be
// using that port's record. Either player style is then enough; for other styles the opposite slot
// must be driven by the AI, so port 1 asks about slot 0.
bool IsElementForHero(X86Context& c, uint32_t element, int32_t mask, uint32_t hero, int32_t specialStyle,
                      int32_t firstPlayerStyle, int32_t secondPlayerStyle) {
  if (mask < 0) return false;
  const int32_t style = ElementStyle(c, element);
  const int32_t port = style == specialStyle ? 1 : 0;
  // The two records are compared by address, so this asks whether they are the same controller,
  // not whether they are in the same state.
  if (components::kGetPlayerPad(c, int32_t(memory::Load32(hero + kHeroPlayerWord))) != camera::kGetPadState(c, port)) return false;
  if (style == firstPlayerStyle || style == secondPlayerStyle) return true;
  return platform::kIsPlayerSlotAiDriven(c, port == 0 ? 1 : 0) != 0;
}

// A pad in its blocking state answers no whatever the mask, and its player's stamp is renewed.
bool IsPlayerButtonPressed(X86Context& c, int32_t player, uint32_t mask, uint8_t anyState) {
  // The stamps are cleared on the first call, before a blocked pad can write one. There are two of
  // them, one 32-bit word per player, for players 0 and 1.
  if (kPadStampsUnset != 0) {
    memory::Store32(kPadBlockStamps, 0);
    memory::Store32(kPadBlockStamps + 4, 0);
    kPadStampsUnset = 0;
  }
  const uint32_t pad = components::kGetPlayerPad(c, player);
  // The blocking bit counts in any of the three button words, whereas the mask at the end is
  // tested against the word at 0x10 alone.
  if ((memory::Load16(pad + 0x0C) | memory::Load16(pad + 0x14) | memory::Load16(pad + 0x10)) & kPadBlockBit) {
    memory::Store32(kPadBlockStamps + 4 * uint32_t(player), uint32_t(state::GameTick.Get()));
    return false;
  }
  // A nonzero anyState skips the hero altogether, so the player's slot needs no valid hero in that
  // case. Player slots are 184 bytes apart, which puts player 1's hero word at 184 + 0x6C.
  if (anyState == 0) {
    const uint32_t hero = memory::Load32(state::kPlayerSlots + 184 * uint32_t(player) + 0x6C);
    if (int32_t(memory::Load32(hero + kHeroStateWord)) == kHeroBlockedState) return false;
  }
  // One matching bit is enough. The pad word has 16 bits, so mask bits above those never match.
  return (memory::Load16(pad + 0x10) & mask) != 0;
}
GUEST_ROUTINE(0x4CDDC, IsPlayerButtonPressed, Cdecl);

}  // namespace hud
