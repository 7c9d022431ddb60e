#pragma once
// Components that carry a model of their own over their owner and mark the owner's attachment
// member while they live: one refreshed by repeated attaches, one added anew by each.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/registered_object.h"
#include "title/components/sound_components.h"
#include "title/math/vector.h"

namespace components {

inline constexpr uint32_t kMemberABytes = 48;
inline constexpr uint32_t kOneTrackPlayerBytes = 40;

struct TypedComponentA {
  RegisteredObject base;
  int32_t duration;
  uint8_t markedAttachment;
  uint8_t pad17[3];
  math::Vec3f offset;
  uint8_t renderPart[kMemberABytes];      // MemberA
  uint8_t animation[kOneTrackPlayerBytes];  // AnimationPlayer with one track

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t duration);
};
static_assert(sizeof(TypedComponentA) == 120 && offsetof(TypedComponentA, renderPart) == 32 &&
              offsetof(TypedComponentA, animation) == 80);

struct TypedComponentB {
  RegisteredObject base;
  math::Vec3f offset;
  uint8_t renderPart[kMemberABytes];
  uint8_t animation[kOneTrackPlayerBytes];

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
};
static_assert(sizeof(TypedComponentB) == 112 && offsetof(TypedComponentB, animation) == 72);

// The classes' type records, whose image addresses are not known here.
uint32_t TypedComponentAType();
uint32_t TypedComponentBType();
// The offset both classes copy, a vector among the title's globals.
GUEST_UNLOCATED_GLOBAL(math::Vec3f, OverlayOffset, 14, 0xA22C0, (math::Vec3f{0.0f, 0.0f, 0.0f}));

bool AttachTypedComponentA(X86Context& c, uint32_t owner, int32_t duration);
bool AttachTypedComponentB(X86Context& c, uint32_t owner, uint8_t force);

}  // namespace components
