// The floating body: construction from its float models, forces and torques at points, the
// buoyancy of the float points, integration with tilt limits, pushes, hits that knock float
// points off, the burst when destroyed, and the draw of the body and its floats.

#include "title/world/floating_body.h"

#include <cmath>
#include <string>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/libs/entries.h"
#include "title/math/matrix.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/world/world_object_update.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x22BFB, Cdecl, uint8_t(uint32_t handle, uint32_t object)> kFloatHandleDiffers;
constexpr Entry<0xDAAAB, Thiscall, int32_t(uint32_t self)> kFloatFadeWhileAttached;

// Definition table and columns of the float models, their suffixes and pack.
constexpr uint32_t kFloatModelTable = 0x1BE8DC;
// Each column goes with its own suffix: the text in the cell plus the suffix is the item name. The
// first pair names the float model, the second the picture it is drawn with.
constexpr uint32_t kFloatModelColumn = 0x1C34B4, kFloatModelSuffix = 0x1C34AC;
constexpr uint32_t kSecondFloatModelColumn = 0x1C3490, kSecondFloatModelSuffix = 0x1C3488;
constexpr uint32_t kFloatPack = 0x1C34A0;
constexpr uint32_t kFloatDebrisItemA = 0x1C3554, kFloatDebrisItemB = 0x1C3548;
constexpr uint32_t kFloatNameCapacity = 64;
// Float pieces and debris pieces share this size and these flags. The offsets below are written
// straight into a piece, so they must lie within the 568 bytes.
constexpr uint32_t kFloatPieceSize = 568, kFloatPieceFlags = 33582;
constexpr uint32_t kFloatPieceVelocityX = 244, kFloatPieceVelocityY = 248, kFloatPieceFactor = 388;
constexpr uint32_t kObjectSeedState = 0x2AFA30;
constexpr uint32_t kMainRandomState = 0x2AFA28;
constexpr int32_t kFloatActiveRadius = 600;

constexpr guest::ImageConstant<float, 0x1C34E0> kFloatWeight;
constexpr guest::ImageConstant<float, 0x1C34D0> kFloatParameter336;
constexpr guest::ImageConstant<float, 0x1C34DC> kFloatParameter388;
constexpr guest::ImageConstant<float, 0x1C34D8> kFloatParameter392;
constexpr guest::ImageConstant<float, 0x1C34D4> kFloatParameter396;
constexpr guest::ImageConstant<float, 0x1C34CC> kFloatResponseX;
constexpr guest::ImageConstant<float, 0x1C34C8> kFloatResponseY;
constexpr guest::ImageConstant<float, 0x1C34C4> kFloatResponseZ;
// Used for the model's half height, the half angle in Rotate, the buoyancy damping and the random
// spread of released floats, so a change reaches all of these.
constexpr guest::ImageConstant<float, 0x1B4990> kFloatHalf;
constexpr guest::ImageConstant<float, 0x1B3D70> kFloatOne;
constexpr guest::ImageConstant<float, 0x1C33C8> kFloatPointScale;
constexpr guest::ImageConstant<float, 0x1C33CC> kFloatDepthScale;
constexpr guest::ImageConstant<float, 0x1B4978> kFloatDepthFactor;
constexpr guest::ImageConstant<float, 0x1B4794> kFloatLift;
constexpr guest::ImageConstant<float, 0x1B4948> kFloatDamping;
// TakeHit also scales the spray's push with it, so the value has three roles.
constexpr guest::ImageConstant<float, 0x1B49F0> kFloatGravity;  // also the low tilt limit
// Doubles as the size of the burst sprays in TakeHit.
constexpr guest::ImageConstant<float, 0x1B49F4> kFloatHighTilt;
constexpr guest::ImageConstant<float, 0x1C3560> kFloatSpinDamping;
constexpr guest::ImageConstant<float, 0x1B4A4C> kFloatTiltScale;
constexpr guest::ImageConstant<float, 0x1B4A74> kFloatTiltOffset;
constexpr guest::ImageConstant<float, 0x1B8C28> kFloatLowTiltRate;
constexpr guest::ImageConstant<float, 0x1C34E4> kFloatHighTiltRate;
constexpr guest::ImageConstant<float, 0x1B49DC> kFloatContactHeight;
constexpr guest::ImageConstant<float, 0x1B4A6C> kFloatStrongestPush;
constexpr guest::ImageConstant<float, 0x1B3D48> kFloatPushLift;
constexpr guest::ImageConstant<float, 0x1B4954> kFloatRandomScale;
constexpr guest::ImageConstant<float, 0x1C042C> kFloatBurstSpeed;
constexpr guest::ImageConstant<float, 0x1B4A70> kFloatKnockSpeed;
constexpr guest::ImageConstant<float, 0x1B4FEC> kFloatSprayOffset;
constexpr guest::ImageConstant<float, 0x1B7F50> kFloatSecondSprayBack;
constexpr guest::ImageConstant<float, 0x1B80A8> kFloatRingRadius;
// A full turn is 65536 units. This is four units short of half a turn, and kFloatBodyQuarterTurn
// is one unit short of a quarter.
constexpr int32_t kFloatTurnedPointAngle = 32764;
constexpr int32_t kFloatBodyQuarterTurn = 0x3FFF;

FloatingBody& FloatBody(uint32_t self) { return FloatingBodyAt(self); }
uint32_t FloatField(uint32_t self, size_t offset) { return self + uint32_t(offset); }
uint32_t FloatOrientationOf(uint32_t self) { return FloatField(self, offsetof(FloatingBody, orientation)); }
// The points are packed vectors of three floats, 12 bytes apart: point 3 starts 36 bytes after
// point 0.
uint32_t FloatPointOf(uint32_t self, uint32_t i) {
  return FloatField(self, offsetof(FloatingBody, floatPoint)) + 12 * i;
}

// Intermediate results pass through here one operation at a time. Regrouping or merging steps
// changes where rounding happens and so can change the motion.
double FloatRound(const X86Context& c, double v) { return fpu::Round(c, v); }

// One step of a shared generator, its new state.
uint32_t FloatStepGenerator(uint32_t address) {
  // The unsigned arithmetic wraps modulo 2^32 by design: state 0 steps to 1013904223. Callers take
  // bits from 16 upward, as the low bits of such a generator repeat quickly.
  const uint32_t s = memory::Load32(address) * 1664525u + 1013904223u;
  memory::Store32(address, s);
  return s;
}

// A parent handle that differs from object 0 counts as attached. Update, Draw and DrawFloats each
// choose between two quite different paths on this answer.
bool FloatAttached(X86Context& c, uint32_t self) {
  const uint32_t handle = WorldMember(c, WorldMember(c, self, kSlotAttachment), kAttachmentParentHandle);
  return kFloatHandleDiffers(c, handle, 0) != 0;
}

double FloatComponentValue(X86Context& c, uint32_t self) {
  return WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotComponents), 13);
}

// The float model named by a definition cell: its text in lower case with the suffix, looked
// up in the float pack. A name longer than the buffer is refused and gives no model. A model or
// texture (the item a model is drawn with) the pack does not hold is named.
uint32_t FloatModelOf(X86Context& c, uint32_t name, uint32_t column, uint32_t suffix, bool texture) {
  // The cell is checked before it is read, so a definition without one simply gives 0, which the
  // callers take as no model.
  if (!WorldHasCell(c, kFloatModelTable, name, column)) return 0;
  const uint32_t text = mainloop::kFindByKeys(c, kFloatModelTable, name, column);
  std::string item = text ? memory::ReadGuestCString(text, kFloatNameCapacity) : std::string();
  // The cast to uint8_t keeps characters above 0x7F from reaching tolower as negative numbers.
  for (char& ch : item) ch = char(crt::kTolower(c, uint8_t(ch)));
  item += memory::ReadGuestCString(suffix, kFloatNameCapacity);
  // The comparison includes equality because the buffer must also hold the terminator: 63
  // characters fit, 64 do not.
  if (item.size() >= kFloatNameCapacity) {
    log::Print(log::kInfo, "game: float model name too long, %s left out", item.c_str());
    return 0;
  }
  guest::StackFrame frame(c);
  // The name buffer belongs to the frame and is gone once the function returns, so the lookup has
  // to happen while the frame is alive.
  const uint32_t buffer = frame.Alloc(kFloatNameCapacity);
  memory::WriteGuestCString(buffer, item, kFloatNameCapacity);
  return core::FindExpectedPackItem(c, "objects", texture ? "picture" : "model", kFloatPack, buffer);
}

// t = acos(cosine) x scale - offset.
double FloatTiltOf(const X86Context& c, double cosine) {
  // A cosine of 1 gives minus the offset. A cosine even slightly outside -1 to 1 makes acos return
  // NaN, and then the limit comparisons are false and no limit acts.
  return FloatRound(c, FloatRound(c, std::acos(cosine) * kFloatTiltScale()) - kFloatTiltOffset());
}

// The two tilt measures: the body's x axis against the vertical, and the vertical brought into
// the body's frame against its y axis.
void FloatTiltMeasures(X86Context& c, uint32_t self, double& first, double& second) {
  first = FloatTiltOf(c, FloatBody(self).orientation[0][2]);
  guest::StackFrame frame(c);
  auto up = frame.New<Vec3f>();
  *up = {0.0f, 0.0f, 1.0f};
  auto local = frame.New<Vec3f>();
  // For a pure rotation the transposed matrix is the inverse, so this brings the world's vertical
  // into the body's frame.
  math::kTransformVectorTransposed(c, local.address, FloatOrientationOf(self), up.address);
  second = FloatTiltOf(c, local->y);
}

// A spin toward further tilt past a limit turns back.
float FloatBounce(double t, float velocity) {
  // A spin that already leads back inside is left alone. Reversing it too would flip the spin at
  // each update and hold the body at the limit. The limits themselves count as reached.
  if (t <= kFloatGravity() && velocity < 0.0f) return -velocity;
  if (t >= kFloatHighTilt() && velocity > 0.0f) return -velocity;
  return velocity;
}

// An exact 0 means within the limits, and LimitTilt tests for it.
float FloatTiltRate(double t) {
  if (t <= kFloatGravity()) return kFloatLowTiltRate();
  if (t >= kFloatHighTilt()) return kFloatHighTiltRate();
  return 0.0f;
}

// Turns stored selfHits into real hits sent through the object's own hit slot, each with a
// strength of the current stagePoints. The loop stops early when the last stage is reached, so
// some selfHits may remain. Stage and points are read again on each pass, because a hit can change
// them.
void FloatPreDamageHits(X86Context& c, uint32_t self) {
  WorldObject& w = WorldObjectAt(self);
  while (w.selfHits != 0 && w.stage != w.stageCount) {
    guest::StackFrame frame(c);
    const uint32_t record = frame.Alloc(sizeof(math::HitRecord));
    math::kHitRecordConstruct(c, record, self);
    memory::StoreF32(record + offsetof(math::HitRecord, strength), float(w.stagePoints));
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotHit, record);
    --w.selfHits;
    math::kHitRecordDestroy(c, record);
  }
}

}  // namespace

// Builds the pose from the heading, then sets parameters, models and float points. The order
// matters: the float points need halfHeight, which comes from the float model, so the model lookup
// has to come first.
uint32_t FloatingBody::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                 int32_t heading, uint32_t properties) {
  kWorldObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kFloatingBodyVtable);
  math::kMatrix33Clear(c, FloatOrientationOf(self));
  memory::FillGuest(FloatField(self, offsetof(FloatingBody, cleared)), 0, 48);
  memory::FillGuest(FloatField(self, offsetof(FloatingBody, rotation)), 0, 52);
  // The float points' zeroing constructors, and the accumulators.
  memory::FillGuest(FloatPointOf(self, 0), 0, 48);
  memory::FillGuest(FloatField(self, offsetof(FloatingBody, force)), 0, 24);
  {
    // The heading goes through a matrix into the quaternion, and orientation is then built from
    // the quaternion. rotation is the master copy and orientation is derived from it, as in
    // Rotate, so both must change together.
    guest::StackFrame frame(c);
    const uint32_t m = frame.Alloc(48);
    math::kMatrix43SetRotationZ(c, m, 0.0f, 0.0f, 0.0f, heading);
    math::kMatrixToQuaternion(c, FloatField(self, offsetof(FloatingBody, rotation)), m);
    math::kQuaternionToMatrix33(c, FloatOrientationOf(self), FloatField(self, offsetof(FloatingBody, rotation)));
  }
  if (WorldObjectAt(self).selfHits == 0) core::kEnterListState40(c, self);
  FloatingBody& b = FloatBody(self);
  b.weight = kFloatWeight();
  b.parameters388[0] = kFloatParameter388();
  b.parameters388[1] = kFloatParameter392();
  b.parameters388[2] = kFloatParameter396();
  b.parameter336 = kFloatParameter336();
  b.response[0] = kFloatResponseX();
  b.response[1] = kFloatResponseY();
  b.response[2] = kFloatResponseZ();
  // present and floatsLeft describe the same thing: floatsLeft is the number of entries that are
  // 1. ReleaseFloat changes both together.
  for (uint8_t& p : b.present) p = 1;
  // ApplyBuoyancy takes the difference from the previous value, so the first update must find 0
  // here.
  for (float& e : b.buoyancy) e = 0.0f;
  b.floatsLeft = kFloatPoints;
  b.force = b.torque = {0.0f, 0.0f, 0.0f};
  // 0 is a valid state meaning no model. Both stay 0 when the definition has no cell for them or
  // the lookup gives nothing.
  b.floatModel = b.secondFloatModel = 0;
  b.halfHeight = 0.0f;

  const uint32_t model = FloatModelOf(c, name, kFloatModelColumn, kFloatModelSuffix, false);
  if (model != 0) {
    FloatBody(self).floatModel = model;
    guest::StackFrame frame(c);
    const uint32_t bounds = frame.Alloc(24);
    core::kComputeModelBounds(c, model, 0xFFFFFFFF, 0xFFFFFFFF, bounds, bounds + 4, bounds + 8, bounds + 12, bounds + 16,
                             bounds + 20);
    // Words 2 and 5 of the bounds are read as signed integers and their distance is the model's
    // extent. For -20 and 40 that is 60, which is then multiplied by kFloatHalf.
    const double extent = double(int32_t(memory::Load32(bounds + 20))) - double(int32_t(memory::Load32(bounds + 8)));
    FloatBody(self).halfHeight = float(FloatRound(c, FloatRound(c, extent) * kFloatHalf()));
  }
  const uint32_t second = FloatModelOf(c, name, kSecondFloatModelColumn, kSecondFloatModelSuffix, true);
  if (second != 0) FloatBody(self).secondFloatModel = second;

  {
    const uint32_t bodyModel = WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartModel);
    guest::StackFrame frame(c);
    const uint32_t turn = frame.Alloc(36);
    auto node = frame.New<Vec3f>();
    auto p = frame.New<Vec3f>();
    math::kMatrix33SetRotationZ(c, turn, kFloatBodyQuarterTurn);
    // Each point starts as node i of the body model, is turned by about a quarter, lowered by
    // halfHeight and scaled by kFloatPointScale. Without a float model halfHeight is 0 and the
    // height of the node stands.
    for (uint32_t i = 0; i < kFloatPoints; ++i) {
      core::kModelNodePoint(c, bodyModel, 0, int32_t(i), node.address, 0);
      math::kTransformVector(c, p.address, turn, node.address);
      Vec3f v = *p;
      v.z = float(FloatRound(c, double(v.z) - FloatBody(self).halfHeight));
      const float s = kFloatPointScale();
      FloatBody(self).floatPoint[i] = {float(FloatRound(c, double(v.x) * s)), float(FloatRound(c, double(v.y) * s)),
                                       float(FloatRound(c, double(v.z) * s))};
    }
  }
  // The mask is 64 bits wide. Bit 0x2000 is added to the low half, and the high half is passed
  // back as it was.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x2000, uint32_t(mask >> 32));
  core::kSetIndexedShort68(c, self, 4);
  WorldObjectAt(self).strikeFlag = 0;
  return self;
}
GUEST_ROUTINE(0xDC2A8, FloatingBody::Construct, Thiscall);

// The body's own fields need no release here, so after restoring the table this goes straight to
// the base destructor. Bit 0 of flags asks for the memory to be freed too.
uint32_t FloatingBody::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kFloatingBodyVtable);
  kWorldObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xDC771, FloatingBody::DeletingDestructor, Thiscall);

// The point is in the body's frame and the force in the world's. The force is summed as given,
// while for the torque it is first turned into the body's frame, so torque is kept there. The
// point is multiplied by kFloatPointScale first, even when it already holds a scaled float point.
void FloatingBody::AddForceAtPoint(X86Context& c, uint32_t self, uint32_t point, uint32_t force) {
  const Vec3f f = memory::Ref<Vec3f>(force);
  FloatingBody& b = FloatBody(self);
  b.force = {float(FloatRound(c, double(b.force.x) + f.x)), float(FloatRound(c, double(b.force.y) + f.y)),
             float(FloatRound(c, double(b.force.z) + f.z))};
  const Vec3f p = memory::Ref<Vec3f>(point);
  const float s = kFloatPointScale();
  const Vec3f v{float(FloatRound(c, double(p.x) * s)), float(FloatRound(c, double(p.y) * s)),
                float(FloatRound(c, double(p.z) * s))};
  guest::StackFrame frame(c);
  auto local = frame.New<Vec3f>();
  math::kTransformVectorTransposed(c, local.address, FloatOrientationOf(self), force);
  const Vec3f l = *local;
  // One component of the cross product of arm and force. An arm of (1, 0, 0) with a local force of
  // (0, 0, 2) gives a torque of (0, -2, 0).
  auto cross = [&](float a1, float b1, float a2, float b2) {
    return FloatRound(c, FloatRound(c, double(a1) * b1) - FloatRound(c, double(a2) * b2));
  };
  FloatingBody& t = FloatBody(self);
  t.torque.x = float(FloatRound(c, double(t.torque.x) + cross(v.y, l.z, v.z, l.y)));
  t.torque.y = float(FloatRound(c, double(t.torque.y) + cross(v.z, l.x, v.x, l.z)));
  t.torque.z = float(FloatRound(c, double(t.torque.z) + cross(v.x, l.y, v.y, l.x)));
}
GUEST_ROUTINE(0xDBEE6, FloatingBody::AddForceAtPoint, Thiscall);

// Adds a small rotation given as angles about three axes. The change to the quaternion is half the
// angles times the current quaternion, which is a first-order step and holds for small angles.
// From the identity (0, 0, 0, 1), an x of 0.2 with a half of 0.5 gives (0.1, 0, 0, 1).
void FloatingBody::Rotate(X86Context& c, uint32_t self, float x, float y, float z) {
  const uint32_t q = FloatField(self, offsetof(FloatingBody, rotation));
  guest::StackFrame frame(c);
  auto d = frame.New<math::Quaternion>();
  auto product = frame.New<math::Quaternion>();
  const double half = kFloatHalf();
  *d = {float(FloatRound(c, half * x)), float(FloatRound(c, half * y)), float(FloatRound(c, half * z)), 0.0f};
  math::kQuaternionMultiply(c, product.address, d.address, q);
  const math::Quaternion p = *product;
  math::Quaternion& r = memory::Ref<math::Quaternion>(q);
  r.x = float(FloatRound(c, double(r.x) + p.x));
  r.y = float(FloatRound(c, double(r.y) + p.y));
  r.z = float(FloatRound(c, double(r.z) + p.z));
  r.w = float(FloatRound(c, double(r.w) + p.w));
  // The sum is slightly longer than 1, about 1.005 in that case. Without normalising, the length
  // would grow from update to update and orientation would no longer be a pure rotation.
  math::kQuaternionNormalize(c, q);
  math::kQuaternionToMatrix33(c, FloatOrientationOf(self), q);
}
GUEST_ROUTINE(0xDC01B, FloatingBody::Rotate, Thiscall);

// Works from the tilt alone: a point is deep when turning the body has brought it below its height
// in the body's frame. A level body therefore gets no lift from here, and the world position plays
// no part.
void FloatingBody::ApplyBuoyancy(X86Context& c, uint32_t self) {
  // The lift acts along the body's own third axis, taken from the last row of orientation, and not
  // along the world's vertical.
  const Vec3f up{FloatBody(self).orientation[2][0], FloatBody(self).orientation[2][1],
                 FloatBody(self).orientation[2][2]};
  for (uint32_t i = 0; i < kFloatPoints; ++i) {
    if (!FloatBody(self).present[i]) continue;
    guest::StackFrame frame(c);
    auto r = frame.New<Vec3f>();
    math::kTransformVector(c, r.address, FloatOrientationOf(self), FloatPointOf(self, i));
    // A point with body height 0 that has turned to -0.1 has a depth of 0.1. A point that has
    // risen gives a negative depth, which the clamp below makes 0.
    const double depth = FloatRound(c, double(FloatBody(self).floatPoint[i].z) - r->z);
    double s = FloatRound(c, FloatRound(c, depth * kFloatDepthScale()) * kFloatDepthFactor());
    if (s < 0.0) s = 0.0;
    if (s > kFloatOne()) s = kFloatOne();
    const double k1 = FloatComponentValue(c, self);
    const double k2 = FloatComponentValue(c, self);
    // The component value enters twice, so it acts as a square: s 0.8 with a value of 0.5 gives
    // 0.2.
    const double e = FloatRound(c, FloatRound(c, s * k1) * k2);
    if (e > 0.0) {
      // Damping follows the change since the last update. While a point is sinking e grows and the
      // lift is reduced, and while it is rising again e shrinks and the lift is increased, both in
      // proportion to the change.
      const double damping =
          FloatRound(c, FloatRound(c, FloatRound(c, e - FloatBody(self).buoyancy[i]) * kFloatDamping()) * kFloatHalf());
      const double lift = FloatRound(c, FloatRound(c, e * kFloatLift()) - damping);
      auto f = frame.New<Vec3f>();
      *f = {float(FloatRound(c, double(up.x) * lift)), float(FloatRound(c, double(up.y) * lift)),
            float(FloatRound(c, double(up.z) * lift))};
      AddForceAtPoint(c, self, FloatPointOf(self, i), f.address);
    }
    // Stored even when e is 0 and no force was added, so the next difference starts from the right
    // value.
    FloatBody(self).buoyancy[i] = float(e);
  }
}
GUEST_ROUTINE(0xDC0E9, FloatingBody::ApplyBuoyancy, Thiscall);

// Turns the collected torque into spin and the spin into a new orientation. The limits act twice:
// before the turn by reversing the spin, and after it by LimitTilt turning the body back.
void FloatingBody::Integrate(X86Context& c, uint32_t self) {
  FloatingBody& b = FloatBody(self);
  // The loop walks x, y and z as three consecutive floats, so both vectors must keep that layout.
  float* w = &b.angularVelocity.x;
  const float* t = &b.torque.x;
  for (int k = 0; k < 3; ++k)
    w[k] = float(
        FloatRound(c, FloatRound(c, double(w[k]) + FloatRound(c, double(b.response[k]) * t[k])) * kFloatSpinDamping()));
  // Torque about the third axis is discarded, so the body tilts but does not turn about that axis
  // by itself.
  b.angularVelocity.z = 0.0f;
  double first, second;
  FloatTiltMeasures(c, self, first, second);
  // The pairing is crosswise: the first measure, of the x axis, changes with spin about y, and the
  // second with spin about x. Swapping them would reverse the wrong spin.
  FloatBody(self).angularVelocity.y = FloatBounce(first, FloatBody(self).angularVelocity.y);
  FloatBody(self).angularVelocity.x = FloatBounce(second, FloatBody(self).angularVelocity.x);
  const Vec3f v = FloatBody(self).angularVelocity;
  Rotate(c, self, v.x, v.y, v.z);
  LimitTilt(c, self);
}
GUEST_ROUTINE(0xDD633, FloatingBody::Integrate, Thiscall);

// Each measure past a limit turns the body back about its own axis at that limit's rate.
void FloatingBody::LimitTilt(X86Context& c, uint32_t self) {
  // Measured anew, because Integrate has just turned the body and its earlier measures no longer
  // hold.
  double first, second;
  FloatTiltMeasures(c, self, first, second);
  const float aboutY = FloatTiltRate(first);
  const float aboutX = FloatTiltRate(second);
  // Within both limits nothing is turned, which also saves renormalising the quaternion for no
  // change.
  if (aboutX == 0.0f && aboutY == 0.0f) return;
  Rotate(c, self, aboutX, aboutY, 0.0f);
}
GUEST_ROUTINE(0xDC94F, FloatingBody::LimitTilt, Thiscall);

// A destroyed body is retired and does nothing else. An attached one follows its parent, and a
// free one collects gravity and buoyancy and integrates them. Stored hits come after the motion.
void FloatingBody::Update(X86Context& c, uint32_t self) {
  if (WorldObjectAt(self).destroyed) {
    core::kGameObjectRetire(c, self);
    return;
  }
  FloatBody(self).active = core::kUpdateActivationByDistance(c, self, kFloatActiveRadius) ? 1 : 0;
  {
    guest::StackFrame frame(c);
    auto step = frame.New<MotionStep>();
    step->object = self;
    step->scale = kFloatOne();
    if (FloatAttached(c, self)) {
      kUpdateAttachCounter(c, self);
      mainloop::kUpdateObjectFrame(c, self, step.address);
    } else {
      WorldSlot<uint8_t(uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotComponents), 7, step.address);
      // Gravity acts at the body's origin, which relies on frame.New giving a zeroed vector. With
      // a zero arm it adds force but no torque.
      auto origin = frame.New<Vec3f>();
      auto gravity = frame.New<Vec3f>();
      *gravity = {0.0f, 0.0f, float(FloatRound(c, double(FloatBody(self).weight) * kFloatGravity()))};
      AddForceAtPoint(c, self, origin.address, gravity.address);
      ApplyBuoyancy(c, self);
      Integrate(c, self);
    }
  }
  FloatPreDamageHits(c, self);
  // Cleared at the end and not at the start, so a torque added between two updates, such as by
  // PushFrom, still counts in the next Integrate and counts once.
  FloatBody(self).force = FloatBody(self).torque = {0.0f, 0.0f, 0.0f};
}
GUEST_ROUTINE(0xDDB80, FloatingBody::Update, Thiscall);

// Pushes the body away from the other object, at the point of the other's radius that faces the
// body. With here at x 10, there at x 0 and a radius of 3, the contact is at 3 - 10 = -7 relative
// to the body.
void FloatingBody::PushFrom(X86Context& c, uint32_t self, uint32_t other, float strength) {
  const Vec3f here = WorldPosition(c, self);
  const Vec3f there = WorldPosition(c, other);
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  *d = {float(FloatRound(c, double(here.x) - there.x)), float(FloatRound(c, double(here.y) - there.y)),
        float(FloatRound(c, double(here.z) - there.z))};
  math::kVec3Normalize(c, d.address);
  const Vec3f n = *d;
  const double r = WorldSlot<double(uint32_t)>(c, other, kSlotRadius);
  const double h = WorldSlot<double(uint32_t)>(c, other, kSlotHeight);
  auto contact = frame.New<Vec3f>();
  *contact = {float(FloatRound(c, FloatRound(c, double(there.x) + FloatRound(c, double(n.x) * r)) - here.x)),
              float(FloatRound(c, FloatRound(c, double(there.y) + FloatRound(c, double(n.y) * r)) - here.y)),
              float(FloatRound(c, h * kFloatContactHeight()))};
  auto local = frame.New<Vec3f>();
  // AddForceAtPoint expects its point in the body's frame, so the contact is turned there, while
  // the force below stays in world axes.
  math::kTransformVectorTransposed(c, local.address, FloatOrientationOf(self), contact.address);
  // The strength is capped here, so a very strong hit tilts the body no more than
  // kFloatStrongestPush does.
  const double f = strength < kFloatStrongestPush() ? double(strength) : double(kFloatStrongestPush());
  auto force = frame.New<Vec3f>();
  *force = {float(FloatRound(c, double(n.x) * f)), float(FloatRound(c, double(n.y) * f)),
            float(FloatRound(c, f * kFloatPushLift()))};
  AddForceAtPoint(c, self, local.address, force.address);
}
GUEST_ROUTINE(0xDC793, FloatingBody::PushFrom, Thiscall);

// The float's world matrix is its node's matrix in the body, carried by the body's orientation
// and position turned a quarter about its third axis. A piece that cannot be had is left out;
// the point is released all the same.
void FloatingBody::ReleaseFloat(X86Context& c, uint32_t self, int32_t index, uint8_t flag) {
  // A point already released is ignored, so floatsLeft cannot drop twice for one float. TakeHit
  // depends on this when it passes an index without checking it.
  if (index < 0 || index >= int32_t(kFloatPoints) || !FloatBody(self).present[index]) return;
  guest::StackFrame frame(c);
  const uint32_t node = frame.Alloc(48), body = frame.Alloc(48), world = frame.Alloc(48);
  auto origin = frame.New<Vec3f>();
  auto point = frame.New<Vec3f>();
  const uint32_t model = WorldSlot<uint32_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartModel);
  core::kModelNodeMatrixLocal(c, model, 0, index, node, kFloatOne());
  const Vec3f p = WorldPosition(c, self);
  math::kSetAxesAndTranslation(c, body, FloatOrientationOf(self), p.x, p.y, p.z);
  math::kRotateAboutAxis(c, body, 2, 0x4000);
  // The node's matrix is the left operand, so it is applied first and the body's pose after it.
  math::kMatrix43Multiply(c, world, node, body);
  // Carrying the origin through the matrix gives the float's place in the world. This too needs
  // the vector from frame.New to be zero.
  math::kTransformPoint(c, point.address, world, origin.address);
  const uint32_t piece = core::kOperatorNew(c, kFloatPieceSize);
  if (piece != 0) {
    const Vec3f at = *point;
    components::kRigidBodyObjectReinitialise(c, piece, at.x, at.y, at.z, world, FloatBody(self).floatModel,
                            FloatBody(self).secondFloatModel, 1, 0, kFloatPieceFlags, 1.0f);
    memory::StoreF32(piece + kFloatPieceFactor, float(FloatComponentValue(c, self)));
    const double speed = flag ? kFloatBurstSpeed() : kFloatKnockSpeed();
    const math::Matrix43& m = memory::Ref<math::Matrix43>(world);
    // Sets the two horizontal velocities. Each is a random spread minus the third row of the
    // float's matrix, times the speed. If the random scale maps r >> 16 onto 0 to 1 and kFloatHalf
    // is 0.5, the spread runs from -0.25 to 0.25.
    for (uint32_t k = 0; k < 2; ++k) {
      // This generator is shared with the rolls in TakeHit, so the number of steps taken here
      // affects later rolls.
      const uint32_t r = FloatStepGenerator(kObjectSeedState);
      const double spread = FloatRound(
          c, FloatRound(c, FloatRound(c, double(r >> 16) * kFloatRandomScale()) - kFloatHalf()) * kFloatHalf());
      const double v = FloatRound(c, FloatRound(c, spread - m.m[2][k]) * speed);
      memory::StoreF32(piece + (k == 0 ? kFloatPieceVelocityX : kFloatPieceVelocityY), float(v));
    }
    components::kUpdateTransform(c, piece, 577);
  }
  // Done outside the allocation check, so the body loses the float even when no piece could be
  // made.
  FloatBody(self).present[index] = 0;
  FloatBody(self).floatsLeft = uint8_t(FloatBody(self).floatsLeft - 1);
}
GUEST_ROUTINE(0xDCE8E, FloatingBody::ReleaseFloat, Thiscall);

// The base step handles the damage first and the stages are read afterwards. While stages remain,
// the hit pushes the body and may knock off a float. Once the last stage is reached, the body
// bursts into sprays, a ring, its remaining floats and debris.
void FloatingBody::TakeHit(X86Context& c, uint32_t self, uint32_t record) {
  kLivingObjectStep(c, self, record);
  const uint32_t hitterHandle = record + offsetof(math::HitRecord, source);
  WorldObject& w = WorldObjectAt(self);
  if (memory::Load32(hitterHandle) != 0 && w.stage < w.stageCount) {
    // Flag 0x10 in the record suppresses the push, but the roll for a lost float below still takes
    // place.
    if (!(memory::Load8(record + 16) & 0x10))
      PushFrom(c, self, core::kObjectHandleGet(c, hitterHandle),
               memory::LoadF32(record + offsetof(math::HitRecord, strength)));
    // Bits 16 and 17 must both be 0, a chance of one in four, and a second step then picks an
    // index from 0 to 3. If that float is already gone, nothing happens. Hits take floats just
    // while more than two are left, so the last two stay until the burst. With two or fewer left
    // the generator is not stepped.
    if (FloatBody(self).floatsLeft > 2 && (FloatStepGenerator(kObjectSeedState) & 0x30000) == 0)
      ReleaseFloat(c, self, int32_t((FloatStepGenerator(kObjectSeedState) >> 16) & 3), 0);
  }
  if (WorldObjectAt(self).stage < WorldObjectAt(self).stageCount) return;

  guest::StackFrame frame(c);
  Vec3f p = WorldPosition(c, self);
  const double height = WorldSlot<double(uint32_t)>(c, self, kSlotHeight);
  // Raises the spray's origin above the body's position by a share of its height.
  p.z = float(FloatRound(c, double(p.z) + FloatRound(c, double(kFloatContactHeight()) * height)));
  auto side = frame.New<Vec3f>();
  components::kSideDirectionFromAngle16(c, self, side.address);
  const Vec3f s = *side;
  auto scaled = [&](float k) {
    return Vec3f{float(FloatRound(c, double(s.x) * k)), float(FloatRound(c, double(s.y) * k)),
                 float(FloatRound(c, double(s.z) * k))};
  };
  // The first spray is moved along the side direction. The second is measured back from the first
  // and not from the centre: an offset of 1 followed by 3 back ends at -2.
  const Vec3f off = scaled(kFloatSprayOffset());
  p = {float(FloatRound(c, double(p.x) + off.x)), float(FloatRound(c, double(p.y) + off.y)),
       float(FloatRound(c, double(p.z) + off.z))};
  auto push = frame.New<Vec3f>();
  *push = scaled(kFloatGravity());
  const float size = float(FloatRound(c, double(kFloatHighTilt())));
  effects::kSpawnEffectSpray(c, p.x, p.y, p.z, size, push.address, 0, 35);
  const Vec3f back = scaled(kFloatSecondSprayBack());
  p = {float(FloatRound(c, double(p.x) - back.x)), float(FloatRound(c, double(p.y) - back.y)),
       float(FloatRound(c, double(p.z) - back.z))};
  effects::kSpawnEffectSpray(c, p.x, p.y, p.z, size, push.address, 0, 35);

  const Vec3f at = WorldPosition(c, self);
  const float floor = float(WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartFloorHeight));
  // The ring lies on the floor height reported by the render part, not at the body's own z, and
  // gets a random angle cut to 16 bits.
  mainloop::kAddRingAtAngle(c, at.x, at.y, floor, int16_t(core::kNextRandom(c, self)), kFloatRingRadius(), 15, 0, 0);
  // Flag 1 selects the burst speed in place of the knock speed. Floats lost earlier are skipped
  // inside ReleaseFloat.
  for (int32_t i = 0; i < int32_t(kFloatPoints); ++i) ReleaseFloat(c, self, i, 1);
  const uint32_t a = core::FindExpectedModel(c, "objects", kFloatPack, kFloatDebrisItemA);
  const uint32_t b = core::FindExpectedPicture(c, "objects", kFloatPack, kFloatDebrisItemB);
  // One piece per variant of the debris model, ending at the first missing variant. The bound of
  // 64 matches the width of the mask.
  for (int32_t j = 0; j < 64 && core::kModelHasVariant(c, a, j); ++j) {
    const uint32_t piece = core::kOperatorNew(c, kFloatPieceSize);
    // The shift must be done in 64 bits: for j 40 the low half is 0 and the high half 0x100.
    const uint64_t mask = uint64_t(1) << j;
    if (piece != 0)
      components::kConstructFromItems(c, piece, at.x, at.y, at.z, a, b, uint32_t(mask), uint32_t(mask >> 32), kFloatPieceFlags,
                             0, 1.0f);
    // The roll gives 0 to 99, so 75 values out of 100 turn the trail on. The generator is stepped
    // before the piece is tested, so a failed allocation does not shift the later rolls.
    if ((FloatStepGenerator(kMainRandomState) >> 16) % 100 <= 74 && piece != 0)
      components::kSetTrailMode(c, piece, 1);
  }
}
GUEST_ROUTINE(0xDD1FA, FloatingBody::TakeHit, Thiscall);

// An attached body takes its matrix from the attachment. A free one uses its own orientation and
// position and is then turned by its heading. The render part is updated before the floats are
// drawn.
void FloatingBody::Draw(X86Context& c, uint32_t self) {
  kFloatFadeWhileAttached(c, self);
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  if (FloatAttached(c, self)) {
    components::kGetAttachedWorldMatrix(c, self, m);
  } else {
    const Vec3f p = WorldPosition(c, self);
    math::kSetAxesAndTranslation(c, m, FloatOrientationOf(self), p.x, p.y, p.z);
    math::kRotateAboutAxis(c, m, 2, WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading));
  }
  effects::kUpdateRenderPart(c, self, m, 4, 4);
  DrawFloats(c, self);
}
GUEST_ROUTINE(0xDD58E, FloatingBody::Draw, Thiscall);

// A body without a float model draws no floats.
void FloatingBody::DrawFloats(X86Context& c, uint32_t self) {
  if (FloatBody(self).floatModel == 0) return;
  const bool attached = FloatAttached(c, self);
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  const uint32_t model = WorldSlot<uint32_t(uint32_t)>(c, part, kPartModel);
  for (uint32_t i = 0; i < kFloatPoints; ++i) {
    if (!FloatBody(self).present[i]) continue;
    guest::StackFrame frame(c);
    const uint32_t m = frame.Alloc(48);
    // The two paths place a float differently: attached, by its node in the body model under the
    // parent's matrix, and free, by its stored float point turned by the heading.
    if (attached) {
      const uint32_t node = frame.Alloc(48), body = frame.Alloc(48);
      core::kModelNodeMatrixLocal(c, model, 0, int32_t(i), node, kFloatOne());
      components::kGetAttachedWorldMatrix(c, self, body);
      math::kMatrix43Multiply(c, m, node, body);
      const int32_t level = int32_t(WorldSlot<uint32_t(uint32_t)>(c, part, kPartDrawWord));
      // A level of 0 is not passed on, so the draw level in force stays as it is.
      if (level != 0) core::kSetModelDrawLevel(c, level);
    } else {
      const uint32_t turn = frame.Alloc(36);
      auto p = frame.New<Vec3f>();
      const int32_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
      math::kMatrix33SetRotationZ(c, turn, heading);
      math::kTransformVector(c, p.address, turn, FloatPointOf(self, i));
      const double scale = FloatRound(c, double(kFloatDepthScale()) * kFloatPointScale());
      const Vec3f at = WorldPosition(c, self);
      const Vec3f q = *p;
      // The turned point is scaled and added to the position: a point at 2 with a scale of 3 on a
      // body at 10 is drawn at 16.
      math::kMatrix43SetRotationZ(c, m, float(FloatRound(c, FloatRound(c, double(q.x) * scale) + at.x)),
                                 float(FloatRound(c, FloatRound(c, double(q.y) * scale) + at.y)),
                                 float(FloatRound(c, FloatRound(c, double(q.z) * scale) + at.z)), heading);
      // Floats 0 and 1 are turned nearly half a turn about the first axis, so they lie the other
      // way round from floats 2 and 3.
      if (i < 2) math::kRotateAboutAxis(c, m, 0, kFloatTurnedPointAngle);
    }
    const math::Matrix43& w = memory::Ref<math::Matrix43>(m);
    // The position passed to the draw is the translation row of the same matrix, so the two agree
    // on either path. Both mask halves are full, so no variant is masked out.
    core::kDrawModel(c, FloatBody(self).floatModel, FloatBody(self).secondFloatModel, w.m[3][0], w.m[3][1], w.m[3][2], 1,
                    m, 0, 0xFFFFFFFF, 0xFFFFFFFF);
  }
  core::kLoadDrawSettings(c);
  core::kResetModelDrawState(c);
}
GUEST_ROUTINE(0xDCBFB, FloatingBody::DrawFloats, Thiscall);

}  // namespace world
