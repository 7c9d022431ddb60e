// The per-step simulation of a rigid-body object: gravity, the corner boxes of the visible
// model parts against the level's floor, a harmful hit, integration and damping, floor and
// wall response, sounds and trail, and the freeze into a static pack model object at rest.

#include <cstdint>

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/pack_model_services.h"
#include "title/components/slot_calls.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/model_corners.h"
#include "title/physics/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

namespace {

// The exclude mask is 64 bits wide and is passed as two 32-bit halves, low half first.
constexpr Entry<0x590FF, Cdecl, void(uint32_t low, uint32_t high)> kStepPushQueryExcludeMask;
constexpr Entry<0x16D03, Cdecl, void(uint32_t body, Vec3f point, Vec3f normal, float k)> kStepCollisionImpulse;
constexpr Entry<0x16F7B, Cdecl, void(uint32_t body, Vec3f force, Vec3f torque, float h)> kStepIntegrate;

// Bytes allocated for the effect built in Update; the size must cover everything the constructor
// called there writes.
constexpr uint32_t kAttachedEffectSize = 1208;
// Sizes the result buffer and bounds the loop over it in HarmfulHit, so both change together.
constexpr uint32_t kHitCandidates = 8;

RigidBodyObject& StepBody(uint32_t self) { return memory::Ref<RigidBodyObject>(self); }
uint32_t BodyAt(uint32_t self) { return self + offsetof(RigidBodyObject, body); }

// Yields an address inside guest memory, not a copy, so what it points at can change once the
// object moves. StepPosition copies the vector out for callers that need the old value.
uint32_t StepPositionAt(X86Context& c, uint32_t object) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotPosition);
}
Vec3f StepPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(StepPositionAt(c, object)); }
// The slot takes an address, so the vector is first placed in a guest stack frame that lives only
// until this helper returns.
void StepMoveTo(X86Context& c, uint32_t object, const Vec3f& p) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(sizeof(Vec3f));
  memory::Ref<Vec3f>(at) = p;
  CallObjectSlot<void(uint32_t, uint32_t)>(c, object, core::kSlotMoveTo, at);
}

uint32_t StepSoundItem(X86Context& c, uint32_t name) { return core::FindExpectedSample(c, "components", kCommonSoundPack, name); }

// The first contact with level geometry, tried on every eighth tick until it happens.
void FirstContact(X86Context& c, uint32_t self) {
  RigidBodyObject& o = StepBody(self);
  // A failed probe leaves the flag clear, so the next try comes at the next tick divisible by 8:
  // 8, 16, 24 and so on.
  if (o.touchedLevel || state::GameTick % 8 != 0) return;
  const Vec3f p = StepPosition(c, self);
  if (!kQueryLevelTreeSphere(c, memory::Load32(core::kCurrentLevel), p.x, p.y, p.z, kProbeRadius(), 0)) return;
  // Besides ending the probes, this flag silences the impact sounds in CornerContacts, already in
  // this same step because Update calls FirstContact first.
  o.touchedLevel = 1;
  // The number drawn is dropped; the sound name is always formatted with 1.
  core::kNextRandom(c, self);
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(64);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, name, kFirstContactFormat, 1);
  script::kPlaySound(c, StepSoundItem(c, name), self, kContactVolume());
}

// A harmful body hurts the first object in front of it, once.
void HarmfulHit(X86Context& c, uint32_t self) {
  RigidBodyObject& o = StepBody(self);
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kHitCandidates);
  const Vec3f& ctr = o.body.position;
  const double reach = kHitReach();
  // This push is paired with the pop right after the query. A return between the two would leave
  // the mask in force for later queries.
  kStepPushQueryExcludeMask(c, 0x800200, 0x2C);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, ctr.x - reach)), float(fpu::Round(c, ctr.y - reach)),
                         float(fpu::Round(c, ctr.z - reach)), float(fpu::Round(c, ctr.x + reach)),
                         float(fpu::Round(c, ctr.y + reach)), float(fpu::Round(c, ctr.z + reach)), found,
                         int32_t(kHitCandidates));
  core::kPopQueryExcludeMask(c);
  uint32_t victim = 0;
  const uint32_t contact = frame.Alloc(64);
  // The first empty entry ends the list, and the loop stops at the first victim, so at most one
  // object is hurt even if several are in reach.
  for (uint32_t i = 0; i < kHitCandidates && !victim; ++i) {
    const uint32_t other = memory::Load32(found + 4 * i);
    if (!other) break;
    // Candidates more than 120 away from the facing direction are passed over.
    if (kFacingAngleToPoint(c, self, StepPositionAt(c, other)) > 120) continue;
    // Without state bit 0x2000 a candidate is accepted at once. With it, the contact test must
    // also report bit 0x2; the short circuit runs that test only when needed.
    if (!(core::kGetStateMask(c, other) & 0x2000) || (core::kTestObjectContact(c, self, other, contact, 0) & 0x2))
      victim = other;
  }
  if (!victim) return;
  kSpawnSphereBurst(c, StepPositionAt(c, self), kRandomCentre());
  mainloop::kApplyDamage(c, victim, self, kHitDamage(), kHitDamage(), 0x4000000, 0, 0, 0, 0);
  o.pack.planarVelocity[0] = float(fpu::Round(c, double(o.pack.planarVelocity[0]) * kHitSlowdown()));
  o.pack.planarVelocity[1] = float(fpu::Round(c, double(o.pack.planarVelocity[1]) * kHitSlowdown()));
  const uint32_t motion = CallObjectSlot<uint32_t(uint32_t)>(c, self, kSlotMotion);
  CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, motion, 4, self, SharedZeroVector);
  RigidBodyObject::UpdateTransform(c, self, 0x2A);
  // Update calls this function only while the flag is set, so clearing it here is what limits the
  // body to one hit. A step that finds no victim returns earlier and keeps the flag.
  o.pack.modelFlags &= ~kPackHarmful;
  const uint32_t text = mainloop::kFindByKeys(c, kHitSoundKeyA, o.pack.base.name, kHitSoundKeyB);
  const int32_t surface = CallObjectSlot<int32_t(uint32_t)>(c, self, 13);
  const uint32_t name = frame.Alloc(64);
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t)>(c, libs::kSprintfAddress, name, kHitSoundFormat,
                                                                        text, surface);
  const Vec3f p = StepPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, StepSoundItem(c, name), p.x, p.y, p.z, 1.0f);
}

// The corners of every visible part below the contact height bounce and push the body.
void CornerContacts(X86Context& c, uint32_t self, uint32_t forceSum, uint32_t torqueSum, bool& touched) {
  RigidBodyObject& o = StepBody(self);
  const double h = fpu::Round(c, double(o.floorHeight) + kFloorMargin());
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, self, core::kSlotRender);
  uint64_t mask = CallObjectSlot<uint64_t(uint32_t)>(c, part, 5);
  guest::StackFrame frame(c);
  const uint32_t rel = frame.Alloc(sizeof(Vec3f)), p = frame.Alloc(sizeof(Vec3f));
  const uint32_t v = frame.Alloc(sizeof(Vec3f)), push = frame.Alloc(sizeof(Vec3f));
  // Bit n of the mask stands for part n, and shifting ends the loop after the highest set bit:
  // mask 5 visits parts 0 and 2.
  for (int32_t n = 0; mask != 0; ++n, mask >>= 1) {
    if (!(mask & 1)) continue;
    const uint32_t corners = core::kModelPartCorners(c, CallObjectSlot<uint32_t(uint32_t)>(c, part, 1), n);
    if (!corners) continue;
    for (uint32_t k = 0; k < 8; ++k) {
      // A corner is three signed 16-bit coordinates, 6 bytes, so the eighth corner starts at byte
      // 42.
      const uint32_t at = corners + 6 * k;
      // Corners are taken relative to the bounds centre because the body's position is where that
      // centre lies, as FrameFromBody also assumes.
      const Vec3f r = {float(fpu::Round(c, double(int16_t(memory::Load16(at))) - o.pack.boundsCentre.x)),
                       float(fpu::Round(c, double(int16_t(memory::Load16(at + 2))) - o.pack.boundsCentre.y)),
                       float(fpu::Round(c, double(int16_t(memory::Load16(at + 4))) - o.pack.boundsCentre.z))};
      const math::Matrix33& m = o.body.rotation;
      // Works out only the corner's world height, from one matrix row, to reject high corners
      // before the full transform. The nesting fixes the order of the sums and where each is
      // rounded; regrouping them can change the last bits and so the outcome of the test.
      const double quick =
          fpu::Round(c, fpu::Round(c, fpu::Round(c, fpu::Round(c, double(m.m[2][0]) * r.x) + fpu::Round(c, double(m.m[2][1]) * r.y)) +
                                fpu::Round(c, double(m.m[2][2]) * r.z)) +
                     o.body.position.z);
      if (quick >= h) continue;
      memory::Ref<Vec3f>(rel) = r;
      math::kTransformVectorTransposed(c, p, BodyAt(self) + offsetof(physics::RigidBody, rotation), rel);
      Vec3f& pt = memory::Ref<Vec3f>(p);
      pt = {float(fpu::Round(c, double(o.body.position.x) + pt.x)), float(fpu::Round(c, double(o.body.position.y) + pt.y)),
            float(fpu::Round(c, double(o.body.position.z) + pt.z))};
      // Only corners that passed the quick height test use up the skip count. With a count of 3,
      // the first three low corners are ignored, even if they are spread over several steps.
      if (o.contactSkip != 0) {
        --o.contactSkip;
        continue;
      }
      // The transformed height may round differently from the quick one, so it is tested again.
      // Written as a negated less-than, the test also drops a NaN height.
      if (!(pt.z < h)) continue;
      touched = true;
      // Velocity is read afresh for each corner, so a bounce applied for an earlier corner counts
      // for the later ones.
      physics::kRigidBodyPointVelocity(c, BodyAt(self), p, v);
      const float vz = memory::Ref<Vec3f>(v).z;
      // When both sound flags are set, A wins. The sound is chosen before the impulse below, from
      // the speed at which the corner arrived.
      if (vz < kImpactVelocity() && !o.touchedLevel && (o.pack.modelFlags & (kPackImpactSoundA | kPackImpactSoundB)))
        script::kPlaySound(c, StepSoundItem(c, (o.pack.modelFlags & kPackImpactSoundA) ? kImpactItemA : kImpactItemB), self,
                       1.0f);
      // Only a corner moving down gets the upward-normal impulse; one already rising is merely
      // pushed out below.
      if (vz < 0.0f) {
        kStepCollisionImpulse(c, BodyAt(self), pt, {0.0f, 0.0f, 1.0f}, o.bounceFactor);
        o.contactThisStep = 1;
      }
      // Depth below the contact height, capped at 1 so that a deep corner is not thrown out. With
      // h at 10, a corner at 9.75 gives 0.25, and one at 7 gives 1, not 3.
      double d = fpu::Round(c, h - pt.z);
      if (d > 1.0) d = 1.0;
      const double f = fpu::Round(c, d * kPushOut());
      if (f > 0.0) {
        memory::Ref<Vec3f>(push) = {0.0f, 0.0f, float(f)};
        physics::kRigidBodyAddForceAtPoint(c, BodyAt(self), p, push, forceSum, torqueSum);
      }
    }
  }
}

// Rebuilds the drawing frame from the body's pose, as the drawing does.
void FrameFromBody(X86Context& c, uint32_t self) {
  RigidBodyObject& o = StepBody(self);
  math::Matrix43& f = o.pack.frame;
  // The indices are swapped: the frame holds the transpose of the body's rotation.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f.m[i][j] = o.body.rotation.m[j][i];
  f.m[3][0] = o.body.position.x;
  f.m[3][1] = o.body.position.y;
  f.m[3][2] = o.body.position.z;
  const uint32_t frameAt = self + offsetof(PackModelObject, frame);
  math::kMatrix33Scale(c, frameAt, o.scale);
  // The shift comes last and in local space, so it is itself scaled and turned, which puts the
  // model's bounds centre on the body's position. Shifting before scaling would misplace any model
  // whose scale is not 1.
  math::kMatrix43TranslateLocal(c, frameAt, -o.pack.boundsCentre.x, -o.pack.boundsCentre.y, -o.pack.boundsCentre.z);
}

// The body rests (or ran out of steps): a static pack model object takes its place.
void FreezeBody(X86Context& c, uint32_t self) {
  RigidBodyObject& o = StepBody(self);
  // Must come before the copy is built, since both constructors receive the address of this frame.
  FrameFromBody(c, self);
  // If the allocation fails, no copy appears, but the body is still retired below.
  if (const uint32_t copy = core::kOperatorNew(c, sizeof(PackModelObject))) {
    const Vec3f p = StepPosition(c, self);
    const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, self, core::kSlotRender);
    const uint64_t mask = CallObjectSlot<uint64_t(uint32_t)>(c, part, 5);
    const uint32_t frameAt = self + offsetof(PackModelObject, frame);
    // An object that carries a pack name is rebuilt from its names; otherwise the copy takes the
    // model pointers straight from the render part.
    if (o.pack.packName[0] != 0) {
      PackModelObject::ConstructFixedByName(c, copy, p.x, p.y, p.z, self + offsetof(PackModelObject, packName),
                                            self + offsetof(PackModelObject, modelItemName),
                                            self + offsetof(PackModelObject, secondItemName), uint32_t(mask),
                                            uint32_t(mask >> 32), o.pack.modelFlags, frameAt);
    } else {
      const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, part, 1);
      const uint32_t second = CallObjectSlot<uint32_t(uint32_t)>(c, part, 3);
      PackModelObject::ConstructFixed(c, copy, p.x, p.y, p.z, model, second, uint32_t(mask), uint32_t(mask >> 32),
                                      o.pack.modelFlags, frameAt);
    }
    if (o.pack.modelFlags & kPackCopyRuns) memory::Ref<PackModelObject>(copy).timerRunning = 1;
    // The copy carries on with the remaining life time instead of starting a new one.
    PackModelObject::Activate(c, copy, o.pack.lifeTimer);
  }
  // The object is retired from here on, so the caller returns at once and must not retire it
  // again.
  core::kGameObjectRetire(c, self);
}

}  // namespace

void RigidBodyObject::Update(X86Context& c, uint32_t self) {
  RigidBodyObject& o = StepBody(self);
  const uint32_t level = memory::Load32(core::kCurrentLevel);
  FirstContact(c, self);

  const double g = (GameStateFlags & 1) ? kModeGravityFactor() : kGravityFactor();
  // Momentum loses mass times gravity times tick time, mass being one over inverseMass: an
  // inverseMass of 0.5 doubles the change. The division needs a non-zero inverseMass.
  o.body.momentum.z = float(fpu::Round(c, 
      o.body.momentum.z -
      fpu::Round(c, fpu::Round(c, fpu::Round(c, double(kPackTickToTime()) * GravityValue) / o.body.inverseMass) * g)));

  guest::StackFrame frame(c);
  const uint32_t forceSum = frame.Alloc(sizeof(Vec3f)), torqueSum = frame.Alloc(sizeof(Vec3f));
  o.contactThisStep = 0;
  bool touched = false;

  if (o.pack.modelFlags & kPackHarmful) HarmfulHit(c, self);
  CornerContacts(c, self, forceSum, torqueSum, touched);

  // Treats x, y and z as three consecutive floats. The limits apply to angular speed, momentum
  // times inverse inertia, so a limit is divided back into momentum: a limit of 10 with inverse
  // inertia 0.5 stores 20. It is done before integration so that the turn uses the limited value.
  for (int i = 0; i < 3; ++i) {
    float& a = (&o.body.angularMomentum.x)[i];
    const double inertia = o.body.inverseInertia[i];
    if (fpu::Round(c, a * inertia) > kAngularMax()) a = float(fpu::Round(c, kAngularMax() / inertia));
    if (fpu::Round(c, a * inertia) < kAngularMin()) a = float(fpu::Round(c, kAngularMin() / inertia));
  }

  kStepIntegrate(c, BodyAt(self), memory::Ref<Vec3f>(forceSum), memory::Ref<Vec3f>(torqueSum), o.pack.stepLength);

  const double damping = kDamping();
  // Sideways momentum is damped only in steps where a corner touched, so a body in flight keeps
  // its planar speed. Spin is damped in every step, vertical momentum in none.
  if (touched) {
    o.body.momentum.x = float(fpu::Round(c, o.body.momentum.x * damping));
    o.body.momentum.y = float(fpu::Round(c, o.body.momentum.y * damping));
  }
  o.body.angularMomentum = {float(fpu::Round(c, o.body.angularMomentum.x * damping)),
                            float(fpu::Round(c, o.body.angularMomentum.y * damping)),
                            float(fpu::Round(c, o.body.angularMomentum.z * damping))};

  StepMoveTo(c, self, o.body.position);
  const double im = o.body.inverseMass;
  const float mx = float(fpu::Round(c, im * o.body.momentum.x)), my = float(fpu::Round(c, im * o.body.momentum.y));
  const double h = o.pack.stepLength;
  // Added after the object was moved, so the move above does not include it. With h 0.5 and a
  // vertical speed of -4 it is -1. Only x and y are copied back from the object later.
  o.body.position.z = float(fpu::Round(c, o.body.position.z + fpu::Round(c, fpu::Round(c, fpu::Round(c, h * h) * o.body.momentum.z) * im)));

  Vec3f p = StepPosition(c, self);
  // Measured at the new position, used for the snap here, and kept for CornerContacts in the next
  // step.
  o.floorHeight = float(core::kFloorHeightAt(c, level, p.x, p.y, p.z, o.pack.base.word8));
  // Lifts a sunken object and also pulls down one just above the floor. If the margin were 2, an
  // object at height 10 would snap to a floor at 8 but not to one at 7.
  if (o.floorHeight >= fpu::Round(c, double(p.z) - kSnapMargin())) StepMoveTo(c, self, {p.x, p.y, o.floorHeight});

  // The left side is the squared speed, so here the constant is a limit on the square.
  if (fpu::Round(c, fpu::Round(c, double(mx) * mx) + fpu::Round(c, double(my) * my)) > kMinPlanarSpeed()) {
    const uint32_t normal = frame.Alloc(16);
    // Read again because the snap may have changed the height.
    p = StepPosition(c, self);
    const double f =
        core::kSweepSphereFloorPatches(c, level, p.x, p.y, p.z, mx, my, 0.0f, o.pack.base.word8, 1, normal, 0);
    // The sweep result scales the move: 1 gives the whole step, 0.5 stops halfway. Below 1 a wall
    // was met and its normal has been filled in.
    const double s = fpu::Round(c, h * f);
    StepMoveTo(c, self, {float(fpu::Round(c, p.x + fpu::Round(c, s * mx))), float(fpu::Round(c, p.y + fpu::Round(c, s * my))),
                         float(fpu::Round(c, p.z + fpu::Round(c, s * kSweepZ())))});
    if (f < 1.0) {
      const Vec3f n = memory::Ref<Vec3f>(normal);
      // The dot product is negative when the body heads into the wall, which makes k larger. With
      // a limit of 1, momentum (-3, 0) and normal (1, 0), k is 4. A body already leaving faster
      // than the limit gets k at or below 0 and no push.
      const double k = fpu::Round(c, kMinPlanarSpeed() - fpu::Round(c, fpu::Round(c, double(o.body.momentum.x) * n.x) +
                                                                 fpu::Round(c, double(o.body.momentum.y) * n.y)));
      if (k > 0.0) {
        o.body.momentum.x = float(fpu::Round(c, o.body.momentum.x + fpu::Round(c, fpu::Round(c, n.x * k) * kWallResponse())));
        o.body.momentum.y = float(fpu::Round(c, o.body.momentum.y + fpu::Round(c, fpu::Round(c, n.y * k) * kWallResponse())));
      }
    }
  }

  if (o.trailMode != 0) {
    const uint32_t v = frame.Alloc(sizeof(Vec3f));
    physics::kRigidBodyPointVelocity(c, BodyAt(self), StepPositionAt(c, self), v);
    kSpawnEffectSequence(c, BodyAt(self) + offsetof(physics::RigidBody, position), v,
                             float(fpu::Round(c, double(o.pack.base.drawRadius) * kTrailSize())), 1.0f, 0, 0, 0);
  }
  p = StepPosition(c, self);
  // Brings the body back in line with the object after the sweep, so the next step starts from
  // where the wall let it go.
  o.body.position.x = p.x;
  o.body.position.y = p.y;

  if (o.trailMode == 1 && !IsMoving(c, self)) {
    // Set before the allocation, so the lasting effect is tried once even if memory runs out. Mode
    // 2 is still non-zero, so the trail goes on.
    o.trailMode = 2;
    if (const uint32_t effect = core::kOperatorNew(c, kAttachedEffectSize)) {
      // For a non-negative draw the duration below runs from 120 to 540 in steps of 60.
      const int32_t r = core::kNextRandom(c, self);
      p = StepPosition(c, self);
      // No owner, and not attached to one.
      mainloop::kHazardCloudConstruct(c, effect, p.x, p.y, p.z, kLastingEffectSize(), (r % 8) * 60 + 120, kRandomCentre(),
                                0u, 0u);
    }
  }

  // Stops at zero instead of wrapping. A budget of 1 reaches 0 here and freezes the body in this
  // same step, unless its timer has expired.
  if (o.restBudget != 0) --o.restBudget;
  if (o.pack.modelFlags & kPackCountsDown) PackModelObject::Activate(c, self, int16_t(o.pack.lifeTimer - 1));

  if ((o.pack.modelFlags & kPackTimed) && o.pack.lifeTimer < 0) {
    if (o.pack.modelFlags & kPackBlastOnExpiry) {
      kPackEmitBlast(c, StepPositionAt(c, self), kRandomCentre());
      core::kGameObjectRetire(c, self);
      return;
    }
    // Retiring twice would list the object twice for deletion: a faded body ends here.
    if (o.pack.lifeTimer < -int32_t(o.pack.fadeSteps)) {
      core::kGameObjectRetire(c, self);
      return;
    }
  } else if (o.restBudget == 0 || !IsMoving(c, self)) {
    FreezeBody(c, self);
    return;
  }
  // Reached only by bodies not retired above, hence the early returns.
  PackModelObject::RetireFarBelowHero(c, self);
}
GUEST_VIRTUAL(kPresetRigidBodyVtable, kPackSlotUpdate, RigidBodyObject::Update, Thiscall);
GUEST_ROUTINE(kRigidBodyUpdateAt, RigidBodyObject::Update, Thiscall);

}  // namespace components
