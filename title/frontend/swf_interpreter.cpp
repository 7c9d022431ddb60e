/*
 * Runs linked lists of SWF action records against timelines held in guest memory. RunActions walks
 * the records and hands short codes to RunOneByte and long ones to RunLong, which can replace the
 * next record with a branch target. Operands are texts: an action pops them from the stack inside
 * the current timeline, converts them as needed and pushes its result back as text. Two timelines
 * travel through a run: the running one stays fixed, while the current one is redirected by the
 * set-target actions through ResolveTargetPath. Computed properties are printed into the single
 * shared buffer kSwfPropertyText, so such a result must be used before the next one is read.
 */
#include "title/frontend/swf_interpreter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/swf_command_prefix.h"
#include "title/frontend/swf_actions.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/frontend/swf_values.h"
#include "title/frontend/sprite_registries.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSwfStackPushAt, Thiscall, uint8_t(uint32_t self, uint32_t text)> kInterpPush;
constexpr Entry<kSwfStackPopAt, Thiscall, uint32_t(uint32_t self, uint32_t destination)> kInterpPop;
constexpr Entry<kSwfVariablesGetAt, Thiscall, uint32_t(uint32_t self, uint32_t name)> kInterpGetVariable;
constexpr Entry<kSwfGotoFrameAt, Thiscall, void(uint32_t self, uint16_t frame, uint8_t stop)> kInterpGotoFrame;
constexpr Entry<kSwfSeekFrameAt, Thiscall, void(uint32_t self, uint16_t frame)> kInterpSeekFrame;
constexpr Entry<kSwfLevelListFindByNameAt, Thiscall, uint32_t(uint32_t self, uint32_t name)> kInterpFindLevel;
constexpr Entry<kRunFrontEndCommandAt, Thiscall, void(uint32_t timeline, uint32_t text)> kInterpRunCommand;

constexpr uint32_t kInterpTextBound = 4096;  // host reads of action texts
constexpr int kInterpTargetLevels = 8;
// Counts the leading separator and the terminator too: with a one-character separator a name can
// have at most 30 characters.
constexpr uint32_t kInterpTargetSlotBytes = 32;
constexpr uint32_t kInterpLevelNameBytes = 16;

SwfSpriteInstance& Timeline(uint32_t t) { return memory::Ref<SwfSpriteInstance>(t); }
uint32_t StackOf(uint32_t t) { return t + uint32_t(offsetof(SwfSpriteInstance, stack)); }
// The result is a host copy, so cutting the guest text afterwards does not change it. A null
// address reads as an empty text.
std::string HostText(uint32_t text) { return text != 0 ? memory::ReadGuestCString(text, kInterpTextBound) : std::string(); }

// One pop into a 128-byte buffer of its own on the guest stack.
uint32_t PopValue(X86Context& c, guest::StackFrame& frame, uint32_t timeline) {
  // The buffer belongs to the caller's frame, so a popped text stays usable until that frame
  // closes and two operands of one action never overlap.
  const uint32_t buffer = frame.Alloc(kSwfPopBufferBytes);
  return kInterpPop(c, StackOf(timeline), buffer);
}
void PushValue(X86Context& c, uint32_t timeline, uint32_t text) { kInterpPush(c, StackOf(timeline), text); }
void PushLiteral(X86Context& c, guest::StackFrame& frame, uint32_t timeline, const std::string& text) {
  const uint32_t at = frame.Alloc(uint32_t(text.size()) + 1);
  memory::WriteGuestCString(at, text, uint32_t(text.size()) + 1);
  PushValue(c, timeline, at);
}

// Reads the leading integer and ignores the rest: "12abc" gives 12, "0.9" gives 0, and a null or
// non-numeric text gives 0.
int32_t Atoi(uint32_t text) { return std::atoi(HostText(text).c_str()); }

// sscanf with the scan format; empty or unscannable texts stand for 0.
float ScanNumber(X86Context& c, uint32_t text) {
  if (SwfTextEmpty(text)) return 0.0f;
  guest::StackFrame frame(c);
  const uint32_t cell = frame.Alloc(4);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSscanfAt, text, kSwfScanFormat, cell);
  return memory::LoadF32(cell);
}

void PrintInt(X86Context& c, uint32_t buffer, uint32_t format, int32_t value) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, buffer, format, value);
}
void PrintDouble(X86Context& c, uint32_t buffer, uint32_t format, double value) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, double)>(c, libs::kSprintfAddress, buffer, format, value);
}

// A number result: the integral text when it lies within the tolerance of its truncation.
void PushNumber(X86Context& c, uint32_t timeline, float r) {
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kSwfPopBufferBytes);
  // The distance is taken from the truncated value, not from the nearest integer: 2.5 is 0.5 away
  // from 2, and 2.75 is 0.75 away from 2 rather than 0.25 from 3. Negative values truncate toward
  // zero, so -2.5 is also 0.5 away.
  const int32_t t = fpu::Truncate(r);
  if (std::fabs(fpu::Round(c, double(r) - t)) > kSwfIntegralTolerance()) {
    PrintDouble(c, buffer, kSwfFractionalFormat, double(r));
  } else {
    PrintInt(c, buffer, kSwfIntegralFormat, t);
  }
  PushValue(c, timeline, buffer);
}
void PushCount(X86Context& c, uint32_t timeline, int32_t value) {
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kSwfPopBufferBytes);
  PrintInt(c, buffer, kSwfCountFormat, value);
  PushValue(c, timeline, buffer);
}
// The literal is placed in the caller's frame, which must still be open during the push. The texts
// "1" and "0" read back correctly through Atoi, IsTrue and ScanNumber.
void PushTruth(X86Context& c, guest::StackFrame& frame, uint32_t timeline, bool value) {
  PushLiteral(c, frame, timeline, value ? "1" : "0");
}

bool IsWord(uint32_t text, uint32_t word) { return SwfCompareNoCase(text, word) == 0; }
// A number counts as true only when its integer part is above 0, so "-1" and "0.5" are both false
// here.
bool IsTrue(uint32_t text) { return IsWord(text, kSwfTrueWord) || Atoi(text) > 0; }
// Maps the truth words to numbers so that equality can compare words and numbers together:
// "false", "0" and an empty text all become 0.
float TruthNumber(X86Context& c, uint32_t text) {
  if (IsWord(text, kSwfTrueWord)) return kSwfTrueValue();
  if (IsWord(text, kSwfFalseWord)) return 0.0f;
  return ScanNumber(c, text);
}

// Walks '/'-separated components from `from`, cutting the text in place and restoring it.
uint32_t WalkComponents(X86Context& c, uint32_t from, uint32_t text) {
  uint32_t timeline = from;
  uint32_t start = text;
  for (;;) {
    uint32_t end = start;
    while (memory::Load8(end) != 0 && memory::Load8(end) != '/') ++end;
    const uint8_t stop = memory::Load8(end);
    // Empty components are skipped, so "a//b" and "a/b/" lead to the same timeline as "a/b", and
    // an empty text returns `from` itself.
    if (end != start) {
      // kFindChild gets the component as a terminated text, so the separator is overwritten for
      // the call. It is put back before the failure check, which leaves the path unchanged on
      // every return. The text must therefore be in writable memory.
      memory::Store8(end, 0);
      timeline = kFindChild(c, timeline, start, 0);
      memory::Store8(end, stop);
      if (timeline == 0) return 0;
    }
    if (stop == 0) return timeline;
    start = end + 1;
  }
}

uint32_t RootOfMovie(uint32_t timeline) {
  const uint32_t movie = Timeline(timeline).movie;
  return movie != 0 ? memory::Ref<SwfMovie>(movie).rootTimeline : 0;
}

// Splits "path:name" at its first ':'; the timeline is `current` without one. Runs `use`
// with the timeline (or 0 when the path names nothing) and the name, then restores the ':'.
template <class Use>
void WithVariableReference(X86Context& c, uint32_t current, uint32_t reference, Use use) {
  const std::string text = HostText(reference);
  const size_t colon = text.find(':');
  // Without a ':' the whole text is the name, and `use` always gets a valid current timeline.
  if (colon == std::string::npos) {
    use(current, reference);
    return;
  }
  const uint32_t at = reference + uint32_t(colon);
  // For "/a:x" the ':' is at offset 2, so the path reads as "/a" and the name starts at offset 3.
  // The cut lasts until `use` has returned, so `use` must not expect to see the full reference.
  memory::Store8(at, 0);
  const uint32_t timeline = ResolveTargetPath(c, current, reference);
  use(timeline, at + 1);
  memory::Store8(at, ':');
}

// Continues after a branch by `offset` bytes counted from the end of the branch action; a
// walk past either end of the list ends the run.
uint32_t BranchTarget(uint32_t branch, int32_t offset) {
  const SwfAction& b = memory::Ref<SwfAction>(branch);
  if (offset > 0) {
    uint32_t record = b.next;
    if (record == 0) return 0;
    // Adds up record lengths until they cover the offset. With following lengths 3, 2 and 4,
    // offset 5 consumes the first two and returns the third. Offset 4 ends inside the second
    // record and is rounded up to the same target.
    int32_t a = memory::Ref<SwfAction>(record).encodedLength;
    while (a < offset) {
      record = memory::Ref<SwfAction>(record).next;
      if (record == 0) return 0;
      a += memory::Ref<SwfAction>(record).encodedLength;
    }
    return memory::Ref<SwfAction>(record).next;
  }
  if (offset < 0) {
    // The offset counts from the end of the branch, so the branch's own length is used up first.
    // With a 5-byte branch, offset -5 returns the branch itself, and offset -8 returns the 3-byte
    // record before it. An offset that falls inside a record selects the start of that record.
    int32_t a = -int32_t(b.encodedLength);
    uint32_t last = branch;
    uint32_t record = b.prev;
    while (a > offset) {
      if (record == 0) return 0;
      a -= memory::Ref<SwfAction>(record).encodedLength;
      last = record;
      record = memory::Ref<SwfAction>(record).prev;
    }
    return last;
  }
  return b.next;
}

void GotoFrame2(X86Context& c, uint32_t current, uint8_t playFlag) {
  guest::StackFrame frame(c);
  const uint32_t value = PopValue(c, frame, current);
  const std::string text = HostText(value);
  // A signed number ("-5") is a frame number too, so that it clamps to the first frame.
  bool label = false;
  // One character that is neither a digit nor a leading '-' makes the whole text a label. A lone
  // "-" is a label as well, while an empty text counts as the number 0.
  for (size_t i = 0; i < text.size(); ++i) {
    const bool sign = i == 0 && text[i] == '-' && text.size() > 1;
    label = label || !(sign || std::isdigit(static_cast<unsigned char>(text[i])));
  }
  uint16_t f;
  if (label) {
    f = kFindFrameLabel(c, current, value);
    if (f == kSwfNoFrame) {
      // An unknown label stops the timeline where it is, and also cancels any other frame already
      // set as the next one.
      Timeline(current).nextFrame = Timeline(current).currentFrame;
      Timeline(current).playing = 0;
      return;
    }
  } else {
    const int32_t n = std::atoi(text.c_str());
    // Frame numbers in scripts start at 1 and stored ones at 0. With 10 frames, "3" gives 2, "0"
    // gives 0, and "10" or "12" both give 9.
    const int32_t count = Timeline(current).frameCount;
    if (n >= count) f = uint16_t(count - 1);
    else if (n < 1) f = 0;
    else f = uint16_t(n - 1);
  }
  Timeline(current).nextFrame = f;
  kInterpSeekFrame(c, current, f);
  SwfSpriteInstance& t = Timeline(current);
  // nextFrame is read back after the seek instead of reusing f, so a change made to it during the
  // seek carries over into currentFrame.
  t.currentFrame = t.nextFrame;
  t.playing = 1;
  // `playing` is set for both kinds of goto, so the play flag shows only in gotoFlag: 0 sets it, 1
  // clears it, and another value leaves it as it was.
  if (playFlag == 0) t.gotoFlag = 1;
  else if (playFlag == 1) t.gotoFlag = 0;
  t.gotoState |= 3;
}

void CallFrame(X86Context& c, uint32_t current) {
  // Runs the actions of a labelled frame at once, without moving the timeline to that frame. A
  // text starting with ':' names a label on the current timeline, a path with a ':' names one on
  // another timeline, and a text with neither ':' in front nor '/' is taken whole as the label.
  guest::StackFrame frame(c);
  const uint32_t value = PopValue(c, frame, current);
  const std::string text = HostText(value);
  uint32_t timeline = current;
  uint32_t label = value;
  uint32_t restore = 0;
  if (!text.empty() && text[0] == ':') {
    label = value + 1;
  } else if (text.find('/') != std::string::npos) {
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
      restore = value + uint32_t(colon);
      memory::Store8(restore, 0);
      timeline = ResolveTargetPath(c, current, value);
      label = restore + 1;
    } else {
      timeline = ResolveTargetPath(c, current, value);
    }
  }
  if (timeline != 0) {
    const uint16_t f = kFindFrameLabel(c, timeline, label);
    // The index is checked against the frame count before it is used to address the frame array.
    if (f != kSwfNoFrame && f < Timeline(timeline).frameCount) {
      const uint32_t entry = Timeline(timeline).frames + uint32_t(f) * sizeof(SwfFrame);
      for (uint32_t command = memory::Ref<SwfFrame>(entry).firstCommand; command != 0;
           command = memory::Ref<SwfFrameCommand>(command).next) {
        // Other kinds of frame command are skipped. The nested run starts with the called timeline
        // as both running and current, so target changes made there do not reach the caller.
        if (memory::Ref<SwfFrameCommand>(command).kind == kSwfActions)
          RunActions(c, timeline, memory::Ref<SwfFrameCommand>(command).actions);
      }
    }
  }
  if (restore != 0) memory::Store8(restore, ':');
}

void GetUrl2(X86Context& c, uint32_t current) {
  guest::StackFrame frame(c);
  // The target was pushed last, so it comes off before the URL.
  const uint32_t target = PopValue(c, frame, current);
  const uint32_t url = PopValue(c, frame, current);
  const std::string u = HostText(url);
  if (u.empty()) {
    kUnloadLevelByName(c, FrontEndLevelList, target);
    return;
  }
  // The length is checked first because size() - 3 would wrap for shorter texts. Only the last
  // three characters are compared, and a URL with another ending is ignored.
  if (u.size() < 3 || SwfCompareNoCase(url + uint32_t(u.size() - 3), kSwfMovieExtension) != 0) return;
  // The movie is loaded only into a target that begins with the first six characters of the level
  // prefix, compared with case.
  if (HostText(target).compare(0, 6, HostText(kSwfLevelPrefix).substr(0, 6)) == 0 &&
      HostText(target).size() >= 6)
    kLoadSwfMovie(c, FrontEndLevelList, url, 0, target);
}

void Trace(X86Context& c, uint32_t current) {
  guest::StackFrame frame(c);
  const uint32_t value = PopValue(c, frame, current);
  const std::string text = HostText(value);
  const std::string prefix = HostText(kSwfCommandPrefix).substr(0, 3);
  // The command starts after the three prefix characters and one more. Requiring more than 3
  // characters keeps value + 4 at or before the terminator, so a text of exactly 4 characters runs
  // an empty command.
  if (text.size() > 3 && text.compare(0, 3, prefix) == 0)
    kInterpRunCommand(c, current, value + 4);
  else
    NoteTraceWithoutPrefix(value);
}

void RunOneByte(X86Context& c, uint32_t running, uint32_t& current, int32_t code) {
  guest::StackFrame frame(c);
  // C keeps the timeline that was current on entry. The frame stays open for the whole action, so
  // popped texts and literals last until the return. The last pushed operand pops first and is the
  // right-hand one: pushing 7, then 2, then subtracting gives 5.
  const uint32_t C = current;
  switch (code) {
    // NextFrame and PrevFrame go to their frame and stop there, as GotoFrame does.
    case 0x04: kInterpGotoFrame(c, C, uint16_t(Timeline(C).currentFrame + 1), 1); break;
    case 0x05: kInterpGotoFrame(c, C, uint16_t(Timeline(C).currentFrame - 1), 1); break;
    case 0x06: {
      SwfSpriteInstance& t = Timeline(C);
      t.gotoState |= 1;
      t.playing = 1;
      t.gotoFlag = 0;
      // The timeline advances only when no different next frame has been set; otherwise the frame
      // already chosen stands.
      if (t.currentFrame == t.nextFrame) kAdvanceFrame(c, C);
      break;
    }
    // Making nextFrame equal to currentFrame also drops a frame change that had been set but not
    // carried out.
    case 0x07: Timeline(C).nextFrame = Timeline(C).currentFrame; Timeline(C).playing = 0; break;
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: {
      const uint32_t a = PopValue(c, frame, C);
      const uint32_t b = PopValue(c, frame, C);
      const float x = ScanNumber(c, a);
      const float y = ScanNumber(c, b);
      double r;
      // An empty divisor scans as 0, so the division branch replaces it with kSwfEmptyDivisor().
      if (code == 0x0A) r = fpu::Round(c, double(y) + x);
      else if (code == 0x0B) r = fpu::Round(c, double(y) - x);
      else if (code == 0x0C) r = fpu::Round(c, double(y) * x);
      else r = fpu::Round(c, double(y) / (SwfTextEmpty(a) ? kSwfEmptyDivisor() : x));
      PushNumber(c, C, float(r));
      break;
    }
    case 0x0E: {
      const uint32_t a = PopValue(c, frame, C);
      const uint32_t b = PopValue(c, frame, C);
      // Equality is numeric and within a tolerance, unlike the text comparison of code 0x13.
      const double d = fpu::Round(c, double(TruthNumber(c, b)) - TruthNumber(c, a));
      PushTruth(c, frame, C, std::fabs(d) < kSwfIntegralTolerance());
      break;
    }
    case 0x0F: {
      // Operands pop in reverse, so this tests whether the first pushed number is below the
      // second.
      const uint32_t a = PopValue(c, frame, C);
      const uint32_t b = PopValue(c, frame, C);
      PushTruth(c, frame, C, ScanNumber(c, b) < ScanNumber(c, a));
      break;
    }
    case 0x10: case 0x11: {
      // Both operands are popped before either is tested, so the stack drops by the same amount
      // whatever their values.
      const uint32_t a = PopValue(c, frame, C);
      const uint32_t b = PopValue(c, frame, C);
      const bool x = IsTrue(a), y = IsTrue(b);
      PushTruth(c, frame, C, code == 0x10 ? (x && y) : (x || y));
      break;
    }
    case 0x12: {
      const uint32_t a = PopValue(c, frame, C);
      bool r;
      if (IsWord(a, kSwfTrueWord)) r = false;
      else if (IsWord(a, kSwfFalseWord)) r = true;
      else r = Atoi(a) == 0;
      PushTruth(c, frame, C, r);
      break;
    }
    case 0x13: case 0x29: {
      const uint32_t a = PopValue(c, frame, C);
      const uint32_t b = PopValue(c, frame, C);
      PushTruth(c, frame, C, code == 0x13 ? SwfCompare(a, b) == 0 : SwfCompare(b, a) < 0);
      break;
    }
    case 0x14: PushCount(c, C, int32_t(SwfTextLength(PopValue(c, frame, C)))); break;
    case 0x15: {
      // Pops the count, then the index, then the text. The index starts at 1: "hello" with index 2
      // and count 3 starts at offset 1 and gives "ell". A negative count takes the rest of the
      // text.
      const int32_t count = Atoi(PopValue(c, frame, C));
      int32_t index = Atoi(PopValue(c, frame, C));
      const std::string text = HostText(PopValue(c, frame, C));
      if (index < 1) index = 1;
      // The start and the length are kept inside the popped text.
      const size_t start = std::min(size_t(index - 1), text.size());
      const size_t rest = text.size() - start;
      const size_t length = count < 0 ? rest : std::min(size_t(count), rest);
      PushLiteral(c, frame, C, text.substr(start, length));
      break;
    }
    case 0x18: {
      const int32_t v = Atoi(PopValue(c, frame, C));
      const uint32_t buffer = frame.Alloc(kSwfPopBufferBytes);
      PrintInt(c, buffer, kSwfIntegralFormat, v);
      PushValue(c, C, buffer);
      break;
    }
    case 0x1C: {
      const uint32_t reference = PopValue(c, frame, C);
      if (IsWord(reference, kSwfReservedVariable)) {
        PushValue(c, C, kSwfDefaultText);
        break;
      }
      WithVariableReference(c, C, reference, [&](uint32_t timeline, uint32_t name) {
        if (timeline == 0) return;
        const uint32_t value = kInterpGetVariable(c, timeline + uint32_t(offsetof(SwfSpriteInstance, variables)), name);
        // A variable that is not set reads as the default text, so the next action still finds an
        // operand.
        PushValue(c, C, value != 0 ? value : uint32_t(kSwfDefaultText));
      });
      break;
    }
    case 0x1D: {
      const uint32_t value = PopValue(c, frame, C);
      uint32_t reference = PopValue(c, frame, C);
      // An empty path before the ':' would resolve to 0 and the assignment would be dropped.
      // Skipping the ':' makes ":x" set x on the current timeline.
      if (memory::Load8(reference) == ':') ++reference;
      WithVariableReference(c, C, reference, [&](uint32_t timeline, uint32_t name) {
        if (timeline != 0) kSetVariable(c, timeline, name, value, 1);
      });
      break;
    }
    case 0x20: {
      const uint32_t path = PopValue(c, frame, running);
      const uint32_t t = ResolveTargetPath(c, running, path);
      // An empty or unknown path returns the target to the running timeline.
      current = t != 0 ? t : running;
      break;
    }
    case 0x21: {
      const uint32_t a = PopValue(c, frame, C);
      const uint32_t b = PopValue(c, frame, C);
      const std::string x = HostText(a), y = HostText(b);
      // The joined text must fit a pop buffer together with its terminator, as later actions pop
      // into buffers of that size. A longer result is not pushed.
      if (x.size() + y.size() <= kSwfPopBufferBytes - 1) PushLiteral(c, frame, C, y + x);
      break;
    }
    case 0x22: {
      const int32_t n = Atoi(PopValue(c, frame, C));
      const uint32_t path = PopValue(c, frame, C);
      const uint32_t t = ResolveTargetPath(c, C, path);
      // A path that is empty or names nothing falls back to the current timeline.
      const uint32_t text = GetSpriteProperty(c, t != 0 ? t : C, n);
      PushValue(c, C, text != 0 ? text : uint32_t(kSwfDefaultText));
      break;
    }
    case 0x23: {
      // Pops in reverse order of pushing: value, property index, then path.
      const uint32_t value = PopValue(c, frame, C);
      const int32_t n = Atoi(PopValue(c, frame, C));
      const uint32_t path = PopValue(c, frame, C);
      const uint32_t t = ResolveTargetPath(c, C, path);
      SetSpriteProperty(c, t != 0 ? t : C, n, value);
      break;
    }
    case 0x26: Trace(c, C); break;
    case 0x30: {
      // The number is drawn before the maximum is examined, so the generator moves on even when
      // the maximum is 0. Only the part above the low 16 bits is used, and the remainder keeps it
      // below the maximum: 10 gives 0 to 9.
      const uint32_t h = math::kRandomNext(c) >> 16;
      const int32_t m = Atoi(PopValue(c, frame, C));
      // A maximum of 0 gives 0 rather than a divide error.
      PushCount(c, C, m == 0 ? 0 : int32_t(h) % m);
      break;
    }
    case 0x32: {
      const std::string text = HostText(PopValue(c, frame, C));
      // Only a text of one character has a code: "A" gives 65, while an empty text or "AB" gives
      // 0. The byte is read as signed, so 0xE9 gives -23.
      PushCount(c, C, text.size() <= 1 ? int32_t(int8_t(text.empty() ? 0 : text[0])) : 0);
      break;
    }
    case 0x33: {
      const int32_t v = Atoi(PopValue(c, frame, C));
      const uint32_t buffer = frame.Alloc(kSwfPopBufferBytes);
      PrintInt(c, buffer, kSwfCharacterFormat, v);
      PushValue(c, C, buffer);
      break;
    }
    case 0x34: PushCount(c, C, int32_t(platform::kGetElapsedTime(c))); break;
    default: break;
  }
}

// Runs one long action; returns true when a branch was taken (`next` then holds its target).
bool RunLong(X86Context& c, uint32_t running, uint32_t& current, uint32_t record, uint32_t& next) {
  // `next` already holds the following record on entry and changes only when a branch is taken.
  // Working on a copy of the record keeps its operands steady across the calls below.
  const SwfAction a = memory::Ref<SwfAction>(record);
  const uint32_t C = current;
  switch (a.code) {
    case kSwfActionGotoFrame: kInterpGotoFrame(c, C, a.frame, 1); break;
    case kSwfActionGetUrl:
      // An empty URL unloads the named target, if there is one. A load uses the fixed level name
      // instead of the record's target.
      if (SwfTextEmpty(a.url)) {
        if (a.target != 0) kUnloadLevelByName(c, FrontEndLevelList, a.target);
      } else {
        kLoadSwfMovie(c, FrontEndLevelList, a.url, 0, kSwfGetUrlLevelName);
      }
      break;
    case kSwfActionSetTarget: {
      // An empty target, or one starting with a space, ends the redirection.
      if (SwfTextEmpty(a.target) || memory::Load8(a.target) == ' ') {
        current = running;
      } else {
        // Targets resolve from the running timeline, not the current one, so they do not nest:
        // target "a" followed by target "b" selects b under the running timeline, not under a.
        const uint32_t t = ResolveTargetPath(c, running, a.target);
        current = t != 0 ? t : running;
      }
      break;
    }
    case kSwfActionGoToLabel: kGotoLabel(c, C, a.label, 0); break;
    case kSwfActionPush: PushValue(c, C, a.pushValue != 0 ? a.pushValue : uint32_t(kSwfDefaultText)); break;
    // A target of 0 is also passed on as a taken branch, and it ends the run.
    case kSwfActionJump: next = BranchTarget(record, a.branchOffset); return true;
    case kSwfActionGetUrl2: GetUrl2(c, C); break;
    case kSwfActionIf: {
      guest::StackFrame frame(c);
      // The condition is read as an integer, so a negative number also branches, while "0.5" does
      // not.
      if (Atoi(PopValue(c, frame, C)) != 0) {
        next = BranchTarget(record, a.branchOffset);
        return true;
      }
      break;
    }
    case 0x9E: CallFrame(c, C); break;
    case kSwfActionGotoFrame2: GotoFrame2(c, C, a.playFlag); break;
    default: break;
  }
  return false;
}

// Prints a stored property: the count format when it is within the tolerance of its
// truncation, else `format`.
void PrintProperty(X86Context& c, float value, uint32_t format) {
  const int32_t t = fpu::Truncate(value);
  // kSwfEmptyDivisor() serves as the tolerance here, so changing it affects both property printing
  // and division by an empty text.
  if (std::fabs(fpu::Round(c, double(value) - t)) > kSwfEmptyDivisor()) {
    PrintDouble(c, kSwfPropertyText, format, double(value));
  } else {
    PrintInt(c, kSwfPropertyText, kSwfCountFormat, t);
  }
}

// The slash path of a timeline's names, root first; a path deeper than the slots, or a part
// or a whole that does not fit, names nothing.
void WriteTargetPath(uint32_t timeline) {
  std::vector<std::string> parts;
  const std::string separator = HostText(kSwfPathSeparator);
  bool fits = true;
  // Collects names from the timeline upward and stops at the first one without a name. For "ok"
  // inside "menu" the parts are gathered as ok, menu and joined in reverse, so the outer name
  // comes first.
  for (uint32_t t = timeline; t != 0 && Timeline(t).name != 0; t = Timeline(t).parent) {
    const std::string part = separator + HostText(Timeline(t).name);
    if (int(parts.size()) == kInterpTargetLevels || part.size() > kInterpTargetSlotBytes - 1) {
      fits = false;
      break;
    }
    parts.push_back(part);
  }
  std::string joined;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) joined += *it;
  // A path that does not fit becomes empty rather than shortened, since a shortened path could
  // name a different timeline.
  if (!fits || joined.size() > kSwfPropertyTextBytes - 1) joined.clear();
  memory::WriteGuestCString(kSwfPropertyText, joined, kSwfPropertyTextBytes);
}

}  // namespace

void RunActions(X86Context& c, uint32_t timeline, uint32_t first) {
  // The current target is local to the run, so each run starts out aimed at its own timeline.
  uint32_t current = timeline;
  for (uint32_t record = first; record != 0;) {
    const int32_t code = memory::Ref<SwfAction>(record).code;
    // The successor is read before the action runs, and RunLong overwrites it through the
    // reference when it branches. That is why its return value is not needed here.
    uint32_t next = memory::Ref<SwfAction>(record).next;
    // In hexadecimal the ranges are 0x04 to 0x37 for short codes, and 0x81 and 0x83 to 0x9F for
    // long ones. Other codes are passed over.
    if (code >= 4 && code <= 55) {
      RunOneByte(c, timeline, current, code);
    } else if (code == 129 || (code >= 131 && code <= 159)) {
      RunLong(c, timeline, current, record, next);
    }
    record = next;
  }
}
GUEST_ROUTINE(kRunActionsAt, RunActions, guest::Cdecl);

// Returns 0 when the path is empty or names nothing, and each caller decides what that means:
// property and set-target actions fall back to a timeline, while variable access and frame calls
// do nothing.
uint32_t ResolveTargetPath(X86Context& c, uint32_t timeline, uint32_t path) {
  if (SwfTextEmpty(path)) return 0;
  const std::string p = HostText(path);
  if (p == "/") return RootOfMovie(timeline);
  if (p.compare(0, 3, "../") == 0) {
    size_t at = 0;
    uint32_t t = timeline;
    // Each "../" climbs one parent, so "../../a" looks for a under the grandparent. Comparing at
    // the very end of the text is valid and does not match, which ends the loop for "../" alone.
    while (p.compare(at, 3, "../") == 0) {
      t = Timeline(t).parent;
      if (t == 0) return 0;
      at += 3;
    }
    if (at == p.size()) return t;
    return WalkComponents(c, t, path + uint32_t(at));
  }
  if (p[0] == '/') {
    const uint32_t root = RootOfMovie(timeline);
    return root != 0 ? WalkComponents(c, root, path + 1) : 0;
  }
  if (p[0] == '_') {
    const size_t slash = p.find('/');
    const std::string head = p.substr(0, slash);
    // The name must fit the 16-byte buffer with its terminator, so at most 15 characters,
    // including the '_'.
    if (head.size() > kInterpLevelNameBytes - 1) return 0;
    guest::StackFrame frame(c);
    const uint32_t buffer = frame.Alloc(kInterpLevelNameBytes);
    // The part before the '/' is copied into its own buffer, so unlike WalkComponents this lookup
    // does not cut the path.
    memory::WriteGuestCString(buffer, head, kInterpLevelNameBytes);
    if (head.compare(0, 6, HostText(kSwfLevelPrefix).substr(0, 6)) == 0 && head.size() >= 6) {
      const uint32_t list = FrontEndLevelList;
      const uint32_t movie = list != 0 ? kInterpFindLevel(c, list, buffer) : 0;
      if (movie == 0) return 0;
      const uint32_t root = memory::Ref<SwfMovie>(movie).rootTimeline;
      // Without anything after the level name, or with only a '/', the level's root is the answer;
      // otherwise the walk starts just after the '/'.
      if (slash == std::string::npos || slash + 1 == p.size()) return root;
      return root != 0 ? WalkComponents(c, root, path + uint32_t(slash + 1)) : 0;
    }
    return kFindChild(c, timeline, buffer, 0);
  }
  return WalkComponents(c, timeline, path);
}
GUEST_ROUTINE(kResolveTargetPathAt, ResolveTargetPath, guest::Cdecl);

uint32_t GetSpriteProperty(X86Context& c, uint32_t timeline, int32_t index) {
  const SwfSpriteInstance t = Timeline(timeline);
  // A timeline without a property record reads as one full of zeros, so each property below takes
  // its default.
  const SwfDisplayProperties p =
      t.properties != 0 ? memory::Ref<SwfDisplayProperties>(t.properties) : SwfDisplayProperties{};
  switch (index) {
    case 0: case 1: {
      // The record holds addresses of float cells rather than the values; 0 means no cell has been
      // set. The position then comes from the owner's matrix.
      const uint32_t cell = index == 0 ? p.x : p.y;
      float value = 0.0f;  // a root has no placement: it stands at the origin
      if (cell != 0) {
        value = memory::LoadF32(cell);
      } else if (t.owner != 0) {
        const SwfMatrix& m = memory::Ref<SwfSprite>(t.owner).matrix;
        value = index == 0 ? m.tx : m.ty;
      }
      PrintProperty(c, value, kSwfFractionalFormat);
      return kSwfPropertyText;
    }
    case 2: case 3: case 6: {
      const uint32_t cell = index == 2 ? p.xScale : index == 3 ? p.yScale : p.alpha;
      // An unset scale or alpha returns a fixed text and leaves the shared buffer untouched.
      if (cell == 0) return kSwfScaleText;
      PrintProperty(c, memory::LoadF32(cell), kSwfScanFormat);
      return kSwfPropertyText;
    }
    // Stored frames start at 0 but are reported from 1, matching the numbers GotoFrame2 accepts.
    case 4: PrintInt(c, kSwfPropertyText, kSwfCountFormat, t.currentFrame + 1); return kSwfPropertyText;
    case 5: PrintInt(c, kSwfPropertyText, kSwfCountFormat, t.frameCount); return kSwfPropertyText;
    case 7: PrintInt(c, kSwfPropertyText, kSwfCountFormat, t.visible != 0 ? 1 : 0); return kSwfPropertyText;
    case 10:
      if (p.rotation == 0) return kSwfRotationText;
      PrintDouble(c, kSwfPropertyText, kSwfScanFormat, double(memory::LoadF32(p.rotation)));
      return kSwfPropertyText;
    case 11: WriteTargetPath(timeline); return kSwfPropertyText;
    case 12: PrintInt(c, kSwfPropertyText, kSwfCountFormat, t.framesLoaded); return kSwfPropertyText;
    // A name set through property 13 takes precedence over the timeline's own name.
    // WriteTargetPath uses only the latter.
    case 13: return p.name != 0 ? p.name : t.name;
    default: return 0;
  }
}
GUEST_ROUTINE(kGetSpritePropertyAt, GetSpriteProperty, guest::Cdecl);

void SetSpriteProperty(X86Context& c, uint32_t timeline, int32_t index, uint32_t value) {
  // Visibility is kept in the timeline itself, so it needs no property record.
  if (index == 7) {
    Timeline(timeline).visible = Atoi(value) != 0 ? 1 : 0;
    return;
  }
  // The record is created the first time a property other than visibility is set. If the
  // allocation fails, the timeline is left unchanged.
  if (Timeline(timeline).properties == 0) {
    const uint32_t record = core::kAllocWithTagA(c, sizeof(SwfDisplayProperties));
    if (record == 0) return;
    Timeline(timeline).properties = kSwfDisplayPropertiesOpsConstruct(c, record);
  }
  const uint32_t props = Timeline(timeline).properties;
  size_t offset;
  switch (index) {
    case 0: offset = offsetof(SwfDisplayProperties, x); break;
    case 1: offset = offsetof(SwfDisplayProperties, y); break;
    case 2: offset = offsetof(SwfDisplayProperties, xScale); break;
    case 3: offset = offsetof(SwfDisplayProperties, yScale); break;
    case 6: offset = offsetof(SwfDisplayProperties, alpha); break;
    case 10: offset = offsetof(SwfDisplayProperties, rotation); break;
    case 13:
      // The name can be set once through this property; later values are ignored.
      if (memory::Ref<SwfDisplayProperties>(props).name == 0)
        memory::Ref<SwfDisplayProperties>(props).name = SwfCopyText(c, value);
      return;
    default: return;
  }
  const uint32_t field = props + uint32_t(offset);
  // The cell is allocated on the first assignment and reused afterwards. If the allocation fails,
  // the field stays 0 and the property keeps reading as unset.
  if (memory::Load32(field) == 0) {
    const uint32_t cell = core::kAllocWithTagA(c, 4);
    if (cell == 0) return;
    memory::Store32(field, cell);
  }
  const uint32_t cell = memory::Load32(field);
  float v = ScanNumber(c, value);
  // Scales and alpha are stored multiplied by kSwfPropertyScale(), while x, y and rotation are
  // stored as scanned.
  if (index == 2 || index == 3 || index == 6) v = float(fpu::Round(c, double(v) * kSwfPropertyScale()));
  memory::StoreF32(cell, v);
}
GUEST_ROUTINE(kSetSpritePropertyAt, SetSpriteProperty, guest::Cdecl);

}  // namespace frontend
