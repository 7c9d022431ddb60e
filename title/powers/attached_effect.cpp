/*
 * Fans out copies of a model at a node of an owner object, one in the middle and the others
 * alternating to its two sides, and works out where each copy points, where its tip is and which
 * particles it gives off. Attaching stores the owner, the fan's numbers and the looked-up model,
 * then measures the model. The fan angle and offset of an index are combined with the owner's node
 * matrix, and the direction, tip, drawing and particle routines build on that. Attaching has to
 * come first: plain construction leaves count and node at -1 and the model at 0.
 */
#include "title/powers/attached_effect.h"

#include <algorithm>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

// Handed on as an address: the vector constructor iterator runs it on each element of the groups
// array.
constexpr guest::EntryAddress<0x2BEB9, guest::Thiscall, uint32_t(uint32_t self)> kEffectParticleGroupRefEntry;

constexpr guest::ImageConstant<float, 0x1B3D70> kEffectOne;
constexpr guest::ImageConstant<float, 0x1B3D48> kEffectCentreOffset;
constexpr guest::ImageConstant<float, 0x1B59C4> kEffectFanStep;
constexpr guest::ImageConstant<float, 0x1B47FC> kEffectForward;
constexpr guest::ImageConstant<float, 0x1B4944> kEffectJitter;
constexpr guest::ImageConstant<float, 0x1B4A68> kEffectRiseA;
constexpr guest::ImageConstant<float, 0x1B4A6C> kEffectRiseB;
constexpr uint32_t kEffectParticleA = 0x44C348, kEffectParticleB = 0x44C3A0;
// Angles are 16 bits wide and wrap, so 0xC000 is the same as minus a quarter turn. The middle copy
// therefore has the angle that FanAngle's general case would give for a turn of 0.
constexpr uint16_t kEffectBackAngle = 0xC000, kEffectQuarterTurn = 0x4000;
// The number of emitting copies is also the length of the groups array that EffectInit constructs,
// so the two must change together.
constexpr int32_t kEffectEmittingCopies = 5, kEffectMatrixOrder = 2, kEffectTipInset = 3;
constexpr uint32_t kEffectPositionSlot = 1;

AttachedEffect& Effect(uint32_t self) { return memory::Ref<AttachedEffect>(self); }
uint32_t EffectOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + uint32_t(offsetof(AttachedEffect, owner)));
}
// Shared by both constructors. A count of -1 keeps the drawing and particle loops from running;
// spread and scale are not set here and get their values in Attach.
void EffectInit(X86Context& c, uint32_t self) {
  Effect(self).count = -1;
  Effect(self).node = -1;
  Effect(self).size = 0;
  Effect(self).word24 = 0;
  crt::kVectorConstructorIterator(c, self + uint32_t(offsetof(AttachedEffect, groups)),
                                   uint32_t(sizeof(ParticleGroupRef)), kEffectEmittingCopies,
                                   kEffectParticleGroupRefEntry);
  math::kObjectHandleInit(c, self + uint32_t(offsetof(AttachedEffect, owner)));
  Effect(self).model = 0;
  Effect(self).animation = 0;
}
// M = rotation of the fan index about x, times the owner's node matrix.
void EffectIndexMatrix(X86Context& c, uint32_t self, int32_t index, uint32_t m, bool offset) {
  guest::StackFrame frame(c);
  const uint32_t w = frame.Alloc(48);
  // The owner's matrix goes into its own buffer because m is built up separately and serves as
  // both input and output of the multiplication.
  core::kGetWorldMatrix(c, w, EffectOwner(c, self), Effect(self).node);
  memory::FillGuest(m, 0, 48);
  math::kMatrix43SetIdentity(c, m);
  math::kRotateAboutAxis(c, m, kEffectMatrixOrder, AttachedEffect::FanAngle(self, index));
  // The shift comes after the rotation and before the owner's matrix, so it is still expressed in
  // the fan's own space. TransformC leaves it out, as it only hands out a direction.
  if (offset) math::kMatrix43TranslateLocal(c, m, 0.0f, AttachedEffect::FanOffset(c, self, index), 0.0f);
  math::kMatrix43Multiply(c, m, m, w);
}
// Sends the local +y direction through m. Its length is kEffectForward, not 1, which callers that
// scale the result have to reckon with.
uint32_t EffectForward(X86Context& c, uint32_t out, uint32_t m) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  *v = {0.0f, kEffectForward(), 0.0f};
  return math::kTransformVector(c, out, m, v.address);
}

}  // namespace

uint32_t AttachedEffect::Construct(X86Context& c, uint32_t self) {
  EffectInit(c, self);
  return self;
}
GUEST_ROUTINE(0x9CAF0, AttachedEffect::Construct, guest::Thiscall);

uint32_t AttachedEffect::ConstructAttached(X86Context& c, uint32_t self, uint32_t owner, uint32_t pack,
                                           uint32_t model, uint32_t animation, int32_t node, int32_t count,
                                           int16_t spread) {
  EffectInit(c, self);
  Attach(c, self, owner, pack, model, animation, node, count, spread);
  return self;
}
GUEST_ROUTINE(0x9D35D, AttachedEffect::ConstructAttached, guest::Thiscall);

void AttachedEffect::Attach(X86Context& c, uint32_t self, uint32_t owner, uint32_t pack, uint32_t model,
                            uint32_t animation, int32_t node, int32_t count, int16_t spread) {
  Effect(self).count = count;
  Effect(self).node = node;
  Effect(self).spread = spread;
  Effect(self).scale = kEffectOne();
  math::kObjectHandleSet(c, self + uint32_t(offsetof(AttachedEffect, owner)), owner);
  Effect(self).model = core::FindExpectedModel(c, "powers", pack, model);
  Effect(self).animation = core::FindExpectedPicture(c, "powers", pack, animation);
  // Has to stay last, because it measures the model stored just above.
  UpdateSize(c, self);
}
GUEST_ROUTINE(0x9CF45, AttachedEffect::Attach, guest::Thiscall);

void AttachedEffect::UpdateSize(X86Context& c, uint32_t self) {
  const uint32_t model = Effect(self).model;
  // Without a model there is nothing to measure, and a size of 0 replaces that of an earlier
  // model.
  if (!model) {
    Effect(self).size = 0;
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t b = frame.Alloc(24);
  // The six results lie in b as the three minima followed by the three maxima, so an axis finds
  // its maximum 12 bytes after its minimum.
  core::kComputeModelBounds(c, model, -1, -1, b, b + 4, b + 8, b + 12, b + 16, b + 20);
  int32_t largest = 0;
  for (uint32_t axis = 0; axis < 3; ++axis) {
    // Subtracting as unsigned and converting afterwards handles negative bounds without signed
    // overflow: from -3 to 5 gives 8.
    const int32_t extent = int32_t(memory::Load32(b + 12 + 4 * axis) - memory::Load32(b + 4 * axis));
    // The first axis is taken as it is, so the starting 0 does not act as a lower limit.
    largest = axis == 0 ? extent : std::max(largest, extent);
  }
  Effect(self).size = largest;
}
GUEST_ROUTINE(0x9CB31, AttachedEffect::UpdateSize, guest::Thiscall);

// Copies alternate left and right at growing distances: 1 and 2 at the first, 3 and 4 at the next.
float AttachedEffect::FanOffset(X86Context& c, uint32_t self, int32_t index) {
  (void)self;
  if (index <= 0) return kEffectCentreOffset();
  // Pairs the indices: 1 and 2 give 0, 3 and 4 give 1. Index 3 thus lies two steps to the positive
  // side and index 4 two steps to the negative.
  const int32_t k = (index - 1) >> 1;
  const float x = float(fpu::Round(c, fpu::Round(c, double(k) + kEffectOne()) * kEffectFanStep()));
  return (index & 1) ? x : -x;
}
GUEST_ROUTINE(0x9BDBE, AttachedEffect::FanOffset, guest::Thiscall);

// A record without copies has no step to divide out: every index then faces back like index 0.
uint16_t AttachedEffect::FanAngle(uint32_t self, int32_t index) {
  const int32_t count = Effect(self).count;
  if (index <= 0 || count == 0) return kEffectBackAngle;
  // Whole-number division drops the remainder: a spread of 16384 over 5 copies gives 3276, so
  // indices 1 to 4 turn by 3276, -3276, 6552 and -6552.
  const int32_t step = int32_t(Effect(self).spread) / count;
  int32_t e = step * ((index + 1) >> 1);
  if ((index & 1) == 0) e = -e;
  // The conversion wraps negative angles: 3276 - 16384 = -13108 becomes 52428.
  return uint16_t(e - kEffectQuarterTurn);
}
GUEST_ROUTINE(0x9BE0B, AttachedEffect::FanAngle, guest::Thiscall);

void AttachedEffectTransformA(X86Context& c, uint32_t self, int32_t index, uint32_t outPosition,
                              uint32_t outDirection) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  EffectIndexMatrix(c, self, index, m, true);
  // The fourth row of the matrix, 36 bytes in, is its translation. Either output address may be 0
  // when the caller does not want that result.
  if (outPosition) memory::Ref<Vec3f>(outPosition) = memory::Ref<Vec3f>(m + 36);
  if (outDirection) EffectForward(c, outDirection, m);
}
GUEST_ROUTINE(0x9CD66, AttachedEffectTransformA, guest::Thiscall);

// Draws the copies, one model call for each index below count.
void AttachedEffectTransformB(X86Context& c, uint32_t self) {
  const uint32_t handle = self + uint32_t(offsetof(AttachedEffect, owner));
  // An empty owner handle has no node matrix to hang the copies on, so nothing is drawn.
  if (core::kObjectHandleIs(c, handle, 0)) return;
  guest::StackFrame frame(c);
  const uint32_t w = frame.Alloc(48), a = frame.Alloc(48);
  core::kGetWorldMatrix(c, w, core::kObjectHandleGet(c, handle), Effect(self).node);
  for (int32_t i = 0; i < Effect(self).count; ++i) {
    // The matrix is reused for each copy and must start from identity again, or the previous
    // copy's turn and shift would add up.
    math::kMatrix43SetIdentity(c, a);
    math::kScaleRows(c, a, 1.0f, Effect(self).scale, Effect(self).scale);
    math::kRotateAboutAxis(c, a, kEffectMatrixOrder, AttachedEffect::FanAngle(self, i));
    math::kMatrix43TranslateLocal(c, a, AttachedEffect::FanOffset(c, self, i), 0.0f, 0.0f);
    math::kMatrix43Multiply(c, a, a, w);
    const uint32_t owner = core::kObjectHandleGet(c, handle);
    const Vec3f p = memory::Ref<Vec3f>(
        guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(owner, kEffectPositionSlot), owner));
    core::kDrawModel(c, Effect(self).model, Effect(self).animation, p.x, p.y, p.z, 1, a, 0, -1, -1);
  }
}
GUEST_ROUTINE(0x9CB9E, AttachedEffectTransformB, guest::Thiscall);

uint32_t AttachedEffect::TransformC(X86Context& c, uint32_t self, uint32_t out, int32_t index) {
  // A negative index means the middle copy, as it does in FanAngle.
  if (index < 0) index = 0;
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  EffectIndexMatrix(c, self, index, m, false);
  EffectForward(c, out, m);
  return out;
}
GUEST_ROUTINE(0x9CCBD, AttachedEffect::TransformC, guest::Thiscall);

uint32_t AttachedEffect::TipPoint(X86Context& c, uint32_t self, uint32_t out, int32_t index) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto d = frame.New<Vec3f>();
  AttachedEffectTransformA(c, self, index, p.address, d.address);
  // The tip is placed size - 3 times the direction vector from the copy's position: size 20 gives
  // a factor of 17.
  const double reach = double(Effect(self).size - kEffectTipInset);
  const Vec3f at = *p, dir = *d;
  memory::Ref<Vec3f>(out) = {float(fpu::Round(c, at.x + fpu::Round(c, dir.x * reach))),
                             float(fpu::Round(c, at.y + fpu::Round(c, dir.y * reach))),
                             float(fpu::Round(c, at.z + fpu::Round(c, dir.z * reach)))};
  return out;
}
GUEST_ROUTINE(0x9CE4B, AttachedEffect::TipPoint, guest::Thiscall);

void AttachedEffect::EmitAlong(X86Context& c, uint32_t self) {
  // Copies beyond the fifth have no particle group and give off nothing, though they are still
  // drawn. A count of 0 or -1 emits nothing at all.
  const int32_t copies = std::min(Effect(self).count, kEffectEmittingCopies);
  for (int32_t i = 0; i < copies; ++i) {
    guest::StackFrame frame(c);
    auto p = frame.New<Vec3f>();
    auto up = frame.New<Vec3f>();
    auto o = frame.New<Vec3f>();
    auto v = frame.New<Vec3f>();
    TipPoint(c, self, p.address, i);
    *up = {0.0f, kEffectOne(), 0.0f};
    const uint32_t group = self + uint32_t(offsetof(AttachedEffect, groups)) + uint32_t(sizeof(ParticleGroupRef)) * i;
    // The group is moved to the tip before it is opened, and both emits have to fall between
    // opening and closing it.
    components::kSetTransformFromDirection(c, group, p.address, up.address);
    components::kParticleGroupRefBegin(c, group);
    // One random offset is drawn for each copy and shared by its two particles, which differ in
    // kind and rise.
    kRandomUnitDirection(c, o.address);
    const double jitter = kEffectJitter();
    // Copied first, since the scaled offset is written back to the same place.
    const Vec3f r = *o;
    *o = {float(fpu::Round(c, r.x * jitter)), float(fpu::Round(c, r.y * jitter)), float(fpu::Round(c, r.z * jitter))};
    *v = {0.0f, 0.0f, kEffectRiseA()};
    script::kEmit(c, kEffectParticleA, o.address, v.address, 0.0f);
    *v = {0.0f, 0.0f, kEffectRiseB()};
    script::kEmit(c, kEffectParticleB, o.address, v.address, 0.0f);
    components::kEndParticleGroup(c, memory::Load32(group + 4));
  }
}
GUEST_ROUTINE(0x9CFAF, AttachedEffect::EmitAlong, guest::Thiscall);

}  // namespace powers
