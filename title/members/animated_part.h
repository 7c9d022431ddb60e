#pragma once
// AnimatedPart, the member that plays an object's animations (an eight-track animation
// player and the output of its last update), and AnimatedPartHolder, which bundles one with a
// route member.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/members/member_h.h"

namespace members {

inline constexpr uint32_t kAnimatedPartVtable = 0x1C7898;
inline constexpr uint32_t kAnimatedPartHolderVtable = 0x1C79B8;

struct AnimatedPart {
  uint32_t vtable;        // +0
  uint32_t playerOwner;   // +4   the AnimationPlayer starts here
  uint8_t trackCount;     // +8
  uint8_t capacity;       // +9   8
  uint16_t playFlags;     // +10
  uint8_t tracks[256];    // +12  eight 32-byte tracks
  float motion[2];        // +268 motion pair of the last update
  int16_t turn;           // +276
  uint16_t pad278;
  int32_t result;         // +280 result of the last update

  static uint32_t Construct(X86Context& c, uint32_t self);  // AnimatedPart::AnimatedPart
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void SetTrackWeight(uint32_t self, uint32_t k, float weight);
  static double GetTrackWeight(uint32_t self, uint32_t k);
  static uint32_t Reset(X86Context& c, uint32_t self);
  static void Update(X86Context& c, uint32_t self, uint32_t record, float rate);
  static void PlayAnimation(X86Context& c, uint32_t self, uint32_t extra, uint32_t item, uint32_t mode);
  static uint32_t GetPlayMode(uint32_t self);
  static uint32_t TestPlayFlags(uint32_t self, uint32_t mask);
  static uint32_t GetMotion(X86Context& c, uint32_t self, uint32_t out, uint32_t angle);
  static uint32_t GetTurn(uint32_t self);
  static int32_t GetUpdateResult(uint32_t self);
};
static_assert(sizeof(AnimatedPart) == 284 && offsetof(AnimatedPart, trackCount) == 8 &&
              offsetof(AnimatedPart, playFlags) == 10 && offsetof(AnimatedPart, tracks) == 12 &&
              offsetof(AnimatedPart, motion) == 268 && offsetof(AnimatedPart, turn) == 276 &&
              offsetof(AnimatedPart, result) == 280);
inline constexpr uint32_t kAnimatedPartPlayer = 4;  // offset of the AnimationPlayer

struct AnimatedPartHolder {
  uint32_t vtable;     // +0
  uint32_t word4;      // +4   never written by the holder
  AnimatedPart part;   // +8
  MemberH route;       // +292

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static uint32_t GetAnimatedPart(uint32_t self);
  static uint32_t GetMemberH(uint32_t self);
};
static_assert(sizeof(AnimatedPartHolder) == 444 && offsetof(AnimatedPartHolder, part) == 8 &&
              offsetof(AnimatedPartHolder, route) == 292);

}  // namespace members
