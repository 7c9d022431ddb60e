// The end of a carry: a lifted object thrown at a target or along the heading, or set down in
// front of the hero, with a test for a wall between the hero and the object's far side; a
// grabbed character let go or thrown, in its place a rigid body built from its model.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/scene/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kReleaseAtan2Angle16;
constexpr Entry<0x22BFB, Cdecl, uint8_t(uint32_t handle, uint32_t object)> kReleaseHandleDiffers;

constexpr guest::ImageConstant<float, 0x1B4A68> kReleasePushSpeed;
constexpr guest::ImageConstant<float, 0x1B589C> kReleaseRayLength;
constexpr guest::ImageConstant<float, 0x1B4948> kReleaseRayWidth;
constexpr guest::ImageConstant<float, 0x1BD134> kReleaseAngleScale;
constexpr guest::ImageConstant<float, 0x1B47B0> kReleaseUntargetedLift;
constexpr guest::ImageConstant<float, 0x1B4990> kReleaseTargetHeight;
constexpr guest::ImageConstant<float, 0x1B671C> kReleaseHeroHeight;
constexpr guest::ImageConstant<float, 0x1B7AFC> kReleaseNearDistance;
constexpr guest::ImageConstant<float, 0x1B7B18> kReleaseNearLift;
// Used twice: as the upward part of a hovering hero's close throw, and as the floor threshold when
// an object is set down. Changing it for one changes the other.
constexpr guest::ImageConstant<float, 0x1B4A24> kReleaseNearHoverLift;
constexpr guest::ImageConstant<float, 0x1B83D0> kReleaseFarLiftPerDistance;
constexpr guest::ImageConstant<float, 0x1B3D48> kReleaseZero;
constexpr guest::ImageConstant<float, 0x1BD138> kReleaseDefaultSpeed;
constexpr guest::ImageConstant<float, 0x1B47FC> kReleaseNoHit;
constexpr guest::ImageConstant<float, 0x1B49F4> kReleaseWholeValueBias;
constexpr guest::ImageConstant<float, 0x1B7F50> kReleaseSetDownReach;
constexpr guest::ImageConstant<float, 0x1B3E48> kReleaseFloorRadius;
constexpr guest::ImageConstant<float, 0x1BD130> kReleaseGrabbedThrowSpeed;
constexpr guest::ImageConstant<float, 0x1B59A8> kReleaseGrabbedThrowLift;

constexpr uint32_t kReleaseKeptCharacter = 0x453A38;
constexpr uint32_t kReleaseLevelWord = 0x2AFD54;
constexpr uint32_t kReleaseOutdoorByte = 0x2C3011;
constexpr uint32_t kReleaseRunningSpeed = 892;
constexpr uint32_t kReleaseLoadSize = 2040;
constexpr uint32_t kReleasePositionSlot = 1;
constexpr uint32_t kReleaseSetPositionSlot = 0;
constexpr uint32_t kReleaseHeadingSlot = 3;
constexpr uint32_t kReleaseRadiusSlot = 5;
constexpr uint32_t kReleaseHeightSlot = 7;
constexpr uint32_t kReleaseTakeRecordSlot = 29;
constexpr uint32_t kReleaseMotionSlot = 34;
constexpr uint32_t kReleaseReactionSlot = 35;
constexpr uint32_t kReleaseHolderSlot = 36;
constexpr uint32_t kReleaseRenderPartSlot = 38;
constexpr uint32_t kReleaseValueSlot = 40;
constexpr uint32_t kReleaseHolderHandleSlot = 2;
constexpr uint32_t kReleaseHolderDetachSlot = 4;
constexpr uint32_t kReleaseHolderConsentSlot = 6;
constexpr uint32_t kReleaseMotionSetSlot = 4;
constexpr uint32_t kReleaseWholeValueSlot = 7;
constexpr uint32_t kReleaseRenderFlagsGetSlot = 7;
constexpr uint32_t kReleaseRenderFlagsSetSlot = 8;
constexpr uint32_t kReleaseReactionObjectSlot = 6;
constexpr uint32_t kReleaseReactionNotifySlot = 5;
// These bits are numbered over the 64-bit state, whose upper half is the high word. Bit 34 is
// therefore bit 2 of that word, which is 0x4; 36 gives 0x10 and 37 gives 0x20.
constexpr uint32_t kReleasePushedBit = 0x4;        // bit 34
constexpr uint32_t kReleaseTargetableBit = 0x10;   // bit 36
constexpr uint32_t kReleaseUntargetableBit = 0x20; // bit 37
constexpr uint32_t kReleaseThrowCode = 15;
constexpr uint32_t kReleaseThrowRayKind = 7;
constexpr uint32_t kReleaseDropRayKind = 15;
constexpr uint32_t kReleaseFloorKind = 8;
constexpr uint32_t kReleaseRayMaskHigh = 24;
constexpr int32_t kReleaseAngleWindow = 25;
constexpr uint32_t kReleaseGameObjectType = 0x1DCEC4;
constexpr uint32_t kReleaseThrowableCharacterType = 0x1E37E4;
constexpr uint32_t kReleaseBodySize = 568;
constexpr uint32_t kReleaseLetGoBodyFlags = 33542;    // 0x8306
constexpr uint32_t kReleaseThrownBodyFlags = 1081600; // 0x108100
constexpr uint32_t kReleaseThrownBodyTransform = 0x80000;
constexpr uint32_t kReleaseBodyVelocityX = 244;
constexpr uint32_t kReleaseBodyVelocityY = 248;
constexpr uint32_t kReleaseBodyFloat404 = 404;
constexpr uint32_t kReleaseObjectName = 44;
constexpr uint32_t kReleasePartModelSlot = 1;
constexpr uint32_t kReleasePartSecondItemSlot = 3;
constexpr uint32_t kReleasePartMaskSlot = 5;
constexpr int32_t kReleaseGrabbing = 4;
constexpr int32_t kReleaseLettingGo = 5;

// The object's first word is the address of its function table and a slot takes four bytes, so
// slot 5 is read at table offset 20.
uint32_t ReleaseVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t ReleaseCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, ReleaseVirtual(object, slot), object);
}
double ReleaseFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, ReleaseVirtual(object, slot), object);
}
Vec3f ReleasePosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(ReleaseCall(c, object, kReleasePositionSlot)); }
uint32_t ReleaseHolder(X86Context& c, uint32_t self) { return ReleaseCall(c, self, kReleaseHolderSlot); }
uint32_t ReleaseHandleTarget(uint32_t handle) {
  // The handle's first word is a link node and the object sits 12 bytes into it. An empty handle
  // has no node and gives 0.
  const uint32_t node = memory::Load32(handle);
  return node != 0 ? memory::Load32(node + 12) : 0;
}
// A copy of the carry holder's handle to what it carries, in the caller's frame.
uint32_t ReleaseCopyHolderHandle(X86Context& c, guest::StackFrame& frame, uint32_t self) {
  // The copy is allocated in the frame passed in because it has to outlive this call. Whoever asks
  // for it must hand it to math::kReleaseLinks before that frame ends; all four routines below do
  // so as their last step.
  const uint32_t local = frame.Alloc(4);
  const uint32_t holder = ReleaseHolder(c, self);
  core::kCopyObjectHandle(c, local, ReleaseCall(c, holder, kReleaseHolderHandleSlot));
  return local;
}
void ReleaseDetach(X86Context& c, uint32_t self) {
  const uint32_t holder = ReleaseHolder(c, self);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, ReleaseVirtual(holder, kReleaseHolderDetachSlot), holder, self);
}
void ReleaseSetVelocity(X86Context& c, guest::StackFrame& frame, uint32_t object, Vec3f v) {
  const uint32_t motion = ReleaseCall(c, object, kReleaseMotionSlot);
  // The motion object takes the vector by guest address, so the value is first written into the
  // caller's frame.
  const uint32_t at = frame.Alloc(12);
  memory::Ref<Vec3f>(at) = v;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, ReleaseVirtual(motion, kReleaseMotionSetSlot), motion, object, at);
}
Vec3f ReleaseScaled(const X86Context& c, Vec3f v, double k) {
  // Each product is worked out in double, rounded by fpu::Round and only then narrowed to float.
  // The longer sums in this file round after each operation in the same way, so merging or
  // reordering steps can change the last bits of a result.
  return {float(fpu::Round(c, v.x * k)), float(fpu::Round(c, v.y * k)), float(fpu::Round(c, v.z * k))};
}

// The render flag some heroes clear when a carry ends.
void ReleaseClearRenderFlag(X86Context& c, uint32_t self) {
  const int32_t hero = PlayerSlotOf(Hero(self).player).heroIndex;
  // Zero means that this hero has no flag to clear, and the render part is then not touched at
  // all.
  uint32_t mask = 0;
  if (hero == 11 || hero == 12) {
    mask = 254;
  } else if (hero == 9) {
    // 253 drops bit 1, while the 254 of the other cases drops bit 0.
    mask = 253;
  } else if (hero == 3 && session::kParseGlobalNumberOption(c) == 11) {
    mask = 254;
  }
  if (mask == 0) return;
  const uint32_t part = ReleaseCall(c, self, kReleaseRenderPartSlot);
  const uint32_t flags =
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, ReleaseVirtual(part, kReleaseRenderFlagsGetSlot), part);
  // Both masks also drop everything above the low eight bits. Flags of 0x103 under mask 254 become
  // 0x02.
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, ReleaseVirtual(part, kReleaseRenderFlagsSetSlot), part, flags & mask);
}

// Something between the hero and the far side of the released object breaks it.
void ReleaseWallTest(X86Context& c, uint32_t self, uint32_t object, uint32_t kind) {
  guest::StackFrame frame(c);
  const Vec3f p = ReleasePosition(c, object);
  const Vec3f q = ReleasePosition(c, self);
  const uint32_t u = frame.Alloc(12);
  // The direction is taken flat: the height difference is left out, so a hero standing lower than
  // the object does not tilt it.
  Vec3f d{float(fpu::Round(c, double(p.x) - q.x)), float(fpu::Round(c, double(p.y) - q.y)), 0.0f};
  memory::Ref<Vec3f>(u) = d;
  // When both stand at the same x and y there is no direction between them and normalising would
  // divide by zero, so the hero's heading is used instead.
  if (fpu::Round(c, fpu::Round(c, double(d.x) * d.x) + fpu::Round(c, double(d.y) * d.y)) == 0.0) {
    camera::kDirectionFromAngle16(c, self, u);
  }
  math::kVec3fNormalize(c, u, u);
  const Vec3f n = memory::Ref<Vec3f>(u);
  const double r = ReleaseFloat(c, object, kReleaseRadiusSlot);
  // Goes on from the object's centre by its radius, away from the hero. With the hero at (0, 0,
  // 0), the object at (3, 4, 1) and a radius of 5, the direction is (0.6, 0.8, 0) and the far
  // point (6, 8, 1).
  const Vec3f e{float(fpu::Round(c, double(p.x) + fpu::Round(c, n.x * r))), float(fpu::Round(c, double(p.y) + fpu::Round(c, n.y * r))),
                float(fpu::Round(c, double(p.z) + fpu::Round(c, n.z * r)))};
  // The ray is given as a start point and a displacement. It starts at the hero's position and its
  // displacement ends at the far point, so walls beyond the object are not meant to count.
  const double f = scene::kRaycastFloorPatches(c, memory::Load32(kReleaseLevelWord), q.x, q.y, q.z,
                                             float(fpu::Round(c, double(e.x) - q.x)), float(fpu::Round(c, double(e.y) - q.y)),
                                             float(fpu::Round(c, double(e.z) - q.z)), 1.0f, kind);
  // The miss value is compared exactly; any other result counts as a hit.
  if (f != double(kReleaseNoHit())) {
    const uint32_t value = ReleaseCall(c, object, kReleaseValueSlot);
    const double whole = ReleaseFloat(c, value, kReleaseWholeValueSlot);
    // The bias is added after the division, so it is not scaled itself. A whole value of 100 with
    // an attack scale of 2 gives 50 plus the bias.
    const float w = float(fpu::Round(c, fpu::Round(c, whole / components::kGetAttackScale(c)) + double(kReleaseWholeValueBias())));
    // The object fills both object arguments, so the hero does not appear in this damage.
    mainloop::kApplyDamage(c, object, object, w, w, 0, 0, 0, 0, 0);
  }
}

// The thrown object's direction: at the chosen target, or along the heading.
Vec3f ReleaseThrowDirection(X86Context& c, uint32_t self, uint32_t target, int32_t h) {
  // Without a target the throw follows the heading with a fixed upward part. The result of this
  // function is not of unit length; the caller normalises it before applying the speed.
  if (target == 0) return {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), kReleaseUntargetedLift()};
  const Vec3f tp = ReleasePosition(c, target);
  const double th = ReleaseFloat(c, target, kReleaseHeightSlot);
  // The aim point is raised from the target's position by a share of its height. The start point
  // below is raised in the same way, with the hero's own share and height.
  const Vec3f a{tp.x, tp.y, float(fpu::Round(c, double(tp.z) + fpu::Round(c, double(kReleaseTargetHeight()) * th)))};
  const Vec3f hp = ReleasePosition(c, self);
  const double hh = ReleaseFloat(c, self, kReleaseHeightSlot);
  const Vec3f b{hp.x, hp.y, float(fpu::Round(c, double(hp.z) + fpu::Round(c, double(kReleaseHeroHeight()) * hh)))};
  Vec3f d{float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12);
  memory::Ref<Vec3f>(at) = d;
  // Only x and y are measured, so a target straight above the hero counts as near.
  const double n = mainloop::kVec2fNorm(c, at);
  const bool hover = Hero(self).hoverMode != 0;
  if (n < double(kReleaseNearDistance())) {
    if (!hover) {
      // Close up, the real height difference is replaced by a fixed lift. A distance exactly equal
      // to the limit already belongs to the far case.
      d.z = kReleaseNearLift();
    } else {
      // A hovering hero close to the target gives up aiming altogether and throws along the
      // heading.
      d = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), kReleaseNearHoverLift()};
    }
  } else if (!hover) {
    // The extra rise grows with the distance: at twice the distance, twice as much is added to z.
    // A hovering hero gets no such rise and throws in a straight line at the aim point.
    d.z = float(fpu::Round(c, double(d.z) + fpu::Round(c, n * double(kReleaseFarLiftPerDistance()))));
  }
  return d;
}

// The first ray hit that may be aimed at decides the target; the kept character wins only
// when it lies near the heading.
uint32_t ReleaseThrowTarget(X86Context& c, uint32_t self, uint32_t handle, uint32_t list, int32_t h) {
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t x = memory::Load32(node + 12);
    // The ray can also meet the object being carried, which must not become its own target.
    if (core::kObjectHandleIs(c, handle, x) != 0) continue;
    const uint32_t high = memory::Ref<core::GameObject>(x).stateMaskHigh;
    // The first bit must be set and the second clear: 0x10 passes, 0x30 does not.
    if ((high & kReleaseTargetableBit) == 0 || (high & kReleaseUntargetableBit) != 0) continue;
    const uint32_t kept = memory::Load32(kReleaseKeptCharacter);
    // From here on the loop does not continue: the first acceptable hit settles the answer in one
    // of the two returns.
    if (kept == 0) return x;
    const Vec3f np = ReleasePosition(c, kept);
    const Vec3f hp = ReleasePosition(c, self);
    const int32_t a = kReleaseAtan2Angle16(c, float(fpu::Round(c, double(np.y) - hp.y)), float(fpu::Round(c, double(np.x) - hp.x)));
    // Narrowing to 16 bits takes the short way round the circle. An angle of 32752 and a heading
    // of -32752 differ by 65504, which becomes -32, so the two count as close.
    const int32_t d = int16_t(a - h);
    const double spread = fpu::Round(c, double(std::abs(d)) * double(kReleaseAngleScale()));
    // The spread loses its fraction before the comparison, so 24.9 is inside the window and 25.0
    // is outside. Outside it the answer is 0 and not the object that was hit, and the throw then
    // follows the heading.
    return fpu::Truncate(spread) < kReleaseAngleWindow ? kept : 0;
  }
  // With no acceptable hit the kept character is not considered at all, however near the heading
  // it lies.
  return 0;
}

// A rigid body of a grabbed character's own model, placed where its model stood (the caller
// retires the character). Returns the body, 0 when there was no memory for it.
uint32_t ReleaseReplaceByBody(X86Context& c, uint32_t character, uint32_t flags) {
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(48);
  // This and the reads below need the character intact, so a caller may retire it only after this
  // function returns.
  components::kGetAttachedWorldMatrix(c, character, matrix);
  // This is only raw memory; it becomes a body through the initialising call at the end of the
  // block.
  const uint32_t body = core::kOperatorNew(c, kReleaseBodySize);
  if (body != 0) {
    // The body shows what the character's render part shows: its model item, its second item
    // and the mask of its drawn parts (read mask first, model last), at scale 1; the flags say
    // whether it was let go or thrown.
    const uint32_t part = ReleaseCall(c, character, kReleaseRenderPartSlot);
    const uint64_t mask =
        guest::CallAt<Thiscall, uint64_t(uint32_t)>(c, ReleaseVirtual(part, kReleasePartMaskSlot), part);
    const uint32_t second = ReleaseCall(c, part, kReleasePartSecondItemSlot);
    const uint32_t item = ReleaseCall(c, part, kReleasePartModelSlot);
    const Vec3f p = ReleasePosition(c, character);
    // The 64-bit mask travels as two words, low half first: 0x500000003 is passed as 3 and 5.
    components::kRigidBodyObjectReinitialise(c, body, p.x, p.y, p.z, matrix, item, second, uint32_t(mask), uint32_t(mask >> 32), flags,
                             1.0f);
  }
  return body;
}

void ReleaseEndCarry(X86Context& c, uint32_t self, uint32_t handle, bool thrown) {
  // The upper tracks are reset only for a throw and after the base tracks are set. The let-go and
  // set-down routines carry out the other steps themselves and also clear requestedCarryMode,
  // which this function leaves alone.
  kSetBaseTracks(c, self);
  if (thrown) kHeroCharacterResetUpperTracks(c, self);
  ReleaseClearRenderFlag(c, self);
  // Comes last because it gives up the caller's handle, which must not be used afterwards.
  math::kReleaseLinks(c, handle);
}

bool ReleaseHolderConsents(X86Context& c, uint32_t self) {
  const uint32_t holder = ReleaseHolder(c, self);
  // The holder's answer is a byte.
  return guest::CallAt<Thiscall, uint8_t(uint32_t)>(c, ReleaseVirtual(holder, kReleaseHolderConsentSlot), holder) != 0;
}

}  // namespace

// The unnamed parameter is not read but has to stay: under this calling convention the callee
// removes its stack arguments, so leaving it out would unbalance the caller's stack.
void HeroCharacterReleaseGrabbedCharacter(X86Context& c, uint32_t self, uint32_t) {
  const int32_t mode = Hero(self).carryMode;
  // Mode 4 goes ahead without asking. Mode 5 needs the holder's consent, and in every other mode
  // the holder is not asked and nothing changes.
  if (mode != kReleaseGrabbing && (mode != kReleaseLettingGo || !ReleaseHolderConsents(c, self))) return;
  guest::StackFrame frame(c);
  const uint32_t handle = ReleaseCopyHolderHandle(c, frame, self);
  if (kReleaseHandleDiffers(c, handle, 0) != 0) {  // the handle still names someone
    const uint32_t character = ReleaseHandleTarget(handle);
    ReleaseReplaceByBody(c, character, kReleaseLetGoBodyFlags);
    // Retired only once the body has been built, since the body copies the character's position,
    // matrix and render data. If there was no memory for a body, the character is retired all the
    // same.
    core::kGameObjectRetire(c, character);
  }
  // From here the steps also run when the handle names nobody, so the carry ends in either case.
  ReleaseDetach(c, self);
  kSetBaseTracks(c, self);
  Hero(self).requestedCarryMode = 0;
  ReleaseClearRenderFlag(c, self);
  math::kReleaseLinks(c, handle);
}
GUEST_ROUTINE(kReleaseGrabbedCharacterAt, HeroCharacterReleaseGrabbedCharacter, guest::Thiscall);

// The thrown character flies off along the heading and up; one of another class is only let go.
void HeroCharacterThrowGrabbedCharacter(X86Context& c, uint32_t self) {
  // Unlike letting go, a throw is accepted in mode 5 alone and does not ask the holder.
  if (Hero(self).carryMode != kReleaseLettingGo) return;
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, self, v);
  math::kVec3fNormalize(c, v, v);
  const Vec3f d = memory::Ref<Vec3f>(v);
  const double k = kReleaseGrabbedThrowSpeed();
  const uint32_t velocity = frame.Alloc(12);
  // The lift is added to z before scaling, so the speed multiplies it too. With a level heading, a
  // speed of 10 and a lift of 0.5, z becomes 5.
  memory::Ref<Vec3f>(velocity) = Vec3f{float(fpu::Round(c, d.x * k)), float(fpu::Round(c, d.y * k)),
                                       float(fpu::Round(c, fpu::Round(c, double(d.z) + kReleaseGrabbedThrowLift()) * k))};
  const uint32_t handle = ReleaseCopyHolderHandle(c, frame, self);
  const uint32_t object = ReleaseHandleTarget(handle);
  const uint32_t character =
      object != 0 ? crt::kDynamicCast(c, object, 0, kReleaseGameObjectType, kReleaseThrowableCharacterType, 0) : 0;
  // A failed cast leaves 0, and then no body is made and nobody is retired; the carry just ends
  // through the common steps below.
  if (character != 0) {
    if (const uint32_t body = ReleaseReplaceByBody(c, character, kReleaseThrownBodyFlags)) {
      const Vec3f vel = memory::Ref<Vec3f>(velocity);
      // The body gets its velocity twice: x and y directly in its fields, and the whole vector,
      // with z, through its motion object.
      memory::StoreF32(body + kReleaseBodyVelocityX, vel.x);
      memory::StoreF32(body + kReleaseBodyVelocityY, vel.y);
      const uint32_t motion = ReleaseCall(c, body, kReleaseMotionSlot);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, ReleaseVirtual(motion, kReleaseMotionSetSlot), motion,
                                                                  body, velocity);
      components::kUpdateTransform(c, body, kReleaseThrownBodyTransform);
      memory::StoreF32(body + kReleaseBodyFloat404, 0.0f);
      // The name word is read from the character, so this has to come before the character is
      // retired.
      memory::Store32(body + kReleaseObjectName, memory::Load32(character + kReleaseObjectName));
    }
    // Stands outside the inner test, so the character goes even when no body could be allocated.
    core::kGameObjectRetire(c, character);
  }
  ReleaseDetach(c, self);
  ReleaseEndCarry(c, self, handle, true);
}
GUEST_ROUTINE(kThrowGrabbedCharacterAt, HeroCharacterThrowGrabbedCharacter, guest::Thiscall);

// The first float is not read, but it keeps its place on the stack so that speed is found after
// it.
void HeroCharacterThrowCarriedObject(X86Context& c, uint32_t self, float, float speed) {
  guest::StackFrame frame(c);
  const uint32_t handle = ReleaseCopyHolderHandle(c, frame, self);
  // The heading is kept as a signed 16-bit angle, so 0x9000 becomes -28672. The angle difference
  // in ReleaseThrowTarget is taken against this value.
  const int32_t h = int16_t(ReleaseCall(c, self, kReleaseHeadingSlot));
  memory::StoreF32(self + kReleaseRunningSpeed, 0.0f);
  // The object's address is read before the detach below and is still needed for the wall test
  // after it.
  const uint32_t object = ReleaseHandleTarget(handle);
  // An object with this bit is pushed rather than thrown: level, along the heading and at a fixed
  // speed. The speed argument, the target search and the reaction call belong to the other branch
  // only.
  if ((memory::Ref<core::GameObject>(object).stateMaskHigh & kReleasePushedBit) != 0) {
    const uint32_t d = frame.Alloc(12);
    memory::Ref<Vec3f>(d) = Vec3f{float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
    math::kVec3Normalize(c, d);
    ReleaseSetVelocity(c, frame, object, ReleaseScaled(c, memory::Ref<Vec3f>(d), kReleasePushSpeed()));
  } else {
    const uint32_t list = frame.Alloc(4);
    const Vec3f p = ReleasePosition(c, self);
    // The cast fills list with the objects it met. ReleaseThrowTarget only reads it, so it is
    // released at the end of this branch.
    world::kCastRayAtObjectsDefault(c, p.x, p.y, p.z, uint32_t(h), kReleaseRayLength(), kReleaseRayWidth(), 0, kReleaseRayMaskHigh, list, 0, 0.0f, 1);
    const uint32_t target = ReleaseThrowTarget(c, self, handle, list, h);
    const uint32_t d = frame.Alloc(12);
    memory::Ref<Vec3f>(d) = ReleaseThrowDirection(c, self, target, h);
    math::kVec3Normalize(c, d);
    // A speed of exactly zero asks for the default; any other value is used as given.
    const double s = speed == kReleaseZero() ? double(kReleaseDefaultSpeed()) : double(speed);
    ReleaseSetVelocity(c, frame, object, ReleaseScaled(c, memory::Ref<Vec3f>(d), s));
    // The reaction is reached in two steps, from the object to a member and from that to the
    // reaction object, which is then told of the throw.
    const uint32_t member = ReleaseCall(c, object, kReleaseReactionSlot);
    const uint32_t reaction = ReleaseCall(c, member, kReleaseReactionObjectSlot);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, ReleaseVirtual(reaction, kReleaseReactionNotifySlot), reaction,
                                                                object, kReleaseThrowCode);
    math::kReleaseLinks(c, list);
  }
  ReleaseDetach(c, self);
  // Runs after the velocity has been set and the object detached, so an object that is broken here
  // is no longer held.
  ReleaseWallTest(c, self, object, kReleaseThrowRayKind);
  memory::Store32(self + kReleaseLoadSize, 0);
  ReleaseEndCarry(c, self, handle, true);
}
GUEST_ROUTINE(kThrowCarriedObjectAt, HeroCharacterThrowCarriedObject, guest::Thiscall);

void HeroCharacterDropCarriedObject(X86Context& c, uint32_t self) {
  const int32_t mode = Hero(self).carryMode;
  // Mode 1 is set down at once and mode 2 only if the holder consents; any other mode leaves the
  // carry as it is.
  if (mode != 1 && (mode != 2 || !ReleaseHolderConsents(c, self))) return;
  ReleaseDetach(c, self);
  guest::StackFrame frame(c);
  const uint32_t handle = ReleaseCopyHolderHandle(c, frame, self);
  const uint32_t object = ReleaseHandleTarget(handle);
  // Read before the wall test, so the set-down point starts from where the object was while
  // carried.
  const Vec3f p = ReleasePosition(c, object);
  ReleaseWallTest(c, self, object, kReleaseDropRayKind);
  if ((memory::Ref<core::GameObject>(object).stateMaskHigh & kReleasePushedBit) != 0) {
    const int32_t h = int16_t(memory::Load16(self + 4));
    const uint32_t cs = frame.Alloc(8), copy = frame.Alloc(8);
    memory::StoreF32(cs, float(math::kCosAngle16(c, h)));
    memory::StoreF32(cs + 4, float(math::kSinAngle16(c, h)));
    math::kVec2fNormalize(c, cs, copy);
    const double f = kReleaseSetDownReach();
    const uint32_t to = frame.Alloc(12);
    // Moves the object by the reach along the hero's heading and keeps its height. For heading 0
    // the cosine is 1 and the sine 0, so only x grows, by the whole reach.
    memory::Ref<Vec3f>(to) = Vec3f{float(fpu::Round(c, double(p.x) + fpu::Round(c, memory::LoadF32(cs) * f))),
                                   float(fpu::Round(c, double(p.y) + fpu::Round(c, memory::LoadF32(cs + 4) * f))), p.z};
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, ReleaseVirtual(object, kReleaseSetPositionSlot), object, to);
  } else {
    // An object without the bit is not moved but handed a hit record, whose third word is set to
    // the object's own whole value. The record lives in this frame and must be destroyed after the
    // object has taken it.
    const uint32_t record = frame.Alloc(36);
    math::kHitRecordConstruct(c, record, object);
    const uint32_t value = ReleaseCall(c, object, kReleaseValueSlot);
    memory::StoreF32(record + 8, float(ReleaseFloat(c, value, kReleaseWholeValueSlot)));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, ReleaseVirtual(object, kReleaseTakeRecordSlot), object, record);
    math::kHitRecordDestroy(c, record);
  }
  // The handle is asked again instead of reusing object, so the last check goes by what it names
  // after the calls above.
  const uint32_t named = ReleaseHandleTarget(handle);
  if (memory::Load8(kReleaseOutdoorByte) != 0 && (memory::Ref<core::GameObject>(named).stateMaskHigh & kReleasePushedBit) != 0) {
    const Vec3f q = ReleasePosition(c, self);
    // The floor is looked up at the hero's position, not at the spot where the object was put.
    const double floor =
        core::kQueryFloorPatches(c, memory::Load32(kReleaseLevelWord), q.x, q.y, q.z, kReleaseFloorRadius(), kReleaseFloorKind);
    // The component is attached only when the floor result is strictly greater than the threshold.
    if (double(kReleaseNearHoverLift()) < floor) components::kAttachStateBitComponent(c, named);
  }
  kSetBaseTracks(c, self);
  ReleaseClearRenderFlag(c, self);
  Hero(self).requestedCarryMode = 0;
  // The handle was used for the second lookup above, so its links are given up only here.
  math::kReleaseLinks(c, handle);
}
GUEST_ROUTINE(kDropCarriedObjectAt, HeroCharacterDropCarriedObject, guest::Thiscall);

}  // namespace hero
