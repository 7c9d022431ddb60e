// The hero's prompt line: the player's HUD text element, created on first use, that shows the
// prompt of the object in reach (a leading button glyph becomes the element's button) or hides.

#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hud/hud_element.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kPromptUseButtonWords = 0x2C43E0;  // equipped-power entry 3, a word per player
constexpr uint32_t kPromptOtherButton = 4;
constexpr uint32_t kPromptKeyTable = 0x2C4B78;
constexpr uint32_t kPromptTextKey = 0x1BCF3C;
constexpr int32_t kPromptFadeFrames = 30;
constexpr uint32_t kPromptElementKey = 916;
constexpr uint32_t kPromptElementOwnKey = 1328;
constexpr guest::ImageConstant<float, 0x1B47FC> kPromptShownParam;
constexpr guest::ImageConstant<float, 0x1B4944> kPromptHiddenParam;
// The longest prompt converted; the prompt buffers hold far fewer units.
constexpr uint32_t kPromptMaxUnits = 1024;

// Units before the terminator, at most kPromptMaxUnits.
uint32_t PromptUnits(uint32_t text) {
  uint32_t n = 0;
  while (n < kPromptMaxUnits && memory::Load16(text + 2 * n) != 0) ++n;
  return n;
}

}  // namespace

void HeroCharacter::SetPromptText(X86Context& c, uint32_t self, uint32_t text) {
  const int32_t player = Hero(self).player;
  guest::StackFrame frame(c);
  uint32_t narrow = 0;
  bool linked = false;
  uint32_t button = 0;
  if (text != 0) {
    const uint32_t bound = memory::Load32(kPromptUseButtonWords + 4 * uint32_t(player));
    const int32_t first = int32_t(memory::Load16(text));
    if (bound != 0 && first == session::kButtonGlyphCode(c, bound)) {
      linked = true, button = bound, text += 2;
    } else if (first == session::kButtonGlyphCode(c, kPromptOtherButton)) {
      linked = true, button = kPromptOtherButton, text += 2;
    }
    // The narrow copy gets room for the whole text; an overlong text is cut at the bound.
    const uint32_t units = PromptUnits(text);
    narrow = frame.Alloc(units + 1);
    if (units < kPromptMaxUnits) {
      platform::kWStrToNarrow(c, narrow, text);
    } else {
      for (uint32_t k = 0; k < units; ++k) memory::Store8(narrow + k, uint8_t(memory::Load16(text + 2 * k)));
    }
  }

  const uint32_t table = memory::Load32(kPromptKeyTable);
  uint32_t element = script::kFindByKey(c, table, int32_t(memory::Load32(self + kPromptElementKey)));
  if (element == 0) {
    element = script::kCreateHudElementA(c, kPromptTextKey, player == 1 ? 1 : 0);
    components::kSetFadeFrames(c, element, kPromptFadeFrames);
    script::kSetParamFloat(c, element, kPromptShownParam());
    memory::Store32(self + kPromptElementKey, memory::Load32(element + kPromptElementOwnKey));
  }
  if (text != 0) {
    if (linked) script::kSetLinkWord(c, element, int32_t(button));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(element, hud::kSlotSetText), element,
                                                     narrow);
    script::kSetParamFloat(c, element, kPromptShownParam());
    script::kSetEnabled(c, element, 1);
  } else {
    script::kSetParamFloat(c, element, kPromptHiddenParam());
    script::kSetEnabled(c, element, 0);
  }
}
GUEST_ROUTINE(kSetPromptTextAt, HeroCharacter::SetPromptText, guest::Thiscall);

}  // namespace hero
