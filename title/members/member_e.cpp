// MemberE's routines: construction and teardown, binding and unbinding the held object (on
// both sides of the hold), the per-step turning and placement at the hand node, the release
// and the held object's world transform.

#include "title/members/member_e.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/members/member_calls.h"
#include "title/members/member_d.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kHoldSection = 0x1B4CC8;
constexpr uint32_t kHoldField = 0x1BD2CC;
constexpr guest::ImageConstant<float, 0x1B3D70> kHoldOne;

// Definition names and keys that shape a hold.
constexpr uint32_t kHoldPlacedName = 0x1BD2D4;
// PlaceInFront runs only when the held object has the name above and the holder has this one.
constexpr uint32_t kHoldPlacingHolderName = 0x1C7A70;
constexpr uint32_t kHoldTurnSection = 0x1BD304;
constexpr uint32_t kHoldTurnField = 0x1C1B5C;
constexpr uint32_t kHoldShiftedName = 0x1BD274;
// Placement in front of the holder.
constexpr guest::ImageConstant<float, 0x1C7A6C> kHoldFrontDistance;
constexpr guest::ImageConstant<float, 0x1C7A68> kHoldSideOffset;
constexpr guest::ImageConstant<float, 0x1C7A64> kHoldForwardOffset;
constexpr guest::ImageConstant<float, 0x1C7A60> kHoldRaise;
// The turning pivot.
constexpr guest::ImageConstant<float, 0x1BDF90> kHoldPivotSizeFactor;
constexpr guest::ImageConstant<float, 0x1BE5E0> kHoldPivotSideShift;
constexpr guest::ImageConstant<float, 0x1B4A6C> kHoldTallLimit;
constexpr guest::ImageConstant<float, 0x1B4B34> kHoldPivotRaise;
constexpr guest::ImageConstant<float, 0x1B4948> kHoldShiftedDrop;
constexpr guest::ImageConstant<float, 0x1B49E0> kHoldShiftedBack;

// Render-part slots: the flag word read and written.
constexpr uint32_t kHoldRenderSetFlags = 13;
// Read and written back as a pair in MemberETakeHold, so that one bit can be cleared without
// losing the others.
constexpr uint32_t kHoldRenderFlags = 14;
// The action controller's notification slot (object, code).
constexpr uint32_t kHoldControllerNotify = 6;
// The same number as the slot above but on another object: this one is asked of the parts and
// hands out the controller, the other is called on that controller.
constexpr uint32_t kHoldPartsController = 6;

// The address of the handle, not the held object; kObjectHandleGet turns it into the object.
uint32_t HeldHandle(uint32_t self) { return self + offsetof(MemberE, held); }
uint32_t HeldMemberD(X86Context& c, uint32_t object) { return MemberOf(c, object, kObjMemberD); }
uint8_t DSlotByte(X86Context& c, uint32_t object, uint32_t slot) {
  return MemberSlot<uint8_t(uint32_t)>(c, HeldMemberD(c, object), slot);
}
// For a nonzero holder this has an effect only if that holder's MemberE already holds the object,
// so callers set their own handle first.
void DSetHolder(X86Context& c, uint32_t object, uint32_t holder) {
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, HeldMemberD(c, object), kMemberDSlotSetHolder, object, holder);
}

// The holder's model record (its render part's slot 1) and pose value.
uint32_t HolderModel(X86Context& c, uint32_t holder) { return MemberOf(c, MemberOf(c, holder, kObjMemberA), 1); }
uint32_t HolderPose(X86Context& c, uint32_t holder) {
  return MemberOf(c, MemberOf(c, MemberOf(c, holder, kObjParts), 7), 10);
}
int32_t HolderHandNode(X86Context& c, uint32_t holder) {
  return int32_t(MemberOf(c, MemberOf(c, holder, kObjMemberE), kMemberESlotHandNode));
}
// Headings are 16-bit and are widened unsigned here, giving 0 to 65535.
int32_t Heading(X86Context& c, uint32_t object) {
  return int32_t(uint16_t(MemberSlot<uint16_t(uint32_t)>(c, object, kObjHeading)));
}
float Scale(X86Context& c, uint32_t object) { return float(MemberSlot<double(uint32_t)>(c, object, kObjScale)); }

// The hand node's world matrix of the holder.
void HandMatrix(X86Context& c, uint32_t holder, int32_t node, uint32_t out, float scale) {
  // The position is copied by value before the calls that work out the other arguments.
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, holder, kObjPosition));
  core::kModelNodeMatrixScaled(c, HolderModel(c, holder), p.x, p.y, p.z, Heading(c, holder), HolderPose(c, holder), node, out,
                        scale);
}

// The comparison ignores case.
bool HoldNamed(X86Context& c, uint32_t object, uint32_t name) {
  return crt::kStricmp(c, memory::Ref<core::GameObject>(object).name, name) == 0;
}

// Puts the held object in front of the holder.
void PlaceInFront(X86Context& c, uint32_t holder, uint32_t held) {
  // Works in the ground plane from u, the holder's direction reversed, flattened and normalized.
  // For a direction of (1, 0, 0), u is (-1, 0, 0), so the object lands at x + front distance -
  // forward offset and y + side offset; its height is the holder's z plus the raise.
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  auto back = frame.New<math::Vec3f>();
  auto n = frame.New<math::Vec3f>();
  auto t = frame.New<math::Vec3f>();
  camera::kDirectionFromAngle16(c, holder, d.address);
  *back = {-d->x, -d->y, 0.0f};
  math::kVec3fNormalize(c, back.address, n.address);
  const math::Vec3f u = *n;
  const float k0 = kHoldFrontDistance();
  const math::Vec3f s = {float(fpu::Round(c, double(u.x) * k0)), float(fpu::Round(c, double(u.y) * k0)),
                         float(fpu::Round(c, double(u.z) * k0))};
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, holder, kObjPosition));
  const double k1 = kHoldSideOffset(), k2 = kHoldForwardOffset();
  // Each partial sum is rounded in this order, so regrouping the terms could change the last bits
  // of the position.
  double x = fpu::Round(c, double(p.x) - s.x);
  x = fpu::Round(c, x + fpu::Round(c, k1 * u.y));
  x = fpu::Round(c, x + fpu::Round(c, k2 * u.x));
  double y = fpu::Round(c, double(p.y) - s.y);
  y = fpu::Round(c, y - fpu::Round(c, k1 * u.x));
  y = fpu::Round(c, y + fpu::Round(c, k2 * u.y));
  *t = {float(x), float(y), float(fpu::Round(c, double(p.z) + kHoldRaise()))};
  MemberSlot<void(uint32_t, uint32_t)>(c, held, kObjSetPosition, t.address);
}

// The pivot of the turning, in the frame relative to the hand node (r is that frame).
void SetPivot(X86Context& c, uint32_t self, uint32_t held, const float* r) {
  // Elements 9 to 11 are the frame's translation, the same place that MemberEUpdate writes the
  // pivot to at byte 36.
  const double rx = r[9], ry = r[10], rz = r[11];
  const double size = MemberSlot<double(uint32_t)>(c, held, kObjSize);
  // Scales the object's size and measures it from the frame's own offset: a scaled size of 5 and
  // an rx of 2 give a pivot x of 3.
  const double k = fpu::Round(c, size * kHoldPivotSizeFactor());
  math::Vec3f pivot;
  pivot.x = float(fpu::Round(c, k - rx));
  pivot.y = float(-fpu::Round(c, ry + kHoldPivotSideShift()));
  pivot.z = float(rz);
  // Written as a negated comparison, so a value equal to the limit, or one that is not a number,
  // also gets the raise.
  if (!(MemberSlot<double(uint32_t)>(c, held, kObjFloat7) > kHoldTallLimit()))
    pivot.z = float(fpu::Round(c, rz + kHoldPivotRaise()));
  if (HoldNamed(c, held, kHoldShiftedName)) {
    // Starts again from rz, so the raise above does not carry over for this name; x and y build on
    // the values already worked out.
    pivot.z = float(fpu::Round(c, rz - kHoldShiftedDrop()));
    pivot.x = float(fpu::Round(c, double(pivot.x) - kHoldShiftedBack()));
    pivot.y = float(fpu::Round(c, double(pivot.y) + kHoldPivotRaise()));
  }
  memory::Ref<MemberE>(self).pivot = pivot;
}

}  // namespace

uint32_t MemberE::Construct(X86Context& c, uint32_t self) {
  memory::Store32(self, kMemberEVtable);
  math::kObjectHandleInit(c, HeldHandle(self));
  memory::Ref<MemberE>(self).active = 0;
  memory::Ref<MemberE>(self).definedOne = 0;
  math::kClearBlock48(c, self + offsetof(MemberE, stored));
  MemberE& e = memory::Ref<MemberE>(self);
  e.turnSteps = 0;
  e.turns = 0;
  e.turnAngle = 0;
  math::kClearBlock48(c, self + offsetof(MemberE, relative));
  memory::Ref<MemberE>(self).pivot = {0.0f, 0.0f, 0.0f};
  return self;
}
GUEST_ROUTINE(0x105F0E, MemberE::Construct, Thiscall);

// Releases the handle's links only; the held object's MemberD is not called, as it is in Clear.
void MemberE::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kMemberEVtable);
  math::kReleaseLinks(c, HeldHandle(self));
}
GUEST_ROUTINE(0x105F5A, MemberE::Destroy, Thiscall);

// Binds object to this member, or with object 0 lets go of the held one. Both ways this side's
// handle changes before the object's MemberD is told, because SetHolder looks back at this handle
// to decide what to do.
void MemberESetHeldObject(X86Context& c, uint32_t self, uint32_t holder, uint32_t object) {
  const uint32_t handle = HeldHandle(self);
  if (object != 0) {
    // An object whose hold has begun is refused and nothing here changes. MemberETakeHold relies
    // on this when BeginHold started the hold: the binding is already in place and stays.
    if (DSlotByte(c, object, kMemberDSlotIsHeld) != 0) return;
    memory::Ref<MemberE>(self).active = 0;
    if (kMembersHandleDiffers(c, handle, 0) != 0) {
      const uint32_t old = core::kObjectHandleGet(c, handle);
      // With the handle already empty, the old object's SetHolder sees a holder with nothing in
      // hand and just drops its record, without calling back to unbind.
      math::kObjectHandleSet(c, handle, 0);
      DSetHolder(c, old, 0);
    }
    const uint32_t name = memory::Ref<core::GameObject>(object).name;
    // The cell is asked about before it is read, and only the value 1 counts: a missing cell or a
    // 2 gives 0.
    memory::Ref<MemberE>(self).definedOne =
        world::WorldAskCell(c, 15, kHoldSection, name, kHoldField) && mainloop::kTextDatabaseGetIntByKeys(c, kHoldSection, name, kHoldField) == 1
            ? 1
            : 0;
    // Must come before DSetHolder, which records the holder only if this handle already holds the
    // object.
    math::kObjectHandleSet(c, handle, object);
    DSetHolder(c, object, holder);
    return;
  }
  if (kMembersHandleDiffers(c, handle, 0) == 0) return;
  const uint32_t held = core::kObjectHandleGet(c, handle);
  const uint32_t recorded = MemberOf(c, HeldMemberD(c, held), kMemberDSlotHolderHandle);
  // If the object records this holder, both sides are cleared; if it records nobody, only this
  // handle is. If it records someone else, the handle stays as it is.
  if (core::kObjectHandleIs(c, recorded, holder) != 0) {
    math::kObjectHandleSet(c, handle, 0);
    DSetHolder(c, held, 0);
  } else if (core::kObjectHandleIs(c, MemberOf(c, HeldMemberD(c, held), kMemberDSlotHolderHandle), 0) != 0) {
    math::kObjectHandleSet(c, handle, 0);
  }
}
GUEST_ROUTINE(0x105F6B, MemberESetHeldObject, Thiscall);

void MemberETakeHold(X86Context& c, uint32_t self, uint32_t holder, uint32_t object) {
  // Goes through the member's own slot, which may refuse the object, so the handle is tested again
  // before anything else is done.
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kMemberESlotSetHeld, holder, object);
  const uint32_t handle = HeldHandle(self);
  if (kMembersHandleDiffers(c, handle, 0) == 0) return;
  if (HoldNamed(c, core::kObjectHandleGet(c, handle), kHoldPlacedName) && HoldNamed(c, holder, kHoldPlacingHolderName))
    PlaceInFront(c, holder, core::kObjectHandleGet(c, handle));
  // Set before the notice at the end, so BeginHold finds the member active and does not ask it to
  // take the hold again.
  memory::Ref<MemberE>(self).active = 1;
  memory::Ref<MemberE>(self).turns = 0;
  const uint32_t name = memory::Ref<core::GameObject>(core::kObjectHandleGet(c, handle)).name;
  // Turning needs both a row for the object's name and a nonzero field in it; otherwise turns
  // stays 0 and MemberEUpdate only moves the object.
  if (world::WorldHasRow(c, kHoldTurnSection, name) && mainloop::kTextDatabaseGetIntByKeys(c, kHoldTurnSection, name, kHoldTurnField) != 0) {
    memory::Ref<MemberE>(self).turnAngle = 0;
    memory::Ref<MemberE>(self).turns = 1;
  }
  // The held object leaves the world index while held.
  if ((uint32_t(core::kGetStateMask(c, core::kObjectHandleGet(c, handle))) & 0x10) == 0)
    core::kEnterListState10(c, core::kObjectHandleGet(c, handle));
  // MemberERelease clears this bit again.
  MembersChangeLowMask(c, core::kObjectHandleGet(c, handle), 0x200, 0);
  const uint32_t render = MemberOf(c, core::kObjectHandleGet(c, handle), kObjMemberA);
  // Clears bit 0x2 of the render flags and keeps the others.
  MemberSlot<void(uint32_t, uint32_t)>(c, render, kHoldRenderSetFlags, MemberOf(c, render, kHoldRenderFlags) & ~2u);
  const uint32_t held = core::kObjectHandleGet(c, handle);
  const uint32_t controller = MemberOf(c, MemberOf(c, held, kObjParts), kHoldPartsController);
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, controller, kHoldControllerNotify, held, 16u);
  // Without a holder model there is no hand node to measure from, so the relative and stored
  // frames keep their earlier contents.
  if (HolderModel(c, holder) != 0) {
    guest::StackFrame frame(c);
    const uint32_t n = frame.Alloc(48), h = frame.Alloc(48), r = frame.Alloc(48);
    const int32_t node = int32_t(MemberOf(c, self, kMemberESlotHandNode));
    HandMatrix(c, holder, node, n, Scale(c, holder));
    const uint32_t object2 = core::kObjectHandleGet(c, handle);
    const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, object2, kObjPosition));
    // The object's own world frame, with its heading advanced by 0x4000, a quarter of the 16-bit
    // circle.
    math::kSetRotationZScale(c, h, p.x, p.y, p.z, Heading(c, object2) + 0x4000, Scale(c, object2));
    math::kMatrix43Invert(c, n, n);
    // Multiplying by the inverted hand matrix gives the object's frame relative to the hand.
    // Multiplying that by a hand matrix later puts it back in the world, as MemberERelease does.
    math::kMatrix43Multiply(c, r, h, n);
    if (memory::Ref<MemberE>(self).turns != 0) {
      float rel[12];
      for (int i = 0; i < 12; ++i) rel[i] = memory::LoadF32(r + 4 * i);
      SetPivot(c, self, core::kObjectHandleGet(c, handle), rel);
    }
    // The relative frame stays fixed as the base for turning, while the stored one is replaced as
    // the object turns.
    for (int i = 0; i < 12; ++i) memory::Ref<MemberE>(self).relative[i] = memory::LoadF32(r + 4 * i);
    MemberSlot<void(uint32_t, uint32_t)>(c, self, kMemberESlotSetStored, r);
  }
  const uint32_t last = core::kObjectHandleGet(c, handle);
  // If BeginHold started this, the hold already counts as begun and no notice is sent. If it
  // started here, the notice runs BeginHold.
  if (DSlotByte(c, last, kMemberDSlotIsHeld) == 0)
    MemberSlot<void(uint32_t, uint32_t)>(c, HeldMemberD(c, last), kMemberDSlotHoldTaken, last);
}
GUEST_ROUTINE(0x1060EE, MemberETakeHold, Thiscall);

// Ends the active hold and leaves the object where the hand is. The handle is not emptied here;
// that follows when the object's pending release is applied through its holder setter.
void MemberERelease(X86Context& c, uint32_t self, uint32_t holder) {
  // Cleared first, so RequestRelease, called at the end, finds the member inactive and does not
  // ask for the release again.
  memory::Ref<MemberE>(self).active = 0;
  const uint32_t handle = HeldHandle(self);
  if (kMembersHandleDiffers(c, handle, 0) == 0) return;
  guest::StackFrame frame(c);
  const uint32_t n = frame.Alloc(48), r = frame.Alloc(48), w = frame.Alloc(48);
  auto zero = frame.New<math::Vec3f>();
  auto p = frame.New<math::Vec3f>();
  HandMatrix(c, holder, HolderHandNode(c, holder), n, kHoldOne());
  MemberSlot<void(uint32_t, uint32_t)>(c, self, kMemberESlotGetStored, r);
  math::kMatrix43Multiply(c, w, r, n);
  // Transforming the zero point gives the translation of the combined matrix, which is the
  // object's world position.
  math::kTransformPoint(c, p.address, w, zero.address);
  const uint32_t held = core::kObjectHandleGet(c, handle);
  MemberSlot<void(uint32_t, uint32_t)>(c, held, kObjSetPosition, p.address);
  // The stored frame now holds the combined world matrix and no longer the one relative to the
  // hand.
  MemberSlot<void(uint32_t, uint32_t)>(c, self, kMemberESlotSetStored, w);
  MembersChangeLowMask(c, core::kObjectHandleGet(c, handle), 0, 0x200);
  // Turns the object to face almost opposite the holder, one unit past half a circle: a holder
  // heading of 0x9000 gives 0x1001. For 0x1000 the difference is negative, and its low 16 bits are
  // 0x9001.
  const uint32_t heading = uint32_t(Heading(c, holder) - 0x7FFF);
  MemberSlot<void(uint32_t, uint32_t)>(c, core::kObjectHandleGet(c, handle), kObjSetHeading, heading);
  const uint32_t h2 = core::kObjectHandleGet(c, handle);
  // When RequestRelease started this, it has already cleared holdBegun, so the notice is not sent
  // a second time.
  if (DSlotByte(c, h2, kMemberDSlotIsHeld) != 0)
    MemberSlot<void(uint32_t, uint32_t)>(c, HeldMemberD(c, h2), kMemberDSlotHoldReleased, h2);
}
GUEST_ROUTINE(0x1065F0, MemberERelease, Thiscall);

// Runs one step of an active hold; the first word of the record is the holder. Turning changes
// only the stored frame, while the object's position follows the hand node on each step whether it
// turns or not.
void MemberEUpdate(X86Context& c, uint32_t self, uint32_t record) {
  if (memory::Ref<MemberE>(self).active == 0) return;
  const uint32_t holder = memory::Load32(record);
  const uint32_t held = core::kObjectHandleGet(c, HeldHandle(self));
  if (memory::Ref<MemberE>(self).turns != 0) {
    const int32_t limit = MemberSlot<int32_t(uint32_t)>(c, held, kObjSlot9) > 0 ? 30 : 15;
    MemberE& e = memory::Ref<MemberE>(self);
    e.turnSteps += 1;
    // The first turn waits for 15 or 30 steps; once the angle is above 0, each later step turns at
    // once.
    if (e.turnSteps >= limit || e.turnAngle > 0) {
      e.turnSteps = 0;
      // The angle goes 1800, 3600 and so on to 16200, which is still within the limit, so one more
      // addition takes it to its final 18000.
      if (e.turnAngle <= 16382) e.turnAngle += 1800;
      guest::StackFrame frame(c);
      const uint32_t l = frame.Alloc(48), out = frame.Alloc(48);
      math::kMatrix43SetIdentity(c, l);
      const math::Vec3f pivot = memory::Ref<MemberE>(self).pivot;
      // Byte 36 is element 9, the start of the translation, so the pivot becomes the origin of the
      // turning frame.
      memory::Ref<math::Vec3f>(l + 36) = pivot;
      math::kRotateAboutAxis(c, l, 0, int32_t(uint16_t(memory::Ref<MemberE>(self).turnAngle)));
      // Built from the fixed relative frame and the full angle each time, so rounding errors do
      // not add up from step to step.
      math::kMatrix43Multiply(c, out, self + offsetof(MemberE, relative), l);
      MemberSlot<void(uint32_t, uint32_t)>(c, self, kMemberESlotSetStored, out);
    }
  }
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  const math::Vec3f hp = memory::Ref<math::Vec3f>(MemberOf(c, holder, kObjPosition));
  core::kModelNodePointPlaced(c, HolderModel(c, holder), hp.x, hp.y, hp.z, Heading(c, holder), HolderPose(c, holder),
                 HolderHandNode(c, holder), p.address, 0, Scale(c, holder));
  MemberSlot<void(uint32_t, uint32_t)>(c, core::kObjectHandleGet(c, HeldHandle(self)), kObjSetPosition, p.address);
}
GUEST_ROUTINE(0x1067C0, MemberEUpdate, Thiscall);

void MemberEGetHeldWorldMatrix(X86Context& c, uint32_t self, uint32_t out) {
  // Both objects are found through handles: the held one through this member's slot, then the
  // holder through the held object's MemberD, so both sides must still be bound.
  const uint32_t held = core::kObjectHandleGet(c, MemberOf(c, self, kMemberESlotHeldHandle));
  const uint32_t holder = core::kObjectHandleGet(c, MemberOf(c, HeldMemberD(c, held), kMemberDSlotHolderHandle));
  // While a release is pending the base is the object's own position with heading 0, no longer the
  // holder's hand.
  if (DSlotByte(c, held, kMemberDSlotReleasePending) != 0) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, held, kObjPosition));
    math::kSetRotationZScale(c, out, p.x, p.y, p.z, 0, kHoldOne());
  } else {
    // For a holder without a model the output matrix is left unwritten.
    if (HolderModel(c, holder) == 0) return;
    HandMatrix(c, holder, HolderHandNode(c, holder), out, Scale(c, holder));
  }
  guest::StackFrame frame(c);
  const uint32_t r = frame.Alloc(48);
  MemberSlot<void(uint32_t, uint32_t)>(c, self, kMemberESlotGetStored, r);
  // The output buffer is also the right-hand operand, so the base frame must already be in it.
  math::kMatrix43Multiply(c, out, r, out);
}
GUEST_ROUTINE(0x10694A, MemberEGetHeldWorldMatrix, Thiscall);

// Lets go of the held object and resets the state values; the stored and relative frames and the
// pivot are not touched. The object's MemberD is told only if it records this holder, so a hold by
// another holder is left alone.
void MemberE::Clear(X86Context& c, uint32_t self, uint32_t holder) {
  const uint32_t handle = HeldHandle(self);
  const uint32_t x = core::kObjectHandleGet(c, handle);
  if (core::kObjectHandleIs(c, MemberOf(c, HeldMemberD(c, x), kMemberDSlotHolderHandle), holder) != 0) {
    // Read before the handle is emptied, since the object is still needed for the call on its
    // MemberD.
    const uint32_t x2 = core::kObjectHandleGet(c, handle);
    math::kObjectHandleSet(c, handle, 0);
    DSetHolder(c, x2, 0);
  } else {
    math::kObjectHandleSet(c, handle, 0);
  }
  MemberE& e = memory::Ref<MemberE>(self);
  e.active = 0;
  e.definedOne = 0;
  e.turns = 0;
  e.turnAngle = 0;
}
GUEST_ROUTINE(0x103FB3, MemberE::Clear, Thiscall);

// Stores the whole word as given, without reducing it to the 0 or 1 that MemberESetHeldObject
// writes.
void MemberE::SetWord12(uint32_t self, uint32_t value) { memory::Ref<MemberE>(self).definedOne = value; }
GUEST_ROUTINE(0x10404F, MemberE::SetWord12, Thiscall);

// Copies twelve floats, 48 bytes, by value, so callers can pass a matrix in a temporary stack
// frame.
void MemberE::SetStoredMatrix(uint32_t self, uint32_t matrix) {
  for (int i = 0; i < 12; ++i) memory::Ref<MemberE>(self).stored[i] = memory::LoadF32(matrix + 4 * i);
}
GUEST_ROUTINE(0x104059, MemberE::SetStoredMatrix, Thiscall);

void MemberE::GetStoredMatrix(uint32_t self, uint32_t out) {
  for (int i = 0; i < 12; ++i) memory::StoreF32(out + 4 * i, memory::Ref<MemberE>(self).stored[i]);
}
GUEST_ROUTINE(0x10407D, MemberE::GetStoredMatrix, Thiscall);

}  // namespace members
