/*
 * Builds and attaches the components a hero gets in state 15, and runs the hit handler of one and
 * the update of another. An attach function tests the hero's index and state, then has
 * AttachAlwaysAdds make room and run the matching constructor on it. Constructors set up the base
 * part before the flag byte and their own fields, and look up pack items by name. Later calls find
 * the hero again through the owner handle and test GuardStays before doing anything else. The
 * macros bind these functions to guest addresses and vtable slots, so guest code reaches them as
 * well.
 */
#include "title/components/hero_guard_components.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/hero_state_components.h"
#include "title/components/kind_classes.h"
#include "title/components/model_sample_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Called through its guest address, the same entry that the node burst test calls directly.
constexpr Entry<kVariantSwapEmitNodeSparksAt, Thiscall, void(uint32_t self, int32_t mode)> kSwapEmitNodeSparks;

constexpr int32_t kGuardStateFifteen = 15;
constexpr uint32_t kGuardRenderColourSlot = 10;
constexpr uint32_t kGuardRenderSwitchSlot = 8;
constexpr uint32_t kGuardColour = 0x64000032;
constexpr uint32_t kGuardAnimCount = 5;
constexpr uint32_t kGuardPushFlags = 2050;
// Tested in the record's flagsA: when set, the hit keeps its amount, though the guard animation
// may already have been started.
constexpr uint8_t kGuardIgnoreBit = 0x20;
// Tested in the record's flagsB: a hit from beyond the reach is scaled down when this is set and
// reduced to zero when it is not.
constexpr uint8_t kGuardReduceOnlyBit = 0x80;
constexpr uint32_t kGuardMovingBit = 0x40000000;
constexpr uint32_t kGuardMotionSlot = 34;
constexpr uint32_t kGuardMotionReadSlot = 5;
constexpr uint32_t kSwapNameStride = 32;  // the swap item names' stride in their table
constexpr int32_t kSwapSparkCount = 17;
constexpr guest::Global<int32_t, 0x2AFD58> kGuardGameTick;

struct GuardTrailArgs {
  uint32_t x2, x3, length, red, green, blue;
};
constexpr GuardTrailArgs kGuardTrails[4] = {
    {4, 6, 2500, 64, 15, 15}, {5, 7, 2500, 64, 15, 15}, {6, 2, 1250, 102, 102, 0}, {7, 3, 1250, 102, 102, 0}};

// Components keep a handle to their owner, not a plain pointer, so each entry point resolves it
// anew.
uint32_t GuardHeroOf(X86Context& c, uint32_t component) {
  return core::kObjectHandleGet(c, component + offsetof(RegisteredObject, owner));
}
int32_t GuardCurrentState(uint32_t hero) { return int32_t(memory::Load32(hero + kHeroCurrentStateOffset)); }

// The hero index in the hero's player slot; -1 for a player index outside the two slots.
int32_t GuardHeroIndex(uint32_t hero) {
  const uint32_t player = memory::Load32(hero + kHeroPlayerIndexOffset);
  // The index is unsigned, so a stored -1 becomes 0xFFFFFFFF and is turned away by the same test,
  // before it can index the slot table.
  if (player >= kHeroPlayerSlotCount) return -1;
  return int32_t(memory::Load32(kHeroPlayerSlots + kHeroPlayerSlotSize * player));
}

// Callers pass indexes from 1 to 6, so the -1 of a hero without a slot can't match.
bool GuardHeroTest(uint32_t hero, int32_t index) {
  return GuardHeroIndex(hero) == index && GuardCurrentState(hero) == kGuardStateFifteen;
}

// Active, in state 15, and no change to another state pending.
bool GuardStays(uint32_t hero, uint8_t flags) {
  // A pending value of -1 counts as no change. With current state 15 and pending 3 the answer is
  // already false, so components react before the change takes place.
  const int32_t pending = int32_t(memory::Load32(hero + kHeroPendingStateOffset));
  return (flags & 1) && GuardCurrentState(hero) == kGuardStateFifteen && (pending == kGuardStateFifteen || pending == -1);
}

// Two loads: the hero holds a pointer to its definition, and the definition's first word is the
// pack.
uint32_t GuardHeroPack(uint32_t hero) { return memory::Load32(memory::Load32(hero + kGuardHeroDefinition)); }
uint32_t GuardHeroItem(X86Context& c, uint32_t hero, uint32_t name, const char* kind) {
  return core::FindExpectedPackItem(c, "components", kind, GuardHeroPack(hero), name);
}

uint32_t GuardRenderOf(X86Context& c, uint32_t hero) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, hero, core::kSlotRender);
}

// The vtable is a template argument because the virtual call passes just self and flags; each
// class gets its own function that knows which vtable to hand on.
template <uint32_t Vtable>
uint32_t GuardClassDelete(X86Context& c, uint32_t self, uint32_t flags) {
  return PlainComponentDelete(c, self, flags, Vtable);
}

// The base part and the flag byte's low bits 0001 (the low three for the variant swap).
uint32_t ConstructHeroFlagged(X86Context& c, uint32_t self, uint32_t owner, uint32_t vtable, uint8_t lowMask) {
  ConstructComponentBase(c, self, owner, vtable);
  uint8_t& flags = memory::Ref<uint8_t>(self + offsetof(HeroMarkComponent, flags));
  // Bits outside lowMask keep their value. With 0x0F, 0xF6 becomes 0xF1, active with a count of 0;
  // with 0x07, 0xFE becomes 0xF9, so bit 3 stays as it was.
  flags = uint8_t((flags & ~lowMask) | 1);
  return self;
}

}  // namespace

GUEST_VIRTUAL(kGuardAnimationVtable, kDeletingDestructorSlot, GuardClassDelete<kGuardAnimationVtable>, Thiscall);
GUEST_VIRTUAL(kVariantSwapVtable, kDeletingDestructorSlot, GuardClassDelete<kVariantSwapVtable>, Thiscall);
GUEST_VIRTUAL(kHeroParticleVtable, kDeletingDestructorSlot, GuardClassDelete<kHeroParticleVtable>, Thiscall);
GUEST_VIRTUAL(kHeroMarkVtable, kDeletingDestructorSlot, GuardClassDelete<kHeroMarkVtable>, Thiscall);
GUEST_VIRTUAL(kHeroTimerVtable, kDeletingDestructorSlot, GuardClassDelete<kHeroTimerVtable>, Thiscall);
GUEST_VIRTUAL(kHeroItemPairVtable, kDeletingDestructorSlot, GuardClassDelete<kHeroItemPairVtable>, Thiscall);

uint32_t ConstructHeroParticle(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructHeroFlagged(c, self, owner, kHeroParticleVtable, 0x0F);
  // The particle reference is an object inside the component with a constructor of its own, so it
  // is built in place after the base part.
  kParticleGroupRefConstruct(c, self + offsetof(HeroParticleComponent, particles));
  return self;
}
GUEST_ROUTINE(0x30502, ConstructHeroParticle, Thiscall);

uint32_t ConstructHeroMark(X86Context& c, uint32_t self, uint32_t owner) {
  return ConstructHeroFlagged(c, self, owner, kHeroMarkVtable, 0x0F);
}
GUEST_ROUTINE(0x305B6, ConstructHeroMark, Thiscall);

uint32_t ConstructHeroTimer(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructHeroFlagged(c, self, owner, kHeroTimerVtable, 0x0F);
  CallObjectSlot<void(uint32_t, int32_t)>(c, GuardRenderOf(c, owner), kGuardRenderSwitchSlot, 2);
  // The tick is read once, so the four stamps share one start: at tick 100 they are 102, 104, 106
  // and 108.
  const int32_t now = kGuardGameTick;
  for (int32_t i = 0; i < 4; ++i) memory::Ref<HeroTimerComponent>(self).stamps[i] = now + 2 * (i + 1);
  memory::Store8(owner + kGuardHeroTimerFlag, 1);
  return self;
}
GUEST_ROUTINE(0x30642, ConstructHeroTimer, Thiscall);

uint32_t GuardAnimationComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructHeroFlagged(c, self, owner, kGuardAnimationVtable, 0x0F);
  // Zero means no reaction is running, so the first hit can start one at once.
  memory::Ref<GuardAnimationComponent>(self).guardCounter = 0;
  for (uint32_t i = 0; i < kGuardAnimCount; ++i) {
    // The item is looked up into a local first, so no reference into the component is held across
    // the lookup.
    const uint32_t item = GuardHeroItem(c, owner, memory::Load32(kGuardAnimNameTable + 4 * i), "animation");
    memory::Ref<GuardAnimationComponent>(self).guardAnims[i] = item;
  }
  return self;
}
GUEST_ROUTINE(kGuardAnimationConstructAt, GuardAnimationComponent::Construct, Thiscall);

// Works in two parts. If no earlier reaction is still counted, the hit starts a colour, a random
// animation and four trails; then, in either case, the hit's amount is judged by where its source
// is and how it moves. A hero leaving state 15 skips both parts and the record is not changed.
void GuardAnimationComponent::Hit(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t hero = GuardHeroOf(c, self);
  if (!GuardStays(hero, memory::Ref<GuardAnimationComponent>(self).flags)) return;
  if (memory::Ref<GuardAnimationComponent>(self).guardCounter < 1) {
    CallObjectSlot<void(uint32_t, uint32_t)>(c, GuardRenderOf(c, hero), kGuardRenderColourSlot, kGuardColour);
    const uint32_t last = (memory::Ref<GuardAnimationComponent>(self).flags >> 1) & 7;
    uint32_t a = 0;
    // Draws again until the index differs from the stored stage. That stage is 0 in a new
    // component, so its first reaction uses one of the animations 1 to 4.
    do {
      a = math::kRandomNext(c) % kGuardAnimCount;
    } while (a == last);
    // The component is reached again here because the random and render calls above run between
    // the reads.
    GuardAnimationComponent& g = memory::Ref<GuardAnimationComponent>(self);
    g.flags = uint8_t((g.flags & ~0x0E) | (a << 1));
    const uint32_t anim = g.guardAnims[a];
    animation::kAnimationPlayerPushBlended(c, hero + kGuardHeroAnimationPlayer, anim, kGuardBlend(), kGuardPushFlags);
    const int32_t length = int32_t(memory::Load32(anim + 4));
    // The word at +4 of the animation blocks new reactions while it is 1 or more. The trails get
    // double that number: a length of 30 gives a counter of 30 and n = 60.
    memory::Ref<GuardAnimationComponent>(self).guardCounter = length;
    const uint32_t n = uint32_t(2 * length);
    for (const GuardTrailArgs& t : kGuardTrails)
      kAttachTrailComponentMode3(c, hero, n, t.x2, t.x3, t.length, kGuardTrailWidth(), t.red, t.green, t.blue, 50, 1.0f,
                             1.0f);
    GuardAnimationComponent& after = memory::Ref<GuardAnimationComponent>(self);
    // Bit 3 is set when the stage is 4, the last index, and then the stage wraps to 0; otherwise
    // it goes up by one. After animation 2 the flags go from 0x05 to 0x07, so the next reaction
    // rejects index 3. The wrap keeps the stage within the five animations.
    if (after.flags & 0x08) {
      after.flags = uint8_t(after.flags & ~0x0E);
    } else {
      after.flags = uint8_t((after.flags & ~0x0E) | ((((after.flags >> 1) & 7) + 1) << 1));
    }
  }
  const ComponentHitRecord& r = memory::Ref<ComponentHitRecord>(record);
  if (r.flagsA & kGuardIgnoreBit) return;
  const uint32_t source = core::kObjectHandleGet(c, record + offsetof(ComponentHitRecord, source));
  // The handle can give zero or the shared null object; both mean there is no source to measure,
  // and the amount stays as it came.
  if (!source || source == core::kNullGameObject) return;
  const uint32_t at = CallObjectSlot<uint32_t(uint32_t)>(c, source, core::kSlotPosition);
  const double d = core::kForwardDistanceTo(c, hero, at);
  // Beyond the reach the result depends on flagsB alone, and the source's motion is not looked at.
  // Closer sources, and those behind, fall through to the motion test.
  if (d > kGuardReach()) {
    ComponentHitRecord& w = memory::Ref<ComponentHitRecord>(record);
    w.amount = (w.flagsB & kGuardReduceOnlyBit) ? float(fpu::Round(c, double(w.amount) * kGuardReduce())) : 0.0f;
    return;
  }
  // A source within reach and without this state bit leaves the hit at its full amount.
  if (!(uint32_t(core::kGetStateMask(c, source)) & kGuardMovingBit)) return;
  const uint16_t h = CallObjectSlot<uint16_t(uint32_t)>(c, hero, core::kSlotHeading);
  const uint32_t motion = CallObjectSlot<uint32_t(uint32_t)>(c, source, kGuardMotionSlot);
  // The motion call writes its vector through a guest address, so the temporary must live in guest
  // stack memory. The value is copied into v from the address the call returns, which need not be
  // tmp.
  guest::StackFrame frame(c);
  auto tmp = frame.New<math::Vec3f>();
  const math::Vec3f v =
      memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, motion, kGuardMotionReadSlot, tmp.address));
  const double ch = math::kCosAngle16(c, h), sh = math::kSinAngle16(c, h);
  // Sums the motion along the hero's heading, rounding after each product and each sum. Merging
  // the steps could change the last bits, and with them the sign of a result close to zero.
  double along = fpu::Round(c, ch * v.x);
  along = fpu::Round(c, along + fpu::Round(c, sh * v.y));
  along = fpu::Round(c, along + fpu::Round(c, double(kGuardVertical()) * v.z));
  // Negative means the source moves against the hero's heading. With ch 1, sh 0 and v (-3, 0, 0),
  // along is -3 and the hit is cancelled; at 0 or above the amount is kept.
  if (along < 0) memory::Ref<ComponentHitRecord>(record).amount = 0.0f;
}
GUEST_ROUTINE(kGuardAnimationHitAt, GuardAnimationComponent::Hit, Thiscall);

uint32_t VariantSwapComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructHeroFlagged(c, self, owner, kVariantSwapVtable, 0x07);
  memory::Ref<VariantSwapComponent>(self).swapCounter = 0;
  // Saved while the side byte still holds the variant from before the swap; Update writes it back
  // when the counter reaches 0.
  memory::Ref<VariantSwapComponent>(self).savedVariant = memory::Load8(HeroSideByteAt(owner, HeroSideByte::kSwap));
  const uint32_t names = memory::Load8(owner + kGuardHeroVariantByte) ? kSwapItemNamesB : kSwapItemNamesA;
  // These names lie in the table itself, 32 bytes apart, so their addresses are passed on. The
  // guard animation table holds pointers, which have to be loaded first.
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t item = GuardHeroItem(c, owner, names + kSwapNameStride * i, "item");
    memory::Ref<VariantSwapComponent>(self).swapItems[i] = item;
  }
  script::kPlaySound(c, core::FindExpectedSample(c, "components", GuardHeroPack(owner), kSwapSoundName), owner, 1.0f);
  return self;
}
GUEST_ROUTINE(kVariantSwapConstructAt, VariantSwapComponent::Construct, Thiscall);

// The counter is a small state machine: above 0 it counts down, at 0 the saved variant is put
// back, and at -1 nothing is left to do. A new component starts at 0, so its first update writes
// the saved byte back and goes idle.
bool VariantSwapComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t hero = GuardHeroOf(c, self);
  if (!GuardStays(hero, memory::Ref<VariantSwapComponent>(self).flags)) {
    DeleteComponent(c, self);
    // False tells the caller that the component is gone, so self must not be used after this.
    return false;
  }
  VariantSwapComponent& s = memory::Ref<VariantSwapComponent>(self);
  if (s.swapCounter == 0) {
    memory::Store8(HeroSideByteAt(hero, HeroSideByte::kSwap), uint8_t(s.savedVariant));
    s.flags = uint8_t(s.flags & ~0x06);
    s.swapCounter = -1;
  } else if (s.swapCounter > 0) {
    // Sparks come at one counter value, for each hand whose bit (3 or 4) is set, and both bits are
    // then cleared. The counter still steps on the same update: from 17 it reaches 0 after 17
    // updates, and the 18th puts the variant back.
    if (s.swapCounter == kSwapSparkCount) {
      if (s.flags & 0x08) kSwapEmitNodeSparks(c, self, 1);
      // The flags are read again because the first burst is a guest call.
      if (memory::Ref<VariantSwapComponent>(self).flags & 0x10) kSwapEmitNodeSparks(c, self, 2);
      memory::Ref<VariantSwapComponent>(self).flags &= uint8_t(~0x18);
    }
    memory::Ref<VariantSwapComponent>(self).swapCounter -= 1;
  }
  return true;
}
GUEST_ROUTINE(kVariantSwapUpdateAt, VariantSwapComponent::Update, Thiscall);

uint32_t HeroItemPairComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructComponentBase(c, self, owner, kHeroItemPairVtable);
  HeroItemPairComponent& p = memory::Ref<HeroItemPairComponent>(self);
  p.flags |= 1;
  // Both items are cleared before the lookups, so neither holds leftover memory while those run.
  p.itemA = 0;
  p.itemB = 0;
  // The pack is read through the hero pointer that the cast returns, while the base part was built
  // with the owner as passed in.
  const uint32_t hero = crt::kDynamicCast(c, owner, 0, kGameObjectTypeRecord, core::kHeroCharacterType, 0);
  const uint32_t a = GuardHeroItem(c, hero, kItemPairNameA, "item");
  memory::Ref<HeroItemPairComponent>(self).itemA = a;
  const uint32_t b = GuardHeroItem(c, hero, kItemPairNameB, "item");
  memory::Ref<HeroItemPairComponent>(self).itemB = b;
  return self;
}
GUEST_ROUTINE(kHeroItemPairConstructAt, HeroItemPairComponent::Construct, Thiscall);

// No search for an existing component is made, so calling this twice for hero 4 in state 15 adds
// two.
bool AttachGuardAnimationComponent(X86Context& c, uint32_t owner) {
  if (!GuardHeroTest(owner, 4)) return false;
  return AttachAlwaysAdds(c, owner, sizeof(GuardAnimationComponent),
                          [&](uint32_t at) { return GuardAnimationComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(kAttachGuardAnimationComponentAt, AttachGuardAnimationComponent, Cdecl);

bool AttachVariantSwapComponent(X86Context& c, uint32_t owner) {
  if (!GuardHeroTest(owner, 3)) return false;
  return AttachAlwaysAdds(c, owner, sizeof(VariantSwapComponent),
                          [&](uint32_t at) { return VariantSwapComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(kAttachVariantSwapComponentAt, AttachVariantSwapComponent, Cdecl);

bool AttachHeroParticleComponent(X86Context& c, uint32_t owner) {
  if (!GuardHeroTest(owner, 6)) return false;
  // Unlike the other attach functions here, this one looks for an existing component first. If
  // there is one, its active bit is set again and the result is false, because nothing was added.
  if (const uint32_t found = FindComponent(c, owner, ImageClassType(kHeroParticleVtable))) {
    memory::Ref<HeroParticleComponent>(found).flags |= 1;
    return false;
  }
  return AttachAlwaysAdds(c, owner, sizeof(HeroParticleComponent),
                          [&](uint32_t at) { return ConstructHeroParticle(c, at, owner); });
}
GUEST_ROUTINE(kAttachHeroParticleComponentAt, AttachHeroParticleComponent, Cdecl);

bool AttachHeroMarkComponent(X86Context& c, uint32_t owner) {
  if (!GuardHeroTest(owner, 1)) return false;
  return AttachAlwaysAdds(c, owner, sizeof(HeroMarkComponent), [&](uint32_t at) {
    return ConstructHeroMark(c, at, owner);
  });
}
GUEST_ROUTINE(kAttachHeroMarkComponentAt, AttachHeroMarkComponent, Cdecl);

bool AttachHeroTimerComponent(X86Context& c, uint32_t owner) {
  if (!GuardHeroTest(owner, 2)) return false;
  return AttachAlwaysAdds(c, owner, sizeof(HeroTimerComponent),
                          [&](uint32_t at) { return ConstructHeroTimer(c, at, owner); });
}
GUEST_ROUTINE(kAttachHeroTimerComponentAt, AttachHeroTimerComponent, Cdecl);

// Heroes 5, 7 and 8 in state 15; each call while that holds adds one more pair.
bool AttachHeroItemPairComponent(X86Context& c, uint32_t owner) {
  const int32_t index = GuardHeroIndex(owner);
  // The order matters: a hero without a player slot has index -1 and is turned away before the
  // type code routine is called with it.
  if (index < 0 || !kIsTypeCodeFiveSevenOrEight(c, index) || GuardCurrentState(owner) != kGuardStateFifteen) return false;
  return AttachAlwaysAdds(c, owner, sizeof(HeroItemPairComponent),
                          [&](uint32_t at) { return HeroItemPairComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(kAttachHeroItemPairComponentAt, AttachHeroItemPairComponent, Cdecl);

}  // namespace components
