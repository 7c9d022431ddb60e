// Power 65: the charged lightning bolt of hero 11.

#include "title/powers/power65.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/components/entries.h"
#include "title/core/object_queries.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x40A70, Cdecl,
                void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kP65SpawnEffectBurst;

constexpr uint32_t kP65AnimationPlayer = 164;
constexpr uint32_t kP65PositionSlot = 1;
constexpr uint32_t kP65HeadingSlot = 3;
constexpr int32_t kP65HandNode = 19;
// Bytes in one segment block. Its two end points are vectors at +4 and +16, which P65Charge reads
// and writes directly.
constexpr uint32_t kP65SegmentSize = 36;

Power65Instance& P65(uint32_t self) { return memory::Ref<Power65Instance>(self); }

// Turns a random draw into an offset of draw x scale - shift, rounding after the product and again
// after the difference. With a scale of 2 and a shift of 1, a draw of 0.75 would give 0.5.
double P65Scatter(X86Context& c, uint32_t self) {
  return fpu::Round(c, fpu::Round(c, double(kRandomFloat(c, self)) * double(kPower65ScatterScale())) -
                           double(kPower65ScatterShift()));
}
// Clears each slot after deleting its segment, so the destructor can call this again after the
// bolt has fired without deleting anything twice.
void P65DeleteSegments(X86Context& c, uint32_t self) {
  for (int32_t i = 0; i < kPower65Segments; ++i) {
    const uint32_t s = P65(self).segments[i];
    if (s == 0) continue;
    components::kSegmentEntryDeletingDestructor(c, s, 1);
    P65(self).segments[i] = 0;
  }
}

// The position in the list is the slot number: 0 destroys, 3 updates, and the remaining slots go
// to the shared hero power handlers.
const dispatch::OwnedVtable kPower65InstanceTable(
    "Power65Instance", {&guest::Thunk<&Power65Instance::DeletingDestructor, Thiscall>, &HeroPowerBaseSlot1,
                        &HeroPowerBaseSlot2, &guest::Thunk<&Power65Instance::Update, Thiscall>, &HeroPowerBaseSlot4});

// Releases the bolt: finds the objects in the sector ahead, damages them, then drops the charge
// segments. The list lives in this stack frame and is released only after the walk is over.
void P65Fire(X86Context& c, uint32_t self, const Vec3f& hand) {
  const uint32_t owner = P65(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8), list = frame.Alloc(8);
  // The power's bits are added to the exclusions already in force, not put in their place.
  memory::Store32(mask, memory::Load32(core::kQueryExcludeMask) | 0x800300);
  memory::Store32(mask + 4, memory::Load32(core::kQueryExcludeMask + 4) | 0x2C);
  core::kPushQueryExcludeMask(c, mask);
  const Vec3f from = memory::Ref<Vec3f>(PowerCallSlot(c, owner, kP65PositionSlot));
  // Only the low 16 bits of the result are the angle, and they are sign-extended: 0xC000 becomes
  // -16384.
  const uint32_t heading = uint32_t(int32_t(int16_t(PowerCallSlot(c, owner, kP65HeadingSlot))));
  world::kCastRayAtObjectsDefault(c, from.x, from.y, from.z, heading, kPower65BoltRadius(), kPower65BoltSector(), 0, 0x12,
                              list, 0, 0.0f, 0);
  // Popped straight after the query, so the damage calls below do not run under this mask.
  core::kPopQueryExcludeMask(c);
  // Worked out once, so the targets of one bolt share the same amount.
  const float damage = kScaledValue(c, self);
  kP65SpawnEffectBurst(c, hand.x, hand.y, hand.z, kPower65BurstSize(), 0, kPower65BoltTemplateA,
                       kPower65BoltTemplateB, 0.0f);
  PowerPlayPackSound(c, owner, kPower65BoltSound);
  const uint32_t stats = P65(self).base.descriptor + offsetof(PowerDescriptor, stats);
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    // Rolled anew for each object. A roll strictly below the level's stat adds the 0x800 flag, so
    // with a stat of 0.5 a roll of 0.5 does not.
    const double roll = kRandomFloat(c, self);
    const uint32_t flags = roll < double(kStatTableGetNamed11(c, stats, mainloop::kEffectivePowerLevel(c, P65(self).base.level)))
                               ? 0x20000800u
                               : 0x20000000u;
    mainloop::kApplyDamage(c, o, owner, damage, damage, flags, 0, 0, 0, 0);
    components::kAttachSegmentDamageComponent(c, o, 0.0f, 30, owner, 150, 120, 0);
  }
  P65DeleteSegments(c, self);
  // Zero marks the bolt as fired: Update then neither fires again nor goes on charging.
  P65(self).fireMarker = 0;
  math::kReleaseLinks(c, list);
}

// Runs once per update between the two markers. Progress t grows by a fixed step, and the free end
// of each segment moves from its anchor towards the hand.
void P65Charge(X86Context& c, uint32_t self, const Vec3f& hand) {
  P65(self).chargeProgress = float(fpu::Round(c, double(P65(self).chargeProgress) + double(kPower65ChargeStep())));
  const double t = P65(self).chargeProgress;
  const double rest = fpu::Round(c, 1.0 - t);
  for (int32_t i = 0; i < kPower65Segments; ++i) {
    const uint32_t s = P65(self).segments[i];
    if (s == 0) continue;
    // The anchor at +4 stays put and the end at +16 becomes anchor x (1 - t) + hand x t. With t =
    // 0.25, an anchor at x = 0 and the hand at x = 4, the end is at x = 1.
    const Vec3f a = memory::Ref<Vec3f>(s + 4);
    memory::Ref<Vec3f>(s + 16) = PowerAddScaled(c, PowerScaled(c, a, rest), hand, t);
    components::kSegmentEntryUpdate(c, s);
  }
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), result = frame.Alloc(12), p1 = frame.Alloc(12), p2 = frame.Alloc(12);
  float v[3];
  for (float& x : v)
    x = float(fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kPower65SparkScale())) - 1.0));
  memory::Ref<Vec3f>(d) = {v[0], v[1], v[2]};
  math::kVec3fNormalize(c, d, result);
  // The spark is laid through the hand: its ends lie the same distance from it on opposite sides,
  // along the random direction d.
  const double w = kPower65SparkLength();
  memory::Ref<Vec3f>(p1) = PowerAddScaled(c, hand, memory::Ref<Vec3f>(d), w);
  memory::Ref<Vec3f>(p2) = PowerDifference(c, hand, PowerScaled(c, memory::Ref<Vec3f>(d), w));
  components::kAddSegment(c, components::kGetSegmentEffectManager(c), p1, p2, 1, 60, kPower65SparkWidthA(), kPower65SparkWidthB(), 150,
                 120, 0, 0);
}

}  // namespace

uint32_t Power65Instance::Vtable() { return kPower65InstanceTable.address(); }

// Here self is the power's descriptor, which Construct takes as its last argument. A failed
// allocation returns 0 and constructs nothing.
uint32_t Power65CreateInstance::Call(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t position,
                                     int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power65Instance));
  if (at == 0) return 0;
  return Power65Instance::Construct(c, at, heading, position, level, owner, self);
}
GUEST_VIRTUAL(kPower65Vtable, kDescriptorStartSlot, Power65CreateInstance::Call, Thiscall);

// The base is constructed first because it sets a vtable of its own, which is then replaced. The
// heading argument is ignored; directions come from the owner.
uint32_t Power65Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t position, int32_t level,
                                    uint32_t owner, uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P65(self).base.vtable = Vtable();
  P65(self).endTick = 0;
  P65(self).animation = 0;
  P65(self).fireMarker = 0;
  P65(self).chargeMarker = 0;
  P65(self).chargeProgress = 0.0f;
  // Fills the animation field through the pointer and returns the length in ticks, so it has to
  // run before the markers are added to that animation.
  const int32_t length = kPlayOwnerAnimationByName(c, owner, kPower65AnimationAlt, kPower65Animation, 0, kPower65Blend(),
                                                0x802, self + offsetof(Power65Instance, animation));
  P65(self).endTick = state::GameTick + length;
  P65(self).fireMarker = animation::kAnimationClipAddMarker(c, P65(self).animation, kPower65FireTime(), 3);
  P65(self).chargeMarker = animation::kAnimationClipAddMarker(c, P65(self).animation, kPower65ChargeTime(), 3);
  guest::StackFrame frame(c);
  const uint32_t side = frame.Alloc(12), forward = frame.Alloc(12), point = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, owner, side);
  camera::kDirectionFromAngle16(c, owner, forward);
  // Cleared before the loop, because slots above the level are never filled and the other methods
  // take 0 to mean no segment.
  for (uint32_t& s : P65(self).segments) s = 0;
  // One segment per effective level; the table holds five.
  for (int32_t i = 0; i < mainloop::kEffectivePowerLevel(c, P65(self).base.level) && i < kPower65Segments; ++i) {
    Vec3f p = memory::Ref<Vec3f>(position);
    p.z = float(fpu::Round(c, double(p.z) + double(kPower65SegmentHeight())));
    const double u = P65Scatter(c, self);
    const double v = P65Scatter(c, self);
    const Vec3f offset = PowerAddScaled(c, PowerScaled(c, memory::Ref<Vec3f>(side), u), memory::Ref<Vec3f>(forward), v);
    memory::Ref<Vec3f>(point) = PowerAddScaled(c, p, offset, 1.0);
    const uint32_t entry = core::kAllocWithTagA(c, kP65SegmentSize);
    // A segment starts with both ends on the same point, so it has no length until charging
    // stretches it. If the allocation fails, the slot just holds 0.
    if (entry != 0)
      components::kSegmentEntryConstruct(c, entry, point, point, 16, 130, kPower65SegmentWidthA(), kPower65SegmentWidthB(), 150,
                                120, 0, 15, 0);
    P65(self).segments[i] = entry;
  }
  PowerPlayPackSound(c, owner, kPower65StartSound);
  return self;
}
GUEST_ROUTINE(kPower65InstanceConstructAt, Power65Instance::Construct, Thiscall);

// Segments go before the base destructor runs, and the block is freed only when bit 0 of flags is
// set.
uint32_t Power65Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P65(self).base.vtable = Vtable();
  P65DeleteSegments(c, self);
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower65InstanceDeletingDestructorAt, Power65Instance::DeletingDestructor, Thiscall);

// A marker counts as reached when its test returns 0. The fire marker is checked first, so one
// update either fires or charges, never both.
void Power65Instance::Update(X86Context& c, uint32_t self, Vec3f, int32_t) {
  const uint32_t owner = P65(self).base.owner;
  const uint32_t player = owner + kP65AnimationPlayer;
  Vec3f hand;
  {
    // The inner scope gives the stack space back before firing or charging; the position is copied
    // out first.
    guest::StackFrame frame(c);
    const uint32_t h = frame.Alloc(12);
    components::kGetNodeWorldPosition(c, owner, kP65HandNode, h);
    hand = memory::Ref<Vec3f>(h);
  }
  if (P65(self).fireMarker != 0 &&
      animation::kAnimationPlayerTestMarker(c, player, P65(self).animation, P65(self).fireMarker, 1) == 0) {
    P65Fire(c, self, hand);
  } else {
    if (P65(self).chargeMarker != 0 &&
        animation::kAnimationPlayerTestMarker(c, player, P65(self).animation, P65(self).chargeMarker, 1) == 0)
      P65(self).chargeMarker = 0;
    // Checked after the marker is cleared above, so charging begins in the same update that
    // reaches the charge marker.
    if (P65(self).chargeMarker == 0 && P65(self).fireMarker != 0) P65Charge(c, self, hand);
  }
  // Comes last, so a bolt due on the final tick still fires, and nothing touches the instance
  // after the end call.
  if (state::GameTick == P65(self).endTick) kPowerInstanceEnd(c, self);
}
GUEST_ROUTINE(kPower65InstanceUpdateAt, Power65Instance::Update, Thiscall);

}  // namespace powers
