#include "title/components/render_flags_component.h"

#include "host/runtime/dispatch.h"
#include "title/components/attach.h"
#include "title/components/slot_calls.h"
#include "title/components/sparkle_edge_trail.h"
#include "title/core/game_object.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kRenderFlagsHandleGet;

constexpr uint32_t kRenderFlagsPresenceSlot = 36;  // an object whose slot 6 answers whether to go on
constexpr uint32_t kRenderFlagsPresenceTestSlot = 6;
constexpr uint32_t kRenderFlagsEndSlot = 37;  // an object whose slot 8 answers whether to end
constexpr uint32_t kRenderFlagsEndTestSlot = 8;
constexpr uint32_t kRenderFlagsListFindSlot = 2;
constexpr uint32_t kRenderFlagsGetColourSlot = 9;
constexpr uint32_t kRenderFlagsSetColourSlot = 10;
constexpr uint32_t kRenderFlagsTint = 0x0C3E0C;

RenderFlagsComponent& RenderFlagsRecord(uint32_t self) { return memory::Ref<RenderFlagsComponent>(self); }
uint32_t RenderFlagsMode(uint32_t self) { return (RenderFlagsRecord(self).flags & kRenderFlagsModeMask) >> 2; }

uint32_t RenderFlagsOwner(X86Context& c, uint32_t self) {
  return kRenderFlagsHandleGet(c, self + offsetof(RegisteredObject, owner));
}

}  // namespace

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

// Attached mode draws through the draw object unless a channel watch is on the owner; else a
// render mode tints the owner's render part, keeping its alpha.
void RenderFlagsComponent::Draw(X86Context& c) {
  const uint32_t self = c.ecx;
  const uint32_t owner = RenderFlagsOwner(c, self);
  const uint8_t flags = RenderFlagsRecord(self).flags;
  if (flags & kRenderFlagsAttached) {
    if (!(flags & kRenderFlagsChannel)) {
      const uint32_t draw = memory::Load32(owner + kOwnerDrawObject);
      c.ecx = draw;
      dispatch::JumpIndirect(c, core::VirtualSlot(draw, kDrawObjectDrawSlot));
      return;
    }
  } else if (RenderFlagsMode(self) != 0) {
    const uint32_t render = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
    const uint32_t colour = CallObjectSlot<uint32_t(uint32_t)>(c, render, kRenderFlagsGetColourSlot);
    CallObjectSlot<void(uint32_t, uint32_t)>(c, render, kRenderFlagsSetColourSlot,
                                             (colour & 0xFF000000u) | kRenderFlagsTint);
  }
  c.esp += 4;  // return to the caller, no arguments to pop
}
GUEST_ROUTINE(0x294D8, RenderFlagsComponent::Draw, guest::Raw);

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
  if (CallObjectSlot<bool(uint32_t)>(c, ending, kRenderFlagsEndTestSlot)) {
    DeleteComponent(c, self);
    return false;
  }
  return true;
}
GUEST_ROUTINE(0x29543, RenderFlagsComponent::Update, Thiscall);

}  // namespace components
