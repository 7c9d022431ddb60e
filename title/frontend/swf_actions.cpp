/*
 * Decodes the action bytes of a movie stream into heap records and links them into the doubly
 * linked list of a frame command. SwfDoActionTag calls SwfDecodeActions until it returns 0, and
 * each call takes one action from the movie's shared read position, which has to stand on an
 * action code. A record owns its texts: the setters free the old copy before storing a new one,
 * CopyFrom duplicates them and Destruct frees them. Construct therefore has to run before a setter
 * does.
 */
#include "title/frontend/swf_actions.h"

#include <cstring>
#include <string>

#include "host/runtime/memory.h"
#include "title/core/guest_text.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_command_prefix.h"
#include "title/frontend/swf_stream.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

using guest::Thiscall;

SwfAction& Action(uint32_t a) { return memory::Ref<SwfAction>(a); }

// The owned-copy rule of the four texts: the old one freed, a non-empty new one copied.
void SetOwned(X86Context& c, uint32_t self, size_t offset, uint32_t text) {
  // The old text goes first, so the text passed in must not be the pointer this field already
  // holds.
  SwfFreeText(c, self + uint32_t(offset));
  memory::Store32(self + uint32_t(offset), SwfCopyText(c, text));
}

// Destruct and CopyFrom walk this table, so an owned text left out of it would leak and would be
// shared between copies.
constexpr size_t kSwfActionTexts[] = {offsetof(SwfAction, url), offsetof(SwfAction, target),
                                      offsetof(SwfAction, pushValue), offsetof(SwfAction, label)};

}  // namespace

uint32_t SwfActionOps::Construct(uint32_t self) {
  memory::FillGuest(self, 0, sizeof(SwfAction));
  // One byte is the whole size of an action with a code below 0x80; the decoder replaces the value
  // for longer ones.
  Action(self).encodedLength = 1;
  return self;
}
GUEST_ROUTINE(kSwfActionConstructAt, SwfActionOps::Construct, guest::Thiscall);

// Neither the neighbours' links nor the record's own memory is dealt with here, so a list walker
// must read next before the call.
void SwfActionOps::Destruct(X86Context& c, uint32_t self) {
  Action(self).prev = 0;
  Action(self).next = 0;
  for (size_t offset : kSwfActionTexts) SwfFreeText(c, self + uint32_t(offset));
}
GUEST_ROUTINE(kSwfActionDestructAt, SwfActionOps::Destruct, guest::Thiscall);

void SwfActionOps::CopyFrom(X86Context& c, uint32_t self, uint32_t source) {
  const SwfAction s = Action(source);
  SwfAction& d = Action(self);
  // For a moment both records name the same texts; the loop then gives the copy its own. Texts
  // that self held before are overwritten without being freed, so self should hold none.
  d = s;
  for (size_t offset : kSwfActionTexts)
    memory::Store32(self + uint32_t(offset), SwfCopyText(c, memory::Load32(source + uint32_t(offset))));
  Action(self).prev = 0;
  Action(self).next = 0;
}
GUEST_ROUTINE(kSwfActionCopyFromAt, SwfActionOps::CopyFrom, guest::Thiscall);

void SwfActionOps::SetUrl(X86Context& c, uint32_t self, uint32_t text) { SetOwned(c, self, offsetof(SwfAction, url), text); }
GUEST_ROUTINE(kSwfActionSetUrlAt, SwfActionOps::SetUrl, guest::Thiscall);

void SwfActionOps::SetTarget(X86Context& c, uint32_t self, uint32_t text) {
  SetOwned(c, self, offsetof(SwfAction, target), text);
}
GUEST_ROUTINE(kSwfActionSetTargetAt, SwfActionOps::SetTarget, guest::Thiscall);

void SwfActionOps::SetPushValue(X86Context& c, uint32_t self, uint32_t text) {
  SetOwned(c, self, offsetof(SwfAction, pushValue), text);
}
GUEST_ROUTINE(kSwfActionSetPushValueAt, SwfActionOps::SetPushValue, guest::Thiscall);

void SwfActionOps::SetLabel(X86Context& c, uint32_t self, uint32_t text) {
  SetOwned(c, self, offsetof(SwfAction, label), text);
}
GUEST_ROUTINE(kSwfActionSetLabelAt, SwfActionOps::SetLabel, guest::Thiscall);

// Returns 0 at the list's closing byte and also when no record could be allocated; the caller
// cannot tell the two apart.
uint32_t SwfDecodeActions(X86Context& c, uint32_t movie) {
  // Where a list ends, the host's reading of the texts pushed for a Trace ends with it.
  const uint8_t code = SwfReadAlignedByte(movie);
  if (code == 0) {
    NoteDecodedAction(0);
    return 0;
  }
  const uint32_t action = core::kAllocWithTagA(c, sizeof(SwfAction));
  if (action == 0) {
    NoteDecodedAction(0);
    return 0;
  }
  SwfActionOps::Construct(action);
  Action(action).code = code;
  SwfMovie& m = memory::Ref<SwfMovie>(movie);
  // A short action ends right after its code byte, so this position already stands for codes below
  // 0x80.
  uint32_t end = m.position;
  if (code >= 0x80) {
    const uint16_t length = kReadU16(c, movie);
    // The three extra bytes are the code and the 16-bit length: a payload of 3 gives 6.
    Action(action).encodedLength = uint16_t(length + 3);
    // The position is read after the length word has been consumed, so end is the first byte past
    // the payload.
    end = memory::Ref<SwfMovie>(movie).position + length;
  }
  switch (code) {
    case kSwfActionGotoFrame: Action(action).frame = kReadU16(c, movie); break;
    case kSwfActionGetUrl: {
      SwfActionOps::SetUrl(c, action, kReadString(c, movie));
      SwfActionOps::SetTarget(c, action, kReadString(c, movie));
      break;
    }
    case kSwfActionWaitForFrame:
      Action(action).frame = kReadU16(c, movie);
      Action(action).skipCount = SwfReadAlignedByte(movie);
      break;
    case kSwfActionWaitForFrame2: Action(action).skipCount = SwfReadAlignedByte(movie); break;
    case kSwfActionSetTarget: SwfActionOps::SetTarget(c, action, kReadString(c, movie)); break;
    case kSwfActionGoToLabel: SwfActionOps::SetLabel(c, action, kReadString(c, movie)); break;
    // Just the first value of a push is kept, and only for types 0 and 1; other types leave
    // pushValue null.
    case kSwfActionPush: {
      const uint8_t type = SwfReadAlignedByte(movie);
      if (type == 0) {
        SwfActionOps::SetPushValue(c, action, kReadString(c, movie));
      } else if (type == 1) {
        const uint32_t bits = kReadU32(c, movie);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // The formatter takes a double as two 32-bit words, low word first: 1.5f widens to the
        // words 0 and 0x3FF80000.
        const double wide = value;
        uint32_t words[2];
        std::memcpy(words, &wide, sizeof words);
        const std::string text = core::FormatGuest(kSwfPushNumberFormat, {words[0], words[1]});
        memory::WriteGuestCString(kSwfFormatBuffer, text, kSwfFormatBufferBytes);
        // The buffer is shared, so the text has to be copied out before something else is
        // formatted.
        SwfActionOps::SetPushValue(c, action, kSwfFormatBuffer);
      }
      break;
    }
    case kSwfActionJump:
    case kSwfActionIf: Action(action).branchOffset = int16_t(kReadU16(c, movie)); break;
    case kSwfActionGetUrl2: Action(action).getUrlMethod = SwfReadAlignedByte(movie); break;
    case kSwfActionGotoFrame2: Action(action).playFlag = SwfReadAlignedByte(movie); break;
    default: break;
  }
  // Unread payload is skipped here, whatever the case consumed, which keeps the next call on an
  // action code.
  memory::Ref<SwfMovie>(movie).position = end;
  NoteDecodedAction(action);
  return action;
}
GUEST_ROUTINE(kSwfDecodeActionsAt, SwfDecodeActions, guest::Cdecl);

void SwfDoActionTag(X86Context& c, uint32_t movie) {
  const uint32_t command = core::kAllocWithTagA(c, sizeof(SwfFrameCommand));
  // Without a command the actions have nowhere to go; the tag loop skips the record's bytes.
  if (command == 0) return;
  kSwfFrameCommandOpsConstruct(c, command, 4);
  uint32_t tail = 0;
  for (uint32_t action = SwfDecodeActions(c, movie); action != 0; action = SwfDecodeActions(c, movie)) {
    Action(action).prev = tail;
    Action(action).next = 0;
    if (tail == 0)
      memory::Ref<SwfFrameCommand>(command).actions = action;
    else
      Action(tail).next = action;
    tail = action;
  }
  // The command is added even when its list came out empty.
  kAddFrameCommand(c, memory::Ref<SwfMovie>(movie).currentTimeline, command);
}
GUEST_ROUTINE(kSwfDoActionTagAt, SwfDoActionTag, guest::Cdecl);

}  // namespace frontend
