#pragma once
// The component that chooses how its owner's draw object renders the owner: three render
// flag bytes of the draw object from its own flag bits, one bit kept in step with a channel
// watch on the owner, drawing through the draw object or tinting the owner's render part.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"

namespace components {

struct RenderFlagsComponent {
  RegisteredObject base;
  uint8_t flags;  // +12: bit 0 active, bit 1 attached mode, bits 2-3 render mode, bit 4 channel watch
  uint8_t pad[3];
  uint32_t cue;   // +16 PowerCue or 0

  // RenderFlagsComponent::RenderFlagsComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void ApplyRenderFlags(X86Context& c, uint32_t self);
  static void Draw(X86Context& c);  // may go on in the draw object's slot 1 with the caller's stack
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(RenderFlagsComponent) == 20 && offsetof(RenderFlagsComponent, cue) == 16);

inline constexpr uint8_t kRenderFlagsActive = 0x01;
inline constexpr uint8_t kRenderFlagsAttached = 0x02;
inline constexpr uint8_t kRenderFlagsModeMask = 0x0C;
inline constexpr uint8_t kRenderFlagsChannel = 0x10;
// The draw object's render flag bytes.
inline constexpr uint32_t kDrawObjectFlagA = 48;
inline constexpr uint32_t kDrawObjectFlagB = 49;
inline constexpr uint32_t kDrawObjectFlagC = 50;
// The channel watch's type, looked up in the owner's component list.
inline constexpr uint32_t kChannelWatchComponentType = 0x1DD750;
inline constexpr uint32_t kRenderFlagsComponentVtable = 0x1B6F44;
// The owner's bytes the attach reads: a hero's form variant.
inline constexpr uint32_t kRenderFlagsOwnerVariant = 978;

// Gets or re-arms the owner's render flags component: on a hero (state bit 0x100000) it sets
// the hero's render flags from the level's two low bits, elsewhere it glows the owner through
// a power cue. A hero is skipped for levels of 0 and below. True when a new one was attached.
bool AttachHeroCueComponent(X86Context& c, uint32_t owner, int32_t level);

// The rate of the glow's cue (the title's data; a working value stands in for it).
GUEST_STAND_IN_VALUE(float, kRenderFlagsCueRate, 14, 0x50000, 2.0f);

}  // namespace components
