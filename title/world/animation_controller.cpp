// The eight-track player, the animation controller and the animation driver.

#include "title/world/animation_controller.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B3D70> kControllerOne;
constexpr guest::ImageConstant<float, 0x1B4948> kControllerDisplacementScale;
constexpr guest::ImageConstant<float, 0x1B4A24> kControllerShortBlend;
constexpr guest::ImageConstant<float, 0x1B4990> kControllerLongBlend;

// The first 8 is a byte offset, not a track count: the tracks start at +8, and eight of 32 bytes
// end at 264, the size of the player. The weight and rate offsets count from the start of a track.
constexpr uint32_t kPlayerTracks = 8, kTrackSize = 32, kTrackWeight = 8, kTrackRate = 12, kTrackWeightOut = 16;
constexpr uint32_t kPlayerCount = 4, kPlayerCapacity = 5, kPlayerFlags = 6;
constexpr uint32_t kControllerTrackFlag = 0x800;

AnimationController& ControllerAt(uint32_t self) { return memory::Ref<AnimationController>(self); }
uint32_t PlayerOf(uint32_t self) { return ControllerAt(self).owner + kOwnerPlayer; }
// Track k counted from the first, when the index from the top names one.
bool TrackFromTop(uint32_t self, uint8_t index, uint32_t& track) {
  // The count is read as a signed byte, so 0x80 and above turn negative and are refused like an
  // empty player.
  const int32_t n = int8_t(memory::Load8(PlayerOf(self) + kPlayerCount));
  // With three tracks, index 0 gives k = 2, the track at player + 8 + 64, and index 2 gives k = 0.
  // Index 3 gives -1 and is refused, leaving track unwritten.
  const int32_t k = n - 1 - int32_t(index);
  if (n <= 0 || k < 0 || k > n - 1) return false;
  track = PlayerOf(self) + kPlayerTracks + kTrackSize * uint32_t(k);
  return true;
}
// A NaN comes out as 0, because the comparison inside std::max fails and keeps the 0.
float ClampUnit(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

uint32_t AnimationPlayer8Construct(X86Context& c, uint32_t self) {
  animation::kAnimationPlayerConstruct(c, self);
  // Starts at 1, leaving track 0 to the base constructor. The capacity is stored last so that it
  // replaces the one set by that constructor.
  for (uint32_t i = 1; i < 8; ++i) core::kAnimationTrackConstruct(c, self + kPlayerTracks + kTrackSize * i);
  memory::Store8(self + kPlayerCapacity, 8);
  return self;
}
GUEST_ROUTINE(0xDF6DA, AnimationPlayer8Construct, guest::Thiscall);

uint32_t AnimationController::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  AnimationController& a = ControllerAt(self);
  a.result = 0;
  a.owner = owner;
  a.vtable = kAnimationControllerVtable;
  // Attaching a controller is not passive: it clears the player embedded in the owner.
  animation::kAnimationPlayerClear(c, owner + kOwnerPlayer);
  return self;
}
GUEST_ROUTINE(0xDF6FC, AnimationController::Construct, guest::Thiscall);

// Leaves the player alone, since it is part of the owner and not of the controller.
void AnimationController::Destroy(uint32_t self) { ControllerAt(self).vtable = kAnimationControllerVtable; }
GUEST_ROUTINE(0xDEA26, AnimationController::Destroy, guest::Thiscall);

void AnimationController::Stop(X86Context& c, uint32_t self) {
  ControllerAt(self).result = 0;
  animation::kAnimationPlayerClear(c, PlayerOf(self));
}
GUEST_ROUTINE(0xDEA2D, AnimationController::Stop, guest::Thiscall);

void AnimationController::Advance(X86Context& c, uint32_t self, uint32_t record, float rate) {
  rate = ClampUnit(rate);
  guest::StackFrame frame(c);
  // The update takes the position by address, so it gets a copy on the guest stack; the frame has
  // to outlive that call.
  auto p = frame.New<math::Vec3f>();
  *p = WorldPosition(c, memory::Load32(record));
  const uint32_t owner = ControllerAt(self).owner;
  ControllerAt(self).result =
      int16_t(animation::kAnimationPlayerUpdate(c, owner + kOwnerPlayer, rate, p.address, owner + kOwnerDisplacement,
                                      owner + kOwnerStepWord));
  // Scales the two floats in place, which relies on the update having written fresh values. With a
  // scale of 0.5, a second pass over the same 3.0 would give 0.75 instead of 1.5. The step word is
  // not scaled.
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t at = owner + kOwnerDisplacement + 4 * i;
    memory::StoreF32(at, float(fpu::Round(c, double(memory::LoadF32(at)) * kControllerDisplacementScale())));
  }
}
GUEST_ROUTINE(0xDEA41, AnimationController::Advance, guest::Thiscall);

// The mode bits are tested in the order 8, 0x100, 4, and the first one set picks the call. Bit
// 0x10 counts only along with 8, and 0x200 only in the 0x100 branch, so 0x318 plays with the short
// blend on both sides and 0x14 is the same as 4. Bit 0 already includes what bit 1 adds to the
// flags.
void AnimationController::Play(X86Context& c, uint32_t self, uint16_t trackFlags, uint32_t animation, uint32_t mode) {
  uint32_t flags = trackFlags | kControllerTrackFlag;
  if (mode & 1) flags |= 3;
  if (mode & 2) flags |= 2;
  const uint32_t player = PlayerOf(self);
  if (mode & 8) {
    const float b = kControllerShortBlend();
    if (mode & 0x10)
      animation::kAnimationPlayerPlay(c, player, animation, b, b, flags);
    else
      animation::kAnimationPlayerPushBlended(c, player, animation, b, flags);
  } else if (mode & 0x100) {
    const float b = kControllerLongBlend();
    if (mode & 0x200)
      animation::kAnimationPlayerPlay(c, player, animation, b, b, flags);
    else
      animation::kAnimationPlayerPushBlended(c, player, animation, b, flags);
  } else if (mode & 4) {
    animation::kAnimationPlayerPlayFromCurrent(c, player, animation, flags);
  } else {
    animation::kAnimationPlayerPush(c, player, animation, flags, kControllerOne(), 0.0f, kControllerOne(), 0.0f, 0.0f);
  }
}
GUEST_ROUTINE(0xDEADF, AnimationController::Play, guest::Thiscall);

// Answers the first flag missing from the player, in the order 8, 0x10, 0x20, 0x8000, or 0 when
// all four are set. Flags 0x28 lack 0x10 and give 16; 0x30 lacks 8 and gives 8.
uint32_t AnimationController::FlagClass(uint32_t self) {
  const uint16_t f = memory::Load16(PlayerOf(self) + kPlayerFlags);
  if (!(f & 8)) return 8;
  if ((f & 0x10) && (f & 0x20)) return (f & 0x8000) ? 0 : 0x8000;
  return (f & 0x10) ? 32 : 16;
}
GUEST_ROUTINE(0xDEC1E, AnimationController::FlagClass, guest::Thiscall);

uint32_t AnimationController::TestFlags(uint32_t self, uint16_t mask) {
  // One shared bit is enough; the mask need not match in full.
  return (memory::Load16(PlayerOf(self) + kPlayerFlags) & mask) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0xDEC4F, AnimationController::TestFlags, guest::Thiscall);

void AnimationController::RotatedDisplacement(X86Context& c, uint32_t self, uint32_t out, int16_t angle) {
  const uint32_t owner = ControllerAt(self).owner;
  const double x = memory::LoadF32(owner + kOwnerDisplacement), y = memory::LoadF32(owner + kOwnerDisplacement + 4);
  // Widened before the subtraction so that it cannot wrap: -0x8000 becomes -0xC000, the same
  // direction as 0x4000 on a circle of 0x10000.
  const int32_t a = int32_t(angle) - 0x4000;
  const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
  memory::StoreF32(out, float(fpu::Round(c, fpu::Round(c, y * sn) - fpu::Round(c, cs * x))));
  memory::StoreF32(out + 4, float(fpu::Round(c, fpu::Round(c, -x * sn) - fpu::Round(c, y * cs))));
  memory::StoreF32(out + 8, 0.0f);
}
GUEST_ROUTINE(0xDEC69, AnimationController::RotatedDisplacement, guest::Thiscall);

uint16_t AnimationController::GetStepWord(uint32_t self) {
  return memory::Load16(ControllerAt(self).owner + kOwnerStepWord);
}
GUEST_ROUTINE(0xDECFF, AnimationController::GetStepWord, guest::Thiscall);

uint32_t AnimationController::GetPlayer(uint32_t self) { return PlayerOf(self); }
GUEST_ROUTINE(0xDED0A, AnimationController::GetPlayer, guest::Thiscall);

void AnimationController::SetTrackWeight(uint32_t self, uint8_t index, float weight) {
  uint32_t track = 0;
  if (!TrackFromTop(self, index, track)) return;
  // Zeroes the rate along with setting the weight. The value at +16 stays, so GetTrackWeight may
  // still answer less than was set: 1.0 against 0.9 reads back as 0.9.
  memory::StoreF32(track + kTrackRate, 0.0f);
  memory::StoreF32(track + kTrackWeight, ClampUnit(weight));
}
GUEST_ROUTINE(0xDF722, AnimationController::SetTrackWeight, guest::Thiscall);

double AnimationController::GetTrackWeight(uint32_t self, uint8_t index) {
  uint32_t track = 0;
  // A missing track reads as full weight, so callers cannot tell the two apart.
  if (!TrackFromTop(self, index, track)) return 1.0;
  const float w = std::min(memory::LoadF32(track + kTrackWeightOut), memory::LoadF32(track + kTrackWeight));
  return ClampUnit(w);
}
GUEST_ROUTINE(0xDF77D, AnimationController::GetTrackWeight, guest::Thiscall);

uint32_t AnimationDriver::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  memory::Store32(self, kAnimationDriverVtable);
  AnimationController::Construct(c, self + offsetof(AnimationDriver, controller), owner);
  kMemberHConstruct(c, self + offsetof(AnimationDriver, route), owner);
  return self;
}
GUEST_ROUTINE(0xDF7F1, AnimationDriver::Construct, guest::Thiscall);

void AnimationDriver::Destroy(X86Context& c, uint32_t self) {
  // Puts the driver's own table back before the route is destroyed. The controller comes last, and
  // its destruction is just the table store that AnimationController::Destroy does.
  memory::Store32(self, kAnimationDriverVtable);
  kMemberHDestroy(c, self + offsetof(AnimationDriver, route));
  memory::Store32(self + offsetof(AnimationDriver, controller), kAnimationControllerVtable);
}
GUEST_ROUTINE(0xDED13, AnimationDriver::Destroy, guest::Thiscall);

}  // namespace world
