// The interaction prompt. The nearest usable object (state bit 0x8000000) within reach gives
// its prompt text and kind; the text, led by the glyph of its button, goes to the player's
// prompt buffer and, in display mode, to the prompt line; in activation mode the object's
// button uses it. A separate HUD element shows while the lift or grab state has a candidate.

#include "title/hero/hero_interact_prompt.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/game_object.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kSetPromptTextAt, Thiscall, void(uint32_t self, uint32_t text)> kInteractSetPromptText;

constexpr uint32_t kInteractPositionSlot = 1;
constexpr uint32_t kUsablePromptSlot = 31;
constexpr uint32_t kUsableUseSlot = 32;
// Tested against a 64-bit state mask, so the constant must stay 64 bits wide.
constexpr uint64_t kUsableBit = 0x8000000;
constexpr guest::ImageConstant<float, 0x1B83D4> kInteractReach;
constexpr guest::ImageConstant<float, 0x1B4948> kInteractHeight;
constexpr guest::ImageConstant<float, 0x1B498C> kInteractNearest;  // squared
constexpr int32_t kInteractMaxObjects = 256;
constexpr uint32_t kInteractLiftState = 1616;
constexpr uint32_t kInteractGrabState = 1672;
constexpr uint32_t kInteractKeyTable = 0x2C4B78;
constexpr uint32_t kCandidateElementName = 0x1BD068;
constexpr int32_t kCandidateElementFade = 15;
constexpr guest::ImageConstant<float, 0x1B47FC> kCandidateShownParam;
constexpr uint32_t kHudElementKey = 1328;
constexpr uint32_t kInteractUseButtons = 0x2C43E0;  // equipped-power entry 3, a word per player
constexpr uint32_t kOtherGlyphButton = 4;
// Each player owns 256 units of two bytes, so player 1's buffer starts 512 bytes after player 0's.
constexpr uint32_t kPromptTextBuffers = 0x44AB28;
constexpr uint32_t kPromptTextUnits = 256;
constexpr uint32_t kPromptFontWord = 0x2C3008;
constexpr int32_t kPromptMaxWidth = 550;
constexpr int32_t kPromptMeasureLimit = 1000000;
// Any negative value would pass for hidden in the shownTick >= 0 test. It must also not be one
// less than a real tick, or the next prompt would be taken for one already on the line; -1 would
// fail that at tick 0.
constexpr int32_t kPromptHiddenTick = -10;
constexpr uint32_t kUsingPlayer = 0x44A7FC;
constexpr uint8_t kPadPressedOtherBit = 4;  // in byte +16
constexpr uint8_t kPadHeldBlockBit = 4;     // in byte +13
// A glyph and its text fit the player's buffer with room for "..." and a terminator.
constexpr uint32_t kPromptMaxTextUnits = kPromptTextUnits - 1 - 1 - 3;

// Laid over the hero's own memory from +908, so the order and size of the fields are fixed.
struct InteractPromptWords {
  uint32_t candidateElement;  // +908, shown while a lift or grab candidate is in reach
  int32_t candidateKey;       // +912
  uint32_t prompt916;         // +916, the prompt line's key
  int32_t shownTick;          // +920, the tick the prompt was last shown, -10 once hidden
};
constexpr uint32_t kInteractPromptWords = 908;

struct InteractPad {
  uint8_t pad0[13];
  uint8_t heldByte13;   // +13
  uint8_t pad14[2];
  uint32_t pressed;     // +16
};

uint32_t InteractCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}

// Counts the units before the terminator but reads no more than bound of them; a text with no
// terminator in that range gives bound itself.
uint32_t UnitsOf(uint32_t text, uint32_t bound) {
  uint32_t n = 0;
  while (n < bound && memory::Load16(text + 2 * n) != 0) ++n;
  return n;
}

// Acts only on a change: candidateElement is nonzero while the element is recorded as shown, and a
// repeated call with the same wish returns early.
void UpdateCandidateElement(X86Context& c, InteractPromptWords& w, int32_t player, bool show) {
  const uint32_t table = memory::Load32(kInteractKeyTable);
  if (!show) {
    if (w.candidateElement == 0) return;
    // Looks the element up again by key instead of using the stored address, so one that no longer
    // exists is simply forgotten. The key is kept, which lets a later show enable the same element
    // again.
    const uint32_t e = script::kFindByKey(c, table, w.candidateKey);
    if (e != 0) {
      script::kSetParamFloat(c, e, 0.0f);
      script::kSetEnabled(c, e, 0);
    }
    w.candidateElement = 0;
    return;
  }
  if (w.candidateElement != 0) return;
  const uint32_t e = script::kFindByKey(c, table, w.candidateKey);
  if (e != 0) {
    script::kSetEnabled(c, e, 1);
    w.candidateElement = e;
    return;
  }
  const uint32_t created = script::kCreateHudElementB(c, kCandidateElementName, player == 1 ? 6 : 5);
  components::kSetFadeFrames(c, created, kCandidateElementFade);
  script::kSetParamFloat(c, created, kCandidateShownParam());
  script::kSetButtonMask(c, created, int32_t(memory::Load32(kInteractUseButtons + 4 * uint32_t(player))));
  // Creation records only the key. candidateElement stays 0 until the next call with show set
  // looks the element up by that key.
  w.candidateKey = int32_t(memory::Load32(created + kHudElementKey));
}

void LogLongPrompt() {
  static bool logged = false;
  if (!logged) log::Print(log::kInfo, "hero prompt: an object's prompt text was longer than its buffer and was cut");
  logged = true;
}

// The player's prompt: the text, or a button glyph and the text, cut to the width of the line.
void BuildPromptText(X86Context& c, int32_t player, int32_t kind, uint32_t text) {
  const uint32_t buffer = kPromptTextBuffers + 2 * kPromptTextUnits * uint32_t(player);
  if (kind == 0) {
    mainloop::kWStrCopy(c, buffer, text);
  } else {
    const uint32_t button = kind == 1 ? memory::Load32(kInteractUseButtons + 4 * uint32_t(player)) : kOtherGlyphButton;
    memory::Store16(buffer, uint16_t(session::kButtonGlyphCode(c, button)));
    // The glyph needs its own terminator, because the append looks for the end of the string
    // already in the buffer.
    memory::Store16(buffer + 2, 0);
    mainloop::kWStrAppend(c, buffer, text);
  }
  const uint32_t font = memory::Load32(kPromptFontWord);
  if (mainloop::kMeasureWText(c, font, buffer, kPromptMeasureLimit) <= kPromptMaxWidth) return;
  uint32_t units = UnitsOf(buffer, kPromptTextUnits);
  // The full text was just measured as too wide, so a unit is removed before measuring again. The
  // loop ends when the rest fits or nothing is left.
  do {
    memory::Store16(buffer + 2 * --units, 0);
  } while (units > 0 && mainloop::kMeasureWText(c, font, buffer, kPromptMeasureLimit) > kPromptMaxWidth);
  // At most 252 units stay, glyph included. The dots then take units 252 to 254 and the terminator
  // 255, the last one in the buffer.
  if (units > kPromptMaxTextUnits + 1) units = kPromptMaxTextUnits + 1;
  for (uint32_t k = 0; k < 3; ++k) memory::Store16(buffer + 2 * (units + k), '.');
  memory::Store16(buffer + 2 * (units + 3), 0);
}

}  // namespace

void HeroCharacterUpdateInteractPrompt(X86Context& c, uint32_t self, uint32_t pad, int32_t mode) {
  const int32_t player = Hero(self).player;
  const PlayerSlot& slot = PlayerSlotOf(player);
  // Written as a negated comparison so that a health that is not a number also ends the update.
  if (!(slot.health > 0.0f) || slot.hero == 0) return;
  InteractPromptWords& w = memory::Ref<InteractPromptWords>(self + kInteractPromptWords);
  guest::StackFrame frame(c);

  // The nearest usable object in the box around the hero.
  const Vec3f p = memory::Ref<Vec3f>(InteractCall(c, self, kInteractPositionSlot));
  const double a = kInteractReach(), b = kInteractHeight();
  // One word more than the query's limit, leaving room for a closing 0 after a full list.
  const uint32_t found = frame.Alloc(4 * (kInteractMaxObjects + 1));
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - a)), float(fpu::Round(c, p.y - a)),
                             float(fpu::Round(c, p.z - b)), float(fpu::Round(c, p.x + a)),
                             float(fpu::Round(c, p.y + a)), float(fpu::Round(c, p.z + b)), found,
                             kInteractMaxObjects);
  // The distance routine takes guest addresses, so the copied position has to be placed in guest
  // memory as well.
  const uint32_t heroPosition = frame.Alloc(sizeof(Vec3f));
  memory::Ref<Vec3f>(heroPosition) = p;
  uint32_t usable = 0;
  double nearest = kInteractNearest();
  for (uint32_t k = 0; k < uint32_t(kInteractMaxObjects); ++k) {
    const uint32_t o = memory::Load32(found + 4 * k);
    if (o == 0) break;
    if ((core::kGetStateMask(c, o) & kUsableBit) == 0) continue;
    const double d = math::kVec3DistanceSquared(c, heroPosition, InteractCall(c, o, kInteractPositionSlot));
    // Strictly nearer wins: of two objects at the same distance the first one found is kept, and
    // one exactly at the limit is not taken.
    if (d < nearest) nearest = d, usable = o;
  }

  // The element that shows a lift or grab candidate.
  const bool aiDriven = platform::kIsPlayerSlotAiDriven(c, player);
  bool candidate = kLiftStateFindReachableCandidate(c, self + kInteractLiftState) != 0;
  // The grab search runs only if the lift search found nothing; one candidate is enough for the
  // element.
  if (!candidate) candidate = kGrabStateFindReachableCandidate(c, self + kInteractGrabState) != 0;
  UpdateCandidateElement(c, w, player, candidate && !aiDriven);

  // The prompt of the usable object.
  bool shown = false;
  int32_t kind = -1;
  if (usable != 0 && slot.aiController == 0) {
    const uint32_t text = frame.Alloc(2 * kPromptTextUnits);
    kind = guest::CallAt<Thiscall, int32_t(uint32_t, uint32_t)>(c, core::VirtualSlot(usable, kUsablePromptSlot),
                                                                 usable, text);
    if (UnitsOf(text, kPromptTextUnits) > kPromptMaxTextUnits) {
      // Cuts the text to 251 units before it is copied, since the copy and append into the
      // player's buffer are given no length.
      memory::Store16(text + 2 * kPromptMaxTextUnits, 0);
      LogLongPrompt();
    }
    const uint16_t first = memory::Load16(text);
    if (first == 0) {
      // An empty text means the object offers nothing now, so it cannot be used either. A single
      // space keeps usable and kind set: the button works although no prompt shows.
      usable = 0;
    } else if (first == ' ' && memory::Load16(text + 2) == 0) {
      // usable, never shown
    } else {
      BuildPromptText(c, player, kind, text);
      shown = true;
    }
  } else {
    usable = 0;
  }

  const int32_t tick = state::GameTick.Get();
  if (mode != 0) {
    if (shown) {
      // The line is given the buffer's address only when the prompt was not shown on the tick
      // before. Shown at 100 and 101, it is set at 100 alone; after a gap, at 103, it is set
      // again. In between, BuildPromptText rewrites the same buffer.
      if (tick != w.shownTick + 1) {
        kInteractSetPromptText(c, self, kPromptTextBuffers + 2 * kPromptTextUnits * uint32_t(player));
      }
      // Hides the line once, and only on a later tick than the one it was shown on, so a second
      // call within the same tick cannot remove a prompt just set.
      w.shownTick = tick;
    } else if (w.shownTick >= 0 && w.shownTick != tick) {
      kInteractSetPromptText(c, self, 0);
      w.shownTick = kPromptHiddenTick;
    }
    return;
  }
  // From here on is activation mode, which leaves the prompt line and shownTick untouched.
  if (usable == 0) return;
  const InteractPad& record = memory::Ref<InteractPad>(pad);
  const uint32_t useButton = memory::Load32(kInteractUseButtons + 4 * uint32_t(player));
  // The button tested is the one whose glyph was shown: bit 4 for kind 2, the player's own use
  // button for kind 1. With other kinds no press counts.
  const bool pressed = (kind == 2 && (uint8_t(record.pressed) & kPadPressedOtherBit) != 0) ||
                       (kind == 1 && (record.pressed & useButton) != 0);
  if (!pressed || (record.heldByte13 & kPadHeldBlockBit) != 0) return;
  // Stored before the call, so code run by the object's use routine can already read which player
  // is using it.
  memory::Store32(kUsingPlayer, uint32_t(player));
  guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, core::VirtualSlot(usable, kUsableUseSlot), usable, player);
}
GUEST_ROUTINE(kUpdateInteractPromptAt, HeroCharacterUpdateInteractPrompt, guest::Thiscall);

}  // namespace hero
