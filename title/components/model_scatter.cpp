/*
 * Builds, attaches and tears down the component that holds 25 random samples over its owner's
 * model and slows or speeds the owner's component list while it lives. The attach entry runs its
 * refusals first, then lets the get-or-add helper call Construct on new storage. Construct fills
 * the samples from the shared random generator and sets the list's rate; Destroy sets that rate to
 * 1. Both reach the list through the owner handle in the component's base, so the base must be in
 * place whenever the rate is set.
 */
#include "title/components/model_scatter.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/hero_state_components.h"
#include "title/components/kind_classes.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kScatterModelSlot = 1;
constexpr uint32_t kScatterListRateSlot = 12;
constexpr uint32_t kScatterHeroBit = 0x100000;
constexpr int32_t kScatterGuardedHero = 4;
constexpr uint32_t kScatterChoiceRange = 100;
constexpr uint32_t kScatterChoiceHalf = 50;

// The object is torn down first and its storage freed only on bit 0 of flags. The returned self is
// then just an address.
uint32_t ScatterDelete(X86Context& c, uint32_t self, uint32_t flags) {
  ModelScatterComponent::Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// May return 0 when the render object has no model; the attach entry tests for that.
uint32_t ScatterModelOf(X86Context& c, uint32_t owner) {
  const uint32_t render = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
  return CallObjectSlot<uint32_t(uint32_t)>(c, render, kScatterModelSlot);
}

// Finds the owner through the stored handle, so call it after the base is constructed and before
// it is destroyed.
void SetScatterListRate(X86Context& c, uint32_t self, float rate) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  CallObjectSlot<void(uint32_t, float)>(c, ComponentListOf(c, owner), kScatterListRateSlot, rate);
}

// The low 16 bits of one draw, as a remainder of 100.
uint32_t ScatterChoiceDraw(X86Context& c) { return (math::kRandomNext(c) & 0xFFFF) % kScatterChoiceRange; }

}  // namespace

uint32_t ModelScatterComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float param1, float param2,
                                          float param3) {
  ConstructComponentBase(c, self, owner, kModelScatterVtable);
  {
    ModelScatterComponent& s = memory::Ref<ModelScatterComponent>(self);
    s.param1 = param1;
    s.param2 = param2;
    for (math::Vec3f& v : s.sampleOffset) v = {0.0f, 0.0f, 0.0f};
    s.param3 = param3;
  }
  // One past the highest index a sample may take.
  const int32_t n = core::kModelSectionEnd(c, ScatterModelOf(c, owner));
  for (uint32_t k = 0; k < kScatterSamples; ++k) {
    // Without usable nodes every sample takes node 0 rather than whatever the storage held.
    int32_t index = 0;
    // The test on n also keeps the remainder from dividing by zero. A draw of 0x10007 with n = 5
    // keeps 7 and gives index 2.
    if (n > 0) index = int32_t((math::kRandomNext(c) & 0xFFFF) % uint32_t(n));
    memory::Ref<ModelScatterComponent>(self).sampleIndex[k] = index;
    // The draw order is index, x, y, z, then the three choices. Reordering these calls would give
    // different samples for the same generator state.
    const float x = float(kRandomFloatInRange(c, kScatterOffsetMinX(), kScatterOffsetMaxX()));
    const float y = float(kRandomFloatInRange(c, kScatterOffsetMinY(), kScatterOffsetMaxY()));
    const float z = float(kRandomFloatInRange(c, kScatterOffsetMinZ(), kScatterOffsetMaxZ()));
    memory::Ref<ModelScatterComponent>(self).sampleOffset[k] = {x, y, z};
    const uint8_t a = ScatterChoiceDraw(c) < kScatterChoiceHalf ? 1 : 0;
    // This bound includes 50 while its neighbours exclude it: a remainder of 50 is yes for B but
    // no for A and C.
    const uint8_t b = ScatterChoiceDraw(c) <= kScatterChoiceHalf ? 1 : 0;
    const uint8_t cc = ScatterChoiceDraw(c) < kScatterChoiceHalf ? 1 : 0;
    ModelScatterComponent& s = memory::Ref<ModelScatterComponent>(self);
    s.choiceA[k] = a;
    s.choiceB[k] = b;
    s.choiceC[k] = cc;
  }
  SetScatterListRate(c, self, kScatterListRate());
  return self;
}
GUEST_ROUTINE(kModelScatterConstructAt, ModelScatterComponent::Construct, Thiscall);

void ModelScatterComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kModelScatterVtable);
  // Must precede the base's destruction, which owns the handle used here. The rate goes to a fixed
  // 1, not to a remembered earlier value.
  SetScatterListRate(c, self, 1.0f);
  RegisteredObject::Destroy(c, self);
}
GUEST_ROUTINE(kModelScatterDestroyAt, ModelScatterComponent::Destroy, Thiscall);
GUEST_VIRTUAL(kModelScatterVtable, kDeletingDestructorSlot, ScatterDelete, Thiscall);

bool AttachModelScatterComponent(X86Context& c, uint32_t owner, float param1, float param2, float param3) {
  // Negative zero also equals 0.0f, so the sign test is what lets it through.
  if (param1 == 0.0f && !std::signbit(param1)) return false;  // all bits clear
  const uint32_t model = ScatterModelOf(c, owner);
  if (!model) return false;
  if (core::kModelSectionEnd(c, model) <= 0) return false;
  if (uint32_t(core::kGetStateMask(c, owner)) & kScatterHeroBit) {
    const uint32_t hero = crt::kDynamicCast(c, owner, 0, kGameObjectTypeRecord, core::kHeroCharacterType, 0);
    // A failed cast yields the slot count, which fails the range test below, gives index -1 and so
    // skips the table read.
    const uint32_t player = hero ? memory::Load32(hero + kHeroPlayerIndexOffset) : kHeroPlayerSlotCount;
    const int32_t index = player < kHeroPlayerSlotCount
                              ? int32_t(memory::Load32(kHeroPlayerSlots + kHeroPlayerSlotSize * player))
                              : -1;
    // Index 4 can come only from a successful cast, so hero is nonzero when the lookup runs.
    if (index == kScatterGuardedHero && kFindAttachedObjectOfType(c, hero, kScatterHeldClassType)) return false;
  }
  return AttachGetOrAdd(c, owner, kModelScatterType, sizeof(ModelScatterComponent), [&](uint32_t at) {
    return ModelScatterComponent::Construct(c, at, owner, param1, param2, param3);
  });
}
GUEST_ROUTINE(kAttachModelScatterComponentAt, AttachModelScatterComponent, Cdecl);

}  // namespace components
