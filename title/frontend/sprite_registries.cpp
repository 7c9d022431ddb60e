/*
 * Manages what a sprite instance holds: its named children, text fields, variables, frame table
 * and name, and its life from copy to destruction. While a movie loads, labels and commands go to
 * the frame at currentFrame; CopyFrom later clones that table for a new instance, and
 * AdvanceFrame, Rewind and Draw work on the result. Lists are singly linked through guest
 * addresses, with 0 as the end, and names are private copies. SetVariable also passes its value to
 * the text fields bound to that name. The list parsers and the text list search at the end stand
 * apart from instances.
 */
#include "title/frontend/sprite_registries.h"

#include <string>

#include "host/runtime/memory.h"
#include "title/core/guest_text.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_texts.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// These are slot numbers in the database's virtual table, not byte offsets; FindTextListIndex
// multiplies them by 4, so slot 19 is read at byte 76.
constexpr uint32_t kTextDatabaseCountSlot = 19;
constexpr uint32_t kTextDatabaseEntrySlot = 23;
// These bindings fix the calling convention and argument types of guest routines, so a signature
// changed here must still match what the routine at that entry expects.
constexpr Entry<kSwfDisplayListFindSpriteAt, Thiscall, uint32_t(uint32_t self, uint32_t name)> kRegistriesFindSprite;
constexpr Entry<kSwfEditTextCopyConstructAt, Thiscall, uint32_t(uint32_t self, uint32_t source)> kRegistriesCopyField;
constexpr Entry<kSwfEditTextSetTextAt, Thiscall, void(uint32_t self, uint32_t text, uint8_t keep)>
    kRegistriesSetFieldText;
constexpr Entry<kSwfEditTextSetWideTextAt, Thiscall, void(uint32_t self, uint32_t text, uint8_t keep)>
    kRegistriesSetFieldWideText;
constexpr Entry<kSwfVariablesSetAt, Thiscall, void(uint32_t self, uint32_t name, uint32_t value)> kRegistriesSetVar;
constexpr Entry<kSwfPropertiesCopyAt, Thiscall, void(uint32_t self, uint32_t source)> kRegistriesCopyProperties;
constexpr Entry<kSwfPropertiesApplyAlphaAt, Thiscall, void(uint32_t self, uint32_t transform)>
    kRegistriesApplyAlpha;
constexpr Entry<kSwfActionCopyFromAt, Thiscall, void(uint32_t self, uint32_t source)> kRegistriesCopyAction;

// Gives a live reference into guest memory, so a write through it changes the instance at once.
SwfSpriteInstance& Instance(uint32_t self) { return memory::Ref<SwfSpriteInstance>(self); }
// Gives the guest address of a member, for routines that take a pointer to it.
uint32_t Field(uint32_t self, size_t offset) { return self + uint32_t(offset); }

// Asks the field through its own virtual table, so the class of the field decides the answer. The
// result can be 0, which callers treat as not bound.
uint32_t FieldVariableName(X86Context& c, uint32_t field) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, SwfCharacterSlotAddress(field, kSwfSlotVariableName), field);
}

// Calls `apply` on every text field bound to the name.
template <class Apply>
void ForEachBoundField(X86Context& c, uint32_t self, uint32_t name, Apply apply) {
  // An empty name would otherwise be compared with the fields' names; it is taken to match none.
  if (SwfTextEmpty(name)) return;
  for (uint32_t node = Instance(self).textFields; node != 0;) {
    // The node is copied first, so the link is already in hand whatever `apply` does.
    const SwfTextFieldNode n = memory::Ref<SwfTextFieldNode>(node);
    const uint32_t own = FieldVariableName(c, n.field);
    // Names match without regard to case, and the walk goes on after a match because several
    // fields may share one variable.
    if (own != 0 && SwfCompareNoCase(own, name) == 0) apply(n.field);
    node = n.next;
  }
}

// The frame entry that receives commands while loading, or 0 when the frame lies outside the
// table (a movie that shows more frames than it declares).
uint32_t LoadingFrame(uint32_t self) {
  const SwfSpriteInstance& s = Instance(self);
  // With frameCount = 10, frames 0 to 9 have an entry and currentFrame = 10 gives 0.
  if (s.frames == 0 || s.currentFrame >= s.frameCount) return 0;
  return s.frames + uint32_t(s.currentFrame) * sizeof(SwfFrame);
}

// Appends at the tail of a list whose link word lies at `link` offset of each node.
void AppendNode(uint32_t headWord, uint32_t node, uint32_t linkOffset) {
  // `link` is the address of the word to be filled, starting with the head itself, so an empty
  // list needs no special case. The new node's own link must already be 0, as it becomes the end
  // of the list.
  uint32_t link = headWord;
  while (memory::Load32(link) != 0) link = memory::Load32(link) + linkOffset;
  memory::Store32(link, node);
}

}  // namespace

// A zero text leaves the present name in place. Otherwise the old copy is freed before the new
// text is read, so the text must not be the instance's own name.
void SwfInstanceOps::SetName(X86Context& c, uint32_t self, uint32_t text) {
  if (text == 0) return;
  SwfFreeText(c, Field(self, offsetof(SwfSpriteInstance, name)));
  Instance(self).name = SwfCopyText(c, text);
}
GUEST_ROUTINE(kSwfSetNameAt, SwfInstanceOps::SetName, guest::Thiscall);

// Appends, so children keep the order in which they were added and a search meets the oldest
// first. If the node cannot be allocated, the child is not registered and the caller is not told.
void SwfInstanceOps::AddNamedChild(X86Context& c, uint32_t self, uint32_t child, int32_t id, uint16_t depth) {
  const uint32_t node = core::kAllocWithTagA(c, sizeof(SwfNamedChild));
  if (node == 0) return;
  SwfNamedChild& n = memory::Ref<SwfNamedChild>(node);
  n.child = child;
  n.id = id;
  n.depth = depth;
  n.next = 0;
  AppendNode(Field(self, offsetof(SwfSpriteInstance, namedChildren)), node, offsetof(SwfNamedChild, next));
}
GUEST_ROUTINE(kSwfAddNamedChildAt, SwfInstanceOps::AddNamedChild, guest::Thiscall);

// Returns the sprite that owns the matching child instance, not the instance itself. An id of 0
// accepts any id, and among equal names the first added wins. FindChild turns away a zero name
// before it gets here.
uint32_t SwfInstanceOps::FindNamedChild(uint32_t self, uint32_t name, int32_t id) {
  for (uint32_t node = Instance(self).namedChildren; node != 0; node = memory::Ref<SwfNamedChild>(node).next) {
    const SwfNamedChild& n = memory::Ref<SwfNamedChild>(node);
    const uint32_t own = Instance(n.child).name;
    if (own == 0 || SwfCompareNoCase(own, name) != 0) continue;
    if (id != 0 && n.id != id) continue;
    return Instance(n.child).owner;
  }
  return 0;
}
GUEST_ROUTINE(kSwfFindNamedChildAt, SwfInstanceOps::FindNamedChild, guest::Thiscall);

// Looks in the display list first and falls back to the named children, so a displayed sprite
// hides a registered one of the same name. The id narrows only the fallback. Both searches yield a
// sprite, which is turned into its instance at the end.
uint32_t SwfInstanceOps::FindChild(X86Context& c, uint32_t self, uint32_t name, int32_t id) {
  if (name == 0) return 0;
  uint32_t sprite = kRegistriesFindSprite(c, self, name);
  if (sprite == 0) sprite = FindNamedChild(self, name, id);
  return sprite != 0 ? memory::Ref<SwfSprite>(sprite).instance : 0;
}
GUEST_ROUTINE(kSwfFindChildAt, SwfInstanceOps::FindChild, guest::Thiscall);

// Deletes each child through its owning sprite. For a child without an owner only the list node is
// freed.
void SwfInstanceOps::ClearNamedChildren(X86Context& c, uint32_t self) {
  for (uint32_t node = Instance(self).namedChildren; node != 0;) {
    // Copied because both the child and the node are gone by the time the next link is needed.
    const SwfNamedChild n = memory::Ref<SwfNamedChild>(node);
    const uint32_t owner = Instance(n.child).owner;
    if (owner != 0) SwfDeleteCharacter(c, owner);
    core::kMemFreeUncounted(c, node);
    node = n.next;
  }
  Instance(self).namedChildren = 0;
}
GUEST_ROUTINE(kSwfClearNamedChildrenAt, SwfInstanceOps::ClearNamedChildren, guest::Thiscall);

// Makes the instance's own copy of a text field definition, appends it and returns it. Both blocks
// are allocated before anything is linked, so a failure returns 0 and leaves the list as it was.
uint32_t SwfInstanceOps::AddTextField(X86Context& c, uint32_t self, uint32_t definition) {
  const uint32_t node = core::kAllocWithTagA(c, sizeof(SwfTextFieldNode));
  if (node == 0) return 0;
  const uint32_t field = core::kAllocWithTagA(c, sizeof(SwfEditText));
  if (field == 0) {
    // The node was allocated first, so it must be given back when the field cannot be had.
    core::kMemFreeUncounted(c, node);
    return 0;
  }
  // The new block holds nothing usable until this copy construction has run, so it has to come
  // before the clip rectangle is set.
  kRegistriesCopyField(c, field, definition);
  const uint32_t owner = Instance(self).owner;
  if (owner != 0 && memory::Ref<SwfCharacter>(owner).hasClipRect) {
    const SwfCharacter& o = memory::Ref<SwfCharacter>(owner);
    // The stored rectangle is passed in the order 0, 2, 1, 3; keep this order, as the call does
    // not take the elements as they are stored.
    kSetClipRect(c, field, o.clipRect[0], o.clipRect[2], o.clipRect[1], o.clipRect[3]);
  }
  memory::Ref<SwfTextFieldNode>(node) = {field, 0};
  AppendNode(Field(self, offsetof(SwfSpriteInstance, textFields)), node, offsetof(SwfTextFieldNode, next));
  return field;
}
GUEST_ROUTINE(kSwfAddTextFieldAt, SwfInstanceOps::AddTextField, guest::Thiscall);

// Returns the first match only, while the setters below reach all fields bound to a name. An id of
// 0 accepts any field of that name.
uint32_t SwfInstanceOps::FindTextField(X86Context& c, uint32_t self, uint32_t name, int32_t id) {
  if (SwfTextEmpty(name)) return 0;
  for (uint32_t node = Instance(self).textFields; node != 0; node = memory::Ref<SwfTextFieldNode>(node).next) {
    const uint32_t field = memory::Ref<SwfTextFieldNode>(node).field;
    const uint32_t own = FieldVariableName(c, field);
    if (own == 0 || SwfCompareNoCase(own, name) != 0) continue;
    if (id != 0 && memory::Ref<SwfCharacter>(field).id != uint32_t(id)) continue;
    return field;
  }
  return 0;
}
GUEST_ROUTINE(kSwfFindTextFieldAt, SwfInstanceOps::FindTextField, guest::Thiscall);

void SwfInstanceOps::SetFieldText(X86Context& c, uint32_t self, uint32_t name, uint32_t text) {
  ForEachBoundField(c, self, name, [&](uint32_t field) { kRegistriesSetFieldText(c, field, text, 0); });
}
GUEST_ROUTINE(kSwfSetFieldTextAt, SwfInstanceOps::SetFieldText, guest::Thiscall);

void SwfInstanceOps::SetFieldWideText(X86Context& c, uint32_t self, uint32_t name, uint32_t text) {
  ForEachBoundField(c, self, name, [&](uint32_t field) { kRegistriesSetFieldWideText(c, field, text, 0); });
}
GUEST_ROUTINE(kSwfSetFieldWideTextAt, SwfInstanceOps::SetFieldWideText, guest::Thiscall);

// Writes the colour straight into the field, without a call to it, unlike the two text setters.
void SwfInstanceOps::SetFieldColor(X86Context& c, uint32_t self, uint32_t name, uint32_t colour) {
  ForEachBoundField(c, self, name, [&](uint32_t field) { memory::Ref<SwfEditText>(field).currentColor = colour; });
}
GUEST_ROUTINE(kSwfSetFieldColorAt, SwfInstanceOps::SetFieldColor, guest::Thiscall);

// The instance owns its fields, so they are deleted together with their nodes.
void SwfInstanceOps::ClearTextFields(X86Context& c, uint32_t self) {
  for (uint32_t node = Instance(self).textFields; node != 0;) {
    const SwfTextFieldNode n = memory::Ref<SwfTextFieldNode>(node);
    // This call goes through the field's own table, so it has to come before the field is deleted.
    guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(n.field, kSwfSlotReleaseDrawing), n.field);
    SwfDeleteCharacter(c, n.field);
    core::kMemFreeUncounted(c, node);
    node = n.next;
  }
  Instance(self).textFields = 0;
}
GUEST_ROUTINE(kSwfClearTextFieldsAt, SwfInstanceOps::ClearTextFields, guest::Thiscall);

// Stores the value and, if `update` is set, shows it in the bound fields. With `update` at 0 the
// fields keep their old text.
void SwfInstanceOps::SetVariable(X86Context& c, uint32_t self, uint32_t name, uint32_t value, uint8_t update) {
  // A zero value is replaced once, before both uses, so the stored variable and the shown text
  // agree.
  const uint32_t shown = value != 0 ? value : kSwfMissingValueText;
  kRegistriesSetVar(c, Field(self, offsetof(SwfSpriteInstance, variables)), name, shown);
  if (update) SetFieldText(c, self, name, shown);
}
GUEST_ROUTINE(kSwfSetVariableAt, SwfInstanceOps::SetVariable, guest::Thiscall);

// Labels the frame being loaded and replaces a label it already has. Outside the frame table the
// label is dropped.
void SwfInstanceOps::SetFrameLabel(X86Context& c, uint32_t self, uint32_t text) {
  const uint32_t frame = LoadingFrame(self);
  if (frame == 0) return;
  SwfFreeText(c, frame + offsetof(SwfFrame, label));
  memory::Ref<SwfFrame>(frame).label = SwfCopyText(c, text);
}
GUEST_ROUTINE(kSwfSetFrameLabelAt, SwfInstanceOps::SetFrameLabel, guest::Thiscall);

// Gives the zero-based index of the first frame with this label, ignoring case. Unlabelled frames
// are skipped, and kSwfNoFrame stands for both no match and no table.
uint16_t SwfInstanceOps::FindFrameLabel(uint32_t self, uint32_t label) {
  const SwfSpriteInstance& s = Instance(self);
  if (s.frames == 0) return kSwfNoFrame;
  for (uint32_t i = 0; i < s.frameCount; ++i) {
    const uint32_t own = memory::Ref<SwfFrame>(s.frames + i * sizeof(SwfFrame)).label;
    if (own != 0 && SwfCompareNoCase(own, label) == 0) return uint16_t(i);
  }
  return kSwfNoFrame;
}
GUEST_ROUTINE(kSwfFindFrameLabelAt, SwfInstanceOps::FindFrameLabel, guest::Thiscall);

// Takes ownership of the command: it is either linked into the current frame or freed, so callers
// must not free it or count on it afterwards.
void SwfInstanceOps::AddFrameCommand(X86Context& c, uint32_t self, uint32_t command) {
  SwfFrameCommand& cmd = memory::Ref<SwfFrameCommand>(command);
  // Cleared first because the command may become the tail of the list.
  cmd.next = 0;
  const uint32_t frame = LoadingFrame(self);
  if (frame == 0) {
    // A command for a frame the table does not have is dropped.
    SwfFrameCommandCopyOps::Clear(c, command);
    // Clear releases only what the command holds, so its block is freed separately.
    core::kMemFreeUncounted(c, command);
    return;
  }
  SwfFrame& f = memory::Ref<SwfFrame>(frame);
  if (f.firstCommand == 0) {
    f.firstCommand = command;
    return;
  }
  uint32_t at = f.firstCommand;
  // With P for another kind and A for actions, adding P to P A gives P P A, which keeps actions
  // behind. The first command is not examined, so adding P to A gives A P, and to A A gives A P A.
  if (cmd.kind != kSwfActions) {
    // In front of the first action command after the first command.
    for (uint32_t next = memory::Ref<SwfFrameCommand>(at).next; next != 0;
         at = next, next = memory::Ref<SwfFrameCommand>(at).next) {
      if (memory::Ref<SwfFrameCommand>(next).kind == kSwfActions) {
        cmd.next = next;
        memory::Ref<SwfFrameCommand>(at).next = command;
        return;
      }
    }
  }
  while (memory::Ref<SwfFrameCommand>(at).next != 0) at = memory::Ref<SwfFrameCommand>(at).next;
  // Reached by action commands, and by others that found no action to go in front of.
  memory::Ref<SwfFrameCommand>(at).next = command;
}
GUEST_ROUTINE(kSwfAddFrameCommandAt, SwfInstanceOps::AddFrameCommand, guest::Thiscall);

// With three frames and both numbers at 0, successive calls give current frames 0, 1, 2 and then 0
// again. The first call after a rewind therefore lands on frame 0. A nextFrame beyond the table
// also wraps to 0.
void SwfInstanceOps::AdvanceFrame(uint32_t self) {
  SwfSpriteInstance& s = Instance(self);
  s.currentFrame = s.nextFrame;
  s.nextFrame = uint16_t(s.nextFrame + 1);
  if (s.currentFrame >= s.frameCount) {
    s.currentFrame = 0;
    s.nextFrame = 1;
  }
}
GUEST_ROUTINE(kSwfAdvanceFrameAt, SwfInstanceOps::AdvanceFrame, guest::Thiscall);

// Returns the instance and its named children to the state before the first AdvanceFrame. Display
// properties, the string stack and the display list are dropped, while text fields, variables and
// the children themselves stay.
void SwfInstanceOps::Rewind(X86Context& c, uint32_t self) {
  SwfSpriteInstance& s = Instance(self);
  s.currentFrame = 0;
  // Zero rather than 1, because AdvanceFrame moves nextFrame into currentFrame before it counts
  // on.
  s.nextFrame = 0;
  s.gotoState = 0;
  s.gotoFlag = 0;
  s.playing = 1;
  if (s.properties != 0) {
    const uint32_t properties = s.properties;
    // Releases what the properties hold; the block itself is freed by the next call, so the order
    // matters.
    kSwfDisplayPropertiesOpsFree(c, properties);
    core::kMemFreeUncounted(c, properties);
    Instance(self).properties = 0;
  }
  for (uint32_t node = Instance(self).namedChildren; node != 0; node = memory::Ref<SwfNamedChild>(node).next)
    Rewind(c, memory::Ref<SwfNamedChild>(node).child);
  kSwfStringStackOpsClear(c, Field(self, offsetof(SwfSpriteInstance, stack)));
  kSwfDisplayListOpsClear(c, self);
}
GUEST_ROUTINE(kSwfRewindAt, SwfInstanceOps::Rewind, guest::Thiscall);

// Fills a new instance from a definition. Pointers in the target are overwritten without being
// freed, so it must not own a name, properties or fields yet. Its frame table must already have
// room for the definition's frames, with empty command heads. Labels, commands, properties and
// name are duplicated, while parent and movie are shared by address. The result is 1 even if some
// allocations failed.
uint32_t SwfInstanceOps::CopyFrom(X86Context& c, uint32_t self, uint32_t definition) {
  const SwfSpriteInstance& d = Instance(definition);
  SwfSpriteInstance& s = Instance(self);
  s.owner = 0;
  s.frameCount = d.frameCount;
  s.framesLoaded = d.framesLoaded;
  // If either table is absent no frame is copied, but the counts above are still set.
  for (uint32_t i = 0; s.frames != 0 && d.frames != 0 && i < d.frameCount; ++i) {
    const uint32_t from = d.frames + i * sizeof(SwfFrame);
    const uint32_t to = s.frames + i * sizeof(SwfFrame);
    memory::Ref<SwfFrame>(to).label = SwfCopyText(c, memory::Ref<SwfFrame>(from).label);
    // `link` is the address of the word that will receive the next copy: first the frame's head,
    // then the last copy's link. This keeps the source order without walking the list again.
    uint32_t link = to + offsetof(SwfFrame, firstCommand);
    for (uint32_t cmd = memory::Ref<SwfFrame>(from).firstCommand; cmd != 0;
         cmd = memory::Ref<SwfFrameCommand>(cmd).next) {
      const uint32_t copy = core::kAllocWithTagA(c, sizeof(SwfFrameCommand));
      // `link` does not move here, so the next successful copy joins directly to the last one.
      if (copy == 0) continue;  // the command is skipped
      kSwfFrameCommandOpsConstruct(c, copy, memory::Ref<SwfFrameCommand>(cmd).kind);
      SwfFrameCommandCopyOps::CopyFrom(c, copy, cmd);
      // Terminates the list after each copy, so it is complete even if no further copy succeeds.
      memory::Ref<SwfFrameCommand>(copy).next = 0;
      memory::Store32(link, copy);
      link = copy + offsetof(SwfFrameCommand, next);
    }
  }
  SwfSpriteInstance& t = Instance(self);
  t.currentFrame = 0;
  t.nextFrame = 0;
  t.changed = 1;
  t.playing = 1;
  t.looping = 1;
  t.startTime = platform::kGetElapsedTime(c);
  SwfSpriteInstance& u = Instance(self);
  u.framePeriod = d.framePeriod;
  u.parent = d.parent;
  u.movie = d.movie;
  u.namedChildren = 0;
  u.properties = 0;
  if (d.properties != 0) {
    const uint32_t properties = core::kAllocWithTagA(c, sizeof(SwfDisplayProperties));
    if (properties != 0) {
      kSwfDisplayPropertiesOpsConstruct(c, properties);
      kRegistriesCopyProperties(c, properties, d.properties);
    }
    // Stores 0 if the allocation failed, and the instance then has no display properties.
    Instance(self).properties = properties;
  }
  SwfSpriteInstance& v = Instance(self);
  v.gotoFlag = 0;
  v.visible = 1;
  v.name = SwfCopyText(c, d.name);
  kInitNullWord(c, Field(self, offsetof(SwfSpriteInstance, stack)));
  // The copy starts with no text fields; those of the definition are not taken over.
  Instance(self).textFields = 0;
  return 1;
}
GUEST_ROUTINE(kSwfInstanceCopyFromAt, SwfInstanceOps::CopyFrom, guest::Thiscall);

// Releases what the instance holds but leaves the instance block to the caller. Freed pointers are
// set to 0 along the way, and named children go last.
void SwfInstanceOps::Destroy(X86Context& c, uint32_t self) {
  kSwfStringStackOpsClear(c, Field(self, offsetof(SwfSpriteInstance, stack)));
  ClearTextFields(c, self);
  kSwfDisplayListOpsClear(c, self);
  kSwfVariableListOpsClear(c, Field(self, offsetof(SwfSpriteInstance, variables)));
  if (Instance(self).properties != 0) {
    const uint32_t properties = Instance(self).properties;
    kSwfDisplayPropertiesOpsFree(c, properties);
    core::kMemFreeUncounted(c, properties);
    Instance(self).properties = 0;
  }
  SwfFreeText(c, Field(self, offsetof(SwfSpriteInstance, name)));
  if (Instance(self).ownedMovie != 0) {
    // Only ownedMovie is deleted; `movie` may be shared with the definition and is left alone.
    const uint32_t movie = Instance(self).ownedMovie;
    kSwfMovieOpsDelete(c, movie);
    core::kMemFreeUncounted(c, movie);
    Instance(self).ownedMovie = 0;
  }
  ClearNamedChildren(c, self);
}
GUEST_ROUTINE(kSwfInstanceDestroyAt, SwfInstanceOps::Destroy, guest::Thiscall);

// Empties the display lists of the instance and, by recursion, of its named children. Unlike
// Rewind it leaves frame numbers, play state and properties as they are.
void SwfInstanceOps::ClearDisplayTree(X86Context& c, uint32_t self) {
  kSwfDisplayListOpsClear(c, self);
  for (uint32_t node = Instance(self).namedChildren; node != 0; node = memory::Ref<SwfNamedChild>(node).next)
    ClearDisplayTree(c, memory::Ref<SwfNamedChild>(node).child);
}
GUEST_ROUTINE(kSwfClearDisplayTreeAt, SwfInstanceOps::ClearDisplayTree, guest::Thiscall);

// Starts a drawing pass at this instance by turning its display properties into a matrix and a
// colour transform. A hidden instance returns before it takes any stack space.
void SwfInstanceOps::Draw(X86Context& c, uint32_t self) {
  if (Instance(self).visible == 0) return;
  guest::StackFrame frame(c);
  // Both temporaries lie in the guest stack frame because the called routines take guest
  // addresses; they are valid only while `frame` lives.
  const uint32_t matrix = frame.Alloc(sizeof(SwfMatrix));
  const uint32_t transform = frame.Alloc(sizeof(SwfColorTransform));
  // Both start as identity, so the properties are applied to neutral values rather than to
  // leftover stack contents.
  kSwfMatrixOpsSetIdentity(c, matrix);
  kSwfColorTransformOpsSetIdentity(c, transform);
  const uint32_t properties = Instance(self).properties;
  kRegistriesApplyAlpha(c, properties, transform);
  kSwfBuildPropertiesMatrix(c, properties, matrix);
  kSwfDisplayDrawDraw(c, self, matrix, transform);
}
GUEST_ROUTINE(kSwfInstanceDrawAt, SwfInstanceOps::Draw, guest::Thiscall);

// Frees the actions and the name but not the command block, which stays with the caller.
void SwfFrameCommandCopyOps::Clear(X86Context& c, uint32_t self) {
  for (uint32_t action = memory::Ref<SwfFrameCommand>(self).actions; action != 0;) {
    // The link is read before the action is destroyed, since it lies in the block being freed.
    const uint32_t next = memory::Ref<SwfAction>(action).next;
    kSwfActionOpsDestruct(c, action);
    core::kMemFreeUncounted(c, action);
    action = next;
  }
  memory::Ref<SwfFrameCommand>(self).actions = 0;
  SwfFreeText(c, Field(self, offsetof(SwfFrameCommand, name)));
}
GUEST_ROUTINE(kSwfFrameCommandClearAt, SwfFrameCommandCopyOps::Clear, guest::Thiscall);

// Copies the contents of a command but not its `next` link, which the caller sets. Actions and
// name held by the target are overwritten without being freed, so it should be newly constructed.
void SwfFrameCommandCopyOps::CopyFrom(X86Context& c, uint32_t self, uint32_t source) {
  const SwfFrameCommand s = memory::Ref<SwfFrameCommand>(source);
  SwfFrameCommand& d = memory::Ref<SwfFrameCommand>(self);
  d.kind = s.kind;
  d.character = s.character;
  d.depth = s.depth;
  d.word10 = s.word10;
  d.flags = s.flags;
  kSwfMatrixOpsCopy(c, Field(self, offsetof(SwfFrameCommand, matrix)), Field(source, offsetof(SwfFrameCommand, matrix)));
  // Copies the colour transform only up to scaleAdds; from that member on, the target keeps what
  // it had.
  memory::MoveInGuest(Field(self, offsetof(SwfFrameCommand, colorTransform)),
                      Field(source, offsetof(SwfFrameCommand, colorTransform)), offsetof(SwfColorTransform, scaleAdds));
  SwfFrameCommand& e = memory::Ref<SwfFrameCommand>(self);
  e.ratio = s.ratio;
  e.clipDepth = s.clipDepth;
  // The source's actions and name belong to the source, so the target starts from 0 and receives
  // its own copies.
  e.actions = 0;
  e.name = 0;
  e.name = SwfCopyText(c, s.name);
  uint32_t tail = 0;
  for (uint32_t action = s.actions; action != 0; action = memory::Ref<SwfAction>(action).next) {
    const uint32_t copy = core::kAllocWithTagA(c, sizeof(SwfAction));
    // A failed allocation ends the list here, so the copy holds the leading actions only.
    // SwfInstanceOps::CopyFrom differs, as it skips the one command and carries on.
    if (copy == 0) break;
    kSwfActionOpsConstruct(c, copy);
    kRegistriesCopyAction(c, copy, action);
    // Actions are linked both ways, so the back link is set along with the forward one.
    memory::Ref<SwfAction>(copy).prev = tail;
    if (tail == 0)
      memory::Ref<SwfFrameCommand>(self).actions = copy;
    else
      memory::Ref<SwfAction>(tail).next = copy;
    tail = copy;
  }
}
GUEST_ROUTINE(kSwfFrameCommandCopyFromAt, SwfFrameCommandCopyOps::CopyFrom, guest::Thiscall);

namespace {
// Walks the comma-separated items of a list text, giving each item's address to `take` while
// its comma is replaced by a terminating zero.
template <class Take>
void WalkListItems(X86Context& c, int32_t count, uint32_t text, Take take) {
  // The text must be writable, because commas are overwritten for a moment and then put back.
  // Leading spaces of an item are skipped, while trailing ones remain part of it.
  uint32_t at = text;
  for (int32_t i = 0; i < count; ++i) {
    while (memory::Load8(at) == ' ') ++at;
    const uint32_t comma = libs::kStrchr(c, at, ',');
    if (comma != 0) memory::Store8(comma, 0);
    take(i, at);
    // Without a further comma `at` stays where it is, so the last item fills the remaining places:
    // "5, 7" with a count of 4 gives 5, 7, 7, 7. Items beyond the count are ignored.
    if (comma != 0) {
      memory::Store8(comma, ',');
      at = comma + 1;
    }
  }
}
}  // namespace

// Writes exactly `count` 32-bit values, so the array must have room for them even if the text has
// fewer items.
void ParseIntList(X86Context& c, uint32_t values, int32_t count, uint32_t text) {
  WalkListItems(c, count, text,
                [&](int32_t i, uint32_t item) { memory::Store32(values + 4 * uint32_t(i), uint32_t(core::GuestAtoi(item))); });
}
GUEST_ROUTINE(kParseIntListAt, ParseIntList, guest::Cdecl);

void ParseNameList(X86Context& c, uint32_t slots, int32_t count, uint32_t text) {
  // An item longer than its slot keeps its first 31 characters.
  WalkListItems(c, count, text, [&](int32_t i, uint32_t item) {
    // The slots have a fixed size and lie end to end. Reading one byte less than a slot leaves
    // room for the terminating zero.
    memory::WriteGuestCString(slots + kSwfNameSlotBytes * uint32_t(i),
                              memory::ReadGuestCString(item, kSwfNameSlotBytes - 1), kSwfNameSlotBytes);
  });
}
GUEST_ROUTINE(kParseNameListAt, ParseNameList, guest::Cdecl);

// Finds a name in the text list stored under kSwfTextListKey and returns its zero-based index. The
// result 0 means either the first entry or no match, so callers cannot tell these apart.
int32_t FindTextListIndex(X86Context& c, uint32_t name) {
  guest::StackFrame frame(c);
  const uint32_t key = frame.Alloc(8);
  // Fills the key that both database calls below need, so it must come first.
  script::kKeyedLookupSingletonLookup(c, key, kSwfTextListKey);
  const uint32_t db = core::kTextDatabaseInstance(c);
  // The object's first word is the address of its virtual table, from which both calls take their
  // target.
  const uint32_t table = memory::Load32(db);
  const int32_t count = int32_t(guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, memory::Load32(table + 4 * kTextDatabaseCountSlot), db, key));
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t text = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(
        c, memory::Load32(table + 4 * kTextDatabaseEntrySlot), db, key, i);
    // Entries without a text are passed over but still count, so the index is the position in the
    // full list.
    if (text != 0 && SwfCompare(text, name) == 0) return i;
  }
  return 0;
}
GUEST_ROUTINE(kFindTextListIndexAt, FindTextListIndex, guest::Cdecl);

}  // namespace frontend
