/*
 * Plays a sprite's timeline by replaying each frame's command chain onto its display list. Showing
 * a frame goes through RunFrame; SeekFrame rebuilds one by clearing the list and running frames 0
 * up to it without actions, and the go-to methods build on that. They cooperate through playing,
 * currentFrame, nextFrame, gotoState and gotoFlag in the guest record: a go-to stores its target
 * and request bits, which RunFrame, HandleEvent or the next clock advance picks up. RunFrame
 * zeroes gotoState as it starts, so a request has to be written after seeking. CreateTextFields
 * prepares the named children that placements look up later.
 */
#include "title/frontend/swf_timeline.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/sprite_registries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_sprite.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Guest routines called by address, with self passed first as the this pointer. The signature
// decides how the arguments are laid out, so it has to match the routine; the tests put their
// fakes at these same addresses.
constexpr Entry<kSwfDisplayListPlaceAt, Thiscall,
                void(uint32_t self, uint32_t character, uint16_t depth, uint32_t matrix, uint32_t transform,
                     int32_t ratio, uint16_t clipDepth)>
    kTimelinePlace;
constexpr Entry<kSwfDisplayListRemoveAt, Thiscall, uint32_t(uint32_t self, uint32_t character, uint16_t depth)>
    kTimelineRemove;
constexpr Entry<kSwfDisplayListResetPoolAt, Thiscall, void(uint32_t self)> kTimelineResetPool;
constexpr Entry<kSwfFindNamedChildAt, Thiscall, uint32_t(uint32_t self, uint32_t name, int32_t id)>
    kTimelineFindNamedChild;
constexpr Entry<kSwfAddNamedChildAt, Thiscall, void(uint32_t self, uint32_t child, int32_t id, uint16_t depth)>
    kTimelineAddNamedChild;
constexpr Entry<kSwfAddTextFieldAt, Thiscall, uint32_t(uint32_t self, uint32_t definition)> kTimelineAddTextField;
constexpr Entry<kSwfClearTextFieldsAt, Thiscall, void(uint32_t self)> kTimelineClearTextFields;
constexpr Entry<kSwfClearDisplayTreeAt, Thiscall, void(uint32_t self)> kTimelineClearDisplayTree;
constexpr Entry<kSwfFrameCommandClearAt, Thiscall, void(uint32_t self)> kTimelineClearCommand;
constexpr Entry<kSwfSpriteCloneAt, Thiscall, uint32_t(uint32_t self, uint32_t source, uint32_t name)>
    kTimelineCloneSprite;
constexpr Entry<kSwfLevelListRootOfAt, Thiscall, uint32_t(uint32_t self, int32_t number)> kTimelineRootOf;

// The reference points straight into guest memory, so a field changed by a call in between shows
// its new value at the next read.
SwfSpriteInstance& T(uint32_t self) { return memory::Ref<SwfSpriteInstance>(self); }
uint32_t At(uint32_t self, size_t offset) { return self + uint32_t(offset); }

// Dispatches through the character's own table, so the effect depends on its kind. The character
// must not be null; callers check first.
void Notify(X86Context& c, uint32_t character) {
  guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(character, kSwfSlotNotify), character);
}
int32_t KindOf(uint32_t character) { return memory::Ref<SwfCharacter>(character).kind; }
// Does no range check: the table must exist and the frame be below frameCount. With 8-byte entries
// frame 2 lies at frames + 16.
uint32_t FrameEntry(uint32_t self, uint32_t frame) { return T(self).frames + frame * uint32_t(sizeof(SwfFrame)); }

// Resolves what a place command really shows before handing it to the display list: a named child,
// a text field or the character itself. A part whose flag is clear is passed as 0, whatever the
// command holds in that field.
void PlaceCommand(X86Context& c, uint32_t self, uint16_t frame, uint32_t command) {
  const SwfFrameCommand& k = memory::Ref<SwfFrameCommand>(command);
  uint32_t character = (k.flags & kSwfPlaceHasCharacter) ? k.character : 0;
  // This is the address inside the command, not a copy of the matrix.
  const uint32_t matrix = (k.flags & kSwfPlaceHasMatrix) ? At(command, offsetof(SwfFrameCommand, matrix)) : 0;
  const uint32_t transform =
      (k.flags & kSwfPlaceHasColorTransform) ? At(command, offsetof(SwfFrameCommand, colorTransform)) : 0;
  const uint16_t clipDepth = (k.flags & kSwfPlaceHasClipDepth) ? k.clipDepth : 0;
  if (k.flags & kSwfPlaceHasName) {
    // A name is accepted for sprites alone; a named shape, or a name without a character, places
    // nothing.
    if (character == 0 || KindOf(character) != kSwfSprite) return;
    // The lookup uses the character's address as id, the same id under which CreateTextFields
    // registers the child.
    character = kTimelineFindNamedChild(c, self, k.name, int32_t(k.character));
    if (character == 0) return;
    if (frame != 0) Notify(c, character);
  } else if (character != 0 && KindOf(character) == kSwfSprite) {
    const uint32_t instance = memory::Ref<SwfSprite>(character).instance;
    // An unnamed sprite is placed as it is, so its one instance takes the timeline that placed it
    // last as parent.
    if (instance != 0) T(instance).parent = self;
  } else if (character != 0 && KindOf(character) == kSwfEditText) {
    const SwfEditText& d = memory::Ref<SwfEditText>(character);
    // An edit text is not placed itself: the timeline's own field for it goes on the list, found
    // by variable name and id or made now. If none can be made, the placement is dropped.
    uint32_t field = kFindTextField(c, self, d.variableName, d.base.id);
    if (field == 0) field = kTimelineAddTextField(c, self, character);
    if (field == 0) return;
    character = field;
  }
  // Depth and ratio are read after the calls above and are passed on without a flag test.
  const SwfFrameCommand& again = memory::Ref<SwfFrameCommand>(command);
  kTimelinePlace(c, self, character, again.depth, matrix, transform, again.ratio, clipDepth);
}

// The advance of Tick and TickAndDraw; `looping` says whether the looping bit is consulted.
bool Advance(X86Context& c, uint32_t self, bool looping) {
  bool changed = false;
  const uint32_t now = SwfCurrentTime;
  // More than a full period must have passed: with a period of 40 and a start of 1000, time 1040
  // does nothing and 1041 advances. The unsigned difference stays right when the clock wraps past
  // zero.
  if (T(self).playing == 1 && now - T(self).startTime > T(self).framePeriod) {
    kAdvanceFrame(c, self);
    // The period restarts from now, so a late tick advances one frame and does not catch up on
    // missed ones.
    T(self).startTime = SwfCurrentTime;
    // Frame 0 starts from an empty list; later frames build on what is already shown.
    if (T(self).currentFrame == 0) kSwfDisplayListOpsClear(c, self);
    changed = SwfTimelineOps::RunFrame(c, self, T(self).currentFrame, 1) != 0;
    SwfSpriteInstance& t = T(self);
    // Read after the frame's actions have run, so a go-to or stop flag they set counts here. With
    // 10 frames, nextFrame == 10 means the last one was shown.
    const bool lastShown = looping && t.nextFrame == t.frameCount && (t.looping & 1) == 0;
    if (t.frameCount == 1 || lastShown || t.gotoFlag != 0) {
      t.playing = 0;
      // Keeps the stopped timeline pointing at the frame it shows.
      t.nextFrame = t.currentFrame;
    }
  }
  return changed;
}

}  // namespace

// Runs one frame's commands in chain order, then follows a go-to that its actions left behind.
// Returns 1 when the picture may have changed. A waiting screen request or a frame past the table
// returns 0 before any state is touched.
uint8_t SwfTimelineOps::RunFrame(X86Context& c, uint32_t self, uint16_t frame, uint8_t runActions) {
  if (FrontEndScreenRequestPending != 0) return 0;
  if (frame >= T(self).frameCount) return 0;
  // Drops old requests, so what the check after the loop finds was set while this frame ran.
  T(self).gotoState = 0;
  bool changed = false;
  for (uint32_t command = memory::Ref<SwfFrame>(FrameEntry(self, frame)).firstCommand; command != 0;
       command = memory::Ref<SwfFrameCommand>(command).next) {
    const SwfFrameCommand& k = memory::Ref<SwfFrameCommand>(command);
    switch (k.kind) {
      case kSwfPlaceObject:
      case kSwfPlaceObject2:
        PlaceCommand(c, self, frame, command);
        changed = true;
        break;
      case kSwfRemoveObject:
        if (k.character != 0) {
          kTimelineRemove(c, self, k.character, k.depth);
          Notify(c, memory::Ref<SwfFrameCommand>(command).character);
        }
        if (runActions) changed = true;
        break;
      case kSwfRemoveObject2: {
        // With character 0 the depth alone selects the entry, and the character to notify is known
        // from the result.
        const uint32_t removed = kTimelineRemove(c, self, 0, k.depth);
        if (removed != 0) Notify(c, removed);
        if (runActions) changed = true;
        break;
      }
      case kSwfActions:
        if (runActions) kRunActions(c, self, k.actions);
        break;
      default: break;
    }
  }
  const SwfSpriteInstance& t = T(self);
  // If an action on frame 3 calls GotoFrame for frame 7, the rest of frame 3's commands still run
  // afterwards. Seeking frame 7 again here discards what they placed.
  if ((t.gotoState & 3) != 0 && t.nextFrame < t.frameCount) {
    const uint16_t next = t.nextFrame;
    SeekFrame(c, self, next);
    if (next != frame) {
      changed = true;
      // A stopped timeline gets no advance to run the target's actions, so they run now; a playing
      // one leaves them to the next advance.
      if (T(self).playing == 0) RunFrame(c, self, next, runActions);
    }
  }
  return changed ? 1 : 0;
}
// Ties the guest address to the method under the thiscall convention. Callers by address, such as
// the tests, depend on this parameter list.
GUEST_ROUTINE(kSwfRunFrameAt, SwfTimelineOps::RunFrame, guest::Thiscall);

void SwfTimelineOps::SeekFrame(X86Context& c, uint32_t self, uint16_t frame) {
  kSwfDisplayListOpsClear(c, self);
  // The counter is 32 bits wide because a 16-bit one could never exceed a frame of 65535 and the
  // loop would not end.
  for (uint32_t i = 0; i <= frame; ++i) RunFrame(c, self, uint16_t(i), 0);
}
GUEST_ROUTINE(kSwfSeekFrameAt, SwfTimelineOps::SeekFrame, guest::Thiscall);

// Shows the frame's content at once but leaves its actions to the next advance, which takes
// nextFrame as the new current frame. In a 10-frame timeline a request for 1000 becomes 9.
void SwfTimelineOps::GotoFrame(X86Context& c, uint32_t self, uint16_t frame, uint8_t stop) {
  // A timeline without frames has nowhere to go.
  if (self == 0 || T(self).frameCount == 0) return;
  if (frame >= T(self).frameCount) frame = uint16_t(T(self).frameCount - 1);
  T(self).nextFrame = frame;
  SeekFrame(c, self, frame);
  // Set after the seek, whose RunFrame calls would reset it.
  T(self).gotoState = 3;
  T(self).playing = 1;
  // Advance stops the timeline once the target has been shown if this is 1.
  T(self).gotoFlag = stop ? 1 : 0;
}
GUEST_ROUTINE(kSwfGotoFrameAt, SwfTimelineOps::GotoFrame, guest::Thiscall);

void SwfTimelineOps::GotoLabel(X86Context& c, uint32_t self, uint32_t label, uint32_t) {
  const uint16_t f = kFindFrameLabel(c, self, label);
  if (f == kSwfNoFrame) return;
  T(self).nextFrame = f;
  SeekFrame(c, self, f);
  // The seek ran this frame without its actions; this second run adds them.
  RunFrame(c, self, f, 1);
  T(self).playing = 0;
  // A RunFrame or HandleEvent further up the call chain then finds no request to follow.
  T(self).gotoState = 0;
  T(self).currentFrame = f;
}
GUEST_ROUTINE(kSwfGotoLabelAt, SwfTimelineOps::GotoLabel, guest::Thiscall);

void SwfTimelineOps::GotoLabelAndPlay(X86Context& c, uint32_t self, uint32_t label) {
  const uint16_t f = kFindFrameLabel(c, self, label);
  if (f == kSwfNoFrame) return;
  T(self).nextFrame = f;
  SeekFrame(c, self, f);
  // As in GotoFrame, the bits come after the seek; currentFrame stays put until the next advance.
  T(self).gotoState |= 3;
  T(self).playing = 1;
  T(self).gotoFlag = 0;
}
GUEST_ROUTINE(kSwfGotoLabelAndPlayAt, SwfTimelineOps::GotoLabelAndPlay, guest::Thiscall);

// Differs from GotoFrame in making the frame current at once and leaving no request pending. Only
// a stopFlag of exactly 1 stops playback after the next advance.
void SwfTimelineOps::JumpToFrame(X86Context& c, uint32_t self, uint16_t frame, int32_t stopFlag) {
  if (self == 0 || T(self).frameCount == 0) return;
  // A frame past the table is the last one.
  if (frame >= T(self).frameCount) frame = uint16_t(T(self).frameCount - 1);
  SeekFrame(c, self, frame);
  SwfSpriteInstance& t = T(self);
  t.playing = 1;
  t.gotoState = 0;
  t.currentFrame = t.nextFrame = frame;
  t.gotoFlag = stopFlag == 1 ? 1 : 0;
}
GUEST_ROUTINE(kSwfJumpToFrameAt, SwfTimelineOps::JumpToFrame, guest::Thiscall);

void SwfTimelineOps::Tick(X86Context& c, uint32_t self) {
  if (Advance(c, self, true)) T(self).changed = 1;
  // Without an owner the timeline still advances itself, but the characters on its list are not
  // ticked.
  if (T(self).owner == 0) return;
  for (uint32_t entry = T(self).displayList.head; entry != 0; entry = memory::Ref<SwfDisplayEntry>(entry).next) {
    const uint32_t ch = memory::Ref<SwfDisplayEntry>(entry).character;
    if (ch != 0) guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotTick), ch);
  }
}
GUEST_ROUTINE(kSwfTimelineTickAt, SwfTimelineOps::Tick, guest::Thiscall);

// Combines the advance with drawing under the parent's matrix and colour transform. The looping
// bit is ignored, so a nested timeline stops only when it has one frame or gotoFlag is set.
void SwfTimelineOps::TickAndDraw(X86Context& c, uint32_t self, uint32_t matrix, uint32_t transform) {
  Advance(c, self, false);
  // Tested after the advance, so a hidden timeline keeps playing.
  if (T(self).visible != 1) return;
  guest::StackFrame frame(c);
  uint32_t useTransform = transform;
  uint32_t useMatrix = matrix;
  const uint32_t properties = T(self).properties;
  if (properties != 0 && memory::Ref<SwfDisplayProperties>(properties).alpha != 0) {
    // The alpha is applied to a temporary copy, since the parent's transform is shared with its
    // other children. A multiplier of 0.8 with an alpha of 0.5 draws at 0.4.
    useTransform = frame.Alloc(sizeof(SwfColorTransform));
    memory::Ref<SwfColorTransform>(useTransform) = memory::Ref<SwfColorTransform>(transform);
    SwfColorTransform& t = memory::Ref<SwfColorTransform>(useTransform);
    t.mulAlpha = float(fpu::Round(c, double(t.mulAlpha) *
                                         memory::LoadF32(memory::Ref<SwfDisplayProperties>(properties).alpha)));
  }
  if (properties != 0) {
    const uint32_t own = frame.Alloc(sizeof(SwfMatrix));
    kSwfMatrixOpsSetIdentity(c, own);
    kSwfBuildPropertiesMatrix(c, properties, own);
    useMatrix = frame.Alloc(sizeof(SwfMatrix));
    // The product needs a matrix of its own, leaving the parent's unchanged; both temporaries live
    // until the method returns, past the draw.
    kSwfMatrixOpsMultiply(c, matrix, useMatrix, own);
  }
  kSwfDisplayDrawDraw(c, self, useMatrix, useTransform);
}
GUEST_ROUTINE(kSwfTickAndDrawAt, SwfTimelineOps::TickAndDraw, guest::Thiscall);

// Runs the actions under the hit, if any, and follows a go-to at once. Event 0 skips the hit test
// and only settles a pending request. Returns 1 when it sought a frame or the timeline is playing.
uint8_t SwfTimelineOps::HandleEvent(X86Context& c, uint32_t self, int32_t event) {
  bool changed = false;
  if (event != 0) {
    const uint32_t holder = kHitTest(c, self, event);
    if (holder != 0 && memory::Ref<SwfAction>(holder).next != 0)
      kRunActions(c, self, memory::Ref<SwfAction>(holder).next);
  }
  const SwfSpriteInstance& t = T(self);
  // Bit 2 alone counts here, so a gotoState of 1 is left as it is.
  if ((t.gotoState & 2) != 0 && t.nextFrame < t.frameCount) {
    const uint16_t next = t.nextFrame;
    SeekFrame(c, self, next);
    if (T(self).playing == 0) RunFrame(c, self, next, 1);
    changed = true;
  }
  return changed || T(self).playing == 1 ? 1 : 0;
}
GUEST_ROUTINE(kSwfTimelineHandleEventAt, SwfTimelineOps::HandleEvent, guest::Thiscall);

void SwfTimelineOps::Reset(X86Context& c, uint32_t self) {
  kTimelineClearDisplayTree(c, self);
  if (T(self).properties != 0) {
    const uint32_t properties = T(self).properties;
    kSwfDisplayPropertiesOpsFree(c, properties);
    core::kMemFreeUncounted(c, properties);
    T(self).properties = 0;
  }
  T(self).visible = 1;
  kSwfStringStackOpsClear(c, At(self, offsetof(SwfSpriteInstance, stack)));
  SeekFrame(c, self, 0);
  SwfSpriteInstance& t = T(self);
  // State is written after the seek so that nothing the placements did to it survives the reset.
  t.currentFrame = t.nextFrame = 0;
  t.gotoState = 0;
  t.gotoFlag = 0;
  t.playing = 0;
  for (uint32_t node = T(self).namedChildren; node != 0; node = memory::Ref<SwfNamedChild>(node).next)
    Reset(c, memory::Ref<SwfNamedChild>(node).child);
}
GUEST_ROUTINE(kSwfTimelineResetAt, SwfTimelineOps::Reset, guest::Thiscall);

// Walks all frames ahead of playback, because PlaceCommand drops a named sprite whose child does
// not exist yet. Fields and children already present are kept, so a second run adds no duplicates
// of them.
void SwfTimelineOps::CreateTextFields(X86Context& c, uint32_t self) {
  for (uint32_t f = 0; f < T(self).frameCount; ++f) {
    for (uint32_t command = memory::Ref<SwfFrame>(FrameEntry(self, f)).firstCommand; command != 0;
         command = memory::Ref<SwfFrameCommand>(command).next) {
      const SwfFrameCommand k = memory::Ref<SwfFrameCommand>(command);
      if (k.character == 0) continue;
      const int32_t kind = KindOf(k.character);
      if (kind == kSwfEditText) {
        const uint32_t name = guest::CallAt<Thiscall, uint32_t(uint32_t)>(
            c, SwfCharacterSlotAddress(k.character, kSwfSlotVariableName), k.character);
        if (kFindTextField(c, self, name, memory::Ref<SwfCharacter>(k.character).id) == 0)
          kTimelineAddTextField(c, self, k.character);
      } else if (kind == kSwfSprite && (k.kind == kSwfPlaceObject || k.kind == kSwfPlaceObject2) &&
                 (k.flags & kSwfPlaceHasName) != 0 && kFindChild(c, self, k.name, 0) == 0) {
        const uint32_t block = core::kAllocWithTagA(c, sizeof(SwfSprite));
        if (block == 0) continue;
        const uint32_t clone = kTimelineCloneSprite(c, block, k.character, k.name);
        const uint32_t instance = memory::Ref<SwfSprite>(clone).instance;
        // A clone without an instance cannot serve as a child and is deleted through its own
        // table.
        if (instance == 0) {
          guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, SwfCharacterSlotAddress(clone, kSwfSlotDelete),
                                                                clone, 1);
          continue;
        }
        const uint32_t list = FrontEndLevelList;
        const uint32_t root = list != 0 ? kTimelineRootOf(c, list, 0) : 0;
        // The movie comes from the root of level 0, or is null when there is no level list or
        // root.
        T(instance).movie = root != 0 ? T(root).movie : 0;
        T(instance).parent = self;
        kTimelineAddNamedChild(c, self, instance, int32_t(k.character), uint16_t(f));
        // The new child may place named sprites and edit texts of its own.
        CreateTextFields(c, instance);
      }
    }
  }
}
GUEST_ROUTINE(kSwfCreateTextFieldsAt, SwfTimelineOps::CreateTextFields, guest::Thiscall);

void SwfTimelineOps::ClearFrame(X86Context& c, uint32_t, uint32_t entry) {
  SwfFreeText(c, At(entry, offsetof(SwfFrame, label)));
  for (uint32_t command = memory::Ref<SwfFrame>(entry).firstCommand; command != 0;) {
    // The link is read before the command holding it is freed.
    const uint32_t next = memory::Ref<SwfFrameCommand>(command).next;
    kTimelineClearCommand(c, command);
    core::kMemFreeUncounted(c, command);
    command = next;
  }
  memory::Ref<SwfFrame>(entry).firstCommand = 0;
}
GUEST_ROUTINE(kSwfClearFrameAt, SwfTimelineOps::ClearFrame, guest::Thiscall);

// Releases contents before the blocks that hold them and nulls each owning word, so a repeated
// call skips what is gone. frameCount keeps its value; the null frames pointer is what marks the
// table as released.
void SwfTimelineOps::Clear(X86Context& c, uint32_t self) {
  kSwfStringStackOpsClear(c, At(self, offsetof(SwfSpriteInstance, stack)));
  kSwfDisplayListOpsClear(c, self);
  kTimelineResetPool(c, self);
  kTimelineClearTextFields(c, self);
  T(self).framesLoaded = 0;
  if (T(self).frames != 0) {
    for (uint32_t f = 0; f < T(self).frameCount; ++f) ClearFrame(c, self, FrameEntry(self, f));
    core::kMemFreeUncounted(c, T(self).frames);
    T(self).frames = 0;
  }
  kSwfVariableListOpsClear(c, At(self, offsetof(SwfSpriteInstance, variables)));
  if (T(self).properties != 0) {
    const uint32_t properties = T(self).properties;
    kSwfDisplayPropertiesOpsFree(c, properties);
    core::kMemFreeUncounted(c, properties);
    T(self).properties = 0;
  }
  SwfFreeText(c, At(self, offsetof(SwfSpriteInstance, name)));
  if (T(self).ownedMovie != 0) {
    const uint32_t movie = T(self).ownedMovie;
    kSwfMovieOpsDelete(c, movie);
    core::kMemFreeUncounted(c, movie);
    T(self).ownedMovie = 0;
  }
  kClearNamedChildren(c, self);
}
GUEST_ROUTINE(kSwfInstanceClearAt, SwfTimelineOps::Clear, guest::Thiscall);

// After Clear the member teardown repeats the clears on lists that are already empty, then
// destroys the pool. The pool must go last, after the display list is cleared and the pool reset.
void SwfTimelineOps::Destruct(X86Context& c, uint32_t self) {
  Clear(c, self);
  kSwfStringStackOpsClear(c, At(self, offsetof(SwfSpriteInstance, stack)));
  kSwfVariableListOpsClear(c, At(self, offsetof(SwfSpriteInstance, variables)));
  kSwfDisplayListOpsClear(c, self);
  kTimelineResetPool(c, self);
  // The display list is a member: its pool goes with it.
  core::kBlockPoolDestruct(c, At(self, offsetof(SwfSpriteInstance, displayList.pool)));
}
GUEST_ROUTINE(kSwfInstanceDestructAt, SwfTimelineOps::Destruct, guest::Thiscall);

}  // namespace frontend
