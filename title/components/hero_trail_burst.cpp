/*
 * Runs a counted sequence of trail steps on hero 4, started only in state 0. Construction samples
 * six model nodes once and fills four trails; while the burst is active, each Update takes one
 * step that adds the sampled points, pushed along the hero's heading on all but the last. That
 * last step switches the render part to 1 and marks the component finished, after which it waits
 * for an interruption to switch the part back and delete it. Active bit, step count and linger
 * count share one byte, which Update and Step both unpack.
 */
#include "title/components/hero_trail_burst.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/hero_state_components.h"
#include "title/components/model_sample_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x5EA1D, Cdecl,
                uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red, int32_t green,
                         int32_t blue, int32_t alpha)>
    kBurstTrailCreate;
constexpr Entry<kHeroTrailBurstIsInterruptedAt, Thiscall, bool(uint32_t self)> kBurstTrailIsInterrupted;

constexpr int32_t kBurstTrailHero = 4;
constexpr uint32_t kBurstTrailRenderSwitchSlot = 8;
// 0x1F is the active bit plus 15 steps shifted left by one (30), with a linger count of 0.
constexpr uint8_t kBurstTrailStartFlags = 0x1F;
// nodePoints[i] holds the node listed at i, so the index pairs in the trail specs join nodes 4-6,
// 5-7, 6-2 and 7-3.
constexpr int32_t kBurstTrailNodes[6] = {4, 6, 5, 7, 2, 3};
constexpr uint32_t kBurstTrailFillCount = 10;
constexpr uint32_t kBurstTrailSteps = 15;
constexpr uint32_t kBurstTrailMiddleStep = 8;
constexpr uint32_t kBurstTrailLinger = 7;

// Trail i joins nodePoints[first] to nodePoints[second]; created A, B, C, D and filled A, C, B, D.
struct BurstTrailSpec {
  uint32_t first, second, length;
  int32_t red, green, blue;
};
constexpr BurstTrailSpec kBurstTrailSpecs[4] = {
    {0, 1, 2500, 64, 15, 15}, {2, 3, 2500, 64, 15, 15}, {1, 4, 1500, 102, 102, 0}, {3, 5, 1500, 102, 102, 0}};
constexpr uint32_t kBurstTrailFillOrder[4] = {0, 2, 1, 3};

uint32_t BurstTrailDelete(X86Context& c, uint32_t self, uint32_t flags) {
  HeroTrailBurstComponent::Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
const ComponentClass kBurstTrailClass("HeroTrailBurstComponent", kHeroTrailBurstTypeOffset,
                                      {{1, &guest::Thunk<&HeroTrailBurstComponent::Update, Thiscall>},
                                       {kDeletingDestructorSlot, &guest::Thunk<&BurstTrailDelete, Thiscall>}});

uint32_t BurstTrailOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

math::Vec3f BurstTrailPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, object, core::kSlotPosition));
}

// Overwrites the four stored trails without releasing them, so a rebuild has to call
// ReleaseBurstTrails first.
void CreateBurstTrails(X86Context& c, uint32_t self, float width) {
  for (uint32_t i = 0; i < 4; ++i) {
    const BurstTrailSpec& t = kBurstTrailSpecs[i];
    const uint32_t trail = kBurstTrailCreate(c, 3, t.length, width, 2, t.red, t.green, t.blue, 255);
    memory::Ref<HeroTrailBurstComponent>(self).trails[i] = trail;
  }
}

void ReleaseBurstTrails(X86Context& c, uint32_t self) {
  for (uint32_t i : kBurstTrailFillOrder) kReleaseTrail(c, memory::Ref<HeroTrailBurstComponent>(self).trails[i]);
}

math::Vec3f Pushed(const X86Context& c, const math::Vec3f& p, const math::Vec3f& d) {
  return {float(fpu::Round(c, double(p.x) + d.x)), float(fpu::Round(c, double(p.y) + d.y)),
          float(fpu::Round(c, double(p.z) + d.z))};
}

// One point pair on each trail, in the order A, C, B, D, the node points moved by d.
void AddBurstPairs(X86Context& c, uint32_t self, const math::Vec3f& d, bool moved) {
  // With moved false, d is ignored and the stored points go in unchanged. The stored points are
  // not altered either way, so pushes do not add up from step to step.
  for (uint32_t i : kBurstTrailFillOrder) {
    const HeroTrailBurstComponent& b = memory::Ref<HeroTrailBurstComponent>(self);
    const math::Vec3f p = moved ? Pushed(c, b.nodePoints[kBurstTrailSpecs[i].first], d) : b.nodePoints[kBurstTrailSpecs[i].first];
    const math::Vec3f q =
        moved ? Pushed(c, b.nodePoints[kBurstTrailSpecs[i].second], d) : b.nodePoints[kBurstTrailSpecs[i].second];
    kAddTrailPoint(c, b.trails[i], p.x, p.y, p.z, q.x, q.y, q.z, 1.0f);
  }
}

// The emitter takes addresses, so both points are placed in a guest stack frame that lasts for
// this call. The line ends at the owner's present position.
void EmitBurstLine(X86Context& c, uint32_t owner, const math::Vec3f& from) {
  guest::StackFrame frame(c);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  *a = from;
  *b = BurstTrailPosition(c, owner);
  kEmitEffectTrail(c, kBurstLineTemplate, owner, a.address, b.address);
}

void SwitchBurstRender(X86Context& c, uint32_t owner, int32_t mode) {
  const uint32_t render = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
  CallObjectSlot<void(uint32_t, int32_t)>(c, render, kBurstTrailRenderSwitchSlot, mode);
}

// The component is deleted here, so callers return the false at once and touch nothing in self
// afterwards.
bool EndBurst(X86Context& c, uint32_t self) {
  DeleteComponent(c, self);
  return false;
}

}  // namespace

uint32_t HeroTrailBurstComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructComponentBase(c, self, owner, kBurstTrailClass.vtable());
  {
    HeroTrailBurstComponent& b = memory::Ref<HeroTrailBurstComponent>(self);
    b.flags = kBurstTrailStartFlags;
    b.finished = uint8_t(b.finished & ~1);
    for (math::Vec3f& p : b.nodePoints) p = {0, 0, 0};
    b.startPosition = {0, 0, 0};
  }
  CreateBurstTrails(c, self, kParamW1());
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t o = BurstTrailOwner(c, self);
    core::kGetNodePoint(c, self + offsetof(HeroTrailBurstComponent, nodePoints) + 12 * i, o, kBurstTrailNodes[i]);
  }
  // Ten rounds of four pairs put 40 pairs into the new trails at the sampled points, so the nodes
  // have to be read before this.
  for (uint32_t n = 0; n < kBurstTrailFillCount; ++n) AddBurstPairs(c, self, {0, 0, 0}, false);
  const math::Vec3f start = BurstTrailPosition(c, owner);
  memory::Ref<HeroTrailBurstComponent>(self).startPosition = start;
  return self;
}

void HeroTrailBurstComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kBurstTrailClass.vtable());
  ReleaseBurstTrails(c, self);
  RegisteredObject::Destroy(c, self);
}

bool HeroTrailBurstComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  // A finished burst takes no more steps and does not count down; it stays attached until it is
  // interrupted.
  if (memory::Ref<HeroTrailBurstComponent>(self).finished & 1) {
    if (!kBurstTrailIsInterrupted(c, self)) return true;
    const uint32_t owner = BurstTrailOwner(c, self);
    SwitchBurstRender(c, owner, 0);
    memory::Store8(HeroSideByteAt(owner, HeroSideByte::kBurstRunning), 0);
    memory::Ref<HeroTrailBurstComponent>(self).finished &= uint8_t(~1);
    return EndBurst(c, self);
  }
  // The render part is left alone here, because it is switched to 1 only in the update that also
  // sets finished.
  if (kBurstTrailIsInterrupted(c, self)) {
    memory::Store8(HeroSideByteAt(BurstTrailOwner(c, self), HeroSideByte::kBurstRunning), 0);
    return EndBurst(c, self);
  }
  HeroTrailBurstComponent& b = memory::Ref<HeroTrailBurstComponent>(self);
  const uint32_t linger = b.flags >> 5;
  const uint32_t steps = (b.flags >> 1) & 0xF;
  // A burst that is inactive, or out of steps without being finished, lingers: one update sets the
  // count to 7, six bring it down to 1 and the eighth ends it.
  if (linger > 1) {
    b.flags = uint8_t((b.flags & 0x1F) | ((linger - 1) << 5));
    return true;
  }
  if (steps != 0 && (b.flags & 1)) {
    const uint32_t owner = BurstTrailOwner(c, self);
    // The running byte is set on the first step and cleared on the last, so it reads 1 after the
    // steps counted 15 to 2 and 0 after step 1.
    if (steps == kBurstTrailSteps) {
      memory::Store8(HeroSideByteAt(owner, HeroSideByte::kBurstRunning), 1);
    } else if (steps == 1) {
      memory::Ref<HeroTrailBurstComponent>(self).finished |= 1;
      SwitchBurstRender(c, owner, 1);
      memory::Store8(HeroSideByteAt(owner, HeroSideByte::kBurstRunning), 0);
    }
    // Step reads the count from the flags itself, so the count is lowered only afterwards. From
    // 0x1F, 15 becomes 14 and the byte 0x1D.
    Step(c, self);
    HeroTrailBurstComponent& after = memory::Ref<HeroTrailBurstComponent>(self);
    const uint32_t left = (((after.flags >> 1) & 0xF) - 1) & 0xF;
    after.flags = uint8_t((after.flags & ~0x1E) | (left << 1));
    return true;
  }
  if (linger == 1) return EndBurst(c, self);
  b.flags = uint8_t((b.flags & 0x1F) | (kBurstTrailLinger << 5));
  return true;
}

// The count runs down, so 15 is the first step and 1 the last. Steps 15 to 9 push by the far
// distance, 8 to 2 by the near one, and 1 adds the points unpushed. With cosine 0.5, sine 0.75, a
// far distance of 2 and a vertical factor of 0.5, d is (1, 1.5, 1).
void HeroTrailBurstComponent::Step(X86Context& c, uint32_t self) {
  const uint32_t s = (memory::Ref<HeroTrailBurstComponent>(self).flags >> 1) & 0xF;
  const uint32_t owner = BurstTrailOwner(c, self);
  const int32_t h = CallObjectSlot<uint16_t(uint32_t)>(c, owner, core::kSlotHeading);
  const double sh = math::kSinAngle16(c, h), ch = math::kCosAngle16(c, h);
  if (s == 1) {
    const double k1 = kBurstPushNear();
    const math::Vec3f p = BurstTrailPosition(c, owner);
    const math::Vec3f p0{float(fpu::Round(c, double(p.x) + fpu::Round(c, k1 * ch))),
                         float(fpu::Round(c, double(p.y) + fpu::Round(c, k1 * sh))), p.z};
    EmitBurstLine(c, owner, p0);
    AddBurstPairs(c, self, {0, 0, 0}, false);
    return;
  }
  const double k = s > kBurstTrailMiddleStep ? kBurstPushFar() : kBurstPushNear();
  const math::Vec3f d{float(fpu::Round(c, k * ch)), float(fpu::Round(c, k * sh)),
                      float(fpu::Round(c, k * kBurstPushVertical()))};
  if (s == kBurstTrailSteps) EmitBurstLine(c, owner, Pushed(c, BurstTrailPosition(c, owner), d));
  // At step 8 the trails are replaced by ones of another width. The old ones are released before
  // their slots are overwritten, the new ones get ten rounds at the pushed points, and the call
  // after this block adds the eleventh.
  if (s == kBurstTrailMiddleStep) {
    ReleaseBurstTrails(c, self);
    CreateBurstTrails(c, self, kBurstTrailWidthRebuilt());
    for (uint32_t n = 0; n < kBurstTrailFillCount; ++n) AddBurstPairs(c, self, d, true);
  }
  AddBurstPairs(c, self, d, true);
}

bool AttachHeroTrailBurstComponent(X86Context& c, uint32_t owner) {
  const uint32_t player = memory::Load32(owner + kHeroPlayerIndexOffset);
  const int32_t hero = player < kHeroPlayerSlotCount
                           ? int32_t(memory::Load32(kHeroPlayerSlots + kHeroPlayerSlotSize * player))
                           : -1;
  // A player index outside the slots gave -1, which fails the hero test like any other wrong hero.
  if (hero != kBurstTrailHero || memory::Load32(owner + kHeroCurrentStateOffset) != 0) return false;
  return AttachGetOrAdd(c, owner, kBurstTrailClass.typeId(), sizeof(HeroTrailBurstComponent),
                        [&](uint32_t at) { return HeroTrailBurstComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(kAttachHeroTrailBurstComponentAt, AttachHeroTrailBurstComponent, Cdecl);

}  // namespace components
