// The beam chain component: a hero's power beam carried on to up to ten objects around its
// first target. The chain is gathered once, at construction, and only shrinks afterwards.

#include "title/components/beam_chain_component.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/debris_burst.h"
#include "title/components/entries.h"
#include "title/components/override_components.h"
#include "title/components/particle_fountain.h"
#include "title/components/slot_calls.h"
#include "title/components/spawn_points.h"
#include "title/components/state_marker_components.h"
#include "title/core/game_object.h"
#include "title/core/object_queries.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr guest::Global<uint32_t, 0x2AFD58> kBeamGameTick;
constexpr guest::Global<uint8_t, 0x2C301C> kBeamGlobalModeByte;
constexpr guest::ImageConstant<float, 0x1B5778> kBeamMinChainDuration;
constexpr guest::ImageConstant<float, 0x1B4990> kBeamRateFactor;     // the fountain's fade-in factor
constexpr guest::ImageConstant<float, 0x1B4FD4> kBeamRestoreRate;    // the burst pieces' spread
constexpr uint32_t kBeamSharedZeroVector = 0x2AFA3C;

constexpr uint32_t kBeamDefeated = 0x800000;
constexpr uint32_t kBeamQueryMaskLow = 0x00900200;
constexpr uint32_t kBeamQueryMaskHigh = 0x20;
constexpr uint32_t kBeamChainableLow = 0x80000000;
constexpr uint32_t kBeamChainableHigh = 0x10;
constexpr uint32_t kBeamAiFlag = 32;
constexpr int32_t kBeamHeroEndState = 12;
constexpr uint32_t kBeamChainMode = 3;
constexpr uint32_t kBeamRestoreMode = 4;
constexpr int32_t kBeamSoundHero = 3;
constexpr uint32_t kBeamSlotRate = 5;
constexpr uint32_t kBeamSlotMotion = 34;
constexpr uint32_t kBeamSlotAiSource = 35;
constexpr uint32_t kBeamSlotAttachment = 37;

double BRnd(const X86Context& c, double v) { return fpu::Round(c, v); }

BeamChainComponent& BeamChainAt(uint32_t self) { return memory::Ref<BeamChainComponent>(self); }
uint32_t ChainHandle(uint32_t self, int32_t i) {
  return self + uint32_t(offsetof(BeamChainComponent, chain)) + 4 * uint32_t(i);
}
uint32_t ChainObject(X86Context& c, uint32_t self, int32_t i) { return core::kObjectHandleGet(c, ChainHandle(self, i)); }
Vec3f BeamObjectPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotPosition));
}
uint32_t BeamTypedJTypeId() { return kTypedComponentJType; }
// An object whose exclusion mark has its first flag set is never chained.
bool BeamExcludedFromChain(X86Context& c, uint32_t object) {
  const uint32_t j = FindComponent(c, object, BeamTypedJTypeId());
  return j && memory::Ref<TypedComponentJ>(j).excludeFlag != 0;
}
// The object's AI state holder gets flag 32 raised (slot 6) or cleared (slot 7).
void BeamChainAiFlag(X86Context& c, uint32_t object, uint32_t slot) {
  const uint32_t source = CallObjectSlot<uint32_t(uint32_t)>(c, object, kBeamSlotAiSource);
  const uint32_t holder = CallObjectSlot<uint32_t(uint32_t)>(c, source, 6);
  CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, holder, slot, object, kBeamAiFlag);
}
double BeamVectorLength(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto at = frame.New<Vec3f>();
  *at = v;
  return core::kVec3fLength(c, at.address);
}
void BeamStartKind4(X86Context& c, uint32_t beam, float rate, uint32_t mode) {
  guest::StackFrame frame(c);
  const uint32_t direction = frame.Alloc(8);
  memory::StoreF32(direction, 1.0f);
  memory::StoreF32(direction + 4, 0.0f);
  kStartKind4(c, beam, rate, mode, direction);
}

uint32_t BeamChainConstructWith(X86Context& c, uint32_t self, uint32_t owner, float value, uint32_t target, float range,
                       float duration, int32_t limit) {
  kRegisteredObjectConstruct(c, self, owner);
  BeamChainComponent& k = BeamChainAt(self);
  k.base.vtable = kBeamChainVtable;
  k.storedValue = value;
  k.lastTick = kBeamGameTick.Get();
  k.elapsed = 0.0f;
  k.beam = 0;
  k.sound = -1;
  k.ownerObject = owner;
  for (int32_t i = 0; i < kBeamChainHandles; ++i) math::kObjectHandleInit(c, ChainHandle(self, i));
  const float least = kBeamMinChainDuration();
  BeamChainAt(self).duration = duration > least ? duration : least;
  if (BeamExcludedFromChain(c, core::kObjectHandleGet(c, target))) {
    BeamChainAt(self).count = 0;
  } else {
    BeamChainAt(self).count = 1;
    core::kObjectHandleAssignFrom(c, ChainHandle(self, 0), target);
  }
  BeamChainAt(self).range = range;
  BeamChainAt(self).limit = limit;
  BeamChainComponent::CollectTargets(c, self);
  const uint32_t item = core::FindExpectedSample(c, "components", kGetHeroAssetName(c, kBeamSoundHero), kBeamChainSoundItem);
  const int32_t sound = script::kPlaySound(c, item, owner, 1.0f);
  BeamChainAt(self).sound = sound;
  script::kHoldSound(c, sound);
  math::kReleaseLinks(c, target);
  return self;
}

bool BeamChainFull(uint32_t self) {
  const BeamChainComponent& k = BeamChainAt(self);
  return k.count > kBeamChainMostObjects - 1 || k.limit < k.count;
}

// Drops defeated, transformed and attached objects from the chain.
void BeamPruneChain(X86Context& c, uint32_t self) {
  for (int32_t i = 0; i < BeamChainAt(self).count; ++i) {
    const uint32_t t = ChainObject(c, self, i);
    bool remove = (uint32_t(core::kGetStateMask(c, t)) & kBeamDefeated) != 0;
    if (!remove) remove = FindComponent(c, t, kTypedComponentMType) != 0;
    if (!remove) {
      const uint32_t attachment = CallObjectSlot<uint32_t(uint32_t)>(c, t, kBeamSlotAttachment);
      remove = (CallObjectSlot<uint32_t(uint32_t)>(c, attachment, 9) & 0xFF) != 0;
    }
    if (!remove) continue;
    const int32_t count = BeamChainAt(self).count;
    for (int32_t j = i; j + 1 < count; ++j) core::kObjectHandleAssignFrom(c, ChainHandle(self, j), ChainHandle(self, j + 1));
    BeamChainAt(self).count = count - 1;
  }
}

void BeamThrowSparks(X86Context& c, uint32_t beam) {
  const int32_t points = int32_t(memory::Load32(beam));
  const uint32_t buffer = memory::Load32(beam + kBeamPointBuffer);
  for (int32_t i = 0; i + 1 < points; ++i) {
    const Vec3f a = memory::Ref<Vec3f>(buffer + kBeamPointSize * uint32_t(i));
    const Vec3f b = memory::Ref<Vec3f>(buffer + kBeamPointSize * uint32_t(i + 1));
    const Vec3f d{float(BRnd(c, double(b.x) - a.x)), float(BRnd(c, double(b.y) - a.y)), float(BRnd(c, double(b.z) - a.z))};
    const double length = BeamVectorLength(c, d);
    for (double s = 0.0; s < length; s = BRnd(c, s + double(kBeamSparkStep()))) {
      const uint32_t r = math::kRandomNext(c);
      if (!(double(kBeamSparkChance()) > BRnd(c, double(r & 0xFFFF) * double(kFountainRandomUnit())))) continue;
      guest::StackFrame frame(c);
      auto j = frame.New<Vec3f>();
      kRandomPointInUnitSphere(c, j.address);
      const double q = BRnd(c, s / length);
      const double jitter = kBeamSparkJitter();
      auto p = frame.New<Vec3f>();
      *p = {float(BRnd(c, BRnd(c, double(a.x) + BRnd(c, double(d.x) * q)) + BRnd(c, double(j->x) * jitter))),
            float(BRnd(c, BRnd(c, double(a.y) + BRnd(c, double(d.y) * q)) + BRnd(c, double(j->y) * jitter))),
            float(BRnd(c, BRnd(c, double(a.z) + BRnd(c, double(d.z) * q)) + BRnd(c, double(j->z) * jitter)))};
      const uint32_t r2 = math::kRandomNext(c);
      const bool detailed = double(kDebrisDetailLimit()) > BRnd(c, double(r2 & 0xFFFF) * double(kFountainRandomUnit()));
      script::kEmit(c, detailed ? kBeamChainEffectDefB : kBeamChainEffectDefA, p.address, kBeamSharedZeroVector, 0.0f);
    }
  }
}

void BeamPullTogether(X86Context& c, uint32_t self) {
  const int32_t count = BeamChainAt(self).count;
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const Vec3f p = BeamObjectPosition(c, ChainObject(c, self, i));
    sx = BRnd(c, sx + p.x);
    sy = BRnd(c, sy + p.y);
    sz = BRnd(c, sz + p.z);
  }
  const Vec3f centre{float(BRnd(c, sx / count)), float(BRnd(c, sy / count)), float(BRnd(c, sz / count))};
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t t = ChainObject(c, self, i);
    const Vec3f p = BeamObjectPosition(c, t);
    const Vec3f d{float(BRnd(c, double(centre.x) - p.x)), float(BRnd(c, double(centre.y) - p.y)),
                  float(BRnd(c, double(centre.z) - p.z))};
    const uint32_t motion = CallObjectSlot<uint32_t(uint32_t)>(c, t, kBeamSlotMotion);
    guest::StackFrame frame(c);
    auto temp = frame.New<Vec3f>();
    const Vec3f m = memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, motion, 5, temp.address));
    const double keep = kDebrisDetailLimit(), pull = kBurstLevel();
    auto next = frame.New<Vec3f>();
    *next = {float(BRnd(c, BRnd(c, double(m.x) * keep) + BRnd(c, double(d.x) * pull))),
             float(BRnd(c, BRnd(c, double(m.y) * keep) + BRnd(c, double(d.y) * pull))),
             float(BRnd(c, BRnd(c, double(m.z) * keep) + BRnd(c, double(d.z) * pull)))};
    CallObjectSlot<void(uint32_t, uint32_t)>(c, motion, 4, next.address);
  }
}

}  // namespace

// The target handle is passed by value: the routine works on the stack word itself (its
// address is fixed while the routine runs) and releases it before returning. The word is its
// own argument slot, which it fills from its parameter (a direct call leaves it unwritten).
bool AttachBeamChainComponent(X86Context& c, uint32_t owner, float value, uint32_t handle, float range,
                              float duration, int32_t limit) {
  const uint32_t target = c.esp + 12;
  memory::Store32(target, handle);
  const uint32_t object = core::kObjectHandleGet(c, target);
  bool result = false;
  const uint32_t reacting = memory::Load32(kBeamChainReactingCharacter);
  if (reacting && reacting == object) {
    if (memory::Load8(reacting + kBeamChainReactLock) == 0) kEnterState10(c, reacting);
  } else if (!BeamExcludedFromChain(c, owner)) {
    if (const uint32_t at = core::kOperatorNew(c, sizeof(BeamChainComponent))) {
      guest::StackFrame frame(c);
      const uint32_t copy = frame.Alloc(4);
      core::kCopyObjectHandle(c, copy, target);
      result = AddOrDelete(c, owner, BeamChainConstructWith(c, at, owner, value, copy, range, duration, limit));
    }
  }
  math::kReleaseLinks(c, target);
  return result;
}
GUEST_ROUTINE(kAttachBeamChainComponentAt, AttachBeamChainComponent, Cdecl);

uint32_t BeamChainComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float value, uint32_t handle,
                                       float range, float duration, int32_t limit) {
  const uint32_t target = c.esp + 12;  // the handle's own argument slot, as above
  memory::Store32(target, handle);
  return BeamChainConstructWith(c, self, owner, value, target, range, duration, limit);
}
GUEST_ROUTINE(kBeamChainConstructAt, BeamChainComponent::Construct, Thiscall);

void BeamChainComponent::CollectTargets(X86Context& c, uint32_t self) {
  if (BeamChainFull(self)) return;
  const Vec3f at = BeamObjectPosition(c, ChainObject(c, self, 0));
  const double h = BRnd(c, double(kSpawnProbeRadius()) * BeamChainAt(self).range);
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kBeamChainQuerySize);
  const uint32_t savedLow = memory::Load32(core::kQueryExcludeMask);
  const uint32_t savedHigh = memory::Load32(core::kQueryExcludeMask + 4);
  memory::Store32(core::kQueryExcludeMask, kBeamQueryMaskLow);
  memory::Store32(core::kQueryExcludeMask + 4, kBeamQueryMaskHigh);
  core::kQueryObjectsInBox(c, float(BRnd(c, at.x - h)), float(BRnd(c, at.y - h)), float(BRnd(c, at.z - h)),
                         float(BRnd(c, at.x + h)), float(BRnd(c, at.y + h)), float(BRnd(c, at.z + h)), list,
                         kBeamChainQuerySize);
  memory::Store32(core::kQueryExcludeMask, savedLow);
  memory::Store32(core::kQueryExcludeMask + 4, savedHigh);
  for (int32_t n = 0; n < kBeamChainQuerySize; ++n) {
    const uint32_t x = memory::Load32(list + 4 * uint32_t(n));
    if (!x || BeamChainFull(self)) break;
    const uint64_t mask = core::kGetStateMask(c, x);
    if (!(uint32_t(mask) & kBeamChainableLow) || !(uint32_t(mask >> 32) & kBeamChainableHigh)) continue;
    if (BeamExcludedFromChain(c, x)) continue;
    bool held = false;
    for (int32_t i = 0; i < BeamChainAt(self).count && !held; ++i) held = ChainObject(c, self, i) == x;
    if (held) continue;
    const Vec3f p = BeamObjectPosition(c, x);
    const Vec3f d{float(BRnd(c, double(p.x) - at.x)), float(BRnd(c, double(p.y) - at.y)), float(BRnd(c, double(p.z) - at.z))};
    if (BeamVectorLength(c, d) > BRnd(c, double(kSpawnProbeRadius()) * BeamChainAt(self).range)) continue;
    guest::StackFrame inner(c);
    const uint32_t temp = inner.Alloc(4);
    math::kInitFrom(c, temp, x);
    core::kObjectHandleAssignFrom(c, ChainHandle(self, BeamChainAt(self).count), temp);
    math::kReleaseLinks(c, temp);
    BeamChainAt(self).count += 1;
  }
}
GUEST_ROUTINE(kBeamChainCollectTargetsAt, BeamChainComponent::CollectTargets, Thiscall);

uint8_t BeamChainComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t hero = BeamChainAt(self).ownerObject;
  if (kBeamGlobalModeByte.Get() &&
      ((uint32_t(core::kGetStateMask(c, hero)) & kBeamDefeated) ||
       int32_t(memory::Load32(hero + kBeamChainHeroState)) == kBeamHeroEndState)) {
    DeleteComponent(c, self);
    return 0;
  }
  if (BeamChainAt(self).beam == 0) {
    const uint32_t beam = memory::Load32(hero + kBeamChainHeroBeam);
    if (!beam) return 1;
    BeamChainAt(self).beam = beam;
    BeamChainAt(self).savedPointCount = memory::Load32(beam);
    kBuildPoints(c, beam, kBeamChainPoints);
    const uint32_t first = ChainObject(c, self, 0);
    const double v = CallObjectSlot<double(uint32_t)>(c, first, kBeamSlotRate);
    BeamStartKind4(c, beam, float(BRnd(c, double(kBeamRateFactor()) * v)), kBeamChainMode);
  }
  BeamPruneChain(c, self);
  if (BeamChainAt(self).count == 0) {
    DeleteComponent(c, self);
    return 0;
  }
  const uint32_t now = kBeamGameTick.Get();
  BeamChainComponent& k = BeamChainAt(self);
  k.elapsed = float(BRnd(c, double(k.elapsed) + BRnd(c, double(int32_t(now - k.lastTick)) * double(kSpawnTickToTime()))));
  k.lastTick = now;
  if (k.elapsed > k.duration) {
    DeleteComponent(c, self);
    return 0;
  }
  for (int32_t i = 0; i < BeamChainAt(self).count; ++i) BeamChainAiFlag(c, ChainObject(c, self, i), 6);
  BeamThrowSparks(c, BeamChainAt(self).beam);
  BeamPullTogether(c, self);
  return 1;
}
GUEST_ROUTINE(kBeamChainUpdateAt, BeamChainComponent::Update, Thiscall);

void BeamChainComponent::Destroy(X86Context& c, uint32_t self) {
  BeamChainAt(self).base.vtable = kBeamChainVtable;
  if (const uint32_t beam = BeamChainAt(self).beam) {
    kBuildPoints(c, beam, int32_t(BeamChainAt(self).savedPointCount));
    BeamStartKind4(c, beam, kBeamRestoreRate(), kBeamRestoreMode);
    memory::Store32(BeamChainAt(self).ownerObject + kBeamChainHeroBeam, beam);
  }
  script::kStopSound(c, BeamChainAt(self).sound);
  for (int32_t i = 0; i < BeamChainAt(self).count; ++i) BeamChainAiFlag(c, ChainObject(c, self, i), 7);
  for (int32_t i = kBeamChainHandles - 1; i >= 0; --i) math::kReleaseLinks(c, ChainHandle(self, i));
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kBeamChainDestroyAt, BeamChainComponent::Destroy, Thiscall);

uint32_t BeamChainComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kBeamChainVtable, kDeletingDestructorSlot, BeamChainComponent::DeletingDestructor, Thiscall);

}  // namespace components
