// The spinning object: spin, launch, expiry, the armed draw with its particle line, the hit
// filter and the reaction to events.

#include "title/world/spinning_object.h"

#include <cstring>

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Runs a world object that sits in guest memory, with its armed byte choosing between two
// behaviours. Unarmed, it draws as a plain world object, drops hits and events, and from its 180th
// update on deals itself a full-health record. Armed, it draws turned and lifted with a line of
// particles, lets hits through and answers events. React sets launched; Update then moves the
// object at a falling speed until it lands. storedHeight, which React maintains, is the level the
// object must be above for a launch.
constexpr guest::ImageConstant<float, 0x1C6568> kSpinFirstHeight;
constexpr guest::ImageConstant<float, 0x1B4798> kSpinFirstSpeed;
constexpr guest::ImageConstant<float, 0x1B58D8> kSpinDeceleration;
constexpr guest::ImageConstant<float, 0x1B3D48> kSpinRestSpeed;
constexpr guest::ImageConstant<float, 0x1B4E80> kSpinLandedSpeed;
constexpr guest::ImageConstant<float, 0x1B4990> kSpinLift;
constexpr guest::ImageConstant<float, 0x1B49F4> kSpinExtra;  // node height offset and the extra damage
constexpr guest::ImageConstant<float, 0x1B4A24> kSpinLineStep;
constexpr guest::ImageConstant<float, 0x1B4950> kSpinRiseScale;
constexpr guest::ImageConstant<float, 0x1B5904> kSpinStrike;

constexpr uint32_t kSpinLineTemplate = 0x453428;
constexpr uint32_t kSpinNoVelocity = 0x2AFA3C;
constexpr int32_t kSpinStep = 1500, kSpinWrap = 0xFFFE, kSpinLifetime = 180, kSpinTintAfter = 149;
constexpr uint32_t kSpinHitMark = 0x10000000;
constexpr uint32_t kSpinMemberBSetVector = 4, kSpinMemberBGetVector = 5, kSpinMemberBRecord = 3;
constexpr uint32_t kSpinMemberDRecord = 1;

SpinningObject& Spin(uint32_t self) { return memory::Ref<SpinningObject>(self); }

// A hit record for this object whose amount is its maximum plus the extra damage.
void SpinSelfRecord(X86Context& c, uint32_t self, uint32_t record) {
  // The caller supplies 36 bytes and must destroy the record after use. The amount goes in at +8
  // after construction: a maximum of 10 with an extra of 4 gives 14. The word at +16 stays as
  // constructed unless the caller marks it, as React does.
  math::kHitRecordConstruct(c, record, self);
  const double maximum = WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotHitPoints), kValueMaximum);
  memory::StoreF32(record + 8, float(fpu::Round(c, maximum + kSpinExtra())));
}

}  // namespace

uint32_t SpinningObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                   uint32_t properties) {
  kWorldObjectConstruct(c, self, name, x, y, z, properties);
  Spin(self).storedHeight = kSpinFirstHeight();
  Spin(self).speed = kSpinFirstSpeed();
  // Written after the base constructor returns, so later virtual calls reach this class's table.
  // word284 is left unset.
  memory::Store32(self, kSpinningObjectVtable);
  SpinningObject& s = Spin(self);
  s.armed = 0;
  s.moving = 1;
  s.launched = 0;
  s.spin = 0;
  s.reacted = 0;
  std::memset(s.words268, 0, sizeof s.words268);
  s.updates = 0;
  core::kEnterListState10(c, self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // Clears bit 0x400 in the low half and passes the high half back unchanged, so 0x10400 becomes
  // 0x10000.
  core::kSetStateMask(c, self, uint32_t(mask) & ~0x400u, uint32_t(mask >> 32));
  return self;
}
GUEST_ROUTINE(0xFB3D6, SpinningObject::Construct, Thiscall);

void SpinningObject::Update(X86Context& c, uint32_t self) {
  Spin(self).updates += 1;
  // The counter is not reset here, so Expire is called again on each update after the 180th; it
  // returns at once while the object is armed.
  if (Spin(self).updates >= kSpinLifetime) Expire(c, self);
  if (Spin(self).launched) {
    if (Spin(self).moving) {
      Spin(self).speed = float(fpu::Round(c, double(Spin(self).speed) - kSpinDeceleration()));
      guest::StackFrame frame(c);
      auto d = frame.New<math::Vec3f>();
      memory::Ref<math::Vec3f>(d.address) = {0.0f, 0.0f, Spin(self).speed};
      core::kMoveWithCollision(c, self, d.address, 0, 0, 0, 0);
      // The comparison is exact: moving ends on the step whose rounded speed equals the rest
      // speed. From 3 with a deceleration of 1 that is the third step, which still makes its move,
      // of length 0.
      if (Spin(self).speed == kSpinRestSpeed()) Spin(self).moving = 0;
    } else {
      // Landing takes its own update, the one after the rest speed was reached, and makes no move.
      Spin(self).speed = kSpinLandedSpeed();
      Spin(self).launched = 0;
    }
  }
  Spin(self).spin += kSpinStep;
  // The remainder is dropped, not carried. From 0, 43 updates give 64500 and the 44th, at 66000,
  // starts again at 0.
  if (Spin(self).spin >= kSpinWrap) Spin(self).spin = 0;
  kWorldObjectUpdate(c, self);
}
GUEST_ROUTINE(0x1011F9, SpinningObject::Update, Thiscall);

void SpinningObject::Expire(X86Context& c, uint32_t self) {
  // Goes straight to the living-object step, because ReceiveDamage would discard the record for an
  // unarmed object.
  if (Spin(self).armed) return;
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(36);
  SpinSelfRecord(c, self, record);
  kLivingObjectStep(c, self, record);
  math::kHitRecordDestroy(c, record);
}
GUEST_ROUTINE(0x1011AE, SpinningObject::Expire, Thiscall);

void SpinningObject::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  if (Spin(self).armed == 0) return;
  // Overwrites whatever mark the sender put in the record, before the step reads it.
  memory::Store32(record + 16, kSpinHitMark);
  kLivingObjectStep(c, self, record);
}
GUEST_ROUTINE(0xFB72B, SpinningObject::ReceiveDamage, Thiscall);

void SpinningObject::Draw(X86Context& c, uint32_t self) {
  if (Spin(self).armed == 0) {
    kWorldObjectDraw(c, self);
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t w = frame.Alloc(48), t = frame.Alloc(48), r = frame.Alloc(48), m = frame.Alloc(48);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  auto x1 = frame.New<math::Vec3f>();
  auto x2 = frame.New<math::Vec3f>();
  auto point = frame.New<math::Vec3f>();
  components::kGetAttachedWorldMatrix(c, self, w);
  math::kMatrix43SetIdentity(c, t);
  const double height = WorldSlot<double(uint32_t)>(c, self, kSlotHeight);
  math::kMatrix43TranslateLocal(c, t, 0.0f, 0.0f, float(fpu::Round(c, kSpinLift() * height)));
  math::kMatrix43SetIdentity(c, r);
  // Only the low 16 bits form the angle: a spin of 0x12345 turns by 0x2345.
  math::kRotateAboutAxis(c, r, 1, int32_t(Spin(self).spin & 0xFFFF));
  math::kMatrix43Multiply(c, m, r, t);
  // m ends as r, t, w multiplied in that order; reusing m as both input and output relies on the
  // multiply allowing it.
  math::kMatrix43Multiply(c, m, m, w);
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  core::kModelNodePoint(c, WorldMember(c, part, kPartModel), 0, 0, a.address, x1.address);
  core::kModelNodePoint(c, WorldMember(c, part, kPartModel), 0, 1, b.address, x2.address);
  math::Vec3f& av = memory::Ref<math::Vec3f>(a.address);
  math::Vec3f& bv = memory::Ref<math::Vec3f>(b.address);
  // The offset is added before the transform, so it is applied in the model's own space and
  // follows the rotation in m.
  av.z = float(fpu::Round(c, double(av.z) + kSpinExtra()));
  bv.z = float(fpu::Round(c, double(bv.z) + kSpinExtra()));
  math::kTransformPoint(c, a.address, m, a.address);
  math::kTransformPoint(c, b.address, m, b.address);
  const math::Vec3f d = {float(fpu::Round(c, double(bv.x) - av.x)), float(fpu::Round(c, double(bv.y) - av.y)),
                         float(fpu::Round(c, double(bv.z) - av.z))};
  double s = 0.0;
  do {  // the first point is always emitted
    const math::Vec3f from = memory::Ref<math::Vec3f>(a.address);
    memory::Ref<math::Vec3f>(point.address) = {float(fpu::Round(c, fpu::Round(c, d.x * s) + from.x)),
                                               float(fpu::Round(c, fpu::Round(c, d.y * s) + from.y)),
                                               float(fpu::Round(c, fpu::Round(c, d.z * s) + from.z))};
    script::kEmit(c, kSpinLineTemplate, point.address, kSpinNoVelocity, 0.0f);
    // s runs from 0 up to but not including 1. With a step of 0.25 the points lie at 0, 0.25, 0.5
    // and 0.75, and the far node gets none.
    s = fpu::Round(c, s + kSpinLineStep());
  } while (s < 1.0);
  if (Spin(self).updates > kSpinTintAfter) {
    const uint32_t colour = WorldSlot<uint32_t(uint32_t)>(c, part, kPartColourA);
    // Keeps the two middle bytes, clears the top one and sets the lowest to 100: 0xAABBCCDD
    // becomes 0x00BBCC64. This starts at update 150, ahead of the render call.
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourA, (colour & 0x00FFFF00) | 100);
  }
  effects::kUpdateRenderPart(c, self, m, 1, 1);
}
GUEST_ROUTINE(0xFB47C, SpinningObject::Draw, Thiscall);

uint32_t SpinningObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // Restores this class's table before the base teardown, so virtual calls made there start from a
  // known type.
  memory::Store32(self, kSpinningObjectVtable);
  kWorldObjectDestroy(c, self);
  // Bit 0 asks for the memory to be freed too; the returned address is then no longer usable.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10118C, SpinningObject::DeletingDestructor, Thiscall);

// Bit 4 scales the motion vector and may launch, bits 1 and 2 can make the object hit itself, and
// bit 2 also strikes other. The return value is self on every path.
uint32_t SpinningObject::React(X86Context& c, uint32_t self, uint32_t flags, uint32_t other) {
  if (Spin(self).armed == 0) return self;
  if (flags & 4) {
    guest::StackFrame frame(c);
    auto v = frame.New<math::Vec3f>();
    WorldSlot<uint32_t(uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotMotion), kSpinMemberBGetVector, v.address);
    math::Vec3f& vv = memory::Ref<math::Vec3f>(v.address);
    vv.z = float(fpu::Round(c, double(vv.z) * kSpinRiseScale()));
    WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotMotion), kSpinMemberBSetVector, self,
                                                  v.address);
    // The launch returns early, so storedHeight and reacted keep their values and bits 1 and 2 are
    // not acted on in this call.
    if (WorldPosition(c, self).z > Spin(self).storedHeight) {
      if (Spin(self).launched == 0) {
        Spin(self).launched = 1;
        return self;
      }
    }
  }
  // Refreshes the level on the first reaction to get this far, or on bit 4 while not launched.
  // During a launch it otherwise stays fixed.
  if ((Spin(self).launched == 0 && (flags & 4)) || Spin(self).reacted == 0)
    Spin(self).storedHeight = WorldPosition(c, self).z;
  // Bit 4 cancels bit 1 but not bit 2: flags 1, 2, 3, 6 and 7 enter, while 4 and 5 do not.
  if ((flags & 2) || ((flags & 1) && !(flags & 4))) {
    guest::StackFrame frame(c);
    const uint32_t r = frame.Alloc(20), n = frame.Alloc(36);
    effects::kRefRecordConstruct(c, r, self, flags, other);
    // Called on the member embedded in the object, whereas the vector calls above use the address
    // returned by the motion slot.
    WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(WorldObject, motion), kSpinMemberBRecord, r);
    WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(WorldObject, attachment), kSpinMemberDRecord, r);
    SpinSelfRecord(c, self, n);
    memory::Store32(n + 16, kSpinHitMark);
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotHit, n);
    // Both bounds are the same constant, so the strike has no spread. It runs before the two
    // records are released.
    if (flags & 2) mainloop::kApplyDamage(c, other, self, kSpinStrike(), kSpinStrike(), kSpinHitMark, 0, 0, 0, 0);
    math::kHitRecordDestroy(c, n);
    math::kReleaseLinks(c, r + 8);
  }
  Spin(self).reacted = 1;
  return self;
}
GUEST_ROUTINE(0x1033C6, SpinningObject::React, Thiscall);

}  // namespace world
