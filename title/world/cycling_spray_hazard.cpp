// CyclingSprayHazard: construction from the property list, the on/off rhythm with its sounds,
// the spray and the damage ray, and switching it off and on.

#include "title/world/cycling_spray_hazard.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/object_system.h"
#include "title/state/frame.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kSprayPack = 0x1C69DC;
constexpr uint32_t kSprayTurnOnItem = 0x1C6AE4, kSprayLoopItem = 0x1C6AD4, kSprayTurnOffItem = 0x1C6AC4;
constexpr uint32_t kSprayOnKey = 0x1C6A08, kSprayOffKey = 0x1C6A00, kSprayPhaseKey = 0x1C69F8,
                   kSprayDelayKey = 0x1C69EC;
constexpr uint32_t kSprayTemplate = 0x4534D8;
constexpr uint32_t kSprayRayType = 0x1DD828;  // the component a ray hit gets once
constexpr int32_t kSprayParticles = 30;
constexpr int32_t kSprayRayInterval = 15;

constexpr guest::ImageConstant<float, 0x1B4948> kSprayTicksPerUnit;
constexpr guest::ImageConstant<float, 0x1BD448> kSprayRangeSquared;
constexpr guest::ImageConstant<float, 0x1B4990> kSprayFlatten;
constexpr guest::ImageConstant<float, 0x1C4A70> kSpraySideWeight;
constexpr guest::ImageConstant<float, 0x1B49FC> kSprayRandomWeight;
constexpr guest::ImageConstant<float, 0x1B4B3C> kSpraySpeed;
constexpr guest::ImageConstant<float, 0x1B6718> kSprayRayRadius;
constexpr guest::ImageConstant<float, 0x1B7B10> kSprayRayWedge;
constexpr guest::ImageConstant<float, 0x1B7AD0> kSprayRayCorridor;
constexpr guest::ImageConstant<float, 0x1B4FF8> kSprayDamage;

CyclingSprayHazard& Spray(uint32_t self) { return memory::Ref<CyclingSprayHazard>(self); }

// Turns a property value into a count of ticks. The product is formed in double and rounded before
// the fraction is cut off; cutting first could give a different count.
int32_t SprayLength(X86Context& c, uint32_t properties, uint32_t key) {
  return LevelTruncate(fpu::Round(c, core::kFindPropertyFloatIn(c, properties, key, 0) * double(kSprayTicksPerUnit())));
}

// Reads the position at the moment of playing and drops the returned handle, so a sound started
// here can't be stopped later through the hazard.
void SprayPlay(X86Context& c, uint32_t self, uint32_t item) {
  const math::Vec3f p = WorldPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kSprayPack, item), p.x, p.y, p.z, 1.0f);
}

// In range of the view point, or else of one of the activation points.
bool SprayInRange(X86Context& c, uint32_t self) {
  const uint32_t position = WorldMember(c, self, kSlotPosition);
  // A squared distance is compared with a squared range, so no square root is needed. A point
  // exactly at the limit counts as out of range.
  const double range = kSprayRangeSquared();
  // When this flag is set, the view point alone decides: the activation points are not tried even
  // if it is too far away.
  if (core::ActivateByViewPoint.Get() != 0) return math::kVec3DistanceSquared(c, position, core::kViewPoint) < range;
  // Points lie 12 bytes apart, so index 2 is read at +24. With a count of 0 the answer is false.
  for (int32_t i = 0; i < core::ActivationPointCount.Get(); ++i)
    if (math::kVec3DistanceSquared(c, position, core::kActivationPoints + 12 * uint32_t(i)) < range) return true;
  return false;
}

void SprayParticles(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t origin = frame.Alloc(12), unused = frame.Alloc(12), r = frame.Alloc(12), s = frame.Alloc(12),
                 v = frame.Alloc(12);
  // Taken once before the loop, so all 30 particles start from the same point.
  core::kGetNodePoint(c, origin, self, 0);
  for (int32_t i = 0; i < kSprayParticles; ++i) {
    kRandomDirection(c, unused);
    memory::StoreF32(unused + 8, float(fpu::Round(c, double(memory::LoadF32(unused + 8)) * kSprayFlatten())));
    kRandomDirection(c, r);
    components::kSideDirectionFromAngle16(c, self, s);
    const math::Vec3f sv = LevelVec(s), rv = LevelVec(r);
    const double a = kSpraySideWeight(), b = kSprayRandomWeight();
    // Rounds each product and then the sum. Folding this into one expression could change the last
    // bits of the result.
    const auto mix = [&](float sc, float rc) {
      return float(fpu::Round(c, fpu::Round(c, sc * a) + fpu::Round(c, rc * b)));
    };
    LevelStoreVec(v, {mix(sv.x, rv.x), mix(sv.y, rv.y), mix(sv.z, rv.z)});
    // Normalizing before scaling leaves the mix in charge of direction only; otherwise the random
    // part would change the speed from particle to particle.
    math::kVec3fNormalize(c, v, v);
    const math::Vec3f n = LevelVec(v);
    const double speed = kSpraySpeed();
    LevelStoreVec(v, {float(fpu::Round(c, n.x * speed)), float(fpu::Round(c, n.y * speed)),
                       float(fpu::Round(c, n.z * speed))});
    script::kEmit(c, kSprayTemplate, origin, v, 0.0f);
  }
}

void SprayRay(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t s = frame.Alloc(12), list = frame.Alloc(4);
  components::kSideDirectionFromAngle16(c, self, s);
  const math::Vec3f sv = LevelVec(s);
  const double w = kSpraySideWeight();
  const int64_t angle = math::kAtan2Angle16(c, float(fpu::Round(c, sv.y * w)), float(fpu::Round(c, sv.x * w)));
  // The word comes from stack memory, so the list head must be cleared before the cast is given
  // its address.
  memory::Store32(list, 0);
  const math::Vec3f p = WorldPosition(c, self);
  components::kCastRayAtObjects(c, p.x, p.y, p.z, uint32_t(angle), kSprayRayRadius(), kSprayRayWedge(), 0x100000, 0, list,
                          0, kSprayRayCorridor(), 0, 0, 0);
  // A node holds the next link at +0 and its object at +12. The link is read after the body has
  // run, so nodes must stay intact until the loop ends.
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    const float amount = kSprayDamage();
    mainloop::kApplyDamage(c, object, self, amount, amount, 0x200, 0, 0, 0, 0);
    const uint32_t components = WorldMember(c, object, kSlotComponents);
    // Damage is dealt at every hit, but the component is attached only when the object's list has
    // none of this type, so repeated rays don't pile up copies.
    if (WorldSlot<uint32_t(uint32_t, uint32_t)>(c, components, 2, kSprayRayType) == 0)
      components::kAttachTypedComponentL(c, object, 0.0f, 60, 0);
  }
  // Must follow the loop, which still reads the links.
  math::kReleaseLinks(c, list);
}

}  // namespace

uint32_t CyclingSprayHazard::Construct(X86Context& c, uint32_t self, uint32_t name, int32_t heading,
                                       uint32_t position, uint32_t properties) {
  const math::Vec3f p = LevelVec(position);
  kGroupObjectConstruct(c, self, name, p.x, p.y, p.z, properties);
  CyclingSprayHazard& h = Spray(self);
  h.loopHandle = -1;
  // Stored after the base constructor has run, so the table left in the object is this class's.
  memory::Store32(self, kCyclingSprayHazardVtable);
  h.enabled = 1;
  h.on = 1;
  h.loopItem = 0;
  core::kSetIndexedShort4(c, self, uint32_t(heading));
  core::kEnterListState10(c, self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // The mask is 64 bits wide and passed as two halves. Both are combined with the old value, so
  // bits that were already set stay set.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32) | 0x20);
  h.onLength = SprayLength(c, properties, kSprayOnKey);
  h.offLength = SprayLength(c, properties, kSprayOffKey);
  // Replaces the 1 stored earlier: the property picks the starting phase, and the first countdown
  // below is chosen to match it.
  h.on = core::kFindPropertyIntIn(c, properties, kSprayPhaseKey, 0) != 0 ? 1 : 0;
  h.startDelay = SprayLength(c, properties, kSprayDelayKey);
  h.ticksLeft = h.on == 1 ? h.onLength : h.offLength;
  // Update looks up its three samples in this pack.
  core::kLoadPackByName(c, kSprayPack);
  return self;
}
GUEST_ROUTINE(0xFCDFF, CyclingSprayHazard::Construct, Thiscall);

void CyclingSprayHazard::Update(X86Context& c, uint32_t self) {
  CyclingSprayHazard& h = Spray(self);
  // Nothing counts down while disabled, so after enabling, the phase goes on with the ticks it had
  // left.
  if (h.enabled == 0) return;
  // A delay of 3 makes three updates return here; the fourth is the first to count down the phase.
  // Nothing is sprayed during the delay, even when the starting phase is on.
  if (h.startDelay > 0) {
    --h.startDelay;
    return;
  }
  // Decrements before testing: a phase set to 5 ends on the fifth update after that. A length of 0
  // or less makes the phase flip on every update.
  if (--h.ticksLeft <= 0) {
    h.on = h.on == 0 ? 1 : 0;
    if (h.on != 0) {
      h.ticksLeft = h.onLength;
      SprayPlay(c, self, kSprayTurnOnItem);
      // A failed lookup leaves 0 here, so the next on phase tries again.
      if (h.loopItem == 0) {
        h.loopItem = core::FindExpectedSample(c, "objects", kSprayPack, kSprayLoopItem);
        if (h.loopItem != 0) {
          const math::Vec3f p = WorldPosition(c, self);
          h.loopHandle = audio::kPlaySoundAtAt6C759(c, h.loopItem, p.x, p.y, p.z, 1.0f);
          script::kHoldSound(c, h.loopHandle);
        }
      }
    } else {
      // Clearing both fields lets the next on phase look up and start the loop afresh.
      if (h.loopItem != 0 && h.loopHandle != -1) {
        script::kStopSound(c, h.loopHandle);
        h.loopHandle = -1;
        h.loopItem = 0;
      }
      SprayPlay(c, self, kSprayTurnOffItem);
      h.ticksLeft = h.offLength;
    }
  }
  if (h.on == 0) return;
  // Distance holds back only the spray and the ray. The rhythm and its sounds above run on
  // regardless, so the phase is right when a viewer arrives.
  if (!SprayInRange(c, self)) return;
  SprayParticles(c, self);
  // Uses the global tick and not the phase: rays fall on ticks such as 30 and 45 whenever the
  // phase began.
  if (state::GameTick.Get() % kSprayRayInterval == 0) SprayRay(c, self);
}
GUEST_ROUTINE(0xFCF0E, CyclingSprayHazard::Update, Thiscall);

void CyclingSprayHazard::SetEnabled(X86Context& c, uint32_t self, uint32_t flag) {
  CyclingSprayHazard& h = Spray(self);
  if (flag != 0) {
    // Only sets the flag. The loop sound is started by Update, at its next change to the on phase.
    h.enabled = 1;
    return;
  }
  h.enabled = 0;
  script::kStopSound(c, h.loopHandle);
  // With both fields reset, the off branch of Update won't stop this handle again, and a later on
  // phase can start a new loop.
  h.loopHandle = -1;
  h.loopItem = 0;
  SprayPlay(c, self, kSprayTurnOffItem);
}
GUEST_ROUTINE(0xFD32E, CyclingSprayHazard::SetEnabled, Thiscall);

}  // namespace world
