#pragma once
// The grab (state 14): the twin of the lift for characters; the search in front of the hero,
// the snap against the character, the grab and the hand-over to the carry holder.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

struct GrabState {
  static uint32_t FindGrabCandidate(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                    uint32_t contact, uint32_t normal);
  static uint32_t FindReachableCandidate(X86Context& c, uint32_t self);
  // The query's second entry in the image: it answers as the query does.
  static uint32_t FindReachableCandidateContinued(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t pad);
};

struct GrabRecord {
  uint32_t vtable;     // +0
  uint32_t owner;      // +4
  uint32_t words[2];   // +8
  int8_t phase;        // +16
  uint8_t pad17[3];
  uint32_t handle;     // +20
  float reached[3];    // +24
  uint8_t byte36;      // +36
  uint8_t pad37[3];
  int32_t sizeClass;   // +40
};
static_assert(sizeof(GrabRecord) == 44);

inline constexpr uint32_t kGrabFindCandidateAt = 0x8DE03;
inline constexpr uint32_t kGrabFindReachableAt = 0x8E0D8;
inline constexpr uint32_t kGrabFindReachableRestAt = 0x8E260;
inline constexpr uint32_t kGrabUpdateAt = 0x8E2DE;

}  // namespace hero
