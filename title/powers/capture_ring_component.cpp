/*
 * Runs a hero's ring that draws in particles, grows to a radius taken from the power's stats and
 * slows the objects caught in it. Update counts ticks and dispatches on the phase: gathering
 * follows two points of the hero's model and finally fixes the centre, then the active phase finds
 * targets, emits particles, slows the targets and widens the ring. The captured handles are shared
 * state: CollectTargets rebuilds them every active tick and HoldTargets and ReleaseAll read them.
 * Speeds must be restored through those handles before the component is deleted, because
 * destruction does not do it.
 */
#include "title/powers/capture_ring_component.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/powers/power_components.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

// Three steps of the active phase are called through their guest addresses. The same address
// constants bind the methods further down, so a call and its method cannot drift apart.
constexpr guest::Entry<kCaptureRingEmitRingAt, guest::Thiscall, void(uint32_t self)> kRingCapEmitRing;
constexpr guest::Entry<kCaptureRingEmitRimAt, guest::Thiscall, void(uint32_t self)> kRingCapEmitRim;
constexpr guest::Entry<kCaptureRingHoldTargetsAt, guest::Thiscall, void(uint32_t self)> kRingCapHoldTargets;

constexpr guest::ImageConstant<float, 0x1B4994> kRingCapRadiusScale;
// Used twice: as the amount the centre is lowered when gathering ends, and as the speed of the
// inflow particles. Changing it affects both.
constexpr guest::ImageConstant<float, 0x1BD5E8> kRingCapCentreDrop;
// Also used twice: as the radius gained per active tick and as the scale of the velocity jitter
// around held objects.
constexpr guest::ImageConstant<float, 0x1B4FD4> kRingCapGrowth;
constexpr int32_t kRingCapLateSpin = 200, kRingCapInflowParticles = 20;
constexpr uint32_t kRingCapInflowParticle = 0x44BF70;
// The player number is loaded from this offset, whereas the offset 164 below is only added to the
// hero to pass an address.
constexpr uint32_t kRingCapHeroPlayerSlot = 872;
constexpr uint32_t kRingCapGatherParticle = 0x44BE10, kRingCapLoopName = 0x1E39BC;  // the name is an image word
// The extra is added to the limit when the active phase starts and subtracted again when time is
// checked, so the two uses must stay in step.
constexpr int32_t kRingCapSoundHero = 6, kRingCapActiveExtra = 120;
constexpr uint32_t kRingCapHeroPlayer = 164;
constexpr guest::ImageConstant<float, 0x1B3D70> kRingCapOne;
constexpr guest::ImageConstant<float, 0x1B4A24> kRingCapHeightScale;
constexpr guest::Global<uint8_t, 0x2C301C> kRingCapTeardown;
// Settings that the box query takes from globals rather than arguments. CollectTargets changes
// them for one call only.
constexpr guest::Global<uint32_t, 0x3189B0> kRingCapQueryExclude;
constexpr guest::Global<uint32_t, 0x3189B4> kRingCapQueryMaximum;
constexpr uint32_t kRingCapExcludeMask = 0x800200, kRingCapNeverType = 0x1DD828, kRingCapHitKind = 0x08000020;
constexpr uint32_t kRingCapZeroVector = 0x2AFA3C;
// The first bit is tested in the low half of the 64-bit state mask; the constants ending in High
// are tested after shifting the mask right by 32.
constexpr uint32_t kRingCapStateGone = 0x800000, kRingCapAlwaysHigh = 0x2, kRingCapHeldHigh = 0x14;
constexpr int32_t kRingCapGatherTicks = 30, kRingCapSpin = 400, kRingCapStateDown = 12;
constexpr uint32_t kRingCapHeroUseState = 1732, kRingCapUseStateInstance = 28, kRingCapInstanceDescriptor = 16,
                   kRingCapDescriptorStats = 780, kRingCapHeroState = 1872;
constexpr uint32_t kRingCapListSpeedSlot = 12;
constexpr guest::ImageConstant<float, 0x1B4944> kRingCapRingJitter;
constexpr guest::ImageConstant<float, 0x1B4990> kRingCapHalf;
constexpr guest::ImageConstant<float, 0x1B49C0> kRingCapHeavyShare;
constexpr guest::ImageConstant<float, 0x1BDA00> kRingCapHoldDistance;
constexpr guest::ImageConstant<float, 0x1B4A64> kRingCapHoldSpeed;
constexpr uint32_t kRingCapRingParticle = 0x44BF18, kRingCapSparkParticle = 0x44BEC0,
                   kRingCapRimParticle = 0x44BFC8, kRingCapHoldParticle = 0x44BE68;
// 15 steps of 4368 make 65520, just short of the 65536 units of a full turn. The hold arc of
// 0x3FFF is just under a quarter turn to either side.
constexpr int32_t kRingCapRingPairs = 15, kRingCapRingStep = 4368, kRingCapRimParticles = 30,
                  kRingCapSparkChance = 9, kRingCapHoldParticles = 10, kRingCapHoldArc = 0x3FFF;
constexpr uint32_t kRingCapHeavyHigh = 0x40, kRingCapAngleEnd = 0xFFFE;

CaptureRingComponent& Ring(uint32_t self) { return memory::Ref<CaptureRingComponent>(self); }
// Gives the guest address of slot i, not the handle's content; the handle routines work on that
// address.
uint32_t RingCapHandle(uint32_t self, int32_t i) {
  return self + uint32_t(offsetof(CaptureRingComponent, captured)) + 4u * uint32_t(i);
}
// The point of the ring's horizontal circle at an angle, as an offset from the centre.
Vec3f RingCapCircle(X86Context& c, double r, int32_t angle) {
  // The height is 0, so a caller that wants lift sets z afterwards. Angle 0 gives (r, 0, 0).
  return {float(fpu::Round(c, r * math::kCosAngle16(c, angle))), float(fpu::Round(c, r * math::kSinAngle16(c, angle))),
          0.0f};
}
Vec3f RingCapAdd(X86Context& c, const Vec3f& a, const Vec3f& b) {
  // Added in double and rounded once through the guest's floating-point state before narrowing.
  // Adding in float would round at a different point and could change the last bit.
  return {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
          float(fpu::Round(c, double(a.z) + b.z))};
}
Vec3f RingCapScaled(X86Context& c, const Vec3f& a, double k) {
  return {float(fpu::Round(c, a.x * k)), float(fpu::Round(c, a.y * k)), float(fpu::Round(c, a.z * k))};
}
// The factor is set through the object's component list, not on the object. Here 1.0 serves as
// normal speed, and whoever sets a lower factor must see to it that 1.0 follows.
void RingCapSetSpeed(X86Context& c, uint32_t object, float factor) {
  const uint32_t list = PowerComponentListOf(c, object);
  guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(list, kRingCapListSpeedSlot), list, factor);
}

}  // namespace

// Returns 1 only when the ring is attached. A hero holds one ring at a time, so a second request
// returns 0 and leaves the running ring as it is.
uint8_t AttachCaptureRingComponent(X86Context& c, uint32_t hero, int32_t level, int32_t duration, float slow) {
  if (FindPowerComponent(c, hero, kCaptureRingTypeId)) return 0;
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(CaptureRingComponent)));
  if (!at) return 0;
  CaptureRingComponent::Construct(c, at, hero, level, duration, slow);
  // On failure nothing is freed here, as the called function takes over the new component; its
  // address must not be used afterwards.
  return AddPowerComponentOrDelete(c, hero, at) ? 1 : 0;
}
GUEST_ROUTINE(0x9B3BA, AttachCaptureRingComponent, guest::Cdecl);

uint32_t CaptureRingComponent::Construct(X86Context& c, uint32_t self, uint32_t hero, int32_t level,
                                         int32_t duration, float slow) {
  components::kRegisteredObjectConstruct(c, self, hero);
  // Written after the base part is constructed, so that the ring's own table is the one that
  // remains.
  Ring(self).vtable = kCaptureRingVtable;
  Ring(self).centre = {0.0f, 0.0f, 0.0f};
  // No sound plays until gathering ends.
  Ring(self).sound = -1;
  Ring(self).duration = duration;
  Ring(self).level = level;
  // The handles must be initialised before the first CollectTargets, which tests every slot for
  // being empty.
  for (int32_t i = 0; i < kCaptureRingCapacity; ++i) math::kObjectHandleInit(c, RingCapHandle(self, i));
  Ring(self).phase = 0;
  Ring(self).ticks = 0;
  Ring(self).limit = kRingCapGatherTicks;
  Ring(self).hero = hero;
  const uint32_t instance = memory::Load32(memory::Load32(hero + kRingCapHeroUseState) + kRingCapUseStateInstance);
  // Two loads and then an addition: the stats lie inside the descriptor, so the last offset gives
  // their address and is not dereferenced.
  const uint32_t stats = memory::Load32(instance + kRingCapInstanceDescriptor) + kRingCapDescriptorStats;
  Ring(self).fullRadius = float(fpu::Round(c, double(kRingCapRadiusScale()) * kStatTableGetNamed02(c, stats, level)));
  // Starts at 0 and grows only in the active phase. While it is below the full radius the ring
  // counts as growing, which several methods test.
  Ring(self).radius = 0.0f;
  Ring(self).spin = kRingCapSpin;
  Ring(self).slow = slow;
  return self;
}
GUEST_ROUTINE(0x99E54, CaptureRingComponent::Construct, guest::Thiscall);

// Neither stops the sound nor frees the objects: the ending does that first.
void CaptureRingComponent::Destroy(X86Context& c, uint32_t self) {
  Ring(self).vtable = kCaptureRingVtable;
  // The handles are released before the base part is destroyed, the reverse of the order in
  // Construct.
  for (int32_t i = 0; i < kCaptureRingCapacity; ++i) math::kReleaseLinks(c, RingCapHandle(self, i));
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x99EF9, CaptureRingComponent::Destroy, guest::Thiscall);

uint32_t CaptureRingComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of the flags asks for the memory to be freed too. The returned address then serves only
  // as a value.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x9B433, CaptureRingComponent::DeletingDestructor, guest::Thiscall);

// 0 once the component has gone, whichever step deleted it.
uint8_t CaptureRingComponent::Update(X86Context& c, uint32_t self) {
  // Read before anything else because a step below may delete the component, after which its
  // fields are no longer readable.
  const uint32_t hero = Ring(self).hero;
  // With the teardown flag set, a hero that is gone or in the down state ends the ring before the
  // tick is counted or any step runs.
  if (kRingCapTeardown != 0 && ((uint32_t(core::kGetStateMask(c, hero)) & kRingCapStateGone) ||
                                int32_t(memory::Load32(hero + kRingCapHeroState)) == kRingCapStateDown)) {
    DeletePowerComponent(c, self);
    return 0;
  }
  // Counted before the step, so the first update of a phase already sees 1.
  Ring(self).ticks += 1;
  switch (Ring(self).phase) {
    case 0: UpdateGather(c, self); break;
    case 1: UpdateActive(c, self); break;
    case 2: ReleaseAll(c, self); break;
    default: break;
  }
  // Asks the hero's components instead of reading the ring, which may be freed by now; self is
  // only compared as a number.
  return FindPowerComponent(c, hero, kCaptureRingTypeId) == self ? 1 : 0;
}
GUEST_ROUTINE(0x9B44F, CaptureRingComponent::Update, guest::Thiscall);

void CaptureRingComponent::UpdateGather(X86Context& c, uint32_t self) {
  const uint32_t hero = Ring(self).hero;
  const uint32_t part = guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(hero, 38), hero);
  const uint32_t model = guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(part, 1), part);
  const Vec3f p = memory::Ref<Vec3f>(guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(hero, 1), hero));
  const int32_t heading = int32_t(guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(hero, 3), hero));
  // The points are written by guest routines through addresses, so they need guest stack memory,
  // not host locals.
  guest::StackFrame frame(c);
  auto first = frame.New<Vec3f>();
  auto second = frame.New<Vec3f>();
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, hero + kRingCapHeroPlayer, 1, first.address, 0, 1.0f);
  script::kEmit(c, kRingCapGatherParticle, first.address, kRingCapZeroVector, 0.0f);
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, hero + kRingCapHeroPlayer, 0, second.address, 0, 1.0f);
  script::kEmit(c, kRingCapGatherParticle, second.address, kRingCapZeroVector, 0.0f);
  // With a limit of 30 the ring opens on update 31. That update has already emitted its gather
  // particles from both points.
  if (Ring(self).ticks <= Ring(self).limit) return;
  const Vec3f a = *first, b = *second;
  // Twice the first point minus the second extends the line from second to first by its own
  // length: with x 10 and 4 the centre is at 16. Only z is lowered further. The centre is not
  // recomputed afterwards, so the ring stays put when the hero moves.
  Ring(self).centre = {float(fpu::Round(c, fpu::Round(c, 2.0 * a.x) - b.x)),
                       float(fpu::Round(c, fpu::Round(c, 2.0 * a.y) - b.y)),
                       float(fpu::Round(c, fpu::Round(c, fpu::Round(c, 2.0 * a.z) - b.z) - kRingCapCentreDrop()))};
  // The active phase measures its duration from its own start, so the gathering ticks must not
  // count.
  Ring(self).ticks = 0;
  Ring(self).phase = 1;
  // For a duration of 300 the limit is 420, and the check in UpdateActive takes the 120 off again,
  // so time is up from tick 301.
  Ring(self).limit = Ring(self).duration + kRingCapActiveExtra;
  const uint32_t item =
      core::FindExpectedSample(c, "powers", components::kGetHeroAssetName(c, kRingCapSoundHero), memory::Load32(kRingCapLoopName));
  const int32_t sound = script::kPlaySound(c, item, hero, 1.0f);
  script::kHoldSound(c, sound);
  // Kept so that ReleaseAll can stop the held sound.
  Ring(self).sound = sound;
}
GUEST_ROUTINE(kCaptureRingGatherAt, CaptureRingComponent::UpdateGather, guest::Thiscall);

// The ring never ends while it still grows, however long it has run.
void CaptureRingComponent::UpdateActive(X86Context& c, uint32_t self) {
  // Must come before HoldTargets: it puts every captured object back to normal speed and refills
  // the handles, and the hold step then slows those in the new set within the same tick.
  CollectTargets(c, self);
  kRingCapEmitRing(c, self);
  kRingCapEmitRim(c, self);
  kRingCapHoldTargets(c, self);
  EmitInflowParticles(c, self);
  // The last step is not clamped, so the radius can end a little above the full one: growing by 3
  // towards 10 it goes 9, then 12, and stops there. Tests therefore compare with less than, not
  // for equality.
  if (Ring(self).radius < Ring(self).fullRadius)
    Ring(self).radius = float(fpu::Round(c, double(Ring(self).radius) + kRingCapGrowth()));
  const bool pastDuration = Ring(self).ticks > Ring(self).limit - kRingCapActiveExtra;
  // Half the starting spin of 400, so the particles circle visibly slower once time is up.
  if (pastDuration) Ring(self).spin = kRingCapLateSpin;
  // Neither input nor elapsed time is looked at before the ring has its full size.
  if (Ring(self).radius < Ring(self).fullRadius) return;
  const uint32_t hero = Ring(self).hero;
  const uint32_t pad = components::kGetPlayerPad(c, int32_t(memory::Load32(hero + kRingCapHeroPlayerSlot)));
  // Called on its own line, not inside the condition below, so the hero's input is handled on the
  // last tick as well, when the time alone would already end the ring.
  const bool another = hero::kHeroCharacterHandlePowerInput(c, hero, pad) != 0;
  if (another || pastDuration || (uint32_t(core::kGetStateMask(c, hero)) & kRingCapStateGone)) {
    // Sound and speeds first, then deletion, as the destructor does neither. Nothing may touch the
    // ring after the delete.
    ReleaseAll(c, self);
    DeletePowerComponent(c, self);
  }
}
GUEST_ROUTINE(kCaptureRingActiveAt, CaptureRingComponent::UpdateActive, guest::Thiscall);

void CaptureRingComponent::CollectTargets(X86Context& c, uint32_t self) {
  const Vec3f p = Ring(self).centre;
  const double r = Ring(self).radius;
  // The half sizes follow the current radius, so a growing ring reaches further each tick. The box
  // is wider than the circle at its corners: with a half side of 10 a corner is about 14.1 from
  // the centre. HoldTargets sorts such objects out.
  const double hx = fpu::Round(c, r * kRingCapOne()), hz = fpu::Round(c, r * kRingCapHeightScale());
  guest::StackFrame frame(c);
  // One word more than the ring can hold; the loop below reads at most the capacity and stops
  // earlier at a 0.
  const uint32_t list = frame.Alloc(4 * (kCaptureRingCapacity + 1));
  // Saved and put back right after the query, so that other users of these globals do not see the
  // ring's settings.
  const uint32_t savedExclude = kRingCapQueryExclude, savedMaximum = kRingCapQueryMaximum;
  kRingCapQueryExclude = kRingCapExcludeMask;
  kRingCapQueryMaximum = uint32_t(kCaptureRingCapacity);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, p.x - hx)), float(fpu::Round(c, p.y - hx)),
                            float(fpu::Round(c, p.z - hz)), float(fpu::Round(c, p.x + hx)),
                            float(fpu::Round(c, p.y + hx)), float(fpu::Round(c, p.z + hz)), list,
                            kCaptureRingCapacity + 1);
  kRingCapQueryExclude = savedExclude;
  kRingCapQueryMaximum = savedMaximum;
  // Empties all slots before refilling. An object that has left the box would otherwise stay
  // slowed for good, since its handle is about to be overwritten.
  for (int32_t i = 0; i < kCaptureRingCapacity; ++i) {
    const uint32_t h = RingCapHandle(self, i);
    if (core::kObjectHandleIs(c, h, 0)) continue;
    // The speed goes first, as the object can no longer be reached once the handle is cleared.
    RingCapSetSpeed(c, core::kObjectHandleGet(c, h), 1.0f);
    math::kObjectHandleSet(c, h, 0);
  }
  int32_t held = 0;
  for (int32_t k = 0; k < kCaptureRingCapacity && held < kCaptureRingCapacity; ++k) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(k));
    if (o == 0) break;
    // Objects carrying this component type are passed over and take no slot.
    if (FindPowerComponent(c, o, kRingCapNeverType)) continue;
    const uint32_t high = uint32_t(core::kGetStateMask(c, o) >> 32);
    // An object with bit 0x2 is taken as it is. Others need bit 0x4 or 0x10, and only these are
    // sent the hit, with zero for both float arguments and only while the ring grows.
    if (!(high & kRingCapAlwaysHigh)) {
      if (!(high & kRingCapHeldHigh)) continue;
      if (Ring(self).fullRadius > Ring(self).radius)
        mainloop::kApplyDamage(c, o, Ring(self).hero, 0.0f, 0.0f, kRingCapHitKind, 0, 0, 0, kRingCapZeroVector);
    }
    // The index advances only for accepted objects, so the filled slots are contiguous from 0.
    math::kObjectHandleSet(c, RingCapHandle(self, held++), o);
  }
}
GUEST_ROUTINE(0x967E3, CaptureRingComponent::CollectTargets, guest::Thiscall);

// Pairs of particles circling at the spin rate, mirrored about the x axis.
void CaptureRingComponent::EmitRingParticles(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto point = frame.New<Vec3f>();
  // Unsigned, because subtracting the steps from a small tick count must wrap rather than go
  // negative.
  uint32_t t = uint32_t(state::GameTick);
  for (int32_t i = 0; i < kRingCapRingPairs; ++i) {
    t -= uint32_t(kRingCapRingStep);
    // The angle derives from the global tick, so no position is stored between frames. At spin 400
    // a pair advances 400 units per tick, a turn in about 164 ticks; at 200 it takes twice as
    // long. The product may wrap, which is harmless as 2^32 is a whole number of turns.
    const int32_t a = int32_t(t * uint32_t(Ring(self).spin));
    // The mirror angle is negated in unsigned arithmetic, since negating the lowest int32_t would
    // overflow.
    for (const int32_t angle : {a, int32_t(0u - uint32_t(a))}) {
      const Vec3f on = RingCapAdd(c, Ring(self).centre, RingCapCircle(c, Ring(self).radius, angle));
      // The random vector is written into the output point first and then replaced by the rim
      // position plus its scaled value.
      kGlobalRandomInUnitSphere(c, point.address);
      *point = RingCapAdd(c, on, RingCapScaled(c, *point, kRingCapRingJitter()));
      script::kEmit(c, kRingCapRingParticle, point.address, kRingCapZeroVector, 0.0f);
    }
  }
}
GUEST_ROUTINE(kCaptureRingEmitRingAt, CaptureRingComponent::EmitRingParticles, guest::Thiscall);

// Sparks thrown out from random points of the rim, and the rim itself while the ring grows.
void CaptureRingComponent::EmitRimParticles(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto point = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  for (int32_t i = 0; i < kRingCapRimParticles; ++i) {
    uint32_t angle = math::kRandomNext(c) & 0xFFFF;
    // Folds the two top values back, 0xFFFE to 0 and 0xFFFF to 1, leaving angles from 0 to 0xFFFD.
    if (angle >= kRingCapAngleEnd) angle -= kRingCapAngleEnd;
    const Vec3f offset = RingCapCircle(c, Ring(self).radius, int32_t(angle));
    *point = RingCapAdd(c, Ring(self).centre, offset);
    // The comparison includes 9, so ten of the hundred remainders pass, about one point in ten.
    if ((math::kRandomNext(c) & 0xFFFF) % 100 <= uint32_t(kRingCapSparkChance)) {
      *velocity = RingCapScaled(c, offset, kRingCapHalf());
      script::kEmit(c, kRingCapSparkParticle, point.address, velocity.address, 0.0f);
    }
    if (Ring(self).radius < Ring(self).fullRadius)
      script::kEmit(c, kRingCapRimParticle, point.address, kRingCapZeroVector, 0.0f);
  }
}
GUEST_ROUTINE(kCaptureRingEmitRimAt, CaptureRingComponent::EmitRimParticles, guest::Thiscall);

// Slows each held object; one that has left the circle gets its speed back at once. Held
// objects that struggle throw particles around themselves along their heading.
void CaptureRingComponent::HoldTargets(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto difference = frame.New<Vec3f>();
  auto point = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  auto jitter = frame.New<Vec3f>();
  for (int32_t i = 0; i < kCaptureRingCapacity; ++i) {
    const uint32_t h = RingCapHandle(self, i);
    if (core::kObjectHandleIs(c, h, 0)) continue;
    const uint32_t o = core::kObjectHandleGet(c, h);
    const uint32_t high = uint32_t(core::kGetStateMask(c, o) >> 32);
    const float slow = Ring(self).slow;
    // Objects with bit 0x40 feel only a share of the slowing. With slow 0.2 and a share of 0.5 the
    // factor is 1 - 0.8 * 0.5 = 0.6 instead of 0.2.
    const float factor =
        (high & kRingCapHeavyHigh)
            ? float(fpu::Round(c, 1.0 - fpu::Round(c, fpu::Round(c, 1.0 - slow) * kRingCapHeavyShare())))
            : slow;
    RingCapSetSpeed(c, o, factor);
    const Vec3f p = memory::Ref<Vec3f>(guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(o, 1), o));
    const Vec3f centre = Ring(self).centre;
    *difference = {float(fpu::Round(c, double(centre.x) - p.x)), float(fpu::Round(c, double(centre.y) - p.y)),
                   float(fpu::Round(c, double(centre.z) - p.z))};
    if (mainloop::kVec2fNorm(c, difference.address) > Ring(self).radius) {
      // Overrides the factor set just above. The handle stays filled until the next
      // CollectTargets, and the object throws no particles.
      RingCapSetSpeed(c, o, 1.0f);
      continue;
    }
    // Objects captured by bit 0x2 alone are slowed but emit nothing.
    if (!(high & kRingCapHeldHigh)) continue;
    const int32_t heading = int32_t(guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(o, 3), o));
    for (int32_t k = 0; k < kRingCapHoldParticles; ++k) {
      const int32_t angle = components::kRandomIntInRange(c, heading - kRingCapHoldArc, heading + kRingCapHoldArc);
      // Reach and lift are scaled from values the object itself returns, so the particles fit its
      // size.
      const double reach = fpu::Round(
          c, guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(o, 5), o) * double(kRingCapHoldDistance()));
      const double lift = fpu::Round(
          c, double(kRingCapHalf()) * guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(o, 7), o));
      Vec3f around = RingCapCircle(c, reach, angle);
      // The circle helper leaves z at 0, so the lift has to be put in before the object's position
      // is added.
      around.z = float(lift);
      *point = RingCapAdd(c, p, around);
      kGlobalRandomInUnitSphere(c, jitter.address);
      // All ten particles share the object's heading for their velocity, though they start at
      // random angles around it; the jitter alone sets their velocities apart.
      const Vec3f along = RingCapCircle(c, kRingCapHoldSpeed(), heading);
      *velocity = RingCapAdd(c, along, RingCapScaled(c, *jitter, kRingCapGrowth()));
      script::kEmit(c, kRingCapHoldParticle, point.address, velocity.address, 0.0f);
    }
  }
}
GUEST_ROUTINE(kCaptureRingHoldTargetsAt, CaptureRingComponent::HoldTargets, guest::Thiscall);

// Picks random points in a sphere of the current radius about the centre and sends particles from
// them towards the centre. At radius 0 every point falls on the centre.
void CaptureRingComponent::EmitInflowParticles(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto point = frame.New<Vec3f>();
  auto dir = frame.New<Vec3f>();
  auto result = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  for (int32_t i = 0; i < kRingCapInflowParticles; ++i) {
    const Vec3f centre = Ring(self).centre;
    const double r = Ring(self).radius;
    kGlobalRandomInUnitSphere(c, point.address);
    const Vec3f u = *point;
    *point = {float(fpu::Round(c, centre.x + fpu::Round(c, u.x * r))),
              float(fpu::Round(c, centre.y + fpu::Round(c, u.y * r))),
              float(fpu::Round(c, centre.z + fpu::Round(c, u.z * r)))};
    // Read back after narrowing to float, so the direction is worked out from the point actually
    // emitted.
    const Vec3f p = *point;
    *dir = {float(fpu::Round(c, double(centre.x) - p.x)), float(fpu::Round(c, double(centre.y) - p.y)),
            float(fpu::Round(c, double(centre.z) - p.z))};
    math::kVec3fNormalize(c, dir.address, result.address);
    const Vec3f d = *dir;
    const double k = kRingCapCentreDrop();
    *velocity = {float(fpu::Round(c, d.x * k)), float(fpu::Round(c, d.y * k)), float(fpu::Round(c, d.z * k))};
    // Each point gets two particles of the same kind, one moving inwards and one without velocity,
    // so the 20 rounds emit 40 per tick.
    script::kEmit(c, kRingCapInflowParticle, point.address, velocity.address, 0.0f);
    script::kEmit(c, kRingCapInflowParticle, point.address, kRingCapZeroVector, 0.0f);
  }
}
GUEST_ROUTINE(kCaptureRingEmitInflowAt, CaptureRingComponent::EmitInflowParticles, guest::Thiscall);

// Undoes the ring's effect on the world but not the ring itself: phase and handles stay as they
// are, and the handles are released in Destroy.
void CaptureRingComponent::ReleaseAll(X86Context& c, uint32_t self) {
  script::kStopSound(c, Ring(self).sound);
  for (int32_t i = 0; i < kCaptureRingCapacity; ++i) {
    const uint32_t h = RingCapHandle(self, i);
    // Empty slots are skipped. An object already put back to 1.0 by HoldTargets simply gets the
    // same factor again.
    if (!core::kObjectHandleIs(c, h, 0)) RingCapSetSpeed(c, core::kObjectHandleGet(c, h), 1.0f);
  }
}
GUEST_ROUTINE(0x96A27, CaptureRingComponent::ReleaseAll, guest::Thiscall);

}  // namespace powers
