// Power 76: the held beam. The start animation turns the hero to its enemy; from the step it
// has played out the beam grows from node 9 of the hero's model, looks each step for the
// nearest object on its line, bends its far end to that object's height, is cut short by
// obstacles, strikes once with a push and damages every 15 ticks. Holding is free for 60 beam
// steps; after that energy is charged and a release ends the beam.

#include "title/powers/power76.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/contacts.h"
#include "title/powers/power72_79_tables.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;
using U = uint32_t;

// These are typed handles on routines reached by address, each with its calling convention. The
// step visuals and damage entries use the same address constants under which EmitStepVisuals and
// DamageTarget are registered below, so their signatures must stay in step with those two.
constexpr Entry<kPower05InstanceSetTargetAt, Thiscall, void(uint32_t self, uint32_t object)> kP76BeamSetTarget;
constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)> kP76Reinit;
constexpr Entry<0x75087, Thiscall,
                void(uint32_t self, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                     uint32_t cc, uint32_t unused, uint32_t kind)>
    kP76InitQuadRecord;
constexpr Entry<kPower76StepVisualsAt, Thiscall, void(uint32_t self, float ratio)> kP76StepVisuals;
constexpr Entry<kPower76DamageTargetAt, Thiscall, void(uint32_t self)> kP76DamageTarget;

// The names sit in slots of 32 bytes. Start and beam are pairs, so the second name of each is
// found at +32 and needs no constant of its own; the close pair is spelled out because its two
// names are passed separately.
constexpr uint32_t kP76StartAlt = kPower76Names, kP76BeamAlt = kPower76Names + 64, kP76Arm = kPower76Names + 128,
                   kP76CloseAlt = kPower76Names + 160, kP76Close = kPower76Names + 192,
                   kP76BeamSound = kPower76Names + 224, kP76StartSound = kPower76Names + 256;
// Virtual slot numbers, not byte offsets. The first four are called on game objects, the last on
// the render part that slot 38 returns.
constexpr uint32_t kP76HeadingSlot = 3, kP76RadiusSlot = 5, kP76HeightSlot = 7, kP76RenderPartSlot = 38,
                   kP76PartModelSlot = 1;
// Byte offsets into different objects: the player, track and candidate fields belong to the hero,
// the power name to the descriptor, the half sizes to a hit object and the clip rate to an
// animation item.
constexpr uint32_t kP76AnimationPlayer = 164, kP76TrackCount = 168, kP76TrackFlags = 170, kP76CandidateList = 432,
                   kP76PowerName = 260, kP76BoxHalfSizes = 24, kP76ClipRate = 20;
// The state mask has 64 bits. The first two values test its low half; the third is tested after a
// shift right by 32, so 0x10 there means bit 36 of the whole mask.
constexpr uint32_t kP76RectBit = 0x2000, kP76GoneBit = 0x800000, kP76KnockableHighBit = 0x10;
constexpr uint8_t kP76PlayedOut = 0x80;
constexpr int32_t kP76OriginNode = 9, kP76QueryCapacity = 64, kP76MoveMode = 8, kP76SustainAfter = 60,
                  kP76DamageEvery = 15, kP76FlashTicks = 75, kP76ReleasedFlashTicks = 45, kP76ShimmerPairs = 20,
                  kP76CorePairs = 6, kP76OpeningRounds = 3;

// Gives a live reference into guest memory, valid only as long as the instance exists. Update can
// lose the instance in its last call, so nothing may go through this afterwards.
Power76Instance& P76(uint32_t self) { return memory::Ref<Power76Instance>(self); }
uint32_t P76Handle(uint32_t self) { return self + offsetof(Power76Instance, target); }
// The first name of a pair for the variant form, the second otherwise.
uint32_t P76PairItem(X86Context& c, uint32_t owner, uint32_t pair) {
  // Works only for names laid out as pairs: kP76BeamAlt gives offset 64 for the variant form and
  // 96 otherwise. Callers test the result for 0 and then skip the animation.
  return PowerPackItem(c, owner, memory::Load8(owner + kHeroVariant) != 0 ? pair : pair + 32);
}
// An integer part as the title converts it: 0 when it is out of the 32-bit range.
int32_t P76Int(double v) { return v >= -2147483648.0 && v < 2147483648.0 ? int32_t(v) : 0; }
// Written as a negated test so that NaN ends up as 0 rather than passing through.
double P76Clamp01(double v) { return !(v > 0.0) ? 0.0 : (v > 1.0 ? 1.0 : v); }

// The table supplies this class's own destructor, step and draw routines. Both Construct and
// Destruct store its address in the instance.
const dispatch::OwnedVtable kPower76InstanceTable = PowerInstanceTable72To79(
    "Power76Instance", &guest::Thunk<&Power76Instance::DeletingDestructor, Thiscall>,
    &guest::Thunk<&Power76Instance::Update, Thiscall>, &guest::Thunk<&Power76Instance::Draw, Thiscall>);

// Node 9 of the owner's model, placed at its position and heading, into beamOrigin.
void P76OriginPoint(X86Context& c, uint32_t self) {
  const uint32_t owner = P76(self).base.owner;
  // Two calls in a row: the owner's slot 38 yields the render part, and slot 1 of that part yields
  // the model whose node is read.
  const uint32_t model = PowerCallSlot(c, PowerCallSlot(c, owner, kP76RenderPartSlot), kP76PartModelSlot);
  const Vec3f at = PowerObjectPosition(c, owner);
  // Only the low 16 bits of the slot's result count, taken as a signed angle: 0xFFFF becomes -1,
  // not 65535.
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP76HeadingSlot));
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP76AnimationPlayer, kP76OriginNode,
                             self + offsetof(Power76Instance, beamOrigin), 0, 1.0f);
}

Vec3f P76Facing(X86Context& c, uint32_t owner) {
  guest::StackFrame frame(c);
  const uint32_t f = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, owner, f);
  // The vector is copied out by value before the frame gives its stack space back, so the caller
  // never holds an address inside it.
  return memory::Ref<Vec3f>(f);
}

// The owner's channel component, reset when it has one.

// The opening's templates, with `alpha` as A's and B's start alpha (100 at construction).
void P76ReinitOpening(X86Context& c, uint32_t alpha) {
  // The templates live at fixed addresses and not in the instance, so whatever alpha was written
  // last stays there. Construct therefore sets 100 again, undoing the fade that an earlier beam's
  // EmitStepVisuals left behind.
  kP76Reinit(c, kPower76OpeningA, 200, 50, 50, alpha, 200, 50, 50, U(-64), kPower76OpeningASize0(),
             kPower76OpeningASize1(), 0.0f, 1, 1, 8, 0);
  kP76Reinit(c, kPower76OpeningB, 200, 50, 50, alpha, 200, 50, 50, U(-64), kPower76OpeningBSize0(),
             kPower76OpeningBSize1(), 0.0f, 0, 1, 8, 0);
}
// The same alpha is passed for both ends, so the mark doesn't fade by itself. Construct sets 26
// and Destruct sets 0, again on a template outside the instance.
void P76ReinitMark(X86Context& c, uint32_t alpha) {
  kP76Reinit(c, kPower76Mark, 255, 0, 0, alpha, 200, 20, 10, alpha, kPower76MarkSize(), kPower76MarkSize(), 0.0f, 0,
             0, 6, 0);
}

// Three global draws mapped to r x c1 - c2, normalised.
Vec3f P76RandomOffsetVector(X86Context& c) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  float d[3];
  // The draws fill x, y and z in that order from the global generator. Adding, removing or
  // reordering a draw shifts the random numbers of whatever draws next.
  for (float& x : d)
    x = float(fpu::Round(
        c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kPower76OffsetScale())) - double(kPower76OffsetBias())));
  memory::Ref<Vec3f>(v) = {d[0], d[1], d[2]};
  math::kVec3fNormalize(c, v, frame.Alloc(12));
  return memory::Ref<Vec3f>(v);
}

// The start step: turning to the enemy until the start animation has played out, then the
// beam's animations and sounds. False while the beam has not begun.
bool P76Start(X86Context& c, uint32_t self) {
  const uint32_t owner = P76(self).base.owner;
  // While the played-out bit is clear, each step only repeats the target search and reports false,
  // which makes Update return before it touches any beam state.
  if ((memory::Load8(owner + kP76TrackFlags) & kP76PlayedOut) == 0) {
    kFindTargetInRange(c, owner, 0.0f, kPower76AimRange(), 0.0f, 0, 1, 0, 16, 0);
    return false;
  }
  // Replaces the tick stored at construction, so the opening flash is timed from the beam's first
  // step and not from the start of the turn.
  P76(self).mainStartTick = state::GameTick;
  if (const uint32_t beam = P76PairItem(c, owner, kP76BeamAlt)) {
    // The rate is written into the animation item itself, before the push, so the item keeps it
    // for later uses too.
    memory::StoreF32(beam + kP76ClipRate, kPower76BeamClipRate());
    animation::kAnimationPlayerPushBlended(c, owner + kP76AnimationPlayer, beam, kPower76BeamBlend(), 0x803);
  }
  // Only the non-variant form gets the arm animation and the channel component. The channel is the
  // track count, read as a signed byte after the pushes, less 2: a count of 3 gives channel 1.
  if (memory::Load8(owner + kHeroVariant) == 0) {
    if (const uint32_t arm = PowerPackItem(c, owner, kP76Arm))
      animation::kAnimationPlayerPushBlended(c, owner + kP76AnimationPlayer, arm, kPower76BeamBlend(), 0x3801);
    components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP76TrackCount))) - 2,
                                   kPower76ChannelBlend(), 0);
  }
  if (const uint32_t loop = PowerPackSample(c, owner, kP76BeamSound)) {
    // The loop's handle is kept because Destruct has to stop it. The start sound below plays once
    // and its handle is dropped.
    P76(self).sound = script::kPlaySound(c, loop, owner, 1.0f);
    script::kHoldSound(c, P76(self).sound);
  }
  if (const uint32_t once = PowerPackSample(c, owner, kP76StartSound))
    script::kPlaySound(c, once, owner, kPower76StartVolume());
  // From now on Update skips this routine. Returning true lets the same step go on as the first
  // beam step.
  P76(self).started = 1;
  return true;
}

// The nearest object on the beam's line from the owner: the target (or none, for an object
// that may not be held) and its distance. Returns nearest; `lastHit` gets the last hit distance.
double P76Search(X86Context& c, uint32_t self, double& lastHit) {
  // Takes the line from the owner towards beamEnd as the previous step left it, since Update
  // renews beamEnd only after this search.
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P76(self).base.owner;
  const double length = kPower76Length();
  const Vec3f at = PowerObjectPosition(c, owner);
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4 * kP76QueryCapacity);
  const uint32_t ray = frame.Alloc(sizeof(math::Segment2D)), rect = frame.Alloc(sizeof(math::OrientedRect));
  const uint32_t circle = frame.Alloc(sizeof(math::Circle2D)), own = frame.Alloc(sizeof(math::Circle2D));
  const uint32_t hit = frame.Alloc(4), centre = frame.Alloc(12);
  // The low word includes the bit tested as kP76GoneBit, so objects in that state are among those
  // the pushed mask names. The mask must be popped on every path, which is why the zero-direction
  // case below skips the loop instead of returning.
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  core::kPushQueryExcludeMask(c, mask);
  core::kQueryObjectsInBox(c, float(R(at.x - length)), float(R(at.y - length)), float(R(at.z - length)),
                        float(R(at.x + length)), float(R(at.y + length)), float(R(at.z + length)), list,
                        kP76QueryCapacity);
  // The target is chosen afresh each step. If the loop accepts nothing, the handle stays empty and
  // Update takes its no-target branch.
  math::kObjectHandleSet(c, P76Handle(self), 0);
  // Starting from the full length means that a hit at or beyond it never counts, and that the full
  // length is what the caller gets when nothing is found.
  double nearest = length;
  lastHit = kPower76FirstHit();
  // The direction in the plane, each component kept to the grid of the aim unit. A beam end
  // still at the owner's position gives no direction, and then no search.
  const double dx = R(double(P76(self).beamEnd.x) - at.x), dy = R(double(P76(self).beamEnd.y) - at.y);
  // Construct leaves beamEnd at the owner's position because reach is 0, so an owner that hasn't
  // moved since gives a length of 0 on the first beam step. The test then also prevents a division
  // by zero in the grid.
  const double norm = std::sqrt(R(R(dx * dx) + R(dy * dy)));
  if (norm > 0.0) {
    // Scales the unit component, adds the bias, cuts to a whole number and multiplies by the unit,
    // rounding after each operation. The order of the roundings decides which grid value comes
    // out.
    auto grid = [&](double v) {
      const double s = R(R(R(v / norm) * double(kPower76AimScale())) + double(kPower76AimBias()));
      return float(R(double(fpu::Truncate(s)) * double(kPower76AimUnit())));
    };
    memory::Ref<math::Segment2D>(ray) = {at.x, at.y, grid(dx), grid(dy)};
    const float ownRadius = float(PowerCallSlotFloat(c, owner, kP76RadiusSlot));
    const double margin = kPower76Margin();
    // Reads 63 entries at most, leaving the last of the 64 slots unread, and stops earlier at the
    // first zero entry.
    for (uint32_t i = 0; i + 1 < uint32_t(kP76QueryCapacity); ++i) {
      const uint32_t object = memory::Load32(list + 4 * i);
      if (object == 0) break;
      const bool boxed = (core::kGetStateMask(c, object) & kP76RectBit) != 0;
      const Vec3f p = PowerObjectPosition(c, object);
      const float radius = float(PowerCallSlotFloat(c, object, kP76RadiusSlot));
      // Cleared for each object, so a test that writes no distance counts as a miss and can't
      // reuse the previous object's hit.
      memory::StoreF32(hit, 0.0f);
      if (boxed) {
        memory::Ref<Vec3f>(centre) = p;
        core::kOrientedRectConstruct(c, rect, centre, radius, object + kP76BoxHalfSizes,
                         uint16_t(PowerCallSlot(c, object, kP76HeadingSlot)));
        math::kSegmentRectTest(c, ray, rect, hit, 0, 0);
      } else {
        memory::Ref<math::Circle2D>(circle) = {p.x, p.y, radius};
        math::kSegmentCircleTest(c, ray, circle, hit);
      }
      const double h = memory::LoadF32(hit);
      // The comparison is strict, so of two objects at the same distance the one listed first is
      // kept. Zero, negative and NaN distances are passed over.
      if (!(h > 0.0 && h < nearest)) continue;
      bool overlaps;
      // An object that already overlaps the owner is skipped, so the beam reaches past something
      // the hero stands against. The margin goes into the rectangle test as an argument, but is
      // taken off both radii for two circles.
      if (boxed) {
        memory::Ref<math::Circle2D>(own) = {at.x, at.y, ownRadius};
        overlaps = math::kCircleRectTest(c, own, rect, float(margin));
      } else {
        memory::Ref<math::Circle2D>(own) = {at.x, at.y, float(R(ownRadius - margin))};
        memory::Ref<math::Circle2D>(circle) = {p.x, p.y, float(R(radius - margin))};
        overlaps = math::kDistanceTest2D(c, own, circle, 0);
      }
      if (overlaps) continue;
      // The distance shrinks even when the object can't become the target, so nearest may be below
      // the full length while the handle is empty. A later, closer object replaces an earlier
      // choice.
      nearest = h;
      lastHit = h;
      kP76BeamSetTarget(c, self, object);
    }
  }
  core::kPopQueryExcludeMask(c);
  return nearest;
}

}  // namespace

uint32_t Power76::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power76Instance));
  // Without memory no instance is made and the caller gets 0.
  if (at == 0) return 0;
  // Heading and position fill the two parameters that Construct leaves unnamed and ignores; it
  // reads the direction and place from the owner instead. This object itself is passed as the
  // descriptor.
  return Power76Instance::Construct(c, at, uint32_t(heading), position, level, owner, self);
}
GUEST_VIRTUAL(kPower76Descriptor, kDescriptorStartSlot, Power76::CreateInstance, Thiscall);

uint32_t Power76::FindTargetFor(X86Context& c, uint32_t, uint32_t hero) {
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  // The same exclusion mask as the beam's own search, so both leave out the same objects.
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  core::kPushQueryExcludeMask(c, mask);
  const float range =
      float(fpu::Round(c, PowerCallSlotFloat(c, hero, kP76RadiusSlot) * double(kPower76SeekRadiusFactor())));
  const uint32_t found =
      kFindTargetInRange(c, hero, range, kPower76SeekRangeA(), kPower76SeekRangeB(), 0, 0, 0, 18, 0);
  core::kPopQueryExcludeMask(c);
  // The search result is already held in a local, so the hero's candidate list can be emptied
  // before returning.
  math::kReleaseLinks(c, hero + kP76CandidateList);
  return found;
}
GUEST_VIRTUAL(kPower76Descriptor, kPower76FindTargetForSlot, Power76::FindTargetFor, Thiscall);

uint32_t Power76Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  // Set after the base constructor has run, so that this class's table is the one that stays.
  P76(self).base.vtable = kPower76InstanceTable.address();
  P76(self).mainStartTick = state::GameTick;
  math::kObjectHandleInit(c, P76Handle(self));
  components::kParticleGroupRefConstruct(c, self + offsetof(Power76Instance, particleGroup));
  {
    Power76Instance& p = P76(self);
    // A sound of -1 means none is playing; Destruct stops only handles of 0 or more, so an
    // instance that dies during the start animation stops nothing.
    p.sound = -1;
    p.beamVector = p.visibleBeam = {};
    p.floorQuad.next = p.floorQuad.prev = 0;
  }
  P76ReinitOpening(c, 100);
  P76ReinitMark(c, 26);
  P76(self).base.word36 = state::GameTick;
  P76(self).base.kind = kP76MoveMode;
  // This is the animation whose played-out flag P76Start waits for.
  if (const uint32_t start = P76PairItem(c, owner, kP76StartAlt))
    animation::kAnimationPlayerPushBlended(c, owner + kP76AnimationPlayer, start, kPower76StartBlend(), 0x806);

  P76OriginPoint(c, self);
  {
    Power76Instance& p = P76(self);
    // All four heights start from the node's height, so neither the ramp to a target nor the
    // return from one begins with a jump. The origin must therefore be computed first.
    p.endHeight = p.targetHeight = p.freeHeight = p.startHeight = p.beamOrigin.z;
    p.reach = 0.0f;
  }
  const Vec3f facing = P76Facing(c, owner);
  // Reach has just been set to 0, so this distance is 0 and beamEnd starts at the owner's
  // position, at the node's height.
  const double out = fpu::Round(c, double(P76(self).reach) * double(kPower76Length()));
  Vec3f end = PowerAddScaled(c, PowerObjectPosition(c, owner), facing, out);
  end.z = P76(self).endHeight;
  P76(self).beamEnd = end;

  const Vec3f origin = P76(self).beamOrigin;
  kP76InitQuadRecord(c, self + offsetof(Power76Instance, floorQuad), origin.x, origin.y, origin.z,
                     kPower76QuadSize(), 1.0f, 200, 20, 10, 36, 0);
  Power76Instance& p = P76(self);
  p.targetSteps = p.idleSteps = 0;
  // Update adds 1 per beam step, so growth reaches 0 on the ninth and 1 on the tenth. Until then
  // Draw returns at once and no end sparks are emitted, while the search and the sounds already
  // run.
  p.growth = -9;
  p.maxReach = 0.0f;
  p.started = 0;
  p.impactDone = 0;
  p.beamSteps = 0;
  return self;
}
GUEST_ROUTINE(kPower76InstanceConstructAt, Power76Instance::Construct, Thiscall);

void Power76Instance::Destruct(X86Context& c, uint32_t self) {
  // Puts this class's table back before tearing down, and leaves the base destructor to run last,
  // once the sound, the list node and the target handle have been let go.
  P76(self).base.vtable = kPower76InstanceTable.address();
  PowerResetAnimChannel(c, P76(self).base.owner);
  if (P76(self).sound >= 0) {
    script::kStopSound(c, P76(self).sound);
    P76(self).sound = -1;
  }
  // The node is stored inside the instance, so it has to leave its lists before the memory can be
  // freed.
  const uint32_t node = self + offsetof(Power76Instance, floorQuad);
  core::kUnlinkListNode(c, node);
  core::kListNodeUnlink(c, node);
  P76ReinitMark(c, 0);
  math::kReleaseLinks(c, P76Handle(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower76InstanceDestructAt, Power76Instance::Destruct, Thiscall);

uint32_t Power76Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of the flags asks for the memory to be freed as well. The address returned is then only
  // a value and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower76InstanceDeletingDestructorAt, Power76Instance::DeletingDestructor, Thiscall);

// The order matters: origin, search, height and growth, strike, beam end and obstacles, visuals,
// damage and finally the charge, which may destroy the instance.
void Power76Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P76(self).base.owner;
  if (P76(self).started == 0 && !P76Start(c, self)) return;
  const int32_t now = state::GameTick;
  const double length = kPower76Length();

  // The origin, and the floor mark a unit ahead of it, lowered by a share of the owner's height.
  P76OriginPoint(c, self);
  const Vec3f facing = P76Facing(c, owner);
  {
    Vec3f q = PowerAddScaled(c, P76(self).beamOrigin, facing, 1.0);
    const double drop = R(double(kPower76QuadDrop()) * PowerCallSlotFloat(c, owner, kP76HeightSlot));
    q.z = float(R(q.z - drop));
    mainloop::GridNode& n = P76(self).floorQuad;
    n.x = q.x, n.y = q.y, n.z = q.z;
    // Called after the new coordinates are stored, so the grid move sees the mark's present
    // position.
    core::kCellGridMove(c, self + offsetof(Power76Instance, floorQuad));
    // Pairs this step's origin with the previous step's end, because beamEnd is renewed further
    // down. The end sparks take their backward direction from this vector.
    P76(self).beamVector = PowerDifference(c, P76(self).beamEnd, P76(self).beamOrigin);
  }

  double lastHit = 0.0;
  const double nearest = P76Search(c, self, lastHit);
  const uint32_t handle = P76Handle(self);

  // Reach and the far end's height.
  const double one = 1.0;
  // Here frac is the share of the full length that the beam aims for, and limit caps the reach.
  // Without a target both stay 1.
  double frac = one, limit = one;
  const double growthSteps = kPower76GrowthSteps();
  if (components::kObjectHandleDiffers(c, handle, 0) != 0) {
    // The count is used before it goes up, so the first step with a target has a ramp of 0 and
    // leaves the height where it was.
    const double ramp = std::min(one, R(double(P76(self).targetSteps) * double(kPower76RampRate())));
    P76(self).targetSteps += 1;
    P76(self).idleSteps = 0;
    const uint32_t target = core::kObjectHandleGet(c, handle);
    const bool boxed = (core::kGetStateMask(c, target) & kP76RectBit) != 0;
    // A boxed target is measured by its hit distance as it is; a round one has the stand-off taken
    // away.
    const double dist = boxed ? lastHit : R(nearest - double(kPower76StandOff()));
    frac = P76Clamp01(R(dist * double(kPower76ShareScale())));
    double h = PowerCallSlotFloat(c, target, kP76HeightSlot);
    if (h < double(kPower76LowestHeight())) h = 0.0;
    const double targetZ = PowerObjectPosition(c, target).z, ownerZ = PowerObjectPosition(c, owner).z;
    // The sag is 0 when frac is 1 and grows as the target gets closer, since both factors then
    // increase.
    const double sag = R(R(R(one - frac) * R(length - dist)) * double(kPower76Sag()));
    // Takes the target's raised height, less the owner's height above the target, less the sag.
    // With target z 10, h 5, owner z 12 and sag 1 this is 15 - 2 - 1 = 12.
    const double aim = R(R(R(targetZ + h) - R(ownerZ - targetZ)) - sag);
    Power76Instance& p = P76(self);
    // Blends from the free height towards the aim: from 20 to 40 with a ramp of 0.25 gives 25.
    const float height = float(R(double(p.freeHeight) + R(R(aim - double(p.freeHeight)) * ramp)));
    p.endHeight = p.targetHeight = height;
    // The target is let go while the beam hasn't grown as far as it, or while the end is more than
    // 1 above the aim. Growth then goes on over the full length, with limit holding the reach at
    // the target's distance, and no strike or damage follows in this step.
    if (frac > double(p.reach) || double(height) > R(aim + 1.0)) {
      math::kObjectHandleSet(c, handle, 0);
      limit = frac;
      frac = one;
    } else {
      // Holds growth to the steps needed for this distance. If the full length took 20 steps, a
      // frac of 0.5 would cut 15 back to 10; should the target go, the beam grows on from there
      // instead of leaping to full length.
      P76(self).growth = std::min(P76(self).growth, P76Int(R(frac * growthSteps)));
    }
  } else {
    Power76Instance& p = P76(self);
    // Counted before use, so the height begins its way back to the origin's level on the first
    // step without a target. Storing it as freeHeight gives the next target's ramp its starting
    // point.
    p.idleSteps += 1;
    p.targetSteps = 0;
    const double t = std::min(one, R(double(p.idleSteps) * double(kPower76IdleRate())));
    const float height =
        float(R(double(p.targetHeight) + R(R(double(p.beamOrigin.z) - double(p.targetHeight)) * t)));
    p.endHeight = p.freeHeight = height;
  }
  P76(self).growth += 1;
  // A beam that would grow to nothing keeps its reach, and its sparks wait.
  double ratio = 0.0;
  // A whole step count of 0 would mean dividing by zero. Negative growth is clamped to a ratio of
  // 0, so reach stays 0 through the initial wait.
  if (const int32_t full = P76Int(R(frac * growthSteps)); full != 0) {
    ratio = P76Clamp01(R(double(P76(self).growth) / double(float(full))));
    P76(self).reach = float(std::min(ratio, limit));
  }

  // The one strike with a push, when the beam first reaches further than before.
  if (P76(self).impactDone == 0 && components::kObjectHandleDiffers(c, handle, 0) != 0 && P76(self).reach > P76(self).maxReach) {
    const uint32_t target = core::kObjectHandleGet(c, handle);
    // A target without this bit leaves impactDone at 0, so the strike stays available for a later
    // target, provided reach then passes its former maximum.
    if (((core::kGetStateMask(c, target) >> 32) & kP76KnockableHighBit) != 0) {
      P76(self).impactDone = 1;
      guest::StackFrame frame(c);
      const uint32_t dir = frame.Alloc(12), unit = frame.Alloc(12);
      memory::Ref<Vec3f>(dir) = PowerDifference(c, PowerObjectPosition(c, target), PowerObjectPosition(c, owner));
      math::kVec3fNormalize(c, dir, unit);
      const int32_t level = mainloop::kEffectivePowerLevel(c, P76(self).base.level);
      // The unit vector from owner to target is stretched by the effective level, so the push
      // grows in proportion to it.
      memory::Ref<Vec3f>(unit) =
          PowerScaled(c, memory::Ref<Vec3f>(unit), R(double(level) * double(kPower76PushPerLevel())));
      // From level 4 on the strike uses the higher value and a different flag word. The value is
      // passed twice, where DamageTarget passes a lower and an upper one.
      const bool strong = level >= 4;
      const float v = strong ? kPower76ImpactHigh() : kPower76ImpactLow();
      mainloop::kApplyDamage(c, target, owner, v, v, strong ? 0x10000020u : 0x08000020u, 0, 0, 0, unit);
    }
  }
  // Must come after the strike test, which compares this step's reach with the maximum of earlier
  // steps.
  P76(self).maxReach = std::max(P76(self).maxReach, P76(self).reach);

  // The beam at full length, then as far as it is out, cut where the sweep meets something.
  {
    const Vec3f at = PowerObjectPosition(c, owner);
    Power76Instance& p = P76(self);
    // The end lies at the full length from the owner whatever the reach, as the next step's search
    // needs only its direction. What is shown is held separately in visibleBeam.
    p.beamEnd = {float(R(at.x + R(double(facing.x) * length))), float(R(at.y + R(double(facing.y) * length))),
                 p.endHeight};
    const Vec3f span = PowerDifference(c, p.beamEnd, p.beamOrigin);
    // Scaled by both shares: a frac of 0.5 at a reach of 0.5 shows a quarter of the span.
    p.visibleBeam = PowerScaled(c, PowerScaled(c, span, frac), p.reach);
    guest::StackFrame frame(c);
    const uint32_t point = frame.Alloc(12), flat = frame.Alloc(12);
    // The sweep takes the point as its start and, on a hit, the code reads the place of contact
    // back from it.
    memory::Ref<Vec3f>(point) = p.beamOrigin;
    const Vec3f v = p.visibleBeam;
    double f = frac;
    if (core::kSweepTestObjects(c, point, v.x, v.y, v.z, kPower76SweepRadius(), 1, 0, 0) != 0) {
      memory::Ref<Vec3f>(flat) = PowerDifference(c, memory::Ref<Vec3f>(point), P76(self).beamOrigin);
      const double run = mainloop::kVec2fNorm(c, flat);
      // No reach out yet: nothing of the beam shows.
      const double out = R(length * double(P76(self).reach));
      f = out > 0.0 ? P76Clamp01(R(run / out)) : 0.0;
      P76(self).visibleBeam = PowerScaled(c, span, f);
    }
    // Lets the target go when the beam ends too far short of it. With nearest 120, length 200 and
    // f 0.4 the gap is 120 - 80 = 40. This comes before the damage call, so a target dropped here
    // isn't hurt in this step.
    if (components::kObjectHandleDiffers(c, handle, 0) != 0 && R(nearest - R(f * length)) > double(kPower76LoseDistance()))
      math::kObjectHandleSet(c, handle, 0);
  }

  kP76StepVisuals(c, self, float(ratio));
  kP76DamageTarget(c, self);

  // Free for 60 beam steps; charged from then on, when a release ends the beam.
  const int32_t steps = P76(self).beamSteps;
  // Stored before the sustain call, since the instance may not survive it.
  P76(self).beamSteps = steps + 1;
  // The sixtieth beam step, with steps at 59, sets the tick from which charging counts. The first
  // call that can charge follows one step later, at 60.
  if (steps == kP76SustainAfter - 1) P76(self).base.lastChargeTick = now;
  if (steps >= kP76SustainAfter && kUpdateSustained(c, self, kP76SustainAfter) != 0) {
    // The instance is gone: only the owner is touched from here.
    PowerResetAnimChannel(c, owner);
    kPlayOwnerAnimationByName(c, owner, kP76CloseAlt, kP76Close, 0, kPower76CloseBlend(), 0x800, 0);
  }
}
GUEST_ROUTINE(kPower76InstanceUpdateAt, Power76Instance::Update, Thiscall);

void Power76Instance::DamageTarget(X86Context& c, uint32_t self) {
  const uint32_t handle = P76Handle(self);
  if (components::kObjectHandleDiffers(c, handle, 0) == 0) return;
  const uint32_t target = core::kObjectHandleGet(c, handle);
  // A target already in this state gets neither sound nor damage.
  if ((core::kGetStateMask(c, target) & kP76GoneBit) != 0) return;
  const uint32_t owner = P76(self).base.owner;
  const uint32_t stats = PowerInstanceStats(self);
  const int32_t level = mainloop::kEffectivePowerLevel(c, P76(self).base.level);
  const double hold = std::max(double(kPower76LeastHold()), double(kStatTableGetNamed14(c, stats, level)));
  // Runs on each step with a live target, ahead of the 15-tick test, so the sound component is
  // renewed between damage ticks. The hold time has a lower bound, and its tick count is cut to a
  // whole number.
  components::kAttachLoopSoundComponent(c, target, uint32_t(fpu::Truncate(fpu::Round(c, hold * double(kPower76HoldTicks())))), owner);
  const int32_t now = state::GameTick;
  // Goes by the global tick, not by how long the target has been held: one caught at tick 44 is
  // hurt at 45, one caught at 46 waits until 60.
  if (now % kP76DamageEvery != 0) return;
  P76(self).base.word36 = uint32_t(now);
  const float w = float(fpu::Round(c, double(kScaledValue(c, self)) * double(kPower76DamageFactor())));
  mainloop::kTryHeroPowerProc(c, target, owner, P76(self).base.descriptor + kP76PowerName);
  // The upper damage is the lower one raised by a stat share: 10 with a share of 0.5 gives 15.
  const float most = float(fpu::Round(c, double(w) * fpu::Round(c, 1.0 + kStatTableGetNamed06(c, stats, level))));
  mainloop::kApplyDamage(c, target, owner, w, most, 0x30, 0, 0, 0, 0);
  // The mask is read again because the damage may just have changed it.
  if ((core::kGetStateMask(c, target) & kP76GoneBit) != 0) math::kObjectHandleSet(c, handle, 0);
}
GUEST_ROUTINE(kPower76DamageTargetAt, Power76Instance::DamageTarget, Thiscall);

void Power76Instance::EmitStepVisuals(X86Context& c, uint32_t self, float ratio) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = P76(self).base.owner;
  const uint32_t group = self + offsetof(Power76Instance, particleGroup);
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12), velocity = frame.Alloc(12), from = frame.Alloc(12);
  memory::Ref<Vec3f>(from) = P76(self).beamOrigin;
  components::kSetTransformFromDirection(c, group, from, self + offsetof(Power76Instance, visibleBeam));
  // What is emitted before the matching end call belongs to this group, placed at the origin and
  // turned along the visible beam. The opening's positions are therefore relative, while the end
  // sparks, emitted after it, use world positions.
  components::kParticleGroupRefBegin(c, group);

  // The opening flash fades over 75 ticks, or 45 when the input is let go that early.
  const int32_t now = state::GameTick, begun = P76(self).mainStartTick;
  // The span is chosen anew each step. If the input is let go at tick 50 of the flash, the span
  // drops to 45 and the flash is over at once.
  int32_t span = kP76FlashTicks;
  if (hero::kIsInputReleased(c, owner + kHeroPowerUseState) != 0 && now < begun + kP76FlashTicks)
    span = kP76ReleasedFlashTicks;
  if (now < begun + span) {
    const double m = kPower76FlashAlpha();
    // Falls in a straight line from m to 0. If m were 100, 30 ticks into a span of 75 would give
    // 60.
    const int32_t f = std::max(0, fpu::Truncate(R(m - R(R(double(now - begun) / double(span)) * m))));
    const Vec3f s = PowerAddScaled(c, P76(self).beamOrigin, P76Facing(c, owner), kPower76FlashLead());
    audio::kQueueSprite(c, s.x, s.y, s.z, kPower76FlashDepth(), kPower76FlashSize(), 200, 75, 75, f,
                    memory::Load32(kPower76FlashTextureWord), 0, 0);
    // Puts the faded alpha into the templates before they are emitted below.
    P76ReinitOpening(c, uint32_t(f));
    memory::Ref<Vec3f>(at) = {0.0f, kPower76FlashLead(), 0.0f};
    // Three rounds, two templates and two speeds make twelve emissions per step.
    for (int32_t round = 0; round < kP76OpeningRounds; ++round) {
      for (const uint32_t def : {kPower76OpeningA, kPower76OpeningB}) {
        for (const float speed : {kPower76OpeningSpeedA(), kPower76OpeningSpeedB()}) {
          memory::Ref<Vec3f>(velocity) = {speed, 0.0f, 0.0f};
          script::kEmit(c, def, at, velocity, 0.0f);
        }
      }
    }
  }
  components::kEndParticleGroup(c, memory::Load32(group + 4));

  // Sparks at the far end once the beam is fully out.
  if (P76(self).growth <= 0 || !(double(ratio) >= 1.0)) return;
  // Getting here needs positive growth and a ratio of at least 1; when Update couldn't work out a
  // ratio it passes 0, which ends the routine above.
  const uint32_t dir = frame.Alloc(12), unit = frame.Alloc(12);
  memory::Ref<Vec3f>(dir) = P76(self).beamVector;
  math::kVec3fNormalize(c, dir, unit);
  const Vec3f back = PowerScaled(c, memory::Ref<Vec3f>(unit), kPower76SparkBack());
  const Vec3f end = PowerAddScaled(c, P76(self).beamOrigin, P76(self).visibleBeam, 1.0);
  memory::Ref<Vec3f>(velocity) = {0.0f, 0.0f, kPower76SparkRise()};
  // The count is a float, so a fractional one rounds up: 2.5 would give three rounds.
  for (int32_t n = 0; double(n) < double(kPower76SparkCount()); ++n) {
    // The remainder runs from 0 to 99, and 0 to 9 picks the rare value, about one draw in ten.
    // Despite its name, speed here scales how far the spark lies from the beam's end.
    const uint32_t q = (math::kRandomNext(c) & 0xFFFF) % 100;
    const double speed = q <= 9 ? double(kPower76SparkSpeedRare()) : double(kPower76SparkSpeed());
    Vec3f p = PowerAddScaled(c, end, P76RandomOffsetVector(c), speed);
    memory::Ref<Vec3f>(at) = p;
    script::kEmit(c, kPower76SparkA, at, velocity, 0.0f);
    // The second spark is shifted from the first along the beam's line, and the third is scattered
    // around the second, so each position builds on the one before.
    p = PowerDifference(c, p, back);
    memory::Ref<Vec3f>(at) = p;
    script::kEmit(c, kPower76SparkB, at, velocity, 0.0f);
    p = PowerAddScaled(c, p, P76RandomOffsetVector(c), kPower76SparkBack());
    memory::Ref<Vec3f>(at) = p;
    script::kEmit(c, kPower76SparkC, at, velocity, 0.0f);
  }
}
GUEST_ROUTINE(kPower76StepVisualsAt, Power76Instance::EmitStepVisuals, Thiscall);

void Power76Instance::Draw(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  if (P76(self).growth <= 0) return;
  const uint32_t owner = P76(self).base.owner;
  const int32_t h = int16_t(PowerCallSlot(c, owner, kP76HeadingSlot));
  // The heading's direction turned by a quarter circle in the plane, used to set sprites and lines
  // to either side of the beam.
  const Vec3f side = {float(-math::kSinAngle16(c, h)), float(math::kCosAngle16(c, h)), 0.0f};
  const uint32_t glow = memory::Load32(kPower76GlowTextureWord);
  const Vec3f origin = P76(self).beamOrigin;
  for (const double s : {1.0, -1.0}) {
    const Vec3f p = PowerAddScaled(c, origin, side, s);
    audio::kQueueSprite(c, p.x, p.y, p.z, 0.0f, kPower76GlowSize(), 196, 16, 8, 128, glow, 0, 0);
  }

  // The visible part: from the far end back towards the origin, the first point in view.
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), w = frame.Alloc(12), unit = frame.Alloc(12);
  const Vec3f beam = P76(self).visibleBeam;
  bool seen = false;
  // Steps from the far end towards the origin and stops at the first point in view, so the part
  // beyond it isn't drawn. The vector w then covers origin to that point.
  for (double u = 1.0; u > double(kPower76Zero()); u = R(u - double(kPower76VisibleStep()))) {
    memory::Ref<Vec3f>(point) = PowerAddScaled(c, origin, beam, u);
    if (components::kIsOutsideViewPlanes(c, point, kPower76ViewMargin()) == 0) {
      memory::Ref<Vec3f>(w) = PowerScaled(c, beam, u);
      seen = true;
      break;
    }
  }
  if (!seen) {
    memory::Ref<Vec3f>(point) = beam;
    // With no point in view, w becomes the beam's unit vector and the lines and beads cover just
    // one unit.
    math::kVec3fNormalize(c, point, w);
  }
  const Vec3f reachOut = memory::Ref<Vec3f>(w);

  // Draws two parallel lines at offsets o and -o, with the same colour at both ends, from the
  // origin's side along reachOut.
  auto pair = [&](double o, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    for (const double s : {o, -o}) {
      const Vec3f p = PowerAddScaled(c, origin, side, s);
      const Vec3f q = PowerAddScaled(c, p, reachOut, 1.0);
      effects::kQueueLine(c, p.x, p.y, p.z, q.x, q.y, q.z, r, g, b, a, r, g, b, a, kPower76LineValue());
    }
  };
  // The red shimmer: each pair takes a draw and four more steps of the instance's generator.
  for (int32_t i = 0; i < kP76ShimmerPairs; ++i) {
    const double o = R(double(kPower76ShimmerBase()) +
                       R(double(kRandomFloat(c, self)) - double(kPower76ShimmerBias())));
    uint32_t s[4];
    for (uint32_t& x : s) {
      // A linear congruential step. Only the upper 16 bits are used, because the low bits of such
      // a generator repeat after short cycles.
      P76(self).base.random = P76(self).base.random * 1664525u + 1013904223u;
      x = P76(self).base.random >> 16;
    }
    // The four values become red 191 to 254, green and blue 0 to 15 and alpha 15 to 29. Changing
    // the order or number of draws alters the rest of the instance's random sequence.
    pair(o, 191 + (s[0] & 63), s[1] & 15, s[2] & 15, 15 + s[3] % 15);
  }
  // The white core.
  for (int32_t i = 0; i < kP76CorePairs; ++i) {
    // Queued after the shimmer, with one draw per pair; the spread scales the draw around the
    // core's base offset.
    const double r = R(double(kRandomFloat(c, self)) - double(kPower76ShimmerBias()));
    const double o = R(double(kPower76CoreBase()) + R(double(kPower76CoreSpread()) * r));
    pair(o, 255, 255, 255, 128);
  }

  // Beads of glow along the visible part.
  const double visible = core::kVec3fLength(c, w);
  memory::Ref<Vec3f>(point) = beam;
  math::kVec3fNormalize(c, point, unit);
  const double spacing = kPower76BeadSpacing();
  // The first bead sits on the origin and none lies at or past the end: a visible length of 100
  // with a spacing of 30 gives beads at 0, 30, 60 and 90. The spacing test keeps a value of 0 from
  // looping forever.
  for (double t = 0.0; t < visible && spacing > 0.0; t = R(t + spacing)) {
    const Vec3f b = PowerAddScaled(c, origin, memory::Ref<Vec3f>(unit), t);
    audio::kQueueSprite(c, b.x, b.y, b.z, kPower76BeadDepth(), kPower76BeadSize(), 200, 0, 0, 55, glow, 0, 6);
  }
}
GUEST_ROUTINE(kPower76InstanceDrawAt, Power76Instance::Draw, Thiscall);

}  // namespace powers
