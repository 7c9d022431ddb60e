// Power 5: the reaching line. The hero's hand (node 9 of its model) sends a line straight
// ahead that grows to a fixed reach, seizes the first object it meets, knocks it back once and
// damages it every 15 ticks while it holds; after 60 updates the held power drains energy.

#include "title/powers/power05.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/contacts.h"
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

constexpr Entry<0x60126, Cdecl, void(U def, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)> kP5Reinit;
constexpr Entry<0x75087, Thiscall,
                void(uint32_t self, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                     uint32_t cc, uint32_t unused, uint32_t kind)>
    kP5InitQuadRecord;

constexpr Entry<kDamageHeldTargetAt, Thiscall, void(uint32_t self)> kP5DamageHeldTarget;

constexpr guest::ImageConstant<float, 0x1BE2B8> kP5HandGlowSize;
constexpr guest::ImageConstant<float, 0x1B83E0> kP5VisibleStep;
constexpr guest::ImageConstant<float, 0x1B49FC> kP5BoltWidth;
constexpr guest::ImageConstant<float, 0x1BE2B4> kP5BoltJitter;
constexpr uint32_t kP5DrawSprite = 0x2C2FD8;
constexpr int32_t kP5BoltSegments = 20;
constexpr int32_t kP5WhiteSegments = 6;

constexpr uint32_t kP5KeyName = 0x1BE28C, kP5NameB = 0x1BE294, kP5NameC = 0x1BE2A8;
// Each row takes 8 bytes, so the two rows fill 16 and end where kP5StartExtra begins. The owner's
// variant byte must therefore be 0 or 1.
constexpr uint32_t kP5AnimationNames = 0x1E3D20;  // two rows of (construction, start)
constexpr uint32_t kP5StartExtra = 0x1E3D30, kP5LoopSound = 0x1E3D38, kP5StartSound = 0x1E3D34;
constexpr uint32_t kP5EndAlt = 0x1BE078, kP5End = 0x1BE08C;
constexpr uint32_t kP5SparkA = 0x44CBE0, kP5SparkB = 0x44CC38, kP5SparkC = 0x44CC90;
constexpr uint32_t kP5GatherSprite = 0x2AFAC8;
constexpr uint32_t kP5GatherA = 0x44CAD8, kP5GatherB = 0x44CB88, kP5Marker = 0x44CCE8;
constexpr guest::ImageConstant<float, 0x1BE1CC> kP5Reach;
constexpr guest::ImageConstant<float, 0x1B49C0> kP5AnimationBlend;
constexpr guest::ImageConstant<float, 0x1B4948> kP5QuadSize;
constexpr guest::ImageConstant<float, 0x1B4944> kP5Spread;
constexpr guest::ImageConstant<float, 0x1B3D70> kP5One;
constexpr guest::ImageConstant<float, 0x1B4FE8> kP5GatherASize0;
constexpr guest::ImageConstant<float, 0x1B4994> kP5GatherASize1;
constexpr guest::ImageConstant<float, 0x1B4FF4> kP5GatherBSize0;
// Serves three jobs: a size of the second gathering template, the scale of quadValues[2] and the
// spacing of the beads in Draw.
constexpr guest::ImageConstant<float, 0x1B49F4> kP5GatherBSize1;
// Also the scale of quadValues[1] and the size of the beads in Draw, so a change here reaches well
// beyond the marker.
constexpr guest::ImageConstant<float, 0x1B4A68> kP5MarkerSize;

constexpr guest::ImageConstant<float, 0x1B49F8> kP5AimReach;
constexpr guest::ImageConstant<float, 0x1B4990> kP5Half;
constexpr guest::ImageConstant<float, 0x1B58D0> kP5StartBlend;
constexpr guest::ImageConstant<float, 0x1B4A20> kP5ChannelBlend;
// Doubles as the speed of the sparks at the end of the line.
constexpr guest::ImageConstant<float, 0x1B4FD4> kP5StartVolume;
constexpr guest::ImageConstant<float, 0x1B4A04> kP5MarkerDrop;
constexpr guest::ImageConstant<float, 0x1B3D48> kP5NearestHit;
// Used as the radius of the owner's own circle in P5Seek and as the rarer scatter distance of the
// end sparks.
constexpr guest::ImageConstant<float, 0x1B49E0> kP5Margin;
constexpr guest::ImageConstant<float, 0x1BE2E0> kP5HoldRate;
constexpr guest::ImageConstant<float, 0x1B47FC> kP5RectDistance;
constexpr guest::ImageConstant<float, 0x1B8C28> kP5DistanceScale;
constexpr guest::ImageConstant<float, 0x1B7F50> kP5LowestLift;
constexpr guest::ImageConstant<float, 0x1B84E8> kP5Steps;
constexpr guest::ImageConstant<float, 0x1B7F24> kP5RelaxRate;
constexpr guest::ImageConstant<float, 0x1B5904> kP5QuadScale0;
constexpr guest::ImageConstant<float, 0x1B3E48> kP5LoseDistance;
constexpr guest::ImageConstant<float, 0x1BE2DC> kP5KnockPerLevel;
constexpr guest::ImageConstant<float, 0x1B4A58> kP5KnockLow;
// Both the stronger knock-back damage and the starting brightness of the gathering particles.
constexpr guest::ImageConstant<float, 0x1B58D8> kP5KnockHigh;
// Besides placing the gathering sprite and emitters, this bounds the spark loop in Update, so it
// also sets how many sparks appear.
constexpr guest::ImageConstant<float, 0x1B4788> kP5GatherOffset;
constexpr guest::ImageConstant<float, 0x1B4FF8> kP5GatherSpeedA;
constexpr guest::ImageConstant<float, 0x1B590C> kP5GatherSpeedB;
constexpr guest::ImageConstant<float, 0x1B4B34> kP5BigSpark;
constexpr guest::ImageConstant<float, 0x1B4A24> kP5EndBlend;

// Tested in the low word of the object's state mask; an object that carries it cannot become the
// target.
constexpr uint32_t kP5NoGrabBit = 0x100000;
constexpr uint32_t kP5RectBit = 0x2000;
// Tested after the 64-bit state mask is shifted right by 32, so it stands for bit 36 of the whole
// mask.
constexpr uint32_t kP5KnockableHighBit = 0x10;
constexpr uint32_t kP5OwnerLiftSlot = 7;
constexpr uint32_t kP5SizeSlot = 5;
constexpr uint32_t kP5StartedFlag = 170;
constexpr uint32_t kP5ChannelByte = 168;
constexpr int32_t kP5GatherTicks = 75;
constexpr int32_t kP5ReleasedGatherTicks = 45;
constexpr int32_t kP5SustainAfter = 60;
// Sizes the result list and bounds the loop that reads it, so the two stay in step.
constexpr int32_t kP5QueryCapacity = 64;
constexpr uint32_t kP5OwnerPositionSlot = 1;
constexpr uint32_t kP5OwnerHeadingSlot = 3;
constexpr uint32_t kP5OwnerRenderPartSlot = 38;
constexpr uint32_t kP5RenderPartModelSlot = 1;
constexpr uint32_t kP5AnimationPlayer = 164;
constexpr int32_t kP5HandNode = 9;

Power05Instance& P5(uint32_t self) { return memory::Ref<Power05Instance>(self); }

// The owner's animation of a row of the name table: its variant byte picks the row.
uint32_t P5RowAnimation(X86Context& c, uint32_t owner, uint32_t word) {
  const uint32_t row = memory::Load8(owner + kHeroVariant);
  // Variant 1 with word 1 reads 0x1E3D20 + 8 + 4 = 0x1E3D2C. The result can be 0, and callers test
  // for that before pushing the animation.
  return PowerPackItem(c, owner, memory::Load32(kP5AnimationNames + 8 * row + 4 * word));
}

// Node 9 of the owner's model, placed at its position and heading.
void P5HandPoint(X86Context& c, uint32_t self) {
  // The result goes into the instance's hand field, which the line, the seek and the drawing all
  // start from, so this has to run before any of them in an update.
  const uint32_t owner = Instance(self).owner;
  const uint32_t part = PowerCallSlot(c, owner, kP5OwnerRenderPartSlot);
  const uint32_t model = PowerCallSlot(c, part, kP5RenderPartModelSlot);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP5OwnerPositionSlot));
  // The heading is cut to 16 bits and sign-extended, so 0xC000 becomes -16384.
  const int32_t heading = int16_t(PowerCallSlot(c, owner, kP5OwnerHeadingSlot));
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP5AnimationPlayer, kP5HandNode,
                            self + offsetof(Power05Instance, hand), 0, 1.0f);
}

// The owner's channel component, reset when it has one.

// The gathering templates at a brightness (100 at construction).
void P5ReinitGather(X86Context& c, uint32_t alpha) {
  // The templates sit at fixed addresses rather than in the instance, so a new alpha applies to
  // every user of them, not just the calling instance.
  kP5Reinit(c, kP5GatherA, 200, 50, 50, alpha, 200, 50, 50, U(-64), kP5GatherASize0(), kP5GatherASize1(), 0.0f, 1, 1,
            8, 0);
  kP5Reinit(c, kP5GatherB, 200, 50, 50, alpha, 200, 50, 50, U(-64), kP5GatherBSize0(), kP5GatherBSize1(), 0.0f, 0, 1,
            8, 0);
}

}  // namespace

uint32_t Power05::Construct(X86Context& c, uint32_t self) {
  // The shared constructor runs first; the vtable and flags written below are this power's own and
  // have to come after it.
  kPowerDescriptorConstruct(c, self, 5, 0, kP5KeyName, kP5NameB, kP5NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower05Vtable;
  d.flags[0] = 1;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower05ConstructAt, Power05::Construct, guest::Thiscall);

uint32_t Power05::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power05Instance));
  // A failed allocation gives 0 and no constructor runs, so the caller has to accept a null
  // instance.
  if (at == 0) return 0;
  // The last two arguments are handed over in swapped order, but Construct leaves both unnamed and
  // does not use them.
  return Power05Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower05CreateInstanceAt, Power05::CreateInstance, guest::Thiscall);

uint32_t Power05Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P5(self).base.vtable = kPower05InstanceVtable;
  // Only a first value: P5Start sets it again when the line really begins, and the gathering fade
  // is timed from that later tick.
  P5(self).lineStartTick = state::GameTick;
  math::kInitFrom(c, self + offsetof(Power05Instance, target), 0);
  components::kParticleGroupRefConstruct(c, self + offsetof(Power05Instance, particles));
  Power05Instance& p = P5(self);
  // -1 means that no sound is held. Destruct tests for >= 0, so 0 counts as a real handle.
  p.heldSound = -1;
  p.hand = p.endBase = p.marker = p.facing = p.line = {};
  p.quadNode[0] = p.quadNode[1] = 0;
  p.quadBytes[0] = p.quadBytes[1] = 0;
  P5ReinitGather(c, 100);
  // The two values of 26 are what make this differ from the call in Destruct, which writes 0 in
  // their places.
  kP5Reinit(c, kP5Marker, 255, 0, 0, 26, 200, 20, 10, 26, kP5MarkerSize(), kP5MarkerSize(), 0.0f, 0, 0, 6, 0);
  P5(self).base.word36 = state::GameTick;
  P5(self).base.kind = 8;

  const uint32_t animation = P5RowAnimation(c, owner, 0);
  if (animation != 0) animation::kAnimationPlayerPushBlended(c, owner + kP5AnimationPlayer, animation, kP5AnimationBlend(), 0x806);

  // Must come before the heights are set, because all four of them start from the hand's z.
  P5HandPoint(c, self);
  {
    Power05Instance& q = P5(self);
    // With all four heights equal, the first blend in Update starts level with the hand, whether
    // it takes the held or the free branch.
    q.handHeight = q.endHeight = q.freeHeight = q.heldHeight = q.hand.z;
    q.extension = 0.0f;
  }
  guest::StackFrame frame(c);
  const uint32_t facing = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, owner, facing);
  // The extension was just set to 0, so this product is 0 and endBase starts at the hand itself.
  const double reach = fpu::Round(c, double(kP5Reach()) * double(P5(self).extension));
  P5(self).endBase = PowerAddScaled(c, P5(self).hand, memory::Ref<Vec3f>(facing), reach);
  P5(self).endBase.z = P5(self).endHeight;

  const Vec3f hand = P5(self).hand;
  kP5InitQuadRecord(c, self + offsetof(Power05Instance, quadNode), hand.x, hand.y, hand.z, kP5QuadSize(), 1.0f, 0, 0,
                    0, 0, 0);
  Power05Instance& r = P5(self);
  // Update adds one before using the step, so it reaches 0 on the ninth update after the start and
  // 1 on the tenth. Until then the line has no length and Draw returns at once.
  r.extensionStep = -9;
  r.heldUpdates = r.freeUpdates = 0;
  r.updates = 0;
  r.maxExtension = 0.0f;
  // Keeps Update inside P5Start until the owner's animation flag sets.
  r.started = 0;
  r.knockedBack = 0;
  return self;
}
GUEST_ROUTINE(kPower05InstanceConstructAt, Power05Instance::Construct, guest::Thiscall);

void Power05Instance::Destruct(X86Context& c, uint32_t self) {
  // Teardown runs from this power's own parts to the shared ones. The shared destructor comes last
  // because the steps before it still read the owner and the instance's fields.
  P5(self).base.vtable = kPower05InstanceVtable;
  PowerResetAnimChannel(c, Instance(self).owner);
  if (P5(self).heldSound >= 0) {
    script::kStopSound(c, P5(self).heldSound);
    // Marks the sound as given up, so a later test of the field does not stop the same handle
    // twice.
    P5(self).heldSound = -1;
  }
  // The list node lies inside the instance, so it has to leave its lists before the memory can be
  // freed.
  const uint32_t node = self + offsetof(Power05Instance, quadNode);
  core::kUnlinkListNode(c, node);
  core::kListNodeUnlink(c, node);
  kP5Reinit(c, kP5Marker, 255, 0, 0, 0, 200, 20, 10, 0, kP5MarkerSize(), kP5MarkerSize(), 0.0f, 0, 0, 6, 0);
  math::kReleaseLinks(c, self + offsetof(Power05Instance, target));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower05InstanceDestructAt, Power05Instance::Destruct, guest::Thiscall);

uint32_t Power05Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of flags asks for the memory to be freed as well. The returned address is then only a
  // value and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower05InstanceDeletingDestructorAt, Power05Instance::DeletingDestructor, guest::Thiscall);

void Power05Instance::SetTarget(X86Context& c, uint32_t self, uint32_t object) {
  // The null test comes first, so the state mask is not asked of object 0. An object that may not
  // be grabbed is stored as 0, which also drops whatever target was held before.
  const bool grab = object != 0 && (core::kGetStateMask(c, object) & kP5NoGrabBit) == 0;
  math::kObjectHandleSet(c, self + offsetof(Power05Instance, target), grab ? object : 0);
}
GUEST_ROUTINE(kPower05InstanceSetTargetAt, Power05Instance::SetTarget, guest::Thiscall);

namespace {

// An integer part as the title converts it: 0 when it is out of the 32-bit range.
int32_t P5Int(double v) { return v >= -2147483648.0 && v < 2147483648.0 ? int32_t(v) : 0; }
// Written as !(v > 0.0) so that NaN gives 0 too; v <= 0.0 would let it through. Positive infinity
// gives 1.
double P5Clamp01(double v) { return !(v > 0.0) ? 0.0 : (v > 1.0 ? 1.0 : v); }

// The start step: waits for the owner's animation flag, aiming at the nearest target until it sets.
bool P5Start(X86Context& c, uint32_t self) {
  const uint32_t owner = Instance(self).owner;
  // While bit 0x80 is clear the target search runs once an update. The flag is read again straight
  // after it, so a flag that sets during the search starts the line in the same update.
  if ((memory::Load8(owner + kP5StartedFlag) & 0x80) == 0) {
    kFindTargetInRange(c, owner, 0.0f, kP5AimReach(), 0.0f, 0, 1, 0, 16, 0);
    if ((memory::Load8(owner + kP5StartedFlag) & 0x80) == 0) return false;
  }
  // Restarts the clock, so the time spent waiting for the animation does not use up the gathering
  // window.
  P5(self).lineStartTick = state::GameTick;
  const uint32_t start = P5RowAnimation(c, owner, 1);
  if (start != 0) {
    // The value goes into the animation item itself, so it has to be stored before the item is
    // pushed.
    memory::StoreF32(start + 20, kP5Half());
    animation::kAnimationPlayerPushBlended(c, owner + kP5AnimationPlayer, start, kP5StartBlend(), 0x803);
  }
  // Only variant 0 has the extra animation and the channel component.
  if (memory::Load8(owner + kHeroVariant) == 0) {
    const uint32_t extra = PowerPackItem(c, owner, memory::Load32(kP5StartExtra));
    if (extra != 0) animation::kAnimationPlayerPushBlended(c, owner + kP5AnimationPlayer, extra, kP5StartBlend(), 0x3801);
    // The byte is read as signed before 2 is taken off: 5 gives 3, and 0xFF gives -3 rather than
    // 253.
    components::kAttachAnimChannelComponent(c, owner, int32_t(int8_t(memory::Load8(owner + kP5ChannelByte))) - 2,
                                  kP5ChannelBlend(), 0);
  }
  const uint32_t loop = PowerPackSample(c, owner, memory::Load32(kP5LoopSound));
  if (loop != 0) {
    // The handle is kept because Destruct has to stop this sound. When the pack has no such
    // sample, heldSound stays -1 and there is nothing to stop.
    P5(self).heldSound = script::kPlaySound(c, loop, owner, 1.0f);
    script::kHoldSound(c, P5(self).heldSound);
  }
  const uint32_t once = PowerPackSample(c, owner, memory::Load32(kP5StartSound));
  if (once != 0) script::kPlaySound(c, once, owner, kP5StartVolume());
  // Set last and not cleared by Update, so the start sounds and animations play once for each
  // instance.
  P5(self).started = 1;
  return true;
}

// Seizes the first object along the line: the nearest hit inside the reach whose confirming
// test reports no obstruction. Returns the best distance (the reach when nothing was hit).
double P5Seek(X86Context& c, uint32_t self) {
  const uint32_t owner = Instance(self).owner;
  const double reach = kP5Reach();
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, 1));
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(4 * kP5QueryCapacity);
  const uint32_t seg = frame.Alloc(sizeof(math::Segment2D)), rect = frame.Alloc(sizeof(math::OrientedRect));
  const uint32_t circle = frame.Alloc(sizeof(math::Circle2D)), own = frame.Alloc(sizeof(math::Circle2D));
  const uint32_t halves = frame.Alloc(8), t = frame.Alloc(4);
  // The exclude mask is two 32-bit words in guest memory, low word first.
  memory::Store32(mask, 0x800200);
  memory::Store32(mask + 4, 0x2C);
  // Paired with the pop after the loop. Nothing between them may return early, or the mask would
  // stay on for later queries.
  core::kPushQueryExcludeMask(c, mask);
  // The box is centred on the owner, not on the hand, and reaches the same distance both ways on
  // each axis. It only gathers candidates; the segment tests decide.
  core::kQueryObjectsInBox(c, float(fpu::Round(c, at.x - reach)), float(fpu::Round(c, at.y - reach)),
                       float(fpu::Round(c, at.z - reach)), float(fpu::Round(c, at.x + reach)),
                       float(fpu::Round(c, at.y + reach)), float(fpu::Round(c, at.z + reach)), list, kP5QueryCapacity);
  const Vec3f hand = P5(self).hand, facing = P5(self).facing;
  // Origin followed by a displacement of the full reach. The fraction t from a hit test therefore
  // becomes a distance when multiplied by reach: t = 0.25 is a quarter of it. Height plays no part
  // in these tests.
  memory::Ref<math::Segment2D>(seg) = {hand.x, hand.y, float(fpu::Round(c, facing.x * reach)),
                                       float(fpu::Round(c, facing.y * reach))};
  memory::Ref<math::Circle2D>(own) = {at.x, at.y, kP5Margin()};
  double best = reach;
  for (uint32_t i = 0; i < uint32_t(kP5QueryCapacity); ++i) {
    const uint32_t object = memory::Load32(list + 4 * i);
    // A zero entry ends the list early; a full list has none and is ended by the loop bound
    // instead.
    if (object == 0) break;
    const bool boxed = (core::kGetStateMask(c, object) & kP5RectBit) != 0;
    const Vec3f p = memory::Ref<Vec3f>(PowerCallSlot(c, object, 1));
    const float size = float(PowerCallSlotFloat(c, object, kP5SizeSlot));
    memory::Ref<math::Circle2D>(circle) = {p.x, p.y, size};
    bool hit;
    if (boxed) {
      // The one size value serves as both half extents, so a boxed object is tested as a square
      // turned to its heading.
      memory::StoreF32(halves, size);
      memory::StoreF32(halves + 4, size);
      // The circle's address is passed as the centre, since its first two floats are x and y. The
      // circle must be filled before this call.
      core::kOrientedRectConstruct(c, rect, circle, 0.0f, halves, uint16_t(PowerCallSlot(c, object, 3)));
      hit = math::kSegmentRectTest(c, seg, rect, t, 0, 0);
    } else {
      hit = math::kSegmentCircleTest(c, seg, circle, t);
    }
    if (!hit) continue;
    const double d = fpu::Round(c, double(memory::LoadF32(t)) * reach);
    // Both comparisons are strict. A hit exactly at the full reach does not count, and of two
    // equally distant hits the one earlier in the list stays.
    if (!(d > kP5NearestHit() && d < best)) continue;
    // Passes over an object that already touches the small circle around the owner, so the line
    // does not seize what the owner is standing against.
    const bool blocked = boxed ? math::kCircleRectTest(c, own, rect, 0.0f) : math::kDistanceTest2D(c, own, circle, 0);
    if (blocked) continue;
    best = d;
    // May run several times in one pass as nearer hits turn up. When the nearest one may not be
    // grabbed, SetTarget empties the handle, although best keeps its distance. With no accepted
    // hit the old target stays, and Update decides whether to drop it.
    Power05Instance::SetTarget(c, self, object);
  }
  core::kPopQueryExcludeMask(c);
  return best;
}

}  // namespace

void Power05Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // Taken into a local because the end of the update still needs the owner after the instance has
  // been destroyed.
  const uint32_t owner = Instance(self).owner;
  // Until the start succeeds nothing below runs, so the waiting time does not count towards the 60
  // updates.
  if (P5(self).started == 0 && !P5Start(c, self)) return;

  // The hand, the facing and the marker below the hand.
  P5HandPoint(c, self);
  // P5Seek reads both the hand and the facing, so both must be fresh before it is called.
  camera::kDirectionFromAngle16(c, owner, self + offsetof(Power05Instance, facing));
  {
    const double lift = PowerCallSlotFloat(c, owner, kP5OwnerLiftSlot);
    Vec3f m = PowerAddScaled(c, P5(self).hand, P5(self).facing, 1.0);
    // The drop grows with the float from the owner's slot 7, so the marker's distance below the
    // hand follows the owner.
    m.z = float(R(m.z - R(double(kP5MarkerDrop()) * lift)));
    P5(self).marker = m;
    core::kCellGridMove(c, self + offsetof(Power05Instance, quadNode));
  }

  // Comes before the branch on the target, so an object seized now is treated as held in this same
  // update.
  const double best = P5Seek(c, self);
  const uint32_t handle = self + offsetof(Power05Instance, target);
  const double reach = kP5Reach();
  const double one = kP5One();
  // r is the share of the full span that the line should cover, and limit is a cap on extension.
  // Both stay at one unless a target changes them.
  double r = one, limit = one;
  if (components::kObjectHandleDiffers(c, handle, 0) != 0) {
    Power05Instance& p = P5(self);
    // Read before the count goes up, so the first held update has w = 0 and the height does not
    // jump. With a rate of 0.25, the weights would run 0, 0.25, 0.5, 0.75, 1.
    const double w = std::min(1.0, R(double(p.heldUpdates) * double(kP5HoldRate())));
    p.freeUpdates = 0;
    p.heldUpdates += 1;
    const uint32_t target = core::kObjectHandleGet(c, handle);
    const bool boxed = (core::kGetStateMask(c, target) & kP5RectBit) != 0;
    // A boxed target uses a fixed distance instead of the measured one. For others, best equals
    // the full reach when this update's seek hit nothing.
    const double d = boxed ? double(kP5RectDistance()) : R(best - double(kP5GatherASize1()));
    r = P5Clamp01(R(d * double(kP5DistanceScale())));
    double h = PowerCallSlotFloat(c, target, kP5OwnerLiftSlot);
    // A lift below the threshold, negative values included, counts as none.
    if (h < double(kP5LowestLift())) h = 0.0;
    const double ownerZ = memory::Ref<Vec3f>(PowerCallSlot(c, owner, 1)).z;
    const double targetZ = memory::Ref<Vec3f>(PowerCallSlot(c, target, 1)).z;
    // Lowers the aim for near targets and vanishes at r = 1. With r = 0.75 and reach - d = 4 the
    // product is 1, which is then scaled by kP5Half.
    const double sag = R(R(R(1.0 - r) * R(reach - d)) * double(kP5Half()));
    // The height difference between owner and target is taken off on top of using the target's z.
    // With owner 10, target 8, lift 2 and no sag, the aim is 10 - 2 = 8.
    const double e = R(R(R(targetZ + h) - sag) - R(ownerZ - targetZ));
    Power05Instance& q = P5(self);
    // freeHeight does not change while a target is held, so it is a fixed starting point for this
    // blend. heldHeight keeps the latest result for the blend back after release.
    const float height = float(R(q.freeHeight + R(R(e - q.freeHeight) * w)));
    q.endHeight = q.heldHeight = height;
    // extension is still the previous update's value. A target further out than the line has grown
    // is let go: with r = 0.6 and extension 0.4 the handle empties and limit becomes 0.6, so the
    // line grows on but stops short of passing it. The next seek can seize it again.
    if (r > q.extension || height > R(e + 1.0)) {
      math::kObjectHandleSet(c, handle, 0);
      limit = r;
      r = one;
    } else {
      // Pulls the step count back to match the target's distance. With 20 steps in all and r =
      // 0.5, a count of 15 drops to 10, so after a release the line grows again from the target
      // instead of jumping to full length.
      P5(self).extensionStep = std::min(P5(self).extensionStep, P5Int(R(r * double(kP5Steps()))));
    }
  } else {
    Power05Instance& p = P5(self);
    // Counted up before use, unlike heldUpdates, so the height starts to return towards the hand
    // in the first free update.
    p.freeUpdates += 1;
    p.heldUpdates = 0;
    const double s = std::min(1.0, R(double(p.freeUpdates) * double(kP5RelaxRate())));
    const float height = float(R(p.heldHeight + R(R(double(p.hand.z) - p.heldHeight) * s)));
    // Writing freeHeight as well lets the next hold begin from wherever this return had got to.
    p.endHeight = p.freeHeight = height;
  }

  // The line grows one step an update.
  {
    Power05Instance& p = P5(self);
    p.extensionStep += 1;
    const int32_t steps = P5Int(R(r * double(kP5Steps())));
    // The count is measured against the steps needed for r, not for the full reach. With 20 steps
    // and r = 0.5, a count of 10 becomes 11, and 11 / 10 clamps to 1. Negative counts clamp to 0.
    const double f = P5Clamp01(R(double(p.extensionStep) / double(steps)));
    // The three quad values follow f alone; limit caps only the extension. P5Int drops the
    // fraction before the cut to 16 bits.
    p.quadValues[0] = int16_t(P5Int(R(f * double(kP5QuadScale0()))));
    p.quadValues[1] = int16_t(P5Int(R(f * double(kP5MarkerSize()))));
    p.quadValues[2] = int16_t(P5Int(R(f * double(kP5GatherBSize1()))));
    p.extension = float(std::min(f, limit));
  }

  // The line from the hand, cut where the sweep meets something.
  {
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, 1));
    Power05Instance& p = P5(self);
    // x and y start at the owner's position, not at the hand, and z is the blended height from the
    // branch above.
    p.endBase = {float(R(at.x + R(p.facing.x * reach))), float(R(at.y + R(p.facing.y * reach))), p.endHeight};
    const Vec3f span = PowerDifference(c, p.endBase, p.hand);
    // extension is a share of r's length, so both factors are needed: r = 0.5 with extension 1
    // covers half the span.
    p.line = PowerScaled(c, span, R(r * p.extension));
    guest::StackFrame frame(c);
    const uint32_t point = frame.Alloc(12), flat = frame.Alloc(12);
    // The sweep works on this copy and leaves the contact position in it, so the instance's hand
    // is not disturbed.
    memory::Ref<Vec3f>(point) = p.hand;
    if (core::kSweepTestObjects(c, point, p.line.x, p.line.y, p.line.z, 0.0f, 0, 0, 0) != 0) {
      memory::Ref<Vec3f>(flat) = PowerDifference(c, memory::Ref<Vec3f>(point), P5(self).hand);
      // Only x and y are measured, so a steep line is not counted as longer than its horizontal
      // run.
      const double run = mainloop::kVec2fNorm(c, flat);
      // Replaces r, so the test for losing the target below compares against the cut line rather
      // than the planned one.
      r = P5Clamp01(R(run / R(reach * P5(self).extension)));
      P5(self).line = PowerScaled(c, span, r);
    }
  }

  // Drops a target that lies too far beyond where the line now ends. With best = 10 and r * reach
  // = 4, the gap of 6 is compared with kP5LoseDistance. Coming before the knock-back and the
  // damage, it keeps both from a target that the sweep has cut off.
  if (components::kObjectHandleDiffers(c, handle, 0) != 0 && R(best - R(r * reach)) > kP5LoseDistance()) math::kObjectHandleSet(c, handle, 0);

  // The knock-back hit, once a use.
  if (P5(self).knockedBack == 0 && components::kObjectHandleDiffers(c, handle, 0) != 0 && P5(self).extension > P5(self).maxExtension) {
    const uint32_t target = core::kObjectHandleGet(c, handle);
    if (((core::kGetStateMask(c, target) >> 32) & kP5KnockableHighBit) != 0) {
      guest::StackFrame frame(c);
      const uint32_t dir = frame.Alloc(12), unit = frame.Alloc(12);
      // Points from the owner to the target, so the push is away from the owner.
      memory::Ref<Vec3f>(dir) = PowerDifference(c, memory::Ref<Vec3f>(PowerCallSlot(c, target, 1)),
                                                memory::Ref<Vec3f>(PowerCallSlot(c, owner, 1)));
      math::kVec3fNormalize(c, dir, unit);
      const int32_t level = mainloop::kEffectivePowerLevel(c, Instance(self).level);
      memory::Ref<Vec3f>(unit) =
          PowerScaled(c, memory::Ref<Vec3f>(unit), R(double(level) * double(kP5KnockPerLevel())));
      // Set only once a knockable target is found, so a target without the bit does not use up the
      // one hit.
      P5(self).knockedBack = 1;
      // Level 4 and above takes the higher damage and a different flag word; 0x20 is set in both
      // words.
      const bool strong = level >= 4;
      const float v = strong ? kP5KnockHigh() : kP5KnockLow();
      mainloop::kApplyDamage(c, target, owner, v, v, strong ? 0x10000020u : 0x8000020u, 0, 0, 0, unit);
    }
  }
  // Must follow the knock-back test, which asks for an extension beyond the earlier maximum.
  // Updated first, it would make that test fail every time. It also means the hit can land only
  // while the line is reaching a new longest extension.
  P5(self).maxExtension = std::max(P5(self).maxExtension, P5(self).extension);

  // The gathering particles at the hand.
  {
    guest::StackFrame frame(c);
    const uint32_t from = frame.Alloc(12), at = frame.Alloc(12), velocity = frame.Alloc(12);
    memory::Ref<Vec3f>(from) = P5(self).hand;
    const uint32_t group = self + offsetof(Power05Instance, particles);
    // Uses the line as just cut, so this belongs after the sweep.
    components::kSetTransformFromDirection(c, group, from, self + offsetof(Power05Instance, line));
    components::kParticleGroupRefBegin(c, group);
    const int32_t tick = state::GameTick, begun = P5(self).lineStartTick;
    int32_t window = kP5GatherTicks;
    // Letting go of the input shortens the window from 75 ticks to 45. Released at 50 ticks, the
    // effect ends at once, as 50 is past 45.
    if (tick < begun + kP5GatherTicks && hero::kIsInputReleased(c, owner + kHeroPowerUseState) != 0)
      window = kP5ReleasedGatherTicks;
    if (tick < begun + window) {
      const double full = kP5KnockHigh();
      // Fades in a straight line to 0 at the end of the window: 15 ticks into 75 leaves 80
      // percent. A release changes the divisor, so at 30 ticks the share drops from 60 percent to
      // a third.
      const int32_t a = std::max(0, P5Int(R(full - R(R(double(tick - begun) / double(window)) * full))));
      const Vec3f hand = P5(self).hand, facing = P5(self).facing;
      const Vec3f s = PowerAddScaled(c, hand, facing, kP5GatherOffset());
      audio::kQueueSprite(c, s.x, s.y, s.z, 0.0f, float(a), 200, 50, 50, 128, memory::Load32(kP5GatherSprite), 0, 0);
      // Has to come before the emits below, so that the templates hold this update's brightness.
      P5ReinitGather(c, uint32_t(a));
      memory::Ref<Vec3f>(at) = {hand.x, hand.y, float(R(hand.z + double(kP5GatherOffset())))};
      for (int round = 0; round < 3; ++round) {
        // Three rounds of two A and two B make 12 particles an update, with the speed chosen by
        // template.
        for (const uint32_t def : {kP5GatherA, kP5GatherA, kP5GatherB, kP5GatherB}) {
          const double speed = def == kP5GatherA ? kP5GatherSpeedA() : kP5GatherSpeedB();
          memory::Ref<Vec3f>(velocity) = PowerScaled(c, facing, speed);
          script::kEmit(c, def, at, velocity, 0.0f);
        }
      }
    }
    // Outside the window test, so the group that was begun above is closed on each pass, even when
    // nothing was emitted.
    components::kEndParticleGroup(c, memory::Load32(group + 4));
  }

  // Sparks where the line ends once it is fully out.
  if (P5(self).extensionStep > 0 && P5(self).extension >= one) {
    guest::StackFrame frame(c);
    const uint32_t dir = frame.Alloc(12), unit = frame.Alloc(12), pick = frame.Alloc(12);
    const uint32_t at = frame.Alloc(12), back = frame.Alloc(12), velocity = frame.Alloc(12);
    memory::Ref<Vec3f>(dir) = P5(self).facing;
    math::kVec3fNormalize(c, dir, unit);
    const double speed = kP5StartVolume();
    // The line is a displacement from the hand, so the hand has to be added to get its end point.
    const Vec3f end = PowerAddScaled(c, P5(self).hand, P5(self).line, 1.0);
    const Vec3f step = PowerScaled(c, memory::Ref<Vec3f>(unit), speed);
    for (int32_t i = 0; double(i) < double(kP5GatherOffset()); ++i) {
      const uint32_t roll = (math::kRandomNext(c) & 0xFFFF) % 100;
      // A scatter distance from the line's end, not a particle size. Rolls 0 to 9 out of 0 to 99
      // take kP5Margin, the rest kP5BigSpark.
      const double size = roll < 10 ? double(kP5Margin()) : double(kP5BigSpark());
      PickRandomDirection(c, pick);
      memory::Ref<Vec3f>(at) = PowerAddScaled(c, end, memory::Ref<Vec3f>(pick), size);
      memory::Ref<Vec3f>(velocity) = step;
      script::kEmit(c, kP5SparkA, at, velocity, 0.0f);
      // Starts one step behind the first spark with the same velocity, so it trails it along the
      // line.
      memory::Ref<Vec3f>(back) = PowerDifference(c, memory::Ref<Vec3f>(at), step);
      script::kEmit(c, kP5SparkC, back, velocity, 0.0f);
      // A second direction is drawn, so this spark flies off independently of the offset it starts
      // from.
      PickRandomDirection(c, pick);
      memory::Ref<Vec3f>(velocity) = PowerScaled(c, memory::Ref<Vec3f>(pick), speed);
      script::kEmit(c, kP5SparkB, at, velocity, 0.0f);
    }
  }

  // Runs after the tests that can empty the handle, so it works on the target that remains from
  // this update.
  kP5DamageHeldTarget(c, self);

  P5(self).updates += 1;
  const int32_t updates = P5(self).updates;
  // Happens on update 60 alone. The sustained drain starts with update 61, so the charge clock is
  // set before it is first needed.
  if (updates == kP5SustainAfter) P5(self).base.lastChargeTick = state::GameTick;
  if (updates > kP5SustainAfter && kUpdateSustained(c, self, kP5SustainAfter) != 0) {
    // The instance is gone: only the owner is touched from here.
    PowerResetAnimChannel(c, owner);
    kPlayOwnerAnimationByName(c, owner, kP5EndAlt, kP5End, 0, kP5EndBlend(), 0x800, 0);
  }
}
GUEST_ROUTINE(kPower05InstanceUpdateAt, Power05Instance::Update, guest::Thiscall);

void Power05Instance::Draw(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  // Matches the negative start value of extensionStep: nothing is drawn while the line has no
  // length.
  if (P5(self).extensionStep <= 0) return;
  const uint32_t owner = Instance(self).owner;
  const int32_t h = int16_t(PowerCallSlot(c, owner, kP5OwnerHeadingSlot));
  const double sn = math::kSinAngle16(c, h), cs = math::kCosAngle16(c, h);
  const uint32_t sprite = memory::Load32(kP5DrawSprite);
  const Vec3f hand = P5(self).hand;
  // The offsets (-sin, cos) and their opposite are at right angles to the heading, which puts one
  // glow a unit to each side of the hand. At heading 0 they are (0, 1) and (0, -1).
  for (const double side : {1.0, -1.0}) {
    audio::kQueueSprite(c, float(R(hand.x - side * sn)), float(R(hand.y + side * cs)), hand.z, 0.0f, kP5HandGlowSize(), 8,
                   16, 196, 128, sprite, 0, 0);
  }

  // The visible part of the line: shortened while its end lies outside the view.
  guest::StackFrame frame(c);
  const uint32_t end = frame.Alloc(12), visible = frame.Alloc(12);
  double s = kP5One();
  for (;;) {
    memory::Ref<Vec3f>(end) = PowerAddScaled(c, hand, P5(self).line, s);
    if (components::kIsOutsideViewPlanes(c, end, 0.0f) == 0) break;
    // kP5VisibleStep has to be positive for this loop to end. When no tested end is inside the
    // view, it leaves with s at or below kP5NearestHit, and a very short line is drawn.
    s = R(s - double(kP5VisibleStep()));
    if (!(s > double(kP5NearestHit()))) break;
  }
  memory::Ref<Vec3f>(visible) = PowerScaled(c, P5(self).line, s);
  DrawBolt(c, self, visible, h);

  // Beads along the line.
  const double length = core::kVec3fLength(c, visible);
  const uint32_t unit = frame.Alloc(12);
  math::kVec3fNormalize(c, visible, unit);
  const double spacing = kP5GatherBSize1();
  // The spacing test keeps a zero or negative step from looping forever. With length 10 and
  // spacing 4, beads fall at 0, 4 and 8; a line of no length gets none.
  for (double d = 0.0; d < length && spacing > 0.0; d = R(d + spacing)) {
    const Vec3f b = PowerAddScaled(c, hand, memory::Ref<Vec3f>(unit), d);
    audio::kQueueSprite(c, b.x, b.y, b.z, 0.0f, kP5MarkerSize(), 200, 200, 200, 55, sprite, 0, 0);
  }
}
GUEST_ROUTINE(kPower05InstanceDrawAt, Power05Instance::Draw, guest::Thiscall);

void Power05Instance::DrawBolt(X86Context& c, uint32_t self, uint32_t visible, int32_t heading) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const Vec3f hand = P5(self).hand, line = memory::Ref<Vec3f>(visible);
  const double sn = math::kSinAngle16(c, heading), cs = math::kCosAngle16(c, heading);
  // t runs from 0 at the hand to 1 at the visible end.
  auto at = [&](double t) { return PowerAddScaled(c, hand, line, t); };
  for (int32_t i = 0; i < kP5BoltSegments; ++i) {
    const double r = kRandomFloat(c, self);
    // One width serves both sides of a segment, so the two edges mirror each other, while each new
    // segment draws its own and the outline looks ragged.
    const double w = R(double(kP5BoltWidth()) + R(double(kP5BoltJitter()) * R(r - double(kP5Half()))));
    const uint32_t bits = Instance(self).random >> 16;
    // Alpha is 191 to 254, green and blue add 0 to 15, red takes off 0 to 14. For bits = 0x1234:
    // alpha 191 + 52 = 243, green 64 + 8 = 72, blue 32 + 4 = 36, red 255 - 10 = 245.
    const uint32_t alpha = 191 + (bits & 63), green = (bits >> 6) & 15, blue = (bits >> 10) & 15, red = bits % 15;
    // Neighbouring segments share the same t, so there is no gap along the line: the first covers
    // 0 to 0.05 and the last ends at exactly 1.
    const Vec3f a = at(double(i) / kP5BoltSegments), b = at(double(i + 1) / kP5BoltSegments);
    for (const double side : {w, -w}) {
      const float ox = float(R(-sn * side)), oy = float(R(cs * side));
      effects::kQueueLine(c, a.x + ox, a.y + oy, a.z, b.x + ox, b.y + oy, b.z, 255 - red, 64 + green, 32 + blue, alpha,
                   255 - red, 64 + green, 32 + blue, alpha, 0);
    }
  }
  for (int32_t i = 0; i < kP5WhiteSegments; ++i) {
    const double r = kRandomFloat(c, self);
    // Has no base width, unlike the coloured pairs, so these six longer strokes waver about the
    // centre of the line.
    const double o = R(double(kP5BoltJitter()) * R(r - double(kP5Half())));
    const Vec3f a = at(double(i) / kP5WhiteSegments), b = at(double(i + 1) / kP5WhiteSegments);
    const float ox = float(R(-sn * o)), oy = float(R(cs * o));
    effects::kQueueLine(c, a.x + ox, a.y + oy, a.z, b.x + ox, b.y + oy, b.z, 255, 255, 255, 128, 255, 255, 255, 128, 0);
  }
}
GUEST_ROUTINE(kPower05InstanceDrawBoltAt, Power05Instance::DrawBolt, guest::Thiscall);

uint32_t PickRandomDirection(X86Context& c, uint32_t out) {
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  float d[3];
  // Shifts the random value to both sides of zero: with a spread of 2 and kP5One at 1, a draw of
  // 0.75 gives 0.5. Each call uses three draws, so adding one changes the sequence that later
  // effects see.
  for (float& x : d) x = camera::kRandomFloat(c) * kP5Spread() - kP5One();
  memory::Ref<Vec3f>(v) = {d[0], d[1], d[2]};
  // The components are copied to guest memory first because the normaliser takes addresses. It
  // writes the unit vector straight to out.
  math::kVec3fNormalize(c, v, out);
  return out;
}
GUEST_ROUTINE(kPickRandomDirectionAt, PickRandomDirection, guest::Cdecl);

}  // namespace powers
