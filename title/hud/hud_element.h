#pragma once
// The base of the script-driven HUD elements: its record, which every kind extends from +0x648,
// its constructor and setters, the fade and display-time model, the colour words, the shared
// fade step, activation and focus request, and the pad test of the button-driven kinds.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace hud {

inline constexpr uint32_t kTextKeySize = 256;
inline constexpr uint32_t kDisplayTextUnits = 512;  // and a closing zero unit
inline constexpr uint32_t kScriptEntrySize = 256;

struct HudElement {
  uint32_t vtable;                         // +0x000
  uint32_t unused004;
  float x, y;                              // +0x008 a negative value selects the kind's own place
  char textKey[kTextKeySize];              // +0x010
  uint8_t textKeyEnd;                      // +0x110 always 0
  uint8_t pad111;
  uint16_t text[kDisplayTextUnits + 1];    // +0x112 UTF-16; unit +0x512 always 0
  int32_t fadeLength;                      // +0x514 update steps, never 0
  int32_t fadeTarget;                      // +0x518 the alpha when fully shown
  float alpha;                             // +0x51C
  uint8_t shown;                           // +0x520 1 fades in and stays, 0 fades out
  uint8_t pad521[3];
  float fadeStep;                          // +0x524 target / length
  float displayTime;                       // +0x528 counts down while positive
  uint32_t colour;                         // +0x52C
  int32_t id;                              // +0x530 the list's key
  int32_t stackIndex;                      // +0x534
  int32_t style;                           // +0x538
  char scriptEntry[kScriptEntrySize];      // +0x53C
  uint8_t scriptEntryEnd;                  // +0x63C always 0
  uint8_t focusRequest;                    // +0x63D
  uint8_t activated;                       // +0x63E
  uint8_t pad63F;
  float drawnX, drawnY;                    // +0x640 where it was last drawn

  static uint32_t Construct(X86Context& c, uint32_t self);  // HudElement::HudElement
  static void SetPosition(uint32_t self, int32_t x, int32_t y);
  static void SetTextKey(X86Context& c, uint32_t self, uint32_t key);
  static void SetWideText(X86Context& c, uint32_t self, uint32_t text);
  static int32_t SetFadeFrames(X86Context& c, uint32_t self, int32_t frames);
  static void SetAlpha(uint32_t self, float alpha);
  static void SetParamFloat(uint32_t self, float seconds);
  static void SetEnabled(uint32_t self, uint8_t shown);
  static void UpdateLifetime(X86Context& c, uint32_t self);
  static void SetScriptEntry(X86Context& c, uint32_t self, uint32_t name);
  static uint32_t GetScriptEntry(uint32_t self);
  static int32_t GetStyle(uint32_t self);
  static bool SetStyle(uint32_t self, int32_t style);
  static void SetIdWord(uint32_t self, int32_t id);
  static bool WantsFocus(uint32_t self);
  static void SetColourRGB(X86Context& c, uint32_t self, int32_t c0, int32_t c1, int32_t c2);
  static uint32_t GetDrawColour(X86Context& c, uint32_t self);
  static void UpdateFade(X86Context& c, uint32_t self);
  static void SetActivated(X86Context& c, uint32_t self, uint8_t activated);
  static void SetFocusRequest(X86Context& c, uint32_t self, uint8_t request);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
};
static_assert(sizeof(HudElement) == 0x648);
static_assert(offsetof(HudElement, textKey) == 0x10 && offsetof(HudElement, text) == 0x112 &&
              offsetof(HudElement, fadeLength) == 0x514 && offsetof(HudElement, shown) == 0x520 &&
              offsetof(HudElement, displayTime) == 0x528 && offsetof(HudElement, style) == 0x538 &&
              offsetof(HudElement, scriptEntry) == 0x53C && offsetof(HudElement, focusRequest) == 0x63D &&
              offsetof(HudElement, drawnX) == 0x640);

inline HudElement& Element(uint32_t self) { return memory::Ref<HudElement>(self); }

// The nine frame textures of a framed box, as the kinds load them (the record is 96 bytes; the
// word after these 0x5C is the owning kind's).
struct HudFrameSet {
  uint32_t packName;       // +0x00 the element pack's name
  uint32_t names[9];       // +0x04
  uint32_t textures[9];    // +0x28
  uint8_t unused4C[12];
  int32_t loaded;          // +0x58 -1 after loading
};
static_assert(sizeof(HudFrameSet) == 0x5C && offsetof(HudFrameSet, textures) == 0x28);
inline constexpr uint32_t kHudFrameSetSize = 96;
// Fills a frame set from a table of nine texture names of the image, each looked up in the
// element pack.
void LoadFrameSet(X86Context& c, uint32_t set, uint32_t nameTable);

// Virtual slots of every kind (slot n at table + 4n).
enum HudSlot : uint32_t {
  kSlotDelete = 0,
  kSlotTypeName = 1,
  kSlotReplacesOwnType = 2,
  kSlotKeepsStyle = 3,
  kSlotRemovalTest = 4,
  kSlotStyle = 5,
  kSlotSetStyle = 6,
  kSlotSetId = 7,
  kSlotSetText = 8,
  kSlotUpdate = 9,
  kSlotDraw = 10,
  kSlotPrepareDraw = 11,
  kSlotScriptEntry = 13,
  kSlotActivate = 14,
  kSlotWantsFocus = 15,
  kSlotFocusMoved = 16,
  kSlotFocusGained = 17,
  kSlotConfigure = 18,
  kSlotIconName = 19,
  kSlotKind20 = 20,
  kSlotKind21 = 21,
};
uint32_t ElementSlot(uint32_t element, uint32_t slot);
// Calls slot `slot` of the element's table (thiscall).
template <class Sig, class... A>
auto CallElementSlot(X86Context& c, uint32_t element, uint32_t slot, A... args) {
  return guest::CallAt<guest::Thiscall, Sig>(c, ElementSlot(element, slot), element, args...);
}

// The element's style as its table answers it (slot 5).
inline int32_t ElementStyle(X86Context& c, uint32_t element) {
  return CallElementSlot<int32_t(uint32_t)>(c, element, kSlotStyle);
}

// The tables and type names of the kinds (image).
inline constexpr uint32_t kHudElementVtable = 0x1B95BC;
inline constexpr uint32_t kMessageBoxTypeName = 0x1B95AC;    // kind A
inline constexpr uint32_t kButtonHintTypeName = 0x1B95A0;    // kind B
inline constexpr uint32_t kPromptTypeName = 0x1B4770;        // kind C
inline constexpr uint32_t kObjectiveTypeName = 0x1B4764;     // kind D
inline constexpr uint32_t kTimerTypeName = 0x1B477C;         // kind E

// The colour families: (alpha byte << 24) | c2 << 16 | c1 << 8 | c0, the alpha byte plain (the
// integer part of the alpha) or scaled by the fade target.
int32_t PlainAlphaByte(const HudElement& e);
int32_t ScaledAlphaByte(X86Context& c, const HudElement& e);
uint32_t PackColour(int32_t alphaByte, int32_t c0, int32_t c1, int32_t c2);
uint32_t WithAlpha(uint32_t colour, int32_t alphaByte);
// The neutral tint at the element's plain alpha.
uint32_t NeutralColour(const HudElement& e);

// Whether a hero's controller may answer a button-driven element: not without a button, only
// the pad of port 1 for the kind's special style (else port 0), and for the two styles that
// name a player always; for the others only while the other player's slot is free.
bool IsElementForHero(X86Context& c, uint32_t element, int32_t mask, uint32_t hero, int32_t specialStyle,
                      int32_t firstPlayerStyle, int32_t secondPlayerStyle);

// The pad test of the button-driven kinds.
bool IsPlayerButtonPressed(X86Context& c, int32_t player, uint32_t mask, uint8_t anyState);
GUEST_DATA(kPadBlockStamps, 0x2C4B7C, 8);

}  // namespace hud
