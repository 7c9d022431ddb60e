#pragma once
// The hover (state 8): the hero flies at its hover height, steers and turns with the stick,
// carries and throws, and uses the ground buttons; a hero that cannot hover falls into a dive.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct HoverState {
  static void Enter(X86Context& c, uint32_t self);
  static void Exit(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
  static void AttachHeroComponent(X86Context& c, uint32_t self);
  static void HandleButtons(X86Context& c, uint32_t self, uint32_t pad, float f1, float f2);
  static void ThrowCarried(X86Context& c, uint32_t self, uint32_t pad);
};

inline constexpr uint32_t kHoverEnterAt = 0x89037;
inline constexpr uint32_t kHoverExitAt = 0x891A0;
inline constexpr uint32_t kHoverUpdateAt = 0x89610;
inline constexpr uint32_t kHoverAttachComponentAt = 0x89280;
inline constexpr uint32_t kHoverHandleButtonsAt = 0x892B6;
inline constexpr uint32_t kHoverThrowCarriedAt = 0x89754;

}  // namespace hero
