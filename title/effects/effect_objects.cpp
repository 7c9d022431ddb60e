/*
 * Implements a launched effect: a game object with a motion member, a render member, a list of
 * owned objects and a kind object that supplies its behaviour. Both constructors share one
 * builder, which aims and starts the motion before the kind's start operation runs. Update waits
 * out a start delay, then steps the members, sweeps the object through the world and reports
 * points along the path to the kind. Contacts go to the owned list and then to the kind, and may
 * end the effect or leave its model on the target. Callees take guest addresses, so vectors and
 * records passed to them live in guest stack frames.
 */
#include "title/effects/effect_objects.h"

#include <algorithm>

#include "title/effects/effect_spawner_steps.h"
#include "title/effects/kind_records.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;
using steps::R;

constexpr guest::ImageConstant<float, 0x1B58D0> kEffectSpreadFactor;
// Used for its address: Finish loads the raw 32 bits found there and does no float conversion.
constexpr guest::ImageConstant<float, 0x1B49E0> kEffectIndexWord;
constexpr guest::ImageConstant<float, 0x1B3D70> kEffectOne;
constexpr guest::ImageConstant<float, 0x1B3D48> kEffectNoAmount;
// Goes into the low half of the state mask; the side bits are in the high half.
constexpr uint32_t kEffectStateBits = 0x44000200;
constexpr uint32_t kCreatorEnding = 0x100000;
constexpr uint32_t kCreatorGone = 0x800000;
// Bits 1 to 4 of the high word. A high word of 0x2A, for example, gives side 0xA.
constexpr uint32_t kSideMask = 0x1E;
constexpr uint32_t kSideNone = 2;
// Bit 2 of the high word is bit 34 of the whole 64-bit mask. It also lies inside kSideMask, so it
// takes part in side comparisons.
constexpr uint32_t kHighBit34 = 0x4;

// The members' virtual slots that the effect object uses.
constexpr uint32_t kMotionStepSlot = 1, kMotionApplySlot = 4, kMotionVelocitySlot = 5, kMotionLimitSlot = 8;
constexpr uint32_t kRenderModelSlot = 1, kRenderArgASlot = 2, kRenderWordSlot = 3, kRenderArgBSlot = 4,
                   kRenderMaskSlot = 5;
constexpr uint32_t kOwnedDrawSlot = 6, kOwnedStepSlot = 7, kOwnedContactSlot = 10;
constexpr uint32_t kModelHolderSlot = 35;

constexpr Entry<0x38BDE, Cdecl, int32_t(float a, float b)> kEffectAtan2Angle16;

Ptr<EffectObject> Effect(uint32_t self) { return Ptr<EffectObject>(self); }
uint32_t Motion(uint32_t self) { return self + offsetof(EffectObject, motion); }
uint32_t Render(uint32_t self) { return self + offsetof(EffectObject, render); }
uint32_t Owned(uint32_t self) { return self + offsetof(EffectObject, owned); }
// The flags belong to the kind object, so the effect reads them from there and keeps no copy.
uint32_t KindFlags(uint32_t kind) { return memory::Load32(kind + 12); }

// Calls a virtual routine of a guest object, passing the object itself as the first argument; the
// signature must therefore list it first, before the arguments given here.
template <class Sig, class... A>
auto Slot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}

// Yields an address and not a copy. A caller that needs the position from before a move has to
// load the vector first.
uint32_t PositionAddress(X86Context& c, uint32_t self) {
  return Slot<uint32_t(uint32_t)>(c, self, core::kSlotPosition);
}
uint32_t HighWord(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object) >> 32); }
uint32_t SideOf(X86Context& c, uint32_t object) { return HighWord(c, object) & kSideMask; }

// The motion member's velocity, written into a local of the caller's frame.
uint32_t VelocityInto(X86Context& c, uint32_t self, uint32_t local) {
  return Slot<uint32_t(uint32_t, uint32_t)>(c, Motion(self), kMotionVelocitySlot, local);
}

// Without a kind object (a kind number no class has) the effect does nothing of its own.
void KindImpact(X86Context& c, uint32_t self) {
  const uint32_t kind = Effect(self)->kind;
  if (!kind) return;
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  const uint32_t velocity = VelocityInto(c, self, v.address);
  Slot<void(uint32_t, uint32_t, uint32_t)>(c, kind, kKindOpImpact, PositionAddress(c, self), velocity);
}

// Shared part of both constructors. The base comes first, then the creator handle, motion, render
// and owned list; Destroy takes them down in the reverse order. A null renderArguments leaves the
// render member as its own constructor set it.
uint32_t BuildEffectObject(X86Context& c, uint32_t self, uint32_t creator, uint32_t position, uint32_t direction,
                           int32_t kindNumber, uint32_t name, const uint32_t* renderArguments) {
  const Vec3f p = steps::LoadVec(position);
  core::kGameObjectConstruct(c, self, name, p.x, p.y, p.z, 0);
  Ptr<EffectObject> e = self;
  e->base.vtable = kEffectObjectVtableAt;
  math::kInitFrom(c, self + offsetof(EffectObject, creator), creator);
  components::kMemberBConstruct(c, Motion(self));
  mainloop::kMemberAConstruct(c, Render(self));
  kOwnedObjectListConstruct(c, Owned(self));
  e->startDelay = 0;
  e->stretch = 1.0f;
  e->sweepMaskA = 0;
  e->sweepMaskB = 0;
  e->oriented = 0;
  // The maker adds its own side bits afterwards: the high word stays as the base left it.
  steps::AddLowStateBits(c, self, kEffectStateBits);
  if (renderArguments) {
    Slot<void(uint32_t, uint32_t)>(c, Render(self), kRenderArgASlot, renderArguments[0]);
    Slot<void(uint32_t, uint32_t)>(c, Render(self), kRenderArgBSlot, renderArguments[1]);
  }
  // The kind is created after the members, since it is handed the effect itself.
  const uint32_t kind = components::kCreateKindObject(c, components::kGetKindRegistry(c), self, kindNumber);
  e->kind = kind;

  const uint32_t record = memory::Load32(kind + 8);
  const float spread = float(R(c, double(memory::LoadF32(record + offsetof(KindRecord, spread))) *
                                      kEffectSpreadFactor()));
  // The random offset goes to x and y but not z, and is added before normalising. Its effect
  // therefore depends on the length given: an offset of 0.1 turns (1, 0, 0) much more than (10, 0,
  // 0). The two draws are separate statements, which fixes their order in the random sequence.
  Vec3f d = steps::LoadVec(direction);
  d.x = float(R(c, double(d.x) + components::kRandomFloatInRange(c, -spread, spread)));
  d.y = float(R(c, double(d.y) + components::kRandomFloatInRange(c, -spread, spread)));
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  *v = steps::Scale(c, steps::NormalizedCopy(c, d), memory::LoadF32(record + offsetof(KindRecord, speed)));
  Slot<void(uint32_t, uint32_t, uint32_t)>(c, Motion(self), kMotionApplySlot, self, v.address);
  Slot<void(uint32_t, float)>(c, Motion(self), kMotionLimitSlot, 0.0f);
  // The velocity is read back from the motion member, so the kind starts with what the member
  // holds after the limit call and not with the value computed above.
  const uint32_t velocity = VelocityInto(c, self, v.address);
  if (kind)
    Slot<void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, kind, kKindOpStart, position, velocity,
                                                       self + offsetof(EffectObject, startDelay));
  core::kEnterListState10(c, self);
  return self;
}

// Last step of both constructors. The life set here is counted down by Update once the start delay
// has run out.
void Finish(X86Context& c, uint32_t self) {
  core::kSetIndexedWord8(c, self, memory::Load32(kEffectIndexWord.kAddress));
  Effect(self)->life = kEffectObjectLife;
}

// The effect leaves a copy of its model in the section of the target's model nearest to it.
void Stick(X86Context& c, uint32_t self, uint32_t target) {
  guest::StackFrame frame(c);
  // Copied, because the point may be pushed forward below and the effect's own position must stay
  // as it is.
  Vec3f p = steps::LoadVec(PositionAddress(c, self));
  const uint64_t mask = Slot<uint64_t(uint32_t)>(c, Render(self), kRenderMaskSlot);
  const uint32_t model = Slot<uint32_t(uint32_t)>(c, Render(self), kRenderModelSlot);
  // Six 32-bit integers: three lower bounds, then three upper bounds.
  const uint32_t bounds = frame.Alloc(24);
  core::kComputeModelBounds(c, model, uint32_t(mask), uint32_t(mask >> 32), bounds, bounds + 4, bounds + 8,
                            bounds + 12, bounds + 16, bounds + 20);
  // The largest side of the model's box: bounds (0, 0, 0) and (5, 12, 3) give 12. Starting from 0
  // keeps the result from being negative.
  int32_t extent = 0;
  for (uint32_t axis = 0; axis < 3; ++axis)
    extent = std::max(extent, int32_t(memory::Load32(bounds + 12 + 4 * axis) - memory::Load32(bounds + 4 * axis)));
  auto velocity = frame.New<Vec3f>();
  // For these kinds the search point moves ahead along the flight by the model's largest side, so
  // the nearest section is looked for from further into the target.
  if (KindFlags(Effect(self)->kind) & kKindStickForward) {
    VelocityInto(c, self, velocity.address);
    p = steps::AddScaled(c, p, steps::NormalizedCopy(c, *velocity), double(extent));
  }
  const int32_t section = kNearestModelSection(c, target, p.x, p.y, p.z);
  // Without a section there is nothing to attach to, and the target is left untouched.
  if (!section) return;
  auto record = frame.New<StuckModelRecord>();
  kSectionAttachmentConstruct(c, record.address);
  const uint32_t holder = Slot<uint32_t(uint32_t)>(c, target, kModelHolderSlot);
  const Vec3f at = steps::LoadVec(PositionAddress(c, target));
  const int32_t heading = int32_t(Slot<uint32_t(uint32_t)>(c, target, core::kSlotHeading));
  const float scale = float(Slot<double(uint32_t)>(c, target, core::kSlotScale));
  auto centre = frame.New<Vec3f>();
  const uint32_t sectionMatrix = frame.Alloc(48);
  // Places the section with the target's present position, heading and scale, which also yields
  // the section's matrix for the orientation below.
  core::kModelSectionPointPlaced(c, holder, 0, at.x, at.y, at.z, heading, section, centre.address, 0, sectionMatrix, scale);
  // Done in place. For a pure rotation the transpose is the inverse, so the heading computed next
  // can be expressed relative to the section.
  math::kMatrix33Transpose(c, sectionMatrix, sectionMatrix);
  VelocityInto(c, self, velocity.address);
  // Dropping z before normalising keeps the heading and discards the climb or fall of the flight.
  velocity->z = 0.0f;
  const Vec3f h = steps::NormalizedCopy(c, *velocity);
  const uint32_t turn = frame.Alloc(48);
  math::kMatrix33SetIdentity(c, turn);
  math::kRotateAboutAxis(c, turn, 2, kEffectAtan2Angle16(c, h.x, h.y) + 0x4000);
  // The first argument receives the product: the turn about axis 2 combined with the transposed
  // section matrix.
  math::kMatrix33Multiply(c, record.address + offsetof(StuckModelRecord, orientation), turn, sectionMatrix);
  record->model = model;
  record->renderWord = Slot<uint32_t(uint32_t)>(c, Render(self), kRenderWordSlot);
  record->section = section;
  record->extent = float(extent);
  components::kAttachModelRecordComponent(c, target, record.address);
}

}  // namespace

uint32_t EffectObject::Construct(X86Context& c, uint32_t self, uint32_t creator, uint32_t position,
                                 int32_t indexValue, uint32_t direction, uint32_t renderA, uint32_t renderB,
                                 int32_t kind, uint32_t name) {
  const uint32_t render[2] = {renderA, renderB};
  BuildEffectObject(c, self, creator, position, direction, kind, name, render);
  // Needs the model, so it has to follow the builder, which passes the render arguments on to the
  // render member.
  core::kSetExtentsFromModel(c, self, Slot<uint32_t(uint32_t)>(c, Render(self), kRenderModelSlot));
  core::kSetIndexedShort4(c, self, uint32_t(indexValue));
  Finish(c, self);
  return self;
}
GUEST_ROUTINE(0xE7010, EffectObject::Construct, guest::Thiscall);

// Variant taking plain coordinates. It passes no render arguments, and unlike Construct it sets
// neither extents from a model nor an index value.
uint32_t EffectObject::ConstructAt(X86Context& c, uint32_t self, uint32_t creator, float px, float py, float pz,
                                   float dx, float dy, float dz, int32_t kind, uint32_t name) {
  // The position and direction are read from the routine's own argument slots, which it fills
  // from its parameters first (a direct call leaves them to the routine).
  const uint32_t arguments = c.esp + 4;
  // The creator occupies the first slot, so the position starts 4 bytes in and the direction 12
  // bytes later, at 16. The builder gets these as guest addresses, and the position address is
  // also passed to the kind's start operation.
  memory::Ref<Vec3f>(arguments + 4) = {px, py, pz};
  memory::Ref<Vec3f>(arguments + 16) = {dx, dy, dz};
  BuildEffectObject(c, self, creator, arguments + 4, arguments + 16, kind, name, nullptr);
  Finish(c, self);
  return self;
}
GUEST_ROUTINE(0xE6E4B, EffectObject::ConstructAt, guest::Thiscall);

void EffectObject::Destroy(X86Context& c, uint32_t self) {
  Ptr<EffectObject> e = self;
  // Restores this class's table first, so virtual calls made on the object during the teardown
  // reach this class's routines.
  e->base.vtable = kEffectObjectVtableAt;
  // The effect owns its kind object; the argument 1 asks its deleting destructor to free the
  // memory too.
  if (e->kind) Slot<uint32_t(uint32_t, uint32_t)>(c, e->kind, kKindOpDelete, 1u);
  kOwnedObjectListDestroy(c, Owned(self));
  mainloop::kMemberADestroy(c, Render(self));
  components::kMemberBDestroy(c, Motion(self));
  math::kReleaseLinks(c, self + offsetof(EffectObject, creator));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xE7201, EffectObject::Destroy, guest::Thiscall);

uint32_t EffectObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xE761B, EffectObject::DeletingDestructor, guest::Thiscall);

// Returns the address of the list inside the effect, so it is valid only as long as the effect
// exists.
uint32_t EffectObject::GetOwnedList(uint32_t self) { return Owned(self); }
GUEST_ROUTINE(0xE7009, EffectObject::GetOwnedList, guest::Thiscall);

// One game step. While the start delay runs, nothing moves and the life is not counted down.
void EffectObject::Update(X86Context& c, uint32_t self) {
  Ptr<EffectObject> e = self;
  if (memory::Load8(kEffectEndsWithCreatorByte)) {
    const uint32_t handle = self + offsetof(EffectObject, creator);
    // Both bits must be set on the creator; an object that is ending but not yet gone keeps its
    // effects. This check comes before the delay, so a waiting effect can be retired as well.
    if (uint32_t(core::kGetStateMask(c, core::kObjectHandleGet(c, handle))) & kCreatorEnding &&
        uint32_t(core::kGetStateMask(c, core::kObjectHandleGet(c, handle))) & kCreatorGone) {
      core::kGameObjectRetire(c, self);
      return;
    }
  }
  e->startDelay = int16_t(e->startDelay - 1);
  // The delay is lowered before the test: 0 becomes -1 and runs at once, while 2 skips two updates
  // and runs on the third.
  if (e->startDelay >= 0) return;
  guest::StackFrame frame(c);
  auto record = frame.New<EffectStepRecord>();
  record->object = self;
  record->timeScale = 1.0f;
  const uint32_t kind = e->kind;
  const uint32_t flags = KindFlags(kind);
  // Steering comes before the motion step, so a new course already counts for this update's
  // movement.
  if (flags & kKindHoming) kEffectSteerTowards(c, self, 0);
  Slot<void(uint32_t, uint32_t)>(c, Owned(self), kOwnedStepSlot, record.address);
  // The owned list and the motion member share one record, and the displacement swept below is
  // read from it after both have run.
  Slot<void(uint32_t, uint32_t)>(c, Motion(self), kMotionStepSlot, record.address);
  const Vec3f old = steps::LoadVec(PositionAddress(c, self));
  kSweepObjectMove(c, self, record->displacement.x, record->displacement.y, record->displacement.z, 0,
                         e->sweepMaskA, e->sweepMaskB);
  // Measured from the positions and not taken from the record, so the points below lie on the path
  // actually covered if the sweep shortens it.
  const Vec3f delta = steps::Sub(c, steps::LoadVec(PositionAddress(c, self)), old);
  // A step fraction that is not positive would never reach the end of the movement.
  const float s = memory::LoadF32(kind + 16);
  if (kind && s > 0.0f && s <= kEffectOne()) {
    auto p = frame.New<Vec3f>();
    // Visits the path in fractions of s: 0.25 gives points at 0.25, 0.5, 0.75 and 1, while 0.4
    // gives 0.4 and 0.8 and stops short of the end. The kind gets the requested displacement along
    // with each point.
    for (float t = s; t <= kEffectOne(); t = float(R(c, double(t) + s))) {
      *p = steps::AddScaled(c, old, delta, t);
      Slot<void(uint32_t, uint32_t, uint32_t)>(c, kind, kKindOpStep, p.address,
                                                record.address + offsetof(EffectStepRecord, displacement));
    }
  }
  e->life = int16_t(e->life - 1);
  // With a life of 3 the third running update retires the effect. Persistent kinds go on
  // regardless of the count.
  if (e->life <= 0 && !(flags & kKindPersistent)) core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0xE73DD, EffectObject::Update, guest::Thiscall);

// Draws the owned objects, then the effect's own render part, then lets the kind add its frame
// work.
void EffectObject::Draw(X86Context& c, uint32_t self) {
  Ptr<EffectObject> e = self;
  Slot<void(uint32_t)>(c, Owned(self), kOwnedDrawSlot);
  guest::StackFrame frame(c);
  uint32_t matrix = 0;
  // An effect that is neither oriented nor stretched passes matrix 0 to the render update and
  // skips the matrix work.
  if (e->oriented || e->stretch != 1.0f) {
    matrix = frame.Alloc(48);
    if (e->oriented) {
      auto v = frame.New<Vec3f>();
      VelocityInto(c, self, v.address);
      const Vec3f n = steps::NormalizedCopy(c, *v);
      const Vec3f p = steps::LoadVec(PositionAddress(c, self));
      const float scale = float(Slot<double(uint32_t)>(c, self, core::kSlotScale));
      // The matrix is built from the reversed flight direction, so the model's facing follows the
      // velocity and not the object's heading.
      math::kSetFromDirection(c, matrix, p.x, p.y, p.z, -n.x, -n.y, -n.z, scale);
    } else {
      components::kGetAttachedWorldMatrix(c, self, matrix);
    }
    const uint32_t stretch = frame.Alloc(48);
    math::kMatrix43SetIdentity(c, stretch);
    // The first row keeps its length and the other two are scaled, so a stretch of 2 doubles two
    // axes and leaves the third alone.
    math::kScaleRows(c, stretch, 1.0f, e->stretch, e->stretch);
    math::kMatrix43Multiply(c, matrix, stretch, matrix);
  }
  kUpdateRenderPart(c, self, matrix, 1, 1);
  if (!e->kind) return;
  auto velocity = frame.New<Vec3f>();
  const uint32_t v = VelocityInto(c, self, velocity.address);
  Slot<void(uint32_t, uint32_t, uint32_t)>(c, e->kind, kKindOpFrame, PositionAddress(c, self), v);
}
GUEST_ROUTINE(0xE7244, EffectObject::Draw, guest::Thiscall);

// Decides what a touch does. The owned list hears of it first; then either the scene branch or the
// object branch may run the kind's impact and retire the effect.
void EffectObject::HandleContact(X86Context& c, uint32_t self, uint32_t flags, uint32_t other) {
  Ptr<EffectObject> e = self;
  const uint32_t creatorHandle = self + offsetof(EffectObject, creator);
  // An effect never hits its maker.
  if (other && kObjectHandleRefersTo(c, other, creatorHandle)) return;
  guest::StackFrame frame(c);
  const uint32_t contact = frame.Alloc(20);
  // The contact record holds a link at +8 that must be released at the end, so the branches below
  // fall through to that call and do not return early.
  kRefRecordConstruct(c, contact, self, flags, other);
  Slot<void(uint32_t, uint32_t)>(c, Owned(self), kOwnedContactSlot, contact);
  const uint32_t kind = e->kind;
  const uint32_t kindFlags = KindFlags(kind);
  // Bit 0 of the flags takes the scene branch. A kind that passes through the scene goes on to the
  // object test instead, provided there is another object.
  if ((flags & 1) && !(kindFlags & kKindScenePassThrough)) {
    e->life = -1;
    KindImpact(c, self);
    core::kGameObjectRetire(c, self);
  } else if (other && !(kindFlags & kKindIgnoresObjects)) {
    auto amount = frame.New<float>();
    const uint32_t stop = frame.Alloc(4);
    // Both are needed: the other object carries bit 34 and the kind is set to ignore it. Such a
    // contact has already reached the owned list but has no further effect.
    const bool ignored = (HighWord(c, other) & kHighBit34) && (kindFlags & kKindIgnoresBit34);
    if (!ignored) {
      const uint32_t otherSide = SideOf(c, other);
      const uint32_t creatorSide = SideOf(c, core::kObjectHandleGet(c, creatorHandle));
      // The kind's hit operation runs only across sides, compared through the creator and not the
      // effect. It receives the addresses of the amount and the stop byte that are tested below.
      if (otherSide != creatorSide && kind)
        Slot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(c, kind, kKindOpHit, self, other,
                                                                        amount.address, stop);
      // Here the comparison uses the effect's own side. A touch on the same side stops the effect
      // even without an amount, unless the kind is set to go on.
      if (!(kindFlags & kKindSameSideGoesOn) && otherSide == SideOf(c, self)) memory::Store8(stop, 1);
      if (*amount > kEffectNoAmount() || memory::Load8(stop)) {
        KindImpact(c, self);
        // A model is left behind only on an object that has a side, and one other than the
        // creator's, and only if the render member supplies both a model and its word.
        if (otherSide != kSideNone && otherSide != creatorSide && (kindFlags & kKindSticks) &&
            Slot<uint32_t(uint32_t)>(c, Render(self), kRenderModelSlot) &&
            Slot<uint32_t(uint32_t)>(c, Render(self), kRenderWordSlot))
          Stick(c, self, other);
        // A persistent kind has its impact but stays alive, so it can hit again.
        if (!(kindFlags & kKindPersistent)) core::kGameObjectRetire(c, self);
      }
    }
  }
  math::kReleaseLinks(c, contact + 8);
}
GUEST_ROUTINE(0xE7637, EffectObject::HandleContact, guest::Thiscall);

// Tears down through the projectile base's destructor and not EffectObject::Destroy, with the same
// rule for flag bit 0: the memory is freed only when it is set.
uint32_t HandleMotionObjectDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  kProjectileBaseDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xE75FF, HandleMotionObjectDeletingDestructor, guest::Thiscall);

}  // namespace effects
