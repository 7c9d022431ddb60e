/*
 * Creates, updates, draws and deletes a component whose flag byte decides how its owner is
 * rendered. AttachHeroCueComponent builds one, fills in the bits and hands it to the owner; from
 * then on Update keeps the channel bit current or deletes the component, and Draw acts on the same
 * byte. The attached bit, set on heroes, selects separate paths in both. The draw object holds a
 * copy of what the mode and channel bits mean, so code that changes those bits in attached mode
 * must call ApplyRenderFlags afterwards.
 */
#include "title/components/render_flags_component.h"

#include "host/runtime/dispatch.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/slot_calls.h"
#include "title/components/sparkle_edge_trail.h"
#include "title/core/game_object.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kRenderFlagsHeroState = 0x100000;
constexpr uint32_t kRenderFlagsCueSize = 48;
constexpr uint32_t kRenderFlagsCueColour = 0x0832FA32;
constexpr int32_t kRenderFlagsCueLow = 8, kRenderFlagsCueHigh = 32;
constexpr uint32_t kRenderFlagsCueDeleteSlot = 0;

constexpr uint32_t kRenderFlagsPresenceSlot = 36;  // an object whose slot 6 answers whether to go on
constexpr uint32_t kRenderFlagsPresenceTestSlot = 6;
constexpr uint32_t kRenderFlagsEndSlot = 37;  // an object whose slot 8 answers whether to end
constexpr uint32_t kRenderFlagsEndTestSlot = 8;
constexpr uint32_t kRenderFlagsListFindSlot = 2;
constexpr uint32_t kRenderFlagsGetColourSlot = 9;
constexpr uint32_t kRenderFlagsSetColourSlot = 10;
// Draw ORs this with the kept alpha, so the top byte has to stay zero.
constexpr uint32_t kRenderFlagsTint = 0x0C3E0C;

RenderFlagsComponent& RenderFlagsRecord(uint32_t self) { return memory::Ref<RenderFlagsComponent>(self); }
uint32_t RenderFlagsMode(uint32_t self) { return (RenderFlagsRecord(self).flags & kRenderFlagsModeMask) >> 2; }

uint32_t RenderFlagsOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

bool RenderFlagsOnHero(X86Context& c, uint32_t owner) {
  return uint32_t(core::kGetStateMask(c, owner)) & kRenderFlagsHeroState;
}

}  // namespace

// The channel bit outranks the render mode: flags 0x0F (mode 3) give A=1, C=0, while 0x1F gives
// A=1, C=1. The owner is found through the handle in self, so the base constructor must have run
// first.
void RenderFlagsComponent::ApplyRenderFlags(X86Context& c, uint32_t self) {
  const uint32_t draw = memory::Load32(RenderFlagsOwner(c, self) + kOwnerDrawObject);
  memory::Store8(draw + kDrawObjectFlagB, 0);
  if (RenderFlagsRecord(self).flags & kRenderFlagsChannel) {
    memory::Store8(draw + kDrawObjectFlagA, 1);
    memory::Store8(draw + kDrawObjectFlagC, 1);
    return;
  }
  memory::Store8(draw + kDrawObjectFlagA, RenderFlagsMode(self) != 0 ? 1 : 0);
  memory::Store8(draw + kDrawObjectFlagC, RenderFlagsMode(self) == 2 ? 1 : 0);
}
GUEST_ROUTINE(0x29490, RenderFlagsComponent::ApplyRenderFlags, Thiscall);

uint32_t RenderFlagsComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  kRegisteredObjectConstruct(c, self, owner);
  RenderFlagsComponent& k = RenderFlagsRecord(self);
  k.base.vtable = kRenderFlagsComponentVtable;
  // Active; attached mode, render mode and channel bit clear; the upper bits stay.
  k.flags = uint8_t((k.flags & 0xE0) | kRenderFlagsActive);
  // The destructor tests this field, so it needs a value on the paths that make no cue: a hero, or
  // a failed allocation.
  k.cue = 0;
  if (RenderFlagsOnHero(c, owner)) {
    // Mode and channel are still clear, so this writes three zeros; the attach routine applies
    // again once it has set the bits.
    ApplyRenderFlags(c, self);
    return self;
  }
  // Without storage for the cue the owner simply does not glow.
  if (const uint32_t cue = core::kAllocWithTagA(c, kRenderFlagsCueSize)) {
    RenderFlagsRecord(self).cue = kPowerCueConstruct(c, cue, owner, kRenderFlagsCueColour, kRenderFlagsCueLow,
                                                           kRenderFlagsCueHigh, kRenderFlagsCueRate(), 1, 1);
  }
  return self;
}
GUEST_ROUTINE(0x314F8, RenderFlagsComponent::Construct, Thiscall);

// Deletes the cue, then tears down the base, then frees the block if bit 0 of flags is set. In
// that last case the returned address must not be dereferenced.
uint32_t RenderFlagsComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  RenderFlagsRecord(self).base.vtable = kRenderFlagsComponentVtable;
  if (const uint32_t cue = RenderFlagsRecord(self).cue)
    CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, cue, kRenderFlagsCueDeleteSlot, 1u);
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kRenderFlagsComponentVtable, kDeletingDestructorSlot, RenderFlagsComponent::DeletingDestructor, Thiscall);

bool AttachHeroCueComponent(X86Context& c, uint32_t owner, int32_t level) {
  if (RenderFlagsOnHero(c, owner) && level <= 0) return false;
  const uint32_t type = ImageClassType(kRenderFlagsComponentVtable);
  if (const uint32_t found = FindComponent(c, owner, type)) {
    // Without this bit the next Update would delete the component. The new level is ignored, and
    // the caller gets the same false as for a failed or refused attach.
    RenderFlagsRecord(found).flags |= kRenderFlagsActive;
    return false;
  }
  const uint32_t at = core::kOperatorNew(c, sizeof(RenderFlagsComponent));
  if (!at) return false;
  RenderFlagsComponent::Construct(c, at, owner);
  RenderFlagsComponent& k = RenderFlagsRecord(at);
  // Keeps two bits of the level: 6 & 3 = 2, stored as 0x08. Off a hero, level 0 gets here too and
  // gives mode 0, which Draw leaves untinted.
  k.flags = uint8_t((k.flags & ~kRenderFlagsModeMask) | ((uint32_t(level) & 3) << 2));
  if (RenderFlagsOnHero(c, owner)) {
    RenderFlagsComponent& h = RenderFlagsRecord(at);
    h.flags |= kRenderFlagsAttached;
    // The variant sets just the starting value; Update later compares the bit with the channel
    // watch and changes it if they differ.
    if (memory::Load8(owner + kRenderFlagsOwnerVariant) != 0)
      h.flags |= kRenderFlagsChannel;
    else
      h.flags &= uint8_t(~kRenderFlagsChannel);
    RenderFlagsComponent::ApplyRenderFlags(c, at);
  }
  return AddOrDelete(c, owner, at);
}
GUEST_ROUTINE(0x3158C, AttachHeroCueComponent, Cdecl);

// Attached mode draws through the draw object unless a channel watch is on the owner; else a
// render mode tints the owner's render part, keeping its alpha.
void RenderFlagsComponent::Draw(X86Context& c) {
  const uint32_t self = c.ecx;
  const uint32_t owner = RenderFlagsOwner(c, self);
  const uint8_t flags = RenderFlagsRecord(self).flags;
  if (flags & kRenderFlagsAttached) {
    if (!(flags & kRenderFlagsChannel)) {
      const uint32_t draw = memory::Load32(owner + kOwnerDrawObject);
      // A tail jump: the draw object's method finds its object in ecx and the caller's return
      // address still on the stack, so it returns straight to Draw's caller. That is why this path
      // skips the esp adjustment below.
      c.ecx = draw;
      dispatch::JumpIndirect(c, core::VirtualSlot(draw, kDrawObjectDrawSlot));
      return;
    }
  } else if (RenderFlagsMode(self) != 0) {
    // Modes 1, 2 and 3 tint alike. A colour of 0x80FFFFFF keeps 0x80000000 and becomes 0x800C3E0C.
    const uint32_t render = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
    const uint32_t colour = CallObjectSlot<uint32_t(uint32_t)>(c, render, kRenderFlagsGetColourSlot);
    CallObjectSlot<void(uint32_t, uint32_t)>(c, render, kRenderFlagsSetColourSlot,
                                             (colour & 0xFF000000u) | kRenderFlagsTint);
  }
  c.esp += 4;  // return to the caller, no arguments to pop
}
GUEST_ROUTINE(0x294D8, RenderFlagsComponent::Draw, guest::Raw);

// Returns true while the component stays. Each false follows DeleteComponent, after which self
// must not be touched.
bool RenderFlagsComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  if (!(RenderFlagsRecord(self).flags & kRenderFlagsActive)) {
    DeleteComponent(c, self);
    return false;
  }
  const uint32_t owner = RenderFlagsOwner(c, self);
  if (RenderFlagsRecord(self).flags & kRenderFlagsAttached) {
    const uint32_t presence = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kRenderFlagsPresenceSlot);
    if (!CallObjectSlot<bool(uint32_t)>(c, presence, kRenderFlagsPresenceTestSlot)) {
      DeleteComponent(c, self);
      return false;
    }
    const uint32_t list = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kGetComponentListSlot);
    const uint32_t watch =
        CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, list, kRenderFlagsListFindSlot, kChannelWatchComponentType);
    const bool marked = RenderFlagsRecord(self).flags & kRenderFlagsChannel;
    // The draw object is rewritten on a change alone. Flags 0x1F without a watch become 0x0F, and
    // C falls from 1 to 0 because mode 3 now decides it.
    if (marked && watch == 0) {
      RenderFlagsRecord(self).flags &= uint8_t(~kRenderFlagsChannel);
      ApplyRenderFlags(c, self);
    } else if (!marked && watch != 0) {
      RenderFlagsRecord(self).flags |= kRenderFlagsChannel;
      ApplyRenderFlags(c, self);
    }
    return true;
  }
  const uint32_t ending = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kRenderFlagsEndSlot);
  // The sense is opposite to the presence test above: here true ends the component.
  if (CallObjectSlot<bool(uint32_t)>(c, ending, kRenderFlagsEndTestSlot)) {
    DeleteComponent(c, self);
    return false;
  }
  return true;
}
GUEST_ROUTINE(0x29543, RenderFlagsComponent::Update, Thiscall);

}  // namespace components
