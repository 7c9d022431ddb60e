// Rigid-body objects: pack model objects simulated as boxes of unit mass. Their five
// constructor forms, the two preset classes, the body set-up from model and motion, the rest
// test and the drawing.

#include <cstdint>

#include "host/runtime/fpu.h"
#include "host/runtime/stand_in.h"
#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/pack_model_services.h"
#include "title/components/slot_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/physics/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

RigidBodyObject& BodyObjAt(uint32_t self) { return memory::Ref<RigidBodyObject>(self); }
uint32_t BodyOf(uint32_t self) { return self + offsetof(RigidBodyObject, body); }
uint32_t BodyPartOf(uint32_t self) { return self + offsetof(PackModelObject, renderPart); }
uint32_t BodyFrameOf(uint32_t self) { return self + offsetof(PackModelObject, frame); }

// The render part answers for what is drawn: slot 5 gives the 64-bit mask of its visible parts,
// slot 1 its model. Both are asked afresh on each call.
uint64_t PartMaskOf(X86Context& c, uint32_t part) { return CallObjectSlot<uint64_t(uint32_t)>(c, part, 5); }
uint32_t PartModel(X86Context& c, uint32_t part) { return CallObjectSlot<uint32_t(uint32_t)>(c, part, 1); }
// Returns a copy of the vector whose address the slot gives, so a later move of the object does
// not change a position already read.
Vec3f BodyPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotPosition));
}

// The number of the highest set bit, -1 for an empty mask.
int32_t BodyHighestPart(uint64_t mask) {
  // Counts the shifts needed to empty the mask: 0x30 takes six, so n goes from -1 to 5. A mask of
  // 0x10 gives 4.
  int32_t n = -1;
  for (; mask != 0; mask >>= 1) ++n;
  return n;
}

// The rigid body's own class table, taken on first use from the preset class's table (which
// adds no operation of its own), with the type word in front.
uint32_t RigidBodyVtable() {
  // The type word lies at the start of the block and the slots begin 4 bytes on, which is why the
  // copy starts one word before the preset table and takes one word more than there are slots. The
  // first slot doubles as the "already filled" mark, so the preset table must hold its entries
  // before the first body is built; entries planted there later do not reach this copy.
  const uint32_t table = kRigidBodyObjectTable + 4;
  if (memory::Load32(table) == 0) memory::MoveInGuest(kRigidBodyObjectTable, kPresetRigidBodyVtable - 4,
                                                      4 * (kRigidBodyVtableSlots + 1));
  return table;
}

// Adds bits to the 64-bit state mask. The setter takes both halves whole, so the current mask is
// read first and merged; bits already set stay set.
void OrBodyState(X86Context& c, uint32_t self, uint32_t low, uint32_t high) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | low, uint32_t(mask >> 32) | high);
}

// Steps 2 and 3 of every form, after the pack model base.
void BuildBody(X86Context& c, uint32_t self, float scale) {
  // Runs before any pose work, because PoseAndPlace reads the scale stored here. The body itself
  // is only cleared; UpdateTransform fills it at the end of each form, once position and frame are
  // final. Two fields are left alone, contactSkip and lastVisiblePart, and each form deals with
  // them itself.
  RigidBodyObject& o = BodyObjAt(self);
  o.pack.base.vtable = RigidBodyVtable();
  // The embedded body starts cleared but for its inverse mass.
  const float inverseMass = o.body.inverseMass;
  memory::FillGuest(BodyOf(self), 0, sizeof(physics::RigidBody));
  o.body.inverseMass = inverseMass;
  o.scale = scale;
  o.floorHeight = 0.0f;
  o.contactThisStep = o.touchedLevel = o.trailMode = 0;
  // The number of steps a body that keeps moving may take before it is frozen; the first step
  // brings it to 239.
  o.restBudget = 240;
  OrBodyState(c, self, kPackMortalState, 0x20);
}

// Must run before PoseAndPlace, which picks a bone by lastVisiblePart. An empty mask leaves -1,
// and contactSkip starts at 0 in either case.
void FindLastVisiblePart(X86Context& c, uint32_t self) {
  BodyObjAt(self).lastVisiblePart = -1;
  BodyObjAt(self).contactSkip = 0;
  const uint64_t mask = PartMaskOf(c, BodyPartOf(self));
  if (mask != 0) BodyObjAt(self).lastVisiblePart = BodyHighestPart(mask);
}

// Turns the pose by the heading and scale, then places the object so that its bounds
// centre follows the pose.
void PoseAndPlace(X86Context& c, uint32_t self, int32_t heading, uint32_t poseSource, uint32_t model) {
  // The two matrices are scratch space on the guest stack and are given back when the frame object
  // goes out of scope; the result lies in the object's own frame.
  guest::StackFrame frame(c);
  const uint32_t pose = frame.Alloc(48), local = frame.Alloc(48);
  // With a pose source the start pose is the bone that the model names for the last visible part.
  // A source of 0 starts from the identity, and then the model argument is not used.
  if (poseSource)
    core::kGetBoneMatrix(c, poseSource, core::kModelPartValue(c, model, BodyObjAt(self).lastVisiblePart), pose);
  else
    math::kMatrix43SetIdentity(c, pose);
  // Each heading is turned on by 0x4000: 0x1000 becomes 0x5000. The scale goes into the same
  // matrix, so the frame's axes are not of unit length afterwards.
  math::kSetRotationZScale(c, local, 0.0f, 0.0f, 0.0f, heading + 0x4000, BodyObjAt(self).scale);
  math::kMatrix43Multiply(c, BodyFrameOf(self), pose, local);
}

// Keeps the given point fixed and turns the object's offset from it. With the point at (1, 2, 3)
// and the object at (1, 2, 5) the offset is (0, 0, 2); a frame that takes z to x makes it (2, 0,
// 0), and the object lands at (3, 2, 3). The frame must be set before this call.
void CorrectPosition(X86Context& c, uint32_t self, float x, float y, float z) {
  guest::StackFrame frame(c);
  const uint32_t offset = frame.Alloc(sizeof(Vec3f)), moved = frame.Alloc(sizeof(Vec3f));
  const Vec3f p = BodyPosition(c, self);
  // The difference is taken in double, rounded as the guest's FPU control word asks, and only then
  // narrowed to float, so that results agree with the guest's own arithmetic.
  memory::Ref<Vec3f>(offset) = {float(fpu::Round(c, double(p.x) - x)), float(fpu::Round(c, double(p.y) - y)),
                                float(fpu::Round(c, double(p.z) - z))};
  math::kTransformPoint(c, moved, BodyFrameOf(self), offset);
  const Vec3f d = memory::Ref<Vec3f>(moved);
  memory::Ref<Vec3f>(moved) = {float(fpu::Round(c, double(x) + d.x)), float(fpu::Round(c, double(y) + d.y)),
                               float(fpu::Round(c, double(z) + d.z))};
  core::kSetPosition(c, self, moved);
}

}  // namespace

// The full form, with a heading and an optional pose source. The order matters: BuildBody stores
// the scale and FindLastVisiblePart the part number, PoseAndPlace uses both to make the frame,
// CorrectPosition turns the offset through that frame, and UpdateTransform reads the final
// position and frame into the body.
uint32_t RigidBodyObject::Construct(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                    uint32_t model, uint32_t poseSource, uint32_t packName, uint32_t itemName,
                                    uint32_t secondName, uint32_t maskLow, uint32_t maskHigh, uint32_t spawnFlags,
                                    uint32_t, float scale) {
  // Flag 0x4 is added for the base only; UpdateTransform gets the caller's flags as they came.
  PackModelObject::Construct(c, self, x, y, z, packName, itemName, secondName, maskLow, maskHigh, spawnFlags | 0x4);
  BuildBody(c, self, scale);
  FindLastVisiblePart(c, self);
  PoseAndPlace(c, self, heading, poseSource, model);
  CorrectPosition(c, self, x, y, z);
  UpdateTransform(c, self, spawnFlags);
  // This form alone sets state bit 0x2000000; the other four leave it clear.
  OrBodyState(c, self, 0x2000000, 0);
  return self;
}
GUEST_ROUTINE(0xF5821, RigidBodyObject::Construct, Thiscall);

// The full form built from items instead of names: same order of steps, but no pose source, so the
// pose starts from the identity.
uint32_t RigidBodyObject::ConstructFromPreset(X86Context& c, uint32_t self, float x, float y, float z,
                                              int32_t heading, uint32_t item, uint32_t secondItem, uint32_t maskLow,
                                              uint32_t maskHigh, uint32_t spawnFlags, uint32_t, float scale) {
  PackModelObject::ConstructFromItems(c, self, x, y, z, item, secondItem, maskLow, maskHigh, spawnFlags | 0x4);
  BuildBody(c, self, scale);
  FindLastVisiblePart(c, self);
  PoseAndPlace(c, self, heading, 0, item);
  CorrectPosition(c, self, x, y, z);
  UpdateTransform(c, self, spawnFlags);
  return self;
}
GUEST_ROUTINE(0xF5B3A, RigidBodyObject::ConstructFromPreset, Thiscall);

// Takes its axes from a given frame instead of a heading. The scale is stored but not worked into
// that frame, and lastVisiblePart gets its value in UpdateTransform, since no bone has to be
// chosen here.
uint32_t RigidBodyObject::Reinitialise(X86Context& c, uint32_t self, float x, float y, float z, uint32_t frame,
                                       uint32_t item, uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                                       uint32_t spawnFlags, float scale) {
  PackModelObject::ConstructFromItems(c, self, x, y, z, item, secondItem, maskLow, maskHigh, spawnFlags | 0x4);
  BuildBody(c, self, scale);
  BodyObjAt(self).contactSkip = 0;
  math::Matrix43& f = BodyObjAt(self).pack.frame;
  f = memory::Ref<math::Matrix43>(frame);
  // The translation row must be zero before CorrectPosition, which transforms the offset as a
  // point and would otherwise add the source frame's place to the object's.
  f.m[3][0] = f.m[3][1] = f.m[3][2] = 0.0f;
  CorrectPosition(c, self, x, y, z);
  UpdateTransform(c, self, spawnFlags);
  return self;
}
GUEST_ROUTINE(0xF5CF6, RigidBodyObject::Reinitialise, Thiscall);

// Keeps the frame and position that the base construction leaves; there is neither a turn nor a
// correction. UpdateTransform derives the orientation from that frame.
uint32_t RigidBodyObject::ConstructUnposed(X86Context& c, uint32_t self, float x, float y, float z,
                                           uint32_t packName, uint32_t itemName, uint32_t secondName,
                                           uint32_t maskLow, uint32_t maskHigh, uint32_t spawnFlags, uint32_t,
                                           float scale) {
  PackModelObject::Construct(c, self, x, y, z, packName, itemName, secondName, maskLow, maskHigh, spawnFlags | 0x4);
  BuildBody(c, self, scale);
  // BuildBody does not touch contactSkip, and the storage may hold old bytes, so the forms that
  // skip FindLastVisiblePart clear it here.
  BodyObjAt(self).contactSkip = 0;
  UpdateTransform(c, self, spawnFlags);
  return self;
}
GUEST_ROUTINE(0xF59FB, RigidBodyObject::ConstructUnposed, Thiscall);

// The same as ConstructUnposed, with items in place of names.
uint32_t RigidBodyObject::ConstructFromItems(X86Context& c, uint32_t self, float x, float y, float z, uint32_t item,
                                             uint32_t secondItem, uint32_t maskLow, uint32_t maskHigh,
                                             uint32_t spawnFlags, uint32_t, float scale) {
  PackModelObject::ConstructFromItems(c, self, x, y, z, item, secondItem, maskLow, maskHigh, spawnFlags | 0x4);
  BuildBody(c, self, scale);
  BodyObjAt(self).contactSkip = 0;
  UpdateTransform(c, self, spawnFlags);
  return self;
}
GUEST_ROUTINE(0xF5A9C, RigidBodyObject::ConstructFromItems, Thiscall);

namespace {

// The preset classes: fixed names, the mask widened with its sign, their own table.
uint32_t BuildPresetBody(X86Context& c, uint32_t self, float x, float y, float z, int32_t mask, uint32_t pack,
                         uint32_t item, uint32_t second, uint32_t vtable) {
  // A mask of -1 widens to all 64 parts, while 6 stays 6. The flags 0x810A hold none of the bits
  // that UpdateTransform tests, so a preset gets a random spin at scale A, the plain bounce and
  // its full inertia.
  RigidBodyObject::ConstructUnposed(c, self, x, y, z, pack, item, second, uint32_t(mask), mask < 0 ? 0xFFFFFFFFu : 0u,
                                    0x810A, 0, kPresetScale());
  // The preset's table goes in last: while the body is being built, slot calls go through the
  // shared rigid body table.
  BodyObjAt(self).pack.base.vtable = vtable;
  return self;
}

}  // namespace

uint32_t RigidBodyObject::ConstructPreset(X86Context& c, uint32_t self, float x, float y, float z, int32_t mask) {
  return BuildPresetBody(c, self, x, y, z, mask, kPresetPackName, kPresetItemName, kPresetSecondName,
                         kPresetRigidBodyVtable);
}
GUEST_ROUTINE(0xF6C82, RigidBodyObject::ConstructPreset, Thiscall);

uint32_t RigidBodyObject::ConstructPresetB(X86Context& c, uint32_t self, float x, float y, float z, int32_t mask) {
  return BuildPresetBody(c, self, x, y, z, mask, kPresetBPackName, kPresetBItemName, kPresetBSecondName,
                         kPresetRigidBodyBVtable);
}
GUEST_ROUTINE(0xF6CCD, RigidBodyObject::ConstructPresetB, Thiscall);

// Derives the whole body from the object: box size from the model's bounds, momentum from the
// motion, orientation from the frame. It depends on scale, position and frame being final. It can
// also run on a body already in play, which then starts again with new momentum and spin but keeps
// its rest budget.
void RigidBodyObject::UpdateTransform(X86Context& c, uint32_t self, uint32_t spawnFlags) {
  RigidBodyObject& o = BodyObjAt(self);
  const uint32_t part = BodyPartOf(self);
  const uint64_t mask = PartMaskOf(c, part);
  const uint32_t model = PartModel(c, part);
  {
    guest::StackFrame frame(c);
    const uint32_t b = frame.Alloc(24);
    // Writes six integers: the lower corner in the first three words, the upper corner in the next
    // three. Bounds from -2 to 2 at scale 1 give an extent of 4.
    core::kComputeModelBounds(c, model, uint32_t(mask), uint32_t(mask >> 32), b, b + 4, b + 8, b + 12, b + 16,
                               b + 20);
    float extent[3];
    for (uint32_t k = 0; k < 3; ++k) {
      const double lo = int32_t(memory::Load32(b + 4 * k)), hi = int32_t(memory::Load32(b + 12 + 4 * k));
      extent[k] = float(fpu::Round(c, fpu::Round(c, hi * o.scale) - fpu::Round(c, lo * o.scale)));
    }
    // Comes before position, momentum and spin are written, because the set-up starts the body
    // afresh.
    physics::kRigidBodyInit(c, BodyOf(self), 1.0f, 1.0f, extent[0], extent[1], extent[2]);
  }
  o.body.position = BodyPosition(c, self);
  const uint32_t motion = CallObjectSlot<uint32_t(uint32_t)>(c, self, kSlotMotion);
  Vec3f v;
  {
    guest::StackFrame frame(c);
    const uint32_t at = frame.Alloc(sizeof(Vec3f));
    // The slot fills the scratch vector and answers an address; the value is copied out before the
    // frame gives the space back. Only z is used from it, as x and y come from planarVelocity.
    v = memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, motion, 5, at));
  }
  // Turns the per-tick speeds into the body's time unit. As the mass is 1, the products serve as
  // momentum directly.
  const double t = kPackTickToTime();
  o.body.momentum = {float(fpu::Round(c, o.pack.planarVelocity[0] * t)), float(fpu::Round(c, o.pack.planarVelocity[1] * t)),
                     float(fpu::Round(c, t * v.z))};
  const double s = (spawnFlags & (0x10 | 0x200)) ? kSpinScaleB() : kSpinScaleA();
  // The fixed spin about z draws no random numbers; the other branch draws three, in the order x,
  // y, z.
  if (spawnFlags & 0x80000) {
    o.body.angularMomentum = {0.0f, 0.0f, kSpinZ()};
  } else {
    for (int k = 0; k < 3; ++k) {
      // Maps a fraction r to s * (2r - 1): 0 gives -s, 0.5 gives 0 and 1 gives s.
      const double r = core::kNextRandomFloat(c, self);
      (&o.body.angularMomentum.x)[k] = float(fpu::Round(c, s * fpu::Round(c, fpu::Round(c, r + r) - 1.0)));
    }
  }
  o.lastVisiblePart = -1;
  // For the forms that do not call FindLastVisiblePart this is where the field first gets its
  // value.
  o.lastVisiblePart = BodyHighestPart(PartMaskOf(c, part));
  // The frame may carry the scale, so the quaternion is normalised before the derived values are
  // computed from it.
  const uint32_t q = BodyOf(self) + offsetof(physics::RigidBody, orientation);
  math::kMatrixToQuaternion(c, q, BodyFrameOf(self));
  math::kQuaternionNormalize(c, q);
  physics::kRigidBodyUpdateDerived(c, BodyOf(self));
  o.bounceFactor = (spawnFlags & 0x400) ? kImpactSpeed() : kBounce();
  // Must follow the set-up, which fills these three. With an inverse inertia of 0, angular
  // momentum produces no turning.
  if (spawnFlags & 0x800) o.body.inverseInertia[0] = o.body.inverseInertia[1] = o.body.inverseInertia[2] = 0.0f;
}
GUEST_ROUTINE(0xF4689, RigidBodyObject::UpdateTransform, Thiscall);

// The embedded body owns nothing that has to be released, so the pack model's deletion is enough.
// It is bound to the delete slot of both preset tables.
uint32_t RigidBodyObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return PackModelObject::DeletingDestructor(c, self, flags);
}
GUEST_VIRTUAL(kPresetRigidBodyVtable, core::kSlotDelete, RigidBodyObject::DeletingDestructor, Thiscall);
GUEST_VIRTUAL(kPresetRigidBodyBVtable, core::kSlotDelete, RigidBodyObject::DeletingDestructor, Thiscall);

// The preset class's motion member accessor (slot 34), through which the body's set-up reads its
// velocity and the hero's throw of a grabbed character sets the replacing body's, lies at a
// place of the image nothing names; it stands in with the pack model's motion member at +360.
namespace {
uint32_t BodyMotionMemberStandIn(uint32_t self) { return self + uint32_t(offsetof(PackModelObject, motion)); }
}  // namespace
GUEST_STAND_IN_VIRTUAL(kPresetRigidBodyVtable, kSlotMotion, BodyMotionMemberStandIn, Thiscall);

// Compares squared lengths, so both thresholds are squares too. Either momentum above its limit is
// enough, and a value exactly at the limit counts as rest.
bool RigidBodyObject::IsMoving(X86Context& c, uint32_t self) {
  const physics::RigidBody& b = BodyObjAt(self).body;
  auto squared = [&c](const Vec3f& v) {
    return fpu::Round(c, fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y)) +
                      fpu::Round(c, double(v.z) * v.z));
  };
  if (squared(b.momentum) > kRestLinear()) return true;
  return squared(b.angularMomentum) > kRestAngular();
}
GUEST_ROUTINE(kRigidBodyIsMovingAt, RigidBodyObject::IsMoving, Thiscall);

void RigidBodyObject::SetTrailMode(uint32_t self, uint8_t mode) { BodyObjAt(self).trailMode = mode; }
GUEST_ROUTINE(0xF4910, RigidBodyObject::SetTrailMode, Thiscall);

// Rebuilds the object's frame from the body on each draw, so whatever the frame held before is
// lost. After construction, the body is the source of the pose.
void RigidBodyObject::Draw(X86Context& c, uint32_t self) {
  RigidBodyObject& o = BodyObjAt(self);
  math::Matrix43& f = o.pack.frame;
  // Transposes the rotation: the body's element [1][2] goes to the frame's [2][1].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f.m[i][j] = o.body.rotation.m[j][i];
  f.m[3][0] = o.body.position.x;
  f.m[3][1] = o.body.position.y;
  f.m[3][2] = o.body.position.z;
  // Drawing is what marks the timer as running, so a body that has not been drawn does not get the
  // mark here.
  o.pack.timerRunning = 1;
  math::kMatrix33Scale(c, BodyFrameOf(self), o.scale);
  // Moves the model back so that its bounds centre, not its origin, sits at the body's position.
  // The centre is passed unscaled, which is why the scaling comes first.
  math::kMatrix43TranslateLocal(c, BodyFrameOf(self), -o.pack.boundsCentre.x, -o.pack.boundsCentre.y, -o.pack.boundsCentre.z);
  // The answer is kept until the end, since only a faded draw has draw state to put back.
  const bool faded = PackModelObject::SetFadeLevel(c, self);
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, self, core::kSlotRender);
  const uint32_t colour = CallObjectSlot<uint32_t(uint32_t)>(c, part, 9);
  {
    guest::StackFrame frame(c);
    const uint32_t offsets = frame.Alloc(8);
    // Splits the colour word into 16-bit offsets, lowest byte first: 0x00A1B2C3 gives 0xC3, 0xB2,
    // 0xA1 and a fourth of 0.
    memory::Store16(offsets, uint16_t(colour & 0xFF));
    memory::Store16(offsets + 2, uint16_t((colour >> 8) & 0xFF));
    memory::Store16(offsets + 4, uint16_t((colour >> 16) & 0xFF));
    memory::Store16(offsets + 6, 0);
    core::kSetDrawColourOffsets(c, offsets);
  }
  const uint64_t mask = PartMaskOf(c, part);
  const uint32_t second = CallObjectSlot<uint32_t(uint32_t)>(c, part, 3);
  const uint32_t model = PartModel(c, part);
  core::kDrawModel(c, model, second, o.body.position.x, o.body.position.y, o.body.position.z, 1, BodyFrameOf(self), 0,
                    uint32_t(mask), uint32_t(mask >> 32));
  core::kLoadDrawSettings(c);
  // Lowers the part's colour by 2 in each channel after the model is drawn, so this draw still
  // shows the old value and the next one the lower.
  kAddToObjectColor(c, part, -2, -2, -2, -2);
  if (faded) core::kResetModelDrawState(c);
}
GUEST_VIRTUAL(kPresetRigidBodyVtable, kPackSlotDraw, RigidBodyObject::Draw, Thiscall);
GUEST_ROUTINE(kRigidBodyDrawAt, RigidBodyObject::Draw, Thiscall);

}  // namespace components
