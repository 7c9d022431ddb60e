/*
 * Implements the movie clip character: a sprite that owns one timeline instance and forwards the
 * character slots to it. Construct and Clone create the timeline and tie it back to the sprite,
 * and Destruct takes it apart. In between, Tick moves the timeline on by the clock and then ticks
 * the characters on its display list, while Draw wraps the timeline's drawing in a push and pop of
 * the draw context. The instance may be null, when its allocation failed or a cloned source had
 * none, so the slot methods test it before use.
 */
#include "title/frontend/swf_sprite.h"

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The Thiscall entries here take the timeline instance as self, not the sprite that owns it.
constexpr Entry<kSwfInstanceCopyFromAt, Thiscall, uint32_t(uint32_t self, uint32_t definition)> kSpriteCopyFrom;
constexpr Entry<kSwfSetNameAt, Thiscall, void(uint32_t self, uint32_t text)> kSpriteSetName;
constexpr Entry<kSwfRunFrameAt, Thiscall, uint8_t(uint32_t self, uint16_t frame, uint8_t runActions)> kSpriteRunFrame;
constexpr Entry<kSwfDrawContextPushAt, Cdecl, uint8_t(uint32_t list, uint32_t entry, uint32_t matrix, uint32_t transform)>
    kSpriteDrawPush;
constexpr Entry<kSwfDrawContextPopAt, Cdecl, void(uint32_t unused, uint32_t matrix, uint32_t transform)> kSpriteDrawPop;
constexpr Entry<kSwfTickAndDrawAt, Thiscall, void(uint32_t self, uint32_t matrix, uint32_t transform)>
    kSpriteTickAndDraw;

SwfSprite& Sprite(uint32_t self) { return memory::Ref<SwfSprite>(self); }

// Construct and Clone write this table's address after the base constructor has run, so these
// slots are the ones in force once the sprite is built.
const dispatch::OwnedVtable kSwfSpriteTable = SwfCharacterTable(
    "SwfSprite", {{kSwfSlotDelete, &guest::Thunk<&SwfSpriteOps::DeletingDestructor, Thiscall>},
                  {kSwfSlotRewind, &guest::Thunk<&SwfSpriteOps::Rewind, Thiscall>},
                  {kSwfSlotClearDisplay, &guest::Thunk<&SwfSpriteOps::ClearDisplay, Thiscall>},
                  {kSwfSlotApplyAlpha, &guest::Thunk<&SwfSpriteOps::ApplyAlpha, Thiscall>},
                  {kSwfSlotName, &guest::Thunk<&SwfSpriteOps::Name, Thiscall>},
                  {kSwfSlotHandleEvent, &guest::Thunk<&SwfSpriteOps::HandleEvent, Thiscall>},
                  {kSwfSlotDraw, &guest::Thunk<&SwfSpriteOps::Draw, Thiscall>},
                  {kSwfSlotTick, &guest::Thunk<&SwfSpriteOps::Tick, Thiscall>},
                  {kSwfSlotReleaseDisplay, &guest::Thunk<&SwfSpriteOps::Release, Thiscall>}});

// A new timeline of n frames owned by the sprite, or null.
uint32_t NewInstance(X86Context& c, uint32_t self, uint16_t frameCount) {
  const uint32_t instance = core::kAllocWithTagA(c, sizeof(SwfSpriteInstance));
  // The null goes into the sprite's instance field, leaving a sprite without a timeline rather
  // than a failed construction.
  if (instance == 0) return 0;
  kSwfSpriteInstanceOpsConstruct(c, instance, frameCount);
  // Tick ignores a timeline whose owner is 0, so an instance without this link would never
  // advance.
  memory::Ref<SwfSpriteInstance>(instance).owner = self;
  memory::Ref<SwfSpriteInstance>(instance).ownerSprite = self;
  return instance;
}

}  // namespace

uint32_t SwfSpriteOps::Vtable() { return kSwfSpriteTable.address(); }

uint32_t SwfSpriteOps::Construct(X86Context& c, uint32_t self, uint16_t id, uint16_t frameCount) {
  kSwfCharacterOpsConstruct(c, self, kSwfSprite, id);
  Sprite(self).base.vtable = kSwfSpriteTable.address();
  kSwfMatrixOpsSetIdentity(c, self + offsetof(SwfSprite, matrix));
  Sprite(self).instance = NewInstance(c, self, frameCount);
  Sprite(self).base.hasClipRect = 0;
  return self;
}
GUEST_ROUTINE(kSwfSpriteConstructAt, SwfSpriteOps::Construct, guest::Thiscall);

// Builds a second sprite with the source's id and a timeline of its own, copied from the source's.
// The matrix is not copied: the clone starts at identity. A name of 0 sets no name on the new
// timeline.
uint32_t SwfSpriteOps::Clone(X86Context& c, uint32_t self, uint32_t source, uint32_t name) {
  const SwfSprite& src = Sprite(source);
  kSwfCharacterOpsConstruct(c, self, kSwfSprite, src.base.id);
  Sprite(self).base.vtable = kSwfSpriteTable.address();
  kSwfMatrixOpsSetIdentity(c, self + offsetof(SwfSprite, matrix));
  // Stays 0 when the source has no timeline, so the field is defined on either path.
  Sprite(self).instance = 0;
  const uint32_t from = Sprite(source).instance;
  if (from != 0) {
    const uint32_t instance = NewInstance(c, self, memory::Ref<SwfSpriteInstance>(from).frameCount);
    if (instance != 0) {
      kSpriteCopyFrom(c, instance, from);
      // Written again after the copy, so that the links name the clone whatever the copy put in
      // these fields.
      memory::Ref<SwfSpriteInstance>(instance).owner = self;
      memory::Ref<SwfSpriteInstance>(instance).ownerSprite = self;
      if (name != 0) kSpriteSetName(c, instance, name);
    }
    Sprite(self).instance = instance;
  }
  if (Sprite(source).base.hasClipRect) {
    const SwfCharacter& s = Sprite(source).base;
    // The stored order is not the argument order: elements 1 and 2 change places in the call.
    kSetClipRect(c, self, s.clipRect[0], s.clipRect[2], s.clipRect[1], s.clipRect[3]);
  }
  return self;
}
GUEST_ROUTINE(kSwfSpriteCloneAt, SwfSpriteOps::Clone, guest::Thiscall);

uint32_t SwfSpriteOps::Name(uint32_t self) {
  const uint32_t instance = Sprite(self).instance;
  return instance != 0 ? memory::Ref<SwfSpriteInstance>(instance).name : 0;
}
GUEST_ROUTINE(FrontEndEntry(0x242), SwfSpriteOps::Name, guest::Thiscall);

// Advances at most one frame per call, then ticks the children even when this timeline is stopped
// or its frame is not yet due. Nested sprites are reached through the same slot, so the walk goes
// down the whole tree.
void SwfSpriteOps::Tick(X86Context& c, uint32_t self) {
  const uint32_t instance = Sprite(self).instance;
  if (instance == 0 || memory::Ref<SwfSpriteInstance>(instance).owner == 0) return;
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(instance);
  const uint32_t now = SwfCurrentTime;
  // A clock earlier than the frame's start counts as no time passed.
  const uint32_t waited = now >= s.startTime ? now - s.startTime : 0;
  // The period must be exceeded, not just reached: with a period of 40, a wait of 40 holds the
  // frame and 41 advances it.
  if (s.playing == 1 && waited > s.framePeriod) {
    kAdvanceFrame(c, instance);
    // The next wait is counted from now, not from when the frame was due. A wait of 130 at period
    // 40 thus moves one frame and drops the rest, with no catching up.
    memory::Ref<SwfSpriteInstance>(instance).startTime = SwfCurrentTime;
    // Reaching frame 0 means the timeline starts over, so the list is emptied before the frame
    // runs and what the previous pass placed does not stay beside the new entries.
    if (memory::Ref<SwfSpriteInstance>(instance).currentFrame == 0) kSwfDisplayListOpsClear(c, instance);
    kSpriteRunFrame(c, instance, memory::Ref<SwfSpriteInstance>(instance).currentFrame, 1);
    SwfSpriteInstance& t = memory::Ref<SwfSpriteInstance>(instance);
    // A single-frame timeline has nothing to advance to, and a set gotoFlag holds the frame just
    // run. Pointing nextFrame at the current frame keeps the two in step while stopped.
    if (t.frameCount == 1 || t.gotoFlag != 0) {
      t.playing = 0;
      t.nextFrame = t.currentFrame;
    }
  }
  // The link to the next entry is read after the child's tick returns, so that tick must leave the
  // current entry intact.
  for (uint32_t entry = memory::Ref<SwfSpriteInstance>(instance).displayList.head; entry != 0;
       entry = memory::Ref<SwfDisplayEntry>(entry).next) {
    const uint32_t ch = memory::Ref<SwfDisplayEntry>(entry).character;
    if (ch != 0) guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(ch, kSwfSlotTick), ch);
  }
}
GUEST_ROUTINE(FrontEndEntry(0x243), SwfSpriteOps::Tick, guest::Thiscall);

// Answers 0 in every case, so a caller cannot tell from the result whether actions ran.
uint32_t SwfSpriteOps::HandleEvent(X86Context& c, uint32_t self, int32_t event) {
  const uint32_t instance = Sprite(self).instance;
  if (instance == 0) return 0;
  const uint32_t holder = kHitTest(c, instance, event);
  // The hit test's answer serves as a list head: the actions to run start at its next link, and a
  // head with nothing behind it runs nothing.
  if (holder != 0 && memory::Ref<SwfAction>(holder).next != 0)
    kRunActions(c, instance, memory::Ref<SwfAction>(holder).next);
  return 0;
}
GUEST_ROUTINE(FrontEndEntry(0x244), SwfSpriteOps::HandleEvent, guest::Thiscall);

void SwfSpriteOps::Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform) {
  const uint32_t instance = Sprite(self).instance;
  if (instance == 0) return;
  // A refused push returns at once without a pop, since the pop below belongs only to a push that
  // succeeded.
  if (!kSpriteDrawPush(c, instance, entry, matrix, transform)) return;  // nested too deep
  kSpriteTickAndDraw(c, instance, matrix, transform);
  kSpriteDrawPop(c, 0, 0, 0);
}
GUEST_ROUTINE(FrontEndEntry(0x245), SwfSpriteOps::Draw, guest::Thiscall);

// Replaces the transform's alpha instead of combining with it: with a property of 0.5, a
// multiplier of 0.8 becomes 0.5, not 0.4.
void SwfSpriteOps::ApplyAlpha(uint32_t self, uint32_t transform) {
  const uint32_t instance = Sprite(self).instance;
  if (instance == 0) return;
  const uint32_t properties = memory::Ref<SwfSpriteInstance>(instance).properties;
  // The alpha property is held as the address of a float, so 0 here means that no alpha was set,
  // not that the sprite is transparent.
  if (properties == 0 || memory::Ref<SwfDisplayProperties>(properties).alpha == 0) return;
  SwfColorTransform& t = memory::Ref<SwfColorTransform>(transform);
  t.mulAlpha = memory::LoadF32(memory::Ref<SwfDisplayProperties>(properties).alpha);
  t.addAlpha = 0.0f;
}
GUEST_ROUTINE(FrontEndEntry(0x246), SwfSpriteOps::ApplyAlpha, guest::Thiscall);

void SwfSpriteOps::Rewind(X86Context& c, uint32_t self) {
  if (Sprite(self).instance != 0) kSwfInstanceOpsRewind(c, Sprite(self).instance);
}
GUEST_ROUTINE(FrontEndEntry(0x247), SwfSpriteOps::Rewind, guest::Thiscall);

void SwfSpriteOps::ClearDisplay(X86Context& c, uint32_t self) {
  if (Sprite(self).instance != 0) kSwfDisplayListOpsClear(c, Sprite(self).instance);
}
GUEST_ROUTINE(FrontEndEntry(0x248), SwfSpriteOps::ClearDisplay, guest::Thiscall);

void SwfSpriteOps::Release(X86Context& c, uint32_t self) {
  if (Sprite(self).instance != 0) kSwfInstanceOpsDestroy(c, Sprite(self).instance);
}
GUEST_ROUTINE(FrontEndEntry(0x249), SwfSpriteOps::Release, guest::Thiscall);

// The timeline goes before the base character: its contents are cleared first, then the instance
// is destructed, and only then is its memory freed.
void SwfSpriteOps::Destruct(X86Context& c, uint32_t self) {
  const uint32_t instance = Sprite(self).instance;
  if (instance != 0) {
    kSwfTimelineOpsClear(c, instance);
    kSwfTimelineOpsDestruct(c, instance);
    core::kMemFreeUncounted(c, instance);
    // With the field zeroed, a repeated call passes over the timeline instead of freeing it twice.
    Sprite(self).instance = 0;
  }
  kSwfCharacterOpsDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfSpriteDestructAt, SwfSpriteOps::Destruct, guest::Thiscall);

// Bit 0 of flags asks for the sprite's own memory to be freed as well; without it the storage
// stays with the caller. The returned address is only a value once that bit was set, and must not
// be read through.
uint32_t SwfSpriteOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(FrontEndEntry(0x24B), SwfSpriteOps::DeletingDestructor, guest::Thiscall);

}  // namespace frontend
