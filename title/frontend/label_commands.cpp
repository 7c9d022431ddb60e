/*
 * Fills the text fields of a timeline when one of four named commands arrives. The name is matched
 * against a table, and the chosen case builds child or field names on a guest stack frame, turns
 * entry keys into texts through the keyed lookup and writes them. Three cases write into named
 * children and skip those that are not found; the fourth writes into fields of the timeline
 * itself.
 */
#include <cstdio>
#include <string>

#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/menu_commands.h"
#include "title/frontend/swf_texts.h"
#include "title/platform/entries.h"
#include "title/script/keyed_lookup.h"
#include "title/session/option_settings.h"
#include "title/state/session.h"
#include "title/script/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kLabelNameBytes = 32;
constexpr uint32_t kLabelPairBytes = 64;

// The text of an entry key in the labels' table.
uint32_t LabelText(X86Context& c, uint32_t key) {
  // The lookup object is fetched anew for each text and asked through its virtual table.
  const uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      c, core::VirtualSlot(lookup, script::kSlotLookUpTextStatic), lookup, key, kLabelTable);
}

// A name made from a format of the image and a number, in a buffer on the guest stack.
uint32_t LabelFormatted(guest::StackFrame& frame, uint32_t format, int32_t n) {
  char text[kLabelNameBytes];
  // The name is cut to 31 characters plus the terminator, which matches the space set aside on the
  // guest stack.
  std::snprintf(text, sizeof text, memory::ReadGuestCString(format, kLabelNameBytes).c_str(), n);
  const uint32_t at = frame.Alloc(kLabelNameBytes);
  memory::WriteGuestCString(at, text, kLabelNameBytes);
  return at;
}

// Writes the label of `key` into the field of the named child; a missing child is skipped.
void LabelChild(X86Context& c, uint32_t timeline, uint32_t child, uint32_t field, uint32_t key) {
  const uint32_t target = kFindChild(c, timeline, child, 0);
  if (target != 0) kSetFieldWideText(c, target, field, LabelText(c, key));
}

}  // namespace

void RunLabelCommand(X86Context& c, uint32_t timeline, uint32_t name, uint32_t, int32_t) {
  int command = -1;
  for (int i = 0; i < 4 && command < 0; ++i) {
    // Names lie 24 bytes apart. A match at i gives i + 1, so the third name runs case 3; no match
    // leaves -1, which the default case ignores.
    if (SwfCompare(name, kLabelCommandNames + 24 * uint32_t(i)) == 0) command = i + 1;
  }
  if (command < 0) NoteUnansweredCommand(name, CommandRoute::kLabel);
  guest::StackFrame frame(c);
  switch (command) {
    case 1:
      for (int32_t row = 0; row < 6; ++row) {
        LabelChild(c, timeline, LabelFormatted(frame, kLabelRowFormat, row), kLabelField,
                   kLabelRowKeys + kLabelNameBytes * uint32_t(row));
      }
      break;
    case 2:
      for (int32_t row = 0; row < 6; ++row) {
        const uint32_t target = kFindChild(c, timeline, LabelFormatted(frame, kLabelOptionRowFormat, row), 0);
        if (target == 0) continue;
        // Child names count from 0 but option keys from 1: row 2 is labelled with key number 3.
        kSetFieldWideText(c, target, kLabelField,
                               LabelText(c, LabelFormatted(frame, kLabelOptionKeyFormat, row + 1)));
        // Rows 4 and 5 alone show a value beside their label.
        if (row < 4) continue;
        const bool on = row == 4 ? session::OptionWord != 0 : platform::VibrationOption != 0;
        // The text for on stands first in the table and the one for off 32 bytes after it.
        kSetFieldWideText(c, target, kLabelValueField, LabelText(c, kLabelOnOffKeys + (on ? 0 : kLabelNameBytes)));
      }
      break;
    case 3: {
      // The last two pairs are written only when the platform query answers nonzero.
      const int pairs = platform::kAnySlotFlagged(c) != 0 ? 9 : 7;
      for (int i = 0; i < pairs; ++i) {
        const uint32_t pair = kLabelPagePairs + kLabelPairBytes * uint32_t(i);
        // Each pair holds the child's name in its first 32 bytes and the key in the next 32. Pair
        // 3 swaps its key when there is a single player.
        const uint32_t key = i == 3 && state::PlayerCount == 1 ? kLabelOnePlayerKey : pair + kLabelNameBytes;
        LabelChild(c, timeline, pair, kLabelField, key);
      }
      break;
    }
    case 4:
      for (int32_t i = 0; i < 3; ++i) {
        kSetFieldWideText(c, timeline, LabelFormatted(frame, kLabelFieldFormat, i),
                               LabelText(c, kLabelPromptKeys + kLabelNameBytes * uint32_t(i)));
      }
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kRunLabelCommandAt, RunLabelCommand, guest::Cdecl);

}  // namespace frontend
