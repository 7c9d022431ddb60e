// AnimatedPart's routines (construction, track weights, reset, the per-step update, starting
// an animation and reading what the last update produced) and AnimatedPartHolder's.

#include "title/members/animated_part.h"

#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/members/member_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// These read floats from fixed addresses in the program image, so the code carries no values of
// its own; the tests have to plant values at the first three addresses before they call the
// routines that use them.
constexpr guest::ImageConstant<float, 0x1BD348> kPartWeightCeiling;
constexpr guest::ImageConstant<float, 0x1B3D70> kPartOne;
constexpr guest::ImageConstant<float, 0x1B4948> kPartMotionScale;
constexpr guest::ImageConstant<float, 0x1B4A24> kPartBlendShort;
constexpr guest::ImageConstant<float, 0x1B4990> kPartBlendLong;

// The track counted `k` from the top, or 0 when there is none.
uint32_t PartTrack(uint32_t self, uint32_t k) {
  const AnimatedPart& p = memory::Ref<AnimatedPart>(self);
  // Just the low byte of k counts, so 0x102 selects the same track as 2. With three tracks, k = 0
  // gives the last one at tracks + 64 and k = 2 the first at tracks + 0; k = 3 gives 0, which
  // callers must test before they use the address.
  const uint8_t n = p.trackCount, kb = uint8_t(k);
  if (n == 0 || kb >= n) return 0;
  return self + offsetof(AnimatedPart, tracks) + 32u * uint32_t(n - 1 - kb);
}

// Leaves for the service object's slot with the caller's return address and arguments.
void HolderForward(X86Context& c, uint32_t slot) {
  const uint32_t service = world::kGetGlobalService(c, core::kNullGameObject);
  // The service replaces whatever object the caller had in ecx. The jump pushes no return address,
  // so the slot's routine finds the caller's stack untouched and returns straight to it.
  c.ecx = service;
  dispatch::JumpIndirect(c, core::VirtualSlot(service, slot));
}

}  // namespace

// The vtable goes in before the player at +4 is built, and the outputs are zeroed before the
// player is cleared. The fields are set one by one, so the padding after turn keeps its old bytes.
uint32_t AnimatedPart::Construct(X86Context& c, uint32_t self) {
  memory::Ref<AnimatedPart>(self).vtable = kAnimatedPartVtable;
  world::kAnimationPlayer8Construct(c, self + kAnimatedPartPlayer);
  AnimatedPart& p = memory::Ref<AnimatedPart>(self);
  p.motion[0] = 0.0f;
  p.motion[1] = 0.0f;
  p.turn = 0;
  p.result = 0;
  animation::kAnimationPlayerClear(c, self + kAnimatedPartPlayer);
  return self;
}
GUEST_ROUTINE(0x106A8C, AnimatedPart::Construct, Thiscall);

// Puts the part's own vtable back, then resets the embedded player. The memory stays allocated,
// because the part may sit inside a holder.
void AnimatedPart::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<AnimatedPart>(self).vtable = kAnimatedPartVtable;
  animation::kAnimationPlayerReset(c, self + kAnimatedPartPlayer);
}
GUEST_ROUTINE(0x1040A3, AnimatedPart::Destroy, Thiscall);

uint32_t AnimatedPart::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags asks for the memory to be freed as well. The returned address is then just a
  // number and must not be dereferenced.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x106ACD, AnimatedPart::DeletingDestructor, Thiscall);

void AnimatedPart::SetTrackWeight(uint32_t self, uint32_t k, float weight) {
  const uint32_t t = PartTrack(self, k);
  if (t == 0) return;
  // The float at +12 is zeroed on each successful call, even when the weight itself does not
  // change. A k without a track returns earlier and writes nothing.
  memory::StoreF32(t + 12, 0.0f);
  const float ceiling = kPartWeightCeiling();
  // The upper limit is applied first, then zero. With a ceiling of 0.875, 3.0 is stored as 0.875
  // and -0.75 as 0. A NaN fails the comparison and is stored as the ceiling.
  const float v = ceiling > weight ? weight : ceiling;
  memory::StoreF32(t + 8, v < 0.0f ? 0.0f : v);
}
GUEST_ROUTINE(0x106AE9, AnimatedPart::SetTrackWeight, Thiscall);

double AnimatedPart::GetTrackWeight(uint32_t self, uint32_t k) {
  const uint32_t t = PartTrack(self, k);
  const float one = kPartOne();
  if (t == 0) return one;
  const float a = memory::LoadF32(t + 8), b = memory::LoadF32(t + 16);
  // The smaller of the floats at +8 and +16 counts, so 0.5 and 0.25 give 0.25. A missing track has
  // already answered with the constant one rather than zero.
  float m = b > a ? a : b;
  // The negated test also turns a NaN into 0, which a plain m < 0 would let through.
  if (!(m > 0.0f)) m = 0.0f;
  return one > m ? m : one;
}
GUEST_ROUTINE(0x106B33, AnimatedPart::GetTrackWeight, Thiscall);

uint32_t AnimatedPart::Reset(X86Context& c, uint32_t self) {
  // The player is cleared while the old outputs are still in place, the reverse of the order in
  // Construct.
  animation::kAnimationPlayerClear(c, self + kAnimatedPartPlayer);
  AnimatedPart& p = memory::Ref<AnimatedPart>(self);
  p.turn = 0;
  p.result = 0;
  p.motion[0] = 0.0f;
  p.motion[1] = 0.0f;
  return 0;
}
GUEST_ROUTINE(0x1040B1, AnimatedPart::Reset, Thiscall);

void AnimatedPart::Update(X86Context& c, uint32_t self, uint32_t record, float rate) {
  // The first word of the record is the address of the object being animated; nothing else in the
  // record is read.
  const uint32_t o = memory::Load32(record);
  guest::StackFrame frame(c);
  // The position is copied to the guest stack, so the player gets the address of the copy and not
  // of the object's own field.
  auto v = frame.New<math::Vec3f>();
  *v = memory::Ref<math::Vec3f>(MemberOf(c, o, kObjPosition));
  // The player writes motion and turn straight into the part through the two addresses passed.
  const uint16_t r = animation::kAnimationPlayerUpdate(c, self + kAnimatedPartPlayer, rate, v.address,
                                       self + offsetof(AnimatedPart, motion), self + offsetof(AnimatedPart, turn));
  // Just the low 16 bits of the return value count, widened with their sign: 0x5678FFFE is stored
  // as -2.
  memory::Ref<AnimatedPart>(self).result = int16_t(r);
  const float scale = float(MemberSlot<double(uint32_t)>(c, o, kObjScale));
  // Rate 1.5, object scale 2 and a motion constant of 0.5 give k = 1.5, so a motion of 3 becomes
  // 4.5. The turn is left unscaled.
  const float k = kPartMotionScale() * (rate * scale);
  AnimatedPart& p = memory::Ref<AnimatedPart>(self);
  p.motion[0] *= k;
  p.motion[1] *= k;
  // Detaching comes last, after the result and the scaled motion are stored, and happens when bit
  // 0x10 of the object's state mask is clear.
  if ((uint32_t(core::kGetStateMask(c, o)) & 0x10) == 0) animation::kAnimationPlayerDetachAll(c, self + kAnimatedPartPlayer);
}
GUEST_ROUTINE(0x1040F4, AnimatedPart::Update, Thiscall);

void AnimatedPart::PlayAnimation(X86Context& c, uint32_t self, uint32_t extra, uint32_t item, uint32_t mode) {
  const AnimatedPart& p = memory::Ref<AnimatedPart>(self);
  // A full player drops the request silently: nothing is queued, and the 0x80 step at the end is
  // skipped too.
  if (p.trackCount >= p.capacity) return;
  uint32_t f = 0x800;
  if (mode & 0x63) {
    // Bit 0x20 adds 4 and ignores mode bit 0, while bit 1 passes through either way. Bit 0x40 then
    // strips 0x800: mode 0x62 gives 0x806, then 0x06.
    const uint32_t cbits = (mode & 0x20) ? (0x804 | (mode & 2)) : (0x800 | (mode & 3));
    f = (mode & 0x40) ? (cbits & 0xFF) : cbits;
  }
  // The low half of extra is merged after that, so it can set 0x800 again.
  const uint32_t g = f | (extra & 0xFFFF);
  const uint32_t player = self + kAnimatedPartPlayer;
  // The two-bit tests must precede the single-bit ones, or 0x18 would be taken as plain 0x8. The
  // first match wins: 0x108 uses the short blend, and 0x10 or 0x200 alone selects no blend.
  if ((mode & 0x18) == 0x18) {
    animation::kAnimationPlayerPlay(c, player, item, kPartBlendShort(), kPartBlendShort(), g);
  } else if (mode & 0x8) {
    animation::kAnimationPlayerPushBlended(c, player, item, kPartBlendShort(), g);
  } else if ((mode & 0x300) == 0x300) {
    animation::kAnimationPlayerPlay(c, player, item, kPartBlendLong(), kPartBlendLong(), g);
  } else if (mode & 0x100) {
    animation::kAnimationPlayerPushBlended(c, player, item, kPartBlendLong(), g);
  } else if (mode & 0x4) {
    animation::kAnimationPlayerPlayFromCurrent(c, player, item, g);
  } else {
    animation::kAnimationPlayerPush(c, player, item, g, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  }
  if (mode & 0x80) animation::kAnimationPlayerApplyLast(c, player);
}
GUEST_ROUTINE(0x104180, AnimatedPart::PlayAnimation, Thiscall);

uint32_t AnimatedPart::GetPlayMode(uint32_t self) {
  const uint16_t w = memory::Ref<AnimatedPart>(self).playFlags;
  // Returns the first of 8, 16, 32 and 0x8000 that is not set in playFlags, and 8 again when all
  // four are. Flags of 0x18 give 32.
  if (!(w & 0x8)) return 8;
  if (!(w & 0x10)) return 16;
  if (!(w & 0x20)) return 32;
  return (w & 0x8000) ? 8 : 0x8000;
}
GUEST_ROUTINE(0x1042B7, AnimatedPart::GetPlayMode, Thiscall);

uint32_t AnimatedPart::TestPlayFlags(uint32_t self, uint32_t mask) {
  // One shared bit is enough. The mask is cut to 16 bits, so 0x10000 matches nothing.
  return (memory::Ref<AnimatedPart>(self).playFlags & uint16_t(mask)) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x1042E8, AnimatedPart::TestPlayFlags, Thiscall);

uint32_t AnimatedPart::GetMotion(X86Context& c, uint32_t self, uint32_t out, uint32_t angle) {
  // The subtraction wraps within 16 bits: 0x3FFF becomes 0xFFFF.
  const uint32_t a = uint16_t(angle - 0x4000);
  const float s = float(math::kSinAngle16(c, a));
  const float co = float(math::kCosAngle16(c, a));
  const AnimatedPart& p = memory::Ref<AnimatedPart>(self);
  const float m0 = p.motion[0], m1 = p.motion[1];
  // Rotates the motion pair into the x and y of out and zeroes z. At angle 0x4000 the shifted
  // angle is 0, so sine 0 and cosine 1 give (-m0, -m1, 0).
  memory::Ref<math::Vec3f>(out) = {m1 * s - co * m0, -(m0 * s) - m1 * co, 0.0f};
  return out;
}
GUEST_ROUTINE(0x1042FC, AnimatedPart::GetMotion, Thiscall);

// The signed turn is returned zero-extended, so a negative one reads as 0xC123 and not 0xFFFFC123.
uint32_t AnimatedPart::GetTurn(uint32_t self) { return uint16_t(memory::Ref<AnimatedPart>(self).turn); }
GUEST_ROUTINE(0x104392, AnimatedPart::GetTurn, Thiscall);

int32_t AnimatedPart::GetUpdateResult(uint32_t self) { return memory::Ref<AnimatedPart>(self).result; }
GUEST_ROUTINE(0x10439A, AnimatedPart::GetUpdateResult, Thiscall);

uint32_t AnimatedPartHolder::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  memory::Ref<AnimatedPartHolder>(self).vtable = kAnimatedPartHolderVtable;
  AnimatedPart::Construct(c, self + offsetof(AnimatedPartHolder, part));
  // Just the route member is given the owner; the part learns its object from the record at each
  // Update.
  world::kMemberHConstruct(c, self + offsetof(AnimatedPartHolder, route), owner);
  return self;
}
GUEST_ROUTINE(0x108459, AnimatedPartHolder::Construct, Thiscall);

void AnimatedPartHolder::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<AnimatedPartHolder>(self).vtable = kAnimatedPartHolderVtable;
  // The route gets its vtable restored and no destroy call; the part, built first, is torn down
  // last.
  memory::Ref<AnimatedPartHolder>(self).route.vtable = kMemberHVtable;
  world::kAnimatedPartDestroy(c, self + offsetof(AnimatedPartHolder, part));
}
GUEST_ROUTINE(0x105094, AnimatedPartHolder::Destroy, Thiscall);

uint32_t AnimatedPartHolder::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x10847F, AnimatedPartHolder::DeletingDestructor, Thiscall);

// The address points inside the holder, so it lasts only as long as the holder and must not be
// freed by itself.
uint32_t AnimatedPartHolder::GetAnimatedPart(uint32_t self) { return self + offsetof(AnimatedPartHolder, part); }
GUEST_ROUTINE(0x1050BD, AnimatedPartHolder::GetAnimatedPart, Thiscall);

uint32_t AnimatedPartHolder::GetMemberH(uint32_t self) { return self + offsetof(AnimatedPartHolder, route); }
GUEST_ROUTINE(0x1050D2, AnimatedPartHolder::GetMemberH, Thiscall);

// Bound raw because the arguments belong to the slot's routine and must reach it unread.
void ForwardServiceSlot6(X86Context& c) { HolderForward(c, 6); }
GUEST_ROUTINE(0x1050AC, ForwardServiceSlot6, guest::Raw);
void ForwardServiceSlot8(X86Context& c) { HolderForward(c, 8); }
GUEST_ROUTINE(0x1050C1, ForwardServiceSlot8, guest::Raw);
void ForwardServiceSlot12(X86Context& c) { HolderForward(c, 12); }
GUEST_ROUTINE(0x1050D9, ForwardServiceSlot12, guest::Raw);

}  // namespace members
