#pragma once
// The prompt (HUD element kind C): a framed box with a message, a title line and up to three
// options, each a button glyph and a short text with an action routine and a script entry. A
// modal prompt holds the game in the overlay state while it is shown; after 30 frames a permitted
// player's press of an option's button runs the option and closes the prompt.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/hud/hud_element.h"

namespace hud {

inline constexpr int32_t kPromptOptionCapacity = 3;
inline constexpr uint32_t kOptionTextUnits = 31;  // and a zero
inline constexpr uint32_t kOptionNameSize = 64;

struct PromptOption {
  int32_t button;                       // +0x00 one pad button bit
  uint8_t glyph[4];                     // +0x04 the glyph code and a zero
  uint16_t text[kOptionTextUnits + 1];  // +0x08
  int32_t glyphX;                       // +0x48 within the option row
  int32_t textX;                        // +0x4C
  uint32_t action;                      // +0x50 a routine of the title, 0 for none
  char name[kOptionNameSize];           // +0x54 the script entry the action may run
  uint8_t flag;                         // +0x94 0: the row keeps room for the glyph; 1: no glyph
  uint8_t pad95[3];
};
static_assert(sizeof(PromptOption) == 152 && offsetof(PromptOption, text) == 8 &&
              offsetof(PromptOption, action) == 0x50 && offsetof(PromptOption, name) == 0x54 &&
              offsetof(PromptOption, flag) == 0x94);

struct HudElementC {
  HudElement base;
  char titleKey[kTextKeySize];            // +0x648
  uint8_t titleKeyEnd;                    // +0x748
  uint8_t pad749;
  uint16_t title[kDisplayTextUnits + 1];  // +0x74A
  HudFrameSet frames;                     // +0xB4C
  uint32_t framesWord;                    // +0xBA8
  PromptOption options[kPromptOptionCapacity];  // +0xBAC
  int32_t frameCount;                     // +0xD74 updates since shown
  uint32_t secondColour;                  // +0xD78 the title's
  HudFrameSet secondFrames;               // +0xD7C (its last word is the selection mode)
  int32_t selectionMode;                  // +0xDD8 -1 any player, else the port that may choose
  int32_t optionCount;                    // +0xDDC
  uint8_t modal;                          // +0xDE0
  uint8_t padDE1[3];

  static uint32_t Construct(X86Context& c, uint32_t self);  // HudElementC::HudElementC
  static void Destroy(X86Context& c, uint32_t self);        // HudElementC::~HudElementC
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static bool SetSelectionMode(uint32_t self, int32_t mode);
  static void SetTitleKey(X86Context& c, uint32_t self, uint32_t key);
  static int32_t AddOption(X86Context& c, uint32_t self, int32_t button, uint32_t key, uint32_t action, uint32_t name);
  static bool RemoveOption(uint32_t self, int32_t index);
  static bool SetOptionAction(uint32_t self, uint32_t action, int32_t index);
  static uint32_t GetOptionAction(uint32_t self, int32_t index);
  static uint32_t GetOptionName(uint32_t self, int32_t index);
  static bool SetOptionFlag(uint32_t self, uint8_t flag, int32_t index);
  static uint8_t GetOptionFlag(uint32_t self, int32_t index);
  static bool SetOptionButton(X86Context& c, uint32_t self, int32_t button, int32_t index);
  static void SetOptionTextKey(X86Context& c, uint32_t self, uint32_t key, int32_t index);
  static bool SetStyle(X86Context& c, uint32_t self, int32_t style);
  static void SetSecondColour(uint32_t self, int32_t c0, int32_t c1, int32_t c2);
  static uint32_t GetSecondDrawColour(X86Context& c, uint32_t self);
  static void LoadFrameTextures(X86Context& c, uint32_t self);
  static uint32_t GetTypeName(uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self);
};
static_assert(sizeof(HudElementC) == 3556 && offsetof(HudElementC, title) == 0x74A &&
              offsetof(HudElementC, frames) == 0xB4C && offsetof(HudElementC, options) == 0xBAC &&
              offsetof(HudElementC, frameCount) == 0xD74 && offsetof(HudElementC, secondFrames) == 0xD7C &&
              offsetof(HudElementC, selectionMode) == 0xDD8 && offsetof(HudElementC, modal) == 0xDE0);

inline constexpr uint32_t kPromptVtable = 0x1B963C;

}  // namespace hud
