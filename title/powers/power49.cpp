// Power 49 of hero 6: an animation with one marker. At the marker a sphere cast along the
// hero's facing collects objects; each one that qualifies gets a timed effect component with
// the power's scaled value. The power ends when the animation is over.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/powers/power46.h"
#include "title/powers/power49.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The duration is in steps, not seconds; CastAhead converts it before the call.
constexpr Entry<0x99DCF, Cdecl,
                uint8_t(uint32_t object, float value, int32_t duration, int32_t level, uint32_t name)>
    kP49ReplaceEffectComponent;

constexpr uint32_t kP49KeyName = 0x1BB3EC, kP49NameB = 0x1BF8A4, kP49NameC = 0x1BF8B0;
// These are addresses of words that are loaded at use, as are the sounds and kP49NoMarker, whereas
// the names above and kP49EffectName are passed on as addresses.
constexpr uint32_t kP49AnimationAlt = 0x1E44B0, kP49Animation = 0x1E44AC;
constexpr uint32_t kP49SoundA = 0x1E44B4, kP49SoundB = 0x1E44B8;
constexpr uint32_t kP49NoMarker = 0x1B4940;
constexpr uint32_t kP49EffectName = 0x1B5164;
constexpr guest::ImageConstant<float, 0x1B4A20> kP49Blend;
constexpr guest::ImageConstant<float, 0x1BF8B8> kP49MarkerTime;
constexpr guest::ImageConstant<float, 0x1B4994> kP49ReachScale;
constexpr guest::ImageConstant<float, 0x1B47FC> kP49Level;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP49LeastDuration;
constexpr guest::ImageConstant<float, 0x1B4948> kP49StepsPerSecond;

constexpr uint32_t kP49AnimationPlayer = 164;
constexpr uint32_t kP49PositionSlot = 1, kP49HeadingSlot = 3;
// Written to the query's exclude mask, so these bits name what the cast leaves out.
constexpr uint32_t kP49CastMaskLow = 0x40020200;
constexpr uint32_t kP49CastCategories = 12;
// This bit is tested in the high word of the 64-bit state mask, the next one in the low word.
constexpr uint32_t kP49HighBit4 = 4;
constexpr uint32_t kP49LowExcluded = 0x800000;
constexpr int32_t kP49TopLevel = 5;

Power49Instance& P49(uint32_t self) { return memory::Ref<Power49Instance>(self); }

}  // namespace

uint32_t Power49::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 49, 6, kP49KeyName, kP49NameB, kP49NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower49Vtable;
  d.flags[0] = 0;
  d.flags[1] = 1;
  d.flags[2] = 0;
  d.flags[3] = 1;
  d.flags[4] = 1;
  d.flags[5] = 0;
  return self;
}
GUEST_ROUTINE(kPower49ConstructAt, Power49::Construct, guest::Thiscall);

// Returns 0 if the allocation fails. Position and heading change places in the call to the
// instance constructor.
uint32_t Power49::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power49Instance));
  if (at == 0) return 0;
  return Power49Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower49CreateInstanceAt, Power49::CreateInstance, guest::Thiscall);

// The heading and position arguments are ignored: CastAhead reads both from the hero when the
// marker is due, so the cast follows a hero who has moved or turned since.
uint32_t Power49Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power49Instance& p = P49(self);
  p.base.vtable = kPower49InstanceVtable;
  // An empty list from the start lets the destructor release it even if the power ends before the
  // cast.
  p.met = 0;
  p.phase = 0;
  p.endTick = 0;
  p.marker = memory::Load32(kP49NoMarker);
  p.toggled = 0;
  p.animation = 0;
  // The player writes the clip to the animation field through the last argument; the branch below
  // tests that field and not the returned length.
  int32_t length = kPlayOwnerAnimationByName(c, hero, memory::Load32(kP49AnimationAlt), memory::Load32(kP49Animation), 1,
                                            kP49Blend(), 0x802, self + offsetof(Power49Instance, animation));
  if (P49(self).animation != 0) {
    P49(self).marker = animation::kAnimationClipAddMarker(c, P49(self).animation, kP49MarkerTime(), 3);
  } else {
    // A missing animation has length 0 and its marker is due at once: the next update casts
    // and ends the power.
    length = 0;
    // Any nonzero value would do: MarkerPhase takes a nonzero marker without an animation as due,
    // and zero as already fired.
    P49(self).marker = 1;
  }
  // At tick 2000 a length of 40 gives 2040.
  P49(self).endTick = state::GameTick + length;
  const uint32_t pack = PowerOwnerPack(hero);
  const uint32_t first = core::FindExpectedSample(c, "powers", pack, memory::Load32(kP49SoundA));
  const uint32_t second = core::FindExpectedSample(c, "powers", pack, memory::Load32(kP49SoundB));
  script::kPlaySound(c, first, hero, 1.0f);
  script::kPlaySound(c, second, hero, 1.0f);
  return self;
}
GUEST_ROUTINE(kPower49InstanceConstructAt, Power49Instance::Construct, guest::Thiscall);

void Power49Instance::Destruct(X86Context& c, uint32_t self) {
  P49(self).base.vtable = kPower49InstanceVtable;
  // The links are released while the instance is still whole, before the base destructor runs.
  math::kReleaseLinks(c, self + offsetof(Power49Instance, met));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower49InstanceDestructAt, Power49Instance::Destruct, guest::Thiscall);

uint32_t Power49Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  // Bit 0 of flags asks for the memory to be freed as well. The returned address is then no longer
  // valid to read.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower49InstanceDeletingDestructorAt, Power49Instance::DeletingDestructor, guest::Thiscall);

void Power49Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P49(self).phase) {
    case 0:
      MarkerPhase(c, self);
      break;
    case 1:
      // WaitPhase belongs to power 46 but is given this instance's address, so the fields it reads
      // must keep the offsets it expects when either layout changes.
      Power46Instance::WaitPhase(c, self);
      break;
    default:
      PowerEnd(c, self);
      break;
  }
}
GUEST_ROUTINE(kPower49InstanceUpdateAt, Power49Instance::Update, guest::Thiscall);

void Power49Instance::MarkerPhase(X86Context& c, uint32_t self) {
  const uint32_t hero = P49(self).base.owner;
  // The order of the tests matters: a fired marker ends the check at once, and without an
  // animation the player isn't asked. The player answers 0 when the marker is due.
  if (P49(self).marker != 0 &&
      (P49(self).animation == 0 ||
       animation::kAnimationPlayerTestMarker(c, hero + kP49AnimationPlayer, P49(self).animation, P49(self).marker, 1) == 0)) {
    // Cleared before the cast, which together with the change of phase keeps the cast to one per
    // instance.
    P49(self).marker = 0;
    P49(self).toggled = P49(self).toggled == 0 ? 1 : 0;
    CastAhead(c, self);
    P49(self).phase = 1;
  }
  // This runs in the same update as the cast, so a power without an animation can cast and end in
  // one step. The comparison is strict: with an end of 2040, tick 2040 still waits and 2041 ends.
  if (state::GameTick > P49(self).endTick) PowerEnd(c, self);
}
GUEST_ROUTINE(kPower49InstanceMarkerPhaseAt, Power49Instance::MarkerPhase, guest::Thiscall);

void Power49Instance::CastAhead(X86Context& c, uint32_t self) {
  const uint32_t hero = P49(self).base.owner;
  const uint32_t stats = P49(self).base.descriptor + offsetof(PowerDescriptor, stats);
  // The exclude mask is shared by other queries, so both words are saved here and put back
  // straight after the cast.
  const uint32_t savedLow = memory::Load32(core::kQueryExcludeMask);
  const uint32_t savedHigh = memory::Load32(core::kQueryExcludeMask + 4);
  memory::Store32(core::kQueryExcludeMask, kP49CastMaskLow);
  memory::Store32(core::kQueryExcludeMask + 4, 0);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, kP49PositionSlot));
  const uint32_t heading = PowerCallSlot(c, hero, kP49HeadingSlot);
  // The stat for the effective level times the scale, rounded as the FPU would: 4 x 2.5 = 10.
  const double reach = fpu::Round(
      c, double(kStatTableGetNamed00(c, stats, mainloop::kEffectivePowerLevel(c, P49(self).base.level))) * kP49ReachScale());
  components::kCastRayAtObjects(c, at.x, at.y, at.z, heading, float(reach), kP49Level(), 0, kP49CastCategories,
                       self + offsetof(Power49Instance, met), 0, 0.0f, 0, 0, 1);
  // Restored ahead of the early return below, so a cast that meets nothing also leaves the mask as
  // it was.
  memory::Store32(core::kQueryExcludeMask, savedLow);
  memory::Store32(core::kQueryExcludeMask + 4, savedHigh);
  if (P49(self).met == 0) return;

  // Worked out once, so every object met gets the same value.
  const float value = kScaledValue(c, self);
  // A link holds the next link at +0 and the object at +12.
  for (uint32_t node = P49(self).met; node != 0; node = memory::Load32(node)) {
    const uint32_t o = memory::Load32(node + 12);
    const uint64_t mask = core::kGetStateMask(c, o);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P49(self).base.level);
    // The high bit is tested first and decides alone: at level 5 an object with both bits
    // qualifies, and below it neither bit combination with the high bit does.
    if ((uint32_t(mask >> 32) & kP49HighBit4) != 0) {
      if (level != kP49TopLevel) continue;
    } else if ((uint32_t(mask) & kP49LowExcluded) != 0) {
      continue;
    }
    double d = kStatTableGetNamed01(c, stats, mainloop::kEffectivePowerLevel(c, P49(self).base.level));
    // Raises a short duration to the least: 0.5 with a least of 1.5 becomes 1.5, or 45 steps at 30
    // a second.
    if (double(kP49LeastDuration()) > d) d = kP49LeastDuration();
    // The fraction is dropped: 2.25 x 30 = 67.5 gives 67 steps.
    const int32_t duration = fpu::Truncate(fpu::Round(c, d * double(kP49StepsPerSecond())));
    kP49ReplaceEffectComponent(c, o, value, duration, mainloop::kEffectivePowerLevel(c, P49(self).base.level), kP49EffectName);
  }
}
GUEST_ROUTINE(kPower49InstanceCastAheadAt, Power49Instance::CastAhead, guest::Thiscall);

}  // namespace powers
