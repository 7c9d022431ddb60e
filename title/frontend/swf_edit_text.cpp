/*
 * Keeps a text field's strings, layout and scroll state in guest memory and draws the field. The
 * setters store a text either as bytes or, when it starts with a key prefix and is looked up in
 * the text database, as UTF-16; Draw shows the UTF-16 text whenever it isn't empty. The font
 * height must be set before drawing, because it fixes the text scale and the line height. Draw
 * also measures a multi-line text and stores the result in contentHeight, and the scroll methods
 * do nothing until that is known.
 */
#include "title/frontend/swf_edit_text.h"

#include <algorithm>
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/guest_text.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/main/entries.h"
#include "title/script/entries.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Drawing: the output size, the screen conversions, the colour transform and the text layer.
// A line of a multi-line field: (x, y, text, max width, clip top, clip bottom, line height) ->
// the height the line took.
using EditTextLineRoutine = int32_t(int32_t x, int32_t y, uint32_t text, int32_t maxWidth, int32_t clipTop,
                                    int32_t clipBottom, int32_t lineHeight);
// In these twelve routines x is the anchor that belongs to the alignment: the left edge, the
// centre or the right edge. Draw moves x to match before it calls them.
constexpr Entry<0x3DA57, Cdecl, EditTextLineRoutine> kEditTextWideLineLeft;
constexpr Entry<0x3D750, Cdecl, EditTextLineRoutine> kEditTextWideLineCentred;
constexpr Entry<mainloop::kDrawWTextAlignedRightAt, Cdecl, EditTextLineRoutine> kEditTextWideLineRight;
constexpr Entry<mainloop::kDrawTextWrappedAt, Cdecl, EditTextLineRoutine> kEditTextNarrowLineLeft;
constexpr Entry<mainloop::kDrawTextAlignedAt, Cdecl, EditTextLineRoutine> kEditTextNarrowLineCentred;
constexpr Entry<mainloop::kDrawTextAlignedRightAt, Cdecl, EditTextLineRoutine> kEditTextNarrowLineRight;
// A whole single-line field: (x, y, text, count).
using EditTextSingleRoutine = void(int32_t x, int32_t y, uint32_t text, int32_t count);
constexpr Entry<0x3DA52, Cdecl, EditTextSingleRoutine> kEditTextWideLeft;
constexpr Entry<mainloop::kDrawWTextCenteredAt, Cdecl, EditTextSingleRoutine> kEditTextWideCentred;
constexpr Entry<mainloop::kDrawWTextRightAt, Cdecl, EditTextSingleRoutine> kEditTextWideRight;
constexpr Entry<0x3E449, Cdecl, EditTextSingleRoutine> kEditTextNarrowLeft;
constexpr Entry<0x3D9A4, Cdecl, EditTextSingleRoutine> kEditTextNarrowCentred;
constexpr Entry<mainloop::kDrawTextRightAt, Cdecl, EditTextSingleRoutine> kEditTextNarrowRight;

// Slots count 4-byte pointers in an object's table, so slot 2 is read at +8 and slot 14 at +56.
constexpr uint32_t kEditTextKeyedTextSlot = 2;   // (key, table) -> UTF-16 text or null
constexpr uint32_t kEditTextPresenceSlot = 14;   // (three key records) -> present

// Draw breaks lines at line feeds only, which is why the setters turn carriage returns into them.
constexpr uint16_t kEditTextCarriageReturn = 13;
constexpr uint16_t kEditTextLineFeed = 10;

// Refers to the field in guest memory, so writing through it changes the field itself. Copy the
// struct, as Draw does, when a fixed snapshot is wanted.
SwfEditText& Field(uint32_t self) { return memory::Ref<SwfEditText>(self); }
// Gives the address of a member, not its value, for helpers that read a text pointer and may
// replace it.
uint32_t Word(uint32_t self, size_t offset) { return self + uint32_t(offset); }

// Only the four slots named here are the text field's own; the rest are left to what
// SwfCharacterTable supplies.
const dispatch::OwnedVtable kSwfEditTextTable = SwfCharacterTable(
    "SwfEditText", {{kSwfSlotDelete, &guest::Thunk<&SwfEditTextOps::DeletingDestructor, Thiscall>},
                    {kSwfSlotResetText, &guest::Thunk<&SwfEditTextOps::ResetText, Thiscall>},
                    {kSwfSlotVariableName, &guest::Thunk<&SwfEditTextOps::VariableName, Thiscall>},
                    {kSwfSlotDraw, &guest::Thunk<&SwfEditTextOps::Draw, Thiscall>}});

// ---- UTF-16 texts ----
uint32_t WideLength(uint32_t text) {
  // Counts 16-bit units without the terminator, so the byte size of a copy is 2 (n + 1). The text
  // must not be null.
  uint32_t n = 0;
  while (memory::Load16(text + 2 * n) != 0) ++n;
  return n;
}

// Works in place and keeps the length. A return followed by a line feed becomes two line feeds,
// which Draw shows as a line end and an empty row.
void TurnReturnsIntoLineFeeds(uint32_t text, uint32_t unit) {
  // A field can be null here, when the copy before it found no memory.
  if (text == 0) return;
  for (uint32_t at = text;; at += unit) {
    const uint32_t ch = unit == 2 ? memory::Load16(at) : memory::Load8(at);
    if (ch == 0) return;
    if (ch == kEditTextCarriageReturn) {
      // The store must be as wide as the text's unit: a 16-bit store into a byte text would also
      // overwrite the next character.
      if (unit == 2)
        memory::Store16(at, kEditTextLineFeed);
      else
        memory::Store8(at, uint8_t(kEditTextLineFeed));
    }
  }
}

// The setter rule for a UTF-16 word: the held buffer is reused when its text is at least as
// long as the new one, else freed and replaced by one of 2 (length + 1) bytes. `write` fills
// the buffer with the new text's `length` units and its terminator.
template <class Write>
void AssignWide(X86Context& c, uint32_t field, uint32_t length, Write write) {
  const uint32_t held = memory::Load32(field);
  // Compares with the text held now, not with the buffer's real size. After "hello" and then "hi",
  // a text of three units gets a new buffer although the old one had room for it.
  if (held != 0 && WideLength(held) >= length) {
    write(held);
    return;
  }
  if (held != 0) SwfFreeText(c, field);
  // Room for the terminator is included: five units take 12 bytes.
  const uint32_t copy = core::kAllocWithTagB(c, 2 * (length + 1));
  // Without memory the new text is dropped and nothing is written to the word here, so callers
  // test the word again before using it.
  if (copy == 0) return;
  write(copy);
  memory::Store32(field, copy);
}

void AssignWideCopy(X86Context& c, uint32_t field, uint32_t text) {
  const uint32_t length = WideLength(text);
  // Moves the terminator along with the text; the size is worked out in 64 bits so that doubling
  // can't wrap.
  AssignWide(c, field, length, [&](uint32_t to) { memory::MoveInGuest(to, text, 2 * (uint64_t(length) + 1)); });
}

void AssignWideFromHost(X86Context& c, uint32_t field, const std::u16string& text) {
  AssignWide(c, field, uint32_t(text.size()), [&](uint32_t to) {
    for (size_t i = 0; i < text.size(); ++i) memory::Store16(to + 2 * uint32_t(i), text[i]);
    // The host string's loop doesn't cover a terminator, so it is written separately.
    memory::Store16(to + 2 * uint32_t(text.size()), 0);
  });
}

std::u16string Widened(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::u16string Widened(uint32_t text) {
  std::u16string out;
  // Bytes are taken over one by one without decoding, so a character of several bytes becomes
  // several units.
  for (uint32_t at = text; memory::Load8(at) != 0; ++at) out.push_back(memory::Load8(at));
  return out;
}
std::u16string WideText(uint32_t text) {
  std::u16string out;
  for (uint32_t at = text; memory::Load16(at) != 0; at += 2) out.push_back(memory::Load16(at));
  return out;
}

// A text shorter than the prefix fails at its own terminator, so nothing is read beyond its end.
// An empty prefix matches any text.
bool StartsWith(uint32_t text, uint32_t prefix) {
  for (uint32_t i = 0;; ++i) {
    const uint8_t p = memory::Load8(prefix + i);
    if (p == 0) return true;
    if (memory::Load8(text + i) != p) return false;
  }
}

// ---- Text database ----
// A guest copy of a host text for a lookup, cut to the lookup bound.
uint32_t LookupName(guest::StackFrame& frame, const std::string& name) {
  // The buffer belongs to the caller's frame, which has to stay alive until the lookup is done.
  // One byte is kept for the terminator, and longer names are cut.
  const uint32_t at = frame.Alloc(kSwfLookupNameBytes);
  memory::WriteGuestCString(at, name.substr(0, kSwfLookupNameBytes - 1), kSwfLookupNameBytes);
  return at;
}

// The keyed text query: the UTF-16 text of the key in the table, or null.
uint32_t KeyedText(X86Context& c, uint32_t key, uint32_t table) {
  // The routine is found through the object's own table, read at the time of the call. A result is
  // only read by the callers here, which copy it and never free it.
  const uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(lookup) + 4 * kEditTextKeyedTextSlot), lookup, key, table);
}

bool EntryPresent(X86Context& c, uint32_t category, uint32_t word, uint32_t table) {
  guest::StackFrame frame(c);
  // Three records of 8 bytes each, for category, word and table. All three must be filled before
  // the database is asked.
  const uint32_t records = frame.Alloc(24);
  script::kKeyedLookupSingletonLookup(c, records, category);
  script::kKeyedLookupSingletonLookup(c, records + 8, word);
  script::kKeyedLookupSingletonLookup(c, records + 16, table);
  const uint32_t db = core::kTextDatabaseInstance(c);
  return guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
             c, memory::Load32(memory::Load32(db) + 4 * kEditTextPresenceSlot), db, records, records + 8,
             records + 16) != 0;
}

// The word-list form: each word looked up in its table, or kept as it is; words joined by the
// separator, the whole cut to the buffer's capacity.
std::u16string WordList(X86Context& c, const std::string& text) {
  // The text arrives with its word-list prefix still on, so the first word is looked up with the
  // prefix as part of it.
  std::u16string out;
  size_t start = 0;
  while (true) {
    const size_t space = text.find(' ', start);
    // The last word has no space after it and runs to the end. Two spaces in a row make an empty
    // word, which goes through the same steps as the others.
    const std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
    std::string table = core::GuestText(kSwfDefaultWordTable);
    // The table follows from the word's letters. "ABC1234" has 7 and gives the table start plus
    // "1"; "ABC12345" has 8 and gives the start plus "12"; shorter words use the default table.
    if (word.size() >= 7) {
      table = core::GuestText(kSwfWordTableStart) + word[3];
      if (word.size() > 7) table += word[4];
    }
    guest::StackFrame frame(c);
    const uint32_t wordAt = LookupName(frame, word);
    const uint32_t tableAt = LookupName(frame, table);
    uint32_t found = 0;
    // Asks for presence first. A word can still come back null from the query, and then it is
    // shown as written.
    if (EntryPresent(c, kSwfTextCategory, wordAt, tableAt)) found = KeyedText(c, wordAt, tableAt);
    out += found != 0 ? WideText(found) : Widened(word);
    if (space == std::string::npos) break;
    out += Widened(kSwfWordSeparator);
    start = space + 1;
  }
  // Leaves one unit for the terminator within kSwfWordListUnits.
  if (out.size() > kSwfWordListUnits - 1) out.resize(kSwfWordListUnits - 1);
  return out;
}

}  // namespace

uint32_t SwfEditTextOps::Vtable() { return kSwfEditTextTable.address(); }

// The base part is built first; the table pointer is set after it, so this class's slots stand
// whatever the base put there.
uint32_t SwfEditTextOps::Construct(X86Context& c, uint32_t self, uint16_t id) {
  kSwfCharacterOpsConstruct(c, self, kSwfEditText, id);
  // Clearing everything behind the base makes the text pointers null. The setters read those
  // pointers to decide whether a buffer is already held, so they can't be called before this.
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfEditText) - sizeof(SwfCharacter));
  Field(self).base.vtable = kSwfEditTextTable.address();
  kSwfMatrixOpsSetIdentity(c, Word(self, offsetof(SwfEditText, textMatrix)));
  SwfEditText& f = Field(self);
  // Marks the text as not measured yet; Draw fills in the real height.
  f.contentHeight = kSwfTextUnknownHeight();
  f.textColor = 0xFF000000u;
  f.currentColor = 0xFF000000u;
  return self;
}
GUEST_ROUTINE(kSwfEditTextConstructAt, SwfEditTextOps::Construct, guest::Thiscall);

// From the base part only the id is taken over. Texts are duplicated, so source and copy each free
// their own.
uint32_t SwfEditTextOps::CopyConstruct(X86Context& c, uint32_t self, uint32_t source) {
  kSwfCharacterOpsConstruct(c, self, kSwfEditText, memory::Ref<SwfCharacter>(source).id);
  Field(self).base.vtable = kSwfEditTextTable.address();
  const SwfEditText s = Field(source);
  // Moves everything from bounds up to variableName in one block, so it depends on the order of
  // the struct's members: a plain value declared from variableName on would not be copied by it.
  memory::MoveInGuest(Word(self, offsetof(SwfEditText, bounds)), Word(source, offsetof(SwfEditText, bounds)),
                      offsetof(SwfEditText, variableName) - offsetof(SwfEditText, bounds));
  kSwfMatrixOpsCopy(c, Word(self, offsetof(SwfEditText, textMatrix)), Word(source, offsetof(SwfEditText, textMatrix)));
  SwfEditText& f = Field(self);
  // The copy starts unscrolled and unmeasured, whatever state the source was in.
  f.scroll = 0;
  f.changed = 0;
  f.contentHeight = kSwfTextUnknownHeight();
  // The memory hasn't been cleared as in Construct, and AssignWide takes any value other than 0
  // for a held buffer, so the nulls must be in place before the copies below.
  f.variableName = f.initialText = f.displayText = f.initialTextWide = f.displayTextWide = 0;
  Field(self).variableName = SwfCopyText(c, s.variableName);
  Field(self).initialText = SwfCopyText(c, s.initialText);
  Field(self).displayText = SwfCopyText(c, s.displayText);
  if (s.initialTextWide != 0) AssignWideCopy(c, Word(self, offsetof(SwfEditText, initialTextWide)), s.initialTextWide);
  if (s.displayTextWide != 0) AssignWideCopy(c, Word(self, offsetof(SwfEditText, displayTextWide)), s.displayTextWide);
  return self;
}
GUEST_ROUTINE(kSwfEditTextCopyConstructAt, SwfEditTextOps::CopyConstruct, guest::Thiscall);

// The order is left, right, top, bottom, not corner by corner. The pixel sizes are worked out once
// here, and Draw later wraps multi-line text at widthPixels.
void SwfEditTextOps::SetBounds(X86Context& c, uint32_t self, float xmin, float xmax, float ymin, float ymax) {
  SwfEditText& f = Field(self);
  f.bounds[0] = xmin;
  f.bounds[1] = xmax;
  f.bounds[2] = ymin;
  f.bounds[3] = ymax;
  const int32_t width = core::kScreenXFromUnit(c, float(fpu::Round(c, double(xmax) - xmin)));
  Field(self).widthPixels = width;
  const int32_t height = core::kScreenYFromUnit(c, float(fpu::Round(c, double(ymax) - ymin)));
  Field(self).heightPixels = height;
}
GUEST_ROUTINE(kSwfEditTextSetBoundsAt, SwfEditTextOps::SetBounds, guest::Thiscall);

// Margins, indent and leading keep their low 16 bits only, so 0x10005 is stored as 5. Draw treats
// an align other than 1 or 2 as left.
void SwfEditTextOps::SetLayout(uint32_t self, uint8_t align, uint32_t left, uint32_t right, uint32_t indent,
                               uint32_t leading) {
  SwfEditText& f = Field(self);
  f.align = align;
  f.leftMargin = uint16_t(left);
  f.rightMargin = uint16_t(right);
  f.indent = uint16_t(indent);
  f.leading = uint16_t(leading);
}
GUEST_ROUTINE(kSwfEditTextSetLayoutAt, SwfEditTextOps::SetLayout, guest::Thiscall);

// Three sizes exist: 200 becomes 300, 310 becomes 320, and anything above 320 becomes 420. Each
// has its own baseline, and the snapped size also picks the font in Draw.
void SwfEditTextOps::SetFontHeight(X86Context& c, uint32_t self, uint16_t height) {
  uint16_t snapped = 420;
  float baseline = kSwfBaseline420();
  if (height <= 300) {
    snapped = 300;
    baseline = kSwfBaseline300();
  } else if (height <= 320) {
    snapped = 320;
    baseline = kSwfBaseline320();
  }
  SwfEditText& f = Field(self);
  f.fontHeight = snapped;
  const double scale = fpu::Round(c, double(snapped) * kSwfFontScale());
  f.textMatrix.a = float(scale);
  f.textMatrix.d = float(scale);
  // Replaces the vertical offset instead of adding to it, so the height can be set repeatedly
  // without the text drifting.
  f.textMatrix.ty = float(fpu::Round(c, scale - baseline));
  // Uses the snapped height, not the one asked for. The scroll methods divide by this value, and
  // Draw uses it for the two smaller sizes.
  f.lineHeight = float(fpu::Round(c, fpu::Round(c, scale * snapped) * kSwfLineFactor()));
}
GUEST_ROUTINE(kSwfEditTextSetFontHeightAt, SwfEditTextOps::SetFontHeight, guest::Thiscall);

void SwfEditTextOps::SetVariableName(X86Context& c, uint32_t self, uint32_t name) {
  // A null name keeps the old one.
  if (name == 0) return;
  SwfAssignText(c, Word(self, offsetof(SwfEditText, variableName)), name);
}
GUEST_ROUTINE(kSwfEditTextSetVariableNameAt, SwfEditTextOps::SetVariableName, guest::Thiscall);

// Stores the text to start with and shows it at once. A text with one of two key prefixes goes to
// the database and is kept as UTF-16; other texts stay bytes.
void SwfEditTextOps::SetInitialText(X86Context& c, uint32_t self, uint32_t text) {
  // Null counts as length 0 and so takes the plain path.
  const uint32_t length = text != 0 ? SwfTextLength(text) : 0;
  const bool first = length >= 2 && StartsWith(text, kSwfFirstKeyPrefix);
  const bool second = length >= 2 && !first && StartsWith(text, kSwfSecondKeyPrefix);
  if (!first && !second) {
    SwfAssignText(c, Word(self, offsetof(SwfEditText, initialText)), text);
    // Must come before the copy on the next line, so that the shown text has the same line ends as
    // the initial one.
    TurnReturnsIntoLineFeeds(Field(self).initialText, 1);
    SwfAssignText(c, Word(self, offsetof(SwfEditText, displayText)), Field(self).initialText);
    Field(self).changed = 0;
    return;
  }
  // The key is the whole text with its prefix; the prefix only picks the table.
  const uint32_t found = KeyedText(c, text, first ? kSwfFirstTextTable : kSwfSecondTextTable);
  const uint32_t initial = Word(self, offsetof(SwfEditText, initialTextWide));
  // A key the database doesn't know is shown as its own text.
  if (found != 0)
    AssignWideCopy(c, initial, found);
  else
    AssignWideFromHost(c, initial, Widened(core::GuestText(text)));
  TurnReturnsIntoLineFeeds(Field(self).initialTextWide, 2);
  // The copy above may have failed for lack of memory, and then there is nothing to show.
  if (Field(self).initialTextWide != 0)
    AssignWideCopy(c, Word(self, offsetof(SwfEditText, displayTextWide)), Field(self).initialTextWide);
  // The byte texts go once the UTF-16 pair is in place, so ResetText and Draw can't meet an older
  // text there.
  SwfFreeText(c, Word(self, offsetof(SwfEditText, initialText)));
  SwfFreeText(c, Word(self, offsetof(SwfEditText, displayText)));
  Field(self).changed = 0;
}
GUEST_ROUTINE(kSwfEditTextSetInitialTextAt, SwfEditTextOps::SetInitialText, guest::Thiscall);

// With keep set, a text that isn't empty only resets scroll, changed and colour, and the shown
// text stays as it is.
void SwfEditTextOps::SetText(X86Context& c, uint32_t self, uint32_t text, uint8_t keep) {
  SwfEditText& f = Field(self);
  f.scroll = 0;
  f.changed = 0;
  f.currentColor = f.textColor;
  // An empty text clears both shown forms, even with keep set, since this test comes first.
  if (SwfTextEmpty(text)) {
    SwfFreeText(c, Word(self, offsetof(SwfEditText, displayText)));
    SwfFreeText(c, Word(self, offsetof(SwfEditText, displayTextWide)));
    return;
  }
  if (keep) return;
  const std::string whole = core::GuestText(text);
  std::u16string shown;
  bool keyed = false;
  // Texts of one or two characters are never treated as keys.
  if (whole.size() >= 3) {
    const std::string tablePrefix = core::GuestText(kSwfTablePrefix);
    const size_t comma = whole.find(',');
    // The prefixes are tried in this order and the first match decides. An unknown key of this
    // form is shown whole, prefix included.
    if (StartsWith(text, kSwfFirstKeyPrefix)) {
      keyed = true;
      const uint32_t found = KeyedText(c, text, kSwfFirstTextTable);
      shown = found != 0 ? WideText(found) : Widened(whole);
    } else if (StartsWith(text, kSwfWordListPrefix)) {
      keyed = true;
      shown = WordList(c, whole);
    } else if (StartsWith(text, kSwfTablePrefix) && comma != std::string::npos) {
      // A table-prefix text without its comma names no key: it is shown as it is.
      keyed = true;
      // With a prefix "xx", the text "xxMENU,start" asks for key "start" in the table named
      // kSwfTableNameStart plus "MENU".
      const std::string key = whole.substr(comma + 1);
      // Keeps the table part from getting a negative length should the first comma lie inside the
      // prefix; the part is then empty.
      const size_t from = std::min(comma, tablePrefix.size());
      guest::StackFrame frame(c);
      const uint32_t keyAt = LookupName(frame, key);
      const uint32_t tableAt = LookupName(frame, core::GuestText(kSwfTableNameStart) + whole.substr(from, comma - from));
      const uint32_t found = KeyedText(c, keyAt, tableAt);
      // Unlike the first form, a miss here shows only the part after the comma.
      shown = found != 0 ? WideText(found) : Widened(key);
    }
  }
  // A key form that gives nothing is shown in the plain form.
  if (!keyed || shown.empty()) {
    SwfAssignText(c, Word(self, offsetof(SwfEditText, displayText)), text);
    // The UTF-16 texts have to go, because Draw prefers them and would go on showing the old one.
    SwfFreeText(c, Word(self, offsetof(SwfEditText, initialTextWide)));
    SwfFreeText(c, Word(self, offsetof(SwfEditText, displayTextWide)));
    return;
  }
  // The new text is a host string by now, so freeing the field's byte texts below is harmless even
  // if the caller passed one of them.
  AssignWideFromHost(c, Word(self, offsetof(SwfEditText, displayTextWide)), shown);
  TurnReturnsIntoLineFeeds(Field(self).displayTextWide, 2);
  SwfFreeText(c, Word(self, offsetof(SwfEditText, initialText)));
  SwfFreeText(c, Word(self, offsetof(SwfEditText, displayText)));
}
GUEST_ROUTINE(kSwfEditTextSetTextAt, SwfEditTextOps::SetText, guest::Thiscall);

void SwfEditTextOps::SetWideText(X86Context& c, uint32_t self, uint32_t text, uint8_t keep) {
  // Scroll and colour stay as they are, unlike in SetText.
  Field(self).changed = 0;
  if (text == 0 || memory::Load16(text) == 0) {
    // Only the UTF-16 text is dropped, so a byte text still held is what Draw shows next.
    SwfFreeText(c, Word(self, offsetof(SwfEditText, displayTextWide)));
    return;
  }
  if (keep) return;
  AssignWideCopy(c, Word(self, offsetof(SwfEditText, displayTextWide)), text);
  TurnReturnsIntoLineFeeds(Field(self).displayTextWide, 2);
  SwfFreeText(c, Word(self, offsetof(SwfEditText, initialText)));
  SwfFreeText(c, Word(self, offsetof(SwfEditText, displayText)));
}
GUEST_ROUTINE(kSwfEditTextSetWideTextAt, SwfEditTextOps::SetWideText, guest::Thiscall);

void SwfEditTextOps::ResetText(X86Context& c, uint32_t self) {
  // The UTF-16 initial text goes first. Both calls pass keep, so they leave a text that isn't
  // empty on screen and reset only the state around it.
  if (Field(self).initialTextWide != 0)
    SetWideText(c, self, Field(self).initialTextWide, 1);
  else if (Field(self).initialText != 0)
    SetText(c, self, Field(self).initialText, 1);
  // Needed for the UTF-16 branch, since SetWideText doesn't touch the colour.
  Field(self).currentColor = Field(self).textColor;
}
GUEST_ROUTINE(kSwfEditTextResetTextAt, SwfEditTextOps::ResetText, guest::Thiscall);

namespace {
// The height the clip rectangle shows, in pixels.
double VisibleHeight(X86Context& c, const SwfEditText& f) {
  // Entries 2 and 3 of the clip rectangle are its top and bottom. Callers must make sure that the
  // rectangle is set.
  return script::kScreenHeightScaled(c, float(fpu::Round(c, double(f.base.clipRect[3]) - f.base.clipRect[2])));
}
// A field needs more than one line, a text and a measured height, so it can't scroll before its
// first multi-line draw.
bool CanScroll(const SwfEditText& f) {
  return (f.flags & kSwfEditTextMultiline) != 0 && (f.displayText != 0 || f.displayTextWide != 0) &&
         f.contentHeight > kSwfKnownHeight();
}
}  // namespace

bool SwfEditTextOps::IsScrollable(X86Context& c, uint32_t self) {
  const SwfEditText& f = Field(self);
  // Without a clip rectangle there is nothing to compare the height with, and the answer is yes.
  if (!f.base.hasClipRect) return true;
  return fpu::Round(c, f.contentHeight - VisibleHeight(c, f)) > kSwfScrollMargin();
}
GUEST_ROUTINE(kSwfEditTextIsScrollableAt, SwfEditTextOps::IsScrollable, guest::Thiscall);

// Scroll counts lines and goes negative as the text moves up. The result says whether a further
// step is possible, not whether this one moved.
bool SwfEditTextOps::ScrollDown(X86Context& c, uint32_t self) {
  SwfEditText& f = Field(self);
  if (!CanScroll(f)) return false;
  if (!f.base.hasClipRect) {
    // With no clip rectangle there is no last line to stop at.
    f.scroll = int8_t(f.scroll - 1);
    return true;
  }
  const double overflow = fpu::Round(c, f.contentHeight - VisibleHeight(c, f));
  // Written as a negated test, so an overflow that isn't a number also ends here.
  if (!(overflow > kSwfScrollMargin() && overflow > kSwfKnownHeight())) return false;
  const double line = script::kScreenHeightScaled(c, f.lineHeight);
  const int32_t lines = fpu::Truncate(fpu::Round(c, fpu::Round(c, overflow / line) + script::kScreenRoundingOffset()));
  SwfEditText& g = Field(self);
  // The count may be positive after scrolling without a clip rectangle, so its size is compared
  // and not its sign.
  const int32_t old = g.scroll < 0 ? -g.scroll : g.scroll;
  if (old >= lines) return false;
  g.scroll = int8_t(g.scroll - 1);
  // With 3 hidden lines the steps from 0 and 1 return true. The step from 2 still moves to -3 but
  // returns false, and at 3 nothing moves.
  return old < lines - 1;
}
GUEST_ROUTINE(kSwfEditTextScrollDownAt, SwfEditTextOps::ScrollDown, guest::Thiscall);

// The mirror of ScrollDown: -2 goes to -1 and returns true, -1 goes to 0 and returns false because
// the top is reached, and at 0 nothing moves.
bool SwfEditTextOps::ScrollUp(uint32_t self) {
  SwfEditText& f = Field(self);
  if (!CanScroll(f)) return false;
  if (!f.base.hasClipRect) {
    f.scroll = int8_t(f.scroll + 1);
    return true;
  }
  if (f.scroll >= 0) return false;
  const int8_t old = f.scroll;
  f.scroll = int8_t(old + 1);
  return old < -1;
}
GUEST_ROUTINE(kSwfEditTextScrollUpAt, SwfEditTextOps::ScrollUp, guest::Thiscall);

namespace {
uint32_t TextUnit(uint32_t at, uint32_t unit) { return unit == 2 ? memory::Load16(at) : memory::Load8(at); }
void StoreTextUnit(uint32_t at, uint32_t unit, uint32_t value) {
  if (unit == 2)
    memory::Store16(at, uint16_t(value));
  else
    memory::Store8(at, uint8_t(value));
}
// The text layer's colour word: each channel halved, alpha, blue, green, red from the top byte.
uint32_t TextLayerColour(uint32_t argb) {
  // For example 0xFF804020 halves to alpha 7F, red 40, green 20 and blue 10, and is packed as
  // 0x7F102040.
  const uint32_t a = (argb >> 24) >> 1, r = ((argb >> 16) & 0xFF) >> 1, g = ((argb >> 8) & 0xFF) >> 1,
                 b = (argb & 0xFF) >> 1;
  return a << 24 | b << 16 | g << 8 | r;
}
// One line of a multi-line field by its alignment (0 left, 1 right, 2 centre); returns the
// height it took.
int32_t DrawFieldLine(X86Context& c, bool wide, uint8_t align, int32_t x, int32_t y, uint32_t text, int32_t maxWidth,
                      int32_t clipTop, int32_t clipBottom, int32_t lineHeight) {
  // Values other than 1 and 2 fall through to the left-aligned routines.
  if (align == 2)
    return wide ? kEditTextWideLineCentred(c, x, y, text, maxWidth, clipTop, clipBottom, lineHeight)
                : kEditTextNarrowLineCentred(c, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
  if (align == 1)
    return wide ? kEditTextWideLineRight(c, x, y, text, maxWidth, clipTop, clipBottom, lineHeight)
                : kEditTextNarrowLineRight(c, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
  return wide ? kEditTextWideLineLeft(c, x, y, text, maxWidth, clipTop, clipBottom, lineHeight)
              : kEditTextNarrowLineLeft(c, x, y, text, maxWidth, clipTop, clipBottom, lineHeight);
}
// A whole single-line field by its alignment.
void DrawFieldText(X86Context& c, bool wide, uint8_t align, int32_t x, int32_t y, uint32_t text, int32_t count) {
  // Takes a unit count instead of a wrap width and returns no height, because a single-line field
  // has no rows to stack.
  if (align == 2) {
    if (wide)
      kEditTextWideCentred(c, x, y, text, count);
    else
      kEditTextNarrowCentred(c, x, y, text, count);
  } else if (align == 1) {
    if (wide)
      kEditTextWideRight(c, x, y, text, count);
    else
      kEditTextNarrowRight(c, x, y, text, count);
  } else if (wide) {
    kEditTextWideLeft(c, x, y, text, count);
  } else {
    kEditTextNarrowLeft(c, x, y, text, count);
  }
}
// The height step of a font height: 0 for 300, 1 for 320, 2 for 420.
uint32_t HeightStep(uint16_t height) { return height <= 300 ? 0 : height <= 320 ? 1 : 2; }
}  // namespace

// Works out the clip area, the placement and the colour, then draws the text in one piece or line
// by line. A null matrix leaves the field at its own placement.
void SwfEditTextOps::Draw(X86Context& c, uint32_t self, uint32_t, uint32_t matrix, uint32_t transform) {
  // A snapshot: later writes, such as the measured height, have to go through Field.
  const SwfEditText f = Field(self);
  // The UTF-16 text wins when both forms hold something; with neither there is nothing to draw.
  const bool wide = f.displayTextWide != 0 && memory::Load16(f.displayTextWide) != 0;
  const bool narrow = f.displayText != 0 && memory::Load8(f.displayText) != 0;
  if (!wide && !narrow) return;
  const int32_t width = core::kGetDisplayWidth(c);
  const int32_t height = core::kGetDisplayHeight(c);
  // Without a clip rectangle the whole output is the clip area.
  int32_t left = 0, right = width, top = 0, bottom = height;
  if (f.base.hasClipRect) {
    left = core::kScreenXFromUnit(c, f.base.clipRect[0]);
    right = core::kScreenXFromUnit(c, f.base.clipRect[1]);
    top = core::kScreenYFromUnit(c, f.base.clipRect[2]);
    bottom = core::kScreenYFromUnit(c, f.base.clipRect[3]);
    // A clip rectangle off the output hides the field for this frame.
    if (left < 0 || right < 0 || top < 0 || bottom < 0 || left > width || right > width || top > height ||
        bottom > height)
      return;
  }
  // The largest font has a fixed advance instead of one worked out from its line height.
  const int32_t advance =
      f.fontHeight == 420 ? kSwfEditTextLargeLineAdvance() : core::kScreenYFromUnit(c, f.lineHeight);

  guest::StackFrame frame(c);
  const uint32_t place = frame.Alloc(sizeof(SwfMatrix));
  // Everything below changes this copy. Working on textMatrix itself would add the shifts again on
  // each draw.
  kSwfMatrixOpsCopy(c, place, Word(self, offsetof(SwfEditText, textMatrix)));
  SwfMatrix& m = memory::Ref<SwfMatrix>(place);
  // Moves the anchor to what the aligned routines expect: a share of the right bound for centred
  // text, the full right bound for right-aligned text.
  if (f.align == 2)
    m.tx = float(fpu::Round(c, m.tx + fpu::Round(c, double(f.bounds[1]) * kSwfEditTextHalf())));
  else if (f.align == 1)
    m.tx = float(fpu::Round(c, double(m.tx) + f.bounds[1]));
  m.ty = float(fpu::Round(c, double(m.ty) * kSwfEditTextBaselineFactor()));
  // After the baseline factor, so whole lines aren't scaled by it. A scroll of -2 with an advance
  // of 20 adds -40.
  if (f.scroll != 0) m.ty = float(fpu::Round(c, double(m.ty) + int32_t(f.scroll) * advance));
  if (state::FrontEndWideScreen != 0) {
    // Applied before the parent's matrix, so the shift is scaled and moved along with the field.
    m.tx = float(fpu::Round(c, double(m.tx) + kSwfEditTextWideShiftX()));
    m.ty = float(fpu::Round(c, double(m.ty) - kSwfEditTextWideShiftY()));
  }
  if (matrix != 0) kSwfMatrixOpsMultiply(c, matrix, place, place);
  const SwfMatrix placed = memory::Ref<SwfMatrix>(place);
  double y = script::kScreenHeightScaled(c, placed.ty);
  const double x = script::kScreenWidthScaled(c, placed.tx);
  // Starts below the clip area, so no part of it can show.
  if (y > bottom) return;
  // The height has to be known for this test. An unmeasured text above the top is still drawn,
  // which is how it gets measured.
  if (f.contentHeight > kSwfKnownHeight() && fpu::Round(c, y + f.contentHeight) < top) return;

  const uint32_t colour =
      kSetColorTransformConstants(c, transform, Word(self, offsetof(SwfEditText, currentColor)), 1);
  const uint32_t word = TextLayerColour(colour);
  // The font table holds 4-byte words indexed by height step. The halved alpha is passed a second
  // time as a number of its own, from 0 to 127.
  script::kSetTextStyle(c, memory::Load32(kSwfEditTextFontWords + 4 * HeightStep(f.fontHeight)), kSwfEditTextLayer,
                        word, int32_t(word >> 24));
  if (f.base.hasClipRect) platform::kQueueTextPosition(c, left, top, right, bottom);

  // From here on a unit is 1 or 2 bytes, and addresses into the text must move by that much.
  const uint32_t text = wide ? f.displayTextWide : f.displayText;
  const uint32_t unit = wide ? 2 : 1;
  const double rounding = script::kScreenRoundingOffset();
  // Adds the rounding offset before cutting off the fraction, so positions don't all fall towards
  // zero.
  auto pixel = [&](double v) { return fpu::Truncate(fpu::Round(c, v + rounding)); };
  if ((f.flags & kSwfEditTextMultiline) == 0) {
    // Counted in characters of the chosen form, not in bytes.
    const int32_t count = int32_t(wide ? WideLength(text) : SwfTextLength(text));
    DrawFieldText(c, wide, f.align, pixel(x), pixel(y), text, count);
    platform::kQueueStateCommand(c);
    return;
  }
  // Line by line: each line feed ends a line while it is drawn. A line the text layer wraps
  // at the field's width takes the rows it filled, so the next line starts below them.
  double total = 0;
  // Example: "ab", two line feeds, "cd" makes three rows, of which the middle one draws nothing
  // but still takes one advance.
  for (uint32_t at = text;;) {
    uint32_t end = at;
    while (TextUnit(end, unit) != 0 && TextUnit(end, unit) != kEditTextLineFeed) end += unit;
    const bool feed = TextUnit(end, unit) == kEditTextLineFeed;
    int32_t took = advance;
    if (end != at) {
      // The line routines take no count, so the line feed is overwritten with a terminator for the
      // length of the call.
      if (feed) StoreTextUnit(end, unit, 0);
      const int32_t used = DrawFieldLine(c, wide, f.align, pixel(x), pixel(y), at, f.widthPixels, top, bottom, advance);
      // Must be put back before anything else reads the text; otherwise the field would end at its
      // first line from then on.
      if (feed) StoreTextUnit(end, unit, kEditTextLineFeed);
      // A line that wraps into three rows of 20 returns 60 and pushes the next line down by 60; a
      // shorter result still counts as one advance.
      took = std::max(took, used);
    }
    y = fpu::Round(c, y + took);
    total = fpu::Round(c, total + took);
    // The last line ends at the terminator. A text that ends in a line feed has one more, empty
    // row, which counts in the total.
    if (!feed) break;
    at = end + unit;
  }
  // Only a height still marked unknown is filled in, with the sum over all rows before scrolling
  // and clipping.
  if (Field(self).contentHeight < 0) Field(self).contentHeight = float(total);
  platform::kQueueStateCommand(c);
}
GUEST_ROUTINE(kSwfEditTextDrawAt, SwfEditTextOps::Draw, guest::Thiscall);

// Returns the field's own buffer, or null if no name was set. The caller must not free it, and
// SetVariableName may replace it.
uint32_t SwfEditTextOps::VariableName(uint32_t self) { return Field(self).variableName; }
GUEST_ROUTINE(kSwfEditTextVariableNameAt, SwfEditTextOps::VariableName, guest::Thiscall);

// Frees the five texts the field owns before the base part is torn down. The field's own memory is
// left to the caller.
void SwfEditTextOps::Destruct(X86Context& c, uint32_t self) {
  SwfFreeText(c, Word(self, offsetof(SwfEditText, displayText)));
  SwfFreeText(c, Word(self, offsetof(SwfEditText, displayTextWide)));
  SwfFreeText(c, Word(self, offsetof(SwfEditText, initialText)));
  SwfFreeText(c, Word(self, offsetof(SwfEditText, initialTextWide)));
  SwfFreeText(c, Word(self, offsetof(SwfEditText, variableName)));
  kSwfCharacterOpsDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfEditTextDestructAt, SwfEditTextOps::Destruct, guest::Thiscall);

uint32_t SwfEditTextOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  // Bit 0 asks for the memory to be freed as well. The address is returned either way and must not
  // be used after that.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfEditTextDeletingDestructorAt, SwfEditTextOps::DeletingDestructor, guest::Thiscall);

}  // namespace frontend
