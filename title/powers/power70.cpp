// Power 70: the grappling beam of hero 12.

#include "title/powers/power70.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/conversions.h"
#include "title/core/game_object.h"
#include "title/core/object_queries.h"
#include "title/hero/hero_character.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// In this file t = 0 samples the beam's start and t = 1 its tip; the point is written at out, and
// the address that comes back is read as a vector.
constexpr Entry<kPowerBeamPositionAtAt, Thiscall, uint32_t(uint32_t beam, uint32_t out, float t)> kP70BeamPointAt;
constexpr Entry<kPowerBeamStartKind2At, Thiscall, void(uint32_t beam, float duration)> kP70BeamStartKind2;

// The sprite texture word that the line sprites use.
constexpr uint32_t kP70SpriteWord = 0x2C2FD8;
// The unit constant; the beam's sprites are one unit apart.
constexpr guest::ImageConstant<float, 0x1B3D70> kP70Unit;

// One bit of the 64-bit state mask. AcquireTarget drops a held target that has it, and UpdatePull
// breaks off when the target gains it.
constexpr uint64_t kP70Leaving = 0x800000;
// State-mask bits of an object the pull must not hurt: high-word 0xC, or leaving.
constexpr uint64_t kP70Unhurt = uint64_t(0xC) << 32 | kP70Leaving;
// Used as a chain in HandMatrix: slot 38 of the owner yields an object, and slot 1 of that object
// yields the model.
constexpr uint32_t kP70RenderSlot = 38, kP70RenderModelSlot = 1;
// Byte offset inside the owner; HandMatrix adds it to the owner's address.
constexpr uint32_t kP70AnimationPlayer = 164;
constexpr uint32_t kP70FacePointSlot = 47;
// The dive's chain countdown, word +16 of the state-10 object in the hero.
constexpr uint32_t kP70DiveChain = 1532;
constexpr int32_t kP70DiveState = 10;

// Instances live in guest memory and are passed around as 32-bit addresses; this turns such an
// address into a typed reference, and P70Field gives the guest address of a member for calls that
// want one.
Power70Instance& P70(uint32_t self) { return memory::Ref<Power70Instance>(self); }
uint32_t P70Field(uint32_t self, size_t offset) { return self + uint32_t(offset); }
uint32_t P70Pack(uint32_t owner) { return PowerOwnerPack(owner); }
uint32_t P70TargetHandle(uint32_t self) { return P70Field(self, offsetof(Power70Instance, target)); }
// The target, or 0 while the handle is empty.
uint32_t P70Target(X86Context& c, uint32_t self) {
  const uint32_t t = core::kObjectHandleGet(c, P70TargetHandle(self));
  // An empty handle yields the shared null object and not address 0. Mapping it to 0 lets callers
  // test the result against zero.
  return t == core::kNullGameObject ? 0 : t;
}
Vec3f P70PositionOf(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(PowerCallSlot(c, object, core::kSlotPosition));
}

uint32_t P70Stats(uint32_t self) { return P70(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, stats)); }
uint32_t P70Beam(uint32_t self) { return P70Field(self, offsetof(Power70Instance, beam)); }
uint32_t P70Item(X86Context& c, uint32_t owner, uint32_t name) { return core::FindExpectedSample(c, "powers", P70Pack(owner), name); }
void P70FacePoint(X86Context& c, uint32_t owner, const Vec3f& p) {
  guest::CallAt<Thiscall, void(uint32_t, float, float, float, float)>(c, PowerVirtual(owner, kP70FacePointSlot),
                                                                       owner, 0.0f, p.x, p.y, p.z);
}
// Returns a copy, taken before the frame gives its 12 bytes back, so the result stays valid after
// the scratch memory is reused.
Vec3f P70AimPoint(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  return memory::Ref<Vec3f>(Power70Instance::TargetAimPoint(c, self, out));
}
Vec3f P70BeamPoint(X86Context& c, uint32_t self, float t) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  return memory::Ref<Vec3f>(kP70BeamPointAt(c, P70Beam(self), out, t));
}
double P70Length(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12);
  // The length routine takes a guest address, so the vector is first written into scratch guest
  // memory.
  memory::Ref<Vec3f>(at) = v;
  return core::kVec3fLength(c, at);
}
// Two sounds of the owner's pack, played on the owner and left to run.
void P70PlaySounds(X86Context& c, uint32_t owner, uint32_t first, uint32_t second) {
  script::kPlaySound(c, P70Item(c, owner, first), owner, 1.0f);
  script::kPlaySound(c, P70Item(c, owner, second), owner, 1.0f);
}

// The order is the slot order: deletion at 0, the two shared base entries at 1 and 2, Update at 3
// and Draw at 4. Moving an entry would send virtual calls to the wrong method.
const dispatch::OwnedVtable kPower70InstanceTable(
    "Power70Instance", {&guest::Thunk<&Power70Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power70Instance::Update, Thiscall>,
                        &guest::Thunk<&Power70Instance::Draw, Thiscall>});

}  // namespace

uint32_t Power70Instance::Vtable() { return kPower70InstanceTable.address(); }

// Allocates and constructs one instance, with this descriptor passed on as its last argument. A
// failed allocation returns 0 before anything is constructed.
uint32_t Power70CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power70Instance));
  if (at == 0) return 0;
  return Power70Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower70Vtable, kDescriptorStartSlot, Power70CreateInstance::Call, Thiscall);

// The heading and position parameters are unnamed because nothing here uses them; aiming reads the
// owner's current position and heading instead.
uint32_t Power70Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  // Stored after the base constructor has run, so this table is the one that stays in place.
  P70(self).base.vtable = Vtable();
  P70(self).phase = 0;
  kPowerBeamConstruct(c, P70Field(self, offsetof(Power70Instance, beam)), kPower70BeamPoints, kPower70BeamMass(),
                    kPower70BeamLength(), kPower70BeamStiffness(), kPower70BeamDamping());
  P70(self).endTick = 0;
  P70(self).animation = 0;
  P70(self).hookModel = 0;
  P70(self).hookModelSecond = 0;
  math::kObjectHandleInit(c, P70Field(self, offsetof(Power70Instance, target)));
  P70(self).trail = 0;
  // The returned length is counted in game ticks: added to the current tick it gives the end of
  // the cast. Started at tick 1000 with length 20, phase 0 ends at tick 1020.
  const int32_t length = kPlayOwnerAnimationByName(c, owner, 0, kPower70CastAnimation, 1, kPower70Blend(), 0x806,
                                                P70Field(self, offsetof(Power70Instance, animation)));
  P70(self).endTick = state::GameTick + length;
  P70(self).hookModel = core::FindExpectedModel(c, "powers", P70Pack(owner), kPower70HookModel);
  P70(self).hookModelSecond = core::FindExpectedPicture(c, "powers", P70Pack(owner), kPower70HookModelSecond);
  return self;
}
GUEST_ROUTINE(kPower70InstanceConstructAt, Power70Instance::Construct, Thiscall);

// Takes things down in the reverse of the order Construct set them up: the target handle, then the
// beam, then the base.
void Power70Instance::Destruct(X86Context& c, uint32_t self) {
  P70(self).base.vtable = Vtable();
  math::kReleaseLinks(c, P70Field(self, offsetof(Power70Instance, target)));
  hero::kReleaseBuffer(c, P70Field(self, offsetof(Power70Instance, beam)));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower70InstanceDestructAt, Power70Instance::Destruct, Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. The address is returned in both
// cases, but after a free it no longer refers to a live instance.
uint32_t Power70Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower70InstanceDeletingDestructorAt, Power70Instance::DeletingDestructor, Thiscall);

// Phase 3's step. The test is "at or past", because UpdatePull can enter phase 3 without setting a
// new endTick. If the target is lost at tick 520 with endTick still 500, the next update ends the
// power; if it is lost at 480, the power ends at 500.
void Power70Instance::EndWhenDue(X86Context& c, uint32_t self) {
  if (state::GameTick >= P70(self).endTick) kPowerInstanceEnd(c, self);
}
GUEST_ROUTINE(kPower70EndWhenDueAt, Power70Instance::EndWhenDue, Thiscall);

// Keeps a target that is still there; otherwise looks ahead for one, preferring a hero.
void Power70Instance::AcquireTarget(X86Context& c, uint32_t self) {
  const uint32_t held = P70Target(c, self);
  // A target that is kept is not checked again for distance or direction, so it may move outside
  // the search area without being replaced.
  if (held != 0 && !(core::kGetStateMask(c, held) & kP70Leaving)) return;
  const uint32_t owner = P70(self).base.owner;
  // The search radius grows with the effective power level through the stat table. A stat of 8
  // with a factor of 1.5 searches 12 units ahead.
  const double radius = fpu::Round(
      c, double(kStatTableGetNamed00(c, P70(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, stats)),
                                     mainloop::kEffectivePowerLevel(c, P70(self).base.level))) *
             double(kPower70SearchFactor()));
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8);
  // The new bits are added to the mask in force, so exclusions set by callers still hold. Both
  // parts of kP70Unhurt are among them: 0x800300 contains the leaving bit and 0x2C contains 0xC.
  // An object the pull would not hurt is thus left out of the search too.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x800300);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x2C);
  memory::Store32(list, 0);
  memory::Store32(list + 4, 0);
  // The pushed mask applies to the ray cast below and has to be popped straight after it, or later
  // queries would inherit these exclusions.
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f at = P70PositionOf(c, owner);
  const uint32_t heading = PowerCallSlot(c, owner, core::kSlotHeading) & 0xFFFF;
  world::kCastRayAtObjectsDefault(c, at.x, at.y, at.z, heading, float(radius), kPower70SearchSector(), 0, 0x12, list, 0,
                              0.0f, 0);
  core::kPopQueryExcludeMask(c);
  // Emptied before the results are examined, so a search that finds nothing leaves no target
  // instead of the old one that is leaving.
  math::kObjectHandleSet(c, P70TargetHandle(self), 0);
  uint32_t first = 0, chosen = 0;
  // Each list node holds the next node in its first word and the object at +12. The first object
  // with bit 0x10 in the high mask word wins and stops the walk; otherwise the first object found
  // is taken. For A, B, C with the bit on C alone, C is chosen; with the bit on none, A is.
  for (uint32_t n = memory::Load32(list); n != 0; n = memory::Load32(n)) {
    const uint32_t o = memory::Load32(n + 12);
    if (first == 0) first = o;
    if (uint32_t(core::kGetStateMask(c, o) >> 32) & 0x10) {
      chosen = o;
      break;
    }
  }
  if (chosen == 0) chosen = first;
  if (chosen != 0) math::kObjectHandleSet(c, P70TargetHandle(self), chosen);
  // The list head lives in this stack frame, so its nodes are released before the frame goes, and
  // after the walk that reads them.
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower70AcquireTargetAt, Power70Instance::AcquireTarget, Thiscall);

// The target's position raised by a share of its height; the origin without a target.
uint32_t Power70Instance::TargetAimPoint(X86Context& c, uint32_t self, uint32_t out) {
  const uint32_t target = P70Target(c, self);
  // The origin is also a possible position, so the result cannot tell a caller that there is no
  // target. The phase steps check P70Target before they use this point.
  if (target == 0) {
    memory::Ref<Vec3f>(out) = {0.0f, 0.0f, 0.0f};
    return out;
  }
  Vec3f p = P70PositionOf(c, target);
  const double h = PowerCallSlotFloat(c, target, core::kSlotHeight);
  // A target at z = 2 with height 1.8 and a share of 0.5 is aimed at z = 2.9. The product is
  // rounded by itself before the sum; merging the two steps could change the last bits of the
  // result.
  p.z = float(fpu::Round(c, double(p.z) + fpu::Round(c, h * double(kPower70AimHeight()))));
  memory::Ref<Vec3f>(out) = p;
  return out;
}
GUEST_ROUTINE(kPower70TargetAimPointAt, Power70Instance::TargetAimPoint, Thiscall);

// A sprite at every whole unit of each segment, from its start.
void Power70Instance::DrawBeamSprites(X86Context& c, uint32_t self) {
  const PowerBeam& beam = P70(self).beam;
  guest::StackFrame frame(c);
  const uint32_t edge = frame.Alloc(12);
  // A beam of n points has n - 1 segments, so one with fewer than two points draws nothing.
  for (int32_t i = 0; i < beam.count - 1; ++i) {
    const Vec3f a = memory::Ref<StrandPoint>(beam.points + 24u * uint32_t(i)).position;
    const Vec3f b = memory::Ref<StrandPoint>(beam.points + 24u * uint32_t(i + 1)).position;
    const Vec3f e = PowerDifference(c, b, a);
    memory::Ref<Vec3f>(edge) = e;
    const double len = float(core::kVec3fLength(c, edge));
    // Two points in the same place give length 0, which would be divided by below. Written as a
    // negated test, it also skips a length that is not a number.
    if (!(len > 0.0)) continue;
    const uint32_t sprite = memory::Load32(kP70SpriteWord);
    // The segment's end is left out because the next segment starts there. With a unit of 1, a
    // length of 2.5 gives sprites at 0, 1 and 2, or shares 0, 0.4 and 0.8 of the edge; a length of
    // 2 gives 0 and 1. A segment shorter than one unit still gets the sprite at its start.
    for (double t = 0.0; t < len; t = float(fpu::Round(c, t + double(kP70Unit())))) {
      const double q = fpu::Round(c, t / len);
      audio::kQueueSprite(c, float(fpu::Round(c, double(a.x) + fpu::Round(c, double(e.x) * q))),
                      float(fpu::Round(c, double(a.y) + fpu::Round(c, double(e.y) * q))),
                      float(fpu::Round(c, double(a.z) + fpu::Round(c, double(e.z) * q))), 0.0f,
                      kPower70SpriteSize(), 24, 8, 48, 128, sprite, 0, 0);
    }
  }
}
GUEST_ROUTINE(kPower70DrawBeamSpritesAt, Power70Instance::DrawBeamSprites, Thiscall);

// The hand's world frame: node 19 of the owner's model as its animation player poses it.
uint32_t Power70Instance::HandMatrix(X86Context& c, uint32_t self, uint32_t out) {
  const uint32_t owner = P70(self).base.owner;
  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, owner, kP70RenderSlot), kP70RenderModelSlot);
  const Vec3f at = P70PositionOf(c, owner);
  // The heading is taken as a signed 16-bit value here, while AcquireTarget passes it unsigned:
  // 0xC000 is -16384 here and 49152 there.
  const int32_t heading = int16_t(PowerCallSlot(c, owner, core::kSlotHeading));
  core::kModelNodeMatrixScaled(c, model, at.x, at.y, at.z, heading, owner + kP70AnimationPlayer, kPower70HandNode, out,
                            1.0f);
  return out;
}
GUEST_ROUTINE(kPower70HandMatrixAt, Power70Instance::HandMatrix, Thiscall);

// With a target, the owner faces it and the beam reaches from the hand to its aim point.
void Power70Instance::UpdateBeam(X86Context& c, uint32_t self) {
  const uint32_t target = P70Target(c, self);
  // Without a target the beam is neither re-aimed nor stepped, so it stays as the last update left
  // it.
  if (target == 0) return;
  const uint32_t owner = P70(self).base.owner;
  P70FacePoint(c, owner, P70PositionOf(c, target));
  // The end is set before the step below, so the beam moves toward where the target is on this
  // tick and not where it was on the last one.
  P70(self).beam.end = P70AimPoint(c, self);
  guest::StackFrame frame(c);
  const uint32_t hand = frame.Alloc(48);
  components::kPowerBeamUpdate(c, P70Beam(self), HandMatrix(c, self, hand), kPower70BeamStep());
}
GUEST_ROUTINE(kPower70UpdateBeamAt, Power70Instance::UpdateBeam, Thiscall);

// The ribbon's next pair, across the owner's facing at the beam's tip (at the hand while casting).
void Power70Instance::AddBeamTrailPoint(X86Context& c, uint32_t self) {
  // Zero means that no trail has been created yet, which is the case until UpdateCast reaches the
  // end of the cast.
  if (P70(self).trail == 0) return;
  const uint32_t owner = P70(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), side = frame.Alloc(12);
  if (P70(self).phase == 0) {
    components::kGetNodeWorldPosition(c, owner, kPower70HandNode, point);
  } else {
    kP70BeamPointAt(c, P70Beam(self), point, 1.0f);
  }
  const Vec3f p = memory::Ref<Vec3f>(point);
  const Vec3f s = PowerScaled(c, memory::Ref<Vec3f>(components::kSideDirectionFromAngle16(c, owner, side)),
                              double(kPower70TrailHalfWidth()));
  // The pair is p - s and p + s, so the ribbon is twice the half-width across: for a side
  // direction of length 1, a half-width of 0.15 puts the edges 0.3 apart.
  const Vec3f a = PowerDifference(c, p, s);
  const Vec3f b = {float(fpu::Round(c, double(p.x) + s.x)), float(fpu::Round(c, double(p.y) + s.y)),
                   float(fpu::Round(c, double(p.z) + s.z))};
  components::kAddTrailPoint(c, P70(self).trail, a.x, a.y, a.z, b.x, b.y, b.z, 1.0f);
}
GUEST_ROUTINE(kPower70AddBeamTrailPointAt, Power70Instance::AddBeamTrailPoint, Thiscall);

// Phase 0: aim while the cast plays; at its end the beam shoots out toward the target.
void Power70Instance::UpdateCast(X86Context& c, uint32_t self) {
  const uint32_t owner = P70(self).base.owner;
  AcquireTarget(c, self);
  if (P70Target(c, self) != 0) P70FacePoint(c, owner, P70AimPoint(c, self));
  // Tested for equality, so the shot below happens once and depends on Update running on exactly
  // that tick. UpdateReach uses the same test.
  if (state::GameTick != P70(self).endTick) return;
  Vec3f t;
  if (P70Target(c, self) != 0) {
    t = P70AimPoint(c, self);
  } else {
    guest::StackFrame frame(c);
    const uint32_t dir = frame.Alloc(12);
    // With nothing to aim at, the beam is sent kPower70Reach units from the owner along its
    // heading.
    t = PowerAddScaled(c, P70PositionOf(c, owner), memory::Ref<Vec3f>(camera::kDirectionFromAngle16(c, owner, dir)),
                       double(kPower70Reach()));
  }
  const Vec3f from = P70BeamPoint(c, self, 0.0f);
  // Distance becomes a duration, and the duration becomes ticks. At distance 10 with factors 0.04
  // and 12, v is 0.4 and v * 12 = 4.8, which truncates to 4 ticks.
  const float v = float(fpu::Round(c, P70Length(c, PowerDifference(c, t, from)) * double(kPower70ReachDuration())));
  kP70BeamStartKind2(c, P70Beam(self), v);
  int32_t n = int32_t(core::TruncInt64(fpu::Round(c, double(v) * double(kPower70Reach()))));
  // A distance of 4 gives 1.92, truncated to 1 and raised to 2. The minimum also keeps endTick
  // later than the current tick; with n = 0, UpdateReach's equality test would look for a tick
  // that has already gone by.
  if (n <= 1) n = 2;
  P70(self).endTick = state::GameTick + n;
  P70(self).trail = effects::kCreateTrail(c, 3, 1000, kPower70TrailSeconds(), 2, 24, 8, 48, 60);
  // Both pairs are added while phase is still 0, so they lie at the hand. Setting the phase
  // earlier would put them at the beam's tip, and calling this before the trail exists would add
  // nothing.
  AddBeamTrailPoint(c, self);
  AddBeamTrailPoint(c, self);
  P70PlaySounds(c, owner, kPower70CastSound, kPower70CastSoundSecond);
  P70(self).phase = 1;
}
GUEST_ROUTINE(kPower70UpdateCastAt, Power70Instance::UpdateCast, Thiscall);

// Phase 1: the beam reaches out; at the reach's end it latches.
void Power70Instance::UpdateReach(X86Context& c, uint32_t self) {
  const uint32_t owner = P70(self).base.owner;
  // A target that leaves during the reach can still be replaced here, and UpdateBeam then bends
  // the beam to the new one. With no target at all the phase still runs to its end, and UpdatePull
  // finishes the power.
  AcquireTarget(c, self);
  UpdateBeam(c, self);
  AddBeamTrailPoint(c, self);
  if (state::GameTick != P70(self).endTick) return;
  const int32_t length = kPlayOwnerAnimationByName(c, owner, 0, kPower70LatchAnimation, 1, kPower70Blend(), 0x806,
                                                P70Field(self, offsetof(Power70Instance, animation)));
  // The pull starts halfway through the latch animation; the division drops a remainder, so a
  // length of 31 waits 15 ticks.
  P70(self).endTick = state::GameTick + length / 2;
  kStartKind5(c, P70Beam(self), kPower70LatchSlack());
  P70PlaySounds(c, owner, kPower70LatchSound, kPower70LatchSoundSecond);
  P70(self).phase = 2;
}
GUEST_ROUTINE(kPower70UpdateReachAt, Power70Instance::UpdateReach, Thiscall);

// Phase 2: once the latch has played for its wait, the owner is pulled to the target until it
// arrives or bumps into something, which takes the damage.
void Power70Instance::UpdatePull(X86Context& c, uint32_t self) {
  const uint32_t owner = P70(self).base.owner;
  const uint32_t target = P70Target(c, self);
  // This phase does not search again: losing the target ends the pull instead of switching to
  // another object.
  if (target == 0 || (core::kGetStateMask(c, target) & kP70Leaving)) {
    components::kRequestState(c, owner, kP70DiveState);
    // Cleared after the state request, so the countdown is zero whatever the request stored there.
    memory::Store32(owner + kP70DiveChain, 0);
    P70(self).phase = 3;
    return;
  }
  // Comes before the wait below, so the owner keeps facing the target and the beam keeps following
  // it while the latch plays.
  UpdateBeam(c, self);
  if (state::GameTick < P70(self).endTick) return;
  const Vec3f d = PowerDifference(c, P70AimPoint(c, self), P70PositionOf(c, owner));
  const double dist = P70Length(c, d);
  // Arrival means being closer to the aim point than the owner's radius plus a margin: 0.5 + 0.5
  // gives 1 unit. The distance was measured before this tick's move, so a move that brings the
  // owner within reach without a bump is noticed on the next update.
  const double reach = fpu::Round(c, PowerCallSlotFloat(c, owner, core::kSlotRadius) + double(kPower70ArrivalMargin()));
  kSetLength(c, P70Beam(self), float(fpu::Round(c, dist * double(kPower70PullRate()))));
  guest::StackFrame frame(c);
  const uint32_t step = frame.Alloc(12), met = frame.Alloc(4);
  // Zero stands for "met nothing". It has to be set here because the word is read below even when
  // the move is skipped.
  memory::Store32(met, 0);
  // An owner already at the aim point has no direction to be pulled in: it is not moved (the
  // speed over a zero distance would move it to no position at all) and has arrived.
  uint32_t moved = 0;
  if (dist > 0.0) {
    // Scaling by speed over distance gives a step of constant length, however far the target is.
    // For d = (3, 0, 4) the distance is 5, and a speed of 30 gives a factor of 6 and the step (18,
    // 0, 24), of length 30.
    memory::Ref<Vec3f>(step) = PowerScaled(c, d, fpu::Round(c, double(kPower70PullSpeed()) / dist));
    moved = core::kMoveWithCollision(c, owner, step, 0, 0, met, 0);
  }
  // Either of the two low result bits of the move, or being within reach, ends the pull; otherwise
  // the phase stays at 2 and the next update pulls again.
  if (!(moved & 3) && !(reach > dist)) return;
  const float damage = kScaledValue(c, self);
  const uint32_t hit = memory::Load32(met);
  // The object met takes the damage, and it need not be the target: something standing in the way
  // is hit instead. Arriving by distance without meeting anything deals no damage.
  if (hit != 0 && !(core::kGetStateMask(c, hit) & kP70Unhurt)) {
    effects::kSpawnImpactEffectBetween(c, PowerCallSlot(c, owner, core::kSlotPosition), kPower70ImpactSize(), owner, hit, 0);
    mainloop::kTryHeroPowerProc(c, hit, owner, P70(self).base.descriptor + uint32_t(offsetof(PowerDescriptor, keyName)));
    uint32_t flags = 0x08000000;
    const double roll = kRandomFloat(c, self);
    // The extra flag 0x800 is set when the roll falls below the level's stat, so a stat of 0.25
    // sets it for a roll of 0.1 but not for 0.25.
    if (roll < double(kStatTableGetNamed11(c, P70Stats(self), mainloop::kEffectivePowerLevel(c, P70(self).base.level))))
      flags = 0x08000800;
    mainloop::kApplyDamage(c, hit, owner, damage, damage, flags, 0, 0, 0, 0);
  }
  const int32_t length = kPlayOwnerAnimationByName(c, owner, 0, kPower70CloseAnimation, 0, kPower70CloseBlend(), 0x802,
                                                P70Field(self, offsetof(Power70Instance, animation)));
  // Replaces the latch's end tick, so that phase 3 waits for the closing animation before
  // EndWhenDue ends the power.
  P70(self).endTick = state::GameTick + length;
  P70(self).phase = 3;
}
GUEST_ROUTINE(kPower70UpdatePullAt, Power70Instance::UpdatePull, Thiscall);

void Power70Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  // The phase is read once per update, so a step that advances it hands over on the next update.
  // The normal path is 0, 1, 2, 3, and any other value does nothing.
  switch (P70(self).phase) {
    case 0:
      UpdateCast(c, self);
      break;
    case 1:
      UpdateReach(c, self);
      break;
    case 2:
      UpdatePull(c, self);
      break;
    case 3:
      EndWhenDue(c, self);
      break;
    default:
      break;
  }
}
GUEST_ROUTINE(kPower70InstanceUpdateAt, Power70Instance::Update, Thiscall);

// While reaching, the hook rides the beam's tip facing back along the owner's heading; the
// beam's sprites show while it reaches and while it pulls.
void Power70Instance::Draw(X86Context& c, uint32_t self) {
  const int32_t phase = P70(self).phase;
  // A cast without a target still runs through its phases, but neither hook nor beam sprites are
  // drawn for it.
  if ((phase != 1 && phase != 2) || P70Target(c, self) == 0) return;
  if (phase == 1) {
    const uint32_t owner = P70(self).base.owner;
    guest::StackFrame frame(c);
    const uint32_t dir = frame.Alloc(12), m = frame.Alloc(48), m2 = frame.Alloc(48);
    const Vec3f d = memory::Ref<Vec3f>(camera::kDirectionFromAngle16(c, owner, dir));
    const Vec3f p = P70BeamPoint(c, self, 1.0f);
    math::kSetFromDirection(c, m, p.x, p.y, p.z, -d.x, -d.y, -d.z, 1.0f);
    math::kMatrix43SetIdentity(c, m2);
    // The scale starts from an identity matrix and leaves the first row at 1, so the hook is
    // enlarged along two of its axes only. It is then combined with the placement matrix m.
    math::kScaleRows(c, m2, 1.0f, kPower70HookScale(), kPower70HookScale());
    math::kMatrix43Multiply(c, m2, m2, m);
    core::kDrawModel(c, P70(self).hookModel, P70(self).hookModelSecond, p.x, p.y, p.z, 1, m2, 0, 0xFFFFFFFFu,
                  0xFFFFFFFFu);
  }
  DrawBeamSprites(c, self);
}
GUEST_ROUTINE(kPower70InstanceDrawAt, Power70Instance::Draw, Thiscall);

}  // namespace powers
